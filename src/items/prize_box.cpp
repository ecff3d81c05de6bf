// The prize box and the items the server hands over with it.
#include "items/prize_box.h"

#include "base/shell_state.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "gamedata/item_info.h"
#include "interface/interface_states.h"
#include "interface/item_flow.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "messages/net_services.h"
#include "sound/game_sound.h"
#include "world/experience.h"

#include <algorithm>
#include <cstring>

sPRIZE_BOX PrizeBox = {};

namespace {

constexpr int SOUND_GOLD = 18, SOUND_EXPERIENCE = 25, PRIZE_SOUND_VOLUME = 400;

// Copies at most size bytes of a field that may lack its end, always ending the copy.
void CopyField(char* to, int toSize, const char* from, int fromSize) {
    // One byte of the target is kept for the ending zero, and a negative source size counts as 0.
    // A 40-byte source without a zero gives a 32-byte target its first 31 bytes.
    const int n = std::min(toSize - 1, std::max(0, fromSize));
    const void* end = std::memchr(from, 0, static_cast<size_t>(n));
    const int length = end ? static_cast<int>(static_cast<const char*>(end) - from) : n;
    std::memcpy(to, from, static_cast<size_t>(length));
    to[length] = 0;
}

} // namespace

// Any code other than gold gets the experience picture, so the caller checks the code first.
int LoadPrizeImage(uint32_t code) {
    const char* file = code == ITEM_CODE_GOLD ? "image\\Dovarada\\Event\\PrizeGold.tga"
                                              : "image\\Dovarada\\Event\\PrizeExp.tga";
    PrizeBox.image = RegisterImage(file, nullptr, 0, 0, 0, 0);
    LoadPendingTextures();
    return PrizeBox.image > 0;
}

int FillPrizeBox(uint32_t code, int amount, int value, const char* name, int nameSize, const char* text,
                 int textSize) {
    // Clearing first drops the last prize's amounts, picture and text. The name and text passed in
    // must therefore not point into PrizeBox itself.
    PrizeBox = {};
    PrizeBox.item.info.code = code;
    PrizeBox.item.inUse = 1;
    PrizeBox.value = value;
    InventoryWindow::isOpen = 1;
    if (code == ITEM_CODE_GOLD || code == ITEM_CODE_EXP) {
        LoadPrizeImage(code);
        (code == ITEM_CODE_GOLD ? PrizeBox.gold : PrizeBox.secondAmount) = amount;
    } else {
        if (IsPotionItemCode(code)) PrizeBox.item.info.count = amount;
        // Comes after the code and a potion's count are set, because the check is given the item
        // as filled so far.
        PrizeBox.roomForItem = InventoryWindow::CheckRoomForItem(&PrizeBox.item);
        if (name) CopyField(PrizeBox.item.info.name, sizeof PrizeBox.item.info.name, name, nameSize);
    }
    if (text) CopyField(PrizeBox.text, sizeof PrizeBox.text, text, textSize);
    return 1;
}

// Gold and experience return before any slot is made, so they need no room in the bag.
int TakePrizeItem(const sITEMINFO* info) {
    if (!info) return 0;
    // The amount of gold and experience travels in the block's word at 204.
    const int32_t amount = info->reserved204;
    if (info->code == ITEM_CODE_GOLD) {
        AddMoney(amount);
        SendMoneyState();
        PlayInterfaceSound(SOUND_GOLD, PRIZE_SOUND_VOLUME);
        return 1;
    }
    if (info->code == ITEM_CODE_EXP) {
        // The second argument carries the sign, -1 beside a negative amount, as the upper word of
        // a sign-extended 64-bit number would.
        AddExperience(amount, amount < 0 ? -1 : 0);
        PlayInterfaceSound(SOUND_EXPERIENCE, PRIZE_SOUND_VOLUME);
        return 1;
    }
    sITEM item = {};
    if (!MakeItemSlot(info, &item)) return 0;
    InventoryWindow::CheckItemRequirements(&item);
    return InventoryWindow::AddItem(&item, 1);
}
