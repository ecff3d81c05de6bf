// The ribbons monsters leave behind their weapons, hands, wings and tails while they swing.
#include "effects/skill/trails.h"
#include "effects/starters/monster_pieces.h"
#include "effects/starters/monster_starters.h"
#include "units/unit.h"

#include <iterator>

namespace {

// Starts ribbons between named bone pairs of a monster's model. The single-ribbon starters call
// StartBoneTrail directly, while fingers, tail and wings hand a pair table to StartTrails, which
// starts one ribbon per row with the same step count. A null unit starts nothing, and since the
// starters return nothing, a caller cannot tell whether a ribbon was made.
constexpr int ASW_TRAIL_STEPS = 70;
constexpr int DEVIL_BIRD_TRAIL_STEPS = 30;
constexpr float WEAPON_TRAIL_SCALE = 1.5f;

struct BonePair {
    const char* first;
    const char* second;
};

// N is deduced from the table, so adding a pair needs no change here. The null check also covers
// the finger, tail and wing starters, which pass the unit on unchecked.
template <int N> void StartTrails(smUNIT* unit, const BonePair (&pairs)[N], int steps) {
    if (!unit) return;
    for (const BonePair& p : pairs)
        StartBoneTrail(unit, p.first, p.second, steps);
}

const BonePair FingerPairs[] = {
    {"Bip01 Hand", "Bip01 Fin03"}, {"Bip01 Hand", "Bip01 Fin02"}, {"Bip01 Hand", "Bip01 Fin01"}};
const BonePair TailPairs[] = {{"Bip01 Tale01", "Bip01 Tale02"}, {"Bip01 Tale02", "Bip01 Tale03"}};
// The two trails of each wing meet at its middle bone.
const BonePair WingPairs[] = {{"Bip01 Rwing03", "Bip01 Rwing02"},
                              {"Bip01 Rwing02", "Bip01 Rwing01"},
                              {"Bip01 Lwing03", "Bip01 Lwing02"},
                              {"Bip01 Lwing02", "Bip01 Lwing01"}};
const BonePair DevilBirdPairs[] = {{"Bip01 handbone01", "Bip01 handbone02"},
                                   {"Bip01 wingbong01", "Bip01 wingbong03"},
                                   {"Bip01 wingbong02", "Bip01 wingbong04"}};

} // namespace

void StartAswBoneTrail(smUNIT* unit) {
    if (unit) StartBoneTrail(unit, "Bip01 asw", "Bip01 asw01", ASW_TRAIL_STEPS);
}

void StartWeaponBoneTrail(smUNIT* unit, int steps) {
    if (unit) StartBoneTrail(unit, "Bip01 Wapon01", "Bip01 Wapon02", steps, WEAPON_TRAIL_SCALE);
}

void StartFingerTrails(smUNIT* unit, int steps) {
    StartTrails(unit, FingerPairs, steps);
}

void StartTailTrails(smUNIT* unit, int steps) {
    StartTrails(unit, TailPairs, steps);
}

void StartWingTrails(smUNIT* unit, int steps) {
    StartTrails(unit, WingPairs, steps);
}

void StartGhoBoneTrail(smUNIT* unit, int steps) {
    if (unit) StartBoneTrail(unit, "Bip01gho01", "Bip01gho02", steps);
}

void StartDevilBirdTrail(smUNIT* unit, int type) {
    // The type indexes DevilBirdPairs, so 0 to 2 are accepted and -1 or 3 starts nothing.
    if (!unit || type < 0 || type >= int(std::size(DevilBirdPairs))) return;
    StartBoneTrail(unit, DevilBirdPairs[type].first, DevilBirdPairs[type].second, DEVIL_BIRD_TRAIL_STEPS);
}

void StartDevilBirdTrails(smUNIT* unit) {
    // The bound equals the rows of DevilBirdPairs; a fourth pair would need it raised to be
    // started here.
    for (int type = 0; type < 3; ++type)
        StartDevilBirdTrail(unit, type);
}
