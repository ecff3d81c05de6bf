#include "units/pet_starts.h"

// PLACEHOLDER: waits for the pet managers; no pet model is shown.
int StartLowLevelPet(smUNIT*, int) {
    return 1;
}
// PLACEHOLDER: waits for the pet managers; no pet model is shown.
int StartPcBangPet(smUNIT*, int) {
    return 1;
}
// PLACEHOLDER: waits for the pet managers; nothing to send away.
int StopLowLevelPet(smUNIT*) {
    return 1;
}
// PLACEHOLDER: waits for the pet managers; nothing to send away.
int StopPcBangPet(smUNIT*) {
    return 1;
}
