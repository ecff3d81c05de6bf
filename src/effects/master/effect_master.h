// The effect master of the older effect engine, as the frame draw reaches it.
#pragma once

class EffectMaster {
  public:
    // Draws every layer of the older effect engine with the camera.
    static int Draw(int x, int y, int z, int ax, int ay, int az);
};

struct smUNIT;
// The force orb's glow on the unit's weapon for that many effect steps, by orb grade.
int StartShelltomWeaponEffect(smUNIT* unit, int steps, int grade);
