#include "messages/request_senders.h"
#include "net/message_codes.h"
#include "server/core/link_drops.h"

#include "server_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace server_test {
namespace {

using testing_support::ScriptedClient;

constexpr int32_t SERIAL = 0x4321;

class LinkDropsTest : public ServerTest {
  protected:
    // The player's client loses its link: its socket closes, and the server sees it.
    void DropLink(Client* cl, rsPLAYINFO* p) {
        closesocket(cl->s);
        cl->s = INVALID_SOCKET;
        EXPECT_TRUE(Pump([&] { return p->lpsmSock == nullptr; }));
    }

    // The player's session key as his entry gives it to his client.
    static std::vector<uint8_t> KeyFor(rsPLAYINFO* p) {
        std::vector<uint8_t> key(SESSION_KEY_SIZE);
        EXPECT_EQ(IssueSessionKey(p), 1);
        EXPECT_EQ(CopySessionKey(p, key.data()), 1);
        return key;
    }

    // A new connection from the address, welcomed, that sends its link check for the serial with
    // the session key.
    Client CheckLink(const char* from, int32_t serial, const std::vector<uint8_t>& key) {
        Client fresh = Join(from);
        EXPECT_EQ(ReadWelcome(fresh.s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
        const sLINK_CHECK check = MakeLinkCheck(serial, key.data());
        std::vector<BYTE> m(sizeof check);
        std::memcpy(m.data(), &check, sizeof check);
        const int dropped = nDroppedClientMessages, handled = nHandledClientMessages;
        EXPECT_TRUE(ScriptedClient(fresh.s).SendPlain(m));
        EXPECT_TRUE(
            Pump([&] { return nDroppedClientMessages != dropped || nHandledClientMessages != handled; }));
        return fresh;
    }

    static int SlotsHolding(int32_t serial) {
        int n = 0;
        for (int i = 0; i < PlayerCapacity; ++i)
            if (PlayerTable[i].lpsmSock && PlayerTable[i].dwSerial == serial) ++n;
        return n;
    }

    std::string Log() { return game.dir().read("game.log"); }

    // The player step at step count n, as the loop runs it.
    static void StepAt(uint32_t n) {
        PlayersStepCount = n;
        EnterServerUpdate();
        ServerPlayersStep();
        LeaveServerUpdate();
    }
};

TEST_F(LinkDropsTest, OnlyAPlayerInTheGameWhoseLinkBrokeIsHeld) {
    struct Case {
        const char* what;
        bool inGame;
        bool serverCloses; // a kick or a time-out, rather than the link breaking
        bool held;
    } cases[] = {
        {"in the game, the link breaks", true, false, true},
        {"in the game, the server closes", true, true, false},
        {"logged in only, the link breaks", false, false, false},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    ScopedValue<DWORD> tick(dwServerTick);
    int serial = SERIAL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Client cl;
        rsPLAYINFO* p = EnterAt(&cl, ++serial, 10, 10);
        ASSERT_NE(p, nullptr);
        if (!c.inGame) p->bInGame = 0;
        if (c.serverCloses)
            ClosePlayerConnection(cl.c);
        else
            DropLink(&cl, p);
        EXPECT_TRUE(Pump([&] { return p->lpsmSock == nullptr; }));
        EXPECT_EQ(IsWaitingForLink(p), c.held ? 1 : 0);
        EXPECT_EQ(Log().find("Name( Hero" + std::to_string(serial) + " ) lost the link") != std::string::npos,
                  c.held);
    }
}

// A player whose client said it quits (with the quit's last save) is not held when his link
// closes: the log says he quits and leaves, not that he lost the link. A notice naming another
// character is refused and changes nothing.
TEST_F(LinkDropsTest, APlayerWhoQuitsIsFreedAtOnceWhenHisLinkCloses) {
    struct Case {
        const char* what;
        int32_t named; // the id the notice carries; 0: no notice
        bool held;
    } cases[] = {
        {"the client said it quits", 0, false},
        {"no notice: the link broke", -1, true},
        {"a notice naming another character", 1, true},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    ScopedValue<DWORD> tick(dwServerTick);
    int serial = SERIAL + 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Client cl;
        rsPLAYINFO* p = EnterAt(&cl, ++serial, 10, 10);
        ASSERT_NE(p, nullptr);
        if (c.named >= 0) {
            const sLINK_VALUE notice = MakeQuitNotice(serial + c.named);
            std::vector<BYTE> m(sizeof notice);
            std::memcpy(m.data(), &notice, sizeof notice);
            ScriptedClient client(cl.s);
            EXPECT_EQ(SendHandled(client, m), c.named == 0);
        }
        DropLink(&cl, p);
        EXPECT_EQ(IsWaitingForLink(p), c.held ? 1 : 0);
        const std::string name = "Name( Hero" + std::to_string(serial) + " )";
        EXPECT_EQ(Log().find(name + " lost the link") != std::string::npos, c.held) << Log();
        EXPECT_EQ(Log().find(name + " quits") != std::string::npos, !c.held) << Log();
        EXPECT_EQ(Log().find(name + " left") != std::string::npos, !c.held) << Log();
        if (c.held) ReleaseWaitingPlayer(p);
    }
}

TEST_F(LinkDropsTest, TheLinkCheckTakesBackThePlayerItNamesWithinTheGraceTime) {
    struct Case {
        const char* what;
        DWORD after; // ms since the link dropped
        int32_t serial;
        const char* from;
        bool taken;
        bool stillWaits; // when not taken
    } cases[] = {
        {"within the grace time", LINK_DROP_GRACE_MS, SERIAL, "127.0.0.1", true, false},
        {"after the grace time", LINK_DROP_GRACE_MS + 1, SERIAL, "127.0.0.1", false, false},
        {"a player who does not wait", 1000, SERIAL + 1, "127.0.0.1", false, true},
        {"from another address", 1000, SERIAL, "127.0.0.2", false, true},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    // Asked once the server runs: its socket layer is started then.
    const bool otherAddress = LoopbackAddressesUsable({"127.0.0.2"});
    ScopedValue<DWORD> tick(dwServerTick);
    for (const Case& c : cases) {
        if (std::strcmp(c.from, "127.0.0.1") != 0 && !otherAddress) continue;
        SCOPED_TRACE(c.what);
        Client old;
        rsPLAYINFO* p = EnterAt(&old, SERIAL, 10, 10);
        ASSERT_NE(p, nullptr);
        const std::vector<uint8_t> key = KeyFor(p);
        DropLink(&old, p);
        ASSERT_EQ(IsWaitingForLink(p), 1);
        dwServerTick += c.after;
        Client fresh = CheckLink(c.from, c.serial, key);
        if (c.taken) {
            EXPECT_EQ(p->lpsmSock, fresh.c);
            EXPECT_EQ(PlayerOf(fresh), p);
            EXPECT_EQ(IsWaitingForLink(p), 0);
            EXPECT_EQ(SlotsHolding(SERIAL), 1);
            // He goes on as he was: what his client sends now is his.
            EXPECT_EQ(p->nField, 0);
            EXPECT_EQ(p->x, 10 * 256);
            ScriptedClient client(fresh.s);
            EXPECT_TRUE(
                SendHandled(client, ScriptedClient::Build(24, MSG_CHAR_STATUS, {p->dwSerial, 1, 0, 0})));
            EXPECT_NE(Log().find("Name( Hero" + std::to_string(SERIAL) + " ) is back on a link"),
                      std::string::npos);
            ClosePlayerConnection(fresh.c); // he leaves: the next case starts afresh
        } else {
            EXPECT_TRUE(SeesEnd(fresh.s));
            EXPECT_EQ(SlotsHolding(SERIAL), 0);
            EXPECT_EQ(IsWaitingForLink(p), c.stillWaits ? 1 : 0);
            EXPECT_NE(
                Log().find("link check for " + std::to_string(c.serial) + " from " + c.from + " refused"),
                std::string::npos);
            if (c.stillWaits) {
                dwServerTick += LINK_DROP_GRACE_MS;
                EXPECT_EQ(ReleaseIfGraceOver(p, dwServerTick), 1);
            }
        }
        EXPECT_TRUE(Pump([&] { return SlotsHolding(SERIAL) == 0 && !IsWaitingForLink(p); }));
    }
}

// A link that went silent without closing: the server still holds the player's connection open
// when his client, having replaced the link, sends its check from a new one.
TEST_F(LinkDropsTest, TheLinkCheckTakesThePlayerOffALinkThatWentSilentWithoutClosing) {
    struct Case {
        const char* what;
        int32_t serial;
        const char* from;
        bool taken;
    } cases[] = {
        {"from his address", SERIAL, "127.0.0.1", true},
        {"from another address", SERIAL, "127.0.0.2", false},
        {"naming nobody in the game", SERIAL + 7, "127.0.0.1", false},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    // Asked once the server runs: its socket layer is started then.
    const bool otherAddress = LoopbackAddressesUsable({"127.0.0.2"});
    ScopedValue<DWORD> tick(dwServerTick);
    for (const Case& c : cases) {
        if (std::strcmp(c.from, "127.0.0.1") != 0 && !otherAddress) continue;
        SCOPED_TRACE(c.what);
        Client old;
        rsPLAYINFO* p = EnterAt(&old, SERIAL, 10, 10);
        ASSERT_NE(p, nullptr);
        const std::vector<uint8_t> key = KeyFor(p);
        smCONNECTION* silent = p->lpsmSock;
        ASSERT_EQ(silent, old.c);
        Client fresh = CheckLink(c.from, c.serial, key);
        if (c.taken) {
            EXPECT_EQ(p->lpsmSock, fresh.c);
            EXPECT_EQ(PlayerOf(fresh), p);
            EXPECT_EQ(IsWaitingForLink(p), 0);
            EXPECT_EQ(SlotsHolding(SERIAL), 1);
            // The silent connection is closed, and its close neither holds nor releases him.
            EXPECT_TRUE(SeesEnd(old.s));
            EXPECT_EQ(p->lpsmSock, fresh.c);
            EXPECT_EQ(p->bInGame, 1);
            EXPECT_EQ(p->x, 10 * 256);
            ScriptedClient client(fresh.s);
            EXPECT_TRUE(
                SendHandled(client, ScriptedClient::Build(24, MSG_CHAR_STATUS, {p->dwSerial, 1, 0, 0})));
            EXPECT_NE(Log().find("Name( Hero" + std::to_string(SERIAL) + " ) left the silent link"),
                      std::string::npos);
            EXPECT_NE(Log().find("Name( Hero" + std::to_string(SERIAL) + " ) is back on a link"),
                      std::string::npos);
            ClosePlayerConnection(fresh.c); // he leaves: the next case starts afresh
        } else {
            EXPECT_TRUE(SeesEnd(fresh.s));
            // He stays on the link he has.
            EXPECT_EQ(p->lpsmSock, silent);
            EXPECT_EQ(SlotsHolding(SERIAL), 1);
            EXPECT_NE(
                Log().find("link check for " + std::to_string(c.serial) + " from " + c.from + " refused"),
                std::string::npos);
            ClosePlayerConnection(silent);
        }
        EXPECT_TRUE(Pump([&] { return SlotsHolding(SERIAL) == 0 && !IsWaitingForLink(p); }));
    }
}

TEST_F(LinkDropsTest, AWaitingPlayerLeavesWhenHisGraceTimeEndsInTheUpkeep) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ScopedValue<DWORD> tick(dwServerTick);
    ScopedValue<uint32_t> steps(PlayersStepCount);
    Client cl;
    rsPLAYINFO* p = EnterAt(&cl, SERIAL, 10, 10);
    ASSERT_NE(p, nullptr);
    DropLink(&cl, p);
    const int slot = PlayerSlotOf(p);
    // The slot is not given to a newcomer while he waits.
    Client other;
    EXPECT_NE(EnterAt(&other, SERIAL + 1, 20, 20), p);
    dwServerTick += LINK_DROP_GRACE_MS;
    StepAt(static_cast<uint32_t>(slot + SLOW_UPKEEP_PERIOD));
    EXPECT_EQ(IsWaitingForLink(p), 1);
    dwServerTick += 1;
    StepAt(static_cast<uint32_t>(slot + 2 * SLOW_UPKEEP_PERIOD));
    EXPECT_EQ(IsWaitingForLink(p), 0);
    EXPECT_NE(Log().find("Name( Hero" + std::to_string(SERIAL) + " ) did not come back"), std::string::npos);
    EXPECT_NE(Log().find("Name( Hero" + std::to_string(SERIAL) + " ) left"), std::string::npos);
}

} // namespace
} // namespace server_test
