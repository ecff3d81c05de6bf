#include "screens/balloons.h"

#include "base/process_globals.h"
#include "support/guards.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ScopedValue;

// A name plate is drawn wherever its unit stands: the pieces that fall off the screen draw
// nothing, the rest still shows.
TEST(BalloonsTest, ANamePlateAtTheScreensEdgeIsDrawnInPart) {
    ScopedValue<int> width{WinSizeX, 800}, height{WinSizeY, 600};
    const struct {
        const char* where;
        int x, y;
    } cases[] = {
        {"inside", 400, 300},     {"left edge", 5, 300},     {"top edge", 400, 20},
        {"right edge", 795, 300}, {"bottom edge", 400, 599},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawNamePlate(c.x, c.y, "Wren", "Hollow", 0, 0, 0, 0, 0, -1), 1) << c.where;
}

} // namespace
