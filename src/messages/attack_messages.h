// The attack messages: one target with MSG_ATTACK on the link that serves it, or a list of
// targets with MSG_AREA_ATTACK on the area link; and the pickers that fill the target list from
// the other units. Main thread only.
#pragma once

#include "protocol/attack_messages.h"

#include <cstdint>

struct smUNIT;
struct smCONNECTION;

constexpr int ATTACK_MIRROR_MAX = 8;
constexpr int FIRST_HIT_RING_SIZE = 128;
// An attack code whose low byte is this records no first hits.
constexpr int ATTACK_CODE_NO_FIRST_HIT = 44;

// The target list the pickers build and SendAreaAttack consumes.
struct sATTACK_TARGETS {
    sAREA_ATTACK* message; // the MSG_AREA_ATTACK being listed; null when released
    smUNIT* units[ATTACK_TARGET_MAX];
    int32_t unitCount;
    int32_t accuracy; // built with per-target accuracy rolls
    uint32_t mirror[ATTACK_MIRROR_MAX];
    int32_t mirrorCount;
    int32_t mirrorStart; // the slot SelectTargetsAroundPlayer goes on from
};
extern sATTACK_TARGETS AttackTargets;

struct sFIRST_HIT_RECORD {
    int32_t codes[FIRST_HIT_RING_SIZE];
    int32_t writeCount;
};
extern sFIRST_HIT_RECORD FirstHitRecord;
// Set when an attack of the own character went out; its hit frame matures the weapon once.
extern int AttackAgingPending;
extern uint32_t AttackSerial;

int ClearAttackTargets();
// Frees the target list (after SendAreaAttack, and for tests).
void ReleaseAttackTargets();
int AddAttackTarget(smUNIT* unit);
int SelectChainTargets(smUNIT* excluded, smUNIT* first, int length, int radius);
int SelectTargetsAroundPlayer(smUNIT* player, int count, int radius);
int SelectAreaTargetsMax(int x, int y, int z, int radius, int accuracy, int limit);
int SelectAreaTargets(int x, int y, int z, int radius, int accuracy);
// The living monsters inside a rectangle of the attacker's facing frame (map units, x across,
// z ahead, both bounds open) and within 256 map units of its height.
int SelectTargetsInBox(smUNIT* attacker, int x0, int z0, int x1, int z1, int accuracy);

// MSG_ATTACK to one target: the damage roll when it went out, else 0.
int SendSingleAttackOn(smUNIT* target, int value1, int value2, int powerP, int powerQ, int skill,
                       int accuracy, smCONNECTION* link);
int SendSingleAttack(smUNIT* target, int value1, int value2, int powerP, int powerQ, int skill, int accuracy);
// MSG_AREA_ATTACK with the target list: 1 when the list was handled, 0 when nothing was sent.
int SendAreaAttack(int x, int y, int z, smUNIT* primary, int valueA, int valueB, int valueC, int ignored,
                   int attackCode);
int IsInFirstHitRecord(int questCode);

// The attack range of the weapon the player holds, from its equipped item; 0, 0 without one.
void WornWeaponAttack(const smUNIT* player, int* low, int* high);

// The check words of the two messages (the word itself counted as 0).
uint32_t MakeAttackCheck(const void* message);
uint32_t MakeAreaAttackCheck(const void* message, int size);
// The class stat value of the player for the messages.
int GetAttackClassStat(const smUNIT* player, bool fourthWithBonus);
