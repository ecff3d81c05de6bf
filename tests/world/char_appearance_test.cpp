// The look of a character: the model-name tables' shape, the appearance code, the choice of body
// and head files as they go into the load queue, the armour columns, the head change and the
// timed alternative look, and the weapon glows by aging and mixing level.
#include "units/unit_fixture.h"

#include "items/item_services.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "effects/master/live_effects.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/skill/weapon_glows.h"
#include "world/char_appearance.h"
#include "world/equip_models.h"
#include "world/play_rules.h"
#include "world/warp_links.h"
#include "world/world_events.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>
#include <string>
#include <strings.h>

namespace {

using namespace unit_test;

// The shared sample folder loses, when the test ends, what the test made there (the model
// information caches).
class MadeFilesRemover {
  public:
    explicit MadeFilesRemover(const char* folder) : folder_(folder) {
        for (const auto& e : fs::directory_iterator(folder_))
            before_.insert(e.path());
    }
    ~MadeFilesRemover() {
        std::vector<fs::path> made;
        for (const auto& e : fs::directory_iterator(folder_))
            if (!before_.count(e.path())) made.push_back(e.path());
        for (const fs::path& p : made)
            fs::remove(p);
        plat::ForgetPathCache();
    }
    MadeFilesRemover(const MadeFilesRemover&) = delete;
    MadeFilesRemover& operator=(const MadeFilesRemover&) = delete;

  private:
    fs::path folder_;
    std::set<fs::path> before_;
};

class CharAppearanceTest : public UnitFixture {
  protected:
    smUNIT player;

    void SetUp() override {
        UnitFixture::SetUp();
        Keep(ModelLoadQueue);
        Keep(ServerClockTime);
        Keep(ServerClockTick);
        Keep(PlayerArmourColumn);
        Keep(PlayerArmourIndex);
        Keep(EquipSlotTable);
        Keep(InventoryWindow::page1);
        player.smCharInfo.classCode = 1; // body row 1 ("B")
        player.smCharInfo.appearanceMode = 1;
        std::snprintf(player.smCharInfo.modelFile, sizeof(player.smCharInfo.modelFile),
                      "char\\tmABCD\\B001.ini");
        std::snprintf(player.smCharInfo.headModelName, sizeof(player.smCharInfo.headModelName), "%s",
                      HeadModelTables(1, 0, 3));
        PlayerUnit = &player;
        ServerClockTime = 0;
    }
    void TearDown() override {
        PlayerUnit = nullptr;
        UnitFixture::TearDown();
    }

    // The body and head files of the last load request.
    static std::pair<std::string, std::string> LastRequest() {
        const ModelLoadRequest& r =
            ModelLoadQueue.requests[(ModelLoadQueue.writeCounter - 1) % MODEL_LOAD_RING];
        return {r.fileName, r.headFileName};
    }
};

TEST(CharModelTables, RowsColumnsAndNamesFollowTheirPatterns) {
    const char* letters[] = {"A", "B", "C", "D", "mA", "mB", "mC", "mD", "E", "mE", "f"};
    for (int row = 0; row < BODY_TABLE_ROWS; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(std::string(BodyModelTable(row, 0)), std::string(letters[row]) + "001.ini");
        EXPECT_STREQ(BodyModelTable(row, 0), BodyModelTable(row, 1));
        std::set<std::string> names;
        for (int c = 0; c < BODY_TABLE_COLUMNS; ++c)
            names.insert(BodyModelTable(row, c));
        EXPECT_EQ(names.size(), 51u);
        EXPECT_EQ(std::string(AltBodyModelTable(row, 0)), std::string(letters[row]) + "001t.ini");
        EXPECT_STREQ(AltBodyModelTable(row, 50), BodyModelTable(row, 50));
    }
    EXPECT_EQ(BodyModelTable(11, 0), nullptr);
    EXPECT_EQ(BodyModelTable(0, 100), nullptr);

    const std::set<int> costumeColumns = {1,  3,  4,  7,  9,  10, 15, 17, 18, 21, 22, 25,
                                          26, 31, 32, 35, 36, 39, 40, 43, 44, 47, 49};
    for (int c = 0; c < BODY_TABLE_COLUMNS; ++c)
        EXPECT_EQ(CostumeModelTableA(0, c) != nullptr, costumeColumns.count(c) == 1) << c;
    EXPECT_STREQ(CostumeModelTableA(0, 1), "Ca028.ini");
    EXPECT_STREQ(CostumeModelTableA(0, 49), "Ca040.ini");
    const char* costumeB[] = {"a029.ini", "a029.ini", "a030.ini", "a031.ini"};
    for (int c = 0; c < 4; ++c)
        EXPECT_STREQ(CostumeModelTableB(0, c), costumeB[c]);
    EXPECT_EQ(CostumeModelTableB(0, 4), nullptr);

    EXPECT_STREQ(HeadModelTables(1, 0, 0), "char\\tmABCD\\tmh-b01.inf");
    for (int c = 0; c < 22; ++c)
        EXPECT_STREQ(HeadModelTables(1, 7, c), "char\\tmABCD\\TmhB-18t.inf");
    for (int c = 22; c < HEAD_TABLE_COLUMNS; ++c)
        for (int r = 1; r < HEAD_TABLE_ROWS; ++r)
            EXPECT_STREQ(HeadModelTables(1, r, c), HeadModelTables(1, 0, c));
    for (int cls : {0, 12})
        EXPECT_EQ(HeadModelTables(cls, 0, 0), nullptr);
    EXPECT_EQ(ClassModelGroup(2), 0);
    EXPECT_EQ(ClassModelGroup(12), 0);
}

// Every class's body row; class 0 and the classes past 11 take row 0.
TEST(CharModelTables, EachClassTakesItsBodyRow) {
    const int rows[] = {0, 1, 0, 3, 2, 5, 4, 7, 6, 8, 9, 10, 0, 0, 0};
    for (int cls = 0; cls < int(std::size(rows)); ++cls)
        EXPECT_EQ(ClassModelGroup(cls), rows[cls]) << cls;
    EXPECT_EQ(ClassModelGroup(-1), 0);
    EXPECT_EQ(ClassModelGroup(255), 0);
}

TEST(AppearanceCode, MadeCodesAreValidAndOthersAreNot) {
    for (int row : {0, 1, 7})
        for (int column : {0, 13, 26}) {
            const int32_t code = MakeAppearanceCode(row, column);
            EXPECT_TRUE(IsAppearanceCodeValid(code)) << row << "," << column;
            EXPECT_EQ(code & 0xFF, column);
            EXPECT_EQ((code >> 8) & 0xFF, row);
            EXPECT_FALSE(IsAppearanceCodeValid(code ^ 0x10000)) << "a changed check byte";
            EXPECT_FALSE(IsAppearanceCodeValid(code | 0x1000000)) << "byte 3 set";
        }
    EXPECT_FALSE(IsAppearanceCodeValid(0));
}

TEST_F(CharAppearanceTest, BodyAndHeadChoicesGoIntoTheLoadQueue) {
    // The choices alone are under test: in a folder without models no queued load changes the player.
    testing_support::ScopedGameDir noModels;
    const struct {
        const char* name;
        int classCode;
        int alternative, headRow;
        const char* body;
        int result;
        const char* queuedBody;
        int headColumn;
    } cases[] = {
        {"normal look", 1, 0, 2, "B005.ini", 1, "char\\tmABCD\\B005.ini", 3},
        {"alternative look", 1, 1, 5, "char\\tmABCD\\B002.ini", 1, "char\\tmABCD\\B002t.ini", 3},
        {"alternative name back to normal", 1, 0, 0, "B001t.ini", 1, "char\\tmABCD\\B001.ini", 3},
        {"unknown body kept", 1, 0, 0, "other.ini", 1, "char\\tmABCD\\other.ini", 3},
        {"class 0 finds no head", 0, 0, 0, "B005.ini", 0, nullptr, 0},
        {"class 12 finds no head", 12, 0, 0, "B005.ini", 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.smCharInfo.classCode = c.classCode;
        player.smCharInfo.appearanceCode = 0;
        const int before = ModelLoadQueue.writeCounter;
        EXPECT_EQ(SelectCharModelFiles(&player, c.alternative, c.headRow, c.body, nullptr), c.result);
        if (!c.result) {
            EXPECT_EQ(ModelLoadQueue.writeCounter, before);
            continue;
        }
        const auto [body, head] = LastRequest();
        EXPECT_EQ(body, c.queuedBody);
        EXPECT_EQ(head, HeadModelTables(1, c.headRow, c.headColumn));
        EXPECT_EQ(player.smCharInfo.appearanceCode, MakeAppearanceCode(0, 3)) << "from the head worn";
    }
    player.smCharInfo.classCode = 1;
    player.smCharInfo.appearanceCode = MakeAppearanceCode(4, 9);
    EXPECT_STREQ(GetHeadModelByCode(&player), HeadModelTables(1, 4, 9));
    player.smCharInfo.appearanceCode = 0x123;
    EXPECT_EQ(GetHeadModelByCode(&player), nullptr);
    // A code from another client may be well formed yet name a row or column past the table.
    for (const auto& [row, column] : {std::pair{8, 0}, std::pair{255, 3}, std::pair{0, 27}}) {
        player.smCharInfo.appearanceCode = MakeAppearanceCode(row, column);
        EXPECT_EQ(GetHeadModelByCode(&player), nullptr) << row << "," << column;
    }
}

TEST_F(CharAppearanceTest, HeadChangesAreRefusedOutsideTheTableOrWhenNothingChanges) {
    testing_support::ScopedGameDir noModels;
    const int revision = player.smCharInfo.infoRevision;
    const int before = ModelLoadQueue.writeCounter;
    EXPECT_EQ(ChangeHeadModel(27), 0);
    EXPECT_EQ(ChangeHeadModel(3), 0) << "the column already worn";
    EXPECT_EQ(ModelLoadQueue.writeCounter, before);
    EXPECT_EQ(player.smCharInfo.infoRevision, revision);

    const struct {
        int column;
        int codeRow;
    } cases[] = {{5, 0}, {14, 5}, {23, 14}}; // 13..16 and 22..26 keep the column worn before as row
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(ChangeHeadModel(c.column), 1);
        EXPECT_STREQ(player.smCharInfo.headModelFile, HeadModelTables(1, 0, c.column));
        EXPECT_EQ(player.smCharInfo.appearanceCode, MakeAppearanceCode(c.codeRow, c.column));
        EXPECT_EQ(LastRequest().second, HeadModelTables(1, 0, c.column));
    }
    EXPECT_EQ(player.smCharInfo.infoRevision, uint8_t(revision + 3));
}

TEST_F(CharAppearanceTest, TheAlternativeLookEndsAtServerTimeAndBlinksTheUnit) {
    testing_support::ScopedValue clock(GameClock, 100000u);
    const struct {
        int mode, seconds;
        DWORD serverTime;
        int appearanceMode;
        DWORD endTime;
    } cases[] = {
        {1, 600, 0, 4097, 0}, {3, 600, 5000, 1, 5600}, {2, 60, 5000, 4098, 5060}, {0, 0, 5000, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ServerClockTime = c.serverTime;
        ServerClockTick = GameClock;
        player.blinkSteps = 0;
        EXPECT_EQ(SetCharAppearanceMode(c.mode, c.seconds), 1);
        EXPECT_EQ(player.smCharInfo.appearanceMode, c.appearanceMode);
        EXPECT_EQ(DWORD(player.smCharInfo.stateEndTime), c.endTime);
        EXPECT_GE(player.blinkSteps, 350);
    }
}

TEST_F(CharAppearanceTest, ArmourColumnsComeFromTheItemCodesIndexByte) {
    const struct {
        const char* name;
        uint32_t code;
        int column;
    } cases[] = {
        {"index byte 0x05", 0x02010500, 5},
        {"index byte 0x10", 0x02011000, 16},
        {"index byte 0x20", 0x02012000, 16},
        {"index byte 0xFF", 0x0201FF00, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillItemRow(10, int(c.code), "armour", 8);
        smUNIT other;
        other.smCharInfo.classCode = 1;
        std::snprintf(other.smCharInfo.headModelName, sizeof(other.smCharInfo.headModelName), "%s",
                      HeadModelTables(1, 0, 0));
        EXPECT_EQ(SetCharArmorModel(&other, 10), 1);
        EXPECT_EQ(other.armourColumn, c.column);
        EXPECT_EQ(LastRequest().first, std::string("char\\tmABCD\\") + BodyModelTable(1, c.column));
        // The same column again, or a load still pending, queues nothing.
        other.loading = 0;
        EXPECT_EQ(SetCharArmorModel(&other, 10), 0);
        other.armourColumn = -1;
        other.loading = 1;
        EXPECT_EQ(SetCharArmorModel(&other, 10), 0);
    }
    smUNIT bare;
    bare.smCharInfo.classCode = 1;
    EXPECT_EQ(SetCharArmorModel(&bare, -1), 0) << "no head file: nothing to load with";
    // A row from another client past the item table counts as no armour (column 0).
    std::snprintf(bare.smCharInfo.headModelName, sizeof(bare.smCharInfo.headModelName), "%s",
                  HeadModelTables(1, 0, 0));
    EXPECT_EQ(SetCharArmorModel(&bare, ITEM_DEF_COUNT + 5), 1);
    EXPECT_EQ(bare.armourColumn, 0);
}

// Putting on a costume marks the inventory's costume view only while the costume slot holds an
// item; plain armour never does.
TEST_F(CharAppearanceTest, ACostumeInItsSlotSetsTheCostumeView) {
    testing_support::ScopedValue view(InventoryWindow::costumeView, 0);
    const struct {
        const char* name;
        int slotKind;
        bool slotFilled;
        int view;
    } cases[] = {
        {"costume worn", 0x4000, true, 1},
        {"costume slot empty", 0x4000, false, 0},
        {"armour", 8, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InventoryWindow::costumeView = 0;
        InventoryWindow::page1[4] = sITEM{};
        InventoryWindow::page1[4].inUse = c.slotFilled ? 1 : 0;
        EquipSlotTable[13].itemIndex = 5;
        EXPECT_EQ(SetEquipModel(0x02100300, c.slotKind, 1), 1);
        EXPECT_EQ(InventoryWindow::costumeView, c.view);
    }
}

TEST_F(CharAppearanceTest, WeaponGlowsTakeTheAgingAndMixingColours) {
    smUNIT_HAND hand{};
    EXPECT_EQ(FindWeaponGlow(&hand), 1) << "all-zero colours match the empty rows";
    EXPECT_EQ(hand.glowIndex, 0);
    EXPECT_EQ(hand.glowParam, 0);
    hand.glow[1] = 50;
    hand.glow[2] = 140;
    EXPECT_EQ(FindWeaponGlow(&hand), 1);
    EXPECT_EQ(hand.glowIndex, 0);
    EXPECT_EQ(hand.glowParam, 9);
    hand.glow[0] = 13;
    hand.glow[1] = 0;
    hand.glow[2] = 8;
    EXPECT_EQ(FindWeaponGlow(&hand), 1);
    EXPECT_EQ(hand.glowIndex, 7);
    hand.glow[0] = 1;
    hand.glow[1] = 2;
    hand.glow[2] = 3;
    EXPECT_EQ(FindWeaponGlow(&hand), 0);
    EXPECT_EQ(hand.glowIndex, -1);

    // A left-hand sword aged to 21 shows the colours of level 20 and marks its special effect.
    EquipSlotTable[1].itemIndex = 1;
    sITEM& sword = InventoryWindow::page1[0];
    sword = sITEM{};
    sword.inUse = 1;
    std::snprintf(sword.info.name, sizeof(sword.info.name), "Aged Blade");
    // The item's own four colour words (offsets 232..238) are c0..c3; the hand holds them in the
    // tables' (A, B, C, D) order, A = c2, B = c1, C = c0, D = c3.
    const struct {
        int kind, level;
        int16_t words[4];
        int r, g, b, special, glowKind, index;
        int grade; // what others read to pick the glow: the aging level of an aged item
    } cases[] = {
        {2, 21, {}, 240, 240, 240, 1, 9, 5, 21},
        {2, 7, {}, 0, 50, 140, 0, 9, 0, 7},
        {1, 8, {}, 13, 0, 8, 0, 9, 7, 0},
        {1, 3, {}, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, {5, 0, 13, 0}, 13, 0, 5, 0, 0, 9, 0}, // the item's words name mixing row 0
    };
    sword.info.reqLevel = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        sword.info.specialKind = c.kind;
        sword.info.agingLevel = int16_t(c.level);
        std::memcpy(sword.info.glowColour, c.words, sizeof c.words);
        player.ready = 1;
        player.smCharInfo.kind = UNIT_KIND_PLAYER;
        EXPECT_EQ(SetEquipModel(kSword, 2, 1), 1);
        EXPECT_EQ(player.leftHand.glow[0], c.r);
        EXPECT_EQ(player.leftHand.glow[1], c.g);
        EXPECT_EQ(player.leftHand.glow[2], c.b);
        EXPECT_EQ(player.leftHand.extra[0], c.special);
        EXPECT_EQ(player.leftHand.extra[1], c.grade);
        EXPECT_EQ(player.leftHand.extra[2], 60) << "the aging glow's value";
        EXPECT_EQ(player.leftHand.glow[4], c.glowKind);
        EXPECT_EQ(player.leftHand.glowIndex, c.index);
    }
}

// The two glow tables as the look gives them, every row: (A, B, C, D) are held as the hand's first
// four glow words; the search answers with the glow index and parameter of the first equal row.
struct GlowRow {
    int key; // the aging level, or the mixing row
    int16_t colour[4];
    int index, param;
};
constexpr GlowRow AgingRows[] = {
    {4, {100, 40, 90, 0}, -1, 0},   {5, {120, 100, 10, 0}, -1, 0},   {6, {0, 110, 30, 0}, -1, 0},
    {7, {0, 50, 140, 0}, 0, 9},     {8, {100, 0, 90, 0}, 1, 10},     {9, {150, 60, 0, 0}, 2, 10},
    {10, {150, 10, 0, 0}, 3, 12},   {11, {20, 220, 190, 0}, 4, 12},  {12, {10, 220, 30, 0}, 4, 12},
    {13, {170, 40, 170, 0}, 4, 13}, {14, {250, 30, 160, 0}, 4, 13},  {15, {30, 190, 255, 0}, 4, 13},
    {16, {250, 130, 30, 0}, 4, 13}, {17, {120, 30, 30, 0}, 5, 14},   {18, {130, 0, 255, 0}, 5, 14},
    {19, {220, 240, 70, 0}, 5, 14}, {20, {240, 240, 240, 0}, 5, 14},
};
constexpr GlowRow MixingRows[] = {
    {0, {13, 0, 5, 0}, 9, 8}, {1, {13, 0, 6, 0}, 5, 8}, {2, {13, 0, 7, 0}, 6, 9},
    {3, {13, 0, 8, 0}, 7, 9}, {4, {13, 0, 9, 0}, 8, 9}, {5, {13, 0, 10, 0}, 9, 9},
};

TEST(WeaponGlowSearch, EveryRowOfBothTablesAnswersWithItsIndexAndParameter) {
    auto search = [](const GlowRow& row) {
        SCOPED_TRACE(row.key);
        smUNIT_HAND hand{};
        hand.glowIndex = 77;
        hand.glowParam = 77;
        for (int i = 0; i < 4; ++i)
            hand.glow[i] = row.colour[i];
        EXPECT_EQ(FindWeaponGlow(&hand), 1);
        EXPECT_EQ(hand.glowIndex, row.index);
        EXPECT_EQ(hand.glowParam, row.param);
    };
    for (const GlowRow& row : AgingRows)
        search(row);
    for (const GlowRow& row : MixingRows)
        search(row);
    // Alpha takes part in the search: an aging colour with another fourth word matches nothing.
    smUNIT_HAND hand{};
    hand.glow[0] = 240;
    hand.glow[1] = 240;
    hand.glow[2] = 240;
    hand.glow[3] = 1;
    EXPECT_EQ(FindWeaponGlow(&hand), 0);
    EXPECT_EQ(hand.glowIndex, -1);
    EXPECT_EQ(hand.glowParam, 0);
}

// Every aging level and mixing level a left-hand item can carry: the colours and glow kind it
// takes into the hand, the special-effect word and the search's answer. Levels outside the tables
// keep the item's own words (here the mixing row 2 colours, C = 7 in word 232).
TEST_F(CharAppearanceTest, EveryAgingAndMixingLevelGivesTheHandItsRow) {
    EquipSlotTable[1].itemIndex = 1;
    sITEM& sword = InventoryWindow::page1[0];
    sword = sITEM{};
    sword.inUse = 1;
    std::snprintf(sword.info.name, sizeof(sword.info.name), "Blade");
    const int16_t ownWords[4] = {7, 0, 13, 0}; // c0..c3: (A, B, C, D) = (13, 0, 7, 0)
    player.ready = 1;
    player.smCharInfo.kind = UNIT_KIND_PLAYER;
    struct Case {
        int kind, level;
        GlowRow want;
        int glowKind, special;
    };
    std::vector<Case> cases;
    for (const GlowRow& row : AgingRows)
        cases.push_back({2, row.key, row, 9, 0});
    for (int level = 21; level <= 26; ++level)
        cases.push_back({2, level, AgingRows[std::size(AgingRows) - 1], 9, 1});
    const GlowRow own = {0, {13, 0, 7, 0}, 6, 9};
    for (int level : {0, 1, 2, 3, 27, 30})
        cases.push_back({2, level, own, 3, 0});
    cases.push_back({1, 0, MixingRows[0], 9, 0});
    for (int level = 6; level <= 10; ++level)
        cases.push_back({1, level, MixingRows[level - 5], 9, 0});
    for (int level : {1, 5, 11, 20})
        cases.push_back({1, level, own, 3, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.level);
        sword.info.specialKind = c.kind;
        sword.info.agingLevel = int16_t(c.level);
        sword.info.glowParam = 3;
        sword.info.effectKind = 0;
        std::memcpy(sword.info.glowColour, ownWords, sizeof ownWords);
        player.leftHand = smUNIT_HAND{};
        ASSERT_EQ(SetEquipModel(kSword, 2, 1), 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(player.leftHand.glow[i], c.want.colour[i]) << i;
        EXPECT_EQ(player.leftHand.glow[4], c.glowKind);
        EXPECT_EQ(player.leftHand.extra[0], c.special);
        EXPECT_EQ(player.leftHand.glowIndex, c.want.index);
        EXPECT_EQ(player.leftHand.glowParam, c.want.param);
    }
}

// Only a glow whose special-effect word ends up set starts an effect: the aging glow for an item
// aged to 21 or more (none in the left hand while daggers or braces are the weapon in hand), the
// class weapon glow for any other.
TEST_F(CharAppearanceTest, TheSpecialEffectWordStartsTheAgingOrTheClassGlow) {
    testing_support::ScopedLiveEffects effects;
    Keep(player.leftHand);
    Keep(player.rightHand);
    EquipSlotTable[0].itemIndex = 2; // right hand
    EquipSlotTable[1].itemIndex = 1; // left hand
    player.ready = 1;
    player.smCharInfo.kind = UNIT_KIND_PLAYER;
    const struct {
        const char* why;
        int slotKind;
        int level, effectWord;
        uint32_t inHand;
        bool aging, classGlow;
    } cases[] = {
        {"left, aged 21", 2, 21, 0, 0x01070100, true, false},
        {"left, aged 26, daggers in hand", 2, 26, 0, 0x010A0100, false, false},
        {"left, aged 21, braces in hand", 2, 21, 0, 0x010B0100, false, false},
        {"right, aged 21, daggers in hand", 4, 21, 0, 0x010A0100, true, false},
        {"left, aged 12 with the effect word", 2, 12, 1, 0x01070100, false, true},
        {"left, aged 12 without it", 2, 12, 0, 0x01070100, false, false},
        {"left, aged 20", 2, 20, 0, 0x01070100, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ClearLiveEffects();
        for (int i = 0; i < 2; ++i) {
            sITEM& item = InventoryWindow::page1[i];
            item = sITEM{};
            item.inUse = 1;
            std::snprintf(item.info.name, sizeof(item.info.name), "Blade");
            item.info.specialKind = 2;
            item.info.agingLevel = int16_t(c.level);
            item.info.effectKind = c.effectWord;
            item.info.reqLevel = 120;
        }
        player.weaponCode = int32_t(c.inHand);
        // No hand bone in this unit: the model stays as it was, and the hand keeps the code it
        // holds.
        player.leftHand = smUNIT_HAND{};
        player.rightHand = smUNIT_HAND{};
        player.leftHand.itemCode = kSword;
        player.rightHand.itemCode = int32_t(c.inHand);
        ASSERT_EQ(SetEquipModel(kSword, c.slotKind, 1), 1);
        EXPECT_EQ(IsEffectActive(&player, GLOW_KIND_AGING) != 0, c.aging);
        EXPECT_EQ(IsEffectActive(&player, GLOW_KIND_CLASS_UP) != 0, c.classGlow);
    }
}

// The sample character's body and face come from the look tables: the plate armour swaps the
// body for the armour column's and keeps the face, on the one skeleton both share.
TEST_F(CharAppearanceTest, TheSampleCharacterPutsOnTheSampleArmourAndKeepsItsFace) {
    MadeFilesRemover remover("char/tmabcd");
    auto def = std::make_unique<smMODELDEF>();
    for (const char* text : {"char\\tmABCD\\b001.ini", "char\\tmABCD\\b002.ini", "char\\tmABCD\\tmh-b01.inf"})
        ASSERT_EQ(MakeModelInfoCache(text, def.get()), 1) << text;
    const int position[3] = {0, 0, 0}, angles[3] = {0, 0, 0};
    ASSERT_EQ(LoadUnitModel(&player, "char\\tmABCD\\b001.ini", "char\\tmABCD\\tmh-b01.inf", position, angles),
              1);
    player.smCharInfo.classCode = 1;
    auto wears = [&](const char* body) {
        EXPECT_STRCASEEQ(player.smCharInfo.modelFile, body);
        EXPECT_STRCASEEQ(player.smCharInfo.headModelFile, "char\\tmABCD\\tmh-b01.inf");
        ASSERT_TRUE(player.headModel);
        EXPECT_EQ(player.defInUse & UNIT_DEF_SHARED, UNIT_DEF_SHARED)
            << "the face rides on the body's skeleton";
    };
    wears("char\\tmABCD\\b001.ini");

    const int plate = 0x02010200; // armour column 2
    EXPECT_EQ(SetEquipModel(plate, 8, 1), 1);
    while (ServeModelLoadRequest()) {
    }
    wears("char\\tmABCD\\B002.ini");
    EXPECT_EQ(PlayerArmourColumn, 2);
    EXPECT_EQ(SetEquipModel(plate, 8, 0), 1) << "taken off";
    while (ServeModelLoadRequest()) {
    }
    wears("char\\tmABCD\\B001.ini");

    player.ReleaseModels();
    FlushModelReleaseQueue();
}

TEST_F(CharAppearanceTest, BodyAndHeadPreloadsPinTheTablesFilesThatArePresent) {
    // The sample holds the column-0 body of every row (the new-character bodies); the tables ask
    // for them in mixed case, the folder has them in lower case.
    MadeFilesRemover remover("char/tmabcd");
    auto def = std::make_unique<smMODELDEF>();
    ASSERT_EQ(MakeModelInfoCache("char\\tmABCD\\B001.ini", def.get()), 1);
    EXPECT_EQ(PreloadCharModels(), BODY_TABLE_ROWS);
    // The head table names every class's faces "tmh-<body letter>NN"; of those the sample holds the
    // three faces of letters a, b and c (the other classes' heads it holds under the names of the
    // new-character pages, tfh-/mmh-/mfh-, which the table does not name).
    EXPECT_EQ(PreloadHeadModels(), 9) << "the sample's faces 1-3 of tmh-a, tmh-b and tmh-c";
    ModelCacheEntry* entry = LoadCachedModel(&UnitModelCache, "char\\tmABCD\\B001.ini");
    ASSERT_NE(entry, nullptr);
    EXPECT_GE(entry->refCount, PRELOAD_REF_COUNT);
    ReleaseCachedModel(entry);
}

TEST_F(CharAppearanceTest, BodyPreloadPinsColumnZeroAndTheColumnsTenToSeventeen) {
    // Every body of row 1 made loadable (a copy of its column-0 text): only the preloaded columns'
    // files are pinned.
    MadeFilesRemover remover("char/tmabcd");
    std::ifstream in("char/tmabcd/b001.ini", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    const std::string folder = CHAR_MODEL_FOLDER;
    std::set<std::string> preloaded, made;
    for (int column = 0; column < BODY_TABLE_COLUMNS; ++column) {
        const char* name = BodyModelTable(1, column);
        if (!name) continue;
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (column == 0 || (column >= 10 && column <= 17)) preloaded.insert(lower);
        if (!made.insert(lower).second) continue;
        if (column == 0) {
            auto def = std::make_unique<smMODELDEF>();
            ASSERT_EQ(MakeModelInfoCache((folder + name).c_str(), def.get()), 1);
        } else {
            MakeModelText("char\\tmabcd\\" + lower, text); // the folder as the sample names it
        }
    }
    ASSERT_EQ(preloaded.size(), 9u);
    ASSERT_GT(made.size(), preloaded.size());
    PreloadCharModels();
    for (const std::string& name : made) {
        const ModelCacheEntry* pinned = nullptr;
        for (const ModelCacheEntry& e : UnitModelCache.entries)
            if (e.model && strcasecmp(e.fileName, (folder + name).c_str()) == 0) pinned = &e;
        if (preloaded.count(name)) {
            ASSERT_NE(pinned, nullptr) << name;
            EXPECT_EQ(pinned->refCount, PRELOAD_REF_COUNT) << name;
        } else {
            EXPECT_EQ(pinned, nullptr) << name;
        }
    }
}

} // namespace
