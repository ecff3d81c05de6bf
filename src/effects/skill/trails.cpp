/*
 * Draws the sweeps, ribbons and line faces that follow moving bones, and keeps particle scripts
 * attached to such bones. Each effect's Start looks up its owner and bones, Main runs once a step
 * to keep the clock going or end the effect, and Draw, where there is one, works the shape out
 * afresh from the bones. The two sweeps share TrailStrip: a start writes its faces and each Draw
 * overwrites the vertex positions just before queueing them. A bone holds one pose at a time, so
 * it has to be animated to the wanted frame before a point is read from it.
 */
#include "effects/skill/trails.h"

#include "d3d9.h"
#include "effects/master/effect_resources.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/char_auras.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "gamedata/model_info.h"
#include "units/unit.h"

#include <cmath>
#include <cstring>

// Sharing one strip works because both trail Draw methods write the positions of all 32 sections
// before DrawTrailStrip reads them; the faces stay as the last RebuildTrailStrip left them.
sTRAIL_STRIP TrailStrip;

namespace {

// StepTrail winds Frame back to 0 from 49930 on, which is TRAIL_LIFE less TRAIL_KEEP_ALIVE. A
// Duration above that is not reached, so such a trail runs on until something else ends it.
constexpr int TRAIL_LIFE = 50000;
constexpr int TRAIL_KEEP_ALIVE = 70;
constexpr uint32_t ALL_PLANES = 63;
constexpr int DRAXOS_MONSTER = 8967;
constexpr int RAY_FADE_SEGMENTS = 10;

// Undoes the conversion made in cAssaTraceMeshDestParticle::Start: a heading T stored there as
// -2048 - T comes back here as T.
int Heading(int angleY) {
    // The bone chain takes a heading and turns by -heading - 2048.
    return (-angleY - 2048) & ANGLE_MASK;
}

// Reads the bone's origin in whatever pose the last AnimateBoneChain left it, so the caller
// animates first. The result is an offset from the character, without its world position.
smVEC3 Translation(const smMESH* bone) {
    int p[3];
    BoneSpacePoint(bone, 0, 0, 0, p);
    return {p[0], p[1], p[2]};
}

// The trails' shared step: the hold, then the end Duration steps after the hold, else the life
// kept up. The run is counted by Frame, which also counted the held steps, so Frame starts over
// when the hold ends: a held trail shows for its whole Duration instead of losing the hold.
template <class Trail> void StepTrail(Trail& t) {
    // The player's trail follows the PlayerUnit pointer when it changes, so it doesn't hold on to
    // an old record. Owner may become null here, which both Draw methods test for.
    if (t.OwnerIsPlayer && t.Owner != PlayerUnit) t.Owner = PlayerUnit;
    ++t.StepCount;
    if (t.HoldSteps) {
        // StepCount has already been raised, so HoldSteps = 5 ends the hold on the fifth call.
        // HoldSteps becomes 0 here, and that is what lets Draw start showing the trail.
        if (t.StepCount >= t.HoldSteps) t.StepCount = t.HoldSteps = t.Frame = 0;
    } else if (t.Frame >= t.Duration) {
        // Frame = Life marks the effect as over, and Draw shows nothing from then on. This test
        // stands before the keep-alive so that a due end is not wound back.
        t.Frame = t.Life;
    } else if (t.Frame + TRAIL_KEEP_ALIVE >= t.Life) {
        t.Frame = 0;
    }
}

// Compares only the positions of sections k and k + 1, not the normals. Sections coincide when
// their frames were clamped to the start of the motion: 100 ticks into it, sections 0 to 3 lie at
// 100, 70, 40 and 10 and all later ones at 0, so segments 4 and up have no area and are skipped.
bool SameSection(int k) {
    const int32_t(*v)[6] = TrailStrip.vertices;
    for (int j = 0; j < 2; ++j)
        for (int c = 0; c < 3; ++c)
            if (v[2 * k + j][c] != v[2 * k + 2 + j][c]) return false;
    return true;
}

// Writes the position only; the three normal components keep the zeros that RebuildTrailStrip put
// there.
void SetVertex(int index, const smVEC3& p) {
    int32_t* v = TrailStrip.vertices[index];
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
}

// The strip's vertices as they stand, every segment that moved; true when one was queued.
bool DrawTrailStrip(smVEC3* cameraPos, smROT3* cameraAngle, int alphaOffset) {
    smPIPELINE& p = MainPipeline;
    p.BeginFrame();
    p.SetMaterials(ImageMaterials);
    // With either pointer null the pipeline keeps the view it already had.
    if (cameraPos && cameraAngle)
        p.SetView(cameraPos->x, cameraPos->y, cameraPos->z, cameraAngle->x, cameraAngle->y, cameraAngle->z);
    // All 64 vertices go in, even those of skipped segments, because the face indices are fixed
    // positions in the strip and would point at wrong vertices if some were left out.
    for (const auto& v : TrailStrip.vertices)
        p.QueueVertex(v, 0);
    bool queued = false;
    // The bound stops at segment 30. The face pair of section 31 names vertices 64 and 65, which
    // lie past the end of the strip, so it must not be queued.
    for (int k = 0; k + 1 < TRAIL_SECTIONS; ++k) {
        if (SameSection(k)) continue;
        for (int j = 0; j < 2; ++j) {
            const sTRAIL_FACE& f = TrailStrip.faces[2 * k + j];
            smPIPE_FACE* face = p.QueueFace(f.index, f.material, nullptr);
            if (!face) continue;
            p.AttachUV(face, 0, f.u[0], f.v[0], f.u[1], f.v[1], f.u[2], f.v[2]);
            queued = true;
        }
    }
    if (!queued) return false;
    // The render colour is shared by everything drawn through the pipeline, so it is saved here
    // and put back after Flush, once the strip has been drawn with the changed alpha. A negative
    // offset makes the trail fainter.
    const smRENDER_COLOUR saved = SaveRenderColour();
    if (alphaOffset) {
        smRENDER_COLOUR faded = saved;
        faded.a += alphaOffset;
        PutRenderColour(faded);
    }
    p.SetClipMask(ALL_PLANES);
    p.ClipAndSort();
    p.ShadeVertices(0);
    p.Flush();
    PutRenderColour(saved);
    return true;
}

// The start both trails share; false without an owner.
template <class Trail> bool StartTrail(Trail& t, smUNIT* owner, int duration) {
    if (!owner) return false;
    t.Owner = owner;
    t.OwnerIsPlayer = owner == PlayerUnit ? 1 : 0;
    t.Duration = duration;
    t.StepCount = 0;
    t.HoldSteps = 0;
    return true;
}

} // namespace

void RebuildTrailStrip(int material) {
    std::memset(TrailStrip.vertices, 0, sizeof TrailStrip.vertices);
    // Along the trail v runs from 0 at the newest section to 1 past the oldest, so section 8 has v
    // = 8 / 32 = 0.25. Across it u is 0 on the even vertex and 1 on the odd one.
    for (int k = 0; k < TRAIL_SECTIONS; ++k) {
        const float v0 = float(k) / float(TRAIL_SECTIONS), v1 = float(k + 1) / float(TRAIL_SECTIONS);
        // Two triangles make one segment. For k = 3 they are (6, 7, 8) and (8, 7, 9): they share
        // the edge 7-8 and turn the same way round.
        const uint16_t a = uint16_t(2 * k), b = uint16_t(2 * k + 1), c = uint16_t(2 * k + 2),
                       d = uint16_t(2 * k + 3);
        TrailStrip.faces[2 * k] = {{a, b, c}, material, {0.0f, 1.0f, 0.0f}, {v0, v0, v1}};
        TrailStrip.faces[2 * k + 1] = {{c, b, d}, material, {0.0f, 1.0f, 1.0f}, {v1, v0, v1}};
    }
}

// Leaves the bone posed at the unit's current frame as a side effect. On false, out is not
// written, so the caller's old value stands.
bool GetCharBoneOffset(smUNIT* unit, smMESH* bone, smVEC3* out) {
    if (!unit || !bone || !out) return false;
    if (!AnimateBoneChain(bone, unit->frame, unit->angleX, unit->angleY, unit->angleZ)) return false;
    *out = Translation(bone);
    return true;
}

// Works in view space: each segment is widened at right angles to its direction in the view's x
// and y, which is what turns the ribbon to the camera.
bool DrawRayRibbon(const EffectFace* face, const EffectTraceList* trace) {
    if (!face || !trace || trace->Count() <= 1) return false;
    const int n = trace->Count();
    smVEC3 view[EFFECT_TRACE_MAX];
    // In the order the points were added: the oldest is the last of the list.
    for (int i = 0; i < n; ++i) {
        view[i] = trace->At(n - 1 - i);
        // All points are converted before anything is queued, so a point that can't be converted
        // leaves no half-built ribbon behind.
        if (!WorldToViewPoint(&view[i])) return false;
    }
    smPIPELINE& p = MainPipeline;
    // Room for the whole ribbon is checked in advance, as the loop below uses the queued vertices
    // without testing them. Five points need 10 vertices, 8 faces and 8 texture links. A ribbon
    // that doesn't fit is dropped whole and counted once.
    if (p.vertexCount + 2 * n > p.vertexCapacity || p.faceCount + 2 * (n - 1) > p.faceCapacity ||
        p.texLinkCount + 2 * (n - 1) > PIPE_TEXLINK_MAX) {
        ++p.droppedFaces;
        return false;
    }
    const int half = face->width >> 1;
    const float step = 1.0f / float(n - 1);
    smPIPE_VERTEX* startMinus = nullptr;
    smPIPE_VERTEX* startPlus = nullptr;
    for (int i = 0; i + 1 < n; ++i) {
        const smVEC3& a = view[i];
        const smVEC3& b = view[i + 1];
        const float dx = float(a.x - b.x), dy = float(a.y - b.y);
        float m = std::sqrt(dx * dx + dy * dy);
        // Two points that coincide on screen give length 0. Dividing by 1 instead keeps the
        // offsets at 0, so the corners fall together on the point.
        if (m == 0.0f) m = 1.0f;
        // The direction turned a quarter and scaled to half the width: dx = 30, dy = 40 gives m =
        // 50, and with half = 100 the offset is (-80, 60).
        const float sx = -dy / m * float(half), sy = dx / m * float(half);
        // The division is done in whole numbers first: alpha 255 gives steps of 25, so segment 0
        // is invisible, segment 9 has 225 and segment 10 jumps to the full 255. A face alpha below
        // 10 leaves the first ten segments invisible.
        const int alpha = i < RAY_FADE_SEGMENTS ? i * (face->a / RAY_FADE_SEGMENTS) : face->a;
        const int16_t colour[4] = {int16_t(face->r), int16_t(face->g), int16_t(face->b), int16_t(alpha)};
        // Only the first segment queues its own start corners. Later ones take over the end
        // corners of the segment before, which leaves no gap at a bend and keeps the count at two
        // vertices a point.
        if (i == 0) {
            startMinus = p.QueueViewVertex(int(float(a.x) - sx), int(float(a.y) - sy), a.z, colour, 0, 0, 0);
            startPlus = p.QueueViewVertex(int(float(a.x) + sx), int(float(a.y) + sy), a.z, colour, 0, 0, 0);
        }
        smPIPE_VERTEX* endMinus =
            p.QueueViewVertex(int(float(b.x) - sx), int(float(b.y) - sy), b.z, colour, 0, 0, 0);
        smPIPE_VERTEX* endPlus =
            p.QueueViewVertex(int(float(b.x) + sx), int(float(b.y) + sy), b.z, colour, 0, 0, 0);
        const float v0 = float(i) * step, v1 = float(i + 1) * step;
        p.AttachUV(p.QueueViewFace(startMinus, startPlus, endMinus, face->material, nullptr), 0, 0, v0, 1, v0,
                   0, v1);
        p.AttachUV(p.QueueViewFace(startPlus, endPlus, endMinus, face->material, nullptr), 0, 1, v0, 1, v1, 0,
                   v1);
        startMinus = endMinus;
        startPlus = endPlus;
    }
    return true;
}

// --- the weapon trail ---

void AssaSkillWeaponMotionBlur::Start(smUNIT* owner, int duration) {
    StartWithTexture(owner, duration, "ft3_boneCrash.bmp");
}

void AssaSkillWeaponMotionBlur::StartWithTexture(smUNIT* owner, int duration, const char* texture) {
    if (!StartTrail(*this, owner, duration)) return;
    // Reached only with an owner, so a refused start doesn't change the texture of trails already
    // running. A null texture name gives material 0.
    RebuildTrailStrip(texture ? GetEffectImage(texture, 4) : 0);
    Life = TRAIL_LIFE;
}

void AssaSkillWeaponMotionBlur::Main() {
    StepTrail(*this);
}

// Keeps no history: each section is found by animating the hand bone again at an earlier frame.
// All sections use the owner's present position and angles, so the sweep shows the movement of the
// arm and not the owner's walking or turning.
void AssaSkillWeaponMotionBlur::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (HoldSteps > 0 || Frame >= Life || !Owner) return;
    smUNIT* o = Owner;
    smMESH* bone = o->rightHand.bone;
    if (!bone) return;
    const int L = o->rightHand.extents[0];
    int a = 0, e = L;
    if (o->kind6Weapon) {
        // The tables are cut to eight fractional bits, and the shift after the product removes
        // them again. With s = 128, c = 221 and L = 1000 the tip moves from (0, 0, 1000) to (-500,
        // 0, 863).
        const int s = SinTable[ALTERNATE_GRIP_ANGLE] >> 8, c = CosTable[ALTERNATE_GRIP_ANGLE] >> 8;
        a = -(L * s) >> 8;
        e = (L * c) >> 8;
    }
    for (int i = 0; i < TRAIL_SECTIONS; ++i) {
        int f = o->frame - TRAIL_FRAME_STEP * i;
        // Keeps the sections inside the current motion, since earlier frames belong to a different
        // one. The sections held at its start coincide and SameSection drops them.
        if (f < o->motionStartTick) f = o->motionStartTick;
        // After the loop the bone stays in the pose of the last section, so whoever reads it next
        // has to animate it again.
        AnimateBoneChain(bone, f, o->angleX, o->angleY, o->angleZ);
        const smVEC3 hand = Translation(bone);
        int tip[3];
        BoneSpacePoint(bone, a, 0, e, tip);
        // The hand takes the even vertex and the tip the odd one, matching u = 0 and u = 1 in
        // RebuildTrailStrip.
        SetVertex(2 * i, {o->pX + hand.x, o->pY + hand.y, o->pZ + hand.z});
        SetVertex(2 * i + 1, {o->pX + tip[0], o->pY + tip[1], o->pZ + tip[2]});
    }
    DrawTrailStrip(cameraPos, cameraAngle, 0);
}

// --- the trail between two bones ---

void cAssaMotionBlur::Start(smUNIT* owner, const char* bone1, const char* bone2, int duration) {
    if (!StartTrail(*this, owner, duration)) return;
    // Cleared on each start, so a fade has to be set after Start. BoneScale is not touched here
    // and may be set before.
    AlphaOffset = 0;
    if (!owner->bodyModel) return;
    // If either bone is null, Draw does nothing while Main goes on counting towards the end.
    Bone1 = bone1 ? owner->bodyModel->FindMesh(bone1) : nullptr;
    Bone2 = bone2 ? owner->bodyModel->FindMesh(bone2) : nullptr;
    const char* texture =
        owner->smCharInfo.monsterCode == DRAXOS_MONSTER ? "DraxosSwordEffect.bmp" : "m_DoomG-01.bmp";
    RebuildTrailStrip(GetEffectImage(texture, 4));
    Life = TRAIL_LIFE;
}

void cAssaMotionBlur::Main() {
    StepTrail(*this);
}

void cAssaMotionBlur::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (HoldSteps > 0 || Frame >= Life || !Owner || !Bone1 || !Bone2) return;
    smUNIT* o = Owner;
    for (int i = 0; i < TRAIL_SECTIONS; ++i) {
        int f = o->frame - TRAIL_FRAME_STEP * i;
        if (f < o->motionStartTick) f = o->motionStartTick;
        smMESH* bones[2] = {Bone1, Bone2};
        for (int j = 0; j < 2; ++j) {
            AnimateBoneChain(bones[j], f, o->angleX, o->angleY, o->angleZ);
            const smVEC3 t = Translation(bones[j]);
            // BoneScale stretches only the offset from the owner: an offset of 300 at scale 1.5
            // becomes 450, and the owner's own position is added unscaled.
            SetVertex(2 * i + j, {o->pX + int(float(t.x) * BoneScale), o->pY + int(float(t.y) * BoneScale),
                                  o->pZ + int(float(t.z) * BoneScale)});
        }
    }
    DrawTrailStrip(cameraPos, cameraAngle, AlphaOffset);
}

// --- a script on a character's bone ---

void cAssaTraceCharMeshParticle::Start(smUNIT* owner, const char* bone, const char* script, int follow,
                                       int maxSteps) {
    if (!owner) return;
    Owner = owner;
    Pos = {owner->pX, owner->pY, owner->pZ};
    // The script starts at the owner's position; the first Main that finds the bone moves it
    // there.
    Script = script ? StartParticleScript(script, Pos.x, Pos.y, Pos.z, 0.0f) : -1;
    if (!owner->bodyModel) return;
    TraceBone = bone ? owner->bodyModel->FindMesh(bone) : nullptr;
    Life = TRAIL_LIFE;
    OwnerIsPlayer = owner == PlayerUnit ? 1 : 0;
    FollowParticles = follow ? 1 : 0;
    StepCount = 0;
    MaxSteps = maxSteps;
    // Starts as visible, like the fresh script, so Main calls ShowParticleScript only when the
    // owner's drawn state differs from this, the first time being when the owner is not drawn.
    OwnerVisible = 1;
}

void cAssaTraceCharMeshParticle::Main() {
    if (!Owner) return;
    // Only other characters are tested for release or death. The player's effect follows
    // PlayerUnit instead and lives on through the player's death.
    if (!OwnerIsPlayer) {
        const bool released = !Owner->inUse;
        if (released || IsUnitDead(Owner)) {
            if (Script != -1) {
                StopParticleScript(Script);
                if (!released) StopParticleEmit(Script);
            }
            Script = -1;
            Frame = Life;
            return;
        }
    } else if (Owner != PlayerUnit) {
        Owner = PlayerUnit;
        if (!Owner) return;
    }
    const int drawn = Owner->drawnCount ? 1 : 0;
    if (drawn != OwnerVisible) {
        OwnerVisible = drawn;
        if (Script != -1) ShowParticleScript(Script, drawn);
    }
    if (!GetCharBoneOffset(Owner, TraceBone, &Pos)) {
        Life = Frame;
        ++StepCount;
        return;
    }
    // From the first step on Pos holds the bone's offset from the owner, not a world place.
    // ZOffset is added after scaling: offset 200 at scale 2 with pZ = 1000 and ZOffset = 50 gives
    // z = 1450.
    const float x = float(Pos.x) * BoneScale + float(Owner->pX),
                y = float(Pos.y) * BoneScale + float(Owner->pY),
                z = float(Pos.z) * BoneScale + float(Owner->pZ) + float(ZOffset);
    if (Script != -1 && IsParticleScriptAlive(Script)) {
        if (FollowParticles)
            MoveParticleScript(Script, x, y, z);
        else
            SetParticleScriptPos(Script, x, y, z);
        AttachParticleScript(Script, Owner->angleX, Owner->angleY, Owner->angleZ);
        // The limit is counted in StepCount because Frame is wound back to 0 by the keep-alive
        // below and can't measure a long run. MaxSteps = -1 means no limit.
        if (MaxSteps != -1 && StepCount >= MaxSteps) {
            Frame = Life;
            StopParticleScript(Script);
            Script = -1;
        } else if (Frame + TRAIL_KEEP_ALIVE >= Life) {
            Frame = 0;
        }
    } else {
        // The script has ended by itself or was never started, so the effect ends with it.
        Life = Frame;
    }
    ++StepCount;
}

// --- a script on a bone of a flown model ---

void cAssaTraceMeshDestParticle::Start(smMODEL* model, const char* bone, const smVEC3* from, const smVEC3* to,
                                       const char* script) {
    if (!from || !to) return;
    CarriedModel = model;
    TraceBone = model && bone ? model->FindMesh(bone) : nullptr;
    Pos = *from;
    DestPos = *to;
    Script = script ? StartParticleScript(script, Pos.x, Pos.y, Pos.z, 0.0f) : -1;
    ModelFrame = 0;
    smAnglesTo(Pos.x, Pos.y, Pos.z, DestPos.x, DestPos.y, DestPos.z);
    // smAnglesTo leaves its answer in the global TransformResult, which has to be read before
    // another call overwrites it.
    Angle = {TransformResult.x & ANGLE_MASK, (-2048 - TransformResult.y) & ANGLE_MASK, 0};
    BoneOffset = {0, 0, 0};
    Life = 5000;
}

// Pos stays where Start put it; the travel comes from the bone's movement in the model's
// animation, kept in BoneOffset. The arrival test is the one end found here, so the animation has
// to bring the bone near the destination.
void cAssaTraceMeshDestParticle::Main() {
    const smVEC3 at{Pos.x + BoneOffset.x, Pos.y + BoneOffset.y, Pos.z + BoneOffset.z};
    // The gap is divided by 256 in whole numbers, so the limit of 100 means 25600 position units:
    // a gap of 25344 on one axis counts as 99 and has arrived, 25600 has not.
    const float dx = float((DestPos.x - at.x) / 256), dy = float((DestPos.y - at.y) / 256),
                dz = float((DestPos.z - at.z) / 256);
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < 100.0f) {
        Life = Frame;
        if (Script != -1) StopParticleEmit(Script);
        Script = -1;
        return;
    }
    if (Frame + TRAIL_KEEP_ALIVE >= Life) Frame = 0;
    ModelFrame += 80;
    if (CarriedModel && ModelFrame >= CarriedModel->lastFrame) ModelFrame = 0;
    if (TraceBone && AnimateBoneChain(TraceBone, ModelFrame, Angle.x, Heading(Angle.y), Angle.z))
        BoneOffset = Translation(TraceBone);
    if (Script != -1)
        SetParticleScriptPos(Script, float(Pos.x + BoneOffset.x), float(Pos.y + BoneOffset.y),
                             float(Pos.z + BoneOffset.z));
}

void cAssaTraceMeshDestParticle::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (!ModelVisible || !CarriedModel || !cameraPos || !cameraAngle) return;
    // The effect only holds a pointer to the model, so frame and position are set right before
    // each Render.
    CarriedModel->currentFrame = ModelFrame;
    CarriedModel->SetPosition(Pos, Angle);
    IDirect3DDevice9* d = lpD3DDevice;
    // Depth writes are off while the model is drawn, so it doesn't hide what is drawn behind it
    // later. They are switched on afterwards whatever the state was before.
    if (d) d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    CarriedModel->Render(*cameraPos, *cameraAngle);
    if (d) d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

// --- a line face between two bones ---

void cAssaTwoPointAni::Start(smUNIT* owner, const char* bone1, const char* bone2) {
    StepCount = 0;
    if (!owner || !owner->bodyModel) return;
    Owner = owner;
    Bone1 = bone1 ? owner->bodyModel->FindMesh(bone1) : nullptr;
    Bone2 = bone2 ? owner->bodyModel->FindMesh(bone2) : nullptr;
    OwnerIsPlayer = owner == PlayerUnit ? 1 : 0;
    Face.material = GetEffectImage("light_G001.bmp", 4);
    std::strcpy(FileName, "light_G001.bmp");
    LoadEffectFrameTextures(this);
    AniDelay = 3;
    Face.r = Face.g = Face.b = Face.a = 255;
    Face.width = 6000;
    FaceMode = FACE_MODE_LINE;
    GetCharBonePos(owner, Bone1, &Pos);
    // The end starts out equal to Pos, so a bone lookup that writes nothing gives a line of no
    // length instead of an undefined one.
    smVEC3 end = Pos;
    GetCharBonePos(owner, Bone2, &end);
    LineDir = {end.x - Pos.x, end.y - Pos.y, end.z - Pos.z};
    Life = 5000;
}

void cAssaTwoPointAni::Main() {
    if (!OwnerIsPlayer) {
        if (!Owner || !Owner->inUse) {
            Frame = Life;
            return;
        }
    } else if (Owner != PlayerUnit) {
        Owner = PlayerUnit;
    }
    if (!Owner || !Bone1 || !Bone2 || (!OwnerIsPlayer && IsUnitDead(Owner))) {
        Frame = Life;
        return;
    }
    GetCharBonePos(Owner, Bone1, &Pos);
    smVEC3 end = Pos;
    GetCharBonePos(Owner, Bone2, &end);
    LineDir = {end.x - Pos.x, end.y - Pos.y, end.z - Pos.z};
    ++StepCount;
    Face.x = Pos.x;
    Face.y = Pos.y;
    Face.z = Pos.z;
    // Replaces the 6000 from Start on the first step that gets past the owner tests.
    Face.width = 5000;
    AniDelay = 4;
    Face.r = Face.g = Face.b = 255;
    if (HoldSteps) {
        if (StepCount >= HoldSteps) StepCount = HoldSteps = 0;
    } else if (Frame + TRAIL_KEEP_ALIVE >= Life) {
        Frame = 0;
    }
    if (Frame % 4 != 0) return;
    // AniMode 0 loops forward; 1 and 2 are the two directions of a back-and-forth run. With four
    // pictures, mode 1 shows 0, 1, 2, 3, switches to 2 and shows 3, 2, 1, 0, then starts forward
    // at 0 again, so each end picture shows twice. At Frame 0 the forward run pauses.
    if (AniMode != 2 && Frame > 0) {
        if (AniFrame >= 0 && AniFrame < EFFECT_ANI_MATERIAL_MAX) Face.material = AniMaterial[AniFrame];
        ++AniFrame;
        if (AniFrame > AniCount - 1) {
            if (AniMode == 1)
                AniMode = 2;
            else
                AniFrame = 0;
        }
    } else if (AniMode == 2) {
        --AniFrame;
        if (AniFrame < 1) AniMode = 1;
        if (AniFrame >= 0 && AniFrame < EFFECT_ANI_MATERIAL_MAX) Face.material = AniMaterial[AniFrame];
    }
}
