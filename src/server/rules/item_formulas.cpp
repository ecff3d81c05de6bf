// The formula table. The combinations of each formula run on into the next formula's, so a
// formula also answers for the first three combinations after its own eight.
#include "server/rules/item_formulas.h"

#include "server/core/player_info.h"
#include "win32.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t FAMILY_A = 0x0A010000;
constexpr uint32_t FAMILY_B = 0x0A020000;
constexpr uint32_t MATERIAL_LOW = 0x0310;
constexpr uint32_t MATERIAL_HIGH = 0x0311;
// 15 formulas with 8 combinations each, then the 11 special ones: 131 in all, the special ones
// from index 120 on.
constexpr int STORED_COMBINATIONS = FORMULA_COUNT * FORMULA_COMBINATIONS + FORMULA_SPECIALS;
constexpr int RANDOM_COMBINATION = 7;
constexpr int FAMILY_B_KINDS = 7;
constexpr uint32_t SPECIAL_RESULT_BASE = 0x080E5B00;

constexpr uint32_t SpecialMaterials[FORMULA_SPECIALS] = {0x03081400, 0x03081500, 0x03081600, 0x03081700,
                                                         0x03081800, 0x03081900, 0x03082A00, 0x03082B00,
                                                         0x03082C00, 0x03082D00, 0x03082E00};

// The item kinds of each family's results, with formula 1's index byte; formulas 2 to 8 step the
// index byte by one per formula.
constexpr uint32_t FamilyAKinds[FORMULA_RESULTS] = {0x01010E00, 0x01020E00, 0x01030F00, 0x01050F00,
                                                    0x01061000, 0x01071100, 0x01080F00, 0x01040F00,
                                                    0x010A0F00, 0x01090F00, 0x010B0F00};
constexpr uint32_t FamilyANine[FORMULA_RESULTS] = {0x01011700, 0x01021700, 0x01031800, 0x01051800,
                                                   0x01061900, 0x01072A00, 0x01081800, 0x01041800,
                                                   0x010A1800, 0x01091800, 0x010B1800};
constexpr uint32_t FamilyBKinds[FAMILY_B_KINDS] = {0x02011000, 0x02051000, 0x02040E00, 0x03030F00,
                                                   0x02030E00, 0x03020E00, 0x02020E00};
// Formula 9's index bytes are not formula 1's stepped by eight: the item list skips one between.
constexpr uint32_t FamilyBNine[FAMILY_B_KINDS] = {0x02011900, 0x02051900, 0x02041700, 0x03031800,
                                                  0x02031700, 0x03021700, 0x02021700};
constexpr uint32_t FAMILY_B_TEN = 0x03013400;

struct Combination {
    uint32_t code[3];
};

// Entries that BuildTable does not fill stay 0, which the lookup returns as no result. In family B
// that holds for columns 7 to 10 of each formula.
struct FormulaTable {
    Combination combinations[STORED_COMBINATIONS];
    uint32_t resultsA[FORMULA_COUNT][FORMULA_RESULTS];
    uint32_t resultsB[FORMULA_COUNT][FORMULA_RESULTS];
};

FormulaTable BuildTable() {
    FormulaTable t{};
    for (int k = 1; k <= FORMULA_COUNT; ++k)
        for (int c = 0; c < FORMULA_COMBINATIONS; ++c) {
            Combination& m = t.combinations[(k - 1) * FORMULA_COMBINATIONS + c];
            for (int i = 0; i < 3; ++i) {
                // The bits of c, highest first, choose the low or high material for each place.
                // Formula 1 with c = 1 (binary 001) gives 0x03100100, 0x03100200 and 0x03110300.
                const uint32_t family = (c >> (2 - i)) & 1 ? MATERIAL_HIGH : MATERIAL_LOW;
                m.code[i] = family << 16 | static_cast<uint32_t>(k + i) << 8;
            }
        }
    for (int j = 0; j < FORMULA_SPECIALS; ++j) {
        Combination& m = t.combinations[FORMULA_COUNT * FORMULA_COMBINATIONS + j];
        m.code[0] = m.code[1] = m.code[2] = SpecialMaterials[j];
    }
    // Formula 3, for example, adds 0x200 to each kind, so its first family A result is 0x01010E00
    // + 0x200 = 0x01011000.
    for (int k = 1; k <= 8; ++k) {
        for (int i = 0; i < FORMULA_RESULTS; ++i)
            t.resultsA[k - 1][i] = FamilyAKinds[i] + static_cast<uint32_t>(k - 1) * 0x100;
        for (int i = 0; i < FAMILY_B_KINDS; ++i)
            t.resultsB[k - 1][i] = FamilyBKinds[i] + static_cast<uint32_t>(k - 1) * 0x100;
    }
    std::memcpy(t.resultsA[8], FamilyANine, sizeof FamilyANine);
    std::memcpy(t.resultsB[8], FamilyBNine, sizeof FamilyBNine);
    t.resultsB[9][0] = FAMILY_B_TEN;
    return t;
}

// Each code of the combination is one of the three materials.
bool Matches(const Combination& c, const uint32_t* materials) {
    // The order is free because each code is looked for among all three materials. The codes of an
    // ordinary combination differ in their index byte, so three hits use up all three materials.
    for (uint32_t code : c.code)
        if (code != materials[0] && code != materials[1] && code != materials[2]) return false;
    return true;
}

// The first of the formula's eleven combinations the materials match, -1 none.
int FirstMatch(const FormulaTable& t, int k, const uint32_t* materials) {
    // Formula 2 searches indexes 8 to 18, of which 16 to 18 are formula 3's first three. The
    // position j, not the index, becomes the result column.
    for (int j = 0; j < FORMULA_RESULTS; ++j) {
        const int at = (k - 1) * FORMULA_COMBINATIONS + j;
        if (at < STORED_COMBINATIONS && Matches(t.combinations[at], materials)) return j;
    }
    return -1;
}

} // namespace

uint32_t LookupFormulaResult(const rsPLAYINFO* player, uint32_t formulaCode, const void* materialRecord) {
    if (!materialRecord) return 0;
    const uint32_t family = formulaCode & 0xFFFF0000u;
    if (family != FAMILY_A && family != FAMILY_B) return 0;
    const uint32_t key = formulaCode & 0xFFFF;
    // The low half must be a whole multiple of 0x100 from 0x0100 to 0x0F00: 0x0A010300 is formula
    // 3, while 0x0A010301 is refused. This keeps k - 1 inside the result tables.
    if (key % 0x100 != 0 || key / 0x100 < 1 || key / 0x100 > FORMULA_COUNT) return 0;
    const int k = static_cast<int>(key / 0x100);
    uint32_t materials[3];
    // The record must be at least 16 bytes long: the first four are skipped and the next twelve
    // copied, which asks no alignment of the caller's pointer.
    std::memcpy(materials, static_cast<const uint8_t*>(materialRecord) + 4, sizeof materials);
    // Built once, by the first call that gets this far, and only read afterwards.
    static const FormulaTable table = BuildTable();
    if (family == FAMILY_A) {
        int j = FirstMatch(table, k, materials);
        if (j < 0) return 0;
        const int classCode = player ? player->CharInfo.classCode : 0;
        // These two classes get another kind for the same materials. With formula 1, class 9
        // receives 0x010A0F00 in place of 0x01071100. Without a player the class is 0 and nothing
        // is swapped.
        if (classCode == 9 && j == 5) j = 8;
        if (classCode == 10 && j == 7) j = 9;
        return table.resultsA[k - 1][j];
    }
    // The last formula of family B skips FirstMatch and knows only the special combinations. The
    // third one, j = 2, gives 0x080E5B00 + 0x200 = 0x080E5D00.
    if (k == FORMULA_COUNT) {
        for (int j = 0; j < FORMULA_SPECIALS; ++j)
            if (Matches(table.combinations[FORMULA_COUNT * FORMULA_COMBINATIONS + j], materials))
                return SPECIAL_RESULT_BASE + 0x100 * static_cast<uint32_t>(j);
        return 0;
    }
    const int j = FirstMatch(table, k, materials);
    if (j < 0) return 0;
    // Combination 7, three high materials, has no column of its own in this family: it draws one
    // of the seven kinds, so repeated calls may differ.
    return table.resultsB[k - 1][j == RANDOM_COMBINATION ? win_rand() % FAMILY_B_KINDS : j];
}
