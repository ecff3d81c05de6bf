/*
 * Flies and draws shots whose whole behaviour hangs on one kind number. Start or StartWithModel
 * turns the kind into texture, life, velocity and particle script; Main sends each step to the
 * mover for that kind, and Draw picks the face routine from the same number, so a new kind needs a
 * place in all of them. VelocityF has two scales: homing movers read map units per step, the
 * others world units, 256 to the map unit. smAnglesTo and smRotatePoint answer through the shared
 * TransformResult, which has to be read before the next such call. Setting Frame to Life is how a
 * mover ends its shot.
 */
#include "effects/skill/part_shots.h"

#include "base/random_range.h"
#include "d3d9.h"
#include "effects/master/effect_master.h"
#include "effects/master/effect_resources.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/objects/particle_scripts.h"
#include "effects/scripted/chain_lightning.h"
#include "effects/skill/trails.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/render_pipeline.h"
#include "units/unit.h"

#include <algorithm>
#include <cmath>

namespace {

// The Life given to homing, straight and aimed javelin shots. At 1800 world units a step, 150
// steps carry a straight shot about 1054 map units, which is its greatest reach.
constexpr int SHOT_LIFE = 150;
constexpr int SHOT_SIDE_PLANES = 60;

// These three groups decide both the mover in Main and the face routine in Draw, so a kind moved
// between groups changes its flight and its look together.
bool IsRay(int kind) {
    return kind == SHOT_RAY || kind == SHOT_RAY2 || kind == SHOT_RAY2_LONG || kind == SHOT_RAY3 ||
           kind == SHOT_RAY4;
}

bool IsHoming(int kind) {
    return kind == SHOT_CHAIN_SPARK || kind == SHOT_LIGHT_ORB || kind == SHOT_SPARK;
}

bool IsStraight(int kind) {
    return kind == SHOT_FIRE || kind == SHOT_FIRE_BIG || kind == SHOT_ICE;
}

void SetColour(EffectFace& f, int r, int g, int b, int a) {
    f.r = r;
    f.g = g;
    f.b = b;
    f.a = a;
}

// The unit direction from a to b times the speed; zero between points that coincide.
void Aim(const smVEC3& a, const smVEC3& b, float speed, float* out) {
    const float dx = float(b.x - a.x), dy = float(b.y - a.y), dz = float(b.z - a.z);
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0.0f) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    // Only the ratio of the differences counts, so the points may be in world or map units. From
    // (0, 0, 0) to (300, 0, 400) at speed 1800 the length is 500 and the result is (1080, 0,
    // 1440).
    out[0] = dx / length * speed;
    out[1] = dy / length * speed;
    out[2] = dz / length * speed;
}

// The velocity is in world units here. Each component is cut toward zero before it is added, so a
// fraction is lost each step instead of being carried over.
void MoveBy(smVEC3& p, const float* v) {
    p.x += int(v[0]);
    p.y += int(v[1]);
    p.z += int(v[2]);
}

// The component distances (map units) from a point to the destination, and their length.
float HomingDistances(const smVEC3& pos, const smVEC3& dest, float* d) {
    // Integer division comes before the conversion, so a gap below 256 world units on an axis
    // counts as 0. A shot less than one map unit away on all three axes therefore has distance 0
    // and no direction.
    d[0] = float((dest.x - pos.x) / 256);
    d[1] = float((dest.y - pos.y) / 256);
    d[2] = float((dest.z - pos.z) / 256);
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// One homing step by distances taken at the top of the step (map-unit velocity).
void HomeIn(smVEC3& pos, float* v, const float* d, float dist, float slowWithin) {
    // The pull adds one map unit per step along the unit direction; the test keeps a zero distance
    // from dividing. With d (30, 0, 40) the distance is 50 and a resting shot gets (0.6, 0, 0.8).
    if (dist > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] += d[i] / dist;
    // Braking near the goal keeps the shot from circling it at full speed. With a limit of 80, the
    // (0.6, 0, 0.8) above becomes (0.48, 0, 0.64), which moves the point by 122 and 163 world
    // units.
    if (dist < slowWithin)
        for (int i = 0; i < 3; ++i)
            v[i] *= 0.8f;
    // At distance 0 the point stands still while the brake above still wears the velocity down.
    if (dist > 0.0f) {
        pos.x += int(v[0] * 256.0f);
        pos.y += int(v[1] * 256.0f);
        pos.z += int(v[2] * 256.0f);
    }
}

// The faces of a shot or spark: blended without depth writes, which are on again on every path.
template <class Queue> void DrawShotFaces(int material, smVEC3* cameraPos, smROT3* cameraAngle, Queue queue) {
    // This way out lies before depth writing is switched off, so it has nothing to restore.
    if (material == 0) return;
    IDirect3DDevice9* d = lpD3DDevice;
    if (d) {
        d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    smPIPELINE& p = MainPipeline;
    p.BeginFrame();
    p.SetMaterials(ImageMaterials);
    p.MarkMaterialUsed(material);
    // The index is checked against the table's count before the material is touched, and the table
    // itself may be null.
    if (ImageMaterials && material > 0 && material < ImageMaterials->count)
        ImageMaterials->SetFrameMode(&ImageMaterials->materials[material], 2);
    if (cameraPos && cameraAngle)
        p.SetView(cameraPos->x, cameraPos->y, cameraPos->z, cameraAngle->x, cameraAngle->y, cameraAngle->z);
    // The queue callback reports whether it put any faces in. When it did not, sorting and
    // flushing are skipped, but control still reaches the line that restores depth writing.
    if (queue()) {
        p.SetClipMask(SHOT_SIDE_PLANES);
        p.ClipAndSort();
        p.ShadeVertices(0);
        p.Flush();
    }
    if (d) d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

} // namespace

float ShotDistance(const smVEC3& a, const smVEC3& b) {
    // Each axis is cut toward zero, so a gap of 1279 world units counts as 4 map units and still
    // passes an arrival test of less than 5.
    const float dx = float((b.x - a.x) / 256), dy = float((b.y - a.y) / 256), dz = float((b.z - a.z) / 256);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// --- cASSAPARTSHOT ---

cASSAPARTSHOT::cASSAPARTSHOT() {
    TraceList.SetCapacity(EFFECT_TRACE_MAX);
}

// Pos, DestPos and ShotKind are set before the texture is looked up, while Life and the script
// come after it. A kind whose texture is not found thus returns with no script and no life of its
// own.
void cASSAPARTSHOT::Start(const smVEC3* from, const smVEC3* to, int kind) {
    if (!from || !to) return;
    Pos = *from;
    DestPos = *to;
    Face.x = Pos.x;
    Face.y = Pos.y;
    Face.z = Pos.z;
    Frame = 0;
    Face.width = 4000;
    Face.u0 = 0.0f;
    Face.u1 = 1.0f;
    Face.v0 = 0.0f;
    Face.v1 = 1.0f;
    ShotKind = kind;
    const char* script = nullptr;
    int material = 0;
    switch (kind) {
    case SHOT_RAY:
    case SHOT_RAY2:
    case SHOT_RAY2_LONG:
    case SHOT_RAY3:
    case SHOT_RAY4: {
        const char* texture = kind == SHOT_RAY                              ? "Ray01.bmp"
                              : kind == SHOT_RAY2 || kind == SHOT_RAY2_LONG ? "Ray02.bmp"
                              : kind == SHOT_RAY3                           ? "Ray03.bmp"
                                                                            : "Ray04.bmp";
        if (!(material = GetEffectImage(texture, 4))) return;
        Face.material = material;
        SetColour(Face, 200, 200, 200, 255);
        // The first step of Main copies ShotWidth over Face.width, so the 1000 given to SHOT_RAY
        // below lasts only until then.
        ShotWidth = 3000;
        if (kind == SHOT_RAY) Face.width = 1000;
        Life = kind == SHOT_RAY2_LONG ? 120 : 60;
        // For a ray, VelocityF is the gap between neighbouring points, not a motion. The 21 points
        // span 20 gaps of 7500, or 150000 world units, whatever the distance to DestPos, which
        // gives only the direction.
        Aim(Pos, DestPos, SHOT_RAY_SPACING, VelocityF);
        smVEC3 p = Pos;
        TraceList.AddPoint(&p);
        for (int i = 1; i < SHOT_RAY_POINTS; ++i) {
            MoveBy(p, VelocityF);
            TraceList.AddPoint(&p);
        }
        return;
    }
    case SHOT_CHAIN_SPARK:
    case SHOT_SPARK:
    case SHOT_LIGHT_ORB: {
        const char* texture = kind == SHOT_CHAIN_SPARK ? "spark01_01.bmp"
                              : kind == SHOT_SPARK     ? "spark04_01.bmp"
                                                       : "light_G003.bmp";
        if (!(material = GetEffectImage(texture, 4))) return;
        Face.material = material;
        SetColour(Face, 255, 255, 255, 255);
        ShotWidth = 8000;
        Life = SHOT_LIFE;
        // Homing shots start at rest; HomeIn builds their speed up from zero.
        VelocityF[0] = VelocityF[1] = VelocityF[2] = 0.0f;
        // The orb replaces the trace length set in the constructor with 30 points of its own.
        if (kind == SHOT_LIGHT_ORB) TraceList.SetCapacity(30);
        return;
    }
    case SHOT_FIRE:
    case SHOT_FIRE_BIG:
    case SHOT_ICE:
        // Ice takes no face texture: its particle script is all that shows of it.
        if (kind != SHOT_ICE) {
            if (!(material = GetEffectImage("fire-b3.bmp", 6))) return;
            Face.material = material;
            SetColour(Face, 200, 200, 200, 200);
            ShotWidth = 3000;
        }
        Life = SHOT_LIFE;
        {
            float back[3];
            // The negative speed turns the vector round, so LineDir points from the shot back
            // toward its origin. A shot flying along +z gets (0, 0, -8000), the tail that Draw
            // hands to DrawFaceLine.
            Aim(Pos, DestPos, -8000.0f, back);
            LineDir = {int(back[0]), int(back[1]), int(back[2])};
        }
        // One step of 1800 must stay shorter than the arrival zone in MainStraight, which reaches
        // 5 map units to either side of the goal, 2560 world units across. A faster shot could
        // jump over it and miss its burst.
        Aim(Pos, DestPos, 1800.0f, VelocityF);
        script = kind == SHOT_FIRE ? "FireShot1" : kind == SHOT_FIRE_BIG ? "FireBigShot1" : "IceShot1";
        Script = StartParticleScript(script, Pos.x, Pos.y, Pos.z, 0.0f);
        return;
    case SHOT_FIRE_JAVELIN:
    case SHOT_SNIPPY_FEAR:
        if (!(material = GetEffectImage("fire-b3.bmp", 6))) return;
        Face.material = material;
        SetColour(Face, 200, 200, 200, 200);
        ShotWidth = 3000;
        Life = SHOT_LIFE;
        // The goal is raised by 4 map units before the aim is taken, so the angles and the later
        // arrival test both use the raised point.
        DestPos.y += 1024;
        smAnglesTo(from->x, from->y, from->z, DestPos.x, DestPos.y, DestPos.z);
        // The angles are copied out at once because smRotatePoint below overwrites
        // TransformResult. The mask keeps them within one turn.
        AimAngle[0] = TransformResult.x & ANGLE_MASK;
        AimAngle[1] = TransformResult.y & ANGLE_MASK;
        AimAngle[2] = 0;
        // The javelin first appears 3072 world units along its aim, as far as two steps of
        // MainJavelin, instead of at the starting point itself.
        smRotatePoint(0, 0, 3072, AimAngle[0], AimAngle[1], AimAngle[2]);
        Pos.x += TransformResult.x;
        Pos.y += TransformResult.y;
        Pos.z += TransformResult.z;
        script = kind == SHOT_FIRE_JAVELIN ? "FireJavelinFire" : "Skill5AtalantaSnippyFearShot";
        Script = StartParticleScript(script, Pos.x, Pos.y, Pos.z, 0.0f);
        return;
    // The two kinds that carry a model also end up here, since StartWithModel is their way in.
    // Such a shot has no script and no model, and Main only copies its width.
    default:
        return;
    }
}

void cASSAPARTSHOT::StartWithModel(const smVEC3* from, const smVEC3* to, cASSAEFFECT* carried, int kind) {
    if (!carried || !from || !to) return;
    // The handle comes from the model's slot in the live table, so the model has to be entered
    // there before the shot starts; CarriedEffect accepts it through this handle.
    for (int slot = 0; slot < LIVE_EFFECT_MAX; ++slot)
        if (LiveEffectTable[slot] == carried) CarriedHandle = GetLiveEffectHandle(slot);
    Carried = carried;
    Pos = *from;
    DestPos = *to;
    ShotKind = kind;
    if (kind == SHOT_COLUMN_OF_WATER) {
        Script = StartParticleScript("ColumnOfWater1", Pos.x, Pos.y, Pos.z, 0.0f);
        Life = 500;
        // The column travels on the ground plane only, its height being set anew each step.
        // Offsets of 30 and 40 map units have length 50 and give 540 and 720 world units a step. A
        // length of 0 is replaced by 1 to avoid the division and leaves the column in place.
        float hx = float(DestPos.x - Pos.x) / 256.0f, hz = float(DestPos.z - Pos.z) / 256.0f;
        float length = std::sqrt(hx * hx + hz * hz);
        if (length == 0.0f) length = 1.0f;
        VelocityF[0] = hx / length * 900.0f;
        VelocityF[1] = 0.0f;
        VelocityF[2] = hz / length * 900.0f;
        // The model starts a third of the way along: between x 0 and x 3000 it stands at 1000. Its
        // height is left to the first step.
        carried->Pos.x = Pos.x + (DestPos.x - Pos.x) / 3;
        carried->Pos.z = Pos.z + (DestPos.z - Pos.z) / 3;
    } else if (kind == SHOT_TWIST_JAVELIN) {
        Life = 200;
        Script = StartParticleScript("TwistJavelin1", Pos.x, Pos.y, Pos.z, 0.0f);
        smAnglesTo(Pos.x, Pos.y, Pos.z, DestPos.x, DestPos.y, DestPos.z);
        Angle = {TransformResult.x & ANGLE_MASK, TransformResult.y & ANGLE_MASK, 0};
        // The shift rounds down, not toward zero, so -300 becomes -2 while 300 becomes 1. Aim uses
        // only the direction, so map units serve as well as world units.
        const smVEC3 d{(DestPos.x - Pos.x) >> 8, (DestPos.y - Pos.y) >> 8, (DestPos.z - Pos.z) >> 8};
        Aim({0, 0, 0}, d, 1800.0f, VelocityF);
        if (Script != -1) AttachParticleScript(Script, Angle.x, Angle.y, Angle.z);
    }
}

// The pointers are copied, so the caller's array may go after the call. A count of 25 keeps 20,
// and a negative count or a null array keeps none.
void cASSAPARTSHOT::SetHitTargets(smUNIT* const* targets, int count) {
    // Mend: a caller's count past the list's room would write beyond it; the list is cut there.
    HitTargetCount = targets ? std::clamp(count, 0, SHOT_HIT_TARGET_MAX) : 0;
    for (int i = 0; i < HitTargetCount; ++i)
        HitTargets[i] = targets[i];
    // The flag is set for an empty list too, which is why MainHoming also checks the count.
    HasHitTargets = 1;
}

cASSAEFFECT* cASSAPARTSHOT::CarriedEffect() {
    // The pointer is only compared here, not followed. Once cleared it stays null, and the movers
    // go on without a model.
    if (Carried && ResolveLiveEffect(CarriedHandle) != Carried) Carried = nullptr;
    return Carried;
}

void cASSAPARTSHOT::MainRay() {
    if (ShotState == 0) {
        if (ShotWidth < 0)
            ShotWidth += 200;
        else
            ShotState = 1;
    }
    // The step that reaches state 1 already thins the ray, from 3000 to 2960. After 60 steps it is
    // 600 wide, and the long ray, with 120 steps, is down to 0 after 75.
    if (ShotState == 1 && ShotWidth > 0) ShotWidth = std::max(0, ShotWidth - 40);
}

void cASSAPARTSHOT::MainHoming() {
    if (Frame >= Life) return;
    // The pull is the one toward the destination as the step found it, also in the step that
    // lowers the destination on arrival.
    float d[3];
    const float dist = HomingDistances(Pos, DestPos, d);
    // The point is stored before the move, so the ribbon trails one step behind the shot.
    TraceList.AddPoint(&Pos);
    // ShotState lets the burst start once only. The shot is not ended on arrival: it keeps homing,
    // braked, until its Life is over, so the ribbon draws in on the goal.
    if (ShotState == 0 && dist < 10.0f) {
        ShotState = 1;
        if (ShotKind == SHOT_CHAIN_SPARK) {
            // A chain needs two ends, so with fewer than two characters only the hit at the
            // destination is shown.
            if (HasHitTargets && HitTargetCount >= 2)
                StartCelestialChainLightning(HitTargets, HitTargetCount);
            StartDivineLightningHit(DestPos.x, DestPos.y, DestPos.z);
        } else if (ShotKind == SHOT_LIGHT_ORB) {
            // The orb's goal drops by 1500 world units, and the burst starts at the lowered point
            // toward which later steps will pull.
            DestPos.y -= 1500;
            StartClanMonsterSparkHit(DestPos.x, DestPos.y, DestPos.z);
        } else {
            StartDivineLightningSpark(DestPos.x, DestPos.y, DestPos.z);
        }
    }
    HomeIn(Pos, VelocityF, d, dist, 80.0f);
}

void cASSAPARTSHOT::MainStraight() {
    if (Frame >= Life) return;
    // A shot whose script did not start has no burst and flies on until its Life is over.
    if (ShotDistance(Pos, DestPos) < 5.0f && Script != -1) {
        StopParticleEmit(Script);
        // Besides ending the shot, this makes the test at the top stop any further step, so the
        // burst cannot repeat.
        Frame = Life;
        if (ShotKind == SHOT_FIRE) {
            StartFireHit1(Pos.x, Pos.y, Pos.z);
        } else if (ShotKind == SHOT_FIRE_BIG) {
            Pos.y += 1000;
            StartFireBigHit(Pos.x, Pos.y, Pos.z);
        } else {
            StartIceHit1(Pos.x, Pos.y, Pos.z);
        }
    }
    MoveBy(Pos, VelocityF);
    Face.x = Pos.x;
    Face.y = Pos.y;
    Face.z = Pos.z;
    if (Script != -1) SetParticleScriptPos(Script, float(Pos.x), float(Pos.y), float(Pos.z));
}

void cASSAPARTSHOT::MainJavelin() {
    // AimAngle does not change after the start, so each step adds the same 1536 world units, 6 map
    // units, along a straight line. Arrival is tested after the move, unlike in MainStraight.
    smRotatePoint(0, 0, 1536, AimAngle[0], AimAngle[1], AimAngle[2]);
    Pos.x += TransformResult.x;
    Pos.y += TransformResult.y;
    Pos.z += TransformResult.z;
    if (ShotDistance(Pos, DestPos) < 15.0f && Script != -1) {
        StopParticleEmit(Script);
        Frame = Life;
        if (ShotKind == SHOT_FIRE_JAVELIN)
            StartFireHit1(Pos.x, Pos.y, Pos.z);
        else
            StartSkillHitBurst(SHOT_SNIPPY_FEAR, Pos.x, Pos.y, Pos.z);
    }
    Face.x = Pos.x;
    Face.y = Pos.y;
    Face.z = Pos.z;
    if (Script != -1) SetParticleScriptPos(Script, float(Pos.x), float(Pos.y), float(Pos.z));
}

void cASSAPARTSHOT::MainTwistJavelin() {
    if (Frame >= Life) return;
    cASSAEFFECT* carried = CarriedEffect();
    if (ShotDistance(Pos, DestPos) < 5.0f && Script != -1) {
        StopParticleEmit(Script);
        Frame = Life;
        // Life here is the shot's own 200, so the model's Frame is set to 180.
        if (carried) carried->Frame = Life - 20;
        // The burst's handle is not kept: it is turned to the flight angle once and then runs by
        // itself.
        const int burst = StartParticleScript("TwistJavelin2", Pos.x, Pos.y, Pos.z, 0.0f);
        if (burst != -1) AttachParticleScript(burst, Angle.x, Angle.y, Angle.z);
    }
    MoveBy(Pos, VelocityF);
    if (carried) carried->Pos = Pos;
    if (Script != -1) SetParticleScriptPos(Script, float(Pos.x), float(Pos.y), float(Pos.z));
}

bool cASSAPARTSHOT::MainColumnOfWater() {
    // Read before CarriedEffect may clear the pointer, this tells a model lost in this step, which
    // must end the shot, from a shot that carries none, which has nothing to do.
    const bool hadCarried = Carried != nullptr;
    cASSAEFFECT* carried = CarriedEffect();
    if (!hadCarried) return true;
    // A carried model the table already deleted counts as one whose life ran out.
    if (!carried || carried->Frame >= carried->Life) {
        Frame = Life;
        if (Script != -1) StopParticleEmit(Script);
        Carried = nullptr;
        return false;
    }
    smVEC3& c = carried->Pos;
    // The height is taken at the spot where the step began, and the model is set 500 world units
    // below it.
    c.y = StagePairTopHeight(c.x, c.z) - 500;
    c.x += int(VelocityF[0]);
    c.z += int(VelocityF[2]);
    if (Script != -1) MoveParticleScript(Script, float(c.x), float(c.y), float(c.z));
    const float hx = float((DestPos.x - c.x) / 256), hz = float((DestPos.z - c.z) / 256);
    const float h = std::sqrt(hx * hx + hz * hz);
    // The hit starts 40 map units ahead of the goal, and the 500 is added back so that it lies at
    // the height the column was lowered from.
    if (ShotState == 0 && h < 40.0f) {
        StartColumnOfWaterHit(DestPos.x, c.y + 500, DestPos.z);
        ShotState = 1;
    }
    // Within 10 map units the speed falls once from 900 to 135 world units a step; state 2 keeps
    // it from being cut again. The column then creeps on until the model's life is over.
    if (ShotState == 1 && h < 10.0f) {
        ShotState = 2;
        VelocityF[0] *= 0.15f;
        VelocityF[2] *= 0.15f;
    }
    return true;
}

void cASSAPARTSHOT::Main() {
    if (IsRay(ShotKind))
        MainRay();
    else if (IsHoming(ShotKind))
        MainHoming();
    else if (IsStraight(ShotKind))
        MainStraight();
    else if (ShotKind == SHOT_FIRE_JAVELIN || ShotKind == SHOT_SNIPPY_FEAR)
        MainJavelin();
    else if (ShotKind == SHOT_TWIST_JAVELIN)
        MainTwistJavelin();
    else if (ShotKind == SHOT_COLUMN_OF_WATER && !MainColumnOfWater())
        return;
    // From the first step on, ShotWidth alone sets the drawn width, so a change to Face.width
    // elsewhere does not last.
    Face.width = ShotWidth;
}

void cASSAPARTSHOT::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    DrawShotFaces(Face.material, cameraPos, cameraAngle, [this] {
        if (ShotKind == SHOT_FIRE) return DrawFaceLine(&Face, &LineDir, 0);
        if (IsRay(ShotKind)) return DrawRayRibbon(&Face, &TraceList);
        if (IsHoming(ShotKind) || ShotKind == SHOT_TWIST_JAVELIN) return DrawFaceRibbon(&Face, &TraceList);
        // Ice, big fire, the two aimed javelins and the column of water queue no faces; their
        // scripts or the carried model are what is seen.
        return false;
    });
}

// --- cASSAPARTSPARK ---

void cASSAPARTSPARK::Throw(const smVEC3* point, int scatter, int material) {
    if (!point) return;
    Pos = DestPos = *point;
    Life = 150;
    // The goal lies 5000 world units below the start, up to scatter aside on x and z. The upward
    // speed lifts the spark first, and the pull in HomeIn then brings it down in an arc.
    DestPos.y -= 5000;
    DestPos.x += RandomRange(-scatter, scatter);
    DestPos.z += RandomRange(-scatter, scatter);
    // The size and the sign are drawn apart, so a spark gets a sideways speed of at least 10 map
    // units a step and does not rise straight up.
    const auto sideways = [] {
        const float v = float(RandomRange(10, 18));
        return RandomRange(0, 1) == 0 ? v : -v;
    };
    VelocityF[0] = sideways();
    VelocityF[1] = float(RandomRange(6, 8));
    VelocityF[2] = sideways();
    Face.x = Pos.x;
    Face.y = Pos.y;
    Face.z = Pos.z;
    Face.u0 = 0.0f;
    Face.u1 = 1.0f;
    Face.v0 = 0.0f;
    Face.v1 = 1.0f;
    SetColour(Face, 255, 255, 255, 255);
    Face.width = 4000;
    // A texture that was not found leaves the face's material as it was.
    if (material) Face.material = material;
}

void cASSAPARTSPARK::Start(const smVEC3* point) {
    Throw(point, 1000, GetEffectImage("spark01_01.bmp", 4));
}

void cASSAPARTSPARK::StartWithTexture(const smVEC3* point, const char* texture) {
    Throw(point, 1300, texture ? GetEffectImage(texture, 4) : 0);
}

void cASSAPARTSPARK::Main() {
    // Storing only odd steps makes the same number of points cover twice the time.
    if (Frame & 1) TraceList.AddPoint(&Pos);
    float d[3];
    float dist = HomingDistances(Pos, DestPos, d);
    // With 1 in place of 0, HomeIn still moves a spark that is right on its goal, so it drifts on
    // with its braked speed where a homing shot would stand still.
    if (dist == 0.0f) dist = 1.0f;
    HomeIn(Pos, VelocityF, d, dist, 60.0f);
    ++Frame;
}

void cASSAPARTSPARK::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    DrawShotFaces(Face.material, cameraPos, cameraAngle,
                  [this] { return DrawFaceRibbon(&Face, &TraceList); });
}
