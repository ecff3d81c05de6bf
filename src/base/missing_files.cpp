/*
 * Keeps one process-wide set of "kind:path" keys, so that a file asked for again and again is
 * logged once. Each function takes the same lock before it touches the set, and the log line is
 * written after the lock is released.
 */
#include "base/missing_files.h"

#include "base/logger.h"

#include <cctype>
#include <mutex>
#include <set>
#include <string>

namespace {

// The pictures are loaded from the frame loop and the loading thread alike.
std::mutex MissingFilesLock;

// Callers must hold MissingFilesLock while they use the returned set.
std::set<std::string>& NotedFiles() {
    static std::set<std::string> files;
    return files;
}

// Paths as the platform resolves them: either slash, any case.
std::string Key(const char* kind, const char* path) {
    // The kind is folded with the path: "Image" and "Data/A.bmp" give "image:data\a.bmp".
    std::string key = std::string(kind) + ":" + path;
    for (char& c : key)
        c = c == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

bool NoteMissingFile(const char* kind, const char* path) {
    if (!kind || !path || !path[0]) return false;
    {
        std::lock_guard<std::mutex> hold(MissingFilesLock);
        // Test and insertion are one step under the lock, so two threads cannot both log one path.
        if (!NotedFiles().insert(Key(kind, path)).second) return false;
    }
    Logger::Instance()->LogToFile(LOG_DEBUG, "%s file missing, not loaded: %s", kind, path);
    return true;
}

bool MissingFileNoted(const char* kind, const char* path) {
    if (!kind || !path) return false;
    std::lock_guard<std::mutex> hold(MissingFilesLock);
    return NotedFiles().count(Key(kind, path)) != 0;
}

int CountMissingFiles() {
    std::lock_guard<std::mutex> hold(MissingFilesLock);
    return static_cast<int>(NotedFiles().size());
}

void ForgetMissingFiles() {
    std::lock_guard<std::mutex> hold(MissingFilesLock);
    NotedFiles().clear();
}
