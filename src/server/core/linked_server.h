// The link between game servers: the kinds of the link command, the kill log ring, the links that
// connected to this server and their admission, and the requests this server sends its linked
// server. The link thread itself and the outgoing slots are in player_table.h.
#pragma once

#include "protocol/link_commands.h"

#include <cstdint>

struct rsPLAYINFO;
struct smCONNECTION;
struct smUNIT;
struct ServerArea;
struct AddressRangeList;
class MessageReader;

// The kinds and layouts of MSG_LINK_COMMAND: protocol/link_commands.h.

// The kill log: a ring of entries that wait for the link thread.
constexpr int KILL_LOG_ENTRIES = 1024;
constexpr int KILL_LOG_ENTRY_SIZE = LINK_KILL_ENTRY_SIZE;
constexpr int KILL_LOG_PER_MESSAGE = 49;
constexpr int KILL_LOG_MESSAGE_MAX = LINK_HEADER_SIZE + KILL_LOG_PER_MESSAGE * KILL_LOG_ENTRY_SIZE;
struct KillLogEntry {
    int32_t spawnValue;
    int32_t monsterCode;
    int32_t monsterId;
    int32_t playerId; // 0 when none
    int32_t x, y, z;
    int32_t field; // -1 without area
    int32_t placementKind;
    int32_t placementValue; // only for placement kind 256
    int32_t zero[3];
};
static_assert(sizeof(KillLogEntry) == KILL_LOG_ENTRY_SIZE);
constexpr int32_t PLACEMENT_KIND_ITEM = 256;

constexpr int TRUSTED_LINKS_MAX = 16;
// A pong moves the kept latency only when it differs from it by more than this.
constexpr int32_t LINK_LATENCY_SLACK_MS = 30000;

// What the links that connected to this server have done, and what they keep.
struct LinkedServerLinks {
    KillLogEntry killLog[KILL_LOG_ENTRIES];
    uint32_t killWriteCount; // advanced after the entry is complete (main loop)
    uint32_t killReadCount;  // advanced by the link thread
    rsPLAYINFO* trusted[TRUSTED_LINKS_MAX];
    int trustedCount;
    int trustedIndex;
    int32_t latencyMs; // the last measured ping-to-pong time; 0 none yet
    int pings;
    int hellos;
    int spawnEntries;
    uint8_t status[LINK_STATUS_SIZE];
};
extern LinkedServerLinks LinkLinks;

// The peers that may link to this server, from the settings (trustedLinkNetworks,
// admittedLinkNetworks). An empty admitted list admits nobody.
extern AddressRangeList TrustedLinkRanges;
extern AddressRangeList AdmittedLinkRanges;
// Fills both lists from the settings.
void ReadLinkRangeSettings();

// 1 when the network-order address lies in a range of the list.
int IsInAddressList(const AddressRangeList* list, uint32_t networkAddress);

// RequestItemFromLinkedServer is in server_rules.h, where the rules ask for it.
int RequestGoldFromLinkedServer(rsPLAYINFO* player, int32_t amount);
// 1 with the kill noted (or dropped with the ring full); 0 without a linked server.
int AddKillLog(smUNIT* monster, rsPLAYINFO* player, ServerArea* area);
// Entries waiting in the kill log.
int WaitingKillLogEntries();
// A message of the link from one of the records of the player table. 1 when taken; 0 when it was
// malformed (nothing changed). A record that has not said hello is closed on anything else.
int HandleLinkCommand(rsPLAYINFO* link, const MessageReader& message);
int SendToTrustedLink(const void* message, int size);
int AskLinksToCheckPlayer(rsPLAYINFO* player);
int CountLinkedRecords();
