// The server's castle messages as the siege window takes them (the castle menu, the scores, the
// siege clock and result, the treasury answer, the movie) and the buffs the castle grants: the
// owner clan's castle option, the Zezovuro crowns and the castle items.
#include "clan/castle/siege_window.h"

#include "clan/castle/notice_board.h"
#include "clan/castle_tax.h"
#include "clan/clan_mark_cache.h"
#include "clan/clan_services.h"
#include "interface/help_box.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "net/message_reader.h"
#include "messages/skill_requests.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
#include "skills/skill_tables.h"
#include "sound/game_sound.h"
#include "world/video_rect.h"

#include <cstring>

namespace {

constexpr uint32_t CROWN_CODES[3] = {0x0F010001, 0x0F010002, 0x0F010003};
constexpr int CASTLE_BUFF_SECONDS = 60;
constexpr int MESSAGE_SAME_ITEM_RUNS = 57;

struct CastleItem {
    uint32_t code;
    int seconds;
};
// Castle items 1..20 by kind; kinds 4 and 5 carry no buff.
constexpr CastleItem CastleItems[21] = {
    {0, 0},           {0x09020001, 30}, {0x09020002, 30}, {0x09020003, 30}, {0, 0},
    {0, 0},           {0x09020004, 60}, {0x09020005, 60}, {0x09020006, 60}, {0x09040001, 60},
    {0x09040002, 60}, {0x09040003, 60}, {0x09040004, 60}, {0x09040005, 60}, {0x09040006, 60},
    {0x09040007, 60}, {0x09040008, 60}, {0x09080004, 30}, {0x09040009, 60}, {0x09040010, 60},
    {0x09040011, 60},
};

// The running record of a castle buff: the code's skill record with the given duration; false
// when no record has the code (nothing is started then).
bool MakeBuff(uint32_t code, int seconds, SkillRecord& out) {
    const SkillRecord* row = FindSkillTemplate(code);
    if (!row) return false;
    out = *row;
    out.nDurationSec = seconds;
    return true;
}

void RemoveAll(const uint32_t (&codes)[3]) {
    for (uint32_t code : codes)
        SkillWindow::RemoveRunningSkill(code);
}

// One of three exclusive buffs: nothing while it runs, else the others go and it starts.
void SwitchBuff(const uint32_t (&codes)[3], uint32_t code) {
    if (SkillWindow::IsSkillRunning(code)) return;
    RemoveAll(codes);
    SkillRecord buff;
    if (MakeBuff(code, CASTLE_BUFF_SECONDS, buff)) AddRunningSkill(&buff);
    InventoryWindow::RecalcCharacterStats(0);
}

// The title as the window holds it: at most 63 bytes, never cut inside a UTF-8 character.
void KeepTitle(char (&out)[SIEGE_MOVIE_TITLE_SIZE], const char* title) {
    size_t length = title ? std::strlen(title) : 0;
    if (length >= sizeof out) {
        length = sizeof out - 1;
        while (length > 0 && (static_cast<unsigned char>(title[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length) std::memcpy(out, title, length);
    out[length] = 0;
}

// Mend: the server's text was opened as it came, so a drive, a root or a ".." had the movie
// player open any file of the machine. A movie plays only from the game's movie folder: a
// relative path that starts with that folder and never climbs out of it.
bool IsMovieFolderPath(const char* file) {
    constexpr char FOLDER[] = "movie";
    constexpr size_t FOLDER_LENGTH = sizeof FOLDER - 1;
    if (!file || std::strchr(file, ':')) return false;
    const size_t length = std::strlen(file);
    if (length <= FOLDER_LENGTH + 1 || length >= 256) return false;
    for (size_t i = 0; i < FOLDER_LENGTH; ++i)
        if ((file[i] | 0x20) != FOLDER[i]) return false;
    if (file[FOLDER_LENGTH] != '\\' && file[FOLDER_LENGTH] != '/') return false;
    // Every part after the folder: not empty, not "." or "..".
    const char* part = file + FOLDER_LENGTH + 1;
    while (true) {
        size_t n = std::strcspn(part, "\\/");
        if (n == 0 || (n == 1 && part[0] == '.') || (n == 2 && part[0] == '.' && part[1] == '.'))
            return false;
        if (!part[n]) return true;
        part += n + 1;
    }
}

void PaidOut(int paid) {
    AddMoney(paid);
    PlayInterfaceSound(CASTLE_BOX_SOUND, CASTLE_BOX_SOUND_VOLUME);
}

} // namespace

int SiegeWindow::OpenCastleMenu(const void* message, int size) {
    const MessageReader m(message, size);
    // The fields read end with the option: a shorter message opens nothing.
    if (!m.Fits(0, offsetof(sCASTLE_SETTINGS_MESSAGE, spent)) || !IsPlayerOfCastleOwner()) return 1;
    SendSiegeRequestEx(0, 0, 1);
    CastleSettings.option = m.Int32(offsetof(sCASTLE_SETTINGS_MESSAGE, option));
    for (int k = 0; k < CASTLE_SOLDIER_KINDS; ++k)
        CastleSettings.soldierCounts[k] =
            m.Byte(static_cast<int>(offsetof(sCASTLE_SETTINGS_MESSAGE, soldiers)) + k);
    for (int j = 0; j < CASTLE_TOWER_SLOTS; ++j) {
        CastleSettings.towers[j].selected = j == 0 ? 1 : 0;
        CastleSettings.towers[j].kind =
            m.Int16(static_cast<int>(offsetof(sCASTLE_SETTINGS_MESSAGE, towers)) + 2 * j);
    }
    LoadMenuImages();
    const int tax = m.Int32(offsetof(sCASTLE_SETTINGS_MESSAGE, tax));
    menu.knobX = 22 * tax + 94;
    menu.taxArrowX = 22 * CastleTax::GetPercent() + 86;
    menu.chosenTax = tax;
    menu.menuOpen = 1;
    menu.menuPage = 1;
    return 1;
}

int SiegeWindow::SetSiegeScores(const void* message, int size) {
    const MessageReader m(message, size);
    // Each field is read only where the message holds it; what it lacks stays as it was.
    for (int r = 0; r < SIEGE_SCORE_ROWS; ++r) {
        const int codeAt = static_cast<int>(offsetof(sCASTLE_SCORES_MESSAGE, clanCodes)) + 4 * r,
                  scoreAt = static_cast<int>(offsetof(sCASTLE_SCORES_MESSAGE, damage)) + 4 * r;
        if (!m.Fits(codeAt, 4) || !m.Fits(scoreAt, 4)) break;
        const int32_t code = m.Int32(codeAt), score = m.Int32(scoreAt);
        if (!code || !score) continue;
        SiegeScoreRow& row = scores[r];
        row.clanCode = code;
        row.score = score;
        constexpr int TOTAL_AT = offsetof(sCASTLE_SCORES_MESSAGE, total);
        if (m.Fits(TOTAL_AT, 4)) hud.totalScore = m.Int32(TOTAL_AT);
        row.active = 1;
        row.markSlot = GetClanMarkSlot(code);
        if (row.markSlot >= 0 && row.markSlot < CLAN_INFO_COUNT) {
            const ClanInfoEntry& entry = ClanInfo[row.markSlot];
            std::memcpy(row.clanName, entry.record.name, sizeof row.clanName);
            row.clanName[sizeof row.clanName - 1] = 0;
            row.markImage = entry.image16;
        }
    }
    constexpr int TOWERS_AT = offsetof(sCASTLE_SCORES_MESSAGE, towerCounts);
    for (int i = 0; i < 4; ++i)
        if (m.Fits(TOWERS_AT + i, 1)) hud.towerCounts[i] = static_cast<int8_t>(m.Byte(TOWERS_AT + i));
    return 1;
}

int SiegeWindow::SetSiegeTime(int seconds) {
    if (seconds == 0) return ResetSiegeScores();
    hud.hours = seconds / 3600;
    hud.minutes = seconds / 60 - 60 * hud.hours;
    hud.seconds = seconds % 60;
    if (castle.totalSeconds > 0) {
        hud.hudOn = 1;
        hud.hudIdle = 0;
    } else {
        hud.hudOn = 0;
        hud.startX = 0;
    }
    return 1;
}

int SiegeWindow::ResetSiegeScores() {
    hud.hours = hud.minutes = hud.seconds = 0;
    for (SiegeScoreRow& row : scores)
        row.active = row.score = row.markSlot = row.clanCode = 0;
    std::memset(hud.towerCounts, 0, sizeof hud.towerCounts);
    hud.hudIdle = SIEGE_HUD_IDLE_STEPS;
    return 1;
}

int SiegeWindow::ShowSiegeResult() {
    hud.hudOn = 0;
    ResetSiegeScores();
    // The result is told in a box of the castle teleport's type that offers no travel (help_box.cpp).
    if (HelpBoxWindow::OpenBox(20, 50, 45, 9, 10, 0x7D000F80,
                               IsPlayerOfCastleOwner() ? "image\\Dovarada\\help\\CastleWin.sin"
                                                       : "image\\Dovarada\\help\\CastleLose.sin"))
        HelpBoxState.castleTravel = 0;
    return 1;
}

int OnSiegeMoneyAnswer(int left, int paid) {
    sCASTLE_TREASURY& t = SiegeWindow::treasury;
    if (SiegeWindow::menu.menuOpen) {
        if (left) t.treasury = t.treasuryLeft = left;
        if (paid) {
            PaidOut(paid);
            t.treasury = t.treasuryLeft = left;
        }
        return 1;
    }
    // Otherwise the answer is the notice board's reward.
    return ClanNoticeBoard::OnMoneyAnswer(left, paid);
}

int SiegeWindow::ApplyOwnerBuff(int value) {
    ownerBuffTimer = 0;
    if (!IsPlayerOfCastleOwner()) {
        RemoveAll(CastleOptionBuffCodes);
        return 1;
    }
    if (value >= 1 && value <= 3) {
        SwitchBuff(CastleOptionBuffCodes, CastleOptionBuffCodes[value - 1]);
        return 1;
    }
    // A notice without an option (the castle set to none) takes the option buffs away.
    RemoveAll(CastleOptionBuffCodes);
    InventoryWindow::RecalcCharacterStats(0);
    return 1;
}

int SetZezovuroCrown(int rank) {
    if (rank == 0)
        RemoveAll(CROWN_CODES);
    else if (rank >= 1 && rank <= 3)
        SwitchBuff(CROWN_CODES, CROWN_CODES[rank - 1]);
    return 1;
}

int SiegeWindow::UseCastleItem(int kind) {
    const CastleItem item = kind >= 1 && kind <= 20 ? CastleItems[kind] : CastleItem{0, 0};
    if (item.code && SkillWindow::IsSkillRunning(item.code)) {
        MessageBoxWindow::ShowMessage(MESSAGE_SAME_ITEM_RUNS);
        castleItemUsed = 0;
        return 1;
    }
    castleItemUsed = 1;
    SkillRecord buff;
    if (item.code && MakeBuff(item.code, item.seconds, buff)) {
        AddRunningSkill(&buff);
        StopConflictingSkills(&buff);
    }
    return 1;
}

int SiegeWindow::OpenMovieWindow(const char* file, const char* title) {
    if (!IsMovieFolderPath(file)) return 1;
    KeepTitle(movie.movieTitle, title);
    movie.movieOpen = 1;
    movie.interval = 150;
    PlayVideoInRect(file, 42, 100, 307, 260, movie.interval);
    return 1;
}
