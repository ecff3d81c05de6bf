#include "items/process_rules_placeholder.h"

// PLACEHOLDER: waits for the outcome rules of mixing and aging (the mixing table's texts and the
// making recipes); only the two stated making recipes and no row text.
const char* MixRecipeText(int) {
    return nullptr;
}

const sMAKING_RECIPE* MakingRecipes(int* count) {
    static const sMAKING_RECIPE recipes[] = {
        {{0x09010100, 0x09020100, 0x09020100, 0x09020100, 0x09020100, 0x09020100, 0x09020100, 0x09020100,
          0x09020100, 0x09020100},
         0,
         0x07010400},
        {{0x09010100, 0x09020200, 0x09020200, 0x09020200, 0x09020200, 0x09020200, 0x09020200, 0x09020200},
         0,
         0x07010500},
    };
    if (count) *count = static_cast<int>(sizeof recipes / sizeof recipes[0]);
    return recipes;
}
