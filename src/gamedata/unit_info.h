// The character information block of a unit: 464 bytes exchanged whole with the servers and kept
// in the character record, so every field sits at a fixed offset.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int UNIT_KIND_NPC = 0;
constexpr int UNIT_KIND_MONSTER = 1;
constexpr int UNIT_KIND_PLAYER = 128;

// Unit subtypes: the monster kinds a character-information file names (144..147) and the
// special summoned units (144 and 160 are read by the hit and effect code).
constexpr int UNIT_SUBTYPE_UNDEAD = 144;
constexpr int UNIT_SUBTYPE_MUTANT = 145;
constexpr int UNIT_SUBTYPE_DEMON = 146;
constexpr int UNIT_SUBTYPE_MECHANIC = 147;
constexpr int UNIT_SUBTYPE_SUMMONED = 160;

struct smUNITINFO {
    char szName[32];    // 0
    char modelFile[64]; // 32: body model (model-information file name)
    union {
        char headModelFile[64]; // 96: head model, or a monster's spare model; empty when none
        struct {
            char headModelName[60];
            int32_t appearanceCode; // 156: the last four bytes of the head field (players)
        };
    };
    int32_t serial;         // 160: object serial / character id
    int32_t clanCode;       // 164: 0 no clan
    int32_t kind;           // 168: UNIT_KIND_*
    int32_t appearanceMode; // 172: 1 normal, 4096 + n the alternative look n; below 4096 also
                            // the unit's size factor (a monster file's size class -1..3)
    int32_t monsterCode;    // 176: selects a monster's effects, sounds and rules; 0 for players
    int32_t classCode;      // 180: class 1..11
    int32_t level;          // 184
    int32_t strength;       // 188
    int32_t spirit;         // 192
    int32_t talent;         // 196
    int32_t agility;        // 200
    int32_t health;         // 204
    int32_t hitPercent;     // 208
    int32_t attackRating;   // 212: accuracy
    int32_t attackMin;      // 216
    int32_t attackMax;      // 220
    int32_t attackSpeed;    // 224: x 256 for monsters
    int32_t attackRange;    // 228: x 256 for monsters
    int32_t critical;       // 232
    int32_t defence;        // 236
    int32_t block;          // 240
    int32_t absorb;         // 244
    int32_t moveSpeed;      // 248: 256 normal
    int32_t sight;          // 252: squared
    int16_t weight;         // 256: carried
    int16_t weightLimit;    // 258
    int16_t resist[8];      // 260: organic, earth, fire, frost, lightning, poison, water, wind
    uint8_t reserved276[16];
    int16_t life;             // 292
    int16_t lifeMax;          // 294
    int16_t mana;             // 296
    int16_t manaMax;          // 298
    int16_t stamina;          // 300
    int16_t staminaMax;       // 302
    float lifeRegen;          // 304
    float manaRegen;          // 308
    float staminaRegen;       // 312
    int32_t expLow;           // 316: a monster's experience worth; players the low half
    int32_t nextLevelExp;     // 320
    int32_t money;            // 324
    uint32_t monsterInfo;     // 328: slot of the monster information record (GetMonsterInfo), 0 none
    int32_t unitSubtype;      // 332: UNIT_SUBTYPE_*, 0 none
    int32_t questCode;        // 336: a monster's quest code; a player's free stat points
    uint8_t infoRevision;     // 340
    uint8_t appearanceSerial; // 341: 255 unknown
    int16_t npcEventCode;     // 342: the quest dialog a non-player character's talk opens
    int16_t screenOffsetX;    // 344: portrait correction of a monster
    int16_t screenOffsetY;    // 346
    int32_t potionCapacity;   // 348
    int32_t classValues[3];   // 352: the second is the mana kind
    uint8_t reserved364[8];
    int32_t classTier;       // 372: 0..4
    int32_t classMask;       // 376: the job code
    int16_t arenaValue;      // 380: also the start-point flag of the server's record
    int16_t reviveCountdown; // 382: in 256-step units; the own character revives in town at 0
    int16_t displayMode;     // 384: 1 the status tint pulses and the unit fades while dying; 200
                             // a special spawn (its attack sound changes)
    uint16_t sizeScale;      // 386: model size x 256, 0 = 256
    int32_t expHigh;         // 388
    int32_t stateEndTime;    // 392: end of the appearance mode (calendar seconds)
    int16_t levelGiftMarker; // 396
    int16_t nextGiftLevel;   // 398
    int16_t serverValues[2]; // 400: owned by the server
    int16_t spawnFlag;       // 404: the server's boss rows: 1 when the last wave found a fixed point
    int16_t premiumAttack;   // 406
    uint8_t reserved408[48];
    int32_t accountValue; // 456
    int16_t recordMark;   // 460: set to 1 by the character record
    int16_t confirmWord;  // 462: cleared on load
};

static_assert(sizeof(smUNITINFO) == 464, "smUNITINFO is 464 bytes");
static_assert(offsetof(smUNITINFO, modelFile) == 32);
static_assert(offsetof(smUNITINFO, headModelFile) == 96);
static_assert(offsetof(smUNITINFO, appearanceCode) == 156);
static_assert(offsetof(smUNITINFO, serial) == 160);
static_assert(offsetof(smUNITINFO, clanCode) == 164);
static_assert(offsetof(smUNITINFO, kind) == 168);
static_assert(offsetof(smUNITINFO, appearanceMode) == 172);
static_assert(offsetof(smUNITINFO, monsterCode) == 176);
static_assert(offsetof(smUNITINFO, classCode) == 180);
static_assert(offsetof(smUNITINFO, level) == 184);
static_assert(offsetof(smUNITINFO, strength) == 188);
static_assert(offsetof(smUNITINFO, spirit) == 192);
static_assert(offsetof(smUNITINFO, talent) == 196);
static_assert(offsetof(smUNITINFO, agility) == 200);
static_assert(offsetof(smUNITINFO, health) == 204);
static_assert(offsetof(smUNITINFO, hitPercent) == 208);
static_assert(offsetof(smUNITINFO, attackRating) == 212);
static_assert(offsetof(smUNITINFO, attackMin) == 216);
static_assert(offsetof(smUNITINFO, attackMax) == 220);
static_assert(offsetof(smUNITINFO, attackSpeed) == 224);
static_assert(offsetof(smUNITINFO, attackRange) == 228);
static_assert(offsetof(smUNITINFO, critical) == 232);
static_assert(offsetof(smUNITINFO, defence) == 236);
static_assert(offsetof(smUNITINFO, block) == 240);
static_assert(offsetof(smUNITINFO, absorb) == 244);
static_assert(offsetof(smUNITINFO, moveSpeed) == 248);
static_assert(offsetof(smUNITINFO, sight) == 252);
static_assert(offsetof(smUNITINFO, weight) == 256);
static_assert(offsetof(smUNITINFO, weightLimit) == 258);
static_assert(offsetof(smUNITINFO, resist) == 260);
static_assert(offsetof(smUNITINFO, life) == 292);
static_assert(offsetof(smUNITINFO, lifeMax) == 294);
static_assert(offsetof(smUNITINFO, mana) == 296);
static_assert(offsetof(smUNITINFO, manaMax) == 298);
static_assert(offsetof(smUNITINFO, stamina) == 300);
static_assert(offsetof(smUNITINFO, staminaMax) == 302);
static_assert(offsetof(smUNITINFO, lifeRegen) == 304);
static_assert(offsetof(smUNITINFO, manaRegen) == 308);
static_assert(offsetof(smUNITINFO, staminaRegen) == 312);
static_assert(offsetof(smUNITINFO, expLow) == 316);
static_assert(offsetof(smUNITINFO, nextLevelExp) == 320);
static_assert(offsetof(smUNITINFO, money) == 324);
static_assert(offsetof(smUNITINFO, monsterInfo) == 328);
static_assert(offsetof(smUNITINFO, unitSubtype) == 332);
static_assert(offsetof(smUNITINFO, questCode) == 336);
static_assert(offsetof(smUNITINFO, infoRevision) == 340);
static_assert(offsetof(smUNITINFO, appearanceSerial) == 341);
static_assert(offsetof(smUNITINFO, npcEventCode) == 342);
static_assert(offsetof(smUNITINFO, screenOffsetX) == 344);
static_assert(offsetof(smUNITINFO, reviveCountdown) == 382);
static_assert(offsetof(smUNITINFO, screenOffsetY) == 346);
static_assert(offsetof(smUNITINFO, potionCapacity) == 348);
static_assert(offsetof(smUNITINFO, classValues) == 352);
static_assert(offsetof(smUNITINFO, classTier) == 372);
static_assert(offsetof(smUNITINFO, classMask) == 376);
static_assert(offsetof(smUNITINFO, arenaValue) == 380);
static_assert(offsetof(smUNITINFO, displayMode) == 384);
static_assert(offsetof(smUNITINFO, sizeScale) == 386);
static_assert(offsetof(smUNITINFO, expHigh) == 388);
static_assert(offsetof(smUNITINFO, stateEndTime) == 392);
static_assert(offsetof(smUNITINFO, levelGiftMarker) == 396);
static_assert(offsetof(smUNITINFO, nextGiftLevel) == 398);
static_assert(offsetof(smUNITINFO, serverValues) == 400);
static_assert(offsetof(smUNITINFO, spawnFlag) == 404);
static_assert(offsetof(smUNITINFO, premiumAttack) == 406);
static_assert(offsetof(smUNITINFO, accountValue) == 456);
static_assert(offsetof(smUNITINFO, recordMark) == 460);
static_assert(offsetof(smUNITINFO, confirmWord) == 462);
