#include "world/warp_links.h"

// PLACEHOLDER: the warps belong to the play logic, which defines this when it is built; until
// then this weak definition keeps the player where it is (and gives way without a clash).
__attribute__((weak)) int WarpToHomeTown(int* x, int* z) {
    if (x) *x = 0;
    if (z) *z = 0;
    return 0;
}
