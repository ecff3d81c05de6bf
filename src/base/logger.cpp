#include "base/logger.h"

#include "win32.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Constructed before the entry function runs; it holds nothing, so its construction order
// relative to other globals does not matter.
Logger g_logger;

// The length of a message cut at length bytes, less a UTF-8 character left incomplete at its end.
// (Kept here rather than shared so that the logger links with nothing but file access.)
size_t CompleteLength(const char* text, size_t length) {
    if (length == 0) return 0;
    size_t start = length - 1;
    for (int back = 0; back < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80;
         ++back)
        --start;
    unsigned char lead = static_cast<unsigned char>(text[start]);
    size_t need = lead < 0x80             ? 1
                  : (lead & 0xE0) == 0xC0 ? 2
                  : (lead & 0xF0) == 0xE0 ? 3
                  : (lead & 0xF8) == 0xF0 ? 4
                                          : 0;
    return need > 0 && start + need > length ? start : length;
}

} // namespace

Logger* Logger::Instance() {
    return &g_logger;
}

void Logger::Log(int kind, const char* format, ...) {
    char buffer[kBufferSize] = {};
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer, sizeof(buffer), format ? format : "", args);
    va_end(args);
    if (written < 0)
        buffer[0] = '\0';
    else if (written >= kBufferSize)
        buffer[CompleteLength(buffer, kBufferSize - 1)] = '\0';

    const char* fileName;
    const char* prefix;
    switch (kind) {
    case LOG_ERROR:
        fileName = "error.log";
        prefix = "ERROR: ";
        break;
    case LOG_GAME:
        fileName = "game.log";
        prefix = "GAME: ";
        break;
    case LOG_DEBUG:
        fileName = "debug.log";
        prefix = "DEBUG: ";
        break;
    default:
        return;
    }

    fputs(prefix, stdout);
    fputs(buffer, stdout);
    fputc('\n', stdout);
    fflush(stdout);

    FILE* file = win_fopen(fileName, "a+t");
    if (!file) return; // the line is lost; the echo above already happened
    fprintf(file, "%s\n", buffer);
    fclose(file);
}
