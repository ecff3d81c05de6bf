// The clan module's start, step and identity: the first steps run only the background work, the
// start on the character-selection screen reads the texts and makes the clan-data folders, and
// the record learns who the player is.
#include "clan_module_fixture.h"

#include "support/temp_dir.h"
#include "gamedata/unit_info.h"
#include "win32_file.h"

#include <string>

namespace {

using namespace clan_test;

// Drives the module through its step and start functions and reads the outcome from process-wide
// variables: C_menuN for the dialog's state, C_menuN2 for the progress inside it, menuOpen for
// whether a dialog runs. The fixture leaves the module idle and without the service, so a test
// first sets clanServiceEnabled or clanHostMissing, then opens a dialog, then steps. The tests of
// the start add a game folder, because the start looks for files and makes directories there.
class ClanModuleTest : public ClanModuleFixture {};

TEST_F(ClanModuleTest, TheFirstNineStepsRunNoWindow) {
    clanServiceEnabled = 1;
    // The fixture's reset leaves this counter alone, so it is set here; counted from zero, the
    // tenth call is the one that reaches 10.
    mainFrameCount = 0;
    // A character's check waits in state 66; the membership check asks the service once the
    // windows run.
    StartCharacterClanCheck("warden01", "Brindle", "Harbor");
    for (int step = 1; step <= 9; ++step) {
        ClanModuleMain();
        EXPECT_EQ(C_menuN2, 0) << "step " << step;
        EXPECT_EQ(menuOpen, 1);
    }
    // C_menuN2 moves from 0 to 1 in this step while webResult stays at -1: the request has gone
    // out and no answer has been taken yet.
    ClanModuleMain();
    EXPECT_EQ(mainFrameCount, 10);
    EXPECT_EQ(C_menuN2, 1) << "the tenth step runs the windows";
    EXPECT_EQ(webResult, -1);
}

TEST_F(ClanModuleTest, WithTheClanHostMissingOnlyTheNoticeRuns) {
    clanServiceEnabled = clanHostMissing = 1;
    mainFrameCount = 100;
    StartCharacterClanCheck("warden01", "Brindle", "Harbor");
    // Set after the check is opened, so that a position written by a clan window during the next
    // step would show.
    cldata.myPos = 0;
    EXPECT_EQ(RunClanMenus(CLAN_RUN_WINDOWS), 0);
    EXPECT_EQ(cldata.myPos, 0) << "the clan windows stay idle";
    EXPECT_EQ(menuOpen, 1);
    // A notice page still opens and asks for its page.
    SetClanNoticeUrl("http://notice.example/page");
    // The character's check still holds menuOpen at 1, and a pending notice does not open over a
    // running dialog.
    menuOpen = 0;
    RunClanMenus(CLAN_RUN_WINDOWS);
    EXPECT_EQ(noticeIndex, 0);
    EXPECT_EQ(noticePending, 0);
    EXPECT_EQ(C_menuN, CLAN_STATE_NOTICE_FETCH);
    EXPECT_EQ(C_menuN2, 1) << "the fetch waits for the worker";
}

TEST_F(ClanModuleTest, ABackgroundStepRunsNoWindowAndSaysSo) {
    clanServiceEnabled = 1;
    OpenClanMenu();
    EXPECT_EQ(RunClanMenus(CLAN_RUN_BACKGROUND), 1);
    EXPECT_EQ(RunClanMenus(CLAN_RUN_QUIET), 1);
    EXPECT_EQ(menuOpen, 1);
    EXPECT_EQ(C_menuN, CLAN_STATE_MAIN_MENU);
    EXPECT_EQ(RunClanMenus(CLAN_RUN_WINDOWS), 1);
    EXPECT_EQ(C_menuN, 0) << "the menu asks for the membership";
    // The step that handles the close still returns 1, although it leaves menuOpen at 0; the step
    // after it is the first to return 0.
    C_menuN = CLAN_STATE_CLOSE;
    EXPECT_EQ(RunClanMenus(CLAN_RUN_WINDOWS), 1);
    EXPECT_EQ(menuOpen, 0);
    EXPECT_EQ(RunClanMenus(CLAN_RUN_WINDOWS), 0) << "no dialog runs";
}

// The copy has to stop at the end of the source field as well as at the end of the record's. A
// full szName arrives whole with a terminator added, while the server name of 100 letters is cut
// to one byte less than gserver holds.
TEST_F(ClanModuleTest, TheIdentityIsCutToTheRecordsFields) {
    smUNITINFO info{};
    std::memset(info.szName, 'N', sizeof info.szName); // a name that fills its field unterminated
    const std::string longServer(100, 'S');
    SetClanIdentity("warden01", &info, longServer.c_str(), 1234, 500000);
    EXPECT_STREQ(cldata.szID, "warden01");
    EXPECT_EQ(std::string(cldata.ChaName), std::string(sizeof info.szName, 'N'));
    EXPECT_EQ(std::string(cldata.gserver), std::string(sizeof cldata.gserver - 1, 'S'));
    EXPECT_EQ(cldata.money, 1234);
    EXPECT_EQ(cldata.ability, 500000);
    // Null for the account and for the unit is accepted and empties the two fields instead of
    // keeping the previous player's.
    SetClanIdentity(nullptr, nullptr, nullptr, 0, 0);
    EXPECT_STREQ(cldata.szID, "");
    EXPECT_STREQ(cldata.ChaName, "");

    SetClanIds("corvin02", "Corvin", "Harbor");
    EXPECT_STREQ(cldata.szID, "corvin02");
    EXPECT_STREQ(cldata.ChaName, "Corvin");
    EXPECT_STREQ(cldata.gserver, "Harbor");
    SetClanInvitation("Harbor Watch", "Brindle");
    EXPECT_STREQ(cldata.inviteClanName, "Harbor Watch");
    EXPECT_STREQ(cldata.inviterName, "Brindle");
}

class ClanModuleFolderTest : public ClanModuleTest {
  protected:
    testing_support::ScopedGameDir game;
};

TEST_F(ClanModuleFolderTest, TheTraceFileIsLookedForWhenTheModuleStarts) {
    EXPECT_EQ(InitClanModule(0), 0) << "without the service";
    EXPECT_EQ(webTraceOn, 0);
    game.dir().write("DDD2.txt", "x");
    // The start above already looked for the trace file and missed it, so remembered paths are
    // dropped before the file is looked for again.
    plat::ForgetPathCache();
    InitClanModule(0);
    EXPECT_EQ(webTraceOn, 1);
    EXPECT_FALSE(game.dir().exists("savedata")) << "nothing more without the service";
    // Mode 7 returns 6, one less than the mode handed in.
    EXPECT_EQ(InitClanModule(7), 6) << "another mode";
}

TEST_F(ClanModuleFolderTest, TheSelectionScreensStartReadsTheTextsAndMakesTheFolders) {
    // A text is a pair of lines: the key after an asterisk, then the words, which are stored
    // without their line end.
    game.dir().write("image/clanImage/Help/clanText.msg", "*szLoading\r\nAsking...\r\n");
    plat::ForgetPathCache();
    std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", "Harbor");
    clanServiceEnabled = 1;
    // Leftovers of an earlier session: state 11 with menuOpen at 1 is a running main menu, which
    // the start has to close.
    cldata.ChaName[0] = 'X';
    C_menuN = 11;
    menuOpen = 1;
    InitClanModule(0);
    EXPECT_STREQ(ClanTexts[CLAN_TEXT_LOADING].text, "Asking...");
    EXPECT_TRUE(game.dir().exists("savedata/clanDATA/Harbor"));
    EXPECT_EQ(menuOpen, 0) << "the module's reset closes the dialog";
    EXPECT_EQ(C_menuN, 0);
    EXPECT_EQ(ClanMainMenu.ready, 1);
    EXPECT_EQ(ClanMembershipWindow.parent, &ClanMainMenu);
    EXPECT_EQ(ClanNoticeWindow.ready, 1);

    // A server name that could name another folder makes none.
    std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", "Far/Away");
    // The slash would make two nested folders, Far and Away. The name is refused as a whole, so
    // not even the first part appears.
    CreateClanDataFolders();
    EXPECT_FALSE(game.dir().exists("savedata/clanDATA/Far"));
}

TEST_F(ClanModuleTest, EnteringTheGameChecksThePlayersMembershipUnderHisIdentity) {
    smUNITINFO info{};
    std::snprintf(info.szName, sizeof info.szName, "%s", "Brindle");
    info.money = 7340;
    PlayerInfo = &info;
    std::snprintf(LoginAccount, LOGIN_ACCOUNT_SIZE, "%s", "warden01");
    std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", "Harbor");
    clanServiceEnabled = 1;
    // Mode 1 gathers the identity from LoginAccount, PlayerInfo and ServerGroupName, so these are
    // filled beforehand. It opens the check without asking the service yet, which is why C_menuN2
    // is still 0. The ability of 500000 is the module's own value; nothing in the test supplies
    // it.
    EXPECT_EQ(InitClanModule(1), 1);
    EXPECT_EQ(C_menuN, CLAN_STATE_MEMBERSHIP);
    EXPECT_EQ(menuOpen, 1);
    EXPECT_EQ(C_menuN2, 0);
    EXPECT_EQ(mainBoxCapture, 1);
    EXPECT_EQ(voiceClanReport, 1) << "the membership is reported to the voice chat from now on";
    EXPECT_STREQ(cldata.szID, "warden01");
    EXPECT_STREQ(cldata.ChaName, "Brindle");
    EXPECT_STREQ(cldata.gserver, "Harbor");
    EXPECT_EQ(cldata.money, 7340);
    EXPECT_EQ(cldata.ability, 500000);
    CloseClanModule();
}

TEST_F(ClanModuleTest, TheLevelUpHintFollowsTheGuidesSwitch) {
    smUNITINFO info{};
    info.level = 15;
    PlayerInfo = &info;
    // Nine is a marker: the hint is placed at 0, 0 when it is shown, so an unchanged 9 means the
    // call did nothing.
    ClanLevelHint.x = ClanLevelHint.y = 9;
    ClanGuideWindow.autoGuide = 0;
    ShowLevelUpGuide();
    EXPECT_EQ(ClanLevelHint.x, 9) << "hints off: nothing moves";
    ClanGuideWindow.autoGuide = 1;
    ShowLevelUpGuide();
    EXPECT_EQ(ClanLevelHint.x, 0);
    EXPECT_EQ(ClanLevelHint.y, 0);

    OpenGuideList();
    EXPECT_EQ(guideShown, 1);
    EXPECT_EQ(ClanGuideWindow.visible, 1);
    EXPECT_EQ(ClanGuideWindow.mode, 0) << "the list";
}

} // namespace
