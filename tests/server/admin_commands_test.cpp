// Administration command records: served on the administrator listener after its secret, each
// command's effect and reply, the guard number, and a command record on a game connection.
#include "server/core/admin_commands.h"
#include "server/core/admin_listener.h"

#include "base/string_utils.h"
#include "net/message_reader.h"
#include "net/net_atomic.h"

#include "server_fixture.h"

#include <cstdint>
#include <cstring>

namespace server_test {
namespace {

using testing_support::ScopedEnv;
using testing_support::ScriptedClient;

// Commands reach the handler here by two paths. Serve calls HandleCommandRecord directly between
// EnterServerUpdate and LeaveServerUpdate, while the socket tests start a real listener, send the
// secret record and then write command records to the same connection. Both paths build their
// records with Record and read reply words with WordAt. The fixture puts the secret and the guard
// in the environment before a test body runs. TrustedRanges is global, so tests that count ranges
// set its count to zero first.
constexpr char SECRET[] = "a long administrator secret";
constexpr char GUARD[] = "4711";

// The texts default to empty, so a test gives only what its command needs, in the order account,
// code, amount, time, name, kind. The pointers are borrowed and must stay valid until Record has
// copied them.
struct Fields {
    int32_t command;
    const char* account = ""; // or the guard text
    const char* code = "";
    const char* amount = ""; // or an address
    const char* time = "";   // or an address
    const char* name = "";
    const char* kind = "";
};

// The text slots lie back to back from byte 12 and the last ends at 168 + 32 = 200, so the built
// record must be at least that long. At most width - 1 bytes are copied, leaving the last byte of
// a slot as Build made it: a text of 31 characters in the 30-byte account slot arrives as its
// first 29.
std::vector<BYTE> Record(const Fields& f) {
    std::vector<BYTE> r = ScriptedClient::Build(COMMAND_RECORD_SIZE, MSG_COMMAND_RECORD, {f.command});
    auto put = [&r](int offset, int width, const char* text) {
        std::memcpy(r.data() + offset, text,
                    std::min<size_t>(std::strlen(text), static_cast<size_t>(width - 1)));
    };
    put(12, 30, f.account);
    put(42, 16, f.code);
    put(58, 30, f.amount);
    put(88, 30, f.time);
    put(118, 50, f.name);
    put(168, 32, f.kind);
    return r;
}

// A message too short for the word yields 0, which is also a valid result word, so callers assert
// the reply's size first. The copy avoids an unaligned read.
int32_t WordAt(const std::vector<BYTE>& m, int offset) {
    int32_t v = 0;
    if (m.size() >= static_cast<size_t>(offset + 4)) std::memcpy(&v, m.data() + offset, 4);
    return v;
}

class AdminCommandsTest : public ServerTest {
  protected:
    // Serves one record as the listener does: the reply, empty when there is none.
    std::vector<BYTE> Serve(const Fields& f, const char* peer = "127.0.0.1") {
        // The record is a named local because the reader is given a pointer into its bytes and
        // they must last through the handler's call.
        const std::vector<BYTE> r = Record(f);
        uint8_t reply[COMMAND_REPLY_SIZE];
        EnterServerUpdate();
        const int n = HandleCommandRecord(peer, MessageReader(r.data(), static_cast<int>(r.size())), reply);
        LeaveServerUpdate();
        // The handler's return value is the number of reply bytes written, so 0 becomes an empty
        // vector.
        return std::vector<BYTE>(reply, reply + n);
    }

    // Starts the server with the listener on a free port.
    void StartWithListener() {
        // Port 0 in the settings turns the listener off, so it can't be used to ask for any free
        // port. A probe socket lets the system choose one, and is closed again so that the
        // listener can bind that number.
        int freePort = 0;
        WSADATA data;
        // The probe opens a socket before the server has started, so Winsock is started for it
        // here and released again below.
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        SOCKET probe = net_test::OpenLoopbackListener(0, &freePort);
        if (probe != INVALID_SOCKET) closesocket(probe);
        WSACleanup();
        ServerHost.adminPort = freePort;
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_EQ(AdminListenerPort(), freePort);
    }

    // A peer connected to the listener, closed at the end of the test.
    SOCKET ConnectAdministrator() {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = inet_addr("127.0.0.1");
        to.sin_port = htons(static_cast<USHORT>(AdminListenerPort()));
        EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        // TearDown closes what is stored here, so a test must not close the socket itself.
        admins.push_back(s);
        return s;
    }

    // The record is its size, its type and then the secret from byte 8, with zeros to the end. The
    // copy has no bound of its own, so the secret must be no longer than ADMIN_SECRET_RECORD_SIZE
    // - 8.
    static std::vector<BYTE> SecretRecord(const char* secret) {
        std::vector<BYTE> record(ADMIN_SECRET_RECORD_SIZE, 0);
        const int32_t head[2] = {ADMIN_SECRET_RECORD_SIZE, static_cast<int32_t>(MSG_ADMIN_SECRET)};
        std::memcpy(record.data(), head, sizeof head);
        std::memcpy(record.data() + 8, secret, std::strlen(secret));
        return record;
    }

    // Returns as soon as the secret is sent, without waiting for the listener to judge it.
    SOCKET Administrator(const char* secret) {
        SOCKET s = ConnectAdministrator();
        const std::vector<BYTE> record = SecretRecord(secret);
        EXPECT_TRUE(net_test::SendAllBytes(s, record.data(), record.size()));
        return s;
    }

    // The peers are closed before the base fixture takes the server down.
    void TearDown() override {
        for (SOCKET s : admins)
            closesocket(s);
        ServerTest::TearDown();
    }

    // A test that needs another value, or none, declares its own ScopedEnv in an inner scope over
    // these.
    ScopedEnv secret{"GAME_SERVER_ADMINSECRET", SECRET};
    ScopedEnv guard{"GAME_SERVER_ADMINGUARD", GUARD};
    // Tests compare these counters with exact numbers, such as 3 refusals, so they have to stand
    // at zero when a test body begins.
    ScopedValue<int> accepted{nAdminPeersAccepted}, refusals{nAdminSecretRefusals},
        served{nAdminCommandsServed};
    std::vector<SOCKET> admins;
};

// The unknown account comes first and the known one follows on the same socket, so a result of 0
// must not end the connection. The known account is sent in capitals and the reply must carry the
// player's own spelling.
TEST_F(AdminCommandsTest, TheListenerServesCommandsOnlyAfterTheSecret) {
    ASSERT_NO_FATAL_FAILURE(StartWithListener());
    Client player;
    rsPLAYINFO* p = EnterAt(&player, 301, 0, 0);
    ASSERT_NE(p, nullptr);
    p->dwIDHash = GetNameHash(p->szID);
    SOCKET s = Administrator(SECRET);
    struct Case {
        const char* account;
        int32_t result;
        const char* id;
    } cases[] = {{"nobody", 0, ""}, {"ACCOUNT301", 1, "account301"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        Fields f{COMMAND_SET_PREMIUM};
        f.account = c.account;
        const std::vector<BYTE> r = Record(f);
        ASSERT_TRUE(net_test::SendAllBytes(s, r.data(), r.size()));
        const std::vector<BYTE> reply = ReadServing(s, COMMAND_REPLY_SIZE);
        ASSERT_EQ(reply.size(), static_cast<size_t>(COMMAND_REPLY_SIZE));
        EXPECT_EQ(WordAt(reply, 0), COMMAND_REPLY_SIZE);
        EXPECT_EQ(WordAt(reply, 4), c.result);
        EXPECT_STREQ(reinterpret_cast<const char*>(reply.data() + 8), c.id);
        // Everything after the id must be zero, its terminator included: for account301 that is
        // from byte 8 + 10 = 18 on.
        for (int i = 8 + static_cast<int>(std::strlen(c.id)); i < COMMAND_REPLY_SIZE; ++i)
            EXPECT_EQ(reply[static_cast<size_t>(i)], 0) << i;
    }
}

// The wrong secrets differ in the case of the last letter, continue past the right secret, or are
// empty. A comparison that ignored case or stopped at the secret's length would let one through.
TEST_F(AdminCommandsTest, AWrongSecretGetsNoReplyAndIsClosed) {
    ASSERT_NO_FATAL_FAILURE(StartWithListener());
    for (const char* wrong : {"a long administrator secreT", "a long administrator secret and more", ""}) {
        SCOPED_TRACE(wrong);
        const int before = nAdminCommandsServed;
        SOCKET s = Administrator(wrong);
        const std::vector<BYTE> r = Record(Fields{COMMAND_BILLING});
        // The result is ignored because the listener may already have closed the connection, in
        // which case the send can fail.
        net_test::SendAllBytes(s, r.data(), r.size());
        EXPECT_TRUE(SeesEnd(s));
        EXPECT_EQ(nAdminCommandsServed, before);
    }
    EXPECT_EQ(nAdminSecretRefusals, 3);
}

TEST_F(AdminCommandsTest, APeerThatTricklesItsSecretIsClosedOnceTheWholeRecordIsLate) {
    testing_support::ScopedManualClock clock(1000000);
    ASSERT_NO_FATAL_FAILURE(StartWithListener());
    SOCKET s = ConnectAdministrator();
    // The peer must be accepted before the clock moves, or the first step would not count against
    // its time.
    ASSERT_TRUE(Pump([] { return AtomicGet(nAdminPeersAccepted) == 1; }));
    // Each part comes well within the limit after the one before; the whole record does not.
    const std::vector<BYTE> record = SecretRecord(SECRET);
    const size_t part = record.size() / 3;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(net_test::SendAllBytes(s, record.data() + static_cast<size_t>(i) * part, part));
        // Each step is two thirds of the limit, so no pause exceeds it, but after the second step
        // the peer has used four thirds. The last third of the record is never sent.
        plat::ClockSetMs(plat::ClockManualMs() + ADMIN_PEER_IDLE_MS * 2 / 3);
    }
    EXPECT_TRUE(SeesEnd(s));
    EXPECT_EQ(AtomicGet(nAdminSecretRefusals), 1);
    EXPECT_EQ(nAdminCommandsServed, 0);
}

TEST_F(AdminCommandsTest, TheListenerIsOffWithoutItsPortOrItsSecret) {
    {
        // The port is nonzero in this scope, so the absent secret alone keeps the listener off.
        // Once the scope ends, the port of 0 is the only cause left.
        ScopedEnv unset{"GAME_SERVER_ADMINSECRET", nullptr};
        ServerHost.adminPort = 1;
        EXPECT_EQ(StartAdminListener(), 0);
    }
    ServerHost.adminPort = 0;
    EXPECT_EQ(StartAdminListener(), 0);
    EXPECT_EQ(AdminListenerPort(), 0);
}

TEST_F(AdminCommandsTest, SetPremiumFillsThePlayersPremiumFields) {
    ScopedValue<int32_t> clock{dwServerClock};
    ASSERT_NO_FATAL_FAILURE(Start());
    Client player;
    rsPLAYINFO* p = EnterAt(&player, 302, 0, 0);
    ASSERT_NE(p, nullptr);
    p->dwIDHash = GetNameHash(p->szID);
    dwServerClock = 1000000;
    // The amount is too large for 32 bits, so it also checks that the value is parsed and stored
    // wider than that. The expiry is 1000000 + 3600 = 1003600.
    Fields f{COMMAND_SET_PREMIUM, "account302", "PC-1234", "123456789012", "3600", "gold plan", "2"};
    const std::vector<BYTE> reply = Serve(f);
    ASSERT_EQ(reply.size(), static_cast<size_t>(COMMAND_REPLY_SIZE));
    EXPECT_EQ(WordAt(reply, 4), 1);
    EXPECT_STREQ(p->szPremiumCode, "PC-1234");
    EXPECT_STREQ(p->szPremiumName, "gold plan");
    EXPECT_EQ(p->nPremiumAmount, 123456789012ll);
    EXPECT_EQ(p->nPremiumSeconds, 3600);
    EXPECT_EQ(p->nBillingResult, 1);
    EXPECT_EQ(p->nBillingValue2, 0);
    EXPECT_EQ(p->nPremiumKind, 2);
    EXPECT_EQ(p->dwPremiumExpiry, 1003600);
    // A time of zero clears the expiry; it does not set it to the current clock of 1000000.
    f.time = "0";
    Serve(f);
    EXPECT_EQ(p->dwPremiumExpiry, 0);
    // Billing answers done whatever its value.
    const std::vector<BYTE> billing = Serve(Fields{COMMAND_BILLING, "", "", "", "", "", "17"});
    ASSERT_EQ(billing.size(), static_cast<size_t>(COMMAND_REPLY_SIZE));
    EXPECT_EQ(WordAt(billing, 4), 1);
    // An unknown command number gets no reply at all, unlike a failed command, which answers with
    // result 0.
    EXPECT_TRUE(Serve(Fields{12345}).empty());
}

// The expiry is the clock plus the time the record gives; a time that would carry it past the last
// second the field holds ends there instead of wrapping into the past.
TEST_F(AdminCommandsTest, APremiumTimeBeyondTheFieldsRangeEndsAtItsLastSecond) {
    ScopedValue<int32_t> clock{dwServerClock};
    ASSERT_NO_FATAL_FAILURE(Start());
    Client player;
    rsPLAYINFO* p = EnterAt(&player, 303, 0, 0);
    ASSERT_NE(p, nullptr);
    p->dwIDHash = GetNameHash(p->szID);
    // From 1700000000 there are 447483647 seconds left to INT32_MAX, so the first case lands
    // exactly on it and the second is one too many. A negative time is not held back: 3600 seconds
    // less gives 1699996400.
    struct Case {
        int32_t clock;
        const char* time;
        int32_t expiry;
    } cases[] = {
        {1700000000, "447483647", INT32_MAX},
        {1700000000, "447483648", INT32_MAX},
        {1700000000, "2147483647", INT32_MAX},
        {1700000000, "-3600", 1699996400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        dwServerClock = c.clock;
        const std::vector<BYTE> reply = Serve(Fields{COMMAND_SET_PREMIUM, "account303", "", "", c.time});
        ASSERT_EQ(reply.size(), static_cast<size_t>(COMMAND_REPLY_SIZE));
        EXPECT_EQ(WordAt(reply, 4), 1);
        EXPECT_EQ(p->dwPremiumExpiry, c.expiry);
    }
}

// The guard is compared as a number: leading zeros, a leading space and text after the digits in
// the record don't matter. A setting that is unset, zero or not all digits matches none of the
// texts tried. The -1 cases matter because -1 wraps to 18446744073709551615 in unsigned 64 bits,
// and 9223372036854775807 is where a signed parse would saturate.
TEST_F(AdminCommandsTest, GuardedCommandsActOnlyWithTheGuardNumber) {
    struct Case {
        const char* setting; // nullptr: unset
        const char* given;
        bool acts;
    } cases[] = {
        {GUARD, GUARD, true},
        {GUARD, "4712", false},
        {GUARD, "", false},
        {nullptr, "0", false},
        {nullptr, "", false},
        {"47x1", "47", false},
        {GUARD, "04711", true},
        {GUARD, " 4711 and more", true},
        {GUARD, "-4711", false},
        {"0", "", false},
        // A guard beyond 64 bits is compared whole: no wrapped or saturated number stands for it.
        {"18446744073709551615", "-1", false},
        {"99999999999999999999999", "-1", false},
        {"99999999999999999999999", "9223372036854775807", false},
        {"123456789012345678901234567", "123456789012345678901234567", true},
        {"123456789012345678901234567", "123456789012345678901234568", false},
        // More digits than the record's field carries: no record can name it.
        {"1234567890123456789012345678901", "1234567890123456789012345678901", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ScopedEnv setting{"GAME_SERVER_ADMINGUARD", c.setting};
        // These commands send no reply whether they act or not, so the count is the evidence, and
        // it must start from zero in each case.
        TrustedRanges.count = 0;
        EXPECT_TRUE(Serve(Fields{COMMAND_ADD_TRUSTED_RANGE, c.given, "", "10.0.0.1", "10.0.0.9"}).empty());
        ASSERT_EQ(TrustedRanges.count, c.acts ? 1 : 0);
        if (c.acts) {
            EXPECT_EQ(TrustedRanges.ranges[0].low, 0x0A000001u);
            EXPECT_EQ(TrustedRanges.ranges[0].high, 0x0A000009u);
        }
    }
}

TEST_F(AdminCommandsTest, TheSeventeenthRangeOverwritesTheFirstAndAResetMatchesNothing) {
    TrustedRanges.count = 0;
    for (int i = 1; i <= 17; ++i) {
        // The string is a named local because Fields keeps only a pointer to its characters.
        const std::string address = "10.0.0." + std::to_string(i);
        Serve(Fields{COMMAND_ADD_TRUSTED_RANGE, GUARD, "", address.c_str(), address.c_str()});
    }
    EXPECT_EQ(TrustedRanges.count, 1);
    EXPECT_EQ(TrustedRanges.ranges[0].low, 0x0A000011u);
    EXPECT_EQ(TrustedRanges.ranges[1].low, 0x0A000002u);
    // The reset is guarded as the adding is: a wrong guard leaves the ranges as they are.
    EXPECT_TRUE(Serve(Fields{COMMAND_RESET_TRUSTED_RANGES, "4712"}).empty());
    EXPECT_EQ(TrustedRanges.count, 1);
    EXPECT_EQ(TrustedRanges.ranges[0].low, 0x0A000011u);
    EXPECT_TRUE(Serve(Fields{COMMAND_RESET_TRUSTED_RANGES, GUARD}).empty());
    // The count is still 1 after the reset, so it can't show that the range is gone. The lookups
    // do: the lowest address, the one trusted until now and the highest must all fail.
    EXPECT_EQ(TrustedRanges.count, 1);
    for (uint32_t address : {0u, 0x0A000011u, 0xFFFFFFFFu})
        EXPECT_EQ(IsAddressInRanges(&TrustedRanges, address), 0);
}

// The third text of the record names the address, which must equal the peer's. The first two
// attempts each get one condition wrong, address then guard, and the one that meets both comes
// last because it sets the flag the others expect clear.
TEST_F(AdminCommandsTest, TheShutdownStartsOnlyFromTheAddressTheRecordNames) {
    testing_support::ScopedManualClock clock;
    ASSERT_NO_FATAL_FAILURE(Start());
    Serve(Fields{COMMAND_SHUTDOWN, GUARD, "", "127.0.0.2"}, "127.0.0.1");
    EXPECT_EQ(AtomicGet(bShutdownStarted), 0);
    Serve(Fields{COMMAND_SHUTDOWN, "1", "", "127.0.0.1"}, "127.0.0.1");
    EXPECT_EQ(AtomicGet(bShutdownStarted), 0);
    Serve(Fields{COMMAND_SHUTDOWN, GUARD, "", "127.0.0.1"}, "127.0.0.1");
    EXPECT_EQ(AtomicGet(bShutdownStarted), 1);
}

TEST_F(AdminCommandsTest, ACommandRecordOnAGameConnectionClosesIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Client cl = Join();
    // The welcome is read off first, so that the later wait for the end of the stream starts after
    // it.
    ASSERT_EQ(ReadWelcome(cl.s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
    ScriptedClient client(cl.s);
    // The guard is the right one, so it can't be the reason the record is turned away.
    Fields f{COMMAND_RESET_TRUSTED_RANGES, GUARD};
    TrustedRanges.count = 0;
    SendHandled(client, Record(f));
    EXPECT_TRUE(SeesEnd(cl.s));
    EXPECT_EQ(TrustedRanges.count, 0);
}

} // namespace
} // namespace server_test
