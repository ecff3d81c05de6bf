// Codes of the game messages, one name per code whichever side sends it.
#pragma once

#include "protocol/chat_messages.h"      // the chat codes: MSG_CHAT, MSG_CHAT_WHISPER_ALL, MSG_NOTICE_TEXT
#include "protocol/combat_relays.h"      // the combat codes: MSG_COMBAT_INFO, MSG_EFFECT_AT, ...
#include "protocol/game_command.h"       // MSG_GAME_COMMAND
#include "protocol/item_delivery.h"      // the pick-up, the delivery and its receipt: MSG_ITEM_RECEIVED(_B)
#include "protocol/party_layouts.h"      // the party codes: MSG_PARTY_LIST, MSG_PROMPT, ..., MSG_AREA_PLAYERS
#include "protocol/progress_messages.h"  // MSG_BOOSTER_GRANT, MSG_REGEN_RATES and the progress codes
#include "protocol/skill_use_messages.h" // MSG_SKILL_CAST, MSG_SKILL_CAST_B, MSG_SKILL_STATE, ...
#include "protocol/warehouse_messages.h" // MSG_WAREHOUSE_DATA and MSG_WAREHOUSE_OPEN

#include <cstdint>

// Character progress, the character record and saving (the start of play, the id, the save's
// answer, experience, recovery, the daily quest's grant, the regeneration rates and the bodiless
// signals: protocol/progress_messages.h).
// MSG_RECORD_DATA 0x48470081: world/char_record.h
constexpr uint32_t MSG_PREMIUM_TIME = 0x484700FE;
constexpr uint32_t MSG_PLAYER_DEATH = 0x48478800;
constexpr uint32_t MSG_EXP_REWARD = 0x50900001;
// MSG_MONEY_CHANGE 0x6A6A000D: protocol/progress_messages.h
constexpr uint32_t MSG_LIFE_LOSS = 0x6A6A0012;
constexpr uint32_t MSG_RUN_AT_EXIT = 0x50320230;
// MSG_WAREHOUSE_DATA 0x48470047: protocol/warehouse_messages.h

// Units, world and fields (the receive dispatcher's unit family).
constexpr uint32_t MSG_UNIT_FLAG = 0x50322020;

// The client's chat and small requests (their layouts: protocol/request_layouts.h).
constexpr uint32_t MSG_ITEMS_REMOVED = 0x48470034;
constexpr uint32_t MSG_CHAR_STATUS = 0x48470038;
constexpr uint32_t MSG_MONEY_STATE = 0x48470056;
constexpr uint32_t MSG_WINDOW_OPEN_REPORT = 0x50320A90;
constexpr uint32_t MSG_CLAN_TIMESTAMP = 0x50320E10;

// Position streams and their status sub-records: protocol/unit_streams.h.

// The keep-alives, relays and premium timers: protocol/keep_alive.h and relay_messages.h.

// Codes that are accepted only in the wrapped form: MSG_ITEM_RECEIVED (protocol/item_delivery.h) and
// MSG_EXP_GAIN_QUEST.
