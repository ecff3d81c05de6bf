// What the skill activation asks of the live effects: whether one of a kind code runs on a
// character.
#pragma once

struct smUNIT;

// 1 when an effect of that kind code runs on the character, else 0.
int HasCharEffectCode(smUNIT* unit, int kind);

// PLACEHOLDER: waits for the live effects; until they exist, the effects marked here as running on
// a character are the ones it answers for (the skill tests mark them).
constexpr int CHAR_EFFECT_MARKS = 8;
struct sCHAR_EFFECT_MARK {
    smUNIT* unit;
    int kind;
};
extern sCHAR_EFFECT_MARK CharEffectMarks[CHAR_EFFECT_MARKS];
