#include "server/players/character_values.h"

#include "base/process_globals.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/rules/player_combat_values.h"
#include "world/char_compute.h"
#include "world/char_record.h"
#include "world/play_rules.h"

namespace {

// The rules judge a timed item by the client's clock of server time, which the server sends its
// clients from its own calendar: the server's computation reads that calendar, so an item whose
// time has run out counts for nothing here as it does in the client's restore.
class ServerCalendarClock {
  public:
    ServerCalendarClock() : time_(ServerClockTime), tick_(ServerClockTick) {
        ServerClockTime = static_cast<DWORD>(dwServerClock);
        ServerClockTick = GameClock;
    }
    ~ServerCalendarClock() {
        ServerClockTime = time_;
        ServerClockTick = tick_;
    }
    ServerCalendarClock(const ServerCalendarClock&) = delete;
    ServerCalendarClock& operator=(const ServerCalendarClock&) = delete;

  private:
    DWORD time_, tick_;
};

} // namespace

int ComputePlayerValues(rsPLAYINFO* player, const sCHAR_RECORD* record, sCHARACTER_VALUES* values) {
    ServerCalendarClock clock;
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

void TakeNewCharacterValues(rsPLAYINFO* player, int classCode) {
    sCHARACTER_VALUES values = {};
    ServerCalendarClock clock;
    if (ComputeNewCharacterValues(classCode, &values)) KeepPlayerValues(player, values);
}
