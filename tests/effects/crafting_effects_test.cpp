// The crafting windows' animation: the slot sparkles' layouts, the wait, the burst waves and the
// request, the hold, and closing the windows mid-sequence; the interface particles' flight,
// frames and fade. The windows' requests are read as the
// scripted peer took them on the Data link.
#include "effects/master/crafting_effects.h"
#include "effects/master/effect_master.h"
#include "effects/master/older_effects.h"
#include "items/box_item_links.h"
#include "items/item_process_record.h"
#include "items/item_windows.h"
#include "items/process_windows.h"
#include "items/trade_family.h"
#include "net/links_fixture.h"
#include "messages/net_services.h"
#include "messages/process_requests.h"
#include "net/quest_requests.h"
#include "net/send_path.h"
#include "support/crafting_guard.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

using net_test::LinksTest;
using net_test::PeerMessage;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// A message no window sends: once the peer took it, whatever the windows sent before it is there.
constexpr uint32_t MSG_TEST_MARKER = 0x7E5E0001;

// The guards below hold the crafting globals for the length of one test, so a window left open, a
// half-run sequence or a raised request number does not reach the next one. The tests drive the
// sequence step by step and read the results from those same globals and from what the scripted
// peer took.
class CraftingEffectsTest : public LinksTest {
  protected:
    testing_support::ScopedCraftingEffects crafting;
    // Burst particles draw their size, life and steps at random; a fixed seed makes a run
    // repeatable, though the tests still check ranges and not exact draws.
    testing_support::ScopedRandState seed{77};
    ScopedBytes<decltype(ParImages)> par_{ParImages};
    ScopedBytes<decltype(AgingImages)> aging_{AgingImages};
    ScopedBytes<sITEM_PROCESS_RECORD> craftRequest_{CraftRequest};
    ScopedBytes<sITEM_PROCESS_RECORD> agingRequest_{AgingRequest};
    ScopedBytes<decltype(CraftWindow::backup)> craftBackup_{CraftWindow::backup};
    ScopedBytes<decltype(AgingWindow::backup)> agingBackup_{AgingWindow::backup};
    ScopedBytes<decltype(SmeltingWindow::backup)> smeltBackup_{SmeltingWindow::backup};
    // Starting from zero makes the first request of a test carry number 1.
    ScopedValue<int32_t> number_{ProcessRequestNumber, 0};
    ScopedValue<int32_t> alchemy_{CraftWindow::alchemyForm, 0};
    ScopedValue<int32_t> freeAging_{AgingWindow::freeAging, 1};
    ScopedBytes<NetPlaceholderCalls> netLog_{NetPlaceholderLog};

    // The links must be up before a window can send its request, so the connection is made here
    // and a failure stops the setup.
    void SetUp() override {
        LinksTest::SetUp();
        ASSERT_NE(ConnectServerLinks(), nullptr);
        std::memset(static_cast<void*>(&CraftRequest), 0, sizeof CraftRequest);
        // The tests take a non-zero step in this record as the moment the request was filled,
        // which works only when it starts zeroed.
        std::memset(static_cast<void*>(&AgingRequest), 0, sizeof AgingRequest);
        // Burst images get 60 to 63 and aging images 70 to 74. The ranges do not overlap, so an
        // expected image number also tells which table it was taken from.
        for (int i = 0; i < 4; ++i)
            ParImages[i] = 60 + i;
        for (int i = 0; i < 5; ++i)
            AgingImages[i] = 70 + i;
    }
    // Waits until the peer took a marker sent after everything the windows sent so far.
    void Flush() {
        // The static counter goes into the marker's third word, so two markers of one run differ
        // in content.
        static int markers = 0;
        // The first word equals the message's size: four 4-byte values make 16 bytes.
        const int32_t marker[4] = {16, static_cast<int32_t>(MSG_TEST_MARKER), ++markers, 0};
        // The count is read before sending, so the wait below is for this marker and is not
        // satisfied by one from an earlier flush.
        const int before = PeerCount(MSG_TEST_MARKER);
        ASSERT_EQ(LinkSend(lpConnData, marker, sizeof marker, 1), 1);
        ASSERT_TRUE(PeerTook(MSG_TEST_MARKER, before + 1));
    }
    // The one message with the code the peer took, checked to be the whole record the window sent.
    void ExpectSentOnce(uint32_t code, const void* record, int size) {
        // Without the flush the count could be read too early: the request might still be under
        // way, or a second copy might arrive after the check. An ASSERT that fails in this helper
        // leaves the helper only; the calling test goes on.
        Flush();
        ASSERT_EQ(PeerCount(code), 1) << std::hex << code;
        const PeerMessage sent = LastTaken(code);
        ASSERT_EQ(sent.bytes.size(), static_cast<size_t>(size));
        // A null record limits the check to the message's count and size, for a request that has
        // no global record to compare with.
        if (record) {
            EXPECT_EQ(std::memcmp(sent.bytes.data(), record, size), 0) << "the record as filled";
        }
    }
    // Marks the slot used and places it. Callers must pick an x other than 10000, because that
    // value is how the tests recognise an item that has burst.
    static void Fill(sITEM& slot, int x, int y) {
        slot.inUse = 1;
        slot.x = x;
        slot.y = y;
    }
    static int Particles(int mode) {
        int n = 0;
        // A record with age 0 is free, whatever Mode is left in it, so age is tested along with
        // the mode.
        for (const InterfaceParticle& p : InterfaceParticles)
            n += p.age && p.Mode == mode ? 1 : 0;
        return n;
    }
    // Particles move before the process animation runs. A wave started in this step therefore ends
    // the step with its particles unmoved, and they take their first move in the next one.
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            UpdateInterfaceParticles();
            StepProcessAnimation();
        }
    }
    // Starts the aging window's process as its input does.
    static void StartAging() {
        ASSERT_EQ(StartDoubleGridSparkles(), 1);
        // This flag starts the wait that leads to the first burst. It is set by hand here, while
        // StartProcessing and StartCraftingEffect leave it set themselves.
        ProcessWaiting = 1;
    }
};

TEST_F(CraftingEffectsTest, EachLayoutPutsItsSparklesOnTheSlots) {
    // The origin shifts y and leaves x alone: the first grid's top row at 184 is expected at 284,
    // and its last row at 184 + 3 * 22 = 250 is expected at 350.
    ItemWindowOriginY = 100;
    struct Case {
        const char* name;
        int (*start)();
        int count;
        struct {
            int x, y;
        } first, last;
    } cases[] = {
        {"double grid", StartDoubleGridSparkles, 24, {49, 284}, {253, 350}},
        {"grid and trio", StartGridAndTrioSparkles, 15, {49, 284}, {255, 329}},
        {"grid and one", StartGridAndOneSparkles, 13, {49, 284}, {231, 312}},
        {"small grid", StartSmallGridSparkles, 5, {60, 301}, {231, 312}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets are needed for the next layout: a start is refused while the shown flag is
        // set, and empty records make the new sparkles fill the array from index 0, where first
        // and last are read.
        std::memset(InterfaceParticles, 0, sizeof InterfaceParticles);
        SlotSparklesShown = 0;
        EXPECT_EQ(c.start(), 1);
        EXPECT_EQ(Particles(INTERFACE_PARTICLE_SPARKLE), c.count);
        const InterfaceParticle& first = InterfaceParticles[0];
        const InterfaceParticle& last = InterfaceParticles[c.count - 1];
        EXPECT_EQ(first.x, c.first.x);
        EXPECT_EQ(first.y, c.first.y);
        EXPECT_EQ(first.image, 70);
        EXPECT_EQ(first.width, 40);
        EXPECT_EQ(first.life, 50);
        // Direction -1 belongs to none of the eight moving directions, so a sparkle stays on its
        // slot.
        EXPECT_EQ(first.direction, -1);
        EXPECT_EQ(last.x, c.last.x);
        EXPECT_EQ(last.y, c.last.y);
        EXPECT_EQ(c.start(), 0) << "a second start while shown";
        EXPECT_EQ(Particles(INTERFACE_PARTICLE_SPARKLE), c.count);
    }
    // The rows of the first grid take frame and image by row; the right grid only the frame.
    SlotSparklesShown = 0;
    std::memset(InterfaceParticles, 0, sizeof InterfaceParticles);
    StartDoubleGridSparkles();
    // Three sparkles make a row, so index 3 * 3 = 9 opens the fourth row, with frame 3 and image
    // 70 + 3 = 73. Adding 12 skips the first grid and reaches the same row of the right one, where
    // the image stays at 70.
    EXPECT_EQ(InterfaceParticles[3 * 3].frame, 3);
    EXPECT_EQ(InterfaceParticles[3 * 3].image, 73);
    EXPECT_EQ(InterfaceParticles[12 + 3 * 3].frame, 3);
    EXPECT_EQ(InterfaceParticles[12 + 3 * 3].image, 70);
}

// Every sparkle of each layout: its place over the item windows' origin, its frame and which of
// the aging images it shows (in any order of the records).
TEST_F(CraftingEffectsTest, EachLayoutPlacesEverySparkleWithItsFrameAndImage) {
    // The y here leaves out the windows' origin, and image is an index into AgingImages, not the
    // image number itself.
    struct Sparkle {
        int x, y, frame, image;
    };
    // The first grid is shared by three of the layouts; the second appears in the double grid
    // alone. Each has four rows of three, 22 apart in both directions.
    std::vector<Sparkle> grid, second;
    for (int k = 0; k < 4; ++k)
        for (int x : {49, 71, 93})
            grid.push_back({x, 184 + 22 * k, k, k});
    for (int k = 0; k < 4; ++k)
        for (int x : {209, 231, 253})
            second.push_back({x, 184 + 22 * k, k, 0});
    // The first list is taken by value, so appending to it leaves grid unchanged for the cases
    // that follow.
    auto join = [](std::vector<Sparkle> a, const std::vector<Sparkle>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct Case {
        const char* name;
        int (*start)();
        std::vector<Sparkle> sparkles;
    } cases[] = {
        {"double grid", StartDoubleGridSparkles, join(grid, second)},
        {"grid and trio", StartGridAndTrioSparkles,
         join(grid, {{231, 197, 0, 0}, {205, 229, 0, 0}, {255, 229, 0, 0}})},
        {"grid and one", StartGridAndOneSparkles, join(grid, {{231, 212, 0, 0}})},
        {"small grid",
         StartSmallGridSparkles,
         {{60, 201, 0, 0}, {82, 201, 0, 0}, {60, 223, 1, 1}, {82, 223, 1, 1}, {231, 212, 2, 0}}},
    };
    // An origin unlike the 100 used elsewhere shows that y follows it: the first row is expected
    // at 37 + 184 = 221.
    ItemWindowOriginY = 37;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(InterfaceParticles, 0, sizeof InterfaceParticles);
        SlotSparklesShown = 0;
        ASSERT_EQ(c.start(), 1);
        ASSERT_EQ(Particles(INTERFACE_PARTICLE_SPARKLE), static_cast<int>(c.sparkles.size()));
        // Tuples compare member by member, so sorting both lists removes the order of the records
        // from the comparison, while a missing or doubled sparkle still makes them differ.
        std::vector<std::tuple<int, int, int, int>> want, got;
        for (const Sparkle& w : c.sparkles)
            want.emplace_back(w.x, 37 + w.y, w.frame, 70 + w.image);
        // Reading the first records is enough because the array was cleared and the count was
        // checked just above.
        for (size_t i = 0; i < c.sparkles.size(); ++i) {
            SCOPED_TRACE(i);
            const InterfaceParticle& p = InterfaceParticles[i];
            got.emplace_back(p.x, p.y, p.frame, p.image);
            EXPECT_EQ(p.age, 1);
            EXPECT_EQ(p.life, 50);
            EXPECT_EQ(p.width, 40);
            EXPECT_EQ(p.height, 40);
            EXPECT_EQ(p.alpha, 255);
            EXPECT_EQ(p.red, 255);
            EXPECT_EQ(p.green, 255);
            EXPECT_EQ(p.blue, 255);
            EXPECT_EQ(p.direction, -1);
        }
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }
}

TEST_F(CraftingEffectsTest, EachWindowsStartShowsTheLayoutOfItsSlots) {
    // The loop clears the whole family for each case, so its bytes are kept here for the length of
    // the test.
    ScopedBytes<decltype(TradeFamily)> family{TradeFamily};
    ItemWindowOriginY = 100;
    // The craft window gets the double grid's 24 sparkles through StartProcessing, but the grid
    // and trio's 15 through StartCraftingEffect, which a later test covers. The last sparkle's
    // place tells apart layouts that share their first grid.
    struct Case {
        const char* name;
        int32_t* open;
        int count;
        int lastX, lastY;
    } cases[] = {
        {"aging: the double grid", &AgingWindow::isOpen, 24, 253, 350},
        {"craft: the double grid", &CraftWindow::isOpen, 24, 253, 350},
        {"item reset: the grid and one", &ItemResetWindow::isOpen, 13, 231, 312},
        {"smelting: the small grid", &SmeltingWindow::isOpen, 5, 231, 312},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedCraftingEffects fresh;
        // Set again after the fresh guard is built, so the expected positions do not depend on
        // what that guard does to the origin.
        ItemWindowOriginY = 100;
        // Closing the family first leaves one open window, the one that has to decide the layout.
        TradeFamily = {};
        *c.open = 1;
        ASSERT_EQ(StartProcessing(false), 1);
        EXPECT_EQ(ProcessWaiting, 1);
        EXPECT_EQ(Particles(INTERFACE_PARTICLE_SPARKLE), c.count);
        EXPECT_EQ(InterfaceParticles[c.count - 1].x, c.lastX);
        EXPECT_EQ(InterfaceParticles[c.count - 1].y, c.lastY);
    }
}

TEST_F(CraftingEffectsTest, AFullAgingWindowBurstsEverySlotUpToTheLastCharm) {
    AgingWindow::isOpen = 1;
    // The aging window's slots count from 1. All fifteen are filled so that no empty slot ends the
    // sequence early.
    for (int k = 1; k <= 15; ++k)
        Fill(AgingWindow::items[k], 100 + k, 200);
    StartAging();
    // Slot k bursts at step 100 + 10 * k, so the fifteenth goes at 250. The wave at 260 finds
    // nothing left and sets the done state, which is exactly the last step run here.
    Steps(100 + 10 * 16);
    for (int k = 1; k <= 15; ++k)
        EXPECT_EQ(AgingWindow::items[k].x, 10000) << k;
    EXPECT_EQ(ProcessDone, 1);
}

TEST_F(CraftingEffectsTest, TwoAgingSlotsBurstAt110And120AndTheRequestGoesOutAt131) {
    AgingWindow::isOpen = 1;
    Fill(AgingWindow::items[1], 120, 200);
    Fill(AgingWindow::items[2], 142, 200);
    StartAging();
    std::vector<int> bursts;
    int done = 0, sent = 0;
    for (int step = 1; step <= 200; ++step) {
        // Counting the burst slots before and after a single step gives the exact step at which
        // one left its place.
        const int parked = (AgingWindow::items[1].x == 10000) + (AgingWindow::items[2].x == 10000);
        Steps(1);
        if ((AgingWindow::items[1].x == 10000) + (AgingWindow::items[2].x == 10000) > parked)
            bursts.push_back(step);
        if (!done && ProcessDone) done = step;
        // The record's step turns non-zero when the request is filled, one step after the done
        // state is set.
        if (!sent && AgingRequest.step) sent = step;
        // Looked at on the very step of the first wave, while its 25 particles are all present and
        // the second wave is still ten steps away.
        if (step == 110) {
            EXPECT_EQ(Particles(INTERFACE_PARTICLE_BURST), 25);
        }
    }
    EXPECT_EQ(bursts, (std::vector<int>{110, 120}));
    EXPECT_EQ(done, 130);
    EXPECT_EQ(sent, 131);
    ExpectSentOnce(MSG_ITEM_PROCESS, &AgingRequest, ITEM_PROCESS_RECORD_SIZE);
    // The request carries the number the shared counter has reached, so an answer can be matched
    // to it.
    EXPECT_EQ(AgingRequest.step, ProcessRequestNumber);
    EXPECT_EQ(ItemRequestPending, 1);
    EXPECT_EQ(AgingCraftSlotIndex, 1);
    // The done state was set at 130 and is held for 700 steps. The loop stopped at 200, so this
    // runs on to step 900, past the end of the hold near 830.
    Steps(700);
    EXPECT_EQ(ProcessDone, 0) << "held 700 steps";
    EXPECT_EQ(SlotSparklesShown, 0);
    EXPECT_EQ(ItemRequestPending, 0);
}

TEST_F(CraftingEffectsTest, ClosingTheWindowDuringTheHoldClearsTheDoneState) {
    AgingWindow::isOpen = 1;
    Fill(AgingWindow::items[1], 120, 200);
    StartAging();
    // With one slot the burst comes at 110, the done state at 120 and the request at 121, so step
    // 125 lies early in the hold.
    Steps(125);
    ASSERT_EQ(ProcessDone, 1);
    ASSERT_TRUE(PeerTook(MSG_ITEM_PROCESS)) << "the request went out";
    AgingWindow::isOpen = 0;
    // Closing the window changes no process state by itself; the next step notices it and clears
    // what is left.
    Steps(1);
    EXPECT_EQ(ProcessDone, 0);
    EXPECT_EQ(ItemRequestPending, 0);
    EXPECT_EQ(SlotSparklesShown, 0);
    EXPECT_EQ(AgingWindow::items[1].x, 10000) << "its request went out: the item stays gone";
}

// Closing every window clears the done state, the sparkles' flag and the pending flag at once; a
// wait or a burst under way is left as it is, its waves do nothing while no window is open, and
// it goes on when the window opens again. The request goes out once.
TEST_F(CraftingEffectsTest, ClosingEveryWindowMidSequenceKeepsTheWaitOrBurstUntilAWindowOpens) {
    // With three filled slots and no closing, the waves come at 110, 120 and 130, the done state
    // at 140 and the request at 141. A closing that costs no wave keeps 141.
    struct Case {
        const char* name;
        int closeAt;
        int waiting, bursting; // left as they were on the step after the close
        // Closed after step 115, the sequence misses the waves of 120 and 130, since the window
        // opens again after 135. The remaining slots burst at 140 and 150, the done state comes at
        // 160 and the request at 161.
        int sentAt;            // the step the aging request went out
    } cases[] = {
        {"while waiting", 50, 1, 0, 141},
        {"between bursts", 115, 0, 1, 161},
        {"after the request", 145, 0, 0, 141},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedCraftingEffects fresh;
        ScopedBytes<sITEM_PROCESS_RECORD> request{AgingRequest};
        // The record is shared by the cases. Zeroing it lets run see the moment this case's
        // request is filled and not the previous one's.
        std::memset(static_cast<void*>(&AgingRequest), 0, sizeof AgingRequest);
        // The peer's count goes on through the cases, so each case measures its own request
        // against this start.
        const int before = PeerCount(MSG_ITEM_PROCESS);
        AgingWindow::isOpen = 1;
        Fill(AgingWindow::items[1], 120, 200);
        Fill(AgingWindow::items[2], 142, 200);
        Fill(AgingWindow::items[3], 164, 200);
        StartAging();
        int step = 0, sentAt = 0;
        // Advances one step at a time so that sentAt gets the first step with a filled record;
        // step keeps counting across the closed time too.
        auto run = [&](int n) {
            for (int i = 0; i < n; ++i) {
                Steps(1);
                ++step;
                if (!sentAt && AgingRequest.step) sentAt = step;
            }
        };
        run(c.closeAt);
        // Remembers where the items stood at the closing: burst ones at 10000, the others at their
        // own x. Index 0 is unused because the slots count from 1.
        int parked[4] = {};
        for (int k = 1; k <= 3; ++k)
            parked[k] = AgingWindow::items[k].x;
        AgingWindow::isOpen = 0;
        run(1);
        EXPECT_EQ(ProcessDone, 0);
        EXPECT_EQ(ProcessHoldSteps, 0);
        EXPECT_EQ(SlotSparklesShown, 0);
        EXPECT_EQ(ItemRequestPending, 0);
        EXPECT_EQ(ProcessWaiting, c.waiting);
        EXPECT_EQ(ProcessBursting, c.bursting);
        // Together with the step above the window stays closed for 20 steps, long enough for two
        // waves to fall due in the burst case.
        run(19);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(AgingWindow::items[k].x, parked[k]) << "no wave while closed: " << k;
        AgingWindow::isOpen = 1;
        // Even the earliest closing, at 50, is followed up to step 270 here, well past the latest
        // expected request at 161, so a second request would show in the count below.
        run(200);
        EXPECT_EQ(sentAt, c.sentAt);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(AgingWindow::items[k].x, 10000) << k;
        EXPECT_EQ(AgingCraftSlotIndex, 1);
        Flush();
        EXPECT_EQ(PeerCount(MSG_ITEM_PROCESS), before + 1);
    }
}

// The confirmation answer starts the craft window's process: its slots burst from the first with
// 24 particles each, and its request goes out, taking the window's own mark with it.
TEST_F(CraftingEffectsTest, TheCraftWindowsSlotsBurstAndItsRequestTakesItsMark) {
    CraftWindow::isOpen = 1;
    // The mark is set beforehand so that its clearing along with the request can be seen.
    CraftWindow::ownPendingMark = 1;
    Fill(CraftWindow::items[1], 50, 60);
    Fill(CraftWindow::items[2], 72, 60);
    ASSERT_EQ(StartCraftingEffect(), 1);
    EXPECT_EQ(ProcessWaiting, 1);
    EXPECT_EQ(Particles(INTERFACE_PARTICLE_SPARKLE), 15) << "the grid and the trio";
    EXPECT_EQ(StartCraftingEffect(), 0) << "refused while its sparkles show";
    // Ends on the step of the first wave, so the first slot is gone and the second still stands at
    // its own x.
    Steps(110);
    EXPECT_EQ(CraftWindow::items[1].x, 10000);
    EXPECT_EQ(CraftWindow::items[2].x, 72);
    EXPECT_EQ(Particles(INTERFACE_PARTICLE_BURST), 24);
    // Leaves time for the second wave, the empty one that ends the sequence and the step that
    // sends the request.
    Steps(31);
    EXPECT_EQ(CraftWindow::items[2].x, 10000);
    ExpectSentOnce(MSG_CRAFT_OPEN, &CraftRequest, ITEM_PROCESS_RECORD_SIZE);
    EXPECT_EQ(CraftWindow::ownPendingMark, 0) << "its mark went with the request";
    EXPECT_EQ(PeerCount(MSG_ITEM_PROCESS), 0) << "no other window sent";
}

TEST_F(CraftingEffectsTest, SmeltingBurstsItsFilledSlotsUpToTheFifth) {
    SmeltingWindow::isOpen = 1;
    // Slot 3 stays empty between filled ones. The expected order 0, 1, 2, 4 shows that the
    // sequence passes over the gap and does not take it for the end.
    for (int k : {0, 1, 2, 4})
        Fill(SmeltingWindow::items[k], 10 * k, 20);
    ASSERT_EQ(StartSmallGridSparkles(), 1);
    ProcessWaiting = 1;
    std::vector<int> order;
    for (int step = 0; step < 200 && !ProcessDone; ++step) {
        // Taken before each step, so that a slot is added to the order once, on the step where its
        // x turns to 10000.
        bool before[5];
        for (int k = 0; k < 5; ++k)
            before[k] = SmeltingWindow::items[k].x == 10000;
        Steps(1);
        for (int k = 0; k < 5; ++k)
            if (!before[k] && SmeltingWindow::items[k].x == 10000) order.push_back(k);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(SmeltingSlotIndex, 0);
    // The loop stops on the step that sets the done state; the request follows one step later.
    Steps(1);
    ExpectSentOnce(MSG_SMELTING_REQUEST, nullptr, SMELTING_REQUEST_SIZE);
    const PeerMessage sent = LastTaken(MSG_SMELTING_REQUEST);
    // The request's number sits after the header, the unused block and the three key rows.
    constexpr size_t NUMBER_OFFSET = 16 + 788 + 3 * 5 * 4;
    int32_t number = 0;
    // The number is copied out of the byte buffer, which avoids reading an int32_t through a cast
    // pointer. Its offset is 16 + 788 + 60 = 864.
    std::memcpy(&number, sent.bytes.data() + NUMBER_OFFSET, sizeof number);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(ProcessRequestNumber, 1);
}

// One wave of each window: the burst particles start at the item plus 5, turn through the eight
// directions in order, and take their size, life and steps from the window's ranges; the item
// leaves its slot and the index moves on.
TEST_F(CraftingEffectsTest, EachWindowsWaveBurstsItsSlotWithItsParticles) {
    // Aging and craft share one index that starts at 1, smelting and manufacture share another
    // that starts at 0. Aging differs by its larger particles and steps, smelting by its five
    // particles.
    const struct Case {
        const char* name;
        int32_t* open;
        sITEM* slot;
        int32_t* index;
        int at;        // the index the wave reads
        int particles; // burst particles of the wave
        int sizeMin, sizeMax, stepMax;
    } cases[] = {
        {"aging", &AgingWindow::isOpen, &AgingWindow::items[1], &AgingCraftSlotIndex, 1, 25, 10, 14, 3},
        {"craft", &CraftWindow::isOpen, &CraftWindow::items[1], &AgingCraftSlotIndex, 1, 24, 5, 9, 2},
        {"smelting", &SmeltingWindow::isOpen, &SmeltingWindow::items[0], &SmeltingSlotIndex, 0, 5, 5, 9, 2},
        {"manufacture", &ManufactureWindow::isOpen, &ManufactureWindow::items[0], &SmeltingSlotIndex, 0, 24,
         5, 9, 2},
        {"item reset", &ItemResetWindow::isOpen, &ItemResetWindow::items[0], &ItemResetSlotIndex, 0, 24, 5, 9,
         2},
        {"sixth", &ExtraItemWindow::isOpen, &ExtraItemWindow::items[0], &SixthSlotIndex, 0, 24, 5, 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that shared indices return to their start and the particle
        // records are free; the particles are read from index 0 below.
        testing_support::ScopedCraftingEffects fresh;
        *c.open = 1;
        Fill(*c.slot, 300, 400);
        ASSERT_EQ(*c.index, c.at);
        // The wave is called directly, without the wait, so the bursting state that would precede
        // it is set by hand.
        ProcessBursting = 1;
        StartSlotBurst();
        EXPECT_EQ(c.slot->x, 10000);
        EXPECT_EQ(c.slot->y, 10000);
        EXPECT_EQ(*c.index, c.at + 1);
        EXPECT_EQ(ProcessBursting, 1) << "the sequence goes on";
        ASSERT_EQ(Particles(INTERFACE_PARTICLE_BURST), c.particles);
        for (int i = 0; i < c.particles; ++i) {
            SCOPED_TRACE(i);
            const InterfaceParticle& p = InterfaceParticles[i];
            EXPECT_EQ(p.Mode, INTERFACE_PARTICLE_BURST);
            EXPECT_EQ(p.age, 1);
            EXPECT_EQ(p.x, 305);
            EXPECT_EQ(p.y, 405);
            // The ninth particle, i = 8, is back at direction 0. With 25 particles the last one, i
            // = 24, has direction 0 as well.
            EXPECT_EQ(p.direction, i % 8);
            EXPECT_GE(p.width, c.sizeMin);
            EXPECT_LE(p.width, c.sizeMax);
            EXPECT_EQ(p.height, p.width);
            EXPECT_GE(p.life, 5);
            EXPECT_LE(p.life, 14);
            EXPECT_GE(p.stepX, 1);
            EXPECT_LE(p.stepX, c.stepMax);
            EXPECT_GE(p.stepY, 1);
            EXPECT_LE(p.stepY, c.stepMax);
            EXPECT_EQ(p.image, 60);
            EXPECT_EQ(p.frame, 0);
            EXPECT_EQ(p.alpha, 255);
        }
        // The next slot is empty: the sequence ends and the index returns to its start.
        StartSlotBurst();
        EXPECT_EQ(ProcessBursting, 0);
        EXPECT_EQ(ProcessDone, 1);
        EXPECT_EQ(*c.index, c.at == 1 ? 1 : 0);
    }
}

TEST_F(CraftingEffectsTest, ParticlesMoveByDirectionAndFade) {
    // Directions 0 to 3 move on both axes, 4 and 5 on x alone, 6 and 7 on y alone, and -1 stands
    // still. The steps of 2 and 3 differ so that swapped axes would show.
    struct Case {
        int direction, dx, dy;
    } cases[] = {{0, -2, -3}, {1, -2, 3}, {2, 2, -3}, {3, 2, 3}, {4, 2, 0},
                 {5, -2, 0},  {6, 0, -3}, {7, 0, 3},  {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        std::memset(InterfaceParticles, 0, sizeof InterfaceParticles);
        InterfaceParticle& p = InterfaceParticles[0];
        p = {};
        p.Mode = INTERFACE_PARTICLE_BURST;
        p.age = 1;
        // Long enough that the single step below moves the particle without starting its fade.
        p.life = 20;
        p.alpha = 255;
        p.x = 100;
        p.y = 100;
        p.stepX = 2;
        p.stepY = 3;
        p.direction = c.direction;
        UpdateInterfaceParticles();
        EXPECT_EQ(p.x, 100 + c.dx);
        EXPECT_EQ(p.y, 100 + c.dy);
    }
    // A burst particle fades by 50 a step after its life and is gone within six steps.
    InterfaceParticle& burst = InterfaceParticles[0];
    // Reuses the first record, which the last case left at direction -1. Starting at age 1 with a
    // life of 3, it survives two updates at full alpha.
    burst.age = 1;
    burst.life = 3;
    burst.alpha = 255;
    UpdateInterfaceParticles();
    UpdateInterfaceParticles();
    EXPECT_EQ(burst.alpha, 255);
    int steps = 0;
    // At 50 a step, alpha goes 205, 155, 105, 55, 5 and falls below zero on the sixth step, which
    // frees the record. The bound of 10 ends the loop if it never does.
    while (burst.age && steps < 10) {
        UpdateInterfaceParticles();
        ++steps;
    }
    EXPECT_EQ(steps, 6);
}

TEST_F(CraftingEffectsTest, ASlotSparkleShinesThenFadesFromItsFirstFrameThree) {
    ASSERT_EQ(StartSmallGridSparkles(), 1);
    InterfaceParticle& p = InterfaceParticles[0]; // frame 0, image 70
    std::vector<int> frames;
    int fadeFrom = 0, goneAt = 0;
    for (int step = 1; step <= 200 && !goneAt; ++step) {
        UpdateInterfaceParticles();
        // The frame changes at ages divisible by five and swings between 0 and 3. Eight samples
        // end at age 40, before the fade, and the limit also keeps the freed record's age 0 out of
        // the list.
        if (p.age % 5 == 0 && frames.size() < 8) frames.push_back(p.frame);
        // This is an age while goneAt is a step. A sparkle starts at age 1, so age 76 is reached
        // on step 75.
        if (!fadeFrom && p.fading) fadeFrom = p.age;
        if (!p.age) goneAt = step;
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 2, 1, 0, 1, 2}));
    EXPECT_GT(fadeFrom, 50);
    // Frame 3 comes at ages 15, 45 and 75. The first two lie within the life of 50, so the fade
    // waits for 75 and shows at the next age.
    EXPECT_EQ(fadeFrom, 76) << "the first frame 3 after its life";
    // Steps 75 to 111, both counted, make the 37.
    EXPECT_EQ(goneAt, 111) << "37 fading steps";
}

} // namespace
