/*
 * Starts skill, hit and monster effects as records in a fixed table, and moves those records on by
 * kind, one call per record and step. The image loaders fill shared arrays of image numbers, which
 * the starters and steps read when they run, so loading has to come first. A starter claims a free
 * record, sets its kind, life, fade and motion, and leaves the rest to the kind steps, which in
 * turn call small starters to lay sparks and trails. A few pieces, such as magic circles and Soul
 * Breaker, are live effects made from files instead. When the table is full a starter stops early
 * and keeps what it has already made.
 */
#include "effects/master/older_effect_starters.h"

#include "effects/master/effect_master.h"
#include "effects/master/effect_resources.h"
#include "effects/master/effect_starters.h"
#include "effects/master/file_effects.h"
#include "effects/master/live_effects.h"
#include "effects/master/older_effects.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/master/skill_effect_records.h"
#include "effects/master/skill_effects.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/fog_lights.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "units/unit.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

int32_t FarinaImages[9];
int32_t HolyBodyBurstImages[4];
int32_t MultiSparkImages[9];
int32_t AgonyImages[11];
int32_t HolyMindImages[5];
int32_t VigorSpearImages[7];
int32_t ZenithImages[5];
int32_t FireBoltImages[3];
int32_t BombImages[6];
int32_t HolyBodyImages[2];
int32_t SwordBlastImages[2];
int32_t ShieldStrikeImages[11];
// Points into ShieldStrikeImages, so the nine Silraphim images take entries 2 to 10 of that array.
// Code that reads ShieldStrikeImages[3] or [8] therefore gets the second or seventh Silraphim
// image.
int32_t* const SilraphimImages = ShieldStrikeImages + 2;
int32_t ThirdAnimaImages[5];
int32_t PublicLineImage = 0;
int32_t PublicLightImages[5];
int32_t HitYellowImages[3];
int32_t MonParticleImages[12];

// These counters are shared by every caller of their starter, not kept per effect: two monsters
// that lay trails at once advance the same count, and each then gets fewer of the counted pieces.
int32_t MonsterSparkTrailCalls = 0;
int32_t MonsterLightGlowCalls = 0;
int32_t BurstTrailCalls = 0;
// Number of shield glows since the last reset; it sets the transparency, the turn and whether
// sparks still start. StepShieldGlowTimer clears it together with ShieldGlowSteps.
int32_t ShieldGlowCalls = 0;
int32_t ShieldGlowSteps = 0;

namespace {

constexpr int32_t SPIRIT_ELEMENTAL_KIND = 0x8040003;
constexpr int32_t SOUL_BREAKER_BONE_KIND = 0x5100001;
constexpr int32_t SOUL_BREAKER_STAR_KIND = 0x5020003;
const char* const SKILL_EFFECT_FOLDER = "Image\\DovArada\\Effect\\SkillEffect";
const char* const PUBLIC_EFFECT_FOLDER = "Image\\DovArada\\Effect\\PublicEffect";
const char* const MONSTER_EFFECT_FOLDER = "Image\\DovArada\\Effect\\MonsterEffect";
const char* const HEALING_MODEL = "image\\Dovarada\\Effect\\SkillEffect\\Healing\\HIALTEST.ASE";
const char* const HOLY_BODY_MODEL = "image\\Dovarada\\Effect\\SkillEffect\\HolyBody\\h_bodyteg.ASE";
const char* const SWORD_BLAST_MODEL = "image\\Dovarada\\Effect\\SkillEffect\\SwordBlast\\SwordBlast.ASE";
const char* const BIGGER_SPEAR_MODEL = "image\\Dovarada\\Effect\\SkillEffect\\VigorSpear\\v_spear.ASE";

int R() {
    return win_rand();
}

// A registered image, or 0 (no image) when it could not be registered.
int32_t Register(const char* folder, const char* format, int number, int scale = 0, int blend = 4) {
    // A format without a number field is allowed: the extra argument is then ignored, which is how
    // single images such as the glow are registered.
    char name[128];
    std::snprintf(name, sizeof name, format, number);
    char path[256];
    std::snprintf(path, sizeof path, "%s\\%s", folder, name);
    const int image = RegisterEffectImage(path, 0, 0, scale, blend);
    return image > 0 ? image : 0;
}

// Image first goes to out[0], so out needs room for last - first + 1 entries. A failed image
// leaves 0 in its own entry and the others keep their places.
void RegisterRange(int32_t* out, const char* folder, const char* format, int first, int last, int scale = 0) {
    for (int n = first; n <= last; ++n)
        out[n - first] = Register(folder, format, n, scale);
}

// The point on the record's orbit for its Phase, relative to the centre. Phase may grow without
// limit because it is masked here. The shift by 16 takes out the scale of the sine and cosine
// tables, and the 64-bit products keep a large radius from overflowing before it.
smVEC3 OrbitPoint(const SkillEffectRecord& r) {
    const int p = r.Phase & ANGLE_MASK;
    const int64_t rx = r.OrbitRadius.x, rz = r.OrbitRadius.z;
    return {int((rx * CosTable[p] + rz * SinTable[p]) >> 16), 0,
            int((rz * CosTable[p] - rx * SinTable[p]) >> 16)};
}

// Turns a vector of length d along z by the record's x and y angles; the roll is left out. The
// result comes back through the global TransformResult, so it has to be read before another
// rotation or angle call.
smVEC3 TurnedOffset(const SkillEffectRecord& r, int d) {
    smRotatePoint(0, 0, d, r.Angle.x & ANGLE_MASK, r.Angle.y & ANGLE_MASK, 0);
    return TransformResult;
}

void AddToFace(SkillEffectRecord& r, const smVEC3& d) {
    r.Face.x += d.x;
    r.Face.y += d.y;
    r.Face.z += d.z;
}

// Moves the record twice: once by its own Velocity and once by d along its angles. Angle and
// Velocity must be set before the call, which is why the starters place a piece last.
void Place(SkillEffectRecord& r, int d) {
    MoveRecordByVelocity(&r);
    AddToFace(r, TurnedOffset(r, d));
}

void Light(const smVEC3& p, int red, int green, int blue, int strength) {
    StartFadingLight(p.x, p.y, p.z, red, green, blue, 255, strength, 1);
}

smVEC3 UnitPoint(const smUNIT* unit) {
    return {unit->pX, unit->pY, unit->pZ};
}

void SetFadeOut(SkillEffectRecord& r, int from, int step, int period = 1) {
    r.FadeOutFrom = from;
    r.FadeOutStep = step;
    r.FadeOutPeriod = period;
}

void SetShrink(SkillEffectRecord& r, int from, int step) {
    r.ShrinkFrom = from;
    r.SizeStep = step;
}

// A face record of the image and size (width and height), or null when the table is full.
SkillEffectRecord* NewFace(smUNIT* owner, const smVEC3* point, int height, int kind, int image, int size) {
    const int i = FindFreeSkillEffectRecord();
    if (i < 0) return nullptr;
    InitSkillEffectRecord(i, 1, owner, point, height);
    SkillEffectRecord& r = SkillEffectRecords[i];
    r.Kind = kind;
    r.Face.material = image;
    r.Face.width = r.Face.height = size;
    return &r;
}

SkillEffectRecord* NewModel(smUNIT* owner, const smVEC3* point, int height, int kind) {
    const int i = FindFreeSkillEffectRecord();
    if (i < 0) return nullptr;
    InitSkillEffectRecord(i, 2, owner, point, height);
    SkillEffectRecord& r = SkillEffectRecords[i];
    r.Kind = kind;
    return &r;
}

// A second record holding the same values (a face record, or one drawing a shared model); null
// when the table is full.
SkillEffectRecord* CopyRecord(const SkillEffectRecord& from) {
    const int i = FindFreeSkillEffectRecord();
    if (i < 0) return nullptr;
    // The whole record is copied, the InUse mark included, and that is what claims the new slot.
    // Set the shared values before copying and the differing ones after.
    SkillEffectRecords[i] = from;
    return &SkillEffectRecords[i];
}

void LoadModelTextures(smMODEL* model) {
    if (model && model->materials) model->materials->LoadTextures(0);
}

// A random tilt of ±1024 and a random heading.
void RandomTiltAndHeading(SkillEffectRecord& r) {
    r.Angle.x = R() % 2048 - 1024;
    r.Angle.y = R() % 4096;
}

// The downward-tilted angles of the monster trails.
void RandomDownAngles(SkillEffectRecord& r) {
    r.Angle.x = 2047 + R() % 2047;
    r.Angle.y = R() % 4096;
}

// The angles from one unit to another as the flying records take them.
void AimAt(SkillEffectRecord& r, const smUNIT* from, const smUNIT* to, bool turnAround) {
    // smAnglesTo leaves its angles in TransformResult, which is read at once. With turnAround the
    // heading is mirrored for models that face the other way round: 0 becomes 2048, and 512
    // becomes (-2560) & 4095 = 1536.
    smAnglesTo(from->pX, from->pY, from->pZ, to->pX, to->pY, to->pZ);
    r.Angle.x = TransformResult.x;
    r.Angle.y = turnAround ? (-2048 - TransformResult.y) & ANGLE_MASK : TransformResult.y;
}

// Sets up the carrier shared by Agony, Silraphim and Vis Tenus. Its kind step circles the unit and
// climbs, dropping embers or sparks at each point. Returns 0 only for a null unit; a full table
// still gives 1.
int StartRisingSpiral(smUNIT* unit, int kind, int image) {
    if (!unit) return 0;
    const smVEC3 at = UnitPoint(unit);
    Light(at, 255, 255, 255, 200);
    SkillEffectRecord* r = NewFace(unit, nullptr, 0, kind, image, 2000);
    if (!r) return 1;
    r->Life = 70;
    // The animation runs over the first four Holy Mind images; the fifth entry is the particle and
    // stays out of it.
    r->AniImages = HolyMindImages;
    r->AniCount = 4;
    r->AniDelay = 10;
    r->AniFrame = 1;
    r->OrbitRadius.z = 6144;
    return 1;
}

// Puts five quads round the unit, each with its own image, so images must hold five entries. The
// kind step carries them along with the owner; seconds become steps at 70 a second.
int StartSpirits(smUNIT* unit, int seconds, int kind, const int32_t* images, int halfSize) {
    if (!unit) return 0;
    Light(UnitPoint(unit), 255, 255, 255, 200);
    for (int i = 0; i < 5; ++i) {
        SkillEffectRecord* r = NewModel(unit, nullptr, 7000, kind);
        if (!r) break;
        r->QuadImage = images[i];
        r->Life = seconds * 70;
        r->Side = i + 1;
        r->OrbitRadius.z = 4096;
        // Phases are 768, 1536, 2304, 3072 and 3840 of a 4096 turn. Neighbours are 768 apart, and
        // the gap from the last round to the first is 1024.
        r->Phase = 768 * (i + 1);
        const smVEC3 o = OrbitPoint(*r);
        r->Pos.x += o.x;
        r->Pos.z += o.z;
        r->QuadHalfW = r->QuadHalfH = halfSize;
        r->Angle.x = 3072;
        // The quad is built from the image and half sizes, so those are set first.
        BuildRecordQuad(r);
    }
    return 1;
}

int StartFlyingModel(smUNIT* caster, smUNIT* target, int kind, const char* file, int life, int yDivisor) {
    if (!caster) return 0;
    // Clears the current skeleton before the load, so that a model without bones isn't tied to one
    // set by an earlier load.
    SetCurrentSkeleton(nullptr);
    Light(UnitPoint(caster), 255, 255, 255, 200);
    smMODEL* model = LoadCachedAseModel(file);
    SkillEffectRecord* r = NewModel(caster, nullptr, 10000, kind);
    if (!r) return 1;
    r->Model = model;
    r->Life = life;
    r->Transparency = 150;
    r->Target = target;
    if (target) {
        // Each step covers a twentieth of the x and z gap, so the model is level with the target
        // after 20 steps. The division drops the remainder, so a gap below 20 units gives no speed
        // on that axis. The kind step also takes 70 off y each step. Without a target no aim or
        // speed is set here.
        AimAt(*r, caster, target, true);
        r->Velocity = {(target->pX - caster->pX) / 20, (target->pY - caster->pY) / yDivisor,
                       (target->pZ - caster->pZ) / 20};
    }
    LoadModelTextures(model);
    return 1;
}

int StartEmber(const smVEC3* point, int kind, int image) {
    SkillEffectRecord* r = NewFace(nullptr, point, 0, kind, image, 500 + R() % 1000);
    if (!r) return 1;
    r->Life = 100;
    SetFadeOut(*r, 50, 5);
    r->Face.x += R() % 100;
    r->Face.y += R() % 100;
    r->Face.z += R() % 100;
    r->Velocity.x = R() % 3;
    r->Velocity.y = 5 + R() % 50;
    r->Velocity.z = R() % 3;
    // From frame 40 the kind step swaps the image and adds twice the upward speed on top of the
    // normal move, so an ember rising 20 a step then rises 60.
    r->Param = 40;
    return 1;
}

// The downward monster trail pieces share their shape: life base + b, fade from b + fadeAfter,
// shrink after b + shrinkAfter.
SkillEffectRecord* StartMonsterTrailPiece(const smVEC3* point, int kind, int image, int size, int lifeBase,
                                          int lifeSpread, int fadeAfter, int shrinkAfter, int shrinkStep,
                                          int placed) {
    SkillEffectRecord* r = NewFace(nullptr, point, 0, kind, image, size);
    if (!r) return nullptr;
    // One random b shifts the life, the fade and the shrink together, so the closing phase is
    // equally long for each piece. With 40, 20, 10 and 30, a b of 15 gives life 55, fade from 25
    // and shrink from 45: always 30 steps of fade and 10 of shrink. lifeSpread must not be 0.
    const int b = R() % lifeSpread;
    r->Life = lifeBase + b;
    SetFadeOut(*r, b + fadeAfter, 5);
    SetShrink(*r, b + shrinkAfter, shrinkStep);
    RandomDownAngles(*r);
    r->Velocity.y = 25 + R() % 25;
    Place(*r, placed);
    return r;
}

// One magic circle or square: the model, the flat ground picture and the flat star over it, with
// their widths. The pair of square and type is the key, and the first match wins.
struct MagicCircleRow {
    int square, type; // type -1: the large circle
    const char* model;
    const char* ground;
    int groundWidth;
    int spin;
    const char* star;
    int starWidth;
};
const MagicCircleRow MagicCircleTable[] = {
    {0, -1, "MAAM2.ASE", "maam2.tga", 48000, 0, "star05Q_03.bmp", 62000},
    {0, 1, "MAAM1.ASE", "mama.tga", 15900, 0, "star05C_03.bmp", 18600},
    {0, 2, "MAAM2.ASE", "maam2.tga", 14400, 0, "star05Q_03.bmp", 18600},
    {0, 10, "MAAM6.ASE", "ShamanMagic.tga", 14400, 100, "star05Q_03.bmp", 18600},
    {1, 1, "MAAM3.ASE", "warp_magicsquare01a.tga", 15900, 0, "star05C_03.bmp", 18600},
    {1, 2, "MAAM4.ASE", "vesper06_1.bmp", 14400, 0, "star05Q_03.bmp", 18600},
    {1, 3, "MAAM5.ASE", "N_summon_01_1.bmp", 26500, 0, "star05Q_03.bmp", 31000},
};

// Builds the three pieces at the same point, 1500 up. Each is optional: if one can't be made, the
// others still appear. The ground and the star lie flat through the oriented face mode and last
// 160 steps, a little over two seconds.
int MakeMagicCircle(const smVEC3& at, const MagicCircleRow& row) {
    if (cASSAEFFECT* m = MakeFileEffect(0, row.model, nullptr, &at, 1500)) {
        m->AniCount = 20;
        m->AniDelay = 4;
    }
    if (cASSAEFFECT* g = MakeFileEffect(160, row.ground, nullptr, &at, 1500)) {
        g->FaceMode = FACE_MODE_ORIENTED;
        g->SizeW = row.groundWidth;
        g->SpinSpeed.y = row.spin;
    }
    if (cASSAEFFECT* s = MakeFileEffect(160, row.star, nullptr, &at, 1500)) {
        s->FaceMode = FACE_MODE_ORIENTED;
        s->SizeW = row.starWidth;
        s->MaxAlpha = 120;
    }
    return 1;
}

// A pair that isn't in the table starts nothing and still returns 1. Type 10 exists only as a
// circle and type 3 only as a square.
int StartMagicRow(int square, int x, int y, int z, int type) {
    for (const MagicCircleRow& row : MagicCircleTable)
        if (row.square == square && row.type == type) return MakeMagicCircle({x, y, z}, row);
    return 1;
}

} // namespace

// --- Image sets ---

int LoadSkillEffectImages() {
    const char* f = SKILL_EFFECT_FOLDER;
    RegisterRange(FarinaImages, f, "Farina\\farina0%d.tga", 0, 8);
    RegisterRange(HolyBodyBurstImages, f, "HolyBody\\H_BAP0%d.tga", 0, 3);
    RegisterRange(MultiSparkImages, f, "MultiSpark\\m_spark0%d.tga", 0, 8);
    RegisterRange(AgonyImages, f, "Agony\\Agony%d.tga", 0, 10);
    RegisterRange(HolyMindImages, f, "HolyMind\\H_MIND0%d.tga", 0, 3);
    // Fifth entry, after the four animation images 0 to 3; the rising spirals count only four
    // images, so they never show it.
    HolyMindImages[4] = Register(f, "HolyMind\\H_Particle.tga", 0);
    RegisterRange(VigorSpearImages, f, "VigorSpear\\v_spear0%d.tga", 0, 6);
    RegisterRange(ZenithImages, f, "Zenith\\%dos.tga", 1, 5);
    RegisterRange(FireBoltImages, f, "FireBolt\\FireBolt0%d.tga", 1, 3);
    RegisterRange(BombImages, f, "Bomb\\Bomb%d.tga", 1, 6);
    RegisterRange(HolyBodyImages, f, "HolyBody\\HolyBody0%d.tga", 1, 2);
    RegisterRange(SwordBlastImages, f, "SwordBlast\\SwordBlast0%d.tga", 1, 2);
    // The third Shield Strike image goes where the Silraphim images then begin.
    RegisterRange(ShieldStrikeImages, f, "ShieldStrike\\sd%d.tga", 1, 3);
    // Must stay after the Shield Strike images: it overwrites entry 2 of that array, and in the
    // other order the third Shield Strike image would replace the first Silraphim one.
    RegisterRange(SilraphimImages, f, "Silraphim\\Silraphim%d.tga", 1, 9, 1);
    RegisterRange(ThirdAnimaImages, f, "ThirdAnima\\%dos.tga", 1, 5, 1);
    return 1;
}

int LoadPublicEffectImages() {
    PublicLineImage = Register(PUBLIC_EFFECT_FOLDER, "Line\\Line01.tga", 0);
    RegisterRange(PublicLightImages, PUBLIC_EFFECT_FOLDER, "Light\\Light0%d.tga", 1, 5);
    RegisterRange(HitYellowImages, PUBLIC_EFFECT_FOLDER, "Hit\\HitYellow%d.tga", 1, 3);
    // The first particle is registered apart because it takes blend 3 where the others take 4.
    // After both calls the index is the particle number less one, so MonParticleImages[3] is
    // particle 4.
    MonParticleImages[0] = Register(MONSTER_EFFECT_FOLDER, "Particle\\MonParticle01.tga", 0, 0, 3);
    RegisterRange(MonParticleImages + 1, MONSTER_EFFECT_FOLDER, "Particle\\MonParticle0%d.tga", 2, 10);
    MonParticleImages[10] = Register(MONSTER_EFFECT_FOLDER, "Ratoo\\glow.tga", 0);
    MonParticleImages[11] = Register(MONSTER_EFFECT_FOLDER, "Ratoo\\glow1.tga", 0);
    return 1;
}

// --- Face pieces ---

int StartHitSparks(const smVEC3* point, int image, int size, int count) {
    for (int i = 0; i < count; ++i) {
        SkillEffectRecord* r = NewFace(nullptr, point, 0, RECORD_KIND_HIT_SPARK, image, size);
        if (!r) break;
        const int b = R() % 20;
        // Life is 50 to 69 and the fade starts 22 steps before the end, whatever b is.
        r->Life = 50 + b;
        SetFadeOut(*r, b + 28, 10);
        // Negative start frames spread the sparks over ten steps, so they don't all begin at once.
        r->Frame = -(i % 10);
        r->Phase = count + i * (R() % 256);
        r->OrbitRadius.z = 128;
        AddToFace(*r, HeadingStep(128, r->Phase));
        r->Velocity.y = 50 + R() % 100;
    }
    return 1;
}

// Starts up to 200 specks on a ring of radius 4608. Pos takes one fixed offset here, and the kind
// step then circles the face round that Pos with a growing radius, so each speck winds about its
// own centre.
int StartHolyBodySwirl(const smVEC3* point, int image) {
    for (int i = 0; i < 200; ++i) {
        SkillEffectRecord* r =
            NewFace(nullptr, point, 0, RECORD_KIND_HOLY_BODY_SWIRL, image, 200 + R() % 1000);
        if (!r) break;
        const int d = R() % 10;
        r->Life = 25 + d;
        SetFadeOut(*r, d + 3, 10);
        r->Phase = (i + 1) * (R() % 256);
        r->OrbitRadius.z = 4608;
        const smVEC3 s = HeadingStep(4608, r->Phase);
        r->Pos.x += s.x;
        r->Pos.z += s.z;
        // Delays each speck by up to 49 steps, so the swirl keeps renewing itself although a speck
        // lives only 25 to 34 steps.
        r->Frame = -(R() % 50);
        r->Side = i % 2;
    }
    return 1;
}

int StartLightFlash(const smVEC3* point, int sizeFactor) {
    SkillEffectRecord* r =
        NewFace(nullptr, point, 0, RECORD_KIND_LIGHT_FLASH, PublicLightImages[0], 2 * sizeFactor);
    if (!r) return 1;
    r->Life = 50;
    SetFadeOut(*r, 28, 10);
    r->GrowFrom = 1;
    r->SizeStep = 100;
    // Five images at 10 steps each fill the life of 50.
    r->AniImages = PublicLightImages;
    r->AniCount = 5;
    r->AniDelay = 10;
    r->AniFrame = 10;
    return 1;
}

int StartBoltPuffs(const smVEC3* point) {
    for (int i = 0; i < 2; ++i) {
        SkillEffectRecord* r = NewFace(nullptr, point, 0, RECORD_KIND_BOLT_PUFF, MonParticleImages[3], 3000);
        if (!r) break;
        const int b = R() % 3;
        r->Life = 5 + b;
        SetFadeOut(*r, 1, 5);
        SetShrink(*r, b, 250);
        r->Angle.x = R() % 4096;
        r->Angle.y = R() % 4096;
        // Set before Place, which already applies the velocity once. The kind step adds only this
        // upward speed afterwards.
        r->Velocity.y = 100 + R() % 100;
        Place(*r, 448);
    }
    return 1;
}

int StartBoltBurst(const smVEC3* point) {
    for (int i = 0; i < 4; ++i) {
        SkillEffectRecord* r = StartMonsterTrailPiece(point, RECORD_KIND_BOLT_BURST, MonParticleImages[3],
                                                      5000, 40, 20, 10, 30, 125, 512);
        if (!r) break;
        // The kind step lays trail on even frames. Starting two pieces one frame earlier gives the
        // pairs opposite parity, so they lay trail on alternate steps rather than together.
        r->Frame = i < 2 ? -1 : 0;
    }
    return 1;
}

int StartBurstTrail(const smVEC3* point) {
    int image = MonParticleImages[3];
    // Two calls in three use the fourth particle and the third uses the first particle. The count
    // advances even when no record is free.
    if (++BurstTrailCalls >= 3) {
        BurstTrailCalls = 0;
        image = MonParticleImages[0];
    }
    SkillEffectRecord* r = NewFace(nullptr, point, 0, RECORD_KIND_BURST_TRAIL, image, 5000);
    if (!r) return 1;
    r->Life = 20 + R() % 8;
    SetFadeOut(*r, 1, 5);
    SetShrink(*r, 1, 100);
    RandomDownAngles(*r);
    r->Velocity.y = 25 + R() % 25;
    Place(*r, 512);
    return 1;
}

int StartMonsterSparkTrail(const smVEC3* point) {
    // Only one call in 16 starts a piece, which lets a moving effect call this each step without
    // filling the record table.
    if (++MonsterSparkTrailCalls < 16) return 1;
    MonsterSparkTrailCalls = 0;
    StartMonsterTrailPiece(point, RECORD_KIND_MONSTER_SPARK_TRAIL, MonParticleImages[0], 3000, 40, 20, 10, 30,
                           50, 256);
    return 1;
}

int StartSparkTrailDot(const smVEC3* point) {
    SkillEffectRecord* r =
        NewFace(nullptr, point, 0, RECORD_KIND_SPARK_TRAIL_DOT, MonParticleImages[0], 3000);
    if (!r) return 1;
    r->Life = 25 + R() % 10;
    SetFadeOut(*r, 1, 5);
    SetShrink(*r, 1, 20);
    RandomDownAngles(*r);
    r->Velocity.y = 25 + R() % 25;
    Place(*r, 256);
    return 1;
}

int StartMonsterLightGlow(const smVEC3* point) {
    // A glow of kind 0 has no motion in the kind steps and lasts 4 steps, so a caller that wants a
    // steady light has to call again while it moves.
    SkillEffectRecord* glow = NewFace(nullptr, point, 0, 0, PublicLightImages[0], 10000);
    if (!glow) return 1;
    glow->Life = 4;
    glow->Face.a = 150;
    // Every ninth glow leaves a drifting spot that stays for 40 to 59 steps. A call that finds the
    // table full returns before this and isn't counted.
    if (++MonsterLightGlowCalls < 9) return 1;
    MonsterLightGlowCalls = 0;
    SkillEffectRecord* r = NewFace(nullptr, point, 0, RECORD_KIND_MONSTER_GLOW, PublicLightImages[1], 2500);
    if (!r) return 1;
    const int e = R() % 20;
    r->Life = 40 + e;
    SetFadeOut(*r, e + 10, 5);
    SetShrink(*r, e + 30, 100);
    r->Angle.x = R() % 4096;
    r->Angle.y = R() % 4096;
    Place(*r, 2048);
    return 1;
}

int StartAgonyEmber(const smVEC3* point) {
    return StartEmber(point, RECORD_KIND_AGONY_EMBER, AgonyImages[8]);
}

int StartVisTenusEmber(const smVEC3* point) {
    return StartEmber(point, RECORD_KIND_VIS_TENUS_EMBER, AgonyImages[9]);
}

int StartFarinaSparks(const smVEC3* point) {
    for (int i = 0; i < 5; ++i) {
        SkillEffectRecord* r =
            NewFace(nullptr, point, 0, RECORD_KIND_FARINA_SPARK, FarinaImages[6], 500 + R() % 500);
        if (!r) break;
        r->Life = 30 + R() % 10;
        SetFadeOut(*r, 15, 5);
        RandomTiltAndHeading(*r);
        r->Velocity.z = 64;
    }
    return 1;
}

// Makes each spark twice, so count sparks use up to 2 * count records. baseLife is the shortest
// life: 50 gives 50 to 69 steps, with the fade over the last 22. fall is the starting lift, which
// the kind step lowers by 5 a step.
int StartHealingSparks(const smVEC3* point, int image, int count, int sizeRange, int baseLife, int fall) {
    for (int i = 0; i < count; ++i) {
        const int size = 200 + (sizeRange > 0 ? R() % sizeRange : 0);
        SkillEffectRecord* r = NewFace(nullptr, point, 0, RECORD_KIND_HEALING_SPARK, image, size);
        if (!r) break;
        const int e = baseLife + R() % 20;
        r->Life = e;
        SetFadeOut(*r, e - 22, 10);
        r->Frame = -(i % 10);
        r->Phase = count + R() % 4096;
        r->OrbitRadius.z = 32;
        AddToFace(*r, HeadingStep(32, r->Phase));
        r->Velocity.y = 10 + R() % 20;
        r->Fall = fall;
        // The kind step brightens this green by 3, 1 and 2 a step. With a life of 69, red ends
        // near 24 + 3 * 69 = 231, still under 255.
        r->Face.r = 24;
        r->Face.g = 107;
        r->Face.b = 74;
        CopyRecord(*r);
    }
    return 1;
}

int StartMultiSparkTrail(const smVEC3* point) {
    SkillEffectRecord* r =
        NewFace(nullptr, point, 0, RECORD_KIND_MULTI_SPARK_TRAIL, MultiSparkImages[6], 1500 + R() % 1500);
    if (!r) return 1;
    r->Life = 10 + R() % 3;
    SetFadeOut(*r, 10, 10);
    SetShrink(*r, 1, 150);
    RandomTiltAndHeading(*r);
    r->Velocity.z = 64;
    Place(*r, 64);
    r->Face.a = 80;
    return 1;
}

int StartShieldStrikeSpark(const smVEC3* point) {
    SkillEffectRecord* r =
        NewFace(nullptr, point, 0, RECORD_KIND_SHIELD_STRIKE_SPARK, ShieldStrikeImages[1], 300 + R() % 300);
    if (!r) return 1;
    r->Life = 20 + R() % 10;
    SetFadeOut(*r, 10, 10);
    r->Angle.x = R() % 4096;
    r->Angle.y = R() % 4096;
    r->Face.a = 150;
    return 1;
}

int StartSilraphimSparks(const smVEC3* point) {
    // Checked here because the point is read again below for the outward speed.
    if (!point) return 1;
    for (int i = 0; i < 10; ++i) {
        SkillEffectRecord* r = NewFace(nullptr, point, 5000, RECORD_KIND_SILRAPHIM_SPARK,
                                       ShieldStrikeImages[3], 500 + R() % 1000);
        if (!r) break;
        r->Life = 20;
        RandomTiltAndHeading(*r);
        r->Frame = 1 - i;
        r->Velocity.z = 128;
        // Runs 25 moves at once, so the spark is first seen on a shell well away from the point.
        // The speed is then a fortieth of that distance per step, and over its 20 steps the spark
        // goes half as far out again.
        for (int k = 0; k < 25; ++k)
            Place(*r, 256);
        r->Velocity = {(r->Face.x - point->x) / 40, (r->Face.y - point->y - 5000) / 40,
                       (r->Face.z - point->z) / 40};
    }
    return 1;
}

int StartSwordBlastSparks(const smVEC3* point) {
    for (int i = 0; i < 15; ++i) {
        SkillEffectRecord* r =
            NewFace(nullptr, point, 0, RECORD_KIND_SWORD_BLAST_SPARK, FarinaImages[8], 700 + R() % 500);
        if (!r) break;
        r->Life = 5 + R() % 10;
        SetFadeOut(*r, 10, 5);
        // Life is 5 to 14, so this frame is negative and the shrink is due from the start. The
        // fade from frame 10 is reached only by the longer-lived sparks.
        SetShrink(*r, r->Life - 20, 50);
        RandomTiltAndHeading(*r);
        r->Velocity.z = 512;
        Place(*r, 256);
        Place(*r, 256);
    }
    return 1;
}

int StartBiggerSpearSparks(const smVEC3* point) {
    for (int i = 0; i < 5; ++i) {
        SkillEffectRecord* r =
            NewFace(nullptr, point, 0, RECORD_KIND_BIGGER_SPEAR_SPARK, VigorSpearImages[0], 500 + R() % 500);
        if (!r) break;
        r->Life = 20 + R() % 10;
        SetFadeOut(*r, 10, 5);
        r->AniImages = VigorSpearImages;
        r->AniCount = 7;
        r->AniDelay = 3;
        r->AniFrame = 1;
        RandomTiltAndHeading(*r);
        r->Velocity.z = 64;
    }
    return 1;
}

// lengthFactor sets the half height of the beam, so 128 gives 40 * 128 = 5120 against a half width
// of 512. Each beam points in a random direction and fades over its last 10 steps.
int StartHitBeams(const smVEC3* point, int image, int lengthFactor, int count) {
    for (int i = 0; i < count; ++i) {
        SkillEffectRecord* r = NewModel(nullptr, point, 0, RECORD_KIND_HIT_BEAM);
        if (!r) break;
        r->QuadImage = image;
        r->QuadHalfW = 512;
        r->QuadHalfH = 40 * lengthFactor;
        r->Life = 50 + R() % 20;
        r->Angle.x = R() % 4096;
        r->Angle.y = R() % 4096;
        r->Velocity.z = 128;
        BuildRecordQuad(r);
        r->AniFrame = 1;
        SetFadeOut(*r, r->Life - 10, 10);
    }
    return 1;
}

// --- Whole effects ---

int StartMonsterBolt(smUNIT* monster, smUNIT* target) {
    // A null monster gives 1 here, unlike the skill starters, which give 0 for a null unit.
    if (!monster) return 1;
    SkillEffectRecord* r = NewFace(monster, nullptr, 6000, RECORD_KIND_MONSTER_BOLT, 0, 0);
    if (!r) return 1;
    r->Life = 50;
    r->Target = target;
    if (target) {
        AimAt(*r, monster, target, true);
        r->Velocity.x = (target->pX - monster->pX) / 40;
        r->Velocity.z = (target->pZ - monster->pZ) / 40;
    }
    r->Velocity.y = 600;
    // Starts the bolt 13 steps along its path of 40, so about 27 steps remain to the target. The
    // height isn't advanced with it.
    r->Pos.x += 13 * r->Velocity.x;
    r->Pos.z += 13 * r->Velocity.z;
    // The bolt has no image or size of its own; what is seen is the puffs its kind step leaves
    // behind.
    r->Hidden = 1;
    return 1;
}

int StartAgonyEffect(smUNIT* unit) {
    return StartRisingSpiral(unit, RECORD_KIND_AGONY, AgonyImages[0]);
}

int StartSilraphimEffect(smUNIT* unit) {
    return StartRisingSpiral(unit, RECORD_KIND_SILRAPHIM, AgonyImages[0]);
}

int StartVisTenusEffect(smUNIT* unit) {
    return StartRisingSpiral(unit, RECORD_KIND_VIS_TENUS, AgonyImages[9]);
}

int StartHealingEffect(smUNIT* unit) {
    if (!unit) return 0;
    Light(UnitPoint(unit), 255, 255, 255, 200);
    smMODEL* skeleton = LoadCachedAseSkeleton(HEALING_MODEL);
    SkillEffectRecord* a = NewModel(unit, nullptr, 13000, 0);
    if (!a) return 1;
    a->Model = skeleton;
    // This record only carries the skeleton the second one's model is bound to, so it is hidden.
    // If no second record is free, it is left alone in the table.
    a->Hidden = 1;
    a->Life = 0;
    smMODEL* model = LoadCachedBonedAseModel(HEALING_MODEL, skeleton);
    // Cleared once the boned model is loaded, so that later loads don't pick up this skeleton.
    SetCurrentSkeleton(nullptr);
    SkillEffectRecord* b = NewModel(unit, nullptr, 7000, RECORD_KIND_HEALING);
    if (!b) return 1;
    b->Model = model;
    b->Life = 250;
    b->AniFrame = 1;
    b->AniCount = 30;
    b->AniDelay = 1;
    b->Transparency = 150;
    b->Phase = 256;
    b->OrbitRadius.z = 4096;
    b->Angle.y = (-unit->angleY - 2048) & ANGLE_MASK;
    // Used as a height above the owner rather than a speed: the kind step adds 20 to it each step
    // and sets the position from it.
    b->Velocity.y = 200;
    SetFadeOut(*b, b->Life - 20, 10);
    LoadModelTextures(model);
    return 1;
}

int StartHolyBodyEffect(smUNIT* unit) {
    if (!unit) return 0;
    SetCurrentSkeleton(nullptr);
    Light(UnitPoint(unit), 255, 255, 255, 200);
    smMODEL* model = LoadCachedAseModel(HOLY_BODY_MODEL);
    SkillEffectRecord* a = NewModel(unit, nullptr, 7000, RECORD_KIND_HOLY_BODY);
    if (!a) return 1;
    a->Model = model;
    a->Life = 90;
    a->AniDelay = 5;
    a->AniCount = 100;
    a->AniFrame = 1;
    SetFadeOut(*a, 40, 20, 2);
    // Holds the pair back for 30 steps. The copy below is made after this, so both halves stay in
    // step and differ only in Side, which makes them turn opposite ways.
    a->Frame = -30;
    a->Side = 1;
    SkillEffectRecord* b = CopyRecord(*a);
    if (b) b->Side = 2;
    LoadModelTextures(model);
    const smVEC3 at = b ? b->Pos : a->Pos;
    StartHolyBodySwirl(&at, VigorSpearImages[0]);
    return 1;
}

int StartThirdAnimaEffect(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    // Asking for 0 steps doesn't end the Spirit Elemental at once: ShortenCharEffect then leaves
    // it at most 280 steps, or four seconds.
    if (IsEffectActive(unit, SPIRIT_ELEMENTAL_KIND)) ShortenCharEffect(unit, SPIRIT_ELEMENTAL_KIND, 0);
    StartSpirits(unit, seconds, RECORD_KIND_THIRD_ANIMA, ThirdAnimaImages, 1000);
    // Party casts test the mark so that a running Third Anima is not cast again; the record step
    // clears it when the last spirit ends.
    for (const SkillEffectRecord& r : SkillEffectRecords)
        if (r.InUse && r.Kind == RECORD_KIND_THIRD_ANIMA && r.Owner == unit) unit->thirdAnimaMark = 1;
    return 1;
}

int StartZenithEffect(smUNIT* unit, int seconds) {
    return StartSpirits(unit, seconds, RECORD_KIND_ZENITH, ZenithImages, 500);
}

// Sends count sparks out in a fan from the caster, gathers them towards a point a quarter of the
// way to the target, and lets the kind step aim them at the target from frame 30. They are hidden,
// and their trails show the path.
int StartMultiSparkEffect(smUNIT* caster, smUNIT* target, int count) {
    if (!caster) return 0;
    Light(UnitPoint(caster), 255, 255, 255, 140);
    for (int i = 0; i < count; ++i) {
        SkillEffectRecord* r =
            NewFace(caster, nullptr, 7000, RECORD_KIND_MULTI_SPARK, MultiSparkImages[6], 3000);
        if (!r) break;
        r->Life = 45;
        r->Velocity.z = 256;
        r->Param = 30;
        r->Target = target;
        // Only the first spark carries the mark that starts the hit burst, so one cast gives one
        // burst however many sparks fly.
        r->Side = i == 0 ? 1 : 0;
        if (target) AimAt(*r, caster, target, false);
        const int ax = r->Angle.x & ANGLE_MASK, ay = r->Angle.y & ANGLE_MASK, az = r->Angle.z & ANGLE_MASK;
        // With an odd count the last spark goes 6656 above the caster. The others alternate sides
        // and move outwards: -2816, 5888, -8960, 12032. A cast of three gives -2816, 5888 and one
        // above.
        if (count % 2 == 1 && i == count - 1) {
            smRotatePoint(0, 6656, 0, ax, ay, az);
        } else {
            const int s = i % 2 == 1 ? 1 : -1;
            smRotatePoint(s * (3072 * i + 2816), 0, 0, ax, ay, az);
        }
        AddToFace(*r, TransformResult);
        if (target) {
            // SparkPos holds a quarter of the gap to the target. The velocity would bring the
            // fanned-out face there in 20 steps, so the spread of the fan lives on in the
            // differing velocities.
            r->SparkPos = {(target->pX - caster->pX) / 4, (target->pY - caster->pY) / 4,
                           (target->pZ - caster->pZ) / 4};
            r->Velocity = {(caster->pX + r->SparkPos.x - r->Face.x) / 20,
                           (caster->pY + r->SparkPos.y + 7000 - r->Face.y) / 20,
                           (caster->pZ + r->SparkPos.z - r->Face.z) / 20};
        }
        r->Hidden = 1;
    }
    return 1;
}

int StartSwordBlastEffect(smUNIT* caster, smUNIT* target) {
    // Sword Blast has no test for passing its target in the kind step, so its life of 40 is what
    // ends it. Bigger Spear lives up to 100 steps but ends as soon as it passes.
    return StartFlyingModel(caster, target, RECORD_KIND_SWORD_BLAST, SWORD_BLAST_MODEL, 40, 100);
}

int StartBiggerSpearEffect(smUNIT* caster, smUNIT* target) {
    return StartFlyingModel(caster, target, RECORD_KIND_BIGGER_SPEAR, BIGGER_SPEAR_MODEL, 100, 20);
}

int StartShieldStrikeGlow(const smVEC3* point) {
    const int c = ++ShieldGlowCalls;
    SkillEffectRecord* glow = NewModel(nullptr, point, 0, 0);
    if (!glow) return 1;
    glow->Life = 3;
    glow->QuadImage = ShieldStrikeImages[2];
    glow->QuadHalfW = glow->QuadHalfH = 5000;
    // Grows less transparent-valued with each call: 250 on the first, down by 5 each time, and
    // held at 150 from call 21 on. The turn of 8 a call comes from the same count.
    glow->Transparency = 255 - 5 * c < 150 ? 150 : 255 - 5 * c;
    glow->Angle.y = (8 * c) & ANGLE_MASK;
    BuildRecordQuad(glow);
    // Sparks accompany only the first 15 glows after a reset; later calls renew just the quad,
    // which lasts 3 steps.
    if (c > 15) return 1;
    for (int i = 0; i < 5; ++i) {
        SkillEffectRecord* r =
            NewFace(nullptr, point, 0, RECORD_KIND_SHIELD_STRIKE, ShieldStrikeImages[0], 1000 + R() % 1000);
        if (!r) break;
        r->Life = 15 + R() % 3;
        SetFadeOut(*r, 4, 20);
        r->Angle.x = R() % 4096;
        r->Angle.y = R() % 4096;
        r->Velocity.z = 64;
        Place(*r, 128 * i);
        SetShrink(*r, 1, 300);
        r->Face.a = 150;
    }
    return 1;
}

// Runs only while a glow has been counted, and resets both counters on its 121st step. Later glows
// don't extend the time, so a glow that goes on past it begins again at count 1 with sparks.
int StepShieldGlowTimer() {
    if (!ShieldGlowCalls) return 1;
    if (++ShieldGlowSteps > 120) ShieldGlowCalls = ShieldGlowSteps = 0;
    return 1;
}

int StartSkillHitBurst(int code, int x, int y, int z) {
    // One hit burst: the image slot for beams and sparks, how many of each, the size factor of the
    // flash, and the colour and strength of the light.
    struct Row {
        int code;
        const int32_t* image;
        int beams, sparks, flash, red, green, blue, light;
    };
    const Row rows[] = {
        {0x6010002, &FarinaImages[6], 30, 30, 10000, 255, 95, 253, 230},
        {0x6100004, &FarinaImages[6], 30, 30, 10000, 255, 95, 253, 230},
        {0x6010004, &VigorSpearImages[0], 40, 30, 13000, 125, 212, 250, 230},
        {0x7010003, &MultiSparkImages[6], 30, 35, 13000, 179, 255, 229, 180},
    };
    const smVEC3 at{x, y, z};
    for (const Row& row : rows) {
        if (row.code != code) continue;
        StartHitBeams(&at, *row.image, 128, row.beams);
        StartHitSparks(&at, *row.image, 1000, row.sparks);
        StartLightFlash(&at, row.flash);
        Light(at, row.red, row.green, row.blue, row.light);
        return 1;
    }
    // An unknown code starts nothing and still reports 1. The kind steps pass a record's Kind as
    // the code, so a kind that should burst needs a row with the same value.
    return 1;
}

int StartMagicCircle(int x, int y, int z, int type, int large) {
    return StartMagicRow(0, x, y, z, large ? -1 : type);
}

int StartMagicSquare(int x, int y, int z, int type) {
    return StartMagicRow(1, x, y, z, type);
}

int StartSoulBreakerEffect(smUNIT* unit) {
    if (!unit) return 0;
    const smVEC3 at = UnitPoint(unit);
    StartCharGlow(unit, 2, 70);
    Light(at, 0, 150, 255, 130);
    if (cASSAEFFECT* bone = MakeFileEffect(60, "Bone", unit, nullptr, 7000)) {
        // The carrier stays invisible; it only marks the unit with its kind for 60 steps.
        bone->Hidden = 1;
        bone->Kind = SOUL_BREAKER_BONE_KIND;
    }
    StartSpinningRise(&at, "belt-02.ASE", 3, 100);
    StartOrbitRibbons(&at, "star04B_01.bmp", 1, 500, 1, 200);
    smROT3 pierceAngle{};
    int pierceFrame = 0;
    if (cASSAEFFECT* piercing = MakeFileEffect(0, "NT23-Piecing.ASE", unit, nullptr, 3000)) {
        piercing->AniCount = 20;
        piercing->AniDelay = 2;
        // Holds the piercing model back for 70 steps, one second. The star takes the same start
        // frame and a heading turned from the model's, so the two begin together; without the
        // model it starts from angle 0 and frame 0.
        piercing->Frame = -70;
        pierceAngle = piercing->Angle;
        pierceFrame = piercing->Frame;
    }
    if (cASSAEFFECT* star = MakeFileEffect(30, "star03B_07.bmp", unit, nullptr, 10000)) {
        star->MoveCode = int32_t(MOVE_DRIFT);
        star->SizeW = 3000;
        star->Velocity.z = 1536;
        star->Angle.y = (-pierceAngle.y - 2048) & ANGLE_MASK;
        star->Frame = pierceFrame;
        star->Kind = SOUL_BREAKER_STAR_KIND;
        star->ScatterVec.z = 32768;
        // Moves the star once along its angles, so Angle and ScatterVec have to be set before
        // this. After that the drift motion carries it by Velocity.
        ScatterEffect(star);
    }
    return 1;
}

// --- Kind steps ---

int HasPassedTarget(SkillEffectRecord* record) {
    if (!record || !record->Target) return 0;
    SkillEffectRecord& r = *record;
    const int tx = r.Target->pX + 1000, tz = r.Target->pZ + 1000;
    if (r.Velocity.x >= 0 ? r.Pos.x >= tx : r.Pos.x <= tx) ++r.PassedX;
    if (r.Velocity.z >= 0 ? r.Pos.z >= tz : r.Pos.z <= tz) ++r.PassedZ;
    return r.PassedX && r.PassedZ ? 1 : 0;
}

// Moves one record of the skill kinds by one step. New sparks go into other slots of the fixed
// table, so r stays valid while they start. Kinds not listed are left alone.
int StepSkillEffectKinds(SkillEffectRecord* record) {
    if (!record) return 0;
    SkillEffectRecord& r = *record;
    switch (r.Kind) {
    case RECORD_KIND_FARINA_SPARK:
    case RECORD_KIND_BIGGER_SPEAR_SPARK:
    case RECORD_KIND_SWORD_BLAST_SPARK:
    case RECORD_KIND_SHIELD_STRIKE_SPARK: {
        const int d = r.Kind == RECORD_KIND_FARINA_SPARK        ? 32
                      : r.Kind == RECORD_KIND_SWORD_BLAST_SPARK ? 512
                                                                : 64;
        Place(r, d);
        break;
    }
    case RECORD_KIND_AGONY_EMBER:
    case RECORD_KIND_SILRAPHIM_SPARK:
    case RECORD_KIND_VIS_TENUS_EMBER:
        AddToFace(r, r.Velocity);
        // For embers Param is 40, so the image changes and the rise triples late in life.
        if (r.Frame >= r.Param) {
            r.Face.material = r.Kind == RECORD_KIND_AGONY_EMBER       ? AgonyImages[7]
                              : r.Kind == RECORD_KIND_SILRAPHIM_SPARK ? ShieldStrikeImages[8]
                                                                      : ThirdAnimaImages[1];
            r.Face.y += 2 * r.Velocity.y;
        }
        break;
    case RECORD_KIND_HEALING_SPARK:
        AddToFace(r, HeadingStep(r.OrbitRadius.z, r.Phase));
        // Gravity by hand: with a fall of 10 and an upward speed of 20, the rise is 25 on the
        // first step, 0 on the sixth, and downwards after that.
        r.Fall -= 5;
        r.Face.r += 3;
        r.Face.g += 1;
        r.Face.b += 2;
        r.Face.y += r.Velocity.y + r.Fall;
        break;
    case RECORD_KIND_SWORD_BLAST:
    case RECORD_KIND_BIGGER_SPEAR:
        r.Pos.x += r.Velocity.x;
        r.Pos.y += r.Velocity.y - 70;
        r.Pos.z += r.Velocity.z;
        if (r.Kind == RECORD_KIND_SWORD_BLAST) {
            StartSwordBlastSparks(&r.Pos);
        } else {
            StartBiggerSpearSparks(&r.Pos);
            // The burst reads the record's position and kind, so it comes before the record is
            // ended.
            if (HasPassedTarget(&r)) {
                StartSkillHitBurst(r.Kind, r.Pos.x, r.Pos.y, r.Pos.z);
                EndSkillEffectRecord(&r);
            }
        }
        break;
    case RECORD_KIND_HOLY_BODY:
        if (r.Frame == 20) StartLightFlash(&r.Pos, 15000);
        // The two halves turn 10 a step in opposite directions from mirrored starts: at frame 20
        // one stands at 1224 and the other at 2872.
        r.Angle.y = r.Side == 1 ? (-10 * r.Frame - 1024) & ANGLE_MASK : (10 * r.Frame + 1024) & ANGLE_MASK;
        break;
    case RECORD_KIND_SHIELD_STRIKE:
        r.Pos = {r.Face.x, r.Face.y, r.Face.z};
        if (r.Frame % 2 == 0) StartShieldStrikeSpark(&r.Pos);
        break;
    case RECORD_KIND_HEALING: {
        if (!r.Owner) break;
        const smUNIT* o = r.Owner;
        r.Phase += 25;
        r.OrbitRadius.z += 16;
        // The orbit is taken from the owner's present position, so the model follows a walking
        // character. Phase and radius are raised first, which widens the spiral by 16 a step.
        const smVEC3 orbit = OrbitPoint(r);
        r.Pos.x = o->pX + orbit.x;
        r.Pos.z = o->pZ + orbit.z;
        r.Velocity.y += 20;
        r.Pos.y = o->pY + 7000 + r.Velocity.y;
        r.Angle.y = (1024 - r.Phase) & ANGLE_MASK;
        r.SparkPos = {r.Pos.x + R() % 1000 - 500, r.Pos.y + R() % 1000 - 500, r.Pos.z + R() % 1000 - 500};
        const int p = r.Phase & ANGLE_MASK;
        r.SparkPos.x += int((int64_t(32) * SinTable[p]) >> 16);
        r.SparkPos.y += int((int64_t(32) * CosTable[p]) >> 16) - 1000;
        // No more sparks in the last 30 steps; with a life of 250 the last one starts at frame
        // 219.
        if (r.Frame < r.Life - 30) StartHealingSparks(&r.SparkPos, HolyMindImages[0], 1, 500, 50, 10);
        break;
    }
    case RECORD_KIND_MULTI_SPARK:
        StartMultiSparkTrail(&r.Pos);
        // Aims afresh from the present position to where the target stands now. Frame 30 plus 15
        // steps is the life of 45, so x and z close just as the spark ends; y moves by a
        // twenty-second of its gap.
        if (r.Frame == r.Param && r.Target)
            r.Velocity = {(r.Target->pX - r.Pos.x) / 15, (r.Target->pY - r.Pos.y) / 22,
                          (r.Target->pZ - r.Pos.z) / 15};
        r.Pos.x += r.Velocity.x;
        r.Pos.y += r.Velocity.y;
        r.Pos.z += r.Velocity.z;
        r.Face.x = r.Pos.x;
        r.Face.y = r.Pos.y;
        r.Face.z = r.Pos.z;
        if (r.Frame == r.Life - 1 && r.Side == 1) StartSkillHitBurst(r.Kind, r.Pos.x, r.Pos.y, r.Pos.z);
        break;
    case RECORD_KIND_AGONY:
    case RECORD_KIND_SILRAPHIM:
    case RECORD_KIND_VIS_TENUS: {
        if (!r.Owner) break;
        // Over the 70 steps of its life the spiral makes about 1.7 turns (7000 of 4096) and climbs
        // 5600 above the owner's feet.
        r.Phase += 100;
        r.Velocity.y += 80;
        const smVEC3 orbit = OrbitPoint(r);
        const smVEC3 at{r.Owner->pX + orbit.x, r.Owner->pY + r.Velocity.y, r.Owner->pZ + orbit.z};
        if (r.Kind == RECORD_KIND_AGONY)
            StartAgonyEmber(&at);
        else if (r.Kind == RECORD_KIND_SILRAPHIM)
            StartSilraphimSparks(&at);
        else
            StartVisTenusEmber(&at);
        // The carrier's own face is put at the map origin, so only the embers and sparks show
        // round the unit.
        r.Face.x = r.Face.y = r.Face.z = 0;
        break;
    }
    case RECORD_KIND_ZENITH:
    case RECORD_KIND_THIRD_ANIMA: {
        if (!r.Owner) break;
        // At 25 a step a full turn takes about 164 steps. The five spirits advance equally and so
        // keep their spacing.
        r.Phase += 25;
        const smVEC3 orbit = OrbitPoint(r);
        r.Pos = {r.Owner->pX + orbit.x, r.Owner->pY + 7000, r.Owner->pZ + orbit.z};
        r.Angle.y = (-2 * r.Phase - 1024) & ANGLE_MASK;
        break;
    }
    default:
        break;
    }
    return 1;
}

// The same kind of step for hits and monster effects; the kinds of the other step function fall
// through to the default here.
int StepPublicEffectKinds(SkillEffectRecord* record) {
    if (!record) return 0;
    SkillEffectRecord& r = *record;
    switch (r.Kind) {
    case RECORD_KIND_HIT_BEAM: {
        MoveRecordByVelocity(&r);
        const smVEC3 d = TurnedOffset(r, r.Velocity.z);
        r.Pos.x += d.x;
        r.Pos.y += d.y;
        r.Pos.z += d.z;
        // The drawn heading is kept apart from Angle, which steers the flight; only the roll in
        // Angle.z turns on.
        r.DrawAngle.y = (-r.Angle.y - 2048) & ANGLE_MASK;
        r.Angle.z = (r.Angle.z + 16) & ANGLE_MASK;
        break;
    }
    case RECORD_KIND_HIT_SPARK:
        r.Fall -= 4;
        AddToFace(r, HeadingStep(r.OrbitRadius.z, r.Phase));
        r.Face.y += r.Velocity.y + r.Fall;
        break;
    case RECORD_KIND_HOLY_BODY_SWIRL: {
        r.Phase += 50;
        // The radius grows by 16 a step round the fixed Pos; the height isn't touched.
        r.OrbitRadius.z += 16;
        const smVEC3 orbit = OrbitPoint(r);
        r.Face.x = r.Pos.x + orbit.x;
        r.Face.z = r.Pos.z + orbit.z;
        break;
    }
    case RECORD_KIND_MONSTER_GLOW:
    case RECORD_KIND_MONSTER_SPARK_TRAIL:
    case RECORD_KIND_BOLT_BURST:
        Place(r, 50);
        r.Face.y += r.Velocity.y + (r.Kind == RECORD_KIND_MONSTER_GLOW ? r.Fall : 0);
        // Pos is copied from the face after the move, so the trail pieces below start where the
        // face now is.
        r.Pos = {r.Face.x, r.Face.y, r.Face.z};
        if (r.Kind == RECORD_KIND_MONSTER_SPARK_TRAIL) StartSparkTrailDot(&r.Pos);
        if (r.Kind == RECORD_KIND_BOLT_BURST && r.Frame % 2 == 0) StartBurstTrail(&r.Pos);
        break;
    case RECORD_KIND_SPARK_TRAIL_DOT:
        Place(r, 64);
        break;
    case RECORD_KIND_BURST_TRAIL:
        Place(r, 128);
        break;
    case RECORD_KIND_MONSTER_BOLT:
        r.Pos.x += r.Velocity.x;
        r.Pos.z += r.Velocity.z;
        // Speed and Fall drop together, so the climb shrinks by 30 a step: from 600 and a Fall of
        // 0 it is 570 on the first step and 0 on the twentieth, after which the bolt comes down.
        r.Velocity.y -= 20;
        r.Fall -= 10;
        r.Pos.y += r.Velocity.y + r.Fall;
        StartBoltPuffs(&r.Pos);
        // The second test makes the bolt burst on the step before its life runs out, so it still
        // bursts when it never passes the target or has none.
        if (HasPassedTarget(&r) || r.Frame >= r.Life - 1) {
            StartBoltBurst(&r.Pos);
            EndSkillEffectRecord(&r);
        }
        break;
    case RECORD_KIND_BOLT_PUFF:
        r.Face.y += r.Velocity.y;
        break;
    default:
        break;
    }
    return 1;
}
