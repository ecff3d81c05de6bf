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
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace skills_test {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// Compares what the skill value code returns and prints with numbers that are fixed here, read
// from the tables or worked out by the test. The helpers form a chain: Shown builds a record and
// collects the text pairs that BuildSkillValueLines makes of it, Value picks one value out of that
// list, Pair reads a bare damage pair, and MagicText composes the text a magic line should have.
// Character stats, the worn weapon, running skills and summon modes are shared state that the line
// builder reads, so a test must set them before it asks for lines, and a change between two calls
// affects the second one only.
class SkillValuesTest : public SkillTest {
  protected:
    // The lines of a code at a shown level, for a record at the learned level.
    static Lines Shown(uint32_t code, int learned, int shown, int param2 = 0) {
        // The record starts zeroed, so fields the tests do not set hold no leftover stack values.
        // The learned level goes into the record while the shown level is passed beside it. That
        // split lets a test ask for the next level's text, as Shown(0x08010002, 3, 4) does for a
        // skill learned at 3.
        SkillRecord r = {};
        r.dwCode = code;
        r.nLevel = learned;
        r.nParam2 = param2;
        SkillInfoLine lines[SKILL_INFO_LINES];
        // The return value is the number of lines written, and only that many entries are read
        // below, because the array itself is not initialised. SKILL_INFO_LINES is both the array
        // size and the capacity passed in, and the two must stay equal.
        const int n = BuildSkillValueLines(&r, shown, lines, SKILL_INFO_LINES);
        Lines out;
        // The labels and values are copied into strings, so the result does not depend on the
        // local array and can be compared as a whole with ==.
        for (int i = 0; i < n; ++i)
            out.emplace_back(lines[i].label, lines[i].value);
        return out;
    }
    // Uses one level as both the learned and the shown level, so a bonus that follows the learned
    // pair and a base that follows the shown pair come from the same row. Tests that need the two
    // to differ call Shown directly.
    static std::string Value(uint32_t code, int level, int line) {
        const Lines lines = Shown(code, level, level);
        return line < static_cast<int>(lines.size()) ? lines[line].second : "<none>";
    }
    // Reads the damage pair straight from the value columns, without spirit, weapon or boost. The
    // magic line tests use it for the base numbers of their expected text, so a changed damage
    // column moves both sides together and these tests keep checking only the added terms.
    static std::pair<int, int> Pair(uint32_t code, int level) {
        int minimum = 0, maximum = 0;
        // The return value, which tells whether a pair was found, is dropped here. A code without
        // a damage pair therefore shows up as numbers that do not match, not as a separate
        // failure.
        GetSkillValuePair(code, ROLE_DAMAGE, level, &minimum, &maximum);
        return {minimum, maximum};
    }
    // Composes the "base(+bonus)-base(+bonus)" text of a magic line, for example MagicText(10, 15,
    // 22, 24) gives "10(+15)-22(+24)". The caller passes "~" as the dash for the lines that
    // separate their two halves that way.
    static std::string MagicText(int baseMin, int bonusMin, int baseMax, int bonusMax,
                                 const char* dash = "-") {
        // Four int values of at most 11 characters plus the brackets, signs and a one-character
        // dash come to 51 characters, so 64 bytes hold any input with the dashes used here.
        char text[64];
        std::snprintf(text, sizeof text, "%d(+%d)%s%d(+%d)", baseMin, bonusMin, dash, baseMax, bonusMax);
        return text;
    }
    // The weapon hand's item with its attack, usable unless locked.
    void Weapon(int minimum, int maximum, bool locked = false) {
        // The item is taken by reference, so the writes below change the worn item itself. Calling
        // Weapon again in the same test sets all three fields anew, which is how tests switch
        // between a usable and a locked weapon.
        sITEM& w = Wear(1, 0x01040100);
        // The attack values are narrowed to 16 bits, so a test must keep them at or below 32767
        // for the expected sums to hold.
        w.info.attackMin = static_cast<int16_t>(minimum);
        w.info.attackMax = static_cast<int16_t>(maximum);
        // The lock is written on both paths, so a call without the third argument also clears a
        // lock that an earlier call in the same test left behind.
        w.info.cannotUse = locked ? 1 : 0;
    }
};

// Probes both edges of the ten-level range and points outside it, and sends each level through
// every way of reading a column: integer, float, raw mana pointer, null pointer, single value,
// pair and finished lines. Outside the range each of them must yield zero and not a neighbouring
// entry.
TEST_F(SkillValuesTest, TheAccessorReadsOnlyLevelsOneToTen) {
    // Each entry equals its own level, so an index that is off by one shows up at once: level 1
    // must read 1 from index 0 and level 10 must read 10 from index 9.
    const SkillColumn column = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    // Only the first and the last entry are non-zero. Levels 1 and 10 can therefore not be
    // confused with a neighbour, and 1.5 and 9.5 are exact in binary, so the test may compare them
    // with plain equality.
    const SkillFloatColumn floats = {{1.5f, 0, 0, 0, 0, 0, 0, 0, 0, 9.5f}};
    // The mana costs come through a bare pointer that carries no length, unlike the two column
    // types above. The accessor has to apply the ten-level limit itself, since nothing in the
    // argument tells it where the table ends.
    const int32_t* mana = FindSkillDefinition(0x01010001)->lpManaTable;
    // The value member also serves as the validity flag of a case: it is non-zero exactly for the
    // two levels inside the range, and the checks below branch on it.
    struct Case {
        int level;
        int value;
        float floatValue;
        int manaCost;
    };
    // The levels are one below zero, zero, the first, the last, one past the last and 255. The
    // mana costs 12 and 44 are the first and last entries of that skill's cost table.
    const Case cases[] = {{-1, 0, 0.0f, 0},   {0, 0, 0.0f, 0},  {1, 1, 1.5f, 12},
                          {10, 10, 9.5f, 44}, {11, 0, 0.0f, 0}, {255, 0, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(SkillColumnAt(column, c.level), c.value);
        EXPECT_EQ(SkillColumnAt(floats, c.level), c.floatValue);
        EXPECT_EQ(SkillColumnAt(mana, c.level), c.manaCost);
        // A null column must read as 0 at every level, including the valid ones. The cast is
        // needed to pick the pointer overload, because a bare nullptr names no element type.
        EXPECT_EQ(SkillColumnAt(static_cast<const int32_t*>(nullptr), c.level), 0);
        // Inside the range the row follows 10 + 5 x level, so level 1 gives 15 and level 10 gives
        // 60. Outside it the formula does not apply and 0 is expected, where the bare formula
        // would give 5 for level -1.
        EXPECT_EQ(GetSkillValue(0x01020002, ROLE_EFFECT, c.level), c.value ? 10 + 5 * c.level : 0);
        // Both outputs start at -1, so the zero check below proves that a failed read writes
        // zeros. Starting them at 0 would let a function that leaves its outputs alone pass as
        // well.
        int minimum = -1, maximum = -1;
        EXPECT_EQ(GetSkillValuePair(0x01010003, ROLE_ABSORB, c.level, &minimum, &maximum), c.value ? 1 : 0);
        if (!c.value) {
            // The bitwise OR is 0 only when both numbers are 0, so one comparison covers the pair,
            // and a leftover -1 in either of them makes it fail.
            EXPECT_EQ(minimum | maximum, 0);
        }
        // An invalid level changes the values and not the number of lines: the skill still has its
        // lines, and they print zeros. Whether a skill has any lines depends on its code, as the
        // later tests show with codes that have none.
        EXPECT_EQ(Shown(0x01010001, c.level, c.level).empty(), false) << "lines exist at any level";
    }
    EXPECT_EQ(Value(0x01010001, 0, 0), "0%") << "a level outside the column shows 0";
    // GetSkillLevelValue takes no role, so its level limits are checked apart from the accessor's.
    // This skill has a positive value at each level from 1 to 10, as the last test shows, so the
    // zeros here can come only from the level.
    EXPECT_EQ(GetSkillLevelValue(0x04080002, 0), 0);
    EXPECT_EQ(GetSkillLevelValue(0x04080002, 11), 0);
}

// Pins the numbers of chosen rows at all ten levels, with formulas where a row is regular and
// literal tables where it is not. A table edit that changes one of these rows fails here with its
// level in the trace.
TEST_F(SkillValuesTest, TheFixedRowsHoldByLevel) {
    for (int l = 1; l <= SKILL_LEVEL_MAX; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(GetSkillValue(0x01010001, ROLE_EFFECT, l), l + 1) << "Extreme Shield";
        EXPECT_EQ(GetSkillValue(0x01020002, ROLE_EFFECT, l), 10 + 5 * l) << "Maximize";
        // This row has a single step: it is 1 for levels 1 to 5 and 2 for levels 6 to 10.
        EXPECT_EQ(GetSkillValue(0x01020003, ROLE_EFFECT, l), l <= 5 ? 1 : 2) << "Automation";
        EXPECT_EQ(GetSkillValue(0x08010001, ROLE_CONVERSION, l), 4 * l) << "Agony";
        // The column holds floats while the formula is computed in double, so the two differ by
        // rounding and need a tolerance. The row runs from 1.0 at level 1 to 3.7 at level 10, the
        // same numbers the line test expects as "1.0%" and "3.7%".
        EXPECT_NEAR(GetSkillFloatValue(0x02010003, ROLE_LIFE_COST, l), 0.7 + 0.3 * l, 1e-5) << "Raving";
        EXPECT_EQ(GetSkillValue(0x04010001, ROLE_DURATION, l), 4 + l) << "Scout Hawk";
        // Gives 8 at level 1, 11 at level 2 and 35 at level 10. The boost tests further down write
        // this formula out again for their percentages, so a change to the row has to be carried
        // over to them.
        EXPECT_EQ(GetSkillValue(SKILL_SPIRIT_ELEMENTAL, ROLE_MAGIC_BOOST, l), 8 + 3 * (l - 1));
        // Gives 15 at level 1 and 150 at level 10. The boost tests rely on this row too: 15 % for
        // level 1, 30 % for level 2 and 60 % for level 4.
        EXPECT_EQ(GetSkillValue(SKILL_THIRD_ANIMA, ROLE_MAGIC_BOOST, l), 15 * l);
        EXPECT_EQ(GetSkillValue(SKILL_THIRD_ANIMA, ROLE_MANA_BOOST, l), 5 * l);
        EXPECT_EQ(GetSkillValue(SKILL_RAIN_MAKER, ROLE_MANA_BOOST, l), 2 * l);
        EXPECT_EQ(GetSkillValue(SKILL_VIRTUAL_LIFE, ROLE_LIFE_BOOST, l), 10 + 2 * l);
        EXPECT_EQ(GetSkillValue(SKILL_HARD_TRAINING, ROLE_TRAINING, l), 2 + l);
        // The minimum rises on every second level and the maximum on each one, so the table is
        // indexed with l - 1 and not expressed as one formula. Level 3 reads index 2 and expects 4
        // and 6.
        const int pairs[10][2] = {{3, 4}, {3, 5},  {4, 6},  {4, 7},  {5, 8},
                                  {5, 9}, {6, 10}, {6, 11}, {7, 12}, {7, 13}};
        int minimum = 0, maximum = 0;
        GetSkillValuePair(0x01010003, ROLE_ABSORB, l, &minimum, &maximum);
        EXPECT_EQ(minimum, pairs[l - 1][0]);
        EXPECT_EQ(maximum, pairs[l - 1][1]);
        // The minimum grows by 3 per level throughout. The maximum grows by 3 up to level 6, where
        // it is 37, and by 4 after that, ending at 53. Other tests use these pairs in their sums,
        // for example (10, 22) at level 1.
        const int bolt[10][2] = {{10, 22}, {13, 25}, {16, 28}, {19, 31}, {22, 34},
                                 {25, 37}, {28, 41}, {31, 45}, {34, 49}, {37, 53}};
        EXPECT_EQ(Pair(0x07010002, l), std::make_pair(bolt[l - 1][0], bolt[l - 1][1])) << "Holy Bolt";
        // Both ends grow evenly but at different speeds: (64, 86) at level 1 becomes (136, 194) at
        // level 10, so the spread widens from 22 to 58.
        EXPECT_EQ(Pair(0x07010001, l), std::make_pair(64 + 8 * (l - 1), 86 + 12 * (l - 1))) << "Healing";
    }
}

// Separates the skills that share one duration curve from those with their own. A skill must be
// moved from the first list to the second when its duration stops following the shared curve.
TEST_F(SkillValuesTest, TheDurationColumnsAreStandardSaveTheirExceptions) {
    // These codes share the curve 120 + 20 x (level - 1), which gives 120 at level 1, 160 at level
    // 3 and 300 at level 10.
    const uint32_t standard[] = {
        0x01040001, 0x01040004, 0x01080003, 0x01100002, 0x01100004, 0x02040001, 0x02040003,
        0x02080002, 0x02100004, 0x03040002, 0x03080003, 0x03100003, 0x04040002, 0x05010002,
        0x05020004, 0x05040002, 0x05080002, 0x05080003, 0x06020001, 0x06080003, 0x07020003,
        0x07080004, 0x08010003, 0x08040001, 0x08040003, 0x08040004, 0x10020002, 0x10040003,
        0x10040004, 0x20020001, 0x20040001, 0x20080002, 0x20100004, 0x50020004, 0x50080003,
        0x05100004, 0x07100003, 0x07100004, 0x06100001, 0x08100004, 0x01010001, 0x01010003,
        0x01020002, 0x01020003, 0x04020002, 0x04080004, 0x06080001, 0x06040002, 0x07040004};
    // Holds one literal value per level, with index 0 for level 1, because these rows follow no
    // common formula.
    struct Exception {
        uint32_t code;
        int values[10];
    };
    // Some rows are regular with another start or step and others are not. The second one grows by
    // 8 up to 48 at level 5 and by 9 from there to 93, and the last one rises only on every second
    // level, from 1 to 5.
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

// Checks the structure of the value table against the skill definition table: each class skill row
// must have an entry, its lines must be well formed, and the builder must output as many lines as
// the entry declares.
TEST_F(SkillValuesTest, EveryClassSkillHasItsLinesAndNoOtherCodeHasAny) {
    for (int row = 0; row < CLASS_SKILL_ROWS; ++row) {
        const uint32_t code = SkillDefinitionTable[row].dwCode;
        SCOPED_TRACE(testing::Message() << std::hex << code);
        const SkillValueEntry* entry = FindSkillValues(code);
        // This has to be an ASSERT, since the loop below reads through the pointer and a missing
        // entry would otherwise crash the run instead of failing this test.
        ASSERT_NE(entry, nullptr);
        int lines = 0;
        for (const SkillValueLine& line : entry->lines) {
            // The line array has a fixed size and FORM_END closes a shorter list, so slots after
            // it are not looked at. An entry that fills the whole array needs no end mark, because
            // the loop then stops at the array's end.
            if (line.form == FORM_END) break;
            ++lines;
            // The comparison works in both directions: a line without a label must have the empty
            // form, and a line with the empty form must not have a label.
            EXPECT_EQ(line.label == nullptr, line.form == FORM_EMPTY);
            // The label is tested for null first because building a std::string from a null
            // pointer is undefined. A line that carries the duration label must also read the
            // duration role, so that its number comes from the column the duration test pins.
            if (line.label && std::string(line.label) == "Thời gian:") {
                EXPECT_EQ(line.role, ROLE_DURATION);
            }
        }
        EXPECT_GT(lines, 0);
        // Level 10 is the last valid level. The builder's output has to keep the empty lines too,
        // because they are counted above as well.
        EXPECT_EQ(static_cast<int>(Shown(code, 10, 10).size()), lines);
    }
    // The normal attack has no value entry at all, and the next check uses a code outside the
    // class skills to show that an unknown code yields an empty list and not a failure.
    EXPECT_EQ(FindSkillValues(SKILL_CODE_NORMAL_ATTACK), nullptr);
    EXPECT_TRUE(Shown(0x09010007, 1, 1).empty());
}

// Takes at least one sample of many print forms and compares the finished text. The strength of
// 100 and the agility of 70 differ on purpose for the checks: twice the one is 200 and twice the
// other is 140, so the text tells which stat a summon line used.
TEST_F(SkillValuesTest, TheCatalogueFormsShowTheirValues) {
    Info().strength = 100;
    Info().agility = 70;
    // The column holds the upper count only, and the lower one is half of it plus one in integer
    // division: a column value of 7 would print as "4-7quantity" and 8 as "5-8quantity". The
    // expected text is derived from the table, so it follows a change of the column.
    const int sparks = SkillColumnAt(FindSkillValues(0x07010003)->lines[1].a, 5);
    char sparkText[32];
    std::snprintf(sparkText, sizeof sparkText, "%d-%dquantity", sparks / 2 + 1, sparks);
    // The shown range starts at the column value, and its top adds 100 / 5 = 20, a fifth of the
    // strength set above. Changing that strength means changing this literal 100 as well.
    const SkillColumn& great = FindSkillValues(0x01020001)->lines[1].a;
    char greatText[32];
    std::snprintf(greatText, sizeof greatText, "%d-%d", SkillColumnAt(great, 4),
                  SkillColumnAt(great, 4) + 100 / 5);
    struct Case {
        uint32_t code;
        int level, line;
        std::string value;
    };
    // Most texts can be traced to the rows pinned above: level 3 of the first skill gives 3 + 1 =
    // "4%" and 120 + 20 x 2 = "160giây", and level 2 of 0x08040003 gives 8 + 3 = "11%". The line
    // member counts from 0, so 2 means the third line.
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
    // The expected number is read from level 2 of the same column, so this checks the switch from
    // the fixed level 1 text to the column and leaves the column's values free to change.
    const int charging = SkillColumnAt(FindSkillValues(0x03080002)->lines[2].a, 2);
    EXPECT_EQ(Value(0x03080002, 2, 2), std::to_string(charging) + "%");
    // The summons' life and defence lines add twice the strength or the agility.
    const int golem = SkillColumnAt(FindSkillValues(0x01080004)->lines[5].a, 3);
    // The 200 is twice the strength of 100. The builder prints the stat share in brackets beside
    // the table value and does not add the two together.
    EXPECT_EQ(Value(0x01080004, 3, 5), std::to_string(golem) + "+(200)");
    const int arcuda = SkillColumnAt(FindSkillValues(0x06100003)->lines[5].a, 3);
    // The 140 is twice the agility of 70, although the label of this line reads "Life+STR:". The
    // stat depends on the skill and cannot be told from the label.
    EXPECT_EQ(Value(0x06100003, 3, 5), std::to_string(arcuda) + "+(140)");
    const int wolverine = SkillColumnAt(FindSkillValues(0x04080001)->lines[4].a, 3);
    EXPECT_EQ(Value(0x04080001, 3, 4), std::to_string(wolverine) + "+(140)");
    // Empty lines have neither label nor value.
    const Lines mastery = Shown(0x01040003, 2, 2);
    // The size is asserted before index 1 is read. The empty line counts as a line, so the size is
    // 2 although only one of them has text.
    ASSERT_EQ(mastery.size(), 2u);
    EXPECT_EQ(mastery[1], std::make_pair(std::string(), std::string()));
    // The opposite of an ordinary line: here the label is the whole text and the value stays
    // empty, so an empty value alone does not mark a line as empty.
    EXPECT_EQ(Shown(0x06010001, 1, 1)[0], std::make_pair(std::string("(Piercing attack)"), std::string()));
}

// Every class skill's lines of a level block, in order: each label byte for byte and the shape of
// the value it shows (a number, a percent, seconds, a pair, tenths, a magic line, a constant or a
// format's own text), at every level.
TEST_F(SkillValuesTest, EveryClassSkillShowsItsCatalogueLinesInOrder) {
    // Keeps label and pattern as plain C strings, so a row can be written as nested braces. An
    // empty label together with the pattern "^$" stands for an empty line, whose label and value
    // are both empty.
    struct Shape {
        const char* label;
        const char* value; // a pattern of the whole value
    };
    // The number of lines is part of what a row states, since the loop below requires the shown
    // list to have the same size at each level.
    struct Row {
        uint32_t code;
        std::vector<Shape> lines;
    };
    // The patterns fix the form and not the numbers: "^-?\\d+--?\\d+$" takes any pair such as
    // "7-13", while a constant such as "^360giây$" has to match exactly. Double spaces and colons
    // inside the labels are part of the expected bytes. A new class skill needs a row here, or the
    // final loop fails.
    const Row rows[] = {
        {0x01010001, {{"Tăng khả năng đỡ:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Extreme Shield
        {0x01010002, {{"Damage:  ", "^-?\\d+--?\\d+$"}, {"tầm xa:", "^-?\\d+$"}}},          // Mechanic Bomb
        {0x01010004, {{"Poison Type:", "^-?\\d+$"}}}, // Poison Attribute
        {0x01010003,
         {{"Tăng chỉ số chịu đựng:", "^-?\\d+--?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Physical Absorption
        {0x01020001,
         {{"Tăng tỷ lệ đánh:", "^-?\\d+$"},
          {"Increase maximum damage:", "^-?\\d+--?\\d+$"},
          {"Tăng sức sát thương:", "^-?\\d+$"}}},                                          // Great Smash
        {0x01020002, {{"Tăng Max Damage:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Maximize
        {0x01020003,
         {{"Tăng sức sát thương:", "^-?\\d+%$"},
          {"Tăng tốc độ đánh:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Automation
        {0x01020004,
         {{"Damage:  ", "^-?\\d+\\--?\\d+\\+\\(LV/5\\)$"}, {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Spark
        {0x01040001, {{"AddDefense:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}},        // Metal Armor
        {0x01040002,
         {{"Tăng tỷ lệ đánh:", "^-?\\d+$"}, {"Tăng sức sát thương:", "^-?\\d+%$"}}}, // Grand Smash
        {0x01040003, {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"", "^$"}}}, // Mechanic Weapon Mastery
        {0x01040004,
         {{"SparkDamage:", "^-?\\d+%$"},
          {"Increasing Defense:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Spark Shield
        {0x01080001,
         {{"Add attack rate on lightening:", "^-?\\d+--?\\d+$"},
          {"Available Area:", "^-?\\d+$"},
          {"Max voltage:", "^-?\\d+$"}}}, // Impulsion
        {0x01080002,
         {{"Add rate on absorb:", "^-?\\d+$"},
          {"Increasing range:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Completion
        {0x01080003,
         {{"More attacking power:", "^-?\\d+--?\\d+$"},
          {"Available Range:", "^-?\\d+$"},
          {"AttackDelay:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Magnetic Sphere
        {0x01080004,
         {{"Attack Type:", "^Manual$"},
          {"Thời gian:", "^360giây$"},
          {"Damage:  ", "^-?\\d+--?\\d+$"},
          {"Accuracy:", "^-?\\d+$"},
          {"Defence rate:", "^-?\\d+$"},
          {"Life+STR:", "^-?\\d+\\+\\(-?\\d+\\)$"}}}, // Metal Glolem
        {0x01100001,
         {{"Adding attacking rate:", "^-?\\d+%$"},
          {"Attacking rate for range:", "^-?\\d+--?\\d+$"},
          {"Max hits:", "^-?\\d+$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}},                                                 // Land Mining
        {0x01100002, {{"Tăng tốc độ đánh:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Hyper Sonic
        {0x01100003,
         {{"Tăng tỷ lệ đánh:", "^-?\\d+%$"},
          {"Tăng sức sát thương:", "^-?\\d+%$"},
          {"", "^$"}}}, // Rolling Smash
        {0x01100004,
         {{"Tăng sức sát thương:", "^-?\\d+% \\- -?\\d+%$"},
          {"Party Area:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}},                                // Power Enhancement
        {0x02010001, {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"", "^$"}}}, // Melee Mastery
        {0x02010002, {{"Flame Type:", "^-?\\d+$"}}},                       // Fire Attribute
        {0x02010003,
         {{"Tăng sức sát thương:", "^-?\\d+%$"},
          {"Số lần đánh:", "^-?\\d+$"},
          {"Giảm HP:", "^\\d+\\.\\d%$"}}},                                                       // Raving
        {0x02010004, {{"Cộng tỷ lệ đánh:", "^-?\\d+$"}, {"Tăng sức sát thương:", "^-?\\d+%$"}}}, // Impact
        {0x02020001, {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"Số lần đánh:", "^-?\\d+$"}}}, // Triple Impact
        {0x02020002,
         {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"Cộng tỷ lệ Critical:", "^-?\\d+%$"}}}, // Brutal Swing
        {0x02020003, {{"Stun Range:", "^-?\\d+$"}, {"Thời gian:", "^-?\\d+giây$"}}},      // Roar
        {0x02020004,
         {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"Cộng phép lửa:", "^-?\\d+%$"}}},     // Rage of Zechram
        {0x02040001, {{"Attck_RateAdd:", "^-?\\d+$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Concentration
        {0x02040002,
         {{"Attack Rating:", "^-?\\d+%$"}, {"Tăng sức sát thương:", "^-?\\d+%$"}}},         // Avenging Crash
        {0x02040003, {{"Tăng tốc độ đánh:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Swift Axe
        {0x02040004,
         {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"DemonVSATKpower:", "^-?\\d+%$"}}}, // Bone Crash
        {0x02080001,
         {{"Adding attacking rate:", "^-?\\d+%$"}, {"Cộng tỷ lệ Critical:", "^-?\\d+$"}}}, // Destroyer
        {0x02080002,
         {{"Cộng sức đánh:", "^-?\\d+$"},
          {"Decreasing absorption:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Berserker
        {0x02080003,
         {{"Adding attacking rate:", "^-?\\d+%$"},
          {"Attacking rate for range:", "^-?\\d+--?\\d+$"},
          {"Max hits:", "^-?\\d+$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}},            // Cyclone Strike
        {0x02080004, {{"Add vitality:", "^-?\\d+$"}}}, // Boost Health
        {0x02100001, {{"Adding attacking rate:", "^-?\\d+%$"}, {"Attack Rating:", "^-?\\d+%$"}}}, // Down Hit
        {0x02100002,
         {{"Adding attacking rate:", "^-?\\d+%$"},
          {"tầm xa:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Power Dash
        {0x02100003,
         {{"Adding attacking rate:", "^-?\\d+%$"},
          {"Attacking rate for range:", "^-?\\d+--?\\d+$"},
          {"Max hits:", "^-?\\d+$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Mortal Blow
        {0x02100004,
         {{"Cộng sức đánh:", "^-?\\d+$"},
          {"Decreasing absorption:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}},                                             // Bloody Berserker
        {0x03010001, {{"Damage:  ", "^-?\\d+--?\\d+$"}, {"Tầm đẩy lùi:", "^-?\\d+$"}}}, // Pike Wind
        {0x03010002, {{"Thuộc tính Băng:", "^-?\\d+$"}, {"", "^$"}}},                   // Ice Attribute
        {0x03010003, {{"Cộng tỷ lệ Critical:", "^-?\\d+%$"}}},                          // Critical Hit
        {0x03010004, {{"Cộng tỷ lệ đánh:", "^-?\\d+%$"}, {"Cộng sức đánh:", "^-?\\d+%$"}}}, // Jumping Crash
        {0x03020001,
         {{"Frozen Time:", "^-?\\d+$"},
          {"Cộng phép băng:", "^-?\\d+--?\\d+$"},
          {"tầm xa:", "^-?\\d+$"}}},                                                    // Ground Pike
        {0x03020002, {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"tầm xa:", "^-?\\d+$"}}}, // Tornado
        {0x03020003, {{"Tăng sức chống đỡ:", "^-?\\d+%$"}, {"", "^$"}}},                // Weapon DEF Mastery
        {0x03020004, {{"Kích cỡ vũ khí:", "^-?\\d+%$"}, {"Tăng sức sát thương:", "^-?\\d+%$"}}}, // Expansion
        {0x03040001,
         {{"PoisonDamage:  ", "^-?\\d+--?\\d+$"},
          {"Number of spear:", "^-?\\d+quantity$"},
          {"poisoningTime:", "^-?\\d+giây$"},
          {"tầm xa:", "^-?\\d+$"}}}, // Venom Spear
        {0x03040002,
         {{"AfterDamage:", "^-?\\d+%$"},
          {"MonsterSight:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}},                                 // Vanish
        {0x03040003, {{"Increasing Critical%:", "^-?\\d+%$"}, {"", "^$"}}}, // Critical Mastery
        {0x03040004, {{"Tăng sức sát thương:", "^-?\\d+%$"}}},              // Chain Lancer
        {0x03080001,
         {{"Increase of critical:", "^-?\\d+$"},
          {"Weaken critical of monster:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Assassin Eye
        {0x03080002,
         {{"Adding attacking rate:", "^-?\\d+%$"},
          {"Add attacking rate on charging:", "^-?\\d+%$"},
          {"Raise speed for charging:", "^-?\\d+%$"}}}, // Charging Strike
        {0x03080003,
         {{"Additinal percentage of evasion:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Vague
        {0x03080004,
         {{"More attacking power:", "^-?\\d+%$"},
          {"Increasing combination of ocular:", "^-?\\d+$"}}},   // Shadow Master
        {0x03100001, {{"Adding attacking rate:", "^-?\\d+%$"}}}, // Dancing Reaper
        {0x03100002,
         {{"Tầm ảnh hưởng:", "^-?\\d+$"}, {"Attacking rate for range:", "^-?\\d+--?\\d+$"}}}, // Final Spear
        {0x03100003,
         {{"Decreasing absorption:", "^-?\\d+$"},
          {"Tăng tỷ lệ đánh:", "^-?\\d+%$"},
          {"Tăng sức sát thương:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Amplified
        {0x03100004,
         {{"Adding attacking rate:", "^-?\\d+%$"}, {"Life absorb.:", "^-?\\d+%$"}}}, // Side Spin Attack
        {0x04010001, {{"Cộng tỷ lệ đánh:", "^-?\\d+%$"}, {"Số lần tấn công:", "^-?\\d+RND$"}}}, // Scout Hawk
        {0x04010002, {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"", "^$"}}}, // Shooting Mastery
        {0x04010003,
         {{"Cộng tốc độ đánh:", "^-?\\d+$"}, {"Tăng sức sát thương:", "^-?\\d+%$"}}}, // Wind Arrow
        {0x04010004,
         {{"Tăng tỷ lệ đánh:", "^-?\\d+%$"},
          {"Tăng sức sát thương:", "^-?\\d+\\+\\(LV/-?\\d+\\)$"}}},                   // Perfect Aim
        {0x04020001, {{"Tăng tỷ lệ đánh:", "^-?\\d+%$"}, {"", "^$"}}},                // Dion's Eye
        {0x04020002, {{"Damage:  ", "^-?\\d+--?\\d+$"}, {"Thời gian:", "^-?\\d+$"}}}, // Falcon
        {0x04020003,
         {{"Tăng sức sát thương:", "^LV/-?\\d+$"}, {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Arrow of Rage
        {0x04020004,
         {{"Cộng tốc độ đánh:", "^-?\\d+$"},
          {"Tăng sức sát thương:", "^-?\\d+%$"},
          {"Số lần tấn công:", "^-?\\d+$"}}}, // Avalanche
        {0x04040001,
         {{"Fire Damage:", "^-?\\d+--?\\d+$"}, {"Lightning Damage:", "^-?\\d+--?\\d+$"}}}, // Elemental Shot
        {0x04040002,
         {{"SpritFalconDamage:", "^-?\\d+%$"},
          {"Increaing HP:", "^\\d+\\.\\d$"},
          {"Thời gian:", "^-?\\d+$"}}}, // Golden Falcon
        {0x04040003,
         {{"Tăng sức sát thương:", "^-?\\d+%$"},
          {"DemonVSATKpower:", "^-?\\d+%$"},
          {"PlusDamage:", "^-?\\d+--?\\d+$"},
          {"Available Range:", "^-?\\d+$"}}}, // Bomb shot
        {0x04040004,
         {{"Increased SHT range:", "^-?\\d+$"},
          {"Tăng sức sát thương:", "^-?\\d+%$"},
          {"Cộng tỷ lệ Critical:", "^-?\\d+%$"}}}, // Perforation
        {0x04080001,
         {{"Attack Type:", "^Manual$"},
          {"Thời gian:", "^360giây$"},
          {"Damage:  ", "^-?\\d+--?\\d+$"},
          {"Accuracy:", "^-?\\d+$"},
          {"Defence rate:", "^-?\\d+\\+\\(-?\\d+\\)$"},
          {"Vitality:", "^-?\\d+$"}}},                                   // Recall Wolverine
        {0x04080002, {{"Increasing ability of evasion:", "^-?\\d+%$"}}}, // Evasion Mastery
        {0x04080003,
         {{"Increased SHT range:", "^-?\\d+$"},
          {"Adding attacking rate:", "^-?\\d+%$"},
          {"Raise speed for charging:", "^\\d+\\.\\dgiây$"}}}, // Phoenix Shot
        {0x04080004,
         {{"Increasing attacking rate(physic):", "^-?\\d+$"},
          {"Tăng tỷ lệ đánh:", "^-?\\d+$"},
          {"Increasing attacking rate of falcon:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Force of Natural
        {0x04100001,
         {{"Tăng sức sát thương:", "^-?\\d+%$"},
          {"tầm xa:", "^300$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Evade Shot
        {0x04100002,
         {{"Increased SHT range:", "^-?\\d+$"},
          {"Tăng sức sát thương:", "^-?\\d+%$"},
          {"Tăng tỷ lệ đánh:", "^-?\\d+$"}}}, // Thunder Roop
        {0x04100003,
         {{"Adding attacking rate:", "^-?\\d+%$"}, {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Nature Splash
        {0x04100004,
         {{"Adding attacking rate:", "^-?\\d+%$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"},
          {"Giảm tốc độ đối phương:", "^-?\\d+%$"},
          {"Raise speed for charging:", "^\\d+\\.\\dgiây$"}}}, // Circle Trap
        {0x05010001,
         {{"Damage:  ", "^-?\\d+\\--?\\d+\\(\\+LV/2\\)$"}, {"tầm xa:", "^-?\\d+$"}}}, // Sword Blast
        {0x05010002, {{"Tăng chỉ số chịu đựng:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Holy Body
        {0x05010003, {{"Added stamina:", "^-?\\d+%$"}, {"", "^$"}}}, // Physical Training
        {0x05010004,
         {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"Cộng tỷ lệ Critical:", "^-?\\d+%$"}}}, // Double Crash
        {0x05020001,
         {{"Party Area:", "^300$"},
          {"Tăng sức sát thương:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}},                                           // Holy Valor
        {0x05020002, {{"Area:", "^-?\\d+$"}, {"Tăng sức sát thương:", "^-?\\d+%$"}}}, // Brandish
        {0x05020003,
         {{"Tăng sức sát thương:", "^-?\\d+%$"},
          {"Attack Rating:", "^-?\\d+$"},
          {"Piercing Range:", "^110$"}}}, // Piercing
        {0x05020004,
         {{"Increase Defense:", "^-?\\d+%$"},
          {"Add rate on absorb:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}},                                // Drastic Spirit
        {0x05040001, {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"", "^$"}}}, // Sword Mastery
        {0x05040002,
         {{"Tăng khả năng đỡ:", "^-?\\d+%$"},
          {"DamageToLife:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Divine Shield
        {0x05040003,
         {{"MyMonster:", "^-?\\d+%$"},
          {"LifeIncre:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Holy Incantation
        {0x05040004,
         {{"Tăng sức sát thương:", "^-?\\d+%$"},
          {"Attack Rating:", "^-?\\d+%$"},
          {"UndeadDamage:", "^-?\\d+%$"}}}, // Grand Cross
        {0x05080004,
         {{"Adding attacking rate:", "^-?\\d+%$"}, {"NumberofATK:", "^-?\\d+$"}}}, // Devine piercing
        {0x05080002,
         {{"Increasing absorption rate:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Godly Shield
        {0x05080003,
         {{"More attacking power:", "^-?\\d+$"},
          {"Tăng tỷ lệ đánh:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // God Bless
        {0x05080001,
         {{"Adding attacking rate:", "^-?\\d+%$"}, {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Sword of Justice
        {0x05100001,
         {{"Adding attacking rate:", "^-?\\d+%$"},
          {"Increasing ability of Accuracy::", "^-?\\d+%$"}}}, // Soul Breaker
        {0x05100002,
         {{"Adding attacking rate:", "^-?\\d+%$"}, {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Crescent Moon
        {0x05100003, {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"UndeadDamage:", "^-?\\d+%$"}}}, // Saint Blade
        {0x05100004, {{"UndeadDamage:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}},        // Holy Benedic
        {0x06010001,
         {{"(Piercing attack)", "^$"}, {"Damage:  ", "^-?\\d+\\--?\\d+\\(\\+LV/5\\)$"}}}, // Shield Strike
        {0x06010002,
         {{"Cộng tốc độ đánh:", "^-?\\d+$"}, {"Tăng tỷ lệ đánh:", "^-?\\d+\\(\\+LV\\)$"}}}, // Farina
        {0x06010003, {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"", "^$"}}},   // Throwing Mastery
        {0x06010004, {{"added damage:", "^-?\\d+\\--?\\d+\\+\\(LV/2\\)$"}}}, // Bigger Spear
        {0x06020001,
         {{"Increased ATK rating:", "^-?\\d+%$"},
          {"Increased SHT range:", "^30$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Windy
        {0x06020002,
         {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"Attack Rating:", "^-?\\d+%$"}}}, // Twist Javelin
        {0x06020003, {{"Life absorb.:", "^-?\\d+%$"}}},                             // Soul Sucker
        {0x06020004, {{"Fire Damage:", "^-?\\d+\\--?\\d+\\+\\(LV/3\\)$"}}},         // Fire Javelin
        {0x06040001,
         {{"NumberofATK:", "^-?\\d+$"},
          {"Tăng sức sát thương:", "^-?\\d+%$"},
          {"Tỷ lệ đánh:  ", "^-?\\d+%$"}}}, // Split javelin
        {0x06040002,
         {{"MaxDamagePlus:", "^-?\\d+\\+\\(LV/4\\)$"},
          {"Thời gian:", "^-?\\d+giây$"}}},                                        // Triumph of Valhalla
        {0x06040003, {{"LightningAddDamage:", "^-?\\d+\\--?\\d+\\+\\(LV/3\\)$"}}}, // Lightning javelin
        {0x06040004, {{"Tăng sức sát thương:", "^-?\\d+%$"}}},                     // Storm javelin
        {0x06080001,
         {{"Additinal percentage of evasion:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Hell of Vahalla
        {0x06080002,
         {{"Adding attacking rate:", "^-?\\d+%$"},
          {"Attacking at sharp angled range:", "^-?\\d+$"}}}, // X Rage
        {0x06080003,
         {{"Added Damage of Frost Elemental:", "^-?\\d+--?\\d+$"},
          {"Decreasing speed of attacked monster:", "^-?\\d+%$"},
          {"Freezed Time:", "^-?\\d+giây$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Frost Javelin
        {0x06080004,
         {{"Adding attacking rate:", "^-?\\d+%$"},
          {"Cộng tỷ lệ Critical:", "^-?\\d+%$"},
          {"tầm xa:", "^-?\\d+$"}}},                                                 // Venchence
        {0x06100001, {{"AddSpeed:", "^  -?\\d+$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Talaria
        {0x06100002,
         {{"Adding attacking rate:", "^-?\\d+%$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"},
          {"Attack Rating:", "^-?\\d+%$"}}}, // Galaxy Coup
        {0x06100003,
         {{"Attack Type:", "^Manual$"},
          {"Thời gian:", "^360giây$"},
          {"Damage:  ", "^-?\\d+--?\\d+$"},
          {"Accuracy:", "^-?\\d+$"},
          {"Defence rate:", "^-?\\d+$"},
          {"Life+STR:", "^-?\\d+\\+\\(-?\\d+\\)$"}}}, // Summon Arcuda
        {0x06100004,
         {{"Adding attacking rate:", "^-?\\d+%$"},
          {"Cộng tỷ lệ Critical:", "^-?\\d+%$"},
          {"tầm xa:", "^-?\\d+$"}}},                                                 // Snippy Fear
        {0x07010001, {{"Life recovery:", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"}}}, // Healing
        {0x07010002, {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"}}},      // Holy Bolt
        {0x07010003,
         {{"damage per unit:", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"# of maximum spark:", "^-?\\d+--?\\d+quantity$"}}},                           // Multi Spark
        {0x07010004, {{"Decrease in damage:", "^-?\\d+%$"}, {"Thời gian:", "^15giây$"}}}, // Holy Mind
        {0x07020001, {{"Add Mana Regen:", "^\\d+\\.\\d$"}, {"", "^$"}}},                  // Meditation
        {0x07020002,
         {{"Tầm ảnh hưởng:", "^180$"},
          {"damage per unit:", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"# of Lightning:", "^-?\\d+$"}}},                                             // Divine Lightning
        {0x07020003, {{"Return Damage:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Holy Reflection
        {0x07020004,
         {{"Life recovery:", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"Available Range:", "^-?\\d+$"}}},                                   // Grand Healing
        {0x07040001, {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"}}}, // Vigor Ball
        {0x07040002, {{"ReLifePercent:", "^-?\\d+%$"}}},                        // Resurrection
        {0x07040003,
         {{"ExtinctionPercen:", "^-?\\d+\\+\\(LV/5\\)%$"}, {"ExtinctionAmount:", "^-?\\d+%$"}}}, // Extinction
        {0x07040004, {{"IncreLifePercent:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Virtual life
        {0x07080001,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Glacial Spike
        {0x07080002,
         {{"Add life-regeneration:", "^\\d+\\.\\d$"},
          {"Add mana-regeneration:", "^\\d+\\.\\d$"},
          {"Thời gian:", "^-?\\d+giây$"},
          {"Magic affected range:", "^-?\\d+$"}}}, // Regeneration Field
        {0x07080003,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"A number of affected monster:", "^-?\\d+$"},
          {"The rage of affected monster:", "^-?\\d+$"}}}, // Chain Lightening
        {0x07080004,
         {{"Damage:  ", "^-?\\d+--?\\d+$"},
          {"AttackDelay:", "^-?\\d+$"},
          {"Undead attacking absorption:", "^-?\\d+%$"},
          {"Blocking rate for character:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Summon Muspell
        {0x07100001,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)~\\d+\\(\\+\\d+\\)$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}},                                       // Spirit Impact
        {0x07100002, {{"Damage:  ", "^\\d+\\(\\+\\d+%\\)~\\d+\\(\\+\\d+%\\)$"}}}, // Piercing Ice
        {0x07100003,
         {{"Damage:  ", "^-?\\d+--?\\d+$"},
          {"AttackDelay:", "^-?\\d+$"},
          {"Undead attacking absorption:", "^-?\\d+%$"},
          {"Blocking rate for character:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Summon Ramiel
        {0x07100004,
         {{"Adding Defense rate:", "^-?\\d+%$"},
          {"Add rate on absorb:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}},                // Blessing Krishna
        {0x08010001, {{"conversion rate:", "^-?\\d+%$"}}}, // Agony
        {0x08010002,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"}, {"tầm xa:", "^200$"}}}, // Fire Bolt
        {0x08010003,
         {{"Increase in element feature:", "^-?\\d+$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Zenith
        {0x08010004,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"tầm xa:", "^-?\\d+$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}},                          // Fire Ball
        {0x08020001, {{"Increase Mana:", "^-?\\d+%$"}, {"", "^$"}}}, // Mental Mastery
        {0x08020002,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"tầm xa:", "^-?\\d+$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Watorado
        {0x08020003,
         {{"Fire Damage:", "^-?\\d+--?\\d+$"},
          {"Ice Damage:", "^-?\\d+--?\\d+$"},
          {"Lightning Damage:", "^-?\\d+--?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Enchant Weapon
        {0x08020004,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"}, {"tầm xa:", "^-?\\d+$"}}}, // Death Ray
        {0x08040001, {{"ReduceDamage:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}},      // Energy shield
        {0x08040002,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"Available Range:", "^-?\\d+$"}}}, // Diastrophism
        {0x08040003,
         {{"IncreMagicDamage:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Spirit elemental
        {0x08040004,
         {{"FireDamage:", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"IceDamage:", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"AttackDelay:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Dancing sword
        {0x08080001,
         {{"Attack Type:", "^Manual$"},
          {"Thời gian:", "^360giây$"},
          {"Damage:  ", "^-?\\d+--?\\d+$"},
          {"Accuracy:", "^-?\\d+$"},
          {"Defence rate:", "^-?\\d+$"},
          {"Vitality:", "^-?\\d+$"}}}, // Fire Element
        {0x08080002,
         {{"Fire attacking rate:", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Frame Wave
        {0x08080003,
         {{"Decreasing Speed:", "^-?\\d+%$"},
          {"Decreasing attacking rate:", "^-?\\d+%$"},
          {"Magic affected range:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Destruction
        {0x08080004,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"}, {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Meteor
        {0x08100001,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)~\\d+\\(\\+\\d+\\)$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Silraphim
        {0x08100002,
         {{"Giảm HP:", "^-?\\d+%$"},
          {"Decrease in damage:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}},                                       // Vis Tenus
        {0x08100003, {{"Damage:  ", "^\\d+\\(\\+\\d+%\\)~\\d+\\(\\+\\d+%\\)$"}}}, // Prima Ignis
        {0x08100004,
         {{"IncreMagicDamage:", "^-?\\d+%$"},
          {"Giảm Mana:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}},                                // Third Anima
        {0x10010001, {{"Damage:  ", "^-?\\d+--?\\d+$"}}},                  // Stingger
        {0x10010002, {{"Tăng sức sát thương:", "^-?\\d+%$"}}},             // Running Hit
        {0x10010003, {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"", "^$"}}}, // DualSword Mastery
        {0x10010004,
         {{"Decrease in damage:", "^-?\\d+%$"}, {"tầm xa:", "^-?\\d+$"}, {"Thời gian:", "^15giây$"}}}, // Wisp
        {0x10020001, {{"Tăng sức sát thương:", "^-?\\d+%$"}}}, // Venom Throne
        {0x10020002,
         {{"Additinal percentage of evasion:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Alas
        {0x10020003, {{"Stun Range:", "^-?\\d+$"}, {"Thời gian:", "^-?\\d+giây$"}}},           // Soul Shock
        {0x10020004,
         {{"Tăng tỷ lệ đánh:", "^-?\\d+%$"},
          {"Increasing ability of evasion:", "^-?\\d+%$"}}},                                // Attack Mastery
        {0x10040001, {{"Tăng sức sát thương:", "^-?\\d+%$"}}},                              // Sore Sword
        {0x10040002, {{"Tăng sức sát thương:", "^-?\\d+%$"}}},                              // Beat Up
        {0x10040003, {{"Tăng tốc độ đánh:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Inpes
        {0x10040004,
         {{"AfterDamage:", "^-?\\d+%$"},
          {"MonsterSight:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}},                                 // Blind
        {0x10080001, {{"Tăng sức sát thương:", "^-?\\d+%$"}}},              // Frost Wind
        {0x10080002, {{"Increasing Critical%:", "^-?\\d+%$"}, {"", "^$"}}}, // Fatal Mastery
        {0x10080003,
         {{"PoisonDamage:  ", "^-?\\d+--?\\d+$"},
          {"Max hits:", "^-?\\d+$"},
          {"poisoningTime:", "^-?\\d+giây$"},
          {"tầm xa:", "^-?\\d+$"}}},                             // Polluted
        {0x10080004, {{"Adding attacking rate:", "^-?\\d+%$"}}}, // Pasting Shadow
        {0x10100001,
         {{"Adding attacking rate:", "^-?\\d+%$"},
          {"Attacking rate for range:", "^-?\\d+--?\\d+$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"},
          {"Max hits:", "^-?\\d+$"}}},                                            // Shadow Bomb
        {0x10100002, {{"Tăng sức sát thương:", "^-?\\d+%$"}}},                    // Rising Slash
        {0x10100003, {{"Tăng sức sát thương:", "^-?\\d+%$"}}},                    // Violence Stab
        {0x10100004, {{"Tăng sức sát thương:", "^-?\\d+%$"}}},                    // Storm
        {0x20010001, {{"Damage:  ", "^-?\\d+--?\\d+$"}}},                         // Low kick
        {0x20010002, {{"Damage:  ", "^-?\\d+%$"}}},                               // Strength Mastery
        {0x20010003, {{"Damage:  ", "^-?\\d+%$"}}},                               // Double Backspin Blow
        {0x20010004, {{"Damage:  ", "^-?\\d+%$"}, {"Tỷ Lệ Đánh:", "^-?\\d+%$"}}}, // Hyper Straight
        {0x20020001, {{"Tăng tốc độ đánh:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Rage Up
        {0x20020002,
         {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"Cộng tỷ lệ Critical:", "^-?\\d+%$"}}},   // Patriot
        {0x20020003, {{"Tăng sức sát thương:", "^-?\\d+%$"}}},                              // Rush Elbow
        {0x20020004, {{"Added stamina:", "^-?\\d+%$"}, {"Tăng tỷ lệ đánh:", "^-?\\d+%$"}}}, // Stamina Mastery
        {0x20040001, {{"Add vitality:", "^-?\\d+$"}, {"Thời gian:", "^-?\\d+giây$"}}},      // Instant Bulkup
        {0x20040002, {{"Damage:  ", "^-?\\d+%$"}}},                                         // Tiger Cannon
        {0x20040003,
         {{"Decrease in damage:", "^-?\\d+%$"},
          {"Weaken critical of monster:", "^-?\\d+$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}},         // Warcry
        {0x20040004, {{"Damage:  ", "^-?\\d+%$"}}}, // Jumping Heelkick
        {0x20080001, {{"Damage:  ", "^-?\\d+%$"}}}, // Combination
        {0x20080002,
         {{"AddDefense:", "^-?\\d+%$"},
          {"Add rate on absorb:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Steelers
        {0x20080003,
         {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"Cộng tỷ lệ Critical:", "^-?\\d+%$"}}},         // Bodycheck
        {0x20080004, {{"Tăng sức sát thương:", "^-?\\d+%$"}, {"Tăng tỷ lệ đánh:", "^-?\\d+%$"}}}, // Typhoon
        {0x20100001, {{"AddDefense:", "^-?\\d+%$"}}}, // Defense Mastery
        {0x20100002, {{"Damage:  ", "^-?\\d+%$"}}},   // Hunting Hawk
        {0x20100003,
         {{"Increasing attacking rate(physic):", "^-?\\d+%$"},
          {"Attacking rate for range:", "^-?\\d+--?\\d+$"},
          {"Max hits:", "^-?\\d+$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Line breaking
        {0x20100004,
         {{"Increase Strength:", "^-?\\d+%$"},
          {"Increase Agility:", "^-?\\d+%$"},
          {"Increase Spirit:", "^-?\\d+%$"},
          {"Magic affected range:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Hard Training
        {0x50010001,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"}, {"tầm xa:", "^180$"}}}, // Dark Bolt
        {0x50010002,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"tầm xa:", "^-?\\d+$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Dark Wave
        {0x50010003,
         {{"Decreasing Speed:", "^-?\\d+%$"},
          {"Decreasing attacking rate:", "^-?\\d+%$"},
          {"Magic affected range:", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}},                          // Curse Lazy
        {0x50010004, {{"Increase Mana:", "^-?\\d+%$"}, {"", "^$"}}}, // Inner Peace
        {0x50020001,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"tầm xa:", "^-?\\d+$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}},                                                // Spiritual Flare
        {0x50020002, {{"Thời gian:", "^-?\\d+giây$"}}},                                    // Soul Manacle
        {0x50020003, {{"Increasing range:", "^-?\\d+$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Chasing Hunt
        {0x50020004,
         {{"Increasing attacking rate(physic):", "^-?\\d+$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Advent Migal
        {0x50040001,
         {{"Add rate on absorb:", "^-?\\d+$"},
          {"Giảm Mana:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Rain Maker
        {0x50040002,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"}, {"tầm xa:", "^-?\\d+$"}}}, // Land of Ghost
        {0x50040003, {{"Damage:  ", "^-?\\d+--?\\d+$"}, {"Life absorb.:", "^-?\\d+%$"}}},    // Haunt
        {0x50040004, {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"}}},              // Scratch
        {0x50080001,
         {{"Attack Type:", "^Manual$"},
          {"Thời gian:", "^360giây$"},
          {"Damage:  ", "^-?\\d+--?\\d+$"},
          {"Accuracy:", "^-?\\d+$"},
          {"Defence rate:", "^-?\\d+$"},
          {"Vitality:", "^-?\\d+$"}}}, // Recall Bloody Knight
        {0x50080002,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"}, {"tầm xa:", "^-?\\d+$"}}}, // Judgement
        {0x50080003, {{"Tăng tốc độ đánh:", "^-?\\d+%$"}, {"Thời gian:", "^-?\\d+giây$"}}}, // Advent Midranda
        {0x50080004,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}}, // Mourning Of Pray
        {0x50100001,
         {{"Increase Mana:", "^-?\\d+%$"},
          {"Increase Statmina:", "^-?\\d+%$"},
          {"Thời gian:", "^-?\\d+giây$"}}}, // Creed
        {0x50100002,
         {{"Damage:  ", "^\\d+\\(\\+\\d+\\)-\\d+\\(\\+\\d+\\)$"},
          {"Tầm ảnh hưởng:", "^-?\\d+$"}}},                                       // Press Of Deity
        {0x50100003, {{"Damage:  ", "^\\d+\\(\\+\\d+%\\)~\\d+\\(\\+\\d+%\\)$"}}}, // Ghosty Nail
        {0x50100004, {{"LifeIncre:", "^-?\\d+%$"}}},                              // High Regeneration
    };
    // Level and stats are set to distinct non-zero numbers before any line is built, so the
    // formats that add stat terms are exercised with real sums. The patterns accept any digits, so
    // these four values can change without touching the rows.
    Info().level = 50;
    Info().spirit = 80;
    Info().strength = 60;
    Info().agility = 40;
    std::set<uint32_t> codes;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.code);
        // The set's insert reports false for a code it already holds, so a row that was copied and
        // not renumbered fails here. The filled set is needed again after the loop.
        EXPECT_TRUE(codes.insert(row.code).second);
        // Building a regex is costly, so the patterns of a row are compiled once and reused for
        // its ten levels. They stay in the order of the lines, which lets index i address both
        // lists.
        std::vector<std::regex> patterns;
        for (const Shape& shape : row.lines)
            patterns.emplace_back(shape.value);
        for (int level = 1; level <= SKILL_LEVEL_MAX; ++level) {
            const Lines shown = Shown(row.code, level, level);
            // A wrong count stops the test here, because the loop below uses the size of the shown
            // list to index the row's labels and patterns and could run past their end.
            ASSERT_EQ(shown.size(), row.lines.size()) << "level " << level;
            for (size_t i = 0; i < shown.size(); ++i) {
                EXPECT_EQ(shown[i].first, row.lines[i].label) << "level " << level << " line " << i;
                // regex_match has to cover the whole value, so trailing text fails. The value is
                // printed in quotes in the failure message, which makes a leading or trailing
                // space visible.
                EXPECT_TRUE(std::regex_match(shown[i].second, patterns[i]))
                    << "level " << level << " line " << i << ": \"" << shown[i].second << "\"";
            }
        }
    }
    // Runs in the other direction, from the definition table to the rows, and reports a class
    // skill that has no row above. Without it a newly added skill would go unnoticed, as the main
    // loop visits only what is listed.
    for (int row = 0; row < CLASS_SKILL_ROWS; ++row)
        EXPECT_EQ(codes.count(SkillDefinitionTable[row].dwCode), 1u)
            << std::hex << SkillDefinitionTable[row].dwCode;
}

// Covers the state that a summon's first two lines depend on. In automatic mode the mode reads
// "Auto" and the duration value gains a leading space, so the switch changes both lines and not
// just the first.
TEST_F(SkillValuesTest, ASummonsModeRunsIntoItsDurationLine) {
    const Lines manual = Shown(0x01080004, 2, 2);
    ASSERT_GE(manual.size(), 2u);
    EXPECT_EQ(manual[0], std::make_pair(std::string("Attack Type:"), std::string("Manual")));
    EXPECT_EQ(manual[1], std::make_pair(std::string("Thời gian:"), std::string("360giây")));
    // Slot 0 belongs to the summon 0x01080004 shown here and slot 4 to 0x50080001 below. The mode
    // is read while the lines are built, so the list taken before this write keeps its "Manual".
    SummonAttackMode[0] = 1;
    const Lines automatic = Shown(0x01080004, 2, 2);
    EXPECT_EQ(automatic[0].second, "Auto");
    // The leading space is part of the expected value. In manual mode the same line is "360giây"
    // without it.
    EXPECT_EQ(automatic[1].second, " 360giây");
    EXPECT_EQ(Shown(0x08080001, 2, 2)[0].second, "Manual") << "each summon has its own mode";
    SummonAttackMode[4] = 1;
    EXPECT_EQ(Shown(0x50080001, 2, 2)[0].second, "Auto");
}

// Splits the bonus into its terms by removing one at a time. With spirit 40 the spirit share is 40
// / 8 = 5 and 40 / 6 = 6, truncated. The weapon's attack counts once even when locked, and a
// usable weapon adds it once more at level 1.
TEST_F(SkillValuesTest, HolyBoltAddsSpiritAndTheWeaponWhateverItsLock) {
    Info().spirit = 40;
    Weapon(5, 9);
    // The minimum bonus is 5 + 2 x 5 = 15 and the maximum bonus is 6 + 2 x 9 = 24, on the level 1
    // base pair of 10 and 22.
    EXPECT_EQ(Value(0x07010002, 1, 0), "10(+15)-22(+24)");
    Weapon(5, 9, true);
    // With the lock on, one of the two weapon shares falls away: 5 + 5 = 10 and 6 + 9 = 15.
    EXPECT_EQ(Value(0x07010002, 1, 0), "10(+10)-22(+15)");
    // The slot has to be emptied here, because a locked weapon would still add its 5 and 9. What
    // remains is the spirit share alone.
    std::memset(EquipSlotTable, 0, sizeof EquipSlotTable);
    EXPECT_EQ(Value(0x07010002, 1, 0), "10(+5)-22(+6)");
    // The bonus is added to the spirit before the division: 48 / 8 = 6 and 48 / 6 = 8. Dividing
    // the two parts separately would give 5 + 1 and 6 + 1, so the maximum tells the two orders
    // apart.
    nBonusSpirit = 8;
    EXPECT_EQ(Value(0x07010002, 1, 0), "10(+6)-22(+8)") << "the spirit bonus counts";
}

// The expected 190 and 195 are three times level 60 plus the spirit shares 60 / 6 = 10 and 60 / 4
// = 15. The weapon's own 30 and 40 do not appear in the sums: it only has to be usable for the
// level term to count.
TEST_F(SkillValuesTest, FireBallAtLevelTenAddsThreeTimesTheCharacterLevel) {
    Info().level = 60;
    Info().spirit = 60;
    Weapon(30, 40);
    const auto [baseMin, baseMax] = Pair(0x08010004, 10);
    EXPECT_EQ(Value(0x08010004, 10, 0), MagicText(baseMin, 190, baseMax, 195));
    Weapon(30, 40, true);
    // Locking the weapon removes the whole 180 and leaves the spirit shares of 10 and 15.
    EXPECT_EQ(Value(0x08010004, 10, 0), MagicText(baseMin, 10, baseMax, 15)) << "only with a usable weapon";
}

// Level and spirit are zero, so the number in brackets is the weapon's attack times the multiplier
// and nothing else. A weapon of 10 and 20 makes the multiplier readable from the text.
TEST_F(SkillValuesTest, TheWeaponMultipliersFollowTheirBands) {
    Info().level = 0;
    Info().spirit = 0;
    Weapon(10, 20);
    // The array gives the expected multiplier per level, with index 0 for level 1.
    struct Case {
        uint32_t code;
        int k[10];
    };
    // The first row steps on every second level, from 2 up to 6. The second steps at levels 4, 7
    // and 10. The third has the same first steps but stays at 3 on level 10, and that last entry
    // is the only difference between the two.
    const Case cases[] = {
        {0x50100002, {2, 2, 3, 3, 4, 4, 5, 5, 6, 6}}, // Press Of Deity by level pairs
        {0x08010002, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4}}, // Fire Bolt by bands
        {0x07080003, {1, 1, 1, 2, 2, 2, 3, 3, 3, 3}}, // Chain Lightening
    };
    for (const Case& c : cases)
        for (int l = 1; l <= SKILL_LEVEL_MAX; ++l) {
            // Only the bonus is under test, so the base pair is read from the table. For
            // 0x08010002 at level 4 the multiplier is 2, which gives bonuses of 20 and 40.
            const auto [baseMin, baseMax] = Pair(c.code, l);
            EXPECT_EQ(Value(c.code, l, 0), MagicText(baseMin, 10 * c.k[l - 1], baseMax, 20 * c.k[l - 1]))
                << std::hex << c.code << std::dec << " level " << l;
        }
    // Vigor Ball's two multipliers differ.
    const auto [vigorMin, vigorMax] = Pair(0x07040001, 4);
    // At level 4 the minimum takes the attack twice and the maximum three times, so the bonuses
    // are 20 and 60. The case table above holds one multiplier per level and could not express
    // this.
    EXPECT_EQ(Value(0x07040001, 4, 0), MagicText(vigorMin, 2 * 10, vigorMax, 3 * 20));
}

// Every magic line's bonuses for one character (level 60, spirit 120, a 10-20 weapon), worked out
// by hand from the damage rules: band 2 (level 5) and band 4 (level 10) with a usable weapon, and
// level 5 with the weapon locked. A running Third Anima (level 1: 15 %, no Spirit elemental level
// with it or learned) then raises either the base pair, the bonuses or neither.
TEST_F(SkillValuesTest, EveryMagicLineAddsItsOwnTerms) {
    Info().level = 60;
    Info().spirit = 120;
    // Names where a running Third Anima shows up in the text: not at all, in the base numbers
    // before the brackets, or in the numbers inside them.
    enum Boost { NONE, BASE, BONUS };
    // Each pair holds the minimum and the maximum bonus without any boost. The line member is 0
    // unless a row sets it, which only the skill whose magic text is its second line does.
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
        // The base pairs are read once, before any skill runs, and serve as the unboosted numbers
        // for all four comparisons of the case.
        const auto [min5, max5] = Pair(c.code, 5);
        const auto [min10, max10] = Pair(c.code, 10);
        Weapon(10, 20);
        EXPECT_EQ(Value(c.code, 5, c.line), MagicText(min5, c.usable5[0], max5, c.usable5[1], c.dash));
        EXPECT_EQ(Value(c.code, 10, c.line), MagicText(min10, c.usable10[0], max10, c.usable10[1], c.dash));
        Weapon(10, 20, true);
        EXPECT_EQ(Value(c.code, 5, c.line), MagicText(min5, c.locked5[0], max5, c.locked5[1], c.dash));
        // Started only after the three plain comparisons, because it changes the text of most
        // cases. The weapon is also made usable again in the next step, so the boosted text can be
        // compared with the usable level 5 numbers.
        Running(SKILL_THIRD_ANIMA, 100, 1);
        Weapon(10, 20);
        const std::string boosted = Value(c.code, 5, c.line);
        // The boost is removed before the next case starts, since that case first expects texts
        // without it. The boosted text was already taken as a string, so the checks below are not
        // affected.
        SkillWindow::RemoveRunningSkill(SKILL_THIRD_ANIMA);
        // A base boost traced for 0x07010002 at level 5, pair 22 and 34: 22 x 15 / 100 = 3 and 34
        // x 15 / 100 = 5, so the text is "25(+45)-39(+80)". For a bonus boost the same kind of
        // share is taken from the base pair but is added inside the brackets, and the base numbers
        // stay as they are.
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

// Covers the two lines whose spirit share disappears when the weapon is locked, and then one whose
// bonus ignores the lock. The level of 40 and the spirit of 120 give each term its own size, so a
// missing term can be read from the difference.
TEST_F(SkillValuesTest, SpiritTermsThatNeedAUsableWeapon) {
    Info().level = 40;
    Info().spirit = 120;
    Weapon(10, 20);
    const auto [floodMin, floodMax] = Pair(0x08020002, 10);
    // At level 10 the line adds the full character level of 40 to both ends, and the spirit shares
    // are 120 / 2 = 60 and 120, giving 100 and 160.
    EXPECT_EQ(Value(0x08020002, 10, 0), MagicText(floodMin, 40 + 120 / 2, floodMax, 40 + 120))
        << "Watorado, H = L";
    const auto [flareMin, flareMax] = Pair(0x50020001, 4);
    // At skill level 4 the level term is half of 40, and the spirit shares are 120 / 4 = 30 and
    // 120 / 3 = 40, which makes 50 and 60.
    EXPECT_EQ(Value(0x50020001, 4, 0), MagicText(flareMin, 20 + 120 / 4, flareMax, 20 + 120 / 3));
    Weapon(10, 20, true);
    const auto [lowMin, lowMax] = Pair(0x08020002, 4);
    // The 20 is half the character level, and it stays with a locked weapon, while the spirit
    // share drops out. This is where the line differs from the next one, which loses both terms.
    EXPECT_EQ(Value(0x08020002, 4, 0), MagicText(lowMin, 20, lowMax, 20)) << "H only";
    EXPECT_EQ(Value(0x50020001, 4, 0), MagicText(flareMin, 0, flareMax, 0)) << "nothing without it";
    // Dancing sword shows both lines with a third of the weapon, whatever its lock.
    const Lines sword = Shown(0x08040004, 3, 3);
    // Guards the two index reads below. The weapon is still the locked one from above, which is
    // what shows that the lock does not matter for this skill.
    ASSERT_GE(sword.size(), 2u);
    EXPECT_EQ(sword[0].first, "FireDamage:");
    EXPECT_EQ(sword[1].first, "IceDamage:");
    const SkillValueEntry* dancing = FindSkillValues(0x08040004);
    EXPECT_EQ(sword[1].second, MagicText(SkillColumnAt(dancing->lines[1].a, 3), 120 / 4 + 10 / 3,
                                         SkillColumnAt(dancing->lines[1].b, 3), 120 / 3 + 20 / 3));
}

// With spirit at 0 the brackets show +0, so the boost is visible in the base numbers alone. The
// percentage has two parts: Third Anima's own, and one for the Spirit elemental level stored
// beside it.
TEST_F(SkillValuesTest, ThirdAnimaRaisesTheBasePairOfThePriestessAndShaman) {
    Info().spirit = 0;
    const int t = 4, s = 3;
    Running(SKILL_THIRD_ANIMA, 100, t);
    PlayerSkillState.animaValue = s; // the Spirit elemental level that came with it
    // For s = 3 and t = 4 this is 8 + 6 + 60 = 74. The level 2 pair of 13 and 25 gains 9 and 18,
    // truncated from 9.62 and 18.5, so the line reads "22(+0)-43(+0)".
    const int percent = (8 + 3 * (s - 1)) + 15 * t;
    const auto [baseMin, baseMax] = Pair(0x07010002, 2);
    EXPECT_EQ(Value(0x07010002, 2, 0),
              MagicText(baseMin + baseMin * percent / 100, 2 * 0, baseMax + baseMax * percent / 100, 0));
    // A stored level of 0 must add nothing. Putting 0 into the formula above would still give 8 -
    // 3 = 5 %, so zero has to be handled apart. With 60 % left, the pair becomes 20 and 40.
    PlayerSkillState.animaValue = 0; // none came: only Third Anima's own
    EXPECT_EQ(Value(0x07010002, 2, 0),
              MagicText(baseMin + baseMin * 60 / 100, 0, baseMax + baseMax * 60 / 100, 0));
    // Piercing Ice's boost line shows the boosted pair with its percent column.
    const SkillValueEntry* ice = FindSkillValues(0x07100002);
    // Runs with the stored level still at 0, so the share is 60 %. Column c supplies the
    // percentage in brackets, which is printed unchanged on both ends while a and b are raised.
    const int iceMin = SkillColumnAt(ice->lines[0].a, 5), iceMax = SkillColumnAt(ice->lines[0].b, 5);
    const int icePercent = SkillColumnAt(ice->lines[0].c, 5);
    char text[64];
    std::snprintf(text, sizeof text, "%d(+%d%%)~%d(+%d%%)", iceMin + iceMin * 60 / 100, icePercent,
                  iceMax + iceMax * 60 / 100, icePercent);
    EXPECT_EQ(Value(0x07100002, 5, 0), text);
}

// Separates three levels that are easily mixed up: the learned level of the shown skill, the level
// being shown, and the level of the running boost. Each gets its own number, so using the wrong
// one changes the expected text.
TEST_F(SkillValuesTest, TheMagiciansBoostsRaiseTheBonusesFromTheLearnedPair) {
    SetClass(7);
    Info().level = 0;
    Info().spirit = 0;
    const int e = 5;
    // The learned level 2 deliberately differs from the running level 5. The first part must use
    // the running level, and the Third Anima part must use the learned one.
    SkillRecord& learned = Learn(11, 2); // Spirit elemental learned at level 2
    // Confirms that slot 11 of this class really holds Spirit elemental. If the slot order
    // changed, the sums below would fail for a reason that is hard to see.
    ASSERT_EQ(learned.dwCode, SKILL_SPIRIT_ELEMENTAL);
    Running(SKILL_SPIRIT_ELEMENTAL, 100, e);
    // The running level 5 gives 8 + 12 = 20 %, while the learned level 2 would give 11 %. On the
    // level 3 pair of 20 and 30 the bonuses are therefore 4 and 6.
    const int a = 8 + 3 * (e - 1);
    // Fire Bolt learned at level 3, its next level shown: the bonus follows the level-3 pair.
    const auto [bMin, bMax] = Pair(0x08010002, 3);
    const auto [nextMin, nextMax] = Pair(0x08010002, 4);
    // The base numbers come from level 4 and the bonuses from the level 3 pair, so a preview of
    // the next level shows the boost the player has now.
    const Lines next = Shown(0x08010002, 3, 4);
    EXPECT_EQ(next[0].second, MagicText(nextMin, bMin * a / 100, nextMax, bMax * a / 100));
    // Third Anima adds a(learned level) + b(t).
    SkillWindow::RemoveRunningSkill(SKILL_SPIRIT_ELEMENTAL);
    // Spirit elemental no longer runs at this point, so its share can only come from the learned
    // level.
    Running(SKILL_THIRD_ANIMA, 100, 2);
    // Makes 11 + 30 = 41 % in one sum, and the pair of 20 and 30 gains 8 and 12, the latter
    // truncated from 12.3.
    const int percent = (8 + 3 * (2 - 1)) + 30;
    EXPECT_EQ(Shown(0x08010002, 3, 3)[0].second,
              MagicText(bMin, bMin * percent / 100, bMax, bMax * percent / 100));
    // Meteor scales its pair by 0.5 + 0.1 x the shown level first.
    SkillWindow::RemoveRunningSkill(SKILL_THIRD_ANIMA);
    Running(SKILL_SPIRIT_ELEMENTAL, 100, e);
    const auto [mMin, mMax] = Pair(SKILL_METEOR, 1);
    // At shown level 1 the factor is 0.6, written as 6 / 10 to stay in integers. The scaled pair
    // is truncated before the percentage is applied, and it feeds only the bonus: the base numbers
    // in the text remain the unscaled pair.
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
    // Third Anima's share already contains the 11 % of the learned Spirit elemental, so with both
    // running that part counts twice: 11 % for the one and 26 % for the other.
    const int spiritElemental = 11, thirdAnima = 11 + 15;
    struct Case {
        uint32_t code;
        int learned, shown;
    };
    // The cases cover the current level, the next level with the bonus still taken from the
    // learned one, and the skill that scales its pair first.
    for (const Case& c : {Case{0x08010002, 3, 3}, Case{0x08010002, 3, 4}, Case{SKILL_METEOR, 5, 5}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " level " << c.shown);
        // The pair is a modifiable copy here because one case rescales it. It follows the learned
        // level, while the base pair below follows the shown level.
        auto [pairMin, pairMax] = Pair(c.code, c.learned);
        if (c.code == SKILL_METEOR) {
            // The factor is (5 + level) / 10, so at the shown level 5 it is exactly 1 and the pair
            // stays as it is. The step keeps the expected value right if the case is moved to
            // another level.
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
    // Here the shares raise the numbers before the brackets, and the percentage inside comes from
    // column c untouched. Each share is still truncated by itself before the two are added.
    const int pMin = SkillColumnAt(prima->lines[0].a, 4), pMax = SkillColumnAt(prima->lines[0].b, 4);
    const int pPercent = SkillColumnAt(prima->lines[0].c, 4);
    char text[64];
    std::snprintf(text, sizeof text, "%d(+%d%%)~%d(+%d%%)",
                  pMin + pMin * spiritElemental / 100 + pMin * thirdAnima / 100, pPercent,
                  pMax + pMax * spiritElemental / 100 + pMax * thirdAnima / 100, pPercent);
    EXPECT_EQ(Shown(0x08100003, 4, 4)[0].second, text);
}

// This skill takes its numbers from the orb level together with the record's second parameter,
// which Shown passes on as its fourth argument. Whole line lists are compared, so the number of
// lines is checked along with their text.
TEST_F(SkillValuesTest, ForceOrbsShowTheirDamageBonusAndTime) {
    struct Case {
        int level, family;
        Lines lines;
    };
    // The list changes shape with the orb. Level 3 has no percent line, the 1000 family at level 2
    // has no added damage line, and the others have all three. Level 13 with family 0 still yields
    // two lines, with 0 and "0giây", and not an empty list.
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
    // Must stay ahead of the first write to the quest data below, as it lives until the end of the
    // test and spans all of those writes.
    testing_support::QuestStateGuard quests;
    std::snprintf(QuestTargetName, sizeof QuestTargetName, "%s", "Hestian");
    // The 12 and the 50 are the numbers that appear as "(12/50)". The target name is taken from
    // QuestTargetName, which is why it is filled first.
    QuestChangeJob4 = {16, 0, 20, 3, 12, 50, 100, 4000};
    EXPECT_EQ(Shown(SKILL_TIMED_QUEST, 1, 1),
              (Lines{{"Thời gian giới hạn: ", "70phút"}, {"Hestian: ", "(12/50)"}}));
    // The progress comes from the same two positions as above, here 9 and 100. This quest row has
    // no time line, and it uses the same target name.
    QuestWindow::quest40 = {40, 0, 49, 7, 9, 100, 0, 0};
    EXPECT_EQ(Shown(SKILL_HUNTING_QUEST, 1, 1), (Lines{{"Hestian: ", "(9/100)"}}));
    RepeatQuestData.record.quest = 61;
    RepeatQuestData.record.targets[0] = {3, 10};
    // Index 1 is skipped on purpose: the expected list has two lines, so a target that is left
    // unset gets no line and the ones after it still do.
    RepeatQuestData.record.targets[2] = {1, 2};
    // Quest number 61 reads its names from row 1, and the second index matches the target's index,
    // so "Wolf" goes to index 2 and not to the next free place.
    std::snprintf(RepeatQuestData.names[1][0], REPEAT_NAME_SIZE, "%s", "Goblin");
    std::snprintf(RepeatQuestData.names[1][2], REPEAT_NAME_SIZE, "%s", "Wolf");
    EXPECT_EQ(Shown(SKILL_DAILY_QUEST, 1, 1), (Lines{{"Goblin: ", "(3/10)"}, {"Wolf: ", "(1/2)"}}));
    // Without the bounds check this number would select a name row outside the array. The label
    // then shrinks to the bare ": ", and the goals, which do not depend on the names, are still
    // printed.
    RepeatQuestData.record.quest = 200; // a number past the names: the goals stay, unnamed
    EXPECT_EQ(Shown(SKILL_DAILY_QUEST, 1, 1), (Lines{{": ", "(3/10)"}, {": ", "(1/2)"}}));
}

// The summon used here has six lines, more than the array of two can take, so the builder has to
// stop at the capacity and report the lines it wrote, not the lines it has.
TEST_F(SkillValuesTest, TheCallersCapacityBoundsTheLines) {
    SkillInfoLine lines[2];
    SkillRecord golem = {};
    golem.dwCode = 0x01080004;
    EXPECT_EQ(BuildSkillValueLines(&golem, 2, lines, 2), 2);
    // A capacity of 0 must give 0 lines even though the array pointer is valid.
    EXPECT_EQ(BuildSkillValueLines(&golem, 2, lines, 0), 0);
    // A null record also yields 0, so a caller can treat it like a skill without lines.
    EXPECT_EQ(BuildSkillValueLines(nullptr, 2, lines, 2), 0);
}

// GetSkillLevelValue picks the role by itself: evasion for the first two codes and block for the
// third. Comparing it with the explicit role at each level ties the short form to the same
// columns.
TEST_F(SkillValuesTest, TheReceivedAttackRulesReadEvasionAndBlock) {
    for (int l = 1; l <= SKILL_LEVEL_MAX; ++l) {
        EXPECT_EQ(GetSkillLevelValue(0x04080002, l), GetSkillValue(0x04080002, ROLE_EVASION, l));
        EXPECT_EQ(GetSkillLevelValue(0x10020004, l), GetSkillValue(0x10020004, ROLE_EVASION, l));
        EXPECT_EQ(GetSkillLevelValue(0x05040002, l), GetSkillValue(0x05040002, ROLE_BLOCK, l));
        // A positive value at each level keeps the equality checks above meaningful, since two
        // failed reads would also agree at 0.
        EXPECT_GT(GetSkillLevelValue(0x04080002, l), 0);
        EXPECT_LT(GetSkillLevelValue(0x10020004, l), 27) << "within the assassin's limit";
    }
    // This code has an effect value of 35 at level 5, so the 0 shows that the function does not
    // fall back to another role.
    EXPECT_EQ(GetSkillLevelValue(0x01020002, 5), 0) << "a skill without either";
}

} // namespace
} // namespace skills_test
