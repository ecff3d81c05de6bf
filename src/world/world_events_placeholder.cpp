#include "world/world_events.h"

// PLACEHOLDER: waits for the delayed unit events; the event is not kept.
int AddDelayedCharEvent(smUNIT*, int, DWORD, int) {
    return 0;
}
// PLACEHOLDER: waits for the delayed events; the event is not kept.
int AddDelayedEvent(int, DWORD, int, int, int) {
    return 0;
}
