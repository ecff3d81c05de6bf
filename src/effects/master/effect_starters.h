// What the effect starters share: the file-effect piece, the class-effect store, the points
// ahead of a unit and at its bones. A starter keeps no state of its own; the only global it
// writes is LastEffectSlot.
#pragma once

#include "effects/master/live_effects.h"

struct smUNIT;

// Logic steps in a second of a skill's time.
constexpr int STEPS_PER_SECOND = 70;
// Kept and renewed buffs run two seconds past their time.
constexpr int RENEW_MARGIN = 140;
// The height of a script over a character's head.
constexpr int SCRIPT_OVER_HEAD = 2560;

// Shape 3: CreateFileEffect into LastEffectSlot, and the effect made there, or null when none
// was (a full table): the piece's settings are then skipped.
cASSAEFFECT* MakeFileEffect(int life, const char* fileName, smUNIT* owner, const smVEC3* point, int height,
                            int blendType = 0);

// Shape 1: a class effect constructed and started by the starter goes into the slot taken
// before; with no slot (-1) it is destroyed and null comes back.
template <class T> T* StoreClassEffect(int slot, T* effect) {
    return static_cast<T*>(StoreLiveEffect(slot, effect));
}
// Shape 1 whole: a slot taken, an object of the class started with the arguments and stored; null
// when no slot was free (the object is destroyed).
template <class T, class... Args> T* StartClassEffect(Args&&... args) {
    const int slot = FindFreeEffectSlot();
    T* effect = new T();
    effect->Start(static_cast<Args&&>(args)...);
    return StoreClassEffect(slot, effect);
}

// The point `distance` ahead of the unit along its heading plus `turn`, tilted by its x angle
// when `tilted`; y is the unit's own.
smVEC3 PointAheadOfUnit(const smUNIT* unit, int distance, int turn = 0, bool tilted = true);
// The world position of the named mesh of the unit's body model at its current frame; false
// (output unchanged) without a model or such a mesh.
bool GetUnitMeshPoint(smUNIT* unit, const char* meshName, smVEC3* out);
// The same at a given frame and with given x and z angles (the heading is the unit's).
bool GetUnitMeshPointAt(smUNIT* unit, const char* meshName, int frame, int angleX, int angleZ, smVEC3* out);
// The world position of the unit's "Bip01 L Hand" at its current frame, upright; the unit's
// position 10000 up without a model or that bone.
smVEC3 GetLeftHandPoint(smUNIT* unit);
// The unit's position.
smVEC3 UnitPosition(const smUNIT* unit);
// Where the unit's model was last drawn: its position, or above it while a link pull holds it.
smVEC3 UnitDrawnPosition(const smUNIT* unit);
// A face or model made at the unit's position that waits 60 steps and then rides 1000 above the
// unit's feet, showing 20 frames of 6 steps; null when the table is full.
cASSAEFFECT* StartRidingFace(smUNIT* unit, const char* fileName, int life);
// Five sparks at the point, each some steps into its life, a white light and the script.
int StartSparkHitBurst(const smVEC3* point, const char* script);
// A fading light at a point: colour (red, green, blue, alpha), strength and fade step.
void StartLightAt(const smVEC3& point, int red, int green, int blue, int alpha, int strength, int fadeStep);
// StartParticleScript at a point, with a delay in seconds.
int StartScriptAt(const char* script, const smVEC3& point, float delay = 0.0f);

// The emitter of a particle script turned by three random angles (0..511, 0..4095, 0..511), as a
// hit that looks different each time; nothing for -1.
void TurnScriptAtRandom(int emitter);
