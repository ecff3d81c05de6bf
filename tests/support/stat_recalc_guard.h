// Keeps what the character stat recomputation writes besides the player's record, and puts it
// back when the object goes: the bonus block, the status window's display values, the booster
// terms, the saved record, the class selectors and the premium values it reads.
#pragma once

#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "items/stat_bonus.h"
#include "world/quest_flags.h"
#include "support/guards.h"

#include <cstdint>

namespace testing_support {

class StatRecalcGuard {
  private:
    ScopedBytes<sCHARACTER_BONUS> bonus_{CharacterBonus};
    ScopedBytes<sSTAT_BONUS_DISPLAY> display_{StatBonusDisplay};
    ScopedBytes<sSTAT_BOOSTER_TERMS> boosters_{StatBoosterTerms};
    ScopedBytes<smUNITINFO> saved_{SavedPlayerInfo};
    ScopedValue<int32_t> strengthKind_{InventoryWindow::strengthKind};
    ScopedValue<int32_t> agilityKind_{InventoryWindow::agilityKind};
    ScopedValue<int32_t> spiritKind_{InventoryWindow::spiritKind};
    ScopedBytes<sBUFF_STATE_VALUES> premium_{BuffStateValues};
    // The quest rewards the pass reads.
    ScopedValue<int32_t> questRewards_{QuestRewardFlags};
};

} // namespace testing_support
