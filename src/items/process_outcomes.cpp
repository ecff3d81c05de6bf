/*
 * Decides what becomes of an item worked with materials: mixed with sheltoms, checked against
 * runes, made into another item, or aged. AnswerProcessRequest takes a request, has the finder
 * confirm the item and materials as carried, and hands the record to EvaluateMix or EvaluateAging.
 * These work on the item inside the record and leave their answer in its result, where 0 is a
 * failure. The mixing rows are built once at start-up, while the other tables are constants. Aging
 * also depends on two globals, the rule settings and the roll function.
 */
#include "items/process_outcomes.h"

#include "base/random_range.h"
#include "items/item_growth.h"
#include "items/aging_rules.h"
#include "items/item_process_record.h"
#include "world/item_serial.h"
#include "world/play_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <vector>

// All zero means no event levels and no aging cap.
sAGING_RULE_SETTINGS AgingRuleSettings = {};
// A pointer, so the dice can be replaced; RollAging calls it without a null check.
int (*AgingRoll)(int lo, int hi) = RandomRange;

namespace {

constexpr uint32_t RUNE_MATERIAL_FAMILY = 0x03070000;
// Byte offsets into the request record. A charm takes three words, its code, serial at +4 and
// checksum at +8, so the second starts at 956 + 12 = 968.
constexpr int CHARM_A_OFFSET = 956, CHARM_B_OFFSET = 968;
// A mixing request whose item has this code is not looked up among the carried items.
constexpr uint32_t ALCHEMY_ITEM_CODE = 1000;

// Clears the low 16 bits, which tell items of one family apart: 0x01020300 becomes 0x01020000.
uint32_t OutcomeFamily(uint32_t code) {
    return code & 0xFFFF0000u;
}

// ---- The mixing table ----

// Modifier kinds and the field each changes.
enum MixModifier : int32_t {
    // Each kind is a single bit because EvaluateMix gathers the applied kinds in the item's
    // mixMask.
    MIX_FIRE = 0x1,
    MIX_FROST = 0x2,
    MIX_LIGHTNING = 0x4,
    MIX_POISON = 0x8,
    MIX_ORGANIC = 0x10,
    MIX_CRITICAL = 0x20,
    MIX_ATTACK_RATING = 0x40,
    MIX_ATTACK_MIN = 0x80,
    MIX_ATTACK_MAX = 0x100,
    MIX_ATTACK_SPEED = 0x200,
    MIX_ABSORB = 0x400,
    MIX_DEFENCE = 0x800,
    MIX_BLOCK = 0x1000,
    MIX_MOVE_SPEED = 0x2000,
    MIX_LIFE = 0x4000,
    MIX_MANA = 0x8000,
    MIX_STAMINA = 0x10000,
    MIX_LIFE_REGEN = 0x20000,
    MIX_MANA_REGEN = 0x40000,
    MIX_STAMINA_REGEN = 0x80000,
};

struct sMIX_GROUP {
    int first, last;
    std::initializer_list<uint32_t> families;
};
// The order matters. BuildMixRecipes treats the first four groups as large ones with resistance
// and filler rows, and the other five as small ones that index SetSmallRow's tables. Both row
// numbers are inclusive, and together the groups cover rows 0..143 without a gap.
const sMIX_GROUP MixGroups[] = {
    {0,
     34,
     {0x01010000, 0x01020000, 0x01030000, 0x01040000, 0x01050000, 0x01060000, 0x01070000, 0x01080000,
      0x01090000, 0x010A0000, 0x010B0000}},
    {35, 67, {0x02010000, 0x02050000, 0x02120000, 0x02130000}},
    {68, 97, {0x02040000}},
    {98, 128, {0x03030000}},
    {129, 131, {0x03040000}},
    {132, 134, {0x03010000}},
    {135, 137, {0x03020000}},
    {138, 140, {0x02030000}},
    {141, 143, {0x02020000}},
};

// Mode 2 makes the value a percentage; another mode adds it as it is.
struct sMIX_STEP {
    int32_t kind;
    float value;
    int32_t mode;
};

// Clears the counts but not the old steps, so a row written a second time needs at least as many
// steps as it had, or the rest would still apply. The families are left alone, which lets a stated
// row replace a filler and stay in its group.
void SetMixRow(sMIX_RECIPE& row, std::initializer_list<std::pair<int, int>> sheltoms,
               std::initializer_list<sMIX_STEP> steps, const char* text) {
    std::memset(row.counts, 0, sizeof row.counts);
    // Kinds count from 1 and the array from 0: kind 6 goes to counts[5].
    for (const auto& [kind, count] : sheltoms)
        row.counts[kind - 1] = count;
    int i = 0;
    for (const sMIX_STEP& step : steps) {
        row.kinds[i] = step.kind;
        row.values[i] = step.value;
        row.modes[i] = step.mode;
        ++i;
    }
    std::snprintf(row.text, sizeof row.text, "%s", text);
}

// The filler rows of a large group, each asking one kind of 6..14 at least twice: none of them
// equals a resistance row or a row stated for the group.
void SetFillerRow(sMIX_RECIPE& row, int group, int n) {
    // Runs through the nine kinds, then asks one more of each. n = 0 asks kind 6 twice; n = 10
    // asks kind 7 three times, which in group 0 gives Attack Rating +15. Since no two n share both
    // kind and count, the fillers of a group stay distinct.
    const int kind = 6 + n % 9, count = 2 + n / 9;
    char text[64];
    switch (group) {
    case 0:
        std::snprintf(text, sizeof text, "Attack Rating +%d\r", 5 * count);
        SetMixRow(row, {{kind, count}}, {{MIX_ATTACK_RATING, 5.0f * count, 1}}, text);
        break;
    case 1:
        std::snprintf(text, sizeof text, "Defense Rating +%d\r", 10 * count);
        SetMixRow(row, {{kind, count}}, {{MIX_DEFENCE, 10.0f * count, 1}}, text);
        break;
    case 2:
        std::snprintf(text, sizeof text, "Block Rating +%d%%\r", count);
        SetMixRow(row, {{kind, count}}, {{MIX_BLOCK, static_cast<float>(count), 1}}, text);
        break;
    default:
        std::snprintf(text, sizeof text, "Mana +%d\r", 5 * count);
        SetMixRow(row, {{kind, count}}, {{MIX_MANA, 5.0f * count, 1}}, text);
        break;
    }
}

// The three rows of a small group: kinds 9 and 10, 11 and 12, 13 and 14, twice each.
void SetSmallRow(sMIX_RECIPE& row, int group, int n) {
    static const sMIX_STEP Steps[] = {{MIX_LIFE, 10, 1},
                                      {MIX_MANA, 10, 1},
                                      {MIX_ATTACK_RATING, 10, 1},
                                      {MIX_DEFENCE, 10, 1},
                                      {MIX_DEFENCE, 10, 1}};
    static const char* const Names[] = {"HP", "MP", "Attack Rating", "Defense Rating", "Defense Rating"};
    // Groups 4..8 map to entries 0..4, so a new small group needs an entry in both tables.
    const sMIX_STEP step = Steps[group - 4];
    // The bonus grows with the row: in group 4, n = 2 asks kinds 13 and 14 twice each and gives HP
    // +30.
    const float value = step.value * static_cast<float>(n + 1);
    char text[64];
    std::snprintf(text, sizeof text, "%s +%d\r", Names[group - 4], static_cast<int>(value));
    SetMixRow(row, {{9 + 2 * n, 2}, {10 + 2 * n, 2}}, {{step.kind, value, step.mode}}, text);
}

std::vector<sMIX_RECIPE> BuildMixRecipes() {
    std::vector<sMIX_RECIPE> rows(MIX_RECIPE_ROWS);
    std::memset(rows.data(), 0, rows.size() * sizeof(sMIX_RECIPE));
    static const sMIX_STEP ResistSteps[] = {
        {MIX_ORGANIC, 5, 1}, {MIX_POISON, 5, 1}, {MIX_FROST, 5, 1}, {MIX_FIRE, 5, 1}, {MIX_LIGHTNING, 5, 1}};
    static const char* const ResistTexts[] = {"Organic Property +5\r", "Poison Property +5\r",
                                              "Frost Property +5\r", "Flame Property +5\r",
                                              "Lightning Property +5\r"};
    for (int g = 0; g < static_cast<int>(std::size(MixGroups)); ++g) {
        const sMIX_GROUP& group = MixGroups[g];
        int filler = 0;
        for (int r = group.first; r <= group.last; ++r) {
            sMIX_RECIPE& row = rows[r];
            int f = 0;
            // The places after the group's families stay 0, which EvaluateMix skips when it
            // compares.
            for (uint32_t family : group.families)
                row.families[f++] = family;
            const int n = r - group.first;
            // The first five rows of a large group ask five sheltoms of one kind. Row 37 is n = 2
            // of its group: five of kind 3 for Frost +5.
            if (g < 4 && n < 5)
                SetMixRow(row, {{n + 1, 5}}, {ResistSteps[n]}, ResistTexts[n]);
            else if (g < 4)
                SetFillerRow(row, g, filler++);
            else
                SetSmallRow(row, g, n);
        }
    }
    // The stated rows must be written after the loop, which would otherwise overwrite them. Row 5
    // was the first filler, two of kind 6, and now asks a single one.
    SetMixRow(rows[5], {{6, 1}}, {{MIX_CRITICAL, 1, 1}}, "Critical +1%\r");
    SetMixRow(rows[8], {{1, 1}, {2, 1}}, {{MIX_ATTACK_RATING, 20, 2}}, "Attack Rating +20%\r");
    SetMixRow(rows[12], {{1, 2}, {3, 2}, {4, 2}},
              {{MIX_ATTACK_RATING, 20, 1}, {MIX_ATTACK_MIN, 1, 1}, {MIX_ATTACK_MAX, 1, 1}},
              "Attack Rating +20\rMin Attack +1\rMax Attack +1\r");
    SetMixRow(rows[41], {{7, 1}}, {{MIX_ABSORB, 0.6f, 1}}, "Absorption Rating +0.6\r");
    SetMixRow(
        rows[60], {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}},
        {{MIX_ORGANIC, 5, 1}, {MIX_POISON, 5, 1}, {MIX_FROST, 5, 1}, {MIX_FIRE, 5, 1}, {MIX_LIGHTNING, 5, 1}},
        "Organic Property +5\rPoison Property +5\rFrost Property +5\rFlame Property +5\rLightning Property "
        "+5\r");
    SetMixRow(rows[103], {{6, 1}}, {{MIX_MANA_REGEN, 0.3f, 1}}, "Mana Regen +0.3\r");
    SetMixRow(rows[141], {{9, 3}, {10, 2}, {11, 1}, {12, 6}},
              {{MIX_DEFENCE, 50, 1}, {MIX_MOVE_SPEED, 0.5f, 1}, {MIX_LIFE, 10, 1}, {MIX_ABSORB, 6.0f, 1}},
              "Defense Rating +50\rMove Speed +0.5\rHP +10\rAbsorption Rating +6.0\r");
    return rows;
}

const std::vector<sMIX_RECIPE> MixRecipeRows = BuildMixRecipes();

// Adds to a field: the value, or (mode 2) the value in percent of `base`.
template <class T> void AddMixValue(T& field, float value, int mode, float base) {
    // The sum is made in float and cast back, so an integer field loses the fraction: 20 percent
    // on 133 gives 159.6, stored as 159.
    const float add = mode == 2 ? value / 100.0f * base : value;
    field = static_cast<T>(static_cast<float>(field) + add);
}

void ApplyMixModifier(sITEMINFO& info, int32_t kind, float value, int mode) {
    // For these fields a percentage is taken from the field's own value before the addition.
    auto add = [&](auto& field) { AddMixValue(field, value, mode, static_cast<float>(field)); };
    switch (kind) {
    // The resistances always add.
    case MIX_FIRE:
        // The resist slots do not follow the order of the kinds: fire is 2, frost 3, lightning 4,
        // poison 5 and organic 0.
        AddMixValue(info.resist[2], value, 1, 0);
        break;
    case MIX_FROST:
        AddMixValue(info.resist[3], value, 1, 0);
        break;
    case MIX_LIGHTNING:
        AddMixValue(info.resist[4], value, 1, 0);
        break;
    case MIX_POISON:
        AddMixValue(info.resist[5], value, 1, 0);
        break;
    case MIX_ORGANIC:
        AddMixValue(info.resist[0], value, 1, 0);
        break;
    case MIX_CRITICAL:
        add(info.critical);
        break;
    case MIX_ATTACK_RATING:
        add(info.attackRating);
        break;
    case MIX_ATTACK_MIN:
        add(info.attackMin);
        break;
    case MIX_ATTACK_MAX:
        add(info.attackMax);
        break;
    case MIX_ATTACK_SPEED:
        add(info.attackSpeed);
        break;
    case MIX_ABSORB:
        // A percentage here is taken from GetArmorStatBonus, not from the absorb value itself.
        AddMixValue(info.absorb, value, mode, GetArmorStatBonus(&info));
        break;
    case MIX_DEFENCE:
        add(info.defence);
        break;
    case MIX_BLOCK:
        add(info.blockRate);
        break;
    case MIX_MOVE_SPEED:
        add(info.moveSpeed);
        break;
    case MIX_LIFE:
        add(info.addLife);
        break;
    case MIX_MANA:
        add(info.addMana);
        break;
    case MIX_STAMINA:
        add(info.addStamina);
        break;
    case MIX_LIFE_REGEN:
        add(info.lifeRegen);
        break;
    case MIX_MANA_REGEN:
        add(info.manaRegen);
        break;
    case MIX_STAMINA_REGEN:
        add(info.staminaRegen);
        break;
    default:
        break;
    }
}

// ---- Runes and making recipes ----

struct sRUNE_NEED {
    uint32_t code;
    int needed;
    int levelFrom, levelTo; // the worked item's required level
};
// RunesNeeded reads the counts and RuneFitsLevel the level range, whose two ends both belong to
// it.
constexpr sRUNE_NEED RuneNeeds[] = {
    {0x03070100, 2, 0, 105}, {0x03070200, 4, 40, 79},   {0x03070300, 8, 0, 39},
    {0x03070400, 2, 0, 80},  {0x03070500, 2, 106, 130},
};
// The materials include the worked item itself. The second recipe is one 0x09010100 and seven
// 0x09020200, and its unused places are 0.
const sMAKING_RECIPE MakingRecipeTable[] = {
    {{0x09010100, 0x09020100, 0x09020100, 0x09020100, 0x09020100, 0x09020100, 0x09020100, 0x09020100,
      0x09020100, 0x09020100},
     0,
     0x07010400},
    {{0x09010100, 0x09020200, 0x09020200, 0x09020200, 0x09020200, 0x09020200, 0x09020200, 0x09020200},
     0,
     0x07010500},
};

// The item's code and the material codes, non-zero, sorted.
std::vector<uint32_t> OfferedMakingCodes(const sITEM_PROCESS_RECORD& request) {
    std::vector<uint32_t> codes;
    if (request.item.info.code) codes.push_back(request.item.info.code);
    for (uint32_t code : request.codes)
        if (code) codes.push_back(code);
    // Sorting makes the comparison independent of which cell a material lies in.
    std::sort(codes.begin(), codes.end());
    return codes;
}

const sMAKING_RECIPE* MatchMakingRecipe(const sITEM_PROCESS_RECORD& request) {
    const std::vector<uint32_t> offered = OfferedMakingCodes(request);
    for (const sMAKING_RECIPE& recipe : MakingRecipeTable) {
        std::vector<uint32_t> asked;
        for (uint32_t code : recipe.materials)
            if (code) asked.push_back(code);
        std::sort(asked.begin(), asked.end());
        // Lengths and contents must both agree, so one material too many or too few is no match.
        if (asked == offered) return &recipe;
    }
    return nullptr;
}

// ---- The aging tables ----

constexpr int AGING_LEVELS = 25;
constexpr int AGING_THRESHOLD_LEVELS = 20;
// The lowest roll that still succeeds, by charm row and level. At level 10 the first row asks 35
// or more and the third 11 or more.
constexpr uint8_t AgingThresholds[4][AGING_THRESHOLD_LEVELS] = {
    {0, 0, 0, 0, 0, 5, 10, 15, 20, 30, 35, 40, 45, 50, 55, 65, 75, 85, 95, 95},
    {0, 0, 0, 0, 0, 3, 5, 8, 11, 18, 21, 25, 29, 33, 38, 48, 60, 74, 90, 90},
    {0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11, 18, 25, 33, 38, 48, 60, 74, 90, 90},
    {0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11, 25, 38, 48, 60, 74, 74, 80, 85},
};

// Compared with a roll that starts at 0, so 10 means rolls 0..9 give the second level. RollAging
// doubles the figure for the first charm.
int DoubleStepChance(int level) {
    if (level <= 0) return 30;
    if (level == 1) return 25;
    if (level == 2) return 20;
    if (level <= 6) return 10;
    if (level <= 10) return 5;
    if (level <= 12) return 4;
    if (level <= 14) return 3;
    if (level <= 17) return 2;
    return 0;
}

// The sheltom kinds asked at each level, filled up with zeros to twelve. Level 0 asks two of kind
// 3, two of kind 4 and one of kind 5.
constexpr uint8_t AgingPlans[AGING_LEVELS][12] = {
    {3, 3, 4, 4, 5},
    {3, 3, 4, 4, 5, 5},
    {3, 3, 4, 4, 5, 5, 6},
    {3, 3, 4, 4, 5, 5, 6, 6},
    {3, 3, 4, 4, 5, 5, 6, 6, 7},
    {3, 3, 4, 4, 5, 5, 6, 6, 7, 7},
    {3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8},
    {3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8},
    {4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9},
    {4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9},
    {5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10},
    {5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10},
    {6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11},
    {6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11},
    {7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12},
    {7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12},
    {8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13},
    {8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13},
    {9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14},
    {9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14},
    {10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15},
    {10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15},
    {11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16},
    {11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16},
    {12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17},
};

// The sheltom of a plan's kind k (1..17): 0x02350000 + k x 0x100, as the aging window takes it for
// a planned cell; kinds 15..17 (asked from level 20 on) follow on from the first series' 1..14.
// The second series' stones are alternatives of kinds 1..14 that the window refuses for aging, so
// they never stand for a planned kind.
uint32_t SheltomCode(int kind) {
    return SHELTOM_FAMILY + static_cast<uint32_t>(kind) * 0x100;
}

bool StonesMatchPlan(const sITEM_PROCESS_RECORD& request, int level) {
    if (level < 0 || level >= AGING_LEVELS) return false;
    uint32_t plan[12], placed[12];
    for (int i = 0; i < 12; ++i) {
        plan[i] = AgingPlans[level][i] ? SheltomCode(AgingPlans[level][i]) : 0;
        placed[i] = request.codes[i];
    }
    std::sort(std::begin(plan), std::end(plan), std::greater<>());
    // In descending order the empty zeros go behind the codes, so the cells the stones were put in
    // do not matter.
    std::sort(std::begin(placed), std::end(placed), std::greater<>());
    for (int i = 0; i < 12; ++i)
        if (plan[i] && plan[i] != placed[i]) return false;
    return true;
}

// Names the same families as MaturingMaxFor. A family added here alone would age with a maturing
// maximum of 0.
bool IsAgableByRules(const sITEMINFO& info) {
    if (info.code == 0x03050100) return true;
    const uint32_t family = OutcomeFamily(info.code);
    if (family >= 0x01010000 && family <= 0x010B0000) return true;
    for (uint32_t f : {0x02010000u, 0x02020000u, 0x02030000u, 0x02040000u, 0x02050000u, 0x02120000u,
                       0x02130000u, 0x03020000u, 0x03030000u})
        if (family == f) return true;
    return false;
}

// The kind is the code's place in the list, counted from 1, with 0 for no match. The order of the
// lists in EvaluateAging therefore decides what a charm does.
int AgingCharmKind(uint32_t code, std::initializer_list<uint32_t> codes) {
    int kind = 1;
    for (uint32_t c : codes) {
        if (c == code) return kind;
        ++kind;
    }
    return 0;
}

uint32_t ProcessRecordWord(const sITEM_PROCESS_RECORD& request, int offset) {
    uint32_t word;
    // Copying the bytes reads the word at any offset without alignment or aliasing trouble; the
    // offset must leave four bytes inside the record.
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(&request) + offset, 4);
    return word;
}

// These numbers leave as the request's result, so the order is part of the answer: a lost item is
// 0, like any failed request, and a double rise is 4.
enum AgingOutcome { AGING_LOST, AGING_DOWN_1, AGING_DOWN_2, AGING_UP_1, AGING_UP_2, AGING_KEPT };

// The down table: one level down below the first bound, two below the second, else lost.
AgingOutcome AgingDownOutcome(int level, int h) {
    struct sBOUNDS {
        int one, two;
    };
    // The first entry is level 6 and the last serves level 15 and above. At level 10 the bounds
    // are 50 and 70: a roll of 49 costs one level, 60 costs two and 70 loses the item. The bound
    // of 101 lies above the range rolled, so levels 6 and 7 do not lose the item here.
    static const sBOUNDS Bounds[] = {{90, 101}, {80, 101}, {70, 85}, {60, 80}, {50, 70},
                                     {40, 60},  {30, 50},  {30, 40}, {20, 30}, {10, 20}};
    const sBOUNDS b = Bounds[std::clamp(level, 6, 15) - 6];
    if (h < b.one) return AGING_DOWN_1;
    if (h < b.two) return AGING_DOWN_2;
    return AGING_LOST;
}

// Settles the outcome in steps whose order counts: success or failure, the fifth charm's
// protection, the cap, and last the protection of the second and third charms.
AgingOutcome RollAging(int level, int charmA, int mode) {
    // Mode -1 skips this roll and uses 100, above the highest threshold of 95, so the threshold
    // cannot fail the aging.
    const int t = mode == -1 ? 100 : AgingRoll(0, 100);
    const int h = AgingRoll(0, 100), l = AgingRoll(0, 100);
    // Charms 2 and 3 use the row without a charm, since they soften a loss rather than improve the
    // odds.
    const int row = charmA == 1 ? 1 : charmA == 4 ? 2 : charmA == 5 ? 3 : 0;
    // The rows end at level 19: levels 20..24 take the last entry, the hardest of the row.
    const int threshold = AgingThresholds[row][std::clamp(level, 0, AGING_THRESHOLD_LEVELS - 1)];
    // With the event switched on, these three levels rise whatever the roll.
    const bool eventLevel = AgingRuleSettings.eventSwitch && (level == 15 || level == 17 || level == 19);
    AgingOutcome outcome;
    if (t >= threshold || level < 6 || eventLevel || (charmA == 5 && level > 25)) {
        outcome = AGING_UP_1;
        // At level 3 the chance is 10, so the first charm gives two levels on rolls below 20, and
        // no charm on rolls below 10. Charms 4 and 5 give no double step.
        if (charmA == 1 && level <= 9 && l < 2 * DoubleStepChance(level)) outcome = AGING_UP_2;
        if ((charmA == 0 || charmA == 2 || charmA == 3) && level < 10 && l < DoubleStepChance(level))
            outcome = AGING_UP_2;
    } else {
        outcome = AgingDownOutcome(level, h);
        // The fifth charm turns a loss into no change; a drop of one or two levels still stands.
        if (charmA == 5 && outcome == AGING_LOST) outcome = AGING_KEPT;
    }
    // The cap overrules a success and the fifth charm alike, and a cap of 0 is none. The next step
    // can still turn this loss into a drop for the second or third charm.
    if (AgingRuleSettings.agingCap && level >= AgingRuleSettings.agingCap) outcome = AGING_LOST;
    if (outcome == AGING_LOST && ((charmA == 2 && level <= 9) || (charmA == 3 && level < 20)))
        outcome = AgingRoll(0, 99) < 81 ? AGING_DOWN_1 : AGING_DOWN_2;
    return outcome;
}

// Returns 0 so that callers can fail in one statement; the item in the record is left as it
// stands.
int FailRequest(sITEM_PROCESS_RECORD* request) {
    request->result = 0;
    return 0;
}

} // namespace

// Must stay below MixRecipeRows: globals of one source file are initialised in order, and this
// takes the address of the finished rows. The vector is const, so the pointer stays good.
const sMIX_RECIPE* const MixRecipes = MixRecipeRows.data();

int RuneFitsLevel(uint32_t code, int reqLevel) {
    // This level frees two runes from their ranges, so it has to be tested before the table.
    if (reqLevel == RUNE_FREE_LEVEL && (code == 0x03070200 || code == 0x03070300)) return 1;
    for (const sRUNE_NEED& rune : RuneNeeds)
        if (rune.code == code) return reqLevel >= rune.levelFrom && reqLevel <= rune.levelTo ? 1 : 0;
    return 0;
}

// A code that is no rune, 0 included, needs 0, which EvaluateMix takes as a refusal.
int RunesNeeded(uint32_t code) {
    for (const sRUNE_NEED& rune : RuneNeeds)
        if (rune.code == code) return rune.needed;
    return 0;
}

const char* MixRecipeText(int row) {
    // Returns null past the filled rows. The text belongs to the table and must not be freed.
    return row >= 0 && row < MIX_RECIPE_FILLED ? MixRecipes[row].text : nullptr;
}

const sMAKING_RECIPE* MakingRecipes(int* count) {
    if (count) *count = static_cast<int>(std::size(MakingRecipeTable));
    return MakingRecipeTable;
}

int MaturingMaxFor(uint32_t code, int level) {
    static const uint16_t Weapons1[AGING_LEVELS] = {
        100,  130,  169,  219,  284,  369,   479,   622,   808,   1049,  1362,  1769, 2297,
        2983, 3874, 5031, 6534, 8486, 11021, 14313, 16848, 19391, 21934, 24477, 27020};
    static const uint16_t Weapons2[AGING_LEVELS] = {12,   16,   21,   27,  35,  45,  58,  75,  97,
                                                    126,  164,  213,  277, 360, 468, 608, 790, 1026,
                                                    1332, 1730, 2128, 0,   0,   0,   0};
    static const uint16_t Shields[AGING_LEVELS] = {15,   19,   25,   32,   42,   55,   71,  92,  119,
                                                   155,  201,  261,  339,  440,  571,  742, 964, 1252,
                                                   1626, 2112, 2526, 2924, 3322, 3720, 4118};
    static const uint16_t Armour[AGING_LEVELS] = {45,   58,   75,   97,   126,   164,   213,  277,  360,
                                                  468,  608,  790,  1026, 1332,  1730,  2247, 2918, 3790,
                                                  4922, 6392, 7862, 9332, 10802, 12272, 13742};
    // This one item has a fixed maximum at all levels.
    if (code == 0x03050100) return 1200;
    const uint32_t family = OutcomeFamily(code);
    // Levels outside 0..24 take the nearest end, so no table is read out of bounds.
    const int at = std::clamp(level, 0, AGING_LEVELS - 1);
    for (uint32_t f : {0x01010000u, 0x01030000u, 0x01040000u, 0x01060000u, 0x01080000u, 0x01090000u})
        if (family == f) return Weapons1[at];
    for (uint32_t f : {0x01020000u, 0x01050000u, 0x01070000u, 0x010A0000u, 0x010B0000u})
        if (family == f) return Weapons2[at];
    if (family == 0x02040000) return Shields[at];
    for (uint32_t f : {0x02010000u, 0x02020000u, 0x02030000u, 0x02050000u, 0x02120000u, 0x02130000u,
                       0x03020000u, 0x03030000u})
        if (family == f) return Armour[at];
    return 0;
}

int EvaluateMix(sITEM_PROCESS_RECORD* request) {
    if (!request) return 0;
    sITEMINFO& info = request->item.info;
    // A rune request is only checked: the runes must be of the right kind and number, and the item
    // stays unchanged.
    if (request->kind == RUNE_RECIPE_KIND) {
        uint32_t rune = 0;
        for (uint32_t code : request->codes)
            if (code) {
                // The first filled cell names the rune for the whole request.
                rune = code;
                break;
            }
        const int needed = RunesNeeded(rune);
        if (needed == 0) return FailRequest(request);
        // The runes must fill the first cells without a gap: 0x03070200 needs four, in codes[0] to
        // codes[3].
        for (int i = 0; i < needed; ++i)
            if (request->codes[i] != rune) return FailRequest(request);
        request->result = 1;
        return RUNE_RECIPE_KIND;
    }
    int counts[SHELTOM_KINDS] = {};
    for (uint32_t code : request->codes) {
        if (!code) continue;
        if (OutcomeFamily(code) == RUNE_MATERIAL_FAMILY) return FailRequest(request);
        // The second byte is the sheltom's kind: a low word of 0x0300 is kind 3 and raises
        // counts[2].
        const uint32_t low = code & 0xFFFF;
        // Mend: counted by the low word alone, any material the request names (an ore 0x03080600,
        // a crystal) stood for the sheltom of that kind, and a client that sent cheap items in
        // place of sheltoms had the row they imitate applied. Only sheltoms count.
        if (OutcomeFamily(code) == SHELTOM_FAMILY && low >= 0x0100 && low <= 0x0E00 && (low & 0xFF) == 0)
            ++counts[low / 0x100 - 1];
    }
    for (int r = 0; r < MIX_RECIPE_ROWS; ++r) {
        const sMIX_RECIPE& row = MixRecipes[r];
        bool matched = false;
        // The XOR stays below 0x10000 when the upper 16 bits agree, that is, when the item is of
        // the family. The counts must equal the row's in all kinds, so an extra sheltom spoils the
        // match.
        for (uint32_t family : row.families)
            if (family && (info.code ^ family) < 0x10000 &&
                std::equal(std::begin(counts), std::end(counts), std::begin(row.counts)))
                matched = true;
        if (!matched) continue;
        // The highest kind used becomes the item's aging level: a mix of kinds 1, 3 and 4 gives 4.
        int highest = 0;
        for (int k = 0; k < SHELTOM_KINDS; ++k)
            if (counts[k]) highest = k + 1;
        info.agingLevel = static_cast<int16_t>(highest);
        for (int m = 0; m < MIX_MODIFIERS; ++m) {
            if (!row.kinds[m]) continue;
            // The steps apply in the row's order, so a later percentage would work on a field
            // already raised.
            ApplyMixModifier(info, row.kinds[m], row.values[m], row.modes[m]);
            info.mixMask |= row.kinds[m];
        }
        StampItemSerial(&info);
        info.specialKind = 1;
        // The kind now names the matched row instead of the kind of request, a number that
        // MixRecipeText accepts.
        request->kind = r;
        request->result = 1;
        return 1;
    }
    return FailRequest(request);
}

namespace {

// The values the step-down's family steps change, put back as the item had them.
void KeepAgedValues(sITEMINFO* info, const sITEMINFO& before) {
    // A value that AgeItemDown lowers and this list lacks would stay lowered, so the two must be
    // kept in step.
    info->attackMin = before.attackMin;
    info->attackMax = before.attackMax;
    info->attackRating = before.attackRating;
    info->critical = before.critical;
    info->blockRate = before.blockRate;
    info->absorb = before.absorb;
    info->defence = before.defence;
    info->addMana = before.addMana;
    info->maxDurability = before.maxDurability;
    info->durability = before.durability;
}

} // namespace

int EvaluateAging(sITEM_PROCESS_RECORD* request, int mode) {
    if (!request) return 0;
    sITEMINFO& info = request->item.info;
    // These items grow without stones or charms, before any other check. Adding 100 keeps the
    // answer apart from the outcomes 0..5: a level of 4 after the growth gives 104.
    if (info.specialKind == 7) {
        GrowQuestWeapon(&info, 0);
        request->result = info.agingLevel + 100;
        return request->result;
    }
    // Making comes before the stone plan and the family tests, which its materials need not meet.
    // It changes the item's code alone.
    if (const sMAKING_RECIPE* recipe = MatchMakingRecipe(*request)) {
        info.code = recipe->result;
        request->result = 1;
        return 1;
    }
    // A mode of 1 or more stops here, with growth and making as all it can do.
    if (mode >= 1) return FailRequest(request);
    const uint32_t family = OutcomeFamily(info.code);
    if (family == 0x03010000 || family == 0x03040000 || family == SHELTOM_FAMILY) return FailRequest(request);
    // Copied because info refers to the item in the record, whose level changes below.
    const int level = info.agingLevel;
    if (!StonesMatchPlan(*request, level)) return FailRequest(request);
    // Mend: the families that can be aged were the aging window's test alone, so a client that
    // sent any other item with the right stones had it aged. The server holds it to the same list.
    if (!IsAgableByRules(info) || !CanAgeItem(&request->item)) return FailRequest(request);

    const int charmA = AgingCharmKind(ProcessRecordWord(*request, CHARM_A_OFFSET),
                                      {0x080B0A00, 0x080B0B00, 0x080B4C00, 0x080B4D00, 0x080B6500});
    const int charmB = AgingCharmKind(ProcessRecordWord(*request, CHARM_B_OFFSET),
                                      {0x08111000, 0x08111100, 0x08113E00, 0x08113F00});
    const AgingOutcome outcome = RollAging(level, charmA, mode);
    if (outcome == AGING_LOST) {
        // The item is not returned.
        request->item = sITEM{};
        return FailRequest(request);
    }
    // Every aging first raises the level; a failure then takes back one more level than it
    // costs.
    if (outcome != AGING_KEPT) {
        info.agingLevel = static_cast<int16_t>(info.agingLevel + 1);
        AgeItemStatNone(&info);
    }
    if (outcome == AGING_UP_2) {
        info.agingLevel = static_cast<int16_t>(info.agingLevel + 1);
        AgeItemStatNone(&info);
    }
    if (outcome == AGING_DOWN_1 || outcome == AGING_DOWN_2) {
        // Mend: a rise leaves the item's values as they were, so the step-down's family steps took
        // attack, accuracy, defence and the rest below anything the item ever had: each failed
        // aging lowered the item for good. The levels, the maturing words and the level
        // requirement step down; the values stay those it had.
        const sITEMINFO before = info;
        // The copy above is taken after the raise and before this call, so the values put back
        // include whatever the raise did.
        AgeItemDown(&info, outcome == AGING_DOWN_1 ? 1 : 2);
        KeepAgedValues(&info, before);
    }
    // Waits for the final level, on which the maximum depends. The largest table value, 27020,
    // fits the 16-bit field. A kept item comes through here too and holds on to its maturing
    // count.
    info.maturingMax = static_cast<int16_t>(MaturingMaxFor(info.code, info.agingLevel));
    if (outcome == AGING_DOWN_1 || outcome == AGING_DOWN_2)
        info.maturingCount = static_cast<int16_t>(info.maturingMax / 2);
    info.specialKind = 2;
    info.maturingState = 1;
    // A risen item starts maturing from 0, while a dropped one was set to half its maximum: 1049
    // gives 524.
    if (outcome == AGING_UP_1 || outcome == AGING_UP_2) info.maturingCount = 0;
    // The second charm works on any item that was not lost, whether it rose, fell or was kept.
    if (charmB) AgeItemStoneNone(&info, charmB);
    StampItemSerial(&info);
    request->result = outcome;
    return request->result;
}

// The finder gets the caller's context unchanged. It must return the same address for the same
// carried item, since duplicates are found by comparing pointers.
int AnswerProcessRequest(sITEM_PROCESS_RECORD* request, int aging, ProcessItemFinder find, void* context) {
    if (!request || !find) return 0;
    // Each key names one carried item: a material listed twice, or the item listed again as a
    // material, would count one item as several sheltoms.
    const sITEM* found[ITEM_PROCESS_KEYS + 1] = {};
    int foundCount = 0;
    const sITEMINFO& sent = request->item.info;
    // Without a lookup the item stays as the request sent it; aging does not allow that exception.
    if (sent.code != ALCHEMY_ITEM_CODE || aging) {
        const sITEM* own = find(sent.code, sent.serial, sent.checksum, context);
        if (!own) return FailRequest(request);
        // From here on the record holds the carried item's own values, not the ones sent. The
        // variable sent refers to the same place and changes with it.
        request->item = *own;
        found[foundCount++] = own;
    }
    for (int i = 0; i < ITEM_PROCESS_KEYS; ++i) {
        if (!request->codes[i]) continue;
        const sITEM* material = find(request->codes[i], request->serials[i], request->checksums[i], context);
        // Fails on a material that is not carried or was already counted. The array has one place
        // more than the keys, for the item itself.
        if (!material || std::find(found, found + foundCount, material) != found + foundCount)
            return FailRequest(request);
        found[foundCount++] = material;
    }
    // The charms change the aging odds: they count only when the player carries them.
    if (aging) {
        for (int offset : {CHARM_A_OFFSET, CHARM_B_OFFSET}) {
            const uint32_t code = ProcessRecordWord(*request, offset);
            if (!code) continue;
            const auto serial = static_cast<int32_t>(ProcessRecordWord(*request, offset + 4));
            const auto checksum = static_cast<int32_t>(ProcessRecordWord(*request, offset + 8));
            if (!find(code, serial, checksum, context)) return FailRequest(request);
        }
    }
    // Mode 0 is ordinary aging, with the success roll made.
    return aging ? EvaluateAging(request, 0) : EvaluateMix(request);
}
