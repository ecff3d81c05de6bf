// The item grid: its rules, the search for a free position, taking items out into the hand or the
// bag, the mouse buttons, and the drawing of its items with the tooltip of the one pointed at.
#include "widgets/item_box.h"

#include "base/base_types.h"
#include "base/shell_state.h"
#include "engine/draw_2d.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "items/box_item_links.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "sound/game_sound.h"
#include "gamedata/unit_info.h"
#include "widgets/game_core.h"
#include "widgets/input_objects.h"
#include "widgets/item_info_box.h"
#include "widgets/ui_events.h"
#include "world/play_rules.h"
#include "world/world_input.h"

#include <algorithm>
#include <cstring>

namespace UI {

namespace {

constexpr int DEFAULT_COLUMNS = 4, DEFAULT_ROWS = 6;
constexpr int MESSAGE_NO_ROOM = 0, MESSAGE_TOO_HEAVY = 1;

// Compares addresses, not contents: only a record lying in page1 itself counts as worn, not a copy
// of it. itemIndex counts from 1, so 1 means page1[0].
bool WornItem(const sITEM* item) {
    for (const sEQUIP_SLOT& row : EquipSlotTable)
        if (row.itemIndex >= 1 && row.itemIndex <= INVENTORY_PAGE_SLOTS &&
            item == &InventoryWindow::page1[row.itemIndex - 1])
            return true;
    return false;
}

} // namespace

ItemBox::ItemBox(int gridX_, int gridY_, int columns_, int rows_)
    : gridX(gridX_), gridY(gridY_), columns(columns_), rows(rows_) {}

ItemBox::~ItemBox() {
    ItemBox::Release();
}

void ItemBox::AddRule(int group, int type, int value) {
    rules.push_back({group, type, value});
}

// Frees the records without firing removedEvent or handing the items to anyone.
void ItemBox::ClearItems() {
    items.clear();
}

// Leaves the grid's offset and the event handlers as they are, so a box used again needs only its
// size, capacity and rules set anew.
void ItemBox::Release() {
    ClearItems();
    rules.clear();
    capacity = 1;
    columns = DEFAULT_COLUMNS;
    rows = DEFAULT_ROWS;
}

bool ItemBox::RuleMatches(const ItemBoxRule& rule, const sITEM* item) const {
    const uint32_t code = item->info.code;
    const int32_t kind = item->info.specialKind;
    switch (rule.type) {
    case 1:
        return code == static_cast<uint32_t>(rule.value);
    // Types 2 and 3 compare the top one or two bytes, so the rule's lower bytes must be zero to
    // match. Code 0x02010300 matches value 0x02000000 under type 2 and 0x02010000 under type 3.
    case 2:
        return (code & 0xFF000000u) == static_cast<uint32_t>(rule.value);
    case 3:
        return (code & 0xFFFF0000u) == static_cast<uint32_t>(rule.value);
    case 4:
        return kind == 3 || kind == 7 || ItemInfoBox::IsQuestItem(item);
    case 5:
        return kind == 2;
    case 7:
        if (rule.value == 1) return WornItem(item);
        if (rule.value == 0) return !WornItem(item);
        return false;
    default:
        return false;
    }
}

// Rule order does not matter, and one matching REFUSE outweighs every matching ACCEPT. An empty
// list lets any item in, but once a rule exists the item needs a matching ACCEPT, so REFUSE rules
// alone take nothing.
int ItemBox::CheckRules(const sITEM* item) {
    if (!item) return 0;
    if (rules.empty()) return 1;
    bool accepted = false, refused = false;
    for (const ItemBoxRule& rule : rules) {
        if (!RuleMatches(rule, item)) continue;
        if (rule.group == ACCEPT) accepted = true;
        if (rule.group == REFUSE) refused = true;
    }
    return accepted && !refused ? 1 : 0;
}

void ItemBox::FireItemEvent(sITEM* item, int handler) {
    eventItem = nullptr;
    if (handler == -1) return;
    eventItem = item;
    UIEventRegistry::Fire(handler);
    // Mend: left set, the field would point at a removed item's record once it is freed right after
    // its event; it is cleared when the handler returns.
    eventItem = nullptr;
}

// Tries cells row by row from the top left and writes the first free position, relative to the
// grid. outX and outY stay untouched when there is none.
bool ItemBox::FindPosition(int w, int h, int gridLeft, int gridTop, int dropX, int dropY, int* outX,
                           int* outY) const {
    const int gridWidth = columns * CELL, gridHeight = rows * CELL;
    const Base::Rect grid{gridLeft, gridTop, gridWidth, gridHeight};
    const bool drop = dropX > 0 && dropY > 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            int x = column * CELL, y = row * CELL;
            if (!grid.Contains(Base::Point{gridLeft + x + w - 1, gridTop + y + h - 1})) continue;
            // A drop point replaces the scanned cell with the one under the pointer, so the item
            // lands there or nowhere. The division rounds down to the cell's corner: an offset of
            // 2 * CELL + 5 gives 2 * CELL.
            if (drop) {
                x = (dropX - gridLeft) / CELL * CELL;
                y = (dropY - gridTop) / CELL * CELL;
                const Base::Rect r{gridLeft + x - 1, gridTop + y - 1, gridWidth - x, gridHeight - y};
                if (!r.Contains(Base::Point{dropX, dropY}) ||
                    !r.Contains(Base::Point{gridLeft + x + w - 23, gridTop + y + h - 23}))
                    continue;
            }
            bool free = true;
            for (const std::unique_ptr<sITEM>& q : items) {
                if (!q || !q->inUse) continue;
                // Rectangles clash when they overlap on both axes. The stored item's last pixel
                // column and row are not counted: one at 0 that is 23 wide blocks x = 21 but not x
                // = 22.
                if (x < q->x + q->pixelWidth - 1 && q->x < x + w && y < q->y + q->pixelHeight - 1 &&
                    q->y < y + h) {
                    free = false;
                    break;
                }
            }
            if (free) {
                *outX = x;
                *outY = y;
                return true;
            }
        }
    }
    return false;
}

// Copies the item into a record the grid owns and empties the source only once a place is certain,
// so a refused item stays in the hand or slot.
int ItemBox::PlaceItem(sITEM* item, int gridLeft, int gridTop, int dropX, int dropY) {
    if (!item) return 0;
    if (!CheckRules(item)) {
        FireItemEvent(item, refusedEvent);
        return 0;
    }
    // Tells only that the rules let the item in: a full grid or a missing position can still end
    // the call. placedEvent marks the actual move.
    FireItemEvent(item, acceptedEvent);
    if (static_cast<int>(items.size()) >= capacity) return 0;
    auto copy = std::make_unique<sITEM>(*item);
    if (capacity <= 1) {
        // A single-item box ignores the drop point and centres the item: 100 pixels of grid and a
        // 40 pixel item give 50 - 20 = 30.
        copy->x = ((columns * CELL) >> 1) - (copy->pixelWidth >> 1);
        copy->y = ((rows * CELL) >> 1) - (copy->pixelHeight >> 1);
        PlayInterfaceSound(copy->soundKind, SOUND_VOLUME);
        // The wipe clears inUse too, which empties the hand or slot. Whatever is needed after it
        // must be read from the copy.
        std::memset(static_cast<void*>(item), 0, sizeof *item);
    } else {
        int x = 0, y = 0;
        if (!FindPosition(item->pixelWidth, item->pixelHeight, gridLeft, gridTop, dropX, dropY, &x, &y))
            return 0;
        copy->x = x;
        copy->y = y;
        item->inUse = 0;
        PlayInterfaceSound(copy->soundKind, SOUND_VOLUME);
    }
    sITEM* placed = copy.get();
    items.push_back(std::move(copy));
    InventoryWindow::RecalcWeight();
    FireItemEvent(placed, placedEvent);
    return 1;
}

// Returns 1 on every path, even when no item lies under the point. Both targets, bag and hand,
// must first pass the weight and room checks.
int ItemBox::TakeItem(int pointX, int pointY, int gridLeft, int gridTop, int intoInventory) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        sITEM* item = it->get();
        if (!item || !item->inUse) continue;
        const int left = gridLeft + item->x, top = gridTop + item->y;
        if (pointX < left || pointX > left + item->pixelWidth || pointY < top ||
            pointY > top + item->pixelHeight)
            continue;
        // Reaching the limit already counts as too heavy: with 90 carried and a limit of 100, an
        // item of 10 is refused and one of 9 passes.
        if (PlayerInfo && PlayerInfo->weight + item->info.weight >= PlayerInfo->weightLimit) {
            MessageBoxWindow::ShowMessage(MESSAGE_TOO_HEAVY);
            return 1;
        }
        if (!InventoryWindow::CheckRoomForItem(item)) {
            MessageBoxWindow::ShowMessage(MESSAGE_NO_ROOM);
            return 1;
        }
        if (intoInventory) {
            // Mend: the bag can still refuse an item the weight and room checks let through (a potion
            // stack weighs its count there, not its weight); freeing the record then would lose the
            // item, so it stays in the grid.
            sITEM copy = *item;
            if (!InventoryWindow::AddItem(&copy, 0)) return 1;
        } else {
            HeldItem = *item;
            MouseCursorKind = 0;
        }
        PlayInterfaceSound(item->soundKind, SOUND_VOLUME);
        // Cleared before the event so that a handler placing something new finds this position
        // free: FindPosition skips records not in use.
        item->inUse = 0;
        FireItemEvent(item, removedEvent);
        // The handler may have changed the list: the record is found again before it is freed.
        const auto found =
            std::find_if(items.begin(), items.end(),
                         [item](const std::unique_ptr<sITEM>& held) { return held.get() == item; });
        if (found != items.end()) items.erase(found);
        // The handler or the erase may have invalidated the iterator, so the loop must not go on.
        return 1;
    }
    return 1;
}

int ItemBox::OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                           int cutY) {
    if (locked || !mouse) return 0;
    const int gridLeft = parentX + gridX + cutX, gridTop = parentY + gridY + cutY;
    if (mouse->kind == 1) {
        const int right = gridLeft + std::min(columns * CELL, clipWidth) - cutX;
        const int bottom = gridTop + std::min(rows * CELL, clipHeight) - cutY;
        if (mouse->x < gridLeft || mouse->x > right || mouse->y < gridTop || mouse->y > bottom) return 0;
        if (HeldItem.inUse) {
            const int dropX = dropAtPointer ? mouse->x : 0, dropY = dropAtPointer ? mouse->y : 0;
            if (!PlaceItem(&HeldItem, gridLeft, gridTop, dropX, dropY)) return 0;
            MouseCursorKind = 1;
            return 1;
        }
        TakeItem(mouse->x, mouse->y, gridLeft, gridTop, 0);
        return 1;
    }
    // The right button bypasses the hand. A selected slot's item is offered to the first free cell
    // wherever the pointer is; with no such item, the one under the pointer goes to the bag.
    if (mouse->kind == 3) {
        sITEM* selected = GetSelectedItemSlot();
        if (selected && selected->inUse) {
            PlaceItem(selected, gridLeft, gridTop, 0, 0);
            return 1;
        }
        TakeItem(mouse->x, mouse->y, gridLeft, gridTop, 1);
        return 1;
    }
    return 0;
}

void ItemBox::Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) {
    if (!visible || clipWidth - gridX < 1 || clipHeight - gridY < 1) return;
    const int gridLeft = parentX + gridX, gridTop = parentY + gridY;
    const int visibleWidth = std::min(columns * CELL, clipWidth - gridX);
    const int visibleHeight = std::min(rows * CELL, clipHeight - gridY);
    const CMouse* mouse = lpGameCore ? lpGameCore->mouse : nullptr;
    for (const std::unique_ptr<sITEM>& holder : items) {
        sITEM* item = holder.get();
        if (!item || !item->inUse) continue;
        const int left = gridLeft + item->x, top = gridTop + item->y;
        // The item's picture is an index of the image set, drawn as the bag draws it: unscaled
        // in the item's size, with the older interface's draw offset applied, as the clipped draw
        // with a blend flag applies it.
        if (item->image)
            DrawIndexedImage(static_cast<int>(item->image), left, top, item->pixelWidth, item->pixelHeight,
                             255, 0);
        if (mouse && mouse->x >= left && mouse->x <= left + item->pixelWidth && mouse->y >= top &&
            mouse->y <= top + item->pixelHeight) {
            // The tooltip places itself from the item's screen position.
            item->x = left;
            item->y = top;
            ItemInfoWindow::ShowItemTooltip(item, 0, 0);
            // Back to grid coordinates, which FindPosition, TakeItem and the next Render rely on.
            item->x = left - gridLeft;
            item->y = top - gridTop;
        }
    }
    // Children come after all the items, with the grid's corner as their origin and its visible
    // part as their clip size.
    for (const std::shared_ptr<Element>& child : children)
        if (child && child->visible)
            child->Render(gridLeft, gridTop, visibleWidth, visibleHeight, cutX, cutY);
}

} // namespace UI
