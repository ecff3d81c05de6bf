// The quest steps a client reports: level-gated item gifts, the class and rank quests with their
// experience, the quest monsters some steps call up or look for, and the guard that refuses a
// reward given before. Beside them the weapon quest's drop roll, the class-up item, the ring of
// finished quests on the player record and the tables of the quest letters.
#pragma once

#include "protocol/game_command.h" // the command and its answer

#include <cstddef>
#include <cstdint>

struct rsPLAYINFO;
struct smUNIT;

// The quest command as the client sends it (sGAME_COMMAND) and the answer the server gives
// (sGAME_COMMAND_ANSWER), 24 bytes each; the rules read the command as words.
constexpr int QUEST_COMMAND_SIZE = GAME_COMMAND_SIZE;
constexpr int QUEST_COMMAND_WORDS = QUEST_COMMAND_SIZE / 4;
// Word indexes of the client's step, quest code, value and extra.
enum {
    QUEST_WORD_STEP = offsetof(sGAME_COMMAND, step) / 4,
    QUEST_WORD_CODE = offsetof(sGAME_COMMAND, quest) / 4,
    QUEST_WORD_VALUE = offsetof(sGAME_COMMAND, value) / 4,
    QUEST_WORD_EXTRA = offsetof(sGAME_COMMAND, extra) / 4,
};

// The weapon quest's stage as the server tells it: {+8 stage, +12 QUEST_WEAPON_KIND, +16 value}.
constexpr uint32_t MSG_WEAPON_QUEST_STATE = 0x50320222;
constexpr int QUEST_WEAPON_KIND = 256;

// The log reasons of a refused quest command: its reward was given (the quest is in the ring), or
// the same low command came twice.
constexpr int QUEST_LOG_IN_RING = 8821;
constexpr int QUEST_LOG_REPEATED = 8820;

// The experience of the quest rewards.
constexpr int32_t QUEST_41_EXPERIENCE = 133789507;
constexpr int32_t QUEST_256_EXPERIENCE = 231188270;
constexpr int32_t QUEST_262_EXPERIENCE = 479391996;

// What the server's configuration sets for the quests: the event switch that lets the food of
// quest 41 look for its stone.
struct sQUEST_SETTINGS {
    int32_t eventSwitch;
};
extern sQUEST_SETTINGS QuestSettings;

// The step the message names (words as QUEST_WORD_*; the handler may rewrite +12 and +20 before it
// echoes them). 0 when the player has no connection, else 1.
int HandleQuestCommand(rsPLAYINFO* player, int32_t* message);
// 1 when the command's reward may be given, which puts it in the ring; 0 (with a log line) when it
// was given before or repeats the last low command.
int ValidateQuestCommand(rsPLAYINFO* player, const int32_t* message);

// The ring of the last QUEST_RING_SIZE finished quests (16-bit codes).
int IsQuestInRing(const rsPLAYINFO* player, int quest);
void AddQuestToRing(rsPLAYINFO* player, int quest);

// The item the weapon quest gives this player for this monster's death, 0 for none; a lucky roll
// moves the quest on to its next stage, which the client is told.
uint32_t RollWeaponQuestDrop(rsPLAYINFO* player, smUNIT* monster);
// A weapon-quest message (+12 QUEST_WEAPON_KIND) sets the stage (+8) and value (+16).
void SetWeaponQuestState(rsPLAYINFO* player, const int32_t* message);
// The class-up item of the first class tier's step 2, stamped and sent: the send's result, 0 when
// not due, already held or not defined.
int GiveClassUpItem(rsPLAYINFO* player, int step);
// 1 when the player may have the monster's quest item.
int CanGetQuestItemDrop(const rsPLAYINFO* player, const smUNIT* monster);

// The quest letters, keyed by a character code ('<' 60 .. 'R' 82).
int GetQuestLevelWindow(const rsPLAYINFO* player, int letter);
int CheckQuestRequirements(int letter, int a, int b, int c);
int32_t GetQuestLetterReward(int letter);

// 1 while the monster the player's quest commands made still lives and, when it is the player's
// summon, its life end has not come.
int HasLivingQuestMonster(const rsPLAYINFO* player);
// The monster the player's quest made leaves the world now, living or not.
void EndQuestMonster(rsPLAYINFO* player);
// The named monster at the player as his quest monster, one at a time: none while the last lives or
// when the monster table has no such name.
smUNIT* SpawnQuestMonster(rsPLAYINFO* player, const char* name);
