// The window manager: every part of the client opens one of the main windows through it, and it
// closes the windows that conflict with the one opened, or refuses while another flow holds them.
#include "interface/interface_services.h"
#include "interface/interface_states.h"

#include "items/item_services.h"
#include "items/item_windows.h"
#include "net/connection_table.h"
#include "protocol/item_processing_messages.h"
#include "messages/net_services.h"
#include "messages/network_upkeep.h"
#include "skills/skill_services.h"
#include "world/field_record.h"
#include "world/world_input.h"

#include <cstring>

namespace {

// The windows the table of OpenWindow names, by bit.
enum : uint32_t {
    // OpenWindow walks the bits from the lowest up to W_SYSTEM_MENU, so a new window needs a
    // single bit inside that range, or the loops' end must move, and a case in FlagOf.
    W_STATUS = 1u << 0,
    W_INVENTORY = 1u << 1,
    W_SKILL = 1u << 2,
    W_SHOP = 1u << 3,
    W_TRADE = 1u << 4,
    W_WAREHOUSE = 1u << 5,
    W_CRAFT = 1u << 6,
    W_AGING = 1u << 7,
    W_SMELTING = 1u << 8,
    W_MANUFACTURE = 1u << 9,
    W_ITEM_RESET = 1u << 10,
    W_SOCKET = 1u << 11,
    W_COMPOUND = 1u << 12,
    W_OWN_SHOP = 1u << 13,
    W_VIEWED_SHOP = 1u << 14,
    W_SYSTEM_MENU = 1u << 15,
};

// One row per kind of request: the windows to close, those whose flag is raised afterwards, and
// whether the bag's quest view is reset at the end.
struct WindowAction {
    uint32_t closes, opens;
    bool resetQuestView;
};

// The closes and opens of each id; an id without a row does nothing.
const WindowAction* ActionOf(int id) {
    // A row with opens at 0 only clears away the conflicting windows; the requested window's own
    // flag is not raised here. The same holds for Inventory, Skill and SystemMenu.
    static const WindowAction Status = {W_INVENTORY | W_SKILL | W_SYSTEM_MENU, 0, false};
    static const WindowAction Inventory = {W_STATUS | W_SKILL | W_SYSTEM_MENU, 0, false};
    static const WindowAction Shop = {W_ITEM_RESET | W_AGING | W_CRAFT | W_TRADE | W_WAREHOUSE | W_SKILL |
                                          W_STATUS | W_SMELTING | W_MANUFACTURE,
                                      W_INVENTORY | W_SHOP, true};
    static const WindowAction Skill = {W_STATUS | W_INVENTORY | W_SYSTEM_MENU, 0, false};
    // Raises only the bag. W_TRADE is in neither mask, so an open trade window is left as it is.
    static const WindowAction Trade = {W_ITEM_RESET | W_AGING | W_CRAFT | W_SHOP | W_WAREHOUSE | W_STATUS |
                                           W_SKILL | W_SMELTING | W_MANUFACTURE,
                                       W_INVENTORY, true};
    static const WindowAction Warehouse = {W_ITEM_RESET | W_TRADE | W_SHOP | W_SKILL | W_AGING | W_CRAFT |
                                               W_STATUS | W_SMELTING | W_MANUFACTURE,
                                           W_INVENTORY | W_WAREHOUSE, true};
    static const WindowAction Craft = {W_ITEM_RESET | W_TRADE | W_SHOP | W_SKILL | W_AGING | W_WAREHOUSE |
                                           W_STATUS | W_SMELTING | W_MANUFACTURE,
                                       W_INVENTORY | W_CRAFT, true};
    static const WindowAction Aging = {W_ITEM_RESET | W_TRADE | W_SHOP | W_SKILL | W_CRAFT | W_WAREHOUSE |
                                           W_STATUS | W_SMELTING | W_MANUFACTURE,
                                       W_INVENTORY | W_AGING, true};
    // W_WAREHOUSE need not be listed here or in ViewedShop, because Refused turns both ids away
    // while the warehouse is open.
    static const WindowAction OwnShop = {W_ITEM_RESET | W_STATUS | W_TRADE | W_SHOP | W_SKILL | W_AGING |
                                             W_CRAFT | W_SMELTING | W_MANUFACTURE | W_VIEWED_SHOP,
                                         W_INVENTORY | W_OWN_SHOP, true};
    static const WindowAction ViewedShop = {W_ITEM_RESET | W_TRADE | W_SHOP | W_SKILL | W_AGING | W_CRAFT |
                                                W_STATUS | W_SMELTING | W_MANUFACTURE | W_OWN_SHOP,
                                            W_INVENTORY | W_VIEWED_SHOP, true};
    static const WindowAction Smelting = {W_ITEM_RESET | W_SHOP | W_SKILL | W_CRAFT | W_WAREHOUSE | W_STATUS |
                                              W_AGING | W_MANUFACTURE | W_TRADE,
                                          W_INVENTORY | W_SMELTING, true};
    // W_MANUFACTURE is left out of opens because OpenWindow raises that flag itself, together with
    // the request for the recipe list.
    static const WindowAction Manufacture = {W_ITEM_RESET | W_TRADE | W_SHOP | W_SKILL | W_CRAFT |
                                                 W_WAREHOUSE | W_STATUS | W_AGING | W_SMELTING,
                                             W_INVENTORY, true};
    static const WindowAction ItemReset = {W_TRADE | W_SHOP | W_SKILL | W_CRAFT | W_WAREHOUSE | W_STATUS |
                                               W_AGING | W_SMELTING | W_MANUFACTURE,
                                           W_INVENTORY | W_ITEM_RESET, true};
    static const WindowAction CraftFamily = {W_TRADE | W_SHOP | W_SKILL | W_CRAFT | W_WAREHOUSE | W_STATUS |
                                                 W_AGING | W_SMELTING | W_MANUFACTURE,
                                             W_INVENTORY, true};
    static const WindowAction Socket = {W_SYSTEM_MENU, W_INVENTORY | W_SOCKET, false};
    static const WindowAction Compound = {W_SYSTEM_MENU, W_INVENTORY | W_COMPOUND, false};
    static const WindowAction SystemMenu = {W_INVENTORY | W_SKILL | W_STATUS, 0, false};
    // Leaves out the trade and the processing windows, so id 100 never has to give items back.
    static const WindowAction CloseAll = {W_INVENTORY | W_SKILL | W_STATUS | W_SHOP | W_SYSTEM_MENU, 0,
                                          false};
    switch (id) {
    case 0:
        return &Status;
    case 1:
        return &Inventory;
    case 2:
        return &Shop;
    case 3:
        return &Skill;
    case 4:
        return &Trade;
    case 5:
        return &Warehouse;
    case 6:
        return &Craft;
    case 7:
        return &Aging;
    case 8:
        return &OwnShop;
    case 9:
        return &ViewedShop;
    case 10:
        return &Smelting;
    case 11:
        return &Manufacture;
    case 12:
        return &ItemReset;
    case 13:
        return &CraftFamily;
    case 14:
    // Both ids share one row; OpenWindow stores the id itself as the socket window's mode.
    case 15:
        return &Socket;
    case 17:
        return &Compound;
    case 18:
        return &SystemMenu;
    case 100:
        return &CloseAll;
    // Id 16 ends here as well: Refused names it, but it has no row.
    default:
        return nullptr;
    }
}

// Expects exactly one bit; a combined mask gives null. The closing loop in OpenWindow uses the
// result without a null check, so a bit used in a closes mask must have a case here or be handled
// before that point.
int32_t* FlagOf(uint32_t window) {
    switch (window) {
    case W_STATUS:
        return &CharStatusWindow::isOpen;
    case W_INVENTORY:
        return &InventoryWindow::isOpen;
    case W_SKILL:
        return &SkillWindow::bOpen;
    case W_SHOP:
        return &ShopWindow::isOpen;
    case W_TRADE:
        return &TradeWindow::isOpen;
    case W_WAREHOUSE:
        return &WarehouseWindow::isOpen;
    case W_CRAFT:
        return &CraftWindow::isOpen;
    case W_AGING:
        return &AgingWindow::isOpen;
    case W_SMELTING:
        return &SmeltingWindow::isOpen;
    case W_MANUFACTURE:
        return &ManufactureWindow::isOpen;
    case W_ITEM_RESET:
        return &ItemResetWindow::isOpen;
    case W_SOCKET:
        return &SocketWindow::isOpen;
    case W_COMPOUND:
        return &CompoundWindow::isOpen;
    case W_OWN_SHOP:
        return &PersonalShopWindow::isOpen;
    case W_VIEWED_SHOP:
        return &PersonalShopViewWindow::isOpen;
    case W_SYSTEM_MENU:
        return &MainBarState.systemMenuShown;
    default:
        return nullptr;
    }
}

bool IdIn(int id, std::initializer_list<int> ids) {
    for (int i : ids)
        if (i == id) return true;
    return false;
}

// The player's shop also counts as open while PersonalShopSelling is set, even when its window is
// not shown.
bool OwnShopOpen() {
    return PersonalShopWindow::isOpen || PersonalShopSelling;
}

// Decides whether another flow blocks this id. It is more than a test, because it can end a
// running trade on the way, so it should be called once per request. Negative ids pass here and
// fail later in ActionOf.
bool Refused(int id) {
    for (const sHELP_BOX_SLOT& slot : HelpBoxWindow::slots) {
        if (!slot.type) continue;
        // A help box of any type blocks these ids. Requests such as the shop (2) or the warehouse
        // (5) go on to the checks below.
        if (IdIn(id, {6, 7, 10, 11, 13, 14, 15, 16, 17})) return true;
        if (slot.type == HELP_BOX_PREMIUM) {
            // The premium help page ends a running trade.
            if (TradeWindow::isOpen) {
                // Sent before CancelTrade, so the partner's id is read while the trade still
                // stands. This happens for every id that got past the test above: asking for the
                // status window (0) ends the trade too.
                SendTradeRequest(TradeWindow::partnerId, 3);
                TradeWindow::CancelTrade();
            }
            if (id == 4 || id == 8) return true;
        }
    }
    // Id 5 is missing from this list, so the warehouse can be asked for again while it is open.
    if (WarehouseWindow::isOpen && IdIn(id, {2, 4, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17})) return true;
    // Id 8 is missing here so that the player's own shop can be asked for again while selling.
    // While another player's shop is viewed, the itemWindow test below refuses it.
    if ((OwnShopOpen() || PersonalShopViewWindow::isOpen) &&
        IdIn(id, {2, 4, 5, 6, 7, 9, 10, 11, 13, 14, 15, 16, 17}))
        return true;
    const bool itemWindow = ShopWindow::isOpen || CraftWindow::isOpen || AgingWindow::isOpen ||
                            TradeWindow::isOpen || PersonalShopViewWindow::isOpen || SmeltingWindow::isOpen ||
                            ManufactureWindow::isOpen || ItemResetWindow::isOpen || SocketWindow::isOpen ||
                            CompoundWindow::isOpen;
    if (itemWindow && (id == 8 || id == 9)) return true;
    // 100 is the highest id in use and must pass.
    return id > 100;
}

// Mend: a conflicting item window closed by its flag alone kept what the player had placed in it
// (the processing slots, the trade's offer) out of the bag, where no saved character record holds
// it and the partner of a trade was never told: the items were lost. Each is given back through
// its own cancel path; one whose items the server may be using up refuses the open instead.
struct ItemWindowClose {
    uint32_t bit;
    int32_t* isOpen;
    int (*giveBack)();
};
// Wraps ReturnItems, which takes an argument, to fit the giveBack pointer.
int ReturnAgingItems() {
    return AgingWindow::ReturnItems(0);
}
// Tells the partner first and cancels locally second, in the same order as in Refused.
int CancelRunningTrade() {
    SendTradeRequest(TradeWindow::partnerId, 3);
    return TradeWindow::CancelTrade();
}
// Lists the windows that hold items placed by the player. Socket and compound are absent because
// no action's closes mask names them. A new window that holds items needs a row here, or
// OpenWindow would close it by its flag alone.
const ItemWindowClose ItemWindowCloses[] = {
    {W_CRAFT, &CraftWindow::isOpen, CraftWindow::ReturnItems},
    {W_AGING, &AgingWindow::isOpen, ReturnAgingItems},
    {W_SMELTING, &SmeltingWindow::isOpen, SmeltingWindow::ReturnItems},
    {W_MANUFACTURE, &ManufactureWindow::isOpen, ManufactureWindow::ReturnItems},
    {W_ITEM_RESET, &ItemResetWindow::isOpen, ItemResetWindow::ReturnItems},
    {W_TRADE, &TradeWindow::isOpen, CancelRunningTrade},
};

// True while an open window the action closes has its items in the server's hands: a processing
// request out, or a checked trade the trade's own cancel button would not yet end.
bool ClosingStrandsItems(uint32_t closes) {
    for (const ItemWindowClose& w : ItemWindowCloses) {
        // Windows that are shut or not affected do not count, so a pending request does not block
        // an action that leaves its window open.
        if (!(closes & w.bit) || !*w.isOpen) continue;
        if (w.bit == W_TRADE) {
            // Trades do not look at ItemRequestPending; the processing windows share that one
            // flag.
            if (NetworkUpkeep.tradeQuietTime && !TradeWindow::cancelAllowed) return true;
        } else if (ItemRequestPending) {
            return true;
        }
    }
    return false;
}

// Gives back the items of each open item window the action closes; 1 when it was one of them.
bool GiveBackOnClose(uint32_t bit) {
    for (const ItemWindowClose& w : ItemWindowCloses) {
        if (w.bit != bit) continue;
        // Only for an open window: otherwise every action that closes W_TRADE would send a cancel
        // request with no trade running.
        if (*w.isOpen) w.giveBack();
        *w.isOpen = 0;
        // True even when the window was already shut, which tells the caller that the flag has
        // been dealt with.
        return true;
    }
    return false;
}

// Without an area connection nothing is sent, and the manufacture window stays open without its
// list.
void SendManufactureOpen() {
    smCONNECTION* area = GetAreaConnection();
    if (!area) return;
    const sMANUFACTURE_LIST_ASK ask = MakeMessage<sMANUFACTURE_LIST_ASK>(MSG_MANUFACTURE_LIST);
    area->Send(&ask, sizeof ask, 1);
}

} // namespace

// Runs the refusals first, then the closes, then the opens, then the extras of single ids. A 0
// means no window was opened or closed by the action, though Refused may already have ended a
// trade. value and param matter only for ids 14 and 15.
int InterfaceMainBar::OpenWindow(int id, int value, int param) {
    if (Refused(id)) return 0;
    const WindowAction* action = ActionOf(id);
    if (!action) return 0;
    const bool town = GetPlayerFieldType() == FIELD_TYPE_TOWN;
    // Both personal shops, the player's own and a viewed one, need a town field.
    if ((id == 8 || id == 9) && !town) return 0;
    if (id == 5 && GuideMapState) return 0;
    // The CloseAll row does not cover the trade, so the request is refused instead of leaving the
    // trade open alone.
    if (id == 100 && TradeWindow::isOpen) return 0;
    // Must come before the closing loop; a refusal halfway through would leave some windows
    // already shut.
    if (ClosingStrandsItems(action->closes)) return 0;

    // Remembered so that asking for id 11 again while its window is open does not request the
    // recipe list a second time.
    const bool manufactureWasOpen = ManufactureWindow::isOpen != 0;
    // For the shop (id 2) this shuts status, skill, trade, warehouse and the processing windows in
    // bit order; the second loop then raises the bag and the shop.
    for (uint32_t bit = 1; bit <= W_SYSTEM_MENU; bit <<= 1) {
        if (!(action->closes & bit)) continue;
        // The other personal shop is closed with its whole record.
        if (bit == W_VIEWED_SHOP) {
            PersonalShopViewWindow::Clear();
        } else if (bit == W_OWN_SHOP) {
            // Tested with OwnShopOpen and not the window flag alone, so a shop that is selling
            // with its window hidden is cleared too.
            if (OwnShopOpen()) PersonalShopWindow::Clear();
        } else if (!GiveBackOnClose(bit)) {
            *FlagOf(bit) = 0;
        }
    }
    for (uint32_t bit = 1; bit <= W_SYSTEM_MENU; bit <<= 1) {
        // A flag that is already nonzero keeps its value.
        int32_t* flag = (action->opens & bit) ? FlagOf(bit) : nullptr;
        if (flag && !*flag) *flag = 1;
    }

    switch (id) {
    case 5:
        RemovePageDuplicates();
        break;
    case 11:
        if (!manufactureWasOpen) {
            ManufactureWindow::isOpen = 1;
            // A list received earlier is kept and not asked for again.
            if (!ManufactureWindow::recipesHeld) SendManufactureOpen();
        }
        break;
    case 14:
    case 15:
        SocketWindow::SocketMode = id;
        SocketWindow::SocketFreeOfFee = value;
        SocketWindow::RuneFreeOfFee = param;
        break;
    default:
        break;
    }
    // Reached only after the request went through, so a refused one leaves the quest view as it
    // was.
    if (action->resetQuestView) InventoryWindow::ShowQuestItems(2);
    return 1;
}
