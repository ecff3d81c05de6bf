// Models monster blows leave on the ground or in the air near the monster: slashes, stamps, a
// quake, flying blades, the justice models and the glacier, most with a script and some with a
// light.
#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/master/live_effects.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/skill/trails.h"
#include "effects/starters/monster_pieces.h"
#include "effects/starters/monster_starters.h"
#include "units/unit.h"

namespace {

// A slash model shows 4 steps after its script starts.
constexpr int SLASH_DELAY = 4;
// With SLASH_FRAME_STEPS the slash plays 20 frames of 5 steps, 100 steps in all.
constexpr int SLASH_FRAMES = 20;
constexpr int SLASH_FRAME_STEPS = 5;
constexpr int SLASH_SCRIPT_UP = 2000;
constexpr int RATOO_AHEAD = 38400;
constexpr int RATOO_HIT_UP = 5120;
constexpr int STAMP_BEHIND = -7680;
constexpr int STAMP_HIT_AHEAD = 30720;
constexpr int STAMP_HIT_UP = 1500;
constexpr int QUAKE_UP = 1000;
constexpr int BLADE_LIFE = 30;
constexpr int BLADE_HEIGHT = 15500;
constexpr int GLACIER_UP = 500;
constexpr int GLACIER_SCRIPT_UP = 1000;

struct RatooTrace {
    int limit;
    int zOffset;
};
// Each later script sits 6400 further along negative z and gets a limit 10 lower: -5120 with 60,
// -11520 with 50, -17920 with 40.
constexpr RatooTrace RatooTraces[] = {{60, -5120}, {50, -11520}, {40, -17920}};

// One blade variant: scatter is copied to the effect before it is thrown, and followUp is called
// with the effect once its final angle is set. StartBlade ignores what followUp returns, but calls
// it without a null check, so each table row must name a function.
struct BladeThrow {
    smVEC3 scatter;
    int (*followUp)(cASSAEFFECT*);
};
const BladeThrow IceValentoBlade{{24576, 0, -12288}, AttachIceValentoPiercingScript};
const BladeThrow SpinBlade{{24576, 0, 0}, AttachPiercingScript};
const BladeThrow DropBlade{{0, -6144, -3072}, AttachIceValentoPiercingScript};

// The model's play length is frames times frameSteps: 32, 54 and 80 steps for the three rows
// below.
struct JusticeModel {
    const char* file;
    int frames;
    int frameSteps;
};
constexpr JusticeModel JusticeModels[] = {
    {"Nt_4-4.ASE", 16, 2}, {"Nt_4-41.ASE", 18, 3}, {"Nt_4-42.ASE", 20, 4}};

// The point `ahead` in front of the unit, turned by (angle X, heading, 1); y stays the unit's
// unless `full`.
smVEC3 PointAhead(const smUNIT* unit, int side, int ahead, bool full) {
    // UnitPointTurned always works out all three coordinates; without `full` its y is dropped, so
    // a unit tilted about x still gets a point at its own height.
    const smVEC3 p = UnitPointTurned(unit, side, 0, ahead, unit->angleX, unit->angleY, 1);
    return full ? p : smVEC3{p.x, unit->pY, p.z};
}

cASSAEFFECT* StartSlashModel(smUNIT* unit, const smVEC3& at) {
    cASSAEFFECT* e = StartModelAt("m_ratoo.ASE", at, SLASH_FRAMES, SLASH_FRAME_STEPS, unit->angleY);
    if (e) e->Frame = -SLASH_DELAY;
    return e;
}

int StartSlash(smUNIT* unit, const smVEC3& at, const char* script) {
    cASSAEFFECT* e = StartSlashModel(unit, at);
    // The script rises from where the model stands (the point itself when no model was made).
    const smVEC3 base = e ? e->Pos : at;
    const int emitter = StartScriptAt(script, Raised(base, SLASH_SCRIPT_UP));
    // A script that did not start gives -1, which becomes 1 here; any other emitter number goes
    // back to the caller unchanged.
    return emitter == -1 ? 1 : emitter;
}

// The two offsets add up: the model stands 7680 behind the unit, and the script starts 30720 ahead
// of the model, so 23040 ahead of a level unit. A model that could not be made does not stop the
// script, and the result is 1 either way.
int StartStamp(smUNIT* unit, const char* model, const char* script) {
    smRotatePoint(0, 0, STAMP_BEHIND, unit->angleX & ANGLE_MASK, unit->angleY & ANGLE_MASK, 0);
    smVEC3 at{unit->pX + TransformResult.x, unit->pY, unit->pZ + TransformResult.z};
    cASSAEFFECT* e = StartModelAt(model, at, 30, 2, unit->angleY, 1);
    if (e) e->NoFadeIn = 1;
    // This call overwrites TransformResult, so the first offset must already have been added into
    // `at`, which it was above.
    smRotatePoint(0, 0, STAMP_HIT_AHEAD, unit->angleX & ANGLE_MASK, unit->angleY & ANGLE_MASK, 0);
    at = {at.x + TransformResult.x, at.y + STAMP_HIT_UP, at.z + TransformResult.z};
    StartScriptAt(script, at);
    return 1;
}

// A model made on the unit thrown once sideways by the scatter, then facing the unit's way.
cASSAEFFECT* ThrowModel(smUNIT* unit, int life, const char* file, int height, const smVEC3& scatter) {
    cASSAEFFECT* e = MakeFileEffect(life, file, unit, nullptr, height);
    if (!e) return nullptr;
    e->ScatterVec = scatter;
    // Angle.y is used twice: it holds the sideways heading while ScatterEffect runs, and only then
    // the heading the model is shown with. Setting the final heading first would change the angle
    // the throw sees.
    e->Angle.y = (unit->angleY - 1024) & ANGLE_MASK;
    ScatterEffect(e);
    e->Angle.y = ModelHeading(unit->angleY);
    return e;
}

// The light comes first and does not depend on the model, so it shows, and the result is 1, even
// when no blade is made. The throw follows the same order as in ThrowModel, with the follow-up
// script attached last so that it finds the blade at its final place and angle.
int StartBlade(smUNIT* unit, const BladeThrow& blade) {
    StartLightAt(UnitPosition(unit), 0, 150, 255, 255, 130, 1);
    cASSAEFFECT* e = MakeFileEffect(BLADE_LIFE, "Piercing.ASE", unit, nullptr, BLADE_HEIGHT);
    if (!e) return 1;
    e->NoFadeIn = 1;
    e->ScatterVec = blade.scatter;
    e->Angle.y = (unit->angleY - 1024) & ANGLE_MASK;
    ScatterEffect(e);
    e->Angle.y = ModelHeading(unit->angleY);
    blade.followUp(e);
    return 1;
}

} // namespace

// The pieces are independent: a bone script or trail that gets no slot is skipped and the rest
// still start. The result is therefore 1 for any unit that is not null.
int StartRatooAttack(smUNIT* unit) {
    if (!unit) return 0;
    for (const RatooTrace& t : RatooTraces) {
        cAssaTraceCharMeshParticle* trace = StartBoneScript(unit, "Bip-skill-02", "Ratoo", 0, t.limit);
        if (trace) trace->ZOffset = t.zOffset;
    }
    cAssaMotionBlur* trail = StartBoneTrail(unit, "Bip-skill-01", "Bip-skill-02", 20);
    if (trail) trail->HoldSteps = 2;
    const smVEC3 p = PointAhead(unit, 0, RATOO_AHEAD, false);
    StartScriptAt("RatooHit1", Raised(p, RATOO_HIT_UP));
    // The bare model is used instead of StartSlash because this blow has its own script, started
    // above at 5120 over the point instead of SLASH_SCRIPT_UP.
    StartSlashModel(unit, p);
    StartLightAt(p, 100, 150, 200, 255, 350, 5);
    return 1;
}

int StartStoneGolemHit(smUNIT* unit) {
    if (!unit) return 0;
    return StartStamp(unit, "m_StoneGolem.ASE", "StoneGolemHit1");
}

int StartIceGolemHit(smUNIT* unit) {
    if (!unit) return 0;
    return StartStamp(unit, "m_IceGolem.ASE", "IceGolemHit1");
}

// Drops the result of the model starter and answers 1 even for a null unit, where
// StartValentoBrandishModel itself answers 0.
int StartIceValentoBrandish(smUNIT* unit) {
    if (unit) StartValentoBrandishModel(unit);
    return 1;
}

int StartValentoBrandishModel(smUNIT* unit) {
    if (!unit) return 0;
    return StartSlash(unit, PointAhead(unit, 0, 25600, false), "IceValentoBrandish");
}

int StartIceKelvezuNormal3(smUNIT* unit) {
    if (!unit) return 0;
    // Unlike the Valento brandish, the point is shifted 2560 to the side and keeps its turned
    // height, so a tilted unit raises or lowers the slash.
    return StartSlash(unit, PointAhead(unit, 2560, 64000, true), "IceKelvezuNormal3");
}

int StartIceAncientQuake(smUNIT* unit) {
    if (!unit) return 0;
    const smVEC3 at = Raised(UnitPosition(unit), QUAKE_UP);
    cASSAEFFECT* e = MakeFileEffect(0, "Monster_Diastrophism.ASE", nullptr, &at, 0);
    // Without a model the light and script fall back to the raised unit position; with one they
    // take the place it was thrown to.
    smVEC3 where = at;
    if (e) {
        e->AniCount = 24;
        e->AniDelay = 3;
        e->ScatterVec = {12288, 0, -6144};
        e->Angle.y = (unit->angleY - 1024) & ANGLE_MASK;
        ScatterEffect(e);
        // This is the negated heading alone, without the extra 2048 that ModelHeading subtracts,
        // so swapping in that helper would turn the quake model by 2048.
        e->Angle.y = (-unit->angleY) & ANGLE_MASK;
        // This is a second raise, on top of the QUAKE_UP already in `at`, and it comes before
        // `where` is read so the light and script rise with the model.
        e->Pos.y += QUAKE_UP;
        where = e->Pos;
    }
    StartLightAt(where, -150, -150, -255, 255, 250, 2);
    StartScriptAt("IceAceintSkill2", where);
    return 1;
}

int StartIceValentoPiercing(smUNIT* unit) {
    if (!unit) return 0;
    return StartBlade(unit, IceValentoBlade);
}

int StartIceValentoPiercingIfAny(smUNIT* unit) {
    if (unit) StartIceValentoPiercingB(unit);
    return 1;
}

// Throws the same blade as StartIceValentoPiercing, so a change to IceValentoBlade affects both,
// and StartIceValentoPiercingIfAny through this one.
int StartIceValentoPiercingB(smUNIT* unit) {
    if (!unit) return 0;
    return StartBlade(unit, IceValentoBlade);
}

int StartPiercingSpin(smUNIT* unit) {
    if (!unit) return 0;
    return StartBlade(unit, SpinBlade);
}

int StartPiercingDrop(smUNIT* unit) {
    if (!unit) return 0;
    return StartBlade(unit, DropBlade);
}

int StartValentoJusticeEffect(smUNIT* unit) {
    if (!unit) return 1;
    // Two rounds of three models ask for six effects, each with life 0 and its own frame count.
    // One that cannot be made is skipped without ending the round.
    for (int round = 0; round < 2; ++round)
        for (const JusticeModel& m : JusticeModels) {
            cASSAEFFECT* e = ThrowModel(unit, 0, m.file, 0, {24576, 0, 0});
            if (!e) continue;
            e->AniCount = m.frames;
            e->AniDelay = m.frameSteps;
        }
    // Runs after the loop even if none of the six models was made.
    StartValentoJusticeModel(unit);
    return 1;
}

int StartValentoPowerUpIfAny(smUNIT* unit) {
    if (unit) StartValentoPowerUpModel(unit);
    return 1;
}

int StartChaosKaraNormalIfAny(smUNIT* unit) {
    if (unit) StartChaosKaraNormal(unit);
    return 1;
}

// Both scripts start whether or not the model is made. The model plays 25 frames of 2 steps, 50 in
// all, and its angle is left as created, so it does not turn with the unit.
int StartChaosKaraNormal(smUNIT* unit) {
    if (!unit) return 0;
    const smVEC3 at = Raised(UnitPosition(unit), GLACIER_UP);
    StartScriptAt("ChaosKaraNormal1_1", at);
    cASSAEFFECT* e = MakeFileEffect(0, "chao_glacial.ASE", nullptr, &at, 0);
    if (e) {
        e->AniCount = 25;
        e->AniDelay = 2;
    }
    // `at` already holds GLACIER_UP, so this script starts 500 + 1000 = 1500 above the unit's
    // position.
    StartScriptAt("ChaosKaraNormal1_2", Raised(at, GLACIER_SCRIPT_UP), 0.3f);
    return 1;
}
