// What the area tests share: the server's data tables and the creation settings put back after each
// test, small stages built from tiles, and item holders.
#pragma once

#include "engine/stage.h"
#include "engine/stage_fixture.h"
#include "gamedata/item_definitions.h"
#include "server/world/server_world.h"
#include "support/guards.h"

#include <cstring>
#include <memory>
#include <vector>

namespace world_test {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The monster rows, item definitions and gift tables, and what steers the creation of units.
class ScopedWorldData {
  public:
    ScopedWorldData()
        : items_(ItemDefs, ItemDefs + ITEM_DEFS_MAX), infos_(MonsterInfos, MonsterInfos + MONSTER_ROWS_MAX) {}
    ~ScopedWorldData() {
        std::memcpy(static_cast<void*>(ItemDefs), items_.data(), sizeof(sDEF_ITEMINFO) * ITEM_DEFS_MAX);
        std::memcpy(static_cast<void*>(MonsterInfos), infos_.data(),
                    sizeof(sMONSTER_INFO) * MONSTER_ROWS_MAX);
    }

  private:
    std::vector<sDEF_ITEMINFO> items_;
    std::vector<sMONSTER_INFO> infos_;
    ScopedBytes<decltype(MonsterRows)> rows_{MonsterRows};
    ScopedBytes<decltype(SpecialSpawnRows)> special_{SpecialSpawnRows};
    ScopedBytes<decltype(GiftDropTables)> gifts_{GiftDropTables};
    ScopedBytes<FixedSpawnPosition> fixed_{RulesFixedSpawn};
    ScopedValue<int> nRows_{nMonsterRows}, nSpecial_{nSpecialSpawnRows}, nDefs_{nItemDefs},
        nGifts_{nGiftDropTables}, weakenA_{bWeakenA}, weakenB_{bWeakenB}, weakenC_{bWeakenC},
        day_{nAreaDayValue}, variant_{nNpcVariant}, created_{nMonstersCreated};
    ScopedValue<smUNITINFO*> night_{pNightMonster};
    ScopedValue<uint32_t> serial_{ObjectSerialCounter}, clockBase_{GameClockBase};
};

// Ground of 16-unit tiles over [-extent, extent] map units around (cx, cz) at a height (map
// units); the tile holding (raisedX, raisedZ) (relative) lies `raise` units higher. A new stage
// the caller owns (or an area, which releases it).
inline smSTAGE* TiledGround(int cx, int cz, int height, int raisedX = 1000, int raisedZ = 1000, int raise = 0,
                            int extent = 64) {
    auto* s = new smSTAGE(8192, 8192);
    constexpr int kTile = 16;
    for (int x0 = -extent; x0 < extent; x0 += kTile)
        for (int z0 = -extent; z0 < extent; z0 += kTile) {
            const bool raised =
                raisedX >= x0 && raisedX < x0 + kTile && raisedZ >= z0 && raisedZ < z0 + kTile;
            stage_test::Flat(*s, (cx + x0) * 256, (cz + z0) * 256, (cx + x0 + kTile) * 256,
                             (cz + z0 + kTile) * 256, (height + (raised ? raise : 0)) * 256);
        }
    stage_test::Finish(*s);
    return s;
}

inline ItemHolder HolderOf(uint32_t code) {
    ItemHolder h;
    std::memset(&h, 0, sizeof h);
    h.state = 1;
    h.item.code = code;
    return h;
}

} // namespace world_test
