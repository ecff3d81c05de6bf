// The WinInet calls over the session, connection and request objects.
#include "http/internet_objects.h"
#include "http_pieces.h"
#include "win32_sys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>

using namespace plat::http;

namespace {

// Turns a handle into its object, or returns null with the last error already set, so callers just
// return their failure value. The returned shared_ptr keeps the object alive for the rest of the
// call, even when another thread closes the handle meanwhile.
template <class T> std::shared_ptr<T> Lookup(HINTERNET handle) {
    auto object = plat::LookupHandleAs<T>(handle);
    // A second, untyped lookup picks the error: a live handle of another class gives the
    // wrong-type code, a handle nobody knows gives ERROR_INVALID_HANDLE.
    if (!object)
        SetLastError(plat::LookupHandle(handle) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE
                                                : ERROR_INVALID_HANDLE);
    return object;
}

// Extra request headers: lines separated by CR LF; length ~0 means a terminated text.
void AddHeaderLines(std::vector<std::string>* out, LPCSTR headers, DWORD length) {
    if (!headers) return;
    // A length past the terminator is cut back to the text, and a shorter one takes just that many
    // bytes. The text must be terminated even when a length is given, since strlen runs either
    // way.
    size_t n = length == static_cast<DWORD>(-1) ? std::strlen(headers)
                                                : std::min<size_t>(length, std::strlen(headers));
    std::string text(headers, n);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find_first_of("\r\n", pos);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        // Steps over one separator byte only. In "A: 1\r\nB: 2" the first line ends at 4 and the
        // scan resumes at 5, on the LF; that yields an empty line, which has no colon and is
        // dropped below.
        pos = eol + 1;
        // A line without a colon or with a control character other than tab is dropped silently
        // and the call goes on. The unsigned cast keeps bytes of 0x80 and up from counting as
        // negative and so as control characters.
        bool clean = line.find(':') != std::string::npos &&
                     std::none_of(line.begin(), line.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
        if (clean) out->push_back(line);
    }
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Copies a header text out with the documented size rules.
BOOL CopyText(const std::string& text, LPVOID buffer, LPDWORD length) {
    // Needs room for the terminator: a text of 5 characters fails with *length 5 and reports 6 as
    // the size to bring, while with 6 it is copied and *length becomes 5, without the terminator.
    if (*length <= text.size() || !buffer) {
        *length = static_cast<DWORD>(text.size() + 1);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<DWORD>(text.size());
    return TRUE;
}

// Header names match in any case, and the first of several equal ones wins. The pointer leads into
// the reply, so it holds only while the caller keeps the request locked.
const std::string* FindHeader(const Reply& reply, const char* name) {
    for (const auto& h : reply.headers)
        if (_stricmp(h.first.c_str(), name) == 0) return &h.second;
    return nullptr;
}

} // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR, LPCSTR, DWORD) {
    auto session = std::make_shared<Session>();
    session->agent = agent ? agent : "";
    // Any other access type leaves this false, and the proxy settings of the environment then
    // apply. The proxy arguments themselves are ignored.
    session->direct = accessType == INTERNET_OPEN_TYPE_DIRECT;
    return plat::RegisterHandle(session);
}

// Works on a session, a connection or a request, and changes that object alone. Children copy the
// timeouts when they are made, so a value set on a session later does not reach its existing
// connections and requests.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
    auto object = Lookup<InternetObject>(handle);
    if (!object) return FALSE;
    if (option != INTERNET_OPTION_CONNECT_TIMEOUT && option != INTERNET_OPTION_SEND_TIMEOUT &&
        option != INTERNET_OPTION_RECEIVE_TIMEOUT && option != INTERNET_OPTION_MAX_REPLY_SIZE &&
        option != INTERNET_OPTION_READ_REPLY_HEAD)
        return Fail(ERROR_INTERNET_INVALID_OPTION);
    if (!buffer || length < sizeof(DWORD)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    DWORD ms;
    // Copied bytewise because the caller's buffer need not be aligned for a DWORD.
    std::memcpy(&ms, buffer, sizeof ms);
    std::lock_guard<std::mutex> guard(object->lock);
    if (option == INTERNET_OPTION_CONNECT_TIMEOUT) object->timeouts.connectMs = ms;
    if (option == INTERNET_OPTION_SEND_TIMEOUT) object->timeouts.sendMs = ms;
    if (option == INTERNET_OPTION_RECEIVE_TIMEOUT) object->timeouts.receiveMs = ms;
    // Zero and anything above the cap both become kMaxReplyBytes, so the caller can lower the
    // limit but never lift it. For the head below, zero keeps its own meaning: read the whole
    // body.
    if (option == INTERNET_OPTION_MAX_REPLY_SIZE)
        object->timeouts.replyLimit = ms && ms < kMaxReplyBytes ? ms : kMaxReplyBytes;
    if (option == INTERNET_OPTION_READ_REPLY_HEAD)
        object->timeouts.replyHead = ms < kMaxReplyBytes ? ms : kMaxReplyBytes;
    return TRUE;
}

// Runs the whole transfer before it returns, so the new handle already holds its reply. An HTTP
// error status such as 404 still counts as success here; the caller finds it through
// HttpQueryInfoA.
HINTERNET InternetOpenUrlA(HINTERNET handle, LPCSTR url, LPCSTR headers, DWORD headersLength, DWORD,
                           DWORD_PTR) {
    auto session = Lookup<Session>(handle);
    if (!session) return nullptr;
    if (!url) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return nullptr;
    }
    auto request = std::make_shared<Request>();
    {
        // The settings are copied and the lock released before the transfer, so other threads can
        // still use the session while it runs.
        std::lock_guard<std::mutex> guard(session->lock);
        request->setup.agent = session->agent;
        request->setup.direct = session->direct;
        request->setup.timeouts = session->timeouts;
    }
    request->timeouts = request->setup.timeouts;
    DWORD error = NormalizeUrl(url, &request->setup.method, &request->setup.url);
    if (error == ERROR_SUCCESS) {
        AddHeaderLines(&request->setup.headers, headers, headersLength);
        // The request has no handle yet, so nobody can close it; closing the session is what
        // cancels this transfer.
        error = Transfer(request->setup, &request->reply, {session->abort, request->abort});
    }
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return nullptr;
    }
    request->received = true;
    return plat::RegisterHandle(request);
}

// Nothing goes over the network here, and the host is not checked until HttpOpenRequestA builds a
// URL from it.
HINTERNET InternetConnectA(HINTERNET handle, LPCSTR host, INTERNET_PORT port, LPCSTR, LPCSTR, DWORD service,
                           DWORD, DWORD_PTR) {
    auto session = Lookup<Session>(handle);
    if (!session) return nullptr;
    if (service != INTERNET_SERVICE_HTTP) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto connection = std::make_shared<Connection>();
    // The shared_ptr keeps the session usable for this connection's requests after the session's
    // own handle is closed.
    connection->session = session;
    connection->host = host ? host : "";
    connection->port = port == INTERNET_INVALID_PORT_NUMBER ? INTERNET_DEFAULT_HTTP_PORT : port;
    std::lock_guard<std::mutex> guard(session->lock);
    connection->timeouts = session->timeouts;
    return plat::RegisterHandle(connection);
}

HINTERNET HttpOpenRequestA(HINTERNET handle, LPCSTR verb, LPCSTR objectName, LPCSTR version, LPCSTR referrer,
                           LPCSTR* acceptTypes, DWORD flags, DWORD_PTR) {
    auto connection = Lookup<Connection>(handle);
    if (!connection) return nullptr;
    auto request = std::make_shared<Request>();
    RequestSetup& setup = request->setup;
    setup.method = verb && *verb ? verb : "GET";
    for (char& c : setup.method)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only letters may pass, so no blank or line break can enter the request line. Upper case
    // matters as well: Transfer compares the method with "POST", "HEAD" and "GET" exactly.
    if (setup.method.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    setup.http10 = version && _stricmp(version, "HTTP/1.0") == 0;
    bool secure = (flags & INTERNET_FLAG_SECURE) != 0;
    std::string host;
    {
        // The connection's lock is released before the session's is taken, so this call never
        // holds both at once.
        std::lock_guard<std::mutex> guard(connection->lock);
        setup.timeouts = connection->timeouts;
        host = connection->host;
        setup.url = std::string(secure ? "https://" : "http://") + host + ":" +
                    std::to_string(connection->port) + NormalizePath(objectName);
    }
    {
        std::lock_guard<std::mutex> guard(connection->session->lock);
        setup.agent = connection->session->agent;
        setup.direct = connection->session->direct;
    }
    if (!IsValidHost(host)) setup.url.clear(); // refused when sent, as an unknown name would be
    if (referrer && *referrer)
        AddHeaderLines(&setup.headers, (std::string("Referer: ") + referrer).c_str(), ~0u);
    if (acceptTypes) {
        std::string accept;
        for (int i = 0; acceptTypes[i] && i < 32; ++i)
            accept += (accept.empty() ? "" : ", ") + std::string(acceptTypes[i]);
        if (!accept.empty()) AddHeaderLines(&setup.headers, ("Accept: " + accept).c_str(), ~0u);
    }
    // The request's own timeouts start as a copy, since InternetSetOptionA changes these and
    // HttpSendRequestA reads them instead of the ones in setup.
    request->timeouts = setup.timeouts;
    request->connection = connection;
    return plat::RegisterHandle(request);
}

BOOL HttpSendRequestA(HINTERNET handle, LPCSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength) {
    auto request = Lookup<Request>(handle);
    if (!request) return FALSE;
    RequestSetup setup;
    // Closing the request, its connection or its session each ends the transfer, so all three
    // signals are handed over.
    AbortSignals aborts{request->abort};
    if (const auto& connection = request->connection) {
        aborts.push_back(connection->abort);
        aborts.push_back(connection->session->abort);
    }
    {
        std::lock_guard<std::mutex> guard(request->lock);
        // Works on a copy: the headers and body of this call do not pile up in the request when it
        // is sent again, and the lock need not be held during the transfer.
        setup = request->setup;
        setup.timeouts = request->timeouts;
    }
    if (setup.url.empty()) return Fail(ERROR_INTERNET_NAME_NOT_RESOLVED);
    AddHeaderLines(&setup.headers, headers, headersLength);
    if (optional && optionalLength) setup.body.assign(static_cast<const char*>(optional), optionalLength);
    Reply reply;
    DWORD error = Transfer(setup, &reply, aborts);
    // A failed send leaves the reply of an earlier successful one in place, still readable.
    if (error != ERROR_SUCCESS) return Fail(error);
    std::lock_guard<std::mutex> guard(request->lock);
    request->reply = std::move(reply);
    request->received = true;
    // Must be reset together with the reply. InternetReadFile subtracts readPos from the body
    // size, and an old position beyond a shorter new body would wrap around to a huge count.
    request->readPos = 0;
    return TRUE;
}

BOOL HttpQueryInfoA(HINTERNET handle, DWORD infoLevel, LPVOID buffer, LPDWORD length, LPDWORD) {
    auto request = Lookup<Request>(handle);
    if (!request) return FALSE;
    if (!length) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(request->lock);
    if (!request->received) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    const Reply& reply = request->reply;
    // The low 16 bits name the item asked for; the flags, such as the one for a number, sit above
    // them.
    DWORD level = infoLevel & 0xFFFF;
    bool asNumber = (infoLevel & HTTP_QUERY_FLAG_NUMBER) != 0;
    std::string text;
    switch (level) {
    case HTTP_QUERY_STATUS_CODE:
        text = std::to_string(reply.status);
        break;
    case HTTP_QUERY_STATUS_TEXT:
        text = reply.statusText;
        break;
    case HTTP_QUERY_CONTENT_LENGTH:
    case HTTP_QUERY_CONTENT_TYPE: {
        const std::string* value =
            FindHeader(reply, level == HTTP_QUERY_CONTENT_LENGTH ? "Content-Length" : "Content-Type");
        if (!value) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
        text = *value;
        break;
    }
    default:
        return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    }
    if (asNumber) {
        if (!buffer || *length < sizeof(DWORD)) {
            *length = sizeof(DWORD);
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        // Parses the leading digits, so a text that does not start with a number, such as a
        // content type, gives 0 and still succeeds.
        DWORD value = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
        std::memcpy(buffer, &value, sizeof value);
        *length = sizeof(DWORD);
        return TRUE;
    }
    return CopyText(text, buffer, length);
}

namespace {
thread_local size_t PieceSize = 0;
} // namespace

void plat::SetHttpPieceSize(size_t bytes) {
    PieceSize = bytes;
}

size_t plat::HttpPieceSize() {
    return PieceSize;
}

BOOL InternetReadFile(HINTERNET handle, LPVOID buffer, DWORD toRead, LPDWORD read) {
    if (read) *read = 0;
    auto request = Lookup<Request>(handle);
    if (!request) return FALSE;
    if (!read || (!buffer && toRead)) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(request->lock);
    if (!request->received) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    const std::string& body = request->reply.body;
    // With a body of 10 bytes and readPos at 8, a request for 16 copies 2. The next call returns
    // TRUE with *read at 0, which is how the caller sees the end.
    size_t n = std::min<size_t>(toRead, body.size() - request->readPos);
    if (n) std::memcpy(buffer, body.data() + request->readPos, n);
    request->readPos += n;
    *read = static_cast<DWORD>(n);
    return TRUE;
}

BOOL InternetQueryDataAvailable(HINTERNET handle, LPDWORD available, DWORD, DWORD_PTR) {
    auto request = Lookup<Request>(handle);
    if (!request) return FALSE;
    if (!available) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(request->lock);
    if (!request->received) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    // Only looks and does not move readPos, so asking twice without a read gives the same number.
    // With 10 bytes left and a piece size of 4 it reports 4; InternetReadFile itself is not held
    // to the piece size.
    const size_t remaining = request->reply.body.size() - request->readPos;
    const size_t piece = plat::HttpPieceSize();
    *available = static_cast<DWORD>(piece && piece < remaining ? piece : remaining);
    return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
    // Checks the type first, so a handle of some other kind is refused with the matching error and
    // not released.
    if (!Lookup<InternetObject>(handle)) return FALSE;
    plat::ReleaseHandle(handle);
    return TRUE;
}

// No URL cache is kept, so there is never an entry to delete.
BOOL DeleteUrlCacheEntryA(LPCSTR) {
    return Fail(ERROR_FILE_NOT_FOUND);
}

// The text belongs to the calling thread, so this must be asked on the thread whose transfer
// failed. A later transfer there that succeeds empties it. The size rules are those of CopyText.
BOOL InternetGetLastResponseInfoA(LPDWORD error, LPSTR buffer, LPDWORD length) {
    if (!error || !length) return Fail(ERROR_INVALID_PARAMETER);
    const std::string& text = LastTransferDetail();
    *error = 0;
    if (!buffer || *length <= text.size()) {
        *length = static_cast<DWORD>(text.size() + 1);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<DWORD>(text.size());
    return TRUE;
}
