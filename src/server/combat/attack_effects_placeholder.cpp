// Stand-ins for the attack handler's operations that the skill evaluations call.
#include "server/combat/combat.h"

// PLACEHOLDER: waits for the area attack handler's administrator trace; sends nothing.
int SendAdminTrace(rsPLAYINFO* player, const char* text) {
    (void)player;
    (void)text;
    return 0;
}

// PLACEHOLDER: waits for the monster damage rules' critical chance; no critical.
int GetMonsterCriticalChance(rsPLAYINFO* player, smUNIT* monster, int critical) {
    (void)player;
    (void)monster;
    (void)critical;
    return 0;
}
