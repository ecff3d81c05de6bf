// The third class quest's reward weapon: its offer by class, its lifetime, and how it grows.
#include "base/random_range.h"
#include "base/shell_state.h"
#include "interface/quest_progress.h"
#include "items/box_item_links.h"
#include "items/item_growth.h"
#include "items/item_services.h"
#include "gamedata/unit_info.h"
#include "world/item_serial.h"
#include "world/play_rules.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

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

// The required level of each growth stage (the low 16 bits of the stage table's rows).
const int32_t StageLevels[12] = {9944,  9960, 9996, 10028, 10068, 10096,
                                 10124, 9748, 9760, 9824,  10160, 10176};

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

void DeleteRewardCodeRange(uint32_t first, uint32_t last) {
    for (uint32_t code = first; code <= last; code += 0x100)
        DeleteItemsByCode(code);
}

// An expired quest weapon goes with the reward's second items and the held reward.
void DropExpiredWeapons() {
    const uint32_t now = GetServerTime();
    bool expired = false;
    VisitCarriedForReward([&](sITEM& item) {
        if (item.info.specialKind != 7 || now - item.info.createdTime <= QUEST_WEAPON_LIFETIME) return;
        std::memset(&item, 0, sizeof item);
        expired = true;
    });
    if (!expired) return;
    DeleteRewardCodeRange(0x03050200, 0x03050400);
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
            while (row->classCode && row->classCode != cls)
                ++row;
            std::snprintf(QuestRewardWeapon.name, sizeof QuestRewardWeapon.name, "%s", row->name);
            QuestRewardWeapon.weaponCode = row->weapon;
            QuestRewardWeapon.secondCode = row->second;
            QuestRewardWeapon.shown = 1;
            r.state = 6;
            for (uint32_t code : {row->weapon, row->second}) {
                sITEM reward = {};
                reward.info.code = code;
                InventoryWindow::CheckRoomForItem(&reward);
            }
        }
    }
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

int GrowQuestWeapon(sITEMINFO* item, int grow) {
    if (!item || item->maturingState > 3 || item->maturingState < 0) return 0;
    const int counter = item->maturingState;
    int stage = counter;
    bool grows = false;
    switch (item->code & 0xFFFF0000) {
    case 0x01010000:
    case 0x01020000:
    case 0x01050000:
    case 0x01070000:
    case 0x010A0000:
        grows = !grow;
        if (grows && counter) ApplyRandomStatStep(item);
        break;
    case 0x01040000:
    case 0x01090000:
        grows = !grow;
        stage = counter + 6;
        if (grows && counter) {
            item->addMana += 4;
            const int gain = RandomRange(1, 2);
            item->attackMin = static_cast<int16_t>(item->attackMin + gain);
            item->attackMax = static_cast<int16_t>(item->attackMax + gain);
            item->attackSpeed = 278912;
            // The range is kept in whole units: the tenths are added and the sum cut back to a
            // whole number, as the stat is stored.
            const int tenths = RandomRange(3, 6);
            item->range = static_cast<int32_t>(static_cast<float>(item->range) + tenths / 10.0f);
        }
        break;
    case 0x01060000:
    case 0x01080000:
        grows = !grow;
        stage = counter + 3;
        if (grows && counter) ApplyRandomStatStep(item);
        break;
    default:
        break;
    }
    item->reqLevel = StageLevels[stage] & 0xFFFF;
    if (grows) item->maturingState = static_cast<int16_t>(counter + 1);
    StampItemSerial(item);
    return 1;
}
