#include "world/quest_ring.h"

// PLACEHOLDER: the ring waits for the character record's save and restore; the ring is complete.
sCOMPLETED_QUEST_RING CompletedQuestRing = {};

// PLACEHOLDER: waits for the play logic's quest data; the ring write is complete.
int PushCompletedQuest(int code) {
    CompletedQuestRing.codes[CompletedQuestRing.counter & (COMPLETED_QUEST_RING_SIZE - 1)] = (int16_t)code;
    CompletedQuestRing.counter++;
    return 1;
}
