/*
 * Draws the tiled frame panel and gives the clan windows the images that ClanMainMenu loads. Reset
 * loads those images first and then hands them to the windows in ResetWindows; ReleaseImages walks
 * the same list and ends with the main menu itself. SetUp registers the full skin and passes on
 * the scroll images. Registration and drawing meet in ClanInterface::skin, which holds one image
 * index per ClanSkinImage.
 */
#include "clan/clan_interface.h"

#include "clan/clan_dialogs.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "interface/interface_states.h"

#include <cstring>

// The order must match ClanSkinImage, because RegisterSkin stores each index at the position of
// its file name. The scroll icon has to stay last: RegisterSkin leaves it out by stopping one
// entry early.
const char* const ClanSkinFiles[CLAN_SKIN_COUNT] = {
    "image\\Dovarada\\Help\\party_win.tga",   "image\\Dovarada\\Help\\HelpBoxCorner.tga",
    "image\\Dovarada\\Help\\HelpBoxLine.tga", "image\\Dovarada\\Help\\box3.tga",
    "image\\Dovarada\\Help\\box4.tga",        "image\\Dovarada\\Help\\box5.tga",
    "image\\Dovarada\\Help\\box6.tga",        "image\\Dovarada\\Help\\box7.tga",
    "image\\Dovarada\\Help\\box8.tga",        "image\\Dovarada\\Help\\box9.tga",
    "image\\Dovarada\\Help\\scl_icon.tga",
};

// One -1 per image: an entry left out of this list would start as 0, which does not mean "not
// registered".
int ClanInterface::skin[CLAN_SKIN_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int ClanInterface::frameColumns = 0;

namespace {

constexpr int FULL_OPACITY = 255;

void Tile(int image, int x, int y, int width, int height) {
    DrawTextureBox(ClanInterface::skin[image], static_cast<float>(x), static_cast<float>(y),
                   static_cast<float>(width), static_cast<float>(height), 0, 0, FULL_OPACITY);
}

// The windows that take the main menu's images at every reset, in their order.
CLANEntity* const ResetWindows[] = {&ClanMembershipWindow, &ClanChipWindow,   &ClanUserWindow,
                                    &ClanMakeWindow,       &ClanReportWindow, &ClanChatWindow,
                                    &ClanJoinWindow,       &ClanNoticeWindow, &ClanGuideWindow};
// The windows that take only its scroll images and clan name field on entering the game.
CLANEntity* const ScrollImageWindows[] = {&ClanMembershipWindow, &ClanChipWindow,   &ClanUserWindow,
                                          &ClanMakeWindow,       &ClanReportWindow, &ClanChatWindow,
                                          &ClanJoinWindow,       &ClanNoticeWindow};

// The images are shared, so ClanMainMenu.LoadCommonImages must have run before this.
void MakeReady(CLANEntity& window) {
    window.ready = 1;
    window.parent = &ClanMainMenu;
    ClanMainMenu.ShareImages(&window);
}

} // namespace

// With x 100, y 50, 2 columns and 3 rows, right is 100 + 64 + 64 = 228 and bottom is 50 + 32 + 96
// = 178. The whole box then measures 192 x 192 pixels.
int ClanInterface::DrawFrameBox(int x, int y, int cols, int rows) {
    // Both early returns come before boxShown and frameColumns are written, so a refused draw
    // leaves the values of the last box.
    if (HelpBoxWindow::IsOpen() && !guideShown) return 0;
    if (!lpD3DDevice) return 0;
    boxShown = 1;
    frameColumns = cols;
    const int right = x + CLAN_FRAME_SIDE + CLAN_FRAME_TILE * cols;
    const int bottom = y + CLAN_FRAME_TILE + CLAN_FRAME_TILE * rows;
    // The centre is one stretched image, while the edges below are repeated tile by tile.
    Tile(CLAN_SKIN_BOX5, x + CLAN_FRAME_SIDE, y + CLAN_FRAME_TILE, CLAN_FRAME_TILE * cols,
         CLAN_FRAME_TILE * rows);
    Tile(CLAN_SKIN_CORNER, x, y, CLAN_FRAME_SIDE, CLAN_FRAME_TILE);
    for (int i = 0; i < cols; ++i)
        Tile(CLAN_SKIN_LINE, x + CLAN_FRAME_SIDE + CLAN_FRAME_TILE * i, y, CLAN_FRAME_TILE, CLAN_FRAME_TILE);
    Tile(CLAN_SKIN_BOX3, right, y, CLAN_FRAME_SIDE, CLAN_FRAME_TILE);
    for (int i = 0; i < rows; ++i) {
        const int rowY = y + CLAN_FRAME_TILE + CLAN_FRAME_TILE * i;
        Tile(CLAN_SKIN_BOX4, x, rowY, CLAN_FRAME_SIDE, CLAN_FRAME_TILE);
        Tile(CLAN_SKIN_BOX6, right, rowY, CLAN_FRAME_SIDE, CLAN_FRAME_TILE);
    }
    Tile(CLAN_SKIN_BOX7, x, bottom, CLAN_FRAME_SIDE, CLAN_FRAME_BOTTOM);
    for (int i = 0; i < cols; ++i)
        Tile(CLAN_SKIN_BOX8, x + CLAN_FRAME_SIDE + CLAN_FRAME_TILE * i, bottom, CLAN_FRAME_TILE,
             CLAN_FRAME_BOTTOM);
    Tile(CLAN_SKIN_BOX9, right, bottom, CLAN_FRAME_SIDE, CLAN_FRAME_BOTTOM);
    return 1;
}

int ClanInterface::RegisterSkin(int inGame) {
    // Outside the game the count is the scroll icon's own index, 10, so images 0 to 9 are
    // registered.
    const int count = inGame ? CLAN_SKIN_COUNT : CLAN_SKIN_SCROLL_ICON;
    for (int i = 0; i < count; ++i)
        skin[i] = RegisterImage(ClanSkinFiles[i], nullptr, 0, 0, 0, CLAN_INTERFACE_IMAGE_BLEND);
    return 1;
}

int ClanInterface::SetUp() {
    RegisterSkin(1);
    ClanLevelHint.LoadImages();
    ClanGuideWindow.LoadImages();
    for (CLANEntity* window : ScrollImageWindows)
        ClanMainMenu.ShareScrollImages(window);
    return 1;
}

// The box origin is set early because window layouts add boxX and boxY at the moment they are
// made.
int ClanInterface::Reset() {
    menuOpen = C_menuN = C_menuN2 = 0;
    boxX = CLAN_BOX_X;
    boxY = CLAN_BOX_Y;
    // Only the first byte is cleared, which is enough to make each string empty.
    cldata.ChaName[0] = 0;
    cldata.inviteClanName[0] = 0;
    cldata.inviterName[0] = 0;
    cldata.nCurrentClanWon_Num = 0;
    RegisterSkin(0);
    ClanChatWindow.Activate(1);
    ClanMainMenu.ready = 1;
    ClanMainMenu.LoadCommonImages();
    for (CLANEntity* window : ResetWindows)
        MakeReady(*window);
    ClanChipWindow.Activate(1);
    ClanUserWindow.Activate(1);
    ClanMakeWindow.Activate(1);
    ClanJoinWindow.Activate(1);
    ClanGuideWindow.LoadTitles();
    ClanGuideWindow.LoadImages();
    return 1;
}

int ClanInterface::ReleaseImages() {
    for (CLANEntity* window : ResetWindows)
        window->Release();
    ClanMainMenu.Release();
    return 1;
}

// A smaller Reset for the notice and guide windows: the dialog state and the clan record stay as
// they are.
int ResetGuideWindows() {
    boxX = CLAN_BOX_X;
    boxY = CLAN_BOX_Y;
    ClanMainMenu.LoadCommonImages();
    MakeReady(ClanNoticeWindow);
    MakeReady(ClanGuideWindow);
    ClanGuideWindow.LoadTitles();
    ClanGuideWindow.LoadImages();
    return 1;
}
