// Codes of the game messages, one name per code whichever side sends it.
#pragma once

#include "protocol/combat_relays.h" // the combat codes: MSG_COMBAT_INFO, MSG_EFFECT_AT, ...

#include <cstdint>

constexpr uint32_t MSG_UNIT_STATE = 0x48470010;        // one position record of a unit
constexpr uint32_t MSG_UNIT_STATE_PACKED = 0x48470013; // a unit's position stream
constexpr uint32_t MSG_UNIT_INFO_FULL = 0x48470020;    // TransUnitInfo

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
constexpr uint32_t MSG_UNIT_STATE_B = 0x48470011; // two position records
constexpr uint32_t MSG_UNIT_STATE_C = 0x48470012; // three position records
constexpr uint32_t MSG_UNIT_INFO = 0x48470014;    // a bundle of unit sub-messages
constexpr uint32_t MSG_CASTLE_STATE = 0x48470018; // the castle sub-record after a bundle
constexpr uint32_t MSG_REQUEST_CHAR_INFO = 0x48470021;
constexpr uint32_t MSG_UNIT_HIT = 0x48470030;
constexpr uint32_t MSG_WARP_FIELD = 0x48470040;
constexpr uint32_t MSG_UNIT_STATE_D = 0x4847004C; // short unit information
constexpr uint32_t MSG_GROUND_ITEMS = 0x48470050;
constexpr uint32_t MSG_GROUND_ITEM_GONE = 0x48470051;
constexpr uint32_t MSG_UNIT_FLAG = 0x50322020;
constexpr uint32_t MSG_CLIENT_FLAG = 0x50322030;
constexpr uint32_t MSG_ATTACK_RESULT = 0x50322040;
constexpr uint32_t MSG_APPEARANCE = 0x50322070;
constexpr uint32_t MSG_CLAN_NOTICE_URL = 0x48470036;
constexpr uint32_t MSG_PARTY_COMMAND = 0x484700A5;

// Status sub-records of a position stream.
constexpr uint32_t SUB_WEAPON_GLOW = 0x48478000;
constexpr uint32_t SUB_STATUS_EFFECT = 0x48478002;
constexpr uint32_t SUB_STUN = 0x48478004;
constexpr uint32_t SUB_ABILITY_2 = 0x48478005;
constexpr uint32_t SUB_EFFECT_VALUE = 0x48478006;
constexpr uint32_t SUB_ABILITY_3 = 0x48478007;
constexpr uint32_t SUB_SPEED = 0x48478008;
constexpr uint32_t SUB_POISON = 0x4847800A;
constexpr uint32_t SUB_ABILITY_4 = 0x4847800B;
constexpr uint32_t SUB_ABILITY_VALUE_1 = 0x4847800C;
constexpr uint32_t SUB_ABILITY_VALUE_2 = 0x4847800D;
constexpr uint32_t SUB_SHOP_TITLE = 0x4847800E;
constexpr uint32_t SUB_PET = 0x4847800F;
constexpr uint32_t SUB_PET_B = 0x48478AE0;
constexpr uint32_t SUB_UNIT_VALUE = 0x48479000;
constexpr uint32_t SUB_WEAPON_EFFECT = 0x48479010;
constexpr uint32_t SUB_UNIT_MARK = 0x48479011;
constexpr uint32_t SUB_SIEGE_VALUES = 0x48479012;
constexpr uint32_t SUB_MERIT_STAR = 0x48479013;
constexpr uint32_t SUB_KEEP_EFFECT = 0x48479020;

// The keep-alives, relays and premium timers: protocol/keep_alive.h and relay_messages.h.

// Codes that are accepted only in the wrapped form.
constexpr uint32_t MSG_ITEM_RECEIVED = 0x48470052;
// MSG_EXP_GAIN_QUEST (above) is one of them too.
