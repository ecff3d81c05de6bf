#include "protocol/link_messages.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

Bytes LinkBytes(const Bytes& m, size_t offset, size_t length) {
    return Bytes(m.begin() + static_cast<std::ptrdiff_t>(offset),
                 m.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// The greeting: 24 bytes, the busy count at +8, the lowest client version at +12.
TEST(LinkMessagesLayoutTest, PacksTheGreetingByteForByte) {
    const Bytes expected = {0x18, 0, 0, 0, 0x8A, 0, 0x47, 0x48, 0x20, 0x03, 0, 0,
                            0xA7, 0, 0, 0, 0,    0, 0,    0,    0,    0,    0, 0};
    EXPECT_EQ(BytesOf(MakeDataState(800, 167)), expected);
}

// The link values: 24 bytes, the value at +12.
TEST(LinkMessagesLayoutTest, PacksTheLinkValuesByteForByte) {
    struct Case {
        sLINK_VALUE message;
        Bytes bytes;
    } cases[] = {
        {MakeClientReady(1),
         {0x18, 0, 0, 0, 0x8C, 0, 0x47, 0x48, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {MakeNetMode(-2),
         {0x18, 0, 0, 0, 0xE0, 0, 0x47, 0x48, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
        {MakeQuitNotice(0x01020304),
         {0x18, 0, 0, 0, 0x11, 0x80, 0x47, 0x48, 0, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BytesOf(c.message), c.bytes);
}

// The link check: the link values' 24 bytes with the id at +12, then the 16-byte session key.
TEST(LinkMessagesLayoutTest, PacksTheLinkCheckWithItsSessionKeyByteForByte) {
    uint8_t key[SESSION_KEY_SIZE];
    for (int i = 0; i < SESSION_KEY_SIZE; ++i)
        key[i] = static_cast<uint8_t>(0xA0 + i);
    const Bytes head = {0x28, 0, 0, 0, 0x10, 0x80, 0x47, 0x48, 0, 0, 0, 0,
                        4,    3, 2, 1, 0,    0,    0,    0,    0, 0, 0, 0};
    Bytes withKey = head;
    withKey.insert(withKey.end(), key, key + SESSION_KEY_SIZE);
    EXPECT_EQ(BytesOf(MakeLinkCheck(0x01020304, key)), withKey);
    Bytes withoutKey = head;
    withoutKey.resize(LINK_CHECK_SIZE, 0);
    EXPECT_EQ(BytesOf(MakeLinkCheck(0x01020304, nullptr)), withoutKey);
}

// The two 52-byte texts: the link kind at +12 or the version at +16, the text from +20.
TEST(LinkMessagesLayoutTest, PacksTheLinkInfoAndTheCharacterRequestByteForByte) {
    Bytes info(52, 0);
    const Bytes infoHead = {0x34, 0, 0, 0, 0xE7, 0, 0x47, 0x48, 0,   0,   0,  0,
                            2,    0, 0, 0, 0,    0, 0,    0,    '1', '.', '2'};
    std::copy(infoHead.begin(), infoHead.end(), info.begin());
    EXPECT_EQ(BytesOf(MakeLinkInfo(2, "1.2")), info);

    Bytes version(52, 0);
    const Bytes versionHead = {0x34, 0, 0, 0, 0x82, 0,    0x47, 0x48, 0,   0,   0,   0,
                               0,    0, 0, 0, 0x89, 0x27, 0,    0,    'H', 'e', 'r', 'o'};
    std::copy(versionHead.begin(), versionHead.end(), version.begin());
    EXPECT_EQ(BytesOf(MakeClientVersion(10121, "Hero")), version);

    EXPECT_EQ(std::string(MakeClientVersion(1, std::string(40, 'n').c_str()).name), std::string(31, 'n'));
    EXPECT_EQ(MakeLinkInfo(1, nullptr).host[0], '\0');
}

// The own character's information: 504 bytes, the block at +8, the id at +472, the position at
// +476, 16 zero bytes at the end.
TEST(LinkMessagesLayoutTest, PlacesEveryFieldOfTheCharacterInformation) {
    smUNITINFO info{};
    std::strcpy(info.szName, "Hero");
    info.level = 90;
    const Bytes m = BytesOf(MakeCharInfo(info, 0x11223344, 5, 6, 7));
    ASSERT_EQ(m.size(), 504u);
    EXPECT_EQ(LinkBytes(m, 0, 8), (Bytes{0xF8, 0x01, 0, 0, 0x32, 0, 0x47, 0x48}));
    EXPECT_EQ(LinkBytes(m, 8, 464), BytesOf(info));
    EXPECT_EQ(LinkBytes(m, 472, 16), (Bytes{0x44, 0x33, 0x22, 0x11, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0}));
    EXPECT_EQ(LinkBytes(m, 488, 16), Bytes(16, 0));
}

// The machine report: 396 bytes, the account at +8 and the character at +40, the rest the
// client's to fill.
TEST(LinkMessagesLayoutTest, PacksTheClientInformationsNames) {
    const Bytes m = BytesOf(MakeClientInfo("acct", "Hero"));
    ASSERT_EQ(m.size(), 396u);
    EXPECT_EQ(LinkBytes(m, 0, 8), (Bytes{0x8C, 0x01, 0, 0, 0x01, 0, 0x32, 0x60}));
    EXPECT_EQ(LinkBytes(m, 8, 5), (Bytes{'a', 'c', 'c', 't', 0}));
    EXPECT_EQ(LinkBytes(m, 40, 5), (Bytes{'H', 'e', 'r', 'o', 0}));
    EXPECT_EQ(LinkBytes(m, 72, 324), Bytes(324, 0));
}

} // namespace
