// The update check and the start-up downloads from the update web host, and the readers of the
// fetched texts. The host speaks plain HTTP, so everything it sends is checked before use.
#include "app/startup_downloads.h"

#include "app/shell_services.h"
#include "base/logger.h"
#include "base/server_addresses.h"
#include "base/string_utils.h"
#include "engine/engine_config.h"
#include "engine/model.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "screens/start_screens.h"
#include "win32.h"
#include "wininet.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

UPDATE_HOST_SETTINGS UpdateHostSettings = {"127.0.0.1", 80, 300000, "", 80};

namespace {

const char* const kDefaultUpdateHost = "127.0.0.1";
const char* const kDefaultNewAccountPage = "new_account.html";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Copies at most size - 1 bytes, never cutting a UTF-8 sequence, and terminates.
void CopyCut(char* out, int size, const char* text, int length) {
    const size_t n = Utf8CutLength(text, static_cast<size_t>(length), static_cast<size_t>(size - 1));
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// The text after the first occurrence of key, blanks skipped; null when the key is missing.
const char* FindValue(const char* text, const char* key) {
    const char* p = std::strstr(text, key);
    if (!p) return nullptr;
    p += std::strlen(key);
    while (IsBlank(*p))
        ++p;
    return p;
}

int RunLength(const char* p) {
    int n = 0;
    while (p[n] && !IsBlank(p[n]))
        ++n;
    return n;
}

bool ParsePortNumber(const char* p, int* port) {
    while (IsBlank(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)) && value <= 65535)
        value = value * 10 + (*p++ - '0');
    if (negative || value < 1 || value > 65535) return false;
    *port = static_cast<int>(value);
    return true;
}

// Says what the client waits for before a fetch blocks the start-up, so a slow update host is
// never a silent one.
void LogFetchStart(const char* fileName) {
    Logger::Instance()->Log(LOG_GAME, "Update host %s:%d: fetching %s (waiting up to %d ms)",
                            UpdateHostSettings.host, UpdateHostSettings.port, fileName,
                            UpdateHostSettings.timeoutMs);
}

// What the last fetch that gave no file met, in words for the player (the log line without what the
// client does about it); empty after a fetch that gave its file.
char LastFetchProblem[SERVER_LIST_PROBLEM_SIZE];

// One line for a fetch that gave no file: the address, what happened and what the client does
// without it. 1 when the fetch failed.
int LogFetchFailure(const char* url, const HTTP_FETCH_RESULT& result, const char* consequence) {
    char reason[192];
    if (!DescribeFetchFailure(result, reason, sizeof reason)) return 0;
    const char* what = "Update host answered";
    if (result.error == ERROR_INTERNET_CANNOT_CONNECT || result.error == ERROR_INTERNET_NAME_NOT_RESOLVED)
        what = "Update host unreachable at";
    else if (result.error == ERROR_INTERNET_TIMEOUT) // connected; the reason says whether anything came
        what = "Update host gave no complete answer at";
    else if (result.error)
        what = "Update host gave no usable reply at";
    if (result.error)
        Logger::Instance()->Log(LOG_ERROR, "%s %s (%s); %s", what, url, reason, consequence);
    else
        Logger::Instance()->Log(LOG_ERROR, "%s %s with %s; %s", what, url, reason, consequence);
    if (result.error == ERROR_INTERNET_CANNOT_CONNECT || result.error == ERROR_INTERNET_NAME_NOT_RESOLVED ||
        result.error == ERROR_INTERNET_TIMEOUT)
        std::snprintf(LastFetchProblem, sizeof LastFetchProblem, "no answer from the update host at %s (%s)",
                      url, reason);
    else if (result.error)
        std::snprintf(LastFetchProblem, sizeof LastFetchProblem,
                      "no usable reply from the update host at %s (%s)", url, reason);
    else
        std::snprintf(LastFetchProblem, sizeof LastFetchProblem, "the update host answered %s with %s", url,
                      reason);
    return 1;
}

// Fetches one start-up file into buffer (empty when it could not be had); a failure is logged
// with what going on without the file means. False when nothing was fetched.
bool FetchUpdateFile(const char* fileName, char* buffer, int size, const char* consequence) {
    buffer[0] = '\0';
    LastFetchProblem[0] = '\0';
    char url[256];
    MakeUpdateUrl(fileName, url, sizeof url);
    DeleteUrlCacheEntryA(url);
    LogFetchStart(fileName);
    HTTP_FETCH_RESULT result;
    if (!HttpGetToBuffer(url, buffer, size, &result)) buffer[0] = '\0';
    return !LogFetchFailure(url, result, consequence);
}

// The host text with surrounding blanks dropped, into out; false when it is not a host.
bool ReadHost(const char* text, char* out, int size) {
    while (IsBlank(*text))
        ++text;
    int n = static_cast<int>(std::strlen(text));
    while (n > 0 && IsBlank(text[n - 1]))
        --n;
    char host[256];
    if (n >= static_cast<int>(sizeof host)) return false;
    std::memcpy(host, text, static_cast<size_t>(n));
    host[n] = '\0';
    if (!IsHostText(host, size)) return false;
    std::memcpy(out, host, static_cast<size_t>(n) + 1);
    return true;
}

// Leading blanks, an optional sign, then at least one digit.
bool ReadsAsNumber(const char* text) {
    while (IsBlank(*text))
        ++text;
    if (*text == '+' || *text == '-') ++text;
    return std::isdigit(static_cast<unsigned char>(*text)) != 0;
}

// The page the login screen's New button opens: "NewAccountPage" of [Update], a web address as
// it is, or the name of a file the update host serves beside the start-up files (the sample's
// page, which says how an account is made on a local server); that file by default.
void ReadNewAccountPage() {
    char page[sizeof NewAccountPage];
    GetPrivateProfileStringA("Update", "NewAccountPage", kDefaultNewAccountPage, page, sizeof page,
                             ".\\" UPDATE_SETTINGS_FILE);
    const bool web = _strnicmp(page, "http://", 7) == 0 || _strnicmp(page, "https://", 8) == 0;
    bool plain = page[0] != '\0';
    for (const char* p = page; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // An address goes to the desktop's opener as one argument: no blank or control
        // character, nothing that is not ASCII.
        if (c <= 0x20 || c >= 0x7F) plain = false;
        if (!web && !std::isalnum(c) && c != '.' && c != '_' && c != '-') plain = false;
    }
    if (!plain) {
        Logger::Instance()->Log(LOG_ERROR,
                                "update.ini: NewAccountPage \"%s\" is neither a web address nor a file name; "
                                "using %s",
                                page, kDefaultNewAccountPage);
        std::snprintf(page, sizeof page, "%s", kDefaultNewAccountPage);
    }
    if (web)
        std::snprintf(NewAccountPage, sizeof NewAccountPage, "%s", page);
    else
        MakeUpdateUrl(page, NewAccountPage, sizeof NewAccountPage);
}

} // namespace

int IsHostText(const char* text, int size) {
    if (!text) return 0;
    int n = static_cast<int>(std::strlen(text));
    if (n == 0 || n >= size || n > 253) return 0;
    if (text[0] == '-' || text[0] == '.') return 0;
    bool numeric = true;
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '-' && c != '.') return 0;
        if (!std::isdigit(c) && c != '.') numeric = false;
    }
    // Digits and dots are an address or nothing: "127.0" is not a host.
    return numeric ? IsDottedQuad(text) : 1;
}

void ReadUpdateHostSettings() {
    UPDATE_HOST_SETTINGS s = {};
    char host[128];
    GetPrivateProfileStringA("Update", "Host", kDefaultUpdateHost, host, sizeof host,
                             ".\\" UPDATE_SETTINGS_FILE);
    if (!ReadHost(host, s.host, sizeof s.host)) {
        Logger::Instance()->Log(LOG_ERROR, "update.ini: Host \"%s\" is not a host name; using %s", host,
                                kDefaultUpdateHost);
        std::strcpy(s.host, kDefaultUpdateHost);
    }
    char number[32];
    GetPrivateProfileStringA("Update", "Port", "80", number, sizeof number, ".\\" UPDATE_SETTINGS_FILE);
    if (!ParsePortNumber(number, &s.port)) {
        Logger::Instance()->Log(LOG_ERROR, "update.ini: Port \"%s\" is not a port; using 80", number);
        s.port = 80;
    }
    int timeout =
        static_cast<int>(GetPrivateProfileIntA("Update", "Timeout", 300000, ".\\" UPDATE_SETTINGS_FILE));
    s.timeoutMs = timeout > 0 ? timeout : 300000;
    GetPrivateProfileStringA("Update", "IpEchoHost", "", host, sizeof host, ".\\" UPDATE_SETTINGS_FILE);
    if (host[0] && !ReadHost(host, s.ipEchoHost, sizeof s.ipEchoHost)) {
        Logger::Instance()->Log(LOG_ERROR, "update.ini: IpEchoHost \"%s\" is not a host name; not asked",
                                host);
        s.ipEchoHost[0] = '\0';
    }
    GetPrivateProfileStringA("Update", "IpEchoPort", "80", number, sizeof number, ".\\" UPDATE_SETTINGS_FILE);
    if (!ParsePortNumber(number, &s.ipEchoPort)) s.ipEchoPort = 80;
    UpdateHostSettings = s;
    ReadNewAccountPage();
}

void MakeUpdateUrl(const char* fileName, char* url, int size) {
    std::snprintf(url, static_cast<size_t>(size), "http://%s:%d/Update/%s", UpdateHostSettings.host,
                  UpdateHostSettings.port, fileName);
}

int ReadLeadingNumber(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    long long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (value <= INT_MAX) value = value * 10 + (*p - '0');
        ++p;
    }
    if (value > INT_MAX) value = negative ? static_cast<long long>(INT_MAX) + 1 : INT_MAX;
    return static_cast<int>(negative ? -value : value);
}

int ReadReloadOption(const char* cmdLine) {
    if (!cmdLine) return 0;
    const char* p = std::strstr(cmdLine, "/reload=");
    if (!p || !p[8]) return 0;
    return ReadLeadingNumber(p + 8) == 0;
}

namespace {

// A decimal integer follows (after blanks and a sign).
bool StartsNumber(const char* p) {
    while (IsBlank(*p))
        ++p;
    if (*p == '+' || *p == '-') ++p;
    return std::isdigit(static_cast<unsigned char>(*p)) != 0;
}

} // namespace

int ParseServerList(const char* text) {
    ServerCount = 0;
    if (!text) return 0;
    for (int group = 1; group <= SERVER_LIST_MAX; ++group) {
        SERVER_LIST_ROW& row = ServerListRow[ServerCount];
        char key[32];

        std::snprintf(key, sizeof key, "ServerName%d=", group);
        if (const char* v = FindValue(text, key)) CopyCut(row.name, sizeof row.name, v, RunLength(v));

        std::snprintf(key, sizeof key, "ServerIP%d=", group);
        if (const char* v = FindValue(text, key)) CopyCut(row.address, sizeof row.address, v, RunLength(v));

        std::snprintf(key, sizeof key, "PortIP%d=", group);
        const char* v = FindValue(text, key);
        if (!v)
            row.port = SERVER_LIST_MISSING_PORT;
        else if (StartsNumber(v))
            row.port = ReadLeadingNumber(v); // as it reads: the connection refuses what is no port
        else
            row.port = SERVER_LIST_BAD_PORT;

        if (row.name[0]) ++ServerCount;
    }
    return ServerCount;
}

int DecodeDataPort(const char* text) {
    if (!text || !*text) return 0;
    long long number = ReadLeadingNumber(text);
    long long port = (number - DATA_PORT_ADDEND) / DATA_PORT_MULTIPLIER; // truncates toward zero
    // Mend: the decoded number went to the connection unchecked; one that is no port (0, negative,
    // above 65535) would be cut to 16 bits and reach another port. It reads as a missing file.
    if (port < 1 || port > 65535) {
        Logger::Instance()->Log(LOG_ERROR, "marvik.prt does not hold a port");
        return 0;
    }
    return static_cast<int>(port);
}

int ReadPortText(const char* text) {
    if (!text || !*text) return 0;
    int port = 0;
    // Mend: as for "marvik.prt", a number that is no port reads as a missing file rather than
    // reaching the connection cut to 16 bits.
    if (!ParsePortNumber(text, &port)) {
        Logger::Instance()->Log(LOG_ERROR, "portserver.prt does not hold a port");
        return 0;
    }
    return port;
}

int CheckClientUpdate(char* cmdLine) {
    if (ReadReloadOption(cmdLine)) SetModelCacheOptions(0, 1);
    ReadUpdateHostSettings();

    char url[256];
    MakeUpdateUrl("update.hud", url, sizeof url);
    char text[256];
    int number = 0;
    if (FetchUpdateFile("update.hud", text, sizeof text, "starting without update")) {
        if (!ReadsAsNumber(text))
            Logger::Instance()->Log(LOG_ERROR,
                                    "update.hud does not hold an update number; starting without update");
        number = ReadLeadingNumber(text);
    }
    if (number <= CLIENT_BUILD_NUMBER) return 1;

    // The launcher finds the update number's address in this file.
    if (FILE* f = win_fopen("savedata\\update.hud", "wb")) {
        std::fwrite(url, 1, std::strlen(url), f);
        std::fclose(f);
    }
    Logger::Instance()->Log(LOG_GAME, "Client build %d is older than %d: starting the launcher",
                            CLIENT_BUILD_NUMBER, number);
    HINSTANCE started = ShellExecuteA(nullptr, "open", "Marvik.exe", nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<intptr_t>(started) <= 32)
        Logger::Instance()->Log(LOG_ERROR, "The launcher Marvik.exe could not be started; update the client");
    ExitProcess(0);
}

int DownloadServerHosts() {
    ReadUpdateHostSettings();
    ReadNetworkSettings(".\\" UPDATE_SETTINGS_FILE);
    char text[256];
    FetchUpdateFile("ip.txt", text, sizeof text, "the server hosts stay empty");
    char host[sizeof smConfig.dataServerAddr] = "";
    if (text[0] && !ReadHost(text, host, sizeof host)) {
        Logger::Instance()->Log(LOG_ERROR, "ip.txt does not hold a host name; the server hosts stay empty");
        host[0] = '\0';
    }
    std::strcpy(smConfig.dataServerAddr, host);
    std::strcpy(smConfig.mainServerAddr, host);
    std::strcpy(smConfig.userServerAddr, host);
    return 1;
}

int DownloadServerList() {
    ReadUpdateHostSettings();
    ServerCount = 0;
    char text[256];
    const bool fetched = FetchUpdateFile("list.txt", text, sizeof text, "the server list stays empty");
    if (fetched && !ParseServerList(text))
        Logger::Instance()->Log(LOG_ERROR, "list.txt names no server; the server list stays empty");
    // The login screen says why it lists no server: a player sees no log.
    ServerListProblem[0] = '\0';
    if (ServerCount == 0) {
        char url[256];
        MakeUpdateUrl("list.txt", url, sizeof url);
        if (fetched)
            std::snprintf(ServerListProblem, sizeof ServerListProblem, "%s names no server", url);
        else
            std::snprintf(ServerListProblem, sizeof ServerListProblem, "%s", LastFetchProblem);
    }
    return 1;
}

int DownloadDataServerPort() {
    ReadUpdateHostSettings();
    char text[10];
    FetchUpdateFile("marvik.prt", text, sizeof text, "the data server port stays 0");
    DataLinkPort = DecodeDataPort(text);
    return 1;
}

int DownloadMainServerPort() {
    ReadUpdateHostSettings();
    char text[10];
    FetchUpdateFile("portserver.prt", text, sizeof text, "the main server port stays 0");
    PortServerPort = ReadPortText(text);
    return 1;
}

namespace {

// The server list's game server lines fetch the port file through this.
[[maybe_unused]] const bool PortFetchHookSet = [] {
    FetchMainServerPort = DownloadMainServerPort;
    return true;
}();

} // namespace
