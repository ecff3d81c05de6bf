// The data server's paths: buckets, reserved device names and the allowed names.
#include "server/record/record_paths.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using PathBuilder = int (*)(const char*, char*);
// Fixes the root folder and server number, so that this builder has the same two parameters as the
// others and can stand in the table below.
int ServerRecordPath(const char* name, char* out) {
    return GetServerUserDataPath("Servers", 1001, name, out);
}

// One path builder with the rule its names must follow; the label names the builder in a failure's
// trace.
struct Builder {
    const char* what;
    PathBuilder build;
    bool account; // an account id; else a character name
};
// A new path builder belongs in this table, so that the refusals are checked for it too.
const Builder Builders[] = {
    {"record", GetUserDataPath, false},
    {"record backup", GetUserDataBackupPath, false},
    {"deleted", GetDeletedRecordPath, false},
    {"server record", ServerRecordPath, false},
    {"account", GetUserInfoPath, true},
    {"warehouse", GetWareHousePath, true},
    {"warehouse backup", GetWareHouseBackupPath, true},
    {"gift", GetPostBoxPath, true},
};

TEST(RecordPathsTest, ANameAndItsCapitalsShareTheirBucket) {
    // Letter case must not change the bucket, or one name typed in two ways would lead to two
    // folders.
    EXPECT_EQ(GetUserNameBucket("hero"), GetUserNameBucket("HERO"));
    EXPECT_EQ(GetUserNameBucket("A"), 65);
    // The bucket is the sum of the capital letters' codes, cut to one byte: 90 * 3 = 270, and 270
    // & 0xFF = 14. It therefore lies between 0 and 255.
    EXPECT_EQ(GetUserNameBucket("zzz"), (90 * 3) & 0xFF);
    EXPECT_EQ(GetUserNameBucket(""), 0);
}

TEST(RecordPathsTest, ReservedDeviceNamesGetTheSignOnlyInAccountWarehouseAndGiftPaths) {
    // Case does not matter, and lpt and com need exactly one digit: com and lpt10 are ordinary
    // names. A longer name that starts with con counts as reserved, as Connor does, while prn2
    // does not.
    struct Case {
        const char* name;
        bool reserved;
    } cases[] = {{"lpt1", true},  {"Com9", true}, {"prn", true},    {"Connor", true}, {"CON", true},
                 {"prn2", false}, {"com", false}, {"lpt10", false}, {"Hero", false}};
    const std::string sign = "\xEF\xBC\x83";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsReservedDeviceName(c.name), c.reserved ? 1 : 0);
        // The bucket is that of the bare name; the sign put before a reserved name does not count
        // in it.
        const std::string bucket = std::to_string(GetUserNameBucket(c.name));
        char out[SERVER_RECORD_PATH_SIZE];
        ASSERT_EQ(GetWareHousePath(c.name, out), 1);
        // A reserved name also changes the warehouse file's ending from .war to .dat. The account
        // and gift files end with .dat either way.
        EXPECT_EQ(std::string(out), "DataServer\\warehouse\\" + bucket + "\\" + (c.reserved ? sign : "") +
                                        c.name + (c.reserved ? ".dat" : ".war"));
        ASSERT_EQ(GetUserInfoPath(c.name, out), 1);
        EXPECT_EQ(std::string(out),
                  "DataServer\\userinfo\\" + bucket + "\\" + (c.reserved ? sign : "") + c.name + ".dat");
        ASSERT_EQ(GetPostBoxPath(c.name, out), 1);
        EXPECT_EQ(std::string(out), "PostBox\\" + bucket + "\\" + (c.reserved ? sign : "") + c.name + ".dat");
        // Character records get no sign even when the name is reserved, here and in another
        // server's folder below.
        ASSERT_EQ(GetUserDataPath(c.name, out), 1);
        EXPECT_EQ(std::string(out), "DataServer\\userdata\\" + bucket + "\\" + c.name + ".dat");
    }
    char out[SERVER_RECORD_PATH_SIZE];
    ASSERT_EQ(GetServerUserDataPath("Servers", 1001, "prn", out), 1);
    EXPECT_EQ(std::string(out),
              "Servers\\1001\\userdata\\" + std::to_string(GetUserNameBucket("prn")) + "\\prn.dat");
}

TEST(RecordPathsTest, EveryBuilderRefusesNamesOutsideTheAllowedSet) {
    // Character names take up to 15 characters and account ids up to 30; underscore and hyphen are
    // for account ids. An @ may stand once, with something on both sides. Separators, dots,
    // control characters and the empty name are refused for both.
    struct Case {
        const char* name;
        bool charOk, accountOk;
    } cases[] = {
        {"Hero", true, true},
        {"Hero@7", true, true},         // an imported character
        {"under_score-1", false, true}, // account ids only
        {"", false, false},
        {"..", false, false},
        {"a/b", false, false},
        {"a\\b", false, false},
        {"a\x01z", false, false},
        {"a\nb", false, false},
        {"Held.dat", false, false},
        {"@Hero", false, false},
        {"Hero@", false, false},
        {"a@b@c", false, false},
        {"Abcdefghijklmno", true, true}, // 15
        {"Abcdefghijklmnop", false, true},
        {"abcdefghijklmnopqrstuvwxyz0123", false, true}, // 30
        {"abcdefghijklmnopqrstuvwxyz01234", false, false},
        {"\xEA\xB0\x80", false, false}, // not ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsAllowedCharName(c.name), c.charOk ? 1 : 0);
        EXPECT_EQ(IsAllowedAccountId(c.name), c.accountOk ? 1 : 0);
        for (const Builder& b : Builders) {
            SCOPED_TRACE(b.what);
            // The buffer starts with text in it, so the empty string expected after a refusal
            // shows that the builder cleared it and did not just leave it alone.
            char out[SERVER_RECORD_PATH_SIZE] = "x";
            // The same name can pass one builder and fail another: under_score-1 gets a warehouse
            // path but no record path.
            const bool ok = b.account ? c.accountOk : c.charOk;
            EXPECT_EQ(b.build(c.name, out), ok ? 1 : 0);
            if (!ok) {
                EXPECT_STREQ(out, "");
            }
        }
    }
}

TEST(RecordPathsTest, TheFolderTreeIsMadeAndTheGiftBucketsOnlyWithANewPostBox) {
    testing_support::ScopedGameDir game;
    // Writing this file makes the PostBox folder before the call, and a PostBox that is already
    // there gets no buckets.
    game.dir().write("PostBox/keep.txt", "x");
    ASSERT_EQ(rsCreateDataFolders(), 1);
    for (const char* folder :
         {"DataServer/userinfo/0", "DataServer/userdata/255", "DataServer/warehouse/17",
          "DataServer/userdata_backup/3", "DataServer/warehouse_backup/200", "DataServer/deleted"})
        EXPECT_TRUE(game.dir().exists(folder)) << folder;
    EXPECT_FALSE(game.dir().exists("PostBox/0"));
    EXPECT_EQ(rsCreateDataFolders(), 1); // again: everything is there
}

// What a write cut by the end of the last run left is removed at the start, each with a line in
// error.log; the data files themselves stay, whatever their names end with.
TEST(RecordPathsTest, TheStartRemovesTheTemporariesOfUnfinishedWrites) {
    testing_support::ScopedGameDir game;
    // A temporary is told by its whole ending, two numbers and then .tmp, so notes.tmp stays. The
    // numbers may be any, as 4242, 7 and 5 show, and the folder must be one of the data server's.
    struct Case {
        const char* file;
        bool temporary;
    } cases[] = {
        {"DataServer/userdata/46/Hero.dat.4242.0.tmp", true},
        {"DataServer/userdata/46/Hero.dat", false},
        {"DataServer/accounts.txt.4242.1.tmp", true},
        {"DataServer/deleted/Old.dat.7.3.tmp", true},
        {"PostBox/12/acct1.dat.4242.2.tmp", true},
        {"DataServerbackup/Hero_error.dat.5.5.tmp", true},
        {"DataServer/userdata/46/notes.tmp", false},
        {"LogFile/x.log.4242.0.tmp", false}, // not a data-server folder
    };
    for (const Case& c : cases)
        game.dir().write(c.file, "x");
    EXPECT_EQ(rsPrepareDataFolders(), 1);
    // Read after the removal, since the log is checked for the lines that the call has just
    // written.
    const std::string log = game.dir().read("error.log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(game.dir().exists(c.file), !c.temporary);
        std::string logged = c.file;
        // The log names files with backslashes, so the path is converted before it is searched
        // for.
        for (char& ch : logged)
            if (ch == '/') ch = '\\';
        // Checked both ways: a removed file has its line, and a file that stays has none.
        EXPECT_EQ(log.find(logged + " removed") != std::string::npos, c.temporary) << log;
    }
}

// The other half of the PostBox rule: with no such folder at the start, it is made together with
// its buckets, checked here at the first and the last.
TEST(RecordPathsTest, AFreshFolderGetsTheGiftBuckets) {
    testing_support::ScopedGameDir game;
    ASSERT_EQ(rsCreateDataFolders(), 1);
    EXPECT_TRUE(game.dir().exists("PostBox/0"));
    EXPECT_TRUE(game.dir().exists("PostBox/255"));
}

} // namespace
