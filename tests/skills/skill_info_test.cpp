// The skill description text: its two columns for the main cases, the line marks, the wrap of the
// description in UTF-8, the weapon icon row, the versus and bonus lines, the costs with their
// discounts, the raise price, the frozen build and the box placement.
#include "skills/skill_fixture.h"

#include "clan/castle_tax.h"
#include "items/item_windows.h"
#include "skills/skill_box_links.h"
#include "skills/skill_info.h"
#include "skills/skill_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skills_test {
namespace {

// The description globals and the inputs the builder reads.
class SkillInfoGuard {
  private:
    // The builder writes its text into these global buffers, so they are put back for the tests
    // that follow.
    ScopedBytes<decltype(szInfoLeft)> left_{szInfoLeft};
    ScopedBytes<decltype(szInfoRight)> right_{szInfoRight};
    ScopedBytes<decltype(szInfoLeftSaved)> leftSaved_{szInfoLeftSaved};
    ScopedBytes<decltype(szInfoRightSaved)> rightSaved_{szInfoRightSaved};
    ScopedValue<int32_t> lines_{nInfoLines};
    // Holds the line numbers of the description lines, counted from 1. The entry after the last
    // one is 0.
    ScopedBytes<decltype(nInfoDescLine)> desc_{nInfoDescLine};
    // This and the next three are line numbers counted from 1, where 0 means the text has no such
    // line.
    ScopedValue<int32_t> weapon_{nWeaponLine};
    ScopedValue<int32_t> next_{nNextLevelLine};
    ScopedValue<int32_t> versus_{nVersusLine};
    ScopedValue<int32_t> bonus_{nBonusLine};
    ScopedBytes<decltype(nWeaponIconKind)> icons_{nWeaponIconKind};
    ScopedValue<int32_t> iconCount_{nWeaponIconCount};
    ScopedValue<int32_t> iconX_{nWeaponIconX};
    ScopedValue<int32_t> iconY_{nWeaponIconY};
    // Must start at 0, because a frozen build leaves the old text standing and every comparison
    // would read that instead.
    ScopedValue<int32_t> frozen_{bInfoFrozen, 0};
    ScopedValue<int32_t> boxX_{nInfoBoxX};
    ScopedValue<int32_t> boxY_{nInfoBoxY};
    // The base fixture guards the panel and the train mode too. This guard is destroyed first, so
    // the base fixture's values are the ones that remain.
    ScopedBytes<sSKILL_PANEL> panel_{SkillWindow::tooltipPanel};
    ScopedValue<int32_t> train_{bSkillTrainMode, 0};
    // With no tax, the price lines show the plain price unless a test sets a rate.
    ScopedValue<int32_t> tax_{CastleTax::percent, 0};
};

using Lines = std::vector<std::pair<std::string, std::string>>;

// Reads the two global buffers back as pairs of left and right text. It relies on every line in
// both buffers ending with '\r' and on both having the same number of lines, with an empty entry
// where a column has no text.
Lines Columns() {
    Lines out;
    // The strings are copies, so lines returned earlier stay as they were when a later build
    // overwrites the buffers.
    std::string left = szInfoLeft, right = szInfoRight;
    size_t l = 0, r = 0;
    while (l < left.size()) {
        const size_t le = left.find('\r', l), re = right.find('\r', r);
        out.emplace_back(left.substr(l, le - l), right.substr(r, re - r));
        // Both positions step over their own '\r', which keeps the columns in step although their
        // lines differ in length.
        l = le + 1;
        r = re + 1;
    }
    return out;
}

// Used only for failure messages. The brackets make empty lines and trailing blanks visible.
std::string Show(const Lines& lines) {
    std::string s;
    for (const auto& [l, r] : lines)
        s += "[" + l + "|" + r + "]\n";
    return s;
}

class SkillInfoTest : public SkillTest {
  protected:
    SkillInfoGuard info_;
    // Left, top, right and bottom of the box the description is placed by, 49 wide and 46 high.
    const int32_t anchor_[4] = {300, 400, 349, 446};
    // Row 1 of the Mechanician is Extreme Shield: ten levels of block and time, a mana column,
    // stamina 34 + 2 a level, one weapon kind.
    SkillRecord& Shield(int level) {
        // This is the row in the player's list, so changes to its Def last until the end of the
        // test. Tests that change the code take a copy instead.
        SkillRecord& r = PlayerSkillList[1];
        r.nLevel = level;
        return r;
    }
    // Builds and reads back in one step. The line marks and counts stay in their globals for the
    // caller to check.
    Lines Build(SkillRecord& r, int brief = 0) {
        EXPECT_EQ(SkillWindow::BuildSkillInfo(&r, anchor_, brief), 1);
        return Columns();
    }
};

// The description breaks after the character that passes 30 columns, not at a blank; each tone
// mark, kept after its letter as the code page keeps it, is a column of its own.
const Lines ShieldHead = {
    {"Tăng khả năng đỡ đòn của kh", ""},
    {"iên trong một thời gian.", ""},
    {"", ""},
    {"Chỉ sử dụng được với:", ""},
    {"", ""},
    {"", ""},
};

// Lets the expected texts share the lines that do not depend on the level.
Lines Join(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(SkillInfoTest, GoldenColumns) {
    struct Case {
        const char* name;
        int level, brief, train;
        Lines expected;
    };
    // The numbers follow from the level. The requirement is 10 + 2 x level, so 16 at level 3 and
    // 28 at level 9. Stamina is 34 + 2 x (level - 1), so 38 and 50. The price at level 9 is 500 +
    // 9 x 500 = 5000. Level 10 has no next level, so its requirement, next-level block and price
    // are gone. The brief form also leaves out the costs.
    const Case cases[] = {
        {"unlearned", 0, 0, 0,
         Join({{{"Extreme Shield (Req. LVL:10)", ""}},
               ShieldHead,
               {{"Level kế tiếp", ""},
                {"Tăng khả năng đỡ:", "2%"},
                {"Thời gian:", "120giây"},
                {"MP sử dụng:", "12"},
                {"Stamina sử dụng:", "34"}}})},
        {"level 3", 3, 0, 0,
         Join({{{"Extreme Shield LV:3", ""}, {"(RequirLevel:16)", ""}},
               ShieldHead,
               {{"Tăng khả năng đỡ:", "4%"},
                {"Thời gian:", "160giây"},
                {"MP sử dụng:", "17"},
                {"Stamina sử dụng:", "38"},
                {"", ""},
                {"Level kế tiếp", ""},
                {"Tăng khả năng đỡ:", "5%"},
                {"Thời gian:", "180giây"},
                {"MP sử dụng:", "20"},
                {"Stamina sử dụng:", "40"}}})},
        {"level 10 in train mode", 10, 0, 1,
         Join({{{"Extreme Shield LV:10", ""}},
               ShieldHead,
               {{"Tăng khả năng đỡ:", "11%"},
                {"Thời gian:", "300giây"},
                {"MP sử dụng:", "44"},
                {"Stamina sử dụng:", "52"},
                {"", ""}}})},
        {"brief", 3, 1, 0,
         Join({{{"Extreme Shield LV:3", ""}},
               ShieldHead,
               {{"Tăng khả năng đỡ:", "4%"}, {"Thời gian:", "160giây"}}})},
        {"train mode", 9, 0, 1,
         Join({{{"Extreme Shield LV:9", ""}, {"(RequirLevel:28)", ""}},
               ShieldHead,
               {{"Tăng khả năng đỡ:", "10%"},
                {"Thời gian:", "280giây"},
                {"MP sử dụng:", "39"},
                {"Stamina sử dụng:", "50"},
                {"", ""},
                {"Level kế tiếp", ""},
                {"Tăng khả năng đỡ:", "11%"},
                {"Thời gian:", "300giây"},
                {"MP sử dụng:", "44"},
                {"Stamina sử dụng:", "52"},
                {"Giá tiền:", "5000"}}})},
    };
    for (const Case& c : cases) {
        // Set for each case before the build, because the builder reads it to decide on the price
        // line.
        bSkillTrainMode = c.train;
        const Lines got = Build(Shield(c.level), c.brief);
        EXPECT_EQ(got, c.expected) << c.name << "\n" << Show(got);
        EXPECT_EQ(nInfoLines, static_cast<int>(c.expected.size())) << c.name;
        // The requirement has a line of its own only for levels 1 to 9 in the full form. An
        // unlearned skill carries it in the title, so everything below starts one line higher.
        const int title = c.level >= 1 && c.level < 10 && !c.brief ? 2 : 1;
        EXPECT_EQ(nInfoDescLine[title - 1], title + 1) << c.name;
        EXPECT_EQ(nInfoDescLine[title], title + 2) << c.name;
        // Two description lines and an empty one stand between the title and the weapon line: 1 +
        // 4 = 5, or 2 + 4 = 6.
        EXPECT_EQ(nWeaponLine, title + 4) << c.name;
        EXPECT_EQ(nWeaponIconCount, 1) << c.name;
        EXPECT_EQ(nWeaponIconKind[0], 4) << c.name << ": 0x02040000 is icon 4";
        EXPECT_EQ(nWeaponIconY, 17 * nWeaponLine + 2) << c.name;
        EXPECT_STREQ(szInfoLeftSaved, szInfoLeft) << c.name;
        EXPECT_STREQ(szInfoRightSaved, szInfoRight) << c.name;
        // An unlearned skill counts as having a next level, namely its first.
        const bool next = !c.brief && c.level < 10;
        if (next)
            EXPECT_EQ(got[static_cast<size_t>(nNextLevelLine - 1)].first, "Level kế tiếp") << c.name;
        else
            EXPECT_EQ(nNextLevelLine, 0) << c.name;
    }
}

TEST_F(SkillInfoTest, RequirementLineShowsTheLevelTheNextSkillLevelNeeds) {
    SkillRecord& r = Shield(3);
    // At level 3 this gives 40 + 2 x 3 = 46, the need of level 4 and not of the level already
    // reached.
    r.Def.nReqLevel = 40;
    const Lines got = Build(r);
    EXPECT_EQ(got[1].first, "(RequirLevel:46)");
}

TEST_F(SkillInfoTest, TitlesDropTheLevelOrTheRequirementOnlyForTheirOwnRows) {
    // The code alone decides which part of the title is dropped. 0x09010003 loses the level but
    // keeps the requirement, and 0x09010004 does the reverse. Neighbours such as 0x09020006 and
    // 0x09020007 mark where a group of codes ends.
    struct Case {
        uint32_t code;
        int level;
        std::string title;
    } cases[] = {
        {0x04040001, 2, "Extreme Shield"}, // Elemental Shot's code
        {0x04040002, 2, "Extreme Shield LV:2"},
        {0x09010003, 1, "Extreme Shield"},
        {0x09010003, 0, "Extreme Shield (Req. LVL:10)"},
        {0x09010004, 0, "Extreme Shield"},
        {0x09010004, 1, "Extreme Shield LV:1"},
        {0x09010009, 0, "Extreme Shield"},
        {0x09010010, 1, "Extreme Shield"},
        {0x09010010, 0, "Extreme Shield (Req. LVL:10)"},
        {0x09010070, 0, "Extreme Shield"},
        {0x09020006, 0, "Extreme Shield"},
        {0x09020007, 0, "Extreme Shield (Req. LVL:10)"},
        {0x09040011, 0, "Extreme Shield"},
        {0x09040012, 0, "Extreme Shield (Req. LVL:10)"},
        {0x09080003, 0, "Extreme Shield"},
        {0x0F010003, 0, "Extreme Shield"},
        {0x0F010004, 0, "Extreme Shield (Req. LVL:10)"},
        {0x0F010020, 0, "Extreme Shield"},
    };
    for (const Case& c : cases) {
        // A copy keeps the list row intact. Its Def is still that of Extreme Shield, which is why
        // each title carries that name whatever the code.
        SkillRecord r = PlayerSkillList[1];
        r.dwCode = c.code;
        r.nLevel = c.level;
        const Lines got = Build(r);
        EXPECT_EQ(got[0].first, c.title) << std::hex << c.code << " level " << c.level;
    }
}

TEST_F(SkillInfoTest, PriceFollowsTheListPlaceAndTheCharacterLevel) {
    // The price line appears only in train mode.
    bSkillTrainMode = 1;
    CastleTax::percent = 10;
    struct Case {
        int level, characterLevel, listIndex, price; // before tax
    } cases[] = {
        {0, 60, 0, 500},
        {4, 60, 0, 2500}, // 500 + 4 x 500
        {4, 100, 0, 0},   // nothing at the top level
        {2, 60, 19, 112000},
    };
    for (const Case& c : cases) {
        SkillRecord& r = Shield(c.level);
        // The place in the list is overwritten directly, so one skill can stand for the first and
        // the last row.
        r.Def.nListIndex = c.listIndex;
        Info().level = c.characterLevel;
        const Lines got = Build(r);
        // A price of 0 is expected without going through the tax, and its line is still shown.
        const int shown = c.price ? ShopWindow::PriceWithTax(c.price) : 0;
        // The price is the last line of the text, so its position need not be worked out.
        EXPECT_EQ(got.back(), (std::pair<std::string, std::string>{"Giá tiền:", std::to_string(shown)}))
            << c.level;
    }
}

TEST_F(SkillInfoTest, ManaAndStaminaShowTheirDiscounts) {
    // These are the same entries the cost functions read, so the text and the payment follow the
    // same discounts.
    constexpr int MANA_ITEM = 6, COMPANION = 8, STAMINA_ITEM = 13;
    struct Case {
        int manaPercent, companion, staminaPercent;
        std::string mana, stamina;
    } cases[] = {
        {0, 0, 0, "34", "48"},     {30, 1, 0, "34(-16)", "48"}, // 10 + 6, each term cut on its own
        {0, 1, 0, "34(-6)", "48"}, {30, 0, 0, "34(-10)", "48"}, {0, 0, 25, "34", "48(-12)"},
    };
    for (const Case& c : cases) {
        PremiumState.values[MANA_ITEM][0] = c.manaPercent;
        PremiumState.values[COMPANION][0] = c.companion;
        PremiumState.values[STAMINA_ITEM][0] = c.staminaPercent;
        // The kind is right in every case, so the companion entry alone switches its discount on
        // and off.
        Info().premiumAttack = 1;
        const Lines got = Build(Shield(8), 0);
        // At level 8 there are two title lines, six shared lines and the block and time lines,
        // which puts mana at index 10 and stamina at 11. The base cost is shown with the reduction
        // in brackets, not the result: 20 % of 34 is cut to 6, giving "34(-6)".
        EXPECT_EQ(got[10], (std::pair<std::string, std::string>{"MP sử dụng:", c.mana})) << Show(got);
        EXPECT_EQ(got[11], (std::pair<std::string, std::string>{"Stamina sử dụng:", c.stamina})) << Show(got);
    }
}

TEST_F(SkillInfoTest, ASkillWithoutCostsHasNoCostLinesAndNoEmptyLineAfterItsLevel) {
    SkillRecord r = Shield(3);
    // Each cost line has its own condition: mana needs a table and stamina a base above 0. The
    // skill is a copy, so the list row keeps both.
    r.Def.lpManaTable = nullptr;
    r.Def.nStaminaBase = 0;
    const Lines got = Build(r);
    // Skips the two title lines and the six shared ones. With no cost lines, the empty line that
    // otherwise stands before the next level is missing as well.
    const Lines tail(got.begin() + 8, got.end());
    EXPECT_EQ(tail, (Lines{{"Tăng khả năng đỡ:", "4%"},
                           {"Thời gian:", "160giây"},
                           {"Level kế tiếp", ""},
                           {"Tăng khả năng đỡ:", "5%"},
                           {"Thời gian:", "180giây"}}))
        << Show(got);
}

TEST_F(SkillInfoTest, TheDescriptionWrapsAfterThirtyColumnsWithoutCuttingACharacter) {
    // Thirty columns still fit on a line, and the character that goes past them stays on it before
    // the break. If the text ends right there, an empty line follows: 31 letters give two lines,
    // 30 letters only one.
    const std::string a30(30, 'a');
    const std::string wide = "漢"; // one character, two columns, three bytes
    const std::string viet = "ế";  // one character, one column, three bytes
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"30 one-column characters", a30, {a30}},
        {"31 one-column characters", a30 + "b", {a30 + "b", ""}},
        {"a wide character at column 30", a30 + wide + "c", {a30 + wide, "c"}},
        {"a wide character ending at 30",
         std::string(28, 'a') + wide + "c",
         {std::string(28, 'a') + wide + "c", ""}},
        {"31 three-byte characters",
         [&] {
             // 31 characters make 93 bytes but only 31 columns, so a wrap that counted bytes would
             // break far too early.
             std::string s;
             for (int i = 0; i < 31; ++i)
                 s += viet;
             return s;
         }(),
         {[&] {
              std::string s;
              for (int i = 0; i < 31; ++i)
                  s += viet;
              return s;
          }(),
          ""}},
        {"a sequence cut short counts its lead byte", "ab\xE1", {"ab\xE1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        // The callback gets a start and a length in bytes. The piece is not terminated, so the
        // length has to be used when it is copied.
        WrapSkillDescription(c.text.c_str(),
                             [&](const char* t, int n) { got.emplace_back(t, static_cast<size_t>(n)); });
        EXPECT_EQ(got, c.lines) << c.name;
    }

    SkillRecord& r = Shield(0);
    // Clearing the field first supplies the terminator, since only the 31 letters are copied.
    std::memset(r.Def.szDescription, 0, sizeof r.Def.szDescription);
    std::memcpy(r.Def.szDescription, (a30 + "b").c_str(), 31);
    const Lines got = Build(r);
    // At level 0 the title takes one line, so the description starts at index 1.
    EXPECT_EQ(got[1].first, a30 + "b");
    EXPECT_EQ(got[2].first, "") << "an empty second description line";
    EXPECT_EQ(nInfoDescLine[0], 2);
    EXPECT_EQ(nInfoDescLine[1], 3);
    // The empty line counts as a description line, and the entry after it closes the list.
    EXPECT_EQ(nInfoDescLine[2], 0);
}

TEST_F(SkillInfoTest, WeaponIconsStandCentredUnderTheWeaponLine) {
    SkillRecord& r = Shield(1);
    std::memset(r.Def.dwWeaponKinds, 0, sizeof r.Def.dwWeaponKinds);
    // One icon starts at 103 and two at 94, so each further icon moves the start 9 to the left. An
    // unknown kind takes no place: the case with three kinds still has two icons and starts at 94.
    struct Case {
        std::vector<uint32_t> kinds;
        std::vector<int> icons;
        int x;
        bool emptyLines;
    } cases[] = {
        {{0x01010000, 0x01030000}, {1, 3}, 94, true},
        {{0x010B0000}, {12}, 103, true},
        {{0x05050000}, {}, 0, false}, // no icon for an unknown kind, the line still comes
        {{0x01010000, 0x05050000, 0x01020000}, {1, 7}, 94, true},
        {{0x01020000, 0x01010000}, {7, 1}, 94, true}, // in the order of the kinds
    };
    for (const Case& c : cases) {
        // Cases differ in their number of kinds, and a longer one would leave its last kinds
        // behind for a shorter one.
        std::memset(r.Def.dwWeaponKinds, 0, sizeof r.Def.dwWeaponKinds);
        for (size_t i = 0; i < c.kinds.size(); ++i)
            r.Def.dwWeaponKinds[i] = c.kinds[i];
        // Reset so that the case without a known icon can show that the build leaves the position
        // alone.
        nWeaponIconX = 0;
        const Lines got = Build(r);
        ASSERT_NE(nWeaponLine, 0);
        EXPECT_EQ(got[static_cast<size_t>(nWeaponLine - 1)].first, "Chỉ sử dụng được với:");
        ASSERT_EQ(nWeaponIconCount, static_cast<int>(c.icons.size()));
        for (size_t i = 0; i < c.icons.size(); ++i)
            EXPECT_EQ(nWeaponIconKind[i], c.icons[i]);
        EXPECT_EQ(nWeaponIconX, c.x);
        // Two empty lines after the weapon line make room for the icons. nWeaponLine counts from
        // 1, so used as an index it already points at the line after it, and the size is checked
        // before either line is read.
        const bool blank = static_cast<size_t>(nWeaponLine) + 1 < got.size() &&
                           got[static_cast<size_t>(nWeaponLine)].first.empty() &&
                           got[static_cast<size_t>(nWeaponLine) + 1].first.empty();
        EXPECT_EQ(blank, c.emptyLines);
    }
    std::memset(r.Def.dwWeaponKinds, 0, sizeof r.Def.dwWeaponKinds);
    Build(r);
    EXPECT_EQ(nWeaponLine, 0) << "no weapon line without kinds";
}

TEST_F(SkillInfoTest, VersusAndBonusLinesAreMarked) {
    // The text is compared letter for letter, including its odd spellings, so a corrected word
    // here would make the case fail.
    struct Case {
        uint32_t code;
        std::string line;
        bool versus;
    } cases[] = {
        {0x01010002, "(Mutant.Mechanic VS 50% add extra damamge)", true},
        {0x06020004, "(Mutant VS 50% add fire element damage)", true},
        {0x01040001, "(PhysicalAbsorb 120% ChainDamage)", false},
        {0x05100003, "( Grand Cross Hit Rate 100% transferred)", false},
        {0x08100004, "(activates properties of Spirit Elemental 100% )", false},
        {0x01020004, "(Mechanic VS 50% add extra damamge)", true},                // Spark
        {0x01040004, "(Mechanic VS 50% add extra damamge)", true},                // Spark Shield
        {0x01080001, "(Mechanic VS 30% add extra damamge)", true},                // Impulsion
        {0x01080003, "(Mechanic VS 30% add extra damamge)", true},                // Magnetic Sphere
        {0x02020002, "(Demon VS 40% add extra damamge)", true},                   // Brutal Swing
        {0x02040002, "(BrutalSwingCritical 50% ChainDamage)", false},             // Avenging Crash
        {0x02080001, "(Demon VS 30% add extra damamge)", true},                   // Destroyer
        {0x03010004, "(Demon VS 30% add extra damamge)", true},                   // Jumping Crash
        {0x03020004, "(Mutant VS 30% add extra damamge)", true},                  // Expansion
        {0x04010003, "(Normal VS 30% add extra damamge)", true},                  // Wind Arrow
        {0x04010004, "(Demon VS 30% add extra damamge)", true},                   // Perfect Aim
        {0x05010001, "(Normal.Mutant VS 30% add extra damamge)", true},           // Sword Blast
        {0x05020003, "(Mutant VS 30% add extra damamge)", true},                  // Piercing
        {0x05080002, "(Blocking rate of divine shiled 100% ChainDamage)", false}, // Godly Shield
        {0x06020002, "(Demon VS 30% add extra damamge)", true},                   // Twist Javelin
        {0x06040003, "(Undead VS 50% add extra damamge)", true},                  // Lightning javelin
        {0x06080001, "(Triumph 100% ChainDamage)", false},                        // Hell of Vahalla
        {0x10010001, "(Normal.Mutant VS 30% add extra damamge)", true},           // Stingger
        {0x20010001, "(Mutant VS 30% add extra damamge)", true},                  // Low kick
        {0x20020002, "(Normal VS 30% add extra damamge)", true},                  // Patriot
    };
    for (const Case& c : cases) {
        SkillRecord r = PlayerSkillList[1];
        r.dwCode = c.code;
        r.nLevel = 1;
        const Lines got = Build(r);
        // A line is marked as one kind or the other, and the mark of the other kind must be 0.
        const int mark = c.versus ? nVersusLine : nBonusLine;
        ASSERT_NE(mark, 0) << std::hex << c.code;
        EXPECT_EQ(c.versus ? nBonusLine : nVersusLine, 0) << std::hex << c.code;
        EXPECT_EQ(got[static_cast<size_t>(mark - 1)].first, c.line) << std::hex << c.code;
    }
    // The last case of the table left a versus mark behind, so the 0 expected here shows that a
    // build clears it.
    SkillRecord& shield = Shield(1);
    Build(shield);
    EXPECT_EQ(nVersusLine, 0);
    EXPECT_EQ(nBonusLine, 0);
}

TEST_F(SkillInfoTest, TheNormalAttackHasOneLineAndKeepsTheLastCount) {
    // Leaves a line count and a saved text behind, which the next build must not replace.
    Build(Shield(3));
    const int lines = nInfoLines;
    const std::string saved = szInfoLeftSaved;
    const Lines got = Build(PlayerSkillList[0]);
    EXPECT_EQ(got, (Lines{{"Default Attack", ""}}));
    EXPECT_EQ(nInfoLines, lines);
    EXPECT_EQ(szInfoLeftSaved, saved);
    // The height is 16 x lines + 16. One line gives 32, although nInfoLines still holds the count
    // of the earlier skill.
    EXPECT_EQ(SkillWindow::tooltipPanel.height, 32) << "placed for one line";
}

TEST_F(SkillInfoTest, AFrozenBuildChangesNothing) {
    Build(Shield(3));
    const std::string left = szInfoLeft;
    // Set only after the first build, so there is a text to keep. The second build still returns
    // 1, as Build expects, but does not write.
    bInfoFrozen = 1;
    Build(PlayerSkillList[2]);
    EXPECT_EQ(szInfoLeft, left);
}

TEST_F(SkillInfoTest, ItemRowsShowTheirOwnLines) {
    struct Case {
        uint32_t code;
        int level, seconds;
        Lines expected; // the lines after the description
    } cases[] = {
        {0x09010007, 0, 600, {{"Thời gian:", "600giây"}}},
        {0x09080002, 0, 0, {{"Thời gian:", "3600giây"}}},
        {0x0F010001, 0, 0, {{"Increase ", "100 weight"}, {"Increase: ", "15% mana  "}}},
    };
    for (const Case& c : cases) {
        // The template record is completed with its definition, which is looked up separately. The
        // code must exist in both tables, as the results are used without a check.
        SkillRecord r = *FindSkillTemplate(c.code);
        r.Def = *FindSkillDefinition(c.code);
        r.nLevel = c.level;
        // With 0 in the record, 0x09080002 still shows 3600 seconds, while 0x09010007 shows the
        // 600 given here.
        r.nDurationSec = c.seconds;
        const Lines got = Build(r, 1);
        EXPECT_EQ(got[0].first, r.Def.szName) << std::hex << c.code << ": a plain title";
        int first = 1;
        while (first < static_cast<int>(got.size()) && nInfoDescLine[first - 1] == first + 1)
            ++first;
        // Ends the test before the loop can read past the last line. Further lines after the
        // expected ones are allowed.
        ASSERT_GE(got.size(), static_cast<size_t>(first) + c.expected.size()) << Show(got);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(got[static_cast<size_t>(first) + i], c.expected[i]) << std::hex << c.code << "\n"
                                                                          << Show(got);
    }
}

TEST_F(SkillInfoTest, ADescriptionFieldFullToItsLastByteIsReadWithinIt) {
    SkillRecord& r = Shield(3);
    // Leaves no terminator inside the field, so the reader has to stop at the field's size.
    std::memset(r.Def.szDescription, 'x', sizeof r.Def.szDescription); // no terminator of its own
    Build(r);
    const Lines got = Columns();
    // The whole text, with its own terminator, must fit in the buffer, and the counted lines must
    // match those read back.
    EXPECT_LT(std::strlen(szInfoLeft), static_cast<size_t>(SKILL_INFO_SIZE));
    EXPECT_EQ(static_cast<int>(got.size()), nInfoLines);
}

TEST_F(SkillInfoTest, TheBoxStaysOnTheScreen) {
    // Without the flag the box goes up and to the left of the anchor. A start of 700 gives 608,
    // which is drawn back to 552 because the box is 224 wide and must end at 776. With the flag,
    // four lines are 80 high, so a top of 560 moves to 504.
    struct Case {
        int left, top, lines, flag, x, y;
    } cases[] = {
        {300, 400, 5, 0, 208, 304}, // 92 left, 16 x 5 + 16 up
        {50, 100, 10, 0, 0, 0},     // both at least 0
        {700, 500, 3, 0, 552, 436}, // the right edge moves in to end at 776
        {100, 560, 4, 1, 100, 504}, // the flag places it at the box, moved up to end at 584
        {10, 42, 6, 1, 10, 42},
    };
    for (const Case& c : cases) {
        // The same 49 by 46 size as the fixture's anchor.
        const int32_t box[4] = {c.left, c.top, c.left + 49, c.top + 46};
        EXPECT_EQ(SkillWindow::SetDescriptionBoxPos(box, c.lines, c.flag), 1);
        EXPECT_EQ(nInfoBoxX, c.x) << c.left << "," << c.top;
        EXPECT_EQ(nInfoBoxY, c.y) << c.left << "," << c.top;
    }
}

} // namespace
} // namespace skills_test
