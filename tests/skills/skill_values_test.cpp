// The value columns: the checked accessor, the rows the game fixes, and the lines a skill shows
// for a level with the magic damage lines.
#include "skills/skill_fixture.h"

#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "skills/skill_codes.h"
#include "support/quest_state_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace skills_test {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

class SkillValuesTest : public SkillTest {
  protected:
    // The lines of a code at a shown level, for a record at the learned level.
    static Lines Shown(uint32_t code, int learned, int shown, int param2 = 0) {
        SkillRecord r = {};
        r.dwCode = code;
        r.nLevel = learned;
        r.nParam2 = param2;
        SkillInfoLine lines[SKILL_INFO_LINES];
        const int n = BuildSkillValueLines(&r, shown, lines, SKILL_INFO_LINES);
        Lines out;
        for (int i = 0; i < n; ++i)
            out.emplace_back(lines[i].label, lines[i].value);
        return out;
    }
    static std::string Value(uint32_t code, int level, int line) {
        const Lines lines = Shown(code, level, level);
        return line < static_cast<int>(lines.size()) ? lines[line].second : "<none>";
    }
    static std::pair<int, int> Pair(uint32_t code, int level) {
        int minimum = 0, maximum = 0;
        GetSkillValuePair(code, ROLE_DAMAGE, level, &minimum, &maximum);
        return {minimum, maximum};
    }
    static std::string MagicText(int baseMin, int bonusMin, int baseMax, int bonusMax,
                                 const char* dash = "-") {
        char text[64];
        std::snprintf(text, sizeof text, "%d(+%d)%s%d(+%d)", baseMin, bonusMin, dash, baseMax, bonusMax);
        return text;
    }
    // The weapon hand's item with its attack, usable unless locked.
    void Weapon(int minimum, int maximum, bool locked = false) {
        sITEM& w = Wear(1, 0x01040100);
        w.info.attackMin = static_cast<int16_t>(minimum);
        w.info.attackMax = static_cast<int16_t>(maximum);
        w.info.cannotUse = locked ? 1 : 0;
    }
};

TEST_F(SkillValuesTest, TheAccessorReadsOnlyLevelsOneToTen) {
    const SkillColumn column = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    const SkillFloatColumn floats = {{1.5f, 0, 0, 0, 0, 0, 0, 0, 0, 9.5f}};
    const int32_t* mana = FindSkillDefinition(0x01010001)->lpManaTable;
    struct Case {
        int level;
        int value;
        float floatValue;
        int manaCost;
    };
    const Case cases[] = {{-1, 0, 0.0f, 0},   {0, 0, 0.0f, 0},  {1, 1, 1.5f, 12},
                          {10, 10, 9.5f, 44}, {11, 0, 0.0f, 0}, {255, 0, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(SkillColumnAt(column, c.level), c.value);
        EXPECT_EQ(SkillColumnAt(floats, c.level), c.floatValue);
        EXPECT_EQ(SkillColumnAt(mana, c.level), c.manaCost);
        EXPECT_EQ(SkillColumnAt(static_cast<const int32_t*>(nullptr), c.level), 0);
        EXPECT_EQ(GetSkillValue(0x01020002, ROLE_EFFECT, c.level), c.value ? 10 + 5 * c.level : 0);
        int minimum = -1, maximum = -1;
        EXPECT_EQ(GetSkillValuePair(0x01010003, ROLE_ABSORB, c.level, &minimum, &maximum), c.value ? 1 : 0);
        if (!c.value) {
            EXPECT_EQ(minimum | maximum, 0);
        }
        EXPECT_EQ(Shown(0x01010001, c.level, c.level).empty(), false) << "lines exist at any level";
    }
    EXPECT_EQ(Value(0x01010001, 0, 0), "0%") << "a level outside the column shows 0";
    EXPECT_EQ(GetSkillLevelValue(0x04080002, 0), 0);
    EXPECT_EQ(GetSkillLevelValue(0x04080002, 11), 0);
}

TEST_F(SkillValuesTest, TheFixedRowsHoldByLevel) {
    for (int l = 1; l <= SKILL_LEVEL_MAX; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(GetSkillValue(0x01010001, ROLE_EFFECT, l), l + 1) << "Extreme Shield";
        EXPECT_EQ(GetSkillValue(0x01020002, ROLE_EFFECT, l), 10 + 5 * l) << "Maximize";
        EXPECT_EQ(GetSkillValue(0x01020003, ROLE_EFFECT, l), l <= 5 ? 1 : 2) << "Automation";
        EXPECT_EQ(GetSkillValue(0x08010001, ROLE_CONVERSION, l), 4 * l) << "Agony";
        EXPECT_NEAR(GetSkillFloatValue(0x02010003, ROLE_LIFE_COST, l), 0.7 + 0.3 * l, 1e-5) << "Raving";
        EXPECT_EQ(GetSkillValue(0x04010001, ROLE_DURATION, l), 4 + l) << "Scout Hawk";
        EXPECT_EQ(GetSkillValue(SKILL_SPIRIT_ELEMENTAL, ROLE_MAGIC_BOOST, l), 8 + 3 * (l - 1));
        EXPECT_EQ(GetSkillValue(SKILL_THIRD_ANIMA, ROLE_MAGIC_BOOST, l), 15 * l);
        EXPECT_EQ(GetSkillValue(SKILL_THIRD_ANIMA, ROLE_MANA_BOOST, l), 5 * l);
        EXPECT_EQ(GetSkillValue(SKILL_RAIN_MAKER, ROLE_MANA_BOOST, l), 2 * l);
        EXPECT_EQ(GetSkillValue(SKILL_VIRTUAL_LIFE, ROLE_LIFE_BOOST, l), 10 + 2 * l);
        EXPECT_EQ(GetSkillValue(SKILL_HARD_TRAINING, ROLE_TRAINING, l), 2 + l);
        const int pairs[10][2] = {{3, 4}, {3, 5},  {4, 6},  {4, 7},  {5, 8},
                                  {5, 9}, {6, 10}, {6, 11}, {7, 12}, {7, 13}};
        int minimum = 0, maximum = 0;
        GetSkillValuePair(0x01010003, ROLE_ABSORB, l, &minimum, &maximum);
        EXPECT_EQ(minimum, pairs[l - 1][0]);
        EXPECT_EQ(maximum, pairs[l - 1][1]);
        const int bolt[10][2] = {{10, 22}, {13, 25}, {16, 28}, {19, 31}, {22, 34},
                                 {25, 37}, {28, 41}, {31, 45}, {34, 49}, {37, 53}};
        EXPECT_EQ(Pair(0x07010002, l), std::make_pair(bolt[l - 1][0], bolt[l - 1][1])) << "Holy Bolt";
        EXPECT_EQ(Pair(0x07010001, l), std::make_pair(64 + 8 * (l - 1), 86 + 12 * (l - 1))) << "Healing";
    }
}

TEST_F(SkillValuesTest, TheDurationColumnsAreStandardSaveTheirExceptions) {
    const uint32_t standard[] = {
        0x01040001, 0x01040004, 0x01080003, 0x01100002, 0x01100004, 0x02040001, 0x02040003,
        0x02080002, 0x02100004, 0x03040002, 0x03080003, 0x03100003, 0x04040002, 0x05010002,
        0x05020004, 0x05040002, 0x05080002, 0x05080003, 0x06020001, 0x06080003, 0x07020003,
        0x07080004, 0x08010003, 0x08040001, 0x08040003, 0x08040004, 0x10020002, 0x10040003,
        0x10040004, 0x20020001, 0x20040001, 0x20080002, 0x20100004, 0x50020004, 0x50080003,
        0x05100004, 0x07100003, 0x07100004, 0x06100001, 0x08100004, 0x01010001, 0x01010003,
        0x01020002, 0x01020003, 0x04020002, 0x04080004, 0x06080001, 0x06040002, 0x07040004};
    struct Exception {
        uint32_t code;
        int values[10];
    };
    const Exception exceptions[] = {
        {0x05020001, {60, 80, 100, 120, 140, 160, 180, 200, 220, 240}},
        {0x01080002, {16, 24, 32, 40, 48, 57, 66, 75, 84, 93}},
        {0x04010001, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {0x08080003, {4, 6, 8, 10, 12, 14, 16, 18, 20, 22}},
        {0x50010003, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {0x50020002, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
    };
    for (int l = 1; l <= SKILL_LEVEL_MAX; ++l) {
        for (uint32_t code : standard)
            EXPECT_EQ(GetSkillValue(code, ROLE_DURATION, l), 120 + 20 * (l - 1))
                << std::hex << code << " " << l;
        for (const Exception& e : exceptions)
            EXPECT_EQ(GetSkillValue(e.code, ROLE_DURATION, l), e.values[l - 1])
                << std::hex << e.code << " " << l;
    }
}

TEST_F(SkillValuesTest, EveryClassSkillHasItsLinesAndNoOtherCodeHasAny) {
    for (int row = 0; row < CLASS_SKILL_ROWS; ++row) {
        const uint32_t code = SkillDefinitionTable[row].dwCode;
        SCOPED_TRACE(testing::Message() << std::hex << code);
        const SkillValueEntry* entry = FindSkillValues(code);
        ASSERT_NE(entry, nullptr);
        int lines = 0;
        for (const SkillValueLine& line : entry->lines) {
            if (line.form == FORM_END) break;
            ++lines;
            EXPECT_EQ(line.label == nullptr, line.form == FORM_EMPTY);
            if (line.label && std::string(line.label) == "Thời gian:") {
                EXPECT_EQ(line.role, ROLE_DURATION);
            }
        }
        EXPECT_GT(lines, 0);
        EXPECT_EQ(static_cast<int>(Shown(code, 10, 10).size()), lines);
    }
    EXPECT_EQ(FindSkillValues(SKILL_CODE_NORMAL_ATTACK), nullptr);
    EXPECT_TRUE(Shown(0x09010007, 1, 1).empty());
}

TEST_F(SkillValuesTest, TheCatalogueFormsShowTheirValues) {
    Info().strength = 100;
    Info().agility = 70;
    const int sparks = SkillColumnAt(FindSkillValues(0x07010003)->lines[1].a, 5);
    char sparkText[32];
    std::snprintf(sparkText, sizeof sparkText, "%d-%dquantity", sparks / 2 + 1, sparks);
    const SkillColumn& great = FindSkillValues(0x01020001)->lines[1].a;
    char greatText[32];
    std::snprintf(greatText, sizeof greatText, "%d-%d", SkillColumnAt(great, 4),
                  SkillColumnAt(great, 4) + 100 / 5);
    struct Case {
        uint32_t code;
        int level, line;
        std::string value;
    };
    const Case cases[] = {
        {0x01010001, 3, 0, "4%"},     {0x01010001, 3, 1, "160giây"}, {0x01020002, 10, 0, "60%"},
        {0x01010003, 10, 0, "7-13"},  {0x02010003, 1, 2, "1.0%"},    {0x02010003, 10, 2, "3.7%"},
        {0x04010001, 2, 1, "6RND"},   {0x07010003, 5, 1, sparkText}, {0x01020001, 4, 1, greatText},
        {0x07010004, 4, 1, "15giây"}, {0x05020001, 10, 0, "300"},    {0x05020001, 10, 2, "240giây"},
        {0x04100001, 1, 1, "300"},    {0x01080002, 10, 2, "93giây"}, {0x08040003, 2, 0, "11%"},
        {0x08100004, 3, 0, "45%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(c.code, c.level, c.line), c.value)
            << std::hex << c.code << " level " << std::dec << c.level;
    // Charging Strike's charge speed shows 0% at level 1 and its column from level 2 on.
    EXPECT_EQ(Value(0x03080002, 1, 2), "0%");
    const int charging = SkillColumnAt(FindSkillValues(0x03080002)->lines[2].a, 2);
    EXPECT_EQ(Value(0x03080002, 2, 2), std::to_string(charging) + "%");
    // The summons' life and defence lines add twice the strength or the agility.
    const int golem = SkillColumnAt(FindSkillValues(0x01080004)->lines[5].a, 3);
    EXPECT_EQ(Value(0x01080004, 3, 5), std::to_string(golem) + "+(200)");
    const int arcuda = SkillColumnAt(FindSkillValues(0x06100003)->lines[5].a, 3);
    EXPECT_EQ(Value(0x06100003, 3, 5), std::to_string(arcuda) + "+(140)");
    const int wolverine = SkillColumnAt(FindSkillValues(0x04080001)->lines[4].a, 3);
    EXPECT_EQ(Value(0x04080001, 3, 4), std::to_string(wolverine) + "+(140)");
    // Empty lines have neither label nor value.
    const Lines mastery = Shown(0x01040003, 2, 2);
    ASSERT_EQ(mastery.size(), 2u);
    EXPECT_EQ(mastery[1], std::make_pair(std::string(), std::string()));
    EXPECT_EQ(Shown(0x06010001, 1, 1)[0], std::make_pair(std::string("(Piercing attack)"), std::string()));
}

TEST_F(SkillValuesTest, ASummonsModeRunsIntoItsDurationLine) {
    const Lines manual = Shown(0x01080004, 2, 2);
    ASSERT_GE(manual.size(), 2u);
    EXPECT_EQ(manual[0], std::make_pair(std::string("Attack Type:"), std::string("Manual")));
    EXPECT_EQ(manual[1], std::make_pair(std::string("Thời gian:"), std::string("360giây")));
    SummonAttackMode[0] = 1;
    const Lines automatic = Shown(0x01080004, 2, 2);
    EXPECT_EQ(automatic[0].second, "Auto");
    EXPECT_EQ(automatic[1].second, " 360giây");
    EXPECT_EQ(Shown(0x08080001, 2, 2)[0].second, "Manual") << "each summon has its own mode";
    SummonAttackMode[4] = 1;
    EXPECT_EQ(Shown(0x50080001, 2, 2)[0].second, "Auto");
}

TEST_F(SkillValuesTest, HolyBoltAddsSpiritAndTheWeaponWhateverItsLock) {
    Info().spirit = 40;
    Weapon(5, 9);
    EXPECT_EQ(Value(0x07010002, 1, 0), "10(+15)-22(+24)");
    Weapon(5, 9, true);
    EXPECT_EQ(Value(0x07010002, 1, 0), "10(+10)-22(+15)");
    std::memset(EquipSlotTable, 0, sizeof EquipSlotTable);
    EXPECT_EQ(Value(0x07010002, 1, 0), "10(+5)-22(+6)");
    nBonusSpirit = 8;
    EXPECT_EQ(Value(0x07010002, 1, 0), "10(+6)-22(+8)") << "the spirit bonus counts";
}

TEST_F(SkillValuesTest, FireBallAtLevelTenAddsThreeTimesTheCharacterLevel) {
    Info().level = 60;
    Info().spirit = 60;
    Weapon(30, 40);
    const auto [baseMin, baseMax] = Pair(0x08010004, 10);
    EXPECT_EQ(Value(0x08010004, 10, 0), MagicText(baseMin, 190, baseMax, 195));
    Weapon(30, 40, true);
    EXPECT_EQ(Value(0x08010004, 10, 0), MagicText(baseMin, 10, baseMax, 15)) << "only with a usable weapon";
}

TEST_F(SkillValuesTest, TheWeaponMultipliersFollowTheirBands) {
    Info().level = 0;
    Info().spirit = 0;
    Weapon(10, 20);
    struct Case {
        uint32_t code;
        int k[10];
    };
    const Case cases[] = {
        {0x50100002, {2, 2, 3, 3, 4, 4, 5, 5, 6, 6}}, // Press Of Deity by level pairs
        {0x08010002, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4}}, // Fire Bolt by bands
        {0x07080003, {1, 1, 1, 2, 2, 2, 3, 3, 3, 3}}, // Chain Lightening
    };
    for (const Case& c : cases)
        for (int l = 1; l <= SKILL_LEVEL_MAX; ++l) {
            const auto [baseMin, baseMax] = Pair(c.code, l);
            EXPECT_EQ(Value(c.code, l, 0), MagicText(baseMin, 10 * c.k[l - 1], baseMax, 20 * c.k[l - 1]))
                << std::hex << c.code << std::dec << " level " << l;
        }
    // Vigor Ball's two multipliers differ.
    const auto [vigorMin, vigorMax] = Pair(0x07040001, 4);
    EXPECT_EQ(Value(0x07040001, 4, 0), MagicText(vigorMin, 2 * 10, vigorMax, 3 * 20));
}

// Every magic line's bonuses for one character (level 60, spirit 120, a 10-20 weapon), worked out
// by hand from the damage rules: band 2 (level 5) and band 4 (level 10) with a usable weapon, and
// level 5 with the weapon locked. A running Third Anima (level 1: 15 %, no Spirit elemental level
// with it or learned) then raises either the base pair, the bonuses or neither.
TEST_F(SkillValuesTest, EveryMagicLineAddsItsOwnTerms) {
    Info().level = 60;
    Info().spirit = 120;
    enum Boost { NONE, BASE, BONUS };
    struct Case {
        uint32_t code;
        int usable5[2], usable10[2], locked5[2];
        Boost boost;
        const char* dash;
        int line = 0;
    };
    // clang-format off
    const Case cases[] = {
        {0x07010001, {40, 80}, {40, 80}, {40, 80}, NONE, "-"}, // Healing
        {0x07010002, {45, 80}, {65, 120}, {25, 40}, BASE, "-"}, // Holy Bolt
        {0x07010003, {45, 80}, {65, 120}, {25, 40}, NONE, "-"}, // Multi Spark
        {0x07020002, {80, 130}, {100, 170}, {60, 90}, BASE, "-", 1}, // Divine Lightning
        {0x07020004, {45, 60}, {45, 60}, {45, 60}, NONE, "-"}, // Grand Healing
        {0x07040001, {50, 90}, {70, 130}, {30, 30}, BASE, "-"}, // Vigor Ball
        {0x07080001, {50, 70}, {50, 70}, {50, 70}, BASE, "-"}, // Glacial Spike
        {0x07080003, {110, 190}, {120, 210}, {90, 150}, BASE, "-"}, // Chain Lightening
        {0x07100001, {120, 210}, {140, 250}, {90, 150}, BASE, "~"}, // Spirit Impact
        {0x08010002, {35, 60}, {55, 100}, {15, 20}, BONUS, "-"}, // Fire Bolt
        {0x08010004, {80, 90}, {200, 210}, {20, 30}, BONUS, "-"}, // Fire Ball
        {0x08020002, {60, 70}, {120, 180}, {30, 30}, BONUS, "-"}, // Watorado
        {0x08020004, {90, 150}, {110, 190}, {70, 90}, BONUS, "-"}, // Death Ray
        {0x08040002, {70, 110}, {90, 150}, {50, 70}, BONUS, "-"}, // Diastrophism
        {0x08040004, {33, 46}, {33, 46}, {33, 46}, NONE, "-"}, // Dancing sword
        {0x08080002, {70, 110}, {90, 150}, {50, 70}, BONUS, "-"}, // Frame Wave
        {0x08080004, {70, 110}, {90, 150}, {50, 70}, BONUS, "-"}, // Meteor
        {0x08100001, {150, 240}, {170, 280}, {120, 180}, BONUS, "~"}, // Silraphim
        {0x50010001, {35, 60}, {55, 100}, {15, 20}, BASE, "-"}, // Dark Bolt
        {0x50010002, {80, 90}, {200, 210}, {20, 30}, BASE, "-"}, // Dark Wave
        {0x50020001, {60, 70}, {90, 150}, {0, 0}, BASE, "-"}, // Spiritual Flare
        {0x50040002, {70, 110}, {90, 150}, {50, 70}, BASE, "-"}, // Land of Ghost
        {0x50040004, {70, 110}, {90, 150}, {50, 70}, BASE, "-"}, // Scratch
        {0x50080002, {90, 150}, {110, 190}, {70, 90}, BASE, "-"}, // Judgement
        {0x50080004, {120, 160}, {140, 200}, {100, 120}, BASE, "-"}, // Mourning Of Pray
        {0x50100002, {160, 260}, {180, 300}, {120, 180}, BASE, "-"}, // Press Of Deity
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        const auto [min5, max5] = Pair(c.code, 5);
        const auto [min10, max10] = Pair(c.code, 10);
        Weapon(10, 20);
        EXPECT_EQ(Value(c.code, 5, c.line), MagicText(min5, c.usable5[0], max5, c.usable5[1], c.dash));
        EXPECT_EQ(Value(c.code, 10, c.line), MagicText(min10, c.usable10[0], max10, c.usable10[1], c.dash));
        Weapon(10, 20, true);
        EXPECT_EQ(Value(c.code, 5, c.line), MagicText(min5, c.locked5[0], max5, c.locked5[1], c.dash));
        Running(SKILL_THIRD_ANIMA, 100, 1);
        Weapon(10, 20);
        const std::string boosted = Value(c.code, 5, c.line);
        SkillWindow::RemoveRunningSkill(SKILL_THIRD_ANIMA);
        if (c.boost == BASE)
            EXPECT_EQ(boosted, MagicText(min5 + min5 * 15 / 100, c.usable5[0], max5 + max5 * 15 / 100,
                                         c.usable5[1], c.dash));
        else if (c.boost == BONUS)
            EXPECT_EQ(boosted, MagicText(min5, c.usable5[0] + min5 * 15 / 100, max5,
                                         c.usable5[1] + max5 * 15 / 100, c.dash));
        else
            EXPECT_EQ(boosted, MagicText(min5, c.usable5[0], max5, c.usable5[1], c.dash));
    }
}

TEST_F(SkillValuesTest, SpiritTermsThatNeedAUsableWeapon) {
    Info().level = 40;
    Info().spirit = 120;
    Weapon(10, 20);
    const auto [floodMin, floodMax] = Pair(0x08020002, 10);
    EXPECT_EQ(Value(0x08020002, 10, 0), MagicText(floodMin, 40 + 120 / 2, floodMax, 40 + 120))
        << "Watorado, H = L";
    const auto [flareMin, flareMax] = Pair(0x50020001, 4);
    EXPECT_EQ(Value(0x50020001, 4, 0), MagicText(flareMin, 20 + 120 / 4, flareMax, 20 + 120 / 3));
    Weapon(10, 20, true);
    const auto [lowMin, lowMax] = Pair(0x08020002, 4);
    EXPECT_EQ(Value(0x08020002, 4, 0), MagicText(lowMin, 20, lowMax, 20)) << "H only";
    EXPECT_EQ(Value(0x50020001, 4, 0), MagicText(flareMin, 0, flareMax, 0)) << "nothing without it";
    // Dancing sword shows both lines with a third of the weapon, whatever its lock.
    const Lines sword = Shown(0x08040004, 3, 3);
    ASSERT_GE(sword.size(), 2u);
    EXPECT_EQ(sword[0].first, "FireDamage:");
    EXPECT_EQ(sword[1].first, "IceDamage:");
    const SkillValueEntry* dancing = FindSkillValues(0x08040004);
    EXPECT_EQ(sword[1].second, MagicText(SkillColumnAt(dancing->lines[1].a, 3), 120 / 4 + 10 / 3,
                                         SkillColumnAt(dancing->lines[1].b, 3), 120 / 3 + 20 / 3));
}

TEST_F(SkillValuesTest, ThirdAnimaRaisesTheBasePairOfThePriestessAndShaman) {
    Info().spirit = 0;
    const int t = 4, s = 3;
    Running(SKILL_THIRD_ANIMA, 100, t);
    PlayerSkillState.animaValue = s; // the Spirit elemental level that came with it
    const int percent = (8 + 3 * (s - 1)) + 15 * t;
    const auto [baseMin, baseMax] = Pair(0x07010002, 2);
    EXPECT_EQ(Value(0x07010002, 2, 0),
              MagicText(baseMin + baseMin * percent / 100, 2 * 0, baseMax + baseMax * percent / 100, 0));
    PlayerSkillState.animaValue = 0; // none came: only Third Anima's own
    EXPECT_EQ(Value(0x07010002, 2, 0),
              MagicText(baseMin + baseMin * 60 / 100, 0, baseMax + baseMax * 60 / 100, 0));
    // Piercing Ice's boost line shows the boosted pair with its percent column.
    const SkillValueEntry* ice = FindSkillValues(0x07100002);
    const int iceMin = SkillColumnAt(ice->lines[0].a, 5), iceMax = SkillColumnAt(ice->lines[0].b, 5);
    const int icePercent = SkillColumnAt(ice->lines[0].c, 5);
    char text[64];
    std::snprintf(text, sizeof text, "%d(+%d%%)~%d(+%d%%)", iceMin + iceMin * 60 / 100, icePercent,
                  iceMax + iceMax * 60 / 100, icePercent);
    EXPECT_EQ(Value(0x07100002, 5, 0), text);
}

TEST_F(SkillValuesTest, TheMagiciansBoostsRaiseTheBonusesFromTheLearnedPair) {
    SetClass(7);
    Info().level = 0;
    Info().spirit = 0;
    const int e = 5;
    SkillRecord& learned = Learn(11, 2); // Spirit elemental learned at level 2
    ASSERT_EQ(learned.dwCode, SKILL_SPIRIT_ELEMENTAL);
    Running(SKILL_SPIRIT_ELEMENTAL, 100, e);
    const int a = 8 + 3 * (e - 1);
    // Fire Bolt learned at level 3, its next level shown: the bonus follows the level-3 pair.
    const auto [bMin, bMax] = Pair(0x08010002, 3);
    const auto [nextMin, nextMax] = Pair(0x08010002, 4);
    const Lines next = Shown(0x08010002, 3, 4);
    EXPECT_EQ(next[0].second, MagicText(nextMin, bMin * a / 100, nextMax, bMax * a / 100));
    // Third Anima adds a(learned level) + b(t).
    SkillWindow::RemoveRunningSkill(SKILL_SPIRIT_ELEMENTAL);
    Running(SKILL_THIRD_ANIMA, 100, 2);
    const int percent = (8 + 3 * (2 - 1)) + 30;
    EXPECT_EQ(Shown(0x08010002, 3, 3)[0].second,
              MagicText(bMin, bMin * percent / 100, bMax, bMax * percent / 100));
    // Meteor scales its pair by 0.5 + 0.1 x the shown level first.
    SkillWindow::RemoveRunningSkill(SKILL_THIRD_ANIMA);
    Running(SKILL_SPIRIT_ELEMENTAL, 100, e);
    const auto [mMin, mMax] = Pair(SKILL_METEOR, 1);
    const int scaledMin = mMin * 6 / 10;
    const int scaledMax = mMax * 6 / 10;
    EXPECT_EQ(Shown(SKILL_METEOR, 1, 1)[0].second,
              MagicText(mMin, scaledMin * a / 100, mMax, scaledMax * a / 100));
}

TEST_F(SkillValuesTest, SpiritElementalAndAReceivedThirdAnimaEachTakeTheirOwnShare) {
    // A party member's Third Anima runs beside the player's own Spirit elemental: each boost takes
    // its share of the pair, truncated on its own.
    SetClass(7);
    Info().level = 0;
    Info().spirit = 0;
    Learn(11, 2); // Spirit elemental learned at level 2: a(2) = 11
    Running(SKILL_SPIRIT_ELEMENTAL, 100, 2);
    Running(SKILL_THIRD_ANIMA, 100, 1); // b(1) = 15
    const int spiritElemental = 11, thirdAnima = 11 + 15;
    struct Case {
        uint32_t code;
        int learned, shown;
    };
    for (const Case& c : {Case{0x08010002, 3, 3}, Case{0x08010002, 3, 4}, Case{SKILL_METEOR, 5, 5}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " level " << c.shown);
        auto [pairMin, pairMax] = Pair(c.code, c.learned);
        if (c.code == SKILL_METEOR) {
            pairMin = pairMin * (5 + c.shown) / 10;
            pairMax = pairMax * (5 + c.shown) / 10;
        }
        const auto [baseMin, baseMax] = Pair(c.code, c.shown);
        EXPECT_EQ(Shown(c.code, c.learned, c.shown)[0].second,
                  MagicText(baseMin, pairMin * spiritElemental / 100 + pairMin * thirdAnima / 100, baseMax,
                            pairMax * spiritElemental / 100 + pairMax * thirdAnima / 100));
    }
    // Fire Bolt's level-3 pair (20, 30): the maximum's shares are 3 + 7, not 37 % of 30 = 11.
    EXPECT_EQ(Shown(0x08010002, 3, 3)[0].second, MagicText(20, 2 + 5, 30, 3 + 7));
    // Prima Ignis adds both shares to its shown pair.
    const SkillValueEntry* prima = FindSkillValues(0x08100003);
    const int pMin = SkillColumnAt(prima->lines[0].a, 4), pMax = SkillColumnAt(prima->lines[0].b, 4);
    const int pPercent = SkillColumnAt(prima->lines[0].c, 4);
    char text[64];
    std::snprintf(text, sizeof text, "%d(+%d%%)~%d(+%d%%)",
                  pMin + pMin * spiritElemental / 100 + pMin * thirdAnima / 100, pPercent,
                  pMax + pMax * spiritElemental / 100 + pMax * thirdAnima / 100, pPercent);
    EXPECT_EQ(Shown(0x08100003, 4, 4)[0].second, text);
}

TEST_F(SkillValuesTest, ForceOrbsShowTheirDamageBonusAndTime) {
    struct Case {
        int level, family;
        Lines lines;
    };
    const Case cases[] = {
        {3, 0, {{"added damage:", "7"}, {"Thời gian:", "500giây"}}},
        {8, 0, {{"added damage:", "60"}, {"Tăng sức sát thương:", "10%"}, {"Thời gian:", "2400giây"}}},
        {11, 2000, {{"added damage:", "120"}, {"Tăng sức sát thương:", "15%"}, {"Thời gian:", "3600giây"}}},
        {12, 0, {{"added damage:", "140"}, {"Tăng sức sát thương:", "20%"}, {"Thời gian:", "3600giây"}}},
        {2, 1000, {{"Tăng sức sát thương:", "15%"}, {"Thời gian:", "10800giây"}}},
        {13, 0, {{"added damage:", "0"}, {"Thời gian:", "0giây"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(SKILL_FORCE_ORB, c.level, c.level, c.family), c.lines) << c.level << " " << c.family;
}

TEST_F(SkillValuesTest, QuestRowsShowTheirProgress) {
    testing_support::QuestStateGuard quests;
    std::snprintf(QuestTargetName, sizeof QuestTargetName, "%s", "Hestian");
    QuestChangeJob4 = {16, 0, 20, 3, 12, 50, 100, 4000};
    EXPECT_EQ(Shown(SKILL_TIMED_QUEST, 1, 1),
              (Lines{{"Thời gian giới hạn: ", "70phút"}, {"Hestian: ", "(12/50)"}}));
    QuestWindow::quest40 = {40, 0, 49, 7, 9, 100, 0, 0};
    EXPECT_EQ(Shown(SKILL_HUNTING_QUEST, 1, 1), (Lines{{"Hestian: ", "(9/100)"}}));
    RepeatQuestData.record.quest = 61;
    RepeatQuestData.record.targets[0] = {3, 10};
    RepeatQuestData.record.targets[2] = {1, 2};
    std::snprintf(RepeatQuestData.names[1][0], REPEAT_NAME_SIZE, "%s", "Goblin");
    std::snprintf(RepeatQuestData.names[1][2], REPEAT_NAME_SIZE, "%s", "Wolf");
    EXPECT_EQ(Shown(SKILL_DAILY_QUEST, 1, 1), (Lines{{"Goblin: ", "(3/10)"}, {"Wolf: ", "(1/2)"}}));
    RepeatQuestData.record.quest = 200; // a number past the names: the goals stay, unnamed
    EXPECT_EQ(Shown(SKILL_DAILY_QUEST, 1, 1), (Lines{{": ", "(3/10)"}, {": ", "(1/2)"}}));
}

TEST_F(SkillValuesTest, TheCallersCapacityBoundsTheLines) {
    SkillInfoLine lines[2];
    SkillRecord golem = {};
    golem.dwCode = 0x01080004;
    EXPECT_EQ(BuildSkillValueLines(&golem, 2, lines, 2), 2);
    EXPECT_EQ(BuildSkillValueLines(&golem, 2, lines, 0), 0);
    EXPECT_EQ(BuildSkillValueLines(nullptr, 2, lines, 2), 0);
}

TEST_F(SkillValuesTest, TheReceivedAttackRulesReadEvasionAndBlock) {
    for (int l = 1; l <= SKILL_LEVEL_MAX; ++l) {
        EXPECT_EQ(GetSkillLevelValue(0x04080002, l), GetSkillValue(0x04080002, ROLE_EVASION, l));
        EXPECT_EQ(GetSkillLevelValue(0x10020004, l), GetSkillValue(0x10020004, ROLE_EVASION, l));
        EXPECT_EQ(GetSkillLevelValue(0x05040002, l), GetSkillValue(0x05040002, ROLE_BLOCK, l));
        EXPECT_GT(GetSkillLevelValue(0x04080002, l), 0);
        EXPECT_LT(GetSkillLevelValue(0x10020004, l), 27) << "within the assassin's limit";
    }
    EXPECT_EQ(GetSkillLevelValue(0x01020002, 5), 0) << "a skill without either";
}

} // namespace
} // namespace skills_test
