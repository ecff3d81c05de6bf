#include "units/unit_services.h"

#include "units/combat.h"

#include "units/drop_item.h"

#include "base/process_globals.h"

#include <cstring>

// PLACEHOLDER: waits for the unit bars; nothing is drawn.
int smUNIT::DrawHpBar(int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the unit bars; nothing is drawn.
int smUNIT::DrawHpBarColored(int, int) {
    return 0;
}

// PLACEHOLDER: waits for the unit drawing's drawn count; a unit on screen counts as drawn.
int GetUnitDrawnCount(const smUNIT* unit) {
    return unit && unit->onScreen ? 1 : 0;
}

// PLACEHOLDER: the ground-item table waits for the ground items; the dispatcher fills and closes
// its slots.
DropItem DropItems[DROP_ITEM_MAX];

// PLACEHOLDER: waits for the ground items: the announcement is stored, no model is loaded.
int DropItem::Set(const void* row) {
    const uint8_t* r = static_cast<const uint8_t*>(row);
    int32_t words[4];
    std::memcpy(words, r + 8, sizeof words);
    itemCode = static_cast<uint32_t>(words[0]);
    x = words[1];
    y = words[2];
    z = words[3];
    std::memcpy(name, r + 24, sizeof name);
    name[sizeof name - 1] = 0;
    std::memcpy(&value2, r + 88, 4);
    std::memcpy(&value1, r + 92, 4);
    dropTime = GameClock;
    inUse = 1;
    return 1;
}
// PLACEHOLDER: waits for the ground items: the slot is freed; no model was loaded.
int DropItem::Close() {
    inUse = 0;
    ready = 0;
    model = nullptr;
    entry = nullptr;
    return 1;
}
