/*
 * Flies a thrown shell along an arc until it lands, and strings flares along a held weapon.
 * StepThrownArc moves the shell in Main, Draw shows the resulting Pos and Spin, and landing sets
 * Frame to Life. For the glow, FillHandPoints lays a row of points in hand space by the weapon's
 * item code, then Main turns them by the weapon bone into the world points that Draw paints.
 * Points thus changes its coordinate space within a step, so hand-space edits must come before the
 * bone transform.
 */
#include "effects/skill/shelltom.h"

#include "effects/master/effect_resources.h"
#include "effects/objects/particle_scripts.h"
#include "effects/skill/char_auras.h"
#include "effects/skill/weapon_glows.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "sound/game_sound.h"
#include "units/unit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int SHELLTOM_SHOT_LIFE = 5000;
constexpr int SHELLTOM_SOUND_HIT = 22;
constexpr int SHELLTOM_SOUND_BAM = 23;
constexpr uint32_t SHELLTOM_AXE = 0x01010000;
constexpr uint32_t SHELLTOM_CLAW = 0x01020000;
constexpr uint32_t SHELLTOM_HAMMER = 0x01030000;
constexpr uint32_t SHELLTOM_WAND = 0x01040000;
constexpr uint32_t SHELLTOM_POLE = 0x01050000;
constexpr uint32_t SHELLTOM_BOW = 0x01060000;
constexpr uint32_t SHELLTOM_BRACE = 0x010B0000;

// The first count entries of types are compared; zeros after them are padding. The row {61, 0, 0}
// with a count of 1 stands for type 61 alone, while type 0 belongs to the first row.
struct ShelltomColour {
    int types[3];
    int count;
    int r, g, b;
};
const ShelltomColour ShelltomColourTable[] = {
    {{0, 20, 0}, 2, 80, 20, 150},   {{1, 21, 0}, 2, 80, 20, 150},   {{2, 22, 0}, 2, 80, 20, 150},
    {{3, 23, 0}, 2, 80, 20, 150},   {{4, 24, 0}, 2, 140, 90, 20},   {{5, 25, 0}, 2, 20, 100, 20},
    {{6, 42, 0}, 2, 0, 100, 200},   {{7, 43, 0}, 2, 190, 30, 150},  {{8, 44, 0}, 2, 255, 40, 20},
    {{9, 45, 51}, 3, 100, 100, 10}, {{10, 46, 52}, 3, 10, 255, 10}, {{11, 47, 0}, 2, 255, 255, 255},
    {{50, 60, 0}, 2, 255, 72, 72},  {{61, 0, 0}, 1, 119, 255, 122}, {{62, 0, 0}, 1, 73, 72, 255},
};

const char* ShelltomModelName(int type, int& blend) {
    blend = 4;
    switch (type) {
    case 0:
        return "stm01.ASE";
    case 1:
        return "stm02.ASE";
    case 2:
        return "stm03.ASE";
    case 3:
        blend = 1;
        return "molybam.ASE";
    default:
        return nullptr;
    }
}

void WholeFaceTexture(EffectFace& face) {
    face.u0 = 0.0f;
    face.u1 = 1.0f;
    face.v0 = 0.0f;
    face.v1 = 1.0f;
}

// (x, y, z) tipped by the alternate grip's angle: its length moves into y.
smVEC3 GripTurned(int x, int z) {
    // The shift before the multiplication and the one after it together divide by 65536; splitting
    // them keeps the product with z small enough for an int.
    const int s = SinTable[ALTERNATE_GRIP_ANGLE] >> 8, c = CosTable[ALTERNATE_GRIP_ANGLE] >> 8;
    return {x, (-s * z) >> 8, (c * z) >> 8};
}

} // namespace

// --- the thrown shell ---

void AssaShelltomShot::Start(const smVEC3* from, const smVEC3* to, int type) {
    if (!from || !to) return;
    Pos = *from;
    DestPos = *to;
    Spin = 0;
    Life = SHELLTOM_SHOT_LIFE;
    ShotType = type;
    int blend = 4;
    // A type without a model name leaves ShotModel null: Draw then returns early, while the
    // flight, sound and burst still run.
    if (const char* name = ShelltomModelName(type, blend)) ShotModel = GetEffectModel(name, blend);
    if (type != SHELLTOM_SHOT_BAM) Script = StartParticleScript("Shelltom", Pos.x, Pos.y, Pos.z, 0.0f);
    const double dx = (DestPos.x - Pos.x) / 256.0, dy = (DestPos.y - Pos.y) / 256.0,
                 dz = (DestPos.z - Pos.z) / 256.0;
    VerticalSpeed = std::sqrt(dx * dx + dy * dy + dz * dz) >= 30000.0 ? 800.0f : 400.0f;
}

void AssaShelltomShot::Main() {
    // The arc step writes Pos, so the point before it is kept: the burst and its sound are placed
    // there, not at whatever Pos holds after landing.
    const smVEC3 before = Pos;
    if (StepThrownArc(Pos, DestPos, Spin, VerticalSpeed, Frame)) {
        if (Script != -1) StopParticleEmit(Script);
        Frame = Life;
        const int volume = GetDistanceVolume(before.x, before.y, before.z);
        const bool bam = ShotType == SHELLTOM_SHOT_BAM;
        PlayCommonSound(bam ? SHELLTOM_SOUND_BAM : SHELLTOM_SOUND_HIT, volume);
        StartParticleScript(bam ? "Bam" : "ShelltomHit1", before.x, before.y, before.z, 0.0f);
    }
    if (Script != -1) SetParticleScriptPos(Script, float(Pos.x), float(Pos.y), float(Pos.z));
}

void AssaShelltomShot::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (!ShotModel || !cameraPos || !cameraAngle) return;
    smPIPELINE& p = MainPipeline;
    p.BeginFrame();
    p.SetView(cameraPos->x, cameraPos->y, cameraPos->z, cameraAngle->x, cameraAngle->y, cameraAngle->z);
    DrawSkillEffectModelFrame(ShotModel, 0, Pos, {0, Spin, 0}, cameraPos, cameraAngle);
}

// --- the enhanced weapon's glow ---

void AssaShelltomUpWeapon2::Start(smUNIT* owner, int life, int type) {
    Owner = owner;
    if (!owner) return;
    SetOwner(owner);
    Done = 0;
    Life = life;
    // An image index of 0 means no flare; with Life at 0 the first Main passes its Frame >= Life -
    // 5 test and ends the glow.
    const int material = GetEffectImage("flare.tga", 4);
    if (!material) {
        Life = 0;
        return;
    }
    for (const ShelltomColour& c : ShelltomColourTable)
        if (std::find(c.types, c.types + c.count, type) != c.types + c.count) {
            Face.r = c.r;
            Face.g = c.g;
            Face.b = c.b;
            break;
        }
    Face.material = material;
    Face.a = 120;
    Face.width = Face.height = 3840;
    WholeFaceTexture(Face);
    BaseSize = 3584;
    Pulse = 0;
    Rising = 1;
    std::fill(std::begin(Points), std::end(Points), smVEC3{});
    PointCount = 3;
    TipSize = 15360;
    HasTip = 0;
    TipFace = Face;
    TipFace.a = 160;
    TipFace.width = TipFace.height = 15360;
    Kind = SHELLTOM_GLOW_KIND;
}

// Main calls this as it runs, so a weapon swapped during the glow gets a new layout. The right
// hand wins when both hold something. PointCount can come out too large or negative (a pole of
// length 3000 gives -1), and Main clamps it afterwards.
bool AssaShelltomUpWeapon2::FillHandPoints(bool& leftHand) {
    const smUNIT* o = Owner;
    std::fill(std::begin(Points), std::end(Points), smVEC3{});
    HasTip = 0;
    leftHand = false;
    const int32_t code = o->rightHand.itemCode;
    if (!code) {
        if (!o->leftHand.itemCode) return false;
        // The row starts a third of the length behind the hand's origin: a length of 3000 gives c
        // = -1000 and three points at z -1000, 0 and 1000.
        const int L = o->leftHand.extents[0], c = L / -3;
        PointCount = L / 1000;
        for (int k = 0; k < SHELLTOM_GLOW_POINTS; ++k)
            Points[k] = {600, 0, c + 1000 * k};
        leftHand = true;
        return true;
    }
    const uint32_t group = uint32_t(code) & 0xFFFF0000u;
    const int L = o->rightHand.extents[0];
    // The tip flare sits about four fifths along the length, held to the last index: 6000 gives
    // (6000 - 1200) / 1000 = 4, the point at z 4000, and 15000 gives 12, cut to 9.
    const int tipIndex = std::min((L - int(float(L) * 0.2f)) / 1000, SHELLTOM_GLOW_POINTS - 1);
    for (int k = 0; k < SHELLTOM_GLOW_POINTS; ++k)
        Points[k] = {0, 0, 1000 * k};
    if (group == SHELLTOM_AXE) {
        BaseSize = 3072;
        TipSize = 11520;
        PointCount = L / 1000;
        HasTip = 1;
        TipIndex = tipIndex;
        if ((code & 0xFFFF) == 0x0E00) {
            const int s = SinTable[ALTERNATE_GRIP_ANGLE] >> 8, c = CosTable[ALTERNATE_GRIP_ANGLE] >> 8;
            for (int k = 1; k < SHELLTOM_GLOW_POINTS; ++k)
                Points[k] = {0, -(s * 1000 * k) >> 8, (c * 1000 * k) >> 8};
        }
    } else if (group == SHELLTOM_CLAW || group == SHELLTOM_BRACE) {
        BaseSize = group == SHELLTOM_CLAW ? 3840 : 7680;
        // The row runs along x, starting at L. A claw of length 2000 gets 3 * 2000 / 1000 = 6
        // points, x 2000 to 7000; a brace of that length gets 4.
        PointCount = (group == SHELLTOM_CLAW ? 3 : 2) * L / 1000;
        for (int k = 0; k < SHELLTOM_GLOW_POINTS; ++k)
            Points[k] = {L + 1000 * k, 0, 0};
    } else if (group == SHELLTOM_HAMMER || group == SHELLTOM_WAND) {
        TipSize = group == SHELLTOM_HAMMER ? 10240 : 8960;
        PointCount = L / 1000;
        HasTip = 1;
        BaseSize = 3072;
        TipIndex = tipIndex;
    } else if (group == SHELLTOM_POLE) {
        PointCount = (L - 4500) / 1000;
    } else if (group == SHELLTOM_BOW) {
        PointCount = (code & 0xFFFF) == 0x1100 ? 7 : (L + L / 2) / 1000;
        for (int k = 0; k < SHELLTOM_GLOW_POINTS; ++k) {
            // smRotatePoint leaves its answer in the global TransformResult, which must be read
            // before the next call overwrites it.
            smRotatePoint(0, 0, 1000 * k, 0, 512, 0);
            Points[k] = TransformResult;
        }
    } else if (group == ITEM_GROUP_JAVELIN) {
        BaseSize = 3072;
        // One and a half lengths of points, starting behind the hand: L = 4000 gives 6 points from
        // z -2976 to 2024.
        PointCount = int(1.5f * float(L)) / 1000;
        for (int k = 0; k < SHELLTOM_GLOW_POINTS; ++k)
            Points[k] = {0, 0, 1024 - L + 1000 * k};
    } else {
        PointCount = L / 1000;
    }
    return true;
}

void AssaShelltomUpWeapon2::Main() {
    FollowPlayerRecord();
    // Mend: a glow whose character left the table (its slot empty or holding another unit) would
    // go on glowing on the weapon of whoever took the slot; it ends with its character.
    if (Frame >= Life - 5 || !Owner || !IsKeptUnit(Owner, OwnerId)) Done = 1;
    if (Done) {
        Frame = Life;
        return;
    }
    if (Rising) {
        // Steps of 100 against a limit of 255 overshoot: Pulse climbs 100, 200, 300, then falls to
        // -300 before turning, a cycle of 12 steps.
        Pulse += 100;
        if (Pulse > 255) Rising = 0;
    } else {
        Pulse -= 100;
        if (Pulse < -255) Rising = 1;
    }
    bool leftHand = false;
    if (!FillHandPoints(leftHand)) return;
    // Long claws and braces ask for more points than the row holds.
    PointCount = std::clamp(PointCount, 0, SHELLTOM_GLOW_POINTS);
    smUNIT* o = Owner;
    if (o->kind6Weapon)
        for (smVEC3& p : Points)
            p = GripTurned(p.x, p.z);
    smMESH* bone = leftHand ? o->leftHand.bone : o->rightHand.bone;
    if (!leftHand && bone) AnimateBoneChain(bone, o->frame, o->angleX, o->angleY, o->angleZ);
    if (!bone) return;
    for (smVEC3& p : Points) {
        int w[3];
        BoneSpacePoint(bone, p.x, p.y, p.z, w);
        p = {o->pX + w[0], o->pY + w[1], o->pZ + w[2]};
    }
    Pos = Points[0];
}

void AssaShelltomUpWeapon2::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (!Owner || !Owner->drawnCount || Face.material == 0) return;
    const auto flare = [&](EffectFace& face, const smVEC3& at, int size) {
        BeginSkillEffectFaces(face.material, cameraPos, cameraAngle);
        face.x = at.x;
        face.y = at.y;
        face.z = at.z;
        face.width = face.height = size;
        EndSkillEffectFaces(DrawFaceBillboard(&face, 0, 0));
    };
    const int count = std::clamp(PointCount, 0, SHELLTOM_GLOW_POINTS);
    // The flares shrink by 5 per point toward the far end: with BaseSize 3584 and Pulse 300 the
    // first is 3884 wide and the tenth 3839.
    for (int i = 0; i < count; ++i)
        flare(Face, Points[i], BaseSize + Pulse - 5 * i);
    if (HasTip) flare(TipFace, Points[std::clamp(TipIndex, 0, SHELLTOM_GLOW_POINTS - 1)], Pulse + TipSize);
}
