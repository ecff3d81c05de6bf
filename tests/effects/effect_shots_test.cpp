// Shots by code that fly a model: the web shot's model flyer, the missiles raised and lowered by
// code, and the shadow and linked shots whose caster's angles change nothing.
#include "recipe_fixture.h"

#include "effects/objects/effect_model_shot.h"
#include "effects/objects/effect_tracker.h"
#include "engine/model.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <vector>

namespace effect_test {
namespace {

// Creates shots by code in the global effect manager and reads back what each leaves in its group:
// start height, target, model, frame and angles. The fixture lends its own models to the global
// slots, so a flyer's model is recognised by its address. Each table case empties the manager
// first, so the new shot is found in group 0. Unknown codes and a full set of groups are checked
// through the return value.
constexpr int kStygianShot = 23; // slots of the effect models
constexpr int kShadowShot = 24;

class EffectShotsTest : public RecipeFixture {
  protected:
    smMODEL missile, model;
    // Declared after the two models: members go in reverse order, so the guards end while the
    // models they point at still exist.
    testing_support::ScopedValue<smMODEL*> missileSlot{EffectObjects.missileModel, &missile};
    testing_support::ScopedBytes<decltype(EffectObjects.models)> models{EffectObjects.models};

    void SetUp() override {
        RecipeFixture::SetUp();
        // Both slots hold the same model, so one expected address serves every row of the extended
        // shots.
        EffectObjects.models[kStygianShot] = &model;
        EffectObjects.models[kShadowShot] = &model;
    }
    static HoNewEffectMove* Move(int group) {
        // Gives null when the first member is empty or of another type, so the tests assert on the
        // result before reading it.
        return dynamic_cast<HoNewEffectMove*>(EffectObjects.groups[group].members[0]);
    }
};

TEST_F(EffectShotsTest, MissilesStartRaisedAndAimLowByCode) {
    // The call passes 1000 as start height and 2000 as target height. Code 35630 keeps both, 35631
    // starts 1000 higher and aims 3840 lower, at -1840. Code 60720 starts 5000 higher, and its
    // flyer carries the code 35630.
    const struct {
        int code;
        int moveCode;
        int fromY, toY;
    } cases[] = {
        {35630, 35630, 1000, 2000},
        {35631, 35631, 2000, 2000 - 3840},
        {60720, 35630, 6000, 2000 - 3840},
    };
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        EXPECT_EQ(EffectObjects.CreateShotEffect(0, 1000, 0, 50000, 2000, 0, c.code), 1) << c.code;
        HoNewEffectMove* m = Move(0);
        ASSERT_NE(m, nullptr) << c.code;
        EXPECT_EQ(m->GetCode(), c.moveCode) << c.code;
        EXPECT_FLOAT_EQ(m->position[1], float(c.fromY)) << c.code;
        EXPECT_EQ(m->target[1], c.toY) << c.code;
        EXPECT_EQ(m->model, &missile) << c.code;
        EXPECT_EQ(m->live, 1) << c.code;
    }
}

TEST_F(EffectShotsTest, ScriptShotsFlyInAGroupOfTheirOwnToATargetLoweredBy1000) {
    for (int code : {60710, 70000, 70001, 70002}) {
        SCOPED_TRACE(code);
        EffectObjects.DeleteAll();
        EXPECT_EQ(EffectObjects.CreateShotEffect(0, 1000, 0, 50000, 2000, 300, code), 1);
        ASSERT_EQ(Members(EffectObjects.groups[0]), 1);
        EXPECT_EQ(EffectObjects.groups[0].delays[0], 0);
        HoNewEffectMove* m = Move(0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetCode(), code);
        EXPECT_FLOAT_EQ(m->position[1], 1000.0f);
        // The target's height is 2000 - 1000 = 1000, the start height here, while x and z arrive
        // unchanged.
        EXPECT_EQ((std::vector<int>{m->target[0], m->target[1], m->target[2]}),
                  (std::vector<int>{50000, 1000, 300}));
        EXPECT_EQ(m->model, nullptr);
    }
    EffectObjects.DeleteAll();
    // A code without a recipe also returns 1, so the result alone does not show that a flyer
    // exists.
    EXPECT_EQ(EffectObjects.CreateShotEffect(0, 0, 0, 1, 1, 1, 12345), 1) << "no recipe";
    EXPECT_EQ(Members(EffectObjects.groups[0]), 0);
    AllGroupsBusy(1);
    for (int code : {70000, 35100, 35630, 35000})
        EXPECT_EQ(EffectObjects.CreateShotEffect(0, 0, 0, 1, 1, 1, code), 0) << code;
    AllGroupsBusy(0);
}

TEST_F(EffectShotsTest, TheExtendedShotsIgnoreTheCastersAngles) {
    const struct {
        int code;
        int fromY, toY, frame;
    } cases[] = {
        {35639, 0, 10000 - 5000, 159},
        {29014, 0, 10000 - 5000, 159},
        {35633, 1000, 10000, 160},
    };
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        EXPECT_EQ(EffectObjects.CreateShotEffectEx(0, 0, 0, 40000, 10000, 0, 0, 0, 0, c.code), 1);
        // The same shot again with a different angle on each axis; it lands in group 1, to be
        // compared with the unturned one in group 0.
        EXPECT_EQ(EffectObjects.CreateShotEffectEx(0, 0, 0, 40000, 10000, 0, 512, 1024, 2048, c.code), 1);
        HoNewEffectMove* a = Move(0);
        HoNewEffectMove* b = Move(1);
        ASSERT_NE(a, nullptr) << c.code;
        ASSERT_NE(b, nullptr) << c.code;
        EXPECT_FLOAT_EQ(a->position[1], float(c.fromY)) << c.code;
        EXPECT_EQ(a->target[1], c.toY) << c.code;
        EXPECT_EQ(a->frame, c.frame) << c.code;
        EXPECT_EQ(a->model, &model) << c.code;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(a->angles[i], b->angles[i]) << c.code;
    }
    EffectObjects.DeleteAll();
    EXPECT_EQ(EffectObjects.CreateShotEffectEx(0, 0, 0, 1, 1, 1, 0, 0, 0, 12345), 1);
    EXPECT_EQ(Members(EffectObjects.groups[0]), 0);
    AllGroupsBusy(1);
    EXPECT_EQ(EffectObjects.CreateShotEffectEx(0, 0, 0, 1, 1, 1, 0, 0, 0, 35639), 0);
    AllGroupsBusy(0);
}

} // namespace
} // namespace effect_test
