// The base of the skill-effect classes: a live effect that a starter constructs, starts with its
// own Start and stores in LiveEffectTable; each step its Main (the shared motion moves none of
// them), each frame its Draw. What the classes share: the script indexes (-1 for none), the owner
// who may be the player, the standard end test of an effect that sits on a character, following
// an owner, a bone and a weapon, flying to a point, and drawing models and faces.
#pragma once

#include "effects/master/live_effects.h"

#include <cstdint>

struct smUNIT;
class smMODEL;
class smMESH;

// The steps an effect that sits on a character keeps to let its scripts fade once it ends.
constexpr int SKILL_EFFECT_TAIL = 140;

class cAssaSkillEffect : public cASSAEFFECT {
  public:
    cAssaSkillEffect() = default;

    // The particle script the effect carries: -1 none; every operation skips -1.
    int32_t Script = -1;
    // The owner was the player's unit at the start: Main rebinds to the player's current record.
    int32_t OwnerIsPlayer = 0;
    // The end has begun: the scripts were cut and only the tail of the life is left.
    int32_t Ending = 0;
    // The server id of the owner at the start: a unit slot now holding another unit is a gone
    // owner.
    uint32_t OwnerId = 0;

  protected:
    // Owner, OwnerIsPlayer and OwnerId from the unit a Start was given.
    void SetOwner(smUNIT* owner);
    // The top of every Main: the player's current record for a player's effect.
    void FollowPlayerRecord();
    // The standard end test: running while Frame <= Life - 140, the owner is the player or has
    // its model, is the same unit, not dead, not in a town, and `extraHolds`. Else the end begins
    // (Frame = Life - 140, the script cut, or told to stop emitting with `stopEmitOnly`, Ending
    // set) and false comes back; false also once the end has begun.
    bool OwnerEndTest(bool extraHolds = true, bool stopEmitOnly = false);
    // After the script was moved in an ending step: true once it has died (Script is then -1 and
    // Main returns at the top of every later step).
    bool ScriptEnded();
    // The script on the owner, raised by the height, shown while the owner is drawn.
    void FollowOwnerWithScript(int script, int height) const;
};

// A ball that waits its delay, then homes on a character's middle; it arrives within 15 map
// units or after 100 steps of flight.
class cAssaHomingBall : public cAssaSkillEffect {
  public:
    int32_t Script2 = -1;
    float FlightVelocity[3] = {};
    smUNIT* TargetUnit = nullptr;
    float FlightPos[3] = {};
    // The id the target had at the start: a target gone from the table ends the flight.
    uint32_t TargetId = 0;

  protected:
    void StartBall(const smVEC3* from, smUNIT* target, const float* velocity, int delay, const char* script,
                   const char* script2);
    // One step; true in the step it arrives (the scripts already stopped), with `targetHere`
    // false when the target has gone.
    bool BallStep(bool& targetHere);
    // The arrival of the balls that burst with a hit script where they are.
    void BallBurst(const char* hitScript);
};

// The id a unit of the fixed table is kept by (0 for none); the unit is still the one kept while
// it is the player's record or its slot is in use under that id. A slot that now holds another
// unit counts as the unit gone.
uint32_t KeptUnitId(const smUNIT* unit);
bool IsKeptUnit(const smUNIT* unit, uint32_t id);
// A character without a current motion, or in its death motion.
bool IsUnitDead(const smUNIT* unit);
// A character on a loaded stage whose field is a town.
bool IsUnitInTown(const smUNIT* unit);

// The world point of a bone of the owner's model at its current frame, turned by its heading (and
// its x and z angles with `ownerAngles`); false without a unit or bone.
bool GetSkillBonePoint(smUNIT* unit, smMESH* bone, smVEC3* out, bool ownerAngles = false);
// A point of the hand space of the right (or left) hand's weapon bone, at the current frame;
// false without that bone.
bool GetHandSpacePoint(smUNIT* unit, bool leftHand, int x, int y, int z, smVEC3* out);

// A flight from a point to a destination: the angles toward it, and the step of `speed` along them.
struct SkillFlight {
    smROT3 angle;
    smVEC3 step;
};
SkillFlight AimSkillFlight(const smVEC3& from, const smVEC3& to, int speed);
// Within `mapUnits` of the destination (distance in map units).
bool SkillFlightArrived(const smVEC3& at, const smVEC3& destination, int mapUnits);

// A model at its key frame, placed and rendered from the camera. A fade adds `fade` to the alpha
// offset (and to all four offsets with `allFour`) around the render and puts them back.
void DrawSkillEffectModel(smMODEL* model, int keyFrame, const smVEC3& pos, const smROT3& angle,
                          smVEC3* cameraPos, smROT3* cameraAngle, int fade = 0, bool allFour = false);
// The same at an animation frame in ticks (160 per key frame).
void DrawSkillEffectModelFrame(smMODEL* model, int frameTicks, const smVEC3& pos, const smROT3& angle,
                               smVEC3* cameraPos, smROT3* cameraAngle, int fade = 0, bool allFour = false);
// A batch of faces of one material (two-sided) from the camera, then clipped to the side planes,
// shaded and drawn when anything was queued.
void BeginSkillEffectFaces(int material, smVEC3* cameraPos, smROT3* cameraAngle);
void EndSkillEffectFaces(bool queued);
// A flat strip of the width from A to B facing the camera, texture v 0 at A and 1 at B; false with
// nothing queued when an end lies less than 16 map units in front or the ends meet on the screen.
bool DrawBeamStrip(const smVEC3* a, const smVEC3* b, int width, int material);
