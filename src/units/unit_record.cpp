// The unit record's life cycle and the unit tables.
#include "units/unit.h"

#include "base/process_globals.h"
#include "engine/player_view.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "net/connection_table.h"
#include "net/link_hooks.h"
#include "units/model_cache.h"
#include "world/model_release.h"

#include <cstring>

// Keeps the pointer to the player's unit and the fixed table of other units, and takes a record
// from reset to reuse. A slot counts as free while inUse is zero: BindPeerUnit finds one, resets
// it through Init and ties it to a connection, and ReleaseModels queues its model entries for
// release and makes it free again. Two constants with initialisers install function pointers at
// program start, through which the engine and the network code reach the player and the table.
smUNIT OtherUnits[OTHER_UNIT_MAX];
smUNIT* PlayerUnit = nullptr;

namespace {

// The engine's sky and screen effects read the player here.
int ReadPlayerUnitPose(smPLAYER_POSE* pose) {
    // Without a player the pose is left untouched, so the caller may read it only after a 1.
    if (!PlayerUnit) return 0;
    *pose = {PlayerUnit->pX, PlayerUnit->pY, PlayerUnit->pZ, PlayerUnit->angleY};
    return 1;
}

int PlayerUnitLiesDead() {
    return PlayerUnit && PlayerUnit->motion && PlayerUnit->motion->stateCode == MOTION_STATE_DIE ? 1 : 0;
}

// The constant exists for its initialiser, which fills the reader pointers during static
// initialisation.
[[maybe_unused]] const bool PlayerViewSet = [] {
    PlayerViewReaders.pose = ReadPlayerUnitPose;
    PlayerViewReaders.liesDead = PlayerUnitLiesDead;
    return true;
}();

constexpr DWORD SEVENTY_STEPS_MS = 1000; // 70 logic steps of 1000/70 ms

// A peer connection is bound to a free unit of the other-units table, as if last heard 70 steps
// ago, and the player introduces himself on it.
int BindPeerUnit(smCONNECTION* connection) {
    EnterCriticalSection(&PlayerTableLock);
    // The lock spans the search and the setting of inUse, because FindFreeUnitSlot reserves
    // nothing and two binds could otherwise take the same slot.
    smUNIT* unit = FindFreeUnitSlot();
    if (!unit) {
        LeaveCriticalSection(&PlayerTableLock);
        return 0;
    }
    connection->ownerUnit = unit;
    // Init has to come before the assignments below: it clears inUse and sets lastUpdateTime to
    // the current clock.
    unit->Init();
    unit->inUse = 1;
    unit->controller = UNIT_CONTROL_NETWORK;
    unit->streamConnection = connection;
    // Init leaves the name alone, so a reused slot would still carry that of its former unit.
    unit->smCharInfo.szName[0] = '\0';
    // UpdateScreenPosition gives up after 7000 ms of silence for stream kind 0, so such a peer has
    // 6000 ms left to send its first update.
    unit->lastUpdateTime = GameClock - SEVENTY_STEPS_MS;
    LeaveCriticalSection(&PlayerTableLock);
    if (PlayerUnit) PlayerUnit->SendUnitInfo(connection);
    return 1;
}

// The server links read the player and bind peers here.
[[maybe_unused]] const bool LinkUnitHooksSet = [] {
    LinkGameHooks.playerId = [] { return PlayerUnit ? static_cast<int>(PlayerUnit->serverId) : 0; };
    // Without a player the answer is -1, the same value Init gives a unit on no stage, since 0 is
    // a real slot.
    LinkGameHooks.playerStageSlot = [] { return PlayerUnit ? static_cast<int>(PlayerUnit->stageSlot) : -1; };
    LinkGameHooks.peerSlotFree = [] { return FindFreeUnitSlot() ? 1 : 0; };
    LinkGameHooks.bindPeer = BindPeerUnit;
    LinkGameHooks.releasePeerUnit = [](smUNIT* unit) { unit->ReleaseModels(); };
    return true;
}();

} // namespace

// The memset overwrites the whole object, so smUNIT must not gain virtual functions or members
// with constructors of their own.
smUNIT::smUNIT() {
    // The fields Init leaves alone start cleared too.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    bodyModel = nullptr;
    headModel = nullptr;
    Init();
}

// Entry pointers are dropped here without queueing a release, so a unit that still holds entries
// must go through ReleaseModels first. The fields bodyModel, headModel, controller and
// streamConnection keep their values.
void smUNIT::Init() {
    ready = 0;
    inUse = 0;
    loading = 0;
    equipmentChanged = 1;
    // With no default stage set, the unit keeps the ownStage it had.
    if (DefaultUnitStage) ownStage = DefaultUnitStage;
    faceModel = nullptr;
    bodyEntry = headEntry = nullptr;
    for (smUNIT_HAND* hand : {&leftHand, &rightHand}) {
        hand->entry = nullptr;
        hand->model = nullptr;
        hand->itemCode = 0;
    }
    targetBone = nullptr;
    specialBone = nullptr;

    pX = pY = pZ = 0;
    angleX = angleY = angleZ = 0;
    drawnPlaced = 0;
    movingFlag = 0;
    weaponCode = 0;
    twoHanded = 0;
    armourRow = leftRow = rightRow = -1;
    ringEventCode = -1;
    // Move treats a negative old slot as a change of area, so the first stage found makes it
    // choose the motion again.
    stageSlot = -1;

    projectileState = 0;
    actionTarget = nullptr;

    frame = 0;
    motionIndex = 0;
    motion = nullptr;
    stepCounter = 0;
    motionStepCounter = 0;
    frameSpeed = UNIT_DEFAULT_FRAME_SPEED;
    walkSpeed = UNIT_DEFAULT_WALK_SPEED;
    attackSpeedFactor = UNIT_DEFAULT_ATTACK_SPEED;
    streamDetail[0] = 8;
    streamDetail[1] = 0;
    streamDetail[2] = 350;

    primaryDef = secondaryDef = nullptr;
    defInUse = UNIT_DEF_PRIMARY;
    expressionFrame = expressionEnd = 0;
    expressionDef = nullptr;
    expression = nullptr;

    delayedAttackTime = 0;
    levelUpEffect = 0;
    appearanceFade = 0;
    motionRepeatCount = motionRepeatSpeed = 0;
    std::memset(effectTimers, 0, sizeof(effectTimers));
    statusKind = 0;
    statusBits = 0;
    statusEndTime = 0;
    statusValue = 0;
    speedStatusSteps = speedStatusFactor = 0;
    poisonSteps = poisonValue = 0;
    deadSteps = 0;
    rageCounter[0] = rageCounter[1] = 0;
    std::memset(displayColour, 0, sizeof(displayColour));
    strikeDone = 0;
    sizeFactor = 0;
    castleOwnerClan = 0;
    armourColumn = -1;
    drawnCount = 0;
    tintSteps = blinkSteps = hitMark = 0;
    invisibleSteps[0] = invisibleSteps[1] = 0;
    invisibleKind = 0;
    translucency = 0;
    fadeInCounter = fadeFlag = 0;
    redFlash = greenFlash = secondFlash = 0;
    statusMarks[0] = statusMarks[1] = 0;
    curseMark = warCryMark = 0;
    bossMark = 0;
    lifeBars = 0;
    hiddenWeapon = 0;
    deathEffectStarted = 0;
    glowShown[0] = glowShown[1] = 0;
    std::memset(afterImages, 0, sizeof(afterImages));

    clanMarkSlot = -1;
    clanFlag = 0;
    clanMarkLookupTime = clanMarkSetTime = 0;
    sameClan = 0;
    grantedExp = 0;
    savedKind = 0;

    std::memset(ring, 0, sizeof(ring));
    ringIndex = ringWriteIndex = 0;
    lastUpdateTime = GameClock;
    lastUpdateWord = GameClock;

    smCharInfo.kind = UNIT_KIND_NPC;
    smCharInfo.life = 100;
    smCharInfo.lifeMax = 100;
}

// Nulling the entries makes a second call queue nothing. The ready flag is not cleared; the null
// motion is what makes UpdateScreenPosition and DrawUnitInBox return early.
void smUNIT::ReleaseModels() {
    inUse = 0;
    for (ModelCacheEntry** entry : {&headEntry, &bodyEntry, &leftHand.entry, &rightHand.entry}) {
        if (*entry) QueueModelRelease(*entry);
        *entry = nullptr;
    }
    bodyModel = headModel = nullptr;
    leftHand.model = rightHand.model = nullptr;
    primaryDef = secondaryDef = nullptr;
    // Mend: the current motion lies in the definition copy the release may free; left set, it
    // pointed at freed memory until the slot was reset.
    motion = nullptr;
    statusValue = 0;
}

// Returns the lowest free slot, or null when the table is full.
smUNIT* FindFreeUnitSlot() {
    for (smUNIT& unit : OtherUnits)
        if (!unit.inUse) return &unit;
    return nullptr;
}

// Codes count from 1 and rows from 0: code 11 reads row 10, while 0 and 12 give no bit.
int GetClassBit(int classCode) {
    if (classCode < 1 || classCode > 11) return 0;
    return ClassNameTable[classCode - 1].bit;
}
