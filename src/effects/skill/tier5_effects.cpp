/*
 * Runs timed effects that stay on a unit's body, hand or weapon, plus a cast mark, an ice ball and
 * two variants of the javelins of the tier below. The public Start methods supply script names, a
 * bone and a duration to shared starters, and their Main methods call the matching shared step. A
 * lasting effect has two phases: it follows its owner until its time or the owner's state ends it,
 * then sets Ending and keeps following while its particles die out. The javelin variants only
 * change what their base class loads or starts, and inherit the flight.
 */
#include "effects/skill/tier5_effects.h"

#include "effects/master/shot_hit_starters.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/tier3_auras.h"
#include "engine/model.h"
#include "units/unit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int KEPT_AURA_RAISE = 1000;
// Used only for the starting height; once the bone can be found, the scripts are placed on the
// bone point itself.
constexpr int BONE_SCRIPT_RAISE = 10000;
constexpr int HOLY_BENEDIC_SHOT_LIFE = 5000;
// The Hyper Sonic glow begins its end this many frames before Life, instead of the
// SKILL_EFFECT_TAIL used by the scripts on a bone.
constexpr int HYPER_SONIC_TAIL = 150;

// One second counts as 70 frames, and the tail is extra time for the ending. Ten seconds with a
// tail of 40 give 740.
int SkillSecondsLife(int seconds, int tail) {
    return seconds * 70 + tail;
}

} // namespace

// --- kept auras ---

void cAssaKeptAura::StartKeptAura(smUNIT* owner, int seconds, const char* script, int kind) {
    // Assigned before the null test, so starting without a unit clears any earlier owner.
    Owner = owner;
    if (!owner) return;
    // The id is kept next to the pointer so that a later check can tell whether the record still
    // belongs to the same unit.
    OwnerId = KeptUnitId(owner);
    Pos = {owner->pX, owner->pY, owner->pZ};
    Script = StartParticleScript(script, Pos.x, Pos.y, Pos.z, 0.0f);
    Kind = kind;
    Ending = 0;
    Life = SkillSecondsLife(seconds, SKILL_EFFECT_TAIL);
}

// Following comes before the Ending test, so an aura that is dying out still moves with its owner.
// The end test runs only while the aura isn't yet ending, and the handle is dropped once an ending
// script is no longer alive.
void cAssaKeptAura::KeptAuraStep() {
    if (Frame == Life) return;
    if (Ending && Script != -1 && !IsParticleScriptAlive(Script)) Script = -1;
    FollowPlayerRecord();
    FollowOwnerWithScript(Script, KEPT_AURA_RAISE);
    if (Ending) return;
    OwnerEndTest();
}

void AssaSkill5Amplified::Start(smUNIT* owner, int seconds) {
    StartKeptAura(owner, seconds, "Skill5PikemanAmplified", SKILL5_AMPLIFIED);
}
void AssaSkill5Amplified::Main() {
    KeptAuraStep();
}

void AssaSkill5AtaTalaria::Start(smUNIT* owner, int seconds) {
    StartKeptAura(owner, seconds, "Skill5_Atalanta_Talaria_KeepEffect", SKILL5_TALARIA);
}
void AssaSkill5AtaTalaria::Main() {
    KeptAuraStep();
}

void AssaSkill5HolyBenedicPart::Start(smUNIT* owner, int seconds) {
    StartKeptAura(owner, seconds, "Skill5_Knight_HolyBenedic", SKILL5_HOLY_BENEDIC);
}
void AssaSkill5HolyBenedicPart::Main() {
    KeptAuraStep();
}

// --- scripts on a bone ---

void cAssaBoneScripts::StartBoneScripts(smUNIT* owner, const char* script, const char* script2,
                                        const char* bone, int life) {
    Owner = owner;
    if (!owner) return;
    SetOwner(owner);
    const int x = owner->pX, y = owner->pY + BONE_SCRIPT_RAISE, z = owner->pZ;
    Script = StartParticleScript(script, x, y, z, 0.0f);
    Script2 = StartParticleScript(script2, x, y, z, 0.0f);
    Ending = 0;
    Life = life;
    // Without a body model there is no bone to look up, and BoneScriptStep then leaves the scripts
    // where they started.
    if (owner->bodyModel) TraceBone = FindEffectBone(owner->bodyModel, bone);
}

// Script is the handle that decides whether the effect still runs; once it is -1 the step does
// nothing. The scripts are moved only when a bone point can be found, and otherwise keep their
// last place.
void cAssaBoneScripts::BoneScriptStep(bool townEnds) {
    if (Script == -1) return;
    if (Ending && !IsParticleScriptAlive(Script)) {
        Script = -1;
        return;
    }
    FollowPlayerRecord();
    smVEC3 p;
    if (TraceBone && GetSkillBonePoint(Owner, TraceBone, &p)) {
        // The scripts are hidden while the owner's drawnCount is zero, so they don't float where
        // no body is drawn.
        const int shown = Owner->drawnCount ? 1 : 0;
        MoveParticleScript(Script, float(p.x), float(p.y), float(p.z));
        ShowParticleScript(Script, shown);
        if (Script2 != -1) {
            SetParticleScriptPos(Script2, float(p.x), float(p.y), float(p.z));
            ShowParticleScript(Script2, shown);
        }
    }
    // Without this return the block below would run again on each call and keep setting Frame back
    // to the start of the tail, so the effect would never reach Life.
    if (Ending) return;
    // The player's own record needs no id check. For others, presence is tested ahead of death and
    // town, so those aren't asked about a record that now belongs to another unit.
    const bool present = OwnerIsPlayer || IsKeptUnit(Owner, OwnerId);
    if (Frame <= Life - SKILL_EFFECT_TAIL && present && !IsUnitDead(Owner) &&
        !(townEnds && IsUnitInTown(Owner)))
        return;
    // Jumping to the start of the tail gives an early end, such as the owner's death, the same
    // closing time as a normal one. Script2 is let go here, so only Script is watched until it is
    // gone.
    Frame = Life - SKILL_EFFECT_TAIL;
    StopParticleScript(Script);
    if (Script2 != -1) StopParticleEmit(Script2);
    Script2 = -1;
    Ending = 1;
}

void AssaSkill5CrescentMoonWeapon::Start(smUNIT* owner, int seconds) {
    // Both handles run the same script on the weapon bone, with a tail of 40 in place of
    // SKILL_EFFECT_TAIL.
    StartBoneScripts(owner, "Skill5_Knight_CrescentMoon1", "Skill5_Knight_CrescentMoon1", "Bip weapon01",
                     SkillSecondsLife(seconds, 40));
}
void AssaSkill5CrescentMoonWeapon::Main() {
    BoneScriptStep(false);
}

void AssaSkill5EvadeShotWeapon::Start(smUNIT* owner, int seconds) {
    StartBoneScripts(owner, "Skill5_Acher_EvadeShot2", "Skill5_Acher_EvadeShot3", "Bip weapon01",
                     SkillSecondsLife(seconds, SKILL_EFFECT_TAIL));
}
void AssaSkill5EvadeShotWeapon::Main() {
    BoneScriptStep(false);
}

void AssaSkill5FinalSpearWeapon::Start(smUNIT* owner, int seconds, const char* script, const char* script2) {
    // The caller picks the scripts, and either name may be null, which is replaced because
    // StartBoneScripts passes names on untested.
    StartBoneScripts(owner, script ? script : "", script2 ? script2 : "", "Bip weapon01",
                     SkillSecondsLife(seconds, SKILL_EFFECT_TAIL));
}
void AssaSkill5FinalSpearWeapon::Main() {
    BoneScriptStep(false);
}

void AssaSkill5HolyBenedicLHand::Start(smUNIT* owner, int seconds) {
    StartBoneScripts(owner, "Skill5KnightHolyBenedicHand1", "Skill5KnightHolyBenedicHand2", "Bip01 L Hand",
                     SkillSecondsLife(seconds, SKILL_EFFECT_TAIL));
}
void AssaSkill5HolyBenedicLHand::Main() {
    BoneScriptStep(false);
}

void AssaSkill5PowerEnhance::Start(smUNIT* owner, int seconds) {
    StartBoneScripts(owner, "Skill5_Mecanician_PowerEnhance1", "Skill5_Mecanician_PowerEnhance2",
                     "Bip weapon01", SkillSecondsLife(seconds, SKILL_EFFECT_TAIL));
    // Kind is set only when there is a body model, the same condition under which the weapon bone
    // is looked up.
    if (owner && owner->bodyModel) Kind = SKILL5_POWER_ENHANCE;
}
void AssaSkill5PowerEnhance::Main() {
    // The one bone effect here that also ends when its owner enters town.
    BoneScriptStep(true);
}

// --- the Holy Benedic cast mark ---

void AssaSkill5HolyBenedicShot::Start(smUNIT* owner) {
    Owner = owner;
    if (!owner) return;
    OwnerId = KeptUnitId(owner);
    Script = StartParticleScript("Skill5_Knight_HolyBenedic2", owner->pX, owner->pY, owner->pZ, 0.0f);
    Life = HOLY_BENEDIC_SHOT_LIFE;
}

// The mark ends with its script, and the life of 5000 is just a ceiling. It follows the Owner
// pointer it was cast with and doesn't look the record up again.
void AssaSkill5HolyBenedicShot::Main() {
    if (Script == -1) return;
    if (!IsParticleScriptAlive(Script)) {
        Frame = Life;
        Script = -1;
        return;
    }
    if (Owner) MoveParticleScript(Script, float(Owner->pX), float(Owner->pY), float(Owner->pZ));
}

// --- the Hyper Sonic glow ---

void AssaSkill5HyperSonic::Start(smUNIT* owner, int seconds) {
    Owner = owner;
    if (!owner) return;
    SetOwner(owner);
    Done = 0;
    Offset = 1500;
    Life = SkillSecondsLife(seconds, SKILL_EFFECT_TAIL);
    const int x = owner->pX, y = owner->pY, z = owner->pZ;
    // Two scripts are each started twice, making two matching pairs that all begin at the owner's
    // position.
    Script = StartParticleScript("Skill5_Mecanician_HyperSonic1", x, y, z, 0.0f);
    Script2 = StartParticleScript("Skill5_Mecanician_HyperSonic2", x, y, z, 0.0f);
    Script3 = StartParticleScript("Skill5_Mecanician_HyperSonic1", x, y, z, 0.0f);
    Script4 = StartParticleScript("Skill5_Mecanician_HyperSonic2", x, y, z, 0.0f);
    Kind = SKILL5_HYPER_SONIC;
}

// PlaceGlow must return false when there is no owner, since the owner's fields are read right
// after it without a null test. The glow lasts while the owner is present and out of town, time
// remains, and the left hand either holds a different item from weaponCode or has a nonzero
// extra[0].
void AssaSkill5HyperSonic::Main() {
    if (!PlaceGlow(500, 2000)) return;
    const smUNIT* o = Owner;
    const bool present = OwnerIsPlayer || IsKeptUnit(o, OwnerId);
    const bool leftGlows = o->weaponCode != o->leftHand.itemCode || o->leftHand.extra[0] != 0;
    if (present && leftGlows && Frame <= Life - HYPER_SONIC_TAIL && !IsUnitInTown(o)) return;
    EndGlow();
}

// --- homing balls ---

void AssaSkill5PiercingIce::Start(const smVEC3* from, smUNIT* target, const float* velocity, int delay) {
    StartBall(from, target, velocity, delay, "Skill5PriestessPiercingIce1", "Skill5PriestessPiercingIce2");
}

void AssaSkill5PiercingIce::Main() {
    // A negative Frame is a waiting period in which the ball neither moves nor hits, and a Script
    // of -1 means there is no ball to step.
    if (Frame < 0 || Script == -1) return;
    bool targetHere = false;
    // The burst follows from BallStep's return value alone; targetHere is filled in but doesn't
    // change the outcome for this ball.
    if (BallStep(targetHere)) BallBurst("Skill5PriestessPiercingIceHit");
}

// --- shots built on the tier-three javelins ---

AssaSkill5ThunderRoop::AssaSkill5ThunderRoop() {
    // Set in the constructor, so it is in place before any launch. Launch doesn't touch it, and
    // the javelin calls it on arrival in place of the divine lightning hit.
    HitStarter = StartThunderRoopHit;
}

AssaSkill5GalaxyCoup::AssaSkill5GalaxyCoup() {
    // Start loads the model by this name and arrival uses the script name, so both must be set
    // before Start runs. Only the pointers are stored, so replacements must outlive the effect, as
    // string literals do.
    ModelFile = "At5_GalaxyCoup.ASE";
    ArrivalScript = "Skill5AtalantaGalaxyCoup";
}
