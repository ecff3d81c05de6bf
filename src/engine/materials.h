// Materials, material sets with their stored form, and the set of 2D interface images.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32.h"

struct smTEXTURE_ENTRY;
struct AseMaterial;

constexpr int MTRL_MAX_LAYERS = 8;
constexpr int MTRL_MAX_FRAMES = 32;
constexpr int MTRL_FRAME_CLOCK = 0x100;
constexpr int IMAGE_MATERIALS_MAX = 5000;

// Name-flag bits of a material name.
enum : int32_t {
    sMATS_WIND = 0x1,
    sMATS_ANIM2 = 0x2,
    sMATS_ANIM4 = 0x4,
    sMATS_ANIM8 = 0x8,
    sMATS_ANIM16 = 0x10,
    sMATS_WIND_Z1 = 0x20,
    sMATS_WIND_Z2 = 0x40,
    sMATS_WIND_X1 = 0x80,
    sMATS_WIND_X2 = 0x100,
    sMATS_WATER = 0x200,
    sMATS_WALL = 0x400,
    sMATS_PASS = 0x800,
    sMATS_NOTPASS = 0x1000,
    sMATS_RENDER_LATTER = 0x2000,
    sMATS_BLINK_COLOR = 0x4000,
    sMATS_ICE = 0x8000,
    sMATS_ORGWATER = 0x10000,
};

// A material as stored in the model and stage files. Texture references are 32-bit slots of the
// texture list (index + 1, 0 = none); in a file they are meaningless and replaced on reading.
struct smMTRL {
    int32_t inUse;
    int32_t textureCount;
    uint32_t textures[MTRL_MAX_LAYERS];
    int32_t layerStageOp[MTRL_MAX_LAYERS];
    int32_t layerForm[MTRL_MAX_LAYERS];
    int32_t formSum;
    int32_t hasOpacityMap;
    int32_t animated;
    int32_t blendType;
    int32_t sourceFlag;
    int32_t twoSided;
    int32_t reserved0;
    float diffuse[3];
    float transparency;
    float selfIllum;
    int32_t reserved1[3];
    int32_t nameFlags;
    int32_t useFlags;
    int32_t effectKind;
    uint32_t frames[MTRL_MAX_FRAMES];
    int32_t frameCount;
    int32_t frameMask;
    int32_t frameShift;
    int32_t frameMode;

    smTEXTURE_ENTRY* Texture(int layer) const;
    smTEXTURE_ENTRY* Frame(int frame) const;
};
static_assert(sizeof(smMTRL) == 320);
static_assert(offsetof(smMTRL, textures) == 8 && offsetof(smMTRL, layerStageOp) == 40);
static_assert(offsetof(smMTRL, layerForm) == 72 && offsetof(smMTRL, formSum) == 104);
static_assert(offsetof(smMTRL, blendType) == 116 && offsetof(smMTRL, diffuse) == 132);
static_assert(offsetof(smMTRL, transparency) == 144 && offsetof(smMTRL, nameFlags) == 164);
static_assert(offsetof(smMTRL, frames) == 176 && offsetof(smMTRL, frameCount) == 304);
static_assert(offsetof(smMTRL, frameMode) == 316);

class smMTRL_SET {
  public:
    explicit smMTRL_SET(int capacity = 0);
    ~smMTRL_SET();
    smMTRL_SET(const smMTRL_SET&) = delete;
    smMTRL_SET& operator=(const smMTRL_SET&) = delete;

    int Allocate(int capacity);
    int Release();
    int AddTextureMtrl(const char* file, const char* alphaFile, int twoSided, int sourceFlag, int scale,
                       int blendType);
    void AddAseMaterial(AseMaterial* record, const char* materialName);
    int AddLayer(int material, const char* file, const char* alphaFile);
    int SetFrameTextures(smMTRL* material, const char* const* names, int count, int blendType, int animate);
    int AddAnimMaterial(const char* const* names, int count, int blendType, int animate);
    int SetFrameMode(smMTRL* material, int value);
    smMTRL* FindByTextureName(const char* fileName);
    smMTRL* FindNextByTextureName();
    int LoadTextures(int mipLevels);
    int SyncTextures();
    int ReleaseAll();
    int GetFileSize();
    int ReadFile(HANDLE file);
    int WriteFile(HANDLE file);

    int32_t reserved = 0;
    smMTRL* materials = nullptr;
    int32_t count = 0;
    int32_t formCount = 0;
    int32_t capacity = 0;
    int32_t searchIndex = 0;
    char searchName[64] = {};

  private:
    int NextIndex(); // -1 when the set is full
};

// The stored head of a set: the first 88 bytes of a set in a model or stage file.
struct smMTRL_SET_HEADER {
    int32_t reserved;
    uint32_t materials;
    int32_t count;
    int32_t formCount;
    int32_t capacity;
    int32_t searchIndex;
    char searchName[64];
};
static_assert(sizeof(smMTRL_SET_HEADER) == 88);

// Keyword tables searched in ASE map and material names (case-sensitive substrings).
struct MaterialKeyword {
    const char* word;
    int32_t value;
};
extern const MaterialKeyword MaterialStageOpNames[7];
extern const char* const MaterialFormNames[19];
extern const MaterialKeyword MaterialNameFlags[17];
extern const MaterialKeyword MaterialBlendNames[5];
extern const char* const BlinkTimeNames[8];

// Builds the file name of animation frame `frame` from a pattern holding exactly one integer
// conversion ("%d" or "%i", with an optional '0' flag and a width of 1 to 9, as printf formats
// them) into out (size bytes): 1, or 0 when the pattern has any other '%' or the result does not
// fit.
int FormatFrameName(char* out, int size, const char* directory, const char* pattern, int frame);

// A material array about to be freed, for whoever still holds it: the drawing pipeline drops it
// when it is its current one (set by engine/pipeline_transform.cpp). Unset, as in the server, no
// one draws with it.
extern void (*MaterialsReleasing)(const smMTRL* materials);

extern smMTRL_SET* ImageMaterials;
extern smMTRL* ImageMaterialArray;

int CreateImageMaterials();
int FreeImageMaterials();
int RegisterImage(const char* file, const char* alphaFile, int twoSided, int sourceFlag, int scale,
                  int blendType);
