/*
 * Checks how a character's record is built from the client's live state, cut into parts, put
 * together again and walked entry by entry. Most tests first set the globals the record is made
 * from, then make it, then read its fields or pass it through the split and receive calls. The
 * order matters because making the record reads those globals at that moment, so a change made
 * afterwards needs a new one. The rule tests at the top need no character and call the part,
 * checksum and money functions directly.
 */
#include "record_fixture.h"

#include "world/run_length.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace record_test;

// Holds one record on the sending side and one receive buffer, so a test can carry the same bytes
// from making to reassembly. Tests that only need a size clear the record and set that field by
// hand instead of making it.
class CharRecordTest : public RecordFixture {
  protected:
    sCHAR_RECORD record;
    sCHAR_RECORD_RECV recv;

    // Builds from the globals as they stand now, over whatever the record held, so a test may call
    // it again after changing one input and compare the two results.
    void Make() {
        MakeCharRecord(&record, &PlayerUnit->smCharInfo, InventoryWindow::page1, InventoryWindow::page2,
                       &HeldItem);
    }
    // The entries of the record, unpacked, in order.
    std::vector<sRECORD_ITEM> Entries(const sCHAR_RECORD& r) {
        // Entries have no index: each one's packed length gives the offset of the next, starting
        // at the end of the fixed part. The walk ends early at an entry that is refused, so the
        // result can be shorter than itemCount; callers compare the sizes before trusting the
        // list.
        std::vector<sRECORD_ITEM> out;
        int offset = CHAR_RECORD_ITEMS_OFFSET, length = 0;
        for (int n = 0; n < r.itemCount && GetRecordItemEntry(&r, offset, &length); ++n) {
            sRECORD_ITEM entry = {};
            // The unpacking has to use up exactly the packed length of the entry. Any other count
            // would mean that the entry's stated length and its data disagree, and the next offset
            // would be wrong.
            EXPECT_EQ(
                DecodeRLELimit(reinterpret_cast<const uint8_t*>(&r) + offset, length, &entry, sizeof(entry)),
                length);
            out.push_back(entry);
            offset += length;
        }
        return out;
    }
};

TEST(RecordPartRuleTest, PartCountsAndWhatReceiversWaitFor) {
    struct Case {
        // A part carries 8160 bytes. Sizes below that give count 0, while exactly 8160 gives 1,
        // yet in both cases the receiver waits for one part. From there the count rounds up:
        // 106080 is 13 x 8160 and gives 13, and 111376 leaves 5296 bytes over and gives 14.
        int size, count, expected;
    } cases[] = {{0, 0, 1},     {1800, 0, 1},  {8159, 0, 1},     {8160, 1, 1},    {8161, 2, 2},
                 {16320, 2, 2}, {16321, 3, 3}, {106080, 13, 13}, {111376, 14, 14}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetRecordPartCount(c.size), c.count) << c.size;
        EXPECT_EQ(GetRecordPartsExpected(GetRecordPartCount(c.size)), c.expected) << c.size;
    }
}

// Three limits apply together: the index runs from 0 to 13, the length from 1 to 8160, and the
// data must end inside both the message and the record space. The last part is the short one: 13 x
// 8160 + 5296 = 111376 is accepted, one byte more is not.
TEST(RecordPartRuleTest, RefusesPartsThatDoNotFitTheMessageOrTheRecordSpace) {
    struct Case {
        const char* what;
        int index, length, messageSize;
        int accepted;
    } cases[] = {
        {"a first part", 0, 100, 132, 1},
        {"a full part", 3, 8160, 8192, 1},
        {"the last bytes of the record space", 13, 5296, 5328, 1},
        {"a message without the padding still holds its data", 0, 100, 120, 1},
        {"a negative index", -1, 100, 132, 0},
        {"index 14", 14, 100, 132, 0},
        {"index 63", 63, 100, 132, 0},
        {"an empty part", 0, 0, 32, 0},
        {"a negative length", 0, -5, 32, 0},
        {"more than a part holds", 0, 8161, 8193, 0},
        {"data beyond the message", 2, 500, 400, 0},
        {"a message shorter than the part header", 0, 1, 19, 0},
        {"one byte past the record space", 13, 5297, 5329, 0},
    };
    // Only index and length are filled in below; the other header fields stay zero, so the verdict
    // rests on those two and the message size. The header takes 20 bytes, which is why 100 bytes
    // of data pass in a message of 120.
    sRECORD_PART part = {};
    for (const Case& c : cases) {
        part.index = c.index;
        part.length = c.length;
        EXPECT_EQ(CheckRecordPart(&part, c.messageSize), c.accepted) << c.what;
    }
}

// The checksum adds up each byte times (its index + S), where S is the sum of all the bytes. A
// single 1 at index 0 gives 1 x (0 + 1) = 1. Position counts as well as value, so swapped bytes
// change the result.
TEST(RecordChecksumTest, CharacterInformationChecksumAndMoneyField) {
    smUNITINFO info = {};
    EXPECT_EQ(GetCharInfoChecksum(&info), 0u);
    reinterpret_cast<uint8_t*>(&info)[0] = 1;
    EXPECT_EQ(GetCharInfoChecksum(&info), 1u);
    info = {};
    reinterpret_cast<uint8_t*>(&info)[1] = 2; // S = 2: 2 x (1 + 2)
    EXPECT_EQ(GetCharInfoChecksum(&info), 6u);
    std::memset(&info, 0xFF, sizeof(info)); // wraps at 32 bits
    uint32_t expected = 0;
    // With all 464 bytes at 255, S is 118320 and the full sum is 14027013480, far past 32 bits.
    // The expected value is computed in uint32_t so that it wraps in the same way.
    for (uint32_t i = 0; i < 464; ++i)
        expected += 255u * (i + 464u * 255u);
    EXPECT_EQ(GetCharInfoChecksum(&info), expected);

    // Money is stored plus one so that a zeroed field can mean "no amount stored", which is
    // different from having no money. Field 0 gives the fallback of 500, field 1 gives 0, and
    // 70000 is stored as 70001; a negative field also falls back.
    sRECORD_GAME game = {};
    EXPECT_EQ(GetRecordMoney(&game, 500), 500);
    SetRecordMoney(&game, 0);
    EXPECT_EQ(game.moneyPlusOne, 1);
    EXPECT_EQ(GetRecordMoney(&game, 500), 0);
    SetRecordMoney(&game, 70000);
    EXPECT_EQ(GetRecordMoney(&game, 500), 70000);
    game.moneyPlusOne = -3; // not a stored amount
    EXPECT_EQ(GetRecordMoney(&game, 500), 500);
}

// The counter goes on past 32 while the write position wraps. The 33rd push, 1033, lands on index
// 0 over the oldest code, 1001, which leaves 1002 at index 1 as the oldest one kept.
TEST_F(CharRecordTest, TheCompletedQuestRingKeepsTheLast32) {
    for (int i = 1; i <= 33; ++i)
        PushCompletedQuest(1000 + i);
    EXPECT_EQ(CompletedQuestRing.counter, 33);
    EXPECT_EQ(CompletedQuestRing.codes[0], 1033);
    EXPECT_EQ(CompletedQuestRing.codes[1], 1002);
    EXPECT_EQ(CompletedQuestRing.codes[31], 1032);
}

TEST_F(CharRecordTest, BuildsTheHeaderGameStateAndSkills) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    // Starts at 0 so that the 1 expected in the record can only come from making it. The
    // comparison of the information with the live copy stops just before this field for the same
    // reason.
    info.recordMark = 0;
    PlayerUnit->pX = 0x12345;
    PlayerUnit->pZ = -0x2345;
    InterfaceMainBar::cameraMode = 2;
    QuestRewardFlags = 0x12;
    QuestRewardFlags2 = 0x400;
    LevelQuestFlags = 0x10000;
    ServerQuestValues[0] = 7;
    ServerQuestValues[1] = -2;
    GuidePet::kind = 3;
    GuidePet::on = 1;
    QuestChangeJob4 = {16, 1, 2, 3, 4, 0, 60, 600};
    PushCompletedQuest(1201);
    PlayerSkillList[0].nHotKey = 2;
    // The hand goes into the high four bits and the key into the low four: hand 1 with key 2
    // becomes 0x12. For row 0 the result is read from attackKeys; row 4, with hand 2 and key 5,
    // gives 0x25 in the skill keys.
    PlayerSkillList[0].nHotKeyHand = 1;
    PlayerSkillList[3].nLevel = 300; // clamped
    // Mastery has its own ceiling: 12000 is saved as 10000, while the level of 300 above is saved
    // as 255. Row 4 stays under both limits and is saved unchanged.
    PlayerSkillList[3].nMastery = 12000;
    PlayerSkillList[4].nLevel = 7;
    PlayerSkillList[4].nMastery = 2500;
    PlayerSkillList[4].nHotKey = 5;
    PlayerSkillList[4].nHotKeyHand = 2;
    SelectedLeftSkill = &PlayerSkillList[0]; // the normal attack is no button skill
    SelectedRightSkill = &PlayerSkillList[4];
    Make();

    EXPECT_STREQ(record.header, "RC 1.52");
    EXPECT_EQ(record.code, MSG_RECORD_DATA);
    EXPECT_EQ(record.info.recordMark, 1);
    EXPECT_EQ(std::memcmp(&record.info, &info, offsetof(smUNITINFO, recordMark)), 0);
    EXPECT_EQ(static_cast<uint32_t>(record.game.infoChecksum), GetCharInfoChecksum(&info));
    // No item is carried or held and no window adds one, so the record ends where the item entries
    // would begin.
    EXPECT_EQ(record.size, CHAR_RECORD_ITEMS_OFFSET);
    EXPECT_EQ(record.itemCount, 0);
    EXPECT_EQ(record.dropCount, 0);
    const sRECORD_GAME& g = record.game;
    EXPECT_EQ(g.version, 152);
    EXPECT_EQ(g.field, -1);
    EXPECT_EQ(g.cameraMode, 2);
    EXPECT_EQ(g.x, 0x12345);
    EXPECT_EQ(g.z, -0x2345);
    // The client leaves the stored amount unset, so GetRecordMoney on this record gives back the
    // caller's fallback and not zero.
    EXPECT_EQ(g.moneyPlusOne, 0);
    EXPECT_STREQ(g.accountName, "talwen01");
    EXPECT_EQ(g.attackKeys, 0x12);
    EXPECT_EQ(g.questRewardFlags, 0x12);
    EXPECT_EQ(g.questRewardFlags2, 0x400);
    EXPECT_EQ(g.levelQuestFlags, 0x10000);
    EXPECT_EQ(g.serverQuestValues[1], -2);
    EXPECT_EQ(g.guidePetKind, 3);
    EXPECT_EQ(g.guidePetOn, 1);
    EXPECT_EQ(g.activeQuest, 16);
    EXPECT_EQ(g.questProgress.timerTotal, 600);
    EXPECT_EQ(g.completedQuests.counter, 1);
    EXPECT_EQ(g.completedQuests.codes[0], 1201);
    EXPECT_EQ(g.skills.level[0], 1u);
    EXPECT_EQ(g.skills.level[3], 255u);
    EXPECT_EQ(g.skills.mastery[3], 10000u);
    EXPECT_EQ(g.skills.level[4], 7u);
    EXPECT_EQ(g.skills.mastery[4], 2500u);
    EXPECT_EQ(g.skills.keys[4], 0x25u);
    EXPECT_EQ(g.skills.leftSkill, 0u);
    EXPECT_EQ(g.skills.rightSkill, 4u + 2u); // the row's position word (row + 1), plus one
    // Everything the server fills stays zero in what the client sends.
    EXPECT_EQ(g.castleTaxPercent, 0);
    EXPECT_EQ(g.potionMarker, 0);
    EXPECT_EQ(g.booster[0].code, 0u);
}

// A name too long for the field is left out whole, not cut short, since a shortened name could be
// read as another account.
TEST_F(CharRecordTest, AnAccountNameOf32CharactersIsNotCopied) {
    std::memset(LoginAccount, 'a', 32);
    LoginAccount[32] = 0;
    Make();
    EXPECT_EQ(record.game.accountName[0], 0);
    // Ending the string one character earlier leaves 31, the longest name that is copied. The
    // second Make has to replace the empty name of the first.
    LoginAccount[31] = 0;
    Make();
    EXPECT_EQ(std::string(record.game.accountName), std::string(31, 'a'));
}

// The field number is that of the stage of the pair the player stands on; none gives -1.
TEST_F(CharRecordTest, TheFieldIsThatOfThePlayersStage) {
    auto first = std::make_unique<sFIELD>();
    auto second = std::make_unique<sFIELD>();
    first->FieldNumber = 3;
    second->FieldNumber = 17;
    // The pair is given plain pointers to fields that this test owns. The different numbers, 3 and
    // 17, show which slot was read.
    PlayStagePair.field[0] = first.get();
    PlayStagePair.field[1] = second.get();
    struct Case {
        int slot, field;
    } cases[] = {{0, 3}, {1, 17}, {-1, -1}};
    for (const Case& c : cases) {
        PlayerUnit->stageSlot = c.slot;
        Make();
        EXPECT_EQ(record.game.field, c.field) << c.slot;
    }
    // The fields are freed when the test ends, so the global pair must be cleared first or it
    // would keep pointers to freed memory.
    PlayStagePair = {};
}

// Seven items are placed and five are saved, because the trade and aging windows are closed. Page
// entries keep their slot, place and equip position. Special entries, the held item and those from
// windows, are saved with slot 0, place 0 and equip position -1, so the held item's x of 55 is
// dropped.
TEST_F(CharRecordTest, PacksPagesThenTheHeldItemAndTheOpenWindowsAsSpecialEntries) {
    InventoryWindow::page1[5] = MakeItem(0x01020300, "Storm Axe", 11, 1);
    InventoryWindow::page1[5].x = 100;
    InventoryWindow::page1[5].y = 200;
    InventoryWindow::page1[5].equipPos = 1;
    InventoryWindow::page1[40] = MakeItem(0x02010100, "Plate", 12, 2);
    InventoryWindow::page2[9] = MakeItem(0x03040100, "Ring", 13, 3);
    HeldItem = MakeItem(0x03010100, "Amulet", 14, 4);
    HeldItem.x = 55;
    TradeWindow::ownOffer[1] = MakeItem(0x03020100, "Armlet", 15, 5);
    CraftWindow::items[0] = MakeItem(0x09010100, "Cloth", 16, 6);
    AgingWindow::items[2] = MakeItem(0x01010100, "Hatchet", 17, 7);
    CraftWindow::isOpen = 1; // the trade and aging windows stay closed
    Make();

    const std::vector<sRECORD_ITEM> entries = Entries(record);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(record.itemCount, 5);
    // The ring from page 2 is saved with plain slot 9, which does not say which page it came from.
    // This count does: the first two entries belong to page 1.
    EXPECT_EQ(record.page1Count, 2);
    struct Expect {
        int slot, x, y, equipPos;
        const char* name;
    } expect[] = {{5, 100, 200, 1, "Storm Axe"},
                  {40, 0, 0, 0, "Plate"},
                  {9, 0, 0, 0, "Ring"},
                  {0, 0, 0, -1, "Amulet"},
                  {0, 0, 0, -1, "Cloth"}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].slot, expect[i].slot) << i;
        EXPECT_EQ(entries[i].x, expect[i].x) << i;
        EXPECT_EQ(entries[i].y, expect[i].y) << i;
        EXPECT_EQ(entries[i].equipPos, expect[i].equipPos) << i;
        EXPECT_STREQ(entries[i].info.name, expect[i].name) << i;
    }
    EXPECT_EQ(std::memcmp(&entries[0].info, &InventoryWindow::page1[5].info, sizeof(sITEMINFO)), 0);
    // Walks the packed bytes again to show that the entries lie end to end: their lengths add up
    // to packedBytes with no gap, and the record ends right after the last one.
    int total = 0, offset = CHAR_RECORD_ITEMS_OFFSET, length = 0;
    for (int n = 0; n < record.itemCount; ++n) {
        ASSERT_TRUE(GetRecordItemEntry(&record, offset, &length));
        total += length;
        offset += length;
    }
    EXPECT_EQ(total, record.packedBytes);
    EXPECT_EQ(record.size, CHAR_RECORD_ITEMS_OFFSET + record.packedBytes);
}

// Every window open, an item in the last slot each one saves and in the first it does not: the
// entries follow the windows' order, and a slot past a window's count is not saved.
TEST_F(CharRecordTest, OpenWindowsAddTheirSlotsInTheirOrder) {
    // The order of the rows is part of the test, because the expected names are gathered in it.
    // Two rows may share one open flag, as the socket window's two item arrays do.
    struct Group {
        const char* name;
        sITEM* slots;
        int saved;    // slots the record takes
        int capacity; // slots the window has
        int32_t* open;
    } groups[] = {
        {"aging", AgingWindow::items, 15, 16, &AgingWindow::isOpen},
        {"socket", SocketWindow::items, 5, 5, &SocketWindow::isOpen},
        {"socket single", SocketWindow::single, 2, 2, &SocketWindow::isOpen},
        {"compound", CompoundWindow::items, 2, 2, &CompoundWindow::isOpen},
        {"compound single", CompoundWindow::single, 2, 2, &CompoundWindow::isOpen},
        {"extra", ExtraItemWindow::items, 15, 15, &ExtraItemWindow::isOpen},
        {"smelting", SmeltingWindow::items, 5, 5, &SmeltingWindow::isOpen},
        {"manufacture", ManufactureWindow::items, 4, 4, &ManufactureWindow::isOpen},
        {"item reset", ItemResetWindow::items, 2, 2, &ItemResetWindow::isOpen},
        {"craft", CraftWindow::items, 15, 15, &CraftWindow::isOpen},
        {"warehouse 0", WarehouseWindow::items[0], WAREHOUSE_SHOWN_SLOTS, WAREHOUSE_PAGE_SLOTS,
         &WarehouseWindow::isOpen},
        {"warehouse 4", WarehouseWindow::items[WAREHOUSE_PAGES - 1], WAREHOUSE_SHOWN_SLOTS,
         WAREHOUSE_PAGE_SLOTS, &WarehouseWindow::isOpen},
        {"trade", TradeWindow::ownOffer, TRADE_OFFER_SLOTS, TRADE_OFFER_SLOTS, &TradeWindow::isOpen},
    };
    // The loop below clears only the first and last warehouse pages. An item left in a page
    // between them would add an entry that the expected list does not have.
    std::memset(WarehouseWindow::items, 0, sizeof(WarehouseWindow::items));
    std::vector<std::string> expect = {"held"};
    HeldItem = MakeItem(0x03010100, "held", 10, 1);
    int serial = 20;
    for (Group& g : groups) {
        std::memset(g.slots, 0, sizeof(sITEM) * g.capacity);
        *g.open = 1;
        g.slots[0] = MakeItem(0x01010100, g.name, serial++, 2);
        expect.push_back(g.name);
        if (g.saved > 1) {
            const std::string last = std::string(g.name) + " last";
            g.slots[g.saved - 1] = MakeItem(0x01010100, last.c_str(), serial++, 3);
            expect.push_back(last);
        }
        // Where a window has more slots than are saved, the first slot past the limit gets an item
        // too. For aging, 15 of 16 slots are saved, so the item at index 15 must not show up.
        if (g.capacity > g.saved) g.slots[g.saved] = MakeItem(0x01010100, "not saved", serial++, 4);
    }
    Make();
    std::vector<std::string> names;
    for (const sRECORD_ITEM& entry : Entries(record)) {
        names.push_back(entry.info.name);
        EXPECT_EQ(entry.equipPos, RECORD_ITEM_SPECIAL) << entry.info.name;
    }
    EXPECT_EQ(names, expect);
    EXPECT_EQ(record.page1Count, 0);

    // A closed window saves nothing.
    for (Group& g : groups)
        *g.open = 0;
    Make();
    // The one entry left is the held item, which does not depend on any window being open.
    EXPECT_EQ(record.itemCount, 1);
}

// Offers more items than the record space can take. Making the record has to stop at an entry
// boundary: the size stays within the limit, the walk reaches all the entries counted, and each
// one unpacks with a valid item checksum, which a cut entry would not.
TEST_F(CharRecordTest, AFullRecordSpaceKeepsWholeEntriesOnly) {
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        InventoryWindow::page1[i] = MakeDenseItem(0x01020300, 100 + i, i);
        InventoryWindow::page2[i] = MakeDenseItem(0x01020300, 300 + i, i + 1);
    }
    WarehouseWindow::isOpen = 1;
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int i = 0; i < WAREHOUSE_PAGE_SLOTS; ++i)
            WarehouseWindow::items[page][i] = MakeDenseItem(0x02010100, 1000 + page * 100 + i, i);
    Make();
    EXPECT_LE(record.size, CHAR_RECORD_SIZE);
    EXPECT_EQ(record.size, CHAR_RECORD_ITEMS_OFFSET + record.packedBytes);
    // Page 1 fills the first 100 entries, so a count above 190 shows that packing went well into
    // page 2 before the space ran out.
    EXPECT_GT(record.itemCount, 190);
    const std::vector<sRECORD_ITEM> entries = Entries(record);
    ASSERT_EQ(static_cast<int>(entries.size()), record.itemCount);
    for (const sRECORD_ITEM& entry : entries)
        EXPECT_TRUE(VerifyItemChecksum(&entry.info));
    EXPECT_EQ(record.page1Count, 100);
}

// 20000 bytes become 8160 + 8160 + 3680. The record of 1800 bytes still goes out as one part
// although its count says 0. Only the size is set here, as the split depends on it and not on the
// items.
TEST_F(CharRecordTest, SplitsIntoPartsAsTheSizeAsks) {
    record = {};
    struct Case {
        int size;
        std::vector<int> lengths;
        int count;
    } cases[] = {{1800, {1800}, 0}, {8160, {8160}, 1}, {8161, {8160, 1}, 2}, {20000, {8160, 8160, 3680}, 3}};
    for (const Case& c : cases) {
        record.size = c.size;
        const std::vector<sRECORD_PART> parts = SplitRecord(record);
        ASSERT_EQ(parts.size(), c.lengths.size()) << c.size;
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].code, MSG_RECORD_DATA);
            EXPECT_EQ(parts[i].index, static_cast<int>(i));
            EXPECT_EQ(parts[i].count, c.count) << c.size;
            EXPECT_EQ(parts[i].length, c.lengths[i]) << c.size;
            // The 32 bytes on top of the data are the 20 of the part header and 12 of padding, and
            // the padding must be zero.
            EXPECT_EQ(parts[i].size, c.lengths[i] + 32);
            for (int p = 0; p < 12; ++p)
                EXPECT_EQ(parts[i].data[c.lengths[i] + p], 0);
        }
    }
}

TEST_F(CharRecordTest, ARecordWithNoLinkToGoOnIsNotReportedSent) {
    record = {};
    // An ordinary size, so the 0 returned comes from the missing link and not from an empty
    // record.
    record.size = 1800;
    EXPECT_EQ(SendCharRecord(&record, nullptr), 0);
}

TEST_F(CharRecordTest, ReassemblesOnceEveryPartIsPresentInAnyOrder) {
    for (int i = 0; i < 60; ++i)
        InventoryWindow::page1[i] = MakeDenseItem(0x01020300, 500 + i, i);
    Make();
    const std::vector<sRECORD_PART> parts = SplitRecord(record);
    // Fewer than three parts would make the reversed order below prove little; the 60 items are
    // there to reach that size.
    ASSERT_GE(parts.size(), 3u);
    BeginCharRecordRecv(&recv);
    // Feeds the parts from the last down to index 1 and keeps part 0 back. None of these may
    // complete the record, even though the final part comes first.
    for (size_t i = parts.size() - 1; i > 0; --i) {
        EXPECT_EQ(RecvCharRecordPart(&recv, &parts[i], parts[i].size), 0) << i;
        EXPECT_EQ(recv.lastPart, static_cast<int>(i));
    }
    EXPECT_EQ(RecvCharRecordPart(&recv, &parts[0], parts[0].size), 1);
    EXPECT_EQ(recv.record.code, 0u); // taken once
    // The comparison skips the first 8 bytes, the size and code words, because completing the
    // record clears the code. From the header on, the bytes must equal those sent.
    EXPECT_EQ(std::memcmp(&recv.record.header, &record.header, record.size - 8), 0);
    // A part arriving again after completion does not complete the record a second time.
    EXPECT_EQ(RecvCharRecordPart(&recv, &parts[1], parts[1].size), 0);
}

// A count of 0 still means one part to wait for, so the first arrival completes the record instead
// of leaving it waiting.
TEST_F(CharRecordTest, ASinglePartWithCountZeroCompletesAtOnce) {
    InventoryWindow::page1[0] = MakeItem(0x01020300, "Storm Axe", 11, 1);
    Make();
    const std::vector<sRECORD_PART> parts = SplitRecord(record);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].count, 0);
    BeginCharRecordRecv(&recv);
    EXPECT_EQ(RecvCharRecordPart(&recv, &parts[0], parts[0].size), 1);
}

TEST_F(CharRecordTest, HostilePartsLeaveTheBufferAlone) {
    Make();
    BeginCharRecordRecv(&recv);
    // Fills the buffer with a known pattern after the receive has begun, so that even one byte
    // written by a refused part shows up.
    std::memset(&recv.record, 0x3C, sizeof(recv.record));
    sRECORD_PART part = SplitRecord(record)[0];
    struct Case {
        const char* what;
        // The huge index tests the arithmetic: 0x40000000 x 8160 is a multiple of 2^32, so in 32
        // bits the offset would wrap to 0 and look like the first part. The last case ends at 13 x
        // 8160 + 6000 = 112080, past the 111376 bytes of the record.
        int index, length, messageSize;
    } cases[] = {
        {"index 14", 14, 100, 132},
        {"index 40 within the flags", 40, 100, 132},
        {"huge index", 0x40000000, 100, 132},
        {"length beyond the message", 0, 4000, 1000},
        {"length past a part", 0, 9000, 9032},
        {"past the record space", 13, 6000, 6032},
    };
    for (const Case& c : cases) {
        part.index = c.index;
        part.length = c.length;
        EXPECT_EQ(RecvCharRecordPart(&recv, &part, c.messageSize), 0) << c.what;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&recv.record);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(recv.record), [](uint8_t b) { return b == 0x3C; }));
    // A refused part must not be marked as received either, or a later set of good parts could
    // complete with a hole in it.
    EXPECT_TRUE(
        std::all_of(recv.received, recv.received + RECORD_PART_FLAGS, [](uint8_t b) { return b == 0; }));
    // A complete record whose code word is not intact never completes.
    part = SplitRecord(record)[0];
    // Byte 4 is where the record's code word begins, after the size word. The part itself is well
    // formed and is the only one expected, so it is the changed code alone that keeps the record
    // from completing.
    part.data[4] ^= 1;
    EXPECT_EQ(RecvCharRecordPart(&recv, &part, part.size), 0);
}

TEST_F(CharRecordTest, TheItemWalkStopsAtBrokenEntries) {
    InventoryWindow::page1[0] = MakeItem(0x01020300, "Storm Axe", 11, 1);
    InventoryWindow::page1[1] = MakeItem(0x02010100, "Plate", 12, 2);
    Make();
    int first = 0;
    ASSERT_TRUE(GetRecordItemEntry(&record, CHAR_RECORD_ITEMS_OFFSET, &first));
    const int second = CHAR_RECORD_ITEMS_OFFSET + first;
    // Each case spoils one thing around the second entry. A 0 in packedBytes or size means "leave
    // as made", and writeLength is separate because 0 is itself a length to test. An entry's
    // length includes its own 4 bytes, so 4 means no data. The packed total of 200000 is still
    // accepted here, since the entry itself lies inside the record space.
    struct Case {
        const char* what;
        bool writeLength;
        int32_t entryLength; // written over the second entry's length
        int32_t packedBytes, size;
        int offset;
        int found;
    } cases[] = {
        {"the entry as made", false, 0, 0, 0, second, 1},
        {"a zero length", true, 0, 0, 0, second, 0},
        {"a header-only entry", true, 4, 0, 0, second, 0},
        {"a negative length", true, -20, 0, 0, second, 0},
        {"a length past the packed total", true, 4000, 0, 0, second, 0},
        {"a packed total past the record space", false, 0, 200000, 200000, second, 1},
        {"a negative packed total", false, 0, -8, 0, second, 0},
        {"a record size shorter than the entries", false, 0, 0, second + 10, second, 0},
        {"an offset before the items", false, 0, 0, 0, 1000, 0},
        {"an offset at the end", false, 0, 0, 0, CHAR_RECORD_SIZE, 0},
    };
    for (const Case& c : cases) {
        // Works on a fresh copy, so the damage of one case does not reach the next.
        sCHAR_RECORD copy = record;
        if (c.writeLength) std::memcpy(reinterpret_cast<uint8_t*>(&copy) + second, &c.entryLength, 4);
        if (c.packedBytes) copy.packedBytes = c.packedBytes;
        if (c.size) copy.size = c.size;
        int length = -1;
        EXPECT_EQ(GetRecordItemEntry(&copy, c.offset, &length), c.found) << c.what;
    }
}

} // namespace
