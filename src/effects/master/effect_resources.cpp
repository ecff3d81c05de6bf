/*
 * Finds effect files on disk and hands them out by bare file name. Two layers work together: a
 * table of records, cleared and refilled by scans, and a process-wide cache by path and kind that
 * owns the loaded models and remembers image indexes. A scan adds records and, with preloading on,
 * loads them through the cache; a lookup takes the first record of that name and loads it if
 * needed. An image's handle points at the index inside its cache entry, a model's or skeleton's is
 * the smMODEL itself, so records must go before the cache does.
 */
#include "effects/master/effect_resources.h"

#include "base/logger.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/texture_list.h"
#include "win32.h"

#include <cstring>
#include <deque>
#include <string>

EffectResource EffectResources[EFFECT_RESOURCE_MAX];
int EffectResourceCount = 0;
// With 0 a scan only records the files, and GetEffectResource loads each at its first lookup.
int EffectResourcePreload = 1;

namespace {

// What the registry has loaded, by path and kind, for the whole process: a rescan (each screen
// and each entry into play) finds its files here instead of loading them again. The entries
// never move, so a record's handle may point into one.
struct CachedEffectFile {
    std::string path;
    int32_t kind;
    int32_t material; // an image: its index in ImageMaterials, checked before each use
    smMODEL* model;   // a model or skeleton
};
// A deque, because push_back leaves references to its elements valid; a vector could move them and
// leave image handles dangling.
std::deque<CachedEffectFile> EffectFileCache;
// The cache's kind of a model loaded as it is, for no record.
constexpr int32_t CACHED_PLAIN_MODEL = 0;

// The kind is part of the key because one file can be held twice: b_x.ase is cached once as a
// skeleton and once as the model bound to it.
CachedEffectFile* FindCached(const char* path, int kind) {
    for (CachedEffectFile& c : EffectFileCache)
        if (c.kind == kind && _stricmp(c.path.c_str(), path) == 0) return &c;
    return nullptr;
}

// A new entry starts with material -1 and no model, which the loaders read as not loaded yet. A
// model that fails to load leaves its entry in that state, so the next request tries the file
// again.
CachedEffectFile& CacheEntry(const char* path, int kind) {
    if (CachedEffectFile* c = FindCached(path, kind)) return *c;
    EffectFileCache.push_back({path, kind, -1, nullptr});
    return EffectFileCache.back();
}

// The material set in use is replaced at each entry into play: an index registered in an
// earlier set is only good when the material there still shows the same file.
bool IsImageRegistered(int material, const char* path) {
    if (!ImageMaterials || material < 0 || material >= ImageMaterials->count) return false;
    const smMTRL& m = ImageMaterials->materials[material];
    if (!m.inUse) return false;
    const smTEXTURE_ENTRY* e = m.Texture(0);
    return e && _stricmp(e->name, path) == 0;
}

bool IsImageExtension(const char* ext) {
    return _stricmp(ext, "bmp") == 0 || _stricmp(ext, "tga") == 0;
}

bool IsModelExtension(const char* ext) {
    return _stricmp(ext, "ase") == 0 || _stricmp(ext, "smd") == 0;
}

// The text after the last '.', or "".
const char* LastExtension(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : "";
}

void SetModelBlend(smMODEL* model, int blendKind) {
    if (!model || !model->materials) return;
    smMTRL_SET& set = *model->materials;
    for (int i = 0; i < set.count && i < set.capacity; ++i)
        set.materials[i].blendType = blendKind;
}

void LoadModelTextures(smMODEL* model) {
    if (model && model->materials) model->materials->LoadTextures(0);
}

void LoadImageRecord(EffectResource& r) {
    CachedEffectFile& c = CacheEntry(r.path, EFFECT_RESOURCE_IMAGE);
    // RegisterEffectImage finds this same cache entry and stores the index there itself. The
    // handle is the address of that index, so a later registration of the file reaches the records
    // that already point at it.
    c.material = RegisterEffectImage(r.path, 0, 0, 0, 4);
    if (c.material < 0) return;
    r.handle = &c.material;
    r.loaded = 1;
}

smMODEL* LoadSkeletonFile(const char* path) {
    CachedEffectFile& c = CacheEntry(path, EFFECT_RESOURCE_SKELETON);
    if (!c.model) c.model = LoadAseSkeleton(path);
    // Reset on a cache hit as well as after a load, so that the next model loaded is not bound to
    // a skeleton left current.
    SetCurrentSkeleton(nullptr);
    return c.model;
}

// A model on its own, or bound to a skeleton (kind 300).
smMODEL* LoadModelFile(const char* path, int kind, smMODEL* skeleton) {
    CachedEffectFile& c = CacheEntry(path, kind);
    if (!c.model) {
        SetCurrentSkeleton(skeleton);
        c.model = LoadAseModel(path, nullptr);
        SetCurrentSkeleton(nullptr);
        if (c.model) c.model->ClearNormals();
    }
    LoadModelTextures(c.model);
    return c.model;
}

void LoadRecord(int index) {
    EffectResource& r = EffectResources[index];
    switch (r.kind) {
    case EFFECT_RESOURCE_IMAGE:
        LoadImageRecord(r);
        return;
    case EFFECT_RESOURCE_MODEL:
        r.handle = LoadModelFile(r.path, EFFECT_RESOURCE_MODEL, nullptr);
        break;
    case EFFECT_RESOURCE_SKELETON:
        r.handle = LoadSkeletonFile(r.path);
        break;
    case EFFECT_RESOURCE_BONED_MODEL: {
        if (index == 0) return;
        // AddFile stores a skeleton directly before its model, so index - 1 is the partner; it is
        // loaded first because the model is bound to it while being read.
        EffectResource& skeleton = EffectResources[index - 1];
        if (!skeleton.loaded) LoadRecord(index - 1);
        r.handle = LoadModelFile(r.path, EFFECT_RESOURCE_BONED_MODEL, static_cast<smMODEL*>(skeleton.handle));
        break;
    }
    default:
        return;
    }
    r.loaded = r.handle ? 1 : 0;
}

bool IsKnownKind(int kind) {
    return kind == EFFECT_RESOURCE_IMAGE || kind == EFFECT_RESOURCE_MODEL ||
           kind == EFFECT_RESOURCE_BONED_MODEL || kind == EFFECT_RESOURCE_SKELETON;
}

// Needs a free record, which the callers check: the scan for a single file, AddFile for a pair.
// Returns the index of the new record.
int AddRecord(const char* name, const char* path, int kind) {
    EffectResource& r = EffectResources[EffectResourceCount];
    r = EffectResource{};
    std::strcpy(r.name, name); // lengths checked by the caller
    std::strcpy(r.path, path);
    r.kind = kind;
    return EffectResourceCount++;
}

void Refuse(const char* what, const char* folder, const char* name) {
    Logger::Instance()->Log(LOG_ERROR, "Effect file refused (%s): %.200s%.200s", what, folder, name);
}

// One file found by the scan.
void AddFile(const std::string& folder, const char* fileName, int modelFolder) {
    const char* ext = LastExtension(fileName);
    const bool image = !modelFolder && IsImageExtension(ext);
    const bool model = IsModelExtension(ext);
    if (!image && !model) return;
    // With the path check below, this keeps the strcpy calls in AddRecord within their arrays,
    // terminator included.
    if (std::strlen(fileName) > EFFECT_RESOURCE_NAME_SIZE - 1)
        return Refuse("name too long", folder.c_str(), fileName);

    std::string name = fileName;
    // Cutting the extension leaves the dot, so fire.smd becomes fire.ase: models are recorded and
    // looked up under the ase name whichever file was found.
    if (model) name = name.substr(0, name.size() - std::strlen(ext)) + "ase";
    const std::string path = folder + name;
    if (path.size() > EFFECT_RESOURCE_PATH_SIZE - 1) return Refuse("path too long", folder.c_str(), fileName);

    if (image) {
        const int i = AddRecord(name.c_str(), path.c_str(), EFFECT_RESOURCE_IMAGE);
        if (EffectResourcePreload) LoadRecord(i);
        return;
    }
    // The test is by name alone, so a model of the same name in another folder is skipped too and
    // the first one found stays. Images are not tested; for them the lookup takes the first
    // record.
    if (IsModelResourceKnown(name.c_str())) return; // the ase and smd of one model
    if (_strnicmp(name.c_str(), "b_", 2) != 0) {
        const int i = AddRecord(name.c_str(), path.c_str(), EFFECT_RESOURCE_MODEL);
        if (EffectResourcePreload) LoadRecord(i);
        return;
    }
    // A skeleton and the model it animates: both records or neither.
    if (EffectResourceCount + 2 > EFFECT_RESOURCE_MAX)
        return Refuse("registry full", folder.c_str(), fileName);
    // The name begins with b_, so this is its second character. For b_fire.smd the skeleton is
    // recorded as b_fire.ase and the model as fire.ase, both with the path of b_fire.ase.
    const char* underscore = std::strchr(name.c_str(), '_');
    const int skeleton = AddRecord(name.c_str(), path.c_str(), EFFECT_RESOURCE_SKELETON);
    const int boned = AddRecord(underscore + 1, path.c_str(), EFFECT_RESOURCE_BONED_MODEL);
    if (EffectResourcePreload) {
        LoadRecord(skeleton);
        LoadRecord(boned);
    }
}

// The folder part of a search pattern, with its separator.
std::string PatternFolder(const char* pattern) {
    const char* end = pattern;
    for (const char* p = pattern; *p; ++p)
        if (*p == '\\' || *p == '/') end = p + 1;
    return std::string(pattern, size_t(end - pattern));
}

} // namespace

int RegisterEffectImage(const char* path, int twoSided, int sourceFlag, int scale, int blendKind) {
    if (!path) return -1;
    CachedEffectFile& c = CacheEntry(path, EFFECT_RESOURCE_IMAGE);
    // When the image is still registered, the flags, scale and blend kind of this call are ignored
    // and the first registration's stay.
    if (IsImageRegistered(c.material, path)) return c.material;
    c.material = RegisterImage(path, nullptr, twoSided, sourceFlag, scale, blendKind);
    return c.material;
}

// Cached apart from the records' models, which have their normals cleared and textures loaded
// here; a file used both ways is therefore held as two models.
smMODEL* LoadCachedAseModel(const char* path) {
    if (!path) return nullptr;
    CachedEffectFile& c = CacheEntry(path, CACHED_PLAIN_MODEL);
    if (!c.model) c.model = LoadAseModel(path, nullptr);
    return c.model;
}

smMODEL* LoadCachedAseSkeleton(const char* path) {
    return path ? LoadSkeletonFile(path) : nullptr;
}

smMODEL* LoadCachedBonedAseModel(const char* path, smMODEL* skeleton) {
    return path ? LoadModelFile(path, EFFECT_RESOURCE_BONED_MODEL, skeleton) : nullptr;
}

// The caller has to know the kind to read the result: a pointer to a material index for an image,
// an smMODEL otherwise. Names match without regard to case, and the first record wins.
void* GetEffectResource(const char* name, int blendKind) {
    if (!name || std::strlen(name) > EFFECT_RESOURCE_NAME_SIZE - 1) return nullptr;
    for (int i = 0; i < EffectResourceCount; ++i) {
        EffectResource& r = EffectResources[i];
        if (!IsKnownKind(r.kind) || _stricmp(r.name, name) != 0) continue;
        switch (r.kind) {
        case EFFECT_RESOURCE_IMAGE: {
            // A rescan-free lookup after the material set was replaced registers the file again.
            if (!r.loaded || !IsImageRegistered(*static_cast<int32_t*>(r.handle), r.path)) {
                LoadImageRecord(r);
                if (!r.loaded) return nullptr;
                // As the scan does: the image is drawn from this frame on.
                ImageMaterials->LoadTextures(0);
            }
            smMTRL& m = ImageMaterials->materials[*static_cast<int32_t*>(r.handle)];
            // The material is shared by whoever uses this image, so the blend kind of the latest
            // lookup applies to them all. The same goes for a model's materials below.
            m.twoSided = 1;
            m.blendType = blendKind;
            return r.handle;
        }
        case EFFECT_RESOURCE_MODEL:
        case EFFECT_RESOURCE_BONED_MODEL:
            if (!r.loaded) LoadRecord(i);
            SetModelBlend(static_cast<smMODEL*>(r.handle), blendKind);
            return r.handle;
        // Only skeletons get here, since IsKnownKind has turned other kinds away; the blend kind
        // does not apply to them.
        default:
            if (!r.loaded) LoadRecord(i);
            return r.handle;
        }
    }
    return nullptr;
}

// Gives the index itself rather than a pointer to it, and 0 when there is no such image; material
// 0 is the one the live effect faces draw nothing for.
int GetEffectImage(const char* name, int blendKind) {
    // Only an image record's handle is a material index.
    if (!name) return 0;
    for (int i = 0; i < EffectResourceCount; ++i) {
        const EffectResource& r = EffectResources[i];
        if (!IsKnownKind(r.kind) || _stricmp(r.name, name) != 0) continue;
        // This loop picks the same first match as GetEffectResource, so the kind tested here is
        // that of the record whose handle is read next.
        if (r.kind != EFFECT_RESOURCE_IMAGE) return 0;
        const void* handle = GetEffectResource(name, blendKind);
        return handle ? *static_cast<const int32_t*>(handle) : 0;
    }
    return 0;
}

// A skeleton counts as a model here: b_x.ase gives the skeleton and x.ase the model bound to it.
smMODEL* GetEffectModel(const char* name, int blendKind) {
    if (!name) return nullptr;
    for (int i = 0; i < EffectResourceCount; ++i) {
        const EffectResource& r = EffectResources[i];
        if (!IsKnownKind(r.kind) || _stricmp(r.name, name) != 0) continue;
        if (r.kind == EFFECT_RESOURCE_IMAGE) return nullptr;
        return static_cast<smMODEL*>(GetEffectResource(name, blendKind));
    }
    return nullptr;
}

// Empties the records but not the cache, so the next scan finds its models already loaded. A scan
// only appends; without this call first, a rescan would record the images a second time.
int ClearEffectResources() {
    EffectResourceCount = 0;
    std::memset(EffectResources, 0, sizeof EffectResources);
    return 1;
}

bool IsModelResourceKnown(const char* name) {
    for (int i = 0; i < EffectResourceCount; ++i) {
        const EffectResource& r = EffectResources[i];
        if ((r.kind == EFFECT_RESOURCE_MODEL || r.kind == EFFECT_RESOURCE_BONED_MODEL ||
             r.kind == EFFECT_RESOURCE_SKELETON) &&
            _stricmp(r.name, name) == 0)
            return true;
    }
    return false;
}

// Looks at the files directly in the folder, not in its subfolders, and stops at the first model.
// In a folder judged so, AddFile skips the images.
bool IsModelFolder(const char* pattern) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool models = false;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            IsModelExtension(LastExtension(found.cFileName)))
            models = true;
    } while (!models && FindNextFileA(find, &found));
    FindClose(find);
    return models;
}

int ScanEffectFolder(const char* pattern, int modelFolder) {
    if (!pattern) return 0;
    const std::string folder = PatternFolder(pattern);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const char* name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Skips the . and .. entries, without which the recursion would not end. In a
            // do-while, continue still evaluates the condition, so the search moves on to the next
            // entry.
            if (name[0] == '.') continue;
            const std::string sub = folder + name + "\\*.*";
            if (sub.size() > EFFECT_RESOURCE_PATH_SIZE - 1) {
                Refuse("path too long", folder.c_str(), name);
                continue;
            }
            ScanEffectFolder(sub.c_str(), IsModelFolder(sub.c_str()) ? 1 : 0);
            continue;
        }
        // Four characters are just a dot and a three-letter extension, with no name before it.
        // Once the records are full, files are passed over while the walk through the folders goes
        // on.
        if (std::strlen(name) <= 4 || EffectResourceCount >= EFFECT_RESOURCE_MAX) continue;
        AddFile(folder, name, modelFolder);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return 1;
}

int ScanEffectResources() {
    // This tree comes first, so where both hold a file of the same name, lookups get the one from
    // here.
    ScanEffectFolder("image\\Dovarada\\AssaEffect\\*.*", 0);
    ScanEffectFolder("Effect\\AssaEffect\\*.*", 0);
    // The images registered by the scan load their textures together.
    if (ImageMaterials) ImageMaterials->LoadTextures(0);
    return 1;
}

void FreeEffectResourceCache() {
    // The records go first, as their handles point into the cache entries and models freed below.
    ClearEffectResources();
    // Models before the skeletons they are bound to.
    for (int pass = 0; pass < 2; ++pass)
        for (CachedEffectFile& c : EffectFileCache) {
            // Pass 0 skips the skeletons and pass 1 skips everything else. Image entries have no
            // model and are skipped in both; their materials stay in ImageMaterials.
            if (!c.model || (c.kind == EFFECT_RESOURCE_SKELETON) != (pass == 1)) continue;
            delete c.model;
            c.model = nullptr;
        }
    EffectFileCache.clear();
}
