#include "support/guards.h"
#include "units/unit.h"
#include "units/unit_game_hooks.h"

#include <gtest/gtest.h>

#include <memory>

namespace unit_game_hooks_test {
namespace {

using testing_support::ScopedBytes;

smUNIT* LastUnit = nullptr;
int LastImmediate = -1;

TEST(UnitGameHooksTest, APendingAttackGoesToTheHookOrIsDroppedWithoutOne) {
    ScopedBytes<sUNIT_GAME_HOOKS> hooks{UnitGameHooks};
    auto unit = std::make_unique<smUNIT>();

    // A program without a character of its own: the attack lands on no one and is not kept.
    UnitGameHooks.pendingAttack = nullptr;
    unit->pendingAttack.head.code = 77;
    UnitApplyPendingAttack(unit.get(), 0);
    EXPECT_EQ(unit->pendingAttack.head.code, 0);

    // The client's hook decides; what it leaves pending stays.
    UnitGameHooks.pendingAttack = [](smUNIT* u, int immediate) {
        LastUnit = u;
        LastImmediate = immediate;
    };
    LastUnit = nullptr;
    LastImmediate = -1;
    unit->pendingAttack.head.code = 77;
    UnitApplyPendingAttack(unit.get(), 1);
    EXPECT_EQ(LastUnit, unit.get());
    EXPECT_EQ(LastImmediate, 1);
    EXPECT_EQ(unit->pendingAttack.head.code, 77);
}

} // namespace
} // namespace unit_game_hooks_test
