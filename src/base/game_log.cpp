/*
 * Appends one time-stamped line per call, opening and closing the log each time, so no handle or
 * other state is kept between calls.
 */
#include "base/game_log.h"

#include "win32.h"

#include <cstdio>
#include <string>

int WriteGameLog(const char* text) {
    HANDLE file = CreateFileA("game.log", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const char* body = text ? text : "";
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%d-%d (%d:%d:%d) - ", now.wMonth, now.wDay, now.wHour, now.wMinute,
                  now.wSecond);
    // The line is built whole, however long the text.
    std::string line = stamp;
    line += body;
    if (line.back() != '\n') line += "\r\n";
    // An existing file opens with its pointer at the start, so without this seek the new line
    // would overwrite the oldest ones.
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return 1;
}
