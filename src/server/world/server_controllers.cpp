// The game server's controllers of its units, one step each: wanderers that roam their radius,
// returning characters with a random-motion table, and the monster controller that walks its
// ground, chases a target monster or player, fights, drinks potions, follows its owner and uses up
// the life bars of a boss.
#include "server/world/server_controllers.h"

#include "base/process_globals.h"
#include "base/random_range.h"
#include "engine/engine_math.h"
#include "engine/stage.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "units/unit.h"
#include "win32.h"
#include "world/char_near.h"
#include "world/monster_rules.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Unit positions are in 1/256 of a whole unit; the distances, ranges and radii named here are in
// whole units unless they are marked otherwise.
constexpr int FINE_UNITS = 256;
constexpr int WALK_STEP = 4;        // units per move
constexpr int WANDER_ADVANCE = 320; // frame ticks per step
constexpr int SPEED_ONE = 256;
constexpr int HOLD_LAST_FRAME = 80;    // ticks before the end: the last frame held
constexpr int IDLE_WANDERER = 304;     // the idle motion of kind 10
constexpr int IDLE_WANDERER_QUIET = 1; // and of kind 11

constexpr int32_t BIG_BOSS = 0x1600;
constexpr uint32_t BOSS_ALIVE_MS = 5000;
constexpr int32_t DOUBLE_WALKER = 0x1460;
constexpr int32_t FAST_RUNNER = 0x11A0, RUNNER = 0x11E0;

constexpr int PROBE_EVERY = 5;
constexpr int PROBE_MOVE = 32; // units
constexpr int PROBE_HOLD = 10;
constexpr int RETURN_HOLD = 6;
constexpr int HIT_HOLD = 2;
constexpr int RUN_NEAR = 512;         // units
// Together with the subtraction in WanderOrReturn this means an intelligence of 11 or more: 11 - 5
// = 6 runs, 10 - 5 = 5 walks.
constexpr int RUN_ALLOWANCE_FROM = 6; // the monster's intelligence less 5

constexpr int POTION_PERCENT = 30;
constexpr int32_t POTION_HEALER = 0x2030;
constexpr int32_t VanishAt30[] = {0x1330, 0x2170};
constexpr int32_t VANISH_AT_20 = 0x1970;
constexpr int RAGE_VANISH = 80;

constexpr int FOLLOW_JUMP = 500, FOLLOW_NEAR = 300, FOLLOW_NEAR_ALONE = 150;
constexpr int32_t OWNED_REPORTER = 0x1310;
constexpr int32_t OwnedBosses[] = {0x2020, 0x2030};
constexpr int OWNED_BOSS_EVENT = 16, OWNED_REPORTER_EVENT = 40;
constexpr int ARENA_X0 = 0x551F, ARENA_X1 = 0x5776, ARENA_Z0 = 0x249D, ARENA_Z1 = 0x26F4;
constexpr int ARENA_JUMP_PERCENT = 3;

constexpr int REACH_EXTRA = 32, REACH_LEAST = 80, REACH_HEIGHT = 64;
constexpr int HIT_STEP = 40, BIG_HIT_STEP = 80, BIG_HEAL_STEPS[] = {80, 120};
constexpr int SKILL_SEND_STEP = 32, BIG_SKILL_SEND_STEP = 120;
constexpr int32_t SHORT_SIGHTED = 0x1680;
constexpr int SHORT_SIGHT = 120;
constexpr int TARGET_DROP2 = 0x320000; // squared units, about 1810
constexpr int32_t EXPLODER = 0x1470;
constexpr int32_t KILLER = 0x1830;
constexpr int32_t EightfoldBosses[] = {0x1600, 0x1670, 0x1680, 0x18B0, 0x1830, 0x21D0,
                                       0x2260, 0x2307, 0x2347, 0x234F, 0x2357};
constexpr int SUMMON_STUN_LEAST = 10, SUMMON_STUN_SPREAD = 11;

constexpr int32_t GROUP_LIMITED = 0x15C0, GROUP_SPAWN = 0x15B0;
constexpr int GROUP_TARGET_LIMIT = 3, GROUP_SPAWN_LIMIT = 4;
constexpr int CURSE_A = 0x65, CURSE_PICK = 0x66, CURSE_B = 0x67;
constexpr int CURSE_MS = 10000;
constexpr int NEAR_MONSTER_RANGE = 200;
constexpr int32_t STUN_FREER = 0x1340;
constexpr int EAT_INSTEAD_PERCENT = 20;
// The big boss's blow also strikes the players around its target, three times in five, at half power.
constexpr int AREA_STRIKE_RANGE = 100, AREA_STRIKE_PERCENT = 60, AREA_STRIKE_POWER = 128;

constexpr int POISON_EVERY = 16;

constexpr int MULTI_BAR_PERCENT = 11;
constexpr int ESCORT_RANGE = 100;
constexpr int ESCORT_LIMIT = 256;
struct Escort {
    int32_t boss, escort;
};
constexpr Escort Escorts[] = {{0x1830, 0x1670}, {0x18B0, 0x1890}, {0x21D0, 0x2160}, {0x2260, 0x2240},
                              {0x2307, 0x2303}, {0x2347, 0x2345}, {0x234F, 0x234B}, {0x2357, 0x2354}};

// T is deduced from both arguments, so the value must have exactly the list's element type or the
// call does not compile.
template <class T, size_t N> bool InList(const T (&list)[N], T value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

int MotionOf(const smUNIT* u) {
    return u->motion ? u->motion->stateCode : 0;
}

bool IsDead(const smUNIT* u) {
    return MotionOf(u) == MOTION_STATE_DIE;
}

void KillUnit(smUNIT* u) {
    u->smCharInfo.life = 0;
    u->SetMotion(MOTION_STATE_DIE);
}

bool Loops(const smUNIT* u) {
    return u->motion && u->motion->repeat;
}

// Cross-multiplied, so no fraction is lost, and strict: at 30 percent, life 29 of 100 gives 2900 <
// 3000, while life 30 is not below.
bool LifeBelow(const smUNIT* u, int percent) {
    return u->smCharInfo.life * 100 < u->smCharInfo.lifeMax * percent;
}

// Squared distance in whole units over the ground.
int64_t GroundDistance2(int x1, int z1, int x2, int z2) {
    const int64_t dx = (x1 - x2) >> 8, dz = (z1 - z2) >> 8;
    return dx * dx + dz * dz;
}

void TurnTo(smUNIT* u, int x, int z) {
    u->angleY = smHeadingTo(u->pX, u->pZ, x, z) & ANGLE_MASK;
}

// wanderRadius2 is already squared, in whole units: a radius of 100 is stored as 10000. A value of
// 0 or less means no limit.
bool OutsideRadius(const smUNIT* u) {
    return u->wanderRadius2 > 0 && GroundDistance2(u->pX, u->pZ, u->wanderX, u->wanderZ) > u->wanderRadius2;
}

// The bump test of the own character's step: after a move, or while touching one, a character
// met where none stood before sends the unit back to where it was; the touching mark keeps what
// the next step saw before its move.
smUNIT* BumpTest(smUNIT* u, int oldX, int oldZ) {
    if (u->pX == oldX && u->pZ == oldZ && !u->touchingUnit) return nullptr;
    smUNIT* met = FindCharNear(u->pX, u->pY, u->pZ);
    if (!met) {
        u->touchingUnit = 0;
        return nullptr;
    }
    // A unit that already overlaps another is let through; otherwise two overlapping units would
    // be set back on every step and never get apart.
    if (u->touchingUnit) return nullptr;
    u->pX = oldX;
    u->pZ = oldZ;
    u->touchingUnit = FindCharNear(u->pX, u->pY, u->pZ) ? 1 : 0;
    return met;
}

// Walks a step: the unit met, when it ran into one.
smUNIT* WalkBlocked(smUNIT* u, int units) {
    const int oldX = u->pX, oldZ = u->pZ;
    u->MoveForward(units);
    return BumpTest(u, oldX, oldZ);
}

// At the end of a stand a wanderer idles one time in four, else walks off somewhere.
void ChooseAfterStand(smUNIT* u, int idleMotion) {
    if ((win_rand() & 12) == 0 && u->SetMotion(idleMotion)) return;
    u->angleY = win_rand() & ANGLE_MASK;
    u->SetMotion(MOTION_STATE_WALK);
}

void HoldLastFrame(smUNIT* u) {
    // The next advance runs past the end again and comes back here, which freezes the body: with
    // an end at 5000, a wanderer's frame goes 4920, 5240, 4920.
    u->frame = u->motionEndTick - HOLD_LAST_FRAME;
}

void LoopMotion(smUNIT* u) {
    // Goes back by the motion's length and keeps the overshoot: in a motion from 1000 to 5000, a
    // frame of 5120 becomes 1120, so the loop has no jerk.
    u->frame -= u->motionEndTick - u->motionStartTick;
}

// Kinds 10, 11 and 12: roam within the radius, stand, idle; kind 12 may draw its next motion from
// the model's random-motion table, and a vanish that ends removes it.
void StepWanderer(smUNIT* u) {
    const int state = MotionOf(u);
    if (state == MOTION_STATE_WALK && !u->notMoving) {
        if (smUNIT* met = WalkBlocked(u, WALK_STEP)) {
            TurnTo(u, met->pX, met->pZ);
            u->angleY = (u->angleY + ANGLE_MASK / 2 + 1) & ANGLE_MASK; // away from it
        }
        if (OutsideRadius(u)) TurnTo(u, u->wanderX, u->wanderZ);
    }
    u->frame += WANDER_ADVANCE;
    if (u->frame < u->motionEndTick) return;
    if (state == MOTION_STATE_DIE) {
        HoldLastFrame(u);
        return;
    }
    if (state == MOTION_STATE_WARP && u->controller == UNIT_CONTROL_RETURNING) {
        u->ReleaseModels();
        return;
    }
    if (u->controller == UNIT_CONTROL_RETURNING && u->primaryDef) {
        // An entry of 0, or one outside the model's motions, means no draw: the unit goes on to
        // the ordinary choice below.
        const int pick = u->primaryDef->motionPick[win_rand() % MODEL_PICK_SIZE];
        if (pick > 0 && pick < u->primaryDef->motionCount && pick < MODEL_MOTION_MAX) {
            u->SetMotionIndex(pick, 0);
            return;
        }
    }
    if (state == MOTION_STATE_STAND) {
        ChooseAfterStand(u, u->controller == UNIT_CONTROL_WANDERER ? IDLE_WANDERER : IDLE_WANDERER_QUIET);
    } else if (state == MOTION_STATE_WALK && OutsideRadius(u)) {
        LoopMotion(u); // keeps walking home
    } else if (Loops(u) && state != MOTION_STATE_WALK) {
        // Mend: a walk stops at its end even when its motion repeats. Looped like the other
        // repeating motions, the walk never came back to the stand, so the wanderer never idled
        // or chose a new heading again: it went on straight until its radius turned it home.
        LoopMotion(u);
    } else {
        u->SetMotion(MOTION_STATE_STAND);
    }
}

rsPLAYINFO* OwningPlayer(const smUNIT* u) {
    return u->ownerPlayer ? u->ownerPlayer : u->summoner;
}

// The subtype alone is enough, so a summoned monster whose player pointers are both null still
// counts; FollowOwner then finds no owner and kills it.
bool Summoned(const smUNIT* u) {
    return u->summoner || u->smCharInfo.unitSubtype == UNIT_SUBTYPE_SUMMONED;
}

struct PlayerSpot {
    int x, y, z;
};

bool PlaceOfPlayer(const rsPLAYINFO* p, PlayerSpot* at) {
    return p && GetServerPlayerPlace(p, &at->x, &at->y, &at->z);
}

// The walk and frame speeds of this step.
void ControllerSpeeds(const smUNIT* u, int* walk, int* advance) {
    *walk = WALK_STEP;
    *advance = WANDER_ADVANCE;
    if (u->speedStatusSteps == 0) return;
    // 256 is normal speed: 128 gives 128 * 4 / 256 = 2 units and 160 ticks. A factor of 0 stands
    // for half speed, and factors from 1 to 63 truncate the walk to 0 units while the motion still
    // advances.
    const int f = u->speedStatusFactor;
    if (f == 0) {
        *walk = WALK_STEP / 2;
        *advance = WANDER_ADVANCE / 2;
    } else {
        *walk = f * WALK_STEP / SPEED_ONE;
        *advance = f * WANDER_ADVANCE / SPEED_ONE;
    }
}

void MoveMonster(smUNIT* u, int state, int walk) {
    if (state != MOTION_STATE_WALK && state != MOTION_STATE_RUN) {
        if (state < MOTION_STATE_ATTACK && state != MOTION_STATE_STAND) u->SetMotion(MOTION_STATE_STAND);
        return;
    }
    if (u->notMoving) return;
    const int code = u->smCharInfo.monsterCode;
    const bool running = state == MOTION_STATE_RUN;
    const int oldX = u->pX, oldZ = u->pZ;
    int step = walk;
    if (code == DOUBLE_WALKER && u->smCharInfo.displayMode == 1) step *= 2;
    u->MoveForward(step);
    PlayerSpot target;
    // Runners chasing a player aim anew and take extra moves at double step: with a step of 4, the
    // fast one covers 4 + 8 + 8 = 20 units and the other 4 + 8 = 12.
    if (running && (code == FAST_RUNNER || code == RUNNER) && PlaceOfPlayer(u->targetPlayer, &target)) {
        TurnTo(u, target.x, target.z);
        for (int i = 0; i < (code == FAST_RUNNER ? 2 : 1); ++i)
            u->MoveForward(step * 2);
    }
    // walkMultiplier is in 1/256: a step of 4 with 384 adds 6 units per repeat, or 12 when
    // running.
    for (int i = 0; i < u->walkRepeatCount; ++i)
        u->MoveForward(step * u->walkMultiplier / SPEED_ONE * (running ? 2 : 1));
    // One test serves all the moves of the step, against the position before the first, so a bump
    // takes back the whole way. WanderOrReturn uses the result later in the same step.
    u->blockingUnit = BumpTest(u, oldX, oldZ);
}

// Every fifth probe a monster that has hardly moved turns back toward its centre.
void StuckProbe(smUNIT* u) {
    if (++u->probeCount % PROBE_EVERY != 0) return;
    // Compared with the place of the last probe, five calls ago; less than 32 units since then
    // counts as stuck.
    const bool stuck = GroundDistance2(u->pX, u->pZ, u->probeX, u->probeZ) < PROBE_MOVE * PROBE_MOVE;
    u->probeX = u->pX;
    u->probeZ = u->pZ;
    if (!stuck) return;
    TurnTo(u, u->wanderX, u->wanderZ);
    // Strays by -512 to 511 from the way home, so that repeated probes do not send the monster
    // along the same line into the same obstacle.
    u->angleY = (u->angleY + (win_rand() % 1024) - 512) & ANGLE_MASK;
    // While holdCounter runs, WanderOrReturn does not turn the monster home again; it is counted
    // in motion ends, not in steps.
    u->holdCounter = PROBE_HOLD;
    if (!u->SetMotion(MOTION_STATE_RUN)) u->SetMotion(MOTION_STATE_WALK);
}

void EndMotion(smUNIT* u, int state) {
    if (state == MOTION_STATE_DIE) {
        HoldLastFrame(u);
        return;
    }
    smUNITINFO& c = u->smCharInfo;
    // Only a 1, set by Potions, heals here, and only when the motion has ended: half the maximum,
    // so 250 of 1000 becomes 750 and 700 stops at 1000. The 2 set by StartSkillOnPlayer restores
    // nothing here.
    if (state == MOTION_STATE_EAT && u->levelUpEffect == 1) {
        c.life = static_cast<int16_t>(std::min(c.life + c.lifeMax / 2, static_cast<int>(c.lifeMax)));
        u->levelUpEffect = 0;
    }
    if (Summoned(u)) {
        // A summoned monster forgets the player after one attack; its skill stuns the monster it
        // fights for 10 to 20 steps.
        if (state == MOTION_STATE_ATTACK) u->targetPlayer = nullptr;
        if (state == MOTION_STATE_SKILL && u->targetUnit)
            u->targetUnit->serverStunSteps = SUMMON_STUN_LEAST + win_rand() % SUMMON_STUN_SPREAD;
    }
    if (u->targetUnit || u->targetPlayer || u->holdCounter) StuckProbe(u);
    if (MotionOf(u) != state) return; // the probe turned it
    if (u->holdCounter > 0 && --u->holdCounter == 0) {
        u->SetMotion(MOTION_STATE_STAND);
        return;
    }
    if (state == MOTION_STATE_HIT) {
        if (!u->serverStunSteps && !u->slowSteps) {
            u->SetMotion(MOTION_STATE_WALK);
            u->holdCounter = HIT_HOLD;
        } else {
            u->SetMotion(MOTION_STATE_STAND);
        }
        return;
    }
    if (state == MOTION_STATE_STAND && !u->targetUnit && !u->targetPlayer && !u->walkingToTarget) {
        ChooseAfterStand(u, IDLE_WANDERER);
        return;
    }
    if (Loops(u)) {
        LoopMotion(u);
        return;
    }
    u->SetMotion(MOTION_STATE_STAND);
}

// Home when beyond the radius; otherwise toward a target point, running when allowed.
void WanderOrReturn(smUNIT* u, int state) {
    // These motions run to their end in EndMotion; turning or walking now would cut a blow, a
    // skill or a meal short.
    if (state == MOTION_STATE_ATTACK || state == MOTION_STATE_SKILL || state == MOTION_STATE_DIE ||
        state == MOTION_STATE_EAT || state == MOTION_STATE_HIT)
        return;
    // The hold lets the monster get some way home before it is turned again. A target can override
    // this heading, because TargetMonster and TargetPlayer run later in the step and turn the
    // monster themselves.
    if (OutsideRadius(u) && !u->holdCounter) {
        TurnTo(u, u->wanderX, u->wanderZ);
        u->SetMotion(MOTION_STATE_WALK);
        u->holdCounter = RETURN_HOLD;
        return;
    }
    if (!u->walkingToTarget) return;
    if (u->blockingUnit) {
        TurnTo(u, u->blockingUnit->pX, u->blockingUnit->pZ);
        u->angleY = (u->angleY + ANGLE_MASK / 2 + 1) & ANGLE_MASK;
        if (state != MOTION_STATE_WALK) u->SetMotion(MOTION_STATE_WALK);
        return;
    }
    TurnTo(u, u->walkTargetX, u->walkTargetZ);
    int allowance = u->monsterInfo.intelligence - 5;
    if (allowance < 0) allowance = 0;
    const bool run = GroundDistance2(u->pX, u->pZ, u->walkTargetX, u->walkTargetZ) <= RUN_NEAR * RUN_NEAR &&
                     allowance >= RUN_ALLOWANCE_FROM;
    if (run) {
        if (state != MOTION_STATE_RUN && !u->SetMotion(MOTION_STATE_RUN)) u->SetMotion(MOTION_STATE_WALK);
    } else if (state != MOTION_STATE_WALK) {
        u->SetMotion(MOTION_STATE_WALK);
    }
}

void Potions(smUNIT* u, int state) {
    smUNITINFO& c = u->smCharInfo;
    const int code = c.monsterCode;
    if (c.life > 0 && LifeBelow(u, POTION_PERCENT) && u->monsterInfo.potionCount > 0 &&
        state != MOTION_STATE_EAT && state != MOTION_STATE_DIE) {
        // The healer gains a quarter of its maximum at once and its owner is told; the others
        // start eating and get their half in EndMotion. Either way the potion is used up now.
        if (code == POTION_HEALER) {
            const int heal = c.lifeMax / 4;
            c.life = static_cast<int16_t>(std::min(c.life + heal, static_cast<int>(c.lifeMax)));
            SendMonsterHealToOwner(OwningPlayer(u), u, heal);
        } else {
            u->SetMotion(MOTION_STATE_EAT);
            u->levelUpEffect = 1;
        }
        --u->monsterInfo.potionCount;
    }
    if (u->queuedMotionState) {
        // Cleared before it is set, and applied after the potion, so a queued motion replaces an
        // eating motion that has just begun.
        const int queued = u->queuedMotionState;
        u->queuedMotionState = 0;
        u->SetMotion(queued);
    }
    // A queued vanish must not be started twice, and a dead monster plays out its death instead of
    // vanishing.
    if (MotionOf(u) == MOTION_STATE_WARP || c.life <= 0) return;
    if ((InList(VanishAt30, code) && (LifeBelow(u, POTION_PERCENT) || u->rageCounter[0] > RAGE_VANISH)) ||
        (code == VANISH_AT_20 && LifeBelow(u, 20)))
        u->SetMotion(MOTION_STATE_WARP);
}

void FollowOwner(smUNIT* u) {
    if (!Summoned(u) || IsDead(u)) return;
    rsPLAYINFO* owner = OwningPlayer(u);
    PlayerSpot at;
    const bool present = PlaceOfPlayer(owner, &at);
    const bool ground =
        present && (!u->ownStage || u->ownStage->FindFloor(at.x, at.y, at.z, 8192) != STAGE_NO_HEIGHT);
    if (!present || !ground) {
        KillUnit(u);
        return;
    }
    const int64_t d2 = GroundDistance2(u->pX, u->pZ, at.x, at.z);
    if (d2 > static_cast<int64_t>(FOLLOW_JUMP) * FOLLOW_JUMP) {
        u->SetPosition(at.x, at.y, at.z, u->angleX, u->angleY, u->angleZ);
        return;
    }
    // A monster that is fighting another may stray 300 units from its owner before it is called
    // back, one without a target monster 150; beyond 500 it has already been put straight on the
    // owner's spot.
    const int near = u->targetUnit ? FOLLOW_NEAR : FOLLOW_NEAR_ALONE;
    const int state = MotionOf(u);
    if (d2 >= static_cast<int64_t>(near) * near && state != MOTION_STATE_ATTACK &&
        state != MOTION_STATE_SKILL) {
        TurnTo(u, at.x, at.z);
        if (state != MOTION_STATE_WALK) u->SetMotion(MOTION_STATE_WALK);
    }
}

void OwnedBoss(smUNIT* u) {
    const int code = u->smCharInfo.monsterCode;
    rsPLAYINFO* owner = u->ownerPlayer;
    if (!owner || (code != OWNED_REPORTER && !InList(OwnedBosses, code))) return;
    // The dead monster still steps, so without defeatReported the owner would be told on every
    // step.
    if (u->smCharInfo.life <= 0 && !u->defeatReported) {
        u->defeatReported = 1;
        SendMonsterEventToOwner(owner, u, code == OWNED_REPORTER ? OWNED_REPORTER_EVENT : OWNED_BOSS_EVENT,
                                static_cast<int>(u->serverId));
    }
    if (!InList(OwnedBosses, code)) return;
    // Below a sixteenth of its life, for example under 100 of 1600, the boss changes controller:
    // this step still runs on, and from the next one StepServerUnit hands it to StepWanderer,
    // where a finished vanish removes it.
    if (u->smCharInfo.life > 0 && u->smCharInfo.life < u->smCharInfo.lifeMax / 16) {
        u->controller = UNIT_CONTROL_RETURNING;
        if (smUNIT* summoned = FindUnitByMaster(u)) KillUnit(summoned);
    }
    PlayerSpot at;
    if (code == POTION_HEALER && PlaceOfPlayer(owner, &at) &&
        GroundDistance2(u->pX, u->pZ, at.x, at.z) < static_cast<int64_t>(FOLLOW_NEAR) * FOLLOW_NEAR &&
        win_rand() % 100 < ARENA_JUMP_PERCENT) {
        const int x = RandomRange(ARENA_X0, ARENA_X1) * FINE_UNITS,
                  z = RandomRange(ARENA_Z0, ARENA_Z1) * FINE_UNITS;
        u->SetPosition(x, u->pY, z, u->angleX, u->angleY, u->angleZ);
    }
}

// The result is in whole units, though attackRange is in 1/256: 20480 gives 80 + 32 = 112, and
// 10240 gives 72, raised to 80.
int AttackReach(const smUNIT* u) {
    return std::max((u->smCharInfo.attackRange >> 8) + REACH_EXTRA, REACH_LEAST);
}

void StrikeMonster(smUNIT* u, smUNIT* victim, bool skill) {
    if (win_rand() % 100 >= MonsterHitChance) return;
    const smUNITINFO& c = u->smCharInfo;
    int damage = skill ? RandomRange(u->monsterInfo.skillAttack[0], u->monsterInfo.skillAttack[1])
                       : RandomRange(c.attackMin, c.attackMax);
    if (InList(EightfoldBosses, c.monsterCode)) damage *= 8;
    smUNITINFO& v = victim->smCharInfo;
    // absorb is a percentage here: a damage of 200 with an absorb of 25 leaves 150. Above 100 it
    // would turn the blow into healing, so the result is held at 0.
    damage -= damage * v.absorb / 100;
    if (damage < 0) damage = 0;
    if (c.monsterCode == KILLER) damage = v.life; // kills outright, whatever the victim absorbs
    v.life = static_cast<int16_t>(std::max(0, v.life - damage));
    // A victim without a target turns on the striker; one already fighting switches half the time.
    if (!victim->targetUnit || win_rand() % 2 == 0) victim->targetUnit = u; // retaliates
    if (v.life <= 0) {
        KillUnit(victim);
        victim->killerUnit = u;
        victim->killerPlayer = OwningPlayer(u);
    } else if (!IsDead(victim)) {
        victim->SetMotion(MOTION_STATE_HIT);
    }
}

void TargetMonster(smUNIT* u, int state) {
    smUNIT* t = u->targetUnit;
    if (!t) return;
    if (!t->inUse || t->smCharInfo.life <= 0) {
        u->targetUnit = nullptr;
        return;
    }
    const int64_t d2 = GroundDistance2(u->pX, u->pZ, t->pX, t->pZ);
    const int code = u->smCharInfo.monsterCode;
    if (d2 > TARGET_DROP2 || (code == SHORT_SIGHTED && d2 > SHORT_SIGHT * SHORT_SIGHT)) {
        u->targetUnit = nullptr;
        return;
    }
    const bool attacking = state == MOTION_STATE_ATTACK || state == MOTION_STATE_SKILL;
    if (attacking) {
        const int hitAt = code == BIG_BOSS ? BIG_HIT_STEP : HIT_STEP;
        if (code == BIG_BOSS)
            for (int at : BIG_HEAL_STEPS)
                if (u->motionStepCounter == at) {
                    // Summed and capped at the maximum in int before it is narrowed to 16 bits, so
                    // a large gain cannot wrap to a negative life.
                    const int life = u->smCharInfo.life + GetBossCrowdValue(u);
                    u->smCharInfo.life =
                        static_cast<int16_t>(std::min(life, static_cast<int>(u->smCharInfo.lifeMax)));
                }
        if (u->motionStepCounter == hitAt) {
            if (state == MOTION_STATE_SKILL && code == EXPLODER)
                MonsterExplode(u);
            else
                StrikeMonster(u, t, state == MOTION_STATE_SKILL);
        }
        return;
    }
    if (state == MOTION_STATE_DIE || state == MOTION_STATE_EAT || state == MOTION_STATE_HIT) return;
    const int dy = std::abs(u->pY - t->pY) >> 8;
    const int reach = AttackReach(u);
    TurnTo(u, t->pX, t->pZ);
    if (d2 < static_cast<int64_t>(reach) * reach && dy < REACH_HEIGHT) {
        u->SetMotion(win_rand() % 100 < u->monsterInfo.skillRate ? MOTION_STATE_SKILL : MOTION_STATE_ATTACK);
    } else if (state != MOTION_STATE_WALK && state != MOTION_STATE_RUN) {
        u->SetMotion(MOTION_STATE_WALK);
    }
}

void StartSkillOnPlayer(smUNIT* u, rsPLAYINFO* p) {
    const int code = u->smCharInfo.monsterCode;
    if (code == POTION_HEALER && win_rand() % 100 < EAT_INSTEAD_PERCENT) {
        u->SetMotion(MOTION_STATE_EAT);
        // 2 marks a meal that uses no potion and for which EndMotion restores no life.
        u->levelUpEffect = 2;
        return;
    }
    // Only starts the motion. The blow is sent by TargetPlayer at its send step, while a curse is
    // applied at once.
    u->SetMotion(MOTION_STATE_SKILL);
    const int kind = u->monsterInfo.curseSkill;
    if (kind == CURSE_A || kind == CURSE_B) ApplyMonsterCurse(p, u, kind, CURSE_MS);
    // Once targetUnit is set, TargetPlayer gives way and TargetMonster lands the skill on the
    // monster picked here instead of on the player.
    if (kind == CURSE_PICK)
        if (smUNIT* other = FindMonsterNear(u, NEAR_MONSTER_RANGE)) u->targetUnit = other;
    if (code == STUN_FREER) ClearNearbyStun(u, NEAR_MONSTER_RANGE);
    // The bosses' escort call yields no monster.
}

void TargetPlayer(smUNIT* u, int state) {
    rsPLAYINFO* p = u->targetPlayer;
    // A target monster goes before a target player: while one is set the player is ignored but not
    // forgotten.
    if (!p || u->targetUnit) return;
    const int code = u->smCharInfo.monsterCode;
    if (code == GROUP_LIMITED && GetSpawnGroupCount(u) > GROUP_TARGET_LIMIT) return;
    PlayerSpot at;
    if (!PlaceOfPlayer(p, &at) || GroundDistance2(u->pX, u->pZ, at.x, at.z) > TARGET_DROP2) {
        u->targetPlayer = nullptr;
        return;
    }
    if (state == MOTION_STATE_ATTACK) {
        if (u->motionStepCounter == (code == BIG_BOSS ? BIG_HIT_STEP : HIT_STEP)) {
            ApplyPlayerAuraDamage(p, u);
            // Mend: the attack's own blow is sent here, unless the aura killed the monster first
            // (the skill's blow is sent by the skill motion below). Nothing else in the server
            // sends a monster's plain blow on its target player, so without it a monster's attack
            // never hurt the player it struck.
            if (u->smCharInfo.life > 0) SendTransAttack(u, p);
            if (code == GROUP_LIMITED) SummonMonster(u, GROUP_SPAWN, u->pX, u->pY, u->pZ, GROUP_SPAWN_LIMIT);
            if (code == BIG_BOSS && win_rand() % 100 < AREA_STRIKE_PERCENT)
                MonsterAreaAttack(u, p, AREA_STRIKE_RANGE, AREA_STRIKE_POWER);
        }
        return;
    }
    if (state == MOTION_STATE_SKILL) {
        const int sendAt = code == BIG_BOSS || code == SHORT_SIGHTED ? BIG_SKILL_SEND_STEP : SKILL_SEND_STEP;
        if (u->monsterInfo.skillArea == 0 && u->motionStepCounter == sendAt) SendMonsterAttack(u, p);
        if (u->monsterInfo.skillArea > 0 && u->motionStepCounter == sendAt) {
            // The skill's box: its radius around a point the skill distance ahead.
            const int ahead = u->monsterInfo.skillDistance * FINE_UNITS;
            // The tables are scaled by 65536, hence the shift: at a sine of 1, a skill distance of
            // 100 puts the centre 25600 further along x, which is 100 whole units. The product
            // needs 64 bits.
            const int cx =
                u->pX +
                static_cast<int>((static_cast<int64_t>(ahead) * SinTable[u->angleY & ANGLE_MASK]) >> 16);
            const int cz =
                u->pZ +
                static_cast<int>((static_cast<int64_t>(ahead) * CosTable[u->angleY & ANGLE_MASK]) >> 16);
            const int r = u->monsterInfo.skillArea;
            // Only the target player is tested, at the place where it stands now, so one who has
            // left the circle by this step is not hit.
            if (GroundDistance2(at.x, at.z, cx, cz) < static_cast<int64_t>(r) * r) SendMonsterAttack(u, p);
        }
        return;
    }
    if (state == MOTION_STATE_DIE || state == MOTION_STATE_EAT || state == MOTION_STATE_HIT ||
        state == MOTION_STATE_WARP)
        return;
    TurnTo(u, at.x, at.z);
    if (u->TryAttackPoint(at.x, at.y, at.z, AttackReach(u) * FINE_UNITS, 0)) {
        if (win_rand() % 100 < u->monsterInfo.skillRate)
            StartSkillOnPlayer(u, p);
        else
            u->SetMotion(MOTION_STATE_ATTACK);
    } else if (state != MOTION_STATE_WALK && state != MOTION_STATE_RUN) {
        u->SetMotion(MOTION_STATE_WALK);
    }
}

void CountDownTimers(smUNIT* u) {
    if (u->speedStatusSteps > 0) --u->speedStatusSteps;
    if (u->speedStatusSteps < 0) ++u->speedStatusSteps;
    if (u->serverStunSteps > 0) --u->serverStunSteps;
    if (u->slowSteps > 0) --u->slowSteps;
    if (u->poisonTime > 0) {
        --u->poisonTime;
        // Poison bites when the time left is a multiple of 16 and never kills, as life stops at 1.
        // A time of 33 gives three bites, at 32, 16 and 0.
        if (u->poisonTime % POISON_EVERY == 0 && u->smCharInfo.life > 1)
            u->smCharInfo.life = static_cast<int16_t>(std::max(1, u->smCharInfo.life - u->poisonDamage));
    }
    // r[0] is the clock time at which the entry ends, and 0 marks an empty entry. The signed
    // difference stays right when GameClock wraps round.
    for (auto& r : u->criticalReductions)
        if (r[0] && static_cast<int32_t>(GameClock - static_cast<uint32_t>(r[0])) >= 0) r[0] = r[1] = 0;
}

void MultiBar(smUNIT* u) {
    smUNITINFO& c = u->smCharInfo;
    // A bar is spent only while some life is left: with a maximum of 1000, at 109 or less but
    // above 0. A blow that takes life to 0 is not caught here, whatever bars remain.
    if (u->lifeBars <= 0 || c.life <= 0 || !LifeBelow(u, MULTI_BAR_PERCENT)) return;
    --u->lifeBars;
    c.life = c.lifeMax;
    // Escorts come on every second bar, when the number left is even: going from 3 to 2 and from 1
    // to 0, but not from 4 to 3.
    if (u->lifeBars % 2 != 0) return;
    for (const Escort& e : Escorts) {
        if (e.boss != c.monsterCode) continue;
        for (int i = 0; i < 2; ++i) {
            const int dx = RandomRange(-ESCORT_RANGE, ESCORT_RANGE) * FINE_UNITS;
            const int dz = RandomRange(-ESCORT_RANGE, ESCORT_RANGE) * FINE_UNITS;
            SummonMonster(u, e.escort, u->pX + dx, u->pY, u->pZ + dz, ESCORT_LIMIT);
        }
    }
}

void StepServerMonster(smUNIT* u) {
    int walk, advance;
    ControllerSpeeds(u, &walk, &advance);
    int state = MotionOf(u);
    // A vanishing monster only plays its motion, without fighting, timers or a ring entry, and
    // when the motion ends it is removed.
    if (state == MOTION_STATE_WARP) {
        u->frame += advance;
        if (u->frame >= u->motionEndTick) u->ReleaseModels();
        return;
    }
    if (u->smCharInfo.monsterCode == BIG_BOSS && u->smCharInfo.life > 0)
        BossAliveTime = GameClock + BOSS_ALIVE_MS;
    MoveMonster(u, state, walk);
    // The motion is read again between stages, because the one before may have changed it and a
    // stale state would let the next act on a motion that is over.
    state = MotionOf(u);
    u->frameSpeed = advance;
    u->frame += advance;
    if (u->frame >= u->motionEndTick) EndMotion(u, state);
    state = MotionOf(u);
    WanderOrReturn(u, state);
    Potions(u, MotionOf(u));
    // Recorded after the move and before the owner and target stages, so a jump in FollowOwner or
    // a target dropped below first shows in the next step's entry.
    u->RecordRingEntryServer();
    FollowOwner(u);
    OwnedBoss(u);
    if (!u->inUse) return;
    state = MotionOf(u);
    TargetMonster(u, state);
    TargetPlayer(u, MotionOf(u));
    CountDownTimers(u);
    MultiBar(u);
    // HIT_STEP and the other strike steps are compared with == against this counter, so a
    // different increment can jump over them and the blow would never land.
    u->motionStepCounter += 3;
}

} // namespace

int StepServerUnit(smUNIT* unit) {
    switch (unit->controller) {
    case UNIT_CONTROL_SERVER_MONSTER:
        StepServerMonster(unit);
        return 1;
    case UNIT_CONTROL_WANDERER:
    case UNIT_CONTROL_WANDERER_IDLE:
    case UNIT_CONTROL_RETURNING:
        StepWanderer(unit);
        // Mend: a wanderer records its step as the monster controller does. The stream the
        // players near it are sent is made from the ring; an NPC that never wrote it was streamed
        // at the world's origin, where a client moved it and then dropped it as out of range (the
        // town's NPCs blinked out every second or so), and a monster walking home was shown where
        // it had last fought.
        if (unit->inUse) unit->RecordRingEntryServer();
        return 1;
    default:
        return 0;
    }
}

int GetMultiBarLife(const smUNIT* unit, int* maximum) {
    // Life is given in hundredths of a bar, with the current bar counted on top of those left: 2
    // bars left and 500 of 1000 give 250 out of 300.
    const int bars = unit->lifeBars > 0 ? unit->lifeBars : 0;
    if (maximum) *maximum = (bars + 1) * 100;
    const smUNITINFO& c = unit->smCharInfo;
    // A maximum of 0 has no percentage: the bars alone show.
    int percent = c.lifeMax > 0 ? c.life * 100 / c.lifeMax : 0;
    // 3 of 1000 truncates to 0 percent, which would look dead, so a living unit shows at least 1.
    if (c.life > 0 && percent < 1) percent = 1;
    return bars * 100 + percent;
}

void smUNIT::RecordRingEntryServer() {
    RecordRingEntry();
    smUNIT_RING_RECORD& r = ring[ringIndex];
    // Must follow RecordRingEntry, since the target goes into the entry that ringIndex names after
    // it. A target monster goes before a target player, as in TargetPlayer.
    r.targetId = targetUnit ? targetUnit->serverId : GetServerPlayerId(targetPlayer);
}

void smUNIT::SetActionValues(int a, int b, int c) {
    savedTarget[0] = a;
    savedTarget[1] = b;
    savedTarget[2] = c;
}
