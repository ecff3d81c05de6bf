// The charge gauges and mastery of the player's learned skills, and whether a charged skill can
// be paid for now.
#include "skills/skill_costs.h"

#include "base/shell_state.h"
#include "interface/interface_states.h"
#include "skills/skill_services.h"
#include "skills/timed_boosts.h"
#include "gamedata/unit_info.h"
#include "world/world_services.h"

#include <algorithm>

// Refills the charge gauge of the learned skills and decides whether a full one can be paid for.
// UpdateSkillCharge walks the skill list and hands each learned row to ChargeRow, which derives
// mastery and period, moves the gauge toward its target and, once it is full, asks
// UpdateSkillUsable to weigh mana and stamina. A period of 0 in a record is the signal to start
// its gauge over. This array counts the waiting calls between two gauge points, so its index must
// stay the row in PlayerSkillList.
int32_t ChargeStepCounter[PLAYER_SKILL_ROWS] = {};

namespace {

// At 70, q is exactly 1, so the target still grows by 1 a call; a longer period would truncate
// that growth to 0 and the gauge would stand still.
constexpr int PERIOD_MAX = 70;
constexpr int MASTERY_CAP_POINTS = 50;
// On this field the premium charge item does not shorten the wait.
constexpr int CASTLE_FIELD = 33;

// Steps per gauge point for a period: 35 / q with q = 35 / (period x 0.5) in single precision; the
// premium charge item shortens it to about 0.35 x period.
int StepsPerPoint(float q, int period, int listRow) {
    // Period 40 gives q = 1.75 and 20 steps; period 1 gives 0 steps, so the gauge gains a point on
    // every call.
    int steps = static_cast<int>(35.0 / static_cast<double>(q));
    if (period > 1 && GetPlayerFieldNumber() != CASTLE_FIELD && IsChargeItemActive(listRow)) {
        const double x = (35.0 / static_cast<double>(q)) * 0.7 + 0.5;
        // For period 40 the 20 steps become 20 x 0.7 + 0.5 = 14.5, cut to 14.
        steps = static_cast<int>(35.0 / (35.0 / x));
    }
    return steps;
}

void ChargeRow(SkillRecord& r, int row) {
    // Must run before the period is computed below, which overwrites the 0 that asks for the
    // restart.
    if (r.nChargePeriod == 0) {
        r.nChargeGauge = r.nChargeTarget = 0;
        ChargeStepCounter[row] = 0;
    }
    const int talent = PlayerInfo ? PlayerInfo->talent / 3 : 0;
    // Bonus and a third of the talent count as whole points of 100: bonus 10 and talent 20 add (10
    // + 6) x 100 = 1600. The cap of 50 holds for these two only, not for the mastery earned by
    // use.
    int total = std::min(MASTERY_CAP_POINTS, static_cast<int>(SkillMasteryBonus) + talent) * 100 + r.nMastery;
    if (r.Def.nMasteryKind != 0) total = SKILL_MASTERY_FULL;
    total = std::min(total, SKILL_MASTERY_FULL);
    r.nMasteryTotal = total;
    if (total != 0) {
        // A total of 5000 fills 17.5 of the 35 units, shown as 17.
        const float bar = static_cast<float>(total) / 10000.0f * 35.0f;
        r.nMasteryBar = std::min(35, static_cast<int>(bar));
    }
    // Each 100 of mastery takes one off the period: 4000 shortens it by 40.
    int period = r.Def.nChargeBase + r.Def.nChargePerLevel * r.nLevel - total / 100;
    period = std::clamp(period, 1, PERIOD_MAX);
    if (TimedBoosts[BOOST_SKILL_DELAY].amount) period = 1;
    r.nChargePeriod = period;

    const float q = 35.0f / (static_cast<float>(period) * 0.5f);
    r.nChargeTarget += static_cast<int>(q);
    const int steps = StepsPerPoint(q, period, row);
    // The counter moves only while the gauge is behind its target, because the second test is
    // skipped otherwise.
    if (r.nChargeGauge < r.nChargeTarget && ++ChargeStepCounter[row] >= steps) {
        ChargeStepCounter[row] = 0;
        ++r.nChargeGauge;
    }
    if (r.nChargeGauge >= SKILL_CHARGE_FULL) {
        // Pinning both stops the target from growing on while the skill waits for its use.
        r.nChargeGauge = r.nChargeTarget = SKILL_CHARGE_FULL;
        // Runs on every call at full charge, so the flag follows mana and stamina as they change.
        SkillWindow::UpdateSkillUsable(&r);
    } else {
        r.bUsable = 0;
    }
}

} // namespace

int SkillWindow::UpdateSkillCharge() {
    for (SkillRecord* selected : {SelectedLeftSkill, SelectedRightSkill})
        if (selected && selected->nLevel == 0) selected->bUsable = 0;
    // Row 0 is left out of the charging.
    for (int row = 1; row < PLAYER_SKILL_ROWS; ++row) {
        SkillRecord& r = PlayerSkillList[row];
        if (r.nInUse && r.nLevel) ChargeRow(r, row);
    }
    return 1;
}

int SkillWindow::UpdateSkillUsable(SkillRecord* record) {
    // A skill without a mana column keeps the flag it has.
    if (!record || !record->Def.lpManaTable) return 1;
    const SkillCostDiscounts d = CurrentSkillDiscounts();
    const int mana = DiscountedManaCost(SkillManaCost(record), d);
    const int stamina = DiscountedStaminaCost(SkillStaminaCost(record), d);
    record->bUsable = GetPlayerMana() >= mana && GetPlayerStamina() >= stamina ? 1 : 0;
    return 1;
}
