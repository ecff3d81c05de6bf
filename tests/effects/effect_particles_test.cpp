// The effect master's particle pool: starting a spark, its life, fade, images and flight, a full
// pool, and the effect master's step over its bodies.
#include "../engine/ase_fixture.h"
#include "live_effect_fixture.h"
#include "skill_draw_fixture.h"

#include "effects/master/effect_master.h"
#include "effects/master/skill_effect_records.h"
#include "engine/model.h"
#include "engine/texture_list.h"

#include <vector>

namespace live_effect_test {
namespace {

using ase_test::Material;
using ase_test::MaterialList;
using ase_test::Object;
using ase_test::Scene;

// Works on the global particle pool, EffectParticle, first through its start and step functions
// and later through its draw. A start takes the first free record and returns its index plus one,
// or 0 when it refuses; each update then ages the records in use, moves and fades them, and clears
// those that reach their Life. The later tests go through EffectMaster, which steps the pool
// together with the live effects, loads the images and draws. Record numbers are compared exactly,
// so each test needs an empty pool at its start.
class EffectParticlesTest : public LiveEffectFixture {
  protected:
    void SetUp() override {
        LiveEffectFixture::SetUp();
        // The numbers 40 to 43 are markers that tell from Face.material which of the images a
        // spark shows.
        for (int i = 0; i < SPARK_IMAGE_COUNT; ++i)
            SparkImages[i] = 40 + i;
    }
    // Starts a spark and replaces its random Life, so that a test knows the step at which it ends.
    // The reference is to the pool record itself and can still be read after the spark is freed.
    static EffectParticleRecord& Spark(int life) {
        const int n =
            StartParticleByCode(PARTICLE_YELLOW_SPARK, 1000, 2000, 3000, 500, PARTICLE_IMAGE_SET_SPARKS, 0);
        EXPECT_GT(n, 0);
        EffectParticleRecord& p = EffectParticle[n - 1];
        p.Life = life;
        return p;
    }
    static void Updates(int n) {
        for (int i = 0; i < n; ++i)
            UpdateEffectParticles();
    }
};

TEST_F(EffectParticlesTest, AYellowSparkStartsAboveAndBesideThePointWithItsFirstImage) {
    // The start is random, so fifty sparks are checked against ranges. For a size of 500 at x 1000
    // and y 2000, x lies within twice the size below its point, y within twice the size above, and
    // the width from 500 to 999.
    for (int i = 0; i < 50; ++i) {
        const int n = StartParticleByCode(PARTICLE_YELLOW_SPARK, 1000, 2000, 3000, 500, 1, 0);
        ASSERT_EQ(n, i + 1);
        const EffectParticleRecord& p = EffectParticle[i];
        EXPECT_EQ(p.Code, PARTICLE_YELLOW_SPARK);
        EXPECT_EQ(p.InUse, 1);
        EXPECT_GE(p.Face.x, 0);
        EXPECT_LE(p.Face.x, 999);
        EXPECT_GE(p.Face.y, 2000);
        EXPECT_LE(p.Face.y, 2999);
        EXPECT_GE(p.Face.width, 500);
        EXPECT_LE(p.Face.width, 999);
        EXPECT_EQ(p.Face.height, p.Face.width);
        EXPECT_EQ(p.Face.material, 40);
        EXPECT_EQ(p.Face.a, 255);
        EXPECT_GE(p.Life, 50);
        EXPECT_LE(p.Life, 149);
        EXPECT_EQ(p.DriftSpeed, p.RiseSpeed + 10);
        EXPECT_LT(p.Direction, 4096);
    }
    // Mended: a size below 1 would divide by zero or grow a negative face.
    EXPECT_EQ(StartParticleByCode(PARTICLE_YELLOW_SPARK, 0, 0, 0, 0, 1, 0), 0) << "a size of 0";
    // The refused start has not claimed the next free record.
    EXPECT_EQ(EffectParticle[50].InUse, 0);
}

TEST_F(EffectParticlesTest, AnotherCodeHoldsARecordWithNoLookUntilTheNextStep) {
    // A spark takes record 0 first, so the other code must return 2, and the step below can show
    // that only the record with Life 0 is freed.
    ASSERT_EQ(StartParticleByCode(PARTICLE_YELLOW_SPARK, 0, 0, 0, 500, 1, 0), 1);
    EXPECT_EQ(StartParticleByCode(0x1000002, 1000, 2000, 3000, 500, 1, 0), 2) << "its record's number";
    const EffectParticleRecord& p = EffectParticle[1];
    EXPECT_EQ(p.Code, 0x1000002);
    EXPECT_EQ(p.ImageSet, 1);
    EXPECT_EQ(p.InUse, 1);
    EXPECT_EQ(p.Life, 0);
    EXPECT_EQ(p.Face.width, 0) << "nothing to see";
    EXPECT_EQ(p.Face.x, 0);
    UpdateEffectParticles();
    EXPECT_EQ(EffectParticle[1].InUse, 0) << "freed at its first step";
    EXPECT_EQ(EffectParticle[0].InUse, 1);
    // The number is 2 again because the record just freed is the first free one. A size of 0 is
    // refused for a spark but accepted for this code.
    EXPECT_EQ(StartParticleByCode(0x2000001, 0, 0, 0, 0, 0, 0), 2) << "the size is not used";
}

TEST_F(EffectParticlesTest, ASparkFadesForItsLast120StepsAndIsFreedAtItsLife) {
    struct Case {
        // The fade begins at step life - 119, or at step 1 for shorter lives: 121 gives 2 and 149
        // gives 30. A spark of 50 therefore fades from its first step and is freed while still
        // fairly opaque, at 157.
        int life, fadesFrom;
    } cases[] = {{50, 1}, {120, 1}, {121, 2}, {149, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        EffectParticleRecord& p = Spark(c.life);
        Updates(c.fadesFrom - 1);
        EXPECT_EQ(p.AlphaMode, 0);
        EXPECT_EQ(p.Face.a, 255);
        Updates(1);
        EXPECT_EQ(p.AlphaMode, 6);
        EXPECT_EQ(p.Face.a, 253);
        // Brings the total to life - 1 steps, the last at which the record is in use. Each fading
        // step takes 2 from the alpha, so a life of 121 ends at 255 - 2 * 119 = 17.
        Updates(c.life - 1 - c.fadesFrom);
        EXPECT_EQ(p.InUse, 1);
        EXPECT_EQ(p.Face.a, 255 - 2 * (c.life - c.fadesFrom));
        Updates(1);
        EXPECT_EQ(p.InUse, 0);
        EXPECT_EQ(p.Life, 0) << "the whole record is cleared";
    }
    EXPECT_EQ(255 - 2 * (149 - 30), 17) << "the faintest a spark gets";
}

TEST_F(EffectParticlesTest, ASparkCyclesItsFourImagesSevenStepsEach) {
    EffectParticleRecord& p = Spark(149);
    const struct {
        int age, image;
    } table[] = {{6, 40}, {7, 41}, {14, 42}, {21, 43}, {27, 43}, {28, 40}, {35, 41}};
    int age = 0;
    for (const auto& row : table) {
        // The ages in the table are totals, so only the difference from the previous row is
        // stepped. The image is 40 + (age / 7) % 4: age 27 gives 43, and age 28 wraps to 40.
        Updates(row.age - age);
        age = row.age;
        EXPECT_EQ(p.Face.material, row.image) << "age " << row.age;
    }
}

TEST_F(EffectParticlesTest, ASparkRisesSlowsFallsAndDriftsInAStraightLine) {
    EffectParticleRecord& p = Spark(149);
    // The random speeds and direction are replaced before the first update, so the whole path can
    // be worked out.
    p.RiseSpeed = 20;
    p.DriftSpeed = 30;
    p.Direction = 1024;
    const int x = p.Face.x, y = p.Face.y, z = p.Face.z;
    Updates(20);
    EXPECT_EQ(p.RiseSpeed, -20);
    // The rise speed loses 2 before it is added to y, so the twenty steps add 18 down to -20. They
    // sum to -20, and the spark ends slightly below its start.
    EXPECT_EQ(p.Face.y, y + (18 + -20) * 20 / 2) << "18, 16, ..., -20";
    EXPECT_EQ(p.StepX, (30 * SinTable[1024] + CosTable[1024]) >> 16);
    // The sideways step is cut to a whole number once and then repeated, so the distance is twenty
    // times StepX and not a rounded total.
    EXPECT_EQ(p.Face.x, x + 20 * p.StepX);
    EXPECT_EQ(p.Face.z, z + 20 * p.StepZ);
}

TEST_F(EffectParticlesTest, TheThousandAndFirstSparkIsRefused) {
    for (int i = 0; i < EFFECT_PARTICLE_MAX; ++i)
        ASSERT_EQ(StartParticleByCode(PARTICLE_YELLOW_SPARK, 0, 0, 0, 100, 1, 0), i + 1);
    // The copy is compared byte for byte after the refusal, to show that a full pool does not
    // overwrite its first record.
    EffectParticleRecord before = EffectParticle[0];
    // Mended: 0 for a full pool, not the first record's number 1 (the callers ignore it).
    EXPECT_EQ(StartParticleByCode(PARTICLE_YELLOW_SPARK, 0, 0, 0, 100, 1, 0), 0);
    EXPECT_EQ(std::memcmp(&before, &EffectParticle[0], sizeof before), 0);
    // Emptying index 500 by hand leaves one gap in the middle; the next start must fill it and
    // return 501.
    EffectParticle[500] = EffectParticleRecord{};
    EXPECT_EQ(StartParticleByCode(PARTICLE_YELLOW_SPARK, 0, 0, 0, 100, 1, 0), 501) << "the first free record";
}

TEST_F(EffectParticlesTest, TheEffectMastersStepRunsTheSparksAndTheLiveEffects) {
    EffectParticleRecord& p = Spark(100);
    RecordingEffect* e = Add(1);
    // A single call has to advance both the pool and the live effects, hence one step of Age and
    // one of Frame.
    EXPECT_EQ(EffectMaster::Main(), 1);
    EXPECT_EQ(p.Age, 1);
    EXPECT_EQ(e->Frame, 1);
    EXPECT_EQ(EffectLog(), std::vector<std::string>{"main 1"});
    // The window methods do nothing.
    EXPECT_EQ(EffectMaster::Proc(), 1);
    EXPECT_EQ(EffectMaster::DrawText(), 1);
    EXPECT_EQ(EffectMaster::LButtonDown(1, 2), 1);
    EXPECT_EQ(EffectMaster::Close(), 1);
    // The frame count is still 1, so none of the four calls above has stepped the effect.
    EXPECT_EQ(e->Frame, 1);
}

TEST_F(EffectParticlesTest, TheEffectMastersInitLoadsItsImagesAndModelOnceAndEmptiesTheTable) {
    ScopedImages images;
    ScopedValue<int> smd{UseSmdFiles, 0};
    // Takes material 0, so the images registered by Init() are numbered from 1 as the table below
    // expects.
    RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
    Object box;
    box.extra = "\t*MATERIAL_REF 0\n";
    game.dir().write("Image/DovArada/Effect/test.ase",
                     Scene(0) + MaterialList(1, Material(0, "m", "Return1.tga")) + box.Text());
    // Gives the table something to lose; without a live effect, the count of 0 after Init() would
    // prove nothing.
    Add(1);
    EXPECT_EQ(EffectMaster::Init(), 1);
    EXPECT_EQ(Count(), 0);
    // In the engine's order: the return image, the four sparks, the model, the circle, the line
    // and the particle image.
    const struct {
        int material;
        const char* file;
    } order[] = {
        {1, "Image\\DovArada\\Effect\\Return1.tga"},
        {2, "image\\Dovarada\\Effect\\Particle\\Partyellow1.tga"},
        {5, "image\\Dovarada\\Effect\\Particle\\Partyellow4.tga"},
        {6, "image\\Dovarada\\Effect\\Effect2D\\WideCircle.tga"},
        {7, "image\\Dovarada\\Effect\\Effect2D\\YellowLine.tga"},
        {8, "image\\Dovarada\\Effect\\Particle\\Particle1.tga"},
    };
    for (const auto& row : order)
        EXPECT_STREQ(ImageMaterials->materials[row.material].Texture(0)->name, row.file);
    EXPECT_EQ(ReturnImage, 1);
    EXPECT_EQ(SparkImages[0], 2);
    EXPECT_EQ(SparkImages[3], 5);
    EXPECT_EQ(CircleImage, 6);
    EXPECT_EQ(LineImage, 7);
    EXPECT_EQ(ParticleImage, 8);
    ASSERT_NE(EffectTestModel, nullptr);
    // Kept for the second Init(): the same pointer afterwards means that the model was not loaded
    // again.
    smMODEL* model = EffectTestModel;
    // The older records' stun stars, registered when their table is cleared.
    ASSERT_GT(StarImage, ParticleImage);
    EXPECT_STREQ(ImageMaterials->materials[StarImage].Texture(0)->name,
                 "image\\Dovarada\\Effect\\stun\\Star.tga");

    // A second entry into play with the same set registers and loads nothing again.
    const int count = ImageMaterials->count;
    EffectMaster::Init();
    EXPECT_EQ(ImageMaterials->count, count);
    EXPECT_EQ(SparkImages[3], 5);
    EXPECT_EQ(ParticleImage, 8);
    EXPECT_EQ(EffectTestModel, model);
}

// The pool's draw through the recording device.
class EffectParticleDrawTest : public SkillDrawFixture {
  protected:
    testing_support::ScopedLiveEffects effects;

    // Writes the record directly instead of starting a spark, because a start scatters the
    // position at random. The index sets the place in the pool, which decides the order at equal
    // depth.
    static void Spark(int index, int x, int z) {
        EffectParticleRecord& p = EffectParticle[index];
        p.InUse = 1;
        p.Code = PARTICLE_YELLOW_SPARK;
        p.Life = 100;
        p.Face.x = x;
        p.Face.z = z;
        p.Face.width = p.Face.height = 1024;
        p.Face.u1 = p.Face.v1 = 1.0f;
        p.Face.material = 3;
        p.Face.a = p.Face.r = p.Face.g = p.Face.b = 255;
    }
    // Returns the mean screen x of each recorded draw, in the order drawn, so a test can read the
    // sorting from left and right. The values are copied out before recording is switched off.
    std::vector<float> DrawnX() {
        plat::D3D9SetRecording(device.dev, true);
        DrawEffectParticles(&camera, &angle);
        std::vector<float> x;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev))
            x.push_back(MeanScreenX(r));
        plat::D3D9SetRecording(device.dev, false);
        return x;
    }
};

TEST_F(EffectParticleDrawTest, NoSparkDrawsNothing) {
    EXPECT_TRUE(DrawnX().empty());
    EXPECT_EQ(ParticleSortCount, 0);
}

TEST_F(EffectParticleDrawTest, SparksAreDrawnFarthestFirstAndAtOneDepthInIndexOrder) {
    const struct Case {
        const char* name;
        int x0, z0, x1, z1;
        bool rightFirst;
    } cases[] = {
        {"one depth, the right one first in the pool", 20 * kMap, 80 * kMap, -20 * kMap, 80 * kMap, true},
        {"one depth, the left one first in the pool", -20 * kMap, 80 * kMap, 20 * kMap, 80 * kMap, false},
        {"the far right one later in the pool", -20 * kMap, 80 * kMap, 20 * kMap, 150 * kMap, true},
        {"the far left one later in the pool", 20 * kMap, 80 * kMap, -20 * kMap, 150 * kMap, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's sparks, leaving exactly the two placed next.
        ClearEffectParticles();
        Spark(0, c.x0, c.z0);
        Spark(1, c.x1, c.z1);
        const std::vector<float> x = DrawnX();
        ASSERT_EQ(x.size(), 2u) << "each face a draw of its own";
        // A larger x is further right, so the comparison is true when the right-hand spark was
        // drawn first.
        EXPECT_EQ(x[0] > x[1], c.rightFirst);
        EXPECT_EQ(ParticleSortList[0].number, 0) << "the list is emptied as it is drawn";
        EXPECT_EQ(ParticleSortList[1].number, 0);
    }
}

TEST_F(EffectParticleDrawTest, TheMastersDrawLeavesDepthWritesOn) {
    Spark(0, 0, 80 * kMap);
    // Depth writes start switched off, so finding them on during the draw and after it must be the
    // work of the draw itself.
    device.dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    plat::D3D9SetRecording(device.dev, true);
    EffectMaster::Draw(camera.x, camera.y, camera.z, angle.x, angle.y, angle.z);
    const auto& draws = plat::D3D9Records(device.dev);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].renderState[D3DRS_ZWRITEENABLE], TRUE) << "the face turns them on for its draw";
    plat::D3D9SetRecording(device.dev, false);
    DWORD z = FALSE;
    device.dev->GetRenderState(D3DRS_ZWRITEENABLE, &z);
    EXPECT_EQ(z, DWORD(TRUE));
}

} // namespace
} // namespace live_effect_test
