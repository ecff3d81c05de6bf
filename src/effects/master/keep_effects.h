// The kept effects the effect master runs on a character for a time, started by name and kind
// code (ShortenCharEffect of live_effects.h makes them end soon).
#pragma once

#include <cstdint>

struct smUNIT;

// Starts (or renews) the kept effect of the script name and kind code on the unit for seconds.
int StartKeepSkillEffect(const char* name, smUNIT* unit, int seconds, uint32_t code);
