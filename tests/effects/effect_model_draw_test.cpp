// What the model effects put on the screen: the model drawn at its frame and place with its
// colour added to every shaded vertex, without depth writes while it draws; the birds only while
// their owner is drawn, the falcon fading its alpha alone.
#include "recipe_fixture.h"

#include "effects/objects/effect_birds.h"
#include "effects/objects/effect_model.h"
#include "effects/objects/effect_tracker.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "support/test_paths.h"
#include "units/unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace effect_test {
namespace {

// Positions count 256 to a map unit, so the 150 used below is 38400 in an effect's coordinates.
constexpr int kMap = 256;
// Angles run from 0 to 4095 for a full turn. The sum is -2560, which the mask wraps to 1536.
constexpr int kHeading = (-512 - 2048) & 4095;

// Every test draws the same ring model through DrawOne and reads the recorded draws back. The
// fixture prepares what such a draw needs: the model file in the game folder, a white material,
// and an owner that counts as drawn.
class EffectModelDrawTest : public RecipeFixture {
  protected:
    // Held here for the whole test; the effects are given plain pointers to it and to the owner.
    std::unique_ptr<smMODEL> ring;
    std::unique_ptr<smUNIT> owner = std::make_unique<smUNIT>();

    void SetUp() override {
        RecipeFixture::SetUp();
        // The model is loaded by its game path, so the file is first copied into the temporary
        // game folder.
        std::filesystem::create_directories(game.dir().file("effect/neweffect/res/object"));
        std::filesystem::copy_file(std::string(testing_support::DataDir()) +
                                       "/effect/neweffect/res/object/ring.ase",
                                   game.dir().file("effect/neweffect/res/object/ring.ase"));
        ring.reset(LoadAseModel("Effect\\NewEffect\\Res\\Object\\Ring.ase", nullptr));
        // The ring names no material: its faces take the pipeline's material 0, plain white.
        Material(0, {Plain(0xFFFFFFFF)});
        // Both sides are drawn, so the result does not hang on which way the ring's faces point.
        set.materials[0].twoSided = 1;
        MainPipeline.SetMaterials(&set);
        owner->inUse = 1;
        // The birds remember this number as ownerId, and a different one means the slot now
        // belongs to another unit.
        owner->serverId = 5;
        owner->drawnCount = 1;
    }
    // Places the effect where the camera at the origin sees the ring ahead.
    static void Place(HoEffectObject& e) {
        // Both position and offset are set, so every kind of effect stands at exactly the same
        // place and can be compared with the others.
        e.SetPos(0, -20 * kMap, 150 * kMap);
        e.SetPosOffset(0, 0, 0);
    }
};

struct Seen {
    int draws = 0;
    uint32_t diffuse = 0; // of the first vertex drawn
    DWORD depthWrites = 0;
};

// The ring is first drawn with an effect whose colour was not changed. Each case then draws it
// from the same place and heading, and the difference between the two first vertices is what the
// effect's colour did.
TEST_F(EffectModelDrawTest, ModelEffectsDrawTheirFrameWithTheColourAddedAndDepthWritesOff) {
    ASSERT_NE(ring, nullptr);
    smUNIT* unit = owner.get();
    smMODEL* model = ring.get();
    const struct {
        const char* name;
        // Builds the effect when its case runs and returns it through the base class, so that one
        // loop can draw all the types.
        std::function<std::unique_ptr<HoEffectObject>()> make;
        bool drawn;
        int rgbDrop; // the colour's fall in red, green and blue (the alpha always falls by it)
    } cases[] = {
        {"model",
         [model] {
             auto e = std::make_unique<HoEffectPat>();
             e->live = 1;
             e->model = model;
             e->frame = 320;
             e->heading = kHeading;
             e->colour = -100;
             return e;
         },
         true, 100},
        {"hawk with its owner drawn",
         [model, unit] {
             auto e = std::make_unique<HoEffectPatHawk>();
             e->live = 1;
             e->model = model;
             e->frame = 320;
             e->heading = kHeading;
             e->colour = -100;
             e->owner = unit;
             e->ownerId = unit->serverId;
             return e;
         },
         true, 100},
        {"falcon, its alpha alone",
         [model, unit] {
             auto e = std::make_unique<HoEffectPatFalcon>();
             e->live = 1;
             e->model = model;
             e->frame = 320;
             e->heading = kHeading;
             e->colour = -100;
             e->owner = unit;
             e->ownerId = unit->serverId;
             return e;
         },
         true, 0},
        {"homing shot",
         [model] {
             auto e = std::make_unique<HoNewEffectMove>();
             e->live = 1;
             e->model = model;
             e->frame = 320;
             // The homing shot takes its heading from the second of its angles, where the other
             // effects have a heading field.
             e->angles[1] = kHeading;
             e->colour = -100;
             return e;
         },
         true, 100},
        {"homing shot without a model",
         [] {
             auto e = std::make_unique<HoNewEffectMove>();
             e->live = 1;
             e->frame = 320;
             return e;
         },
         false, 0},
        {"model not live",
         [model] {
             auto e = std::make_unique<HoEffectPat>();
             e->model = model;
             e->frame = 320;
             return e;
         },
         false, 0},
    };
    // The ring lit as it stands, drawn at full colour: what each effect's colour lowers.
    HoEffectPat plain;
    plain.live = 1;
    plain.model = model;
    plain.frame = 320;
    plain.heading = kHeading;
    Place(plain);
    const auto& lit = DrawOne(plain);
    ASSERT_FALSE(lit.empty()) << "the ring lies ahead of the camera";
    uint32_t full = 0;
    // The colour follows the first 16 bytes of a vertex. It is copied out now, so that nothing
    // refers to this recording once the loop draws again.
    std::memcpy(&full, lit[0].vertices.data() + 16, 4);
    // The alpha has to start at 255 for the expected 255 - 100 = 155 below to hold.
    ASSERT_EQ(full >> 24, 255u);
    for (const auto& c : cases) {
        std::unique_ptr<HoEffectObject> e = c.make();
        Place(*e);
        // All cases share the model, so its frame is put back to 0; otherwise the 320 checked at
        // the end could be left over from the case before.
        model->currentFrame = 0;
        // Depth writes are on before the draw, must be off in the recorded draw and on again
        // afterwards. Starting with them off would prove nothing about the restore.
        device.dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        const auto& records = DrawOne(*e);
        Seen seen;
        seen.draws = int(records.size());
        if (!records.empty()) {
            std::memcpy(&seen.diffuse, records[0].vertices.data() + 16, 4);
            seen.depthWrites = records[0].renderState[D3DRS_ZWRITEENABLE];
        }
        ASSERT_EQ(seen.draws > 0, c.drawn) << c.name;
        DWORD after = 0;
        device.dev->GetRenderState(D3DRS_ZWRITEENABLE, &after);
        EXPECT_EQ(after, DWORD(TRUE)) << c.name;
        // The colour offset belongs to the shared pipeline, so a value left behind would tint
        // whatever is drawn next.
        EXPECT_EQ(MainPipeline.colourOffsetR, 0) << c.name;
        EXPECT_EQ(MainPipeline.colourOffsetA, 0) << c.name;
        if (!c.drawn) continue;
        EXPECT_EQ(seen.diffuse >> 24, 255u - 100u) << c.name;
        // The shifts are blue, green and red in a Direct3D colour. The fall must be exact, so a
        // drop of 100 needs the ring to be lit to at least 100 in every channel.
        for (int shift : {0, 8, 16})
            EXPECT_EQ(int((full >> shift) & 0xFF) - int((seen.diffuse >> shift) & 0xFF), c.rgbDrop)
                << c.name << " channel at bit " << shift;
        EXPECT_EQ(seen.depthWrites, DWORD(FALSE)) << c.name;
        EXPECT_EQ(model->currentFrame, 320) << c.name;
    }
}

TEST_F(EffectModelDrawTest, BirdsDrawOnlyWhileTheirOwnerIsDrawn) {
    ASSERT_NE(ring, nullptr);
    const struct {
        const char* name;
        int drawnCount;
        // The unit is still there and drawn, but its serverId is 6 while the birds remember 5.
        bool ownerSlotReused;
        bool drawn;
    } cases[] = {
        {"owner drawn", 1, false, true},
        {"owner not drawn this frame", 0, false, false},
        {"owner gone from its slot", 1, true, false},
    };
    for (const auto& c : cases) {
        owner->drawnCount = c.drawnCount;
        owner->serverId = c.ownerSlotReused ? 6 : 5;
        HoEffectPatHawk hawk;
        HoEffectPatFalcon falcon;
        // The casts give both birds one pointer type, which the braced list needs.
        for (HoEffectPat* bird : {static_cast<HoEffectPat*>(&hawk), static_cast<HoEffectPat*>(&falcon)}) {
            bird->live = 1;
            bird->model = ring.get();
            bird->frame = 320;
            bird->heading = kHeading;
            Place(*bird);
        }
        hawk.owner = falcon.owner = owner.get();
        hawk.ownerId = falcon.ownerId = 5;
        EXPECT_EQ(Triangles(DrawOne(hawk)) > 0, c.drawn) << "hawk, " << c.name;
        EXPECT_EQ(Triangles(DrawOne(falcon)) > 0, c.drawn) << "falcon, " << c.name;
    }
}

} // namespace
} // namespace effect_test
