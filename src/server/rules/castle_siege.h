// The weekly castle siege of the castle field: the siege record, its start, step, end and clearing,
// the castle's units at their fixed points, the siege score, and what the owning clan is served
// between sieges (settings, the owner notice, the daily potions, the treasury) and the server fund.
#pragma once

#include "protocol/event_messages.h" // the tax and the owner's notice
#include "protocol/fund_messages.h"

#include "protocol/castle_messages.h" // the settings and the score board
#include "server/rules/castle_money.h"

#include <cstddef>
#include <cstdint>

struct rsPLAYINFO;
struct smUNIT;
struct smUNITINFO;
struct ServerArea;
struct SiegeScoreEntry;
class MessageReader;

constexpr int CASTLE_SIEGE_FIELD = 33;

// Message codes and sizes.
// The treasury request (the client's siege request); the fund contribution is in
// protocol/fund_messages.h.
constexpr int SIEGE_SETTINGS_SIZE = CASTLE_SETTINGS_SIZE;
constexpr int CASTLE_SCORE_SIZE = CASTLE_SCORES_SIZE;

// States of the siege.
enum { SIEGE_IDLE = 0, SIEGE_RUNNING = 1, SIEGE_FINISHED = 3 };

// The castle units' monster codes.
constexpr int32_t CASTLE_UNIT_GATE = 0x5010;
constexpr int32_t CASTLE_UNIT_CRYSTAL = 0x5030;
constexpr int32_t CASTLE_UNIT_TOWER_ICE = 0x5022;
constexpr int32_t CASTLE_UNIT_TOWER_LIGHTNING = 0x5021;
constexpr int32_t CASTLE_UNIT_TOWER_FIRE = 0x5020;
constexpr int32_t CASTLE_UNIT_TOWER_PLAIN = 0x5023;
constexpr int32_t CASTLE_UNIT_SOLDIERS[3] = {0x5100, 0x5110, 0x5120};
constexpr int CASTLE_TOWER_COUNT = 6;
constexpr int CASTLE_SOLDIER_KIND_COUNT = 3;
// The byte of the scan's counts after the soldier kinds': the crystals.
constexpr int CRYSTAL_COUNT_AT = CASTLE_SOLDIER_KIND_COUNT;
constexpr int CASTLE_SOLDIERS_MAX = 20;
constexpr int CASTLE_TAX_MAX = 10;

// Times, milliseconds of dwServerTick.
constexpr uint32_t SIEGE_LENGTH_MS = 7200000;
constexpr uint32_t SIEGE_FINISHED_MS = 5000;
constexpr uint32_t SIEGE_SCORE_LOG_MS = 300000;
constexpr uint32_t LEAGUE_PAUSE_MS = 180000;
constexpr uint32_t CASTLE_STOCK_MS = 60000;
constexpr uint32_t CASTLE_HANDOUT_MS = 1000;
constexpr uint32_t CASTLE_OWNER_NOTICE_MS = 60000;
constexpr int CASTLE_REWARD_STOCK_MAX = 1440;
constexpr uint32_t CASTLE_REWARD_ITEM = 0x04010400;

// The server's prices of the castle's defences: a tower whose element changed, and one soldier of
// each kind; the settings log shows what a change cost.
constexpr int SIEGE_TOWER_PRICE = 500000;
constexpr int SIEGE_SOLDIER_PRICES[CASTLE_SOLDIER_KIND_COUNT] = {50000, 100000, 300000};
// The money hooks' reason for a castle settings change paid.
constexpr int CASTLE_SETTINGS_MONEY_REASON = 640;

// The siege score table: 100 rows {clan code, damage dealt to the crystal, hits}.
constexpr int SIEGE_TABLE_ROWS = 100;
constexpr int SIEGE_TABLE_BYTES = 1200;
constexpr int SIEGE_TOP_CLANS = 10;

// The siege record. The score table and the crystal are kept as 32-bit handles so that the record
// keeps its 380 bytes on every machine: the table as SIEGE_TABLE_* (none, the state's own, the
// spare one a crystal took), the crystal as its server unit slot + 1 (0 none).
enum { SIEGE_TABLE_NONE = 0, SIEGE_TABLE_OWN = 1, SIEGE_TABLE_SPARE = 2 };
struct CastleSiegeState {
    int32_t state;
    int32_t ownerClan;
    int32_t gateDown;
    int32_t reserved0;
    int32_t stepCounter;
    int32_t currentTax;
    int32_t pendingTax;
    uint32_t endTime;
    int32_t rewardStock;
    uint32_t nextStockTime;
    uint32_t nextHandoutTime;
    int32_t lastRewardedSlot;
    uint32_t startTime;
    int16_t elapsedSeconds, totalSeconds;
    int32_t ownerValue;
    uint8_t reserved1[40];
    // The last settings the owner stored, as the castle menu sends them: the next siege's towers and
    // soldiers and the tax and option that come into force at 23:00.
    sCASTLE_SETTINGS_MESSAGE settings;
    // The score board as the field's players are sent it (no code yet: nothing to send).
    sCASTLE_SCORES_MESSAGE scoreMessage;
    int32_t scoreTable; // SIEGE_TABLE_*
    // The living soldiers of the three kinds, then the living crystals, as the last scan counted them
    // (each up to 100); the four bytes go to the field's clients with the castle's state.
    uint8_t soldierCounts[4];
    uint8_t towerCounts[4];
    int32_t crystalUnit; // server unit slot + 1, 0 none
    uint32_t nextScoreLogTime;
};
static_assert(sizeof(CastleSiegeState) == 380 && offsetof(CastleSiegeState, settings) == 100 &&
              offsetof(CastleSiegeState, scoreMessage) == 184);
extern CastleSiegeState CastleSiege;

// The league: a series of sieges, one three minutes after the other, until its end.
struct CastleLeague {
    int32_t flag;
    uint32_t start, end;
    uint32_t nextSiegeTime;
};
extern CastleLeague League;

// What the server's configuration sets for the siege (all 0 unless set): the switch (2 asks the
// next start for a league, after which it is 1), the weekday (0 Sunday .. 6) and the hour (0
// switches the schedule off).
struct CastleSiegeSettings {
    int32_t siegeSwitch;
    int16_t siegeWeekday;
    int16_t siegeHour;
};
extern CastleSiegeSettings SiegeSettings;

// The castle's tower kinds and soldier counts as the stored settings hold them.
int GetCastleTowerKind(int tower);   // tower 0..5
int GetCastleSoldierCount(int kind); // kind 0..2
// 1 when the player is of the clan that owns the castle (none owns it: 0).
int IsCastleOwnerMember(const rsPLAYINFO* player);

// The points of the castle's units (world units). Tower i stands at CastleTowerPoints[i]; soldier
// n of a kind on point n of its list.
struct CastlePoint {
    int32_t x, y, z;
};
extern const CastlePoint CastleGatePoint;
extern const CastlePoint CastleCrystalPoint;
extern const CastlePoint CastleTowerPoints[CASTLE_TOWER_COUNT];
CastlePoint CastleSoldierPoint(int kind, int n);
// The monster code of a tower kind (1 ice, 2 lightning, 3 fire; any other the plain tower).
int32_t CastleTowerCode(int kind);

int StartCastleSiege();
// Once per server step (from the castle field's area step): 1 while a siege is active, else 0.
int UpdateCastleSiege();
int EndCastleSiege(int keepCrystal);
int ClearCastleSiege();
int RestoreCastleUnits();
void ResetCastleSiegeState();
// One castle unit of the information row at x, y, z (world units), or none.
smUNIT* SpawnCastleUnit(ServerArea* area, const smUNITINFO* info, int x, int y, int z);
// The score message of the crystal's table (else the state's): 1, or 0 without a table.
int BuildSiegeScoreMessage(smUNIT* crystal, sCASTLE_SCORES_MESSAGE* out);
// The score table a handle names, or none.
SiegeScoreEntry* SiegeScoreTable(int handle);

int HandleCastleSettings(rsPLAYINFO* player, const uint8_t* message, int size);
int SendCastleSettingsToPlayer(rsPLAYINFO* player, int kind);
int SendCastleOwnerNotice(rsPLAYINFO* player);
int GiveCastleOwnerRewards();

// 1 when a castle keeper stands anywhere on this server: the castle's settings are kept here even
// when the castle field is served by none.
int CastleKeeperOnServer();
// 1 when the players of a field other than the castle's are sent the castle's state in their unit
// stream: a castle keeper stands there (the castle menu opens only to a client that knows the
// owner) and no siege runs (a client that sees one end warps out of the castle field).
int CastleCopyDueInField(int field);

// The tax takeover of 23:00: the pending tax and the owner value of the stored settings come into
// force.
void TakeOverCastleTax();

// The rows of the client intake.
int TakeCastleSettings(rsPLAYINFO* player, const MessageReader& m);
// The owner notice a client hands on to its area link once it took the owner's buff: the server
// that sent it keeps the castle's state and decided the buff itself, so the copy changes nothing,
// whatever it says. 1 for a whole notice.
int TakeCastleOwnerNotice(rsPLAYINFO* player, const MessageReader& m);
