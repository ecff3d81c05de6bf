// The Assassin's skill rows.
#include "base/process_globals.h"
#include "effects/master/keep_effects.h"
#include "effects/master/skill_effects.h"
#include "messages/attack_messages.h"
#include "messages/skill_requests.h"
#include "messages/wisp_request.h"
#include "skills/skill_services.h"
#include "skills/skill_values.h"
#include "sound/game_sound.h"
#include "units/skill_rows.h"
#include "units/unit.h"

#include <iterator>

using namespace skill_rows;

namespace {

// Plays out the Assassin's skills through a table that pairs a skill code with a cast handler and
// a hit handler. The cast side starts the opening sound or script; the hit side runs as the motion
// strikes and often uses HitCount() to pick the strike that counts. Area choices, area attacks and
// server messages wait behind use.own, while single attacks go to SingleAttack without that test.
// An area skill needs two calls in order: a Select function fills the shared target list, then
// AreaAttack strikes.
constexpr uint32_t WISP = 0x10010004, ALAS = 0x10020002, SOUL_SHOCK = 0x10020003, INPES = 0x10040003;
constexpr int ASSASSIN_STEPS_PER_SECOND = 70, ALAS_PARTY_RADIUS = 350, BEAT_UP_RADIUS = 70;

void ScriptOn(const char* script, smUNIT* unit) {
    StartScriptOnChar(script, unit, 0);
}

// The own character's "hit and attack": a single attack on the target with roll.
void HitAndAttack(SkillRowUse& use) {
    SingleAttack(use);
}

// The level's value of another skill at the own character's level of it.
int OwnSkillValue(uint32_t code, int line) {
    // A code without values yields 0 instead of a null read. The line must be a valid index into
    // the entry's lines; the callers here pass 0.
    const SkillValueEntry* entry = FindSkillValues(code);
    return entry ? SkillColumnAt(entry->lines[line].a, SkillWindow::GetSkillLevel(code)) : 0;
}

// The level comes from the skill window, so this follows what the own character has learnt and not
// use.level. Inpes and Blind take use.Duration() instead.
int OwnSkillDuration(uint32_t code) {
    return GetSkillValue(code, ROLE_DURATION, SkillWindow::GetSkillLevel(code));
}

// The cast rows that sound at their target.
template <int SOUND> void SoundAtTargetCast(SkillRowUse& use) {
    // The sound number is a template argument so that each number makes its own plain function,
    // which a table row can hold as a handler.
    if (use.target) SoundAtTarget(use, SOUND);
}

// The cast rows that sound at their target and start their opening script on the unit.
template <int SOUND, const char* SCRIPT> void OpeningCast(SkillRowUse& use) {
    // Without a target the unit's own script is skipped as well, not just the sound.
    if (!use.target) return;
    SoundAtTarget(use, SOUND);
    ScriptOn(SCRIPT, use.unit);
}

// The hit rows that show a script on the target and attack it.
template <const char* SCRIPT> void ScriptAndAttackHit(SkillRowUse& use) {
    // No hit is singled out here: a motion with two hits shows the script twice and attacks twice.
    if (!use.target) return;
    ScriptOn(SCRIPT, use.target);
    HitAndAttack(use);
}

// C++ takes no string literal as a template argument, so a script named in a template handler has
// to be an array with static storage like these.
constexpr char RUNNING_HIT[] = "RunningHit", VENOM_THRONE[] = "VenomThrone", SORE_SWORD[] = "SoreSword",
               FROST_WIND_BEGIN[] = "FrostWindBegin", FROST_WIND_ATTACK[] = "FrostWindAttack",
               POLLUTED_BEGIN[] = "PollutedBegin", PASTING_BEGIN[] = "PastingShadowBegin",
               PASTING_ATTACK[] = "PastingShadowAttack", RISING_BEGIN[] = "RisingSlash1",
               VIOLENCE_BEGIN[] = "ViolenceStab1";

void StinggerHit(SkillRowUse& use) {
    // Hits 1 and 3 fall out here, so the script and the attack belong to the second hit alone.
    if (!use.target || use.HitCount() != 2) return;
    ScriptOn("Stingger", use.target);
    HitAndAttack(use);
}

void WispCast(SkillRowUse& use) {
    ScriptOn("Wisp1", use.unit);
}

// Another player's Wisp shows its mark; only the own character asks the server for it.
void WispHit(SkillRowUse& use) {
    if (!use.target || use.HitCount() != 1) return;
    // The mark lasts the fixed WISP_SECONDS whoever cast it. The value for the level goes only
    // into the own character's request.
    StartKeepSkillEffect("Wisp2", use.target, WISP_SECONDS, WISP);
    if (use.own) SendWispRequest(OwnSkillValue(WISP, 0), use.target->serverId);
}

void AlasHit(SkillRowUse& use) {
    if (use.HitCount() != 1) return;
    StartKeepSkillEffect("Alas", use.unit, OwnSkillDuration(ALAS), ALAS);
    // 43 is also the second number of the Alas row below; the two belong together.
    if (use.own) SendAreaPartyList(43, SkillWindow::GetSkillLevel(ALAS), ALAS_PARTY_RADIUS, 0, 0, 0, 0);
}

void SoulShockHit(SkillRowUse& use) {
    if (use.HitCount() != 1) return;
    smUNIT* u = use.unit;
    StartScriptOnChar("SoulShock", u, SOUL_SHOCK);
    if (!use.own) return;
    SelectAreaTargets(u->pX, u->pY, u->pZ, OwnSkillValue(SOUL_SHOCK, 0), 0);
    AreaAttack(use, u->pX, u->pY, u->pZ, nullptr);
}

// The area lies around the target, not the Assassin, and the target is also handed to AreaAttack.
// With no HitCount() test, each hit selects afresh and strikes again.
void BeatUpHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (!t) return;
    ScriptOn("BeatUp", t);
    if (!use.own) return;
    SelectAreaTargets(t->pX, t->pY, t->pZ, BEAT_UP_RADIUS, 1);
    AreaAttack(use, t->pX, t->pY, t->pZ, t);
}

void InpesHit(SkillRowUse& use) {
    if (use.HitCount() == 1) StartKeepSkillEffect("Inpes", use.unit, use.Duration(), INPES);
}

void BlindCast(SkillRowUse& use) {
    ScriptOn("Blind", use.unit);
}

// Does nothing for other players' units. 61, the first value sent, is the second number of Blind's
// row.
void BlindHit(SkillRowUse& use) {
    if (!use.own || use.HitCount() != 1) return;
    const int seconds = use.Duration();
    // The hidden time is kept twice, in steps on the unit and as an end time on the game clock.
    // For 10 seconds the unit gets 700 steps and stealthEndTime becomes GameClock + 10000.
    use.unit->invisibleSteps[0] = seconds * ASSASSIN_STEPS_PER_SECOND;
    use.unit->invisibleKind = 0;
    SendSkillCast(61, use.level, 0, 0);
    OwnSkillRowState.stealthEndTime = static_cast<uint32_t>(seconds) * 1000 + GameClock;
}

// Differs from OpeningCast in one point: it calls Sound where the template calls SoundAtTarget.
void PollutedCast(SkillRowUse& use) {
    if (!use.target) return;
    Sound(use, 18449);
    ScriptOn(POLLUTED_BEGIN, use.unit);
}

// A target is required although the area is chosen around the Assassin. The unit's attackMin and
// attackMax are passed along, which the other area attacks here leave out.
void PollutedHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    if (!use.target || use.HitCount() != 2) return;
    ScriptOn("PollutedAttack", u);
    if (!use.own) return;
    SelectTargetsAroundPlayer(u, use.Value(1), use.Value(3));
    AreaAttack(use, u->pX, u->pY, u->pZ, nullptr, u->smCharInfo.attackMin, u->smCharInfo.attackMax);
}

// Works without a target, since the blast is centred on the unit. Value(3) caps the number of
// targets within Value(2).
void ShadowBombHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    if (use.HitCount() != 1) return;
    ScriptOn("ShadowBomb", u);
    if (!use.own) return;
    SelectAreaTargetsMax(u->pX, u->pY, u->pZ, use.Value(2), 1, use.Value(3));
    AreaAttack(use, u->pX, u->pY, u->pZ, nullptr);
}

void RisingSlashHit(SkillRowUse& use) {
    if (!use.target || use.HitCount() != 1) return;
    ScriptOn("RisingSlash2", use.target);
    HitAndAttack(use);
}

// Violence Stab attacks at every hit but shows its scripts at the first two.
void ViolenceStabHit(SkillRowUse& use) {
    if (!use.target) return;
    // A motion with three hits sends three attacks: the first with ViolenceStab2, the second with
    // ViolenceStab3, the third with no script.
    if (use.HitCount() == 1) ScriptOn("ViolenceStab2", use.target);
    if (use.HitCount() == 2) ScriptOn("ViolenceStab3", use.target);
    HitAndAttack(use);
}

void StormHit(SkillRowUse& use) {
    if (!use.target || use.HitCount() != 1) return;
    ScriptOn("Storm", use.target);
    HitAndAttack(use);
}

// The columns after the name are the opening settings, the cast handler, the hit settings and the
// hit handler. A row names its opening sound either in .sound or in its cast handler; naming it in
// both would ask for it twice.
const SkillEffectRow AssassinRows[] = {
    {9, 26, 0x10010001, "Stingger", {}, SoundAtTargetCast<18432>, {}, StinggerHit},
    {9, 27, 0x10010002, "Running Hit", {}, SoundAtTargetCast<18433>, {}, ScriptAndAttackHit<RUNNING_HIT>},
    {9, 29, WISP, "Wisp", {.sound = 18434}, WispCast, {}, WispHit},
    {9, 42, 0x10020001, "Venom Throne", {}, SoundAtTargetCast<18435>, {}, ScriptAndAttackHit<VENOM_THRONE>},
    {9, 43, ALAS, "Alas", {.sound = 18436}, nullptr, {}, AlasHit},
    {9, 44, SOUL_SHOCK, "Soul Shock", {.sound = 18437}, nullptr, {}, SoulShockHit},
    {9, 58, 0x10040001, "Sore Sword", {}, SoundAtTargetCast<18438>, {}, ScriptAndAttackHit<SORE_SWORD>},
    {9, 59, 0x10040002, "Beat Up", {}, SoundAtTargetCast<18439>, {}, BeatUpHit},
    {9, 60, INPES, "Inpes", {.sound = 18440}, nullptr, {}, InpesHit},
    {9, 61, 0x10040004, "Blind", {.sound = 18441}, BlindCast, {}, BlindHit},
    {9,
     74,
     0x10080001,
     "Frost Wind",
     {},
     OpeningCast<18448, FROST_WIND_BEGIN>,
     {},
     ScriptAndAttackHit<FROST_WIND_ATTACK>},
    {9, 76, 0x10080003, "Polluted", {}, PollutedCast, {}, PollutedHit},
    {9,
     77,
     0x10080004,
     "Pasting Shadow",
     {},
     OpeningCast<18450, PASTING_BEGIN>,
     {},
     ScriptAndAttackHit<PASTING_ATTACK>},
    {9, 90, 0x10100001, "Shadow Bomb", {.sound = 18451}, nullptr, {}, ShadowBombHit},
    {9, 91, 0x10100002, "Rising Slash", {}, OpeningCast<18452, RISING_BEGIN>, {}, RisingSlashHit},
    {9, 92, 0x10100003, "Violence Stab", {}, OpeningCast<18453, VIOLENCE_BEGIN>, {}, ViolenceStabHit},
    {9, 93, 0x10100004, "Storm", {}, SoundAtTargetCast<18454>, {}, StormHit},
};

} // namespace

// std::size takes the count from the array, so a new row needs no change here.
const SkillRowTable AssassinSkillRows{AssassinRows, std::size(AssassinRows)};
