// The attribute block of one concrete item: 532 bytes made and stamped by the server, carried
// byte for byte by the client, so every field sits at a fixed offset.
#pragma once

#include <cstddef>
#include <cstdint>

// The two codes share the upper half 0x0501 and differ only in the lower one, 0x0100 against
// 0x0200, so a test has to compare the whole code.
constexpr uint32_t ITEM_CODE_GOLD = 0x05010100;
constexpr uint32_t ITEM_CODE_EXP = 0x05010200;

// The bonuses that apply while the wearer's class mask equals the item's specClass.
struct sITEM_SPEC {
    // The offsets noted in this block count from the start of sITEMINFO, where the block begins at
    // 248. Within the block itself, subtract 248: attack, noted as 324, lies at 76.
    float absorb;              // 248
    int32_t defence;           // 252
    float moveSpeed;           // 256
    float blockRate;           // 260
    int32_t attackSpeed;       // 264
    int32_t critical;          // 268
    int32_t range;             // 272
    float magicMastery;        // 276
    int16_t resist[8];         // 280
    int16_t resistPerLevel[8]; // 296
    // As a divisor of the level, a larger value gives a smaller bonus: at level 60 a 4 gives 15
    // and a 6 gives 10. Whole-number division by 0 is undefined, so a reader must test for 0
    // first.
    int32_t manaAdd;           // 312: per-level divisor
    int32_t lifeAdd;           // 316: per-level divisor
    int32_t attackRating;      // 320: per-level divisor (the rolled accuracy)
    // The two 16-bit values together fill four bytes, which keeps the float after them aligned at
    // 328 without padding.
    int16_t attack[2];         // 324: [1] is the per-level divisor of the attack high end
    float manaRegen;           // 328
    float lifeRegen;           // 332
    float staminaRegen;        // 336
    // Holds the block at its fixed size: the fields before it take 340 - 248 = 92 bytes, and 92 +
    // 128 = 220. A new field has to be cut out of these bytes, not added to them.
    uint8_t reserved340[128];
};
// The item's specialKind at 468 depends on this size, being 248 + 220.
static_assert(sizeof(sITEM_SPEC) == 220, "the specialisation block is 220 bytes");

// Holds no pointers and no hidden padding, so a plain byte copy carries the whole item. Inserting,
// widening or reordering a field shifts those behind it and breaks the layout that both sides of
// the connection share.
struct sITEMINFO {
    int32_t header;            // 0
    int32_t serial;            // 4
    int32_t buildStamp;        // 8
    int32_t reserved12;        // 12
    int32_t checksum;          // 16
    int16_t durability;        // 20
    int16_t maxDurability;     // 22
    // Unsigned and compared whole. The definition rows take unique as a second key beside it, so
    // the code alone need not name one row.
    uint32_t code;             // 24
    // The terminating zero needs one of the 32 bytes, which leaves 31 for text, or 15 characters
    // of two bytes each.
    char name[32];             // 28
    int32_t weight;            // 60
    int32_t price;             // 64
    int32_t reserved68;        // 68
    int32_t count;             // 72: potions in a stack
    // The order of the eight elements is that of the resist ranges in sDEF_ITEMINFO, so one index
    // serves both arrays.
    int16_t resist[8];         // 76: organic, nature, fire, frost, lightning, poison, water, wind
    int32_t sight;             // 92
    int32_t reserved96;        // 96
    // The definition's attack[0] and attack[1] bound this value, and attack[2] and attack[3] bound
    // attackMax.
    int16_t attackMin;         // 100
    int16_t attackMax;         // 102
    int32_t range;             // 104
    int32_t attackSpeed;       // 108
    int32_t attackRating;      // 112: accuracy
    int32_t critical;          // 116
    float absorb;              // 120
    int32_t defence;           // 124
    float blockRate;           // 128
    float moveSpeed;           // 132
    int32_t potionStorage;     // 136: holding space
    float magicMastery;        // 140
    float manaRegen;           // 144
    float lifeRegen;           // 148
    float staminaRegen;        // 152
    // Life, mana and stamina are floats here although their ranges in the definition are 32-bit
    // integers. A float holds every whole number exactly up to 16777216.
    float addLife;             // 156
    float addMana;             // 160
    float addStamina;          // 164
    // The six requirements stand in the order of the percent pairs of sSPEC_REQUIREMENT, from
    // percent[0] for level to percent[5] for health. Swapping two fields here breaks that match.
    int32_t reqLevel;          // 168
    int32_t reqStrength;       // 172
    int32_t reqSpirit;         // 176
    int32_t reqTalent;         // 180
    int32_t reqAgility;        // 184
    int32_t reqHealth;         // 188
    int16_t manaGain[2];       // 192
    int16_t lifeGain[2];       // 196
    int16_t staminaGain[2];    // 200
    int32_t reserved204;       // 204
    // It lies inside the block that is copied byte for byte, so two copies of one item can differ
    // here alone.
    int32_t cannotUse;         // 208: client only
    int32_t dropKey2;          // 212
    int32_t dropKey3;          // 216
    // Fixed point with 256 as 1.0: a size of 1.5 is stored as 384.
    int32_t glowScale;         // 220: unique glow size x 256
    int32_t unique;            // 224: also the second key of the server's definition rows
    int16_t glowParam;         // 228: the unique colour flag
    // A setting of 3 with the colours 255, 128, 0 and 255 gives 641. Whoever changes a colour has
    // to renew the sum, and a sum beyond 16 bits loses its upper part.
    int16_t glowSum;           // 230: effect setting + the four colours, 16-bit
    int16_t glowColour[4];     // 232
    int32_t effectKind;        // 240
    // Compare it for equality and not bit by bit: the Assassin's code 0x5 contains the bits of the
    // Mechanician's 0x1 and the Pikeman's 0x4.
    int32_t specClass;         // 244: job code of the specialisation, 0 none
    sITEM_SPEC special;        // 248
    int32_t specialKind;       // 468
    int32_t mixMask;           // 472
    int16_t agingLevel;        // 476
    int16_t maturingState;     // 478
    int16_t maturingCount;     // 480
    int16_t maturingMax;       // 482
    int32_t reserved484;       // 484
    int16_t originMark;        // 488
    int16_t itemFlag;          // 490
    uint32_t createdTime;      // 492: when the server made the item, server seconds
    // The socket arrays have room for two entries each. A third entry here would move socketStat
    // and all that follows it.
    int16_t socketState[2];    // 496
    int32_t socketStat[2];     // 500
    uint32_t socketStone[2];   // 508
    int16_t setId;             // 516
    int16_t setPieces;         // 518
    uint8_t socketExtra[2][3]; // 520
    // Brings the end from 526 to 532. Without these bytes the compiler would round the size up to
    // 528 only.
    uint8_t reserved526[6];
};

// The size alone would not reveal two swapped fields of equal width; the offset checks below it
// do, and they stop the build.
static_assert(sizeof(sITEMINFO) == 532, "sITEMINFO is 532 bytes");
static_assert(offsetof(sITEMINFO, serial) == 4);
static_assert(offsetof(sITEMINFO, buildStamp) == 8);
static_assert(offsetof(sITEMINFO, checksum) == 16);
static_assert(offsetof(sITEMINFO, durability) == 20);
static_assert(offsetof(sITEMINFO, maxDurability) == 22);
static_assert(offsetof(sITEMINFO, code) == 24);
static_assert(offsetof(sITEMINFO, name) == 28);
static_assert(offsetof(sITEMINFO, weight) == 60);
static_assert(offsetof(sITEMINFO, price) == 64);
static_assert(offsetof(sITEMINFO, count) == 72);
static_assert(offsetof(sITEMINFO, resist) == 76);
static_assert(offsetof(sITEMINFO, sight) == 92);
static_assert(offsetof(sITEMINFO, attackMin) == 100);
static_assert(offsetof(sITEMINFO, attackMax) == 102);
static_assert(offsetof(sITEMINFO, range) == 104);
static_assert(offsetof(sITEMINFO, attackSpeed) == 108);
static_assert(offsetof(sITEMINFO, attackRating) == 112);
static_assert(offsetof(sITEMINFO, critical) == 116);
static_assert(offsetof(sITEMINFO, absorb) == 120);
static_assert(offsetof(sITEMINFO, defence) == 124);
static_assert(offsetof(sITEMINFO, blockRate) == 128);
static_assert(offsetof(sITEMINFO, moveSpeed) == 132);
static_assert(offsetof(sITEMINFO, potionStorage) == 136);
static_assert(offsetof(sITEMINFO, magicMastery) == 140);
static_assert(offsetof(sITEMINFO, manaRegen) == 144);
static_assert(offsetof(sITEMINFO, lifeRegen) == 148);
static_assert(offsetof(sITEMINFO, staminaRegen) == 152);
static_assert(offsetof(sITEMINFO, addLife) == 156);
static_assert(offsetof(sITEMINFO, addMana) == 160);
static_assert(offsetof(sITEMINFO, addStamina) == 164);
static_assert(offsetof(sITEMINFO, reqLevel) == 168);
static_assert(offsetof(sITEMINFO, reqStrength) == 172);
static_assert(offsetof(sITEMINFO, reqSpirit) == 176);
static_assert(offsetof(sITEMINFO, reqTalent) == 180);
static_assert(offsetof(sITEMINFO, reqAgility) == 184);
static_assert(offsetof(sITEMINFO, reqHealth) == 188);
static_assert(offsetof(sITEMINFO, manaGain) == 192);
static_assert(offsetof(sITEMINFO, lifeGain) == 196);
static_assert(offsetof(sITEMINFO, staminaGain) == 200);
static_assert(offsetof(sITEMINFO, cannotUse) == 208);
static_assert(offsetof(sITEMINFO, dropKey2) == 212);
static_assert(offsetof(sITEMINFO, dropKey3) == 216);
static_assert(offsetof(sITEMINFO, glowScale) == 220);
static_assert(offsetof(sITEMINFO, unique) == 224);
static_assert(offsetof(sITEMINFO, glowParam) == 228);
static_assert(offsetof(sITEMINFO, glowSum) == 230);
static_assert(offsetof(sITEMINFO, glowColour) == 232);
static_assert(offsetof(sITEMINFO, effectKind) == 240);
static_assert(offsetof(sITEMINFO, specClass) == 244);
static_assert(offsetof(sITEMINFO, special) == 248);
// These checks reach into the nested block, so they prove its noted offsets as seen from the start
// of the item.
static_assert(offsetof(sITEMINFO, special.absorb) == 248);
static_assert(offsetof(sITEMINFO, special.defence) == 252);
static_assert(offsetof(sITEMINFO, special.moveSpeed) == 256);
static_assert(offsetof(sITEMINFO, special.blockRate) == 260);
static_assert(offsetof(sITEMINFO, special.attackSpeed) == 264);
static_assert(offsetof(sITEMINFO, special.critical) == 268);
static_assert(offsetof(sITEMINFO, special.range) == 272);
static_assert(offsetof(sITEMINFO, special.magicMastery) == 276);
static_assert(offsetof(sITEMINFO, special.resist) == 280);
static_assert(offsetof(sITEMINFO, special.resistPerLevel) == 296);
static_assert(offsetof(sITEMINFO, special.manaAdd) == 312);
static_assert(offsetof(sITEMINFO, special.lifeAdd) == 316);
static_assert(offsetof(sITEMINFO, special.attackRating) == 320);
static_assert(offsetof(sITEMINFO, special.attack) == 324);
static_assert(offsetof(sITEMINFO, special.manaRegen) == 328);
static_assert(offsetof(sITEMINFO, special.lifeRegen) == 332);
static_assert(offsetof(sITEMINFO, special.staminaRegen) == 336);
static_assert(offsetof(sITEMINFO, specialKind) == 468);
static_assert(offsetof(sITEMINFO, mixMask) == 472);
static_assert(offsetof(sITEMINFO, agingLevel) == 476);
static_assert(offsetof(sITEMINFO, maturingState) == 478);
static_assert(offsetof(sITEMINFO, maturingCount) == 480);
static_assert(offsetof(sITEMINFO, maturingMax) == 482);
static_assert(offsetof(sITEMINFO, originMark) == 488);
static_assert(offsetof(sITEMINFO, itemFlag) == 490);
static_assert(offsetof(sITEMINFO, createdTime) == 492);
static_assert(offsetof(sITEMINFO, socketState) == 496);
static_assert(offsetof(sITEMINFO, socketStat) == 500);
static_assert(offsetof(sITEMINFO, socketStone) == 508);
static_assert(offsetof(sITEMINFO, setId) == 516);
static_assert(offsetof(sITEMINFO, setPieces) == 518);
static_assert(offsetof(sITEMINFO, socketExtra) == 520);
