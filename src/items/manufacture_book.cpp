/*
 * Holds the manufacture recipe book as constant tables and answers what three placed materials
 * make. ManufactureMatches takes the family and block number out of a recipe code, has BookBlock
 * build that block's material triples, tests each with TripleMatches, and uses the index of the
 * matching triple as the column of the weapon or armour table. Bonus recipes skip the book and
 * compare against single ores. The functions keep no state between calls, so they can be called in
 * any order.
 */
#include "items/manufacture_book.h"

#include <cstring>

namespace {

// Blocks above 11 pass this bound, but BookBlock fills no triples for them, so they match nothing
// in the book.
constexpr int BOOK_BLOCKS = 15;

// The material number asked at the top, left and right cells, by recipe number 1..11.
constexpr int8_t PatternTable[11][3] = {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {3, 4, 5},   {3, 4, 5},   {3, 4, 5},
                                        {4, 5, 6}, {5, 6, 7}, {6, 7, 8}, {9, 10, 11}, {12, 13, 14}};

// The row is the block less one and the column is the index of the matched triple. Columns 8 to 10
// have no triple of their own apart from block 1's ninth; ManufactureMatches reaches them by
// class, so the column order must stay in step with its jumps.
constexpr uint32_t WeaponTable[9][11] = {
    {0x01010E00, 0x01020E00, 0x01030F00, 0x01050F00, 0x01061000, 0x01071100, 0x01080F00, 0x01040F00,
     0x010A0F00, 0x01090F00, 0x010B0F00},
    {0x01010F00, 0x01020F00, 0x01031000, 0x01051000, 0x01061100, 0x01071200, 0x01081000, 0x01041000,
     0x010A1000, 0x01091000, 0x010B1000},
    {0x01011000, 0x01021000, 0x01031100, 0x01051100, 0x01061200, 0x01071300, 0x01081100, 0x01041100,
     0x010A1100, 0x01091100, 0x010B1100},
    {0x01011100, 0x01021100, 0x01031200, 0x01051200, 0x01061300, 0x01071400, 0x01081200, 0x01041200,
     0x010A1200, 0x01091200, 0x010B1200},
    {0x01011200, 0x01021200, 0x01031300, 0x01051300, 0x01061400, 0x01071500, 0x01081300, 0x01041300,
     0x010A1300, 0x01091300, 0x010B1300},
    {0x01011300, 0x01021300, 0x01031400, 0x01051400, 0x01061500, 0x01071600, 0x01081400, 0x01041400,
     0x010A1400, 0x01091400, 0x010B1400},
    {0x01011500, 0x01021500, 0x01031600, 0x01051600, 0x01061700, 0x01071800, 0x01081600, 0x01041600,
     0x010A1600, 0x01091600, 0x010B1600},
    {0x01011600, 0x01021600, 0x01031700, 0x01051700, 0x01061800, 0x01071900, 0x01081700, 0x01041700,
     0x010A1700, 0x01091700, 0x010B1700},
    {0x01011700, 0x01021700, 0x01031800, 0x01051800, 0x01061900, 0x01072A00, 0x01081800, 0x01041800,
     0x010A1800, 0x01091800, 0x010B1800},
};
// Unlisted entries of the last row are zero, which callers take as no product.
constexpr uint32_t ArmourTable[10][ARMOUR_ROW_ENTRIES] = {
    {0x02011000, 0x02051000, 0x02040E00, 0x03030F00, 0x02030E00, 0x03020E00, 0x02020E00},
    {0x02011100, 0x02051100, 0x02040F00, 0x03031000, 0x02030F00, 0x03020F00, 0x02020F00},
    {0x02011200, 0x02051200, 0x02041000, 0x03031100, 0x02031000, 0x03021000, 0x02021000},
    {0x02011300, 0x02051300, 0x02041100, 0x03031200, 0x02031100, 0x03021100, 0x02021100},
    {0x02011400, 0x02051400, 0x02041200, 0x03031300, 0x02031200, 0x03021200, 0x02021200},
    {0x02011500, 0x02051500, 0x02041300, 0x03031400, 0x02031300, 0x03021300, 0x02021300},
    {0x02011700, 0x02051700, 0x02041500, 0x03031600, 0x02031500, 0x03021500, 0x02021500},
    {0x02011800, 0x02051800, 0x02041600, 0x03031700, 0x02031600, 0x03021600, 0x02021600},
    {0x02011900, 0x02051900, 0x02041700, 0x03031800, 0x02031700, 0x03021700, 0x02021700},
    {0x03013400},
};
// The costumes of row 11, by class.
constexpr uint32_t Costumes[] = {0x02014400, 0x02054300, 0x02054400, 0x02014300};

struct sTRIPLE {
    uint32_t codes[3];
};

// The triples of a book block (1..15).
void BookBlock(int block, sTRIPLE triples[MANUFACTURE_BOOK_TRIPLES]) {
    // Clearing first matters because blocks fill only some of the triples, and TripleMatches
    // refuses one whose first code is zero.
    std::memset(triples, 0, sizeof(sTRIPLE) * MANUFACTURE_BOOK_TRIPLES);
    if (block >= 1 && block <= 9) {
        const int8_t* pattern = PatternTable[block - 1];
        for (int t = 0; t < 8; ++t) {
            // The bits of t choose the series for each cell, the highest bit for the first. In
            // block 2, with pattern 2, 3, 4, t = 5 asks for series B number 2, series A number 3
            // and series B number 4.
            const int bits[3] = {t & 4, t & 2, t & 1};
            for (int cell = 0; cell < 3; ++cell)
                triples[t].codes[cell] =
                    (bits[cell] ? RUNE_SERIES_B : RUNE_SERIES_A) | static_cast<uint32_t>(pattern[cell]) << 8;
        }
        // Block 1 repeats triple 5 as triple 8, so those materials can give two weapons:
        // 0x01071100 from column 5 and 0x010A0F00 from column 8.
        if (block == 1) triples[8] = triples[5];
    }
    // These codes carry the same material numbers as the tenth and eleventh rows of PatternTable
    // (0x0900 is 9), so a change to one needs the other.
    if (block == 10) triples[0] = {{0x03100900, 0x03110A00, 0x03100B00}};
    if (block == 11) triples[0] = {{0x03100C00, 0x03100D00, 0x03100E00}};
}

// Each code of the triple is among the placed materials.
bool TripleMatches(const sTRIPLE& triple, const uint32_t materials[3]) {
    // The order of the placed materials does not matter, and an empty cell (0) matches no code.
    if (!triple.codes[0]) return false;
    for (uint32_t code : triple.codes) {
        bool found = false;
        for (int i = 0; i < 3; ++i)
            found = found || (materials[i] != 0 && materials[i] == code);
        if (!found) return false;
    }
    return true;
}

} // namespace

int ManufactureRecipeNumber(int lowWord) {
    // The number sits in the high byte and the low byte must be zero: 0x0300 gives 3, 0x0301 gives
    // -1.
    if (lowWord & 0xFF) return -1;
    const int n = lowWord >> 8;
    if (n >= 1 && n <= 11) return n;
    if (n == 0x0D || n == 0x0E) return 12;
    if (n == 0x0F) return MANUFACTURE_BONUS_RECIPE;
    return -1;
}

// 0 means no fixed material, which is unambiguous because the pattern numbers start at 1.
int ManufactureAskedMaterial(int recipe, int cell) {
    if (recipe < 1 || recipe > 11 || cell < 0 || cell > 2) return 0;
    return PatternTable[recipe - 1][cell];
}

// The ore codes jump after the sixth: n = 5 gives 0x03081900 and n = 6 gives 0x03082A00.
uint32_t ManufactureBonusOre(int n) {
    return n < 6 ? 0x03081400u + static_cast<uint32_t>(n) * 0x100
                 : 0x03082A00u + static_cast<uint32_t>(n - 6) * 0x100;
}

bool IsManufactureBonusOre(uint32_t code) {
    return code >= 0x03081400 && code <= 0x03082E00 && !(code & 0xFF);
}

// Rows 1 to 10 ignore the class; row 11 has only position 0 and picks the costume by class.
uint32_t ManufactureArmourEntry(int row, int position, int classCode) {
    if (row == 11) {
        if (position != 0) return 0;
        switch (classCode) {
        case 3:
        case 5:
        case 9:
        case 11:
            return Costumes[0];
        case 7:
        case 10:
            return Costumes[1];
        case 8:
            return Costumes[2];
        default:
            return Costumes[3];
        }
    }
    if (row < 1 || row > 10 || position < 0 || position >= ARMOUR_ROW_ENTRIES) return 0;
    return ArmourTable[row - 1][position];
}

int ManufactureMatches(uint32_t recipeCode, const uint32_t materials[3], int classCode,
                       sMANUFACTURE_MATCH out[MANUFACTURE_MATCHES_MAX]) {
    const uint32_t family = recipeCode & 0xFFFF0000u;
    if (family != WEAPON_RECIPE_FAMILY && family != ARMOUR_RECIPE_FAMILY) return 0;
    const int block = static_cast<int>((recipeCode >> 8) & 0xFF);
    const bool weapon = family == WEAPON_RECIPE_FAMILY;
    int n = 0;
    // Drops zero codes, so callers can pass an empty table entry, and ignores matches beyond the
    // capacity of out.
    auto add = [&](uint32_t code, int divisor, int random, int row) {
        if (code && n < MANUFACTURE_MATCHES_MAX) out[n++] = {code, divisor, random, row};
    };
    if (block == MANUFACTURE_BONUS_RECIPE) {
        for (int b = 0; b < MANUFACTURE_BONUS_ITEMS; ++b) {
            const uint32_t ore = ManufactureBonusOre(b);
            if (TripleMatches({{ore, ore, ore}}, materials))
                add(MANUFACTURE_BONUS_BASE + static_cast<uint32_t>(b) * 0x100, 2, 0, 0);
        }
        return n;
    }
    if (block < 1 || block > BOOK_BLOCKS) return 0;
    sTRIPLE triples[MANUFACTURE_BOOK_TRIPLES];
    BookBlock(block, triples);
    for (int l = 0; l < MANUFACTURE_BOOK_TRIPLES; ++l) {
        if (!TripleMatches(triples[l], materials)) continue;
        if (weapon) {
            // Three classes take another weapon of the row; the search goes on after it.
            if (classCode == 9 && l == 5) l = 8;
            if (classCode == 10 && l == 7) l = 9;
            if (classCode == 11 && l == 1) l = 10;
            add(block <= 9 ? WeaponTable[block - 1][l] : 0, 3, 0, block);
        } else if (l == 7) {
            // All of the second series: the armour made is left to chance.
            add(ManufactureArmourEntry(block, 0, classCode), 3, 1, block);
        } else {
            add(ManufactureArmourEntry(block, l, classCode), 3, 0, block);
        }
    }
    return n;
}

// Collects each product code once, in table order, and returns how many were written. Codes that
// no longer fit within max are left out without notice.
int ManufactureBookCodes(uint32_t* out, int max) {
    int n = 0;
    auto add = [&](uint32_t code) {
        for (int i = 0; i < n; ++i)
            if (out[i] == code) return;
        if (code && n < max) out[n++] = code;
    };
    for (const auto& row : WeaponTable)
        for (uint32_t code : row)
            add(code);
    for (const auto& row : ArmourTable)
        for (uint32_t code : row)
            add(code);
    for (uint32_t code : Costumes)
        add(code);
    for (int b = 0; b < MANUFACTURE_BONUS_ITEMS; ++b)
        add(MANUFACTURE_BONUS_BASE + static_cast<uint32_t>(b) * 0x100);
    return n;
}
