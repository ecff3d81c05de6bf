// The meshes and textures the scripted effects name, each loaded once on first use and handed out
// by file name for the rest of the process.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

class smMODEL;

// A loaded mesh (none when its load failed) with the skeleton loaded for it (none when none was
// asked for). Owns both.
struct EffectMeshEntry {
    EffectMeshEntry() = default;
    ~EffectMeshEntry();
    EffectMeshEntry(const EffectMeshEntry&) = delete;
    EffectMeshEntry& operator=(const EffectMeshEntry&) = delete;

    smMODEL* model = nullptr;
    smMODEL* skeleton = nullptr;
};

class EffectResourceCache {
  public:
    // Names are loaded from buffers of this size: a longer name is refused.
    static constexpr int NAME_SIZE = 128;

    // The mesh of the file, loaded on the first request (bound to a skeleton read from the same
    // file when a skeleton name is given); a failed load is not retried. The skeleton name only
    // chooses how the first load goes: it is not part of the key.
    smMODEL* GetMesh(const char* meshFile, const char* skeletonFile);
    // The image index of the texture in the image materials, registered on the first request;
    // -1 for none.
    int GetTexture(const char* file);

    // What is held (for the tests and the benchmark).
    int MeshCount() const { return int(meshes_.size()); }
    int TextureCount() const { return int(textures_.size()); }
    const EffectMeshEntry* FindMesh(const char* meshFile) const;

  private:
    // Looked up by the caller's text as it is: every particle asks for its texture every frame.
    std::map<std::string, std::unique_ptr<EffectMeshEntry>, std::less<>> meshes_;
    std::map<std::string, int, std::less<>> textures_;
};

// The cache, created empty on the first call.
EffectResourceCache* GetEffectResourceCache();
// Puts another cache in place of the current one (null: a fresh one on the next call) and hands
// back the one it replaces; for tests, which give the process's cache back when they end.
std::unique_ptr<EffectResourceCache> ReplaceEffectResourceCache(std::unique_ptr<EffectResourceCache> cache);
