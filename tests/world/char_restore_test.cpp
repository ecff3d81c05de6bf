/*
 * The tests pack client state into a character record, restore that record into the client's
 * globals and compare what comes back. Most go through the fixture: Make packs the present
 * globals, AddEntry appends stored items behind the packed ones, and Restore unpacks the result
 * over the same globals. The record is rebuilt by EmptyRecord or Make, so a test edits its fields
 * after that call and before Restore. The inventory pages, skill list, quest data and timers are
 * globals, so loops clear what an earlier case could have left there. The stat point test stands
 * apart and works on a local character structure.
 */
#include "record_fixture.h"

#include "screens/start_screen_glue.h"
#include "clan/web/clan_web_service.h"
#include "interface/quest_window.h"
#include "items/premium_item_times.h"
#include "net/chat_log.h"
#include "support/clan_web_service.h"
#include "support/guards.h"
#include "support/sample_character.h"
#include "support/stat_recalc_guard.h"
#include "support/test_paths.h"
#include "world/run_length.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace record_test;

// The upper 16 bits of a code are the item's kind and the lower bits tell items of that kind
// apart. The weapon check further down masks with 0xFFFF0000, so this code is of kind 0x01020000.
constexpr uint32_t AXE = 0x01020300;
constexpr uint32_t PLATE = 0x02010100;
constexpr uint32_t RING = 0x03040100;
constexpr uint32_t AMULET = 0x03010100;
constexpr uint32_t LIFE_POTION = 0x04020100; // row 0, grade 1
constexpr uint32_t MANA_POTION = 0x04010300; // row 1, grade 3

// GoogleTest builds a new fixture object for each test, so the record is not carried from one test
// to the next. It has no initialiser here: call Make or EmptyRecord before appending entries or
// setting its fields.
class CharRestoreTest : public RecordFixture {
  protected:
    testing_support::StatRecalcGuard stats;
    sCHAR_RECORD record;

    // Packs the globals as they stand at the call. A value set in a global beforehand gets into
    // the record; one set afterwards has to be written into the record's own fields.
    void Make() {
        MakeCharRecord(&record, &PlayerUnit->smCharInfo, InventoryWindow::page1, InventoryWindow::page2,
                       &HeldItem);
    }
    // Overwrites the client globals from the record. Passing null for the held item restores as a
    // client without a held-item record, which changes where held entries end up.
    void Restore(sITEM* held = &HeldItem) {
        RestoreCharRecord(&record, &PlayerUnit->smCharInfo, InventoryWindow::page1, InventoryWindow::page2,
                          held);
    }
    // Appends an entry to the record as the server could have stored it.
    void AddEntry(const sRECORD_ITEM& entry, bool page1) {
        // The first byte behind the packed area. With 120 packed bytes the new entry starts 120
        // bytes after the items offset.
        const int at = CHAR_RECORD_ITEMS_OFFSET + record.packedBytes;
        // EncodeRLE returns the bytes it wrote, so the packed length grows by the compressed size
        // of the entry and not by sizeof(entry).
        record.packedBytes += EncodeRLE(&entry, reinterpret_cast<uint8_t*>(&record) + at, sizeof(entry));
        record.itemCount++;
        // The page 1 count covers the leading entries of the one shared list, so page 1 entries
        // have to be added before page 2 entries. Two for page 1 and then one for page 2 give an
        // item count of 3 and a page 1 count of 2.
        if (page1) record.page1Count = record.itemCount;
        // The size always ends at the last packed byte, which also makes it the offset at which
        // the next entry will start.
        record.size = CHAR_RECORD_ITEMS_OFFSET + record.packedBytes;
    }
    // Builds the stored form of an item. Only the item's info is taken over; slot and equipment
    // position come from the arguments, and the coordinates are made up from the slot, so slot 4
    // lies at x 40, y 3. Slots outside the page are accepted on purpose, as one test stores -1 and
    // 100.
    static sRECORD_ITEM Entry(const sITEM& item, int slot, int equipPos = 0) {
        sRECORD_ITEM entry = {};
        entry.slot = slot;
        entry.x = 10 * slot;
        entry.y = 3;
        entry.equipPos = equipPos;
        entry.info = item.info;
        return entry;
    }
    // Clears only the first slot of page 1 before packing. The other slots and the rest of the
    // client state go into the record as they stand, which is how a test gets its own globals into
    // it.
    void EmptyRecord() {
        InventoryWindow::page1[0] = sITEM{};
        Make();
    }
    // Counts occupied slots over both pages; the held item is not included.
    int CountInUse() {
        int n = 0;
        for (const sITEM& item : InventoryWindow::page1)
            n += item.inUse != 0;
        for (const sITEM& item : InventoryWindow::page2)
            n += item.inUse != 0;
        return n;
    }
};

// A character with carried, worn and held items, skills, quests and flags is saved, sent in parts
// (taken in a shuffled order), reassembled and restored into a cleared client: it comes back equal.
// Its items lie where the inventory's rebuild keeps them; the held ring is put on by the rebuild.
TEST_F(CharRestoreTest, ACharacterSavedAndRestoredFromTheSameBytesIsEqual) {
    smUNITINFO& info = PlayerUnit->smCharInfo;
    info.recordMark = 1;   // written into every record
    info.infoRevision = 0; // cleared by every restore
    info.questCode = 5;    // free stat points
    // Forty items lie in rows of twelve, 22 pixels apart, starting at (23, 436). Item 13 is in
    // column 1 of row 1, at (45, 458). Their number makes the record too big for a single part,
    // which the check on the part count below relies on.
    for (int i = 0; i < 40; ++i) {
        InventoryWindow::page1[i] = MakeDenseItem(AXE, 1000 + i, i);
        InventoryWindow::page1[i].x = 23 + 22 * (i % 12);
        InventoryWindow::page1[i].y = 436 + 22 * (i / 12);
    }
    // The two claws in the hands, centred in their places.
    InventoryWindow::page1[0].equipPos = 1;
    InventoryWindow::page1[0].x = 585;
    InventoryWindow::page1[0].y = 456;
    InventoryWindow::page1[1].equipPos = 2;
    InventoryWindow::page1[1].x = 733;
    InventoryWindow::page1[1].y = 456;
    // Slots 40 to 59 stay empty, so slot 40 is the first free one and the place where the held
    // ring is expected later.
    InventoryWindow::page1[60] = MakeItem(LIFE_POTION, "Life", 2000, 0);
    InventoryWindow::page1[60].info.count = 12;
    InventoryWindow::page1[60].x = 221;
    InventoryWindow::page1[60].y = 546;
    InventoryWindow::page2[7] = MakeItem(PLATE, "Plate", 2001, 9);
    InventoryWindow::page2[7].x = 23;
    InventoryWindow::page2[7].y = 436;
    // Page 2 has its own item at equipment position 1, with the same coordinates as the one worn
    // on page 1. Both have to survive the restore side by side.
    InventoryWindow::page2[80] = MakeItem(AXE, "Spare Axe", 2002, 8);
    InventoryWindow::page2[80].equipPos = 1;
    InventoryWindow::page2[80].x = 585;
    InventoryWindow::page2[80].y = 456;
    HeldItem = MakeItem(RING, "Ring", 2003, 7);
    // What the rebuild weighs: the claws 10..49 each, 12 potions, the plate 19, the spare claw 18
    // and the ring 17 once it is worn; room for all of it.
    info.weightLimit = 2000;
    // The weights 10 to 49 add up to 1180, and the whole sum is 1246. The final comparison
    // includes the weight, so this has to be exactly what the rebuild arrives at.
    info.weight = 1180 + 12 + 19 + 18 + 17;
    // The restore recomputes the weight capacity: a weight premium keeps room for all of it.
    BuffStateValues.weightBonusTime = 1;
    BuffStateValues.weightBonus = 2000;
    // The values stay inside the ranges the restore holds rows to: keys run from 0 to 8 and hands
    // from 0 to 2. Anything beyond them would come back changed and could not be compared for
    // equality. The levels of rows 1 to 12 repeat 1, 2, 0 and add up to 12.
    for (int row = 1; row < PLAYER_SKILL_ROWS; ++row) {
        PlayerSkillList[row].nLevel = row <= 12 ? (row % 3) : 0;
        PlayerSkillList[row].nMastery = 100 * row;
        PlayerSkillList[row].nHotKey = row % 9;
        PlayerSkillList[row].nHotKeyHand = row % 3;
    }
    PlayerSkillList[0].nHotKey = 3;
    PlayerSkillList[0].nHotKeyHand = 1;
    SelectedLeftSkill = &PlayerSkillList[5];
    SelectedRightSkill = &PlayerSkillList[12];
    InterfaceMainBar::cameraMode = 2;
    for (int q = 0; q < 35; ++q)
        PushCompletedQuest(3000 + q);
    QuestChangeJob4 = {16, 1, 2, 3, 4, 0, 60, 600};
    QuestRewardFlags = 0x2;
    QuestRewardFlags2 = 0x200;
    LevelQuestFlags = 0x10000;
    ServerQuestValues[0] = 11;
    ServerQuestValues[1] = 12;
    GuidePet::kind = 2;
    GuidePet::on = 1;

    // Packing comes before the copies and the wiping below, since the record takes its content
    // from these very globals.
    Make();
    std::vector<sRECORD_PART> parts = SplitRecord(record);
    ASSERT_GE(parts.size(), 2u);
    // The fixed seed gives the same order on each run with a given standard library. Reassembly
    // therefore has to place a part by what the part says and not by when it arrives.
    std::shuffle(parts.begin(), parts.end(), std::mt19937(7));

    // What the client held, to compare with after the restore.
    const smUNITINFO savedInfo = info;
    // Copies are needed because the restore writes into the same arrays it is compared with.
    std::vector<sITEM> page1(InventoryWindow::page1, InventoryWindow::page1 + INVENTORY_PAGE_SLOTS);
    std::vector<sITEM> page2(InventoryWindow::page2, InventoryWindow::page2 + INVENTORY_PAGE_SLOTS);
    const sITEM held = HeldItem;
    // The held ring is taken in by the rebuild: worn on the first ring position, in the first free
    // slot.
    page1[40] = held;
    // Position 5 is held at index 4 of the equipment table, which is looked up again after the
    // restore.
    page1[40].equipPos = 5;
    page1[40].x = 357;
    page1[40].y = 439;
    std::vector<SkillRecord> skills(PlayerSkillList, PlayerSkillList + PLAYER_SKILL_ROWS);
    const sCOMPLETED_QUEST_RING ring = CompletedQuestRing;

    // A client that knows nothing of the character.
    std::memset(&info, 0x11, sizeof(info));
    std::memset(InventoryWindow::page1, 0x22, sizeof(InventoryWindow::page1));
    std::memset(InventoryWindow::page2, 0x33, sizeof(InventoryWindow::page2));
    HeldItem = sITEM{};
    for (int row = 1; row < PLAYER_SKILL_ROWS; ++row)
        PlayerSkillList[row].nLevel = PlayerSkillList[row].nMastery = PlayerSkillList[row].nHotKey = 0;
    SelectedLeftSkill = SelectedRightSkill = nullptr;
    CompletedQuestRing = {};
    QuestChangeJob4 = {};
    QuestRewardFlags = QuestRewardFlags2 = LevelQuestFlags = 0;
    ServerQuestValues[0] = ServerQuestValues[1] = 0;
    GuidePet::kind = GuidePet::on = 0;
    InterfaceMainBar::cameraMode = 0;

    sCHAR_RECORD_RECV& recv = CharRecordRecvBuffer;
    // The receive buffer is a global shared with other tests, so it is started afresh before the
    // first part goes in.
    BeginCharRecordRecv(&recv);
    // The results are summed because only the part that completes the record reports 1. A total of
    // 1 means that the record was finished exactly once, whichever part came last.
    int complete = 0;
    for (const sRECORD_PART& part : parts)
        complete += RecvCharRecordPart(&recv, &part, part.size);
    ASSERT_EQ(complete, 1);
    // Restores from the reassembled copy and not from the fixture's record, so splitting and
    // joining are part of what is compared.
    RestoreCharRecord(&recv.record, &info, InventoryWindow::page1, InventoryWindow::page2, &HeldItem);

    // The values the stat recomputation derives are recomputed by the restore, not restored.
    smUNITINFO expected = savedInfo;
    // This takes over the stretch of fields from hitPercent up to, but not including, weight. It
    // depends on the order of the fields in the structure: a field moved into the stretch is no
    // longer checked, while weight itself still is.
    std::memcpy(&expected.hitPercent, &info.hitPercent,
                offsetof(smUNITINFO, weight) - offsetof(smUNITINFO, hitPercent));
    expected.weightLimit = info.weightLimit;
    std::memcpy(expected.resist, info.resist, sizeof info.resist);
    expected.lifeMax = info.lifeMax;
    expected.manaMax = info.manaMax;
    expected.staminaMax = info.staminaMax;
    expected.lifeRegen = info.lifeRegen;
    expected.manaRegen = info.manaRegen;
    expected.staminaRegen = info.staminaRegen;
    expected.potionCapacity = info.potionCapacity;
    // With the derived fields made equal, the comparison covers each remaining byte of the
    // structure, so a newly added field is checked without being named here.
    EXPECT_EQ(std::memcmp(&info, &expected, sizeof(info)), 0);
    // Two empty slots count as equal whatever bytes they still hold. Occupied ones must agree in
    // position, equipment place and the full item information.
    auto sameItem = [](const sITEM& a, const sITEM& b) {
        return a.inUse == b.inUse && (!a.inUse || (a.x == b.x && a.y == b.y && a.equipPos == b.equipPos &&
                                                   !std::memcmp(&a.info, &b.info, sizeof(sITEMINFO))));
    };
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        EXPECT_TRUE(sameItem(InventoryWindow::page1[i], page1[i])) << "page 1 slot " << i;
        EXPECT_TRUE(sameItem(InventoryWindow::page2[i], page2[i])) << "page 2 slot " << i;
    }
    // The hand is empty because the rebuild has put the ring on.
    EXPECT_EQ(HeldItem.inUse, 0);
    // The table is indexed by equipment position minus 1 and stores the slot plus 1: position 5 is
    // index 4, and slot 40 is stored as 41.
    EXPECT_EQ(EquipSlotTable[4].itemIndex, 41);
    for (int row = 0; row < PLAYER_SKILL_ROWS; ++row) {
        EXPECT_EQ(PlayerSkillList[row].nLevel, skills[row].nLevel) << row;
        EXPECT_EQ(PlayerSkillList[row].nMastery, skills[row].nMastery) << row;
        EXPECT_EQ(PlayerSkillList[row].nHotKey, skills[row].nHotKey) << row;
        EXPECT_EQ(PlayerSkillList[row].nHotKeyHand, skills[row].nHotKeyHand) << row;
        // Row 0, the normal attack, is rebuilt from its template when the inventory reloads.
        if (row) {
            EXPECT_EQ(PlayerSkillList[row].nShownSlot, row + 1) << row;
        }
    }
    // The record cannot hold pointers, so the button skills come back as row numbers and have to
    // point into the live skill list again.
    EXPECT_EQ(SelectedLeftSkill, &PlayerSkillList[5]);
    EXPECT_EQ(SelectedRightSkill, &PlayerSkillList[12]);
    EXPECT_EQ(std::memcmp(&CompletedQuestRing, &ring, sizeof(ring)), 0);
    EXPECT_EQ(QuestChangeJob4.id, 16);
    EXPECT_EQ(QuestChangeJob4.timerTotal, 600);
    EXPECT_EQ(QuestRewardFlags, 0x2);
    EXPECT_EQ(QuestRewardFlags2, 0x200);
    EXPECT_EQ(LevelQuestFlags, 0x10000);
    EXPECT_EQ(ServerQuestValues[1], 12);
    EXPECT_EQ(GuidePet::kind, 2);
    EXPECT_EQ(GuidePet::on, 1);
    EXPECT_EQ(InterfaceMainBar::cameraMode, 2);
    EXPECT_EQ(RestoredDuplicateCount, 0);
}

// The scripted peer program's sample character comes back as the Fighter it describes: his level,
// his axe in the weapon hand and the rest of his items worn or carried, Raving and Roar at their
// levels on their keys and buttons.
TEST_F(CharRestoreTest, TheScriptedPeersSampleCharacterRestoresWithHisSkills) {
    // The parts arrive as plain byte buffers, as they would come from the network. Each is
    // therefore viewed as a record part and passed with its own byte count.
    const net_test::PeerReplies parts = net_test::MakeSampleRecordParts();
    ASSERT_FALSE(parts.empty());
    sCHAR_RECORD_RECV& recv = CharRecordRecvBuffer;
    BeginCharRecordRecv(&recv);
    int complete = 0;
    for (const std::vector<BYTE>& part : parts)
        complete += RecvCharRecordPart(&recv, reinterpret_cast<const sRECORD_PART*>(part.data()),
                                       static_cast<int>(part.size()));
    ASSERT_EQ(complete, 1);
    // A client that has built no list yet: the restore builds the Fighter's.
    std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
    smUNITINFO& info = PlayerUnit->smCharInfo;
    RestoreCharRecord(&recv.record, &info, InventoryWindow::page1, InventoryWindow::page2, &HeldItem);

    EXPECT_STREQ(info.szName, net_test::SampleCharacterName());
    EXPECT_EQ(info.classCode, 1);
    EXPECT_EQ(info.level, net_test::SAMPLE_LEVEL);
    EXPECT_EQ(info.kind, UNIT_KIND_PLAYER);
    const sITEM& axe = InventoryWindow::page1[0];
    EXPECT_EQ(axe.inUse, 1);
    EXPECT_EQ(axe.equipPos, 1);
    // The mask leaves the item's kind and drops the bits that tell items of one kind apart.
    EXPECT_EQ(axe.info.code & 0xFFFF0000u, 0x01010000u) << "an axe, which Raving takes";
    EXPECT_EQ(EquipSlotTable[0].itemIndex, 1) << "worn after the inventory's rebuild";
    EXPECT_EQ(InventoryWindow::page1[1].equipPos, 3) << "the jerkin";
    // Index 2 is equipment position 3 and the stored 2 is slot 1, the jerkin checked just above.
    EXPECT_EQ(EquipSlotTable[2].itemIndex, 2);
    EXPECT_EQ(EquipSlotTable[10].itemIndex, 4) << "the tonics on the belt";
    const sITEM& bow = InventoryWindow::page1[4];
    EXPECT_EQ(bow.equipPos, 0);
    EXPECT_EQ(bow.x, 23) << "carried in the bag";
    EXPECT_EQ(info.money, 2500);
    // The weights add up to 91. Carried items count as well as worn ones, and the rebuild has to
    // reach the same sum.
    EXPECT_EQ(info.weight, 28 + 24 + 2 + 10 + 20 + 1 + 1 + 5)
        << "the orb, the scroll and five mana tonics too";
    const SkillRecord& raving = PlayerSkillList[net_test::SAMPLE_RAVING_ROW];
    const SkillRecord& roar = PlayerSkillList[net_test::SAMPLE_ROAR_ROW];
    // The list was zeroed before the restore, so finding the skill codes here shows that the
    // restore built the class's rows and did more than fill in levels.
    EXPECT_EQ(raving.dwCode, 0x02010003u);
    EXPECT_EQ(roar.dwCode, 0x02020003u);
    EXPECT_EQ(raving.nLevel, net_test::SAMPLE_SKILL_LEVEL);
    EXPECT_EQ(roar.nLevel, net_test::SAMPLE_SKILL_LEVEL) << "within the points of his level";
    EXPECT_EQ(raving.nHotKey, 1);
    EXPECT_EQ(raving.nHotKeyHand, 1);
    EXPECT_EQ(roar.nHotKey, 2);
    EXPECT_EQ(roar.nHotKeyHand, 2);
    EXPECT_EQ(SelectedLeftSkill, &raving);
    EXPECT_EQ(SelectedRightSkill, &roar);
    EXPECT_EQ(RestoredDuplicateCount, 0);
}

// The peer offers the same body as a character of every class, so that each class's skills can
// be tried: the class comes back with its own skills learned and two of them, each taking the
// class's weapon, on the buttons.
TEST_F(CharRestoreTest, TheScriptedPeersSampleCharacterRestoresAsEveryClass) {
    // Class 1 has its own test above, so the loop starts at 2. The classes share one process and
    // the same globals, and each restore runs over what the class before it left behind.
    for (int cls = 2; cls <= net_test::SAMPLE_CLASSES; ++cls) {
        SCOPED_TRACE(cls);
        const net_test::PeerReplies parts = net_test::MakeClassSampleRecordParts(cls);
        ASSERT_FALSE(parts.empty());
        sCHAR_RECORD_RECV& recv = CharRecordRecvBuffer;
        BeginCharRecordRecv(&recv);
        int complete = 0;
        for (const std::vector<BYTE>& part : parts)
            complete += RecvCharRecordPart(&recv, reinterpret_cast<const sRECORD_PART*>(part.data()),
                                           static_cast<int>(part.size()));
        ASSERT_EQ(complete, 1);
        // Zeroing the list keeps the rows of the class before from being taken for those of this
        // one.
        std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
        smUNITINFO& info = PlayerUnit->smCharInfo;
        RestoreCharRecord(&recv.record, &info, InventoryWindow::page1, InventoryWindow::page2, &HeldItem);
        EXPECT_EQ(info.classCode, cls);
        // Both pointers are followed below, so a null one has to end the test here and not merely
        // be reported.
        ASSERT_NE(SelectedLeftSkill, nullptr);
        ASSERT_NE(SelectedRightSkill, nullptr);
        // Each button's skill takes the weapon the class comes with: a skill naming weapon kinds
        // runs only with one of them in the weapon hand.
        uint32_t weaponKind = 0;
        int weaponRange = 0;
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (InventoryWindow::page1[i].inUse && InventoryWindow::page1[i].equipPos == 1) {
                weaponKind = InventoryWindow::page1[i].itemCode & 0xFFFF0000u;
                weaponRange = InventoryWindow::page1[i].info.range;
            }
        EXPECT_NE(weaponKind, 0u);
        // A bow without its shooting range reaches nothing: the Archer never gets to shoot.
        if (weaponKind == 0x01060000u) {
            EXPECT_GT(weaponRange, 0);
        }
        for (const SkillRecord* button : {SelectedLeftSkill, SelectedRightSkill}) {
            SCOPED_TRACE(button->Def.szName);
            EXPECT_GT(button->nLevel, 0);
            const uint32_t* kinds = button->Def.dwWeaponKinds;
            // A first entry of 0 means the skill is not tied to a weapon kind. Otherwise the list
            // ends at its first 0 or after SKILL_WEAPON_KINDS entries, and a full list has no
            // closing 0, hence both bounds in the loop.
            bool takes = kinds[0] == 0;
            for (int i = 0; i < SKILL_WEAPON_KINDS && kinds[i] && !takes; ++i)
                takes = kinds[i] == weaponKind;
            EXPECT_TRUE(takes);
        }
        EXPECT_NE(SelectedLeftSkill, SelectedRightSkill);
        EXPECT_EQ(SelectedLeftSkill->Def.dwFlags, SKILL_FLAG_EITHER) << "the left button takes it";
        EXPECT_GT(PlayerSkillList[20].nLevel, 0) << "the last tier is within his points too";
    }
}

// The data folder's sample character, as his record lies on the sample server's disk, comes back
// with what he carries and with his class's mana: an item whose checksum fails is left out (and the
// next save loses it), and a record without the class's mana kind leaves him none at all.
TEST_F(CharRestoreTest, TheDataFoldersSampleCharacterRestoresWithHisItemsAndMana) {
    const std::string path = std::string(GAME_DATA_DIR) + "/DataServer/userdata/138/Orrin.dat";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    // Zeroed first because the file may be shorter than the structure, and the bytes it does not
    // fill must not be left to chance.
    sCHAR_RECORD sample = {};
    const size_t read = std::fread(&sample, 1, sizeof sample, file);
    std::fclose(file);
    // A stored record only has to reach the place where its items start. The packed items behind
    // it vary in length, so a full structure is not demanded.
    ASSERT_GE(read, static_cast<size_t>(CHAR_RECORD_ITEMS_OFFSET));
    ASSERT_EQ(sample.itemCount, 2);
    smUNITINFO& info = PlayerUnit->smCharInfo;
    RestoreCharRecord(&sample, &info, InventoryWindow::page1, InventoryWindow::page2, &HeldItem);
    EXPECT_STREQ(info.szName, "Orrin");
    // The record names two items, so a count of 2 means neither was rejected on the way in.
    EXPECT_EQ(CountInUse(), 2) << "the sword and the shield";
    EXPECT_GT(info.manaMax, 0);
}

// The character list names the same class: the client builds its skill list for the class the
// list names, before the record comes.
TEST_F(CharRestoreTest, TheScriptedPeersCharacterListNamesTheOfferedClass) {
    constexpr size_t JOB_AT = 44 + 160; // the first entry's job word
    // The first number is the class asked for, the second the one the list must name. Classes 1, 7
    // and 11 are taken as they are, while 0, 12 and -3 lie outside the offered classes and fall
    // back to 1.
    const int cases[][2] = {{1, 1}, {7, 7}, {11, 11}, {0, 1}, {12, 1}, {-3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        const std::vector<BYTE> list = net_test::MakeSampleCharList("account", c[0]);
        ASSERT_GE(list.size(), JOB_AT + 4);
        int32_t job = 0;
        // Copied out byte by byte, since the offset into the list need not be aligned for a 32-bit
        // read.
        std::memcpy(&job, list.data() + JOB_AT, sizeof job);
        EXPECT_EQ(job, c[1]);
    }
}

TEST_F(CharRestoreTest, ItemsFailingATestAreLeftOutAndTheRestStays) {
    // Setting the clock's tick to the present game tick pins the server time, so the ages below
    // count back from this value.
    ServerClockTime = 1700000000;
    ServerClockTick = GameClock;
    EmptyRecord();
    sITEM kept = MakeItem(AXE, "Kept Axe", 10, 1);
    sITEM dropped = MakeItem(AXE, "Dropped Axe", 11, 2);
    // The drop list names an item by code, serial and checksum together. The item is otherwise
    // intact, so the list alone is what keeps it out.
    record.dropList[0] = {dropped.info.code, dropped.info.serial, dropped.info.checksum};
    record.dropCount = 1;
    sITEM altered = MakeItem(PLATE, "Altered", 12, 3);
    // The item changes after its checksum was made, so the two no longer agree.
    altered.info.defence += 1;
    // The record lets an unverified item through at equipment position 2; the inventory's rebuild
    // drops it, as its checksum fails.
    sITEM alteredWorn = altered;
    sITEM unstamped = MakeItem(RING, "Unstamped", 0, 4);
    unstamped.info.serial = 0;
    sITEM noName = MakeItem(RING, "", 0, 5);
    noName.info.serial = 0;
    noName.info.checksum = GetItemChecksum(&noName.info, 0);
    sITEM booster = MakeItem(0x080A1500, "Booster", 13, 6);
    sITEM expired = MakeItem(0x02023200, "Hour Cloak", 14, 7);
    expired.info.createdTime = ServerClockTime - 4000;
    // The creation time was changed above, so the checksum is made anew; otherwise the item would
    // be left out for its checksum and not for its age. The two cloaks differ in age alone, 4000
    // seconds against 100, which puts the limit somewhere between the two.
    expired.info.checksum = GetItemChecksum(&expired.info, 14);
    sITEM fresh = MakeItem(0x02023200, "Fresh Cloak", 15, 8);
    fresh.info.createdTime = ServerClockTime - 100;
    fresh.info.checksum = GetItemChecksum(&fresh.info, 15);
    // This flag in the record keeps the booster item out. It has to be set after EmptyRecord,
    // which packs the record anew.
    record.game.noBoosterRestore = 1;
    struct Case {
        const sITEM* item;
        int equipPos;
        bool restored;
    } cases[] = {{&kept, 0, true},         {&dropped, 0, false},   {&altered, 0, false},
                 {&alteredWorn, 2, false}, {&unstamped, 0, false}, {&noName, 0, true},
                 {&booster, 0, false},     {&expired, 0, false},   {&fresh, 0, true}};
    // The slot follows the order of the cases, so the second loop finds an item again just by
    // counting along.
    int slot = 0;
    for (const Case& c : cases)
        AddEntry(Entry(*c.item, slot++, c.equipPos), true);
    Restore();
    slot = 0;
    for (const Case& c : cases) {
        const sITEM& got = InventoryWindow::page1[slot++];
        EXPECT_EQ(got.inUse != 0, c.restored) << c.item->info.name << " " << c.item->info.code;
        if (c.restored) {
            EXPECT_EQ(got.info.serial, c.item->info.serial);
        }
    }
}

TEST_F(CharRestoreTest, ExpiredItemsAreNamedInTheChatLogEvenWhenAlreadyRejected) {
    testing_support::ScopedBytes<smCHAT_LOG_RING> chatGuard(ChatLogRing);
    testing_support::ScopedValue<int> showGuard(ChatShowCounter);
    ServerClockTime = 1700000000;
    ServerClockTick = GameClock;
    EmptyRecord();
    // Makes an item of a timed kind that is the given number of seconds old. The checksum comes
    // last because it has to match the changed creation time.
    auto timed = [&](const char* name, int serial, DWORD age) {
        sITEM item = MakeItem(0x02023200, name, serial, 0);
        item.info.createdTime = ServerClockTime - age;
        item.info.checksum = GetItemChecksum(&item.info, serial);
        return item;
    };
    const sITEM old = timed("Hour Cloak", 14, 4000);
    const sITEM listed = timed("Old Cape", 15, 4000); // on the drop list as well
    const sITEM fresh = timed("Fresh Cloak", 16, 100);
    // This item has two reasons to be left out, the drop list and its age. It must still be named
    // in the chat log as expired.
    record.dropList[0] = {listed.info.code, listed.info.serial, listed.info.checksum};
    record.dropCount = 1;
    AddEntry(Entry(old, 0), true);
    AddEntry(Entry(listed, 1), true);
    AddEntry(Entry(fresh, 2), true);
    // Cleared right before the restore, so the lines found afterwards are the ones the restore
    // wrote.
    std::memset(static_cast<void*>(&ChatLogRing), 0, sizeof ChatLogRing);
    Restore();
    std::vector<std::string> lines;
    // The second bound keeps the reading inside the ring's array should the write counter be
    // larger.
    for (int i = 0; i < ChatLogRing.writeCount && i < CHAT_LOG_LINES; ++i)
        lines.emplace_back(ChatLogRing.lines[i].text);
    // The line's bytes as the game holds them (the accents as combining marks).
    const std::string before = "Món đồ đã bị xoá ( ", after = " ) vượt quá thời hạn sử dụng cho phép";
    const std::vector<std::string> expected = {before + "Hour Cloak" + after, before + "Old Cape" + after};
    // Comparing the whole list fixes the order of the entries, one line for each expired item, and
    // that the fresh cloak is not mentioned.
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(ChatLogRing.lines[0].type, 0);
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 0);
    EXPECT_EQ(InventoryWindow::page1[1].inUse, 0);
    EXPECT_EQ(InventoryWindow::page1[2].inUse, 1);
}

TEST_F(CharRestoreTest, TheTwelvePotionCodesEachHaveTheirAllowance) {
    EmptyRecord();
    // The table is valid only when the marker and its copy agree and are not 0; the marker cases
    // at the end go through the combinations.
    record.game.potionMarker = record.game.potionMarkerCopy = 3;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            record.game.potionAllowance[row][column] = static_cast<int16_t>(10 * row + column + 1);
    record.game.potionAllowance[2][3] = -7; // read sign-extended
    ASSERT_EQ(RestorePotionAllowance(&record.game), 1);
    // The kind picks the row (0x0402 is row 0, 0x0401 row 1, 0x0403 row 2) and the grade in the
    // next byte, 1 to 4, the column. So 0x04010300 is row 1, column 2, which was filled with 10 +
    // 2 + 1 = 13. A fifth grade, a grade of 0, a non-zero low byte or another kind is none of the
    // twelve and gives 0.
    const struct {
        uint32_t code;
        int allowance; // 0: not one of the twelve
    } cases[] = {
        {0x04020100, 1},  {0x04020200, 2},  {0x04020300, 3},  {0x04020400, 4},  // row 0
        {0x04010100, 11}, {0x04010200, 12}, {0x04010300, 13}, {0x04010400, 14}, // row 1
        {0x04030100, 21}, {0x04030200, 22}, {0x04030300, 23}, {0x04030400, -7}, // row 2
        {0x04040100, 0},  {0x04020500, 0},  {0x04020000, 0},  {0x04020101, 0},  {0x02020100, 0},
    };
    // A delta of 0 reads the allowance without changing it.
    for (const auto& c : cases)
        EXPECT_EQ(ConsumePotionAllowance(c.code, 0), c.allowance) << std::hex << c.code;
    // The new value is kept and may go below 0: 13 - 20 = -7, and the next call starts from there,
    // -7 + 2 = -5.
    EXPECT_EQ(ConsumePotionAllowance(0x04010300, -20), -7) << "the delta is added";
    EXPECT_EQ(ConsumePotionAllowance(0x04010300, 2), -5);

    const struct {
        int16_t marker, copy;
        int loaded;
    } markers[] = {{3, 3, 1}, {0, 0, 0}, {3, 4, 0}, {-1, -1, 1}};
    // The table loaded before still had an allowance of 1 for this code. Reading 0 after a refused
    // load shows that old allowances do not live on.
    for (const auto& m : markers) {
        record.game.potionMarker = m.marker;
        record.game.potionMarkerCopy = m.copy;
        EXPECT_EQ(RestorePotionAllowance(&record.game), m.loaded) << m.marker << "/" << m.copy;
        EXPECT_EQ(ConsumePotionAllowance(0x04020100, 0), m.loaded ? 1 : 0) << m.marker << "/" << m.copy;
    }
}

TEST_F(CharRestoreTest, PotionsAreCutToTheAllowance) {
    EmptyRecord();
    record.game.potionMarker = record.game.potionMarkerCopy = 9;
    record.game.potionAllowance[0][0] = 20; // life potions of grade 1
    record.game.potionAllowance[1][2] = 5;  // mana potions of grade 3
    struct Case {
        uint32_t code;
        int count;
        int restoredCount; // 0: left out
    } cases[] = {
        {LIFE_POTION, 30, 20},                      // the allowance of 20 leaves 20
        {LIFE_POTION, 10, 0},                       // nothing left for a second stack
        {MANA_POTION, 4, 4},   {MANA_POTION, 0, 0}, // an empty stack
        {MANA_POTION, -3, 0},                       // a negative count
        {0x04030400, 7, 0},                         // an allowance of 0 cuts the stack to nothing
    };
    // The entries are taken in order and draw on one allowance per code, so their order decides
    // the outcome. The first life stack is cut from 30 to 20 and uses up the allowance, which
    // leaves nothing for the 10 after it.
    int slot = 0;
    for (const Case& c : cases) {
        sITEM potion = MakeItem(c.code, "Potion", 90 + slot, 0);
        potion.info.count = c.count;
        potion.info.checksum = GetItemChecksum(&potion.info, potion.info.serial);
        AddEntry(Entry(potion, slot++), true);
    }
    Restore();
    for (int i = 0; i < static_cast<int>(sizeof(cases) / sizeof(cases[0])); ++i) {
        const sITEM& got = InventoryWindow::page1[i];
        EXPECT_EQ(got.inUse != 0, cases[i].restoredCount > 0) << i;
        if (got.inUse) {
            EXPECT_EQ(got.info.count, cases[i].restoredCount) << i;
        }
    }
    // Without a valid table (marker copies differ) the stacks stay whole.
    EmptyRecord();
    record.game.potionMarker = 9;
    record.game.potionMarkerCopy = 8;
    sITEM potion = MakeItem(LIFE_POTION, "Potion", 99, 0);
    potion.info.count = 300;
    AddEntry(Entry(potion, 0), true);
    Restore();
    EXPECT_EQ(InventoryWindow::page1[0].info.count, 300);
    // With no valid table the call gives 0 and not -1, so nothing is taken off.
    EXPECT_EQ(ConsumePotionAllowance(LIFE_POTION, -1), 0);
}

TEST_F(CharRestoreTest, DuplicatesAreRestoredOnceAndCounted) {
    EmptyRecord();
    const sITEM axe = MakeItem(AXE, "Storm Axe", 50, 1);
    const sITEM potion = [] {
        sITEM p = MakeItem(MANA_POTION, "Mana", 51, 0);
        p.info.count = 5; // the count is not in the checksum
        return p;
    }();
    // The same axe is stored three times, twice on page 1 and once on page 2. The first is kept
    // and the other two are dropped and counted, so the search for duplicates spans both pages.
    // The potions share code and serial too, but do not count.
    AddEntry(Entry(axe, 0), true);
    AddEntry(Entry(axe, 1), true);
    AddEntry(Entry(potion, 2), true); // the same potion twice is a stack of its own
    AddEntry(Entry(potion, 3), true);
    AddEntry(Entry(axe, 4), false);
    Restore();
    EXPECT_EQ(RestoredDuplicateCount, 2);
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 1);
    EXPECT_EQ(InventoryWindow::page1[1].inUse, 0);
    EXPECT_EQ(InventoryWindow::page1[2].inUse, 1);
    EXPECT_EQ(InventoryWindow::page1[3].inUse, 1);
    EXPECT_EQ(InventoryWindow::page2[4].inUse, 0);
}

TEST_F(CharRestoreTest, EntriesNamingNoSlotOrBrokenAreLeftOut) {
    EmptyRecord();
    // The slots of a page run from 0 to 99. The entries for -1 and 100 fall just outside and are
    // left out, while 99 is the last one that is kept.
    AddEntry(Entry(MakeItem(AXE, "A", 60, 1), -1), true);
    AddEntry(Entry(MakeItem(AXE, "B", 61, 2), 100), true);
    AddEntry(Entry(MakeItem(AXE, "C", 62, 3), 99), true);
    AddEntry(Entry(MakeItem(AXE, "D", 63, 4), 5), false);
    Restore();
    EXPECT_EQ(CountInUse(), 2);
    EXPECT_EQ(InventoryWindow::page1[99].inUse, 1);
    EXPECT_EQ(InventoryWindow::page2[5].inUse, 1);

    // An entry whose stored length would not move the walk, or that runs past the packed area,
    // ends the walk: what came before stays.
    for (int32_t broken : {0, 4, -1, 0x7FFFFFFF}) {
        EmptyRecord();
        AddEntry(Entry(MakeItem(AXE, "First", 70, 1), 1), true);
        // The size is read before the second entry is added, so it is the offset of that entry's
        // first byte, where its stored length lies.
        const int second = record.size;
        AddEntry(Entry(MakeItem(AXE, "Second", 71, 2), 2), true);
        // Overwrites the 4-byte length at the front of the second entry and leaves its packed data
        // alone.
        std::memcpy(reinterpret_cast<uint8_t*>(&record) + second, &broken, 4);
        // The item count promises far more entries than there are, so it cannot be what ends the
        // walk. The broken length has to do it.
        record.itemCount = 1000000;
        Restore();
        EXPECT_EQ(InventoryWindow::page1[1].inUse, 1) << broken;
        EXPECT_EQ(InventoryWindow::page1[2].inUse, 0) << broken;
    }
}

TEST_F(CharRestoreTest, ASecondHeldItemGoesToAFreeBagSlot) {
    EmptyRecord();
    AddEntry(Entry(MakeItem(AXE, "Bag Axe", 80, 1), 0), true);
    // Too heavy for the weight capacity the restore recomputes: the rebuild cannot put them away
    // (worn or in the bag), so where they end is the restore's own choice.
    auto heavy = [](sITEM item) {
        item.info.weight = 30000;
        item.info.checksum = GetItemChecksum(&item.info, item.info.serial);
        return item;
    };
    const sITEM first = heavy(MakeItem(RING, "Held Ring", 81, 2));
    const sITEM second = heavy(MakeItem(AMULET, "Held Amulet", 82, 3));
    const sITEM third = heavy(MakeItem(PLATE, "Held Plate", 83, 4));
    // This equipment position marks an entry as held. Its slot number 0 plays no part, since that
    // slot belongs to the bag axe.
    AddEntry(Entry(first, 0, RECORD_ITEM_SPECIAL), false);
    AddEntry(Entry(second, 0, RECORD_ITEM_SPECIAL), false);
    Restore();
    EXPECT_EQ(HeldItem.inUse, 1);
    EXPECT_EQ(HeldItem.info.serial, 81);
    // The mark is not kept: once in the hand or in the bag the item has equipment position 0.
    EXPECT_EQ(HeldItem.equipPos, 0);
    EXPECT_EQ(InventoryWindow::page1[1].info.serial, 82) << "the first free bag slot";
    EXPECT_EQ(InventoryWindow::page1[1].equipPos, 0);
    EXPECT_EQ(InventoryWindow::page1[0].info.serial, 80);

    // Without a held-item record the first goes to the last slot of page 2, the next to the bag.
    AddEntry(Entry(third, 0, RECORD_ITEM_SPECIAL), false);
    // Emptied so that the check below can tell that a restore without a held-item record leaves
    // this global alone.
    HeldItem = sITEM{};
    Restore(nullptr);
    EXPECT_EQ(HeldItem.inUse, 0);
    EXPECT_EQ(InventoryWindow::page2[99].info.serial, 81);
    EXPECT_EQ(InventoryWindow::page1[1].info.serial, 82);
    EXPECT_EQ(InventoryWindow::page1[2].info.serial, 83);
}

TEST_F(CharRestoreTest, ButtonSkillWordsNameRowsByTheirPositionPlusOne) {
    // A word names the row two below it: 3 is row 1, 7 is row 5 and 22 is row 20. Words 0 and 1
    // would fall below the first row, and 23 and 0xFFFF lie past the last. They give row 0, the
    // basic attack, so a button is never left without a skill.
    struct Case {
        int word;
        int row; // the row the skill becomes
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {7, 5}, {22, 20}, {23, 0}, {0xFFFF, 0}};
    for (const Case& c : cases) {
        EmptyRecord();
        record.game.skills.leftSkill = static_cast<uint16_t>(c.word);
        record.game.skills.rightSkill = static_cast<uint16_t>(c.word);
        Restore();
        EXPECT_EQ(SelectedLeftSkill, &PlayerSkillList[c.row]) << c.word;
        EXPECT_EQ(SelectedRightSkill, &PlayerSkillList[c.row]) << c.word;
    }
}

TEST_F(CharRestoreTest, SkillLevelsBeyondTheAllowanceAreCleared) {
    // Rows 1 to 12 may use (level - 8) / 2 points and rows 13 to 20 (level - 58) / 2, rounded
    // down, plus points from quest flags. Level 31 gives 11, and 9 in use leave 2 free. At level
    // 110 the upper rows have 26 points and the two flags add 5, so 31 passes and 32 clears them.
    // The two groups are judged apart, and a cleared group shows 0 free points.
    struct Case {
        int level;
        int lower, upper; // level sums of rows 1..12 and 13..20
        int flags, upperFlags;
        int free0, free1; // free points after the restore
        bool lowerCleared, upperCleared;
    } cases[] = {
        {9, 3, 0, 0, 0, 0, 0, false, false},   // below level 10 nothing is counted
        {30, 11, 0, 0, 0, 0, 0, false, false}, // (30 - 8) / 2 = 11
        {30, 12, 0, 0, 0, 0, 0, true, false},
        {31, 9, 0, 0, 0, 2, 0, false, false},
        {60, 25, 1, 0, 0, 1, 0, false, false}, // (60 - 58) / 2 = 1 upper point
        {60, 25, 2, 0, 0, 1, 0, false, true},
        {80, 36, 0, 0xE, 0, 4, 11, false, false}, // 4 quest points for 0x2, 0x4 and 0x8
        {110, 51, 31, 0, 0x1010000, 0, 0, false, false},
        {110, 51, 32, 0, 0x1010000, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        EmptyRecord();
        PlayerSkillList[0].nLevel = 0; // row 0 always gets level 1
        // Set in the client and in the record, because the record was packed before the level of
        // this case was known.
        PlayerUnit->smCharInfo.level = c.level;
        record.info.level = c.level;
        record.game.questRewardFlags = c.flags;
        record.game.levelQuestFlags = c.upperFlags;
        record.game.skills.level[0] = 1;
        // Fills row after row with at most 10 levels, the cap for one row. A sum of 36 becomes 10,
        // 10, 10, 6 and zeros.
        for (int row = 1, left = c.lower; row <= 12; ++row, left -= std::min(left, 10))
            record.game.skills.level[row] = static_cast<uint8_t>(std::min(left, 10));
        for (int row = 13, left = c.upper; row <= 20; ++row, left -= std::min(left, 10))
            record.game.skills.level[row] = static_cast<uint8_t>(std::min(left, 10));
        for (int row = 0; row <= 20; ++row)
            record.game.skills.mastery[row] = 100;
        Restore();
        int lower = 0, upper = 0;
        for (int row = 1; row <= 12; ++row)
            lower += PlayerSkillList[row].nLevel;
        for (int row = 13; row <= 20; ++row)
            upper += PlayerSkillList[row].nLevel;
        const std::string what = "level " + std::to_string(c.level) + " sums " + std::to_string(c.lower) +
                                 "/" + std::to_string(c.upper);
        EXPECT_EQ(lower, c.lowerCleared ? 0 : c.lower) << what;
        EXPECT_EQ(upper, c.upperCleared ? 0 : c.upper) << what;
        EXPECT_EQ(PlayerSkillList[0].nLevel, 1) << what; // the basic attack is never cleared
        EXPECT_EQ(PlayerSkillList[0].nShownSlot, 1) << what;
        // Row 12 has level 0 in these cases, since even 51 points reach only row 6. Its mastery
        // still goes when its group is cleared, and stays at 100 when it is not, so clearing works
        // by group and not by the level of a row.
        EXPECT_EQ(PlayerSkillList[12].nMastery, c.lowerCleared ? 0 : 100) << what;
        EXPECT_EQ(PlayerSkillList[13].nMastery, c.upperCleared ? 0 : 100) << what;
        EXPECT_EQ(SkillWindow::freePoints[0], c.free0) << what;
        EXPECT_EQ(SkillWindow::freePoints[1], c.free1) << what;
    }
}

TEST_F(CharRestoreTest, ABasicAttackLevelWithoutSkillFifteenIsDropped) {
    struct Case {
        uint8_t level0, level15;
        bool cleared;
    } cases[] = {{3, 0, true}, {3, 2, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.level0) << "/" << int(c.level15));
        EmptyRecord();
        // At level 110 the upper rows have (110 - 58) / 2 = 26 points, so the 2 levels in row 15
        // are not cleared for want of points.
        PlayerUnit->smCharInfo.level = 110;
        // The call changes the block it is given, and the checks below read those changes, so it
        // works on a copy.
        sRECORD_SKILLS block = record.game.skills;
        block.level[0] = c.level0;
        block.level[15] = c.level15;
        block.mastery[0] = 77;
        block.keys[0] = 0x21;
        RestoreRecordSkills(&block, 0);
        // A stored level in row 0 is dropped together with its mastery and key when row 15 has
        // none. With a stored level of 0 there is nothing to drop, and mastery and key stay as
        // they were.
        EXPECT_EQ(block.level[0], c.cleared ? 0 : c.level0);
        EXPECT_EQ(block.mastery[0], c.cleared ? 0 : 77);
        EXPECT_EQ(block.keys[0], c.cleared ? 0 : 0x21);
        EXPECT_EQ(block.level[15], c.level15);
        // The live row gets level 1 in each case, whatever became of the stored one.
        EXPECT_EQ(PlayerSkillList[0].nLevel, 1);
        EXPECT_EQ(PlayerSkillList[15].nLevel, c.level15);
    }
}

TEST_F(CharRestoreTest, SkillRowsOutsideTheirRangesAreHeldToThem) {
    // Levels are held to 10, mastery to 10000, the key to 8 and the hand to 2. The byte 0x39
    // splits into hand 3 and key 9 and comes back as 2 and 8, while 0x28 just fits.
    struct Case {
        int row;
        uint8_t level;
        uint16_t mastery;
        uint8_t keys; // hand << 4 | key
        int heldLevel, heldMastery, heldKey, heldHand;
    };
    const Case cases[] = {
        {2, 255, 65535, 0xFF, 10, 10000, 8, 2}, {5, 11, 10001, 0x39, 10, 10000, 8, 2},
        {7, 10, 10000, 0x28, 10, 10000, 8, 2},  {9, 3, 250, 0x13, 3, 250, 3, 1},
        {15, 200, 0, 0x30, 10, 0, 0, 2},
    };
    EmptyRecord();
    PlayerUnit->smCharInfo.level = 110;
    // Level 110 allows 51 lower and 26 upper points. Held to their range, the lower rows need 10 +
    // 10 + 10 + 3 = 33 and row 15 needs 10. The raw levels would exceed both allowances and clear
    // the rows, so the range has to be applied before the points are counted.
    record.info.level = 110;
    for (const Case& c : cases) {
        record.game.skills.level[c.row] = c.level;
        record.game.skills.mastery[c.row] = c.mastery;
        record.game.skills.keys[c.row] = c.keys;
    }
    Restore();
    for (const Case& c : cases) {
        const SkillRecord& r = PlayerSkillList[c.row];
        EXPECT_EQ(r.nLevel, c.heldLevel) << "row " << c.row;
        EXPECT_EQ(r.nMastery, c.heldMastery) << "row " << c.row;
        EXPECT_EQ(r.nHotKey, c.heldKey) << "row " << c.row;
        EXPECT_EQ(r.nHotKeyHand, c.heldHand) << "row " << c.row;
    }
}

TEST_F(CharRestoreTest, TheServerFilledGameStateIsTaken) {
    EmptyRecord();
    sRECORD_GAME& g = record.game;
    g.stateWord0 = 0x12345;
    g.stateWord1 = -2; // sign-extended
    g.stateWord2 = 7;
    g.castleTaxPercent = 15;
    g.activeClanCode = 4711;
    g.inventoryDisplay[0] = 3;
    g.inventoryDisplay[1] = -4;
    SetRecordMoney(&g, 999);
    sCHAR_STATE_WORDS words = {};
    // Points the client at a local variable, so it has to be set to null again before this test
    // ends.
    CharStateWords = &words;
    Restore();
    EXPECT_EQ(words.word[0], 0x12345);
    EXPECT_EQ(words.word[1], -2);
    EXPECT_EQ(words.word[2], 7);
    EXPECT_EQ(CastleTax::GetPercent(), 15) << "kept as the server saved it";
    EXPECT_EQ(ActiveClanCode, 4711);
    EXPECT_EQ(PlayerUnit->smCharInfo.money, 999);
    // A player in the castle's field keeps the owner clan it has.
    sFIELD castle = {};
    castle.FieldNumber = 33; // the castle
    testing_support::ScopedValue<int> slotGuard(PlayerUnit->stageSlot);
    // The stage slot selects which of the two fields the player stands in; slot 0 makes it the
    // castle field put in place on the next line.
    PlayerUnit->stageSlot = 0;
    PlayStagePair.field[0] = &castle;
    // The record now names another clan. Seeing 4711 afterwards means the clan from the first
    // restore was kept.
    g.activeClanCode = 815;
    Restore();
    EXPECT_EQ(ActiveClanCode, 4711);
    // The field is a local variable, so the global must not keep pointing at it.
    PlayStagePair.field[0] = nullptr;
    EXPECT_EQ(InventoryWindow::displayValues[0], 3);
    EXPECT_EQ(InventoryWindow::displayValues[1], -4);
    // A money field of 0 keeps the money the character information carries.
    EmptyRecord();
    record.info.money = 555;
    CharStateWords = nullptr;
    Restore();
    EXPECT_EQ(PlayerUnit->smCharInfo.money, 555);
}

// A daily quest saved while it runs comes back with its day-long timer icon; one whose targets are
// done (waiting for its reward) or none at all shows no timer.
TEST_F(CharRestoreTest, ARunningDailyQuestComesBackWithItsTimer) {
    testing_support::ScopedBytes<sREPEAT_QUEST_RECORD> repeat{RepeatQuestData.record};
    struct Case {
        int32_t quest, state;
        bool timer;
    };
    const Case cases[] = {{62, 1, true}, {62, 2, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        RepeatQuestData.record = {};
        // The quest is set in the global so that EmptyRecord packs it. It is cleared right
        // afterwards, so what the checks find can only have come from the record.
        RepeatQuestData.record.quest = c.quest;
        RepeatQuestData.record.state = c.state;
        EmptyRecord();
        RepeatQuestData.record = {};
        // Clears the icon of the case before, which the search below would otherwise find.
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof(RunningSkillList));
        Restore();
        EXPECT_EQ(RepeatQuestData.record.quest, c.quest);
        const int slot = SkillWindow::FindRunningSkill(QUEST_TIMER_REPEAT);
        // The search gives the slot plus 1 and 0 for not found, hence the minus 1 when the list is
        // read.
        ASSERT_EQ(slot != 0, c.timer);
        // The length is one day, 24 x 3600 seconds.
        if (slot) EXPECT_EQ(RunningSkillList[slot - 1].nDurationSec, 86400);
    }
}

TEST_F(CharRestoreTest, BoostersAndTheForceOrbRunOnForTheirTimeLeft) {
    // A fixed clock makes the end ticks below come out as plain sums.
    GameClock = 100000;
    struct Case {
        const char* what;
        // Each pair holds the low half of the item code and the minutes left. The restore puts
        // 0x080A0000 in front, so 0x1500 becomes 0x080A1500, and 60 minutes from tick 100000 end
        // at 3700000.
        sRECORD_BOOSTER booster[4];
        int32_t guardMinutes;
        // The player's timed-item pairs afterwards: end ticks minutes x 60000 ms on, the mended
        // unit (the booster runs minutes x 60 s).
        int32_t pairs[5][2];
    } cases[] = {
        {"all four",
         {{0x1500, 60}, {0x1800, 1}, {0x2B00, 2}, {0x3000, 3}},
         0,
         {{0x080A1500, 100000 + 3600000},
          {0x080A1800, 160000},
          {0x080A2B00, 220000},
          {0x080A3000, 280000},
          {0, 0}}},
        {"a booster without minutes or code is skipped",
         {{0x1500, 0}, {0, 5}, {0, 0}, {0, 0}},
         0,
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"booster 3 of code 0x2E00 comes last and booster 2 is kept again",
         {{0, 0}, {0x1900, 4}, {0x2E00, 10}, {0, 0}},
         0,
         {{0, 0}, {0x080A1900, 340000}, {0x080A2E00, 700000}, {0, 0}, {0, 0}}},
        {"the guard booster",
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
         30,
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0x080A3400, 100000 + 1800000}}},
    };
    for (const Case& c : cases) {
        EmptyRecord();
        std::memcpy(record.game.booster, c.booster, sizeof(c.booster));
        record.game.guardBoosterMinutes = c.guardMinutes;
        // The pairs, running skills and boosts are emptied for each case, so that a pair of zeros
        // means the booster was skipped and nothing is left from the case before.
        std::memset(PlayerUnit->timedItems, 0, sizeof(PlayerUnit->timedItems));
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof(RunningSkillList));
        std::memset(TimedBoosts, 0, sizeof(TimedBoosts));
        Restore();
        for (int pair = 0; pair < 5; ++pair) {
            EXPECT_EQ(static_cast<uint32_t>(PlayerUnit->timedItems[pair][0]),
                      static_cast<uint32_t>(c.pairs[pair][0]))
                << c.what << " pair " << pair;
            EXPECT_EQ(PlayerUnit->timedItems[pair][1], c.pairs[pair][1]) << c.what << " pair " << pair;
        }
    }
    // The skill window rebuilds the boosters with the time they had left.
    struct Running {
        uint32_t code;
        int seconds, left;
        int boost; // the boost slot that runs with it, -1 none
    };
    // The 1-minute booster runs on the full 3600-second skill with 60 seconds left. It is put in
    // as already 3540 seconds old, which at 70 steps per second is 247800 steps.
    const Running running[] = {{0x09010007, 3600, 3600, BOOST_LIFE},
                               {0x09010008, 3600, 60, BOOST_MANA},
                               {0x09010009, 3600, 120, BOOST_STAMINA},
                               {0x09020001, 86400, 180, BOOST_SKILL_DELAY}};
    EmptyRecord();
    std::memcpy(record.game.booster, cases[0].booster, sizeof(cases[0].booster));
    record.game.guardBoosterMinutes = 30;
    std::memset(static_cast<void*>(RunningSkillList), 0, sizeof(RunningSkillList));
    std::memset(TimedBoosts, 0, sizeof(TimedBoosts));
    Restore();
    for (const Running& r : running) {
        const int slot = SkillWindow::FindRunningSkill(r.code);
        ASSERT_NE(slot, 0) << std::hex << r.code;
        EXPECT_EQ(RunningSkillList[slot - 1].nDurationSec, r.seconds) << std::hex << r.code;
        EXPECT_EQ(RunningSkillList[slot - 1].nElapsedSteps, (r.seconds - r.left) * 70) << std::hex << r.code;
        // The boost, unlike the running skill, is given just the time left and has no elapsed
        // part.
        EXPECT_EQ(TimedBoosts[r.boost].durationSec, r.left) << std::hex << r.code;
    }
    EXPECT_EQ(TimedBoosts[BOOST_SKILL_DELAY].amount, SKILL_DELAY_FLAG);
    EXPECT_NE(SkillWindow::FindRunningSkill(0x09010050), 0) << "the guard";
    // The guard's end is a game tick: 30 minutes are 1800 seconds, so it ends at 100000 + 1800000
    // = 1900000.
    EXPECT_EQ(PlayerSkillState.guardEnd, 100000u + 1800u * 1000u);

    EmptyRecord();
    record.game.forceOrbCode = 0x0400;
    record.game.forceOrbSeconds = 300;
    Restore();
    // The stored code is the low half here too, with 0x03060000 put in front. The time left is
    // stored in seconds, so 300 of them end at tick 400000.
    EXPECT_EQ(static_cast<uint32_t>(PlayerUnit->orbCode), 0x03060400u);
    EXPECT_EQ(PlayerUnit->orbEndTime, 100000u + 300000u);
    // Removes the orb of the first restore, so the check below sees only what the second one does.
    PlayerUnit->orbCode = 0;
    EmptyRecord();
    record.game.forceOrbCode = 0x0400; // no seconds left: no orb
    Restore();
    EXPECT_EQ(PlayerUnit->orbCode, 0);
}

TEST_F(CharRestoreTest, EachTimedItemFieldAddsItsKindNameAndStrength) {
    testing_support::ScopedBytes<sPREMIUM_STATE> premiumGuard(PremiumState);
    ServerClockTime = 1700000000;
    ServerClockTick = GameClock;
    const int32_t now = static_cast<int32_t>(ServerClockTime);
    // The fields are reached by their byte offsets in the game part, so the cases also hold the
    // layout of the record in place. A grade not listed for its item falls back to a default, as 0
    // and 7 do for the first one. Warehouse pages 1 to 4 become kind 17 + page, so page 4 is kind
    // 21, while pages 0 and 5 give the plain 17.
    const struct Case {
        int offset;   // of the end time in the game part
        int32_t more; // the grade at 204, the pet kind at 132 or the page at 440
        int kind;     // 0: nothing added
        const char* name;
        int strength;
    } cases[] = {
        {188, 1, 1, "Third Eyes", 20},
        {188, 2, 1, "Third Eyes", 30},
        {188, 3, 1, "Third Eyes", 40},
        {188, 0, 1, "Third Eyes", 50},
        {188, 7, 1, "Third Eyes", 50},
        {192, 0, 2, "EXP Increase Potion", 30},
        {192, 1, 2, "EXP Increase Potion", 10},
        {192, 2, 2, "EXP Increase Potion", 20},
        {192, 3, 2, "EXP Increase Potion", 30},
        {192, 4, 2, "EXP Increase Potion", 50},
        {192, 5, 2, "EXP Increase Potion", 10},
        {192, 6, 2, "EXP Increase Potion", 20},
        {192, 7, 2, "EXP Increase Potion", 30},
        {192, 8, 2, "EXP Increase Potion", 40},
        {192, 9, 2, "EXP Increase Potion", 50},
        {192, 10, 2, "EXP Increase Potion", 100},
        {196, 0, 3, "Vampiric Cuspid", 0},
        {200, 0, 4, "Mana Recharging Potion", 0},
        {228, 0, 12, "Dracula's Cuspid", 0},
        {216, 5, 6, "Mana Reduce Potion", 10},
        {216, 6, 6, "Mana Reduce Potion", 20},
        {216, 8, 6, "Mana Reduce Potion", 40},
        {216, 0, 6, "Mana Reduce Potion", 30},
        {216, 7, 6, "Mana Reduce Potion", 30},
        {208, 0, 5, "Might of awell", 300},
        {212, 0, 5, "Might of awell", 500},
        {220, 0, 7, "Phoenix Pet", 500},
        {224, 1, 8, "Rion (Rion)", 500},
        {224, 2, 9, "Nepushisu (Nepsys)", 500},
        {224, 3, 10, "Io (Io)", 500},
        {224, 4, 11, "Mutu (Mute)", 500},
        {232, 0, 13, "Stamina Reduce potion", 30},
        {400, 0, 14, "Wing of Babel ( 1st )", 30},
        {404, 0, 15, "Wing of Babel ( 2st )", 30},
        {408, 0, 16, "Wing of Babel ( 3st )", 30},
        {412, 0, 17, "Wing of Babel ( 4st )", 30},
        {436, 1, 18, "WareHouse Page", 0},
        {436, 4, 21, "WareHouse Page", 0},
        {436, 0, 17, "WareHouse Page", 0},
        {436, 5, 17, "WareHouse Page", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " with " << c.more);
        // Each case runs with an end 600 seconds ahead and one 600 seconds ago, so the same field
        // is seen both adding its item and being passed over.
        for (const int32_t end : {now + 600, now - 600}) {
            EmptyRecord();
            char* game = reinterpret_cast<char*>(&record.game);
            std::memcpy(game + c.offset, &end, sizeof end);
            // The second value goes where this end time has its companion: the pet kind is a
            // 16-bit field at 132, the page lies at 440, and the remaining cases use the grade at
            // 204, whether their item reads it or not.
            if (c.offset == 224) {
                const int16_t pet = static_cast<int16_t>(c.more);
                std::memcpy(game + 132, &pet, sizeof pet);
            } else {
                std::memcpy(game + (c.offset == 436 ? 440 : 204), &c.more, sizeof c.more);
            }
            std::memset(static_cast<void*>(&PremiumState), 0, sizeof PremiumState);
            // A mark no item uses as its strength. It must still be there afterwards unless the
            // mana reduction item was added, which is the only one here that sets this value.
            PremiumItemWindow::manaReduceValue = -1;
            Restore();
            std::vector<const TimedItemSlot*> added;
            for (const TimedItemSlot& s : PremiumState.slots)
                if (s.active) added.push_back(&s);
            if (end < now) {
                EXPECT_TRUE(added.empty()) << "an end time in the past adds nothing";
                continue;
            }
            // Exactly one slot may fill, so neither the companion value nor another end time in
            // the record adds an item of its own. The check also guards the reads of the first
            // element below.
            ASSERT_EQ(added.size(), 1u);
            EXPECT_EQ(added[0]->kind, c.kind);
            EXPECT_STREQ(added[0]->name, c.name);
            EXPECT_EQ(added[0]->value, c.strength);
            EXPECT_EQ(added[0]->time[1], static_cast<DWORD>(now + 600)) << "its seconds left";
            EXPECT_EQ(PremiumItemWindow::manaReduceValue, c.offset == 216 ? c.strength : -1);
        }
    }
}

TEST_F(CharRestoreTest, PetItemsShowOrHideTheirPetsByTheTimeLeft) {
    ServerClockTime = 1700000000;
    ServerClockTick = GameClock;
    const int32_t now = static_cast<int32_t>(ServerClockTime);
    // The two pets treat an end time of 0 differently: without a phoenix item its pet is left as
    // it is, while without a guide-pet item the guide pet is hidden. Both flags start at 1, so a 0
    // afterwards was written by the restore.
    struct Case {
        const char* what;
        int32_t phoenixEnd, guideEnd;
        int pcBangShown, guideShown; // -1: left as it was (1)
    } cases[] = {
        {"both running", now + 600, now + 600, 1, 1},
        {"both over", now - 600, now - 600, 0, 0},
        {"a phoenix ending this second is left as it is", now, 0, -1, 0},
        {"no guide-pet item hides the guide pet", 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        EmptyRecord();
        record.game.phoenixPetEnd = c.phoenixEnd;
        record.game.guidePetItemEnd = c.guideEnd;
        record.game.guidePetKind = 2;
        PcBangGuidePet::shown = 1;
        GuidePet::shown = 1;
        Restore();
        EXPECT_EQ(PcBangGuidePet::shown, c.pcBangShown < 0 ? 1 : c.pcBangShown) << c.what;
        EXPECT_EQ(GuidePet::shown, c.guideShown) << c.what;
    }
}

TEST(StatPointTest, FreePointsFromLevelStatsAndQuests) {
    // The free points are 5 x level + 94, plus extra and quest points, minus the sizes of the five
    // stats. Level 10 with stats adding up to 100 gives 50 + 94 - 100 = 44, and the 7 stored
    // before is ignored. A negative stored value costs twice its size: -4 turns 9 into 1. A result
    // down to -9 is stored as 0, while -10 and below resets the stats.
    struct Case {
        int level, free;
        int stats[5];
        int flagsA, flagsB; // QuestRewardFlags2 (extra points), QuestRewardFlags (quest points)
        int result, freeAfter;
    } cases[] = {
        {1, 0, {95, 1, 1, 1, 1}, 0, 0, 1, 0},                              // 5 + 94 - 99
        {1, 0, {106, 1, 1, 1, 1}, 0, 0, 0, 0},                             // -11 resets the stats
        {1, 0, {104, 1, 1, 1, 1}, 0, 0, 1, 0},                             // -9 is stored as 0
        {1, 0, {105, 1, 1, 1, 1}, 0, 0, 0, 0},                             // -10 resets
        {10, 7, {96, 1, 1, 1, 1}, 0, 0, 1, 44},                            // stored points are recomputed
        {1, -4, {86, 1, 1, 1, 1}, 0, 0, 1, 1},                             // p - |p| = -8
        {1, 0, {-50, 1, 1, 1, 1}, 0, 0, 1, 45},                            // stats count by their size
        {90, 0, {496, 1, 1, 1, 1}, 0x2 | 0x200, 0x1 | 0x40 | 0x80, 1, 84}, // 10 extra, 5 + 22 + 3 quest
    };
    for (const Case& c : cases) {
        smUNITINFO info = {};
        info.level = c.level;
        // Goes in as the stored free points and comes back as the recomputed ones.
        info.questCode = c.free;
        info.strength = c.stats[0];
        info.spirit = c.stats[1];
        info.talent = c.stats[2];
        info.agility = c.stats[3];
        info.health = c.stats[4];
        const std::string what =
            "level " + std::to_string(c.level) + " strength " + std::to_string(c.stats[0]);
        EXPECT_EQ(CheckStatPoints(&info, c.flagsA, c.flagsB), c.result) << what;
        EXPECT_EQ(info.questCode, c.freeAfter) << what;
        // A reset gives the stats fixed starting values and leaves 0 free points, so the points
        // spent are not handed back.
        if (c.result == 0) {
            EXPECT_EQ(info.strength, 1);
            EXPECT_EQ(info.spirit, 8);
            EXPECT_EQ(info.talent, 1);
            EXPECT_EQ(info.agility, 1);
            EXPECT_EQ(info.health, 8);
        } else {
            EXPECT_EQ(info.strength, c.stats[0]) << what;
        }
    }
}

// Entering the game asks the clan web service once, on the host the service was started with,
// for the character's clan flag; what is not a membership answer is no flag.
TEST_F(CharRestoreTest, TheRestoreAsksTheClanServiceOnceForTheFlag) {
    testing_support::ScopedBytes<char[WEB_HOST_SIZE]> hostGuard(savedHost);
    testing_support::ScopedValue<int> portGuard(savedPort);
    testing_support::ScopedBytes<char[START_LIST_NAME_SIZE]> serverGuard(ServerGroupName);
    // Copied into the lambda by value, so the number put back at the end is the one from before
    // the test.
    const int ticket = ClanWebTicket;
    testing_support::OnExit ticketGuard([ticket] { ClanWebTicket = ticket; });
    // Created after the guards and so destroyed before them, as C++ takes locals down in reverse
    // order.
    testing_support::ClanWebService service(DEFAULT_SUB_CHIEF_TICKET);
    service.AddAccount("talwen01", 55);
    service.AddCharacter("talwen01", "Talwen");
    testing_support::ClanWebClan clan;
    clan.name = "Lanterns";
    clan.chief = "Talwen";
    clan.markNumber = "123456789";
    clan.nFlag = "3";
    service.AddClan(clan);
    std::snprintf(savedHost, sizeof savedHost, "%s", service.host().c_str());
    savedPort = service.port();
    std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", "Harbor");
    // The same number the account was given above, which is how the service can tie the request to
    // it.
    ClanWebTicket = 55;
    Make();
    // The first case lets the service answer from its own data, so the flag is the 3 set for the
    // clan. The last has a readable flag but a code that is no membership answer, so the flag is
    // ignored and the result is 0.
    const struct {
        const char* reply; // scripted, or the service's own answer
        int flag;
    } cases[] = {// A key without a number or no key is no flag (mended: not a buff of 111111 or 1007).
                 {nullptr, 3},
                 {"Code=2\r\nCNFlag=x", 0},
                 {"Code=1", 0},
                 {"Code=100\r\nCNFlag=4", 0}};
    size_t asked = 0;
    for (const auto& c : cases) {
        // Without this the scripted answer of the case before could still be in place.
        service.ClearScripts();
        if (c.reply) {
            testing_support::HttpTestReply reply;
            reply.body = c.reply;
            service.Script("ServerMain/isClanMember.asp", reply);
        }
        // Starts at -1, so a 0 afterwards was written by the restore and is not just left over.
        RestoredClanFlag = -1;
        Restore();
        EXPECT_EQ(RestoredClanFlag, c.flag) << (c.reply ? c.reply : "the service's answer");
        // The service keeps its calls over the whole test, so the count has to grow by exactly one
        // with each restore.
        EXPECT_EQ(service.CallsOf("ServerMain/isClanMember.asp").size(), ++asked);
    }
    // Without a started service nothing is asked.
    savedHost[0] = 0;
    Restore();
    EXPECT_EQ(RestoredClanFlag, 0);
    // Compares the calls of any kind with the membership questions counted so far, so the last
    // restore sent nothing and the earlier ones asked for nothing else.
    EXPECT_EQ(service.Calls().size(), asked);
}

} // namespace
