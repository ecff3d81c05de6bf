// The game server's item counts that its record checks keep, and what the placeholders of the
// server's later parts were asked.
#pragma once

#include <cstdint>

struct smUNIT;

// The server's count of the items a player carries: a restored record entry adds its item.
int AddServerItemCount(smUNIT* player, uint32_t code, int count);
// PLACEHOLDER: what the placeholders of the server's later parts were asked, until those parts are
// built.
struct ServerPlaceholderCalls {
    int itemCounts;
    uint32_t lastItemCode;
    int lastItemCount;
    int partyLeaves;     // LeaveParty
    int timedEffectEnds; // EndTimedEffects
    int castleSteps;     // UpdateCastleSiege
    int areaEventSteps;  // AreaEventStep
    int ruleNightSpawns; // RunRuleNightSpawns
    int lastRuleNight;
    int attackResultHooks;
    int monsterCurses; // ApplyMonsterCurse
    int lastCurseKind;
    int clockEvents;   // RunClockEvents
    int itemListLoads; // LoadSpecialItemFile
    int timedGifts;    // RunTimedGift
    int linkedConnectionsCleared;
    int giftListSaves;             // rsSaveGiftList
    const void* lastSavedGiftList; // the list it was given
};
extern ServerPlaceholderCalls ServerPlaceholderLog;
