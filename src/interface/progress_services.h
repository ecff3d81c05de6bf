// The interface's quest, money, life and premium services that the character record, its
// restore and the progress messages use.
#pragma once

#include "interface/quest_services.h"

#include <cstdint>

// Quest bits the server grants and the record carries.
extern int32_t QuestRewardFlags;
extern int32_t QuestRewardFlags2;
extern int32_t LevelQuestFlags;
// Two quest values the server keeps for the quest windows.
extern int16_t ServerQuestValues[2];

// Copies a saved progress record back into the quest state of that quest number.
int RestoreQuest(int number, const sQUEST_PROGRESS* record);
// The level-quest timer, and a quest timer's icon among the running skills (a duration of
// seconds, of which elapsed have passed).
int IsQuestTimerRunning();
int StartQuestTimerIcon(uint32_t code, int duration, int elapsed);
constexpr uint32_t LEVEL_QUEST_TIMER_CODE = 0x09010010;
constexpr int LEVEL_QUEST_TIMER_SECONDS = 86400;
// A monster with that quest code was killed: counts it for the running hunting quest.
int OnQuestMonsterKilled(int questCode);
int ResetQuestOnDeath();

// Gold: adds and reports it; spends it (with the castle tax when asked), 0 when it would go
// below zero.
int AddMoney(int amount);
int SpendMoney(int amount, int withTax);
// The player's life, kept within 0 and the maximum.
int SetPlayerLife(int value);

class QuestWindow {
  public:
    // The six booster state words and the two booster values of the quest state.
    static int32_t boosterState[6];
    static int16_t boosterValues[2];
};

// The premium item list: adds a running timed item (end = now + seconds); 1 when added.
class PremiumItemWindow {
  public:
    static int AddTimedItem(int kind, int seconds, int flag, const char* name, int value, int conflictKind);
    // 1 when a running item of that kind is in the list.
    static int HasRunningKind(int kind);
    // The mana reduction a restored potion of that kind gives.
    static int32_t manaReduceValue;
};
// The premium states of kinds 1..4 MSG_PREMIUM_TIME sets: seconds left when it arrived.
extern int32_t PremiumTimeLeft[5];

// The two guide pets on the player.
class GuidePet {
  public:
    static int32_t kind;  // 0 none, 1..4
    static int32_t on;    // the player switched it on
    static int32_t shown; // its model is on the player
    static int SpawnPet();
    static int Hide();
    static int Welcome();
};
class PcBangGuidePet {
  public:
    static int32_t shown;
    static int SpawnPet();
    static int Hide();
    static int Show();
};
