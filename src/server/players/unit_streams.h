// What a client learns of its surroundings: the unit stream (the server units near it, in full or
// short form, with the event records of its field) and the player stream (the newest movement
// streams of the players near it, and their chat); and the intake of the streams, positions and
// chat lines those messages carry.
#pragma once

#include "protocol/chat_messages.h" // CHAT_TEXT_MAX

#include <cstdint>

struct rsPLAYINFO;
class MessageReader;

// A unit stream stays within this many bytes; a player stream below PLAYER_BUNDLE_LIMIT.
constexpr int UNIT_BUNDLE_LIMIT = 4071;
constexpr int PLAYER_BUNDLE_LIMIT = 4096;

// Ranges, squared horizontal distances in map units.
constexpr int64_t STREAM_NEAR_RANGE = 0x48000;  // about 537 map units: full records, speech
constexpr int64_t STREAM_FAR_RANGE = 0x120000;  // about 1,073 map units: listed at all
constexpr int64_t STREAM_CROWD_RANGE = 0x12000; // beyond it a crowded stream sends short records
constexpr int64_t SHOUT_RANGE = 0x320000;       // about 1,789 map units
constexpr int STREAM_AXIS_LIMIT = 4096;
constexpr int UNIT_WATCH_STEPS = 256;
constexpr int UNIT_STREAM_POINTS_MAX = 27;
constexpr int PLAYER_STREAM_POINTS_MAX = 18;
constexpr int PLAYER_STREAM_CROWDED = 72;
constexpr uint32_t PLAYER_STREAM_IDLE_MS = 10000;
constexpr int SUMMON_FIELD = 32;
constexpr int CASTLE_FIELD = 33;

// The squared horizontal distance in map units between two points in world units (1/256 map
// unit), or -1 when either axis is 4096 map units or more apart.
int64_t StreamDistance2(int ax, int az, int bx, int bz);
// The stored length of a kept stream: its size word when it is a whole message of at most
// PLAYER_STREAM_SIZE bytes, else 0 (nothing to copy).
int StoredStreamLength(const uint8_t* stream);

// The intake of a client's own streams (MSG_UNIT_STATE, _B, _C, _PACKED), its position
// (MSG_PLAYER_POSITION) and its chat (MSG_CHAT, MSG_CHAT_WHISPER_ALL). 0 when the message fails the
// checks the client's own stream reader applies (nothing stored), else 1.
int TakeUnitStream(rsPLAYINFO* player, const MessageReader& message);
int TakePlayerPosition(rsPLAYINFO* player, const MessageReader& message);
int TakeChat(rsPLAYINFO* player, const MessageReader& message);
// The field of the other stage the player's client said in its newest stream that it has loaded
// beside the one it stands on (by a border both are), or -1 when it named none or the same one.
int OtherLoadedField(const rsPLAYINFO* player);
// 1 when the stream message passes those checks: the sender's unit, the header, every count and
// record inside the message, known sub-record codes and field numbers.
int IsWellFormedStream(const MessageReader& message);
