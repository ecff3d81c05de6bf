// The model information cache: its stamp, the scrambled frame pairs, the checks a read image
// must pass, and the writer the data tools use.
#include "gamedata/model_info.h"

#include "base/logger.h"
#include "base/string_utils.h"
#include "base/text_helpers.h"
#include "gamedata/item_short_codes.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

namespace {

// Byte 0 is the lowest eight bits, and Bytes puts its arguments back in that order, so Bytes(0x44,
// 0x33, 0x22, 0x11) is 0x11223344.
inline uint32_t Byte(uint32_t word, int i) {
    return (word >> (8 * i)) & 0xFFu;
}
inline uint32_t Bytes(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
    return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

// The cache name of a text: its extension replaced by "inx". False when the name would have to
// be cut, since a cut name is some other file.
bool CacheNameOf(const char* textName, char (&out)[MODEL_FILE_NAME]) {
    const size_t length = std::strlen(textName);
    const char* dot = std::strrchr(textName, '.');
    const size_t kept = dot ? (size_t)(dot - textName) + 1 : length + 1;
    // kept + 3 is the length of the new name, so at most 63 characters pass and the ending zero
    // still fits. A name without a dot is charged one more for the dot.
    if (kept + 3 >= sizeof(out)) return false;
    // Copies all 64 bytes however short the name is, so the buffer ReplaceFileExt returns must be
    // at least that long.
    std::memcpy(out, ReplaceFileExt(textName, "inx"), sizeof(out));
    out[sizeof(out) - 1] = 0;
    return true;
}

uint32_t LinkedKey(const char* linkFile) {
    char name[MODEL_FILE_NAME];
    if (!CacheNameOf(linkFile, name)) return 0;
    return GetNameHash(name);
}

// The stamp depends on names alone: the key and, when there is a linked text, the hash of that
// text's cache name. Changes elsewhere in the record leave it the same. With no link, key
// 0x11223344 gives word1 0x33114422 and word2 0. linkFile must be zero-terminated, as it is read
// as a string.
void ExpectedStamp(uint32_t key, const smMODELDEF* image, int32_t* word1, int32_t* word2) {
    if (!image->linkFile[0]) {
        *word1 = (int32_t)Bytes(Byte(key, 2), Byte(key, 0), Byte(key, 3), Byte(key, 1));
        *word2 = 0;
        return;
    }
    const uint32_t link = LinkedKey(image->linkFile);
    *word1 = (int32_t)Bytes(Byte(key, 1), Byte(link, 3), Byte(key, 3), Byte(link, 0));
    *word2 = (int32_t)Bytes(Byte(link, 2), Byte(key, 0), Byte(link, 1), Byte(key, 2));
}

// A frame and the key spread over a (companion, frame) pair.
void ScramblePair(uint32_t key, int32_t* companion, int32_t* frame) {
    // Each word keeps two frame bytes and takes two key bytes. Frame 800 (0x320) with key
    // 0x11223344 becomes companion 0x44002220 and frame 0x00330311.
    const uint32_t f = (uint32_t)*frame;
    *companion = (int32_t)Bytes(Byte(f, 0), Byte(key, 2), Byte(f, 2), Byte(key, 0));
    *frame = (int32_t)Bytes(Byte(key, 3), Byte(f, 1), Byte(key, 1), Byte(f, 3));
}

bool RestorePair(uint32_t key, int32_t* companion, int32_t* frame) {
    const uint32_t c = (uint32_t)*companion, f = (uint32_t)*frame;
    // A frame of 0 is never scrambled, so an all-zero pair is valid and carries no key bytes to
    // compare.
    if (c == 0 && f == 0) return true;
    // The four key bytes must match before anything is written, so a pair made with another key is
    // left as it was.
    if (Byte(c, 1) != Byte(key, 2) || Byte(c, 3) != Byte(key, 0) || Byte(f, 0) != Byte(key, 3) ||
        Byte(f, 2) != Byte(key, 1))
        return false;
    *frame = (int32_t)Bytes(Byte(c, 0), Byte(f, 1), Byte(c, 2), Byte(f, 3));
    *companion = 0;
    return true;
}

bool IsTerminated(const char* field, size_t size) {
    return std::memchr(field, 0, size) != nullptr;
}

bool IsDetailSound(const smMODEL_DETAIL& d) {
    if (d.count < 0 || d.count > MODEL_DETAIL_NAMES) return false;
    for (const auto& name : d.names)
        if (!IsTerminated(name, sizeof(name))) return false;
    return true;
}

// Weapon entries past weaponCount are not looked at. An all-zero motion, such as an empty reserved
// slot, passes.
bool IsMotionSound(const smMOTIONDEF& m) {
    if (m.weaponCount < 0 || m.weaponCount > MOTION_WEAPON_MAX) return false;
    for (int i = 0; i < m.weaponCount; ++i)
        if (m.weapons[i] != MOTION_NO_WEAPON && m.weapons[i] >= ITEM_DEF_COUNT) return false;
    int n = 0;
    while (n < (int)sizeof(m.skills) && m.skills[n])
        if (m.skills[n++] >= SKILL_MOTION_ROWS) return false;
    // n reaches 8 only when no zero ends the list, so a full array is refused.
    if (n > MOTION_SKILL_MAX) return false;
    return m.collection >= 0 && m.collection <= MODEL_COLLECTION_MAX;
}

// The limit is the whole slot table, not the record's current count, so a roll may still name an
// empty slot.
bool IsPickTableSound(const int32_t* table, int slots) {
    for (int i = 0; i < MODEL_PICK_SIZE; ++i)
        if (table[i] < 0 || table[i] >= slots) return false;
    return true;
}

} // namespace

void StampModelCache(uint32_t key, smMODELDEF* image) {
    ExpectedStamp(key, image, &image->stamp[0], &image->stamp[1]);
}

int CheckModelCacheStamp(uint32_t key, const smMODELDEF* image) {
    int32_t word1 = 0, word2 = 0;
    ExpectedStamp(key, image, &word1, &word2);
    return image->stamp[0] == word1 && image->stamp[1] == word2;
}

void ScrambleMotionFrames(uint32_t key, smMODELDEF* image) {
    const int count = image->motionCount < MODEL_MOTION_MAX ? image->motionCount : MODEL_MOTION_MAX;
    for (int k = MODEL_RESERVED_SLOTS; k < count; ++k) {
        smMOTIONDEF& m = image->motions[k];
        // Zero frames are skipped to keep their pair all zero, the form RestorePair accepts
        // without a key check.
        if (m.startFrame != 0) ScramblePair(key, &m.startKey, &m.startFrame);
        if (m.endFrame != 0) ScramblePair(key, &m.endKey, &m.endFrame);
    }
}

// Needs the key and motionCount used for scrambling. It stops at the first pair that fails,
// leaving earlier ones already restored, so after a 0 the image is part plain and part scrambled.
// Plain non-zero frames normally fail too, since they lack the key bytes.
int RestoreMotionFrames(uint32_t key, smMODELDEF* image) {
    const int count = image->motionCount < MODEL_MOTION_MAX ? image->motionCount : MODEL_MOTION_MAX;
    for (int k = MODEL_RESERVED_SLOTS; k < count; ++k) {
        smMOTIONDEF& m = image->motions[k];
        if (!RestorePair(key, &m.startKey, &m.startFrame) || !RestorePair(key, &m.endKey, &m.endFrame))
            return 0;
    }
    return 1;
}

int IsModelCacheImageSound(const smMODELDEF* image) {
    // Both counts start at 10 because of the reserved slots, so a lower value cannot come from a
    // filled record. The upper limits also keep the loops below inside their arrays.
    if (image->motionCount < MODEL_RESERVED_SLOTS || image->motionCount > MODEL_MOTION_MAX) return 0;
    if (image->facialCount < MODEL_RESERVED_SLOTS || image->facialCount > MODEL_FACIAL_MAX) return 0;
    for (const char* field : {image->modelFile, image->motionFile, image->auxMotionFile, image->linkFile,
                              image->facialLinkFile, image->facialFile})
        if (!IsTerminated(field, MODEL_FILE_NAME)) return 0;
    if (!IsDetailSound(image->fineDetail) || !IsDetailSound(image->normalDetail) ||
        !IsDetailSound(image->coarseDetail))
        return 0;
    for (int k = 0; k < image->motionCount; ++k)
        if (!IsMotionSound(image->motions[k])) return 0;
    for (int k = 0; k < image->facialCount; ++k)
        if (!IsMotionSound(image->facials[k])) return 0;
    return IsPickTableSound(image->motionPick, MODEL_MOTION_MAX) &&
           IsPickTableSound(image->facialPick[0], MODEL_FACIAL_MAX) &&
           IsPickTableSound(image->facialPick[1], MODEL_FACIAL_MAX);
}

int WriteModelInfoCache(const char* textName, smMODELDEF* def) {
    char cacheName[MODEL_FILE_NAME];
    if (!textName || !def || !CacheNameOf(textName, cacheName)) {
        Logger::Instance()->Log(LOG_ERROR, "Model information cache name too long: %s",
                                textName ? textName : "");
        return 0;
    }
    const uint32_t key = GetNameHash(cacheName);
    StampModelCache(key, def);
    // Frames are scrambled only when there are body motions and no facial expressions. A reader
    // has to decide by the same two counts, because RestoreMotionFrames rejects plain frames.
    const bool scramble = def->motionCount > MODEL_RESERVED_SLOTS && def->facialCount <= MODEL_RESERVED_SLOTS;
    if (scramble) ScrambleMotionFrames(key, def);

    char temp[MODEL_FILE_NAME + 4];
    // Writing under the temporary name leaves an existing cache untouched until the new image is
    // complete.
    std::snprintf(temp, sizeof(temp), "%s~", cacheName);
    bool written = false;
    if (FILE* file = win_fopen(temp, "wb")) {
        written = std::fwrite(def, 1, sizeof(*def), file) == sizeof(*def);
        // Buffered data may reach the disk only at fclose, so its failure counts as a failed write
        // and prevents the rename.
        if (std::fclose(file) != 0) written = false;
        if (written && win_rename(temp, cacheName) != 0) written = false;
        if (!written) win_remove(temp);
    }
    if (!written)
        Logger::Instance()->Log(LOG_ERROR, "Model information cache cannot be written: %s", cacheName);

    // Runs after a failed write as well, since the caller goes on using the record. The stamp
    // words stay set.
    if (scramble) RestoreMotionFrames(key, def);
    return written ? 1 : 0;
}
