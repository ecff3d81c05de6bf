// The Shaman's skill rows.
#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/keep_effects.h"
#include "effects/master/skill_effects.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/engine_math.h"
#include "messages/attack_messages.h"
#include "messages/skill_requests.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/skill_rows.h"
#include "units/unit.h"
#include "world/play_state.h"

#include <iterator>

using namespace skill_rows;

namespace {

// Pairs skills with their cast and hit functions and hands the table out as ShamanSkillRows. A
// cast draws the circle and may start a script on the caster; a hit shows its effect and then
// attacks through the shared helpers. TailAttack and StrikeAround test use.own themselves, so hit
// functions call them for any caster, while party messages and running entries are guarded where
// they are sent. HitCount() limits how many hit events of one motion take effect.
constexpr int SHAMAN_CIRCLE = 10, JUDGEMENT_RAISE = 8192, SHAMAN_PARTY_RADIUS = 400;
// Named because the row and the effect or running entry started at the hit must carry the same
// code.
constexpr uint32_t ADVENT_MIGAL = 0x50020004, RAIN_MAKER = 0x50040001, ADVENT_MIDRANDA = 0x50080003,
                   CREED = 0x50100001;

// Every Shaman cast but Press Of Deity's: the row's sound, the circle, then its script.
void ShamanCircle(SkillRowUse& use) {
    MagicCircle(use, SHAMAN_CIRCLE);
}

// The script name is a template argument, so each script gives a plain function the table can
// point to.
template <const char* SCRIPT> void ShamanScriptCast(SkillRowUse& use) {
    ShamanCircle(use);
    StartScriptOnChar(SCRIPT, use.unit, 0);
}

// The tail attack: a single attack with the weapon's damage range and no roll; the hit's worth
// is kept on damage.
void TailAttack(SkillRowUse& use) {
    // Callers need no own test; a missing target is also dropped here, which Chasing Hunt relies
    // on.
    if (!use.own || !use.target) return;
    int low, high;
    WornWeaponAttack(use.unit, &low, &high);
    const int damage = SendSingleAttack(use.target, low, high, 0, 0, use.eventWord, 0);
    // A result of 0 leaves the target's earlier value untouched.
    if (damage) SetHitExpValue(use.target, damage);
}

// The own character strikes around a point with the weapon's damage range.
void StrikeAround(SkillRowUse& use, int x, int y, int z, int radius, smUNIT* primary, bool weaponRange) {
    if (!use.own) return;
    // Must come before either attack, as neither is handed a list of targets.
    SelectAreaTargets(x, y, z, radius, 0);
    if (weaponRange)
        WeaponAreaAttack(use, x, y, z, primary);
    else
        AreaAttack(use, x, y, z, primary);
}

// There is no hit count test, so every hit event throws a shot and attacks.
void DarkBoltHit(SkillRowUse& use) {
    if (!use.target) return;
    StartShamanDarkShot(use.unit, use.target, 0x50010001);
    TailAttack(use);
}

void DarkWaveHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    // The first two hits each throw a shot and strike; later ones do nothing.
    if (!t || use.HitCount() > 2) return;
    StartShamanDarkShot(use.unit, t, 0x50010002);
    StrikeAround(use, t->pX, t->pY, t->pZ, use.Value(2), t, true);
}

// Curse Lazy and Chasing Hunt send an area attack and a single attack at the same hit.
void CurseLazyHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    // A target is required even though the area strike is centred on the caster.
    if (!use.target || use.HitCount() != 1) return;
    Sound(use, 18470);
    StrikeAround(use, u->pX, u->pY, u->pZ, use.Value(2), nullptr, false);
    TailAttack(use);
}

void SpiritualFlareHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (!t || use.HitCount() != 1) return;
    Sound(use, 18472);
    StartScriptOnChar("SpiritualFlare", t, 0);
    // Centred on the target, which is also passed as the primary one.
    StrikeAround(use, t->pX, t->pY, t->pZ, use.Value(2), t, true);
}

void SoulManacleHit(SkillRowUse& use) {
    if (!use.target || use.HitCount() != 1) return;
    Sound(use, 18474);
    StartScriptOnChar("SoulManacle", use.target, 0);
    SingleAttack(use, 0, 0, 0);
}

// Works without a target: the script and the strike around the caster still run, and only the
// single attack falls away. Its radius is value 0, where the other strikes read value 1 or 2.
void ChasingHuntHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    if (use.HitCount() != 1) return;
    Sound(use, 18476);
    StartScriptOnChar("ChasingHunt", u, 0);
    StrikeAround(use, u->pX, u->pY, u->pZ, use.Value(0), nullptr, false);
    TailAttack(use);
}

// The summon is shown for any caster; the running entry and the party message belong to the own
// character alone.
void AdventMigalHit(SkillRowUse& use) {
    if (use.HitCount() != 1) return;
    Sound(use, 18478);
    StartMusPelEffect(use.unit, static_cast<float>(use.Duration()), 0, ADVENT_MIGAL);
    if (!use.own) return;
    AddAdventMigal(use.Duration(), use.level);
    // 45 is the row's skill number, and the party members are sought within SHAMAN_PARTY_RADIUS.
    SendAreaPartyList(45, use.level, SHAMAN_PARTY_RADIUS, 0, 0, 0, 0);
}

void RainMakerHit(SkillRowUse& use) {
    if (use.HitCount() != 1) return;
    Sound(use, 18480);
    // The effect and the running entry below take the same duration and code, so they should be
    // kept in step.
    StartKeepSkillEffect("RainMaker2", use.unit, use.Duration(), RAIN_MAKER);
    if (!use.own) return;
    SendSkillCast(58, use.level, 0, 0);
    SkillWindow::AddRunningSkill(use.Duration(), use.level, RAIN_MAKER);
}

void LandOfGhostHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    if (use.HitCount() != 1) return;
    Sound(use, 18482);
    StartScriptOnChar("LandOfGhost2", u, 0);
    // Centred on the caster, so no target is needed.
    StrikeAround(use, u->pX, u->pY, u->pZ, use.Value(1), nullptr, true);
}

void HauntHit(SkillRowUse& use) {
    if (!use.target || use.HitCount() != 1) return;
    Sound(use, 18484);
    // Two scripts play together, the first on the target and the second on the caster.
    StartScriptOnChar("Haunt1", use.target, 0);
    StartScriptOnChar("Haunt2", use.unit, 0);
    SingleAttack(use, 0, 0, 0);
}

// Each of the first two hits has its own script and its own single attack, so a full motion
// attacks twice.
void ScratchHit(SkillRowUse& use) {
    if (!use.target || use.HitCount() > 2) return;
    Sound(use, 18486);
    if (use.HitCount() == 1) StartScriptOnChar("Scratch1", use.target, 0);
    if (use.HitCount() == 2) StartScriptOnChar("Scratch2", use.target, 0);
    TailAttack(use);
}

void RecallBloodyKnightHit(SkillRowUse& use) {
    // The own test comes before the sound, so another unit's recall is silent at the hit.
    if (!use.own || use.HitCount() != 1) return;
    Sound(use, 18488);
    SendSkillCast(74, use.level, 0, 0);
}

void JudgementHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    // There is no upper limit: each hit event from the first on throws a shot and attacks.
    if (!t || use.HitCount() < 1) return;
    SoundAtTarget(use, 18496);
    const smVEC3 from = CastingFront(use.unit);
    // The shot ends 8192 / 256 = 32 world units above the target's position point.
    const smVEC3 to{t->pX, t->pY + JUDGEMENT_RAISE, t->pZ};
    StartJudgementShot(&from, &to, 0x50080002);
    TailAttack(use);
}

// The running entry lasts as long as the summon, both by Advent Midranda's own duration.
void AdventMidrandaHit(SkillRowUse& use) {
    if (use.HitCount() != 1) return;
    Sound(use, 18498);
    // Read once, so the effect and the running entry cannot differ in length.
    const int seconds = use.Duration();
    StartMusPelEffect(use.unit, static_cast<float>(seconds), 0, ADVENT_MIDRANDA);
    if (!use.own) return;
    AddAdventMidranda(seconds, use.level);
    SendAreaPartyList(76, use.level, SHAMAN_PARTY_RADIUS, 0, 0, 0, 0);
}

void MourningOfPrayHit(SkillRowUse& use) {
    smUNIT* u = use.unit;
    if (use.HitCount() != 1) return;
    Sound(use, 18500);
    StartScriptOnChar("MourningOfPreyHit", u, 0);
    StrikeAround(use, u->pX, u->pY, u->pZ, use.Value(1), nullptr, true);
    // Tested again because StrikeAround returns quietly for other casters and this message must
    // not be sent for them.
    if (use.own) SendAreaPartyList(77, use.level, SHAMAN_PARTY_RADIUS, 0, 0, 0, 0);
}

// Sends no message: the effect is shown for any caster, and the own character also gets a running
// entry of the same length.
void CreedHit(SkillRowUse& use) {
    if (use.HitCount() != 1) return;
    StartKeepSkillEffect("CreedKeep", use.unit, use.Duration(), CREED);
    if (use.own) SkillWindow::AddRunningSkill(use.Duration(), use.level, CREED);
}

// Every hit event strikes lightning at the target and attacks the area around it, using value 1 as
// the radius.
void PressOfDeityHit(SkillRowUse& use) {
    smUNIT* t = use.target;
    if (!t || use.HitCount() < 1) return;
    StartLightningStrikeEffect(t->pX, t->pY, t->pZ, 0x50100002);
    StrikeAround(use, t->pX, t->pY, t->pZ, use.Value(1), t, true);
}

// Repeats the script and the single attack at every hit event while there is a target.
void GhostyNailHit(SkillRowUse& use) {
    if (!use.target || use.HitCount() < 1) return;
    Sound(use, 18504);
    StartScriptOnChar("GhostyNail2", use.target, 0);
    TailAttack(use);
}

// Named arrays are needed because a string literal cannot be a template argument.
constexpr char CURSE_LAZY[] = "CurseLazy1", RAIN_MAKER_CAST[] = "RainMaker1",
               LAND_OF_GHOST[] = "LandOfGhost1", SCRATCH_AURA[] = "ScratchAura",
               BLOODY_KNIGHT[] = "RecallBloodyKnight", MOURNING_START[] = "MourningOfPreyStart",
               CREED_START[] = "CreedStart", GHOSTY_NAIL[] = "GhostyNail1";

// For the rows whose cast starts no script.
void ShamanCircleCast(SkillRowUse& use) {
    ShamanCircle(use);
}

// The second column is the skill number the hit functions send (45, 58, 74, 76 and 77), so the two
// must be changed together. Press Of Deity has no cast function and relies on its row's sound
// alone.
const SkillEffectRow ShamanRows[] = {
    {10, 26, 0x50010001, "Dark Bolt", {.sound = 18464}, ShamanCircleCast, {}, DarkBoltHit},
    {10, 27, 0x50010002, "Dark Wave", {.sound = 18466}, ShamanCircleCast, {}, DarkWaveHit},
    {10, 28, 0x50010003, "Curse Lazy", {.sound = 18469}, ShamanScriptCast<CURSE_LAZY>, {}, CurseLazyHit},
    {10, 42, 0x50020001, "Spiritual Flare", {.sound = 18471}, ShamanCircleCast, {}, SpiritualFlareHit},
    {10, 43, 0x50020002, "Soul Manacle", {.sound = 18473}, ShamanCircleCast, {}, SoulManacleHit},
    {10, 44, 0x50020003, "Chasing Hunt", {.sound = 18475}, ShamanCircleCast, {}, ChasingHuntHit},
    {10, 45, ADVENT_MIGAL, "Advent Migal", {.sound = 18477}, ShamanCircleCast, {}, AdventMigalHit},
    {10, 58, RAIN_MAKER, "Rain Maker", {.sound = 18479}, ShamanScriptCast<RAIN_MAKER_CAST>, {}, RainMakerHit},
    {10,
     59,
     0x50040002,
     "Land of Ghost",
     {.sound = 18481},
     ShamanScriptCast<LAND_OF_GHOST>,
     {},
     LandOfGhostHit},
    {10, 60, 0x50040003, "Haunt", {.sound = 18483}, ShamanCircleCast, {}, HauntHit},
    {10, 61, 0x50040004, "Scratch", {.sound = 18485}, ShamanScriptCast<SCRATCH_AURA>, {}, ScratchHit},
    {10,
     74,
     0x50080001,
     "Recall Bloody Knight",
     {.sound = 18487},
     ShamanScriptCast<BLOODY_KNIGHT>,
     {},
     RecallBloodyKnightHit},
    {10, 75, 0x50080002, "Judgement", {.sound = 18489}, ShamanCircleCast, {}, JudgementHit},
    {10, 76, ADVENT_MIDRANDA, "Advent Midranda", {.sound = 18497}, ShamanCircleCast, {}, AdventMidrandaHit},
    {10,
     77,
     0x50080004,
     "Mourning Of Pray",
     {.sound = 18499},
     ShamanScriptCast<MOURNING_START>,
     {},
     MourningOfPrayHit},
    {10, 90, CREED, "Creed", {.sound = 18501}, ShamanScriptCast<CREED_START>, {}, CreedHit},
    {10, 91, 0x50100002, "Press Of Deity", {.sound = 18502}, nullptr, {}, PressOfDeityHit},
    {10, 92, 0x50100003, "Ghosty Nail", {.sound = 18503}, ShamanScriptCast<GHOSTY_NAIL>, {}, GhostyNailHit},
};

} // namespace

// The count follows the array, so rows can be added without changing this line.
const SkillRowTable ShamanSkillRows{ShamanRows, std::size(ShamanRows)};
