/*
 * Moves a player into and out of the fifth class quest's last hunt and answers the daily quest
 * report. The hunt steps share classQuestStage: TakeClassQuestStep raises it from 0 to
 * CLASS_QUEST_5_HUNT, TakeClassQuestCheer calls the monster only at that value, and
 * TakeQuestAbandon sets it back to 0. Handlers run their checks before the first write, so a
 * refused step returns 0 with the player unchanged.
 */
#include "server/rules/quest_steps.h"

#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/message_checks.h"
#include "protocol/progress_messages.h"
#include "server/core/player_info.h"
#include "server/rules/item_lists.h"
#include "server/rules/quest_commands.h"

namespace {

bool IsClassQuestStep(const sQUEST_STEP& step, int32_t state) {
    return step.quest == CLASS_QUEST_5 && step.state == state;
}

// Matches on the code alone and ignores the keys, so three tokens with different keys count as 3.
int CountTrackedCode(const rsPLAYINFO* player, uint32_t code) {
    int count = 0;
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
        if (static_cast<uint32_t>(player->ItemTrack[i].code) == code) ++count;
    return count;
}

// Without item tracking the server keeps no list to weigh the tokens against.
bool CarriesTokens(const rsPLAYINFO* player) {
    return !ServerSettings.itemTracking ||
           CountTrackedCode(player, CLASS_QUEST_5_TOKEN) >= CLASS_QUEST_5_TOKENS;
}

void TakeEveryTracked(rsPLAYINFO* player, uint32_t code) {
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i) {
        // A copy, so the keys passed on stay whole even if taking the item clears this slot.
        const rsITEM_KEY key = player->ItemTrack[i];
        if (static_cast<uint32_t>(key.code) == code) TakeTrackedItem(player, code, key.key1, key.key2);
    }
}

} // namespace

int TakeClassQuestStep(rsPLAYINFO* player, const sQUEST_STEP& step) {
    if (!player || !player->lpsmSock) return 0;
    rsQUEST_STATE& q = player->QuestState;
    // Stage 0 is required, so a repeated step finds the hunt already set and sends no second
    // message.
    if (!IsClassQuestStep(step, CLASS_QUEST_5_BEFORE_HUNT) || q.classQuestStage != 0) return 0;
    if (player->CharInfo.level < CLASS_QUEST_5_LEVEL || !CarriesTokens(player)) return 0;
    q.classQuestStage = CLASS_QUEST_5_HUNT;
    // The message carries the state before the hunt, not the stage just stored. The tokens are
    // only counted here, not taken.
    const sQUEST_STEP stage = MakeQuestStep(MSG_QUEST_STAGE, CLASS_QUEST_5_BEFORE_HUNT, CLASS_QUEST_5, 0, 0);
    player->lpsmSock->Send(&stage, sizeof stage, 1);
    return 1;
}

int TakeClassQuestCheer(rsPLAYINFO* player, const sQUEST_STEP& step) {
    if (!player || !IsClassQuestStep(step, CLASS_QUEST_5_HUNT)) return 0;
    if (player->QuestState.classQuestStage != CLASS_QUEST_5_HUNT) return 0;
    // The result is ignored: while the last monster lives nothing new comes, yet the step still
    // returns 1.
    SpawnQuestMonster(player, CLASS_QUEST_5_HUNTED);
    return 1;
}

int TakeQuestAbandon(rsPLAYINFO* player, const sQUEST_ABANDON& step) {
    if (!player || step.quest != CLASS_QUEST_5 || step.state != CLASS_QUEST_5_HUNT) return 0;
    rsQUEST_STATE& q = player->QuestState;
    if (q.classQuestStage != CLASS_QUEST_5_HUNT) return 0;
    q.classQuestStage = 0;
    EndQuestMonster(player);
    // The client deletes them as it gives up: off the list and onto the taken ones, so a save made
    // before it let go cannot bring them back.
    TakeEveryTracked(player, CLASS_QUEST_5_TOKEN);
    TakeEveryTracked(player, CLASS_QUEST_5_REWARD_ITEM);
    return 1;
}

int TakeDailyQuestReport(rsPLAYINFO* player, const sDAILY_QUEST_REPORT& report) {
    if (!player || !player->lpsmSock) return 0;
    // Both ends are included: 60 and 82 pass, 59 and 83 do not.
    if (report.quest < DAILY_QUEST_FIRST || report.quest > DAILY_QUEST_LAST) return 0;
    // The check is made from the same three values as the grant, so change them together.
    const int32_t experience = 0;
    const sBOOSTER_GRANT grant =
        MakeBoosterGrant(DAILY_QUEST_DONE, experience, report.quest,
                         MakeBoosterGrantCheck(DAILY_QUEST_DONE, experience, report.quest));
    player->lpsmSock->Send(&grant, sizeof grant, 1);
    player->nDailyCount1 = 1;
    return 1;
}
