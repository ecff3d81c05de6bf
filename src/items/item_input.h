// Inventory services the window procedure calls.
#pragma once

int TryOpenGuideMap();
int ToggleSelectedSwitchSkill();
// 1 while any item-processing window (craft, aging, smelting, ...) is open.
int IsItemWindowOpen();
