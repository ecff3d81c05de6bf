#include "items/item_services.h"
#include "items/item_windows.h"

// PLACEHOLDER: the item windows wait for the items subsystem: their flags are kept, every window
// method does nothing and no window is ever drawn.
int32_t CraftWindow::isOpen = 0;
int32_t CraftWindow::secondState = 0;
int32_t AgingWindow::isOpen = 0;
int32_t AgingWindow::modeFlag = 0;
int32_t SmeltingWindow::isOpen = 0;
int32_t ManufactureWindow::isOpen = 0;
int32_t ManufactureWindow::recipesHeld = 0;
int32_t ItemResetWindow::isOpen = 0;
// PLACEHOLDER: the sixth window's slots; it is never open, so they stay empty.
int32_t ExtraItemWindow::isOpen = 0;
sITEM ExtraItemWindow::items[15];
