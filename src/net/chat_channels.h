// The chat window's channels: the lines of the chat log copied by line type into six channel
// rings, the drawing of a channel's lines with their shadows (newest at the bottom, long lines
// wrapped in two rows) and of the most recent log lines while the show counter runs.
// Main thread only.
#pragma once

#include "net/chat_log.h"

#include <cstdint>

struct ID3DXFont;

constexpr int CHAT_CHANNELS = 6;
constexpr int CHAT_CHANNEL_LINES = 64;
constexpr int CHAT_PAGE_LINES = 32;    // lines a channel draw examines, and the furthest scroll back
constexpr int CHAT_ROW_HEIGHT = 12;    // pixels between the rows of a channel
constexpr int CHAT_RECENT_HEIGHT = 16; // pixels between the recent lines
constexpr DWORD CHAT_SHADOW_COLOUR = 0x4A4A4A;

struct sCHAT_CHANNEL_RINGS {
    smCHATLINE lines[CHAT_CHANNELS][CHAT_CHANNEL_LINES]; // line i of a channel at i mod 64
    int32_t count[CHAT_CHANNELS];                        // lines ever written to each channel
    int32_t splitPosition;                               // log lines already copied
};
extern sCHAT_CHANNEL_RINGS ChatChannelRings;
// The lines the last channel draw examined (at most 32): a page for Page Up and Page Down.
extern int ChatHistoryLines;

// The channel of a line type: 5 to 1, 4 to 2, 6 to 3, 1 to 4, 9 to 5, any other to 0.
int ChatChannelOfType(int type);
// Empties the log for a new game (its write count and its show counter) and starts the copy into
// the channels at the log's first line; the channels keep the lines they hold.
void EmptyChatLog();
// Copies the log lines not yet copied into their channels: 1 when there were any, else 0.
int SplitChatChannels();
// Draws the selected channel (ChatMode) from (x, y) upwards, rows of at most width bytes, at most
// limit rows; 1.
int DrawChatLines(ID3DXFont* font, int x, int y, int width, int limit);
// Draws the given channel as DrawChatLines does; the selected channel and the scroll are kept.
int DrawChatChannel(ID3DXFont* font, int x, int y, int width, int limit, int channel);
// The last limit log lines downwards from (x, y) while the show counter runs: 0 when it does not.
int DrawRecentChatLines(ID3DXFont* font, int x, int y, int limit);
// Where a text longer than width bytes is cut into two rows (never inside a character); 0 when
// it fits.
int GetWrapCut(const char* text, int width);
