#include "server/players/player_messages.h"
#include "server/core/player_info.h"
#include "server/server_services.h"

NoticeRingEntry* NoticeRing = nullptr;
int32_t nNoticeWriteIndex = 0;
char szServerNotice[NOTICE_TEXT_SIZE];
int32_t nNoticeChangeCount = 0;

// PLACEHOLDER: waits for the parties; the player's party fields are cleared.
int LeaveParty(rsPLAYINFO* player) {
    ServerPlaceholderLog.partyLeaves++;
    if (!player) return 0;
    player->nPartyRole = 0;
    player->pPartyLeader = nullptr;
    for (rsPLAYINFO*& m : player->pPartyMembers)
        m = nullptr;
    player->nPartyCount = 0;
    return 1;
}
