#include "units/pet_managers.h"

// PLACEHOLDER: waits for the guide-pet managers; no model is loaded.
int LoadLowLevelPets() {
    return 1;
}
// PLACEHOLDER: waits for the guide-pet managers; no model is loaded.
int LoadPcBangPets() {
    return 1;
}
// PLACEHOLDER: waits for the guide-pet managers; no pet moves or starts.
int SetLowLevelPetTarget(smUNIT*, int, smUNIT*) {
    return 0;
}
// PLACEHOLDER: waits for the guide-pet managers; no pet moves or starts.
int SetPcBangPetTarget(smUNIT*, int, smUNIT*) {
    return 0;
}
