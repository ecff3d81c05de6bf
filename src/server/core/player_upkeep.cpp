// The per-step upkeep of the player table: the streams, the slow upkeep of one slot with its
// clocks and time-outs, and the keep-alive probe. Each serves one slot per step in every block of
// PLAYER_BLOCK_SIZE slots, so every player keeps the same rates whatever the capacity. A changed
// server notice goes to every player at the step after the change.
#include "server/core/player_table.h"

#include "base/logger.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/net_atomic.h"
#include "protocol/chat_messages.h"
#include "server/core/admission.h"
#include "server/core/link_drops.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/players/player_messages.h"
#include "server/players/server_messages.h"
#include "server/rules/castle_siege.h"
#include "server/rules/gift_items.h"
#include "server/world/server_world.h"
#include "world/field_record.h"

#include <cstdio>
#include <cstring>

uint32_t PlayersStepCount = 0;

namespace {

constexpr uint32_t PLAY_MINUTE_MS = 60000;
constexpr int32_t APPEARANCE_HOLD_SECONDS = 60;
constexpr const char* PlayTimeWarning = "Your play time ends in %d minutes.";

// Whether the time t lies before now (a deadline that has passed), on the wrapping tick count.
bool Passed(DWORD t, DWORD now) {
    return static_cast<int32_t>(now - t) > 0;
}

bool InLoadedArea(const rsPLAYINFO& p) {
    return AreaTable && p.nField >= 0 && p.nField < SERVER_AREA_COUNT && AreaTable[p.nField].stage;
}

bool InTown(const rsPLAYINFO& p) {
    if (!AreaTable || p.nField < 0 || p.nField >= SERVER_AREA_COUNT) return false;
    const sFIELD* field = AreaTable[p.nField].field;
    return field && field->FieldType == FIELD_TYPE_TOWN;
}

void SendNotice(rsPLAYINFO& p, const char* text) {
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    if (const int size = MakeNoticeText(m, MSG_NOTICE_TEXT, NOTICE_KIND_SERVER, 0, text))
        p.lpsmSock->Transmit(m, size, 1);
}

void SendCloseClient(rsPLAYINFO& p) {
    const sPROGRESS_SIGNAL m = MakeProgressSignal(MSG_DISCONNECT_NOTICE);
    p.lpsmSock->Send(&m, sizeof m, 1);
}

void UpkeepPlayTime(rsPLAYINFO& p, DWORD now) {
    const int mode = ServerSettings.playTimeMode;
    if (mode < 1 || mode > 3 || !InLoadedArea(p)) return;
    const uint32_t previous = p.dwPlayTime;
    p.dwPlayTime += now - p.dwPlayTimeLast;
    if (mode == 3) SendPlayTimeNotice(&p, previous);
    if (mode == 2) {
        const int minutes = static_cast<int>(p.dwPlayTime / PLAY_MINUTE_MS);
        if (minutes > PLAY_TIME_WARN_MINUTES && minutes != p.nPlayTimeMinutes) {
            if (minutes >= PLAY_TIME_LIMIT_MINUTES) {
                SendCloseClient(p);
            } else {
                char text[128];
                snprintf(text, sizeof text, PlayTimeWarning, PLAY_TIME_LIMIT_MINUTES - minutes);
                SendNotice(p, text);
            }
        }
        p.nPlayTimeMinutes = minutes;
    }
    p.dwPlayTimeLast = now;
}

void UpkeepAreaTime(rsPLAYINFO& p, DWORD now) {
    if (!ServerSettings.areaPlayTime || !InLoadedArea(p)) return;
    if (p.nField == ServerSettings.areaPlayTimeArea || ServerSettings.areaPlayTimeAll)
        p.dwAreaTime += now - p.dwAreaTimeLast;
    p.dwAreaTimeLast = now;
}

void UpkeepTownTime(rsPLAYINFO& p, DWORD now) {
    if (!InTown(p)) return;
    if (Passed(p.dwTownReport, now)) {
        p.dwTownReport = now + TOWN_REPORT_MS;
        // To the data server, wrapped as a relay the client passes on.
        const int32_t m[TOWN_TIME_SIZE / 4] = {TOWN_TIME_SIZE, static_cast<int32_t>(MSG_TOWN_TIME),
                                               p.dwSerial, static_cast<int32_t>(p.dwTownTime)};
        RelayToDataLink(p.lpsmSock, m);
        p.dwTownTime = 0;
    } else {
        p.dwTownTime += now - p.dwTownTimeLast;
    }
    p.dwTownTimeLast = now;
}

void ClearEventTime(rsPLAYINFO& p) {
    p.dwEventStart = p.dwEventMark = p.dwEventBase = 0;
    p.eventValue = 0;
}

void UpkeepEventTime(rsPLAYINFO& p, DWORD now) {
    if (!ServerSettings.playerStream || !Passed(now, p.dwEventBase + EVENT_TIME_WINDOW_MS)) return;
    if (InTown(p) || static_cast<int32_t>(now - p.dwEventMark) > static_cast<int32_t>(EVENT_MARK_LIMIT_MS) ||
        static_cast<int32_t>(now - p.dwEventStart) > static_cast<int32_t>(EVENT_START_LIMIT_MS))
        ClearEventTime(p);
}

// The slow upkeep of one slot and of the socket layer's connection with the same index.
void SlowUpkeep(int index, DWORD now) {
    rsPLAYINFO& p = PlayerTable[index];
    ReleaseIfGraceOver(&p, now);
    if (p.lpsmSock && p.dwLastRecv) {
        UpkeepPlayTime(p, now);
        UpkeepAreaTime(p, now);
        UpkeepTownTime(p, now);
        if (p.CharInfo.stateEndTime && dwServerClock - p.CharInfo.stateEndTime > APPEARANCE_HOLD_SECONDS) {
            p.CharInfo.stateEndTime = 0;
            p.CharInfo.appearanceMode = 1;
        }
        if (p.dwGiftTime && Passed(p.dwGiftTime, now)) GiveTimedGift(&p);
        UpkeepEventTime(p, now);
        if (Passed(p.dwLastRecv + PLAYER_SILENCE_LIMIT_MS, now) ||
            (p.dwKickTime && Passed(p.dwKickTime, now))) {
            // Written to the server log, so that a player's time-out can be found afterwards.
            Logger::Instance()->Log(LOG_GAME, "ID( %s ) Name( %s ) IP( %s ) TimeOut Message", p.szID,
                                    p.szName, p.lpsmSock->peerText);
            ClosePlayerConnection(p.lpsmSock);
        }
    }
    if (index >= ConnectionTableSize) return;
    smCONNECTION& c = ConnectionTable[index];
    const DWORD last = AtomicGet(c.lastRecvTime);
    if (AtomicGet(c.sock) != 0 && last &&
        static_cast<int32_t>(now - last) > static_cast<int32_t>(CONNECTION_SILENCE_LIMIT_MS)) {
        Logger::Instance()->Log(LOG_GAME, "Socket IP( %s ) TimeOut Message", c.peerText);
        ClosePlayerConnection(&c);
    }
}

void Probe(rsPLAYINFO& p, DWORD now) {
    smCONNECTION* c = p.lpsmSock;
    if (!c || AtomicGet(c->pendingReads) != 0) return;
    const int32_t silent = static_cast<int32_t>(now - p.dwLastRecv);
    const bool link = p.nLinkKind != LINK_KIND_CLIENT && silent > static_cast<int32_t>(PROBE_LINK_MS);
    bool due;
    if (bWorldRuns || ServerSettings.playerStream)
        due = (silent > static_cast<int32_t>(PROBE_PLAYER_MS) && p.dwSerial) || link;
    else
        due = (silent > static_cast<int32_t>(PROBE_IDLE_PLAYER_MS) && p.szName[0]) || link;
    if (due) AtomicSet(c->pendingReads, PROBE_READ_COUNT);
}

// The current server notice, which the siege and event clocks change, goes once to each player in
// the world who has not seen its last change; one still choosing his character gets it when he
// enters, as players outside the world hear no chat.
void SendChangedNotice() {
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (p.lpsmSock && p.bInGame && p.nNoticeSerial != nNoticeChangeCount) SendCurrentNotice(&p);
    }
}

} // namespace

int ServerPlayersStep() {
    if (!PlayerTable) return 1;
    const uint32_t n = PlayersStepCount;
    const DWORD now = dwServerTick;
    const int blocks = PlayerCapacity / PLAYER_BLOCK_SIZE;
    bool unitsListed = false;
    // One look at the player table for all of this step's player streams.
    if (ServerSettings.playerStream) ListPlayersInGame();
    for (int b = 0; b < blocks; ++b) {
        const int base = b * PLAYER_BLOCK_SIZE;
        if (bWorldRuns) {
            rsPLAYINFO& p = PlayerTable[base + n % PLAYER_BLOCK_SIZE];
            if (p.lpsmSock && p.dwSerial &&
                static_cast<int32_t>(now - p.dwLastRecv) < static_cast<int32_t>(PLAYER_STREAM_HEARD_MS)) {
                // One look at the whole unit table for all of this step's unit streams.
                if (!unitsListed) unitsListed = RefreshUnitsInUse() >= 0;
                SendUnitStream(&p);
                // The owner clan's castle option, once a minute to each member in the game.
                SendCastleOwnerNotice(&p);
            }
        }
        if (ServerSettings.playerStream) {
            const int half = PLAYER_BLOCK_SIZE / 2;
            for (int slot : {base + static_cast<int>(n % half), base + static_cast<int>(n % half) + half}) {
                rsPLAYINFO& p = PlayerTable[slot];
                if (p.lpsmSock && p.dwSerial &&
                    (static_cast<int32_t>(now - p.dwLastRecv) <
                         static_cast<int32_t>(PLAYER_STREAM_HEARD_MS) ||
                     p.bStanding))
                    SendPlayerStream(&p);
            }
        }
        const uint32_t k = n % SLOW_UPKEEP_PERIOD;
        if (k < PLAYER_BLOCK_SIZE) SlowUpkeep(base + static_cast<int>(k), now);
        Probe(PlayerTable[base + n % PLAYER_BLOCK_SIZE], now);
    }
    SendChangedNotice();
    if (unitsListed) ForgetUnitsInUse();
    ForgetPlayersInGame();
    ++PlayersStepCount;
    return 1;
}
