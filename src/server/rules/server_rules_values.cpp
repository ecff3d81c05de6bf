// The rules' shared areas, and the rules' values that this system never sets: no player is marked
// for the report, a monster's curse leaves the player as it is, no player has a potion list and no
// field event runs. Their callers read them, so they answer as a server whose rules set none.
#include "server/core/player_table.h"
#include "server/rules/player_combat_values.h"
#include "server/rules/server_rules.h"
#include "world/monster_rules.h"

uint8_t RulesScoreArea[RULES_SCORE_AREA_SIZE];
uint8_t RulesWorkArea[RULES_WORK_AREA_SIZE];
int32_t QuestRandomNumber = 0;

int GetPlayerReportState(const rsPLAYINFO*) {
    return 0;
}
int GetPlayerReportKind(const rsPLAYINFO*) {
    return 0;
}
// The timed effects of a player hold no debuff a monster lays on: the skill goes on, unanswered.
int ApplyMonsterCurse(rsPLAYINFO*, smUNIT*, int, int) {
    return 1;
}
// Potions are not tracked as items, so with a list every carried potion would count as copied:
// the list stays empty and the potion counters check them instead.
int GetPotionListCount(const rsPLAYINFO*) {
    return 0;
}
int GetRunningFieldEvent() {
    return -1;
}
