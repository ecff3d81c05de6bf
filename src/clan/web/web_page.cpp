// The run of one clan web page: its fetches, its trace and its result code.
#include "clan/web/web_page.h"

#include "win32.h"

int WebDBClient::FetchPage(const char* url, char* reply, bool noTimeout) {
    int fetch = WEB_INCOMPLETE;
    for (int i = 0; i < WEB_PAGE_TRIES && fetch == WEB_INCOMPLETE; ++i)
        fetch = noTimeout ? HttpGetNoTimeout(url, reply) : HttpGet(url, reply);
    return fetch;
}

namespace web_page {

void AppendValue(std::string* out, const char* text) {
    static const char HEX[] = "0123456789ABCDEF";
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out->push_back(static_cast<char>(c));
        } else {
            out->push_back('%');
            out->push_back(HEX[c >> 4]);
            out->push_back(HEX[c & 15]);
        }
    }
}

void TraceSent(const PageInfo& page, const std::string& url, int fetch) {
    // Mend: the sent line wrote the account's session ticket into a plain file left in the game
    // folder, where anyone who reads the file can act as the player towards the clan web service;
    // the ticket's value is shown as "***".
    std::string masked(url.size() + 64, '\0');
    MaskTicketsForTrace(url.c_str(), masked.data(), static_cast<int>(masked.size()));
    const int length = static_cast<int>(url.size());
    if (page.trace == TRACE_WITH_RESULT)
        WriteWebLog("%s() 보낸것 길이 : %d(ret_chk %d) 내용 : %s ", page.name, length, fetch, masked.c_str());
    else
        WriteWebLog("%s() 보낸것 길이 : %d 내용 : %s ", page.name, length, masked.c_str());
}

void TraceReceived(const PageInfo& page, const char* reply) {
    WriteWebLog("%s() 받은것 길이 : %d 내용 : %s ", page.name, static_cast<int>(std::strlen(reply)), reply);
}

int ReadKindA(const PageInfo& page, int fetch, const char* reply) {
    if (fetch >= WEB_NO_SOCKET_LAYER && fetch <= WEB_NO_ANSWER) return fetch;
    return WebDBClient::ReadNumber(page.key, reply);
}

bool StoreReply(const char* reply, char* out, int outSize) {
    if (!out || outSize <= 0) return false;
    const size_t length = std::strlen(reply);
    const size_t n = length < static_cast<size_t>(outSize) ? length : static_cast<size_t>(outSize - 1);
    std::memcpy(out, reply, n);
    out[n] = 0;
    return n < length;
}

int RunPage(WebDBClient& client, const PageInfo& page, const PageUrl& url, char* reply) {
    const int fetch = client.FetchPage(url.c_str(), reply, page.noTimeout);
    if (page.trace != TRACE_NONE) {
        TraceSent(page, url.str(), fetch);
        TraceReceived(page, reply);
    }
    if (page.kind == KIND_A) return ReadKindA(page, fetch, reply);
    return fetch == WEB_FETCHED ? WebDBClient::ReadNumber(page.key, reply) : fetch;
}

int RunPage(WebDBClient& client, const PageInfo& page, const PageUrl& url) {
    char reply[WEB_PAGE_REPLY_SIZE];
    return RunPage(client, page, url, reply);
}

} // namespace web_page
