// The running list: adding records (whole, as copies, or by code with a duration and level),
// naming them, stopping twins and exclusion groups, removing them, and the lookups.
#include "skills/skill_codes.h"
#include "skills/running_skills.h"

#include "base/shell_state.h"
#include "items/inventory_pages.h"
#include "skills/skill_reports.h"
#include "skills/skill_tables.h"
#include "skills/skill_values.h"
#include "skills/timed_boosts.h"
#include "gamedata/unit_info.h"

#include <cstdio>
#include <cstring>
#include <string>

SkillRecord RunningSkillList[RUNNING_SKILL_SLOTS] = {};
int32_t TriumphDisplayFlags[2] = {};

// clang-format off
const uint32_t ExclusiveSkillTable[EXCLUSIVE_SKILL_ROWS + 1][EXCLUSIVE_ROW_CODES] = {
    {0x05010002}, {0x05020001}, {0x05020004}, {0x08010003}, {0x06020001}, {0x07020003}, {0x08040003},
    {0x08040004}, {0x02040001}, {0x02040003}, {0x04020002}, {0x04040002}, {0x04010001}, {0x05040002},
    {0x01040001}, {0x01040004}, {0x03040002}, {0x05080002}, {0x05080003}, {0x06080003}, {0x07080002},
    {0x07080004}, {0x07100003}, {0x08080001}, {0x08080003}, {0x01080003}, {0x01080004}, {0x01100002},
    {0x01100004}, {0x02080002}, {0x02100004}, {0x03080001}, {0x03080003}, {0x04080001}, {0x06100003},
    {0x50080001}, {0x09020001}, {0x09020002}, {0x09020003}, {0x09020004}, {0x09020005}, {0x09020006},
    {0x09040001}, {0x09040002}, {0x09040003}, {0x09040004}, {0x09040005}, {0x09040006}, {0x09040007},
    {0x09040008}, {},
};
const uint32_t SkillExclusionGroups[SKILL_EXCLUSION_GROUPS][SKILL_EXCLUSION_MEMBERS] = {
    {0x01010003, 0x01020002, 0x01020003, 0x01040001},
    {0x01010001, 0x01040004},
    {0x02040001, 0x02040003},
    {0x04020002, 0x04040002, 0x04010001},
    {0x05040002, 0x05080002},
    {0x09020004, 0x09020005, 0x09020006},
    {0x09040001, 0x09040002, 0x09040003, 0x09040004, 0x09040005, 0x09040006, 0x09040007, 0x09040008},
};
// clang-format on

namespace {

constexpr int MAGIC_FORCE_FAMILY = 1000;
constexpr int MAGIC_ORB_FAMILY = 2000;

// The item and special rows that keep the icon they came with.
constexpr uint32_t KeepsIconCodes[] = {0x09010001, 0x09010002, 0x09010003, 0x09010007, 0x09010008,
                                       0x09010009, 0x09010010, 0x09010020, 0x09010030, 0x09010040,
                                       0x09010050, 0x09010060, 0x09010070, 0x0f010020};
// Force orb names by orb level 1..12.
constexpr const char* OrbNames[12] = {"Lucidy", "Sereno", " Fadeo",   "Sparky", "Raident", "Transparo",
                                      "Murky",  "Devine", "Celesto ", "Mirage", "Inferna", "Enigma"};

struct Twin {
    uint32_t newCode, stoppedCode;
    int number; // what the server is told; 0: the stopped skill's code
};
constexpr Twin Twins[] = {
    {0x05010002, 0x05020004, 0},  {0x05020004, 0x05010002, 0},  {0x02100004, 0x02080002, 75},
    {0x02080002, 0x02100004, 93}, {0x08100004, 0x08040003, 60}, {0x08040003, 0x08100004, 93},
};

template <size_t N> bool Contains(const uint32_t (&codes)[N], uint32_t code) {
    for (uint32_t c : codes)
        if (c == code) return true;
    return false;
}

SkillRecord* FindRunning(uint32_t code) {
    for (SkillRecord& r : RunningSkillList)
        if (r.nInUse && r.dwCode == code) return &r;
    return nullptr;
}

// The first free slot with the code, duration and level in place and the record named; null when
// the list is full (the record is dropped).
SkillRecord* TakeFreeSlot(uint32_t code, int duration, int level) {
    SkillRecord* slot = FindFreeRunningSlot();
    if (!slot) return nullptr;
    std::memset(static_cast<void*>(slot), 0, sizeof *slot);
    slot->nInUse = 1;
    slot->dwCode = code;
    slot->nDurationSec = duration;
    slot->nLevel = level;
    SetRunningSkillText(slot);
    return slot;
}

// The per-skill adders: refused (0) while the code runs. Otherwise the record takes the first free
// slot; a full list drops it (and what its adder keeps in it) silently, and the adder still
// recomputes the stats and answers 1.
int AddByCode(uint32_t code, int duration, int level) {
    if (FindRunning(code)) return 0;
    TakeFreeSlot(code, duration, level);
    RecalcPlayerStats();
    return 1;
}

// Force of Natural and Hell of Vahalla: a running one blocks unless it came from a party member
// and the new one is the player's own, which replaces it.
bool PartySlotAllowed(uint32_t code, int received) {
    const SkillRecord* running = FindRunning(code);
    return !running || (running->nInUse == 2 && !received);
}

// The record of an allowed one, in place of a received one that runs; null when the list is full.
SkillRecord* TakePartySlot(uint32_t code, int duration, int level, int received) {
    if (SkillRecord* running = FindRunning(code))
        std::memset(static_cast<void*>(running), 0, sizeof *running);
    SkillRecord* slot = TakeFreeSlot(code, duration, level);
    if (slot) slot->nInUse = 1 + (received ? 1 : 0);
    return slot;
}

} // namespace

void RecalcPlayerStats() {
    InventoryPages::RecalcCharacterStats(0);
}

void StopRunningRecord(SkillRecord& r) {
    r.nInUse = 0;
    r.nDurationSec = 0;
    r.nElapsedSteps = 0;
    r.hBuffIcon = 0;
    r.nBuffAlpha = 0;
    r.nBuffX = 0;
    r.nBuffBlinkCount = 0;
    r.bBuffBlink = 0;
    RecalcPlayerStats();
}

bool IsKeptRunningCode(uint32_t code) {
    return (code >= 0x09010001 && code <= 0x09010009) || code == 0x09010010 || code == 0x09080002 ||
           code == 0x09080003 || code == 0x09010020 || code == 0x09010030 || code == 0x09010040 ||
           code == 0x09010050 || code == 0x09010060 || code == 0x09010070 ||
           (code >= 0x0f010001 && code <= 0x0f010003) || code == 0x0f010020;
}

bool IsHeldRunningCode(uint32_t code) {
    return (code >= 0x09010003 && code <= 0x09010006) || code == 0x09010010 ||
           (code >= 0x0f010001 && code <= 0x0f010003);
}

SkillRecord* FindFreeRunningSlot() {
    for (SkillRecord& r : RunningSkillList)
        if (!r.nInUse) return &r;
    return nullptr;
}

int AddRunningSkill(const SkillRecord* record) {
    if (!record) return 0;
    if (record->dwCode == SKILL_ENERGY_SHIELD || record->dwCode == SKILL_COMPLETION)
        for (SkillRecord& r : RunningSkillList)
            if (r.nInUse && (r.dwCode == SKILL_ENERGY_SHIELD || r.dwCode == SKILL_COMPLETION))
                std::memset(static_cast<void*>(&r), 0, sizeof r);
    // A full list drops the record silently; the answer is 1 all the same.
    SkillRecord* slot = FindFreeRunningSlot();
    if (!slot) return 1;
    std::memcpy(static_cast<void*>(slot), record, sizeof *slot);
    slot->nInUse = 1;
    SetRunningSkillText(slot);
    // Class skills take the template's icon when the buff bar attaches it.
    if (!Contains(KeepsIconCodes, slot->dwCode)) slot->hBuffIcon = 0;
    return 1;
}

int AddRunningCopy(const SkillRecord* record, int seconds) {
    if (!record) return 0;
    for (int i = 0; i < RUNNING_SKILL_SLOTS; ++i) {
        SkillRecord& r = RunningSkillList[i];
        if (r.nInUse) continue;
        std::memcpy(static_cast<void*>(&r), record, sizeof r);
        r.nDurationSec = seconds;
        r.nInUse = 1;
        return i + 1;
    }
    return 0;
}

// Refused (0) while the code runs; a full list drops the record (and the mana boost that hangs on
// it) silently, and the stats are recomputed and the answer is 1 all the same.
int StartRunningSkill(int duration, int level, uint32_t code) {
    if (FindRunning(code)) return 0;
    if (TakeFreeSlot(code, duration, level) && (code == SKILL_THIRD_ANIMA || code == SKILL_RAIN_MAKER))
        StartSkillManaBoost(code, level, duration);
    RecalcPlayerStats();
    return 1;
}

int AddEnchantWeapon(int duration, int level) {
    return AddByCode(0x08020003, duration, level);
}

int AddHardTraining(int duration, int level) {
    return AddByCode(SKILL_HARD_TRAINING, duration, level);
}

int AddTalaria(int duration, int level) {
    return AddByCode(0x06100001, duration, level);
}

int AddAdventMigal(int duration, int level) {
    return AddByCode(0x50020004, duration, level);
}

int AddAdventMidranda(int duration, int level) {
    return AddByCode(0x50080003, duration, level);
}

int AddVirtualLife(int duration, int level) {
    if (FindRunning(SKILL_VIRTUAL_LIFE)) return 0;
    // The boost hangs on its record: the step recomputes it from the running record's level.
    if (TakeFreeSlot(SKILL_VIRTUAL_LIFE, duration, level)) {
        TimedStatBoost& boost = TimedBoosts[BOOST_VIRTUAL_LIFE];
        boost.durationSec = duration;
        boost.percent = GetSkillValue(SKILL_VIRTUAL_LIFE, ROLE_LIFE_BOOST, level);
        boost.amount = PlayerInfo ? boost.percent * PlayerInfo->lifeMax / 100 : 0;
        boost.elapsedSteps = 0;
    }
    RecalcPlayerStats();
    return 1;
}

int AddTriumphOfValhalla(int level, int value) {
    if (FindRunning(SKILL_HELL_OF_VAHALLA) || FindRunning(SKILL_TRIUMPH_OF_VALHALLA)) return 0;
    if (SkillRecord* slot =
            TakeFreeSlot(SKILL_TRIUMPH_OF_VALHALLA,
                         GetSkillValue(SKILL_TRIUMPH_OF_VALHALLA, ROLE_DURATION, level), level)) {
        slot->nParam2 = value;
        TriumphDisplayFlags[0] ^= 1;
        TriumphDisplayFlags[1] ^= 1;
    }
    RecalcPlayerStats();
    return 1;
}

int AddForceOfNature(int duration, int level, int received) {
    if (!PartySlotAllowed(0x04080004, received)) return 0;
    TakePartySlot(0x04080004, duration, level, received);
    RecalcPlayerStats();
    return 1;
}

int AddHellOfValhalla(int duration, int level, int valueA, int valueB, int received) {
    if (!PartySlotAllowed(SKILL_HELL_OF_VAHALLA, received)) return 0;
    if (SkillRecord* slot = TakePartySlot(SKILL_HELL_OF_VAHALLA, duration, level, received)) {
        slot->nParam = valueA;
        slot->nParam2 = valueB;
    }
    RecalcPlayerStats();
    return 1;
}

int AddRegenerationField(int duration, int level, int received) {
    if (SkillRecord* running = FindRunning(0x07080002)) {
        if (duration < running->nDurationSec) return 0;
        running->nDurationSec = duration;
        return 1;
    }
    if (SkillRecord* slot = TakeFreeSlot(0x07080002, duration, level)) slot->nInUse = 1 + (received ? 1 : 0);
    RecalcPlayerStats();
    return 1;
}

int SetRunningSkillText(SkillRecord* record) {
    if (!record) return 0;
    const SkillDefinition* def = FindSkillDefinition(record->dwCode);
    if (!def) return 0;
    std::memcpy(record->Def.szDescription, def->szDescription, sizeof record->Def.szDescription);
    if (record->dwCode != SKILL_FORCE_ORB) {
        std::memcpy(record->Def.szName, def->szName, sizeof record->Def.szName);
        return 1;
    }
    const int level = record->nLevel;
    const std::string orb = level >= 1 && level <= 12 ? OrbNames[level - 1] : "";
    std::string name;
    if (record->nParam2 == MAGIC_FORCE_FAMILY)
        name = std::string("Magic Force ") + def->szName;
    else if (record->nParam2 == MAGIC_ORB_FAMILY)
        name = "Magic " + orb + " " + def->szName;
    else
        name = orb + " " + def->szName;
    std::snprintf(record->Def.szName, sizeof record->Def.szName, "%s", name.c_str());
    return 1;
}

int RemoveRunningSkill(uint32_t code) {
    if (SkillRecord* r = FindRunning(code)) std::memset(static_cast<void*>(r), 0, sizeof *r);
    RecalcPlayerStats();
    return 0;
}

void SendSkillEnded(int number, int level) {
    ReportItemEffect(number, level, 0, 0);
}

int ReplaceTwinSkill(const SkillRecord* record) {
    if (!record) return 1;
    for (const Twin& twin : Twins) {
        if (twin.newCode != record->dwCode) continue;
        SkillRecord* stopped = FindRunning(twin.stoppedCode);
        if (!stopped) continue;
        SendSkillEnded(twin.number ? twin.number : static_cast<int>(twin.stoppedCode), stopped->nLevel);
        if (twin.stoppedCode == SKILL_THIRD_ANIMA) TimedBoosts[BOOST_SKILL_MANA] = {};
        std::memset(static_cast<void*>(stopped), 0, sizeof *stopped);
        RecalcPlayerStats();
    }
    return 1;
}

int StopConflictingSkills(const SkillRecord* record) {
    if (!record) return 1;
    for (const auto& group : SkillExclusionGroups) {
        if (!Contains(group, record->dwCode)) continue;
        for (SkillRecord& r : RunningSkillList) {
            if (!r.nInUse || r.dwCode == record->dwCode || !Contains(group, r.dwCode)) continue;
            StopRunningRecord(r);
            SendSkillEnded(static_cast<int>(r.dwCode), r.nLevel);
        }
    }
    return 1;
}

int IsExclusiveSkillBlocked(uint32_t code) {
    for (const auto& row : ExclusiveSkillTable) {
        if (!row[0]) break;
        if (!Contains(row, code)) continue;
        for (uint32_t member : row)
            if (member && FindRunning(member)) return 1;
    }
    return 0;
}

int GetRunningSkillLevel(uint32_t code) {
    const SkillRecord* r = FindRunning(code);
    return r ? r->nLevel : 0;
}

uint32_t IsSkillRunning(uint32_t code) {
    return FindRunning(code) ? code : 0;
}

uint32_t CheckRunningSkill(uint32_t code) {
    return IsSkillRunning(code);
}

int FindRunningSkill(uint32_t code) {
    for (int i = 0; i < RUNNING_SKILL_SLOTS; ++i)
        if (RunningSkillList[i].nInUse && RunningSkillList[i].dwCode == code) return i + 1;
    return 0;
}

int IsSkillNotRunning(const SkillRecord* record) {
    return record && FindRunning(record->dwCode) ? 0 : 1;
}

bool IsContinuousSkillOn(uint32_t code) {
    return FindRunning(code) != nullptr;
}

namespace {

// The value raised by Hard Training's percent while it runs.
int HardTrainingRaise(int value) {
    const SkillRecord* r = FindRunning(SKILL_HARD_TRAINING);
    if (!r) return value;
    const int percent = GetSkillValue(SKILL_HARD_TRAINING, ROLE_TRAINING, r->nLevel);
    const float v = static_cast<float>(value);
    return static_cast<int>(v + v * static_cast<float>(percent) / 100.0f);
}

} // namespace

int HardTrainingStrength(int value) {
    return HardTrainingRaise(value);
}

int HardTrainingAgility(int value) {
    return HardTrainingRaise(value);
}

int HardTrainingSpirit(int value) {
    return HardTrainingRaise(value);
}
