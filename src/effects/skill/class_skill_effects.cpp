/*
 * Runs the particle effects of several class skills: auras that stay on a character, balls that
 * fly to a target, and a blessing that is first thrown and then held in the hand. Each effect is
 * set up by its start method and advanced by Main, with much of the ball and aura work left to
 * shared base steps. Units are remembered by pointer together with an id, because a slot may pass
 * to another unit while an effect still runs. The thrown blessing homes on its target and, on
 * ending with that target still present, starts the held one.
 */
#include "effects/skill/class_skill_effects.h"

#include "effects/master/effect_resources.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/tier3_auras.h"
#include "engine/model.h"
#include "sound/game_sound.h"
#include "units/unit.h"

#include <algorithm>
#include <cmath>

namespace {

// An upper limit: Main ends the effect sooner, when the script finishes or the owner is dead or
// gone.
constexpr int VANISH_LIFE = 7000;
constexpr int VALHALLA_RAISE = 10000;
// Far above the 100 steps after which Main ends the shot by itself, so this limit does not decide
// the flight time.
constexpr int VALHALLA_SHOT_LIFE = 2000;
constexpr int DARK_BOLT_SOUND = 18465;

// Does nothing without a script, a bone or a bone point, so callers may pass an unused second
// script. The script is shown only while its owner is drawn.
void MoveScriptToBone(int script, smUNIT* owner, smMESH* bone) {
    smVEC3 p;
    if (script == -1 || !bone || !GetSkillBonePoint(owner, bone, &p)) return;
    MoveParticleScript(script, float(p.x), float(p.y), float(p.z));
    ShowParticleScript(script, owner->drawnCount ? 1 : 0);
}

} // namespace

// --- Vanish ---

void AssaSkill3Vanish::Start(smUNIT* owner) {
    Owner = owner;
    if (!owner) return;
    SetOwner(owner);
    Script = StartParticleScript("Skill3PikeVanish1", owner->pX, owner->pY + 10000, owner->pZ, 0.0f);
    Life = VANISH_LIFE;
}

void AssaSkill3Vanish::Main() {
    if (Script == -1) return;
    // Mend: a slot that a later unit took over would carry the script on a stranger; the owner
    // must still be the unit the effect started on.
    const bool present = OwnerIsPlayer || IsKeptUnit(Owner, OwnerId);
    if (IsParticleScriptAlive(Script) && present && !IsUnitDead(Owner)) {
        FollowPlayerRecord();
        FollowOwnerWithScript(Script, 1000);
        return;
    }
    // A script still running is left to end by itself.
    Script = -1;
    // Jumping to the end of the lifetime finishes the effect at once, whichever of the three
    // conditions failed.
    Frame = Life;
}

// --- Vigor Ball ---

void AssaSkill3VigorBall::Start(const smVEC3* from, smUNIT* target, const float* velocity, int delay) {
    StartBall(from, target, velocity, delay, "Skill3PriestessVigorBall1", "Skill3PriestessVigorBall2");
}

void AssaSkill3VigorBall::Main() {
    if (Frame < 0 || Script == -1) return;
    bool targetHere = false;
    // The burst depends on BallStep's result alone; targetHere is not consulted here, unlike in
    // the Shaman's shots.
    if (BallStep(targetHere)) BallBurst("Skill3PriestessVigorBallHit1");
}

// --- kept auras ---

void AssaSkillBlessingKrisna::Start(smUNIT* owner, int seconds) {
    // Only the script name and the kind are particular to this aura; the virtual life aura below
    // shares the same start and step.
    StartKeptAura(owner, seconds, "S5_Pr_BlessingKrishna", EFFECT_KIND_BLESSING_KRISHNA);
}
void AssaSkillBlessingKrisna::Main() {
    KeptAuraStep();
}

void AssaSkillVirtualLifeMember::Start(smUNIT* owner, int seconds) {
    StartKeptAura(owner, seconds, "Skill3PriestessVirtualLifeMember", EFFECT_KIND_VIRTUAL_LIFE);
}
void AssaSkillVirtualLifeMember::Main() {
    KeptAuraStep();
}

// --- the Shaman's dark shots ---

void AssaSkillShamanDark::Start(const smVEC3* from, smUNIT* target, const float* velocity, int delay,
                                const char* script, const char* script2, int hitCode) {
    StartBall(from, target, velocity, delay, script, script2);
    // Kept for the moment of impact, when Main picks the hit script and sound from it.
    HitCode = hitCode;
}

void AssaSkillShamanDark::Main() {
    if (Frame < 0 || Script == -1) return;
    bool targetHere = false;
    if (!BallStep(targetHere)) return;
    // The second script is stopped before the target is checked, so it also ends when the target
    // has gone.
    if (Script2 != -1) {
        StopParticleScript(Script2);
        StopParticleEmit(Script2);
        Script2 = -1;
    }
    // Mend: a target that has left the table takes no hit (its slot may hold a stranger now).
    if (!targetHere) return;
    smUNIT* t = TargetUnit;
    // A code other than these three ends the shot without a hit effect.
    if (HitCode == SHAMAN_HIT_NAJAN) {
        StartScriptOnChar("MonsterNajanHitEffect", t, uint32_t(HitCode));
    } else if (HitCode == SHAMAN_HIT_DARK_BOLT || HitCode == SHAMAN_HIT_DARK_WAVE) {
        PlayEffectSound(DARK_BOLT_SOUND, t->pX, t->pY, t->pZ, 0);
        StartScriptOnChar("DarkBoltHit", t, uint32_t(HitCode));
    }
}

// --- Triumph of Valhalla: the thrown blessing ---

void AssaSkillTriumphOfValhallaShot::Start(smUNIT* from, smUNIT* target, const float* velocity, int seconds) {
    const int material = GetEffectImage("shield1.bmp", 4);
    // Without the image or a thrower nothing is set up, and the face gets no material, which is
    // what Draw tests.
    if (!material || !from) return;
    if (target && target->bodyModel) TraceBone = FindEffectBone(target->bodyModel, "Bip01 R Hand");
    FlightPos[0] = float(from->pX);
    FlightPos[1] = float(from->pY + VALHALLA_RAISE);
    FlightPos[2] = float(from->pZ);
    TargetUnit = target;
    // The id lets Main tell the original target from a later unit in the same slot.
    TargetId = KeptUnitId(target);
    if (velocity) std::copy(velocity, velocity + 3, FlightVelocity);
    Script = StartParticleScript("Skill3AtalantaTriumphOfValhalla", int(FlightPos[0]), int(FlightPos[1]),
                                 int(FlightPos[2]), 0.0f);
    EffectSeconds = seconds;
    Life = VALHALLA_SHOT_LIFE;
    Face.material = material;
    Face.r = 255;
    Face.g = 150;
    Face.b = 50;
    Face.a = 200;
    Face.width = 5000;
    Face.u0 = Face.v0 = 0.0f;
    Face.u1 = Face.v1 = 1.0f;
    TraceList.SetCapacity(20);
}

void AssaSkillTriumphOfValhallaShot::Main() {
    const bool targetHere = IsKeptUnit(TargetUnit, TargetId);
    float d[3] = {}, dist = 0.0f;
    if (targetHere) {
        smVEC3 aim{TargetUnit->pX, TargetUnit->pY, TargetUnit->pZ};
        if (TraceBone) GetSkillBonePoint(TargetUnit, TraceBone, &aim);
        // Positions are in 1/256 units, so distance and velocity are worked out in whole units and
        // scaled back by 256 when the shot moves.
        d[0] = (float(aim.x) - FlightPos[0]) / 256.0f;
        d[1] = (float(aim.y) - FlightPos[1]) / 256.0f;
        d[2] = (float(aim.z) - FlightPos[2]) / 256.0f;
        dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    // Presence is tested first, so the death test never runs on a stranger. Past this block the
    // distance is at least 15, which also keeps the division below away from zero. A timeout or a
    // dead target still leads to the blessing, as long as the target is present.
    if (!targetHere || dist < 15.0f || IsUnitDead(TargetUnit) || Frame > 100) {
        if (Script != -1) {
            ShowParticleScript(Script, 0);
            StopParticleEmit(Script);
            StopParticleScript(Script);
            Script = -1;
        }
        // Mend: a target that has left the table gets no blessing (its slot may hold a stranger
        // now); the shot ends there rather than home on the slot.
        if (targetHere) StartTriumphOfValhallaEffect(TargetUnit, EffectSeconds);
        Frame = Life;
        return;
    }
    // Adds a pull of length 1 towards the target: an offset of (30, 0, 40) has distance 50 and
    // adds (0.6, 0, 0.8).
    for (int i = 0; i < 3; ++i)
        FlightVelocity[i] += d[i] / dist;
    // Close in, the speed is damped after each pull. Under a steady pull it settles near 4 a step,
    // since (4 + 1) * 0.8 = 4, which helps the shot come within 15 instead of swinging past.
    if (dist < 100.0f)
        for (float& v : FlightVelocity)
            v *= 0.8f;
    for (int i = 0; i < 3; ++i)
        FlightPos[i] += FlightVelocity[i] * 256.0f;
    const smVEC3 p{int(FlightPos[0]), int(FlightPos[1]), int(FlightPos[2])};
    TraceList.AddPoint(&p);
    if (Script != -1) MoveParticleScript(Script, FlightPos[0], FlightPos[1], FlightPos[2]);
}

void AssaSkillTriumphOfValhallaShot::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (Face.material == 0) return;
    BeginSkillEffectFaces(Face.material, cameraPos, cameraAngle);
    // The same trail is drawn twice, narrow and then wide, so the two ribbons overlap along the
    // middle.
    Face.width = 2000;
    if (!DrawFaceRibbon(&Face, &TraceList)) return;
    Face.width = 8000;
    EndSkillEffectFaces(DrawFaceRibbon(&Face, &TraceList));
}

// --- Triumph and Hell of Valhalla: the held blessing ---

void AssaSkillTriumphOfValhallaPart::StartBlessing(smUNIT* owner, int seconds, bool hell) {
    Owner = owner;
    if (!owner) return;
    SetOwner(owner);
    Pos = {owner->pX, owner->pY + VALHALLA_RAISE, owner->pZ};
    Script = StartParticleScript("Skill3AtalantaTriumphOfValhalla", Pos.x, Pos.y, Pos.z, 0.0f);
    // The hell form runs a second copy of the same script, carried by the forearm while the first
    // follows the hand.
    if (hell) Script2 = StartParticleScript("Skill3AtalantaTriumphOfValhalla", Pos.x, Pos.y, Pos.z, 0.0f);
    if (owner->bodyModel) {
        TraceBone = FindEffectBone(owner->bodyModel, "Bip01 R Hand");
        if (hell) TraceBone2 = FindEffectBone(owner->bodyModel, "Bip01 R Forearm");
    }
    Kind = hell ? EFFECT_KIND_HELL_OF_VALHALLA : EFFECT_KIND_TRIUMPH_OF_VALHALLA;
    Ending = 0;
    // Ten seconds give 700 + 150 = 850 steps, the extra 150 lying beyond the blessing's own time.
    Life = seconds * 70 + 150;
}

void AssaSkillTriumphOfValhallaPart::Start(smUNIT* owner, int seconds) {
    StartBlessing(owner, seconds, false);
}

void AssaSkillTriumphOfValhallaPart::StartHell(smUNIT* owner, int seconds) {
    StartBlessing(owner, seconds, true);
}

void AssaSkillTriumphOfValhallaPart::Main() {
    if (Frame == Life) return;
    // The first script decides for both: once it has died during the ending, both handles are
    // dropped.
    if (Ending && (Script == -1 || !IsParticleScriptAlive(Script))) {
        Script = Script2 = -1;
        return;
    }
    FollowPlayerRecord();
    // Placed before the Ending test, so the scripts stay on the arm while they fade.
    MoveScriptToBone(Script, Owner, TraceBone);
    MoveScriptToBone(Script2, Owner, TraceBone2);
    if (Ending || OwnerEndTest()) return;
    // The end test cut the first script; the second goes the same way.
    if (Script2 != -1) StopParticleScript(Script2);
}
