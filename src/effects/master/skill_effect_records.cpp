/*
 * Runs a fixed table of effect records: starters claim a slot and fill it, the update ages and
 * moves it, and the draw shows it as a model or a camera-facing face. A record counts as a model
 * while its face material is 0, and the fades, the animation and both draw passes branch on that.
 * Each update runs movement, the per-kind steps, fades, expiry, animation and size in that order.
 * Ending a record zeroes it, so starters may set only the fields they need, and a pointer or index
 * kept past the end may meet another effect.
 */
#include "effects/master/skill_effect_records.h"

#include "effects/master/effect_particles.h"
#include "effects/master/effect_resources.h"
#include "effects/master/older_effect_starters.h"
#include "effects/master/skill_effect_links.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "units/unit.h"
#include "world/field_record.h"

#include <cstdint>
#include <cstring>

SkillEffectRecord SkillEffectRecords[SKILL_EFFECT_RECORD_MAX];
// Scratch for one draw pass at a time. A pass adds a record at most once, so a list as long as the
// table cannot overflow.
EffectDepthEntry RecordSortList[SKILL_EFFECT_RECORD_MAX];
int RecordSortCount = 0;
int32_t StarImage = 0;

namespace {

// The images registered beside the stars that no record shows, kept so that the material set
// holds what the game's other effect code may look up by path.
const char* const UnshownRecordImages[] = {
    "image\\Dovarada\\Effect\\IceVigo\\01.tga",
    "image\\Dovarada\\Effect\\IceVigo\\02.tga",
    "image\\Dovarada\\Effect\\IceVigo\\03.tga",
    "image\\Dovarada\\Effect\\IceVigo\\04.tga",
    "image\\Dovarada\\Effect\\IceVigo\\05.tga",
    "image\\Dovarada\\Effect\\BossMonster\\mamangjin1.tga",
    "image\\Dovarada\\Effect\\BossMonster\\mamangjin2.tga",
    "image\\Dovarada\\Effect\\BossMonster\\mamangjin3.tga",
    "image\\Dovarada\\Effect\\Particle\\Par-1.tga",
    "image\\Dovarada\\Effect\\Particle\\Par-5.tga",
    "image\\Dovarada\\Effect\\Particle2\\TestParticle.tga",
    "image\\Dovarada\\Effect\\Particle2\\raysoflight1.tga",
    "image\\Dovarada\\Effect\\Skill\\SwordBlast\\bal.tga",
    "image\\Dovarada\\Effect\\Particle2\\song.tga",
};

// Only the material counts, not whether Model is set: a record with neither passes as a model, and
// DrawRecordModel then returns without drawing.
bool IsModelRecord(const SkillEffectRecord& r) {
    return r.Face.material == 0;
}

// An owner a Third Anima spirit can no longer ride on.
bool SpiritOwnerGone(const smUNIT* owner) {
    if (!owner->inUse || !owner->drawnCount) return true;
    if (owner->motion && owner->motion->stateCode == MOTION_STATE_DIE) return true;
    const sFIELD* field = GetUnitField(owner);
    return field && field->FieldType == FIELD_TYPE_TOWN;
}

// Each step adds a chord of length OrbitRadius.z, so that value is the step length and not the
// circle's radius. With 365 and a speed of 128, a turn of 4096 takes 32 steps and gives a circle
// of radius about 1860.
void OrbitStep(SkillEffectRecord& r) {
    r.OrbitAngle += r.OrbitSpeed;
    r.OrbitOffset = HeadingStep(r.OrbitRadius.z, r.OrbitAngle);
    r.Pos.x += r.OrbitOffset.x;
    r.Pos.z += r.OrbitOffset.z;
    // The mask brings the negative angle back into range: an OrbitAngle of 128 gives -1152, which
    // becomes 2944.
    r.Angle.y = (-1024 - r.OrbitAngle) & ANGLE_MASK;
}

// Must follow OrbitStep, whose new OrbitOffset it reads. OwnerOffset holds the sum of the steps so
// far, measured from the owner, so the circle travels with a walking owner; the position OrbitStep
// wrote is replaced here.
void FollowRecordOwner(SkillEffectRecord& r) {
    if (r.Kind != RECORD_KIND_ORBIT || !r.Owner) return;
    const smUNIT* o = r.Owner;
    r.Pos.x = o->pX + r.OrbitOffset.x + r.OwnerOffset.x;
    r.Pos.z = o->pZ + r.OrbitOffset.z + r.OwnerOffset.z;
    r.Pos.y = o->pY + 13000;
    r.OwnerOffset.x = r.Pos.x - o->pX;
    r.OwnerOffset.z = r.Pos.z - o->pZ;
}

// Faces fade through their alpha and models through Transparency, which runs the other way. A
// fade-in from alpha 0 takes 26 steps of 10, the last one clamped from 260 to 255.
void StepFades(SkillEffectRecord& r) {
    if (r.FadeIn) {
        if (!IsModelRecord(r)) {
            r.Face.a += 10;
            if (r.Face.a >= 255) {
                r.Face.a = 255;
                r.FadeIn = 0;
            }
        } else {
            r.Transparency -= 10;
            if (r.Transparency <= 0) {
                r.Transparency = 0;
                r.FadeIn = 0;
            }
        }
    }
    // A period of 0 turns the fade-out off and also keeps the modulo from dividing by zero. With a
    // period of 2 from frame 30, the step is taken at frames 30, 32, 34 and so on.
    if (r.FadeOutPeriod && r.Frame >= r.FadeOutFrom && r.Frame % r.FadeOutPeriod == 0) {
        if (!IsModelRecord(r))
            r.Face.a -= r.FadeOutStep;
        else
            r.Transparency += r.FadeOutStep;
    }
}

// Mode 0 loops; modes 1 and 2 are the two halves of a back-and-forth run and switch into each
// other. With four images mode 0 gives 0, 1, 2, 3, 0 and mode 1 gives 0, 1, 2, 3, 2, 1, 0. An
// AniDelay of 0 stops the animation.
void StepAnimation(SkillEffectRecord& r) {
    if (!r.AniDelay || r.Frame % r.AniDelay != 0) return;
    switch (r.AniMode) {
    case 0:
        if (++r.AniFrame >= r.AniCount) r.AniFrame = 0;
        break;
    case 1:
        if (++r.AniFrame >= r.AniCount - 1) r.AniMode = 2;
        break;
    case 2:
        if (--r.AniFrame <= 0) r.AniMode = 1;
        break;
    default:
        break;
    }
    // Mend: the forward order of a single image (or a starter's frame past its count) leaves the
    // frame outside the image table, which was read from beyond its end; the frame also selects a
    // model's key frame, so only a frame inside the table picks an image.
    if (!r.AniImages || r.AniFrame < 0 || r.AniFrame >= r.AniCount) return;
    if (!IsModelRecord(r)) r.Face.material = r.AniImages[r.AniFrame];
    // The image is written into the quad's face materials, so a change of image needs the mesh
    // refilled.
    if (r.QuadImage) {
        r.QuadImage = r.AniImages[r.AniFrame];
        BuildRecordQuad(&r);
    }
}

// A start frame of 0 turns that half off. Growth includes its start frame while shrinking begins
// one frame after its own: from 10 and 20, the face grows on frames 10 to 20, and from 21 both
// apply and the size holds.
void StepSize(SkillEffectRecord& r) {
    if (r.GrowFrom && r.Frame >= r.GrowFrom) {
        r.Face.width += r.SizeStep;
        r.Face.height += r.SizeStep;
    }
    if (r.ShrinkFrom && r.Frame > r.ShrinkFrom) {
        r.Face.width -= r.SizeStep;
        r.Face.height -= r.SizeStep;
    }
}

bool Drawable(const SkillEffectRecord& r) {
    return r.InUse && r.Frame > 0 && !r.Hidden;
}

void DrawRecordModel(SkillEffectRecord& r, const smVEC3* cameraPos, const smROT3* cameraAngle) {
    if (!r.Model) return;
    const bool tinted = r.Transparency || r.ColorR || r.ColorG || r.ColorB;
    // The render colour is shared with whatever is drawn next, so a tinted draw has to put it
    // back.
    const smRENDER_COLOUR saved = SaveRenderColour();
    if (tinted) {
        // The fade-out adds to Transparency without a limit, so it is capped here before it is
        // taken from the alpha.
        if (r.Transparency > 255) r.Transparency = 255;
        PutRenderColour({r.ColorR, r.ColorG, r.ColorB, saved.a - r.Transparency});
    }
    if (!r.Model->materials && ImageMaterials) MainPipeline.SetMaterials(ImageMaterials);
    r.Model->currentFrame = r.AniFrame * 160;
    r.Model->SetPosition(r.Pos, r.DrawAngle);
    r.Model->Render(*cameraPos, *cameraAngle);
    if (tinted) PutRenderColour(saved);
}

// The owner's Third Anima mark stays while any of its spirits still runs (a recast overlaps the
// old spirits' last step).
void ClearThirdAnimaMark(smUNIT* owner) {
    // The caller must have ended its own record first, or this scan would find it and keep the
    // mark.
    for (const SkillEffectRecord& r : SkillEffectRecords)
        if (r.InUse && r.Kind == RECORD_KIND_THIRD_ANIMA && r.Owner == owner) return;
    owner->thirdAnimaMark = 0;
}

void EmptySortList() {
    std::memset(RecordSortList, 0, sizeof RecordSortList);
    RecordSortCount = 0;
}

} // namespace

// The products are 64-bit because a radius above 32767 times 65536 would not fit in 32 bits. The
// second term adds at most about one unit: radius 365 at angle 0 gives x 1 and z 365.
smVEC3 HeadingStep(int radius, int angle) {
    const int a = angle & ANGLE_MASK;
    return {int((int64_t(radius) * SinTable[a] + CosTable[a]) >> 16), 0,
            int((int64_t(radius) * CosTable[a] - SinTable[a]) >> 16)};
}

// Does not claim the slot: until InUse is set, a second call returns the same index.
int FindFreeSkillEffectRecord() {
    for (int i = 0; i < SKILL_EFFECT_RECORD_MAX; ++i)
        if (!SkillEffectRecords[i].InUse) return i;
    return -1;
}

int InitSkillEffectRecord(int index, int mode, smUNIT* owner, const smVEC3* point, int height) {
    // Also catches the -1 of a full table, so a starter can pass the search result straight in.
    if (index < 0 || index >= SKILL_EFFECT_RECORD_MAX) return 0;
    SkillEffectRecord& r = SkillEffectRecords[index];
    r.InUse = 1;
    r.Frame = 1;
    r.Height = height;
    if (owner) {
        r.Pos = {owner->pX, owner->pY + height, owner->pZ};
        r.Owner = owner;
    } else if (point) {
        r.Pos = {point->x, point->y + height, point->z};
    }
    // The face has its own position, which is the one drawn, so it must be set along with Pos.
    if (owner || point) {
        r.Face.x = r.Pos.x;
        r.Face.y = r.Pos.y;
        r.Face.z = r.Pos.z;
    }
    if (mode == 1) {
        r.Face.r = r.Face.g = r.Face.b = r.Face.a = 255;
        r.Face.u0 = 0.0f;
        r.Face.u1 = 1.0f;
        r.Face.v0 = 0.0f;
        r.Face.v1 = 1.0f;
    }
    return 1;
}

int BuildRecordQuad(SkillEffectRecord* record) {
    if (!record) return 0;
    SkillEffectRecord& r = *record;
    // Index 0 and indexes past the set are refused. The quad is still built then, but no material
    // is touched; otherwise the flags set here affect everything that shares the image's material.
    const bool image = ImageMaterials && r.QuadImage > 0 && r.QuadImage < ImageMaterials->count;
    if (image) ImageMaterials->materials[r.QuadImage].selfIllum = 1.0f;
    // The record's own quad is refilled in place: an animated quad rebuilds at every frame change.
    if (!r.QuadMesh) {
        r.QuadMesh = new smMESH(4, 2);
        r.Model = new smMODEL();
        r.Model->AddMesh(r.QuadMesh);
    } else {
        // Zeroed counts let the same four vertices and two faces be filled again in the mesh's
        // existing storage.
        r.QuadMesh->vertexCount = r.QuadMesh->faceCount = r.QuadMesh->uvCount = 0;
    }
    smMESH& m = *r.QuadMesh;
    const int w = r.QuadHalfW, h = r.QuadHalfH;
    m.AddVertex(-w, -h, 0);
    m.AddVertex(w, -h, 0);
    m.AddVertex(-w, h, 0);
    m.AddVertex(w, h, 0);
    m.AddTexturedFace(0, 1, 2, 0, 0, 256, 0, 0, 256);
    m.AddTexturedFace(2, 1, 3, 0, 256, 256, 0, 256, 256);
    m.ClearNormals();
    m.SetFaceMaterial(0, r.QuadImage);
    m.SetFaceMaterial(1, r.QuadImage);
    if (image) ImageMaterials->materials[r.QuadImage].twoSided = 1;
    return 1;
}

// Turns the velocity about z, then x, then y; another order gives another direction. The shift by
// 2 makes a table value of 32768 into 8192, which each later shift by 13 divides out again.
// Velocity and Angle stay as they were.
int MoveRecordByVelocity(SkillEffectRecord* record) {
    if (!record) return 0;
    SkillEffectRecord& r = *record;
    const int64_t vx = r.Velocity.x, vy = r.Velocity.y, vz = r.Velocity.z;
    const int ax = r.Angle.x & ANGLE_MASK, ay = r.Angle.y & ANGLE_MASK, az = r.Angle.z & ANGLE_MASK;
    const int64_t sx = SinTable32K[ax] >> 2, cx = CosTable32K[ax] >> 2;
    const int64_t sy = SinTable32K[ay] >> 2, cy = CosTable32K[ay] >> 2;
    const int64_t sz = SinTable32K[az] >> 2, cz = CosTable32K[az] >> 2;
    const int64_t x1 = (vx * cz >> 13) - (vy * sz >> 13);
    const int64_t y1 = (vx * sz >> 13) + (vy * cz >> 13);
    const int64_t z1 = (vz * cx >> 13) + (y1 * sx >> 13);
    const int64_t y2 = (y1 * cx >> 13) - (vz * sx >> 13);
    r.Pos.x += int((x1 * cy >> 13) + (z1 * sy >> 13));
    r.Pos.y += int(y2);
    r.Pos.z += int((z1 * cy >> 13) - (x1 * sy >> 13));
    return 1;
}

void EndSkillEffectRecord(SkillEffectRecord* record) {
    if (!record) return;
    // The quad model owns its mesh; a loaded model belongs to the file cache.
    if (record->QuadMesh) delete record->Model;
    // Comes last because it wipes the pointers the delete needs; with both zero, ending the same
    // record again frees nothing.
    std::memset(static_cast<void*>(record), 0, sizeof *record);
}

int ClearSkillEffectRecords() {
    for (SkillEffectRecord& r : SkillEffectRecords)
        EndSkillEffectRecord(&r);
    EmptySortList();
    return 1;
}

int ResetSkillEffectRecords() {
    ClearSkillEffectRecords();
    // StartStunStars takes its image from here, so the reset must run before the first stars
    // start.
    StarImage = RegisterEffectImage("image\\Dovarada\\Effect\\stun\\Star.tga", 0, 0, 0, 4);
    for (const char* path : UnshownRecordImages)
        RegisterEffectImage(path, 0, 0, 0, 4);
    return 1;
}

int UpdateSkillEffectRecords() {
    StepShieldGlowTimer();
    // Done before the main loop so that a spirit whose owner died or entered a town ends in this
    // same update: Frame is set to Life, and the increment below takes it past.
    for (SkillEffectRecord& r : SkillEffectRecords) {
        if (!r.InUse || r.Kind != RECORD_KIND_THIRD_ANIMA || r.Frame <= 0 || !r.Owner) continue;
        if (SpiritOwnerGone(r.Owner)) {
            r.Frame = r.Life;
            r.Owner->thirdAnimaMark = 0;
        }
    }
    for (SkillEffectRecord& r : SkillEffectRecords) {
        if (!r.InUse) continue;
        // A negative Frame is a start delay: from -5 the steps first run on the fifth update, at
        // frame 0, and the record is first drawn at frame 1.
        if (++r.Frame < 0) continue;
        // Copied before OrbitStep changes Angle, so an orbiting record is drawn with the previous
        // step's angle unless a kind step sets DrawAngle.
        r.DrawAngle = r.Angle;
        if (r.MoveMode == 1) OrbitStep(r);
        FollowRecordOwner(r);
        StepSkillEffectKinds(&r);
        if (r.InUse) StepPublicEffectKinds(&r);
        // A kind step may end the record; the rest must not work on a cleared slot.
        if (!r.InUse) continue;
        StepFades(r);
        // The endless value is negative, so without its own test any running frame would count as
        // past it. A record started at frame 1 with Life 70 ends on the 70th update.
        if (r.Life != ENDLESS_LIFE && r.Frame > r.Life) {
            // Saved now because ending the record zeroes Owner.
            smUNIT* spiritOwner = r.Kind == RECORD_KIND_THIRD_ANIMA ? r.Owner : nullptr;
            EndSkillEffectRecord(&r);
            if (spiritOwner) ClearThirdAnimaMark(spiritOwner);
            continue;
        }
        StepAnimation(r);
        StepSize(r);
    }
    return 1;
}

int DrawSkillEffectRecords(const smVEC3* cameraPos, const smROT3* cameraAngle) {
    if (!cameraPos || !cameraAngle) return 0;
    smPIPELINE& p = MainPipeline;
    EmptySortList();
    for (int i = 0; i < SKILL_EFFECT_RECORD_MAX; ++i) {
        const SkillEffectRecord& r = SkillEffectRecords[i];
        if (!Drawable(r) || !IsModelRecord(r)) continue;
        p.SetView(cameraPos->x, cameraPos->y, cameraPos->z, cameraAngle->x, cameraAngle->y, cameraAngle->z);
        // The entry holds the index plus one, which the draw loop takes off again.
        RecordSortList[RecordSortCount++] = {i + 1, p.ViewDepth(r.Pos.x, r.Pos.y, r.Pos.z)};
    }
    // Takes the last index rather than the count, so an empty list passes -1.
    SortByDepth(RecordSortList, RecordSortCount - 1);
    for (int k = 0; k < RecordSortCount; ++k) {
        SkillEffectRecord& r = SkillEffectRecords[RecordSortList[k].number - 1];
        if (r.InUse && r.Frame > 0) DrawRecordModel(r, cameraPos, cameraAngle);
    }
    EmptySortList();
    for (int i = 0; i < SKILL_EFFECT_RECORD_MAX; ++i) {
        const SkillEffectRecord& r = SkillEffectRecords[i];
        if (!Drawable(r) || IsModelRecord(r)) continue;
        p.SetView(cameraPos->x, cameraPos->y, cameraPos->z, cameraAngle->x, cameraAngle->y, cameraAngle->z);
        // Sorts by the face's own position: a step that moves only Pos leaves the face where it
        // was.
        RecordSortList[RecordSortCount++] = {i + 1, p.ViewDepth(r.Face.x, r.Face.y, r.Face.z)};
    }
    SortByDepth(RecordSortList, RecordSortCount - 1);
    for (int k = 0; k < RecordSortCount; ++k) {
        const SkillEffectRecord& r = SkillEffectRecords[RecordSortList[k].number - 1];
        if (r.InUse && r.Frame > 0 && r.Face.material) DrawEffectFace(&r.Face, r.Roll);
    }
    EmptySortList();
    return 1;
}

// Records still waiting to start (Frame 0 or below) are left alone. The result is 1 even when
// nothing matched.
int EndUnitSkillEffect(smUNIT* owner, uint32_t kind) {
    if (!owner) return 0;
    for (SkillEffectRecord& r : SkillEffectRecords)
        if (r.InUse && uint32_t(r.Kind) == kind && r.Frame > 0 && r.Owner == owner) r.Frame = r.Life;
    return 1;
}

int EndOwnSkillEffect(uint32_t kind) {
    if (kind != uint32_t(RECORD_KIND_THIRD_ANIMA)) return 0;
    return EndUnitSkillEffect(PlayerUnit, kind);
}

// Lays the stars one orbit step apart along the circle, each starting where the one before will be
// after its next step. Eight of the 32 steps in a turn make a quarter-circle tail. A full table
// gives fewer stars, and the result is still 1.
int StartStunStars(smUNIT* owner, int life) {
    if (!owner) return 0;
    smVEC3 cumulative{0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        const int i = FindFreeSkillEffectRecord();
        if (i < 0) break;
        SkillEffectRecord& r = SkillEffectRecords[i];
        r.InUse = 1;
        r.Life = life;
        r.QuadImage = StarImage;
        // The half size grows along the tail, from 128 for the first star to 576 for the eighth.
        r.QuadHalfW = r.QuadHalfH = 128 + 64 * k;
        r.Owner = owner;
        r.Pos = {owner->pX, owner->pY + 13000, owner->pZ};
        r.Kind = RECORD_KIND_ORBIT;
        r.Angle = {3072, (-1024 - 256 * k) & ANGLE_MASK, 0};
        r.MoveMode = 1;
        r.OrbitRadius.z = 365;
        r.OrbitSpeed = 128;
        r.OrbitAngle = 128 * k;
        r.OrbitOffset = HeadingStep(r.OrbitRadius.z, r.OrbitAngle);
        cumulative.x += r.OrbitOffset.x;
        cumulative.z += r.OrbitOffset.z;
        r.Pos.x += cumulative.x;
        r.Pos.z += cumulative.z;
        // Must hold the summed offset before the first update, since FollowRecordOwner builds the
        // position from it.
        r.OwnerOffset.x = r.Pos.x - owner->pX;
        r.OwnerOffset.z = r.Pos.z - owner->pZ;
        BuildRecordQuad(&r);
    }
    return 1;
}
