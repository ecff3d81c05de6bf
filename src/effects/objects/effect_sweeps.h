// Effects drawn as ribbon bands or pulsing quads: the glowing band that sweeps once around a
// point after a spinning strike, the stun band circling a head, and the power billboard that
// throws hit sparks while it lives.
#pragma once

#include "effects/objects/effect_object.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_ribbon.h"

#include <cstdint>

struct smUNIT;

// A full turn of the sweep, and what it turns by each step (a turn in 31 steps).
constexpr int32_t HIT_LINE_TURN = 4096;
constexpr int32_t HIT_LINE_SWEEP_STEP = 136;

class HoEffectHitLine : public HoEffectObject {
  public:
    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    // From the first point to the second; kind 0 or 1 chooses the band's look. 0 when the
    // animation is not loaded.
    int Start(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int kind);

    // The follow-up effect the creator chose (6800 or 0x3020002).
    int32_t followUp = 0;
    int32_t sweepAngle = 0;
    int32_t endCounter = 0;
    EffectRibbon trail;
};

// The unit an effect is bound to, with its id at the start: the unit table reuses slots, so a
// changed id is the unit gone.
struct EffectOwner {
    smUNIT* unit = nullptr;
    uint32_t id = 0;

    void Set(smUNIT* owner);
    // The unit while it is still the one bound, else null.
    smUNIT* Get() const;
};

class HoEffectStun : public HoEffectObject {
  public:
    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    // Circles above the owner's head (at the point without one). 0 when the animation is not
    // loaded.
    int Start(int x, int y, int z, smUNIT* owner);

    EffectRibbon trail;
    int32_t orbitAngle = 0;
    EffectOwner owner;
};

// Power effects step one counter between them: every sixth of their steps throws hit sparks.
extern int32_t PowerEffectSteps;

class HoEffectPower : public HoEffectObject {
  public:
    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    // Kind 1 or 2 chooses the look and the sparks; the play mode is the billboard's. 1.
    int Start(int x, int y, int z, int kind, int playMode, int value);

    int32_t kind = 0;
    HoPrimitiveBillboard billboard;
    int32_t value = 0;
};
