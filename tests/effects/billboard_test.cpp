// Billboards: their start operations, key animation in both play modes, following another
// effect, physics motion, and the quads they queue through the pipeline into the recording
// device.
#include "billboard_fixture.h"

#include "effects/objects/effect_quads.h"
#include "engine/engine_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace effect_test {
namespace {

// Three keys of ten steps each. The blend starts at 0 and heads for 100, 200 and 50, so its change
// per step is 10, 10 and then -15; several tests below rely on these numbers.
constexpr char kThreeKeys[] = "StartBlendValue=0\nImageNum=0,1,2\nDelay=10,10,10\nBlendValue=100,200,50\n";
// A depth ahead of the bench camera and beyond the near limit, so a quad placed here is drawn; its
// negative lies behind the camera.
constexpr int kFar = 100 * kMap;

class BillboardTest : public BillboardFixture {
  protected:
    // A billboard placed in the manager's first sorted slot.
    HoPrimitiveBillboard* Placed() {
        // The slot takes the raw pointer and the manager deletes the billboard in the step that
        // ends it. A test must look at the slot, not at the returned pointer, once that step may
        // have run.
        auto* b = new HoPrimitiveBillboard();
        EffectObjects.sorted[0] = b;
        return b;
    }
};

TEST_F(BillboardTest, PlayOnceShowsEachKeyForItsStepsAndEndsInTheStepAfterTheLast) {
    LoadAnimation("Three", kThreeKeys);
    HoPrimitiveBillboard* b = Placed();
    ASSERT_EQ(b->Start(0, 0, kFar, "Three.ini", EFFECT_PLAY_ONCE, BILLBOARD_FACING), 1);
    for (int step = 1; step <= 30; ++step) {
        EffectObjects.Main();
        // An assertion and not an expectation: if the billboard had ended early, the next line
        // would read a deleted object.
        ASSERT_EQ(EffectObjects.sorted[0], b) << "step " << step;
        // Steps 1 to 10 show key 0, 11 to 20 key 1 and 21 to 30 key 2.
        EXPECT_EQ(b->key, (step - 1) / 10) << "step " << step;
    }
    // The last key starts from 200 and adds -15 ten times, which gives 50. The billboard is still
    // alive after step 30, so it can be read here.
    EXPECT_FLOAT_EQ(b->blend, 50.0f);
    EffectObjects.Main();
    EXPECT_EQ(EffectObjects.sorted[0], nullptr) << "ended and deleted in its 31st step";
}

TEST_F(BillboardTest, TheBlendMovesToEachKeysValueOverItsSteps) {
    LoadAnimation("Three", kThreeKeys);
    HoPrimitiveBillboard b;
    b.Start(0, 0, kFar, "Three.ini", EFFECT_PLAY_ONCE, BILLBOARD_FACING);
    EXPECT_FLOAT_EQ(b.blend, 0.0f);
    // Start already prepares the first key's rate, (100 - 0) / 10, before any step has run.
    EXPECT_FLOAT_EQ(b.blendStep, 10.0f);
    for (int i = 0; i < 10; ++i)
        b.Main();
    EXPECT_FLOAT_EQ(b.blend, 100.0f);
    // The eleventh step both changes to the second key and applies that key's first change, (200 -
    // 100) / 10, so the blend reads 110 and not 100.
    b.Main();
    EXPECT_EQ(b.key, 1);
    EXPECT_FLOAT_EQ(b.blend, 110.0f);
}

TEST_F(BillboardTest, ALoopRunsTheKeysFromTheSecondToTheOneBeforeTheLast) {
    // Four keys of one step each, so that every call of Main shows the next key in the list.
    LoadAnimation("Loop", "ImageNum=0,1,2,3\nDelay=1,1,1,1\nBlendValue=1,2,3,4\n");
    HoPrimitiveBillboard b;
    ASSERT_EQ(b.Start(0, 0, kFar, "Loop.ini", EFFECT_PLAY_LOOP, BILLBOARD_FACING), 1);
    std::vector<int> keys;
    for (int i = 0; i < 8; ++i) {
        b.Main();
        keys.push_back(b.key);
    }
    // Key 0 plays once as a lead-in, then 1 and 2 repeat. Key 3 never shows while the loop runs;
    // the last key is kept for the ending, as the flyer test below shows.
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 1, 2, 1, 2, 1}));
    EXPECT_EQ(b.live, 1);
}

TEST_F(BillboardTest, KeysOfNoStepsFromAFileLastOneStep) {
    // Delays of zero and below zero both count as one step, which also keeps the rates, divided by
    // the delay, finite.
    LoadAnimation("Zero", "ImageNum=0,1,2\nDelay=0,-3,0\nBlendValue=10,20,30\nSize=8,8,8\n");
    HoPrimitiveBillboard b;
    ASSERT_EQ(b.Start(0, 0, kFar, "Zero.ini", EFFECT_PLAY_ONCE, BILLBOARD_FACING), 1);
    // The whole size of 8 is reached in the key's single step: 8 / 1.
    EXPECT_FLOAT_EQ(b.sizeStep, 8.0f);
    std::vector<int> keys;
    for (int i = 0; i < 3 && b.live; ++i) {
        b.Main();
        keys.push_back(b.key);
    }
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 2}));
    b.Main();
    EXPECT_EQ(b.live, 0);
}

TEST_F(BillboardTest, SizedAnimationsGrowByWholeStepsAndTurnedOnesTurn) {
    LoadAnimation("Grow", "ImageNum=0,1\nDelay=10,10\nBlendValue=1,1\nSize=25,40\nAngle=90,180\n");
    HoPrimitiveBillboard b;
    ASSERT_EQ(b.Start(0, 0, kFar, "Grow.ini", EFFECT_PLAY_ONCE, BILLBOARD_FACING), 1);
    // The size starts from zero and grows towards the first key's 25; it does not begin at that
    // size.
    EXPECT_FLOAT_EQ(b.sizeX, 0.0f);
    EXPECT_FLOAT_EQ(b.sizeStep, 2.0f) << "25 / 10 in whole numbers";
    // 90 degrees is 1024 in angle units, 4096 being a full turn. The angle's rate keeps its
    // fraction, unlike the size's: 1024 / 10 is 102.4.
    EXPECT_FLOAT_EQ(b.angleStep, 102.4f);
    for (int i = 0; i < 10; ++i)
        b.Main();
    // Ten steps of 2 stop at 20, short of the key's 25, because the remainder of the division is
    // dropped and not made up at the end of the key.
    EXPECT_FLOAT_EQ(b.sizeX, 20.0f);
    EXPECT_FLOAT_EQ(b.sizeY, 20.0f);
    // The request holds sizes in fixed point with eight fraction bits.
    EXPECT_EQ(b.request.width, 20 << 8);
    EXPECT_NEAR(b.angle, 1024.0f, 0.01f);
    b.Main(); // the second key: toward 40 from 20 over 10 steps
    // The new rate is worked out from the size reached: (40 - 20) / 10 is 2. Counting from the
    // nominal 25 would give 1.
    EXPECT_FLOAT_EQ(b.sizeStep, 2.0f);
    EXPECT_NEAR(b.angleStep, 102.4f, 0.01f);

    // A flyer keeps the size it is given and takes the same whole-number growth step.
    HoPrimitiveBillboard flyer;
    ASSERT_EQ(flyer.StartFlyer(0, 0, kFar, 0, 0, 0, 0, 0, 2 * kFar, 3, 7, "Grow.ini", 800, 20), 1);
    EXPECT_FLOAT_EQ(flyer.sizeStep, 2.0f);
    EXPECT_EQ(flyer.request.width, 3 << 8);
    EXPECT_EQ(flyer.request.height, 7 << 8);
}

TEST_F(BillboardTest, StartsRefuseWithoutChangingAnything) {
    LoadAnimation("Three", kThreeKeys);
    // This animation can be added, but the image set it names was never loaded, so the refusal has
    // to come from the start operation.
    WriteAnimation(game.dir(), "NoSet", "DataFile=Missing.ini\nImageNum=0\nDelay=1\nBlendValue=1\n");
    EffectImages.AddAnimation("Effect\\AnimationData\\NoSet.ini");
    const struct {
        const char* what;
        const char* animation;
        int flags;
    } cases[] = {{"flags 0", "Three.ini", 0},
                 {"an unknown animation", "Four.ini", BILLBOARD_FACING},
                 {"an image set that is not loaded", "NoSet.ini", BILLBOARD_FACING}};
    for (const auto& c : cases) {
        HoPrimitiveBillboard b;
        // A value that differs from each case's flags, so that the check below can tell a stored
        // value from an untouched one.
        b.flags = BILLBOARD_STRETCH_TAIL;
        EXPECT_EQ(b.Start(1, 2, 3, c.animation, EFFECT_PLAY_ONCE, c.flags), 0) << c.what;
        EXPECT_EQ(b.live, 0) << c.what;
        EXPECT_EQ(b.animation, -1) << c.what;
        EXPECT_EQ(b.flags, c.flags) << c.what << ": the flags are stored before the checks";
        HoPrimitiveBillboard flyer;
        EXPECT_EQ(flyer.StartFlyer(1, 2, 3, 0, 0, 0, 5, 5, 5, 1, 1, c.animation, 0, c.flags), 0) << c.what;
        EXPECT_EQ(flyer.live, 0) << c.what;
        EXPECT_EQ(flyer.physics, nullptr) << c.what;
        EXPECT_EQ(flyer.flags, c.flags) << c.what;
        // StartSized takes no flags, so the "flags 0" case would be accepted with its valid
        // animation. An unknown name is put in its place to make this call refuse too.
        EXPECT_EQ(b.StartSized(1, 2, 3, 4, 4, c.flags ? c.animation : "Four.ini", 100), 0) << c.what;
    }
    HoPrimitiveBillboard b;
    ASSERT_EQ(b.Start(1, 2, 3, "Three.ini", EFFECT_PLAY_ONCE, BILLBOARD_FACING), 1);
    b.Main();
    // A live billboard refuses to start again, and this check comes before the flags are stored:
    // the flags passed here leave no trace, unlike in the refusals above.
    EXPECT_EQ(b.Start(9, 9, 9, "Three.ini", EFFECT_PLAY_LOOP, BILLBOARD_STRETCH_MOTION), 0);
    EXPECT_EQ(b.StartLooped(9, 9, 9, "Three.ini", EFFECT_PLAY_LOOP), 0);
    EXPECT_EQ(b.StartFlyer(9, 9, 9, 0, 0, 0, 5, 5, 5, 1, 1, "Three.ini", 0, 20), 0);
    EXPECT_FLOAT_EQ(b.position[0], 1.0f);
    EXPECT_EQ(b.playMode, EFFECT_PLAY_ONCE);
    EXPECT_EQ(b.flags, BILLBOARD_FACING);
    // The count from the one step before the refused starts is kept, so the running animation is
    // not set back.
    EXPECT_EQ(b.keySteps, 1);
}

TEST_F(BillboardTest, TheSharedMaterialTakesTheBlendOfTheLatestStart) {
    const int first = LoadAnimation("Base", "BlendType=0\nImageNum=0\nDelay=1\nBlendValue=1\n");
    // Writes an animation that differs only in its blend type and shares the image set of "Base",
    // so all of them draw with one material.
    const auto write = [&](const char* stem, int type) {
        WriteAnimation(game.dir(), stem,
                       "DataFile=BaseSet.ini\nBlendType=" + std::to_string(type) +
                           "\nImageNum=0\nDelay=1\nBlendValue=1\n");
        EffectImages.AddAnimation((std::string("Effect\\AnimationData\\") + stem + ".ini").c_str());
    };
    const struct {
        int type;
        int material;
    } cases[] = {{0, 2}, {1, 1}, {2, 4}, {3, 3}, {7, 3}};
    const int image = EffectImages.AnimationImage(first);
    for (const auto& c : cases) {
        const std::string stem = "T" + std::to_string(c.type);
        write(stem.c_str(), c.type);
        HoPrimitiveBillboard b;
        ASSERT_EQ(b.StartSized(0, 0, 0, 4, 4, (stem + ".ini").c_str(), EFFECT_PLAY_ONCE), 1);
        // The blend sits on the material and not on the billboard, so each start overwrites the
        // one before. Type 7, which has no entry of its own, ends up like type 3.
        EXPECT_EQ(ImageMaterials->materials[image].blendType, c.material) << "blend type " << c.type;
    }
}

TEST_F(BillboardTest, TheOtherStartsSetTheirSizeFlagsAndMode) {
    LoadAnimation("Three", kThreeKeys);
    HoPrimitiveBillboard sized, looped, marked;
    ASSERT_EQ(sized.StartSized(1, 2, 3, 40, 10, "Three.ini", EFFECT_PLAY_ONCE), 1);
    EXPECT_EQ(sized.flags, BILLBOARD_FACING);
    // Set before the start to show that StartSized adds to the flags already there, where Start
    // replaces them.
    marked.flags = BILLBOARD_STRETCH_TAIL;
    ASSERT_EQ(marked.StartSized(1, 2, 3, 40, 10, "Three.ini", EFFECT_PLAY_ONCE), 1);
    EXPECT_EQ(marked.flags, BILLBOARD_STRETCH_TAIL | BILLBOARD_FACING) << "the facing bit is added";
    EXPECT_EQ(sized.request.width, 40 << 8);
    EXPECT_EQ(sized.request.height, 10 << 8);
    EXPECT_EQ(sized.request.r, 255);
    EXPECT_FLOAT_EQ(sized.position[2], 3.0f);
    ASSERT_EQ(looped.StartLooped(1, 2, 3, "Three.ini", EFFECT_PLAY_LOOP), 1);
    EXPECT_EQ(looped.flags, BILLBOARD_FACING);
    EXPECT_EQ(looped.playMode, EFFECT_PLAY_LOOP);
    EXPECT_EQ(looped.physics, nullptr);
    // StartLooped takes no size and these keys give none, so the width stays at zero.
    EXPECT_EQ(looped.request.width, 0);
}

TEST_F(BillboardTest, AFlyerLoopsFollowsItsFlightAndPlaysItsLastKeyOnArrival) {
    LoadAnimation("Three", kThreeKeys);
    HoPrimitiveBillboard* b = Placed();
    // The flight runs along x from 100 to 1700 at 800 a step: 900, 1700, then 2500.
    ASSERT_EQ(b->StartFlyer(0, 0, kFar, 100, 0, 0, 1700, 0, kFar, 3, 500, "Three.ini", 800,
                            BILLBOARD_STRETCH_TAIL | BILLBOARD_PHYSICS_DEST),
              1);
    EXPECT_EQ(b->playMode, EFFECT_PLAY_LOOP);
    ASSERT_NE(b->physics, nullptr);
    // The cast holds because StartFlyer flies its billboard with a destination object.
    auto* flight = static_cast<HoPhysicsDest*>(b->physics);
    EXPECT_EQ(flight->current[0], 100) << "from the start point plus the offset";
    EXPECT_FLOAT_EQ(b->tail[0], 100.0f);
    EffectObjects.Main();
    EffectObjects.Main();
    EXPECT_FLOAT_EQ(b->offset[0], 1700.0f);
    // Standing exactly on the target after two steps does not end the flight yet; the arrival is
    // noticed in the following step.
    EXPECT_EQ(b->playMode, EFFECT_PLAY_LOOP);
    EffectObjects.Main(); // arrived: one more step past the point, then the last key
    EXPECT_FLOAT_EQ(b->offset[0], 2500.0f);
    EXPECT_EQ(b->physics, nullptr);
    EXPECT_EQ(b->playMode, EFFECT_PLAY_ONCE);
    EXPECT_EQ(b->key, 2);
    // The blend jumps to the value of the key before the last, as if that key had been played out,
    // and then falls to 50 at (50 - 200) / 10 a step.
    EXPECT_FLOAT_EQ(b->blend, 200.0f);
    EXPECT_FLOAT_EQ(b->blendStep, -15.0f);
    // The steps already spent in the loop's key count toward the last key's ten.
    EXPECT_EQ(b->keySteps, 3);
    // Three steps already counted and seven more make the ten of the last key, so the billboard is
    // still in its slot after this loop and goes in the next step.
    for (int i = 0; i < 7; ++i)
        EffectObjects.Main();
    EXPECT_EQ(EffectObjects.sorted[0], b) << "the rest of the last key's ten steps";
    EffectObjects.Main();
    EXPECT_EQ(EffectObjects.sorted[0], nullptr);
}

TEST_F(BillboardTest, AFlyerWithoutASpeedFliesAtTheDefault) {
    LoadAnimation("Three", kThreeKeys);
    HoPrimitiveBillboard b;
    b.StartFlyer(0, 0, 0, 0, 0, 0, 0, 0, 100000, 1, 1, "Three.ini", 0, 20);
    // The target lies straight ahead on z, so that one component carries the whole speed.
    EXPECT_FLOAT_EQ(b.physics->GetVector()[2], float(PHYSICS_DEFAULT_SPEED));
}

// An effect that moves along x by 100 each step and ends after a number of steps.
class Walker : public HoEffectObject {
  public:
    // The fraction in the start position makes it visible that a follower takes the place as whole
    // numbers.
    explicit Walker(int steps) : steps_(steps) {
        live = 1;
        position[0] = 1000.7f;
    }
    int Main() override {
        position[0] += 100.0f;
        // Only clears the flag; the object is deleted by the manager, so a Walker placed in a slot
        // has to come from new.
        if (--steps_ == 0) live = 0;
        return 1;
    }

  private:
    int steps_;
};

TEST_F(BillboardTest, AFollowerKeepsTheLastPlaceOfAnEffectThatEndsAndGoesOnAnimating) {
    LoadAnimation("Three", kThreeKeys);
    auto* leader = new Walker(3);
    EffectObjects.unsorted[0] = leader; // stepped before the sorted slots
    HoPrimitiveBillboard* b = Placed();
    b->Start(0, 0, kFar, "Three.ini", EFFECT_PLAY_ONCE, BILLBOARD_FACING);
    b->Follow(leader);
    EffectObjects.Main();
    EXPECT_FLOAT_EQ(b->position[0], 1100.0f) << "the leader's place, truncated";
    EffectObjects.Main();
    EffectObjects.Main(); // the leader ends and is deleted before the billboard steps
    EXPECT_EQ(EffectObjects.unsorted[0], nullptr);
    // The leader's third step took it to 1300.7, but it was gone before the billboard could read
    // that, so the place from the second step stays.
    EXPECT_FLOAT_EQ(b->position[0], 1200.0f);
    EXPECT_EQ(b->followed.slot, -1);
    EffectObjects.Main();
    EXPECT_FLOAT_EQ(b->position[0], 1200.0f);
    // Four steps counted: losing the leader neither pauses nor restarts the animation.
    EXPECT_EQ(b->keySteps, 4);
    EXPECT_EQ(b->live, 1);
}

TEST_F(BillboardTest, AParticleCarriedBillboardMovesByItsVectorAndOrbitsByItsDrift) {
    LoadAnimation("Loop", "ImageNum=0,1,2\nDelay=5,5,5\nBlendValue=1,2,3\n");
    HoPrimitiveBillboard b;
    ASSERT_EQ(b.StartLooped(0, 0, kFar, "Loop.ini", EFFECT_PLAY_LOOP), 1);
    // Handed over to the billboard below and not deleted by the test.
    auto* p = new HoPhysicsParticle();
    p->Start(30, 200, -20);
    p->verticalSpeed = -10;
    // One more than the loop below runs, so that the state in flight and the end of the particle
    // can be checked apart.
    p->stepsLeft = 4;
    p->SetDrift(0, 1024, 0);
    b.AttachPhysics(p, BILLBOARD_FACING | BILLBOARD_ORBIT);
    EXPECT_EQ(b.flags, BILLBOARD_FACING | BILLBOARD_ORBIT | BILLBOARD_PHYSICS_PARTICLE);
    for (int i = 0; i < 3; ++i)
        b.Main();
    EXPECT_FLOAT_EQ(b.offset[0], 90.0f);
    // The vertical speed changes before it is applied, so the first step adds 190 and not 200.
    EXPECT_FLOAT_EQ(b.offset[1], 190.0f + 180.0f + 170.0f);
    EXPECT_EQ(b.accumulated[1], 768);
    b.Main(); // the particle's last step
    // When the particle runs out, the billboard lets go of it and leaves the loop, so that the
    // animation can come to its end.
    EXPECT_EQ(b.physics, nullptr);
    EXPECT_EQ(b.playMode, EFFECT_PLAY_ONCE);
}

TEST_F(BillboardTest, AttachingSetsThePhysicsKindsBitOnTheCreatorsFlagValues) {
    LoadAnimation("Loop", "ImageNum=0,1,2\nDelay=5,5,5\nBlendValue=1,2,3\n");
    // The values the creators pass: a burst particle that orbits (97), one moved only (33), one
    // stretched along its motion (18); a flight stretched to its tail (20).
    const struct {
        bool particle;
        // The particle bit is 32 and the destination bit 16. They are added to what was given and
        // nothing is removed: 18 already holds 16 and becomes 50 with a particle.
        int given, flags;
    } cases[] = {{true, 97, 97}, {true, 33, 33},  {true, 18, 50},
                 {true, 1, 33},  {false, 20, 20}, {false, 1, 17}};
    for (const auto& c : cases) {
        HoPrimitiveBillboard b;
        ASSERT_EQ(b.StartLooped(0, 0, kFar, "Loop.ini", EFFECT_PLAY_LOOP), 1);
        HoPhysicsObject* object = nullptr;
        if (c.particle) {
            auto* p = new HoPhysicsParticle();
            p->Start(10, 0, 0);
            // Enough steps that the particle does not run out in the single step taken below.
            p->stepsLeft = 20;
            object = p;
        } else {
            auto* d = new HoPhysicsDest();
            // A speed of 10 along x matches the particle's vector, so both kinds can share the
            // check on the offset.
            d->Start(0, 0, 0, 100000, 0, 0, 10);
            object = d;
        }
        b.AttachPhysics(object, c.given);
        EXPECT_EQ(b.flags, c.flags) << c.given;
        b.Main();
        EXPECT_FLOAT_EQ(b.offset[0], 10.0f) << c.given << " moves with its physics object";
    }
}

TEST_F(BillboardTest, ACameraFacingQuadHasItsCornersAndTextureAroundThePulledCentre) {
    LoadAnimation("Three", kThreeKeys);
    HoPrimitiveBillboard b;
    ASSERT_EQ(b.StartSized(0, 0, kFar, 16, 8, "Three.ini", EFFECT_PLAY_ONCE), 1);
    EXPECT_EQ(Triangles(DrawOne(b)), 2);
    ASSERT_EQ(MainPipeline.vertexCount, 4);
    const int z = kFar - EFFECT_QUAD_PULL;
    // Half of each size in fixed point: 16 << 8 is 4096, so x runs to 2048 on either side, and 8
    // gives 1024 for y.
    const int corners[4][2] = {{-2048, -1024}, {2048, -1024}, {2048, 1024}, {-2048, 1024}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Vertex(k).x, corners[k][0]) << k;
        EXPECT_EQ(Vertex(k).y, corners[k][1]) << k;
        EXPECT_EQ(Vertex(k).z, z) << k;
        // No step has run, so the blend is still at the animation's starting value of 0.
        EXPECT_EQ(Vertex(k).colour[3], 0) << "the blend value as every channel";
    }
    const smPIPE_FACE& f1 = MainPipeline.faces[0];
    const smPIPE_FACE& f2 = MainPipeline.faces[1];
    // The quad is split along the line from corner 1 to corner 3, which both triangles share.
    EXPECT_EQ(f1.v[0], &Vertex(0));
    EXPECT_EQ(f1.v[1], &Vertex(1));
    EXPECT_EQ(f1.v[2], &Vertex(3));
    EXPECT_EQ(f2.v[0], &Vertex(1));
    EXPECT_EQ(f2.v[1], &Vertex(2));
    EXPECT_EQ(f2.v[2], &Vertex(3));
    EXPECT_EQ(f1.material, EffectImages.AnimationImage(b.animation));
    // Texture v runs against y: corners 0 and 1, at the lower y, have v 1, and corners 2 and 3
    // have v 0.
    const float u1[3] = {0, 1, 0}, v1[3] = {1, 1, 0}, u2[3] = {1, 1, 0}, v2[3] = {1, 0, 0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(f1.uv->u[k], u1[k]);
        EXPECT_FLOAT_EQ(f1.uv->v[k], v1[k]);
        EXPECT_FLOAT_EQ(f2.uv->u[k], u2[k]);
        EXPECT_FLOAT_EQ(f2.uv->v[k], v2[k]);
    }
    EXPECT_EQ(ImageMaterials->materials[f1.material].frameMode, 0) << "the first key's frame";
}

TEST_F(BillboardTest, AQuadTurnsInTheViewPlaneByItsAngle) {
    LoadAnimation("Three", kThreeKeys);
    HoPrimitiveBillboard b;
    b.StartSized(0, 0, kFar, 16, 8, "Three.ini", EFFECT_PLAY_ONCE);
    // A quarter turn takes (x, y) to (-y, x): corner 0 moves from (-2048, -1024) to (1024, -2048).
    b.angle = 1024.0f;
    DrawOne(b);
    ASSERT_EQ(MainPipeline.vertexCount, 4);
    // One unit of tolerance leaves room for rounding in the turned coordinates.
    EXPECT_NEAR(Vertex(0).x, 1024, 1);
    EXPECT_NEAR(Vertex(0).y, -2048, 1);
    EXPECT_NEAR(Vertex(2).x, -1024, 1);
    EXPECT_NEAR(Vertex(2).y, 2048, 1);
}

TEST_F(BillboardTest, QuadsNearerThanTheNearLimitAreNotDrawn) {
    LoadAnimation("Three", kThreeKeys);
    // The limit applies to the depth after the pull towards the camera, so the pull is added to
    // each edge value. A quad exactly on the limit is still drawn.
    const struct {
        int z;
        bool drawn;
    } cases[] = {{EFFECT_QUAD_PULL + EFFECT_NEAR_LIMIT - 1, false},
                 {EFFECT_QUAD_PULL + EFFECT_NEAR_LIMIT, true},
                 {-kFar, false}};
    for (const auto& c : cases) {
        HoPrimitiveBillboard b;
        b.StartSized(0, 0, c.z, 4, 4, "Three.ini", EFFECT_PLAY_ONCE);
        EXPECT_EQ(Triangles(DrawOne(b)) > 0, c.drawn) << c.z;
    }
}

TEST_F(BillboardTest, AStretchedQuadRunsBackAlongTheStepsMotion) {
    LoadAnimation("Three", kThreeKeys);
    HoPrimitiveBillboard b;
    ASSERT_EQ(b.Start(0, 0, kFar, "Three.ini", EFFECT_PLAY_ONCE, BILLBOARD_STRETCH_MOTION), 1);
    // For a stretched quad the first value multiplies the motion and the second is the half width,
    // used as it is: 300 gives edges at -300 and 300, without the shift that StartSized applies.
    b.SetBillboardSize(2.0f, 300.0f);
    EXPECT_EQ(Triangles(DrawOne(b)), 0) << "no motion: head and tail on one spot";
    // Set by hand, as this billboard has no physics object to move it and Main is not called.
    b.stepMotion[0] = 512;
    EXPECT_EQ(Triangles(DrawOne(b)), 2);
    ASSERT_EQ(MainPipeline.vertexCount, 4);
    const int z = kFar - EFFECT_QUAD_PULL;
    // Head at x 0; tail 2 x 512 back, and 300 further for the width's share.
    const int corners[4][2] = {{0, -300}, {0, 300}, {-1324, 300}, {-1324, -300}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Vertex(k).x, corners[k][0]) << k;
        EXPECT_EQ(Vertex(k).y, corners[k][1]) << k;
        EXPECT_EQ(Vertex(k).z, z) << k;
    }
}

TEST_F(BillboardTest, AQuadStretchedToItsTailReachesBackToWhereItsFlightBegan) {
    LoadAnimation("Three", kThreeKeys);
    HoPrimitiveBillboard b;
    b.StartFlyer(0, 0, kFar, -4000, 0, 0, 4000, 0, kFar, 3, 200, "Three.ini", 800,
                 BILLBOARD_STRETCH_TAIL | BILLBOARD_PHYSICS_DEST);
    // Two steps of 800 bring the head from -4000 to -2400. The target at 4000 is still far off, so
    // the flight is not over when the quad is drawn.
    b.Main();
    b.Main();
    DrawOne(b);
    ASSERT_EQ(MainPipeline.vertexCount, 4);
    EXPECT_EQ(Vertex(0).x, -2400) << "the head";
    // The tail stays at the start of the flight while the head moves on, so the quad grows longer
    // with each step.
    EXPECT_EQ(Vertex(3).x, -4000 - 200) << "the tail at the start point, moved back by the width";
}

} // namespace
} // namespace effect_test
