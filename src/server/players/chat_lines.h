// The lines a player says to someone in particular: a whisper to a named player wherever he is on
// this server, the refusal his client answers a whisper with, and a line for the party's members.
// The server writes the speaker's name; the client's name for itself goes.
#pragma once

#include <cstdint>

struct rsPLAYINFO;

// The whisper "/:name text" (or "/;name text"): the named player's client gets "From> speaker:
// text", the speaker's "To> name: text"; a name no player in the game carries is answered with
// the absent text. 1 when the line was a whisper line (answered), 0 otherwise.
int TakeWhisperLine(rsPLAYINFO* speaker, const char* line);
// The refusal "/** name ..." a client sends for a whisper it denies: it reaches the named player
// only when he whispered to this one since, once per whisper, with the server's own text. 1 when
// the line was a refusal line, 0 otherwise.
int TakeWhisperRefusal(rsPLAYINFO* refuser, const char* line);
// The party line "//text": to the other members of the speaker's party (nowhere without a party).
// 1 when the line was a party line, 0 otherwise.
int TakePartyLine(rsPLAYINFO* speaker, const char* line);
// The clan line "/CLAN> text": to every member of the speaker's clan in the game, the speaker
// among them (nowhere when he stands in no clan). 1 when the line was a clan line, 0 otherwise.
int TakeClanLine(rsPLAYINFO* speaker, const char* line);
// The player leaves the game: the whispers he may still refuse are forgotten.
void ForgetWhispersOf(const rsPLAYINFO* player);
// The whisperers a player may still refuse (for tests).
int PendingWhisperRefusals(const rsPLAYINFO* player);
