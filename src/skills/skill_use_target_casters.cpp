// The target rows of the Knight, Atalanta, Priestess and Magician, with their party skills, and
// the own functions of the Assassin, Shaman and Martial artist.
#include "skills/skill_use.h"

#include "protocol/combat_relays.h"
#include "base/random_range.h"
#include "base/shell_state.h"
#include "effects/master/live_effects.h"
#include "effects/master/skill_effects.h"
#include "interface/interface_states.h"
#include "net/area_links.h"
#include "messages/attack_messages.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "messages/skill_requests.h"
#include "skills/skill_codes.h"
#include "skills/skill_costs.h"
#include "skills/skill_services.h"
#include "skills/skill_use_steps.h"
#include "units/player_skill_state.h"
#include "units/unit.h"
#include "gamedata/unit_info.h"
#include "world/play_rules.h"
#include "world/play_state.h"

namespace skill_use {

namespace {

// This is both the number of hit rolls Split javelin makes and the largest count it can put in the
// event word's variant bits.
constexpr int SPLIT_JAVELINS = 3;
constexpr int ENCHANT_ELEMENTS = 3;

// Vis Tenus takes no hold of these monsters (0: a player).
constexpr int VisTenusImmune[] = {0,    4880, 5632, 5760,  6192,  6320,  8624,  8656,  8800,
                                  8967, 9031, 9039, 20496, 20512, 20513, 20514, 20515, 20528};

// A result other than exactly 1 counts as a refusal, so a new handler has to return 1 for its row
// to go on. The rows call this last in their conditions, after the tests on the target and the
// level, so a use turned down by those tests does not run the handler.
bool Handler(const Use& u) {
    return RunUseHandler(u.record) == 1;
}

bool IsPlayerTarget(const Use& u) {
    return u.target->smCharInfo.kind == UNIT_KIND_PLAYER;
}

bool EffectOnTarget(const Use& u, uint32_t kind) {
    return HasCharEffectCode(u.target, static_cast<int>(kind)) != 0;
}

// The tests run from cheap to costly: the player's own mark first, then the target kind, then the
// scan of the code list. A monster whose code is not listed can be held, so new immune monsters
// must be added to the list by hand.
bool VisTenusHolds(const Use& u) {
    if (PlayerSkillState.visTenusMark || IsPlayerTarget(u)) return false;
    for (int code : VisTenusImmune)
        if (u.target->smCharInfo.monsterCode == code) return false;
    return true;
}

// Holy Mind's message on the area link: the kind, its strength, the target and the caster.
void SendHolyMind(const Use& u) {
    const sSKILL_ON_UNIT m = MakeHolyMind(HolyMindValue(u.level), static_cast<int32_t>(u.target->serverId),
                                          static_cast<int32_t>(u.player->serverId));
    LinkSend(GetAreaConnection(), &m, sizeof m, 1);
}

// The steps that end "then F": the step falls back after them.
TargetResult ThenFallback() {
    return TARGET_FALLBACK;
}

// "tail": the event word with the level, the effects with the target, the skill motion, speed 70.
void Tail(const Use& u, int event) {
    // The motion is set before the speed, the order nearly every row here follows. A row that
    // needs another speed calls the two steps itself instead of using this.
    SkillMotion(u, u.Word(event));
    SetMotionSpeed(u.player, CLASS_FUNCTION_SPEED);
}

// Returns 0 for a code it does not list and 1 for one it does, also when the level is 0 or the
// handler refuses. The 1 says that the code belongs here, not that an attack was started.
int Assassin(const Use& u) {
    const uint32_t code = u.record->dwCode;
    struct Attack {
        uint32_t code;
        int event;
    };
    // The event follows from the code in this table and in the two below: 26, 42, 58, 74 or 90 for
    // the groups 01, 02, 04, 08 and 10, plus the last digit less one. So 0x10080004 gives 74 + 3 =
    // 77. The target rows further down do not all keep to this: 0x05010004 uses 28 and 0x08020002
    // uses 42.
    static constexpr Attack Tails[] = {{0x10010001, 26}, {0x10010002, 27}, {0x10010004, 29},
                                       {0x10020001, 42}, {0x10080001, 74}, {0x10080004, 77},
                                       {0x10100002, 91}, {0x10100004, 93}};
    // These codes are answered with 1 before the level and the handler are looked at, so using one
    // on a target does nothing here.
    static constexpr uint32_t Others[] = {0x10010003, 0x10020002, 0x10020003, 0x10020004, 0x10040003,
                                          0x10040004, 0x10080002, 0x10080003, 0x10100001};
    for (uint32_t other : Others)
        if (code == other) return 1;
    // Three attacks have no place in the table because their motion speed comes from the player
    // and not from the fixed speed of the tail.
    const bool known = code == 0x10040001 || code == 0x10040002 || code == 0x10100003;
    const Attack* tail = nullptr;
    for (const Attack& a : Tails)
        if (a.code == code) tail = &a;
    if (!tail && !known) return 0;
    // The level is tested first, so an unlearned skill does not reach its handler.
    if (!u.level || !Handler(u)) return 1;
    if (tail) {
        Tail(u, tail->event);
        if (code == 0x10080004) Single(u, false, AFTER_NONE); // Pasting Shadow
        return 1;
    }
    // The last branch needs no test of its own: with the table hits gone, 0x10100003 is the one
    // code left.
    const int event = code == 0x10040001 ? 58 : code == 0x10040002 ? 59 : 92;
    SkillMotion(u, u.Word(event));
    // The first of the three takes the plain player speed, the other two the speed with a bonus of
    // 1.
    SetMotionSpeed(u.player, code == 0x10040001 ? PlayerMotionSpeed(u) : PlayerMotionSpeedBonus(u, 1));
    return 1;
}

int MartialArtist(const Use& u) {
    const uint32_t code = u.record->dwCode;
    struct Attack {
        uint32_t code;
        int event;
    };
    static constexpr Attack Tails[] = {{0x20010001, 26}, {0x20010003, 28}, {0x20010004, 29}, {0x20020003, 44},
                                       {0x20040002, 59}, {0x20040003, 60}, {0x20080001, 74}, {0x20080003, 76},
                                       {0x20080004, 77}, {0x20100003, 92}, {0x20020002, 43}};
    // These three are claimed before the handler is reached, so they do nothing on a target.
    if (code == 0x20040001 || code == 0x20080002 || code == SKILL_HARD_TRAINING) return 1;
    const Attack* tail = nullptr;
    for (const Attack& a : Tails)
        if (a.code == code) tail = &a;
    // Both codes share the slower motion below, but the script on the target and the single hit
    // belong to the heel kick alone.
    const bool heelkick = code == 0x20040004, hawk = code == 0x20100002;
    if (!tail && !heelkick && !hawk) return 0;
    if (!u.level || !Handler(u)) return 1;
    if (tail) {
        // This script starts on the player before the tail sets the motion, while the heel kick's
        // script below starts on the target.
        if (code == 0x20020002) StartScriptOnChar("Skill2_MartialArtist_Patriot_Start", u.player, code);
        Tail(u, tail->event);
        return 1;
    }
    if (heelkick) StartScriptOnChar("Skill3_MartialArtist_Jumping_HeelKick1", u.target, code);
    SkillMotion(u, u.Word(heelkick ? 61 : 91));
    const int speed = PlayerMotionSpeed(u);
    // A fifth is taken off in whole numbers, and the part removed is rounded down: a speed of 90
    // becomes 90 - 18 = 72, and 103 becomes 103 - 20 = 83.
    SetMotionSpeed(u.player, speed - speed * 20 / 100);
    if (heelkick) Single(u, false, AFTER_NONE);
    return 1;
}

int Shaman(const Use& u) {
    const uint32_t code = u.record->dwCode;
    struct Attack {
        uint32_t code;
        int event;
    };
    static constexpr Attack Attacks[] = {{0x50010001, 26}, {0x50010002, 27}, {0x50020001, 42},
                                         {0x50020002, 43}, {0x50040003, 60}, {0x50040004, 61},
                                         {0x50080002, 75}, {0x50100002, 91}, {0x50100003, 92}};
    static constexpr uint32_t SelfSkills[] = {0x50010003, 0x50020003, 0x50020004, 0x50040001, 0x50040002,
                                              0x50080001, 0x50080003, 0x50080004, 0x50100001};
    // Skills listed here are claimed without a handler call, so aiming one at a target starts
    // nothing in this function.
    for (uint32_t self : SelfSkills)
        if (code == self) return 1;
    for (const Attack& a : Attacks) {
        if (a.code != code) continue;
        // The plain attack that follows on the left button carries the word the tail sets, so
        // the attack starts first: once the skill motion runs no attack can start.
        const bool attacks = IsLeftSkill(u.record) && FaceTargetInReach(u.target);
        // The tail runs whether or not the plain attack has started. With level 0 or a refused
        // handler the tail is left out, but the result still depends on the plain attack alone.
        if (u.level && Handler(u)) Tail(u, a.event);
        // After a plain attack the answer is 0, the same as for a code that is not listed.
        // FaceTargetInReach is called just for the left-button skill, so a skill on the other
        // button ends with 1 and does not turn the player here.
        return attacks ? 0 : 1;
    }
    return 0;
}

} // namespace

// A refused handler gives TARGET_FALLBACK in the groups 0501 to 0504 and TARGET_DONE in the groups
// 0508 and 0510. Keep that split when adding a row, because the two results tell the caller
// different things.
TargetResult Knight(const Use& u) {
    switch (u.record->dwCode) {
    // These codes end here with no handler call, no motion and no attack.
    case 0x05010002:
    case 0x05020001:
    case 0x05020004:
    case 0x05040002:
    case 0x05080002:
    case 0x05080003:
        return TARGET_DONE;
    case 0x05010001: // Sword Blast
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(26));
        // The size that grows with the level is 80 + 50 = 130 at level 1 and 80 + 36 + 50 = 166 at
        // level 10.
        Box(u, 40, 80 + 4 * (u.level - 1) + 50, u.target, false);
        return TARGET_DONE;
    case 0x05010004: // Double Crash
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(28));
        // With level 0 the motion still plays, but no attack is sent.
        if (u.level) Single(u, true, AFTER_EXP_OR_STOP);
        return TARGET_DONE;
    case 0x05020002: // Brandish
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(43));
        // The area is centred on the target's position, not the player's, and its size goes from
        // 70 at level 1 to 88 at level 10.
        Area(u, u.target->pX, u.target->pY, u.target->pZ, 70 + 2 * (u.level - 1), nullptr, false);
        return TARGET_DONE;
    case 0x05020003: { // Piercing
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        const int word = u.Word(44);
        // The motion is started in two steps instead of through SkillMotion, which lets the
        // effects start with no target given.
        StartEffects(u, word, nullptr);
        SetSkillMotion(u, word);
        // The raise is a named object so that it lives until the end of the case and covers the
        // attack sent below. Written as a temporary it would end at its own semicolon, before Box
        // runs. The value is 40 at level 1 and 130 at level 10.
        RatingRaise raise(u, 40 + 10 * (u.level - 1));
        Box(u, 40, 140, nullptr, true);
        return TARGET_DONE;
    }
    case 0x05040003: // Holy Incantation
        // The undead test stands before the handler, so other targets are refused without running
        // it.
        if (u.target->smCharInfo.unitSubtype != UNIT_SUBTYPE_UNDEAD || !Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(59));
        return TARGET_DONE;
    case 0x05040004: { // Grand Cross
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(60));
        SetMotionSpeed(u.player, PlayerMotionSpeedBonus(u, 1));
        // The percentage goes from 35 at level 1 to 80 at level 10. As in the other rows with a
        // raise, the object must be made before the attack call and stay in scope across it.
        RatingRaise raise(u, RatingRaise::Percent(u, 35 + 5 * (u.level - 1)));
        Single(u, true, AFTER_EXP_OR_STOP);
        return TARGET_DONE;
    }
    case 0x05080001: // Sword of Justice: the target joins the box's list
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(74));
        // The selection comes first, then the target is added, and SendListed closes the row so
        // that it works on the complete list. The far edge is 130 + 40 = 170 at level 1 and 215 at
        // level 10.
        SelectTargetsInBox(u.player, -70, 0, 70, 130 + 5 * (u.level - 1) + 40, 1);
        AddAttackTarget(u.target);
        SendListed(u, u.player->pX, u.player->pY, u.player->pZ, nullptr);
        return TARGET_DONE;
    case 0x05080004: { // Devine piercing
        if (!Handler(u)) return TARGET_DONE;
        const int word = u.Word(77);
        StartEffects(u, word, u.target);
        // Levels 1 to 4 give 3 hits, 5 to 8 give 5, and 9 and 10 give 7. Three hits use the
        // ordinary motion of the word, five take motion 144 and seven take 145, while the event
        // word stays the same.
        const int hits = ByLevel({{3, 3, 3, 3, 5, 5, 5, 5, 7, 7}}, u.level);
        if (hits < 5)
            SetSkillMotion(u, word);
        else
            SetSkillMotionAs(u, hits == 7 ? 145 : 144, word);
        Single(u, true, AFTER_STOP);
        // The speed is set after the attack is sent here, whereas most rows set it right after the
        // motion.
        SetMotionSpeed(u.player, MotionSpeedOf(7));
        return TARGET_DONE;
    }
    case 0x05100001: { // Soul Breaker
        if (!Handler(u)) return TARGET_DONE;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(90));
        SetMotionSpeed(u.player, 100);
        // The percentage is 40 at level 1 and 85 at level 10.
        RatingRaise raise(u, RatingRaise::Percent(u, 40 + 5 * (u.level - 1)));
        Single(u, true, AFTER_STOP);
        return TARGET_DONE;
    }
    case 0x05100003: // Saint Blade
        if (!Handler(u)) return TARGET_DONE;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(92));
        SetMotionSpeed(u.player, PlayerMotionSpeedBonus(u, 1));
        Single(u, true, AFTER_NONE);
        return TARGET_DONE;
    default: // Holy Benedic and the codes of no row
        return TARGET_CLASS;
    }
}

// The javelins that take a line of sight and a learned level before their handler.
bool Javelin(const Use& u, TargetResult* refused) {
    // The two refusals differ: a blocked line ends the use with TARGET_DONE, while level 0 or a
    // refused handler falls back. The line is tested first, so a blocked throw does not run the
    // handler. The output is written just on failure and must be read only then.
    if (!LineToTarget(u)) {
        *refused = TARGET_DONE;
        return false;
    }
    if (!u.level || !Handler(u)) {
        *refused = TARGET_FALLBACK;
        return false;
    }
    return true;
}

TargetResult Atalanta(const Use& u) {
    TargetResult refused = TARGET_DONE;
    switch (u.record->dwCode) {
    case 0x06020001:
    case 0x06080001:
    case 0x06080003:
    case 0x06100003:
        return TARGET_DONE;
    case 0x06010001: // Shield Strike
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(26));
        SetMotionSpeed(u.player, 90);
        Box(u, 50, 160, nullptr, false);
        return TARGET_DONE;
    case 0x06010002: { // Farina
        if (!Javelin(u, &refused)) return refused;
        FaceTargetInReach(u.target);
        AttackMotion(u, u.Word(27));
        SetMotionSpeed(u.player,
                       PlayerMotionSpeedBonus(u, ByLevel({{1, 1, 1, 1, 2, 2, 2, 2, 2, 2}}, u.level)));
        // The character's own level is added to the skill's part: skill level 5 on a level 60
        // character gives 30 + 40 + 60 = 130.
        RatingRaise raise(u, 30 + 10 * (u.level - 1) + u.player->smCharInfo.level);
        Single(u, true, AFTER_EXP_OR_STOP);
        return TARGET_DONE;
    }
    case 0x06010004: // Bigger Spear
        if (!Javelin(u, &refused)) return refused;
        FaceTargetInReach(u.target);
        AttackMotion(u, u.Word(28));
        Single(u, true, AFTER_EXP_OR_STOP);
        return TARGET_DONE;
    case 0x06020002: { // Twist Javelin
        if (!Javelin(u, &refused)) return refused;
        FaceTargetInReach(u.target);
        AttackMotion(u, u.Word(43));
        // The percentage is 10 at level 1 and 10 + 108 = 118 at level 10.
        RatingRaise raise(u, RatingRaise::Percent(u, 10 + 12 * (u.level - 1)));
        Single(u, true, AFTER_EXP_OR_STOP);
        return TARGET_DONE;
    }
    case 0x06020003: // Soul Sucker
        if (!Handler(u)) return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(44));
        SetMotionSpeed(u.player, 90);
        Box(u, 30, 200, nullptr, false);
        return TARGET_DONE;
    case 0x06020004: // Fire Javelin
        if (!Javelin(u, &refused)) return refused;
        FaceTargetInReach(u.target);
        AttackMotion(u, u.Word(45));
        Single(u, false, AFTER_NONE);
        return TARGET_DONE;
    case 0x06040001: { // Split javelin: each of three javelins rolls the hit chance on its own
        if (!Javelin(u, &refused)) return refused;
        FaceTargetInReach(u.target);
        // The values are negative up to level 4, so low levels lower the rating and level 5 is the
        // first to raise it. The object is made before CalcHitRate so that the chance is worked
        // out while the change is in place.
        RatingRaise raise(u, ByLevel({{-10, -7, -4, -1, 2, 5, 8, 12, 16, 20}}, u.level));
        const int chance = CalcHitRate(u.target->smCharInfo.level, u.target->smCharInfo.defence);
        int hits = 0;
        for (int i = 0; i < SPLIT_JAVELINS; ++i)
            if (RandomRange(0, 99) < chance) ++hits;
        // When all three miss, the row ends with a result of -1 and neither sends an attack nor
        // starts a motion, although the handler has already run.
        if (!hits) {
            u.player->attackResult = -1;
            return TARGET_DONE;
        }
        // The shift binds tighter than the or, so the hit count of 1 to 3 lands in the variant
        // bits above the event word.
        const int word = u.Word(58) | hits << EVENT_VARIANT_SHIFT;
        // Single is called before SkillMotion in this row, so the word is stored by hand first.
        // Without this the field would still hold the previous word while the attack is sent.
        u.player->motionEvent = word;
        Single(u, false, AFTER_NONE, hits);
        SkillMotion(u, word);
        const int speed = PlayerMotionSpeedBonus(u, 1);
        SetMotionSpeed(u.player, speed - speed * 20 / 100);
        return TARGET_DONE;
    }
    case SKILL_TRIUMPH_OF_VALHALLA: // on a party member
        // Either of the two effects on the target blocks the skill. Both are tested before the
        // handler, so a member who already has one causes no handler call.
        if (!IsPlayerTarget(u) || EffectOnTarget(u, SKILL_TRIUMPH_OF_VALHALLA) ||
            EffectOnTarget(u, SKILL_HELL_OF_VAHALLA) || !Handler(u))
            return TARGET_FALLBACK;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(59));
        return TARGET_DONE;
    case 0x06040003: // Lightning javelin
        if (!Javelin(u, &refused)) return refused;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(60));
        Area(u, u.target->pX, u.target->pY, u.target->pZ, 100, u.target, false);
        return TARGET_DONE;
    case 0x06040004: { // Storm javelin
        if (!Javelin(u, &refused)) return refused;
        FaceTargetInReach(u.target);
        // The word is built once and shared by the effects and the motion, since the box attack is
        // sent between the two.
        const int word = u.Word(61);
        StartEffects(u, word, u.target);
        Box(u, 30, 340, nullptr, false);
        SetSkillMotion(u, word);
        SetMotionSpeed(u.player, PlayerMotionSpeed(u), 2);
        return TARGET_DONE;
    }
    case 0x06080002: // X Rage
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(75));
        // The size is 100 at level 1 and 145 at level 10, around the target's position.
        Area(u, u.target->pX, u.target->pY, u.target->pZ, 100 + 5 * (u.level - 1), nullptr, false);
        return TARGET_DONE;
    case 0x06080004: // Venchence
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(77));
        SetMotionSpeed(u.player, MotionSpeedOf(6));
        Single(u, true, AFTER_STOP);
        return TARGET_DONE;
    case 0x06100001: // Talaria on a party member
        if (!IsPlayerTarget(u) || EffectOnTarget(u, 0x06100001) || !Handler(u)) return TARGET_FALLBACK;
        SkillMotion(u, u.Word(90));
        SetMotionSpeed(u.player, 70);
        // The cast message takes the bare event number and the level as separate values, not the
        // combined word the motion uses. Keep this number equal to the one given to Word above.
        SendSkillCast(90, u.level, static_cast<int>(u.target->serverId), 0);
        return TARGET_DONE;
    case 0x06100002: // Galaxy Coup
        if (!Javelin(u, &refused)) return refused;
        FaceTargetInReach(u.target);
        SkillMotion(u, u.Word(91));
        SetMotionSpeed(u.player, PlayerMotionSpeed(u));
        return TARGET_DONE;
    case 0x06100004: // Snippy Fear
        if (!u.level || !Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(93));
        SetMotionSpeed(u.player, MotionSpeedOf(8));
        Single(u, true, AFTER_STOP);
        return TARGET_DONE;
    default:
        return TARGET_CLASS;
    }
}

TargetResult Priestess(const Use& u) {
    switch (u.record->dwCode) {
    case 0x07020002:
    case 0x07020003:
    case 0x07020004:
    case 0x07040002:
    case 0x07040003:
    case 0x07080002:
    case 0x07080004:
    case 0x07100003:
    case 0x07100004:
        return TARGET_DONE;
    case 0x07010001: // Healing on a party member: an attack without the roll
        if (!Handler(u)) return TARGET_FALLBACK;
        SkillMotion(u, u.Word(26));
        SetMotionSpeed(u.player, 70);
        // The fourth and fifth arguments carry the weapon's minimum and maximum attack here. Split
        // javelin passes its hit count in the fourth place, so the meaning of that argument
        // depends on the skill.
        Single(u, false, AFTER_NONE, u.weaponMin, u.weaponMax);
        return ThenFallback();
    case 0x07010002: // Holy Bolt
        if (!Handler(u)) return TARGET_FALLBACK;
        SkillMotion(u, u.Word(27));
        SetMotionSpeed(u.player, MotionSpeedOf(8));
        Single(u, false, AFTER_EXP_OR_STOP, u.weaponMin, u.weaponMax);
        return TARGET_DONE;
    case 0x07010003: { // Multi Spark
        if (!Handler(u)) return TARGET_FALLBACK;
        // The number of sparks is rolled between half the most plus one and the most: a most of 2
        // always gives 2, 3 gives 2 or 3, and 4 gives 3 or 4. The number travels in the variant
        // bits of the event word.
        const int most = ByLevel({{2, 2, 2, 2, 3, 3, 3, 3, 4, 4}}, u.level);
        const int sparks = RandomRange(most / 2 + 1, most);
        SkillMotion(u, u.Word(28) | sparks << EVENT_VARIANT_SHIFT);
        SetMotionSpeed(u.player, MotionSpeedOf(8));
        Single(u, false, AFTER_EXP, u.weaponMin, u.weaponMax);
        return ThenFallback();
    }
    case 0x07010004: // Holy Mind
        if (!Handler(u)) return TARGET_FALLBACK;
        SkillMotion(u, u.Word(29));
        SetMotionSpeed(u.player, 70);
        SendHolyMind(u);
        return ThenFallback();
    case 0x07040001: // Vigor Ball
        if (!Handler(u)) return TARGET_FALLBACK;
        SkillMotion(u, u.Word(58));
        SetMotionSpeed(u.player, MotionSpeedOf(7));
        // This row sends no attack itself; it starts the motion and leaves a hit value of 1 on the
        // target.
        SetHitExpValue(u.target, 1);
        return TARGET_DONE;
    case SKILL_VIRTUAL_LIFE: // on a party member
        if (!IsPlayerTarget(u) || EffectOnTarget(u, SKILL_VIRTUAL_LIFE) || !Handler(u))
            return TARGET_FALLBACK;
        SkillMotion(u, u.Word(61));
        SendSkillCast(61, u.level, static_cast<int>(u.target->serverId), 0);
        return TARGET_DONE;
    default:
        return TARGET_CLASS;
    }
}

TargetResult Magician(const Use& u) {
    switch (u.record->dwCode) {
    case 0x08010001:
    case 0x08010003:
    case 0x08040001:
    case 0x08040002:
    case 0x08040003:
    case 0x08040004:
    case 0x08080001:
    case 0x08080003:
        return TARGET_DONE;
    case 0x08010002: // Fire Bolt
    case 0x08020004: // Death Ray
        if (!Handler(u)) return TARGET_FALLBACK;
        SkillMotion(u, u.Word(u.record->dwCode == 0x08010002 ? 27 : 44));
        SetMotionSpeed(u.player, 100);
        Single(u, false, AFTER_EXP, u.weaponMin, u.weaponMax);
        return ThenFallback();
    case 0x08010004: // Fire Ball
    case 0x08020002: // Watorado
        if (!Handler(u)) return TARGET_FALLBACK;
        SkillMotion(u, u.Word(u.record->dwCode == 0x08010004 ? 29 : 42));
        SetMotionSpeed(u.player, u.record->dwCode == 0x08010004 ? 100 : 90);
        Area(u, u.target->pX, u.target->pY, u.target->pZ, 70 + 2 * (u.level - 1), u.target, false,
             u.weaponMin, u.weaponMax);
        return ThenFallback();
    case 0x08020003: { // Enchant Weapon on a party member
        // The target must be a player who holds a weapon and has no weapon enchantment running.
        // These tests come before the handler, and a failure of any of the four also clears the
        // current target, which no other row in these functions does.
        if (!IsPlayerTarget(u) || IsWeaponEnchantState(u.target->statusKind) || !u.target->weaponCode ||
            !Handler(u)) {
            ClearTarget();
            return TARGET_FALLBACK;
        }
        // The element is 0, 1 or 2 and goes into the variant bits of the word, so the motion event
        // itself says which one was rolled.
        const int element = RandomRange(0, ENCHANT_ELEMENTS - 1);
        SkillMotion(u, u.Word(43) | element << EVENT_VARIANT_SHIFT);
        SetMotionSpeed(u.player, 90);
        return TARGET_DONE;
    }
    case 0x08080002: // Frame Wave
        if (!Handler(u)) return TARGET_DONE;
        SkillMotion(u, u.Word(75));
        Box(u, 60, 340, nullptr, false, u.weaponMin, u.weaponMax);
        return TARGET_DONE;
    case 0x08100002: // Vis Tenus: its cost is taken only when it holds the target
        if (!Handler(u)) return TARGET_DONE;
        // This test comes after the handler and before the payment, so a target that cannot be
        // held is turned down with no PaySkillCost call and no motion.
        if (!VisTenusHolds(u)) return TARGET_FALLBACK;
        PaySkillCost(u.record);
        SkillMotion(u, u.Word(91));
        SetMotionSpeed(u.player, 70);
        return TARGET_DONE;
    case SKILL_THIRD_ANIMA: // on a party member
        if (!IsPlayerTarget(u) || u.target->thirdAnimaMark || !Handler(u)) return TARGET_FALLBACK;
        SkillMotion(u, u.Word(93));
        SetMotionSpeed(u.player, 70);
        // The last value is the caster's learned Spirit elemental level, where the other party
        // casts here send 0. Third Anima's boost is worked out from a Spirit elemental level as
        // well as from its own.
        SendSkillCast(93, u.level, static_cast<int>(u.target->serverId),
                      SkillWindow::GetSkillLevel(SKILL_SPIRIT_ELEMENTAL));
        return TARGET_DONE;
    default:
        return TARGET_CLASS;
    }
}

// A class without a function here gives 0, the same answer as a code its function does not list.
int UseClassTargetSkill(const Use& u) {
    switch (u.player->smCharInfo.classCode) {
    case CLASS_ASSASSIN:
        return Assassin(u);
    case CLASS_SHAMAN:
        return Shaman(u);
    case CLASS_MARTIAL_ARTIST:
        return MartialArtist(u);
    default:
        return 0;
    }
}

} // namespace skill_use
