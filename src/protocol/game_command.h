// The game command: the quest and event steps a client reports, and the server's answer to a
// quest step (its reward and the check the client verifies it by).
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_GAME_COMMAND = 0x50320220; // both ways

// The client's step: the step at +8, the quest (the command's sub-command) at +12, a value at +16
// and an extra word at +20.
struct sGAME_COMMAND {
    smPACKET_HEADER head;
    int32_t step;  // +8
    int32_t quest; // +12
    int32_t value; // +16
    int32_t extra; // +20
};
constexpr int GAME_COMMAND_SIZE = 24;
static_assert(sizeof(sGAME_COMMAND) == GAME_COMMAND_SIZE);
static_assert(offsetof(sGAME_COMMAND, step) == 8 && offsetof(sGAME_COMMAND, quest) == 12 &&
              offsetof(sGAME_COMMAND, value) == 16 && offsetof(sGAME_COMMAND, extra) == 20);
sGAME_COMMAND MakeGameCommand(int32_t step, int32_t quest, int32_t value, int32_t extra);

// The server's answer to a quest step: the step at +8, the reward (experience) at +12, its check
// at +16 and the quest at +20.
struct sGAME_COMMAND_ANSWER {
    smPACKET_HEADER head;
    int32_t step;   // +8
    int32_t reward; // +12
    int32_t check;  // +16
    int32_t quest;  // +20
};
static_assert(sizeof(sGAME_COMMAND_ANSWER) == GAME_COMMAND_SIZE);
static_assert(offsetof(sGAME_COMMAND_ANSWER, step) == 8 && offsetof(sGAME_COMMAND_ANSWER, reward) == 12 &&
              offsetof(sGAME_COMMAND_ANSWER, check) == 16 && offsetof(sGAME_COMMAND_ANSWER, quest) == 20);
sGAME_COMMAND_ANSWER MakeGameCommandAnswer(int32_t step, int32_t reward, int32_t check, int32_t quest);
