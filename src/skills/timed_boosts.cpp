// The six timed maximum boosts and the boosters that start them: bought as items, or rebuilt
// from the character record.
#include "skills/skill_codes.h"
#include "skills/timed_boosts.h"

#include "base/shell_state.h"
#include "base/player_feedback.h"
#include "base/process_globals.h"
#include "engine/materials.h"
#include "items/inventory_pages.h"
#include "items/premium_item_times.h"
#include "skills/running_skills.h"
#include "skills/skill_tables.h"
#include "skills/skill_values.h"
#include "units/player_skill_state.h"
#include "gamedata/unit_info.h"
#include "world/field_record.h"

#include <cstdio>

TimedStatBoost TimedBoosts[TIMED_BOOST_SLOTS] = {};

namespace {

constexpr int MESSAGE_SAME_KIND = 57;
constexpr int SOUND_BOOSTER = 25;
constexpr int BOOSTER_SOUND_VOLUME = 400;
constexpr int DurationByIndex[3] = {3600, 10800, 86400};
constexpr const char* BOOSTER_ICON_FOLDER = "image\\Dovarada\\skill\\keep\\";

enum BoosterKind { KIND_LIFE, KIND_MANA, KIND_STAMINA, KIND_BOTH, KIND_RECORD_ONLY, KIND_GUARD };

struct Booster {
    uint16_t itemIndex;
    uint32_t code;
    BoosterKind kind;
    int durationIndex;
    int icon; // of BoosterIcons
};
constexpr Booster Boosters[] = {
    {0x1500, SKILL_LIFE_BOOSTER, KIND_LIFE, 0, 0},       {0x1600, SKILL_LIFE_BOOSTER, KIND_LIFE, 1, 0},
    {0x1700, SKILL_LIFE_BOOSTER, KIND_LIFE, 2, 0},       {0x1800, SKILL_MANA_BOOSTER, KIND_MANA, 0, 1},
    {0x1900, SKILL_MANA_BOOSTER, KIND_MANA, 1, 1},       {0x2a00, SKILL_MANA_BOOSTER, KIND_MANA, 2, 1},
    {0x2b00, SKILL_STAMINA_BOOSTER, KIND_STAMINA, 0, 2}, {0x2c00, SKILL_STAMINA_BOOSTER, KIND_STAMINA, 1, 2},
    {0x2d00, SKILL_STAMINA_BOOSTER, KIND_STAMINA, 2, 2}, {0x2e00, SKILL_BOTH_BOOSTER, KIND_BOTH, 1, 3},
    {0x3300, SKILL_SNAKE, KIND_RECORD_ONLY, 1, 4},       {0x3400, SKILL_GUARD, KIND_GUARD, 1, 5},
};
// The skill-delay booster's items of its own item kind.
struct DelayBooster {
    uint16_t itemIndex;
    int seconds;
};
constexpr DelayBooster DelayBoosters[] = {{0x2e00, 300}, {0x2f00, 10800}, {0x3000, 86400}};

constexpr const char* BoosterIconFiles[6] = {"Booster_01.tga", "Booster_02.tga", "Booster_03.tga",
                                             "Booster_04.tga", "Snake.tga",      "Guard.tga"};

// Each booster icon is registered once and kept.
int BoosterIcon(int icon) {
    static int registered[6] = {};
    if (icon < 0 || icon >= 6) return 0;
    if (!registered[icon]) {
        char path[128];
        std::snprintf(path, sizeof path, "%s%s", BOOSTER_ICON_FOLDER, BoosterIconFiles[icon]);
        const int index = RegisterImage(path, nullptr, 0, 0, 0, 1);
        registered[icon] = index > 0 ? index : 0;
    }
    return registered[icon];
}

const Booster* FindBooster(uint32_t itemIndex) {
    for (const Booster& b : Boosters)
        if (b.itemIndex == itemIndex) return &b;
    return nullptr;
}

const DelayBooster* FindDelayBooster(uint32_t itemIndex) {
    for (const DelayBooster& b : DelayBoosters)
        if (b.itemIndex == itemIndex) return &b;
    return nullptr;
}

int MaximumOf(int slot) {
    if (!PlayerInfo) return 0;
    switch (slot) {
    case BOOST_VIRTUAL_LIFE:
    case BOOST_LIFE:
        return PlayerInfo->lifeMax;
    case BOOST_MANA:
    case BOOST_SKILL_MANA:
        return PlayerInfo->manaMax;
    case BOOST_STAMINA:
        return PlayerInfo->staminaMax;
    default:
        return 0;
    }
}

void StartBoost(int slot, int seconds, int percent) {
    TimedStatBoost& b = TimedBoosts[slot];
    b.durationSec = seconds;
    b.percent = percent;
    b.amount = percent * MaximumOf(slot) / 100;
    b.elapsedSteps = 0;
}

// The boost slots a booster starts, with the seconds they last.
void StartBoosterSlots(const Booster& b, int seconds) {
    switch (b.kind) {
    case KIND_LIFE:
        StartBoost(BOOST_LIFE, seconds, BOOSTER_PERCENT);
        break;
    case KIND_MANA:
        StartBoost(BOOST_MANA, seconds, BOOSTER_PERCENT);
        break;
    case KIND_STAMINA:
        StartBoost(BOOST_STAMINA, seconds, BOOSTER_PERCENT);
        break;
    case KIND_BOTH:
        StartBoost(BOOST_MANA, seconds, BOOSTER_PERCENT);
        StartBoost(BOOST_STAMINA, seconds, BOOSTER_PERCENT);
        break;
    case KIND_GUARD:
        PlayerSkillState.guardEnd = GameClock + static_cast<uint32_t>(seconds) * 1000u;
        break;
    case KIND_RECORD_ONLY:
        break;
    }
}

void KeepPlayerLevel(const Booster& b) {
    const int level = PlayerInfo ? PlayerInfo->level : 0;
    if (b.kind == KIND_LIFE) TimedBoosts[BOOST_LIFE].playerLevel = level;
    if (b.kind == KIND_MANA || b.kind == KIND_BOTH) TimedBoosts[BOOST_MANA].playerLevel = level;
    if (b.kind == KIND_STAMINA || b.kind == KIND_BOTH) TimedBoosts[BOOST_STAMINA].playerLevel = level;
}

bool Runs(uint32_t code) {
    return CheckRunningSkill(code) != 0;
}

// A booster of the same kind is in use (or no running place is left): message 57, and the item is
// not consumed.
int Refuse() {
    ShowPlayerMessage(MESSAGE_SAME_KIND);
    PremiumConsumeFlag = 0;
    return 0;
}

bool BoosterBlocked(uint32_t code) {
    return BoosterRefusedBeside(code, Runs);
}

// The template record of a booster with its duration, ready for the running list.
SkillRecord BoosterRecord(uint32_t code, int seconds) {
    SkillRecord record = {};
    if (const SkillRecord* tpl = FindSkillTemplate(code)) record = *tpl;
    record.dwCode = code;
    record.nDurationSec = seconds;
    return record;
}

void TickBoost(int slot) {
    TimedStatBoost& b = TimedBoosts[slot];
    if (!b.amount) return;
    if (++b.elapsedSteps >= b.durationSec * LOGIC_STEPS_PER_SECOND) b = {};
}

} // namespace

bool FindBoosterUse(uint32_t itemCode, BoosterUse* out) {
    constexpr uint32_t BOOSTER_FAMILY = 0x080A0000;
    if ((itemCode & 0xFFFF0000u) != BOOSTER_FAMILY) return false;
    const Booster* b = FindBooster(itemCode & 0xFFFF);
    if (!b || b->kind == KIND_RECORD_ONLY) return false;
    // The record's places as the restore reads them: life, mana, then stamina or both together.
    int place = 0;
    switch (b->kind) {
    case KIND_LIFE:
        place = 0;
        break;
    case KIND_MANA:
        place = 1;
        break;
    case KIND_STAMINA:
    case KIND_BOTH:
        place = 2;
        break;
    default:
        place = GUARD_BOOSTER_PLACE;
        break;
    }
    if (out) *out = {b->code, DurationByIndex[b->durationIndex], place};
    return true;
}

void StartSkillManaBoost(uint32_t code, int level, int duration) {
    StartBoost(BOOST_SKILL_MANA, duration, GetSkillValue(code, ROLE_MANA_BOOST, level));
}

void RunTimedBoosts() {
    TickBoost(BOOST_VIRTUAL_LIFE);
    TickBoost(BOOST_LIFE);
    if (TimedBoosts[BOOST_VIRTUAL_LIFE].amount && !TimedBoosts[BOOST_LIFE].amount) {
        // The maximum life may have changed since the cast.
        TimedStatBoost& b = TimedBoosts[BOOST_VIRTUAL_LIFE];
        b.percent =
            GetSkillValue(SKILL_VIRTUAL_LIFE, ROLE_LIFE_BOOST, GetRunningSkillLevel(SKILL_VIRTUAL_LIFE));
        b.amount = b.percent * MaximumOf(BOOST_VIRTUAL_LIFE) / 100;
    }
    TickBoost(BOOST_MANA);
    TickBoost(BOOST_STAMINA);
    TickBoost(BOOST_SKILL_DELAY);
    TickBoost(BOOST_SKILL_MANA);
}

int UseBooster(uint32_t itemCode) {
    if (GetPlayerFieldType() == FIELD_TYPE_TOWN) return 0;
    const Booster* b = FindBooster(itemCode & 0xFFFF);
    if (!b || b->kind == KIND_RECORD_ONLY) return 0;
    // Mend: a full running list dropped the booster's record while its item was consumed and its
    // boost started; with no record the same-kind test no longer saw it, so a second item of the
    // kind was taken too and restarted the boost over the first one's remaining time. A full list
    // refuses like a booster of the same kind.
    if (BoosterBlocked(b->code) || !FindFreeRunningSlot()) return Refuse();
    const int seconds = DurationByIndex[b->durationIndex];
    StartBoosterSlots(*b, seconds);
    PremiumConsumeFlag = 1;
    const SkillRecord record = BoosterRecord(b->code, seconds);
    ::AddRunningSkill(&record);
    StopConflictingSkills(&record);
    KeepPlayerLevel(*b);
    PlayPlayerSound(SOUND_BOOSTER, BOOSTER_SOUND_VOLUME);
    InventoryPages::RecalcCharacterStats(0);
    return 1;
}

int UseSkillDelayBooster(uint32_t itemCode) {
    const DelayBooster* b = FindDelayBooster(itemCode & 0xFFFF);
    if (!b) return 1;
    // Mend: as for the other boosters, a full running list refuses rather than consume an item
    // whose record would be dropped.
    if (Runs(SKILL_DELAY_BOOSTER) || !FindFreeRunningSlot()) {
        Refuse();
        return 1;
    }
    TimedStatBoost& slot = TimedBoosts[BOOST_SKILL_DELAY];
    slot.amount = SKILL_DELAY_FLAG;
    slot.durationSec = b->seconds;
    slot.elapsedSteps = 0;
    PremiumConsumeFlag = 1;
    const SkillRecord record = BoosterRecord(SKILL_DELAY_BOOSTER, b->seconds);
    AddRunningSkill(&record);
    StopConflictingSkills(&record);
    PlayPlayerSound(SOUND_BOOSTER, BOOSTER_SOUND_VOLUME);
    InventoryPages::RecalcCharacterStats(0);
    return 1;
}

int RestoreBooster(int itemIndex, int remainingSeconds) {
    const Booster* b = FindBooster(static_cast<uint32_t>(itemIndex) & 0xFFFF);
    if (!b) return 0;
    const int seconds = DurationByIndex[b->durationIndex];
    SkillRecord record = BoosterRecord(b->code, seconds);
    record.nElapsedSteps = (seconds - remainingSeconds) * LOGIC_STEPS_PER_SECOND;
    record.hBuffIcon = BoosterIcon(b->icon);
    ::AddRunningSkill(&record);
    StartBoosterSlots(*b, remainingSeconds);
    return 1;
}

int RestoreSkillDelayBooster(int itemIndex, int remainingSeconds) {
    const DelayBooster* b = FindDelayBooster(static_cast<uint32_t>(itemIndex) & 0xFFFF);
    if (!b) return 0;
    SkillRecord record = BoosterRecord(SKILL_DELAY_BOOSTER, b->seconds);
    record.nElapsedSteps = (b->seconds - remainingSeconds) * LOGIC_STEPS_PER_SECOND;
    record.hBuffIcon = BoosterIcon(0);
    ::AddRunningSkill(&record);
    TimedStatBoost& slot = TimedBoosts[BOOST_SKILL_DELAY];
    slot.amount = SKILL_DELAY_FLAG;
    slot.durationSec = remainingSeconds;
    slot.elapsedSteps = 0;
    return 1;
}
