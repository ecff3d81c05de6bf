// The party, chat and notice messages through the dispatcher: chat lines and notices into the log
// and over units, whispers from denied names, the party list and its updates from good and
// hostile counts, the invitation, the effect-event count and the skill notices; and behind the
// links, what the client sends on for them.
#include "effects/master/live_effects.h"
#include "effects/skill/sky_falls.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "interface/interface_services.h"
#include "interface/party_window.h"
#include "items/item_services.h"
#include "net/chat_test_globals.h"
#include "base/shell_state.h"
#include "net/links_fixture.h"
#include "protocol/party_requests.h"
#include "protocol/skill_use_messages.h"
#include "support/player_pointer.h"
#include "support/message_bytes.h"
#include "messages/party_messages.h"
#include "messages/receive_dispatcher.h"
#include "messages/unit_finders.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
#include "units/unit.h"
#include "world/delayed_events.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

constexpr uint32_t OWN_ID = 4242;

Bytes TextMessage(uint32_t code, int textOffset, const std::string& text, bool terminated = true) {
    Bytes m = Message(code, textOffset);
    Bytes tail(text.begin(), text.end());
    if (terminated) tail.push_back(0);
    Append(m, tail);
    return m;
}

struct MemberRow {
    const char* name;
    int32_t id, value1;
    int16_t life, lifeMax;
    int32_t value2, value3;
};

sPARTY_MEMBER_STATE StateOf(const MemberRow& r) {
    sPARTY_MEMBER_STATE state{};
    state.id = r.id;
    state.level = r.value1;
    state.life = r.life;
    state.lifeMax = r.lifeMax;
    state.x = r.value2;
    state.z = r.value3;
    return state;
}

// The head of T and the rows after it, however many: a server may count or send more than six.
template <class T, class Row> Bytes WithRows(uint32_t code, int32_t counted, const std::vector<Row>& rows) {
    T head = MakeMessage<T>(code);
    head.count = counted;
    constexpr size_t HEAD = offsetof(T, rows);
    Bytes m = BytesOf(head);
    m.resize(HEAD + sizeof(Row) * rows.size());
    for (size_t k = 0; k < rows.size(); ++k)
        std::memcpy(m.data() + HEAD + sizeof(Row) * k, &rows[k], sizeof(Row));
    Put(m, 0, static_cast<int32_t>(m.size()));
    return m;
}

Bytes PartyList(int32_t counted, const std::vector<MemberRow>& rows) {
    std::vector<sPARTY_LIST_ROW> out(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        sPARTY_LIST_ROW& row = out[k];
        row = {};
        std::snprintf(row.name, sizeof row.name, "%s", rows[k].name);
        std::snprintf(row.bodyModel, sizeof row.bodyModel, "body.ini");
        std::snprintf(row.headModel, sizeof row.headModel, "head.ini");
        row.state = StateOf(rows[k]);
    }
    return WithRows<sPARTY_LIST>(MSG_PARTY_LIST, counted, out);
}

Bytes PartyUpdate(int32_t counted, const std::vector<MemberRow>& rows) {
    std::vector<sPARTY_MEMBER_STATE> out;
    for (const MemberRow& r : rows)
        out.push_back(StateOf(r));
    return WithRows<sPARTY_POSITIONS>(MSG_PARTY_UPDATE, counted, out);
}

// The party window's, the units' and the effects' state the handlers change, put back after.
class PartyGlobalsGuard {
  public:
    PartyGlobalsGuard() {
        std::memset(PartyMemberRows, 0, sizeof PartyMemberRows);
        std::memset(PartyListNames, 0, sizeof PartyListNames);
        std::memset(PartyWindow::memberId, 0, sizeof PartyWindow::memberId);
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        PartyWindow::memberCount = 0;
        PartyWindow::slideState = PARTY_SLIDE_HIDDEN;
        PartyWindow::tab = 0;
        PartyWindow::inviteShown = 0;
        FirstWhisperNoticed = 0;
        WarehouseWindow::isOpen = 0;
        for (int i = 0; i < 2; ++i) {
            std::memcpy(units_[i].get(), static_cast<void*>(&OtherUnits[i]), sizeof(smUNIT));
            OtherUnits[i].inUse = 0;
        }
    }
    ~PartyGlobalsGuard() {
        for (int i = 0; i < 2; ++i)
            std::memcpy(static_cast<void*>(&OtherUnits[i]), units_[i].get(), sizeof(smUNIT));
    }

  private:
    std::unique_ptr<unsigned char[]> units_[2] = {std::make_unique<unsigned char[]>(sizeof(smUNIT)),
                                                  std::make_unique<unsigned char[]>(sizeof(smUNIT))};
    ScopedBytes<decltype(PartyMemberRows)> rows_{PartyMemberRows};
    std::unique_ptr<ScopedBytes<decltype(PartyListNames)>> lists_ =
        std::make_unique<ScopedBytes<decltype(PartyListNames)>>(PartyListNames);
    ScopedBytes<decltype(PartyWindow::memberId)> ids_{PartyWindow::memberId};
    ScopedBytes<decltype(RunningSkillList)> running_{RunningSkillList};
    ScopedBytes<decltype(PartyWindow::inviteName)> inviteName_{PartyWindow::inviteName};
    ScopedValue<int> count_{PartyWindow::memberCount}, slide_{PartyWindow::slideState},
        tab_{PartyWindow::tab}, inviteShown_{PartyWindow::inviteShown}, inviteId_{PartyWindow::inviteId};
    ScopedValue<int32_t> whisper_{FirstWhisperNoticed}, warehouse_{WarehouseWindow::isOpen};
};

class PartyMessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::snprintf(own_->smCharInfo.szName, sizeof own_->smCharInfo.szName, "Ana");
        own_->serverId = OWN_ID;
        GameClock = 200000;
    }
    static int Dispatch(const Bytes& m) {
        return HandleServerMessage(nullptr, m.data(), static_cast<int>(m.size()));
    }
    smUNIT& OtherUnit(int slot, uint32_t id, int kind) {
        smUNIT& u = OtherUnits[slot];
        u.inUse = 1;
        u.serverId = id;
        u.smCharInfo.kind = kind;
        u.speechText[0] = '\0';
        u.speechEndTime = 0;
        return u;
    }

    ChatGlobalsGuard chat_;
    PartyGlobalsGuard party_;
    std::unique_ptr<smUNIT> own_ = std::make_unique<smUNIT>();
    ScopedValue<smUNIT*> player_{PlayerUnit, own_.get()};
    ScopedValue<smCONNECTION*> main_{lpConnMain, nullptr}, data_{lpConnData, nullptr},
        user_{lpConnUser, nullptr}, extend_{lpConnExtend, nullptr};
};

TEST_F(PartyMessagesTest, ChatLinesReachTheLogBoundedAndTerminated) {
    struct Case {
        Bytes message;
        std::string shown;
        int type;
    };
    const std::string longText(300, 'q');
    const Case cases[] = {
        {TextMessage(MSG_CHAT, 12, "Bob: hello"), "Bob: hello", 3},
        {TextMessage(MSG_CHAT, 12, "no terminator", false), "no terminator", 3}, // ends with the message
        {TextMessage(MSG_CHAT, 12, longText), std::string(CHAT_LINE_TEXT - 1, 'q'), 3},
        {Message(MSG_CHAT, 12), "", 3},
    };
    for (const Case& c : cases) {
        Bytes m = c.message;
        Put(m, 8, c.type);
        ChatShowCounter = 0;
        EXPECT_EQ(Dispatch(m), 1);
        EXPECT_EQ(LogLine(0), c.shown);
        EXPECT_EQ(LogType(0), c.type);
        EXPECT_EQ(ChatShowCounter, CHAT_SHOW_STEPS);
    }
    const int before = ChatLogRing.writeCount;
    Dispatch(Message(MSG_CHAT, 11)); // too short for its line type: dropped
    EXPECT_EQ(ChatLogRing.writeCount, before);
}

TEST_F(PartyMessagesTest, NoticesOfACharacterAreItsSpeech) {
    smUNIT& player = OtherUnit(0, 501, UNIT_KIND_PLAYER);
    smUNIT& npc = OtherUnit(1, 502, UNIT_KIND_NPC);
    struct Case {
        smUNIT* unit;
        int32_t id, type;
        const char* text;
        bool speech;
        int logType; // -1: nothing logged
    };
    const Case cases[] = {
        {&player, 501, 0, "Bob: look here", true, CHAT_LINE_OTHERS},
        {&npc, 502, 0, "Welcome, traveller", true, -1},
        {&player, 501, CHAT_LINE_SHOUT, "Bob: a shout", false, CHAT_LINE_SHOUT}, // shouts stay in the log
        {nullptr, 999, 2, "Server: maintenance soon", false, 2},
        {nullptr, 0, NOTICE_KIND_CLAN, "Hero11: evening all", false, CHAT_LINE_CLAN}, // the clan tab's lines
        {nullptr, static_cast<int32_t>(OWN_ID), 2, "own id is no other character", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        player.speechText[0] = npc.speechText[0] = '\0';
        const int before = ChatLogRing.writeCount;
        Bytes m = TextMessage(MSG_NOTICE_TEXT, 16, c.text);
        Put(m, 8, c.type);
        Put(m, 12, c.id);
        EXPECT_EQ(Dispatch(m), 1);
        if (c.speech) {
            EXPECT_STREQ(c.unit->speechText, c.text);
            EXPECT_EQ(c.unit->speechEndTime, GameClock + NOTICE_SPEECH_TIME);
        } else if (c.unit) {
            EXPECT_EQ(c.unit->speechText[0], '\0');
        }
        if (c.logType < 0) {
            EXPECT_EQ(ChatLogRing.writeCount, before);
        } else {
            EXPECT_EQ(LogLine(0), c.text);
            EXPECT_EQ(LogType(0), c.logType);
        }
    }
}

TEST_F(PartyMessagesTest, AWhisperFromADeniedNameNeverReachesTheLog) {
    std::snprintf(PartyListNames[PARTY_LIST_DENY][3], PARTY_NAME_SIZE, "Mallory");
    struct Case {
        const char* text;
        int type;
        bool shown;
    };
    const Case cases[] = {
        {"From> Mallory: hi there", 1, false},
        {"From>MALLORY: hi there", 3, false}, // names compare without case
        {"From> Mal lory: hi", 1, false},     // blanks inside the name are skipped
        {"From> Bob: hi", 1, true},
        {"To> Mallory: hi", 1, true}, // only whispers from the name are refused
        {"From> Mallory: hi", CHAT_LINE_OWN, true},
        {"From Mallory hi", 1, true}, // not the whisper form
    };
    for (const Case& c : cases) {
        const int before = ChatLogRing.writeCount;
        Bytes m = TextMessage(MSG_NOTICE_TEXT, 16, c.text);
        Put(m, 8, c.type);
        EXPECT_EQ(Dispatch(m), 1);
        EXPECT_EQ(ChatLogRing.writeCount, before + (c.shown ? 1 : 0)) << c.text;
        if (c.shown) {
            EXPECT_EQ(LogLine(0), c.text);
        }
    }
}

TEST_F(PartyMessagesTest, OnlyTheFirstWhisperPlaysItsSound) {
    for (int type : {0, 2}) {
        Bytes m = TextMessage(MSG_NOTICE_TEXT, 16, "Server: note");
        Put(m, 8, type);
        Dispatch(m);
        EXPECT_EQ(FirstWhisperNoticed, 0) << type;
    }
    for (int type : {1, 3}) {
        Bytes m = TextMessage(MSG_NOTICE_TEXT, 16, "From> Bob: psst");
        Put(m, 8, type);
        Dispatch(m);
        EXPECT_EQ(FirstWhisperNoticed, 1) << type;
    }
}

TEST_F(PartyMessagesTest, WhisperNamesAreReadFromTheWhisperForms) {
    struct Case {
        const char* text;
        const char* prefix;
        int found;
        const char* name;
    };
    const std::string longName = "From> " + std::string(60, 'n') + ": x";
    const Case cases[] = {
        {"From> Bob: hi", "From", 1, "Bob"},
        {"From >Bob:hi", "From", 0, ""}, // the ">" follows the word at once
        {"To> A n a: hi", "To", 1, "Ana"},
        {"From> Bob hi", "From", 0, ""}, // no colon
        {"Fromage: x", "From", 0, ""},
        {longName.c_str(), "From", 1, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"}, // 31 bytes at most
    };
    for (const Case& c : cases) {
        char name[PARTY_NAME_SIZE] = "junk";
        EXPECT_EQ(WhisperNameOf(c.text, c.prefix, name, sizeof name), c.found) << c.text;
        EXPECT_STREQ(name, c.name) << c.text;
    }
}

TEST_F(PartyMessagesTest, ThePartyListFillsTheWindowFromTheRowsItHolds) {
    smUNIT& member = OtherUnit(0, 11, UNIT_KIND_PLAYER);
    smUNIT& stranger = OtherUnit(1, 99, UNIT_KIND_PLAYER);
    const std::vector<MemberRow> rows = {
        {"Ana", static_cast<int32_t>(OWN_ID), 1, 50, 200, 2, 3},
        {"Bob", 11, 4, 300, 300, 5, 6},
        {"Cy", 12, 7, 10, 0, 8, 9}, // a maximum of 0: 0 %
    };
    ScopedValue<int> selected{PartyPanel.selected, 2};
    EXPECT_EQ(Dispatch(PartyList(3, rows)), 1);
    EXPECT_EQ(PartyPanel.selected, -1) << "no member of a new list is selected";
    EXPECT_EQ(PartyWindow::memberCount, 3);
    EXPECT_EQ(PartyWindow::tab, 1) << "the party tab is shown for a new party";
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_IN);
    const struct {
        const char* name;
        int32_t id, life;
        int32_t values[3];
        int32_t leader;
    } expected[] = {{"Ana", static_cast<int32_t>(OWN_ID), 25, {1, 2, 3}, 1},
                    {"Bob", 11, 100, {4, 5, 6}, 0},
                    {"Cy", 12, 0, {7, 8, 9}, 0}};
    for (int k = 0; k < 3; ++k) {
        const PartyMember& p = PartyMemberRows[k];
        EXPECT_STREQ(p.name, expected[k].name);
        EXPECT_STREQ(p.bodyModel, "body.ini");
        EXPECT_STREQ(p.headModel, "head.ini");
        EXPECT_EQ(p.id, expected[k].id);
        EXPECT_EQ(p.lifePercent, expected[k].life) << p.name;
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(p.values[v], expected[k].values[v]) << p.name;
        EXPECT_EQ(p.leader, expected[k].leader);
    }
    EXPECT_EQ(member.partyFlag, 1);
    EXPECT_EQ(stranger.partyFlag, 0);
}

TEST_F(PartyMessagesTest, HostilePartyCountsAreHeldToTheRowsAndToSix) {
    std::vector<MemberRow> eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back({"M", 100 + i, 0, 1, 1, 0, 0});
    struct Case {
        int32_t counted;
        size_t rows;
        int members;
    };
    const Case cases[] = {{100, 2, 2}, {8, 8, 6}, {-5, 3, 0}, {0, 1, 0}, {0x7FFFFFFF, 3, 3}};
    for (const Case& c : cases) {
        std::memset(PartyMemberRows, 0, sizeof PartyMemberRows);
        const std::vector<MemberRow> rows(eight.begin(), eight.begin() + static_cast<long>(c.rows));
        EXPECT_EQ(Dispatch(PartyList(c.counted, rows)), 1);
        EXPECT_EQ(PartyWindow::memberCount, c.members) << c.counted;
        for (int k = 0; k < PARTY_MEMBER_MAX; ++k)
            EXPECT_EQ(PartyMemberRows[k].id, k < c.members ? 100 + k : 0) << c.counted << " row " << k;
    }
    PartyWindow::memberCount = 4;
    Dispatch(Message(MSG_PARTY_LIST, PARTY_LIST_HEADER - 1)); // too short for its count: dropped
    EXPECT_EQ(PartyWindow::memberCount, 4);
}

TEST_F(PartyMessagesTest, UpdatesChangeTheMembersWhoseIdsMatch) {
    Dispatch(PartyList(2, {{"Bob", 11, 0, 1, 1, 0, 0}, {"Cy", 12, 0, 1, 1, 0, 0}}));
    EXPECT_EQ(Dispatch(PartyUpdate(9, {{"", 11, 40, 30, 60, 41, 42}, {"", 77, 50, 1, 1, 51, 52}})), 1);
    EXPECT_EQ(PartyMemberRows[0].lifePercent, 50);
    EXPECT_EQ(PartyMemberRows[0].values[0], 40);
    EXPECT_EQ(PartyMemberRows[0].values[1], 41);
    EXPECT_EQ(PartyMemberRows[0].values[2], 42);
    EXPECT_EQ(PartyMemberRows[1].id, 12) << "another id leaves the row";
    EXPECT_EQ(PartyMemberRows[1].values[0], 0);
    Dispatch(PartyUpdate(1, {{"", 11, 40, 30, 0, 41, 42}}));
    EXPECT_EQ(PartyMemberRows[0].lifePercent, 0) << "a maximum of 0";
}

TEST_F(PartyMessagesTest, LeavingThePartyClearsItAndTheFlags) {
    smUNIT& member = OtherUnit(0, 11, UNIT_KIND_PLAYER);
    Dispatch(PartyList(1, {{"Bob", 11, 0, 1, 1, 0, 0}}));
    PartyWindow::slideState = PARTY_SLIDE_SHOWN;
    ASSERT_EQ(member.partyFlag, 1);
    EXPECT_EQ(Dispatch(Message(MSG_PARTY_CLEAR, 8)), 1);
    EXPECT_EQ(PartyWindow::memberCount, 0);
    EXPECT_EQ(PartyWindow::slideState, PARTY_SLIDE_OUT);
    EXPECT_EQ(member.partyFlag, 0);
}

TEST_F(PartyMessagesTest, TheInvitationShowsUnlessTheWarehouseIsOpen) {
    const std::string longName(200, 'w');
    struct Case {
        int warehouse;
        std::string text;
        bool shown;
        size_t kept;
    };
    const Case cases[] = {
        {0, "Bob", true, 3}, {1, "Bob", false, 0}, {0, longName, true, PARTY_INVITE_NAME_SIZE - 1}};
    for (const Case& c : cases) {
        PartyWindow::inviteShown = 0;
        std::memset(PartyWindow::inviteName, 0, sizeof PartyWindow::inviteName);
        WarehouseWindow::isOpen = c.warehouse;
        Bytes m = TextMessage(MSG_PROMPT, 20, c.text);
        Put(m, 12, 777);
        EXPECT_EQ(Dispatch(m), 1);
        EXPECT_EQ(PartyWindow::inviteShown, c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(PartyWindow::inviteId, 777);
            EXPECT_EQ(std::strlen(PartyWindow::inviteName), c.kept);
        }
    }
}

TEST_F(PartyMessagesTest, TheEffectEventCountIsClamped) {
    struct Case {
        int32_t count;
        int starts;
    };
    const Case cases[] = {{0, 0}, {3, 3}, {16, 16}, {1000000, EFFECT_EVENT_MAX_STARTS}, {-4, 0}};
    testing_support::ScopedLiveEffects effects;
    const auto meteors = [] {
        int n = 0;
        for (cASSAEFFECT*& e : LiveEffectTable) {
            n += dynamic_cast<AssaSkyMeteoParticle*>(e) != nullptr;
            delete e;
            e = nullptr;
        }
        return n;
    };
    for (const Case& c : cases) {
        Bytes m = Message(MSG_EFFECT_EVENT, EFFECT_EVENT_SIZE);
        Put(m, 40, c.count);
        EXPECT_EQ(Dispatch(m), 1);
        EXPECT_EQ(meteors(), c.starts) << c.count;
    }
    Bytes shortEvent = Message(MSG_EFFECT_EVENT, EFFECT_EVENT_SIZE - 1);
    Dispatch(shortEvent);
    EXPECT_EQ(meteors(), 0);
}

// The event's meteor falls from its first point toward its second, with the event's two values as
// its start delay and its type.
TEST_F(PartyMessagesTest, TheEffectEventDropsAMeteorFromItsFirstPointToItsSecond) {
    testing_support::ScopedLiveEffects effects;
    Bytes m = Message(MSG_EFFECT_EVENT, EFFECT_EVENT_SIZE);
    const int32_t words[] = {1000, 130000, 51000, 1000, 0, 1000, 25, 2, 1};
    for (int i = 0; i < 9; ++i)
        Put(m, 8 + 4 * i, words[i]);
    EXPECT_EQ(Dispatch(m), 1);
    std::vector<const AssaSkyMeteoParticle*> falls;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* f = dynamic_cast<const AssaSkyMeteoParticle*>(e)) falls.push_back(f);
    ASSERT_EQ(falls.size(), 1u);
    EXPECT_FLOAT_EQ(falls[0]->FallPos[0], 1000.0f);
    EXPECT_FLOAT_EQ(falls[0]->FallPos[1], 130000.0f);
    EXPECT_FLOAT_EQ(falls[0]->FallPos[2], 51000.0f);
    // Straight down and back by 50000 over a drop of 130000.
    EXPECT_FLOAT_EQ(falls[0]->FallVelocity[0], 0.0f);
    EXPECT_NEAR(falls[0]->FallVelocity[2] / falls[0]->FallVelocity[1], 50000.0f / 130000.0f, 1e-4f);
    EXPECT_EQ(falls[0]->StartDelay, 25);
    EXPECT_EQ(falls[0]->MeteorType, 2);
}

TEST_F(PartyMessagesTest, SkillNoticesEndTheRunningSkillsTheyName) {
    struct Case {
        uint32_t code;
        int classCode, skill, action;
        uint32_t running;
        bool removed;
    };
    const Case cases[] = {
        {MSG_ITEM_EFFECT, 2, 77, 0, 0x01080004, true},   {MSG_ITEM_EFFECT, 3, 74, 0, 0x04080001, true},
        {MSG_ITEM_EFFECT, 5, 92, 0, 0x06100003, true},   {MSG_ITEM_EFFECT, 7, 74, 0, 0x08080001, true},
        {MSG_ITEM_EFFECT, 10, 74, 0, 0x50080001, true},  {MSG_ITEM_EFFECT, 3, 77, 0, 0x01080004, false},
        {MSG_SKILL_STATE, 1, 0, 2, TALARIA_SKILL, true}, {MSG_SKILL_STATE, 1, 0, 1, TALARIA_SKILL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.code << std::dec << " class " << c.classCode << " skill " << c.skill);
        SkillWindow::AddRunningSkill(60, 1, c.running);
        own_->smCharInfo.classCode = c.classCode;
        Bytes m = Message(c.code, 16);
        Put(m, 8, 5);
        Put(m, 12, c.code == MSG_SKILL_STATE ? c.action : c.skill);
        EXPECT_EQ(Dispatch(m), 1);
        EXPECT_EQ(SkillWindow::IsSkillRunning(c.running) != 0, !c.removed);
        SkillWindow::RemoveRunningSkill(c.running);
    }
}

TEST_F(PartyMessagesTest, TheDelayedNoticeQueuesItsWordsInTheOrderTheEventReadsThem) {
    ScopedBytes<decltype(DelayedEventTable)> table{DelayedEventTable};
    ClearDelayedEvents();
    // The event takes the words at +12, +8 and +16 as its x, y and z.
    const sDELAYED_EVENT_MESSAGE notice = MakeDelayedEvent(11, 22, 33);
    EXPECT_EQ(Dispatch(BytesOf(notice)), 1);
    const sDELAYED_EVENT* queued = nullptr;
    for (const sDELAYED_EVENT& row : DelayedEventTable)
        if (row.kind == static_cast<int32_t>(MSG_DELAYED_EVENT)) queued = &row;
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->dueTime, GameClock + 500);
    EXPECT_EQ(queued->x, 22);
    EXPECT_EQ(queued->y, 11);
    EXPECT_EQ(queued->z, 33);
}

TEST_F(PartyMessagesTest, TheLifePercent) {
    struct Case {
        int life, maximum, percent;
    };
    const Case cases[] = {{50, 200, 25}, {0, 10, 0},          {10, 0, 0},
                          {10, -3, 0},   {32767, 32767, 100}, {-5, 10, -50}};
    for (const Case& c : cases)
        EXPECT_EQ(PartyLifePercent(c.life, c.maximum), c.percent) << c.life << "/" << c.maximum;
}

// Behind the links: what the client sends on for the party messages and for a refused whisper,
// and a typed line and the server's answer the whole way.
class PartyLinksTest : public LinksTest {
  protected:
    void SetUp() override {
        LinksTest::SetUp();
        std::snprintf(PlayerUnit->smCharInfo.szName, sizeof PlayerUnit->smCharInfo.szName, "Ana");
        GameClock = 300000;
    }
    static int Dispatch(smCONNECTION* link, const Bytes& m) {
        return HandleServerMessage(link, m.data(), static_cast<int>(m.size()));
    }

  private:
    // Members, so that they are put back after the links' threads have ended.
    ChatGlobalsGuard chat_;
    PartyGlobalsGuard party_;
};

TEST_F(PartyLinksTest, PartyUpdatesAboutThePlayerAndLeavesGoOnToMainAndExtend) {
    Configure("127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.3");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    ASSERT_NE(lpConnMain, lpConnUser);
    ASSERT_NE(lpConnExtend, lpConnMain);
    Dispatch(lpConnUser, PartyUpdate(1, {{"", 11, 1, 1, 1, 1, 1}})); // not the player: kept here
    Dispatch(lpConnUser, PartyUpdate(1, {{"", static_cast<int32_t>(kOwnId), 1, 1, 1, 1, 1}}));
    Dispatch(lpConnUser, Message(MSG_PARTY_CLEAR, 8));
    EXPECT_TRUE(PeerTook(MSG_PARTY_UPDATE, 2)) << "once to Main, once to Extend";
    EXPECT_TRUE(PeerTook(MSG_PARTY_CLEAR, 2));
    PeerMessage update = LastTaken(MSG_PARTY_UPDATE);
    EXPECT_FALSE(update.wrapped);
    EXPECT_EQ(update.Word(offsetof(sPARTY_POSITIONS, rows)), static_cast<int32_t>(kOwnId));
    std::vector<int> seen;
    for (const PeerMessage& m : peer->Received())
        if (m.Code() == MSG_PARTY_UPDATE) seen.push_back(m.connection);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], seen[1]);
}

TEST_F(PartyLinksTest, ARefusedWhisperIsAnsweredOnMain) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    std::snprintf(PartyListNames[PARTY_LIST_DENY][0], PARTY_NAME_SIZE, "Mallory");
    Bytes m = TextMessage(MSG_NOTICE_TEXT, 16, "From> mallory: buy gold");
    Put(m, 8, 1);
    EXPECT_EQ(Dispatch(lpConnMain, m), 1);
    ASSERT_TRUE(PeerTook(MSG_CHAT));
    const PeerMessage answer = LastTaken(MSG_CHAT);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.bytes.data() + 8)),
              std::string("/** Mallory ") + WHISPER_REFUSED_TEXT);
    EXPECT_EQ(ChatLogRing.writeCount, 0);
}

// The answer to a refused whisper is said as the player says a line: while the flood limit mutes
// the player it goes nowhere, and once sent it counts as the player's last line.
TEST_F(PartyLinksTest, ARefusedWhisperIsAnsweredThroughTheChatFilters) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    std::snprintf(PartyListNames[PARTY_LIST_DENY][0], PARTY_NAME_SIZE, "Mallory");
    Bytes m = TextMessage(MSG_NOTICE_TEXT, 16, "From> mallory: buy gold");
    Put(m, 8, 1);
    ChatFilterState.lastLineTime = GameClock + 5000; // muted for five more seconds
    EXPECT_EQ(Dispatch(lpConnMain, m), 1);
    ChatFilterState.lastLineTime = GameClock - 60000; // long since the last line
    EXPECT_EQ(Dispatch(lpConnMain, m), 1);
    ASSERT_TRUE(PeerTook(MSG_CHAT));
    EXPECT_EQ(PeerCount(MSG_CHAT), 1) << "the muted answer was not sent";
    EXPECT_EQ(ChatFilterState.lastLineTime, GameClock);
}

// The party tab's leave button, clicked as the player clicks it: a leader who chose another member
// removes him, anyone else leaves; the server decides what the command may do.
TEST_F(PartyLinksTest, TheLeaveButtonSendsALeaveOrTheLeadersRemove) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    ScopedValue<smUNITINFO*> info{PlayerInfo, &PlayerUnit->smCharInfo};
    ScopedBytes<sPARTY_PANEL> panel{PartyPanel};
    ScopedBytes<sPARTY_TAB_PAGE> page{PartyTabPage};
    testing_support::PlayerPointer pointer{[] { StepPartyWindow(); }};
    const int32_t own = static_cast<int32_t>(kOwnId);
    struct Case {
        const char* what;
        std::vector<MemberRow> rows;
        int chosen; // the member row clicked first, -1 none
        int32_t command, member;
    } cases[] = {
        {"the leader chose a member",
         {{"Ana", own, 0, 1, 1, 0, 0}, {"Bo", 11, 0, 1, 1, 0, 0}, {"Cy", 12, 0, 1, 1, 0, 0}},
         2,
         PARTY_COMMAND_REMOVE,
         12},
        {"the leader chose no one",
         {{"Ana", own, 0, 1, 1, 0, 0}, {"Bo", 11, 0, 1, 1, 0, 0}},
         -1,
         PARTY_COMMAND_LEAVE,
         0},
        {"the leader chose himself",
         {{"Ana", own, 0, 1, 1, 0, 0}, {"Bo", 11, 0, 1, 1, 0, 0}},
         0,
         PARTY_COMMAND_LEAVE,
         0},
        {"a member chose another",
         {{"Bo", 11, 0, 1, 1, 0, 0}, {"Ana", own, 0, 1, 1, 0, 0}, {"Cy", 12, 0, 1, 1, 0, 0}},
         2,
         PARTY_COMMAND_LEAVE,
         0},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Dispatch(lpConnUser, PartyList(static_cast<int32_t>(c.rows.size()), c.rows)), 1);
        for (int i = 0; i < 200 && PartyWindow::slideState != PARTY_SLIDE_SHOWN; ++i)
            pointer.Step();
        ASSERT_EQ(PartyWindow::slideState, PARTY_SLIDE_SHOWN);
        ASSERT_EQ(PartyWindow::tab, 1);
        if (c.chosen >= 0)
            pointer.Click(PartyPanel.tabX + 100, PARTY_TAB_Y + 38 + PARTY_MEMBER_ROW_GAP * c.chosen + 5);
        ASSERT_EQ(PartyPanel.selected, c.chosen);
        const sPARTY_BUTTON& leave = PartyTabPage.buttons[5];
        pointer.Click((leave.left + leave.right) / 2, (leave.top + leave.bottom) / 2);
        ASSERT_TRUE(PeerTook(MSG_PARTY_COMMAND, ++sent));
        const PeerMessage m = LastTaken(MSG_PARTY_COMMAND);
        sPARTY_COMMAND got{};
        ASSERT_TRUE(ReadMessage(m.bytes.data(), static_cast<int>(m.bytes.size()), &got));
        EXPECT_FALSE(m.wrapped);
        EXPECT_EQ(got.command, c.command);
        EXPECT_EQ(got.memberId, c.member);
        // The server's answer ends the party on this client.
        ASSERT_EQ(Dispatch(lpConnUser, Message(MSG_PARTY_CLEAR, 8)), 1);
        for (int i = 0; i < 200 && PartyWindow::slideState != PARTY_SLIDE_HIDDEN; ++i)
            pointer.Step();
        ASSERT_EQ(PartyWindow::slideState, PARTY_SLIDE_HIDDEN);
    }
}

TEST_F(PartyLinksTest, CommandsBelowThreeGoOutOnlyFromTheLeaderAndANegativeIndexNamesNoOne) {
    testing_support::ScopedValue<int> members{PartyWindow::memberCount, 0};
    testing_support::ScopedBytes<decltype(PartyWindow::memberId)> ids{PartyWindow::memberId};
    ASSERT_NE(ConnectServerLinks(), nullptr);
    PlayerUnit->serverId = kOwnId;
    struct Case {
        bool leader;
        int count, command, index;
        bool sent;
        int32_t member;
    };
    const Case cases[] = {
        {true, 2, PARTY_COMMAND_REMOVE, 1, true, 11},
        {false, 2, PARTY_COMMAND_REMOVE, 1, false, 0},
        {false, 2, 2, 0, false, 0},
        {false, 2, PARTY_COMMAND_LEAVE, 0, true, 11},
        {false, 2, PARTY_COMMAND_LEAVE, -1, true, 0},
        {true, 2, PARTY_COMMAND_DISSOLVE, -1, true, 0},
        {true, 2, PARTY_COMMAND_LEAVE, 2, true, 0},                // a row past the list names no one
        {true, 2, PARTY_COMMAND_LEAVE, PARTY_MEMBER_MAX, true, 0}, // nor one past the table
        {true, 0, PARTY_COMMAND_LEAVE, 0, false, 0},               // no party
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "leader " << c.leader << " command " << c.command << " index " << c.index);
        PartyWindow::memberCount = c.count;
        PartyWindow::memberId[0] = c.leader ? kOwnId : 11;
        PartyWindow::memberId[1] = c.leader ? 11 : kOwnId;
        PartyWindow::memberId[2] = 12; // a member who has left the list
        EXPECT_EQ(SendPartyCommand(c.index, c.command) != 0, c.sent);
        if (!c.sent) continue;
        ASSERT_TRUE(PeerTook(MSG_PARTY_COMMAND, ++sent));
        sPARTY_COMMAND got{};
        const PeerMessage m = LastTaken(MSG_PARTY_COMMAND);
        ASSERT_TRUE(ReadMessage(m.bytes.data(), static_cast<int>(m.bytes.size()), &got));
        EXPECT_EQ(got.command, c.command);
        EXPECT_EQ(got.memberId, c.member);
    }
    PumpFor(30);
    EXPECT_EQ(PeerCount(MSG_PARTY_COMMAND), sent);
}

TEST_F(PartyLinksTest, ATypedLineReachesTheServerAndItsAnswerShowsInTheLog) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    Bytes echo = TextMessage(MSG_CHAT, 12, "Bob: hi Ana");
    Put(echo, 8, CHAT_LINE_OTHERS);
    peer->Answer(MSG_CHAT, {echo});
    EXPECT_EQ(ProcessChatInput("Ana: hi Bob"), 1);
    ASSERT_TRUE(PeerTook(MSG_CHAT));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(LastTaken(MSG_CHAT).bytes.data() + 8)),
              "Ana: hi Bob");
    ASSERT_TRUE(PumpUntil([&] { return ChatLine(0) == "Bob: hi Ana"; }));
    EXPECT_EQ(ChatLine(1), "Ana: hi Bob");
    EXPECT_EQ(ChatLogRing.lines[1].type, CHAT_LINE_OTHERS);
}

} // namespace
} // namespace net_test
