// The creators' table of effects bound to characters (shields of the 20000 kind and scout
// hawks), so that a new one replaces the old one of the same character.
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

// The aimed recipes of the target starter that sweep, ring or fly from the source to the
// target: hit lines (6800, 0x3020002), arrow rings (40000, 41000) and model flyers; 1 for a
// code without one of these recipes.
int CreateAimedEffect(int x1, int y1, int z1, int x2, int y2, int z2, int code, int value);
