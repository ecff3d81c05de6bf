// MSG_CLIENT_INFO: what the field-table set-up reports about the machine on the Data link at every
// game start, with every text cut to end inside its field.
#include "support/loopback.h"

#include "base/adapter_address.h"
#include "messages/chat_input.h"
#include "net/message_codes.h"
#include "screens/start_screens.h"
#include "support/temp_dir.h"
#include "world/field_record.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

using net_test::LoopbackTest;

// The text of a zero-padded field; the field must hold its end.
std::string Field(const std::vector<BYTE>& m, size_t at, size_t size) {
    const BYTE* p = m.data() + at;
    // The search stops at the field's size, so a text that runs into the next field is reported as
    // a failure and comes back as an empty string rather than being read on.
    const void* end = std::memchr(p, 0, size);
    EXPECT_NE(end, nullptr) << "the text at " << at << " ends inside its field";
    return end ? std::string(reinterpret_cast<const char*>(p), static_cast<const BYTE*>(end) - p)
               : std::string();
}

// Fixture that lets a test overwrite the global account, character name and Data link: the two
// texts are copied in SetUp, the link when the fixture is constructed, and all three are put back
// in TearDown.
class ClientInfoTest : public LoopbackTest {
  protected:
    testing_support::TempDir game;
    char savedAccount[LOGIN_ACCOUNT_SIZE];
    char savedName[CHAR_NAME_SIZE];
    smCONNECTION* savedData = lpConnData;

    void SetUp() override {
        LoopbackTest::SetUp();
        std::memcpy(savedAccount, LoginAccount, sizeof(savedAccount));
        std::memcpy(savedName, szCharName, sizeof(savedName));
    }
    void TearDown() override {
        std::memcpy(LoginAccount, savedAccount, sizeof(savedAccount));
        std::memcpy(szCharName, savedName, sizeof(savedName));
        // Put back before the base class tears down, so the global no longer points at a
        // connection of the test by then.
        lpConnData = savedData;
        LoopbackTest::TearDown();
    }
    // Reads one framed message from the peer's end and returns it unwrapped. A short read or a
    // failed unwrap gives an empty vector, which the callers catch by checking the size.
    std::vector<BYTE> ReadInner(SOCKET peer) {
        std::vector<BYTE> wire = ReadFramedPumping(peer);
        if (wire.size() < 12) return {};
        // The wrapping adds 8 bytes: an inner message of 396 bytes arrives as 404.
        std::vector<BYTE> inner(wire.size() - 8);
        if (!UnwrapMessage(wire.data(), inner.data())) return {};
        return inner;
    }
};

TEST_F(ClientInfoTest, ReportsTheMachineWithEveryTextEndingInsideItsField) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    lpConnData = c;
    // An account text far longer than its field; a name whose cut would fall inside a character.
    std::memset(LoginAccount, 'a', sizeof(LoginAccount) - 1);
    LoginAccount[sizeof(LoginAccount) - 1] = 0;
    const std::string name = std::string(29, 'n') + "\xC3\xA9\xC3\xA9";
    std::snprintf(szCharName, sizeof(szCharName), "%s", name.c_str());

    ASSERT_EQ(SendClientInfo(), 1);
    const std::vector<BYTE> m = ReadInner(peer);
    // The 8-byte header and the fields of 32, 32, 20, 32, 16 and 256 bytes make 396.
    ASSERT_EQ(m.size(), 396u);
    int32_t size;
    uint32_t code;
    std::memcpy(&size, m.data(), 4);
    std::memcpy(&code, m.data() + 4, 4);
    EXPECT_EQ(size, 396);
    EXPECT_EQ(code, MSG_CLIENT_INFO);
    EXPECT_EQ(Field(m, 8, 32), std::string(31, 'a'));
    // 29 letters and one two-byte character are 31 bytes, which leaves the last byte of the 32 for
    // the end.
    EXPECT_EQ(Field(m, 40, 32), std::string(29, 'n') + "\xC3\xA9") << "never cut inside a character";
    char mac[20] = {};
    GetMacAddressText(mac);
    EXPECT_EQ(Field(m, 72, 20), mac);
    char host[32] = {};
    DWORD length = sizeof(host);
    ASSERT_TRUE(GetComputerNameA(host, &length));
    EXPECT_EQ(Field(m, 92, 32), host);
    EXPECT_EQ(Field(m, 124, 16), "") << "no address echo host is set";
    EXPECT_EQ(Field(m, 140, 256), "") << "no graphics device";
    // The message is zeroed before it is filled.
    for (size_t at : {8u + 32u - 1u, 40u + 32u - 1u, 395u})
        EXPECT_EQ(m[at], 0) << at;
}

TEST_F(ClientInfoTest, EveryBuildOfTheFieldTableSendsItAgainAndNoLinkSendsNothing) {
    // The builds change the field table: it is put back when the test ends.
    struct TableGuard {
        // Both members are initialised before the constructor's body runs, so the copy has its
        // buffer and the count is the one from before the builds.
        std::unique_ptr<sFIELD[]> fields{new sFIELD[FIELD_TABLE_SIZE]};
        int count = FieldCount;
        TableGuard() { std::memcpy(static_cast<void*>(fields.get()), FieldTable, sizeof(FieldTable)); }
        // Runs on a failed ASSERT too, since that returns from the test body.
        ~TableGuard() {
            std::memcpy(static_cast<void*>(FieldTable), fields.get(), sizeof(FieldTable));
            FieldCount = count;
        }
    } table;
    testing_support::ScopedGameDir folder;
    for (const char* f : {"field/zorodive/", "image/dovarada/items/dropitem/", "effect/sky/skyrain/"})
        folder.dir().write(std::string(f) + "sample.smd", "x");
    plat::ForgetPathCache();
    std::strcpy(LoginAccount, "greenhollow");
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    lpConnData = c;
    for (int start = 0; start < 2; ++start) {
        ASSERT_EQ(InitFieldTable(), 1);
        // Takes the message of this build off the link, so the second pass cannot be satisfied by
        // the first one's.
        const std::vector<BYTE> m = ReadInner(peer);
        ASSERT_EQ(m.size(), 396u) << "game start " << start;
        EXPECT_EQ(Field(m, 8, 32), "greenhollow");
    }
    lpConnData = nullptr;
    EXPECT_EQ(SendClientInfo(), 0);
    // Without a link the report is skipped, yet the table set-up itself still succeeds.
    EXPECT_EQ(InitFieldTable(), 1);
}

} // namespace
