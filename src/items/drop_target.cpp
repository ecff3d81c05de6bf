// The drop-target step of the inventory window while an item is held over it.
#include "items/inventory.h"
#include "items/inventory_helpers.h"
#include "items/inventory_window.h"
#include "items/item_services.h"

#include <cstring>

namespace {

// The first in-use page-1 item whose rectangle overlaps the given one (edges apart), the slots
// `skipA` and `skipB` (1-based) and the item at `hiddenPos` left out; 1-based, 0 none.
int OverlappingSlot(const int32_t rect[4], int skipA, int skipB, int hiddenPos) {
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        const sITEM& item = InventoryWindow::page1[i];
        // Skips are 1-based like the result, so 0 skips nothing.
        if (!item.inUse || i + 1 == skipA || i + 1 == skipB) continue;
        if (hiddenPos && item.equipPos == hiddenPos) continue;
        if (RectsOverlap(item.x, item.y, item.x + item.pixelWidth, item.y + item.pixelHeight, rect))
            return i + 1;
    }
    return 0;
}

} // namespace

// Where the held item would land over the window: the first equipment position its shrunk
// rectangle touches, else the bag cell under it, with the items an exchange would take.
int InventoryWindow::DropTargetStep() {
    sINVENTORY_WINDOW_STATE& s = InventoryWindowState;
    // Reset before the open check, so a closed window does not keep the target of an earlier call.
    s.dropArea = DROP_NONE;
    s.exchangeSlot = s.secondExchangeSlot = 0;
    if (!isOpen) return 0;
    sITEM& held = HeldItem;
    const int w = held.pixelWidth, h = held.pixelHeight;
    for (int pos = 1; pos <= EQUIP_SLOT_COUNT; ++pos) {
        // The costume view leaves out positions 1 to 3, the normal view position 14.
        if (costumeView ? pos <= 3 : pos == 14) continue;
        const sEQUIP_SLOT& row = EquipSlotTable[pos - 1];
        // The held rectangle is drawn in by 11 pixels on each side, so grazing a position does not
        // count: 44 pixels of width at x 100 are tested from 111 to 133.
        if (!RectsOverlap(held.x + 11, held.y + 11, held.x + w - 11, held.y + h - 11, row.rect)) continue;
        std::memcpy(s.highlight, row.rect, sizeof s.highlight);
        // Centres the item in the position: a width of 44 in a rectangle from 200 to 266 gives
        // 211.
        held.targetX = row.rect[0] + (row.rect[2] - row.rect[0] - w) / 2;
        held.targetY = row.rect[1] + (row.rect[3] - row.rect[1] - h) / 2;
        held.equipPos = pos;
        if (!(held.slotMask & row.classMask)) {
            s.dropArea = DROP_REFUSED;
            return 0;
        }
        if (held.info.cannotUse) {
            s.dropArea = DROP_UNUSABLE;
            return 0;
        }
        // Positions 3 and 14 hide each other: whichever one is the target, the item worn at the
        // other is not taken for an exchange.
        const int hidden = costumeView ? 3 : 14;
        s.exchangeSlot = OverlappingSlot(s.highlight, 0, 0, pos == 3 || pos == 14 ? hidden : 0);
        s.dropArea = s.exchangeSlot ? DROP_EXCHANGE_WORN : DROP_FREE;
        if (held.slotMask == SLOT_TWO_HANDED) {
            const sITEM* left = WornItem(2);
            // A two-handed item also displaces what the other hand wears. That item becomes the
            // second exchange, unless it is the one already found.
            if (s.dropArea == DROP_EXCHANGE_WORN && left && !IsTwoHandedCopy(*left)) {
                const int other = pos == 1 ? EquipSlotTable[1].itemIndex : EquipSlotTable[0].itemIndex;
                if (other != s.exchangeSlot) s.secondExchangeSlot = other;
            } else if (s.dropArea == DROP_FREE) {
                // The target itself is empty, so the other hand's item takes the first exchange
                // slot, while dropArea stays DROP_FREE.
                s.exchangeSlot = pos == 1 ? EquipSlotTable[1].itemIndex : EquipSlotTable[0].itemIndex;
            }
        }
        return 1;
    }
    for (int y = held.y + 11; y < held.y + h; y += BAG_CELL) {
        for (int x = held.x + 11; x < held.x + w; x += BAG_CELL) {
            // Probes on or outside the bag's edge are passed over, which keeps the offsets below
            // positive, so the division rounds down to the cell's corner.
            if (x <= BagOriginX || x >= BagOriginX + BAG_WIDTH || y <= BagOriginY ||
                y >= BagOriginY + BAG_HEIGHT)
                continue;
            const int left = BagOriginX + (x - BagOriginX) / BAG_CELL * BAG_CELL;
            const int top = BagOriginY + (y - BagOriginY) / BAG_CELL * BAG_CELL;
            s.highlight[0] = left;
            s.highlight[1] = top;
            s.highlight[2] = left + w;
            s.highlight[3] = top + h;
            // Up to 11 pixels of overhang are tolerated. Beyond that the highlight is wiped and
            // dropArea stays DROP_NONE.
            if (left + w > BagOriginX + BAG_WIDTH + 11 || top + h > BagOriginY + BAG_HEIGHT + 11) {
                std::memset(s.highlight, 0, sizeof s.highlight);
                return 0;
            }
            held.targetX = left;
            held.targetY = top;
            held.equipPos = 0;
            s.dropArea = DROP_FREE;
            s.exchangeSlot = OverlappingSlot(s.highlight, 0, 0, 0);
            if (s.exchangeSlot) {
                // A drop can exchange one bag item at most, so a second overlap refuses it.
                if (OverlappingSlot(s.highlight, s.exchangeSlot, 0, 0)) {
                    s.dropArea = DROP_REFUSED;
                    s.exchangeSlot = 0;
                    return 0;
                }
                s.dropArea = DROP_EXCHANGE_BAG;
            }
            return 1;
        }
    }
    // Reached when neither a position nor a bag cell was hit: the result is 1 with DROP_NONE, so
    // callers need dropArea to know whether there is a target.
    return 1;
}
