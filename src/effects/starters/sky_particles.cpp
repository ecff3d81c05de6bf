// Falls from the sky and their impacts.
#include "effects/master/sky_particles.h"

#include "engine/camera_state.h"
#include "effects/master/effect_starters.h"
#include "effects/master/runic_guardian_starters.h"
#include "effects/skill/sky_falls.h"
#include "effects/starters/monster_pieces.h"
#include "engine/sky.h"
#include "units/unit.h"

#include <iterator>

namespace {

constexpr int FALL_HEIGHT = 130000;
// The approach is offset along the world's z axis, whatever way the unit faces: from 51000 to 1000
// the meteor drifts 50000 while it drops 130000.
constexpr int METEOR_FROM_BEHIND = 51000;
constexpr int METEOR_LANDS_BEHIND = 1000;
constexpr int SPIRAL_FROM_BEHIND = 50000;
constexpr int SPIRAL_STEP_DELAY = 10;
// An impact shakes the camera up to this many map units from the player.
constexpr float IMPACT_REACH = 500.0f;
// At 350 map units the strength is (500 - 350) / 15 = 10; right at the player it is 33.
constexpr float IMPACT_SHAKE_DIVISOR = 15.0f;

// The distance is measured ahead of the monster and the turn is added to its heading, where 4096
// is a full circle and 512 an eighth.
struct SpiralFall {
    int distance;
    int turn;
};
// Once round the monster in eighths, the distance swinging between near and far.
constexpr SpiralFall Spiral[] = {{66560, 0},    {53760, 512},  {40960, 1024}, {53760, 1536},
                                 {66560, 2048}, {53760, 2560}, {40960, 3072}, {53760, 3584}};

// Offsets from the centre point along the world's axes; the height is not part of the table.
struct RainFall {
    int fromX, fromZ, toX, toZ, startValue;
};
// The four landing points form a cross 10000 out from the centre. Every row moves 50000 toward
// lower z on its way, so the paths are parallel, and the start values are 30 apart.
constexpr RainFall MeteorRain[] = {{0, 60000, 0, 10000, 0},
                                   {0, 40000, 0, -10000, 30},
                                   {10000, 50000, 10000, 0, 60},
                                   {-10000, 50000, -10000, 0, 90}};

// Light and shake do not depend on the script, which may be null. Without a player the distance is
// huge and no shake is started.
void StartImpact(const smVEC3& point, const char* script) {
    const float d = MapUnitsFromPlayer(point);
    StartLightAt(point, 255, 200, 100, 255, 250, 2);
    if (script) StartScriptAt(script, point);
    // Within the reach the impact's shake takes the place of a running one, even at no strength
    // (485 map units and more); farther impacts do not shake (ShakeAtDistance).
    if (d <= IMPACT_REACH) StartCameraShake(ShakeAtDistance(d, IMPACT_REACH, IMPACT_SHAKE_DIVISOR), 2);
}

void StartMeteorOnUnit(smUNIT* unit, int type) {
    if (!unit) return;
    const smVEC3 from{unit->pX, unit->pY + FALL_HEIGHT, unit->pZ + METEOR_FROM_BEHIND};
    const smVEC3 to{unit->pX, unit->pY, unit->pZ + METEOR_LANDS_BEHIND};
    StartSkyMeteo(from, to, 0, type);
}

} // namespace

// Kinds other than 0 and the Press of Deity start nothing.
void StartSkyParticle(const smVEC3& from, const smVEC3& to, int startValue, int kind) {
    if (kind != 0 && kind != SKY_KIND_PRESS_OF_DEITY) return;
    StartClassEffect<AssaSkyParticle>(&from, &to, startValue, kind);
}

void StartSkyParticleImpact(const smVEC3& point, int kind) {
    StartImpact(point, kind == SKY_KIND_PRESS_OF_DEITY ? "PressOfDeity1" : "FireBigHit1");
}

void StartSkyMeteo(const smVEC3& from, const smVEC3& to, int startValue, int type) {
    StartClassEffect<AssaSkyMeteoParticle>(&from, &to, startValue, type);
}

// Types 0 and 1 have a script. The others, among them the 2 and 3 of StartIceMeteorFall, show the
// light and the shake alone.
void StartSkyMeteoImpact(const smVEC3& point, int type) {
    const char* script = type == 0 ? "FireBigHit1" : type == 1 ? "IronMonsterBombHit1" : nullptr;
    StartImpact(point, script);
}

// The flag picks the type: set gives 0, clear gives 1, which are the two types StartSkyMeteoImpact
// has scripts for.
void StartFireMeteorFall(smUNIT* unit, int flag) {
    StartMeteorOnUnit(unit, flag ? 0 : 1);
}

void StartIceMeteorFall(smUNIT* unit, int flag) {
    StartMeteorOnUnit(unit, flag ? 2 : 3);
}

void StartFireMeteorFallFlagged(smUNIT* unit) {
    StartFireMeteorFall(unit, 1);
}

// All eight falls leave one point in the sky and land on a ring that turns with the monster. The
// third, for example, has k = 2: it lands 40960 out at a quarter turn, with a start value of 20.
void StartMeteorSpiral(smUNIT* monster) {
    if (!monster) return;
    const smVEC3 from{monster->pX, monster->pY + FALL_HEIGHT, monster->pZ + SPIRAL_FROM_BEHIND};
    for (int k = 0; k < int(std::size(Spiral)); ++k) {
        const smVEC3 to = UnitPointTurned(monster, 0, 0, Spiral[k].distance, monster->angleX,
                                          monster->angleY + Spiral[k].turn, 1);
        StartSkyParticle(from, to, SPIRAL_STEP_DELAY * k, 0);
    }
}

void StartChaosKaraMeteorRain(const smVEC3& point) {
    for (const RainFall& f : MeteorRain) {
        const smVEC3 from{point.x + f.fromX, point.y + FALL_HEIGHT, point.z + f.fromZ};
        const smVEC3 to{point.x + f.toX, point.y, point.z + f.toZ};
        StartChaosKaraMeteo(from, to, f.startValue);
    }
}

// Centres the rain on the unit's drawn position; the result is 1 even when there is no unit and
// nothing falls.
int StartChaosKaraMeteorRainOn(smUNIT* unit) {
    if (unit) StartChaosKaraMeteorRain(UnitDrawnPosition(unit));
    return 1;
}

void StartChaosKaraMeteo(const smVEC3& from, const smVEC3& to, int startValue) {
    StartClassEffect<ZeltAssaChaosKaraMeteo>(&from, &to, startValue);
}

namespace {

// The sky's lightning strikes fall through here.
[[maybe_unused]] const bool SkyStrikeSet = [] {
    // This runs during static initialisation, with no call needed; the bool exists to carry the
    // initialiser. Strikes therefore pass the same check of kinds as direct callers.
    SkyParticleStarters.strike = StartSkyParticle;
    return true;
}();

} // namespace
