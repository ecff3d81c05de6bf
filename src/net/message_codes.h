// Codes of the game messages, one name per code whichever side sends it.
#pragma once

#include "protocol/combat_relays.h" // the combat codes: MSG_COMBAT_INFO, MSG_EFFECT_AT, ...

#include <cstdint>

// Character progress, the character record and saving.
constexpr uint32_t MSG_EXP_GAIN = 0x48470029;
constexpr uint32_t MSG_EXP_GAIN_QUEST = 0x48470031;
constexpr uint32_t MSG_BOOSTER_GRANT = 0x48470077;
constexpr uint32_t MSG_BOOSTER_END = 0x48470078;
constexpr uint32_t MSG_GAME_START = 0x48470080;
// MSG_RECORD_DATA 0x48470081: world/char_record.h
constexpr uint32_t MSG_CHAR_ID = 0x48470083;
constexpr uint32_t MSG_SAVE_ACK = 0x48470084;
constexpr uint32_t MSG_RECOVERY_2 = 0x484700D2;
constexpr uint32_t MSG_RECOVERY_3 = 0x484700D4;
constexpr uint32_t MSG_RECOVERY_4 = 0x484700D6;
constexpr uint32_t MSG_RECOVERY_5 = 0x484700D7;
constexpr uint32_t MSG_RECOVERY_6 = 0x484700D8;
constexpr uint32_t MSG_DISCONNECT_NOTICE = 0x484700E6;
constexpr uint32_t MSG_SAVE_NOW = 0x484700E8;
constexpr uint32_t MSG_PREMIUM_TIME = 0x484700FE;
constexpr uint32_t MSG_PLAYER_DEATH = 0x48478800;
constexpr uint32_t MSG_EXP_REWARD = 0x50900001;
constexpr uint32_t MSG_EXP_GAIN_CHECKED = 0x6A6A0009;
constexpr uint32_t MSG_MONEY_CHANGE = 0x6A6A000D;
constexpr uint32_t MSG_LIFE_LOSS = 0x6A6A0012;
constexpr uint32_t MSG_RUN_AT_EXIT = 0x50320230;
constexpr uint32_t MSG_GAME_START_ACK = 0x50326070;
constexpr uint32_t MSG_WAREHOUSE_DATA = 0x48470047;
constexpr uint32_t MSG_REGEN_RATES = 0x50320209; // the client's regeneration rates, 40 bytes

// Units, world and fields (the receive dispatcher's unit family).
constexpr uint32_t MSG_UNIT_FLAG = 0x50322020;

// Position streams and their status sub-records: protocol/unit_streams.h.

// The keep-alives, relays and premium timers: protocol/keep_alive.h and relay_messages.h.

// Codes that are accepted only in the wrapped form.
constexpr uint32_t MSG_ITEM_RECEIVED = 0x48470052;
// MSG_EXP_GAIN_QUEST (above) is one of them too.
