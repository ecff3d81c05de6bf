// Clan invitations between two players: a player's invitation reaches the player he names in his
// field, and that player's acceptance reaches the one who invited him, once, with the server's own
// name and account of the one who accepts. The clan service keeps the membership.
#pragma once

#include <cstdint>

class MessageReader;
struct rsPLAYINFO;

// The intake's row: 1 for a well-formed event (one that is for no one goes nowhere).
int TakeClanEvent(rsPLAYINFO* player, const MessageReader& m);
// The member list a clan's client sends when its membership changed: each member named who is in
// the game is told to read his clan's data again (MSG_CLAN_REFRESH). 0 for a list that does not
// unpack, else 1.
int TakeClanMemberNotice(rsPLAYINFO* player, const MessageReader& m);
// The player leaves the game: the invitations he sent or got, and the acceptances, are forgotten.
void ForgetClanInvitationsOf(const rsPLAYINFO* player);
// The clan web service's check before it registers a member for the inviter: 1 when the player of
// that account and character name accepted an invitation of the inviter (the acceptance is then
// used up), else 0. Names and account in any letter case.
int TakeClanJoinAcceptance(const rsPLAYINFO* inviter, const char* accountId, const char* name);
