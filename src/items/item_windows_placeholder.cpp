#include "items/item_services.h"
#include "items/item_windows.h"

// PLACEHOLDER: the item windows wait for the items subsystem: their flags are kept, every window
// method does nothing and no window is ever drawn.
int32_t SocketWindow::isOpen = 0;
int32_t SocketWindow::mode = 0;
int32_t SocketWindow::value = 0;
int32_t SocketWindow::param = 0;
int32_t CompoundWindow::isOpen = 0;
int32_t CraftWindow::isOpen = 0;
int32_t CraftWindow::secondState = 0;
int32_t AgingWindow::isOpen = 0;
int32_t AgingWindow::modeFlag = 0;
int32_t SmeltingWindow::isOpen = 0;
int32_t ManufactureWindow::isOpen = 0;
int32_t ManufactureWindow::recipesHeld = 0;
int32_t ItemResetWindow::isOpen = 0;
int32_t PersonalShopWindow::isOpen = 0;
int32_t PersonalShopWindow::isSelling = 0;
int32_t PersonalShopWindow::promptShown = 0;
int32_t PersonalShopViewWindow::isOpen = 0;
int32_t PersonalShopViewWindow::hoveredPrice = 0;
int32_t PersonalShopWindow::prices[100] = {};
sUSING_ITEM* PlayerUsingItem = nullptr;
// PLACEHOLDER: the item-processing windows' slots; none is ever open, so they stay empty.
sITEM SocketWindow::items[5];
sITEM SocketWindow::single[2];
sITEM CompoundWindow::items[2];
sITEM CompoundWindow::single[2];
sITEM CraftWindow::items[15];
sITEM AgingWindow::items[15];
sITEM SmeltingWindow::items[5];
int32_t ExtraItemWindow::isOpen = 0;
sITEM ExtraItemWindow::items[15];
sITEM ManufactureWindow::items[4];
sITEM ItemResetWindow::items[2];

// PLACEHOLDER: waits for the inventory's right click (the item-use actions).
int InventoryWindow::RButtonDown(int, int) {
    return 1;
}

// PLACEHOLDER: waits for the socket window.
int SocketWindow::Init() {
    return 1;
}
int SocketWindow::Draw() {
    return 1;
}
int SocketWindow::Main() {
    return 1;
}
int SocketWindow::LButtonDown(int, int) {
    return 1;
}
int SocketWindow::RButtonDown(int, int) {
    return 1;
}

// PLACEHOLDER: waits for the compound window.
int CompoundWindow::Init() {
    return 1;
}
int CompoundWindow::Draw() {
    return 1;
}
int CompoundWindow::Main() {
    return 1;
}
int CompoundWindow::LButtonDown(int, int) {
    return 1;
}
int CompoundWindow::RButtonDown(int, int) {
    return 1;
}

// PLACEHOLDER: waits for the personal shops; only their open flags and the register record.
sSHOP_REGISTER_ITEM ShopRegisterItem = {};
int PersonalShopWindow::Clear() {
    isOpen = isSelling = 0;
    return 1;
}
int PersonalShopViewWindow::Clear() {
    isOpen = 0;
    return 1;
}
// PLACEHOLDER: waits for the inventory's item use; nothing is used up.
int UseUpItem(sUSING_ITEM*) {
    return 0;
}

// PLACEHOLDER: waits for the manufacture window; the list is taken as held, its rows unread.
int ManufactureWindow::SetList(const uint8_t*, int) {
    recipesHeld = 1;
    return 1;
}
