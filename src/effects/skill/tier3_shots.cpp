/*
 * Flies, draws and ends the straight-line shots and cast marks of one skill tier. Start copies the
 * end points, loads images, models and particle scripts and sets Life; Main then moves the effect
 * one step per call, and Draw submits whatever position, face and fade Main left behind. An effect
 * ends by setting Frame to Life, or Life to 0 for the bomb's pieces, and the shots that hit start
 * their hit effect in that same step. A heading is worked out once in Start, so shots don't follow
 * a moving target. The angle helpers share the global TransformResult, which must be copied before
 * another helper runs.
 */
#include "effects/skill/tier3_shots.h"

#include "d3d9.h"
#include "effects/master/effect_master.h"
#include "effects/master/effect_resources.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/tier3_auras.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "sound/game_sound.h"
#include "units/unit.h"

#include <cmath>
#include <cstdio>

namespace {

// A ceiling rather than a flight time: the bomb and elemental shots end by distance or once Frame
// passes 60, and the cast marks end when their particle script is gone.
constexpr int SHOT3_LIFE = 5000;
constexpr int JAVELIN_LIFE = 500;
constexpr int SOUND_BOMB = 13121;
constexpr int SOUND_FIRE_HIT = 10275;
constexpr int SOUND_LIGHT_HIT = 10277;
constexpr uint32_t SHOT3_SIDE_PLANES = 60;

// smAnglesTo leaves its answer in the global TransformResult, which Ahead overwrites, so the
// angles are copied out at once. Both are masked into the engine's angle range, and the roll is
// always zero.
smROT3 AimAt(const smVEC3& from, const smVEC3& to) {
    smAnglesTo(from.x, from.y, from.z, to.x, to.y, to.z);
    return {TransformResult.x & ANGLE_MASK, TransformResult.y & ANGLE_MASK, 0};
}

// Turns a point on the z axis by the heading, giving the offset to travel rather than a world
// position. A negative distance gives an offset pointing backwards, which the split javelin uses
// for its streak.
smVEC3 Ahead(const smROT3& angle, int distance) {
    smRotatePoint(0, 0, distance, angle.x, angle.y, angle.z);
    return TransformResult;
}

void Advance(smVEC3& pos, const smROT3& angle, int distance) {
    const smVEC3 step = Ahead(angle, distance);
    pos.x += step.x;
    pos.y += step.y;
    pos.z += step.z;
}

// The model's own facing for a flight's heading.
smROT3 ModelAngle(const smROT3& flight) {
    return {flight.x, (-flight.y - 2048) & ANGLE_MASK, flight.z};
}

void FaceAt(EffectFace& face, const smVEC3& p) {
    face.x = p.x;
    face.y = p.y;
    face.z = p.z;
}

void WholeTexture(EffectFace& face) {
    face.u0 = 0.0f;
    face.u1 = 1.0f;
    face.v0 = 0.0f;
    face.v1 = 1.0f;
}

// A handle of -1 means no script is running, so callers can pass theirs without testing it first.
void PlaceShotScript(int script, const smVEC3& p) {
    if (script != -1) SetParticleScriptPos(script, float(p.x), float(p.y), float(p.z));
}

// The unit vector from a to b; zero between coinciding points.
void UnitDirection(const smVEC3& a, const smVEC3& b, float* out) {
    const float dx = float(b.x - a.x), dy = float(b.y - a.y), dz = float(b.z - a.z);
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // For a = (0, 0, 0) and b = (0, 3, 4) the length is 5 and k is 0.2, so out becomes (0, 0.6,
    // 0.8). The zero test keeps the division from producing infinities when a shot starts on its
    // target.
    const float k = length == 0.0f ? 0.0f : 1.0f / length;
    out[0] = dx * k;
    out[1] = dy * k;
    out[2] = dz * k;
}

// Fractions are cut off toward zero. A negative length turns the direction round: (0, 0, 1) scaled
// by -15000 gives (0, 0, -15000), a streak trailing behind a shot that flies along z.
smVEC3 Scaled(const float* d, float length) {
    return {int(d[0] * length), int(d[1] * length), int(d[2] * length)};
}

// The renderer's four colour offsets raised by a fade while it lives, put back after.
class ScopedColourFade {
  public:
    // The fade is added to whatever offsets are current instead of replacing them, so an outer
    // fade still counts. A fade of -255 takes 255 from each channel and 0 leaves the colours
    // alone.
    explicit ScopedColourFade(int fade) : saved_(SaveRenderColour()) {
        smRENDER_COLOUR c = saved_;
        c.r += fade;
        c.g += fade;
        c.b += fade;
        c.a += fade;
        PutRenderColour(c);
    }
    ~ScopedColourFade() { PutRenderColour(saved_); }
    ScopedColourFade(const ScopedColourFade&) = delete;
    ScopedColourFade& operator=(const ScopedColourFade&) = delete;

  private:
    smRENDER_COLOUR saved_;
};

// Depth writes off while it lives, then put back as they were: the live effects are drawn with
// them off, and switching them on here would change every effect drawn after this one.
class ScopedNoDepthWrites {
  public:
    // The device pointer is kept so that the destructor restores the same device it changed, and
    // does nothing if there was none at construction. The TRUE default of saved_ is what gets
    // restored if GetRenderState doesn't fill it in.
    ScopedNoDepthWrites() : device_(lpD3DDevice) {
        if (!device_) return;
        device_->GetRenderState(D3DRS_ZWRITEENABLE, &saved_);
        device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    }
    ~ScopedNoDepthWrites() {
        if (device_) device_->SetRenderState(D3DRS_ZWRITEENABLE, saved_);
    }
    ScopedNoDepthWrites(const ScopedNoDepthWrites&) = delete;
    ScopedNoDepthWrites& operator=(const ScopedNoDepthWrites&) = delete;

  private:
    IDirect3DDevice9* device_;
    DWORD saved_ = TRUE;
};

// The flag is written into the shared material table and stays set after the draw. Material 0
// stands for no image in these effects, so it is refused along with indices past the table's end.
void MarkTwoSided(int material) {
    if (ImageMaterials && material > 0 && material < ImageMaterials->count)
        ImageMaterials->materials[material].twoSided = 1;
}

void SetCamera(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (cameraPos && cameraAngle)
        MainPipeline.SetView(cameraPos->x, cameraPos->y, cameraPos->z, cameraAngle->x, cameraAngle->y,
                             cameraAngle->z);
}

} // namespace

// --- the bomb arrow ---

void AssaSkill3BombShot::Start(const smVEC3* from, const smVEC3* to) {
    // With either point missing nothing is set, so Life and the script handle keep their earlier
    // values.
    if (!from || !to) return;
    Pos = *from;
    DestPos = *to;
    FlightAngle = AimAt(Pos, DestPos);
    // The model's position starts 10240 units along the heading, while the particle script below
    // starts at the launch point itself. The first Main call brings the script onto Pos.
    Advance(Pos, FlightAngle, 10240);
    Life = SHOT3_LIFE;
    Script = StartParticleScript("Skill3ArcherBombShot1", from->x, from->y, from->z, 0.0f);
    ShotModel = GetEffectModel("At3_SplitJavelin40.ase", 1);
}

// Arrival is a near miss within 25 or a timeout past frame 60, whichever comes first. The
// explosion and sound are placed at Pos, not DestPos, so a shot that times out bursts where it has
// got to. At 1536 units a step, 60 steps cover 92160 units on top of the 10240 head start.
void AssaSkill3BombShot::Main() {
    Advance(Pos, FlightAngle, 1536);
    if ((ShotDistance(Pos, DestPos) < 25.0f || Frame > 60) && Script != -1) {
        StopParticleEmit(Script);
        Frame = Life;
        StartBombShotExplosion(Pos.x, Pos.y, Pos.z);
        PlayEffectSound(SOUND_BOMB, Pos.x, Pos.y, Pos.z, 0);
    }
    PlaceShotScript(Script, Pos);
}

void AssaSkill3BombShot::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (!ShotModel || !cameraPos || !cameraAngle) return;
    MainPipeline.BeginFrame();
    SetCamera(cameraPos, cameraAngle);
    ShotModel->currentFrame = 0;
    // The model is placed here from Pos on each draw, so Main has only the position to keep up to
    // date.
    ShotModel->SetPosition(Pos, ModelAngle(FlightAngle));
    ShotModel->Render(*cameraPos, *cameraAngle);
}

// --- the bomb's pieces ---

void AssaSkill3BombShotExplision::Start(const smVEC3* point, const float* velocity, const float* drift,
                                        const char* script) {
    if (!point) return;
    PiecePos[0] = float(point->x);
    PiecePos[1] = float(point->y);
    PiecePos[2] = float(point->z);
    for (int i = 0; i < 3; ++i) {
        // A missing velocity or drift counts as zero, so a piece can be started to stay in place.
        PieceVelocity[i] = velocity ? velocity[i] : 0.0f;
        PieceDrift[i] = drift ? drift[i] : 0.0f;
    }
    // Without a script name the handle is -1, and Main then leaves the piece alone, neither moving
    // it nor ending it early.
    Script = script ? StartParticleScript(script, point->x, point->y, point->z, 0.0f) : -1;
    Life = 200;
}

void AssaSkill3BombShotExplision::StartHit(const smVEC3* point, const float* velocity, const float* drift) {
    Start(point, velocity, drift, "Skill3ArcherBombShotHit2");
    // This has to follow Start, which sets Life to 200 and would otherwise undo the longer life.
    Life = 800;
}

// A piece lasts as long as its particle script, and its end is marked by Life = 0 instead of by
// moving Frame. Velocity and drift are both constant and simply add up: 10 and -2 along one axis
// move the piece 8 each step. The position is held in floats so that fractions of a unit aren't
// lost between steps.
void AssaSkill3BombShotExplision::Main() {
    if (Script == -1) return;
    if (!IsParticleScriptAlive(Script)) {
        Life = 0;
        return;
    }
    for (int i = 0; i < 3; ++i)
        PiecePos[i] += PieceVelocity[i] + PieceDrift[i];
    SetParticleScriptPos(Script, PiecePos[0], PiecePos[1], PiecePos[2]);
}

// --- the elemental shot ---

void AssaSkill3ElementalShot::Start(const smVEC3* from, const smVEC3* to, int element) {
    if (!from || !to) return;
    Pos = *from;
    DestPos = *to;
    ElementKind = element;
    FlightAngle = AimAt(Pos, DestPos);
    Advance(Pos, FlightAngle, 3072);
    Life = SHOT3_LIFE;
    // Any element other than 0 gets the light script here, but Main plays a sound and starts a hit
    // only for 0 and 1. An element of 2 would therefore fly like light and end silently.
    Script = StartParticleScript(element == 0 ? "FireJavelinFire" : "EnchantWeaponLight", from->x, from->y,
                                 from->z, 0.0f);
}

// Ending sets Frame to Life even when no hit matches the element, so the shot always finishes on
// arrival. As with the bomb, the hit is placed at Pos.
void AssaSkill3ElementalShot::Main() {
    Advance(Pos, FlightAngle, 1792);
    if ((ShotDistance(Pos, DestPos) < 20.0f || Frame > 60) && Script != -1) {
        StopParticleEmit(Script);
        Frame = Life;
        if (ElementKind == 0) {
            PlayEffectSound(SOUND_FIRE_HIT, Pos.x, Pos.y, Pos.z, 0);
            StartFireHit1(Pos.x, Pos.y, Pos.z);
        } else if (ElementKind == 1) {
            PlayEffectSound(SOUND_LIGHT_HIT, Pos.x, Pos.y, Pos.z, 0);
            StartLightHit1(Pos.x, Pos.y, Pos.z);
        }
    }
    PlaceShotScript(Script, Pos);
}

// --- the cast mark of Holy Incantation ---

void AssaSkill3HolyIncantationShot::Start(smUNIT* owner) {
    if (!owner) return;
    SetOwner(owner);
    Script = StartParticleScript("Skill3KnightHolyIncantation1", owner->pX, owner->pY, owner->pZ, 0.0f);
    Life = SHOT3_LIFE;
}

// The script's own end finishes the mark. Script is cleared in the same step, so later calls
// return at once and can't touch a handle that is no longer alive.
void AssaSkill3HolyIncantationShot::Main() {
    if (Script == -1) return;
    if (!IsParticleScriptAlive(Script)) {
        Frame = Life;
        Script = -1;
        return;
    }
    // Unlike the effects that sit on a character for long, the short cast mark keeps the record it
    // was cast on.
    if (Owner) MoveParticleScript(Script, float(Owner->pX), float(Owner->pY), float(Owner->pZ));
}

// --- the lightning javelin ---

void AssaSkill3LightingJavelin::Launch(const smVEC3* from, const smVEC3* to, float length, int alpha,
                                       int width) {
    if (!from || !to) return;
    // The start is shifted by -1000 in y and the target by +1024, and both shifts stay in force
    // for the whole flight. The heading is taken from the unshifted start.
    Pos = {from->x, from->y - 1000, from->z};
    DestPos = {to->x, to->y + 1024, to->z};
    FlightAngle = AimAt(*from, DestPos);
    Advance(Pos, FlightAngle, 3072);
    Life = JAVELIN_LIFE;
    float d[3];
    UnitDirection(Pos, DestPos, d);
    // The streak direction is measured after the head start and negated, so the line runs back
    // from the javelin. It is computed once because the heading doesn't change.
    LineDir = Scaled(d, -length);
    for (int i = 0; i < LIGHTNING_JAVELIN_FRAMES; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "light3_%02d.bmp", i + 1);
        FrameMaterial[i] = GetEffectImage(name, 4);
    }
    Face.material = FrameMaterial[0];
    FaceAt(Face, Pos);
    Face.r = Face.g = Face.b = 255;
    Face.a = alpha;
    Face.width = width;
    WholeTexture(Face);
    // Replaces the default of 5, so the image changes on every frame: light3_01 to light3_04, then
    // round again.
    FrameDelay = 1;
}

void AssaSkill3LightingJavelin::Start(const smVEC3* from, const smVEC3* to) {
    Launch(from, to, 15000.0f, 230, 4000);
}

void AssaSkill3LightingJavelin::StartShort(const smVEC3* from, const smVEC3* to) {
    Launch(from, to, 12000.0f, 200, 3500);
}

// The first test keeps a finished javelin from hitting twice, since Frame equals Life after
// arrival. A derived class may put its own starter in HitStarter; while that is null, the divine
// lightning hit is used.
void AssaSkill3LightingJavelin::Main() {
    if (Frame == Life) return;
    Advance(Pos, FlightAngle, 1792);
    if (ShotDistance(Pos, DestPos) < 15.0f || Frame > 35) {
        Frame = Life;
        (HitStarter ? HitStarter : StartDivineLightningHit)(Pos.x, Pos.y, Pos.z);
        PlayEffectSound(SOUND_LIGHT_HIT, Pos.x, Pos.y, Pos.z, 0);
    }
    FaceAt(Face, Pos);
    // The test for a positive delay comes first because a remainder by zero is undefined.
    if (FrameDelay > 0 && Frame % FrameDelay == 0) {
        if (++FrameIndex >= LIGHTNING_JAVELIN_FRAMES) FrameIndex = 0;
        Face.material = FrameMaterial[FrameIndex];
    }
}

void AssaSkill3LightingJavelin::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    // Material 0 means that Launch hasn't run or that the image wasn't found, so there is nothing
    // to draw.
    if (Face.material == 0) return;
    BeginSkillEffectFaces(Face.material, cameraPos, cameraAngle);
    EndSkillEffectFaces(DrawFaceLine(&Face, &LineDir, 0));
}

// --- the perforating arrow ---

void AssaSkill3Perforation::Start(const smVEC3* from, const smVEC3* to) {
    if (!from || !to) return;
    const int material = GetEffectImage("Shield1.bmp", 4);
    // The image is required: without it the method leaves before Life, the heading or the script
    // is set. A missing arrow model is tolerated.
    if (!material) return;
    Face.material = material;
    Face.r = Face.g = Face.b = Face.a = 255;
    Face.width = 5000;
    WholeTexture(Face);
    TraceList.SetCapacity(15);
    Pos = *from;
    DestPos = *to;
    FlightAngle = AimAt(Pos, DestPos);
    FlightState = 0;
    Life = 300;
    Script = StartParticleScript("twistJavelin1", Pos.x, Pos.y, Pos.z, 0.0f);
    FadeCount = 0;
    ArrowModel = GetEffectModel("Arrow.ase", 4);
    if (ArrowModel) ArrowModel->SetPosition(Pos, ModelAngle(FlightAngle));
}

// FlightState runs 0 for flying, 1 for arrived and 2 for fading. State 1 lasts no longer than the
// call that sets it, as that call stops the script and falls through into the first fading step.
// The arrow keeps advancing and adding trail points while it fades.
void AssaSkill3Perforation::Main() {
    Advance(Pos, FlightAngle, 2560);
    TraceList.AddPoint(&Pos);
    PlaceShotScript(Script, Pos);
    if (FlightState == 0 && (ShotDistance(Pos, DestPos) < 20.0f || Frame > 40)) FlightState = 1;
    if (FlightState == 1) {
        if (Script != -1) StopParticleEmit(Script);
        Script = -1;
        FlightState = 2;
        FadeCount = 0;
    }
    if (FlightState == 2) {
        // Alpha starts at 255 and loses 4 a step, so 64 steps bring it below 1. Three more calls
        // then raise FadeCount to 3, which ends the effect on the 67th call counted from arrival.
        if (Face.a < 1) {
            ++FadeCount;
        } else {
            Face.r -= 4;
            Face.g -= 4;
            Face.b -= 4;
            Face.a -= 4;
        }
        if (FadeCount > 2) Frame = Life;
    }
}

void AssaSkill3Perforation::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (Face.material == 0) return;
    BeginSkillEffectFaces(Face.material, cameraPos, cameraAngle);
    // A copy is widened so that Face keeps its own width. The same trail is drawn twice, at 2000
    // and then at 8000, giving a narrow band inside a broad one; the second is tried only if the
    // first was queued.
    EffectFace face = Face;
    face.width = 2000;
    bool queued = DrawFaceRibbon(&face, &TraceList);
    if (queued) {
        face.width = 8000;
        queued = DrawFaceRibbon(&face, &TraceList);
    }
    EndSkillEffectFaces(queued);
}

// --- the resurrection cast ---

void AssaSkill3ResurrectionShot::Start(smUNIT* owner, int startDelay) {
    if (!owner) return;
    SetOwner(owner);
    Pos = {owner->pX, owner->pY, owner->pZ};
    Script = StartParticleScript("Skill3PriestessResurrection1", Pos.x, Pos.y, Pos.z, 0.0f);
    Script2 = StartParticleScript("Skill3PriestessResurrection2", Pos.x, Pos.y, Pos.z, 0.0f);
    AngelModel = GetEffectModel("Pt3_Resurrection60.ASE", 4);
    // The bones come from a separate resource, and both the model and the head bone must be found
    // before the timing is set up below.
    auto* bones = static_cast<smMODEL*>(GetEffectResource("b_Pt3_Resurrection60.ASE", 4));
    HeadBone = bones ? bones->FindMesh("Bip01 Head") : nullptr;
    if (!AngelModel || !HeadBone) return;
    AngelModel->currentFrame = 0;
    AnimFrame = 0;
    StartDelay = startDelay;
    AnimEnd = 14310;
    Life = SHOT3_LIFE;
    Ending = 0;
    Fade = -255;
}

// The end is decided by Script2, not by the animation reaching AnimEnd. Past AnimEnd - 2400 =
// 11910 the script is stopped once, with Ending guarding against a repeat, and the effect finishes
// when that script is no longer alive. Until then the angel keeps animating and fading.
void AssaSkill3ResurrectionShot::Main() {
    if (Script != -1 && !IsParticleScriptAlive(Script)) Script = -1;
    FollowPlayerRecord();
    if (!Owner) return;
    Pos = {Owner->pX, Owner->pY, Owner->pZ};
    if (Frame > StartDelay) {
        // AnimFrame is 0, 60, 120, 180 and 240 on the five steps that pass this test, and 5 * 51 =
        // 255 lifts Fade from -255 to exactly 0. Changing the step of 60, the limit or the 51
        // breaks that sum.
        if (AnimFrame < 300) Fade += 51;
        if (AnimFrame > AnimEnd - 2400) {
            Fade -= 8;
            if (!Ending) {
                if (Script2 != -1) StopParticleScript(Script2);
                Ending = 1;
            }
        }
        if (Ending && (Script2 == -1 || !IsParticleScriptAlive(Script2))) {
            AnimFrame = AnimEnd;
            Script2 = -1;
            Frame = Life;
        }
        AnimFrame += 60;
        if (HeadBone && Script2 != -1) {
            const smVEC3 head = EffectBonePoint(HeadBone, AnimFrame, Angle.y, Pos);
            // The 8500 matches the height Draw gives the angel, so the script stays on the head.
            // Change both together.
            MoveParticleScript(Script2, float(head.x), float(head.y + 8500), float(head.z));
        }
    }
    if (Script != -1) MoveParticleScript(Script, float(Pos.x), float(Pos.y), float(Pos.z));
}

void AssaSkill3ResurrectionShot::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (!AngelModel || Frame < StartDelay) return;
    DrawSkillEffectModelFrame(AngelModel, AnimFrame, {Pos.x, Pos.y + 8500, Pos.z}, Angle, cameraPos,
                              cameraAngle, Fade, true);
}

// --- one javelin of the split javelin ---

void AssaSkill3SplitJavelin::Start(const smVEC3* from, const smVEC3* to, int startDelay) {
    if (!from || !to) return;
    const int material = GetEffectImage("shield1.bmp", 4);
    if (!material) return;
    Face.material = material;
    Face.r = 255;
    Face.g = 150;
    Face.b = 50;
    Face.a = 130;
    Face.width = 2500;
    WholeTexture(Face);
    Pos = *from;
    DestPos = {to->x, to->y + 1024, to->z};
    FlightAngle = AimAt(Pos, DestPos);
    // The streak is the heading reversed over 10240 units, fixed for the whole flight like the
    // heading itself.
    LineDir = Ahead(FlightAngle, -10240);
    ModelFrame = 0;
    StartDelay = startDelay;
    Life = JAVELIN_LIFE;
    JavelinModel = GetEffectModel(ModelFile, 4);
    if (JavelinModel) JavelinModel->SetPosition(Pos, ModelAngle(FlightAngle));
    FaceAt(Face, Pos);
    Fade = -255;
}

// The javelin hangs in place for 40 frames after StartDelay while it fades in: -255 climbs to -15
// in eight steps, goes to 15 on the ninth and is set to 0 on the tenth. It then moves 2560 a step
// until it is within 20 of the target or Frame passes StartDelay + 55. Face is set before the
// move, so the streak starts one step behind the model.
void AssaSkill3SplitJavelin::Main() {
    if (Frame == Life) return;
    // The fade overshoots by up to 29 in its last rising step before it settles at 0.
    if (Frame > StartDelay) Fade = Fade < 0 ? Fade + 30 : 0;
    if (Frame < StartDelay + 40) return;
    FaceAt(Face, Pos);
    Advance(Pos, FlightAngle, 2560);
    if (ShotDistance(Pos, DestPos) >= 20.0f && Frame <= StartDelay + 55) return;
    Frame = Life;
    // The arrival script starts at DestPos, so it appears on the target even if the javelin ran
    // out of time. It is also given the heading, provided it started.
    const int s = StartParticleScript(ArrivalScript, DestPos.x, DestPos.y, DestPos.z, 0.0f);
    if (s != -1) AttachParticleScript(s, FlightAngle.x, FlightAngle.y, FlightAngle.z);
}

void AssaSkill3SplitJavelin::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (!JavelinModel || !cameraPos || !cameraAngle) return;
    // Held to the end of the method, so the model and its streak fade together and the offsets are
    // restored on return.
    ScopedColourFade fade(Fade);
    smPIPELINE& p = MainPipeline;
    p.BeginFrame();
    JavelinModel->currentFrame = ModelFrame;
    JavelinModel->SetPosition(Pos, ModelAngle(FlightAngle));
    JavelinModel->Render(*cameraPos, *cameraAngle);
    p.BeginFrame();
    MarkTwoSided(Face.material);
    p.SetMaterials(ImageMaterials);
    SetCamera(cameraPos, cameraAngle);
    if (DrawFaceLine(&Face, &LineDir, 0)) {
        p.ClipAndSort();
        p.ShadeVertices(0);
        p.Flush();
    }
}

// --- the storm javelin ---

void AssaSkill3StormJavelin::Start(const smVEC3* from, const smVEC3* to) {
    if (!from || !to) return;
    Pos = {from->x, from->y - 1000, from->z};
    DestPos = {to->x, to->y + 1024, to->z};
    UnitDirection(Pos, DestPos, FlightDir);
    LineDir = Scaled(FlightDir, -15000.0f);
    LineDir2 = Scaled(FlightDir, -17000.0f);
    FlightAngle = AimAt(*from, DestPos);
    Advance(Pos, FlightAngle, 7680);
    Life = JAVELIN_LIFE;
    for (int i = 0; i < STORM_JAVELIN_FRAMES; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "light1_%02d.bmp", i + 1);
        FrameMaterial[i] = GetEffectImage(name, 4);
    }
    // The extra slot after the animation frames holds the second line's image. Main wraps
    // FrameIndex before reaching it, so the animation never shows it.
    FrameMaterial[STORM_JAVELIN_FRAMES] = GetEffectImage("At3_StormJ2.bmp", 4);
    Face.material = FrameMaterial[FrameIndex];
    FaceAt(Face, Pos);
    Face.r = 200;
    Face.g = 200;
    Face.b = 255;
    Face.a = 255;
    Face.width = 10000;
    WholeTexture(Face);
    FrameDelay = 2;
    JavelinModel = GetEffectModel("At3_StormJ.ASE", 4);
    if (JavelinModel) JavelinModel->SetPosition(Pos, FlightAngle);
    Fade = -50;
    Script = StartParticleScript("twistJavelin1", Pos.x, Pos.y, Pos.z, 0.0f);
}

// There is no distance test: this javelin flies past its target and stops only when Frame passes
// 50. From frame 36 the fade drops by 10 a step from -50, reaching -200 at frame 50 if Frame rises
// by one each call. The floor of -255 keeps it in range should the flight be made longer.
void AssaSkill3StormJavelin::Main() {
    if (Frame == Life) return;
    Advance(Pos, FlightAngle, 1536);
    if (Frame > 50) {
        Frame = Life;
        if (Script != -1) StopParticleEmit(Script);
        Script = -1;
    }
    if (Frame > 35) Fade = Fade - 10 < -255 ? -255 : Fade - 10;
    FaceAt(Face, Pos);
    PlaceShotScript(Script, Pos);
    if (FrameDelay > 0 && Frame % FrameDelay == 0) {
        if (++FrameIndex >= STORM_JAVELIN_FRAMES) FrameIndex = 0;
        Face.material = FrameMaterial[FrameIndex];
    }
}

void AssaSkill3StormJavelin::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (Face.material == 0) return;
    ScopedNoDepthWrites noDepth;
    smPIPELINE& p = MainPipeline;
    p.BeginFrame();
    MarkTwoSided(Face.material);
    p.SetMaterials(ImageMaterials);
    ScopedColourFade fade(Fade);
    SetCamera(cameraPos, cameraAngle);
    // Set again on each draw because the second line below leaves 15000 in Face.
    Face.width = 10000;
    const bool first = DrawFaceLine(&Face, &LineDir, 0);
    Face.material = FrameMaterial[STORM_JAVELIN_FRAMES];
    Face.width = 15000;
    const bool second = DrawFaceLine(&Face, &LineDir2, 0);
    // Both lines must be queued or neither is flushed and the model is skipped too. The scoped
    // objects still restore the colours and depth writes on this path.
    if (!first || !second) return;
    p.SetClipMask(SHOT3_SIDE_PLANES);
    p.ClipAndSort();
    p.ShadeVertices(0);
    p.Flush();
    if (JavelinModel && cameraPos && cameraAngle) {
        // The model rolls 120 angle units a frame about its flight and is kept level, with the
        // pitch at 0.
        JavelinModel->SetPosition(Pos, {0, (-FlightAngle.y - 2048) & ANGLE_MASK, (Frame * 120) & ANGLE_MASK});
        JavelinModel->Render(*cameraPos, *cameraAngle);
    }
}
