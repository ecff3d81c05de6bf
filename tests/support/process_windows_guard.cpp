/*
 * Puts the client globals behind the item-processing windows into a known state for a test and
 * restores them after it. Building the guard builds Kept, whose constructor registers the globals
 * with KeptGlobals, clears them together and then sets up a player and two switches. Destroying
 * the guard destroys Kept, whose own members go before its KeptGlobals base.
 */
#include "support/process_windows_guard.h"

#include "base/shell_state.h"
#include "interface/message_box.h"
#include "items/item_process_record.h"
#include "items/item_windows.h"
#include "items/process_windows.h"
#include "items/trade_family.h"
#include "world/world_services.h"
#include "net/received_items.h"
#include "net/server_links.h"
#include "support/inventory_guard.h"
#include "support/kept_globals.h"
#include "support/message_box_guard.h"
#include "units/unit.h"
#include "gamedata/unit_info.h"

namespace testing_support {

struct ProcessWindowsGuard::Kept : KeptGlobals {
    InventoryGuard inventory;
    MessageBoxGuard boxes;
    smUNITINFO player{};

    Kept() {
        Keep(PlayerInfo), Keep(PlayerUnit), Keep(lpConnData), Keep(dwSaveSentTime);
        Keep(ReceivedItemRing), Keep(PendingDelivery), Keep(TradeFamily);
        Keep(ItemRequestPending), Keep(ProcessRequestNumber);
        Keep(CraftWindow::items), Keep(CraftWindow::backup), Keep(CraftWindow::isOpen), Keep(CraftRequest);
        Keep(AgingWindow::items), Keep(AgingWindow::backup), Keep(AgingWindow::isOpen);
        Keep(AgingWindow::freeAging), Keep(AgingRequest);
        Keep(SmeltingWindow::items), Keep(SmeltingWindow::backup), Keep(SmeltingWindow::isOpen);
        Keep(SmeltingWindow::fee);
        Keep(ManufactureWindow::items), Keep(ManufactureWindow::backup), Keep(ManufactureWindow::isOpen);
        Keep(ManufactureWindow::fee);
        Keep(ItemResetWindow::items), Keep(ItemResetWindow::backup), Keep(ItemResetWindow::isOpen);
        // Stands after the last Keep and before the values below: clearing later would wipe
        // PlayerInfo and the free-aging switch again.
        ClearKept();
        player.classCode = 1;
        player.level = 50;
        player.weightLimit = 5000;
        player.money = 100000;
        PlayerInfo = &player;
        // The keeper ages for nothing: the fee is not what these tests weigh.
        AgingWindow::freeAging = 1;
        InventoryWindow::isOpen = 1;
    }
};

// Both are defined here, where Kept is a complete type, because unique_ptr needs that to delete
// it.
ProcessWindowsGuard::ProcessWindowsGuard() : kept_(std::make_unique<Kept>()) {}
ProcessWindowsGuard::~ProcessWindowsGuard() = default;

} // namespace testing_support
