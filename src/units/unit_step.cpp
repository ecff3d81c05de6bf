// The client's share of a unit's logic step (1/70 s): the own character's walking, running and
// motions, the playback of a network unit's position ring, and what a projectile's impact shows.
#include "units/unit.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/random_range.h"
#include "clan/clan_services.h"
#include "clan/clan_windows.h"
#include "effects/master/effect_master.h"
#include "effects/master/effect_particles.h"
#include "effects/objects/effect_services.h"
#include "effects/starters/monster_starters.h"
#include "engine/camera_state.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "interface/interface_states.h"
#include "items/inventory_helpers.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/net_services.h"
#include "messages/progress_senders.h"
#include "messages/request_senders.h"
#include "messages/timed_items.h"
#include "messages/unit_finders.h"
#include "protocol/trade_messages.h"
#include "skills/running_skills.h"
#include "skills/skill_tables.h"
#include "skills/skill_use.h"
#include "skills/skill_values.h"
#include "gamedata/clan_code.h"
#include "sound/game_sound.h"
#include "units/model_cache.h"
#include "units/own_step.h"
#include "units/player_skill_state.h"
#include "units/unit_client_steps.h"
#include "world/char_near.h"
#include "world/equip_models.h"
#include "world/experience.h"
#include "world/field_record.h"
#include "world/field_warps.h"
#include "world/play_rules.h"
#include "world/play_state.h"
#include "world/warp_links.h"
#include "world/world_events.h"
#include "world/world_services.h"

#include <algorithm>
#include <cstdlib>

sOWN_STEP_STATE OwnStep = {};

namespace {

constexpr uint32_t FRAME_ADVANCE = 0xFFFF0000u;
constexpr int STAND_DISTANCE = 32; // fine units: a record this near is stood on
constexpr int RUN_DISTANCE = 512;  // fine units: a record this far is run to
constexpr int WALK_FACTOR = 180;   // x / 256 outside towns
constexpr int RUN_FACTOR = 460;    // x / 256
constexpr int REFIND_FLOOR_EVERY = 64;
constexpr int FINE = 256; // fine units per world unit
constexpr int EFFECT_HEIGHT = 48 * FINE;
// The yellow sparks a running vanishing monster sheds are 4 to 8 units wide.
constexpr int RUN_SPARK_SIZE = 4 * FINE;
constexpr int DEAD_REVIVE_STEPS = 700;
constexpr int REVIVE_PROTECTION = 700;
constexpr int ITEM_REVIVE_PROTECTION = 350;
constexpr int WARP_PROTECTION = 700;
constexpr uint32_t RESURRECTION_ITEM = 0x080A0500;
constexpr int REVIVE_EFFECT = 500;
constexpr int WARP_EFFECT = 3500;
constexpr int WARP_SOUND = 0x1000;
constexpr int LEVEL_UP_WARP = 64;
constexpr int CASTLE_FIELD = 33;
constexpr int RAGING_MONSTER = 0x1030;
constexpr int VANISHING_MONSTER = 0x11E0;
constexpr int RAGE_MAX = 100;
constexpr int GLOW_RISE_LIMIT = 160;
constexpr int POISON_DISPLAY_MAX = 100;
constexpr uint32_t CLAN_MARK_RETRY_MS = 60000;

// Items that stop working when their time runs out; their expired flag is kept current.
constexpr uint32_t TimedItemCodes[] = {0x01014300, 0x01014400, 0x01014500, 0x01024300, 0x01024400, 0x01024500,
                                       0x01034300, 0x01034400, 0x01034500, 0x01044300, 0x01044400, 0x01044500,
                                       0x01054300, 0x01054400, 0x01054500, 0x01064300, 0x01064400, 0x01064500,
                                       0x01074400, 0x01074500, 0x01074600, 0x02016200, 0x02016300, 0x02016400,
                                       0x02056200, 0x02056300, 0x02056400};
// Eaten items the server is not told of.
constexpr uint32_t UnreportedEatCodes[] = {0x080C4900, 0x080C4D00, 0x080C4E00,
                                           0x080C5700, 0x080C5F00, 0x080F0200};
// Fields where the water height is kept while walking.
constexpr int WaterFields[] = {0, 1, 18, 19, 24, 26, 30, 33, 34};
// Warp scrolls and the fields they lead to.
struct WarpScroll {
    uint32_t code;
    int field;
};
constexpr WarpScroll WarpScrolls[] = {{0x06010100, 3}, {0x06010200, 9}, {0x06010400, 21}};
constexpr int NoScrollFields[] = {30, 32, 45};
// Monsters whose death starts their own effect.
struct DeathEffect {
    int code;
    int (*start)(smUNIT* monster);
};
constexpr DeathEffect DeathEffects[] = {{0x1510, StartDeadZoneDeath},
                                        {0x1530, StartHyperDeath},
                                        {0x1610, StartMisticSpinelSkill},
                                        {0x18A0, StartDarkMageDeath}};
// Boots that carry their own move speed; the skill that does the same.
constexpr uint32_t MoveSpeedItems[] = {0x02022E00, 0x02022F00, 0x02023000,
                                       0x02023100, 0x02023200, 0x02024200};
constexpr uint32_t MOVE_SPEED_SKILL = 0x06100001;
constexpr int BOOTS_POSITION = 10;
// The two sets of what the body shows: the armour and the costume, by position and model kind.
constexpr int BODY_POSITION = 3, COSTUME_POSITION = 14;
constexpr int BODY_MODEL_KIND = 8, COSTUME_MODEL_KIND = 0x4000;
// Running skills that raise the attack speed by their level's percentage, for their class and
// weapons.
constexpr uint32_t AttackSpeedSkills[] = {0x01100002, 0x02040003, 0x10040003, 0x20020001, 0x50080003};
// A Priestess whose attack motion is made for this staff swings it a little slower.
constexpr int PRIESTESS_CLASS = 8;
constexpr uint32_t PRIESTESS_SLOW_STAFF = 0x01040400;
constexpr int PRIESTESS_SLOWDOWN = 16;
// The castle door's band reaches 0x3000 in front of its line and 0x1000 behind it.
constexpr int DOOR_BAND_FRONT = 0x3000, DOOR_BAND_BACK = 0x1000;
constexpr int SIEGE_RUNNING = 1;
constexpr int COLLECT_COMMAND = 41;
constexpr int COLLECT_HOLD_PERCENT = 95;
constexpr int WATER_RIPPLE_CODE = 60000;
constexpr int RIPPLE_LIFT = FINE / 2;
constexpr int WATER_DEPTH_LIMIT = 32 * FINE;

template <class T, size_t N, class V> bool Listed(const T (&list)[N], V value) {
    return std::find(std::begin(list), std::end(list), static_cast<T>(value)) != std::end(list);
}

const sFIELD* FieldOf(const smUNIT* unit) {
    if (unit->stageSlot < 0 || unit->stageSlot > 1) return nullptr;
    return PlayStagePair.field[unit->stageSlot];
}

int FieldNumberOf(const smUNIT* unit) {
    const sFIELD* field = FieldOf(unit);
    return field ? field->FieldNumber : -1;
}

// A point beside and ahead of the unit in its heading's frame (fine units).
void PointBeside(const smUNIT* unit, int side, int ahead, int* x, int* z) {
    const int h = unit->angleY & ANGLE_MASK;
    const int64_t sn = SinTable[h], cs = CosTable[h];
    *x = unit->pX + static_cast<int>((side * cs + ahead * sn) >> 16);
    *z = unit->pZ + static_cast<int>((ahead * cs - side * sn) >> 16);
}

// An event frame of the current motion passed in the frame advance of this step.
bool EventCrossed(const smUNIT* unit, int event, int advance) {
    if (!unit->motion || event < 0 || event > 3) return false;
    const int at = unit->motion->eventFrame[event];
    const int now = unit->frame - unit->motionStartTick;
    return at && at > now - advance && at <= now;
}

void MarkTimedItems() {
    static_assert(sizeof OwnStep.timedItemExpired == INVENTORY_PAGE_SLOTS);
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        const sITEM& item = InventoryWindow::page1[i];
        if (item.inUse && Listed(TimedItemCodes, item.info.code))
            OwnStep.timedItemExpired[i] = IsTimedItemExpired(&item.info) == 1 ? 1 : 0;
    }
}

void ReviveEffects(smUNIT* unit) {
    StartEffectObject(unit->pX, unit->pY, unit->pZ, REVIVE_EFFECT, 1);
    StartFadingLight(unit->pX, unit->pY, unit->pZ, 100, 100, 100, 0, 200, 10);
    PlayUnitMotionSound(unit);
}

// A warp or a revive elsewhere: the camera jumps to the unit instead of gliding there.
void ResetCameraTo(const smUNIT* unit) {
    EasedCameraPoint = {unit->pX, unit->pY, unit->pZ};
    EasedCameraTarget = EasedCameraPoint;
}

void Revive(smUNIT* unit, int protection) {
    // A model without a get-up motion stands at once rather than lying dead while alive.
    if (unit->smCharInfo.kind == UNIT_KIND_MONSTER || !unit->SetMotion(MOTION_STATE_RESTART))
        unit->SetMotion(MOTION_STATE_STAND);
    ReviveEffects(unit);
    unit->smCharInfo.life = static_cast<int16_t>(unit->smCharInfo.lifeMax / 2);
    unit->movingFlag = 0;
    unit->deadSteps = 0;
    AttackLockSteps = protection;
}

// The level-up style effects of a potion or a warp scroll at the unit, with its light.
void PotionEffects(smUNIT* unit, int kind, int height) {
    const int x = unit->pX, y = unit->pY + height, z = unit->pZ;
    switch (kind) {
    case 1:
        StartEffectObject(x, y, z, 600, 1);
        break;
    case 2:
        StartEffectObject(x, y, z, 700, 1);
        break;
    case 3:
        StartEffectObject(x, y, z, 800, 1);
        break;
    case 4:
        for (int type : {800, 700, 600})
            StartEffectObject(x, y, z, type, 1);
        break;
    case LEVEL_UP_WARP:
        StartEffectObject(x, y, z, WARP_EFFECT, 1);
        PlayEffectSound(WARP_SOUND, x, y, z, 0);
        break;
    default:
        break;
    }
}

void EatFirstFrame(smUNIT* unit) {
    int kind = 0;
    if (!OwnStep.warpScrollCode) {
        const uint32_t code = PlayerUsingItem ? PlayerUsingItem->code : 0;
        if (code && !Listed(UnreportedEatCodes, code))
            if (const sITEMINFO* info = FindInventoryItemByCode(code)) SendItemUsed(info);
        kind = UsePotion();
        switch (kind) {
        case 1:
        case 2:
        case 3:
            unit->levelUpEffect = kind;
            PotionEffects(unit, kind, EFFECT_HEIGHT);
            break;
        case 4:
            unit->levelUpEffect = kind;
            PotionEffects(unit, kind, EFFECT_HEIGHT);
            for (smUNIT& member : OtherUnits)
                if (member.inUse && member.ready && member.partyFlag && member.smCharInfo.life > 0 &&
                    member.onScreen)
                    PotionEffects(&member, kind, EFFECT_HEIGHT);
            break;
        case 5:
            unit->SetMotion(MOTION_STATE_HIT);
            PlayUnitMotionSound(unit);
            break;
        case 7:
            unit->SetMotion(MOTION_STATE_CHEER);
            break;
        default:
            break;
        }
    } else {
        unit->levelUpEffect = LEVEL_UP_WARP;
    }
    StartFadingLight(unit->pX, unit->pY + EFFECT_HEIGHT, unit->pZ, 50, 100, 70, 0, 250, 1);
}

// The field the death-return mode 1 reloads: the event fields send back to their towns.
int ReloadFieldOf(int field) {
    if (field == 30) return 9;
    if (field == 45) return 3;
    return field;
}

// The experience the penalty took, in 1/101 of the current level's span.
int LostExpShare(int64_t before, int64_t after, int level) {
    // Level L starts at row L - 1 of the table.
    const int64_t span = GetLevelExp(level) - GetLevelExp(level - 1);
    if (span <= 0) return 0;
    return static_cast<int>(static_cast<double>(before - after) * 101.0 / static_cast<double>(span));
}

int64_t ExpOf(const smUNIT* unit) {
    return GetCharExp(&unit->smCharInfo);
}

bool OwnsCastle(const smUNIT* unit) {
    const int32_t owner = SiegeWindow::castle.ownerClan;
    return owner && unit->smCharInfo.clanCode && NormalizeClanCode(unit->smCharInfo.clanCode) == owner;
}

// The dying motion has ended: hold it, or carry out the death-return mode chosen.
void EndDying(smUNIT* unit) {
    MessageBoxWindow::CloseAmountBoxes();
    OpenGuideMap(0);
    // The restart menu's buttons are numbered as the return modes: a choice made there is the
    // way back, taken once.
    if (MainBarState.restartChoice >= DEATH_RETURN_IN_PLACE &&
        MainBarState.restartChoice <= DEATH_RETURN_QUIT)
        OwnStep.deathReturnMode = MainBarState.restartChoice;
    MainBarState.restartChoice = 0;
    const int mode = OwnStep.deathReturnMode;
    if (mode == DEATH_RETURN_NONE) {
        unit->frame = unit->motionEndTick - 80;
        return;
    }
    if (mode == DEATH_RETURN_QUIT) {
        unit->smCharInfo.life = 0;
        OwnStep.quitRequested = 1;
        QuitRequested = 1;
        SaveGame();
        OwnStep.deathReturnMode = DEATH_RETURN_NONE;
        unit->frame = unit->motionEndTick - 80;
        return;
    }
    if (mode == DEATH_RETURN_IN_PLACE) {
        LoadFieldAt(ReloadFieldOf(FieldNumberOf(unit)), unit->pX, unit->pZ);
        if (!OwnStep.noPenalty) {
            const int64_t before = ExpOf(unit);
            ApplyDeathPenalty(unit);
            SendDeathReport(DEATH_REPORT_REVIVED, static_cast<int>(unit->serverId),
                            LostExpShare(before, ExpOf(unit), unit->smCharInfo.level));
        }
    } else {
        const sFIELD* field = FieldOf(unit);
        if (field && field->FieldType == FIELD_TYPE_CASTLE && OwnsCastle(unit)) {
            WarpToField(CASTLE_FIELD);
        } else {
            int x = 0, z = 0;
            if (WarpToHomeTown(&x, &z))
                unit->SetPosition(x, unit->pY, z, 0, unit->angleY, 0); // world units already
        }
    }
    unit->Move(0); // the height of the new point, and the stage under it
    ResetCameraTo(unit);
    Revive(unit, REVIVE_PROTECTION);
    OwnStep.deathReturnMode = DEATH_RETURN_NONE;
    if (TradeWindow::isOpen) {
        SendTradeRequest(TradeWindow::partnerId, TRADE_STEP_CANCEL);
        TradeWindow::CancelTrade();
    }
}

// Lying dead on a stage for 10 s revives with the resurrection item in a castle field, or
// without cost when the death costs nothing.
void CountDeadSteps(smUNIT* unit) {
    if (unit->stageSlot < 0) return;
    if (++unit->deadSteps < DEAD_REVIVE_STEPS) return;
    const sFIELD* field = FieldOf(unit);
    const sITEMINFO* item = FindInventoryItemByCode(RESURRECTION_ITEM);
    const bool byItem = item && field && field->FieldType == FIELD_TYPE_CASTLE;
    if (!byItem && !OwnStep.noPenalty) return;
    if (byItem) {
        const sITEMINFO used = *item; // the slot is freed below
        SendItemUsed(&used);
        InventoryWindow::DeleteItem(used.code, used.serial, used.checksum);
    }
    Revive(unit, ITEM_REVIVE_PROTECTION);
}

// The eat motion of a warp scroll ended: off to the scroll's town.
void EndWarpScroll(smUNIT* unit) {
    const int here = FieldNumberOf(unit);
    for (const WarpScroll& scroll : WarpScrolls) {
        if (scroll.code != OwnStep.warpScrollCode || Listed(NoScrollFields, here)) continue;
        SaveGame();
        WarpToField(scroll.field);
        ResetCameraTo(unit);
        StartEffectObject(unit->pX, unit->pY + EFFECT_HEIGHT, unit->pZ, WARP_EFFECT, 1);
        PlayEffectSound(WARP_SOUND, unit->pX, unit->pY, unit->pZ, 0);
        AttackLockSteps = WARP_PROTECTION;
    }
    unit->movingFlag = 0;
    unit->queuedMotionState = 0;
    OwnStep.warpScrollCode = 0;
}

void ApplyPendingHeal(smUNIT* unit) {
    sPENDING_HEAL& heal = OwnStep.heal;
    if (!heal.pending) return;
    smUNITINFO& info = unit->smCharInfo;
    // Mend: added as they came, life, mana and stamina rose past their maxima (a heal on a
    // nearly full character showed more life than it can have). Each stops at its maximum.
    const int life = info.life + std::min(info.lifeMax * 40 / 100, heal.life);
    info.life = static_cast<int16_t>(std::min(life, static_cast<int>(info.lifeMax)));
    info.mana = static_cast<int16_t>(std::min(info.mana + heal.mana, static_cast<int>(info.manaMax)));
    info.stamina =
        static_cast<int16_t>(std::min(info.stamina + heal.stamina, static_cast<int>(info.staminaMax)));
    heal = {};
}

// The glow of a weapon rises while it runs and fades back once negated; nothing glows dead.
void StepGlow(smUNIT* unit, bool dead) {
    if (dead)
        unit->glowCounter = 0;
    else if (unit->glowCounter > 0 && unit->glowCounter < GLOW_RISE_LIMIT)
        ++unit->glowCounter;
    else if (unit->glowCounter < 0)
        ++unit->glowCounter;
}

void StepOwnTimers(smUNIT* unit, bool dead) {
    if (unit->speedStatusSteps > 0 && --unit->speedStatusSteps == 0) unit->glowCounter = -unit->glowCounter;
    for (int32_t& timer : unit->effectTimers)
        if (timer > 0) --timer;
    for (int32_t& timer : unit->stunSteps)
        if (timer > 0) --timer;
    // The bonus timers restart the running-skill timer's stamp as they run out.
    for (int32_t& timer : unit->bonusTimers)
        if (timer > 0 && --timer == 0 && PlayerSkillState.runningTimerStamp)
            PlayerSkillState.runningTimerStamp = GameClock;
    // The stun and hold that keep the character from acting.
    for (int32_t& timer : unit->disableSteps)
        if (timer > 0) --timer;
    StepGlow(unit, dead);
    if (unit->poisonSteps > 0) {
        --unit->poisonSteps;
        if (unit->poisonSteps % 2 == 0 && !dead)
            unit->smCharInfo.life =
                static_cast<int16_t>(std::max(1, unit->smCharInfo.life - std::max(unit->poisonValue, 0)));
        if (unit->poisonCounter >= 0 && unit->poisonCounter < POISON_DISPLAY_MAX) ++unit->poisonCounter;
        if (unit->poisonSteps == 0 && unit->poisonCounter > 0) unit->poisonCounter = -unit->poisonCounter;
    } else if (unit->poisonCounter < 0) {
        ++unit->poisonCounter;
    }
    if (unit->expression) {
        unit->expressionFrame += UNIT_DEFAULT_FRAME_SPEED;
        if (unit->expressionFrame >= unit->expressionEnd) unit->expression = nullptr;
    }
}

// Water over the feet but less than 32 units deep, on a stage.
bool InWater(const smUNIT* unit) {
    const int water = unit->waterHeight;
    return water != UNIT_NO_WATER && FieldOf(unit) && water >= unit->pY &&
           water < unit->pY + WATER_DEPTH_LIMIT;
}

void StartRippleAhead(const smUNIT* unit, int ahead) {
    int x, z;
    PointBeside(unit, 0, ahead, &x, &z);
    StartWaterEffect(x, unit->waterHeight + RIPPLE_LIFT, z, WATER_RIPPLE_CODE);
}

// Footsteps, footprints and ripples of the walking own character.
void StepFeet(smUNIT* unit, int advance) {
    if (!Listed(WaterFields, FieldNumberOf(unit))) unit->waterHeight = UNIT_NO_WATER;
    const sFIELD* field = FieldOf(unit);
    const bool inWater = InWater(unit);
    for (int event = 0; event < 2; ++event) {
        if (!EventCrossed(unit, event, advance)) continue;
        PlayFootstepSound(unit);
        if (inWater) {
            StartRippleAhead(unit, 8 * FINE);
        } else if (field && field->FieldType == FIELD_TYPE_ICE) {
            int x, z;
            PointBeside(unit, event == 0 ? 3 * FINE : -3 * FINE, 5 * FINE, &x, &z);
            unit->AddFootprint(event, GameClock, x - unit->pX, z - unit->pZ);
        }
    }
}

// Ripples around a unit standing or moving in water, faster the busier it is.
void StepRipples(smUNIT* unit, int state) {
    if (!InWater(unit)) return;
    int mask = 63, ahead = 0;
    if (state == MOTION_STATE_ATTACK || state == MOTION_STATE_SKILL) {
        mask = 15;
    } else if (state == MOTION_STATE_RUN) {
        mask = 15;
        ahead = 14 * FINE;
    } else if (state == MOTION_STATE_WALK) {
        mask = 31;
        ahead = 8 * FINE;
    }
    if ((unit->stepCounter & mask) == 0) StartRippleAhead(unit, ahead);
}

// Every 8th running step kicks up dust beside the feet on sand and ruins.
void StepDust(smUNIT* unit) {
    if ((unit->stepCounter & 7) != 0 || OwnStep.effectLevel >= 2) return;
    const sFIELD* field = FieldOf(unit);
    if (!field || field->FieldNumber == 30) return;
    if (field->FieldType != FIELD_TYPE_RUIN && field->FieldType != FIELD_TYPE_DESERT) return;
    int x, z;
    PointBeside(unit, (unit->stepCounter & 8) ? 4 * FINE : -4 * FINE, 0, &x, &z);
    const int size = static_cast<int>((GameClock / 4) % 16) + 10;
    StartDustEffect(x, unit->pY + 12 * FINE, z, size, size, 1100);
}

int SpeedFactor(const smUNIT* unit) {
    if (unit->speedStatusSteps <= 0) return 128;
    const int f = unit->speedStatusFactor;
    return f <= 0 || f > 200 ? 128 : f;
}

int MotionStateOf(const smUNIT* unit) {
    return unit->motion ? unit->motion->stateCode : 0;
}

bool IsRepeating(const smUNIT* unit) {
    return unit->motion && unit->motion->repeat;
}

// The boots of speed and the speed skill give the move speed itself, or 1 once the boots expired.
int MoveSpeedIndex(const smUNIT* unit) {
    const int speed = unit->smCharInfo.moveSpeed;
    const sITEM* boots = WornItem(BOOTS_POSITION);
    const bool speedBoots = boots && Listed(MoveSpeedItems, boots->info.code);
    if (!speedBoots && !CheckRunningSkill(MOVE_SPEED_SKILL)) return std::clamp(speed - 1, 0, 8);
    if (speedBoots && IsTimedItemExpired(&boots->info) == 1) return 1;
    return speed;
}

// The attack speed factor of the information, raised by the first running speed skill made for
// the unit's class and weapon.
int AttackSpeedFactor(const smUNIT* unit) {
    const smUNITINFO& info = unit->smCharInfo;
    int factor = GetMotionSpeedByAttackSpeed(info.attackSpeed + (unit->kind6Weapon ? 16 : 0));
    const uint32_t group = SkillGroupOfClass(info.classCode);
    const uint32_t weaponKind = static_cast<uint32_t>(unit->weaponCode) & 0xFFFF0000u;
    for (const SkillRecord& running : RunningSkillList) {
        if (!running.nInUse || !Listed(AttackSpeedSkills, running.dwCode)) continue;
        if (!group || (running.dwCode & 0xFF000000u) != group) continue;
        const SkillDefinition* def = FindSkillDefinition(running.dwCode);
        if (!def) continue;
        bool fits = !def->dwWeaponKinds[0];
        for (int i = 0; i < SKILL_WEAPON_KINDS && def->dwWeaponKinds[i] && !fits; ++i)
            fits = def->dwWeaponKinds[i] == weaponKind;
        if (!fits) continue;
        return factor + factor * GetSkillValue(running.dwCode, ROLE_ATTACK_SPEED, running.nLevel) / 100;
    }
    return factor;
}

// A Priestess's attack motion made for the slow staff (its first weapon row) plays 16 slower.
bool IsSlowStaffMotion(const smUNIT* unit) {
    if (unit->smCharInfo.classCode != PRIESTESS_CLASS || !unit->motion || unit->motion->weaponCount < 1)
        return false;
    const int row = unit->motion->weapons[0];
    return row < ITEM_DEF_COUNT && ItemDefTable[row].itemCode == PRIESTESS_SLOW_STAFF;
}

// At the end of the motion: loop a repeating one, else hold its last frame.
void HoldOrLoop(smUNIT* unit) {
    if (unit->frame < unit->motionEndTick) return;
    if (IsRepeating(unit))
        unit->frame -= unit->motionEndTick - unit->motionStartTick;
    else
        unit->frame = unit->motionEndTick - 80 > unit->motionStartTick ? unit->motionEndTick - 80
                                                                       : unit->motionStartTick;
}

// What a played-back unit does when its motion changes: sounds, the attack it had pending and the
// effects of reviving and vanishing.
void OnNetworkStateChange(smUNIT* unit, int previous, int eventCode) {
    const int state = MotionStateOf(unit);
    const bool monster = unit->smCharInfo.kind == UNIT_KIND_MONSTER;
    if ((state > 256 && state != MOTION_STATE_SKILL) ||
        (monster && state == MOTION_STATE_STAND && RandomRange(0, 3) == 0))
        PlayUnitMotionSound(unit);
    if ((previous == MOTION_STATE_ATTACK || previous == MOTION_STATE_SKILL) && !unit->strikeDone) {
        // The records may have skipped the hit frame of the motion just left.
        if (unit->motion->eventFrame[0]) {
            unit->ProcessHitFrame(0);
            unit->delayedAttackTime = 0;
        }
        unit->ApplyPendingAttack(0);
    } else if (monster && previous == MOTION_STATE_SKILL) {
        unit->ApplyPendingAttack(0);
    }
    unit->strikeDone = 0;
    // A monster's skill motion starts its cast whatever event its records carry.
    if (monster && unit->savedKind != UNIT_KIND_PLAYER) {
        if (state == MOTION_STATE_SKILL) unit->StartSkillEffect(0, 0, unit->actionTarget, 0, 0, 0);
    } else if (eventCode >= 0) {
        unit->StartSkillEffect(eventCode, 0, unit->actionTarget, 0, 0, 0);
    }
    if (monster && state == MOTION_STATE_ATTACK) unit->StartMonsterAttackEffect();
    if (state == MOTION_STATE_DIE) {
        for (const DeathEffect& d : DeathEffects)
            if (d.code == unit->smCharInfo.monsterCode) d.start(unit);
        unit->motionStepCounter = 0;
    } else if (state == MOTION_STATE_RESTART) {
        ReviveEffects(unit);
    } else if (state == MOTION_STATE_WARP && unit->smCharInfo.monsterCode == VANISHING_MONSTER) {
        StartEffectObject(unit->pX, unit->pY + EFFECT_HEIGHT, unit->pZ, WARP_EFFECT, 1);
        PlayEffectSound(WARP_SOUND, unit->pX, unit->pY, unit->pZ, 0);
        StartFadingLight(unit->pX, unit->pY, unit->pZ, 50, 100, 70, 0, 300, 1);
        PlayUnitMotionSound(unit);
    }
}

// Rage and glow of a played-back unit: they move only while records are played.
void StepPlayedCounters(smUNIT* unit) {
    const int state = MotionStateOf(unit);
    if (unit->smCharInfo.monsterCode == RAGING_MONSTER &&
        (state == MOTION_STATE_ATTACK || state == MOTION_STATE_HIT)) {
        unit->rageCounter[0] = std::min(unit->rageCounter[0] + 2, RAGE_MAX);
    } else {
        for (int32_t& rage : unit->rageCounter)
            rage = std::max(rage - 1, 0);
    }
    StepGlow(unit, state == MOTION_STATE_DIE);
}

// Display values, the smoothed life, timers and the clan mark of a played-back unit, with or
// without records to play.
void StepNetworkCounters(smUNIT* unit) {
    const int state = MotionStateOf(unit);
    smUNITINFO& info = unit->smCharInfo;
    if (info.monsterCode == VANISHING_MONSTER) {
        if (state == MOTION_STATE_RUN && (unit->stepCounter & 1) == 0)
            StartParticleByCode(PARTICLE_YELLOW_SPARK, unit->pX + RandomRange(-24, 24) * FINE,
                                unit->pY + 30 * FINE, unit->pZ, RUN_SPARK_SIZE, PARTICLE_IMAGE_SET_SPARKS, 0);
        if (state == MOTION_STATE_DIE) {
            for (int i = 0; i < 3; ++i)
                --unit->displayColour[i];
        } else if (state == MOTION_STATE_WARP && unit->motionStepCounter > 10) {
            for (int i = 0; i < 3; ++i)
                unit->displayColour[i] -= 8;
            unit->displayColour[3] = std::max(unit->displayColour[3] - 8, -256);
            unit->appearanceFade = -16;
        }
    } else if (info.displayMode == 1 && state == MOTION_STATE_DIE) {
        for (int i = 0; i < 3; ++i)
            --unit->displayColour[i];
    }
    if ((info.monsterCode == 0x1010 || info.monsterCode == 0x2010) && info.level == 60 && info.lifeMax > 0) {
        const int lost = std::clamp(info.lifeMax - info.life, 0, static_cast<int>(info.lifeMax));
        unit->sizeFactor =
            info.monsterCode == 0x1010 ? 120 + 460 * lost / info.lifeMax : 300 + 700 * lost / info.lifeMax;
    }
    if (unit->smoothedLife < info.life)
        ++unit->smoothedLife;
    else if (unit->smoothedLife > info.life)
        --unit->smoothedLife;
    if (unit->statusKind && static_cast<int32_t>(GameClock - unit->statusEndTime) > 0) unit->statusKind = 0;
    for (int i = 0; i < 4; ++i)
        if (unit->effectTimers[i] > 0) --unit->effectTimers[i];
    if (info.clanCode && unit->clanMarkSlot < 0 &&
        GameClock - unit->clanMarkLookupTime > CLAN_MARK_RETRY_MS) {
        unit->clanMarkLookupTime = GameClock;
        unit->clanMarkSlot = GetClanMarkSlot(info.clanCode);
    }
}

// A played-back unit whose vanish motion has ended leaves the table: 1 when it left.
bool LeaveAfterVanish(smUNIT* unit) {
    if (MotionStateOf(unit) != MOTION_STATE_WARP || unit->frame < unit->motionEndTick) return false;
    unit->ReleaseModels();
    return true;
}

void StepNetworkUnit(smUNIT* unit) {
    if (unit->ringIndex == unit->ringWriteIndex) {
        const int state = MotionStateOf(unit);
        if (state != MOTION_STATE_STAND && state != MOTION_STATE_DIE && state != MOTION_STATE_WARP &&
            state != MOTION_STATE_ATTACK && state != MOTION_STATE_SKILL)
            unit->SetMotion(MOTION_STATE_STAND);
        unit->frame += 80;
        if (LeaveAfterVanish(unit)) return;
        if (unit->frame >= unit->motionEndTick) {
            if (state == MOTION_STATE_ATTACK || state == MOTION_STATE_SKILL)
                unit->SetMotion(MOTION_STATE_STAND);
            else
                HoldOrLoop(unit);
        }
        if (unit->streamConnection) unit->RefreshStreamTimer(); // a unit the server relays
        StepNetworkCounters(unit);
        return;
    }
    const smUNIT_RING_RECORD& r = unit->ring[static_cast<uint32_t>(unit->ringIndex) & (UNIT_RING_SIZE - 1)];
    unit->angleX = r.angleX & ANGLE_MASK;
    unit->angleY = r.heading & ANGLE_MASK;
    unit->angleZ = r.angleZ & ANGLE_MASK;
    if (r.motionIndex == 0) {
        const int64_t d = std::llabs(int64_t(r.x) - unit->pX) + std::llabs(int64_t(r.y) - unit->pY) +
                          std::llabs(int64_t(r.z) - unit->pZ);
        const int state = MotionStateOf(unit);
        if (d <= STAND_DISTANCE) {
            if (state != MOTION_STATE_STAND) unit->SetMotion(MOTION_STATE_STAND);
        } else if (state != MOTION_STATE_WALK && state != MOTION_STATE_RUN) {
            if (d < RUN_DISTANCE || !unit->SetMotion(MOTION_STATE_RUN)) unit->SetMotion(MOTION_STATE_WALK);
        }
    }
    unit->pX = r.x;
    unit->pY = r.y;
    unit->pZ = r.z;
    unit->floorHeight = r.y;
    if (r.targetId == 0)
        unit->actionTarget = nullptr;
    else if (!unit->actionTarget || unit->actionTarget->serverId != r.targetId)
        unit->actionTarget = FindUnitById(static_cast<int>(r.targetId));

    if (r.frameWord < FRAME_ADVANCE) {
        // A record names a motion of the same model; an index the model lacks is not played.
        // The same motion index of the other definition is another motion.
        // Mend: the first and the last record of every received segment carry an absolute frame
        // word; making the motion current again at each of them cleared its hit count, repeat
        // count and step counter in the middle of the motion, so a monster's multi-hit skill
        // counted its hits from the first again. The motion is made current when it changes.
        const int secondary = (r.frameWord >> 24) && unit->hasSecondary ? 1 : 0;
        if (r.motionIndex != 0 &&
            (r.motionIndex != unit->motionIndex || !unit->motion || secondary != unit->secondaryActive)) {
            unit->secondaryActive = secondary;
            unit->SetMotionIndex(r.motionIndex, unit->hasSecondary);
        }
        unit->frame = static_cast<int>(r.frameWord & 0xFFFFFF);
    } else {
        unit->frame += static_cast<int>(r.frameWord & 0xFFFF);
    }
    const int advance = r.frameWord < FRAME_ADVANCE ? 0 : static_cast<int>(r.frameWord & 0xFFFF);
    if (MotionStateOf(unit) != unit->lastMotionState)
        OnNetworkStateChange(unit, unit->lastMotionState, r.eventCode);
    unit->motionEvent = r.eventCode;
    unit->ringEventCode = r.eventCode;
    const int state = MotionStateOf(unit);
    // Mend: a window of 80 ticks missed the event frames of records that advance further in a
    // step (segments play up to 4,095 ticks a step), so such units walked without a sound. The
    // window is the step's advance, and at least 80.
    if (unit->smCharInfo.kind != UNIT_KIND_PLAYER &&
        (state == MOTION_STATE_WALK || state == MOTION_STATE_RUN) &&
        (EventCrossed(unit, 0, std::max(advance, 80)) || EventCrossed(unit, 1, std::max(advance, 80))))
        PlayUnitMotionSound(unit);
    if (state == MOTION_STATE_EAT && EventCrossed(unit, 0, std::max(advance, 80))) {
        const int height = unit->smCharInfo.kind == UNIT_KIND_PLAYER ? EFFECT_HEIGHT : unit->height;
        PotionEffects(unit, unit->levelUpEffect, height);
        if (unit->levelUpEffect >= 1 && unit->levelUpEffect <= 4)
            PlayInterfaceSound(20, GetDistanceVolume(unit->pX, unit->pY, unit->pZ));
        StartFadingLight(unit->pX, unit->pY + height, unit->pZ, 50, 100, 70, 0, 250, 1);
    }
    unit->frameSpeed = UNIT_DEFAULT_FRAME_SPEED;
    unit->ProcessHitFrame(0);
    if (unit->frame < unit->motionStartTick) unit->frame = unit->motionStartTick;
    if (LeaveAfterVanish(unit)) return;
    if (unit->frame >= unit->motionEndTick) HoldOrLoop(unit);
    unit->skillStrike = 0;
    if (unit->smCharInfo.kind == UNIT_KIND_PLAYER) TakeRecordEquipment(unit, r);
    ++unit->ringIndex;
    StepPlayedCounters(unit);
    if (unit->ringIndex % REFIND_FLOOR_EVERY == 0 && unit->smCharInfo.kind != UNIT_KIND_MONSTER)
        unit->FindStageSlot();
    if (unit->delayedAttackTime && static_cast<int32_t>(GameClock - unit->delayedAttackTime) >= 0) {
        unit->delayedAttackTime = 0;
        unit->ApplyPendingAttack(1);
    }
    unit->lastMotionState = MotionStateOf(unit);
    unit->ready = 1;
    StepNetworkCounters(unit);
}

// Shows the other set of body and costume: the worn item of the set now shown, or none.
void SwapShownSet() {
    OwnStep.weaponSetSwap = 0;
    OwnStep.weaponSet ^= 1;
    const bool costume = OwnStep.weaponSet != 0;
    const int kind = costume ? COSTUME_MODEL_KIND : BODY_MODEL_KIND;
    if (const sITEM* worn = WornItem(costume ? COSTUME_POSITION : BODY_POSITION))
        SetEquipModel(static_cast<int>(worn->info.code), kind, 1);
    else
        SetEquipModel(0, kind, 0);
}

// On the castle field the standing door holds everyone back during a siege, and outside a siege
// only the owners' clan walks below the castle line.
bool BlockedAtCastle(const smUNIT* unit, int oldX, int oldZ) {
    if (FieldNumberOf(unit) != CASTLE_FIELD || (unit->pX == oldX && unit->pZ == oldZ)) return false;
    const sCASTLE_PLACE& place = SiegeWindow::place;
    int doorZ = 0;
    const bool inBand = unit->pZ > place.doorZ - DOOR_BAND_FRONT && unit->pZ < place.doorZ + DOOR_BAND_BACK &&
                        unit->pX > place.doorX[0] && unit->pX < place.doorX[1];
    if (inBand) return SiegeWindow::castle.state == SIEGE_RUNNING && IsCastleDoorStanding(&doorZ) != 0;
    if (!place.lineZ || unit->pZ >= place.lineZ || SiegeWindow::castle.state == SIEGE_RUNNING) return false;
    // The owners' clan by its number: with no owner (0) a character of no clan (0) walks on too.
    return NormalizeClanCode(unit->smCharInfo.clanCode) != SiegeWindow::castle.ownerClan;
}

// The collect motion ended: reported to the server (no collection event counts it here).
void EndCollect(smUNIT* unit) {
    unit->collectAction = 0;
    ++OwnStep.collectCount;
    SendGameCommand(COLLECT_COMMAND, static_cast<int>(unit->serverId), 0, 0);
}

void StepOwnCharacter(smUNIT* unit) {
    const int state = MotionStateOf(unit);
    const bool speedRuns = unit->speedStatusSteps > 0;
    const int speedFactor = SpeedFactor(unit);
    if (state >= 1 && state <= 255) {
        if (OwnStep.pageSwap) {
            InventoryWindow::SwapPage(OwnStep.pageSwap);
            OwnStep.pageSwap = 0;
        }
        if (OwnStep.weaponSetSwap) SwapShownSet();
        if (unit->smCharInfo.life == 0) unit->smCharInfo.life = unit->smCharInfo.lifeMax / 2;
        if (unit->movingFlag) {
            unit->walkSpeed = (MoveSpeedIndex(unit) + 25) * 10;
            if (speedRuns) unit->walkSpeed = unit->walkSpeed * speedFactor / 256;
            if (unit->remainingWalkSteps > 0 && --unit->remainingWalkSteps == 0) unit->movingFlag = 0;
            if (unit->projectileState == 0) unit->actionTarget = nullptr;
            if (!unit->headModel || unit->smCharInfo.weightLimit < unit->smCharInfo.weight) unit->runFlag = 0;
            const bool run = unit->runFlag && unit->projectileState == 0 && unit->smCharInfo.stamina != 0;
            const int oldX = unit->pX, oldZ = unit->pZ;
            // Mend: the free mark lets only turned moves through that end clear of characters. When
            // a character comes to stand within reach of the unit (both entered at one start point)
            // no such move exists, the unit never moves and the mark, cleared only by a move, holds
            // for good: the player cannot walk. Within someone's reach the walk goes straight, and
            // the bump below lets the unit, already touching, walk out.
            if (unit->freeOfUnits && FindCharNear(unit->pX, unit->pY, unit->pZ)) unit->freeOfUnits = 0;
            if (run) {
                if (state != MOTION_STATE_FALL && state != MOTION_STATE_RUN)
                    unit->SetMotion(MOTION_STATE_RUN);
                unit->Move(unit->walkSpeed * RUN_FACTOR / 256);
                StepDust(unit);
            } else {
                if (state != MOTION_STATE_FALL && state != MOTION_STATE_WALK)
                    unit->SetMotion(MOTION_STATE_WALK);
                const bool town = unit->stageFieldType == FIELD_TYPE_TOWN;
                unit->Move(town ? unit->walkSpeed : unit->walkSpeed * WALK_FACTOR / 256);
            }
            OwnStep.lastMoveTime = GameClock;
            // Another character in the way: step back once, then stand against it.
            if (unit->pX != oldX || unit->pZ != oldZ || unit->touchingUnit) {
                smUNIT* touched = FindCharNear(unit->pX, unit->pY, unit->pZ);
                if (!touched) {
                    unit->touchingUnit = 0;
                    // Mend: the free mark makes every move one of the two turned ones, about 68
                    // degrees off the heading at half the pace; left set after the character was
                    // passed, every later walk went that far astray, for good. It holds only until
                    // the unit has walked clear.
                    unit->freeOfUnits = 0;
                } else if (!unit->touchingUnit) {
                    unit->pX = oldX;
                    unit->pZ = oldZ;
                    if (OwnStep.portraitFollowsTouched && touched->smCharInfo.kind == UNIT_KIND_PLAYER)
                        SetPortraitChar(touched);
                    unit->touchingUnit = FindCharNear(unit->pX, unit->pY, unit->pZ) ? 1 : 0;
                    unit->freeOfUnits = !unit->touchingUnit;
                }
            }
            // The arena value would keep the character inside an arena's rectangle, but nothing
            // gives that rectangle's bounds, so it keeps no one in.
            if (BlockedAtCastle(unit, oldX, oldZ)) {
                unit->pX = oldX;
                unit->pZ = oldZ;
            }
            if (unit->pX == oldX && unit->pZ == oldZ && OwnStep.walkOneStep) {
                unit->movingFlag = 0;
                OwnStep.walkOneStep = 0;
            }
            unit->frameSpeed = unit->walkSpeed < 351 ? unit->walkSpeed * 80 / 300 : 93;
        } else {
            if (state != MOTION_STATE_FALL && state != MOTION_STATE_STAND)
                unit->SetMotion(MOTION_STATE_STAND);
            if (unit->floorHeight < unit->pY) unit->Move(0);
            unit->frameSpeed = UNIT_DEFAULT_FRAME_SPEED;
            if (unit->motionStepCounter == 0 && FindCharNear(unit->pX, unit->pY, unit->pZ))
                unit->touchingUnit = 1;
        }
    }
    const int now = MotionStateOf(unit);
    if (now == MOTION_STATE_ATTACK || now == MOTION_STATE_SKILL)
        unit->frameSpeed =
            unit->motionRepeatCount > 0 && unit->motionRepeatSpeed
                ? unit->motionRepeatSpeed
                : unit->attackSpeedFactor * 80 / 256 - (IsSlowStaffMotion(unit) ? PRIESTESS_SLOWDOWN : 0);
    else if (now == MOTION_STATE_HIT || now == MOTION_STATE_EAT)
        unit->frameSpeed = 92;
    if (speedRuns && (now == MOTION_STATE_ATTACK || now == MOTION_STATE_SKILL || now == MOTION_STATE_HIT ||
                      now == MOTION_STATE_EAT))
        unit->frameSpeed = unit->frameSpeed * speedFactor / 256;

    const bool dead = now == MOTION_STATE_DIE;
    StepOwnTimers(unit, dead);

    unit->frame += unit->frameSpeed;
    // A collection holds the eat motion: each step gives back 95 % of its advance, so it plays at
    // 5 % speed and its first event frame is passed once.
    int eatAdvance = unit->frameSpeed;
    if (now == MOTION_STATE_EAT && unit->collectAction) {
        const int before = unit->frame;
        unit->PullBackFrame(COLLECT_HOLD_PERCENT);
        eatAdvance -= before - unit->frame;
    }
    unit->ProcessHitFrame(0);
    if (unit->movingFlag) StepFeet(unit, unit->frameSpeed);
    if (now == MOTION_STATE_EAT && EventCrossed(unit, 0, eatAdvance)) EatFirstFrame(unit);
    if (dead) CountDeadSteps(unit);

    // The eat motion's effects and a revive may have changed the motion.
    const int ending = MotionStateOf(unit);
    if (unit->frame >= unit->motionEndTick) {
        if (unit->collectAction) EndCollect(unit);
        if (ending == MOTION_STATE_DIE) {
            EndDying(unit);
        } else {
            // The repeat count is the plays left.
            if (unit->motionRepeatCount > 0) --unit->motionRepeatCount;
            if (ending == MOTION_STATE_CHEER) SendClanTimeStamp();
            if (ending == MOTION_STATE_EAT && OwnStep.warpScrollCode) EndWarpScroll(unit);
            ApplyPendingHeal(unit);
            // A page swap asked for during an action waits until its plays are over.
            if (OwnStep.pageSwap && unit->motionRepeatCount <= 0) {
                InventoryWindow::SwapPage(OwnStep.pageSwap);
                OwnStep.pageSwap = 0;
            }
            if (ending == MOTION_STATE_SKILL && unit->motionEvent) unit->SendSkillAreaStrike();
            const bool attack = ending == MOTION_STATE_ATTACK || ending == MOTION_STATE_SKILL;
            const bool nextHit = attack && unit->motionEvent && unit->motionRepeatCount > 0;
            if (nextHit) {
                // A skill motion with plays left restarts with the skill's next hit.
                unit->frame = unit->motionStartTick;
                PlayerSkillHitFrame(unit->motionEvent, unit);
            } else {
                if ((attack || ending == MOTION_STATE_EAT || ending == MOTION_STATE_HIT) &&
                    !unit->queuedMotionState && lpTargetChar && lpTargetChar == unit->actionTarget) {
                    // The player target is cleared whole: a pending-action flag left set with no
                    // target would outlive the unit it was for.
                    ClearPlayerTarget();
                    unit->movingFlag = 0;
                }
                if (unit->movingFlag && LeftButtonHeld) unit->angleY = GetClickDirection();
            }
            if (nextHit) {
                // restarted above
            } else if (IsRepeating(unit)) {
                unit->frame -= unit->motionEndTick - unit->motionStartTick;
            } else if (unit->motionRepeatCount <= 0) {
                const int queued = unit->queuedMotionState;
                unit->queuedMotionState = 0;
                if (!queued || !unit->SetMotion(queued)) unit->SetMotion(MOTION_STATE_STAND);
            }
            unit->attackSpeedFactor = AttackSpeedFactor(unit);
        }
    }
    for (int32_t& counter : unit->controllerCounters)
        if (counter > 0) --counter;
    if (unit->statusKind && static_cast<int32_t>(GameClock - unit->statusEndTime) > 0) unit->statusKind = 0;
    unit->ringEventCode = static_cast<int16_t>(unit->motionEvent);
    StepRipples(unit, MotionStateOf(unit));
    unit->RecordRingEntry();
}

// What a projectile's impact shows and sounds like at (x, y, z), by the shooter's shot.
void ShowProjectileImpact(const smUNIT* unit, int x, int y, int z) {
    const int volume = GetDistanceVolume(x, y, z);
    if (unit->projectileKind == 27) {
        StartSkillEffectObject(x, y, z, 0, 0, 0, unit->projectileKind, 0);
        StartFadingLight(x, y, z, 100, 100, 100, 0, 400, 10);
        PlayCommonSound(16, volume);
    } else if (unit->statusKind >= 3 && unit->statusKind <= 5) {
        static constexpr int Colours[3][3] = {{100, 0, 0}, {0, 0, 100}, {0, 0, 100}};
        static constexpr int Sounds[3] = {10275, 10273, 10277};
        static constexpr int (*Hits[3])(int, int, int) = {StartFireHit1, StartIceHit1, StartLightHit1};
        Hits[unit->statusKind - 3](x, y, z);
        const int* c = Colours[unit->statusKind - 3];
        StartFadingLight(x, y, z, c[0], c[1], c[2], 0, 400, 10);
        PlayEffectSound(Sounds[unit->statusKind - 3], x, y, z, 0);
    } else {
        const bool critical = unit->criticalValue > 0;
        StartEffectObject(x, y, z, critical ? 200 : 100, 1);
        const int light = critical ? 100 : 40;
        StartFadingLight(x, y, z, light, light, light, 0, 400, 10);
        PlayCommonSound(16, volume);
    }
    PlayCommonSound(14, volume);
    if (unit->weaponEffectKind && static_cast<int32_t>(unit->weaponEffectEnd - GameClock) > 0)
        StartSkillEffectObject(x, y, z, 0, 0, 0, unit->weaponEffectKind, 0);
}

// A player's projectile carries the glow of the weapon in hand: a light of its glow colour that
// lasts the one step.
void ShowProjectileGlow(const smUNIT* unit, int x, int y, int z) {
    const smUNIT_HAND& hand = unit->leftHand.itemCode && unit->leftHand.itemCode == unit->weaponCode
                                  ? unit->leftHand
                                  : unit->rightHand;
    const int32_t* glow = hand.glow;
    StartFadingLight(x, y, z, glow[0], glow[1], glow[2], glow[3], 255, 1500);
}

// Every program with the client's own character and network units steps them here.
struct ClientStepsRegistrar {
    ClientStepsRegistrar() {
        UnitClientSteps.markTimedItems = MarkTimedItems;
        UnitClientSteps.stepOwn = StepOwnCharacter;
        UnitClientSteps.stepNetwork = StepNetworkUnit;
        UnitClientSteps.projectileImpact = ShowProjectileImpact;
        UnitClientSteps.projectileGlow = ShowProjectileGlow;
        UnitClientSteps.landingDust = [](int x, int y, int z, int width, int height, int code) {
            StartDustEffect(x, y, z, width, height, code);
        };
        UnitClientSteps.castleDoorStanding = IsCastleDoorStanding;
    }
} TheClientStepsRegistrar;

} // namespace
