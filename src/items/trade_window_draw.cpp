// What the trade window draws: both offers (the partner's above the own), the placement and
// hover highlights, the check marks, and the names, weights and gold of both sides; and the
// processing members: their slots, the aging stone plan, the buttons, the fee and the result box.
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/texture_list.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "items/inventory.h"
#include "items/item_icons.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/trade_family.h"

#include <cstdint>
#include <cstring>

#include <cstdio>

namespace {

// The values index TradePictures and TradePictureFiles, so a new picture needs its entry at the
// same position in both the enum and the file list, ahead of TPIC_COUNT.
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
// Indexed by kind less 1. ReleaseImages leaves these alone, and LoadImages skips entries that are
// already filled.
IDirect3DTexture9* StoneIcons[STONE_KINDS] = {};

// The top byte is the alpha: 0x80 makes each highlight about half transparent, so the background
// stays visible through it.
constexpr D3DCOLOR TRADE_PLACE_COLOUR = 0x8000C000, TRADE_REFUSED_COLOUR = 0x80FF0000,
                   TRADE_HOVER_COLOUR = 0x80A0EB00, TRADE_UNUSABLE_COLOUR = 0x80FF0000;
constexpr DWORD TRADE_TEXT_COLOUR = 0xFFFFFF;
// The trade window's entry in WindowSlideOffsets; Draw and DrawText show the window only while
// that offset is above 0.
constexpr int TRADE_SLIDE = 4;

void DrawPicture(int picture, int x, int y) {
    // A picture that is not loaded is skipped, so a missing image costs only its own part of the
    // window.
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
        // The partner's items keep the y of his own offer area, and the raise lifts them into the
        // upper area: a stored y of 250 is drawn at 140 with a raise of 110.
        const int y = item.y - raise;
        // Both offers number their slots from 1, so the side must match too; otherwise hovering
        // slot 3 of one offer would light slot 3 of the other.
        if (TradeFamily.hoverSlot == i + 1 && TradeFamily.hoverSide == side)
            DrawColorBox(TRADE_HOVER_COLOUR, item.x, y, item.pixelWidth, item.pixelHeight);
        // The boxes are drawn before the icon, so the icon stays on top of its highlight.
        if (item.info.cannotUse)
            DrawColorBox(TRADE_UNUSABLE_COLOUR, item.x, y, item.pixelWidth, item.pixelHeight);
        const int row = side == 2 ? PartnerIconRow(item) : FindItemTableIndex(item.info.code);
        if (IDirect3DTexture9* icon = LoadItemIcon(row))
            DrawClippedImage(item.x, y, icon, 0, 0, item.pixelWidth, item.pixelHeight, 1);
    }
}

void PutTradeText(int x, int y, const char* text) {
    // Without the font the text is left out; every text of this window goes through this check.
    if (InterfaceFonts[INTERFACE_FONT_NORMAL])
        DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], x, y, text, -1, TRADE_TEXT_COLOUR);
}

void PutPotionCounts(const sITEM* items, int raise) {
    char text[16];
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        // Only potion slots show a number. It is the same count that OfferWeight adds as their
        // weight.
        if (!items[i].inUse || items[i].slotMask != SLOT_POTION) continue;
        std::snprintf(text, sizeof text, "%d", items[i].info.count);
        PutTradeText(items[i].x, items[i].y - raise, text);
    }
}

// Where the window's texts stand (window coordinates), in the fields the background leaves for
// them: the partner's name, weight and gold in the box beside his offer, the own gold beside the
// gold button and the own weight under it.
constexpr int PARTNER_TEXT_X = 232, PARTNER_NAME_Y = 90, PARTNER_WEIGHT_Y = 116, PARTNER_GOLD_Y = 146;
constexpr int OWN_GOLD_X = 278, OWN_GOLD_Y = 209, OWN_WEIGHT_X = 252, OWN_WEIGHT_Y = 236;

void PutWeight(int x, int y, int weight) {
    // An empty offer shows no weight at all, whereas PutGold also prints a gold amount of 0.
    if (weight <= 0) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", weight);
    PutTradeText(x, y, text);
}

void PutGold(int x, int y, int gold) {
    char text[32] = {};
    FormatNumberWithCommas(gold, text);
    PutTradeText(x, y, text);
}

// The trade window's buttons in window coordinates: the gold button where its hover is (the
// rectangle shifted 10 pixels right), the check and cancel buttons at their rectangles, and the
// place of their hints below them.
constexpr int GOLD_BUTTON_X = 245, GOLD_BUTTON_Y = 205, GOLD_BUTTON_W = 26, GOLD_BUTTON_H = 22;
constexpr int CHECK_BUTTON_X = 253, CHECK_BUTTON_TOP = 310, CANCEL_BUTTON_X = 305, CANCEL_BUTTON_TOP = 314;
constexpr int BUTTON_HINT_X = 236, BUTTON_HINT_TOP = 339;
constexpr D3DCOLOR BUTTON_HOVER_COLOUR = 0x50FFFFFF;

// The trade request box at the top right: the name at (551, 20), the accept button at x 651..667,
// y 15..31 and the decline button 21 pixels lower, in a frame of the interface's 16-pixel tiles.
constexpr int REQUEST_BOX_X = 532, REQUEST_BOX_Y = 4, REQUEST_BOX_COLUMNS = 9, REQUEST_BOX_ROWS = 4;
constexpr int REQUEST_BUTTON_X = 651, REQUEST_ACCEPT_Y = 15, REQUEST_DECLINE_Y = 36, REQUEST_BUTTON_SIZE = 16;

void DrawRequestBox() {
    // The box depends only on the waiting request, not on isOpen, because a request arrives before
    // a trade is open.
    if (!TradeWindow::requestPending) return;
    DrawTooltipBox(REQUEST_BOX_X, REQUEST_BOX_Y, REQUEST_BOX_COLUMNS, REQUEST_BOX_ROWS, 255);
    DrawIndexedImage(TradeFamily.buttonImages[0], REQUEST_BUTTON_X, REQUEST_ACCEPT_Y, REQUEST_BUTTON_SIZE,
                     REQUEST_BUTTON_SIZE, 255, 0);
    DrawIndexedImage(TradeFamily.buttonImages[1], REQUEST_BUTTON_X, REQUEST_DECLINE_Y, REQUEST_BUTTON_SIZE,
                     REQUEST_BUTTON_SIZE, 255, 0);
    // requestAnswer uses the numbering of TradeRequestButtonAt, 1 accept and 2 decline. Accept is
    // marked with its own picture, decline with a translucent box, both over the buttons drawn
    // above.
    if (TradeWindow::requestAnswer == 1) DrawPicture(TPIC_BUTTON_OK, REQUEST_BUTTON_X, REQUEST_ACCEPT_Y);
    if (TradeWindow::requestAnswer == 2)
        DrawColorBox(BUTTON_HOVER_COLOUR, REQUEST_BUTTON_X, REQUEST_DECLINE_Y, REQUEST_BUTTON_SIZE,
                     REQUEST_BUTTON_SIZE);
}

constexpr D3DCOLOR PROCESS_BUTTON_COLOUR = 0x60FFFFFF, RESULT_BOX_COLOUR = 0xC0000000;
constexpr int RESULT_BOX_X = 230, RESULT_BOX_Y = 200, RESULT_TILE = 16;
const char* const AlchemyPictureFiles[3] = {"Image\\DovArada\\shopall\\shop_alchemy.bmp",
                                            "Image\\DovArada\\shopall\\Bt_alchemy.bmp",
                                            "Image\\DovArada\\shopall\\title_alchemy.bmp"};
// Filled by DrawProcessMembers the first time the alchemy form is shown, not by LoadImages.
IDirect3DTexture9* AlchemyPictures[3] = {};

// Each processing member's background and title, in the order craft, aging, smelting,
// manufacture, item reset; the result box's nine 16-pixel tiles (corners, edges, middle) in one
// 48 x 48 picture.
enum MemberPicture { MPIC_CRAFT, MPIC_AGING, MPIC_SMELTING, MPIC_MANUFACTURE, MPIC_ITEM_RESET, MPIC_COUNT };
const char* const MemberBackgroundFiles[MPIC_COUNT] = {"Image\\DovArada\\shopall\\Craft\\craftmain.bmp",
                                                       "Image\\DovArada\\shopall\\Aging\\agingmain.bmp",
                                                       "Image\\DovArada\\shopall\\Smelting\\smeltmain.bmp",
                                                       "Image\\DovArada\\shopall\\Manufacture\\manumain.bmp",
                                                       "Image\\DovArada\\shopall\\ItemReset\\resetmain.bmp"};
const char* const MemberTitleFiles[MPIC_COUNT] = {"Image\\DovArada\\shopall\\Craft\\crafttitle.bmp",
                                                  "Image\\DovArada\\shopall\\Aging\\agingtitle.bmp",
                                                  "Image\\DovArada\\shopall\\Smelting\\smelttitle.bmp",
                                                  "Image\\DovArada\\shopall\\Manufacture\\manutitle.bmp",
                                                  "Image\\DovArada\\shopall\\ItemReset\\resettitle.bmp"};
IDirect3DTexture9* MemberBackgrounds[MPIC_COUNT] = {};
IDirect3DTexture9* MemberTitles[MPIC_COUNT] = {};
const char* const ResultBoxFile = "Image\\DovArada\\shopall\\ResultBox.bmp";
// While this is null, DrawResultBox falls back to a plain dark box.
IDirect3DTexture9* ResultBoxTiles = nullptr;
// Where a member's background and title stand in window coordinates (below the origin).
constexpr int MEMBER_BACKGROUND_TOP = 120, MEMBER_TITLE_X = 116, MEMBER_TITLE_TOP = 126;

void DrawTexture(IDirect3DTexture9* texture, int x, int y) {
    if (!texture) return;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    DrawClippedImage(x, y, texture, 0, 0, static_cast<int>(desc.Width), static_cast<int>(desc.Height), 1);
}

// The slots of a processing member: the hover highlight and each item's icon.
void DrawSlots(const sITEM* items, int count) {
    for (int i = 0; i < count; ++i) {
        const sITEM& item = items[i];
        if (!item.inUse) continue;
        // The side is not compared here, as a processing member has only one set of slots.
        if (TradeFamily.hoverSlot == i + 1)
            DrawColorBox(TRADE_HOVER_COLOUR, item.x, item.y, item.pixelWidth, item.pixelHeight);
        if (IDirect3DTexture9* icon = LoadItemIcon(FindItemTableIndex(item.info.code)))
            DrawClippedImage(item.x, item.y, icon, 0, 0, item.pixelWidth, item.pixelHeight, 1);
    }
}

void DrawPlaceRect() {
    const sPLACE_RECT& r = TradeFamily.placeRect;
    // ClearPlaceRect zeroes the rectangle, so a zero width or height means that no placement is
    // shown.
    if (!r.w || !r.h) return;
    // A free position and a swap share the green box and a refusal gets the red one; the other
    // verdicts draw nothing.
    if (TradeFamily.cursorState == CURSOR_PLACE || TradeFamily.cursorState == CURSOR_SWAP)
        DrawColorBox(TRADE_PLACE_COLOUR, r.x, r.y, r.w, r.h);
    else if (TradeFamily.cursorState == CURSOR_REFUSED)
        DrawColorBox(TRADE_REFUSED_COLOUR, r.x, r.y, r.w, r.h);
}

bool AnyResult() {
    for (int32_t flag : TradeFamily.resultFlags)
        if (flag) return true;
    return false;
}

void DrawProcessMembers() {
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    // The alchemy form is the craft window with other pictures, so it is taken out of the open
    // array and drawn in its own branch below. Its slots are still the craft window's.
    const bool alchemy = CraftWindow::isOpen && CraftWindow::alchemyForm;
    const int32_t open[MPIC_COUNT] = {CraftWindow::isOpen && !alchemy, AgingWindow::isOpen,
                                      SmeltingWindow::isOpen, ManufactureWindow::isOpen,
                                      ItemResetWindow::isOpen};
    for (int i = 0; i < MPIC_COUNT; ++i) {
        if (!open[i]) continue;
        DrawTexture(MemberBackgrounds[i], left, y0 + MEMBER_BACKGROUND_TOP);
        DrawTexture(MemberTitles[i], left + MEMBER_TITLE_X, y0 + MEMBER_TITLE_TOP);
    }
    if (alchemy) {
        // Each picture is requested only while its entry is null, so after a successful load later
        // frames skip it.
        for (int i = 0; i < 3; ++i)
            if (!AlchemyPictures[i]) AlchemyPictures[i] = LoadImageTexture(AlchemyPictureFiles[i]);
        // The file order is background, button, title, hence index 2 for the title and 1 for the
        // button at the start position.
        DrawTexture(AlchemyPictures[0], left, y0 + MEMBER_BACKGROUND_TOP);
        DrawTexture(AlchemyPictures[2], left + MEMBER_TITLE_X, y0 + MEMBER_TITLE_TOP);
        DrawTexture(AlchemyPictures[1], left + PROCESS_START_LEFT, y0 + PROCESS_START_TOP);
    }
    if (AgingWindow::isOpen) {
        // The plan's stone icons on the cells that still wait for their stone.
        for (int cell = 0; cell < 12; ++cell) {
            // Kinds outside 1..18 are skipped: 0 has no icon, and kind - 1 must stay inside
            // StoneIcons.
            const int kind = AgingWindow::stonePlan[cell];
            if (kind < 1 || kind > STONE_KINDS) continue;
            // The twelve cells form four rows of three: cell 5 is column 2, row 1, so it lies two
            // cells right and one cell down from the first.
            DrawTexture(StoneIcons[kind - 1], left + 218 + BAG_CELL * (cell % 3),
                        y0 + 193 + BAG_CELL * (cell / 3));
        }
    }
    if (SmeltingWindow::isOpen && SmeltingWindow::items[0].inUse) {
        // The first slot's item decides which stone is wanted. The range is checked before
        // indexing because a code may have no matching kind.
        const int kind = SmeltingWindow::SheltomKindFor(SmeltingWindow::items[0].info.code);
        if (kind >= 1 && kind <= STONE_KINDS) DrawTexture(StoneIcons[kind - 1], left + 240, y0 + 223);
    }
    // Backgrounds and stone hints are already drawn, and the slots follow, so item icons cover
    // both the placement box and the hints.
    DrawPlaceRect();
    if (CraftWindow::isOpen) DrawSlots(CraftWindow::items, 15);
    if (AgingWindow::isOpen) DrawSlots(AgingWindow::items, 16);
    if (SmeltingWindow::isOpen) DrawSlots(SmeltingWindow::items, 5);
    if (ManufactureWindow::isOpen) DrawSlots(ManufactureWindow::items, 4);
    if (ItemResetWindow::isOpen) DrawSlots(ItemResetWindow::items, 2);
    // The button highlights come last so that no background or slot covers them.
    if (TradeFamily.processButton == PROCESS_BUTTON_START)
        DrawColorBox(PROCESS_BUTTON_COLOUR, left + PROCESS_START_LEFT, y0 + PROCESS_START_TOP,
                     PROCESS_START_RIGHT - PROCESS_START_LEFT, PROCESS_START_BOTTOM - PROCESS_START_TOP);
    if (TradeFamily.processButton == PROCESS_BUTTON_CANCEL) DrawPicture(TPIC_CANCEL, left + 305, y0 + 314);
}

void DrawResultBox() {
    // The flags alone decide whether the box shows. No window has to be open, so a result stays
    // visible after its window has closed.
    if (!AnyResult()) return;
    // Sizes not yet set fall back to 14 columns and 4 rows, a box of 224 by 64 pixels.
    const int columns = TradeFamily.resultTiles[0] > 0 ? TradeFamily.resultTiles[0] : RESULT_BOX_COLUMNS;
    const int rows = TradeFamily.resultTiles[1] > 0 ? TradeFamily.resultTiles[1] : 4;
    if (!ResultBoxTiles) {
        DrawColorBox(RESULT_BOX_COLOUR, RESULT_BOX_X, RESULT_BOX_Y, columns * RESULT_TILE,
                     rows * RESULT_TILE);
        return;
    }
    // Corner tiles at the corners, edge tiles along the sides, the middle tile inside.
    const auto source = [](int i, int last) {
        // Gives the tile's offset in the 48-pixel picture: the first tile reads from 0, the last
        // from 32 and those between from 16. With 14 columns, column 0 gives 0, column 13 gives 32
        // and columns 1 to 12 give 16.
        return i == 0 ? 0 : i == last ? 2 * RESULT_TILE : RESULT_TILE;
    };
    for (int row = 0; row < rows; ++row) {
        const int sy = source(row, rows - 1);
        for (int column = 0; column < columns; ++column) {
            const int sx = source(column, columns - 1);
            // The source is given as left, top, right and bottom edges, not as a size, hence the
            // added tile length.
            DrawClippedImage(RESULT_BOX_X + RESULT_TILE * column, RESULT_BOX_Y + RESULT_TILE * row,
                             ResultBoxTiles, sx, sy, sx + RESULT_TILE, sy + RESULT_TILE, 1);
        }
    }
}

// The processing members' fee, as the fee box shows it.
int ProcessFee() {
    if (AgingWindow::isOpen) {
        const sITEM& aged = AgingWindow::items[0];
        // Free aging and an empty first slot both show a fee of 0, not a missing fee.
        if (AgingWindow::freeAging || !aged.inUse) return 0;
        // Computed in 64 bits, as level times price can exceed 32 bits. Level 3 at price 1000
        // gives 4 * 1000 / 2 = 2000; halving last keeps the product exact until then.
        const int64_t fee = (static_cast<int64_t>(aged.info.agingLevel) + 1) * aged.info.price / 2;
        return fee > INT32_MAX ? INT32_MAX : static_cast<int>(fee);
    }
    if (CraftWindow::isOpen) {
        // The alchemy form has its own base fee, so the slots are not looked at.
        if (CraftWindow::alchemyForm) return ShopWindow::PriceWithTax(CraftWindow::alchemyFee);
        const sITEM& item = CraftWindow::items[0];
        if (!item.inUse) return 0;
        bool sheltom = false, rune = false;
        // Slot 0 holds the item being worked on, so the search for added stones starts at 1.
        for (int i = 1; i <= 13; ++i) {
            if (!CraftWindow::items[i].inUse) continue;
            const uint32_t family = CraftWindow::items[i].info.code & 0xFFFF0000u;
            sheltom = sheltom || family == 0x02350000u;
            rune = rune || family == 0x03070000u;
        }
        // An item of required level 100 is free with a 0x03070000 item added, but a single
        // 0x02350000 item beside it brings the normal price back.
        if (!sheltom && rune && item.info.reqLevel == 100) return 0;
        return ShopWindow::PriceWithTax(item.info.price);
    }
    if (SmeltingWindow::isOpen) return SmeltingWindow::fee;
    if (ManufactureWindow::isOpen) return ManufactureWindow::fee;
    // Below zero means that no window with a fee is open, which PutProcessTexts tells apart from a
    // fee of 0.
    return -1;
}

void PutProcessTexts() {
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    const int fee = ProcessFee();
    // A fee of 0 is still printed; only the -1 of ProcessFee leaves the field empty.
    if (fee >= 0) {
        char text[32] = {};
        FormatNumberWithCommas(fee, text);
        PutTradeText(left + 220, y0 + 340, text);
    }
    if (!AnyResult()) return;
    // The first set flag in this order gives the heading, so the bag-space warning wins over any
    // result set at the same time. The last text stands for the manufacture flag, the only one
    // left once AnyResult has passed.
    const char* heading = TradeFamily.resultFlags[3]   ? "Hòm đồ đã đầy"
                          : TradeFamily.resultFlags[0] ? "Kết quả Mix"
                          : TradeFamily.resultFlags[1] ? "Kết quả luyện kim"
                                                       : "Kết quả chế tạo";
    PutTradeText(283, 213, heading);
    const char* line = TradeFamily.resultText;
    // Each pass prints one line, ended by a carriage return or by the end of the text. An empty
    // line still counts in i and so leaves its 18-pixel gap.
    for (int i = 0; *line; ++i) {
        const char* end = line;
        while (*end && *end != '\r')
            ++end;
        // As large as the whole result text, so any line of it fits, and zero-filled so that the
        // copied part is terminated.
        char text[sizeof TradeFamily.resultText] = {};
        const int length = static_cast<int>(end - line);
        std::memcpy(text, line, static_cast<size_t>(length));
        // Centres the line by an estimate of 11 pixels for two characters: 20 characters start at
        // 369 - 110 = 259. Lines under 13 characters move 6 further left, so 10 characters start
        // at 369 - 55 - 6 = 308.
        const int x = 369 - 11 * (length / 2) - (length < 13 ? 6 : 0);
        PutTradeText(x, 238 + 18 * i, text);
        // Steps over the carriage return only; at the end of the text it stays on the terminator,
        // which ends the loop.
        line = *end ? end + 1 : end;
    }
}

} // namespace

int TradeWindow::LoadImages() {
    // Only empty entries are loaded, so calling this again keeps the loaded pictures and retries
    // those that are still null.
    for (int i = 0; i < TPIC_COUNT; ++i)
        if (!TradePictures[i]) TradePictures[i] = LoadImageTexture(TradePictureFiles[i]);
    char path[64];
    for (int i = 0; i < STONE_KINDS; ++i) {
        if (StoneIcons[i]) continue;
        // The file number is 101 for kind 1 and runs to 118 for kind 18.
        std::snprintf(path, sizeof path, "Image\\DovArada\\shopall\\Aging\\itos%d_.bmp",
                      FIRST_STONE_PICTURE + i);
        StoneIcons[i] = LoadImageTexture(path);
    }
    for (int i = 0; i < MPIC_COUNT; ++i) {
        if (!MemberBackgrounds[i]) MemberBackgrounds[i] = LoadImageTexture(MemberBackgroundFiles[i]);
        if (!MemberTitles[i]) MemberTitles[i] = LoadImageTexture(MemberTitleFiles[i]);
    }
    if (!ResultBoxTiles) ResultBoxTiles = LoadImageTexture(ResultBoxFile);
    return 1;
}

int TradeWindow::ReleaseImages() {
    // The loops take each entry by reference, so ReleaseObject receives the address of the array's
    // own pointer and not of a copy.
    for (IDirect3DTexture9*& picture : TradePictures)
        ReleaseObject(&picture);
    for (IDirect3DTexture9*& picture : AlchemyPictures)
        ReleaseObject(&picture);
    for (IDirect3DTexture9*& picture : MemberBackgrounds)
        ReleaseObject(&picture);
    for (IDirect3DTexture9*& picture : MemberTitles)
        ReleaseObject(&picture);
    ReleaseObject(&ResultBoxTiles);
    return 1;
}

int TradeWindow::Close() {
    return 1;
}

int TradeWindow::Draw() {
    // The processing members at their own slide: the trade's stays at 0 while they are open.
    if (AnyProcessWindowOpen() && FamilySlideOffset() > 0) DrawProcessMembers();
    // The result box, the warehouse and the request box are drawn before the isOpen check below,
    // because they can show without a trade. What follows that check belongs to the trade window
    // alone and is drawn over them.
    DrawResultBox();
    WarehouseWindow::Draw();
    DrawRequestBox();
    if (!isOpen || WindowSlideOffsets[TRADE_SLIDE].offset <= 0) return 1;
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    DrawPicture(TPIC_FRAME, left, y0 + 120);
    const sPLACE_RECT& r = TradeFamily.placeRect;
    // Only a free or a refused position is marked here; a swap verdict draws no box, unlike in
    // DrawPlaceRect.
    if (r.w && r.h && (TradeFamily.cursorState == CURSOR_PLACE || TradeFamily.cursorState == CURSOR_REFUSED))
        DrawColorBox(TradeFamily.cursorState == CURSOR_PLACE ? TRADE_PLACE_COLOUR : TRADE_REFUSED_COLOUR, r.x,
                     r.y, r.w, r.h);
    // The side numbers 2 and 1 match hoverSide. Side 2 also selects PartnerIconRow, the row for
    // which RefreshPartnerList loads the icon.
    DrawOffer(partnerOffer.items, PARTNER_OFFER_RAISE, 2);
    DrawOffer(ownOffer, 0, 1);
    // The lock takes precedence: while it runs the grey mark shows whether or not the own side is
    // checked, matching CheckOwnOffer, which refuses a check during that time.
    if (ownChecked && !TradeFamily.offerTakenLock)
        DrawPicture(TPIC_CHECK, left + CHECK_BUTTON_X, y0 + CHECK_BUTTON_TOP);
    else if (TradeFamily.offerTakenLock)
        DrawPicture(TPIC_CHECK_GREY, left + CHECK_BUTTON_X, y0 + CHECK_BUTTON_TOP);
    if (partnerOffer.checked) DrawPicture(TPIC_CHECK, left + 252, y0 + 221);
    switch (TradeFamily.hoverButton) {
    case TRADE_BUTTON_CANCEL:
        DrawPicture(TPIC_CANCEL, left + CANCEL_BUTTON_X, y0 + CANCEL_BUTTON_TOP);
        DrawPicture(TPIC_CANCEL_INFO, left + BUTTON_HINT_X, y0 + BUTTON_HINT_TOP);
        break;
    case TRADE_BUTTON_CHECK:
        // While partnerChangedLock runs, CheckOwnOffer refuses the click, so the hint shows the
        // delay picture in place of the usual one.
        DrawPicture(partnerChangedLock ? TPIC_CHECK_DELAY : TPIC_CHECK_INFO, left + BUTTON_HINT_X,
                    y0 + BUTTON_HINT_TOP);
        break;
    case TRADE_BUTTON_GOLD:
        DrawColorBox(BUTTON_HOVER_COLOUR, left + GOLD_BUTTON_X, GOLD_BUTTON_Y, GOLD_BUTTON_W, GOLD_BUTTON_H);
        break;
    default:
        break;
    }
    return 1;
}

int TradeWindow::DrawText() {
    WarehouseWindow::DrawText();
    // The name sits inside the request box that DrawRequestBox draws, under the same condition.
    if (requestPending) PutTradeText(551, 20, partnerName);
    // A result can outlast its window, so either condition is enough; PutProcessTexts then leaves
    // out the fee or the result as needed.
    if (AnyProcessWindowOpen() || AnyResult()) PutProcessTexts();
    // The same condition as in Draw, so the trade texts appear only together with their
    // background.
    if (!isOpen || WindowSlideOffsets[TRADE_SLIDE].offset <= 0) return 1;
    const int left = TradeWindowLeft();
    // The counts need the same raise as the icons in DrawOffer, or the partner's numbers would
    // stand 110 pixels below his potions.
    PutPotionCounts(partnerOffer.items, PARTNER_OFFER_RAISE);
    PutPotionCounts(ownOffer, 0);
    PutTradeText(left + PARTNER_TEXT_X, PARTNER_NAME_Y, partnerName);
    // The partner's weight and gold are shown as his offer states them, while the own values below
    // come from this client's totals.
    PutWeight(left + PARTNER_TEXT_X, PARTNER_WEIGHT_Y, partnerOffer.weight);
    PutGold(left + PARTNER_TEXT_X, PARTNER_GOLD_Y, partnerOffer.gold);
    PutGold(left + OWN_GOLD_X, OWN_GOLD_Y, ownGold);
    PutWeight(left + OWN_WEIGHT_X, OWN_WEIGHT_Y, ownWeight);
    return 1;
}
