// The clan web tickets, one a player slot with the account it was issued to.
#include "server/clan_web/clan_web_tickets.h"

#include "server/core/player_info.h"

#include <sodium.h>

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct SlotTicket {
    int32_t ticket = 0;
    char account[32] = {};
};

std::vector<SlotTicket> Tickets; // by player slot, under the server update lock

} // namespace

int32_t IssueClanWebTicket(const rsPLAYINFO* player) {
    const int slot = player ? PlayerSlotOf(player) : -1;
    if (slot < 0) return 0;
    static const bool ready = sodium_init() >= 0;
    if (!ready) return 0;
    if (Tickets.size() <= static_cast<size_t>(slot)) Tickets.resize(static_cast<size_t>(slot) + 1);
    SlotTicket& t = Tickets[static_cast<size_t>(slot)];
    t.ticket = static_cast<int32_t>(randombytes_uniform(0x7FFFFFFFu)) + 1;
    std::memcpy(t.account, player->szID, sizeof t.account);
    t.account[sizeof t.account - 1] = '\0';
    return t.ticket;
}

rsPLAYINFO* FindClanWebTicketHolder(int32_t ticket, const char* accountId) {
    if (ticket == 0 || !PlayerTable) return nullptr;
    for (size_t slot = 0; slot < Tickets.size() && slot < static_cast<size_t>(PlayerCapacity); ++slot) {
        const SlotTicket& t = Tickets[slot];
        if (t.ticket != ticket) continue;
        rsPLAYINFO& p = PlayerTable[slot];
        // The slot's login is still the one the ticket was issued to.
        if (!p.lpsmSock || !p.szID[0] || strcasecmp(p.szID, t.account) != 0) return nullptr;
        if (accountId && strcasecmp(p.szID, accountId) != 0) return nullptr;
        return &p;
    }
    return nullptr;
}

void ForgetClanWebTickets() {
    Tickets.clear();
}
