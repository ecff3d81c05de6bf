// The firework table, the split of a firework number and the starter of one firework.
#include "effects/starters/fireworks.h"

#include "base/random_range.h"
#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "units/unit.h"

namespace {

// While this effect runs on a character its fireworks are not shown.
constexpr int FIREWORK_BLOCKER = 1411;
constexpr int ROCKET_OBJECT = 60730;
constexpr int ROCKET_RISE = 25600;
constexpr float BURST_DELAY = 1.0f;
constexpr int NO_BOMB = 3;

const char* const BurstScripts[] = {"FireCrackerAll", "FireCrackerHeart", "FireCrackerMoon",
                                    "FireCrackerStar", "FireCrackerNormal"};
const char* const BombScripts[] = {"FireCrackerBombHeart", "FireCrackerBombMoon", "FireCrackerBombStar"};

} // namespace

// Row i bursts as kind i / 4 with bomb kind i % 4.
const sFIRECRACKER_ROW FireCrackerTable[FIRECRACKER_ROWS] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1},
    {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {4, 0}, {4, 1}, {4, 2}, {4, 3},
};

uint32_t PackFourBytes(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return ((a * 256 + b) * 256 + c) * 256 + d;
}

uint32_t SplitBase20Number(int32_t n) {
    if (n < 0 || n > BASE20_MAX) return BASE20_INVALID;
    const uint32_t v = uint32_t(n);
    return PackFourBytes(v / 8000, (v / 400) % 20, (v / 20) % 20, v % 20);
}

int StartFireCracker(smUNIT* unit, int row) {
    // Mend: the row comes from another player's number, whose digits are 0xFF when it has no four
    // base-20 digits; the table has no row past 19, so such a row would be read past its end.
    if (!unit || row < 0 || row >= FIRECRACKER_ROWS) return 0;
    if (IsEffectActive(unit, FIREWORK_BLOCKER)) return 1;
    const int rx = RandomRange(-20, 20);
    const int ry = RandomRange(-5, 5);
    const int rz = RandomRange(-20, 20);
    const smVEC3 from{unit->pX + rx * 256, unit->pY + (ry + 50) * 256, unit->pZ + rz * 256};
    const smVEC3 burst{from.x, from.y + ROCKET_RISE, from.z};
    StartShotEffectObject(from.x, from.y, from.z, burst.x, burst.y, burst.z, ROCKET_OBJECT);
    const sFIRECRACKER_ROW& r = FireCrackerTable[row];
    StartScriptAt(BurstScripts[r.burstKind], burst, BURST_DELAY);
    if (r.bombKind != NO_BOMB) StartScriptAt(BombScripts[r.bombKind], burst, BURST_DELAY);
    return 1;
}
