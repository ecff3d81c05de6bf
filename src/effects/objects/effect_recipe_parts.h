// The pieces the effect recipes are made of: billboards that play once, clouds of billboards
// thrown by a small physics particle, billboards flying in a line, and the random draws and
// ring headings that place them.
#pragma once

#include "effects/objects/effect_object_manager.h"

class HoEffectLight;
class HoEffectPat;
class HoPrimitiveBillboard;

namespace effect_recipes {

// A random integer in lo..hi (the game's rand and a remainder).
int Roll(int lo, int hi);
// (table * value) / 65536 truncated, for the 4096-entry cosine and sine tables.
int CosOf(int heading, int value);
int SinOf(int heading, int value);

// A direction drawn on a sphere of horizontal radius r and vertical radius q.
struct SphereDirection {
    double x, y, z; // unit parts: sin theta cos 2phi, cos theta, sin theta sin 2phi
};
SphereDirection DrawSphereDirection();

// A burst particle's launch: horizontal and vertical speed, gravity and life ranges, the orbit
// over its life, its size and flag value.
struct BurstShape {
    const char* animation;
    int hLo, hHi, vLo, vHi;
    int gLo, gHi, lifeLo, lifeHi;
    int orbit;
    int width, height;
    int flag;
};

// A billboard that plays the animation once at the point; not live when the sample lacks the
// animation (logged once by name).
HoPrimitiveBillboard* OneShot(int x, int y, int z, const char* animation);
HoPrimitiveBillboard* Sized(int x, int y, int z, int width, int height, const char* animation);
HoPrimitiveBillboard* Burst(int x, int y, int z, const BurstShape& shape);
HoPrimitiveBillboard* Flyer(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int width, int height,
                            const char* animation, int speed, int flag);

// A model animation of the effect models read from that file (its path under the model folder),
// with its end frame; a model the data lacks is logged once and the effect ends at its first
// step.
HoEffectPat* ModelAnimation(int x, int y, int z, int ax, int ay, int az, const char* dataFile, int value);
// A light object: it lights the point once when its turn comes.
HoEffectLight* LightObject(int x, int y, int z, int r, int g, int b, int a, int strength, int kind);

// Adds the effect to the group and starts it: false, with the effect deleted, when the group is
// full.
bool AddToGroup(EffectObjectGroup& group, HoEffectObject* effect, int delay);
// The group of a free index; null when every group is busy.
EffectObjectGroup* FreeGroup();
// Puts the effect into a free sorted or unsorted slot: false, with the effect deleted, when none
// is free.
bool PlaceSorted(HoEffectObject* effect);
bool PlaceUnsorted(HoEffectObject* effect);

// Names of animations a start did not find, each logged once (tests clear it).
void NoteMissingAnimation(const char* name);
void ClearMissingAnimations();
int CountMissingAnimations();

} // namespace effect_recipes
