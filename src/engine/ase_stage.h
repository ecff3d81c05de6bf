// Terrain stages authored as ASE text: every object of the file becomes part of one triangle
// soup with its materials, texture coordinates and vertex colours, and the file's lights are
// baked into the vertices or kept with the stage. Text points (x, y, z) become the engine's
// (x, z, y) and lengths are multiplied by 256. The built stage is written as its binary stage
// file, which later loads read instead of the text while it is not older.
#pragma once

#include <cstdint>
#include <cstdio>

class smSTAGE;

constexpr int ASE_STAGE_OBJECT_MAX = 2048; // "*GEOMOBJECT" blocks of one file
constexpr int ASE_STAGE_LIGHT_MAX = 256;   // "*LIGHTOBJECT" blocks of one file

// Light kinds, from words in the light's node name.
constexpr uint32_t ASE_LIGHT_DYNAMIC = 0x80000; // "dynamic:": stays a light of the stage
constexpr uint32_t ASE_LIGHT_NIGHT = 0x80001;   // "night:"
constexpr uint32_t ASE_LIGHT_LENS = 0x80002;    // "lens:"
constexpr uint32_t ASE_LIGHT_OBJECT = 0x80008;  // "obj:"

// One light of the file, engine axes.
struct AseLight {
    int32_t x, y, z;
    int32_t r, g, b; // 0..255, scaled by the intensity
    int32_t range;
    uint32_t flags;
};

// The stage of the text (the given one, or a new one), or null when the text is missing or
// refused. A refused text leaves a given stage unready; a stage made for the call is freed.
smSTAGE* LoadAseStage(const char* fileName, smSTAGE* stage);
// The stage read from a binary stage file (the given one, or a new one), or null.
smSTAGE* LoadSmdStage(const char* fileName, smSTAGE* stage);

// Block readers; each is called after the line that opened its block and returns the file after
// the block, or null when the text ended inside it or (the last two) the block was refused.
// A count the object does not state is -1.
FILE* CountAseGeomObject(FILE* file, int* vertexCount, int* faceCount);
FILE* ReadAseStageObject(FILE* file, smSTAGE* stage);
FILE* ReadAseLightObject(FILE* file, AseLight* light);
