// The clan module's life in game and on the character-selection screen: its start, its step and
// draw, its close, and the identity the clan web service knows the player by.
#include "clan/clan_module.h"

#include "base/shell_state.h"
#include "base/string_utils.h"
#include "clan/char_clan_checks.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_interface.h"
#include "clan/clan_record.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_text_helpers.h"
#include "clan/clan_texts.h"
#include "clan/clan_windows.h"
#include "clan/voice/voice_chat_bridge.h"
#include "clan/web/clan_data_paths.h"
#include "clan/web/clan_web_service.h"
#include "d3d9.h"
#include "engine/materials.h"
#include "interface/interface_states.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "gamedata/unit_info.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

char memberNoticeBuffer[CLAN_MEMBER_MAX * CLAN_MEMBER_NAME_SIZE];

namespace {

// The ability value the web service is told.
constexpr int CLAN_ABILITY = 500000;
// The main menu's scroll images, in the order the game's start registers them.
constexpr int GameScrollImageOrder[CLAN_SCROLL_IMAGE_COUNT] = {CLAN_SCROLL_ICON, CLAN_BOX_LINE,
                                                               CLAN_SCROLL_BAR};
constexpr int FIRST_WINDOW_STEP = 10;
constexpr int GUIDE_BOX_X = 208, GUIDE_BOX_Y = 11, GUIDE_BOX_COLS = 9, GUIDE_BOX_ROWS = 9;
constexpr int NOTICE_BOX_ROWS = 10, NOTICE_BOX_Y = 61;
constexpr int CLAN_BOX_COLS = 4, CLAN_BOX_ROWS = 5;

// The dialog states drawn inside the clan box.
struct StateRange {
    int first, last;
};
constexpr StateRange FrameBoxStates[] = {
    {0, 9},       {20, 20},     {22, 22},     {24, 48},     {51, 53},     {55, 55},     {68, 68},
    {70, 71},     {73, 75},     {201, 203},   {254, 254},   {1000, 1000}, {1005, 1006}, {1008, 1009},
    {1014, 1020}, {1024, 1024}, {1027, 1029}, {1033, 1061}, {1063, 1064},
};

bool IsFrameBoxState(int state) {
    for (const StateRange& range : FrameBoxStates)
        if (state >= range.first && state <= range.last) return true;
    return false;
}

int SetPlayerIdentity() {
    return SetClanIdentity(LoginAccount, PlayerInfo, ServerGroupName, PlayerInfo ? PlayerInfo->money : 0,
                           CLAN_ABILITY);
}

// The main menu's scroll images, which the module's set-up shares with the other windows.
void RegisterScrollImages() {
    for (int image : GameScrollImageOrder)
        ClanMainMenu.scrollImages[image] =
            RegisterImage(ClanScrollImageFiles[image], nullptr, 0, 0, 0, CLAN_INTERFACE_IMAGE_BLEND);
}

} // namespace

int InitClanModule(int mode) {
    if (!clanServiceEnabled) {
        if (mode == 1) {
            // Mend: the level-up hint and the guide it opens come up without the clan service too
            // (their pages are the game folder's own), so their images are registered here as
            // the service's set-up registers them; else they draw with whatever images hold their
            // indices in the game's image set (two faint glints in the top left corner).
            RegisterScrollImages();
            ClanInterface::SetUp();
            ClanMainMenu.ShareImages(&ClanNoticeWindow);
            SetPlayerIdentity();
        } else if (mode == 0) {
            DetectWebTraceFile();
        } else {
            return mode - 1;
        }
        if (!clanServiceEnabled) return 0;
    }
    if (mode == 0) {
        DetectWebTraceFile();
        LoadClanTexts();
        CreateClanDataFolders();
        std::memset(memberNoticeBuffer, 0, sizeof memberNoticeBuffer);
        ResetClanData();
        return CheckIPandPort(nullptr, 0);
    }
    if (mode != 1) return mode - 1;
    CreateVoiceChatMemory();
    RegisterScrollImages();
    ClanChatWindow.LoadImages();
    ClanChatWindow.RegisterPanelImages();
    ClanInterface::SetUp();
    SetPlayerIdentity();
    StartClanMembershipCheck();
    return 1;
}

int ClanModuleMain() {
    ++mainFrameCount;
    RunClanMenus(mainFrameCount < FIRST_WINDOW_STEP ? CLAN_RUN_BACKGROUND : CLAN_RUN_WINDOWS);
    SendVoiceChatRequest();
    return 1;
}

int RunClanMenus(int mode) {
    ClanAuthWorker.AUTH_complete();
    OpenPendingNotice();
    if (clanHostMissing == 1 || noticePending || noticeIndex >= 0) ClanNoticeWindow.Main();
    ClanLevelHint.Main();
    ClanGuideWindow.Main();
    if (clanHostMissing || menuOpen == 0) return 0;
    if (mode == CLAN_RUN_BACKGROUND || mode == CLAN_RUN_QUIET) return 1;
    ClanMainMenu.Main();
    ClanMembershipWindow.Main();
    ClanReportWindow.Main();
    ClanMakeWindow.Main();
    ClanChipWindow.Main();
    ClanUserWindow.Main();
    ClanJoinWindow.Main();
    ClanNoticeWindow.Main();
    return 1;
}

int DrawClanModule() {
    if (HelpBoxWindow::IsOpen() && !guideShown) return 0;
    if (ClanLevelHint.state == 0 || ClanLevelHint.state == 1) ClanLevelHint.Draw();
    if (ClanGuideWindow.mode == 0 || ClanGuideWindow.mode == 1) {
        ClanInterface::DrawFrameBox(GUIDE_BOX_X, GUIDE_BOX_Y, GUIDE_BOX_COLS, GUIDE_BOX_ROWS);
        ClanGuideWindow.Draw();
    }
    if (clanHostMissing == 1 || noticeIndex >= 0) {
        if (C_menuN == CLAN_STATE_NOTICE_SHOWN) {
            ClanInterface::DrawFrameBox(GUIDE_BOX_X, GUIDE_BOX_Y, GUIDE_BOX_COLS, NOTICE_BOX_ROWS);
            DrawClanWindows();
        }
        if (noticeIndex >= 0) ClanNoticeWindow.Draw();
    }
    if (clanHostMissing) return 1;
    if (menuOpen != 1) return 1;
    if (IsFrameBoxState(C_menuN)) {
        ClanInterface::DrawFrameBox(boxX, boxY, CLAN_BOX_COLS, CLAN_BOX_ROWS);
        DrawClanWindows();
    } else if (C_menuN == CLAN_STATE_NOTICE_SHOWN) {
        ClanInterface::DrawFrameBox(GUIDE_BOX_X, NOTICE_BOX_Y, GUIDE_BOX_COLS, NOTICE_BOX_ROWS);
        ClanNoticeWindow.Draw();
    }
    return 1;
}

int DrawClanWindows() {
    ClanMainMenu.Draw();
    ClanChipWindow.Draw();
    ClanUserWindow.Draw();
    ClanMakeWindow.Draw();
    ClanReportWindow.Draw();
    ClanJoinWindow.Draw();
    return 1;
}

int CloseClanModule() {
    for (IDirect3DTexture9** image : {&cldata.markImage, &cldata.markImage16}) {
        if (*image) (*image)->Release();
        *image = nullptr;
    }
    // Every window the resets made ready holds a reference to the main menu's images.
    ClanInterface::ReleaseImages();
    // The textures the game's start loaded for the level-up hint and its guide go with the
    // interface (the next start loads them again).
    ClanLevelHint.Clear();
    ClanGuideWindow.Clear();
    // So do the pictures of the pages last shown, which a page holds until the next replaces it.
    ReleaseGuidePicture(&ClanLevelHint.page);
    ReleaseGuidePicture(&ClanGuideWindow.page);
    CloseVoiceChat();
    return 1;
}

int SetMenuLayoutAll(int state) {
    ClanMembershipWindow.SetMenuLayout(state);
    ClanMakeWindow.SetMenuLayout(state);
    ClanChipWindow.SetMenuLayout(state);
    ClanUserWindow.SetMenuLayout(state);
    ClanChatWindow.SetMenuLayout(state);
    ClanJoinWindow.SetMenuLayout(state);
    return 1;
}

int CloseClanDialog() {
    menuOpen = C_menuN = C_menuN2 = 0;
    mainBoxCapture = sideBoxCapture = 0;
    ClearClanWheel();
    boxShown = 0;
    return 1;
}

int SetClanIdentity(const char* userId, const smUNITINFO* unitInfo, const char* server, int money,
                    int ability) {
    CopyClanText(cldata.szID, userId);
    CopyClanText(cldata.ChaName, unitInfo ? unitInfo->szName : "", unitInfo ? sizeof unitInfo->szName : 0);
    CopyClanText(cldata.gserver, server);
    cldata.money = money;
    cldata.ability = ability;
    return 1;
}

int SetClanIds(const char* userId, const char* chaName, const char* server) {
    CopyClanText(cldata.szID, userId);
    CopyClanText(cldata.ChaName, chaName);
    CopyClanText(cldata.gserver, server);
    return 1;
}

int SetClanInvitation(const char* clanName, const char* inviterName) {
    CopyClanText(cldata.inviteClanName, clanName);
    CopyClanText(cldata.inviterName, inviterName);
    return 1;
}

int ResetClanData() {
    if (!clanServiceEnabled) return 0;
    ClanInterface::Reset();
    return SetPlayerIdentity();
}

int CreateClanDataFolders() {
    char serverFolder[CLAN_DATA_PATH_SIZE];
    const bool serverNamed =
        ClanDataPath(serverFolder, sizeof serverFolder, ServerGroupName, CLAN_DATA_FOLDER, nullptr);
    const char* const folders[] = {"savedata", CLAN_DATA_ROOT, serverNamed ? serverFolder : nullptr};
    for (const char* folder : folders) {
        if (!folder) continue;
        char pattern[CLAN_DATA_PATH_SIZE + 8];
        std::snprintf(pattern, sizeof pattern, "%s\\*.*", folder);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern, &found);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            continue;
        }
        CreateDirectoryA(folder, nullptr);
    }
    return 1;
}

int DetectWebTraceFile() {
    FILE* file = win_fopen("DDD2.txt", "rb");
    webTraceOn = file ? 1 : 0;
    if (file) {
        std::fgetc(file);
        std::fclose(file);
    }
    return webTraceOn;
}

int ShowLevelUpGuide() {
    if (!ClanGuideWindow.autoGuide) return 1;
    ClanLevelHint.SetPosition(0, 0);
    const int level = PlayerInfo ? PlayerInfo->level : 0;
    const int classCode = PlayerInfo ? PlayerInfo->classCode : 0;
    if (ClanLevelHint.LoadLevelPage(level, classCode) == 1) {
        ClanLevelHint.SetState(0);
        ClanLevelHint.SetMenuLayout(0);
    }
    return 1;
}

int OpenGuideList() {
    ClanGuideWindow.visible = 1;
    ClanGuideWindow.SetEntryCount(PlayerInfo ? PlayerInfo->level : 0);
    ClanGuideWindow.SetMode(0);
    ClanGuideWindow.SetMenuLayout(0);
    guideShown = 1;
    return 1;
}
