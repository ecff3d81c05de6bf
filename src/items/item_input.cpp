// The two input rules beside the item windows: the guide map opens only when nothing of an
// exchange is in its way, and a summon's icon switches its attack mode.
#include "items/item_input.h"

#include "engine/render_pipeline.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/item_requests.h"
#include "skills/skill_values.h"
#include "skills/timed_boosts.h"

int TryOpenGuideMap() {
    const sMAIN_BAR_STATE& bar = MainBarState;
    if (bar.systemMenuShown || bar.restartShown || bar.trainerShown) return 0;
    if (MessageBoxWindow::boxOpen || HeldItem.inUse) return 0;
    if (WarehouseWindow::isOpen || TradeWindow::isOpen || CraftWindow::isOpen || AgingWindow::isOpen ||
        SmeltingWindow::isOpen || ManufactureWindow::isOpen || ItemResetWindow::isOpen)
        return 0;
    if (PersonalShopWindow::isOpen || PersonalShopSelling || PersonalShopViewWindow::isOpen) return 0;
    if (SocketWindow::isOpen || CompoundWindow::isOpen) return 0;
    if (ExtraItemWindow::isOpen || SecondExtraItemWindow::isOpen) return 0;
    // An open map keeps the area the player is looking at.
    if (GuideMapState <= 0) OpenGuideMap(1);
    return 1;
}

int ToggleRunningSkill() {
    if (BuffBarHover < 0 || BuffBarHover >= BuffBarCount) return 0;
    const uint32_t code = BuffBar[BuffBarHover].dwCode;
    for (int i = 0; i < SUMMON_KINDS; ++i) {
        if (SummonCodes[i] != code) continue;
        // The summons' attack modes are the switch states: a new summon resets its own.
        SummonAttackMode[i] = SummonAttackMode[i] ? 0 : 1;
        SendItemFlag(code, SummonAttackMode[i]);
        return 1;
    }
    return 0;
}
