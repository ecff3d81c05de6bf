// The server's rules of play, as the server core calls them.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct smCONNECTION;
struct ServerArea;

constexpr int RULES_SCORE_AREA_SIZE = 176;
constexpr int RULES_WORK_AREA_SIZE = 72;
extern uint8_t RulesScoreArea[RULES_SCORE_AREA_SIZE];
extern uint8_t RulesWorkArea[RULES_WORK_AREA_SIZE];
extern int32_t QuestRandomNumber; // 1..45, drawn at start

int LoadSpecialItemFile();
void FreeSpecialItemLists();
int StartLinkedServer();
smCONNECTION* PickLinkedConnection();
int ClearLinkedConnection(smCONNECTION* connection);
void RebuildTrustedLinks();
int SendKillLog(smCONNECTION* connection);
void ResetCastleSiegeState();
int ReportPlayerOnLeave(rsPLAYINFO* player);
int ReloadRecordOnLeave(rsPLAYINFO* player);
// The castle's tax percent and the clan that holds it, as a saving client is told.
int GetCastleTaxPercent();
int GetCastleOwnerClan();
// The player report's values of a player: its report state (1: reported) and kind (0 or 1).
int GetPlayerReportState(const rsPLAYINFO* player);
int GetPlayerReportKind(const rsPLAYINFO* player);

// What the area step hands to the rules: the end of timed effects, the castle siege, the area's
// timed event, and field 3's own spawns when night falls (night 1) or day breaks (0).
int EndTimedEffects();
int UpdateCastleSiege();
int AreaEventStep(ServerArea* area);
int RunRuleNightSpawns(ServerArea* area, int night);
// The entries of the player's potion list (the potion counter of a code: item_lists.h).
int GetPotionListCount(const rsPLAYINFO* player);

// What the unit stream tells of the field events: the field of the running field event (-1 when
// none runs or it has ended), the castle siege as the siege record holds it, and a player's league
// value, cleared once taken.
int GetRunningFieldEvent();
struct CastleSiegeView {
    int32_t state;
    int32_t gateDown; // 16 bits
    int32_t ownerClan;
    uint8_t soldiers[4];
    int16_t elapsedSeconds, totalSeconds;
};
int GetCastleSiegeView(CastleSiegeView* out);
int TakeLeagueValue(rsPLAYINFO* player);
// The linked server is asked to give the player an item: the send result, 0 without a link.
int RequestItemFromLinkedServer(rsPLAYINFO* player, uint32_t code);
