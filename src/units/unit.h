// The record of one character, monster or non-player character: its models and attachment bones,
// place and movement, the motion it plays, its screen position, the ring of recorded or received
// positions, the character information block and its timed values; and the unit tables.
#pragma once

#include "gamedata/character_files.h"
#include "gamedata/unit_info.h"
#include "protocol/unit_hit_messages.h"
#include "protocol/unit_streams.h"

#include <cstddef>
#include <cstdint>

class smMODEL;
class smMESH;
class smSTAGE;
struct smMODELDEF;
struct smMOTIONDEF;
struct ModelCacheEntry;
struct smCONNECTION;
struct ServerArea;
struct rsPLAYINFO;
struct sDEF_ITEMINFO;

constexpr int UNIT_RING_SIZE = 256;
constexpr int UNIT_STREAM_BUFFER = 4096;
constexpr int UNIT_FOOTPRINT_MAX = 20;
constexpr int UNIT_TEXT_SIZE = 256;
constexpr int UNIT_TIMED_ITEM_MAX = 8;
constexpr int UNIT_EFFECT_TIMER_MAX = 16;
// The status kinds that are a weapon enchantment: 3 fire, 4 ice, 5 lightning.
constexpr bool IsWeaponEnchantState(int32_t statusKind) {
    return statusKind >= 3 && statusKind <= 5;
}

// Frame positions and motion ranges are kept in ticks of 1/160 frame.
constexpr int UNIT_TICKS_PER_FRAME = 160;
constexpr int UNIT_DEFAULT_FRAME_SPEED = 80;
constexpr int UNIT_DEFAULT_WALK_SPEED = 250;
constexpr int UNIT_DEFAULT_ATTACK_SPEED = 256;
constexpr int UNIT_NO_WATER = -32767;

// Controller kinds of the unit step.
constexpr int UNIT_CONTROL_LOCAL = 0;
constexpr int UNIT_CONTROL_NETWORK = 99;
constexpr int UNIT_CONTROL_PORTRAIT = 101; // a local copy that only plays its motion (portraits)

// Definition-in-use codes.
constexpr int UNIT_DEF_PRIMARY = 1;
constexpr int UNIT_DEF_SECONDARY = 2;
constexpr int UNIT_DEF_SHARED = 3;
constexpr int UNIT_DEF_FACE = 4; // added when a face animation is attached

// A weapon or shield held in one hand.
struct smUNIT_HAND {
    ModelCacheEntry* entry;
    smMESH* bone;   // the attachment bone
    smMODEL* model; // null when nothing is shown
    int32_t itemCode;
    int32_t extents[2]; // the largest mesh extents: along the weapon's length, then across
    int32_t glow[5];    // red, green, blue, alpha, then the pulse word (UNIT_GLOW_*)
    int32_t extra[3];   // the special-effect word, the item's glow size word, reserved
    int32_t glowIndex;  // the row the colours match in the glow tables, -1 none
    int32_t glowParam;
};

// The pulse word of a glow: a signed shift in its low byte (0 no glow; negative: a steady glow)
// and the render effect to select in the next byte (0 none, else the effect index + 1).
constexpr int32_t UNIT_GLOW_SHIFT_MASK = 0xFF;
constexpr int UNIT_GLOW_EFFECT_SHIFT = 8;

struct smUNIT_FOOTPRINT {
    int32_t used;
    int32_t foot;
    uint32_t time;
    int32_t x, y, z;
    int32_t angleX, angleY, angleZ;
};

// A pose left behind that fades out (ice fields).
constexpr int UNIT_AFTER_IMAGE_MAX = 20;
constexpr uint32_t UNIT_AFTER_IMAGE_MS = 5000;
struct smUNIT_AFTER_IMAGE {
    int32_t used;
    int32_t frame;
    int32_t x, y, z;
    int32_t angleX, angleY, angleZ;
    uint32_t startTime; // GameClock
};

// The label flags the HUD reads over a unit.
enum : int32_t {
    UNIT_LABEL_F1 = 0x1, // name with a life bar
    UNIT_LABEL_F2 = 0x2, // label
    UNIT_LABEL_F3 = 0x4, // label with the class icon
    UNIT_LABEL_F4 = 0x8, // clan label in balloon mode
};

struct smUNIT {
    smUNIT();

    // Identity and state.
    int32_t ready; // models attached; a unit that is not ready is neither drawn nor stepped
    int32_t equipmentChanged;
    smSTAGE* ownStage; // when set, height and collision use this stage only
    uint32_t serverId; // 0 none

    // Models.
    smMODEL* bodyModel;
    smMODEL* headModel;
    smMODEL* skeletonModel; // bone lookups
    smMODEL* faceModel;     // the face animation
    ModelCacheEntry* bodyEntry;
    ModelCacheEntry* headEntry;

    // Hands and further attachment bones.
    smUNIT_HAND leftHand;
    smUNIT_HAND rightHand;
    smMESH* boneIn01;
    smMESH* boneInCro;
    smMESH* boneInBow;
    smMESH* specialBone; // foot, head or effect bone by class or monster
    smMESH* shieldBone;
    smMESH* targetBone;
    smMESH* boneIn07;
    smMESH* boneIn08;
    smMESH* rightForearmBone;
    smMESH* leftForearmBone;
    int32_t weaponReach; // weapon extent x 200 / 256
    int32_t controllerCounters[2];
    int32_t inUse; // the loaded-model flag: the table slot is taken while it is set

    // Place.
    int32_t pX, pY, pZ; // 1/256 world unit
    int32_t targetX, targetY, targetZ;
    int32_t floorHeight;
    int32_t fallHeight;
    int32_t stageSlot;       // 0 or 1 of the play stage pair, -1 none
    int32_t stageFieldType;  // field type of that stage's field
    int32_t loading;         // a model-load request is pending
    int32_t collisionRadius; // body radius x 160 / 256
    int32_t height;          // body model height
    int32_t collisionWork[4];
    int32_t blockedFlags;
    smUNIT* blockingUnit;
    int32_t freeOfUnits;      // the bump test's mark: no character stands within 16 units
    uint32_t lineOfSightTime; // GameClock of the last line-of-sight stamp

    // Angles 0..4095.
    int32_t angleX, angleY, angleZ; // angleY is the heading

    // Movement.
    int32_t runFlag;
    int32_t movingFlag; // walking
    int32_t collisionCount;
    int32_t walkTargetX, walkTargetZ;
    int32_t waterHeight;                  // UNIT_NO_WATER none
    int32_t weaponCode;                   // item code of the weapon in hand, 0 none
    int32_t weaponClass;                  // 0..3
    int32_t kind6Weapon;                  // a weapon of the two-handed slot held without the two-handed flag
    int16_t armourRow, leftRow, rightRow; // item-table rows, -1 none
    int16_t ringEventCode;
    int32_t twoHanded;

    // Combat.
    int32_t projectileState; // 0 none, 1 in flight, 2..8 impact
    int32_t projectileKind;
    int32_t projectileX, projectileY, projectileZ;
    int32_t projectileAngles[3];
    int32_t projectileAge;
    smUNIT* actionTarget;
    int32_t criticalValue; // -1 none
    int32_t pendingImpactValue;
    int32_t motionEvent; // event code of the current motion (skill or hit event)
    int32_t skillStrike;
    int32_t savedTarget[3];
    int32_t abilityBits;

    // Wander and chase of the server's controller.
    int32_t wanderX, wanderY, wanderZ, wanderRadius2;
    int32_t walkingToTarget;
    int32_t probeX, probeZ, probeCount;
    int32_t queuedMotionState;
    int32_t holdCounter;     // motion ends left before a returning or chasing monster may stand
    int32_t walkRepeatCount; // extra walk steps per step, each scaled by the walk multiplier
    int32_t walkMultiplier;  // x / 256
    int32_t defeatReported;  // an owned boss told its owner of its defeat

    // Motion.
    int32_t expressionFrame, expressionEnd;
    int32_t motionStartTick, motionEndTick;
    int32_t motionIndex;
    int32_t frame;      // frame position, ticks
    int32_t frameSpeed; // ticks per step
    int32_t walkSpeed;
    int32_t attackSpeedFactor; // x / 256
    int32_t controller;        // UNIT_CONTROL_* and the server's kinds
    int32_t motionWork[4];     // extra event frames of the current motion
    int32_t motionHitCount;
    int32_t stepCounter;
    int32_t motionStepCounter;

    // Screen (UpdateScreenPosition).
    int32_t onScreen;
    int32_t screenRect[4]; // left, top (the label anchor), right, bottom
    int32_t screenX, screenY, screenDepth;

    // Stream sending.
    uint8_t streamPacket[UNIT_STREAM_BUFFER];
    int32_t streamPacketSize;
    void* streamConnection;
    int32_t streamSent;
    uint32_t lastSendTime;
    int32_t distanceClass, sendInterval;
    int32_t streamDetail[3];

    // Position ring.
    smUNIT_RING_RECORD ring[UNIT_RING_SIZE];
    int32_t ringIndex;      // own-record index, or the play index of a network unit
    int32_t ringWriteIndex; // received records
    uint32_t lastUpdateTime;
    uint32_t lastUpdateWord;
    int32_t streamKind; // the stream value of the last received stream (0 the packed stream)

    smUNITINFO smCharInfo;
    int32_t monsterRules[16]; // the server's rule values of a monster
    // The game server's upkeep of its units: world passes left while no player sees it (256 each
    // time a player's unit stream includes it), a monster's life in unseen passes, its event tag
    // and its area.
    int32_t watchCountdown;
    int32_t idleLife;
    int32_t eventTag;
    ServerArea* serverArea; // the owning area, which also lists it

    // The rest of the game server's values of a monster or non-player character.
    sMONSTER_INFO monsterInfo; // the copy of its row's information record
    int32_t spawnPoint;        // the area's spawn point it came from, -1 none
    int32_t spawnGroup;
    int32_t distinctCode;
    int32_t moveMode;
    int32_t monsterMarker;
    int32_t potionUses;
    int16_t potionUses16[4];
    uint32_t createdTime;   // dwServerTick
    rsPLAYINFO* summoner;   // the player whose monster it is
    int32_t summonerSerial; // that player's dwSerial when summoned
    uint32_t summonExpiry;  // dwServerTick
    smUNIT* masterUnit;
    rsPLAYINFO* ownerPlayer;
    int32_t ownerId;
    rsPLAYINFO* targetPlayer;
    smUNIT* targetUnit;
    rsPLAYINFO* killerPlayer;
    smUNIT* killerUnit;
    int32_t serverStunSteps;
    int32_t slowSteps, slowSpeed;
    int32_t freezeMark, secondSlowMark;
    int32_t poisonTime, poisonDamage;
    int32_t curseValues[2];
    rsPLAYINFO* tauntPlayer[2];
    uint32_t tauntEnd[2];
    int32_t targetWords[2];
    int32_t stateWord;
    int32_t criticalReductions[2][2]; // {end, amount}
    // Two timed changes the combat rules make: the first lowered life, attack and skill attack by
    // the five saved amounts; the second replaced the attack minimum and maximum, saved here.
    uint32_t timedChangeEnd;
    int32_t timedChangeSaved[5];
    uint32_t timedChange2End;
    int32_t timedChange2Saved[2];
    int32_t summonMark;
    int32_t noSummonTarget;
    int32_t controlMode;
    int32_t activityValue;
    uint32_t lastActivityTime;
    int32_t placementKind, placementValue;
    int32_t castleMark, castleValue;
    int16_t castleCounters[4];
    int32_t castleClanCode;
    void* siegeScores;
    void* clanDamageScores;
    int16_t specialCounters[2];
    int32_t eventValues[2];
    int32_t notMoving; // its model has no walk motion
    // A non-player character's three shop lists bound to item definition rows.
    int32_t shopCounts[3];
    sDEF_ITEMINFO* shopItems[3][MONSTER_SHOP_ITEMS];

    // Model definitions.
    int32_t hasSecondary; // the head model has its own skeleton and motions
    int32_t defInUse;     // UNIT_DEF_*
    int32_t secondaryActive;
    smMODELDEF* primaryDef;
    smMODELDEF* secondaryDef;
    smMOTIONDEF* motion; // the current motion, or none
    smMODELDEF* expressionDef;
    smMOTIONDEF* expression;
    int32_t lastMotionState;

    // The pending received attack: the last hit message naming this unit as the attacker; a zero
    // code means none.
    sUNIT_HIT pendingAttack;

    // Timed values (steps unless stated).
    uint32_t delayedAttackTime;
    int32_t levelUpEffect;
    int32_t appearanceFade;
    int32_t motionRepeatCount, motionRepeatSpeed;
    int32_t effectTimers[UNIT_EFFECT_TIMER_MAX];
    // The received status state (a weapon enchantment among them) and the game clock of its end.
    int32_t statusKind;
    uint32_t statusEndTime;
    int32_t statusValue;
    int32_t smoothedLife;

    // Clan.
    int32_t clanMarkSlot; // the clan-mark cache's slot of the clan code, -1 unknown
    int32_t clanFlag;     // the clan's flag value the clan service gives ("CNFlag=")
    uint32_t clanMarkLookupTime, clanMarkSetTime;
    int32_t sameClan;

    int32_t areaSkillX, areaSkillY, areaSkillZ, areaSkillCode;
    // The shield status: 0x02 while a shield of the 20000 kind is on the unit, 0x04 of the 20001
    // kind; the shield effects end once their bit clears.
    int32_t statusBits;
    int32_t collectAction; // the eat motion counts a collection; the mouse buttons are blocked
    int32_t savedKind;     // the real kind while a siege field shows a player as a monster
    int32_t partyFlag;

    // Further fields other parts of the game keep here.
    int32_t hitsSent;
    uint32_t lastAttackedTime;
    int32_t firstHitFlag;
    int16_t skillMode;
    char shopSignText[UNIT_TEXT_SIZE];
    int32_t shopTitleHash; // 0 no shop open
    char speechText[UNIT_TEXT_SIZE];
    uint32_t speechEndTime;
    int32_t orbCode;
    uint32_t orbEndTime;
    int32_t premium[2];
    int32_t premiumNotFound;
    int32_t expWorth;
    int32_t grantedExp;   // experience the server granted for this monster; non-zero once credited
    int32_t attackResult; // of the last attack: negative not sent or missed, 0 sent, positive a hit
    int32_t queuedSkill;
    int32_t areaStrikeState;  // 3..5 strike an area around each reached target
    int32_t areaStrikeLevel;  // 1..10 while the area strike runs
    int32_t skillStrikeCount; // area strikes the current skill motion has sent (its repeats included)
    int32_t lastAttackResult;
    int32_t disableSteps[2]; // the stun and hold countdowns: the own character cannot act
    int32_t bonusTimers[2];  // the first and second bonus timers, steps; the second lets the
                             // player attack through the post-warp lock
    smUNIT* linkSource;
    uint32_t linkEndTime;
    int32_t timedItems[UNIT_TIMED_ITEM_MAX][2]; // item code, end tick
    uint32_t appearanceEndTime;
    // What the mouse actions, the HUD, the quest list and the sounds keep here.
    int32_t moveKind;
    int32_t forcedMove; // walking toward a double-clicked point
    int32_t sideViewRightClick;
    int32_t actionKind;
    int32_t actionBlock[4];         // any set: the player cannot act
    int32_t ordealFlag;             // carried by the unit's position messages
    int32_t labelFlags;             // UNIT_LABEL_F*
    uint32_t summonerId;            // server id of the player who summoned it (subtype 160)
    int32_t chargeStart, chargeEnd; // the charge interval of the current motion, ticks
    int32_t castingFlag;
    // The mark the party skills aimed at a character test: a running Third Anima (set while its
    // spirits run). Its weapon enchantment is the status state (IsWeaponEnchantState).
    int32_t thirdAnimaMark;

    smUNIT_FOOTPRINT footprints[UNIT_FOOTPRINT_MAX];

    // What the position streams carry besides positions.
    int32_t streamValue;        // the header word at 12 of the last stream
    int32_t remainingWalkSteps; // the own character stops walking when it reaches 0
    int32_t abilityValue[2][2]; // value and grade of the two ability sub-records
    int32_t unitValue;          // of the unit-value sub-record
    int32_t weaponEffectKind;   // of the weapon-effect sub-record
    uint32_t weaponEffectEnd;   // GameClock
    int32_t unitMark;           // the unit-mark sub-record came
    int16_t siegeValues[2];
    int32_t glowCounter;      // counts up while a weapon glows, negative while it fades
    int32_t poisonCounter;    // the poison display counter, negative while it fades
    int32_t stunSteps[4];     // the four orbiting-star timers (styles 0..3)
    int32_t effectValue;      // the further running effect of a stream
    uint32_t infoRequestTime; // GameClock of the last request for this unit's information
    uint32_t infoAskTime;     // GameClock of the last request of any kind, answered or not
    int32_t touchingUnit;     // the own character stands against another character
    int32_t linkKind;         // the link its messages come on (1 Main, 2 User, 3 Extend, 11, 12 area)
    int32_t serverFlag;       // the value word the server sets; kept while negative

    // What the own character's step and the played-back records keep besides.
    int32_t speedStatusSteps;  // the speed status runs while above 0
    int32_t speedStatusFactor; // its factor x / 256 (0 or outside 0..200 counts as 128)
    int32_t poisonSteps;       // the poison runs while above 0
    int32_t poisonValue;       // life lost every second step while it runs
    int32_t deadSteps;         // steps the own character has lain dead on a stage
    int32_t rageCounter[2];    // a raging monster's counters, 0..100
    int32_t displayColour[4];  // the status tint: blue, green, red and alpha shifts of its look
    int32_t strikeDone;        // the hit frame of the last attack was already handled
    int32_t sizeFactor;        // the model's scale from the information (1 normal), or a growing monster's
    int32_t castleOwnerClan;   // the unit's clan owns the castle
    int32_t armourColumn;      // the body-table column last applied for its armour, -1 none

    // What the drawing reads and writes. A countdown is in its on phase while it is non-zero
    // and its bit 4 is clear, so the look it drives blinks as it runs down.
    int32_t drawnCount; // faces drawn this frame, 0 when not drawn
    // Where the model was last put to be drawn (1/256 world unit; a link pull lifts it off the
    // unit's position), and whether it has been drawn since the record was set up.
    int32_t drawnX, drawnY, drawnZ;
    int32_t drawnPlaced;
    int32_t tintSteps;  // a relayed party skill's tint
    int32_t blinkSteps; // a relayed party skill's blink
    int32_t hitMark;    // set by certain hits
    int32_t invisibleSteps[2];
    int32_t invisibleKind; // the invisibility draws with a render effect
    int32_t translucency;  // a standing alpha offset; such units draw in the translucent pass
    int32_t fadeInCounter; // counts toward 0 while the unit fades in
    int32_t fadeFlag;
    int32_t redFlash, greenFlash, secondFlash;
    int32_t statusMarks[2];
    int32_t curseMark, warCryMark;
    int32_t bossMark; // set once by the large life bar, then kept
    // The bars a multi-bar boss has left; each refills its life once. The server-driven controller
    // uses them up; streams show them as hundreds of life.
    int32_t lifeBars;
    int32_t hiddenWeapon; // the left weapon is not drawn, nor glow pulses or trails
    int32_t deathEffectStarted;
    int32_t glowShown[2]; // the glow copy of a hand was drawn this frame
    // The world transforms of the "Bip in01" and "Bip in-bow" bones as a player was last drawn
    // (one = 256), for the effects that start at the holster bones.
    int32_t savedBoneMatrix[2][4][4];
    smUNIT_AFTER_IMAGE afterImages[UNIT_AFTER_IMAGE_MAX];

    // Life cycle.
    void Init();
    void ReleaseModels();

    // Place and movement on the stage pair (positions in 1/256 world unit).
    void SetMoveFlag(int flag);
    void SetPosition(int x, int y, int z, int ax, int heading, int az);
    int Move(int distance);
    // The slot of the stage pair under the unit: the first stage, unless it has no floor here and
    // the second is loaded; -1 without a first stage.
    void FindStageSlot();
    int MoveForward(int units);
    int WalkTo(int x, int z); // whole units; returns the heading
    int FaceTo(int x, int z); // whole units; returns the heading
    int TryAttackPoint(int x, int y, int z, int reach, int start);
    int HasLineToTarget(smUNIT* target);
    int HasLineToTargetTimed(smUNIT* target);

    // Models.
    void LoadModelAsync(const char* fileName);
    void SetBodyModel(ModelCacheEntry* entry);
    void SetHeadModel(ModelCacheEntry* entry);

    // Motions.
    int SetMotion(int stateCode);
    int SetMotionIndex(int index, int useSecondary);
    int CountMotions(int stateCode) const;
    int IsSkillRowOfClass(int row) const;

    // Bones, weapons and expressions.
    void AttachModelBones(smMODEL* model);
    int GetBonePosition(smMESH* bone, int* x, int* y, int* z);
    int GetWeaponPosition(int* x, int* y, int* z);
    int SetWeaponModel(int itemCode, int hand);
    int PickRandomExpression(int kind);
    int AddFootprint(int foot, uint32_t time, int offsetX, int offsetZ);

    // Screen.
    void UpdateScreenPosition();

    // Unit messages: this unit's information (504 bytes, plain) on the connection.
    int SendUnitInfo(smCONNECTION* connection);
    // The received messages of this unit; size is the message's length as received, and a
    // message too short for what it carries changes nothing (0).
    int RecvUnitInfo(const void* message, int size);
    int RecvShortUnitInfo(const void* message, int size);
    int ApplyStreamPacket(const void* message, int size);
    int ApplyStreamRecords(const void* message, int size);
    void OnInfoApplied();
    // Fills a position stream of the own character from its last count ring entries (count
    // 1..256) into buffer (UNIT_STREAM_BUFFER bytes); its size is kept in streamPacketSize: 1.
    int BuildStreamPacket(void* buffer, int count, int step);
    // Position ring of a network unit.
    int AddRingPosition(int x, int y, int z, int ax, int heading, int az, int motionIndex);
    int AddRingSegment(const smUNIT_RING_RECORD* a, const smUNIT_RING_RECORD* b, int count);
    // A unit with its own connection may be sent its stream again once its send interval has
    // passed since the last send: the sent flag is cleared and the timer restarts 16 ms back.
    void RefreshStreamTimer();

    // One logic step (1/70 s): 0 when the unit was not stepped.
    int Main();
    void RecordRingEntry();
    // The same for a server-run unit, its target taken from its target monster or player.
    void RecordRingEntryServer();
    // Clears (all 0) or sets the three saved target values.
    void SetActionValues(int a, int b, int c);
    void StepProjectile();
    void PullBackFrame(int percent);
    // The cast effects of a skill event on the target; reserved, x, y and z carry nothing (0).
    int StartSkillEffect(int eventWord, int reserved, smUNIT* target, int x, int y, int z);
    // A network monster's attack and skill motions start their effects by monster code.
    int StartMonsterAttackEffect();
    int StartMonsterSkillCast();
    // Applies the attack the unit's last hit message left pending (immediate 1: a delayed one).
    int ApplyPendingAttack(int immediate);
    // The hit frames of an attack or skill motion, once per step after the frame advanced (force
    // is 0): 0 outside those motions or when a character's attack failed, else 1.
    int ProcessHitFrame(int force);
    // A skill hit frame: 1 when it was handled whole, 0 when the plain hit follows.
    int RunSkillHitFrame();
    // The own character's area strike at the end of a skill motion whose event strikes around it
    // or its target: 1 when a strike went to the target picker and the area attack.
    int SendSkillAreaStrike();
    // The own character's charging skill skips to its release once the right button is let go.
    void SkipChargeFrames();

    // Drawing in the 3D scene with the render colour offsets the caller set: 1 when handled
    // (drawn or skipped by rule), 0 without a model or motion.
    int Draw();
    // The shadow, the weapon glow copies and the clan crown.
    int DrawShadow();
    int DrawWeaponGlow();
    void DrawMonsterHandEffects();
    // The swing trail of the weapon in a hand (0 right, 1 left) over the last frames of the
    // motion: the faces queued, 0 when nothing was drawn.
    int DrawWeaponTrail(int hand);
    void DrawAfterImages();

    // The bars the HUD draws over a unit.
    int DrawHpBar(int x, int y, int current, int maximum);
    int DrawHpBarColored(int x, int y);
    // The boss bar across the top of the screen.
    int DrawLargeHpBar(int x, int y);
};

// The table of other units.
constexpr int OTHER_UNIT_MAX = 1024;
extern smUNIT OtherUnits[OTHER_UNIT_MAX];
// The own character (a unit of the pool of the play loop) and its information block.
extern smUNIT* PlayerUnit;

// ((x1 - x2) >> 8)^2 + ((z1 - z2) >> 8)^2: whole units squared.
int GetSquaredDistance(int x1, int z1, int x2, int z2);
// 1 when the two points differ by less than the limit on every axis.
int GetDistanceWithinCube(int ax, int ay, int az, int bx, int by, int bz, int limit);

// Attaches the weapons and armour a played-back record names when they differ from the unit's.
void TakeRecordEquipment(smUNIT* unit, const smUNIT_RING_RECORD& r);

// The first free unit of the table, or null when all are in use.
smUNIT* FindFreeUnitSlot();

// The class bit of a class number 1..11; 0 for any other number.
int GetClassBit(int classCode);

// Animates a bone and its parents from the root down at a frame, so that the bone's world matrix
// is current; 0 without a bone or with a chain longer than 32.
int AnimateBoneChain(smMESH* bone, int frame, int angleX, int heading, int angleZ);
// A point of a bone's space (a weapon lies along its z) in world units relative to the unit, by
// the bone's current world matrix.
void BoneSpacePoint(const smMESH* bone, int x, int y, int z, int* out);

// The same-clan flags.
int UpdatePlayerClanFlag(int clanCode);
void UpdateClanFlags(int clanCode);

// The higher ground of the two loaded stages at a point (0 when neither is loaded).
int StagePairTopHeight(int x, int z);

// The camera unit, ground-item, portrait, glow and shadow drawing use.
struct smUNIT_DRAW_CAMERA {
    int32_t x, y, z;
    int32_t angleX, angleY, angleZ;
};
extern smUNIT_DRAW_CAMERA UnitDrawCamera;
void SetUnitDrawCamera(int x, int y, int z, int angleX, int angleY, int angleZ);

// The position of a bone at a frame with the unit facing heading 2048, relative to the unit (1/256
// units); 0 when the model has no such bone.
int FindBoneOffsets(smMODEL* model, const char* boneName, int frame, int* x, int* y, int* z);
// Draws the unit at the origin seen from the camera into a box of the screen (clipped to it, with
// its own depth); the unit's place, angles, size and screen box are put back. 1 when drawn.
int DrawUnitInBox(smUNIT* unit, int left, int top, int width, int height, const smUNIT_DRAW_CAMERA& camera);
// The unit's head in a box centred at (screen width x fx, screen height x fy), looked at on the
// model's "Head" bone.
int DrawUnitPortrait(smUNIT* unit, smMODEL* model, float fx, float fy);

// The render colour offsets as a value, put back after a tinted draw, and a raise of the three
// colours.
struct smRENDER_COLOUR {
    int32_t r, g, b, a;
};
smRENDER_COLOUR SaveRenderColour();
void PutRenderColour(const smRENDER_COLOUR& colour);
void AddRenderColour(int r, int g, int b);

// The weapon glow pulse added to the render colour while a weapon is drawn, and its undoing.
int SetWeaponGlowColour(const int32_t* glow);
// A tint (red, green, blue) the glow pulse adds besides; the own character's skill motions set it
// while its glow copies are drawn and clear it after.
extern int32_t WeaponGlowTint[3];
void RestoreRenderColour();

// The bones a monster's code names for its hands and effects, from its loaded skeleton; nothing
// for other units.
void AttachMonsterBones(smUNIT* unit);

// A hit message (kept as the attacker's pending attack) is a player's attack: its attack-kind word
// is 128 and the attacker is a player (shown as one, or shown as a monster in a siege). The same
// byte on a monster's hit marks a special attack: the game server sets it on every monster hit.
bool IsPlayersAttack(const smUNIT* attacker, const sUNIT_HIT& hit);

// Weapon class of an item code by the three lists (1 for every other weapon).
int GetWeaponClass(uint32_t itemCode);
