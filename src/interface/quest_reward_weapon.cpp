// The third class quest's reward weapon: its offer by class, its lifetime, and how it grows.
#include "base/shell_state.h"
#include "interface/quest_progress.h"
#include "items/box_item_links.h"
#include "items/inventory_helpers.h"
#include "items/item_services.h"
#include "gamedata/unit_info.h"
#include "world/play_rules.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

// Decides on each call whether the reward weapon is offered, expires or is due to grow, and
// removes left-over quest items. CheckChangeJob3Reward drives it all from the quest record's state
// and the player's tier and level. It clears expired weapons before it looks for a carried one, so
// an expired weapon can't block a new offer. The offer and the growth flag are left in
// QuestRewardWeapon.
sQUEST_REWARD_WEAPON QuestRewardWeapon = {};

namespace {

struct sCLASS_REWARD {
    int classCode;
    const char* name;
    uint32_t weapon, second;
};
// The last row serves every class not named before it.
const sCLASS_REWARD ClassRewards[] = {
    {1, "Demon Hunter", 0x01010800, 0x03050200}, {2, "Ancient Revenge", 0x01020800, 0x03050200},
    {3, "Mist", 0x01060A00, 0x03050300},         {4, "Devil Side", 0x01050900, 0x03050200},
    {5, "Anaconda", 0x01080900, 0x03050300},     {6, "Plated Sword", 0x01070A00, 0x03050200},
    {9, "Anaconda", 0x010A0900, 0x03050300},     {10, "Ghost ", 0x01090900, 0x03050400},
    {11, "Anaconda", 0x010B0900, 0x03050300},    {0, "Ghost ", 0x01040900, 0x03050400},
};

// Hands over the slot itself by reference, so a visitor may change or empty it in place; unused
// slots are skipped.
template <typename Visit> void VisitCarriedForReward(Visit visit) {
    for (sITEM* page : {InventoryWindow::page1, InventoryWindow::page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (page[i].inUse) visit(page[i]);
}

bool CarriesQuestWeapon() {
    bool found = false;
    VisitCarriedForReward([&](sITEM& item) { found |= item.info.specialKind == 7; });
    return found;
}

// Both ends are included and the step is 0x100: 0x03050200 to 0x03050400 removes three codes.
void DeleteRewardCodeRange(uint32_t first, uint32_t last) {
    for (uint32_t code = first; code <= last; code += 0x100)
        DeleteItemsByCode(code);
}

// An expired quest weapon goes with the reward's second items and the held reward.
void DropExpiredWeapons() {
    const uint32_t now = GetServerTime();
    bool expired = false;
    VisitCarriedForReward([&](sITEM& item) {
        // A weapon exactly 432000 seconds old stays; at 432001 it goes.
        if (item.info.specialKind != 7 || now - item.info.createdTime <= QUEST_WEAPON_LIFETIME) return;
        // Mend: a worn weapon is taken off first, as unequipping does, so that no hand keeps
        // pointing at the emptied slot.
        FreeCarriedItem(&item);
        std::memset(&item, 0, sizeof item);
        expired = true;
    });
    if (!expired) return;
    DeleteRewardCodeRange(0x03050200, 0x03050400);
    // The held item lies outside the two bag pages, so the visit above misses it. It goes without
    // an age test of its own, once a carried weapon has expired.
    if (HeldItem.inUse && HeldItem.info.specialKind == 7) std::memset(&HeldItem, 0, sizeof HeldItem);
}

} // namespace

int CheckChangeJob3Reward() {
    QuestStateRecord& r = QuestChangeJob3;
    const bool runs = r.id == 4;
    const int tier = PlayerInfo ? PlayerInfo->classTier : 0;
    if (runs && r.state == 5 && tier == 2) {
        DropExpiredWeapons();
        if (!CarriesQuestWeapon()) {
            const int cls = PlayerInfo ? PlayerInfo->classCode : 0;
            const sCLASS_REWARD* row = ClassRewards;
            // Class code 0 ends the scan, so its row must stay last: class 7 matches no row and
            // gets the "Ghost " one.
            while (row->classCode && row->classCode != cls)
                ++row;
            std::snprintf(QuestRewardWeapon.name, sizeof QuestRewardWeapon.name, "%s", row->name);
            QuestRewardWeapon.weaponCode = row->weapon;
            QuestRewardWeapon.secondCode = row->second;
            QuestRewardWeapon.shown = 1;
            // Leaving state 5 keeps the next call from making the offer again.
            r.state = 6;
            for (uint32_t code : {row->weapon, row->second}) {
                sITEM reward = {};
                reward.info.code = code;
                InventoryWindow::CheckRoomForItem(&reward);
            }
        }
    }
    // timerUsed holds a level here, not a time. With 50 stored, level 52 does nothing; level 53
    // stores 53 and raises the flag, so the next step is level 56.
    if (runs && CarriesQuestWeapon() && !QuestRewardWeapon.growNeeded && PlayerInfo &&
        PlayerInfo->level > r.timerUsed + 2) {
        r.timerUsed = PlayerInfo->level;
        QuestRewardWeapon.growNeeded = 1;
    }
    if (tier > 0) DeleteRewardCodeRange(0x07010100, 0x07010500);
    if (tier >= 2 && !runs) {
        DeleteItemsByCode(0x07010600);
        DeleteRewardCodeRange(0x03050200, 0x03050400);
    }
    return 1;
}
