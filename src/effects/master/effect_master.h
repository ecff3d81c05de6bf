// The effect master of the older effect engine, as the frame draw and the interface reach it.
#pragma once

class EffectMaster {
  public:
    // Draws every layer of the older effect engine with the camera.
    static int Draw(int x, int y, int z, int ax, int ay, int az);
    // The window methods the interface master calls.
    static int Init();
    static int Close();
    static int DrawText();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
};

struct smUNIT;
// The force orb's glow on the unit's weapon for that many effect steps, by orb grade.
int StartShelltomWeaponEffect(smUNIT* unit, int steps, int grade);
// The 2D interface particles, drawn once a frame by the interface.
int DrawInterfaceParticles();
// A magic circle at a world point (quest start and finish marks).
int StartMagicCircle(int x, int y, int z, int type, int large);
