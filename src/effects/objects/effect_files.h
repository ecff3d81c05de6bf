// The effect data files the load lists name: a listed file the game folder lacks is refused with
// one line in the debug log for the life of the process, not one at every load (and not echoed:
// the effect data's load puts their count on the console). A game folder that
// lacks many (a sample folder carries few of them) says so once in the error log, so that the
// error log still shows what went wrong at a glance.
#pragma once

#include <string>

// True when the file is there; else false, logged the first time this file is asked for (and the
// first missing file of the process, or since the last forgetting, also in the error log).
bool NoteEffectFile(const char* path);
// Whether a missing file has been logged already (names compared without regard to case).
bool EffectFileReported(const std::string& path);
// How many missing files have been logged so far.
int CountReportedEffectFiles();
// Forgets the files logged so far (a test's fresh process).
void ForgetReportedEffectFiles();
