// The outcome rules of mixing and aging, where a processing request is answered: the mixing
// recipe table (which sheltoms add what to which items), the making recipes, and the aging roll
// with its charms. The client reads only the recipe rows' texts.
#pragma once

#include <cstdint>

struct sITEM;
struct sITEM_PROCESS_RECORD;

constexpr int MIX_RECIPE_ROWS = 500;
constexpr int MIX_RECIPE_FILLED = 144;
constexpr int MIX_RECIPE_FAMILIES = 11;
constexpr int SHELTOM_KINDS = 14;
constexpr uint32_t SHELTOM_FAMILY = 0x02350000; // the first-series sheltoms
constexpr int MIX_MODIFIERS = 8;
constexpr int MIX_TEXT_SIZE = 256;
constexpr int RUNE_RECIPE_KIND = 2000;

// One mixing recipe: the item families it applies to (0 unused), the exact count of each
// first-series sheltom kind it asks, and up to eight modifiers (kind 0 unused; mode 1 adds the
// value, mode 2 adds it in percent of the current value), with its text (lines ended by '\r').
struct sMIX_RECIPE {
    uint32_t families[MIX_RECIPE_FAMILIES];
    int32_t counts[SHELTOM_KINDS];
    int32_t unused;
    int32_t kinds[MIX_MODIFIERS];
    float values[MIX_MODIFIERS];
    int32_t modes[MIX_MODIFIERS];
    char text[MIX_TEXT_SIZE];
};
static_assert(sizeof(sMIX_RECIPE) == 456, "a mixing recipe row is 456 bytes");
extern const sMIX_RECIPE* const MixRecipes; // MIX_RECIPE_ROWS rows
// The text of a filled mixing recipe row (MIX_TEXT_SIZE bytes, lines ended by '\r'), or null for
// a row outside the filled ones: what the craft window shows of a mix result.
const char* MixRecipeText(int row);

// How many runes of this code a rune recipe takes; 0 for a code that is no recipe's rune.
int RunesNeeded(uint32_t code);
// The required level of an item that takes the runes of no fee.
constexpr int RUNE_FREE_LEVEL = 100;
// 1 when an item of the required level may take the runes of this code: the rune's level range,
// and the item of RUNE_FREE_LEVEL also takes 0x03070200 and 0x03070300; 0 for a code that is no rune.
int RuneFitsLevel(uint32_t code, int reqLevel);

// A making recipe: up to fifteen material codes (0 unused) and the code made.
constexpr int MAKING_RECIPE_MATERIALS = 15;
struct sMAKING_RECIPE {
    uint32_t materials[MAKING_RECIPE_MATERIALS];
    uint32_t unused;
    uint32_t result;
};
// The making recipes and their count (the aging window shows the one its items fill).
const sMAKING_RECIPE* MakingRecipes(int* count);

// The mixing and rune outcome: writes the result (1 success, 0 failure) and, for a mix, the
// matched row into the request's kind word, and changes the request's item. Gives the result,
// or RUNE_RECIPE_KIND for a rune recipe that succeeded.
int EvaluateMix(sITEM_PROCESS_RECORD* request);

// The aging outcome. Mode 1 or above tries the making recipes only; mode -1 forces the roll to
// 100 (the server's own uses, never a request's word). Results: 0 lost, 1 and 2 levels down, 3
// and 4 levels up, 5 kept; a quest weapon gives its level + 100.
int EvaluateAging(sITEM_PROCESS_RECORD* request, int mode);

// The server's switches of the aging roll: the event that makes levels 15, 17 and 19 always
// succeed, and the level from which every aging is lost (0 none).
struct sAGING_RULE_SETTINGS {
    int32_t eventSwitch;
    int32_t agingCap;
};
extern sAGING_RULE_SETTINGS AgingRuleSettings;
// The rolls of the aging rules (RandomRange by default): a number from lo to hi.
extern int (*AgingRoll)(int lo, int hi);

// The maturing length after an aging, by the item's code and level; 0 for a family without one.
int MaturingMaxFor(uint32_t code, int level);

// The server's own copy of a player's carried item with these keys, or null.
using ProcessItemFinder = const sITEM* (*)(uint32_t code, int32_t serial, int32_t checksum, void* context);
// Answers a processing request from the server's own records, not from the bytes the client
// sent: the item (unless it is the alchemy's code 1000) and every material are looked up by their
// keys and a missing one fails the request; the item is replaced by the server's copy. Then the
// mix (aging 0) or the aging in mode 0 runs. Gives the result as the rules do.
int AnswerProcessRequest(sITEM_PROCESS_RECORD* request, int aging, ProcessItemFinder find, void* context);
