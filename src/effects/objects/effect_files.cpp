#include "effects/objects/effect_files.h"

#include "base/logger.h"
#include "win32.h"

#include <cctype>
#include <set>

namespace {

std::set<std::string>& ReportedFiles() {
    static std::set<std::string> files;
    return files;
}

// Paths as the platform resolves them: either slash, any case.
std::string Key(const std::string& path) {
    std::string key = path;
    for (char& c : key)
        c = c == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

bool NoteEffectFile(const char* path) {
    if (!path || !path[0]) return false;
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return true;
    if (ReportedFiles().insert(Key(path)).second) {
        if (ReportedFiles().size() == 1)
            Logger::Instance()->Log(LOG_ERROR,
                                    "Effect files are missing from the game folder and are not loaded; "
                                    "debug.log names each (the first: %s)",
                                    path);
        // Hundreds of them in a sparse folder: each in the file, their count on the console.
        Logger::Instance()->LogToFile(LOG_DEBUG, "Effect file missing, not loaded: %s", path);
    }
    return false;
}

bool EffectFileReported(const std::string& path) {
    return ReportedFiles().count(Key(path)) != 0;
}

int CountReportedEffectFiles() {
    return static_cast<int>(ReportedFiles().size());
}

void ForgetReportedEffectFiles() {
    ReportedFiles().clear();
}
