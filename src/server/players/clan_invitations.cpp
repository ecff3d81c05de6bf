#include "server/players/clan_invitations.h"

#include "base/string_utils.h"
#include "messages/unit_finders.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/clan_messages.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/players/server_messages.h"
#include "server/world/server_world.h"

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
    sNAME_LIST_ENTRY entries[NAME_LIST_MAX];
    int count = 0;
    if (!UnpackNameList(m.data(), m.size(), entries, &count, nullptr)) return 0;
    const int32_t signal[SIGNAL_SIZE / 4] = {SIGNAL_SIZE, static_cast<int32_t>(MSG_LIST_NOTICE),
                                             player->dwSerial};
    // The client names each member by his name and its hash: a player carrying both is told.
    for (int e = 0; e < count; ++e) {
        rsPLAYINFO* member = FindPlayerByName(entries[e].name);
        if (!member || member == player || !member->lpsmSock || !member->bInGame ||
            static_cast<int32_t>(GetNameHash(member->szName)) != entries[e].id)
            continue;
        member->lpsmSock->Send(signal, SIGNAL_SIZE, 1);
    }
    return 1;
}

void ForgetClanInvitationsOf(const rsPLAYINFO* player) {
    if (!player || !player->dwSerial) return;
    ClanInvitations.erase(player->dwSerial);
    for (auto it = ClanInvitations.begin(); it != ClanInvitations.end();)
        it = it->second == player->dwSerial ? ClanInvitations.erase(it) : std::next(it);
}
