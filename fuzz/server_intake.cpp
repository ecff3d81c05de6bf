// Feeds sequences of arbitrary client messages (any code, size and values, plain and wrapped) to
// the server's intake for connections in each state: connected, logged in, in the game. The
// server's tables are set up once; the connections have no socket, so answers go nowhere. No
// message may read or write outside itself, nor change the record of another connection's player
// (the party member below is the in-game character's to change). The in-game character has a class and every
// skill, so its skill casts and party skill relays are taken by the rules; it leads a party with a set-up
// player of its own, so the party requests and the lists its client sends back reach a party.
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/protocol.h"
#include "net/send_path.h"
#include "net/server_mode.h"
#include "server/core/client_intake.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/players/party.h"
#include "support/scratch_folder.h"
#include "world/server_hooks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int STATES = 3;
constexpr int SKILL_CLASSES = 11;
constexpr int PARTY_MEMBER_SLOT = STATES;

void SetUpServer() {
    fuzz_support::EnterScratchFolder("server_intake");
    InitializeCriticalSection(&csServerUpdate);
    bServerMode = 1;
    if (SetPlayerCapacity(DEFAULT_PLAYER_CAPACITY) != 1 ||
        SetConnectionTableSize(DEFAULT_PLAYER_CAPACITY) != 1 || !AllocServerMemory())
        std::abort();
    for (int i = 0; i < STATES; ++i) {
        smCONNECTION& c = ConnectionTable[i];
        rsPLAYINFO& p = PlayerTable[i];
        c.lpPlayInfo = &p;
        p.lpsmSock = &c;
        if (i >= CLIENT_LOGGED_IN) {
            std::snprintf(p.szID, sizeof p.szID, "account%d", i);
            std::snprintf(p.szName, sizeof p.szName, "Hero%d", i);
        }
        if (i >= CLIENT_IN_GAME) {
            p.bInGame = 1;
            p.dwSerial = 0x1000 + i;
            // A character that learned every skill, so its casts reach the rules.
            p.CharInfo.level = 60;
            std::memset(p.RecordState.skillLevels, 10, RECORD_SKILL_LEVELS);
            // Its saves are taken into a cache of its own.
            p.lpRecordDataBuff = static_cast<uint8_t*>(std::calloc(1, PLAYER_RECORD_BUFFER_SIZE));
        }
    }
    // The party member: in the game, without a connection of the fuzzer's.
    smCONNECTION& c = ConnectionTable[PARTY_MEMBER_SLOT];
    rsPLAYINFO& member = PlayerTable[PARTY_MEMBER_SLOT];
    c.lpPlayInfo = &member;
    member.lpsmSock = &c;
    std::snprintf(member.szID, sizeof member.szID, "account%d", PARTY_MEMBER_SLOT);
    std::snprintf(member.szName, sizeof member.szName, "Hero%d", PARTY_MEMBER_SLOT);
    member.bInGame = 1;
    member.dwSerial = 0x1000 + PARTY_MEMBER_SLOT;
    member.CharInfo.level = 40;
}

// Each input starts from the same party of two: the in-game character leads, the member follows.
void FormParty() {
    for (int slot : {static_cast<int>(CLIENT_IN_GAME), PARTY_MEMBER_SLOT}) {
        rsPLAYINFO& p = PlayerTable[slot];
        p.nPartyRole = PARTY_ROLE_NONE;
        p.pPartyLeader = nullptr;
        std::memset(p.PartyMembers, 0, sizeof p.PartyMembers);
        std::memset(p.PartyMemberSerials, 0, sizeof p.PartyMemberSerials);
        p.nPartyCount = 0;
    }
    CreateParty(&PlayerTable[CLIENT_IN_GAME], &PlayerTable[PARTY_MEMBER_SLOT]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetUpServer(), true);
    (void)ready;
    static smRECV_RECORD* record = new smRECV_RECORD();
    static std::unique_ptr<rsPLAYINFO> before(new rsPLAYINFO());
    if (size < 1) return 0;
    // First byte: the connection (its state); then messages, each a byte of form (bit 0 wrapped),
    // two bytes of length and the bytes.
    const int slot = data[0] % STATES;
    const int other = (slot + 1) % STATES;
    // The in-game character's class comes from the rest of the first byte (1..11).
    PlayerTable[CLIENT_IN_GAME].CharInfo.classCode = data[0] / STATES % SKILL_CLASSES + 1;
    FormParty();
    std::memcpy(static_cast<void*>(before.get()), &PlayerTable[other], sizeof(rsPLAYINFO));
    size_t at = 1;
    // Each connection's serials go on from one input to the next, as a client's do: restarting
    // them would make every later wrapped message a replay, dropped before any row is reached.
    static int serials[STATES] = {kFirstSendSerial, kFirstSendSerial, kFirstSendSerial};
    int& serial = serials[slot];
    while (at + 3 <= size) {
        const bool wrapped = data[at] & 1;
        size_t length = static_cast<size_t>(data[at + 1] | data[at + 2] << 8) % (kMaxMessageSize + 1);
        at += 3;
        if (length > size - at) length = size - at;
        if (length < 8) length = 8;
        BYTE message[kMaxMessageSize] = {};
        std::memcpy(message, data + at, std::min(length, size - at));
        at += std::min(length, size - at);
        int32_t messageSize = static_cast<int32_t>(length);
        std::memcpy(message, &messageSize, 4);
        std::memset(static_cast<void*>(record), 0, offsetof(smRECV_RECORD, data));
        record->connection = slot + 1;
        if (wrapped && length <= static_cast<size_t>(kMaxWrappedInner)) {
            const int n = WrapMessageFixed(kWrapTag | 0x5A00, serial++, message, record->data);
            if (n <= 0) continue;
            record->size = n;
        } else {
            std::memcpy(record->data, message, length);
            record->size = messageSize;
        }
        std::memcpy(&record->code, record->data + 4, 4);
        // What earlier messages answered never leaves a connection without a socket: dropped, so
        // that the intake does not take the connection for one that cannot take its answers.
        DropPendingSends(&ConnectionTable[slot]);
        ConnectionTable[slot].pendingRefused = 0;
        HandleClientMessage(record);
    }
    // The echoes a connection without a socket cannot send do not pile up.
    if (std::memcmp(before.get(), &PlayerTable[other], sizeof(rsPLAYINFO)) != 0) std::abort();
    return 0;
}
