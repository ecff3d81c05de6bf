/*
 * Exercises the WinInet calls against a local HTTP test server. A test usually gives the server a
 * reply with Serve, opens it through InternetOpenUrlA or through the connect, open-request and
 * send calls, and then checks the handle, the status, the body or the last error. Limits and
 * time-outs are options of a session and are set before the open that should obey them. The later
 * tests cover oversized and malformed replies, and a close from another thread while a transfer is
 * running.
 */
#include "support/http_test_server.h"
#include "wininet.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using testing_support::HttpTestReply;
using testing_support::HttpTestServer;

namespace {

// Gives each test its own server and a direct session. TearDown closes the session while the
// server member still exists, because members are destroyed after it.
class WinInetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session = InternetOpenA("AppName", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    }
    void TearDown() override { InternetCloseHandle(session); }

    // Asks for the status as a number, so the reply is a DWORD and the length has to come back as
    // its size. A failed query is recorded as a test failure and gives 0.
    DWORD Status(HINTERNET request) {
        DWORD status = 0, length = sizeof status;
        EXPECT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length,
                                   nullptr));
        EXPECT_EQ(length, sizeof status);
        return status;
    }
    // Reads in steps of `block` bytes, which must not exceed the 4096 of the buffer. The loop ends
    // at a read of zero bytes, at a failed read or after 10000 reads, so a stream that never ends
    // cannot hang the test. A failure looks like a short body here; callers notice it by comparing
    // the result with what they expect.
    std::string ReadAll(HINTERNET request, DWORD block) {
        std::string out;
        char buffer[4096];
        DWORD got = 0;
        for (int i = 0; i < 10000 && InternetReadFile(request, buffer, block, &got) && got > 0; ++i)
            out.append(buffer, got);
        return out;
    }
    // The first line of the last request the server saw.
    std::string LastRequestLine() {
        auto requests = server.Requests();
        if (requests.empty()) return "";
        // Without a line end find gives npos, and substr then returns the whole request.
        return requests.back().substr(0, requests.back().find("\r\n"));
    }

    HttpTestServer server;
    HINTERNET session = nullptr;
};

TEST_F(WinInetTest, OpenUrlServesTheWholeReplyFromMemoryInFullReads) {
    std::string body(3000, 'x');
    // A repeating alphabet instead of one letter makes a skipped or repeated block show up in the
    // comparisons.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + i % 26);
    server.Serve("/Update/big.txt", body);

    HINTERNET file =
        InternetOpenUrlA(session, server.url("/Update/big.txt").c_str(), nullptr, 0, 0x84000400u, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Status(file), 200u);
    DWORD available = 0;
    // Asked before the first read: all 3000 bytes are reported, so the body was already taken in
    // by the open.
    ASSERT_TRUE(InternetQueryDataAvailable(file, &available, 0, 0));
    EXPECT_EQ(available, 3000u);

    char block[1024];
    DWORD got = 0;
    ASSERT_TRUE(InternetReadFile(file, block, sizeof block, &got));
    EXPECT_EQ(got, 1024u); // a full block while data remains
    EXPECT_EQ(std::string(block, got), body.substr(0, 1024));
    // 1976 bytes are left, which come as 1024, then 952, then the zero that ends ReadAll.
    EXPECT_EQ(ReadAll(file, 1024), body.substr(1024));
    ASSERT_TRUE(InternetReadFile(file, block, sizeof block, &got));
    EXPECT_EQ(got, 0u); // the end: TRUE with nothing read
    ASSERT_TRUE(InternetQueryDataAvailable(file, &available, 0, 0));
    EXPECT_EQ(available, 0u);
    EXPECT_TRUE(InternetCloseHandle(file));
}

TEST_F(WinInetTest, NotFoundIsAReplyWithItsStatus) {
    HINTERNET file = InternetOpenUrlA(session, server.url("/Update/missing.txt").c_str(), nullptr, 0, 0, 0);
    // An HTTP error is not a failed open: the handle is valid, and both the status and the error
    // page can be read from it.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Status(file), 404u);
    EXPECT_EQ(ReadAll(file, 100), "no such page");
    InternetCloseHandle(file);
}

TEST_F(WinInetTest, ContentLengthComesAsTextAndIsMissingWhenNotSent) {
    server.Serve("/with", "12345");
    HttpTestReply chunked;
    chunked.body = "abc";
    chunked.sendContentLength = false;
    server.Serve("/without", chunked);

    HINTERNET with = InternetOpenUrlA(session, server.url("/with").c_str(), nullptr, 0, 0, 0);
    ASSERT_NE(with, nullptr);
    char text[32];
    // One byte cannot hold "5" and its terminator, so the call fails and puts the needed size in
    // length. On success the same variable receives the text length without the terminator: 2
    // after the failure, 1 after the success.
    DWORD length = 1;
    EXPECT_FALSE(HttpQueryInfoA(with, HTTP_QUERY_CONTENT_LENGTH, text, &length, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(length, 2u); // "5" and its terminator
    length = sizeof text;
    ASSERT_TRUE(HttpQueryInfoA(with, HTTP_QUERY_CONTENT_LENGTH, text, &length, nullptr));
    EXPECT_STREQ(text, "5");
    EXPECT_EQ(length, 1u);
    InternetCloseHandle(with);

    HINTERNET without = InternetOpenUrlA(session, server.url("/without").c_str(), nullptr, 0, 0, 0);
    ASSERT_NE(without, nullptr);
    // The length is an in-out value that the earlier queries changed, so it is set to the buffer
    // size again.
    length = sizeof text;
    EXPECT_FALSE(HttpQueryInfoA(without, HTTP_QUERY_CONTENT_LENGTH, text, &length, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND));
    // The failed header query leaves the handle usable, and the body still reads to its end.
    EXPECT_EQ(ReadAll(without, 100), "abc");
    InternetCloseHandle(without);
}

TEST_F(WinInetTest, TheReceiveTimeoutBoundsTheWholeTransfer) {
    // A server that says nothing, and one that drips forty seconds of reply a byte every 100 ms:
    // there each byte is news, so only a bound on the whole transfer ends it.
    HttpTestReply stall, drip;
    stall.stall = true;
    drip.body = std::string(400, 'd');
    drip.dripEveryMs = 100;
    struct Case {
        const char* what;
        HttpTestReply reply;
        DWORD timeoutMs;
    } cases[] = {{"silence", stall, 300}, {"a drip", drip, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.Serve("/Update/slow.txt", c.reply);
        DWORD timeout = c.timeoutMs;
        // Both cases use the same session, so the second open has to follow the new value of 700
        // ms and not the 300 set before.
        ASSERT_TRUE(InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout));

        auto start = std::chrono::steady_clock::now();
        HINTERNET file = InternetOpenUrlA(session, server.url("/Update/slow.txt").c_str(), nullptr, 0, 0, 0);
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
        // 20 seconds is half of what the drip needs in full (400 bytes at 100 ms each), which
        // leaves a slow machine plenty of room and still tells the two endings apart.
        EXPECT_LT(seconds, 20.0); // ended by the time-out, not by the server

        char detail[256];
        // The error starts at 1 so that the 0 expected below must have been written by the call.
        // The length goes in as the buffer size and comes out as the length of the text.
        DWORD error = 1, length = sizeof detail;
        ASSERT_TRUE(InternetGetLastResponseInfoA(&error, detail, &length));
        EXPECT_EQ(error, 0u);
        EXPECT_GT(length, 0u);
        EXPECT_EQ(std::strlen(detail), length);
    }
}

// Serves replies below, at and above a size limit and checks that the open itself fails for the
// ones above it. A declared Content-Length and a body that merely keeps coming must both lead to
// the same error.
TEST_F(WinInetTest, AReplyPastTheCallersLimitFailsAsSoonAsItIsKnown) {
    struct Case {
        const char* what;
        HttpTestReply reply;
        DWORD limit; // 0: none set
        DWORD error; // ERROR_SUCCESS: the whole body comes
    };
    auto body = [](size_t n, bool length) {
        HttpTestReply r;
        r.body = std::string(n, 'b');
        r.sendContentLength = length;
        return r;
    };
    HttpTestReply endless;
    // 200 << 20 is 209,715,200 bytes, far more than the limit of 8192.
    endless.chunkedBytes = 200u << 20;
    const Case cases[] = {
        {"an endless chunked body", endless, 8192, ERROR_FILE_TOO_LARGE},
        {"a length past the limit", body(100000, true), 8192, ERROR_FILE_TOO_LARGE},
        {"a body past the limit without a length", body(100000, false), 8192, ERROR_FILE_TOO_LARGE},
        {"a body of exactly the limit", body(8192, true), 8192, ERROR_SUCCESS},
        {"no limit keeps the platform's", body(100000, false), 0, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit belongs to the session, so each case opens a fresh one; otherwise the 8192 of
        // one case would still hold in the last, which sets none.
        HINTERNET own = InternetOpenA("AppName", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        if (c.limit) {
            // The option takes the address of a DWORD and its size, 4 bytes.
            ASSERT_TRUE(InternetSetOptionA(own, INTERNET_OPTION_MAX_REPLY_SIZE, (LPVOID)&c.limit, 4));
        }
        server.Serve("/reply", c.reply);
        HINTERNET file = InternetOpenUrlA(own, server.url("/reply").c_str(), nullptr, 0, 0, 0);
        if (c.error == ERROR_SUCCESS) {
            ASSERT_NE(file, nullptr);
            // For the case of exactly 8192 bytes this shows that the limit is inclusive: a body
            // fails only from the next byte on.
            EXPECT_EQ(ReadAll(file, 4096), c.reply.body);
            InternetCloseHandle(file);
        } else {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(GetLastError(), c.error);
        }
        InternetCloseHandle(own);
    }
    // The endless body was dropped soon after the limit: what the server got out is what the
    // socket buffers took, not the 200 MiB it offered.
    EXPECT_LT(server.ChunkedBytesSent(), 32u << 20);
}

// With INTERNET_OPTION_READ_REPLY_HEAD set to 4096 the open succeeds with at most the first 4096
// bytes of the body. Replies that fail with ERROR_FILE_TOO_LARGE in the test above are accepted
// here, because the transfer is left at the head.
TEST_F(WinInetTest, ACallerThatReadsAHeadGetsItAndTheRestIsNotRead) {
    auto body = [](size_t n, bool length) {
        HttpTestReply r;
        for (size_t i = 0; i < n; ++i)
            r.body += static_cast<char>('a' + i % 26);
        r.sendContentLength = length;
        return r;
    };
    HttpTestReply endless;
    endless.chunkedBytes = 200u << 20;
    const struct {
        const char* what;
        HttpTestReply reply;
        DWORD limit; // 0: none set; the head takes its place
        // The number of body bytes the caller can read: the smaller of the body size and the 4096
        // of the head, so 300 for the 300-byte reply.
        size_t kept;
        const char* length; // the Content-Length the request answers, null for none
    } cases[] = {
        {"a long reply with its length", body(100000, true), 0, 4096, "100000"},
        {"a length past the reply limit", body(100000, true), 8192, 4096, "100000"},
        {"a long reply without a length", body(100000, false), 0, 4096, nullptr},
        {"an endless chunked body", endless, 8192, 4096, nullptr},
        {"a reply shorter than the head", body(300, true), 0, 300, "300"},
        {"a reply of exactly the head", body(4096, true), 0, 4096, "4096"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HINTERNET own = InternetOpenA("AppName", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        if (c.limit) {
            ASSERT_TRUE(InternetSetOptionA(own, INTERNET_OPTION_MAX_REPLY_SIZE, (LPVOID)&c.limit, 4));
        }
        const DWORD head = 4096;
        // Set before the open, since it is the open that reads the head.
        ASSERT_TRUE(InternetSetOptionA(own, INTERNET_OPTION_READ_REPLY_HEAD, (LPVOID)&head, 4));
        server.Serve("/reply", c.reply);
        HINTERNET file = InternetOpenUrlA(own, server.url("/reply").c_str(), nullptr, 0, 0, 0);
        ASSERT_NE(file, nullptr) << GetLastError();
        char text[32] = {};
        DWORD size = sizeof text;
        // The query has to succeed exactly when the case names a length. That length is the one
        // the server declared, 100000, even though 4096 bytes are kept.
        EXPECT_EQ(HttpQueryInfoA(file, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr) != FALSE,
                  c.length != nullptr);
        if (c.length) EXPECT_STREQ(text, c.length);
        // 1000 does not divide 4096: four full reads are followed by one of 96 and then by the
        // zero at the end.
        const std::string read = ReadAll(file, 1000);
        EXPECT_EQ(read.size(), c.kept);
        // The endless reply is described by chunkedBytes and leaves body empty, so for it the size
        // alone is compared.
        if (!c.reply.body.empty()) EXPECT_EQ(read, c.reply.body.substr(0, c.kept));
        InternetCloseHandle(file);
        InternetCloseHandle(own);
    }
    // The endless body was left soon after its head: what the server got out is what the socket
    // buffers took.
    EXPECT_LT(server.ChunkedBytesSent(), 32u << 20);
}

// Each reply here breaks the protocol or the connection, and the open has to return null with the
// error that names the cause. Even a body that ends too early is caught by the open and not left
// for a later read.
TEST_F(WinInetTest, HostileRepliesFailWithTheirReason) {
    struct Case {
        const char* what;
        HttpTestReply reply;
        DWORD error;
    };
    // Builds a reply from literal text, status line and headers included, so that malformed ones
    // can be sent.
    auto raw = [](std::string text) {
        HttpTestReply r;
        r.raw = std::move(text);
        return r;
    };
    HttpTestReply reset;
    reset.reset = true;
    const Case cases[] = {
        {"a redirect loop", testing_support::RedirectTo("/reply"), ERROR_HTTP_REDIRECT_FAILED},
        {"a reset", reset, ERROR_INTERNET_CONNECTION_RESET},
        {"an HTTP/0.9 answer", raw("127.0.0.1\r\n"), ERROR_HTTP_INVALID_SERVER_RESPONSE},
        {"a length that is no number", raw("HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nabc"),
         ERROR_HTTP_INVALID_SERVER_RESPONSE},
        {"a negative length", raw("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc"),
         ERROR_HTTP_INVALID_SERVER_RESPONSE},
        {"a header line flood",
         raw("HTTP/1.1 200 OK\r\nX-Flood: " + std::string(300000, 'f') + "\r\n\r\nabc"),
         ERROR_HTTP_INVALID_SERVER_RESPONSE},
        {"a flood of header lines",
         raw("HTTP/1.1 200 OK\r\n" +
             [] {
                 std::string lines;
                 // Each line has 11 bytes, so 20000 of them make 220,000 bytes of headers. No
                 // single line is long, unlike in the case above, which puts 300,000 bytes in one
                 // line.
                 for (int i = 0; i < 20000; ++i)
                     lines += "X-Many: y\r\n";
                 return lines;
             }() +
             "\r\nabc"),
         ERROR_HTTP_INVALID_SERVER_RESPONSE},
        {"a body cut short", raw("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nabc"),
         ERROR_INTERNET_CONNECTION_RESET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.Serve("/reply", c.reply);
        EXPECT_EQ(InternetOpenUrlA(session, server.url("/reply").c_str(), nullptr, 0, 0, 0), nullptr);
        // Read directly after the open, before another call can change the last error.
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(WinInetTest, RefusedConnectionFailsTheOpen) {
    // Finds a port that refuses connections: binding to port 0 lets the system pick a free one,
    // getsockname tells which, and closing the socket gives it up again.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    close(s); // nothing listens there now

    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/x";
    EXPECT_EQ(InternetOpenUrlA(session, url.c_str(), nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
}

// Compares the request line the server received with the URL passed in. Nothing is served at these
// paths, which does not matter: an unknown page still gives a handle.
TEST_F(WinInetTest, OddUrlsAreSentInTheirSendableForm) {
    struct Case {
        const char* name;
        std::string url;
        const char* requestLine;
    } cases[] = {
        {"trailing line ends dropped", "/clan/page.php?id=1\r\n\r\n\r\n", "GET /clan/page.php?id=1 HTTP/1.1"},
        {"blanks encoded", "/a b?x=c d", "GET /a%20b?x=c%20d HTTP/1.1"},
        {"high bytes encoded", "/n?name=\xC3\xA9", "GET /n?name=%C3%A9 HTTP/1.1"},
        {"leading POST", "POST /qalvem/login.php?u=1\r\n\r\n\r\n", "POST /qalvem/login.php?u=1 HTTP/1.1"},
    };
    for (const Case& c : cases) {
        std::string url = c.url;
        bool post = url.rfind("POST ", 0) == 0;
        // The method stands before the whole URL, so the server address has to go between "POST "
        // and the path; substr(5) cuts off those five characters first.
        std::string full = post ? "POST " + server.url(url.substr(5)) : server.url(url);
        HINTERNET file = InternetOpenUrlA(session, full.c_str(), nullptr, 0, 0, 0);
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_EQ(LastRequestLine(), c.requestLine) << c.name;
        InternetCloseHandle(file);
    }
}

// A missing scheme gets the same error as a scheme that is not supported. No server is asked in
// either case.
TEST_F(WinInetTest, UnknownSchemesAreRefused) {
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "127.0.0.1/x", ""}) {
        EXPECT_EQ(InternetOpenUrlA(session, url, nullptr, 0, 0, 0), nullptr) << url;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_UNRECOGNIZED_SCHEME)) << url;
    }
}

TEST_F(WinInetTest, RequestOnAConnectionSendsHttp10GetWithAgentAndAcceptTypes) {
    server.Serve("/", "203.0.113.7\n");
    // A session of its own, whose name differs from the fixture's, so the User-Agent checked below
    // must come from the handle the request was made under.
    HINTERNET direct = InternetOpenA("APPName", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnectA(direct, "127.0.0.1", static_cast<INTERNET_PORT>(server.port()),
                                            nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(connection, nullptr);
    // The list of accepted types ends with a null pointer.
    LPCSTR accept[] = {"*/*", nullptr};
    HINTERNET request = HttpOpenRequestA(connection, "GET", "/", "HTTP/1.0", nullptr, accept, 0x84000000u, 0);
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(Status(request), 200u);
    char buffer[150] = {};
    DWORD got = 0;
    // One byte less than the zeroed buffer is read, so the text stays terminated for EXPECT_STREQ.
    ASSERT_TRUE(InternetReadFile(request, buffer, sizeof buffer - 1, &got));
    EXPECT_STREQ(buffer, "203.0.113.7\n");

    std::string sent = server.Requests().back();
    // rfind with position 0 can match only at the start, so this checks that the request begins
    // with that line.
    EXPECT_EQ(sent.rfind("GET / HTTP/1.0\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("User-Agent: APPName\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Accept: */*\r\n"), std::string::npos) << sent;
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(direct);
}

TEST_F(WinInetTest, HostThatIsNotAHostNameIsRefusedWhenSent) {
    HINTERNET connection =
        InternetConnectA(session, "evil.example/x?", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    // The bad host name is taken without complaint here and by HttpOpenRequestA; the error appears
    // when the request is sent.
    ASSERT_NE(connection, nullptr);
    HINTERNET request = HttpOpenRequestA(connection, "GET", "/", "HTTP/1.0", nullptr, nullptr, 0, 0);
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_NAME_NOT_RESOLVED));
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
}

TEST_F(WinInetTest, CallsRefuseHandlesOfTheWrongKind) {
    char buffer[8];
    // Starts at 5 so that the 0 below shows that the refused read also cleared the count.
    DWORD got = 5;
    EXPECT_FALSE(InternetReadFile(session, buffer, sizeof buffer, &got));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
    EXPECT_EQ(got, 0u);
    // A value that never came from an open call is answered with FALSE.
    EXPECT_FALSE(InternetCloseHandle(reinterpret_cast<HINTERNET>(0x7654)));
    EXPECT_FALSE(DeleteUrlCacheEntryA("http://127.0.0.1/Update/update.hud"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Closing a handle on another thread ends the transfer under it at once, as WinInet does: the
// clan web worker's stop and the talk-sound download rely on it.
TEST_F(WinInetTest, ClosingAHandleAbortsTheTransferRunningUnderIt) {
    HttpTestReply stall;
    stall.stall = true;
    server.Serve("/stall", stall);
    const std::string url = server.url("/stall");
    // Names the handle that is closed during the transfer. SESSION runs InternetOpenUrlA under the
    // session, while the other two run HttpSendRequestA on a request below a connection, so a
    // close is tried at each level of the handle tree.
    enum Closed { SESSION, CONNECTION, REQUEST };
    for (Closed closed : {SESSION, CONNECTION, REQUEST}) {
        HINTERNET own = InternetOpenA("AppName", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        HINTERNET connection = nullptr, request = nullptr;
        if (closed != SESSION) {
            connection = InternetConnectA(own, "127.0.0.1", static_cast<INTERNET_PORT>(server.port()),
                                          nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
            request = HttpOpenRequestA(connection, "GET", "/stall", nullptr, nullptr, nullptr, 0, 0);
            ASSERT_NE(request, nullptr);
        }
        // The server keeps the requests of the earlier rounds, so the wait below is for one more
        // than there are now.
        const size_t before = server.Requests().size();
        // The transfer thread writes both variables and this thread reads them after join, so they
        // need no lock.
        bool succeeded = true;
        DWORD error = 0;
        std::thread transfer([&] {
            if (closed == SESSION) {
                HINTERNET file = InternetOpenUrlA(own, url.c_str(), nullptr, 0, 0, 0);
                succeeded = file != nullptr;
                if (file) InternetCloseHandle(file);
            } else {
                succeeded = HttpSendRequestA(request, nullptr, 0, nullptr, 0);
            }
            // The last error belongs to the thread that made the call, so it has to be fetched
            // here and not after the join.
            error = GetLastError();
        });
        // The server has the request: the transfer is waiting for its answer.
        ASSERT_TRUE(server.WaitForRequests(before + 1));
        InternetCloseHandle(closed == REQUEST ? request : closed == CONNECTION ? connection : own);
        // Returns only because the close made the transfer give up: the server never answers a
        // stalled request.
        transfer.join();
        EXPECT_FALSE(succeeded) << closed;
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED)) << closed;
        // Closes the handles that the round did not close itself, from the request up to the
        // session, so none of them is closed twice.
        if (closed != REQUEST && request) InternetCloseHandle(request);
        if (closed != CONNECTION && connection) InternetCloseHandle(connection);
        if (closed != SESSION) InternetCloseHandle(own);
    }
    // A transfer after the close of another session is untouched.
    server.Serve("/ok", "fine");
    HINTERNET file = InternetOpenUrlA(session, server.url("/ok").c_str(), nullptr, 0, 0, 0);
    ASSERT_NE(file, nullptr);
    InternetCloseHandle(file);
}

} // namespace
