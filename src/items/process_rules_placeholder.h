// What the craft and aging windows read of the outcome rules that the server side owns: the text
// of a mixing recipe row and the making recipes.
#pragma once

#include <cstdint>

// The filled rows of the mixing recipe table and the size of a row's text.
constexpr int MIX_RECIPE_ROWS = 144;
constexpr int MIX_RECIPE_TEXT_SIZE = 256;
// The text of a mixing recipe row (MIX_RECIPE_TEXT_SIZE bytes, lines ended by carriage
// returns), or null for a row outside the table.
const char* MixRecipeText(int row);

// A making recipe: up to fifteen material codes (0 unused) and the code made.
constexpr int MAKING_RECIPE_MATERIALS = 15;
struct sMAKING_RECIPE {
    uint32_t materials[MAKING_RECIPE_MATERIALS];
    uint32_t unused;
    uint32_t result;
};
// The making recipes and their count.
const sMAKING_RECIPE* MakingRecipes(int* count);

// The smelting (884 bytes), manufacture (876) and item reset (820) requests as the windows fill
// them, sent on the Data link.
int SendSmeltingRequest(const void* request, int size);
int SendManufactureRequest(const void* request, int size);
int SendItemResetRequest(const void* request, int size);
