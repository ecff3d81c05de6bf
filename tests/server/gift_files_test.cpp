// The account's gift file read and written back, "Present.dat" appended, the event-gift markers
// and the level-gift schedule, in a game folder of the test's own.
#include "base/file_replace.h"
#include "base/string_utils.h"
#include "gamedata/item_short_codes.h"
#include "gamedata/unit_info.h"
#include "server/core/player_info.h"
#include "server/record/gift_files.h"
#include "server/record/record_paths.h"
#include "server/record/record_validation.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "world/char_record.h"
#include "world/item_serial.h"
#include "win32_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using testing_support::ScopedValue;

// The path comes from the server's own GetPostBoxPath, so the tests follow it wherever it puts the
// file. Backslashes become slashes, the form in which the test folder is given its other paths.
std::string GiftFile(const char* id) {
    char path[RECORD_PATH_SIZE];
    EXPECT_EQ(GetPostBoxPath(id, path), 1);
    std::string s(path);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

class GiftFilesTest : public ::testing::Test {
  protected:
    // The body runs after all members are made, so the game folder already stands when the
    // remembered paths are dropped. szID chooses the gift file, while szName is the character name
    // used in the gift lines.
    GiftFilesTest() : player(std::make_unique<rsPLAYINFO>()) {
        std::memset(static_cast<void*>(player.get()), 0, sizeof(rsPLAYINFO));
        std::strcpy(player->szID, "aria01");
        std::strcpy(player->szName, "Aria");
        plat::ForgetPathCache();
    }
    // The list is released with free and not delete. Tests that never load one leave the pointer
    // null, which free accepts.
    ~GiftFilesTest() override { std::free(player->pGiftList); }
    // To be called only after a load that answered 1; before that the list pointer is null.
    const sGIFT_LIST& List() const { return *static_cast<const sGIFT_LIST*>(player->pGiftList); }

    testing_support::ScopedGameDir game;
    testing_support::ScopedRandState rand{7};
    // The level limit of the level gifts is fixed at 60 for each test and put back afterwards.
    ScopedValue<int32_t> levelGift{RecordSettings.levelGift, 60};
    std::unique_ptr<rsPLAYINFO> player;
};

TEST_F(GiftFilesTest, TheExampleLineIsAGiftOfThatItemWithAKey) {
    // The text mixes an empty line, tabs, repeated spaces, a quoted text of two words and both
    // kinds of line end. The words are the target, the gift, the amount, the text, the extra value
    // and the key; the second gift stops after the amount.
    game.dir().write(GiftFile("aria01"), "\r\n*\tWA101  1 \"two words\" 0 4711\r\r\nAria MONEY 500\n");
    ASSERT_EQ(rsLoadGiftList(player.get()), 1);
    ASSERT_EQ(List().count, 2);
    const sGIFT_ENTRY& e = List().entries[0];
    uint32_t code = 0;
    // The short code may or may not be in the table at hand. The test expects the table's code in
    // the one case and 0 in the other, so it holds for both.
    const bool known = LookUpItemShortCode("WA101", &code) >= 0;
    EXPECT_EQ(e.inUse, 1);
    EXPECT_STREQ(e.target, "*");
    EXPECT_STREQ(e.what, "WA101");
    EXPECT_EQ(e.code, known ? code : 0u);
    EXPECT_EQ(e.amountValue, 1);
    EXPECT_STREQ(e.text, "two words");
    EXPECT_EQ(e.extraValue, 0);
    EXPECT_STREQ(e.key, "4711") << "the CR ends the last word";
    EXPECT_EQ(e.hasKey, 1);
    EXPECT_EQ(e.keyHash, GetNameHash("4711"));
    const sGIFT_ENTRY& money = List().entries[1];
    EXPECT_EQ(money.code, GIFT_CODE_MONEY);
    EXPECT_EQ(money.amountValue, 500);
    EXPECT_EQ(money.hasKey, 0);
}

TEST_F(GiftFilesTest, LinesAreCutAndCountedAndUnknownCodesStay) {
    // Three special lines and GIFT_LIST_ENTRIES + 5 plain ones make eight lines more than the list
    // can hold. The parser has to stop at its last entry and answer that number.
    std::string text = "* @stored 1 backup 0\n* NOSUCH 3\n" + std::string(600, 'x') + " MONEY\n";
    for (int i = 0; i < GIFT_LIST_ENTRIES + 5; ++i)
        text += "* EXP 1\n";
    auto list = std::make_unique<sGIFT_LIST>();
    std::memset(static_cast<void*>(list.get()), 0, sizeof *list);
    EXPECT_EQ(rsParseGiftList(text.data(), text.size(), list.get()), GIFT_LIST_ENTRIES);
    EXPECT_EQ(list->entries[0].code, GIFT_CODE_BACKUP);
    EXPECT_EQ(list->entries[1].code, 0u) << "a short code not in the table keeps the line";
    EXPECT_EQ(list->entries[1].inUse, 1);
    EXPECT_EQ(std::strlen(list->entries[2].target), 31u);
    EXPECT_STREQ(list->entries[2].what, "") << "the line was cut before its second word";
}

TEST_F(GiftFilesTest, SavedListsReadBackAndAFailedSaveKeepsTheOldFile) {
    EXPECT_EQ(rsLoadGiftList(player.get()), 0) << "no file";
    EXPECT_EQ(rsSaveGiftList(player.get()), 0) << "no list";
    game.dir().write(GiftFile("aria01"), "* MONEY 100 \"first\" 0 77\n* EXP 200 \"second\"\n");
    ASSERT_EQ(rsLoadGiftList(player.get()), 1);
    // An entry that is not in use is left out by the save, which is how a gift leaves the file.
    static_cast<sGIFT_LIST*>(player->pGiftList)->entries[0].inUse = 0;
    ASSERT_EQ(rsSaveGiftList(player.get()), 1);
    // The save writes its own form whatever the file looked like before: two tabs between the
    // words and quotes around the text. With no key, the extra value is left out too.
    EXPECT_EQ(game.dir().read(GiftFile("aria01")), "*\t\tEXP\t\t200\t\t\"second\"\t\t\r\r\n");
    ASSERT_EQ(rsLoadGiftList(player.get()), 1);
    ASSERT_EQ(List().count, 1);
    EXPECT_EQ(List().entries[0].code, GIFT_CODE_EXP);
    EXPECT_STREQ(List().entries[0].text, "second");
    EXPECT_EQ(List().entries[0].hasKey, 0);

    // The hook answers false and so stops the save just before the new file would take the place
    // of the old one.
    file_replace::SetBeforeRenameHook([](const char*) { return false; });
    // The hook is global. It is taken off on leaving the test, even when a check ends the test
    // early, or later saves would fail as well.
    testing_support::OnExit unhook([] { file_replace::SetBeforeRenameHook(nullptr); });
    // The only entry is switched off, so a save that did go through would leave a different file,
    // and the comparison below would notice it.
    static_cast<sGIFT_LIST*>(player->pGiftList)->entries[0].inUse = 0;
    // Mend: a save that cannot write keeps the old file and reports the failure.
    EXPECT_EQ(rsSaveGiftList(player.get()), 0) << "the failure is reported";
    EXPECT_EQ(game.dir().read(GiftFile("aria01")), "*\t\tEXP\t\t200\t\t\"second\"\t\t\r\r\n");
}

TEST_F(GiftFilesTest, PresentIsAppendedUpToItsLimit) {
    EXPECT_EQ(rsAddPresentFile(player.get()), 1) << "a missing template is made empty";
    EXPECT_TRUE(game.dir().exists(PRESENT_FILE));
    game.dir().write(PRESENT_FILE, "* MONEY 1000\r\n");
    game.dir().write(GiftFile("aria01"), "Aria EXP 5\r\n");
    // The template is added byte for byte behind the present content, so the first line keeps its
    // own form and is not rewritten as a save would do.
    EXPECT_EQ(rsAddPresentFile(player.get()), 1);
    EXPECT_EQ(game.dir().read(GiftFile("aria01")), "Aria EXP 5\r\n* MONEY 1000\r\n");
    // One byte above the limit is enough for a refusal, and the gift file must then stay exactly
    // as it was.
    game.dir().write(PRESENT_FILE, std::string(PRESENT_FILE_MAX + 1, '\n'));
    EXPECT_EQ(rsAddPresentFile(player.get()), 0);
    EXPECT_EQ(game.dir().read(GiftFile("aria01")), "Aria EXP 5\r\n* MONEY 1000\r\n");
    // Without an account id there is no gift file to append to.
    player->szID[0] = '\0';
    EXPECT_EQ(rsAddPresentFile(player.get()), 0);
}

TEST_F(GiftFilesTest, AnEventGiftIsMarkedOnce) {
    EXPECT_EQ(rsHasEventGift("Aria", 1), 0);
    EXPECT_EQ(rsMarkEventGift("Aria", 1), 1);
    EXPECT_TRUE(game.dir().exists("EventGift/Aria_Delay.gift"));
    EXPECT_EQ(rsHasEventGift("Aria", 1), 1);
    // The marks are kept apart by kind: the one set for kind 1 says nothing about kind 0.
    EXPECT_EQ(rsHasEventGift("Aria", 0), 0);
    EXPECT_EQ(rsMarkEventGift("../x", 0), 0) << "names outside the allowed set";
    EXPECT_EQ(rsMarkEventGift("Aria", 3), 0);
}

TEST_F(GiftFilesTest, TheNextGiftLevelFollowsTheEntryLevel) {
    struct Case {
        int entry;
        bool withRecord;
        int low, high;
    };
    // The next gift lies in the ten levels after those of the entry level: 34 gives 40 to 49 and
    // 59 gives 60 to 69. Level 0 is a case of its own with 3 to 8. The limit of 60 is held against
    // the entry level, so 59 may still draw a level above it.
    const Case cases[] = {{34, true, 40, 49}, {0, false, 3, 8}, {34, false, 40, 49}, {59, true, 60, 69}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The level is drawn at random, so each case is repeated thirty times to catch a draw
        // outside the range.
        for (int i = 0; i < 30; ++i) {
            player->StoreState.nEntryLevel = c.entry;
            smUNITINFO info = {};
            info.level = c.entry;
            EXPECT_EQ(rsSetNextGiftLevel(player.get(), c.withRecord ? &info : nullptr), 1);
            EXPECT_GE(player->StoreState.nNextGiftLevel, c.low);
            EXPECT_LE(player->StoreState.nNextGiftLevel, c.high);
            if (c.withRecord) {
                EXPECT_EQ(info.levelGiftMarker, LEVEL_GIFT_MARKER);
            }
        }
    }
    // The 0 is set beforehand, so that a level drawn in spite of the limit would show.
    player->StoreState.nNextGiftLevel = 0;
    player->StoreState.nEntryLevel = 60;
    rsSetNextGiftLevel(player.get(), nullptr);
    EXPECT_EQ(player->StoreState.nNextGiftLevel, 0) << "at the limit the gift is over";
}

TEST_F(GiftFilesTest, TheMoneyGiftMovesTheNextLevelOn) {
    player->CharInfo.level = 45;
    // The level equals the scheduled one, which is enough for the gift. The next level is then
    // drawn from the following ten, 50 to 59.
    player->StoreState.nNextGiftLevel = 45;
    EXPECT_EQ(LevelGiftMoney(45), 100000);
    EXPECT_EQ(rsGiveLevelMoneyGift(player.get()), 1);
    EXPECT_GE(player->StoreState.nNextGiftLevel, 50);
    EXPECT_LE(player->StoreState.nNextGiftLevel, 59);
    player->CharInfo.level = 44;
    player->StoreState.nNextGiftLevel = 45;
    rsGiveLevelMoneyGift(player.get());
    EXPECT_EQ(player->StoreState.nNextGiftLevel, 45) << "below the level nothing is given";
    // The levels stand at the edges of the steps: the amount changes between 19 and 20 and again
    // between 39 and 40, where it falls from 1000000 to 100000.
    const int money[][2] = {{0, 200000}, {19, 300000}, {20, 500000}, {39, 1000000}, {40, 100000}};
    for (const auto& m : money)
        EXPECT_EQ(LevelGiftMoney(m[0]), m[1]) << m[0];

    // The vector zeroes its bytes and has the full size of a record, so the marker and the level
    // found below must have been written by the call.
    std::vector<uint8_t> bytes(CHAR_RECORD_SIZE);
    auto* record = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
    rsStoreLevelGiftLevel(player.get(), record);
    EXPECT_EQ(record->info.levelGiftMarker, LEVEL_GIFT_MARKER);
    // The 45 is the schedule left untouched by the refused gift above.
    EXPECT_EQ(record->info.nextGiftLevel, 45);
}

// A stored item leaves with a checksum that holds for its cleared block: a potion restamped, a
// weapon under its own serial.
TEST_F(GiftFilesTest, ResetItemTimedFieldsClearsTheSocketsAndStamps) {
    for (const uint32_t code : {0x04010100u, 0x01010100u}) {
        sITEMINFO item = {};
        item.code = code;
        item.serial = 5;
        // The checksum is made while the sockets are still empty, and the socket fields are filled
        // only after it. The item that goes into the reset is therefore changed behind its
        // checksum, and the one that comes out must verify again.
        item.checksum = GetItemChecksum(&item, item.serial);
        item.socketState[0] = 3;
        item.socketStone[1] = 9;
        item.socketExtra[1][2] = 4;
        ResetItemTimedFields(&item);
        EXPECT_EQ(item.socketState[0], 0) << std::hex << code;
        EXPECT_EQ(item.socketStone[1], 0u) << std::hex << code;
        EXPECT_EQ(item.socketExtra[1][2], 0) << std::hex << code;
        EXPECT_NE(item.serial, 0) << std::hex << code;
        EXPECT_TRUE(VerifyItemChecksum(&item)) << std::hex << code;
    }
}

// A key of sixteen characters is kept whole: it is what the player types to claim the gift, and
// it goes back to the file whole.
TEST_F(GiftFilesTest, AKeyOfSixteenCharactersIsKeptWhole) {
    game.dir().write(GiftFile("aria01"), "* MONEY 100 \"text\" 0 ABCDEFGHIJKLMNOP\n");
    ASSERT_EQ(rsLoadGiftList(player.get()), 1);
    const sGIFT_ENTRY& e = List().entries[0];
    // Sixteen characters fill the key field to its end and leave no room for a closing zero, so
    // the key is read by its length and not as a C string.
    EXPECT_EQ(std::string(e.key, sizeof e.key), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(e.keyHash, GetNameHash("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(e.code, GIFT_CODE_MONEY);
    ASSERT_EQ(rsSaveGiftList(player.get()), 1);
    // With a key present the line also carries the extra value, even when that is 0, because the
    // key is found by its place as the sixth word.
    EXPECT_EQ(game.dir().read(GiftFile("aria01")),
              "*\t\tMONEY\t\t100\t\t\"text\"\t0\tABCDEFGHIJKLMNOP\r\r\n");
    ASSERT_EQ(rsLoadGiftList(player.get()), 1);
    EXPECT_EQ(List().entries[0].keyHash, GetNameHash("ABCDEFGHIJKLMNOP"));
}

} // namespace
