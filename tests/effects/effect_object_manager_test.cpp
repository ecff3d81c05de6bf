// The effect-object manager with effects that record their calls: when effects are stepped,
// drawn and deleted, the groups' delays and lifetimes, the draw order, the slot searches and the
// handles that outlive their effects.
#include "../platform/d3d9_fixture.h"
#include "effect_fixture.h"

#include "engine/d3d_device.h"

#include "engine/engine_math.h"
#include "engine/render_pipeline.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace effect_test {
namespace {

// Fills the manager's slots and groups directly with effects that write their name and the call
// into one log, then runs Main and Draw and compares the log. Because the entries keep their
// order, a test can check not just that an effect was stepped, drawn or deleted but also when,
// relative to the others. Tests that look at a single kind of call filter the log with Calls.
class EffectObjectManagerTest : public ::testing::Test {
  protected:
    // The sine and cosine tables are filled once for the whole suite, before its first test.
    static void SetUpTestSuite() { InitSinCosTables(); }

    std::vector<std::string> log; // first: the effects the guards delete write into it
    testing_support::ScopedValue<int32_t> fixedView{MainPipeline.fixedViewMatrix, 0};
    ScopedEffectState state;

    // With endAfter the effect ends itself in that many steps, and with 0 it runs on. Once placed
    // in a slot or accepted by a group it belongs to the manager; an effect that was never taken
    // has to be deleted by the test.
    RecordingEffect* Effect(const std::string& name, int endAfter = 0) {
        return new RecordingEffect(&log, name, endAfter);
    }
    // The camera at the origin looking along +z: an effect's depth is its z.
    void Draw() { EffectObjects.Draw(0, 0, 0, 0, 0, 0); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            EffectObjects.Main();
    }
};

// What every effect starts with, and the base's answers before a class overrides them.
TEST_F(EffectObjectManagerTest, ABaseEffectStartsAtRestAndKeepsWhatItIsGiven) {
    HoEffectObject e;
    float at[3] = {1, 1, 1};
    e.GetPos(at);
    EXPECT_EQ(std::vector<float>(at, at + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(std::vector<float>(e.offset, e.offset + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(e.live, 0);
    EXPECT_EQ(e.reserved, 10000);
    EXPECT_EQ(e.GetCode(), 0);
    EXPECT_EQ(FindEffect(e.followed), nullptr);
    EXPECT_EQ(e.Main(), 1);
    EXPECT_EQ(e.Draw(0, 0, 0, 0, 0, 0), 1);
    e.SetCode(0x1A020);
    EXPECT_EQ(e.GetCode(), 0x1A020);
    e.SetLive(1);
    EXPECT_EQ(e.live, 1);
    e.Stop();
    EXPECT_EQ(e.live, 0);
    e.SetPos(-300, 5, 70000);
    e.GetPos(at);
    EXPECT_EQ(std::vector<float>(at, at + 3), (std::vector<float>{-300, 5, 70000}));
}

// The point where an effect is: position plus offset, cut toward zero on both sides of it.
TEST_F(EffectObjectManagerTest, TheCurrentPointIsPositionPlusOffsetTruncatedTowardZero) {
    // The sum is cut, not its parts. 100.25 - 200 is -99.75 and gives -99, where rounding down or
    // cutting the position first would give -100. Likewise -2.5 + 5 is 2.5 and gives 2, not 3. The
    // y axis runs each case with opposite signs.
    const struct {
        float position;
        int offset;
        int expected;
    } cases[] = {
        {10.75f, 0, 10},      {-10.75f, 0, -10}, {-0.5f, 0, 0},
        {100.25f, -200, -99}, {-2.5f, 5, 2},     {256.0f, 256, 512},
    };
    for (const auto& c : cases) {
        HoEffectObject e;
        e.position[0] = c.position;
        e.position[1] = -c.position;
        e.position[2] = c.position;
        e.SetPosOffset(c.offset, -c.offset, c.offset);
        smVEC3 p;
        e.GetCurrentPos(&p);
        EXPECT_EQ(p.x, c.expected) << c.position << " + " << c.offset;
        EXPECT_EQ(p.y, -c.expected) << c.position << " + " << c.offset;
        EXPECT_EQ(p.z, c.expected) << c.position << " + " << c.offset;
    }
}

TEST_F(EffectObjectManagerTest, AnEffectPlacedNotLiveIsDeletedAtTheNextStepUnstepped) {
    RecordingEffect* idle = Effect("idle");
    idle->live = 0;
    EffectObjects.sorted[0] = idle;
    EffectObjects.unsorted[0] = Effect("runs");
    Draw();
    EffectObjects.Main();
    EXPECT_EQ(EffectObjects.sorted[0], nullptr);
    EXPECT_NE(EffectObjects.unsorted[0], nullptr);
    // The log also fixes the order within a step: the effect in the unsorted array runs before the
    // idle one in the sorted array is deleted.
    EXPECT_EQ(log, (std::vector<std::string>{"runs.draw", "runs.main", "idle.deleted"}));
}

// The third call of Main ends the effect, and the slot is already empty when that step returns, so
// nobody can draw or step an ended effect from a slot.
TEST_F(EffectObjectManagerTest, AnEffectThatEndsInItsStepIsDeletedInThatStep) {
    EffectObjects.unsorted[4] = Effect("short", 3);
    Steps(2);
    EXPECT_NE(EffectObjects.unsorted[4], nullptr);
    EffectObjects.Main();
    EXPECT_EQ(EffectObjects.unsorted[4], nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"short.main", "short.main", "short.main", "short.deleted"}));
}

TEST_F(EffectObjectManagerTest, SortedEffectsDrawFarToNearWithEqualDepthsInSlotOrderAfterwardsTheUnsorted) {
    const struct {
        int slot;
        int z;
        const char* name;
    } placed[] = {{3, 100, "near"}, {7, 400, "far"}, {12, 200, "midA"}, {20, 200, "midB"}, {1, 200, "midC"}};
    // Three effects share the depth 200 in slots 12, 20 and 1 and must come out as 1, 12, 20,
    // which needs a sort that keeps equal depths in slot order. The unsorted one follows after all
    // sorted ones, and the stopped one is left out although it would be the farthest.
    for (const auto& p : placed) {
        RecordingEffect* e = Effect(p.name);
        e->SetPos(0, 0, p.z * kMap);
        EffectObjects.sorted[p.slot] = e;
    }
    EffectObjects.unsorted[0] = Effect("flat");
    RecordingEffect* stopped = Effect("stopped");
    stopped->SetPos(0, 0, 900 * kMap);
    stopped->live = 0;
    EffectObjects.sorted[30] = stopped;
    Draw();
    EXPECT_EQ(Calls(log, ".draw"), (std::vector<std::string>{"far", "midC", "midA", "midB", "near", "flat"}));
}

// By position alone b at 300 would be farther than a at 100 and draw first. The offset puts a at
// 400, so a comes first.
TEST_F(EffectObjectManagerTest, TheDepthIsTakenAtPositionPlusOffset) {
    RecordingEffect* a = Effect("a");
    a->SetPos(0, 0, 100 * kMap);
    a->SetPosOffset(0, 0, 300 * kMap);
    RecordingEffect* b = Effect("b");
    b->SetPos(0, 0, 300 * kMap);
    EffectObjects.sorted[0] = b;
    EffectObjects.sorted[1] = a;
    Draw();
    EXPECT_EQ(Calls(log, ".draw"), (std::vector<std::string>{"a", "b"}));
}

TEST_F(EffectObjectManagerTest, AGroupMemberWithDelayDFirstRunsAndDrawsInStepDPlusOne) {
    const int g = FindFreeGroup();
    ASSERT_EQ(g, 0);
    EffectObjectGroup& group = EffectObjects.groups[g];
    ASSERT_TRUE(group.Add(Effect("now"), 0));
    ASSERT_TRUE(group.Add(Effect("later"), 10));
    group.Start();
    for (int step = 1; step <= 11; ++step) {
        // Cleared in each round, so the counts below belong to this step alone.
        log.clear();
        EffectObjects.Main();
        Draw();
        const auto mains = Calls(log, ".main");
        const auto draws = Calls(log, ".draw");
        EXPECT_EQ(std::count(mains.begin(), mains.end(), "later"), step == 11 ? 1 : 0) << "step " << step;
        EXPECT_EQ(std::count(draws.begin(), draws.end(), "later"), step == 11 ? 1 : 0) << "step " << step;
        EXPECT_EQ(std::count(mains.begin(), mains.end(), "now"), 1) << "step " << step;
    }
}

TEST_F(EffectObjectManagerTest, WaitingMembersKeepTheirGroupAliveAndEndedMembersStayUntilItClears) {
    // Slow waits ten steps and then runs five, so the group has to last for fifteen although quick
    // is done after the first.
    EffectObjectGroup& group = EffectObjects.groups[FindFreeGroup()];
    group.Add(Effect("quick", 1), 0);
    group.Add(Effect("slow", 5), 10);
    group.Start();
    Steps(10);
    EXPECT_TRUE(group.active) << "the waiting member counts as live";
    EXPECT_NE(group.members[0], nullptr) << "the ended member is kept";
    EXPECT_EQ(Calls(log, ".deleted"), std::vector<std::string>{});
    Steps(5); // the slow member runs in steps 11 to 15 and ends in the 15th
    // Slow has ended, but a group finds out that nothing is live one step later, in the 16th.
    // Effects in plain slots are deleted in the very step they end.
    EXPECT_TRUE(group.active);
    EffectObjects.Main();
    EXPECT_FALSE(group.active);
    EXPECT_EQ(group.members[0], nullptr);
    EXPECT_EQ(group.members[1], nullptr);
    // A cleared member place is marked with a delay of -1.
    EXPECT_EQ(group.delays[0], -1);
    EXPECT_EQ(Calls(log, ".deleted"), (std::vector<std::string>{"quick", "slow"}));
    const auto mains = Calls(log, ".main");
    // The ended member stays in the group but is not stepped again.
    EXPECT_EQ(std::count(mains.begin(), mains.end(), "quick"), 1);
    EXPECT_EQ(std::count(mains.begin(), mains.end(), "slow"), 5);
}

// A started group hands every member whose delay has passed to its own draw, ended or not (the
// member's draw returns at once when it is not live); a group filled but not started draws none.
TEST_F(EffectObjectManagerTest, AStartedGroupDrawsItsDueMembersEndedOrNotAndAnUnstartedGroupNone) {
    EffectObjectGroup& started = EffectObjects.groups[FindFreeGroup()];
    started.Add(Effect("ended", 1), 0);
    started.Add(Effect("running"), 0);
    started.Add(Effect("waiting"), 5);
    started.Start();
    EffectObjectGroup& filled = EffectObjects.groups[FindFreeGroup()];
    filled.Add(Effect("unstarted"), 0);
    // Two steps end the first member and leave the third still waiting for its delay of 5.
    Steps(2);
    ASSERT_EQ(started.members[0]->live, 0);
    log.clear();
    Draw();
    EXPECT_EQ(Calls(log, ".draw"), (std::vector<std::string>{"ended", "running"}));
}

TEST_F(EffectObjectManagerTest, AGroupRefusesANullEffectAndAHundredAndFirstMember) {
    EffectObjectGroup& group = EffectObjects.groups[FindFreeGroup()];
    EXPECT_FALSE(group.Add(nullptr, 0));
    for (int i = 0; i < EFFECT_GROUP_MEMBERS; ++i)
        ASSERT_TRUE(group.Add(Effect("m"), i));
    // A refused effect does not pass to the group, so it is deleted by hand below.
    RecordingEffect* extra = Effect("extra");
    EXPECT_FALSE(group.Add(extra, 0));
    for (HoEffectObject* m : group.members)
        EXPECT_NE(m, extra);
    delete extra;
}

TEST_F(EffectObjectManagerTest, FindFreeGroupClearsAndReusesAGroupNoLongerActive) {
    // FindFreeGroup does not reserve anything. Whoever fills a group has to start it before the
    // next search, or that search hands out the same group and deletes its members.
    EffectObjectGroup& first = EffectObjects.groups[FindFreeGroup()];
    first.Add(Effect("left"), 0);
    // Found but never started: the next search takes it again, deleting what it held.
    EXPECT_EQ(FindFreeGroup(), 0);
    EXPECT_EQ(Calls(log, ".deleted"), std::vector<std::string>{"left"});
    EXPECT_EQ(first.members[0], nullptr);
    first.Start();
    EXPECT_EQ(FindFreeGroup(), 1);
}

TEST_F(EffectObjectManagerTest, FullArraysAndGroupsRefuse) {
    for (int i = 0; i < EFFECT_SLOT_MAX; ++i) {
        EffectObjects.sorted[i] = Effect("s");
        EffectObjects.unsorted[i] = Effect("u");
    }
    EXPECT_EQ(FindFreeSortedSlot(), -1);
    EXPECT_EQ(FindFreeUnsortedSlot(), -1);
    // Emptying a slot by hand takes both steps: the search looks for a null pointer, so a deleted
    // effect whose pointer stays would still count as taken.
    delete EffectObjects.sorted[321];
    EffectObjects.sorted[321] = nullptr;
    EXPECT_EQ(FindFreeSortedSlot(), 321);
    // The active flag alone makes a group count as taken; none of these has a member.
    for (EffectObjectGroup& g : EffectObjects.groups)
        g.active = 1;
    EXPECT_EQ(FindFreeGroup(), -1);
    EffectObjects.groups[42].active = 0;
    EXPECT_EQ(FindFreeGroup(), 42);
}

TEST_F(EffectObjectManagerTest, AHandleReadsAsGoneOnceItsEffectIsDeleted) {
    RecordingEffect* e = Effect("named", 1);
    EffectObjects.sorted[0] = e;
    const EffectHandle h = e->Handle();
    EXPECT_EQ(e->Handle().slot, h.slot) << "the same handle each time";
    EXPECT_EQ(FindEffect(h), e);
    EffectObjects.Main(); // ends and is deleted
    EXPECT_EQ(FindEffect(h), nullptr);
    // A new effect on the freed slot of the table is not the old one.
    RecordingEffect* next = Effect("next");
    EffectObjects.sorted[0] = next;
    const EffectHandle h2 = next->Handle();
    // The old handle must stay dead whatever table slot the new effect got, so a slot number alone
    // cannot identify an effect.
    EXPECT_EQ(FindEffect(h), nullptr);
    EXPECT_EQ(FindEffect(h2), next);
    // A handle that was never given out refers to no effect, which is also how an effect that
    // follows nothing reads.
    EXPECT_EQ(FindEffect(EffectHandle{}), nullptr);
}

TEST_F(EffectObjectManagerTest, DeletingEverythingEmptiesSlotsAndGroupsStartedOrNot) {
    EffectObjects.sorted[5] = Effect("a");
    EffectObjects.unsorted[6] = Effect("b");
    EffectObjectGroup& started = EffectObjects.groups[FindFreeGroup()];
    started.Add(Effect("c"), 0);
    started.Start();
    EffectObjects.groups[1].Add(Effect("d"), 3); // filled, never started
    EffectObjects.DeleteAll();
    // Sorted slots go first, then the unsorted ones, then the groups in order. The group that was
    // filled but not started is emptied as well.
    EXPECT_EQ(Calls(log, ".deleted"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FALSE(started.active);
}

// The states the effects are drawn in, read by the effect from the device while it draws, and
// the states the frame goes on with afterwards.
TEST_F(EffectObjectManagerTest, EffectsDrawWithoutSpecularDepthWritesOrCullingWhichComeBackAfterwards) {
    testing_support::ScopedDeviceGlobals deviceGlobals;
    d3d9test::TestDevice device;
    lpD3DDevice = device.dev;
    // Reads the device during its own draw, the one moment at which the states set for effects can
    // be seen. It makes itself live, since effects in slots that are not live are skipped.
    struct StateReader : HoEffectObject {
        DWORD seen[3] = {};
        StateReader() { live = 1; }
        int Draw(int, int, int, int, int, int) override {
            lpD3DDevice->GetRenderState(D3DRS_SPECULARENABLE, &seen[0]);
            lpD3DDevice->GetRenderState(D3DRS_ZWRITEENABLE, &seen[1]);
            lpD3DDevice->GetRenderState(D3DRS_CULLMODE, &seen[2]);
            return 1;
        }
    };
    auto* reader = new StateReader;
    EffectObjects.unsorted[0] = reader;
    // Values chosen to differ from what is expected later: specular comes out on after going in
    // off, and culling goes in as CCW and comes out as CW. The manager thus sets fixed states
    // after drawing and does not bring back the ones it found.
    device.dev->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device.dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device.dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Draw();
    // Read before DeleteAll, which also deletes the reader.
    EXPECT_EQ(reader->seen[0], DWORD(FALSE));
    EXPECT_EQ(reader->seen[1], DWORD(FALSE));
    EXPECT_EQ(reader->seen[2], DWORD(D3DCULL_NONE));
    DWORD after[3] = {};
    device.dev->GetRenderState(D3DRS_SPECULARENABLE, &after[0]);
    device.dev->GetRenderState(D3DRS_ZWRITEENABLE, &after[1]);
    device.dev->GetRenderState(D3DRS_CULLMODE, &after[2]);
    EXPECT_EQ(after[0], DWORD(TRUE));
    EXPECT_EQ(after[1], DWORD(TRUE));
    EXPECT_EQ(after[2], DWORD(D3DCULL_CW));
    EffectObjects.DeleteAll(); // before the device goes
}

} // namespace
} // namespace effect_test
