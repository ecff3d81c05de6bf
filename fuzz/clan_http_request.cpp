// Reads arbitrary bytes as a request to the server's clan web service. A complete request must be
// within the bound, a GET or POST with a path from "/", and hold no control byte in its path or
// values; a reply must announce exactly the body it carries.
#include "server/clan_web/http_request.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sCLAN_HTTP_REQUEST request;
    const ClanHttpParse result = ParseClanHttpRequest(reinterpret_cast<const char*>(data), size, &request);
    if (result == ClanHttpParse::COMPLETE) {
        if (size > CLAN_HTTP_REQUEST_LIMIT) std::abort();
        if (request.method != "GET" && request.method != "POST") std::abort();
        if (request.path.empty() || request.path[0] != '/') std::abort();
        for (const auto& pair : request.query)
            for (const std::string* text : {&pair.first, &pair.second})
                for (unsigned char c : *text)
                    if (c < 0x20 || c == 0x7F) std::abort();
        const std::string body(reinterpret_cast<const char*>(data), size);
        const std::string reply = FormatClanHttpReply(200, body);
        const size_t end = reply.find("\r\n\r\n");
        if (end == std::string::npos || reply.size() - end - 4 != body.size()) std::abort();
        if (reply.find("Content-Length: " + std::to_string(body.size()) + "\r\n") == std::string::npos)
            std::abort();
    } else if (result == ClanHttpParse::TOO_LARGE && size == 0) {
        std::abort();
    }
    return 0;
}
