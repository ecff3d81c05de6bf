// What the character record carries of the quests: the progress record of a quest, and the quest
// bits and values the server grants. The record's restore fills them, the experience rules read
// them, and the client's quest windows and messages move them.
#pragma once

#include <cstdint>

// Quest bits the server grants and the record carries.
extern int32_t QuestRewardFlags;
extern int32_t QuestRewardFlags2;
extern int32_t LevelQuestFlags;
// Two quest values the server keeps for the quest windows.
extern int16_t ServerQuestValues[2];

// The progress record of a quest as `GetActiveQuest` copies it out (28 bytes).
struct sQUEST_PROGRESS {
    int32_t code;
    int32_t value1;
    int32_t subState;
    int32_t state;
    uint16_t count;
    uint16_t reserved18;
    int32_t timerUsed;  // seconds of the quest's timer icon already run
    int32_t timerTotal; // the timer icon's duration
};
static_assert(sizeof(sQUEST_PROGRESS) == 28);
