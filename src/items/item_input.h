// Inventory services the window procedure calls.
#pragma once

// Opens the guide map (1) while no item window, held item, menu or box is in the way; else 0.
// The NPC shop does not block it.
int TryOpenGuideMap();
// The summon under the mouse in the running-skill icons switches its attack mode and tells the
// server; 1 when a listed summon was switched.
int ToggleRunningSkill();
// 1 while any item-processing window (craft, aging, smelting, ...) is open.
int IsItemWindowOpen();
// Closes the open item-processing windows as their close controls do, each item back in the bag
// (or on the ground when the bag has no room), for a quit that does not wait for the player; a
// window whose request awaits the server's answer keeps its items. The number of windows closed.
int CloseItemWindowsForQuit();
