#include "base/game_log.h"

#include "win32.h"

#include <cstdio>

int WriteGameLog(const char* text) {
    HANDLE file = CreateFileA("game.log", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char line[4096];
    int length = std::snprintf(line, sizeof(line) - 2, "%d-%d (%d:%d:%d) - %s", now.wMonth, now.wDay,
                               now.wHour, now.wMinute, now.wSecond, text ? text : "");
    // A text longer than the line is cut; the line end is still written.
    if (length < 0) length = 0;
    if (length > static_cast<int>(sizeof(line)) - 3) length = static_cast<int>(sizeof(line)) - 3;
    if (length == 0 || line[length - 1] != '\n') {
        line[length++] = '\r';
        line[length++] = '\n';
    }
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
    return 1;
}
