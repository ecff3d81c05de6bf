#include "items/item_windows.h"

// PLACEHOLDER: the item-processing windows wait for the items subsystem; none is ever open.
int CraftWindow::isOpen = 0;
sITEM CraftWindow::items[15];
int AgingWindow::isOpen = 0;
sITEM AgingWindow::items[15];
int SocketWindow::isOpen = 0;
sITEM SocketWindow::items[5];
sITEM SocketWindow::single[2];
int CompoundWindow::isOpen = 0;
sITEM CompoundWindow::items[2];
sITEM CompoundWindow::single[2];
int ExtraItemWindow::isOpen = 0;
sITEM ExtraItemWindow::items[15];
int SmeltingWindow::isOpen = 0;
sITEM SmeltingWindow::items[5];
int ManufactureWindow::isOpen = 0;
sITEM ManufactureWindow::items[4];
int ItemResetWindow::isOpen = 0;
sITEM ItemResetWindow::items[2];
