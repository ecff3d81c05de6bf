/*
 * Runs the effects of a boss and a plain monster: a homing ball that links the characters it hit,
 * a fan of ribbon shots, a charge that follows its owner and releases two fans, the lightning link
 * between two characters, and a straight shot. A script handle of -1 means the script is gone, and
 * the handle often doubles as the guard that lets a hit start once. Characters that must outlast a
 * step are kept as a pointer with an id and checked by IsKeptUnit, while the player's entry is
 * renewed from PlayerUnit. Most endings work by moving Frame to Life or to the start of a closing
 * stretch.
 */
#include "effects/skill/runic_guardian.h"

#include "effects/master/effect_faces.h"
#include "effects/master/effect_resources.h"
#include "effects/master/runic_guardian_starters.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/tier3_auras.h"
#include "engine/fog_lights.h"
#include "engine/model.h"
#include "units/unit.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr int RUNIC_FLIGHT_LIFE = 2000; // the fan shots
constexpr int RUNIC_SHOT_LIFE = 5000;
constexpr int RUNIC_LIGHT_LIFE = 100;
// The last 40 of a link's 100 steps are neither drawn nor fed by its scripts; they leave time for
// particles already in the air.
constexpr int RUNIC_LIGHT_TAIL = 40;
constexpr int RUNIC_LIGHT_RAISE = 10000;
constexpr int RUNIC_SKILL_RAISE = 30000;
constexpr int RUNIC_RIBBON_TAIL = 20;

void MoveRunicScript(int script, const float* p) {
    if (script != -1) MoveParticleScript(script, p[0], p[1], p[2]);
}

float RunicLength(const float* d) {
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The unit must not be null; the callers test it first.
smVEC3 RaisedUnitPoint(const smUNIT* unit, int raise) {
    return {unit->pX, unit->pY + raise, unit->pZ};
}

} // namespace

// --- the boss's homing shot ---

void AssaRunicGuardianBossHit::Start(const smVEC3* from, smUNIT* target, const float* velocity, int delay,
                                     smUNIT* const* hitList, int count) {
    if (!from) return;
    StartBall(from, target, velocity, delay, "IronMonsterRunicGuardianBossWeapon1",
              "IronMonsterRunicGuardianBossWeapon2");
    HitCount = 0;
    PlayerIndex = -1;
    if (count > 0 && hitList) {
        // The list is cut to the room in HitList and HitIds, which are filled side by side.
        HitCount = std::min(count, RUNIC_GUARDIAN_HIT_MAX);
        for (int i = 0; i < HitCount; ++i) {
            HitList[i] = hitList[i];
            // The id is taken now, while the character is known to be the one hit; Strike later
            // compares it to tell whether the slot still holds him.
            HitIds[i] = KeptUnitId(hitList[i]);
            // Only the player's first place in the list is remembered, and it is the one entry
            // Main keeps up to date.
            if (PlayerIndex == -1 && hitList[i] && hitList[i] == PlayerUnit) PlayerIndex = i;
        }
    }
}

// The shot has arrived (or its target is gone): the hit script, and the links between the
// characters it hit.
void AssaRunicGuardianBossHit::Strike() {
    // Script2 serves as the mark that the strike is still to come. It is cleared below, so a
    // second call does nothing.
    if (Script2 == -1) return;
    StopParticleScript(Script2);
    StopParticleEmit(Script2);
    Script2 = -1;
    StartParticleScript("IronMonsterRunicGuardianBossHit1", int(FlightPos[0]), int(FlightPos[1]),
                        int(FlightPos[2]), 0.0f);
    if (HitCount <= 0) return;
    // Mend: a character that left the table since the hit is a slot that may now hold a stranger,
    // who would be linked in his place; only the characters still there are linked.
    smUNIT* linked[RUNIC_GUARDIAN_HIT_MAX];
    // The remaining characters are packed together in their old order. If the second and fourth of
    // five have gone, the first, third and fifth are linked and n is 3.
    int n = 0;
    for (int i = 0; i < HitCount; ++i)
        if (IsKeptUnit(HitList[i], HitIds[i])) linked[n++] = HitList[i];
    StartRunicGuardianLightChain(linked, n);
}

void AssaRunicGuardianBossHit::Main() {
    if (Frame < 0 || Script == -1) return;
    // PlayerUnit may come to point elsewhere during the flight. Pointer and id are renewed
    // together, since a new pointer with the old id would fail the check in Strike.
    if (PlayerIndex != -1 && PlayerUnit) {
        HitList[PlayerIndex] = PlayerUnit;
        HitIds[PlayerIndex] = KeptUnitId(PlayerUnit);
    }
    bool targetHere = false;
    // targetHere is not read: the strike is the same whether the ball reached a target or lost it.
    if (BallStep(targetHere)) Strike();
}

// --- one shot of the boss's fan ---

void AssaRunicGuardianBossShot::Start(const smVEC3* from, const smVEC3* to, const float* velocity, int kind) {
    if (!from || !to) return;
    const int material = kind == RUNIC_GUARDIAN_SHOT_STRIKE ? GetEffectImage("shield1.bmp", 4)
                                                            : GetEffectImage("flare.bmp", 6);
    // Nothing has been set up at this point, and Main knows such a shot by its material of 0.
    if (!material) return;
    FlightPos[0] = float(from->x);
    FlightPos[1] = float(from->y);
    FlightPos[2] = float(from->z);
    FlightDest[0] = float(to->x);
    FlightDest[1] = float(to->y);
    FlightDest[2] = float(to->z);
    // Without a velocity the shot keeps the one it has and relies on the pull in Main. Position
    // and speed are floats, so small changes of course are not lost to rounding.
    if (velocity) std::copy(velocity, velocity + 3, FlightVelocity);
    Script = StartParticleScript("Skill3AtalantaTriumphOfValhalla", from->x, from->y, from->z, 0.0f);
    Life = RUNIC_FLIGHT_LIFE;
    Face.material = material;
    Face.r = 255;
    Face.g = 150;
    Face.b = 50;
    Face.a = 200;
    Face.width = 8000;
    TraceList.SetCapacity(17);
}

void AssaRunicGuardianBossShot::Main() {
    // Mend: a shot dropped for want of its texture has Life 0 and sits in the landing zone, where
    // every step would set Frame back to Life - 20 and it would never be removed; it goes now.
    if (Face.material == 0) {
        Frame = Life;
        return;
    }
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = (FlightDest[i] - FlightPos[i]) / 256.0f;
    const float h = RunicLength(d);
    // A shot lands within 50 map units of its goal, or after 80 steps wherever it is. The script
    // test in the second half makes the time limit act once; otherwise Frame would be set back
    // each step and the shot would not end.
    if (h < 50.0f || (Frame > 80 && Script != -1)) {
        if (Script != -1) {
            ShowParticleScript(Script, 0);
            StopParticleEmit(Script);
            StopParticleScript(Script);
            Script = -1;
            // Only a shot with HitFlag set starts the hit, and it does so at the destination, even
            // when the time limit ended the flight elsewhere.
            if (HitFlag)
                StartRunicGuardianSkillHit({int(FlightDest[0]), int(FlightDest[1]), int(FlightDest[2])});
        }
        // The ribbon fades over the last steps once the shot has left the landing zone.
        Frame = Life - RUNIC_RIBBON_TAIL;
    }
    // Outside 70 map units the speed turns toward the goal by 0.45 a step: d (60, 0, 80) has
    // length 100 and adds (0.27, 0, 0.36). Inside, the pull stops, so the shot flies straight
    // through and out of the landing zone, and the division cannot meet a zero.
    if (h >= 70.0f)
        for (int i = 0; i < 3; ++i)
            FlightVelocity[i] += d[i] / h * 0.45f;
    for (int i = 0; i < 3; ++i)
        FlightPos[i] += FlightVelocity[i] * 256.0f;
    const smVEC3 p{int(FlightPos[0]), int(FlightPos[1]), int(FlightPos[2])};
    TraceList.AddPoint(&p);
    MoveRunicScript(Script, FlightPos);
}

void AssaRunicGuardianBossShot::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (Face.material == 0) return;
    BeginSkillEffectFaces(Face.material, cameraPos, cameraAngle);
    // The same ribbon is queued twice, narrow and then wide, and both go out together at the end.
    // The width set in Start is replaced here.
    Face.width = 5000;
    if (!DrawFaceRibbon(&Face, &TraceList)) return;
    Face.width = 13000;
    EndSkillEffectFaces(DrawFaceRibbon(&Face, &TraceList));
}

// --- the boss's charged skill ---

void AssaRunicGuardianBossSkill::Start(smUNIT* owner, int duration) {
    Owner = owner;
    if (!owner) return;
    SetOwner(owner);
    const smVEC3 top = RaisedUnitPoint(owner, RUNIC_SKILL_RAISE);
    Script = StartParticleScript("IronMonsterRunicGuardianBossSkill1", top.x, top.y, top.z, 0.2f);
    const int jin =
        StartParticleScript("IronMonsterRunicGuardianBossJin1", owner->pX, owner->pY + 4000, owner->pZ, 0.0f);
    // This second script is turned to the owner's facing once and its handle is dropped, so it
    // does not follow him afterwards.
    if (jin != -1) AttachParticleScript(jin, 0, owner->angleY, 0);
    Ending = 0;
    // The tail is added on top of the duration: with 300 steps the charge lasts through Frame 300,
    // and the closing part runs after it.
    Life = duration + SKILL_EFFECT_TAIL;
}

void AssaRunicGuardianBossSkill::Main() {
    if (Script == -1) return;
    if (IsParticleScriptAlive(Script)) {
        // The skill still charges 20 steps into its end: the second fan, and the end.
        if (Ending && Frame > Life - 120) {
            // The second fan leaves only while the script is still alive. Clearing Script then
            // makes later steps return at the top, so it cannot leave twice.
            StartRunicGuardianBossShots(Owner, RUNIC_GUARDIAN_SHOT_STRIKE);
            Frame = Life;
            Script = -1;
        }
    } else if (Ending) {
        // The script died before the second fan was due: none is sent, and the effect simply runs
        // out its Life.
        Script = -1;
        return;
    }
    FollowPlayerRecord();
    if (Owner) {
        const smVEC3 top = RaisedUnitPoint(Owner, RUNIC_SKILL_RAISE);
        if (Script != -1) {
            MoveParticleScript(Script, float(top.x), float(top.y), float(top.z));
            // The script is hidden in steps where the owner was not drawn, so no charge hangs over
            // an unseen character.
            ShowParticleScript(Script, Owner->drawnCount ? 1 : 0);
        }
    }
    if (Ending) return;
    const bool present = OwnerIsPlayer || IsKeptUnit(Owner, OwnerId);
    // The charge goes on while time is left and the owner is present and alive. The presence test
    // stands before IsUnitDead so that a character who has left the table is not asked.
    if (Frame <= Life - SKILL_EFFECT_TAIL && present && !IsUnitDead(Owner)) return;
    // An early end jumps to the start of the tail, so the closing part has its full length: with a
    // duration of 300, a death at step 100 moves Frame to 300.
    Frame = Life - SKILL_EFFECT_TAIL;
    if (Script != -1) {
        StopParticleScript(Script);
        StopParticleEmit(Script);
        // The first fan leaves as the charge ends, whether by time or by the owner's death; the
        // second follows from the top of this method.
        StartRunicGuardianBossShots(Owner, 6);
    }
    Ending = 1;
}

// --- one lightning link ---

void AssaRunicGuardianLight::Start(smUNIT* unitA, smUNIT* unitB, bool useBone, bool scriptAtA,
                                   bool scriptAtB) {
    FrameMaterial[0] = GetEffectImage("R_e001.bmp", 4);
    FrameMaterial[1] = GetEffectImage("R_e002.bmp", 4);
    FrameMaterial[2] = GetEffectImage("R_e003.bmp", 4);
    Life = RUNIC_LIGHT_LIFE;
    FrameDelay = 1;
    FrameIndex = 0;
    UnitA = unitA;
    UnitB = unitB;
    UnitAId = KeptUnitId(unitA);
    UnitBId = KeptUnitId(unitB);
    // Which ends are the player is noted now, because Main could no longer tell once PlayerUnit
    // has changed.
    UnitAIsPlayer = unitA && unitA == PlayerUnit;
    UnitBIsPlayer = unitB && unitB == PlayerUnit;
    if (unitA) {
        PointA = RaisedUnitPoint(unitA, RUNIC_LIGHT_RAISE);
        if (scriptAtA)
            Script =
                StartParticleScript("IronMonsterRunicGuardianLight3", PointA.x, PointA.y, PointA.z, 0.0f);
    }
    if (unitB) {
        PointB = RaisedUnitPoint(unitB, RUNIC_LIGHT_RAISE);
        if (scriptAtB)
            Script2 =
                StartParticleScript("IronMonsterRunicGuardianLight3", PointB.x, PointB.y, PointB.z, 0.0f);
    }
    // Only end A can hang on a bone, looked up once here. A null bone makes Main use the raised
    // point.
    EffectBone = useBone && unitA ? FindEffectBone(unitA->bodyModel, "Bip01 Effect") : nullptr;
    Ending = 0;
}

void AssaRunicGuardianLight::Main() {
    // The first test keeps a delay of 0 out of the remainder. The index goes back to 0 at the
    // frame count, since Draw uses it directly to pick a material.
    if (FrameDelay > 0 && Frame % FrameDelay == 0 && ++FrameIndex >= RUNIC_GUARDIAN_LIGHT_FRAMES)
        FrameIndex = 0;
    // With either end missing the link is not moved and stays at the points found in Start until
    // its time is over.
    if (UnitA && UnitB) {
        if (UnitAIsPlayer && PlayerUnit && UnitA != PlayerUnit) {
            UnitA = PlayerUnit;
            UnitAId = KeptUnitId(PlayerUnit);
        }
        if (UnitBIsPlayer && PlayerUnit && UnitB != PlayerUnit) {
            UnitB = PlayerUnit;
            UnitBId = KeptUnitId(PlayerUnit);
        }
        if (!IsKeptUnit(UnitA, UnitAId) || !IsKeptUnit(UnitB, UnitBId)) {
            // Mend: a character that left the table is a slot that may now hold a stranger, whom the
            // link would follow; the link is torn instead.
            Frame = Life;
        } else {
            // GetSkillBonePoint writes PointA itself when it succeeds; without a bone, or when it
            // fails, the raised point takes its place.
            if (!EffectBone || !GetSkillBonePoint(UnitA, EffectBone, &PointA))
                PointA = RaisedUnitPoint(UnitA, RUNIC_LIGHT_RAISE);
            PointB = RaisedUnitPoint(UnitB, RUNIC_LIGHT_RAISE);
            if (Script != -1) SetParticleScriptPos(Script, float(PointA.x), float(PointA.y), float(PointA.z));
            if (Script2 != -1)
                SetParticleScriptPos(Script2, float(PointB.x), float(PointB.y), float(PointB.z));
            // The squares are summed in 64 bits so that ends far apart cannot overflow.
            const int64_t dx = (PointB.x - PointA.x) >> 8, dy = (PointB.y - PointA.y) >> 8,
                          dz = (PointB.z - PointA.z) >> 8;
            // The link tears at 500 map units. Offsets of 300 and 400 give 250000 and tear it,
            // while 499 on one axis gives 249001 and holds.
            if (dx * dx + dy * dy + dz * dz > 249999) Frame = Life;
        }
    }
    // A link torn above has Frame at Life and so passes this test in the same step, which stops
    // its scripts at once.
    if (Frame >= Life - RUNIC_LIGHT_TAIL) Ending = 1;
    if (!Ending) return;
    // Each handle is cleared after its stop, so the remaining steps do not stop it again.
    for (int32_t* s : {&Script, &Script2})
        if (*s != -1) {
            StopParticleEmit(*s);
            *s = -1;
        }
}

void AssaRunicGuardianLight::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (Frame >= Life - RUNIC_LIGHT_TAIL) return;
    const int material = FrameMaterial[FrameIndex];
    BeginSkillEffectFaces(material, cameraPos, cameraAngle);
    DrawBeamStrip(&PointA, &PointB, 10000, material);
    EndSkillEffectFaces(true);
}

// --- the plain monster's shot ---

void AssaRunicGuardianShot::Start(const smVEC3* from, const smVEC3* to) {
    if (!from || !to) return;
    Pos = *from;
    DestPos = *to;
    Script = StartParticleScript("IronMonsterRunicGuardianShot1", Pos.x, Pos.y, Pos.z, 0.0f);
    // The direction is fixed here; Main turns each step by this angle, so the shot does not follow
    // a target that moves.
    FlightAngle = AimSkillFlight(*from, *to, 0).angle;
    Life = RUNIC_SHOT_LIFE;
}

void AssaRunicGuardianShot::Main() {
    // Each step covers 1380 world units, about 5.4 map units, along the fixed angle.
    smRotatePoint(0, 0, 1380, FlightAngle.x, FlightAngle.y, FlightAngle.z);
    Pos.x += TransformResult.x;
    Pos.y += TransformResult.y;
    Pos.z += TransformResult.z;
    // After 60 steps the shot counts as arrived wherever it is, which limits its reach to about
    // 323 map units. The far longer Life matters only when the script did not start.
    const bool arrived = !SkillFlightArrived(Pos, DestPos, 25) ? Frame > 60 : true;
    if (arrived && Script != -1) {
        StopParticleEmit(Script);
        // The shot ends here without clearing Script, so the script is still moved to the landing
        // point below.
        Frame = Life;
        StartFadingLight(Pos.x, Pos.y, Pos.z, 255, 150, 50, 255, 200, 2);
    }
    if (Script != -1) MoveParticleScript(Script, float(Pos.x), float(Pos.y), float(Pos.z));
}
