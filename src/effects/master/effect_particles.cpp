/*
 * Keeps a fixed pool of short-lived camera-facing sprites: a starter fills the first free record,
 * the step ages, fades and moves the records in use, and the draw sorts them by view depth and
 * sends each through the pipeline as a draw of its own. That draw also stores the camera
 * DrawEffectFace reads, so it has to run before anything else draws faces in the frame, as
 * EffectMaster::Draw arranges. The spark images have to be registered before a spark starts,
 * because a new record copies its image index from them.
 */
#include "effects/master/effect_particles.h"

#include "d3d9.h"
#include "effects/master/effect_resources.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

EffectParticleRecord EffectParticle[EFFECT_PARTICLE_MAX];
int32_t SparkImages[SPARK_IMAGE_COUNT];
EffectDepthEntry ParticleSortList[EFFECT_PARTICLE_MAX];
int ParticleSortCount = 0;

namespace {

// Life is 50..149 steps, so a spark of life 120 or less fades from its first step and one of 149
// from its 30th. A fade lasts at most 119 steps at 2 alpha each, which ends at 255 - 238 = 17,
// above 0.
constexpr int FADE_OUT_STEPS = 120;
constexpr int FADING = 6;
constexpr int IMAGE_STEPS = 7;
constexpr uint32_t SIDE_PLANES = 60;

// The camera of the frame's particle draw, which the older records' faces draw with too.
smVEC3 FrameCameraPos{};
smROT3 FrameCameraAngle{};

// A set without images gives null, and the step then leaves the face's material as it was.
const int32_t* ImagesOf(int set) {
    return set == PARTICLE_IMAGE_SET_SPARKS ? SparkImages : nullptr;
}

} // namespace

int LoadSparkImages() {
    for (int i = 0; i < SPARK_IMAGE_COUNT; ++i) {
        char path[96];
        std::snprintf(path, sizeof path, "image\\Dovarada\\Effect\\Particle\\%s%d.tga", "Partyellow", i + 1);
        SparkImages[i] = RegisterEffectImage(path, 0, 0, 0, 4);
    }
    return 1;
}

int StartParticleByCode(int code, int x, int y, int z, int size, int imageSet, int) {
    // Mend: the size is a divisor of the random spread, so a yellow spark of a size below 1 starts
    // nothing rather than dividing by zero or growing a negative face.
    if (code == PARTICLE_YELLOW_SPARK && size < 1) return 0;
    int index = -1;
    for (int i = 0; i < EFFECT_PARTICLE_MAX; ++i)
        if (!EffectParticle[i].InUse) {
            index = i;
            break;
        }
    // Mend: a full pool answers 0, not 1, which would name the first record as if it had started.
    if (index < 0) return 0;
    EffectParticleRecord& p = EffectParticle[index];
    p = EffectParticleRecord{};
    p.Code = code;
    p.ImageSet = imageSet;
    p.InUse = 1;
    // Another code holds its record, with no look and no life, until the next step frees it.
    if (code != PARTICLE_YELLOW_SPARK) return index + 1;
    // The edge is size to 2 * size - 1: a size of 300 gives 300..599.
    const int s = size + win_rand() % size;
    smBILLBOARD& f = p.Face;
    // The start is scattered to one side of the given point: x and z land 1..1000 below it, y
    // 0..999 above it.
    f.x = x + win_rand() % 1000 - 1000;
    f.y = y + win_rand() % 1000;
    f.z = z + win_rand() % 1000 - 1000;
    f.width = f.height = s;
    f.u0 = f.v0 = 0.0f;
    f.u1 = f.v1 = 1.0f;
    f.material = SparkImages[0];
    f.a = f.r = f.g = f.b = 255;
    p.RiseSpeed = win_rand() % 100;
    p.Life = win_rand() % 100 + 50;
    p.Direction = win_rand() % 4096;
    // 10..109, fixed for the whole life; the rise speed alone changes from step to step.
    p.DriftSpeed = p.RiseSpeed + 10;
    return index + 1;
}

int ClearEffectParticles() {
    for (EffectParticleRecord& p : EffectParticle)
        p = EffectParticleRecord{};
    return 1;
}

int UpdateEffectParticles() {
    for (EffectParticleRecord& p : EffectParticle) {
        if (p.InUse != 1) continue;
        ++p.Age;
        if (p.Life - p.Age < FADE_OUT_STEPS) p.AlphaMode = FADING;
        // Tested after the age goes up and before the face moves, so a spark of life 50 is stepped
        // 49 times and freed on the 50th. Clearing the record also zeroes InUse, which returns it
        // to the pool.
        if (p.Age >= p.Life) {
            p = EffectParticleRecord{};
            continue;
        }
        if (p.AlphaMode == FADING) p.Face.a -= 2;
        // Codes whose high half is 0x0100, the yellow spark among them, change image every 7 steps
        // and start over after 28.
        if ((uint32_t(p.Code) >> 16) == 0x0100) {
            if (p.Age % IMAGE_STEPS == 0 && ++p.ImageFrame > 3) p.ImageFrame = 0;
            if (const int32_t* images = ImagesOf(p.ImageSet)) p.Face.material = images[p.ImageFrame];
        }
        if (p.Code == PARTICLE_YELLOW_SPARK) {
            // A rise speed of 60 lifts the spark by 58, 56 and so on for 29 steps, holds it for
            // one, then lets it fall faster and faster.
            p.RiseSpeed -= 2;
            const int s = SinTable[p.Direction & ANGLE_MASK], c = CosTable[p.Direction & ANGLE_MASK];
            // The products are formed unsigned so that they wrap instead of overflowing; the cast
            // back to signed comes before the shift, which keeps the sign of the step.
            p.StepX = int32_t(uint32_t(p.DriftSpeed) * uint32_t(s) + uint32_t(c)) >> 16;
            p.StepZ = int32_t(uint32_t(p.DriftSpeed) * uint32_t(c) - uint32_t(s)) >> 16;
            p.Face.x += p.StepX;
            p.Face.z += p.StepZ;
            p.Face.y += p.RiseSpeed;
        }
    }
    return 1;
}

int DrawEffectFace(const smBILLBOARD* face, int roll) {
    if (!face || !ImageMaterials || face->material < 0 || face->material >= ImageMaterials->count) return 0;
    smPIPELINE& p = MainPipeline;
    if (!p.vertices) return 0;
    if (IDirect3DDevice9* d = lpD3DDevice) {
        d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    p.SetMaterials(ImageMaterials);
    p.BeginFrame();
    smMTRL* m = &ImageMaterials->materials[face->material];
    m->twoSided = 0;
    ImageMaterials->SetFrameMode(m, 2);
    // Set again for each face, because the older records draw through here too and the pipeline
    // may hold another view by then.
    p.SetView(FrameCameraPos.x, FrameCameraPos.y, FrameCameraPos.z, FrameCameraAngle.x, FrameCameraAngle.y,
              FrameCameraAngle.z);
    const smPIPE_FACE* queued = roll ? p.QueueBillboardRotated(face, roll) : p.QueueBillboard(face);
    if (!queued) return 0;
    p.SetClipMask(SIDE_PLANES);
    p.ClipAndSort();
    p.ShadeVertices(0);
    p.Flush();
    return 1;
}

int DrawEffectParticles(const smVEC3* cameraPos, const smROT3* cameraAngle) {
    if (!cameraPos || !cameraAngle) return 0;
    FrameCameraPos = *cameraPos;
    FrameCameraAngle = *cameraAngle;
    ParticleSortCount = 0;
    MainPipeline.SetView(cameraPos->x, cameraPos->y, cameraPos->z, cameraAngle->x, cameraAngle->y,
                         cameraAngle->z);
    for (int i = 0; i < EFFECT_PARTICLE_MAX; ++i) {
        const EffectParticleRecord& p = EffectParticle[i];
        if (p.InUse != 1) continue;
        // Entries hold the record's index plus one, so that 0 can mean no record; the loop below
        // takes the one off again.
        ParticleSortList[ParticleSortCount++] = {i + 1, MainPipeline.ViewDepth(p.Face.x, p.Face.y, p.Face.z)};
    }
    // The second argument is the index of the last entry, not the count, and is -1 for an empty
    // list.
    SortByDepth(ParticleSortList, ParticleSortCount - 1);
    for (int i = 0; i < ParticleSortCount; ++i) {
        EffectDepthEntry& entry = ParticleSortList[i];
        if (entry.number && EffectParticle[entry.number - 1].InUse)
            DrawEffectFace(&EffectParticle[entry.number - 1].Face, EffectParticle[entry.number - 1].Roll);
        entry.number = 0;
    }
    return 1;
}
