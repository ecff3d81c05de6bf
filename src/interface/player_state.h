// The player-state helpers' own state and steps, beside the services declared in
// interface/interface_states.h.
#pragma once

#include "protocol/progress_messages.h" // the regeneration report's layout

#include <cstdint>

// The regeneration rates of a regeneration tick (four a second) with their accumulators, and the
// step counters of RunInterfaceFrame.
struct sREGEN_STATE {
    float life, mana, stamina, drain;
    float lifeAccumulator, manaAccumulator, staminaAccumulator, drainAccumulator;
    int32_t secondSteps; // counts to 70
    uint32_t freeSteps;
    int32_t evaluations;
};
extern sREGEN_STATE RegenState;

// Recomputes the rates from the player's record and motion (once a second).
void UpdateRegenRates();
// Adds one tick of every non-zero rate (every fourth step).
void ApplyRegeneration();
// The regeneration report of the player's bonuses and the rates it runs with.
sREGEN_RATES BuildRegenRatesMessage();
// Rates, accumulators and counters back to 0 (entry into the game).
void ResetRegeneration();
// The recovery of a potion with that range.
int RollPotion(int minimum, int maximum);
// The latches back to clear; the kept hit chance back to 0.
void ClearInputLatches();
void ResetPreviousHitRate();
