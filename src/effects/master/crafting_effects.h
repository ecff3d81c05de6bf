// The item-processing windows' animation: sparkles on the window's slots, then, after a wait, each
// filled slot bursts in turn while its item leaves the slot, and only then does the window's
// request go out; the state is held a while afterwards. The sparkles are 2D particles the
// interface draws (DrawInterfaceParticles, effect_master.h); their step and the state machine run
// in the effect master's step (older_effects.h).
//
// The waves burst the slots of the first open processing window, and the requests of every open
// one go out. Closing every window clears the done state and the sparkles' flag; a wait or a burst
// under way goes on when a window opens again.
#pragma once

#include <cstdint>

constexpr int INTERFACE_PARTICLE_MAX = 300;

struct InterfaceParticle {
    int32_t x, y; // top left, screen pixels
    int32_t unused0;
    int32_t width, height;
    int32_t unused1[4];
    int32_t image; // ImageMaterials index
    int32_t alpha, red, green, blue;
    int32_t age; // 1 at the start; 0 free
    int32_t life;
    int32_t stepX, stepY;
    int32_t velocityX, velocityY;
    int32_t direction; // 0..7, -1 none
    int32_t frame;     // 0..3
    int32_t frameDirection;
    int32_t fading;
    int32_t unused2;
    int32_t Mode; // 1 slot sparkle, 2 burst
    int32_t rise;
};

constexpr int32_t INTERFACE_PARTICLE_SPARKLE = 1;
constexpr int32_t INTERFACE_PARTICLE_BURST = 2;

extern InterfaceParticle InterfaceParticles[INTERFACE_PARTICLE_MAX];
extern int32_t ParImages[4];
extern int32_t AgingImages[5];

// The process state: set by the windows' input (ProcessWaiting with the sparkles) and run by
// StepProcessAnimation.
extern int32_t ProcessWaiting, ProcessWaitSteps;
extern int32_t ProcessBursting, ProcessBurstSteps;
extern int32_t ProcessDone, ProcessHoldSteps;
extern int32_t SlotSparklesShown;
// The burst sequences' slot indexes: aging and craft (from 1), smelting and manufacture, item
// reset and the sixth window (from 0).
extern int32_t AgingCraftSlotIndex, SmeltingSlotIndex, ItemResetSlotIndex, SixthSlotIndex;

// The sparkles of a window's slots: 0 (nothing) while they are shown, else 1.
int StartDoubleGridSparkles();
int StartGridAndTrioSparkles();
int StartGridAndOneSparkles();
int StartSmallGridSparkles();
// One burst wave of the first open processing window (nothing when none is open).
int StartSlotBurst();
