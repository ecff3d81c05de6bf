// What the warehouse window draws: its panel at the family's place with the shown page's tab lit,
// the page's items, where the held item would go (placed, swapped or refused), the twins that
// cannot move, the stored gold and the page number.
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "items/inventory.h"
#include "items/item_icons.h"
#include "items/item_services.h"
#include "items/shop_window.h"
#include "items/trade_family.h"

#include <cstdio>

namespace {

constexpr D3DCOLOR PLACE_COLOUR = 0x8000C000, REFUSED_COLOUR = 0x80FF0000, SWAP_COLOUR = 0x800080FF,
                   TWIN_COLOUR = 0x80FF8000, HOVER_COLOUR = 0x80A0EB00, UNUSABLE_COLOUR = 0x80FF0000;
constexpr DWORD TEXT_COLOUR = 0xFFFFFF;
// The stored gold in the box beside the gold button; the page below the tabs.
constexpr int GOLD_TEXT_X = 262, GOLD_TEXT_Y = 218, PAGE_TEXT_X = 230, PAGE_TEXT_Y = 270;
// The panel's top below the family's origin: its grid stands where the shop's does.
constexpr int WAREHOUSE_PANEL_TOP = 90;

void DrawWarehousePicture(IDirect3DTexture9* texture, int x, int y) {
    D3DSURFACE_DESC desc{};
    if (texture && texture->GetLevelDesc(0, &desc) == D3D_OK)
        DrawClippedImage(x, y, texture, 0, 0, static_cast<int>(desc.Width), static_cast<int>(desc.Height), 1);
}

void PutWarehouseText(int x, int y, const char* text) {
    if (InterfaceFonts[INTERFACE_FONT_NORMAL])
        DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], x, y, text, -1, TEXT_COLOUR);
}

bool MarkedAsTwin(int slot) {
    for (int32_t mark : WarehouseWindow::duplicateMarks)
        if (mark == slot + 1) return true;
    return false;
}

} // namespace

int WarehouseWindow::Draw() {
    if (!isOpen || page < 0 || page >= WAREHOUSE_PAGES) return 1;
    const int left = TradeWindowLeft();
    DrawWarehousePicture(ShopWarehousePicture(-1), left, TRADE_FAMILY_Y0 + WAREHOUSE_PANEL_TOP);
    DrawWarehousePicture(ShopWarehousePicture(page), left + WAREHOUSE_TAB_LEFT + WAREHOUSE_TAB_STEP * page,
                         TRADE_FAMILY_Y0 + WAREHOUSE_TAB_TOP);
    // Where the held item would go, in the colour of what would happen there: placed, swapped with
    // the item it covers, or refused.
    const sPLACE_RECT& r = TradeFamily.placeRect;
    const int state = TradeFamily.cursorState;
    if (r.w && r.h && (state == CURSOR_PLACE || state == CURSOR_SWAP || state == CURSOR_REFUSED))
        DrawColorBox(state == CURSOR_PLACE  ? PLACE_COLOUR
                     : state == CURSOR_SWAP ? SWAP_COLOUR
                                            : REFUSED_COLOUR,
                     r.x, r.y, r.w, r.h);
    const sITEM* slots = items[page];
    for (int i = 0; i < WAREHOUSE_SHOWN_SLOTS; ++i) {
        const sITEM& item = slots[i];
        if (!item.inUse) continue;
        if (TradeFamily.cursorState == CURSOR_SWAP && TradeFamily.overlapSlot == i + 1)
            DrawColorBox(SWAP_COLOUR, item.x, item.y, item.pixelWidth, item.pixelHeight);
        else if (MarkedAsTwin(i))
            DrawColorBox(TWIN_COLOUR, item.x, item.y, item.pixelWidth, item.pixelHeight);
        else if (TradeFamily.hoverSlot == i + 1)
            DrawColorBox(HOVER_COLOUR, item.x, item.y, item.pixelWidth, item.pixelHeight);
        if (item.info.cannotUse)
            DrawColorBox(UNUSABLE_COLOUR, item.x, item.y, item.pixelWidth, item.pixelHeight);
        if (IDirect3DTexture9* icon = LoadItemIcon(IconRow(item)))
            DrawClippedImage(item.x, item.y, icon, 0, 0, item.pixelWidth, item.pixelHeight, 1);
    }
    return 1;
}

int WarehouseWindow::DrawText() {
    if (!isOpen || page < 0 || page >= WAREHOUSE_PAGES) return 1;
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    char text[32];
    FormatNumberWithCommas(GetWarehouseGold(), text);
    PutWarehouseText(left + GOLD_TEXT_X, y0 + GOLD_TEXT_Y, text);
    std::snprintf(text, sizeof text, "Trang: %d/%d", page + 1, ExtraPages() + 1);
    PutWarehouseText(left + PAGE_TEXT_X, y0 + PAGE_TEXT_Y, text);
    for (const sITEM& item : items[page]) {
        if (!item.inUse || item.slotMask != SLOT_POTION) continue;
        std::snprintf(text, sizeof text, "%d", item.info.count);
        PutWarehouseText(item.x, item.y, text);
    }
    return 1;
}
