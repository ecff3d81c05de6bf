// The ring of the last 32 finished quests, part of the character's saved game values.
#pragma once

#include <cstdint>

constexpr int COMPLETED_QUEST_RING_SIZE = 32;
struct sCOMPLETED_QUEST_RING {
    int16_t codes[COMPLETED_QUEST_RING_SIZE]; // the n-th code written stands in slot n mod 32
    int32_t counter;                          // codes written so far
};
static_assert(sizeof(sCOMPLETED_QUEST_RING) == 68);
extern sCOMPLETED_QUEST_RING CompletedQuestRing;

int PushCompletedQuest(int code);
