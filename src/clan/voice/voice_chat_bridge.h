// The bridge to the companion voice-chat program as the clan module drives it.
#pragma once

// Looks for the companion and sets the voice server's address (none and 0: the launcher's): 1
// when the companion was found.
int CheckIPandPort(const char* address, int port);
// The shared block, made when the companion was found.
int CreateVoiceChatMemory();
// Hands the pending request to the companion; once per clan module step.
int SendVoiceChatRequest();
// Tells the companion the client closes and lets the shared block go.
int CloseVoiceChat();
// Tells the companion the player's clan: his user id and character, the clan's name (none for
// no clan), its mark number and his position in it.
int SetVoiceChatClanInfo(const char* userId, const char* chaName, const char* clanName, int markNumber,
                         int position);
