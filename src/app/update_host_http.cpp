// The HTTP helpers of the start-up fetches and of the external-address query.
#include "app/startup_downloads.h"
#include "wininet.h"

#include <cstdio>
#include <cstring>

namespace {

// Callers pass GetLastError() as the argument, so the code is taken before
// InternetGetLastResponseInfoA can change it. A code of 0 is replaced, because
// DescribeFetchFailure takes a non-zero error as the sign of a failure. When the server's text
// cannot be fetched, detail becomes an empty string and only the reason is shown.
void NoteFailure(HTTP_FETCH_RESULT* result, DWORD error) {
    if (!result) return;
    result->error = error ? error : static_cast<DWORD>(ERROR_INTERNET_CONNECTION_ABORTED);
    DWORD ignored = 0, length = sizeof result->detail;
    if (!InternetGetLastResponseInfoA(&ignored, result->detail, &length)) result->detail[0] = '\0';
}

// A null return means an unusable buffer or a status other than 200. When the session or the
// address cannot be opened, the buffer comes back as an empty string, so a non-null return alone
// does not prove success; the error in result tells the two apart.
char* HttpGetWith(const char* agent, DWORD timeoutMs, const char* url, char* buffer, int size,
                  HTTP_FETCH_RESULT* result) {
    // Cleared before the buffer check, so a reused record never carries the outcome of an earlier
    // fetch.
    if (result) *result = HTTP_FETCH_RESULT{};
    if (!buffer || size <= 0) return nullptr;
    buffer[0] = '\0';
    HINTERNET session = InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session) {
        NoteFailure(result, GetLastError());
        return buffer;
    }
    InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeoutMs, sizeof timeoutMs);
    // Mend: the transfer layer holds a whole reply in memory before it is read (up to its own
    // 64 MiB), where the blocks were read and dropped as they came; a start-up file is a few bytes,
    // so a reply past the limit fails the fetch rather than fill memory at every start.
    DWORD limit = UPDATE_REPLY_LIMIT;
    InternetSetOptionA(session, INTERNET_OPTION_MAX_REPLY_SIZE, &limit, sizeof limit);
    HINTERNET file =
        InternetOpenUrlA(session, url, nullptr, 0,
                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_HYPERLINK, 0);
    if (!file) {
        // The error is noted before the session is closed, since closing a handle may replace the
        // last error.
        NoteFailure(result, GetLastError());
        InternetCloseHandle(session);
        return buffer;
    }
    DWORD status = 0, length = sizeof status;
    // The number flag makes the query write a DWORD instead of digits as text. Without a status
    // the body is still read and result->status stays 0.
    bool haveStatus =
        HttpQueryInfoA(file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr);
    if (result && haveStatus) result->status = status;
    // The error page is not read: the buffer stays empty and error stays 0, so
    // DescribeFetchFailure reports the status, for example "status 404".
    if (haveStatus && status != HTTP_STATUS_OK) {
        InternetCloseHandle(file);
        InternetCloseHandle(session);
        return nullptr;
    }
    // Whatever does not fit below size - 1 is read and dropped.
    char block[1024];
    int used = 0;
    DWORD got = 0;
    while (InternetReadFile(file, block, sizeof block, &got) && got > 0) {
        // With size 16 and a first block of 1024 bytes, room is 15 and 15 bytes are copied; from
        // then on room is 0 and nothing more is stored.
        int room = size - 1 - used;
        int n = static_cast<int>(got) < room ? static_cast<int>(got) : room;
        if (n > 0) {
            std::memcpy(buffer + used, block, static_cast<size_t>(n));
            used += n;
            // Terminated after each copy, so the buffer is a string wherever the loop ends; used
            // never passes size - 1.
            buffer[used] = '\0';
        }
    }
    InternetCloseHandle(file);
    InternetCloseHandle(session);
    return buffer;
}

// Returns string literals, which the caller must not free. The code NoteFailure substitutes for 0
// has no case here and reads "transfer failed".
const char* ReasonOf(DWORD error) {
    switch (error) {
    case ERROR_INTERNET_TIMEOUT:
        return "no complete answer within the time-out";
    case ERROR_INTERNET_CANNOT_CONNECT:
        return "connection refused";
    case ERROR_INTERNET_CONNECTION_RESET:
        return "connection reset";
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return "host not found";
    case ERROR_FILE_TOO_LARGE:
        return "reply too long";
    case ERROR_HTTP_REDIRECT_FAILED:
        return "too many redirects";
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
        return "not a valid HTTP reply";
    case ERROR_INTERNET_INVALID_URL:
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
        return "bad address";
    default:
        return "transfer failed";
    }
}

} // namespace

char* HttpGetToBuffer(const char* url, char* buffer, int size, HTTP_FETCH_RESULT* result) {
    return HttpGetWith("AppName", static_cast<DWORD>(UpdateHostSettings.timeoutMs), url, buffer, size,
                       result);
}

// Null means there is nothing to report, or that text cannot be written to. A longer message is
// cut to size by snprintf.
const char* DescribeFetchFailure(const HTTP_FETCH_RESULT& result, char* text, int size) {
    if (!text || size <= 0) return nullptr;
    // Tested before the status, because a fetch that failed to open has a status of 0, which
    // counts below as no failure.
    if (result.error) {
        if (result.detail[0])
            std::snprintf(text, static_cast<size_t>(size), "%s: %s", ReasonOf(result.error), result.detail);
        else
            std::snprintf(text, static_cast<size_t>(size), "%s", ReasonOf(result.error));
        return text;
    }
    if (result.status != HTTP_STATUS_OK && result.status != 0) {
        std::snprintf(text, static_cast<size_t>(size), "status %u", static_cast<unsigned>(result.status));
        return text;
    }
    return nullptr;
}

// Waits at most 10 s for data and passes no result, so the caller cannot learn why a fetch gave an
// empty string.
char* HttpGetToBufferShort(const char* url, char* buffer, int size) {
    return HttpGetWith("AppName1", 10000, url, buffer, size, nullptr);
}

// Returns 1 only for status 200 with at least one body byte. On 0 the buffer may be untouched, not
// even emptied, so check the return value before reading it. Proxy settings are bypassed, unlike
// in HttpGetWith.
int HttpGetSimple(const char* host, const char* path, char* buffer, int size, int port) {
    if (!buffer || size <= 0) return 0;
    HINTERNET session = InternetOpenA("APPName", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session) return 0;
    DWORD timeoutMs = 100000, limit = UPDATE_REPLY_LIMIT;
    InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeoutMs, sizeof timeoutMs);
    InternetSetOptionA(session, INTERNET_OPTION_MAX_REPLY_SIZE, &limit, sizeof limit);
    int ok = 0;
    HINTERNET connection = InternetConnectA(session, host, static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    if (connection) {
        LPCSTR accept[] = {"*/*", nullptr};
        HINTERNET request = HttpOpenRequestA(connection, "GET", path, "HTTP/1.0", nullptr, accept,
                                             INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
        if (request) {
            DWORD status = 0, length = sizeof status, got = 0;
            // Each step runs only if the one before succeeded. The read leaves one byte for the
            // terminator, so a size of 1 asks for 0 bytes and gives 0.
            if (HttpSendRequestA(request, nullptr, 0, nullptr, 0) &&
                HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length,
                               nullptr) &&
                status == HTTP_STATUS_OK &&
                InternetReadFile(request, buffer, static_cast<DWORD>(size - 1), &got) && got > 0) {
                buffer[got] = '\0';
                ok = 1;
            }
            InternetCloseHandle(request);
        }
        InternetCloseHandle(connection);
    }
    InternetCloseHandle(session);
    return ok;
}
