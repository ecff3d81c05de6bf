/*
 * Generates the characters' model file names from fixed patterns, and makes and tests the code
 * that stores a head's row and column. The first lookup builds all the tables at once; later ones
 * read the same memory, which is never freed, so returned pointers stay good. Body and costume
 * lookups take the row ClassModelGroup gives, while head lookups take the class code itself. Only
 * head names include the folder.
 */
#include "world/char_model_tables.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The letters of the eleven body rows; heads and costumes take them too.
constexpr const char* BodyRowLetters[BODY_TABLE_ROWS] = {"A",  "B",  "C", "D",  "mA", "mB",
                                                         "mC", "mD", "E", "mE", "f"};
// Classes 1..11 by their body row.
constexpr int ClassGroups[11] = {1, 0, 3, 2, 5, 4, 7, 6, 8, 9, 10};

// Body names: column 0 repeats column 1; columns 1..50 have their own number and the columns
// above share the 51st, so a row holds 51 names.
constexpr int BODY_DISTINCT = 51;
// The alternative look changes the first columns only.
constexpr int ALT_BODY_COLUMNS = 4;
// The costume columns of table A, in order: they take numbers 28 to 40.
constexpr int CostumeColumnsA[] = {1,  3,  4,  7,  9,  10, 15, 17, 18, 21, 22, 25,
                                   26, 31, 32, 35, 36, 39, 40, 43, 44, 47, 49};
constexpr int COSTUME_B_COLUMNS = 4;
constexpr int CostumeNumbersB[COSTUME_B_COLUMNS] = {29, 29, 30, 31};
// Head columns from 22 on are the same in every row; row 7 holds the special head up to 21.
constexpr int HEAD_SHARED_COLUMN = 22;
constexpr int HEAD_SPECIAL_ROW = 7;

// Zeroed when made, so a cell that no loop fills, such as column 2 of costume table A, stays an
// empty string, which Cell turns into null.
struct Tables {
    char body[BODY_TABLE_ROWS][BODY_TABLE_COLUMNS][CHAR_MODEL_NAME];
    char alt[BODY_TABLE_ROWS][BODY_TABLE_COLUMNS][CHAR_MODEL_NAME];
    char costumeA[BODY_TABLE_ROWS][BODY_TABLE_COLUMNS][CHAR_MODEL_NAME];
    char costumeB[BODY_TABLE_ROWS][BODY_TABLE_COLUMNS][CHAR_MODEL_NAME];
    char head[11][HEAD_TABLE_ROWS][HEAD_TABLE_COLUMNS][CHAR_MODEL_NAME];
};

void Lower(char* out, const char* in) {
    for (; *in; ++in, ++out)
        *out = (*in >= 'A' && *in <= 'Z') ? char(*in - 'A' + 'a') : *in;
    *out = 0;
}

const Tables& TheTables() {
    static const Tables* tables = [] {
        auto* t = new Tables{};
        for (int r = 0; r < BODY_TABLE_ROWS; ++r) {
            const char* letter = BodyRowLetters[r];
            char lower[8];
            Lower(lower, letter);
            for (int c = 0; c < BODY_TABLE_COLUMNS; ++c) {
                // Columns 0 and 1 both give 1, column 50 gives 50, and columns 51 to 99 all give
                // 51.
                const int n = c == 0 ? 1 : (c < BODY_DISTINCT ? c : BODY_DISTINCT);
                std::snprintf(t->body[r][c], CHAR_MODEL_NAME, "%s%03d.ini", letter, n);
                // Column 2 of row 4 becomes mA002t.ini; later columns copy the body name, so the
                // alternative table has no empty cell.
                if (c < ALT_BODY_COLUMNS)
                    std::snprintf(t->alt[r][c], CHAR_MODEL_NAME, "%s%03dt.ini", letter, n);
                else
                    std::memcpy(t->alt[r][c], t->body[r][c], CHAR_MODEL_NAME);
            }
            const int countA = int(std::size(CostumeColumnsA));
            // The integer division spreads 23 columns over 13 numbers, so neighbours can share
            // one: k = 0 and 1 give 28 (columns 1 and 3), k = 2 gives 29 (column 4), k = 22 gives
            // 40. Adding a column shifts the numbers.
            for (int k = 0; k < countA; ++k)
                std::snprintf(t->costumeA[r][CostumeColumnsA[k]], CHAR_MODEL_NAME, "C%s%03d.ini", lower,
                              28 + k * 12 / (countA - 1));
            for (int c = 0; c < COSTUME_B_COLUMNS; ++c)
                std::snprintf(t->costumeB[r][c], CHAR_MODEL_NAME, "%s%03d.ini", lower, CostumeNumbersB[c]);
        }
        for (int cls = 1; cls <= 11; ++cls) {
            const char* letter = BodyRowLetters[ClassGroups[cls - 1]];
            char lower[8];
            Lower(lower, letter);
            for (int r = 0; r < HEAD_TABLE_ROWS; ++r)
                for (int c = 0; c < HEAD_TABLE_COLUMNS; ++c) {
                    char* out = t->head[cls - 1][r][c];
                    const int n = c + 1;
                    // The shared columns must be tested first, so that row 7 also takes the plain
                    // name from column 22 on. For class 2, column 4 gives tmh-a05.inf in row 0,
                    // tmh-a05b.inf in row 2 and tmh-a05t.inf in row 5.
                    if (c >= HEAD_SHARED_COLUMN || r == 0)
                        std::snprintf(out, CHAR_MODEL_NAME, "%stmh-%s%02d.inf", CHAR_MODEL_FOLDER, lower, n);
                    else if (r == HEAD_SPECIAL_ROW)
                        std::snprintf(out, CHAR_MODEL_NAME, "%sTmh%s-18t.inf", CHAR_MODEL_FOLDER, letter);
                    else if (r <= 4)
                        std::snprintf(out, CHAR_MODEL_NAME, "%stmh-%s%02d%c.inf", CHAR_MODEL_FOLDER, lower, n,
                                      char('a' + r - 1));
                    else
                        std::snprintf(out, CHAR_MODEL_NAME, "%stmh-%s%02d%c.inf", CHAR_MODEL_FOLDER, lower, n,
                                      r == 5 ? 't' : 'u');
                }
        }
        return t;
    }();
    return *tables;
}

const char* Cell(const char (&table)[BODY_TABLE_ROWS][BODY_TABLE_COLUMNS][CHAR_MODEL_NAME], int row,
                 int column) {
    if (row < 0 || row >= BODY_TABLE_ROWS || column < 0 || column >= BODY_TABLE_COLUMNS) return nullptr;
    return table[row][column][0] ? table[row][column] : nullptr;
}

} // namespace

int ClassModelGroup(int classCode) {
    return classCode >= 1 && classCode <= 11 ? ClassGroups[classCode - 1] : 0;
}

const char* BodyModelTable(int row, int column) {
    return Cell(TheTables().body, row, column);
}
const char* AltBodyModelTable(int row, int column) {
    return Cell(TheTables().alt, row, column);
}
const char* CostumeModelTableA(int row, int column) {
    return Cell(TheTables().costumeA, row, column);
}
const char* CostumeModelTableB(int row, int column) {
    return Cell(TheTables().costumeB, row, column);
}

const char* HeadModelTables(int classCode, int row, int column) {
    if (classCode < 1 || classCode > 11 || row < 0 || row >= HEAD_TABLE_ROWS || column < 0 ||
        column >= HEAD_TABLE_COLUMNS)
        return nullptr;
    return TheTables().head[classCode - 1][row][column];
}

namespace {
// The check byte: a mix of the row and the column that a stray code seldom matches.
int AppearanceCheck(int row, int column) {
    // Row 1, column 2 gives 37 + 22 = 59 (0x3B), and 0x3B ^ 0xA5 = 0x9E.
    return ((row * 37 + column * 11) ^ 0xA5) & 0xFF;
}
} // namespace

int32_t MakeAppearanceCode(int row, int column) {
    // Cut to bytes before the check is computed, since the validator sees only the stored bytes.
    // Row 1, column 2 makes 0x9E0102.
    row &= 0xFF;
    column &= 0xFF;
    return int32_t(column | (row << 8) | (AppearanceCheck(row, column) << 16));
}

bool IsAppearanceCodeValid(int32_t code) {
    // A code that passes may still name a row or column outside the head table; HeadModelTables
    // returns null for those.
    if (code == 0 || (uint32_t(code) >> 24) != 0) return false;
    const int column = code & 0xFF, row = (code >> 8) & 0xFF;
    return ((code >> 16) & 0xFF) == AppearanceCheck(row, column);
}
