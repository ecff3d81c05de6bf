// The compiled-in definition and template tables against the rules and rows the game fixes.
#include "skills/skill_fixture.h"
#include "skills/skill_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace skills_test {
namespace {

// Checks the static skill tables row by row, so a row moved, added or dropped shows up as a
// failure. Both tables hold the class skills first, group by group, and the item and special rows
// after them; the template table has the normal attack in front, which shifts its rows by one. The
// expected order comes from ListOrder, and the expected values from the place in that order, from
// the code sets below or from rows written out in full. Lookups by code return the first match, so
// row order matters for a code that stands twice.
constexpr uint32_t DefinitionGroupOrder[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                             0x07, 0x08, 0x10, 0x20, 0x50};
// The templates take the groups in another order than the definitions, so a row number from one
// table means nothing in the other. Group 0x05 starts at definition row 80 but at template row
// 121. Going from one table to the other has to be done by code.
constexpr uint32_t TemplateGroupOrder[] = {0x01, 0x02, 0x03, 0x04, 0x10, 0x20, 0x05, 0x06, 0x07, 0x08, 0x50};

// Together with the next set this decides the expected flags of a class skill: a code in neither
// set is expected to be SKILL_FLAG_RIGHT. A new passive skill must be entered here, or the cost
// checks will demand stamina, charge and mana of it.
const std::set<uint32_t> Passive = {0x01010004, 0x01040003, 0x02010001, 0x02010002, 0x02080004, 0x03010002,
                                    0x03020003, 0x03040003, 0x04010002, 0x04020001, 0x04080002, 0x05010003,
                                    0x05040001, 0x06010003, 0x07020001, 0x08020001, 0x10010003, 0x10020004,
                                    0x10080002, 0x20010002, 0x20020004, 0x20100001, 0x50010004, 0x50100004};
// Keep this set apart from the passive one. The passive set is asked first, so a code in both
// would be expected to be passive.
const std::set<uint32_t> Either = {0x01020001, 0x02010003, 0x02010004, 0x02020001, 0x02020002, 0x02080001,
                                   0x03010003, 0x03010004, 0x03020004, 0x04010003, 0x04010004, 0x05010001,
                                   0x05020002, 0x05020003, 0x06010002, 0x06010004, 0x06020004, 0x06040003,
                                   0x07010002, 0x07040001, 0x08010002, 0x08020004, 0x10020001, 0x10040001,
                                   0x20020003, 0x50010001};

// Gives the place of a code within its group, from 0: 0x01010004 gives 2, since the Mechanician's
// first tier runs 1, 2, 4, 3. A code missing from the order gives the order's length, one past its
// last entry, so pass only codes that are listed.
int ListPosition(uint32_t code) {
    const std::vector<uint32_t> order = ListOrder(code >> 24);
    return static_cast<int>(std::find(order.begin(), order.end(), code) - order.begin());
}

// Walks the class rows with one running counter across all groups, so a missing or extra row makes
// every later row fail as well. The first row reported is the one to look at.
TEST(SkillTablesTest, TheDefinitionRowsStandByGroupAndTierInTheirOrder) {
    int row = 0;
    for (uint32_t group : DefinitionGroupOrder) {
        std::vector<uint32_t> expected = ListOrder(group);
        // Places 12 and 15 are the first and last skill of tier 4. Only the local copy is swapped:
        // the player's list and the templates keep the usual order for this group.
        if (group == 0x05) std::swap(expected[12], expected[15]); // the Knight's tier 4 reads 4, 2, 3, 1
        for (uint32_t code : expected) {
            EXPECT_EQ(SkillDefinitionTable[row].dwCode, code) << "row " << row;
            ++row;
        }
    }
    // Eleven groups of twenty make 220 rows; the item rows start right after them.
    EXPECT_EQ(row, CLASS_SKILL_ROWS);
}

// Holds rules that apply to class rows in general, so that a new or edited row is checked even
// where no test writes its values out.
TEST(SkillTablesTest, EveryClassRowFollowsTheRulesOfItsPlace) {
    for (int row = 0; row < CLASS_SKILL_ROWS; ++row) {
        const SkillDefinition& d = SkillDefinitionTable[row];
        SCOPED_TRACE(testing::Message() << std::hex << d.dwCode);
        const int tier = SkillTierOf(d.dwCode);
        // The level follows the place in the list, not the table row. Row 92 holds 0x05080004
        // because of the Knight's swapped tier, but its list position is 15, so it needs level 70
        // and not the 60 of position 12.
        EXPECT_EQ(d.nReqLevel, RequiredLevels[ListPosition(d.dwCode)]);
        // Tiers 1 to 3 share kind 0. The player's list shows the same split by row: 1 to 12, 13 to
        // 16 and 17 to 20.
        EXPECT_EQ(d.nMasteryKind, tier == 4 ? 1 : tier == 5 ? 2 : 0);
        const uint32_t flags = Passive.count(d.dwCode)  ? SKILL_FLAG_PASSIVE
                               : Either.count(d.dwCode) ? SKILL_FLAG_EITHER
                                                        : SKILL_FLAG_RIGHT;
        EXPECT_EQ(d.dwFlags, flags);
        // The place in the list is filled in only when the player's list is built; the table
        // itself must stay at 0.
        EXPECT_EQ(d.nListIndex, 0);
        EXPECT_NE(d.szName[0], 0);
        // The text has to leave room for its terminating zero inside the array.
        EXPECT_LT(std::strlen(d.szDescription), sizeof d.szDescription);
        // A passive skill costs nothing and has no mana table. The continue keeps such rows away
        // from the ranges below, whose lower bounds a zero would fail, and from the mana pointer,
        // which is null for them.
        if (flags == SKILL_FLAG_PASSIVE) {
            EXPECT_EQ(d.nStaminaBase, 0);
            EXPECT_EQ(d.nStaminaPerLevel, 0);
            EXPECT_EQ(d.nChargeBase, 0);
            EXPECT_EQ(d.nChargePerLevel, 0);
            EXPECT_EQ(d.lpManaTable, nullptr);
            continue;
        }
        // The bounds from here on are the spread allowed over all classes, not a rule for one
        // skill. For the charge, Mechanic Bomb with 73 and Metal Glolem with 1000 sit right on the
        // two limits.
        EXPECT_GE(d.nStaminaBase, 8);
        EXPECT_LE(d.nStaminaBase, 120);
        EXPECT_TRUE(d.nStaminaPerLevel == 1 || d.nStaminaPerLevel == 2);
        EXPECT_GE(d.nChargeBase, 73);
        EXPECT_LE(d.nChargeBase, 1000);
        EXPECT_GE(d.nChargePerLevel, 0);
        EXPECT_LE(d.nChargePerLevel, 5);
        // Must come before the loop that reads through the pointer. A null table ends the whole
        // test here, so the rows after it go unchecked until it is mended.
        ASSERT_NE(d.lpManaTable, nullptr);
        for (int level = 0; level < SKILL_LEVEL_MAX; ++level)
            EXPECT_GT(d.lpManaTable[level], 0);
    }
}

// Covers the five groups bound to a single weapon kind, then one skill that takes eight kinds,
// then the skills that need a shield. Groups 0x07 and 0x08 share the same kind.
TEST(SkillTablesTest, TheWeaponKindsAreTheClassesOwn) {
    struct Case {
        uint32_t group;
        uint32_t kind;
    };
    const Case cases[] = {
        {0x07, 0x01040000}, {0x08, 0x01040000}, {0x50, 0x01090000}, {0x10, 0x010a0000}, {0x20, 0x010b0000}};
    for (const Case& c : cases) {
        for (int row = 0; row < CLASS_SKILL_ROWS; ++row) {
            const SkillDefinition& d = SkillDefinitionTable[row];
            // The top byte of the code is the group; rows of other groups are passed over.
            if (d.dwCode >> 24 != c.group) continue;
            SCOPED_TRACE(testing::Message() << std::hex << d.dwCode);
            for (uint32_t kind : d.dwWeaponKinds)
                EXPECT_TRUE(kind == 0 || kind == c.kind);
            if (c.group == 0x20) {
                // Slot 1 being empty rules out the same kind entered twice, which the check above
                // would let through.
                EXPECT_EQ(d.dwWeaponKinds[1], 0u) << "one kind a row";
            }
        }
    }
    const SkillDefinition* triumph = FindSkillDefinition(0x06040002);
    ASSERT_NE(triumph, nullptr);
    // The order counts as well as the contents: the kinds are compared slot by slot, so sorting
    // the row in the table would break this.
    const uint32_t all[8] = {0x01080000, 0x01070000, 0x01060000, 0x01050000,
                             0x01030000, 0x01010000, 0x01020000, 0x01040000};
    EXPECT_TRUE(std::equal(std::begin(all), std::end(all), triumph->dwWeaponKinds));
    // The shield skills name the shield first.
    for (uint32_t code : {0x06010001u, 0x01010001u, 0x05040002u, 0x01040004u, 0x05080002u, 0x06020003u})
        EXPECT_EQ(FindSkillDefinition(code)->dwWeaponKinds[0], 0x02040000u) << std::hex << code;
}

// Writes out one class in full, where the other tests give only rules and ranges. A change to the
// Mechanician's numbers has to be made here and in the definition table together.
TEST(SkillTablesTest, TheMechaniciansRowsAreAsGiven) {
    struct Row {
        // The two pairs are a base and an amount per level. Extreme Shield has stamina 34 and 2,
        // charge 110 and 4.
        uint32_t code;
        int req, stamina, staminaPer, charge, chargePer, mastery;
        uint32_t flags;
        // Holds only the used slots, in slot order; the rest are taken as 0. An empty list
        // therefore means that every slot of the row must be 0.
        std::vector<uint32_t> kinds;
        std::vector<int> mana; // empty: none
    };
    // Short names to keep the rows readable. Their order within a row matters: Great Smash ends in
    // K5, K7 while Land Mining ends in K7, K5, and the two don't match each other.
    const uint32_t K1 = 0x01010000, K2 = 0x01020000, K3 = 0x01030000, K5 = 0x01050000, K6 = 0x01060000,
                   K7 = 0x01070000, K8 = 0x01080000, SH = 0x02040000;
    // Stands in table order, with 0x01010004 before 0x01010003, because the loop below pairs entry
    // i with table row i. The flags are written as plain numbers here, so this also fixes the
    // values behind the names: 0x01000000 is right, 0x03000000 either and 0x04000000 passive.
    const Row rows[] = {
        {0x01010001, 10, 34, 2, 110, 4, 0, 0x01000000, {SH}, {12, 14, 17, 20, 23, 26, 30, 34, 39, 44}},
        {0x01010002, 12, 28, 2, 73, 3, 0, 0x01000000, {}, {8, 10, 12, 14, 17, 20, 23, 26, 29, 33}},
        {0x01010004, 14, 0, 0, 0, 0, 0, 0x04000000, {}, {}},
        {0x01010003, 17, 30, 2, 110, 5, 0, 0x01000000, {}, {20, 24, 28, 32, 36, 40, 44, 48, 52, 56}},
        {0x01020001,
         20,
         38,
         2,
         73,
         3,
         0,
         0x03000000,
         {K1, K2, K3, K5, K7},
         {22, 25, 28, 31, 34, 38, 42, 46, 50, 54}},
        {0x01020002,
         23,
         41,
         2,
         110,
         4,
         0,
         0x01000000,
         {K1, K2, K3, K5, K7, K6, K8},
         {26, 28, 30, 33, 36, 39, 43, 47, 51, 56}},
        {0x01020003, 26, 42, 2, 110, 4, 0, 0x01000000, {K6, K8}, {24, 27, 30, 33, 36, 39, 42, 45, 48, 51}},
        {0x01020004, 30, 40, 2, 82, 2, 0, 0x01000000, {}, {26, 28, 31, 34, 37, 40, 44, 46, 50, 55}},
        {0x01040001, 40, 48, 2, 110, 5, 0, 0x01000000, {}, {32, 35, 38, 41, 44, 48, 52, 56, 60, 64}},
        {0x01040002,
         43,
         44,
         2,
         82,
         2,
         0,
         0x01000000,
         {K1, K2, K5, K7},
         {26, 29, 32, 35, 38, 41, 44, 47, 50, 53}},
        {0x01040003, 46, 0, 0, 0, 0, 0, 0x04000000, {}, {}},
        {0x01040004, 50, 52, 2, 110, 2, 0, 0x01000000, {SH}, {34, 36, 38, 41, 44, 47, 51, 55, 59, 64}},
        {0x01080001,
         60,
         55,
         2,
         130,
         0,
         1,
         0x01000000,
         {K2, K3, K5, K7},
         {35, 38, 40, 43, 46, 49, 53, 57, 61, 65}},
        {0x01080002, 63, 65, 2, 440, 0, 1, 0x01000000, {}, {50, 54, 58, 62, 66, 70, 74, 78, 82, 86}},
        {0x01080003, 66, 71, 2, 600, 0, 1, 0x01000000, {}, {60, 65, 70, 75, 80, 85, 90, 95, 100, 105}},
        {0x01080004, 70, 71, 2, 1000, 0, 1, 0x01000000, {}, {60, 64, 68, 72, 76, 80, 84, 88, 92, 96}},
        {0x01100001,
         80,
         65,
         2,
         93,
         3,
         2,
         0x01000000,
         {K1, K2, K3, K7, K5},
         {55, 58, 61, 64, 67, 70, 73, 76, 79, 82}},
        {0x01100002,
         83,
         90,
         2,
         110,
         5,
         2,
         0x01000000,
         {K1, K2, K3, K7, K5, K6, K8},
         {80, 85, 90, 95, 100, 105, 110, 115, 120, 125}},
        {0x01100003,
         86,
         71,
         2,
         82,
         3,
         2,
         0x01000000,
         {K1, K2, K3, K7, K5},
         {60, 63, 66, 69, 72, 75, 78, 81, 84, 87}},
        {0x01100004,
         90,
         90,
         2,
         110,
         5,
         2,
         0x01000000,
         {K1, K2, K3, K7, K5, K6, K8},
         {85, 90, 95, 100, 105, 110, 115, 120, 125, 130}},
    };
    // Group 0x01 comes first in the definition table, so its skills are rows 0 to 19 and need no
    // offset.
    for (int i = 0; i < 20; ++i) {
        const Row& r = rows[i];
        const SkillDefinition& d = SkillDefinitionTable[i];
        SCOPED_TRACE(testing::Message() << std::hex << r.code);
        // Stops at the first wrong code. With the rows out of step, the comparisons after it would
        // only report differences between unrelated skills.
        ASSERT_EQ(d.dwCode, r.code);
        EXPECT_EQ(d.nReqLevel, r.req);
        EXPECT_EQ(d.nStaminaBase, r.stamina);
        EXPECT_EQ(d.nStaminaPerLevel, r.staminaPer);
        EXPECT_EQ(d.nChargeBase, r.charge);
        EXPECT_EQ(d.nChargePerLevel, r.chargePer);
        EXPECT_EQ(d.nMasteryKind, r.mastery);
        EXPECT_EQ(d.dwFlags, r.flags);
        std::vector<uint32_t> kinds(r.kinds);
        // Pads the copy with zeros to the full slot count, so {SH} becomes the shield followed by
        // empty slots. A kind left over in a later slot of the table then fails too, instead of
        // going unseen.
        kinds.resize(SKILL_WEAPON_KINDS, 0);
        EXPECT_TRUE(std::equal(kinds.begin(), kinds.end(), d.dwWeaponKinds));
        if (r.mana.empty()) {
            EXPECT_EQ(d.lpManaTable, nullptr);
        } else {
            ASSERT_NE(d.lpManaTable, nullptr);
            // Copies ten values through the pointer, so a mana table must hold at least that many;
            // the null check above has to stay in front of it.
            EXPECT_EQ(std::vector<int>(d.lpManaTable, d.lpManaTable + 10), r.mana);
        }
    }
}

// The item and special rows of both tables, in order, with the template's icons.
struct ItemRow {
    // Not unique: 0x09020001 stands here twice, once as Atanasia and once as Rivera. That is why
    // the rows are checked by position and not looked up by code.
    uint32_t code;
    const char* name; // null: no definition row
    const char* icon; // null: no template row
};
// One list serves both tables, since the rows they share stand in the same order. Of the 40
// entries the first four have no template and the last three no definition, which leaves 37
// definitions and 36 templates. A new row must go in at its true place for both tables.
const ItemRow ItemRows[] = {
    {0x09010001, "Orb", nullptr},
    {0x09010002, "Quest", nullptr},
    {0x09010003, "Quest", nullptr},
    {0x09010010, "Daily Quest", nullptr},
    {0x09010004, "Absorption of Glory", "wa1-1.tga"},
    {0x09010005, "Power Siege", "wa1-3.tga"},
    {0x09010006, "Evasion Adaption", "wa1-2.tga"},
    {0x09020001, "Atanasia", "S_Ath.tga"},
    {0x09020002, "Deadly Edge", "S_Dea.tga"},
    {0x09020003, "Avail of Evasion", "S_Eva.tga"},
    {0x09020004, "Defiance Stone", "F_C_M.tga"},
    {0x09020005, "Defiance Stone", "I_C_M.tga"},
    {0x09020006, "Defiance Stone", "L_C_M.tga"},
    {0x09040001, "Might Stone", "Ft_R.tga"},
    {0x09040002, "Might Stone", "Mc_R.tga"},
    {0x09040003, "Might Stone", "Pk_R.tga"},
    {0x09040004, "Might Stone", "Ac_R.tga"},
    {0x09040005, "Might Stone", "Kt_R.tga"},
    {0x09040006, "Might Stone", "At_R.tga"},
    {0x09040007, "Might Stone", "Mg_R.tga"},
    {0x09040008, "Might Stone", "Pt_R.tga"},
    {0x09040009, "Might Stone", "As_R.tga"},
    {0x09020001, "Rivera", "Booster_01.tga"},
    {0x09040010, "Might Stone", "Sh_R.tga"},
    {0x09080001, "Eternal Life", "S_Ath.tga"},
    {0x09080002, "Tử đao", "S_Dea.tga"},
    {0x09080003, "Bùa Hộ thân", "S_Eva.tga"},
    {0x09010007, "BOOSTER OF HEALTH", "Booster_01.tga"},
    {0x09010008, "BOOSTER OF MANA", "Booster_02.tga"},
    {0x09010009, "BOOSTER OF STAMINA", "Booster_03.tga"},
    {0x09010030, "BOOSTER OF MANA & STAMINA", "Booster_04.tga"},
    {0x09010040, "Snake", "Snake.tga"},
    {0x09010050, "Guard Force", "Guard.tga"},
    {0x0f010001, "Vương miện vàng Zezovuro", "SOD1_Skill.tga"},
    {0x0f010002, "Vương miện bạc Zezovuro", "SOD2_Skill.tga"},
    {0x0f010003, "Vương miện đồng Zezovuro", "SOD3_Skill.tga"},
    {0x0f010020, "Chat Global", "megaphone.tga"},
    {0x09080004, nullptr, "S_Lib.tga"},
    {0x09010060, nullptr, "Multi.tga"},
    {0x09010070, nullptr, "Horse.tga"},
};

TEST(SkillTablesTest, TheItemRowsHoldTheirCodesNamesAndIconsAndNothingElse) {
    // Two cursors move through the tables separately, each stepping only when an entry has a row
    // there. The template cursor starts one further on because of the normal attack in row 0.
    int definition = CLASS_SKILL_ROWS, tpl = CLASS_SKILL_ROWS + 1;
    for (const ItemRow& r : ItemRows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.code);
        if (r.name) {
            // Guards the index on the next line: with more names listed than the table has rows,
            // the read would run past its end.
            ASSERT_LT(definition, SKILL_TABLE_ROWS);
            const SkillDefinition& d = SkillDefinitionTable[definition++];
            EXPECT_EQ(d.dwCode, r.code);
            EXPECT_STREQ(d.szName, r.name);
            // Joining the fields with OR checks them in one go, as a single set bit in one of them
            // makes the result nonzero. Item rows carry a code and a name but no level, cost, flag
            // or list place.
            EXPECT_EQ(d.nReqLevel | d.nStaminaBase | d.nStaminaPerLevel | d.nChargeBase | d.nChargePerLevel |
                          d.nMasteryKind | static_cast<int>(d.dwFlags) | d.nListIndex,
                      0);
            EXPECT_EQ(d.dwWeaponKinds[0], 0u);
            EXPECT_EQ(d.nUseShape, SKILL_USE_NONE);
            EXPECT_EQ(d.lpManaTable, nullptr);
        }
        if (r.icon) {
            ASSERT_LT(tpl, SKILL_TABLE_ROWS);
            const SkillRecord& t = SkillTemplateTable[tpl++];
            EXPECT_EQ(t.dwCode, r.code);
            EXPECT_STREQ(t.szBuffIcon, r.icon);
        }
    }
    // Both cursors have to land exactly on the table size, so a row added at the end without an
    // entry above is caught. The counts meet at 257: 220 + 37 definitions, and 221 + 36 templates.
    EXPECT_EQ(definition, SKILL_TABLE_ROWS);
    EXPECT_EQ(tpl, SKILL_TABLE_ROWS);
}

// The build copies the normal attack from row 0, so that row has to stay in front. The class
// skills follow in rows 1 to 220.
TEST(SkillTablesTest, TheTemplateRowsFollowTheListOrderWithTheNormalAttackFirst) {
    const SkillRecord& normal = SkillTemplateTable[0];
    EXPECT_EQ(normal.dwCode, SKILL_CODE_NORMAL_ATTACK);
    // The space at the end is part of the stored name, and the comparison is byte for byte.
    EXPECT_STREQ(normal.szLocalName, "노멀어택 ");
    EXPECT_STREQ(normal.szButtonImage, "Skill_Normal");
    EXPECT_STREQ(normal.szBuffIcon, "");
    int row = 1;
    for (uint32_t group : TemplateGroupOrder)
        for (uint32_t code : ListOrder(group)) {
            const SkillRecord& t = SkillTemplateTable[row];
            EXPECT_EQ(t.dwCode, code) << "row " << row;
            EXPECT_NE(t.szLocalName[0], 0) << "row " << row;
            EXPECT_NE(t.szButtonImage[0], 0) << "row " << row;
            // Each class template needs a definition with the same code, since the two tables
            // share no row numbers in this part.
            EXPECT_NE(FindSkillDefinition(code), nullptr) << std::hex << code;
            ++row;
        }
    // Only the names, the code and the icon name are data.
    for (const SkillRecord& t : SkillTemplateTable)
        EXPECT_EQ(t.nInUse | t.nLevel | t.nDurationSec | t.hBuffIcon | t.nMastery, 0) << std::hex << t.dwCode;
}

// Lookups take the first row with the code, so swapping the two rows of 0x09020001 would change
// the name and icon callers get. The later pair, Rivera with Booster_01.tga, is not reached by
// code.
TEST(SkillTablesTest, ACodeStandingTwiceResolvesToItsFirstRows) {
    int definitions = 0, templates = 0;
    for (const SkillDefinition& d : SkillDefinitionTable)
        definitions += d.dwCode == 0x09020001;
    for (const SkillRecord& t : SkillTemplateTable)
        templates += t.dwCode == 0x09020001;
    EXPECT_EQ(definitions, 2);
    EXPECT_EQ(templates, 2);
    ASSERT_NE(FindSkillDefinition(0x09020001), nullptr);
    EXPECT_STREQ(FindSkillDefinition(0x09020001)->szName, "Atanasia");
    ASSERT_NE(FindSkillTemplate(0x09020001), nullptr);
    EXPECT_STREQ(FindSkillTemplate(0x09020001)->szBuffIcon, "S_Ath.tga");
    // An unknown code gives null and not some default row, so a caller has to check the result
    // before using it.
    EXPECT_EQ(FindSkillDefinition(0x12345678), nullptr);
    EXPECT_EQ(FindSkillTemplate(0x09010001), nullptr) << "the orb's running record is built by hand";
}

TEST(SkillTablesTest, ClassesMapToTheirGroups) {
    // Indexed by class code, with 0 for no class. Codes and groups don't run in parallel: class 1
    // has group 0x02 and class 2 has group 0x01.
    const uint32_t groups[12] = {0,          0x02000000, 0x01000000, 0x04000000, 0x03000000, 0x06000000,
                                 0x05000000, 0x08000000, 0x07000000, 0x10000000, 0x50000000, 0x20000000};
    for (int cls = 0; cls < 12; ++cls)
        EXPECT_EQ(SkillGroupOfClass(cls), groups[cls]) << cls;
    // A class code outside the range, negative ones included, gives group 0 and must not be used
    // as an index.
    EXPECT_EQ(SkillGroupOfClass(12), 0u);
    EXPECT_EQ(SkillGroupOfClass(-1), 0u);
    // The second byte selects the tier: 01, 02, 04, 08 and 10 stand for 1 to 5. The group counts
    // too, since 0x09010001 has 01 in that byte and still gives 0.
    EXPECT_EQ(SkillTierOf(0x01100004), 5);
    EXPECT_EQ(SkillTierOf(0x09010001), 0) << "item rows have no tier";
}

// The display name of every class skill, by code.
const struct {
    // Names are compared letter by letter, so a spelling changed in the definition table has to be
    // changed here as well. The entries are looked up by code, so their order here is free.
    uint32_t code;
    const char* name;
} ClassSkillNames[] = {
    // Mechanician
    {0x01010001, "Extreme Shield"},
    {0x01010002, "Mechanic Bomb"},
    {0x01010004, "Poison Attribute"},
    {0x01010003, "Physical Absorption"},
    {0x01020001, "Great Smash"},
    {0x01020002, "Maximize"},
    {0x01020003, "Automation"},
    {0x01020004, "Spark"},
    {0x01040001, "Metal Armor"},
    {0x01040002, "Grand Smash"},
    {0x01040003, "Mechanic Weapon Mastery"},
    {0x01040004, "Spark Shield"},
    {0x01080001, "Impulsion"},
    {0x01080002, "Completion"},
    {0x01080003, "Magnetic Sphere"},
    {0x01080004, "Metal Glolem"},
    {0x01100001, "Land Mining"},
    {0x01100002, "Hyper Sonic"},
    {0x01100003, "Rolling Smash"},
    {0x01100004, "Power Enhancement"},
    // Fighter
    {0x02010001, "Melee Mastery"},
    {0x02010002, "Fire Attribute"},
    {0x02010003, "Raving"},
    {0x02010004, "Impact"},
    {0x02020001, "Triple Impact"},
    {0x02020002, "Brutal Swing"},
    {0x02020003, "Roar"},
    {0x02020004, "Rage of Zechram"},
    {0x02040001, "Concentration"},
    {0x02040002, "Avenging Crash"},
    {0x02040003, "Swift Axe"},
    {0x02040004, "Bone Crash"},
    {0x02080001, "Destroyer"},
    {0x02080002, "Berserker"},
    {0x02080003, "Cyclone Strike"},
    {0x02080004, "Boost Health"},
    {0x02100001, "Down Hit"},
    {0x02100002, "Power Dash"},
    {0x02100003, "Mortal Blow"},
    {0x02100004, "Bloody Berserker"},
    // Pikeman
    {0x03010001, "Pike Wind"},
    {0x03010002, "Ice Attribute"},
    {0x03010003, "Critical Hit"},
    {0x03010004, "Jumping Crash"},
    {0x03020001, "Ground Pike"},
    {0x03020002, "Tornado"},
    {0x03020003, "Weapon DEF Mastery"},
    {0x03020004, "Expansion"},
    {0x03040001, "Venom Spear"},
    {0x03040002, "Vanish"},
    {0x03040003, "Critical Mastery"},
    {0x03040004, "Chain Lancer"},
    {0x03080001, "Assassin Eye"},
    {0x03080002, "Charging Strike"},
    {0x03080003, "Vague"},
    {0x03080004, "Shadow Master"},
    {0x03100001, "Dancing Reaper"},
    {0x03100002, "Final Spear"},
    {0x03100003, "Amplified"},
    {0x03100004, "Side Spin Attack"},
    // Archer
    {0x04010001, "Scout Hawk"},
    {0x04010002, "Shooting Mastery"},
    {0x04010003, "Wind Arrow"},
    {0x04010004, "Perfect Aim"},
    {0x04020001, "Dion's Eye"},
    {0x04020002, "Falcon"},
    {0x04020003, "Arrow of Rage"},
    {0x04020004, "Avalanche"},
    {0x04040001, "Elemental Shot"},
    {0x04040002, "Golden Falcon"},
    {0x04040003, "Bomb shot"},
    {0x04040004, "Perforation"},
    {0x04080001, "Recall Wolverine"},
    {0x04080002, "Evasion Mastery"},
    {0x04080003, "Phoenix Shot"},
    {0x04080004, "Force of Natural"},
    {0x04100001, "Evade Shot"},
    {0x04100002, "Thunder Roop"},
    {0x04100003, "Nature Splash"},
    {0x04100004, "Circle Trap"},
    // Knight
    {0x05010001, "Sword Blast"},
    {0x05010002, "Holy Body"},
    {0x05010003, "Physical Training"},
    {0x05010004, "Double Crash"},
    {0x05020001, "Holy Valor"},
    {0x05020002, "Brandish"},
    {0x05020003, "Piercing"},
    {0x05020004, "Drastic Spirit"},
    {0x05040001, "Sword Mastery"},
    {0x05040002, "Divine Shield"},
    {0x05040003, "Holy Incantation"},
    {0x05040004, "Grand Cross"},
    {0x05080001, "Sword of Justice"},
    {0x05080002, "Godly Shield"},
    {0x05080003, "God Bless"},
    {0x05080004, "Devine piercing"},
    {0x05100001, "Soul Breaker"},
    {0x05100002, "Crescent Moon"},
    {0x05100003, "Saint Blade"},
    {0x05100004, "Holy Benedic"},
    // Atalanta
    {0x06010001, "Shield Strike"},
    {0x06010002, "Farina"},
    {0x06010003, "Throwing Mastery"},
    {0x06010004, "Bigger Spear"},
    {0x06020001, "Windy"},
    {0x06020002, "Twist Javelin"},
    {0x06020003, "Soul Sucker"},
    {0x06020004, "Fire Javelin"},
    {0x06040001, "Split javelin"},
    {0x06040002, "Triumph of Valhalla"},
    {0x06040003, "Lightning javelin"},
    {0x06040004, "Storm javelin"},
    {0x06080001, "Hell of Vahalla"},
    {0x06080002, "X Rage"},
    {0x06080003, "Frost Javelin"},
    {0x06080004, "Venchence"},
    {0x06100001, "Talaria"},
    {0x06100002, "Galaxy Coup"},
    {0x06100003, "Summon Arcuda"},
    {0x06100004, "Snippy Fear"},
    // Priestess
    {0x07010001, "Healing"},
    {0x07010002, "Holy Bolt"},
    {0x07010003, "Multi Spark"},
    {0x07010004, "Holy Mind"},
    {0x07020001, "Meditation"},
    {0x07020002, "Divine Lightning"},
    {0x07020003, "Holy Reflection"},
    {0x07020004, "Grand Healing"},
    {0x07040001, "Vigor Ball"},
    {0x07040002, "Resurrection"},
    {0x07040003, "Extinction"},
    {0x07040004, "Virtual life"},
    {0x07080001, "Glacial Spike"},
    {0x07080002, "Regeneration Field"},
    {0x07080003, "Chain Lightening"},
    {0x07080004, "Summon Muspell"},
    {0x07100001, "Spirit Impact"},
    {0x07100002, "Piercing Ice"},
    {0x07100003, "Summon Ramiel"},
    {0x07100004, "Blessing Krishna"},
    // Magician
    {0x08010001, "Agony"},
    {0x08010002, "Fire Bolt"},
    {0x08010003, "Zenith"},
    {0x08010004, "Fire Ball"},
    {0x08020001, "Mental Mastery"},
    {0x08020002, "Watorado"},
    {0x08020003, "Enchant Weapon"},
    {0x08020004, "Death Ray"},
    {0x08040001, "Energy shield"},
    {0x08040002, "Diastrophism"},
    {0x08040003, "Spirit elemental"},
    {0x08040004, "Dancing sword"},
    {0x08080001, "Fire Element"},
    {0x08080002, "Frame Wave"},
    {0x08080003, "Destruction"},
    {0x08080004, "Meteor"},
    {0x08100001, "Silraphim"},
    {0x08100002, "Vis Tenus"},
    {0x08100003, "Prima Ignis"},
    {0x08100004, "Third Anima"},
    // Assassin
    {0x10010001, "Stingger"},
    {0x10010002, "Running Hit"},
    {0x10010003, "DualSword Mastery"},
    {0x10010004, "Wisp"},
    {0x10020001, "Venom Throne"},
    {0x10020002, "Alas"},
    {0x10020003, "Soul Shock"},
    {0x10020004, "Attack Mastery"},
    {0x10040001, "Sore Sword"},
    {0x10040002, "Beat Up"},
    {0x10040003, "Inpes"},
    {0x10040004, "Blind"},
    {0x10080001, "Frost Wind"},
    {0x10080002, "Fatal Mastery"},
    {0x10080003, "Polluted"},
    {0x10080004, "Pasting Shadow"},
    {0x10100001, "Shadow Bomb"},
    {0x10100002, "Rising Slash"},
    {0x10100003, "Violence Stab"},
    {0x10100004, "Storm"},
    // Martial artist
    {0x20010001, "Low kick"},
    {0x20010002, "Strength Mastery"},
    {0x20010003, "Double Backspin Blow"},
    {0x20010004, "Hyper Straight"},
    {0x20020001, "Rage Up"},
    {0x20020002, "Patriot"},
    {0x20020003, "Rush Elbow"},
    {0x20020004, "Stamina Mastery"},
    {0x20040001, "Instant Bulkup"},
    {0x20040002, "Tiger Cannon"},
    {0x20040003, "Warcry"},
    {0x20040004, "Jumping Heelkick"},
    {0x20080001, "Combination"},
    {0x20080002, "Steelers"},
    {0x20080003, "Bodycheck"},
    {0x20080004, "Typhoon"},
    {0x20100001, "Defense Mastery"},
    {0x20100002, "Hunting Hawk"},
    {0x20100003, "Line breaking"},
    {0x20100004, "Hard Training"},
    // Shaman
    {0x50010001, "Dark Bolt"},
    {0x50010002, "Dark Wave"},
    {0x50010003, "Curse Lazy"},
    {0x50010004, "Inner Peace"},
    {0x50020001, "Spiritual Flare"},
    {0x50020002, "Soul Manacle"},
    {0x50020003, "Chasing Hunt"},
    {0x50020004, "Advent Migal"},
    {0x50040001, "Rain Maker"},
    {0x50040002, "Land of Ghost"},
    {0x50040003, "Haunt"},
    {0x50040004, "Scratch"},
    {0x50080001, "Recall Bloody Knight"},
    {0x50080002, "Judgement"},
    {0x50080003, "Advent Midranda"},
    {0x50080004, "Mourning Of Pray"},
    {0x50100001, "Creed"},
    {0x50100002, "Press Of Deity"},
    {0x50100003, "Ghosty Nail"},
    {0x50100004, "High Regeneration"},
};

TEST(SkillTablesTest, EveryClassSkillCarriesItsName) {
    std::set<uint32_t> seen;
    for (const auto& row : ClassSkillNames) {
        const SkillDefinition* d = FindSkillDefinition(row.code);
        ASSERT_NE(d, nullptr) << std::hex << row.code;
        EXPECT_STREQ(d->szName, row.name) << std::hex << row.code;
        // Subtracting the table's start gives the row number. It has to lie below the item rows,
        // so a name can't be satisfied by an item that happens to have the code.
        EXPECT_LT(d - SkillDefinitionTable, CLASS_SKILL_ROWS) << std::hex << row.code;
        seen.insert(row.code);
    }
    // Every class row is named above, none twice.
    EXPECT_EQ(seen.size(), static_cast<size_t>(CLASS_SKILL_ROWS));
}

TEST(SkillTablesTest, EachClassNamesItsGroupAndImageFolder) {
    // The expected rows are matched by class code, so the order of SkillClassGroups is left open.
    // The group is written already shifted to the top byte, as in dwSkillGroup.
    const struct {
        int classCode;
        const char* name;
        uint32_t group;
        // Ends in a single backslash, written twice in the source, so a file name can be put
        // straight after it.
        const char* folder;
    } expected[] = {
        {1, "Fighter", 0x02000000, "Fighter\\"},         {2, "Mechanician", 0x01000000, "Mecha\\"},
        {3, "Archer", 0x04000000, "Archer\\"},           {4, "Pikeman", 0x03000000, "Pikeman\\"},
        {5, "Atalanta", 0x06000000, "Atalanta\\"},       {6, "Knight", 0x05000000, "Knight\\"},
        {7, "Magician", 0x08000000, "Magician\\"},       {8, "Priestess", 0x07000000, "Priestess\\"},
        {9, "Assassin", 0x10000000, "Assassin\\"},       {10, "Shaman", 0x50000000, "Shaman\\"},
        {11, "Martial artist", 0x20000000, "Martial\\"},
    };
    for (const auto& e : expected) {
        // Stays null when no row has the class code, and the assertion below then stops before the
        // row is read. The search doesn't break off at a match, so with two rows for one class the
        // later one would be compared.
        const SkillClassGroup* row = nullptr;
        for (const SkillClassGroup& g : SkillClassGroups)
            if (g.classCode == e.classCode) row = &g;
        ASSERT_NE(row, nullptr) << e.classCode;
        EXPECT_STREQ(row->className, e.name);
        EXPECT_EQ(row->group, e.group);
        EXPECT_STREQ(row->imageFolder, e.folder);
    }
}

} // namespace
} // namespace skills_test
