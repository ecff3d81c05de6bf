// The wing exchange as the player's client lives it on a running test server: the event talk opens
// the client's wing check, the yes of its confirm box sends the request the check filled, and the
// server's answer goes to the client's own handler. Over each case the items are nowhere twice, and
// the gold the server takes is the gold the client pays.
#include "combat_fixture.h"

#include "interface/help_box.h"
#include "interface/interface_states.h"
#include "base/shell_state.h"
#include "items/inventory.h"
#include "items/item_process_record.h"
#include "items/item_services.h"
#include "items/wing_steps.h"
#include "messages/receive_dispatcher.h"
#include "protocol/item_processing_messages.h"
#include "protocol/npc_services.h"
#include "server/record/record_holdings.h"
#include "server/record/record_store.h"
#include "server/rules/item_grants.h"
#include "server/rules/processed_items.h"
#include "server/world/server_world.h"
#include "support/item_key.h"
#include "support/message_bytes.h"
#include "support/guards.h"
#include "support/inventory_guard.h"
#include "support/message_box_guard.h"
#include "support/scripted_client.h"
#include "world/char_record.h"
#include "world/item_serial.h"
#include "world/run_length.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wing_exchange_test {

using namespace combat_test;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;
using testing_support::ScriptedClient;
using Message = std::vector<BYTE>;
using net_test::CodeOf;
using testing_support::Key;
using testing_support::KeyOf;

constexpr int kSerial = 7901;
constexpr uint32_t WING_1 = 0x08030100, WING_2 = 0x08030200;
constexpr uint32_t CRYSTAL_1 = 0x08020100, CRYSTAL_2 = 0x08020200, CRYSTAL_3 = 0x08020300;
constexpr uint32_t HORN = 0x08040200;
constexpr int32_t kGold = 150000;

// A client slot of the table's row for the code, with a block that verifies, in the bag's first row.
sITEM Slot(uint32_t code, int32_t serial, int column) {
    const int row = FindItemTableIndex(code);
    sITEM item = row >= 0 ? ItemDefTable[row] : sITEM{};
    item.info = sITEMINFO{};
    item.info.code = code;
    std::snprintf(item.info.name, sizeof item.info.name, "Item %d", serial);
    item.info.serial = serial;
    item.info.checksum = GetItemChecksum(&item.info, serial);
    item.itemCode = code;
    item.inUse = 1;
    item.x = BagOriginX + 66 * column;
    item.y = BagOriginY;
    return item;
}

// The items the client holds of a code: its bag pages and the cursor.
std::vector<Key> HeldOf(uint32_t code) {
    std::vector<Key> keys;
    for (const sITEM* page : {InventoryWindow::page1, InventoryWindow::page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (page[i].inUse && page[i].info.code == code) keys.push_back(KeyOf(page[i].info));
    if (HeldItem.inUse && HeldItem.info.code == code) keys.push_back(KeyOf(HeldItem.info));
    return keys;
}

// The save the client writes of its bag and gold, as its record writer lays the items out.
std::vector<uint8_t> ClientSave(int32_t money) {
    std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
    auto* r = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
    r->code = MSG_RECORD_DATA;
    r->game.field = -1;
    r->info.money = money;
    int packed = 0, n = 0;
    for (const sITEM& item : InventoryWindow::page1) {
        if (!item.inUse) continue;
        sRECORD_ITEM entry = {};
        entry.slot = n++;
        entry.info = item.info;
        packed += EncodeRLE(&entry, r->items + packed, static_cast<int>(sizeof entry));
    }
    r->itemCount = r->page1Count = n;
    r->packedBytes = packed;
    r->size = CHAR_RECORD_ITEMS_OFFSET + packed;
    return bytes;
}

template <class T> Message BytesOf(const T& record) {
    const auto* at = reinterpret_cast<const BYTE*>(&record);
    return Message(at, at + sizeof record);
}

// The server's item definitions hold the wings, for the time of the object.
class WingDefinitions {
  public:
    WingDefinitions() : count_(nItemDefs), rows_(ItemDefs, ItemDefs + WING_STEPS) {
        nItemDefs = WING_STEPS;
        for (int i = 0; i < WING_STEPS; ++i) {
            ItemDefs[i] = {};
            ItemDefs[i].item.code = WingSteps[i].result;
            std::snprintf(ItemDefs[i].item.name, sizeof ItemDefs[i].item.name, "Wing %d", i + 1);
        }
    }
    ~WingDefinitions() {
        std::copy(rows_.begin(), rows_.end(), ItemDefs);
        nItemDefs = count_;
    }

  private:
    int count_;
    std::vector<sDEF_ITEMINFO> rows_;
};

class WingExchangeTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        ServerSettings.itemTracking = 1;
        p = Player(cl, kSerial);
        client = std::make_unique<ScriptedClient>(cl.s);
        own.classCode = 1;
        own.weightLimit = 1000;
        // After the server's start, which reads its own definitions.
        definitions.emplace();
    }

    // The items are his on the server: it gave them to him (the deliveries are not read again).
    void Own(const std::vector<sITEM>& slots) {
        for (const sITEM& s : slots)
            ASSERT_GT(SendItemToPlayer(p, &s.info), 0);
        Drain(cl);
    }
    bool ServerHolds(const Key& key) const {
        ProcessedItems named;
        return named.Add(p, {key.code, key.serial, key.checksum});
    }
    // The client's bag holds exactly these.
    static void Carry(const std::vector<sITEM>& slots) {
        std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
        std::memset(static_cast<void*>(InventoryWindow::page2), 0, sizeof InventoryWindow::page2);
        HeldItem = {};
        for (size_t i = 0; i < slots.size(); ++i)
            InventoryWindow::page1[i] = slots[i];
    }

    // The server's messages to the client's handlers, in order; the answers to the request.
    std::vector<sITEM_PROCESS_RECORD> Play(const Message& request) {
        EXPECT_TRUE(SendHandled(*client, request));
        std::vector<sITEM_PROCESS_RECORD> answers;
        for (const Message& m : Drain(cl)) {
            HandleServerMessage(nullptr, m.data(), static_cast<int>(m.size()));
            if (CodeOf(m) != MSG_CRAFT_REQUEST || m.size() != sizeof(sITEM_PROCESS_RECORD)) continue;
            answers.emplace_back();
            std::memcpy(&answers.back(), m.data(), sizeof(sITEM_PROCESS_RECORD));
        }
        return answers;
    }
    // The wing NPC's talk reaches the client, whose check opens its help page; the yes of the wing's
    // confirm box sends what the check prepared. The request, or none when nothing went out.
    Message AskForTheWing() {
        const sNPC_EVENT_TALK talk = MakeNpcEventTalk(0, 0);
        HandleServerMessage(nullptr, &talk, NPC_EVENT_TALK_SIZE);
        CraftRequest.code = 0;
        MessageBoxWindow::OnConfirmYes(9);
        if (CraftRequest.code != MSG_CRAFT_REQUEST) return {};
        return BytesOf(CraftRequest);
    }

    Client cl;
    rsPLAYINFO* p = nullptr;
    std::unique_ptr<ScriptedClient> client;
    smUNITINFO own{}; // the client's copy of the character
    ScopedValue<smUNITINFO*> clientSide{PlayerInfo, &own};
    testing_support::InventoryGuard bag;
    testing_support::MessageBoxGuard boxes;
    ScopedBytes<sITEM_PROCESS_RECORD> request{CraftRequest};
    ScopedValue<int32_t> pendingHelp{PendingHelpResult, WING_HELP_NONE};
    ScopedBytes<decltype(HelpBoxWindow::slots)> helpBoxes{HelpBoxWindow::slots};
    ScopedValue<int32_t> inputLock{InterfaceInputLock};
    ScopedValue<uint32_t> lockCounter{InterfaceLockCounter};
    ScopedValue<int32_t> serials{ItemSerialCounter};
    std::optional<WingDefinitions> definitions;
};

// The silver wing's step: the metal wing, two crystals and 100,000 gold. The right items give the
// silver wing, made and tracked by the server, for the row's price whatever price the client wrote;
// an item not his on the server, a forged block, too little gold on the server's copy or a step
// word that is not his items' are refused and take nothing on either side; and the same request
// sent again after a done exchange grants nothing more.
TEST_F(WingExchangeTest, TheWingIsGivenOnceForTheStepsItemsAndPrice) {
    constexpr int32_t kPrice = 100000;
    struct Case {
        const char* what;
        // What differs from the player who holds all three on both sides and 150,000 gold.
        std::function<void(std::vector<sITEM>& client, std::vector<sITEM>& server, Message& request)> arrange;
        bool done;
    };
    auto none = [](std::vector<sITEM>&, std::vector<sITEM>&, Message&) {};
    auto word = [](Message& m, size_t at, int32_t v) { std::memcpy(m.data() + at, &v, 4); };
    const Case cases[] = {
        {"the right items", none, true},
        {"the client's price lowered",
         [&](std::vector<sITEM>&, std::vector<sITEM>&, Message& m) {
             word(m, offsetof(sITEM_PROCESS_RECORD, price), 1);
         },
         true},
        {"a crystal not his on the server",
         [](std::vector<sITEM>&, std::vector<sITEM>& server, Message&) { server.pop_back(); }, false},
        {"a forged block",
         [&](std::vector<sITEM>&, std::vector<sITEM>&, Message& m) {
             word(m, offsetof(sITEM_PROCESS_RECORD, checksums) + 8, 12345);
         },
         false},
        {"too little gold on the server's copy",
         [&](std::vector<sITEM>&, std::vector<sITEM>&, Message&) { p->nMoney = kPrice - 1; }, false},
        {"the step's word names the next row, and he could pay it",
         [&](std::vector<sITEM>&, std::vector<sITEM>&, Message& m) {
             word(m, offsetof(sITEM_PROCESS_RECORD, step), 2);
             p->nMoney = 1000000;
         },
         false},
        {"a step outside the table",
         [&](std::vector<sITEM>&, std::vector<sITEM>&, Message& m) {
             word(m, offsetof(sITEM_PROCESS_RECORD, step), WING_STEPS);
         },
         false},
    };
    int32_t serial = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t code : {WING_1, WING_2, CRYSTAL_2, CRYSTAL_3})
            ASSERT_GE(FindItemTableIndex(code), 0) << std::hex << code;
        std::vector<sITEM> held = {Slot(WING_1, ++serial, 0), Slot(CRYSTAL_2, ++serial, 1),
                                   Slot(CRYSTAL_3, ++serial, 2)};
        std::vector<sITEM> onServer = held;
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        p->nMoney = kGold;
        own.money = kGold;
        Carry(held);
        Message request = AskForTheWing();
        ASSERT_FALSE(request.empty()) << "the check found everything and the yes sent it";
        c.arrange(held, onServer, request);
        Own(onServer);
        const int32_t serverGold = p->nMoney;

        const std::vector<sITEM_PROCESS_RECORD> answers = Play(request);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].result, c.done ? 1 : 0);
        const std::vector<Key> wings = HeldOf(WING_2);
        if (!c.done) {
            EXPECT_TRUE(wings.empty());
            for (const sITEM& s : held)
                EXPECT_EQ(HeldOf(s.info.code), std::vector<Key>{KeyOf(s.info)}) << std::hex << s.info.code;
            for (const sITEM& s : onServer)
                EXPECT_TRUE(ServerHolds(KeyOf(s.info))) << std::hex << s.info.code;
            EXPECT_EQ(p->nMoney, serverGold);
            EXPECT_EQ(own.money, kGold);
            continue;
        }
        for (const sITEM& s : held) {
            EXPECT_TRUE(HeldOf(s.info.code).empty()) << std::hex << s.info.code;
            EXPECT_FALSE(ServerHolds(KeyOf(s.info))) << std::hex << s.info.code;
        }
        ASSERT_EQ(wings.size(), 1u);
        EXPECT_TRUE(ServerHolds(wings[0])) << "the wing is tracked as his";
        EXPECT_NE(wings[0].serial, 0) << "with its own identity";
        EXPECT_EQ(p->nMoney, kGold - kPrice);
        EXPECT_EQ(own.money, p->nMoney) << "the client paid what the server took";
        // The save the client writes next, of what it holds now, is one the player may have.
        std::vector<uint8_t> save = ClientSave(own.money);
        EXPECT_EQ(rsCheckSaveHoldings(p, reinterpret_cast<sCHAR_RECORD*>(save.data())), RECORD_STORED);

        // The same request again: its items are gone, and nothing more comes of it.
        const std::vector<sITEM_PROCESS_RECORD> again = Play(request);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].result, 0);
        EXPECT_EQ(HeldOf(WING_2), wings);
        EXPECT_TRUE(ServerHolds(wings[0]));
        EXPECT_EQ(p->nMoney, kGold - kPrice);
        EXPECT_EQ(own.money, p->nMoney);
    }
}

// The metal wing's step asks for no wing: two crystals and 50,000 gold give the first wing.
TEST_F(WingExchangeTest, TheFirstWingTakesTwoCrystals) {
    const std::vector<sITEM> held = {Slot(CRYSTAL_1, 401, 0), Slot(CRYSTAL_2, 402, 1)};
    p->nMoney = own.money = kGold;
    Carry(held);
    Own(held);
    const Message request = AskForTheWing();
    ASSERT_FALSE(request.empty());
    const std::vector<sITEM_PROCESS_RECORD> answers = Play(request);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, 1);
    ASSERT_EQ(HeldOf(WING_1).size(), 1u);
    EXPECT_TRUE(ServerHolds(HeldOf(WING_1)[0]));
    for (const sITEM& s : held)
        EXPECT_FALSE(ServerHolds(KeyOf(s.info)));
    EXPECT_EQ(p->nMoney, kGold - 50000);
    EXPECT_EQ(own.money, p->nMoney);
}

// An event's exchange (the horn of Babel) has no reward this server knows of: it is answered as a
// failure that names no item, and the player keeps the horn on both sides.
TEST_F(WingExchangeTest, AnEventsExchangeIsRefusedAndTakesNothing) {
    const sITEM horn = Slot(HORN, 501, 0);
    p->nMoney = own.money = kGold;
    Carry({horn});
    Own({horn});
    MessageBoxWindow::OnConfirmYes(20);
    ASSERT_EQ(CraftRequest.code, MSG_CRAFT_REQUEST);
    ASSERT_EQ(CraftRequest.codes[0], HORN) << "the client names the horn";
    const std::vector<sITEM_PROCESS_RECORD> answers = Play(BytesOf(CraftRequest));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, 0);
    EXPECT_EQ(HeldOf(HORN), std::vector<Key>{KeyOf(horn.info)});
    EXPECT_TRUE(ServerHolds(KeyOf(horn.info)));
    EXPECT_EQ(p->nMoney, kGold);
    EXPECT_EQ(own.money, kGold);
}

} // namespace wing_exchange_test
