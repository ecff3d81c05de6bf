/*
 * Appends finished quest codes to a ring, the 33rd overwriting the first.
 */
#include "world/quest_ring.h"

sCOMPLETED_QUEST_RING CompletedQuestRing = {};

int PushCompletedQuest(int code) {
    CompletedQuestRing.codes[CompletedQuestRing.counter & (COMPLETED_QUEST_RING_SIZE - 1)] = (int16_t)code;
    CompletedQuestRing.counter++;
    return 1;
}
