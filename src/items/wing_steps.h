// The wing exchange's steps, by the wing the player carries: the items each step takes, its price
// and the wing it gives, with the help pages and the confirm text the client shows. The client
// checks the bag against them and the server takes and gives by the same rows.
#pragma once

#include <cstdint>

constexpr int WING_STEPS = 6;
constexpr int WING_STEP_ITEMS = 3;
constexpr uint32_t WING_FIRST = 0x08030100, WING_LAST_TRADED = 0x08030500, WING_FINAL = 0x08030600;

struct sWING_STEP {
    uint32_t needed[WING_STEP_ITEMS]; // in the order the request names them; 0 unused
    int32_t price;
    uint32_t result;
    const char* failureFile;
    const char* successFile;
    const char* confirmText;
};

// Step 0 is the player without a wing; step s (1..5) the player who carries wing s.
extern const sWING_STEP WingSteps[WING_STEPS];
