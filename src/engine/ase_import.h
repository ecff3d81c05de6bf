// The working tables of an ASE import (material list, lightmap table) and the line handling the
// model and stage readers share. Imports run one at a time on the main thread; the tables are
// refilled by each one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/ase_material.h"

class smMTRL_SET;

constexpr int ASE_MATERIAL_MAX = 10000;
constexpr int ASE_LIGHTMAP_MAX = 4000;
constexpr int ASE_NAMED_MATERIAL_MAX = 256;
constexpr int ASE_LINE_MAX = 256; // lines of at most 254 characters, a line feed and the zero

// One top-level material of the list: whether it is a lightmap material ("*LM_" in its name),
// its first sub-material and the size of the list nested in its surface sub-material.
struct AseLightmapEntry {
    int32_t lightmap;
    int32_t firstSubMaterial;
    int32_t nestedCount;
};

extern AseMaterial AseMaterialTable[ASE_MATERIAL_MAX];
extern AseLightmapEntry AseLightmapTable[ASE_LIGHTMAP_MAX];
extern int AseLightmapCount;
extern int AseLightmapFlag; // some material of the list is a lightmap material
// Records of the last material list that faces may be mapped through (0 when the file being
// read has no list, so that a stale table of an earlier import is never used).
extern int AseMaterialCount;

// The material set the faces of the objects being read are mapped to (null: none).
extern smMTRL_SET* AseFaceMaterials;

// Before each model or stage file.
void ClearAseLightmapTable();

// Reads the list after its "*MATERIAL_LIST" line. On success returns the file, positioned after
// the list, with the new set in *outSet and AseMaterialTable holding each record's material
// index. On failure (the text ends inside the list, a number from the text that does not fit
// the tables, a lightmap material without sub-materials) logs, closes the file and returns null.
FILE* ReadAseMaterialList(FILE* file, smMTRL_SET** outSet);

// The ASE record a face uses: the object's material reference, or, when that material has
// sub-materials, its first sub-material plus the face's material id. -1 when the result does not
// name a record of the last list.
int AseFaceMaterialRecord(int materialRef, int materialId);

// Line handling. A line is read into a caller's buffer of ASE_LINE_MAX bytes; false at the end.
bool AseReadLine(FILE* file, char* line);
// The change of block level a line makes: '{' and '}' outside double quotes.
int AseBraceDelta(const char* line);
// Numbers of the text. Text that is not a number reads as 0; integers are limited to int32.
int AseParseInt(const char* token);
double AseParseFloat(const char* token);
// The next token of a line read as a number; the position after it, for the next call.
const char* AseNextInt(const char* position, int* value);
const char* AseNextFloat(const char* position, double* value);
// Largest sizes accepted: texture coordinates and material values, rotation axes and angles,
// position keys in units (which the animation turns into fixed point).
constexpr double ASE_VALUE_LIMIT = 1e6;
constexpr double ASE_AXIS_LIMIT = 2.0;
constexpr double ASE_ANGLE_LIMIT = 1e4;
constexpr double ASE_POSITION_LIMIT = 4e6;
// Whether a number of the text is finite and no larger than the limit in size.
bool AseBounded(double value, double limit);
// value * scale truncated toward zero, when it is finite and inside +-2^30; false otherwise.
bool AseToFixed(double value, double scale, int32_t* out);
