// The faces of the live effects and the four ways of queuing them into the render pipeline: a quad
// facing the camera, a quad turned by the effect's angles, a band along a line and a ribbon
// through past positions; and the points on a character's bones and weapon that effects follow.
//
// Each primitive turns world points into the view MainPipeline last had set and queues vertices
// and triangles; the caller clips, shades and flushes. A primitive returns false, with nothing
// queued, when a point lies less than 16 map units in front of the camera.
#pragma once

#include "engine/engine_math.h"

#include <cstdint>

struct smUNIT;
class smMESH;

// The face a live effect hands to the primitives. Material 0 draws nothing.
struct EffectFace {
    int32_t x, y, z;       // world
    int32_t width, height; // world units
    float u0, u1;          // u of the left and right edges
    float v0, v1;          // v of the top and bottom edges
    int32_t material;      // index in ImageMaterials
    int32_t a, r, g, b;    // 0..255 (an alpha below 0 draws as 0)
};

constexpr int EFFECT_TRACE_MAX = 50;

// The last positions of an effect, newest first; holds at most its capacity (50 by default, 0:
// nothing), dropping the oldest.
class EffectTraceList {
  public:
    void SetCapacity(int capacity);
    int Capacity() const { return capacity_; }
    int Count() const { return count_; }
    void AddPoint(const smVEC3* point);
    // Position i, 0 the newest.
    const smVEC3& At(int i) const;
    void Clear() { count_ = 0; }

  private:
    smVEC3 points_[EFFECT_TRACE_MAX] = {};
    int first_ = 0; // ring index of the newest
    int count_ = 0;
    int capacity_ = EFFECT_TRACE_MAX;
};

// View depth a face must reach to be drawn (16 map units).
constexpr int EFFECT_NEAR_DEPTH = 4096;

// The point turned into the view in place; true when it lies at least 16 map units in front.
bool WorldToViewPoint(smVEC3* point);
// A camera-facing quad; with pull, 24 map units nearer the camera; turned about the view axis by
// the roll angle.
bool DrawFaceBillboard(const EffectFace* face, int pull, int roll);
// A flat quad in the x-z plane of the effect, turned by its angles.
bool DrawFaceOriented(const EffectFace* face, const smROT3* angle);
// A band of the face's width from the face position along the direction (centred on the position
// with the flag). A line whose ends meet on the screen is not queued.
bool DrawFaceLine(const EffectFace* face, const smVEC3* direction, int centred);
// A band through the trace list's positions, newest first; drawn whole or not at all.
bool DrawFaceRibbon(const EffectFace* face, const EffectTraceList* trace);

// The world position of a bone of the character's model at its current frame and angles; false
// (output unchanged) without a character or bone.
bool GetCharBonePos(smUNIT* unit, smMESH* bone, smVEC3* out);
// A point on the character's right-hand weapon: t = 0 its far end, t = 1 the hand; a thrown
// weapon in flight gives its position. False without a character or a right-hand bone.
bool GetCharWeaponPoint(smUNIT* unit, smVEC3* out, float t);
