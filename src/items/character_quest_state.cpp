/*
 * Answers a quest's state through an installable hook, else 0.
 */
#include "items/character_quest_state.h"

int (*RunningQuestStateHook)(int number) = nullptr;

int RunningQuestState(int number) {
    return RunningQuestStateHook ? RunningQuestStateHook(number) : 0;
}
