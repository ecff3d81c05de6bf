// Start-up guards: model file sizes against the built-in table, the number of running copies,
// and an existing game window.
#pragma once

#include <string>

struct ModelFileSizeRow {
    const char* name; // file name without folder
    unsigned size;    // expected size in bytes; 0 = not known here, the row never fails
};

constexpr int kModelFileSizeRows = 370;
extern const ModelFileSizeRow ModelFileSizeTable[kModelFileSizeRows];

void ExitIfTooManyCopies();
void ExitIfWindowExists();

// The checks' cores, without ending the process (the checks above and CheckModelFileSizes, in
// app/shell_services.h, act on their results).
// 1 when every listed file matches; else 0 with the failing folder and file in failedPath.
// -1 when a folder has no model file.
int FindModelFileMismatch(char* failedPath, int failedPathSize);
// The text of the box shown for a changed model file (folder and name in failedPath), cut to the
// box's 1024 characters.
std::string ModelCheckFailureText(const char* failedPath);
// Copies of the running executable, counted from the process table.
int CountRunningCopies();
// Whether a start with this many copies running in all (itself included) must end.
bool IsTooManyCopies(int copies);
