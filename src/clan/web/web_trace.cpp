// The page trace "DDD2.txt" and the diagnostic hook of the clan web code.
#include "clan/clan_module.h"
#include "clan/web/clan_web_client.h"
#include "win32.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr char TRACE_FILE[] = "DDD2.txt";
constexpr int TRACE_LINE_SIZE = 4356;
constexpr int TRACE_WHOLE_LIMIT = 2048;
constexpr int TRACE_CUT_SIZE = 1024;
constexpr char TRACE_CUT_MARK[] = "..\n메시지가 너무길어서 잘랐음";

// Lines of the worker and the main thread go to the file one after the other, never mixed.
std::mutex TraceLock;

} // namespace

void WriteWebLog(const char* format, ...) {
    if (!webTraceOn || !format) return;
    char line[TRACE_LINE_SIZE];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line - 2, format, args);
    va_end(args);
    if (n < 0) return;
    if (n > static_cast<int>(sizeof line) - 3) n = static_cast<int>(sizeof line) - 3;
    line[n++] = '\r';
    line[n++] = '\n';
    line[n] = 0;

    std::lock_guard<std::mutex> guard(TraceLock);
    // The lines name the player's account and characters: a trace file made here is closed to
    // other users.
    HANDLE file = plat::CreatePrivateFile(TRACE_FILE, GENERIC_WRITE, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return;
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    if (n <= TRACE_WHOLE_LIMIT) {
        WriteFile(file, line, static_cast<DWORD>(n), &written, nullptr);
    } else {
        WriteFile(file, line, TRACE_CUT_SIZE, &written, nullptr);
        WriteFile(file, TRACE_CUT_MARK, static_cast<DWORD>(sizeof TRACE_CUT_MARK - 1), &written, nullptr);
    }
    CloseHandle(file);
}

void WebClientTrace(const char*, ...) {}

void MaskTicketsForTrace(const char* url, char* out, int outSize) {
    if (!out || outSize <= 0) return;
    out[0] = 0;
    if (!url) return;
    static const char KEY[] = "ticket=";
    const size_t keyLength = sizeof KEY - 1;
    int n = 0;
    auto put = [&](const char* text, size_t length) {
        for (size_t i = 0; i < length && n < outSize - 1; ++i)
            out[n++] = text[i];
    };
    const char* p = url;
    while (*p) {
        const char* found = std::strstr(p, KEY);
        // Only a whole key: at the start of the query or after "&".
        while (found && found != url && found[-1] != '?' && found[-1] != '&')
            found = std::strstr(found + 1, KEY);
        if (!found) {
            put(p, std::strlen(p));
            break;
        }
        put(p, static_cast<size_t>(found - p) + keyLength);
        put("***", 3);
        p = found + keyLength;
        while (*p && *p != '&' && *p != '#' && *p != '\r' && *p != '\n')
            ++p;
    }
    out[n] = 0;
}
