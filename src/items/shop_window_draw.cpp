// The NPC shop's pictures and what it draws: the panel, the tabs and buttons, the hovered item's
// cells, the marks of items the character cannot use, the item icons, the money and the price.
#include "items/shop_window.h"

#include "base/shell_state.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "gamedata/unit_info.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/main_bar.h"
#include "items/item_icons.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/personal_shop.h"

#include <cstdio>

namespace {

// These values index both ShopPictureFiles and ShopPictures, so a new picture needs its file name
// at the same position in the list below. SPIC_COUNT also stands for "no picture" in
// ButtonPictures and must never be used as an index.
enum ShopPicture {
    SPIC_PANEL,
    SPIC_PANEL_B,
    SPIC_MONEY,
    SPIC_REPAIR_ALL,
    SPIC_REPAIR,
    SPIC_SELL,
    SPIC_BUY,
    SPIC_REPAIR_ALL_UP,
    SPIC_REPAIR_UP,
    SPIC_SELL_UP,
    SPIC_BUY_UP,
    SPIC_RIGHT_ARROW,
    SPIC_LEFT_ARROW,
    SPIC_TAB_ATTACK,
    SPIC_TAB_DEFENCE,
    SPIC_TAB_SINGLE,
    SPIC_TAB_ATTACK_UP,
    SPIC_TAB_DEFENCE_UP,
    SPIC_EXIT,
    SPIC_GRID,
    SPIC_INFO_REPAIR_ALL,
    SPIC_INFO_REPAIR,
    SPIC_INFO_SELL,
    SPIC_INFO_BUY,
    SPIC_TITLE,
    SPIC_TITLE_SINGLE,
    SPIC_FIRST_SHARED, // the pictures the trade-family windows draw from this set
    SPIC_WAREHOUSE = SPIC_FIRST_SHARED + 1,
    // 26 + 4 = 30, the place of Warehouse_1.bmp. The five tab pictures must stay consecutive,
    // because ShopWarehousePicture adds the tab number to this value.
    SPIC_WAREHOUSE_TAB_1 = SPIC_FIRST_SHARED + 4,
    // Mend: the set was sized for 35 shared pictures where 31 are named, and the four rows left
    // null were formatted into paths with "%s" (undefined; the C library wrote "(null)" and the
    // game looked for a picture of that name). The set holds the pictures it names.
    SPIC_COUNT = SPIC_FIRST_SHARED + 31,
};
const char* const ShopPictureFiles[] = {
    "shop-1.bmp",
    "shop-3_a.bmp",
    "my_money.bmp",
    "AllRepair.bmp",
    "Repair.bmp",
    "Sell.bmp",
    "Buy.bmp",
    "DefaultAllRepair.bmp",
    "DefaultRepair.bmp",
    "Sell0.bmp",
    "Buy0.bmp",
    "RightArrow.bmp",
    "LeftArrow.bmp",
    "TabAttack.bmp",
    "TabDefense.bmp",
    "TabEtc.bmp",
    "TabAttack0.bmp",
    "TabDefense0.bmp",
    "ButtonExit.bmp",
    "Grid.bmp",
    "ButtonInfo\\RepairAllInfo.bmp",
    "ButtonInfo\\RepairInfo.bmp",
    "ButtonInfo\\SellInfo.bmp",
    "ButtonInfo\\BuyInfo.bmp",
    "title-shop.bmp",
    "title-TabEtc.bmp",
    "Trade.bmp",
    "Warehouse.bmp",
    "weight.bmp",
    "NoUseBox.bmp",
    "Warehouse_1.bmp",
    "Warehouse_2.bmp",
    "Warehouse_3.bmp",
    "Warehouse_4.bmp",
    "Warehouse_5.bmp",
    "Title-TabPackman.bmp",
    "TabPackman.bmp",
    "CraftItem\\CraftItemMain.bmp",
    "CraftItem\\CraftItemAgingMain.bmp",
    "CraftItem\\Button.bmp",
    "CraftItem\\ButtonInfo.bmp",
    "CraftItem\\Title.bmp",
    "Aging\\Aging_Title.bmp",
    "Aging\\ButtonInfo.bmp",
    "SmeltingItem\\SmeltingMain.bmp",
    "SmeltingItem\\SmeltingTitle.bmp",
    "SmeltingItem\\ButtonInfo.bmp",
    "Manufacture\\ManufactureMain.bmp",
    "Manufacture\\ManufactureTitle.bmp",
    "Manufacture\\ButtonInfo.bmp",
    "CraftItem\\MResetTitle.bmp",
    "CraftItem\\MResetMain.bmp",
    "CraftItem\\MResetButton.bmp",
    "CraftItem\\MResetButtonInfo.bmp",
    "Unlock\\ItemUnlockMain.bmp",
    "Unlock\\ItemUnlockTitle.bmp",
    "Unlock\\ItemUnlockButtonInfo.bmp",
};
// The list has no stated size, so a forgotten name fails the build instead of leaving a null
// entry. Only the number is checked: two names in the wrong order still compile and show the wrong
// pictures.
static_assert(sizeof ShopPictureFiles / sizeof ShopPictureFiles[0] == SPIC_COUNT, "a name for every picture");
constexpr const char* SHOP_FOLDER = "Image\\DovArada\\Shopall\\";
// An entry is null until LoadImages fills it and stays null when its load gives nothing, so each
// drawing function tests it first.
IDirect3DTexture9* ShopPictures[SPIC_COUNT] = {};

// The top byte is the opacity: 0x80 is about half, 0x50 about a third, so what lies beneath still
// shows through.
constexpr D3DCOLOR COLOUR_HOVER_CELLS = 0x80A0EB00, COLOUR_UNUSABLE = 0x80FF0000, COLOUR_PRESSED = 0x50000000;
constexpr DWORD TEXT_WHITE = 0xFFFFFF;
constexpr int PANEL_TOP = 40, PANEL_WIDTH = 344, PANEL_HEIGHT = 264;
// The text boxes: the hovered item's price with tax, and the player's money.
constexpr int TEXT_BOX_LEFT = 231, TEXT_BOX_RIGHT = 351;
// ShopExplanationTop keeps its own copies of these numbers (168 and 198 + 24) to hold explanations
// clear of both boxes; change them together.
constexpr int PRICE_BOX_TOP = 168, MONEY_BOX_TOP = 198, TEXT_BOX_HEIGHT = 24;

// The picture at its own size, or stretched over a button's rectangle.
void WholePicture(int picture, int x, int y) {
    IDirect3DTexture9* texture = ShopPictures[picture];
    // The size comes from the texture itself; without a texture or its description nothing is
    // drawn.
    D3DSURFACE_DESC desc{};
    if (texture && texture->GetLevelDesc(0, &desc) == D3D_OK)
        DrawClippedImage(x, y, texture, 0, 0, static_cast<int>(desc.Width), static_cast<int>(desc.Height), 1);
}
// Takes a button number counted from 1; SHOP_BUTTON_NONE would read before the table. It adds the
// window's left edge itself, while WholePicture expects an x that already includes it.
void ButtonPicture(int picture, int button) {
    const sSHOP_RECT& r = ShopButtonRects[button - 1];
    if (ShopPictures[picture])
        DrawClippedImage(ShopLeft() + r.x1, r.y1, ShopPictures[picture], 0, 0, r.x2 - r.x1, r.y2 - r.y1, 1);
}

// Each button's image while the mouse is over it, and the explanation shown above it.
struct sBUTTON_PICTURES {
    int pressed, info;
};
// In the order of the button numbers, less one: SHOP_BUTTON_SELL is 3 and uses entry 2. SPIC_COUNT
// as info marks a button without an explanation.
constexpr sBUTTON_PICTURES ButtonPictures[SHOP_BUTTONS] = {
    {SPIC_REPAIR_ALL, SPIC_INFO_REPAIR_ALL},
    {SPIC_REPAIR, SPIC_INFO_REPAIR},
    {SPIC_SELL, SPIC_INFO_SELL},
    {SPIC_BUY, SPIC_INFO_BUY},
    {SPIC_RIGHT_ARROW, SPIC_COUNT},
    {SPIC_LEFT_ARROW, SPIC_COUNT},
    {SPIC_EXIT, SPIC_COUNT},
    {SPIC_TAB_ATTACK, SPIC_COUNT},
    {SPIC_TAB_DEFENCE, SPIC_COUNT},
};

// Draws in layers: the resting pictures, then the shade on one arrow, then the hovered button's
// picture and explanation, which must come last to lie on top.
void DrawButtons(int left) {
    const bool tabs = ShopTab != SHOP_TAB_SINGLE;
    if (tabs) {
        ButtonPicture(ShopTab == SHOP_TAB_ATTACK ? SPIC_TAB_ATTACK : SPIC_TAB_ATTACK_UP,
                      SHOP_BUTTON_TAB_ATTACK);
        ButtonPicture(ShopTab == SHOP_TAB_DEFENCE ? SPIC_TAB_DEFENCE : SPIC_TAB_DEFENCE_UP,
                      SHOP_BUTTON_TAB_DEFENCE);
        ButtonPicture(SPIC_REPAIR_ALL_UP, SHOP_BUTTON_REPAIR_ALL);
        ButtonPicture(SPIC_REPAIR_UP, SHOP_BUTTON_REPAIR);
        WholePicture(SPIC_TITLE, left, PANEL_TOP - 24);
    } else {
        // A shop without tabs shows one picture at its own size, from the attack tab's top left
        // corner, and gets no repair buttons.
        const sSHOP_RECT& a = ShopButtonRects[SHOP_BUTTON_TAB_ATTACK - 1];
        WholePicture(SPIC_TAB_SINGLE, left + a.x1, a.y1);
        WholePicture(SPIC_TITLE_SINGLE, left, PANEL_TOP - 24);
    }
    ButtonPicture(SPIC_SELL_UP, SHOP_BUTTON_SELL);
    ButtonPicture(SPIC_BUY_UP, SHOP_BUTTON_BUY);
    WholePicture(SPIC_MONEY, left + TEXT_BOX_LEFT, MONEY_BOX_TOP);
    // The arrow of the shown page is drawn pressed.
    ButtonPicture(SPIC_LEFT_ARROW, SHOP_BUTTON_LEFT);
    ButtonPicture(SPIC_RIGHT_ARROW, SHOP_BUTTON_RIGHT);
    // The state is 1 after a click on the right arrow, and 0 after the left arrow, a change of tab
    // or a newly received list.
    const sSHOP_RECT& pressed = ShopButtonRects[(ShopArrowState ? SHOP_BUTTON_RIGHT : SHOP_BUTTON_LEFT) - 1];
    DrawColorBox(COLOUR_PRESSED, left + pressed.x1, pressed.y1, pressed.x2 - pressed.x1,
                 pressed.y2 - pressed.y1);
    const int hovered = ShopHoverButton;
    // Zero means no button is hovered; the bounds also protect the table lookups below.
    if (hovered >= 1 && hovered <= SHOP_BUTTONS) {
        // The same four buttons that LButtonDown ignores in a shop without tabs, so they do not
        // light up there either.
        const bool disabled =
            !tabs && (hovered == SHOP_BUTTON_REPAIR_ALL || hovered == SHOP_BUTTON_REPAIR ||
                      hovered == SHOP_BUTTON_TAB_ATTACK || hovered == SHOP_BUTTON_TAB_DEFENCE);
        if (!disabled) {
            ButtonPicture(ButtonPictures[hovered - 1].pressed, hovered);
            if (ButtonPictures[hovered - 1].info != SPIC_COUNT) {
                const sSHOP_RECT& r = ShopButtonRects[hovered - 1];
                // Sell starts at y 259, so its explanation stands at 259 - 27 = 232, below the
                // money box. Repair starts at 228; 201 would overlap that box, so it goes to 256 +
                // 3 = 259.
                WholePicture(ButtonPictures[hovered - 1].info, left + r.x1, ShopExplanationTop(r));
            }
        }
    }
}

// The hover cells and the red mark go down before the icons, so that they tint the background and
// not the item. The hover rectangle is the one ShopWindow::Main last set.
void DrawItems(int left) {
    if (ShopHoverItem) {
        // An item at (43, 108) of 44 by 66 pixels covers 2 columns and 3 rows; its last cell is
        // drawn at left + 65, y 152.
        for (int c = 0; c < ShopHoverRect[2]; ++c)
            for (int r = 0; r < ShopHoverRect[3]; ++r) {
                const int x = left + ShopHoverRect[0] + c * SHOP_CELL, y = ShopHoverRect[1] + r * SHOP_CELL;
                if (ShopPictures[SPIC_GRID])
                    DrawClippedImage(x, y, ShopPictures[SPIC_GRID], 0, 0, SHOP_CELL, SHOP_CELL, 1);
            }
        DrawColorBox(COLOUR_HOVER_CELLS, left + ShopHoverRect[0], ShopHoverRect[1],
                     ShopHoverRect[2] * SHOP_CELL, ShopHoverRect[3] * SHOP_CELL);
    }
    for (const sITEM& item : ShopWindow::shown) {
        if (!item.inUse) continue;
        if (item.info.cannotUse)
            DrawColorBox(COLOUR_UNUSABLE, left + item.x, item.y, item.pixelWidth, item.pixelHeight);
        // An item without an icon keeps its place and its red mark; only the picture is left out.
        if (IDirect3DTexture9* icon = LoadItemIcon(FindItemTableIndex(item.info.code)))
            DrawClippedImage(left + item.x, item.y, icon, 0, 0, item.pixelWidth, item.pixelHeight, 1);
    }
}

void PutText(int x, int y, const char* text) {
    if (InterfaceFonts[INTERFACE_FONT_NORMAL])
        DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], x, y, text, -1, TEXT_WHITE);
}

} // namespace

// Tab -1 gives the panel and tab 2 gives entry 32, Warehouse_3.bmp. The set keeps ownership: the
// caller gets no reference of its own and must not use the pointer after ReleaseImages.
IDirect3DTexture9* ShopWarehousePicture(int tab) {
    if (tab < -1 || tab > 4) return nullptr;
    return ShopPictures[tab < 0 ? SPIC_WAREHOUSE : SPIC_WAREHOUSE_TAB_1 + tab];
}

int ShopWindow::Init() {
    LoadImages();
    return PersonalShopLoadImages();
}

int ShopWindow::LoadImages() {
    for (int i = 0; i < SPIC_COUNT; ++i) {
        // Skipping loaded entries lets this run again without losing textures, and retries those
        // still null.
        if (ShopPictures[i]) continue;
        // The longest path, folder and name, is 55 characters; snprintf would cut a longer one
        // short.
        char file[128];
        std::snprintf(file, sizeof file, "%s%s", SHOP_FOLDER, ShopPictureFiles[i]);
        ShopPictures[i] = LoadImageTexture(file);
    }
    return 1;
}

int ShopWindow::ReleaseImages() {
    // Taken by reference so that ReleaseObject gets the address of the entry itself. LoadImages
    // reloads only entries that are null.
    for (IDirect3DTexture9*& picture : ShopPictures)
        ReleaseObject(&picture);
    return 1;
}

int ShopWindow::Close() {
    PersonalShopReleaseImages();
    return ReleaseImages();
}

int ShopWindow::Draw() {
    PersonalShopDraw();
    DrawRestartMenu();
    // Tests the slide and not isOpen, so the window is still drawn while it moves. At offset 100
    // the left edge is 100 - 384 = -284 and only the panel's last 60 pixels show. The personal
    // shop and restart menu above do not depend on it.
    if (WindowSlideOffsets[2].offset <= 0) return 1;
    const int left = ShopLeft();
    if (ShopPictures[SPIC_PANEL])
        DrawClippedImage(left, PANEL_TOP, ShopPictures[SPIC_PANEL], 0, 0, PANEL_WIDTH, PANEL_HEIGHT, 1);
    DrawButtons(left);
    DrawItems(left);
    return 1;
}

int ShopWindow::DrawText() {
    PersonalShopDrawText();
    DrawRestartMenuText();
    if (WindowSlideOffsets[2].offset <= 0) return 1;
    const int left = ShopLeft();
    // Enough for any 64-bit amount: 19 digits, 6 commas, a sign and the terminator take 27.
    char text[32];
    if (PlayerInfo) {
        FormatNumberWithCommas(PlayerInfo->money, text);
        PutText(CenterTextX(left + TEXT_BOX_LEFT, left + TEXT_BOX_RIGHT, text),
                MONEY_BOX_TOP + TEXT_BOX_HEIGHT / 4, text);
    }
    // Only the money is grouped by commas; the price with its tax is written as a plain number.
    if (ShopHoverItem) {
        // ShopHoverPrice is untaxed, so the tax is added here, for one item. PriceWithTax limits
        // its result to the int range, which suits %d.
        std::snprintf(text, sizeof text, "%d", PriceWithTax(ShopHoverPrice));
        PutText(CenterTextX(left + TEXT_BOX_LEFT, left + TEXT_BOX_RIGHT, text),
                PRICE_BOX_TOP + TEXT_BOX_HEIGHT / 4, text);
    }
    return 1;
}
