// The scripted effects that other players' party skills start on characters.
#pragma once

struct smUNIT;

// Extend the running effect on the unit, or start it, for seconds.
int StartPowerEnhanceEffect(smUNIT* unit, int seconds);
int StartForceOfNatureEffect(smUNIT* unit, int seconds);
