// The older skill-effect records: a fixed table of camera-facing faces and small models (a quad
// built from an image, or a loaded ASE model) placed at a point or riding on a character, their
// shared per-step behaviours and their depth-sorted draw. The starters and the per-kind steps
// that fill and move them are in older_effect_starters.h.
//
// Positions are world units (1/256 map unit), angles 0..4095, times logic steps. Main thread only.
#pragma once

#include "effects/master/live_effects.h"
#include "effects/master/older_effects.h"
#include "engine/engine_math.h"
#include "engine/render_pipeline.h"

#include <cstdint>

struct smUNIT;
class smMODEL;
class smMESH;

constexpr int SKILL_EFFECT_RECORD_MAX = 1000;
// A Life that never ends by age.
constexpr int ENDLESS_LIFE = -65536;
// The kind of the orbiting records that follow their owner (the stun stars).
constexpr int32_t RECORD_KIND_ORBIT = 1;
// The Third Anima spirits.
constexpr int32_t RECORD_KIND_THIRD_ANIMA = 0x8100004;

struct SkillEffectRecord {
    int32_t Kind;
    int32_t Frame; // steps since the start; 0 or below delays the start
    int32_t Life;  // ENDLESS_LIFE: never ends by age
    int32_t Side;
    smVEC3 Pos;
    smROT3 Angle;
    smROT3 DrawAngle;
    int32_t Roll;
    smVEC3 SparkPos;
    int32_t Height;
    int32_t InUse;
    smBILLBOARD Face; // a nonzero material makes a face record
    smMODEL* Model;
    // The quad the record owns (Model is then the quad's model): reused when it is rebuilt and
    // freed when the record ends.
    smMESH* QuadMesh;
    int32_t QuadImage;
    int32_t AniFrame, AniDelay, AniCount, AniMode;
    const int32_t* AniImages;
    int32_t MoveMode; // 1: orbit step
    smVEC3 Velocity;
    int32_t Fall;
    EffectOrbitRadius OrbitRadius;
    int32_t OrbitSpeed, OrbitAngle;
    smVEC3 OrbitOffset;
    smVEC3 OwnerOffset;
    int32_t Phase;
    int32_t QuadHalfW, QuadHalfH;
    int32_t GrowFrom, ShrinkFrom, SizeStep;
    smUNIT* Owner;
    smUNIT* Target;
    int32_t Transparency; // 0..255, taken from the alpha offset of a model's draw
    int32_t ColorR, ColorG, ColorB;
    int32_t FadeOutPeriod, FadeOutFrom, FadeOutStep;
    int32_t FadeIn;
    int32_t Param;
    int32_t Hidden; // a carrier: never drawn
    int32_t PassedX, PassedZ;
};

extern SkillEffectRecord SkillEffectRecords[SKILL_EFFECT_RECORD_MAX];
extern EffectDepthEntry RecordSortList[SKILL_EFFECT_RECORD_MAX];
extern int RecordSortCount;
// The stun stars' image.
extern int32_t StarImage;

// The index of the first free record, or -1 when all are in use.
int FindFreeSkillEffectRecord();
// Takes the record into use at the owner (which wins) or the point, height above it. Mode 1 also
// makes the face white, opaque and the whole texture.
int InitSkillEffectRecord(int index, int mode, smUNIT* owner, const smVEC3* point, int height);
// Builds (or rebuilds in place) the record's quad model from QuadImage and the half sizes.
int BuildRecordQuad(SkillEffectRecord* record);
// The step of radius r at angle a the records' orbits and spreads take (sine and cosine of 1.0 =
// 65536): x (r·sin a + cos a) >> 16, z (r·cos a − sin a) >> 16; y 0.
smVEC3 HeadingStep(int radius, int angle);
// Pos += Velocity turned by Angle.
int MoveRecordByVelocity(SkillEffectRecord* record);
// Ends a record: what it owns is freed and it is cleared to zero.
void EndSkillEffectRecord(SkillEffectRecord* record);
// (The step and the draw, UpdateSkillEffectRecords and DrawSkillEffectRecords, are in
// older_effects.h with the effect master's other bodies.)
// Ends every record (what they own freed); the table is empty afterwards.
int ClearSkillEffectRecords();
// Ends the unit's running records of the kind (Frame = Life: they end at the next update).
int EndUnitSkillEffect(smUNIT* owner, uint32_t kind);
// Eight stars circling over the character's head for life steps.
int StartStunStars(smUNIT* owner, int life);
