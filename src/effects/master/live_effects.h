// The live effects: the one table of effect objects that the starters fill, stepped once per logic
// step and drawn back to front once per frame; the two built-in kinds made from a file (a textured
// face and an animated model); the shared motion the effects ride on; and the handle by which one
// effect keeps hold of another. The skill-effect classes derive from cASSAEFFECT and share this
// header with the starters, which call each other both ways.
//
// World positions are 1/256 map units, angles 0..4095 per turn, times in logic steps (70 a
// second). Everything here runs on the main thread.
#pragma once

#include "effects/master/effect_faces.h"
#include "effects/master/effect_resources.h"
#include "engine/engine_math.h"

#include <cstdint>

struct smUNIT;
class smMODEL;
class smMESH;

constexpr int LIVE_EFFECT_MAX = 5000;
constexpr int EFFECT_FILE_NAME_SIZE = 128;
// The longest file name an effect is made from; a longer one is refused.
constexpr int EFFECT_NAME_MAX = 63;
constexpr int EFFECT_ANI_MATERIAL_MAX = 10;
constexpr int EFFECT_SCHEDULE_MAX = 10;
// Steps an effect that sits on a character keeps after it begins to end, and the tail
// ShortenCharEffect leaves when asked for 0.
constexpr int EFFECT_SHORTEN_DEFAULT = 280;

// Motion words of MoveCode: whole values, then the fields that switch a motion on.
constexpr int32_t MOVE_TURN_AROUND_CENTRE = 0x70000001;
constexpr int32_t MOVE_PROJECTILE = 0x70000000;
constexpr int32_t MOVE_STICK_TO_OWNER = 0x0000F000;
constexpr uint32_t MOVE_ORBIT = 0x0000000F;
constexpr uint32_t MOVE_VELOCITY = 0x000000F0;
constexpr uint32_t MOVE_SPIN = 0x00000F00;
constexpr uint32_t MOVE_WITH_OWNER = 0x0000F000;
constexpr uint32_t MOVE_DRIFT = 0x000F0000;
constexpr uint32_t MOVE_SHRINK = 0x00F00000;
constexpr uint32_t MOVE_GROW = 0x0F000000;
constexpr uint32_t MOVE_HOME = 0xF0000000u;
// A SpinSpeed.y of this holds the y angle where it is instead of turning it.
constexpr int SPIN_HOLD = 10000;

// Face modes of a cASSAFACE.
enum : int32_t {
    FACE_MODE_CAMERA = 0,
    FACE_MODE_ORIENTED = 1,
    FACE_MODE_LINE = 2,
    FACE_MODE_RIBBON = 3,
};

struct EffectOrbitRadius {
    int32_t x, z;
};

// One live effect. The constructor leaves every field zero; a starter sets what it needs after
// creation. Derived classes override Main and Draw only.
class cASSAEFFECT {
  public:
    cASSAEFFECT();
    virtual ~cASSAEFFECT();
    cASSAEFFECT(const cASSAEFFECT&) = delete;
    cASSAEFFECT& operator=(const cASSAEFFECT&) = delete;

    // One logic step; Frame was raised before the call.
    virtual void Main();
    virtual void Draw(smVEC3* cameraPos, smROT3* cameraAngle);

    // The last step of the built-in kinds' Main: follows a replaced player record, ends the effect
    // with its owner, with the player's death, and in a town (except Holy Reflection).
    void CheckOwner();

    int32_t MoveCode = 0;
    int32_t MoveCode2 = 0;
    int32_t Kind = 0;
    int32_t Frame = 0;
    int32_t Life = 0;
    int32_t Hidden = 0;
    char FileName[EFFECT_FILE_NAME_SIZE] = {};
    EffectFace Face{};
    smMODEL* Model = nullptr;
    smMESH* Bone = nullptr;
    EffectTraceList TraceList;
    smVEC3 Pos{};
    smROT3 Angle{};
    smVEC3 MoveDelta{};
    smVEC3 ScatterVec{};
    int32_t HeightOffset = 0;
    smVEC3 DestPos{};
    int32_t AniFrame = 0;
    int32_t AniDelay = 0;
    int32_t AniCount = 0;
    int32_t AniMaterial[EFFECT_ANI_MATERIAL_MAX] = {};
    int32_t AniMode = 0;
    smVEC3 Velocity{};
    int32_t HomingSteps = 0;
    int32_t Gravity = 0;
    EffectOrbitRadius OrbitRadius{};
    int32_t OrbitAngle = 0;
    int32_t OrbitSpeed = 0;
    smVEC3 OrbitOffset{};
    smVEC3 StartPos{};
    smVEC3 SpinAngle{};
    smVEC3 SpinSpeed{};
    int32_t Roll = 0;
    smUNIT* Owner = nullptr;
    smUNIT* Target = nullptr;
    int32_t NoFadeIn = 0;
    int32_t NoFadeOut = 0;
    int32_t MaxAlpha = 0;
    float FadeStep = 0.0f;
    int32_t FadeSteps = 0;
    int32_t MeshColor[4] = {}; // red, green, blue, alpha offsets, -255..0
    int32_t SavedMeshColor[4] = {};
    int32_t FaceMode = 0;
    smVEC3 LineDir{};
    smVEC3 LineDirStep{};
    int32_t LineCentred = 0;
    int32_t SizeW = 0;
    int32_t SizeH = 0;
    int32_t SizeStepW = 0;
    int32_t SizeStepH = 0;
    int32_t KindOpt1 = 0, KindOpt2 = 0, KindOpt3 = 0, KindOpt4 = 0;
    int32_t MoveSchedCode[EFFECT_SCHEDULE_MAX] = {};
    int32_t MoveSchedFrame[EFFECT_SCHEDULE_MAX] = {};
    int32_t PullToCamera = 0;
    int32_t PulseRising = 0;
    int32_t FollowLatched = 0;
    int32_t HomingLatched = 0;
    float Phase = 0.0f;
    int32_t ForPlayer = 0;
};

// A textured face (bmp or tga), or an invisible carrier ("Bone").
class cASSAFACE : public cASSAEFFECT {
  public:
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
};

// An animated model (ase).
class cASSAMESH : public cASSAEFFECT {
  public:
    void Main() override;
    void Draw(smVEC3* cameraPos, smROT3* cameraAngle) override;
};

// The table owns its effects: null is a free slot.
extern cASSAEFFECT* LiveEffectTable[LIVE_EFFECT_MAX];
// The slot of the effect a starter has just made, for it and its follow-up starters.
extern int LastEffectSlot;

// {number, view depth}: the number is an index plus one, 0 an empty entry.
struct EffectDepthEntry {
    int32_t number;
    int32_t depth;
};
extern EffectDepthEntry EffectDrawOrder[LIVE_EFFECT_MAX];

// Sorts entries 0..n in place, the greatest depth first; equal depths keep their order. n is the
// number of entries less one (-1 for none). At most LIVE_EFFECT_MAX entries.
void SortByDepth(EffectDepthEntry* list, int n);

// The lowest free slot, or -1 when all are in use.
int FindFreeEffectSlot();
// Puts a constructed effect into a slot FindFreeEffectSlot gave. With slot -1 (or a slot already
// taken) the effect is destroyed instead and null is returned.
cASSAEFFECT* StoreLiveEffect(int slot, cASSAEFFECT* effect);
// Makes a face ("bmp", "tga", or the carrier "Bone") or a model ("ase") effect in the lowest free
// slot. The point, when given, wins over the owner's position; the height is added to y. Blend
// types 0..5 pick lamp, alpha, colour, shadow, additive colour, inverse shadow. The slot, or -1 when
// the table is full, the name is null or longer than EFFECT_NAME_MAX, or names no kind.
int CreateFileEffect(int life, const char* fileName, smUNIT* owner, const smVEC3* point, int height,
                     int blendType);

// One logic step of every live effect: Frame + 1, Main, the motion once Frame is positive, and
// deletion at the end of the first step in which Frame reaches Life.
int UpdateLiveEffects();
// Every shown effect (Frame above 0, not hidden, its owner drawn this frame) farthest first.
int DrawLiveEffects(smVEC3* cameraPos, smROT3* cameraAngle);
// Rescans the effect resources and deletes every live effect.
int InitLiveEffects();
// Deletes every live effect, keeping the resources.
int ClearLiveEffects();

// Restarts the lowest-slot effect of the kind on the character with a new life: true when there
// was one.
bool RenewCharEffect(smUNIT* unit, int kind, int life);
// Leaves at most steps (0: 280) to every effect of the kind on the character; 1.
int ShortenCharEffect(smUNIT* unit, uint32_t kind, int steps);
// 1 when an effect of the kind runs on the character, among the live or the scripted effects.
int HasCharEffectCode(smUNIT* unit, int kind);
// 1 when a live effect of the kind owned by the unit is in the table.
int IsLiveEffectOnUnit(const smUNIT* unit, int kind);
// The numbered frame images that follow the effect's file name ("x01.bmp", "x02.bmp", ...) into
// AniMaterial, at most 10; 1.
int LoadEffectFrameTextures(cASSAEFFECT* effect);

// A hold on another live effect that reads as gone once that effect is deleted.
struct LiveEffectHandle {
    int32_t slot = -1;
    uint32_t generation = 0;
};
LiveEffectHandle GetLiveEffectHandle(int slot);
// The effect the handle was taken on, or null once it was deleted (or for an empty handle).
cASSAEFFECT* ResolveLiveEffect(const LiveEffectHandle& handle);

// --- Motion ---
// The per-kind updates, the motion schedule and the motions MoveCode selects, for one step.
int MoveLiveEffect(cASSAEFFECT* effect);
// Records an orbit of the radius at the angle and places the effect on it at once; 1.
int SetEffectOrbit(cASSAEFFECT* effect, int radius, int angle);
// Moves the effect once by ScatterVec turned by its angles (random ones when all are 0); 1.
int ScatterEffect(cASSAEFFECT* effect);
// Moves the effect once by Velocity turned by Angle; 1.
int DriftEffect(cASSAEFFECT* effect);
