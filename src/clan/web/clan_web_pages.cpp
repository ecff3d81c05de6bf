// The pages of the clan web service: each builds its URL, fetches it (retrying an incomplete
// answer), traces what it sent and got, and reads its result code from the reply. Every value
// goes into the URL percent-encoded, so a name holding "&", "#" or "=" cannot change the request;
// paths and keys go as they are.
#include "clan/clan_module.h"
#include "clan/web/clan_web_client.h"
#include "clan/web/clan_web_service.h"
#include "clan/web/web_page.h"
#include "win32.h"

#include <cstring>
#include <string>

using namespace web_page;

namespace {

// Logged when a reply is cut to fit. CheckClanMemberName writes the same text, so a log line
// naming isClanMember() does not prove which of the two pages was cut.
constexpr char CUT_TRACE[] = "isClanMember() 너무길어서 잘랐다.";

} // namespace

// Hands back the page's code. out is filled for codes 0 to 5 and otherwise stays as the caller
// left it, so the code has to be checked before out is read.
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
    // The code test stands first because && stops there: with code 6 StoreReply never runs and
    // nothing is logged. Within the range, a true result from StoreReply is what writes the cut
    // notice.
    if (code >= 0 && code <= 5 && StoreReply(reply, out, outSize)) WriteWebLog("%s", CUT_TRACE);
    return code;
}

// Points the client itself at the saved host and then runs isClanMember. host and port are not put
// back afterwards, so later pages on this client go to the saved host too.
int WebDBClient::isClanMemberOnSavedHost(const char* userId, const char* server, const char* chaName,
                                         char* out, int outSize) {
    // Copies the whole field, terminator or not, so savedHost must be at least as large as host.
    std::memcpy(host, savedHost, sizeof host);
    // Ends the text even when savedHost filled its field to the last byte; the test for an empty
    // host and the URL building both read up to a terminator.
    host[sizeof host - 1] = 0;
    port = savedPort;
    // Without a saved host the address names none and cannot be opened.
    if (!host[0]) return WEB_CANNOT_CONNECT;
    // Mend: the record restore waits on this on the main thread, where the page's 300-second
    // receive time-out held the window, its close and the quit for up to seven times that; each
    // fetch here ends within WEB_RESTORE_TIMEOUT_MS.
    pageTimeoutMs_ = WEB_RESTORE_TIMEOUT_MS;
    const int code = isClanMember(userId, server, chaName, out, outSize);
    // The limit is a member that outlives the call, so it is cleared here to bind this one query.
    // The early return above happens before it is set and has nothing to undo.
    pageTimeoutMs_ = 0;
    return code;
}

// Goes to imageHost, unlike the other pages built with PageUrl, which use host. Note the order
// chtype, lv at the end: joinClanMember takes lv first, and swapped ints compile without a word.
int WebDBClient::makeClan(const char* userId, const char* server, const char* chaName, const char* clanName,
                          const char* explanation, int chtype, int lv, char* out, int outSize) {
    static const PageInfo page = {"makeClan", "Code=", KIND_A, TRACE_PLAIN, true};
    PageUrl url(imageHost, "Clan/clanInsert.aspx");
    url.Text("userid", userId).Text("gserver", server).Text("chname", chaName).Text("clName", clanName);
    url.Text("expl", explanation).Number("ticket", ClanWebTicket).Number("chtype", chtype).Number("lv", lv);
    char reply[WEB_PAGE_REPLY_SIZE];
    const int code = RunPage(*this, page, url, reply);
    // The reply is kept for code 1 alone. StoreReply's result is not looked at, so a cut reply
    // leaves no notice in the log here, unlike in isClanMember.
    if (code == 1) StoreReply(reply, out, outSize);
    return code;
}

// Carries two accounts and two names: userId and chaName go out as "userid" and "chname",
// clwonUserid and clwon under their own keys. All are plain strings, so the compiler will not
// catch a swapped pair.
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
    // Two codes, 1 and 100, come with a reply worth keeping; for any other the text is dropped and
    // out is not written.
    if (code == 1 || code == 100) StoreReply(reply, out, outSize);
    return code;
}

int WebDBClient::RemoveClan(const char* userId, const char* server, const char* chaName,
                            const char* clanName) {
    static const PageInfo page = {"RemoveClan", "Code=", KIND_A, TRACE_NONE, false};
    PageUrl url(host, "ServerMain/clanRemove.asp");
    url.Text("userid", userId).Text("gserver", server).Text("chname", chaName).Text("clName", clanName);
    // The ticket is read afresh on each call, so one set through SetClanWebHosts counts from the
    // next page built, without restarting the worker.
    url.Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

int WebDBClient::Banishiment(const char* userId, const char* server, const char* chaName,
                             const char* clanName, const char* fragment) {
    static const PageInfo page = {"Banishiment", "Code=", KIND_A, TRACE_WITH_RESULT, false};
    PageUrl url(host, "ServerMain/clanWonRelease.asp");
    url.Text("userid", userId).Text("gserver", server).Text("chname", chaName).Text("clName", clanName);
    // No key is named for fragment here, so it must bring its own keys along with its values; it
    // lands between the clan name and the ticket.
    url.Pairs(fragment).Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

// The result key is "account=" here and in updateFlag, where the other pages use "Code=". The
// query names the clan but no account, character or server.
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

// Sends the same values under the same keys as RemoveClan; the path alone tells the host which of
// the two is wanted, so a mixed-up path would still be a well-formed request.
int WebDBClient::Secession(const char* userId, const char* server, const char* chaName,
                           const char* clanName) {
    static const PageInfo page = {"Secession", "Code=", KIND_A, TRACE_NONE, false};
    PageUrl url(host, "ServerMain/clanWonSelfLeave.asp");
    url.Text("userid", userId).Text("gserver", server).Text("chname", chaName).Text("clName", clanName);
    url.Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

// Asks by account and server only; no character or clan name takes part in the question.
int WebDBClient::isCheckClanJang(const char* userId, const char* server) {
    static const PageInfo page = {"isCheckClanJang", "Code=", KIND_B, TRACE_WITH_RESULT, false};
    PageUrl url(host, "ServerMain/isCheckClanJang.asp");
    url.Text("userid", userId).Text("gserver", server).Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

int WebDBClient::isCheckClanName(const char* clanName, const char* server) {
    static const PageInfo page = {"isCheckClanName", "Code=", KIND_B, TRACE_PLAIN, false};
    PageUrl url(host, "ServerMain/isCheckClanName.asp");
    // The key is spelled "ClName" for this page, while the others send "clName"; keys go out
    // exactly as written.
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
    // StartClanWebService fills subChiefTicket before the pages run. It comes from "game.ini" and
    // must be exactly four digits there: "0042" gives 42, while "42" falls back to the default
    // ticket.
    url.Text("chname", chaName).Text("gserver", server).Number("ticket", client.subChiefTicket);
    return RunPage(client, page, url);
}

} // namespace

// The clan name comes before the character and server here, whereas most pages take server,
// character, clan. Six strings in a row give the compiler nothing to check, so callers must keep
// this order.
int WebDBClient::isPFlag(const char* userId, const char* clanName, const char* chaName, const char* server,
                         const char* flag, const char* gubun) {
    return FlagPage(*this, "ServerMain/isPFlag.asp", "PFlag", userId, clanName, chaName, server, flag, gubun);
}

// Same query as isPFlag apart from the path and the flag's key, so a change in FlagPage reaches
// both.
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

// noticeUrl is a complete address rather than a host, so PageUrl does not fit: the query is joined
// by hand, and fetching, tracing and reading the code are done here step by step instead of
// through RunPage.
int WebDBClient::ReadNotice(const char* userId, const char* chaName, const char* server, char* out,
                            int outSize) {
    static const PageInfo page = {"ReadNotice", "Code=", KIND_A, TRACE_WITH_RESULT, true};
    // The address is the game server's, as the clan web service's hosts are: it is fetched as
    // given (the transport speaks http and https only).
    char address[NOTICE_URL_SIZE];
    // The whole field is copied and then terminated, so the string built from it ends within the
    // buffer even if noticeUrl came without a terminator.
    std::memcpy(address, noticeUrl, sizeof address);
    address[sizeof address - 1] = 0;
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
    // Both traces run whatever the fetch gave, so failed fetches are logged too; fetch is then
    // passed to ReadKindA along with the reply.
    TraceSent(page, text, fetch);
    TraceReceived(page, reply);
    const int code = ReadKindA(page, fetch, reply);
    if (code == 1) StoreReply(reply, out, outSize);
    return code;
}

// Asks clanChipChange.asp, while clanWonSelfLeave.asp belongs to Secession; go by the path, not
// the name, when choosing between them. The arguments run clan, character, server, and no account
// is sent.
int WebDBClient::LeaveClan(const char* clanName, const char* chaName, const char* server) {
    static const PageInfo page = {"LeaveClan", "Code=", KIND_A, TRACE_PLAIN, false};
    PageUrl url(host, "ServerMain/clanChipChange.asp");
    url.Text("chname", chaName)
        .Text("gserver", server)
        .Text("clName", clanName)
        .Number("ticket", ClanWebTicket);
    return RunPage(*this, page, url);
}

// Passes its own PageInfo to the shared helper, so this page and ReleaseSubChip keep separate
// names, unlike the two flag pages.
int WebDBClient::AppointSubChip(const char* server, const char* chaName) {
    static const PageInfo page = {"AppointSubChip", "Code=", KIND_A, TRACE_PLAIN, false};
    return SubChiefPage(*this, page, "ServerMain/ClanSubChipUpdate.asp", server, chaName);
}

int WebDBClient::ReleaseSubChip(const char* server, const char* chaName) {
    static const PageInfo page = {"ReleaseSubChip", "Code=", KIND_A, TRACE_PLAIN, false};
    return SubChiefPage(*this, page, "ServerMain/ClanSubChipRelease.asp", server, chaName);
}

// Fetches from the sound host in "game.ini", not from the client's host. The caller gets only the
// number read after "Code="; the reply itself is dropped on return.
int WebDBClient::GetWavFile(const char* name) {
    static const PageInfo page = {"GetWavFile", "Code=", KIND_A, TRACE_PLAIN, false};
    char soundHost[WEB_HOST_SIZE];
    ReadNpcSoundHost(soundHost, sizeof soundHost);
    std::string text = std::string("http://") + soundHost + "/NPCSound/";
    // Only the name is encoded, and the ending is added after it, so name comes without one: "a b"
    // has its space encoded and then gets ".yul".
    AppendValue(&text, name);
    text += ".yul";
    char reply[WEB_PAGE_REPLY_SIZE];
    const int fetch = FetchPage(text.c_str(), reply, page.noTimeout);
    TraceSent(page, text, fetch);
    TraceReceived(page, reply);
    return ReadKindA(page, fetch, reply);
}

// Sends no ticket and does its own fetch and reading, because the reply is shortened between the
// two.
int WebDBClient::CheckClanMemberName(const char* server, const char* name) {
    static const PageInfo page = {"CheckClanMemberName", "Code=", KIND_B, TRACE_NONE, false};
    PageUrl url(host, "ServerMain/isCheckClanwon.asp");
    url.Text("gserver", server).Text("clwon", name);
    char reply[WEB_PAGE_REPLY_SIZE];
    const int fetch = FetchPage(url.c_str(), reply, page.noTimeout);
    // The cut comes before the number is read, so a key lying past WEB_STORED_REPLY_SIZE counts as
    // missing. The length is taken after a failed fetch as well, which relies on FetchPage leaving
    // reply terminated.
    if (std::strlen(reply) >= WEB_STORED_REPLY_SIZE) {
        reply[WEB_STORED_REPLY_SIZE - 1] = 0;
        WriteWebLog("%s", CUT_TRACE);
    }
    // Fetch failures and page codes share one return value. After a good fetch "Code= 12" gives
    // 12, "Code=x" gives WEB_NO_NUMBER and a reply without the key WEB_KEY_MISSING.
    return fetch == WEB_FETCHED ? ReadNumber(page.key, reply) : fetch;
}

// Returns 0 in every case, so the result says nothing about success; the caller has to judge by
// what is in out. A null or one-byte buffer is refused before anything is written.
int WebDBClient::Sod2Info(const char* userId, const char* chaName, const char* server, int index, char* out,
                          int outSize) {
    if (!out || outSize < 2) return 0;
    // Clears the start of out before the fetch so that bytes of an earlier answer do not pass for
    // a new one: four bytes of a large buffer, three when outSize is 3.
    std::memset(out, 0, outSize < 4 ? static_cast<size_t>(outSize) : 4u);
    PageUrl url(host, "servermain/sod2info.asp");
    url.Text("userid", userId).Text("chname", chaName).Text("gserver", server).Number("index", index);
    int read = 0;
    // Stops at the first try that succeeds, after WEB_BINARY_TRIES at most. The count in read
    // stays local, so the caller does not learn the answer's length.
    for (int i = 0; i < WEB_BINARY_TRIES; ++i)
        if (HttpGetBinary(url.c_str(), out, outSize, &read, this, BINARY_CUT_LONGER)) break;
    return 0;
}
