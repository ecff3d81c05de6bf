// A unit's hit on a player, as the server decides it and the player's client plays it: the client
// hands it to the attacking unit, which keeps it as its pending attack until its hit frame, and
// then rolls evasion, block and the hit against its own character. The attack result is the same
// message under its own code.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_UNIT_HIT = 0x48470030;
constexpr uint32_t MSG_ATTACK_RESULT = 0x50322040;

// The hit flags' low byte: a player's attack (then the whole flags word is this), or a monster's
// special attack.
constexpr uint32_t UNIT_HIT_PLAYER_ATTACK = 0x80;

struct sUNIT_HIT {
    smPACKET_HEADER head; // size 52: a hit that carries its own level and rating at +44 and +46
    int32_t attackerId;   // +8 the unit the client hands the hit to
    int32_t targetId;     // +12 the player hit
    int32_t x, y, z;      // +16 the attack point: the player's position on the server
    // +28 the low half of the hit flags: UNIT_HIT_PLAYER_ATTACK in its low byte
    uint16_t kind;
    // +30 the high half: an amount the server's rules add (the reflected damage, a rule's value).
    // The client reads its low byte as the block or heal value, the whole half as the guard of the
    // Mechanician's block and the Magician's mana shield, its high byte as the Knight's block bonus.
    int16_t guard;
    int32_t range;     // +32 squared whole units
    int32_t damage;    // +36
    uint32_t hitCheck; // +40 MakeUnitHitCheck of the damage and the player's position
    // +44 negative: the attacker's skill code, negated, with the skill's level at +46; otherwise the
    // attacker's level and attack rating for the hit roll. The server's monsters may put one
    // 32-bit status word over both.
    int16_t skill;
    int16_t skillLevel; // +46
    uint32_t check;     // +48 MakeAttackResultCheck of +8 .. +47
};
constexpr int UNIT_HIT_SIZE = 52;
static_assert(sizeof(sUNIT_HIT) == UNIT_HIT_SIZE);
static_assert(offsetof(sUNIT_HIT, attackerId) == 8 && offsetof(sUNIT_HIT, targetId) == 12 &&
              offsetof(sUNIT_HIT, x) == 16 && offsetof(sUNIT_HIT, y) == 20 && offsetof(sUNIT_HIT, z) == 24);
static_assert(offsetof(sUNIT_HIT, kind) == 28 && offsetof(sUNIT_HIT, guard) == 30 &&
              offsetof(sUNIT_HIT, range) == 32 && offsetof(sUNIT_HIT, damage) == 36 &&
              offsetof(sUNIT_HIT, hitCheck) == 40);
static_assert(offsetof(sUNIT_HIT, skill) == 44 && offsetof(sUNIT_HIT, skillLevel) == 46 &&
              offsetof(sUNIT_HIT, check) == 48);

// A hit of the attacker on the target player at its position, with the flags word split over its
// two halves; the checks and the status words are the caller's.
sUNIT_HIT MakeUnitHit(int32_t attackerId, int32_t targetId, int32_t x, int32_t y, int32_t z, uint32_t flags,
                      int32_t range, int32_t damage);
// The flags word over +28 and +30, and a 32-bit status word over +44 and +46.
void SetUnitHitFlags(sUNIT_HIT* hit, uint32_t flags);
void SetUnitHitStatus(sUNIT_HIT* hit, uint32_t status);
// The whole flags word at +28.
uint32_t UnitHitFlags(const sUNIT_HIT& hit);
