// The manufacture recipe book: which material each cell of a recipe's pattern asks, and what a
// recipe with three materials makes. The client predicts its window's result by it and the server
// makes the item by it, so that both name the same item.
#pragma once

#include <cstdint>

constexpr uint32_t WEAPON_RECIPE_FAMILY = 0x0A010000, ARMOUR_RECIPE_FAMILY = 0x0A020000;
constexpr uint32_t RUNE_SERIES_A = 0x03100000, RUNE_SERIES_B = 0x03110000, ORE_SERIES = 0x03080000;
constexpr int MANUFACTURE_BONUS_RECIPE = 15;
constexpr int MANUFACTURE_BONUS_ITEMS = 11;
constexpr uint32_t MANUFACTURE_BONUS_BASE = 0x080E5B00;
constexpr int MANUFACTURE_BOOK_TRIPLES = 10;
constexpr int ARMOUR_ROW_ENTRIES = 7;

// The recipe number of a recipe's low word: 1..11, 12 or 15; -1 none.
int ManufactureRecipeNumber(int lowWord);
// The material number asked at a cell (0 top, 1 left, 2 right) of recipes 1..11; 0 otherwise.
int ManufactureAskedMaterial(int recipe, int cell);
// One of the eleven ores of the bonus recipe, n = 0..10.
uint32_t ManufactureBonusOre(int n);
bool IsManufactureBonusOre(uint32_t code);
// The armour table's entry (rows 1..11, row 11 the costume of the class); 0 for none.
uint32_t ManufactureArmourEntry(int row, int position, int classCode);

// A result the book gives for the materials: the code, the part of its price that is the fee, and
// whether the armour made is drawn from the row (the code is then the row's entry 0).
struct sMANUFACTURE_MATCH {
    uint32_t code;
    int32_t feeDivisor;
    int32_t randomArmour;
    int32_t row; // the recipe's row, for a drawn armour
};
constexpr int MANUFACTURE_MATCHES_MAX = 16;
// The results for a recipe code and the three materials (0 for an empty cell), in the order the book
// tries them: the prediction is the last whose code the price list holds. Their count.
int ManufactureMatches(uint32_t recipeCode, const uint32_t materials[3], int classCode,
                       sMANUFACTURE_MATCH out[MANUFACTURE_MATCHES_MAX]);
// Every code the book can make, each once, for the price list; their count (at most max).
int ManufactureBookCodes(uint32_t* out, int max);
