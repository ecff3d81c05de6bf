// The client settings file "vqReg.rgx": a few named texts that stand in for registry values (the
// login screen's last account). Reads look in the file first and fall back to the registry,
// copying what they find there into the file; writes go to the file only.
#pragma once

#include "win32.h"

constexpr char REG_FILE_NAME[] = "vqReg.rgx";
constexpr int REG_FILE_PAIRS_MAX = 100;
constexpr int REG_TEXT_SIZE = 128; // a name or value: 127 characters and the terminator
constexpr int REG_LINE_MAX = 511;

struct RegFilePair {
    char name[REG_TEXT_SIZE];
    char value[REG_TEXT_SIZE];
};

// The value (in one result buffer that the next read overwrites), or null when neither the file
// nor the registry holds it.
const char* ReadRegString(HKEY hive, const char* keyPath, const char* name);
// Stores the value in the file (hive and key are not used): 1, or 0 when a full table takes no new
// name. The file is plain text: it holds no secret.
int WriteRegString(HKEY hive, const char* keyPath, const char* name, const char* value);
// The pair whose name equals name ignoring case (the file is read at the first lookup), or null.
RegFilePair* FindRegFileValue(const char* name);
// Replaces or appends the pair and rewrites the file: 1, or 0 when the table is full.
int SetRegFileValue(const char* name, const char* value);
// 1, or 0 when the file cannot be opened (a missing file is an empty table).
int LoadRegFile();
int SaveRegFile();
// Copies one double-quoted text of line into out (REG_TEXT_SIZE bytes, cut to fit), which ends at
// the closing quote, a CR or LF, or the line's end; the position after the character that ended
// it (at the line's end, that end), or null when the line holds no opening quote.
const char* ReadQuotedToken(char* out, const char* line);

// The table as loaded (for the tests and the settings tools).
int GetRegFilePairCount();
// Forgets the table: the next lookup reads the file again.
void ForgetRegFile();
