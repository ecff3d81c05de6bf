// The warehouse from the server against the scripted peer: the record the save builds, cut into
// parts as the server sends it, gathered, checked and opened; the parts that cannot be placed;
// and the block sent back when the window closes.
#include "messages/warehouse_messages.h"

#include "base/input_state.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/trade_family.h"
#include "net/links_fixture.h"
#include "net/message_codes.h"
#include "net/message_families.h"
#include "protocol/warehouse_notes.h"
#include "support/guards.h"
#include "support/message_bytes.h"
#include "support/warehouse_guard.h"
#include "world/char_record.h"
#include "world/record_fixture.h"
#include "world/run_length.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// These tests feed warehouse records to the client's receive path and check what the window then
// holds. A record is built by the client's own save function, cut into messages and dispatched;
// the parts gather in WarehouseReception, and a complete, valid record fills
// WarehouseWindow::block and opens the window. What the client sends in return is read from the
// scripted peer. The fixture needs its links connected before a test starts, since opening and
// closing the window both send messages.
constexpr uint32_t kArmour = 0x02010100;
// A part is 56 bytes of header, the chunk, then 200 bytes of trailer, so a 288 byte chunk makes a
// 544 byte message.
constexpr int kPartHeader = 56, kPartTrailer = 200;

class WarehouseMessagesTest : public LinksTest {
  protected:
    record_test::RecordGlobals globals;
    testing_support::WarehouseGuard warehouse;
    ScopedValue<int32_t> inventoryOpen{InventoryWindow::isOpen, 0};
    ScopedBytes<decltype(MessageRows)> rows{MessageRows};
    int marker = 0;

    void SetUp() override {
        // The base fixture is set up first, then the player's values, and only then the links, so
        // the player is in place before messages are handled.
        LinksTest::SetUp();
        PlayerUnit = globals.player.get();
        PlayerUnit->serverId = kOwnId;
        PlayerInfo->weightLimit = 1000;
        PlayerInfo->money = 40000;
        std::memset(MessageRows, 0, sizeof MessageRows);
        Configure("127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4");
        ASSERT_NE(ConnectServerLinks(), nullptr);
        ASSERT_TRUE(PumpUntilDispatched(MSG_DATA_STATE, 4));
        QuitSaveSent = 0;
    }

    // The server's stored warehouse as a whole record: what the save built when it was last sent.
    static std::vector<BYTE> RecordOf(sWAREHOUSE* block) {
        // The totals are made to agree with the block before the save runs: carried gold plus the
        // block's gold field, which includes WAREHOUSE_MONEY_OFFSET. The cast comes before the
        // addition so that the sum is made in 64 bits.
        WarehouseTotals.ownGold = PlayerUnit->smCharInfo.money;
        WarehouseTotals.total = static_cast<int64_t>(PlayerUnit->smCharInfo.money) + block->gold;
        std::vector<BYTE> record(WAREHOUSE_MESSAGE_MAX);
        // Given a buffer, the save leaves the finished record in it. The first four bytes hold the
        // record's length, and the buffer is cut down to that.
        EXPECT_EQ(SendWarehouseData(block, record.data()), 1);
        int32_t length;
        std::memcpy(&length, record.data(), 4);
        record.resize(static_cast<size_t>(length));
        return record;
    }
    // The record in parts of at most 7936 bytes, each its own message.
    static std::vector<Bytes> PartsOf(const std::vector<BYTE>& record) {
        const int length = static_cast<int>(record.size());
        const int count = GetWarehousePartCount(length);
        std::vector<Bytes> parts;
        // A record of 20000 bytes would give chunks of 7936, 7936 and 4128 at indexes 0, 1 and 2.
        // The count comes from the client's own function and is 0 for a record that fits one
        // chunk, though the loop still makes one part.
        for (int index = 0, at = 0; at < length; ++index, at += WAREHOUSE_PART_CHUNK) {
            const int chunk = length - at < WAREHOUSE_PART_CHUNK ? length - at : WAREHOUSE_PART_CHUNK;
            Bytes m = Message(MSG_WAREHOUSE_DATA, chunk + kPartHeader + kPartTrailer);
            // The words of the header are the index at 8, the count at 12, the chunk length at 16
            // and the carried gold at 20.
            Put(m, 8, index);
            Put(m, 12, count);
            Put(m, 16, chunk);
            Put(m, 20, PlayerUnit->smCharInfo.money);
            std::memcpy(m.data() + kPartHeader, record.data() + at, static_cast<size_t>(chunk));
            parts.push_back(m);
        }
        return parts;
    }
    // Calls the receive function directly, as if the message had come in on lpConnData, so a test
    // can check the result as soon as this returns.
    static void Dispatch(const Bytes& m) {
        RecvItemMessage(lpConnData, m.data(), static_cast<int>(m.size()));
    }

    // A warehouse of dense items on three pages: several parts once packed.
    static std::unique_ptr<sWAREHOUSE> SampleBlock() {
        auto block = std::make_unique<sWAREHOUSE>();
        for (int i = 0; i < 60; ++i) {
            // A page has 100 slots, so the three groups of twenty fill slots 0 to 19, 200 to 219
            // and 400 to 419. The item at 120 stands alone on the second page, which lets a test
            // check how slots map to pages.
            const int slot = (i / 20) * 200 + i % 20;
            block->items[slot] = record_test::MakeDenseItem(kArmour, 7000 + i, i);
            block->items[slot].x = 21 + 22 * (i % 9);
        }
        block->items[120] = record_test::MakeDenseItem(kArmour, 7100, 3);
        // The gold field is kept with WAREHOUSE_MONEY_OFFSET added; a player would see 12345.
        block->gold = 12345 + WAREHOUSE_MONEY_OFFSET;
        return block;
    }

    // Sends a check message on the link and pumps until the peer has it. Messages of one link
    // arrive in order, so whatever was sent before it has arrived too. The marker makes each value
    // new, which keeps an earlier check from being taken for this one. Returns the peer's number
    // for the connection, or -1 on failure.
    int Flush(smCONNECTION* link) {
        const int value = 0x7C000000 + ++marker;
        if (!SendLinkCheck(value, link)) return -1;
        int number = -1;
        PumpUntil([&] {
            for (const PeerMessage& m : peer->Received())
                if (m.Code() == MSG_LINK_CHECK && m.Word(12) == value) number = m.connection;
            return number >= 0;
        });
        return number;
    }
    // Lists the messages with this code that the peer has received on the link so far. Nothing is
    // removed, so a later call returns the earlier ones again.
    std::vector<PeerMessage> TakenOn(smCONNECTION* link, uint32_t code) {
        const int number = Flush(link);
        std::vector<PeerMessage> out;
        for (const PeerMessage& m : peer->Received())
            if (m.connection == number && m.Code() == code) out.push_back(m);
        return out;
    }
};

TEST_F(WarehouseMessagesTest, ARecordInPartsOpensTheWarehouseWithWhatWasStored) {
    auto stored = SampleBlock();
    const std::vector<Bytes> parts = PartsOf(RecordOf(stored.get()));
    ASSERT_GT(parts.size(), 2u);
    // Every part but the last must leave the window closed; the last one alone completes the
    // record.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        Dispatch(parts[i]);
        EXPECT_EQ(WarehouseWindow::isOpen, 0) << "part " << i;
    }
    Dispatch(parts.back());
    ASSERT_EQ(WarehouseWindow::isOpen, 1);
    EXPECT_EQ(WarehouseWindow::page, 0);
    EXPECT_EQ(WarehouseReception.partCount, 0);
    EXPECT_EQ(WarehouseWindow::items[1][20].info.serial, 7100) << "slot 120 is slot 20 of the second page";
    EXPECT_EQ(WarehouseWindow::block.items[120].info.serial, 7100) << "one block, two views";
    // The same gold is seen in two forms: GetWarehouseGold takes the offset off, while
    // ReceivedWarehouseGold and the totals keep it.
    EXPECT_EQ(GetWarehouseGold(), 12345);
    EXPECT_EQ(ReceivedWarehouseGold, 12345 + WAREHOUSE_MONEY_OFFSET);
    EXPECT_EQ(WarehouseTotals.total, 40000 + 12345 + WAREHOUSE_MONEY_OFFSET);
    EXPECT_NE(WarehouseWindow::inventoryBackup, nullptr) << "the bag is copied at opening";
    // Opening sends the server one notice with the player's field number, the opened state and the
    // carried gold.
    const std::vector<PeerMessage> states = TakenOn(lpConnData, 0x48470109);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].Word(8), GetPlayerFieldNumber());
    EXPECT_EQ(states[0].Word(12), 1) << "opened";
    EXPECT_EQ(states[0].Word(16), 40000);
}

TEST_F(WarehouseMessagesTest, ALatePartZeroClearsWhatTheEarlierPartsStored) {
    auto stored = SampleBlock();
    std::vector<Bytes> parts = PartsOf(RecordOf(stored.get()));
    parts.resize(3);
    // Three parts of a record said to have three.
    for (Bytes& part : parts)
        Put(part, 12, 3);
    // All three parts arrive, but part 0 comes last. It starts a new transfer, so parts 1 and 2 no
    // longer count and the window stays closed.
    Dispatch(parts[1]);
    Dispatch(parts[2]);
    Dispatch(parts[0]);
    EXPECT_EQ(WarehouseWindow::isOpen, 0);
    // Offset 7936 + 100 = 8036 lies inside the area that part 1 had filled.
    EXPECT_EQ(WarehouseReception.buffer[WAREHOUSE_PART_CHUNK + 100], 0) << "part 1's bytes are gone";
    EXPECT_EQ(WarehouseReception.partCount, 1) << "counting starts again at part 0";
}

TEST_F(WarehouseMessagesTest, RecordsThatDoNotCheckOutLeaveTheWarehouseAsItWas) {
    auto stored = SampleBlock();
    const std::vector<BYTE> good = RecordOf(stored.get());
    struct Case {
        const char* name;
        int offset;
        int32_t value;
    } cases[] = {
        {"a sum that does not match", 8, 0x1234},
        {"a packed length past what arrived", 44, WAREHOUSE_MESSAGE_MAX},
        {"a negative packed length", 44, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> record = good;
        // Each case changes one word in a copy of the good record: the sum at 8 or the packed
        // length at 44.
        std::memcpy(record.data() + c.offset, &c.value, 4);
        // The odd value 77 marks the block. It would be lost if the record were written into the
        // window before its checks had passed.
        WarehouseWindow::block.items[0].inUse = 77;
        for (const Bytes& part : PartsOf(record))
            Dispatch(part);
        EXPECT_EQ(WarehouseWindow::isOpen, 0);
        EXPECT_EQ(WarehouseWindow::block.items[0].inUse, 77) << "nothing changed";
        EXPECT_EQ(WarehouseReception.partCount, 0);
    }
}

TEST_F(WarehouseMessagesTest, PartsThatCannotBePlacedDropTheTransfer) {
    auto stored = SampleBlock();
    const std::vector<Bytes> parts = PartsOf(RecordOf(stored.get()));
    struct Case {
        const char* name;
        int32_t index, length;
        int messageSize; // 0: the part's own
    } cases[] = {
        {"ending past the buffer", 49, WAREHOUSE_PART_CHUNK, 0},
        {"a negative index", -1, 100, 0},
        {"a negative length", 1, -1, 0},
        {"longer than its message", 1, WAREHOUSE_PART_CHUNK, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good part 0 comes first, so the count of 1 falling to 0 shows that the bad part ended
        // a running transfer.
        Dispatch(parts[0]);
        ASSERT_EQ(WarehouseReception.partCount, 1);
        Bytes bad = parts[1];
        Put(bad, 8, c.index);
        Put(bad, 16, c.length);
        if (c.messageSize) {
            bad.resize(static_cast<size_t>(c.messageSize));
            // The size word is shortened together with the bytes, so the message agrees with
            // itself and just the chunk length of 7936 exceeds its 600 bytes.
            Put(bad, 0, c.messageSize);
        }
        Dispatch(bad);
        EXPECT_EQ(WarehouseReception.partCount, 0);
        EXPECT_EQ(WarehouseWindow::isOpen, 0);
    }
}

TEST_F(WarehouseMessagesTest, AShortRecordTravelsAsOnePartCountedZeroAndOpensAtOnce) {
    auto stored = std::make_unique<sWAREHOUSE>();
    stored->items[4] = record_test::MakeItem(kArmour, "Plate", 9001, 4);
    stored->gold = WAREHOUSE_MONEY_OFFSET;
    const std::vector<Bytes> parts = PartsOf(RecordOf(stored.get()));
    ASSERT_EQ(parts.size(), 1u);
    // The lowest byte of the count word is enough here. A count of 0 tells the receiver that no
    // further parts follow.
    EXPECT_EQ(parts[0][12], 0) << "part count 0";
    Dispatch(parts[0]);
    ASSERT_EQ(WarehouseWindow::isOpen, 1);
    EXPECT_EQ(WarehouseWindow::items[0][4].info.serial, 9001);
}

// The stored block is what a client sent back when it closed the window, each item with the icon
// handle of that client's process; opened in another, the item is drawn with this one's icon (it
// showed as an empty box in the bag once taken out).
TEST_F(WarehouseMessagesTest, StoredItemsOpenWithoutTheIconHandlesOfTheClientThatStoredThem) {
    auto stored = std::make_unique<sWAREHOUSE>();
    stored->items[4] = record_test::MakeItem(kArmour, "Plate", 9001, 4);
    stored->items[4].image = 4242; // a handle of the process that put it in
    stored->gold = WAREHOUSE_MONEY_OFFSET;
    // The record fits one part, so the first element is all of it; the temporary vector lives
    // until the call has finished.
    Dispatch(PartsOf(RecordOf(stored.get()))[0]);
    ASSERT_EQ(WarehouseWindow::isOpen, 1);
    EXPECT_EQ(WarehouseWindow::items[0][4].info.serial, 9001);
    EXPECT_EQ(WarehouseWindow::items[0][4].image, 0u) << "the stored icon handle came with the item";
}

TEST_F(WarehouseMessagesTest, AnEmptyWarehouseOpensWithNoGoldAndItsWeightWord) {
    Bytes m = Message(MSG_WAREHOUSE_DATA, kPartHeader + 288 + kPartTrailer);
    Put(m, 8, 0);
    Put(m, 12, 0);
    Put(m, 16, 288);
    // An item left over from before shows that opening an empty warehouse also clears the old
    // contents.
    WarehouseWindow::block.items[3].inUse = 1;
    Dispatch(m);
    ASSERT_EQ(WarehouseWindow::isOpen, 1);
    EXPECT_EQ(WarehouseWindow::block.items[3].inUse, 0);
    // No gold is stored as the bare offset, which GetWarehouseGold turns into 0.
    EXPECT_EQ(WarehouseWindow::block.gold, WAREHOUSE_MONEY_OFFSET);
    EXPECT_EQ(WarehouseWindow::block.weightUsed, EMPTY_WAREHOUSE_WEIGHT);
    EXPECT_EQ(GetWarehouseGold(), 0);
}

TEST_F(WarehouseMessagesTest, ARecordCompletedWhileAnotherWindowIsOpenIsDropped) {
    auto stored = std::make_unique<sWAREHOUSE>();
    stored->gold = WAREHOUSE_MONEY_OFFSET;
    const std::vector<Bytes> parts = PartsOf(RecordOf(stored.get()));
    int32_t* windows[] = {&TradeWindow::isOpen, &PersonalShopWindow::isOpen, &PersonalShopViewWindow::isOpen};
    for (int32_t* open : windows) {
        *open = 1;
        // The single part completes the record while the other window's flag is set. The flag is
        // cleared again before the checks, so that a failure cannot carry it into the next round.
        Dispatch(parts[0]);
        *open = 0;
        EXPECT_EQ(WarehouseWindow::isOpen, 0);
        EXPECT_EQ(WarehouseWindow::inventoryBackup, nullptr);
    }
}

TEST_F(WarehouseMessagesTest, WhatTheWindowSendsBackAtClosingIsWhatOpensNextTime) {
    auto stored = SampleBlock();
    for (const Bytes& part : PartsOf(RecordOf(stored.get())))
        Dispatch(part);
    ASSERT_EQ(WarehouseWindow::isOpen, 1);
    // The result is not needed; the call waits until the opening notice has reached the peer.
    TakenOn(lpConnData, 0x48470109);
    // Gold goes in and an item goes out.
    PlayerInfo->money -= 1000;
    // The 1000 taken from the carried gold goes into the warehouse, so 12345 becomes 13345, the
    // amount expected after reopening.
    ASSERT_EQ(ChangeWarehouseGold(1000), 1);
    WarehouseWindow::block.items[120] = sITEM{};
    ASSERT_EQ(WarehouseWindow::Close(), 1);
    EXPECT_EQ(WarehouseWindow::isOpen, 0);
    EXPECT_EQ(WarehouseWindow::closedByButton, 1);
    EXPECT_EQ(WarehouseWindow::warehouseChanged, 0);
    EXPECT_EQ(WarehouseWindow::inventoryBackup, nullptr) << "saved: the copy is no longer needed";

    const std::vector<PeerMessage> sent = TakenOn(lpConnData, MSG_WAREHOUSE_DATA);
    ASSERT_FALSE(sent.empty());
    std::vector<Bytes> echoed;
    for (const PeerMessage& m : sent)
        echoed.push_back(m.bytes);
    const sWAREHOUSE expected = WarehouseWindow::block;
    // The block is wiped after the copy is taken, so the comparison below can only succeed if the
    // echoed parts filled it again. It compares the whole structure, gold and weight included, not
    // just the items.
    std::memset(static_cast<void*>(&WarehouseWindow::block), 0, sizeof(sWAREHOUSE));
    for (const Bytes& part : echoed)
        Dispatch(part);
    ASSERT_EQ(WarehouseWindow::isOpen, 1) << "the server answers with the parts it was sent";
    EXPECT_EQ(std::memcmp(&WarehouseWindow::block, &expected, sizeof(sWAREHOUSE)), 0);
    EXPECT_EQ(GetWarehouseGold(), 13345);
    EXPECT_EQ(WarehouseWindow::closedByButton, 0) << "cleared at every opening";
}

TEST_F(WarehouseMessagesTest, AnItemFromTheBagPutInIsLoggedWithTheStoredGoldAndThePage) {
    ScopedBytes<sTRADE_FAMILY_STATE> family{TradeFamily};
    ScopedValue<int> mouseX{MousePosX}, mouseY{MousePosY};
    auto stored = SampleBlock();
    for (const Bytes& part : PartsOf(RecordOf(stored.get())))
        Dispatch(part);
    ASSERT_EQ(WarehouseWindow::isOpen, 1);
    InventoryWindow::isOpen = 1;

    // Taken out of the bag: over a free cell low on the first page, well clear of the stored items.
    HeldItem = record_test::MakeDenseItem(kArmour, 7300, 4);
    HeldItem.pixelWidth = 22;
    HeldItem.pixelHeight = 22;
    // The cell is the ninth in both directions: 21 + 22 * 8 = 197 pixels from the window's left
    // edge and 136 + 22 * 8 = 312 below its top. The item covers one 22 pixel cell, and the mouse
    // is put at its middle, 11 pixels in.
    HeldItem.x = TradeWindowLeft() + 21 + 22 * 8;
    HeldItem.y = TRADE_FAMILY_Y0 + 136 + 22 * 8;
    WarehouseWindow::fromInventory = 1;
    MousePosX = HeldItem.x + 11;
    MousePosY = HeldItem.y + 11;
    // Main works out from the item and mouse positions whether the held item can be placed here.
    // It must run before the click, which acts on that cursor state.
    WarehouseWindow::Main();
    ASSERT_EQ(TradeFamily.cursorState, CURSOR_PLACE);
    EXPECT_EQ(WarehouseWindow::LButtonDown(MousePosX, MousePosY), 1);
    ASSERT_EQ(HeldItem.inUse, 0) << "stored";

    const std::vector<PeerMessage> logs = TakenOn(lpConnData, MSG_WAREHOUSE_PUT_LOG);
    ASSERT_EQ(logs.size(), 1u);
    const PeerMessage& log = logs[0];
    EXPECT_EQ(log.Word(0), WAREHOUSE_ITEM_NOTE_SIZE);
    EXPECT_EQ(log.Word(8), 40000) << "the carried gold";
    EXPECT_EQ(log.Word(12), 12345) << "the stored gold, as the take notice gives it";
    EXPECT_STREQ(reinterpret_cast<const char*>(log.bytes.data() + 16), "dense");
    EXPECT_EQ(static_cast<uint32_t>(log.Word(144)), kArmour);
    EXPECT_EQ(log.Word(148), 7300);
    // Slots 0 to 19 of the first page are taken by the sample, so the new item lands in slot 20.
    EXPECT_EQ(log.Word(152), WarehouseWindow::items[0][20].info.checksum);
    // Pages are counted from 1 in the notice but from 0 in WarehouseWindow::items.
    EXPECT_EQ(log.Word(156), 1) << "the first page";
    EXPECT_EQ(log.Word(160), GetPlayerFieldNumber());
    EXPECT_EQ(WarehouseWindow::fromInventory, 0) << "reported once";
}

TEST_F(WarehouseMessagesTest, TheKeepersOpeningIsEchoedUnlessItCannotBe) {
    struct Case {
        const char* name;
        int weight, warehouseOpen, tradeOpen;
        size_t echoes;
    } cases[] = {
        {"free to open", 500, 0, 0, 1},
        {"overweight", 1001, 0, 0, 0},
        {"the warehouse open", 500, 1, 0, 0},
        {"a trade open", 500, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerInfo->weight = c.weight;
        WarehouseWindow::isOpen = c.warehouseOpen;
        TradeWindow::isOpen = c.tradeOpen;
        // The peer keeps the messages of earlier cases, so the echoes are counted as a difference.
        const size_t before = TakenOn(lpConnData, MSG_WAREHOUSE_OPEN).size();
        Bytes open = Message(MSG_WAREHOUSE_OPEN, 24);
        Put(open, 8, 0x5151);
        Dispatch(open);
        const std::vector<PeerMessage> echoes = TakenOn(lpConnData, MSG_WAREHOUSE_OPEN);
        EXPECT_EQ(echoes.size() - before, c.echoes);
        if (echoes.size() > before) {
            EXPECT_EQ(echoes.back().Word(8), 0x5151);
        }
        // Being overweight is the one refusal that shows the player a message; with a window
        // already open the request is dropped silently.
        EXPECT_EQ(MessageRows[MESSAGE_FREE_ROW].open != 0, c.weight > 1000);
        std::memset(MessageRows, 0, sizeof MessageRows);
    }
}

} // namespace
} // namespace net_test
