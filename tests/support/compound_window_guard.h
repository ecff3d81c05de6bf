// Keeps the rune compound window's state for the life of the object and puts it back after: its two
// runes and additive, the special item, the stage, the fee and its text, the request sent, the ready
// and close-hover flags.
#pragma once

#include "items/item_windows.h"
#include "support/guards.h"

namespace testing_support {

struct CompoundWindowGuard {
    ScopedBytes<decltype(CompoundWindow::items)> runes{CompoundWindow::items};
    ScopedBytes<decltype(CompoundWindow::single)> single{CompoundWindow::single};
    ScopedValue<int32_t> stage{CompoundWindow::CompoundStage, 0};
    ScopedValue<int32_t> price{CompoundWindow::CompoundPrice, 0};
    ScopedBytes<decltype(CompoundWindow::CompoundPriceText)> text{CompoundWindow::CompoundPriceText};
    ScopedValue<int32_t> sent{CompoundWindow::CompoundRequestSent, 0};
    ScopedValue<int32_t> ready{CompoundWindow::CompoundReady, 0};
    ScopedValue<int32_t> hover{CompoundWindow::CompoundCloseHover, 0};
};

} // namespace testing_support
