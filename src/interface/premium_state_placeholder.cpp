#include "interface/premium_state.h"

// PLACEHOLDER: waits for the quest window's item-age test.
DWORD QuestServerTime = 0;
