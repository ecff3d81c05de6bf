// The web account pages, the clan table's column reader and the clan-mark upload against a
// local HTTP host; the socket transport against loopback peers that answer, reset, stay silent
// or never end.
#include "clan/web/clan_web_client.h"
#include "clan/web/clan_web_service.h"
#include "clan/web/web_text_helpers.h"
#include "screens/start_screen_glue.h"

#include "support/guards.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::DecodeQuery;
using testing_support::HttpTestReply;
using testing_support::HttpTestRequest;
using testing_support::HttpTestServer;
using testing_support::ScopedGameDir;

// Looks fields up by name, so a check doesn't depend on their order. When a key comes twice, the
// last value stays.
std::map<std::string, std::string> Values(const std::string& query) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : DecodeQuery(query))
        out[k] = v;
    return out;
}

// Gives each test its own game folder and loopback host, with the client already pointed at that
// host. Tests set routes with Answer, call the client, then compare what Taken hands back.
class WebLoginPagesTest : public ::testing::Test {
  protected:
    ScopedGameDir game;
    HttpTestServer host;
    WebDBClient client;
    std::vector<HttpTestRequest> requests;
    std::mutex lock;

    WebLoginPagesTest() {
        // The host text carries the port as well, and client.port is set beside it to the same
        // number.
        const std::string text = "127.0.0.1:" + std::to_string(host.port());
        std::strncpy(client.host, text.c_str(), sizeof client.host - 1);
        client.port = host.port();
    }
    // Every request to the path is recorded and answered with the body.
    void Answer(const std::string& path, const std::string& body) {
        // The body is captured by value because the route is served after Answer has returned. The
        // handler and the test both touch the request list, so each goes through the mutex.
        host.Route(path, [this, body](const HttpTestRequest& r) {
            std::lock_guard<std::mutex> guard(lock);
            requests.push_back(r);
            HttpTestReply reply;
            reply.body = body;
            return reply;
        });
    }
    // Returns a copy made under the lock, so a test can walk it while the host goes on serving.
    std::vector<HttpTestRequest> Taken() {
        std::lock_guard<std::mutex> guard(lock);
        return requests;
    }
};

TEST_F(WebLoginPagesTest, TheLogInRegistersAnUnknownAccountThenChecksIt) {
    // The code in the log-in reply picks the path. 0 goes straight to the check page, whose 7
    // becomes the result. 2 registers first and goes on to the check only if the registration
    // answers 3. Another code, such as 5 here, is returned as it is, and a reply without the key
    // gives 1007.
    struct Case {
        const char* name;
        std::string loginReply;
        std::string registerReply;
        int result;
        std::vector<std::string> pages; // asked in this order
    } cases[] = {
        {"known account", "account= 0", "account= 3", 7, {"/login.php", "/LoginCheck.php"}},
        {"unknown account, registered",
         "account= 2",
         "account= 3",
         7,
         {"/login.php", "/InsertUser.php", "/LoginCheck.php"}},
        {"unknown account, refused", "account= 2", "account= 4", 4, {"/login.php", "/InsertUser.php"}},
        {"unknown account, registration without key",
         "account= 2",
         "none",
         1007,
         {"/login.php", "/InsertUser.php"}},
        {"no key", "nothing here", "account= 3", 1007, {"/login.php"}},
        {"another code", "account= 5", "account= 3", 5, {"/login.php"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        Answer("/login.php", c.loginReply);
        Answer("/LoginCheck.php", "account= 7");
        Answer("/InsertUser.php", c.registerReply);
        // The account and password hold a space, an ampersand and an equals sign, which would
        // split or change the query if sent raw. They must arrive as %20, %26 and %3D. The 1234
        // shows up only as the check page's StartTime.
        EXPECT_EQ(client.WebLogin("us er", "p&w=1", nullptr, 1234), c.result);
        const auto taken = Taken();
        // Has to stop the test on a mismatch, because the loop below uses the index of a taken
        // request to read c.pages.
        ASSERT_EQ(taken.size(), c.pages.size());
        for (size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i].path, c.pages[i]);
            const std::map<std::string, std::string> queries = {
                {"/login.php", "UserID=us%20er&PassWord=p%26w%3D1"},
                {"/InsertUser.php", "UserID=us%20er&PassWord=p%26w%3D1&UserName=aaaa"},
                {"/LoginCheck.php", "UserID=us%20er&StartTime=1234"},
            };
            EXPECT_EQ(taken[i].query, queries.at(c.pages[i]));
        }
    }
}

// The account pages and the column reader fetch once: an incomplete answer is read as it came.
TEST_F(WebLoginPagesTest, TheAccountPagesFetchOnceAndReadAPartialAnswer) {
    // Puts the global ticket back on leaving the test, an early return from an ASSERT included, so
    // later tests don't inherit it.
    struct TicketGuard {
        int old = ClanWebTicket;
        ~TicketGuard() { ClanWebTicket = old; }
    } ticket;
    // The log-in pages write their code after "account=", the clan column page after "account:".
    // The last row has neither and gives 1007, the result for a missing key.
    const struct {
        const char* path;
        std::string partial;
        std::function<int()> call;
        int result;
    } cases[] = {
        {"/login.php", "account= 5", [&] { return client.WebLogin("u", "p", nullptr, 1); }, 5},
        {"/Login_End.php", "account= 4", [&] { return client.WebLoginEnd("u", nullptr, "10.0.0.1", 1); }, 4},
        {"/qalvem/clan_readClanName.php", "account: 9", [&] { return client.ReadClanNameColumn(0); }, 9},
        {"/Login_End.php", "nothing", [&] { return client.WebLoginEnd("u", nullptr, "10.0.0.1", 1); }, 1007},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        int asked = 0;
        const std::string body = c.partial;
        host.Route(c.path, [&asked, body](const HttpTestRequest&) {
            ++asked;
            HttpTestReply reply;
            char size[16];
            // The chunk size is written in hex: "account= 5" is 10 bytes, so the chunk line reads
            // "a" while Content-Length claims 110. The chunks end properly, yet the answer falls
            // 100 bytes short of the stated length.
            std::snprintf(size, sizeof size, "%zx", body.size());
            reply.raw = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size() + 100) +
                        "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + size + "\r\n" + body +
                        "\r\n0\r\n\r\n";
            return reply;
        });
        EXPECT_EQ(c.call(), c.result);
        // A client that asked again after a short answer would raise this to 2 or more.
        EXPECT_EQ(asked, 1);
    }
}

TEST_F(WebLoginPagesTest, TheEndOfPlayAndTheClanColumnAskTheirPages) {
    Answer("/Login_End.php", "account= 4");
    // This value is what the page receives as EndTime, so the query below expects 30, while the
    // 600 passed to the call becomes UseTime. The second argument appears nowhere in the query.
    client.answerTimeout = 30;
    EXPECT_EQ(client.WebLoginEnd("u", "ignored", "10.0.0.1", 600), 4);
    Answer("/qalvem/clan_readClanName.php", "account: 9");
    struct TicketGuard {
        int old = ClanWebTicket;
        ~TicketGuard() { ClanWebTicket = old; }
    } ticket;
    ClanWebTicket = 77;
    EXPECT_EQ(client.ReadClanNameColumn(3), 9);
    // Valid indexes run from 0 to 10. One past either end is refused before a request goes out,
    // which is why only two requests are counted below.
    EXPECT_EQ(client.ReadClanNameColumn(11), WEB_CANNOT_CONNECT);
    EXPECT_EQ(client.ReadClanNameColumn(-1), WEB_CANNOT_CONNECT);
    const auto taken = Taken();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].query, "UserID=u&IP=10.0.0.1&EndTime=30&UseTime=600");
    EXPECT_EQ(taken[1].query, "columnName=Image&ticket=77");
}

// Every index of the clan table asks for its own column, in the table's order.
TEST_F(WebLoginPagesTest, EveryClanColumnIsAskedByItsName) {
    Answer("/qalvem/clan_readClanName.php", "account: 1");
    // The position in this array is the index passed to ReadClanNameColumn, so the order matters:
    // index 3 must ask for "Image".
    const char* const columns[] = {"name",     "explanation", "date",     "Image",    "clanZang", "clanWon1",
                                   "clanWon2", "clanWon3",    "clanWon4", "clanWon5", "clanWon6"};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(client.ReadClanNameColumn(i), 1);
    const auto taken = Taken();
    ASSERT_EQ(taken.size(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(Values(taken[i].query)["columnName"], columns[i]) << i;
}

TEST_F(WebLoginPagesTest, TheQvxLogInPostsToTheLoginHostOfTheSettingsOnly) {
    // QvxLogin works on the global client, not the fixture's, and changes its host, port and
    // timeout along with the saved host. These guards restore them for the tests that follow.
    testing_support::ScopedBytes<decltype(ClanWebClient.host)> hostGuard(ClanWebClient.host);
    testing_support::ScopedBytes<decltype(savedHost)> savedHostGuard(savedHost);
    testing_support::ScopedValue portGuard(ClanWebClient.port);
    testing_support::ScopedValue savedPortGuard(savedPort);
    testing_support::ScopedValue timeoutGuard(ClanWebClient.answerTimeout);

    Answer("/qalvem/qvx_login.php", "ok");
    // Another host key is present but LoginHost is not. The log-in must fail without falling back
    // on that other host, so no request may arrive.
    game.dir().write("game.ini", "[ClanWeb]\nNpcSoundHost=127.0.0.1\n");
    EXPECT_EQ(QvxLogin(), WEB_CANNOT_CONNECT) << "no log-in host";
    EXPECT_TRUE(Taken().empty());
    const std::string loginHost = "127.0.0.1:" + std::to_string(host.port());
    // The settings are read again at each call: the second log-in picks up the rewritten file
    // without any reset.
    game.dir().write("game.ini", "[ClanWeb]\nLoginHost=" + loginHost + "\n");
    EXPECT_EQ(QvxLogin(), WEB_FETCHED);
    ASSERT_EQ(Taken().size(), 1u);
    EXPECT_EQ(Taken()[0].method, "POST");
    EXPECT_STREQ(ClanWebClient.host, loginHost.c_str());
    EXPECT_STREQ(savedHost, loginHost.c_str());
    EXPECT_EQ(ClanWebClient.answerTimeout, 20);
}

TEST_F(WebLoginPagesTest, TheMarkGoesUpInHexChunksOf2048Bytes) {
    // The group name is the folder under savedata/clanDATA where the upload looks for the file, so
    // it must match the "Aria" in the paths written below.
    testing_support::ScopedBytes<decltype(ServerGroupName)> server(ServerGroupName);
    std::strcpy(ServerGroupName, "Aria");
    // 5000 bytes split into 2048, 2048 and 904. That makes three requests, the last with 904 * 2 =
    // 1808 hex digits. Because 7 is odd, i * 7 runs through all 256 byte values, so each possible
    // digit pair is sent.
    std::string file(5000, '\0');
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>(i * 7);
    game.dir().write("savedata/clanDATA/Aria/mark.bmp", file);
    // 30 * 2048 + 1 is 61,441 bytes, which needs a 31st chunk for a single byte, the smallest file
    // over the limit.
    game.dir().write("savedata/clanDATA/Aria/big.bmp", std::string(30 * 2048 + 1, 'x'));
    Answer("/qalvem/clan_insertClanImage.php", "done");

    EXPECT_EQ(client.UploadClanImage("mark.bmp"), WEB_FETCHED);
    const auto taken = Taken();
    ASSERT_EQ(taken.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(taken[i].method, "POST");
        auto v = Values(taken[i].query);
        // The page gets the fixed name "a.bmp" whatever the local file is called. file_HSsu is the
        // number of chunks and file_cnt the chunk's own number, counted from 1.
        EXPECT_EQ(v["file_name"], "a.bmp");
        EXPECT_EQ(v["file_HSsu"], "3");
        EXPECT_EQ(v["file_cnt"], std::to_string(i + 1));
        EXPECT_EQ(v["file_DATA"].size(), i < 2 ? 4096u : 1808u);
    }
    // Low nibble first: bytes 0, 7, 14 read "00", "70", "E0".
    EXPECT_EQ(Values(taken[0].query)["file_DATA"].substr(0, 6), "0070E0");
    std::vector<uint8_t> back(5000);
    for (int i = 0; i < 3; ++i) {
        const std::string hex = Values(taken[i].query)["file_DATA"];
        // HexDecode takes the number of bytes wanted, half the digits, and returns an array the
        // caller must free with delete[].
        uint8_t* bytes = HexDecode(hex.c_str(), static_cast<int>(hex.size() / 2));
        ASSERT_NE(bytes, nullptr);
        std::memcpy(back.data() + i * 2048, bytes, hex.size() / 2);
        delete[] bytes;
    }
    EXPECT_EQ(std::string(back.begin(), back.end()), file);

    // Emptied so that the check below sees only what the refused uploads might send.
    requests.clear();
    EXPECT_EQ(client.UploadClanImage("big.bmp"), WEB_CANNOT_CONNECT) << "more than 30 chunks";
    EXPECT_EQ(client.UploadClanImage("missing.bmp"), WEB_CANNOT_CONNECT);
    // This path leads to the mark that was uploaded above, so the refusal comes from the form of
    // the name, not from a missing file.
    EXPECT_EQ(client.UploadClanImage("..\\Aria\\mark.bmp"), WEB_CANNOT_CONNECT);
    EXPECT_TRUE(Taken().empty());
    EXPECT_FALSE(game.dir().exists("savedata/clanDATA/Aria/missing.bmp")) << "reading creates nothing";
}

TEST_F(WebLoginPagesTest, AChunkWhoseReplyStaysEmptyIsSentAFewTimesThenTheNextGoes) {
    testing_support::ScopedBytes<decltype(ServerGroupName)> server(ServerGroupName);
    std::strcpy(ServerGroupName, "Aria");
    // Four bytes make one chunk, so the three requests counted below are all tries of that same
    // chunk. The upload still reports WEB_FETCHED though no reply had any text.
    game.dir().write("savedata/clanDATA/Aria/small.bmp", "BMxx");
    Answer("/qalvem/clan_insertClanImage.php", "");
    EXPECT_EQ(client.UploadClanImage("small.bmp"), WEB_FETCHED);
    EXPECT_EQ(Taken().size(), 3u);
}

TEST(WebTextHelpersTest, HexPercentAndUtf8Forms) {
    // The first digit is the low nibble: "1A" gives 1 below and A above, hence 0xA1.
    uint8_t* a1 = HexDecode("1A", 1);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1[0], 0xA1);
    delete[] a1;
    for (const char* bad : {"1a", "G0", "1", "", "1A2"}) {
        SCOPED_TRACE(bad);
        // One byte is asked for except with "1A2", where two bytes would need four digits and only
        // three are there. The others fail on a lower-case digit, a letter outside hex, or too few
        // digits.
        const int n = std::strlen(bad) == 3 ? 2 : 1;
        EXPECT_EQ(HexDecode(bad, n), nullptr);
    }
    char out[16];
    EXPECT_TRUE(PercentEncode("\xC7", out, sizeof out));
    EXPECT_STREQ(out, "%c7");
    // Plain letters are encoded too, three characters per byte. Ten bytes hold 3 * 3 characters
    // and the NUL; a fourth triplet would need 13. The call returns false but leaves a terminated
    // text of whole triplets.
    EXPECT_FALSE(PercentEncode("abcdef", out, 10)) << "three triplets fit in ten bytes";
    EXPECT_STREQ(out, "%61%62%63");
    EXPECT_TRUE(UrlEncodeUtf8("\xC4\x90 a", out, sizeof out, CP_ACP));
    EXPECT_STREQ(out, "%c4%90%20%61");
    char small[4];
    // Two bytes encode to six characters and a NUL, so seven bytes are needed and four are
    // refused.
    EXPECT_FALSE(UrlEncodeUtf8("\xC4\x90", small, sizeof small, CP_ACP));
}

TEST(WebTextHelpersTest, WholeFilesAreReadWithoutCreatingAnyAndWrittenUnderTheClanFolder) {
    ScopedGameDir game;
    // Starts at a value no file here has, so the check proves that a failed read sets the size to
    // 0.
    DWORD size = 99;
    EXPECT_EQ(ReadWholeFile("none.bin", nullptr, 0, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(game.dir().exists("none.bin"));
    game.dir().write("empty.bin", "");
    // An empty file gives null just as a missing one does; callers can't tell the two apart by the
    // pointer.
    EXPECT_EQ(ReadWholeFile("empty.bin", nullptr, 0, &size), nullptr);
    game.dir().write("five.bin", "12345");
    char buffer[4];
    EXPECT_EQ(ReadWholeFile("five.bin", buffer, sizeof buffer, &size), nullptr) << "does not fit";
    // With no buffer given, the function allocates one of its own, which the caller frees with
    // delete[]. The text is built from the returned size, not from a terminator.
    char* whole = ReadWholeFile("five.bin", nullptr, 0, &size);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::string(whole, size), "12345");
    delete[] whole;

    // Writing this file makes sure the clan folder exists before WriteClanDataFile is tried.
    game.dir().write("savedata/clanDATA/keep", "");
    EXPECT_TRUE(WriteClanDataFile("note.txt", "hi", 2));
    EXPECT_EQ(game.dir().read("savedata/clanDATA/note.txt"), "hi");
    // A name with a backslash is refused whether it climbs out of the folder or only goes down
    // into a subfolder.
    EXPECT_FALSE(WriteClanDataFile("..\\escape.txt", "hi", 2));
    EXPECT_FALSE(WriteClanDataFile("a\\b.txt", "hi", 2));
}

TEST(WebTextHelpersTest, WinsockErrorTitles) {
    char title[256];
    EXPECT_STREQ(WinsockErrorTitle(10061, title, sizeof title), "접속시도가 강제로 종료되었습니다");
    EXPECT_STREQ(WinsockErrorTitle(10062, title, sizeof title), "WSAELOOP ERROR");
    EXPECT_STREQ(WinsockErrorTitle(12345, title, sizeof title), "알수없는 에러입니다\n에러번호 : 12345");
    std::vector<int> codes = {10004, 10009, 10013, 10014, 10022, 10024, 10091,
                              10092, 10093, 11001, 11002, 11003, 11004};
    // Adds the unbroken run 10035 to 10065. With the codes above, none may get the fallback title,
    // which is recognised by its first word; 10066, just past the run, must get it.
    for (int c = 10035; c <= 10065; ++c)
        codes.push_back(c);
    for (int code : codes) {
        SCOPED_TRACE(code);
        EXPECT_EQ(std::strstr(WinsockErrorTitle(code, title, sizeof title), "알수없는"), nullptr);
    }
    EXPECT_NE(std::strstr(WinsockErrorTitle(10066, title, sizeof title), "알수없는"), nullptr);
}

// The titles the players see for the errors they meet most, byte for byte.
TEST(WebTextHelpersTest, TheCommonWinsockErrorsHaveTheirOwnTitles) {
    // Spacing counts here: the title for 10004 has two spaces before its last word, and tidying
    // them would fail the comparison.
    const struct {
        int code;
        const char* title;
    } rows[] = {
        {10004, "블럭킹 윈속이 WSACancelBlockingCall 함수에서  취소되었습니다"},
        {10035, "소켓 함수가 비블럭킹 모드로 동작중이다"},
        {10054, "원격 연결지에서 'hard'나 'abortive' 종료를 수행해서 리셋되었습니다."},
        {10060, "접속 시도가 시간초과 되었습니다."},
        {10061, "접속시도가 강제로 종료되었습니다"},
        {10062, "WSAELOOP ERROR"},
        {10063, "WSAENAMETOOLONG ERROR"},
        {11001, "호스트를 찾아낼 수 없습니다."},
    };
    char title[256];
    for (const auto& row : rows)
        EXPECT_STREQ(WinsockErrorTitle(row.code, title, sizeof title), row.title) << row.code;
}

TEST(WebTextHelpersTest, DebugLinesAreAppendedWithCrLf) {
    ScopedGameDir game;
    WriteGameDebugLine("one %d", 1);
    // The second call must add to the file, not start it anew, or the first line would be missing
    // below.
    WriteGameDebugLine("%s", "two");
    EXPECT_EQ(game.dir().read("game_debug.txt"), "one 1\r\ntwo\r\n");
}

// A loopback peer for the socket transport: takes the request (up to its NUL), then acts.
class RawPeer {
  public:
    enum Act { ANSWER_AND_CLOSE, MARK_AND_CLOSE, SHORT_MARK_AND_CLOSE, RESET, SILENT, ENDLESS };

    explicit RawPeer(Act act) : act_(act) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one, and getsockname then reads back which.
        // Listening starts before the thread does, so a client can connect as soon as the
        // constructor returns.
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 1);
        socklen_t length = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~RawPeer() {
        // Waits for Run to finish, and Run first waits in accept. A test that makes a peer must
        // therefore connect to it, or this join never returns.
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }
    std::string request() const { return request_; }

  private:
    void Run() {
        const int s = ::accept(listener_, nullptr, nullptr);
        if (s < 0) return;
        char c;
        // The request is read up to its NUL before the peer acts. Closing a socket with unread
        // bytes can send a reset, which would blur the cases that expect an ordinary close.
        while (::recv(s, &c, 1, 0) == 1) {
            request_.push_back(c);
            if (c == 0) break;
        }
        if (act_ == ANSWER_AND_CLOSE) {
            ::send(s, "answer=1", 8, MSG_NOSIGNAL);
        } else if (act_ == MARK_AND_CLOSE) {
            // One byte more than the shortest whole answer.
            const std::string mark = "BM" + std::string(3124, 'm');
            ::send(s, mark.data(), mark.size(), MSG_NOSIGNAL);
        } else if (act_ == SHORT_MARK_AND_CLOSE) {
            // The longest answer that is still not whole.
            const std::string mark = "BM" + std::string(3123, 'm');
            ::send(s, mark.data(), mark.size(), MSG_NOSIGNAL);
        } else if (act_ == RESET) {
            // Lingering switched on with a time of zero makes the close below drop the connection
            // with a reset instead of ending it in the normal way.
            linger l = {1, 0};
            ::setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        } else if (act_ == SILENT) {
            // Sends nothing and holds the connection open until the client closes its side, when
            // recv returns 0 or an error.
            while (::recv(s, &c, 1, 0) > 0) {
            }
        } else {
            // Fifty bytes at a time, a second of the test clock apart, until the client gives up.
            const std::string piece(50, 'z');
            // Moving the test clock lets the client's timeout of 5 run out without a real wait.
            // Once the client has closed, send fails and ends the loop; MSG_NOSIGNAL keeps that
            // failure from killing the process with SIGPIPE.
            while (::send(s, piece.data(), piece.size(), MSG_NOSIGNAL) > 0)
                plat::ClockAdvance(1000);
        }
        ::close(s);
    }

    Act act_;
    int listener_ = -1;
    int port_ = 0;
    std::string request_;
    std::thread thread_;
};

TEST(SocketPostTest, TheAnswerEndsWithTheClose) {
    // An answer counts as whole from 3,126 bytes: "BM" and 3,124 more pass, one byte fewer is
    // WEB_INCOMPLETE. Even then the text received is kept in the reply, but the length stays 0. A
    // 64-byte buffer keeps 63 characters and the NUL, hence the 63. Silence has a timeout of 0
    // because that peer never moves the clock.
    struct Case {
        const char* name;
        RawPeer::Act act;
        int timeout;
        int result;
        const char* reply; // null: kept up to the buffer's end
        int length;        // what the reply holds, handed back with a whole answer only
    } cases[] = {
        {"a short answer and a close", RawPeer::ANSWER_AND_CLOSE, 5, WEB_INCOMPLETE, "answer=1", 0},
        {"an answer of 3,126 bytes and a close", RawPeer::MARK_AND_CLOSE, 5, WEB_FETCHED, nullptr, 63},
        {"an answer of 3,125 bytes and a close", RawPeer::SHORT_MARK_AND_CLOSE, 5, WEB_INCOMPLETE, nullptr,
         0},
        {"a reset", RawPeer::RESET, 5, WEB_NO_ANSWER, "", 0},
        {"silence", RawPeer::SILENT, 0, WEB_NO_ANSWER, "", 0},
        {"an answer that never ends", RawPeer::ENDLESS, 5, WEB_INCOMPLETE, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedManualClock clock(1000);
        // Starts at -1 so that a 0 afterwards shows SocketPost wrote it.
        int length = -1;
        char reply[64];
        int result;
        std::string request;
        {
            // The peer is declared before the client, so the client is destroyed first and the
            // peer's destructor joins last. The silent and endless peers finish only once the
            // client's side is closed.
            RawPeer peer(c.act);
            WebDBClient client;
            client.SetImageHost("127.0.0.1", peer.port());
            client.answerTimeout = c.timeout;
            result = client.SocketPost("GET /mark", reply, sizeof reply, &length);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(length, c.length);
        if (c.reply) {
            EXPECT_STREQ(reply, c.reply);
        } else {
            EXPECT_EQ(std::strlen(reply), sizeof reply - 1) << "kept up to the buffer's end";
        }
    }
}

TEST(SocketPostTest, NoPeerIsNoConnection) {
    WebDBClient client;
    // Port 1 on loopback is one where no listener is expected, so the connection is refused. The
    // length must still be set to 0.
    client.SetImageHost("127.0.0.1", 1);
    char reply[8];
    int length = -1;
    EXPECT_EQ(client.SocketPost("x", reply, sizeof reply, &length), WEB_CANNOT_CONNECT);
    EXPECT_EQ(length, 0);
}

} // namespace
