#include "server/players/clan_invitations.h"

#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/clan_messages.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/players/server_messages.h"

#include <unordered_map>

namespace {

// By the invited player's serial: the last player who invited him.
std::unordered_map<int32_t, int32_t> ClanInvitations;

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
}
