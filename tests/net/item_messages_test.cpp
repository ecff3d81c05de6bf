// Item deliveries, the item requests and the shop's messages against the scripted peer: what the
// client acknowledges and takes, the bytes of each request, and the purchase and sale round trips.
#include "messages/item_messages.h"

#include "interface/item_flow.h"
#include "interface/message_box.h"
#include "items/box_item_links.h"
#include "net/message_families.h"
#include "items/inventory_window.h"

#include "base/input_state.h"
#include "clan/castle_tax.h"
#include "interface/interface_states.h"
#include "skills/skill_services.h"
#include "interface/quest_progress.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "items/item_use.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "messages/attack_messages.h"
#include "messages/item_requests.h"
#include "messages/item_throw.h"
#include "messages/receive_dispatcher.h"
#include "net/links_fixture.h"
#include "net/protocol.h"
#include "net/received_items.h"
#include "protocol/castle_messages.h"
#include "protocol/socket_messages.h"
#include "support/guards.h"
#include "support/message_bytes.h"
#include "support/peer_processing.h"
#include "support/peer_shop.h"
#include "support/quest_state_guard.h"
#include "protocol/item_use_messages.h"
#include "world/consumables.h"
#include "world/field_record.h"
#include "world/item_serial.h"
#include "world/record_fixture.h"
#include "world/run_length.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

constexpr uint32_t kRune = 0x03070100; // carried only, 22 x 22
// A second code beside the rune for cases that need an ordinary item; no quest rule in these tests
// refuses it.
constexpr uint32_t kAxe = 0x01010100;

// Builds the item block the tests deliver, sell and submit. The checksum is taken last, when code,
// price, durability, name and serial are already in the block, and it also depends on the serial
// passed. A test that writes a field afterwards keeps the old checksum unless it computes it
// again, as the gold test does.
sITEMINFO MakeInfo(uint32_t code, int32_t serial, int price = 0) {
    sITEMINFO info{};
    info.code = code;
    info.price = price;
    info.durability = info.maxDurability = 100;
    // The name is cut to the field and terminated. For kRune it reads "Item 03070100", thirteen
    // characters, and the bytes after it stay zero from the initialisation.
    std::snprintf(info.name, sizeof info.name, "Item %08X", code);
    info.serial = serial;
    info.checksum = GetItemChecksum(&info, serial);
    return info;
}

// A delivery of the item; a gold item carries its amount in the block's word at 204 (message 212).
Bytes Delivery(const sITEMINFO& info, int32_t tail = 0) {
    // The block is built by the same function the protocol code offers, so a test sets only the
    // item and the four tail words.
    sITEM_DELIVERY m = ::MakeItemDelivery(info);
    // Four consecutive numbers make each tail word recognisable in the acknowledgement: a tail of
    // 50 sends 50, 51, 52, 53, and the client returns them as 51, 50, 52, 53.
    for (int i = 0; i < 4; ++i)
        m.tail[i] = tail + i;
    return BytesOf(m);
}
// The server's confirmation of an acknowledged delivery. It names the delivery by serial, code and
// checksum at 8, 12 and 16 and carries no item block, so the client must take the item from the
// copy it kept.
Bytes Echo(const sITEMINFO& info) {
    Bytes m = Message(MSG_ITEM_RECEIVED_B, ITEM_RECEIPT_SIZE);
    Put(m, 8, info.serial);
    Put(m, 12, static_cast<int32_t>(info.code));
    Put(m, 16, info.checksum);
    return m;
}

// Base of the item tests: real links to the scripted peer, a player with known gold, and guards on
// the globals the tests write. Incoming messages are mostly handed straight to the handler through
// Dispatch, while outgoing ones travel over the link and are read back from the peer with TakenOn.
// The guards are members, so they last through SetUp, the test body and TearDown, and are
// destroyed in reverse order of declaration.
class ItemMessagesTest : public LinksTest {
  protected:
    record_test::RecordGlobals globals;
    testing_support::QuestStateGuard quests;
    ScopedBytes<sRECEIVED_ITEM_RING> ring{ReceivedItemRing};
    ScopedBytes<decltype(PendingDelivery)> delivery{PendingDelivery};
    ScopedValue<int32_t> submit{ItemSubmitPending, 0};
    ScopedValue<uint32_t> checkTime{ItemCheckTime, 0};
    ScopedValue<sITEM_THROW_MESSAGE> throwing{PendingItemThrow, sITEM_THROW_MESSAGE{}};
    ScopedBytes<sFIRST_HIT_RECORD> firstHits{FirstHitRecord};
    ScopedValue<int32_t> shopOpen{ShopWindow::isOpen, 0};
    ScopedValue<int32_t> pending{ShopPurchasePending, 0};
    ScopedValue<int32_t> cursor{ShopCursorMode, SHOP_CURSOR_NORMAL};
    ScopedValue<int32_t> tax{CastleTax::percent, 0};
    ScopedBytes<decltype(MessageRows)> rows{MessageRows};
    // Open by default, and then an item taken can land on the mouse instead of in the bag. Tests
    // that count the bag with Carried after a delivery or a purchase set this to 0 first.
    ScopedValue<int32_t> inventoryOpen{InventoryWindow::isOpen, 1};
    ScopedBytes<sSERVER_STAT_BONUS> statBonus{ServerStatBonus};
    ScopedValue<int32_t> itemSerial{ItemSerialCounter};
    // Counts the Flush calls of one test, so that two link checks never carry the same value.
    int marker = 0;

    // The base connects the test to the peer first, then the player and clock are set, then the
    // links are opened. The save marks are cleared last, because the tests read a nonzero
    // dwSaveSentTime as a save caused by their own message.
    void SetUp() override {
        LinksTest::SetUp();
        // The unit belongs to globals; PlayerUnit only borrows it and is valid as long as the
        // fixture is.
        PlayerUnit = globals.player.get();
        PlayerUnit->serverId = kOwnId;
        // The player stands in stage slot 0, which is why the tests that need a field put it in
        // PlayStagePair.field[0].
        PlayerUnit->stageSlot = 0;
        PlayerInfo->weightLimit = 1000;
        PlayerInfo->money = 10000;
        // The tests compare writeCount with 0 and 1, so the ring has to start empty.
        std::memset(&ReceivedItemRing, 0, sizeof ReceivedItemRing);
        std::memset(MessageRows, 0, sizeof MessageRows);
        // A set clock makes the timed rules repeatable. It is far enough from the zero in
        // ItemCheckTime for the first item check to pass its interval.
        GameClock = 200000;
        LastSaveAckTime = GameClock;
        Configure("127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4");
        ASSERT_NE(ConnectServerLinks(), nullptr);
        // Several tests assert which link a message took. That only means something while Main and
        // Data are separate connections.
        ASSERT_NE(lpConnMain, lpConnData);
        ASSERT_TRUE(PumpUntilDispatched(MSG_DATA_STATE, 4));
        // Must follow the pumping above: whatever the start of the links wrote here would
        // otherwise count as a save in the first test that looks.
        dwSaveSentTime = 0;
        QuitSaveSent = 0;
    }

    // The peer's number of the link's connection, once every earlier message on it was taken.
    int Flush(smCONNECTION* link) {
        // The value is new on each call (0x7B000001, 0x7B000002 and so on). The peer keeps what it
        // received, so a repeated value would match an older check and end the wait before the
        // newer messages had arrived.
        const int value = 0x7B000000 + ++marker;
        if (!SendLinkCheck(value, link)) return -1;
        // Stays -1 when the check is not seen in time; real connection numbers are taken to be 0
        // or more, which is the condition the wait ends on.
        int number = -1;
        PumpUntil([&] {
            // Both the code and the word at 12 must match; the connection the check arrived on is
            // then the peer's number for this link.
            for (const PeerMessage& m : peer->Received())
                if (m.Code() == MSG_LINK_CHECK && m.Word(12) == value) number = m.connection;
            return number >= 0;
        });
        return number;
    }
    // Returns the messages of one code that the peer took on this link since the links were
    // opened, not since the last call. Counts therefore add up within a test: after one drop on
    // Main and a second one later, the size is 2. The Flush at the start is what makes an empty
    // result mean "not sent" rather than "not arrived yet".
    std::vector<PeerMessage> TakenOn(smCONNECTION* link, uint32_t code) {
        const int number = Flush(link);
        std::vector<PeerMessage> out;
        for (const PeerMessage& m : peer->Received())
            if (m.connection == number && m.Code() == code) out.push_back(m);
        return out;
    }
    // Goes directly to the item handler as if the bytes had come on the Data link. It passes by
    // DispatchServerMessage, which would refuse a delivery that is not wrapped.
    static int Dispatch(const Bytes& m) {
        return RecvItemMessage(lpConnData, m.data(), static_cast<int>(m.size()));
    }
    // Counts what is in the inventory only. An item on the mouse is in HeldItem and has to be
    // added by the caller.
    static int Carried(uint32_t code) { return InventoryWindow::CountItems(code, 0); }
};

// Two fixed results pin the calculation bit for bit, since both ends must reach the same word. The
// second row has a nonzero first argument and a negative checksum, so sign handling is covered
// too. The casts to unsigned are needed because a result such as 0xFFA140A3 is negative as a
// 32-bit int.
TEST(ItemReceiptCheckTest, TheCheckWordIsTheOneTheServerComputes) {
    EXPECT_EQ(static_cast<uint32_t>(MakeItemReceiptCheck(0, 0x1234, 0x03070100)), 0x60F6F5C2u);
    EXPECT_EQ(static_cast<uint32_t>(MakeItemReceiptCheck(2000, -7, 0x05010100)), 0xFFA140A3u);
}

// The server sends a delivery only wrapped: the plain form is refused before its handler, the same
// delivery wrapped on the Data link is acknowledged.
TEST_F(ItemMessagesTest, ADeliveryIsTakenOnlyInItsWrappedForm) {
    const sITEMINFO rune = MakeInfo(kRune, 0x4402);
    const Bytes delivery = Delivery(rune);
    auto record = std::make_unique<smRECV_RECORD>();
    // Clears the whole record, so that only the size and the bytes set below describe the message.
    // The cast to void* tells the compiler that the raw write over a class object is intended.
    std::memset(static_cast<void*>(record.get()), 0, sizeof *record);
    record->size = static_cast<int32_t>(delivery.size());
    std::memcpy(record->data, delivery.data(), delivery.size());
    EXPECT_EQ(DispatchServerMessage(record.get()), 0);
    EXPECT_TRUE(TakenOn(lpConnData, MSG_ITEM_RECEIVED_B).empty());
    EXPECT_EQ(ReceivedItemRing.writeCount, 0);

    // Used here for the number it returns: Push addresses a connection by the peer's own number,
    // which the client side does not know.
    const int number = Flush(lpConnData);
    ASSERT_GT(number, 0);
    ASSERT_TRUE(peer->Push(number, {delivery}));
    ASSERT_TRUE(PeerTook(MSG_ITEM_RECEIVED_B));
    const std::vector<PeerMessage> acks = TakenOn(lpConnData, MSG_ITEM_RECEIVED_B);
    // TakenOn also covers the time before the wrapped delivery, so exactly one acknowledgement
    // shows that the plain form caused none.
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].Word(8), 0x4402);
    EXPECT_EQ(ReceivedItemRing.writeCount, 1);
}

// Follows the two steps of a delivery: the first message is kept in the ring and acknowledged, and
// only the echo moves the item to the player. The second echo checks that the kept copy is used up
// by the first.
TEST_F(ItemMessagesTest, ADeliveryIsAcknowledgedAndTakenOnceOnItsEcho) {
    const sITEMINFO rune = MakeInfo(kRune, 0x4401);
    Dispatch(Delivery(rune, 50));
    EXPECT_EQ(Carried(kRune), 0) << "nothing is taken before the server confirms";
    const std::vector<PeerMessage> acks = TakenOn(lpConnData, MSG_ITEM_RECEIVED_B);
    ASSERT_EQ(acks.size(), 1u);
    // The whole acknowledgement, word by word: size, code, then serial, item code and checksum as
    // the echo will repeat them, the computed check word, and the four tail words. The first two
    // tail words change places, so 50, 51, 52, 53 comes back as 51, 50, 52, 53.
    const int32_t expected[10] = {40,
                                  static_cast<int32_t>(MSG_ITEM_RECEIVED_B),
                                  0x4401,
                                  static_cast<int32_t>(kRune),
                                  rune.checksum,
                                  MakeItemReceiptCheck(0, rune.checksum, kRune),
                                  51,
                                  50,
                                  52,
                                  53};
    ASSERT_EQ(acks[0].bytes.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(acks[0].bytes.data(), expected, sizeof expected), 0);
    Dispatch(Echo(rune));
    // The inventory is open, so the item may be on the mouse or in the bag. The sum accepts either
    // place but only one copy; the comparison adds 1 when it is true.
    EXPECT_EQ(Carried(kRune) + (HeldItem.inUse && HeldItem.info.code == kRune), 1);
    // Takes the item off the mouse, so that a second copy from the repeated echo would show in one
    // of the two checks below.
    HeldItem.inUse = 0;
    Dispatch(Echo(rune));
    EXPECT_EQ(Carried(kRune), 0) << "an echo applies its delivery once";
    EXPECT_EQ(HeldItem.inUse, 0);
}

// Both deliveries have the same item code and differ in serial and checksum. Confirming the second
// one first shows that the echo picks its copy by those keys and not by code or by order of
// arrival.
TEST_F(ItemMessagesTest, TwoDeliveriesOfOneCodeAreTakenEachOnItsOwnEcho) {
    InventoryWindow::isOpen = 0; // taken into the bag, not onto the mouse
    const sITEMINFO first = MakeInfo(kRune, 0x5501), second = MakeInfo(kRune, 0x5502);
    Dispatch(Delivery(first));
    Dispatch(Delivery(second));
    Dispatch(Echo(second));
    EXPECT_EQ(Carried(kRune), 1);
    // Same code again but a serial that was never delivered. One kept copy is still waiting at
    // this point and must not be taken in its place.
    Dispatch(Echo(MakeInfo(kRune, 0x5503)));
    EXPECT_EQ(Carried(kRune), 1) << "an echo naming no held copy is ignored";
    Dispatch(Echo(first));
    EXPECT_EQ(Carried(kRune), 2);
}

TEST_F(ItemMessagesTest, ShortOrRefusedDeliveriesAreNeitherKeptNorAcknowledged) {
    Bytes shortOne = Delivery(MakeInfo(kRune, 0x6601));
    shortOne.resize(RECEIVED_ITEM_SIZE - 1);
    // The length word is lowered with the buffer, so the message is consistent in itself and is
    // refused for being one byte too short for an item block.
    Put(shortOne, 0, RECEIVED_ITEM_SIZE - 1);
    Dispatch(shortOne);
    Dispatch(Delivery(MakeInfo(0x09020100, 0x6602))); // a making material outside its quest
    EXPECT_EQ(ReceivedItemRing.writeCount, 0);
    EXPECT_TRUE(TakenOn(lpConnData, MSG_ITEM_RECEIVED_B).empty());
}

// Each case delivers one gold item and confirms it, then looks at three results: the money,
// whether a save went out, and whether a throw back to the ground is pending. In the third case
// 199000 + 2000 would make 201000, so the money stays at 199000 and the gold is thrown.
TEST_F(ItemMessagesTest, GoldOverTheLimitGoesBackToTheGroundAndLargeAmountsSave) {
    struct Case {
        const char* name;
        int money, amount;
        int moneyAfter;
        bool saved, thrown;
    } cases[] = {
        {"2,000 gold saves", 1000, 2000, 3000, true, false},
        {"below 2,000 does not", 1000, 1999, 2999, false, false},
        {"over the carried-gold limit", 199000, 2000, 199000, false, true},
        {"no gold is taken as it is", 1000, 0, 1000, false, false},
        {"a negative amount takes nothing away and goes back", 1000, -500, 1000, false, true},
    };
    PlayerInfo->level = 5;
    // Raised for each case, so each echo names its own delivery and not one kept from an earlier
    // case.
    int serial = 0x7700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both marks are cleared for each case, because the checks below only ask whether they are
        // nonzero.
        dwSaveSentTime = 0;
        PendingItemThrow = sITEM_THROW_MESSAGE{};
        PlayerInfo->money = c.money;
        sITEMINFO gold = MakeInfo(ITEM_CODE_GOLD, ++serial);
        // For gold this word is the amount, so a case with 0 or a negative number is written here
        // as well.
        gold.reserved204 = c.amount;
        // MakeInfo took the checksum while the amount was still 0. It is computed again over the
        // changed block, and the echo below carries this new value.
        gold.checksum = GetItemChecksum(&gold, gold.serial);
        Dispatch(Delivery(gold));
        Dispatch(Echo(gold));
        EXPECT_EQ(PlayerInfo->money, c.moneyAfter);
        EXPECT_EQ(dwSaveSentTime != 0, c.saved);
        EXPECT_EQ(PendingItemThrow.head.code != 0, c.thrown);
    }
}

TEST_F(ItemMessagesTest, TheRunningQuestsDecideWhichQuestItemsAreAccepted) {
    // The setup entries are lambdas without captures, which convert to plain function pointers.
    // They can therefore change only globals, and these are the quest records that the loop clears
    // before each case.
    struct Case {
        const char* name;
        uint32_t code;
        void (*setup)();
        int accepted;
    } cases[] = {
        {"an ordinary item", kAxe, [] {}, 1},
        {"making materials outside their quest", 0x09010200, [] {}, 0},
        {"the hammer token outside its quest", 0x07011000, [] {}, 0},
        {"the hammer token in its quest", 0x07011000, [] { QuestWindow::level40[6].id = 38; }, 1},
        {"the third class quest's item", 0x07010600, [] { QuestChangeJob3.id = 4; }, 1},
        {"the third class quest's item outside it", 0x07010600, [] {}, 0},
        {"the level-80 item", 0x07010A00, [] { LevelQuests[12 - LEVEL_QUEST_FIRST].id = 12; }, 1},
        {"materials in mode 2 without the stone", 0x09020100, [] { QuestChangeJob2.id = 2; }, 0},
        {"the other material in mode 2", 0x09020200, [] { QuestChangeJob2.id = 2; }, 0},
        {"anything else in mode 2", kAxe, [] { QuestChangeJob2.id = 2; }, 1},
        {"the fourth quest's item before its monster was hit", 0x07010D00,
         [] {
             // Quest and step are both right here; the delivery is still refused because the
             // first-hit record is a condition of its own. The next test has the row where the
             // monster was hit.
             QuestChangeJob4.id = 16;
             QuestChangeJob4.state = 5;
         },
         0},
    };
    for (const Case& c : cases) {
        // Cleared before each setup, so a case runs only the quest it names and nothing left by
        // the row before it.
        QuestChangeJob2 = QuestChangeJob3 = QuestChangeJob4 = QuestStateRecord{};
        // The table begins at quest LEVEL_QUEST_FIRST, so quest 12 is found at 12 minus that
        // number.
        LevelQuests[12 - LEVEL_QUEST_FIRST] = QuestStateRecord{};
        QuestWindow::level40[6] = QuestStateRecord{};
        c.setup();
        const Bytes m = Delivery(MakeInfo(c.code, 0x100));
        // The rule is asked directly with the message bytes, without Dispatch, so no delivery is
        // kept or acknowledged here.
        EXPECT_EQ(ItemAcceptable(m.data()), c.accepted) << c.name;
    }
}

// The quest item rules that look at what the player carries, the first-hit record and the quest
// steps, row by row: each case sets up the quests and the bag, then asks about one delivery.
TEST_F(ItemMessagesTest, TheQuestItemRulesCountWhatIsCarried) {
    struct Carry {
        uint32_t code;
        int n;
    };
    // The rows come in pairs around each limit. In mode 2 a ninth material is accepted with 8
    // carried and refused with 9; in mode 3 the step is between 6 and 7; for the third class
    // quest's item it is between 2 and 3. The level-80 item, the fourth quest's item and the
    // hammer token are refused once a single one is carried.
    struct Case {
        const char* name;
        uint32_t code;
        int mode; // the second class quest's id (2 or 3), 0 none
        int job3, job4, job4State, level12, level40;
        std::vector<Carry> carried;
        bool hit; // the fourth quest's monster is in the first-hit record
        int accepted;
    } cases[] = {
        {"mode 2: the stone, no blocker, 8 carried",
         0x09020100,
         2,
         0,
         0,
         0,
         0,
         0,
         {{0x09010100, 1}, {0x09020100, 8}},
         false,
         1},
        {"mode 2: 9 carried", 0x09020100, 2, 0, 0, 0, 0, 0, {{0x09010100, 1}, {0x09020100, 9}}, false, 0},
        {"mode 2: the blocker carried",
         0x09020100,
         2,
         0,
         0,
         0,
         0,
         0,
         {{0x09010100, 1}, {0x07010400, 1}},
         false,
         0},
        {"mode 3: the stone, 6 carried",
         0x09020200,
         3,
         0,
         0,
         0,
         0,
         0,
         {{0x09010100, 1}, {0x09020200, 6}},
         false,
         1},
        {"mode 3: 7 carried", 0x09020200, 3, 0, 0, 0, 0, 0, {{0x09010100, 1}, {0x09020200, 7}}, false, 0},
        {"mode 3: the blocker carried",
         0x09020200,
         3,
         0,
         0,
         0,
         0,
         0,
         {{0x09010100, 1}, {0x07010500, 1}},
         false,
         0},
        {"mode 3: the other material", 0x09020100, 3, 0, 0, 0, 0, 0, {{0x09010100, 1}}, false, 0},
        {"mode 3: anything else", kAxe, 3, 0, 0, 0, 0, 0, {}, false, 1},
        {"third quest: 2 carried", 0x07010600, 0, 4, 0, 0, 0, 0, {{0x07010600, 2}}, false, 1},
        {"third quest: 3 carried", 0x07010600, 0, 4, 0, 0, 0, 0, {{0x07010600, 3}}, false, 0},
        {"level 80: one carried", 0x07010900, 0, 0, 0, 0, 12, 0, {{0x07010900, 1}}, false, 0},
        {"level 80: none carried", 0x07010B00, 0, 0, 0, 0, 12, 0, {}, false, 1},
        {"fourth quest: its monster hit", 0x07010D00, 0, 0, 16, 5, 0, 0, {}, true, 1},
        {"fourth quest: another step", 0x07010D00, 0, 0, 16, 4, 0, 0, {}, true, 0},
        {"fourth quest: one carried", 0x07010D00, 0, 0, 16, 5, 0, 0, {{0x07010D00, 1}}, true, 0},
        {"hammer token: one carried", 0x07011000, 0, 0, 0, 0, 0, 38, {{0x07011000, 1}}, false, 0},
        {"a making material outside every quest", 0x09020300, 0, 0, 0, 0, 0, 0, {}, false, 0},
    };
    // The number is free; it only has to be the same in the quest's target and in the first-hit
    // record for the monster to count as hit.
    constexpr int kTarget = 4321;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuestChangeJob2 = QuestChangeJob3 = QuestChangeJob4 = QuestStateRecord{};
        LevelQuests[12 - LEVEL_QUEST_FIRST] = QuestStateRecord{};
        QuestWindow::level40[6] = QuestStateRecord{};
        QuestChangeJob2.id = c.mode;
        QuestChangeJob3.id = c.job3;
        QuestChangeJob4.id = c.job4;
        QuestChangeJob4.state = c.job4State;
        QuestChangeJob4.target = kTarget;
        LevelQuests[12 - LEVEL_QUEST_FIRST].id = c.level12;
        QuestWindow::level40[6].id = c.level40;
        // Emptied for each case, so a hit recorded for one row does not satisfy the next.
        std::memset(static_cast<void*>(&FirstHitRecord), 0, sizeof FirstHitRecord);
        if (c.hit) {
            // One entry needs both lines: the code in place 0 and a write count of 1 that says one
            // entry was written.
            FirstHitRecord.codes[0] = kTarget;
            FirstHitRecord.writeCount = 1;
        }
        // The bag is rebuilt from nothing, since the rules count what lies in it.
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        int slot = 0;
        // The slot number runs on across the entries. One stone and eight materials fill slots 0
        // to 8, and no entry overwrites the one before.
        for (const Carry& k : c.carried)
            for (int i = 0; i < k.n; ++i, ++slot) {
                sITEM& item = InventoryWindow::page1[slot];
                item.inUse = 1;
                // A slot holds the code twice, in itself and in its item block. Both are set so
                // that the count is the same whichever one is read.
                item.itemCode = k.code;
                item.info = MakeInfo(k.code, 0x300 + slot);
            }
        const Bytes m = Delivery(MakeInfo(c.code, 0x200));
        EXPECT_EQ(ItemAcceptable(m.data()), c.accepted);
    }
    // Outside the hammer quest a carried hammer token is deleted whatever is delivered.
    QuestWindow::level40[6] = QuestStateRecord{};
    std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
    InventoryWindow::page1[0].inUse = 1;
    InventoryWindow::page1[0].itemCode = 0x07011000;
    InventoryWindow::page1[0].info = MakeInfo(0x07011000, 0x301);
    const Bytes axe = Delivery(MakeInfo(kAxe, 0x201));
    // ItemAcceptable is more than a question: asked about the axe, it accepts it and also removes
    // the token from the bag. Anyone calling it has to expect the inventory to change.
    EXPECT_EQ(ItemAcceptable(axe.data()), 1);
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 0);
}

// The server's new block for the item held for a window: the held item takes it when the answer
// names it, the pending flag clears and the game is saved either way; a short answer changes nothing.
TEST_F(ItemMessagesTest, AnAttributeUpdateReplacesTheHeldItemItNames) {
    ScopedBytes<sITEM> held{HeldItem};
    // The cut column shortens the answer by one byte. The replaced and cleared columns are
    // separate because an answer for another item still ends the wait and saves, but leaves the
    // held item alone.
    struct Case {
        const char* name;
        uint32_t heldCode, answerCode;
        bool cut, replaced, cleared;
    } cases[] = {
        {"the held item", kAxe, kAxe, false, true, true},
        {"another item's block", kRune, kAxe, false, false, true},
        {"a short answer", kAxe, kAxe, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(static_cast<void*>(&HeldItem), 0, sizeof HeldItem);
        HeldItem.inUse = 1;
        // The held block has serial 0x9901 and the answer 0x9902, so in the first case the two
        // agree in code only and the update still applies.
        HeldItem.info = MakeInfo(c.heldCode, 0x9901);
        ItemSubmitPending = 1;
        dwSaveSentTime = 0;
        sITEMINFO answer = MakeInfo(c.answerCode, 0x9902);
        // Differs from the 100 that MakeInfo gives, so the check sees the contents of the new
        // block arrive and not just its serial.
        answer.durability = 37;
        Bytes m = Message(static_cast<uint32_t>(0x60320002), 8 + static_cast<int>(sizeof answer));
        // The item block follows directly after the size and code words, at offset 8.
        std::memcpy(m.data() + 8, &answer, sizeof answer);
        if (c.cut) {
            m.resize(m.size() - 1);
            // The length word must agree with the shortened buffer, so that the missing byte of
            // the block is the only thing wrong with the answer.
            Put(m, 0, static_cast<int32_t>(m.size()));
        }
        Dispatch(m);
        EXPECT_EQ(HeldItem.info.serial == 0x9902 && HeldItem.info.durability == 37, c.replaced);
        EXPECT_EQ(HeldItem.info.code, c.heldCode) << "the held item stays the item it was";
        EXPECT_EQ(ItemSubmitPending == 0, c.cleared);
        EXPECT_EQ(dwSaveSentTime != 0, c.cleared);
    }
}

// Only one submit may be on its way. A second one returns 0 and sends nothing until either the
// server's answer or a fresh start of the dispatcher clears ItemSubmitPending.
TEST_F(ItemMessagesTest, ASubmitWaitsForItsAnswer) {
    const sITEMINFO axe = MakeInfo(kAxe, 0x8801);
    EXPECT_EQ(SendItemToServer(&axe), 1);
    EXPECT_EQ(SendItemToServer(&axe), 0) << "a submit waits";
    Bytes answer = Message(MSG_ITEM_SUBMIT, 8 + static_cast<int>(sizeof axe));
    std::memcpy(answer.data() + 8, &axe, sizeof axe);
    Dispatch(answer);
    EXPECT_EQ(ItemSubmitPending, 0);
    EXPECT_EQ(SendItemToServer(&axe), 1);
    // An answer that never comes blocks submits only until the dispatcher starts afresh.
    EXPECT_EQ(SendItemToServer(&axe), 0);
    // Starting the dispatcher again clears the waiting submit, so the call below succeeds although
    // no answer was handed over in between.
    InitReceiveDispatcher(lpConnMain);
    EXPECT_EQ(SendItemToServer(&axe), 1);
    Dispatch(answer);
    const std::vector<PeerMessage> taken = TakenOn(lpConnData, MSG_ITEM_SUBMIT);
    // Five calls were made and the two that returned 0 left nothing on the link, so three messages
    // are found.
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].bytes.size(), static_cast<size_t>(ITEM_MESSAGE_SIZE));
    // The block starts at 8 and its serial is 4 bytes in, so the serial is the word at 12.
    EXPECT_EQ(taken[0].Word(8 + 4), 0x8801);
}

// Each case lets the worn item take one hit. From 8 of 10 the count reaches 9 and nothing is sent;
// from 9 it reaches 10 and the item is submitted. A maximum of 0 means no end, so a count of 50
// submits nothing.
TEST_F(ItemMessagesTest, AFullMaturingCounterSubmitsTheWornItemAndAnEndlessOneNever) {
    struct Case {
        const char* what;
        int16_t count, max;
        size_t submits;
    } cases[] = {
        {"the counter without an end", 50, 0, 0}, {"one hit short", 8, 10, 0}, {"the last hit", 9, 10, 1}};
    // The expected total over the cases so far, because TakenOn returns the earlier submits again.
    size_t submitted = 0;
    for (const Case& c : cases) {
        // A submit still waiting would block the next one and look like a counter that is not
        // full.
        ItemSubmitPending = 0;
        sITEM& worn = InventoryWindow::page1[5];
        worn = sITEM{};
        worn.info = MakeInfo(kAxe, 0x8A01);
        worn.inUse = 1;
        worn.equipPos = 1;
        worn.info.specialKind = 2;
        worn.info.maturingState = 1;
        worn.info.maturingCount = c.count;
        worn.info.maturingMax = c.max;
        // The equipment table counts slots from 1, so the item in page1[5] is entered as 6.
        EquipSlotTable[0].itemIndex = 6;
        EXPECT_EQ(AddEquippedAgingCount(100, 0), 1) << c.what;
        submitted += c.submits;
        EXPECT_EQ(TakenOn(lpConnData, MSG_ITEM_SUBMIT).size(), submitted) << c.what;
    }
}

TEST_F(ItemMessagesTest, TheSocketRequestCarriesTheSevenSlotsAndTheMode) {
    ScopedBytes<decltype(SocketWindow::items)> stones{SocketWindow::items};
    ScopedBytes<decltype(SocketWindow::single)> single{SocketWindow::single};
    ScopedValue<int32_t> open{SocketWindow::isOpen, 1};
    ScopedValue<int32_t> mode{SocketWindow::SocketMode, SOCKET_WINDOW_ID};
    ScopedValue<int32_t> socketFree{SocketWindow::SocketFreeOfFee, 1};
    ScopedValue<int32_t> sent{SocketWindow::SocketRequestSent, 0};
    // The request copies the seven slots as they are, so an empty one is zero on the wire only if
    // it is zero here.
    std::memset(SocketWindow::items, 0, sizeof SocketWindow::items);
    std::memset(SocketWindow::single, 0, sizeof SocketWindow::single);
    SocketWindow::single[0].info = MakeInfo(kAxe, 0x8B01);
    SocketWindow::single[0].inUse = 1;
    // The second stone slot is filled and the first left empty, which shows that the slots keep
    // their places and are not closed up.
    SocketWindow::items[1].info = MakeInfo(0x080C4F00, 0x8B02);
    SocketWindow::items[1].inUse = 1;
    EXPECT_EQ(SocketWindow::SendSocketRequest(), 1);
    EXPECT_EQ(SocketWindow::SocketRequestSent, 1);
    const std::vector<PeerMessage> taken = TakenOn(lpConnData, MSG_SOCKET_REQUEST);
    ASSERT_EQ(taken.size(), 1u);
    // Seven slots of 788 bytes after the 8-byte head make 5524, and the mode word brings it to
    // 5528. The slots therefore start at 8, 796, 1584 and so on. Within a slot the item block is
    // at 256 and its serial 4 further, which gives the offsets read below.
    ASSERT_EQ(taken[0].bytes.size(), 5528u);
    EXPECT_EQ(taken[0].Word(8 + 256 + 4), 0x8B01) << "the main item";
    EXPECT_EQ(taken[0].Word(796 + 256 + 4), 0) << "an empty stone slot is zero";
    EXPECT_EQ(taken[0].Word(1584 + 256 + 4), 0x8B02);
    EXPECT_EQ(taken[0].Word(5524), SOCKET_WINDOW_ID);
}

TEST_F(ItemMessagesTest, ThePeersSocketAnswerClosesTheWindowWithTheItemSentBack) {
    ScopedBytes<decltype(SocketWindow::items)> stones{SocketWindow::items};
    ScopedBytes<decltype(SocketWindow::single)> single{SocketWindow::single};
    ScopedValue<int32_t> open{SocketWindow::isOpen, 1};
    ScopedValue<int32_t> mode{SocketWindow::SocketMode, SOCKET_WINDOW_ID};
    ScopedValue<int32_t> socketFree{SocketWindow::SocketFreeOfFee, 1};
    ScopedValue<int32_t> sent{SocketWindow::SocketRequestSent, 0};
    std::memset(SocketWindow::items, 0, sizeof SocketWindow::items);
    std::memset(SocketWindow::single, 0, sizeof SocketWindow::single);
    // The answer has to be registered before the request goes out, or the peer would take the
    // request without replying.
    peer->Respond(MSG_SOCKET_REQUEST, AnswerSocketRequest);
    SocketWindow::single[0].info = MakeInfo(kAxe, 0x8C01);
    SocketWindow::single[0].inUse = 1;
    ASSERT_EQ(SocketWindow::SendSocketRequest(), 1);
    ASSERT_TRUE(PumpUntilDispatched(MSG_SOCKET_RESULT));
    EXPECT_EQ(SocketWindow::isOpen, 0);
    const sITEM* carried = nullptr;
    // Looked up by serial, because the cell the item returns to is chosen by the inventory.
    for (const sITEM& item : InventoryWindow::page1)
        if (item.inUse && item.info.serial == 0x8C01) carried = &item;
    ASSERT_NE(carried, nullptr) << "the answer's item is the one the window sent";
    EXPECT_EQ(carried->info.socketState[0], 0) << "the peer works no socket";
}

TEST_F(ItemMessagesTest, TheItemCheckGoesOutOnceInTenSecondsEvenWithoutItsLink) {
    const sITEMINFO axe = MakeInfo(kAxe, 0x8901);
    // The link is taken away for one call only and put back before TakenOn, which needs it to send
    // its link check.
    smCONNECTION* user = lpConnUser;
    lpConnUser = nullptr;
    // The call returns 1 and starts the interval although no message can leave; that is why the
    // peer finds only one check at the end.
    EXPECT_EQ(SendItemToUserServer(&axe), 1) << "the gate is taken without the link";
    lpConnUser = user;
    // One tick short of the interval is refused and the exact interval is accepted, so the limit
    // itself belongs to the allowed side.
    GameClock += ITEM_CHECK_INTERVAL - 1;
    EXPECT_EQ(SendItemToUserServer(&axe), 0);
    GameClock += 1;
    EXPECT_EQ(SendItemToUserServer(&axe), 1);
    EXPECT_EQ(TakenOn(lpConnUser, MSG_ITEM_CHECK).size(), 1u);
}

TEST_F(ItemMessagesTest, AnItemNamingADestinationGoesToMainExceptInARoom) {
    sITEMINFO scroll = MakeInfo(0x06010100, 0x9001);
    std::memset(scroll.name, 0, sizeof scroll.name);
    // Two texts in one field: "Scroll", its terminator, and "Dest" after it, 6 + 1 + 4 = 11 bytes.
    // It is copied by length because a string copy would stop at the first terminator. The text
    // after the terminator is what sends the drop to Main.
    std::memcpy(scroll.name, "Scroll\0Dest", 11);
    PlayerUnit->pX = 11;
    PlayerUnit->pY = 22;
    PlayerUnit->pZ = 33;
    sFIELD room{};
    room.FieldType = FIELD_TYPE_ROOM;
    // The field is a local object, so the pointer is taken back right after the check.
    PlayStagePair.field[0] = &room;
    EXPECT_EQ(SendItemDrop(&scroll), 0) << "nothing in a room field";
    PlayStagePair.field[0] = nullptr;
    EXPECT_EQ(SendItemDrop(&scroll), 1);
    const std::vector<PeerMessage> main = TakenOn(lpConnMain, MSG_ITEM_DROP_MAIN);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].Word(540), 11);
    EXPECT_EQ(main[0].Word(548), 33);
    // A name of 31 bytes: the byte after its terminator is the first of the next field.
    std::memset(scroll.name, 'B', sizeof scroll.name - 1);
    // Puts the terminator on the last byte of the field. The place where a second text would begin
    // is now the first byte of weight, so weight 0 means no text and the drop goes to Data, while
    // weight 7 reads as text and it goes to Main.
    scroll.name[sizeof scroll.name - 1] = 0;
    scroll.weight = 0;
    EXPECT_EQ(SendItemDrop(&scroll), 1);
    EXPECT_EQ(TakenOn(lpConnData, MSG_ITEM_DROP).size(), 1u) << "nothing after the terminator";
    scroll.weight = 7;
    EXPECT_EQ(SendItemDrop(&scroll), 1);
    EXPECT_EQ(TakenOn(lpConnMain, MSG_ITEM_DROP_MAIN).size(), 2u) << "a second text just past the name";
    // A name whose field is full has no terminator, so no text follows it.
    std::memset(scroll.name, 'A', sizeof scroll.name);
    // The weight is still 7 here, so it is the missing terminator alone that turns this drop back
    // to the Data link.
    EXPECT_EQ(SendItemDrop(&scroll), 1);
    EXPECT_EQ(TakenOn(lpConnData, MSG_ITEM_DROP).size(), 2u);
}

// Starting the use of an item of kind 0x0601 tells the Data link which item it was; a potion
// is used without a word to the server.
TEST_F(ItemMessagesTest, UsingAnItemOfKind0601TellsTheServer) {
    ScopedValue<uint32_t> used{UsedItemCode, 0};
    PlayerUnit->smCharInfo.life = 100;
    const sITEMINFO potion = MakeInfo(0x04010100, 0x9201);
    EXPECT_EQ(UseConsumableItem(&potion), 1);
    // Checked before the scroll is used, since TakenOn would later return the scroll's message as
    // well.
    EXPECT_TRUE(TakenOn(lpConnData, MSG_ITEM_USED).empty());
    const sITEMINFO scroll = MakeInfo(0x06010200, 0x9202);
    EXPECT_EQ(UseConsumableItem(&scroll), 1);
    EXPECT_EQ(UsedItemCode, 0x06010200u);
    const std::vector<PeerMessage> told = TakenOn(lpConnData, MSG_ITEM_USED);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(told[0].Word(offsetof(sITEM_USED, code))), 0x06010200u);
}

// One call of each sender, then the bytes the peer received. The fields are compared at their
// offsets because the server reads them by position.
TEST_F(ItemMessagesTest, TheSendersWriteTheirFields) {
    PlayerInfo->money = 4321;
    const sITEMINFO axe = MakeInfo(kAxe, 0x9101);
    ASSERT_EQ(SendShopSell(&axe, 3), 1);
    sITEMINFO potion = MakeInfo(0x04010100, 0x9102);
    // Written after the checksum was taken; the message below is expected to carry the checksum
    // just as it stands in the block, next to the count of 17.
    potion.count = 17;
    ASSERT_EQ(SendItemUsed(&potion), 1);
    const uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(SendBoxSelection(5, 12, data), 1);
    // The array has twelve bytes, so the refusal must come before anything is copied.
    EXPECT_EQ(SendBoxSelection(5, 13, data), 0) << "more than the message holds";
    const std::vector<PeerMessage> sales = TakenOn(lpConnData, MSG_SHOP_SELL);
    ASSERT_EQ(sales.size(), 1u);
    // The item block fills 8 to 539. The count sold and the player's money follow it at 540 and
    // 544.
    EXPECT_EQ(sales[0].bytes.size(), 568u);
    EXPECT_EQ(sales[0].Word(540), 3);
    EXPECT_EQ(sales[0].Word(544), 4321);
    EXPECT_EQ(sales[0].Word(548), 0);
    const std::vector<PeerMessage> used = TakenOn(lpConnData, MSG_ITEM_USED);
    ASSERT_EQ(used.size(), 1u);
    const int32_t usedWords[6] = {
        24, static_cast<int32_t>(MSG_ITEM_USED), 0x9102, 0x04010100, potion.checksum, 17};
    ASSERT_EQ(used[0].bytes.size(), sizeof usedWords);
    EXPECT_EQ(std::memcmp(used[0].bytes.data(), usedWords, sizeof usedWords), 0);
    const std::vector<PeerMessage> boxes = TakenOn(lpConnData, MSG_TEXT_BOX);
    ASSERT_EQ(boxes.size(), 1u);
    // A head of 24 bytes and the twelve bytes of data. The length is at 8 and the number of the
    // box at 12.
    ASSERT_EQ(boxes[0].bytes.size(), 36u);
    EXPECT_EQ(boxes[0].Word(8), 12);
    EXPECT_EQ(boxes[0].Word(12), 5);
    EXPECT_EQ(boxes[0].Word(16), 0);
    EXPECT_EQ(std::memcmp(boxes[0].bytes.data() + 24, data, 12), 0);
}

TEST_F(ItemMessagesTest, TheItemTextKeepsItsLimit) {
    sFIELD field{};
    field.ServerKind = 1; // a field whose server is the Main link
    PlayStagePair.field[0] = &field;
    ASSERT_NE(GetAreaConnection(), nullptr);
    // The longest text allowed. One character more is refused whole rather than cut, so only the
    // second call reaches the peer.
    const std::string longest(ITEM_TEXT_MAX, 'x');
    EXPECT_EQ(SendItemText((longest + "y").c_str()), 0);
    EXPECT_EQ(SendItemText(longest.c_str()), 1);
    const std::vector<PeerMessage> texts = TakenOn(GetAreaConnection(), MSG_ITEM_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(texts[0].bytes.size(), 272u);
    // The text begins at 16. Its last character and the zero right behind it show that the longest
    // text still leaves room for its terminator.
    EXPECT_EQ(texts[0].bytes[16 + ITEM_TEXT_MAX - 1], 'x');
    EXPECT_EQ(texts[0].bytes[16 + ITEM_TEXT_MAX], 0);
}

// The purchase is asked for first and paid only when the server sends the request back. The peer's
// received copy of the request serves as that echo.
TEST_F(ItemMessagesTest, APurchaseRoundTripPaysWithTax) {
    CastleTax::percent = 10;
    InventoryWindow::isOpen = 0;
    sITEM rune = {};
    const sITEMINFO info = MakeInfo(kRune, 0xA001, 500);
    ASSERT_EQ(MakeItemSlot(&info, &rune), 1);
    ASSERT_EQ(BuyShopItem(&rune, 2), 1);
    EXPECT_EQ(ShopPurchasePending, 1);
    EXPECT_EQ(PlayerInfo->money, 10000) << "paid only on the echo";
    const std::vector<PeerMessage> asked = TakenOn(lpConnData, MSG_SHOP_BUY);
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].bytes.size(), static_cast<size_t>(SHOP_BUY_SIZE));
    // The count travels with the request, so the echo alone tells the client how many to charge
    // for.
    EXPECT_EQ(asked[0].Word(SHOP_BUY_COUNT_OFFSET), 2);
    Bytes echo(asked[0].bytes);
    RecvItemMessage(lpConnData, echo.data(), static_cast<int>(echo.size()));
    EXPECT_EQ(ShopPurchasePending, 0);
    // Two runes at 500 make 1000, and the castle tax of 10 percent adds 100.
    EXPECT_EQ(PlayerInfo->money, 10000 - 1100);
    EXPECT_EQ(Carried(kRune), 1);
}

// Each shop list asks the server for the castle tax it knows, on the data link, so that a tax
// changed since is reported before a price is paid.
TEST_F(ItemMessagesTest, AShopListAsksForTheCastleTaxItKnows) {
    // A known tax of 0 is asked about just like 7, so the query does not depend on there being a
    // tax.
    for (int known : {0, 7}) {
        CastleTax::percent = known;
        // Earlier queries stay in the peer's list, so the test counts them first and expects
        // exactly one more.
        const int before = static_cast<int>(TakenOn(lpConnData, MSG_CASTLE_SETTINGS).size());
        const std::vector<BYTE> list = MakeShopList(1, {{kRune, 500}}, 0xA100);
        Dispatch(Bytes(list.begin(), list.end()));
        const std::vector<PeerMessage> asked = TakenOn(lpConnData, MSG_CASTLE_SETTINGS);
        ASSERT_EQ(static_cast<int>(asked.size()), before + 1) << known;
        const PeerMessage& query = asked.back();
        EXPECT_EQ(query.bytes.size(), static_cast<size_t>(CASTLE_TAX_QUERY_SIZE)) << known;
        EXPECT_EQ(query.Word(12), CASTLE_SETTINGS_TAX_QUERY) << known;
        EXPECT_EQ(query.Word(16), known) << known;
    }
}

// The server's refusal of a purchase (the request echoed with a price no gold covers) ends the
// purchase as the echo of a price the gold does not cover: nothing spent, nothing added.
TEST_F(ItemMessagesTest, ARefusedPurchaseSpendsAndAddsNothing) {
    CastleTax::percent = 10;
    InventoryWindow::isOpen = 0;
    sITEM rune = {};
    const sITEMINFO info = MakeInfo(kRune, 0xA002, 500);
    ASSERT_EQ(MakeItemSlot(&info, &rune), 1);
    ASSERT_EQ(BuyShopItem(&rune, 1), 1);
    const std::vector<PeerMessage> asked = TakenOn(lpConnData, MSG_SHOP_BUY);
    ASSERT_EQ(asked.size(), 1u);
    // The refusal is built from the request as the peer received it, so that it still belongs to
    // the purchase the client waits for.
    sSHOP_BUY request;
    ASSERT_TRUE(ReadMessage(asked[0].bytes.data(), static_cast<int>(asked[0].bytes.size()), &request));
    Bytes refusal = BytesOf(MakeShopBuyRefusal(request));
    RecvItemMessage(lpConnData, refusal.data(), static_cast<int>(refusal.size()));
    // A refusal also ends the wait, and the money and the bag are as they were before the
    // purchase.
    EXPECT_EQ(ShopPurchasePending, 0);
    EXPECT_EQ(PlayerInfo->money, 10000);
    EXPECT_EQ(Carried(kRune), 0);
}

// An item put in the bag's first cell and clicked there with the shop open in sell mode.
void ClickToSell(sITEM& item, const sITEMINFO& info) {
    // The item passed in is a bag slot itself, so this fills the inventory directly. A failed
    // assertion leaves only this helper, not the test that called it.
    ASSERT_EQ(MakeItemSlot(&info, &item), 1);
    item.x = BagOriginX;
    item.y = BagOriginY;
    item.image = 1;
    ShopWindow::isOpen = 1;
    ShopCursorMode = SHOP_CURSOR_SELL;
    // One pixel inside the item's corner, so the click falls on the item and not on the border of
    // its cell.
    PickUpItem(item.x + 1, item.y + 1, 1);
}

// The server's answer to a sale: the item's keys and the gold it pays.
Bytes SaleAnswer(const sITEM& item, int32_t paid) {
    // The answer has the same message code as the sale but is only 24 bytes long: the three keys
    // instead of the item block, then the gold. The player is paid the gold named here.
    Bytes answer = Message(MSG_SHOP_SELL, 24);
    Put(answer, 8, item.info.serial);
    Put(answer, 12, static_cast<int32_t>(item.info.code));
    Put(answer, 16, item.info.checksum);
    Put(answer, 20, paid);
    return answer;
}

TEST_F(ItemMessagesTest, ASaleLeavesTheInventoryWhenItGoesOutAndIsPaidByTheAnswer) {
    sITEM& axe = InventoryWindow::page1[0];
    ClickToSell(axe, MakeInfo(kAxe, 0xB001, 2000));
    EXPECT_EQ(axe.inUse, 0) << "sold at once";
    const std::vector<PeerMessage> sales = TakenOn(lpConnData, MSG_SHOP_SELL);
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].Word(8 + 4), 0xB001);
    Dispatch(SaleAnswer(axe, 400));
    // 10000 + 400: the amount comes from the answer, not from the item's price of 2000.
    EXPECT_EQ(PlayerInfo->money, 10400);
}

// A potion stack is sold by the count the player types: a click on it in sell mode opens the sale
// box at the stack's count, its OK sends that many and leaves the rest, and the answer pays for them
// though the rest of the stack, same keys, is still carried.
TEST_F(ItemMessagesTest, APotionStackIsSoldByTheCountTyped) {
    ScopedBytes<decltype(AmountBoxes)> boxes{AmountBoxes};
    ScopedValue<int32_t> boxOpen{MessageBoxWindow::boxOpen, 0};
    ScopedValue<sITEM*> target{ShopBoxTarget, nullptr};
    constexpr uint32_t kPotion = 0x04010100;
    // The place of the potion sale box in AmountBoxes, and the number its OK handler is called
    // with.
    constexpr int AMOUNT_SELL_POTIONS = 1;
    sITEM& stack = InventoryWindow::page1[0];
    sITEMINFO info = MakeInfo(kPotion, 0xB101, 20);
    info.count = 5;
    ClickToSell(stack, info);
    ASSERT_EQ(AmountBoxes[AMOUNT_SELL_POTIONS].open, 1) << "the sale box asks how many";
    EXPECT_EQ(AmountBoxes[AMOUNT_SELL_POTIONS].amount, 5) << "the whole stack offered";
    EXPECT_EQ(stack.info.count, 5) << "nothing goes before the answer";
    // Stands for the player typing 2 over the offered 5.
    AmountBoxes[AMOUNT_SELL_POTIONS].amount = 2;
    MessageBoxWindow::OnAmountOk(AMOUNT_SELL_POTIONS);
    EXPECT_EQ(stack.inUse, 1);
    // 5 - 2 = 3: the sold potions leave the stack when the sale goes out, before the gold arrives.
    EXPECT_EQ(stack.info.count, 3);
    const std::vector<PeerMessage> sales = TakenOn(lpConnData, MSG_SHOP_SELL);
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].Word(540), 2) << "the count sold";
    Dispatch(SaleAnswer(stack, 8));
    EXPECT_EQ(PlayerInfo->money, 10008) << "the potions sold are paid for";
}

// The server's refresh of the item arrays: every potion stack in both pages, in the own trade
// offer while a trade is open, and the held potion count 1 afterwards; other items keep theirs; the
// game is saved.
TEST_F(ItemMessagesTest, TheItemRefreshSetsEveryPotionCountToOne) {
    ScopedBytes<sITEM> held{HeldItem};
    ScopedBytes<decltype(TradeWindow::ownOffer)> offer{TradeWindow::ownOffer};
    ScopedValue<int32_t> tradeOpen{TradeWindow::isOpen, 0};
    constexpr uint32_t kPotion = 0x04010100;
    // Each filled slot starts with a count of 7, so a slot that the refresh skipped can be told
    // from one it set to 1.
    auto fill = [](sITEM& item, uint32_t code) {
        std::memset(static_cast<void*>(&item), 0, sizeof item);
        item.inUse = 1;
        item.info.code = code;
        item.info.count = 7;
    };
    // The same slots are filled in both rounds. Only the trade window's state differs, and it
    // decides two things: whether the own offer is included and whether the save goes through.
    for (int open : {0, 1}) {
        SCOPED_TRACE(open ? "trade open" : "no trade");
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(InventoryWindow::page2, 0, sizeof InventoryWindow::page2);
        fill(InventoryWindow::page1[3], kPotion);
        fill(InventoryWindow::page1[4], kRune);
        fill(InventoryWindow::page2[5], kPotion);
        fill(TradeWindow::ownOffer[2], kPotion);
        fill(HeldItem, kPotion);
        TradeWindow::isOpen = open;
        dwSaveSentTime = 0;
        Dispatch(Message(uint32_t{0x50320320}, 28));
        EXPECT_EQ(InventoryWindow::page1[3].info.count, 1);
        EXPECT_EQ(InventoryWindow::page1[4].info.count, 7) << "not a potion";
        EXPECT_EQ(InventoryWindow::page2[5].info.count, 1);
        // With no trade open the offer slots are not looked at, so the potion there keeps its 7.
        EXPECT_EQ(TradeWindow::ownOffer[2].info.count, open ? 1 : 7);
        EXPECT_EQ(HeldItem.info.count, 1);
        EXPECT_EQ(dwSaveSentTime != 0, !open) << "saved, unless the open trade refuses the save";
    }
}

TEST_F(ItemMessagesTest, PackedItemsAreBoundedByWhatUnpacked) {
    InventoryWindow::isOpen = 0;
    // The three numbers are the blocks really packed, the count the message claims, and the items
    // that may be taken. Two blocks with a claim of 9 give two items, and a claim of -3 gives
    // none.
    struct Case {
        const char* name;
        int blocks, named, taken;
    } cases[] = {
        {"as named", 2, 2, 2},
        {"a count beyond the unpacked blocks", 2, 9, 2},
        {"a count above sixteen", 16, 40, 16},
        {"a negative count", 2, -3, 0},
    };
    // Runs on through all cases, so no two items share a serial.
    int serial = 0xC000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::vector<sITEMINFO> items;
        for (int i = 0; i < c.blocks; ++i)
            items.push_back(MakeInfo(kRune, ++serial));
        const int bytes = static_cast<int>(items.size() * sizeof(sITEMINFO));
        // The packed form can be longer than its input, so the buffer takes the encoder's bound
        // and only the n bytes written are sent.
        std::vector<uint8_t> packed(static_cast<size_t>(GetRLEPackedBound(bytes)));
        const int n = EncodeRLE(items.data(), packed.data(), bytes);
        Bytes m = Message(uint32_t{0x50320214}, PACKED_ITEMS_HEADER);
        // The claimed count is written separately from the packed data, which lets a case make the
        // two disagree.
        Put(m, 20, c.named);
        Append(m, Bytes(packed.begin(), packed.begin() + n));
        Dispatch(m);
        EXPECT_EQ(Carried(kRune), c.taken);
    }
}

// The two messages remove items in different ways. The ticket message has no body, so the client
// finds the ticket by its code alone; the placing message names one item by code, serial and
// checksum.
TEST_F(ItemMessagesTest, TheEventTicketIsRemovedAndItemsPlacedAreDeleted) {
    InventoryWindow::isOpen = 0;
    sITEM ticket = {};
    const sITEMINFO ticketInfo = MakeInfo(0x08011000, 0xD001);
    ASSERT_EQ(MakeItemSlot(&ticketInfo, &ticket), 1);
    ASSERT_EQ(InventoryWindow::AddItem(&ticket, 1), 1);
    sITEM rune = {};
    const sITEMINFO runeInfo = MakeInfo(kRune, 0xD002);
    ASSERT_EQ(MakeItemSlot(&runeInfo, &rune), 1);
    ASSERT_EQ(InventoryWindow::AddItem(&rune, 1), 1);
    Dispatch(Message(uint32_t{0x48471006}, 8));
    EXPECT_EQ(Carried(0x08011000), 0);
    Bytes place = Message(uint32_t{0x50320310}, 24);
    // Here the code comes first, at 12, and the serial follows at 16. In a delivery's echo the
    // serial stands before the code.
    Put(place, 12, static_cast<int32_t>(kRune));
    Put(place, 16, runeInfo.serial);
    Put(place, 20, runeInfo.checksum);
    Dispatch(place);
    EXPECT_EQ(Carried(kRune), 0);
}

} // namespace
} // namespace net_test

namespace net_test {
namespace {

// The scripted peer's shop keeper as the running client meets him.
class PeerShopTest : public ItemMessagesTest {
  protected:
    // Keeps the peer's side of the shop for one test, including whether the gift has already been
    // given.
    PeerShop shop;
    ScopedBytes<decltype(ShopWindow::items)> lists{ShopWindow::items};
    ScopedBytes<decltype(ShopWindow::shown)> shown{ShopWindow::shown};
    ScopedValue<int32_t> tab{ShopTab, SHOP_TAB_ATTACK};
    ScopedValue<int32_t> pair{ShopPairPending, 0};
    ScopedValue<int32_t> byList{ShopOpenedByList, 0};
    ScopedValue<int32_t> pageStart{ShopPageStart, 0};
    ScopedValue<int32_t> arrow{ShopArrowState, 0};
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedValue<int32_t> statusOpen{CharStatusWindow::isOpen, 0};
    ScopedValue<decltype(SkillWindow::bOpen)> skillOpen{SkillWindow::bOpen, 0};

    void SetUp() override {
        ItemMessagesTest::SetUp();
        // Needs the peer, which the base has set up by now. From here on the peer answers shop
        // messages by itself, so these tests wait with PumpUntil instead of building the answers.
        shop.ServeOn(*peer);
    }
    // What the peer pushes, handed to the client's item messages in order.
    static void Take(const PeerReplies& replies) {
        // Order matters: the two shop lists arrive one after the other, and the pair is complete
        // only after the second.
        for (const std::vector<BYTE>& m : replies)
            RecvItemMessage(lpConnData, m.data(), static_cast<int>(m.size()));
    }
};

TEST_F(PeerShopTest, TheTalkOpensBothListsAndAPurchaseIsPaidOnItsEcho) {
    InventoryWindow::isOpen = 0;
    Take(shop.OnTalk());
    EXPECT_EQ(ShopWindow::isOpen, 1);
    EXPECT_EQ(ShopPairPending, 0) << "the pair came whole";
    int offered = 0;
    for (const sITEM& item : ShopWindow::items)
        offered += item.inUse != 0;
    // ShopWindow::items holds both lists at once, so the total is the sum of the two; shown is
    // searched below for the potion because the attack tab is selected.
    EXPECT_EQ(offered, static_cast<int>(PeerShop::AttackList().size() + PeerShop::DefenceList().size()));
    // A potion of the attack list, bought through the peer.
    sITEM* potion = nullptr;
    for (sITEM& item : ShopWindow::shown)
        if (item.inUse && item.info.code == 0x04020100) potion = &item;
    ASSERT_NE(potion, nullptr);
    ASSERT_EQ(BuyShopItem(potion, 3), 1);
    ASSERT_TRUE(PumpUntil([&] { return ShopPurchasePending == 0; })) << "the echo comes back";
    // Three potions cost 60 with the tax at 0, so 20 each.
    EXPECT_EQ(PlayerInfo->money, 10000 - 60);
    int potions = 0;
    // Adds up the counts and not the slots, because potions bought together can share a stack.
    for (const sITEM& item : InventoryWindow::page1)
        if (item.inUse && item.info.code == 0x04020100) potions += item.info.count;
    EXPECT_EQ(potions, 3);
}

// The gift takes the full path of a delivery. Take hands it to the client, the acknowledgement
// goes to the peer over the link, and the item appears only after the peer's echo, hence the wait.
TEST_F(PeerShopTest, TheGiftIsTakenOnceTheServerConfirmsTheAcknowledgement) {
    InventoryWindow::isOpen = 0;
    Take(shop.Gift());
    EXPECT_TRUE(shop.Gift().empty()) << "one gift";
    ASSERT_TRUE(PumpUntil([&] { return Carried(PeerShop::kGiftCode) == 1; }));
}

TEST_F(PeerShopTest, ASaleIsPaidWhatThePeerNames) {
    sITEM& axe = InventoryWindow::page1[0];
    const sITEMINFO info = MakeInfo(kAxe, 0xE001, 2000);
    ASSERT_EQ(MakeItemSlot(&info, &axe), 1);
    axe.x = BagOriginX;
    axe.y = BagOriginY;
    // Sells without the cursor or a click. The payment is the peer's fixed amount and does not
    // depend on the price of 2000.
    ASSERT_EQ(SellItemToShop(&axe, 1), 1);
    ASSERT_TRUE(PumpUntil([&] { return PlayerInfo->money == 10000 + PeerShop::kSalePrice; }));
}

// A rune asks first: it waits off the mouse, and the yes sells it through the peer.
TEST_F(PeerShopTest, ARuneSoldAfterTheQuestionIsPaidAndGone) {
    ScopedBytes<sITEM> held{HeldItem}, waiting{SaleAwaitingAnswer};
    // The mouse is placed over the shop window, so letting go of the item there counts as offering
    // it for sale.
    ScopedValue<int> mouseX{FrameMouseX, ShopLeft() + 100}, mouseY{FrameMouseY, 200};
    ScopedValue<int32_t> shopOpen{ShopWindow::isOpen, 1};
    const sITEMINFO info = MakeInfo(kRune, 0xE002, 2000);
    ASSERT_EQ(MakeItemSlot(&info, &HeldItem), 1);
    HeldItem.salePrice = 500;
    // Releasing the rune only opens the question. The item moves from HeldItem to
    // SaleAwaitingAnswer, and nothing is sold until the yes.
    ASSERT_EQ(ReleaseHeldOutside(&HeldItem), 1);
    ASSERT_EQ(ConfirmBoxes[13].open, 1);
    EXPECT_EQ(HeldItem.inUse, 0) << "off the mouse while it asks";
    MessageBoxWindow::OnConfirmYes(13);
    // The waiting slot must be empty after the yes; together with the empty bag it shows that the
    // rune is in none of the places it could have returned to.
    EXPECT_EQ(SaleAwaitingAnswer.inUse, 0);
    EXPECT_EQ(Carried(kRune), 0) << "sold, not put back";
    ASSERT_TRUE(PumpUntil([&] { return PlayerInfo->money == 10000 + PeerShop::kSalePrice; }));
}

} // namespace
TEST_F(ItemMessagesTest, TheProcessingKeepersOpenTheirWindowsAndAnEmptyPriceListIsAskedFor) {
    ScopedValue<int32_t> smelting{SmeltingWindow::isOpen, 0}, manufacture{ManufactureWindow::isOpen, 0},
        reset{ItemResetWindow::isOpen, 0}, recipes{ManufactureWindow::recipesHeld, 0};
    sFIELD field{};
    field.ServerKind = 1; // the list request goes on the link of the player's field
    PlayStagePair.field[0] = &field;
    ASSERT_NE(GetAreaConnection(), nullptr);
    // Each row pairs a keeper's message with the flag of the window it opens, so one loop body
    // checks all three.
    struct Case {
        const char* what;
        uint32_t code;
        int32_t* open;
    } cases[] = {
        {"smelting", 0x50325000, &SmeltingWindow::isOpen},
        {"manufacture", 0x50326000, &ManufactureWindow::isOpen},
        {"item reset", 0x484700A6, &ItemResetWindow::isOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmeltingWindow::isOpen = ManufactureWindow::isOpen = ItemResetWindow::isOpen = 0;
        std::memset(MessageRows, 0, sizeof MessageRows);
        const int32_t words[4] = {16, static_cast<int32_t>(c.code), 0, 0};
        // Above the carried weight's limit the keeper's window stays shut.
        PlayerUnit->smCharInfo.weightLimit = 1000;
        // One above the limit keeps the window shut, and exactly 1000 of 1000 opens it, so a full
        // load is still allowed.
        PlayerUnit->smCharInfo.weight = 1001;
        RecvClanEventMessage(lpConnData, words, sizeof words);
        EXPECT_EQ(*c.open, 0);
        PlayerUnit->smCharInfo.weight = 1000;
        RecvClanEventMessage(lpConnData, words, sizeof words);
        EXPECT_EQ(*c.open, 1);
    }
    // Only the manufacture window asks, and only while the list is empty.
    std::vector<PeerMessage> asked = TakenOn(GetAreaConnection(), 0x50326002);
    // Six messages were handled and three windows opened, yet there is one request: the refused
    // manufacture message did not ask either.
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].bytes.size(), 24u);
    for (int at = 8; at < 24; at += 4)
        EXPECT_EQ(asked[0].Word(at), 0) << at;
    ManufactureWindow::isOpen = 0;
    // A held list is all that changes for the second opening; the window opens as before but the
    // count of requests stays at 1.
    ManufactureWindow::recipesHeld = 1;
    const int32_t open[4] = {16, 0x50326000, 0, 0};
    RecvClanEventMessage(lpConnData, open, sizeof open);
    EXPECT_EQ(ManufactureWindow::isOpen, 1);
    EXPECT_EQ(TakenOn(GetAreaConnection(), 0x50326002).size(), 1u) << "the held list is not asked for again";
}

} // namespace net_test
