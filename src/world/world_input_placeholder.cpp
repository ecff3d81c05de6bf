#include "world/world_input.h"

// PLACEHOLDER: waits for the field warps; no phrase warps.
int CheckWarpChatPhrase(int, const char*, int) {
    return 0;
}
// PLACEHOLDER: waits for the minimap.
int IsMouseOnMiniMap() {
    return 0;
}
