// The whole game against the project's own server: the client of this process, on the headless
// platform layer and driven by the input the window system would deliver, fetches its start-up
// files from a local update host, logs in to the built `server` program with a new local account,
// makes a character, enters the home town (where it declines the welcome gift the server offers;
// then it walks, says a line and shouts one and finds both, with the server's relay of the shout,
// in the pinned chat box; or, in the fight's scenario, walks into the forest by the town and kills
// the weak monster there: the experience arrives, its drop is picked up, the monsters' hits land),
// saves and quits; the server is stopped as a service manager stops it and keeps the character,
// which a second login finds as it was left. A third scenario holds the button on the weak monster
// (one strike) and then clicks it to a kill.
#include "play_against_server_fixture.h"

#include "support/expected_within.h"
#include "support/guards.h"
#include "support/server_process.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace e2e {

// The scenario: a new account's character enters the home town (with fight, walks into the forest
// and kills the weak monster there), saves and quits; the server is stopped and started again,
// and a second login finds the character as it was left.
void PlayAgainstServerTest::PlayAndReturn(bool fight) {
    if (fight) {
        ASSERT_NO_FATAL_FAILURE(OneWeakMonsterAtATime());
    }
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(LogIn(""));
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3)); // the home town
    ASSERT_NO_FATAL_FAILURE(DeclineTheWelcomeGift());
    if (fight) {
        ASSERT_NO_FATAL_FAILURE(WalkIntoTheForest());
        ASSERT_NO_FATAL_FAILURE(FightTheWeakMonster());
        ASSERT_NO_FATAL_FAILURE(PickUpTheDrop());
        ASSERT_NO_FATAL_FAILURE(TheMonstersHitsLanded());
    }
    // The walk by the held button is checked where nothing attacks: after the fight, grubs still at
    // the player strike him, and once under load he did not cover the distance in time. The forest
    // walk above is the fight's own.
    if (!fight) {
        ASSERT_NO_FATAL_FAILURE(WalkAhead());
        ASSERT_NO_FATAL_FAILURE(ChatAndReadTheHistory());
    }
    const smUNITINFO left = PlayerUnit->smCharInfo;
    const int leftX = PlayerUnit->pX >> 8, leftZ = PlayerUnit->pZ >> 8;
    // The field the player stands in, which his record keeps: the town, or after the fight the
    // forest, or the town again when the fight led him back over the border, a few steps south of
    // where the monsters come out.
    ASSERT_NE(GetUnitField(PlayerUnit), nullptr);
    const int field = GetUnitField(PlayerUnit)->FieldNumber;
    if (!fight) {
        EXPECT_EQ(field, 3) << "the home town";
    }
    if (fight) {
        EXPECT_TRUE(field == 2 || field == 3) << "the forest or, back over the border, the town";
    }
    const std::string shown = MonstersShown();
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    // The record saved at a death is put in the town, and the dead lie until the restart menu (or
    // its own choice after 20 s) takes them back: a fight with a death is not the one played here.
    ASSERT_EQ(ReceivedAttackCounts.deaths, 0) << "the player died; at the quit: " << shown << "\n"
                                              << "a stalled pursuit: " << stall << "\n"
                                              << ServerLogs();
    if (fight) RecordProperty("life_since_the_fight", lifeTrace);

    ASSERT_NO_FATAL_FAILURE(StopServer());
    const std::filesystem::path record = RecordFile();
    ASSERT_FALSE(record.empty()) << "no record file for " << kCharacter;
    const std::string bytes = ReadFile(record);
    ASSERT_GE(bytes.size(), offsetof(sCHAR_RECORD, dropList)) << "the record file is cut short";
    auto held = std::make_unique<sCHAR_RECORD>();
    std::memcpy(static_cast<void*>(held.get()), bytes.data(), std::min(bytes.size(), sizeof(sCHAR_RECORD)));
    EXPECT_STREQ(held->info.szName, kCharacter);
    EXPECT_EQ(held->info.level, left.level);
    EXPECT_EQ(held->info.classCode, left.classCode);
    if (fight) {
        EXPECT_GT(held->info.expLow, 0) << "the kill's experience was not kept";
    }
    EXPECT_GT(held->info.life, 0) << "saved dead";
    EXPECT_EQ(held->info.expLow, left.expLow);
    EXPECT_EQ(held->info.money, left.money) << "the gold carried (a picked-up drop) was not kept\n"
                                            << ServerLogs();
    EXPECT_EQ(held->game.field, field) << "left: " << shown;
    EXPECT_NEAR(held->game.x >> 8, leftX, 64);
    EXPECT_NEAR(held->game.z >> 8, leftZ, 64);

    // A second start of the server and a second login: the account's list holds the character as
    // it was left, and it enters as it was.
    ASSERT_NO_FATAL_FAILURE(StartServer());
    // A new client start: the start screens begin at the login screen.
    FreshClientState();
    ASSERT_EQ(SetGameMode(1), 1);
    ASSERT_NO_FATAL_FAILURE(LogIn("relogin_"));
    CharSelectScreen& cs = *lpCharSelectScreen;
    ASSERT_EQ(CharListCount, 1);
    EXPECT_STREQ(CharListRows[0].name, kCharacter);
    EXPECT_EQ(CharListRows[0].level, left.level);
    EXPECT_EQ(CharListRows[0].jobCode, left.classCode);
    ASSERT_EQ(cs.characterCount, 1);
    ASSERT_NO_FATAL_FAILURE(SelectCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("relogin_", field)); // where it was left
    const smUNITINFO& found = PlayerUnit->smCharInfo;
    EXPECT_EQ(found.level, left.level);
    EXPECT_EQ(found.classCode, left.classCode);
    EXPECT_EQ(found.expLow, left.expLow);
    EXPECT_EQ(found.money, left.money);
    EXPECT_EQ(found.lifeMax, left.lifeMax);
    // A play that starts in a saved field starts at the field's start point nearest to where the
    // character was left (its default start when it has none), within a step.
    int startX = leftX * 256, startZ = leftZ * 256;
    FieldTable[field].GetNearestStartPoint(leftX * 256, leftZ * 256, &startX, &startZ);
    EXPECT_NEAR(PlayerUnit->pX >> 8, startX >> 8, 64);
    EXPECT_NEAR(PlayerUnit->pZ >> 8, startZ >> 8, 64);
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
}

TEST_F(PlayAgainstServerTest, ANewAccountMakesACharacterPlaysSavesAndFindsItAgain) {
    PlayAndReturn(false);
}

// The fight: the new character walks into the forest, kills the weak monster there, picks up its
// drop, takes the hits of the next one to come out, and keeps the kill's experience and the gold
// carried.
TEST_F(PlayAgainstServerTest, ANewCharacterKillsTheWeakMonsterInTheForestAndKeepsItsExperience) {
    PlayAndReturn(true);
}

// What a new player tries first: the button held on a monster strikes once (the strike's end lets
// the target go); clicking once a strike then kills it, and its experience comes.
TEST_F(PlayAgainstServerTest, AHeldButtonStrikesOnceAndClicksKillTheWeakMonster) {
    ASSERT_NO_FATAL_FAILURE(OneWeakMonsterAtATime());
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(LogIn(""));
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3)); // the home town
    ASSERT_NO_FATAL_FAILURE(DeclineTheWelcomeGift());
    ASSERT_NO_FATAL_FAILURE(WalkIntoTheForest());
    ASSERT_NO_FATAL_FAILURE(HoldTheButtonOnTheWeakMonster());
    ASSERT_NO_FATAL_FAILURE(FightTheWeakMonster());
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
}

// A new user's first steps on the login screen and a server that stops under him.
class NewUserTest : public PlayAgainstServerTest {
  protected:
    // Past the opening to the login panel, as LogIn begins.
    void ToTheLoginPanel() {
        OpeningScreen* opening = lpOpeningScreen;
        ASSERT_NE(opening, nullptr);
        Click(400, 300);
        ASSERT_TRUE(FramesUntil([&] { return opening->state == 2 && ActiveChatEdit == ChatEdit; }, 20s));
    }
    POINT NewButton() const { return {lpOpeningScreen->originX + 294, lpOpeningScreen->originY + 425}; }
    POINT AccountBox() const { return {lpOpeningScreen->originX + 287, lpOpeningScreen->originY + 318}; }
    POINT ServerRow() const {
        return {lpOpeningScreen->originX + 300, lpOpeningScreen->originY + 315 + (90 - 12) / 2 + 6};
    }
    // A desktop opener in its own folder, first on the path: it writes its arguments, one per
    // line, and ends with the status.
    void PutOpener(testing_support::TempDir& bin, int status) {
        bin.write("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                  bin.file("args.part") + "\"\nmv \"" + bin.file("args.part") + "\" \"" +
                                  bin.file("args") + "\"\nexit " + std::to_string(status) + "\n");
        std::filesystem::permissions(bin.file("xdg-open"), std::filesystem::perms::owner_all);
    }
};

// NEW on the login screen, where no browser takes the page: the game says so, with the page's
// address, and stays; where one does, it is given the address as one argument and the game ends,
// as the button's own rule has it.
TEST_F(NewUserTest, NewOpensTheNewAccountPageOrSaysWhyNotAndStays) {
    ASSERT_NO_FATAL_FAILURE(StartClient());
    const std::string page =
        "http://127.0.0.1:" + std::to_string(updateHost.port()) + "/Update/new_account.html";
    EXPECT_STREQ(NewAccountPage, page.c_str());
    ASSERT_NO_FATAL_FAILURE(ToTheLoginPanel());
    OpeningScreen* opening = lpOpeningScreen;
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    testing_support::TempDir failing, browser;
    PutOpener(failing, 3); // xdg-open's status when it finds no browser
    PutOpener(browser, 0);
    // Both stand-ins end at once; on a loaded machine starting one can take longer than the usual
    // wait, and a failing one still starting then would be taken for a browser.
    plat::SetOpenerAnswerMs(testing_support::kExpectedWithinMs);
    testing_support::OnExit usualWait{[] { plat::SetOpenerAnswerMs(0); }};
    {
        testing_support::ScopedEnv env("PATH", (failing.path() + ":" + path).c_str());
        const POINT at = NewButton();
        Click(at.x, at.y);
        Frames(10);
        EXPECT_EQ(QuitRequested, 0) << "the game ended";
        EXPECT_EQ(opening->state, 2);
        EXPECT_NE(std::string(opening->notice).find(page), std::string::npos) << opening->notice;
        EXPECT_EQ(failing.read("args"), page + "\n");
        ASSERT_NO_FATAL_FAILURE(CloseNotice());
        EXPECT_EQ(QuitRequested, 0);
        EXPECT_EQ(opening->state, 2);
        // No opener at all says the same.
        env.Set(serverDir.path().c_str());
        Click(at.x, at.y);
        Frames(10);
        EXPECT_EQ(QuitRequested, 0);
        EXPECT_NE(std::string(opening->notice).find(page), std::string::npos) << opening->notice;
        ASSERT_NO_FATAL_FAILURE(CloseNotice());
    }
    testing_support::ScopedEnv env("PATH", (browser.path() + ":" + path).c_str());
    const POINT at = NewButton();
    Click(at.x, at.y);
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_EQ(opening->notice[0], '\0');
    // An opener that has not answered within the game's wait counts as a browser left running, so
    // on a loaded machine the address can be written after the click has returned.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(testing_support::kExpectedWithinMs);
    while (browser.read("args").empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(browser.read("args"), page + "\n");
}

// The remembered id comes into the edit control when its box takes the focus, the caret at its end,
// and the login is the account's. The first login of the id on this local server made the account,
// and the login screen says so; the next login does not.
TEST_F(NewUserTest, TheRememberedIdLogsInFromItsBoxAndANewAccountIsAnnounced) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    WriteRegString(HKEY_LOCAL_MACHINE, LOGIN_SETTINGS_KEY, "Account", kAccount);
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(ToTheLoginPanel());
    OpeningScreen* opening = lpOpeningScreen;
    ASSERT_EQ(opening->focusField, 1) << "a remembered id puts the caret in the password box";
    for (int login = 0; login < 2; ++login) {
        SCOPED_TRACE(login == 0 ? "the first login, which makes the account" : "the second login");
        const POINT box = AccountBox();
        Click(box.x, box.y);
        ASSERT_EQ(opening->focusField, 0);
        char edit[64] = "";
        GetWindowTextA(ChatEdit, edit, sizeof edit);
        EXPECT_STREQ(edit, kAccount);
        DWORD start = 0, end = 0;
        SendMessageA(ChatEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, std::strlen(kAccount));
        EXPECT_EQ(end, std::strlen(kAccount));
        EXPECT_STREQ(LoginAccount, kAccount);
        Type("\t");
        ASSERT_EQ(opening->focusField, 1);
        Type(kPassword);
        Key(VK_RETURN);
        ASSERT_TRUE(FramesUntil([&] { return opening->state == 5; }));
        const POINT row = ServerRow();
        Click(row.x, row.y);
        ASSERT_TRUE(FramesUntil([&] { return opening->state == 3 || opening->errorMessage != 0; }))
            << ServerLogs();
        ASSERT_EQ(opening->errorMessage, 0) << ServerLogs();
        const std::string notice = opening->notice;
        if (login == 0) {
            EXPECT_NE(notice.find(std::string("\"") + kAccount + "\" is new"), std::string::npos) << notice;
            ASSERT_NO_FATAL_FAILURE(CloseNotice());
        } else {
            EXPECT_EQ(notice, "") << "a known account is announced as new";
        }
        EXPECT_TRUE(server->Logged(std::string("ID( ") + kAccount + " ) logged in")) << ServerLogs();
        EXPECT_FALSE(server->Logged(std::string(kAccount) + kAccount)) << ServerLogs();
        // Back (the Exit button's place) to the login panel.
        const POINT back = NewButton();
        Click(back.x, back.y);
        ASSERT_TRUE(FramesUntil([&] { return opening->state == 2 && ActiveChatEdit == ChatEdit; }));
    }
}

// A new character, in the game for a moment and never saved by his client, is kept when the server
// is stopped as a service manager stops it: its next start lists him, and he enters as made.
TEST_F(NewUserTest, ANewCharacterOutlivesAServerStopBeforeHisFirstSave) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(LogIn(""));
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3)); // the home town
    const smUNITINFO made = PlayerUnit->smCharInfo;
    EXPECT_EQ(IsGameSaveAcknowledged(), 1);
    ASSERT_NO_FATAL_FAILURE(StopServer());
    EXPECT_FALSE(RecordFile().empty()) << "no record file for " << kCharacter;
    SetGameMode(0);
    CloseAllServerLinks();

    ASSERT_NO_FATAL_FAILURE(StartServer());
    FreshClientState();
    ASSERT_EQ(SetGameMode(1), 1);
    ASSERT_NO_FATAL_FAILURE(LogIn("kept_"));
    EXPECT_EQ(loginNotice, "") << "the account is not new";
    ASSERT_EQ(CharListCount, 1) << ServerLogs();
    EXPECT_STREQ(CharListRows[0].name, kCharacter);
    EXPECT_EQ(CharListRows[0].level, 1);
    EXPECT_EQ(CharListRows[0].jobCode, made.classCode);
    ASSERT_NO_FATAL_FAILURE(SelectCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("kept_", 3));
    const smUNITINFO& found = PlayerUnit->smCharInfo;
    EXPECT_EQ(found.level, 1);
    EXPECT_EQ(found.classCode, made.classCode);
    EXPECT_EQ(found.strength, made.strength);
    EXPECT_EQ(found.health, made.health);
    EXPECT_EQ(found.lifeMax, made.lifeMax);
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
}

} // namespace e2e
