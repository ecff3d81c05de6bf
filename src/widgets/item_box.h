// The item grid of the widget layer: a grid of 22-pixel cells inside a window that holds real items.
// The player drops the held (or the selected) item into it and takes items back into the hand or
// the bag; accept and refuse rules decide what it takes, and four events tell the owner when an
// item is refused, accepted, placed or removed.
#pragma once

#include "items/item_record.h"
#include "widgets/element.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace UI {

struct ItemBoxRule {
    int32_t group; // 1 accept, 2 refuse
    int32_t type;  // 1 code, 2 category, 3 category and kind, 4 quest item, 5 aged, 6 never, 7 worn
    int32_t value;
};

class ItemBox : public Element {
  public:
    static constexpr int CELL = 22;
    static constexpr int ACCEPT = 1, REFUSE = 2;
    static constexpr int SOUND_VOLUME = 400;

    ItemBox(int gridX, int gridY, int columns, int rows);
    ~ItemBox() override;

    void AddRule(int group, int type, int value);
    // Frees every item record: the owner, told of each placed and removed item, gives back what
    // the grid still holds before it clears it.
    void ClearItems();
    // ClearItems, no rules, and the default 4 x 6 grid of capacity 1.
    void Release() override;
    // 1 when the grid takes the item.
    int CheckRules(const sITEM* item);
    // A copy of the item placed (grid left and top on the screen; a drop point of (0, 0) is none);
    // the source is emptied. 1 placed.
    int PlaceItem(sITEM* item, int gridLeft, int gridTop, int dropX, int dropY);
    // The item under the point into the bag (intoInventory 1) or the hand. Always 1.
    int TakeItem(int pointX, int pointY, int gridLeft, int gridTop, int intoInventory);
    void FireItemEvent(sITEM* item, int handler);

    void Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) override;
    int OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                      int cutY) override;
    void OnMouseMove(CMouse*, int, int, int, int, int, int) override {}

    int32_t dropAtPointer = 0;
    int32_t gridX, gridY;
    int32_t columns, rows;
    int32_t capacity = 1;
    int32_t locked = 0;
    std::vector<std::unique_ptr<sITEM>> items;
    std::vector<ItemBoxRule> rules;
    int32_t placedEvent = -1, removedEvent = -1, refusedEvent = -1, acceptedEvent = -1;
    // The item the event being fired concerns; valid only while its handler runs.
    sITEM* eventItem = nullptr;

  private:
    bool RuleMatches(const ItemBoxRule& rule, const sITEM* item) const;
    // The first free position for an item of w x h, or false.
    bool FindPosition(int w, int h, int gridLeft, int gridTop, int dropX, int dropY, int* outX,
                      int* outY) const;
};

} // namespace UI
