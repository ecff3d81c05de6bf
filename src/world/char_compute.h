// A character's derived values computed by the client's own rules from a record, quietly: the
// server runs it on the records it holds, so that the values it clamps a player's attacks and
// loads to are its own and not the client's word. The rules work on the client's process-wide
// state (the inventory pages, the skill rows, the buffs): one character at a time, the state
// reset before and after.
#pragma once

#include <cstdint>

struct sCHAR_RECORD;
struct smUNITINFO;

// The values the server keeps of a character: the attack power and critical its attacks are
// clamped to, the carried weight and weight limit its records are checked against and the life
// maximum it wakes with.
struct sCHARACTER_VALUES {
    int16_t attackMin, attackMax, critical;
    int16_t weight, weightLimit, lifeMax;
};

// Empties the client's character state the rules read and write: both inventory pages, the held
// item, the equipment marks, the skill rows and running skills, the timed boosts, the buff and
// premium values, the bonus blocks, the class selectors, the rank quest, the potion allowance and
// the relics. The definition rows and the equipment positions' shapes stay.
void ResetCharacterState();

// Computes the derived values of a character: info gives the level, class and base stats, record
// (may be null: no items and no skills) the items, skills and quest state. Nothing is sent, no
// chat line is written and the clan service is not asked; the values the record states itself
// are not the starting point. The character state is reset before and after, and PlayerInfo,
// PlayerUnit and the selected skills are put back. 1.
int ComputeCharacterValues(const smUNITINFO* info, const sCHAR_RECORD* record, sCHARACTER_VALUES* values);

// The values of a character just made of the class, before its first save: level 1, the class's
// starting stats (all the points level 1 gives), nothing carried and no skill learned. 0 (values
// untouched) for a class that has no starting stats.
int ComputeNewCharacterValues(int classCode, sCHARACTER_VALUES* values);
