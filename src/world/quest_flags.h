// The quest bits and values the server grants and the character record carries. The record's
// restore fills them, the experience rules read them, and the client's quest windows and messages
// move them.
#pragma once

#include <cstdint>

// Quest bits the server grants and the record carries.
extern int32_t QuestRewardFlags;
extern int32_t QuestRewardFlags2;
extern int32_t LevelQuestFlags;
// Two quest values the server keeps for the quest windows.
extern int16_t ServerQuestValues[2];
