// The clan web service's side of HTTP: a request read from the bytes a peer sent (bounded, GET or
// POST, its path and query pairs percent-decoded) and the reply put into bytes, always with its
// Content-Length, since the game's web client reads exactly that many.
#pragma once

#include <cstddef>
#include <map>
#include <string>

// The most a request may hold, its request line, headers and body together. The longest the game
// sends is a mark upload chunk: 4,096 hex digits in the query.
constexpr size_t CLAN_HTTP_REQUEST_LIMIT = 8192;

enum class ClanHttpParse {
    INCOMPLETE, // more bytes may complete it
    COMPLETE,
    MALFORMED,
    TOO_LARGE,
};

struct sCLAN_HTTP_REQUEST {
    std::string method;                       // "GET" or "POST"
    std::string path;                         // decoded, from its first "/", without the query
    std::map<std::string, std::string> query; // decoded values; a key given twice keeps its first
};

// Reads a request from the size bytes received so far. COMPLETE fills out; INCOMPLETE asks for
// more; a request over CLAN_HTTP_REQUEST_LIMIT (or announcing a body that would pass it) is
// TOO_LARGE; anything that is not a GET or POST of HTTP/1.0 or 1.1 with an absolute path,
// a path or query with a bad escape, a NUL or a control byte, is MALFORMED.
ClanHttpParse ParseClanHttpRequest(const char* data, size_t size, sCLAN_HTTP_REQUEST* out);

// Percent-decodes text ("%" and two hex digits); false for a "%" without two hex digits or a
// decoded NUL or control byte.
bool DecodeClanUrlText(const std::string& text, std::string* out);

// A whole reply: the status line, a plain-text (or bitmap) type, the Content-Length, the close.
std::string FormatClanHttpReply(int status, const std::string& body, const char* type = "text/plain");
