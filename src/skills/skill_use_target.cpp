// The skills the player uses on a target the play logic has reached: the refusals and the fallback
// to a plain attack, the reach of each skill, the rows of the Mechanician, Fighter, Pikeman and
// Archer, the hits of the repeated skill motions and the weapon tint of some of them.
#include "skills/skill_use.h"

#include "base/random_range.h"
#include "base/shell_state.h"
#include "interface/interface_states.h"
#include "messages/attack_messages.h"
#include "skills/skill_codes.h"
#include "skills/skill_costs.h"
#include "skills/skill_services.h"
#include "skills/skill_use_handlers.h"
#include "skills/skill_use_steps.h"
#include "sound/game_sound.h"
#include "units/combat.h"
#include "units/player_skill_state.h"
#include "units/unit.h"
#include "world/play_state.h"

#include <cmath>

using namespace skill_use;

// Turns one use of a skill on a target into a motion, an event word and attack messages, and tells
// the caller whether the plain attack still follows. UseTargetSkill checks the player, target and
// record, then ByGroup picks a table row or a class function, whose TargetResult decides the rest.
// PlayerSkillHitFrame sends the later hits of repeated motions from the event word alone. The kept
// reach here is shared state: GetSkillRange fills it, FaceTargetInReach tests with its range and
// kind, and Expansion sizes its box from the extended reach, so GetSkillRange has to run first.
sKEPT_SKILL_REACH KeptSkillReach = {};

namespace {

constexpr int MAP = 256; // 1/256 map units in a map unit
constexpr int CHARGE_SOUND = 16928;
// Loaded into the hold counter when Raving starts and again at its hit frames, so a hit on a
// living target puts the full value back.
constexpr int RAVING_HOLD = 150;

// The skills aimed at party members, which a target other than a monster does not refuse.
constexpr uint32_t PartySkills[] = {0x05100004, 0x06040002, 0x06100001, 0x07010001,
                                    0x07040004, 0x08020003, 0x08100004};

bool IsPartySkill(uint32_t code) {
    for (uint32_t c : PartySkills)
        if (c == code) return true;
    return false;
}

// The play logic's player-attack mode: the player is shown as a monster, or Ctrl is held.
bool PlayersMayBeAttacked(const smUNIT* player) {
    return player->smCharInfo.kind == UNIT_KIND_MONSTER || bForceAttack;
}

// Only a result of exactly 1 lets the skill go on. A record without a handler yields 0 and so
// counts as refused.
bool Handler(const Use& u) {
    return RunUseHandler(u.record) == 1;
}

// The column holds bonus steps, not speeds. A level outside 1..10 gives 0 steps, which leaves the
// speed without a bonus.
int LevelSpeed(const SkillColumn& column, const Use& u) {
    return PlayerMotionSpeedBonus(u, ByLevel(column, u.level));
}

// Grows by 18 a level: 78 at level 1, 240 at level 10.
int ChargeSpeed(const Use& u) {
    return 2 * (9 * u.level) + 60;
}

// The whole-unit distance from the player to the target on the ground.
int GroundDistance(const Use& u) {
    // Each difference is cut to whole map units before the root is taken, and height is left out.
    // Differences of 1000 and 1100 become 3 and 4, which gives a distance of 5.
    const double dx = (u.target->pX - u.player->pX) / MAP, dz = (u.target->pZ - u.player->pZ) / MAP;
    return static_cast<int>(std::sqrt(dx * dx + dz * dz));
}

// Raving's drain of one hit: its per mille of the maximum life.
void DrainForRaving(const Use& u) {
    // The product comes before the division so that a small rate is not rounded away: a rate of 40
    // on a maximum life of 1250 drains 50.
    DrainPlayerLife(RavingDrainPerMille(u.level) * u.player->smCharInfo.lifeMax / 1000);
}

// The bare codes at the top end the step with no motion and no attack. A code not named here goes
// to the default, which leaves it to the class function and the plain attack.
TargetResult Mechanician(const Use& u) {
    switch (u.record->dwCode) {
    case 0x01010001:
    case 0x01010003:
    case 0x01020002:
    case 0x01020003:
    case 0x01080002:
    case 0x01080003:
    case 0x01080004:
    case 0x01100001:
    case 0x01100002:
    case 0x01100004:
        return TARGET_DONE;
    case 0x01010002: // Mechanic Bomb
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(27));
        MarkSkillObject();
        return TARGET_DONE;
    case 0x01020001: { // Great Smash
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(42));
        SetMotionSpeed(u.player, 110);
        if (u.level) {
            // The raise has to live until the attack has been sent, because leaving the block
            // restores the old rating. At level 0 the motion plays but nothing is attacked.
            RatingRaise raise(u, ByLevel({{60, 70, 80, 90, 100, 120, 140, 160, 180, 200}}, u.level));
            Area(u, u.target->pX, u.target->pY, u.target->pZ, 70, nullptr, true);
        }
        return TARGET_DONE;
    }
    case 0x01020004: // Spark
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(45));
        MarkSkillObject();
        return TARGET_DONE;
    case 0x01040002: // Grand Smash
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(59));
        SetMotionSpeed(u.player, PlayerMotionSpeedBonus(u, 4));
        if (u.level) {
            // The amount is fixed rather than a percentage: 60 at level 1, 240 at level 10.
            RatingRaise raise(u, 60 + 20 * (u.level - 1));
            Single(u, true, AFTER_STOP);
        }
        return TARGET_DONE;
    case 0x01080001: // Impulsion
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(74));
        // Fills the target list that SendListed sends next, so the two must stay in this order.
        // The radius runs from 130 at level 1 to 175 at level 10, centred on the target.
        SelectAreaTargetsMax(u.target->pX, u.target->pY, u.target->pZ, 130 + 5 * (u.level - 1), 1,
                             ByLevel({{3, 3, 4, 4, 5, 5, 6, 6, 7, 7}}, u.level));
        SendListed(u, u.target->pX, u.target->pY, u.target->pZ, nullptr);
        return TARGET_DONE;
    default:
        return TARGET_CLASS;
    }
}

// Brutal Swing and the rows that hit as it does.
TargetResult Swing(const Use& u, int event) {
    // A refusal is passed back as the fallback, so a left-button skill can still become a plain
    // attack. Once accepted, the step counts as handled even at level 0, where only the motion
    // plays.
    if (!Handler(u)) return TARGET_FALLBACK;
    FaceTargetInReach(u.target);
    SkillMotion(u, u.Word(event));
    if (u.level) Single(u, true, AFTER_EXP_OR_STOP);
    return TARGET_DONE;
}

TargetResult Fighter(const Use& u) {
    // Shared by Cyclone Strike and Mortal Blow, as the number of targets allowed per level.
    const SkillColumn targets{{5, 5, 6, 6, 7, 7, 8, 8, 9, 9}};
    switch (u.record->dwCode) {
    case 0x02020003:
    case 0x02080002:
    case 0x02100004:
        return TARGET_DONE;
    case 0x02010003: { // Raving
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        AttackMotion(u, u.Word(26));
        // One pass stands for level 0. From level 1 the table decides, with two passes at first
        // and four from level 7.
        int repeat = 1;
        if (u.level) {
            repeat = ByLevel({{2, 2, 2, 3, 3, 3, 4, 4, 4, 4}}, u.level);
            // Life is drained only when the roll did damage, so a miss costs the player nothing.
            if (Single(u, true, AFTER_EXP_OR_STOP)) DrainForRaving(u);
        }
        // More repeats also play faster: 2 give 110 and 4 give 130. The floor of 100 matters when
        // the table yields 0, which would otherwise make 90.
        const int speed = repeat * 10 + 90;
        SetMotionSpeed(u.player, speed < 100 ? 100 : speed, repeat);
        PlayerSkillState.holdCounter = RAVING_HOLD;
        return TARGET_DONE;
    }
    case 0x02010004: { // Impact
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(27));
        if (u.level) {
            RatingRaise raise(u, 20 * u.level);
            Single(u, true, AFTER_EXP_OR_STOP);
        }
        return TARGET_DONE;
    }
    case 0x02020001: { // Triple Impact
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        const int word = u.Word(42);
        // The effects start apart from the motion here, because the motion depends on the level
        // while the event word is the same for all of them.
        StartEffects(u, word, u.target);
        const int kind = ByLevel({{1, 1, 2, 2, 2, 3, 3, 3, 3, 3}}, u.level);
        // Levels 1 and 2 use the plain attack motion, levels 3 to 5 borrow the skill motion of
        // event 27, and levels 6 to 10 take the motion of event 42. The word stays that of event
        // 42 throughout, so whatever reads it still sees this skill. Level 0 matches no branch and
        // sets no motion.
        if (kind == 1) {
            u.player->SetMotion(MOTION_ATTACK);
            u.player->motionEvent = word;
        } else if (kind == 2) {
            SetSkillMotionAs(u, 27, word);
        } else if (kind == 3) {
            SetSkillMotion(u, word);
        }
        if (u.level) Single(u, true, AFTER_EXP_OR_STOP);
        return TARGET_DONE;
    }
    case 0x02020002:
        return Swing(u, 43);
    case 0x02020004:
        return Swing(u, 45);
    case 0x02040004:
        return Swing(u, 61);
    case 0x02040002: { // Avenging Crash
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(59));
        // Worth 5 percent of the current rating per level, so 50 percent at level 10 and nothing
        // at level 0. It is held to the end of the case, past the attack below.
        RatingRaise raise(u, RatingRaise::Percent(u, 5 * u.level));
        // The player's level in skill 0x02020002 travels with the attack message as its first
        // extra value.
        if (u.level) Single(u, true, AFTER_EXP_OR_STOP, SkillWindow::GetSkillLevel(0x02020002));
        return TARGET_DONE;
    }
    case 0x02080001: // Destroyer
        // A refusal ends the step here, so no plain attack follows even when the skill is on the
        // left button.
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(74));
        Single(u, true, AFTER_STOP);
        SetMotionSpeed(u.player, PlayerMotionSpeedBonus(u, 1));
        return TARGET_DONE;
    case 0x02080003: // Cyclone Strike
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(76));
        SelectAreaTargetsMax(u.player->pX, u.player->pY, u.player->pZ, 100 + 5 * (u.level - 1), 1,
                             ByLevel(targets, u.level));
        // The list was picked around the player, so a target standing outside the radius would be
        // missing from it without this.
        AddAttackTarget(u.target);
        SendListed(u, u.player->pX, u.player->pY, u.player->pZ, u.target);
        return TARGET_DONE;
    case 0x02100002: // Power Dash
        // Players and units without a monster code are turned away before the handler is called,
        // so a wrong target never runs it.
        if (u.target->smCharInfo.kind == UNIT_KIND_PLAYER || !u.target->smCharInfo.monsterCode || !Handler(u))
            return TARGET_DONE;
        SkillMotion(u, u.Word(91));
        SetMotionSpeed(u.player, 70);
        return TARGET_DONE;
    case 0x02100003: // Mortal Blow: its hit frames send the listed targets
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(92));
        // The radius runs from 120 to 210 over levels 1 to 10. The list has to stay intact until
        // the hit frames, since nothing is sent at this point.
        SelectAreaTargetsMax(u.player->pX, u.player->pY, u.player->pZ, 120 + 10 * (u.level - 1), 1,
                             ByLevel(targets, u.level));
        AddAttackTarget(u.target);
        SetMotionSpeed(u.player, 70);
        return TARGET_DONE;
    default:
        return TARGET_CLASS;
    }
}

TargetResult Pikeman(const Use& u) {
    switch (u.record->dwCode) {
    case 0x03010001:
    case 0x03020001:
    case 0x03080003:
    case 0x03100003:
        return TARGET_DONE;
    case 0x03010003: { // Critical Hit: a repeated attack motion, its second hit from the hit frame
        // Level 0 is tested first, so the handler does not run for a skill that has no level.
        if (!u.level || !Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        u.player->motionEvent = u.Word(27);
        // The attack speed above 6 is clamped to 0..6 and mapped to 110..170. An attack speed of 8
        // gives 2, then (2 + 11) * 10 = 130. The flag of 2 plays the motion twice at that speed.
        int speed = u.player->smCharInfo.attackSpeed - 6;
        speed = speed < 0 ? 0 : speed > 6 ? 6 : speed;
        SetMotionSpeed(u.player, (speed + 11) * 10, 2);
        return TARGET_DONE;
    }
    case 0x03010004: { // Jumping Crash
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(28));
        if (u.level) {
            // The percentage is taken from the rating as it stands before the raise, from 10
            // percent at level 1 to 75 at level 10.
            RatingRaise raise(
                u, RatingRaise::Percent(u, ByLevel({{10, 20, 30, 40, 50, 55, 60, 65, 70, 75}}, u.level)));
            Single(u, true, AFTER_EXP_OR_STOP);
        }
        SetMotionSpeed(u.player, 80);
        return TARGET_DONE;
    }
    case 0x03020002: // Tornado
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(43));
        // The circle around the player reaches 8 units past the target, so the target lies inside
        // it: a distance of 60 gives a radius of 68.
        Area(u, u.player->pX, u.player->pY, u.player->pZ, GroundDistance(u) + 8, nullptr, false);
        return TARGET_DONE;
    case 0x03020004: // Expansion
        // A refused use has three ends. On the right button nothing more happens; on the left
        // button a target out of reach sets bOutOfReach and ends the step; a target in reach goes
        // on to the class function and the plain attack. TARGET_CLASS is returned rather than the
        // fallback because the reach was already tested here.
        if (!u.level || !Handler(u)) {
            if (!IsLeftSkill(u.record)) return TARGET_DONE;
            if (!FaceTargetInReach(u.target)) {
                bOutOfReach = 1;
                return TARGET_DONE;
            }
            return TARGET_CLASS;
        }
        FaceTargetInReach(u.target);
        AttackMotion(u, u.Word(44));
        // The length comes from the extended reach that GetSkillRange kept for this skill, turned
        // into map units with 20 added: a kept 29440 gives 115 + 20 = 135.
        Box(u, 30, KeptSkillReach.extended / MAP + 20, u.target, false);
        return TARGET_DONE;
    case 0x03040004: // Chain Lancer
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(60));
        SetMotionSpeed(u.player, PlayerMotionSpeed(u));
        if (u.level) Single(u, true, AFTER_STOP);
        return TARGET_DONE;
    case 0x03080001: // Assassin Eye
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(74));
        Single(u, false, AFTER_NONE);
        return TARGET_DONE;
    case 0x03080002: // Charging Strike
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(75));
        // No attack is sent at this step. The charge is marked as held and the motion runs at the
        // charge speed of the level.
        SkillChargeHeld = 1;
        SetMotionSpeed(u.player, ChargeSpeed(u));
        PlayEffectSound(CHARGE_SOUND, u.player->pX, u.player->pY, u.player->pZ, 0);
        return TARGET_DONE;
    case 0x03080004: // Shadow Master
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(77));
        Single(u, true, AFTER_STOP);
        // Uses the motion speed of a fixed attack speed of 7, so the player's own attack speed
        // does not change it.
        SetMotionSpeed(u.player, MotionSpeedOf(7));
        return TARGET_DONE;
    case 0x03100001: // Dancing Reaper
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(90));
        Single(u, true, AFTER_EXP_OR_STOP);
        SetMotionSpeed(u.player, PlayerMotionSpeed(u));
        return TARGET_DONE;
    default:
        return TARGET_CLASS;
    }
}

TargetResult Archer(const Use& u) {
    switch (u.record->dwCode) {
    case 0x04010001:
    case 0x04020002:
    case 0x04080001:
    case 0x04080004:
        return TARGET_DONE;
    case 0x04010003: // Wind Arrow
        // Tested before the handler, so a blocked shot never runs it. A blocked shot counts as
        // handled and does not turn into a plain attack.
        if (!LineToTarget(u)) return TARGET_DONE;
        if (!u.level || !Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        // The line is tested again after the facing call and before the motion and the attack.
        if (!LineToTarget(u)) return TARGET_DONE;
        AttackMotion(u, u.Word(27));
        Single(u, true, AFTER_EXP_OR_STOP);
        SetMotionSpeed(u.player, LevelSpeed({{2, 2, 2, 3, 3, 3, 4, 4, 4, 5}}, u));
        return TARGET_DONE;
    case 0x04010004: { // Perfect Aim
        if (!LineToTarget(u)) return TARGET_DONE;
        if (!u.level || !Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        AttackMotion(u, u.Word(28));
        RatingRaise raise(
            u, RatingRaise::Percent(u, ByLevel({{26, 27, 29, 32, 36, 41, 47, 54, 62, 71}}, u.level)));
        Single(u, true, AFTER_EXP_OR_STOP);
        return TARGET_DONE;
    }
    case 0x04020004: // Avalanche
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        AttackMotion(u, u.Word(44));
        // The count starts afresh for this use and takes in the first shot only when attackResult
        // is above 0 after the attack has gone, so the order of these lines matters.
        PlayerSkillState.shotCounter = 0;
        Single(u, true, AFTER_STOP);
        if (u.player->attackResult > 0) ++PlayerSkillState.shotCounter;
        // The level sets both the bonus steps and the repeat count: 1 step and 3 passes at level
        // 1, 4 steps and 6 passes at level 10.
        SetMotionSpeed(u.player, LevelSpeed({{1, 1, 1, 2, 2, 2, 3, 3, 3, 4}}, u),
                       ByLevel({{3, 3, 3, 4, 4, 4, 5, 5, 5, 6}}, u.level));
        return TARGET_DONE;
    case 0x04040001: { // Elemental Shot
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        const int variant = RandomRange(0, 1);
        // The variant is stored in the event word above the level, so the later hit frames repeat
        // the same choice. Event 58 at level 3 with variant 1 makes 58 + 768 + 4096 = 4922.
        AttackMotion(u, u.Word(58) | variant << EVENT_VARIANT_SHIFT);
        PlayerSkillState.shotCounter = 0;
        if (variant == 1)
            Area(u, u.target->pX, u.target->pY, u.target->pZ, 75, u.target, false);
        else
            Single(u, false, AFTER_STOP);
        SetMotionSpeed(u.player, PlayerMotionSpeedBonus(u, 3), 2);
        return TARGET_DONE;
    }
    case 0x04040003: // Bomb shot
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        AttackMotion(u, u.Word(60));
        PlayerSkillState.shotCounter = 0;
        // PlayerSkillHitFrame computes the same radius for event 60, so a change to one needs the
        // other too. It is 82 at level 1 and 100 at level 10.
        Area(u, u.target->pX, u.target->pY, u.target->pZ, 82 + 2 * (u.level - 1), u.target, false);
        SetMotionSpeed(u.player, PlayerMotionSpeed(u) * 80 / 100, 2);
        return TARGET_DONE;
    case 0x04040004: // Perforation
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        AttackMotion(u, u.Word(61));
        PlayerSkillState.shotCounter = 0;
        // The 30 + 4 per level matches what GetSkillRange adds for this skill, and the last 40
        // carries the box beyond that reach. Level 1 adds 70 in all, level 10 adds 106.
        Box(u, 40, u.player->smCharInfo.attackRange + 30 + 4 * (u.level - 1) + 40, nullptr, false);
        SetMotionSpeed(u.player, PlayerMotionSpeed(u));
        return TARGET_DONE;
    case 0x04080003: // Phoenix Shot
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(75));
        SkillChargeHeld = 1;
        SetMotionSpeed(u.player, ChargeSpeed(u));
        PlayEffectSound(CHARGE_SOUND, u.player->pX, u.player->pY, u.player->pZ, 0);
        return TARGET_DONE;
    case 0x04100001: // Evade Shot
        if (u.target->smCharInfo.kind == UNIT_KIND_PLAYER || !u.target->smCharInfo.monsterCode || !Handler(u))
            return TARGET_DONE;
        SkillMotion(u, u.Word(90));
        SetMotionSpeed(u.player, 100);
        return TARGET_DONE;
    default:
        return TARGET_CLASS;
    }
}

// The rows that only take the skill motion with its speed once their handler agrees.
enum SpeedKind : uint8_t { SPEED_NONE, SPEED_FIXED, SPEED_PLAYER, SPEED_BONUS };
// One row replaces a whole case of a class function. Rows from several skill groups share the
// table, and a row takes precedence over a case with the same code.
struct MotionRow {
    uint32_t code;
    int event;
    SpeedKind speedKind;
    int speed;            // the fixed speed or the bonus steps
    TargetResult refused; // when the handler refuses
    TargetResult used;    // after the motion: done, or the fallback ("then F")
    // Set for a row that turns to the target before its motion starts.
    bool face;
};
// clang-format off
constexpr MotionRow MotionRows[] = {
    {0x01100003, 92, SPEED_FIXED, 70, TARGET_DONE, TARGET_DONE, false},          // Rolling Smash
    {0x02100001, 90, SPEED_BONUS, 1, TARGET_DONE, TARGET_DONE, false},           // Down Hit
    {0x03100002, 91, SPEED_PLAYER, 0, TARGET_DONE, TARGET_DONE, false},          // Final Spear
    {0x03100004, 93, SPEED_PLAYER, 0, TARGET_DONE, TARGET_DONE, false},          // Side Spin Attack
    {0x04020003, 43, SPEED_FIXED, 120, TARGET_DONE, TARGET_DONE, false},         // Arrow of Rage
    {0x04100002, 91, SPEED_FIXED, 120, TARGET_DONE, TARGET_DONE, false},         // Thunder Roop
    {0x04100003, 92, SPEED_FIXED, 100, TARGET_DONE, TARGET_DONE, false},         // Nature Splash
    {0x04100004, 93, SPEED_BONUS, 1, TARGET_DONE, TARGET_DONE, false},           // Circle Trap
    {0x05100002, 91, SPEED_FIXED, 80, TARGET_DONE, TARGET_DONE, true},           // Crescent Moon
    {0x07080001, 74, SPEED_NONE, 0, TARGET_DONE, TARGET_DONE, false},            // Glacial Spike
    {0x07080003, 76, SPEED_NONE, 0, TARGET_DONE, TARGET_DONE, false},            // Chain Lightening
    {0x07100001, 90, SPEED_FIXED, 80, TARGET_FALLBACK, TARGET_FALLBACK, false},  // Spirit Impact
    {0x07100002, 91, SPEED_FIXED, 80, TARGET_FALLBACK, TARGET_FALLBACK, false},  // Piercing Ice
    {SKILL_METEOR, 77, SPEED_NONE, 0, TARGET_DONE, TARGET_DONE, false},          // Meteor
    {0x08100001, 90, SPEED_FIXED, 70, TARGET_DONE, TARGET_DONE, false},          // Silraphim
    {0x08100003, 92, SPEED_FIXED, 90, TARGET_DONE, TARGET_DONE, false},          // Prima Ignis
};
// clang-format on

const MotionRow* FindMotionRow(uint32_t code) {
    for (const MotionRow& row : MotionRows)
        if (row.code == code) return &row;
    return nullptr;
}

// These rows send no attack themselves. SPEED_NONE leaves the speed as the skill motion set it,
// and a row whose used value is the fallback can still let the plain attack follow its motion.
TargetResult UseMotionRow(const Use& u, const MotionRow& row) {
    if (!Handler(u)) return row.refused;
    if (row.face) FaceTargetInReach(u.target);
    SkillMotion(u, u.Word(row.event));
    switch (row.speedKind) {
    case SPEED_FIXED:
        SetMotionSpeed(u.player, row.speed);
        break;
    case SPEED_PLAYER:
        SetMotionSpeed(u.player, PlayerMotionSpeed(u));
        break;
    case SPEED_BONUS:
        SetMotionSpeed(u.player, PlayerMotionSpeedBonus(u, row.speed));
        break;
    case SPEED_NONE:
        break;
    }
    return row.used;
}

TargetResult ByGroup(const Use& u) {
    // The table is searched before the groups, so a code listed there never reaches its class
    // function.
    if (const MotionRow* row = FindMotionRow(u.record->dwCode)) return UseMotionRow(u, *row);
    switch (u.record->dwCode & SKILL_GROUP_MASK) {
    case 0x01000000:
        return Mechanician(u);
    case 0x02000000:
        return Fighter(u);
    case 0x03000000:
        return Pikeman(u);
    case 0x04000000:
        return Archer(u);
    case 0x05000000:
        return Knight(u);
    case 0x06000000:
        return Atalanta(u);
    case 0x07000000:
        return Priestess(u);
    case 0x08000000:
        return Magician(u);
    // Other groups have no rows here; UseTargetSkill then asks the function of the player's own
    // class.
    default:
        return TARGET_CLASS;
    }
}

int ClassOf(const smUNIT* unit) {
    return unit->smCharInfo.classCode;
}

} // namespace

// The result of TryAttackPoint is what the callers take as being in reach. The test uses the range
// and kind of the latest GetSkillRange call, not the longer reach that call may have returned.
// Without a target or player it gives 0.
int FaceTargetInReach(smUNIT* target) {
    if (!target || !PlayerUnit) return 0;
    return PlayerUnit->TryAttackPoint(target->pX, target->pY, target->pZ, KeptSkillReach.range,
                                      KeptSkillReach.kind);
}

// Life never drops below 1 here, so a drain cannot kill: 30 life less 50 leaves 1. The value
// returned is read back after the change.
int DrainPlayerLife(int amount) {
    const int life = GetPlayerLife() - amount;
    SetPlayerLife(life < 1 ? 1 : life);
    return GetPlayerLife();
}

// Returns 1 when the step is finished and 0 when it is left to the plain attack or could not
// begin.
int UseTargetSkill(SkillRecord* record, smUNIT* target) {
    smUNIT* player = PlayerUnit;
    if (!player) return 0;
    // Cleared before the tests, so a refused use does not leave the word of an earlier skill on
    // the player.
    player->motionEvent = 0;
    if (!record || !target) return 0;
    // Outside the player-attack mode only monsters are accepted, except for the listed party
    // skills.
    if (!PlayersMayBeAttacked(player) && target->smCharInfo.kind != UNIT_KIND_MONSTER &&
        !IsPartySkill(record->dwCode))
        return 0;
    const bool left = IsLeftSkill(record);
    if (!CanUseSkill(record) || record->nLevel > SKILL_LEVEL_MAX)
        return left && FaceTargetInReach(target) ? 0 : 1;
    // The use handler is called without arguments, so the current skill and the target id are put
    // in place before ByGroup can run it.
    lpCurrentSkill = record;
    const Use use = MakeUse(record, target);
    record->dwTargetId = static_cast<int32_t>(target->serverId);

    const TargetResult result = ByGroup(use);
    if (result == TARGET_DONE) return 1;
    // A fallback on the right button, or with the target out of reach, ends here. One that passes
    // goes on exactly as TARGET_CLASS does.
    if (result == TARGET_FALLBACK && (!left || !FaceTargetInReach(target))) return 1;
    const int cls = ClassOf(player);
    // The player's class decides here, not the group of the skill code. Only a result of 1 ends
    // the step.
    if ((cls == CLASS_ASSASSIN || cls == CLASS_SHAMAN || cls == CLASS_MARTIAL_ARTIST) &&
        UseClassTargetSkill(use) == 1)
        return 1;
    const int motion = MotionState(player);
    // An attack or skill motion already running is left alone; in any other motion the player is
    // turned to the target for the plain attack.
    if (motion != MOTION_ATTACK && motion != MOTION_SKILL) FaceTargetInReach(target);
    return 0;
}

// Returns the reach in 1/256 map units, or 0 to keep the default. The range and kind are stored
// before the record is tested, so a null record still updates what FaceTargetInReach uses.
int GetSkillRange(SkillRecord* record, int range, int kind) {
    KeptSkillReach.range = range;
    KeptSkillReach.kind = kind;
    if (!record) return 0;
    const int level = record->nLevel;
    const int step = level - 1;
    // The reaches that hold at level 0 too.
    switch (record->dwCode) {
    case 0x08020003:
        return 140 * MAP;
    case 0x05040003:
        return 120 * MAP;
    case 0x06010001:
        return 110 * MAP;
    case 0x06040002:
    case 0x07040004:
        return 200 * MAP;
    case 0x07010002:
        return 170 * MAP;
    case 0x07010003:
        return 210 * MAP;
    case 0x07010004:
    case 0x07020002:
        return 160 * MAP;
    case 0x07040001:
    case 0x07100002:
        return 230 * MAP;
    case 0x07010001:
        return 180 * MAP;
    default:
        break;
    }
    // The reaches below count steps from level 1, and at level 0 the step would be -1.
    if (!level) return 0;
    // Mend: a per-level reach was read at the level unbounded, past the table's ten entries for a
    // stored level above 10; ByLevel reads none there, so such a skill keeps the default reach.
    int reach = 0;
    switch (record->dwCode) {
    case 0x01010002:
        return 3 * MAP * ByLevel({{50, 53, 56, 59, 62, 64, 66, 68, 70, 72}}, level);
    case 0x01020004:
        return 140 * MAP;
    case 0x02100002:
        return 190 * MAP;
    case 0x03020002:
        // Grows from 50 units at level 1 to 77 at level 10, but replaces the default only when it
        // is not shorter. With a range of 60 units, level 1 returns 0 and level 5 returns 62
        // units. The computed reach is kept either way.
        reach = MAP * (50 + 3 * step);
        KeptSkillReach.extended = reach;
        return reach >= range ? reach : 0;
    case 0x03020004:
        // Lengthens the part of the range above 12800 by 30 percent, and 8 more per level. A range
        // of 25600 at level 1 gives 25600 + 12800 * 30 / 100 = 29440.
        reach = range + (range - 12800) * (30 + 8 * step) / 100;
        KeptSkillReach.extended = reach;
        return reach;
    case 0x04040004:
        return range + MAP * (30 + 4 * step);
    case 0x04080003:
        return range + MAP * (10 + 5 * step);
    case 0x04100001:
        return range + 300 * MAP;
    case 0x04100002:
        return range + MAP * (20 + 5 * step);
    case 0x05010001:
        reach = MAP * (80 + 4 * step);
        KeptSkillReach.extended = reach;
        return reach >= range ? reach : 0;
    case 0x06040004:
    case 0x06100004:
        // The two skills differ only in their base: level 1 adds 10 or 20 units, level 10 adds 55
        // or 65.
        reach = range + MAP * ((record->dwCode == 0x06040004 ? 10 : 20) + 5 * step);
        KeptSkillReach.extended = reach;
        return reach;
    case 0x06100001:
    case 0x08010002:
        return 200 * MAP;
    case 0x08010004:
        return MAP * (163 + 3 * step);
    case 0x08020002:
        return MAP * (170 + 4 * step);
    case 0x08020004:
        return MAP * (185 + 5 * step);
    case 0x10010001:
        return 100 * MAP;
    case 0x10010004:
        return MAP * (50 + 3 * step);
    case 0x50010001:
        return 180 * MAP;
    case 0x50010002:
        return MAP * (163 + 3 * step);
    case 0x50020001:
    case 0x50080002:
        return MAP * (185 + 5 * step);
    case 0x50040004:
    case 0x50100002:
        return 150 * MAP;
    default:
        return 0;
    }
}

int PlayerSkillHitFrame(int eventWord, smUNIT* unit) {
    // A word without a level, or a unit without a target, has no further hit to send. The result
    // is 1 on every path, so it does not tell whether a hit went out.
    if (!unit || !EventLevelOf(eventWord) || !unit->actionTarget) return 1;
    smUNIT* target = unit->actionTarget;
    // Level and event come from the word, not from a skill record, so they are those the motion
    // was started with. The class is needed as well because classes share event numbers: 27
    // belongs to skills of both the Fighter and the Pikeman.
    const int event = EventCodeOf(eventWord), level = EventLevelOf(eventWord);
    const int cls = ClassOf(unit);
    // A hit on a dead target sends nothing and ends the repeats.
    const auto alive = [&] {
        if (target->smCharInfo.life != 0) return true;
        unit->motionRepeatCount = 0;
        return false;
    };
    // The rolled single attack: attack state 0 and the hit's worth on success, -1 on failure.
    const auto rolled = [&](bool drain) {
        const int damage = SendSingleAttack(target, 0, 0, 0, 0, eventWord, 1);
        if (!damage) {
            unit->attackResult = -1;
            return;
        }
        unit->attackResult = 0;
        if (drain) DrainPlayerLife(RavingDrainPerMille(level) * unit->smCharInfo.lifeMax / 1000);
        SetHitExpValue(target, damage);
    };
    const auto area = [&](int radius) {
        // The selection fills the list that the next call sends, both centred on the target.
        SelectAreaTargets(target->pX, target->pY, target->pZ, radius, 0);
        SendAreaAttack(target->pX, target->pY, target->pZ, target, 0, 0, 0, 0, eventWord);
    };
    if (cls == CLASS_FIGHTER && event == 26) {
        if (!alive()) return 1;
        rolled(true);
        PlayerSkillState.holdCounter = RAVING_HOLD;
        // Positions are divided down because FaceTo is given whole map units.
        unit->FaceTo(target->pX / MAP, target->pZ / MAP);
    } else if (cls == CLASS_ARCHER && event == 44) {
        if (!alive()) return 1;
        rolled(false);
        unit->FaceTo(target->pX / MAP, target->pZ / MAP);
    } else if (cls == CLASS_ARCHER && event == 58) {
        if (!alive()) return 1;
        // Variant 0 repeats the single attack without a roll, variant 1 the area attack with the
        // radius of 75 used at the start.
        if (EventVariantOf(eventWord) == 0)
            unit->attackResult = SendSingleAttack(target, 0, 0, 0, 0, eventWord, 0) ? 0 : -1;
        else if (EventVariantOf(eventWord) == 1)
            area(75);
    } else if (cls == CLASS_ARCHER && event == 60) {
        // The life of the target is not tested, since the attack covers the units around its
        // position as well.
        area(82 + 2 * (level - 1));
    } else if (cls == CLASS_PIKEMAN && event == 27) {
        if (!alive()) return 1;
        rolled(false);
    } else if (cls == CLASS_ATALANTA && event == 61) {
        // The box is laid out from the unit and the attack is sent from its position with no
        // primary target.
        SelectTargetsInBox(unit, -30, 0, 30, 340, 0);
        SendAreaAttack(unit->pX, unit->pY, unit->pZ, nullptr, 0, 0, 0, 0, eventWord);
    }
    return 1;
}

int ApplySkillWeaponTint(int eventWord) {
    struct Tint {
        int classCode, event;
        int32_t red, green, blue;
        int result;
    };
    // A row needs both class and event to match. The Pikeman's event 60 adds its tint yet returns
    // 0, the same result as no match.
    static constexpr Tint Tints[] = {
        {CLASS_FIGHTER, 26, 256, -64, -64, 1}, {CLASS_FIGHTER, 27, 256, 256, -64, 1},
        {CLASS_FIGHTER, 42, 256, -64, 256, 1}, {CLASS_FIGHTER, 43, -64, 256, 128, 1},
        {CLASS_PIKEMAN, 27, 256, -64, 256, 1}, {CLASS_PIKEMAN, 60, 256, -64, -64, 0},
    };
    // Without player info the class is 0, which no row has, so nothing is tinted.
    const int cls = PlayerInfo ? PlayerInfo->classCode : 0;
    for (const Tint& t : Tints) {
        if (t.classCode != cls || t.event != EventCodeOf(eventWord)) continue;
        // The amounts are added to the tint already there, so a second call for the same word adds
        // them again.
        WeaponGlowTint[0] += t.red;
        WeaponGlowTint[1] += t.green;
        WeaponGlowTint[2] += t.blue;
        return t.result;
    }
    return 0;
}
