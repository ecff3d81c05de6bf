// Every wait of a connection has an end: the name lookup and the connect (ConnectTimeoutMs), and
// a message that has begun to arrive (MessageTimeoutMs). Each end is said in error.log.
#include "support/loopback.h"

#include "support/guards.h"
#include "support/tcp_test_peers.h"
#include "support/temp_dir.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using net_test::LoopbackTest;
using net_test::Message;
using testing_support::NeverAcceptingListener;
using testing_support::ScopedGameDir;
using testing_support::ScopedManualClock;
using testing_support::ScopedValue;
using testing_support::SilentTcpPeer;

class ConnectionDeadlineTest : public LoopbackTest {
  protected:
    // A connection of the table to the silent peer, accepted there.
    smCONNECTION* ConnectToSilentPeer() {
        smCONNECTION* c = ConnectServer("127.0.0.1", silent.port());
        EXPECT_NE(c, nullptr);
        EXPECT_TRUE(silent.Accept());
        return c;
    }
    // Logs go to a folder of the test's own.
    ScopedGameDir game;
    std::string ErrorLog() { return game.dir().read("error.log"); }
    SilentTcpPeer silent;
};

TEST(HostTextRuleTest, AcceptsFourPartAddressesAndNamesThatResolveOnly) {
    struct Case {
        const char* host;
        int quad;     // IsDottedQuad
        int resolves; // ResolveHostAddress
        const char* address;
    } cases[] = {
        {"127.0.0.1", 1, 1, "127.0.0.1"}, {"10.20.30.40", 1, 1, "10.20.30.40"},
        {"localhost", 0, 1, "127.0.0.1"}, {"127.0", 0, 0, nullptr},
        {"127.0.0.1.5", 0, 0, nullptr},   {"256.0.0.1", 0, 0, nullptr},
        {"1Z7.0.0.1", 0, 0, nullptr}, // a name that no resolver knows
        {"127.0.0.01x", 0, 0, nullptr},   {"0127.0.0.1", 0, 0, nullptr},
        {"010.0.0.1", 0, 0, nullptr}, // octal to the address parser
        {"0.0.0.0", 1, 1, "0.0.0.0"},     {"", 0, 0, nullptr},
        {"-bad.example", 0, 0, nullptr},  {"a b", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(IsDottedQuad(c.host), c.quad);
        DWORD address = 0;
        ASSERT_EQ(ResolveHostAddress(c.host, 5000, &address), c.resolves);
        if (c.address) {
            EXPECT_EQ(address, inet_addr(c.address));
        }
    }
}

TEST(NetworkSettingsTest, ReadsBothTimeoutsAndKeepsTheDefaultsForWhatIsNotATime) {
    ScopedGameDir game;
    ScopedValue<int> connect(ConnectTimeoutMs, 1), message(MessageTimeoutMs, 1);
    struct Case {
        const char* ini;
        int connectMs, messageMs;
    } cases[] = {
        {"", DEFAULT_CONNECT_TIMEOUT_MS, DEFAULT_MESSAGE_TIMEOUT_MS},
        {"[Network]\nConnectTimeout=2500\nMessageTimeout=7000\n", 2500, 7000},
        {"[Network]\nConnectTimeout=0\nMessageTimeout=-5\n", DEFAULT_CONNECT_TIMEOUT_MS,
         DEFAULT_MESSAGE_TIMEOUT_MS},
        {"[Network]\nConnectTimeout=soon\n", DEFAULT_CONNECT_TIMEOUT_MS, DEFAULT_MESSAGE_TIMEOUT_MS},
        {"[Update]\nConnectTimeout=2500\n", DEFAULT_CONNECT_TIMEOUT_MS, DEFAULT_MESSAGE_TIMEOUT_MS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        game.dir().write("update.ini", c.ini);
        ReadNetworkSettings(".\\update.ini");
        EXPECT_EQ(ConnectTimeoutMs, c.connectMs);
        EXPECT_EQ(MessageTimeoutMs, c.messageMs);
    }
}

TEST_F(ConnectionDeadlineTest, AConnectThatGetsNoAnswerEndsAtItsDeadlineWhileOtherLinksWork) {
    NeverAcceptingListener silent;
    ASSERT_TRUE(silent.full());
    SOCKET peer;
    smCONNECTION* working = Connect(&peer);
    ASSERT_NE(working, nullptr);

    ScopedManualClock clock;
    std::atomic<bool> done{false};
    smCONNECTION* result = working;
    std::thread connecting([&] {
        result = ConnectServer("127.0.0.1", silent.port());
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(ConnectionTable[1].connectPending) == 1; }));
    // While it waits, the table is free: the working link's messages are dispatched (which takes
    // the table lock), and the poll runs.
    const auto m = Message(40, 0x48470040);
    SendAll(peer, m);
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].bytes, m);
    PollConnections();
    EXPECT_FALSE(done); // the handshake is dropped and the clock has not moved

    // The default deadline passes on the platform clock.
    ASSERT_TRUE(PumpUntil(
        [&] {
            plat::ClockAdvance(250);
            return done.load();
        },
        20000));
    connecting.join();
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(ConnectionTable[1].IsFree());
    EXPECT_NE(ErrorLog().find("Connection to 127.0.0.1:" + std::to_string(silent.port()) +
                              " failed: no answer within 10000 ms"),
              std::string::npos)
        << ErrorLog();
    // The slot it held is the next one taken.
    EXPECT_EQ(Connect(nullptr), &ConnectionTable[1]);
}

TEST_F(ConnectionDeadlineTest, HostsAreResolvedOrRefusedWithALogLine) {
    smCONNECTION* byName = ConnectServer("localhost", port);
    ASSERT_NE(byName, nullptr);
    AcceptPeer();
    EXPECT_STREQ(byName->peerText, "127.0.0.1");
    EXPECT_EQ(byName->peerAddr.sin_addr.s_addr, inet_addr("127.0.0.1"));
    for (const char* bad : {"127.0", "1Z7.0.0.1"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ConnectServer(bad, port), nullptr);
        EXPECT_NE(ErrorLog().find(std::string("Connection to ") + bad + ":"), std::string::npos)
            << ErrorLog();
    }
    EXPECT_TRUE(ConnectionTable[1].IsFree());
}

TEST_F(ConnectionDeadlineTest, ARefusedConnectIsLoggedWithItsReason) {
    closesocket(listener);
    listener = INVALID_SOCKET;
    EXPECT_EQ(ConnectServer("127.0.0.1", port), nullptr);
    EXPECT_NE(ErrorLog().find("failed: connection refused"), std::string::npos) << ErrorLog();
}

// The lines of the log that contain the text.
std::vector<std::string> LinesWith(const std::string& log, const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = log.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find(text) != std::string::npos) out.push_back(line);
    }
    return out;
}

TEST_F(ConnectionDeadlineTest, ARepeatedFailureIsLoggedOnceThenOnceAMinuteWithItsCountWhateverComesBetween) {
    ScopedManualClock clock;
    closesocket(listener);
    listener = INVALID_SOCKET;
    const std::string destination = "Connection to 127.0.0.1:" + std::to_string(port);
    const std::string refused =
        destination + " failed: connection refused (error " + std::to_string(WSAECONNREFUSED) + ")";
    auto lines = [&] { return LinesWith(ErrorLog(), destination); };
    // A link retried at every logic step (70 a second) for a second: one line.
    for (int step = 0; step < 70; ++step) {
        if (step) plat::ClockAdvance(14);
        ASSERT_EQ(ConnectServer("127.0.0.1", port), nullptr);
    }
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0], refused);
    // Another destination is no repeat of it: said at once.
    EXPECT_EQ(ConnectServer("127.0", port), nullptr);
    EXPECT_EQ(LinesWith(ErrorLog(), "Connection to 127.0:").size(), 1u);
    // A minute after the first line, the next failure brings the count of all since.
    plat::ClockAdvance(60000 - 69 * 14 - 1);
    ASSERT_EQ(ConnectServer("127.0.0.1", port), nullptr);
    EXPECT_EQ(lines().size(), 1u);
    plat::ClockAdvance(1);
    ASSERT_EQ(ConnectServer("127.0.0.1", port), nullptr);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[1], refused + "; failures since the last line: 71");
    // Still retried: the server is back and the connect is made within the minute of that line:
    // the failure no line said waits for the next line.
    ASSERT_EQ(ConnectServer("127.0.0.1", port), nullptr);
    int again = 0;
    listener = net_test::OpenLoopbackListener(port, &again);
    ASSERT_NE(listener, INVALID_SOCKET);
    smCONNECTION* c = ConnectServer("127.0.0.1", port);
    ASSERT_NE(c, nullptr);
    AcceptPeer();
    EXPECT_EQ(lines().size(), 2u);
    // A link that keeps failing and connecting again is one line a minute too: the new outage is
    // counted, and a minute after the last line the next failure says all of them.
    closesocket(listener);
    listener = INVALID_SOCKET;
    ASSERT_EQ(ConnectServer("127.0.0.1", port), nullptr);
    EXPECT_EQ(lines().size(), 2u);
    plat::ClockAdvance(60000);
    ASSERT_EQ(ConnectServer("127.0.0.1", port), nullptr);
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_EQ(lines()[2], refused + "; failures since the last line: 3");
    // Made again after a quiet minute: what is left is said with it.
    ASSERT_EQ(ConnectServer("127.0.0.1", port), nullptr);
    listener = net_test::OpenLoopbackListener(port, &again);
    ASSERT_NE(listener, INVALID_SOCKET);
    plat::ClockAdvance(60000);
    ASSERT_NE(ConnectServer("127.0.0.1", port), nullptr);
    AcceptPeer();
    ASSERT_EQ(lines().size(), 4u);
    EXPECT_EQ(lines()[3], destination + " made; failures since the last line: 1 (connection refused (error " +
                              std::to_string(WSAECONNREFUSED) + "))");
    // A new outage a minute after that, with nothing unsaid, is said as the first was.
    closesocket(listener);
    listener = INVALID_SOCKET;
    plat::ClockAdvance(60000);
    ASSERT_EQ(ConnectServer("127.0.0.1", port), nullptr);
    ASSERT_EQ(lines().size(), 5u);
    EXPECT_EQ(lines()[4], refused);
}

// The partial message: its header promises more than comes.
std::string PartialMessage(int declared, int sent) {
    std::string bytes(static_cast<size_t>(sent), 'p');
    std::memcpy(bytes.data(), &declared, 4);
    uint32_t code = 0x48470040;
    std::memcpy(bytes.data() + 4, &code, 4);
    return bytes;
}

TEST_F(ConnectionDeadlineTest, AMessageThatStopsHalfWayIsClosedAtItsDeadline) {
    ScopedManualClock clock;
    smCONNECTION* c = ConnectToSilentPeer();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(silent.Send(PartialMessage(8000, 100)));
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->partialMessage) == 1; }));

    plat::ClockAdvance(static_cast<ULONGLONG>(MessageTimeoutMs) - 1);
    EXPECT_EQ(CheckReceiveDeadlines(), 0);
    EXPECT_EQ(AtomicGet(c->pendingReads), 0);
    plat::ClockAdvance(1);
    EXPECT_EQ(CheckReceiveDeadlines(), 1);
    EXPECT_EQ(AtomicGet(c->pendingReads), -1); // peer-closed: the links code replaces it
    EXPECT_TRUE(silent.SeesEndOfStream());
    EXPECT_TRUE(received.empty());
    EXPECT_NE(ErrorLog().find("a message has been arriving for 30000 ms (limit 30000 ms); stream closed"),
              std::string::npos)
        << ErrorLog();
    EXPECT_EQ(CheckReceiveDeadlines(), 0); // said once
    EXPECT_EQ(c->Close(), 1);
    EXPECT_EQ(AtomicGet(c->threadsAlive), 0);
}

TEST_F(ConnectionDeadlineTest, AMessageThatTricklesInIsClosedAtTheSameDeadline) {
    ScopedManualClock clock;
    ScopedValue<int> limit(MessageTimeoutMs, 5000);
    smCONNECTION* c = ConnectToSilentPeer();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(silent.Send(PartialMessage(8000, 8)));
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->partialMessage) == 1; }));
    // A byte every half second: each is news, but the message as a whole is late.
    for (int i = 1; i < 10; ++i) {
        plat::ClockAdvance(500);
        ASSERT_TRUE(silent.Send("t"));
        ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->stats[CONN_STAT_RECV]) == i + 1; }));
        ASSERT_EQ(CheckReceiveDeadlines(), 0) << i;
    }
    plat::ClockAdvance(500);
    EXPECT_EQ(CheckReceiveDeadlines(), 1);
    EXPECT_TRUE(silent.SeesEndOfStream());
}

TEST_F(ConnectionDeadlineTest, WholeMessagesAndTheirTailsStartTheClockAfresh) {
    ScopedManualClock clock;
    smCONNECTION* c = ConnectToSilentPeer();
    ASSERT_NE(c, nullptr);
    // A whole message leaves nothing waiting, however long the silence after it.
    const auto whole = Message(24, 0x10);
    ASSERT_TRUE(silent.Send(std::string(whole.begin(), whole.end())));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(AtomicGet(c->partialMessage), 0);
    plat::ClockAdvance(120000);
    EXPECT_EQ(CheckReceiveDeadlines(), 0);

    // Half a message, then its end with the start of the next: the next one's clock starts
    // with the receive that brought its first bytes.
    const auto a = Message(40, 0x20), b = Message(40, 0x30);
    ASSERT_TRUE(silent.Send(std::string(a.begin(), a.begin() + 20)));
    ASSERT_TRUE(PumpUntil([&] { return AtomicGet(c->partialMessage) == 1; }));
    plat::ClockAdvance(static_cast<ULONGLONG>(MessageTimeoutMs) - 10);
    ASSERT_TRUE(silent.Send(std::string(a.begin() + 20, a.end()) + std::string(b.begin(), b.begin() + 10)));
    ASSERT_TRUE(
        PumpUntil([&] { return received.size() == 2 && AtomicGet(c->partialSince) == GetTickCount(); }));
    plat::ClockAdvance(20);
    EXPECT_EQ(CheckReceiveDeadlines(), 0);
    EXPECT_EQ(AtomicGet(c->partialMessage), 1);
    EXPECT_GE(AtomicGet(c->pendingReads), 0);
}

} // namespace
