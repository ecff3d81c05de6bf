// What the trade window draws: both offers (the partner's above the own), the placement and
// hover highlights, the check marks, and the names, weights and gold of both sides.
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/texture_list.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "items/inventory.h"
#include "items/item_icons.h"
#include "items/item_services.h"
#include "items/trade_family.h"

#include <cstdio>

namespace {

enum TradePicture {
    TPIC_CANCEL,
    TPIC_CANCEL_INFO,
    TPIC_BUTTON_OK,
    TPIC_CHECK,
    TPIC_CHECK_GREY,
    TPIC_CHECK_INFO,
    TPIC_CHECK_DELAY,
    TPIC_FRAME,
    TPIC_COUNT
};
const char* const TradePictureFiles[TPIC_COUNT] = {
    "Image\\DovArada\\shopall\\Trade_Cancel.bmp",          "Image\\DovArada\\shopall\\Trade_CancelInfo.bmp",
    "Image\\DovArada\\shopall\\TradeButton\\ButtonOk.bmp", "Image\\DovArada\\shopall\\Trade_Check.bmp",
    "Image\\DovArada\\shopall\\Trade_Check_Glay.bmp",      "Image\\DovArada\\shopall\\Trade_Check_Info.bmp",
    "Image\\DovArada\\shopall\\Trade_Check_Delay.bmp",     "Image\\DovArada\\shopall\\Trade_0.bmp"};
IDirect3DTexture9* TradePictures[TPIC_COUNT] = {};
// The aging stone plan's icons, by stone kind 1..18; loaded with the trade pictures and kept.
constexpr int STONE_KINDS = 18, FIRST_STONE_PICTURE = 101;
IDirect3DTexture9* StoneIcons[STONE_KINDS] = {};

constexpr D3DCOLOR TRADE_PLACE_COLOUR = 0x8000C000, TRADE_REFUSED_COLOUR = 0x80FF0000,
                   TRADE_HOVER_COLOUR = 0x80A0EB00, TRADE_UNUSABLE_COLOUR = 0x80FF0000;
constexpr DWORD TRADE_TEXT_COLOUR = 0xFFFFFF;
constexpr int TRADE_SLIDE = 4;

void DrawPicture(int picture, int x, int y) {
    IDirect3DTexture9* texture = TradePictures[picture];
    if (!texture) return;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    DrawClippedImage(x, y, texture, 0, 0, static_cast<int>(desc.Width), static_cast<int>(desc.Height), 1);
}

void DrawOffer(const sITEM* items, int raise, int side) {
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        const sITEM& item = items[i];
        if (!item.inUse) continue;
        const int y = item.y - raise;
        if (TradeFamily.hoverSlot == i + 1 && TradeFamily.hoverSide == side)
            DrawColorBox(TRADE_HOVER_COLOUR, item.x, y, item.pixelWidth, item.pixelHeight);
        if (item.info.cannotUse)
            DrawColorBox(TRADE_UNUSABLE_COLOUR, item.x, y, item.pixelWidth, item.pixelHeight);
        if (IDirect3DTexture9* icon = LoadItemIcon(FindItemTableIndex(item.info.code)))
            DrawClippedImage(item.x, y, icon, 0, 0, item.pixelWidth, item.pixelHeight, 1);
    }
}

void PutTradeText(int x, int y, const char* text) {
    if (InterfaceFonts[INTERFACE_FONT_NORMAL])
        DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], x, y, text, -1, TRADE_TEXT_COLOUR);
}

void PutPotionCounts(const sITEM* items, int raise) {
    char text[16];
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        if (!items[i].inUse || items[i].slotMask != SLOT_POTION) continue;
        std::snprintf(text, sizeof text, "%d", items[i].info.count);
        PutTradeText(items[i].x, items[i].y - raise, text);
    }
}

void PutSide(int left, int top, const char* name, int weight, int gold) {
    char text[32];
    if (name) PutTradeText(left + 100, top, name);
    if (weight > 0) {
        std::snprintf(text, sizeof text, "%d", weight);
        PutTradeText(left + 100, top + 18, text);
    }
    FormatNumberWithCommas(gold, text);
    PutTradeText(left + 160, top + 18, text);
}

} // namespace

int TradeWindow::LoadImages() {
    for (int i = 0; i < TPIC_COUNT; ++i)
        if (!TradePictures[i]) TradePictures[i] = LoadImageTexture(TradePictureFiles[i]);
    char path[64];
    for (int i = 0; i < STONE_KINDS; ++i) {
        if (StoneIcons[i]) continue;
        std::snprintf(path, sizeof path, "Image\\DovArada\\shopall\\Aging\\itos%d_.bmp",
                      FIRST_STONE_PICTURE + i);
        StoneIcons[i] = LoadImageTexture(path);
    }
    return 1;
}

int TradeWindow::ReleaseImages() {
    for (IDirect3DTexture9*& picture : TradePictures)
        ReleaseObject(&picture);
    return 1;
}

int TradeWindow::Close() {
    return 1;
}

int TradeWindow::Draw() {
    WarehouseWindow::Draw();
    if (!isOpen || WindowSlideOffsets[TRADE_SLIDE].offset <= 0) return 1;
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    DrawPicture(TPIC_FRAME, left, y0 + 120);
    const sPLACE_RECT& r = TradeFamily.placeRect;
    if (r.w && r.h && (TradeFamily.cursorState == CURSOR_PLACE || TradeFamily.cursorState == CURSOR_REFUSED))
        DrawColorBox(TradeFamily.cursorState == CURSOR_PLACE ? TRADE_PLACE_COLOUR : TRADE_REFUSED_COLOUR, r.x,
                     r.y, r.w, r.h);
    DrawOffer(partnerOffer.items, PARTNER_OFFER_RAISE, 2);
    DrawOffer(ownOffer, 0, 1);
    if (ownChecked && !TradeFamily.offerTakenLock)
        DrawPicture(TPIC_CHECK, left + 253, y0 + 310);
    else if (TradeFamily.offerTakenLock)
        DrawPicture(TPIC_CHECK_GREY, left + 253, y0 + 310);
    if (partnerOffer.checked) DrawPicture(TPIC_CHECK, left + 252, y0 + 221);
    if (TradeFamily.hoverButton == TRADE_BUTTON_CANCEL) DrawPicture(TPIC_CANCEL, left + 305, y0 + 314);
    if (TradeFamily.hoverButton == TRADE_BUTTON_CHECK)
        DrawPicture(partnerChangedLock ? TPIC_CHECK_DELAY : TPIC_CHECK_INFO, left + 253, y0 + 310);
    return 1;
}

int TradeWindow::DrawText() {
    WarehouseWindow::DrawText();
    if (requestPending) PutTradeText(551, 20, partnerName);
    if (!isOpen || WindowSlideOffsets[TRADE_SLIDE].offset <= 0) return 1;
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    PutPotionCounts(partnerOffer.items, PARTNER_OFFER_RAISE);
    PutPotionCounts(ownOffer, 0);
    PutSide(left, y0 + 180, partnerName, partnerOffer.weight, partnerOffer.gold);
    PutSide(left, y0 + 340, nullptr, ownWeight, ownGold);
    return 1;
}
