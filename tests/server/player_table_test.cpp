// The player table's upkeep and record work: the time-outs at the slow upkeep, the keep-alive
// probe, the slow upkeep of every block, the save at disconnect, the lookups and the link pass.
#include "server/record/gift_files.h"
#include "server/server_fixture.h"
#include "server/record/record_store.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world/char_record.h"

#include "net/message_codes.h"
#include "messages/party_messages.h"
#include "net/protocol.h"
#include "world/field_record.h"

#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>

namespace {

using server_test::Client;
using server_test::ServerTest;

// Fixture for the tests that need a running server. A test joins clients, writes a player's fields
// straight into the table, moves dwServerTick and then runs a chosen player step through StepAt.
// The step count decides which slots get their turn, so the tests first assert which slot a client
// landed in.
class PlayerTableTest : public ServerTest {
  protected:
    // The player step at step count n, as the loop runs it.
    void StepAt(uint32_t n) {
        // The count is set before the step because the step picks its slots from it. The step
        // itself runs between EnterServerUpdate and LeaveServerUpdate, so a test must not already
        // be inside that pair on its own account.
        PlayersStepCount = n;
        EnterServerUpdate();
        ServerPlayersStep();
        LeaveServerUpdate();
    }

    // The ages under test differ by a single millisecond, such as a limit and the limit plus 1, so
    // time may move only where a test moves it.
    testing_support::ScopedManualClock clock;
};

// Each case has its own client and slot, because a closed player cannot serve the next case. The
// limits are exclusive: a silence of exactly PLAYER_SILENCE_LIMIT_MS keeps the player, one
// millisecond more closes it. The silence of the player and that of the connection are separate
// clocks, and either one is enough to close.
TEST_F(PlayerTableTest, ASilentPlayerIsClosedAtItsSlowUpkeep) {
    struct Case {
        const char* what;
        DWORD silentMs;     // since the player was last heard
        DWORD connectionMs; // since the connection last received
        bool kick;          // a kick time that has passed
        bool closed;
    } cases[] = {
        {"heard 360 s ago", PLAYER_SILENCE_LIMIT_MS, 0, false, false},
        {"silent for more than 360 s", PLAYER_SILENCE_LIMIT_MS + 1, 0, false, true},
        {"a kick time that passed", 1000, 0, true, true},
        {"a connection silent for more than 480 s", 1000, CONNECTION_SILENCE_LIMIT_MS + 1, false, true},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<Client> all;
    for (size_t k = 0; k < std::size(cases); ++k)
        all.push_back(Join());
    dwServerTick += 1000;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        rsPLAYINFO* p = PlayerOf(all[k]);
        // The step numbers below are worked out from k, so the clients must have filled the slots
        // in joining order.
        ASSERT_EQ(p, &PlayerTable[k]);
        std::strcpy(p->szID, "aria01");
        p->dwLastRecv = dwServerTick - c.silentMs;
        if (c.kick) p->dwKickTime = dwServerTick - 1;
        all[k].c->lastRecvTime = dwServerTick - c.connectionMs;
        // Player k already meets its closing condition here, yet must stay: the time-outs are
        // looked at in the slow upkeep and not in every step.
        StepAt(static_cast<uint32_t>(k + PLAYER_BLOCK_SIZE)); // no slot's slow upkeep
        EXPECT_EQ(p->lpsmSock, all[k].c);
        // A full period on from k comes round to slot k again, so adding the period selects the
        // same slot as step k would.
        StepAt(static_cast<uint32_t>(k + SLOW_UPKEEP_PERIOD)); // this slot's turn
        EXPECT_EQ(p->lpsmSock == nullptr, c.closed);
        if (c.closed) {
            // The table letting go of the socket is not enough; the client's end must see the
            // connection close too.
            EXPECT_TRUE(SeesEnd(all[k].s));
        }
    }
    const std::string log = game.dir().read("game.log");
    // Name is blank because the test filled in only the ID. The second line checked is the one for
    // a connection that timed out, which carries the address without a player.
    EXPECT_NE(log.find("ID( aria01 ) Name(  ) IP( 127.0.0.1 ) TimeOut Message"), std::string::npos);
    EXPECT_NE(log.find("Socket IP( 127.0.0.1 ) TimeOut Message"), std::string::npos);
}

// How long a player may be silent before a probe depends on its state: PROBE_PLAYER_MS in game on
// a player-stream server, PROBE_LINK_MS for a server link, PROBE_IDLE_PLAYER_MS for a named player
// without streams. The last case shows that the 4 s limit does not apply without streams: 5 s of
// silence brings no probe even with a serial set.
TEST_F(PlayerTableTest, ASilentPlayerIsProbedWhenItsTurnComes) {
    struct Case {
        const char* what;
        int playerStream, worldStep;
        int32_t serial;
        const char* name;
        int linkKind;
        DWORD silentMs;
        bool probed;
    } cases[] = {
        {"in game, 4 s", 1, 0, 7, "", 0, PROBE_PLAYER_MS, false},
        {"in game, over 4 s", 1, 0, 7, "", 0, PROBE_PLAYER_MS + 1, true},
        {"not in game", 0, 1, 0, "Aria", 0, PROBE_PLAYER_MS + 1, false},
        {"a server link, over 10 s", 1, 0, 0, "", 1, PROBE_LINK_MS + 1, true},
        {"no streams, named, over 9 s", 0, 0, 0, "Aria", 0, PROBE_IDLE_PLAYER_MS + 1, true},
        {"no streams, named, 5 s", 0, 0, 7, "Aria", 0, 5000, false},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<Client> six;
    // Six clients are joined so that the one under test sits in slot 5, where its turn can be told
    // apart from the step before it.
    for (int i = 0; i < 6; ++i)
        six.push_back(Join());
    rsPLAYINFO* p = PlayerOf(six[5]);
    ASSERT_EQ(p, &PlayerTable[5]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerSettings.playerStream = c.playerStream;
        bWorldRuns = c.worldStep;
        p->dwSerial = c.serial;
        std::strcpy(p->szName, c.name);
        p->nLinkKind = c.linkKind;
        // A probe shows as PROBE_READ_COUNT in the connection's pending reads, so the counter
        // starts each case at zero.
        AtomicSet(six[5].c->pendingReads, 0);
        // The tick is set from the unchanged dwLastRecv instead of being advanced, so the silence
        // is exactly that of the case and nothing adds up from one case to the next.
        dwServerTick = p->dwLastRecv + c.silentMs;
        // Step 4 belongs to the neighbouring slot: however long slot 5 has been silent, it must
        // wait for step 5.
        StepAt(4);
        EXPECT_EQ(AtomicGet(six[5].c->pendingReads), 0);
        StepAt(5);
        EXPECT_EQ(AtomicGet(six[5].c->pendingReads), c.probed ? PROBE_READ_COUNT : 0);
    }
    AtomicSet(six[5].c->pendingReads, 0);
    bWorldRuns = 0;
}

// One turn of the slow upkeep covers the same position in each block of PLAYER_BLOCK_SIZE slots.
// Slot 100 lies in the second block at position 36, so it is served at step 36 together with slot
// 36, and not at a step 100 of its own.
TEST_F(PlayerTableTest, TheSlowUpkeepServesTheSameSlotOfEveryBlock) {
    ASSERT_NO_FATAL_FAILURE(Start(128));
    std::vector<Client> all;
    // 101 clients are needed to reach slot 100, the first 100 taking slots 0 to 99.
    for (int i = 0; i <= 100; ++i)
        all.push_back(Join());
    rsPLAYINFO* p = PlayerOf(all[100]);
    ASSERT_EQ(p, &PlayerTable[100]);
    dwServerTick += 1000;
    // Only this player has a kick time that passed, so the step at which its socket goes away is
    // the step of its slow upkeep.
    p->dwKickTime = dwServerTick - 1;
    int closedAt = -1;
    for (uint32_t n = 0; n < SLOW_UPKEEP_PERIOD && closedAt < 0; ++n) {
        StepAt(n);
        if (!p->lpsmSock) closedAt = static_cast<int>(n);
    }
    EXPECT_EQ(closedAt, 100 - PLAYER_BLOCK_SIZE);
    // Slot 36 had its upkeep in the same step. That it is still connected shows the kick time was
    // judged for each slot by itself.
    EXPECT_EQ(PlayerTable[36].lpsmSock, all[36].c); // the other slot of that turn stays
}

// A slot's slow upkeep: the area time counts in the configured area (or in every one), a look whose
// end lies more than a minute back ends, and the event times are cleared in a town or once they grow
// stale, only on a player-stream server and while the event base is less than a minute old.
TEST_F(PlayerTableTest, TheSlowUpkeepCountsAreaTimeAndEndsStaleLooksAndEventTimes) {
    constexpr int kField = 3, kOtherField = 4;
    constexpr int32_t kAltLook = 4097; // an alternative look
    // Stands for "field not set". It needs a value of its own because 0 would mean an age of zero,
    // that is, the present tick.
    constexpr DWORD kNever = 0xFFFFFFFFu;
    struct Case {
        const char* what;
        bool town;
        int areaOn, areaNumber, areaAll;
        DWORD areaAdded;  // of the 5 s since the area time's mark
        int32_t lookAgeS; // since the look's end, -1 for none
        bool lookEnds;
        int stream;
        DWORD baseAgo, markAgo, startAgo; // kNever: the field is 0
        bool eventCleared;
    } cases[] = {
        {"in the configured area", false, 1, kField, 0, 5000, -1, false, 0, kNever, kNever, kNever, false},
        {"in another area", false, 1, kOtherField, 0, 0, -1, false, 0, kNever, kNever, kNever, false},
        {"every area counts", false, 1, kOtherField, 1, 5000, -1, false, 0, kNever, kNever, kNever, false},
        {"area time off", false, 0, kField, 1, 0, -1, false, 0, kNever, kNever, kNever, false},
        {"a look that ended 61 s ago", false, 0, 0, 0, 0, 61, true, 0, kNever, kNever, kNever, false},
        {"a look that ended 60 s ago", false, 0, 0, 0, 0, 60, false, 0, kNever, kNever, kNever, false},
        {"event time in a town", true, 0, 0, 0, 0, -1, false, 1, 1000, 1000, 1000, true},
        {"an event mark over 120 s old", false, 0, 0, 0, 0, -1, false, 1, 1000, 120001, 1000, true},
        {"an event mark 120 s old", false, 0, 0, 0, 0, -1, false, 1, 1000, 120000, 1000, false},
        {"an event start over an hour old", false, 0, 0, 0, 0, -1, false, 1, 1000, 1000, 3600001, true},
        {"an event base a minute old", true, 0, 0, 0, 0, -1, false, 1, 60000, 1000, 1000, false},
        {"no player streams", true, 0, 0, 0, 0, -1, false, 0, 1000, 1000, 1000, false},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    Client a = Join();
    rsPLAYINFO* p = PlayerOf(a);
    ASSERT_EQ(p, &PlayerTable[0]);
    // A stage the upkeep never reads; the area is put back before the server's areas are released.
    testing_support::ScopedValue<smSTAGE*> stage{AreaTable[kField].stage,
                                                 reinterpret_cast<smSTAGE*>(&AreaTable[1])};
    testing_support::ScopedValue<sFIELD*> field{AreaTable[kField].field, &FieldTable[kField]};
    // The tick must be well above the largest age in the table, 3600001 ms, so that now - ms
    // neither wraps below zero nor gives the 0 that means unset.
    dwServerTick += 10000000;
    // The look's end is measured against this clock in seconds, unlike the other ages here, which
    // are milliseconds of dwServerTick. A look that ended 61 s ago has the end time 999939.
    dwServerClock = 1000000;
    const DWORD now = dwServerTick;
    auto ago = [&](DWORD ms) { return ms == kNever ? 0u : now - ms; };
    uint32_t n = SLOW_UPKEEP_PERIOD; // slot 0's turn
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldTable[kField].FieldType = c.town ? FIELD_TYPE_TOWN : 0;
        ServerSettings.areaPlayTime = c.areaOn;
        ServerSettings.areaPlayTimeArea = c.areaNumber;
        ServerSettings.areaPlayTimeAll = c.areaAll;
        ServerSettings.playerStream = c.stream;
        p->nField = kField;
        // Player and connection were heard a second ago, which keeps the time-outs of the same
        // upkeep from closing the slot that all the cases share.
        p->dwLastRecv = now - 1000;
        a.c->lastRecvTime = now - 1000;
        p->dwAreaTime = 100;
        p->dwAreaTimeLast = now - 5000;
        p->CharInfo.stateEndTime = c.lookAgeS < 0 ? 0 : dwServerClock - c.lookAgeS;
        p->CharInfo.appearanceMode = kAltLook;
        p->dwEventBase = ago(c.baseAgo);
        p->dwEventMark = ago(c.markAgo);
        p->dwEventStart = ago(c.startAgo);
        p->eventValue = 9;
        // Kept from before the step, since a case that clears nothing must leave these exact
        // values, zeros included.
        const uint32_t base = p->dwEventBase, mark = p->dwEventMark, start = p->dwEventStart;
        StepAt(n);
        // All cases use slot 0, whose turn comes back only after a whole period.
        n += SLOW_UPKEEP_PERIOD;
        ASSERT_EQ(p->lpsmSock, a.c);
        // In the configured area the 5000 ms since the mark are added to the 100 already there,
        // giving 5100; in another area it stays at 100.
        EXPECT_EQ(p->dwAreaTime, 100 + c.areaAdded);
        // With area time on, the mark moves to now even in an area that does not count. Otherwise
        // the time spent elsewhere would be added on entering the configured area.
        EXPECT_EQ(p->dwAreaTimeLast, c.areaOn ? now : now - 5000);
        // An ended look falls back to mode 1 and its end time becomes 0, so the next upkeep has
        // nothing left to end. At exactly 60 s both stay as they were.
        EXPECT_EQ(p->CharInfo.appearanceMode, c.lookEnds ? 1 : kAltLook);
        EXPECT_EQ(p->CharInfo.stateEndTime == 0, c.lookAgeS < 0 || c.lookEnds);
        if (c.eventCleared) {
            // The OR of the three is 0 only if each of them is 0.
            EXPECT_EQ(p->dwEventBase | p->dwEventMark | p->dwEventStart, 0u);
            EXPECT_EQ(p->eventValue, 0);
        } else {
            EXPECT_EQ(p->dwEventBase, base);
            EXPECT_EQ(p->dwEventMark, mark);
            EXPECT_EQ(p->dwEventStart, start);
            EXPECT_EQ(p->eventValue, 9);
        }
    }
}

// The buffer may hold the record of a character other than the one now named in the slot. The save
// therefore compares the two names, ignoring case, and on a mismatch leaves both the file and the
// buffer alone. The disconnect itself runs to its end either way.
TEST_F(PlayerTableTest, TheCachedRecordIsSavedAtDisconnectOnlyForItsOwnCharacter) {
    struct Case {
        const char* recordName;
        int accounting;
        bool written;
        int dropCount; // of the file: the dropped items merged with item accounting on
    } cases[] = {
        {"ARIA", 0, true, 0}, // the names agree ignoring case
        {"Aria", 1, true, 1},
        {"Bria", 1, false, 0}, // another character: nothing is saved
    };
    // Set before Start so that the joined player has a record buffer, which the test asserts
    // below.
    ServerSettings.keepRecordBuffers = 1;
    ServerSettings.saveDiagnostics = 1;
    ASSERT_NO_FATAL_FAILURE(Start());
    testing_support::ScopedBytes<LeaveDiagnostics> lastLeave{LastLeave};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordName);
        ServerSettings.itemAccounting = c.accounting;
        Client cl = Join();
        rsPLAYINFO* p = PlayerOf(cl);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->lpRecordDataBuff, nullptr);
        std::strcpy(p->szID, "aria01");
        std::strcpy(p->szName, "Aria");
        const int32_t size = 2000;
        // The record begins with its size as a 32-bit integer. This doubles as the mark that the
        // buffer holds something to save.
        std::memcpy(p->lpRecordDataBuff, &size, sizeof size);
        std::strcpy(reinterpret_cast<char*>(p->lpRecordDataBuff) + offsetof(sCHAR_RECORD, info.szName),
                    c.recordName);
        // One held item, so that a merge shows in the file as dropCount 1. With item accounting
        // off the same item leaves the count at 0.
        p->nHeldItems = 1;
        p->HeldItems[0] = {0x01010100, 7, 9};
        // Written anew in each pass, so that the file saved by the previous case cannot be taken
        // for this one's.
        game.dir().write("DataServer/userdata/" + std::to_string(GetUserNameBucket("Aria")) + "/Aria.dat",
                         "");
        ClosePlayerConnection(cl.c);
        const std::string file = RecordFile("Aria");
        ASSERT_EQ(file.size(), c.written ? static_cast<size_t>(RECORD_FILE_MIN_SIZE) : 0u);
        if (c.written) {
            int32_t dropCount;
            std::memcpy(&dropCount, file.data() + offsetof(sCHAR_RECORD, dropCount), sizeof dropCount);
            EXPECT_EQ(dropCount, c.dropCount);
        }
        EXPECT_EQ(p->lpsmSock, nullptr);
        EXPECT_EQ(cl.c->lpPlayInfo, nullptr);
        int32_t left;
        std::memcpy(&left, p->lpRecordDataBuff, sizeof left);
        // A save sets the size to 0, so the same record is not saved twice. After a refused save
        // the 2000 is still there.
        EXPECT_EQ(left, c.written ? 0 : size);
        EXPECT_STREQ(LastLeave.id, "aria01");
        EXPECT_STREQ(LastLeave.name, "Aria");
        // The diagnostics are filled in and reach LEAVE_DONE in the refused case too, as the save
        // is only one part of leaving.
        EXPECT_EQ(LastLeave.progress, LEAVE_DONE);
    }
    EXPECT_EQ(nOnlinePlayers, 0);
    // Each going is logged, as each coming is.
    const std::string log = game.dir().read("game.log");
    size_t left = 0;
    // The search resumes one character past each match, which counts the lines: one for each case,
    // the unsaved character included.
    for (size_t at = log.find("ID( aria01 ) Name( Aria ) left"); at != std::string::npos;
         at = log.find("ID( aria01 ) Name( Aria ) left", at + 1))
        ++left;
    EXPECT_EQ(left, std::size(cases)) << log;
}

// A list still held by the player goes back to the post box file at disconnect. A player without a
// list must leave the file as it is, since writing an empty list would wipe out the waiting gifts.
TEST_F(PlayerTableTest, TheWaitingGiftListIsWrittenBackBeforeItIsFreedAtDisconnect) {
    ASSERT_NO_FATAL_FAILURE(Start());
    char path[RECORD_PATH_SIZE];
    ASSERT_EQ(GetPostBoxPath("aria01", path), 1);
    std::string file(path);
    // The path comes back with backslashes, while the test directory is addressed with forward
    // slashes.
    for (char& c : file)
        if (c == '\\') c = '/';
    for (bool withList : {true, false}) {
        SCOPED_TRACE(withList);
        game.dir().write(file, "before\r\n");
        Client cl = Join();
        rsPLAYINFO* p = PlayerOf(cl);
        ASSERT_NE(p, nullptr);
        std::strcpy(p->szID, "aria01");
        sGIFT_LIST* list = nullptr;
        if (withList) {
            // Allocated on the C heap because the disconnect takes the list over and frees it; the
            // test must not free it again.
            list = static_cast<sGIFT_LIST*>(calloc(1, sizeof(sGIFT_LIST)));
            const char line[] = "* MONEY 500 \"for you\" 0\r\n";
            // The length leaves out the terminating zero of the array, which is not part of the
            // file's text.
            rsParseGiftList(line, sizeof line - 1, list);
        }
        p->pGiftList = list;
        ClosePlayerConnection(cl.c);
        // The file is written from the parsed fields and not copied: blanks come back as tabs, and
        // the line ends in two carriage returns before the line feed. The comparison is byte for
        // byte.
        EXPECT_EQ(game.dir().read(file),
                  withList ? "*\t\tMONEY\t\t500\t\t\"for you\"\t0\t\r\r\n" : "before\r\n");
        EXPECT_EQ(p->pGiftList, nullptr);
    }
}

// This thread holds the server update lock while the pass runs on another one. A pass that asked
// for the lock would block and miss the ten seconds.
TEST_F(PlayerTableTest, ALinkPassWithoutALinkedServerNeverTakesTheLock) {
    ASSERT_NO_FATAL_FAILURE(Start());
    LinkedServer.addressText[0] = '\0';
    EnterServerUpdate();
    std::future<int> pass = std::async(std::launch::async, [] { return LinkedServerPass(); });
    const bool ended = pass.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The lock must be released before the assertion. The future of std::async waits for its
    // thread when destroyed, so leaving the test with the lock still held would hang instead of
    // failing.
    LeaveServerUpdate();
    ASSERT_TRUE(ended);
    EXPECT_EQ(pass.get(), 1);
    EXPECT_EQ(LinkedServer.passes, 0);
}

TEST_F(PlayerTableTest, TheLinkedServerAddressIsTakenFromTheSettingsOnlyWhenItIsAnAddress) {
    struct Case {
        const char* setting;
        const char* text;
    } cases[] = {{"127.0.0.9", "127.0.0.9"}, {"", ""}, {"link.example", ""}, {"127.0.0.256", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // The setting is taken over during Start, so each case writes it first and then runs a
        // server of its own, stopped again at the end of the pass.
        std::snprintf(ServerSettings.linkedServerAddress, sizeof ServerSettings.linkedServerAddress, "%s",
                      c.setting);
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_STREQ(LinkedServer.addressText, c.text);
        EXPECT_EQ(LinkedServer.address, c.text[0] ? inet_addr(c.text) : 0u);
        Stop();
    }
}

// The limit is 300 minutes and is judged after the upkeep has added the minute just played. From
// 295 it becomes 296, leaving 4 minutes; from 298 it becomes 299, leaving 1; from 299 it reaches
// 300 and the player is sent away. At 294 + 1 = 295 there is no warning yet.
TEST_F(PlayerTableTest, ThePlayTimeLimitWarnsInItsLastMinutesThenSendsThePlayerAway) {
    ServerSettings.playTimeMode = 2;
    ASSERT_NO_FATAL_FAILURE(Start());
    Client a = Join();
    rsPLAYINFO* p = PlayerOf(a);
    ASSERT_NE(p, nullptr);
    // The welcome messages must be read off the socket first, or the reader below would take one
    // of them for the notice.
    ASSERT_EQ(ReadWelcome(a.s).size(), 6u);
    p->nField = 2;
    AreaTable[2].stage = reinterpret_cast<smSTAGE*>(&AreaTable[3]); // a loaded area (never read)
    struct Case {
        uint32_t playedMs; // before this upkeep, which adds one minute
        uint32_t code;     // what the player gets; 0 nothing
        const char* text;
    } cases[] = {
        {294 * 60000u, 0, nullptr},
        {295 * 60000u, MSG_NOTICE_TEXT, "Your play time ends in 4 minutes."},
        {298 * 60000u, MSG_NOTICE_TEXT, "Your play time ends in 1 minutes."},
        {299 * 60000u, MSG_DISCONNECT_NOTICE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playedMs / 60000);
        p->dwPlayTime = c.playedMs;
        p->dwLastRecv = dwServerTick;
        // A mark exactly one minute back makes this upkeep add 60000 ms.
        p->dwPlayTimeLast = dwServerTick - 60000;
        StepAt(SLOW_UPKEEP_PERIOD);
        EXPECT_EQ(p->dwPlayTime, c.playedMs + 60000);
        EXPECT_EQ(p->dwPlayTimeLast, dwServerTick);
        // Reading here would wait for a message that does not come. One sent by mistake would be
        // picked up by the next case and spoil its checks.
        if (!c.code) continue;
        std::vector<BYTE> m;
        std::atomic<bool> done{false};
        // The read blocks, while the server needs Pump on this thread to get the message out, so
        // the read has a thread of its own and done ends the pumping.
        std::thread reader([&] {
            m = net_test::ReadFramed(a.s);
            done = true;
        });
        Pump([&] { return done.load(); });
        reader.join();
        ASSERT_GE(m.size(), 24u);
        std::vector<BYTE> inner(m);
        if (c.code == MSG_DISCONNECT_NOTICE) { // sent wrapped
            inner.resize(m.size());
            ASSERT_NE(UnwrapMessage(m.data(), inner.data()), 0u);
        }
        uint32_t code;
        std::memcpy(&code, inner.data() + 4, 4);
        EXPECT_EQ(code, c.code);
        if (c.text) {
            EXPECT_STREQ(reinterpret_cast<const char*>(inner.data()) + 16, c.text);
        }
    }
    // The stage is a made-up pointer, so it must be gone before the server's areas are released.
    AreaTable[2].stage = nullptr;
}

// The client forwards a relay only when its carried message fits where its reader looks for it.
TEST_F(PlayerTableTest, TheTownTimeGoesToTheDataLinkAsARelayTheClientCanForward) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client a = Join();
    rsPLAYINFO* p = PlayerOf(a);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(ReadWelcome(a.s).size(), 6u);
    sFIELD town{};
    town.FieldType = FIELD_TYPE_TOWN;
    // Declared after town, so it is destroyed first and the area's field pointer is put back while
    // town still exists.
    testing_support::ScopedValue<sFIELD*> field{AreaTable[2].field, &town};
    p->nField = 2;
    p->dwSerial = 4711;
    p->dwLastRecv = dwServerTick;
    // One millisecond in the past makes the report due at this upkeep.
    p->dwTownReport = dwServerTick - 1;
    p->dwTownTime = 90000;
    StepAt(SLOW_UPKEEP_PERIOD);
    // Reported time is taken off the player, so the next report, TOWN_REPORT_MS later, carries
    // only what was gathered since.
    EXPECT_EQ(p->dwTownTime, 0u);
    EXPECT_EQ(p->dwTownReport, dwServerTick + TOWN_REPORT_MS);
    std::vector<BYTE> m;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        m = net_test::ReadFramed(a.s);
        done = true;
    });
    Pump([&] { return done.load(); });
    reader.join();
    ASSERT_GE(m.size(), 8u);
    std::vector<BYTE> relay(m.size());
    const DWORD size = UnwrapMessage(m.data(), relay.data());
    ASSERT_NE(size, 0u);
    const BYTE* carried = nullptr;
    // Two layers come off: UnwrapMessage yields the relay, and GetRelayedMessage then finds the
    // carried message of 24 bytes inside it. After the size and the code it holds the serial and
    // the town time.
    ASSERT_EQ(GetRelayedMessage(relay.data(), static_cast<int>(size), &carried), 24);
    int32_t inner[4];
    std::memcpy(inner, carried, sizeof inner);
    EXPECT_EQ(static_cast<uint32_t>(inner[1]), MSG_TOWN_TIME);
    EXPECT_EQ(inner[2], 4711);
    EXPECT_EQ(inner[3], 90000);
}

// Even a message the server does nothing with counts as a sign of life and renews dwLastRecv,
// which the silence time-out and the probe go by.
TEST_F(PlayerTableTest, AClientMessageIsDroppedAfterThePlayerIsNotedAsHeard) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client a = Join();
    rsPLAYINFO* p = PlayerOf(a);
    ASSERT_NE(p, nullptr);
    // Moves the tick away from the value at joining, so an unchanged dwLastRecv could not pass the
    // check below.
    dwServerTick += 5000;
    const int before = nDroppedClientMessages;
    const std::vector<BYTE> m = net_test::Message(24, 0x48470099u);
    ASSERT_TRUE(net_test::SendAllBytes(a.s, m.data(), m.size()));
    EXPECT_TRUE(Pump([&] { return nDroppedClientMessages > before; }));
    EXPECT_EQ(p->dwLastRecv, dwServerTick);
    EXPECT_NE(game.dir().read("game.log").find("client message 0x48470099 (24 bytes) dropped"),
              std::string::npos);
}

// The search goes through the area's unit list in order and returns the first match, not the
// nearest. It leaves out the current unit and the dead. The reach is exclusive: 31 map units and a
// height difference of 8191 are in, 32 and 8192 are out.
TEST(UnitNearPointTest, TheFirstLiveUnitWithinReachOfTheCurrentUnitsAreaIsFound) {
    testing_support::ScopedValue<smUNIT*> current{pCurrentUnit};
    auto area = std::make_unique<ServerArea>();
    std::vector<std::unique_ptr<smUNIT>> units;
    auto add = [&](int x, int y, int z, int life) {
        units.push_back(std::make_unique<smUNIT>());
        smUNIT* u = units.back().get();
        // Sideways positions are stored in 1/256 of a map unit, so 31 becomes 7936; the height is
        // given in stored units already.
        u->pX = x * 256;
        u->pY = y;
        u->pZ = z * 256;
        u->smCharInfo.life = static_cast<int16_t>(life);
        u->serverArea = area.get();
        // The area only points to the units. The vector owns them through unique_ptr, so their
        // addresses hold when it grows.
        area->monsters[area->monsterCount++] = u;
        return u;
    };
    smUNIT* self = add(0, 0, 0, 100);
    add(1, 0, 0, 0);      // dead
    add(32, 0, 0, 100);   // 32 map units away
    add(0, 8192, 0, 100); // too far above
    smUNIT* near = add(31, -8191, 0, 100);
    // Much closer to the point than near, but further down the list, so it is found only once near
    // is dead.
    smUNIT* later = add(1, 0, 1, 100);
    pCurrentUnit = nullptr;
    EXPECT_EQ(FindUnitNearPoint(0, 0, 0), nullptr);
    pCurrentUnit = self;
    EXPECT_EQ(FindUnitNearPoint(0, 0, 0), near);
    near->smCharInfo.life = 0;
    EXPECT_EQ(FindUnitNearPoint(0, 0, 0), later);
    // The area is taken from the current unit, so without one there is no list to search.
    self->serverArea = nullptr;
    EXPECT_EQ(FindUnitNearPoint(0, 0, 0), nullptr);
}

TEST_F(PlayerTableTest, LookupsFindPlayersAndUnitsBySerial) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client a = Join();
    PlayerOf(a)->dwSerial = 77;
    EXPECT_EQ(FindPlayerBySerial(77), PlayerOf(a));
    // Serial 0 stands for no serial and matches nobody.
    EXPECT_EQ(FindPlayerBySerial(0), nullptr);
    EXPECT_EQ(FindPlayerBySerial(78), nullptr);
    EXPECT_EQ(FindFreeServerUnit(), &ServerUnits[0]);
    ServerUnits[0].inUse = 1;
    ServerUnits[0].serverId = 500;
    EXPECT_EQ(FindFreeServerUnit(), &ServerUnits[1]);
    EXPECT_EQ(FindServerUnitBySerial(500), &ServerUnits[0]);
    EXPECT_EQ(FindServerUnitBySerial(501), nullptr);
    // Put straight into the slot without raising monsterCount, so the lookup has to find the unit
    // by going over the slots.
    AreaTable[3].monsters[0] = &ServerUnits[0];
    EXPECT_EQ(FindAreaUnitBySerial(500, 3), nullptr); // the area has no stage
    // Any non-null pointer will do, since the lookup only asks whether the area has a stage.
    AreaTable[3].stage = reinterpret_cast<smSTAGE*>(&AreaTable[4]);
    EXPECT_EQ(FindAreaUnitBySerial(500, 3), &ServerUnits[0]);
    // SERVER_AREA_COUNT is one past the last area and must be refused before the table is indexed.
    EXPECT_EQ(FindAreaUnitBySerial(500, SERVER_AREA_COUNT), nullptr);
    EXPECT_EQ(FindAreaUnitBySerial(0, 3), nullptr);
    // Clears the made-up stage and the unit pointer together, before the server's shutdown can
    // come across them.
    AreaTable[3] = ServerArea{};
    ServerUnits[0].inUse = 0;
    EXPECT_EQ(SummonMonsterNear(74, 0, 0, 0, nullptr, nullptr), nullptr);
    // The result is a size in bytes: size, code and one address for the one connected client,
    // three 32-bit integers or 12 bytes.
    EXPECT_EQ(ListConnectionAddresses(), 4 * 3);
    EXPECT_EQ(ConnectionAddressBuffer[1], static_cast<int32_t>(MSG_CONNECTION_ADDRESSES));
    EXPECT_EQ(ConnectionAddressBuffer[2], static_cast<int32_t>(inet_addr("127.0.0.1")));
}

} // namespace
