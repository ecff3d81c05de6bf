// The link between game servers over loopback: a scripted peer plays the other server (the test
// process holds one server), says hello, and sends the link's kinds; the kill log goes out to a
// link connection as the link thread sends it.
#include "server/core/linked_server.h"

#include "base/string_utils.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "server/rules/server_rules.h"
#include "server/world/event_spawns.h"
#include "server/world/server_world.h"
#include "units/unit.h"

#include "server_fixture.h"
#include "world_fixture.h"

#include <chrono>
#include <cstring>
#include <future>

namespace server_test {
namespace {

using testing_support::ScriptedClient;

// Copies four bytes out with memcpy, so the offset needs no alignment. A message too short to hold
// the word gives 0, so a truncated or missing answer fails a comparison with a nonzero value
// instead of reading past the end.
int32_t WordAt(const std::vector<BYTE>& m, int offset) {
    int32_t v = 0;
    if (m.size() >= static_cast<size_t>(offset + 4)) std::memcpy(&v, m.data() + offset, 4);
    return v;
}

// Fixture for the link tests. The usual order is Start, then Lists or Admitted, then scripted
// messages through SendHandled, whose result tells whether the server took the message or refused
// it.
class LinkedServerTest : public ServerTest {
  protected:
    // The lists the peer is judged by; Start reads them from the settings.
    void Lists(const char* trusted, const char* admitted) {
        // The texts go into the settings first because ReadLinkRangeSettings parses them from
        // there into the range lists. A test may call this again on a running server: the new
        // lists judge the next hello.
        std::snprintf(ServerHost.trustedLinkNetworks, sizeof ServerHost.trustedLinkNetworks, "%s", trusted);
        std::snprintf(ServerHost.admittedLinkNetworks, sizeof ServerHost.admittedLinkNetworks, "%s",
                      admitted);
        ReadLinkRangeSettings();
    }

    // A peer from `from` that joined and read its welcome.
    ScriptedClient Peer(Client* joined, const char* from = "127.0.0.1") {
        *joined = Join(from);
        // The welcome has to be read off the socket here. Left unread, it would be the first
        // message a test gets when it expects the answer to its own link message.
        EXPECT_EQ(ReadWelcome(joined->s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
        return ScriptedClient(joined->s);
    }

    // Builds a link message: the size at byte 0, the message code at 4, the kind at 8 and the
    // given words from 12 on. Word i lands at 12 + 4 * i, so in {0, 0, 0, 0, 0, 1234} the last
    // value is at byte 32.
    static std::vector<BYTE> Link(int size, int kind, std::initializer_list<int32_t> words = {}) {
        std::vector<BYTE> m = ScriptedClient::Build(size, MSG_LINK_COMMAND, {kind});
        int offset = 12;
        for (int32_t w : words) {
            // The copy is not checked against the message's end, so the caller's size must be at
            // least 12 + 4 * the number of words. Eight words, as the status test passes, need 44
            // bytes.
            std::memcpy(m.data() + offset, &w, 4);
            offset += 4;
        }
        return m;
    }

    // A peer admitted as a server link (state 1).
    ScriptedClient Admitted(Client* joined) {
        // The trusted list stays empty on purpose: an address in both lists becomes a trusted
        // link, and the callers want the plain server kind. The server must be running already,
        // since the peer joins right after.
        Lists("", "127.0.0.1");
        ScriptedClient peer = Peer(joined);
        EXPECT_TRUE(SendHandled(peer, Link(LINK_COMMAND_SIZE, LINK_HELLO)));
        EXPECT_EQ(PlayerOf(*joined)->nLinkKind, LINK_KIND_SERVER);
        return peer;
    }

    // The link state and both range lists belong to the whole process. Tests below compare
    // absolute counts, such as one ping or two trusted links, so what one test leaves there must
    // not reach the next.
    ScopedBytes<LinkedServerLinks> links{LinkLinks};
    ScopedBytes<AddressRangeList> trustedLinks{TrustedLinkRanges}, admittedLinks{AdmittedLinkRanges};
};

TEST_F(LinkedServerTest, AHelloIsAdmittedOnlyFromAnAddressOfTheLists) {
    struct Case {
        const char* trusted;
        const char* admitted;
        int kind; // -1: closed
    } cases[] = {
        {"127.0.0.1", "", LINK_KIND_TRUSTED},
        {"127.0.0.1", "127.0.0.1", LINK_KIND_TRUSTED},
        {"", "127.0.0.1", LINK_KIND_SERVER},
        {"", "127.0.0.0-127.0.0.5", LINK_KIND_SERVER},
        {"", "127.0.0.0/8", LINK_KIND_SERVER},
        // Mend: neither a text prefix nor an empty list admits: a link grants gold and items and spawns
        // monsters, so an empty list keeping every peer out is the safe form.
        {"", "127.0.0.10", -1},
        {"127.0.0.10", "127.0.0.11", -1},
        {"", "", -1},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.trusted) + " / " + c.admitted);
        Lists(c.trusted, c.admitted);
        // The hello count grows over the cases, so each one compares with the value just before
        // its own hello.
        const int hellos = LinkLinks.hellos;
        Client cl;
        ScriptedClient peer = Peer(&cl);
        // The result is left unchecked because this line serves admitted and refused cases alike;
        // the checks below tell them apart.
        SendHandled(peer, Link(LINK_COMMAND_SIZE, LINK_HELLO));
        // A refused hello ends the connection and is not counted. There is no player record to
        // look at afterwards, so the case stops here.
        if (c.kind < 0) {
            EXPECT_TRUE(SeesEnd(cl.s));
            EXPECT_EQ(LinkLinks.hellos, hellos);
            continue;
        }
        ASSERT_NE(PlayerOf(cl), nullptr);
        EXPECT_EQ(PlayerOf(cl)->nLinkKind, c.kind);
        EXPECT_EQ(LinkLinks.hellos, hellos + 1);
        EXPECT_EQ(CountLinkedRecords() > 0, true);
        const bool trusted = c.kind == LINK_KIND_TRUSTED;
        // A new trusted link is appended, so it must be the last entry of the list. For a link of
        // the server kind the same expression has to be false, which shows that it was not put
        // there.
        EXPECT_EQ(LinkLinks.trustedCount > 0 && LinkLinks.trusted[LinkLinks.trustedCount - 1] == PlayerOf(cl),
                  trusted);
        // Closed before the next case, so that this link does not stay behind in the trusted list
        // and stand in its last place when the next hello is judged.
        ClosePlayerConnection(cl.c);
    }
}

TEST_F(LinkedServerTest, AHelloFromAnotherLoopbackAddressIsJudgedByThatAddress) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Asked once the server runs: its socket layer is started then.
    if (!LoopbackAddressesUsable({"127.0.0.2"})) GTEST_SKIP() << "only 127.0.0.1 is usable here";
    Lists("", "127.0.0.1");
    Client cl;
    ScriptedClient peer = Peer(&cl, "127.0.0.2");
    SendHandled(peer, Link(LINK_COMMAND_SIZE, LINK_HELLO));
    EXPECT_TRUE(SeesEnd(cl.s));
}

TEST_F(LinkedServerTest, AnyOtherFirstLinkMessageClosesTheConnection) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Both lists admit the address, so a closed connection can only come from the message itself:
    // one that is not a hello, whatever its kind or size.
    Lists("127.0.0.1", "127.0.0.1");
    struct Case {
        int kind;
        int size;
    } cases[] = {
        {LINK_PING, LINK_COMMAND_SIZE},
        {LINK_GOLD_GRANT, LINK_COMMAND_SIZE},
        {LINK_KILL_ENTRIES, LINK_COMMAND_SIZE},
        {0, LINK_COMMAND_SIZE},
        {LINK_KILL_ENTRIES, KILL_LOG_MESSAGE_MAX + 1},
        {LINK_STATUS, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.size);
        // Each case needs a fresh connection, since the one before it was closed by the server.
        Client cl;
        ScriptedClient peer = Peer(&cl);
        SendHandled(peer, Link(c.size, c.kind));
        EXPECT_TRUE(SeesEnd(cl.s));
    }
}

// The count is the word at byte 12, and the entries follow the header. A count is taken when it is
// not negative, is at most 49 and the message is long enough for it; 3 with two entries fails the
// last rule, 50 with 57 entries the second. With 0x7FFFFFFF, count times entry size would overflow
// 32 bits, so the check must not rest on that product.
TEST_F(LinkedServerTest, KillEntriesReachTheSpawnsOnlyWithACountTheMessageHolds) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client cl;
    ScriptedClient peer = Admitted(&cl);
    struct Case {
        int32_t count;
        int entries; // that the message holds
        bool taken;
    } cases[] = {
        {2, 2, true},
        {0, 0, true},
        {49, 49, true},
        {3, 2, false},
        {-1, 1, false},
        {50, 49, false},
        {0x7FFFFFFF, 2, false},
        // A longer message still carries at most 49 entries.
        {49, 57, true},
        {50, 57, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const int before = LinkLinks.spawnEntries;
        std::vector<BYTE> m =
            Link(LINK_HEADER_SIZE + c.entries * KILL_LOG_ENTRY_SIZE, LINK_KILL_ENTRIES, {c.count});
        EXPECT_EQ(SendHandled(peer, m), c.taken);
        // A taken message adds its count, not the number of entries it has room for: 49 with 57
        // held adds 49. A refused one adds nothing, not even for the entries it does hold.
        EXPECT_EQ(LinkLinks.spawnEntries, before + (c.taken ? c.count : 0));
    }
    EXPECT_NE(PlayerOf(cl), nullptr); // a refused message leaves the link open
}

TEST_F(LinkedServerTest, APingIsAnsweredWithAPongOfThisServersClock) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client cl;
    ScriptedClient peer = Admitted(&cl);
    const DWORD before = GetTickCount();
    // The 1234 lands at byte 32, the place where the answer carries a clock, so the checks below
    // also tell the server's own clock from an echo of the sender's value.
    ASSERT_TRUE(SendHandled(peer, Link(LINK_COMMAND_SIZE, LINK_PING, {0, 0, 0, 0, 0, 1234})));
    const std::vector<BYTE> pong = Next(cl);
    ASSERT_EQ(pong.size(), static_cast<size_t>(LINK_CLOCK_SIZE));
    EXPECT_EQ(WordAt(pong, 4), static_cast<int32_t>(MSG_LINK_COMMAND));
    EXPECT_EQ(WordAt(pong, 8), LINK_PONG);
    EXPECT_GE(static_cast<DWORD>(WordAt(pong, 32)) - before, 0u);
    // The subtraction is unsigned, so it holds across a wrap of the tick count, and a clock
    // earlier than the one read before the ping becomes a huge number and fails the limit of one
    // minute.
    EXPECT_LE(static_cast<DWORD>(WordAt(pong, 32)) - before, 60000u);
    EXPECT_EQ(LinkLinks.pings, 1);
}

// The latency is the server's clock minus the clock value in the pong. A kept value of 0 is
// replaced by a difference of just 5000; otherwise the change must exceed 30000 in either
// direction. From 5000, 35000 differs by exactly 30000 and is ignored while 35001 is taken; from
// 40000, 10000 is ignored and 9999 taken.
TEST_F(LinkedServerTest, APongMovesTheKeptLatencyOnlyWhenItDiffersByMoreThanThirtySeconds) {
    testing_support::ScopedManualClock clock{1000000};
    ASSERT_NO_FATAL_FAILURE(Start());
    Client cl;
    ScriptedClient peer = Admitted(&cl);
    struct Case {
        int32_t kept;
        int32_t measured;
        bool replaced;
    } cases[] = {
        {0, 5000, true},     {5000, 25000, false},  {5000, 34000, false},
        {5000, 40000, true}, {50000, 10000, true},  {5000, 35000, false},
        {5000, 35001, true}, {40000, 10000, false}, {40000, 9999, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.measured);
        LinkLinks.latencyMs = c.kept;
        // The manual clock stands still, so the server measures exactly the case's value: at
        // 1000000, a measured 35000 means a sent clock of 965000. With a running clock the cases
        // one millisecond apart could flip.
        const int32_t sent = static_cast<int32_t>(GetTickCount() - static_cast<DWORD>(c.measured));
        ASSERT_TRUE(SendHandled(peer, Link(LINK_COMMAND_SIZE, LINK_PONG, {0, 0, 0, 0, 0, sent})));
        if (c.replaced) {
            EXPECT_EQ(LinkLinks.latencyMs, c.measured);
        } else {
            EXPECT_EQ(LinkLinks.latencyMs, c.kept);
        }
    }
}

// A check carries the serial at byte 12, the account's hash at 16 and the name at 20, and all
// three must match a player here. Silence means the player is valid. The first case matches
// although its letters differ in case; the others each get one thing wrong.
TEST_F(LinkedServerTest, APlayerCheckComesBackAsNotValidUnlessItsPlayerIsHere) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client player;
    rsPLAYINFO* p = EnterAt(&player, 501, 0, 0);
    ASSERT_NE(p, nullptr);
    // Set here so that the hash the cases send, right or off by one, is compared with a known
    // value on the player.
    p->dwIDHash = GetNameHash(p->szID);
    Client cl;
    ScriptedClient peer = Admitted(&cl);
    struct Case {
        int32_t serial;
        uint32_t account;
        const char* name;
        bool answered;
    } cases[] = {
        {501, p->dwIDHash, "HERO501", false},
        {501, p->dwIDHash, "Hero502", true},
        {501, p->dwIDHash + 1, "Hero501", true},
        {777, p->dwIDHash, "Hero501", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> m =
            Link(LINK_PLAYER_CHECK_SIZE, LINK_PLAYER_CHECK, {c.serial, static_cast<int32_t>(c.account)});
        std::memcpy(m.data() + 20, c.name, std::strlen(c.name));
        ASSERT_TRUE(SendHandled(peer, m));
        // Everything waiting is read, so that both a missing answer and a surplus one show up in
        // the count.
        const std::vector<std::vector<BYTE>> got = Drain(cl);
        ASSERT_EQ(got.size(), c.answered ? 1u : 0u);
        if (c.answered) {
            EXPECT_EQ(WordAt(got[0], 8), LINK_PLAYER_NOT_VALID);
            EXPECT_EQ(WordAt(got[0], 12), c.serial);
        }
    }
    // Told that the player is not valid, this server lets it go.
    std::vector<BYTE> m =
        Link(LINK_PLAYER_CHECK_SIZE, LINK_PLAYER_NOT_VALID, {501, static_cast<int32_t>(p->dwIDHash)});
    // The same serial and hash that passed the check now come with the opposite verdict, and the
    // server closes the player's own connection, not the link's.
    ASSERT_TRUE(SendHandled(peer, m));
    EXPECT_TRUE(SeesEnd(player.s));
}

TEST_F(LinkedServerTest, AGoldGrantReachesThePlayerWithThatId) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client player;
    rsPLAYINFO* p = EnterAt(&player, 601, 0, 0);
    ASSERT_NE(p, nullptr);
    Client cl;
    ScriptedClient peer = Admitted(&cl);
    // The player's id lands at byte 32 and the amount at 36. The 7 at byte 12 plays no part in
    // what is checked here.
    ASSERT_TRUE(SendHandled(peer, Link(LINK_GRANT_SIZE, LINK_GOLD_GRANT, {7, 0, 0, 0, 0, 601, 2500})));
    EXPECT_EQ(p->nGoldGranted, 2500);
    // A grant for an id that is not here still counts as handled, but no gold moves: the player
    // keeps 2500 and does not reach 5000.
    ASSERT_TRUE(SendHandled(peer, Link(LINK_GRANT_SIZE, LINK_GOLD_GRANT, {7, 0, 0, 0, 0, 999, 2500})));
    EXPECT_EQ(p->nGoldGranted, 2500);
}

TEST_F(LinkedServerTest, AStatusIsKeptWholeWithThisServersClock) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client cl;
    ScriptedClient peer = Admitted(&cl);
    // The first value, the clock the sender wrote and a word past it.
    const std::vector<BYTE> m = Link(LINK_STATUS_SIZE, LINK_STATUS, {5, 0, 0, 0, 0, 0, 0x11111111, 77});
    // Four bytes short, the status is refused as a whole: the 77 it carries at byte 40 must not
    // show up in the kept copy, which still reads 0 there.
    EXPECT_FALSE(SendHandled(peer, Link(LINK_STATUS_SIZE - 4, LINK_STATUS, {5, 0, 0, 0, 0, 0, 0, 77})));
    EXPECT_EQ(WordAt(std::vector<BYTE>(LinkLinks.status, LinkLinks.status + LINK_STATUS_SIZE), 40), 0);
    const DWORD before = GetTickCount();
    ASSERT_TRUE(SendHandled(peer, m));
    const std::vector<BYTE> kept(LinkLinks.status, LinkLinks.status + LINK_STATUS_SIZE);
    EXPECT_EQ(WordAt(kept, 0), LINK_STATUS_SIZE);
    EXPECT_EQ(WordAt(kept, 12), 5);
    EXPECT_EQ(WordAt(kept, 40), 77);
    // The sender wrote 0x11111111 into the clock's place, byte 36. The kept copy must hold this
    // server's clock there instead, while the words on both sides of it stay as sent.
    EXPECT_LE(static_cast<DWORD>(WordAt(kept, LINK_STATUS_CLOCK)) - before, 60000u);
}

// The search begins at startIndex, skips empty slots and wraps at the end. With slots 0 and 3
// held, starts 1 to 3 find slot 3 and start 4 comes round to slot 0.
TEST_F(LinkedServerTest, TheRequestsTakeTheFirstHeldSlotFromTheRotatingStart) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The two table entries serve as plain pointers to tell the slots apart. They have no peer, so
    // both must be out of the slots before the requests at the end are tried.
    smCONNECTION* a = &ConnectionTable[5];
    smCONNECTION* d = &ConnectionTable[6];
    EXPECT_EQ(PickLinkedConnection(), nullptr);
    LinkedServer.slots[0] = a;
    LinkedServer.slots[3] = d;
    struct Case {
        int start;
        smCONNECTION* picked;
    } cases[] = {{0, a}, {1, d}, {2, d}, {3, d}, {4, a}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        LinkedServer.startIndex = c.start;
        EXPECT_EQ(PickLinkedConnection(), c.picked);
    }
    LinkedServer.startIndex = 1;
    // Clearing gives 1 when the connection held a slot and 0 when it held none, so a second clear
    // of the same one, or a null, does no harm.
    EXPECT_EQ(ClearLinkedConnection(d), 1);
    EXPECT_EQ(LinkedServer.slots[3], nullptr);
    EXPECT_EQ(ClearLinkedConnection(d), 0);
    EXPECT_EQ(ClearLinkedConnection(nullptr), 0);
    // The start is still 1, so the search passes the emptied slot 3 and wraps to slot 0.
    EXPECT_EQ(PickLinkedConnection(), a);
    EXPECT_EQ(ClearLinkedConnection(a), 1);
    EXPECT_EQ(PickLinkedConnection(), nullptr);
    // Without a link no request goes out.
    Client player;
    rsPLAYINFO* p = EnterAt(&player, 901, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(RequestGoldFromLinkedServer(p, 10), 0);
    EXPECT_EQ(RequestItemFromLinkedServer(p, 0x05010100u), 0);
}

// The log is a ring addressed by two running counts that are reduced modulo KILL_LOG_ENTRIES only
// to index it. What waits is their unsigned difference, and at 1023 a new kill is left out while
// the older ones stay.
TEST_F(LinkedServerTest, TheKillLogDropsANewKillWith1023Waiting) {
    smUNIT* monster = new smUNIT();
    monster->monsterInfo.spawnRule = 3;
    monster->smCharInfo.monsterCode = 77;
    monster->smCharInfo.serial = 9001;
    monster->pX = 256;
    monster->placementKind = PLACEMENT_KIND_ITEM;
    monster->placementValue = 0x05010100;
    LinkedServer.addressText[0] = '\0';
    EXPECT_EQ(AddKillLog(monster, nullptr, nullptr), 0); // no linked server
    std::strcpy(LinkedServer.addressText, "127.0.0.9");
    LinkLinks.killReadCount = 0xFFFFFFF0u; // the counts wrap
    // The write count wraps here: 0xFFFFFFF0 + 1022 is 0x3EE in 32 bits, yet the difference is
    // still 1022, which leaves room for exactly one more kill.
    LinkLinks.killWriteCount = LinkLinks.killReadCount + 1022;
    EXPECT_EQ(AddKillLog(monster, nullptr, nullptr), 1);
    EXPECT_EQ(WaitingKillLogEntries(), 1023);
    // The newest entry sits where the write count stood before the add, at the read count plus
    // 1022.
    const KillLogEntry& e = LinkLinks.killLog[(LinkLinks.killReadCount + 1022) % KILL_LOG_ENTRIES];
    EXPECT_EQ(e.spawnValue, 3);
    EXPECT_EQ(e.monsterCode, 77);
    EXPECT_EQ(e.monsterId, 9001);
    // Without a player the entry's player id is 0, and without an area its field is -1, since 0
    // would be a valid index into the area table.
    EXPECT_EQ(e.playerId, 0);
    EXPECT_EQ(e.field, -1);
    EXPECT_EQ(e.placementValue, 0x05010100);
    // The return value is 1 for a dropped kill too, so it does not tell whether the entry was
    // stored. The waiting count does.
    EXPECT_EQ(AddKillLog(monster, nullptr, nullptr), 1);
    EXPECT_EQ(WaitingKillLogEntries(), 1023);
    delete monster;
}

// The receiving server finds the killed monster's row by the entry's first word: the kill of a
// monster bound to a spawn rule reaches that rule's row there.
TEST_F(LinkedServerTest, AKillEntryFindsItsMonstersRowOnTheLinkedServer) {
    world_test::ScopedWorldData data;
    ScopedValue<int> rows{nMonsterRows, 2};
    // One character is enough to make the address text non-empty, which is what lets AddKillLog
    // record the kill.
    ScopedValue<char> linked{LinkedServer.addressText[0], '1'};
    ScopedValue<uint32_t> written{LinkLinks.killWriteCount, 0}, read{LinkLinks.killReadCount, 0};
    for (int rule : {0, 100}) {
        SCOPED_TRACE(rule);
        for (int i = 0; i < 2; ++i) {
            std::memset(&MonsterRows[i], 0, sizeof MonsterRows[i]);
            std::memset(&MonsterInfos[i], 0, sizeof MonsterInfos[i]);
            MonsterRows[i].monsterCode = 0x1234;
            MonsterInfos[i].spawnRule = i == 0 ? 0 : 100;
        }
        // For rule 0 the second row loses the code, for rule 100 the first one does. An entry that
        // carried the wrong rule would lead to the row with 0x4321 and the request would not be
        // found.
        MonsterRows[rule ? 0 : 1].monsterCode = 0x4321; // only the rule's own row holds the code
        smUNIT* monster = new smUNIT();
        monster->smCharInfo.monsterCode = 0x1234;
        monster->monsterInfo.spawnRule = rule;
        // Taken before the add, because AddKillLog moves the write count on and the new entry lies
        // at the old value.
        const uint32_t at = LinkLinks.killWriteCount;
        ASSERT_EQ(AddKillLog(monster, nullptr, nullptr), 1);
        delete monster;
        LinkedSpawnRequest request;
        // The sending side's entry is read as the receiving side's request byte for byte, so the
        // two structures must keep the same layout. A field moved in one of them has to move in
        // the other.
        std::memcpy(&request, &LinkLinks.killLog[at % KILL_LOG_ENTRIES], sizeof request);
        EXPECT_EQ(SpawnForLinkedServer(&request), 1); // found (no such player: nothing made)
    }
}

TEST_F(LinkedServerTest, TheWaitingKillLogGoesOutInMessagesOfAtMost49Entries) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client cl = Join();
    ASSERT_EQ(ReadWelcome(cl.s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
    std::strcpy(LinkedServer.addressText, "127.0.0.9");
    smUNIT* monster = new smUNIT();
    for (int i = 0; i < 60; ++i) {
        // The serial numbers the kills from 0 to 59, so that the first entry of each message shows
        // where in the log it began.
        monster->smCharInfo.serial = i;
        AddKillLog(monster, nullptr, &AreaTable[4]);
    }
    delete monster;
    for (int expected : {49, 11, 0}) {
        SCOPED_TRACE(expected);
        // SendKillLog runs inside the server's update section, and the section is left again
        // before the test reads the socket.
        EnterServerUpdate();
        const int sent = SendKillLog(cl.c);
        LeaveServerUpdate();
        ASSERT_EQ(sent, expected);
        // With nothing waiting no message goes out, so there is nothing to read after the third
        // call.
        if (!expected) break;
        const std::vector<BYTE> m = Next(cl);
        ASSERT_EQ(m.size(), static_cast<size_t>(LINK_HEADER_SIZE + expected * KILL_LOG_ENTRY_SIZE));
        EXPECT_EQ(WordAt(m, 8), LINK_KILL_ENTRIES);
        EXPECT_EQ(WordAt(m, 12), expected);
        // Sending consumes the entries in order: the first message starts with kill 0, and the
        // second, with the remaining 11, starts with kill 49.
        EXPECT_EQ(WordAt(m, LINK_HEADER_SIZE + 8), expected == 49 ? 0 : 49); // the first entry's monster
        EXPECT_EQ(WordAt(m, LINK_HEADER_SIZE + 28), 4);                      // its field
    }
}

TEST_F(LinkedServerTest, TrustedLinksTakeTheRequestsInTurn) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client player;
    rsPLAYINFO* p = EnterAt(&player, 801, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(AskLinksToCheckPlayer(p), 0); // no trusted link yet
    Lists("127.0.0.1", "");
    Client a, b;
    ScriptedClient peerA = Peer(&a), peerB = Peer(&b);
    ASSERT_TRUE(SendHandled(peerA, Link(LINK_COMMAND_SIZE, LINK_HELLO)));
    ASSERT_TRUE(SendHandled(peerB, Link(LINK_COMMAND_SIZE, LINK_HELLO)));
    ASSERT_EQ(LinkLinks.trustedCount, 2);
    EXPECT_EQ(CountLinkedRecords(), 2);
    // Two trusted links take turns, so three checks go to a, b and a again. Each is read from the
    // link expected to have it, which would get nothing if the turn were wrong.
    for (const Client* to : {&a, &b, &a}) {
        EXPECT_NE(AskLinksToCheckPlayer(p), 0);
        const std::vector<BYTE> m = Next(*to);
        ASSERT_EQ(m.size(), static_cast<size_t>(LINK_PLAYER_CHECK_SIZE));
        EXPECT_EQ(WordAt(m, 8), LINK_PLAYER_CHECK);
        EXPECT_EQ(WordAt(m, 12), 801);
        EXPECT_STREQ(reinterpret_cast<const char*>(m.data() + 20), "Hero801");
    }
    // A trusted link that goes leaves the list.
    ClosePlayerConnection(a.c);
    // The count is polled while the server's messages are served, so the test does not depend on
    // the list being updated within the close call itself.
    EXPECT_TRUE(Pump([&] { return LinkLinks.trustedCount == 1; }));
}

TEST_F(LinkedServerTest, AServerLinkedToItselfSaysHelloKeepsAliveAndSendsItsKillLog) {
    // The clock stands at 0, so no link thread starts: the test runs the passes itself.
    testing_support::ScopedManualClock clock;
    plat::ClockSetMs(0);
    {
        // The server's socket layer is not started yet, so the probe starts and ends its own. The
        // listener is closed again at once because the server has to bind the same port in Start.
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        int bound = 0;
        SOCKET probe = net_test::OpenLoopbackListener(LINK_PORT, &bound);
        if (probe != INVALID_SOCKET) closesocket(probe);
        WSACleanup();
        if (probe == INVALID_SOCKET) GTEST_SKIP() << "the link port is taken here";
    }
    // The port, the linked address and the admitted list must all stand before Start, which reads
    // them. The server then listens where its own links connect to and admits itself.
    ServerHost.port = LINK_PORT;
    std::strcpy(ServerSettings.linkedServerAddress, "127.0.0.1");
    std::strcpy(ServerHost.admittedLinkNetworks, "127.0.0.1");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_STREQ(LinkedServer.addressText, "127.0.0.1");
    ASSERT_EQ(AdmittedLinkRanges.count, 1);
    // The pass runs on another thread because both ends of each link live in this process: the
    // test's thread must keep serving the sockets meanwhile, or nobody would accept the
    // connections the pass makes.
    auto pass = [this] {
        std::future<int> f = std::async(std::launch::async, [] { return LinkedServerPass(); });
        EXPECT_TRUE(Pump([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return f.get();
    };
    ASSERT_EQ(pass(), 1);
    // Each of the four connections said hello to the other end, which admitted it.
    EXPECT_TRUE(Pump([] { return LinkLinks.hellos == LINK_SLOT_COUNT; }));
    // Each connection has two ends here, and both are linked records, so four connections give
    // eight.
    EXPECT_EQ(CountLinkedRecords(), 2 * LINK_SLOT_COUNT);
    smUNIT* monster = new smUNIT();
    for (int i = 0; i < 3; ++i)
        AddKillLog(monster, nullptr, nullptr);
    delete monster;
    // One short of the keep-alive, so that the very next pass sends the pings and the test need
    // not run all the passes before it. That same pass also empties the kill log.
    LinkedServer.passes = LINK_KEEP_ALIVE_PASSES - 1;
    ASSERT_EQ(pass(), 1);
    EXPECT_EQ(WaitingKillLogEntries(), 0);
    EXPECT_TRUE(Pump([] { return LinkLinks.spawnEntries == 3; }));
    // Every keep-alive is a ping the other end answers: both ends count it.
    EXPECT_TRUE(Pump([] { return LinkLinks.pings == 2 * LINK_SLOT_COUNT; }));
    EXPECT_EQ(LinkedServer.linksMade, LINK_SLOT_COUNT);
    EXPECT_EQ(LinkedServer.linksDropped, 0);
    // A gold grant asked of the linked server reaches the player with that id there.
    port = LINK_PORT; // the server listens on the port its settings name
    Client player;
    rsPLAYINFO* p = EnterAt(&player, 701, 0, 0);
    ASSERT_NE(p, nullptr);
    EnterServerUpdate();
    const int sent = RequestGoldFromLinkedServer(p, 2500);
    LeaveServerUpdate();
    EXPECT_NE(sent, 0);
    // The request leaves over one end of a link and comes back as a grant for id 701. It takes
    // several messages, so the test pumps until the gold is there.
    EXPECT_TRUE(Pump([p] { return p->nGoldGranted == 2500; }));
}

} // namespace
} // namespace server_test
