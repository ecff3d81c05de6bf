// The guide pets: small animated companions that float beside a character, follow it and join
// its fights with a fire, ice or lightning shot at its monster (or, one kind, heal it). Two
// managers of 100 pets each run side by side, one per guide pet; they are near twins, their
// differences held in a table of rules.
#pragma once

#include <cstdint>

class smMODEL;
class smMESH;
struct smUNIT;

constexpr int PET_SLOTS = 100;
constexpr int PET_KINDS = 4;

// Pet states.
constexpr int32_t PET_APPEAR = 0;
constexpr int32_t PET_FOLLOW = 1;
constexpr int32_t PET_APPROACH = 2;
constexpr int32_t PET_ATTACK = 3;
constexpr int32_t PET_VANISH = 4;
constexpr int32_t PET_FREE = 5;
// State changes carried out in one step at most; a later one waits for the next step.
constexpr int PET_CHANGES_PER_STEP = 10;

// What tells the two managers apart (frame positions in ticks, offsets in 1/256 units).
struct PetRules {
    int32_t newFrame;     // a slot's frame at construction
    int32_t appearOffset; // distance of the appear point from the owner, at heading + 512
    int32_t flyLoop[2];   // the flying loop of appear, approach and vanish, start and end
    int32_t followOffset; // at heading + 1024
    int32_t followFrame;  // the frame on entering follow
    int32_t followFlyLoop[2];
    int32_t followIdleLoop[2];
    int32_t shoulderOffset; // approach aim and attack position, at the heading
    int32_t vanishOffset;   // at heading + 512
    int32_t attackStart[PET_KINDS], attackEnd[PET_KINDS], attackShot[PET_KINDS];
    int32_t attackStep;
    int (*sendAttack)(smUNIT* target, int value);
    int32_t* lastTargetId;
    bool heldTarget;      // attacks the monster its owner attacks while it stays in reach
    bool keepScreenPoint; // the own pet's screen point is kept for the guide pet's balloon
    bool sharedSkeleton;  // one skeleton serves every kind (else one is loaded per kind)
};

struct PetSlot {
    int32_t kind = 0;
    smMODEL* model = nullptr;    // owned by the manager
    smMODEL* skeleton = nullptr; // owned by the manager
    smUNIT* owner = nullptr;
    smUNIT* target = nullptr; // the next shot's target (own pet only)
    int32_t frame = 0;
    smUNIT* heldTarget = nullptr; // second manager
    int32_t state = PET_FREE;
    int32_t nextState = PET_FREE;
    uint8_t changeFlag = 0;
    uint8_t ownFlag = 0;
    int32_t x = 0, y = 0, z = 0;
    int32_t aimX = 0, aimY = 0, aimZ = 0;
    int32_t targetX = 0, targetY = 0, targetZ = 0;
    uint8_t shotFlag = 0;
    int32_t emitter = -1;
    smMESH* bone = nullptr;
    uint8_t decisionFlag = 0;
    uint8_t targetingFlag = 0; // second manager
    const PetRules* rules = nullptr;

    void Init(smUNIT* newOwner, int newKind, smMODEL* newModel, smMODEL* newSkeleton);
    void RequestState(int newState);
    void ApproachTarget(smUNIT* unit);
    void Main();
    void Step();
    // 0 when the pet is not shown.
    int Draw(int camX, int camY, int camZ, int angX, int angY, int angZ);
    bool IsTargetInReach(const smUNIT* unit) const;

  private:
    void Enter(int s);
    void Leave(int s);
    void StepState();
    void StepFollow();
    void DecideAttack();
    void DecideHeldTarget();
    void StepAttack();
    void Fire();
    // Flies a fifteenth of the way to the aim point: true when it has arrived.
    bool Fly();
    void FrameLoop(const int32_t loop[2]);
    // The point at an offset from the owner at an angle, raised above its model's height.
    void OwnerPoint(int offset, int angle, int rise, int32_t* px, int32_t* py, int32_t* pz) const;
    void StopEmitter();
};

class PetManager {
  public:
    explicit PetManager(const PetRules& rules);
    ~PetManager();
    PetManager(const PetManager&) = delete;
    PetManager& operator=(const PetManager&) = delete;

    // Loads the skeleton of each kind from skeletonFiles and its model from modelFiles (the
    // previous ones released first): 1.
    int Load(const char* const skeletonFiles[PET_KINDS], const char* const modelFiles[PET_KINDS]);
    void Release();
    int Start(smUNIT* owner, int kind);
    int Stop(smUNIT* owner);
    int SetTarget(smUNIT* owner, int kind, smUNIT* target);
    int MainAll();
    int DrawAll(int camX, int camY, int camZ, int angX, int angY, int angZ);
    // Frees every slot (the models stay).
    void Reset();
    // The kind (1..4) of the own character's pet that is out, 0 when none.
    int OwnPetKind() const;

    PetSlot slots[PET_SLOTS];
    smMODEL* skeletons[PET_KINDS] = {};
    smMODEL* models[PET_KINDS] = {};
    const PetRules& rules;
};

class LowLevelPetManager : public PetManager {
  public:
    LowLevelPetManager();
};
class PcBangPetManager : public PetManager {
  public:
    PcBangPetManager();
};

extern LowLevelPetManager LowLevelPets;
extern PcBangPetManager PcBangPets;
extern const PetRules LowLevelPetRules;
extern const PetRules PcBangPetRules;

// The unit the own pet last shot at (or its owner after a heal); the position stream sends and
// clears it.
extern int32_t LastPetTargetId;
extern int32_t LastPcBangPetTargetId;
// Where the own first-manager pet was last drawn: screen x, y and view depth (0 behind the
// camera). The guide pet's balloon is drawn there.
struct sPET_SCREEN_POINT {
    int32_t x, y, depth;
};
extern sPET_SCREEN_POINT OwnPetScreenPoint;

// (Re)loads each manager's skeletons and models; 1.
int LoadLowLevelPets();
int LoadPcBangPets();
// Sends the owner's pets away and starts a new one of a kind 0..3.
int StartLowLevelPet(smUNIT* owner, int kind);
int StartPcBangPet(smUNIT* owner, int kind);
int StopLowLevelPet(smUNIT* owner);
int StopPcBangPet(smUNIT* owner);
// Another character's pet of a kind 0..3 approaches the target unit, or starts for the owner
// when it has none.
int SetLowLevelPetTarget(smUNIT* owner, int kind, smUNIT* target);
int SetPcBangPetTarget(smUNIT* owner, int kind, smUNIT* target);
// One effect step of every pet; 1.
int MainLowLevelPets();
int MainPcBangPets();
int DrawLowLevelPets(int camX, int camY, int camZ, int angX, int angY, int angZ);
int DrawPcBangPets(int camX, int camY, int camZ, int angX, int angY, int angZ);
