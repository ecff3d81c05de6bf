// The one way the server's data files are written: the new contents go to a temporary file in the
// same folder, are flushed, and replace the old file by a rename, and the folder is flushed. A
// crash or a full disk at any point leaves either the old file or the new one whole, never a
// mix, so a record, account or area file is never half written.
#pragma once

#include <cstddef>

// Writes size bytes of data as the file at path (a game path, "\" or "/" separators). True when
// the new file is in place; on false the old file (if any) is untouched and no temporary is left.
// With ownerOnly the new file may be read and written by this user only.
bool WriteFileReplacing(const char* path, const void* data, size_t size, bool ownerOnly = false);
// True for a file name (without its folder) of the form WriteFileReplacing gives its temporary
// files, "<name>.<process>.<number>.tmp": what a process that ended during a write left behind.
bool IsReplacingTemporaryName(const char* fileName);

namespace file_replace {
// Test seam: called after the temporary file is written and flushed, before the rename; false
// makes the write fail there as a crash would leave it (the temporary is removed). Null: none.
using BeforeRenameHook = bool (*)(const char* tempPath);
void SetBeforeRenameHook(BeforeRenameHook hook);
} // namespace file_replace
