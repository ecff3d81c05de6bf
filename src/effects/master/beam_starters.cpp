// Beams between two points or falling onto a unit, as the server's events and the area skills ask
// for them: a light-beam shot from one point to the other.
#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/master/path_effects.h"
#include "effects/master/skill_effects.h"
#include "effects/skill/part_shots.h"
#include "units/unit.h"

namespace {

// The heights the sky beams fall from, in map units.
constexpr int SKY_BEAM_LENGTH = 120;
constexpr int SKY_BEAM_LENGTH_LONG = 200;
constexpr int MAP_UNIT = 256;

int StartBeam(const smVEC3& from, const smVEC3& to, int kind) {
    return StartClassEffect<cASSAPARTSHOT>(&from, &to, kind) ? 1 : 0;
}

int StartSkyBeam(smUNIT* unit, int length) {
    if (!unit) return 0;
    const smVEC3 to{unit->pX, unit->pY, unit->pZ};
    const smVEC3 from{to.x, to.y + length * MAP_UNIT, to.z};
    StartBeam(from, to, SHOT_LIGHT_ORB);
    return 1;
}

} // namespace

// The server names the path by its two ends; the two values choose nothing the client shows.
int StartPathEffect(int x1, int y1, int z1, int x2, int y2, int z2, int, int) {
    StartBeam({x1, y1, z1}, {x2, y2, z2}, SHOT_RAY);
    return 1;
}

int StartLightBeamEffect(int x1, int y1, int z1, int x2, int y2, int z2) {
    StartBeam({x1, y1, z1}, {x2, y2, z2}, SHOT_LIGHT_ORB);
    return 1;
}

int StartSkyBeamEffect(smUNIT* unit) {
    return StartSkyBeam(unit, SKY_BEAM_LENGTH);
}

int StartSkyBeamEffectLong(smUNIT* unit) {
    return StartSkyBeam(unit, SKY_BEAM_LENGTH_LONG);
}
