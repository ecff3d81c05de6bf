// The web account pages (log in, registration, the check, the end of play), the clan table's column reader
// and the clan-mark upload in hex chunks. No other part of the game calls them; they are the
// client's interface to those pages. Passwords go into the query percent-encoded and are never
// traced.
#include "clan/web/clan_data_paths.h"
#include "clan/web/clan_web_client.h"
#include "clan/web/clan_web_service.h"
#include "clan/web/web_page.h"
#include "clan/web/web_text_helpers.h"
#include "screens/start_screen_glue.h"
#include "win32.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace web_page;

namespace {

constexpr char LOGIN_KEY[] = "account=";
// The log-in page answers 0 for a known account and 2 for an unknown one, which is registered;
// the registration answers 3 when it made the account.
constexpr int LOGIN_OK = 0;
constexpr int LOGIN_UNKNOWN = 2;
constexpr int LOGIN_REGISTERED = 3;
constexpr char REGISTER_USER_NAME[] = "aaaa";
constexpr int QVX_TIMEOUT_SECONDS = 20;
constexpr char UPLOAD_FILE_NAME[] = "a.bmp";
// Tries of one chunk while its reply comes back empty.
constexpr int UPLOAD_CHUNK_TRIES = 3;
constexpr char LINE_ENDS[] = "\r\n\r\n\r\n";

const char* const CLAN_COLUMNS[] = {"name",     "explanation", "date",     "Image",    "clanZang", "clanWon1",
                                    "clanWon2", "clanWon3",    "clanWon4", "clanWon5", "clanWon6"};

// The login pages read "account=" and trace nothing: the password is in the first page's query.
const PageInfo LOGIN_PAGE = {"WebLogin", LOGIN_KEY, KIND_A, TRACE_NONE, false};

// These pages are fetched once, an incomplete answer included, and read as kind A pages.
int FetchOnce(WebDBClient& client, const PageInfo& page, const PageUrl& url) {
    char reply[WEB_PAGE_REPLY_SIZE];
    const int fetch = client.HttpGet(url.c_str(), reply);
    return ReadKindA(page, fetch, reply);
}

} // namespace

int WebDBClient::WebLogin(const char* userId, const char* password, const char*, int startTime) {
    PageUrl login(host, "login.php");
    login.Text("UserID", userId).Text("PassWord", password);
    int code = FetchOnce(*this, LOGIN_PAGE, login);
    if (code == LOGIN_UNKNOWN) {
        PageUrl registration(host, "InsertUser.php");
        registration.Text("UserID", userId).Text("PassWord", password).Text("UserName", REGISTER_USER_NAME);
        code = FetchOnce(*this, LOGIN_PAGE, registration);
        if (code != LOGIN_REGISTERED) return code;
    } else if (code != LOGIN_OK) {
        return code;
    }
    PageUrl check(host, "LoginCheck.php");
    check.Text("UserID", userId).Number("StartTime", startTime);
    return FetchOnce(*this, LOGIN_PAGE, check);
}

int WebDBClient::WebLoginEnd(const char* userId, const char*, const char* ip, int useTime) {
    static const PageInfo page = {"WebLoginEnd", LOGIN_KEY, KIND_A, TRACE_NONE, false};
    PageUrl url(host, "Login_End.php");
    url.Text("UserID", userId).Text("IP", ip).Number("EndTime", answerTimeout).Number("UseTime", useTime);
    return FetchOnce(*this, page, url);
}

int QvxLogin() {
    char loginHost[WEB_HOST_SIZE];
    ReadQvxLoginHost(loginHost, sizeof loginHost);
    if (!loginHost[0]) return WEB_CANNOT_CONNECT;
    ClanWebClient.SetHost(loginHost, 80);
    ClanWebClient.answerTimeout = QVX_TIMEOUT_SECONDS;
    std::string request = "POST http://";
    request += loginHost;
    request += "/qalvem/qvx_login.php";
    request += LINE_ENDS;
    char reply[WEB_PAGE_REPLY_SIZE];
    return ClanWebClient.HttpGet(request.c_str(), reply);
}

int WebDBClient::ReadClanNameColumn(int index) {
    static const PageInfo page = {"ReadClanNameColumn", "account:", KIND_A, TRACE_NONE, false};
    // Mend: an index outside 0 to 10 read a column name from outside the table.
    if (index < 0 || index >= static_cast<int>(sizeof CLAN_COLUMNS / sizeof CLAN_COLUMNS[0]))
        return WEB_CANNOT_CONNECT;
    PageUrl url(host, "qalvem/clan_readClanName.php");
    url.Text("columnName", CLAN_COLUMNS[index]).Number("ticket", ClanWebTicket);
    return FetchOnce(*this, page, url);
}

void WebDBClient::SplitHexChunks(const char* data, int size) {
    for (char*& chunk : uploadChunks) {
        delete[] chunk;
        chunk = nullptr;
    }
    uploadChunkCount = 0;
    if (!data || size <= 0) return;
    const int count = (size + WEB_UPLOAD_CHUNK_BYTES - 1) / WEB_UPLOAD_CHUNK_BYTES;
    if (count > WEB_UPLOAD_CHUNKS) return;
    for (int i = 0; i < count; ++i) {
        const int start = i * WEB_UPLOAD_CHUNK_BYTES;
        const int length = size - start < WEB_UPLOAD_CHUNK_BYTES ? size - start : WEB_UPLOAD_CHUNK_BYTES;
        uploadChunks[i] = new char[2 * WEB_UPLOAD_CHUNK_BYTES + 1];
        HexEncode(reinterpret_cast<const uint8_t*>(data) + start, length, uploadChunks[i]);
    }
    uploadChunkCount = count;
}

int WebDBClient::UploadClanImage(const char* fileName) {
    char folder[CLAN_DATA_PATH_SIZE];
    if (!fileName || !ClanDataPath(folder, sizeof folder, ServerGroupName, CLAN_DATA_FOLDER, nullptr))
        return WEB_CANNOT_CONNECT;
    // Mend: a name with path characters sent any file the game can read to the clan web service;
    // only a file of the server's own clan-data folder is sent.
    if (!fileName[0] || std::strpbrk(fileName, "\\/:") || std::strstr(fileName, ".."))
        return WEB_CANNOT_CONNECT;
    char path[CLAN_DATA_PATH_SIZE + 64];
    const int length = std::snprintf(path, sizeof path, "%s\\%s", folder, fileName);
    if (length <= 0 || length >= static_cast<int>(sizeof path)) return WEB_CANNOT_CONNECT;
    DWORD size = 0;
    char* file = ReadWholeFile(path, nullptr, 0, &size);
    if (!file) return WEB_CANNOT_CONNECT;
    SplitHexChunks(file, static_cast<int>(size));
    delete[] file;
    if (!uploadChunkCount) return WEB_CANNOT_CONNECT;

    int result = WEB_CANNOT_CONNECT;
    char reply[WEB_PAGE_REPLY_SIZE];
    for (int i = 1; i <= uploadChunkCount; ++i) {
        PageUrl url(host, "qalvem/clan_insertClanImage.php");
        url.Text("file_name", UPLOAD_FILE_NAME)
            .Number("file_HSsu", uploadChunkCount)
            .Number("file_cnt", i)
            .Text("file_DATA", uploadChunks[i - 1]);
        const std::string request = "POST " + url.str() + LINE_ENDS;
        for (int attempt = 0; attempt < UPLOAD_CHUNK_TRIES; ++attempt) {
            result = HttpGet(request.c_str(), reply);
            if (reply[0]) break;
        }
    }
    return result;
}
