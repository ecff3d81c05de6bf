// The skill, party, clan and siege requests' bytes as the scripted peer takes them, the companions'
// attacks, and the area-skill selections over a set of units.
#include "base/process_globals.h"
#include "base/string_utils.h"
#include "clan/castle_tax.h"
#include "clan/clan_record.h"
#include "clan/clan_services.h"
#include "engine/engine_math.h"
#include "messages/attack_messages.h"
#include "messages/item_requests.h"
#include "net/links_fixture.h"
#include "net/protocol.h"
#include "messages/skill_requests.h"
#include "messages/unit_finders.h"
#include "items/item_windows.h"
#include "screens/start_screens.h"
#include "skills/skill_services.h"
#include "effects/master/file_effects.h"
#include "effects/skill/part_shots.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "units/model_cache.h"
#include "units/unit_fixture.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedValue;

// Lays the values end to end as 32-bit words in the host's byte order, so word n of the list sits
// at byte 4 * n. The messages in these tests begin with their length at byte 0 and their code at
// byte 4, hence lists such as {24, code, ...}.
std::vector<BYTE> Words(std::initializer_list<int32_t> words) {
    std::vector<BYTE> m(words.size() * 4);
    int at = 0;
    for (int32_t w : words) {
        std::memcpy(m.data() + at, &w, 4);
        at += 4;
    }
    return m;
}

// Fixture for requests that read much of their input from globals. The members pin or save those
// globals first, each test then sets up the units and windows it needs, and the requests are
// judged by the bytes the scripted peer received or by the counts they return.
class SkillRequestsTest : public LinksTest {
  protected:
    testing_support::ScopedLiveEffects liveEffects;
    // Tests that look at StatBlockTime expect exactly this clock value, while the stamp itself
    // starts at 0, so a stamp that was not written shows up.
    ScopedValue<DWORD> clock{GameClock, 777000};
    ScopedValue<DWORD> statTime{StatBlockTime, 0};
    ScopedValue<int32_t> inviter{ClanInviteSenderId, 0};
    ScopedValue<int32_t> activeClan{ActiveClanCode, 0};
    ScopedValue<int> lock{AttackLockSteps, 0};
    ScopedValue<int> skill42{LastSkill42Level, 0};
    ScopedValue<int32_t> tax{CastleTax::percent, 0};
    std::unique_ptr<unit_test::SavedBytes> keptClan = unit_test::Save(cldata);
    std::unique_ptr<unit_test::SavedBytes> keptAccount = unit_test::Save(LoginAccount);
    std::unique_ptr<unit_test::SavedBytes> keptTargets = unit_test::Save(AttackTargets);
    std::unique_ptr<unit_test::SavedBytes> keptSlots = unit_test::Save(EquipSlotTable);
    std::unique_ptr<unit_test::SavedBytes> keptPage = unit_test::Save(InventoryWindow::page1);
    // Grows by one entry for each Unit() call, holding what the slot contained before the test
    // overwrote it.
    unit_test::SavedList kept;
    sFIELD field{};

    // The base fixture comes up first. The target list is then emptied and its scan position put
    // at slot 0, because the beam and spear scans resume from mirrorStart and their counts would
    // otherwise depend on an earlier test.
    void SetUp() override {
        LinksTest::SetUp();
        InitSinCosTables();
        AttackTargets.message = nullptr;
        AttackTargets.unitCount = 0;
        AttackTargets.mirrorCount = 0;
        AttackTargets.mirrorStart = 0;
    }
    // The targets are released and the saved units dropped while the base fixture is still up; its
    // own teardown comes last.
    void TearDown() override {
        ReleaseAttackTargets();
        kept.clear();
        LinksTest::TearDown();
    }
    // Links up with the area link on the shared connection.
    void Connect() {
        ASSERT_NE(ConnectServerLinks(), nullptr);
        // The area link is looked up through the player's stage slot, so the field has to be in
        // PlayStagePair and stageSlot has to point at it before GetAreaConnection is asked. The
        // field number 7 comes back as a word of the window reports.
        field.ServerKind = FIELD_SERVER_USER;
        field.FieldNumber = 7;
        PlayStagePair.field[0] = &field;
        PlayerUnit->stageSlot = 0;
        ASSERT_NE(GetAreaConnection(), nullptr);
    }
    // Puts a living unit at full life into a slot of OtherUnits and returns it for further
    // changes. Positions are given in whole units and stored in 1/256 steps, so x = 30 becomes pX
    // = 7680.
    smUNIT& Unit(int slot, uint32_t id, int kind, int x, int y, int z) {
        smUNIT& unit = OtherUnits[slot];
        kept.push_back(unit_test::Save(unit));
        // Clears the whole slot, so flags such as partyFlag, sameClan or unitSubtype start at zero
        // even when a test uses the same slot again.
        unit = smUNIT{};
        unit.inUse = 1;
        unit.serverId = id;
        unit.smCharInfo.kind = kind;
        unit.smCharInfo.life = 100;
        unit.smCharInfo.lifeMax = 100;
        unit.pX = x * 256;
        unit.pY = y * 256;
        unit.pZ = z * 256;
        unit.linkKind = 2;
        return unit;
    }
    // Expects the peer to have taken count messages with this code and returns the bytes of the
    // latest. The count is a running total for the test, not a number of further messages: a
    // second party list is asked for with 2.
    std::vector<BYTE> Taken(uint32_t code, int count = 1) {
        EXPECT_TRUE(PeerTook(code, count)) << std::hex << code;
        return LastTaken(code).bytes;
    }
};

TEST_F(SkillRequestsTest, TheTwentyFourByteRequestsCarryTheirWordsWhereThePeerReadsThem) {
    Connect();
    // The tax request has no arguments; its 12 comes from this global and is expected in the word
    // at byte 16.
    CastleTax::percent = 12;
    struct Case {
        const char* what;
        std::function<int()> send;
        uint32_t code;
        std::vector<BYTE> expected;
        int result;
    };
    // The argument order is not the wire order. SendItemEffectUse(44, 3, 5, 6) puts 3 at byte 8
    // and 44 at byte 12, and the window report likewise puts its bits, 0x40, ahead of the 100 and
    // then adds field number 7.
    const Case cases[] = {
        {"item effect", [] { return SendItemEffectUse(44, 3, 5, 6); }, MSG_ITEM_EFFECT,
         Words({24, static_cast<int32_t>(MSG_ITEM_EFFECT), 3, 44, 5, 6}), 1},
        {"prompt accept", [] { return SendPromptAccept(991); }, MSG_PROMPT_ACCEPT,
         Words({24, static_cast<int32_t>(MSG_PROMPT_ACCEPT), 0, 991, 0, 0}), 1},
        {"window open report", [] { return SendWindowOpenReport(100, 0x40); }, MSG_WINDOW_OPEN_REPORT,
         Words({24, static_cast<int32_t>(MSG_WINDOW_OPEN_REPORT), 0x40, 100, 7, 0}), 1},
        {"siege request", [] { return SendSiegeRequest(5000, 2); }, MSG_SIEGE_REQUEST,
         Words({24, static_cast<int32_t>(MSG_SIEGE_REQUEST), 2, 5000, 0, 0}), 1},
        {"siege request with mode", [] { return SendSiegeRequestEx(5000, 2, 1); }, MSG_SIEGE_REQUEST,
         Words({24, static_cast<int32_t>(MSG_SIEGE_REQUEST), 2, 5000, 1, 0}), 1},
        {"castle tax", [] { return SendCastleTax(); }, MSG_CASTLE_SETTINGS,
         Words({24, static_cast<int32_t>(MSG_CASTLE_SETTINGS), 0, 0, 12, 0}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both siege requests share one code, so each case waits for one message more than the
        // peer had before it instead of a fixed count.
        const int before = PeerCount(c.code);
        EXPECT_EQ(c.send(), c.result);
        EXPECT_EQ(Taken(c.code, before + 1), c.expected);
    }
}

// The play step's report of opened item windows, as the peer takes it: only the bits newly set,
// one report per window row, nothing while an earlier report holds one of a row's bits, nothing
// when both craft states are open, and everything again after a step with no window open.
TEST_F(SkillRequestsTest, OpenedItemWindowsAreReportedWithTheirNewBits) {
    Connect();
    // ReportedWindowBits is in the list so that it too starts at 0, although it is not a window
    // flag. It is the memory of what was already reported.
    std::vector<int32_t*> flags = {
        &ShopWindow::isOpen,     &ShopWindow::secondState,   &WarehouseWindow::isOpen,
        &CraftWindow::isOpen,    &CraftWindow::alchemyForm,  &AgingWindow::isOpen,
        &SmeltingWindow::isOpen, &ManufactureWindow::isOpen, &ItemResetWindow::isOpen,
        &SkillWindow::bOpen,     &ReportedWindowBits};
    std::vector<std::unique_ptr<ScopedValue<int32_t>>> keptFlags;
    for (int32_t* flag : flags)
        keptFlags.push_back(std::make_unique<ScopedValue<int32_t>>(*flag, 0));
    struct Step {
        std::vector<int32_t*> open;
        std::vector<int32_t> reports; // the bits of each report, in order
        int result;
    };
    // The steps build on each other through ReportedWindowBits. After the first step bit 1 is
    // held, so the second sends 8 and 4 for the two new windows and nothing for the shop. The
    // skill window then reports 16, which silences the smelting window, whose 48 is 32 + 16.
    const Step steps[] = {
        {{&ShopWindow::isOpen}, {1}, 1},
        {{&ShopWindow::isOpen, &WarehouseWindow::isOpen, &AgingWindow::isOpen}, {8, 4}, 1},
        {{&ShopWindow::isOpen}, {}, 1},
        {{&SkillWindow::bOpen}, {16}, 1},
        {{&SkillWindow::bOpen, &SmeltingWindow::isOpen}, {}, 1}, // 16 of its 48 is there
        {{&ShopWindow::isOpen, &CraftWindow::isOpen, &CraftWindow::alchemyForm}, {}, 0},
        {{}, {}, 1}, // no window: the word clears
        {{&SmeltingWindow::isOpen, &ManufactureWindow::isOpen, &ItemResetWindow::isOpen}, {48, 64, 128}, 1},
        {{&CraftWindow::alchemyForm}, {}, 1}, // its 32 came with the smelting window's 48
        {{}, {}, 1},
        {{&CraftWindow::alchemyForm}, {32}, 1},
    };
    int sent = PeerCount(MSG_WINDOW_OPEN_REPORT);
    int stepNumber = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(stepNumber++);
        // Closes the windows of the step before but leaves ReportedWindowBits alone, since
        // carrying it from step to step is what is being tested.
        for (int32_t* flag : flags)
            if (flag != &ReportedWindowBits) *flag = 0;
        for (int32_t* flag : step.open)
            *flag = 1;
        EXPECT_EQ(ReportOpenWindows(), step.result);
        const int before = sent;
        sent += static_cast<int>(step.reports.size());
        // A wait makes sense only when a report is due. The short pump after it runs for silent
        // steps too, giving an unwanted report time to arrive and upset the exact count below.
        if (sent > before) EXPECT_TRUE(PeerTook(MSG_WINDOW_OPEN_REPORT, sent));
        PumpFor(5);
        std::vector<std::vector<BYTE>> taken;
        for (const PeerMessage& m : peer->Received())
            if (m.Code() == MSG_WINDOW_OPEN_REPORT) taken.push_back(m.bytes);
        // Has to stop the test on a mismatch, because the loop below indexes taken by the expected
        // number of reports.
        ASSERT_EQ(static_cast<int>(taken.size()), sent);
        for (size_t i = 0; i < step.reports.size(); ++i)
            EXPECT_EQ(taken[static_cast<size_t>(before) + i],
                      Words({24, static_cast<int32_t>(MSG_WINDOW_OPEN_REPORT), step.reports[i], 100, 7, 0}));
    }
}

TEST_F(SkillRequestsTest, TheSkillCastDropsTheCodesTopByteAndCarriesACheckThePeerCanRepeat) {
    Connect();
    // The second argument is shifted up by 8 bits and the skill code takes the low byte:
    // 0x01234567 becomes 0x23456700, losing its 01, and with 93 (0x5D) gives 0x2345675D.
    EXPECT_EQ(SendSkillCast(93, 0x01234567, 5150, 8), 1);
    const std::vector<BYTE> m = Taken(MSG_SKILL_CAST);
    ASSERT_EQ(m.size(), 24u);
    std::vector<BYTE> expected = Words({24, static_cast<int32_t>(MSG_SKILL_CAST), 0, 0x2345675D, 5150, 8});
    // Compared from byte 12 on, because the word at byte 8 holds the check, which is examined
    // separately below.
    EXPECT_EQ(std::vector<BYTE>(m.begin() + 12, m.end()),
              std::vector<BYTE>(expected.begin() + 12, expected.end()));
    // The peer counts the word at 8 as the sender's id and compares the check with its own.
    std::vector<BYTE> asPeer = m;
    const int32_t id = static_cast<int32_t>(kOwnId);
    std::memcpy(asPeer.data() + 8, &id, 4);
    uint32_t check;
    std::memcpy(&check, m.data() + 8, 4);
    // The check is computed over the 24 bytes with the sender's id standing in the check's own
    // place, and then overwrites that id. A receiver therefore has to put the id back at byte 8
    // before it can compute the same value.
    EXPECT_EQ(check, MakeCheckWord(asPeer.data(), 24));
    EXPECT_EQ(check, MakeSkillMsgCheck(m.data(), id));
    PlayerUnit->serverId = kOwnId + 1;
    EXPECT_NE(MakeSkillMsgCheck(m.data(), kOwnId + 1), check) << "another sender's check differs";
}

// A result of 1 does not prove that anything was sent: the first four requests give it with no
// stage at all, while the stat block, window report, siege request and clan accept give 0. Callers
// must not treat the two groups alike.
TEST_F(SkillRequestsTest, SkillAndEffectReportsGiveOneWithoutALink) {
    PlayerUnit->stageSlot = -1;
    EXPECT_EQ(SendSkillCast(26, 3, 0, 0), 1);
    EXPECT_EQ(SendItemEffectUse(44, 3, 0, 0), 1);
    EXPECT_EQ(SendItemFlag(0x04080001, 1), 1);
    EXPECT_EQ(SendAreaPartyList(1, 2, 300, 0, 0, 0, 0), 1);
    EXPECT_EQ(SendCharStatBlock(), 0);
    EXPECT_EQ(StatBlockTime, 777000u) << "the time is kept even when nothing went out";
    EXPECT_EQ(SendWindowOpenReport(100, 1), 0) << "no stage: no field to report";
    EXPECT_EQ(SendSiegeRequest(1, 2), 0);
    EXPECT_EQ(SendClanInviteAccept(), 0);
}

TEST_F(SkillRequestsTest, ThePartyListNamesTheOwnIdFirstAndOnlyPartyMembersInReach) {
    Connect();
    EXPECT_EQ(SendAreaPartyList(3, 4, 300, 10, 11, 12, 13), 1);
    EXPECT_EQ(Taken(MSG_AREA_PLAYERS), Words({40, static_cast<int32_t>(MSG_AREA_PLAYERS), 3, 4, 10, 11, 12,
                                              13, 1, static_cast<int32_t>(kOwnId)}))
        << "nobody near: the own id alone";
    // Of these four units two qualify: 303 at distance 100 and 309 at 200 along z. Reach is
    // therefore not measured along x alone, and a distance equal to the radius of 300 is already
    // too far.
    Unit(3, 303, UNIT_KIND_PLAYER, 100, 0, 0).partyFlag = 1;
    Unit(4, 304, UNIT_KIND_PLAYER, 300, 0, 0).partyFlag = 1; // exactly at the radius: outside
    Unit(5, 305, UNIT_KIND_PLAYER, 50, 0, 0);                // near, not in the party
    Unit(9, 309, UNIT_KIND_PLAYER, 0, 0, -200).partyFlag = 1;
    EXPECT_EQ(SendAreaPartyList(3, 4, 300, 0, 0, 0, 0), 1);
    // The length follows the number of ids: 36 bytes of head plus 4 for each, so 40 with the own
    // id alone and 48 with three. The ids after the own one come in slot order.
    EXPECT_EQ(Taken(MSG_AREA_PLAYERS, 2), Words({48, static_cast<int32_t>(MSG_AREA_PLAYERS), 3, 4, 0, 0, 0, 0,
                                                 3, static_cast<int32_t>(kOwnId), 303, 309}));
}

TEST_F(SkillRequestsTest, ThePartyListStaysWithinItsRoomWhateverTheFlagsSay) {
    Connect();
    // Twelve flagged units close by, with the own id, ask for 13 places. The message has to stop
    // at AREA_PLAYERS_MAX_IDS, and that limit includes the own id, as count does.
    for (int i = 0; i < 12; ++i)
        Unit(20 + i, 400 + i, UNIT_KIND_PLAYER, i, 0, 0).partyFlag = 1;
    EXPECT_EQ(SendAreaPartyList(1, 1, 300, 0, 0, 0, 0), 1);
    const std::vector<BYTE> m = Taken(MSG_AREA_PLAYERS);
    ASSERT_EQ(m.size(), static_cast<size_t>(AreaPlayersSize(AREA_PLAYERS_MAX_IDS)));
    sAREA_PLAYERS list;
    ASSERT_TRUE(ReadMessage(m.data(), static_cast<int>(m.size()), &list));
    EXPECT_EQ(list.count, AREA_PLAYERS_MAX_IDS);
}

TEST_F(SkillRequestsTest, TheStatBlockCarriesTheResistancesAndTheAbsorption) {
    Connect();
    smUNITINFO& info = PlayerUnit->smCharInfo;
    // Eight different values, so that a swapped or skipped resistance would show in the message.
    for (int i = 0; i < 8; ++i)
        info.resist[i] = static_cast<int16_t>(i + 1);
    info.absorb = 37;
    EXPECT_EQ(SendCharStatBlock(), 1);
    EXPECT_EQ(StatBlockTime, 777000u);
    // The resistances travel as 16-bit values, two to a word with the lower index in the low half:
    // 1 and 2 make 0x00020001. They fill bytes 12 to 27, and the absorption follows at byte 28 as
    // a full word.
    EXPECT_EQ(Taken(MSG_CHAR_STAT_BLOCK), Words({32, static_cast<int32_t>(MSG_CHAR_STAT_BLOCK), 0,
                                                 1 | 2 << 16, 3 | 4 << 16, 5 | 6 << 16, 7 | 8 << 16, 37}));
}

TEST_F(SkillRequestsTest, ClanInvitationsGoOnlyFromALeaderAndTheAcceptOnlyToAnInviter) {
    Connect();
    std::snprintf(LoginAccount, sizeof LoginAccount, "%s", "wanderer7");
    std::snprintf(PlayerUnit->smCharInfo.szName, sizeof PlayerUnit->smCharInfo.szName, "%s", "Tamsin");
    std::memset(cldata.name, 'Q', sizeof cldata.name); // no terminator: read no further than the field
    smUNIT& other = Unit(8, 808, UNIT_KIND_PLAYER, 0, 0, 0);
    cldata.myPos = 100;
    EXPECT_EQ(SendClanInvite(1, &other), 0) << "a plain member invites nobody";
    // Positions 101 and 104 may invite, while 100 above may not. Both invitations carry the same
    // bytes, so checking the second is enough.
    for (int pos : {101, 104}) {
        cldata.myPos = pos;
        EXPECT_EQ(SendClanInvite(1, &other), 1);
    }
    std::vector<BYTE> m = Taken(MSG_CLAN_EVENT, 2);
    // Starts from zeros so that the comparison also covers the unused rest of the text fields,
    // which has to go out as zero and not as leftover memory.
    std::vector<BYTE> expected(CLAN_EVENT_SIZE, 0);
    const std::vector<BYTE> head =
        Words({CLAN_EVENT_SIZE, static_cast<int32_t>(MSG_CLAN_EVENT), 808, 1, static_cast<int32_t>(kOwnId)});
    std::copy(head.begin(), head.end(), expected.begin());
    // The account name starts at byte 20 and the clan name at byte 52. The clan name fills its
    // whole field without a terminator, and the bytes after it must still be zero.
    std::memcpy(expected.data() + 20, "wanderer7", 9);
    std::memset(expected.data() + 52, 'Q', sizeof cldata.name);
    EXPECT_EQ(m, expected);

    EXPECT_EQ(SendClanInviteAccept(), 0) << "no invitation came";
    // The accept takes its addressee from this global, not from an argument; 0 means that no
    // invitation is waiting.
    ClanInviteSenderId = 909;
    EXPECT_EQ(SendClanInviteAccept(), 1);
    m = Taken(MSG_CLAN_EVENT, 3);
    ASSERT_EQ(m.size(), static_cast<size_t>(CLAN_EVENT_SIZE));
    EXPECT_EQ(
        std::vector<BYTE>(m.begin(), m.begin() + 20),
        Words({CLAN_EVENT_SIZE, static_cast<int32_t>(MSG_CLAN_EVENT), 909, 2, static_cast<int32_t>(kOwnId)}));
    // In an accept the text at byte 52 is the character's name, where an invitation carries the
    // clan's. The word at byte 12 tells them apart here: 1 for the invitation, 2 for the accept.
    EXPECT_STREQ(reinterpret_cast<const char*>(m.data() + 52), "Tamsin");
}

// Names come in as rows of NAME_LIST_ROW bytes but travel packed: a 4-byte hash, the letters, then
// a terminating zero. Positions in the message therefore depend on the lengths of the names before
// them.
TEST_F(SkillRequestsTest, TheNameListHashesEachNameAndIsCutWhereItsAreaEnds) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    EXPECT_EQ(SendNameList(nullptr, MSG_CLAN_REFRESH, 1, 2, "a", 1), 0);
    char rows[3][NAME_LIST_ROW] = {"Ash", "Birch", ""};
    std::memset(rows[2], 'z', NAME_LIST_ROW); // a row with no terminator counts 29 letters
    EXPECT_EQ(SendNameList(lpConnData, MSG_CLAN_REFRESH, 1, 2, rows[0], 0), 0)
        << "an empty list sends nothing";
    EXPECT_EQ(SendNameList(lpConnData, MSG_CLAN_REFRESH, 1, 2, rows[0], 3), 1);
    // The length is left at 0 until the names are in place. The last word, 3, is the number of
    // names and sits at byte 24.
    std::vector<BYTE> expected = Words({0, static_cast<int32_t>(MSG_CLAN_REFRESH), 1, 2, 0, 0, 3});
    const std::string z29(29, 'z');
    for (const std::string& name : {std::string("Ash"), std::string("Birch"), z29}) {
        const std::vector<BYTE> hash = Words({static_cast<int32_t>(GetNameHash(name.c_str()))});
        expected.insert(expected.end(), hash.begin(), hash.end());
        expected.insert(expected.end(), name.begin(), name.end());
        expected.push_back(0);
    }
    // The 28 bytes of head are replaced by the fixed overhead. The three entries take 8, 10 and 34
    // bytes, so the length is 52 + NAME_LIST_OVERHEAD, and the resize below adds the zeros at the
    // end.
    const int32_t size = static_cast<int32_t>(expected.size() - 28 + NAME_LIST_OVERHEAD);
    std::memcpy(expected.data(), &size, 4);
    expected.resize(static_cast<size_t>(size), 0);
    EXPECT_EQ(Taken(MSG_CLAN_REFRESH), expected);

    // A hundred names of 29 letters need 3400 bytes: the names that fit whole go.
    std::vector<char> many(100 * NAME_LIST_ROW);
    // Zero-padded numbers give each row 29 characters and a text of its own, so the last name sent
    // can be told from its neighbours.
    for (int i = 0; i < 100; ++i)
        std::snprintf(many.data() + i * NAME_LIST_ROW, NAME_LIST_ROW, "%029d", i);
    EXPECT_EQ(SendNameList(lpConnData, MSG_CLAN_REFRESH, 1, 2, many.data(), 100), 1);
    const std::vector<BYTE> cut = Taken(MSG_CLAN_REFRESH, 2);
    // An entry takes 34 bytes here: 4 of hash, 29 letters and a terminator. The division rounds
    // down, so a name that would fit only in part is left out, and the count in the message is
    // that of the names sent.
    const int fit = NAME_LIST_AREA / 34;
    ASSERT_EQ(cut.size(), static_cast<size_t>(fit * 34 + NAME_LIST_OVERHEAD));
    int32_t count;
    std::memcpy(&count, cut.data() + 24, 4);
    EXPECT_EQ(count, fit);
    EXPECT_STREQ(reinterpret_cast<const char*>(cut.data() + 28 + (fit - 1) * 34 + 4),
                 many.data() + (fit - 1) * NAME_LIST_ROW);
}

TEST_F(SkillRequestsTest, TheClanMemberNoticeSendsTheMemberList) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    testing_support::ScopedBytes<sCLAN_DATA> record{cldata};
    testing_support::ScopedBytes<decltype(memberNoticeBuffer)> buffer{memberNoticeBuffer};
    cldata = sCLAN_DATA{};
    EXPECT_EQ(SendClanMemberNotice(), 0) << "no members, no notice";
    std::strcpy(cldata.clanWon[0], "Corvin");
    std::strcpy(cldata.clanWon[1], "Maren");
    cldata.listCount = 2;
    EXPECT_EQ(SendClanMemberNotice(), 1);
    const std::vector<BYTE> m = Taken(MSG_CLAN_REFRESH);
    // The least that holds both names: 28 bytes of head, two 4-byte hashes, then 7 bytes for
    // Corvin and 6 for Maren with their terminators.
    ASSERT_GE(m.size(), 28u + 2 * 4 + 7 + 6);
    int32_t count;
    std::memcpy(&count, m.data() + 24, 4);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(m.data() + 32), "Corvin");
    // Past Corvin's 7 bytes and the 4 of Maren's hash, at byte 43. In memberNoticeBuffer the same
    // name starts a full row after the first, since packing happens in the message.
    EXPECT_STREQ(reinterpret_cast<const char*>(m.data() + 32 + 7 + 4), "Maren");
    EXPECT_STREQ(memberNoticeBuffer + NAME_LIST_ROW, "Maren");
}

TEST_F(SkillRequestsTest, TheCastleSettingsKeepTheWindowsPartAndFillTheHead) {
    Connect();
    sCASTLE_SETTINGS_MESSAGE record;
    // A fill other than zero shows which bytes the sender writes: the 24 of the head must change
    // and the rest must arrive as 0xAB.
    std::memset(static_cast<void*>(&record), 0xAB, sizeof record);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&record);
    std::vector<BYTE> expected(bytes, bytes + sizeof record);
    EXPECT_EQ(SendCastleSettings(&record, 6), 1);
    const std::vector<BYTE> head = Words({84, static_cast<int32_t>(MSG_CASTLE_SETTINGS), 6, 1, 0, 0});
    std::copy(head.begin(), head.end(), expected.begin());
    EXPECT_EQ(Taken(MSG_CASTLE_SETTINGS), expected);
}

TEST_F(SkillRequestsTest, TheActiveClanCodeIsKeptOnTheCastleFieldUnlessForced) {
    // With field number 33 an unforced change is ignored, yet the call still returns 1, so the
    // result does not tell whether the code changed. Any other number, such as the 7 used further
    // down, lets the change through.
    field.FieldNumber = 33;
    PlayStagePair.field[0] = &field;
    smUNIT& ally = Unit(6, 606, UNIT_KIND_PLAYER, 0, 0, 0);
    ally.smCharInfo.clanCode = 5;
    ActiveClanCode = 4;
    EXPECT_EQ(SetActiveClanCode(5, 0), 1);
    EXPECT_EQ(ActiveClanCode, 4);
    EXPECT_EQ(SetActiveClanCode(5, 1), 1);
    EXPECT_EQ(ActiveClanCode, 5);
    EXPECT_EQ(ally.sameClan, 0) << "the flags are those of the code active before, 4";
    field.FieldNumber = 7;
    EXPECT_EQ(SetActiveClanCode(9, 0), 1);
    EXPECT_EQ(ActiveClanCode, 9);
    EXPECT_EQ(ally.sameClan, 1) << "the flags are those of 5";
    // Cleared by hand, because a recalculation would go unnoticed if the flag already had the
    // value it was going to get.
    ally.sameClan = 0;
    EXPECT_EQ(SetActiveClanCode(9, 0), 1);
    EXPECT_EQ(ally.sameClan, 0) << "the same code again changes nothing";
}

TEST_F(SkillRequestsTest, CompanionsStrikeWithTheWeaponHandsRange) {
    Connect();
    smUNIT& monster = Unit(2, 222, UNIT_KIND_MONSTER, 30, 0, 0);
    // The item index counts from 1: index 5 means entry 4 of the page, the one that gets the 14 to
    // 19 damage range below.
    EquipSlotTable[0].itemIndex = 5;
    InventoryWindow::page1[4] = sITEM{};
    InventoryWindow::page1[4].inUse = 1;
    InventoryWindow::page1[4].info.attackMin = 14;
    InventoryWindow::page1[4].info.attackMax = 19;
    LastSkill42Level = 7;
    // The attack for skill 42 is given the own unit and finds its victim through this pointer; the
    // other companion attacks are given the victim directly.
    PlayerUnit->actionTarget = &monster;
    PlayerUnit->smCharInfo.attackMin = PlayerUnit->smCharInfo.attackMax = 10; // a damage roll that is not 0
    struct Case {
        const char* what;
        std::function<int()> send;
        int32_t kind;
    };
    // The pet's first number is its level times 256 plus the pet code, reduced to 32 bits:
    // 0x7F000003 loses its top byte and counts as 3, giving 768 + 448 = 1216. It must be a sum,
    // since an OR would give 960. Skill 42 takes its level, 7, from LastSkill42Level, giving 1834.
    const Case cases[] = {
        {"317", [&] { return SendCompanionAttack317(&monster); }, 317},
        {"332", [&] { return SendCompanionAttack332(&monster); }, 332},
        {"333", [&] { return SendCompanionAttack333(&monster); }, 333},
        {"348", [&] { return SendCompanionAttack348(&monster); }, 348},
        {"pet 448", [&] { return SendPetAttack448(&monster, 0x7F000003); }, 3 * 256 + 448},
        {"pet 449", [&] { return SendPetAttack449(&monster, 2); }, 2 * 256 + 449},
        {"skill 42", [&] { return SendCompanionAttack42(PlayerUnit); }, (7 << 8) | 42},
    };
    int taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.send(), 0);
        const std::vector<BYTE> m = Taken(MSG_ATTACK, ++taken);
        ASSERT_EQ(m.size(), static_cast<size_t>(ATTACK_SIZE));
        // The weapon's range travels as two 16-bit values at bytes 44 and 46 and the attack kind
        // as a full word at byte 52. The own unit's 10 must not appear as the range.
        int16_t low, high;
        int32_t kind;
        std::memcpy(&low, m.data() + 44, 2);
        std::memcpy(&high, m.data() + 46, 2);
        std::memcpy(&kind, m.data() + 52, 4);
        EXPECT_EQ(low, 14);
        EXPECT_EQ(high, 19);
        EXPECT_EQ(kind, c.kind);
    }
    EXPECT_EQ(SendCompanionAttack317(nullptr), 0);
    EXPECT_EQ(SendCompanionAttack42(&monster), 0) << "only the own unit's companion";
    PlayerUnit->actionTarget = nullptr;
    EXPECT_EQ(SendCompanionAttack42(PlayerUnit), 0) << "no target";
    // Gives a message from one of the refused calls time to arrive before the total is compared
    // again.
    PumpFor(20);
    EXPECT_EQ(PeerCount(MSG_ATTACK), taken);
}

TEST_F(SkillRequestsTest, TheSkillBoxCountsHealthyMonstersInsideItUpToFortyTwo) {
    PlayerUnit->smCharInfo.classCode = 5;
    PlayerUnit->angleY = 0;
    // Left, near, right and far edge as seen from the player. At angle 0 ahead is +z, so the box
    // covers x from -20 to 20 and z from 0 to 100, and a unit on the edge at x = 20 is outside.
    const int box[4] = {-20, 0, 20, 100}; // across, then ahead (whole units)
    Unit(1, 101, UNIT_KIND_MONSTER, 0, 0, 50);
    Unit(2, 102, UNIT_KIND_MONSTER, 0, 0, 50).smCharInfo.life = 50; // at half life
    Unit(3, 103, UNIT_KIND_MONSTER, 0, 0, 50).smCharInfo.unitSubtype = UNIT_SUBTYPE_UNDEAD;
    Unit(4, 104, UNIT_KIND_MONSTER, 0, 0, -50);  // behind
    Unit(5, 105, UNIT_KIND_MONSTER, 20, 0, 50);  // on the edge
    Unit(6, 106, UNIT_KIND_MONSTER, 0, 300, 50); // too high
    Unit(7, 107, UNIT_KIND_PLAYER, 0, 0, 50);    // not a monster
    Unit(8, 108, UNIT_KIND_MONSTER, 50, 0, 0);   // beside
    EXPECT_EQ(HitUnitsInSkillBox(PlayerUnit, box, 44), 1);
    EXPECT_EQ(IsLiveEffectOnUnit(&OtherUnits[1], SKILL_SOUL_SUCKER), 1)
        << "the sparkle flies from the one hit";
    EXPECT_EQ(IsLiveEffectOnUnit(&OtherUnits[2], SKILL_SOUL_SUCKER), 0);
    EXPECT_EQ(HitUnitsInSkillBox(PlayerUnit, box, 43), 0) << "only skill 44 of class 5 counts";
    // Unit 8 at x = 50 now lies 50 ahead and 0 across. The units at z = 50 have become 50 across
    // and fall outside the 20 on either side.
    PlayerUnit->angleY = 1024; // a quarter turn: ahead is now +x
    EXPECT_EQ(HitUnitsInSkillBox(PlayerUnit, box, 44), 1) << "only unit 8 lies ahead now";
    PlayerUnit->angleY = 0;
    // These fifty stand at x -5 to 4 and z 10 to 59, inside the box, and unit 1 makes 51
    // candidates, so the result is the limit and not the number present.
    for (int i = 0; i < 50; ++i)
        Unit(100 + i, 1000 + i, UNIT_KIND_MONSTER, i % 10 - 5, 0, 10 + i);
    EXPECT_EQ(HitUnitsInSkillBox(PlayerUnit, box, 44), AREA_SKILL_BOX_HITS_MAX);
}

TEST_F(SkillRequestsTest, TheBeamScanGoesOnFromTheLastUnitItTook) {
    // The caster is a living monster at distance 0 from itself, yet it does not appear among the
    // units taken, not even when a scan wraps past slot 0.
    smUNIT& caster = Unit(0, 100, UNIT_KIND_MONSTER, 1000, 0, 0);
    for (int i = 0; i < 8; ++i)
        Unit(10 + i, 200 + i, UNIT_KIND_MONSTER, 1000 + i, 0, 0);
    // Slots 11 and 12 stay within reach but are passed over, one as summoned and one as dead,
    // without using up any of the count.
    OtherUnits[11].smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED;
    OtherUnits[12].smCharInfo.life = 0;
    // A level 1 beam takes three. mirrorStart then names the last slot taken, not the one after
    // it, so the next scan begins by taking that unit again. The beam and the final spear share
    // this position.
    EXPECT_EQ(StartBeamOnTargets(&caster, 1), 3);
    EXPECT_EQ(AttackTargets.mirrorStart, 14) << "slots 10, 13 and 14 were taken";
    EXPECT_EQ(StartBeamOnTargets(&caster, 1), 3) << "14, 15, 16";
    EXPECT_EQ(AttackTargets.mirrorStart, 16);
    EXPECT_EQ(StartFinalSpearOnTargets(&caster, 1), 6) << "16, 17, then round to 10, 13, 14, 15";
    EXPECT_EQ(AttackTargets.mirrorStart, 15);
    // Leaves slots 10, 13, 14 and 15. At level 10 both scans may take six, so they run out of
    // units before they reach their count.
    OtherUnits[16].inUse = OtherUnits[17].inUse = 0;
    PlayerUnit->pX = 1000 * 256;
    PlayerUnit->pY = PlayerUnit->pZ = 0;
    EXPECT_EQ(StartBeamOnTargets(&caster, 10), 5) << "four monsters and the own character";
    EXPECT_EQ(StartVenomSpearOnTargets(&caster, 10), 4) << "only the beam reaches the own character";
}

// A monster one whole unit inside the radius is taken, one at the radius is not.
TEST_F(SkillRequestsTest, EachSpearAndBeamReachesItsRadiusByLevel) {
    smUNIT& caster = Unit(0, 100, UNIT_KIND_MONSTER, 1000, 0, 0);
    PlayerUnit->pX = -100000 * 256; // the own character out of the beam's reach
    struct Case {
        const char* what;
        int (*start)(smUNIT*, int);
        int level, radius;
    };
    const Case cases[] = {
        {"beam 1", StartBeamOnTargets, 1, 160},
        {"beam 10", StartBeamOnTargets, 10, 160},
        {"final spear 1", StartFinalSpearOnTargets, 1, 120},
        {"final spear 10", StartFinalSpearOnTargets, 10, 210},
        {"venom spear 1", StartVenomSpearOnTargets, 1, 90},
        {"venom spear 10", StartVenomSpearOnTargets, 10, 126},
    };
    int slot = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets two new slots: for a radius of 160 the units stand 159 and 160 away, and
        // a result of 1 means the nearer one alone was taken.
        smUNIT& inside = Unit(slot++, 201, UNIT_KIND_MONSTER, 1000 + c.radius - 1, 0, 0);
        smUNIT& edge = Unit(slot++, 202, UNIT_KIND_MONSTER, 1000 + c.radius, 0, 0);
        EXPECT_EQ(c.start(&caster, c.level), 1);
        // Both leave the field so that they cannot be counted by a later case with a larger
        // radius.
        inside.inUse = edge.inUse = 0;
    }
}

// Every level's row: how many monsters each spear and the beam take, and how far they reach.
TEST_F(SkillRequestsTest, EveryLevelTakesItsCountAndRadius) {
    smUNIT& caster = Unit(0, 100, UNIT_KIND_MONSTER, 1000, 0, 0);
    PlayerUnit->pX = -100000 * 256; // the own character out of the beam's reach
    struct Row {
        int level, beam, venom, finalSpear;       // counts
        int beamRadius, venomRadius, finalRadius; // whole units
    };
    // Beam and venom spear take 3 and gain one at levels 4, 7 and 10; the final spear stays at 6.
    // The beam keeps its 160, while the venom spear reaches 90 + 4 * (level - 1) and the final
    // spear 120 + 10 * (level - 1): 106 and 160 at level 5.
    const Row rows[] = {
        {1, 3, 3, 6, 160, 90, 120},   {2, 3, 3, 6, 160, 94, 130},  {3, 3, 3, 6, 160, 98, 140},
        {4, 4, 4, 6, 160, 102, 150},  {5, 4, 4, 6, 160, 106, 160}, {6, 4, 4, 6, 160, 110, 170},
        {7, 5, 5, 6, 160, 114, 180},  {8, 5, 5, 6, 160, 118, 190}, {9, 5, 5, 6, 160, 122, 200},
        {10, 6, 6, 6, 160, 126, 210},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        // Ten monsters close by: the count stops each scan.
        for (int i = 0; i < 10; ++i)
            Unit(1 + i, 300 + i, UNIT_KIND_MONSTER, 1000 + i, 0, 0);
        AttackTargets.mirrorStart = 0;
        EXPECT_EQ(StartBeamOnTargets(&caster, r.level), r.beam);
        EXPECT_EQ(StartVenomSpearOnTargets(&caster, r.level), r.venom);
        EXPECT_EQ(StartFinalSpearOnTargets(&caster, r.level), r.finalSpear);
        // The ten close units have to go before the reach is tested, or they would be counted
        // along with the one just inside.
        for (int i = 0; i < 10; ++i)
            OtherUnits[1 + i].inUse = 0;
        // One monster just inside each radius and one on it.
        const struct {
            int (*start)(smUNIT*, int);
            int radius;
        } reaches[] = {{StartBeamOnTargets, r.beamRadius},
                       {StartVenomSpearOnTargets, r.venomRadius},
                       {StartFinalSpearOnTargets, r.finalRadius}};
        for (const auto& reach : reaches) {
            smUNIT& inside = Unit(20, 401, UNIT_KIND_MONSTER, 1000 + reach.radius - 1, 0, 0);
            smUNIT& edge = Unit(21, 402, UNIT_KIND_MONSTER, 1000 + reach.radius, 0, 0);
            EXPECT_EQ(reach.start(&caster, r.level), 1) << "radius " << reach.radius;
            inside.inUse = edge.inUse = 0;
        }
    }
}

// For the own character the targets come from the ids in AttackTargets.mirror and not from a
// search by distance: both monsters stand at 5000, far beyond the beam's 160. An id that matches
// no unit is skipped, and the list is not used up, so the second call finds the same two.
TEST_F(SkillRequestsTest, TheOwnBeamFallsOnTheLastAreaAttacksTargets) {
    Unit(3, 303, UNIT_KIND_MONSTER, 5000, 0, 0);
    Unit(4, 304, UNIT_KIND_MONSTER, 5000, 0, 0);
    AttackTargets.mirror[0] = 303;
    AttackTargets.mirror[1] = 999; // gone
    AttackTargets.mirror[2] = 304;
    AttackTargets.mirrorCount = 3;
    EXPECT_EQ(StartBeamOnTargets(PlayerUnit, 1), 2);
    EXPECT_EQ(StartVenomSpearOnTargets(PlayerUnit, 1), 2);
}

// What falls on each unit the area skill or the monster's skill takes: a spark shot (kind 120 for
// the class skill, 200 for the monster's) from 100000 above the unit down to 5000 above it.
TEST_F(SkillRequestsTest, EachTakenUnitGetsItsShotFallingFromHighAbove) {
    smUNIT& monster = Unit(0, 100, UNIT_KIND_MONSTER, 1000, 0, 0);
    Unit(1, 101, UNIT_KIND_PLAYER, 1010, 3, 20);
    PlayerUnit->pX = -100000 * 256; // out of reach
    const struct Case {
        const char* what;
        std::function<int()> start;
        int kind;
    } cases[] = {
        {"area skill", [&] { return StartBeamOnTargets(&monster, 1); }, 120},
        {"monster's skill", [&] { return StartSkyBeamAroundMonster(&monster, 100); }, 200},
    };
    // The area skill takes monsters, the monster's skill players: the unit in reach becomes a
    // monster for the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unit changes sides to suit the attack under test, while its slot and position stay
        // the same for both cases.
        OtherUnits[1].smCharInfo.kind = c.kind == 120 ? UNIT_KIND_MONSTER : UNIT_KIND_PLAYER;
        // Empties the effect table so that the single shot found below belongs to this case. The
        // entries are set to null because the search walks the whole table, where dynamic_cast
        // passes null through.
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
        EXPECT_EQ(c.start(), 1);
        std::vector<const cASSAPARTSHOT*> shots;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* s = dynamic_cast<const cASSAPARTSHOT*>(e)) shots.push_back(s);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0]->ShotKind, c.kind);
        EXPECT_EQ(shots[0]->Pos.x, 1010 * 256);
        // The heights are in 1/256 units, like pY: the unit at y = 3 stands at 768, so the shot
        // starts at 100768 and ends at 5768.
        EXPECT_EQ(shots[0]->Pos.y, 3 * 256 + 100000);
        EXPECT_EQ(shots[0]->DestPos.y, 3 * 256 + 5000);
        EXPECT_EQ(shots[0]->DestPos.z, 20 * 256);
    }
}

TEST_F(SkillRequestsTest, MonsterAreaEffectsPickTheirSide) {
    smUNIT& monster = Unit(0, 100, UNIT_KIND_MONSTER, 0, 0, 0);
    Unit(1, 101, UNIT_KIND_PLAYER, 10, 0, 0);
    // The reach is 100, so this player at 500 is left out, and player 104 is left out because its
    // life is 0.
    Unit(2, 102, UNIT_KIND_PLAYER, 500, 0, 0);
    Unit(3, 103, UNIT_KIND_MONSTER, 10, 0, 0);
    Unit(4, 104, UNIT_KIND_PLAYER, 10, 0, 0).smCharInfo.life = 0;
    PlayerUnit->pX = PlayerUnit->pY = PlayerUnit->pZ = 0;
    EXPECT_EQ(StartMonsterAreaEffectAround(&monster, 0, 100), 2) << "the own character and player 101";
    EXPECT_EQ(StartSkyBeamAroundMonster(&monster, 100), 2) << "player 101, then the own character";
    // Being summoned swaps the monster's targets: the players drop out and monster 103 is the one
    // taken. The summoned unit, itself of monster kind, is not counted.
    monster.smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED;
    EXPECT_EQ(StartSkyBeamAroundMonster(&monster, 100), 1) << "a summoned unit strikes monsters";
}

} // namespace
} // namespace net_test
