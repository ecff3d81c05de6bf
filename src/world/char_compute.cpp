#include "world/char_compute.h"

#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "gamedata/starting_stats.h"
#include "items/character_vitals.h"
#include "items/inventory.h"
#include "items/inventory_pages.h"
#include "items/relic_mask.h"
#include "items/stat_bonus.h"
#include "skills/running_skills.h"
#include "skills/player_skills.h"
#include "skills/timed_boosts.h"
#include "units/player_skill_state.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/char_restore.h"
#include "world/quest_flags.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The one quest whose state the derived values read: an active rank quest lowers the attack.
constexpr int RANK_QUEST_NUMBER = 13;
static_assert(RANK_QUEST_NUMBER >= LEVEL_QUEST_FIRST && RANK_QUEST_NUMBER <= LEVEL_QUEST_LAST);

QuestStateRecord& RankQuest() {
    return LevelQuests[RANK_QUEST_NUMBER - LEVEL_QUEST_FIRST];
}

int16_t HeldTo16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, 0, INT16_MAX));
}

template <class T> void Clear(T& value) {
    std::memset(static_cast<void*>(&value), 0, sizeof value);
}

// The client's player pointers, put back when the computation ends.
class PlayerPointers {
  public:
    explicit PlayerPointers(smUNITINFO* info)
        : info_(PlayerInfo), unit_(PlayerUnit), left_(SelectedLeftSkill), right_(SelectedRightSkill) {
        PlayerInfo = info;
        // No unit: the models, sounds and effects the rules would touch belong to none.
        PlayerUnit = nullptr;
    }
    ~PlayerPointers() {
        PlayerInfo = info_;
        PlayerUnit = unit_;
        SelectedLeftSkill = left_;
        SelectedRightSkill = right_;
    }
    PlayerPointers(const PlayerPointers&) = delete;
    PlayerPointers& operator=(const PlayerPointers&) = delete;

  private:
    smUNITINFO* info_;
    smUNIT* unit_;
    SkillRecord* left_;
    SkillRecord* right_;
};

class QuietPass {
  public:
    QuietPass() : kept_(QuietStatPass) { QuietStatPass = true; }
    ~QuietPass() { QuietStatPass = kept_; }
    QuietPass(const QuietPass&) = delete;
    QuietPass& operator=(const QuietPass&) = delete;

  private:
    bool kept_;
};

} // namespace

void ResetCharacterState() {
    Clear(InventoryPages::page1);
    Clear(InventoryPages::page2);
    Clear(HeldItem);
    for (sEQUIP_SLOT& row : EquipSlotTable)
        row.itemIndex = 0;
    InventoryPages::attackBonusPercent = 0;
    InventoryPages::attackBonusFlat = 0;
    InventoryPages::strengthKind = 0;
    InventoryPages::agilityKind = 0;
    InventoryPages::spiritKind = 0;
    Clear(PlayerSkillList);
    Clear(RunningSkillList);
    Clear(TimedBoosts);
    Clear(PlayerSkillState);
    Clear(BuffStateValues);
    Clear(CharacterBonus);
    Clear(StatBonusDisplay);
    Clear(StatBoosterTerms);
    Clear(SavedPlayerInfo);
    Clear(SkillFreePoints);
    QuestRewardFlags = 0;
    QuestRewardFlags2 = 0;
    LevelQuestFlags = 0;
    RankQuest() = {};
    Clear(PotionAllowanceTable);
    // The relics lower the items' stat requirements, which decide whether a worn item counts.
    RelicMask = 0;
}

int ComputeCharacterValues(const smUNITINFO* info, const sCHAR_RECORD* record, sCHARACTER_VALUES* values) {
    ResetCharacterState();
    smUNITINFO character = *info;
    // What a record states of its derived values is the client's word: a term the rules leave
    // alone (an attack no formula of the class covers, a class without a life rule) starts from
    // nothing instead.
    character.attackMin = character.attackMax = character.critical = 0;
    character.defence = 0;
    character.weightLimit = 0;
    character.lifeMax = character.manaMax = character.staminaMax = 0;
    {
        PlayerPointers pointers(&character);
        QuietPass quiet;
        InventoryPages::ApplyClassTable();
        sRECORD_SKILLS skills = {};
        int rewardFlags = 0;
        if (record) {
            const sRECORD_GAME& game = record->game;
            sRECORD_ITEM_DROPS drops;
            PlaceRecordItems(record, InventoryPages::page1, InventoryPages::page2, nullptr, &drops);
            if (game.activeQuest == RANK_QUEST_NUMBER) {
                // The rank quest's record is all of the saved progress; nothing else of the
                // quest windows comes back with it.
                QuestStateRecord& rank = RankQuest();
                std::memcpy(static_cast<void*>(&rank), &game.questProgress, sizeof rank);
                rank.id = RANK_QUEST_NUMBER;
            }
            QuestRewardFlags = game.questRewardFlags;
            QuestRewardFlags2 = game.questRewardFlags2;
            LevelQuestFlags = game.levelQuestFlags;
            skills = game.skills;
            rewardFlags = game.questRewardFlags;
        }
        // The client's restore, in its order: the pages settled and computed, the skill list
        // built, then the skills restored and computed again.
        SettleRecordItems();
        InventoryPages::RecalcCharacterStats(0);
        CheckAllRequirements();
        BuildPlayerSkillList();
        RestoreRecordSkills(&skills, rewardFlags);
    }
    values->attackMin = HeldTo16(character.attackMin);
    values->attackMax = HeldTo16(character.attackMax);
    values->critical = HeldTo16(character.critical);
    values->weight = character.weight;
    values->weightLimit = character.weightLimit;
    values->lifeMax = character.lifeMax;
    ResetCharacterState();
    return 1;
}

int ComputeNewCharacterValues(int classCode, sCHARACTER_VALUES* values) {
    const int32_t* start = StartingStatsOf(classCode);
    if (!start) return 0;
    smUNITINFO info = {};
    info.classCode = classCode;
    info.level = 1;
    info.strength = start[0];
    info.spirit = start[1];
    info.talent = start[2];
    info.agility = start[3];
    info.health = start[4];
    return ComputeCharacterValues(&info, nullptr, values);
}
