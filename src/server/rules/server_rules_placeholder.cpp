#include "server/core/player_table.h"
#include "server/rules/player_combat_values.h"
#include "server/rules/server_rules.h"
#include "server/server_services.h"
#include "world/monster_rules.h"

uint8_t RulesScoreArea[RULES_SCORE_AREA_SIZE];
uint8_t RulesWorkArea[RULES_WORK_AREA_SIZE];
int32_t QuestRandomNumber = 0;

// PLACEHOLDER: waits for the rules that mark players for the report; nobody is reported.
int GetPlayerReportState(const rsPLAYINFO*) {
    return 0;
}
int GetPlayerReportKind(const rsPLAYINFO*) {
    return 0;
}
// PLACEHOLDER: waits for the timed effect slots; the curse is only noted.
int ApplyMonsterCurse(rsPLAYINFO*, smUNIT*, int kind, int) {
    ServerPlaceholderLog.monsterCurses++;
    ServerPlaceholderLog.lastCurseKind = kind;
    return 1;
}
// PLACEHOLDER: waits for the potion rules; no player has a potion list.
int GetPotionListCount(const rsPLAYINFO*) {
    return 0;
}
// PLACEHOLDER: waits for the field events of the rules; none runs.
int GetRunningFieldEvent() {
    return -1;
}
