// What the effect starters share: the file-effect piece, the class-effect store, the points
// ahead of a unit and at its bones. A starter keeps no state of its own; the only global it
// writes is LastEffectSlot.
#pragma once

#include "effects/master/live_effects.h"

struct smUNIT;

// Shape 3: CreateFileEffect into LastEffectSlot, and the effect made there, or null when none
// was (a full table): the piece's settings are then skipped.
cASSAEFFECT* MakeFileEffect(int life, const char* fileName, smUNIT* owner, const smVEC3* point, int height,
                            int blendType = 0);

// Shape 1: a class effect constructed and started by the starter goes into the slot taken
// before; with no slot (-1) it is destroyed and null comes back.
template <class T> T* StoreClassEffect(int slot, T* effect) {
    return static_cast<T*>(StoreLiveEffect(slot, effect));
}

// The point `distance` ahead of the unit along its heading plus `turn`, tilted by its x angle
// when `tilted`; y is the unit's own.
smVEC3 PointAheadOfUnit(const smUNIT* unit, int distance, int turn = 0, bool tilted = true);
// The world position of the named mesh of the unit's body model at its current frame; false
// (output unchanged) without a model or such a mesh.
bool GetUnitMeshPoint(smUNIT* unit, const char* meshName, smVEC3* out);

// The emitter of a particle script turned by three random angles (0..511, 0..4095, 0..511), as a
// hit that looks different each time; nothing for -1.
void TurnScriptAtRandom(int emitter);
