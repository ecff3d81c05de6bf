// Chat input: the one entry of every line the player says or the client says for the player, its
// client commands, and the routing of a line to its server link by its prefix. Also the chat
// values the window procedure and the start screens share. Main thread only.
#pragma once

#include "net/message_codes.h"
#include "protocol/request_layouts.h"
#include "win32.h"

#include "net/chat_channels.h"
#include "net/chat_history.h"
#include "net/chat_log.h"
#include "net/server_links.h"
#include "protocol/chat_messages.h"

#include <cstdint>

// The couple command goes out only while the character carries this item.
constexpr uint32_t COUPLE_ITEM_CODE = 0x08010F00;
// The running skill that limits global chat to one line while it lasts, and its seconds.
constexpr uint32_t GLOBAL_CHAT_SKILL = 0x0F010020;
constexpr int GLOBAL_CHAT_SECONDS = 30;
// The kept effect the top-ranker command starts on the player.
constexpr uint32_t TOP_RANKER_EFFECT = 0x09080005;
// The receive polling interval the latency command sets, in ms.
constexpr int LATENCY_DEFAULT = 30;
constexpr int LATENCY_MAX = 500;
constexpr int LATENCY_MIN = 10;

extern int GameMinutes;

// A chat sub-window is open (0 = none): the window procedure leaves the wheel to it.
extern int ChatSubWindowOpen;
// Game-clock time until which Space repeats the cheer motion (set when the player cheers in chat).
extern DWORD CheerMotionDeadline;
// The width of the chat box in pixels, set by the start screens.
extern int32_t ChatWidth;
// The player's kept top-ranker effect is switched on ("/TopRankerEffect" toggles it).
extern int32_t TopRankerEffectOn;

// Handles one line: 1 when it was sent, run as a command or absorbed by a filter; 0 when the
// flood limit refused it. Only the first 255 bytes are read; the caller's text is never changed.
int ProcessChatInput(const char* line);
// Sends the line on the link its prefix names: 1, or 0 for an empty line.
int RouteChatLine(const char* line);
// The length of command when line begins with it (byte-exact, case-sensitive), else 0; also 0
// when either is empty.
int MatchCommandPrefix(const char* command, const char* line);
