// What the clan web pages share: the page address with its encoded values, the page's kind and
// trace, and the run of one page (fetch, trace, result code).
#pragma once

#include "clan/web/clan_web_client.h"

#include <cstring>
#include <string>

namespace web_page {

// Appends text percent-encoded: everything but letters, digits and "-._~".
void AppendValue(std::string* out, const char* text);

// A page address: "http://<host>/<path>" and its query pairs, in the order they are added.
class PageUrl {
  public:
    PageUrl(const char* host, const char* path) : text_("http://") {
        text_ += host ? host : "";
        text_ += '/';
        text_ += path;
    }
    PageUrl& Text(const char* key, const char* value) {
        Key(key);
        AppendValue(&text_, value);
        return *this;
    }
    PageUrl& Number(const char* key, int value) {
        Key(key);
        text_ += std::to_string(value);
        return *this;
    }
    // "key=value" pairs joined by "&" (the chief menu's banish list): each key as given, each
    // value encoded. The menu sends its names percent-encoded: a value's "%" and two hex digits
    // are read back first, so that a name is encoded once. A pair ends only at an "&" that starts
    // another "clwon<digits>=" key, so an "&" inside a raw name stays in its value.
    PageUrl& Pairs(const char* pairs) {
        const char* p = pairs ? pairs : "";
        while (*p) {
            const char* equals = std::strchr(p, '=');
            if (!equals) break;
            const char* end = equals + 1;
            while (*end && !StartsPair(end))
                ++end;
            Key(std::string(p, static_cast<size_t>(equals - p)).c_str());
            AppendValue(&text_, Decoded(equals + 1, end).c_str());
            p = *end ? end + 1 : end;
        }
        return *this;
    }
    const std::string& str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }

  private:
    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    static std::string Decoded(const char* p, const char* end) {
        std::string out;
        while (p < end) {
            if (*p == '%' && end - p >= 3 && Hex(p[1]) >= 0 && Hex(p[2]) >= 0) {
                out += static_cast<char>(Hex(p[1]) * 16 + Hex(p[2]));
                p += 3;
            } else {
                out += *p++;
            }
        }
        return out;
    }
    static bool StartsPair(const char* p) {
        if (std::strncmp(p, "&clwon", 6) != 0) return false;
        p += 6;
        if (*p < '0' || *p > '9') return false;
        while (*p >= '0' && *p <= '9')
            ++p;
        return *p == '=';
    }
    void Key(const char* key) {
        text_ += first_ ? '?' : '&';
        first_ = false;
        text_ += key;
        text_ += '=';
    }
    std::string text_;
    bool first_ = true;
};

enum PageKind { KIND_A, KIND_B };
enum PageTrace { TRACE_NONE, TRACE_PLAIN, TRACE_WITH_RESULT };

struct PageInfo {
    const char* name; // as the trace names it
    const char* key;
    PageKind kind;
    PageTrace trace;
    bool noTimeout;
};

// The page trace of what was sent (tickets masked) and what came back.
void TraceSent(const PageInfo& page, const std::string& url, int fetch);
void TraceReceived(const PageInfo& page, const char* reply);
// A kind A page reads its key unless the transport failed outright: a partial reply of the last
// try may still hold it.
int ReadKindA(const PageInfo& page, int fetch, const char* reply);
// Copies a reply into the caller's field, cut to fit; true when it had to be cut.
bool StoreReply(const char* reply, char* out, int outSize);
// Fetches a text page and reads its key by its kind; the reply stays in `reply`.
int RunPage(WebDBClient& client, const PageInfo& page, const PageUrl& url, char* reply);
// The same for a page that keeps no reply.
int RunPage(WebDBClient& client, const PageInfo& page, const PageUrl& url);

} // namespace web_page
