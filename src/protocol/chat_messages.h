// The chat lines a client sends and the text notices the server sends back: the line said (plain,
// shouted, whispered, for the party), and the notice that carries a line to another player's chat
// log, a whisper among them.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_CHAT = 0x48471001;             // a line said; the server's chat log line
constexpr uint32_t MSG_CHAT_WHISPER_ALL = 0x48471015; // a shout
constexpr uint32_t MSG_NOTICE_TEXT = 0x48471005;      // the server's text for the chat log
// The server's text for the message box: the notice's layout, the text from +16 (the server's
// replies to gift claims, contributions and the like).
constexpr uint32_t MSG_MESSAGE_TEXT = 0x48478100;

// A line as the client sends it: the header, then the text with its terminating zero; the size
// counts both (text length + 9).
constexpr int CHAT_MESSAGE_HEADER = 8;
constexpr int CHAT_TEXT_MAX = 255;
constexpr int CHAT_LINE_MAX_SIZE = CHAT_MESSAGE_HEADER + CHAT_TEXT_MAX + 1;
// Builds the line into out (CHAT_LINE_MAX_SIZE bytes), the text cut to CHAT_TEXT_MAX bytes: its
// size.
int MakeChatLine(uint8_t* out, uint32_t code, const char* text);
// The text of a received line into out (outSize bytes, terminated): false when the text's zero
// does not lie inside the message or the text is longer than CHAT_TEXT_MAX.
bool ReadChatLine(const void* message, int size, char* out, int outSize);

// The server's MSG_CHAT, a line of its notice ring for the chat log: the line type at +8 and the
// text from +12, which the client reads up to its zero or the end of the message.
struct sCHAT_LOG_HEAD {
    smPACKET_HEADER head;
    int32_t kind; // +8 the chat line type
};
constexpr int CHAT_LOG_TEXT_OFFSET = 12;
static_assert(sizeof(sCHAT_LOG_HEAD) == CHAT_LOG_TEXT_OFFSET && offsetof(sCHAT_LOG_HEAD, kind) == 8);

// The server's text messages: the line for the chat log (MSG_NOTICE_TEXT), the message box's text
// (MSG_MESSAGE_TEXT) and the administrator's trace line between servers share this layout: the line
// type, the unit that said it (0 for none: the line is no one's speech) and the text from +16. The
// size word is the text's length and 32: the text's zero and the 15 bytes after it carry nothing.
// The client reads the text up to its zero or the end of the message.
struct sNOTICE_TEXT_HEAD {
    smPACKET_HEADER head;
    int32_t kind; // +8 the chat line type (1 and 3: whispers; 4: party lines and shouts)
    int32_t unit; // +12 the speaker's serial, or 0
};
constexpr int NOTICE_TEXT_OFFSET = 16;
constexpr int NOTICE_TEXT_SIZE_EXTRA = 32;
constexpr int NOTICE_TEXT_MAX_SIZE = NOTICE_TEXT_SIZE_EXTRA + CHAT_TEXT_MAX;
static_assert(sizeof(sNOTICE_TEXT_HEAD) == NOTICE_TEXT_OFFSET);
static_assert(offsetof(sNOTICE_TEXT_HEAD, kind) == 8 && offsetof(sNOTICE_TEXT_HEAD, unit) == 12);
// Builds the message of that code into out (NOTICE_TEXT_MAX_SIZE bytes), the text cut to
// CHAT_TEXT_MAX bytes and never inside a UTF-8 sequence, the bytes after it zero: its size (text
// length + NOTICE_TEXT_SIZE_EXTRA), or 0 without a text.
int MakeNoticeText(uint8_t* out, uint32_t code, int kind, int32_t unit, const char* text);

// The chat line types the server's whisper lines carry.
constexpr int NOTICE_KIND_WHISPER = 1;
// The line type of a player's speech relayed to the players around him, and of the talk line a
// non-player character says to the player who talks to him. A hearer's client reads it only when
// it does not see the speaker (else the line is that unit's speech): as a type of 256 or more it
// goes to the general tab in the speech colour and is never read as a whisper. No other word of
// the relay says anything of the speaker but his serial.
constexpr int NOTICE_KIND_SPEECH = 256;

// Whispers: the client sends "/:name text" (or "/;name text"); the named player's client reads
// "From> name: text", the whisperer's own "To> name: text", each with the line type
// NOTICE_KIND_WHISPER. A client that refuses a whisper answers "/** name text".
constexpr char WHISPER_PREFIX_A[] = "/:";
constexpr char WHISPER_PREFIX_B[] = "/;";
constexpr char WHISPER_REFUSAL_PREFIX[] = "/**";
constexpr char WHISPER_FROM_FORMAT[] = "From> %s: %s";
constexpr char WHISPER_TO_FORMAT[] = "To> %s: %s";
// The text a refused whisper is answered with.
constexpr char WHISPER_REFUSED_TEXT[] = "Tin nhắn riêng đã bị từ chối";
// The answer to a whisper for a name no player in the game carries.
constexpr char WHISPER_ABSENT_FORMAT[] = "%s hiện không có mặt";
// A party line: "//" and the text, for the speaker's party only.
constexpr char PARTY_LINE_PREFIX[] = "//";
// A clan line: the client's clan chat puts "/CLAN> " before the text; the members of the speaker's
// clan in the game read "name: text" with the line type of clan lines, which their chat shows in
// its clan tab.
constexpr char CLAN_LINE_PREFIX[] = "/CLAN> ";
constexpr int NOTICE_KIND_CLAN = 5;
