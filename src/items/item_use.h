// Using carried items: the right click's choice of what an item does, the premium items' kinds
// and their guards, the force orbs, scrolls, capsules and food, and the counters that limit the
// gift boxes.
#pragma once

#include <cstdint>

struct sITEM;

// A used item is not deleted here: its count becomes one of these markers and it is thrown, and
// the throw tells the server what was used.
constexpr int USE_MARKER_PLAIN = 100;
constexpr int USE_MARKER_SCROLL = 200;
constexpr int USE_MARKER_PREMIUM = 300;

// Consumes a carried item by the throw protocol with the given marker: 1 when the throw went
// out (the record is then freed, the stats and weight recomputed); 0 when it was refused, and
// the item is kept with its count as it was.
int ConsumeWithMarker(sITEM* item, int marker);
// The plain consumption (marker 100), with the use-queued flag and sound 25; 1 consumed.
int ConsumeItem(sITEM* item);

// The premium kind a premium item's code selects (0 for none) and whether its guard lets the
// use through now: 0 refused (its message shown, unless silent), 1 allowed.
int PremiumKindOfCode(uint32_t code);
int PremiumGuardAllows(uint32_t code);
// Uses a premium item: the guard, then the kind's use; consumed with marker 300 when the use
// set the consume flag. 1 when consumed.
int UsePremiumItemAt(sITEM* item);

// The gift boxes whose uses are counted since the client started: 0x08016800, 0x08016900 and
// 0x08016A00, with their limits.
constexpr int GIFT_COUNTERS = 3;
extern int32_t GiftUseCounts[GIFT_COUNTERS];
extern const int32_t GiftUseLimits[GIFT_COUNTERS];
// The gift box's checks (level, count, room, weight); 1 when it may be used now, the counter
// then counted up.
int CheckGiftBoxUse(sITEM* item);

// Set while a used summon crystal or soul stone has not ended.
extern int32_t SummonActive;

// The force orbs: by series (1..3), the level whose code and user level range match (the last of
// several), 0 none.
int ForceOrbLevel(int series, uint32_t code, int playerLevel);
// The series (1..3) of a force orb code, 0 for another code.
int ForceOrbSeries(uint32_t code);
// The running record's seconds and family marker of an orb of that series and level.
int ForceOrbSeconds(int series, int level);
int ForceOrbFamilyMarker(int series);
// The icon file number of an orb (1..12, 21..32, 35..37).
int ForceOrbIconNumber(int series, int level);
// Uses a force orb of a series: 1 when it runs and the item was consumed.
int UseForceOrb(sITEM* item, int series);
// Return scrolls (family 0x0601): 1 when used.
int UseReturnScroll(sITEM* item);
// The capsule 0x08013200: 1 when room and weight allow it.
int UseCapsule(sITEM* item);
// A potion under the point: on the belt, or anywhere while the window is open; 1 queued.
int UseHoveredPotion(int x, int y);
// The sheltom right-clicked into the open aging or craft window's grid; 1 taken.
int RouteSheltom(sITEM* item);
// The held item released where no window takes it: sold to the open NPC shop over its sale area,
// or thrown when it lies above the interface panels. 1 handled (also when nothing happened), 0
// for a held record not in use.
int ReleaseHeldOutside(sITEM* held);
// The right click's offer of a carried item to the open smelting window: an ore or crystal to the
// first free material place (the gold its smelting costs must be carried), the sheltom the placed
// material asks for to the sheltom place. Always 0: the window owns what it took.
int OfferToSmeltingWindow(sITEM* item);
