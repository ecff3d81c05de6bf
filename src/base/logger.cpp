#include "base/logger.h"

#include "base/string_utils.h"
#include "win32.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Constructed before the entry function runs; it holds nothing, so its construction order
// relative to other globals does not matter.
Logger TheLogger;
std::atomic<int> ErrorCount{0};

// The three files stay open between lines; the lock also keeps the echo and the file line of
// one message together when threads log at once.
std::mutex LogLock;
plat::AppendFile LogFiles[3];

// Bytes of the well-formed UTF-8 sequence at text (RFC 3629: no overlong forms, no surrogates,
// nothing past U+10FFFF), or 0 when the bytes there are not one.
int WellFormedLength(const unsigned char* text, size_t left) {
    const unsigned char c = text[0];
    int length;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (left < static_cast<size_t>(length) || text[1] < low || text[1] > high) return 0;
    for (int i = 2; i < length; ++i)
        if ((text[i] & 0xC0) != 0x80) return 0;
    return length;
}

} // namespace

size_t EscapeLogText(const char* text, char* out, size_t size) {
    static const char Hex[] = "0123456789ABCDEF";
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const size_t length = std::strlen(text);
    size_t n = 0;
    for (size_t i = 0; i < length;) {
        const unsigned char c = p[i];
        int take = c >= 0x20 && c < 0x7F ? 1 : c >= 0x80 ? WellFormedLength(p + i, length - i) : 0;
        if (take > 0) {
            if (n + static_cast<size_t>(take) >= size) break;
            std::memcpy(out + n, p + i, static_cast<size_t>(take));
            n += static_cast<size_t>(take);
            i += static_cast<size_t>(take);
            continue;
        }
        if (n + 4 >= size) break;
        out[n++] = '\\';
        out[n++] = 'x';
        out[n++] = Hex[c >> 4];
        out[n++] = Hex[c & 15];
        ++i;
    }
    out[n] = '\0';
    return n;
}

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
    int file;
    switch (kind) {
    case LOG_ERROR:
        fileName = "error.log";
        prefix = "ERROR: ";
        file = 0;
        ErrorCount.fetch_add(1, std::memory_order_relaxed);
        break;
    case LOG_GAME:
        fileName = "game.log";
        prefix = "GAME: ";
        file = 1;
        break;
    case LOG_DEBUG:
        fileName = "debug.log";
        prefix = "DEBUG: ";
        file = 2;
        break;
    default:
        return;
    }

    // Texts from files, servers and players reach the log through the arguments: escaped, none
    // of them can end a line early or forge one, and the files stay valid UTF-8.
    char line[LINE_SIZE];
    const size_t length = EscapeLogText(buffer, line, sizeof line);

    std::lock_guard<std::mutex> lock(LogLock);
    fputs(prefix, stdout);
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
    // A line that cannot be written is lost; the echo above already happened.
    LogFiles[file].AppendLine(fileName, line, length);
}

void Logger::Close() {
    std::lock_guard<std::mutex> lock(LogLock);
    for (plat::AppendFile& f : LogFiles)
        f.Close();
}
