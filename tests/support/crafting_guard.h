// The crafting windows' animation state emptied for a test and put back after it: the interface
// particles, the process state and slot indexes, and what the animation reads and writes of the
// item-processing windows (their open flags and slots, the pending flag, the grid origin).
#pragma once

#include "effects/master/crafting_effects.h"
#include "items/item_windows.h"
#include "support/guards.h"

#include <cstring>
#include <memory>

namespace testing_support {

// Gives a test a blank crafting state and hands the earlier one back when the object goes out of
// scope. The guard members are built before the constructor body runs, so they take hold of the
// globals first and the body then clears them. No destructor is written here: putting the state
// back is left to the members' own. The object must therefore outlive whatever in the test touches
// these globals.
class ScopedCraftingEffects {
  public:
    ScopedCraftingEffects() {
        std::memset(InterfaceParticles, 0, sizeof InterfaceParticles);
        // Each global in this list has its guard among the members below; one added here alone
        // would stay zero after the test.
        for (int32_t* v :
             {&ProcessWaiting, &ProcessWaitSteps, &ProcessBursting, &ProcessBurstSteps, &ProcessDone,
              &ProcessHoldSteps, &SlotSparklesShown, &SmeltingSlotIndex, &ItemResetSlotIndex, &SixthSlotIndex,
              &ItemRequestPending, &ItemWindowOriginY, &CraftWindow::isOpen, &AgingWindow::isOpen,
              &SmeltingWindow::isOpen, &ManufactureWindow::isOpen, &ItemResetWindow::isOpen,
              &ExtraItemWindow::isOpen, &CraftWindow::ownPendingMark})
            *v = 0;
        // Kept out of the loop because it starts at 1, not 0.
        AgingCraftSlotIndex = 1;
        // The cast to void* keeps GCC from warning about a raw clear of a class type; no
        // constructor or destructor runs for the slots.
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        std::memset(static_cast<void*>(AgingWindow::items), 0, sizeof AgingWindow::items);
        std::memset(static_cast<void*>(ExtraItemWindow::items), 0, sizeof ExtraItemWindow::items);
        std::memset(static_cast<void*>(SmeltingWindow::items), 0, sizeof SmeltingWindow::items);
        std::memset(static_cast<void*>(ManufactureWindow::items), 0, sizeof ManufactureWindow::items);
        std::memset(static_cast<void*>(ItemResetWindow::items), 0, sizeof ItemResetWindow::items);
    }
    // A copy would put the same state back a second time, at its own end.
    ScopedCraftingEffects(const ScopedCraftingEffects&) = delete;
    ScopedCraftingEffects& operator=(const ScopedCraftingEffects&) = delete;

  private:
    ScopedBytes<decltype(InterfaceParticles)> particles_{InterfaceParticles};
    ScopedBytes<int32_t> waiting_{ProcessWaiting}, waitSteps_{ProcessWaitSteps}, bursting_{ProcessBursting},
        burstSteps_{ProcessBurstSteps}, done_{ProcessDone}, hold_{ProcessHoldSteps},
        shown_{SlotSparklesShown}, agingIndex_{AgingCraftSlotIndex}, smeltIndex_{SmeltingSlotIndex},
        resetIndex_{ItemResetSlotIndex}, sixthIndex_{SixthSlotIndex}, pending_{ItemRequestPending},
        origin_{ItemWindowOriginY}, craftOpen_{CraftWindow::isOpen}, agingOpen_{AgingWindow::isOpen},
        smeltOpen_{SmeltingWindow::isOpen}, manuOpen_{ManufactureWindow::isOpen},
        resetOpen_{ItemResetWindow::isOpen}, sixthOpen_{ExtraItemWindow::isOpen},
        craftMark_{CraftWindow::ownPendingMark};
    // The slots are guarded whole, by the type of each window's own items, so a change of their
    // size needs no edit here.
    ScopedBytes<decltype(CraftWindow::items)> craftItems_{CraftWindow::items};
    ScopedBytes<decltype(AgingWindow::items)> agingItems_{AgingWindow::items};
    ScopedBytes<decltype(SmeltingWindow::items)> smeltItems_{SmeltingWindow::items};
    ScopedBytes<decltype(ManufactureWindow::items)> manuItems_{ManufactureWindow::items};
    ScopedBytes<decltype(ItemResetWindow::items)> resetItems_{ItemResetWindow::items};
    ScopedBytes<decltype(ExtraItemWindow::items)> sixthItems_{ExtraItemWindow::items};
};

} // namespace testing_support
