// What a client tells of its own character: its movement streams, kept for the other players'
// player streams; its position; its chat line. A stream is relayed to other clients byte for byte,
// so it is kept only when it passes the checks those clients' stream reader applies.
#include "protocol/request_layouts.h"
#include "server/players/unit_streams.h"

#include "engine/stage.h"
#include "net/message_codes.h"
#include "net/message_reader.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/players/chat_lines.h"
#include "server/players/party.h"
#include "server/rules/player_trade.h"
#include "server/world/area_event.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "protocol/unit_streams.h"
#include "protocol/world_messages.h"
#include "units/unit_messages.h"
#include "world/field_record.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

bool IsKnownField(int field) {
    return field == -1 || (field >= 0 && field < FIELD_TABLE_SIZE);
}

// The position a stream ends at, and the field it names (-1: the one the player is in).
struct StreamEnd {
    bool has = false;
    int x = 0, y = 0, z = 0;
    int field = -1;
};

// Of a stream that passed IsWellFormedStream.
StreamEnd EndOf(const MessageReader& m) {
    StreamEnd e;
    auto take = [&e](const auto& p) {
        e.has = true;
        e.x = p.x;
        e.y = p.y;
        e.z = p.z;
    };
    switch (m.code()) {
    case MSG_UNIT_STATE: {
        sUNIT_STATE s;
        if (ReadMessage(m.data(), m.size(), &s)) take(s);
        break;
    }
    case MSG_UNIT_STATE_B: {
        sUNIT_STATE_B s;
        if (ReadMessage(m.data(), m.size(), &s)) take(s.b);
        break;
    }
    case MSG_UNIT_STATE_C: {
        sUNIT_STATE_C s;
        if (ReadMessage(m.data(), m.size(), &s)) take(s.last);
        break;
    }
    case MSG_UNIT_STATE_PACKED: {
        sUNIT_STREAM_VIEW s;
        if (!ReadUnitStream(m.data(), m.size(), &s)) break;
        e.field = s.head.fields[0];
        if (s.head.recordCount > 0) take(UnitStreamRecordAt(s, s.head.recordCount - 1).record);
        break;
    }
    default:
        break;
    }
    return e;
}

// A standing character sends one position, or a packed stream of at most one record.
bool IsStandingStream(const MessageReader& m) {
    sUNIT_STREAM_VIEW s;
    return m.code() == MSG_UNIT_STATE || (m.code() == MSG_UNIT_STATE_PACKED &&
                                          ReadUnitStream(m.data(), m.size(), &s) && s.head.recordCount < 2);
}

// A point the field's loaded stage has no ground under: no player stands there, whatever his
// client says. A field whose area is not loaded here cannot tell.
bool OffItsField(int field, int x, int z) {
    ServerArea* area = AreaOfField(field);
    if (!area || !area->stage) return false;
    smSTAGE* s = area->stage;
    return x < s->minX || x > s->maxX || z < s->minZ || z > s->maxZ || s->TopHeight(x, z) == STAGE_EMPTY_CELL;
}

// Position and field are taken only for a loaded area whose stage holds the point.
void TakePosition(rsPLAYINFO* p, int field, int x, int y, int z) {
    ServerArea* area = AreaOfField(field);
    if (!area || !area->stage || OffItsField(field, x, z)) return;
    // Into another field (a warp gate, a scroll, a border): a trade ends now, not at its next step.
    if (p->nField != field) EndTradeOf(p);
    p->nField = field;
    p->x = x;
    p->y = y;
    p->z = z;
    // The party window follows its members: the leader's next stream carries their positions.
    if (p->pPartyLeader) p->pPartyLeader->bPartyRefresh = 1;
}

} // namespace

int IsWellFormedStream(const MessageReader& m) {
    if (m.size() < 8 || m.size() > PLAYER_STREAM_SIZE || m.Int32(0) != m.size()) return 0;
    switch (m.code()) {
    case MSG_UNIT_STATE:
        return m.size() >= UNIT_STATE_SIZE;
    case MSG_UNIT_STATE_B:
        return m.size() >= UNIT_STATE_B_SIZE;
    case MSG_UNIT_STATE_C:
        return m.size() >= UNIT_STATE_C_SIZE;
    case MSG_UNIT_STATE_PACKED: {
        sUNIT_STREAM_VIEW s;
        if (!ReadUnitStream(m.data(), m.size(), &s) || !AreStreamFieldsKnown(s.head, FIELD_TABLE_SIZE))
            return 0;
        for (int i = 0; i < s.head.subRecordCount; ++i)
            if (!IsStatusSubRecordCode(UnitStreamSubAt<sUNIT_STATUS_RECORD>(s, i).code)) return 0;
        return 1;
    }
    default:
        return 0;
    }
}

int TakeUnitStream(rsPLAYINFO* p, const MessageReader& m) {
    if (!IsWellFormedStream(m) || m.Int32(offsetof(sUNIT_STATE, id)) != p->dwSerial) return 0;
    const StreamEnd e = EndOf(m);
    const int field = e.field >= 0 ? e.field : p->nField;
    // Movement that ends off the field is neither kept nor shown to the others.
    if (e.has && OffItsField(field, e.x, e.z)) return 0;
    const int size = m.size();
    if (IsStandingStream(m)) {
        m.Copy(0, size, p->StandStream);
        p->bStanding = 1;
        // A character that only ever stood is still listed.
        if (p->nStreamSeq == 0) p->nStreamSeq = 1;
    } else {
        m.Copy(0, size, p->StreamRing[p->nStreamSeq & (PLAYER_STREAM_RING - 1)]);
        ++p->nStreamSeq;
        p->bStanding = 0;
    }
    p->dwLastStream = dwServerTick;
    if (e.has) TakePosition(p, field, e.x, e.y, e.z);
    return 1;
}

int OtherLoadedField(const rsPLAYINFO* p) {
    if (!p || (!p->bStanding && p->nStreamSeq <= 0)) return -1;
    const uint8_t* newest =
        p->bStanding ? p->StandStream : p->StreamRing[(p->nStreamSeq - 1) & (PLAYER_STREAM_RING - 1)];
    const int size = StoredStreamLength(newest);
    smPACKET_HEADER head;
    TransUnitStream stream;
    if (!ReadMessage(newest, size, &head) || head.code != MSG_UNIT_STATE_PACKED ||
        !ReadMessage(newest, size, &stream))
        return -1;
    const int field = stream.fields[1];
    return IsKnownField(field) && field != stream.fields[0] && field != p->nField ? field : -1;
}

int TakePlayerPosition(rsPLAYINFO* p, const MessageReader& m) {
    sPLAYER_POSITION position;
    if (!ReadMessage(m.data(), m.size(), &position)) return 0;
    TakePosition(p, position.field, position.x, position.y, position.z);
    return 1;
}

int TakeChat(rsPLAYINFO* p, const MessageReader& m) {
    const int room = m.size() - CHAT_MESSAGE_HEADER;
    const BYTE* text = m.Bytes(CHAT_MESSAGE_HEADER, room);
    if (!text) return 0;
    const BYTE* end = static_cast<const BYTE*>(std::memchr(text, 0, static_cast<size_t>(room)));
    if (!end || end - text > CHAT_TEXT_MAX) return 0;
    const char* line = reinterpret_cast<const char*>(text);
    if (std::strncmp(line, PARTY_INVITE_COMMAND, sizeof PARTY_INVITE_COMMAND - 1) == 0) {
        InviteToParty(p, line + sizeof PARTY_INVITE_COMMAND - 1);
        return 1;
    }
    // Lines for someone in particular go to him alone, never to the speech around the speaker.
    if (m.code() == MSG_CHAT && (TakeWhisperLine(p, line) || TakeWhisperRefusal(p, line) ||
                                 TakePartyLine(p, line) || TakeClanLine(p, line)))
        return 1;
    OnEventChat(p, line);
    if (m.code() == MSG_CHAT_WHISPER_ALL) {
        // The speaker's name is the server's to write: whatever name the client put first goes.
        const char* said = std::strstr(line, ": ");
        said = said ? said + 2 : line;
        std::snprintf(p->szChat, sizeof p->szChat, "%.32s: %s", p->szName, said);
        p->bShout = 1;
    } else {
        std::memcpy(p->szChat, line, static_cast<size_t>(end - text) + 1);
        p->bShout = 0;
    }
    return 1;
}
