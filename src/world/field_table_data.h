// The data the field-table set-up builds the table from (field_table_table.cpp). Map units.
#pragma once

#include <cstdint>

struct FieldRowData {
    const char* stage; // given to sFIELD::SetFiles
    const char* map;   // null: no minimap and no title
    int32_t type;
    int32_t sky[3];
    int32_t music;
    int32_t serverKind;
    int32_t walkLevel; // MinLevel
    int32_t defaultX, defaultZ;
    int32_t startCount;
    int32_t start[3][2];
};

struct FieldGateDestData {
    int32_t field, x, z, y;
};

struct FieldGateData {
    int32_t field;
    int32_t x, z, y, radius, heightRange;
    int32_t minLevel, kind;
    int32_t destCount;
    FieldGateDestData dest[3];
};

struct FieldLinkData {
    int32_t field, other, x, z;
};

struct FieldAmbientData {
    int32_t field, x, y, z, radius, sound;
};

// Objects of a field: either an explicit name list or names made from a pattern with the
// numbers 1 to count ("%02d"); the first `animated` objects are animated.
struct FieldObjectData {
    int32_t field;
    const char* pattern; // printf pattern with one %02d; null when `names` is given
    const char* const* names;
    int32_t count;
    int32_t animated;
};

extern const FieldRowData FieldRows[];
extern const int FieldRowCount;
extern const FieldGateData FieldGates[];
extern const int FieldGateRows;
extern const FieldLinkData FieldLinks[];
extern const int FieldLinkRows;
extern const FieldAmbientData FieldAmbients[];
extern const int FieldAmbientRows;
extern const FieldObjectData FieldObjects[];
extern const int FieldObjectRows;
