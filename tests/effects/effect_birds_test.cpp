// The companion birds: the hawk's laps, its centre for the area skill and what makes it leave;
// the falcon's seven states with a scripted owner and target, the shared counters of two falcons,
// its leaving in a town, at its time's end or when its owner goes, and the golden falcon's glow.
#include "recipe_fixture.h"

#include "effects/objects/effect_birds.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/particle_script_store.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "support/guards.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace effect_test {
namespace {

// A bird writes its own code into its owner's areaSkillCode when it starts, and the tests compare
// the two to see whether the owner still belongs to it.
constexpr int kBirdHawk = 0x4010001;
constexpr int kFalcon = 0x4020002;
constexpr int kGolden = 0x4040002;
// Counted in model frames; the hawk's own frame counter is finer, so the tests multiply this by
// EFFECT_MODEL_FRAME.
constexpr int kHawkEnd = 120;

// The pointers serve for comparison only. The birds belong to the tests, so the list is emptied
// around each test and does not keep addresses of birds already freed.
std::vector<HoEffectObject*> EndedBirds;
// Installed as BoundEffectEnded, a plain function pointer that can carry no state, which is why
// the list it fills stands outside the fixture.
void NoteEnded(HoEffectObject* e) {
    EndedBirds.push_back(e);
}

// Supplies an owner and a target unit, a town in field slot 0 and an attack motion. A test scripts
// a bird by changing the units' fields between calls of Main, with no game loop running. The
// guards cover the state falcons share and the hook called when a bird ends.
class EffectBirdsTest : public RecipeFixture {
  protected:
    std::unique_ptr<smUNIT> owner = std::make_unique<smUNIT>();
    std::unique_ptr<smUNIT> target = std::make_unique<smUNIT>();
    testing_support::ScopedBytes<FalconShared> falcons{FalconState};
    testing_support::ScopedValue<void (*)(HoEffectObject*)> ended{BoundEffectEnded, NoteEnded};
    testing_support::ScopedBytes<decltype(PlayStagePair.field)> fields{PlayStagePair.field};
    testing_support::ScopedValue<smUNIT*> player{PlayerUnit, nullptr};
    sFIELD town{};
    smMOTIONDEF attack{};

    void SetUp() override {
        RecipeFixture::SetUp();
        FalconState = {};
        EndedBirds.clear();
        for (smUNIT* u : {owner.get(), target.get()}) {
            u->inUse = 1;
            // Slot -1 puts the unit on no field, so nothing counts as a town until a test sets the
            // slot to 0, where the town is stored below.
            u->stageSlot = -1;
        }
        // A bird knows its owner by this number as well as by the unit itself; tests change it to
        // 99 to act as if the slot had passed to another unit.
        owner->serverId = 5;
        owner->pX = 10000;
        owner->pZ = 20000;
        target->serverId = 6;
        target->pX = 30000;
        target->pZ = 20000;
        target->smCharInfo.life = 100;
        town.FieldType = FIELD_TYPE_TOWN;
        PlayStagePair.field[0] = &town;
        attack.stateCode = MOTION_STATE_ATTACK;
        for (const char* name : {"Skill3ArcherGoldenFalcon1", "Skill3ArcherGoldenFalcon2"})
            Script(name);
    }
    void TearDown() override {
        EndedBirds.clear();
        RecipeFixture::TearDown();
    }
    // The birds' flashes are counted through the groups they occupy, one for each flash.
    static int BusyGroups() {
        int n = 0;
        for (const EffectObjectGroup& g : EffectObjects.groups)
            n += g.active != 0;
        return n;
    }
    std::unique_ptr<HoEffectPatHawk> Hawk(int laps) {
        auto h = std::make_unique<HoEffectPatHawk>();
        h->SetCode(kBirdHawk);
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns the bird.
        EXPECT_EQ(h->Start(0, 0, 0, 0, 0, 0, nullptr, nullptr, owner.get(), laps), 1);
        // Set after Start so that the end lies at a known frame, whatever Start put there.
        h->endFrame = kHawkEnd;
        return h;
    }
    std::unique_ptr<HoEffectPatFalcon> Falcon(int code = kFalcon) {
        auto f = std::make_unique<HoEffectPatFalcon>();
        f->SetCode(code);
        // The last argument differs in meaning: the golden start takes the time itself, so 60
        // gives 60 * 70 = 4200 steps, while the ordinary one takes a level, and level 0 gives 120
        // * 70 = 8400.
        const int started = code == kGolden
                                ? f->StartGolden(0, 0, 0, 0, 0, 0, nullptr, nullptr, owner.get(), 60)
                                : f->Start(0, 0, 0, 0, 0, 0, nullptr, nullptr, owner.get(), 0);
        EXPECT_EQ(started, 1);
        return f;
    }
    // Steps the bird until the state is reached, at most `limit` steps: the steps taken, or -1.
    static int StepUntil(HoEffectPatFalcon& f, int state, int limit = 2000) {
        // At least one step is taken even if the bird is already in the wanted state. A bird that
        // dies first and one that runs out of steps both give -1, so callers need only check for a
        // result above 0.
        for (int i = 1; i <= limit; ++i) {
            f.Main();
            if (f.state == state) return i;
            if (!f.live) return -1;
        }
        return -1;
    }
};

TEST_F(EffectBirdsTest, TheHawkBindsItselfToItsOwnerAndMarksTheAreaCentre) {
    auto hawk = Hawk(3);
    EXPECT_EQ(owner->areaSkillCode, kBirdHawk);
    EXPECT_EQ(hawk->frame, 159);
    EXPECT_EQ(hawk->loopCount, 3);
    hawk->Main();
    EXPECT_EQ(BusyGroups(), 2) << "the flashes 200 and 1350 in its first model frame";
    // The first step brings the hawk over its owner but leaves the area centre unset; the second
    // writes it.
    EXPECT_EQ(owner->areaSkillX, 0);
    EXPECT_EQ(owner->areaSkillZ, 0);
    EXPECT_FLOAT_EQ(hawk->position[0], 10000.0f) << "back over its owner";
    hawk->Main();
    EXPECT_EQ(owner->areaSkillX, 10000);
    EXPECT_EQ(BusyGroups(), 2) << "no flash after the first model frame";
}

TEST_F(EffectBirdsTest, TheHawkFlysItsLapsThenLeavesWithItsFlashes) {
    auto hawk = Hawk(3);
    // Placing the frame just short of the lap's end saves stepping through the whole lap. It also
    // skips the first model frame, so the arrival flashes do not appear and the two counted at the
    // end are those of leaving.
    hawk->frame = 14380;
    hawk->Main();
    EXPECT_EQ(hawk->frame, 4800) << "one more lap";
    EXPECT_EQ(hawk->loopCount, 2);
    hawk->frame = 14380;
    hawk->Main();
    EXPECT_EQ(hawk->loopCount, 1);
    // With one lap left the frame is not sent back to 4800; it simply advances by 60, from 14380
    // to 14440.
    hawk->frame = 14380;
    hawk->Main();
    EXPECT_EQ(hawk->frame, 14440) << "the laps are used up: on to the end";
    hawk->frame = kHawkEnd * EFFECT_MODEL_FRAME;
    hawk->Main();
    EXPECT_EQ(hawk->live, 0);
    EXPECT_EQ(BusyGroups(), 2) << "the two flashes";
    EXPECT_EQ(owner->areaSkillCode, 0);
    ASSERT_EQ(EndedBirds.size(), 1u);
    EXPECT_EQ(EndedBirds[0], hawk.get());
}

TEST_F(EffectBirdsTest, WhatMakesTheHawkFinishItsLap) {
    const struct {
        const char* name;
        void (*change)(smUNIT&, HoEffectPatHawk&);
        // The value after one step: 5 means the hawk flies on, 1 means the present lap is its
        // last. It finishes that lap and does not vanish at once.
        int loopCount;
    } cases[] = {
        {"nothing", [](smUNIT&, HoEffectPatHawk&) {}, 5},
        {"another skill", [](smUNIT& u, HoEffectPatHawk&) { u.areaSkillCode = 0x1010003; }, 1},
        {"a town", [](smUNIT& u, HoEffectPatHawk&) { u.stageSlot = 0; }, 1},
        {"Stop", [](smUNIT&, HoEffectPatHawk& h) { h.Stop(); }, 1},
    };
    for (const auto& c : cases) {
        // Undoes the previous case's change before the next hawk starts and binds the owner again.
        owner->areaSkillCode = 0;
        owner->stageSlot = -1;
        auto hawk = Hawk(5);
        c.change(*owner, *hawk);
        hawk->Main();
        EXPECT_EQ(hawk->loopCount, c.loopCount) << c.name;
    }
    // Another skill keeps its code when the hawk leaves.
    auto hawk = Hawk(1);
    // Changed after the start, which would otherwise overwrite it with the hawk's own code.
    owner->areaSkillCode = 0x1010003;
    hawk->frame = kHawkEnd * EFFECT_MODEL_FRAME;
    hawk->Main();
    EXPECT_EQ(owner->areaSkillCode, 0x1010003);
}

TEST_F(EffectBirdsTest, AHawkWhoseOwnerIsGoneEndsAtItsNextStep) {
    // The owner can go in two ways: its slot is freed, or the slot stays in use under another
    // number. Both must end the hawk.
    for (bool freed : {false, true}) {
        auto hawk = Hawk(5);
        if (freed)
            owner->inUse = 0;
        else
            owner->serverId = 99; // the slot holds another unit now
        hawk->Main();
        // Mend: past the end frame, not 159 short of it (from there it would never end).
        EXPECT_EQ(hawk->frame, kHawkEnd * EFFECT_MODEL_FRAME) << freed;
        EXPECT_EQ(hawk->live, 1);
        hawk->Main();
        EXPECT_EQ(hawk->live, 0) << freed;
        EXPECT_EQ(owner->areaSkillCode, kBirdHawk) << "another unit's field is left alone";
        // The owner is made valid again for the second pass, whose hawk binds to it at the start.
        owner->inUse = 1;
        owner->serverId = 5;
    }
}

TEST_F(EffectBirdsTest, TheFalconGoesThroughItsSevenStates) {
    auto f = Falcon();
    EXPECT_EQ(owner->areaSkillCode, kFalcon);
    EXPECT_EQ(f->duration, 120 * 70);
    EXPECT_EQ(f->colours[0], 10);
    EXPECT_EQ(f->colours[1], 36);
    EXPECT_FLOAT_EQ(f->position[1], 20000.0f);
    EXPECT_EQ(f->colour, -255);

    // A lone falcon adds one to the shared counter per step, so 40 is passed on the 41st.
    EXPECT_EQ(StepUntil(*f, 1), 41) << "it arrives while the shared counter passes 40";
    EXPECT_EQ(f->colour, 0);
    EXPECT_EQ(BusyGroups(), 1) << "the 56000 flash as it appears";
    EXPECT_GT(StepUntil(*f, 2), 0);
    // A new state sets its start frame and the same step already advances it by 80, hence 11199 +
    // 80. The later frames are read the same way.
    EXPECT_EQ(f->frame, 11199 + 80);

    // Hovering while the owner stands idle: no dive.
    for (int i = 0; i < 5; ++i)
        f->Main();
    EXPECT_EQ(f->state, 2);
    // The height is 17000 plus the shared bob. The tolerance of 30 equals what one falcon's step
    // adds to the bob.
    EXPECT_NEAR(f->position[1], float(FalconState.bobHeight + 17000), 30.0f) << "over its owner with the bob";

    // The dive is started with both a target and an attacking motion on the owner.
    owner->actionTarget = target.get();
    owner->motion = &attack;
    f->Main();
    ASSERT_EQ(f->state, 3);
    EXPECT_EQ(f->attackPoint[1], 5000);
    // The attack is over once the dive has begun; the remaining states run on without it.
    owner->motion = nullptr;

    ASSERT_GT(StepUntil(*f, 4), 0);
    EXPECT_EQ(f->frame, 20800 + 80);
    EXPECT_NE(f->offset[0], 0.0f) << "the dive moves the offset";
    ASSERT_GT(StepUntil(*f, 5), 0);
    ASSERT_GT(StepUntil(*f, 6), 0);
    EXPECT_EQ(f->frame, 28800 + 80);
    ASSERT_GT(StepUntil(*f, 2), 0);
    // The hover after a dive resumes at 11360 and not at the 11199 used after the arrival.
    EXPECT_EQ(f->frame, 11360 + 80);
    EXPECT_EQ(f->offset[0], 0.0f) << "landed: the offset folded into the position";
    EXPECT_EQ(f->live, 1);
}

TEST_F(EffectBirdsTest, TwoFalconsShareTheirArrivalAndTheirBob) {
    auto a = Falcon();
    auto b = Falcon();
    int rounds = 0;
    while (a->state == 0 && rounds < 100) {
        a->Main();
        b->Main();
        ++rounds;
    }
    // After twenty rounds the two have counted to 40, and the first falcon's step in round 21
    // makes it 41.
    EXPECT_EQ(rounds, 21) << "both count the one arrival counter";
    // The second falcon may lag behind the first, so the loop waits for both; rounds runs on from
    // the arrival, and 500 bounds the two loops together.
    while ((a->state != 2 || b->state != 2) && rounds < 500) {
        a->Main();
        b->Main();
        ++rounds;
    }
    ASSERT_EQ(a->state, 2);
    ASSERT_EQ(b->state, 2);
    // Copied before the two steps, because both falcons write the same shared values: each adds 1
    // to the phase and 30 to the height here.
    const int bob = FalconState.bobHeight, phase = FalconState.bobPhase;
    a->Main();
    b->Main();
    EXPECT_EQ(FalconState.bobPhase, phase + 2);
    EXPECT_EQ(FalconState.bobHeight, bob + 60);
}

TEST_F(EffectBirdsTest, TheFalconLeavesWithItsFlash) {
    const struct {
        const char* name;
        void (*change)(smUNIT&, HoEffectPatFalcon&);
        int ownerCode; // after it left (mend: another effect's code is kept)
        int flashes;   // its arrival's and its leaving's, or only the leaving's without an owner
    } cases[] = {
        {"a town", [](smUNIT& u, HoEffectPatFalcon&) { u.stageSlot = 0; }, 0, 2},
        {"another skill", [](smUNIT& u, HoEffectPatFalcon&) { u.areaSkillCode = 0x1010003; }, 0x1010003, 2},
        {"its time is up", [](smUNIT&, HoEffectPatFalcon& f) { f.stepCounter = f.duration + 701; }, 0, 2},
        {"its owner gone", [](smUNIT& u, HoEffectPatFalcon&) { u.serverId = 99; }, kFalcon, 1},
    };
    for (const auto& c : cases) {
        // Flashes left by the previous case would be counted again, so the groups are emptied
        // first.
        EffectObjects.DeleteAll();
        owner->stageSlot = -1;
        // Must be restored before the falcon starts, as it binds to the number its owner has at
        // that moment.
        owner->serverId = 5;
        auto f = Falcon();
        c.change(*owner, *f);
        f->Main();
        EXPECT_EQ(f->live, 0) << c.name;
        EXPECT_EQ(BusyGroups(), c.flashes) << c.name << ": the 56000 flashes";
        EXPECT_EQ(owner->areaSkillCode, c.ownerCode) << c.name;
    }
}

TEST_F(EffectBirdsTest, AFalconEndsWhenItsHoverOutlastsItsDuration) {
    auto f = Falcon();
    ASSERT_GT(StepUntil(*f, 2), 0);
    // Makes the time run out at the present step. The next step still leaves the falcon alive and
    // the one after ends it.
    f->duration = f->stepCounter;
    f->Main();
    EXPECT_EQ(f->live, 1);
    f->Main();
    EXPECT_EQ(f->live, 0);
    EXPECT_EQ(owner->areaSkillCode, 0);
}

TEST_F(EffectBirdsTest, FalconStartsAreRefusedOutsideTheLevelsOrWhileLive) {
    // Levels 0 to 9 are accepted; these two lie just outside either end.
    for (int level : {-1, 10}) {
        HoEffectPatFalcon f;
        f.SetCode(kFalcon);
        EXPECT_EQ(f.Start(0, 0, 0, 0, 0, 0, nullptr, nullptr, owner.get(), level), 0) << level;
        EXPECT_EQ(f.live, 0);
    }
    auto f = Falcon();
    // Level 9 is valid, as the last falcon below shows, so the refusal comes from this one being
    // live already.
    EXPECT_EQ(f->Start(0, 0, 0, 0, 0, 0, nullptr, nullptr, owner.get(), 9), 0);
    EXPECT_EQ(f->StartGolden(0, 0, 0, 0, 0, 0, nullptr, nullptr, owner.get(), 9), 0);
    HoEffectPatFalcon last;
    last.SetCode(kFalcon);
    ASSERT_EQ(last.Start(0, 0, 0, 0, 0, 0, nullptr, nullptr, owner.get(), 9), 1);
    // Level 9 gives 300 * 70 = 21000 steps, against 8400 at level 0.
    EXPECT_EQ(last.duration, 300 * 70);
    EXPECT_EQ(last.colours[1], 72);
}

TEST_F(EffectBirdsTest, TheGoldenFalconGlowsAndSparklesWhileItHovers) {
    auto f = Falcon(kGolden);
    EXPECT_EQ(f->duration, 60 * 70);
    ASSERT_NE(f->scripts[0], -1);
    EXPECT_EQ(MainParticleScripts.emitters.size(), 1u);
    // The first glow runs from the start; the second is added once the falcon hovers, so one more
    // step follows before it is checked.
    ASSERT_GT(StepUntil(*f, 2), 0);
    f->Main();
    EXPECT_NE(f->scripts[1], -1) << "the second glow while it hovers";
    EXPECT_EQ(MainParticleScripts.emitters.size(), 2u);
    owner->actionTarget = target.get();
    owner->motion = &attack;
    // The first of these steps begins the dive; the second glow is checked after the next one.
    f->Main();
    f->Main();
    EXPECT_EQ(f->state, 3);
    EXPECT_EQ(f->scripts[1], -1) << "the dive stops it";
    // Entering a town ends the falcon even in the middle of a dive, and the first glow has to stop
    // with it.
    owner->stageSlot = 0;
    f->Main();
    EXPECT_EQ(f->live, 0);
    EXPECT_EQ(f->scripts[0], -1);
}

} // namespace
} // namespace effect_test
