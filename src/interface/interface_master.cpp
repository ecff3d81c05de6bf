// The interface master: it creates every window's resources at game start, runs their per-step
// update, hands keys and mouse buttons to them, draws them each frame and shuts them down, always
// in the same orders. Earlier windows draw under later ones, and a window that takes a click or a
// key does so by changing shared state before the later windows look at it.
#include "interface/interface_master.h"

#include "base/input_state.h"
#include "base/settings.h"
#include "clan/clan_windows.h"
#include "d3d9.h"
#include "effects/master/effect_master.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/player_state.h"
#include "interface/quest_services.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "skills/skill_services.h"
#include "units/pet_managers.h"
#include "units/player_input.h"
#include "widgets/damage_info.h"
#include "widgets/game_core.h"
#include "win32.h"

// Every phase of the interface walks a fixed table of callbacks, so moving an entry changes
// behaviour. MainInterface is the per-step entry: it refreshes the input latches, turns button
// changes into InterfaceInput calls, runs the main table and finally ages the input lock.
// InterfaceInput drops events while InterfaceInputLock is set, lets the message box go first, then
// reads its open flag to decide whether the remaining windows get the event. DrawInterface walks
// its own table with an offset mode per entry and puts the cursor on top. InitInterface comes
// before all of this and CloseInterface after it.
int32_t InterfaceInputLock = 0;
// Steps the present lock has lasted. MainInterface returns it to 0 whenever no lock is held, so
// each lock starts counting afresh.
uint32_t InterfaceLockCounter = 0;
// Holds INPUT_LEFT_UP or INPUT_RIGHT_UP until the next step delivers it, and 0 when nothing waits.
// There is one slot, so a second release stored before that step replaces the first.
int32_t PendingButtonUp = 0;

// The index matters: IsNarrowSlide and INVENTORY_SLIDE pick rows by position, so new rows must not
// shift the first four. A row with a null flag counts as closed and rests at offset 0. The two
// SocketWindow rows follow one flag and therefore move in step.
sWINDOW_SLIDE WindowSlideOffsets[WINDOW_SLIDE_COUNT] = {
    {&CharStatusWindow::isOpen, 0, 0},
    {&InventoryWindow::isOpen, 0, 0},
    {&ShopWindow::isOpen, 0, 0},
    {&SkillWindow::bOpen, 0, 0},
    {&TradeWindow::isOpen, 0, 0},
    {&WarehouseWindow::isOpen, 0, 0},
    {&CraftWindow::isOpen, 0, 0},
    {&AgingWindow::isOpen, 0, 0},
    {&PersonalShopWindow::isOpen, 0, 0},
    {&PersonalShopViewWindow::isOpen, 0, 0},
    {&SmeltingWindow::isOpen, 0, 0},
    {&ManufactureWindow::isOpen, 0, 0},
    {&ItemResetWindow::isOpen, 0, 0},
    {nullptr, 0, 0},
    {&SocketWindow::isOpen, 0, 0},
    {&SocketWindow::isOpen, 0, 0},
    {nullptr, 0, 0},
    {&CompoundWindow::isOpen, 0, 0},
};

namespace {

// Must match the row of InventoryWindow in WindowSlideOffsets.
constexpr int INVENTORY_SLIDE = 1;

// Binds the argument 1, because the init table calls its entries without arguments.
int InitClanForGame() {
    return InitClanModule(1);
}
int LoadSettingsImages() {
    SettingsWindow::LoadImages();
    return 1;
}
// Adapter for the click table: the settings window takes no coordinates, so both are dropped here.
int ClickSettings(int, int) {
    SettingsWindow::LButtonDown();
    return 1;
}
int DrawSettings() {
    SettingsWindow::Draw();
    return 1;
}
// The draw loop calls every entry whether its window is open or not, so the open test for this
// window is made here.
int DrawCompoundWhenOpen() {
    return CompoundWindow::isOpen ? CompoundWindow::Draw() : 0;
}
// The draw table also runs when there is no game core or it has no damage info; both pointers are
// tested so that such a frame just draws no numbers.
int RenderCombatNumbers() {
    if (lpGameCore && lpGameCore->damageInfo) lpGameCore->damageInfo->Render();
    return 1;
}
int RenderGameCore() {
    if (lpGameCore) lpGameCore->Render();
    return 1;
}

// Rows 0, 1 and 3 are the character status, inventory and skill windows; they use the narrow
// start, cap and slow-down points, and all other rows the wide ones.
bool IsNarrowSlide(int index) {
    return index == 0 || index == 1 || index == 3;
}

// Callers ask this after the message box has handled the event, so a box that closes or opens
// during that handling already counts.
bool AnyBoxOpen() {
    return MessageBoxWindow::boxOpen != 0;
}

// The mouse position is read again for each entry, so a handler that changes it affects the
// handlers after it. No return value is looked at: a window cannot stop the walk, only change
// state that later ones test.
void RunClicks(sWINDOW_CLICK* order, int count) {
    for (int i = 0; i < count; ++i)
        order[i].call(MousePosX, MousePosY);
}

} // namespace

// The array size is fixed by INIT_ORDER_COUNT, and the other tables follow the same pattern. An
// extra entry without a larger count does not compile, while a count that is too large leaves an
// empty entry at the end that the loop would still call.
sWINDOW_CALL InterfaceInitOrder[INIT_ORDER_COUNT] = {
    {"ItemInfoWindow", ItemInfoWindow::Init},
    {"SkillWindow", SkillWindow::Init},
    {"InventoryWindow", InventoryWindow::Init},
    {"CharStatusWindow", CharStatusWindow::Init},
    {"InterfaceMainBar", InterfaceMainBar::Init},
    {"ShopWindow", ShopWindow::Init},
    {"TradeWindow", TradeWindow::Init},
    {"MessageBoxWindow", MessageBoxWindow::Init},
    {"EffectMaster", EffectMaster::Init},
    {"HelpBoxWindow", HelpBoxWindow::Init},
    {"WarpGateWindow", WarpGateWindow::Init},
    {"LowLevelPets", LoadLowLevelPets},
    {"GuidePet", GuidePet::Init},
    {"ClanNoticeBoard", ClanNoticeBoard::Init},
    {"SocketWindow", SocketWindow::Init},
    {"CompoundWindow", CompoundWindow::Init},
    {"PcBangPets", LoadPcBangPets},
    {"PcBangGuidePet", PcBangGuidePet::Init},
    {"SiegeWindow", SiegeWindow::Init},
    {"QuestWindow", QuestWindow::Init},
    {"PremiumItemWindow", PremiumItemWindow::Init},
    {"ClanModule", InitClanForGame},
    {"SettingsWindow", LoadSettingsImages},
};

// WindowSlides stands after the windows' own Main calls, so a window that opens or closes in its
// Main starts to slide in the same step.
sWINDOW_CALL InterfaceMainOrder[MAIN_ORDER_COUNT] = {
    {"ItemInfoWindow", ItemInfoWindow::Main},
    {"InterfaceMainBar", InterfaceMainBar::Main},
    {"SkillWindow", SkillWindow::Main},
    {"InventoryWindow", InventoryWindow::Main},
    {"CharStatusWindow", CharStatusWindow::Main},
    {"ShopWindow", ShopWindow::Main},
    {"TradeWindow", TradeWindow::Main},
    {"SocketWindow", SocketWindow::Main},
    {"CompoundWindow", CompoundWindow::Main},
    {"MessageBoxWindow", MessageBoxWindow::Main},
    {"HelpBoxWindow", HelpBoxWindow::Main},
    {"WarpGateWindow", WarpGateWindow::Main},
    {"GuidePet", GuidePet::Main},
    {"ClanNoticeBoard", ClanNoticeBoard::Main},
    {"SiegeWindow", SiegeWindow::Main},
    {"QuestWindow", QuestWindow::Main},
    {"PremiumItemWindow", PremiumItemWindow::Main},
    {"ClanModule", ClanModuleMain},
    {"WindowSlides", UpdateWindowSlides},
    {"PcBangGuidePet", PcBangGuidePet::Main},
};

// Kept out of the table below because InterfaceInput has to test for an open box between this call
// and the rest.
sWINDOW_CALL InterfaceMessageKey = {"MessageBoxWindow", MessageBoxWindow::KeyDown};
sWINDOW_CALL InterfaceKeyOrder[KEY_ORDER_COUNT] = {
    {"InterfaceMainBar", InterfaceMainBar::KeyDown},
    {"CharStatusWindow", CharStatusWindow::KeyDown},
    {"InventoryWindow", InventoryWindow::KeyDown},
    {"ShopWindow", ShopWindow::KeyDown},
    {"SkillWindow", SkillWindow::KeyDown},
    {"TradeWindow", TradeWindow::KeyDown},
    {"EffectMaster", EffectMaster::Proc},
    {"HelpBoxWindow", HelpBoxWindow::KeyDown},
    {"WarpGateWindow", WarpGateWindow::KeyDown},
    {"GuidePet", GuidePet::KeyDown},
    {"ClanNoticeBoard", ClanNoticeBoard::KeyDown},
};

// These two get every left press that is not locked out, even with a box open. The clan notice
// board is therefore absent from the table below, though its other button events go through the
// ordinary tables.
sWINDOW_CLICK InterfaceLeftDownFirst[2] = {
    {"MessageBoxWindow", MessageBoxWindow::LButtonDown},
    {"ClanNoticeBoard", ClanNoticeBoard::LButtonDown},
};
sWINDOW_CLICK InterfaceLeftDownOrder[LEFT_DOWN_ORDER_COUNT] = {
    {"InterfaceMainBar", InterfaceMainBar::LButtonDown},
    {"CharStatusWindow", CharStatusWindow::LButtonDown},
    {"InventoryWindow", InventoryWindow::LButtonDown},
    {"SkillWindow", SkillWindow::LButtonDown},
    {"TradeWindow", TradeWindow::LButtonDown},
    {"ItemInfoWindow", ItemInfoWindow::LButtonDown},
    {"ShopWindow", ShopWindow::LButtonDown},
    {"EffectMaster", EffectMaster::LButtonDown},
    {"HelpBoxWindow", HelpBoxWindow::LButtonDown},
    {"WarpGateWindow", WarpGateWindow::LButtonDown},
    {"GuidePet", GuidePet::LButtonDown},
    {"SocketWindow", SocketWindow::LButtonDown},
    {"CompoundWindow", CompoundWindow::LButtonDown},
    {"SiegeWindow", SiegeWindow::LButtonDown},
    {"QuestWindow", QuestWindow::LButtonDown},
    {"PremiumItemWindow", PremiumItemWindow::LButtonDown},
    // The settings window reacts to clicks only, at the end of every press.
    {"SettingsWindow", ClickSettings},
};

sWINDOW_CLICK InterfaceLeftUpFirst = {"MessageBoxWindow", MessageBoxWindow::LButtonUp};
sWINDOW_CLICK InterfaceLeftUpOrder[LEFT_UP_ORDER_COUNT] = {
    {"InterfaceMainBar", InterfaceMainBar::LButtonUp}, {"CharStatusWindow", CharStatusWindow::LButtonUp},
    {"InventoryWindow", InventoryWindow::LButtonUp},   {"ShopWindow", ShopWindow::LButtonUp},
    {"SkillWindow", SkillWindow::LButtonUp},           {"TradeWindow", TradeWindow::LButtonUp},
    {"EffectMaster", EffectMaster::LButtonUp},         {"HelpBoxWindow", HelpBoxWindow::LButtonUp},
    {"WarpGateWindow", WarpGateWindow::LButtonUp},     {"GuidePet", GuidePet::LButtonUp},
    {"ClanNoticeBoard", ClanNoticeBoard::LButtonUp},   {"SiegeWindow", SiegeWindow::LButtonUp},
};

sWINDOW_CLICK InterfaceRightDownFirst = {"MessageBoxWindow", MessageBoxWindow::RButtonDown};
// The order differs from the left-button table: the socket and compound windows come before the
// main bar here, and the shop before the inventory. Don't align the two without checking which
// shared state the handlers test.
sWINDOW_CLICK InterfaceRightDownOrder[RIGHT_DOWN_ORDER_COUNT] = {
    {"SocketWindow", SocketWindow::RButtonDown},
    {"CompoundWindow", CompoundWindow::RButtonDown},
    {"InterfaceMainBar", InterfaceMainBar::RButtonDown},
    {"CharStatusWindow", CharStatusWindow::RButtonDown},
    {"ShopWindow", ShopWindow::RButtonDown},
    {"InventoryWindow", InventoryWindow::RButtonDown},
    {"SkillWindow", SkillWindow::RButtonDown},
    {"TradeWindow", TradeWindow::RButtonDown},
    {"ItemInfoWindow", ItemInfoWindow::RButtonDown},
    {"EffectMaster", EffectMaster::RButtonDown},
    {"HelpBoxWindow", HelpBoxWindow::RButtonDown},
    {"WarpGateWindow", WarpGateWindow::RButtonDown},
    {"GuidePet", GuidePet::RButtonDown},
    {"ClanNoticeBoard", ClanNoticeBoard::RButtonDown},
};

sWINDOW_CLICK InterfaceRightUpFirst = {"MessageBoxWindow", MessageBoxWindow::RButtonUp};
sWINDOW_CLICK InterfaceRightUpOrder[RIGHT_UP_ORDER_COUNT] = {
    {"InterfaceMainBar", InterfaceMainBar::RButtonUp},
    {"CharStatusWindow", CharStatusWindow::RButtonUp},
    {"InventoryWindow", InventoryWindow::RButtonUp},
    {"ShopWindow", ShopWindow::RButtonUp},
    {"SkillWindow", SkillWindow::RButtonUp},
    {"TradeWindow", TradeWindow::RButtonUp},
    {"MessageBoxWindow", MessageBoxWindow::RButtonUp},
    {"EffectMaster", EffectMaster::RButtonUp},
    {"HelpBoxWindow", HelpBoxWindow::RButtonUp},
    {"WarpGateWindow", WarpGateWindow::RButtonUp},
    {"GuidePet", GuidePet::RButtonUp},
    {"ClanNoticeBoard", ClanNoticeBoard::RButtonUp},
};

// Offset mode 2 anchors a window to the bottom edge of a screen taller than 600; 0 leaves it.
sWINDOW_DRAW InterfaceDrawOrder[DRAW_ORDER_COUNT] = {
    {2, "CharStatusWindow", CharStatusWindow::Draw},
    {2, "CharStatusWindow text", CharStatusWindow::DrawText},
    {0, "PremiumItemWindow back", PremiumItemWindow::DrawBack},
    {2, "SkillWindow", SkillWindow::Draw},
    {0, "SkillWindow buff bar", SkillWindow::DrawBuffBar},
    {2, "InventoryWindow", InventoryWindow::Draw},
    {2, "InventoryWindow text", InventoryWindow::DrawText},
    {0, "ShopWindow", ShopWindow::Draw},
    {0, "ShopWindow text", ShopWindow::DrawText},
    {0, "TradeWindow", TradeWindow::Draw},
    {0, "TradeWindow text", TradeWindow::DrawText},
    {0, "SocketWindow", SocketWindow::Draw},
    {0, "CompoundWindow", DrawCompoundWhenOpen},
    {2, "InterfaceMainBar", InterfaceMainBar::Draw},
    {2, "InterfaceMainBar text", InterfaceMainBar::DrawText},
    {2, "CombatNumbers", RenderCombatNumbers},
    {2, "GameCore", RenderGameCore},
    {0, "HelpBoxWindow", HelpBoxWindow::Draw},
    {0, "HelpBoxWindow text", HelpBoxWindow::DrawText},
    {0, "WarpGateWindow", WarpGateWindow::Draw},
    {0, "InterfaceParticles", DrawInterfaceParticles},
    {0, "ClanModule", DrawClanModule},
    {2, "InterfaceText", DrawInterfaceText},
    {0, "GuidePet", GuidePet::Draw},
    {0, "GuidePet text", GuidePet::DrawText},
    {0, "ClanNoticeBoard", ClanNoticeBoard::Draw},
    {0, "ClanNoticeBoard text", ClanNoticeBoard::DrawText},
    {0, "SiegeWindow", SiegeWindow::Draw},
    {0, "SiegeWindow text", SiegeWindow::DrawText},
    {0, "QuestWindow", QuestWindow::Draw},
    {0, "PremiumItemWindow", PremiumItemWindow::Draw},
    {0, "PremiumItemWindow text", PremiumItemWindow::DrawText},
    {0, "MessageBoxWindow", MessageBoxWindow::Draw},
    {0, "MessageBoxWindow text", MessageBoxWindow::DrawText},
    {0, "SettingsWindow", DrawSettings},
};

// This is not the reverse of the init order: the clan module, set up near the end, is closed
// first.
sWINDOW_CALL InterfaceCloseOrder[CLOSE_ORDER_COUNT] = {
    {"ClanModule", CloseClanModule},
    {"InventoryWindow", InventoryWindow::Close},
    {"CharStatusWindow", CharStatusWindow::Close},
    {"InterfaceMainBar", InterfaceMainBar::Close},
    {"ItemInfoWindow", ItemInfoWindow::Close},
    {"SkillWindow", SkillWindow::Close},
    {"ShopWindow", ShopWindow::Close},
    {"TradeWindow", TradeWindow::Close},
    {"MessageBoxWindow", MessageBoxWindow::Close},
    {"EffectMaster", EffectMaster::Close},
    {"HelpBoxWindow", HelpBoxWindow::Close},
    {"WarpGateWindow", WarpGateWindow::Close},
    {"GuidePet", GuidePet::Close},
    {"ClanNoticeBoard", ClanNoticeBoard::Close},
};

int InitInterface() {
    // The result is ignored, so a missing font does not stop the start; InterfaceFonts entries can
    // still be null when the windows run.
    CreateInterfaceFonts();
    LoadCursorImages();
    LoadTooltipTiles();
    ResetRegeneration();
    for (sWINDOW_CALL& w : InterfaceInitOrder)
        w.call();
    return 1;
}

int CloseInterface() {
    for (sWINDOW_CALL& w : InterfaceCloseOrder)
        w.call();
    // Fonts go last, so the Close calls above still run with them in place.
    ReleaseInterfaceFonts();
    return 1;
}

void DeliverInterfaceButtons() {
    // The latches are refreshed before MouseButtonPressedOnce asks about them. Presses are handed
    // on before a waiting release, so a click that begins and ends within one step still arrives
    // as down, then up.
    RefreshButtonLatches();
    if (MouseButtonPressedOnce(0)) InterfaceInput(INPUT_LEFT_DOWN);
    if (MouseButtonPressedOnce(1)) InterfaceInput(INPUT_RIGHT_DOWN);
    if (PendingButtonUp == INPUT_LEFT_UP || PendingButtonUp == INPUT_RIGHT_UP) {
        InterfaceInput(PendingButtonUp);
        // Cleared even if InterfaceInput returned early because of the lock, so a release during a
        // lock is dropped rather than delivered late. Clearing after the call also wipes any code
        // a handler stored meanwhile.
        PendingButtonUp = 0;
    }
}

int MainInterface() {
    RefreshKeyLatches();
    DeliverInterfaceButtons();
    RunInterfaceFrame();
    for (sWINDOW_CALL& w : InterfaceMainOrder)
        w.call();
    // The lock is aged after input and updates, so a lock set earlier in this step already counts
    // it as its first. Setting the lock again while it is held does not restart the count; it ends
    // when the counter reaches INTERFACE_LOCK_STEPS.
    if (InterfaceInputLock) {
        if (++InterfaceLockCounter >= INTERFACE_LOCK_STEPS) {
            InterfaceInputLock = 0;
            InterfaceLockCounter = 0;
        }
    } else {
        InterfaceLockCounter = 0;
    }
    return 1;
}

// Moves every slide by one step: a jump at opening, then a rise that slows near the cap, and a
// steady fall of 16 after closing. It counts calls, not time, so the speed depends on how often
// MainInterface runs.
int UpdateWindowSlides() {
    for (int i = 0; i < WINDOW_SLIDE_COUNT; ++i) {
        sWINDOW_SLIDE& s = WindowSlideOffsets[i];
        const bool narrow = IsNarrowSlide(i);
        const bool open = s.openFlag && *s.openFlag > 0;
        // Taken once per opening. The started mark is cleared only together with a zero offset, so
        // a window reopened halfway through its fall skips this jump and rises from where it is.
        if (open && !s.started) {
            s.offset += narrow ? SLIDE_NARROW_START : SLIDE_WIDE_START;
            s.started = 1;
        } else if (open) {
            const int cap = narrow ? SLIDE_NARROW_CAP : SLIDE_WIDE_CAP;
            // The cap is tested before the step is added, so an offset may pass it for one call
            // and is pulled back on the next.
            if (s.offset >= cap) {
                s.offset = cap;
            } else {
                s.offset += 7;
                // The rise drops from 7 to 5 and then to 3 per call. Narrow example: 100 becomes
                // 107; 200 becomes 207, then 205; 225 becomes 232, then 230, and as that reaches
                // the second limit, 228. The second test sees the value already reduced by the
                // first.
                if (s.offset >= (narrow ? 200 : 328)) s.offset -= 2;
                if (s.offset >= (narrow ? 230 : 358)) s.offset -= 2;
            }
        } else {
            // Runs on every step with the inventory closed, not just at the moment of closing, so
            // an item selection cannot outlast the window.
            if (i == INVENTORY_SLIDE) InventoryWindow::selectedItem = 0;
            // The last fall can go below zero for one call: 10 becomes -6, and the next call sets
            // 0 and clears the started mark. Readers of the offset should allow for a small
            // negative value.
            if (s.offset > 0) {
                s.offset -= 16;
            } else {
                s.offset = 0;
                s.started = 0;
            }
        }
    }
    return 1;
}

// The tests are independent, so several keys pressed together all act in one call. InterfaceInput
// reaches this only with input unlocked and no box open after the message box had the key.
void RunInterfaceHotKeys() {
    if (KeyPressedOnce('X')) {
        GuidePet::Say("*System", 3);
        MainBarState.systemMenuShown = !MainBarState.systemMenuShown;
        InterfaceMainBar::OpenWindow(18, 0, 0);
    }
    if (KeyPressedOnce('R')) {
        GuidePet::Say("*RunAndWalk", 3);
        InterfaceMainBar::runFlag = !InterfaceMainBar::runFlag;
    }
    if (KeyPressedOnce(VK_TAB)) {
        GuidePet::Say("*Mini_Map", 3);
        InterfaceMainBar::minimapShown = !InterfaceMainBar::minimapShown;
    }
    // Steps through 0, 1, 2 and back to 0.
    if (KeyPressedOnce('Z')) InterfaceMainBar::cameraMode = (InterfaceMainBar::cameraMode + 1) % 3;
    if (KeyPressedOnce('D')) {
        GuidePet::Say("*Party", 3);
        TogglePartyTab();
    }
    if (KeyPressedOnce('Q')) {
        GuidePet::Say("*Quest", 3);
        ToggleQuestTab();
    }
    if (KeyPressedOnce(VK_SPACE)) {
        // Done before the test below, so space closes the amount boxes even while one of the
        // item-processing windows is open.
        MessageBoxWindow::CloseAmountBoxes();
        // Any one of these seven windows keeps space from reaching OpenWindow.
        const bool processing = CraftWindow::isOpen || AgingWindow::isOpen || SmeltingWindow::isOpen ||
                                ManufactureWindow::isOpen || ItemResetWindow::isOpen ||
                                SocketWindow::isOpen || CompoundWindow::isOpen;
        if (!processing) InterfaceMainBar::OpenWindow(100, 0, 0);
    }
}

void InterfaceInput(int code) {
    switch (code) {
    case INPUT_KEYS:
        // Only keys also respect IsPlayerMouseBlocked; the mouse codes below check just the lock,
        // and the right press the personal shop too.
        if (IsPlayerMouseBlocked() || InterfaceInputLock) return;
        InterfaceMessageKey.call();
        if (AnyBoxOpen()) return;
        for (sWINDOW_CALL& w : InterfaceKeyOrder)
            w.call();
        // The box test is not repeated after the window handlers, so the hot keys still run in
        // this call if one of them has just opened a box.
        RunInterfaceHotKeys();
        return;
    case INPUT_LEFT_DOWN:
        if (InterfaceInputLock) return;
        RunClicks(InterfaceLeftDownFirst, 2);
        // An inline prompt of the inventory or the personal shop asks for clicks on those windows
        // even while a box is open.
        if (!AnyBoxOpen() || InventoryWindow::promptShown || PersonalShopTitleBoxOpen)
            RunClicks(InterfaceLeftDownOrder, LEFT_DOWN_ORDER_COUNT);
        return;
    case INPUT_LEFT_UP:
        if (InterfaceInputLock) return;
        RunClicks(&InterfaceLeftUpFirst, 1);
        if (!AnyBoxOpen()) RunClicks(InterfaceLeftUpOrder, LEFT_UP_ORDER_COUNT);
        return;
    case INPUT_RIGHT_DOWN:
        // An open or selling personal shop swallows right presses before even the message box sees
        // them. Right releases have no such test, so a window can receive a release without its
        // press.
        if (PersonalShopWindow::isOpen || PersonalShopSelling || InterfaceInputLock) return;
        RunClicks(&InterfaceRightDownFirst, 1);
        if (!AnyBoxOpen()) RunClicks(InterfaceRightDownOrder, RIGHT_DOWN_ORDER_COUNT);
        return;
    case INPUT_RIGHT_UP:
        if (InterfaceInputLock) return;
        RunClicks(&InterfaceRightUpFirst, 1);
        if (!AnyBoxOpen()) RunClicks(InterfaceRightUpOrder, RIGHT_UP_ORDER_COUNT);
        return;
    default:
        return;
    }
}

int DrawInterface() {
    if (lpD3DDevice) {
        // Ordinary alpha blending, set once before the walk; an entry that changes these states
        // affects those drawn after it unless it restores them.
        lpD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        lpD3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        lpD3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    for (sWINDOW_DRAW& w : InterfaceDrawOrder) {
        // Set anew for each entry, so no window inherits the mode of the one before.
        DrawOffsetFlags = w.offsetMode;
        w.call();
    }
    // Reset before the cursor is drawn, so that neither it nor later drawing keeps the last
    // entry's offset mode. The cursor comes last to lie over every window.
    DrawOffsetFlags = 0;
    if (lpD3DDevice) DrawMouseCursor();
    return 1;
}

// One draw-table entry for two texts. The skill window's text is thus drawn well after its
// picture, above the shop, trade and main bar windows, and both texts share the entry's offset
// mode 2.
int DrawInterfaceText() {
    SkillWindow::DrawText();
    EffectMaster::DrawText();
    return 1;
}
