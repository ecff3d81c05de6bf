#include "units/unit.h"

// PLACEHOLDER: waits for the unit drawing; the unit is skipped (handled, nothing drawn).
int smUNIT::Draw() {
    return 1;
}
