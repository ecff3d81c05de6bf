// The creators' table of effects bound to characters (shields of the 20000 kind and scout
// hawks), so that a new one replaces the old one of the same character; and the makers of the
// companion birds and model flyers the character-bound and aimed recipes place.
#pragma once

#include "effects/objects/effect_object.h"

#include <cstdint>

struct smUNIT;

constexpr int CHAR_EFFECT_MAX = 100;

struct CharEffectEntry {
    // The bound effect; a deleted one reads as gone and its entry as free.
    EffectHandle effect;
    // The character it is bound to, with that unit's id at the time.
    smUNIT* character = nullptr;
    uint32_t characterId = 0;
    int32_t reserved = 0;
};

extern CharEffectEntry CharEffectTable[CHAR_EFFECT_MAX];

// Enters the effect in the first free entry: false when the table is full (the effect runs on,
// but a later effect does not replace it).
bool AddCharEffect(HoEffectObject* effect, smUNIT* character);
// Empties the effect's entry, when it has one: an ending effect leaves the table.
void RemoveCharEffect(HoEffectObject* effect);
// The live effect of an entry bound to that character with that code, or null.
HoEffectObject* CharEffectOf(const CharEffectEntry& entry, const smUNIT* character, int code);

// The companion birds and the model flyers, made by their classes' own file: each returns the
// effect started and given its end frame (a refused start leaves it not live), or null when
// nothing was made.
HoEffectObject* MakeScoutHawk(int x, int y, int z, int ax, int ay, int az, smUNIT* character, int loops);
// Code 0x4020002 takes the level, 0x4040002 (the golden falcon) seconds.
HoEffectObject* MakeFalcon(int x, int y, int z, int ax, int ay, int az, smUNIT* character, int code,
                           int value);
// A model (its data file under the model folder) flying from the first point toward the second.
HoEffectObject* MakeModelFlyer(int fromX, int fromY, int fromZ, int toX, int toY, int toZ,
                               const char* dataFile, int code, int value);

// The aimed recipes of the target starter that sweep, ring or fly from the source to the
// target: hit lines (6800, 0x3020002), arrow rings (40000, 41000) and model flyers; 1 for a
// code without one of these recipes.
int CreateAimedEffect(int x1, int y1, int z1, int x2, int y2, int z2, int code, int value);
