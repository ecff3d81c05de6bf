/*
 * Runs the clan web worker against a local web service and checks what a waiting window gets to
 * see. A queue function puts a request into a slot, the worker thread fetches its page while it is
 * resumed, and AUTH_complete on the calling thread then hands the result to webResult, webReply or
 * a mark entry. Nothing is delivered before that last step, so tests either call WaitForDone and
 * AUTH_complete themselves or use WaitForWebResult. The worker, the client and the result
 * variables are global, which is why each test begins with StartService and an explicit webResult.
 */
#include "clan/clan_mark_cache.h"
#include "clan/web/clan_data_paths.h"
#include "clan_web_fixture.h"
#include "support/expected_within.h"
#include "support/http_test_server.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace clan_test;
using testing_support::HttpTestReply;

// Adds the steps shared by the tests to the clan web fixture, which supplies the service, the game
// folder and the sample names. Run leaves the worker suspended after a result, so the next request
// starts from the same state.
class AuthWorkerTest : public ClanWebFixture {
  protected:
    // The service started on the local clan web service, its worker suspended.
    void StartService() {
        // The hosts have to be set first, since InitClanWebService starts the worker on them. It
        // comes up suspended, so requests queued after this wait until a test resumes it.
        SetClanWebHosts(service.host().c_str(), service.port(), service.host().c_str(), service.port(),
                        TICKET);
        InitClanWebService();
        ASSERT_EQ(ClanAuthWorker.IsClanWebSuspended(), 1);
    }
    // A window's request: webResult -1, resume, queue; then the result it waits for.
    int Run(const std::function<int()>& queue) {
        // Here -1 means that no result has come yet. The helper adds two values of its own, -2
        // when the request was not queued and -3 when no result came in time, so a failed step is
        // not mistaken for a page's code. On either of them it returns before the Suspend.
        webResult = -1;
        ClanAuthWorker.Resume();
        if (!queue()) return -2;
        if (!WaitForWebResult()) return -3;
        ClanAuthWorker.Suspend();
        return webResult;
    }
    // Queues the request with the given command number, using the sample clan's names. A number
    // without a case, such as 14 or 23, returns 0 like a full slot table, which Run then reports
    // as -2.
    static int OneCommand(int command) {
        AuthWorker& w = ClanAuthWorker;
        switch (command) {
        case 1:
            return w.QueueIsClanMember(USER, SERVER, CHIEF);
        case 2:
            return w.make_Clan(USER, SERVER, CHIEF, "New Clan", "a note", 2, 40);
        case 3:
            return w.QueueJoinClanMember(USER, SERVER, CHIEF, CLAN, "Nobody", "none", 10, 1, 10, "0");
        case 4:
            return w.QueueReadClanData(USER, SERVER, CHIEF);
        case 5:
            return w.BreakUP_Clan(USER, SERVER, CHIEF, CLAN);
        case 6:
            return w.QueueBanishiment(USER, SERVER, CHIEF, CLAN, "clwon1=Corvin");
        case 7:
            return w.Warhouse_right(CLAN, "1");
        case 8:
            return w.QueueUpdateFlag(CLAN);
        case 9:
            return w.QueueSecession(USER, SERVER, CHIEF, CLAN);
        case 10:
            return w.QueueReadClanImage(CLAN, MARK);
        case 11:
            return w.QueueIsCheckClanJang(USER, SERVER);
        case 12:
            return w.QueueIsCheckClanName(CLAN, SERVER);
        case 13:
            return w.QueueIsPFlag(USER, CLAN, CHIEF, SERVER, "1", "A");
        case 15:
            return w.QueueEmptyRequest(CLAN, MARK);
        case 16:
            return w.QueueCheckClanMemberAll(USER, SERVER, CHIEF);
        case 17:
            return w.QueueReadNotice(USER, CHIEF, SERVER);
        case 18:
            return w.QueueLeaveClan(CLAN, MEMBER, SERVER);
        case 19:
            return w.QueueCheckKFlag(USER, CLAN, CHIEF, SERVER, "1", "A");
        case 20:
            return w.QueueAppointSubChip(USER, CHIEF, CLAN, SERVER, MEMBER);
        case 21:
            return w.QueueReleaseSubChip(USER, CHIEF, CLAN, SERVER, MEMBER);
        case 22:
            return w.QueueGetWavFile("npc01");
        case 24:
            return w.QueueCheckClanMemberName(SERVER, MEMBER);
        }
        return 0;
    }
};

TEST_F(AuthWorkerTest, TheEleventhRequestFindsNoSlot) {
    StartService();
    webResult = -1;
    // The worker is suspended, so no request finishes and each one keeps its slot. The next
    // request must be refused with 0, without waiting and without replacing an earlier one.
    for (int i = 0; i < AUTH_SLOT_COUNT; ++i)
        EXPECT_EQ(ClanAuthWorker.QueueIsCheckClanName(CLAN, SERVER), 1) << i;
    EXPECT_EQ(ClanAuthWorker.QueueIsCheckClanName(CLAN, SERVER), 0);
    ClanAuthWorker.AUTH_complete();
    EXPECT_EQ(webResult, -1);
    EXPECT_TRUE(service.Calls().empty()) << "a suspended worker ran a request";
}

TEST_F(AuthWorkerTest, EachCommandRunsItsPageAndPassesItsCodes) {
    StartService();
    // The notice page and the sound host do not come from SetClanWebHosts: the first has a full
    // address of its own and the second is read from game.ini. Both are pointed at the local
    // service here.
    std::snprintf(noticeUrl, sizeof noticeUrl, "http://%s/%s", service.host().c_str(),
                  testing_support::ClanWebService::NOTICE_PAGE);
    game.dir().write("game.ini", "[ClanWeb]\r\nNpcSoundHost=" + service.host() + "\r\n");
    plat::ForgetPathCache();
    // In this order the service's table goes from the sample clan to a new one.
    const struct {
        // The rows depend on each other. Command 24 finds the member until command 6 has banished
        // one and then gives 0; command 4 gives 1 until command 5 has dissolved the clan. Only
        // after that does command 2 create the new clan, which the checks below look for.
        int command;
        int result;
    } cases[] = {
        {1, 2},
        {12, 1},
        {11, 1},
        {13, 1},
        {19, 1},
        {8, 1},
        {7, 1},
        {10, 1},
        {15, 1},
        {17, 1},
        {24, 1},
        {3, 0},
        {20, 1},
        {21, 1},
        {6, 1},
        {24, 0},
        {18, 2},
        {9, 2},
        {4, 1},
        {5, 1},
        {4, 0},
        {2, 1},
        {22, WEB_INCOMPLETE}, // no sound page: no key
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run([&] { return OneCommand(c.command); }), c.result) << "command " << c.command;
    EXPECT_FALSE(service.Clan(CLAN).has_value());
    ASSERT_TRUE(service.Clan("New Clan").has_value());
    EXPECT_EQ(service.Clan("New Clan")->chief, CHIEF);
    // The sound page was asked for once: an incomplete answer does not lead to a second try.
    EXPECT_EQ(service.CallsOf("NPCSound/npc01.yul").size(), 1u);
}

TEST_F(AuthWorkerTest, CodesOutsideACommandsPassListReachTheWindowAs1009) {
    StartService();
    // Commands whose pass list holds 1004 hand on a failed connect; 7, 8 and 24 do not.
    ClanWebClient.SetHost("127.0.0.1:1", 1);
    ClanWebClient.SetImageHost("127.0.0.1:1", 1);
    const struct {
        int command;
        int result;
    } unreachable[] = {{2, 1004},  {11, 1004}, {12, 1004}, {1, 1004},
                       {16, 1004}, {7, 1009},  {8, 1009},  {24, 1009}};
    for (const auto& c : unreachable)
        EXPECT_EQ(Run([&] { return OneCommand(c.command); }), c.result) << "command " << c.command;
    // The client goes back to the local service, so the codes below come from scripted pages and
    // no longer from a failed connection.
    PointAtService(ClanWebClient);
    service.Script("ServerMain/isCheckClanwon.asp", Body("Code=7"));
    EXPECT_EQ(Run([] { return OneCommand(24); }), WEB_INCOMPLETE);
    // 103 and 104 are neighbours on either side of the end of command 12's list: the first passes,
    // the second becomes 1009.
    service.Script("ServerMain/isCheckClanName.asp", Body("Code=104"));
    EXPECT_EQ(Run([] { return OneCommand(12); }), WEB_INCOMPLETE);
    service.Script("ServerMain/isCheckClanName.asp", Body("Code=103"));
    EXPECT_EQ(Run([] { return OneCommand(12); }), 103);
    // The member's leave hands on 0 to 3, 100 and 101: 4 is outside its list.
    service.Script("ServerMain/clanWonSelfLeave.asp", Body("Code=4"));
    EXPECT_EQ(Run([] { return OneCommand(9); }), WEB_INCOMPLETE);
    service.Script("ServerMain/clanWonSelfLeave.asp", Body("Code=5"));
    EXPECT_EQ(Run([] { return OneCommand(9); }), WEB_INCOMPLETE);
}

// Every command whose page answers with a code, each code around its pass list: a code outside
// the list reaches the window as 1009, and only the copy codes hand on the reply.
TEST_F(AuthWorkerTest, EveryCommandPassesExactlyItsCodesAndCopiesOnlyItsCopyCodes) {
    StartService();
    std::snprintf(noticeUrl, sizeof noticeUrl, "http://%s/%s", service.host().c_str(),
                  testing_support::ClanWebService::NOTICE_PAGE);
    game.dir().write("game.ini", "[ClanWeb]\r\nNpcSoundHost=" + service.host() + "\r\n");
    plat::ForgetPathCache();
    using Codes = std::vector<int>;
    // A row holds the page a command asks, the key in front of the code and two lists. The second
    // list is always part of the first: a reply is copied only for a code that is also passed.
    // Commands 7 and 8 ask pages that answer with "account=" where the others use "Code=".
    const struct {
        int command;
        const char* page;
        const char* key; // the key of the code in the page's answer
        Codes passed;
        Codes copied;
    } commands[] = {
        {1, "ServerMain/isClanMember.asp", "Code=", {0, 1, 2, 3, 4, 5, 100, 1004}, {0, 1, 2, 3, 4, 5}},
        {2, "Clan/clanInsert.aspx", "Code=", {0, 1, 2, 3, 100, 101, 102, 103, 1004}, {1}},
        {3, "ServerMain/clanInsertClanWon.asp", "Code=", {0, 1, 2, 3, 4, 100, 101, 102, 103, 1004}, {}},
        {4, "ServerMain/GetAllMyClanMember.asp", "Code=", {0, 1, 100, 101, 102, 1004}, {1, 101, 102}},
        {5, "ServerMain/clanRemove.asp", "Code=", {0, 1, 2, 100, 101, 102, 103, 104, 1004}, {}},
        {6, "ServerMain/clanWonRelease.asp", "Code=", {0, 1, 2, 3, 100, 101, 1004}, {}},
        {7, "qalvem/clan_WarehouseRight.php", "account=", {1, 100, 101, 102}, {}},
        {8, "qalvem/updateFlag.php", "account=", {1, 100, 101, 102}, {}},
        {9, "ServerMain/clanWonSelfLeave.asp", "Code=", {0, 1, 2, 3, 100, 101, 1004}, {}},
        {11, "ServerMain/isCheckClanJang.asp", "Code=", {0, 1, 100, 101, 102, 103, 1004}, {}},
        {12, "ServerMain/isCheckClanName.asp", "Code=", {0, 1, 100, 101, 102, 103, 1004}, {}},
        {13, "ServerMain/isPFlag.asp", "Code=", {0, 1, 100, 1004}, {}},
        {17, testing_support::ClanWebService::NOTICE_PAGE, "Code=", {0, 1, 100, 1004}, {1}},
        {18, "ServerMain/clanChipChange.asp", "Code=", {1, 2, 3, 4, 5, 6, 100, 1004}, {}},
        {19, "ServerMain/isKflag.asp", "Code=", {0, 1, 100, 1004}, {}},
        {20, "ServerMain/ClanSubChipUpdate.asp", "Code=", {0, 1, 2, 3, 100, 1004}, {}},
        {21, "ServerMain/ClanSubChipRelease.asp", "Code=", {0, 1, 2, 100, 1004}, {}},
        {22, "NPCSound/npc01.yul", "Code=", {0, 1, 2, 100, 1004}, {}},
        {24, "ServerMain/isCheckClanwon.asp", "Code=", {0, 1}, {}},
    };
    // Besides the listed codes, the probes hold values just outside them, such as 7, 99, 105 and
    // 1007. A pass list written as too wide a range would let one of these through.
    const int probes[] = {0, 1, 2, 3, 4, 5, 6, 7, 99, 100, 101, 102, 103, 104, 105, 1004, 1007};
    auto holds = [](const Codes& codes, int code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    for (const auto& c : commands) {
        for (const int code : probes) {
            service.Script(c.page, Body(c.key + std::to_string(code) + " reply"));
            // The marker shows whether the reply was replaced at all. Comparing with the page's
            // text would not do for each row, since a copied reply can also be empty, as with code
            // 101 of command 4.
            std::strcpy(webReply, "earlier");
            const int expected = holds(c.passed, code) ? code : WEB_INCOMPLETE;
            EXPECT_EQ(Run([&] { return OneCommand(c.command); }), expected)
                << "command " << c.command << " code " << code;
            EXPECT_EQ(std::strcmp(webReply, "earlier") != 0, holds(c.copied, code))
                << "command " << c.command << " code " << code;
        }
    }
}

// Each queue function's arguments reach its page through the slot: every argument a distinct
// value, each found under the page's key; texts over their fields' room arrive cut.
TEST_F(AuthWorkerTest, EachQueueFunctionsArgumentsReachItsPage) {
    StartService();
    std::snprintf(noticeUrl, sizeof noticeUrl, "http://%s/%s", service.host().c_str(),
                  testing_support::ClanWebService::NOTICE_PAGE);
    game.dir().write("game.ini", "[ClanWeb]\r\nNpcSoundHost=" + service.host() + "\r\n");
    plat::ForgetPathCache();
    // Each text is longer than the field it goes into: a name keeps 63 of its 70 characters and
    // the clan's description 255 of 300.
    const std::string long70(70, 'n'), long300(300, 'e');
    // The request keeps the address of this entry until it is completed, so the entry has to
    // outlive the row that queues it.
    ClanInfoEntry entry{};
    AuthWorker& w = ClanAuthWorker;
    using Values = std::map<std::string, std::string>;
    // Some short arguments are also longer than their fields: "123" arrives as "12" in chipflag,
    // "12345" as "123" in PFlag and "KL" as "K" in Gubun. The keys are spelled as each page
    // expects them, for example clName on one page and ClName on another.
    const struct {
        const char* page;
        std::function<int()> queue;
        Values values;
    } rows[] = {
        {"ServerMain/isClanMember.asp",
         [&] { return w.QueueIsClanMember("u1", "s1", "c1"); },
         {{"userid", "u1"}, {"gserver", "s1"}, {"chname", "c1"}}},
        {"ServerMain/isClanMember.asp",
         [&] { return w.QueueIsClanMember("u1", "s1", long70.c_str()); },
         {{"chname", long70.substr(0, 63)}}},
        {"Clan/clanInsert.aspx",
         [&] { return w.make_Clan("u1", "s1", "c1", "k1", long300.c_str(), 3, 41); },
         {{"userid", "u1"},
          {"gserver", "s1"},
          {"chname", "c1"},
          {"clName", "k1"},
          {"expl", long300.substr(0, 255)},
          {"chtype", "3"},
          {"lv", "41"}}},
        {"ServerMain/clanInsertClanWon.asp",
         [&] { return w.QueueJoinClanMember("u1", "s1", "c1", "k1", "c2", "u2", 41, 3, 27, "123"); },
         {{"userid", "u1"},
          {"gserver", "s1"},
          {"chname", "c1"},
          {"clName", "k1"},
          {"clwon", "c2"},
          {"clwonUserid", "u2"},
          {"lv", "41"},
          {"chtype", "3"},
          {"chlv", "27"},
          {"chipflag", "12"}}},
        {"ServerMain/GetAllMyClanMember.asp",
         [&] { return w.QueueReadClanData("u1", "s1", "c1"); },
         {{"userid", "u1"}, {"gserver", "s1"}, {"chname", "c1"}}},
        {"ServerMain/clanRemove.asp",
         [&] { return w.BreakUP_Clan("u1", "s1", "c1", "k1"); },
         {{"userid", "u1"}, {"gserver", "s1"}, {"chname", "c1"}, {"clName", "k1"}}},
        {"ServerMain/clanWonRelease.asp",
         [&] { return w.QueueBanishiment("u1", "s1", "c1", "k1", "clwon1=c2&clwon2=c3"); },
         {{"userid", "u1"},
          {"gserver", "s1"},
          {"chname", "c1"},
          {"clName", "k1"},
          {"clwon1", "c2"},
          {"clwon2", "c3"}}},
        // Five marked members make a list longer than a name field: the last name arrives whole.
        {"ServerMain/clanWonRelease.asp",
         [&] {
             // The list has 79 characters. Cut like a name to 63, it would end right after the
             // separator behind Deneb, and the fifth member would be lost without an error.
             return w.QueueBanishiment("u1", "s1", "c1", "k1",
                                       "clwon1=Aldebaran&clwon2=Betelgeuse&clwon3=Capella&clwon4=Deneb"
                                       "&clwon5=Fomalhaut");
         },
         {{"clwon1", "Aldebaran"}, {"clwon4", "Deneb"}, {"clwon5", "Fomalhaut"}}},
        {"qalvem/clan_WarehouseRight.php",
         [&] { return w.Warhouse_right("k1", "r1"); },
         {{"clName", "k1"}, {"whRight", "r1"}}},
        {"qalvem/updateFlag.php", [&] { return w.QueueUpdateFlag("k1"); }, {{"clName", "k1"}}},
        {"ServerMain/clanWonSelfLeave.asp",
         [&] { return w.QueueSecession("u2", "s1", "c2", "k1"); },
         {{"userid", "u2"}, {"gserver", "s1"}, {"chname", "c2"}, {"clName", "k1"}}},
        {"ClanContent/1024000999.bmp", [&] { return w.QueueReadClanImage("k1", "1024000999"); }, {}},
        {"ServerMain/isCheckClanJang.asp",
         [&] { return w.QueueIsCheckClanJang("u1", "s1"); },
         {{"userid", "u1"}, {"gserver", "s1"}}},
        {"ServerMain/isCheckClanName.asp",
         [&] { return w.QueueIsCheckClanName("k1", "s1"); },
         {{"ClName", "k1"}, {"gserver", "s1"}}},
        {"ServerMain/isPFlag.asp",
         [&] { return w.QueueIsPFlag("u1", "k1", "c1", "s1", "12345", "KL"); },
         {{"userid", "u1"},
          {"clName", "k1"},
          {"chName", "c1"},
          {"gserver", "s1"},
          {"PFlag", "123"},
          {"Gubun", "K"}}},
        {"ServerMain/isCheckClanNum.asp",
         [&] { return w.QueueReadClanInfo("1024000999", &entry); },
         {{"num", "1024000999"}}},
        {testing_support::ClanWebService::NOTICE_PAGE,
         [&] { return w.QueueReadNotice("u1", "c1", "s1"); },
         {{"userid", "u1"}, {"gserver", "s1"}, {"chname", "c1"}}},
        {"ServerMain/clanChipChange.asp",
         [&] { return w.QueueLeaveClan("k1", "c1", "s1"); },
         {{"chname", "c1"}, {"gserver", "s1"}, {"clName", "k1"}}},
        {"ServerMain/isKflag.asp",
         [&] { return w.QueueCheckKFlag("u1", "k1", "c1", "s1", "48", "M"); },
         {{"userid", "u1"},
          {"clName", "k1"},
          {"chName", "c1"},
          {"gserver", "s1"},
          {"KFlag", "48"},
          {"Gubun", "M"}}},
        {"ServerMain/ClanSubChipUpdate.asp",
         [&] { return w.QueueAppointSubChip("u1", "c1", "k1", "s1", "c2"); },
         {{"chname", "c2"}, {"gserver", "s1"}}},
        {"ServerMain/ClanSubChipRelease.asp",
         [&] { return w.QueueReleaseSubChip("u1", "c1", "k1", "s1", "c3"); },
         {{"chname", "c3"}, {"gserver", "s1"}}},
        {"NPCSound/npc07.yul", [&] { return w.QueueGetWavFile("npc07"); }, {}},
        {"servermain/sod2info.asp",
         [&] { return w.QueueSod2Info("u3", "c3", "s1", 4); },
         {{"userid", "u3"}, {"chname", "c3"}, {"gserver", "s1"}, {"index", "4"}}},
        {"ServerMain/isCheckClanwon.asp",
         [&] { return w.QueueCheckClanMemberName("s1", "c2"); },
         {{"gserver", "s1"}, {"clwon", "c2"}}},
    };
    for (const auto& row : rows) {
        // Some pages appear in more than one row, so the calls are counted from the number before
        // this row and not from zero.
        const size_t before = service.CallsOf(row.page).size();
        ClanAuthWorker.Resume();
        ASSERT_EQ(row.queue(), 1) << row.page;
        // WaitForDone returns once the worker has finished the request, but its slot is still
        // occupied. AUTH_complete then hands on the result and lets the slot be used again, so the
        // many rows fit into the small table.
        ASSERT_TRUE(ClanAuthWorker.WaitForDone(testing_support::kExpectedWithinMs)) << row.page;
        ClanAuthWorker.AUTH_complete();
        ClanAuthWorker.Suspend();
        const auto calls = service.CallsOf(row.page);
        ASSERT_EQ(calls.size(), before + 1) << row.page;
        // Only the listed keys are compared; others the page may receive are not. The rows without
        // values carry their argument in the page's path, so the count of calls above already
        // proves that it arrived.
        for (const auto& [key, value] : row.values)
            EXPECT_EQ(calls.back().value(key), value) << row.page << " " << key;
    }
}

TEST_F(AuthWorkerTest, ReplyCopiesFollowTheCommandsCopyCodes) {
    StartService();
    // Code 3 is in both lists of command 1, so the window gets the code and the text. Code 100 is
    // only in the pass list: the window gets the code, while webReply keeps what it held before.
    service.Script("ServerMain/isClanMember.asp", Body("Code=3 member text"));
    EXPECT_EQ(Run([] { return OneCommand(1); }), 3);
    EXPECT_STREQ(webReply, "Code=3 member text");
    std::strcpy(webReply, "earlier");
    service.Script("ServerMain/isClanMember.asp", Body("Code=100 refused text"));
    EXPECT_EQ(Run([] { return OneCommand(1); }), 100);
    EXPECT_STREQ(webReply, "earlier");
}

TEST_F(AuthWorkerTest, AReusedSlotHandsOnNoEarlierReply) {
    StartService();
    // A table of one slot forces the second request into the slot the first one used. The worker
    // is then suspended by hand, because Run does its own Resume.
    ASSERT_EQ(ClanAuthWorker.AUTH_init(1), 1);
    ClanAuthWorker.Suspend();
    EXPECT_EQ(Run([] { return OneCommand(1); }), 2);
    // This proves that the slot's first request really delivered a text. Without it, the empty
    // reply expected at the end would show nothing.
    EXPECT_NE(std::string(webReply).find("CName=Harbor Watch"), std::string::npos);
    // 101 is copied although the clan-data page keeps no reply for it.
    // Mend: the slot's earlier reply (the membership page's) is not handed on as this one's.
    service.Script("ServerMain/GetAllMyClanMember.asp", Body("Code=101"));
    EXPECT_EQ(Run([] { return OneCommand(4); }), 101);
    EXPECT_STREQ(webReply, "");
}

TEST_F(AuthWorkerTest, TheRefreshCommandDownloadsTheMarkOfAMember) {
    StartService();
    char markPath[CLAN_DATA_PATH_SIZE];
    ASSERT_TRUE(ClanDataPath(markPath, sizeof markPath, SERVER, CLAN_DATA_MARK, MARK));
    const std::string markFile = "savedata/clanDATA/Harbor/10_000777.cl";
    // The refresh runs several pages in one request: membership first, then the clan data and then
    // the mark, which is stored as a file.
    EXPECT_EQ(Run([] { return OneCommand(16); }), 1);
    EXPECT_TRUE(game.dir().exists(markFile));
    EXPECT_EQ(service.CallsOf("ServerMain/GetAllMyClanMember.asp").size(), 1u);
    // A mark that is not a bitmap fails the refresh.
    service.Script(std::string("ClanContent/") + MARK + ".bmp", Body("<html>gone</html>"));
    EXPECT_EQ(Run([] { return OneCommand(16); }), WEB_INCOMPLETE);
    // Without this, the mark page would keep answering with HTML and could be the cause of a 1009
    // that the membership code is meant to produce.
    service.ClearScripts();
    // The refresh has its own pass list. Codes 3 and 4, which command 1 hands on as they are,
    // become 1009 here, while 0 and 100 pass. The four rows stop after the membership page, so the
    // count of clan data calls stays at the two made before them.
    const struct {
        const char* membership;
        int result;
    } cases[] = {{"Code=0", 0}, {"Code=3", WEB_INCOMPLETE}, {"Code=4", WEB_INCOMPLETE}, {"Code=100", 100}};
    for (const auto& c : cases) {
        service.Script("ServerMain/isClanMember.asp", Body(c.membership));
        EXPECT_EQ(Run([] { return OneCommand(16); }), c.result) << c.membership;
    }
    // No clan data is asked for a character outside a clan.
    EXPECT_EQ(service.CallsOf("ServerMain/GetAllMyClanMember.asp").size(), 2u);
}

TEST_F(AuthWorkerTest, TheMarkRequestSetsItsEntryOnTheMainThread) {
    StartService();
    ClanInfoEntry entry{};
    // The state is set to requested so that a change made too early can be seen.
    entry.state = CLAN_MARK_REQUESTED;
    ClanAuthWorker.Resume();
    ASSERT_EQ(ClanAuthWorker.QueueReadClanInfo(MARK, &entry), 1);
    // The worker has finished now, but nothing has been completed. The entry belongs to the main
    // thread, so it must still be unchanged here and may change only inside AUTH_complete.
    ASSERT_TRUE(ClanAuthWorker.WaitForDone(testing_support::kExpectedWithinMs));
    EXPECT_EQ(entry.state, CLAN_MARK_REQUESTED) << "the worker set the entry itself";
    ClanAuthWorker.AUTH_complete();
    EXPECT_EQ(entry.state, CLAN_MARK_READY);
    EXPECT_TRUE(game.dir().exists("savedata/clanDATA/Harbor/10_000777.cl"));
    ClanInfoEntry unknown{};
    // The service does not know this number. The entry must end as failed and not stay without an
    // answer, or its owner could not tell a failure from a request still running.
    ASSERT_EQ(ClanAuthWorker.QueueReadClanInfo("1999000111", &unknown), 1);
    ASSERT_TRUE(ClanAuthWorker.WaitForDone(testing_support::kExpectedWithinMs));
    ClanAuthWorker.AUTH_complete();
    EXPECT_EQ(unknown.state, CLAN_MARK_FAILED);
}

TEST_F(AuthWorkerTest, ALateCompletionOfAnAbandonedRequestChangesNothing) {
    StartService();
    // A stalled reply keeps the second request running, so the first is the only one that can
    // finish during this test.
    HttpTestReply stall;
    stall.stall = true;
    service.Script("ServerMain/isCheckClanName.asp", Body("Code=1"));
    service.Script("ServerMain/isCheckClanJang.asp", stall);
    // A window queues and gives up; the next one waits on its own request, which is still running
    // when the first completes.
    webResult = -1;
    // The worker is still suspended, so both requests are in the table before either runs. Queuing
    // command 11 makes it the one the window waits for.
    ASSERT_EQ(OneCommand(12), 1);
    webResult = -1;
    ASSERT_EQ(OneCommand(11), 1);
    ClanAuthWorker.Resume();
    // This waits for one finished request, which is the abandoned one. Its code 1 has to be
    // dropped: written to webResult, it would look like the answer to the request still running.
    ASSERT_TRUE(ClanAuthWorker.WaitForDone(testing_support::kExpectedWithinMs));
    ClanAuthWorker.AUTH_complete();
    EXPECT_EQ(webResult, -1);
}

TEST_F(AuthWorkerTest, ARefreshQueuedWhileAWindowWaitsLeavesTheWindowItsOwnResult) {
    StartService();
    // The window's result is scripted as 0 so that it differs from the 1 of the refresh, and a
    // mix-up becomes visible.
    service.Script("ServerMain/isCheckClanName.asp", Body("Code=0"));
    webResult = -1;
    ClanAuthWorker.Resume();
    ASSERT_EQ(OneCommand(12), 1);
    // A member's notice refreshes the clan data meanwhile: for the chief that gives 1.
    ASSERT_EQ(OneCommand(16), 1);
    // The 2 asks for both requests to be finished, so a single AUTH_complete meets both. The
    // refresh was queued later and would overwrite the 0 if it counted as the window's request.
    ASSERT_TRUE(ClanAuthWorker.WaitForDone(testing_support::kExpectedWithinMs, 2));
    ClanAuthWorker.AUTH_complete();
    EXPECT_EQ(webResult, 0);
    // With no window waiting, the refresh hands on its own result. The first one's end suspended
    // the idle worker; a refresh resumes it.
    webResult = -1;
    ClanAuthWorker.Resume();
    ASSERT_EQ(OneCommand(16), 1);
    ASSERT_TRUE(WaitForWebResult());
    EXPECT_EQ(webResult, 1);
    ClanAuthWorker.Suspend();
}

TEST_F(AuthWorkerTest, TheMarkCacheRequestsNeverTakeTheWindowsPlace) {
    StartService();
    webResult = -1;
    ClanAuthWorker.Resume();
    // The window's request goes in first and the two others after it. A later window request would
    // take over the wait, as command 11 does in the test of the abandoned request; these two must
    // not, so the 2 of the membership page still arrives.
    ASSERT_EQ(OneCommand(1), 1);
    ClanInfoEntry entry{};
    ASSERT_EQ(ClanAuthWorker.QueueReadClanInfo(MARK, &entry), 1);
    ASSERT_EQ(ClanAuthWorker.QueueSod2Info(USER, CHIEF, SERVER, 1), 1);
    ASSERT_TRUE(WaitForWebResult());
    EXPECT_EQ(webResult, 2);
}

TEST_F(AuthWorkerTest, SuspendAndResumeRacedNeverLoseAWakeUp) {
    StartService();
    // Each pass switches the worker off and on as fast as possible, and every third pass does it
    // twice, to catch it in different places of its loop. If a Resume were lost, the worker would
    // sleep on with a request in its table and WaitForDone would run out of time.
    for (int i = 0; i < 300; ++i) {
        ClanAuthWorker.Suspend();
        ClanAuthWorker.Resume();
        if (i % 3 == 0) {
            ClanAuthWorker.Suspend();
            ClanAuthWorker.Resume();
        }
        ASSERT_EQ(ClanAuthWorker.QueueEmptyRequest(CLAN, MARK), 1);
        ASSERT_TRUE(ClanAuthWorker.WaitForDone(testing_support::kExpectedWithinMs)) << "pass " << i;
        // Completing in each pass makes the slot usable again; otherwise the 300 requests would
        // soon fill the table.
        ClanAuthWorker.AUTH_complete();
    }
    ClanAuthWorker.Suspend();
}

TEST_F(AuthWorkerTest, EachRequestWaitsForItsOwnPassOfTenMilliseconds) {
    StartService();
    constexpr int kRequests = 5;
    // The requests are queued while the worker is suspended, so the measured time covers their
    // processing and not the queuing.
    for (int i = 0; i < kRequests; ++i)
        ASSERT_EQ(ClanAuthWorker.QueueEmptyRequest(CLAN, MARK), 1);
    const auto start = std::chrono::steady_clock::now();
    ClanAuthWorker.Resume();
    // All five must be finished before the clock is read. Only a lower bound of (5 - 1) * 10 = 40
    // ms is checked, so a slow machine cannot make the test fail.
    ASSERT_TRUE(ClanAuthWorker.WaitForDone(testing_support::kExpectedWithinMs, kRequests));
    const auto took = std::chrono::steady_clock::now() - start;
    ClanAuthWorker.Suspend();
    // One request per pass and a 10 ms rest at the start of each. The first pass's rest may have
    // begun before the resume; the four after it begin later and take at least 40 ms.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), (kRequests - 1) * 10);
    ClanAuthWorker.AUTH_complete();
}

TEST_F(AuthWorkerTest, CloseDuringAStalledPageAbortsItAndJoins) {
    StartService();
    HttpTestReply stall;
    stall.stall = true;
    service.Script("ServerMain/isCheckClanName.asp", stall);
    ClanAuthWorker.Resume();
    ASSERT_EQ(OneCommand(12), 1);
    // The call must have reached the service before the close. Otherwise the worker might not have
    // started the request yet, and the test would close an idle worker without aborting anything.
    ASSERT_TRUE(service.WaitForCalls(1));
    ClanAuthWorker.AUTH_close();
    // Closing gives up the slot table too. The log is searched for the message of a worker that
    // did not end in time, since a close that gave up waiting would also return.
    EXPECT_EQ(ClanAuthWorker.slotCount(), 0);
    EXPECT_EQ(game.dir().read("error.log").find("did not stop"), std::string::npos);
    // The aborted page was not fetched again.
    EXPECT_EQ(service.CallsOf("ServerMain/isCheckClanName.asp").size(), 1u);
}

TEST_F(AuthWorkerTest, ASecondStartKeepsTheWorkerOfTheSameHostAndReplacesAnother) {
    StartService();
    // The address of the first slot serves as the identity of the table. If it is the same after a
    // second start, neither the table nor its worker was replaced.
    const ClanWebRequest* first = ClanAuthWorker.Slot(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(clanServiceEnabled, 1);
    InitClanWebService();
    EXPECT_EQ(ClanAuthWorker.Slot(0), first);
    // Another host (the player chose another region): a new worker on the new host.
    testing_support::ClanWebService other(DEFAULT_SUB_CHIEF_TICKET);
    other.AddAccount(USER, TICKET);
    other.AddCharacter(USER, CHIEF);
    SetClanWebHosts(other.host().c_str(), other.port(), other.host().c_str(), other.port(), TICKET);
    InitClanWebService();
    // Only the existence of a slot is checked. A new table may get the same address as the one
    // released before, so a comparison with the first pointer would prove nothing.
    EXPECT_NE(ClanAuthWorker.Slot(0), nullptr);
    EXPECT_EQ(ClanAuthWorker.IsClanWebSuspended(), 1);
    EXPECT_STREQ(ClanWebClient.host, other.host().c_str());
    EXPECT_EQ(Run([] { return OneCommand(1); }), 0);
    EXPECT_EQ(other.CallsOf("ServerMain/isClanMember.asp").size(), 1u);
    EXPECT_TRUE(service.CallsOf("ServerMain/isClanMember.asp").empty());
    // The worker still uses the second service, which is destroyed at the end of this test, so it
    // has to be closed before that.
    ClanAuthWorker.AUTH_close();
}

TEST_F(AuthWorkerTest, AMissingHostStartsASuspendedWorkerWithoutTheService) {
    // Cleared beforehand so that the check below shows that this start did not enable the service.
    clanServiceEnabled = 0;
    SetClanWebHosts(service.host().c_str(), service.port(), "", service.port(), TICKET);
    InitClanWebService();
    EXPECT_EQ(clanHostMissing, 1);
    EXPECT_EQ(clanServiceEnabled, 0);
    EXPECT_EQ(ClanAuthWorker.IsClanWebSuspended(), 1);
    // The table has its full size even without hosts, so code that uses the worker finds it
    // suspended but usable.
    EXPECT_EQ(ClanAuthWorker.slotCount(), AUTH_SLOT_COUNT);
    // This time both host names are given but one port is 0, which counts as missing in the same
    // way.
    SetClanWebHosts(service.host().c_str(), 0, service.host().c_str(), service.port(), TICKET);
    InitClanWebService();
    EXPECT_EQ(clanHostMissing, 1);
    // Once both hosts come, the service starts.
    StartService();
    EXPECT_EQ(clanHostMissing, 0);
    EXPECT_EQ(clanServiceEnabled, 1);
}

TEST_F(AuthWorkerTest, DispatchRefusesIndexesAndCommandsOutOfRange) {
    StartService();
    // The second argument is the slot's index: -1 and the slot count lie just outside the table on
    // either side. The call after them has a valid index but a first argument that is out of
    // range. Each is refused with 0.
    EXPECT_EQ(ClanAuthWorker.AUTH_dispatch(0, -1), 0);
    EXPECT_EQ(ClanAuthWorker.AUTH_dispatch(0, AUTH_SLOT_COUNT), 0);
    EXPECT_EQ(ClanAuthWorker.AUTH_dispatch(2, 0), 0);
    EXPECT_EQ(ClanAuthWorker.AUTH_dispatch(0, 0), 0) << "a free slot holds no command";
    // Completing with nothing done changes nothing.
    webResult = 77;
    ClanAuthWorker.AUTH_complete();
    EXPECT_EQ(webResult, 77);
    // A table of no slots is made (and can queue nothing); a negative count makes none.
    EXPECT_EQ(ClanAuthWorker.AUTH_init(0), 1);
    EXPECT_EQ(ClanAuthWorker.slotCount(), 0);
    // With no slots, queuing gives the same 0 as a full table, so callers need no separate check
    // for it.
    EXPECT_EQ(ClanAuthWorker.QueueIsCheckClanName(CLAN, SERVER), 0);
    EXPECT_EQ(ClanAuthWorker.AUTH_init(-1), 0);
    EXPECT_EQ(ClanAuthWorker.slotCount(), 0);
}

} // namespace
