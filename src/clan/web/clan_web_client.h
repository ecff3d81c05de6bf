// The clan web service's HTTP client: its two hosts, the transports, the reply parsers and the
// pages. One global instance serves the web request worker on its thread; other code makes
// short-lived local instances on the main thread. Each page call opens and closes its own
// Internet handle, so instances never share a connection.
#pragma once

#include "wininet.h"

#include <mutex>

struct ClanInfoEntry;

// Result codes of the pages; any other value is the number the reply carries after its key.
constexpr int WEB_FETCHED = 1001;
constexpr int WEB_NO_SOCKET_LAYER = 1002; // the socket transport only
constexpr int WEB_SOCKET_VERSION = 1003;  // the socket transport only
constexpr int WEB_CANNOT_CONNECT = 1004;  // the handle or the URL could not be opened
constexpr int WEB_NO_ANSWER = 1006;       // the socket transport only
constexpr int WEB_KEY_MISSING = 1007;     // the reply lacks the page's key
constexpr int WEB_INCOMPLETE = 1009;      // fewer bytes than announced
constexpr int WEB_NO_NUMBER = 111111;     // the key without a number after it (or GetString's word)

constexpr int WEB_HOST_SIZE = 64;
constexpr int WEB_PAGE_REPLY_SIZE = 4096;       // a text page's reply buffer
constexpr int WEB_STORED_REPLY_SIZE = 2048;     // the callers' fields for a stored reply
constexpr int WEB_MARK_BUFFER_SIZE = 65536 + 1; // a mark image of up to 65,536 bytes, terminated
constexpr int WEB_WORD_SIZE = 32;               // GetString's usual destination
constexpr int WEB_UPLOAD_CHUNKS = 30;
constexpr int WEB_UPLOAD_CHUNK_BYTES = 2048; // file bytes per upload chunk
constexpr int WEB_PAGE_TRIES = 7;
constexpr int WEB_BINARY_TRIES = 6;
// The membership check of the record restore: each of its fetches is over within this time.
constexpr int WEB_RESTORE_TIMEOUT_MS = 5000;
constexpr int WEB_RECEIVE_TIMEOUT_MS = 300000;

// The host the global client was last given, so that a local instance can ask it.
extern char savedHost[WEB_HOST_SIZE];
extern int savedPort;

class ReplyParser {
  public:
    // Finds key in text, skips the white space after it and copies the word up to the next white
    // space into out (cut to outSize - 1 bytes): 111111. 1007 when the key is missing; out is
    // left as it was when no word follows the key.
    static int GetString(const char* key, const char* text, char* out, int outSize = WEB_WORD_SIZE);
};

class WebDBClient {
  public:
    WebDBClient();
    ~WebDBClient();
    WebDBClient(const WebDBClient&) = delete;
    WebDBClient& operator=(const WebDBClient&) = delete;

    // Set only when host is given; SetHost also keeps the values as savedHost and savedPort.
    void SetHost(const char* newHost, int newPort);
    void SetImageHost(const char* newHost, int newPort);
    void SetTimeout(int seconds);

    // One fetch into reply (WEB_PAGE_REPLY_SIZE bytes, cleared first): 1001 fetched, 1009 fewer
    // bytes than the reply announced, 1004 not opened. A longer reply is cut to the buffer (the rest
    // is not read); a reply without a Content-Length counts as fetched with an empty text.
    int HttpGet(const char* url, char* reply);
    // The same with the transport's default receive time-out.
    int HttpGetNoTimeout(const char* url, char* reply);

    // The signed decimal number after key in text (white space between them skipped); 1007 when
    // the key is missing, 111111 when no number follows it.
    static int ReadNumber(const char* key, const char* text);

    // The pages. Each returns its result code; a page that stores its reply copies it into out,
    // cut to outSize - 1 bytes.
    int isClanMember(const char* userId, const char* server, const char* chaName, char* out, int outSize);
    // isClanMember on the host the global client was given, each fetch within
    // WEB_RESTORE_TIMEOUT_MS; 1004 when no host was given.
    int isClanMemberOnSavedHost(const char* userId, const char* server, const char* chaName, char* out,
                                int outSize);
    int makeClan(const char* userId, const char* server, const char* chaName, const char* clanName,
                 const char* explanation, int chtype, int lv, char* out, int outSize);
    int joinClanMember(const char* userId, const char* server, const char* chaName, const char* clanName,
                       const char* clwon, const char* clwonUserid, int lv, int chtype, int chlv,
                       const char* chipflag);
    int read_ClanData(const char* userId, const char* server, const char* chaName, char* out, int outSize);
    int RemoveClan(const char* userId, const char* server, const char* chaName, const char* clanName);
    // fragment: the leader menu's "clwon1=<name>&clwon2=<name>..." pairs.
    int Banishiment(const char* userId, const char* server, const char* chaName, const char* clanName,
                    const char* fragment);
    int WarhouseRight(const char* clanName, const char* rights);
    int updateFlag(const char* clanName);
    int Secession(const char* userId, const char* server, const char* chaName, const char* clanName);
    int isCheckClanJang(const char* userId, const char* server);
    int isCheckClanName(const char* clanName, const char* server);
    int isPFlag(const char* userId, const char* clanName, const char* chaName, const char* server,
                const char* flag, const char* gubun);
    int CheckKFlag(const char* userId, const char* clanName, const char* chaName, const char* server,
                   const char* flag, const char* gubun);
    int ReadClanInfo(const char* markNumber, char* out, int outSize);
    // Fetches the notice page at noticeUrl, wherever the game server placed it.
    int ReadNotice(const char* userId, const char* chaName, const char* server, char* out, int outSize);
    int LeaveClan(const char* clanName, const char* chaName, const char* server);
    int AppointSubChip(const char* server, const char* chaName);
    int ReleaseSubChip(const char* server, const char* chaName);
    int GetWavFile(const char* name);
    int CheckClanMemberName(const char* server, const char* name);
    // The raw reply into out (terminated); always 0.
    int Sod2Info(const char* userId, const char* chaName, const char* server, int index, char* out,
                 int outSize);
    // The web account pages, one fetch each: the log-in (an unknown account registered first,
    // then the check page) and the end of play, each giving the "account=" code or a transport
    // code.
    int WebLogin(const char* userId, const char* password, const char* unused, int startTime);
    int WebLoginEnd(const char* userId, const char* unused, const char* ip, int useTime);
    // The "account:" code of the clan table's column 0..10; 1004 without a request for another.
    int ReadClanNameColumn(int index);
    // Sends the file of the server's clan-data folder in hex chunks: the last transport result;
    // 1004 without a request for a missing, empty or too large file (more than 30 chunks).
    int UploadClanImage(const char* fileName);
    // The upload chunk table from the data: the previous chunks freed, none for more than 30.
    void SplitHexChunks(const char* data, int size);
    // A raw request (with its NUL) over TCP to the image host, the answer into reply (replySize
    // bytes, terminated) with its length in *replyLength: 1001 more than 3,125 bytes answered and
    // closed, 1002/1003 no socket layer, 1004 not connected, 1006 no answer within answerTimeout
    // or the connection broke, 1009 an answer of 3,125 bytes or less, or one still running after
    // 10 seconds.
    int SocketPost(const char* text, char* reply, int replySize, int* replyLength);

    // Download the clan mark of the number and store it with its 16-pixel copy: 1 stored, 2 not.
    int read_ClanImage(const char* markNumber);
    int read_ClanImage2(const char* markNumber, ClanInfoEntry* entry);

    // Ends the transfer under way on another thread and makes every later one fail (1004) until
    // AllowTransfers: the worker's stop.
    void AbortTransfers();
    void AllowTransfers();
    // The handle of a transfer under way is registered here so that AbortTransfers can close it.
    // False when transfers are stopped (the caller then closes the handle itself).
    bool BeginTransfer(HINTERNET session);
    // Closes the session unless AbortTransfers has already closed it.
    void EndTransfer(HINTERNET session);

    int answerTimeout = 0; // seconds the socket transport waits for an answer
    int port = 0;
    char host[WEB_HOST_SIZE] = {};
    int imagePort = 0;
    char imageHost[WEB_HOST_SIZE] = {};
    int uploadChunkCount = 0;
    char* uploadChunks[WEB_UPLOAD_CHUNKS];
    // The ticket AppointSubChip and ReleaseSubChip send in place of ClanWebTicket.
    int subChiefTicket;

    // A text page's fetches: again while the answer is incomplete, at most seven in all.
    int FetchPage(const char* url, char* reply, bool noTimeout);

  private:
    int Fetch(const char* url, char* reply, int receiveTimeoutMs);
    int StoreMark(const char* name, const char* markNumber);

    std::mutex transferLock_;
    HINTERNET activeSession_ = nullptr;
    bool aborted_ = false;
    // The receive time-out of isClanMemberOnSavedHost's fetches (0: the page's own).
    int pageTimeoutMs_ = 0;
};

// What HttpGetBinary does with a reply longer than its buffer: a mark image is refused (a cut
// image would be stored as a broken mark file); a text is cut to the buffer.
enum BinaryLonger { BINARY_REFUSE_LONGER, BINARY_CUT_LONGER };
// Reads raw bytes: at most capacity - 1 of them, terminated, with the count in *bytesRead; true
// when the reply (or, cut, its first capacity - 1 bytes) arrived.
// A transfer of a client's page is registered with it (client may be null).
bool HttpGetBinary(const char* url, char* buffer, int capacity, int* bytesRead, WebDBClient* client = nullptr,
                   BinaryLonger longer = BINARY_REFUSE_LONGER);

// A mark image the cache stores: one that begins with "BM" (an error page or an empty answer does
// not).
bool IsStorableClanMark(const char* data, int size);

// The page trace: printf-style, written to "DDD2.txt" while webTraceOn is set. Callers never pass
// reply text as the format.
void WriteWebLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The diagnostic hook of the clan web code: writes nothing.
void WebClientTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The URL as the trace shows it: the value of every "ticket=" as "***".
void MaskTicketsForTrace(const char* url, char* out, int outSize);
// The log-in host of QvxLogin, from "game.ini" ([ClanWeb] LoginHost); none by default.
void ReadQvxLoginHost(char* out, int outSize);
// Points the global client at the log-in host (port 80, 20 s answers) and posts the log-in
// page: the transport result; 1004 without a request when no log-in host is set.
int QvxLogin();
// The sub-chief ticket of "game.ini" ([ClanWeb] SubChiefTicket, four digits), else the default.
int ReadSubChiefTicket();
constexpr int DEFAULT_SUB_CHIEF_TICKET = 4817;
