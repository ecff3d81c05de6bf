// The timed boss event's fight, on the server's clock: at every full hour the fight that was paid
// for in the hour before begins, when at least one of those who paid stands in the arena. The boss
// of the hour comes to the arena's middle; the players of the fight (those who paid for it) are told
// that it runs and see the boss's life on their bar; its death, or the end of the fight's time,
// ends it, and they are told so.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct smUNIT;

// The boss leaves when it was not beaten within this time (dwServerTick), well before the next
// fight's entrance opens.
constexpr uint32_t GRANDFURY_FIGHT_MS = 30 * 60 * 1000;
// The bosses by the window's selector (0 and 1), as the monster rows name them.
constexpr int GRANDFURY_BOSSES = 2;
extern const char* const GrandFuryBossNames[GRANDFURY_BOSSES];

struct GrandFuryFight {
    int64_t lastHour; // the event hour the step saw last; 0 before the first step
    int64_t paidHour; // the hour whose payments the running fight is for; 0 while none runs
    smUNIT* boss;
    int32_t bossId;                 // the boss unit's server id when it came
    uint32_t end;                   // dwServerTick at which the boss leaves
    int32_t barCurrent, barMaximum; // the bar as last sent
};
extern GrandFuryFight GrandFury;

// Called at every server step under the update lock: starts the fight at the full hour, sends the
// bar when the boss's life changes, ends the fight at the boss's death or at its time.
void StepGrandFuryFight();
// 1 when a fight runs and the player paid for it.
int IsInGrandFuryFight(const rsPLAYINFO* player);
// The monster row of the boss of a selector, bound by name (any case), or none.
int FindGrandFuryBossRow(int selector);
// Forgets the fight (a new world: its boss is gone with the units).
void ForgetGrandFuryFight();
