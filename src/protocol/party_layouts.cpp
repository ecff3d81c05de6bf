/*
 * Reads the two counted party messages into full-size structs and builds the outgoing ones. Both
 * readers copy through CopyHead, then limit the message's count through RowsHeld. Callers must
 * loop on the returned number: out->count stays as received and may exceed the rows present.
 */
#include "protocol/party_layouts.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies what the message holds of T, the rest zeroed: false when it is shorter than its head.
template <class T> bool CopyHead(const void* message, int size, T* out, int head) {
    if (!out) return false;
    // Cleared before the size check, so a message that is too short leaves zeros in *out, not old
    // data, and rows it lacks read as 0.
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    if (!message || size < head) return false;
    std::memcpy(static_cast<void*>(out), message, std::min(static_cast<size_t>(size), sizeof *out));
    return true;
}

// The rows a message of size bytes holds of those it counts, never above the six.
int RowsHeld(int32_t counted, int size, int head, int rowSize) {
    if (counted <= 0) return 0;
    // The division drops a row cut short: a list of 500 bytes that counts 5 gives (500 - 48) / 184
    // = 2. CopyHead has already made sure that size is not below head.
    return std::min({static_cast<int>(counted), (size - head) / rowSize, PARTY_MEMBERS_MAX});
}

} // namespace

int ReadPartyList(const void* message, int size, sPARTY_LIST* out) {
    if (!CopyHead(message, size, out, PARTY_LIST_HEADER)) return -1;
    return RowsHeld(out->count, size, PARTY_LIST_HEADER, static_cast<int>(sizeof(sPARTY_LIST_ROW)));
}

int ReadPartyPositions(const void* message, int size, sPARTY_POSITIONS* out) {
    if (!CopyHead(message, size, out, PARTY_POSITIONS_HEADER)) return -1;
    return RowsHeld(out->count, size, PARTY_POSITIONS_HEADER, static_cast<int>(sizeof(sPARTY_MEMBER_STATE)));
}

sPARTY_CLEAR MakePartyClear(int32_t leaderId) {
    sPARTY_CLEAR m = MakeMessage<sPARTY_CLEAR>(MSG_PARTY_CLEAR);
    m.leaderId = leaderId;
    return m;
}

sPARTY_INVITE MakePartyInvite(int32_t inviterId, const char* name) {
    sPARTY_INVITE m = MakeMessage<sPARTY_INVITE>(MSG_PROMPT);
    m.inviterId = inviterId;
    // At most 31 bytes are copied, so the last byte keeps its zero and ends the name.
    if (name) std::memcpy(m.name, name, strnlen(name, sizeof m.name - 1));
    return m;
}

sPROMPT_ACCEPT MakePromptAccept(int32_t inviterId) {
    sPROMPT_ACCEPT m = MakeMessage<sPROMPT_ACCEPT>(MSG_PROMPT_ACCEPT);
    m.inviterId = inviterId;
    return m;
}

sAREA_PLAYERS MakeAreaPlayers(int32_t number, int32_t level, int32_t a, int32_t b, int32_t c,
                              int32_t classCode, const int32_t* ids, int n) {
    sAREA_PLAYERS m = MakeMessage<sAREA_PLAYERS>(MSG_AREA_PLAYERS);
    n = ids ? std::clamp(n, 0, AREA_PLAYERS_MAX_IDS) : 0;
    // Replaces the full 68 bytes MakeMessage wrote: 3 ids give 36 + 12 = 48.
    m.head.size = AreaPlayersSize(n);
    m.number = number;
    m.level = level;
    m.a = a;
    m.b = b;
    m.c = c;
    m.classCode = classCode;
    m.count = n;
    for (int i = 0; i < n; ++i)
        m.ids[i] = ids[i];
    return m;
}
