// The search of the items the player holds, in his pages and in the open item windows, for the
// one a message names by its identity (code, serial and check word).
#pragma once

#include <cstdint>

struct sITEMINFO;

// The block of the item the player holds with that identity (never a potion), or null.
sITEMINFO* FindItemBySerial(uint32_t code, int32_t serial, int32_t checksum);
