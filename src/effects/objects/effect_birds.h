// The companion birds a character summons: the scout hawk circles its owner and marks the centre
// of the owner's area skill, the falcon hovers above its owner, dives on the owner's target and
// returns. A bird is bound to its owner through the owner's area-skill code: when that code
// changes, the owner goes or enters a town, the bird leaves.
#pragma once

#include "effects/objects/effect_model.h"

#include <cstdint>

class smMESH;
struct smUNIT;
struct smVEC3;

class HoEffectPatHawk : public HoEffectPat {
  public:
    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    // Finishes the current lap, then leaves.
    void Stop() override { loopCount = 1; }
    // Around the character (none allowed), posed by the first model's "Bip01" bone and drawn with
    // the second; the value is the number of laps. The code is set before the start: it is
    // written into the character's area-skill code. 1.
    int Start(int x, int y, int z, int ax, int ay, int az, smMODEL* skeleton, smMODEL* drawn,
              smUNIT* character, int value);

    int32_t loopCount = 0;
    smMESH* rootBone = nullptr;
    int32_t startHeading = 0;
    int32_t point[3] = {0, 0, 0};
    smUNIT* owner = nullptr;
    uint32_t ownerId = 0; // a slot reused by another unit is the owner gone
};

// What every falcon shares: they arrive, bob and land together.
struct FalconShared {
    int32_t arrivalCounter;
    int32_t bobHeight;
    int32_t bobPhase; // 0..239
    int32_t closeFlag;
    int32_t closeCounter;
};
extern FalconShared FalconState;

constexpr int FALCON_LEVELS = 10;

class HoEffectPatFalcon : public HoEffectPat {
  public:
    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    // Above the character at the skill level's duration (level 0..9; 0, nothing changed, for
    // another level or while live). The code is set before the start.
    int Start(int x, int y, int z, int ax, int ay, int az, smMODEL* skeleton, smMODEL* drawn,
              smUNIT* character, int level);
    // The golden falcon: for that many seconds, with its glow.
    int StartGolden(int x, int y, int z, int ax, int ay, int az, smMODEL* skeleton, smMODEL* drawn,
                    smUNIT* character, int seconds);

    smMESH* rootBone = nullptr;
    smUNIT* owner = nullptr;
    uint32_t ownerId = 0;
    int32_t state = 0; // 0 arrive, 1 fly in, 2 hover, 3 dive, 4 turn back, 5 return, 6 land
    int32_t attackAngles[3] = {0, 0, 0};
    int32_t attackPoint[3] = {0, 0, 0};
    int32_t stepCounter = 0;
    int32_t duration = 0; // steps
    int32_t colours[2] = {0, 0};
    int32_t stepValue = 0;
    float scriptPoint[3] = {0, 0, 0};
    int32_t scripts[2] = {-1, -1};

  private:
    // The start steps both starts share, with the owner already kept.
    int Begin(int x, int y, int z, int ax, int ay, int az, smMODEL* skeleton, smMODEL* drawn);
    // The bone's world point posed at the frame into out (the current point when it has none).
    void BonePoint(int atFrame, int32_t out[3]);
    void StepState();
    void Approach();
    // The attack angles from the point toward the other.
    void Aim(const smVEC3& from, const int32_t to[3]);
    // The offset moved that far along the attack angles: the new point into at, and its distance
    // to the goal.
    double MoveAlongAim(int distance, const int32_t goal[3], smVEC3* at);
    void Leave();
};

// Called with a bird that ended on its own, so that the table of effects bound to characters
// forgets it (RemoveCharEffect unless replaced); nothing while unset.
extern void (*BoundEffectEnded)(HoEffectObject* effect);
