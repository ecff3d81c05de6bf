// Start-up guards: model file sizes against the built-in table, the number of running copies,
// and an existing game window.
#pragma once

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
// Copies of the running executable, counted from the process table.
int CountRunningCopies();
