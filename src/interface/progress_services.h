// The interface's quest, money, life and premium services that the character record, its
// restore and the progress messages use.
#pragma once

#include "interface/interface_states.h"
#include "interface/quest_services.h"
#include "world/quest_flags.h"

#include <cstdint>

// Copies a saved progress record back into the quest state of that quest number.
int RestoreQuest(int number, const sQUEST_PROGRESS* record);
// A quest timer's icon among the running skills (a duration of seconds, of which elapsed have
// passed); the repeat quest's timer runs a day.
int StartQuestTimerIcon(uint32_t code, int duration, int elapsed);
constexpr int LEVEL_QUEST_TIMER_SECONDS = 86400;
// A monster with that quest code was killed: counts it for the running hunting quest.
int OnQuestMonsterKilled(int questCode);
int ResetQuestOnDeath();

// The premium states of kinds 1..4 MSG_PREMIUM_TIME sets: seconds left when it arrived.
extern int32_t PremiumTimeLeft[5];
