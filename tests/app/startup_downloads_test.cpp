/*
 * Checks how the client reads its start-up files, fetches them from an update host and works out
 * the machine's addresses. The first tests hand text straight to the readers, as tables of input
 * and expected result. The download tests share a fixture that puts the loopback server's port
 * into update.ini in a temporary game folder; a test then serves a reply, calls a download
 * function and looks at the globals, the server's request list and the logs. Outcomes that end the
 * process are tried in a forked child. The last test points the adapter lookup at a made-up folder
 * tree.
 */
#include "app/shell_services.h"
#include "app/startup_downloads.h"
#include "base/adapter_address.h"
#include "base/server_addresses.h"
#include "base/star_key_reader.h"
#include "engine/engine_config.h"
#include "engine/model.h"
#include "gamedata/server_settings.h"
#include "rpc.h"
#include "support/guards.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::HttpTestReply;
using testing_support::HttpTestServer;
using testing_support::ScopedGameDir;

namespace {

// --- The readers, as tables ---

TEST(ReloadOptionTest, SwitchesOnlyWhenWhatFollowsReadsAsZero) {
    // The result is 1 when the text after "/reload=" reads as the number zero, which letters do as
    // well: "/reload=a" gives 1 and "/reload=5" gives 0. An option with nothing after the sign
    // stays 0, and the key is matched in lower case.
    struct Case {
        const char* cmdLine;
        int rebuild;
    } cases[] = {
        {"", 0},          {"/reload=", 0},        {"/reload=0", 1}, {"/reload=a", 1},
        {"/reload=5", 0}, {"-x /reload=0 -y", 1}, {"/RELOAD=0", 0}, {"/reload=00", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadReloadOption(c.cmdLine), c.rebuild) << '"' << c.cmdLine << '"';
    // A null command line counts as one without the option.
    EXPECT_EQ(ReadReloadOption(nullptr), 0);
}

// Leading blanks are skipped and reading stops at the first character that is no digit, so "
// 42abc" gives 42. Text without a number gives 0, and a number too large for an int stops at
// 2147483647 instead of wrapping.
TEST(LeadingNumberTest, ReadsLikeTheRuntimesAtoiWithoutOverflow) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"10121", 10121}, {"10122\r\n", 10122},           {"  42abc", 42}, {"", 0}, {"abc", 0},
        {"-7", -7},       {"99999999999999", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadLeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

struct ListRow {
    const char* name;
    const char* address;
    int port;
};
// One input text with the rows it must produce. The text is a std::string because several cases
// build it by concatenation; rows past count stay zeroed and are not compared.
struct ListCase {
    const char* what;
    std::string text;
    int count;
    ListRow rows[3];
};

TEST(ServerListTest, FillsRowsFromKeysAnywhereInTheText) {
    // Declared before the parser runs, so that its log lines land in the temporary folder.
    ScopedGameDir game; // refused values are logged there
    const ListCase cases[] = {
        {"three servers",
         "ServerName1=North\nServerIP1=127.0.0.1\nPortIP1=10009\n"
         "ServerName2=South\nServerIP2=10.0.0.2\nPortIP2=10010\n"
         "ServerName3=East\nServerIP3=game.example.org\nPortIP3=10011\n",
         3,
         {{"North", "127.0.0.1", 10009}, {"South", "10.0.0.2", 10010}, {"East", "game.example.org", 10011}}},
        {"keys in any order, blanks after the sign",
         "PortIP1=  23789 ServerIP1=   127.0.0.1 ServerName1=\tFirst",
         1,
         {{"First", "127.0.0.1", 23789}}},
        {"only the second and third names fill rows 0 and 1",
         "ServerName2=Two\nServerName3=Three\n",
         2,
         {{"Two", "", 1007}, {"Three", "", 1007}}},
        {"a missing port stores 1007", "ServerName1=A\nServerIP1=1.2.3.4\n", 1, {{"A", "1.2.3.4", 1007}}},
        {"a port that is no number stores 111111", "ServerName1=A\nPortIP1=abc\n", 1, {{"A", "", 111111}}},
        {"a number above 65535 is stored as it reads",
         "ServerName1=A\nPortIP1=70000\n",
         1,
         {{"A", "", 70000}}},
        {"port 0 is stored", "ServerName1=A\nPortIP1=0\n", 1, {{"A", "", 0}}},
        {"a negative number is stored", "ServerName1=A\nPortIP1=-80\n", 1, {{"A", "", -80}}},
        {"a sign alone is no number", "ServerName1=A\nPortIP1=-x\n", 1, {{"A", "", 111111}}},
        {"a number too long for the port stays within the int",
         "ServerName1=A\nPortIP1=99999999999\n",
         1,
         {{"A", "", 2147483647}}},
        {"an unnamed row is overwritten by the next",
         "ServerIP1=9.9.9.9\nPortIP1=1\nServerName2=B\nServerIP2=2.2.2.2\nPortIP2=2\n",
         1,
         {{"B", "2.2.2.2", 2}}},
        {"names and addresses end at the first blank",
         "ServerName1=Two words\nServerIP1=1.2.3.4 extra\n",
         1,
         {{"Two", "1.2.3.4", 1007}}},
        {"an address is the run of non-blanks as it stands",
         "ServerName1=A\nServerIP1=1.2.3.4;x\n",
         1,
         {{"A", "1.2.3.4;x", 1007}}},
        {"an overlong address is cut to 59",
         "ServerName1=A\nServerIP1=" + std::string(70, 'h') + "\n",
         1,
         {{"A", "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh", 1007}}},
        {"a name of 31 characters fits",
         "ServerName1=" + std::string(31, 'n'),
         1,
         {{"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "", 1007}}},
        {"a longer name is cut to 31",
         "ServerName1=" + std::string(40, 'n'),
         1,
         {{"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "", 1007}}},
        {"a name is never cut inside a character",
         "ServerName1=" + std::string(30, 'n') + "\xC3\xA9",
         1,
         {{"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "", 1007}}},
        {"keys are case-sensitive", "servername1=A\n", 0, {}},
        {"nothing", "", 0, {}},
    };
    for (const ListCase& c : cases) {
        // The rows are global and outlive a case. Wiping them keeps an address from an earlier
        // case from showing up where this one expects an empty string.
        std::memset(ServerListRow, 0, sizeof ServerListRow);
        // The count comes back twice, as the return value and in ServerCount, and the two must
        // agree. A row counts once it has a name: with names 2 and 3 alone the result is 2, in
        // rows 0 and 1.
        EXPECT_EQ(ParseServerList(c.text.c_str()), c.count) << c.what;
        EXPECT_EQ(ServerCount, c.count) << c.what;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_STREQ(ServerListRow[i].name, c.rows[i].name) << c.what << " row " << i;
            EXPECT_STREQ(ServerListRow[i].address, c.rows[i].address) << c.what << " row " << i;
            EXPECT_EQ(ServerListRow[i].port, c.rows[i].port) << c.what << " row " << i;
        }
    }
}

TEST(PortFileTest, DecodesOnlyPortsAndReadsEverythingElseAsZero) {
    ScopedGameDir game; // refused values are logged there
    // One text goes through both readers, since the two port files differ in form. The data port
    // is (number - 4099) / 7 with the remainder dropped: "23789" gives 19690 / 7 = 2812, and
    // "65536" gives 61437 / 7 = 8776. The plain reader takes the number as it stands, so 65536 is
    // past the last port and becomes 0.
    struct Case {
        const char* text;
        int dataPort;  // as "marvik.prt"
        int plainPort; // as "portserver.prt"
    } cases[] = {
        {"", 0, 0},
        {"170622", 23789, 0}, // 23789 * 7 + 4099; far above a port as a plain number
        {"23789", 2812, 23789},
        {"23789\r\n", 2812, 23789},
        {"4099", 0, 4099}, // decodes to port 0
        {"abc", 0, 0},
        {"999999999", 0, 0},
        {"65536", 8776, 0},
        {"-170622", 0, 0},
    };
    for (const Case& c : cases) {
        // The range is checked on the decoded value, not on the text: 170622 is no port itself but
        // decodes to 23789, while 999999999 decodes to 142856557 and becomes 0.
        EXPECT_EQ(DecodeDataPort(c.text), c.dataPort) << '"' << c.text << '"';
        EXPECT_EQ(ReadPortText(c.text), c.plainPort) << '"' << c.text << '"';
    }
}

TEST(HostTextTest, AcceptsHostNamesAndAddressesThatFit) {
    // The size is that of the destination buffer, terminator included: ten characters fit in 11
    // bytes and eleven do not. Text made of digits and dots must have four parts, so "127.0" and
    // "1.2.3.4.5" are refused, while a letter makes it a name.
    struct Case {
        const char* text;
        int size;
        int ok;
    } cases[] = {
        {"127.0.0.1", 32, 1},
        {"update.example-host.net", 32, 1},
        {"", 32, 0},
        {"a b", 32, 0},
        {"host/path", 32, 0},
        {"-x", 32, 0},
        {"x:80", 32, 0},
        {"abcdefghij", 11, 1},
        {"abcdefghijk", 11, 0},
        {"h\xC3\xA9st", 32, 0},
        {"evil\r\nX: y", 32, 0},
        {"127.0", 32, 0},
        {"1.2.3.4.5", 32, 0},
        {"1Z7.0.0.1", 32, 1}, // a name by its form; the download asks the resolver
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHostText(c.text, c.size), c.ok) << '"' << c.text << '"';
}

TEST(UpdateHostSampleTest, SampleFilesPointAtTheLocalServer) {
    ScopedGameDir game; // refused values are logged there
    // Gives the whole file as bytes, line ends included, or an empty string when it cannot be
    // opened. The checks below then fail on the empty text instead of the helper reporting
    // anything.
    auto read = [](const char* name) {
        std::string path = std::string(GAME_DATA_DIR) + "/update/" + name;
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char block[512];
            size_t n;
            while ((n = std::fread(block, 1, sizeof block, f)) > 0)
                text.append(block, n);
            std::fclose(f);
        }
        return text;
    };
    // The sample host must announce the very build this client has; a higher number would make the
    // client end itself for an update.
    EXPECT_EQ(ReadLeadingNumber(read("update.hud").c_str()), CLIENT_BUILD_NUMBER);
    std::string ip = read("ip.txt");
    // The line end is cut off first because a host text may not hold one. Without a line end
    // find_first_of gives npos, and substr then keeps the whole text.
    EXPECT_EQ(IsHostText(ip.substr(0, ip.find_first_of("\r\n")).c_str(), 32), 1);
    ASSERT_EQ(ParseServerList(read("list.txt").c_str()), 1);
    EXPECT_STREQ(ServerListRow[0].address, "127.0.0.1");
    // The two sample files hold different texts for one port: the first has to be decoded, the
    // second is read plainly, and both must come out as 23789.
    EXPECT_EQ(DecodeDataPort(read("marvik.prt").c_str()), 23789);
    EXPECT_EQ(ReadPortText(read("portserver.prt").c_str()), 23789);
}

// --- The downloads, against a loopback update host ---

class StartupDownloadsTest : public ::testing::Test {
  protected:
    // These guards cover the globals that the downloads write. They stand before game and server,
    // so they are destroyed after both.
    testing_support::ScopedConfig config;
    testing_support::ScopedBytes<decltype(ServerListRow)> rows{ServerListRow};
    testing_support::ScopedValue<int> count{ServerCount}, dataPort{DataLinkPort}, mainPort{PortServerPort};
    // "/reload=" switches the model and stage loaders for the whole process.
    testing_support::ScopedValue<int> useSmd{UseSmdFiles, 1}, forceStageSmd{ForceStageSmdWrite, 0};
    // Runs after the members are built, so the server already has its port. The globals start with
    // values that no download result here equals: -1 tells "never written" from the 0 that a
    // failed port fetch stores, and the configured host shows whether a failed fetch clears it.
    void SetUp() override {
        WriteSettings("");
        std::memset(&smConfig, 0, sizeof smConfig);
        std::strcpy(smConfig.mainServerAddr, "configured.example");
        std::memset(ServerListRow, 0, sizeof ServerListRow);
        ServerCount = DataLinkPort = PortServerPort = -1;
    }
    // The extra text lands inside the [Update] section, so it must be key lines that end in a line
    // feed, such as "Timeout=300\n". A test may call this again to replace the settings that SetUp
    // wrote.
    void WriteSettings(const std::string& extra) {
        game.dir().write("update.ini",
                         "[Update]\nHost=127.0.0.1\nPort=" + std::to_string(server.port()) + "\n" + extra);
    }

    ScopedGameDir game;
    HttpTestServer server;
};

TEST_F(StartupDownloadsTest, FilesFromTheUpdateHostFillHostsListAndPorts) {
    // The paths carry the "/Update/" folder that the client puts before each file name; the
    // reply's line end must not reach the stored host.
    server.Serve("/Update/ip.txt", "127.0.0.1\r\n");
    server.Serve("/Update/list.txt", "ServerName1=Sample\r\nServerIP1=127.0.0.1\r\nPortIP1=23789\r\n");
    server.Serve("/Update/marvik.prt", "170622");
    server.Serve("/Update/portserver.prt", "23789");

    EXPECT_EQ(DownloadServerHosts(), 1);
    EXPECT_EQ(DownloadServerList(), 1);
    EXPECT_EQ(DownloadDataServerPort(), 1);
    EXPECT_EQ(DownloadMainServerPort(), 1);

    // One host file fills three addresses, and the configured main server gives way to it.
    EXPECT_STREQ(smConfig.dataServerAddr, "127.0.0.1");
    EXPECT_STREQ(smConfig.mainServerAddr, "127.0.0.1");
    EXPECT_STREQ(smConfig.userServerAddr, "127.0.0.1");
    ASSERT_EQ(ServerCount, 1);
    EXPECT_STREQ(ServerListRow[0].name, "Sample");
    EXPECT_EQ(ServerListRow[0].port, 23789);
    EXPECT_EQ(DataLinkPort, 23789);
    EXPECT_EQ(PortServerPort, 23789);
    auto requests = server.Requests();
    // Stops the test here on a wrong count, because the next lines index into the list.
    ASSERT_EQ(requests.size(), 4u);
    // rfind with position 0 matches at the very start or not at all. The blank after the path
    // makes sure that the path ends there.
    EXPECT_EQ(requests[0].rfind("GET /Update/ip.txt ", 0), 0u);
    EXPECT_NE(requests[0].find("User-Agent: AppName\r\n"), std::string::npos);
}

TEST_F(StartupDownloadsTest, EachGameServerLineOfTheServerListFetchesThePortFile) {
    testing_support::ScopedBytes<sSERVER_LIST> list{ServerList};
    std::memset(&ServerList, 0, sizeof ServerList);
    server.Serve("/Update/portserver.prt", "23790");
    // Does what a reader of the list file does for one line: the first token becomes the key, and
    // the rest of the line goes on to ReadServerListLine.
    const auto feed = [](const char* line) {
        char key[STAR_LINE_SIZE];
        const char* p = ReadStarToken(key, line);
        return ReadServerListLine(key, p);
    };

    EXPECT_EQ(feed("*GAME_SERVER \"North Gate\" 10.0.0.1\r\n"), 1);
    EXPECT_EQ(PortServerPort, 23790);
    // Both ports come from the plain port file. Had the data port been decoded from it, 23790
    // would have become (23790 - 4099) / 7 = 2813.
    EXPECT_EQ(DataLinkPort, 23790);
    EXPECT_EQ(feed("*CLAN_SERVER 10.0.9.1 7000\r\n"), 1);
    // This key is another spelling of a game server line: it brings the second of the two requests
    // counted below.
    EXPECT_EQ(feed("*접속서버정보 South 10.0.1.1\r\n"), 1);
    EXPECT_EQ(server.Requests().size(), 2u); // the clan line fetches nothing
}

TEST_F(StartupDownloadsTest, MissingFilesLeaveHostsEmptyNoRowsAndPortsZero) {
    // Nothing is served: every file is a 404.
    DownloadServerHosts();
    DownloadServerList();
    DownloadDataServerPort();
    DownloadMainServerPort();
    // A missing file is not the same as no download: the host set in SetUp is emptied, and the -1
    // in the count and the ports becomes 0.
    EXPECT_STREQ(smConfig.mainServerAddr, "");
    EXPECT_EQ(ServerCount, 0);
    EXPECT_EQ(DataLinkPort, 0);
    EXPECT_EQ(PortServerPort, 0);
}

TEST_F(StartupDownloadsTest, AHostReplyThatIsNotAHostNeverReachesTheConfiguration) {
    // Three ways to be no host: too long, blanks and a semicolon inside, and a second line. A line
    // end after the host is fine, but text behind it is not.
    for (std::string reply : {std::string(200, 'a'), std::string("1.2.3.4; rm -rf /"), std::string("a\nb")}) {
        server.Serve("/Update/ip.txt", reply);
        // Set again in each round, so that an empty result shows that this reply cleared the field
        // and not the one before.
        std::strcpy(smConfig.dataServerAddr, "before");
        DownloadServerHosts();
        EXPECT_STREQ(smConfig.dataServerAddr, "") << reply;
        EXPECT_STREQ(smConfig.mainServerAddr, "") << reply;
    }
}

TEST_F(StartupDownloadsTest, AServerListLongerThan255BytesIsCut) {
    // The first name line takes 14 bytes, so the 255-byte limit falls inside the run of 250 signs.
    // The second name starts at byte 265 and is never seen.
    std::string text = "ServerName1=A\n" + std::string(250, '#') + "\nServerName2=B\n";
    server.Serve("/Update/list.txt", text);
    DownloadServerList();
    ASSERT_EQ(ServerCount, 1);
    EXPECT_STREQ(ServerListRow[0].name, "A");
}

TEST_F(StartupDownloadsTest, AnUpdateHostThatStopsAnsweringEndsInTheTimeout) {
    WriteSettings("Timeout=300\n");
    HttpTestReply stall;
    stall.stall = true;
    server.Serve("/Update/ip.txt", stall);
    std::strcpy(smConfig.mainServerAddr, "before");
    // The result is 1 even though nothing arrived: a silent host must not stop the start, it
    // leaves the address empty.
    EXPECT_EQ(DownloadServerHosts(), 1);
    EXPECT_STREQ(smConfig.mainServerAddr, "");
}

// Lines of a log file that contain text.
int CountLines(const std::string& log, const std::string& text) {
    int n = 0;
    // Counts occurrences, resuming one character after the last hit. That equals the number of
    // lines as long as the text stands at most once in a line; a search for "\n" counts the lines
    // themselves.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

TEST_F(StartupDownloadsTest, EveryFailedFetchSaysWhereAndWhyInOneLine) {
    WriteSettings("Timeout=600\n");
    HttpTestReply status500, reset, stall, drip, endless, longLength;
    status500.status = 500;
    reset.reset = true;
    stall.stall = true;
    drip.body = std::string(200, '1');
    // The gaps of 100 ms are well under the 600 ms limit, so a limit on each read alone would
    // never strike. The expected time-out shows that the limit covers the whole answer.
    drip.dripEveryMs = 100;
    // 200 << 20 is 209715200 bytes. Being chunked, the reply announces no total, so the limit has
    // to be noticed while the body is read.
    endless.chunkedBytes = 200u << 20;
    // Announces the same 209715200 bytes but sends nine. The refusal therefore has to come from
    // the announced length.
    longLength.raw = "HTTP/1.1 200 OK\r\nContent-Length: 209715200\r\n\r\n127.0.0.1";
    // Sends the text as the entire answer, which allows replies with no status line or with an
    // oversized header.
    auto raw = [](std::string text) {
        HttpTestReply r;
        r.raw = std::move(text);
        return r;
    };
    struct Case {
        const char* what;
        HttpTestReply reply;
        const char* reason;
    } cases[] = {
        {"status 500", status500, "with status 500"},
        {"a redirect loop", testing_support::RedirectTo("/Update/ip.txt"), "(too many redirects"},
        {"a length past the limit", longLength, "(reply too long"},
        {"an endless body", endless, "(reply too long"},
        {"an HTTP/0.9 answer", raw("127.0.0.1\r\n"), "(not a valid HTTP reply"},
        {"a header flood", raw("HTTP/1.1 200 OK\r\nX: " + std::string(300000, 'h') + "\r\n\r\n1.2.3.4"),
         "(not a valid HTTP reply"},
        {"a reset", reset, "(connection reset"},
        {"silence", stall, "(no complete answer within the time-out"},
        {"a drip", drip, "(no complete answer within the time-out"},
    };
    const std::string url = server.url("/Update/ip.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both logs are emptied before each case, so the counts below belong to this fetch alone.
        game.dir().write("error.log", "");
        game.dir().write("game.log", "");
        server.Serve("/Update/ip.txt", c.reply);
        std::strcpy(smConfig.dataServerAddr, "before");
        EXPECT_EQ(DownloadServerHosts(), 1);
        EXPECT_STREQ(smConfig.dataServerAddr, "");
        const std::string errors = game.dir().read("error.log");
        // With exactly one line end in the log, the address, the reason and the consequence
        // checked next must all stand in the same line.
        EXPECT_EQ(CountLines(errors, "\n"), 1) << errors;
        EXPECT_EQ(CountLines(errors, url), 1) << errors;
        EXPECT_EQ(CountLines(errors, c.reason), 1) << errors;
        EXPECT_EQ(CountLines(errors, "; the server hosts stay empty"), 1) << errors;
        // Said before the wait, with the host and the bound.
        EXPECT_EQ(
            CountLines(game.dir().read("game.log"), "Update host 127.0.0.1:" + std::to_string(server.port()) +
                                                        ": fetching ip.txt (waiting up to 600 ms)"),
            1);
    }
}

// Each start-up file is asked for on its own: a refused host refuses each at once, and each says
// so; the start goes on with nothing from it.
TEST_F(StartupDownloadsTest, AnUnreachableHostIsAskedForEveryFile) {
    // Nothing listens on the port any more: each fetch is refused at once.
    int port = server.port();
    {
        // Takes a free port and gives it up again at the end of the block, while the fixture's own
        // server keeps running on another one.
        HttpTestServer gone;
        port = gone.port();
    }
    // Written by hand because WriteSettings would put in the port of the fixture's server, which
    // does answer.
    game.dir().write("update.ini",
                     "[Update]\nHost=127.0.0.1\nPort=" + std::to_string(port) + "\nTimeout=5000\n");
    // The update check also gives 1 when the host cannot be reached, which means that the start
    // goes on.
    EXPECT_EQ(CheckClientUpdate(const_cast<char*>("")), 1);
    DownloadServerHosts();
    DownloadServerList();
    DownloadDataServerPort();
    DownloadMainServerPort();
    const std::string errors = game.dir().read("error.log");
    // Each file must have its own line: a refusal for the first file may not be remembered and
    // used to skip the others.
    for (const char* file : {"update.hud", "ip.txt", "list.txt", "marvik.prt", "portserver.prt"})
        EXPECT_EQ(CountLines(errors, "Update host unreachable at http://127.0.0.1:" + std::to_string(port) +
                                         "/Update/" + file + " (connection refused"),
                  1)
            << file << "\n"
            << errors;
    EXPECT_EQ(CountLines(errors, "; starting without update"), 1) << errors;
    EXPECT_EQ(CountLines(game.dir().read("game.log"), ": fetching "), 5);
    EXPECT_EQ(ServerCount, 0);
    EXPECT_EQ(DataLinkPort, 0);
    EXPECT_EQ(PortServerPort, 0);
}

// A file that stalls costs its own deadline and no more: the files after it are still fetched.
TEST_F(StartupDownloadsTest, AStalledFileDoesNotKeepTheOthersFromBeingFetched) {
    WriteSettings("Timeout=500\n");
    HttpTestReply stall;
    stall.stall = true;
    // The first file asked for is the one that stalls, so four more fetches follow the time-out.
    // Three of the five files are not served, but their requests count too.
    server.Serve("/Update/update.hud", stall);
    server.Serve("/Update/list.txt", "ServerName1=Sample\r\nServerIP1=127.0.0.1\r\nPortIP1=23789\r\n");
    EXPECT_EQ(CheckClientUpdate(const_cast<char*>("")), 1);
    DownloadServerHosts();
    DownloadServerList();
    DownloadDataServerPort();
    DownloadMainServerPort();
    EXPECT_EQ(server.Requests().size(), 5u);
    const std::string errors = game.dir().read("error.log");
    // "connected, no byte" tells a host that accepted the connection and stayed silent from one
    // that stopped halfway through its answer.
    EXPECT_EQ(CountLines(errors, "gave no complete answer at " + server.url("/Update/update.hud") +
                                     " (no complete answer within the time-out: connected, no byte"),
              1)
        << errors;
    EXPECT_EQ(ServerCount, 1);
    EXPECT_STREQ(ServerListRow[0].name, "Sample");
}

TEST_F(StartupDownloadsTest, EachKindOfFailureIsSaidAsWhatHappened) {
    // Long enough that the bytes sent at once arrive on a busy machine before it ends.
    WriteSettings("Timeout=3000\n");
    HttpTestReply partial;
    partial.body = std::string(400, '1');
    partial.stallAfterBytes = 100; // the status line and part of the head, then nothing
    // An ordinary reply with the given text as its body, for the cases where the fetch works and
    // the content is at fault.
    auto body = [](const char* text) {
        HttpTestReply r;
        r.body = text;
        return r;
    };
    struct Case {
        const char* what;
        const char* file;
        HttpTestReply reply;
        const char* line;
    } cases[] = {
        {"an update number that is none", "update.hud", body("soon"),
         "update.hud does not hold an update number; starting without update"},
        {"a server list without servers", "list.txt", body("ServerIP1=127.0.0.1\r\n"),
         "list.txt names no server; the server list stays empty"},
        {"a partial answer", "list.txt", partial,
         "(no complete answer within the time-out: connected, the answer stopped after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.dir().write("error.log", "");
        server.Serve(std::string("/Update/") + c.file, c.reply);
        // The file name picks the function under test, since the table mixes two kinds of file.
        if (std::strcmp(c.file, "update.hud") == 0)
            EXPECT_EQ(CheckClientUpdate(const_cast<char*>("")), 1);
        else
            EXPECT_EQ(DownloadServerList(), 1);
        const std::string errors = game.dir().read("error.log");
        EXPECT_EQ(CountLines(errors, c.line), 1) << errors;
        // The host did answer in these cases, so the log may not call it unreachable.
        EXPECT_EQ(CountLines(errors, "unreachable"), 0) << errors;
    }
}

// The host text of "ip.txt" becomes the servers' host as it reads, a name the resolver does not
// know included (the connection then fails on it, as it would on any unreachable host); only text
// that cannot be a host is kept out.
TEST_F(StartupDownloadsTest, AServerHostIsTakenAsItReadsWhenItIsAnAddressOrAName) {
    struct Case {
        const char* reply;
        const char* host;
    } cases[] = {
        {"127.0.0.1\r\n", "127.0.0.1"},
        {"localhost", "localhost"},
        {"1Z7.0.0.1", "1Z7.0.0.1"}, // a name, whether or not it resolves
        {"127.0", ""},
        {"300.1.1.1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        server.Serve("/Update/ip.txt", c.reply);
        DownloadServerHosts();
        EXPECT_STREQ(smConfig.dataServerAddr, c.host);
        EXPECT_STREQ(smConfig.mainServerAddr, c.host);
        EXPECT_STREQ(smConfig.userServerAddr, c.host);
    }
    EXPECT_EQ(CountLines(game.dir().read("error.log"), "ip.txt"), 2);
}

TEST_F(StartupDownloadsTest, HttpGetToBufferGivesNullOnAStatusOtherThan200) {
    // Filled beforehand to show that a failed request empties the buffer instead of leaving old
    // text in it.
    char buffer[16] = "junk";
    EXPECT_EQ(HttpGetToBuffer(server.url("/Update/none").c_str(), buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "");
    server.Serve("/long", std::string(5000, 'z'));
    ASSERT_EQ(HttpGetToBuffer(server.url("/long").c_str(), buffer, sizeof buffer), buffer);
    // A reply longer than the buffer is cut, not refused: 16 bytes hold 15 characters and the
    // terminator.
    EXPECT_EQ(std::string(buffer), std::string(15, 'z'));
}

TEST_F(StartupDownloadsTest, UpToDateClientGoesOn) {
    // These calls run in the test's own process, which a newer number would end. Text without a
    // number and a negative number do not count as newer.
    for (const char* number : {"10121", "", "abc", "-5"}) {
        server.Serve("/Update/update.hud", number);
        EXPECT_EQ(CheckClientUpdate(const_cast<char*>("")), 1) << number;
    }
    EXPECT_EQ(CheckClientUpdate(const_cast<char*>("/reload=0")), 1); // no file at all: a 404
}

TEST_F(StartupDownloadsTest, ReloadOptionSwitchesTheLoadersToRebuildTheirCaches) {
    struct Case {
        const char* cmdLine;
        int useSmd;
        int forceStageSmd;
    } cases[] = {
        {"", 1, 0}, {"/reload=", 1, 0}, {"/reload=5", 1, 0}, {"/reload=0", 0, 1}, {"-x /reload=a", 0, 1},
    };
    // An up-to-date number lets the call return, so that the loader switches can be looked at
    // afterwards.
    server.Serve("/Update/update.hud", "10121");
    for (const Case& c : cases) {
        // The switches are global and keep their state, so each case has to start from the normal
        // setting or it would see the switch of the one before.
        UseSmdFiles = 1;
        ForceStageSmdWrite = 0;
        EXPECT_EQ(CheckClientUpdate(const_cast<char*>(c.cmdLine)), 1) << c.cmdLine;
        EXPECT_EQ(UseSmdFiles, c.useSmd) << '"' << c.cmdLine << '"';
        EXPECT_EQ(ForceStageSmdWrite, c.forceStageSmd) << '"' << c.cmdLine << '"';
    }
}

TEST_F(StartupDownloadsTest, BadUpdateHostSettingsFallBackToTheDefaults) {
    struct Case {
        const char* ini;
        const char* host;
        int port;
    } cases[] = {
        {"[Update]\nHost=upd.example\nPort=8080\n", "upd.example", 8080},
        {"[Update]\nHost=a/b\nPort=0\n", "127.0.0.1", 80},
        {"[Update]\nPort=99999\n", "127.0.0.1", 80},
        {"", "127.0.0.1", 80},
    };
    // A bad value is replaced by its default: "a/b" is no host, and 0 and 99999 are no usable
    // ports. The empty file has to come last, because the address built after the loop uses the
    // settings it leaves behind.
    for (const Case& c : cases) {
        game.dir().write("update.ini", c.ini);
        ReadUpdateHostSettings();
        EXPECT_STREQ(UpdateHostSettings.host, c.host) << c.ini;
        EXPECT_EQ(UpdateHostSettings.port, c.port) << c.ini;
    }
    char url[64];
    MakeUpdateUrl("update.hud", url, sizeof url);
    // The port is written out even when it is 80.
    EXPECT_STREQ(url, "http://127.0.0.1:80/Update/update.hud");
}

// Runs CheckClientUpdate in a child process (an outdated client ends the process); its exit status.
int CheckUpdateInChild() {
    // The child ends with _exit, so it does not run the test framework's own exit work a second
    // time. Status 0 means that the update check ended the process, 99 that it returned, and -1
    // that the child did not exit normally.
    pid_t child = fork();
    if (child == 0) {
        CheckClientUpdate(const_cast<char*>(""));
        _exit(99); // it returned
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(StartupDownloadsTest, OutdatedClientWritesTheUpdateAddressStartsTheLauncherAndEnds) {
    server.Serve("/Update/update.hud", "10122");
    // This file is there to create the savedata folder; without the folder no update address is
    // written.
    game.dir().write("savedata/.keep", "");
    // A shell script plays the launcher. It writes its mark to a relative path, so it must be
    // started with the game folder as its working directory.
    game.dir().write("marvik.exe", "#!/bin/sh\necho started > launcher_ran.txt\n");
    chmod(game.dir().file("marvik.exe").c_str(), 0755);
    plat::ForgetPathCache(); // the files came from outside the layer

    EXPECT_EQ(CheckUpdateInChild(), 0);
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/Update/update.hud";
    // The file must hold the address and not a byte more, so the whole content is compared.
    EXPECT_EQ(game.dir().read("savedata/update.hud"), url); // no terminator, no line end
    EXPECT_FALSE(game.dir().exists("savedata/update.hud.tmp"));
    // The launcher is another process, started and not waited for: its file is the only sign, so
    // this looks for it every 10 ms, for at most 2 s.
    bool ran = false;
    for (int i = 0; i < 200 && !ran; ++i) {
        ran = game.dir().exists("launcher_ran.txt");
        if (!ran) usleep(10000);
    }
    EXPECT_TRUE(ran);
}

TEST_F(StartupDownloadsTest, OutdatedClientWithoutLauncherStillEnds) {
    server.Serve("/Update/update.hud", "20000");
    // A launcher that cannot be found must not keep the outdated client running: it still ends
    // with status 0.
    EXPECT_EQ(CheckUpdateInChild(), 0);
    EXPECT_FALSE(game.dir().exists("savedata/update.hud")); // no savedata folder: nothing written
}

// --- Machine identity ---

TEST_F(StartupDownloadsTest, ExternalAddressIsTakenOnlyWhenItIsADottedIPv4Address) {
    struct Case {
        const char* reply;
        int ok;
        const char* address;
    } cases[] = {
        {"203.0.113.7\n", 1, "203.0.113.7"},
        {"  10.0.0.1  ", 1, "10.0.0.1"},
        {"1.2.3.256", 0, "unchanged"},
        {"1.2.3", 0, "unchanged"},
        {"1.2.3.4.5", 0, "unchanged"},
        {"<html>1.2.3.4</html>", 0, "unchanged"},
        {"", 0, "unchanged"},
    };
    // The echo host is a setting of its own in the same section; here it points at the fixture's
    // server, which is asked for "/".
    WriteSettings("IpEchoHost=127.0.0.1\nIpEchoPort=" + std::to_string(server.port()) + "\n");
    for (const Case& c : cases) {
        server.Serve("/", c.reply);
        char address[16] = "unchanged";
        EXPECT_EQ(GetExternalIpAddress(address), c.ok) << c.reply;
        EXPECT_STREQ(address, c.address) << c.reply;
    }
}

TEST_F(StartupDownloadsTest, ExternalAddressIsNotAskedWithoutAnEchoHost) {
    char address[16] = "unchanged";
    // SetUp writes no echo host, and in that case no request may go out at all.
    EXPECT_EQ(GetExternalIpAddress(address), 0);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(MachineIdentityTest, AdapterAddressComesFromTheFirstPhysicalAdapter) {
    testing_support::TempDir dir;
    dir.write("net/lo/address", "00:00:00:00:00:00\n"); // no device: skipped
    dir.write("net/docker0/address", "02:42:ac:11:00:02\n");
    // The device folder marks an adapter as physical; docker0 has an address but no such folder.
    // eth1 is created before eth0 on purpose: the expected address is that of eth0, so creation
    // order must not decide.
    dir.write("net/eth1/device/uevent", "");
    dir.write("net/eth1/address", "00:1a:2b:3c:4d:5f\n");
    dir.write("net/eth0/device/uevent", "");
    dir.write("net/eth0/address", "00:1a:2b:3c:4d:5e\n");
    dir.write("machine-id", "0123456789abcdef0123456789abcdef\n");
    plat::SetIdentitySources(dir.file("net").c_str(), dir.file("machine-id").c_str());
    char text[20];
    EXPECT_EQ(GetMacAddressText(text), 1);
    EXPECT_STREQ(text, "00-1A-2B-3C-4D-5E");

    // Without a physical adapter: a value made from the machine id, marked as locally made.
    plat::SetIdentitySources(dir.file("none").c_str(), dir.file("machine-id").c_str());
    UUID uuid;
    EXPECT_EQ(UuidCreateSequential(&uuid), RPC_S_UUID_LOCAL_ONLY);
    GetMacAddressText(text);
    EXPECT_STRNE(text, "00-00-00-00-00-00");
    // Data4[2] is the first byte of the UUID's node address. Of its two lowest bits, 0x02 marks a
    // locally made address and 0x01 a group address, so the first must be set and the second
    // clear.
    EXPECT_EQ(uuid.Data4[2] & 0x03, 0x02);
    char again[20];
    GetMacAddressText(again);
    EXPECT_STREQ(text, again); // stable

    // With neither an adapter nor a machine id there is nothing to derive an address from: the
    // status says so and the text is all zeros.
    plat::SetIdentitySources(dir.file("none").c_str(), dir.file("no-id").c_str());
    EXPECT_EQ(UuidCreateSequential(&uuid), RPC_S_UUID_NO_ADDRESS);
    GetMacAddressText(text);
    EXPECT_STREQ(text, "00-00-00-00-00-00");
    // The temporary folder goes away at the end of this test, so the process-wide sources may not
    // keep pointing into it.
    plat::SetIdentitySources(nullptr, nullptr);
}

} // namespace
