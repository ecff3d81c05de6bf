#include "world/portrait_char.h"

// PLACEHOLDER: waits for the portrait view; no portrait is made.
int SetPortraitChar(smUNIT*) {
    return 0;
}
// PLACEHOLDER: waits for the portrait view; nothing moves.
int UpdatePortraitChar() {
    return 0;
}
