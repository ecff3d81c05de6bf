// The player's skill times and marks that other players' skills and the server's relays set.
#pragma once

#include <cstdint>

struct sPLAYER_SKILL_STATE {
    // Game-clock end times, 0 none.
    uint32_t migalEnd, midrandaEnd, forceOfNatureEnd, hellOfValhallaEnd, enchantEnd;
    int32_t enchantLevel;
    int32_t enchantKind; // 3 fire, 4 ice, 5 lightning
    int32_t animaValue;
    int32_t valhallaFloat;
    int32_t shadowValue;
    uint32_t guardEnd;      // the guard booster's end (game clock), 0 none
    int32_t thirdAnimaMark; // set while a Third Anima effect runs on the player
    // The item states of the Snake, Guard, Multi and Horse records.
    int32_t itemStates[4];
    // What the skill activation marks on the own character: a skill object (bomb, spark, hawk,
    // falcon, wolverine) was launched; the hold counter Raving sets; the shots of an archer's
    // skill motion; the Vis Tenus mark.
    int32_t skillObjectFlag;
    int32_t holdCounter;
    int32_t shotCounter;
    int32_t visTenusMark;
    // Game clock of the running-skill timer's last restart, 0 while it is not kept; the server's
    // end of Valhalla's float or of the shadow restarts it.
    uint32_t runningTimerStamp;
};
// Only the own character has these, so they stand beside the unit record rather than in it; the
// relayed skills and the running skills' timers and boosters use them.
extern sPLAYER_SKILL_STATE PlayerSkillState;
