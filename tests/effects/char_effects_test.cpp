// Effects bound to characters: the table that lets a new shield or hawk replace the old one of
// the same character, the shields by code, and what a refused call leaves alone.
#include "recipe_fixture.h"

#include "effects/master/aura_starters.h"
#include "effects/objects/char_effects.h"
#include "effects/objects/effect_birds.h"
#include "effects/objects/effect_model.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/effect_shields.h"
#include "skills/companion_skill_tables.h"
#include "support/guards.h"
#include "units/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace effect_test {
namespace {

// The hawk's code, for the one bird in these tests that enters the character table; the two falcon
// codes stay out of it.
constexpr int kBoundHawk = 0x4010001;

// A bound effect that notes each Stop asked of it (a hawk finishing its lap).
class StoppableEffect : public HoEffectObject {
  public:
    // Marked live by hand, since no Start is run on it, so that the table's lookups take it for a
    // running effect.
    explicit StoppableEffect(int effectCode) {
        code = effectCode;
        live = 1;
    }
    void Stop() override { ++stops; }
    int stops = 0;
};

// Gives two characters, hero and other, an empty binding table and the shield animations. A test
// calls CreateCharEffect, which fills the first free group, and then reads that group's members
// beside the table's entries. Groups fill in call order, so groups[0] is the first call's,
// groups[1] the second's.
class CharEffectsTest : public RecipeFixture {
  protected:
    // Two keys that outlast any test: the band holds its look and blend.
    static constexpr const char* kSlowKeys =
        "StartBlendValue=100\nImageNum=0,1\nDelay=1000,1000\nBlendValue=255,255\n";
    // These guards are members, so they take hold of the globals before SetUp changes them and
    // keep them until the fixture is destroyed.
    testing_support::ScopedValue<int32_t> shieldSteps{ShieldEffectSteps, 0};
    testing_support::ScopedBytes<decltype(CharEffectTable)> table{CharEffectTable};
    testing_support::ScopedBytes<decltype(EffectObjects.endFrames)> ends{EffectObjects.endFrames};
    smUNIT hero;
    smUNIT other;

    void SetUp() override {
        RecipeFixture::SetUp();
        ClearCharEffectTable();
        // The two ids must differ: a table entry belongs to a character by its id as well as by
        // its pointer. Both carry the status bits of both shields, so a shield has no reason to
        // end for want of its state.
        for (auto [u, id] : {std::pair{&hero, 7u}, std::pair{&other, 9u}}) {
            u->inUse = 1;
            u->serverId = id;
            u->statusBits = SHIELD_STATUS_BAND | SHIELD_STATUS_SPARKS;
            u->stageSlot = -1;
        }
        // Distinct last frames, so that a bird given another model's shows it.
        EffectObjects.endFrames[HAWK_MODEL_SLOT] = 120;
        EffectObjects.endFrames[FALCON_MODEL_SLOT] = 210;
        EffectObjects.endFrames[GOLDEN_FALCON_MODEL_SLOT] = 130;
        // The shield starts look these animations up by name, so they must be loaded before a test
        // makes a shield.
        LoadAnimation("Shield1", kSlowKeys);
        LoadAnimation("Shield2", kSlowKeys);
        LoadAnimation("ShieldParticle1", kSlowKeys);
    }
    // An entry holds a handle, not a pointer. FindEffect gives null for an empty entry and for a
    // deleted effect, so what comes back can be read without touching freed memory.
    static std::vector<HoEffectObject*> Bound() {
        std::vector<HoEffectObject*> out;
        for (const CharEffectEntry& e : CharEffectTable)
            if (HoEffectObject* effect = FindEffect(e.effect)) out.push_back(effect);
        return out;
    }
    // A group also has empty places and may hold members of other types; the cast turns both into
    // null, and they are skipped.
    static std::vector<const HoEffectShield*> Shields(const EffectObjectGroup& g) {
        std::vector<const HoEffectShield*> out;
        for (HoEffectObject* m : g.members)
            if (const auto* s = dynamic_cast<const HoEffectShield*>(m)) out.push_back(s);
        return out;
    }
};

TEST_F(CharEffectsTest, ShieldsByClassWithTheirPhasesRadiiAndDelays) {
    // The class changes the band alone: class 4 adds a third shield, at tilt 2048 and with a delay
    // of 10. The sparks keep two shields for class 4 and are not bound, so a later call does not
    // replace them.
    const struct {
        int code, classCode;
        std::vector<int> tilts, radii, delays;
        size_t bound;
    } cases[] = {
        {SHIELD_KIND_BAND, 3, {512, 3584}, {3500, 3000}, {0, 8}, 2},
        {SHIELD_KIND_BAND, 4, {512, 3584, 2048}, {3500, 3000, 3000}, {0, 8, 10}, 3},
        {SHIELD_KIND_SPARKS, 4, {512, 3584}, {3500, 3000}, {0, 8}, 0},
    };
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        ClearCharEffectTable();
        hero.smCharInfo.classCode = c.classCode;
        EXPECT_EQ(StartCharEffectObject(0, 0, 0, 0, 0, 0, &hero, c.code, 5), 1);
        const EffectObjectGroup& g = EffectObjects.groups[0];
        const auto shields = Shields(g);
        // The sizes must agree before the loop below uses one index for the shields and for the
        // expected lists.
        ASSERT_EQ(shields.size(), c.tilts.size()) << c.code << " class " << c.classCode;
        for (size_t i = 0; i < shields.size(); ++i) {
            EXPECT_EQ(shields[i]->code, c.code);
            EXPECT_EQ(shields[i]->kind, c.code);
            EXPECT_EQ(shields[i]->tilt, c.tilts[i]);
            EXPECT_FLOAT_EQ(shields[i]->offset[2], float(c.radii[i]));
            EXPECT_EQ(shields[i]->live, 1);
        }
        EXPECT_EQ(Delays(g), c.delays);
        EXPECT_EQ(Bound().size(), c.bound) << c.code;
        // The code is not reset between the cases, and after the sparks it still reads as the
        // band's, so that call did not put its own code there.
        EXPECT_EQ(hero.areaSkillCode, SHIELD_KIND_BAND);
    }
}

TEST_F(CharEffectsTest, ASecondShieldCallReplacesTheFirstOfTheSameCharacterOnly) {
    ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &other, SHIELD_KIND_BAND, 1), 1);
    ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, SHIELD_KIND_BAND, 1), 1);
    // Kept before the second call. Replaced shields are only marked as not live, so these pointers
    // can still be read until the manager's next step clears the group.
    const auto first = Shields(EffectObjects.groups[1]);
    ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, SHIELD_KIND_BAND, 2), 1);
    const auto second = Shields(EffectObjects.groups[2]);
    for (const HoEffectShield* s : first)
        EXPECT_EQ(s->live, 0) << "the first call's shields end";
    for (const HoEffectShield* s : Shields(EffectObjects.groups[0]))
        EXPECT_EQ(s->live, 1) << "another character's shields stay";
    const auto bound = Bound();
    // Two shields of the other character and two of the hero's second call; the first call's pair
    // has left the table.
    ASSERT_EQ(bound.size(), 4u);
    for (const HoEffectShield* s : second)
        EXPECT_NE(std::find(bound.begin(), bound.end(), s), bound.end());
    EffectObjects.Main();
    EXPECT_EQ(EffectObjects.groups[1].active, 0) << "the ended shields' group clears";
}

TEST_F(CharEffectsTest, WithoutAFreeGroupNothingChanges) {
    ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, SHIELD_KIND_BAND, 1), 1);
    // Just the first group, with the running shields, is left as it was, so no call below can find
    // room.
    AllGroupsBusy(1);
    for (int code : {SHIELD_KIND_BAND, SHIELD_KIND_SPARKS, kBoundHawk, 0x4020002, 0x4040002})
        EXPECT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, code, 1), 0) << code;
    // The search for a free group must come before the old shields are ended. In the other order a
    // refused call would take the character's shields away and give nothing back.
    for (const HoEffectShield* s : Shields(EffectObjects.groups[0]))
        EXPECT_EQ(s->live, 1);
    EXPECT_EQ(Bound().size(), 2u);
}

TEST_F(CharEffectsTest, AHawkOutsideLevels1To10IsRefusedAndTheRunningOneStays) {
    ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, kBoundHawk, 5), 1);
    auto* hawk = dynamic_cast<HoEffectPatHawk*>(EffectObjects.groups[0].members[0]);
    ASSERT_NE(hawk, nullptr);
    // One below and one above the accepted levels. The refusal must come before the old hawk is
    // sent off, which its loopCount shows: it stays at 9, the laps of level 5.
    for (int v : {0, 11}) {
        EXPECT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, kBoundHawk, v), 0) << v;
        EXPECT_EQ(hawk->loopCount, 9) << v;
        EXPECT_EQ(EffectObjects.groups[1].active, 0) << v << ": nothing made";
    }
    EXPECT_EQ(Bound(), (std::vector<HoEffectObject*>{hawk}));
    EXPECT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &other, kBoundHawk, 5), 1);
    EXPECT_EQ(hawk->loopCount, 9) << "another character's call";
    EXPECT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, kBoundHawk, 5), 1);
    // A replaced hawk is not ended at once as a shield is: its laps drop to 0 while it stays live,
    // and it leaves the table straight away, so the new hawk can take its place there.
    EXPECT_EQ(hawk->loopCount, 0) << "it finishes its lap and leaves";
    EXPECT_EQ(hawk->live, 1);
    const auto bound = Bound();
    EXPECT_EQ(bound.size(), 2u) << "the other character's hawk and the new one";
    EXPECT_EQ(std::find(bound.begin(), bound.end(), hawk), bound.end()) << "its entry is emptied";
}

TEST_F(CharEffectsTest, AFullTableLeavesTheEffectRunningButUnbound) {
    // The fillers belong to this vector and not to the manager, so the test decides when they are
    // deleted.
    std::vector<std::unique_ptr<StoppableEffect>> fillers;
    for (int i = 0; i < CHAR_EFFECT_MAX; ++i) {
        fillers.push_back(std::make_unique<StoppableEffect>(kBoundHawk));
        ASSERT_TRUE(AddCharEffect(fillers.back().get(), &other));
    }
    ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, SHIELD_KIND_BAND, 1), 1);
    for (const HoEffectShield* s : Shields(EffectObjects.groups[0]))
        EXPECT_EQ(s->live, 1);
    EXPECT_EQ(Bound().size(), size_t(CHAR_EFFECT_MAX));
    // Nothing is taken out of the table here. The handles of the deleted fillers just stop finding
    // an effect, which is what lets an entry outlast its effect without harm.
    fillers.clear();
    EXPECT_TRUE(Bound().empty()) << "deleted effects read as gone";
}

TEST_F(CharEffectsTest, AnEntryWhoseCharacterSlotPassedToAnotherUnitIsNotThatUnits) {
    auto* hawk = new StoppableEffect(kBoundHawk);
    // The placed effect belongs to the manager from here on, so the test does not delete it.
    ASSERT_TRUE(effect_recipes::PlaceUnsorted(hawk));
    ASSERT_TRUE(AddCharEffect(hawk, &hero));
    // The same unit record now stands for another character. The pointer in the entry still
    // matches but the id does not, so the lookup finds nothing, and the new hawk below sends no
    // Stop to the old one.
    hero.serverId = 8;
    EXPECT_EQ(CharEffectOf(CharEffectTable[0], &hero, kBoundHawk), nullptr);
    EXPECT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, kBoundHawk, 5), 1);
    EXPECT_EQ(hawk->stops, 0);
}

TEST_F(CharEffectsTest, LoadingTheEffectDataEmptiesTheTable) {
    auto* hawk = new StoppableEffect(kBoundHawk);
    ASSERT_TRUE(effect_recipes::PlaceUnsorted(hawk));
    ASSERT_TRUE(AddCharEffect(hawk, &hero));
    // Emptying the table cuts the bindings without stopping or deleting any effect, so a cleared
    // effect runs on but can no longer be replaced.
    ClearCharEffectTable();
    EXPECT_TRUE(Bound().empty());
    EXPECT_EQ(EffectObjects.unsorted[0], hawk) << "the effect itself runs on";
}

TEST_F(CharEffectsTest, AHawkCirclesItsCharacterForTheLevelsLapsAndIsBound) {
    // Every level of the hawk's table: its laps are the level and 4.
    for (int v = 1; v <= 10; ++v) {
        EffectObjects.DeleteAll();
        ClearCharEffectTable();
        // Reset for each level, so that the code read below was written by this call and not by
        // the one before.
        hero.areaSkillCode = 0;
        ASSERT_EQ(EffectObjects.CreateCharEffect(100, 200, 300, 0, 1024, 0, &hero, kBoundHawk, v), 1) << v;
        const EffectObjectGroup& g = EffectObjects.groups[0];
        const auto* hawk = dynamic_cast<const HoEffectPatHawk*>(g.members[0]);
        ASSERT_NE(hawk, nullptr) << v;
        EXPECT_EQ(hawk->code, kBoundHawk);
        EXPECT_EQ(hawk->live, 1);
        // The table is indexed by the level itself, from 1, and the second check pins its rows:
        // level 1 gives 5 laps, level 10 gives 14.
        EXPECT_EQ(hawk->loopCount, CompanionSkillTables.hawkValues[v]) << v;
        EXPECT_EQ(hawk->loopCount, v + 4) << v;
        // The last frame set for the hawk's own model slot; 210 or 130 here would mean that a
        // falcon's slot was used.
        EXPECT_EQ(hawk->endFrame, 120);
        EXPECT_EQ(hawk->owner, &hero);
        EXPECT_EQ(hero.areaSkillCode, kBoundHawk) << "the code is set before the start";
        EXPECT_EQ(Delays(g), (std::vector<int>{5}));
        EXPECT_EQ(Bound(), (std::vector<HoEffectObject*>{g.members[0]})) << v;
    }
}

// The levels differ, 8 and then 3, so a weaker hawk also takes the place of a stronger one.
TEST_F(CharEffectsTest, ANewHawkSendsTheOldOneOffAfterItsLap) {
    ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, kBoundHawk, 8), 1);
    auto* first = dynamic_cast<HoEffectPatHawk*>(EffectObjects.groups[0].members[0]);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, kBoundHawk, 3), 1);
    EXPECT_EQ(first->loopCount, 0) << "this lap is its last";
    EXPECT_EQ(first->live, 1) << "it flies on until the lap ends";
    HoEffectObject* second = EffectObjects.groups[1].members[0];
    EXPECT_EQ(Bound(), (std::vector<HoEffectObject*>{second}));
}

TEST_F(CharEffectsTest, AHawkThatEndsByItselfLeavesTheTable) {
    ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, kBoundHawk, 1), 1);
    ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &other, kBoundHawk, 1), 1);
    auto* hawk = dynamic_cast<HoEffectPatHawk*>(EffectObjects.groups[0].members[0]);
    ASSERT_NE(hawk, nullptr);
    ASSERT_EQ(Bound().size(), 2u);
    hawk->loopCount = 1;
    // Puts the hawk on the last frame of its last lap, so a single step ends it. Main is called on
    // the hawk alone, so the manager does not clear the group and the pointer stays readable.
    hawk->frame = hawk->endFrame * EFFECT_MODEL_FRAME;
    hawk->Main();
    EXPECT_EQ(hawk->live, 0);
    // The hawk clears the character's code when it ends, and takes out just its own entry.
    EXPECT_EQ(hero.areaSkillCode, 0);
    EXPECT_EQ(Bound(), (std::vector<HoEffectObject*>{EffectObjects.groups[1].members[0]}))
        << "only the other character's hawk stays bound";
    // A new hawk for the character finds no old one to send off.
    ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, kBoundHawk, 1), 1);
    // The other character's hawk and the new one.
    EXPECT_EQ(Bound().size(), 2u);
}

TEST_F(CharEffectsTest, ModelAnimationStartsRefuseALiveEffectAndKeepItsStart) {
    smMODEL* hawkModels[2] = {EffectObjects.models[HAWK_SKELETON_SLOT],
                              EffectObjects.models[HAWK_MODEL_SLOT]};
    // A falcon stands over its character: the characters stand where the starts' points are.
    hero.pX = 1000;
    other.pX = 9000;
    // Each row brings its own start, so one loop can drive four signatures. The lambdas capture
    // nothing, which is what lets them turn into plain function pointers. The pattern has no
    // character, so its owner reader is null and that check is skipped.
    const struct {
        const char* name;
        std::unique_ptr<HoEffectObject> effect;
        int (*start)(HoEffectObject&, int x, smUNIT* character, smMODEL* const* models);
        const smUNIT* (*owner)(const HoEffectObject&);
    } cases[] = {
        {"pattern", std::make_unique<HoEffectPat>(),
         [](HoEffectObject& e, int x, smUNIT*, smMODEL* const* m) {
             return static_cast<HoEffectPat&>(e).Start(x, 0, 0, 0, 0, 0, m[1], 100);
         },
         nullptr},
        {"hawk", std::make_unique<HoEffectPatHawk>(),
         [](HoEffectObject& e, int x, smUNIT* c, smMODEL* const* m) {
             return static_cast<HoEffectPatHawk&>(e).Start(x, 0, 0, 0, 0, 0, m[0], m[1], c, 5);
         },
         [](const HoEffectObject& e) -> const smUNIT* {
             return static_cast<const HoEffectPatHawk&>(e).owner;
         }},
        {"falcon", std::make_unique<HoEffectPatFalcon>(),
         [](HoEffectObject& e, int x, smUNIT* c, smMODEL* const* m) {
             return static_cast<HoEffectPatFalcon&>(e).Start(x, 0, 0, 0, 0, 0, m[0], m[1], c, 5);
         },
         [](const HoEffectObject& e) -> const smUNIT* {
             return static_cast<const HoEffectPatFalcon&>(e).owner;
         }},
        {"golden falcon", std::make_unique<HoEffectPatFalcon>(),
         [](HoEffectObject& e, int x, smUNIT* c, smMODEL* const* m) {
             return static_cast<HoEffectPatFalcon&>(e).StartGolden(x, 0, 0, 0, 0, 0, m[0], m[1], c, 45);
         },
         [](const HoEffectObject& e) -> const smUNIT* {
             return static_cast<const HoEffectPatFalcon&>(e).owner;
         }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.start(*c.effect, 1000, &hero, hawkModels), 1) << c.name;
        // The first start made the effect live, so this one must return 0 before it writes
        // anything: the position and the character are those of the first call.
        EXPECT_EQ(c.start(*c.effect, 9000, &other, hawkModels), 0) << c.name;
        EXPECT_FLOAT_EQ(c.effect->position[0], 1000.0f) << c.name;
        if (c.owner)
            EXPECT_EQ(c.owner(*c.effect), &hero) << c.name << ": the refused start keeps its character";
    }
}

TEST_F(CharEffectsTest, FalconsTakeThePlainFalconsLastFrameAndStayUnbound) {
    // For the plain falcon the value is a level index, so 0 gives 120 and 9 gives 300, each times
    // 70 steps. For the golden one the value is the time itself: 45 gives 45 * 70 = 3150.
    const struct {
        int code, v, duration;
    } cases[] = {{0x4020002, 0, 120 * 70}, {0x4020002, 9, 300 * 70}, {0x4040002, 45, 45 * 70}};
    for (const auto& c : cases) {
        EffectObjects.DeleteAll();
        hero.areaSkillCode = 0;
        ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, c.code, c.v), 1) << c.code;
        const EffectObjectGroup& g = EffectObjects.groups[0];
        const auto* falcon = dynamic_cast<const HoEffectPatFalcon*>(g.members[0]);
        ASSERT_NE(falcon, nullptr) << c.code;
        EXPECT_EQ(falcon->code, c.code);
        EXPECT_EQ(falcon->live, 1) << c.code;
        EXPECT_EQ(falcon->duration, c.duration) << c.code << " v " << c.v;
        // Both codes read the plain falcon's slot, 210, though the golden model's slot holds 130.
        EXPECT_EQ(falcon->endFrame, 210) << c.code;
        EXPECT_EQ(hero.areaSkillCode, c.code);
        EXPECT_EQ(Delays(g), (std::vector<int>{0}));
        EXPECT_TRUE(Bound().empty()) << c.code;
    }
}

// The falcon's tables row by row: its duration in steps and its pair of values by level index.
TEST_F(CharEffectsTest, EachFalconLevelTakesItsRowOfTheFalconTables) {
    for (int level = 0; level < 10; ++level) {
        EffectObjects.DeleteAll();
        ASSERT_EQ(EffectObjects.CreateCharEffect(0, 0, 0, 0, 0, 0, &hero, 0x4020002, level), 1) << level;
        const auto* falcon = dynamic_cast<const HoEffectPatFalcon*>(EffectObjects.groups[0].members[0]);
        ASSERT_NE(falcon, nullptr) << level;
        // The rows rise evenly: level 0 gives 8400 steps and the pair 10 and 36, level 9 gives
        // 21000 steps with 28 and 72. The level is an index from 0 here, while the hawk's starts
        // at 1.
        EXPECT_EQ(falcon->duration, (120 + 20 * level) * 70) << level;
        EXPECT_EQ(falcon->colours[0], 10 + 2 * level) << level;
        EXPECT_EQ(falcon->colours[1], 36 + 4 * level) << level;
        EXPECT_EQ(falcon->stepValue, 70) << level;
    }
}

// The archer's cast binds its falcon to the unit with the skill's value.
TEST_F(CharEffectsTest, TheGoldenFalconCastSendsAGoldenFalconWithItsValue) {
    EffectObjects.DeleteAll();
    // Cleared so that the code checked at the end can only have come from this cast, which must
    // give the same code and duration as the direct call with 45.
    hero.areaSkillCode = 0;
    ASSERT_EQ(StartGoldenFalconEffect(&hero, 45), 1);
    const auto* falcon = dynamic_cast<const HoEffectPatFalcon*>(EffectObjects.groups[0].members[0]);
    ASSERT_NE(falcon, nullptr);
    EXPECT_EQ(falcon->code, 0x4040002);
    EXPECT_EQ(falcon->duration, 45 * 70);
    EXPECT_EQ(hero.areaSkillCode, 0x4040002);
}

} // namespace
} // namespace effect_test
