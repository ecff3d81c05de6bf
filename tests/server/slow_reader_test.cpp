// A client that stops reading, on a real socket whose peer reads nothing, against the server's
// intake: a request its share of the send ring has no room to answer is refused before anything
// moves; a connection that cannot take a message all the same is closed, and the player's record
// keeps what the server did for him, which his next login brings.
#include "npc_field_fixture.h"

#include "net/send_path.h"
#include "protocol/chat_messages.h"
#include "server/core/slow_readers.h"
#include "server/rules/npc_shop.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace holdings_test {
namespace {

constexpr uint32_t ARMOUR = 0x02020100;
constexpr int32_t ARMOUR_PRICE = 100;

class SlowReaderTest : public NpcFieldTest {
  protected:
    void SetUp() override {
        NpcFieldTest::SetUp();
        armour = DefineItem(ARMOUR, ARMOUR_PRICE);
        keeper = ShopKeeper(kField, 5, kGround, 0, {armour});
    }

    // The purchases the shop's echoes answered, read by a client that reads again.
    static int BoughtAnswers(const std::vector<Message>& got) {
        int n = 0;
        for (const Message& m : got) {
            sSHOP_BUY echo;
            if (CodeOf(m) == MSG_SHOP_BUY && ReadMessage(m.data(), static_cast<int>(m.size()), &echo) &&
                echo.item.info.code == ARMOUR && echo.item.info.price != SHOP_REFUSED_PRICE)
                ++n;
        }
        return n;
    }

    std::string GameLog() { return game.dir().read("game.log"); }

    // The client reads again: everything that waited for it, once its share of the ring has room
    // for the mark that ends what is read.
    std::vector<Message> ReadAgain(Player& pl) {
        constexpr uint32_t MARK = 0x7E7E0003;
        std::vector<Message> got;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            for (Message m = pl.client.ReadAnswer(); !m.empty() && CodeOf(m) != MARK;
                 m = pl.client.ReadAnswer())
                got.push_back(m);
            done = true;
        });
        EXPECT_TRUE(Pump([&] { return AtomicGet(pl.joined.c->pendingSends) == 0 || done; }));
        const Message mark = ScriptedClient::Build(24, MARK);
        EXPECT_EQ(pl.info->lpsmSock->Send(mark.data(), static_cast<int>(mark.size()), 1), 1);
        EXPECT_TRUE(Pump([&] { return done.load(); }));
        reader.join();
        return got;
    }
    static std::vector<Key> Sorted(std::vector<Key> keys) {
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    const sDEF_ITEMINFO* armour = nullptr;
    smUNIT* keeper = nullptr;
};

// Five purchases from a client that has stopped reading with its share of the ring taken (what it
// sends lets a message or so more into its sockets now and then): each is refused as it comes,
// before any gold or item moves; the client, reading again, is served.
TEST_F(SlowReaderTest, APurchaseWhoseAnswerHasNoRoomIsRefusedBeforeAnythingMoves) {
    Player pl = EnterWith("acct", "Hero", 10, {}, 1000);
    ASSERT_NE(pl.info, nullptr);
    ASSERT_FALSE(TalkTo(pl, keeper).empty());
    const int32_t gold = pl.info->nMoney;
    ASSERT_NO_FATAL_FAILURE(StopReading(pl, PENDING_SENDS_PER_CONNECTION));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(BuyFrom(pl, armour, 1)) << i;
    EXPECT_EQ(pl.info->nMoney, gold);
    EXPECT_TRUE(Followed(pl, ARMOUR).empty());
    EXPECT_EQ(AtomicGet(pl.joined.c->pendingRefused), 0) << "no message to it was lost";
    EXPECT_EQ(pl.info->lpsmSock, pl.joined.c) << "it stays connected";

    // It reads what waited for it, and is served again: the purchase and its answer.
    EXPECT_EQ(BoughtAnswers(ReadAgain(pl)), 0);
    EXPECT_TRUE(BuyFrom(pl, armour, 1));
    EXPECT_EQ(BoughtAnswers(Drain(pl.joined)), 1);
    EXPECT_EQ(pl.info->nMoney, gold - ARMOUR_PRICE);
    const std::vector<Key> bought = Followed(pl, ARMOUR);
    EXPECT_EQ(bought.size(), 1u);
    Leave(pl);
    const Holding kept = RecordOn("Hero");
    EXPECT_EQ(kept.gold, gold - ARMOUR_PRICE);
    EXPECT_EQ(kept.items, bought);
}

// A client that stopped reading with room in its share buys five pieces of armour (and sells one of
// them back): their answers wait, and the server's messages that follow take the rest of its share.
// A whisper from another player is one message too many: the connection closes, and the record it
// leaves holds the purchases and the gold they took, as the next login shows.
TEST_F(SlowReaderTest, AConnectionThatCannotTakeAMessageClosesAndTheRecordKeepsWhatHappened) {
    const struct {
        const char* id;
        const char* name;
        int sold;
    } cases[] = {{"acct1", "Buyer", 0}, {"acct2", "Seller", 1}};
    Player other = EnterWith("talker", "Talker", 10, {}, 100);
    ASSERT_NE(other.info, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player pl = EnterWith(c.id, c.name, 10, {}, 1000);
        ASSERT_NE(pl.info, nullptr);
        ASSERT_FALSE(TalkTo(pl, keeper).empty());
        ASSERT_NO_FATAL_FAILURE(StopReading(pl, 1));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(BuyFrom(pl, armour, 1)) << i;
        EXPECT_EQ(pl.info->nMoney, 1000 - 5 * ARMOUR_PRICE);
        std::vector<Key> kept = Followed(pl, ARMOUR);
        ASSERT_EQ(kept.size(), 5u);
        int32_t gold = 1000 - 5 * ARMOUR_PRICE;
        for (int i = 0; i < c.sold; ++i) {
            const sITEMINFO piece = Info(ARMOUR, kept.back().serial, kept.back().checksum);
            ASSERT_TRUE(SellTo(pl, piece));
            gold += ShopSalePrice(ARMOUR_PRICE, piece.durability, piece.maxDurability);
            kept.pop_back();
        }
        EXPECT_EQ(pl.info->nMoney, gold);
        ASSERT_NO_FATAL_FAILURE(QueueFor(pl, PENDING_SENDS_PER_CONNECTION));
        EXPECT_EQ(pl.info->lpsmSock, pl.joined.c);

        uint8_t line[CHAT_LINE_MAX_SIZE];
        const int size =
            MakeChatLine(line, MSG_CHAT, (std::string("/:") + c.name + " are you there?").c_str());
        EXPECT_TRUE(Send(other, Message(line, line + size)));
        EXPECT_TRUE(Pump([&] { return pl.info->lpsmSock == nullptr; })) << "still connected";
        EXPECT_TRUE(SeesEnd(pl.joined.s));
        EXPECT_NE(GameLog().find(std::string("Name( ") + c.name +
                                 " ) closed: 1 messages to 127.0.0.1 could "
                                 "not be sent"),
                  std::string::npos)
            << GameLog();
        Drain(other.joined);

        const Holding written = RecordOn(c.name);
        EXPECT_EQ(written.gold, gold);
        EXPECT_EQ(Sorted(written.items), kept);
        Player again = Enter(c.id, c.name);
        ASSERT_NE(again.info, nullptr);
        EXPECT_EQ(Cached(again).gold, gold);
        EXPECT_EQ(Sorted(Cached(again).items), kept);
        EXPECT_EQ(Followed(again, ARMOUR), kept);
        Leave(again);
    }
    Leave(other);
}

} // namespace
} // namespace holdings_test
