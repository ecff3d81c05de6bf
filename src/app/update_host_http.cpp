// The HTTP helpers of the start-up fetches and of the external-address query.
#include "app/startup_downloads.h"
#include "wininet.h"

#include <cstring>

namespace {

char* HttpGetWith(const char* agent, DWORD timeoutMs, const char* url, char* buffer, int size) {
    if (!buffer || size <= 0) return nullptr;
    buffer[0] = '\0';
    HINTERNET session = InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session) return buffer;
    InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeoutMs, sizeof timeoutMs);
    HINTERNET file =
        InternetOpenUrlA(session, url, nullptr, 0,
                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_HYPERLINK, 0);
    if (!file) {
        InternetCloseHandle(session);
        return buffer;
    }
    DWORD status = 0, length = sizeof status;
    if (HttpQueryInfoA(file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr) &&
        status != HTTP_STATUS_OK) {
        InternetCloseHandle(file);
        InternetCloseHandle(session);
        return nullptr;
    }
    // Whatever does not fit below size - 1 is read and dropped.
    char block[1024];
    int used = 0;
    DWORD got = 0;
    while (InternetReadFile(file, block, sizeof block, &got) && got > 0) {
        int room = size - 1 - used;
        int n = static_cast<int>(got) < room ? static_cast<int>(got) : room;
        if (n > 0) {
            std::memcpy(buffer + used, block, static_cast<size_t>(n));
            used += n;
            buffer[used] = '\0';
        }
    }
    InternetCloseHandle(file);
    InternetCloseHandle(session);
    return buffer;
}

} // namespace

char* HttpGetToBuffer(const char* url, char* buffer, int size) {
    return HttpGetWith("AppName", static_cast<DWORD>(UpdateHostSettings.timeoutMs), url, buffer, size);
}

char* HttpGetToBufferShort(const char* url, char* buffer, int size) {
    return HttpGetWith("AppName1", 10000, url, buffer, size);
}

int HttpGetSimple(const char* host, const char* path, char* buffer, int size, int port) {
    if (!buffer || size <= 0) return 0;
    HINTERNET session = InternetOpenA("APPName", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session) return 0;
    DWORD timeoutMs = 100000;
    InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeoutMs, sizeof timeoutMs);
    int ok = 0;
    HINTERNET connection = InternetConnectA(session, host, static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    if (connection) {
        LPCSTR accept[] = {"*/*", nullptr};
        HINTERNET request = HttpOpenRequestA(connection, "GET", path, "HTTP/1.0", nullptr, accept,
                                             INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
        if (request) {
            DWORD status = 0, length = sizeof status, got = 0;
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
