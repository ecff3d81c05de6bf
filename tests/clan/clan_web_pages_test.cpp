/*
 * Drives the clan web client's page methods against the fixture's local HTTP service and compares
 * what went out and what came back: the request target, the returned code, the caller's buffer,
 * the stored mark files and the trace text. A test scripts or serves a reply first, then calls the
 * client, then reads the service's recorded calls or the game folder. Some inputs travel through
 * globals, not arguments: the ticket, noticeUrl, ServerGroupName, savedHost and webTraceOn, so
 * they have to be set before the call that reads them. Whenever a test writes or removes a game
 * file directly and client code is to look at it next, it drops the path cache first.
 */
#include "clan/clan_mark_cache.h"
#include "clan/web/clan_data_paths.h"
#include "clan_web_fixture.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace clan_test;
using testing_support::ClanWebService;
using testing_support::HttpTestReply;

// The bases are built before the members, so the service is already running and its accounts exist
// when the client is constructed. The global ClanWebClient is a different object and is not used
// for the calls here.
class ClanWebPagesTest : public ClanWebFixture {
  protected:
    // Sets the page host and the image host, as marks and pages are fetched from separately
    // configured addresses. Calling SetHost also fills the global savedHost, which the tests of
    // the saved host check rely on or have to clear.
    ClanWebPagesTest() { PointAtService(client); }
    WebDBClient client;
};

// Values that must not change the request: a query separator, a fragment mark, a name in UTF-8.
constexpr char ODD_USER[] = "a&b";
// Sent unencoded, the # would end the query at "x", and the keys after it would never reach the
// server.
constexpr char ODD_SERVER[] = "x#y";
constexpr char VIET[] = "Trần Hưng";
// Expected forms are written out by hand, so that the client's encoder is not checked against
// itself. The byte for & is 0x26, hence %26.
constexpr char ODD_USER_Q[] = "a%26b";
constexpr char ODD_SERVER_Q[] = "x%23y";
// Encoding works on UTF-8 bytes, not on characters: "ầ" is the three bytes E1 BA A7 and "ư" the
// two bytes C6 B0. A space becomes %20 and not +, and the hex digits are upper case.
constexpr char VIET_Q[] = "Tr%E1%BA%A7n%20H%C6%B0ng";

// Compares the whole target as text, so a change in the order of the keys, in the letter case of a
// path or in the ticket's place fails here, even if a server would accept it. The codes the pages
// return are ignored in this test.
TEST_F(ClanWebPagesTest, EveryPageSendsItsPathAndKeysWithEachValueEncoded) {
    const std::string u = ODD_USER_Q, s = ODD_SERVER_Q, v = VIET_Q;
    // Two tickets are in play: most pages send the account's ticket from ClanWebTicket, while
    // AppointSubChip and ReleaseSubChip send the client's own sub-chief ticket.
    const std::string t = std::to_string(TICKET), sub = std::to_string(DEFAULT_SUB_CHIEF_TICKET);
    // ReadNotice takes its page address from this global and not from the client's host, so it has
    // to be filled before the table runs.
    std::snprintf(noticeUrl, sizeof noticeUrl, "http://%s/%s", service.host().c_str(),
                  ClanWebService::NOTICE_PAGE);
    // GetWavFile gets its host from this setting. Without it the sound request would not arrive at
    // the local service, and the count of calls below would not grow.
    game.dir().write("game.ini", "[ClanWeb]\r\nNpcSoundHost=" + service.host() + "\r\n");
    plat::ForgetPathCache();
    char out[WEB_STORED_REPLY_SIZE];
    // Sod2Info is given the larger reply size, so it gets a buffer of its own instead of sharing
    // out.
    std::vector<char> big(AUTH_BIG_REPLY_SIZE);
    const struct {
        const char* page;
        std::function<void()> call;
        std::string target;
    } cases[] = {
        {"isClanMember", [&] { client.isClanMember(ODD_USER, ODD_SERVER, VIET, out, sizeof out); },
         "/ServerMain/isClanMember.asp?userid=" + u + "&gserver=" + s + "&chname=" + v + "&ticket=" + t},
        {"makeClan",
         [&] { client.makeClan(ODD_USER, ODD_SERVER, VIET, "k=v+w?", "50% off", 3, 40, out, sizeof out); },
         "/Clan/clanInsert.aspx?userid=" + u + "&gserver=" + s + "&chname=" + v +
             "&clName=k%3Dv%2Bw%3F&expl=50%25%20off&ticket=" + t + "&chtype=3&lv=40"},
        {"joinClanMember",
         [&] { client.joinClanMember(ODD_USER, ODD_SERVER, VIET, "Clan", "New One", "n&1", 12, 4, 13, "0"); },
         "/ServerMain/clanInsertClanWon.asp?userid=" + u + "&gserver=" + s + "&chname=" + v +
             "&clName=Clan&clwon=New%20One&clwonUserid=n%261&lv=12&ticket=" + t +
             "&chtype=4&chlv=13&chipflag=0"},
        {"read_ClanData", [&] { client.read_ClanData(ODD_USER, ODD_SERVER, VIET, out, sizeof out); },
         "/ServerMain/GetAllMyClanMember.asp?userid=" + u + "&gserver=" + s + "&chname=" + v +
             "&ticket=" + t},
        {"RemoveClan", [&] { client.RemoveClan(ODD_USER, ODD_SERVER, VIET, "Clan"); },
         "/ServerMain/clanRemove.asp?userid=" + u + "&gserver=" + s + "&chname=" + v +
             "&clName=Clan&ticket=" + t},
        {"Banishiment",
         [&] { client.Banishiment(ODD_USER, ODD_SERVER, VIET, "Clan", "clwon1=Ab&c&clwon2=Đức"); },
         "/ServerMain/clanWonRelease.asp?userid=" + u + "&gserver=" + s + "&chname=" + v +
             "&clName=Clan&clwon1=Ab%26c&clwon2=%C4%90%E1%BB%A9c&ticket=" + t},
        {"Banishiment of names the chief menu encoded",
         [&] {
             // These names are the same two as in the case before, already percent-encoded and
             // partly with lower-case hex. The expected target is identical, so an encoded name
             // must not be encoded a second time: %26 has to stay %26 and not turn into %2526. In
             // the plain case, the & inside "Ab&c" has to be told apart from the & before clwon2.
             client.Banishiment(ODD_USER, ODD_SERVER, VIET, "Clan",
                                "clwon1=%41%62%26%63&clwon2=%c4%90%e1%bb%a9c");
         },
         "/ServerMain/clanWonRelease.asp?userid=" + u + "&gserver=" + s + "&chname=" + v +
             "&clName=Clan&clwon1=Ab%26c&clwon2=%C4%90%E1%BB%A9c&ticket=" + t},
        {"WarhouseRight", [&] { client.WarhouseRight("Clan", "1&2"); },
         "/qalvem/clan_WarehouseRight.php?clName=Clan&whRight=1%262&ticket=" + t},
        {"updateFlag", [&] { client.updateFlag("Clan#2"); },
         "/qalvem/updateFlag.php?clName=Clan%232&ticket=" + t},
        {"Secession", [&] { client.Secession(ODD_USER, ODD_SERVER, VIET, "Clan"); },
         "/ServerMain/clanWonSelfLeave.asp?userid=" + u + "&gserver=" + s + "&chname=" + v +
             "&clName=Clan&ticket=" + t},
        {"isCheckClanJang", [&] { client.isCheckClanJang(ODD_USER, ODD_SERVER); },
         "/ServerMain/isCheckClanJang.asp?userid=" + u + "&gserver=" + s + "&ticket=" + t},
        {"isCheckClanName", [&] { client.isCheckClanName(VIET, ODD_SERVER); },
         "/ServerMain/isCheckClanName.asp?ClName=" + v + "&gserver=" + s + "&ticket=" + t},
        {"isPFlag", [&] { client.isPFlag(ODD_USER, "Clan", VIET, ODD_SERVER, "1", "A"); },
         "/ServerMain/isPFlag.asp?userid=" + u + "&clName=Clan&chName=" + v + "&gserver=" + s +
             "&PFlag=1&Gubun=A&ticket=" + t},
        {"CheckKFlag", [&] { client.CheckKFlag(ODD_USER, "Clan", VIET, ODD_SERVER, "2", "B"); },
         "/ServerMain/isKflag.asp?userid=" + u + "&clName=Clan&chName=" + v + "&gserver=" + s +
             "&KFlag=2&Gubun=B&ticket=" + t},
        {"ReadClanInfo", [&] { client.ReadClanInfo(MARK, out, sizeof out); },
         std::string("/ServerMain/isCheckClanNum.asp?num=") + MARK + "&ticket=" + t},
        {"ReadNotice", [&] { client.ReadNotice(ODD_USER, VIET, ODD_SERVER, out, sizeof out); },
         std::string("/") + ClanWebService::NOTICE_PAGE + "?userid=" + u + "&gserver=" + s + "&chname=" + v +
             "&ticket=" + t},
        {"LeaveClan", [&] { client.LeaveClan("Clan", VIET, ODD_SERVER); },
         "/ServerMain/clanChipChange.asp?chname=" + v + "&gserver=" + s + "&clName=Clan&ticket=" + t},
        {"AppointSubChip", [&] { client.AppointSubChip(ODD_SERVER, VIET); },
         "/ServerMain/ClanSubChipUpdate.asp?chname=" + v + "&gserver=" + s + "&ticket=" + sub},
        {"ReleaseSubChip", [&] { client.ReleaseSubChip(ODD_SERVER, VIET); },
         "/ServerMain/ClanSubChipRelease.asp?chname=" + v + "&gserver=" + s + "&ticket=" + sub},
        {"GetWavFile", [&] { client.GetWavFile("npc tôm"); }, "/NPCSound/npc%20t%C3%B4m.yul"},
        {"CheckClanMemberName", [&] { client.CheckClanMemberName(ODD_SERVER, VIET); },
         "/ServerMain/isCheckClanwon.asp?gserver=" + s + "&clwon=" + v},
        {"Sod2Info", [&] { client.Sod2Info(ODD_USER, VIET, ODD_SERVER, 3, big.data(), AUTH_BIG_REPLY_SIZE); },
         "/servermain/sod2info.asp?userid=" + u + "&chname=" + v + "&gserver=" + s + "&index=3"},
        {"read_ClanImage", [&] { client.read_ClanImage(MARK); },
         std::string("/ClanContent/") + MARK + ".bmp"},
    };
    // The number of calls is taken before and after, so a page that sends nothing or repeats its
    // request fails under its own name. The count is asserted rather than expected because
    // calls.back() needs at least one element.
    for (const auto& c : cases) {
        const size_t before = service.Calls().size();
        c.call();
        const auto calls = service.Calls();
        ASSERT_EQ(calls.size(), before + 1) << c.page;
        EXPECT_EQ(calls.back().target, c.target) << c.page;
    }
    // The encoded values arrive as they were given.
    const auto calls = service.CallsOf("ServerMain/isClanMember.asp");
    // The table calls isClanMember once, so exactly one recorded call can be looked at. This
    // checks the opposite direction from the table: the service decodes "a%26b" back to "a&b",
    // which shows that the encoding loses nothing.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value("userid"), ODD_USER);
    EXPECT_EQ(calls[0].value("gserver"), ODD_SERVER);
    EXPECT_EQ(calls[0].value("chname"), VIET);
}

// The code a page reads from its reply, for kind A (read_ClanData) and kind B (isCheckClanName).
TEST_F(ClanWebPagesTest, TheCodeIsTheNumberAfterTheKey) {
    // A blank between the = and the digits is skipped and a line end stops the number, so "Code=
    // 12\r\n" gives 12. A key followed by no number gives 111111, while a missing key gives 1007,
    // so callers can tell the two apart.
    const struct {
        const char* body;
        int code;
    } cases[] = {
        {"Code=1", 1}, {"Code= 12\r\n", 12}, {"Code=-1", -1}, {"Code=abc", 111111}, {"no key at all", 1007},
    };
    char out[WEB_STORED_REPLY_SIZE];
    for (const auto& c : cases) {
        // Both pages get the same complete reply, because the two kinds read the code alike as
        // long as the fetch succeeds. They part when the answer is incomplete, which the next test
        // covers.
        service.Script("ServerMain/isCheckClanName.asp", Body(c.body));
        service.Script("ServerMain/GetAllMyClanMember.asp", Body(c.body));
        EXPECT_EQ(client.isCheckClanName(CLAN, SERVER), c.code) << c.body;
        EXPECT_EQ(client.read_ClanData(USER, SERVER, CHIEF, out, sizeof out), c.code) << c.body;
    }
    // This page reads its result from the key "account". The body holds no "Code" at all, so
    // looking for that key would give 1007 here instead of 0.
    service.Script("qalvem/updateFlag.php", Body("account=0"));
    EXPECT_EQ(client.updateFlag(CLAN), 0);
}

// Partial announces 100 bytes more than it delivers, so the client can notice that the answer is
// short. A script without a count keeps answering, so every one of the seven tries sees the same
// partial reply.
TEST_F(ClanWebPagesTest, AnIncompleteAnswerIsFetchedSevenTimesThenReadByKind) {
    char out[WEB_STORED_REPLY_SIZE] = "before";
    // Kind B hands on 1009 without reading the reply.
    service.Script("ServerMain/isCheckClanName.asp", Partial("Code=1\r\n"));
    // The partial body does contain "Code=1", so a result of 1 here would mean that the page had
    // read a reply it must not use.
    EXPECT_EQ(client.isCheckClanName(CLAN, SERVER), WEB_INCOMPLETE);
    EXPECT_EQ(service.CallsOf("ServerMain/isCheckClanName.asp").size(), 7u);
    // Kind A reads its key even from the last try's partial reply...
    service.Script("ServerMain/GetAllMyClanMember.asp", Partial("Code=1\r\nCName=Harbor"));
    EXPECT_EQ(client.read_ClanData(USER, SERVER, CHIEF, out, sizeof out), 1);
    EXPECT_EQ(service.CallsOf("ServerMain/GetAllMyClanMember.asp").size(), 7u);
    // The text from before the call is gone: code 1 makes read_ClanData store its reply, and that
    // holds for a partial one too.
    EXPECT_STREQ(out, "Code=1\r\nCName=Harbor");
    // ...and gives 1007 when it does not hold it.
    service.Script("ServerMain/GetAllMyClanMember.asp", Partial("CName=Harbor"));
    EXPECT_EQ(client.read_ClanData(USER, SERVER, CHIEF, out, sizeof out), WEB_KEY_MISSING);
    // A try that completes ends the retries (the service's own answer: the name is taken).
    service.Script("ServerMain/isCheckClanName.asp", Partial("Code=0"), 2);
    // The script covers two requests. The third try gets the service's regular answer, which is
    // complete, so the page returns that answer's code and no trace of the two failures is left in
    // the result.
    EXPECT_EQ(client.isCheckClanName(CLAN, SERVER), 1);
    // CallsOf counts from the start of the test: seven fetches from the first check plus the two
    // partial ones and the one that completed, ten in all.
    EXPECT_EQ(service.CallsOf("ServerMain/isCheckClanName.asp").size(), 7u + 3u);
}

// A missing length and a wrong length are treated differently. Without Content-Length the fetch
// counts as done with an empty text, so there is no retry and the page fails later, when it looks
// for its key.
TEST_F(ClanWebPagesTest, AReplyWithoutContentLengthIsFetchedButEmpty) {
    char reply[WEB_PAGE_REPLY_SIZE];
    service.server().Serve("/plain", Body("Code=1", false));
    EXPECT_EQ(client.HttpGet(service.server().url("/plain").c_str(), reply), WEB_FETCHED);
    EXPECT_STREQ(reply, "");
    service.Script("ServerMain/isCheckClanName.asp", Body("Code=1", false));
    EXPECT_EQ(client.isCheckClanName(CLAN, SERVER), WEB_KEY_MISSING);
    // One request shows that the retry loop did not run: it repeats on an incomplete answer, and
    // this reply is not reported as one.
    EXPECT_EQ(service.CallsOf("ServerMain/isCheckClanName.asp").size(), 1u);
}

// HttpGet is told no buffer size, so its caller has to provide WEB_PAGE_REPLY_SIZE bytes. The 16
// extra bytes filled with 'Z' make a write past that size visible without damaging other memory.
TEST_F(ClanWebPagesTest, TextRepliesKeepTheirTerminatorInsideTheBuffer) {
    char reply[WEB_PAGE_REPLY_SIZE + 16];
    std::memset(reply, 'Z', sizeof reply);
    service.server().Serve("/long", Body(std::string(5000, 'x')));
    EXPECT_EQ(client.HttpGet(service.server().url("/long").c_str(), reply), WEB_FETCHED);
    // One byte of the buffer belongs to the terminator, so at most WEB_PAGE_REPLY_SIZE - 1 bytes
    // of the 5,000 are kept.
    EXPECT_EQ(std::strlen(reply), static_cast<size_t>(WEB_PAGE_REPLY_SIZE - 1));
    EXPECT_EQ(reply[WEB_PAGE_REPLY_SIZE], 'Z') << "the reply ran past its buffer";
}

// Replies longer than the page's buffer are cut to it, however long they are, and the page reads
// its key from what it kept.
TEST_F(ClanWebPagesTest, ALongReplyIsCutToThePagesBuffer) {
    const struct {
        const char* what;
        size_t length;
        bool contentLength;
    } cases[] = {
        {"past 64 KiB", 100000, true},
        {"a megabyte", 1u << 20, true},
        {"past 64 KiB without a length", 100000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // "Code=1\r\n" takes 8 bytes, so the filler is 8 shorter than the wanted length: for
        // 100,000 it is 99,992. The key stands at the very front so that it survives the cut.
        const std::string body = "Code=1\r\n" + std::string(c.length - 8, 'x');
        char reply[WEB_PAGE_REPLY_SIZE + 16];
        std::memset(reply, 'Z', sizeof reply);
        service.server().Serve("/huge", Body(body, c.contentLength));
        EXPECT_EQ(client.HttpGet(service.server().url("/huge").c_str(), reply), WEB_FETCHED);
        // Without a Content-Length nothing is kept, however much the body brings, which is why the
        // page further down reports a missing key for that case instead of 1.
        const size_t kept = c.contentLength ? WEB_PAGE_REPLY_SIZE - 1 : 0;
        EXPECT_EQ(std::string(reply), body.substr(0, kept));
        EXPECT_EQ(reply[WEB_PAGE_REPLY_SIZE], 'Z');
        service.Script("ServerMain/isCheckClanName.asp", Body(body, c.contentLength));
        EXPECT_EQ(client.isCheckClanName(CLAN, SERVER), c.contentLength ? 1 : WEB_KEY_MISSING);
    }
}

// The trace has to be on before the call, because the cut is reported there and not in the result:
// the page still returns its code, 2, for a reply that was shortened.
TEST_F(ClanWebPagesTest, AMembershipReplyIsStoredCutToItsField) {
    TraceOn();
    // The text before the filler is 14 bytes, 8 for the code line and 6 for "CName=", so 2,986
    // letters bring the body to 3,000. The assertion below guards that sum against a later edit of
    // the prefix.
    std::string body = "Code=2\r\nCName=" + std::string(3000 - 14, 'n');
    ASSERT_EQ(body.size(), 3000u);
    service.Script("ServerMain/isClanMember.asp", Body(body));
    char out[WEB_STORED_REPLY_SIZE + 8];
    std::memset(out, 'Z', sizeof out);
    // The size passed is 8 less than the array really has, so the bytes behind the stated capacity
    // can show an overrun.
    EXPECT_EQ(client.isClanMember(USER, SERVER, CHIEF, out, WEB_STORED_REPLY_SIZE), 2);
    EXPECT_EQ(std::strlen(out), static_cast<size_t>(WEB_STORED_REPLY_SIZE - 1));
    EXPECT_EQ(std::string(out), body.substr(0, WEB_STORED_REPLY_SIZE - 1));
    EXPECT_EQ(out[WEB_STORED_REPLY_SIZE], 'Z');
    EXPECT_NE(Trace().find("isClanMember() 너무길어서 잘랐다."), std::string::npos);
    // A refusal stores nothing.
    char untouched[WEB_STORED_REPLY_SIZE] = "kept";
    // Code 100 is a refusal on this page, although read_ClanData stores its reply for the same
    // code. The caller's old text must survive, so the buffer may not be cleared before the code
    // is known.
    service.Script("ServerMain/isClanMember.asp", Body("Code=100"));
    EXPECT_EQ(client.isClanMember(USER, SERVER, CHIEF, untouched, sizeof untouched), 100);
    EXPECT_STREQ(untouched, "kept");
}

// Which codes make a page hand its reply on to the caller's field: every page with a stored reply,
// at its codes and at those on both sides of them.
TEST_F(ClanWebPagesTest, EachPageStoresItsReplyForItsOwnCodesOnly) {
    // The table includes ReadNotice, which would have no address to fetch without this.
    std::snprintf(noticeUrl, sizeof noticeUrl, "http://%s/%s", service.host().c_str(),
                  ClanWebService::NOTICE_PAGE);
    char out[WEB_STORED_REPLY_SIZE];
    // The two lists differ by page: isClanMember stores for 0 to 5, read_ClanData for 1 and 100,
    // the others for 1. The refused codes are direct neighbours, such as 99 and 101 around 100, so
    // a range test put in place of an exact comparison is noticed.
    const struct {
        const char* path;
        std::function<int()> call;
        std::vector<int> stored;
        std::vector<int> refused;
    } pages[] = {
        {"ServerMain/isClanMember.asp",
         [&] { return client.isClanMember(USER, SERVER, CHIEF, out, sizeof out); },
         {0, 1, 2, 3, 4, 5},
         {-1, 6, 100}},
        {"Clan/clanInsert.aspx",
         [&] { return client.makeClan(USER, SERVER, CHIEF, CLAN, "note", 1, 10, out, sizeof out); },
         {1},
         {0, 2}},
        {"ServerMain/GetAllMyClanMember.asp",
         [&] { return client.read_ClanData(USER, SERVER, CHIEF, out, sizeof out); },
         {1, 100},
         {0, 2, 99, 101}},
        {"ServerMain/isCheckClanNum.asp",
         [&] { return client.ReadClanInfo(MARK, out, sizeof out); },
         {1},
         {0, 2}},
        {ClanWebService::NOTICE_PAGE,
         [&] { return client.ReadNotice(USER, CHIEF, SERVER, out, sizeof out); },
         {1},
         {0, 2}},
    };
    for (const auto& page : pages) {
        for (const bool store : {true, false}) {
            for (const int code : store ? page.stored : page.refused) {
                SCOPED_TRACE(std::string(page.path) + " Code=" + std::to_string(code));
                const std::string body = "Code=" + std::to_string(code) + "\r\nCName=Harbor";
                service.Script(page.path, Body(body));
                // The buffer is refilled before each call. Otherwise a body stored for an earlier
                // code would still be there, and a refused code could not be told from a stored
                // one.
                std::snprintf(out, sizeof out, "untouched");
                EXPECT_EQ(page.call(), code);
                // The code is returned in both cases; what changes is whether the caller's field
                // receives the whole body, code line included.
                EXPECT_EQ(std::string(out), store ? body : "untouched");
            }
        }
    }
}

// The capacity includes the terminator: 65,536 bytes and their terminating zero fit, one byte more
// is refused. By default a binary reply is taken whole or not at all, since a shortened image
// would be of no use to its reader.
TEST_F(ClanWebPagesTest, BinaryRepliesAreTerminatedAndRefusedPastTheirCapacity) {
    std::vector<char> buffer(WEB_MARK_BUFFER_SIZE + 4, 'Z');
    int read = -1;
    service.server().Serve("/fits", Body(std::string(65536, 'b')));
    EXPECT_TRUE(
        HttpGetBinary(service.server().url("/fits").c_str(), buffer.data(), WEB_MARK_BUFFER_SIZE, &read));
    EXPECT_EQ(read, 65536);
    EXPECT_EQ(buffer[65536], '\0');
    EXPECT_EQ(buffer[WEB_MARK_BUFFER_SIZE], 'Z');
    service.server().Serve("/over", Body(std::string(65537, 'b')));
    EXPECT_FALSE(
        HttpGetBinary(service.server().url("/over").c_str(), buffer.data(), WEB_MARK_BUFFER_SIZE, &read));
    // A refused fetch sets the count back to 0, so the 65,536 from the fetch before cannot be
    // mistaken for its result.
    EXPECT_EQ(read, 0);
    service.server().Serve("/nolength", Body("BM", false));
    EXPECT_FALSE(
        HttpGetBinary(service.server().url("/nolength").c_str(), buffer.data(), WEB_MARK_BUFFER_SIZE, &read));
    // A text is cut to its buffer instead, as long as the reply announces its length.
    const struct {
        const char* path;
        size_t length;
        bool contentLength;
        bool fetched;
        int kept;
    } texts[] = {
        {"/fits", 65536, true, true, 65536},
        {"/over", 65537, true, true, 65536},
        {"/far-over", 200000, true, true, 65536},
        {"/nolength", 2, false, false, 0},
    };
    // The same paths are served again with new bodies and fetched with BINARY_CUT_LONGER. A reply
    // of 200,000 bytes then succeeds with 65,536 kept, while one without a length still fails,
    // because this mode relaxes the limit and not the need for Content-Length.
    for (const auto& t : texts) {
        SCOPED_TRACE(t.path);
        std::fill(buffer.begin(), buffer.end(), 'Z');
        service.server().Serve(t.path, Body(std::string(t.length, 't'), t.contentLength));
        EXPECT_EQ(HttpGetBinary(service.server().url(t.path).c_str(), buffer.data(), WEB_MARK_BUFFER_SIZE,
                                &read, nullptr, BINARY_CUT_LONGER),
                  t.fetched);
        // The count leaves out the terminator, so it is also the index at which the terminator
        // stands.
        EXPECT_EQ(read, t.kept);
        if (t.fetched) EXPECT_EQ(buffer[t.kept], '\0');
        EXPECT_EQ(buffer[WEB_MARK_BUFFER_SIZE], 'Z');
    }
}

// The three lengths lie well below the limit, exactly on it and far past it. At
// AUTH_BIG_REPLY_SIZE - 1 the text and its terminator fill the buffer to the last byte, so nothing
// may be lost there.
TEST_F(ClanWebPagesTest, TheNoticeBoardsPageIsHandedOnCutToItsBuffer) {
    // The board's page is read whole when it fits and cut to the request's field when it does not;
    // the page's result is 0 either way.
    const struct {
        size_t length;
        size_t kept;
    } cases[] = {
        {100, 100}, {AUTH_BIG_REPLY_SIZE - 1, AUTH_BIG_REPLY_SIZE - 1}, {100000, AUTH_BIG_REPLY_SIZE - 1}};
    std::vector<char> big(AUTH_BIG_REPLY_SIZE + 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // "Code=1 " is 7 bytes, so the first case has 93 filler letters. The body carries code 1
        // on purpose: the page returns 0 all the same, so it does not pass that number on.
        const std::string body = "Code=1 " + std::string(c.length - 7, 'r');
        service.Script("servermain/sod2info.asp", Body(body));
        std::fill(big.begin(), big.end(), 'Z');
        EXPECT_EQ(client.Sod2Info(USER, CHIEF, SERVER, 1, big.data(), AUTH_BIG_REPLY_SIZE), 0);
        EXPECT_EQ(std::strlen(big.data()), c.kept);
        EXPECT_EQ(std::memcmp(big.data(), body.data(), c.kept), 0);
        EXPECT_EQ(big[AUTH_BIG_REPLY_SIZE], 'Z');
    }
}

// Adds what the mark tests need on top of the page tests: where a mark lies in the test's folder,
// and the byte order for patching a bitmap header.
class ClanMarkDownloadTest : public ClanWebPagesTest {
  protected:
    // Asks the game's own ClanDataPath for the path under SERVER, the same name the fixture puts
    // in ServerGroupName. The result uses backslashes, which are turned into slashes because the
    // test opens the file through the host's file system. An empty string means that the number
    // names no file.
    std::string MarkFile(const char* number, ClanDataFile kind = CLAN_DATA_MARK) {
        char path[CLAN_DATA_PATH_SIZE];
        if (!ClanDataPath(path, sizeof path, SERVER, kind, number)) return "";
        std::string host = path;
        for (char& c : host)
            if (c == '\\') c = '/';
        return host;
    }
    // Bitmap headers hold their numbers with the lowest byte first: 16 becomes 10 00 00 00 and
    // 0xFFFFFFF0 becomes F0 FF FF FF.
    static std::string Le32(uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    }
};

TEST_F(ClanMarkDownloadTest, APlainMarkIsStoredUnderItsNumber) {
    TraceOn();
    EXPECT_EQ(client.read_ClanImage(MARK), 1);
    // The stored file must equal the served image byte for byte; the 16-pixel copy goes to a
    // second file and leaves this one unchanged.
    EXPECT_EQ(game.dir().read(MarkFile(MARK)), ClanWebService::MarkImage(MARK));
    EXPECT_TRUE(game.dir().exists(MarkFile(MARK, CLAN_DATA_MARK_16)));
    // The trace shows just the two leading letters of the image, not its bytes. The length of 4 in
    // that line is therefore not the image's size, as 32 x 32 pixels of 3 bytes alone take 3,072.
    EXPECT_NE(Trace().find("read_ClanImage() 받은것 길이 : 4 내용 : bmp파일앞의2개만찍음 BM. "),
              std::string::npos);
    // A nine-digit number: its first digit and its last six.
    testing_support::ClanWebClan other;
    other.name = "Nine";
    other.chief = "Nobody";
    other.markNumber = "123456789";
    service.AddClan(other);
    EXPECT_EQ(client.read_ClanImage2("123456789", nullptr), 1);
    // These paths are spelled out instead of being asked from MarkFile, so the naming rule itself
    // is checked: 123456789 gives "1", an underscore and "456789", and the 16-pixel copy adds
    // "_16".
    EXPECT_TRUE(game.dir().exists("savedata/clanDATA/Harbor/1_456789.cl"));
    EXPECT_TRUE(game.dir().exists("savedata/clanDATA/Harbor/1_456789_16.cl"));
}

// Whatever begins with "BM" is stored as it came; the 16-pixel copy is made from a file that holds
// the 32 x 32 pixels the converter reads, and not from a shorter one.
TEST_F(ClanMarkDownloadTest, ABitmapIsStoredAsItCameAndAnythingElseIsNot) {
    const std::string good = ClanWebService::MarkImage(MARK);
    // Overwrites bytes in a copy of the valid mark without changing its length, so each case
    // differs from it in one header field. In a bitmap, offset 10 holds where the pixels start, 18
    // and 22 the width and height, and 28 the bits per pixel.
    auto with = [&](size_t at, const std::string& bytes) {
        std::string image = good;
        image.replace(at, bytes.size(), bytes);
        return image;
    };
    std::string small16 = with(18, Le32(16) + Le32(16));
    // A 54-byte header and 16 x 16 pixels of 3 bytes make 822 bytes. Without the shortening, the
    // file would still hold enough bytes for the converter's 32 x 32 read.
    small16.resize(54 + 16 * 16 * 3);
    // Result 1 means stored and 2 means not stored; it says nothing about the 16-pixel copy. So
    // "BM" alone gives 1 and no copy, and so does a pixel offset past the end. The mark with 8
    // bits per pixel still gets its copy, because the amount of data decides and not that header
    // field.
    const struct {
        const char* what;
        std::string image;
        int result;
        bool copy16;
    } cases[] = {
        {"an error page", "<html>no such mark</html>", 2, false},
        {"nothing", "", 2, false},
        {"a 32 x 32 mark", good, 1, true},
        {"a 16 x 16 image", small16, 1, false},
        {"8 bits per pixel", with(28, std::string("\x08\x00", 2)), 1, true},
        {"two bytes of bitmap", "BM", 1, false},
        {"an offset past the end", with(10, Le32(0xFFFFFFF0u)), 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files of the case before have to go, or their presence would be taken for the work
        // of this download. The path cache is dropped afterwards, since the files vanish without
        // the game's file layer being told.
        std::filesystem::remove(game.dir().file(MarkFile(MARK)));
        std::filesystem::remove(game.dir().file(MarkFile(MARK, CLAN_DATA_MARK_16)));
        plat::ForgetPathCache();
        service.Script(std::string("ClanContent/") + MARK + ".bmp", Body(c.image));
        EXPECT_EQ(client.read_ClanImage(MARK), c.result);
        EXPECT_EQ(game.dir().exists(MarkFile(MARK)), c.result == 1);
        if (c.result == 1) EXPECT_EQ(game.dir().read(MarkFile(MARK)), c.image);
        EXPECT_EQ(game.dir().exists(MarkFile(MARK, CLAN_DATA_MARK_16)), c.copy16);
    }
}

TEST_F(ClanMarkDownloadTest, ANewMarkReplacesTheOldFileWhole) {
    // The old file is made longer than the new one: a 32 x 32 mark takes 54 + 3,072 = 3,126 bytes.
    // Writing over it in place would leave a tail of 'Z' that the comparison would find.
    game.dir().write(MarkFile(MARK), std::string(9000, 'Z'));
    plat::ForgetPathCache();
    EXPECT_EQ(client.read_ClanImage(MARK), 1);
    EXPECT_EQ(game.dir().read(MarkFile(MARK)), ClanWebService::MarkImage(MARK));
    // No file with the added ".tmp" may remain next to the mark once the download has succeeded.
    EXPECT_FALSE(game.dir().exists(MarkFile(MARK) + ".tmp"));
    // A refused download leaves the old mark as it was.
    service.Script(std::string("ClanContent/") + MARK + ".bmp", Body("<html>busy</html>"));
    EXPECT_EQ(client.read_ClanImage(MARK), 2);
    EXPECT_EQ(game.dir().read(MarkFile(MARK)), ClanWebService::MarkImage(MARK));
}

TEST_F(ClanMarkDownloadTest, NumbersAndServersThatNameNoFileAreNotFetched) {
    // The number becomes part of a file name, so it has to consist of digits: the empty one, the
    // two with slashes and the one with a letter inside are turned down with 2, the same result as
    // for a reply that is no bitmap.
    for (const char* number : {"", "../../../etc", "1024000/77", "10240007x7"}) {
        EXPECT_EQ(client.read_ClanImage(number), 2) << number;
    }
    // The server name is a folder in the same path, and ".." would lead out of the clan data
    // folder. The mark number is valid here, so the refusal comes from the server name alone.
    std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", "..");
    EXPECT_EQ(client.read_ClanImage(MARK), 2);
    // The empty list shows that the check comes before the request and not when the file is
    // written. It covers all five attempts.
    EXPECT_TRUE(service.Calls().empty());
}

// The notice page is fetched from the address the game server gave, on whatever host it lies; an
// address the transport cannot speak is not fetched.
TEST_F(ClanWebPagesTest, TheNoticeIsFetchedWhereTheGameServerPlacedIt) {
    char out[WEB_STORED_REPLY_SIZE];
    // A second server on a port of its own stands for a notice host that differs from the client's
    // page host.
    testing_support::HttpTestServer elsewhere;
    // The reply is registered under the complete target, query included, so the client gets it
    // only with exactly these keys in this order. The values need no encoding, which lets them be
    // joined as they are.
    elsewhere.Serve("/board/notice.asp?userid=" + std::string(USER) + "&gserver=" + SERVER +
                        "&chname=" + CHIEF + "&ticket=" + std::to_string(TICKET),
                    Body("Code=1\r\nTxt=Market day.\r\n"));
    const std::string own = service.host();
    const struct {
        std::string address;
        int code;
        const char* text; // what the stored reply holds, null when nothing is stored
    } cases[] = {
        {elsewhere.url("/board/notice.asp"), 1, "Txt=Market day."},
        {"http://" + own + "/" + ClanWebService::NOTICE_PAGE, 1, "Txt="},
        {"HTTP://" + own + "/" + ClanWebService::NOTICE_PAGE, 1, "Txt="},
        {"file:///etc/passwd", WEB_CANNOT_CONNECT, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::snprintf(noticeUrl, sizeof noticeUrl, "%s", c.address.c_str());
        std::snprintf(out, sizeof out, "untouched");
        EXPECT_EQ(client.ReadNotice(USER, CHIEF, SERVER, out, sizeof out), c.code);
        if (c.text)
            EXPECT_NE(std::string(out).find(c.text), std::string::npos) << out;
        else
            EXPECT_STREQ(out, "untouched");
    }
    // One request here and two at the service account for the three web addresses; the file
    // address led to no request at either.
    EXPECT_EQ(elsewhere.Requests().size(), 1u);
    EXPECT_EQ(service.CallsOf(ClanWebService::NOTICE_PAGE).size(), 2u);
}

// The three calls cover both kinds of ticket and the page whose address comes from a global, since
// that address is put together apart from the client's host.
TEST_F(ClanWebPagesTest, TheTraceShowsNoTicket) {
    TraceOn();
    char out[WEB_STORED_REPLY_SIZE];
    client.isClanMember(USER, SERVER, CHIEF, out, sizeof out);
    client.AppointSubChip(SERVER, MEMBER);
    std::snprintf(noticeUrl, sizeof noticeUrl, "http://%s/%s", service.host().c_str(),
                  ClanWebService::NOTICE_PAGE);
    client.ReadNotice(USER, CHIEF, SERVER, out, sizeof out);
    const std::string trace = Trace();
    EXPECT_NE(trace.find("isClanMember() 보낸것 길이 : "), std::string::npos);
    EXPECT_NE(trace.find("ReadNotice() 보낸것 길이 : "), std::string::npos);
    EXPECT_NE(trace.find("&ticket=***"), std::string::npos);
    // The number is searched with its key, because the same digits could turn up elsewhere in the
    // trace by chance. The check before it makes sure that the key was written at all, with the
    // mask in place of the number.
    EXPECT_EQ(trace.find("ticket=" + std::to_string(TICKET)), std::string::npos);
    EXPECT_EQ(trace.find("ticket=" + std::to_string(DEFAULT_SUB_CHIEF_TICKET)), std::string::npos);
    char masked[64];
    // A value is masked only where "ticket" is a whole key, right after ? or &. So ticket=5 is
    // hidden, while noticket=6 and the value in x=ticket=7 stay readable.
    MaskTicketsForTrace("http://h/p.asp?ticket=5&noticket=6&x=ticket=7", masked, sizeof masked);
    EXPECT_STREQ(masked, "http://h/p.asp?ticket=***&noticket=6&x=ticket=7");
}

// Which pages trace and under which name and form: the sent line shows the fetch result for the
// three pages that trace it, the K flag page traces as the P flag page, and five pages write nothing.
TEST_F(ClanWebPagesTest, EachPageTracesUnderItsNameOrNotAtAll) {
    TraceOn();
    std::snprintf(noticeUrl, sizeof noticeUrl, "http://%s/%s", service.host().c_str(),
                  ClanWebService::NOTICE_PAGE);
    char out[WEB_STORED_REPLY_SIZE];
    std::vector<char> big(AUTH_BIG_REPLY_SIZE);
    const std::string plain = " 보낸것 길이 : ";
    // CheckKFlag is expected under "isPFlag()", so the two cannot be told apart by name in a
    // trace. The lines are the literal text of the trace, and changing one in the client means
    // changing it here.
    const struct {
        const char* page;
        std::function<void()> call;
        std::string sent; // the start of the first line, "" when the page writes none
    } cases[] = {
        {"isClanMember", [&] { client.isClanMember(USER, SERVER, CHIEF, out, sizeof out); },
         "isClanMember()" + plain},
        {"makeClan", [&] { client.makeClan(USER, SERVER, CHIEF, "New", "x", 1, 1, out, sizeof out); },
         "makeClan()" + plain},
        {"joinClanMember",
         [&] { client.joinClanMember(USER, SERVER, CHIEF, CLAN, MEMBER, MEMBER_USER, 1, 1, 1, "0"); },
         "joinClanMember()" + plain},
        {"read_ClanData", [&] { client.read_ClanData(USER, SERVER, CHIEF, out, sizeof out); },
         "read_ClanData()" + plain},
        {"RemoveClan", [&] { client.RemoveClan(USER, SERVER, CHIEF, CLAN); }, ""},
        {"Banishiment", [&] { client.Banishiment(USER, SERVER, CHIEF, CLAN, "clwon1=Corvin"); },
         "Banishiment() 보낸것 길이 : "},
        {"WarhouseRight", [&] { client.WarhouseRight(CLAN, "1"); }, ""},
        {"updateFlag", [&] { client.updateFlag(CLAN); }, ""},
        {"Secession", [&] { client.Secession(MEMBER_USER, SERVER, MEMBER, CLAN); }, ""},
        {"isCheckClanJang", [&] { client.isCheckClanJang(USER, SERVER); },
         "isCheckClanJang() 보낸것 길이 : "},
        {"isCheckClanName", [&] { client.isCheckClanName(CLAN, SERVER); }, "isCheckClanName()" + plain},
        {"isPFlag", [&] { client.isPFlag(USER, CLAN, CHIEF, SERVER, "1", "A"); }, "isPFlag()" + plain},
        {"CheckKFlag", [&] { client.CheckKFlag(USER, CLAN, CHIEF, SERVER, "1", "A"); }, "isPFlag()" + plain},
        {"ReadClanInfo", [&] { client.ReadClanInfo(MARK, out, sizeof out); }, "ReadClanInfo()" + plain},
        {"ReadNotice", [&] { client.ReadNotice(USER, CHIEF, SERVER, out, sizeof out); },
         "ReadNotice() 보낸것 길이 : "},
        {"LeaveClan", [&] { client.LeaveClan(CLAN, CHIEF, SERVER); }, "LeaveClan()" + plain},
        {"AppointSubChip", [&] { client.AppointSubChip(SERVER, MEMBER); }, "AppointSubChip()" + plain},
        {"ReleaseSubChip", [&] { client.ReleaseSubChip(SERVER, MEMBER); }, "ReleaseSubChip()" + plain},
        {"CheckClanMemberName", [&] { client.CheckClanMemberName(SERVER, MEMBER); }, ""},
        {"Sod2Info", [&] { client.Sod2Info(USER, CHIEF, SERVER, 1, big.data(), AUTH_BIG_REPLY_SIZE); }, ""},
    };
    for (const auto& c : cases) {
        // The file is emptied for each page, so the first line belongs to the call under test and
        // the checks on the beginning of the text hold.
        game.dir().write("DDD2.txt", "");
        plat::ForgetPathCache();
        c.call();
        const std::string trace = Trace();
        if (c.sent.empty()) {
            EXPECT_EQ(trace, "") << c.page;
            continue;
        }
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the trace begins with the expected text.
        EXPECT_EQ(trace.rfind(c.sent, 0), 0u) << c.page << ": " << trace.substr(0, 80);
        const bool showsResult = std::string(c.page) == "Banishiment" ||
                                 std::string(c.page) == "ReadNotice" ||
                                 std::string(c.page) == "isCheckClanJang";
        const size_t lineEnd = trace.find("\r\n");
        ASSERT_NE(lineEnd, std::string::npos) << c.page;
        // The search is limited to the first line, and the comparison works both ways: the three
        // pages must show the fetch result there, and the other tracing pages must not.
        EXPECT_EQ(trace.substr(0, lineEnd).find("(ret_chk 1001) 내용 : ") != std::string::npos, showsResult)
            << c.page;
        const std::string name = trace.substr(0, trace.find("()"));
        // The name is taken from the trace and not from the table, as CheckKFlag writes another
        // page's name. Starting at the end of the first line keeps the sent line from being
        // counted as the received one.
        EXPECT_NE(trace.find(name + "() 받은것 길이 : ", lineEnd), std::string::npos) << c.page;
    }
}

// A line with its line end of up to 2,048 bytes is written whole; a longer one only its first
// 1,024 bytes and the cut marker.
TEST_F(ClanWebPagesTest, TraceLinesPastTheirLimitAreCutWithTheMarker) {
    TraceOn();
    // WriteWebLog adds the two bytes of the line end itself, and they count: 2,046 + 2 = 2,048 is
    // written whole, 2,047 + 2 = 2,049 is cut. A cut line ends with the marker, which says that
    // the message was too long, and has no line end after it.
    const struct {
        size_t text; // bytes before the line end
        std::string written;
    } cases[] = {
        {2046, std::string(2046, 'q') + "\r\n"},
        {2047, std::string(1024, 'q') + "..\n메시지가 너무길어서 잘랐음"},
        {5000, std::string(1024, 'q') + "..\n메시지가 너무길어서 잘랐음"},
    };
    for (const auto& c : cases) {
        game.dir().write("DDD2.txt", "");
        plat::ForgetPathCache();
        WriteWebLog("%s", std::string(c.text, 'q').c_str());
        EXPECT_EQ(Trace(), c.written) << c.text;
    }
}

TEST_F(ClanWebPagesTest, TheTraceMakesItsFileForItsOwnerOnlyAndOnlyWhileSwitchedOn) {
    // TraceOn is not used here because it would create the file itself, and then the permissions
    // would be the test's and not the trace's.
    webTraceOn = 1; // switched on, but the file is gone: the trace makes it again, closed to others
    char out[WEB_STORED_REPLY_SIZE];
    client.isClanMember(USER, SERVER, CHIEF, out, sizeof out);
    ASSERT_TRUE(game.dir().exists("DDD2.txt"));
    EXPECT_EQ(Trace().find("isClanMember() 보낸것 길이 : "), 0u);
    struct stat st {};
    ASSERT_EQ(stat(game.dir().file("DDD2.txt").c_str(), &st), 0);
    // The mask 077 picks the rights of the group and of others, all of which must be off: 0600
    // passes, while 0644 would leave 044.
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << (st.st_mode & 0777);
    // Switched off, an existing file stays as it is.
    webTraceOn = 0;
    game.dir().write("DDD2.txt", "");
    plat::ForgetPathCache();
    client.isClanMember(USER, SERVER, CHIEF, out, sizeof out);
    EXPECT_EQ(Trace(), "");
}

TEST_F(ClanWebPagesTest, TheSavedHostCheckNeedsAHostAndTriesAsThePageDoes) {
    char out[WEB_STORED_REPLY_SIZE];
    WebDBClient local;
    // The fixture has already pointed its client at the service, which filled savedHost, so the
    // empty state has to be made by hand. With no saved host the check fails before sending
    // anything.
    savedHost[0] = 0;
    EXPECT_EQ(local.isClanMemberOnSavedHost(USER, SERVER, CHIEF, out, sizeof out), WEB_CANNOT_CONNECT);
    EXPECT_TRUE(service.Calls().empty());
    // The global client's host, kept by SetHost.
    PointAtService(client);
    // This client is never given a host. That it reaches the service shows that the address comes
    // from savedHost and not from the object.
    WebDBClient restore;
    EXPECT_EQ(restore.isClanMemberOnSavedHost(USER, SERVER, CHIEF, out, sizeof out), 2);
    EXPECT_NE(std::string(out).find("CIMG=1024000777"), std::string::npos);
    // An incomplete answer is fetched again, seven fetches in all.
    service.Script("ServerMain/isClanMember.asp", Partial("Code=2"));
    // The partial body holds "Code=2", yet the result is WEB_INCOMPLETE: after the seventh try the
    // code of a broken answer is not used.
    EXPECT_EQ(restore.isClanMemberOnSavedHost(USER, SERVER, CHIEF, out, sizeof out), WEB_INCOMPLETE);
    EXPECT_EQ(service.CallsOf("ServerMain/isClanMember.asp").size(), 1u + 7u);
}

// A mend: each fetch of the restore's check ends within its short bound, where the page's own
// would hold the main thread for 300 seconds a fetch.
TEST_F(ClanWebPagesTest, TheSavedHostCheckEndsEachFetchWithinItsBound) {
    testing_support::HttpTestServer silent;
    testing_support::HttpTestReply stall;
    stall.stall = true;
    // The server accepts the request and then keeps silent, so the connection itself succeeds and
    // only the wait for an answer can end the fetch.
    silent.Route("/", [stall](const testing_support::HttpTestRequest&) { return stall; });
    const std::string host = "127.0.0.1:" + std::to_string(silent.port());
    // Called for its effect on savedHost, which the restore client reads below. The host text
    // carries the port, since the saved host has to lead to this server.
    client.SetHost(host.c_str(), silent.port());
    char out[WEB_STORED_REPLY_SIZE];
    WebDBClient restore;
    // Returns once the bound has passed (the page's own time-out would outlast the suite's).
    EXPECT_EQ(restore.isClanMemberOnSavedHost(USER, SERVER, CHIEF, out, sizeof out), WEB_CANNOT_CONNECT);
    // Retrying is for answers that came back short. Repeating a fetch that timed out would
    // multiply the bound by up to seven and hold the caller that much longer.
    EXPECT_EQ(silent.Requests().size(), 1u) << "a fetch that got no answer is not repeated";
}

TEST_F(ClanWebPagesTest, TheSubChiefTicketIsASettingOfFourDigits) {
    // The digits are read as a decimal number, so 0042 gives 42. One letter or a fifth digit makes
    // the whole setting invalid: 12345 is not shortened to 1234, and the default is used as if the
    // key were absent.
    const struct {
        const char* file;
        int ticket;
    } cases[] = {
        {"[ClanWeb]\r\nSubChiefTicket=1234\r\n", 1234},
        {"[ClanWeb]\r\nSubChiefTicket=0042\r\n", 42},
        {"[ClanWeb]\r\nSubChiefTicket=12a4\r\n", DEFAULT_SUB_CHIEF_TICKET},
        {"[ClanWeb]\r\nSubChiefTicket=12345\r\n", DEFAULT_SUB_CHIEF_TICKET},
        {"[Screen]\r\nWidth=800\r\n", DEFAULT_SUB_CHIEF_TICKET},
    };
    for (const auto& c : cases) {
        game.dir().write("game.ini", c.file);
        plat::ForgetPathCache();
        EXPECT_EQ(ReadSubChiefTicket(), c.ticket) << c.file;
    }
    // The file of the last case, which has no such key, is still in place, so a newly made client
    // starts with the default ticket.
    EXPECT_EQ(WebDBClient().subChiefTicket, DEFAULT_SUB_CHIEF_TICKET);
}

} // namespace
