// Codes of the game messages, one name per code whichever side sends it.
#pragma once

#include <cstdint>

constexpr uint32_t MSG_UNIT_STATE = 0x48470010;        // one position record of a unit
constexpr uint32_t MSG_UNIT_STATE_PACKED = 0x48470013; // a unit's position stream
constexpr uint32_t MSG_UNIT_INFO_FULL = 0x48470020;    // TransUnitInfo
constexpr uint32_t MSG_CLIENT_INFO = 0x60320001;       // the player's machine, at every game start
constexpr uint32_t MSG_COMBAT_INFO = 0x43550004;       // a combat result over a character, both ways
