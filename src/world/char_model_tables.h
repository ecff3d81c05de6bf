// The model-name tables of the characters: the body by class row and armour or costume column,
// the temporary alternative look, and the head by class and appearance code, all under
// "char\\tmABCD\\"; and the appearance code's check. The client dresses its characters from them and
// the server preloads their models.
#pragma once

#include <cstdint>

constexpr int BODY_TABLE_ROWS = 11;
constexpr int BODY_TABLE_COLUMNS = 100;
constexpr int HEAD_TABLE_ROWS = 8;
constexpr int HEAD_TABLE_COLUMNS = 27;
constexpr int CHAR_MODEL_NAME = 40;
constexpr const char* CHAR_MODEL_FOLDER = "char\\tmABCD\\";

// The body-table row of a class (row 0 for a class outside 1..11).
int ClassModelGroup(int classCode);

// The tables (null for an empty cell or a row or column outside them).
const char* BodyModelTable(int row, int column);
const char* AltBodyModelTable(int row, int column);
const char* CostumeModelTableA(int row, int column);
const char* CostumeModelTableB(int row, int column);
// The head of class 1..11 at (row, column); a full path.
const char* HeadModelTables(int classCode, int row, int column);

// The appearance code: head column in byte 0, head row in byte 1, a check byte in byte 2.
int32_t MakeAppearanceCode(int row, int column);
bool IsAppearanceCodeValid(int32_t code);
