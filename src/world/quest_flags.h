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

// The progress record of one quest; zero while the quest does not run. Quests 1..3 use the
// first 16 bytes, the quest window's quests the first 20, the others all 28.
struct QuestStateRecord {
    int32_t id;       // the quest number while it runs
    int32_t reserved; // kept and saved
    int32_t target;   // the monster number whose kills count, 0 none
    int32_t state;
    int16_t kills;
    int16_t killsNeeded;
    int32_t timerUsed;  // seconds of the timer icon run (quest 4: the level the weapon last grew)
    int32_t timerTotal; // the timer icon's duration in seconds
};
static_assert(sizeof(QuestStateRecord) == 28);
static_assert(sizeof(QuestStateRecord) == sizeof(sQUEST_PROGRESS));

// The level quests' records, quests 5..13 in order; quest 13, the rank quest, lowers the attack
// and the life while it runs.
constexpr int LEVEL_QUEST_FIRST = 5;
constexpr int LEVEL_QUEST_LAST = 13;
extern QuestStateRecord LevelQuests[LEVEL_QUEST_LAST - LEVEL_QUEST_FIRST + 1];
