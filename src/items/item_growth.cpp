#include "items/item_growth.h"

#include "base/random_range.h"
#include "gamedata/item_info.h"
#include "world/item_serial.h"
#include "win32.h"

// A growing weapon gains one point of attack: its low or its high end, chosen at random; the low
// end never passes the high one.
int ApplyRandomStatStep(sITEMINFO* item) {
    if (!item) return 0;
    if (item->attackMin < item->attackMax && win_rand() % 2 == 0)
        ++item->attackMin;
    else if (item->attackMax < INT16_MAX)
        ++item->attackMax;
    return 1;
}

namespace {

// The required level of each growth stage (the low 16 bits of the stage table's rows).
const int32_t StageLevels[12] = {9944,  9960, 9996, 10028, 10068, 10096,
                                 10124, 9748, 9760, 9824,  10160, 10176};

} // namespace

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
