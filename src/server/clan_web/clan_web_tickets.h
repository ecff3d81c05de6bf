// The clan web tickets: a random number the server hands each login in its server list, which the
// game's clan pages send back. A page that carries one is taken only for the logged-in account the
// ticket was issued to, so the user id and character in its query are not taken on the client's
// word. Tickets are never logged.
#pragma once

#include <cstdint>

struct rsPLAYINFO;

// A new ticket for the player's login (1..2^31-1, from the system's random source), replacing the
// slot's last one. Called under the server update lock.
int32_t IssueClanWebTicket(const rsPLAYINFO* player);
// The logged-in player (his link up) that holds this ticket, when his account is accountId (any
// letter case); null otherwise, and for ticket 0. With a null accountId any account matches.
// Called under the server update lock.
rsPLAYINFO* FindClanWebTicketHolder(int32_t ticket, const char* accountId);
// Every ticket forgotten (a new player table).
void ForgetClanWebTickets();
