// The inventory window's keys, clicks and per-step update: picking items up and putting them
// down, wearing and exchanging, the potion belt and its keys, the page and weapon-set buttons, the
// locks that keep a click from acting twice, and the costume wing's display.
#include "items/inventory_window.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/effect_types.h"
#include "effects/scripted/scripted_effects.h"
#include "gamedata/motion_states.h"
#include "engine/draw_2d.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "interface/main_bar.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/held_item.h"
#include "items/inventory_helpers.h"
#include "items/item_presentation.h"
#include "items/item_services.h"
#include "items/item_use.h"
#include "items/item_windows.h"
#include "items/personal_shop.h"
#include "items/shop_window.h"
#include "skills/skill_use_steps.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "widgets/game_core.h"
#include "widgets/input_objects.h"
#include "widgets/relic.h"
#include "world/equip_models.h"
#include "world/play_rules.h"

#include <algorithm>
#include <cstring>

sINVENTORY_WINDOW_STATE InventoryWindowState = {};

const int32_t InventoryButtons[INVENTORY_BUTTONS][4] = {
    {26, 572, 48, 591},   {48, 572, 70, 591},   {519, 514, 538, 533}, {541, 514, 560, 533},
    {266, 572, 288, 591}, {302, 467, 321, 486}, {120, 572, 140, 591}, {70, 572, 92, 591},
    {98, 572, 120, 591},  {497, 514, 516, 533}, {525, 535, 555, 552},
};

namespace {

constexpr int KEY_V = 86, KEY_E = 69, KEY_W = 87;
constexpr int BELT_FIRST_POS = 11, BELT_LAST_POS = 13;
constexpr int COSTUME_POS = 14;
constexpr int WINDOW_SOUND_VOLUME = 400;
constexpr int SOUND_REOPEN = 21, SOUND_OPEN = 0, SOUND_QUEST_FILED = 25;
constexpr int MESSAGE_OVERWEIGHT = 1, MESSAGE_NO_ICON = 16;
constexpr int SOUND_REPAIR = 22;
constexpr int CONFIRM_OVERWEIGHT_TAKE = 66;
constexpr int AMOUNT_SELL_POTIONS = 1, AMOUNT_SPLIT_POTION = 2, AMOUNT_DROP_GOLD = 3,
              AMOUNT_WAREHOUSE_GOLD = 6;
constexpr int WINDOW_INVENTORY = 1, WINDOW_OWN_SHOP = 8;
constexpr int ORB_FRAMES = 8, ORB_FRAME_STEPS = 9;
constexpr int PUZZLE_GLOW_TOP = 82, PUZZLE_GLOW_STEPS = 3;
constexpr int WING_EFFECT_FIRST = 0x09010004, WING_EFFECT_LAST = 0x09010006;

// The item queued for use (a belt potion by its key, a bag item by a right click), as the potion
// use reads it.
sUSING_ITEM QueuedBeltPotion = {};

// The relic window closes with the inventory, and the pointer is free at once: the window's own
// close holds it until the next button, which would spend the first click in the world. Mend: only
// a relic window that was shown gives the pointer back, so closing the inventory under another
// newer window (an input box) leaves that window's hold in place.
void CloseRelicWithInventory() {
    if (CRelic::CloseWindow() && lpGameCore && lpGameCore->mouse) lpGameCore->mouse->SetCapturedByUI(0);
}

} // namespace

sUSING_ITEM* PlayerUsingItem = nullptr;

namespace {

bool Inside(const int32_t r[4], int x, int y) {
    return x > r[0] && x < r[2] && y > r[1] && y < r[3];
}

bool HiddenByView(const sITEM& item) {
    if (InventoryWindow::costumeView) return item.equipPos >= 1 && item.equipPos <= 3;
    return item.equipPos == COSTUME_POS;
}

bool OnBelt(const sITEM& item) {
    return item.equipPos >= BELT_FIRST_POS && item.equipPos <= BELT_LAST_POS;
}

int BeltCapacity() {
    return PlayerInfo ? PlayerInfo->potionCapacity : 0;
}

bool Overweight() {
    return PlayerInfo && PlayerInfo->weight > PlayerInfo->weightLimit;
}

int WornWingEffect() {
    const sITEM* costume = WornItem(COSTUME_POS);
    return costume ? CostumeWingEffect(costume->info.code) : 0;
}

void RemoveWingEffects() {
    if (!PlayerUnit) return;
    for (int code = WING_EFFECT_FIRST; code <= WING_EFFECT_LAST; ++code)
        GetEffectTypeManager()->RemoveEffect(code, PlayerUnit);
}

// One transition of the costume wing's display per step.
void UpdateWingDisplay() {
    int32_t& worn = InventoryWindow::wingCostumeWorn;
    int32_t& current = InventoryWindow::wingDisplayCurrent;
    const int effect = WornWingEffect();
    if (InventoryWindow::costumeView && !current) {
        if (effect && PlayerUnit)
            SetCostumeWingEffect(PlayerUnit, effect);
        else
            RemoveWingEffects();
        worn = 0;
        current = 1;
    } else if (!InventoryWindow::costumeView && !worn && current) {
        if (effect && PlayerUnit) GetEffectTypeManager()->RemoveEffect(effect, PlayerUnit);
        worn = 1;
        current = 0;
    }
}

// An equipped item's model, for the body view that button 10 switches.
void ShowBodyModel() {
    if (InventoryWindow::costumeView) {
        if (const sITEM* costume = WornItem(COSTUME_POS)) SetEquipModel(costume->info.code, SLOT_COSTUME, 1);
    } else if (const sITEM* body = WornItem(3)) {
        SetEquipModel(body->info.code, 8, 1);
    } else {
        SetEquipModel(0, 8, 1);
    }
}

int PlayerMotion() {
    return PlayerUnit ? skill_use::MotionState(PlayerUnit) : 0;
}

// The rest of a potion stack goes to the bag, or to the ground when the bag is full.
void ToBagOrGround(sITEM* item) {
    if (item->info.count <= 0) return;
    if (!AddToBag(item)) ThrowItem(item, 1);
}

// Moves potions one at a time from `from` onto `to` until `to` holds the capacity.
void MovePotions(sITEM& from, sITEM& to, int capacity) {
    while (from.info.count > 0 && to.info.count < capacity) {
        --from.info.count;
        ++to.info.count;
    }
}

void CentreInPosition(sITEM& item, int pos) {
    const int32_t* r = EquipSlotTable[pos - 1].rect;
    item.x = r[0] + (r[2] - r[0] - item.pixelWidth) / 2;
    item.y = r[1] + (r[3] - r[1] - item.pixelHeight) / 2;
}

// A copy of the stack for the belt position, holding count potions.
int PutOnBelt(const sITEM& stack, int pos, int count) {
    sITEM copy = stack;
    copy.info.count = count;
    copy.equipPos = pos;
    copy.targetX = copy.x;
    copy.targetY = copy.y;
    CentreInPosition(copy, pos);
    copy.targetX = copy.x;
    copy.targetY = copy.y;
    return PlaceItem(&copy, 1);
}

// Items that are never thrown when nothing takes them.
bool KeptWhenRefused(const sITEM& item) {
    const uint32_t family = ItemCodeFamily(item.info.code);
    return family == 0x07010000 || family == 0x08030000 || family == 0x09010000 || family == 0x09020000;
}

void PutDownHeld() {
    sINVENTORY_WINDOW_STATE& s = InventoryWindowState;
    if (HeldItem.info.itemFlag == ITEM_FLAG_QUEST &&
        (s.dropArea == DROP_FREE || s.dropArea == DROP_EXCHANGE_BAG)) {
        // Mend: a quest item the filing did not take (the quest slots full) stays on the mouse;
        // clearing the held record then lost it.
        const int x = HeldItem.x, y = HeldItem.y;
        if (!FileQuestItem(&HeldItem)) return;
        if (!QuestViewOn) {
            PlayInterfaceSound(SOUND_QUEST_FILED, WINDOW_SOUND_VOLUME);
            SpawnRingSparkle(x, y, 0);
        }
        HeldItem = sITEM{};
        s.heldBeltSource = 0;
        return;
    }
    if (QuestViewOn || InventoryWindow::swapLock > 0) return;
    InventoryWindow::DropTargetStep();
    if (s.dropArea == DROP_NONE) {
        ReleaseHeldOutside(&HeldItem);
        return;
    }
    if (s.dropArea == DROP_REFUSED || !CanCarry(&HeldItem, 0)) return;
    HoveredItemSlot = s.exchangeSlot;
    const sITEM placing = HeldItem;
    int taken = 0;
    if (IsPotionItemCode(HeldItem.info.code)) {
        taken = PutHeldPotion(&HeldItem);
    } else if (s.dropArea == DROP_EXCHANGE_BAG || s.dropArea == DROP_EXCHANGE_WORN) {
        taken = EquipFromHeld(&HeldItem);
    } else if (!HeldItem.equipPos || !WornItem(HeldItem.equipPos)) {
        taken = PlaceItem(&HeldItem, 0);
    }
    // An item out of the warehouse that now lies in the inventory is told to the server once.
    if (taken && WarehouseWindow::isOpen && WarehouseWindow::fromWarehouse) {
        WarehouseWindow::fromWarehouse = 0;
        SendWarehouseTakeNotice(&placing);
    }
    // Nothing took it: it goes to the ground, unless it is of a kind never thrown (then, or when
    // the throw is refused, it stays on the mouse).
    if (!taken && HeldItem.inUse && !KeptWhenRefused(HeldItem)) taken = ThrowItem(&HeldItem, 0);
    if (taken) {
        // What the mouse holds now (nothing, or a stack it was exchanged with) did not come off
        // the belt by this pick: a later release outside must not send it back there.
        s.heldBeltSource = 0;
        InventoryWindow::RecalcWeight();
        InventoryWindow::RecalcCharacterStats(0);
    }
}

void ClickButton(int button) {
    const bool nothingHeld = !HeldItem.inUse;
    switch (button) {
    case 9:
        if (nothingHeld) InterfaceMainBar::OpenWindow(WINDOW_OWN_SHOP, 0, 0);
        break;
    case 8:
        if (!TradeWindow::isOpen && !WarehouseWindow::isOpen && !CraftWindow::isOpen &&
            !PersonalShopWindow::isOpen)
            InventoryWindow::ShowQuestItems(0);
        break;
    case 5:
        InventoryWindow::isOpen = 0;
        CloseRelicWithInventory();
        break;
    case 7:
        if (WarehouseWindow::isOpen)
            MessageBoxWindow::OpenAmountBox(AMOUNT_WAREHOUSE_GOLD);
        else if (nothingHeld && !TradeWindow::isOpen && !PersonalShopWindow::isOpen)
            MessageBoxWindow::OpenAmountBox(AMOUNT_DROP_GOLD);
        break;
    case 10:
        if (PlayerMotion() == MOTION_STATE_DIE) break;
        InventoryWindow::costumeView = !InventoryWindow::costumeView;
        ShowBodyModel();
        break;
    case 11:
        CRelic::ToggleWindow();
        break;
    case 1:
    case 2:
        if (!TradeWindow::isOpen && InventoryWindow::shownPage != button - 1)
            InventoryWindow::SwapPage(button);
        break;
    case 3:
    case 4:
        if (!TradeWindow::isOpen && !InventoryWindow::costumeView && InventoryWindow::weaponSet != button - 3)
            InventoryWindowState.weaponSetAsked = button;
        break;
    default:
        break;
    }
}

} // namespace

bool RectsOverlap(int left, int top, int right, int bottom, const int32_t rect[4]) {
    return std::min(right, rect[2]) > std::max(left, rect[0]) &&
           std::min(bottom, rect[3]) > std::max(top, rect[1]);
}

int InventorySlotAt(int x, int y) {
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        const sITEM& item = InventoryWindow::page1[i];
        if (!item.inUse || HiddenByView(item)) continue;
        if (x > item.x && x < item.x + item.pixelWidth && y > item.y && y < item.y + item.pixelHeight)
            return i;
    }
    return -1;
}

sITEM* GetInventorySlotAtCursor() {
    if (!InventoryWindow::isOpen) return nullptr;
    // Mend: the frame's unmoved pointer was compared with the bag's 800 x 600 places, so in a larger
    // window a right click over an item where the panel is drawn found nothing, and one where the
    // world shows above it found the item. The point is moved into the interface's layout first, as
    // the interface's step moves it.
    int x = FrameMouseX, y = FrameMouseY;
    MovePointIntoInterfaceLayout(&x, &y, 2);
    const int slot = InventorySlotAt(x, y);
    return slot >= 0 ? &InventoryWindow::page1[slot] : nullptr;
}

int PickUpItem(int x, int y, int mode) {
    sINVENTORY_WINDOW_STATE& s = InventoryWindowState;
    const int slot = InventorySlotAt(x, y);
    if (slot < 0) return 0;
    sITEM& item = InventoryWindow::page1[slot];
    if (mode == 0) {
        // Mend: the hover looked at the bag's items where the open bag draws them, closed or not,
        // and the pointer over that empty part of the screen showed the boxes of items nobody
        // could see. As the click's pick, the closed bag's hover keeps to the belt.
        if (!InventoryWindow::isOpen && !OnBelt(item)) return 0;
        HoveredItemSlot = slot + 1;
        s.dropArea = DROP_HOVER;
        if (OnBelt(item)) s.hoveredBelt = item.equipPos - BELT_FIRST_POS + 1;
        GuidePet::Say("*InvenTory_Item", 0);
        ItemInfoWindow::ShowItemTooltip(&item, 0, 0);
        // The bag is drawn anchored to the bottom edge, and so is its items' box.
        ItemInfoWindow::tooltipMode = ItemInfoWindow::TOOLTIP_BOTTOM;
        return 1;
    }
    if (mode == 2) {
        const uint32_t code = item.info.code;
        const bool refused = code == 0x03013400 || code == 0x03013500 || code == 0x03053100 ||
                             code == 0x08040100 || code == 0x07010700 || code == 0x07010800 ||
                             item.info.specialKind == 7;
        if (refused || PersonalShopWindow::prices[slot]) return 1;
        // The pick only takes the item up; dropping it on the shop's grid asks for its price.
        MakeShopRegisterRecord(&item, slot + 1);
        return 1;
    }
    // Only the pick below may name a belt source; one left from an earlier pick would make an
    // amount box count the belt stack instead of the clicked one.
    s.heldBeltSource = 0;
    if (!InventoryWindow::isOpen && !OnBelt(item)) {
        ItemInfoWindow::SetShownItem(nullptr);
        return 1;
    }
    ItemInfoWindow::SetShownItem(&item);
    if (PersonalShopWindow::isOpen && PersonalShopWindow::prices[slot]) return 1;
    if (item.equipPos && Overweight()) {
        MessageBoxWindow::ShowMessage(MESSAGE_OVERWEIGHT);
        return 1;
    }
    if (!item.image) {
        MessageBoxWindow::ShowMessage(MESSAGE_NO_ICON);
        return 1;
    }
    if (ShopWindow::isOpen && ShopCursorMode == SHOP_CURSOR_REPAIR) {
        RepairForGold(&item, ShopRepairCost(&item));
        PlayInterfaceSound(SOUND_REPAIR, WINDOW_SOUND_VOLUME);
        return 1;
    }
    item.originX = item.x;
    item.originY = item.y;
    if (ShopWindow::isOpen && ShopCursorMode == SHOP_CURSOR_SELL) {
        const uint32_t code = item.info.code;
        const bool kept = !item.info.checksum || IsPotionItemCode(code) || code == 0x08040100 ||
                          code == 0x07010700 || code == 0x07010800 || item.info.specialKind == 7;
        if (!kept) {
            SellItemToShop(&item, 1);
        } else if (item.info.checksum && IsPotionItemCode(code)) {
            // A potion stack is sold by the count: the sale box opens with the whole stack, and
            // its answer sells that many of it.
            ShopBoxTarget = &item;
            MessageBoxWindow::OpenAmountBox(AMOUNT_SELL_POTIONS);
        }
        return 1;
    }
    if (Overweight()) {
        if (IsPotionItemCode(item.info.code))
            MessageBoxWindow::OpenAmountBox(AMOUNT_SPLIT_POTION);
        else
            MessageBoxWindow::OpenConfirmBox(CONFIRM_OVERWEIGHT_TAKE, item.info.name);
        return 1;
    }
    if (item.equipPos == COSTUME_POS && CostumeWingEffect(item.info.code)) {
        InventoryWindow::wingCostumeWorn = 0;
        InventoryWindow::wingDisplayCurrent = 0;
    }
    sITEM taken = {};
    if (TakeTwoHandedPair(&item, &taken)) {
        // The pair leaves the hands with its marks only: the weapon's model comes off here.
        AttachEquipModel(taken, 0);
    } else {
        taken = item;
        FreeCarriedItem(&item);
    }
    HeldItem = taken;
    HeldItem.inUse = 1;
    s.heldBeltSource = OnBelt(taken) ? taken.equipPos : 0;
    // The warehouse reports the item to the server when it goes in.
    if (WarehouseWindow::isOpen) WarehouseWindow::fromInventory = 1;
    s.clickKeepsHeld = 1;
    InventoryWindow::RecalcWeight();
    InventoryWindow::RecalcCharacterStats(0);
    PlayInterfaceSound(HeldItem.soundKind, WINDOW_SOUND_VOLUME);
    GuidePet::Say("*InvenTory_Item", 1);
    return 1;
}

int PutHeldPotion(sITEM* item) {
    if (!item || !item->inUse) return 0;
    const int capacity = BeltCapacity();
    if (item->equipPos >= BELT_FIRST_POS && item->equipPos <= BELT_LAST_POS) {
        const int pos = item->equipPos;
        sITEM* belt = WornItem(pos);
        if (!belt) {
            sITEM rest = *item;
            rest.equipPos = 0;
            rest.info.count = std::max(0, item->info.count - capacity);
            if (!PutOnBelt(*item, pos, std::min(item->info.count, capacity))) return 0;
            item->inUse = 0;
            ToBagOrGround(&rest);
            return 1;
        }
        if (belt->info.code == item->info.code) {
            MovePotions(*item, *belt, capacity);
            item->equipPos = 0;
            ToBagOrGround(item);
            item->inUse = 0;
            return 1;
        }
        // Another code: the two exchange, the old belt stack comes onto the mouse.
        sITEM old = *belt;
        FreeCarriedItem(belt);
        sITEM rest = *item;
        rest.equipPos = 0;
        rest.info.count = std::max(0, item->info.count - capacity);
        if (!PutOnBelt(*item, pos, std::min(item->info.count, capacity))) return 0;
        ToBagOrGround(&rest);
        old.equipPos = 0;
        *item = old;
        item->inUse = 1;
        InventoryWindowState.clickKeepsHeld = 1;
        return 1;
    }
    const int under = InventoryWindowState.exchangeSlot;
    sITEM* other = under >= 1 && under <= INVENTORY_PAGE_SLOTS ? &InventoryWindow::page1[under - 1] : nullptr;
    if (!other || !other->inUse) return PlaceItem(item, 0);
    if (other->info.code == item->info.code && !other->equipPos) {
        // The bag has no stack limit.
        other->info.count += std::max(0, item->info.count);
        item->inUse = 0;
        return 1;
    }
    HoveredItemSlot = under;
    return EquipFromHeld(item);
}

int UseBeltKey(int key) {
    if (key < '1' || key > '3') return 0;
    const int pos = BELT_FIRST_POS + key - '1';
    if (KeyDownTable[VK_SHIFT]) {
        if (HeldItem.inUse || PersonalShopWindow::isOpen) return 0;
        const int slot = HoveredItemSlot;
        if (slot < 1 || slot > INVENTORY_PAGE_SLOTS) return 0;
        sITEM& stack = InventoryWindow::page1[slot - 1];
        if (!stack.inUse || stack.equipPos || !IsPotionItemCode(stack.info.code)) return 0;
        const int capacity = BeltCapacity();
        if (sITEM* belt = WornItem(pos)) {
            if (belt->info.code != stack.info.code) return 0;
            MovePotions(stack, *belt, capacity);
        } else {
            const int moved = std::min(std::max(0, stack.info.count), capacity);
            if (moved <= 0 || !PutOnBelt(stack, pos, moved)) return 0;
            stack.info.count -= moved;
        }
        if (stack.info.count <= 0) FreeCarriedItem(&stack);
        InventoryWindow::RecalcWeight();
        return 1;
    }
    if (WarehouseWindow::isOpen || TradeWindow::isOpen || CraftWindow::isOpen) return 0;
    sITEM* belt = WornItem(pos);
    if (!belt || !QueueItemUse(belt)) return 0;
    GuidePet::Say("*Potion_ShortKey", 3);
    return 1;
}

int QueueItemUse(sITEM* item) {
    if (!item || !item->inUse || PlayerUsingItem || !BeginEatMotion()) return 0;
    QueuedBeltPotion = {};
    QueuedBeltPotion.inUse = 1;
    QueuedBeltPotion.code = item->info.code;
    QueuedBeltPotion.count = item->info.count;
    std::memcpy(QueuedBeltPotion.lifeRange, item->info.lifeGain, sizeof QueuedBeltPotion.lifeRange);
    std::memcpy(QueuedBeltPotion.manaRange, item->info.manaGain, sizeof QueuedBeltPotion.manaRange);
    std::memcpy(QueuedBeltPotion.staminaRange, item->info.staminaGain, sizeof QueuedBeltPotion.staminaRange);
    const bool onBelt = item->equipPos >= BELT_FIRST_POS && item->equipPos <= BELT_LAST_POS;
    QueuedBeltPotion.beltSlot = onBelt ? item->equipPos : -1;
    const ptrdiff_t slot = item - InventoryWindow::page1;
    QueuedBeltPotion.bagSlot =
        !onBelt && slot >= 0 && slot < INVENTORY_PAGE_SLOTS ? static_cast<int32_t>(slot) + 1 : 0;
    PlayerUsingItem = &QueuedBeltPotion;
    InventoryWindowState.useQueued = INVENTORY_USE_QUEUED_STEPS;
    return 1;
}

// The source stack follows what the potion use took from its queued copy.
int ClearPotionBeltSlot(int slot) {
    if (slot < BELT_FIRST_POS || slot > BELT_LAST_POS) return 0;
    if (sITEM* belt = WornItem(slot)) FreeCarriedItem(belt);
    return 1;
}

int ClearUsedItemSource(const sUSING_ITEM* used) {
    if (!used) return 0;
    if (used->beltSlot >= BELT_FIRST_POS) return ClearPotionBeltSlot(used->beltSlot);
    if (used->bagSlot < 1 || used->bagSlot > INVENTORY_PAGE_SLOTS) return 0;
    sITEM& item = InventoryWindow::page1[used->bagSlot - 1];
    if (!item.inUse || item.info.code != used->code) return 0;
    FreeCarriedItem(&item);
    return 1;
}

int InventoryWindow::KeyDown(int key) {
    return UseBeltKey(key);
}

int InventoryWindow::KeyDown() {
    if (KeyPressedOnce(KEY_V)) {
        isOpen = !isOpen;
        GuidePet::Say("*InvenTory", 3);
        if (!isOpen) {
            CloseRelicWithInventory();
        } else {
            InterfaceMainBar::OpenWindow(WINDOW_INVENTORY, 0, 0);
            if (InventoryWindowState.openedBefore) {
                PlayInterfaceSound(SOUND_REOPEN, WINDOW_SOUND_VOLUME);
            } else {
                StartScreenEffect(0, 350);
                PlayInterfaceSound(SOUND_OPEN, WINDOW_SOUND_VOLUME);
            }
            InventoryWindowState.openedBefore = 1;
        }
    }
    for (int key = '1'; key <= '3'; ++key) {
        if (!KeyPressedOnce(key)) continue;
        if (TradeWindow::isOpen && !KeyDownTable[VK_SHIFT]) return 1;
        if (UseBeltKey(key) == 0 && KeyDownTable[VK_SHIFT]) continue;
    }
    // The window is busy for the second after a page swap, as it is for the clicks.
    if (KeyPressedOnce(KEY_E) && swapLock <= 0) SwapPage(shownPage == 0 ? 2 : 1);
    if (KeyPressedOnce(KEY_W)) {
        InventoryWindowState.weaponSetAsked = weaponSet == 0 ? 4 : 3;
        RecalcCharacterStats(0);
    }
    return 1;
}

int InventoryWindow::LButtonDown(int x, int y) {
    sINVENTORY_WINDOW_STATE& s = InventoryWindowState;
    for (int i = 0; i < 3; ++i)
        if (Inside(EquipSlotTable[BELT_FIRST_POS - 1 + i].rect, x, y)) GuidePet::Say("*Potion_ShortKey", 1);
    if (isOpen && s.hoveredButton) ClickButton(s.hoveredButton);
    if (IsItemJobRunning()) return 1;
    if (HeldItem.inUse) {
        if (isOpen || HeldItem.equipPos >= BELT_FIRST_POS)
            PutDownHeld();
        else
            ReleaseHeldOutside(&HeldItem);
    } else {
        const int motion = PlayerMotion();
        if (motion != MOTION_STATE_ATTACK && motion != MOTION_STATE_SKILL &&
            PickUpItem(x, y, PersonalShopWindow::isOpen ? 2 : 1) && HeldItem.inUse &&
            !IsPotionItemCode(HeldItem.info.code))
            RemoveItemsLike(&HeldItem);
    }
    // A held record that nothing holds any more is cleared; one still in use stays on the mouse.
    if (!s.clickKeepsHeld && !HeldItem.inUse) HeldItem = sITEM{};
    return 1;
}

int InventoryWindow::LButtonUp(int, int) {
    InventoryWindowState.clickKeepsHeld = 0;
    ShopRegisterItem.picking = 0;
    return 1;
}

int InventoryWindow::RButtonUp(int, int) {
    return 1;
}

int InventoryWindow::Main() {
    sINVENTORY_WINDOW_STATE& s = InventoryWindowState;
    if (++s.orbFrameSteps >= ORB_FRAME_STEPS) {
        s.orbFrameSteps = 0;
        s.orbFrame = (s.orbFrame + 1) % ORB_FRAMES;
    }
    if (PuzzleComplete && ++s.puzzleGlowSteps >= PUZZLE_GLOW_STEPS) {
        s.puzzleGlowSteps = 0;
        s.puzzleGlow += s.puzzleGlowFalling ? -1 : 1;
        if (s.puzzleGlow >= PUZZLE_GLOW_TOP) s.puzzleGlowFalling = 1;
        if (s.puzzleGlow <= 0) s.puzzleGlowFalling = 0;
    }
    for (int32_t* lock : {&s.summonLock, &s.useQueued, &swapLock, &s.giftLock, &s.holdLock})
        if (*lock > 0) --*lock;
    if (HeldItem.inUse) s.holdLock = INVENTORY_HOLD_LOCK_STEPS;
    SettleItemAwaitingSale();
    ++s.steps;
    StepRingSparkles();
    if (s.steps % INVENTORY_RECALC_PERIOD == 0 || s.steps == INVENTORY_FIRST_RECALC) RecalcCharacterStats(0);
    if (s.weaponSetAsked) {
        SwapPage(s.weaponSetAsked);
        s.weaponSetAsked = 0;
    }
    // The queued belt potion's count as the potion use left it.
    if (QueuedBeltPotion.inUse) {
        sITEM* source = QueuedBeltPotion.bagSlot ? &page1[QueuedBeltPotion.bagSlot - 1]
                                                 : WornItem(QueuedBeltPotion.beltSlot);
        if (source && source->inUse && source->info.code == QueuedBeltPotion.code)
            source->info.count = QueuedBeltPotion.count;
    }
    if (PlayerUsingItem != &QueuedBeltPotion) QueuedBeltPotion.inUse = 0;

    // Mend: the hover read the frame's unmoved pointer, so in a window larger than 800 x 600 the
    // bag's buttons and items answered at their 800 x 600 places, not where the panel is drawn at
    // the window's bottom. The interface's step runs with the pointer moved into that layout.
    const int x = MousePosX, y = MousePosY;
    s.hoveredButton = 0;
    s.hoveredBelt = 0;
    HoveredItemSlot = 0;
    if (!HeldItem.inUse) s.dropArea = DROP_NONE;
    if (isOpen) {
        for (int b = 0; b < INVENTORY_BUTTONS; ++b) {
            if ((b == 2 || b == 3) && costumeView) continue;
            if (Inside(InventoryButtons[b], x, y)) s.hoveredButton = b + 1;
        }
    }
    for (int i = 0; i < 3; ++i)
        if (Inside(EquipSlotTable[BELT_FIRST_POS - 1 + i].rect, x, y)) GuidePet::Say("*Potion_ShortKey", 0);
    PickUpItem(x, y, 0);
    if (HeldItem.inUse) DropTargetStep();
    UpdateWingDisplay();
    return 1;
}

int InventoryWindow::Init() {
    return InitInventory();
}

int InventoryWindow::Close() {
    return ReleaseInventoryImages();
}

int InitInventory() {
    BagOriginX = 23;
    BagOriginY = 436;
    InventoryWindow::costumeView = 0;
    InventoryWindow::relicWindow = 0;
    InventoryWindowState = {};
    LoadInventoryImages();
    LoadInventoryIcons();
    InventoryWindow::ApplyClassTable();
    InventoryWindow::RecalcWeight();
    InventoryWindow::RecalcCharacterStats(0);
    if (PlayerInfo) {
        SetPlayerLife(PlayerInfo->life);
        SetPlayerMana(PlayerInfo->mana);
        SetPlayerStamina(PlayerInfo->stamina);
    }
    LoadInventoryParticleImages();
    return 1;
}

namespace {

// The inventory's rules dress the player in the worn items, and the engine's mouse mapping keeps
// the interface's right column from a held item, through these.
[[maybe_unused]] const bool InventoryPresentationHooksSet = [] {
    ItemPresentationHooks.setEquipModel = SetEquipModel;
    MouseHoldsItem = IsItemHeldOnMouse;
    return true;
}();

} // namespace
