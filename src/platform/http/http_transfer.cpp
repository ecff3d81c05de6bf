// One HTTP transfer through libcurl, finished into memory before it returns, and the URL rules
// that turn the game's URL texts into requests.
#include "http/internet_objects.h"
#include "win32_sys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace plat::http {

namespace {

std::once_flag g_curlInit;
bool g_curlReady = false;
thread_local std::string t_lastDetail; // what the calling thread's last failed transfer said

bool StartsWithIgnoringCase(const char* text, const char* prefix) {
    return _strnicmp(text, prefix, std::strlen(prefix)) == 0;
}

void AppendEncoded(std::string* out, const char* begin, const char* end) {
    static const char kHex[] = "0123456789ABCDEF";
    for (const char* p = begin; p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c >= 0x7F) {
            out->push_back('%');
            out->push_back(kHex[c >> 4]);
            out->push_back(kHex[c & 15]);
        } else {
            out->push_back(static_cast<char>(c));
        }
    }
}

const char* TrimmedEnd(const char* text) {
    const char* end = text + std::strlen(text);
    while (end > text && (end[-1] == '\r' || end[-1] == '\n' || end[-1] == ' ' || end[-1] == '\t'))
        --end;
    return end;
}

// Reply headers are never this long; more is a flood, refused before it fills memory.
constexpr size_t kMaxHeaderBytes = 64u << 10;

struct TransferState {
    Reply* reply;
    size_t limit;
    size_t head = 0; // above 0: the body bytes read before the transfer ends
    size_t headerBytes = 0;
    bool tooLarge = false;
    bool headerFlood = false;
    bool headRead = false; // the head came and the rest was left unread
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    size_t n = size * count;
    std::string& body = state->reply->body;
    if (state->head) {
        const size_t taken = std::min(n, state->head - body.size());
        body.append(data, taken);
        if (body.size() < state->head) return n;
        state->headRead = true;
        return 0; // ends the transfer: the caller reads no further
    }
    if (body.size() + n > state->limit) {
        state->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    state->reply->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    size_t n = size * count;
    state->headerBytes += n;
    if (state->headerBytes > kMaxHeaderBytes) {
        state->headerFlood = true;
        return 0; // ends the transfer
    }
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new response (after a redirect or a 100 Continue): only the last one counts.
        state->reply->headers.clear();
        size_t sp = line.find(' ');
        size_t sp2 = sp == std::string::npos ? sp : line.find(' ', sp + 1);
        state->reply->statusText = sp2 == std::string::npos ? std::string() : line.substr(sp2 + 1);
        return n;
    }
    size_t colon = line.find(':');
    if (colon != std::string::npos && colon > 0) {
        size_t v = colon + 1;
        while (v < line.size() && (line[v] == ' ' || line[v] == '\t'))
            ++v;
        state->reply->headers.emplace_back(line.substr(0, colon), line.substr(v));
    }
    return n;
}

DWORD ErrorFromCurl(CURLcode code, const TransferState& state) {
    if (state.headRead) return ERROR_SUCCESS;
    if (state.tooLarge) return ERROR_FILE_TOO_LARGE;
    if (state.headerFlood) return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    switch (code) {
    case CURLE_OK:
        return ERROR_SUCCESS;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_FILESIZE_EXCEEDED:
        return ERROR_FILE_TOO_LARGE;
    case CURLE_TOO_MANY_REDIRECTS:
        return ERROR_HTTP_REDIRECT_FAILED;
    // The scheme was checked before the transfer: a refused protocol now is the reply's (an
    // HTTP/0.9 answer, or a redirect to something that is not http).
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    // What a few bytes of reply can make libcurl run out of is a header line past its limit.
    case CURLE_OUT_OF_MEMORY:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return ERROR_INTERNET_CONNECTION_RESET;
    default:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    }
}

} // namespace

// Ties one transfer's multi handle to the abort signals of its handles for the transfer's life: a
// signal that fires wakes the transfer's wait, and one fired before the transfer began stops it
// from starting.
class TransferAborts {
  public:
    TransferAborts(const AbortSignals& signals, CURLM* multi) : signals_(signals), multi_(multi) {
        for (const auto& signal : signals_) {
            std::lock_guard<std::mutex> guard(signal->lock_);
            signal->waiting_.push_back(multi_);
        }
    }
    ~TransferAborts() {
        // Once unregistered, no Fire can wake the multi handle the caller is about to free.
        for (const auto& signal : signals_) {
            std::lock_guard<std::mutex> guard(signal->lock_);
            auto& waiting = signal->waiting_;
            for (size_t i = 0; i < waiting.size(); ++i)
                if (waiting[i] == multi_) {
                    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
    }
    TransferAborts(const TransferAborts&) = delete;
    TransferAborts& operator=(const TransferAborts&) = delete;
    bool fired() const {
        for (const auto& signal : signals_)
            if (signal->fired()) return true;
        return false;
    }

  private:
    const AbortSignals& signals_;
    CURLM* multi_;
};

void AbortSignal::Fire() {
    std::lock_guard<std::mutex> guard(lock_);
    fired_ = true;
    for (void* multi : waiting_)
        curl_multi_wakeup(static_cast<CURLM*>(multi));
}

bool IsValidHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    if (host.front() == '[') {
        if (host.size() < 4 || host.back() != ']') return false;
        for (size_t i = 1; i + 1 < host.size(); ++i) {
            char c = host[i];
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
        }
        return true;
    }
    for (char c : host) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_')) return false;
    }
    return host.front() != '.' && host.front() != '-';
}

DWORD NormalizeUrl(const char* text, std::string* method, std::string* url) {
    const char* end = TrimmedEnd(text);
    const char* p = text;
    *method = "GET";
    if (StartsWithIgnoringCase(p, "POST ")) {
        *method = "POST";
        p += 5;
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
    }
    size_t length = static_cast<size_t>(end - p);
    bool http = length >= 7 && _strnicmp(p, "http://", 7) == 0;
    bool https = length >= 8 && _strnicmp(p, "https://", 8) == 0;
    if (!http && !https) return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    url->clear();
    AppendEncoded(url, p, end);
    return ERROR_SUCCESS;
}

std::string NormalizePath(const char* path) {
    std::string out;
    if (!path || !*path) return "/";
    const char* end = TrimmedEnd(path);
    if (*path != '/') out.push_back('/');
    AppendEncoded(&out, path, end);
    return out;
}

DWORD Transfer(const RequestSetup& setup, Reply* reply, const AbortSignals& aborts) {
    std::call_once(g_curlInit, [] { g_curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    *reply = Reply();
    if (!g_curlReady) return ERROR_INTERNET_INTERNAL_ERROR;
    CURL* curl = curl_easy_init();
    if (!curl) return ERROR_INTERNET_INTERNAL_ERROR;

    TransferState state;
    state.reply = reply;
    state.limit = setup.timeouts.replyLimit;
    state.head = setup.timeouts.replyHead;
    // The receive time-out bounds the whole transfer, so a server that drips its reply cannot
    // hold the caller longer than one that says nothing.
    const long totalMs = setup.timeouts.receiveMs ? static_cast<long>(setup.timeouts.receiveMs) : 1;
    const long connectMs = setup.timeouts.connectMs && static_cast<long>(setup.timeouts.connectMs) < totalMs
                               ? static_cast<long>(setup.timeouts.connectMs)
                               : totalMs;

    curl_slist* headers = nullptr;
    for (const std::string& h : setup.headers)
        headers = curl_slist_append(headers, h.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, setup.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, setup.agent.c_str());
    // A configured proxy is used for other hosts only: loopback is always reached directly.
    std::string noProxy = "localhost,127.0.0.1,::1";
    if (const char* env = std::getenv("no_proxy") ? std::getenv("no_proxy") : std::getenv("NO_PROXY"))
        if (*env) noProxy = std::string(env) + "," + noProxy;
    curl_easy_setopt(curl, CURLOPT_NOPROXY, setup.direct ? "*" : noProxy.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    if (setup.http10) curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    // A length announced past the limit is refused before any of the body is read; a caller that
    // reads a head only reads it whatever length comes.
    if (!state.head) curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(state.limit));
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (setup.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(setup.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, setup.body.data());
    } else if (setup.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (setup.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, setup.method.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);

    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);

    // Run through a multi handle, so that a close of one of the transfer's handles on another
    // thread can wake the wait and end the transfer at once.
    CURLcode code = CURLE_OK;
    bool cancelled = false;
    CURLM* multi = curl_multi_init();
    if (!multi || curl_multi_add_handle(multi, curl) != CURLM_OK) {
        code = CURLE_OUT_OF_MEMORY;
    } else {
        {
            TransferAborts watch(aborts, multi);
            int running = 1;
            while (!(cancelled = watch.fired())) {
                if (curl_multi_perform(multi, &running) != CURLM_OK) {
                    code = CURLE_RECV_ERROR;
                    break;
                }
                if (!running) {
                    int left = 0;
                    CURLMsg* done = curl_multi_info_read(multi, &left);
                    code = done && done->msg == CURLMSG_DONE ? done->data.result : CURLE_RECV_ERROR;
                    break;
                }
                // Wakes on the sockets, on libcurl's own timers and on a fired signal.
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            }
        }
        curl_multi_remove_handle(multi, curl);
    }
    if (multi) curl_multi_cleanup(multi);
    DWORD error = cancelled ? ERROR_INTERNET_OPERATION_CANCELLED : ErrorFromCurl(code, state);
    curl_off_t connectedAt = 0;
    const long long got = static_cast<long long>(state.headerBytes + reply->body.size());
    if (!cancelled && code == CURLE_OPERATION_TIMEDOUT) {
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectedAt);
        // A connection that was never made is a host that cannot be reached, as WinInet has it.
        if (connectedAt == 0 && got == 0) error = ERROR_INTERNET_CANNOT_CONNECT;
    }
    if (error == ERROR_SUCCESS) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply->status);
        t_lastDetail.clear();
    } else if (cancelled) {
        t_lastDetail = "the handle was closed while the transfer ran";
    } else if (state.tooLarge) {
        t_lastDetail = "reply longer than " + std::to_string(state.limit) + " bytes";
    } else if (state.headerFlood) {
        t_lastDetail = "reply headers longer than " + std::to_string(kMaxHeaderBytes) + " bytes";
    } else if (code == CURLE_OUT_OF_MEMORY) {
        t_lastDetail = "a reply header line too long to keep";
    } else if (code == CURLE_TOO_MANY_REDIRECTS) {
        t_lastDetail = "more than 5 redirects";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        // Whether anything came tells a host that is down from one that stalls or drips.
        if (connectedAt == 0 && got == 0)
            t_lastDetail = "no connection within " + std::to_string(totalMs) + " ms";
        else if (got == 0)
            t_lastDetail = "connected, no byte of the answer within " + std::to_string(totalMs) + " ms";
        else
            t_lastDetail = "connected, the answer stopped after " + std::to_string(got) + " bytes (" +
                           std::to_string(totalMs) + " ms)";
    } else {
        t_lastDetail = detail[0] ? detail : curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (error != ERROR_SUCCESS) *reply = Reply();
    return error;
}

const std::string& LastTransferDetail() {
    return t_lastDetail;
}

} // namespace plat::http
