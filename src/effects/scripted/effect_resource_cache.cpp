#include "effects/scripted/effect_resource_cache.h"

#include <cstring>
#include <string_view>

#include "base/logger.h"
#include "effects/scripted/effect_draw.h"
#include "engine/materials.h"
#include "engine/model.h"

namespace {

std::unique_ptr<EffectResourceCache> TheEffectResourceCache;

// A name that fits the loaders' buffers, or null (logged once per request) when it does not.
// Mend: a longer name would run past the 128-character buffer it is copied into; it is refused
// and cached as a failed load instead.
bool NameFits(const char* name) {
    if (!name) return false;
    if (std::strlen(name) < size_t(EffectResourceCache::NAME_SIZE)) return true;
    Logger::Instance()->Log(LOG_ERROR, "Effect resource name too long (%d characters at most): %.60s...",
                            EffectResourceCache::NAME_SIZE - 1, name);
    return false;
}

// Normals cleared, textures loaded, every material drawn as a lamp.
void PrepareMesh(smMODEL* model) {
    model->ClearNormals();
    smMTRL_SET* set = model->materials;
    if (!set) return;
    set->LoadTextures(0);
    for (int i = 0; i < set->count && i < set->capacity; ++i)
        set->materials[i].blendType = EFFECT_BLEND_LAMP;
}

} // namespace

EffectMeshEntry::~EffectMeshEntry() {
    delete model;
    delete skeleton;
}

smMODEL* EffectResourceCache::GetMesh(const char* meshFile, const char* skeletonFile) {
    if (!meshFile) return nullptr;
    auto found = meshes_.find(std::string_view(meshFile));
    if (found != meshes_.end()) return found->second->model;
    auto entry = std::make_unique<EffectMeshEntry>();
    if (NameFits(meshFile)) {
        // The current skeleton is the loader's global: the one this load needs is set for it and
        // the caller's given back afterwards. Mend: left in place, it would bind a later load by
        // another caller to this mesh's skeleton, and point at freed memory once the cache that
        // owns it is replaced.
        smMODEL* const saved = GetCurrentSkeleton();
        if (!skeletonFile || !*skeletonFile) {
            SetCurrentSkeleton(nullptr);
            entry->model = LoadAseModel(meshFile, nullptr);
        } else {
            entry->skeleton = LoadAseSkeleton(meshFile);
            SetCurrentSkeleton(entry->skeleton);
            entry->model = LoadAseModel(meshFile, nullptr);
        }
        SetCurrentSkeleton(saved);
        if (entry->model) PrepareMesh(entry->model);
    }
    smMODEL* model = entry->model;
    meshes_.emplace(meshFile, std::move(entry));
    return model;
}

int EffectResourceCache::GetTexture(const char* file) {
    if (!file) return -1;
    auto found = textures_.find(std::string_view(file));
    if (found != textures_.end()) return found->second;
    int index = -1;
    if (NameFits(file) && ImageMaterials) {
        index = RegisterImage(file, nullptr, 0, 0, 0, EFFECT_BLEND_LAMP);
        ImageMaterials->LoadTextures(0);
    }
    textures_.emplace(file, index);
    return index;
}

const EffectMeshEntry* EffectResourceCache::FindMesh(const char* meshFile) const {
    auto found = meshes_.find(std::string_view(meshFile ? meshFile : ""));
    return found == meshes_.end() ? nullptr : found->second.get();
}

EffectResourceCache* GetEffectResourceCache() {
    if (!TheEffectResourceCache) TheEffectResourceCache = std::make_unique<EffectResourceCache>();
    return TheEffectResourceCache.get();
}

std::unique_ptr<EffectResourceCache> ReplaceEffectResourceCache(std::unique_ptr<EffectResourceCache> cache) {
    std::swap(cache, TheEffectResourceCache);
    return cache;
}
