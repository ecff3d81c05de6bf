// One item as the client holds it: a 256-byte client part (what the item looks like and where it
// lies) and the 532-byte attribute block the server made. The inventory pages, the windows, the
// warehouse, the character record and the item windows' messages carry it byte for byte.
#pragma once

#include "gamedata/item_info.h"

#include <cstddef>
#include <cstdint>

struct sITEM {
    uint32_t itemCode;    // 0
    char displayName[32]; // 4
    char shortCode[16];   // 36: "WA101"
    int32_t pixelWidth;   // 52
    int32_t pixelHeight;  // 56
    char imageFolder[64]; // 60
    int32_t slotMask;     // 124: 4 one-handed, 6 two-handed weapons
    char modelName[64];   // 128: the carried or dropped model, as a rule the short code in lower case
    int32_t modelSlot;    // 192
    int32_t soundKind;    // 196
    int32_t weaponKind;   // 200
    int32_t inUse;        // 204: a slot whose inUse is 0 is free
    int32_t x, y;         // 208: screen pixels while the item lies in a window
    int32_t targetX;      // 216
    int32_t targetY;      // 220
    uint32_t image;       // 224: icon image handle
    int32_t equipPos;     // 228: equipment position 1..16, 0 in the bag
    uint8_t reserved232[8];
    int32_t salePrice; // 240
    int32_t originX;   // 244
    int32_t originY;   // 248
    uint32_t rowIcon;  // 252
    sITEMINFO info;    // 256
};
static_assert(sizeof(sITEM) == 788, "sITEM is 788 bytes");
static_assert(offsetof(sITEM, displayName) == 4);
static_assert(offsetof(sITEM, shortCode) == 36);
static_assert(offsetof(sITEM, pixelWidth) == 52);
static_assert(offsetof(sITEM, pixelHeight) == 56);
static_assert(offsetof(sITEM, imageFolder) == 60);
static_assert(offsetof(sITEM, slotMask) == 124);
static_assert(offsetof(sITEM, modelName) == 128);
static_assert(offsetof(sITEM, modelSlot) == 192);
static_assert(offsetof(sITEM, soundKind) == 196);
static_assert(offsetof(sITEM, weaponKind) == 200);
static_assert(offsetof(sITEM, inUse) == 204);
static_assert(offsetof(sITEM, x) == 208);
static_assert(offsetof(sITEM, y) == 212);
static_assert(offsetof(sITEM, targetX) == 216);
static_assert(offsetof(sITEM, targetY) == 220);
static_assert(offsetof(sITEM, image) == 224);
static_assert(offsetof(sITEM, equipPos) == 228);
static_assert(offsetof(sITEM, salePrice) == 240);
static_assert(offsetof(sITEM, originX) == 244);
static_assert(offsetof(sITEM, originY) == 248);
static_assert(offsetof(sITEM, info) == 256);
