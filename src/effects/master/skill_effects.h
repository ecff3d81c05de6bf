// The skill effects the effect master starts on characters when another player's skill reaches
// them or the server relays one.
#pragma once

#include <cstdint>

struct smUNIT;

int StartHolyValorMember(smUNIT* unit, int seconds);
int StartHolyBenedicShot(smUNIT* unit);
int StartHolyBenedicEffect(smUNIT* unit, int seconds);
int StartExtinctionEffect(smUNIT* unit);
// The named particle script 2560 above the unit; for Soul Shock (0x10020003) above the point
// 6144 ahead of it.
int StartScriptOnChar(const char* script, smUNIT* unit, uint32_t code);
int StartHealingEffect(smUNIT* unit);
int StartHellOfValhallaEffect(smUNIT* unit, float seconds);
int StartTriumphOfValhallaEffect(smUNIT* unit, int seconds);
int StartThirdAnimaEffect(smUNIT* unit, int value);
int StartVirtualLifeEffect(smUNIT* unit, int seconds);
