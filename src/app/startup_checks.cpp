// Start-up guards: model file sizes against the built-in table, the number of running copies of
// the client, and an existing game window.
#include "app/startup_checks.h"

#include "app/shell_services.h"
#include "app/winmain.h"
#include "base/logger.h"
#include "base/string_utils.h"

#include "win32.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Each entry ends in a slash because the search pattern and the file names are appended to it
// directly.
const char* const kCheckedFolders[3] = {"image/Dovarada/Items/DropItem/", "Field/Zorodive/",
                                        "Effect/Sky/SkyRain/"};
// The operator's page shown when a model file was changed.
const char kOperatorPageUrl[] = "https://veradun.example/support";
// The lowest count that is refused: with 12 copies in the process table a start goes on, with 13
// it ends.
constexpr int kMaxCopies = 13;

// A name without a row passes, as does a row of size 0. Rows hold no folder, so files of one name
// in different folders are held to the same rows.
bool SizeMismatch(const char* name, DWORD size) {
    for (const ModelFileSizeRow& row : ModelFileSizeTable)
        if (strcasecmp(row.name, name) == 0 && row.size != 0 && row.size != size) return true;
    return false;
}

// The file name after the last separator of a path.
const char* BaseName(const char* path) {
    // The result points into the caller's buffer; a path without a separator comes back whole.
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    return base;
}

} // namespace

int FindModelFileMismatch(char* failedPath, int failedPathSize) {
    // Emptied first, so a result of 1 leaves an empty string behind.
    if (failedPath && failedPathSize > 0) failedPath[0] = 0;
    for (const char* folder : kCheckedFolders) {
        std::string pattern = std::string(folder) + "*.smd";
        WIN32_FIND_DATAA fd;
        HANDLE find = FindFirstFileA(pattern.c_str(), &fd);
        // A missing folder ends here just like one without a match; there is no search handle to
        // close yet.
        if (find == INVALID_HANDLE_VALUE) {
            if (failedPath && failedPathSize > 0)
                snprintf(failedPath, static_cast<size_t>(failedPathSize), "%s", folder);
            return -1;
        }
        int result = 1;
        do {
            // In a do-while, continue jumps to the condition, so FindNextFileA still moves on to
            // the next entry.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            std::string path = std::string(folder) + fd.cFileName;
            HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) continue;
            DWORD size = GetFileSize(file, nullptr);
            CloseHandle(file);
            if (SizeMismatch(fd.cFileName, size)) {
                if (failedPath && failedPathSize > 0)
                    snprintf(failedPath, static_cast<size_t>(failedPathSize), "%s%s", folder, fd.cFileName);
                result = 0;
                // Leaves only the file loop, so the search handle is closed before the function
                // returns 0.
                break;
            }
        } while (FindNextFileA(find, &fd));
        FindClose(find);
        if (!result) return 0;
    }
    return 1;
}

std::string ModelCheckFailureText(const char* failedPath) {
    std::string message =
        "CHECK RESULT: HACK RANGER FOUND! OR HACK CHANGE FILE SMD FROM CLIENT \n FILE NAME: ";
    message += failedPath ? failedPath : "";
    // The path stands last, so a cut takes its tail and keeps the fixed text.
    message.resize(Utf8CutLength(message.data(), message.size(), 1024)); // the box's buffer
    return message;
}

void CheckModelFileSizes() {
    // Ample room: the longest folder has 30 characters and a found name at most 259, so 290 bytes
    // with the terminator.
    char failed[MAX_PATH * 2 + 64];
    int r = FindModelFileMismatch(failed, sizeof(failed));
    if (r == 1) return;
    if (r < 0) {
        Logger::Instance()->Log(LOG_ERROR, "No model files in %s", failed);
        MessageBoxA(nullptr, "System Detect: No Files Found", "Veradun Saga", MB_ICONERROR);
        ExitProcess(0);
    }
    const std::string message = ModelCheckFailureText(failed);
    // Logged before the box, since MessageBoxA blocks until the player closes it.
    Logger::Instance()->Log(LOG_ERROR, "Model file size check failed: %s", failed);
    ShellExecuteA(nullptr, "open", kOperatorPageUrl, nullptr, nullptr, SW_SHOWNORMAL);
    MessageBoxA(nullptr, message.c_str(), "Marvik Veradun Saga", MB_ICONERROR);
    ExitProcess(0);
}

int CountRunningCopies() {
    char own[MAX_PATH];
    // Both failure paths return 0, which is below the limit, so a failed count never stops the
    // start.
    if (GetModuleFileNameA(nullptr, own, sizeof(own)) == 0) return 0;
    const char* ownName = BaseName(own);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry{};
    // Process32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    int count = 0;
    // Only file names are compared, ignoring case: this process counts itself, and a copy started
    // from another folder counts too.
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (strcasecmp(entry.szExeFile, ownName) == 0) ++count;
    CloseHandle(snapshot);
    return count;
}

bool IsTooManyCopies(int copies) {
    return copies >= kMaxCopies;
}

void ExitIfTooManyCopies() {
    int copies = CountRunningCopies();
    if (IsTooManyCopies(copies)) {
        Logger::Instance()->Log(LOG_ERROR, "%d copies of the client are running; this one ends", copies);
        ExitProcess(0);
    }
}

void ExitIfWindowExists() {
    // The null title matches any window of the class, so this has to run before the process
    // creates its own.
    if (FindWindowA(MainWindowClassName, nullptr)) ExitProcess(0);
}
