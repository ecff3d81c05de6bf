/*
 * Packs the game command and its answer. Both go out under MSG_GAME_COMMAND, so the code alone
 * cannot tell them apart; quest is the second argument in one, the last in the other.
 */
#include "protocol/game_command.h"

sGAME_COMMAND MakeGameCommand(int32_t step, int32_t quest, int32_t value, int32_t extra) {
    sGAME_COMMAND m = MakeMessage<sGAME_COMMAND>(MSG_GAME_COMMAND);
    m.step = step;
    m.quest = quest;
    m.value = value;
    m.extra = extra;
    return m;
}

sGAME_COMMAND_ANSWER MakeGameCommandAnswer(int32_t step, int32_t reward, int32_t check, int32_t quest) {
    sGAME_COMMAND_ANSWER m = MakeMessage<sGAME_COMMAND_ANSWER>(MSG_GAME_COMMAND);
    m.step = step;
    m.reward = reward;
    m.check = check;
    m.quest = quest;
    return m;
}
