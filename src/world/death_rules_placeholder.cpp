#include "world/death_rules.h"

// PLACEHOLDER: waits for the death rules; nothing is taken.
int ApplyDeathPenalty(smUNIT*) {
    return 1;
}
