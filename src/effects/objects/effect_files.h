// The effect data files the load lists name: a listed file the game folder lacks is refused with
// one line in the error log for the life of the process, not one at every load.
#pragma once

#include <string>

// True when the file is there; else false, logged the first time this file is asked for.
bool NoteEffectFile(const char* path);
// Whether a missing file has been logged already (names compared without regard to case).
bool EffectFileReported(const std::string& path);
// Forgets the files logged so far (a test's fresh process).
void ForgetReportedEffectFiles();
