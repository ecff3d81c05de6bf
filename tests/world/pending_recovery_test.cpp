// Recovery messages: applied one second after they arrive, or at once when the next one comes;
// each code's values, the dying player, the 16-bit sum and the area form around its source.
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "effects/master/file_effects.h"
#include "protocol/progress_messages.h"
#include "support/effect_guards.h"
#include "units/unit.h"
#include "world/play_state.h"
#include "world/world_fixture.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Drives the pending message by hand: Send stores one and ApplyPendingRecovery carries it out. The
// tests call the latter directly and never wait for the due time, so it must apply whatever is
// stored without checking the clock itself. PendingRecoveryDueTime shows the state: a time one
// second ahead while a message waits, 0 once it is applied.
class PendingRecoveryTest : public world_test::WorldFixture {
  protected:
    testing_support::ScopedLiveEffects liveEffects;
    smUNIT player{};
    smMOTIONDEF stand{64};
    smMOTIONDEF dying{288};

    void SetUp() override {
        WorldFixture::SetUp();
        Keep(PlayerUnit);
        Keep(PlayerInfo);
        Keep(GameClock);
        Keep(PendingRecoveryDueTime);
        Keep(OtherUnits[0]);
        ApplyPendingRecovery(); // nothing left from another test
        GameClock = 100000;
        player.motion = &stand;
        player.serverId = 4000;
        // Set after the leftover message was applied, so that message cannot disturb them. Each
        // value lies well below its maximum, so the small gains in the tests are not clipped.
        player.smCharInfo.life = 100;
        player.smCharInfo.lifeMax = 1000;
        player.smCharInfo.mana = 50;
        player.smCharInfo.manaMax = 500;
        player.smCharInfo.stamina = 10;
        player.smCharInfo.staminaMax = 300;
        PlayerUnit = &player;
        PlayerInfo = &player.smCharInfo;
    }
    // The meaning of a, b and c depends on the code: the first one below uses them as mana, life
    // and stamina, while the area code takes a as the life gained and c as the radius.
    void Send(int32_t code, int32_t a, int32_t b, int32_t c, int32_t source = 0) {
        const sRECOVERY m = MakeRecovery(static_cast<uint32_t>(code), a, b, c, source);
        SetPendingRecovery(&m);
    }
    int Life() const { return player.smCharInfo.life; }
    int Mana() const { return player.smCharInfo.mana; }
    int Stamina() const { return player.smCharInfo.stamina; }
};

TEST_F(PendingRecoveryTest, EachCodeAddsItsValuesOnlyWhenApplied) {
    // The life and stamina columns only say whether there is a gain. The mana column picks its
    // source: 1 takes the first value (7), 2 the second (20). So 0x484700D0 ends at life 120, mana
    // 57 and stamina 40, and 0x484700D8 at mana 70 alone. An unknown code still waits and is
    // cleared, but adds nothing.
    struct Case {
        int32_t code;
        int lifeGain, manaGain, staminaGain;
    } cases[] = {
        {0x484700D0, 2, 1, 3}, {0x484700D2, 2, 0, 0}, {0x484700D6, 2, 0, 0},
        {0x484700D7, 2, 0, 0}, {0x484700D8, 0, 2, 0}, {0x12345678, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        player.smCharInfo.life = 100, player.smCharInfo.mana = 50, player.smCharInfo.stamina = 10;
        Send(c.code, 7, 20, 30);
        EXPECT_EQ(PendingRecoveryDueTime, GameClock + 1000);
        EXPECT_EQ(Life(), 100); // nothing changes before it is due
        ApplyPendingRecovery();
        EXPECT_EQ(PendingRecoveryDueTime, 0u);
        EXPECT_EQ(Life(), 100 + (c.lifeGain ? 20 : 0));
        EXPECT_EQ(Mana(), 50 + (c.manaGain == 1 ? 7 : c.manaGain == 2 ? 20 : 0));
        EXPECT_EQ(Stamina(), 10 + (c.staminaGain ? 30 : 0));
    }
}

TEST_F(PendingRecoveryTest, SecondMessageAppliesTheFirstAtOnce) {
    Send(0x484700D2, 0, 40, 0);
    GameClock += 300;
    Send(0x484700D2, 0, 5, 0);
    // The first message's 40 is already in, 700 ms before it was due, and the second starts a full
    // second of its own.
    EXPECT_EQ(Life(), 140);
    EXPECT_EQ(PendingRecoveryDueTime, GameClock + 1000);
    ApplyPendingRecovery();
    EXPECT_EQ(Life(), 145);
}

TEST_F(PendingRecoveryTest, DyingPlayerGetsNothingAndSumsStayInRange) {
    player.motion = &dying;
    // The messages are used up while the player is dying, not saved for later: the next part
    // starts from an unchanged life of 100.
    for (int32_t code : {0x484700D0, 0x484700D2, 0x484700D8}) {
        Send(code, 50, 50, 50);
        ApplyPendingRecovery();
    }
    EXPECT_EQ(Life(), 100);
    EXPECT_EQ(Mana(), 50);
    player.motion = &stand;
    // 100 + 5000 stops at the maximum of 1000. The next message then gives 1000 - 5000 = -4000,
    // which stops at 0.
    Send(0x484700D2, 0, 5000, 0); // past the maximum
    ApplyPendingRecovery();
    EXPECT_EQ(Life(), 1000);
    Send(0x484700D2, 0, -5000, 0); // below zero
    ApplyPendingRecovery();
    EXPECT_EQ(Life(), 0);
}

TEST_F(PendingRecoveryTest, AreaRecoveryNeedsAKnownSourceInReach) {
    // Source out of view: nothing.
    Send(0x484700D4, 60, 0, 100, 999);
    ApplyPendingRecovery();
    EXPECT_EQ(Life(), 100);
    // The player as its own source: always within reach.
    Send(0x484700D4, 60, 0, 100, 4000);
    ApplyPendingRecovery();
    EXPECT_EQ(Life(), 160);
    EXPECT_EQ(IsLiveEffectOnUnit(&player, SKILL_GRAND_HEALING), 0) << "no healing effect from oneself";
    // Another unit 100 whole units away heals within a radius above 100 only.
    smUNIT& healer = OtherUnits[0];
    healer.inUse = 1;
    healer.serverId = 77;
    // Positions count 256 to a whole unit, while the message's radius is in whole units.
    healer.pX = player.pX + 100 * 256;
    // The radius that fails comes first: the healing effect started by 101 would still be alive
    // and spoil the check that 100 starts none.
    for (int radius : {100, 101}) {
        SCOPED_TRACE(radius);
        player.smCharInfo.life = 100;
        Send(0x484700D4, 60, 0, radius, 77);
        ApplyPendingRecovery();
        EXPECT_EQ(Life(), radius > 100 ? 160 : 100);
        EXPECT_EQ(IsLiveEffectOnUnit(&player, SKILL_GRAND_HEALING), radius > 100 ? 1 : 0);
    }
}

} // namespace
