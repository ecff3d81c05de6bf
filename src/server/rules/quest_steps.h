// The quest steps a client reports outside the game command: the fifth class quest's way into its
// last hunt, the hunt's call for its monster, giving the hunt up, and the daily quest's report. Each
// is decided on what the
// server keeps of the player (his quest stage, level and tracked items); a step that does not fit
// changes nothing and is answered with nothing.
#pragma once

#include "protocol/quest_steps.h"

struct rsPLAYINFO;

// The name of the last hunt's monster.
constexpr const char* CLASS_QUEST_5_HUNTED = "Hestian";
// The quest items the fifth class quest gives: one per early hunt, three needed for the last; the
// last hunt's reward.
constexpr uint32_t CLASS_QUEST_5_TOKEN = 0x07011900;
constexpr int CLASS_QUEST_5_TOKENS = 3;
constexpr uint32_t CLASS_QUEST_5_REWARD_ITEM = 0x07012A00;
constexpr int CLASS_QUEST_5_LEVEL = 80;

// The step before the last hunt (state 7): with the level and the three tokens, the player's stage
// becomes the hunt and the stage message sends him there. 1 when it did.
int TakeClassQuestStep(rsPLAYINFO* player, const sQUEST_STEP& step);
// The step in the last hunt (state 8): its monster comes at the player, one at a time. 1 when the
// step fitted the stage.
int TakeClassQuestCheer(rsPLAYINFO* player, const sQUEST_STEP& step);
// Giving up the last hunt (state 8): the stage ends, its monster leaves, and the quest items the
// client deletes leave the tracked list. 1 when it did.
int TakeQuestAbandon(rsPLAYINFO* player, const sQUEST_ABANDON& step);

// The daily quests the report may name: the repeat quests 60..79 and the special giver's 80..82.
constexpr int32_t DAILY_QUEST_FIRST = 60, DAILY_QUEST_LAST = 82;
// The value the grant gives the quest's done flag.
constexpr int32_t DAILY_QUEST_DONE = 1;
// The daily quest's report, its targets done: answered with the grant the client ends the quest by
// (the done flag for the day, no experience: the kills are the client's word, the server counts no
// daily targets), and the player's first daily count is set so that midnight clears the flag
// again. 1 when answered; 0 for a quest outside the daily ones, which is answered with nothing.
int TakeDailyQuestReport(rsPLAYINFO* player, const sDAILY_QUEST_REPORT& report);
