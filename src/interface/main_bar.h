// The older interface's main bar, as far as the combat numbers reach it.
#pragma once

// Starts the bar's pop-up picture of a combat result (1 defence, 2 block, 3 evade); 1 when a slot
// was free.
int AddBarPopup(int kind);
