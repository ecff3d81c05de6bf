/*
 * Checks the messages the server sends to its players by reading them off real loopback
 * connections. A test starts the server, puts players in the game, calls a sender directly or
 * sends a request through the intake, and then compares the bytes that reached each client.
 * Messages wait on a connection in the order they were sent, so a test has to read each expected
 * one before it asks whether anything else came. Server tables and settings are global: a test
 * that changes them puts them back through a scoped guard or by hand. The siege score test at the
 * end needs no connection and works on the list in memory.
 */
#include "server/players/server_messages.h"
#include "server/players/unit_streams.h"

#include "engine/stage.h"
#include "gamedata/item_definitions.h"
#include "messages/chat_input.h"
#include "net/message_codes.h"
#include "messages/party_messages.h"
#include "net/protocol.h"
#include "protocol/link_messages.h"
#include "protocol/ranking_board.h"
#include "protocol/request_layouts.h"
#include "protocol/unit_info_messages.h"
#include "protocol/world_messages.h"
#include "server/core/player_table.h"
#include "server/players/player_messages.h"
#include "server/rules/player_combat_values.h"
#include "server/world/server_world.h"
#include "protocol/shop_messages.h"
#include "support/guards.h"
#include "support/scripted_client.h"
#include "units/unit.h"

#include "win32_time.h"

#include "server_fixture.h"

#include <atomic>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace server_test {
namespace {

using testing_support::ScriptedClient;

// The field players stand in unless a test names another. Some tests also use the next number up,
// 6, as the field over a border.
constexpr int FIELD = 5;
constexpr const char* MARKER = "marker";

// Players in the game on loopback clients; each test reads what the server sent them.
class ServerMessagesTest : public ServerTest {
  protected:
    // Pairs the client's end of a connection with the server's own player for it. Writing through
    // p changes what the senders see at once, and copies of this struct still mean the same
    // player.
    struct Player {
        Client client;
        rsPLAYINFO* p = nullptr;
    };

    // A player in the game at (x, y, z) map units of the field.
    Player InGame(int serial, int x, int y, int z, int field = FIELD) {
        Player pl;
        pl.client = Join();
        // The welcome has to be taken off the socket here; left unread, it would be the first
        // thing Next returns, and each later read would be one message late.
        EXPECT_EQ(ReadWelcome(pl.client.s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
        pl.p = PlayerOf(pl.client);
        EXPECT_NE(pl.p, nullptr);
        // EXPECT_NE records the failure but goes on, and ASSERT_NE cannot be used in a function
        // that returns a value, so the null player needs its own way out before the writes below.
        if (!pl.p) return pl;
        // The serial goes into the names in decimal, while the tests write it in hex: 0x802
        // becomes acct2050 and Hero2050. Tests that compare names depend on this form.
        std::snprintf(pl.p->szID, sizeof pl.p->szID, "acct%d", serial);
        std::snprintf(pl.p->szName, sizeof pl.p->szName, "Hero%d", serial);
        pl.p->bInGame = 1;
        pl.p->dwSerial = serial;
        pl.p->nField = field;
        // Positions are kept in 1/256 of a map unit, so 400 map units are stored as 102400. Tests
        // that write or compare a raw position must scale it the same way.
        pl.p->x = x * 256;
        pl.p->y = y * 256;
        pl.p->z = z * 256;
        pl.p->CharInfo.serial = serial;
        return pl;
    }

    // Returns the next message for this player. The read blocks, so it runs on its own thread
    // while this one keeps the server going through Pump. The flag is set after the answer is
    // stored, and the answer is used only after the join, so the two threads never touch it
    // together.
    std::vector<BYTE> Next(const Player& pl) {
        std::vector<BYTE> answer;
        std::atomic<bool> done{false};
        ScriptedClient reader(pl.client.s);
        std::thread t([&] {
            answer = reader.ReadAnswer();
            done = true;
        });
        Pump([&] { return done.load(); });
        t.join();
        return answer;
    }

    // Nothing came before a notice sent now.
    bool NothingBefore(const Player& pl) {
        // Waiting cannot tell a silent server from a slow one, so a marker is sent and must be the
        // very next message. On success the marker is used up and the connection is empty again.
        // If something else came first, that message is consumed and the marker stays unread,
        // which shifts the later reads of the same test.
        SendNoticeText(pl.p, MARKER);
        const std::vector<BYTE> m = Next(pl);
        return m.size() > 16 && Code(m) == MSG_NOTICE_TEXT && TextAt(m, 16) == MARKER;
    }

    // The code is the second 32-bit word of a message, after its size. A message too short to hold
    // it gives 0, so a failed read shows up as a wrong code and not as a read past the end.
    static uint32_t Code(const std::vector<BYTE>& m) {
        uint32_t c = 0;
        if (m.size() >= 8) std::memcpy(&c, m.data() + 4, 4);
        return c;
    }
    // Reads a signed 32-bit word at a byte offset; memcpy avoids any demand on alignment. A word
    // that does not fit wholly in the message reads as 0, so a test that expects 0 must also check
    // the size or the code to know the word was there.
    static int32_t Word(const std::vector<BYTE>& m, size_t offset) {
        int32_t v = 0;
        if (m.size() >= offset + 4) std::memcpy(&v, m.data() + offset, 4);
        return v;
    }
    // The text ends at its zero or at the end of the message, whichever comes first, so an unended
    // text is still read within bounds.
    static std::string TextAt(const std::vector<BYTE>& m, size_t offset) {
        if (m.size() <= offset) return {};
        return std::string(reinterpret_cast<const char*>(m.data() + offset),
                           strnlen(reinterpret_cast<const char*>(m.data() + offset), m.size() - offset));
    }
};

TEST_F(ServerMessagesTest, ShopListsSkipEmptyListsAndStayBelowTheLimit) {
    Start();
    Player a = InGame(0x101, 0, 0, 0);
    // One definition more than a list holds, so that the third list has an item of its own. Each
    // packed item is filled with its index plus one, which lets a single byte of the message tell
    // which definition was copied: byte 1 for the first, 27 for the one at index 26.
    std::vector<sDEF_ITEMINFO> defs(MONSTER_SHOP_ITEMS + 1);
    for (size_t i = 0; i < defs.size(); ++i) {
        defs[i].packedSize = 300;
        std::memset(defs[i].packedItem, static_cast<int>(i + 1), 300);
    }
    auto npc = std::make_unique<smUNIT>();
    npc->shopCounts[0] = MONSTER_SHOP_ITEMS;
    for (int i = 0; i < MONSTER_SHOP_ITEMS; ++i)
        npc->shopItems[0][i] = &defs[static_cast<size_t>(i)];
    npc->shopCounts[2] = 2;
    npc->shopItems[2][0] = nullptr; // a code without a definition row
    npc->shopItems[2][1] = &defs[MONSTER_SHOP_ITEMS];
    // The result is 1 although two messages go out, so it says that something was sent and does
    // not count the lists.
    EXPECT_EQ(SendNpcShopLists(a.client.c, npc.get()), 1);

    const std::vector<BYTE> first = Next(a);
    ASSERT_EQ(Code(first), MSG_SHOP_ITEM_LIST);
    EXPECT_EQ(Word(first, 8), 1);
    EXPECT_EQ(Word(first, 12), 27); // 32 + 27 x 300 = 8132; one more would reach 8192
    EXPECT_EQ(Word(first, 0), 32 + 27 * 300);
    EXPECT_EQ(first.size(), static_cast<size_t>(32 + 27 * 300));
    EXPECT_EQ(first[32], 1);
    EXPECT_EQ(first[32 + 26 * 300], 27);
    const std::vector<BYTE> second = Next(a);
    ASSERT_EQ(Code(second), MSG_SHOP_ITEM_LIST);
    // The list number on the wire is the index plus one: index 2 arrives as 3, and the empty list
    // at index 1 has no message. The count is of the items really written, so the null entry
    // lowers it from 2 to 1.
    EXPECT_EQ(Word(second, 8), 3);
    EXPECT_EQ(Word(second, 12), 1);
    EXPECT_EQ(second.size(), static_cast<size_t>(32 + 300));
    EXPECT_TRUE(NothingBefore(a));
}

// Mend: only what the asker's streams could show him is answered; any id of the world would give
// away where every player stands, a hidden one too.
TEST_F(ServerMessagesTest, UnitInformationOnlyForWhatThePlayerCouldSee) {
    Start();
    Player a = InGame(0x201, 0, 0, 0);
    InGame(0x202, 400, 0, 300);
    InGame(0x203, 1200, 0, 0); // beyond the stream's range
    // Another field, over a border: the player stream shows it as well.
    InGame(0x204, 10, 0, 10, 6);
    Player hidden = InGame(0x205, 20, 0, 20);
    hidden.p->bHidden = 1;

    // The expected x also serves as the mark for an answer, so a unit that should be answered must
    // not be placed at x 0. The last two rows ask for a serial nobody has and for 0.
    struct Case {
        int32_t id;
        int x; // 0: not answered
    } cases[] = {{0x202, 400}, {0x203, 0}, {0x204, 10}, {0x205, 0}, {0x999, 0}, {0, 0}};
    for (const Case& c : cases) {
        SendUnitInfoById(a.p, MakeCharInfoRequest(c.id));
        if (c.x) {
            const std::vector<BYTE> m = Next(a);
            ASSERT_EQ(Code(m), MSG_UNIT_INFO_FULL);
            EXPECT_EQ(m.size(), static_cast<size_t>(UNIT_INFO_SIZE));
            EXPECT_EQ(Word(m, 472), c.id);
            EXPECT_EQ(Word(m, 476), c.x * 256);
        }
        EXPECT_TRUE(NothingBefore(a)) << std::hex << c.id;
    }

    // A monster of the player's field: sent within the range, with its attack hidden from players.
    smSTAGE* stage = new smSTAGE(64, 64);
    // The area needs a stage while the monster stands in it. The stage belongs to this test, so it
    // has to be unhooked from the area again before it is deleted below.
    AreaTable[FIELD].stage = stage;
    smUNIT& u = ServerUnits[SERVER_UNIT_COUNT - 1];
    u.inUse = 1;
    u.serverArea = &AreaTable[FIELD];
    u.smCharInfo.serial = 0x7001;
    u.smCharInfo.attackMin = 5;
    u.smCharInfo.attackMax = 7;
    u.pX = 100 * 256;
    const sCHAR_INFO_REQUEST request = MakeCharInfoRequest(0x7001);
    EXPECT_EQ(SendUnitInfoById(a.p, request), 1);
    const std::vector<BYTE> m = Next(a);
    ASSERT_EQ(Code(m), MSG_UNIT_INFO_FULL);
    // The monster's real attack of 5 to 7 goes out as 1000 and 9999, so neither number can be read
    // from the answer.
    EXPECT_EQ(Word(m, 8 + 216), 1000);
    EXPECT_EQ(Word(m, 8 + 220), 9999);
    EXPECT_EQ(Word(m, 472), 0x7001);
    u.pX = 2000 * 256;
    EXPECT_EQ(SendUnitInfoById(a.p, request), 0);
    EXPECT_TRUE(NothingBefore(a));
    // A monster of the field over a border within the range: the unit stream shows it too, and
    // a client that never learns its name shows it nameless for good.
    u.pX = 100 * 256;
    u.serverArea = &AreaTable[FIELD + 1];
    EXPECT_EQ(SendUnitInfoById(a.p, request), 1);
    EXPECT_EQ(Word(Next(a), 472), 0x7001);
    EXPECT_TRUE(NothingBefore(a));
    // At the edge of the streams' reach on each side: what a stream lists is answered, what it
    // leaves out is not (a unit west or south of the player was refused a map unit early).
    struct Edge {
        const char* name;
        int x, z; // map units off the player, and a part of one
        bool listed;
    };
    const int part = 1; // of 256: the positions lie between whole map units
    // The reach ends between 1086 and 1087 map units. An offset of 1086 units and 1/256 is 278017
    // and is still listed; 1087 units are 278272 and are not. Positive and negative offsets are
    // both tried because a part of a unit can round differently on the two sides of zero.
    for (const Edge& e :
         {Edge{"east", 1086 * 256 + part, 0, true}, Edge{"west", -1086 * 256 - part, 0, true},
          Edge{"north", 0, 1086 * 256 + part, true}, Edge{"south", 0, -1086 * 256 - part, true},
          Edge{"beyond the west", -1087 * 256, 0, false},
          Edge{"beyond the south", 0, -1087 * 256 - part, false}}) {
        SCOPED_TRACE(e.name);
        u.pX = a.p->x + e.x;
        u.pZ = a.p->z + e.z;
        // The expectation is held against the streams' own distance first. If the range or the
        // rounding changes there, this stops the test before the sender is blamed. A negative
        // distance counts as out of reach, which is why both bounds are tested.
        const int64_t d2 = StreamDistance2(a.p->x, a.p->z, u.pX, u.pZ);
        ASSERT_EQ(d2 >= 0 && d2 < STREAM_FAR_RANGE, e.listed) << "the stream's own reach";
        EXPECT_EQ(SendUnitInfoById(a.p, request), e.listed ? 1 : 0);
        if (e.listed) EXPECT_EQ(Word(Next(a), 472), 0x7001);
        EXPECT_TRUE(NothingBefore(a));
    }
    // The unit slot and the area outlive this test. Both are taken out of use before the stage is
    // freed, so nothing in the tables still points at it.
    u.pZ = 0;
    u.inUse = 0;
    u.serverArea = nullptr;
    AreaTable[FIELD].stage = nullptr;
    delete stage;

    // The client's request, through the intake: the unit at +12, where the server reads it.
    ScriptedClient client(a.client.s);
    const sCHAR_INFO_REQUEST ask = MakeCharInfoRequest(0x202);
    const BYTE* askBytes = reinterpret_cast<const BYTE*>(&ask);
    ASSERT_TRUE(client.SendWrapped(std::vector<BYTE>(askBytes, askBytes + sizeof ask)));
    const std::vector<BYTE> viaIntake = Next(a);
    ASSERT_EQ(Code(viaIntake), MSG_UNIT_INFO_FULL);
    EXPECT_EQ(Word(viaIntake, 472), 0x202);
}

// The range is measured across the ground: 212 by 212 map units is about 299.8 and is reached,
// exactly 300 straight on is reached too, and 400 by 400, about 566, is not. Height counts
// separately: the player on the same spot but 100 map units lower gets nothing.
TEST_F(ServerMessagesTest, BroadcastsReachPlayersWithinRangeOnEverySide) {
    Start();
    Player source = InGame(0x301, 1000, 0, 1000);
    Player diagonal = InGame(0x302, 1000 + 212, 0, 1000 - 212);
    Player straight = InGame(0x303, 1000, 0, 1000 + 300);
    Player beyond = InGame(0x304, 1000 + 400, 0, 1000 + 400);
    Player below = InGame(0x305, 1000, -100, 1000);

    int32_t message[6] = {24, 0x50320A50, 0, 77, 0, 0};
    // The result is the number of players reached, without the source himself. The word at +8
    // starts as 0 and arrives as the source's serial 0x301, so a caller need not fill it; the 77
    // after it is passed on unchanged.
    EXPECT_EQ(BroadcastToAreaPlayers(source.p, message), 2);
    for (Player* pl : {&diagonal, &straight}) {
        const std::vector<BYTE> m = Next(*pl);
        EXPECT_EQ(Code(m), 0x50320A50u);
        EXPECT_EQ(Word(m, 8), 0x301);
        EXPECT_EQ(Word(m, 12), 77);
    }
    for (Player* pl : {&source, &beyond, &below})
        EXPECT_TRUE(NothingBefore(*pl));
}

TEST_F(ServerMessagesTest, ThePlayTimeNoticeComesOnceAnHour) {
    Start();
    Player a = InGame(0x401, 0, 0, 0);
    constexpr uint32_t MINUTE = 60000;
    constexpr int NONE = -1;
    // A row is the play time before and after a step, and a notice is due when a mark lies between
    // them. From 59 to 61 passes 60; from 60 to 119 passes none, as 60 was already reached. From
    // 58 to 125 passes both 60 and 120, yet only one notice is sent. The half hours count from 210
    // on, the quarters after 300, so 344 to 346 passes 345.
    struct Case {
        uint32_t previous, now; // minutes
        int text;
    } cases[] = {
        {59, 61, TEXT_PLAY_1H},
        {61, 61, NONE},
        {30, 59, NONE},
        {58, 125, TEXT_PLAY_1H}, // the first rule that matches
        {119, 120, TEXT_PLAY_2H},
        {60, 119, NONE},
        {179, 181, TEXT_PLAY_3H},
        {209, 210, TEXT_PLAY_TIRED},
        {239, 240, TEXT_PLAY_TIRED},
        {269, 270, TEXT_PLAY_TIRED},
        {271, 299, NONE},
        {299, 300, TEXT_PLAY_UNHEALTHY},
        {300, 300, NONE},
        {314, 315, TEXT_PLAY_UNHEALTHY}, // past five hours: every quarter
        {316, 329, NONE},
        {344, 346, TEXT_PLAY_UNHEALTHY},
        {330, 331, NONE},
        {359, 360, TEXT_PLAY_UNHEALTHY}, // a new hour
    };
    for (const Case& c : cases) {
        a.p->dwPlayTime = c.now * MINUTE;
        // The new time is taken from the player and the earlier one from the argument, both in
        // milliseconds. The result is 0 with or without a notice, so only the client's side shows
        // whether one was sent.
        EXPECT_EQ(SendPlayTimeNotice(a.p, c.previous * MINUTE), 0);
        if (c.text == NONE) {
            EXPECT_TRUE(NothingBefore(a)) << c.previous << " to " << c.now;
            continue;
        }
        const std::vector<BYTE> m = Next(a);
        ASSERT_EQ(Code(m), MSG_NOTICE_TEXT) << c.previous << " to " << c.now;
        EXPECT_EQ(Word(m, 8), 3);
        EXPECT_EQ(TextAt(m, 16), ServerText(c.text)) << c.previous << " to " << c.now;
    }
}

// A notice the siege clock sets reaches each player in the world once, at the next player step;
// one still choosing his character gets it when he enters, and one admitted after the change
// counts it as seen.
TEST_F(ServerMessagesTest, TheChangedServerNoticeReachesEachPlayerOnce) {
    // These globals keep their values from one test to the next; the guards put back what they
    // held, also when an assertion ends the test early.
    ScopedBytes<decltype(szServerNotice)> notice{szServerNotice};
    ScopedValue<int32_t> changes{nNoticeChangeCount};
    ScopedValue<uint32_t> stepCount{PlayersStepCount, SLOW_UPKEEP_PERIOD - 1}; // no slot's slow upkeep
    Start();
    Player a = InGame(0xA01, 0, 0, 0);
    // Far from the other players on both axes, so a notice sent only to those within a range would
    // miss him.
    Player b = InGame(0xA02, 3000, 0, 3000);
    Player choosing = InGame(0xA03, 0, 0, 0);
    choosing.p->bInGame = 0;
    auto step = [] {
        EnterServerUpdate();
        ServerPlayersStep();
        LeaveServerUpdate();
        // Each call of the step starts from the same count. If the count were left to run on, a
        // later step could reach some slot's slow upkeep and mix other messages into the ones
        // being checked.
        PlayersStepCount = SLOW_UPKEEP_PERIOD - 1;
    };
    // What the client's chat log reads of it: the line type and the text.
    auto expectNotice = [&](const Player& pl) {
        const std::vector<BYTE> m = Next(pl);
        ASSERT_GE(m.size(), static_cast<size_t>(NOTICE_TEXT_OFFSET));
        sNOTICE_TEXT_HEAD head;
        std::memcpy(&head, m.data(), sizeof head);
        EXPECT_EQ(head.head.code, MSG_NOTICE_TEXT);
        EXPECT_EQ(head.kind, NOTICE_KIND_SERVER);
        EXPECT_EQ(head.unit, 0);
        char expected[NOTICE_TEXT_SIZE];
        // The player does not get the bare text that was set: it is put into the format of
        // TEXT_CURRENT_NOTICE, and the expected line is built the same way.
        std::snprintf(expected, sizeof expected, ServerText(TEXT_CURRENT_NOTICE),
                      ServerText(TEXT_SIEGE_BEGUN));
        EXPECT_EQ(TextAt(m, NOTICE_TEXT_OFFSET), expected);
    };

    step();
    for (const Player* pl : {&a, &b, &choosing})
        EXPECT_TRUE(NothingBefore(*pl)) << "no change yet";

    SetServerNoticeText(ServerText(TEXT_SIEGE_BEGUN));
    step();
    for (const Player* pl : {&a, &b}) {
        SCOPED_TRACE(pl->p->dwSerial);
        expectNotice(*pl);
        EXPECT_TRUE(NothingBefore(*pl));
    }
    EXPECT_TRUE(NothingBefore(choosing));
    step();
    for (const Player* pl : {&a, &b, &choosing})
        EXPECT_TRUE(NothingBefore(*pl)) << "sent once";

    choosing.p->bInGame = 1;
    Player late = InGame(0xA04, 0, 0, 0);
    step();
    expectNotice(choosing);
    for (const Player* pl : {&a, &b, &choosing, &late})
        EXPECT_TRUE(NothingBefore(*pl));
}

TEST_F(ServerMessagesTest, ARelayCarriesTheMessageWhereTheClientReadsIt) {
    Start();
    Player a = InGame(0x501, 0, 0, 0);
    const int32_t inner[6] = {24, 0x48470099, 1, 2, 3, 4};
    EXPECT_EQ(RelayToMainLink(a.client.c, inner), 1);
    const std::vector<BYTE> m = Next(a);
    ASSERT_EQ(Code(m), MSG_RELAY_ALL);
    ASSERT_EQ(m.size(), static_cast<size_t>(24 + RELAY_MESSAGE_OFFSET));
    const BYTE* carried = nullptr;
    ASSERT_EQ(GetRelayedMessage(m.data(), static_cast<int>(m.size()), &carried), 24);
    EXPECT_EQ(std::memcmp(carried, inner, sizeof inner), 0);

    // The relay goes by the size in the message's first word. 1100 words make 4400 bytes, which is
    // too long to be carried, and a size of 4 does not even cover the size and code words. Both
    // are refused with 0 and nothing reaches the link.
    std::vector<int32_t> big(1100, 0);
    big[0] = 4400;
    EXPECT_EQ(RelayToDataLink(a.client.c, big.data()), 0);
    const int32_t shortInner[2] = {4, 0x48470099};
    EXPECT_EQ(RelayToAreaLink(a.client.c, shortInner), 0);
    EXPECT_TRUE(NothingBefore(a));
}

TEST_F(ServerMessagesTest, TheNoticeRingCatchesPlayersUp) {
    Start();
    Player a = InGame(0x601, 0, 0, 0);
    ScopedValue<int32_t> write{nNoticeWriteIndex};
    nNoticeWriteIndex = 40;
    for (int i = 0; i < 40; ++i) {
        NoticeRing[i].value = i;
        std::snprintf(NoticeRing[i].text, sizeof NoticeRing[i].text, "entry %d", i);
    }
    // With the write index at 40 and nothing read, the player is 40 entries behind. The read index
    // jumps to 40 - 8 = 32, entry 32 is sent, and the index moves on to 33: one call sends a
    // player one entry.
    a.p->nNoticeRead = 0; // more than 32 behind: jumps to the last eight
    EXPECT_EQ(SendNoticeRing(), 1);
    const std::vector<BYTE> m = Next(a);
    ASSERT_EQ(Code(m), MSG_CHAT);
    EXPECT_EQ(Word(m, 8), 32);
    EXPECT_EQ(TextAt(m, 12), "entry 32");
    // The size is the 12 bytes before the text, the 8 characters of "entry 32" and its closing
    // zero: 21.
    EXPECT_EQ(Word(m, 0), static_cast<int32_t>(std::strlen("entry 32")) + 13);
    EXPECT_EQ(a.p->nNoticeRead, 33);
    // Read and write index are equal, so the player has caught up and there is nothing to send.
    a.p->nNoticeRead = 40;
    EXPECT_EQ(SendNoticeRing(), 0);
}

TEST_F(ServerMessagesTest, AWareHouseRequestOfAnotherServersPlayerSendsNothing) {
    Start();
    Player a = InGame(0x701, 0, 0, 0);
    std::snprintf(a.p->szServerID, sizeof a.p->szServerID, "other");
    const int handled = nHandledClientMessages;
    ScriptedClient client(a.client.s);
    ASSERT_TRUE(client.SendWrapped(ScriptedClient::Build(24, 0x48470048)));
    // The request must have been handled before the silence is checked. Otherwise the marker could
    // go out first and the test would pass without the request ever being looked at.
    EXPECT_TRUE(Pump([&] { return nHandledClientMessages != handled; }));
    EXPECT_TRUE(NothingBefore(a));
}

TEST_F(ServerMessagesTest, SignalsForTheOtherLinksGoInsideRelays) {
    Start();
    Player a = InGame(0x801, 0, 0, 0);
    Player b = InGame(0x802, 50, 0, 50);
    EXPECT_EQ(SendAccountNames(a.p), 1);
    std::vector<BYTE> m = Next(a);
    ASSERT_EQ(Code(m), MSG_RELAY_ALL);
    // The offsets here count from the start of the carried message, which has its own size word:
    // 136 bytes, with the account name at +20 and the character name 32 bytes further on.
    EXPECT_EQ(Word(m, RELAY_MESSAGE_OFFSET), 136);
    EXPECT_EQ(TextAt(m, RELAY_MESSAGE_OFFSET + 20), "acct2049");
    EXPECT_EQ(TextAt(m, RELAY_MESSAGE_OFFSET + 52), "Hero2049");

    const int32_t values[5] = {1, 2, 3, 4, 5};
    a.p->CharInfo.level = 42;
    EXPECT_EQ(SendLevelEvent(a.p, values), 1);
    m = Next(a);
    ASSERT_EQ(Code(m), MSG_RELAY_DATA);
    EXPECT_EQ(Word(m, RELAY_MESSAGE_OFFSET + 4), static_cast<int32_t>(MSG_LEVEL_EVENT));
    EXPECT_EQ(Word(m, RELAY_MESSAGE_OFFSET + 12), 42);
    EXPECT_EQ(Word(m, RELAY_MESSAGE_OFFSET + 32), 5);
    // The check word covers the 24 bytes from +12 up to itself at +36: the level and the five
    // values. A field added between them would need a new length here and in whatever verifies it.
    EXPECT_EQ(static_cast<DWORD>(Word(m, RELAY_MESSAGE_OFFSET + 36)),
              MakeCheckWord(m.data() + RELAY_MESSAGE_OFFSET + 12, 24));

    const sCHAR_INFO_REQUEST near = MakeCharInfoRequest(0x802);
    EXPECT_EQ(SendUnitInfoShortById(a.p, near), 1);
    m = Next(a);
    ASSERT_EQ(Code(m), MSG_UNIT_STATE_D);
    EXPECT_EQ(m.size(), static_cast<size_t>(UNIT_SHORT_INFO_SIZE));
    EXPECT_EQ(Word(m, 8), 0x802);
    EXPECT_EQ(Word(m, 12), 50 * 256);
    b.p->x = 3000 * 256;
    EXPECT_EQ(SendUnitInfoShortById(a.p, near), 0);
    EXPECT_TRUE(NothingBefore(a));
}

// The short information answers for the same players as the whole one: over a border within the
// streams' range too. Mend: never for a hidden player, one beyond the range, or to an asker not yet
// in a field.
TEST_F(ServerMessagesTest, TheShortUnitInformationAnswersForWhatTheStreamsShow) {
    Start();
    Player a = InGame(0x901, 0, 0, 0);
    InGame(0x902, 50, 0, 50);
    InGame(0x903, 10, 0, 10, FIELD + 1); // over a border, within the range
    InGame(0x904, 1200, 0, 0);           // beyond the range
    Player hidden = InGame(0x905, 20, 0, 20);
    hidden.p->bHidden = 1;
    // The same player 0x902 is asked for twice: from the field he is answered with x 50, from
    // field -1 he is not. As x 0 stands for no answer, the players that should be answered stand
    // elsewhere.
    struct Case {
        int32_t id;
        int askerField;
        int x; // 0: not answered
    } cases[] = {
        {0x902, FIELD, 50}, {0x903, FIELD, 10}, {0x904, FIELD, 0},
        {0x905, FIELD, 0},  {0x902, -1, 0},     {0x999, FIELD, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.id << " asked from field " << std::dec << c.askerField);
        // Set anew for each row, so the row that asks from field -1 does not spoil the one after
        // it.
        a.p->nField = c.askerField;
        EXPECT_EQ(SendUnitInfoShortById(a.p, MakeCharInfoRequest(c.id)), c.x ? 1 : 0);
        if (c.x) {
            const std::vector<BYTE> m = Next(a);
            ASSERT_EQ(Code(m), MSG_UNIT_STATE_D);
            EXPECT_EQ(Word(m, 8), c.id);
            EXPECT_EQ(Word(m, 12), c.x * 256);
        }
        EXPECT_TRUE(NothingBefore(a));
    }
}

// The names a server relays to the player's Main link come back to it when it is that link: kept
// as the player's when they are his own (the intake's sender fields), refused when they name
// another; the player's entry chooses the short information's long form.
TEST_F(ServerMessagesTest, TheNamesRelayedToTheMainLinkAreKeptWhenThisServerIsIt) {
    Start();
    Player a = InGame(0x801, 0, 0, 0);
    Player b = InGame(0x802, 50, 0, 50);
    sLINKED_NAMES* names = LinkedNamesOf(a.p);
    ASSERT_NE(names, nullptr);
    testing_support::ScopedBytes<sLINKED_NAMES> keep(*names);
    EXPECT_STREQ(names->accountId, "") << "a new connection's entry is empty";
    ScriptedClient client(a.client.s);
    auto bytes = [](const sACCOUNT_NAMES& m) {
        return std::vector<BYTE>(reinterpret_cast<const BYTE*>(&m),
                                 reinterpret_cast<const BYTE*>(&m) + sizeof m);
    };
    // The link belongs to player 0x801, which is 2049 in decimal. The names ending in 2050 belong
    // to the other player, so they are refused and the entry stays empty; his own are then
    // accepted on the same link.
    EXPECT_FALSE(SendHandled(client, bytes(MakeAccountNames("acct2050", "Hero2050")))) << "another's names";
    EXPECT_STREQ(names->accountId, "");
    EXPECT_TRUE(SendHandled(client, bytes(MakeAccountNames("acct2049", "Hero2049"))));
    EXPECT_STREQ(names->accountId, "acct2049");
    EXPECT_STREQ(names->charName, "Hero2049");
    EXPECT_TRUE(NothingBefore(a)) << "nothing answers them";

    const sCHAR_INFO_REQUEST near = MakeCharInfoRequest(0x802);
    b.p->CharInfo.level = 77;
    names->fullUnitInfo = 1;
    EXPECT_EQ(SendUnitInfoShortById(a.p, near), 1);
    const std::vector<BYTE> m = Next(a);
    ASSERT_EQ(Code(m), MSG_UNIT_STATE_D);
    ASSERT_EQ(m.size(), static_cast<size_t>(UNIT_SHORT_INFO_LONG_SIZE));
    // In the long form the character information follows the header, and its first 352 bytes must
    // match the server's own copy byte for byte.
    EXPECT_EQ(std::memcmp(m.data() + UNIT_SHORT_INFO_HEADER, &b.p->CharInfo, 352), 0);
}

// The ranking refresh is answered under its own code with the players in the game, highest level
// first (an equal level keeps the earlier slot first), each with his level as the score and his
// class as the second value; a hidden administrator is not on it.
TEST_F(ServerMessagesTest, TheRankingRefreshIsAnsweredWithThePlayersInTheGame) {
    Start();
    Player a = InGame(0x801, 0, 0, 0);
    Player b = InGame(0x802, 50, 0, 50);
    Player c = InGame(0x803, 60, 0, 60);
    Player d = InGame(0x804, 70, 0, 70);
    struct Set {
        Player* pl;
        int level, classCode;
    } sets[] = {{&a, 20, 1}, {&b, 45, 2}, {&c, 99, 3}, {&d, 20, 4}};
    // The third player has the highest level, 99, but is hidden, so the board starts with the
    // second at 45. The first and the fourth tie at 20 and keep their slot order, which gives
    // three rows: Hero2050, Hero2049, Hero2052.
    for (const Set& s : sets) {
        s.pl->p->CharInfo.level = s.level;
        s.pl->p->CharInfo.classCode = s.classCode;
    }
    testing_support::ScopedValue<int32_t> hidden(c.p->bHidden, 1);
    ScriptedClient client(a.client.s);
    EXPECT_TRUE(SendHandled(client, ScriptedClient::Build(REQUEST_SIZE, MSG_RANKING_REFRESH)));
    const std::vector<BYTE> m = Next(a);
    ASSERT_EQ(Code(m), MSG_RANKING_REFRESH);
    sRANKING_BOARD board;
    ASSERT_EQ(ReadRankingBoard(m.data(), static_cast<int>(m.size()), &board), 3);
    EXPECT_EQ(m.size(), static_cast<size_t>(RANKING_BOARD_HEADER + 3 * sizeof(sRANKING_ENTRY)));
    const struct {
        const char* name;
        int score, second;
    } expected[] = {{"Hero2050", 45, 2}, {"Hero2049", 20, 1}, {"Hero2052", 20, 4}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(board.rows[i].name, expected[i].name);
        EXPECT_EQ(board.rows[i].score, expected[i].score);
        EXPECT_EQ(board.rows[i].second, expected[i].second);
    }
}

TEST_F(ServerMessagesTest, TheSignalsCarryTheirCodesAndValues) {
    Start();
    Player a = InGame(0x901, 0, 0, 0);
    ScopedValue<sSERVER_MESSAGE_SETTINGS> settings{MessageSettings};
    // Each setting gets a different number, so a value found in the wrong place of a signal can be
    // traced to its setting.
    MessageSettings.windowValue7 = 71;
    MessageSettings.windowValue16 = 61;
    MessageSettings.windowValueA = 81;
    MessageSettings.windowValueB = 82;
    MessageSettings.plainValue = 5;
    smCONNECTION* c = a.client.c;
    // A row holds the call, the code it must send and the four words from +8 on. Unused words are
    // expected to be 0 and are compared as well.
    struct Case {
        const char* what;
        std::function<int()> send;
        uint32_t code;
        int32_t values[4];
    };
    // Some rows show a choice made inside the sender. The value 7 is sent as it is, but 5 equals
    // the configured plainValue and goes out as 0. An event window other than 16 or 17 still sends
    // a signal, with code 0. A warp to field -1 takes the player's current field, so the client is
    // told 5.
    const Case cases[] = {
        // The craft window's mode where the client reads it (a mend: at +8 the window never saw it).
        {"window 6", [&] { return SendOpenWindow6(c, 200); }, 0x48470049, {0, 200, 0, 0}},
        {"window 7", [&] { return SendOpenWindow7(c); }, 0x4847004D, {0, 71, 0, 0}},
        {"window 10", [&] { return SendOpenWindow10(c); }, 0x50325000, {0, 0, 0, 0}},
        {"window 12", [&] { return SendOpenWindow12(c); }, 0x484700A6, {0, 0, 0, 0}},
        // The window's id where the client reads it (a mend: at +8 the client took it for the value).
        {"window by id", [&] { return SendOpenWindowById(c, 9); }, 0x48470024, {81, 9, 82, 0}},
        {"data window", [&] { return SendOpenWindowData(c); }, 0x48470048, {0, 0, 0, 0}},
        {"clan board", [&] { return SendClanBoardSignal(c); }, 0x4847004A, {0, 0, 0, 0}},
        {"clan state", [&] { return SendClanStateSignal(c); }, 0x4847004F, {0, 0, 0, 0}},
        {"clan menu", [&] { return SendClanMenu(c); }, 0x48478A00, {0, 0, 0, 0}},
        {"event window 16", [&] { return SendEventWindowSignal(c, 16); }, 0x50325100, {0, 61, 0, 0}},
        {"event window 17", [&] { return SendEventWindowSignal(c, 17); }, 0x50325124, {0, 0, 0, 0}},
        {"event window of another kind", [&] { return SendEventWindowSignal(c, 3); }, 0, {0, 0, 0, 0}},
        {"event signal", [&] { return SendEventSignal(c); }, 0x50326000, {0, 0, 0, 0}},
        {"a value", [&] { return SendValueSignal(c, 7); }, 0x48470045, {0, 7, 0, 0}},
        {"the configured value", [&] { return SendValueSignal(c, 5); }, 0x48470045, {0, 0, 0, 0}},
        {"save request", [&] { return SendSaveRequest(a.p); }, 0x484700E8, {0, 0, 0, 0}},
        // The warps as the client's reader takes them: z, the field, then x.
        {"warp to the own field",
         [&] { return WarpPlayer(a.p, 1234, 5678, -1); },
         MSG_WARP_FIELD,
         {5678, FIELD, 1234, 0}},
        {"warp to another field",
         [&] { return WarpPlayer(a.p, 256, 512, 9); },
         MSG_WARP_FIELD,
         {512, 9, 256, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_NE(k.send(), 0);
        const std::vector<BYTE> m = Next(a);
        ASSERT_EQ(m.size(), static_cast<size_t>(SIGNAL_SIZE));
        EXPECT_EQ(Word(m, 0), SIGNAL_SIZE);
        EXPECT_EQ(Code(m), k.code);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Word(m, 8 + 4 * static_cast<size_t>(i)), k.values[i]) << "value " << i;
    }
    // The warp moves the player on the server too; the height stays.
    EXPECT_EQ(a.p->x, 256);
    EXPECT_EQ(a.p->z, 512);
    EXPECT_EQ(a.p->y, 0);
    // The last warp named field 9, yet the server's player keeps his old one: WarpPlayer changes x
    // and z here and leaves the field to be told to the client.
    EXPECT_EQ(a.p->nField, FIELD);
    EXPECT_TRUE(NothingBefore(a));
}

// The monster stands at 1000, 1000. A player 250 map units off on one axis is told; one 250 off on
// both, about 354 away, is not. The third stands on the monster's very spot but in field 30, and
// is left out too.
TEST_F(ServerMessagesTest, TheLastDamageReachesThePlayersAroundTheMonsterOnce) {
    Start();
    Player nearby = InGame(0xA01, 1000, 0, 1000 + 250);
    Player far = InGame(0xA02, 1000 + 250, 0, 1000 + 250);
    Player arena = InGame(0xA03, 1000, 0, 1000, 30);
    ScopedValue<int32_t> value{LastDamageValue};
    ScopedValue<int32_t> flag{LastDamageFlag};
    auto unit = std::make_unique<smUNIT>();
    unit->smCharInfo.serial = 0x7777;
    unit->pX = 1000 * 256;
    unit->pZ = 1000 * 256;

    // The flag picks the kind sent: 6 when it is set, 5 when it is not. A damage of 0 sends
    // nothing even with the flag set, and neither does a unit that is not a monster.
    struct Case {
        const char* what;
        int kind;
        int32_t value, flag;
        int32_t sentKind; // 0: nothing sent, the value kept
    };
    const Case cases[] = {
        {"a flagged hit", UNIT_KIND_MONSTER, 345, 1, 6},
        {"a plain hit", UNIT_KIND_MONSTER, 12, 0, 5},
        {"no damage", UNIT_KIND_MONSTER, 0, 1, 0},
        {"not a monster", UNIT_KIND_PLAYER, 50, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit->smCharInfo.kind = c.kind;
        LastDamageValue = c.value;
        LastDamageFlag = c.flag;
        EXPECT_EQ(BroadcastLastDamage(unit.get()), c.sentKind ? 1 : 0);
        if (c.sentKind) {
            const std::vector<BYTE> m = Next(nearby);
            ASSERT_EQ(m.size(), static_cast<size_t>(COMBAT_INFO_SIZE));
            EXPECT_EQ(Code(m), MSG_COMBAT_INFO);
            EXPECT_EQ(Word(m, 8), 0x7777);
            EXPECT_EQ(Word(m, 12), c.sentKind);
            EXPECT_EQ(Word(m, 16), c.value);
            // Sending clears the value and the flag, so the same damage is not reported twice.
            // When nothing is sent the value stays as it was.
            EXPECT_EQ(LastDamageValue, 0);
            EXPECT_EQ(LastDamageFlag, 0);
        } else {
            EXPECT_EQ(LastDamageValue, c.value);
        }
        for (Player* pl : {&nearby, &far, &arena})
            EXPECT_TRUE(NothingBefore(*pl));
    }
}

TEST_F(ServerMessagesTest, BuffItemsSetTheirEffectAndTellWhoIsNear) {
    Start();
    Player a = InGame(0xB01, 100, 0, 100);
    Player b = InGame(0xB02, 120, 0, 100);
    struct Case {
        uint32_t code;
        int classCode;
        int level; // 0: refused
    };
    // A scroll works only for certain classes: 0x08080100 is accepted for class 1 and refused for
    // class 5. The code 0x08080500 is refused as well. The accepted ones have level 4 or 8, which
    // sets both the duration and the strength checked below.
    const Case cases[] = {
        {0x08080100, 1, 4}, {0x08080200, 2, 8}, {0x08080300, 3, 4}, {0x08080400, 8, 8},
        {0x08080100, 5, 0}, {0x08080300, 1, 0}, {0x08080500, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " class " << std::dec << c.classCode);
        a.p->CharInfo.classCode = c.classCode;
        PlayerCombatValues* v = CombatValuesOf(a.p);
        // Both effect values are cleared for each row; otherwise a refused scroll would seem to
        // have set what the row before it left behind.
        v->effects[38] = 0;
        v->effects[39] = 0;
        const DWORD before = dwServerTick;
        EXPECT_EQ(UseBuffScroll(a.p, c.code), c.level ? 1 : 0);
        if (!c.level) {
            EXPECT_EQ(v->effects[39], 0);
            continue;
        }
        const int32_t seconds = c.level == 4 ? 180 : 260;
        // effects[38] holds the tick at which the effect ends. The server's tick may move during
        // the call, so the end is bounded from both sides: at least the duration after the tick
        // before the call, at most the duration after the present one. Level 4 lasts 180 seconds,
        // level 8 lasts 260. The signed difference stays right when the tick wraps.
        EXPECT_GE(static_cast<int32_t>(v->effects[38] - before), seconds * 1000);
        EXPECT_LE(static_cast<int32_t>(v->effects[38] - dwServerTick), seconds * 1000);
        EXPECT_EQ(v->effects[39], c.level == 4 ? 18 : 26);
        for (Player* pl : {&a, &b}) {
            const std::vector<BYTE> m = Next(*pl);
            EXPECT_EQ(Code(m), MSG_SKILL_CAST);
            EXPECT_EQ(Word(m, 8), 0xB01);
            // The level sits above the low byte, which is 241: level 4 gives 1265 and level 8
            // gives 2289.
            EXPECT_EQ(Word(m, 12), c.level * 256 + 241);
        }
    }
    EXPECT_TRUE(NothingBefore(b));

    // The long item answers with -1 when it refuses a code, unlike the scrolls, which answer 0.
    // Its message goes to the user alone; the player beside him, who was told of the scrolls,
    // hears nothing.
    EXPECT_EQ(UseLongBuffItem(0x08013801, a.p), -1);
    EXPECT_TRUE(NothingBefore(a));
    EXPECT_EQ(UseLongBuffItem(0x08013800, a.p), 1);
    const std::vector<BYTE> luck = Next(a);
    ASSERT_EQ(luck.size(), static_cast<size_t>(SIGNAL_SIZE));
    EXPECT_EQ(Code(luck), MSG_APPEARANCE);
    EXPECT_EQ(Word(luck, 8), 10800);
    EXPECT_EQ(Word(luck, 12), 3);
    EXPECT_EQ(Word(luck, 16), 1);
    EXPECT_TRUE(NothingBefore(b));
}

TEST_F(ServerMessagesTest, MidnightClearsTheDailyCountsOfPlayersWhoHaveThem) {
    Start();
    Player counted = InGame(0xC01, 0, 0, 0);
    Player idle = InGame(0xC02, 0, 0, 0);
    counted.p->nDailyCount1 = 3;
    counted.p->nDailyCount2 = 4;
    idle.p->nDailyCount2 = 9; // only the first count decides
    // The hour and minute stay at 0 from the empty initializer, so the second alone decides
    // whether a call falls on midnight: 5 does not, 0 does.
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 15;
    t.wSecond = 5;
    MidnightResetAt(t); // whatever an earlier run left
    t.wSecond = 0;
    EXPECT_EQ(MidnightResetAt(t), 1);
    std::vector<BYTE> m = Next(counted);
    ASSERT_EQ(m.size(), static_cast<size_t>(SIGNAL_SIZE));
    EXPECT_EQ(Code(m), MSG_BOOSTER_END);
    m = Next(counted);
    EXPECT_EQ(Code(m), MSG_NOTICE_TEXT);
    EXPECT_EQ(Word(m, 8), 3);
    EXPECT_EQ(TextAt(m, 16), ServerText(TEXT_MIDNIGHT));
    EXPECT_EQ(counted.p->nDailyCount1, 0);
    EXPECT_EQ(counted.p->nDailyCount2, 0);
    EXPECT_EQ(idle.p->nDailyCount2, 9);

    // The player has a count again, so a second reset would show. Repeating the same second and
    // going on to the next both return 0 and leave the count at 1.
    counted.p->nDailyCount1 = 1;
    EXPECT_EQ(MidnightResetAt(t), 0); // the same second again
    t.wSecond = 1;
    EXPECT_EQ(MidnightResetAt(t), 0);
    EXPECT_EQ(counted.p->nDailyCount1, 1);
    for (Player* pl : {&counted, &idle})
        EXPECT_TRUE(NothingBefore(*pl));
}

TEST_F(ServerMessagesTest, AListNoticeReachesThePlayersNamedByIdAndName) {
    Start();
    Player sender = InGame(0xD01, 0, 0, 0);
    Player named = InGame(0xD02, 0, 0, 0);
    Player renamed = InGame(0xD03, 0, 0, 0);
    // Entries: {id, zero-ended name} after the count at +24.
    auto pack = [](int32_t count, const std::vector<std::pair<int32_t, std::string>>& entries) {
        // The 28 bytes are the 24 before the count and the count itself; the entries are appended
        // after them. The total goes into the first word last, once the list has its final length.
        std::vector<BYTE> list(28);
        std::memcpy(list.data() + 24, &count, 4);
        for (const auto& [id, name] : entries) {
            const size_t at = list.size();
            list.resize(at + 4 + name.size() + 1);
            std::memcpy(list.data() + at, &id, 4);
            std::memcpy(list.data() + at + 4, name.c_str(), name.size() + 1);
        }
        const int32_t size = static_cast<int32_t>(list.size());
        std::memcpy(list.data(), &size, 4);
        return list;
    };
    // Id and name must both fit. The first entry does; the second has a player's id with another
    // name, and the third a right name under an id nobody has. One player is told, and the message
    // carries the sender's serial.
    const std::vector<BYTE> list = pack(3, {{0xD02, "Hero3330"}, {0xD03, "Someone"}, {0x9999, "Hero3330"}});
    EXPECT_EQ(NotifyListedPlayers(sender.p, list.data(), static_cast<int>(list.size())), 1);
    const std::vector<BYTE> m = Next(named);
    ASSERT_EQ(m.size(), static_cast<size_t>(SIGNAL_SIZE));
    EXPECT_EQ(Code(m), MSG_CLAN_REFRESH);
    EXPECT_EQ(Word(m, 8), 0xD01);

    // Here size is not a length but a correction added to the true one. With -1, a list of 28 + 13
    // = 41 bytes is passed as 40, which cuts off the zero that ends the name.
    struct Case {
        const char* what;
        std::vector<BYTE> list;
        int size;
    };
    std::vector<Case> refused = {
        {"a count above 63", pack(64, {{0xD02, "Hero3330"}}), 0},
        {"a negative count", pack(-1, {{0xD02, "Hero3330"}}), 0},
        {"a count beyond the entries", pack(2, {{0xD02, "Hero3330"}}), 0},
        {"a name not ended inside the list", pack(1, {{0xD02, "Hero3330"}}), -1},
        {"shorter than its count", pack(1, {}), 0},
    };
    for (Case& c : refused) {
        SCOPED_TRACE(c.what);
        const int size = static_cast<int>(c.list.size()) + c.size;
        // Most of these lists begin with an entry that would match on its own, yet nobody is told.
        // The whole list therefore has to be checked before the first message is sent.
        EXPECT_EQ(NotifyListedPlayers(sender.p, c.list.data(), size), 0);
    }
    for (Player* pl : {&sender, &named, &renamed})
        EXPECT_TRUE(NothingBefore(*pl));
}

TEST(SiegeScoreTest, TheTenLeadingClansAreTakenOutOfTheList) {
    ScopedValue<int32_t> number{ServerSettings.serverNumber, 7};
    auto unit = std::make_unique<smUNIT>();
    unit->smCharInfo.serial = 0x4455;
    int32_t m[SIEGE_SCORE_SIZE / 4];
    // Without a score list there is nothing to build or send, and both calls return 0.
    EXPECT_EQ(BuildSiegeScoreList(unit.get(), m), 0);
    EXPECT_EQ(SendSiegeScoreToLink(unit.get()), 0);

    std::vector<SiegeScoreEntry> list(SIEGE_SCORE_ENTRIES);
    unit->siegeScores = list.data();
    // Twelve clans; clans 5 and 6 tie, and the one without a clan code has the most damage.
    for (int i = 0; i < 12; ++i)
        list[static_cast<size_t>(i * 3)] = {100 + i, 1000 + i * 10, i};
    list[15].damage = list[18].damage = 2000;
    list[50] = {0, 99999, 1};
    // The buffer is filled with a pattern first, so a word the builder forgets to write cannot
    // pass for a zero.
    std::memset(m, 0xEE, sizeof m);
    ASSERT_EQ(BuildSiegeScoreList(unit.get(), m), SIEGE_SCORE_SIZE);
    EXPECT_EQ(m[0], SIEGE_SCORE_SIZE);
    EXPECT_EQ(static_cast<uint32_t>(m[1]), MSG_LINK_COMMAND);
    EXPECT_EQ(m[2], 4384);
    EXPECT_EQ(m[3], 7);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(m[i], 0);
    EXPECT_EQ(m[8], 0x4455);
    // The two clans tied at 2000 lead in list order, then come 111 with 1110 and 110 with 1100,
    // down to 102 with 1020. Clans 100 and 101, with 1000 and 1010, are left over. The rows are
    // three blocks of ten words: clans from 10, damage from 20, the third value from 30.
    const int32_t clans[10] = {105, 106, 111, 110, 109, 108, 107, 104, 103, 102};
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        const int i = clans[row] - 100;
        EXPECT_EQ(m[10 + row], clans[row]);
        EXPECT_EQ(m[20 + row], list[static_cast<size_t>(i * 3)].damage);
        EXPECT_EQ(m[30 + row], i);
        // Building the list changes its source: a clan that was written out has its code set to 0,
        // so the next build passes over it and goes on with the clans that remain.
        EXPECT_EQ(list[static_cast<size_t>(i * 3)].clanCode, 0);
    }
    EXPECT_EQ(list[0].clanCode, 100);
    EXPECT_EQ(list[3].clanCode, 101);

    // Two left: the next list has two rows and zeros after them.
    {
        ScopedValue<sSERVER_SETTINGS> settings{ServerSettings};
        ServerSettings.linkedServerAddress[0] = 0;
        EXPECT_EQ(SendSiegeScoreToLink(unit.get()), 1);
    }
    // Sending builds the list as well and so uses up the last two clans. The build after it finds
    // none, but still returns the full size, with its ten clan rows at 0.
    EXPECT_EQ(list[0].clanCode, 0);
    EXPECT_EQ(list[3].clanCode, 0);
    ASSERT_EQ(BuildSiegeScoreList(unit.get(), m), SIEGE_SCORE_SIZE);
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(m[10 + row], 0);
}

} // namespace
} // namespace server_test
