// The bone trails: the pairs each starter joins, the wing trails meeting at the middle bones, the
// Devil Bird's types and a trail that ends after its steps.
#include "monster_fixture.h"

#include "effects/skill/trails.h"
#include "effects/starters/monster_starters.h"

#include <initializer_list>

namespace live_effect_test {
namespace {

class MonsterBoneTrailsTest : public MonsterFixture {
  protected:
    // Named bones on the body model (which owns them), so that the trails find them.
    void AddBones(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            auto* bone = new smMESH();
            std::strcpy(bone->name, name);
            Mat256Identity(bone->nodeMatrix);
            body.AddMesh(bone);
        }
    }
};

TEST_F(MonsterBoneTrailsTest, EachStarterMakesItsPairs) {
    const struct Case {
        const char* name;
        void (*start)(smUNIT*);
        int trails;
        int steps;
    } cases[] = {
        {"asw", StartAswBoneTrail, 1, 70},
        {"weapon", [](smUNIT* u) { StartWeaponBoneTrail(u, 90); }, 1, 90},
        {"fingers", [](smUNIT* u) { StartFingerTrails(u, 70); }, 3, 70},
        {"tail", [](smUNIT* u) { StartTailTrails(u, 90); }, 2, 90},
        {"wings", [](smUNIT* u) { StartWingTrails(u, 200); }, 4, 200},
        {"gho", [](smUNIT* u) { StartGhoBoneTrail(u, 70); }, 1, 70},
        {"devil bird type 0", [](smUNIT* u) { StartDevilBirdTrail(u, 0); }, 1, 30},
        {"devil bird type 3", [](smUNIT* u) { StartDevilBirdTrail(u, 3); }, 0, 0},
        {"devil bird type -1", [](smUNIT* u) { StartDevilBirdTrail(u, -1); }, 0, 0},
        {"devil bird, all", StartDevilBirdTrails, 3, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start(monster.get());
        const auto trails = All<cAssaMotionBlur>();
        EXPECT_EQ(int(trails.size()), c.trails);
        for (const cAssaMotionBlur* t : trails)
            EXPECT_EQ(t->Duration, c.steps);
        c.start(nullptr);
        EXPECT_EQ(int(All<cAssaMotionBlur>().size()), c.trails) << "a null unit makes nothing";
        ClearTable();
    }
    StartWeaponBoneTrail(monster.get(), 70);
    EXPECT_FLOAT_EQ(All<cAssaMotionBlur>().at(0)->BoneScale, 1.5f);
}

TEST_F(MonsterBoneTrailsTest, TheWingTrailsMeetAtTheMiddleBones) {
    AddBones({"Bip01 Rwing01", "Bip01 Rwing02", "Bip01 Rwing03", "Bip01 Lwing01", "Bip01 Lwing02",
              "Bip01 Lwing03"});
    StartWingTrails(monster.get(), 70);
    const auto trails = All<cAssaMotionBlur>();
    ASSERT_EQ(trails.size(), 4u);
    EXPECT_EQ(trails[0]->Bone2, trails[1]->Bone1);
    EXPECT_STREQ(trails[0]->Bone2->name, "Bip01 Rwing02");
    EXPECT_EQ(trails[2]->Bone2, trails[3]->Bone1);
    EXPECT_STREQ(trails[2]->Bone2->name, "Bip01 Lwing02");
}

} // namespace
} // namespace live_effect_test
