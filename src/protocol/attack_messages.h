// The player's attacks: one target with MSG_ATTACK on the link that serves it, or a list of
// targets with MSG_AREA_ATTACK on the area link. The server takes the attacker and the field from
// the connection, and clamps the attack powers to its own values, whatever the message says.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_ATTACK = 0x50322000;
constexpr uint32_t MSG_AREA_ATTACK = 0x50322010;

constexpr int32_t ATTACK_FIXED_WORD = 0x3000;
constexpr int32_t AREA_ATTACK_FIXED_WORD = 240;

// One target.
struct sATTACK {
    smPACKET_HEADER head;
    int32_t check;     // +8 the check word over the message, itself counted as 0
    int32_t attacker;  // +12 the player's id
    int32_t target;    // +16 the target's id
    int32_t x, y, z;   // +20 the target's position, 1/256 units
    int32_t power;     // +32 the attack power value
    int32_t fixedWord; // +36 ATTACK_FIXED_WORD
    int16_t attackMin; // +40 the player's attack power
    int16_t attackMax; // +42
    int16_t damage[2]; // +44 the two further damage values; for a few skills a count or a level
    int16_t critical;  // +48 0 for a weapon of the family that takes none
    int16_t classStat; // +50
    int32_t skill;     // +52 the skill value
    int32_t clock;     // +56 the client's game clock
    int32_t serial;    // +60 the client's attack serial
    int16_t skillMode; // +64 the player's skill-mode word: the hit within the attack motion
    int16_t unused66;
    int32_t weaponCode; // +68 the weapon's item code
    int16_t field;      // +72 the field of the player's stage for a monster target, else -1
    BYTE unused74[18];
};
constexpr int ATTACK_SIZE = 92;
static_assert(sizeof(sATTACK) == ATTACK_SIZE);
static_assert(offsetof(sATTACK, check) == 8 && offsetof(sATTACK, attacker) == 12 &&
              offsetof(sATTACK, target) == 16 && offsetof(sATTACK, x) == 20 &&
              offsetof(sATTACK, power) == 32 && offsetof(sATTACK, fixedWord) == 36 &&
              offsetof(sATTACK, attackMin) == 40 && offsetof(sATTACK, attackMax) == 42 &&
              offsetof(sATTACK, damage) == 44 && offsetof(sATTACK, critical) == 48 &&
              offsetof(sATTACK, classStat) == 50 && offsetof(sATTACK, skill) == 52 &&
              offsetof(sATTACK, clock) == 56 && offsetof(sATTACK, serial) == 60 &&
              offsetof(sATTACK, skillMode) == 64 && offsetof(sATTACK, weaponCode) == 68 &&
              offsetof(sATTACK, field) == 72);

// The attack with its header and fixed word, every other byte zero.
sATTACK MakeAttack();

// A list of targets: the head, n target ids and 16 zero bytes, 96 + 4n + 16 bytes.
constexpr int ATTACK_TARGET_MAX = 42;
constexpr int AREA_ATTACK_TAIL = 16;
struct sAREA_ATTACK {
    smPACKET_HEADER head;
    int32_t attacker;   // +8 the player's id
    int32_t check;      // +12 the check word over the message's size bytes, itself counted as 0
    int32_t x, y, z;    // +16 the centre, 1/256 units
    int32_t valueC;     // +28
    int32_t fixedWord;  // +32 AREA_ATTACK_FIXED_WORD
    int16_t attackMin;  // +36 the player's attack power
    int16_t attackMax;  // +38
    int16_t valueA;     // +40
    int16_t valueB;     // +42
    int16_t critical;   // +44
    int16_t classStat;  // +46
    int32_t attackCode; // +48 a skill code
    int32_t clock;      // +52 the client's game clock
    int32_t serial;     // +56 the client's attack serial
    int32_t unused60;
    int32_t weaponCode; // +64
    int16_t field;      // +68 the field of the player's stage, 0 on none
    BYTE unused70[18];
    int32_t primaryTarget;                                     // +88 the main target's id, 0 for none
    int32_t count;                                             // +92 target ids that follow
    int32_t targets[ATTACK_TARGET_MAX + AREA_ATTACK_TAIL / 4]; // +96 the ids, then the zero tail
};
constexpr int AREA_ATTACK_HEADER = 96;
constexpr int AREA_ATTACK_MAX_SIZE = AREA_ATTACK_HEADER + 4 * ATTACK_TARGET_MAX + AREA_ATTACK_TAIL;
static_assert(sizeof(sAREA_ATTACK) == AREA_ATTACK_MAX_SIZE && AREA_ATTACK_MAX_SIZE == 280);
static_assert(offsetof(sAREA_ATTACK, attacker) == 8 && offsetof(sAREA_ATTACK, check) == 12 &&
              offsetof(sAREA_ATTACK, x) == 16 && offsetof(sAREA_ATTACK, valueC) == 28 &&
              offsetof(sAREA_ATTACK, fixedWord) == 32 && offsetof(sAREA_ATTACK, attackMin) == 36 &&
              offsetof(sAREA_ATTACK, valueA) == 40 && offsetof(sAREA_ATTACK, critical) == 44 &&
              offsetof(sAREA_ATTACK, classStat) == 46 && offsetof(sAREA_ATTACK, attackCode) == 48 &&
              offsetof(sAREA_ATTACK, clock) == 52 && offsetof(sAREA_ATTACK, serial) == 56 &&
              offsetof(sAREA_ATTACK, weaponCode) == 64 && offsetof(sAREA_ATTACK, field) == 68 &&
              offsetof(sAREA_ATTACK, primaryTarget) == 88 && offsetof(sAREA_ATTACK, count) == 92 &&
              offsetof(sAREA_ATTACK, targets) == AREA_ATTACK_HEADER);

// The size of an area attack listing n targets.
constexpr int AreaAttackSize(int n) {
    return AREA_ATTACK_HEADER + 4 * n + AREA_ATTACK_TAIL;
}
// The area attack with its fixed word and no target, head.size that of no target.
sAREA_ATTACK MakeAreaAttack();
