// Effect-object services the application shell calls.
#pragma once

// Loads the data of every effect system and discards every running effect: at the opening and at
// game start.
int LoadEffectData();
// One logic step of every effect system.
int MainEffectSystems();
// The per-frame draw of every effect system with the camera.
int DrawEffectSystems(int x, int y, int z, int ax, int ay, int az);
// The 2D screen effect over the interface (interface offsets in force), at texture qualities 0
// and 1, whose data the load reads.
int DrawScreenEffect();
// Called with the name of each step of the three entry points as it runs, while set (tests).
extern void (*EffectSystemsTrace)(const char* step);
// Empties the creators' table of effects bound to characters (the effects are deleted apart).
void ClearCharEffectTable();
int StartEffectObject(int x, int y, int z, int type, int parameter);
// A dust cloud of that width and height at the point (world units); only code 1100 makes one.
int StartDustEffect(int x, int y, int z, int width, int height, int code);
// A ripple on the water at the point (1/256 units) that lives for the time given.
int StartWaterRipple(int x, int y, int z, int lifetime);
// Restarts the 2D screen effect.
int StartScreenEffect(int a, int b);

struct smUNIT;
// The effects that server messages start on units and points.
int StartSkillEffectObject(int x, int y, int z, int type);
int StartTargetSparkleEffect(smUNIT* first, smUNIT* second);
int StartUnitEventEffectA(smUNIT* unit, int value);
int StartUnitEventEffectB(smUNIT* unit);
// The four base-20 digits of value (0..159999), most significant first.
void SplitBase20Number(int value, int digits[4]);
// An effect object that travels from the first point to the second.
int StartShotEffectObject(int x1, int y1, int z1, int x2, int y2, int z2, int type);
// The hit effect of a monster's attack at a point, by hit code.
int StartMonsterHitEffect(int x, int y, int z, int code);
