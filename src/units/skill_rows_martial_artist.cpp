// The Martial artist's skill rows.
#include "effects/master/class_skill_starters.h"
#include "effects/master/file_effects.h"
#include "effects/master/keep_effects.h"
#include "effects/master/skill_effects.h"
#include "engine/engine_math.h"
#include "messages/attack_messages.h"
#include "messages/skill_requests.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/skill_rows.h"
#include "units/unit.h"

#include <iterator>

using namespace skill_rows;

namespace {

// Plays the blows and buffs of one class's skills, mostly through named effect scripts started on
// the caster or the target. A blow runs its script and sound on the target and then attacks; a
// buff keeps an effect on the own character for the skill's duration. Skills with several hits use
// the running hit count to choose the script and to decide whether to strike. The table at the end
// binds skills to these handlers, several of which are templates filled in with a script name.
constexpr int CANNON_RAISE = 8192;
// These codes have names because they are used twice: as the skill's code in the table and as the
// code handed over with its kept effect. Both uses must stay equal for the effect to belong to its
// skill.
constexpr uint32_t RAGE_UP = 0x20020001, BULK_UP = 0x20040001, STEELERS = 0x20080002,
                   HARD_TRAINING = 0x20100004;

// Does not test use.target, so a handler has to return or skip the call when there is none.
void ScriptOnTarget(const SkillRowUse& use, const char* script) {
    StartScriptOnChar(script, use.target, 0);
}

template <const char* SCRIPT> void ScriptOnUnitCast(SkillRowUse& use) {
    StartScriptOnChar(SCRIPT, use.unit, 0);
}

// A blow: its script and sound at the target, then the own character's single attack with roll.
template <const char* SCRIPT, int SOUND> void BlowHit(SkillRowUse& use) {
    // Without a target nothing happens at all: no script, no sound and no attack.
    if (!use.target) return;
    ScriptOnTarget(use, SCRIPT);
    SoundAtTarget(use, SOUND);
    SingleAttack(use);
}

void HyperStraightHit(SkillRowUse& use) {
    if (!use.target) return;
    ScriptOnTarget(use, "Skill1_MartialArtist_HyperStraight");
    SoundAtTarget(use, 18514);
    // The object lives until the function returns and so spans the attack. It has to be a named
    // local: an unnamed temporary would be destroyed at its own semicolon, before SingleAttack
    // runs.
    const RaisedPower raised(use.unit, use.Value(0));
    SingleAttack(use);
}

// The buffs that keep their effect on the own character for the skill's duration.
void KeepOnOwn(SkillRowUse& use, const char* name, uint32_t code) {
    if (use.own) StartKeepSkillEffect(name, use.unit, use.Duration(), code);
}

// The sound and the closing script play for whichever unit used the skill; only the lasting effect
// is limited to the own character, inside KeepOnOwn.
void RageUpHit(SkillRowUse& use) {
    Sound(use, 18515);
    StartScriptOnChar("Skill2_MartialArtist_RageUp_End", use.unit, 0);
    KeepOnOwn(use, "Skill2_MartialArtist_RageUp_Keep", RAGE_UP);
}

void RushElbowHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    // A target is required even though the box below is laid out from the caster, so a thrust at
    // nobody strikes nobody.
    if (!use.target) return;
    StartRushElbowHit(u);
    SoundAtTarget(use, 18517);
    if (!use.own) return;
    SelectTargetsInBox(u, -50, 0, 50, 120, 1);
    AreaAttack(use, u->pX, u->pY, u->pZ, nullptr);
}

void BulkUpHit(SkillRowUse& use) {
    Sound(use, 18518);
    KeepOnOwn(use, "Skill3_MartialArtist_I_Bulk_Up_Keep", BULK_UP);
}

void TigerCannonHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (!t) return;
    const smVEC3 from = CastingFront(use.unit);
    // The shot ends 8192 above the target's position, while its start comes from the caster's
    // casting point.
    const smVEC3 to{t->pX, t->pY + CANNON_RAISE, t->pZ};
    StartTigerCannonShot(&from, &to);
    SoundAtTarget(use, 18519);
    SingleAttack(use);
}

void WarcryHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    // Only the first hit frame counts, so a motion with more of them does not repeat the script or
    // strike the area again.
    if (!t || use.HitCount() != 1) return;
    ScriptOnTarget(use, "Skill3_MartialArtist_WarCry_Hit");
    SoundAtTarget(use, 18520);
    if (!use.own) return;
    SelectAreaTargets(t->pX, t->pY, t->pZ, use.Value(2), 0);
    AreaAttack(use, t->pX, t->pY, t->pZ, nullptr);
}

// The combinations: a script per hit number (null: none), the first hit's sound at the target,
// then the attack.
void CombinationOf(SkillRowUse& use, const char* const* scripts, int count, int sound) {
    if (!use.target) return;
    // Hits are numbered from 1 and the scripts from 0, so hit 2 plays scripts[1]. A hit outside 1
    // to count plays nothing, which also keeps the index inside the array; count must therefore
    // not exceed the array's length. The attack itself is left to the callers, which have to test
    // the target again because this function returns nothing.
    const int hit = use.HitCount();
    if (hit == 1) SoundAtTarget(use, sound);
    if (hit >= 1 && hit <= count && scripts[hit - 1]) ScriptOnTarget(use, scripts[hit - 1]);
}

void CombinationHit(SkillRowUse& use) {
    static const char* const scripts[] = {
        "Skill4_MartialArtist_Combination_Jab", "Skill4_MartialArtist_Combination_Jab",
        "Skill4_MartialArtist_Combination_Uppercut", "Skill4_MartialArtist_Combination_Straight"};
    CombinationOf(use, scripts, 4, 18528);
    // The attack is not bound to the four scripts: a fifth hit would show no script but still
    // attack.
    if (use.target) SingleAttack(use);
}

void BodycheckHit(SkillRowUse& use) {
    static const char* const scripts[] = {"Skill4_MartialArtist_BodyCheckHit1",
                                          "Skill4_MartialArtist_BodyCheckHit2"};
    CombinationOf(use, scripts, 2, 18530);
    if (use.target) SingleAttack(use);
}

void TyphoonHit(SkillRowUse& use) {
    // The third hit repeats the second one's script, so the list needs three entries to match the
    // count of 3 passed below.
    static const char* const scripts[] = {"Skill4_MartialArtist_TyphoonHit1",
                                          "Skill4_MartialArtist_TyphoonHit2",
                                          "Skill4_MartialArtist_TyphoonHit2"};
    CombinationOf(use, scripts, 3, 18531);
    if (!use.target) return;
    // Built anew for each hit and gone when the handler returns, so the raise does not outlast one
    // attack.
    const RaisedPower raised(use.unit, use.Value(0));
    SingleAttack(use);
}

void HuntingHawkHit(SkillRowUse& use) {
    static const char* const scripts[] = {"Skill5_MartialArtist_HuntingHawkHit1",
                                          "Skill5_MartialArtist_HuntingHawkHit2",
                                          "Skill5_MartialArtist_HuntingHawkHit3"};
    CombinationOf(use, scripts, 3, 18532);
    if (use.target) SingleAttack(use);
}

void LineBreakingHit(SkillRowUse& use) {
    static const char* const scripts[] = {"Skill5_MartialArtist_LineBreakingHit1",
                                          "Skill5_MartialArtist_LineBreakingHit2"};
    smUNIT* t = use.target;
    if (!t) return;
    if (use.HitCount() == 1) Sound(use, 18533);
    // The count is tested before it is used as an index, since scripts has just two entries.
    if (use.HitCount() == 1 || use.HitCount() == 2) ScriptOnTarget(use, scripts[use.HitCount() - 1]);
    if (!use.own || use.HitCount() < 1 || use.HitCount() > 2) return;
    SingleAttack(use);
    // Both hits make the single attack; the second goes on to strike the area around the target as
    // well. Hit 1 stops here, after one attack, and hit 2 makes two.
    if (use.HitCount() != 2) return;
    SelectAreaTargetsMax(t->pX, t->pY, t->pZ, use.Value(3), 1, use.Value(2));
    AreaAttack(use, t->pX, t->pY, t->pZ, nullptr);
}

void HardTrainingHit(SkillRowUse& use) {
    // Without this test a second hit frame would start the kept effect, the skill window entry and
    // the party message again.
    if (use.HitCount() != 1) return;
    Sound(use, 18534);
    if (!use.own) return;
    StartKeepSkillEffect("Skill5_MartialArtist_HardTrainingKeep", use.unit, use.Duration(), HARD_TRAINING);
    SkillWindow::AddHardTraining(use.Duration(), use.level);
    // The 93 is this skill's number in the table below, and the duration goes along with the
    // level.
    SendAreaPartyList(93, use.level, use.Duration(), 0, 0, 0, 0);
}

// Has the unit and seconds parameters a row's starter takes, so the table can name it directly.
// Unlike KeepOnOwn it does not test for the own character.
int SteelersKeep(smUNIT* unit, int seconds) {
    return StartKeepSkillEffect("Skill4_MartialArtist_Steelers", unit, seconds, STEELERS);
}

// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can. The handler templates above take them as SCRIPT.
constexpr char LOW_KICK[] = "Skill1_MartialArtist_LowKick",
               BACKSPIN[] = "Skill1_MartialArtist_D_Backspin_Blow",
               RAGE_UP_START[] = "Skill2_MartialArtist_RageUp_Start",
               PATRIOT[] = "Skill2_MartialArtist_Patriot_Hit",
               BULK_UP_START[] = "Skill3_MartialArtist_I_Bulk_Up_Start",
               CANNON_START[] = "Skill3_MartialArtist_TigerCannon_Start",
               WARCRY_START[] = "Skill3_MartialArtist_WarCry_Start",
               HEELKICK[] = "Skill3_MartialArtist_Jumping_HeelKick2",
               TRAINING_START[] = "Skill5_MartialArtist_HardTrainingStart";

// Array position says nothing about a skill: the second row is number 28. Steelers ends after its
// cast data, so it has neither a cast nor a hit handler and its starter does the work.
const SkillEffectRow MartialArtistRows[] = {
    {11, 26, 0x20010001, "Low kick", {}, nullptr, {}, BlowHit<LOW_KICK, 18512>},
    {11, 28, 0x20010003, "Double Backspin Blow", {}, nullptr, {}, BlowHit<BACKSPIN, 18513>},
    {11, 29, 0x20010004, "Hyper Straight", {}, nullptr, {}, HyperStraightHit},
    {11, 42, RAGE_UP, "Rage Up", {}, ScriptOnUnitCast<RAGE_UP_START>, {}, RageUpHit},
    {11, 43, 0x20020002, "Patriot", {}, nullptr, {}, BlowHit<PATRIOT, 18516>},
    // The cast rings the unit with light; the hit frame thrusts the elbow model with its script.
    {11,
     44,
     0x20020003,
     "Rush Elbow",
     {.starter = OnUnit<StartMartialRingEffect>},
     nullptr,
     {},
     RushElbowHit},
    {11, 58, BULK_UP, "Instant Bulkup", {}, ScriptOnUnitCast<BULK_UP_START>, {}, BulkUpHit},
    {11, 59, 0x20040002, "Tiger Cannon", {}, ScriptOnUnitCast<CANNON_START>, {}, TigerCannonHit},
    {11, 60, 0x20040003, "Warcry", {}, ScriptOnUnitCast<WARCRY_START>, {}, WarcryHit},
    {11, 61, 0x20040004, "Jumping Heelkick", {}, nullptr, {}, BlowHit<HEELKICK, 18521>},
    {11, 74, 0x20080001, "Combination", {}, nullptr, {}, CombinationHit},
    {11, 75, STEELERS, "Steelers", {.sound = 18529, .starter = SteelersKeep}},
    {11, 76, 0x20080003, "Bodycheck", {}, nullptr, {}, BodycheckHit},
    {11, 77, 0x20080004, "Typhoon", {}, nullptr, {}, TyphoonHit},
    {11, 91, 0x20100002, "Hunting Hawk", {}, nullptr, {}, HuntingHawkHit},
    {11, 92, 0x20100003, "Line breaking", {}, nullptr, {}, LineBreakingHit},
    {11, 93, HARD_TRAINING, "Hard Training", {}, ScriptOnUnitCast<TRAINING_START>, {}, HardTrainingHit},
};

} // namespace

// Takes both the array and its length, so it has to follow the array's definition.
const SkillRowTable MartialArtistSkillRows{MartialArtistRows, std::size(MartialArtistRows)};
