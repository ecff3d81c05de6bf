// The attacks other units land on the own character: whether a hit lands (range, evasion, block,
// the hit roll), what it does (status effects, damage after absorption) and the death it may bring.
#include "units/combat.h"

#include "base/process_globals.h"
#include "win32.h"
#include "effects/master/aura_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/file_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/starters/monster_starters.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "interface/interface_states.h"
#include "interface/progress_services.h"
#include "interface/quest_progress.h"
#include "items/item_services.h"
#include "messages/attack_messages.h"
#include "messages/game_save.h"
#include "messages/request_senders.h"
#include "messages/unit_finders.h"
#include "messages/unit_world_messages.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/own_step.h"
#include "units/unit_messages.h"
#include "units/unit.h"
#include "widgets/damage_info.h"
#include "widgets/game_core.h"
#include "world/experience.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// One attack can add to both evades and blocks, and a reach miss adds to attacks alone, so the
// outcomes need not sum to attacks.
sRECEIVED_ATTACK_COUNTS ReceivedAttackCounts = {};
DWORD LastDodgeTime = 0;
DWORD LastReceivedAttackTime = 0;
int GameDifficulty = GAME_DIFFICULTY_NORMAL;

namespace {

constexpr int RANGED_NEAR = 211600;       // 460 units, squared
// One short of 330 * 330 = 108900, so under the > test a distance of exactly 330 already misses.
constexpr int MELEE_REACH = 108899;       // 330 units, squared
constexpr int PLAYER_POINT_REACH = 19600; // 140 units, squared
constexpr DWORD RANGED_DELAY_MS = 1100;
constexpr int LEVEL_GAP_FOR_AGING = 11;
constexpr int RESPAWN_PROTECTION_MAX = 999;
// How long the poison a monster's hit brings shows on the unit it struck, seconds.
constexpr int POISON_AURA_SECONDS = 5;
constexpr int EVENT_FIELD = 32;
constexpr uint32_t SHIELD_CATEGORY = 0x02040000;
constexpr uint32_t ARCHER_EVASION = 0x04080002;
constexpr uint32_t ASSASSIN_EVASION = 0x10020004;
constexpr uint32_t KNIGHT_BLOCK = 0x05040002;
constexpr int HIT_FINE = 256;

// Report kinds of the combat numbers.
constexpr int REPORT_MISS = 1;
constexpr int REPORT_BLOCK = 2;
constexpr int REPORT_EVADE = 3;
constexpr int REPORT_DAMAGE = 5;

constexpr int RangedMonsters[] = {0x1020, 0x10D0, 0x1120, 0x1180, 0x11C0, 0x1240, 0x1270, 0x1290,
                                  0x12C0, 0x12E0, 0x12F0, 0x1350, 0x1370, 0x1530, 0x1580, 0x1590,
                                  0x15E0, 0x15F0, 0x1600, 0x1630, 0x1640, 0x1670, 0x1720, 0x1800,
                                  0x1830, 0x1870, 0x1890, 0x18A0, 0x18D0, 0x19E0, 0x2020, 0x2030,
                                  0x2110, 0x21D0, 0x2210, 0x2440, 0x2450, 0x5020, 0x5021, 0x5022};

int OwnMotionState(const smUNIT* unit) {
    return unit->motion ? unit->motion->stateCode : 0;
}

// Either field is enough, so a unit whose current kind differs still counts as a player by its
// saved kind.
bool IsPlayerUnit(const smUNIT* unit) {
    return unit->smCharInfo.kind == UNIT_KIND_PLAYER || unit->savedKind == UNIT_KIND_PLAYER;
}

void Report(int kind, int value) {
    if (lpGameCore && lpGameCore->damageInfo) lpGameCore->damageInfo->SendInfo(kind, value);
}

// Glow while a speed status runs: the weapon glow starts rising unless it already does.
void Glow(smUNIT* own) {
    if (own->glowCounter <= 0) own->glowCounter = 1;
}

void SetSpeed(smUNIT* own, int steps, int factor, bool glow) {
    own->speedStatusSteps = steps;
    own->speedStatusFactor = factor;
    if (glow) Glow(own);
}

// A player's stun: the stars (style 0) orbit the own character a second longer than the skill
// level's seconds of stun.
void StunWithStars(smUNIT* own, int steps, int level) {
    // At level 3 an unresisted stun is 210 steps and the stars run 4 seconds; resistance shortens
    // the steps but not the stars.
    own->stunSteps[0] = steps;
    StartOrbitStars(own, level + 1, 0);
}

// The point `distance` fine units ahead of a unit, `lift` above it.
smVEC3 AheadOf(const smUNIT* unit, int distance, int lift) {
    // The rotation leaves its result in the shared TransformResult, which must be read before
    // anything rotates another point.
    smRotatePoint(0, 0, distance, 0, unit->angleY & ANGLE_MASK, 0);
    return smVEC3{unit->pX + TransformResult.x, unit->pY + lift, unit->pZ + TransformResult.z};
}

// The status a player's skill leaves on the own character.
void PlayerSkillEffects(smUNIT* own, int attackerClass, int skill, int level, int* damage) {
    // The stun is read and cleared: a stunned character's stun ends with the next skill hit.
    const bool stunned = own->stunSteps[0] > 0;
    own->stunSteps[0] = 0;
    // Some cases use this as a duration in steps, others as the speed factor: level 3 gives 210
    // either way.
    const int byLevel = level * 70;
    switch (skill) {
    case 0x2C:
    case 0x1A:
        if (((attackerClass == 1 || attackerClass == 9) && skill == 0x2C) ||
            (attackerClass == 5 && skill == 0x1A))
            if (!stunned) StunWithStars(own, ScaleByResistance(byLevel, 0), level);
        return;
    case 0x2A:
        if (attackerClass == 4) SetSpeed(own, ScaleByResistance(byLevel, 3), 180, true);
        return;
    // The code alone does not identify a skill: 0x4C does different things for classes 5 and 7,
    // hence the class tests.
    case 0x4C:
        if (attackerClass == 5) SetSpeed(own, ScaleByResistance(210, 3), byLevel, true);
        if (attackerClass == 7) {
            SetSpeed(own, byLevel, 210, false);
            own->effectTimers[0] = own->speedStatusSteps;
        }
        return;
    case 0x2B:
        if (attackerClass == 7) SetSpeed(own, ScaleByResistance(100, 3), byLevel, true);
        return;
    case 0x3D:
        if (attackerClass == 7) SetSpeed(own, ScaleByResistance(140, 3), byLevel, true);
        return;
    case 0x4A:
        if (attackerClass == 8) SetSpeed(own, ScaleByResistance(byLevel, 3), 200, true);
        return;
    case 0x1C:
        if ((attackerClass == 9 || attackerClass == 10) && !stunned) {
            SetSpeed(own, byLevel, 210, false);
            own->effectTimers[1] = own->speedStatusSteps;
        }
        return;
    // Resistance here cuts the damage itself, before absorption: 200 at 25 percent becomes 150.
    case 0xB0:
        *damage = ScaleByResistance(*damage, 2);
        own->effectTimers[2] = 20;
        return;
    case 0xB1:
        if (!stunned) StunWithStars(own, ScaleByResistance(byLevel, 4), level);
        return;
    case 0xB2:
        SetSpeed(own, ScaleByResistance(byLevel, 3), 200, true);
        return;
    default:
        return;
    }
}

// The effects a monster's attack starts, by its code; special marks its special attack.
void MonsterEffects(smUNIT* attacker, smUNIT* own, bool special, int skill, int* damage) {
    const int code = attacker->smCharInfo.monsterCode;
    smUNIT* target = attacker->actionTarget;
    const char key = attacker->motion ? attacker->motion->keyChar : 0;
    switch (code) {
    case 0x1880:
        if (target) StartHellHoundAttack(target);
        break;
    case 0x1680:
    case 0x1660:
        if (special) own->speedStatusSteps = ScaleByResistance(420, 3);
        own->speedStatusFactor = 200;
        Glow(own);
        break;
    case 0x1630:
    case 0x1640:
        if (special) own->speedStatusSteps = ScaleByResistance(280, 3);
        own->speedStatusFactor = 200;
        Glow(own);
        break;
    case 0x1670:
    case 0x21D0:
        // Drains mana by the damage before absorption, once the attacker's repeat count is above
        // 0; 30 mana against 50 damage stops at 0.
        if (skill == 0xB8 && attacker->motionRepeatCount > 0)
            own->smCharInfo.mana = static_cast<int16_t>(std::max(0, own->smCharInfo.mana - *damage));
        break;
    case 0x1850:
    case 0x1860:
        if (special && target) {
            if (code == 0x1850) StartEffectObject60741(target);
            own->stunSteps[0] = 210;
        }
        break;
    case 0x1740:
    case 0x19D0:
        // Code 0x19D0 poisons with its plain attacks too, 0x1740 only with its special one. The
        // aura goes to whichever unit is the target, but poison is recorded only when that is the
        // own character: 350 steps, or 210 at 40 percent resistance.
        if ((code == 0x19D0 || special) && target) {
            StartZeltPosionAura(target, POISON_AURA_SECONDS);
            if (target == own) {
                own->poisonValue = 1;
                own->poisonSteps = ScaleByResistance(350, 5);
            }
        }
        break;
    case 0x1810:
        StartIceHitAhead(target ? target : own);
        break;
    case 0x2260:
        if (attacker->smCharInfo.unitSubtype == UNIT_SUBTYPE_SUMMONED && target) {
            const smVEC3 at = AheadOf(target, 70 * HIT_FINE, 12 * HIT_FINE);
            StartMonsterHitEffect(at.x, at.y, at.z, 0x8A5E);
        } else if (key == 'H')
            StartIceValentoPiercing(attacker);
        break;
    case 0x2220:
        if (key == 'H') StartIceHitAhead(attacker);
        break;
    case 0x2230:
        if (key == 'H') {
            const smVEC3 at = AheadOf(attacker, 75 * HIT_FINE, 48 * HIT_FINE);
            StartMonsterHitEffect(at.x, at.y, at.z, 0x8AAC);
        }
        break;
    case 0x2270:
    case 0x2280:
        if (key == 'H') StartHulkHit2(attacker, 1);
        break;
    case 0x2456:
        if (special && target) StartBonehoundSkill(target);
        break;
    default:
        break;
    }
}

void ShowHit(smUNIT* attacker, smUNIT* own, int damage) {
    StartEffectObject(own->pX, own->pY + 16 * HIT_FINE, own->pZ, 900, 1);
    StartFadingLight(own->pX, own->pY + 16 * HIT_FINE, own->pZ, 160, 0, 0, 0, 180, 10);
    const bool undeadAttacker = attacker->smCharInfo.unitSubtype == UNIT_SUBTYPE_UNDEAD;
    // Bit 0x10000 narrows the second effect to undead attackers; bit 2 without it shows the effect
    // for any attacker.
    if (((own->abilityBits & 2) && !(own->abilityBits & 0x10000)) ||
        (undeadAttacker && (own->abilityBits & 0x10000)))
        StartEffectObject(own->pX, own->pY + 24 * HIT_FINE, own->pZ, 7000, 1);
    // An eating, attacking or skill motion is not broken off by a hit, and a hit absorbed down to
    // 1 causes no flinch.
    const int state = OwnMotionState(own);
    if (state == MOTION_STATE_HIT || state == MOTION_STATE_EAT || state == MOTION_STATE_ATTACK ||
        state == MOTION_STATE_SKILL || damage <= 1)
        return;
    own->SetMotion(MOTION_STATE_HIT);
    PlayUnitMotionSound(own);
}

// Ends the own character's life. In the event field it stops after the fall: no death report,
// experience penalty, quest reset or save.
void Die(smUNIT* attacker, smUNIT* own, int field) {
    if (field == EVENT_FIELD) {
        // The event field keeps its fighters: the fall is shown and the class-change step ends.
        SetPortraitChar(attacker);
        FinishChangeJobQuest4(0);
        own->smCharInfo.life = 0;
        own->SetMotion(MOTION_STATE_DIE);
        PlayUnitMotionSound(own);
        return;
    }
    own->SetMotion(MOTION_STATE_DIE);
    own->smCharInfo.life = 0;
    PlayUnitMotionSound(own);
    const int attackerId = static_cast<int>(attacker->serverId);
    SendDeathReport(DEATH_REPORT_DIED, attackerId, attacker->smCharInfo.monsterCode);
    SendDeathReport(DEATH_REPORT_DATA_COPY, attackerId, 0);
    own->statusKind = 0;
    const bool byPlayer = IsPlayerUnit(attacker);
    // A monster's kill always costs experience; a player's kill does so only in field 9 and with
    // the saved kind set.
    if (!byPlayer || (attacker->savedKind == UNIT_KIND_PLAYER && field == 9)) ApplyExpPenalty(own);
    ResetQuestOnDeath();
    // Saved after the penalty and the quest reset, so that both are in place by then.
    SaveGame();
    if (byPlayer) SendKilledBy(attackerId);
    OpenGuideMap(0);
}

// The level difference is small enough for the worn items to mature.
bool Matures(const smUNIT* attacker, const smUNIT* own) {
    return std::abs(own->smCharInfo.level - attacker->smCharInfo.level) < LEVEL_GAP_FOR_AGING;
}

} // namespace

bool IsRangedAttacker(int monsterCode) {
    return std::find(std::begin(RangedMonsters), std::end(RangedMonsters), monsterCode) !=
           std::end(RangedMonsters);
}

// Takes the player's resistance percent off a value: 210 at 40 percent gives 210 - 84 = 126. The
// percent is clamped to 0..100, so a negative resistance lengthens nothing. The result is at least
// 4, even at full resistance; with no player or a kind outside 0..7 only that floor applies.
int ScaleByResistance(int steps, int kind) {
    if (!PlayerUnit || kind < 0 || kind >= 8) return std::max(steps, 4);
    const int percent = std::clamp<int>(PlayerUnit->smCharInfo.resist[kind], 0, 100);
    return std::max(steps - steps * percent / 100, 4);
}

// Judges the attack stored in this unit, the attacker, against the player's character, in this
// order: validity, reach, evasion, block, hit roll, status effects, absorption, damage, death.
// Returns 0 when there is no attack or it is discarded before judging, 1 when it was deferred,
// avoided, missed or landed. A ranged or player attack called with immediate 0 is only timed; it
// takes effect in a further call with immediate set.
int smUNIT::ApplyPendingAttack(int immediate) {
    smUNIT* own = PlayerUnit;
    if (!pendingAttack.head.code) return 0;
    // Every way out below but the deferral drops the attack.
    struct Clear {
        sUNIT_HIT* hit;
        bool keep = false;
        // Runs on each return, including those in the middle of the method, so a judged record
        // cannot be applied twice.
        ~Clear() {
            if (!keep) hit->head.code = 0;
        }
    } clear{&pendingAttack};
    if (!own || own == this) return 0;
    if (AttackLockSteps >= 1 && AttackLockSteps <= RESPAWN_PROTECTION_MAX) return 0;
    if (OwnStep.warpScrollCode && OwnMotionState(own) == MOTION_STATE_EAT) return 0;
    const sUNIT_HIT hit = pendingAttack;
    if (hit.check != MakeAttackResultCheck(&hit)) return 0;
    if (OwnMotionState(own) == MOTION_STATE_DIE || !ready) return 0;

    const bool playerAttack = IsPlayersAttack(this, hit);
    const bool special = (hit.kind & 0xFF) == UNIT_HIT_PLAYER_ATTACK;
    // d1 measures to where the attacker stands now, d2 to the point stored in the hit.
    int d1 = GetSquaredDistance(own->pX, own->pZ, pX, pZ);
    int d2 = GetSquaredDistance(own->pX, own->pZ, hit.x, hit.z);
    if (IsPlayerUnit(this)) d1 = d2 = 0;
    if (IsRangedAttacker(smCharInfo.monsterCode) || playerAttack) {
        d2 = 0;
        // A ranged monster 400 units off has its 160000 set to 0 and passes the melee test below;
        // at 500 units 250000 stays and it misses unless forced.
        if (d1 < RANGED_NEAR) d1 = 0;
        if (smCharInfo.monsterCode == 0x1120) SetSpeed(own, 140, 180, false);
        if (!immediate) {
            // It strikes when its shot arrives.
            delayedAttackTime = GameClock + RANGED_DELAY_MS;
            // Keeps the time nonzero when the clock sum wraps round to 0.
            if (!delayedAttackTime) delayedAttackTime = 1;
            clear.keep = true;
            return 1;
        }
    }

    int skill = 0, skillLevel = 0;
    int level = hit.skill, rating = hit.skillLevel;
    const int skillValue = hit.skill;
    // A negative value carries a skill: -44 with 5 beside it means skill 44 (0x2C) at level 5.
    // Otherwise the two fields are the attacker's level and attack rating.
    if (level < 0) {
        skill = -level;
        skillLevel = rating;
        level = rating = 0;
    }

    // An evade or block is still rolled, shown and counted against a forced attack, but neither it
    // nor the hit roll stops the damage.
    bool forced = own->smCharInfo.kind == UNIT_KIND_MONSTER;
    bool outOfRange = hit.range <= d2;
    if (playerAttack) {
        forced = true;
        // Whole units, height included, from the hit's stored point; the 64-bit type keeps the
        // squares from overflowing.
        const int64_t dx = (own->pX - hit.x) >> 8, dy = (own->pY - hit.y) >> 8, dz = (own->pZ - hit.z) >> 8;
        outOfRange = dx * dx + dy * dy + dz * dz > PLAYER_POINT_REACH;
    }
    // Counted after the deferral, so a delayed attack counts once, when it is finally judged.
    ++ReceivedAttackCounts.attacks;
    const bool missed =
        outOfRange || own->smCharInfo.life < 1 || (d1 > MELEE_REACH && !forced) || appearanceFade != 0;
    if (missed) {
        LastReceivedAttackTime = GameClock;
        return 1;
    }

    smUNITINFO& info = own->smCharInfo;
    bool avoided = false;
    const uint32_t evasion = info.classCode == 3   ? ARCHER_EVASION
                             : info.classCode == 9 ? ASSASSIN_EVASION
                                                   : 0;
    const int evasionLimit = info.classCode == 3 ? 51 : 27;
    if (evasion) {
        const int skillLevelOwn = SkillWindow::GetSkillLevel(evasion);
        if (skillLevelOwn >= 1 && skillLevelOwn <= 10) {
            const int percent = GetSkillLevelValue(evasion, skillLevelOwn);
            // A table percent at or above the limit turns evasion off. Because of the <=, a
            // percent of 20 succeeds on 0..20, which is 21 rolls in 100.
            if (percent < evasionLimit && win_rand() % 100 <= percent) {
                Report(REPORT_EVADE, 0);
                ++ReceivedAttackCounts.evades;
                avoided = true;
            }
        }
    }
    // An evaded attack is still rolled for a block: both are shown and counted.
    if (info.block > 0) {
        int chance = CalcBlockRate(smCharInfo.level);
        if ((static_cast<uint32_t>(own->leftHand.itemCode) & 0xFFFF0000u) == SHIELD_CATEGORY) {
            if (info.classCode == 2 && (own->abilityBits & 1)) chance += hit.guard;
            // The class 6 guard packs two numbers: with bit 0x10 set, 0x0A14 adds 10 to the block
            // chance and, on a block, heals 20 from its low byte.
            if (info.classCode == 6) {
                // The Knight's bonus is the guard's high byte alone.
                if (own->abilityBits & 0x10)
                    chance += static_cast<int8_t>(static_cast<uint16_t>(hit.guard) >> 8);
                const int knightLevel = SkillWindow::GetSkillLevel(KNIGHT_BLOCK);
                const int percent =
                    knightLevel >= 1 && knightLevel <= 10 ? GetSkillLevelValue(KNIGHT_BLOCK, knightLevel) : 0;
                if ((own->abilityBits & 0x20) && percent < 11) chance += percent;
            }
            // The cap holds only with a shield in hand; without one the plain block rate is
            // rolled.
            chance = std::min(chance, 50);
        }
        if (win_rand() % 100 < chance) {
            Report(REPORT_BLOCK, 0);
            ++ReceivedAttackCounts.blocks;
            if (Matures(this, own)) AddEquippedAgingCount(0x66, 0);
            if (own->abilityBits & 0x10) {
                if (info.classCode == 2) SendSingleAttack(this, 0, 0, 0, 0, 0, 0);
                const int heal = hit.guard & 0xFF;
                if (info.classCode == 6 && heal) {
                    info.life = static_cast<int16_t>(std::min<int>(info.life + heal, info.lifeMax));
                    int x, y, z;
                    if (own->GetBonePosition(own->leftHand.bone, &x, &y, &z))
                        StartEffectObject(x, y, z, 100, 1);
                }
            }
            avoided = true;
        }
    }
    if (avoided && !forced) {
        LastReceivedAttackTime = GameClock;
        return 1;
    }

    // A record of another size does not supply level and rating, so the attacking unit's own
    // values are used.
    if (hit.head.size != UNIT_HIT_SIZE) {
        level = smCharInfo.level;
        rating = smCharInfo.attackRating;
    }
    int chance = CalcMonsterHitRate(level, rating);
    if (GameDifficulty < GAME_DIFFICULTY_NORMAL) chance *= 4;
    // A chance of 90 misses on rolls 91..99. The roll is drawn for forced attacks too, since it
    // stands before that test.
    if (chance < win_rand() % 100 && !forced) {
        Report(REPORT_MISS, 0);
        ++ReceivedAttackCounts.misses;
        LastDodgeTime = GameClock;
        LastReceivedAttackTime = GameClock;
        return 1;
    }

    int damage = hit.damage;
    const int guard = hit.guard;
    if (info.classCode == 7 && guard > 0) {
        info.mana = static_cast<int16_t>(std::max(0, info.mana - guard));
        StartEnergyShieldDefence(own);
    }
    // Healing comes before the damage, so at full life it is lost: 100 of 100 with a heal of 10
    // and 30 damage ends at 70.
    if (info.classCode == 8 && smCharInfo.unitSubtype == UNIT_SUBTYPE_UNDEAD && (own->abilityBits & 0x20))
        info.life = static_cast<int16_t>(std::min<int>(info.life + (hit.guard & 0xFF), info.lifeMax));

    if (IsPlayerUnit(this) && skill)
        PlayerSkillEffects(own, smCharInfo.classCode, skill, skillLevel, &damage);
    if (smCharInfo.kind == UNIT_KIND_MONSTER) MonsterEffects(this, own, special, skill, &damage);

    // From a unit saved as a player only 30 percent of the absorption counts: absorb 50 takes 15
    // off, so 40 damage becomes 25. From a monster the same hit falls to the minimum of 1.
    const int absorb = savedKind == UNIT_KIND_PLAYER ? info.absorb * 30 / 100 : info.absorb;
    damage = std::max(damage - absorb, 1);
    if (Matures(this, own))
        for (int slotKind = 0x67; slotKind <= 0x6B; ++slotKind)
            AddEquippedAgingCount(slotKind, 0);
    Report(REPORT_DAMAGE, damage);
    ++ReceivedAttackCounts.hits;
    // Clamped before narrowing: life 100 less 40000 is -39900, which would wrap to 25636 and leave
    // the character alive.
    info.life = static_cast<int16_t>(std::max(info.life - damage, -32768));
    // Values 76 to 79 take 6 percent of maximum stamina, 80 and up the same share of mana: a
    // maximum of 500 loses 30. The raw hit value is tested because level may have been replaced
    // above.
    if (smCharInfo.monsterCode == 0x12C0 && skillValue >= 76) {
        if (skillValue <= 79)
            info.stamina = static_cast<int16_t>(std::max(0, info.stamina - info.staminaMax * 6 / 100));
        else
            info.mana = static_cast<int16_t>(std::max(0, info.mana - info.manaMax * 6 / 100));
    }
    // Shown before death is tested, so that the dying motion replaces the flinch.
    ShowHit(this, own, damage);
    if (info.life < 1) {
        ++ReceivedAttackCounts.deaths;
        Die(this, own, GetPlayerFieldNumber());
        return 1;
    }
    // Not reached by a fatal hit, which leaves the time of the last attack as it was.
    LastReceivedAttackTime = GameClock;
    return 1;
}
