// What the quest boxes and the item flows report to the server (a reward taken, a quest step, a
// quest given up, event items gone), read off the link as the server reads it, and nothing when
// there is nothing to report.
#include "interface_fixture.h"

#include "interface/item_flow.h"
#include "interface/message_box.h"
#include "interface/quest_box_links.h"
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "messages/request_senders.h"
#include "net/quest_requests.h"
#include "protocol/item_use_messages.h"
#include "net/protocol.h"
#include "net/link_hooks.h"
#include "net/send_path.h"
#include "net/area_links.h"
#include "support/guards.h"
#include "support/loopback.h"
#include "support/quest_state_guard.h"
#include "support/stat_recalc_guard.h"
#include "world/warp_links.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace interface_test {
namespace {

using Words = std::vector<int32_t>;

class ServerReportsTest : public net_test::LoopbackTest {
  protected:
    SavedGlobals saved;
    testing_support::QuestStateGuard quests;
    // Taking a quest's items out of the bag recomputes the player's stats.
    testing_support::StatRecalcGuard stats;
    smUNITINFO info{};
    testing_support::ScopedValue<smUNITINFO*> playerInfo{PlayerInfo, &info};
    testing_support::ScopedValue<smUNIT*> playerUnit{PlayerUnit, nullptr};
    testing_support::ScopedValue<smCONNECTION*> data{lpConnData}, main{lpConnMain}, user{lpConnUser};
    SOCKET server = INVALID_SOCKET;
    smCONNECTION* link = nullptr;

    void SetUp() override {
        KeepInterfaceState(saved);
        saved.Keep(MessageRows);
        saved.Keep(ConfirmBoxes);
        saved.Keep(MessageBoxState);
        saved.Keep(InventoryWindow::page2);
        saved.Keep(WarpLog); // giving up a quest may warp the player
        LoopbackTest::SetUp();
        link = Connect(&server);
        ASSERT_NE(link, nullptr);
        lpConnData = lpConnMain = lpConnUser = link;
        ResetMessageBoxTables();
        ClearQuestRecords();
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(InventoryWindow::page2, 0, sizeof InventoryWindow::page2);
        info.level = 110;
        info.classCode = 1;
        info.weightLimit = 1000;
        info.weight = 0;
    }
    void TearDown() override {
        lpConnData = lpConnMain = lpConnUser = nullptr;
        LoopbackTest::TearDown();
    }
    static void Carry(int slot, uint32_t code) {
        sITEM& item = InventoryWindow::page1[slot];
        item = {};
        item.inUse = 1;
        item.itemCode = item.info.code = code;
    }
    // The next message the server reads, unwrapped, as its six request words.
    Words Next() {
        const std::vector<BYTE> wire = ReadFramedPumping(server);
        if (wire.size() < 8) return {};
        uint32_t codeWord;
        std::memcpy(&codeWord, wire.data() + 4, 4);
        std::vector<BYTE> inner = wire;
        if ((codeWord & 0xFFFF0000u) == kWrapTag) {
            inner.resize(wire.size() - kWrapGrowth);
            if (!UnwrapMessage(wire.data(), inner.data())) return {};
        }
        Words words(inner.size() / 4);
        std::memcpy(words.data(), inner.data(), words.size() * 4);
        return words;
    }
    // Nothing was sent since the last message read: a marker sent now is the next one read.
    bool NothingSent() {
        const int32_t marker[6] = {24, static_cast<int32_t>(kMarker), 0, 0, 0, 0};
        if (!LinkSend(link, marker, sizeof marker, 1)) return false;
        const Words next = Next();
        return next.size() >= 2 && static_cast<uint32_t>(next[1]) == kMarker;
    }
    static Words Command(int32_t command, int32_t a, int32_t b, int32_t c) {
        return {24, static_cast<int32_t>(MSG_GAME_COMMAND), a, command, b, c};
    }
    static constexpr uint32_t kMarker = 0x7E57F00Du;
};

// A level-40 hunting quest's reward tells the server which quest it was (with its extra value)
// once the reward is placed; without the weight free nothing goes out.
TEST_F(ServerReportsTest, ALevel40RewardReportsItsQuestOnceItIsPlaced) {
    struct Case {
        int quest, freeWeight;
        bool sent;
        int32_t extra;
    } cases[] = {{34, 10, false, 0}, {32, 500, true, 0}, {34, 500, true, 10}, {37, 500, true, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quest);
        ClearQuestRecords();
        ResetMessageBoxTables();
        info.weightLimit = 1000;
        info.weight = static_cast<int16_t>(1000 - c.freeWeight);
        QuestWindow::level40[c.quest - 32] = {c.quest, 0, 0, 100, 0, 0, 0, 0};
        RunQuestDialogStep(c.quest);
        if (c.sent)
            EXPECT_EQ(Next(), Command(c.quest, 2, c.extra, 0));
        else
            EXPECT_TRUE(NothingSent());
    }
}

// The level-106 quests report on the data link and the main link, the level-110 ones on the main
// link.
TEST_F(ServerReportsTest, TheHistoryAndAncientWarQuestsReportTheirStep) {
    QuestWindow::quest106 = {256, 0, 0, 8, 0, 0, 0, 0};
    Carry(0, 0x07012B00);
    RunQuestDialogStep(256);
    EXPECT_EQ(Next(), Command(258, 8, 0, 0)) << "the data link";
    EXPECT_EQ(Next(), Command(258, 8, 0, 0)) << "the main link";
    QuestWindow::quest110 = {262, 0, 0, 5, 0, 0, 0, 0};
    RunQuestDialogStep(262);
    EXPECT_EQ(Next(), Command(263, 5, 0, 0));
    EXPECT_TRUE(NothingSent());
}

// The level-100 quest's weapon is claimed with the choice only when the bag has room for it.
TEST_F(ServerReportsTest, TheLevel100RewardIsClaimedOnlyWithRoomInTheBag) {
    QuestStateRecord& r = QuestWindow::quest40;
    r = {40, 0, 0, 13, 0, 0, 0, 0};
    QuestWindowState.choice = 3;
    // One item over the whole bag grid leaves no spot for the 44 x 88 reward.
    sITEM& full = InventoryWindow::page1[0];
    full.inUse = 1;
    full.x = 23;
    full.y = 436;
    full.pixelWidth = 264;
    full.pixelHeight = 132;
    MessageBoxWindow::OpenConfirmBox(46, "");
    MessageBoxWindow::OnConfirmYes(46);
    EXPECT_EQ(r.state, 12);
    EXPECT_TRUE(NothingSent());
    full.pixelHeight = 44; // the lower rows are free
    r.state = 13;
    MessageBoxWindow::OpenConfirmBox(46, "");
    MessageBoxWindow::OnConfirmYes(46);
    EXPECT_EQ(r.state, 100);
    EXPECT_EQ(Next(), Command(40, 2, 3, 0));
}

// Giving up the fifth class-change quest in its last step tells the server on the user link.
TEST_F(ServerReportsTest, GivingUpQuest48InItsLastStepTellsTheServer) {
    QuestChangeJob5 = {48, 0, 87, 7, 0, 1, 0, 0};
    AbandonQuest();
    EXPECT_TRUE(NothingSent()) << "an earlier step goes quietly";
    QuestChangeJob5 = {48, 0, 87, 8, 0, 1, 0, 0};
    AbandonQuest();
    EXPECT_EQ(Next(), (Words{24, static_cast<int32_t>(MSG_QUEST_ABANDON), 48, 8, 0, 0}));
}

// The fifth class-change quest's steps before and in its last hunt: the first on the user link, the
// second on the link of the area the player stands in, each in the layout the server reads.
TEST_F(ServerReportsTest, Quest48HuntStepsTellTheServerOnTheirLinks) {
    testing_support::ScopedBytes areas{AreaConnTable};
    testing_support::ScopedBytes hooks{LinkGameHooks};
    LinkGameHooks.playerStageSlot = [] { return 0; };
    AreaConnTable.areaMode = 1;
    info.classTier = 3;
    auto step = [](uint32_t code, int32_t state) {
        return Words{24, static_cast<int32_t>(code), state, 48, 200, 0};
    };
    QuestChangeJob5 = {48, 0, 0, 7, 0, 0, 0, 0};
    RunQuestDialogStep(2);
    EXPECT_EQ(Next(), step(MSG_CLASS_QUEST_STEP, 7)) << "the user link, no area link set";
    QuestChangeJob5 = {48, 0, 87, 8, 0, 1, 0, 0};
    lpConnUser = nullptr;
    AreaConnTable.current[0] = link;
    RunQuestDialogStep(2);
    EXPECT_EQ(Next(), step(MSG_CLASS_QUEST_CHEER, 8)) << "the area link, no user link set";
}

// Event items taken out of the bag go to the server one by one as items used, each with its serial,
// code, checksum and count, so that the server's copy lets go of them too; other items stay.
TEST_F(ServerReportsTest, EventItemsLeavingTheBagAreEachReportedAsUsed) {
    auto place = [](sITEM& slot, uint32_t code, int32_t serial, int32_t checksum, int32_t count) {
        slot = {};
        slot.inUse = 1;
        slot.info.code = code;
        slot.info.serial = serial;
        slot.info.checksum = checksum;
        slot.info.count = count;
    };
    place(InventoryWindow::page1[0], 0x08020300, 11, 21, 1);
    place(InventoryWindow::page2[4], 0x08020100, 12, 22, 3);
    place(InventoryWindow::page1[1], 0x08030100, 13, 23, 1);
    EXPECT_EQ(RemoveEventItems(), 2);
    EXPECT_EQ(Next(), (Words{24, static_cast<int32_t>(MSG_ITEM_USED), 11, 0x08020300, 21, 1}));
    EXPECT_EQ(Next(), (Words{24, static_cast<int32_t>(MSG_ITEM_USED), 12, 0x08020100, 22, 3}));
    EXPECT_TRUE(NothingSent());
    EXPECT_EQ(InventoryWindow::page1[1].inUse, 1);
}

} // namespace
} // namespace interface_test
