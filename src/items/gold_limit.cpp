// The carried-gold cap and its check, and the held item as the message boxes read it.
#include "base/shell_state.h"
#include "interface/interface_states.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "items/shop_window.h"
#include "gamedata/unit_info.h"

// The tier 0 line meets the flat cap without a jump: level 10 has 200000 and level 11 gets 11 *
// 200000 - 1800000 = 400000. An unlisted tier gives -1, which CheckGoldLimit treats as a refusal.
int64_t GoldCapFor(int level, int classTier) {
    if (level <= 10) return 200000;
    switch (classTier) {
    case 0:
        return static_cast<int64_t>(level) * 200000 - 1800000;
    case 1:
        return 10000000;
    case 2:
        return 50000000;
    case 3:
        return 100000000;
    case 4:
        return 150000000;
    default:
        return -1;
    }
}

// The sum is taken in 64 bits so a large amount cannot wrap below the cap; landing exactly on the
// cap passes. Without a player it refuses silently, otherwise a refusal shows message 13.
int CheckGoldLimit(int amount) {
    if (!PlayerInfo) return 0;
    const int64_t cap = GoldCapFor(PlayerInfo->level, PlayerInfo->classTier);
    if (cap >= 0 && cap >= static_cast<int64_t>(PlayerInfo->money) + amount) return 1;
    MessageBoxWindow::ShowMessage(13);
    return 0;
}

// The item on the mouse comes first, then the shop box's target, then the belt stack.
sHELD_ITEM_VIEW HeldItemView() {
    const bool shop = !HeldItem.inUse && ShopBoxTarget;
    const sITEM* belt = HeldItem.inUse || shop ? nullptr : RememberedBeltStack();
    const sITEM& held = shop ? *ShopBoxTarget : belt ? *belt : HeldItem;
    sHELD_ITEM_VIEW view = {};
    view.inUse = held.inUse;
    view.code = held.info.code;
    view.count = held.info.count;
    view.price = shop ? held.info.price : held.salePrice;
    view.weight = held.info.weight;
    view.classMask = static_cast<uint32_t>(held.slotMask);
    view.potionCount = IsPotionItemCode(held.info.code) ? held.info.count : 1;
    view.equipped = held.equipPos;
    return view;
}
