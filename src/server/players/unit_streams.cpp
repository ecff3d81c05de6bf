// The unit stream and the player stream a client gets from the server. Both carry a points budget
// and go on where the last message stopped, so that every nearby unit and player is covered over a
// few messages without large bursts: near ones in full, far ones as short position records.
#include "server/players/unit_streams.h"

#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "protocol/unit_info_messages.h"
#include "protocol/unit_streams.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/players/party.h"
#include "server/players/player_messages.h"
#include "server/rules/castle_siege.h"
#include "server/rules/server_rules.h"
#include "server/world/server_world.h"
#include "units/unit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int CASTLE_MONSTER_A = 20528;
constexpr int CASTLE_MONSTER_B = 20496;
constexpr int SHOUT_ADMIN_LEVEL = 3;
constexpr int SUMMON_ADMIN_LEVEL = 4;
constexpr int NO_BATTLE_FIELD_MAX = 10;
constexpr int NO_BATTLE_FIELD_TOWN = 21;
constexpr int NO_BATTLE_FIELD_ABOVE = 34;
constexpr int NOTICE_TEXT_HEADER = 16;

// One message under construction: the bundle header, then whole records.
struct Bundle {
    uint8_t bytes[PLAYER_BUNDLE_LIMIT];
    int length = UNIT_BUNDLE_HEADER;
    int records = 0;

    // Appends a record; the caller made sure it fits.
    uint8_t* Add(const void* record, int size) {
        uint8_t* at = bytes + length;
        if (record)
            std::memcpy(at, record, static_cast<size_t>(size));
        else
            std::memset(at, 0, static_cast<size_t>(size));
        length += size;
        ++records;
        return at;
    }
    // Appends an event record after the counted ones: the client reads the records the count gives
    // as units and looks for the event right after them (counted, it was taken for a unit and the
    // castle's state, the field event and the battle field never reached the client).
    void Trail(const void* record, int size) {
        std::memcpy(bytes + length, record, static_cast<size_t>(size));
        length += size;
    }
    int Send(rsPLAYINFO* player, uint32_t tag) {
        sUNIT_BUNDLE head = MakeUnitBundle(records, tag);
        head.head.size = length;
        std::memcpy(bytes, &head, sizeof head);
        return player->lpsmSock ? player->lpsmSock->Send(bytes, length, 1) : 0;
    }
};

// A unit's own state record: kept with its byte length, and small enough for any bundle.
int StateRecordLength(const smUNIT& u) {
    const int n = u.streamPacketSize;
    return n >= 8 && n <= UNIT_BUNDLE_LIMIT - UNIT_BUNDLE_HEADER ? n : 0;
}

bool IsDead(const smUNIT& u) {
    return u.motion && u.motion->stateCode == MOTION_STATE_DIE;
}

int32_t AreaFlags(int field) {
    return AreaTable && field >= 0 && field < SERVER_AREA_COUNT ? AreaTable[field].flags : 0;
}

void AddEvent(Bundle& b, const rsPLAYINFO* p, int kind, int32_t value) {
    if (b.length + UNIT_EVENT_SIZE > PLAYER_BUNDLE_LIMIT) return;
    const sUNIT_EVENT e = MakeUnitEvent(kind, p->dwSerial, value);
    b.Trail(&e, sizeof e);
}

void AddSiegeEvent(Bundle& b, rsPLAYINFO* p) {
    if (b.length + CASTLE_STATE_EVENT_SIZE > PLAYER_BUNDLE_LIMIT) return;
    CastleSiegeView siege{};
    GetCastleSiegeView(&siege);
    sCASTLE_STATE_EVENT e = MakeCastleStateEvent(p->dwSerial);
    e.gateDown = static_cast<uint16_t>(siege.gateDown);
    e.state = static_cast<int16_t>(siege.state);
    e.ownerClan = siege.ownerClan;
    std::memcpy(e.soldiers, siege.soldiers, sizeof e.soldiers);
    e.elapsedSeconds = siege.elapsedSeconds;
    e.totalSeconds = siege.totalSeconds;
    const uint32_t league = static_cast<uint32_t>(TakeLeagueValue(p));
    e.counterGains[0] = static_cast<uint16_t>(league & 0xFFFF);
    e.counterGains[1] = static_cast<uint16_t>(league >> 16);
    b.Trail(&e, sizeof e);
}

void AddEventRecords(Bundle& b, rsPLAYINFO* p) {
    const int field = p->nField;
    const int eventField = GetRunningFieldEvent();
    if (eventField >= 0 && field == eventField) AddEvent(b, p, UNIT_EVENT_FIELD, eventField);
    if ((field == CASTLE_FIELD && AreaFlags(CASTLE_FIELD)) || CastleCopyDueInField(field))
        AddSiegeEvent(b, p);
    const sSERVER_SETTINGS& s = ServerSettings;
    if (!s.allFieldsBattle) {
        if (field == s.battleField && AreaFlags(s.battleField) &&
            static_cast<int64_t>(p->z) > static_cast<int64_t>(s.battleHeight) * 256) {
            if (CheckBattleField(1) == 1) AddEvent(b, p, UNIT_EVENT_BATTLE, s.battleField);
        } else if (s.arenaField >= 0 && field == s.arenaField && AreaFlags(s.arenaField)) {
            AddEvent(b, p, UNIT_EVENT_BATTLE, s.arenaField);
        }
    } else if (s.arenaField >= 0 && AreaFlags(field) && field > NO_BATTLE_FIELD_MAX &&
               field != NO_BATTLE_FIELD_TOWN && field <= NO_BATTLE_FIELD_ABOVE) {
        AddEvent(b, p, UNIT_EVENT_BATTLE, field);
    }
}

bool IsInGame(const rsPLAYINFO& q) {
    return q.lpsmSock && q.bInGame && q.dwSerial;
}

// The players step's slots in the game, ascending (a slot that leaves the game during the step
// stays listed: the pass checks each slot as before).
std::vector<int> InGameSlots;
bool InGameListed = false;

// The chat line the player said since its last player stream, to everyone in reach.
void RelayChat(rsPLAYINFO* p) {
    const size_t length = strnlen(p->szChat, CHAT_TEXT_MAX);
    uint8_t m[NOTICE_TEXT_HEADER + CHAT_TEXT_MAX + 1] = {};
    const int32_t size = static_cast<int32_t>(NOTICE_TEXT_HEADER + length + 1);
    // Mend: the kind word of plain speech carried the speaker's IPv4 address to every player
    // around him; the hearer's client reads it only as the line's type, which a fixed one gives.
    const int32_t head[4] = {size, static_cast<int32_t>(MSG_NOTICE_TEXT),
                             p->bShout ? p->bShout : NOTICE_KIND_SPEECH, p->dwSerial};
    std::memcpy(m, head, sizeof head);
    std::memcpy(m + NOTICE_TEXT_HEADER, p->szChat, length);
    const int64_t limit = p->bShout ? SHOUT_RANGE : STREAM_NEAR_RANGE;
    if (p->bShout && p->lpsmSock) p->lpsmSock->Send(m, size, 1);
    auto relay = [&](rsPLAYINFO& q) {
        if (&q == p || !IsInGame(q)) return;
        if (p->nField == SUMMON_FIELD && q.nAdminLevel < SHOUT_ADMIN_LEVEL) return;
        const int64_t d2 = StreamDistance2(p->x, p->z, q.x, q.z);
        if (d2 < 0 || d2 >= limit) return;
        q.lpsmSock->Send(m, size, 1);
    };
    // In a players step only the listed slots can hear it: the same players in the same order as
    // the whole table, without a look at every empty slot of a large capacity for each line.
    if (InGameListed) {
        for (const int i : InGameSlots)
            relay(PlayerTable[i]);
    } else {
        for (int i = 0; i < PlayerCapacity; ++i)
            relay(PlayerTable[i]);
    }
    p->szChat[0] = 0;
}

} // namespace

int64_t StreamDistance2(int ax, int az, int bx, int bz) {
    const int64_t dx = (static_cast<int64_t>(ax) - bx) / 256;
    const int64_t dz = (static_cast<int64_t>(az) - bz) / 256;
    if (std::llabs(dx) >= STREAM_AXIS_LIMIT || std::llabs(dz) >= STREAM_AXIS_LIMIT) return -1;
    return dx * dx + dz * dz;
}

int StoredStreamLength(const uint8_t* stream) {
    int32_t n;
    std::memcpy(&n, stream, 4);
    return n >= 8 && n <= PLAYER_STREAM_SIZE ? n : 0;
}

int SendUnitStream(rsPLAYINFO* p) {
    if (!p || !p->lpsmSock || !ServerUnits) return 1;
    Bundle b;
    const uint32_t tag = (static_cast<uint32_t>(p->nStreamsSent) & 0xFFFFFF) | UNIT_BUNDLE_UNIT_FLAG;
    int points = 0;
    // In the summon field only the player's own summons show, unless it is an administrator.
    const bool ownOnly = p->nField == SUMMON_FIELD && p->nAdminLevel < SUMMON_ADMIN_LEVEL;

    smUNIT* focus = p->pFocus;
    if (focus && focus >= ServerUnits && focus < ServerUnits + SERVER_UNIT_COUNT && focus->inUse &&
        static_cast<int32_t>(focus->serverId) == p->dwFocusSerial && StateRecordLength(*focus)) {
        const int64_t d2 = StreamDistance2(p->x, p->z, focus->pX, focus->pZ);
        if (d2 >= 0 && d2 < STREAM_NEAR_RANGE) {
            b.Add(focus->streamPacket, StateRecordLength(*focus));
            points = 3;
            focus->watchCountdown = UNIT_WATCH_STEPS;
        } else {
            focus = nullptr;
        }
    } else {
        focus = nullptr;
    }
    p->pFocus = focus;

    const int start = p->nNextUnit & (SERVER_UNIT_COUNT - 1);
    int next = start;
    bool sent = false;
    // In a players step the pass walks the step's list of units in use, from the first at or
    // after the start round to it: the same units in the same order as the whole table.
    int listed = 0;
    const int16_t* list = UnitsInUse(&listed);
    const int first = list ? static_cast<int>(std::lower_bound(list, list + listed, start) - list) : 0;
    const int passLength = list ? listed : SERVER_UNIT_COUNT;
    for (int visited = 0; visited < passLength; ++visited) {
        const int index =
            list ? list[(first + visited) % listed] : (start + visited) & (SERVER_UNIT_COUNT - 1);
        smUNIT& u = ServerUnits[index];
        if (!u.inUse || &u == focus) continue;
        const int stateLength = StateRecordLength(u);
        if (!stateLength) continue;
        if (ownOnly && u.summonerSerial != p->dwSerial && u.summoner != p) continue;
        const int64_t d2 = StreamDistance2(p->x, p->z, u.pX, u.pZ);
        if (d2 < 0 || d2 >= STREAM_FAR_RANGE) continue;
        // The room is judged by the unit's whole state record, whatever form it then takes: a unit
        // that might not fit in full starts the next message.
        if (b.length + stateLength > UNIT_BUNDLE_LIMIT) {
            b.Send(p, tag);
            sent = true;
            next = index;
            break;
        }
        const int code = u.smCharInfo.monsterCode;
        const bool full = d2 < STREAM_NEAR_RANGE ||
                          (p->nField == CASTLE_FIELD &&
                           (code == CASTLE_MONSTER_A || code == CASTLE_MONSTER_B) && u.castleMark);
        if (!full && IsDead(u)) continue;
        if (full) {
            b.Add(u.streamPacket, stateLength);
            points += 3;
        } else {
            sUNIT_STATE r = MakeUnitState(static_cast<int32_t>(u.serverId), u.pX, u.pY, u.pZ);
            r.angleX = static_cast<int16_t>(u.angleX);
            r.heading = static_cast<int16_t>(u.angleY);
            r.angleZ = static_cast<int16_t>(u.angleZ);
            r.motion = static_cast<int16_t>(u.motion ? u.motion->stateCode : 0);
            r.frame = u.frame;
            r.unitValue = u.unitValue;
            b.Add(&r, sizeof r);
            points += 1;
        }
        u.watchCountdown = UNIT_WATCH_STEPS;
        if (points > UNIT_STREAM_POINTS_MAX) {
            next = index + 1;
            break;
        }
    }
    if (!sent) {
        AddEventRecords(b, p);
        b.Send(p, tag);
    }
    ++p->nStreamsSent;
    p->nNextUnit = next & (SERVER_UNIT_COUNT - 1);
    return 1;
}

int ListPlayersInGame() {
    InGameSlots.clear();
    InGameListed = PlayerTable != nullptr;
    if (!PlayerTable) return 0;
    for (int i = 0; i < PlayerCapacity; ++i)
        if (IsInGame(PlayerTable[i])) InGameSlots.push_back(i);
    return static_cast<int>(InGameSlots.size());
}

void ForgetPlayersInGame() {
    InGameListed = false;
    InGameSlots.clear();
}

int SendPlayerStream(rsPLAYINFO* p) {
    if (!p || !p->lpsmSock || !PlayerTable) return 0;
    if (p->pPartyLeader == p && !ServerSettings.linkedServerAddress[0]) SendPartyPositions(p);
    if (p->szChat[0]) RelayChat(p);
    if (static_cast<int32_t>(dwServerTick - p->dwLastStream) >= static_cast<int32_t>(PLAYER_STREAM_IDLE_MS))
        return 0;
    const int self = PlayerSlotOf(p);
    int32_t* seen = self >= 0 ? SeenSeq(self) : nullptr;
    if (!seen) return 0;

    Bundle b;
    const uint32_t tag = static_cast<uint32_t>(p->nStreamsSent) & 0xFFFFFF;
    const int n = PlayerCapacity;
    const int start = p->nNextPlayer >= 0 && p->nNextPlayer < n ? p->nNextPlayer : 0;
    int next = start;
    int points = 0;
    bool sent = false;
    // One slot of the pass; true when the bundle is done (sent, or its points reached).
    auto visit = [&](int qi) {
        rsPLAYINFO& q = PlayerTable[qi];
        if (&q == p || !IsInGame(q) || q.nStreamSeq == 0 || q.bHidden) return false;
        if (p->nField == SUMMON_FIELD && q.nAdminLevel < SHOUT_ADMIN_LEVEL) return false;
        const int64_t d2 = StreamDistance2(p->x, p->z, q.x, q.z);
        if (d2 < 0 || d2 >= STREAM_FAR_RANGE) return false;

        int32_t o = seen[qi];
        const int32_t u = q.nStreamSeq;
        const uint8_t* stream;
        bool standing = false;
        int32_t seenAfter = o;
        if (q.bStanding && o >= u) {
            if (d2 >= STREAM_NEAR_RANGE) return false;
            stream = q.StandStream;
            standing = true;
        } else if (o == 0 || o >= u) {
            seen[qi] = u;
            return false;
        } else {
            if (u - o > 3) o = u - 3;
            seenAfter = o + 1;
            stream = q.StreamRing[o & (PLAYER_STREAM_RING - 1)];
        }
        const int stored = StoredStreamLength(stream);
        // The room is judged by the stream itself, before the distance may shorten it.
        // Mend: the slot's seen count moves on only once its record is in the message; moved on
        // first, a stream that did not fit was lost when the slot came first in the next message.
        if (b.length + (stored ? stored : UNIT_STATE_SIZE) >= PLAYER_BUNDLE_LIMIT) {
            b.Send(p, tag);
            sent = true;
            next = qi;
            return true;
        }
        const bool shortForm =
            !stored || d2 >= STREAM_NEAR_RANGE ||
            (p->nStreamPointsLast > PLAYER_STREAM_CROWDED && d2 > STREAM_CROWD_RANGE && !standing);
        if (shortForm) {
            const sUNIT_STATE r = MakeUnitState(q.dwSerial, q.x, q.y, q.z);
            b.Add(&r, sizeof r);
            points += 1;
        } else {
            b.Add(stream, stored);
            points += standing ? 2 : 4;
        }
        seen[qi] = seenAfter;
        if (points >= PLAYER_STREAM_POINTS_MAX) {
            next = qi + 1;
            return true;
        }
        return false;
    };
    // The pass goes round the table from the start slot; where it comes round to slot 0 (having
    // started elsewhere) the points counted over the last round are kept and the count restarts.
    auto roundEnds = [&] {
        p->nStreamPointsLast = p->nStreamPoints;
        p->nStreamPoints = 0;
    };
    if (InGameListed) {
        // Only the listed slots can give a record: the others are passed over at once.
        const int listed = static_cast<int>(InGameSlots.size());
        const int first = static_cast<int>(std::lower_bound(InGameSlots.begin(), InGameSlots.end(), start) -
                                           InGameSlots.begin());
        bool done = false;
        for (int k = first; k < listed && !done; ++k)
            done = visit(InGameSlots[static_cast<size_t>(k)]);
        if (!done && start != 0) {
            roundEnds();
            for (int k = 0; k < first && !done; ++k)
                done = visit(InGameSlots[static_cast<size_t>(k)]);
        }
    } else {
        // The slot advances with a compare rather than a division: the pass may cover the whole
        // table.
        for (int visited = 0, qi = start; visited < n; ++visited, qi = qi + 1 == n ? 0 : qi + 1) {
            if (qi == 0 && visited > 0) roundEnds();
            if (visit(qi)) break;
        }
    }
    if (!sent && (b.records || (p->nStreamsSent & 3) == 0)) b.Send(p, tag);
    ++p->nStreamsSent;
    p->nNextPlayer = next % n;
    p->nStreamPoints += points;
    return 1;
}
