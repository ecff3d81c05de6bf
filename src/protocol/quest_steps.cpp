/*
 * Fills fixed-layout quest messages from plain arguments; each builder starts from MakeMessage
 * with its code, returns the struct by value and checks none of its arguments.
 */
#include "protocol/quest_steps.h"

sQUEST_STEP MakeQuestStep(uint32_t code, int32_t state, int32_t quest, int32_t value, int32_t extra) {
    sQUEST_STEP m = MakeMessage<sQUEST_STEP>(code);
    m.state = state;
    m.quest = quest;
    m.value = value;
    m.extra = extra;
    return m;
}

sQUEST_ABANDON MakeQuestAbandon(int32_t quest, int32_t state) {
    sQUEST_ABANDON m = MakeMessage<sQUEST_ABANDON>(MSG_QUEST_ABANDON);
    m.quest = quest;
    m.state = state;
    return m;
}

sDAILY_QUEST_REPORT MakeDailyQuestReport(int32_t firstCount, int32_t quest, int32_t doneFlag,
                                         int32_t specialDone, const int32_t killNumbers[3]) {
    sDAILY_QUEST_REPORT m = MakeMessage<sDAILY_QUEST_REPORT>(MSG_DAILY_QUEST_REPORT);
    m.firstCount = firstCount;
    m.quest = quest;
    m.doneFlag = doneFlag;
    m.specialDone = specialDone;
    // killNumbers must point to three readable values; the first is stored apart from the other
    // two because the constant word at +28 lies between them.
    m.killNumber0 = killNumbers[0];
    m.one = 1;
    m.killNumber1 = killNumbers[1];
    m.killNumber2 = killNumbers[2];
    return m;
}
