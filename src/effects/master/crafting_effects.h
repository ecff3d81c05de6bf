// The item-processing windows' animation: sparkles on the window's slots, then, after a wait, each
// filled slot bursts in turn while its item leaves the slot, and only then does the window's
// request go out; the state is held a while afterwards. The sparkles are 2D particles the
// interface draws (DrawInterfaceParticles, effect_master.h); their step and the state machine run
// in the effect master's step (older_effects.h).
//
// The sequence belongs to the window that started it: closing that window before its request
// went out cancels it and puts its items back where they lay, and only its request is sent.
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

// The windows whose sequence this is (0 none).
enum : int32_t {
    PROCESS_WINDOW_NONE = 0,
    PROCESS_WINDOW_AGING = 1,
    PROCESS_WINDOW_CRAFT = 2,
    PROCESS_WINDOW_SMELTING = 3,
    PROCESS_WINDOW_MANUFACTURE = 4,
    PROCESS_WINDOW_ITEM_RESET = 5,
    PROCESS_WINDOW_SIXTH = 6,
};

// The process state: set by the windows' input (ProcessWaiting with the sparkles) and run by
// StepProcessAnimation.
extern int32_t ProcessWaiting, ProcessWaitSteps;
extern int32_t ProcessBursting, ProcessBurstSteps;
extern int32_t ProcessDone, ProcessHoldSteps;
extern int32_t SlotSparklesShown;
// The window the running sequence belongs to, and whether its request went out.
extern int32_t ProcessWindow;
extern int32_t ProcessRequestSent;
// The burst sequences' slot indexes: aging and craft (from 1), smelting and manufacture, item
// reset and the sixth window (from 0).
extern int32_t AgingCraftSlotIndex, SmeltingSlotIndex, ItemResetSlotIndex, SixthSlotIndex;

// The sparkles of a window's slots: 0 (nothing) while they are shown, else 1. Each binds the
// sequence to the open processing window.
int StartDoubleGridSparkles();
int StartGridAndTrioSparkles();
int StartGridAndOneSparkles();
int StartSmallGridSparkles();
// One burst wave of the sequence's window.
int StartSlotBurst();
