/*
 * Exercises the server's account book through its text format, its file on disk, its console lines
 * and its logins. The plain tests feed text straight to the parser and the formatter. The fixture
 * tests work on a process-wide book, clock and hash cost, inside a temporary game folder. Their
 * usual path is to add accounts, empty the book, load it again from accounts.txt and then log in,
 * so that what passes has gone through the disk. Logins run either in one call or as begin, hash
 * and finish, with changes to the book put between the last two. Passwords are passed in writable
 * arrays, because a login wipes the one it is given.
 */
#include "server/accounts/account_book.h"

#include "gamedata/server_settings.h"
#include "server/core/server_core.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The accounts of a temporary game folder, hashed at the least cost; the book is emptied after.
class AccountBookTest : public ::testing::Test {
  protected:
    // The members below are constructed before this body runs, so the guard on AccountHashCost is
    // built from the value it had before the body lowers it.
    AccountBookTest() {
        AccountHashCost = LeastAccountHashCost();
        // Writing a placeholder makes the DataServer folder exist before the book first writes
        // accounts.txt into it.
        game.dir().write("DataServer/keep", "");
        ClearAccountBook();
    }
    // A destructor's body runs before its members are destroyed, so the book is emptied while the
    // temporary folder and both guards are still in place.
    ~AccountBookTest() override { ClearAccountBook(); }

    // Reads the disk anew at each call, so a check on it sees what was really written and not what
    // the book holds in memory.
    std::string File() { return game.dir().read("DataServer/accounts.txt"); }

    // Declared first and therefore destroyed last: the folder outlives the two guards below.
    testing_support::ScopedGameDir game;
    ScopedBytes<sACCOUNT_HASH_COST> cost{AccountHashCost};
    // The login tests set and advance dwServerTick to move through failure windows and lock times
    // without waiting.
    ScopedValue<DWORD> tick{dwServerTick};
};

// A whole hash text of the least cost: a 16-byte salt and a 32-byte hash.
constexpr char kHash[] =
    "$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g";
// kHash without its last n characters.
std::string HashCut(size_t n) {
    // sizeof counts the closing zero byte, hence the 1 taken off. kHash has 93 characters: 27 up
    // to the salt, 22 of salt, a dollar sign and 43 of hash. So HashCut(43) ends right after the
    // dollar sign behind the salt, and HashCut(50) leaves 16 characters of salt. n may be at most
    // 93, or the unsigned length wraps.
    return std::string(kHash, sizeof kHash - 1 - n);
}

// ParseAccountsText returns the number of lines it refused and puts the others in the vector. One
// bad line does not stop it: of two lines with the same id or number, one is kept and one refused.
TEST(AccountsText, EachRuleRefusesItsLine) {
    // kept and refused are separate because some lines count as neither: the comment case has four
    // lines and gives 1 and 0. In the case with costs that are no numbers, kHash + 27 skips the
    // prefix up to the salt, so only the costs differ from a good hash.
    struct Case {
        const char* what;
        std::string text;
        int kept, refused;
    } cases[] = {
        {"one account", std::string("ann 1 0 0 ") + kHash + "\n", 1, 0},
        {"comments, blanks and a CR", std::string("# x\n\n  \nann 1 2 5 ") + kHash + "\r\n", 1, 0},
        {"no line break at the end", std::string("ann 1 0 0 ") + kHash, 1, 0},
        {"an id outside the set", std::string("../x 1 0 0 ") + kHash + "\n", 0, 1},
        {"an id of 31 characters", std::string(31, 'a') + " 1 0 0 " + kHash + "\n", 0, 1},
        {"the same id in other letters", std::string("ann 1 0 0 ") + kHash + "\nANN 2 0 0 " + kHash + "\n", 1,
         1},
        {"the same number", std::string("ann 1 0 0 ") + kHash + "\nbob 1 0 0 " + kHash + "\n", 1, 1},
        {"number 0", std::string("ann 0 0 0 ") + kHash + "\n", 0, 1},
        {"an admin level too high", std::string("ann 1 9 0 ") + kHash + "\n", 0, 1},
        {"a negative lock", std::string("ann 1 0 -1 ") + kHash + "\n", 0, 1},
        {"a word missing", "ann 1 0 0\n", 0, 1},
        {"a word too many", std::string("ann 1 0 0 ") + kHash + " x\n", 0, 1},
        {"a hash of another kind", "ann 1 0 0 $2y$10$abcdefghijk\n", 0, 1},
        // A line cut off: what is left of its hash is no hash.
        {"a hash a character short", "ann 1 0 0 " + HashCut(1) + "\n", 0, 1},
        {"a hash cut within its last four characters", "ann 1 0 0 " + HashCut(3) + "\n", 0, 1},
        {"a hash cut to half", "ann 1 0 0 " + HashCut(22) + "\n", 0, 1},
        {"a hash cut after its salt", "ann 1 0 0 " + HashCut(43) + "\n", 0, 1},
        {"a hash cut within its salt", "ann 1 0 0 " + HashCut(50) + "\n", 0, 1},
        {"a hash cut within its costs", "ann 1 0 0 $argon2id$v=19$m=8,t=1\n", 0, 1},
        {"a hash of short salt and output", "ann 1 0 0 $argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2g\n",
         0, 1},
        {"a hash whose costs are no numbers",
         "ann 1 0 0 $argon2id$v=19$m=x,t=1,p=1$" + std::string(kHash + 27) + "\n", 0, 1},
        {"a zero byte", std::string("ann 1 0 0 ") + kHash + std::string(1, '\0') + "\n", 0, 1},
        {"a line too long", std::string("ann 1 0 0 ") + std::string(600, 'x') + "\n", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh vector for each case keeps the accounts of earlier cases out of the count.
        std::vector<sACCOUNT_ENTRY> accounts;
        // The length is passed along with the text; read as a C string, the case with a zero byte
        // would end at that byte instead of showing it to the parser.
        EXPECT_EQ(ParseAccountsText(c.text.data(), c.text.size(), &accounts), c.refused);
        EXPECT_EQ(static_cast<int>(accounts.size()), c.kept);
    }
}

// Formats two accounts and parses the result, so the writer and the reader must agree on the order
// of the words and on the allowed characters.
TEST(AccountsText, WhatIsWrittenReadsBackTheSame) {
    std::vector<sACCOUNT_ENTRY> accounts(2);
    // The hash is left empty here because a char array member can be initialised from a string
    // literal but not from another array; the loop below copies kHash in.
    accounts[0] = {"ann", 1, 0, 0, ""};
    // Each field has a value of its own, so two columns swapped on the way out or in would show.
    // The id also mixes capitals, a digit, an underscore and a hyphen.
    accounts[1] = {"Bob_2-x", 7, 3, 1900000000, ""};
    for (sACCOUNT_ENTRY& a : accounts)
        std::snprintf(a.hash, sizeof a.hash, "%s", kHash);
    const std::vector<char> text = FormatAccountsText(accounts);
    std::vector<sACCOUNT_ENTRY> back;
    ASSERT_EQ(ParseAccountsText(text.data(), text.size(), &back), 0);
    // Stops the test if an entry is lost, since back[1] is read below.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_STREQ(back[1].id, "Bob_2-x");
    EXPECT_EQ(back[1].number, 7);
    EXPECT_EQ(back[1].adminLevel, 3);
    EXPECT_EQ(back[1].lockUntil, 1900000000);
    EXPECT_STREQ(back[1].hash, kHash);
}

// A file cut off in its last line (a disk that filled, an edit gone wrong): the cut line is skipped
// with its number in the log, and every whole line is read.
TEST_F(AccountBookTest, ALineCutShortIsLoggedByItsNumberAndSkipped) {
    ASSERT_EQ(AddAccount("ann", "secret-one"), 1);
    ASSERT_EQ(AddAccount("bob", "secret-two"), 1);
    // The uncut text is kept in memory; each case cuts this copy anew, so the cuts do not add up.
    const std::string whole = File();
    ASSERT_EQ(whole.back(), '\n');
    // The last character is the line break that ends bob's line, so the search starts one before
    // it and finds the break that ends ann's. In a text x, break, y, break of size 4 it starts at
    // 2, finds 1, and the line begins at 2.
    const size_t bobLine = whole.rfind('\n', whole.size() - 2) + 1;
    // Checks the computed offset before the last case uses it. That case cuts size - bobLine - 6
    // characters, which leaves the six of "bob 2 ".
    ASSERT_EQ(whole.compare(bobLine, 4, "bob "), 0);
    // The file ends with a line break, so a cut of 1 takes only that break and a cut of 2 also
    // takes the last character of the hash.
    struct Case {
        const char* what;
        size_t cut; // characters taken from the end of the file
        bool bobKept;
    } cases[] = {
        {"its line end only", 1, true},
        {"the last character of the hash", 2, false},
        {"half of the hash", 24, false},
        {"all but the id and the number", whole.size() - bobLine - 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.dir().write("DataServer/accounts.txt", whole.substr(0, whole.size() - c.cut));
        // Counts the log entries that name bob's line. It is number 3 although only one account
        // comes before it, so the numbering takes in lines that are no accounts.
        auto skipped = [&] {
            const std::string log = game.dir().read("error.log");
            const std::string line = "accounts: line 3 of DataServer\\accounts.txt is skipped: ";
            int n = 0;
            // Each search starts one character behind the last hit, so the same entry is not
            // counted twice.
            for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
                ++n;
            return n;
        };
        // The log keeps the entries of earlier cases, so only the difference from this count
        // belongs to the present one.
        const int before = skipped();
        ClearAccountBook();
        // A skipped line does not make the load fail: it returns 1 for the damaged files as well.
        ASSERT_EQ(LoadAccountBook(), 1);
        EXPECT_EQ(FindAccount("ann", nullptr), 1);
        EXPECT_EQ(FindAccount("bob", nullptr), c.bobKept ? 1 : 0);
        EXPECT_EQ(skipped() - before, c.bobKept ? 0 : 1);
        // Finding bob shows only that his line was accepted; a login with his password shows that
        // the hash came through whole.
        if (c.bobKept) {
            char password[] = "secret-two";
            EXPECT_EQ(CheckAccountLogin("bob", password, 0x7F000001, 0, nullptr), LOGIN_ACCEPTED);
        }
    }
}

TEST_F(AccountBookTest, TheFileIsOwnerOnlyHoldsHashesAndReadsBack) {
    ASSERT_EQ(AddAccount("ann", "secret-one"), 1);
    ASSERT_EQ(AddAccount("bob", "secret-two"), 1);
    EXPECT_EQ(AddAccount("ANN", "x"), 0) << "taken, whatever the letters";
    EXPECT_EQ(AddAccount("a/b", "x"), 0);
    EXPECT_EQ(AddAccount("carl", ""), 0);
    const std::string text = File();
    // Both passwords contain the word secret, so one search covers the two accounts.
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_NE(text.find("$argon2id$"), std::string::npos);
    // The file holds password hashes, so its group and all others must have no right to read,
    // write or run it.
    const auto perms = std::filesystem::status(game.dir().file("DataServer/accounts.txt")).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    // Emptied first, so that the answers below can come only from the file.
    ClearAccountBook();
    ASSERT_EQ(LoadAccountBook(), 1);
    sACCOUNT_ENTRY bob{};
    ASSERT_EQ(FindAccount("BOB", &bob), 1);
    // Numbers are given in the order of adding: ann got 1 and bob 2. The lookup in capitals finds
    // the same account.
    EXPECT_EQ(bob.number, 2);
    char password[] = "secret-two";
    EXPECT_EQ(CheckAccountLogin("bob", password, 0x7F000001, 0, nullptr), LOGIN_ACCEPTED);
    EXPECT_STREQ(password, "") << "the password is wiped";
}

// A new account costs its own line: the lines before it are the bytes they were.
TEST_F(AccountBookTest, ANewAccountIsAppendedAfterTheLinesBefore) {
    ASSERT_EQ(AddAccount("ann", "secret-one"), 1);
    const std::string before = File();
    char password[] = "made-here";
    // The fourth argument allows an unknown id to be created, so bob comes into being through a
    // login and carl below through AddAccount. Both ways have to append.
    ASSERT_EQ(CheckAccountLogin("bob", password, 0x7F000001, 1, nullptr), LOGIN_ACCEPTED);
    ASSERT_EQ(AddAccount("carl", "secret-three"), 1);
    const std::string after = File();
    ASSERT_GT(after.size(), before.size());
    // Compares only the first before.size() characters; 0 means ann's part of the file is
    // unchanged byte for byte.
    EXPECT_EQ(after.compare(0, before.size(), before), 0);
    std::vector<sACCOUNT_ENTRY> read;
    ASSERT_EQ(ParseAccountsText(after.data(), after.size(), &read), 0);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_STREQ(read[1].id, "bob");
    EXPECT_EQ(read[2].number, 3);
    // A change of an account writes the file whole, the appended accounts with it.
    ASSERT_EQ(SetAccountAdminLevel("bob", 2), 1);
    // Loading again proves that the whole rewrite put all three accounts and the new level on
    // disk, not just in the book.
    ClearAccountBook();
    ASSERT_EQ(LoadAccountBook(), 1);
    sACCOUNT_ENTRY bob{};
    ASSERT_EQ(FindAccount("BOB", &bob), 1);
    EXPECT_EQ(bob.adminLevel, 2);
    EXPECT_EQ(AccountCount(), 3);
}

// A crash while a new account's line is appended, or after it and before the book took the
// account: after the restart every account before it logs in, the new one is there whole or not at
// all, and the next account leaves a file that reads without a refusal.
TEST_F(AccountBookTest, ACrashDuringAnAppendLosesNoOtherAccount) {
    // Turns the simulated crash off however the test ends. A failed ASSERT returns at once, and
    // without this later tests would inherit a broken append.
    testing_support::OnExit noCrash([] { account_book::SetCrashAfterAppendBytes(-1); });
    // A negative number of bytes is counted back from the line's length, which the loop works out.
    // The last case asks for far more bytes than a line has, so the line is written whole and only
    // the step after it is lost.
    struct Case {
        const char* what;
        long bytes; // of carl's line written before the crash
        bool carlKept;
    } cases[] = {
        {"nothing written", 0, false},
        {"a few bytes of the id", 2, false},
        {"cut within the hash", 40, false},
        {"all but the line end", -2, true},
        {"the whole line, the book not told", 1 << 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearAccountBook();
        // Each case begins with an empty accounts file, which loads without failing and gives ann
        // number 1 and bob number 2.
        game.dir().write("DataServer/accounts.txt", "");
        ASSERT_EQ(LoadAccountBook(), 1);
        ASSERT_EQ(AddAccount("ann", "secret-one"), 1);
        ASSERT_EQ(AddAccount("bob", "secret-two"), 1);
        const size_t lineStart = File().size();
        // The line's length is known only once written: the cut "all but the line end" is taken
        // from a line of the same shape.
        long bytes = c.bytes;
        // cary stands in for carl: an id of the same length, the same number 3 and a hash of the
        // same length whatever the password. If her line takes 100 characters, bytes becomes -2 +
        // 100 + 1 = 99, which is everything but the line break.
        if (bytes < 0) {
            ASSERT_EQ(AddAccount("cary", "secret-zzz"), 1);
            bytes += static_cast<long>(File().size() - lineStart) + 1;
            // Both the book and the file forget cary, so that carl gets the number 3 which the
            // measured line had.
            ClearAccountBook();
            game.dir().write("DataServer/accounts.txt", File().substr(0, lineStart));
            ASSERT_EQ(LoadAccountBook(), 1);
        }
        account_book::SetCrashAfterAppendBytes(bytes);
        // The call reports failure even where the whole line reached the file; the load below then
        // brings the account in.
        EXPECT_EQ(AddAccount("carl", "secret-three"), 0);
        EXPECT_EQ(FindAccount("carl", nullptr), 0) << "the book is told only once the line is in";
        // Switched off before the restart, so that the append of dave further down is a complete
        // one.
        account_book::SetCrashAfterAppendBytes(-1);

        ClearAccountBook(); // the restart
        ASSERT_EQ(LoadAccountBook(), 1);
        char one[] = "secret-one", two[] = "secret-two";
        EXPECT_EQ(CheckAccountLogin("ann", one, 0x7F000001, 0, nullptr), LOGIN_ACCEPTED);
        EXPECT_EQ(CheckAccountLogin("bob", two, 0x7F000001, 0, nullptr), LOGIN_ACCEPTED);
        EXPECT_EQ(FindAccount("carl", nullptr), c.carlKept ? 1 : 0);
        if (c.carlKept) {
            char three[] = "secret-three";
            EXPECT_EQ(CheckAccountLogin("carl", three, 0x7F000001, 0, nullptr), LOGIN_ACCEPTED);
        }
        // The append after the restart is the critical one: it must not join dave's line to a
        // remainder of carl's, nor to a whole line that lacks its break.
        ASSERT_EQ(AddAccount("dave", "secret-four"), 1);
        const std::string text = File();
        std::vector<sACCOUNT_ENTRY> read;
        // No refusals means that no fragment of carl's line is left behind as a bad line of its
        // own.
        EXPECT_EQ(ParseAccountsText(text.data(), text.size(), &read), 0);
        // ann, bob and dave make three, and carl is the fourth where his line survived.
        EXPECT_EQ(read.size(), c.carlKept ? 4u : 3u);
        EXPECT_EQ(text.back(), '\n');
    }
}

TEST_F(AccountBookTest, ConsoleLinesSetPasswordsLevelsAndUnlock) {
    // A console line carries the password after a line break, apart from the words of the command.
    ASSERT_EQ(AccountConsoleLine("account add ann\nfirst"), 1);
    // The cases run in order on one account and build on each other: once the second sets level 3,
    // the others must leave it at 3, whether they fail on the level, the id or the command.
    struct Case {
        const char* line;
        int admin;
    } cases[] = {
        {"account password ann\nsecond", 0}, {"account admin ann 3", 3},    {"account admin ann 99", 3},
        {"account admin nobody 1", 3},       {"account frobnicate ann", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The result 1 says that the line was one for accounts, not that it succeeded: a level too
        // high, an unknown id and an unknown command return it too. "count" below is no such line
        // and gives 0.
        EXPECT_EQ(AccountConsoleLine(c.line), 1);
        sACCOUNT_ENTRY a{};
        ASSERT_EQ(FindAccount("ann", &a), 1);
        EXPECT_EQ(a.adminLevel, c.admin);
    }
    EXPECT_EQ(AccountConsoleLine("count"), 0);
    char old[] = "first", now[] = "second";
    // The first case replaced the password, so the one given at creation no longer works.
    EXPECT_EQ(CheckAccountLogin("ann", old, 1, 0, nullptr), LOGIN_WRONG_PASSWORD);
    EXPECT_EQ(CheckAccountLogin("ann", now, 1, 0, nullptr), LOGIN_ACCEPTED);
    EXPECT_EQ(File().find("second"), std::string::npos);
    // A password is asked for only when the command sets one and already names an id. The command
    // word may be in any case.
    EXPECT_EQ(AccountLineNeedsPassword("account add ann"), 1);
    EXPECT_EQ(AccountLineNeedsPassword("ACCOUNT password ann"), 1);
    EXPECT_EQ(AccountLineNeedsPassword("account admin ann 2"), 0);
    EXPECT_EQ(AccountLineNeedsPassword("account add"), 0);
}

// A password longer than a login can carry is refused: the account could never log in with it.
TEST_F(AccountBookTest, APasswordLongerThanALoginCarriesIsRefused) {
    // One password is exactly at the limit and one a single character over it. They use different
    // letters, so neither is a part of the other.
    const std::string longest(ACCOUNT_PASSWORD_MAX, 'p'), tooLong(ACCOUNT_PASSWORD_MAX + 1, 'q');
    struct Case {
        const char* what;
        // Adding an account and setting a password have the same signature, so both run through
        // one table.
        int (*change)(const char*, const char*);
        const char* id;
        // A reference is enough, as both strings outlive the table.
        const std::string& password;
        int done;
    } cases[] = {
        {"added, the longest", AddAccount, "ann", longest, 1},
        {"set, too long", SetAccountPassword, "ann", tooLong, 0},
        {"added, too long", AddAccount, "bea", tooLong, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.change(c.id, c.password.c_str()), c.done);
    }
    EXPECT_EQ(FindAccount("bea", nullptr), 0);
    // The login gets a copy it may wipe. That it is accepted shows that the refused change in the
    // second case left the first password in force.
    std::string typed = longest;
    EXPECT_EQ(CheckAccountLogin("ann", typed.data(), 1, 0, nullptr), LOGIN_ACCEPTED) << "the password kept";
}

// Wrong guesses hold the address that guesses (five within the window, for the lock time) and, past
// a few addresses' worth at one account, that account for every address it has not logged in from:
// never its owner at his own address, but a guesser behind that address at that account.
TEST_F(AccountBookTest, WrongGuessesHoldTheGuessersNeverTheOwnerAtHisOwnAddress) {
    constexpr uint32_t OWN = 0x0A000001, GUESSER = 0x0B000001, FRESH = 0x0C000001;
    const auto guess = [](const char* id, uint32_t from, int times) {
        for (int i = 0; i < times; ++i) {
            // Made anew for each try because the login wipes it.
            char wrong[] = "wrong";
            const int result = CheckAccountLogin(id, wrong, from, 0, nullptr);
            // Each guess must still fail in the ordinary way. A locked result here would mean that
            // the hold began before the last guess.
            EXPECT_TRUE(result == LOGIN_WRONG_PASSWORD || result == LOGIN_UNKNOWN_ACCOUNT) << result;
        }
    };
    // Each of count addresses from base on guesses once.
    const auto spread = [&](int count) {
        // With one guess from each address no address comes near its own limit, so only the count
        // of the account fills up.
        for (int i = 0; i < count; ++i)
            guess("ann", 0x0D000000u + static_cast<uint32_t>(i), 1);
    };
    // The guesses are stored as functions and run inside the loop, after the book is set up and
    // ann has logged in from her own address.
    struct Case {
        const char* what;
        std::function<void()> guesses;
        const char* id; // then logs in with the right password
        uint32_t from;
        int result;
    } cases[] = {
        {"five from one address: that address is held", [&] { guess("ann", GUESSER, 5); }, "ann", GUESSER,
         LOGIN_LOCKED},
        {"five from one address: the owner at his address", [&] { guess("ann", GUESSER, 5); }, "ann", OWN,
         LOGIN_ACCEPTED},
        {"five from one address: an address the account never saw", [&] { guess("ann", GUESSER, 5); }, "ann",
         FRESH, LOGIN_ACCEPTED},
        {"four from one address: not held yet", [&] { guess("ann", GUESSER, 4); }, "ann", GUESSER,
         LOGIN_ACCEPTED},
        {"a few addresses' worth: an address the account never saw", [&] { spread(ACCOUNT_FAILURE_LIMIT); },
         "ann", FRESH, LOGIN_LOCKED},
        {"a few addresses' worth: the owner at his address", [&] { spread(ACCOUNT_FAILURE_LIMIT); }, "ann",
         OWN, LOGIN_ACCEPTED},
        {"one fewer: an address the account never saw", [&] { spread(ACCOUNT_FAILURE_LIMIT - 1); }, "ann",
         FRESH, LOGIN_ACCEPTED},
        {"his address guessing other ids: the owner",
         [&] {
             // Five different unknown ids fill the count of the address without adding a failure
             // to ann, who may still log in because she has done so from there before.
             for (int i = 0; i < 5; ++i)
                 guess(("nobody" + std::to_string(i)).c_str(), OWN, 1);
         },
         "ann", OWN, LOGIN_ACCEPTED},
        {"his address guessing other ids: another account from there",
         [&] {
             // The same guesses as above, but bob never logged in from this address, so its hold
             // applies to him.
             for (int i = 0; i < 5; ++i)
                 guess(("nobody" + std::to_string(i)).c_str(), OWN, 1);
         },
         "bob", OWN, LOGIN_LOCKED},
        {"his address guessing his account: held there as well", [&] { guess("ann", OWN, 5); }, "ann", OWN,
         LOGIN_LOCKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This is the only reset between the cases, so it has to drop the failures and holds of
        // the previous one along with its accounts.
        ClearAccountBook();
        ASSERT_EQ(AddAccount("ann", "right"), 1);
        ASSERT_EQ(AddAccount("bob", "pw"), 1);
        dwServerTick = 1000;
        char first[] = "right";
        // This login is what makes OWN an address of the account. Without it OWN would be as
        // strange to ann as FRESH, and the owner's cases would be locked.
        ASSERT_EQ(CheckAccountLogin("ann", first, OWN, 0, nullptr), LOGIN_ACCEPTED); // his own address
        c.guesses();
        char right[ACCOUNT_PASSWORD_SIZE];
        std::snprintf(right, sizeof right, "%s", std::strcmp(c.id, "ann") == 0 ? "right" : "pw");
        EXPECT_EQ(CheckAccountLogin(c.id, right, c.from, 0, nullptr), c.result);
        // Every hold runs out with the lock time.
        dwServerTick += LOGIN_LOCK_MS;
        // Filled again because the login above may have wiped it. The clock stands exactly at the
        // end of the lock time, so a hold must be over at that tick and not one later.
        std::snprintf(right, sizeof right, "%s", std::strcmp(c.id, "ann") == 0 ? "right" : "pw");
        EXPECT_EQ(CheckAccountLogin(c.id, right, c.from, 0, nullptr), LOGIN_ACCEPTED) << "the hold ran out";
    }
}

// The log says who guessed: the held address with the account it tried last, and the address of the
// guess that held an account.
TEST_F(AccountBookTest, AHoldNamesTheGuessingAddressInTheLog) {
    ASSERT_EQ(AddAccount("ann", "right"), 1);
    dwServerTick = 1000;
    for (int i = 0; i < ACCOUNT_FAILURE_LIMIT; ++i) {
        char wrong[] = "wrong";
        const uint32_t from = 0x0B000001u + static_cast<uint32_t>(i / LOGIN_FAILURE_LIMIT);
        EXPECT_EQ(CheckAccountLogin("ann", wrong, from, 0, nullptr), LOGIN_WRONG_PASSWORD);
    }
    const std::string log = game.dir().read("game.log");
    EXPECT_NE(log.find("accounts: logins from 11.0.0.1 held 600 s: 5 failed within 600 s, the last for ann"),
              std::string::npos);
    EXPECT_NE(log.find("accounts: ann held 600 s for the addresses it did not log in from: 20 failed logins "
                       "within 600 s, the last from 11.0.0.4"),
              std::string::npos);
}

TEST_F(AccountBookTest, FailuresSpreadWiderThanTheWindowNeverAddUp) {
    ASSERT_EQ(AddAccount("ann", "right"), 1);
    dwServerTick = 1000;
    for (int i = 0; i < 2 * ACCOUNT_FAILURE_LIMIT; ++i) {
        // Five failures hold an address, so the step is a quarter of the window: 150 s for 600 s.
        // The fifth failure comes a full window after the first, which no longer counts by then,
        // and so it goes on for all the tries.
        dwServerTick += LOGIN_FAILURE_WINDOW_MS / (LOGIN_FAILURE_LIMIT - 1);
        char wrong[] = "wrong";
        EXPECT_EQ(CheckAccountLogin("ann", wrong, 0x7F00000A, 0, nullptr), LOGIN_WRONG_PASSWORD) << i;
    }
    char right[] = "right";
    EXPECT_EQ(CheckAccountLogin("ann", right, 0x7F00000A, 0, nullptr), LOGIN_ACCEPTED);
}

// One address trying many ids is held for all of them; the console's unlock clears an account's
// holds, not the address's.
TEST_F(AccountBookTest, AnAddressTryingManyIdsIsHeldForAllOfThem) {
    ASSERT_EQ(AddAccount("bob", "pw"), 1);
    // Ids that do not exist count against the address as well, though there is no account to hold.
    for (int i = 0; i < LOGIN_FAILURE_LIMIT; ++i) {
        char any[] = "x";
        EXPECT_EQ(CheckAccountLogin(("nobody" + std::to_string(i)).c_str(), any, 0x0A000005, 0, nullptr),
                  LOGIN_UNKNOWN_ACCOUNT);
    }
    char pw[] = "pw";
    EXPECT_EQ(CheckAccountLogin("bob", pw, 0x0A000005, 0, nullptr), LOGIN_LOCKED);
    EXPECT_EQ(UnlockAccount("bob"), 1);
    // The array has room for just two characters and the zero byte; it is filled again for each
    // login.
    std::snprintf(pw, sizeof pw, "pw");
    EXPECT_EQ(CheckAccountLogin("bob", pw, 0x0A000005, 0, nullptr), LOGIN_LOCKED) << "the address stays";
    std::snprintf(pw, sizeof pw, "pw");
    // From another address bob gets in, so the two refusals above came from the address and not
    // from his account.
    EXPECT_EQ(CheckAccountLogin("bob", pw, 0x0A000006, 0, nullptr), LOGIN_ACCEPTED);
}

// A login's hash runs apart from the book (on the login hashing thread): what changed in the book
// meanwhile decides when it is finished.
TEST_F(AccountBookTest, ALoginFinishedAfterItsHashSeesTheBookAsItIsThen) {
    // meanwhile runs between the hash and the finish, where other logins and the console can
    // change the book while the hash is being made.
    struct Case {
        const char* what;
        const char* id;
        const char* typed;
        int allowCreate;
        std::function<void()> meanwhile;
        int result;
    } cases[] = {
        {"nothing changed", "ann", "right", 0, [] {}, LOGIN_ACCEPTED},
        {"the password changed to the one typed", "ann", "new", 0,
         [] { ASSERT_EQ(SetAccountPassword("ann", "new"), 1); }, LOGIN_ACCEPTED},
        {"the password changed from the one typed", "ann", "right", 0,
         [] { ASSERT_EQ(SetAccountPassword("ann", "other"), 1); }, LOGIN_WRONG_PASSWORD},
        {"its address was held by failures", "ann", "right", 0,
         [] {
             // These failures come from the pending login's own address and hold it before that
             // login is finished.
             for (int i = 0; i < LOGIN_FAILURE_LIMIT; ++i) {
                 char wrong[] = "wrong";
                 CheckAccountLogin("ann", wrong, 0x7F000001, 0, nullptr);
             }
         },
         LOGIN_LOCKED},
        {"the account was held by a few addresses' failures", "ann", "right", 0,
         [] {
             for (int i = 0; i < ACCOUNT_FAILURE_LIMIT; ++i) {
                 char wrong[] = "wrong";
                 CheckAccountLogin("ann", wrong, 0x0B000000u + static_cast<uint32_t>(i), 0, nullptr);
             }
         },
         LOGIN_LOCKED},
        {"a new account", "cid", "typed", 1, [] {}, LOGIN_ACCEPTED},
        {"another login made it with the same password", "cid", "typed", 1,
         [] { ASSERT_EQ(AddAccount("cid", "typed"), 1); }, LOGIN_ACCEPTED},
        {"another login made it with another password", "cid", "typed", 1,
         [] { ASSERT_EQ(AddAccount("cid", "theirs"), 1); }, LOGIN_WRONG_PASSWORD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearAccountBook();
        // Failures of an earlier case come from the address used here and would lock the logins of
        // the next.
        ResetLoginFailures();
        ASSERT_EQ(AddAccount("ann", "right"), 1);
        char typed[ACCOUNT_PASSWORD_SIZE];
        std::snprintf(typed, sizeof typed, "%s", c.typed);
        // The job carries the login through its three steps; begin, hash and finish must run in
        // this order on the same one.
        sLOGIN_HASH_JOB job;
        // Accepted at this point means only that the login may go on to the hash. The password is
        // judged at the finish, so the cases that end in a wrong password pass here too.
        ASSERT_EQ(BeginAccountLogin(c.id, typed, 0x7F000001, c.allowCreate, &job), LOGIN_ACCEPTED);
        EXPECT_EQ(typed[0], '\0'); // the caller's copy is wiped
        RunLoginHash(&job);
        c.meanwhile();
        sACCOUNT_ENTRY account{};
        EXPECT_EQ(FinishAccountLogin(&job, &account), c.result);
        EXPECT_EQ(job.password[0], '\0');
        if (c.result == LOGIN_ACCEPTED) {
            EXPECT_STREQ(account.id, c.id);
            char again[ACCOUNT_PASSWORD_SIZE];
            std::snprintf(again, sizeof again, "%s", c.typed);
            // A second login, from another address and without leave to create, proves that the
            // account is stored and takes the typed password.
            EXPECT_EQ(CheckAccountLogin(c.id, again, 0x7F000003, 0, nullptr), LOGIN_ACCEPTED);
        }
    }
    // Each case starts from an emptied book, so this counts the last one: the login and the
    // AddAccount that overtook it must not make two accounts of one id.
    EXPECT_EQ(AccountCount(), 2); // ann and one cid
}

// A hash made at an older cost still lets its owner in, and his login stores it at the cost of the
// day, in the book and in the file; a wrong password or a hash changed while the login was checked
// stores nothing.
TEST_F(AccountBookTest, AHashOfAnOlderCostVerifiesAndIsMadeAgainAtTheNextLogin) {
    const sACCOUNT_HASH_COST older = LeastAccountHashCost();
    // One operation more turns t=1 in the stored hash text into t=2, which is how the cases tell
    // the two costs apart.
    const sACCOUNT_HASH_COST newer = {older.operations + 1, older.memory};
    struct Case {
        const char* what;
        const char* typed;
        std::function<void()> meanwhile;
        int result;
        const char* costAfter; // in the stored hash
        const char* passwordAfter;
    } cases[] = {
        {"the owner's login", "right", [] {}, LOGIN_ACCEPTED, "t=2", "right"},
        {"a wrong password", "wrong", [] {}, LOGIN_WRONG_PASSWORD, "t=1", "right"},
        {"the password set again meanwhile at the older cost", "right",
         [older] {
             // The guard is local to the lambda, so the newer cost is back in force when the login
             // is finished.
             ScopedBytes<sACCOUNT_HASH_COST> was{AccountHashCost};
             AccountHashCost = older;
             ASSERT_EQ(SetAccountPassword("ann", "right"), 1);
         },
         LOGIN_ACCEPTED, "t=2", "right"},
        {"another password set meanwhile", "right", [] { ASSERT_EQ(SetAccountPassword("ann", "other"), 1); },
         LOGIN_WRONG_PASSWORD, "t=2", "other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearAccountBook();
        ResetLoginFailures();
        AccountHashCost = older;
        ASSERT_EQ(AddAccount("ann", "right"), 1);
        sACCOUNT_ENTRY before{};
        ASSERT_EQ(FindAccount("ann", &before), 1);
        // If the stored hash were not at the older cost here, finding t=2 later would prove
        // nothing.
        ASSERT_NE(std::strstr(before.hash, "t=1"), nullptr);
        // Raised only after ann was added, so her hash is the older one while new hashes cost
        // more. In the last case the t=2 thus comes from setting the other password, not from the
        // login.
        AccountHashCost = newer;
        char typed[ACCOUNT_PASSWORD_SIZE];
        std::snprintf(typed, sizeof typed, "%s", c.typed);
        sLOGIN_HASH_JOB job;
        ASSERT_EQ(BeginAccountLogin("ann", typed, 0x7F000001, 0, &job), LOGIN_ACCEPTED);
        RunLoginHash(&job);
        c.meanwhile();
        sACCOUNT_ENTRY account{};
        EXPECT_EQ(FinishAccountLogin(&job, &account), c.result);
        EXPECT_EQ(job.rehash[0], '\0'); // wiped with the password
        sACCOUNT_ENTRY after{};
        ASSERT_EQ(FindAccount("ann", &after), 1);
        EXPECT_NE(std::strstr(after.hash, c.costAfter), nullptr) << after.hash;
        if (c.result == LOGIN_ACCEPTED) EXPECT_STREQ(account.hash, after.hash);
        // What the book holds is what the file holds, and it still lets the right password in.
        EXPECT_NE(File().find(after.hash), std::string::npos);
        // Loads over a filled book, so the login below is checked against the hash from the file.
        ASSERT_EQ(LoadAccountBook(), 1);
        char again[ACCOUNT_PASSWORD_SIZE];
        std::snprintf(again, sizeof again, "%s", c.passwordAfter);
        EXPECT_EQ(CheckAccountLogin("ann", again, 0x7F000001, 0, nullptr), LOGIN_ACCEPTED);
    }
}

TEST_F(AccountBookTest, ALockTimeInTheFileRefusesUntilUnlocked) {
    ASSERT_EQ(AddAccount("ann", "right"), 1);
    std::string text = File();
    const size_t at = text.find("ann 1 0 0 ");
    ASSERT_NE(at, std::string::npos);
    // The ten characters replaced are id, number, admin level and lock time, each with its space.
    // The new lock time is beyond 2147483647, so it must not be read as a signed 32-bit number.
    text.replace(at, 10, "ann 1 0 4000000000 ");
    game.dir().write("DataServer/accounts.txt", text);
    ASSERT_EQ(LoadAccountBook(), 1);
    char right[] = "right";
    // The password is right, and the answer is still locked.
    EXPECT_EQ(CheckAccountLogin("ann", right, 1, 0, nullptr), LOGIN_LOCKED);
    EXPECT_EQ(AccountConsoleLine("account unlock ann"), 1);
    std::snprintf(right, sizeof right, "right");
    EXPECT_EQ(CheckAccountLogin("ann", right, 1, 0, nullptr), LOGIN_ACCEPTED);
    // The unlock is written to the file too: its lock column is back to 0, so a restart does not
    // bring the lock back.
    EXPECT_NE(File().find("ann 1 0 0 "), std::string::npos);
}

TEST_F(AccountBookTest, AnUnknownIdIsMadeOnlyWhenAllowedAndOfTheAllowedSet) {
    // A bad id is refused as unknown even where creating is allowed, while a good id with an
    // unusable password is refused for the password.
    struct Case {
        const char* id;
        const char* password;
        int allow, result;
    } cases[] = {
        {"newone", "pw", 1, LOGIN_ACCEPTED},
        {"other", "pw", 0, LOGIN_UNKNOWN_ACCOUNT},
        // Where the id would be made, the password is what is wrong.
        {"empty", "", 1, LOGIN_WRONG_PASSWORD},
        {"longpw", "pppppppppppppppppppppppppppppppp", 1, LOGIN_WRONG_PASSWORD},
        {"../x", "pw", 1, LOGIN_UNKNOWN_ACCOUNT},
        {"a/b", "pw", 1, LOGIN_UNKNOWN_ACCOUNT},
        {"a\x01z", "pw", 1, LOGIN_UNKNOWN_ACCOUNT},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "pw", 1, LOGIN_UNKNOWN_ACCOUNT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Seven of the cases fail from one address, and five failures hold it. Without the reset
        // the later ones would come back as locked.
        ResetLoginFailures();
        // Longer than any password in the table, so the one that is too long reaches the login
        // uncut.
        char password[40];
        std::snprintf(password, sizeof password, "%s", c.password);
        sACCOUNT_ENTRY made{};
        EXPECT_EQ(CheckAccountLogin(c.id, password, 0x7F000001, c.allow, &made), c.result);
        EXPECT_EQ(FindAccount(c.id, nullptr), c.result == LOGIN_ACCEPTED ? 1 : 0);
        if (c.result == LOGIN_ACCEPTED) {
            EXPECT_STREQ(made.id, c.id);
        }
    }
    // Only the first case may leave an account behind.
    EXPECT_EQ(AccountCount(), 1);
}

} // namespace
