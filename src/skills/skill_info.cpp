// The description text of a skill: title, description, weapon line, versus or bonus line, the
// current and next level's lines with their costs, and the raise price.
#include "skills/skill_info.h"

#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "items/item_windows.h"
#include "skills/skill_costs.h"
#include "skills/skill_services.h"
#include "skills/skill_values.h"
#include "units/unit.h"

#include <cstdio>
#include <cstring>

// Builds the text shown for one skill as two parallel '\r'-separated columns in global buffers,
// then places the box that holds it. BuildSkillInfo drives the work: an InfoColumns object appends
// line after line, while helpers add the item, weapon, versus, level and cost lines. Add returns
// line numbers, and these go into the global markers that let a drawer find special lines, with 0
// for none. Because the text, markers and icon row are shared globals, each build first clears
// what the previous one left. The finished columns are copied to the saved pair before
// SetDescriptionBoxPos sizes the box from the line count.
char szInfoLeft[SKILL_INFO_SIZE];
char szInfoRight[SKILL_INFO_SIZE];
char szInfoLeftSaved[SKILL_INFO_SIZE];
char szInfoRightSaved[SKILL_INFO_SIZE];
int32_t nInfoLines = 0;
int32_t nInfoDescLine[SKILL_INFO_DESC_MARKS] = {};
int32_t nWeaponLine = 0, nNextLevelLine = 0, nVersusLine = 0, nBonusLine = 0;
int32_t nWeaponIconKind[WEAPON_ICON_SLOTS] = {};
int32_t nWeaponIconCount = 0;
int32_t nWeaponIconX = 0, nWeaponIconY = 0;
int32_t bInfoFrozen = 0;
int32_t nInfoBoxX = 0, nInfoBoxY = 0;

// The position in this table is the icon number, so reordering entries changes which icon a kind
// gets: 0x02040000 sits at position 4 and yields icon 4. Position 0 stands for no icon and is
// skipped by the search.
const uint32_t WeaponIconKinds[WEAPON_ICON_KINDS] = {
    0,          0x01010000, 0x01040000, 0x01030000, 0x02040000, 0x01050000, 0x01070000,
    0x01020000, 0x01060000, 0x01080000, 0x010A0000, 0x01090000, 0x010B0000,
};

namespace {

// Takes a decoded code point, not raw bytes. All bounds are inclusive, and 0x303F is cut out of
// the middle of the second range as a narrow character.
bool IsWideCodePoint(uint32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

int SkillTextCharWidth(const char* text, int* bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int length = 1;
    uint32_t c = p[0];
    // The lead byte gives the sequence length, and the mask keeps only its payload bits. The tests
    // run from the highest value down, so each branch needs only a lower bound.
    if (c >= 0xF0 && c < 0xF8) {
        length = 4;
        c &= 0x07;
    } else if (c >= 0xE0) {
        length = 3;
        c &= 0x0F;
    } else if (c >= 0xC0) {
        length = 2;
        c &= 0x1F;
    } else {
        *bytes = 1; // ASCII, or a stray continuation byte taken alone
        return 1;
    }
    for (int i = 1; i < length; ++i) {
        // A terminating zero also fails this test, so a sequence cut off by the end of the string
        // never makes the loop read past it.
        if ((p[i] & 0xC0) != 0x80) { // cut short: take the lead byte alone
            *bytes = 1;
            return 1;
        }
        // Each continuation byte adds six bits. For E1 BA BF the value goes 0x1, 0x7A, 0x1EBF,
        // which is "ế": three bytes but one column.
        c = c << 6 | (p[i] & 0x3F);
    }
    *bytes = length;
    return IsWideCodePoint(c) ? 2 : 1;
}

namespace {

constexpr uint32_t SKILL_ELEMENTAL_SHOT = 0x04040001;

// The two columns being built, one right line for every left line. A line that would not fit in
// either column is left out whole, so the columns stay parallel and no character is cut.
class InfoColumns {
  public:
    // The object owns only the offsets and the line count; the text lives in the global buffers.
    // Creating one therefore wipes the current text, and two in use at once would overwrite each
    // other.
    InfoColumns() {
        szInfoLeft[0] = szInfoRight[0] = 0;
        left_ = right_ = 0;
    }
    // The line's number (from 1), or 0 when it was left out.
    int Add(const char* left, int leftBytes, const char* right) {
        const size_t rightBytes = std::strlen(right);
        // The 2 covers the '\r' and the closing zero. Both columns are tested before either is
        // written, so a refused line leaves the text, offsets and line count as they were.
        if (left_ + static_cast<size_t>(leftBytes) + 2 > SKILL_INFO_SIZE ||
            right_ + rightBytes + 2 > SKILL_INFO_SIZE)
            return 0;
        std::memcpy(szInfoLeft + left_, left, static_cast<size_t>(leftBytes));
        left_ += static_cast<size_t>(leftBytes);
        // The '\r' moves the offset on but the zero does not, so the next line overwrites the zero
        // and the buffer is a valid string after every call.
        szInfoLeft[left_++] = '\r';
        szInfoLeft[left_] = 0;
        std::memcpy(szInfoRight + right_, right, rightBytes);
        right_ += rightBytes;
        szInfoRight[right_++] = '\r';
        szInfoRight[right_] = 0;
        return ++lines_;
    }
    // For zero-terminated text. An empty right side still writes its '\r', which keeps line n of
    // one column beside line n of the other.
    int Add(const char* left, const char* right = "") {
        return Add(left, static_cast<int>(std::strlen(left)), right);
    }
    int Lines() const { return lines_; }

  private:
    // Offsets of the closing zero in each column, which is where the next line starts.
    size_t left_ = 0, right_ = 0;
    int lines_ = 0;
};

bool InList(uint32_t code, const uint32_t* codes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (codes[i] == code) return true;
    return false;
}
bool InRange(uint32_t code, uint32_t first, uint32_t last) {
    return code >= first && code <= last;
}

// Learned rows that show their name without the level.
bool TitleWithoutLevel(uint32_t code) {
    static const uint32_t Codes[] = {SKILL_ELEMENTAL_SHOT, 0x09010001, 0x09010002, 0x09010003, 0x09010010};
    return InList(code, Codes, sizeof Codes / sizeof Codes[0]);
}
// Unlearned item, force and special rows that show their name without the requirement.
bool PlainTitleWhenUnlearned(uint32_t code) {
    static const uint32_t Codes[] = {0x09010030, 0x09010040, 0x09010050, 0x09010060,
                                     0x09010070, 0x09040010, 0x09040011, 0x0F010020};
    return InRange(code, 0x09010004, 0x09010009) || InRange(code, 0x09020001, 0x09020006) ||
           InRange(code, 0x09040001, 0x09040009) || InRange(code, 0x09080001, 0x09080003) ||
           InRange(code, 0x0F010001, 0x0F010003) || InList(code, Codes, sizeof Codes / sizeof Codes[0]);
}

// The unit follows the number without a space, as in "3600giây".
void AddTimeLine(InfoColumns& out, int seconds) {
    char value[32];
    std::snprintf(value, sizeof value, "%d%s", seconds, "giây");
    out.Add("Thời gian:", value);
}

// The running item rows' own lines.
void AddItemRowLines(InfoColumns& out, const SkillRecord& record) {
    static const uint32_t Timed[] = {0x09010007, 0x09010008, 0x09010009, 0x09010030,
                                     0x09010040, 0x09010050, 0x09010060, 0x09010070};
    const uint32_t code = record.dwCode;
    // The listed codes take their time from the record, while the next two codes show a fixed
    // 3600. A code that matches no branch adds nothing.
    if (InList(code, Timed, sizeof Timed / sizeof Timed[0])) {
        AddTimeLine(out, record.nDurationSec);
    } else if (code == 0x09080002 || code == 0x09080003) {
        AddTimeLine(out, 3600);
    } else if (code == 0x0F010001) {
        out.Add("Increase ", "100 weight");
        out.Add("Increase: ", "15% mana  ");
    } else if (code == 0x0F010002) {
        out.Add("Increase: ", "60 weight");
        out.Add("Increase: ", "10% mana  ");
    } else if (code == 0x0F010003) {
        out.Add("Increase: ", "30 weight");
        out.Add("Increase: ", "5% mana  ");
    }
}

// The versus and bonus lines: monster kinds and effect words as the game stores them.
enum InfoMark : uint8_t { MARK_VERSUS, MARK_BONUS };
// In a bonus row `kinds` holds the effect's name and `word` stays null. In a versus row `format`
// and `end` are ignored, since the layout is fixed in AddVersusLine.
struct VersusRow {
    uint32_t code;
    InfoMark mark;
    const char* kinds; // versus: "Kind" or "Kind.Kind"
    int percent;
    const char* word;
    const char* format; // bonus: its own format with the word, percent, "%" and end
    const char* end;
};
constexpr const char* EXTRA = "add extra damamge)";
constexpr const char* CHAIN = "ChainDamage)";
constexpr VersusRow VersusRows[] = {
    {0x01010002, MARK_VERSUS, "Mutant.Mechanic", 50, EXTRA, nullptr, nullptr},
    {0x01020004, MARK_VERSUS, "Mechanic", 50, EXTRA, nullptr, nullptr},
    {0x01040004, MARK_VERSUS, "Mechanic", 50, EXTRA, nullptr, nullptr},
    {0x01040001, MARK_BONUS, "PhysicalAbsorb", 120, nullptr, "(%s %d%s %s", CHAIN},
    {0x01080001, MARK_VERSUS, "Mechanic", 30, EXTRA, nullptr, nullptr},
    {0x01080003, MARK_VERSUS, "Mechanic", 30, EXTRA, nullptr, nullptr},
    {0x02020002, MARK_VERSUS, "Demon", 40, EXTRA, nullptr, nullptr},
    {0x02040002, MARK_BONUS, "BrutalSwingCritical", 50, nullptr, "(%s %d%s %s", CHAIN},
    {0x02080001, MARK_VERSUS, "Demon", 30, EXTRA, nullptr, nullptr},
    {0x03010004, MARK_VERSUS, "Demon", 30, EXTRA, nullptr, nullptr},
    {0x03020004, MARK_VERSUS, "Mutant", 30, EXTRA, nullptr, nullptr},
    {0x04010003, MARK_VERSUS, "Normal", 30, EXTRA, nullptr, nullptr},
    {0x04010004, MARK_VERSUS, "Demon", 30, EXTRA, nullptr, nullptr},
    {0x05010001, MARK_VERSUS, "Normal.Mutant", 30, EXTRA, nullptr, nullptr},
    {0x05020003, MARK_VERSUS, "Mutant", 30, EXTRA, nullptr, nullptr},
    {0x05080002, MARK_BONUS, "Blocking rate of divine shiled", 100, nullptr, "(%s %d%s %s", CHAIN},
    {0x05100003, MARK_BONUS, "Grand Cross", 100, nullptr, "( %s Hit Rate %d%s transferred)", nullptr},
    {0x06020002, MARK_VERSUS, "Demon", 30, EXTRA, nullptr, nullptr},
    {0x06020004, MARK_VERSUS, "Mutant", 50, "add fire element damage)", nullptr, nullptr},
    {0x06040003, MARK_VERSUS, "Undead", 50, EXTRA, nullptr, nullptr},
    {0x06080001, MARK_BONUS, "Triumph", 100, nullptr, "(%s %d%s %s", CHAIN},
    {0x08100004, MARK_BONUS, "activates properties of Spirit Elemental", 100, nullptr, "(%s %d%s %s", ")"},
    {0x10010001, MARK_VERSUS, "Normal.Mutant", 30, EXTRA, nullptr, nullptr},
    {0x20010001, MARK_VERSUS, "Mutant", 30, EXTRA, nullptr, nullptr},
    {0x20020002, MARK_VERSUS, "Normal", 30, EXTRA, nullptr, nullptr},
};

// Adds at most one line, from the first row with this code. For 0x05100003, whose `end` is null,
// the three-argument form gives "( Grand Cross Hit Rate 100% transferred)". A row's format must
// take exactly the arguments its branch passes. With no match neither marker is written, so the
// caller has to zero both beforehand.
void AddVersusLine(InfoColumns& out, uint32_t code) {
    for (const VersusRow& row : VersusRows) {
        if (row.code != code) continue;
        char line[128];
        if (row.mark == MARK_VERSUS)
            std::snprintf(line, sizeof line, "(%s VS %d%s %s", row.kinds, row.percent, "%", row.word);
        else if (row.end)
            std::snprintf(line, sizeof line, row.format, row.kinds, row.percent, "%", row.end);
        else
            std::snprintf(line, sizeof line, row.format, row.kinds, row.percent, "%");
        // A line that did not fit returns 0, which the marker already reads as no line.
        const int number = out.Add(line);
        (row.mark == MARK_VERSUS ? nVersusLine : nBonusLine) = number;
        return;
    }
}

// An empty first slot means no weapon restriction, whatever the later slots hold; zeros after the
// first are just skipped. The icon count must be 0 on entry because icons are appended to it.
void AddWeaponLine(InfoColumns& out, const SkillDefinition& def) {
    if (!def.dwWeaponKinds[0]) return;
    nWeaponLine = out.Add("Chỉ sử dụng được với:");
    for (uint32_t kind : def.dwWeaponKinds) {
        if (!kind) continue;
        for (int icon = 1; icon < WEAPON_ICON_KINDS; ++icon)
            if (WeaponIconKinds[icon] == kind && nWeaponIconCount < WEAPON_ICON_SLOTS)
                nWeaponIconKind[nWeaponIconCount++] = icon;
    }
    // Kinds without a matching icon leave the heading standing alone, with no space reserved
    // beneath it.
    if (!nWeaponIconCount) return;
    nWeaponIconX = (SKILL_INFO_BOX_WIDTH - 18 * nWeaponIconCount) / 2;
    nWeaponIconY = 17 * nWeaponLine + 2;
    // Two blank lines keep the following text clear of the icons.
    out.Add("");
    out.Add("");
}

// One level block: the skill's own lines for level `nLevel` + k, then its costs.
void AddLevelBlock(InfoColumns& out, const SkillRecord& record, int k, int brief) {
    // k is 0 for the current level and 1 for the next, so a level 4 skill shows values for 4 and
    // then 5.
    const int shown = record.nLevel + k;
    SkillInfoLine lines[SKILL_INFO_LINES];
    const int count = BuildSkillValueLines(&record, shown, lines, SKILL_INFO_LINES);
    for (int i = 0; i < count; ++i)
        out.Add(lines[i].label, lines[i].value);
    if (brief) return;
    const SkillDefinition& def = record.Def;
    const SkillCostDiscounts discounts = CurrentSkillDiscounts();
    char value[64];
    if (def.lpManaTable) {
        const int m = SkillColumnAt(def.lpManaTable, shown);
        // Both reductions are taken from the full cost and rounded down separately, not chained.
        // With a cost of 55, manaPercent 10 and the companion, off is 5 + 11 = 16 and the line
        // reads "55(-16)": the full cost and the saving, not the net cost.
        int off = 0;
        if (discounts.manaPercent) off += m * discounts.manaPercent / 100;
        if (discounts.companion) off += m * 20 / 100;
        if (discounts.manaPercent || discounts.companion)
            std::snprintf(value, sizeof value, "%d(-%d)", m, off);
        else
            std::snprintf(value, sizeof value, "%d", m);
        out.Add("MP sử dụng:", value);
    }
    if (def.nStaminaBase) {
        // Level 1 costs the base alone. With base 10 and 2 per level, level 5 costs 10 + 4 * 2 =
        // 18. A base of 0 hides the line even if there is a per-level amount.
        const int s = def.nStaminaBase + (shown - 1) * def.nStaminaPerLevel;
        if (discounts.staminaPercent)
            std::snprintf(value, sizeof value, "%d(-%d)", s, s * discounts.staminaPercent / 100);
        else
            std::snprintf(value, sizeof value, "%d", s);
        out.Add("Stamina sử dụng:", value);
        if (k == 0) out.Add("");
    }
}

} // namespace

// Returns 1 on every path, including when it builds nothing. A null anchor still builds the text
// but leaves the box where it was.
int SkillWindow::BuildSkillInfo(SkillRecord* record, const int32_t* anchor, int brief) {
    if (bInfoFrozen || !record) return 1;
    // Must come after the frozen check, because constructing it empties the visible columns.
    InfoColumns out;
    std::memset(nInfoDescLine, 0, sizeof nInfoDescLine);
    nNextLevelLine = nWeaponLine = 0;
    std::memset(nWeaponIconKind, 0, sizeof nWeaponIconKind);
    nWeaponIconCount = 0;

    // The normal attack gets a single line and skips the copy to the saved columns, which keep the
    // last full build.
    if (record->dwCode == SKILL_CODE_NORMAL_ATTACK) {
        out.Add("Default Attack");
        SetDescriptionBoxPos(anchor, 1, 0);
        return 1;
    }

    const SkillDefinition& def = record->Def;
    const uint32_t code = record->dwCode;
    char line[160];
    if (record->nLevel >= 1) {
        if (TitleWithoutLevel(code))
            std::snprintf(line, sizeof line, "%s", def.szName);
        else
            std::snprintf(line, sizeof line, "%s LV:%d", def.szName, record->nLevel);
        out.Add(line);
        if (record->nLevel < SKILL_LEVEL_MAX && !brief) {
            // The requirement for the next raise grows by 2 per level held: with nReqLevel 10, a
            // level 3 skill shows 16. It is dropped at the top level, where no raise remains.
            std::snprintf(line, sizeof line, "(RequirLevel:%d)", def.nReqLevel + 2 * record->nLevel);
            out.Add(line);
        }
    } else {
        if (PlainTitleWhenUnlearned(code))
            std::snprintf(line, sizeof line, "%s", def.szName);
        else
            std::snprintf(line, sizeof line, "%s (Req. LVL:%d)", def.szName, def.nReqLevel);
        out.Add(line);
    }

    // The extra byte guarantees a terminator even when the description fills its whole array,
    // since wrapping runs until it meets a zero.
    char description[sizeof def.szDescription + 1];
    std::memcpy(description, def.szDescription, sizeof def.szDescription);
    description[sizeof def.szDescription] = 0;
    WrapSkillDescription(description, [&](const char* text, int bytes) {
        const int number = out.Add(text, bytes, "");
        if (number >= 2 && number - 2 < SKILL_INFO_DESC_MARKS) nInfoDescLine[number - 2] = number;
    });

    AddItemRowLines(out, *record);
    out.Add("");
    AddWeaponLine(out, def);
    // Reset here because AddVersusLine writes a marker only when it finds a row.
    nVersusLine = nBonusLine = 0;
    AddVersusLine(out, code);

    // An unlearned skill has no current block, so its full text goes straight to the next-level
    // block, showing level 1.
    if (record->nLevel >= 1) AddLevelBlock(out, *record, 0, brief);
    if (!brief && record->nLevel < SKILL_LEVEL_MAX) {
        nNextLevelLine = out.Add("Level kế tiếp");
        AddLevelBlock(out, *record, 1, brief);
    }

    // The price appears in brief text too, but not at the top level. Without PlayerInfo the fee is
    // worked out for player level 0, and tax is applied to the fee afterwards.
    if (bSkillTrainMode == 1 && record->nLevel < SKILL_LEVEL_MAX) {
        const int level = PlayerInfo ? PlayerInfo->level : 0;
        const int price = ShopWindow::PriceWithTax(SkillLevelFee(def.nListIndex, record->nLevel, level));
        std::snprintf(line, sizeof line, "%d", price);
        out.Add("Giá tiền:", line);
    }

    // Copied only once every line is in, so the saved pair matches nInfoLines, price line
    // included.
    std::memcpy(szInfoLeftSaved, szInfoLeft, sizeof szInfoLeft);
    std::memcpy(szInfoRightSaved, szInfoRight, sizeof szInfoRight);
    nInfoLines = out.Lines();
    SetDescriptionBoxPos(anchor, nInfoLines, brief);
    return 1;
}

// With flag set, the box's top left corner goes on the anchor; otherwise the box sits 92 pixels to
// the left with its bottom edge on the anchor. For anchor (400, 500) and 10 lines, the height is
// 176 and the corner is (308, 324), so the box ends at 500. A null anchor returns 0 and keeps the
// old placement.
int SkillWindow::SetDescriptionBoxPos(const int32_t* box, int lines, int flag) {
    if (!box) return 0;
    int x = flag ? box[0] : box[0] - 92;
    int y = flag ? box[1] : box[1] - SKILL_INFO_LINE_HEIGHT * lines - SKILL_INFO_LINE_HEIGHT;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // One line height more than the text needs, matching the extra line subtracted from y above.
    const int height = SKILL_INFO_LINE_HEIGHT * lines + SKILL_INFO_LINE_HEIGHT;
    // A box crossing the 800 by 600 area is pulled back to a margin, not to the edge itself: its
    // bottom lands on 584 and its right side on 776, which makes x 552.
    if (y + height > 600) y = 584 - height;
    if (x + SKILL_INFO_BOX_WIDTH > 800) x = 776 - SKILL_INFO_BOX_WIDTH;
    nInfoBoxX = x;
    nInfoBoxY = y;
    tooltipPanel.x = x;
    tooltipPanel.y = y;
    tooltipPanel.width = SKILL_INFO_BOX_WIDTH;
    tooltipPanel.height = height;
    return 1;
}
