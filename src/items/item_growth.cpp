#include "items/item_growth.h"

#include "gamedata/item_info.h"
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
