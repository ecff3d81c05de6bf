// The socket and rune-stone window: the player lays an item, its stones or rune and an optional
// tool into the slots; the server does the work and answers with the finished item. The items
// leave the inventory while they lie in the window and come back when it closes.
#include "base/input_state.h"
#include "base/shell_state.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/texture_list.h"
#include "gamedata/unit_info.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "items/item_icons.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/game_save.h"
#include "messages/net_services.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "protocol/socket_messages.h"
#include "world/warp_links.h"

#include <cstdio>

int32_t SocketWindow::isOpen = 0;
// The stones in slot order; in rune mode slot 0 holds the single rune and the others stay empty.
sITEM SocketWindow::items[SOCKET_STONE_SLOTS];
// Slot 0 is the item being worked on and slot 1 the optional tool, reached through SocketMainItem
// and SocketToolItem.
sITEM SocketWindow::single[2];
int32_t SocketWindow::SocketMode = 0;
int32_t SocketWindow::SocketStonesNeeded = 0;
int32_t SocketWindow::SocketStonesPlaced = 0;
// Set once the slots hold a complete set that the gold covers. It shows the start button and stops
// PutItemInSocketWindow from taking more.
int32_t SocketWindow::SocketReady = 0;
int32_t SocketWindow::SocketCloseHover = 0;
int32_t SocketWindow::SocketFreeOfFee = 0;
int32_t SocketWindow::RuneFreeOfFee = 0;
// Set when a request goes out. Until it is cleared, clicks and GiveBackAndClose are refused, so
// the items in the slots stay the ones that were sent.
int32_t SocketWindow::SocketRequestSent = 0;
int32_t SocketWindow::SocketHoverShown = 0;
int32_t SocketWindow::SocketRoomWarning = 0;
int32_t SocketWindow::SocketWarningTimer = 0;

namespace {

// The no-room warning goes away on the 700th pass of Main, when the counter first exceeds 699.
constexpr int SOCKET_WARNING_FRAMES = 699;

constexpr uint32_t STONE_FAMILY = 0x080C0000;
constexpr uint32_t SOCKET_RUNE_FAMILY = 0x03130000;
// IsSocketStone accepts indices 0x4F00 to 0x5400, so among those only 0x4F00 is charged for.
constexpr uint32_t FREE_STONE_INDEX = 0x5000;
constexpr uint32_t SOCKET_TOOL_1 = 0x080C5600, SOCKET_TOOL_2 = 0x080C7100;
constexpr uint32_t RUNE_TOOL_1 = 0x080C5500, RUNE_TOOL_2 = 0x080C7000;
constexpr int SOCKET_MIN_LEVEL = 80;
constexpr int CONFIRM_RUNE_LOSS = 68;
constexpr int SOCKET_MESSAGE_NOT_USABLE = 2, SOCKET_MESSAGE_NO_FEE = 8, SOCKET_MESSAGE_DONE = 129;

// SendSocketRequest copies SOCKET_STONE_SLOTS items into an array of SOCKET_STONES, so a larger
// slot count would write past its end.
static_assert(SOCKET_STONE_SLOTS == SOCKET_STONES);

uint32_t SocketFamily(uint32_t code) {
    return code & 0xFFFF0000u;
}
uint32_t SocketIndex(uint32_t code) {
    return code & 0xFFFFu;
}

sITEM& SocketMainItem() {
    return SocketWindow::single[0];
}
sITEM& SocketToolItem() {
    return SocketWindow::single[1];
}
bool SocketRuneMode() {
    return SocketWindow::SocketMode == RUNE_WINDOW_ID;
}

bool TakesSockets(uint32_t code) {
    const uint32_t family = SocketFamily(code);
    if (family >= 0x01010000 && family <= 0x010B0000) return true;
    return family == 0x02010000 || family == 0x02050000 || family == 0x02120000 || family == 0x02130000;
}

int64_t SocketGold() {
    return PlayerInfo ? PlayerInfo->money : 0;
}

// The fee before the gold test: 0 when free, else twice the main item's price.
int64_t PlainSocketFee() {
    const bool free =
        SocketRuneMode() ? SocketWindow::RuneFreeOfFee != 0 : SocketWindow::SocketFreeOfFee != 0;
    if (free || SocketToolItem().inUse) return 0;
    // Slot 0 is judged for the whole set, since PutInSocketMode compares the code of a new stone
    // with it.
    const sITEM& first = SocketWindow::items[0];
    if (first.inUse && SocketFamily(first.info.code) == STONE_FAMILY &&
        SocketIndex(first.info.code) >= FREE_STONE_INDEX)
        return 0;
    // The price is widened before it is doubled, so 1,500,000,000 gives 3,000,000,000 instead of
    // overflowing 32 bits.
    return 2 * static_cast<int64_t>(SocketMainItem().info.price);
}

// GetSocketFee marks too little gold with -1; a free process gives 0 and passes.
int32_t SocketFeeAllowsReady() {
    return GetSocketFee() != -1 ? 1 : 0;
}

// A need of 0 or -1 never counts as reached, so without a positive need no number of stones makes
// the window ready.
bool SocketNeedReached() {
    const int need = SocketWindow::SocketStonesNeeded;
    return need > 0 && SocketWindow::SocketStonesPlaced >= need;
}

// A first-fit trial of the item over the bag, nothing moved.
bool FitsInSocketBag(const sITEM& item) {
    int x = 0, y = 0;
    return FindFirstFitSpot(InventoryWindow::page1, item.pixelWidth, item.pixelHeight, &x, &y) != 0;
}

// An item the bag refuses goes to ThrowMouseItem. The slot is emptied either way, so the item
// isn't held in two places.
void SocketItemBack(sITEM* item) {
    item->inUse = 1;
    if (!InventoryWindow::AddItem(item, 0)) ThrowMouseItem(item);
    *item = sITEM{};
}

// Every used slot goes back to the inventory; the counts and the flags are reset.
void GiveSocketItemsBack() {
    // The main item goes first because the room test made on a click is for it alone; stones added
    // ahead of it could take the tested spot.
    if (SocketMainItem().inUse) SocketItemBack(&SocketMainItem());
    for (sITEM& stone : SocketWindow::items)
        if (stone.inUse) SocketItemBack(&stone);
    if (SocketToolItem().inUse) SocketItemBack(&SocketToolItem());
    for (sITEM& slot : SocketWindow::single)
        slot = sITEM{};
    SocketWindow::SocketStonesNeeded = SocketWindow::SocketStonesPlaced = 0;
    SocketWindow::SocketReady = SocketWindow::SocketCloseHover = SocketWindow::SocketRequestSent = 0;
    InventoryWindow::RecalcWeight();
}

void CloseSocketWindow() {
    SocketWindow::isOpen = 0;
    SocketWindow::SocketMode = 0;
}

// Fixed click boxes, edges included.
bool InSocketBox(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}
bool OnSocketClose(int x, int y) {
    return InSocketBox(x, y, 306, 219, 325, 238);
}
bool OnSocketStart(int x, int y) {
    return InSocketBox(x, y, 161, 127, 187, 153);
}
// The main item's hover and click box, of the item's size.
bool OnSocketMain(int x, int y) {
    const sITEM& item = SocketMainItem();
    if (!item.inUse) return false;
    const int left = (66 - item.pixelWidth) / 2 + 48, top = (88 - item.pixelHeight) / 2 + 100;
    return InSocketBox(x, y, left, top, left + item.pixelWidth, top + item.pixelHeight);
}
bool OnSocketSlotItem(const sITEM& item, int x, int y) {
    return item.inUse &&
           InSocketBox(x, y, item.x, item.y, item.x + item.pixelWidth, item.y + item.pixelHeight);
}

// The grid has three stones a row: slot 4 lands at x 221 + 21 = 242 and y 100 + 23 = 123. The
// caller's item stays in use until PutItemInSocketWindow clears it.
void PlaceSocketStone(sITEM* item, int slot) {
    sITEM& to = SocketWindow::items[slot];
    to = *item;
    to.x = 221 + 21 * (slot % 3);
    to.y = 100 + 23 * (slot / 3);
    to.inUse = 1;
}
void PlaceSocketTool(sITEM* item) {
    sITEM& to = SocketToolItem();
    to = *item;
    to.x = 161;
    to.y = 174;
    to.inUse = 1;
}
// Centres the item in a space of 66 by 88 pixels: one of 44 by 88 sits at x 63 + 11 = 74 and y
// 100.
void PlaceSocketMain(sITEM* item) {
    sITEM& to = SocketMainItem();
    to = *item;
    to.x = (66 - item->pixelWidth) / 2 + 63;
    to.y = (88 - item->pixelHeight) / 2 + 100;
    to.inUse = 1;
}

int PutInSocketMode(sITEM* item) {
    const sITEM& main = SocketMainItem();
    const int need = SocketWindow::SocketStonesNeeded;
    // Needed beside SocketReady, which stays 0 when the stones are complete but the gold is short;
    // without this test an extra stone would go in.
    if (need > 0 && SocketWindow::SocketStonesPlaced >= need) return 0;
    if (IsSocketStone(item, 0)) {
        const sITEM& first = SocketWindow::items[0];
        if (first.inUse && first.info.code != item->info.code) return 0;
        int slot = 0;
        while (slot < SOCKET_STONE_SLOTS && SocketWindow::items[slot].inUse)
            ++slot;
        if (slot == SOCKET_STONE_SLOTS) return 0;
        PlaceSocketStone(item, slot);
        ++SocketWindow::SocketStonesPlaced;
        SocketWindow::SocketReady = SocketNeedReached() ? SocketFeeAllowsReady() : 0;
        return 1;
    }
    if (SocketWindow::SocketStonesPlaced != 0 || SocketToolItem().inUse) return 0;
    const uint32_t code = item->info.code;
    bool fits = false;
    if (code == SOCKET_TOOL_1)
        fits = main.info.socketState[0] != 0;
    else if (code == SOCKET_TOOL_2)
        fits = main.info.socketState[1] != 0 || main.info.socketState[0] != 0;
    if (!fits) return 0;
    PlaceSocketTool(item);
    // The tool waives the fee, so this gives 1, and PutItemInSocketWindow then takes no stones
    // beside it.
    SocketWindow::SocketReady = SocketFeeAllowsReady();
    return 1;
}

int PutInRuneMode(sITEM* item) {
    const sITEMINFO& main = SocketMainItem().info;
    // Rune mode works with one thing, a rune or a tool, so either one already present bars the
    // other.
    if (SocketWindow::items[0].inUse || SocketToolItem().inUse) return 0;
    if (IsSocketStone(item, 1)) {
        const int colour = GetSocketColour(item->info.code);
        // A rune fits a socket in state 1 that has no stone and whose socketStat equals the rune's
        // colour. Rune 0x03130400 has colour 1002, so it needs a socketStat of 1002.
        const bool first =
            main.socketState[0] == 1 && main.socketStone[0] == 0 && colour == main.socketStat[0];
        const bool second =
            main.socketState[1] == 1 && main.socketStone[1] == 0 && colour == main.socketStat[1];
        if (!first && !second) return 0;
        PlaceSocketStone(item, 0);
        SocketWindow::SocketReady = SocketFeeAllowsReady();
        return 1;
    }
    const uint32_t code = item->info.code;
    // Unlike a rune, a tool needs a socket that already has a stone: the first for RUNE_TOOL_1,
    // the second for RUNE_TOOL_2.
    const bool fits = (code == RUNE_TOOL_1 && main.socketState[0] != 0 && main.socketStone[0] != 0) ||
                      (code == RUNE_TOOL_2 && main.socketState[1] != 0 && main.socketStone[1] != 0);
    if (!fits) return 0;
    PlaceSocketTool(item);
    SocketWindow::SocketReady = SocketFeeAllowsReady();
    return 1;
}

// Takes the slot under the mouse onto the mouse (toInventory 0) or into the inventory.
int TakeSocketSlotBack(int x, int y, int toInventory) {
    // Overwrites HeldItem without a test; the click handlers come here only with nothing held.
    auto hand = [toInventory](sITEM* slot) {
        if (toInventory) {
            SocketItemBack(slot);
        } else {
            HeldItem = *slot;
            HeldItem.inUse = 1;
            *slot = sITEM{};
        }
    };
    if (OnSocketMain(x, y)) {
        if (toInventory && !FitsInSocketBag(SocketMainItem())) {
            SocketWindow::SocketRoomWarning = 1;
            return 0;
        }
        if (toInventory) {
            GiveSocketItemsBack();
            return 1;
        }
        // The stones, the tool and the counts were chosen for this main item, so they go back to
        // the bag when it leaves.
        hand(&SocketMainItem());
        for (sITEM& stone : SocketWindow::items)
            if (stone.inUse) SocketItemBack(&stone);
        if (SocketToolItem().inUse) SocketItemBack(&SocketToolItem());
        SocketWindow::SocketStonesNeeded = SocketWindow::SocketStonesPlaced = 0;
        SocketWindow::SocketReady = 0;
        InventoryWindow::RecalcWeight();
        return 1;
    }
    for (sITEM& stone : SocketWindow::items) {
        if (!OnSocketSlotItem(stone, x, y)) continue;
        hand(&stone);
        // A rune isn't counted when it is placed, so the guard keeps the count from going below
        // zero.
        if (SocketWindow::SocketStonesPlaced > 0) --SocketWindow::SocketStonesPlaced;
        // Taking one of three needed stones leaves 2, below the need, so the start button goes
        // away.
        SocketWindow::SocketReady = SocketNeedReached() && GetSocketFee() != -1 ? 1 : 0;
        return 1;
    }
    if (OnSocketSlotItem(SocketToolItem(), x, y)) {
        hand(&SocketToolItem());
        SocketWindow::SocketReady = 0;
        return 1;
    }
    return 0;
}

bool SocketTakesClicks() {
    return SocketWindow::isOpen && !InventoryWindowState.clickKeepsHeld && !SocketWindow::SocketRequestSent;
}

// The window's pictures: panel, the two modes' main images and titles, the money box, the start
// button and the close image.
enum SocketPicture {
    SOCKET_PIC_PANEL,
    SOCKET_PIC_SOCKET_MAIN,
    SOCKET_PIC_RUNE_MAIN,
    SOCKET_PIC_SOCKET_TITLE,
    SOCKET_PIC_RUNE_TITLE,
    SOCKET_PIC_MONEY,
    SOCKET_PIC_BUTTON,
    SOCKET_PIC_CLOSE,
    SOCKET_PIC_COUNT
};
// Indexed by SocketPicture, so the paths must stay in the enum's order.
const char* const SocketPictureFiles[SOCKET_PIC_COUNT] = {"Image\\DovArada\\Shopall\\shop-1.bmp",
                                                          "Image\\DovArada\\Shopall\\Soket\\SMain.bmp",
                                                          "Image\\DovArada\\Shopall\\RuneStone\\RMain.bmp",
                                                          "Image\\DovArada\\Shopall\\Soket\\STitle.bmp",
                                                          "Image\\DovArada\\Shopall\\RuneStone\\RTitle.bmp",
                                                          "Image\\DovArada\\Shopall\\my_money.bmp",
                                                          "Image\\DovArada\\Shopall\\RuneStone\\RButton.bmp",
                                                          "Image\\DovArada\\shopall\\Trade_Cancel.bmp"};
IDirect3DTexture9* SocketPictures[SOCKET_PIC_COUNT] = {};

// The finished item the answer just put into the inventory: a sent item with the same keys is
// that item, not a copy to delete.
// Mend: deleting every carried item with the main item's keys deleted the finished item too when
// it came back under them, and the worked item was lost.
const sITEMINFO* FinishedItem = nullptr;
// FinishedItem points at a local copy in RecvSocketResult and is null outside its call to
// OnServerResult, so at other times this returns false.
bool IsFinishedItem(const sITEMINFO& info) {
    return FinishedItem && FinishedItem->code == info.code && FinishedItem->serial == info.serial &&
           FinishedItem->checksum == info.checksum;
}

void DrawSocketPicture(int picture, int x, int y, int w, int h) {
    if (IDirect3DTexture9* texture = SocketPictures[picture]) DrawClippedImage(x, y, texture, 0, 0, w, h, 1);
}
void DrawSocketSlotItem(const sITEM& item) {
    if (!item.inUse) return;
    if (IDirect3DTexture9* icon = LoadItemIcon(FindItemTableIndex(item.info.code)))
        DrawClippedImage(item.x, item.y, icon, 0, 0, item.pixelWidth, item.pixelHeight, 1);
}
void DrawSocketLine(int x, int y, const char* text) {
    DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], x, y, text, -1, 0xFFFFFF);
}

} // namespace

int GetSocketColour(uint32_t code) {
    // The first range has three runes to a colour and the second has one: 0x0300 gives 1001,
    // 0x0400 gives 1002 and 0x0F00 gives 1005, while 0x1000 to 0x1400 give 1001 to 1005.
    const uint32_t index = SocketIndex(code);
    if (index >= 0x0100 && index <= 0x0F00 && (index & 0xFF) == 0)
        return 1001 + static_cast<int>((index / 0x100 - 1) / 3);
    if (index >= 0x1000 && index <= 0x1400 && (index & 0xFF) == 0)
        return 1001 + static_cast<int>(index / 0x100 - 0x10);
    return 0;
}

// Besides judging the item, socket mode stores the number of stones it needs: 3 with no socket, 5
// with one, -1 with both in state 1. A first socket in state 2 or more is refused before that.
int CheckSocketItem(const sITEM* item, int runeMode) {
    if (!item) return 0;
    if (!TakesSockets(item->info.code)) {
        MessageBoxWindow::ShowMessage(SOCKET_MESSAGE_NOT_USABLE);
        return 0;
    }
    const int first = item->info.socketState[0], second = item->info.socketState[1];
    // Rune mode asks only for an existing socket; the level and the stone count play no part.
    if (runeMode) return first != 0 || second != 0 ? 1 : 0;
    if (first >= 2) return 0;
    if (first == 0)
        SocketWindow::SocketStonesNeeded = second == 0 ? 3 : 5;
    else if (second == 0)
        SocketWindow::SocketStonesNeeded = 5;
    else if (second == 1)
        SocketWindow::SocketStonesNeeded = -1;
    return item->info.reqLevel >= SOCKET_MIN_LEVEL ? 1 : 0;
}

int IsSocketStone(const sITEM* item, int runeMode) {
    if (!item) return 0;
    const uint32_t code = item->info.code, index = SocketIndex(code);
    // This range matches the indices GetSocketColour has a colour for, so an accepted rune has a
    // colour other than 0.
    if (runeMode)
        return SocketFamily(code) == SOCKET_RUNE_FAMILY && index >= 0x0100 && index <= 0x1400 &&
                       (index & 0xFF) == 0
                   ? 1
                   : 0;
    return SocketFamily(code) == STONE_FAMILY && index >= 0x4F00 && index <= 0x5400 && (index & 0xFF) == 0
               ? 1
               : 0;
}

// The first item to pass becomes the main item, and later ones are judged against it as stones,
// rune or tool. The slot gets a copy and the caller's item is freed only on success, so a refused
// item stays on the mouse.
int PutItemInSocketWindow(sITEM* item) {
    if (!item || !item->inUse) return 0;
    item->equipPos = 0;
    const bool rune = SocketRuneMode();
    int taken = 0;
    if (!SocketMainItem().inUse) {
        if (CheckSocketItem(item, rune ? 1 : 0)) {
            PlaceSocketMain(item);
            taken = 1;
        }
    } else if (!SocketWindow::SocketReady) {
        taken = rune ? PutInRuneMode(item) : PutInSocketMode(item);
    }
    if (taken) item->inUse = 0;
    return taken;
}

// The -1 stands for too little gold, so callers must not use it as an amount. A fee equal to the
// gold carried can still be paid.
int64_t GetSocketFee() {
    const int64_t fee = PlainSocketFee();
    if (fee > 0 && SocketGold() < fee) return -1;
    return fee;
}

int StartSocketProcess() {
    const sITEMINFO& main = SocketMainItem().info;
    if (!SocketRuneMode() && SocketToolItem().inUse) {
        const uint32_t tool = SocketToolItem().info.code;
        // When the tool is set against a socket that holds a stone, a confirm box opens and this
        // call sends no request.
        const bool losesRune =
            (tool == SOCKET_TOOL_1 && main.socketState[0] == 1 && main.socketStone[0] != 0) ||
            (tool == SOCKET_TOOL_2 && main.socketState[0] == 1 && main.socketState[1] == 1 &&
             main.socketStone[1] != 0);
        if (losesRune) return MessageBoxWindow::OpenConfirmBox(CONFIRM_RUNE_LOSS, "");
    }
    return SocketWindow::SendSocketRequest();
}

int SendSocketRequest() {
    return SocketWindow::SendSocketRequest();
}

int SocketWindow::SendSocketRequest() {
    if (!SocketMainItem().inUse) return 0;
    // The gold is tested again because it may have changed since SocketReady was set.
    if (GetSocketFee() == -1) {
        MessageBoxWindow::ShowMessage(SOCKET_MESSAGE_NO_FEE);
        return 0;
    }
    SocketRequestSent = 1;
    if (!lpConnData) return 0;
    // Slots not in use are sent as blank items, whatever their fields still hold.
    sITEM stones[SOCKET_STONES] = {};
    for (int i = 0; i < SOCKET_STONE_SLOTS; ++i)
        if (items[i].inUse) stones[i] = items[i];
    const sITEM tool = SocketToolItem().inUse ? SocketToolItem() : sITEM{};
    static sSOCKET_MESSAGE request;
    request = MakeSocketRequest(SocketMainItem(), stones, tool, SocketMode);
    return LinkSend(lpConnData, &request, SOCKET_SIZE, 1);
}

int SocketWindow::OnServerResult() {
    // Read before the slots are cleared, because the fee depends on the main item's price, the
    // first stone and the tool; afterwards it would come out as 0.
    const int64_t fee = GetSocketFee();
    for (sITEM* slot : {&single[0], &items[0], &items[1], &items[2], &items[3], &items[4], &single[1]})
        if (slot->inUse && !IsFinishedItem(slot->info))
            InventoryWindow::DeleteItem(slot->info.code, slot->info.serial, slot->info.checksum);
    SocketStonesNeeded = SocketStonesPlaced = 0;
    SocketReady = SocketRequestSent = SocketCloseHover = 0;
    for (sITEM& slot : items)
        slot = sITEM{};
    for (sITEM& slot : single)
        slot = sITEM{};
    if (fee > 0) SpendMoney(static_cast<int>(fee), 0);
    InventoryWindow::RecalcWeight();
    SaveGame();
    CloseSocketWindow();
    return 1;
}

int RecvSocketResult(const uint8_t* message, int size) {
    static sSOCKET_MESSAGE answer;
    if (!ReadMessage(message, size, &answer)) return 0;
    if (answer.mode < 0) {
        // Mend: the items stay in the window, but the request flag is cleared so the player can
        // take them back or try again; kept, the window took no click again and held the items
        // out of the bag for good.
        SocketWindow::SocketRequestSent = 0;
        return 1;
    }
    const sITEMINFO finished = answer.main.info;
    // Only the item's own block is the server's word: its size, slots and place come from its
    // definition, as for every item the inventory takes in.
    sITEM item = {};
    item.info = finished;
    if (ApplyDefinitionRow(&item)) {
        item.x = item.y = item.equipPos = 0;
        if (!InventoryWindow::AddItem(&item, 0)) ThrowMouseItem(&item);
    }
    // The finished item is added to the bag before the sent ones are deleted, so this must be set
    // before OnServerResult runs.
    FinishedItem = &finished;
    if (SocketWindow::isOpen) SocketWindow::OnServerResult();
    FinishedItem = nullptr;
    SendMoneyState();
    MessageBoxWindow::ShowMessage(SOCKET_MESSAGE_DONE);
    return 1;
}

int SocketWindow::Init() {
    SocketRoomWarning = SocketWarningTimer = 0;
    SocketRequestSent = 0;
    // A picture already loaded is kept, so a second call doesn't load it again, and one that
    // failed gets another try.
    for (int i = 0; i < SOCKET_PIC_COUNT; ++i)
        if (!SocketPictures[i]) SocketPictures[i] = LoadImageTexture(SocketPictureFiles[i]);
    return 1;
}

int SocketWindow::Main() {
    if (!isOpen) return 1;
    SocketCloseHover = OnSocketClose(MousePosX, MousePosY) ? 1 : 0;
    if (SocketRoomWarning && ++SocketWarningTimer > SOCKET_WARNING_FRAMES)
        SocketRoomWarning = SocketWarningTimer = 0;
    SocketHoverShown = 0;
    // The main item is tried before the tool; the stones set no hover.
    if (OnSocketMain(MousePosX, MousePosY)) {
        const sITEMINFO& info = SocketMainItem().info;
        if (info.socketState[0] || info.socketState[1]) {
            ItemInfoWindow::SetShownItem(&SocketMainItem());
            ItemInfoWindow::socketViewShown = 1;
        }
        ItemInfoWindow::ShowItemTooltip(&SocketMainItem(), 0, 0);
        SocketHoverShown = 1;
        // The socket window is drawn unanchored, and so is the box over its items.
        ItemInfoWindow::tooltipMode = ItemInfoWindow::TOOLTIP_NORMAL;
    } else if (OnSocketSlotItem(SocketToolItem(), MousePosX, MousePosY)) {
        ItemInfoWindow::ShowItemTooltip(&SocketToolItem(), 0, 0);
        SocketHoverShown = 1;
        ItemInfoWindow::tooltipMode = ItemInfoWindow::TOOLTIP_NORMAL;
    }
    return 1;
}

// Makes no room test, unlike the close button: items the bag can't take go to ThrowMouseItem.
// While a request is out it refuses, because OnServerResult deletes by what lies in the slots.
int SocketWindow::GiveBackAndClose() {
    if (SocketRequestSent) return 0;
    GiveSocketItemsBack();
    CloseSocketWindow();
    return 1;
}

int SocketWindow::LButtonDown(int x, int y) {
    if (!SocketTakesClicks()) return 0;
    // The close box and, when ready, the start box are tested before the held item, so a click
    // there does its work even with an item on the mouse.
    if (OnSocketClose(x, y)) {
        if (SocketMainItem().inUse && !FitsInSocketBag(SocketMainItem())) {
            SocketRoomWarning = 1;
            return 1;
        }
        GiveSocketItemsBack();
        CloseSocketWindow();
        return 1;
    }
    if (SocketReady && OnSocketStart(x, y)) {
        // The main item's size is used to test the room for the finished one before a request goes
        // out.
        if (!FitsInSocketBag(SocketMainItem())) {
            SocketRoomWarning = 1;
            return 1;
        }
        StartSocketProcess();
        return 1;
    }
    if (HeldItem.inUse) return PutItemInSocketWindow(&HeldItem);
    return TakeSocketSlotBack(x, y, 0);
}

int SocketWindow::RButtonDown(int x, int y) {
    if (!SocketTakesClicks()) return 0;
    if (HeldItem.inUse) return PutItemInSocketWindow(&HeldItem);
    // The 1 sends the item straight to the bag; on the main item this gives back everything in the
    // window.
    return TakeSocketSlotBack(x, y, 1);
}

int SocketWindow::Draw() {
    if (!isOpen) return 1;
    // The panel, titles and money box follow the window's slide offset, while the start and close
    // pictures use the fixed coordinates of their click boxes.
    const int slide =
        WindowSlideOffsets[SocketMode == RUNE_WINDOW_ID ? RUNE_WINDOW_ID : SOCKET_WINDOW_ID].offset;
    const bool rune = SocketRuneMode();
    DrawSocketPicture(SOCKET_PIC_PANEL, slide - 381, -5, 344, 264);
    DrawSocketPicture(rune ? SOCKET_PIC_RUNE_MAIN : SOCKET_PIC_SOCKET_MAIN, slide - 364, 40, 320, 208);
    DrawSocketPicture(rune ? SOCKET_PIC_RUNE_TITLE : SOCKET_PIC_SOCKET_TITLE, slide - 161, 1, 111, 32);
    DrawSocketPicture(SOCKET_PIC_MONEY, slide - 179, 217, 98, 21);
    DrawSocketSlotItem(SocketMainItem());
    for (const sITEM& stone : items)
        DrawSocketSlotItem(stone);
    DrawSocketSlotItem(SocketToolItem());
    if (SocketReady) DrawSocketPicture(SOCKET_PIC_BUTTON, 161, 127, 26, 26);
    if (SocketCloseHover) DrawSocketPicture(SOCKET_PIC_CLOSE, 306, 219, 19, 19);
    char fee[24];
    // PlainSocketFee shows the player the amount even when the gold is short, where GetSocketFee
    // would give -1.
    std::snprintf(fee, sizeof fee, "%lld", static_cast<long long>(PlainSocketFee()));
    DrawSocketLine(CenterTextX(200, 275, fee) + 45, 225, fee);
    if (SocketRoomWarning) {
        DrawTooltipBox(420, 300, 22, 4, 255);
        DrawSocketLine(460, 313, "Không đủ khoảng trống trong ngăn chứa đồ  ");
        DrawSocketLine(455, 335, "Hãy đảm bảo khoảng trống");
    }
    return 1;
}
