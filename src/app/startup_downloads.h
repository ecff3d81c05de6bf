// The update check and the small files fetched from the update web host at start-up: the
// server host, the login screen's server list and two ports.
#pragma once

#include "win32_types.h"

#include <cstdint>

// Ports that "list.txt" gives besides the numbers it holds: a missing port key, and a port that is
// not a number.
constexpr int SERVER_LIST_MISSING_PORT = 1007;
constexpr int SERVER_LIST_BAD_PORT = 111111;

// The scramble of "marvik.prt": the file holds port * multiplier + addend.
constexpr int DATA_PORT_MULTIPLIER = 7;
constexpr int DATA_PORT_ADDEND = 4099;

// Where the update web host is: "update.ini" in the game folder, section [Update].
//   Host        update host name or IPv4 address (default 127.0.0.1)
//   Port        its HTTP port (default 80)
//   Timeout     time-out of each start-up fetch in ms, from the connect to the last byte
//               (default 300000)
//   IpEchoHost  host whose root page answers with the caller's external IPv4 address (default
//               none: the address is not asked for)
//   IpEchoPort  its HTTP port (default 80)
struct UPDATE_HOST_SETTINGS {
    char host[64];
    int port;
    int timeoutMs;
    char ipEchoHost[64];
    int ipEchoPort;
};
extern UPDATE_HOST_SETTINGS UpdateHostSettings;
#define UPDATE_SETTINGS_FILE "update.ini"
// Reads "update.ini" into UpdateHostSettings; a bad host or port takes the default, with a log line.
void ReadUpdateHostSettings();
// "http://host:port/Update/<file>" into url (size bytes, always terminated).
void MakeUpdateUrl(const char* fileName, char* url, int size);

// Start-up steps, in the order the entry function calls them.
// Reads "/reload=" from the command line, then compares "update.hud" with the build number; an
// outdated client starts the launcher and ends the process (exit code 0). Else 1.
int CheckClientUpdate(char* cmdLine);
int DownloadServerHosts();    // "ip.txt" -> host of the Data, Main and User servers
int DownloadServerList();     // "list.txt" -> ServerListRow, ServerCount
int DownloadDataServerPort(); // "marvik.prt" -> DataLinkPort
// DownloadMainServerPort ("portserver.prt" -> PortServerPort) is in app/shell_services.h.

// The readers behind them, on texts already fetched.
// 1 when the command line holds "/reload=" followed by something that reads as the number 0.
int ReadReloadOption(const char* cmdLine);
// Leading blanks, an optional sign and decimal digits (saturating); no digits read as 0.
int ReadLeadingNumber(const char* text);
// Fills ServerListRow and ServerCount from the text of "list.txt"; returns ServerCount.
int ParseServerList(const char* text);
// The Data link port from the text of "marvik.prt"; 0 when it is not a port.
int DecodeDataPort(const char* text);
// The port in the text of "portserver.prt"; 0 when it is not a port.
int ReadPortText(const char* text);
// 1 when the text is a host name or a dotted IPv4 address that fits in size - 1 bytes.
int IsHostText(const char* text, int size);

// HTTP helpers.
// How a fetch ended: error is the WinInet code of a transfer that failed (0 when a reply came),
// status the reply's HTTP status (0 without a reply), detail what the transfer said about the
// failure.
struct HTTP_FETCH_RESULT {
    DWORD error;
    DWORD status;
    char detail[128];
};
// The largest reply a start-up fetch takes: the files are a few bytes, and a longer reply is cut
// to the caller's buffer anyway. A host that sends more fails the fetch.
constexpr DWORD UPDATE_REPLY_LIMIT = 8192;
// Fetches the URL into buffer (always terminated, empty when nothing came). The buffer, or null
// when the server answered with a status other than 200. The whole fetch takes at most the
// configured time-out; result (optional) says how it ended.
char* HttpGetToBuffer(const char* url, char* buffer, int size, HTTP_FETCH_RESULT* result = nullptr);
// The reason of a fetch that did not give a file, for a log line ("connection refused",
// "status 500", ...); null when the fetch gave a file.
const char* DescribeFetchFailure(const HTTP_FETCH_RESULT& result, char* text, int size);
char* HttpGetToBufferShort(const char* url, char* buffer, int size);
// GET path from host:port over HTTP/1.0; 1 when the status was 200 and one read returned data
// (terminated in buffer), else 0.
int HttpGetSimple(const char* host, const char* path, char* buffer, int size, int port = 80);
