// The own personal shop's messages against the scripted peer: the contents packed up to their
// limit, the title that opens the shop and the empty one that closes it, the contents sent to each
// viewer, and the signs of other players' shops kept within their field.
#include "messages/pshop_messages.h"

#include "base/string_utils.h"
#include "items/personal_shop.h"
#include "net/links_fixture.h"
#include "net/message_families.h"
#include "messages/trade_requests.h"
#include "support/guards.h"
#include "support/message_bytes.h"
#include "world/run_length.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedBytes;

// Contents whose first `literal` bytes after the owner's id are not zero.
std::unique_ptr<sPERSONAL_SHOP_DATA> ContentsWith(int literal) {
    // Cleared as raw bytes, padding included, because the struct is later packed and compared byte
    // by byte.
    auto data = std::make_unique<sPERSONAL_SHOP_DATA>();
    std::memset(static_cast<void*>(data.get()), 0, sizeof *data);
    auto* bytes = reinterpret_cast<uint8_t*>(data.get());
    // The values run from 1 to 200 and then repeat, so none is zero and neighbours differ. This
    // leaves the packer no runs in this part, and a larger literal gives longer packed contents.
    // literal + 4 must stay within the struct.
    for (int i = 0; i < literal; ++i)
        bytes[4 + i] = static_cast<uint8_t>(1 + i % 200);
    data->ownerId = 4242;
    return data;
}
// Reads a word of the message kept for viewers: the size at 0, the code at 4 and the shop owner's
// id at 8.
int32_t ShopWord(int offset) {
    int32_t value;
    std::memcpy(&value, ShopDataBuffer + offset, 4);
    return value;
}
// Packs into a scratch buffer to learn the length, without touching ShopDataBuffer.
int PackedLength(const sPERSONAL_SHOP_DATA& data) {
    std::vector<uint8_t> out(GetRLEPackedBound(static_cast<int>(sizeof data)));
    return EncodeRLE(&data, out.data(), static_cast<int>(sizeof data));
}

class PersonalShopMessagesTest : public LinksTest {
  protected:
    ScopedBytes<decltype(ShopDataBuffer)> buffer{ShopDataBuffer};
    // A member, because PlayStagePair keeps a pointer to it while the test runs.
    sFIELD field{};
    // Raised for each link check, so a second TakenOn call cannot mistake an earlier check for its
    // own.
    int marker = 0;

    void SetUp() override {
        LinksTest::SetUp();
        std::snprintf(PlayerUnit->smCharInfo.szName, sizeof PlayerUnit->smCharInfo.szName, "%s", "Maren");
        std::memset(ShopDataBuffer, 0, sizeof ShopDataBuffer);
        // Different addresses give the links separate connections, which lets TakenOn tell on
        // which one a message came.
        Configure("127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4");
        ASSERT_NE(ConnectServerLinks(), nullptr);
        ASSERT_TRUE(PumpUntilDispatched(MSG_DATA_STATE, 4));
        field.ServerKind = 1; // a field whose server is the Main link
        PlayStagePair.field[0] = &field;
        ASSERT_NE(GetAreaConnection(), nullptr);
    }

    // Returns the messages with this code that the peer has received on the link since the test
    // began, not since the last call. A link check with a unique value goes out last; once the
    // peer has it, what was sent earlier on that connection has arrived too, and the check shows
    // the peer's number for the connection.
    std::vector<PeerMessage> TakenOn(smCONNECTION* link, uint32_t code) {
        const int value = 0x7D000000 + ++marker;
        // Without a sent check the connection cannot be identified, so the result is empty.
        if (!SendLinkCheck(value, link)) return {};
        int number = -1;
        PumpUntil([&] {
            for (const PeerMessage& m : peer->Received())
                if (m.Code() == MSG_LINK_CHECK && m.Word(12) == value) number = m.connection;
            return number >= 0;
        });
        std::vector<PeerMessage> out;
        for (const PeerMessage& m : peer->Received())
            if (m.connection == number && m.Code() == code) out.push_back(m);
        return out;
    }
    // Hands the message straight to the trade handler as if it had come on the Main link, with no
    // round trip through the peer.
    static void Dispatch(const Bytes& m) {
        RecvTradeMessage(lpConnMain, m.data(), static_cast<int>(m.size()));
    }
};

TEST_F(PersonalShopMessagesTest, ContentsPackingToExactly4000BytesOpenTheShopAndOneMoreDoNot) {
    int fits = 0, over = 0;
    // Searches for the contents instead of fixing their length, since the packed length depends on
    // the packer; it stops once both lengths are found.
    for (int literal = 3700; literal < 4100 && !(fits && over); ++literal) {
        const int length = PackedLength(*ContentsWith(literal));
        if (length == PSHOP_DATA_LIMIT) fits = literal;
        if (length == PSHOP_DATA_LIMIT + 1) over = literal;
    }
    ASSERT_TRUE(fits && over) << "contents of both lengths exist";
    // The contents that are too long go first, while ShopDataBuffer still holds the zeros from
    // SetUp; after a success the check for an empty buffer would mean nothing.
    EXPECT_EQ(PreparePersonalShopData(ContentsWith(over).get()), 0);
    EXPECT_EQ(ShopWord(0), 0) << "nothing is kept for the viewers";
    EXPECT_EQ(OpenPersonalShop("Cheap", ContentsWith(over).get()), 0);
    EXPECT_EQ(PlayerUnit->shopTitleHash, 0);

    ASSERT_EQ(PreparePersonalShopData(ContentsWith(fits).get()), 1);
    // The stored size counts 48 bytes besides the packed contents, so it is 4048 at the limit.
    EXPECT_EQ(ShopWord(0), PSHOP_DATA_LIMIT + 48);
    EXPECT_EQ(static_cast<uint32_t>(ShopWord(4)), MSG_PSHOP_DATA);
    EXPECT_EQ(ShopWord(8), static_cast<int32_t>(kOwnId));
}

TEST_F(PersonalShopMessagesTest, TheTitleOpensTheShopAndEachViewerGetsTheContents) {
    const std::string title = "Rings and runes";
    ASSERT_EQ(OpenPersonalShop(title.c_str(), ContentsWith(40).get()), 1);
    EXPECT_STREQ(PlayerUnit->shopSignText, "Maren: Rings and runes");
    // A hash other than 0 marks the shop as open; closing sets it back to 0.
    EXPECT_EQ(PlayerUnit->shopTitleHash, static_cast<int32_t>(GetNameHash(title.c_str())));
    const std::vector<PeerMessage> titles = TakenOn(GetAreaConnection(), MSG_PSHOP_TITLE);
    ASSERT_EQ(titles.size(), 1u);
    ASSERT_EQ(titles[0].bytes.size(), static_cast<size_t>(PSHOP_TITLE_SIZE));
    EXPECT_EQ(titles[0].Word(8), PlayerUnit->shopTitleHash);
    EXPECT_EQ(titles[0].Word(12), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(titles[0].bytes.data() + 16)), title);

    // The request names the shop's owner at 8 and the viewer at 16; the answer carries that
    // viewer, 777, at 12.
    Bytes view = Message(MSG_PSHOP_VIEW, 24);
    Put(view, 8, static_cast<int32_t>(kOwnId));
    Put(view, 16, 777);
    Dispatch(view);
    const std::vector<PeerMessage> sent = TakenOn(GetAreaConnection(), MSG_PSHOP_DATA);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Word(12), 777) << "the asker";
    EXPECT_EQ(sent[0].Word(8), static_cast<int32_t>(kOwnId));
    auto back = std::make_unique<sPERSONAL_SHOP_DATA>();
    int produced = 0;
    // The output limit is the size of the struct, so contents that unpack to more cannot write
    // past it.
    ASSERT_GT(DecodeRLELimit(sent[0].bytes.data() + PSHOP_DATA_HEADER,
                             static_cast<int>(sent[0].bytes.size()) - PSHOP_DATA_HEADER, back.get(),
                             static_cast<int>(sizeof *back), &produced),
              0);
    EXPECT_EQ(std::memcmp(back.get(), ContentsWith(40).get(), sizeof *back), 0);

    EXPECT_EQ(SendShopClose(), 1);
    EXPECT_EQ(PlayerUnit->shopTitleHash, 0);
    EXPECT_EQ(PlayerUnit->shopSignText[0], 0);
    const std::vector<PeerMessage> closes = TakenOn(GetAreaConnection(), MSG_PSHOP_TITLE);
    // TakenOn counts from the start of the test, so the title that opened the shop is still there
    // and the closing one is at index 1.
    ASSERT_EQ(closes.size(), 2u);
    // Skips the size and the code; a zero hash and an empty title are what close the shop for the
    // server.
    for (size_t i = 8; i < closes[1].bytes.size(); ++i)
        ASSERT_EQ(closes[1].bytes[i], 0) << "all zero after the code, at " << i;

    Dispatch(view);
    // The one message is the answer sent before the shop closed.
    EXPECT_EQ(TakenOn(GetAreaConnection(), MSG_PSHOP_DATA).size(), 1u) << "a closed shop answers no viewer";
}

TEST_F(PersonalShopMessagesTest, ClosingWithoutAnAreaLinkStillTakesTheSignDown) {
    // The open state is set by hand, so the test needs no earlier send.
    PlayerUnit->shopTitleHash = 5;
    std::snprintf(PlayerUnit->shopSignText, sizeof PlayerUnit->shopSignText, "%s", "Maren: old");
    // Without a field there is no area connection, so SendShopClose returns 0 but still has to
    // clear the local state.
    PlayStagePair.field[0] = nullptr;
    ASSERT_EQ(GetAreaConnection(), nullptr);
    EXPECT_EQ(SendShopClose(), 0);
    EXPECT_EQ(PlayerUnit->shopTitleHash, 0);
    EXPECT_EQ(PlayerUnit->shopSignText[0], 0);
}

TEST_F(PersonalShopMessagesTest, SignsAreKeptWithinTheirFieldAndOnlyForOpenShops) {
    smUNIT& seller = OtherUnits[0];
    seller.Init();
    seller.inUse = 1;
    seller.serverId = 31;
    // A name that fills its field makes the sign depend on the field's size rather than on a
    // terminator.
    std::memset(seller.smCharInfo.szName, 'N', sizeof seller.smCharInfo.szName); // no terminator
    struct Case {
        const char* name;
        int32_t id, hash;
        int textBytes; // title bytes sent, none of them zero
        bool shown;
    } cases[] = {
        {"an open shop's short title", 31, 9, 10, true},
        {"a title filling its whole field", 31, 9, PSHOP_TITLE_TEXT, true},
        {"a character without a shop", 31, 0, 10, false},
        {"an unknown character", 32, 9, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one seller, so the hash and the sign are set anew, or a sign from an
        // earlier case would count as shown.
        seller.shopTitleHash = c.hash;
        seller.shopSignText[0] = 0;
        // The message ends with its last title byte and holds no terminator, so the handler has to
        // take the title's length from the message size.
        Bytes sign = Message(MSG_PSHOP_SIGN, 16 + c.textBytes);
        Put(sign, 12, c.id);
        std::memset(sign.data() + 16, 'T', static_cast<size_t>(c.textBytes));
        Dispatch(sign);
        if (!c.shown) {
            EXPECT_EQ(seller.shopSignText[0], 0);
            continue;
        }
        // The search stops at the end of the field; a sign without a terminator gives the full
        // field size and fails the next check.
        const size_t length = strnlen(seller.shopSignText, sizeof seller.shopSignText);
        ASSERT_LT(length, sizeof seller.shopSignText) << "terminated";
        // The full name comes first, without a terminator inside it, and the colon follows
        // directly after its last byte.
        EXPECT_EQ(std::string(seller.shopSignText, sizeof seller.smCharInfo.szName),
                  std::string(sizeof seller.smCharInfo.szName, 'N'));
        EXPECT_EQ(seller.shopSignText[sizeof seller.smCharInfo.szName], ':');
    }
}

} // namespace
} // namespace net_test
