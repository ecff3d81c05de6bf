// The data server's maintenance on a folder tree made for each test: which characters and
// warehouses the scan lists, a cancel from the console while it runs, and the restore's outcomes
// with their log lines.
#include "server/record/data_maintenance.h"

#include "record_fixture.h"
#include "server/record/account_files.h"
#include "server/core/player_info.h"
#include "server/record/record_store.h"

#include "win32.h"

#include <string>
#include <vector>

namespace {

using namespace record_test;

// The folder that holds the restore's source tree. It has no closing separator, so the helpers add
// one where they join it to a record path.
constexpr char SOURCE_ROOT[] = "backup";

class DataMaintenanceTest : public RecordFixture {
  protected:
    // Writes a record at the path the server derives from the name, either in the live tree or,
    // when root is given, in the same layout below that folder. A failed ASSERT here ends only
    // this helper, and the calling test runs on.
    void WriteCharacter(const char* name, int level, int gold, const char* root = nullptr) {
        std::vector<uint8_t> record = MakeRecordWith(name, level, {});
        RecordAt(record)->info.money = gold;
        RecordAt(record)->info.expLow = 1234;
        char path[RECORD_PATH_SIZE];
        ASSERT_EQ(GetUserDataPath(name, path), 1);
        const std::string at = root ? std::string(root) + "\\" + path : std::string(path);
        // The record's own size field, not the buffer's length, decides how many bytes reach the
        // file.
        WriteFile(at.c_str(), record.data(), static_cast<size_t>(RecordAt(record)->size));
    }
    // A warehouse whose block tail holds the raw money field and the weights.
    void WriteWareHouse(const char* id, int32_t moneyField, int16_t weight, int16_t limit) {
        // The tail is laid over the finished block before it is made into a file image, so money
        // and weights are exactly the values the test passes and are not worked out from the item.
        std::vector<uint8_t> block = MakeBlock({{0, 0, SWORD, 7, 8}});
        sWAREHOUSE_TAIL tail{};
        tail.money = moneyField;
        tail.weight = weight;
        tail.weightLimit = limit;
        std::memcpy(block.data() + WAREHOUSE_TAIL_OFFSET, &tail, sizeof tail);
        WriteWareHouseFile(ImageOf(block), id);
    }
    // Names fill the slots from 0 and the rest stay empty from the zeroed struct, which is what
    // makes them free. The loop has no bound of its own, so pass no more names than the file has
    // slots.
    void WriteAccount(const char* id, const std::vector<const char*>& names) {
        sACCOUNT_FILE file{};
        std::memcpy(file.tailId, ACCOUNT_TAIL_ID, sizeof ACCOUNT_TAIL_ID);
        std::snprintf(file.accountId, sizeof file.accountId, "%s", id);
        for (size_t i = 0; i < names.size(); ++i)
            std::snprintf(file.names[i], sizeof file.names[i], "%s", names[i]);
        char path[RECORD_PATH_SIZE];
        ASSERT_EQ(GetUserInfoPath(id, path), 1);
        WriteFile(path, &file, sizeof file);
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns one.
    sACCOUNT_FILE ReadAccount(const char* id) {
        sACCOUNT_FILE file{};
        char path[RECORD_PATH_SIZE];
        EXPECT_EQ(GetUserInfoPath(id, path), 1);
        EXPECT_EQ(rsReadAccountFile(path, &file), 1);
        return file;
    }
    // The level of the character's record file here, 0 when there is none.
    int LevelHere(const char* name) {
        char path[RECORD_PATH_SIZE];
        EXPECT_EQ(GetUserDataPath(name, path), 1);
        const std::string bytes = ReadFile(path);
        // A missing or cut-off file gives 0 before the cast, so the level is not read from bytes
        // the string does not hold.
        if (bytes.size() < sizeof(sCHAR_RECORD::info) + 16) return 0;
        return reinterpret_cast<const sCHAR_RECORD*>(bytes.data())->info.level;
    }
    // The same check and read for bytes already in hand, used for the copies in "BackupUser",
    // which do not lie at the path GetUserDataPath makes.
    int LevelOf(const std::string& bytes) {
        if (bytes.size() < sizeof(sCHAR_RECORD::info) + 16) return 0;
        return reinterpret_cast<const sCHAR_RECORD*>(bytes.data())->info.level;
    }
    // Writes the list and runs the restore with the separator added to the source root. The result
    // tells whether the run took place (1) or was refused (0). How each entry fared shows only in
    // the log.
    int Restore(const std::string& list) {
        game.dir().write("restore.txt", list);
        return rsRestoreBackupUsers("restore.txt", (std::string(SOURCE_ROOT) + "\\").c_str());
    }

    // Puts the global maintenance state back after each test, so counts and flags left by one do
    // not reach the next.
    ScopedBytes<sMAINTENANCE_STATE> state{MaintenanceState};
};

TEST_F(DataMaintenanceTest, TheScanListsHighLevelsRichCharactersAndOverloadedOrRichWareHouses) {
    // One short of both bounds: level 70 or money 100000 is enough to be listed, as the next two
    // characters show one at a time.
    WriteCharacter("Low", 69, 99999);
    WriteCharacter("Veteran", 70, 0);
    WriteCharacter("Rich", 1, 100000);
    // The same for warehouses: money is one short, and a weight equal to its limit (10/10) is not
    // an overload, while 11/10 is.
    WriteWareHouse("full", 99999, 10, 10);
    WriteWareHouse("heavy", 0, 11, 10);
    WriteWareHouse("money", 100000, 0, 10);
    WriteWareHouse("signed", 0, 0, -1); // the weights compare as signed 16-bit values
    // Taken as unsigned, -1 would be 65535: this warehouse would be listed (65535 over 10) and the
    // one above would be missed (0 under 65535).
    WriteWareHouse("unsigned", 0, -1, 10);
    // Text from an earlier scan, which must be gone afterwards: a scan replaces the file and does
    // not append to it.
    game.dir().write(USER_RECORD_FILE, "an old scan\r\n");

    EXPECT_EQ(rsScanDataServer(), 1);
    const std::string listed = game.dir().read(USER_RECORD_FILE);
    EXPECT_EQ(listed.find("old scan"), std::string::npos);
    EXPECT_EQ(listed.find("Low"), std::string::npos);
    EXPECT_EQ(listed.find("full"), std::string::npos);
    EXPECT_NE(listed.find("Veteran\t\t레벨(70)\t경험치(1234)\t돈(0)\r\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Rich\t\t레벨(1)\t경험치(1234)\t돈(100000)\r\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("ID( heavy )\t창고돈(0)\t무게( 11/10 )\r\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("ID( money )\t창고돈(100000)\t무게( 0/10 )\r\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("ID( signed )\t창고돈(0)\t무게( 0/-1 )\r\n"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("unsigned"), std::string::npos) << listed;
    // The counts cover the files read, not those listed: three characters were read for two lines,
    // and five warehouses for three.
    EXPECT_EQ(MaintenanceState.recordsScanned, 3);
    EXPECT_EQ(MaintenanceState.wareHousesScanned, 5);
    EXPECT_EQ(MaintenanceState.running, 0);
}

TEST_F(DataMaintenanceTest, FilesOutsideTheNameRulesAreNotRead) {
    WriteCharacter("Veteran", 80, 0);
    char path[RECORD_PATH_SIZE];
    ASSERT_EQ(GetUserDataPath("Veteran", path), 1);
    // The copies below hold a level 80 record that would be listed under a proper name, so only
    // their file names can keep them out.
    const std::string bytes = ReadFile(path);
    // Copies under names the server never makes: not a character's, and too long to be read.
    const std::string bucket = "DataServer/userdata/" + std::to_string(GetUserNameBucket("Veteran"));
    game.dir().write(bucket + "/bad name.dat", bytes);
    game.dir().write(bucket + "/" + std::string(70, 'A') + ".dat", bytes);
    game.dir().write("DataServer/warehouse/1/no$good.war", "x");

    EXPECT_EQ(rsScanDataServer(), 1);
    const std::string listed = game.dir().read(USER_RECORD_FILE);
    EXPECT_NE(listed.find("Veteran"), std::string::npos);
    EXPECT_EQ(listed.find("bad name"), std::string::npos);
    EXPECT_EQ(listed.find("AAAA"), std::string::npos);
    EXPECT_EQ(listed.find("no$good"), std::string::npos);
    // The listing functions refuse such names themselves, even when called without the folder
    // search.
    EXPECT_EQ(rsListRecord("../Veteran"), 0);
    EXPECT_EQ(rsListWareHouse("DataServer\\warehouse\\1\\..\\x.war"), 0);
}

// Stands in for an operator typing during a scan. It runs on the scan's own thread, when the scan
// dispatches messages, so the cancel arrives between two files.
LRESULT CALLBACK CancelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        MaintenanceConsoleLine("cancel");
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(DataMaintenanceTest, ACancelDuringTheRecordsReadsNoWareHouse) {
    WriteCharacter("Veteran", 70, 0);
    // A second record gives the cancel something to leave out: the count has to stop at 1 of 2.
    WriteCharacter("Elder", 90, 0);
    WriteWareHouse("heavy", 0, 11, 10);
    WNDCLASSA wc{};
    wc.lpfnWndProc = CancelProc;
    wc.lpszClassName = "MaintenanceCancel";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "MaintenanceCancel", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The console's line waits until the scan pumps messages after its first file.
    ASSERT_TRUE(PostMessageA(window, WM_APP, 0, 0));

    // A cancelled scan returns 0, the same as a refused one.
    EXPECT_EQ(rsScanDataServer(), 0);
    DestroyWindow(window);
    // Mend: the cancel ends the record half, so the second character's bucket is not read either.
    EXPECT_EQ(MaintenanceState.recordsScanned, 1);
    EXPECT_EQ(MaintenanceState.wareHousesScanned, 0);
    EXPECT_EQ(game.dir().read(USER_RECORD_FILE).find("heavy"), std::string::npos);

    // Mend: the next scan starts with the flag clear.
    EXPECT_EQ(rsScanDataServer(), 1);
    // The warehouse is listed now, so its absence above came from the cancel and not from its
    // weights.
    EXPECT_NE(game.dir().read(USER_RECORD_FILE).find("heavy"), std::string::npos);
}

TEST_F(DataMaintenanceTest, AQuitWhileScanningCancelsAndStaysForTheMainLoop) {
    WriteCharacter("Veteran", 70, 0);
    // The quit is already pending when the scan starts, so the scan meets it the first time it
    // looks at its messages.
    PostQuitMessage(3);
    EXPECT_EQ(rsScanDataServer(), 0);
    MSG msg;
    // The scan must leave a WM_QUIT in the queue with its exit code, or the main loop would never
    // end. Removing it here also keeps it from cancelling scans in later tests.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(DataMaintenanceTest, ConsoleLinesRunTheScanAndRefuseASecondOne) {
    WriteCharacter("Veteran", 70, 0);
    // Leading blanks are skipped, and the line passes through the server's general console handler
    // to the maintenance commands.
    OnServerConsoleLine("  scan");
    EXPECT_NE(game.dir().read(USER_RECORD_FILE).find("Veteran"), std::string::npos);
    // The return value tells whether the line was a maintenance command, not whether the work
    // succeeded. Case does not matter, and "count" is left for others with 0.
    EXPECT_EQ(MaintenanceConsoleLine("SCAN"), 1);
    EXPECT_EQ(MaintenanceConsoleLine("count"), 0);
    EXPECT_EQ(MaintenanceConsoleLine("cancel"), 1);
    EXPECT_EQ(MaintenanceState.cancel, 0); // nothing ran to cancel

    // Pretends that a run is in progress until the test ends, which makes both the scan and the
    // restore refuse to start.
    ScopedValue<int> running{MaintenanceState.running, 1};
    EXPECT_EQ(rsScanDataServer(), 0);
    EXPECT_EQ(Restore("acct1 Hero\n"), 0);
    // Refused from the console too, and not taken for a list that could not be opened.
    EXPECT_EQ(MaintenanceConsoleLine("restore restore.txt backup"), 1);
    // Restore wrote the list above before it was refused, so the file exists. The running flag
    // alone stops the work, before the log is created.
    EXPECT_FALSE(game.dir().exists(BACKUP_DATA_LOG));
    EXPECT_EQ(game.dir().read("error.log").find("could not be opened"), std::string::npos);
}

TEST_F(DataMaintenanceTest, TheConsoleRunsTheRestoreFromItsListAndSource) {
    WriteCharacter("Hero", 50, 0, SOURCE_ROOT);
    WriteCharacter("Hero", 10, 0);
    WriteAccount("acct1", {"Hero"});
    game.dir().write("restore.txt", "acct1 Hero\n");
    // The source is typed without a closing separator and is still found, because the console
    // command adds it.
    OnServerConsoleLine("restore restore.txt backup");
    EXPECT_EQ(game.dir().read(BACKUP_DATA_LOG), "acct1 (Hero) -> 성공\r\n");
    EXPECT_EQ(LevelHere("Hero"), 50);
    OnServerConsoleLine("restore missing.txt backup");
    EXPECT_NE(game.dir().read("error.log").find("missing.txt or BackupData.log could not be opened"),
              std::string::npos);
}

// A name taken by a character made this run, which has no record file before its first save.
TEST_F(DataMaintenanceTest, ANameMadeThisRunOnAnotherAccountIsNotRestoredIntoThisOne) {
    // The note of new characters lives in memory, outside the test's folder. The destructor clears
    // it even when an ASSERT leaves the test early.
    struct ForgetNewCharacter {
        ~ForgetNewCharacter() { rsForgetNewCharacter("Hero"); }
    } forget;
    ASSERT_EQ(rsIsNewCharacter("Hero"), 0);
    rsNoteNewCharacter("Hero");
    WriteCharacter("Hero", 50, 0, SOURCE_ROOT);
    // "Other" takes slot 0, so slot 1 is where a wrongly added "Hero" would show up.
    WriteAccount("acct1", {"Other"});
    EXPECT_EQ(Restore("acct1 Hero\n"), 1);
    EXPECT_EQ(game.dir().read(BACKUP_DATA_LOG), "acct1 (Hero) -> 실패 ( 신규캐릭이존재 )\r\n");
    EXPECT_STREQ(ReadAccount("acct1").names[1], "");
    EXPECT_EQ(LevelHere("Hero"), 0);
}

// Mend: restoring a character in play, or one whose last record waits to be written, would be
// undone by that save while the log said it was restored: neither is restored.
TEST_F(DataMaintenanceTest, ACharacterInPlayOrWaitingToBeSavedIsNotRestored) {
    WriteCharacter("Hero", 50, 0, SOURCE_ROOT);
    WriteCharacter("Hero", 10, 0);
    WriteAccount("acct1", {"Hero"});
    std::vector<rsPLAYINFO> table(1);
    std::memset(static_cast<void*>(table.data()), 0, sizeof(rsPLAYINFO));
    // Lower case on purpose: the list says "Hero", and the player must be found without regard to
    // case.
    std::snprintf(table[0].szName, sizeof table[0].szName, "hero");
    table[0].lpsmSock = reinterpret_cast<smCONNECTION*>(&table[0]); // only tested for being set
    {
        // These overrides end with the block, so the refusal in the second half can come only from
        // the save queue.
        ScopedValue<rsPLAYINFO*> players(PlayerTable, table.data());
        ScopedValue<int> capacity(PlayerCapacity, 1);
        EXPECT_EQ(Restore("acct1 Hero\n"), 1);
        EXPECT_EQ(game.dir().read(BACKUP_DATA_LOG), "acct1 (Hero) -> 실패 ( 접속중 )\r\n");
        EXPECT_EQ(LevelHere("Hero"), 10);
    }
    {
        // Freeing the queue writes what still waits in it, so the end of this block performs the
        // save that is checked after it.
        struct SaveQueue {
            SaveQueue() { EXPECT_EQ(rsInitRecordSaveQueue(), 1); }
            ~SaveQueue() { rsFreeRecordSaveQueue(); }
        } queue;
        // Level 12 differs from the record on disk (10) and from the source (50), so the final
        // check tells which of the three was written last.
        std::vector<uint8_t> waiting = MakeRecordWith("Hero", 12, {});
        char path[RECORD_PATH_SIZE];
        ASSERT_EQ(GetUserDataPath("Hero", path), 1);
        ASSERT_EQ(rsQueueRecordSave(waiting.data(), nullptr, path, nullptr), 1);
        EXPECT_EQ(Restore("acct1 Hero\n"), 1);
        // One line again, although this is the second restore: each run starts the log afresh.
        EXPECT_EQ(game.dir().read(BACKUP_DATA_LOG), "acct1 (Hero) -> 실패 ( 접속중 )\r\n");
        EXPECT_EQ(LevelHere("Hero"), 10);
    }
    EXPECT_EQ(LevelHere("Hero"), 12); // the waiting save, written when the queue ends
}

// One entry of the restore list, with the files to set up for it and the outcome to expect. Each
// case has its own account and character, so all of them run from a single list without touching
// one another.
struct RestoreCase {
    const char* what;
    const char* id;
    const char* name;
    // In order: a level 50 record in the source tree, an account file, the name in that account's
    // list, and a level 10 record in the live tree.
    bool source, account, listed, here;
    const char* result; // the log line's end
    int levelAfter;     // the record here afterwards (0 none)
    // Read only when the account exists and does not list the name.
    bool full = false;  // the account has no free slot
};

TEST_F(DataMaintenanceTest, RestoreOutcomesAreLoggedLineByLine) {
    const RestoreCase cases[] = {
        {"listed: restored", "acct1", "Hero1", true, true, true, true, "성공", 50},
        {"not listed, none here: added and restored", "acct2", "Hero2", true, true, false, false, "성공", 50},
        {"no source", "acct3", "Hero3", false, true, true, true, "실패 ( 소스파일없음 )", 10},
        {"no account", "acct4", "Hero4", true, false, true, true, "실패 ( 계정이없음 )", 10},
        {"a new character of that name exists", "acct5", "Hero5", true, true, false, true,
         "실패 ( 신규캐릭이존재 )", 10},
        {"not listed, no free slot: restored, not added", "acct6", "Hero6", true, true, false, false, "성공",
         50, true},
    };
    std::string list, expected;
    for (const RestoreCase& c : cases) {
        if (c.source) WriteCharacter(c.name, 50, 0, SOURCE_ROOT);
        std::string lower(c.name);
        // "Hero1" is stored in the account as "hero1", while the restore list keeps the capital.
        lower[0] = 'h'; // the account's list is read without regard to case
        if (c.account)
            WriteAccount(c.id, c.listed ? std::vector<const char*>{"Other", lower.c_str()}
                               : c.full ? std::vector<const char*>{"Other", "B", "C", "D", "E", "F"}
                                        : std::vector<const char*>{"Other"});
        if (c.here) WriteCharacter(c.name, 10, 0);
        // Mixed blanks between the words, further words after the name and a CRLF end must all
        // leave the two words read unchanged.
        list += std::string(c.id) + " \t " + c.name + " more words\r\n";
        expected += std::string(c.id) + " (" + c.name + ") -> " + c.result + "\r\n";
    }
    // Returns 1 although three of the six entries fail: one failure does not stop the lines after
    // it.
    EXPECT_EQ(Restore(list), 1);
    EXPECT_EQ(game.dir().read(BACKUP_DATA_LOG), expected);
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LevelHere(c.name), c.levelAfter);
    }
    // The name goes into the first free slot, after "Other", spelled as in the list.
    EXPECT_STREQ(ReadAccount("acct2").names[1], "Hero2");
    EXPECT_STREQ(ReadAccount("acct6").names[5], "F");
    // The record replaced is kept in "BackupUser".
    EXPECT_EQ(LevelOf(game.dir().read("BackupUser/Hero1.dat")), 10);
    // Nothing stood here before the restore, so there was nothing to keep.
    EXPECT_FALSE(game.dir().exists("BackupUser/Hero2.dat"));
}

TEST_F(DataMaintenanceTest, AnOlderCopyInBackupUserIsKept) {
    WriteCharacter("Hero", 50, 0, SOURCE_ROOT);
    WriteCharacter("Hero", 10, 0);
    WriteAccount("acct1", {"Hero"});
    EXPECT_EQ(Restore("acct1 Hero\n"), 1);
    // Three levels tell the copies apart: 10 is the first record, 50 the source and 20 the one the
    // second restore replaces. "BackupUser" must still hold 10 at the end, so the copy of the
    // first record is not overwritten.
    WriteCharacter("Hero", 20, 0); // played on since
    EXPECT_EQ(Restore("acct1 Hero\n"), 1);
    EXPECT_EQ(LevelHere("Hero"), 50);
    EXPECT_EQ(LevelOf(game.dir().read("BackupUser/Hero.dat")), 10);
}

TEST_F(DataMaintenanceTest, TheListReaderSkipsShortLinesLongTailsAndNamesOutsideTheRules) {
    WriteCharacter("Hero", 50, 0, SOURCE_ROOT);
    WriteAccount("acct1", {"Hero"});
    const std::string longLine = "acct1 " + std::string(300, 'x') + " acct1 Hero\n";
    // Lines with fewer than two words leave no trace in the log. Lines with two words are logged
    // even when a name breaks the rules, and fail as if the source or the account were missing.
    EXPECT_EQ(Restore("\n   \t\nlonely\n" + longLine + "acct1 ..\\Hero\nbad/id Hero\n"), 1);
    // The tail of the long line is not read as an entry of its own.
    EXPECT_EQ(game.dir().read(BACKUP_DATA_LOG), "acct1 (" + std::string(RESTORE_WORD_SIZE - 1, 'x') +
                                                    ") -> 실패 ( 소스파일없음 )\r\n"
                                                    "acct1 (..\\Hero) -> 실패 ( 소스파일없음 )\r\n"
                                                    "bad/id (Hero) -> 실패 ( 계정이없음 )\r\n");
    EXPECT_EQ(LevelHere("Hero"), 0);
    // A list that cannot be opened gives 0, unlike a list whose entries all fail.
    EXPECT_EQ(rsRestoreBackupUsers("missing.txt", SOURCE_ROOT), 0);
}

TEST_F(DataMaintenanceTest, AZeroByteInALongLineDoesNotStartALineOfItsTail) {
    WriteCharacter("Hero", 50, 0, SOURCE_ROOT);
    WriteAccount("acct1", {"Hero"});
    // The first RESTORE_LINE_SIZE - 1 bytes end where " acct1 Hero" begins.
    std::string head = "acct1 " + std::string(RESTORE_LINE_SIZE - 1 - 6, 'x');
    // Six bytes of "acct1 " and 14 of 'x' come before the zero, hence the 14 in the expected line.
    // A reader that measured the line up to the zero would take it for a short one and read "acct1
    // Hero" as the next entry, restoring level 50.
    head[20] = '\0';
    EXPECT_EQ(Restore(head + " acct1 Hero\n"), 1);
    EXPECT_EQ(game.dir().read(BACKUP_DATA_LOG),
              "acct1 (" + std::string(14, 'x') + ") -> 실패 ( 소스파일없음 )\r\n");
    EXPECT_EQ(LevelHere("Hero"), 0);
}

// The record path follows the root text as it is; the console adds the separator an operator
// leaves off.
TEST_F(DataMaintenanceTest, TheSourceRootIsFollowedDirectlyByTheRecordPath) {
    WriteCharacter("Hero", 10, 0);
    WriteAccount("acct1", {"Hero"});
    char path[RECORD_PATH_SIZE];
    ASSERT_EQ(GetUserDataPath("Hero", path), 1);
    // Written by hand because WriteCharacter puts a separator after its root, and this file must
    // lie at "old_" joined straight to the record path.
    std::vector<uint8_t> record = MakeRecordWith("Hero", 40, {});
    const std::string joined = std::string("old_") + path;
    WriteFile(joined.c_str(), record.data(), static_cast<size_t>(RecordAt(record)->size));
    game.dir().write("restore.txt", "acct1 Hero\n");
    EXPECT_EQ(rsRestoreBackupUsers("restore.txt", "old_"), 1);
    EXPECT_EQ(game.dir().read(BACKUP_DATA_LOG), "acct1 (Hero) -> 성공\r\n");
    EXPECT_EQ(LevelHere("Hero"), 40);
    // The bare root gives "backup" run together with the path, where no file lies. Level 40 stays
    // from the first run.
    EXPECT_EQ(rsRestoreBackupUsers("restore.txt", SOURCE_ROOT), 1);
    EXPECT_EQ(game.dir().read(BACKUP_DATA_LOG), "acct1 (Hero) -> 실패 ( 소스파일없음 )\r\n");
}

// Mend: a file that is no record is not copied over the character's record.
TEST_F(DataMaintenanceTest, ASourceThatIsNoRecordIsNotCopied) {
    char path[RECORD_PATH_SIZE];
    ASSERT_EQ(GetUserDataPath("Hero", path), 1);
    const std::string source = std::string(SOURCE_ROOT) + "\\" + path;
    // Four bytes and " junk" make nine, far too few for a record. The restore reports it like a
    // missing source and leaves level 10 in place.
    WriteFile(source.c_str(), "\xff\xff\xff\x7f junk", 9);
    WriteCharacter("Hero", 10, 0);
    WriteAccount("acct1", {"Hero"});
    EXPECT_EQ(Restore("acct1 Hero\n"), 1);
    EXPECT_EQ(game.dir().read(BACKUP_DATA_LOG), "acct1 (Hero) -> 실패 ( 소스파일없음 )\r\n");
    EXPECT_EQ(LevelHere("Hero"), 10);
}

TEST(DataMaintenanceWordsTest, WordsAreBoundedAndNamesEncodeAsLetterPairs) {
    // Room for three letters and the closing zero. The rest of a longer word is skipped, not
    // returned as the next word: "def" is dropped and reading goes on at the tab.
    char word[4];
    const char* text = " \tabcdef\tgh";
    const char* next = ReadBlankWord(word, sizeof word, text);
    EXPECT_STREQ(word, "abc");
    EXPECT_STREQ(next, "\tgh");
    next = ReadBlankWord(word, sizeof word, next);
    EXPECT_STREQ(word, "gh");
    EXPECT_STREQ(next, "");
    // Line ends count as blanks, so a line without words gives an empty word.
    ReadBlankWord(word, sizeof word, " \r\n");
    EXPECT_STREQ(word, "");

    char out[8];
    // Each byte becomes two letters counted from 'a', high half first: 'A' is 0x41, so 4 gives 'e'
    // and 1 gives 'b', and 0xff gives "pp".
    EXPECT_EQ(EncodeNameLetters("A\xff", out, sizeof out), 1);
    EXPECT_STREQ(out, "ebpp");
    // Four bytes need eight letters and a zero, one more than out holds. Three pairs are written
    // and the half pair that would still fit is left out, yet the result is 1.
    EXPECT_EQ(EncodeNameLetters("ABCD", out, sizeof out), 1);
    EXPECT_STREQ(out, "ebeced"); // cut whole bytes short of the end
}

} // namespace
