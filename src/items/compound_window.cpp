// The rune compound window: two equal runes, an optional additive and special item, and a fee
// set by the rune. The server decides; a success pays the fee and empties the slots, a failure
// pays the fee and gives only the first rune back.
#include "base/input_state.h"
#include "base/shell_state.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/texture_list.h"
#include "gamedata/unit_info.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "items/inventory_window.h"
#include "items/item_icons.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/game_save.h"
#include "messages/net_services.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "protocol/item_processing.h"
#include "world/warp_links.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

int32_t CompoundWindow::isOpen = 0;
sITEM CompoundWindow::items[2];
sITEM CompoundWindow::single[2];
// Goes from 0 to 2 as PutItem takes the runes, and back down in TakeBack. The additive and the
// special item are accepted only at 2.
int32_t CompoundWindow::CompoundStage = 0;
int32_t CompoundWindow::CompoundPrice = 0;
// Twelve bytes hold the longest 32-bit number, -2147483648, with its terminator.
char CompoundWindow::CompoundPriceText[12] = {};
// While set, CompoundTakesClicks turns mouse clicks away, so the slots cannot change under a
// request; ClearCompound resets it.
int32_t CompoundWindow::CompoundRequestSent = 0;
// Holds CanPay's answer from the moment the second rune went in. It shows the button and lets a
// click send.
int32_t CompoundWindow::CompoundReady = 0;
int32_t CompoundWindow::CompoundCloseHover = 0;

namespace {

constexpr int COMPOUND_MESSAGE_NO_GOLD = 3, COMPOUND_MESSAGE_NO_FEE = 8, COMPOUND_MESSAGE_FAILED = 115,
              COMPOUND_MESSAGE_DONE = 129;
constexpr uint32_t SPECIAL_ITEM = 0x08111900;

constexpr uint32_t CompoundAdditives[] = {0x03070100, 0x03070200, 0x03070400, 0x03070500};

// The first rune travels as the request's stone and is the one item a failed roll gives back; the
// second travels as its base.
sITEM& CompoundRune1() {
    return CompoundWindow::items[0];
}
sITEM& CompoundRune2() {
    return CompoundWindow::items[1];
}
// Travels as the request's booster, and single[1] as its charm; both may stay empty.
sITEM& CompoundAdditive() {
    return CompoundWindow::single[0];
}
sITEM& CompoundSpecial() {
    return CompoundWindow::single[1];
}

int CompoundSlide() {
    return WindowSlideOffsets[COMPOUND_WINDOW_ID].offset;
}

// The window's rectangle and its two buttons, recomputed from the slide; edges included.
struct sCOMPOUND_RECTS {
    int left, top, closeLeft, closeTop, buttonLeft, buttonTop;
};
// With a slide of 361 the window starts at 0, 35, the close button at 286, 215 and the compound
// button at 140, 120.
sCOMPOUND_RECTS CompoundRects() {
    const int left = CompoundSlide() - 361, top = 35;
    return {left, top, left + 286, top + 180, left + 140, top + 85};
}
// Both edges count, so a size of 19 covers 20 pixels each way.
bool InCompoundBox(int x, int y, int left, int top, int size) {
    return x >= left && x <= left + size && y >= top && y <= top + size;
}

bool IsCompoundRune(uint32_t code) {
    return CompoundRuneFee(code) > 0;
}
bool IsCompoundAdditive(uint32_t code) {
    for (uint32_t additive : CompoundAdditives)
        if (additive == code) return true;
    return false;
}

// An empty slot is passed over, so callers need not check. An item the inventory does not take
// goes to ThrowMouseItem; the slot is wiped last because both calls read the item through it.
void CompoundItemBack(sITEM* item) {
    if (!item->inUse) return;
    if (!InventoryWindow::AddItem(item, 0)) ThrowMouseItem(item);
    *item = sITEM{};
}

void SetCompoundPrice(uint32_t code) {
    CompoundWindow::CompoundPrice = CompoundItemPrice(code);
    std::snprintf(CompoundWindow::CompoundPriceText, sizeof CompoundWindow::CompoundPriceText, "%d",
                  CompoundWindow::CompoundPrice);
}

// Wipes the slots without giving anything back. Items the player should keep must go through
// CompoundItemBack first, and the price must be spent before it is zeroed here.
void ClearCompound() {
    CompoundWindow::isOpen = 0;
    CompoundWindow::CompoundStage = 0;
    CompoundWindow::CompoundPrice = 0;
    CompoundWindow::CompoundRequestSent = CompoundWindow::CompoundReady = CompoundWindow::CompoundCloseHover =
        0;
    std::memset(CompoundWindow::CompoundPriceText, 0, sizeof CompoundWindow::CompoundPriceText);
    for (sITEM& slot : CompoundWindow::items)
        slot = sITEM{};
    for (sITEM& slot : CompoundWindow::single)
        slot = sITEM{};
}

// Copies the item and leaves the source alone; PutItem releases the source once a slot has taken
// it.
void PlaceCompoundItem(sITEM& slot, const sITEM* item, int x, int y) {
    slot = *item;
    slot.x = x;
    slot.y = y;
    slot.inUse = 1;
}

bool CompoundTakesClicks() {
    return CompoundWindow::isOpen && !InventoryWindowState.clickKeepsHeld &&
           !CompoundWindow::CompoundRequestSent;
}

// Indexes both CompoundPictureFiles and CompoundPictures, so a new picture needs its file name at
// the same position.
enum CompoundPicture {
    COMPOUND_PIC_PANEL,
    COMPOUND_PIC_MAIN,
    COMPOUND_PIC_TITLE,
    COMPOUND_PIC_TITLE_2,
    COMPOUND_PIC_MONEY,
    COMPOUND_PIC_BUTTON,
    COMPOUND_PIC_CLOSE,
    COMPOUND_PIC_COUNT
};
const char* const CompoundPictureFiles[COMPOUND_PIC_COUNT] = {
    "Image\\DovArada\\Shopall\\shop-1.bmp",
    "Image\\DovArada\\Shopall\\Compound\\comMain.bmp",
    "Image\\DovArada\\Shopall\\Compound\\comTitle.bmp",
    "Image\\DovArada\\Shopall\\Compound\\comTitle.bmp",
    "Image\\DovArada\\Shopall\\my_money.bmp",
    "Image\\DovArada\\Shopall\\Compound\\comButton.bmp",
    "Image\\DovArada\\shopall\\Trade_Cancel.bmp",
};
IDirect3DTexture9* CompoundPictures[COMPOUND_PIC_COUNT] = {};

void DrawCompoundPicture(int picture, int x, int y, int w, int h) {
    if (IDirect3DTexture9* texture = CompoundPictures[picture])
        DrawClippedImage(x, y, texture, 0, 0, w, h, 1);
}

} // namespace

// Zero and -1 differ: 0 is an additive or special item that adds no fee, -1 an item that has no
// price here.
int CompoundItemPrice(uint32_t code) {
    // The server charges by the same table.
    if (const int32_t fee = CompoundRuneFee(code); fee > 0) return fee;
    if (IsCompoundAdditive(code) || code == SPECIAL_ITEM) return 0;
    return -1;
}

// The stage decides which slot may fill: first rune, then a second with the same code, then the
// additive and special item in either order. Anything else returns 0 and leaves the item with its
// holder.
int CompoundWindow::PutItem(sITEM* item) {
    if (!item || !item->inUse) return 0;
    const uint32_t code = item->info.code;
    const int slide = CompoundSlide();
    // Centres the icon in a box 66 wide and 44 high. A rune 40 by 30 at slide 361 lands at x 13 +
    // 40 = 53, and y 7 + 93 = 100 for the first slot.
    const int runeX = (66 - item->pixelWidth) / 2 + slide - 321;
    if (CompoundStage == 0 && !CompoundRune1().inUse && IsCompoundRune(code)) {
        PlaceCompoundItem(CompoundRune1(), item, runeX, (44 - item->pixelHeight) / 2 + 93);
        SetCompoundPrice(code);
        CompoundStage = 1;
    } else if (CompoundStage == 1 && CompoundRune1().inUse && !CompoundRune2().inUse &&
               code == CompoundRune1().info.code && IsCompoundRune(code)) {
        PlaceCompoundItem(CompoundRune2(), item, runeX, (44 - item->pixelHeight) / 2 + 132);
        // Set again although both runes cost the same: TakeBack zeroes the price, and a rune put
        // back in must restore it before CanPay compares it.
        SetCompoundPrice(code);
        CompoundStage = 2;
        CompoundReady = CanPay();
    } else if (CompoundStage == 2 && IsCompoundAdditive(code) && !CompoundAdditive().inUse) {
        PlaceCompoundItem(CompoundAdditive(), item, slide - 137, 124);
    } else if (CompoundStage == 2 && code == SPECIAL_ITEM && !CompoundSpecial().inUse) {
        PlaceCompoundItem(CompoundSpecial(), item, slide - 219, 168);
    } else {
        return 0;
    }
    // The slot now holds the copy, so the source is released to keep the item from existing twice.
    item->inUse = 0;
    return 1;
}

// Only x 90 to 100 reaches a rune: y 108 to 120 for the first, 147 to 160 for the second. A
// non-zero toInventory sends it to the bag, zero puts it on the mouse.
int CompoundWindow::TakeBack(int x, int y, int toInventory) {
    if (x < 90) return 0;
    sITEM* hit = nullptr;
    if (y > 107 && y < 121 && x < 101)
        hit = &CompoundRune1();
    else if (y >= 147 && y <= 160 && x <= 100)
        hit = &CompoundRune2();
    if (!hit || !hit->inUse) return 0;
    if (toInventory) {
        CompoundItemBack(hit);
    } else {
        // Overwrites whatever is held; LButtonDown comes here only with an empty hand.
        HeldItem = *hit;
        HeldItem.inUse = 1;
        *hit = sITEM{};
    }
    // These two are accepted only beside two runes, so they go back to the bag as soon as one rune
    // leaves.
    CompoundItemBack(&CompoundAdditive());
    CompoundItemBack(&CompoundSpecial());
    std::memset(CompoundPriceText, 0, sizeof CompoundPriceText);
    if (CompoundStage > 0) --CompoundStage;
    CompoundReady = CompoundRequestSent = CompoundPrice = 0;
    InventoryWindow::RecalcWeight();
    return 1;
}

// Without a player the gold counts as 0. Having exactly the fee is enough.
int CompoundWindow::CanPay() {
    const int64_t gold = PlayerInfo ? PlayerInfo->money : 0;
    return gold >= static_cast<int64_t>(CompoundPrice) ? 1 : 0;
}

int CompoundWindow::SendRequest() {
    // Checked again because the money may have changed since CompoundReady was set.
    if (!CanPay()) {
        MessageBoxWindow::ShowMessage(COMPOUND_MESSAGE_NO_FEE);
        return 0;
    }
    CompoundRequestSent = 1;
    if (!CompoundRune1().inUse || !CompoundRune2().inUse || !lpConnData) return 0;
    static sCOMPOUND_MESSAGE request;
    // Assigning the whole message replaces the previous request, which the static would otherwise
    // keep, including its optional items.
    request = MakeMessage<sCOMPOUND_MESSAGE>(MSG_COMPOUND_REQUEST);
    request.amount = CompoundPrice;
    request.stone = CompoundRune1();
    request.base = CompoundRune2();
    if (CompoundAdditive().inUse) request.booster = CompoundAdditive();
    if (CompoundSpecial().inUse) request.charm = CompoundSpecial();
    return LinkSend(lpConnData, &request, sizeof request, 1);
}

// The fee is spent while CompoundPrice still holds it, and clearing the slots afterwards is what
// uses up the runes and the optional items.
int CompoundWindow::CompleteCompound() {
    if (CompoundPrice > 0) SpendMoney(CompoundPrice, 0);
    InventoryWindow::RecalcWeight();
    SaveGame();
    ClearCompound();
    return 1;
}

// With failed set, only the first rune returns and the fee is spent; the other three items vanish
// in ClearCompound. With 0, all four return and no money is spent here.
int CompoundWindow::Close(int failed) {
    CompoundItemBack(&CompoundRune1());
    if (!failed) {
        CompoundItemBack(&CompoundRune2());
        CompoundItemBack(&CompoundAdditive());
        CompoundItemBack(&CompoundSpecial());
    } else if (CompoundPrice > 0) {
        SpendMoney(CompoundPrice, 0);
    }
    ClearCompound();
    InventoryWindow::RecalcWeight();
    return 1;
}

int RecvCompoundResult(const uint8_t* message, int size) {
    // The reply carries its result in the field where the request carried the price.
    constexpr int RESULT_AT = offsetof(sCOMPOUND_MESSAGE, amount);
    if (!message || size < RESULT_AT + 4) return 0;
    int32_t result;
    // Copied bytewise because the message buffer need not be aligned for a 32-bit read.
    std::memcpy(&result, message + RESULT_AT, 4);
    switch (CompoundOutcomeOf(result)) {
    case COMPOUND_SUCCEEDED:
        // The window may have closed before the answer came; then no slot or fee is touched, but
        // the money state and the message still go out.
        if (CompoundWindow::isOpen) CompoundWindow::CompleteCompound();
        SendMoneyState();
        MessageBoxWindow::ShowMessage(COMPOUND_MESSAGE_DONE);
        return 1;
    case COMPOUND_FAILED:
        if (CompoundWindow::isOpen) CompoundWindow::Close(1);
        break;
    // Mend: a refusal took none of the player's items on the server (too little money, or an item
    // the server does not find him holding; after two different stones only the fee), so every
    // item comes back: closing as a failed roll would drop the base stone, the additive and the
    // special item from the bag that the server still counts.
    case COMPOUND_FEE_ONLY:
        // The fee must go before Close(0), which spends nothing and zeroes the price.
        if (CompoundWindow::isOpen && CompoundWindow::CompoundPrice > 0) {
            SpendMoney(CompoundWindow::CompoundPrice, 0);
            SendMoneyState();
        }
        if (CompoundWindow::isOpen) CompoundWindow::Close(0);
        break;
    case COMPOUND_REFUSED:
        if (CompoundWindow::isOpen) CompoundWindow::Close(0);
        break;
    }
    MessageBoxWindow::ShowMessage(COMPOUND_MESSAGE_FAILED);
    return 1;
}

int CompoundWindow::Init() {
    // A window that holds items keeps them: only a closed one starts from nothing.
    if (!isOpen) ClearCompound();
    CompoundCloseHover = 0;
    return LoadImages();
}

// Loads only the pictures still missing, so repeated calls keep the textures and retry failed
// ones. It returns 1 even if a picture fails; drawing then skips it.
int CompoundWindow::LoadImages() {
    for (int i = 0; i < COMPOUND_PIC_COUNT; ++i)
        if (!CompoundPictures[i]) CompoundPictures[i] = LoadImageTexture(CompoundPictureFiles[i]);
    return 1;
}

int CompoundWindow::Main() {
    if (!isOpen) return 1;
    const sCOMPOUND_RECTS r = CompoundRects();
    CompoundCloseHover = InCompoundBox(MousePosX, MousePosY, r.closeLeft, r.closeTop, 19) ? 1 : 0;
    return 1;
}

// The buttons are tested before the slots, so a click on them never places or takes an item. Past
// them, a held item is offered to PutItem, and an empty hand tries TakeBack.
int CompoundWindow::LButtonDown(int x, int y) {
    if (!CompoundTakesClicks()) return 0;
    const sCOMPOUND_RECTS r = CompoundRects();
    if (InCompoundBox(x, y, r.closeLeft, r.closeTop, 19)) return Close(0);
    if (InCompoundBox(x, y, r.buttonLeft, r.buttonTop, 26)) {
        if (CompoundStage == 2 && !CanPay()) {
            MessageBoxWindow::ShowMessage(COMPOUND_MESSAGE_NO_GOLD);
            return 1;
        }
        // The click counts as handled even when nothing is sent, as with fewer than two runes.
        if (CompoundReady) SendRequest();
        return 1;
    }
    if (HeldItem.inUse) return PutItem(&HeldItem);
    return TakeBack(x, y, 0);
}

int CompoundWindow::RButtonDown(int x, int y) {
    if (!CompoundTakesClicks()) return 0;
    return TakeBack(x, y, 1);
}

// Later pictures cover earlier ones, so the panel comes first, then the icons, and the button,
// close highlight and price last.
int CompoundWindow::Draw() {
    if (!isOpen) return 1;
    const int slide = CompoundSlide();
    const sCOMPOUND_RECTS r = CompoundRects();
    DrawCompoundPicture(COMPOUND_PIC_PANEL, slide - 378, -8, 344, 264);
    DrawCompoundPicture(COMPOUND_PIC_MAIN, r.left, r.top, 320, 208);
    DrawCompoundPicture(COMPOUND_PIC_TITLE, slide - 151, 1, 111, 32);
    DrawCompoundPicture(COMPOUND_PIC_MONEY, slide - 176, 217, 98, 21);
    for (const sITEM* slot : {&CompoundRune1(), &CompoundRune2(), &CompoundAdditive(), &CompoundSpecial()}) {
        if (!slot->inUse) continue;
        if (IDirect3DTexture9* icon = LoadItemIcon(FindItemTableIndex(slot->info.code)))
            DrawClippedImage(slot->x, slot->y, icon, 0, 0, slot->pixelWidth, slot->pixelHeight, 1);
    }
    if (CompoundReady) DrawCompoundPicture(COMPOUND_PIC_BUTTON, r.buttonLeft, r.buttonTop, 26, 26);
    if (CompoundCloseHover) DrawCompoundPicture(COMPOUND_PIC_CLOSE, r.closeLeft, r.closeTop, 19, 19);
    // The price text exists from the first rune on but shows only with both in place. It is
    // centred between 200 and 275, then moved with the slide: 25 to the right at 361.
    if (CompoundRune1().inUse && CompoundRune2().inUse)
        DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL],
                     CenterTextX(200, 275, CompoundPriceText) + slide - 336, 221, CompoundPriceText, -1,
                     0xFFFFFF);
    return 1;
}
