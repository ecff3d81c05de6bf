/*
 * Keeps the items lying on the ground: fills one from a server row, queues its model load and
 * draws it until it expires. Set places the item and picks the model file; the model arrives
 * later, and Draw does nothing until both ready and model are set. Close gives the cached model
 * back and marks the item unused.
 */
#include "units/drop_item.h"

#include "base/process_globals.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/model_release.h"
#include "world/world_services.h"

#include <cstring>

DropItem DropItems[DROP_ITEM_MAX];

namespace {

constexpr int DROP_ITEM_LIFT = 6 * 256;
constexpr int DROP_ITEM_BLINK = 100;
constexpr uint32_t DROP_ITEM_WEAPON_FIRST = 0x01000000;
constexpr uint32_t DROP_ITEM_WEAPON_LAST = 0x01FFFFFF;
// In the arena field potions and one family of event items pulse in size, potions three times as
// far.
constexpr int PULSE_FIELD = 30;
constexpr uint32_t POTION_FAMILY = 0x04010000;
constexpr uint32_t PULSING_FAMILY = 0x08090000;
constexpr int PULSE_BASE_SCALE = 256;

// The vertex scale the item is drawn with: 0 (none) unless it pulses.
int PulseScale(uint32_t itemCode) {
    const uint32_t family = itemCode & 0xFFFF0000u;
    if ((family != POTION_FAMILY && family != PULSING_FAMILY) || GetPlayerFieldNumber() != PULSE_FIELD)
        return 0;
    // Rises and falls over 2048 clock steps: d climbs from 0 to 255, then drops from 256 to 1. At
    // GameClock 1536 d is 256 - 128 = 128, so a potion gets scale 640 and the other family 384.
    const int d = (GameClock & 0x400) ? 256 - static_cast<int>((GameClock / 4) % 256)
                                      : static_cast<int>((GameClock / 4) % 512);
    return PULSE_BASE_SCALE + (family == POTION_FAMILY ? 3 * d : d);
}

} // namespace

int DropItem::Set(const sGROUND_ITEM_ROW& row) {
    dropTime = GameClock;
    inUse = 1;
    // Mend: the server's text may run to the end of its field unterminated; copied as a string it
    // was read past the announcement. It is cut to the field and ended.
    size_t length = 0;
    while (length < sizeof row.name && length < sizeof(name) - 1 && row.name[length])
        ++length;
    std::memcpy(name, row.name, length);
    name[length] = 0;
    SetPosition(row.x, row.y, row.z);
    value2 = row.value2;
    value1 = row.value1;
    itemCode = row.itemCode;
    angleX = angleZ = 0;
    // The heading follows from the position, so SetPosition must have run; x 1000 and z 600 give
    // 400.
    angleY = ((x + z) >> 2) & 4095;
    if (!itemCode || !GetDropItemModelName(static_cast<int>(itemCode), modelFile, 0)) {
        std::strncpy(modelFile, DROP_ITEM_FLAG_MODEL, sizeof(modelFile) - 1);
        modelFile[sizeof(modelFile) - 1] = 0;
    }
    // A load already under way is not queued a second time.
    if (!loading) QueueDropItemModelLoad(this, modelFile);
    return 1;
}

void DropItem::SetPosition(int px, int py, int pz) {
    x = px;
    y = py;
    z = pz;
    // A height of 0 counts as not given, and the item is put at the stage's height there.
    if (py == 0) y = StagePairTopHeight(px, pz);
}

void DropItem::SetModel(smMODEL* m) {
    model = m;
}

int DropItem::Close() {
    inUse = 0;
    // The release is only queued, so the pointers are cleared at once to keep this item from
    // drawing a model that is about to go.
    if (entry) QueueModelRelease(entry);
    entry = nullptr;
    model = nullptr;
    ready = 0;
    return 1;
}

int DropItem::Draw() {
    if (!itemCode || !ready || !model) return 0;
    if (GameClock - dropTime > DROP_ITEM_EXPIRY_MS) {
        Close();
        return 0;
    }
    drawX = x;
    drawY = y + DROP_ITEM_LIFT;
    drawZ = z;
    angleX = itemCode >= DROP_ITEM_WEAPON_FIRST && itemCode <= DROP_ITEM_WEAPON_LAST ? 1024 : 0;
    smPIPELINE& p = MainPipeline;
    // MainPipeline is shared, so the offsets are put back after rendering; otherwise the added
    // blink would remain and grow with each item drawn.
    const int32_t saved[3] = {p.colourOffsetR, p.colourOffsetG, p.colourOffsetB};
    if (GameClock & 0x80) {
        p.colourOffsetR += DROP_ITEM_BLINK;
        p.colourOffsetG += DROP_ITEM_BLINK;
        p.colourOffsetB += DROP_ITEM_BLINK;
    }
    p.vertexScale = PulseScale(itemCode);
    const smUNIT_DRAW_CAMERA& c = UnitDrawCamera;
    model->SetPosition(smVEC3{drawX, drawY, drawZ}, smROT3{angleX, angleY, angleZ});
    model->Render(smVEC3{c.x, c.y, c.z}, smROT3{c.angleX, c.angleY, c.angleZ});
    p.colourOffsetR = saved[0];
    p.colourOffsetG = saved[1];
    p.colourOffsetB = saved[2];
    p.vertexScale = 0;
    return 1;
}
