// The unit messages of a unit: its information, the short form of it, and the position streams
// that refill the ring a network unit plays back, with the status sub-records they carry; and the
// stream the own character sends.
#include "units/unit.h"

#include "base/game_log.h"
#include "base/logger.h"
#include "base/process_globals.h"
#include "base/sound_hooks.h"
#include "engine/engine_math.h"
#include "engine/stage.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "items/inventory.h"
#include "items/item_table.h"
#include "net/message_codes.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "net/send_path.h"
#include "gamedata/clan_code.h"
#include "skills/running_skills.h"
#include "units/model_cache.h"
#include "units/player_skill_state.h"
#include "units/unit_game_hooks.h"
#include "units/unit_messages.h"
#include "units/unit_show_hooks.h"
#include "world/castle_siege.h"
#include "world/field_record.h"
#include "world/stage_pair.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr int CASTLE_SIEGE_FIELD = 33;
constexpr uint32_t PLAYER_ATTACK_KIND = 128; // the attack-kind word of a player's hit

constexpr uint32_t FRAME_ADVANCE = 0xFFFF0000u; // frame words from here advance the frame
constexpr int DEFAULT_ADVANCE = 80;
constexpr int SEGMENT_ADVANCE_MIN = 20;
constexpr int SEGMENT_ADVANCE_MAX = 4095;
constexpr int JUMP_LIMIT2 = 12100; // 110 units: nearer positions are walked over 64 entries
constexpr int POSITION_STEPS = 64;
constexpr uint32_t INFO_REQUEST_GAP_MS = 1000;
constexpr int APPEARANCE_UNKNOWN = 255;
constexpr int STREAM_SUB_MAX = 40;
constexpr int CLASS_UP_GLOW_GRADE_MAX = 20;
constexpr int32_t ELEMENT_RESTART_MS = 6000;
constexpr int LEVEL_UP_SOUND = 7;
constexpr int START_POINT_REACH = 32 * 256;
constexpr int START_POINT_WALK_STEPS = 100;
constexpr int SPEED_EFFECT_STEPS = 120;
constexpr int KEEP_TIMER_STEPS = 350;
constexpr int SIZE_FACTOR_LIMIT = 4096;
constexpr int CASTLE_PLAYER_KIND = UNIT_KIND_PLAYER;
constexpr uint32_t STREAM_TIMER_BACK_MS = 16;
// Monsters whose information changes show it.
constexpr int ChangingMonsters[] = {0x1330, 0x1970, 0x2170};
// The equipment position of the worn costume.
constexpr int COSTUME_POSITION = 14;
constexpr uint32_t POWER_ENHANCE = 0x01100004;
constexpr uint32_t THIRD_ANIMA = 0x08100004;
constexpr uint32_t HELL_OF_VALHALLA_KEEP = 74;
constexpr uint32_t FORCE_OF_NATURE_KEEP = 76;
constexpr uint32_t KEEP_TIMER_A = 168, KEEP_TIMER_B = 169;
constexpr int THIRD_ANIMA_LAST_SECONDS = 4; // its last seconds are sent as 0, so the effect ends
// Kept effects sent while the own running skill of their own runs: the code sent, the skill.
constexpr std::pair<uint32_t, uint32_t> RunningKeepSkills[] = {
    {43, 0x10020002}, {60, 0x10040003}, {58, 0x50040001}};
// What the sub-records of one stream leave for after them.
struct SubRecordState {
    int32_t previousShopHash; // the unit's shop title hash before the stream
    int32_t previousStun[4];  // the stuns the previous stream carried, steps
    bool glowKept = false, poisonKept = false;
};

smUNIT_RING_RECORD& Slot(smUNIT* unit, int index) {
    return unit->ring[static_cast<uint32_t>(index) & (UNIT_RING_SIZE - 1)];
}

bool IsWalkOrRun(const smUNIT* unit, int motionIndex) {
    const smMODELDEF* def = unit->primaryDef;
    if (!def || motionIndex < 0 || motionIndex >= std::min(def->motionCount, MODEL_MOTION_MAX)) return false;
    const int state = def->motions[motionIndex].stateCode;
    return state == MOTION_STATE_WALK || state == MOTION_STATE_RUN;
}

// The kept-effect timers a stream names run on the unit; every other kept effect is shown.
void ApplyKeepEffect(smUNIT* unit, uint32_t code, int32_t value) {
    if (code == KEEP_TIMER_A)
        unit->effectTimers[2] = KEEP_TIMER_STEPS;
    else if (code == KEEP_TIMER_B)
        unit->effectTimers[3] = KEEP_TIMER_STEPS;
    else
        UnitShowKeptEffect(unit, code, value);
}

// Stores a status sub-record's values on the unit. The effects the records start are drawn by
// the effect code from these values.
void ApplySubRecord(smUNIT* unit, const sUNIT_STREAM_VIEW& stream, int index, SubRecordState* state) {
    const sUNIT_STATUS_RECORD sub = UnitStreamSubAt<sUNIT_STATUS_RECORD>(stream, index);
    const uint32_t code = sub.code;
    const int32_t a = sub.a;
    const int32_t b = sub.b;
    switch (code) {
    case SUB_WEAPON_GLOW: {
        const sWEAPON_GLOW_RECORD glow = UnitStreamSubAt<sWEAPON_GLOW_RECORD>(stream, index);
        bool held = false;
        for (smUNIT_HAND* hand : {&unit->leftHand, &unit->rightHand})
            if (hand->itemCode == glow.itemCode) {
                held = true;
                std::copy(std::begin(glow.glow), std::end(glow.glow), hand->glow);
                std::copy(std::begin(glow.extra), std::end(glow.extra), hand->extra);
            }
        // Up to grade 20 the class-up glow shows for a weapon whose glow flag is set; above, the
        // aging glow of that grade.
        const int grade = glow.extra[1];
        if (held && (grade > CLASS_UP_GLOW_GRADE_MAX || glow.extra[0]))
            UnitShowWeaponGlow(unit, grade, glow.extra[2]);
        break;
    }
    case SUB_STATUS_EFFECT:
        if (a >= 3 && a <= 5) {
            const uint32_t end = GameClock + static_cast<uint32_t>(std::max(b, 0));
            // The same element already showing with about the same end is left running.
            const bool running =
                unit->statusKind == a &&
                std::abs(static_cast<int32_t>(end - unit->statusEndTime)) < ELEMENT_RESTART_MS;
            if (!running) {
                // A state that arrives shows the aura alone: the cast burst belongs to the cast.
                UnitShowElementAura(unit, a, std::max(b, 0) / 1000);
            }
            unit->statusKind = a;
            unit->statusEndTime = GameClock + static_cast<uint32_t>(std::max(b, 0));
            unit->statusValue = UnitStreamSubAt<sSTATUS_EFFECT_RECORD>(stream, index).value;
        }
        break;
    case SUB_STUN:
    case SUB_ABILITY_2:
    case SUB_ABILITY_3:
    case SUB_ABILITY_4: {
        const int style = code == SUB_STUN ? 0 : code == SUB_ABILITY_2 ? 1 : code == SUB_ABILITY_3 ? 2 : 3;
        // Mend: the stars start with the stun, not with each stream that carries it: a set started
        // again while it shows grows longer by the whole stun each time (about once a second).
        if (a > 0 && state->previousStun[style] <= 0 && (style != 0 || unit->smCharInfo.life > 0))
            UnitShowOrbitStars(unit, a / 70, style);
        unit->stunSteps[style] = a;
        break;
    }
    case SUB_EFFECT_VALUE:
        unit->effectValue = a;
        break;
    case SUB_SPEED:
        if (b != 0) {
            unit->effectTimers[0] = unit->effectTimers[1] = SPEED_EFFECT_STEPS;
        } else {
            unit->effectTimers[0] = unit->effectTimers[1] = 0;
            unit->glowCounter = std::max(unit->glowCounter, 1);
            state->glowKept = true;
        }
        break;
    case SUB_POISON:
        state->poisonKept = true;
        if (unit->poisonCounter < 1) unit->poisonCounter = 1;
        break;
    case SUB_ABILITY_VALUE_1:
        unit->abilityValue[0][0] = a;
        unit->abilityValue[0][1] = b;
        break;
    case SUB_ABILITY_VALUE_2:
        unit->abilityValue[1][0] = a;
        unit->abilityValue[1][1] = b;
        break;
    case SUB_SHOP_TITLE:
        unit->shopTitleHash = a;
        if (a != state->previousShopHash) {
            unit->smCharInfo.szName[sizeof unit->smCharInfo.szName - 1] = 0;
            std::snprintf(unit->shopSignText, sizeof unit->shopSignText, "%s :", unit->smCharInfo.szName);
            UnitAskShopSign(unit, a);
        }
        break;
    case SUB_MERIT_STAR:
        // The star's kept effect goes by its sub-record's code.
        UnitShowMeritStar(unit, b ? 1 : 0);
        break;
    case SUB_KEEP_EFFECT:
        ApplyKeepEffect(unit, static_cast<uint32_t>(a), b);
        break;
    case SUB_UNIT_VALUE:
        unit->unitValue = a;
        break;
    case SUB_WEAPON_EFFECT:
        unit->weaponEffectKind = a;
        unit->weaponEffectEnd = GameClock + static_cast<uint32_t>(std::max(b, 0));
        UnitShowWeaponEffect(unit, a);
        break;
    case SUB_PET:
    case SUB_PET_B:
        // The stream counts the kinds from 1; the pets from 0.
        if (a >= 1 && a <= 4) UnitPetTarget(unit, code == SUB_PET ? 0 : 1, a - 1, b);
        break;
    case SUB_UNIT_MARK:
        unit->unitMark = 1;
        break;
    case SUB_SIEGE_VALUES: {
        const sSIEGE_VALUES_RECORD siege = UnitStreamSubAt<sSIEGE_VALUES_RECORD>(stream, index);
        unit->siegeValues[0] = siege.values[0];
        unit->siegeValues[1] = siege.values[1];
        break;
    }
    default:
        break;
    }
}

// The body and head models the information names, when they are files of the game folder.
void QueueInfoModels(smUNIT* unit) {
    const char* head = unit->smCharInfo.headModelFile;
    if (!IsGameFileName(unit->smCharInfo.modelFile) || (head[0] && !IsGameFileName(head))) {
        Logger::Instance()->Log(LOG_ERROR, "Unit %u names a model outside the game folder; not loaded",
                                unit->serverId);
        return;
    }
    if (!unit->loading) QueueUnitModelLoad(unit, unit->smCharInfo.modelFile, head);
}

// After a new information block: its texts terminated, its models asked for, the position taken.
void TakeInfo(smUNIT* unit, int x, int y, int z) {
    smUNITINFO& info = unit->smCharInfo;
    info.szName[sizeof info.szName - 1] = 0;
    info.modelFile[sizeof info.modelFile - 1] = 0;
    info.headModelFile[sizeof info.headModelFile - 1] = 0;
    QueueInfoModels(unit);
    unit->pX = x;
    unit->pY = y;
    unit->pZ = z;
    unit->OnInfoApplied();
    if (info.clanCode) {
        unit->clanMarkSlot = UnitClanMarkSlot(info.clanCode);
        unit->clanMarkLookupTime = GameClock;
        unit->castleOwnerClan =
            KnownSiege.ownerClan && NormalizeClanCode(info.clanCode) == KnownSiege.ownerClan;
    }
    unit->savedKind = 0;
    unit->streamSent = 0;
    unit->lastUpdateTime = GameClock;
}

// The field number of a loaded stage of the pair, -1 when that stage is not loaded.
int StageFieldNumber(int slot) {
    const sFIELD* field = PlayStagePair.field[slot];
    return PlayStagePair.stage[slot] && field ? field->FieldNumber : -1;
}

// In a castle below its line, and in the siege field while the siege runs, players of other clans
// (and without one) are shown as monsters; elsewhere they are shown as what they are.
void ShowForSiege(smUNIT* unit) {
    const smUNIT* own = PlayerUnit;
    const sFIELD* field =
        own && own->stageSlot >= 0 && own->stageSlot <= 1 ? PlayStagePair.field[own->stageSlot] : nullptr;
    const sCASTLE_PLACE& place = KnownCastlePlace;
    const bool belowLine =
        field && field->FieldType == FIELD_TYPE_CASTLE && place.lineZ && own->pZ < place.lineZ;
    const bool siegeField =
        field && field->FieldNumber == CASTLE_SIEGE_FIELD && KnownSiege.state == 1 &&
        (!place.siegeEndTime || static_cast<int32_t>(GameClock - place.siegeEndTime) < 0) && !unit->partyFlag;
    if (belowLine || siegeField) {
        smUNITINFO& info = unit->smCharInfo;
        const bool sameClan = info.clanCode && own->smCharInfo.clanCode &&
                              NormalizeClanCode(info.clanCode) == NormalizeClanCode(own->smCharInfo.clanCode);
        if (info.kind == CASTLE_PLAYER_KIND && !unit->savedKind && !sameClan) {
            info.kind = UNIT_KIND_MONSTER;
            unit->savedKind = CASTLE_PLAYER_KIND;
        }
    } else if (unit->savedKind) {
        unit->smCharInfo.kind = unit->savedKind;
        unit->savedKind = 0;
    }
}

// The wing a costume carries: each family of the body and the second costume line comes in three
// runs of four, one per wing.
uint32_t CostumeWingCode(uint32_t itemCode) {
    struct WingRun {
        uint32_t first, last, wing;
    };
    constexpr WingRun runs[] = {
        {0x02065200, 0x02065500, 0x09010006}, {0x02075200, 0x02075500, 0x09010006},
        {0x02066500, 0x02066800, 0x09010004}, {0x02076500, 0x02076800, 0x09010004},
        {0x02066900, 0x02066C00, 0x09010005}, {0x02076900, 0x02076C00, 0x09010005},
    };
    for (const WingRun& r : runs)
        if (itemCode >= r.first && itemCode <= r.last && (itemCode & 0xFF) == 0) return r.wing;
    return 0;
}

// The wing of the costume the own character wears, 0 none.
uint32_t WornCostumeWing() {
    const sITEM* costume = WornItem(COSTUME_POSITION);
    return costume ? CostumeWingCode(costume->info.code) : 0;
}

// The milliseconds left of a running skill, 0 when it does not run.
int32_t RunningSkillLeftMs(uint32_t code) {
    for (const SkillRecord& r : RunningSkillList)
        if (r.nInUse && r.dwCode == code) {
            const int steps = r.nDurationSec * LOGIC_STEPS_PER_SECOND - r.nElapsedSteps;
            return steps > 0 ? steps * 1000 / LOGIC_STEPS_PER_SECOND : 0;
        }
    return 0;
}

int32_t LeftMs(uint32_t end) {
    const int32_t left = static_cast<int32_t>(end - GameClock);
    return end && left > 0 ? left : 0;
}

// The kept effects the own character shows others, in the order they are sent.
template <class Add> void AppendKeepEffects(const smUNIT* unit, Add& add) {
    sPLAYER_SKILL_STATE& skills = PlayerSkillState;
    if (const int32_t left = LeftMs(skills.forceOfNatureEnd))
        add(SUB_KEEP_EFFECT, FORCE_OF_NATURE_KEEP, left);
    if (const int32_t left = LeftMs(skills.hellOfValhallaEnd))
        add(SUB_KEEP_EFFECT, HELL_OF_VALHALLA_KEEP, left);
    for (const auto& [code, skill] : RunningKeepSkills)
        if (CheckRunningSkill(skill)) add(SUB_KEEP_EFFECT, code, RunningSkillLeftMs(skill));
    if (const int32_t left = LeftMs(skills.migalEnd))
        add(SUB_KEEP_EFFECT, 45, left);
    else
        skills.migalEnd = 0;
    const uint32_t wing = WornCostumeWing();
    add(SUB_KEEP_EFFECT, wing, wing ? 1 : 0);
    if (const int32_t left = LeftMs(skills.midrandaEnd)) add(SUB_KEEP_EFFECT, 0x50080003, left);
    for (uint32_t code : {POWER_ENHANCE, 0x20020001u, 0x20040001u})
        if (CheckRunningSkill(code)) add(SUB_KEEP_EFFECT, code, 1);
    if (unit->smCharInfo.kind != UNIT_KIND_PLAYER && unit->warCryMark) add(SUB_KEEP_EFFECT, 0x20040003, 1);
    for (uint32_t code : {0x20080002u, 0x20100004u})
        if (CheckRunningSkill(code)) add(SUB_KEEP_EFFECT, code, 1);
    if (CheckRunningSkill(THIRD_ANIMA)) {
        const int32_t seconds = RunningSkillLeftMs(THIRD_ANIMA) / 1000;
        add(SUB_KEEP_EFFECT, THIRD_ANIMA, seconds > THIRD_ANIMA_LAST_SECONDS ? seconds : 0);
    }
    if (unit->effectTimers[2] > 0) add(SUB_KEEP_EFFECT, KEEP_TIMER_A, unit->effectTimers[2]);
}

// The own character's running states as status sub-records after the position records (at most
// STREAM_SUB_MAX).
void AppendStatusSubRecords(const smUNIT* unit, UnitStreamWriter& out) {
    auto add = [&](uint32_t code, int32_t a, int32_t b) { out.AddSubRecord(MakeStatusRecord(code, a, b)); };
    for (const smUNIT_HAND* hand : {&unit->leftHand, &unit->rightHand}) {
        if (!hand->model || !hand->itemCode) continue;
        if (!hand->glow[0] && !hand->glow[1] && !hand->glow[2] && !hand->glow[3] && !hand->glow[4]) continue;
        uint8_t extra[3];
        for (int i = 0; i < 3; ++i)
            extra[i] = static_cast<uint8_t>(hand->extra[i]);
        out.AddSubRecord(MakeWeaponGlowRecord(hand->itemCode, hand->glow, extra));
    }
    const int32_t statusLeft = static_cast<int32_t>(unit->statusEndTime - GameClock);
    if (unit->statusKind >= 3 && unit->statusKind <= 5 && statusLeft > 0)
        out.AddSubRecord(MakeStatusEffectRecord(unit->statusKind, statusLeft + 500, unit->statusValue));
    if (unit->smCharInfo.life > 0) {
        const std::pair<uint32_t, int32_t> stars[] = {{SUB_STUN, unit->stunSteps[0]},
                                                      {SUB_ABILITY_4, unit->stunSteps[3]},
                                                      {SUB_ABILITY_2, unit->stunSteps[1]},
                                                      {SUB_ABILITY_3, unit->stunSteps[2]}};
        for (const auto& [code, steps] : stars)
            if (steps > 0) add(code, steps, 0);
        if (unit->effectValue) add(SUB_EFFECT_VALUE, unit->effectValue, 0);
        // A player's speed status shows only with its glow or a factor of its own.
        if (unit->speedStatusSteps > 0 &&
            (unit->smCharInfo.kind != UNIT_KIND_PLAYER || unit->glowCounter || unit->speedStatusFactor))
            add(SUB_SPEED, unit->speedStatusSteps, unit->speedStatusFactor);
        if (unit->poisonSteps > 0) add(SUB_POISON, unit->poisonValue, 0);
        if (unit->unitMark) add(SUB_UNIT_MARK, 0, 0);
        if (unit->abilityValue[0][0] > 0)
            add(SUB_ABILITY_VALUE_1, unit->abilityValue[0][0], unit->abilityValue[0][1]);
        if (unit->abilityValue[1][0] > 0)
            add(SUB_ABILITY_VALUE_2, unit->abilityValue[1][0], unit->abilityValue[1][1]);
    }
    // No event sets the flag that shows the high-level merit star, so the own stream carries none.
    AppendKeepEffects(unit, add);
    if (unit->shopTitleHash) add(SUB_SHOP_TITLE, unit->shopTitleHash, 0);
    const int32_t weaponLeft = static_cast<int32_t>(unit->weaponEffectEnd - GameClock);
    if (unit->weaponEffectKind && weaponLeft > 0) add(SUB_WEAPON_EFFECT, unit->weaponEffectKind, weaponLeft);
    // The own pets with the unit they last shot at, sent once.
    int32_t petTarget = 0;
    if (const int kind = UnitOwnPet(0, &petTarget)) add(SUB_PET, kind, petTarget);
    if (const int kind = UnitOwnPet(1, &petTarget)) add(SUB_PET_B, kind, petTarget);
    if (unit->unitValue) add(SUB_UNIT_VALUE, unit->unitValue, 0);
    if (unit->effectTimers[3] > 0) add(SUB_KEEP_EFFECT, KEEP_TIMER_B, unit->effectTimers[3]);
    if (unit->stageFieldType == FIELD_TYPE_CASTLE && (unit->siegeValues[0] || unit->siegeValues[1]))
        out.AddSubRecord(MakeSiegeValuesRecord(unit->siegeValues[0], unit->siegeValues[1]));
}

// The standing look some monsters and units of display mode 1 have: their translucency, the fade
// flag that draws them in the translucent pass, and the status tint (blue, green, red, alpha)
// that the drawing adds.
void SetMonsterLook(smUNIT* unit) {
    const smUNITINFO& info = unit->smCharInfo;
    int32_t* tint = unit->displayColour;
    switch (info.monsterCode) {
    case 0x11B0:
        unit->translucency = -180;
        break;
    case 0x1390:
        unit->translucency = -80;
        break;
    case 0x1210:
    case 0x13E0:
        unit->fadeFlag = 1;
        break;
    case 0x11E0:
        if (info.kind == UNIT_KIND_MONSTER) tint[0] = tint[1] = 100;
        break;
    case 0x1310:
        // Its three strongest levels are told apart by their tint.
        if (info.level >= 118 && info.level <= 120) {
            if (info.level == 118) tint[0] = tint[1] = 100;
            if (info.level == 119) tint[1] = 100;
            if (info.level == 120) tint[0] = 100;
            unit->translucency = -80;
        }
        break;
    case 0x1470:
        tint[0] = tint[1] = 80;
        tint[2] = 20;
        break;
    default:
        break;
    }
    if (info.kind == UNIT_KIND_MONSTER && info.displayMode == 1) {
        tint[0] = 50;
        tint[1] = 130;
        tint[2] = 70;
    }
}

} // namespace

// The equipment rows of a record, attached when they differ from what the unit shows.
void TakeRecordEquipment(smUNIT* unit, const smUNIT_RING_RECORD& r) {
    auto codeOf = [](int row) {
        return row >= 0 && row < ITEM_DEF_COUNT ? static_cast<int>(ItemDefTable[row].itemCode) : 0;
    };
    if (r.leftRow != unit->leftRow) {
        unit->leftRow = r.leftRow;
        unit->SetWeaponModel(codeOf(r.leftRow), 2);
    }
    if (r.rightRow != unit->rightRow) {
        unit->rightRow = r.rightRow;
        unit->SetWeaponModel(codeOf(r.rightRow), 1);
    }
    if (r.armourRow != unit->armourRow) {
        unit->armourRow = r.armourRow;
        UnitArmourModel(unit, r.armourRow);
    }
}

bool IsGameFileName(const char* name) {
    if (!name || !name[0] || name[0] == '\\' || name[0] == '/' || std::strchr(name, ':')) return false;
    for (const char* part = name; *part;) {
        const size_t length = std::strcspn(part, "\\/");
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        part += length;
        if (*part) ++part;
    }
    return true;
}

int smUNIT::AddRingPosition(int x, int y, int z, int ax, int heading, int az, int motion) {
    (void)ax;
    (void)az;
    (void)motion;
    smUNIT_RING_RECORD prev{};
    const bool hasPrev = ringWriteIndex != 0;
    if (hasPrev) {
        prev = Slot(this, ringWriteIndex - 1);
    } else {
        prev.x = x;
        prev.y = y;
        prev.z = z;
    }
    int h = heading;
    if (hasPrev && (prev.x != x || prev.z != z)) h = smHeadingTo(prev.x, prev.z, x, z);
    const int64_t dx = int64_t(x) - prev.x, dy = int64_t(y) - prev.y, dz = int64_t(z) - prev.z;
    const int64_t sx = dx >> 8, sy = dy >> 8;
    smUNIT_RING_RECORD e{};
    e.heading = static_cast<int16_t>(h & ANGLE_MASK);
    e.frameWord = FRAME_ADVANCE | DEFAULT_ADVANCE;
    e.armourRow = armourRow;
    e.leftRow = leftRow;
    e.rightRow = rightRow;
    e.eventCode = ringEventCode;
    if (sx * sx + sy * sy <= JUMP_LIMIT2) {
        for (int i = 0; i < POSITION_STEPS; ++i) {
            e.x = static_cast<int32_t>(prev.x + ((dx * 4 * i) >> 8));
            e.y = static_cast<int32_t>(prev.y + ((dy * 4 * i) >> 8));
            e.z = static_cast<int32_t>(prev.z + ((dz * 4 * i) >> 8));
            Slot(this, ringWriteIndex++) = e;
        }
    } else {
        e.x = x;
        e.y = y;
        e.z = z;
        Slot(this, ringWriteIndex++) = e;
    }
    streamKind = 1;
    smCharInfo.appearanceSerial = APPEARANCE_UNKNOWN;
    return 1;
}

int smUNIT::AddRingSegment(const smUNIT_RING_RECORD* a, const smUNIT_RING_RECORD* b, int count) {
    if (!primaryDef || !a || count < 2) return 0;
    if (!b) {
        Slot(this, ringWriteIndex++) = *a;
        return 1;
    }
    // Mend: the count is a difference of two received times; a forged one of millions of steps
    // kept the loop writing the ring for as long. One ring holds all that can be played.
    count = std::min(count, UNIT_RING_SIZE);
    const int64_t dx = (int64_t(b->x) - a->x) * 256 / count;
    const int64_t dy = (int64_t(b->y) - a->y) * 256 / count;
    const int64_t dz = (int64_t(b->z) - a->z) * 256 / count;
    int heading = a->heading;
    // Mend: a walk that did not move (against a wall, or held by another unit) has no way to
    // face; the heading "from A to A" is a fixed direction, and such units turned to it on every
    // segment. They keep A's heading.
    if (a->frameWord < FRAME_ADVANCE && IsWalkOrRun(this, a->motionIndex) && (a->x != b->x || a->z != b->z))
        heading = smHeadingTo(a->x, a->z, b->x, b->z);
    int advance =
        (static_cast<int>(b->frameWord & 0xFFFFFF) - static_cast<int>(a->frameWord & 0xFFFFFF)) / (count - 1);
    if (advance < SEGMENT_ADVANCE_MIN || advance > SEGMENT_ADVANCE_MAX) advance = DEFAULT_ADVANCE;
    const int first = ringWriteIndex;
    for (int i = 0; i < count; ++i) {
        smUNIT_RING_RECORD e = *a;
        e.x = static_cast<int32_t>(a->x + ((dx * i) >> 8));
        e.y = static_cast<int32_t>(a->y + ((dy * i) >> 8));
        e.z = static_cast<int32_t>(a->z + ((dz * i) >> 8));
        e.angleX = static_cast<int16_t>(a->angleX & ANGLE_MASK);
        e.heading = static_cast<int16_t>(heading & ANGLE_MASK);
        e.angleZ = static_cast<int16_t>(a->angleZ & ANGLE_MASK);
        e.frameWord = FRAME_ADVANCE + static_cast<uint32_t>(advance);
        Slot(this, ringWriteIndex++) = e;
    }
    Slot(this, first).frameWord = a->frameWord;
    Slot(this, ringWriteIndex - 1).frameWord = b->frameWord;
    return 1;
}

void smUNIT::RefreshStreamTimer() {
    if (GameClock - lastSendTime <= static_cast<uint32_t>(std::max(sendInterval, 0))) return;
    streamSent = 0;
    lastSendTime = GameClock - STREAM_TIMER_BACK_MS;
}

namespace {

// A received stream whose parts lie inside the message and whose stages are known: a field number
// outside the field table makes the stream a forgery or garbage, and it is not applied.
bool ReadKnownStream(const void* message, int size, sUNIT_STREAM_VIEW* stream) {
    return ReadUnitStream(message, size, stream) && AreStreamFieldsKnown(stream->head, FIELD_TABLE_SIZE);
}

} // namespace

int smUNIT::ApplyStreamPacket(const void* message, int size) {
    smPACKET_HEADER head;
    if (!ReadMessage(message, size, &head)) return 0;
    if (head.code == MSG_UNIT_STATE) {
        sUNIT_STATE state;
        if (!ReadMessage(message, size, &state)) return 0;
        AddRingPosition(state.x, state.y, state.z, state.angleX, state.heading, state.angleZ, state.motion);
        remainingWalkSteps = 0;
        ShowForSiege(this);
    } else if (head.code == MSG_UNIT_STATE_PACKED) {
        sUNIT_STREAM_VIEW stream;
        if (!ReadKnownStream(message, size, &stream)) return 0;
        const TransUnitStream& h = stream.head;
        const int records = h.recordCount;
        streamKind = 0;
        smCharInfo.life = h.life;
        smCharInfo.lifeMax = h.lifeMax;
        const int level = h.level;
        // Mend: a unit whose information has not come yet has level 0, and its first stream showed
        // every player coming into view as rising a level; only a known level rises.
        if (smCharInfo.kind == UNIT_KIND_PLAYER && smCharInfo.level && level > smCharInfo.level) {
            UnitShowLevelUp(this);
            SoundPlayCommon(LEVEL_UP_SOUND, SoundDistanceVolume(pX, pY, pZ));
        }
        smCharInfo.level = level;
        const int packed = h.levelUpAndValue;
        levelUpEffect = packed & 15;
        criticalValue = (packed & 0x80) ? -1 : (packed >> 4);
        abilityBits = h.abilityBits;
        if (records < 2) {
            if (records == 1 && ringIndex == ringWriteIndex && ready) {
                const smUNIT_RING_RECORD r = UnitStreamRecordAt(stream, 0).record;
                pX = r.x;
                pY = r.y;
                pZ = r.z;
                TakeRecordEquipment(this, r);
            }
        } else {
            for (int i = 0; i + 1 < records; ++i) {
                const sUNIT_STREAM_RECORD a = UnitStreamRecordAt(stream, i);
                const sUNIT_STREAM_RECORD b = UnitStreamRecordAt(stream, i + 1);
                AddRingSegment(&a.record, &b.record, b.time - a.time);
            }
            streamValue = h.streamValue;
            const int serial = h.appearanceSerial;
            const int known = smCharInfo.appearanceSerial;
            smCharInfo.appearanceSerial = static_cast<uint8_t>(serial);
            if (known != APPEARANCE_UNKNOWN && serial < known) UnitShowAppearanceReset(this);
        }
        // Changed information is asked for again, at most once a second, also from a standing
        // player's stream of one record.
        if (h.infoRevision != smCharInfo.infoRevision && GameClock - infoRequestTime > INFO_REQUEST_GAP_MS) {
            infoRequestTime = infoAskTime = GameClock;
            UnitAskInfo(this);
            if (std::find(std::begin(ChangingMonsters), std::end(ChangingMonsters), smCharInfo.monsterCode) !=
                std::end(ChangingMonsters))
                UnitShowChange(this);
        }
        ShowForSiege(this);
        SubRecordState state;
        state.previousShopHash = shopTitleHash;
        shopTitleHash = 0;
        std::memset(abilityValue, 0, sizeof abilityValue);
        // Mend: nothing counts a relayed unit's stuns down, so a stun the stream no longer carries
        // is over; left standing, it kept the stars of every later stun from showing.
        std::copy(std::begin(stunSteps), std::end(stunSteps), state.previousStun);
        std::fill(std::begin(stunSteps), std::end(stunSteps), 0);
        for (int i = 0; i < h.subRecordCount; ++i)
            ApplySubRecord(this, stream, i, &state);
        if (!state.glowKept && glowCounter > 0) glowCounter = -glowCounter;
        if (!state.poisonKept && poisonCounter > 0) poisonCounter = -poisonCounter;
    } else {
        return 0;
    }
    // Mend: the request that a unit's first record sent goes once; when it or its answer is lost
    // (sent before the server took the player in, or refused at the edge of its reach) the unit
    // would stay nameless at the origin, neither drawn nor talked to, for as long as its records
    // come. A unit without information asks again, at most once a gap, while they come.
    if (!smCharInfo.szName[0] && GameClock - infoAskTime > INFO_REQUEST_GAP_MS) {
        infoRequestTime = infoAskTime = GameClock;
        UnitAskInfo(this);
    }
    streamSent = 0;
    lastUpdateTime = GameClock;
    return 1;
}

int smUNIT::ApplyStreamRecords(const void* message, int size) {
    smPACKET_HEADER head;
    if (!ReadMessage(message, size, &head) || size < 12) return 0;
    const uint32_t code = head.code;
    switch (code) {
    case MSG_UNIT_STATE: {
        sUNIT_STATE state;
        if (!ReadMessage(message, size, &state)) return 0;
        pX = state.x;
        pY = state.y;
        pZ = state.z;
        angleX = state.angleX & ANGLE_MASK;
        angleY = state.heading & ANGLE_MASK;
        angleZ = state.angleZ & ANGLE_MASK;
        if (state.motion != motionIndex && SetMotionIndex(state.motion, hasSecondary)) frame = state.frame;
        ringIndex = ringWriteIndex;
        remainingWalkSteps = 0;
        streamValue = 0;
        break;
    }
    case MSG_UNIT_STATE_B: {
        sUNIT_STATE_B m;
        if (!ReadMessage(message, size, &m)) return 0;
        AddRingSegment(&m.a, &m.b, m.endTime - m.startTime);
        // A unit far behind its records catches up instead of replaying old moves.
        if (ringWriteIndex - ringIndex > 32) ringIndex = ringWriteIndex;
        break;
    }
    case MSG_UNIT_STATE_C: {
        sUNIT_STATE_C m;
        if (!ReadMessage(message, size, &m)) return 0;
        AddRingSegment(&m.first, &m.middle, m.middleTime - m.firstTime);
        AddRingSegment(&m.middle, &m.last, m.lastTime - m.middleTime);
        if (ringWriteIndex - ringIndex > 32) ringIndex = ringWriteIndex;
        break;
    }
    case MSG_UNIT_STATE_PACKED: {
        sUNIT_STREAM_VIEW stream;
        if (!ReadKnownStream(message, size, &stream)) return 0;
        smCharInfo.life = stream.head.life;
        smCharInfo.lifeMax = stream.head.lifeMax;
        for (int i = 0; i + 1 < stream.head.recordCount; ++i) {
            const sUNIT_STREAM_RECORD a = UnitStreamRecordAt(stream, i);
            const sUNIT_STREAM_RECORD b = UnitStreamRecordAt(stream, i + 1);
            AddRingSegment(&a.record, &b.record, b.time - a.time);
        }
        break;
    }
    case MSG_UNIT_INFO_FULL:
        return RecvUnitInfo(message, size);
    case MSG_UNIT_STATE_D:
        return RecvShortUnitInfo(message, size);
    case MSG_UNIT_HIT:
    case MSG_ATTACK_RESULT: {
        sUNIT_HIT hit;
        if (!ReadMessage(message, size, &hit)) return 0;
        if (IsPlayersAttack(this, hit)) {
            // A player's attack lands at once; it waits for its shot unless the attacker is shown
            // as a monster or the fight is on the castle field.
            pendingAttack = hit;
            UnitApplyPendingAttack(this, savedKind || GetPlayerFieldNumber() == CASTLE_SIEGE_FIELD ? 1 : 0);
        } else {
            // Another unit's attack waits for its hit frame; one still pending lands first.
            if (pendingAttack.head.code) UnitApplyPendingAttack(this, 1);
            pendingAttack = hit;
        }
        break;
    }
    default:
        return 0;
    }
    streamSent = 0;
    lastUpdateTime = GameClock;
    return 1;
}

bool IsPlayersAttack(const smUNIT* attacker, const sUNIT_HIT& hit) {
    return UnitHitFlags(hit) == PLAYER_ATTACK_KIND &&
           (attacker->smCharInfo.kind == UNIT_KIND_PLAYER || attacker->savedKind == UNIT_KIND_PLAYER);
}

int smUNIT::RecvUnitInfo(const void* message, int size) {
    TransUnitInfo info;
    if (!ReadMessage(message, size, &info)) return 0;
    smCharInfo = info.smCharInfo;
    TakeInfo(this, info.x, info.y, info.z);
    return 1;
}

int smUNIT::RecvShortUnitInfo(const void* message, int size) {
    if (!message || size < UNIT_SHORT_INFO_HEADER) return 0;
    // Mend: the message says how much of the block follows; a size above 504 copied past the
    // block. Never more than the block holds is taken.
    sUNIT_SHORT_INFO info{};
    std::memcpy(&info, message, static_cast<size_t>(std::min<int>(size, sizeof info)));
    std::memset(&smCharInfo, 0, sizeof smCharInfo);
    smCharInfo.life = 10;
    smCharInfo.lifeMax = 50;
    const int length = std::min<int>(size - UNIT_SHORT_INFO_HEADER, sizeof(smUNITINFO));
    std::memcpy(&smCharInfo, &info.info, static_cast<size_t>(length));
    TakeInfo(this, info.x, info.y, info.z);
    return 1;
}

void smUNIT::OnInfoApplied() {
    if (!bodyModel) {
        // Mend: the name and the model files are the server's text; written as they came, a line
        // break in them forged a line of the log and control bytes or broken UTF-8 went into it.
        // They are escaped as the logger escapes every other outside text.
        char name[sizeof smCharInfo.szName * 4], body[sizeof smCharInfo.modelFile * 4],
            head[sizeof smCharInfo.headModelFile * 4];
        EscapeLogText(smCharInfo.szName, name, sizeof name);
        EscapeLogText(smCharInfo.modelFile, body, sizeof body);
        EscapeLogText(smCharInfo.headModelFile, head, sizeof head);
        char line[sizeof name + sizeof body + sizeof head + 32];
        std::snprintf(line, sizeof line, "Mesh Pattern Error [ %s ] ( %s %s )", name, body, head);
        WriteGameLog(line);
    }
    floorHeight = pY;
    smCharInfo.appearanceSerial = APPEARANCE_UNKNOWN;
    // A unit appearing on a start point next to the standing own character moves it aside.
    smUNIT* own = PlayerUnit;
    if (own && own != this && own->motion && own->motion->stateCode == MOTION_STATE_STAND &&
        std::abs(own->pX - pX) < START_POINT_REACH && std::abs(own->pZ - pZ) < START_POINT_REACH &&
        own->stageSlot >= 0 && own->stageSlot <= 1 && PlayStagePair.field[own->stageSlot] &&
        PlayStagePair.field[own->stageSlot]->IsAtStartPoint(own->pX, own->pZ)) {
        own->movingFlag = 1;
        own->remainingWalkSteps = START_POINT_WALK_STEPS;
    }
    if (smCharInfo.kind != UNIT_KIND_MONSTER) FindStageSlot();
    // Below 4096 the appearance mode is also the size factor; above, it names a look.
    sizeFactor = smCharInfo.appearanceMode < SIZE_FACTOR_LIMIT ? smCharInfo.appearanceMode : 1;
    streamDetail[0] = 8;
    streamDetail[1] = 0;
    streamDetail[2] = 280;
    ringIndex = ringWriteIndex = 0;
    appearanceFade = -256;
    AttachMonsterBones(this);
    SetMonsterLook(this);
    if (smCharInfo.kind == UNIT_KIND_MONSTER) UnitShowMonsterArrived(this);
}

int smUNIT::SendUnitInfo(smCONNECTION* connection) {
    if (!connection) return 0;
    const TransUnitInfo info = MakeUnitInfo(smCharInfo, static_cast<int32_t>(serverId), pX, pY, pZ);
    return connection->Transmit(&info, sizeof info, 1);
}

int smUNIT::BuildStreamPacket(void* buffer, int count, int step) {
    if (!buffer) return 0;
    count = std::clamp(count, 1, UNIT_RING_SIZE);
    TransUnitStream head = MakeUnitStreamHeader(static_cast<int32_t>(serverId), 0, 0);
    head.ringStart = ((ringIndex - count) * step) & 0xFF;
    if (lifeBars > 0) {
        // A boss of several bars shows each bar as 100 and the current one by its life percentage,
        // never 0 while it lives.
        const int life = smCharInfo.life, maximum = smCharInfo.lifeMax;
        int percent = maximum > 0 ? static_cast<int>(int64_t(std::max(life, 0)) * 100 / maximum) : 0;
        if (life > 0) percent = std::max(percent, 1);
        head.life = static_cast<int16_t>(std::min(lifeBars * 100 + percent, 32767));
        head.lifeMax = static_cast<int16_t>(std::min((lifeBars + 1) * 100, 32767));
    } else {
        head.life = motion && motion->stateCode == MOTION_STATE_DIE ? 0 : smCharInfo.life;
        head.lifeMax = smCharInfo.lifeMax;
    }
    // The stage the character stands on first (stage 0 when none), then the other.
    const int first = stageSlot == 1 ? 1 : 0;
    const int second = stageSlot == 0 ? 1 : stageSlot == 1 ? 0 : 0;
    head.fields[0] = static_cast<int16_t>(StageFieldNumber(first));
    head.fields[1] = static_cast<int16_t>(StageFieldNumber(second));
    head.infoRevision = smCharInfo.infoRevision;
    head.appearanceSerial = smCharInfo.appearanceSerial;
    head.level = static_cast<uint8_t>(smCharInfo.level);
    head.levelUpAndValue =
        static_cast<uint8_t>((levelUpEffect & 15) | ((criticalValue < 0 ? 8 : criticalValue & 7) << 4));
    head.abilityBits = static_cast<uint8_t>(abilityBits);
    UnitStreamWriter out(buffer, UNIT_STREAM_BUFFER, head);

    // Records where the motion changes or its frame restarts, so that the receiver can play the
    // same motions with interpolated positions in between.
    // Mend: two records per change over 64 entries run to 126 records, 5,084 bytes, past the 4,096
    // of the packet buffer. The buffer holds this many records beside the status sub-records; a
    // stream with more changes keeps the first ones.
    constexpr int RECORD_ROOM =
        (UNIT_STREAM_BUFFER - UNIT_STREAM_HEADER_SIZE - STREAM_SUB_MAX * UNIT_STREAM_SUB_SIZE) /
        UNIT_STREAM_RECORD_SIZE;
    const int base = ringIndex - count;
    const smUNIT_RING_RECORD* prev = &Slot(this, base);
    out.AddRecord(0, *prev);
    bool motionChanged = false;
    for (int i = 1; i < count - 1 && out.records() + 3 <= RECORD_ROOM; ++i) {
        const smUNIT_RING_RECORD& e = Slot(this, base + i);
        if ((e.frameWord & 0xFFFFFF) < (prev->frameWord & 0xFFFFFF) || e.motionIndex != prev->motionIndex ||
            (e.frameWord >> 24) != (prev->frameWord >> 24)) {
            if (e.motionIndex != prev->motionIndex) motionChanged = true;
            out.AddRecord(i * step - 1, *prev);
            out.AddRecord(i * step, e);
        }
        prev = &e;
    }
    out.AddRecord(count * step - 1, Slot(this, base + count - 1));
    if (!motionChanged && smCharInfo.kind == UNIT_KIND_PLAYER && motion &&
        motion->stateCode == MOTION_STATE_STAND)
        out.KeepRecords(1);
    AppendStatusSubRecords(this, out);
    streamPacketSize = out.Finish();
    return 1;
}
