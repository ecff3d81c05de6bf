/*
 * Keeps the player's status panel: it spends, takes back and resets stat points, rewards
 * level-ups, sums timed bonuses and turns the player record into texts. Stat changes go straight
 * into PlayerInfo and are followed by Recompute, so the derived values follow the new stats. Main
 * works out what the pointer is over and watches the level, LButtonDown acts on the point buttons,
 * and DrawText composes the texts anew before it draws them. These steps meet in CharStatusState,
 * which holds the click history, the bonuses, the colours and the last rewarded level. Init has to
 * run before a new character's first Main, because a rewarded level of 0 is what restarts the
 * level watch.
 */
#include "interface/char_status.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/clan_record.h"
#include "clan/clan_services.h"
#include "effects/objects/effect_services.h"
#include "engine/draw_2d.h"
#include "gamedata/job_table.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/message_box.h"
#include "interface/progress_services.h"
#include "items/item_services.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "gamedata/unit_info.h"
#include "world/experience.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int32_t CharStatusWindow::isOpen = 0;
int32_t CharStatusWindow::inputFocus = 0;
int32_t CharStatusWindow::pressed = 0;
sCHAR_STATUS_STATE CharStatusState = {};
// One text per box of TextBoxes, under the same index; an empty text means that nothing is drawn
// there.
char CharStatusTexts[STATUS_TEXT_BOXES][32] = {};
// Each stone adds 50 to the weight limit in RecalcWeightLimit.
int16_t GravityStoneCount = 0;

// The first five buttons add to stats 1 to 5 in StatField's order, the sixth takes the newest
// spending back. Button numbers are index + 1, so that 0 can mean no button.
const sSTATUS_BOX StatusPointButtons[6] = {{566, 432, 583, 449}, {566, 453, 583, 469}, {566, 473, 583, 488},
                                           {566, 492, 583, 508}, {566, 512, 583, 529}, {566, 532, 583, 549}};
// Main stores index + 1 of the area under the pointer in infoHover, 0 for none.
const sSTATUS_BOX StatusInfoAreas[5] = {{185, 445, 216, 475},
                                        {185, 482, 216, 512},
                                        {185, 519, 216, 550},
                                        {251, 445, 281, 475},
                                        {251, 482, 281, 512}};

namespace {

constexpr uint32_t DAMAGE_BLINK_SKILL = 0x06080003;
constexpr int KEY_B = 0x42;
constexpr int KEY_C = 0x43;

using sBOX = sSTATUS_BOX;
// The order is that of the box numbers in ComposeCharStatusTexts: moving an entry moves the value
// shown there. DrawText centres between left and right and starts at top.
const sBOX TextBoxes[STATUS_TEXT_BOXES] = {
    {75, 444, 160, 454},  {75, 465, 160, 479},  {75, 505, 128, 504},  {75, 545, 160, 549},
    {75, 565, 160, 574},  {391, 431, 482, 440}, {391, 456, 482, 466}, {391, 481, 482, 490},
    {585, 435, 632, 444}, {585, 456, 632, 464}, {585, 475, 632, 485}, {585, 495, 632, 504},
    {585, 515, 632, 524}, {220, 459, 248, 468}, {289, 458, 315, 469}, {220, 496, 248, 469},
    {289, 496, 315, 505}, {220, 533, 248, 543}, {710, 456, 769, 464}, {710, 475, 769, 484},
    {710, 496, 769, 504}, {710, 516, 769, 524}, {710, 535, 769, 545}, {585, 534, 632, 544},
};
const sBOX* const PointButtons = StatusPointButtons;
const sBOX* const InfoAreas = StatusInfoAreas;

// All four edges belong to the box, so {566, 432, 583, 449} is 18 by 18 pixels.
bool Inside(const sBOX& b, int x, int y) {
    return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

// Stats are numbered from 1 because 0 marks an empty history slot. Other numbers give null, which
// callers do not test: they must pass 1 to 5.
int32_t* StatField(smUNITINFO* info, int stat) {
    switch (stat) {
    case 1:
        return &info->strength;
    case 2:
        return &info->spirit;
    case 3:
        return &info->talent;
    case 4:
        return &info->agility;
    case 5:
        return &info->health;
    default:
        return nullptr;
    }
}

// Returns a reference, so that callers can add and subtract in the record itself.
int32_t& FreePoints(smUNITINFO* info) {
    return info->questCode; // a player's free stat points
}

void Recompute() {
    InventoryWindow::RecalcCharacterStats(0);
}

// Shifts the five entries down by one and puts the new stat last. The oldest entry drops out, so
// at most the last five spendings can be taken back.
void PushHistory(int stat) {
    int32_t* h = CharStatusState.history;
    std::memmove(h, h + 1, 4 * sizeof *h);
    h[4] = stat;
}

// The newest spent stat and its history slot, -1 when none.
int NewestHistory() {
    // Undoing zeroes slots from the top, so the newest entry is the highest non-zero slot, not
    // always slot 4. After spending on 1, 3 and 5 and one undo the slots are 0 0 1 3 0, and the
    // next undo finds slot 3.
    for (int i = 4; i >= 0; --i)
        if (CharStatusState.history[i]) return i;
    return -1;
}

// The points only move between a stat and the free points, so their total stays the same. The
// caller checks that enough free points are there.
void SpendPoints(smUNITINFO* info, int button, int points) {
    if (button >= 1 && button <= 5) {
        *StatField(info, button) += points;
        FreePoints(info) -= points;
        PushHistory(button);
        Recompute();
    } else if (button == 6) {
        const int slot = NewestHistory();
        if (slot < 0) return;
        *StatField(info, CharStatusState.history[slot]) -= points;
        FreePoints(info) += points;
        CharStatusState.history[slot] = 0;
        Recompute();
    }
}

int PointButtonAt(int x, int y) {
    for (int i = 0; i < 6; ++i)
        if (Inside(PointButtons[i], x, y)) return i + 1;
    return 0;
}

// Each of the three flags adds 1, giving 0 to 3. The bonus goes into the displayed stats only; the
// record is not changed here.
int QuestStatBonus() {
    return !!(QuestRewardFlags & 0x2) + !!(QuestRewardFlags & 0x200) + !!(QuestRewardFlags & 0x400);
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
void SetText(int box, const char* form, ...) __attribute__((format(printf, 2, 3)));
void SetText(int box, const char* form, ...) {
    va_list args;
    va_start(args, form);
    // Texts are cut at 31 characters plus the terminator. Names are passed as arguments of "%s",
    // so a percent sign in one is not read as a format.
    std::vsnprintf(CharStatusTexts[box], sizeof CharStatusTexts[box], form, args);
    va_end(args);
}

} // namespace

// Row level - 2 holds the keys, so level 6 reads row 4. A null ends the row, and levels outside 2
// to 10 have no row.
const char* const* LevelMessageKeys(int level) {
    static const char* const Keys[9][3] = {{"*Level_Message2-1", "*Level_Message2-2", nullptr},
                                           {"*Level_Message3", nullptr, nullptr},
                                           {"*Level_Message4", nullptr, nullptr},
                                           {"*Level_Message5", nullptr, nullptr},
                                           {"*Level_Message6-1", "*Level_Message6-2", nullptr},
                                           {"*Level_Message7", nullptr, nullptr},
                                           {"*Level_Message8", nullptr, nullptr},
                                           {"*Level_Message9-1", "*Level_Message9-2", nullptr},
                                           {"*Level_Message10-1", "*Level_Message10-2", nullptr}};
    if (level < 2 || level > 10) return nullptr;
    return Keys[level - 2];
}

// From level 80 the value is shown in whole millions, with the remainder dropped: 1234567890123
// becomes "1,234,567M" and 999999 becomes "0M". The result is snprintf's, the full length even
// when the text was cut.
int FormatStatusExp(int level, int64_t exp, char* out, int size) {
    if (!out || size <= 0) return 0;
    if (level < 80) return std::snprintf(out, size, "%d", static_cast<int>(static_cast<uint32_t>(exp)));
    int64_t millions = exp / 1000000;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(millions));
    char grouped[48];
    int n = 0;
    const int len = static_cast<int>(std::strlen(digits));
    for (int i = 0; i < len; ++i) {
        // A comma goes in where a multiple of three digits is left: with 7 digits before i = 1 and
        // i = 4. The test for the minus sign keeps "-123" from becoming "-,123".
        if (i && (len - i) % 3 == 0 && digits[i - 1] != '-') grouped[n++] = ',';
        grouped[n++] = digits[i];
    }
    grouped[n] = 0;
    return std::snprintf(out, size, "%sM", grouped);
}

// The unit changes at level 80 from points to millions. GetNextLevelExp switches at the same
// level, so the two values can be compared.
int CharStatusWindow::GetExp() {
    if (!PlayerInfo) return 0;
    const int64_t exp = GetCharExp(PlayerInfo);
    return static_cast<int>(PlayerInfo->level < 80 ? static_cast<uint32_t>(exp) : exp / 1000000);
}

int CharStatusWindow::GetNextLevelExp() {
    if (!PlayerInfo) return 0;
    const int64_t exp = GetLevelExp(PlayerInfo->level);
    return static_cast<int>(PlayerInfo->level < 80 ? static_cast<uint32_t>(exp) : exp / 1000000);
}

// Puts all five stats back to the class's starting values and returns the difference as free
// points. With flag 0 a confirmWord of 1 refuses the reset with message 17; any other flag skips
// that test and leaves skillResetOffer as it is.
int CharStatusWindow::ResetStats(int flag) {
    smUNITINFO* info = PlayerInfo;
    if (!info) return 0;
    if (flag == 0) {
        if (info->confirmWord == 1) {
            MessageBoxState.skillResetOffer = 0;
            MessageBoxWindow::ShowMessage(17);
            return 0;
        }
        MessageBoxState.skillResetOffer = 1;
    }
    MessageBoxWindow::ShowMessage(15);
    const int32_t* start = StartingStatsOf(info->classCode);
    if (!start) return 1;
    // The total is taken before any stat is overwritten. If it is 150 and the starting stats sum
    // to 99, 51 points become free.
    const int total =
        FreePoints(info) + info->strength + info->spirit + info->talent + info->agility + info->health;
    for (int stat = 1; stat <= 5; ++stat)
        *StatField(info, stat) = start[stat - 1];
    FreePoints(info) = total - (start[0] + start[1] + start[2] + start[3] + start[4]);
    info->confirmWord = 1;
    Recompute();
    return 1;
}

// Resets a single stat without asking confirmWord. A stat of 50 that starts at 20 gives back 30
// points, so 3 free points become 33.
int CharStatusWindow::ResetOneStat(int stat) {
    smUNITINFO* info = PlayerInfo;
    if (!info || stat < 1 || stat > 5) return 0;
    MessageBoxWindow::ShowMessage(15);
    const int32_t* start = StartingStatsOf(info->classCode);
    if (!start) return 1;
    const int total =
        FreePoints(info) + info->strength + info->spirit + info->talent + info->agility + info->health;
    *StatField(info, stat) = start[stat - 1];
    PlayInterfaceSound(25, 400);
    if (PlayerUnit) StartEffectObject(PlayerUnit->pX, PlayerUnit->pY, PlayerUnit->pZ, 5001, 0);
    // The stats are summed again here, now with the reset one, so the old total less this sum is
    // what is free.
    FreePoints(info) = total - (info->strength + info->spirit + info->talent + info->agility + info->health);
    info->confirmWord = 1;
    Recompute();
    return 1;
}

// Levels up to this one count as rewarded already; OnLevelUp acts only above it.
void CharStatusWindow::StartLevelWatch(int level) {
    CharStatusState.levelRewarded = level;
}

int CharStatusWindow::RecalcWeightLimit() {
    smUNITINFO* info = PlayerInfo;
    if (!info) return 0;
    // Mend: the recomputation sets the limit again without the stones, so run after this one it
    // undid every stone the player used: it runs first, so that the stones' limit stands.
    Recompute();
    // The sum is cut to a whole number once, at the end. Strength 100, health 51 and level 40 give
    // 200 + 76.5 + 120 + 60 = 456, and two stones raise that to 556.
    int limit = static_cast<int>(2 * info->strength + 1.5 * info->health + 3 * info->level + 60);
    if (GravityStoneCount > 0) limit += 50 * GravityStoneCount;
    info->weightLimit = static_cast<int16_t>(limit);
    info->confirmWord = 1; // the stats changed
    return 1;
}

// Does nothing until the level passes levelRewarded, so it can be called on every step.
int CharStatusWindow::OnLevelUp() {
    smUNITINFO* info = PlayerInfo;
    if (!info || info->level <= CharStatusState.levelRewarded) return 0;
    const int level = info->level;
    Recompute();
    // Reaching 60 from 59 gives one point of each kind, reaching 12 from 11 only one of the first.
    if (level % 2 == 0 && level > 9) ++SkillWindow::freePoints[0];
    if (level % 2 == 0 && level > 59) ++SkillWindow::freePoints[1];
    const int gained = level - CharStatusState.levelRewarded;
    // Flag 0x80 counts only together with 0x40. With both set, going from 89 to 90 gives 3 + 2 + 5
    // = 10 free points.
    if (QuestRewardFlags & 0x40) {
        if ((QuestRewardFlags & 0x80) && level > 89) FreePoints(info) += 3;
        if (level > 79) FreePoints(info) += 2;
    }
    FreePoints(info) += 5 * gained;
    // Stored before the function ends, so the next call sees this level as rewarded and does not
    // pay it again.
    CharStatusState.levelRewarded = level;
    // The maxima are read after the recomputation above, so the refill uses what it left in the
    // record.
    SetPlayerLife(info->lifeMax);
    SetPlayerMana(info->manaMax);
    SetPlayerStamina(info->staminaMax);
    Recompute();
    if (GuidePet::on) {
        if (const char* const* keys = LevelMessageKeys(level))
            for (int i = 0; i < 3 && keys[i]; ++i)
                GuidePet::Queue(keys[i]);
    }
    ShowLevelUpGuide();
    return 1;
}

// Builds the sums from zero on each call, so a bonus that has ended leaves no trace in them.
int CharStatusWindow::UpdateBonuses() {
    sCHAR_STATUS_STATE& s = CharStatusState;
    s.damageMinSum = s.damageMaxSum = 0;
    s.absorbSum = s.attackRatingSum = s.defenceSum = 0;
    bool expired = false;
    for (sSTAT_BONUS& b : s.bonuses) {
        // An end time of 0 marks a free slot; clearing an expired entry makes its slot free again.
        if (!b.endTime) continue;
        // The signed difference still works when the 32-bit clock wraps around. A bonus ending at
        // 5000 runs at 4999 (-1) and is over at 5000 (0).
        if (static_cast<int32_t>(GameClock - static_cast<uint32_t>(b.endTime)) >= 0) {
            b = {};
            expired = true;
            continue;
        }
        s.damageMinSum += b.damageMin;
        s.damageMaxSum += b.damageMax;
        if (PlayerInfo) {
            // The percentages are taken of the record's plain attack, not of the sum so far, so
            // bonuses do not multiply each other.
            s.damageMinSum += b.damageMinPercent * PlayerInfo->attackMin / 100;
            s.damageMaxSum += b.damageMaxPercent * PlayerInfo->attackMax / 100;
        }
        s.absorbSum += b.absorb;
        s.attackRatingSum += b.attackRating;
        s.defenceSum += b.defence;
    }
    // Values of 2 and above come from the blinking in Main and are kept while there is no damage
    // bonus; a damage bonus sets 1.
    s.colours[1] = (s.damageMinSum || s.damageMaxSum) ? 1 : s.colours[1] >= 2 ? s.colours[1] : 0;
    s.colours[2] = s.defenceSum < 0 ? 1 : 0;
    s.colours[3] = s.absorbSum < 0 ? 1 : 0;
    if (expired) Recompute();
    return 1;
}

int ComposeCharStatusTexts() {
    // Clearing first leaves every box that gets no value below empty, such as the free points at
    // 0.
    std::memset(CharStatusTexts, 0, sizeof CharStatusTexts);
    const smUNITINFO* info = PlayerInfo;
    if (!info) return 0;
    // Must come before the sums in s are read, or the panel would show bonuses that have run out.
    CharStatusWindow::UpdateBonuses();
    const sCHAR_STATUS_STATE& s = CharStatusState;
    const int q = QuestStatBonus();
    const int32_t* boost = StatBonusDisplay.stats;
    if (PlayerClassTitle[0]) {
        SetText(0, "%s", PlayerClassTitle);
    } else if (const sJOB_DATA* job = GetJobData(info->classCode, info->classTier)) {
        SetText(0, "%s", job->displayName ? job->displayName : "");
    }
    SetText(1, "%s", info->szName);
    SetText(2, "%d", info->level);
    FormatStatusExp(info->level, GetCharExp(info), CharStatusTexts[3], sizeof CharStatusTexts[3]);
    FormatStatusExp(info->level, GetLevelExp(info->level), CharStatusTexts[4], sizeof CharStatusTexts[4]);
    // The same share, taken of the current life, is added to both numbers: 500/800 with 10 percent
    // shows 550/850.
    const int lifeShare = StatBonusDisplay.lifePercent ? info->life * StatBonusDisplay.lifePercent / 100 : 0;
    SetText(5, "%d/%d", info->life + lifeShare, info->lifeMax + lifeShare);
    SetText(6, "%d/%d", info->mana, info->manaMax);
    SetText(7, "%d/%d", info->stamina, info->staminaMax);
    SetText(8, "%d", HardTrainingStrength(boost[0] + info->strength + q));
    SetText(9, "%d", HardTrainingSpirit(boost[1] + info->spirit + q));
    SetText(10, "%d", boost[2] + info->talent + q);
    SetText(11, "%d", HardTrainingAgility(boost[3] + info->agility + q));
    SetText(12, "%d", boost[4] + info->health + q);
    // Boxes 13 to 17 show these entries of the resist array in this order; entry 1 is not shown.
    static const int ResistOrder[5] = {0, 5, 2, 4, 3};
    for (int i = 0; i < 5; ++i)
        SetText(13 + i, "%d", info->resist[ResistOrder[i]]);
    SetText(18, "%d", s.attackRatingSum + info->attackRating);
    // The running skills' additions are kept beside the record (the recomputation leaves the
    // record's damage and absorption plain): the panel adds them.
    int low = s.damageMinSum + info->attackMin + StatBonusDisplay.attackBonus[0];
    int high = s.damageMaxSum + info->attackMax + StatBonusDisplay.attackBonus[1];
    SetText(19, "%d-%d", low < 0 ? 0 : low, high < 0 ? 0 : high);
    SetText(20, "%d", s.defenceSum + info->defence);
    SetText(21, "%d", s.absorbSum + StatBonusDisplay.absorbBonus + info->absorb);
    SetText(22, "%d", info->moveSpeed);
    if (info->questCode > 0) SetText(23, "%d", info->questCode);
    return 1;
}

int CharStatusWindow::Init() {
    RegisterCharStatusImages();
    std::memset(CharStatusState.colours, 0, sizeof CharStatusState.colours);
    CharStatusState.levelRewarded = 0; // a new game's character starts the level watch afresh
    return LoadCharStatusTextures();
}

// Gives null unless the player holds one of the three clan positions, so a name left in cldata is
// not drawn for others.
const char* StatusClanName() {
    const int pos = cldata.myPos;
    if (pos != CLAN_POS_MEMBER && pos != CLAN_POS_CHIEF && pos != CLAN_POS_SUB_CHIEF) return nullptr;
    return cldata.name;
}

int CharStatusWindow::DrawText() {
    // The texts are composed before isOpen is tested, so bonuses also run out while the panel is
    // closed.
    if (!ComposeCharStatusTexts() || !isOpen) return 1;
    const int slide = WindowSlideOffsets[0].offset;
    ID3DXFont* font = InterfaceFonts[INTERFACE_FONT_NORMAL];
    for (int box = 0; box < STATUS_TEXT_BOXES; ++box) {
        const char* text = CharStatusTexts[box];
        if (!text[0]) continue;
        const sBOX& b = TextBoxes[box];
        // At a slide of 256 the text stands at its layout place; a smaller slide moves it down by
        // the difference.
        DrawFontText(font, CenterTextX(b.left, b.right, text), b.top - slide + 256, text, -1, 0xFFFFFF);
    }
    if (const char* clan = StatusClanName()) {
        const sBOX& b = TextBoxes[1];
        const int x = CenterTextX(b.left, b.right, clan), y = b.top - slide + 256 + 20;
        DrawFontText(font, x, y, clan, -1, 0xFFFFFF);
        // The mark stands just before the centred name.
        if (cldata.markImage16) DrawClippedImage(x - 18, y, cldata.markImage16, 0, 0, 16, 16, 1);
    }
    return 1;
}

int CharStatusWindow::Main() {
    sCHAR_STATUS_STATE& s = CharStatusState;
    // Mend: the hover read the frame's unmoved pointer, so in a window larger than 800 x 600 the
    // status window's point buttons, its value hints and the chat frame's tabs answered at their
    // 800 x 600 places, not where the panel is drawn at the window's bottom. The interface's step
    // runs with the pointer moved into that layout.
    const int x = MousePosX, y = MousePosY;
    // Closing the panel ends the chance to take points back: the history is empty when it opens
    // again.
    if (!isOpen) std::memset(s.history, 0, sizeof s.history);
    s.buttonHover = s.infoHover = 0;
    if (isOpen) {
        for (int i = 0; i < 5; ++i)
            if (Inside(InfoAreas[i], x, y)) s.infoHover = i + 1;
        s.buttonHover = PointButtonAt(x, y);
    }
    CharStatusChatHover(x, y);
    UpdateChatThumb();
    if (SkillWindow::IsSkillRunning(DAMAGE_BLINK_SKILL)) {
        // The blink changes every 71 steps while the skill runs, from 0 to 1 first and then
        // between 2 and 1. The colour stays as it was until the first change.
        if (++s.blinkSteps >= 71) {
            s.blinkSteps = 0;
            s.blink = s.blink == 1 ? 2 : 1;
        }
        s.colours[1] = s.blink == 1 ? 3 : s.blink == 2 ? 2 : s.colours[1];
    } else {
        s.blink = s.blinkSteps = 0;
    }
    // The level watch starts at the level the character came in with (a loaded record's level is
    // no level-up); from then on each level above it is rewarded once.
    if (PlayerInfo && PlayerInfo->level > 0) {
        // On a character's first step this makes both levels equal, so the OnLevelUp that follows
        // gives nothing.
        if (!s.levelRewarded) s.levelRewarded = PlayerInfo->level;
        OnLevelUp();
    }
    return 1;
}

int CharStatusWindow::Close() {
    return 1;
}

int CharStatusWindow::KeyDown() {
    if (!KeyPressedOnce(KEY_C)) return 1;
    // The window manager closes the windows that give way to this one; the panel itself is
    // turned on or off by its caller.
    isOpen = !isOpen;
    InterfaceMainBar::OpenWindow(0, 0, 0);
    GuidePet::Say("*CarStatus", 3);
    if (isOpen) {
        // The effect and sound 0 belong to the first opening only; Init does not clear the flag,
        // so a new character does not bring them back.
        if (!CharStatusState.firstOpenDone) {
            CharStatusState.firstOpenDone = 1;
            StartScreenEffect(0, 350);
            PlayInterfaceSound(0, 400);
        } else {
            PlayInterfaceSound(21, 400);
        }
    }
    return 1;
}

int CharStatusWindow::LButtonDown(int x, int y) {
    // The chat frame and its scroll thumb get the click first, even while the panel is closed.
    if (CharStatusChatClick(x, y, 0) || PressChatThumb(x, y)) return 1;
    if (!isOpen) return 1;
    if (x >= 252 && x <= 268 && y >= 566 && y <= 582) {
        isOpen = 0;
        return 1;
    }
    smUNITINFO* info = PlayerInfo;
    if (!info) return 1;
    const int button = PointButtonAt(x, y);
    pressed = 1;
    if (!button) return 1;
    if (KeyDownTable[KEY_B] && FreePoints(info) > 9) SpendPoints(info, button, 9);
    if (FreePoints(info) >= 1) SpendPoints(info, button, 1);
    return 1;
}

int CharStatusWindow::LButtonUp(int, int) {
    pressed = 0;
    // Releasing the button ends a drag of the chat thumb wherever the pointer is.
    CharStatusState.thumbDragging = 0;
    return 1;
}
int CharStatusWindow::RButtonDown(int x, int y) {
    // The last argument tells the chat frame which button was pressed: 1 for the right, 0 for the
    // left.
    CharStatusChatClick(x, y, 1);
    return 1;
}
int CharStatusWindow::RButtonUp(int, int) {
    return 1;
}
