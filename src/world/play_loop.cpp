// The per-step play logic of the game mode: the player's unit and what the player asked for
// (walking to a target, attacking it, talking to it, picking up a ground item), every other unit,
// and the timed tasks of play (skies and music by field and hour, the weather cycle, the
// automatic save with its retry, gates and border links).
#include "world/play_state.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "clan/clan_services.h"
#include "engine/draw_2d.h"
#include "engine/engine_config.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/sky.h"
#include "gamedata/model_info.h"
#include "interface/interface_states.h"
#include "interface/quest_progress.h"
#include "interface/quest_services.h"
#include "items/box_item_links.h"
#include "items/item_services.h"
#include "messages/attack_messages.h"
#include "messages/game_save.h"
#include "net/message_codes.h"
#include "messages/net_services.h"
#include "messages/request_senders.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "protocol/item_delivery.h"
#include "messages/trade_requests.h"
#include "messages/unit_finders.h"
#include "screens/start_screen_glue.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/drop_item.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/field_warps.h"
#include "world/world_services.h"

#include <cstdlib>
#include <cstring>

int bTargetAction = 0;
// A skill sets it when it found its target out of reach; a new attack clears it. No step of the
// play loop acts on it.
int bOutOfReach = 0;
int TargetSkillHand = 0;
int bAutoAttack = 0;
int bHoldAttack = 0;
int bSkillRunning = 0;
int bForceAttack = 0;
DWORD dwPlayStep = 0;
DWORD dwFaceStep = 0;
DWORD dwNpcEventTime = 0;
DWORD dwHelpRefreshTime = 0;
int WeatherState = 0;
int bNightLight = 0;
DWORD dwAutoSaveTime = 0;
DWORD dwSaveSentTime = 0;
int SaveRetryCount = 0;
int AttackLockSteps = 0;
DWORD dwPlayTime = 0;

smUNIT* lpHoverChar = nullptr;
DropItem* lpHoverItem = nullptr;
smUNIT* lpTargetChar = nullptr;
DropItem* lpTargetItem = nullptr;

namespace {

constexpr int KEY_CONTROL = 0x11;
constexpr int REACH_LONG_MONSTER = 6192; // a monster reached from 130 units
constexpr int REACH_LONG = 33280;
constexpr int REACH_EXTRA_MONSTER = 20528; // a monster reached from 40 units further
constexpr int REACH_EXTRA = 10240;
constexpr uint32_t ITEM_GOLD = 0x05010100;
constexpr int AREA_STRIKE_RADIUS = 50;
constexpr int AREA_STRIKE_CODE = 43; // the low byte of the area strike's attack code
// The quest items that end the second class-change quest's talk; without any of them the
// character is told the quest still waits for them.
const uint32_t ChangeJob2Items[] = {0x09010100, 0x07010400, 0x07010500};
constexpr int CLAN_STATE_CHIEF = 101;
constexpr int CLAN_STATE_SUB_CHIEF = 104;

const uint32_t FriendlySkills[] = {0x07010001, 0x08020003, 0x07040004, 0x06100001,
                                   0x08100004, 0x06040002, 0x05100004};
constexpr uint32_t SKILL_LIFTS_NO_ATTACK = 0x07010001;

// Items only one sex may pick up, and the messages that refuse them.
const uint32_t FemaleOnlyItems[] = {0x08080100, 0x08080200};
const uint32_t MaleOnlyItems[] = {0x08080300, 0x08080400};
constexpr int MESSAGE_FEMALE_CANNOT_USE = 37;
constexpr int MESSAGE_MALE_CANNOT_USE = 38;

bool IsFemaleClass(int classCode) {
    return classCode == 3 || classCode == 5 || classCode == 8 || classCode == 9 || classCode == 11;
}

// A weapon that shoots from afar: bows and javelins for anyone, wands for the magician and the
// priestess, phantoms for the shaman.
bool HasRangedWeapon(const smUNIT* unit) {
    const uint32_t family = static_cast<uint32_t>(unit->weaponCode) & 0xFFFF0000u;
    const int classCode = unit->smCharInfo.classCode;
    return family == 0x01060000 || family == 0x01080000 ||
           (family == 0x01040000 && (classCode == 7 || classCode == 8)) ||
           (family == 0x01090000 && classCode == 10);
}

// The attack flags of a talk: the running quest in the high half, and bit 0 while the second
// class-change quest still waits for its items.
int NpcTalkFlags() {
    sQUEST_PROGRESS quest = {};
    const int id = GetActiveQuest(&quest);
    int flags = id << 16;
    if (id == 2 || id == 3) {
        int carried = 0;
        for (uint32_t code : ChangeJob2Items)
            carried += InventoryWindow::CountItems(code, 0);
        if (!carried) flags |= 1;
    }
    return flags;
}

int MotionOf(const smUNIT* unit) {
    return unit->motion ? unit->motion->stateCode : 0;
}

bool IsFriendlySkill(uint32_t code) {
    for (uint32_t c : FriendlySkills)
        if (c == code) return true;
    return false;
}

sFIELD* PlayerField() {
    return PlayerUnit ? GetUnitField(PlayerUnit) : nullptr;
}

// The skill of the button the pending action came from, null for the plain attack.
SkillRecord* ActingSkill() {
    if (TargetSkillHand != 1 && TargetSkillHand != 2) return nullptr;
    SkillRecord* skill = TargetSkillHand == 1 ? SelectedLeftSkill : SelectedRightSkill;
    if (!skill || skill->dwCode == SKILL_CODE_NORMAL_ATTACK) return nullptr;
    const sFIELD* field = PlayerField();
    if (field && field->FieldType == FIELD_TYPE_TOWN) return nullptr;
    return skill;
}

void FinishTargetAction(smUNIT* player, smUNIT* target) {
    if (bSkillRunning) return;
    player->movingFlag = 0;
    player->lastAttackResult = player->attackResult;
    if (target->smCharInfo.kind == UNIT_KIND_NPC || target->shopTitleHash) {
        LeftButtonHeld = 0;
        RightButtonHeld = 0;
        bHoldAttack = 0;
    }
    if (!bAutoAttack && !bHoldAttack) {
        bTargetAction = 0;
        lpTargetChar = nullptr;
    }
}

// A reached player: the personal shop when it has one open, else the portrait's buttons.
void MarkReachedTarget(smUNIT* target) {
    const int kind = target->smCharInfo.kind;
    if (kind == UNIT_KIND_PLAYER) {
        if (target->shopTitleHash) {
            SendShopViewRequest(target);
        } else {
            PortraitState.playerButtons = 1;
            PortraitState.clanButton =
                (cldata.myPos == CLAN_STATE_CHIEF || cldata.myPos == CLAN_STATE_SUB_CHIEF) &&
                !target->smCharInfo.clanCode;
        }
    } else {
        PortraitState.playerButtons = 0;
    }
    if (kind == UNIT_KIND_NPC) {
        SetPortraitChar(target);
        PortraitState.npcMark = 1;
    }
}

void StepCharTarget(smUNIT* player, SkillRecord* skill) {
    smUNIT* target = lpTargetChar;
    if (target->smCharInfo.life <= 0 || dwPlayTime - target->lastUpdateTime > PLAY_TARGET_SILENCE ||
        TradeWindow::isOpen) {
        ClearPlayerTarget();
        return;
    }
    if (!LeftButtonHeld && !RightButtonHeld) bAutoAttack = 0;
    const int targetKind = target->smCharInfo.kind;
    const bool playerAttackMode = player->smCharInfo.kind == UNIT_KIND_MONSTER || bForceAttack;
    const sFIELD* field = PlayerField();
    const bool inTown = !field || field->FieldType == FIELD_TYPE_TOWN;
    const bool ranged = HasRangedWeapon(player) && targetKind != UNIT_KIND_NPC;

    int reach = target->smCharInfo.monsterCode == REACH_LONG_MONSTER ? REACH_LONG : PLAY_ATTACK_REACH;
    if (player->rightHand.itemCode) reach += player->weaponReach;
    if (ranged && !(targetKind == UNIT_KIND_PLAYER && !playerAttackMode))
        reach = player->smCharInfo.attackRange * 256;
    if (target->smCharInfo.monsterCode == REACH_EXTRA_MONSTER) reach += REACH_EXTRA;

    int mode = targetKind;
    bool noAttack = false;
    if (targetKind == UNIT_KIND_PLAYER && !(playerAttackMode && !inTown)) mode = 0;
    if (targetKind == UNIT_KIND_MONSTER && target->smCharInfo.unitSubtype == UNIT_SUBTYPE_SUMMONED &&
        !bForceAttack) {
        mode = 0;
        noAttack = true;
    }
    if (skill) {
        const bool friendly = IsFriendlySkill(skill->dwCode);
        if (skill->dwCode == SKILL_LIFTS_NO_ATTACK) noAttack = false;
        if ((targetKind == UNIT_KIND_MONSTER && !noAttack) ||
            (targetKind == UNIT_KIND_PLAYER && bForceAttack) || friendly) {
            if (const int range = GetSkillRange(skill, reach, mode)) reach = range;
            mode = 0;
        }
    }
    const bool inFlight = player->projectileState == 1;

    if (inFlight || player->TryAttackPoint(target->pX, target->pY, target->pZ, reach, mode) != 1 ||
        MotionOf(player) == MOTION_SHOOT) {
        if (!target->inUse || MotionOf(target) == MOTION_DYING) {
            lpTargetChar = nullptr;
            bTargetAction = 0;
            bHoldAttack = 0;
            player->movingFlag = 0;
        }
        return;
    }

    MarkReachedTarget(target);
    player->actionTarget = target;
    player->expWorth = 0;
    player->attackResult = 0;
    if (noAttack || (targetKind == UNIT_KIND_PLAYER && inTown)) {
        player->attackResult = -1;
    } else if (!UseTargetSkill(skill, target)) {
        bool sent = false;
        int damage = 0;
        if (targetKind == UNIT_KIND_PLAYER && mode == 0) {
            sent = true;
            damage = 1;
        } else if (ranged) {
            if (player->HasLineToTarget(target) == 1) {
                // A shot along a clear line counts as sent whatever the sender made of it: a miss
                // is not a failed attack.
                damage = SendSingleAttack(target, 0, 0, 0, 0, player->motionEvent, 1);
                sent = true;
            } else {
                // No line to shoot along: stand still rather than shoot into the wall.
                player->attackResult = -1;
                player->SetMotion(MOTION_STAND);
                sent = true;
                damage = 1;
            }
        } else {
            int flags = 0;
            if (targetKind == UNIT_KIND_NPC) {
                flags = NpcTalkFlags();
                if (dwNpcEventTime <= dwPlayTime && target->smCharInfo.npcEventCode) {
                    RunNpcEvent(target->smCharInfo.npcEventCode, player->smCharInfo.level,
                                player->smCharInfo.classCode);
                    dwNpcEventTime = dwPlayTime + PLAY_NPC_EVENT_GAP;
                }
            }
            damage = SendSingleAttack(target, 0, 0, 0, flags, player->motionEvent, 1);
            sent = damage != 0;
        }
        const int strikeKind = player->areaStrikeState, strikeLevel = player->areaStrikeLevel;
        if (sent && strikeKind >= 3 && strikeKind <= 5 && strikeLevel >= 1 && strikeLevel <= 10 &&
            player->attackResult >= 0) {
            SelectAreaTargets(target->pX, target->pY, target->pZ, AREA_STRIKE_RADIUS, 1);
            SendAreaAttack(target->pX, target->pY, target->pZ, nullptr, 0, 0, 0, 0,
                           strikeLevel * 256 + AREA_STRIKE_CODE);
        }
        if (skill || sent)
            SetHitExpValue(target, damage);
        else
            player->attackResult = -1;
    }
    FinishTargetAction(player, target);
}

// The pickup's refusals: an item the other sex wears (with its message) or gold past the limit.
bool IsPickupRefused(const DropItem* item, int classCode) {
    for (uint32_t code : FemaleOnlyItems)
        if (item->itemCode == code && !IsFemaleClass(classCode)) {
            MessageBoxWindow::ShowMessage(MESSAGE_MALE_CANNOT_USE);
            return true;
        }
    for (uint32_t code : MaleOnlyItems)
        if (item->itemCode == code && IsFemaleClass(classCode)) {
            MessageBoxWindow::ShowMessage(MESSAGE_FEMALE_CANNOT_USE);
            return true;
        }
    return item->itemCode == ITEM_GOLD && CheckGoldLimit(ParseGoldText(item->name)) != 1;
}

void StepItemTarget(smUNIT* player) {
    DropItem* item = lpTargetItem;
    if (player->TryAttackPoint(item->x, item->y, item->z, PLAY_PICKUP_REACH, 0) == 1) {
        unsigned char request[PICK_UP_REQUEST_SIZE];
        BuildPickupRequest(item, request);
        // While an earlier pickup's item is still arriving, nothing more is asked for.
        if (IsPickupIdle() && !IsPickupRefused(item, player->smCharInfo.classCode))
            if (smCONNECTION* link = GetConnectionByType(item->linkKind))
                LinkSend(link, request, PICK_UP_REQUEST_SIZE, 1);
        bTargetAction = 0;
        lpTargetItem = nullptr;
        player->movingFlag = 0;
        LeftButtonHeld = 0;
        return;
    }
    if (!item->inUse) {
        lpTargetItem = nullptr;
        bTargetAction = 0;
        player->movingFlag = 0;
    }
}

// A stunned or held player drops what it was doing and stops walking.
void StepDisabledPlayer(smUNIT* player) {
    if (!player->disableSteps[0] && !player->disableSteps[1]) return;
    const auto stop = [player] {
        ClearPlayerTarget();
        player->movingFlag = 0;
        LeftButtonHeld = RightButtonHeld = MiddleButtonHeld = 0;
    };
    if (bTargetAction) stop();
    const int motion = MotionOf(player);
    if (motion == MOTION_WALK || motion == MOTION_RUN) {
        player->SetMotion(MOTION_STAND);
        stop();
    }
    player->queuedMotionState = 0;
    player->queuedSkill = 0;
}

// Mend: a walk no button holds (a double click's, or one the player let go of) that no stage takes
// any further (the field's edge, a wall) ran on in place for good: the player stood at the edge of
// the world, walking, until the next click. Such a walk ends where it stops; one the button holds
// goes on, as the pointer may steer it free.
void StopWalkThatCannotGoOn(smUNIT* player, int fromX, int fromZ) {
    const int motion = MotionOf(player);
    if (!player->movingFlag || LeftButtonHeld || RightButtonHeld || bTargetAction) return;
    if ((motion != MOTION_WALK && motion != MOTION_RUN) || player->pX != fromX || player->pZ != fromZ) return;
    player->movingFlag = 0;
    player->forcedMove = 0;
}

void StepTargetAction(smUNIT* player) {
    const int motion = MotionOf(player);
    if (!bTargetAction || motion == MOTION_ATTACK || motion == MOTION_SHOOT || motion == MOTION_SKILL) return;
    bSkillRunning = 0;
    if ((dwFaceStep & 31) == 0) {
        const int heading = GetAngleToTarget();
        // Mend: with neither target left the heading is -1, and the player was sent walking along
        // it with an action pending that nothing ended; it keeps its heading and the action ends.
        if (heading >= 0) {
            player->movingFlag = 1;
            player->angleY = heading;
        }
    }
    SkillRecord* const skill = ActingSkill();
    if (lpTargetChar)
        StepCharTarget(player, skill);
    else if (lpTargetItem)
        StepItemTarget(player);
    else
        bTargetAction = 0;
}

} // namespace

int ClearPlayerTarget() {
    TargetSkillHand = 0;
    bTargetAction = 0;
    lpTargetChar = nullptr;
    lpTargetItem = nullptr;
    bAutoAttack = 0;
    return 1;
}

int GetAngleToTarget() {
    if (!PlayerUnit) return -1;
    if (lpTargetChar)
        return smHeadingTo(PlayerUnit->pX >> 8, PlayerUnit->pZ >> 8, lpTargetChar->pX >> 8,
                           lpTargetChar->pZ >> 8);
    if (lpTargetItem)
        return smHeadingTo(PlayerUnit->pX >> 8, PlayerUnit->pZ >> 8, lpTargetItem->x >> 8,
                           lpTargetItem->z >> 8);
    return -1;
}

int SetHitExpValue(smUNIT* unit, int damage) {
    if (!damage || !unit || !PlayerUnit) return 0;
    const smUNITINFO& info = unit->smCharInfo;
    if (info.kind != UNIT_KIND_MONSTER || info.unitSubtype == UNIT_SUBTYPE_SUMMONED || info.life <= 0 ||
        info.lifeMax <= 0)
        return 0;
    int share = damage * 256 / info.lifeMax;
    if (share > 256) share = 256;
    int worth = static_cast<int>((static_cast<int64_t>(share) * info.expLow) >> 8) / 10;
    if (worth < 1) worth = 1;
    PlayerUnit->expWorth = worth;
    return worth;
}

int IsPlayerInTown() {
    const sFIELD* field = PlayerField();
    return field && field->FieldType == FIELD_TYPE_TOWN;
}

int GetWeatherForMinute(int m) {
    if (m < 513 || m > 931) return 0;
    if (m <= 572 || m >= 872) return 1;
    return 2;
}

int BuildPickupRequest(const DropItem* item, void* buffer) {
    const sPICK_UP_REQUEST request = MakePickUpRequest(item->x, item->y, item->z, item->value1);
    std::memcpy(buffer, &request, sizeof request);
    return PICK_UP_REQUEST_SIZE;
}

int ParseGoldText(const char* text) {
    // Mend: the server's text was read without a bound, so a long run of digits overflowed the
    // amount; the reading stops at the largest amount an int holds.
    int amount = 0;
    for (; text && *text >= '0' && *text <= '9'; ++text) {
        if (amount > (0x7FFFFFFF - 9) / 10) break;
        amount = amount * 10 + (*text - '0');
    }
    return amount;
}

int GamePlayMain() {
    smUNIT* player = PlayerUnit;
    if (!player) return 1;
    dwPlayTime = GameClock;
    const int fromX = player->pX, fromZ = player->pZ;
    player->Main();
    StopWalkThatCannotGoOn(player, fromX, fromZ);
    UpdatePortraitChar();
    bForceAttack = KeyDownTable[KEY_CONTROL] ? 1 : 0;
    StepDisabledPlayer(player);
    StepTargetAction(player);
    ++dwFaceStep;

    for (smUNIT& unit : OtherUnits) {
        if (!unit.inUse) continue;
        unit.Main();
        if (unit.streamValue && MotionOf(&unit) == MOTION_ATTACK && MotionOf(player) != MOTION_HIT_BACK)
            player->SetMotion(MOTION_HIT_BACK);
    }

    StepMiniMapRange();
    StepGlowSprites();
    StepFadingLights();
    SoundStep();
    RunEventArena();

    ++dwPlayStep;
    CheckBorderLinks(player->pX, 0, player->pZ);
    RunPlayTimers(player);

    // The party window reads the mouse in the 800 x 600 interface layout it is drawn in.
    MapMouseToInterface(&MousePosX, &MousePosY, 4);
    RunPartyWindowSteps();
    MapMouseToInterface(&MousePosX, &MousePosY, 0);

    if (sFIELD* field = PlayerField()) field->CheckGates(player->pX, player->pY, player->pZ);
    if (AttackLockSteps > 0) --AttackLockSteps;
    RunDelayedEvents();
    if (PendingRecoveryDueTime && dwPlayTime >= PendingRecoveryDueTime) ApplyPendingRecovery();
    ReportOpenWindows();
    return 1;
}
