// The two readers of the clan web service's key-and-value replies. A reply is outside input: it
// is only searched and copied within its terminator and the destination's size.
#include "clan/web/clan_web_client.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

bool IsReplySpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The text after the first occurrence of key and the white space that follows it; null when the
// key is not in the text.
const char* AfterKey(const char* key, const char* text) {
    if (!key || !text) return nullptr;
    const char* found = std::strstr(text, key);
    if (!found) return nullptr;
    const char* p = found + std::strlen(key);
    while (IsReplySpace(*p))
        ++p;
    return p;
}

} // namespace

int WebDBClient::ReadNumber(const char* key, const char* text) {
    const char* p = AfterKey(key, text);
    if (!p) return WEB_KEY_MISSING;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return WEB_NO_NUMBER;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= INT_MAX) value = value * 10 + (*p - '0');
    // A number past the int range reads as the nearest end of it.
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int ReplyParser::GetString(const char* key, const char* text, char* out, int outSize) {
    const char* p = AfterKey(key, text);
    if (!p) return WEB_KEY_MISSING;
    if (!*p || !out || outSize <= 0) return WEB_NO_NUMBER;
    int n = 0;
    while (p[n] && !IsReplySpace(p[n]) && n < outSize - 1)
        ++n;
    std::memcpy(out, p, static_cast<size_t>(n));
    out[n] = 0;
    return WEB_NO_NUMBER;
}
