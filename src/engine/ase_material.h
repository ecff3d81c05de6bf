// The working record of one ASE material or sub-material, as the material list reads it.
#pragma once

#include <cstdint>

struct AseMaterial {
    int32_t useCounter;
    int32_t materialIndex;
    int32_t mapCount; // at most 8
    float diffuse[3];
    float transparency;
    float selfIllum;
    int32_t twoSided;
    uint32_t nameFlags;
    char mapFileNames[8][64];
    int32_t stageOp[8];
    int32_t form[8];
    char opacityMapName[64];
    float uOffset[8], vOffset[8], uTiling[8], vTiling[8], angle[8];
    int32_t firstSubMaterial;
    int32_t blendType;
};
