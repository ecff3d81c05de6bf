// The siege window's state, its step and clicks, the castle menu's settings message and the
// message boxes' castle purchases and withdrawal.
#include "clan/castle/siege_window.h"

#include "base/input_state.h"
#include "base/shell_state.h"
#include "clan/castle/siege_images.h"
#include "clan/castle_tax.h"
#include "clan/clan_record.h"
#include "d3d9.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "gamedata/clan_code.h"
#include "gamedata/unit_info.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "messages/game_save.h"
#include "messages/skill_requests.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/video_rect.h"

#include <cstdio>
#include <cstring>

CastleSiegeStatus& SiegeWindow::castle = KnownSiege;
CastleSiegeStatus SiegeWindow::previous = {};
// No castle field's data fills the door band and castle line: they stay zero (none).
sCASTLE_PLACE& SiegeWindow::place = KnownCastlePlace;
DWORD SiegeWindow::deadline[2] = {};
int32_t SiegeWindow::value[2] = {};
int32_t SiegeWindow::counters[2] = {};
int32_t SiegeWindow::crystalsUsed[SIEGE_CRYSTAL_KINDS] = {};
uint8_t SiegeDataBlock[SIEGE_DATA_SIZE] = {};

sCASTLE_SETTINGS CastleSettings = {};
sCASTLE_MENU SiegeWindow::menu = {};
sCASTLE_TREASURY SiegeWindow::treasury = {};
SiegeScoreRow SiegeWindow::scores[SIEGE_SCORE_ROWS] = {};
sSIEGE_HUD SiegeWindow::hud = {};
sSIEGE_MOVIE SiegeWindow::movie = {};
int32_t SiegeWindow::ownerBuffTimer = 0;
int32_t castleItemUsed = 0;

namespace siege_images {

IDirect3DTexture9* Menu[MENU_IMAGE_COUNT] = {};
const char* const MenuFiles[MENU_IMAGE_COUNT] = {
    "war_tax.bmp",
    "war_menu.bmp",
    "war_button.bmp",
    "war_box.bmp",
    "war_soldier_text.bmp",
    "war_tower_text.bmp",
    "war_button_ok01_.bmp",
    "war_ice01.bmp",
    "war_ele01.bmp",
    "war_fire01.bmp",
    "war_ice.bmp",
    "war_ele.bmp",
    "war_fire.bmp",
    "war_soldier_ricaM_01.bmp",
    "war_soldier_ricaY_01.bmp",
    "war_soldier_bress_01.bmp",
    "war_soldier_ricaM.bmp",
    "war_soldier_ricaY.bmp",
    "war_soldier_bress.bmp",
    "war_hp.bmp",
    "war_attack.bmp",
    "war_eva.bmp",
    "war_button_creat.bmp",
    "war_tax_button_defense.bmp",
    "war_button_ok.bmp",
    "war_button_cancel.bmp",
    "war_castle_outa.bmp",
    "war_castle_outb.bmp",
    "war_castle_ina.bmp",
    "war_castle_inb.bmp",
    "war_castle_inc.bmp",
    "war_castle_ind.bmp",
    "war_arrow01.bmp",
    "war_arrow02.bmp",
    "war_tax_graph.bmp",
};

int32_t StartImage = -1;
IDirect3DTexture9* Tower = nullptr;
int32_t FrameTiles[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
IDirect3DTexture9* MovieBoxes[3] = {};
IDirect3DTexture9* IntervalButtons[3] = {};
IDirect3DTexture9* IntervalChosen[3] = {};
IDirect3DTexture9* MovieLabels[3] = {};

void LoadHudImages() {
    if (StartImage < 0) {
        StartImage = RegisterImage("image\\Zezovuro\\T_Start_278_65.tga", nullptr, 0, 0, 0, 1);
        LoadPendingTextures();
    }
    if (!Tower) Tower = LoadImageTexture("image\\Dovarada\\Siege\\Tower_image.bmp");
}

void LoadMovieImages() {
    char path[96];
    bool registered = false;
    for (int n = 1; n <= 8; ++n) {
        if (FrameTiles[n - 1] >= 0) continue;
        std::snprintf(path, sizeof path, "Image\\DovArada\\Player\\ha_B%d.tga", n);
        FrameTiles[n - 1] = RegisterImage(path, nullptr, 0, 0, 0, 1);
        registered = true;
    }
    if (registered) LoadPendingTextures();
    for (int n = 1; n <= 3; ++n) {
        const struct {
            IDirect3DTexture9** slot;
            const char* pattern;
        } files[] = {{&MovieBoxes[n - 1], "Image\\DovArada\\Player\\habox_0%d.bmp"},
                     {&IntervalButtons[n - 1], "Image\\DovArada\\Player\\ha_S%d_.bmp"},
                     {&IntervalChosen[n - 1], "Image\\DovArada\\Player\\ha_S%d.bmp"},
                     {&MovieLabels[n - 1], "Image\\DovArada\\Player\\ha0%d.bmp"}};
        for (const auto& f : files) {
            if (*f.slot) continue;
            std::snprintf(path, sizeof path, f.pattern, n);
            *f.slot = LoadImageTexture(path);
        }
    }
}

} // namespace siege_images

namespace {

using namespace siege_images;

constexpr int SOLDIER_PRICES[CASTLE_SOLDIER_KINDS] = {50000, 100000, 300000};
constexpr const char* ELEMENT_NAMES[3] = {"ICE", "LIGHTING", "FIRE"};

constexpr int KNOB_MIN = 96, KNOB_MAX = 314, KNOB_DRAG_LIMIT = 315;
constexpr int KNOB_CLOSED = 83;
constexpr int AMOUNT_BOX_WITHDRAW = 15, AMOUNT_BOX_SOLDIERS = 16, CONFIRM_BOX_ELEMENT = 36;
constexpr int MESSAGE_NOT_ENOUGH_GOLD = 3, MESSAGE_NO_TAX = 60;
constexpr int MOVIE_INTERVALS[3] = {0, 150, 300};

struct Rect {
    int x, y, w, h;
    bool Holds(int px, int py) const { return x < px && px < x + w && y < py && py < y + h; }
};
constexpr Rect PAGE_SWITCH = {99, 339, 68, 23};
constexpr Rect OK_RECT = {214, 339, 48, 23};
constexpr Rect CANCEL_RECT = {267, 339, 48, 23};
constexpr Rect WITHDRAW_RECT = {270, 306, 48, 23};
constexpr Rect TOWERS_TAB = {147, 91, 49, 11};
constexpr Rect SOLDIERS_TAB = {246, 91, 49, 11};
constexpr Rect MOVIE_CLOSE = {270, 363, 48, 23};

Rect TopIconHit(int k) {
    return {106 + 84 * k, 164, 30, 30};
}
Rect BottomIcon(int k) {
    return {106 + 84 * k, 286, 30, 30};
}
Rect TowerSlot(int j) {
    return {78 + 40 * j, 115, 51, 22};
}
Rect IntervalButton(int k) {
    return {140 + 34 * k, 359, 32, 32};
}

bool IsChief() {
    return cldata.myPos == CLAN_POS_CHIEF;
}

int PlayerGold() {
    return PlayerInfo ? PlayerInfo->money : 0;
}

void BoxSound() {
    PlayInterfaceSound(CASTLE_BOX_SOUND, CASTLE_BOX_SOUND_VOLUME);
}

void HoverMenu(int x, int y) {
    sCASTLE_MENU& m = SiegeWindow::menu;
    if (m.menuPage == 1) {
        m.sliderHover = x >= 97 && x <= 313 && y > 153 && y < 169 ? 1 : 0;
        if (OK_RECT.Holds(x, y))
            m.buttonHover = 2;
        else if (CANCEL_RECT.Holds(x, y))
            m.buttonHover = 3;
        else if (WITHDRAW_RECT.Holds(x, y))
            m.buttonHover = 4;
        else
            m.buttonHover = PAGE_SWITCH.Holds(x, y) ? 7 : 0;
    } else if (m.menuPage == 2) {
        const Rect buttons[] = {OK_RECT, CANCEL_RECT, WITHDRAW_RECT, TOWERS_TAB, SOLDIERS_TAB};
        m.buttonHover = PAGE_SWITCH.Holds(x, y) ? 8 : 0;
        for (int i = 0; i < 5; ++i)
            if (buttons[i].Holds(x, y)) {
                m.buttonHover = i + 2;
                break;
            }
        m.iconHover = 0;
        for (int k = 0; k < 3 && !m.iconHover; ++k) {
            if (TopIconHit(k).Holds(x, y))
                m.iconHover = k + 1;
            else if (BottomIcon(k).Holds(x, y))
                m.iconHover = k + 4;
        }
        m.slotHover = 0;
        for (int j = 0; j < CASTLE_TOWER_SLOTS; ++j)
            if (TowerSlot(j).Holds(x, y)) {
                m.slotHover = j + 1;
                break;
            }
    }
    if (m.sliderDrag) {
        if (m.knobX < KNOB_MIN) {
            m.knobX = KNOB_MIN;
            m.sliderDrag = 0;
        } else if (m.knobX > KNOB_DRAG_LIMIT) {
            m.knobX = KNOB_MAX;
            m.sliderDrag = 0;
        } else {
            m.knobX = x;
        }
    }
}

// The chief's clicks on the menu: the tax knob, the tower slots and the defence icons.
void ChiefClick(int x, int y) {
    sCASTLE_MENU& m = SiegeWindow::menu;
    if (m.sliderHover) {
        if (m.knobX - 16 < x && x < m.knobX + 32 && y > 137 && y < 185)
            m.sliderDrag = 1;
        else
            m.knobX = x;
    }
    if (const int s = m.slotHover; s >= 1 && s <= CASTLE_TOWER_SLOTS)
        for (int j = 0; j < CASTLE_TOWER_SLOTS; ++j)
            CastleSettings.towers[j].selected = j + 1 == s ? s : 0;
    const int h = m.iconHover;
    if (h >= 4 && h <= 6) CastleSettings.option = h - 3;
    if (h < 1 || h > 3) return;
    if (m.soldierTab == 1) {
        m.soldierKindPending = h;
        if (CastleSettings.soldierCounts[h - 1] < CASTLE_SOLDIER_MAX)
            MessageBoxWindow::OpenAmountBox(AMOUNT_BOX_SOLDIERS);
        return;
    }
    sCASTLE_TOWER* tower = SelectedCastleTower();
    if (!tower) return;
    m.elementPending = h;
    // A slot that has an element changes it for nothing; the first element is bought.
    if (tower->kind)
        tower->kind = h;
    else
        MessageBoxWindow::OpenConfirmBox(CONFIRM_BOX_ELEMENT, ELEMENT_NAMES[h - 1]);
}

void MenuButtonClick() {
    sCASTLE_MENU& m = SiegeWindow::menu;
    switch (m.buttonHover) {
    case 2:
        if (!IsChief()) break;
        SiegeWindow::SendCastleSettings();
        SiegeWindow::CloseMenu();
        break;
    case 3:
        SiegeWindow::CloseMenu();
        break;
    case 4:
        if (!IsChief() || m.menuPage != 1) break;
        if (SiegeWindow::treasury.treasury > 0)
            MessageBoxWindow::OpenAmountBox(AMOUNT_BOX_WITHDRAW);
        else
            MessageBoxWindow::ShowMessage(MESSAGE_NO_TAX);
        break;
    case 5:
        m.soldierTab = 0;
        break;
    case 6:
        m.soldierTab = 1;
        break;
    case 7:
        m.menuPage = 2;
        break;
    case 8:
        m.menuPage = 1;
        break;
    default:
        break;
    }
}

} // namespace

int SiegeWindow::Init() {
    // Mend: the interface's images are registered anew for each game, and the HUD and the movie
    // window kept the numbers of the last game's registry, which then named other pictures or
    // none: they register theirs again on their first use in the new game.
    siege_images::StartImage = -1;
    for (int32_t& tile : siege_images::FrameTiles)
        tile = -1;
    return 1;
}
int SiegeWindow::Close() {
    return 1;
}
int SiegeWindow::KeyDown() {
    return 1;
}
int SiegeWindow::RButtonDown(int, int) {
    return 1;
}
int SiegeWindow::RButtonUp(int, int) {
    return 1;
}

int SiegeWindow::Main() {
    if (ownerBuffTimer < OWNER_BUFF_STOPPED) {
        if (ownerBuffTimer > OWNER_BUFF_STEPS) {
            for (uint32_t code :
                 {CastleOptionBuffCodes[1], CastleOptionBuffCodes[2], CastleOptionBuffCodes[0]})
                SkillWindow::RemoveRunningSkill(code);
            ownerBuffTimer = OWNER_BUFF_STOPPED;
        } else {
            ++ownerBuffTimer;
        }
    }
    const int x = MousePosX, y = MousePosY;
    if (menu.menuOpen) HoverMenu(x, y);
    if (hud.hudOn && ++hud.hudIdle > SIEGE_HUD_IDLE_STEPS) {
        hud.hudOn = 0;
        ResetSiegeScores();
    }
    if (movie.movieOpen) {
        movie.movieHover = MOVIE_CLOSE.Holds(x, y) ? 4 : 0;
        for (int k = 0; k < 3; ++k)
            if (IntervalButton(k).Holds(x, y)) movie.movieHover = k + 1;
    }
    return 1;
}

int SiegeWindow::LButtonDown(int x, int y) {
    if (menu.menuOpen) {
        if (IsChief()) ChiefClick(x, y);
        MenuButtonClick();
    }
    if (movie.movieOpen) {
        if (movie.movieHover >= 1 && movie.movieHover <= 3) {
            movie.interval = MOVIE_INTERVALS[movie.movieHover - 1];
            SetVideoDrawInterval(movie.interval);
        } else if (movie.movieHover == 4) {
            movie.movieOpen = 0;
            StopVideo();
        }
    }
    return 1;
}

int SiegeWindow::LButtonUp(int, int) {
    if (!menu.menuOpen) return 1;
    menu.sliderDrag = 0;
    // Mend: the knob follows the mouse for a step before it snaps back to the bar, and a drag let
    // go in that step left it off the bar: the menu then showed and sent a tax outside 0..10.
    if (menu.knobX < KNOB_MIN) menu.knobX = KNOB_MIN;
    if (menu.knobX > KNOB_DRAG_LIMIT) menu.knobX = KNOB_MAX;
    return 1;
}

int SiegeWindow::LoadMenuImages() {
    char path[96];
    for (int i = 0; i < MENU_IMAGE_COUNT; ++i) {
        if (Menu[i]) continue;
        std::snprintf(path, sizeof path, "image\\Dovarada\\Siege\\%s", MenuFiles[i]);
        Menu[i] = LoadImageTexture(path);
    }
    return 1;
}

int SiegeWindow::ReleaseImages() {
    for (IDirect3DTexture9*& t : Menu)
        ReleaseObject(&t);
    for (IDirect3DTexture9** group : {MovieBoxes, IntervalButtons, IntervalChosen, MovieLabels})
        for (int n = 0; n < 3; ++n)
            ReleaseObject(&group[n]);
    ReleaseObject(&Tower);
    return 1;
}

int SiegeWindow::CloseMenu() {
    menu.menuOpen = 0;
    menu.menuPage = 0;
    menu.soldierTab = 0;
    menu.knobX = KNOB_CLOSED;
    menu.taxArrowX = KNOB_CLOSED;
    return 1;
}

int SiegeWindow::SendCastleSettings() {
    sCASTLE_SETTINGS_MESSAGE m{};
    m.tax = menu.chosenTax;
    static_assert(CASTLE_TOWER_SLOTS == CASTLE_SETTINGS_TOWERS &&
                  CASTLE_SOLDIER_KINDS == CASTLE_SETTINGS_SOLDIER_KINDS);
    for (int i = 0; i < CASTLE_TOWER_SLOTS; ++i)
        m.towers[i] = static_cast<int16_t>(CastleSettings.towers[i].kind);
    std::memcpy(m.soldiers, CastleSettings.soldierCounts, CASTLE_SOLDIER_KINDS);
    m.option = CastleSettings.option;
    m.spent = treasury.spent;
    // The net layer writes the head: size, code, 0 and the menu's kind.
    const int sent = ::SendCastleSettings(&m, 0);
    SaveGame();
    return sent ? 1 : 0;
}

int SiegeWindow::SoldierPrice(int kind) {
    return kind >= 1 && kind <= CASTLE_SOLDIER_KINDS ? SOLDIER_PRICES[kind - 1] : 0;
}

int SiegeWindow::SoldierRoom() {
    const int kind = menu.soldierKindPending;
    if (kind < 1 || kind > CASTLE_SOLDIER_KINDS) return 0;
    const int room = CASTLE_SOLDIER_MAX - CastleSettings.soldierCounts[kind - 1];
    return room > 0 ? room : 0;
}

int SiegeWindow::WithdrawTreasury(int amount) {
    if (!menu.menuOpen || amount > treasury.treasury || amount > treasury.treasuryLeft) return 0;
    treasury.treasuryLeft -= amount;
    SendSiegeRequestEx(amount, 0, 1);
    return 1;
}

int SiegeWindow::BuySoldiers(int count) {
    const int kind = menu.soldierKindPending;
    // Mend: with the menu closed no settings go out, yet the gold for the soldiers was still
    // spent: it bought nothing.
    if (!menu.menuOpen || kind < 1 || kind > CASTLE_SOLDIER_KINDS) return 0;
    // Mend: the count typed was added as it was, past 20 of a kind (and round the byte that holds
    // it), and the whole count charged, while the castle keeps at most 20.
    if (count > SoldierRoom()) count = SoldierRoom();
    if (count <= 0) return 0;
    const int64_t cost = static_cast<int64_t>(count) * SoldierPrice(kind);
    // Mend: soldiers the player cannot pay for were still added and sent, and the menu showed
    // them bought while the gold was refused: they are neither sent nor charged, as a tower
    // element the gold does not cover.
    if (cost > PlayerGold()) {
        MessageBoxWindow::ShowMessage(MESSAGE_NOT_ENOUGH_GOLD);
        return 0;
    }
    uint8_t& bought = CastleSettings.soldierCounts[kind - 1];
    const uint8_t before = bought;
    bought = static_cast<uint8_t>(before + count);
    treasury.spent = static_cast<int32_t>(cost);
    const int sent = SendCastleSettings();
    treasury.spent = 0;
    // Mend: without a field link the settings never went, yet the gold was spent and the soldiers
    // shown bought: gold goes only for soldiers the server was told of.
    if (!sent) {
        bought = before;
        return 0;
    }
    SpendMoney(static_cast<int>(cost), 0);
    BoxSound();
    return 1;
}

int SiegeWindow::BuyTowerElement() {
    if (PlayerGold() < CASTLE_TOWER_PRICE) {
        MessageBoxWindow::ShowMessage(MESSAGE_NOT_ENOUGH_GOLD);
        return 0;
    }
    int32_t kinds[CASTLE_TOWER_SLOTS];
    for (int i = 0; i < CASTLE_TOWER_SLOTS; ++i) {
        kinds[i] = CastleSettings.towers[i].kind;
        if (CastleSettings.towers[i].selected) CastleSettings.towers[i].kind = menu.elementPending;
    }
    treasury.spent = CASTLE_TOWER_PRICE;
    const int sent = SendCastleSettings();
    treasury.spent = 0;
    // Mend: without a field link the element was spent for and shown on its slot, though the
    // server never heard of it: it is paid for only once its settings went.
    if (!sent) {
        for (int i = 0; i < CASTLE_TOWER_SLOTS; ++i)
            CastleSettings.towers[i].kind = kinds[i];
        return 0;
    }
    SpendMoney(CASTLE_TOWER_PRICE, 0);
    BoxSound();
    return 1;
}

sCASTLE_TOWER* SelectedCastleTower() {
    for (sCASTLE_TOWER& t : CastleSettings.towers)
        if (t.selected) return &t;
    return nullptr;
}

int IsPlayerOfCastleOwner() {
    const int32_t clan = PlayerUnit ? PlayerUnit->smCharInfo.clanCode : 0;
    // Mend: while nobody owns the castle the owner code is 0, the code of every player without
    // a clan: each of them was taken for the owner clan, was shown the castle menu and the
    // winners' result and kept the option buffs.
    return clan && NormalizeClanCode(clan) == SiegeWindow::castle.ownerClan ? 1 : 0;
}

int IsCastleDoorStanding(int* doorZ) {
    const CastleSiegeStatus& c = SiegeWindow::castle;
    if (c.state != CASTLE_SIEGE_ON || c.gateDown) return 0;
    if (doorZ) *doorZ = CASTLE_GATE_Z * 256;
    return 1;
}
