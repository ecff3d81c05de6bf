// The server's streams and messages to players, its notice ring and its parties, as the server
// core calls them.
#pragma once

#include <cstdint>

struct rsPLAYINFO;

constexpr int NOTICE_RING_SIZE = 1024;
constexpr int NOTICE_TEXT_SIZE = 256;
struct NoticeRingEntry {
    int32_t value;
    char text[NOTICE_TEXT_SIZE];
};
extern NoticeRingEntry* NoticeRing; // NOTICE_RING_SIZE entries while the server runs
extern int32_t nNoticeWriteIndex;
extern char szServerNotice[NOTICE_TEXT_SIZE];
extern int32_t nNoticeChangeCount;

int SendUnitStream(rsPLAYINFO* player);
int SendPlayerStream(rsPLAYINFO* player);
// The players step's list of the player slots in the game, so that each of its player streams
// passes them rather than the whole table: made by ListPlayersInGame (gives the count), dropped
// by ForgetPlayersInGame. Outside a players step SendPlayerStream passes the whole table.
int ListPlayersInGame();
void ForgetPlayersInGame();
int SendPlayTimeNotice(rsPLAYINFO* player, uint32_t previousPlayTime);
