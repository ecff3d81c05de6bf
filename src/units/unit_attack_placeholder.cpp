#include "units/unit.h"

// PLACEHOLDER: waits for the attack handling; the pending attack is dropped.
int smUNIT::ApplyPendingAttack(int) {
    pendingAttack[1] = 0;
    return 0;
}
