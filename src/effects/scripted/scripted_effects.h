// Scripted effects the units and other players' party skills start.
#pragma once

struct smUNIT;

// The frost javelin's shot from the first point to the second.
int StartFrostJavelinEffect(int x1, int y1, int z1, int x2, int y2, int z2);
// Extend the running effect on the unit, or start it, for seconds.
int StartPowerEnhanceEffect(smUNIT* unit, int seconds);
int StartForceOfNatureEffect(smUNIT* unit, int seconds);
// 1 when an effect of the code owned by the unit runs among the live effects or the scripted
// effect types, else 0.
int IsEffectActive(smUNIT* unit, int code);
// The costume wing of the item code (0x09010004..0x09010006) on the character, replacing any
// other wing; code 0 removes every wing and adds none.
int SetCostumeWingEffect(smUNIT* unit, int code);
// The spark shield's shot from one world point to another: its script at the start, with the
// flash also its script and a light at the end, and two sparks drawn along the way.
int StartMagneticShotEffect(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int flash);
