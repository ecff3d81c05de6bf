#include "units/unit_services.h"

// PLACEHOLDER: waits for the characters subsystem; no character exists.
smUNIT* PlayerUnit = nullptr;

// PLACEHOLDER: waits for the motion-mask image and strips.
int InitMotionMask() {
    return 1;
}
