// The clan web service's request reader and reply writer.
#include "server/clan_web/http_request.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// The Content-Length of the header lines (between the request line and the blank line): 0 when
// there is none, -1 when it is not a plain decimal number or is given twice.
long long ContentLength(const std::string& head) {
    long long length = 0;
    bool seen = false;
    // The search starts at the first line break, so the request line is never taken for a header.
    // The head was cut before its blank line, so the last header has no line break behind it: end
    // is then npos and the loop stops after that line.
    size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
        const size_t start = at + 2;
        const size_t end = head.find("\r\n", start);
        const std::string line =
            head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        at = end;
        const size_t colon = line.find(':');
        // strncasecmp compares only as many characters as stand before the colon, so a shorter
        // name such as "Content" would match too; the length test leaves just the full name.
        if (colon == std::string::npos || strncasecmp(line.c_str(), "Content-Length", colon) != 0 ||
            colon != std::strlen("Content-Length"))
            continue;
        if (seen) return -1;
        seen = true;
        size_t p = colon + 1;
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        if (p == line.size()) return -1;
        for (; p < line.size() && line[p] != ' ' && line[p] != '\t'; ++p) {
            if (line[p] < '0' || line[p] > '9') return -1;
            length = length * 10 + (line[p] - '0');
            // Stopping at the first value past the limit keeps the sum from overflowing however
            // many digits come: for 99999 the fourth digit gives 9999, and 8193 is returned, which
            // the caller answers with TOO_LARGE.
            if (length > static_cast<long long>(CLAN_HTTP_REQUEST_LIMIT))
                return static_cast<long long>(CLAN_HTTP_REQUEST_LIMIT) + 1;
        }
    }
    return length;
}

// Pairs are split at "&" and "=" before decoding, so an escaped %26 or %3D stays part of its key
// or value. Empty pairs are skipped and a key without "=" gets an empty value: "a=1&&b" gives a as
// "1" and b as "". False at the first bad escape, with the pairs read before it left in out.
bool ParseQuery(const std::string& text, std::map<std::string, std::string>* out) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            std::string key, value;
            if (!DecodeClanUrlText(pair.substr(0, equals), &key)) return false;
            if (equals != std::string::npos && !DecodeClanUrlText(pair.substr(equals + 1), &value))
                return false;
            out->emplace(key, value);
        }
        start = end + 1;
    }
    return true;
}

} // namespace

// A "+" stays a plus sign, and bytes from 0x80 up pass through. After a false return out holds the
// part decoded so far.
bool DecodeClanUrlText(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size()) return false;
            const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) return false;
            c = static_cast<unsigned char>(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, so %00 or %0A is refused just as the raw byte is.
        if (IsControl(c)) return false;
        out->push_back(static_cast<char>(c));
    }
    return true;
}

ClanHttpParse ParseClanHttpRequest(const char* data, size_t size, sCLAN_HTTP_REQUEST* out) {
    if (size > CLAN_HTTP_REQUEST_LIMIT) return ClanHttpParse::TOO_LARGE;
    const std::string text(data, size);
    const size_t headEnd = text.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
        // A request line must come first: a peer that sends something else is told at once.
        const size_t firstSpace = text.find(' ');
        if (firstSpace != std::string::npos && text.compare(0, firstSpace, "GET") != 0 &&
            text.compare(0, firstSpace, "POST") != 0)
            return ClanHttpParse::MALFORMED;
        if (text.find('\0') != std::string::npos) return ClanHttpParse::MALFORMED;
        // A full buffer without the blank line cannot be completed within the limit, so waiting
        // for more would be pointless.
        return size == CLAN_HTTP_REQUEST_LIMIT ? ClanHttpParse::TOO_LARGE : ClanHttpParse::INCOMPLETE;
    }
    const std::string head = text.substr(0, headEnd);
    if (head.find('\0') != std::string::npos) return ClanHttpParse::MALFORMED;
    const long long body = ContentLength(head);
    if (body < 0) return ClanHttpParse::MALFORMED;
    // The 4 counts the two line breaks that end the head. ContentLength returns at most 8193, so
    // the sum cannot wrap.
    if (headEnd + 4 + static_cast<unsigned long long>(body) > CLAN_HTTP_REQUEST_LIMIT)
        return ClanHttpParse::TOO_LARGE;
    // The body is only waited for: its bytes are not kept in the request, and bytes after it are
    // ignored.
    if (size < headEnd + 4 + static_cast<size_t>(body)) return ClanHttpParse::INCOMPLETE;

    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const size_t a = line.find(' ');
    const size_t b = a == std::string::npos ? std::string::npos : line.find(' ', a + 1);
    if (b == std::string::npos || line.find(' ', b + 1) != std::string::npos) return ClanHttpParse::MALFORMED;
    const std::string method = line.substr(0, a);
    const std::string target = line.substr(a + 1, b - a - 1);
    const std::string version = line.substr(b + 1);
    if ((method != "GET" && method != "POST") || (version != "HTTP/1.0" && version != "HTTP/1.1"))
        return ClanHttpParse::MALFORMED;
    if (target.empty() || target[0] != '/') return ClanHttpParse::MALFORMED;
    for (unsigned char c : target)
        if (IsControl(c) || c >= 0x80) return ClanHttpParse::MALFORMED;
    const size_t question = target.find('?');
    // Filled here and moved to out only at the end, so a malformed request leaves out untouched.
    sCLAN_HTTP_REQUEST request;
    request.method = method;
    // The target is split at its first raw "?" before decoding, so an escaped %3F stays in the
    // path.
    if (!DecodeClanUrlText(target.substr(0, question), &request.path)) return ClanHttpParse::MALFORMED;
    if (question != std::string::npos && !ParseQuery(target.substr(question + 1), &request.query))
        return ClanHttpParse::MALFORMED;
    *out = std::move(request);
    return ClanHttpParse::COMPLETE;
}

std::string FormatClanHttpReply(int status, const std::string& body, const char* type) {
    const char* reason = status == 200   ? "OK"
                         : status == 400 ? "Bad Request"
                         : status == 404 ? "Not Found"
                         : status == 408 ? "Request Timeout"
                         : status == 413 ? "Payload Too Large"
                         : status == 503 ? "Service Unavailable"
                                         : "Error";
    // The length is the string's size in bytes, so a body holding NUL bytes is announced and sent
    // whole.
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
                        "\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n\r\n";
    reply += body;
    return reply;
}
