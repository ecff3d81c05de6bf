#include "clan/clan_services.h"

// PLACEHOLDER: waits for the clan marks; no mark is ever ready.
int GetClanMarkSlot(int) {
    return -1;
}
