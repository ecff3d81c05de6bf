// The character-selection screen's clan checks: the six-entry queue, the checks run one at a time,
// and the blocking question before a character is deleted, which never waits past its bound.
#include "clan_menu_fixture.h"
#include "clan_module_fixture.h"

#include "win32_time.h"

#include <string>

namespace {

using namespace clan_test;

// Exercises the clan checks of the character selection: characters are queued, a driver called
// step by step runs one check at a time, and a blocking question gives one character's position
// before a deletion. The checks share the one clan record and menu state, so only one can run, and
// a question asked meanwhile has to let it finish or give up at its time limit. This fixture has
// no web service behind it; the second one further down adds a local one.
class CharClanChecksTest : public ClanModuleFixture {
  protected:
    CharClanChecksTest() { std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", "Harbor"); }
};

TEST_F(CharClanChecksTest, TheQueueTakesSixAndTheSeventhChangesNothing) {
    EXPECT_EQ(QueueCharacterClanCheck("warden01", "Brindle"), 0) << "without the service";
    EXPECT_EQ(charCheckCount, 0);
    clanServiceEnabled = 1;
    // The sixth entry is taken like the others, but returns -1 to say that the queue is now full.
    // Only a 0 means that nothing was queued.
    const int expected[] = {1, 1, 1, 1, 1, -1};
    for (int i = 0; i < CHAR_CHECK_QUEUE_SIZE; ++i) {
        const std::string name = "Char" + std::to_string(i);
        EXPECT_EQ(QueueCharacterClanCheck("warden01", name.c_str()), expected[i]) << i;
        EXPECT_EQ(charCheckCount, i + 1);
    }
    CharClanCheck before[CHAR_CHECK_QUEUE_SIZE];
    // The bytes are kept to show that a refused seventh entry overwrites none of the six.
    std::memcpy(before, charCheckQueue, sizeof before);
    EXPECT_EQ(QueueCharacterClanCheck("warden01", "Seventh"), 0);
    EXPECT_EQ(charCheckCount, CHAR_CHECK_QUEUE_SIZE);
    EXPECT_EQ(std::memcmp(before, charCheckQueue, sizeof before), 0);

    ClearCharacterClanChecks();
    EXPECT_EQ(charCheckCount, 0);
    EXPECT_STREQ(charCheckQueue[0].userId, "");
}

// Every piece of state is filled by hand first, so that each zero or empty name afterwards comes
// from the release and not from the start.
TEST_F(CharClanChecksTest, ReleasingTheImagesClearsTheChecksAndTheRecord) {
    clanServiceEnabled = 1;
    QueueCharacterClanCheck("warden01", "Brindle");
    charCheckDone = 1;
    cacheCopyPending = 1;
    std::snprintf(charClanCache[0].ChaName, sizeof charClanCache[0].ChaName, "%s", "Brindle");
    cldata.myPos = CLAN_POS_CHIEF;
    EXPECT_EQ(ReleaseClanModuleImages(), 1);
    EXPECT_EQ(charCheckDone, 0);
    EXPECT_EQ(cacheCopyPending, 0);
    EXPECT_STREQ(charCheckQueue[0].userId, "");
    EXPECT_STREQ(charClanCache[0].ChaName, "");
    EXPECT_EQ(cldata.myPos, 0);
}

TEST_F(CharClanChecksTest, WithoutTheServiceEveryCharacterMayGo) {
    CharListRow row{};
    std::snprintf(row.name, sizeof row.name, "%s", "Brindle");
    EXPECT_EQ(IsCharacterInClan(&row), 1);
}

// The running check is for another character than the question, so its result could not answer it
// even if it ended. The wait must last the whole limit and end less than 100 ms after it.
TEST_F(CharClanChecksTest, ACheckThatNeverEndsGivesUndeterminedWithinTheBound) {
    // The clock is set by hand, so the limit can pass without the test really waiting for it.
    testing_support::ScopedManualClock clock(1000000);
    clanServiceEnabled = 1;
    clanHostMissing = 1; // the clan windows stay idle: the running check cannot end
    StartCharacterClanCheck("warden01", "Brindle", "Harbor");
    CharListRow row{};
    std::snprintf(row.name, sizeof row.name, "%s", "Corvin");
    const DWORD before = GetTickCount();
    EXPECT_EQ(IsCharacterInClan(&row), CLAN_POS_UNKNOWN);
    // Unsigned subtraction gives the right span even if the tick count wraps in between.
    const DWORD waited = GetTickCount() - before;
    EXPECT_GE(waited, static_cast<DWORD>(CHAR_CLAN_CHECK_LIMIT_MS));
    EXPECT_LT(waited, static_cast<DWORD>(CHAR_CLAN_CHECK_LIMIT_MS + 100));
    EXPECT_STREQ(cldata.ChaName, "Brindle") << "the running check was left alone";
    EXPECT_EQ(C_menuN, CLAN_STATE_MEMBERSHIP);
}

// The checks against the local clan web service: "Maren" of the chief's account has no clan.
class CharClanChecksWebTest : public ClanMenuFixture {
  protected:
    CharClanChecksWebTest() {
        service.AddCharacter(USER, "Maren");
        std::snprintf(LoginAccount, sizeof LoginAccount, "%s", USER);
    }
    // As a member it is constructed before the constructor's body runs, so it sees the account
    // name before that is overwritten.
    ScopedBytes<char[LOGIN_ACCOUNT_SIZE]> account_{LoginAccount};
};

// The first call only starts the check for "Maren" and returns 0; further calls finish it and
// start the next, until 1 says that both are done.
TEST_F(CharClanChecksWebTest, ChecksRunOneAtATimeUntilAllAreDone) {
    for (const char* name : {"Maren", CHIEF})
        QueueCharacterClanCheck(USER, name);
    EXPECT_EQ(CharSelectClanMain(), 0);
    EXPECT_EQ(C_menuN, CLAN_STATE_MEMBERSHIP);
    EXPECT_EQ(cacheCopyPending, 1);
    EXPECT_STREQ(cldata.ChaName, "Maren");
    EXPECT_STREQ(cldata.szID, USER);
    EXPECT_STREQ(cldata.gserver, SERVER);
    ASSERT_TRUE(StepUntil([] { return CharSelectClanMain() == 1; }));
    EXPECT_EQ(charCheckDone, 2);
    EXPECT_EQ(cacheCopyPending, 0);
    // The cache is filled without gaps: the chief was second in the queue but takes entry 0,
    // because "Maren" has no clan to store.
    EXPECT_STREQ(charClanCache[0].ChaName, CHIEF) << "only the clan member is cached";
    EXPECT_STREQ(charClanCache[1].ChaName, "");
    EXPECT_NE(CachedClanMark16(CHIEF), nullptr);
    EXPECT_EQ(CachedClanMark16("Maren"), nullptr);
}

TEST_F(CharClanChecksWebTest, TheQuestionRunsItsOwnCheckForTheCharacter) {
    struct Case {
        const char* name;
        int myPos;
    };
    const Case cases[] = {{"Maren", CLAN_POS_NONE}, {CHIEF, CLAN_POS_CHIEF}};
    for (const Case& c : cases) {
        CharListRow row{};
        std::snprintf(row.name, sizeof row.name, "%s", c.name);
        EXPECT_EQ(IsCharacterInClan(&row), c.myPos) << c.name;
        EXPECT_STREQ(cldata.ChaName, c.name);
        EXPECT_STREQ(cldata.szID, USER);
        EXPECT_EQ(cldata.money, 500000);
        // The check's window has to close before the next question, or that question would find a
        // check still running.
        ASSERT_TRUE(StepUntilClosed());
    }
    // A page that cannot be fetched leaves 103, never 0.
    ClanWebClient.SetHost("127.0.0.1", 1);
    CharListRow row{};
    std::snprintf(row.name, sizeof row.name, "%s", "Maren");
    EXPECT_EQ(IsCharacterInClan(&row), CLAN_POS_UNKNOWN);
}

// The question waits for the chief's check and then runs its own for "Maren", so the answer is
// hers and not the chief's. Her own check does not add to the count, although she is also in the
// queue.
TEST_F(CharClanChecksWebTest, ARunningCheckFinishesFirstAndCountsForTheScreen) {
    QueueCharacterClanCheck(USER, CHIEF);
    QueueCharacterClanCheck(USER, "Maren");
    CharSelectClanMain(); // the first character's check runs
    ASSERT_EQ(menuOpen, 1);
    CharListRow row{};
    std::snprintf(row.name, sizeof row.name, "%s", "Maren");
    EXPECT_EQ(IsCharacterInClan(&row), CLAN_POS_NONE);
    EXPECT_EQ(charCheckDone, 1) << "the running check finished and counted";
    EXPECT_EQ(cacheCopyPending, 0);
    EXPECT_STREQ(cldata.ChaName, "Maren");
}

} // namespace
