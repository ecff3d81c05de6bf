// The unit model cache: one loaded copy per model-information file, counted references, the
// skeleton and facial-animation files in a second cache, and the model-load request ring.
#include "base/string_utils.h"
#include "units/model_cache.h"

#include "base/logger.h"
#include "base/process_globals.h"
#include "engine/ase_stage.h"
#include "engine/device_pointer.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/stage.h"
#include "gamedata/model_info.h"
#include "items/item_table.h"
#include "units/drop_item.h"
#include "units/unit.h"
#include "win32.h"
#include "world/model_release.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>

ModelCache UnitModelCache;
ModelCache AnimationCache;
ModelLoadRing ModelLoadQueue;
uint32_t LastFailedUnitLoadTime = 0;
smSTAGE* DefaultUnitStage = nullptr;
int (*ModelLoadingLamp)(int on) = nullptr;

namespace {

CRITICAL_SECTION ModelLoadLock;
bool ModelLoadLockMade = false;

// Mend: a name of 64 characters or more ran past the slot's 64-byte name; stored cut it would
// stand for some other file, so it is refused.
bool NameFits(const char* name) {
    if (!name || !name[0]) return false;
    if (std::strlen(name) < (size_t)MODEL_CACHE_NAME) return true;
    Logger::Instance()->Log(LOG_ERROR, "Model cache: file name too long: %.80s", name);
    return false;
}

// Mend: equal hashes do not prove equal names, and a lookup by the hash alone drew one file's
// model for another whose name hashes alike (the hash keeps only the low byte of one of its sums).
// The names are compared too, ignoring case as the hash does, so names that differ only in case
// still share one model.
ModelCacheEntry* FindEntry(ModelCache* cache, const char* name, uint32_t hash) {
    for (ModelCacheEntry& e : cache->entries)
        if (e.model && e.nameHash == hash && strcasecmp(e.fileName, name) == 0) return &e;
    return nullptr;
}

ModelCacheEntry* FindFreeEntry(ModelCache* cache) {
    for (ModelCacheEntry& e : cache->entries)
        if (!e.model) return &e;
    return nullptr;
}

// A full animation cache refuses the model; a file that merely fails to load does not.
bool HasRoomFor(ModelCache* cache, const char* name) {
    return FindEntry(cache, name, GetNameHash(name)) || FindFreeEntry(cache);
}

void FillEntry(ModelCacheEntry* e, const char* name, uint32_t hash) {
    std::memset(e->fileName, 0, sizeof(e->fileName));
    std::memcpy(e->fileName, name, std::strlen(name));
    e->nameHash = hash;
    e->refCount = 1;
}

void DestroyModel(ModelCacheEntry& e) {
    if (e.model && CurrentSkeleton == e.model) CurrentSkeleton = nullptr;
    delete e.model;
    e.model = nullptr;
    delete e.modelDef;
    e.modelDef = nullptr;
}

// Moves every body motion to the frames of its animation sub-file within the merged model. The
// collection number counts the collection lines read before the motion (1 after the first).
void ShiftMotionFrames(smMODELDEF* def, const smMODEL* animation) {
    if (!animation || animation->animRangeCount <= 0 || def->motionCount <= MODEL_RESERVED_SLOTS) return;
    const int ranges =
        animation->animRangeCount < MODEL_ANIM_RANGE_MAX ? animation->animRangeCount : MODEL_ANIM_RANGE_MAX;
    const int count = def->motionCount < MODEL_MOTION_MAX ? def->motionCount : MODEL_MOTION_MAX;
    for (int i = 0; i < count; ++i) {
        smMOTIONDEF& m = def->motions[i];
        const int file = m.collection - 1;
        if (file < 0 || file >= ranges) continue;
        const int offset = animation->animRanges[file].startFrame / UNIT_TICKS_PER_FRAME;
        m.startFrame += offset;
        m.endFrame += offset;
    }
}

void LoadModelTextures(smMODEL* model) {
    if (!model || !model->materials) return;
    model->materials->LoadTextures(0);
    model->materials->SyncTextures();
}

void CopyRequestName(char* out, const char* name) {
    std::memset(out, 0, MODEL_CACHE_NAME);
    if (name && NameFits(name)) std::memcpy(out, name, std::strlen(name));
}

// A body whose definition names its own head model (the definition's third file name) wears
// that one; otherwise the head file asked for, whose name the unit's information then keeps.
ModelCacheEntry* LoadHeadModel(const ModelCacheEntry* body, const char* headFile, smUNIT* unit) {
    if (body->modelDef && body->modelDef->auxMotionFile[0])
        return LoadCachedModel(&UnitModelCache, body->modelDef->auxMotionFile);
    if (!headFile || !headFile[0]) return nullptr;
    ModelCacheEntry* head = LoadCachedModel(&UnitModelCache, headFile);
    if (head) std::memcpy(unit->smCharInfo.headModelFile, head->fileName, sizeof(head->fileName));
    return head;
}

ModelLoadRequest* TakeRequest() {
    // Set up before the request is written: setting up later empties the queue and loses it.
    if (!ModelLoadLockMade) InitModelCaches();
    ModelLoadRequest* r = &ModelLoadQueue.requests[ModelLoadQueue.writeCounter & (MODEL_LOAD_RING - 1)];
    ModelLoadQueue.writeCounter++;
    r->stage = nullptr;
    r->unit = nullptr;
    r->item = nullptr;
    r->done = 0;
    r->fileName[0] = 0;
    r->headFileName[0] = 0;
    return r;
}

void ServeStage(ModelLoadRequest* r) {
    if (ModelLoadingLamp) ModelLoadingLamp(1);
    if (LoadAseStage(r->fileName, r->stage)) {
        if (lpD3DDevice && r->stage->materialSet) {
            r->stage->materialSet->LoadTextures(1);
            r->stage->materialSet->SyncTextures();
        }
        r->done = 1;
        r->stage->ready = 1;
    }
    if (ModelLoadingLamp) ModelLoadingLamp(0);
}

void ServeDropItem(ModelLoadRequest* r) {
    DropItem* item = r->item;
    item->loading = 1;
    ModelCacheEntry* old = item->entry;
    ModelCacheEntry* e = LoadCachedModel(&UnitModelCache, r->fileName);
    if (e) {
        if (lpD3DDevice && e->refCount == 1) LoadModelTextures(e->model);
        item->ready = 0;
        item->model = e->model;
        item->entry = e;
        std::memcpy(item->modelFile, e->fileName, sizeof(item->modelFile));
        item->ready = 1;
    }
    r->done = 1;
    if (e && old) ReleaseCachedModel(old);
    item->loading = 0;
}

void ServeUnit(ModelLoadRequest* r) {
    smUNIT* unit = r->unit;
    unit->loading = 1;
    ModelCacheEntry* oldBody = unit->bodyEntry;
    ModelCacheEntry* oldHead = unit->headEntry;
    ModelCacheEntry* body = LoadCachedModel(&UnitModelCache, r->fileName);
    if (body) {
        unit->ready = 0;
        unit->SetBodyModel(body);
        unit->SetMotion(MOTION_STATE_STAND);
        unit->inUse = 1;
        std::memcpy(unit->smCharInfo.modelFile, body->fileName, sizeof(unit->smCharInfo.modelFile));
        std::memset(unit->smCharInfo.headModelFile, 0, sizeof(unit->smCharInfo.headModelFile));
        ModelCacheEntry* head = LoadHeadModel(body, r->headFileName, unit);
        unit->SetHeadModel(head);
        if (lpD3DDevice && (body->refCount == 1 || (head && head->refCount == 1))) {
            LoadModelTextures(body->model);
            if (head) LoadModelTextures(head->model);
        }
        unit->ready = 1;
        // The unit now points at the new entries: the old ones can go.
        if (oldBody) ReleaseCachedModel(oldBody);
        if (oldHead) ReleaseCachedModel(oldHead);
    } else {
        // The unit keeps its old models, and with them their references.
        LastFailedUnitLoadTime = GameClock;
    }
    r->done = 1;
    unit->loading = 0;
}

} // namespace

int InitModelCaches() {
    std::memset(static_cast<void*>(&UnitModelCache), 0, sizeof(UnitModelCache));
    std::memset(static_cast<void*>(&AnimationCache), 0, sizeof(AnimationCache));
    UnitModelCache.animationCache = &AnimationCache;
    AnimationCache.animationCache = nullptr;
    ModelLoadQueue.writeCounter = 0;
    ModelLoadQueue.readCounter = 0;
    if (!ModelLoadLockMade) {
        InitializeCriticalSection(&ModelLoadLock);
        ModelLoadLockMade = true;
    }
    return 1;
}

void FreeModelCaches() {
    ForgetModelReleases();
    for (ModelCache* cache : {&UnitModelCache, &AnimationCache})
        for (ModelCacheEntry& e : cache->entries) {
            DestroyModel(e);
            e.refCount = 0;
            e.faceLink = e.skeletonLink = nullptr;
        }
}

ModelCacheEntry* LoadCachedModel(ModelCache* cache, const char* fileName) {
    if (!cache || !NameFits(fileName)) return nullptr;
    const uint32_t hash = GetNameHash(fileName);
    if (ModelCacheEntry* found = FindEntry(cache, fileName, hash)) {
        found->refCount++;
        return found;
    }

    auto def = std::make_unique<smMODELDEF>();
    if (!LoadModelInfo(fileName, def.get())) return nullptr;

    SetCurrentSkeleton(nullptr);
    ModelCacheEntry* slot = FindFreeEntry(cache);
    if (!slot) {
        Logger::Instance()->Log(LOG_ERROR, "Model cache full: %s not loaded", fileName);
        return nullptr;
    }

    // A skeleton or face file that cannot be loaded leaves the model without that animation.
    // Mend: such a file used to be linked as a free slot with a count of its own; the next load
    // took that slot, and the model's release then dropped the newcomer's reference, freeing a
    // model still in use. A link refused or a mesh that fails also gave back no reference of the
    // links already taken, so those files stayed loaded for good. Links are taken only for loaded
    // files, and given back when the model is not made.
    ModelCacheEntry* skeleton = nullptr;
    ModelCacheEntry* face = nullptr;
    if (cache->animationCache && def->motionFile[0]) {
        if (!HasRoomFor(cache->animationCache, def->motionFile)) return nullptr;
        skeleton = LoadCachedAnimation(cache->animationCache, def->motionFile);
        if (skeleton) SetCurrentSkeleton(skeleton->model);
    }
    if (cache->animationCache && def->facialFile[0]) {
        if (!HasRoomFor(cache->animationCache, def->facialFile)) {
            if (skeleton) ReleaseCachedModel(skeleton);
            return nullptr;
        }
        face = LoadCachedAnimation(cache->animationCache, def->facialFile);
    }

    smMODEL* model = LoadAseModel(def->modelFile, nullptr);
    SetCurrentSkeleton(nullptr);
    if (!model) {
        Logger::Instance()->Log(LOG_ERROR, "Model cache: the mesh of %s cannot be loaded", fileName);
        if (face) ReleaseCachedModel(face);
        if (skeleton) ReleaseCachedModel(skeleton);
        return nullptr;
    }

    ShiftMotionFrames(def.get(), skeleton ? skeleton->model : model);
    slot->model = model;
    slot->skeletonLink = skeleton;
    slot->faceLink = face;
    slot->modelDef = def.release();
    FillEntry(slot, fileName, hash);
    return slot;
}

ModelCacheEntry* LoadCachedAnimation(ModelCache* cache, const char* fileName) {
    if (!cache || !NameFits(fileName)) return nullptr;
    const uint32_t hash = GetNameHash(fileName);
    if (ModelCacheEntry* found = FindEntry(cache, fileName, hash)) {
        found->refCount++;
        return found;
    }
    ModelCacheEntry* slot = FindFreeEntry(cache);
    if (!slot) {
        Logger::Instance()->Log(LOG_ERROR, "Animation cache full: %s not loaded", fileName);
        return nullptr;
    }
    smMODEL* model = LoadAseSkeleton(fileName);
    if (!model) {
        Logger::Instance()->Log(LOG_ERROR, "Animation file cannot be loaded: %s", fileName);
        return nullptr;
    }
    slot->model = model;
    slot->skeletonLink = nullptr;
    slot->faceLink = nullptr;
    slot->modelDef = nullptr;
    FillEntry(slot, fileName, hash);
    return slot;
}

void ReleaseCachedModel(ModelCacheEntry* entry) {
    if (!entry || entry->refCount <= 0) return;
    entry->refCount--;
    if (entry->refCount > 0) return;
    ModelCacheEntry* face = entry->faceLink;
    ModelCacheEntry* skeleton = entry->skeletonLink;
    entry->faceLink = entry->skeletonLink = nullptr;
    if (face) ReleaseCachedModel(face);
    if (skeleton) ReleaseCachedModel(skeleton);
    DestroyModel(*entry);
}

int QueueUnitModelLoad(smUNIT* unit, const char* bodyFile, const char* headFile) {
    if (!unit) return 0;
    ModelLoadRequest* r = TakeRequest();
    r->unit = unit;
    CopyRequestName(r->fileName, bodyFile);
    CopyRequestName(r->headFileName, headFile);
    unit->loading = 1;
    ServeModelLoadRequest();
    return 1;
}

int QueueStageLoad(smSTAGE* stage, const char* stageFile) {
    if (!stage) return ModelLoadQueue.writeCounter;
    ModelLoadRequest* r = TakeRequest();
    r->stage = stage;
    CopyRequestName(r->fileName, stageFile);
    const int counter = ModelLoadQueue.writeCounter;
    ServeModelLoadRequest();
    return counter;
}

int QueueDropItemModelLoad(DropItem* item, const char* fileName) {
    if (!item) return 0;
    ModelLoadRequest* r = TakeRequest();
    r->item = item;
    CopyRequestName(r->fileName, fileName);
    item->loading = 1;
    ServeModelLoadRequest();
    return 1;
}

int ServeModelLoadRequest() {
    if (!ModelLoadLockMade) InitModelCaches();
    EnterCriticalSection(&ModelLoadLock);
    if (ModelLoadQueue.readCounter == ModelLoadQueue.writeCounter) {
        LeaveCriticalSection(&ModelLoadLock);
        return 0;
    }
    ModelLoadRequest* r = &ModelLoadQueue.requests[ModelLoadQueue.readCounter & (MODEL_LOAD_RING - 1)];
    if (r->stage)
        ServeStage(r);
    else if (r->item)
        ServeDropItem(r);
    else if (r->unit)
        ServeUnit(r);
    ModelLoadQueue.readCounter++;
    LeaveCriticalSection(&ModelLoadLock);
    // Mend: the loading pump's busy flag is left alone: the pump puts back its own, and clearing it
    // here ended an outer pump's hold on server messages while that pump still ran, so held
    // messages were applied in the middle of its window messages.
    return 1;
}

int LoadUnitModel(smUNIT* unit, const char* bodyFile, const char* headFile, const int* position,
                  const int* angles) {
    if (!unit) return 0;
    ModelCacheEntry* body = LoadCachedModel(&UnitModelCache, bodyFile);
    if (!body) return 0;
    unit->Init();
    if (position && angles)
        unit->SetPosition(position[0], position[1], position[2], angles[0], angles[1], angles[2]);
    unit->SetBodyModel(body);
    unit->SetMotionIndex(0, 0);
    unit->ready = 1;
    std::memcpy(unit->smCharInfo.modelFile, body->fileName, sizeof(unit->smCharInfo.modelFile));
    std::memset(unit->smCharInfo.headModelFile, 0, sizeof(unit->smCharInfo.headModelFile));
    unit->SetHeadModel(LoadHeadModel(body, headFile, unit));
    return 1;
}

void smUNIT::LoadModelAsync(const char* fileName) {
    bodyModel = nullptr;
    inUse = 1;
    QueueUnitModelLoad(this, fileName, nullptr);
}

void smUNIT::SetBodyModel(ModelCacheEntry* entry) {
    faceModel = nullptr;
    expressionFrame = 0;
    expressionDef = nullptr;
    expression = nullptr;
    bodyEntry = entry;
    primaryDef = entry ? entry->modelDef : nullptr;
    AttachModelBones(entry ? entry->model : nullptr);
    SetMotion(MOTION_STATE_STAND);
}

void smUNIT::SetHeadModel(ModelCacheEntry* entry) {
    headEntry = entry;
    if (entry) {
        secondaryDef = entry->modelDef;
        headModel = entry->model;
        const smMODEL* bodySkeleton = bodyModel ? bodyModel->skeleton : nullptr;
        const smMODEL* headSkeleton = headModel ? headModel->skeleton : nullptr;
        if (headSkeleton == bodySkeleton) {
            hasSecondary = 0;
            defInUse = UNIT_DEF_SHARED;
        } else {
            hasSecondary = 1;
            defInUse = UNIT_DEF_PRIMARY;
        }
    } else {
        secondaryDef = nullptr;
        headModel = nullptr;
        hasSecondary = 0;
        defInUse = UNIT_DEF_PRIMARY;
    }

    ModelCacheEntry* face = bodyEntry && bodyEntry->faceLink ? bodyEntry->faceLink
                            : entry && entry->faceLink       ? entry->faceLink
                                                             : nullptr;
    if (face) {
        defInUse += UNIT_DEF_FACE;
        faceModel = face->model;
    }
    if (faceModel && (defInUse & UNIT_DEF_FACE)) {
        if (primaryDef && primaryDef->facialCount > MODEL_RESERVED_SLOTS)
            expressionDef = primaryDef;
        else if (secondaryDef && secondaryDef->facialCount > MODEL_RESERVED_SLOTS)
            expressionDef = secondaryDef;
        else {
            defInUse -= UNIT_DEF_FACE;
            faceModel = nullptr;
        }
    }
}

int GetDropItemModelName(int code, char* out, int large) {
    if (!out) return 0;
    const int row = FindItemTableIndex(static_cast<uint32_t>(code));
    if (row < 0) return 0;
    const char* form = large ? "Image\\dovArada\\Items\\DropItem\\Lit%.63s.ASE"
                             : "Image\\dovArada\\Items\\DropItem\\it%.63s.ASE";
    // Mend: the name was formatted without a bound; one cut to the buffer would be some other file.
    if (std::snprintf(out, 64, form, ItemDefTable[row].modelName) >= 64) {
        out[0] = 0;
        return 0;
    }
    // Mend: an item whose model file the game folder lacks lay on the ground with nothing drawn, so
    // it could be neither seen nor picked up; it shows as an item without a row instead.
    if (!FileExists(out)) {
        out[0] = 0;
        return 0;
    }
    return 1;
}
