// The merge of a character's animation files into one skeleton: each file becomes a frame range
// of one long timeline, and every bone keeps its keys of each file in its own key range.
#include <cstring>
#include <vector>

#include "base/logger.h"
#include "engine/model.h"
#include "base/text_helpers.h"

namespace {

// A bone of the merged skeleton, made from the first file that has it: its rest pose, no keys.
smMESH* NewMergedBone(const smMESH& b) {
    // The bone belongs to the caller until AddMesh accepts it; when AddMesh refuses,
    // BuildMotionModel deletes it itself.
    smMESH* bone = new smMESH();
    std::memcpy(bone->name, b.name, sizeof(bone->name));
    std::memcpy(bone->parentName, b.parentName, sizeof(bone->parentName));
    std::memcpy(bone->rotationQuat, b.rotationQuat, sizeof(bone->rotationQuat));
    std::memcpy(bone->nodeScale, b.nodeScale, sizeof(bone->nodeScale));
    std::memcpy(bone->nodeTranslation, b.nodeTranslation, sizeof(bone->nodeTranslation));
    bone->nodeMatrix = b.nodeMatrix;
    bone->inverseNodeMatrix = b.inverseNodeMatrix;
    bone->baseRotation = b.baseRotation;
    // A file that lacks this bone never sets firstKey or keyCount in its slot, so those keep the
    // values given here. The frame bounds are filled for every file later on.
    for (int k = 0; k < MESH_KEY_RANGE_MAX; ++k) {
        bone->rotationRanges[k] = bone->positionRanges[k] = bone->scaleRanges[k] = {-1, -1, -1, 0};
    }
    // The counts start at zero because the merge uses them twice: as the place where the next
    // file's keys begin, and at the end as the array sizes.
    bone->rotationKeyCount = bone->positionKeyCount = bone->scaleKeyCount = 0;
    return bone;
}

} // namespace

// Works in stages: load every file, lay out frame and key ranges while counting, allocate once,
// then copy the keys. The caller owns the returned model; a refused argument, a failed load or too
// many bones gives nullptr.
smMODEL* BuildMotionModel(const char* outputName, const char* const* files, int count, int full) {
    if (!outputName || !files || count <= 0 || count > MODEL_ANIM_RANGE_MAX) {
        Logger::Instance()->Log(LOG_ERROR, "Motion merge refused: %d files (1 to %d)", count,
                                MODEL_ANIM_RANGE_MAX);
        return nullptr;
    }

    // Every listed file is needed: a missing one would shift the frames of all that follow.
    std::vector<smMODEL*> parts((size_t)count, nullptr);
    // Loading stops at the first failure. The entries not reached stay null, which the clean-up at
    // the end can delete without a test.
    bool loaded = true;
    for (int k = 0; k < count && loaded; ++k) {
        // Cleared before each load so that a file is not bound to the skeleton of the file before
        // it.
        CurrentSkeleton = nullptr;
        parts[(size_t)k] =
            files[k] ? (full ? LoadAseSkeleton(files[k]) : LoadAseHeadSkeleton(files[k])) : nullptr;
        if (!parts[(size_t)k]) {
            Logger::Instance()->Log(LOG_ERROR, "Motion merge failed: cannot load %s",
                                    files[k] ? files[k] : "(none)");
            loaded = false;
        }
    }

    smMODEL* result = nullptr;
    if (loaded) {
        result = new smMODEL();
        // The result bone each bone of each file feeds.
        // Mend: a name repeated within one file overwrote its own range entry and left the first
        // copy's keys unreachable; the second copy feeds nothing.
        std::vector<std::vector<smMESH*>> target((size_t)count);
        // Each file starts on the frame where the one before it ended. With last frames of 100 and
        // 50 the ranges are 0 to 100 and 100 to 150, and the model's lastFrame becomes 150.
        int offset = 0;
        for (int k = 0; k < count && result; ++k) {
            smMODEL* part = parts[(size_t)k];
            for (int i = 0; i < part->meshCount; ++i) {
                const smMESH& b = *part->meshes[i];
                // Bones are matched by name, so the files may list them in different orders or
                // hold different sets.
                smMESH* bone = result->FindMesh(b.name);
                // The null goes in before any test so that entry i always stands for bone i of the
                // file, even when that bone is skipped.
                target[(size_t)k].push_back(nullptr);
                bool repeated = false;
                // The list already ends with the null just added; the test on bone keeps a name
                // not yet in the result from matching it.
                for (smMESH* t : target[(size_t)k])
                    repeated = repeated || (bone && t == bone);
                if (repeated) {
                    Logger::Instance()->Log(LOG_ERROR, "Motion merge: bone %.31s repeated in %s", b.name,
                                            files[k]);
                    continue;
                }
                if (!bone) {
                    bone = NewMergedBone(b);
                    // A refused bone is not part of the result, so both are deleted. The break
                    // leaves only the inner loop; the null result then ends the outer one before
                    // animRanges is written.
                    if (!result->AddMesh(bone)) {
                        Logger::Instance()->Log(LOG_ERROR, "Motion merge failed: more than %d bones",
                                                MODEL_MESH_MAX);
                        delete bone;
                        delete result;
                        result = nullptr;
                        break;
                    }
                }
                target[(size_t)k].back() = bone;
                // firstKey is the total before this file's keys are added. If the first file has
                // 10 rotation keys and the second 5, the second gets firstKey 10 and the total
                // becomes 15.
                bone->rotationRanges[k].firstKey = bone->rotationKeyCount;
                bone->rotationRanges[k].keyCount = b.rotationKeyCount;
                bone->positionRanges[k].firstKey = bone->positionKeyCount;
                bone->positionRanges[k].keyCount = b.positionKeyCount;
                bone->scaleRanges[k].firstKey = bone->scaleKeyCount;
                bone->scaleRanges[k].keyCount = b.scaleKeyCount;
                bone->rotationKeyCount += b.rotationKeyCount;
                bone->positionKeyCount += b.positionKeyCount;
                bone->scaleKeyCount += b.scaleKeyCount;
            }
            if (!result) break;
            result->animRanges[k] = {offset, offset + part->lastFrame, {0, 0}};
            offset = result->animRanges[k].endFrame;
        }
        if (result) {
            result->animRangeCount = count;
            result->lastFrame = offset;
            for (int i = 0; i < result->meshCount; ++i) {
                smMESH* bone = result->meshes[i];
                // Allocation waits until all files are counted, so no array has to grow. The
                // matrices run parallel to the rotation keys and share their index.
                if (bone->rotationKeyCount > 0) {
                    bone->rotationKeys = new smROT_KEY[bone->rotationKeyCount];
                    bone->rotationKeyMatrices = new smMATF[bone->rotationKeyCount];
                }
                if (bone->positionKeyCount > 0) bone->positionKeys = new smPOS_KEY[bone->positionKeyCount];
                if (bone->scaleKeyCount > 0) bone->scaleKeys = new smSCALE_KEY[bone->scaleKeyCount];
                bone->keyRangeCount = count;
                // The frame bounds go to every bone for every file, including files that do not
                // hold the bone.
                for (int k = 0; k < count; ++k) {
                    const smANIM_RANGE& a = result->animRanges[k];
                    for (smKEY_RANGE* table :
                         {bone->rotationRanges, bone->positionRanges, bone->scaleRanges}) {
                        table[k].startFrame = a.startFrame;
                        table[k].endFrame = a.endFrame;
                    }
                }
            }
            for (int k = 0; k < count; ++k) {
                smMODEL* part = parts[(size_t)k];
                int start = result->animRanges[k].startFrame;
                for (int i = 0; i < part->meshCount; ++i) {
                    const smMESH& b = *part->meshes[i];
                    smMESH* bone = target[(size_t)k][(size_t)i];
                    if (!bone) continue;
                    // Keys land after those of earlier files and move to the long timeline: with
                    // firstKey 10 and start 100, key 2 at frame 20 goes to index 12 as frame 120.
                    for (int j = 0; j < b.rotationKeyCount; ++j) {
                        int to = bone->rotationRanges[k].firstKey + j;
                        bone->rotationKeys[to] = b.rotationKeys[j];
                        bone->rotationKeys[to].frame += start;
                        bone->rotationKeyMatrices[to] = b.rotationKeyMatrices[j];
                    }
                    for (int j = 0; j < b.positionKeyCount; ++j) {
                        int to = bone->positionRanges[k].firstKey + j;
                        bone->positionKeys[to] = b.positionKeys[j];
                        bone->positionKeys[to].frame += start;
                    }
                    for (int j = 0; j < b.scaleKeyCount; ++j) {
                        int to = bone->scaleRanges[k].firstKey + j;
                        bone->scaleKeys[to] = b.scaleKeys[j];
                        bone->scaleKeys[to].frame += start;
                    }
                }
            }
            result->LinkParents();
            // A name cut to the buffer would be some other file: nothing is written then.
            const char* dot = std::strrchr(outputName, '.');
            // kept counts the name up to and including its dot, or the whole name plus a dot to
            // come. For "a/b.ase" it is 4, and the three letters of the new extension make 7,
            // which must leave room for the terminator.
            size_t kept = dot ? (size_t)(dot - outputName) + 1 : std::strlen(outputName) + 1;
            char smb[64] = {};
            if (kept + 3 < sizeof(smb)) std::strncpy(smb, ReplaceFileExt(outputName, "smb"), sizeof(smb) - 1);
            // A failed write is only logged; the merged model is still returned.
            if (!smb[0] || !result->SaveFile(smb))
                Logger::Instance()->Log(LOG_ERROR, "Could not write the skeleton file for %s", outputName);
        }
    }

    // Mend: each per-file load made its skeleton current; released, it would stay the skeleton
    // later loads bind to.
    for (int k = count - 1; k >= 0; --k) {
        // The pointer is compared before the part is deleted, while it still names a live object.
        if (CurrentSkeleton == parts[(size_t)k]) CurrentSkeleton = nullptr;
        delete parts[(size_t)k];
    }
    return result;
}
