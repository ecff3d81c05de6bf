// What the personal shop windows draw: the NPC shop's panel for both, the own shop's buttons,
// registered items and totals, the viewed shop's items over red when the character cannot use them,
// the register record at the mouse, potion counts, the title box with its typed title in lines,
// and the own shop's button while it sells with its window hidden.
#include "items/personal_shop.h"

#include "base/input_state.h"
#include "base/shell_state.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "gamedata/unit_info.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "items/item_icons.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/shop_window.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

enum PersonalShopPicture {
    PPIC_PANEL,
    PPIC_MONEY,
    PPIC_BUY,
    PPIC_BUY_UP,
    PPIC_STOP,
    PPIC_STOP_PRESSED,
    PPIC_STOP_INFO,
    PPIC_START,
    PPIC_START_PRESSED,
    PPIC_START_INFO,
    PPIC_TITLE,
    PPIC_HELP,
    PPIC_HELP_PRESSED,
    PPIC_HELP_INFO,
    PPIC_IMAGE,
    PPIC_TITLE_BOX,
    PPIC_COUNT,
};
struct sPICTURE_FILE {
    const char* folder;
    const char* name;
};
constexpr const char* SHOPALL = "Image\\DovArada\\Shopall\\";
constexpr const char* INDISHOP = "Image\\DovArada\\indishop\\";
const sPICTURE_FILE PictureFiles[PPIC_COUNT] = {
    {SHOPALL, "shop-1.bmp"},
    {SHOPALL, "my_money.bmp"},
    {SHOPALL, "Buy.bmp"},
    {SHOPALL, "Buy0.bmp"},
    {INDISHOP, "indishop_nosale.bmp"},
    {INDISHOP, "indishop_nosale_.bmp"},
    {INDISHOP, "indishop_nosaleT.bmp"},
    {INDISHOP, "indishop_sale.bmp"},
    {INDISHOP, "indishop_sale_.bmp"},
    {INDISHOP, "indishop_saleT.bmp"},
    {INDISHOP, "indishop_title.bmp"},
    {INDISHOP, "indishop_exp.bmp"},
    {INDISHOP, "indishop_exp_.bmp"},
    {INDISHOP, "indishop_expT.bmp"},
    {INDISHOP, "indishop_image.bmp"},
    {INDISHOP, "indishop_T.bmp"},
};
IDirect3DTexture9* Pictures[PPIC_COUNT] = {};
int MyShopButton = 0;

constexpr int PANEL_TOP = 40, PANEL_WIDTH = 344, PANEL_HEIGHT = 264;
constexpr int TEXT_BOX_LEFT = 231, TEXT_BOX_RIGHT = 351, BOX_A_TOP = 168, BOX_B_TOP = 198,
              TEXT_BOX_HEIGHT = 24;
constexpr int TITLE_BOX_X = 300, TITLE_BOX_Y = 170;
// The help button stands where the NPC shop has its sell button; it only explains itself.
constexpr int HELP_BUTTON = 3;
constexpr int TITLE_LINE_BYTES = 20, TITLE_LINE_STEP = 20;
constexpr D3DCOLOR COLOUR_UNUSABLE = 0x80FF0000, COLOUR_REGISTER = 0x7D000080;
constexpr DWORD TEXT_WHITE = 0xFFFFFF;

int WindowLeft(int window) {
    return WindowSlideOffsets[window].offset - SHOP_SLIDE_FULL;
}

void Picture(int picture, int x, int y) {
    IDirect3DTexture9* texture = Pictures[picture];
    D3DSURFACE_DESC desc{};
    if (texture && texture->GetLevelDesc(0, &desc) == D3D_OK)
        DrawClippedImage(x, y, texture, 0, 0, static_cast<int>(desc.Width), static_cast<int>(desc.Height), 1);
}
void ButtonPicture(int picture, int left, int button) {
    const sSHOP_RECT& r = ShopButtonRects[button - 1];
    if (Pictures[picture])
        DrawClippedImage(left + r.x1, r.y1, Pictures[picture], 0, 0, r.x2 - r.x1, r.y2 - r.y1, 1);
}

// A title box button: the plain picture and, while hovered, the highlighted one over it.
void TitleButton(int plain, int highlighted, bool hover, int left) {
    constexpr int width = 32, height = 16;
    if (MessageBoxTextures[plain])
        DrawClippedImage(left, PSHOP_TITLE_BUTTON_TOP, MessageBoxTextures[plain], 0, 0, width, height, 1);
    if (hover && MessageBoxTextures[highlighted])
        DrawClippedImage(left, PSHOP_TITLE_BUTTON_TOP, MessageBoxTextures[highlighted], 0, 0, width, height,
                         1);
}

void PutText(int x, int y, const char* text) {
    if (InterfaceFonts[INTERFACE_FONT_NORMAL])
        DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], x, y, text, -1, TEXT_WHITE);
}

// An item's icon at its place; a force orb sparkles as it does in the bag.
void ItemIcon(const sITEM& item, int left) {
    if (IDirect3DTexture9* icon = LoadItemIcon(FindItemTableIndex(item.info.code)))
        DrawClippedImage(left + item.x, item.y, icon, 0, 0, item.pixelWidth, item.pixelHeight, 1);
    if (ItemCodeFamily(item.info.code) == FAMILY_FORCE_ORB) DrawOrbGlow(left + item.x, item.y);
}

void PotionCount(const sITEM& item, int left) {
    if (!item.inUse || !IsPotionItemCode(item.info.code)) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", item.info.count);
    PutText(left + item.x, item.y, text);
}

// A money figure with commas; the figures past the int range are shown at its ends.
void Money(int64_t value, int left, int top) {
    const int shown = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    char text[32];
    FormatNumberWithCommas(shown, text);
    PutText(CenterTextX(left + TEXT_BOX_LEFT, left + TEXT_BOX_RIGHT, text), top + TEXT_BOX_HEIGHT / 4, text);
}

void DrawOwnWindow() {
    const int left = WindowLeft(8);
    if (Pictures[PPIC_PANEL])
        DrawClippedImage(left, PANEL_TOP, Pictures[PPIC_PANEL], 0, 0, PANEL_WIDTH, PANEL_HEIGHT, 1);
    Picture(PPIC_TITLE, left, PANEL_TOP - 24);
    Picture(PPIC_IMAGE, left + 231, 86);
    const bool selling = PersonalShopSelling != 0;
    ButtonPicture(selling ? PPIC_STOP : PPIC_STOP_PRESSED, left, 1);
    ButtonPicture(selling ? PPIC_START_PRESSED : PPIC_START, left, 2);
    const bool helpHovered = PersonalShopHoverButton == HELP_BUTTON;
    ButtonPicture(helpHovered ? PPIC_HELP_PRESSED : PPIC_HELP, left, HELP_BUTTON);
    Picture(PPIC_MONEY, left + TEXT_BOX_LEFT, BOX_B_TOP);
    // The explanation comes after the panel's pictures, over whatever of them it covers.
    const int hovered = PersonalShopHoverButton;
    if (hovered == 1 || hovered == 2 || hovered == HELP_BUTTON) {
        const sSHOP_RECT& r = ShopButtonRects[hovered - 1];
        const int info = hovered == 1 ? PPIC_STOP_INFO : hovered == 2 ? PPIC_START_INFO : PPIC_HELP_INFO;
        Picture(info, left + r.x1, ShopExplanationTop(r));
    }
    for (const sITEM& item : PersonalShopWindow::items)
        if (item.inUse) ItemIcon(item, left);
}

void DrawViewedWindow() {
    const int left = WindowLeft(9);
    if (Pictures[PPIC_PANEL])
        DrawClippedImage(left, PANEL_TOP, Pictures[PPIC_PANEL], 0, 0, PANEL_WIDTH, PANEL_HEIGHT, 1);
    ButtonPicture(PersonalShopViewButton == SHOP_BUTTON_BUY ? PPIC_BUY : PPIC_BUY_UP, left, SHOP_BUTTON_BUY);
    Picture(PPIC_MONEY, left + TEXT_BOX_LEFT, BOX_B_TOP);
    for (const sITEM& item : PersonalShopViewWindow::items) {
        if (!item.inUse) continue;
        if (item.info.cannotUse)
            DrawColorBox(COLOUR_UNUSABLE, left + item.x, item.y, item.pixelWidth, item.pixelHeight);
        ItemIcon(item, left);
    }
}

// The bytes of the UTF-8 character that starts with this byte (1 for a stray one).
int CharacterBytes(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The typed title in lines of about 20 bytes: the character that passes 20 still belongs to the
// line, a character is never cut, and a space after a break is skipped.
void DrawTitleLines(int x, int y) {
    const char* text = PersonalShopTitle;
    const int length = static_cast<int>(strnlen(text, sizeof PersonalShopTitle));
    int at = 0, line = 0;
    while (at < length) {
        if (line > 0 && text[at] == ' ') ++at;
        char part[PERSONAL_SHOP_TITLE] = {};
        int used = 0;
        while (at < length && used <= TITLE_LINE_BYTES) {
            int width = CharacterBytes(static_cast<unsigned char>(text[at]));
            if (at + width > length) width = length - at;
            std::memcpy(part + used, text + at, static_cast<size_t>(width));
            used += width;
            at += width;
        }
        PutText(x, y + line * TITLE_LINE_STEP, part);
        ++line;
    }
}

} // namespace

int PersonalShopLoadImages() {
    for (int i = 0; i < PPIC_COUNT; ++i) {
        if (Pictures[i]) continue;
        char file[128];
        std::snprintf(file, sizeof file, "%s%s", PictureFiles[i].folder, PictureFiles[i].name);
        Pictures[i] = LoadImageTexture(file);
    }
    if (!MyShopButton) {
        char file[128];
        std::snprintf(file, sizeof file, "%sMyShopButton.tga", SHOPALL);
        MyShopButton = RegisterImage(file, nullptr, 0, 0, 0, 1);
    }
    return 1;
}

int PersonalShopReleaseImages() {
    for (IDirect3DTexture9*& picture : Pictures)
        ReleaseObject(&picture);
    return 1;
}

int PersonalShopDraw() {
    if (!PersonalShopWindow::isOpen && !PersonalShopSelling && !PersonalShopViewWindow::isOpen) return 1;
    PersonalShopLoadImages();
    if (PersonalShopWindow::isOpen && WindowSlideOffsets[8].offset > 0) DrawOwnWindow();
    if (PersonalShopViewWindow::isOpen && WindowSlideOffsets[9].offset > 0) DrawViewedWindow();
    if (PersonalShopSelling && !PersonalShopWindow::isOpen && MyShopButton)
        DrawIndexedImage(MyShopButton, 10, 220, 70, 70, 0xFFFFFFFF, 0);
    // The item picked for registering stays on the mouse, centred, until it is dropped or let
    // go, whether or not the button that picked it is still down.
    if (ShopRegisterItem.item.inUse) {
        sITEM held = ShopRegisterItem.item;
        held.x = MousePosX - held.pixelWidth / 2;
        held.y = MousePosY - held.pixelHeight / 2;
        DrawColorBox(COLOUR_REGISTER, held.x, held.y, held.pixelWidth, held.pixelHeight);
        ItemIcon(held, 0);
    }
    if (PersonalShopTitleBoxOpen) {
        Picture(PPIC_TITLE_BOX, TITLE_BOX_X, TITLE_BOX_Y);
        TitleButton(MB_TEX_OK, MB_TEX_OK_HI, PersonalShopTitleOkHover != 0, PSHOP_TITLE_OK_LEFT);
        TitleButton(MB_TEX_CANCEL, MB_TEX_CANCEL_HI, PersonalShopTitleCancelHover != 0,
                    PSHOP_TITLE_CANCEL_LEFT);
    }
    return 1;
}

int PersonalShopDrawText() {
    if (PersonalShopWindow::isOpen && WindowSlideOffsets[8].offset > 0) {
        const int left = WindowLeft(8);
        const int64_t total = PersonalShopTotal();
        Money(total, left, BOX_A_TOP);
        Money(GoldCapRemaining(total), left, BOX_B_TOP);
        for (const sITEM& item : PersonalShopWindow::items)
            PotionCount(item, left);
    }
    if (PersonalShopViewWindow::isOpen && WindowSlideOffsets[9].offset > 0) {
        const int left = WindowLeft(9);
        if (PlayerInfo) Money(PlayerInfo->money, left, BOX_B_TOP);
        for (const sITEM& item : PersonalShopViewWindow::items)
            PotionCount(item, left);
    }
    if (PersonalShopTitleBoxOpen) {
        PutText(TITLE_BOX_X + 60, TITLE_BOX_Y + 20, "Thông tin về cửa hàng");
        DrawTitleLines(TITLE_BOX_X + 32, TITLE_BOX_Y + 60);
    }
    return 1;
}
