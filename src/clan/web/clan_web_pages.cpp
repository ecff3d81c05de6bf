// The pages of the clan web service: each builds its URL, fetches it (retrying an incomplete
// answer), traces what it sent and got, and reads its result code from the reply. Every value
// goes into the URL percent-encoded, so a name holding "&", "#" or "=" cannot change the request;
// paths and keys go as they are.
#include "clan/clan_module.h"
#include "clan/web/clan_web_client.h"
#include "clan/web/clan_web_service.h"
#include "win32.h"

#include <cstring>
#include <string>

namespace {

constexpr char CUT_TRACE[] = "isClanMember() 너무길어서 잘랐다.";

// Appends text percent-encoded: everything but letters, digits and "-._~".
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
    // "key=value" pairs joined by "&" (the leader menu's banish list): each key as given, each
    // value encoded. A pair ends only at an "&" that starts another "clwon<digits>=" key, so an
    // "&" inside a name stays in its value.
    PageUrl& Pairs(const char* pairs) {
        const char* p = pairs ? pairs : "";
        while (*p) {
            const char* equals = std::strchr(p, '=');
            if (!equals) break;
            const char* end = equals + 1;
            while (*end && !StartsPair(end))
                ++end;
            Key(std::string(p, static_cast<size_t>(equals - p)).c_str());
            AppendValue(&text_, std::string(equals + 1, static_cast<size_t>(end - equals - 1)).c_str());
            p = *end ? end + 1 : end;
        }
        return *this;
    }
    const std::string& str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }

  private:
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

void TraceSent(const PageInfo& page, const std::string& url, int fetch) {
    std::string masked(url.size() + 64, '\0');
    MaskTicketsForTrace(url.c_str(), masked.data(), static_cast<int>(masked.size()));
    const int length = static_cast<int>(url.size());
    if (page.trace == TRACE_WITH_RESULT)
        WriteWebLog("%s() 보낸것 길이 : %d(ret_chk %d) 내용 : %s ", page.name, length, fetch, masked.c_str());
    else
        WriteWebLog("%s() 보낸것 길이 : %d 내용 : %s ", page.name, length, masked.c_str());
}

// Copies a reply into the caller's field, cut to fit; true when it had to be cut.
bool StoreReply(const char* reply, char* out, int outSize) {
    if (!out || outSize <= 0) return false;
    const size_t length = std::strlen(reply);
    const size_t n = length < static_cast<size_t>(outSize) ? length : static_cast<size_t>(outSize - 1);
    std::memcpy(out, reply, n);
    out[n] = 0;
    return n < length;
}

// Whether an address is a plain http address on host: "http://", then exactly the host (with its
// port, as the client holds it) up to "/", "?", "#" or the end, with no user part.
bool IsOnHost(const char* url, const char* host) {
    if (!url || !host || !host[0] || _strnicmp(url, "http://", 7) != 0) return false;
    const char* authority = url + 7;
    const size_t length = std::strcspn(authority, "/?#");
    return length == std::strlen(host) && _strnicmp(authority, host, length) == 0 &&
           std::memchr(authority, '@', length) == nullptr;
}

} // namespace

int WebDBClient::FetchPage(const char* url, char* reply, bool noTimeout) {
    const int tries = pageTries_ ? pageTries_ : WEB_PAGE_TRIES;
    int fetch = WEB_INCOMPLETE;
    for (int i = 0; i < tries && fetch == WEB_INCOMPLETE; ++i)
        fetch = noTimeout ? HttpGetNoTimeout(url, reply) : HttpGet(url, reply);
    return fetch;
}

namespace {

void TraceReceived(const PageInfo& page, const char* reply) {
    WriteWebLog("%s() 받은것 길이 : %d 내용 : %s ", page.name, static_cast<int>(std::strlen(reply)), reply);
}

// A kind A page reads its key unless the transport failed outright: a partial reply of the last
// try may still hold it.
int ReadKindA(const PageInfo& page, int fetch, const char* reply) {
    if (fetch >= WEB_NO_SOCKET_LAYER && fetch <= WEB_NO_ANSWER) return fetch;
    return WebDBClient::ReadNumber(page.key, reply);
}

// Fetches a text page and reads its key by its kind; the reply stays in `reply`.
int RunPage(WebDBClient& client, const PageInfo& page, const PageUrl& url, char* reply) {
    const int fetch = client.FetchPage(url.c_str(), reply, page.noTimeout);
    if (page.trace != TRACE_NONE) {
        TraceSent(page, url.str(), fetch);
        TraceReceived(page, reply);
    }
    if (page.kind == KIND_A) return ReadKindA(page, fetch, reply);
    return fetch == WEB_FETCHED ? WebDBClient::ReadNumber(page.key, reply) : fetch;
}

// The same for a page that keeps no reply.
int RunPage(WebDBClient& client, const PageInfo& page, const PageUrl& url) {
    char reply[WEB_PAGE_REPLY_SIZE];
    return RunPage(client, page, url, reply);
}

} // namespace

int WebDBClient::isClanMember(const char* userId, const char* server, const char* chaName, char* out,
                              int outSize) {
    static const PageInfo page = {"isClanMember", "Code=", KIND_B, TRACE_PLAIN, false};
    PageUrl url(host, "ServerMain/isClanMember.asp");
    url.Text("userid", userId)
        .Text("gserver", server)
        .Text("chname", chaName)
        .Number("ticket", ClanWebTicket);
    char reply[WEB_PAGE_REPLY_SIZE];
    const int code = RunPage(*this, page, url, reply);
    if (code >= 0 && code <= 5 && StoreReply(reply, out, outSize)) WriteWebLog("%s", CUT_TRACE);
    return code;
}

int WebDBClient::isClanMemberOnSavedHost(const char* userId, const char* server, const char* chaName,
                                         char* out, int outSize) {
    std::memcpy(host, savedHost, sizeof host);
    host[sizeof host - 1] = 0;
    port = savedPort;
    // The record restore waits on this on the main thread: no host, no request; else one short try.
    if (!host[0]) return WEB_CANNOT_CONNECT;
    pageTries_ = 1;
    pageTimeoutMs_ = WEB_RESTORE_TIMEOUT_MS;
    const int code = isClanMember(userId, server, chaName, out, outSize);
    pageTries_ = 0;
    pageTimeoutMs_ = 0;
    return code;
}

int WebDBClient::makeClan(const char* userId, const char* server, const char* chaName, const char* clanName,
                          const char* explanation, int chtype, int lv, char* out, int outSize) {
    static const PageInfo page = {"makeClan", "Code=", KIND_A, TRACE_PLAIN, true};
    PageUrl url(imageHost, "Clan/clanInsert.aspx");
    url.Text("userid", userId).Text("gserver", server).Text("chname", chaName).Text("clName", clanName);
    url.Text("expl", explanation).Number("ticket", ClanWebTicket).Number("chtype", chtype).Number("lv", lv);
    char reply[WEB_PAGE_REPLY_SIZE];
    const int code = RunPage(*this, page, url, reply);
    if (code == 1) StoreReply(reply, out, outSize);
    return code;
}

int WebDBClient::joinClanMember(const char* userId, const char* server, const char* chaName,
                                const char* clanName, const char* clwon, const char* clwonUserid, int lv,
                                int chtype, int chlv, const char* chipflag) {
    static const PageInfo page = {"joinClanMember", "Code=", KIND_B, TRACE_PLAIN, false};
    PageUrl url(host, "ServerMain/clanInsertClanWon.asp");
    url.Text("userid", userId).Text("gserver", server).Text("chname", chaName).Text("clName", clanName);
    url.Text("clwon", clwon)
        .Text("clwonUserid", clwonUserid)
        .Number("lv", lv)
        .Number("ticket", ClanWebTicket);
    url.Number("chtype", chtype).Number("chlv", chlv).Text("chipflag", chipflag);
    return RunPage(*this, page, url);
}

int WebDBClient::read_ClanData(const char* userId, const char* server, const char* chaName, char* out,
                               int outSize) {
    static const PageInfo page = {"read_ClanData", "Code=", KIND_A, TRACE_PLAIN, false};
    PageUrl url(host, "ServerMain/GetAllMyClanMember.asp");
    url.Text("userid", userId)
        .Text("gserver", server)
        .Text("chname", chaName)
        .Number("ticket", ClanWebTicket);
    char reply[WEB_PAGE_REPLY_SIZE];
    const int code = RunPage(*this, page, url, reply);
    if (code == 1 || code == 100) StoreReply(reply, out, outSize);
    return code;
}

int WebDBClient::RemoveClan(const char* userId, const char* server, const char* chaName,
                            const char* clanName) {
    static const PageInfo page = {"RemoveClan", "Code=", KIND_A, TRACE_NONE, false};
    PageUrl url(host, "ServerMain/clanRemove.asp");
    url.Text("userid", userId).Text("gserver", server).Text("chname", chaName).Text("clName", clanName);
    url.Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

int WebDBClient::Banishiment(const char* userId, const char* server, const char* chaName,
                             const char* clanName, const char* fragment) {
    static const PageInfo page = {"Banishiment", "Code=", KIND_A, TRACE_WITH_RESULT, false};
    PageUrl url(host, "ServerMain/clanWonRelease.asp");
    url.Text("userid", userId).Text("gserver", server).Text("chname", chaName).Text("clName", clanName);
    url.Pairs(fragment).Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

int WebDBClient::WarhouseRight(const char* clanName, const char* rights) {
    static const PageInfo page = {"WarhouseRight", "account=", KIND_A, TRACE_NONE, false};
    PageUrl url(host, "qalvem/clan_WarehouseRight.php");
    url.Text("clName", clanName).Text("whRight", rights).Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

int WebDBClient::updateFlag(const char* clanName) {
    static const PageInfo page = {"updateFlag", "account=", KIND_A, TRACE_NONE, false};
    PageUrl url(host, "qalvem/updateFlag.php");
    url.Text("clName", clanName).Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

int WebDBClient::Secession(const char* userId, const char* server, const char* chaName,
                           const char* clanName) {
    static const PageInfo page = {"Secession", "Code=", KIND_A, TRACE_NONE, false};
    PageUrl url(host, "ServerMain/clanWonSelfLeave.asp");
    url.Text("userid", userId).Text("gserver", server).Text("chname", chaName).Text("clName", clanName);
    url.Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

int WebDBClient::isCheckClanJang(const char* userId, const char* server) {
    static const PageInfo page = {"isCheckClanJang", "Code=", KIND_B, TRACE_WITH_RESULT, false};
    PageUrl url(host, "ServerMain/isCheckClanJang.asp");
    url.Text("userid", userId).Text("gserver", server).Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

int WebDBClient::isCheckClanName(const char* clanName, const char* server) {
    static const PageInfo page = {"isCheckClanName", "Code=", KIND_B, TRACE_PLAIN, false};
    PageUrl url(host, "ServerMain/isCheckClanName.asp");
    url.Text("ClName", clanName).Text("gserver", server).Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

namespace {

// isPFlag and CheckKFlag: one query with the flag under its own key; both trace as "isPFlag".
int FlagPage(WebDBClient& client, const char* path, const char* flagKey, const char* userId,
             const char* clanName, const char* chaName, const char* server, const char* flag,
             const char* gubun) {
    static const PageInfo page = {"isPFlag", "Code=", KIND_A, TRACE_PLAIN, false};
    PageUrl url(client.host, path);
    url.Text("userid", userId).Text("clName", clanName).Text("chName", chaName).Text("gserver", server);
    url.Text(flagKey, flag).Text("Gubun", gubun).Number("ticket", ClanWebTicket);
    return RunPage(client, page, url);
}

// The sub-chief pages send the sub-chief ticket in place of the account's.
int SubChiefPage(WebDBClient& client, const PageInfo& page, const char* path, const char* server,
                 const char* chaName) {
    PageUrl url(client.host, path);
    url.Text("chname", chaName).Text("gserver", server).Number("ticket", client.subChiefTicket);
    return RunPage(client, page, url);
}

} // namespace

int WebDBClient::isPFlag(const char* userId, const char* clanName, const char* chaName, const char* server,
                         const char* flag, const char* gubun) {
    return FlagPage(*this, "ServerMain/isPFlag.asp", "PFlag", userId, clanName, chaName, server, flag, gubun);
}

int WebDBClient::CheckKFlag(const char* userId, const char* clanName, const char* chaName, const char* server,
                            const char* flag, const char* gubun) {
    return FlagPage(*this, "ServerMain/isKflag.asp", "KFlag", userId, clanName, chaName, server, flag, gubun);
}

int WebDBClient::ReadClanInfo(const char* markNumber, char* out, int outSize) {
    static const PageInfo page = {"ReadClanInfo", "Code=", KIND_B, TRACE_PLAIN, false};
    PageUrl url(host, "ServerMain/isCheckClanNum.asp");
    url.Text("num", markNumber).Number("ticket", ClanWebTicket);
    char reply[WEB_PAGE_REPLY_SIZE];
    const int code = RunPage(*this, page, url, reply);
    if (code == 1) StoreReply(reply, out, outSize);
    return code;
}

int WebDBClient::ReadNotice(const char* userId, const char* chaName, const char* server, char* out,
                            int outSize) {
    static const PageInfo page = {"ReadNotice", "Code=", KIND_A, TRACE_WITH_RESULT, true};
    // The address comes from a game-server message: the user id and ticket go only to the clan
    // web service's own hosts.
    char address[NOTICE_URL_SIZE];
    std::memcpy(address, noticeUrl, sizeof address);
    address[sizeof address - 1] = 0;
    if (!IsOnHost(address, host) && !IsOnHost(address, imageHost)) return WEB_CANNOT_CONNECT;
    std::string text(address);
    text += "?userid=";
    AppendValue(&text, userId);
    text += "&gserver=";
    AppendValue(&text, server);
    text += "&chname=";
    AppendValue(&text, chaName);
    text += "&ticket=" + std::to_string(ClanWebTicket) + "\r\n\r\n\r\n";
    char reply[WEB_PAGE_REPLY_SIZE];
    const int fetch = FetchPage(text.c_str(), reply, page.noTimeout);
    TraceSent(page, text, fetch);
    TraceReceived(page, reply);
    const int code = ReadKindA(page, fetch, reply);
    if (code == 1) StoreReply(reply, out, outSize);
    return code;
}

int WebDBClient::LeaveClan(const char* clanName, const char* chaName, const char* server) {
    static const PageInfo page = {"LeaveClan", "Code=", KIND_A, TRACE_PLAIN, false};
    PageUrl url(host, "ServerMain/clanChipChange.asp");
    url.Text("chname", chaName)
        .Text("gserver", server)
        .Text("clName", clanName)
        .Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

int WebDBClient::AppointSubChip(const char* server, const char* chaName) {
    static const PageInfo page = {"AppointSubChip", "Code=", KIND_A, TRACE_PLAIN, false};
    return SubChiefPage(*this, page, "ServerMain/ClanSubChipUpdate.asp", server, chaName);
}

int WebDBClient::ReleaseSubChip(const char* server, const char* chaName) {
    static const PageInfo page = {"ReleaseSubChip", "Code=", KIND_A, TRACE_PLAIN, false};
    return SubChiefPage(*this, page, "ServerMain/ClanSubChipRelease.asp", server, chaName);
}

int WebDBClient::GetWavFile(const char* name) {
    static const PageInfo page = {"GetWavFile", "Code=", KIND_A, TRACE_PLAIN, false};
    char soundHost[WEB_HOST_SIZE];
    ReadNpcSoundHost(soundHost, sizeof soundHost);
    std::string text = std::string("http://") + soundHost + "/NPCSound/";
    AppendValue(&text, name);
    text += ".yul";
    char reply[WEB_PAGE_REPLY_SIZE];
    const int fetch = FetchPage(text.c_str(), reply, page.noTimeout);
    TraceSent(page, text, fetch);
    TraceReceived(page, reply);
    return ReadKindA(page, fetch, reply);
}

int WebDBClient::CheckClanMemberName(const char* server, const char* name) {
    static const PageInfo page = {"CheckClanMemberName", "Code=", KIND_B, TRACE_NONE, false};
    PageUrl url(host, "ServerMain/isCheckClanwon.asp");
    url.Text("gserver", server).Text("clwon", name);
    char reply[WEB_PAGE_REPLY_SIZE];
    const int fetch = FetchPage(url.c_str(), reply, page.noTimeout);
    if (std::strlen(reply) >= WEB_STORED_REPLY_SIZE) {
        reply[WEB_STORED_REPLY_SIZE - 1] = 0;
        WriteWebLog("%s", CUT_TRACE);
    }
    return fetch == WEB_FETCHED ? ReadNumber(page.key, reply) : fetch;
}

int WebDBClient::Sod2Info(const char* userId, const char* chaName, const char* server, int index, char* out,
                          int outSize) {
    if (!out || outSize < 2) return 0;
    std::memset(out, 0, outSize < 4 ? static_cast<size_t>(outSize) : 4u);
    PageUrl url(host, "servermain/sod2info.asp");
    url.Text("userid", userId).Text("chname", chaName).Text("gserver", server).Number("index", index);
    int read = 0;
    for (int i = 0; i < WEB_BINARY_TRIES; ++i)
        if (HttpGetBinary(url.c_str(), out, outSize, &read, this)) break;
    return 0;
}
