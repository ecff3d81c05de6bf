#include "server/players/server_messages.h"

#include "engine/stage.h"
#include "gamedata/item_definitions.h"
#include "net/chat_input.h"
#include "net/message_codes.h"
#include "net/party_messages.h"
#include "net/protocol.h"
#include "server/players/player_messages.h"
#include "server/world/server_world.h"
#include "support/scripted_client.h"
#include "units/unit.h"

#include "server_fixture.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace server_test {
namespace {

using testing_support::ScriptedClient;

constexpr int FIELD = 5;
constexpr const char* MARKER = "marker";

// Players in the game on loopback clients; each test reads what the server sent them.
class ServerMessagesTest : public ServerTest {
  protected:
    struct Player {
        Client client;
        rsPLAYINFO* p = nullptr;
    };

    // A player in the game at (x, y, z) map units of the field.
    Player InGame(int serial, int x, int y, int z, int field = FIELD) {
        Player pl;
        pl.client = Join();
        EXPECT_EQ(ReadWelcome(pl.client.s).size(), static_cast<size_t>(WELCOME_SIZE / 4));
        pl.p = PlayerOf(pl.client);
        EXPECT_NE(pl.p, nullptr);
        if (!pl.p) return pl;
        std::snprintf(pl.p->szID, sizeof pl.p->szID, "acct%d", serial);
        std::snprintf(pl.p->szName, sizeof pl.p->szName, "Hero%d", serial);
        pl.p->bInGame = 1;
        pl.p->dwSerial = serial;
        pl.p->nField = field;
        pl.p->x = x * 256;
        pl.p->y = y * 256;
        pl.p->z = z * 256;
        pl.p->CharInfo.serial = serial;
        return pl;
    }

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
        SendNoticeText(pl.p, MARKER);
        const std::vector<BYTE> m = Next(pl);
        return m.size() > 16 && Code(m) == MSG_NOTICE_TEXT && TextAt(m, 16) == MARKER;
    }

    static uint32_t Code(const std::vector<BYTE>& m) {
        uint32_t c = 0;
        if (m.size() >= 8) std::memcpy(&c, m.data() + 4, 4);
        return c;
    }
    static int32_t Word(const std::vector<BYTE>& m, size_t offset) {
        int32_t v = 0;
        if (m.size() >= offset + 4) std::memcpy(&v, m.data() + offset, 4);
        return v;
    }
    static std::string TextAt(const std::vector<BYTE>& m, size_t offset) {
        if (m.size() <= offset) return {};
        return std::string(reinterpret_cast<const char*>(m.data() + offset),
                           strnlen(reinterpret_cast<const char*>(m.data() + offset), m.size() - offset));
    }
};

TEST_F(ServerMessagesTest, ShopListsSkipEmptyListsAndStayBelowTheLimit) {
    Start();
    Player a = InGame(0x101, 0, 0, 0);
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
    EXPECT_EQ(SendNpcShopLists(a.client.c, npc.get()), 1);

    const std::vector<BYTE> first = Next(a);
    ASSERT_EQ(Code(first), MSG_NPC_SHOP);
    EXPECT_EQ(Word(first, 8), 1);
    EXPECT_EQ(Word(first, 12), 27); // 32 + 27 x 300 = 8132; one more would reach 8192
    EXPECT_EQ(Word(first, 0), 32 + 27 * 300);
    EXPECT_EQ(first.size(), static_cast<size_t>(32 + 27 * 300));
    EXPECT_EQ(first[32], 1);
    EXPECT_EQ(first[32 + 26 * 300], 27);
    const std::vector<BYTE> second = Next(a);
    ASSERT_EQ(Code(second), MSG_NPC_SHOP);
    EXPECT_EQ(Word(second, 8), 3);
    EXPECT_EQ(Word(second, 12), 1);
    EXPECT_EQ(second.size(), static_cast<size_t>(32 + 300));
    EXPECT_TRUE(NothingBefore(a));
}

TEST_F(ServerMessagesTest, UnitInformationOnlyForWhatThePlayerCouldSee) {
    Start();
    Player a = InGame(0x201, 0, 0, 0);
    InGame(0x202, 400, 0, 300);
    InGame(0x203, 1200, 0, 0);   // beyond the stream's range
    InGame(0x204, 10, 0, 10, 6); // another field
    Player hidden = InGame(0x205, 20, 0, 20);
    hidden.p->bHidden = 1;

    struct Case {
        int32_t id;
        bool answered;
    } cases[] = {{0x202, true}, {0x203, false}, {0x204, false}, {0x205, false}, {0x999, false}, {0, false}};
    for (const Case& c : cases) {
        const int32_t request[4] = {16, static_cast<int32_t>(MSG_REQUEST_CHAR_INFO), 0, c.id};
        SendUnitInfoById(a.p, request);
        if (c.answered) {
            const std::vector<BYTE> m = Next(a);
            ASSERT_EQ(Code(m), MSG_UNIT_INFO_FULL);
            EXPECT_EQ(m.size(), static_cast<size_t>(UNIT_INFO_FULL_SIZE));
            EXPECT_EQ(Word(m, 472), c.id);
            EXPECT_EQ(Word(m, 476), 400 * 256);
        }
        EXPECT_TRUE(NothingBefore(a)) << std::hex << c.id;
    }

    // A monster of the player's field: sent within the range, with its attack hidden from players.
    smSTAGE* stage = new smSTAGE(64, 64);
    AreaTable[FIELD].stage = stage;
    smUNIT& u = ServerUnits[SERVER_UNIT_COUNT - 1];
    u.inUse = 1;
    u.serverArea = &AreaTable[FIELD];
    u.smCharInfo.serial = 0x7001;
    u.smCharInfo.attackMin = 5;
    u.smCharInfo.attackMax = 7;
    u.pX = 100 * 256;
    const int32_t request[4] = {16, static_cast<int32_t>(MSG_REQUEST_CHAR_INFO), 0, 0x7001};
    EXPECT_EQ(SendUnitInfoById(a.p, request), 1);
    const std::vector<BYTE> m = Next(a);
    ASSERT_EQ(Code(m), MSG_UNIT_INFO_FULL);
    EXPECT_EQ(Word(m, 8 + 216), 1000);
    EXPECT_EQ(Word(m, 8 + 220), 9999);
    EXPECT_EQ(Word(m, 472), 0x7001);
    u.pX = 2000 * 256;
    EXPECT_EQ(SendUnitInfoById(a.p, request), 0);
    EXPECT_TRUE(NothingBefore(a));
    u.inUse = 0;
    u.serverArea = nullptr;
    AreaTable[FIELD].stage = nullptr;
    delete stage;

    // The client's request, through the intake.
    ScriptedClient client(a.client.s);
    ASSERT_TRUE(client.SendWrapped(ScriptedClient::Build(24, MSG_REQUEST_CHAR_INFO, {0x202})));
    const std::vector<BYTE> viaIntake = Next(a);
    ASSERT_EQ(Code(viaIntake), MSG_UNIT_INFO_FULL);
    EXPECT_EQ(Word(viaIntake, 472), 0x202);
}

TEST_F(ServerMessagesTest, BroadcastsReachPlayersWithinRangeOnEverySide) {
    Start();
    Player source = InGame(0x301, 1000, 0, 1000);
    Player diagonal = InGame(0x302, 1000 + 212, 0, 1000 - 212);
    Player straight = InGame(0x303, 1000, 0, 1000 + 300);
    Player beyond = InGame(0x304, 1000 + 400, 0, 1000 + 400);
    Player below = InGame(0x305, 1000, -100, 1000);

    int32_t message[6] = {24, 0x50320A50, 0, 77, 0, 0};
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
    a.p->dwPlayTime = 61 * MINUTE;
    SendPlayTimeNotice(a.p, 59 * MINUTE);
    const std::vector<BYTE> m = Next(a);
    ASSERT_EQ(Code(m), MSG_NOTICE_TEXT);
    EXPECT_EQ(Word(m, 8), 3);
    EXPECT_EQ(TextAt(m, 16), ServerText(TEXT_PLAY_1H));
    SendPlayTimeNotice(a.p, 61 * MINUTE);
    EXPECT_TRUE(NothingBefore(a));

    // Past five hours: every quarter.
    a.p->dwPlayTime = (5 * 60 + 15) * MINUTE;
    SendPlayTimeNotice(a.p, (5 * 60 + 14) * MINUTE);
    EXPECT_EQ(TextAt(Next(a), 16), ServerText(TEXT_PLAY_UNHEALTHY));
    a.p->dwPlayTime = (5 * 60 + 29) * MINUTE;
    SendPlayTimeNotice(a.p, (5 * 60 + 16) * MINUTE);
    EXPECT_TRUE(NothingBefore(a));
}

TEST_F(ServerMessagesTest, ARelayCarriesTheMessageWhereTheClientReadsIt) {
    Start();
    Player a = InGame(0x501, 0, 0, 0);
    const int32_t inner[6] = {24, 0x48470099, 1, 2, 3, 4};
    EXPECT_EQ(RelayToMainLink(a.client.c, inner), 1);
    const std::vector<BYTE> m = Next(a);
    ASSERT_EQ(Code(m), MSG_RELAY_TO_MAIN);
    ASSERT_EQ(m.size(), static_cast<size_t>(24 + RELAY_MESSAGE_OFFSET));
    const BYTE* carried = nullptr;
    ASSERT_EQ(GetRelayedMessage(m.data(), static_cast<int>(m.size()), &carried), 24);
    EXPECT_EQ(std::memcmp(carried, inner, sizeof inner), 0);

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
    a.p->nNoticeRead = 0; // more than 32 behind: jumps to the last eight
    EXPECT_EQ(SendNoticeRing(), 1);
    const std::vector<BYTE> m = Next(a);
    ASSERT_EQ(Code(m), MSG_CHAT);
    EXPECT_EQ(Word(m, 8), 32);
    EXPECT_EQ(TextAt(m, 12), "entry 32");
    EXPECT_EQ(Word(m, 0), static_cast<int32_t>(std::strlen("entry 32")) + 13);
    EXPECT_EQ(a.p->nNoticeRead, 33);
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
    EXPECT_TRUE(Pump([&] { return nHandledClientMessages != handled; }));
    EXPECT_TRUE(NothingBefore(a));
}

TEST_F(ServerMessagesTest, SignalsForTheOtherLinksGoInsideRelays) {
    Start();
    Player a = InGame(0x801, 0, 0, 0);
    Player b = InGame(0x802, 50, 0, 50);
    EXPECT_EQ(SendAccountNames(a.p), 1);
    std::vector<BYTE> m = Next(a);
    ASSERT_EQ(Code(m), MSG_RELAY_TO_MAIN);
    EXPECT_EQ(Word(m, RELAY_MESSAGE_OFFSET), 136);
    EXPECT_EQ(TextAt(m, RELAY_MESSAGE_OFFSET + 20), "acct2049");
    EXPECT_EQ(TextAt(m, RELAY_MESSAGE_OFFSET + 52), "Hero2049");

    const int32_t values[5] = {1, 2, 3, 4, 5};
    a.p->CharInfo.level = 42;
    EXPECT_EQ(SendLevelEvent(a.p, values), 1);
    m = Next(a);
    ASSERT_EQ(Code(m), MSG_RELAY_TO_DATA);
    EXPECT_EQ(Word(m, RELAY_MESSAGE_OFFSET + 4), static_cast<int32_t>(MSG_LEVEL_EVENT));
    EXPECT_EQ(Word(m, RELAY_MESSAGE_OFFSET + 12), 42);
    EXPECT_EQ(Word(m, RELAY_MESSAGE_OFFSET + 32), 5);
    EXPECT_EQ(static_cast<DWORD>(Word(m, RELAY_MESSAGE_OFFSET + 36)),
              MakeCheckWord(m.data() + RELAY_MESSAGE_OFFSET + 12, 24));

    const int32_t near[4] = {16, static_cast<int32_t>(MSG_UNIT_STATE_D), 0, 0x802};
    EXPECT_EQ(SendUnitInfoShortById(a.p, near), 1);
    m = Next(a);
    ASSERT_EQ(Code(m), MSG_UNIT_INFO_SHORT);
    EXPECT_EQ(m.size(), static_cast<size_t>(UNIT_INFO_SHORT_SIZE));
    EXPECT_EQ(Word(m, 8), 0x802);
    EXPECT_EQ(Word(m, 12), 50 * 256);
    b.p->x = 3000 * 256;
    EXPECT_EQ(SendUnitInfoShortById(a.p, near), 0);
    EXPECT_TRUE(NothingBefore(a));
}

} // namespace
} // namespace server_test
