#include "base/logger.h"

#include "base/string_utils.h"
#include "win32.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Constructed before the entry function runs; it holds nothing, so its construction order
// relative to other globals does not matter.
Logger TheLogger;
std::atomic<int> ErrorCount{0};

// Nothing stays open between calls: each write opens its file, appends and closes it again. The
// lock keeps the echo and the file line of one message together when threads log at once.
std::mutex LogLock;
plat::AppendFile LogFiles[3];

struct KindInfo {
    const char* prefix;
    int file; // the index of its file: error.log, game.log, debug.log
};

// The kind's file and echo prefix; false for a value that is no kind.
bool KindOf(int kind, KindInfo* info) {
    switch (kind) {
    case LOG_ERROR:
        *info = {"ERROR: ", 0};
        return true;
    case LOG_GAME:
        *info = {"GAME: ", 1};
        return true;
    case LOG_DEBUG:
        *info = {"DEBUG: ", 2};
        return true;
    default:
        return false;
    }
}

// Lines held by LogHeld, under LogLock: the echo of all of them in call order, and per file its
// lines joined by the line end AppendLine puts after the last.
std::string HeldEcho;
std::string HeldLines[3];
// The files' paths, under LogLock: the names alone, or in the folder set.
std::string FilePaths[3] = {"error.log", "game.log", "debug.log"};

void WriteHeldLocked() {
    if (HeldEcho.empty()) return;
    fwrite(HeldEcho.data(), 1, HeldEcho.size(), stdout);
    fflush(stdout);
    HeldEcho.clear();
    for (int i = 0; i < 3; ++i) {
        if (HeldLines[i].empty()) continue;
        LogFiles[i].AppendLine(FilePaths[i].c_str(), HeldLines[i].data(), HeldLines[i].size());
        LogFiles[i].Close();
        HeldLines[i].clear();
    }
}

// Formats and escapes a message into line (Logger::LINE_SIZE bytes); its length.
size_t FormatLine(char* line, const char* format, va_list args) {
    char buffer[Logger::BUFFER_SIZE] = {};
    // Mend: an unbounded format would run past the 1024-byte buffer on a long argument; the
    // message is cut at 1023 bytes (on a character boundary) instead.
    FormatInto(buffer, sizeof(buffer), format, args);
    // Texts from files, servers and players reach the log through the arguments: escaped, none
    // of them can end a line early or forge one, and the files stay valid UTF-8.
    return EscapeLogText(buffer, line, Logger::LINE_SIZE);
}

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

// Formats one line of the kind, counts it when it is an error, and writes it (with its echo
// unless quiet), or holds it to be written with the lines held after it.
void LogLine(int kind, bool held, const char* format, va_list args, bool quiet = false) {
    KindInfo info;
    if (!KindOf(kind, &info)) return;
    char line[Logger::LINE_SIZE];
    const size_t length = FormatLine(line, format, args);
    if (kind == LOG_ERROR) ErrorCount.fetch_add(1, std::memory_order_relaxed);

    std::lock_guard<std::mutex> lock(LogLock);
    if (held) {
        HeldEcho.append(info.prefix).append(line, length).push_back('\n');
        std::string& lines = HeldLines[info.file];
        if (!lines.empty()) lines.append("\r\n");
        lines.append(line, length);
        if (HeldEcho.size() >= static_cast<size_t>(Logger::HELD_SIZE)) WriteHeldLocked();
        return;
    }
    // Lines held earlier go first: the log keeps the order the lines were given in.
    WriteHeldLocked();
    if (!quiet) {
        fputs(info.prefix, stdout);
        fputs(line, stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }
    // A line that cannot be written is lost; the echo above already happened.
    LogFiles[info.file].AppendLine(FilePaths[info.file].c_str(), line, length);
    LogFiles[info.file].Close();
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
    va_list args;
    va_start(args, format);
    LogLine(kind, false, format, args);
    va_end(args);
}

void Logger::LogHeld(int kind, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogLine(kind, true, format, args);
    va_end(args);
}

void Logger::LogToFile(int kind, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogLine(kind, false, format, args, true);
    va_end(args);
}

void Logger::FlushHeld() {
    std::lock_guard<std::mutex> lock(LogLock);
    WriteHeldLocked();
}

void Logger::SetFolder(const char* folder) {
    static const char* const Names[3] = {"error.log", "game.log", "debug.log"};
    std::lock_guard<std::mutex> lock(LogLock);
    WriteHeldLocked();
    for (int i = 0; i < 3; ++i)
        FilePaths[i] = folder && folder[0] ? std::string(folder) + "\\" + Names[i] : std::string(Names[i]);
}

void Logger::Close() {
    std::lock_guard<std::mutex> lock(LogLock);
    WriteHeldLocked();
    for (plat::AppendFile& f : LogFiles)
        f.Close();
}
