#include "world/world_input.h"

// PLACEHOLDER: waits for the minimap.
int IsMouseOnMiniMap() {
    return 0;
}
