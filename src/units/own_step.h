// What the play loop asks of the own character's step and what the step leaves for it: the
// death-return choice, the warp scroll in use, the pending heal and the walk-one-step request.
#pragma once

#include "win32_types.h"

#include <cstdint>

struct sPENDING_HEAL {
    int32_t pending; // applied and cleared at the end of the next finished motion
    int32_t life, mana, stamina;
};

struct sOWN_STEP_STATE {
    DWORD lastMoveTime;             // GameClock of the last step the own character moved
    int32_t deathReturnMode;        // 0 none chosen, 1 revive in place, 2 return to town, 3 quit
    int32_t noPenalty;              // the death costs nothing (and the character revives after 10 s)
    uint32_t warpScrollCode;        // the warp scroll being used, 0 none
    int32_t pageSwap;               // an inventory page-swap request, 0 none
    int32_t weaponSetSwap;          // a request to show the other set of body and costume
    int32_t weaponSet;              // 0 the body armour is shown, 1 the costume
    int32_t walkOneStep;            // stop walking as soon as a step does not move
    int32_t effectLevel;            // the effect-reduction level: 2 and above starts no dust
    int32_t quitRequested;          // mode 3 asked the game to close
    int32_t portraitFollowsTouched; // a player the character bumps into is shown in the portrait
    sPENDING_HEAL heal;
    // Collections reported to the server. No event counts them on the client: nothing starts the
    // collection event, so every finished collection is reported.
    int32_t collectCount;
    // The expired flags of the timed items on the first inventory page, by slot.
    uint8_t timedItemExpired[100];
};
extern sOWN_STEP_STATE OwnStep;

constexpr int DEATH_RETURN_NONE = 0;
constexpr int DEATH_RETURN_IN_PLACE = 1;
constexpr int DEATH_RETURN_TOWN = 2;
constexpr int DEATH_RETURN_QUIT = 3;
