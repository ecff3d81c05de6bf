#include "world/equip_models.h"

// PLACEHOLDER: waits for the equipment models; the look does not change.
int SetEquipModel(int, int, int) {
    return 1;
}
// PLACEHOLDER: waits for the equipment models; no armour model is queued.
int SetCharArmorModel(smUNIT*, int) {
    return 0;
}
