// The quest steps a client reports outside the game command: giving up the fifth class quest, its
// two steps before the last hunt, the daily quest's report; and the server's stage message that
// sends the player to the last hunt.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t MSG_QUEST_ABANDON = 0x48470102;      // User link
constexpr uint32_t MSG_CLASS_QUEST_STEP = 0x48470100;   // User link: the step before the last hunt
constexpr uint32_t MSG_CLASS_QUEST_CHEER = 0x484700FB;  // Area link: the step in the last hunt
constexpr uint32_t MSG_QUEST_STAGE = 0x484700FA;        // server to client
constexpr uint32_t MSG_DAILY_QUEST_REPORT = 0x48470077; // Data link; the server's answer is the booster grant

// The fifth class quest, its state before the last hunt and in it, and the value its steps carry.
constexpr int32_t CLASS_QUEST_5 = 48;
constexpr int32_t CLASS_QUEST_5_BEFORE_HUNT = 7;
constexpr int32_t CLASS_QUEST_5_HUNT = 8;
constexpr int32_t CLASS_QUEST_STEP_VALUE = 200;

// A quest step, and the server's stage message in the same words: the state at +8, the quest at
// +12, a value at +16 and an extra word at +20.
struct sQUEST_STEP {
    smPACKET_HEADER head;
    int32_t state; // +8
    int32_t quest; // +12
    int32_t value; // +16
    int32_t extra; // +20
};
constexpr int QUEST_STEP_SIZE = 24;
static_assert(sizeof(sQUEST_STEP) == QUEST_STEP_SIZE);
static_assert(offsetof(sQUEST_STEP, state) == 8 && offsetof(sQUEST_STEP, quest) == 12 &&
              offsetof(sQUEST_STEP, value) == 16 && offsetof(sQUEST_STEP, extra) == 20);
sQUEST_STEP MakeQuestStep(uint32_t code, int32_t state, int32_t quest, int32_t value, int32_t extra);

// Giving up goes out through the user command's four plain values: the quest first (+8), then
// its state (+12); the other way round from the steps above.
struct sQUEST_ABANDON {
    smPACKET_HEADER head;
    int32_t quest; // +8
    int32_t state; // +12
    int32_t value; // +16
    int32_t extra; // +20
};
static_assert(sizeof(sQUEST_ABANDON) == QUEST_STEP_SIZE);
static_assert(offsetof(sQUEST_ABANDON, quest) == 8 && offsetof(sQUEST_ABANDON, state) == 12);
sQUEST_ABANDON MakeQuestAbandon(int32_t quest, int32_t state);

// The daily quest's report when its targets are done: the first target's count at +8, the quest
// (60..79) at +12, the ordinary and the special done flag at +16 and +20, the first target's kill
// number at +24, 1 at +28, the other two targets' kill numbers at +32 and +36.
struct sDAILY_QUEST_REPORT {
    smPACKET_HEADER head;
    int32_t firstCount;  // +8
    int32_t quest;       // +12
    int32_t doneFlag;    // +16
    int32_t specialDone; // +20
    int32_t killNumber0; // +24
    int32_t one;         // +28
    int32_t killNumber1; // +32
    int32_t killNumber2; // +36
};
constexpr int DAILY_QUEST_REPORT_SIZE = 40;
static_assert(sizeof(sDAILY_QUEST_REPORT) == DAILY_QUEST_REPORT_SIZE);
static_assert(offsetof(sDAILY_QUEST_REPORT, quest) == 12 &&
              offsetof(sDAILY_QUEST_REPORT, killNumber0) == 24 && offsetof(sDAILY_QUEST_REPORT, one) == 28 &&
              offsetof(sDAILY_QUEST_REPORT, killNumber2) == 36);
sDAILY_QUEST_REPORT MakeDailyQuestReport(int32_t firstCount, int32_t quest, int32_t doneFlag,
                                         int32_t specialDone, const int32_t killNumbers[3]);
