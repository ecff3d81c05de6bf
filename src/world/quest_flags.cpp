/*
 * Defines the shared quest state, zero at start; LevelQuests has nine records.
 */
#include "world/quest_flags.h"

int32_t QuestRewardFlags = 0;
int32_t QuestRewardFlags2 = 0;
int32_t LevelQuestFlags = 0;
int16_t ServerQuestValues[2] = {};
QuestStateRecord LevelQuests[LEVEL_QUEST_LAST - LEVEL_QUEST_FIRST + 1] = {};
