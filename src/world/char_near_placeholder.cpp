#include "world/char_near.h"

// PLACEHOLDER: waits for the other-character table of the play logic; nobody stands anywhere.
smUNIT* FindCharNear(int, int, int) {
    return nullptr;
}
