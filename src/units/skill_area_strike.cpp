// The area strikes two skill motions of the own character send when they end: one around the
// character and one around its target, each a few times at most however often the motion repeats.
#include "units/unit.h"

#include "messages/attack_messages.h"
#include "units/combat.h"

namespace {

constexpr int STRIKE_AROUND_SELF = 59;
constexpr int STRIKE_AROUND_TARGET = 77;
constexpr int STRIKES_AROUND_SELF = 3;
constexpr int STRIKES_AROUND_TARGET = 4;
constexpr int STRIKE_LEVEL_MAX = 10;
constexpr int STRIKE_RADIUS_LEVEL0 = 190;

// Whole units: 100 at level 1, 5 more a level. Levels past 10 are no skill level: no radius.
int StrikeRadius(int level) {
    return level >= 1 && level <= STRIKE_LEVEL_MAX ? 95 + 5 * level : 0;
}

} // namespace

int smUNIT::SendSkillAreaStrike() {
    if (this != PlayerUnit) return 0;
    const int code = EventCodeOf(motionEvent), level = EventLevelOf(motionEvent);
    const smUNIT* centre = nullptr;
    int radius = 0;
    if (code == STRIKE_AROUND_SELF && skillStrikeCount < STRIKES_AROUND_SELF) {
        centre = this;
        radius = level == 0 ? STRIKE_RADIUS_LEVEL0 : StrikeRadius(level);
    } else if (code == STRIKE_AROUND_TARGET && actionTarget && level &&
               skillStrikeCount < STRIKES_AROUND_TARGET) {
        centre = actionTarget;
        radius = StrikeRadius(level);
    }
    if (!centre || radius == 0) return 0;
    int low, high;
    WornWeaponAttack(this, &low, &high);
    SelectAreaTargets(centre->pX, centre->pY, centre->pZ, radius, 0);
    SendAreaAttack(centre->pX, centre->pY, centre->pZ, nullptr, low, high, 0, 0, motionEvent);
    ++skillStrikeCount;
    return 1;
}
