// Effect-object services the application shell calls.
#pragma once

// Loads the data of every effect system and discards every running effect: at the opening and at
// game start.
int LoadEffectData();
// Discards every running effect of every effect system, keeping the loaded data: at the close
// of play, whose material set and model caches the effects point into.
int ClearRunningEffects();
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
// The public starters: world points (256 units per map unit, y is height), the caster's angles
// (4096 per turn) and an effect code. They forward to the effect-object manager's creators and
// return 1 whatever the creator could place, except StartCharEffectObject (0 for a null
// character).
struct smUNIT;
class HoEffectObject;

// The recipe of the code at the point; p is the recipe's parameter (most callers pass 1).
int StartEffectObject(int x, int y, int z, int code, int p);
// A dust cloud of that width and height at the point; only code 1100 makes one.
int StartDustEffect(int x, int y, int z, int width, int height, int code);
// A burst of coloured particles: codes 1500 and 2520.
int StartBowEffect(int x, int y, int z, int red, int green, int blue, int alpha, int code);
// Stun marks: code 55000.
int StartStunEffect(int x, int y, int z, int code, int value);
// One billboard of the animation, played once at the point.
int StartBillboardEffect(int x, int y, int z, const char* animationName);
int StartChrMoveEffect(smUNIT* character, int code, int seconds);
// The hit effect of a monster's attack at a point, by hit code.
int StartMonsterHitEffect(int x, int y, int z, int code);
int StartMonsterSkillEffect(int x, int y, int z, int ax, int ay, int az, int code);
// An effect object that travels from the first point to the second.
int StartShotEffectObject(int x1, int y1, int z1, int x2, int y2, int z2, int code);
int StartShotEffectObjectEx(int x1, int y1, int z1, int x2, int y2, int z2, int ax, int ay, int az, int code);
// Restarts the 2D screen effect's fall at (x, y) in screen units.
int StartScreenEffect(int x, int y);
int StartSkillEffectObject(int x, int y, int z, int ax, int ay, int az, int code, int value);
int StartCharEffectObject(int x, int y, int z, int ax, int ay, int az, smUNIT* character, int code,
                          int value);
int StartTargetEffectObject(int x1, int y1, int z1, int x2, int y2, int z2, int code, int value);
int StartFollowSparkEffect(int x, int y, int z, int code, HoEffectObject* followed);
// Code 60000 starts the water splash script at the point; other codes nothing.
int StartWaterEffect(int x, int y, int z, int code);

// The effects that server messages start on units.
int StartTargetSparkleEffect(smUNIT* first, smUNIT* second);
int StartUnitEventEffectA(smUNIT* unit, int value);
int StartUnitEventEffectB(smUNIT* unit);
