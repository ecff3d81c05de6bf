// The effect master: the hub of the older effect engine. The effect systems' step runs its Main
// once per logic step, the frame's 3D draw its Draw once per frame, and the interface master its
// window methods. Main and Draw fan out to the live effects, the particle pool, the older
// skill-effect records and the crafting-window effects, in that order.
#pragma once

#include <cstdint>

class smMODEL;

class EffectMaster {
  public:
    // Loads the images the engine draws and initialises its bodies, the live effects last.
    static int Init();
    // One logic step of every body.
    static int Main();
    // Draws every body from the camera; depth writes are on again when it returns.
    static int Draw(int x, int y, int z, int ax, int ay, int az);
    // The window methods the interface master calls: they do nothing.
    static int Close();
    static int DrawText();
    static int Proc();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
};

// What EffectMaster::Init loads besides the sparks and keeps, though nothing draws it: the return,
// circle, line and particle images (ImageMaterials indexes) and the test model.
extern int32_t ReturnImage;
extern int32_t CircleImage;
extern int32_t LineImage;
extern int32_t ParticleImage;
extern smMODEL* EffectTestModel;

struct smUNIT;
// The force orb's glow on the unit's weapon for that many effect steps, by orb grade.
int StartShelltomWeaponEffect(smUNIT* unit, int steps, int grade);
// The 2D interface particles, drawn once a frame by the interface.
int DrawInterfaceParticles();
// A magic circle at a world point (quest start and finish marks).
int StartMagicCircle(int x, int y, int z, int type, int large);

// Effects the units' status starts on them.
int StartClassUpWeaponGlow(smUNIT* unit);
int StartWeaponAgingGlow(smUNIT* unit, int grade, int value);
int StartEnchantWeaponFire(smUNIT* unit, int seconds);
int StartEnchantWeaponIce(smUNIT* unit, int seconds);
int StartEnchantWeaponLight(smUNIT* unit, int seconds);
// Effects the area skills start on the units they select.
int StartFinalSpearHit(smUNIT* unit);
int StartVenomSpearHit(smUNIT* unit);
int StartMonsterAreaEffect(smUNIT* unit);
// Element and weapon effects of a hit frame: shots from one unit to another, hits at a point.
int StartFireShot(smUNIT* from, smUNIT* to);
int StartIceShot(smUNIT* from, smUNIT* to);
// The same shots between two points (the pets shoot from where they float).
int StartFireShot(int x1, int y1, int z1, int x2, int y2, int z2);
int StartIceShot(int x1, int y1, int z1, int x2, int y2, int z2);
int StartLightningStrike(int x1, int y1, int z1, int x2, int y2, int z2);
int StartFireHit1(int x, int y, int z);
int StartIceHit1(int x, int y, int z);
int StartLightHit1(int x, int y, int z);
int StartShellTomWeaponHit(int x, int y, int z);
// The burst where a missile lands: the iron bomb's pieces (the bomb shot's explosion: shot_hit_starters.h).
int StartIronBombHit(int x, int y, int z);
// Monster hit effects ahead of a monster, and the own character's received-hit effects.
int StartIceValentoPiercing(smUNIT* monster);
int StartIceHitAhead(smUNIT* monster);
int StartHulkHit2(smUNIT* monster, int type);
// The fury hit at a point, turned by the angles (three values each).
int StartFuryHitEffect(int* point, int* angles);
// A circle-trap shot from one point to the other; kind 0..2.
int StartCircleTrapShot(int x1, int y1, int z1, int x2, int y2, int z2, int kind);
// A firework burst of a row of the firework table over a unit.
int StartFireCracker(smUNIT* unit, int row);
