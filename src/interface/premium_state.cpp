#include "interface/premium_state.h"

// The server list's second copy of the server time. No quest window ages its items by it (they
// read the server clock), so it is only kept.
DWORD QuestServerTime = 0;
