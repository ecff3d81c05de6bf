// The item tooltip's rows that depend on the item's kind rather than on its values: mix names, boss
// marks and kill times, the fixed descriptions of event items, essences, stat stones, force orbs,
// premium items and scrolls; and the time a time-limited item has left.
#include "widgets/item_info_box.h"

#include "items/timed_item_list.h"
#include "messages/timed_items.h"
#include "world/play_rules.h"

#include <cstdio>
#include <cstring>

namespace UI {

namespace {

// Turns an item's code into fixed tooltip rows and, for codes with a lifetime, a countdown.
// AddHeaderLines tests the code, its upper 16 bits (the family) and the special kind one after
// another, and appends rows through AddPlainRow and AddRow, so the order of the tests is the order
// on screen. Most texts sit in tables whose positions are computed from the code, so table order
// and code order must stay in step. AddTimeLines asks GetItemLifetime for the lifetime and
// compares it with the server's time.
constexpr uint32_t DESCRIPTION = 0xFFF5F0DA, ORB_VALUE = 0xFFF0D796, TIME = 0xFF7DB4AF, BOSS = 0xFFFFF800,
                   RELIC = 0xFFA09C9D, MEMBER = 0xFF6EA5FA;

// Indexed by aging level minus 6: level 6 is the first name and level 14 the ninth.
const char* const MixNames[9] = {"Transparo Mix", "Murky Mix",  "Devine Mix", "Celesto Mix", "Mirage Mix",
                                 "Inferna Mix",   "Enigma Mix", "Bellum Mix", "Oredo Mix"};
const uint32_t BossItems[5] = {0x03050500, 0x03012E00, 0x02023200, 0x02022E00, 0x03013C00};

// Pairs a full item code with its text. The line feeds in the text become separate rows when
// AddText splits it.
struct CodeText {
    uint32_t code;
    const char* text;
};
const CodeText EventTexts[11] = {
    {0x080B0100, "Điểm Stats\nsẽ được thiết lập lại.\r "},
    {0x080B0200, "Điểm Skill\nsẽ được thiết lập lại.\r "},
    {0x080B0300, "Điểm Stats/Skill\nsẽ được thiết lập lại.\r "},
    {0x080B0400, "Hồi sinh tức thì \n hi bị chết\r "},
    {0x080B0500, "Trở nên bất tử.\nSức tấn công giảm đi 1/2\r "},
    {0x080B0600, "Tăng thêm 15% \ntỉ lệ ra đòn chí mạng.\r "},
    {0x080B0700, "Tăng thêm 15% \nkhả năng né đòn.\r "},
    {0x08111000, "Tăng thêm 8-15 Mana \nsử dụng trong aging.\r "},
    {0x08111100, "Tăng thêm 8-15 Máu \nsử dụng trong aging.\r "},
    {0x08113E00, "Tăng thêm 1 sức đánh cho Weapon \nsử dụng trong aging.\r "},
    {0x08113F00, "Tăng thêm 1% critical cho Weapon \nsử dụng trong aging.\r "},
};
// Position i belongs to code 0x03081400 + 0x100 * i, so the list runs from 0x03081400 to
// 0x03081E00. Inserting a name would shift every later one to the wrong code.
const char* const EssenceBosses[11] = {"Babel", "Valento", "Kelvezu", "Mokova",   "Fury",   "Devil Shy",
                                       "Tulla", "Draxos",  "Greedy",  "Yagditha", "Miranda"};
// The order serves two code ranges in AddHeaderLines: three codes in a row per stat for the lower
// grades, then one code per stat for the highest.
const char* const StoneStats[5] = {"Strenght", "Spirit", "Health", "Agility", "Talent"};

// Timed premium items.
const char* const PremiumDescriptions[7] = {"Bất tử trong một khoảng thời gian\r ",
                                            "Tỉ lệ đánh Critical\r ",
                                            "Tăng tỉ lệ né đòn\r ",
                                            "STM,HP,MP cho thành viên party\r ",
                                            "Hồi sinh tức thì.\r ",
                                            "Sức tấn công của toà tháp\r ",
                                            "Khi tấn công mục tiêu, sức đánh tăng thêm 20%\r "};
// Runs parallel to PremiumDescriptions; PremiumText reads both with the same index.
const char* const PremiumSecondLines[7] = {
    "Sức đánh giảm đi 1/2.\r ", "Tăng thêm 5%.\r ", "tăng thêm.\r ", "phục hồi đầy đủ.\r ", "\r ",
    "giảm đi 50%\r ",           "Cộng thêm.\r "};
// Positions 8..18; position 16 names no target.
const char* const PremiumTargets[11] = {
    "Mục tiêu: Fighter\r",  "Mục tiêu: Mechanician\r", "Mục tiêu: Pikeman\r",
    "Mục tiêu: Archer\r",   "Mục tiêu: Knight\r",      "Mục tiêu: Atalanta\r",
    "Mục tiêu: Magician\r", "Mục tiêu: Priestess\r",   nullptr,
    "Mục tiêu: Assassin\r", "Mục tiêu: Shaman\r"};
// For positions 5, 6 and 7, which share description 5 and differ in this last line.
const char* const PremiumElements[3] = {"Thuộc tính Lửa\r", "Thuộc tính Băng\r", "Thuộc tính Điện\r"};
// Three kinds of three durations each: entry q has kind q / 3 and duration q % 3. The codes jump
// from 0x1900 to 0x2A00, which is why they are listed and not computed.
const uint32_t PremiumPotions[9] = {0x1500, 0x1600, 0x1700, 0x1800, 0x1900, 0x2A00, 0x2B00, 0x2C00, 0x2D00};
const char* const PotionKinds[3] = {"Tăng máu trong khoảng thờ gian nhất định\r",
                                    "Tăng mana trong khoảng thờ gian nhất định\r",
                                    "Tăng Stamina trong khoảng thờ gian nhất định\r"};
const int PotionSeconds[3] = {3600, 10800, 86400};
constexpr int PREMIUM_EFFECT_SECONDS = 60;

// The time line with its seconds filled in.
std::string TimeLine(int seconds) {
    return FormatRow("Thời gian:%d giây\r", seconds);
}

// Takes a position from 0 to 18; a larger one would read past PremiumTargets. Positions 0 to 2
// have a description, a second line and the time, 3 and 4 no time. 5 to 7 share one description
// and add an element, 8 to 18 share another and add a target.
std::string PremiumText(int p) {
    if (p <= 2)
        return FormatRow("%s\n%s\n%s", PremiumDescriptions[p], PremiumSecondLines[p],
                         TimeLine(PREMIUM_EFFECT_SECONDS).c_str());
    if (p <= 4) return FormatRow("%s\n%s", PremiumDescriptions[p], PremiumSecondLines[p]);
    const int d = p <= 7 ? 5 : 6;
    // Position 9 reads PremiumTargets[1], the second target; position 16 reads entry 8, which is
    // null.
    const char* last = p <= 7 ? PremiumElements[p - 5] : PremiumTargets[p - 8];
    std::string text = FormatRow("%s\n%s\n%s", PremiumDescriptions[d], PremiumSecondLines[d],
                                 TimeLine(PREMIUM_EFFECT_SECONDS).c_str());
    // A null pointer must not be appended to a string, so position 16 ends with its time line.
    if (last) text += std::string("\n") + last;
    return text;
}

// Force orbs by position 0..11: power and duration (the first two tables share them), and the
// third table's durations.
const int OrbPower[12] = {2, 4, 7, 10, 15, 25, 40, 60, 80, 100, 120, 140};
// In seconds, one entry for each position, in step with OrbPower.
const int OrbDuration[12] = {500, 500, 500, 500, 700, 900, 1800, 2400, 3600, 3600, 3600, 3600};
// Read with the position in the third table, which has three codes, so 0 to 2 are the valid
// indexes.
const int ThirdOrbDuration[3] = {3600, 10800, 86400};

// Lifetimes of the time-limited codes the item list does not carry.
struct Lifetime {
    // The whole code, compared for equality; a code that differs in its low byte does not match.
    uint32_t code;
    int32_t seconds;
};
// All in seconds: a day is 86400, so five days are 432000 and a month counts as 30 days.
constexpr int32_t FIVE_DAYS = 432000, WEEK = 604800, MONTH = 2592000, TWO_WEEKS = 1209600, DAY = 86400,
                  HOUR = 3600, THREE_DAYS = 259200;
// Searched from the top by GetItemLifetime, and the first match wins, so a code entered twice
// would take the upper row's time. The rows may stand in any order otherwise.
const Lifetime Lifetimes[] = {
    {0x01014300, FIVE_DAYS},  {0x01014400, FIVE_DAYS},  {0x01014500, FIVE_DAYS}, {0x01024300, FIVE_DAYS},
    {0x01024400, FIVE_DAYS},  {0x01024500, FIVE_DAYS},  {0x01034300, FIVE_DAYS}, {0x01034400, FIVE_DAYS},
    {0x01034500, FIVE_DAYS},  {0x01044300, FIVE_DAYS},  {0x01044400, FIVE_DAYS}, {0x01044500, FIVE_DAYS},
    {0x01054300, FIVE_DAYS},  {0x01054400, FIVE_DAYS},  {0x01054500, FIVE_DAYS}, {0x01064300, FIVE_DAYS},
    {0x01064400, FIVE_DAYS},  {0x01064500, FIVE_DAYS},  {0x01074400, FIVE_DAYS}, {0x01074500, FIVE_DAYS},
    {0x01074600, FIVE_DAYS},  {0x01084300, FIVE_DAYS},  {0x01084400, FIVE_DAYS}, {0x01084500, FIVE_DAYS},
    {0x02016200, FIVE_DAYS},  {0x02016300, FIVE_DAYS},  {0x02016400, FIVE_DAYS}, {0x02056200, FIVE_DAYS},
    {0x02056300, FIVE_DAYS},  {0x02056400, FIVE_DAYS},  {0x02012F00, WEEK},      {0x02013100, WEEK},
    {0x02013300, WEEK},       {0x02013500, WEEK},       {0x02013700, WEEK},      {0x02013900, WEEK},
    {0x02013B00, WEEK},       {0x02013D00, WEEK},       {0x02022F00, WEEK},      {0x02052F00, WEEK},
    {0x02053100, WEEK},       {0x02053300, WEEK},       {0x02053500, WEEK},      {0x02053700, WEEK},
    {0x02053900, WEEK},       {0x02053B00, WEEK},       {0x02053D00, WEEK},      {0x02065200, WEEK},
    {0x02065400, WEEK},       {0x02066500, WEEK},       {0x02066700, WEEK},      {0x02066900, WEEK},
    {0x02066B00, WEEK},       {0x02066D00, WEEK},       {0x02066F00, WEEK},      {0x02075200, WEEK},
    {0x02075400, WEEK},       {0x02076500, WEEK},       {0x02076700, WEEK},      {0x02076900, WEEK},
    {0x02076B00, WEEK},       {0x02076D00, WEEK},       {0x02076F00, WEEK},      {0x03013100, WEEK},
    {0x03013400, WEEK},       {0x03013500, WEEK},       {0x03022F00, WEEK},      {0x03052C00, WEEK},
    {0x03052F00, WEEK},       {0x03053000, WEEK},       {0x03053100, WEEK},      {0x03053400, WEEK},
    {0x03053500, WEEK},       {0x03053600, WEEK},       {0x03053700, WEEK},      {0x03053800, WEEK},
    {0x08016600, WEEK},       {0x08016800, WEEK},       {0x08016900, WEEK},      {0x08016A00, WEEK},
    {0x02013000, MONTH},      {0x02013200, MONTH},      {0x02013400, MONTH},     {0x02013600, MONTH},
    {0x02013800, MONTH},      {0x02013A00, MONTH},      {0x02013C00, MONTH},     {0x02013E00, MONTH},
    {0x02014600, MONTH},      {0x02014700, MONTH},      {0x02023000, MONTH},     {0x02053000, MONTH},
    {0x02053200, MONTH},      {0x02053400, MONTH},      {0x02053600, MONTH},     {0x02053800, MONTH},
    {0x02053A00, MONTH},      {0x02053C00, MONTH},      {0x02053E00, MONTH},     {0x02054600, MONTH},
    {0x02054700, MONTH},      {0x02064600, MONTH},      {0x02064700, MONTH},     {0x02065300, MONTH},
    {0x02065500, MONTH},      {0x02066600, MONTH},      {0x02066800, MONTH},     {0x02066A00, MONTH},
    {0x02066C00, MONTH},      {0x02066E00, MONTH},      {0x02067000, MONTH},     {0x02074600, MONTH},
    {0x02074700, MONTH},      {0x02075300, MONTH},      {0x02075500, MONTH},     {0x02076600, MONTH},
    {0x02076800, MONTH},      {0x02076A00, MONTH},      {0x02076C00, MONTH},     {0x02076E00, MONTH},
    {0x02077000, MONTH},      {0x03023000, MONTH},      {0x08013200, MONTH},     {0x02014000, TWO_WEEKS},
    {0x02054000, TWO_WEEKS},  {0x03013600, TWO_WEEKS},  {0x03013700, TWO_WEEKS}, {0x03013800, TWO_WEEKS},
    {0x03013900, TWO_WEEKS},  {0x03013A00, TWO_WEEKS},  {0x03053200, TWO_WEEKS}, {0x03053300, TWO_WEEKS},
    {0x02023100, DAY},        {0x03013300, DAY},        {0x03023100, DAY},       {0x03052E00, DAY},
    {0x02023200, HOUR},       {0x03013200, HOUR},       {0x03023200, HOUR},      {0x03052D00, HOUR},
    {0x03013000, THREE_DAYS}, {0x03052B00, THREE_DAYS},
};

} // namespace

// Returns 1 in every case, a null item included, so the result does not tell whether rows were
// added. Each branch adds left and right texts together, which keeps the two columns level for
// Render.
int ItemInfoBox::AddHeaderLines(const sITEM* shown) {
    if (!shown) return 1;
    const sITEMINFO& a = shown->info;
    const uint32_t code = a.code, family = code & 0xFFFF0000u;

    // The range test guards the table: levels outside 6 to 14 would index MixNames out of bounds.
    // The empty right text keeps the columns equal.
    if (a.specialKind == 1 && a.agingLevel >= 6 && a.agingLevel <= 14) {
        AddText(0, MixNames[a.agingLevel - 6], 0xFFAAA0AA, 0);
        AddText(1, "", WHITE, 0);
    }
    for (uint32_t boss : BossItems)
        if (code == boss) AddPlainRow("Boss Item", 0xFF008080);
    // Added for every item, so there is a spacer under the name even when nothing below applies.
    AddRow(" ", WHITE, " ", WHITE);

    if (code == 0x07013200) {
        if (a.specialKind == 9) AddPlainRow("King Fury Item", BOSS);
        if (a.specialKind == 10) AddPlainRow("Lord Babel Item", BOSS);
        // For this code createdTime is shown as a number of minutes, while AddTimeLines uses the
        // same field as a start time. 0 and 1 print "Minute", 2 and more "Minutes".
        const uint32_t minutes = a.createdTime;
        AddPlainRow(FormatRow("Killed in %d Minute%s", static_cast<int>(minutes), minutes < 2 ? "" : "s"),
                    TIME);
    }
    if (family == 0x080B0000 || family == 0x08110000) {
        // Codes of these two families that are not in the table get no description.
        for (const CodeText& event : EventTexts)
            if (code == event.code) AddPlainRow(event.text, DESCRIPTION);
    }
    if (code == 0x0A020F00) AddPlainRow("Cuộn đúc tạo Relic Item từ boss", RELIC);
    if (family == 0x03080000) {
        for (int i = 0; i < 11; ++i)
            if (code == 0x03081400u + 0x100u * static_cast<uint32_t>(i))
                AddPlainRow(FormatRow("%s\n%s", "Tinh chất", EssenceBosses[i]), RELIC);
    }
    if (family == 0x080A0000) {
        const uint32_t index = code & 0xFFFF;
        // Position p stands for index 0x100 * (p + 1): 0x0100 is 0 and 0x1300 is 18, the last one
        // PremiumText accepts. The potions below start at 0x1500, so no code gets both texts.
        for (int p = 0; p < 19; ++p)
            if (index == 0x100u * static_cast<uint32_t>(p + 1)) AddPlainRow(PremiumText(p), WHITE);
        // Index 0x1900 is entry 4: kind 4 / 3 = 1, the mana text, and duration 4 % 3 = 1, 10800
        // seconds.
        for (int q = 0; q < 9; ++q)
            if (index == PremiumPotions[q])
                AddPlainRow(FormatRow("%s\n%s\n%s\n", PotionKinds[q / 3], "15% được tăng\r",
                                      TimeLine(PotionSeconds[q % 3]).c_str()),
                            WHITE);
    }
    if (family == 0x03130000) {
        // The second-lowest byte numbers the stone; the branches below also require the lowest
        // byte to be 0.
        const int index = static_cast<int>((code >> 8) & 0xFF);
        if ((code & 0xFF) == 0 && index >= 0x01 && index <= 0x0F) {
            const char* const grades[3] = {" + 5 ", " + 10 ", " + 15 "};
            // Three grades per stat: number 0x05 gives (5 - 1) / 3 = 1, Spirit, and (5 - 1) % 3 =
            // 1, +10.
            AddRow(StoneStats[(index - 1) / 3], DESCRIPTION, grades[(index - 1) % 3], DESCRIPTION);
        } else if ((code & 0xFF) == 0 && index >= 0x10 && index <= 0x14) {
            // One code per stat for +25, in the same stat order: 0x12 is entry 2, Health.
            AddRow(StoneStats[index - 0x10], DESCRIPTION, " + 25 ", DESCRIPTION);
        }
        const char* const names[3] = {"HP", "MP", "STM"};
        // These rows come from the item's own values and not from its code, so they appear for any
        // stone of the family; a value of 0 adds no row.
        for (int b = 0; b < 3; ++b)
            if (a.socketExtra[0][b])
                AddRow(names[b], DESCRIPTION, FormatRow("+ %d", a.socketExtra[0][b]), DESCRIPTION);
    }
    if (family == 0x03060000) {
        int table = 0;
        // The low 16 bits select the orb. A result of -1 fails both tests below, so an unknown orb
        // gets no rows, and table is read only together with a valid position.
        const int i = ForceOrbPosition(code & 0xFFFF, &table);
        if (i >= 0 && table < 2) {
            AddRow("AddedATKPOWER: \r", DESCRIPTION, FormatRow("%d", OrbPower[i]), ORB_VALUE);
            // The percentage starts at position 6: 6 to 9 show 10%, 10 shows 15% and 11 shows 20%.
            if (i >= 6)
                AddRow("AddATKPOWER%: \r", DESCRIPTION, i <= 9 ? "10%" : i == 10 ? "15%" : "20%", ORB_VALUE);
            AddRow("Duration: \r", DESCRIPTION, FormatRow("%d%s", OrbDuration[i], "giây"), ORB_VALUE);
        } else if (i >= 0) {
            // Orbs of the third table share one percentage and have no flat power row; only the
            // duration depends on the position.
            AddRow("AddATKPOWER%: \r", DESCRIPTION, "15%", ORB_VALUE);
            AddRow("Duration: \r", DESCRIPTION, FormatRow("%d%s", ThirdOrbDuration[i], "giây"), ORB_VALUE);
        }
    }
    if (code == 0x06010100) AddPlainRow("Quay về Zorodive\r", DESCRIPTION);
    if (code == 0x06010200) AddPlainRow("Quay về Navisko\r", DESCRIPTION);
    if (code == 0x06010400) AddPlainRow("Quay về Pillai\r ", DESCRIPTION);
    if (code == 0x06010500) {
        AddPlainRow("Dịch chuyển tức thời tới thành viên của Clan\r", DESCRIPTION);
        // The clan member's name follows the scroll's name inside the same 32-byte field.
        // Mend: a name that fills the field leaves no room for it, and a member name is read only
        // up to the field's end, not past it.
        const size_t nameLength = strnlen(a.name, sizeof a.name);
        // Needs the name, its terminator and at least one more byte inside the field. With a
        // 10-byte name in 32 bytes the member's name starts at byte 11 and has up to 21 bytes.
        if (nameLength + 1 < sizeof a.name) {
            const char* member = a.name + nameLength + 1;
            const size_t memberLength = strnlen(member, sizeof a.name - nameLength - 1);
            // Built with an explicit length, because a member name that reaches the end of the
            // field has no terminator there.
            if (memberLength) AddPlainRow(std::string(member, memberLength), MEMBER);
        }
    }
    return 1;
}

// Returns 1 when time rows were added and 0 for a null item or a code without a lifetime; in that
// case the rows are left untouched.
int ItemInfoBox::AddTimeLines(const sITEM* shown) {
    if (!shown) return 0;
    const sITEMINFO& a = shown->info;
    const int32_t lifetime = GetItemLifetime(static_cast<int32_t>(a.code));
    if (!lifetime) return 0;
    AddBlankRow();
    // Tested before the subtraction below, which is unsigned and so cannot show a time that has
    // run out as negative.
    if (IsTimedItemExpired(&a)) {
        // The right column takes its text whole, so the line feed in it makes no extra row and the
        // columns stay level.
        AddRow("Hết hạn", TIME, "\n ", WHITE);
        return 1;
    }
    // Unsigned: a start time in the future shows more than the lifetime, and a past end the expiry
    // test has not reported yet wraps to a great many hours.
    const uint32_t left =
        static_cast<uint32_t>(lifetime) + a.createdTime - static_cast<uint32_t>(GetServerTime());
    // Hours are not turned into days: a full five-day lifetime reads 120:00:00, and 90061 seconds
    // read 25:01:01.
    AddRow(FormatRow("%s: %02d:%02d:%02d", "Duration: \r", static_cast<int>(left / 3600),
                     static_cast<int>(left / 60 % 60), static_cast<int>(left % 60)),
           TIME, "\n ", WHITE);
    return 1;
}

} // namespace UI

// Asks the timed item list first, then the table, then one code range; the first source that knows
// the code decides. 0 means no lifetime, and AddTimeLines adds nothing for it.
int32_t GetItemLifetime(int32_t code) {
    if (IsTimeLimitedItem(code)) return GetItemTimeLimit(code);
    for (const UI::Lifetime& row : UI::Lifetimes)
        if (static_cast<int32_t>(row.code) == code) return row.seconds;
    // Twenty codes in steps of 0x100, both ends included, share five days. Codes between the
    // steps, such as 0x03050601, do not match.
    for (uint32_t c = 0x03050600; c <= 0x03051900; c += 0x100)
        if (static_cast<int32_t>(c) == code) return UI::FIVE_DAYS;
    return 0;
}
