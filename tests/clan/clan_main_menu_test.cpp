// The main clan menu, the membership check and the clan message box against the local clan web
// service: the codes to the next state and the player's place, the mark downloads, the silent
// ends of a check and the box's one button.
#include "clan_menu_fixture.h"

#include "clan/clan_module.h"
#include "clan/clan_texts.h"
#include "clan/voice/voice_chat_bridge.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace clan_test;

class ClanMainMenuTest : public ClanMenuFixture {
  protected:
    void OpenMenu() {
        C_menuN = CLAN_STATE_MAIN_MENU;
        C_menuN2 = 0;
        menuOpen = 1;
    }
    void StartCheck(bool characterSelect) {
        C_menuN = CLAN_STATE_MEMBERSHIP;
        C_menuN2 = 0;
        menuOpen = 1;
        cacheCopyPending = characterSelect ? 1 : 0;
    }
    static std::string ErrorText(int number) {
        return std::string(ClanTexts[CLAN_TEXT_ERROR_MSG].text) + " (" + std::to_string(number) + ")";
    }
};

TEST_F(ClanMainMenuTest, WithoutAClanTheLevelDecides) {
    menusOnly = true;
    SetClanIds(USER, "Maren", SERVER);
    service.AddCharacter(USER, "Maren");
    struct Case {
        int level, state;
    };
    const Case cases[] = {{39, 1029}, {40, 10}, {1, 1029}};
    for (const Case& c : cases) {
        player.level = c.level;
        // The names of a clan left earlier are gone once the service says there is none.
        std::strcpy(cldata.clanWon[0], "Corvin");
        std::strcpy(chatDisplayList[0], "Corvin");
        memberListCount = 1;
        OpenMenu();
        ASSERT_TRUE(StepUntil([] { return C_menuN != CLAN_STATE_MAIN_MENU && C_menuN != 0; })) << c.level;
        EXPECT_EQ(C_menuN, c.state) << c.level;
        EXPECT_EQ(cldata.myPos, CLAN_POS_NONE);
        EXPECT_EQ(cldata.money, 4321);
        EXPECT_STREQ(cldata.clanWon[0], "");
        EXPECT_STREQ(chatDisplayList[0], "");
        EXPECT_EQ(memberListCount, 0);
        C_menuN = CLAN_STATE_CLOSE;
        ASSERT_TRUE(StepUntilClosed());
    }
    // The level box closes on its OK button, and the close puts the dialog's box, captures and
    // the list scroll bar's wheel away.
    player.level = 39;
    OpenMenu();
    ASSERT_TRUE(StepUntilState(1029));
    mainBoxCapture = sideBoxCapture = boxShown = 1;
    ClanListScroll.Setup(100, 200, 20, 8);
    wheelDelta = 120;
    ClickAt(hitRects[0].left + 1, hitRects[0].top + 1);
    ASSERT_TRUE(StepUntilClosed());
    EXPECT_EQ(C_menuN, 0);
    EXPECT_EQ(C_menuN2, 0);
    EXPECT_EQ(mainBoxCapture, 0);
    EXPECT_EQ(sideBoxCapture, 0);
    EXPECT_EQ(boxShown, 0);
    EXPECT_EQ(ClanListScroll.active, 0);
    EXPECT_EQ(wheelDelta, 0);
}

TEST_F(ClanMainMenuTest, AChiefWithTheMarkOnDiskGoesStraightToTheChiefMenu) {
    menusOnly = true;
    // The first run downloads the mark (its files are missing).
    OpenMenu();
    ASSERT_TRUE(StepUntilState(201));
    EXPECT_EQ(cldata.myPos, CLAN_POS_CHIEF);
    EXPECT_STREQ(cldata.chipFlag, "0");
    ASSERT_TRUE(StepUntilState(8));
    EXPECT_TRUE(game.dir().exists(MarkFile(".cl")));
    EXPECT_TRUE(game.dir().exists(MarkFile("_16.cl")));
    EXPECT_TRUE(game.dir().exists(MarkFile(".rep")));
    C_menuN = CLAN_STATE_CLOSE;
    ASSERT_TRUE(StepUntilClosed());
    // With the files there (and the same number) no download is made.
    const size_t images = service.CallsOf("ClanContent/1024000777.bmp").size();
    OpenMenu();
    ASSERT_TRUE(StepUntilState(8));
    EXPECT_EQ(service.CallsOf("ClanContent/1024000777.bmp").size(), images);
    EXPECT_NE(std::string(cldata.markFile).find("10_000777.cl"), std::string::npos);
    EXPECT_NE(cldata.markImage16, nullptr);
    // The chief's window takes the dialog on: the clan is read and its completion notice shown.
    menusOnly = false;
    ASSERT_TRUE(StepUntilState(70));
}

TEST_F(ClanMainMenuTest, AChangedMarkIsDownloadedBeforeTheMemberMenu) {
    menusOnly = true;
    SetClanIds(MEMBER_USER, MEMBER, SERVER);
    ClanWebTicket = MEMBER_TICKET;
    std::strcpy(cldata.markNumText, "1024000555"); // the number the player last saw
    cldata.markNum = 1024000555;
    game.dir().write(MarkFile(".cl"), "old");
    game.dir().write(MarkFile("_16.cl"), "old");
    OpenMenu();
    ASSERT_TRUE(StepUntilState(201)) << "files there, but the number changed";
    EXPECT_EQ(cldata.myPos, CLAN_POS_MEMBER);
    ASSERT_TRUE(StepUntilState(51));
    EXPECT_EQ(game.dir().read(MarkFile(".cl")), testing_support::ClanWebService::MarkImage(MARK));
    // The member's window takes the dialog on: the clan is read and, as the sample clan's
    // registration is new to him, his own completion notice is shown.
    menusOnly = false;
    ASSERT_TRUE(StepUntilState(73));
    EXPECT_EQ(hitRects[0].right, boxX + 177) << "the member's notice layout";
    C_menuN = CLAN_STATE_CLOSE;
    ASSERT_TRUE(StepUntilClosed());
}

TEST_F(ClanMainMenuTest, AfterTheMarkDownloadEachPlaceGoesToItsWindow) {
    menusOnly = true;
    struct Case {
        const char* reply;
        int myPos;
        int state;
    };
    const Case cases[] = {
        {"Code=1\r\nCName=HarborWatch\r\nCIMG=1024000777\r\n", CLAN_POS_MEMBER, 51},
        {"Code=5\r\nCName=HarborWatch\r\nCIMG=1024000777\r\n", CLAN_POS_SUB_CHIEF, 51},
        {"Code=2\r\nCName=HarborWatch\r\nCIMG=1024000777\r\n", CLAN_POS_CHIEF, 8},
    };
    for (const Case& c : cases) {
        // No mark on disk: the menu downloads it before it hands the dialog over.
        for (const char* tail : {".cl", "_16.cl"})
            std::filesystem::remove(game.dir().file(MarkFile(tail)));
        service.ClearScripts();
        service.Script("ServerMain/isClanMember.asp", Body(c.reply));
        OpenMenu();
        ASSERT_TRUE(StepUntilState(201)) << c.reply;
        EXPECT_EQ(cldata.myPos, c.myPos) << c.reply;
        ASSERT_TRUE(StepUntil([] { return C_menuN != 201; })) << c.reply;
        EXPECT_EQ(C_menuN, c.state) << c.reply;
        EXPECT_EQ(C_menuN2, 0) << c.reply;
        EXPECT_NE(cldata.markImage16, nullptr) << c.reply;
        C_menuN = CLAN_STATE_CLOSE;
        ASSERT_TRUE(StepUntilClosed());
    }
}

TEST_F(ClanMainMenuTest, WithTheMarkOnDiskEachPlaceGoesStraightToItsWindow) {
    menusOnly = true;
    struct Case {
        const char* reply;
        int state;
    };
    const Case cases[] = {
        {"Code=1\r\nCName=HarborWatch\r\nCIMG=1024000777\r\n", 50},
        {"Code=5\r\nCName=HarborWatch\r\nCIMG=1024000777\r\n", 50},
        {"Code=2\r\nCName=HarborWatch\r\nCIMG=1024000777\r\n", 8},
    };
    std::strcpy(cldata.markNumText, MARK); // the number the player last saw
    cldata.markNum = 1024000777;
    game.dir().write(MarkFile(".cl"), testing_support::ClanWebService::MarkImage(MARK));
    game.dir().write(MarkFile("_16.cl"), testing_support::ClanWebService::MarkImage(MARK));
    const size_t images = service.CallsOf("ClanContent/1024000777.bmp").size();
    for (const Case& c : cases) {
        service.ClearScripts();
        service.Script("ServerMain/isClanMember.asp", Body(c.reply));
        OpenMenu();
        ASSERT_TRUE(StepUntil([] { return C_menuN != CLAN_STATE_MAIN_MENU && C_menuN != 0; })) << c.reply;
        EXPECT_EQ(C_menuN, c.state) << c.reply;
        EXPECT_NE(std::string(cldata.markFile).find("10_000777.cl"), std::string::npos) << c.reply;
        C_menuN = CLAN_STATE_CLOSE;
        ASSERT_TRUE(StepUntilClosed());
    }
    EXPECT_EQ(service.CallsOf("ClanContent/1024000777.bmp").size(), images) << "no download";
}

TEST_F(ClanMainMenuTest, WithoutAClanTheCreationCostIsTheServicesAnswer) {
    menusOnly = true;
    player.level = 40;
    struct Case {
        const char* reply;
        int cost;
    };
    const Case cases[] = {{"Code=0\r\nCMoney=750000\r\n", 750000}, {"Code=0\r\n", 0}};
    for (const Case& c : cases) {
        service.ClearScripts();
        service.Script("ServerMain/isClanMember.asp", Body(c.reply));
        creationCost = 1;
        OpenMenu();
        ASSERT_TRUE(StepUntilState(10)) << c.reply;
        EXPECT_EQ(creationCost, c.cost) << c.reply;
        C_menuN = CLAN_STATE_CLOSE;
        ASSERT_TRUE(StepUntilClosed());
    }
}

TEST_F(ClanMainMenuTest, FailuresShowTheirErrorBox) {
    struct Case {
        const char* what;
        std::string page;
        testing_support::HttpTestReply reply;
        int box;
        int myPos;
    };
    testing_support::HttpTestReply refused;
    refused.status = 404;
    const Case cases[] = {
        {"membership page unreachable", "ServerMain/isClanMember.asp", Partial("Code=1"), 58,
         CLAN_POS_UNKNOWN},
        {"membership code unknown", "ServerMain/isClanMember.asp", Body("Code=100\r\n"), 58,
         CLAN_POS_UNKNOWN},
        {"mark not a bitmap", "ClanContent/1024000777.bmp", Body("not a bitmap"), 48, CLAN_POS_CHIEF},
    };
    for (const Case& c : cases) {
        service.ClearScripts();
        service.Script(c.page, c.reply);
        OpenMenu();
        ASSERT_TRUE(StepUntilState(CLAN_STATE_REPORT)) << c.what;
        EXPECT_EQ(std::string(ClanReportWindow.boxText), ErrorText(c.box)) << c.what;
        EXPECT_EQ(cldata.myPos, c.myPos) << c.what;
        EXPECT_EQ(hitCount, 3);
        C_menuN = CLAN_STATE_CLOSE;
        ASSERT_TRUE(StepUntilClosed());
    }
    // A service that cannot be reached at all: 1004 gives 57.
    ClanWebClient.SetHost("127.0.0.1", 1);
    OpenMenu();
    ASSERT_TRUE(StepUntilState(CLAN_STATE_REPORT));
    EXPECT_EQ(std::string(ClanReportWindow.boxText), ErrorText(57));
    EXPECT_EQ(cldata.myPos, CLAN_POS_UNKNOWN);
}

TEST_F(ClanMainMenuTest, TheEntryWithoutTheServiceShowsTheInspectionBox) {
    C_menuN = CLAN_STATE_NO_SERVICE;
    menuOpen = 1;
    RunClanMenus(CLAN_RUN_WINDOWS);
    EXPECT_EQ(C_menuN, 1009);
    EXPECT_EQ(hitCount, 3);
}

TEST_F(ClanMainMenuTest, TheMembershipCodesOfTheCheck) {
    struct Case {
        const char* reply;
        int myPos;
        int state; // where the check hands over
        const char* name;
        const char* chipFlag; // "-": left as it was
        int reportedRole;     // -1: the voice chat hears nothing
        int reportedMark;
    };
    const Case cases[] = {
        {"Code=0\r\n", CLAN_POS_NONE, CLAN_STATE_CLOSE, "", "-", CLAN_POS_NONE, 0},
        {"Code=3\r\nCName=Drift\r\nCPFlag=2\r\nCNFlag=4\r\n", CLAN_POS_NONE, CLAN_STATE_CLOSE, "Drift", "-",
         CLAN_POS_NONE, 0},
        {"Code=4\r\n", CLAN_POS_NONE, CLAN_STATE_CLOSE, "", "-", CLAN_POS_NONE, 0},
        {"Code=100\r\n", CLAN_POS_UNKNOWN, CLAN_STATE_CLOSE, "", "-", -1, 0},
        {"Code=1004\r\n", CLAN_POS_UNKNOWN, CLAN_STATE_CLOSE, "", "-", -1, 0},
        {"Code=9\r\n", CLAN_POS_UNKNOWN, CLAN_STATE_CLOSE, "", "-", -1, 0},
        {"Code=1\r\nCName=HarborWatch\r\nCIMG=1024000777\r\n", CLAN_POS_MEMBER, 1021, "HarborWatch", "-",
         CLAN_POS_MEMBER, 1024000777},
        {"Code=2\r\nCName=HarborWatch\r\nCIMG=1024000777\r\n", CLAN_POS_CHIEF, 1021, "HarborWatch", "0",
         CLAN_POS_CHIEF, 1024000777},
        {"Code=5\r\nCName=HarborWatch\r\nCIMG=1024000777\r\n", CLAN_POS_SUB_CHIEF, 1021, "HarborWatch", "1",
         CLAN_POS_SUB_CHIEF, 1024000777},
    };
    // The membership goes to the voice chat (the module guard restores the bridge).
    voiceClanReport = 1;
    VoiceBridge.enabled = 1;
    for (const Case& c : cases) {
        service.ClearScripts();
        service.Script("ServerMain/isClanMember.asp", Body(c.reply));
        cldata.myPos = 0;
        cldata.name[0] = 0;
        std::strcpy(cldata.chipFlag, "-");
        clanInfoSent = 0;
        VoiceBridge.clanRecord = {};
        VoiceBridge.clanRecord.role = -1;
        StartCheck(false);
        ASSERT_TRUE(StepUntil([] { return C_menuN != CLAN_STATE_MEMBERSHIP; })) << c.reply;
        EXPECT_EQ(cldata.myPos, c.myPos) << c.reply;
        EXPECT_EQ(C_menuN, c.state) << c.reply;
        EXPECT_STREQ(cldata.name, c.name) << c.reply;
        EXPECT_STREQ(cldata.chipFlag, c.chipFlag) << c.reply;
        EXPECT_EQ(VoiceBridge.clanRecord.role, c.reportedRole) << c.reply;
        EXPECT_EQ(VoiceBridge.clanRecord.clanNumber, c.reportedMark) << c.reply;
        if (c.reportedRole != -1) {
            EXPECT_STREQ(VoiceBridge.clanRecord.clanName, c.reportedMark ? c.name : "") << c.reply;
        }
        if (std::string(c.reply).compare(0, 6, "Code=3") == 0) {
            EXPECT_EQ(cldata.NFlag, 4) << "code 3 takes the flags";
            EXPECT_STREQ(cldata.PFlag, "2") << "code 3 takes the flags";
        }
        C_menuN = CLAN_STATE_CLOSE;
        ASSERT_TRUE(StepUntilClosed());
    }
}

TEST_F(ClanMainMenuTest, ACharacterSelectCheckCountsOnceAndFillsTheCache) {
    // Without a clan: one more check done.
    SetClanIds(USER, "Maren", SERVER);
    service.AddCharacter(USER, "Maren");
    StartCheck(true);
    ASSERT_TRUE(StepUntilClosed());
    EXPECT_EQ(charCheckDone, 1);
    EXPECT_EQ(cacheCopyPending, 0);
    EXPECT_EQ(cldata.myPos, CLAN_POS_NONE);

    // The chief: the member list and the mark are read, and the record goes into the cache.
    SetClanIds(USER, CHIEF, SERVER);
    StartCheck(true);
    ASSERT_TRUE(StepUntilState(1021));
    ASSERT_TRUE(StepUntilClosed());
    EXPECT_EQ(charCheckDone, 2);
    EXPECT_STREQ(charClanCache[0].name, CLAN_WORD);
    EXPECT_STREQ(charClanCache[0].ChaName, CHIEF);
    EXPECT_NE(charClanCache[0].markImage16, nullptr);
    EXPECT_EQ(cldata.listCount, 1);
    EXPECT_STREQ(cldata.clanWon[0], MEMBER);

    // Again, with the matching record on disk: no web read after the membership.
    ReleaseImages(charClanCache[0]);
    charClanCache[0] = sCLAN_DATA{};
    const size_t reads = service.CallsOf("ServerMain/GetAllMyClanMember.asp").size();
    StartCheck(true);
    ASSERT_TRUE(StepUntilClosed());
    EXPECT_EQ(charCheckDone, 3);
    EXPECT_EQ(service.CallsOf("ServerMain/GetAllMyClanMember.asp").size(), reads);
    EXPECT_STREQ(charClanCache[0].name, CLAN_WORD);
    EXPECT_EQ(cacheCopyPending, 0);

    // The check on entering the game that follows is not a character-select one: it reads the
    // member list from the web and leaves the cache alone.
    ASSERT_EQ(StartClanMembershipCheck(), 1);
    ASSERT_TRUE(StepUntilClosed());
    EXPECT_EQ(service.CallsOf("ServerMain/GetAllMyClanMember.asp").size(), reads + 1);
    EXPECT_EQ(charCheckDone, 3);
    EXPECT_STREQ(charClanCache[1].name, "");
}

TEST_F(ClanMainMenuTest, FailuresAfterTheCheckEndItSilently) {
    struct Case {
        std::string page;
        testing_support::HttpTestReply reply;
        int number;
    };
    const Case cases[] = {
        {"ServerMain/GetAllMyClanMember.asp", Body("Code=100\r\n"), 70},
        {"ServerMain/GetAllMyClanMember.asp", Body("Code=7\r\n"), 72},
        {"ClanContent/1024000777.bmp", Body("not a bitmap"), 73},
    };
    for (const Case& c : cases) {
        service.ClearScripts();
        service.Script(c.page, c.reply);
        StartCheck(true);
        const int done = charCheckDone;
        ASSERT_TRUE(StepUntilClosed()) << c.number;
        EXPECT_EQ(std::string(ClanMainMenu.message), ErrorText(c.number));
        EXPECT_EQ(charCheckDone, done + 1) << "counted as finished";
        EXPECT_NE(C_menuN, CLAN_STATE_REPORT);
    }
}

TEST_F(ClanMainMenuTest, AnUnreachableServiceLeavesThePlaceUndetermined) {
    ClanWebClient.SetHost("127.0.0.1", 1);
    StartCheck(true);
    ASSERT_TRUE(StepUntilClosed());
    EXPECT_EQ(cldata.myPos, CLAN_POS_UNKNOWN);
    EXPECT_EQ(charCheckDone, 1);
}

TEST_F(ClanMainMenuTest, TheMessageBoxActsOnlyOnItsButton) {
    ShowClanErrorBox(&ClanMainMenu, 34);
    menuOpen = 1;
    EXPECT_EQ(C_menuN, CLAN_STATE_REPORT);
    EXPECT_EQ(C_menuN2, -1);
    const int x0 = boxX, y0 = boxY;
    struct Case {
        int x, y;
        bool closes;
    };
    const Case cases[] = {
        {x0 + 104, y0 + 230, false}, // on the plate, left of the button
        {x0 + 120, y0 + 222, false}, // on the plate, above the button
        {x0 + 113, y0 + 226, true},
    };
    pointer.SetStep([] { ClanReportWindow.Main(); });
    for (const Case& c : cases) {
        pointer.MoveTo(c.x, c.y);
        pointer.Press();
        EXPECT_EQ(leftClickPending, 0) << c.x << "," << c.y;
        pointer.Release();
        EXPECT_EQ(C_menuN, c.closes ? CLAN_STATE_CLOSE : CLAN_STATE_REPORT) << c.x << "," << c.y;
    }
    // Outside state 1000 it neither reacts nor changes its layout.
    const ClanRect kept = hitRects[0];
    ClanReportWindow.Open(999, 5, 5);
    EXPECT_EQ(hitRects[0].left, kept.left);
    pointer.Press();
    EXPECT_EQ(leftClickPending, 1);
    pointer.Release();
    EXPECT_EQ(ClanReportWindow.Draw(), 1);
}

} // namespace
