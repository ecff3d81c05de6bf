/*
 * Checks the login request at each step, from the gathered machine identity through the 500-byte
 * record to its arrival at the scripted peer. The layout tests feed BuildLoginRequest a fixed
 * identity, so their expected bytes don't depend on the machine, while the identity test points
 * the platform layer at a temporary folder and compares the rest with what the system reports. The
 * sending tests depend on lpConnData: one runs with it null, the other connects it first.
 * SendLoginRecord clears the record it is given, so a test that needs the bytes afterwards must
 * copy them before sending.
 */
#include "links_fixture.h"

#include "base/system_info.h"
#include "net/login_request.h"
#include "rpc.h"
#include "support/temp_dir.h"
#include "support/guards.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

using net_test::LinksTest;
using net_test::PeerMessage;

// GoldenRequest spells out these same values by offset, so the two must change together. The
// value-initialised struct leaves zeros behind each text.
smLOGIN_IDENTITY KnownIdentity() {
    smLOGIN_IDENTITY id{};
    std::strcpy(id.adapterAddress, "0A-1B-2C-3D-4E-5F");
    std::strcpy(id.computerName, "HARBOR-PC");
    id.volumeSerial = 0x1234ABCD;
    std::strcpy(id.displayAdapter, "Software Rasterizer");
    std::strcpy(id.processorId, "BFEBFBFF000906EA");
    std::strcpy(id.systemSerial, "SN-0042");
    std::strcpy(id.systemUuid, "00112233-4455-6677-8899-AABBCCDDEEFF");
    id.screenWidth = 1920;
    id.screenHeight = 1080;
    id.windowsVersion = 14;
    return id;
}

// The request as the server reads it, written out by offset.
std::vector<BYTE> GoldenRequest() {
    // Starting from zeros makes every byte not written below an expectation too: text tails and
    // gaps between fields must be zero.
    std::vector<BYTE> g(500, 0);
    // Takes two digits per byte and stops at the terminator, so the digit count must be even.
    const auto hex = [&](size_t at, const char* bytes) {
        for (size_t i = 0; bytes[2 * i]; ++i)
            g[at + i] = static_cast<BYTE>(std::stoi(std::string(bytes + 2 * i, 2), nullptr, 16));
    };
    const auto text = [&](size_t at, const char* t) { std::memcpy(g.data() + at, t, std::strlen(t)); };
    hex(0, "F401000085004748"); // 500, 0x48470085
    text(20, "warden01");
    text(52, "tide-42");
    text(84, "0A-1B-2C-3D-4E-5F");
    text(104, "HARBOR-PC");
    // Numbers lie lowest byte first: 0x1234ABCD becomes CD AB 34 12.
    hex(136, "CDAB3412");
    text(140, "Software Rasterizer");
    text(396, "BFEBFBFF000906EA");
    text(416, "SN-0042");
    text(448, "00112233-4455-6677-8899-AABBCCDDEEFF");
    // 80 07 is 0x0780, or 1920, and 38 04 is 0x0438, or 1080. These twelve bytes at 488 end the
    // record at exactly 500.
    hex(488, "80070000380400000E000000"); // 1920, 1080, 14
    return g;
}

TEST(LoginRequestTest, TheRecordOfAKnownAccountMatchesItsGoldenBytes) {
    smLOGIN_REQUEST record;
    std::memset(&record, 0xCC, sizeof record); // stack garbage must not reach the server
    BuildLoginRequest(&record, MSG_LOGIN_REQUEST, "warden01", "tide-42", KnownIdentity());
    const std::vector<BYTE> golden = GoldenRequest();
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&record);
    for (size_t i = 0; i < golden.size(); ++i)
        ASSERT_EQ(bytes[i], golden[i]) << "byte " << i;
}

TEST(LoginRequestTest, TextsAreCutToTheirFieldAtAWholeCharacter) {
    const std::string a31(31, 'a');
    // A field holds 31 bytes and a terminator. A three-byte character after 29 letters would need
    // 32 bytes, so it is dropped whole; after 28 letters it ends at 31 and stays.
    struct Case {
        const char* name;
        std::string text;
        std::string stored;
    } cases[] = {
        {"Fits", "warden01", "warden01"},
        {"ThirtyOneFillTheField", a31, a31},
        {"ThirtyTwoLoseOne", a31 + "b", a31},
        {"Long", std::string(300, 'z'), std::string(31, 'z')},
        {"TwoByteCharacterAtTheEdge", std::string(30, 'a') + "\xC3\xA9", std::string(30, 'a')},
        {"ThreeByteCharacterAtTheEdge", std::string(29, 'a') + "\xED\x95\x9C", std::string(29, 'a')},
        {"ThreeByteCharacterThatFits", std::string(28, 'a') + "\xED\x95\x9C",
         std::string(28, 'a') + "\xED\x95\x9C"},
        {"Empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        smLOGIN_REQUEST record;
        // The record is deliberately not cleared first, so the zero tails checked below must come
        // from BuildLoginRequest. The same text goes into both fields to hold them to the same
        // cut.
        BuildLoginRequest(&record, MSG_LOGIN_REQUEST_B, c.text.c_str(), c.text.c_str(), KnownIdentity());
        for (const char* field : {record.account, record.second}) {
            EXPECT_EQ(std::string(field, strnlen(field, LOGIN_TEXT_SIZE)), c.stored);
            EXPECT_EQ(field[LOGIN_TEXT_SIZE - 1], '\0');
            for (size_t i = c.stored.size(); i < LOGIN_TEXT_SIZE; ++i)
                ASSERT_EQ(field[i], '\0') << i;
        }
    }
    smLOGIN_REQUEST record;
    // Null texts are accepted and give empty fields.
    BuildLoginRequest(&record, MSG_LOGIN_REQUEST_C, nullptr, nullptr, KnownIdentity());
    EXPECT_EQ(record.head.code, MSG_LOGIN_REQUEST_C);
    EXPECT_EQ(record.account[0], '\0');
    EXPECT_EQ(record.second[0], '\0');
}

// Points the identity sources at a fixture folder for the life of the object.
class IdentitySources {
  public:
    IdentitySources(const std::string& netDir, const std::string& machineId) {
        plat::SetIdentitySources(netDir.c_str(), machineId.c_str());
    }
    ~IdentitySources() { plat::SetIdentitySources(nullptr, nullptr); }
};

TEST(LoginIdentityTest, IdentityTextsComeFromTheAdapterAndTheMachineId) {
    testing_support::TempDir dir;
    // Imitates the Linux network class folder, where a hardware adapter has a device entry beside
    // its address file.
    dir.write("net/wlan0/device/uevent", "");
    dir.write("net/wlan0/address", "00:1a:2b:3c:4d:5e\n");
    dir.write("id-a", "00112233445566778899aabbccddeeff\n");
    dir.write("id-b", "ffeeddccbbaa99887766554433221100\n");
    smLOGIN_IDENTITY a, again, b;
    {
        IdentitySources sources(dir.file("net"), dir.file("id-a"));
        GatherLoginIdentity(&a);
        GatherLoginIdentity(&again);
    }
    {
        // The folder "none" is never created, so this identity has no adapter to read.
        IdentitySources sources(dir.file("none"), dir.file("id-b"));
        GatherLoginIdentity(&b);
    }
    // The address file's lower-case, colon-separated text comes out in upper case with hyphens,
    // without its line break.
    EXPECT_STREQ(a.adapterAddress, "00-1A-2B-3C-4D-5E");
    EXPECT_NE(a.volumeSerial, 0u);
    EXPECT_EQ(a.volumeSerial, again.volumeSerial); // the same machine, the same serial
    EXPECT_NE(b.volumeSerial, a.volumeSerial);
    EXPECT_STRNE(b.adapterAddress, a.adapterAddress); // made from the machine id, no adapter
    // Six pairs of digits and five hyphens, the same shape as a real adapter's address.
    EXPECT_EQ(std::strlen(b.adapterAddress), 17u);

    // No firmware identity here: serial and UUID are empty.
    EXPECT_STREQ(a.systemSerial, "");
    EXPECT_STREQ(a.systemUuid, "");
    ASSERT_EQ(std::strlen(a.processorId), 16u);
    // The feature flags (EDX) come before the signature (EAX).
    int cpu[4];
    // Leaf 1 puts the signature in cpu[0] (EAX) and the feature flags in cpu[3] (EDX); each prints
    // as eight digits, sixteen in all.
    __cpuid(cpu, 1);
    char flagsThenSignature[20];
    std::snprintf(flagsThenSignature, sizeof flagsThenSignature, "%08X%08X", static_cast<unsigned>(cpu[3]),
                  static_cast<unsigned>(cpu[0]));
    EXPECT_STREQ(a.processorId, flagsThenSignature);
    for (const char* p = a.processorId; *p; ++p)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(*p)) || (*p >= 'A' && *p <= 'F'))
            << a.processorId;
    EXPECT_EQ(a.computerName[sizeof a.computerName - 1], '\0');
    char name[32];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_STREQ(a.computerName, name);
    EXPECT_GT(a.screenWidth, 0);
    EXPECT_GT(a.screenHeight, 0);
    EXPECT_EQ(a.windowsVersion, CSystem().GetWindowsVersion());
}

TEST(LoginRequestTest, WithoutADataLinkNothingIsSentAndThePasswordIsWipedAllTheSame) {
    testing_support::ScopedValue<smCONNECTION*> noDataLink(lpConnData, nullptr);
    EXPECT_EQ(SendLoginRequest(MSG_LOGIN_REQUEST, "warden01", "tide-42"), 0);
    smLOGIN_REQUEST record;
    BuildLoginRequest(&record, MSG_LOGIN_REQUEST, "warden01", "tide-42", KnownIdentity());
    // The send fails, yet the loop below expects the whole record to be zero, not only the
    // password field.
    EXPECT_EQ(SendLoginRecord(&record), 0);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(LinksTest, TheLoginRequestArrivesByteCorrectAndIsAnswered) {
    ASSERT_NE(ConnectDataLink(), nullptr);
    smLOGIN_IDENTITY identity;
    GatherLoginIdentity(&identity);
    smLOGIN_REQUEST sent;
    BuildLoginRequest(&sent, MSG_LOGIN_REQUEST, "warden01", "tide-42", identity);
    // Copied before the send, which wipes the original.
    smLOGIN_REQUEST expected = sent;
    ASSERT_EQ(SendLoginRecord(&sent), 1);
    EXPECT_EQ(sent.second[0], '\0'); // wiped once handed over
    // This call gathers the identity itself, so both sends must reach the peer with identical
    // bytes.
    ASSERT_EQ(SendLoginRequest(MSG_LOGIN_REQUEST, "warden01", "tide-42"), 1);
    ASSERT_TRUE(PeerTook(MSG_LOGIN_REQUEST, 2));
    for (const PeerMessage& taken : peer->Received()) {
        if (taken.Code() != MSG_LOGIN_REQUEST) continue;
        EXPECT_TRUE(taken.wrapped);
        ASSERT_EQ(taken.bytes.size(), sizeof expected);
        EXPECT_EQ(std::memcmp(taken.bytes.data(), &expected, sizeof expected), 0);
    }

    // The recorded answer: the account's characters and the game servers.
    ASSERT_TRUE(PumpUntilDispatched(MSG_SERVER_LIST, 2));
    // Nothing is pumped in between: both character lists must already be in by the time the second
    // server list is.
    ASSERT_EQ(CountDispatched(MSG_CHAR_LIST), 2u);
    for (const net_test::Dispatched& d : dispatched)
        if (d.Code() == MSG_CHAR_LIST) {
            EXPECT_STREQ(reinterpret_cast<const char*>(d.bytes.data() + offsetof(sCHAR_LIST, account)),
                         "warden01");
            EXPECT_EQ(d.connection, lpConnData);
        }
}

} // namespace
