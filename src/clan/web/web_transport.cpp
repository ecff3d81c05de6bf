// The clan web client's object set-up and its HTTP transports over WinInet.
#include "clan/web/clan_web_client.h"
#include "win32.h"

#include <climits>
#include <cstring>

char savedHost[WEB_HOST_SIZE];
int savedPort;

namespace {

constexpr char TRANSPORT_AGENT[] = "AppName";

// A Content-Length text as a decimal number: leading blanks and a sign allowed, 0 when no digit
// follows them; a value past the int range reads as its end.
long long ReadLength(const char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value <= INT_MAX) value = value * 10 + (*text - '0');
    return negative ? -value : value;
}

void SetDword(HINTERNET handle, DWORD option, DWORD value) {
    InternetSetOptionA(handle, option, &value, sizeof value);
}

// Opens a session that reads a reply's head or refuses a longer reply (and, above 0, with the
// receive time-out) and registers it with the client; null when it cannot be opened or the
// client's transfers are stopped.
HINTERNET OpenSession(WebDBClient* client, DWORD replyOption, DWORD replyBytes, int receiveTimeoutMs) {
    HINTERNET session = InternetOpenA(TRANSPORT_AGENT, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session) return nullptr;
    SetDword(session, replyOption, replyBytes);
    if (receiveTimeoutMs > 0)
        SetDword(session, INTERNET_OPTION_RECEIVE_TIMEOUT, static_cast<DWORD>(receiveTimeoutMs));
    if (client && !client->BeginTransfer(session)) {
        InternetCloseHandle(session);
        return nullptr;
    }
    return session;
}

void CloseSession(WebDBClient* client, HINTERNET session) {
    if (client)
        client->EndTransfer(session);
    else
        InternetCloseHandle(session);
}

// The reply's Content-Length, false when it sent none.
bool QueryLength(HINTERNET file, long long* length) {
    char text[32] = {};
    DWORD size = sizeof text;
    if (!HttpQueryInfoA(file, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return false;
    *length = ReadLength(text);
    return true;
}

} // namespace

WebDBClient::WebDBClient() : subChiefTicket(DEFAULT_SUB_CHIEF_TICKET) {
    for (char*& chunk : uploadChunks)
        chunk = nullptr;
}

WebDBClient::~WebDBClient() {
    for (char* chunk : uploadChunks)
        delete[] chunk;
}

void WebDBClient::SetHost(const char* newHost, int newPort) {
    if (!newHost) return;
    port = newPort;
    std::memset(host, 0, sizeof host);
    std::strncpy(host, newHost, sizeof host - 1);
    savedPort = newPort;
    std::memset(savedHost, 0, sizeof savedHost);
    std::strncpy(savedHost, newHost, sizeof savedHost - 1);
}

void WebDBClient::SetImageHost(const char* newHost, int newPort) {
    if (!newHost) return;
    imagePort = newPort;
    std::memset(imageHost, 0, sizeof imageHost);
    std::strncpy(imageHost, newHost, sizeof imageHost - 1);
}

void WebDBClient::SetTimeout(int seconds) {
    answerTimeout = seconds;
}

bool WebDBClient::BeginTransfer(HINTERNET session) {
    std::lock_guard<std::mutex> guard(transferLock_);
    if (aborted_) return false;
    activeSession_ = session;
    return true;
}

void WebDBClient::EndTransfer(HINTERNET session) {
    std::lock_guard<std::mutex> guard(transferLock_);
    // Closed here unless AbortTransfers already closed it (a handle is closed once).
    if (activeSession_ == session) {
        activeSession_ = nullptr;
        InternetCloseHandle(session);
    }
}

void WebDBClient::AbortTransfers() {
    std::lock_guard<std::mutex> guard(transferLock_);
    aborted_ = true;
    if (activeSession_) {
        // Closing the Internet handle ends the transfer that runs under it on the worker thread.
        InternetCloseHandle(activeSession_);
        activeSession_ = nullptr;
    }
}

void WebDBClient::AllowTransfers() {
    std::lock_guard<std::mutex> guard(transferLock_);
    aborted_ = false;
}

int WebDBClient::Fetch(const char* url, char* reply, int receiveTimeoutMs) {
    std::memset(reply, 0, WEB_PAGE_REPLY_SIZE);
    // A longer reply is cut to the page's buffer: the rest of it is not read.
    HINTERNET session =
        OpenSession(this, INTERNET_OPTION_READ_REPLY_HEAD, WEB_PAGE_REPLY_SIZE, receiveTimeoutMs);
    if (!session) return WEB_CANNOT_CONNECT;
    int result = WEB_CANNOT_CONNECT;
    if (HINTERNET file = InternetOpenUrlA(session, url, nullptr, 0, 0, 0)) {
        long long length = 0;
        if (!QueryLength(file, &length)) {
            result = WEB_FETCHED;
        } else {
            // Mend: at most size - 1 bytes are read, where a reply of 4,096 bytes or more filled the
            // whole buffer and left the text that the pages search without its end.
            const DWORD wanted = static_cast<DWORD>(
                length < 0 || length > WEB_PAGE_REPLY_SIZE - 1 ? WEB_PAGE_REPLY_SIZE - 1 : length);
            DWORD read = 0;
            const BOOL ok = InternetReadFile(file, reply, wanted, &read);
            if (read > wanted) read = 0;
            reply[read] = 0;
            result = ok && read == wanted ? WEB_FETCHED : WEB_INCOMPLETE;
        }
        InternetCloseHandle(file);
    }
    CloseSession(this, session);
    return result;
}

int WebDBClient::HttpGet(const char* url, char* reply) {
    return Fetch(url, reply, pageTimeoutMs_ ? pageTimeoutMs_ : WEB_RECEIVE_TIMEOUT_MS);
}

int WebDBClient::HttpGetNoTimeout(const char* url, char* reply) {
    return Fetch(url, reply, pageTimeoutMs_);
}

bool HttpGetBinary(const char* url, char* buffer, int capacity, int* bytesRead, WebDBClient* client,
                   BinaryLonger longer) {
    if (bytesRead) *bytesRead = 0;
    if (!buffer || capacity < 2) return false;
    buffer[0] = 0;
    const DWORD limit = static_cast<DWORD>(capacity - 1);
    const bool cut = longer == BINARY_CUT_LONGER;
    HINTERNET session =
        OpenSession(client, cut ? INTERNET_OPTION_READ_REPLY_HEAD : INTERNET_OPTION_MAX_REPLY_SIZE, limit, 0);
    if (!session) return false;
    bool fetched = false;
    if (HINTERNET file = InternetOpenUrlA(session, url, nullptr, 0, 0, 0)) {
        long long length = 0;
        // Mend: a mark longer than its buffer was stored cut, a broken image under the mark's name
        // that the cache then takes for the clan's mark; such a reply is refused. A text reply is
        // cut to the buffer as the page reads it.
        if (QueryLength(file, &length) && length >= 0 && (cut || length <= limit)) {
            const DWORD wanted = static_cast<DWORD>(length > limit ? limit : length);
            DWORD read = 0;
            if (InternetReadFile(file, buffer, wanted, &read) && read <= limit) {
                buffer[read] = 0;
                if (bytesRead) *bytesRead = static_cast<int>(read);
                fetched = true;
            }
        }
        InternetCloseHandle(file);
    }
    CloseSession(client, session);
    return fetched;
}
