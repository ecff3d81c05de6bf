#include "server/players/clan_invitations.h"

#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/clan_messages.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/players/server_messages.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace {

// By the invited player's serial: the last player who invited him.
std::unordered_map<int32_t, int32_t> ClanInvitations;

// The acceptances the inviter's clan page may register: the inviter's serial, and the server's own
// account and name of the one who accepted.
struct ClanAcceptance {
    int32_t inviter;
    int32_t accepter;
    std::string account, name;
};
std::vector<ClanAcceptance> ClanAcceptances;
constexpr size_t CLAN_ACCEPTANCES_KEPT = 256;

rsPLAYINFO* ClanPlayerBySerial(int32_t serial) {
    rsPLAYINFO* p = serial ? FindPlayerBySerial(serial) : nullptr;
    return p && p->lpsmSock && p->bInGame && p->dwSerial == serial ? p : nullptr;
}

} // namespace

int TakeClanEvent(rsPLAYINFO* player, const MessageReader& m) {
    sCLAN_EVENT e;
    if (!ReadMessage(m.data(), m.size(), &e)) return 0;
    rsPLAYINFO* target = ClanPlayerBySerial(e.targetId);
    if (!target || target == player) return 1;
    if (e.kind == CLAN_EVENT_INVITE) {
        // The invitation goes to a player the inviter can see: one in his field.
        if (target->nField != player->nField) return 1;
        ClanInvitations[target->dwSerial] = player->dwSerial;
        const sCLAN_EVENT out = MakeClanEvent(target->dwSerial, CLAN_EVENT_INVITE, player->dwSerial,
                                              player->szID, e.text, sizeof e.text);
        target->lpsmSock->Send(&out, sizeof out, 1);
        return 1;
    }
    if (e.kind == CLAN_EVENT_ACCEPT) {
        // Only an invitation this player got may be accepted, and once: the inviter's clan service
        // registers whoever the acceptance names.
        auto it = ClanInvitations.find(player->dwSerial);
        if (it == ClanInvitations.end() || it->second != target->dwSerial) return 1;
        ClanInvitations.erase(it);
        // Held until used or one of the two leaves; the oldest goes first past the bound.
        if (ClanAcceptances.size() >= CLAN_ACCEPTANCES_KEPT) ClanAcceptances.erase(ClanAcceptances.begin());
        ClanAcceptances.push_back({target->dwSerial, player->dwSerial, player->szID, player->szName});
        const sCLAN_EVENT out = MakeClanEvent(target->dwSerial, CLAN_EVENT_ACCEPT, player->dwSerial,
                                              player->szID, player->szName, sizeof player->szName);
        target->lpsmSock->Send(&out, sizeof out, 1);
    }
    return 1;
}

int TakeClanMemberNotice(rsPLAYINFO* player, const MessageReader& m) {
    return NotifyNamedPlayers(player, m.data(), m.size()) < 0 ? 0 : 1;
}

void ForgetClanInvitationsOf(const rsPLAYINFO* player) {
    if (!player || !player->dwSerial) return;
    ClanInvitations.erase(player->dwSerial);
    for (auto it = ClanInvitations.begin(); it != ClanInvitations.end();)
        it = it->second == player->dwSerial ? ClanInvitations.erase(it) : std::next(it);
    for (auto it = ClanAcceptances.begin(); it != ClanAcceptances.end();)
        it = it->inviter == player->dwSerial || it->accepter == player->dwSerial ? ClanAcceptances.erase(it)
                                                                                 : std::next(it);
}

int TakeClanJoinAcceptance(const rsPLAYINFO* inviter, const char* accountId, const char* name) {
    if (!inviter || !inviter->dwSerial || !accountId || !name) return 0;
    for (auto it = ClanAcceptances.begin(); it != ClanAcceptances.end(); ++it) {
        if (it->inviter != inviter->dwSerial || strcasecmp(it->account.c_str(), accountId) != 0 ||
            strcasecmp(it->name.c_str(), name) != 0)
            continue;
        ClanAcceptances.erase(it);
        return 1;
    }
    return 0;
}
