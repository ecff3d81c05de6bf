/*
 * Turns a typed chat line into notices for particular players. Each line handler tests its prefix
 * and returns 0 for a line that is not its own; once it claims a line it returns 1, even when
 * nobody hears it. Names are resolved to players in the game, and the text goes out with the name
 * the server holds for the speaker. A delivered whisper leaves the speaker's serial in a map under
 * the hearer's serial, and a refusal must find and use up that entry before it is passed on. The
 * map takes no lock here, so calls that touch it must not overlap.
 */
#include "server/players/chat_lines.h"

#include "net/connection_table.h"
#include "protocol/chat_messages.h"
#include "server/clan_web/clan_web_listener.h"
#include "server/core/player_info.h"
#include "server/log/server_logs.h"
#include "server/players/party.h"
#include "server/world/server_world.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int NAME_SIZE = 32;
// A player keeps the last few whisperers he may refuse.
constexpr int REFUSABLE_WHISPERERS = 8;

// A ring of serials in which 0 marks a free or used slot; next is the slot written next. With
// eight slots filled, a ninth whisperer overwrites slot 0, the oldest.
struct Whisperers {
    int32_t serials[REFUSABLE_WHISPERERS] = {};
    int next = 0;
};
// By the whispered player's serial; dropped when he leaves.
std::unordered_map<int32_t, Whisperers> Refusable;

// A serial of 0 is turned away because 0 means an empty slot in the whisperer lists.
bool InGame(const rsPLAYINFO* p) {
    return p && p->lpsmSock && p->bInGame && p->dwSerial;
}

void Tell(rsPLAYINFO* p, int kind, int32_t unit, const char* text) {
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    const int size = MakeNoticeText(m, MSG_NOTICE_TEXT, kind, unit, text);
    if (InGame(p)) p->lpsmSock->Send(m, size, 1);
}

bool StartsWith(const char* line, const char* prefix) {
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// The name that starts at text (up to a blank, NAME_SIZE - 1 bytes at most) and the text after
// the blanks behind it.
const char* SplitName(const char* text, char (&name)[NAME_SIZE]) {
    size_t n = 0;
    while (text[n] && text[n] != ' ')
        ++n;
    // Only the copy is cut: of a 40-byte name 31 bytes are kept, yet the returned text still
    // starts behind all 40. "Bob  hi" gives "Bob" and "hi".
    const size_t kept = n < NAME_SIZE - 1 ? n : NAME_SIZE - 1;
    std::memcpy(name, text, kept);
    name[kept] = '\0';
    const char* rest = text + n;
    while (*rest == ' ')
        ++rest;
    return rest;
}

rsPLAYINFO* PlayerNamed(const char* name) {
    rsPLAYINFO* p = name[0] ? FindPlayerByName(name) : nullptr;
    return InGame(p) ? p : nullptr;
}

// A whisperer already listed keeps his one slot, so several whispers before a refusal still allow
// only one.
void Remember(const rsPLAYINFO* whispered, int32_t whisperer) {
    Whisperers& w = Refusable[whispered->dwSerial];
    for (int32_t s : w.serials)
        if (s == whisperer) return;
    w.serials[w.next] = whisperer;
    w.next = (w.next + 1) % REFUSABLE_WHISPERERS;
}

bool TakeRemembered(const rsPLAYINFO* whispered, int32_t whisperer) {
    auto it = Refusable.find(whispered->dwSerial);
    if (it == Refusable.end()) return false;
    for (int32_t& s : it->second.serials)
        if (s == whisperer) {
            // Clearing the slot makes the refusal good for one use; a new whisper is needed before
            // the next.
            s = 0;
            return true;
        }
    return false;
}

} // namespace

int TakeWhisperLine(rsPLAYINFO* speaker, const char* line) {
    if (!speaker || !line) return 0;
    if (!StartsWith(line, WHISPER_PREFIX_A) && !StartsWith(line, WHISPER_PREFIX_B)) return 0;
    char name[NAME_SIZE];
    // One length serves both prefixes, so they must stay equally long.
    const char* said = SplitName(line + sizeof WHISPER_PREFIX_A - 1, name);
    if (!name[0] || !said[0]) return 1;
    char text[CHAT_TEXT_MAX + 1];
    rsPLAYINFO* heard = PlayerNamed(name);
    // Whispering to oneself is answered like an absent name.
    if (!heard || heard == speaker) {
        std::snprintf(text, sizeof text, WHISPER_ABSENT_FORMAT, name);
        Tell(speaker, NOTICE_KIND_WHISPER, 0, text);
        return 1;
    }
    std::snprintf(text, sizeof text, WHISPER_FROM_FORMAT, speaker->szName, said);
    Tell(heard, NOTICE_KIND_WHISPER, 0, text);
    std::snprintf(text, sizeof text, WHISPER_TO_FORMAT, heard->szName, said);
    Tell(speaker, NOTICE_KIND_WHISPER, 0, text);
    Remember(heard, speaker->dwSerial);
    LogChatText("Whisper", text);
    return 1;
}

int TakeWhisperRefusal(rsPLAYINFO* refuser, const char* line) {
    if (!refuser || !line || !StartsWith(line, WHISPER_REFUSAL_PREFIX)) return 0;
    const char* rest = line + sizeof WHISPER_REFUSAL_PREFIX - 1;
    while (*rest == ' ')
        ++rest;
    char name[NAME_SIZE];
    SplitName(rest, name);
    rsPLAYINFO* whisperer = PlayerNamed(name);
    // Only a whisper this player got may be refused: the line is no way to put text of the
    // client's choosing into another player's chat.
    if (!whisperer || !TakeRemembered(refuser, whisperer->dwSerial)) return 1;
    char text[CHAT_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, "%s: %s", refuser->szName, WHISPER_REFUSED_TEXT);
    Tell(whisperer, NOTICE_KIND_WHISPER, 0, text);
    return 1;
}

int TakePartyLine(rsPLAYINFO* speaker, const char* line) {
    if (!speaker || !line || !StartsWith(line, PARTY_LINE_PREFIX)) return 0;
    // An invitation also begins with the party prefix, so it must be let through before the line
    // is claimed as party talk.
    if (StartsWith(line, PARTY_INVITE_COMMAND)) return 0;
    const char* said = line + sizeof PARTY_LINE_PREFIX - 1;
    if (!said[0] || !speaker->nPartyRole || !speaker->pPartyLeader) return 1;
    // The call below is passed no text, so the line is placed in the speaker's chat buffer first.
    std::snprintf(speaker->szChat, sizeof speaker->szChat, "%.32s: %s", speaker->szName, said);
    SendPartyChat(speaker->pPartyLeader, speaker);
    // Said to the party only: nothing is left for the speech around the speaker.
    speaker->szChat[0] = '\0';
    return 1;
}

int TakeClanLine(rsPLAYINFO* speaker, const char* line) {
    if (!speaker || !line || !StartsWith(line, CLAN_LINE_PREFIX)) return 0;
    const char* said = line + sizeof CLAN_LINE_PREFIX - 1;
    if (!said[0]) return 1;
    // The clan is the service's record of it, never the client's word.
    const std::vector<std::string> mates = ClanMatesOf(speaker->szName);
    if (mates.empty()) return 1;
    char text[CHAT_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, "%.32s: %s", speaker->szName, said);
    for (const std::string& name : mates)
        if (rsPLAYINFO* heard = PlayerNamed(name.c_str())) Tell(heard, NOTICE_KIND_CLAN, 0, text);
    LogChatText("Clan", text);
    return 1;
}

void ForgetWhispersOf(const rsPLAYINFO* player) {
    if (player) Refusable.erase(player->dwSerial);
}

int PendingWhisperRefusals(const rsPLAYINFO* player) {
    if (!player) return 0;
    auto it = Refusable.find(player->dwSerial);
    int n = 0;
    if (it != Refusable.end())
        for (int32_t s : it->second.serials)
            n += s != 0;
    return n;
}
