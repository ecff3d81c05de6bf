// Feeds arbitrary link commands (any kind, any size) to the records of links in each admission
// state, and arbitrary administration command records (any command, any size) to their handler.
// The server's tables are set up once; the connections have no socket, so answers go nowhere. No
// message may read or write outside itself, and a link in state 0 never leaves it by anything but
// a hello from an admitted address.
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "server/core/admin_commands.h"
#include "server/core/admission.h"
#include "server/core/linked_server.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "support/scratch_folder.h"
#include "world/server_hooks.h"

#include "winsock.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int LINK_STATES = 3;
constexpr int PLAYER_SLOT = LINK_STATES;
// No record's address field (30 bytes) can name it, so the shutdown never starts.
constexpr char PEER_TEXT[] = "a.peer.text.longer.than.any.address.field";

void SetUpServer() {
    fuzz_support::EnterScratchFolder("link_commands");
    InitializeCriticalSection(&csServerUpdate);
    bServerMode = 1;
    if (SetPlayerCapacity(DEFAULT_PLAYER_CAPACITY) != 1 ||
        SetConnectionTableSize(DEFAULT_PLAYER_CAPACITY) != 1 || !AllocServerMemory())
        std::abort();
    for (int i = 0; i <= PLAYER_SLOT; ++i) {
        smCONNECTION& c = ConnectionTable[i];
        rsPLAYINFO& p = PlayerTable[i];
        c.lpPlayInfo = &p;
        p.lpsmSock = &c;
        c.peerAddr.sin_addr.s_addr = inet_addr("127.0.0.1");
    }
    // A player the grants, checks and premium commands can find.
    rsPLAYINFO& player = PlayerTable[PLAYER_SLOT];
    std::snprintf(player.szID, sizeof player.szID, "account");
    std::snprintf(player.szName, sizeof player.szName, "Hero");
    player.dwIDHash = 0x1234;
    player.bInGame = 1;
    player.dwSerial = 0x1000;
    // The first link's address is in no list; the lists admit 127.0.0.2 only.
    AddAddressRange(&AdmittedLinkRanges, 0x7F000002u, 0x7F000002u);
    setenv("GAME_SERVER_ADMINGUARD", "4711", 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetUpServer(), true);
    (void)ready;
    if (size < 1) return 0;
    // First byte: the target (0..2 a link in that state, 3 the command record handler).
    const int target = data[0] % (LINK_STATES + 1);
    std::vector<uint8_t> message(data + 1, data + size);
    if (message.size() >= 4) {
        const int32_t n = static_cast<int32_t>(message.size());
        std::memcpy(message.data(), &n, 4);
    }
    const MessageReader m(message.data(), static_cast<int>(message.size()));
    EnterServerUpdate();
    if (target == LINK_STATES) {
        uint8_t reply[COMMAND_REPLY_SIZE];
        const int n = HandleCommandRecord(PEER_TEXT, m, reply);
        if (n != 0 && n != COMMAND_REPLY_SIZE) std::abort();
    } else {
        rsPLAYINFO& link = PlayerTable[target];
        link.nLinkKind = target;
        HandleLinkCommand(&link, m);
        if (target == LINK_KIND_CLIENT && link.nLinkKind != LINK_KIND_CLIENT) std::abort();
    }
    LeaveServerUpdate();
    return 0;
}
