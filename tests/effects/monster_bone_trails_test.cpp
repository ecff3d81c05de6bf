// The bone trails: the pairs each starter joins, the wing trails meeting at the middle bones, the
// Devil Bird's types and a trail that ends after its steps.
#include "monster_fixture.h"

#include "effects/skill/trails.h"
#include "effects/starters/monster_starters.h"

#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace live_effect_test {
namespace {

class MonsterBoneTrailsTest : public MonsterFixture {
  protected:
    // Named bones on the body model (which owns them), so that the trails find them.
    void AddBones(std::initializer_list<const char*> names) {
        // The meshes are never deleted here, since the body model owns them. Names passed in are
        // copied into the mesh, so the caller's strings need to live only for the call.
        for (const char* name : names) {
            auto* bone = new smMESH();
            std::strcpy(bone->name, name);
            Mat256Identity(bone->nodeMatrix);
            body.AddMesh(bone);
        }
    }
};

TEST_F(MonsterBoneTrailsTest, EachStarterMakesItsPairs) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Pairs are listed in the order in which the starter makes its trails, because they are
    // compared by index, and steps is the Duration expected of each one. An empty list means that
    // the starter makes nothing, and steps is then not looked at.
    const struct Case {
        const char* name;
        void (*start)(smUNIT*);
        Pairs pairs;
        int steps;
    } cases[] = {
        {"asw", StartAswBoneTrail, {{"Bip01 asw", "Bip01 asw01"}}, 70},
        {"weapon", [](smUNIT* u) { StartWeaponBoneTrail(u, 90); }, {{"Bip01 Wapon01", "Bip01 Wapon02"}}, 90},
        {"fingers",
         [](smUNIT* u) { StartFingerTrails(u, 70); },
         {{"Bip01 Hand", "Bip01 Fin03"}, {"Bip01 Hand", "Bip01 Fin02"}, {"Bip01 Hand", "Bip01 Fin01"}},
         70},
        {"tail",
         [](smUNIT* u) { StartTailTrails(u, 90); },
         {{"Bip01 Tale01", "Bip01 Tale02"}, {"Bip01 Tale02", "Bip01 Tale03"}},
         90},
        {"wings",
         [](smUNIT* u) { StartWingTrails(u, 200); },
         {{"Bip01 Rwing03", "Bip01 Rwing02"},
          {"Bip01 Rwing02", "Bip01 Rwing01"},
          {"Bip01 Lwing03", "Bip01 Lwing02"},
          {"Bip01 Lwing02", "Bip01 Lwing01"}},
         200},
        {"gho", [](smUNIT* u) { StartGhoBoneTrail(u, 70); }, {{"Bip01gho01", "Bip01gho02"}}, 70},
        {"devil bird type 0",
         [](smUNIT* u) { StartDevilBirdTrail(u, 0); },
         {{"Bip01 handbone01", "Bip01 handbone02"}},
         30},
        {"devil bird type 3", [](smUNIT* u) { StartDevilBirdTrail(u, 3); }, {}, 0},
        {"devil bird type -1", [](smUNIT* u) { StartDevilBirdTrail(u, -1); }, {}, 0},
        {"devil bird, all",
         StartDevilBirdTrails,
         {{"Bip01 handbone01", "Bip01 handbone02"},
          {"Bip01 wingbong01", "Bip01 wingbong03"},
          {"Bip01 wingbong02", "Bip01 wingbong04"}},
         30},
    };
    // Every bone the table names is on the model, so a trail that names another finds none.
    std::set<std::string> bones;
    // A set is used because names repeat, as "Bip01 Hand" does in three pairs, and one bone of
    // each name is enough.
    for (const Case& c : cases)
        for (const auto& p : c.pairs)
            bones.insert({p.first, p.second});
    for (const std::string& b : bones)
        AddBones({b.c_str()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start(monster.get());
        // The lookup walks the effect table slot by slot, so matching by index relies on the table
        // being empty when the starter runs.
        const auto trails = All<cAssaMotionBlur>();
        ASSERT_EQ(trails.size(), c.pairs.size());
        for (size_t i = 0; i < trails.size(); ++i) {
            EXPECT_EQ(trails[i]->Duration, c.steps);
            // These two stop the test rather than go on, since the names are read through the
            // pointers just below.
            ASSERT_NE(trails[i]->Bone1, nullptr) << i;
            ASSERT_NE(trails[i]->Bone2, nullptr) << i;
            EXPECT_EQ(trails[i]->Bone1->name, c.pairs[i].first) << i;
            EXPECT_EQ(trails[i]->Bone2->name, c.pairs[i].second) << i;
        }
        // The trails of the first call are still in the table, so an unchanged count shows that
        // the null call added none.
        c.start(nullptr);
        EXPECT_EQ(All<cAssaMotionBlur>().size(), c.pairs.size()) << "a null unit makes nothing";
        // Without this the next case would also count the trails of this one.
        ClearTable();
    }
    // The loop left the table empty, so the first trail found is the one made here.
    StartWeaponBoneTrail(monster.get(), 70);
    EXPECT_FLOAT_EQ(All<cAssaMotionBlur>().at(0)->BoneScale, 1.5f);
}

TEST_F(MonsterBoneTrailsTest, TheWingTrailsMeetAtTheMiddleBones) {
    AddBones({"Bip01 Rwing01", "Bip01 Rwing02", "Bip01 Rwing03", "Bip01 Lwing01", "Bip01 Lwing02",
              "Bip01 Lwing03"});
    StartWingTrails(monster.get(), 70);
    const auto trails = All<cAssaMotionBlur>();
    ASSERT_EQ(trails.size(), 4u);
    // This compares the mesh pointers, so both trails must hold the very same bone and not just
    // two of one name. Trails 0 and 1 are the right wing, 2 and 3 the left, each running from bone
    // 03 over 02 to 01.
    EXPECT_EQ(trails[0]->Bone2, trails[1]->Bone1);
    EXPECT_STREQ(trails[0]->Bone2->name, "Bip01 Rwing02");
    EXPECT_EQ(trails[2]->Bone2, trails[3]->Bone1);
    EXPECT_STREQ(trails[2]->Bone2->name, "Bip01 Lwing02");
}

} // namespace
} // namespace live_effect_test
