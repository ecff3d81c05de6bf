// Chat lines through the client to the scripted peer: each prefix on its link, the shout's form,
// the speech link in area mode and the cut of a long line.
#include "items/item_services.h"
#include "messages/chat_input.h"
#include "net/chat_test_globals.h"
#include "net/links_fixture.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

enum Present { MAIN = 1, DATA = 2, USER = 4, AREA = 8, ALL = 15 };

class ChatRoutingTest : public LinksTest {
  protected:
    void SetUp() override {
        LinksTest::SetUp();
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::snprintf(PlayerUnit->smCharInfo.szName, sizeof PlayerUnit->smCharInfo.szName, "Ana");
        GameClock = 100000;
        // One peer connection serves every link: a case leaves only the links it names, and a
        // marker line on Main after it shows what the case sent.
        ASSERT_NE(ConnectServerLinks(), nullptr);
        shared_ = lpConnMain;
        ASSERT_EQ(lpConnData, shared_);
        ASSERT_EQ(lpConnUser, shared_);
    }
    void TearDown() override {
        RestoreLinks();
        LinksTest::TearDown();
    }

    void KeepLinks(int present) {
        lpConnMain = present & MAIN ? shared_ : nullptr;
        lpConnData = present & DATA ? shared_ : nullptr;
        lpConnUser = present & USER ? shared_ : nullptr;
        AreaConnTable.current[0] = AreaConnTable.current[1] = present & AREA ? shared_ : nullptr;
    }
    void RestoreLinks() {
        lpConnMain = lpConnData = lpConnUser = lpConnExtend = shared_;
        AreaConnTable.current[0] = AreaConnTable.current[1] = nullptr;
    }

    struct Sent {
        uint32_t code;
        std::string text;
    };
    // The chat messages the peer took after the previous marker, up to a new marker: the peer
    // takes one connection's messages in order, so what a case sent is in before the marker.
    std::vector<Sent> TakeUntilMarker() {
        RestoreLinks();
        const std::string marker = "/marker " + std::to_string(++markers_);
        EXPECT_EQ(RouteChatLine(marker.c_str()), 1);
        std::vector<Sent> sent;
        EXPECT_TRUE(PumpUntil([&] {
            // As the window timer does: a message queued behind a send that was just finishing
            // goes out with the next poll.
            PollConnections();
            sent = ChatTakenSince(seen_);
            return !sent.empty() && sent.back().text == marker;
        }));
        seen_ += static_cast<int>(sent.size());
        if (!sent.empty()) sent.pop_back();
        return sent;
    }

    smCONNECTION* shared_ = nullptr;

  private:
    std::vector<Sent> ChatTakenSince(int skip) const {
        std::vector<Sent> sent;
        int chats = 0;
        for (const PeerMessage& m : peer->Received()) {
            if (m.Code() != MSG_CHAT && m.Code() != MSG_CHAT_WHISPER_ALL) continue;
            if (chats++ < skip) continue;
            EXPECT_FALSE(m.wrapped) << "chat goes out plain";
            EXPECT_EQ(static_cast<size_t>(m.Word(0)), m.bytes.size());
            const char* text = reinterpret_cast<const char*>(m.bytes.data() + 8);
            EXPECT_EQ(strnlen(text, m.bytes.size() - 8) + 9, m.bytes.size())
                << "the size is the header, the text and its zero";
            sent.push_back({m.Code(), std::string(text, strnlen(text, m.bytes.size() - 8))});
        }
        return sent;
    }

    // Members, so that they are put back after the links' threads have ended.
    ChatGlobalsGuard chat_;
    std::unique_ptr<ScopedBytes<decltype(InventoryWindow::page1)>> bag_ =
        std::make_unique<ScopedBytes<decltype(InventoryWindow::page1)>>(InventoryWindow::page1);
    int markers_ = 0;
    int seen_ = 0; // chat messages of both codes taken up to the last marker
};

TEST_F(ChatRoutingTest, EachPrefixGoesOnItsOwnLink) {
    struct Case {
        const char* line;
        int present;
        const char* sent; // null: nothing goes out
        uint32_t code;
    };
    const Case cases[] = {
        {"/:Bob hello   ", MAIN, "/:Bob hello", MSG_CHAT}, // a whisper loses its trailing blanks
        {"/;Bob hi ", ALL & ~MAIN, nullptr, 0},
        {"//party Bob", USER, "//party Bob", MSG_CHAT},
        {"//party Bob", MAIN, nullptr, 0},
        {"/CLAN> evening", MAIN, "/CLAN> evening", MSG_CHAT},
        {"/TRADE> selling", ALL & ~MAIN, nullptr, 0},
        {"/Latency 50", MAIN, "/Latency 50", MSG_CHAT},
        {"`/who", DATA, "/who", MSG_CHAT},
        {"`/who", ALL & ~DATA, nullptr, 0},
        {"`aside", USER, "`aside", MSG_CHAT}, // like speech
        {"@hello", MAIN, "Ana: hello", MSG_CHAT_WHISPER_ALL},
        {"Ana: hi all", USER, "Ana: hi all", MSG_CHAT},
        {"Ana: hi all", ALL & ~USER, nullptr, 0},
        {"/couple Bob", ALL, nullptr, 0}, // without the couple item
        {"", ALL, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.line << "\" links " << c.present);
        KeepLinks(c.present);
        EXPECT_EQ(RouteChatLine(c.line), c.line[0] ? 1 : 0);
        const std::vector<Sent> sent = TakeUntilMarker();
        if (!c.sent) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].code, c.code);
        EXPECT_EQ(sent[0].text, c.sent);
    }
}

TEST_F(ChatRoutingTest, ALineLongerThanTheBufferIsReadTo255Bytes) {
    const std::string line = "/CLAN> " + std::string(393, 'x');
    EXPECT_EQ(RouteChatLine(line.c_str()), 1);
    GameClock += 10000;
    EXPECT_EQ(ProcessChatInput(line.c_str()), 1);
    const std::vector<Sent> sent = TakeUntilMarker();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].text, line.substr(0, CHAT_BUFFER_SIZE - 1));
    EXPECT_EQ(sent[1].text, line.substr(0, CHAT_ROUTED_MAX));
}

TEST_F(ChatRoutingTest, TheShoutIsShownInTheLogEvenWithoutMain) {
    KeepLinks(ALL & ~MAIN);
    EXPECT_EQ(RouteChatLine("@hello"), 1);
    EXPECT_EQ(ChatLine(0), "Ana: hello");
    EXPECT_EQ(ChatLogRing.lines[0].type, CHAT_LINE_SHOUT);
    EXPECT_TRUE(TakeUntilMarker().empty());
}

TEST_F(ChatRoutingTest, TheCoupleCommandGoesToUserWithTheCoupleItem) {
    InventoryWindow::page1[3].inUse = 1;
    InventoryWindow::page1[3].itemCode = InventoryWindow::page1[3].info.code = COUPLE_ITEM_CODE;
    KeepLinks(USER);
    RouteChatLine("/couple Bob");
    std::vector<Sent> sent = TakeUntilMarker();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "/couple Bob");
    KeepLinks(MAIN | DATA);
    RouteChatLine("/couple Bob");
    EXPECT_TRUE(TakeUntilMarker().empty()) << "never on another link";
}

TEST_F(ChatRoutingTest, SpeechInAreaModeTakesTheAreaLinkOfTheOwnStage) {
    AreaConnTable.areaMode = 1;
    struct Case {
        int slot;
        int present;
        bool sent;
    };
    const Case cases[] = {{0, AREA, true}, {1, AREA, true}, {-1, ALL, false}, {0, ALL & ~AREA, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " links " << c.present);
        PlayerUnit->stageSlot = c.slot;
        KeepLinks(c.present);
        RouteChatLine("Ana: over here");
        EXPECT_EQ(TakeUntilMarker().size(), c.sent ? 1u : 0u);
    }
}

TEST_F(ChatRoutingTest, ATypedLineIsShownSpokenAndSentWithItsFirst78Bytes) {
    const std::string line = "Ana: " + std::string(115, 'z');
    EXPECT_EQ(ProcessChatInput(line.c_str()), 1);
    EXPECT_EQ(ChatLine(0), line);
    EXPECT_EQ(ChatLogRing.lines[0].type, CHAT_LINE_OWN);
    EXPECT_EQ(std::string(PlayerUnit->speechText), line);
    EXPECT_EQ(PlayerUnit->speechEndTime, GameClock + 7000u); // the speech stays 7 s
    std::vector<Sent> sent = TakeUntilMarker();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, line.substr(0, CHAT_ROUTED_MAX));
    // The same line again soon is shown but not sent; after five seconds it goes again.
    GameClock += 1000;
    EXPECT_EQ(ProcessChatInput(line.c_str()), 1);
    EXPECT_TRUE(TakeUntilMarker().empty());
    GameClock += CHAT_REPEAT_GAP;
    EXPECT_EQ(ProcessChatInput(line.c_str()), 1);
    EXPECT_EQ(TakeUntilMarker().size(), 1u);
    // A "/" line repeated is sent each time.
    for (int i = 0; i < 2; ++i) {
        GameClock += 100;
        EXPECT_EQ(ProcessChatInput("/CLAN> again"), 1);
        EXPECT_EQ(TakeUntilMarker().size(), 1u);
    }
}

TEST_F(ChatRoutingTest, AGlobalLineHoldsTheGlobalChatSkillAndTheNextWaitsUntilItEnds) {
    ScopedBytes<decltype(RunningSkillList)> running{RunningSkillList};
    std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
    GameClock += 10000;
    EXPECT_EQ(ProcessChatInput("/GLOBAL> first"), 1);
    std::vector<Sent> sent = TakeUntilMarker();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "/GLOBAL> first");
    const int slot = SkillWindow::FindRunningSkill(GLOBAL_CHAT_SKILL);
    ASSERT_NE(slot, 0) << "the line starts the global-chat skill";
    EXPECT_EQ(RunningSkillList[slot - 1].nDurationSec, GLOBAL_CHAT_SECONDS);

    GameClock += 10000;
    EXPECT_EQ(ProcessChatInput("/GLOBAL> second"), 1);
    EXPECT_TRUE(TakeUntilMarker().empty()) << "refused while the skill runs";
    GameClock += 10000;
    EXPECT_EQ(ProcessChatInput("/CLAN> other lines still go"), 1);
    EXPECT_EQ(TakeUntilMarker().size(), 1u);

    SkillWindow::RemoveRunningSkill(GLOBAL_CHAT_SKILL);
    GameClock += 10000;
    EXPECT_EQ(ProcessChatInput("/GLOBAL> third"), 1);
    sent = TakeUntilMarker();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "/GLOBAL> third");
}

TEST_F(ChatRoutingTest, APlainLineOnNoStageInAreaModeIsOnlyShown) {
    AreaConnTable.areaMode = 1;
    PlayerUnit->stageSlot = -1;
    EXPECT_EQ(ProcessChatInput("Ana: anyone?"), 1);
    EXPECT_EQ(ChatLine(0), "Ana: anyone?");
    EXPECT_TRUE(TakeUntilMarker().empty());
}

} // namespace
} // namespace net_test
