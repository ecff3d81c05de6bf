#include "base/logger.h"

#include "base/string_utils.h"
#include "win32.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Constructed before the entry function runs; it holds nothing, so its construction order
// relative to other globals does not matter.
Logger TheLogger;
std::atomic<int> ErrorCount{0};

} // namespace

Logger* Logger::Instance() {
    return &TheLogger;
}

int Logger::ErrorsLogged() const {
    return ErrorCount.load(std::memory_order_relaxed);
}

void Logger::Log(int kind, const char* format, ...) {
    char buffer[BUFFER_SIZE] = {};
    va_list args;
    va_start(args, format);
    FormatInto(buffer, sizeof(buffer), format, args);
    va_end(args);

    const char* fileName;
    const char* prefix;
    switch (kind) {
    case LOG_ERROR:
        fileName = "error.log";
        prefix = "ERROR: ";
        ErrorCount.fetch_add(1, std::memory_order_relaxed);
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
