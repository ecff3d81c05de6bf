// Effect types say where and how long a scripted effect lives: at a point, carried by a
// character, as a beam between two, as a shot, as a shield or field, or as a summoned creature.
// Each owns its model or mesh; EffectTypeManager holds every running type in three lists, steps
// them each logic step and draws them each frame.
//
// Characters' positions are world units (256 per map unit); the types keep map units as floats
// unless a field says world units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/scripted/effect_model.h"

struct smUNIT;
class smMESH;
class smMODEL;

// The costume wings' codes: carried at the back, kept until removed by code.
constexpr int32_t EFFECT_WING_WHITE = 0x9010004;
constexpr int32_t EFFECT_WING_RED = 0x9010005;
constexpr int32_t EFFECT_WING_BLUE = 0x9010006;
// A shot of this code ends at its target by starting the bone-smash script instead of its hit model.
constexpr int32_t EFFECT_SHOT_BONE_SMASH = 0x6080002;

class HoEffectTypeInterface {
  public:
    virtual ~HoEffectTypeInterface() = default;
    // The camera in world units and 4096-step angles.
    virtual void Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) = 0;
    virtual void Main(float seconds) = 0;

    uint8_t alive = 1;
    int32_t code = -1;
    float duration = 0.0f;
    smUNIT* owner = nullptr;

  protected:
    // The owner for this step: the player's current record when it follows the player; null once
    // its slot is free or holds another unit.
    smUNIT* CurrentOwner();
    // Keeps the owner and whether it is the player's own character.
    void SetOwner(smUNIT* unit);

    uint8_t followPlayer_ = 0;
    uint32_t ownerId_ = 0;
};

// Whether a character can keep an effect: in use, in a motion other than dying, not in a town.
bool EffectOwnerCanKeep(const smUNIT* unit);

class HoEffectType_Default : public HoEffectTypeInterface {
  public:
    // Places the model at a world point with the angles.
    void Init(std::unique_ptr<EffectModel> model, int x, int y, int z, int angleX, int angleY, int angleZ);
    void Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) override;
    void Main(float seconds) override;

    std::unique_ptr<EffectModel> model;
};

class HoEffectType_Attach_Avater : public HoEffectTypeInterface {
  public:
    ~HoEffectType_Attach_Avater() override;
    // Carried by the character for the seconds, raised by the height (world units).
    void Init(smUNIT* character, std::unique_ptr<EffectModel> model, float seconds, int height);
    void Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) override;
    void Main(float seconds) override;
    // A particle script carried with the model and stopped 0.3 s before the end.
    void SetParticleScript(int index) { particleScript = index; }

    std::unique_ptr<EffectModel> model;
    float heightOffset = 0.0f;
    float elapsed = 0.0f;
    int32_t particleScript = -1;
    uint8_t scriptStopping = 0;

  private:
    void StopScript();
    int32_t heightWorld_ = 0;
};

class HoEffectType_Attach_AvaterToAvater : public HoEffectTypeInterface {
  public:
    HoEffectType_Attach_AvaterToAvater();
    ~HoEffectType_Attach_AvaterToAvater() override;
    void Init(smUNIT* from, smUNIT* to, int scriptAtFrom, int scriptAtTo);
    void Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) override;
    void Main(float seconds) override;

    smUNIT* from = nullptr;
    smUNIT* to = nullptr;
    int32_t scripts[2] = {-1, -1};
    float fromPoint[3] = {};
    float toPoint[3] = {};
    HoEffectBillboardAxialController beam;

  private:
    uint32_t fromId_ = 0, toId_ = 0;
    void StopScripts();
};

// What a shot is made of (points in world units).
struct ShotEffectDesc {
    int from[3] = {};
    int to[3] = {};
    float speed = 8.0f; // map units per step
    std::unique_ptr<EffectModel> flight;
    std::unique_ptr<EffectModel> hit;
    std::string trailTexture; // empty: no trail
    float trailWidth = 5.0f;
    float trailHeight = 5.0f;
};

class HoEffectType_Avater_Shot_Default : public HoEffectTypeInterface {
  public:
    void Init(ShotEffectDesc& desc);
    void Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) override;
    void Main(float seconds) override;

    float current[3] = {};
    float target[3] = {};
    float step[3] = {};
    std::unique_ptr<EffectModel> start; // always none
    std::unique_ptr<EffectModel> flight;
    std::unique_ptr<EffectModel> hit;
    int32_t state = 0; // 0 start, 1 flight, 2 hit
    uint8_t trail = 0;
    HoEffectLineListModel trailModel;
};

class HoEffectType_FireShot : public HoEffectTypeInterface {
  public:
    void Init(const int* from, const int* to);
    void Draw(int, int, int, int, int, int) override {}
    void Main(float seconds) override;

    int32_t particleScript = -1;
    float current[3] = {};
    float target[3] = {};
    float step[3] = {};
};

class HoEffectType_PhoneixShot : public HoEffectTypeInterface {
  public:
    void Init(const int* from, const int* to);
    void Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) override;
    void Main(float seconds) override;

    smMODEL* mesh = nullptr;
    float fade = 255.0f;
    int32_t particleScript = -1;
    float current[3] = {};
    float target[3] = {};
    float step[3] = {};
    float angles[3] = {};
    uint8_t fading = 0;
};

class HoEffectType_Magnetic_Sphere : public HoEffectTypeInterface {
  public:
    ~HoEffectType_Magnetic_Sphere() override;
    void Init(smUNIT* character, float seconds, float attackInterval);
    void Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) override;
    void Main(float seconds) override;

    smMODEL* mesh = nullptr;
    smMESH* bones[3] = {};
    int32_t scripts[3] = {-1, -1, -1};
    float elapsed = 0.0f;
    float frameTicks = 0.0f;
    float attackInterval = 0.0f;
    float attackTimer = 0.0f;

  private:
    void End();
};

class HoEffectType_RegenerationField : public HoEffectTypeInterface {
  public:
    void Init(smUNIT* character);
    void Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) override;
    void Main(float seconds) override;

    smMODEL* mesh = nullptr;
    float frameTicks = 0.0f;
    int32_t particleScript = -1;
};

// Summon kinds (any other is Ramiel).
constexpr int32_t SUMMON_MUSPEL = 77;
constexpr int32_t SUMMON_MIGAL = 0x50020004;
constexpr int32_t SUMMON_MIDRANDA = 0x50080003;

class HoEffectType_MusPel : public HoEffectTypeInterface {
  public:
    enum : int32_t { APPEAR = 1, IDLE = 2, ATTACK = 3, FOLLOW = 5, LEAVE = 6 };

    HoEffectType_MusPel() { nextState = APPEAR; }
    void Init(smUNIT* character, float seconds, float attackInterval, int32_t kind);
    void Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) override;
    void Main(float seconds) override;

    smMODEL* body = nullptr;
    smMODEL* skeleton = nullptr;
    float elapsed = 0.0f;
    float frameTicks = 0.0f;
    int32_t state = 0;
    int32_t nextState = 0;
    float opacity = 60.0f;
    int32_t particleScript = -1;
    smMESH* bone = nullptr;
    float attackInterval = 0.0f;
    float attackTimer = 0.0f;
    smUNIT* target = nullptr;
    uint8_t handStarted = 0;
    uint8_t hitDone = 0;
    int32_t handScript = -1;
    int32_t position[3] = {}; // world units
    int32_t kind = 0;
    char letter = 'M';

  private:
    void Enter();
    void Update();
    void Exit();
    void LookForTarget();
    int Family() const;      // 0 Migal, 1 Midranda, 2 MusPel or Ramiel
    smUNIT* here_ = nullptr; // the owner of the current step
    int heading_ = 0;        // the body's heading while drawn
};

class EffectTypeManager {
  public:
    EffectTypeManager();
    ~EffectTypeManager();

    // Each stores the type in the first empty slot of its list, else appends it; null is refused.
    void AddSummon(HoEffectTypeInterface* type);
    void AddEffect(HoEffectTypeInterface* type);
    void AddTimedEffect(HoEffectTypeInterface* type);
    // Deletes the first entry of the list with this code and owner; 1.
    int RemoveSummon(int code, smUNIT* owner);
    int RemoveEffect(int code, smUNIT* owner);
    // Adds the seconds to the first timed entry with this code and owner: true when one was found.
    bool ExtendTimedEffect(int code, smUNIT* owner, float seconds);
    // 1 when an entry with this owner and code is in the placed, summon or timed list.
    int IsActive(smUNIT* owner, int code);

    // One logic step of every running type (ended ones are deleted first).
    int Main(float seconds);
    // One frame of every running type from the camera.
    int Draw(int x, int y, int z, int ax, int ay, int az);

    // What is held (for tests and the benchmark).
    int Count() const;
    void Clear();
    using List = std::vector<std::unique_ptr<HoEffectTypeInterface>>;
    List summons, placed, timed;
};

// The single manager, created empty on the first call.
EffectTypeManager* GetEffectTypeManager();
// Puts another manager in place of the current one (null: a fresh one on the next call) and hands
// back the one it replaces; for tests, which give the process's manager back when they end.
std::unique_ptr<EffectTypeManager> ReplaceEffectTypeManager(std::unique_ptr<EffectTypeManager> manager);
