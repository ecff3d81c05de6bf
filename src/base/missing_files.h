// The game-folder files the game asked for and did not find, beside the effect data's own list: a
// picture or a sound the folder lacks is drawn blank or stays silent, and is named once in the
// debug log for the life of the process ("<Kind> file missing, not loaded: <path>", not echoed: a
// sparse folder lacks many), so that tools/list_missing_files.py can list what a session asked
// for and the folder lacks.
#pragma once

// Logs the path the first time it is noted under its kind ("Image", "Sound"); names are compared
// without regard to case or slash. True when this call logged it.
bool NoteMissingFile(const char* kind, const char* path);
// Whether the path has been noted under its kind (names compared as above).
bool MissingFileNoted(const char* kind, const char* path);
// How many files have been noted so far.
int CountMissingFiles();
// Forgets the files noted so far (a test's fresh process).
void ForgetMissingFiles();
