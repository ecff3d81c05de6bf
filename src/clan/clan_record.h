// The player's clan record as the clan web service refreshes it.
#pragma once

// Takes the membership page's reply and code: sets the player's clan position and, for a member,
// chief or sub-chief (1, 2, 5), the clan's fields.
int ParseClanMembership(const char* reply, int code);
// Takes the member names of a clan-data reply.
int ParseClanMemberList(const char* reply);
// The refresh of the clan record has completed (on the main thread).
int OnClanDataRefreshed();
