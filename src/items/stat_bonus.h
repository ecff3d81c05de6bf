// The character values the inventory keeps from what the player wears and carries: the one
// block the stat recomputation writes and the rest of the game reads.
#pragma once

#include <cstdint>

struct smUNITINFO;

struct sCHARACTER_BONUS {
    // What the sockets of worn items add: strength, health, talent, spirit, agility.
    int32_t socketBonus[5];
    // The stones' extra bytes, added to the maximum life, mana and stamina.
    int32_t socketCounters[3];
    // The buff flags word as the last recomputation read it; its bits 0x2, 0x200 and 0x400 each
    // raise every stat by 1.
    int32_t bonusFlags;
    // By set number 1..7: the set is worn whole.
    int32_t setActive[8];
    // A hunting quest runs: items of special kind 7 count their attack speed 2 lower.
    int32_t huntItemSlow;
};
extern sCHARACTER_BONUS CharacterBonus;
// The number of set bits among 0x2, 0x200 and 0x400 of the bonus-flag word (0..3).
int CountBonusFlags();

// The values the status window shows beside the stats, filled by every recomputation.
struct sSTAT_BONUS_DISPLAY {
    // The socket bonuses shown beside the five base stats (strength, spirit, talent, agility,
    // health), and the life boost's percent while it runs.
    int32_t stats[5];
    int32_t lifePercent;
    // The skill and premium additions to the attack power, shown beside it (not in the record).
    int32_t attackBonus[2]; // low, high
    int32_t absorbBonus, blockBonus;
    // Extra absorption against undead monsters.
    int32_t undeadAbsorb;
    float magicMastery;
    int32_t fireJavelin[2]; // low, high
    // Colour codes (0 plain): attack rating, attack power, defence, absorption, movement speed,
    // life, mana, stamina. Kept between recomputations unless a term sets them.
    int32_t colours[8];
};
extern sSTAT_BONUS_DISPLAY StatBonusDisplay;
enum StatColourLine {
    COLOUR_RATING,
    COLOUR_ATTACK,
    COLOUR_DEFENCE,
    COLOUR_ABSORB,
    COLOUR_SPEED,
    COLOUR_LIFE,
    COLOUR_MANA,
    COLOUR_STAMINA
};

// A booster's (or a crown's) share of a maximum: computed when it starts, then again at each
// level change (the level it was computed at is kept).
struct sBOOSTER_TERM {
    int32_t amount, computed, level;
};
struct sSTAT_BOOSTER_TERMS {
    sBOOSTER_TERM life, mana, stamina, crown;
};
extern sSTAT_BOOSTER_TERMS StatBoosterTerms;

// The player's record as the last recomputation left it (the status window takes the name from
// it).
extern smUNITINFO SavedPlayerInfo;
// The character's class title, taken from the job table at each promotion (31 characters); the
// panel shows the title of the class and tier while it is empty.
extern char PlayerClassTitle[32];

// While set (the server computes a character by these rules), a recomputation sends none of the
// reports some running skills make and leaves the belt's stacks as they are: nothing leaves the
// process and no item moves.
extern bool QuietStatPass;
