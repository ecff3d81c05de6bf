#include "server/players/character_values.h"

#include "server/core/player_info.h"
#include "server/rules/player_combat_values.h"
#include "world/char_compute.h"
#include "world/char_record.h"

int ComputePlayerValues(rsPLAYINFO* player, const sCHAR_RECORD* record, sCHARACTER_VALUES* values) {
    return ComputeCharacterValues(record ? &record->info : &player->CharInfo, record, values);
}

void KeepPlayerValues(rsPLAYINFO* player, const sCHARACTER_VALUES& values) {
    PlayerAttackValues* v = AttackValuesOf(player);
    v->attackMin = values.attackMin;
    v->attackMax = values.attackMax;
    v->critical = values.critical;
    v->weightLimit = values.weightLimit;
    v->lifeMax = values.lifeMax;
}

void TakePlayerValues(rsPLAYINFO* player, const sCHAR_RECORD* record) {
    sCHARACTER_VALUES values = {};
    ComputePlayerValues(player, record, &values);
    KeepPlayerValues(player, values);
}
