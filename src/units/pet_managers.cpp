#include "units/pet_managers.h"

#include "effects/master/effect_master.h"
#include "effects/objects/particle_scripts.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "interface/interface_states.h"
#include "messages/skill_requests.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "win32.h"

#include <cmath>

int32_t LastPetTargetId = 0;
int32_t LastPcBangPetTargetId = 0;
sPET_SCREEN_POINT OwnPetScreenPoint = {};

const PetRules LowLevelPetRules = {
    1600,
    -12800,
    {1600, 11200},
    2560,
    12800,
    {1600, 11200},
    {12800, 36800},
    512,
    12800,
    {38400, 38400, 49600, 49600},
    {48000, 48000, 59200, 59200},
    {43200, 43200, 54400, 54400},
    160,
    SendPetAttack448,
    &LastPetTargetId,
    false,
    true,
    true,
};

const PetRules PcBangPetRules = {
    12800,
    12800,
    {12800, 23200},
    -2560,
    1600,
    {12800, 23200},
    {1600, 11840},
    -512,
    -12800,
    {24000, 24000, 24000, 24000},
    {32000, 32000, 32000, 32000},
    {28800, 28800, 28800, 28800},
    80,
    SendPetAttack449,
    &LastPcBangPetTargetId,
    true,
    false,
    false,
};

LowLevelPetManager LowLevelPets;
PcBangPetManager PcBangPets;

namespace {

constexpr int PET_KIND_FIRE = 0;
constexpr int PET_KIND_ICE = 1;
constexpr int PET_KIND_LIGHTNING = 2;
constexpr int PET_KIND_HEALING = 3;
// Nearer than this (1/256 units) the pet has arrived and stops flying.
constexpr double PET_ARRIVE_DISTANCE = 300.0;
constexpr int PET_FLY_PARTS = 15;
// The shot goes this far above the target's feet.
constexpr int PET_TARGET_RISE = 5120;
// Where an appearing pet flies to, at heading + 1024: the same for both managers (the second
// mirrors only its follow place).
constexpr int PET_APPEAR_AIM = 2560;
constexpr int PET_HEAL_SOUND = 5904;
constexpr int PET_RENDER_SCALE = 336;
constexpr int PET_SCREEN_BOX_WIDTH = 11264;
constexpr int PET_SCREEN_BOX_HEIGHT = 3000;
// The reach of the held-target attack: 300 whole units, squared.
constexpr int64_t PET_REACH2 = 90000;
constexpr char PET_HEAL_SCRIPT[] = "Skill3MagicianSpiritElemental";

// Shot sounds of the fire, ice and lightning kinds: the first of two variants.
constexpr int PetShotSound[3] = {6176, 10304, 10279};

bool IsAttacking(const smUNIT* unit) {
    if (unit->projectileState != 0) return true;
    if (!unit->motion) return false;
    return unit->motion->stateCode == MOTION_STATE_ATTACK || unit->motion->stateCode == MOTION_STATE_SKILL;
}

// A live monster: kind 1, life 1 or more, in a taken unit slot.
bool IsLiveMonster(const smUNIT* unit) {
    return unit && unit->inUse && unit->smCharInfo.kind == UNIT_KIND_MONSTER && unit->smCharInfo.life >= 1;
}

// The chance in a hundred rolls that the first manager's own pet joins an attack of its owner:
// by the owner's level and the pet's kind.
// The roll is taken at every decision, whether or not the level needs it: the game's random
// sequence moves on the same way at every level.
bool RollsAttack(int level, int kind) {
    const int r = win_rand() % 100;
    if (level < 1 || level > 151) return false;
    if (level <= 5) return r <= 20;
    if (level <= 9) return r <= 23;
    return kind != PET_KIND_HEALING || r <= 23;
}

} // namespace

// ---- One pet ----

void PetSlot::Init(smUNIT* newOwner, int newKind, smMODEL* newModel, smMODEL* newSkeleton) {
    owner = newOwner;
    kind = newKind;
    model = newModel;
    skeleton = newSkeleton;
    state = PET_APPEAR;
    ownFlag = newOwner && newOwner == PlayerUnit ? 1 : 0;
    RequestState(PET_APPEAR);
    emitter = -1;
    bone = nullptr;
}

void PetSlot::RequestState(int newState) {
    changeFlag = 1;
    nextState = newState;
}

void PetSlot::ApproachTarget(smUNIT* unit) {
    RequestState(PET_APPROACH);
    targetX = unit->pX;
    targetY = unit->pY + PET_TARGET_RISE;
    targetZ = unit->pZ;
}

void PetSlot::Main() {
    if (state == PET_FREE) return;
    if (ownFlag && PlayerUnit && owner != PlayerUnit) owner = PlayerUnit;
    Step();
}

void PetSlot::Step() {
    // A pet whose owner record is gone can only be freed.
    if (!owner || !rules) return;
    StepState();
    for (int n = 0; changeFlag && n < PET_CHANGES_PER_STEP; ++n) {
        changeFlag = 0;
        Leave(state);
        state = nextState;
        Enter(state);
    }
}

void PetSlot::OwnerPoint(int offset, int angle, int rise, int32_t* px, int32_t* py, int32_t* pz) const {
    smRotatePoint(0, 0, offset, 0, angle & ANGLE_MASK, 0);
    *px = owner->pX + TransformResult.x;
    *py = owner->pY + owner->height + rise;
    *pz = owner->pZ + TransformResult.z;
}

bool PetSlot::Fly() {
    const double dx = double(aimX) - x, dy = double(aimY) - y, dz = double(aimZ) - z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= PET_ARRIVE_DISTANCE) return true;
    x += static_cast<int32_t>(dx / PET_FLY_PARTS);
    y += static_cast<int32_t>(dy / PET_FLY_PARTS);
    z += static_cast<int32_t>(dz / PET_FLY_PARTS);
    return false;
}

void PetSlot::FrameLoop(const int32_t loop[2]) {
    frame += 160;
    if (frame >= loop[1]) frame = loop[0];
}

void PetSlot::StopEmitter() {
    if (emitter != -1) StopParticleEmit(emitter);
}

void PetSlot::Enter(int s) {
    const int h = owner->angleY;
    switch (s) {
    case PET_APPEAR:
        OwnerPoint(rules->appearOffset, h + 512, 2560, &x, &y, &z);
        break;
    case PET_FOLLOW:
        frame = rules->followFrame;
        decisionFlag = 0;
        break;
    case PET_APPROACH:
        OwnerPoint(rules->shoulderOffset, h, 2560, &aimX, &aimY, &aimZ);
        if (kind == PET_KIND_HEALING) StopEmitter();
        break;
    case PET_ATTACK:
        frame = rules->attackStart[kind];
        shotFlag = 0;
        break;
    case PET_VANISH:
        OwnerPoint(rules->vanishOffset, h + 512, 2560, &aimX, &aimY, &aimZ);
        break;
    default:
        break;
    }
}

void PetSlot::Leave(int s) {
    switch (s) {
    case PET_FOLLOW:
        decisionFlag = 0;
        break;
    case PET_APPROACH:
        if (kind == PET_KIND_HEALING) {
            emitter = StartParticleScript(PET_HEAL_SCRIPT, x, y, z, 0.0f);
            bone = skeleton ? skeleton->FindMesh("Bip01") : nullptr;
            PlayEffectSound(PET_HEAL_SOUND, x, y, z, 0);
        }
        break;
    case PET_ATTACK:
        shotFlag = 0;
        StopEmitter();
        emitter = -1;
        bone = nullptr;
        break;
    case PET_VANISH:
        StopEmitter();
        emitter = -1;
        break;
    default:
        break;
    }
}

void PetSlot::StepState() {
    const int h = owner->angleY;
    switch (state) {
    case PET_APPEAR:
        FrameLoop(rules->flyLoop);
        OwnerPoint(PET_APPEAR_AIM, h + 1024, 1280, &aimX, &aimY, &aimZ);
        if (Fly() && frame == rules->flyLoop[0]) RequestState(PET_FOLLOW);
        break;
    case PET_FOLLOW:
        StepFollow();
        break;
    case PET_APPROACH:
        FrameLoop(rules->flyLoop);
        if (Fly()) RequestState(PET_ATTACK);
        break;
    case PET_ATTACK:
        StepAttack();
        break;
    case PET_VANISH:
        FrameLoop(rules->flyLoop);
        if (Fly()) RequestState(PET_FREE);
        break;
    default:
        break;
    }
}

void PetSlot::StepFollow() {
    frame += 160;
    if (!owner->inUse && !ownFlag) RequestState(PET_VANISH);
    OwnerPoint(rules->followOffset, owner->angleY + 1024, 1280, &aimX, &aimY, &aimZ);
    if (Fly()) {
        if (frame >= rules->followIdleLoop[1]) frame = rules->followIdleLoop[0];
    } else if (frame >= rules->followFlyLoop[1]) {
        frame = rules->followFlyLoop[0];
    }
    if (rules->heldTarget)
        DecideHeldTarget();
    else
        DecideAttack();
    if (ownFlag && !IsAttacking(owner)) decisionFlag = 0;
}

void PetSlot::DecideAttack() {
    smUNIT* t = owner->actionTarget;
    if (!t || t->smCharInfo.monsterCode == 0 || !IsLiveMonster(t) ||
        t->smCharInfo.unitSubtype == UNIT_SUBTYPE_SUMMONED || !IsAttacking(owner))
        return;
    if (!ownFlag || decisionFlag) return;
    decisionFlag = 1;
    if (!RollsAttack(owner->smCharInfo.level, kind)) return;
    ApproachTarget(t);
    target = t;
}

// Mend: the held target is kept across steps by its unit slot, and a released slot is soon
// another unit's: without asking that the slot is still taken, the pet flew at that stranger and
// sent an attack on a monster its owner never fought. Both checks want the slot taken.
void PetSlot::DecideHeldTarget() {
    if (!targetingFlag) {
        smUNIT* t = owner->actionTarget;
        if (IsLiveMonster(t) && t->smCharInfo.unitSubtype != UNIT_SUBTYPE_SUMMONED &&
            owner->lastMotionState == 0 && IsAttacking(owner) && !decisionFlag && ownFlag) {
            decisionFlag = 1;
            targetingFlag = 1;
            heldTarget = t;
        }
    }
    if (!targetingFlag) return;
    if (heldTarget && heldTarget->smCharInfo.monsterCode != 0 && IsLiveMonster(heldTarget) &&
        IsTargetInReach(heldTarget)) {
        ApproachTarget(heldTarget);
        target = heldTarget;
    } else {
        heldTarget = nullptr;
        targetingFlag = 0;
    }
}

bool PetSlot::IsTargetInReach(const smUNIT* unit) const {
    const smUNIT* own = PlayerUnit;
    if (!unit || !own || !IsAttacking(own)) return false;
    const int64_t dx = (unit->pX - int64_t(own->pX)) >> 8;
    const int64_t dz = (unit->pZ - int64_t(own->pZ)) >> 8;
    return dx * dx + dz * dz < PET_REACH2;
}

void PetSlot::StepAttack() {
    const int h = owner->angleY;
    OwnerPoint(rules->shoulderOffset, h, 2560, &x, &y, &z);
    if (emitter != -1 && bone && AnimateBoneChain(bone, frame, 0, h, 0)) {
        // The bone's matrix has the model's z up; the world's up is y.
        const smMAT256& w = bone->worldMatrix;
        SetParticleScriptPos(emitter, float(x + w.m[3][0]), float(y + w.m[3][2]), float(z + w.m[3][1]));
    }
    frame += rules->attackStep;
    if (frame >= rules->attackEnd[kind]) RequestState(PET_FOLLOW);
    if (!shotFlag && frame >= rules->attackShot[kind]) Fire();
}

void PetSlot::Fire() {
    if (kind == PET_KIND_HEALING) {
        if (!ownFlag) return;
        shotFlag = 1;
        SetPlayerLife((GetPlayerLife() + owner->smCharInfo.level / 2 + 10) & 0xFFFF);
        *rules->lastTargetId = static_cast<int32_t>(owner->serverId);
        return;
    }
    shotFlag = 1;
    switch (kind) {
    case PET_KIND_FIRE:
        StartFireShot(x, y, z, targetX, targetY, targetZ);
        break;
    case PET_KIND_ICE:
        StartIceShot(x, y, z, targetX, targetY, targetZ);
        break;
    case PET_KIND_LIGHTNING:
    default:
        StartLightningStrike(x, y, z, targetX, targetY, targetZ);
        break;
    }
    PlayEffectSound(PetShotSound[kind] + (win_rand() & 1), x, y, z, 0);
    if (ownFlag && IsLiveMonster(target)) {
        *rules->lastTargetId = static_cast<int32_t>(target->serverId);
        rules->sendAttack(target, kind);
    }
    target = nullptr;
}

int PetSlot::Draw(int camX, int camY, int camZ, int angX, int angY, int angZ) {
    if (state == PET_FREE || !model || !owner || !rules) return 0;
    if (!ownFlag && !owner->onScreen) return 0;
    model->currentFrame = frame;
    smROT3 angles{0, (-owner->angleY - 2048) & ANGLE_MASK, 0};
    if (rules->heldTarget && targetingFlag) {
        smAnglesTo(camX, camY, camZ, targetX, targetY, targetZ);
        const int pitch = TransformResult.x, heading = TransformResult.y;
        angles.x = pitch;
        angles.y = (-heading - 2048) & ANGLE_MASK;
    }
    const smVEC3 position{x, y, z};
    model->SetPosition(position, angles);
    const smVEC3 camera{camX, camY, camZ};
    const smROT3 cameraAngles{angX, angY, angZ};
    MainPipeline.vertexScale = PET_RENDER_SCALE;
    model->Render(camera, cameraAngles);
    MainPipeline.vertexScale = 0;
    if (rules->keepScreenPoint && ownFlag) {
        MainPipeline.SetView(camX, camY, camZ, angX, angY, angZ);
        int rect[4] = {}, centre[2] = {};
        const int depth = MainPipeline.ProjectBox(x, y + PET_SCREEN_BOX_HEIGHT / 2, z, PET_SCREEN_BOX_WIDTH,
                                                  PET_SCREEN_BOX_HEIGHT, rect, centre);
        OwnPetScreenPoint = {centre[0], centre[1], depth};
    }
    return 1;
}

// ---- The managers ----

PetManager::PetManager(const PetRules& r) : rules(r) {
    Reset();
}

// Mend: released from this static destructor, the models reached the texture table and the
// pipeline, which may already be destroyed at process end (a crash on the way out); they stay to
// the end of the process instead.
PetManager::~PetManager() = default;

void PetManager::Reset() {
    for (PetSlot& slot : slots) {
        slot = PetSlot{};
        slot.frame = rules.newFrame;
        slot.rules = &rules;
    }
}

void PetManager::Release() {
    for (int i = 0; i < PET_KINDS; ++i) {
        for (int j = i + 1; j < PET_KINDS; ++j) {
            if (skeletons[j] == skeletons[i]) skeletons[j] = nullptr;
            if (models[j] == models[i]) models[j] = nullptr;
        }
        delete models[i];
        delete skeletons[i];
        models[i] = nullptr;
        skeletons[i] = nullptr;
    }
    // The pets drew with the models just released.
    for (PetSlot& slot : slots) {
        slot.model = nullptr;
        slot.skeleton = nullptr;
        slot.bone = nullptr;
    }
}

int PetManager::Load(const char* const skeletonFiles[PET_KINDS], const char* const modelFiles[PET_KINDS]) {
    bool boneHeld[PET_SLOTS] = {};
    for (int i = 0; i < PET_SLOTS; ++i)
        boneHeld[i] = slots[i].bone != nullptr;
    Release();
    smMODEL* const previous = GetCurrentSkeleton();
    for (int k = 0; k < PET_KINDS; ++k) {
        if (k > 0 && rules.sharedSkeleton)
            skeletons[k] = skeletons[k - 1];
        else
            skeletons[k] = LoadAseSkeleton(skeletonFiles[k]);
        // The model binds its bones to the current skeleton; without one it stays unanimated.
        SetCurrentSkeleton(skeletons[k]);
        models[k] = LoadAseModel(modelFiles[k], nullptr);
    }
    SetCurrentSkeleton(previous);
    // Mend: a reload (the interface started again) released the models and the skeleton bone that
    // the pets in play still drew and animated with (a use after free). They take the new models
    // of their kind, and a bone they held is found again in the new skeleton.
    for (int i = 0; i < PET_SLOTS; ++i) {
        PetSlot& slot = slots[i];
        if (slot.state == PET_FREE || slot.kind < 0 || slot.kind >= PET_KINDS) continue;
        slot.model = models[slot.kind];
        slot.skeleton = skeletons[slot.kind];
        if (boneHeld[i]) slot.bone = slot.skeleton ? slot.skeleton->FindMesh("Bip01") : nullptr;
    }
    return 1;
}

int PetManager::Start(smUNIT* owner, int kind) {
    if (!owner) return 0;
    // The owner's pets are sent away first, even when the new kind starts nothing.
    Stop(owner);
    if (kind < 0 || kind >= PET_KINDS) return 0;
    for (PetSlot& slot : slots) {
        if (slot.state != PET_FREE) continue;
        slot.Init(owner, kind, models[kind], skeletons[kind]);
        return 1;
    }
    return 0;
}

int PetManager::Stop(smUNIT* owner) {
    if (!owner) return 0;
    for (PetSlot& slot : slots)
        if (slot.state != PET_FREE && slot.owner == owner) slot.RequestState(PET_VANISH);
    return 1;
}

int PetManager::SetTarget(smUNIT* owner, int kind, smUNIT* target) {
    for (PetSlot& slot : slots) {
        if (slot.state == PET_FREE || slot.owner != owner) continue;
        if (owner && target) slot.ApproachTarget(target);
        return 1;
    }
    if (!owner || kind < 0 || kind >= PET_KINDS) return 0;
    for (PetSlot& slot : slots) {
        if (slot.state != PET_FREE) continue;
        slot.Init(owner, kind, models[kind], skeletons[kind]);
        return 1;
    }
    return 0;
}

int PetManager::OwnPetKind() const {
    for (const PetSlot& slot : slots)
        if (slot.state != PET_FREE && slot.state != PET_VANISH && slot.ownFlag) return slot.kind + 1;
    return 0;
}

int PetManager::MainAll() {
    for (PetSlot& slot : slots)
        if (slot.state != PET_FREE) slot.Main();
    return 1;
}

int PetManager::DrawAll(int camX, int camY, int camZ, int angX, int angY, int angZ) {
    for (PetSlot& slot : slots)
        if (slot.state != PET_FREE) slot.Draw(camX, camY, camZ, angX, angY, angZ);
    return 1;
}

LowLevelPetManager::LowLevelPetManager() : PetManager(LowLevelPetRules) {}
PcBangPetManager::PcBangPetManager() : PetManager(PcBangPetRules) {}

// ---- Entry points ----

int LoadLowLevelPets() {
    static const char* const Skeletons[PET_KINDS] = {
        "Effect\\LowLevelPet\\Pet_motion.ASE", "Effect\\LowLevelPet\\Pet_motion.ASE",
        "Effect\\LowLevelPet\\Pet_motion.ASE", "Effect\\LowLevelPet\\Pet_motion.ASE"};
    static const char* const Models[PET_KINDS] = {
        "Effect\\LowLevelPet\\Pet_terry.ASE", "Effect\\LowLevelPet\\Pet_nepsys.ASE",
        "Effect\\LowLevelPet\\Pet_io.ASE", "Effect\\LowLevelPet\\Pet_mute.ASE"};
    return LowLevelPets.Load(Skeletons, Models);
}

int LoadPcBangPets() {
    static const char* const Files[PET_KINDS] = {
        "Effect\\PcBangPet\\Pet_Phoenimin\\Phoenix.ASE", "Effect\\PcBangPet\\Pet_Phoenimin\\Phoenix.ASE",
        "Effect\\PcBangPet\\Pet_Phoenimin\\Phoenix.ASE", "Effect\\PcBangPet\\Pet_Phoenimin\\Phoenix.ASE"};
    return PcBangPets.Load(Files, Files);
}

int StartLowLevelPet(smUNIT* owner, int kind) {
    return LowLevelPets.Start(owner, kind);
}
int StartPcBangPet(smUNIT* owner, int kind) {
    return PcBangPets.Start(owner, kind);
}
int StopLowLevelPet(smUNIT* owner) {
    return LowLevelPets.Stop(owner);
}
int StopPcBangPet(smUNIT* owner) {
    return PcBangPets.Stop(owner);
}
int SetLowLevelPetTarget(smUNIT* owner, int kind, smUNIT* target) {
    return LowLevelPets.SetTarget(owner, kind, target);
}
int SetPcBangPetTarget(smUNIT* owner, int kind, smUNIT* target) {
    return PcBangPets.SetTarget(owner, kind, target);
}
int MainLowLevelPets() {
    return LowLevelPets.MainAll();
}
int MainPcBangPets() {
    return PcBangPets.MainAll();
}
int DrawLowLevelPets(int camX, int camY, int camZ, int angX, int angY, int angZ) {
    return LowLevelPets.DrawAll(camX, camY, camZ, angX, angY, angZ);
}
int DrawPcBangPets(int camX, int camY, int camZ, int angX, int angY, int angZ) {
    return PcBangPets.DrawAll(camX, camY, camZ, angX, angY, angZ);
}
