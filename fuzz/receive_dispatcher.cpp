// Feeds arbitrary server messages (any code, any size up to a whole message) to the receive
// dispatcher as a receive thread hands them over, with a game state set up once: the own unit,
// known network units with a model definition, ground items. The first byte (the size field is
// replaced by the length that arrived) chooses whether the message arrives while a loader pumps,
// so that it is held and then replayed. The player carries a few items and an NPC shop is open,
// so that the item deliveries, the shop's answers, the item updates, the event collections and the
// prizes find what they act on; a trade with a known unit is open with an item in each offer,
// unless the first byte's second bit closes it for that message; a warehouse transfer is under way; the
// processing windows (socket, compound, craft, aging, smelting, manufacture, item reset) are open with their
// items; the player's own personal shop sells an item and another player's shop (the second unit's)
// is viewed with a purchase of its item under way. No handler may read or write outside the message, the unit
// table or the unit's own records.
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "interface/item_flow.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/box_item_links.h"
#include "items/personal_shop.h"
#include "items/shop_window.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "net/connection_table.h"
#include "messages/receive_dispatcher.h"
#include "messages/warehouse_messages.h"
#include "support/scratch_folder.h"
#include "units/drop_item.h"
#include "units/unit.h"
#include "world/loading_pump.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int KNOWN_UNITS = 8;

void SetUpGame() {
    fuzz_support::EnterScratchFolder("receive_dispatcher");
    static smMODELDEF* def = new smMODELDEF();
    def->motionCount = 4;
    const int states[4] = {0, MOTION_STATE_STAND, MOTION_STATE_WALK, MOTION_STATE_RUN};
    for (int i = 1; i < 4; ++i) {
        def->motions[i].stateCode = states[i];
        def->motions[i].startFrame = i * 10;
        def->motions[i].endFrame = i * 10 + 8;
        def->motions[i].repeat = 1;
    }
    static smUNIT* own = new smUNIT();
    own->serverId = 1000;
    own->primaryDef = def;
    PlayerUnit = own;
    PlayerInfo = &own->smCharInfo;
    own->smCharInfo.classCode = 1;
    own->smCharInfo.level = 40;
    own->smCharInfo.money = 50000;
    own->smCharInfo.weightLimit = 2000;
    // Carried items: an axe and potions in the bag, and the event items the collection replies and
    // the wing check look for; a shop list of two items.
    const struct {
        uint32_t code;
        int x, y, count;
    } carried[] = {
        {0x01010100, 23, 436, 5}, {0x04020100, 89, 436, 5}, {0x03070100, 155, 436, 5},
        {0x08040200, 23, 524, 1}, {0x08030100, 45, 524, 1}, {0x08060100, 67, 524, 1},
        {0x08020100, 89, 524, 1},
    };
    for (int i = 0; i < static_cast<int>(sizeof carried / sizeof carried[0]); ++i) {
        sITEMINFO info = {};
        info.code = carried[i].code;
        info.serial = 0x4400 + i;
        info.checksum = 0x1234 + 0x4400 + i;
        info.count = carried[i].count;
        sITEM& slot = InventoryWindow::page1[i];
        if (MakeItemSlot(&info, &slot)) {
            slot.x = carried[i].x;
            slot.y = carried[i].y;
        }
        if (i < 2) MakeItemSlot(&info, &ShopWindow::items[i]);
    }
    ShopWindow::isOpen = 1;
    ShowShopPage(0, 0);
    for (int i = 0; i < KNOWN_UNITS; ++i) {
        OtherUnits[i].Init();
        OtherUnits[i].inUse = 1;
        OtherUnits[i].serverId = static_cast<uint32_t>(i + 1);
        OtherUnits[i].controller = UNIT_CONTROL_NETWORK;
        OtherUnits[i].primaryDef = def;
    }
    // A trade with the first unit is open and both offers hold an item, so that the trade's lists,
    // checks and finishes find what they compare.
    std::snprintf(OtherUnits[0].smCharInfo.szName, sizeof OtherUnits[0].smCharInfo.szName, "%s", "Wren");
    TradeWindow::isOpen = 1;
    TradeWindow::partnerId = 1;
    TradeWindow::ownOffer[0] = InventoryWindow::page1[0];
    TradeWindow::partnerOffer.items[0] = InventoryWindow::page1[2];
    TradeWindow::partnerOffer.gold = 250;
    // A warehouse on its way: the first part of a two-part record has arrived.
    WarehouseReception.partCount = 1;
    WarehouseReception.filled = WAREHOUSE_PART_CHUNK;
}

// The socket window (a weapon and three stones) and the compound window (two equal runes) stand
// open with items of their own keys, so that their answers find what they act on; a successful
// answer closes them, so each input finds them open again.
void OpenProcessingWindows() {
    static const auto item = [](uint32_t code, int32_t serial) {
        sITEMINFO info = {};
        info.code = code;
        info.serial = serial;
        info.checksum = 0x7700 + serial;
        info.price = 100;
        sITEM slot = {};
        if (!MakeItemSlot(&info, &slot)) slot.info = info;
        slot.inUse = 1;
        return slot;
    };
    SocketWindow::isOpen = 1;
    SocketWindow::SocketMode = SOCKET_WINDOW_ID;
    SocketWindow::single[0] = item(0x01010100, 0x5500);
    SocketWindow::single[1] = sITEM{};
    for (int i = 0; i < SOCKET_STONE_SLOTS; ++i)
        SocketWindow::items[i] = i < 3 ? item(0x080C4F00, 0x5501 + i) : sITEM{};
    SocketWindow::SocketStonesNeeded = SocketWindow::SocketStonesPlaced = 3;
    SocketWindow::SocketReady = SocketWindow::SocketRequestSent = 1;
    CompoundWindow::isOpen = 1;
    CompoundWindow::CompoundStage = 2;
    CompoundWindow::CompoundPrice = 1000000;
    CompoundWindow::items[0] = item(0x03130100, 0x5510);
    CompoundWindow::items[1] = item(0x03130100, 0x5511);
    CompoundWindow::single[0] = item(0x03070200, 0x5512);
    CompoundWindow::single[1] = sITEM{};
    CompoundWindow::CompoundRequestSent = 1;
}

// The own shop sells the axe of bag slot 11; the second unit's shop is viewed, its potions asked
// for. A sale or a received shop changes both, so each input finds them as they were.
void OpenPersonalShops() {
    constexpr int SHOP_SLOT = 11;
    sITEM& carried = InventoryWindow::page1[SHOP_SLOT - 1];
    carried = InventoryWindow::page1[0];
    carried.info.serial = 0x6600;
    carried.info.checksum = 0x6601;
    PersonalShopWindow::Clear();
    PersonalShopWindow::isOpen = PersonalShopSelling = 1;
    MakeShopRegisterRecord(&carried, SHOP_SLOT);
    RegisterPersonalShopItem(700);
    static sPERSONAL_SHOP_DATA viewed;
    std::memset(static_cast<void*>(&viewed), 0, sizeof viewed);
    viewed.ownerId = 2;
    viewed.records[0].info = InventoryWindow::page1[1].info;
    viewed.records[0].info.serial = 0x6610;
    viewed.records[0].price = 40;
    viewed.records[0].x = 21;
    viewed.records[0].y = 86;
    PersonalShopViewWindow::Clear();
    PersonalShopViewWindow::isOpen = 1;
    ReceivePersonalShop(2, &viewed);
    BuyFromPersonalShop(0);
    ViewedShopEntry.count = 2;
    ViewedShopEntry.price = 80;
    PersonalShopPurchase.count = 2;
    PersonalShopPurchase.price = 80;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetUpGame(), true);
    (void)ready;
    static smRECV_RECORD* record = new smRECV_RECORD();
    if (size < 8 || size > static_cast<size_t>(kMaxMessageSize)) return 0;
    const bool whileLoading = (data[0] & 1) != 0;
    std::memset(static_cast<void*>(record), 0, 44);
    std::memcpy(record->data, data, size);
    const int32_t length = static_cast<int32_t>(size);
    std::memcpy(record->data, &length, 4);
    record->size = length;

    OpenProcessingWindows();
    OpenPersonalShops();
    // The processing windows are open with an item each, so that their answers find them.
    CraftWindow::isOpen = AgingWindow::isOpen = SmeltingWindow::isOpen = ManufactureWindow::isOpen = 1;
    ItemResetWindow::isOpen = 1;
    if (!SmeltingWindow::items[0].inUse) SmeltingWindow::items[0] = InventoryWindow::page1[2];
    if (!ManufactureWindow::items[1].inUse) ManufactureWindow::items[1] = InventoryWindow::page1[2];
    if (!ItemResetWindow::items[0].inUse) ItemResetWindow::items[0] = InventoryWindow::page1[0];
    ManufactureWindow::fee = SmeltingWindow::fee = 100;
    if (!CraftWindow::items[0].inUse) CraftWindow::items[0] = InventoryWindow::page1[0];
    if (!AgingWindow::items[0].inUse) AgingWindow::items[0] = InventoryWindow::page1[0];
    LoadingBusyFlag = whileLoading ? 1 : 0;
    // The second bit closes the trade for this message, so that a warehouse can complete and open.
    TradeWindow::isOpen = (data[0] & 2) ? 0 : 1;
    DispatchServerMessage(record);
    LoadingBusyFlag = 0;
    ReplayHeldMessages();

    // A warehouse that opened closes again without sending, its inventory copy let go.
    WarehouseWindow::isOpen = 0;
    ReleaseInventoryBackup();
    // Units the bundles made are let go again, so that every input finds room in the table.
    for (int i = KNOWN_UNITS; i < OTHER_UNIT_MAX; ++i)
        OtherUnits[i].inUse = 0;
    for (DropItem& item : DropItems)
        item.inUse = 0;
    for (int i = 0; i < KNOWN_UNITS; ++i) {
        smUNIT& u = OtherUnits[i];
        if (!u.inUse || u.serverId != static_cast<uint32_t>(i + 1)) std::abort();
        u.ringIndex = u.ringWriteIndex = 0;
    }
    return 0;
}
