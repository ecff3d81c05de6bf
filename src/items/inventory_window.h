// The inventory window's own input, per-step state and drawing helpers: its buttons, what lies
// under the mouse and where the held item would go, the locks and animation counters, picking up
// and putting down, and the window's pictures.
#pragma once

#include "items/inventory_helpers.h"

#include <cstdint>

struct sITEM;

// The buttons, {left, top, right, bottom} in the open layout; button n is row n - 1.
constexpr int INVENTORY_BUTTONS = 11;
extern const int32_t InventoryButtons[INVENTORY_BUTTONS][4];

// Where the held item would go (or what the mouse is over with nothing held).
enum InventoryDropArea {
    DROP_NONE,
    DROP_FREE,          // a free spot of the bag or an empty equipment position
    DROP_EXCHANGE_BAG,  // one bag item under it: the two exchange
    DROP_REFUSED,       // it cannot be placed there
    DROP_EXCHANGE_WORN, // an occupied equipment position: the two exchange
    DROP_HOVER,         // nothing held, an item under the mouse
    DROP_UNUSABLE,      // an equipment position the item may not use
};

struct sINVENTORY_WINDOW_STATE {
    int32_t hoveredButton; // 1..11, 0 none
    int32_t hoveredBelt;   // 1..3, 0 none
    int32_t dropArea;      // InventoryDropArea
    int32_t highlight[4];  // the footprint or position the drop area marks
    // The 1-based page-1 slots an exchange takes: the item under the held one and, for a
    // two-handed weapon, the other hand's.
    int32_t exchangeSlot, secondExchangeSlot;
    int32_t clickKeepsHeld;
    // Steps left of the locks.
    int32_t holdLock, useQueued, summonLock, giftLock;
    int32_t steps; // logic steps since the window started
    int32_t orbFrame, orbFrameSteps;
    int32_t puzzleGlow, puzzleGlowFalling, puzzleGlowSteps;
    int32_t openedBefore;
    int32_t weaponSetAsked; // 3 or 4 waits for the next step, 0 none
    // The belt position (11..13) the held potion stack was taken from, 0 none: releasing part of
    // the stack outside asks how many and throws them from that belt stack.
    int32_t heldBeltSource;
    int32_t throwWhole; // the next released potion stack goes whole
};
extern sINVENTORY_WINDOW_STATE InventoryWindowState;

// Logic steps of the locks and timers.
constexpr int INVENTORY_HOLD_LOCK_STEPS = 70;
constexpr int INVENTORY_USE_QUEUED_STEPS = 50;
constexpr int INVENTORY_RECALC_PERIOD = 2100;
constexpr int INVENTORY_FIRST_RECALC = 210;

// True when the two rectangles overlap with positive width and height.
bool RectsOverlap(int left, int top, int right, int bottom, const int32_t rect[4]);
// The page-1 item at the point (edges outside), hidden positions of the view left out; 0-based
// slot, -1 none.
int InventorySlotAt(int x, int y);
// Mode 0 hover, 1 take, 2 offer to the own personal shop. 1 when an item was under the point.
int PickUpItem(int x, int y, int mode);
// The held potion onto the belt or a stack at its target; 1 taken.
int PutHeldPotion(sITEM* item);
// The belt keys '1'..'3' (with Shift: fill that belt position from the stack under the mouse).
int UseBeltKey(int key);

int InitInventory();
int LoadInventoryImages();
int ReleaseInventoryImages();
// The icons of every carried item from its definition row; their handles cleared on release.
int LoadInventoryIcons();
int ReleaseInventoryIcons();
// The force-orb glow's current frame over the item at (x, y).
int DrawOrbGlow(int x, int y);

// The growing, fading ring over a place of the window (a piece revealed, a quest item filed).
struct sRING_SPARKLE {
    int32_t alive, steps, lifetime, image, x, y, alpha, width, height;
};
constexpr int RING_SPARKLES = 2;
constexpr int RING_SPARKLE_LIFETIME = 40;
extern sRING_SPARKLE RingSparkles[RING_SPARKLES];
// The window's particle pictures (registered image indexes), loaded by InitInventory: the five
// particles and the ring.
constexpr int INVENTORY_PARTICLE_IMAGES = 5;
extern int32_t InventoryParticleImages[INVENTORY_PARTICLE_IMAGES];
extern int32_t InventoryRingImage;
int LoadInventoryParticleImages();
// Fills the free records (of two) with a new ring at (x, y); alternate takes the interface's
// other sparkle picture. The number started.
int SpawnRingSparkle(int x, int y, int alternate);
// One logic step of every live ring.
int StepRingSparkles();
// The rings drawn shiftY lower, as the sliding panel carries them.
int DrawRingSparkles(int shiftY);
