// The item that rides on the mouse cursor.
#pragma once

// 1 while an item is held on the mouse.
int IsItemHeldOnMouse();
