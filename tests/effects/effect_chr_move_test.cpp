// The script kept on a character: where it starts by code, the refused restart, and its end when
// the character dies or its slot passes to another unit.
#include "recipe_fixture.h"

#include "effects/objects/effect_chr_move.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_script_store.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "units/unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace effect_test {
namespace {

class EffectChrMoveTest : public RecipeFixture {
  protected:
    std::unique_ptr<smUNIT> unit = std::make_unique<smUNIT>();

    void SetUp() override {
        RecipeFixture::SetUp();
        for (const char* name : {"SerqbusState2", "ZeltPosion"})
            Script(name);
        unit->inUse = 1;
        unit->serverId = 77;
        unit->pX = 2560;
        unit->pY = 5120;
        unit->pZ = 7680;
    }
};

TEST_F(EffectChrMoveTest, TheScriptStartsAtTheCharactersFeetOrAboveByCode) {
    EXPECT_EQ(EffectObjects.CreateChrMoveEffect(unit.get(), 70010, 2), 1);
    ASSERT_EQ(MainParticleScripts.emitters.size(), 1u);
    EXPECT_NEAR(MainParticleScripts.emitters[0].position[1] * 256.0f, 5120.0f, 1.0f);
    auto* e = dynamic_cast<HoNewEffectChrMove*>(EffectObjects.groups[0].members[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->duration, 140);
    EXPECT_EQ(e->Start(unit.get(), 60700, 1), 0) << "refused while live";
    EXPECT_EQ(e->GetCode(), 70010);

    EXPECT_EQ(EffectObjects.CreateChrMoveEffect(unit.get(), 60701, 2), 1);
    EXPECT_EQ(Members(EffectObjects.groups[1]), 0);
    HoNewEffectChrMove none;
    EXPECT_EQ(none.Start(nullptr, 60700, 1), 0);
}

TEST_F(EffectChrMoveTest, EachCodeStartsItsScriptAtItsHeightAndMarksThePlayersOwnUnit) {
    const struct {
        int code;
        const char* script;
        int lift;
    } cases[] = {
        {60700, "ZeltPosion", 8000},
        {70009, "SerqbusState1", 8000},
        {70010, "SerqbusState2", 0},
        {70011, "SerqbusState3", 8000},
    };
    testing_support::ScopedValue player(PlayerUnit, unit.get());
    smUNIT other = *unit;
    for (const auto& c : cases) {
        for (smUNIT* u : {unit.get(), &other}) {
            // Only the row's script is in the store: another name starts nothing.
            MainParticleScripts = ParticleScriptManager();
            Script(c.script);
            HoNewEffectChrMove e;
            ASSERT_EQ(e.Start(u, c.code, 3), 1) << c.code;
            ASSERT_EQ(MainParticleScripts.emitters.size(), 1u) << c.code;
            EXPECT_NE(e.script, -1) << c.code;
            EXPECT_NEAR(MainParticleScripts.emitters[0].position[1] * 256.0f, 5120.0f + c.lift, 1.0f)
                << c.code;
            EXPECT_EQ(e.duration, 210) << c.code;
            EXPECT_EQ(e.player, u == unit.get() ? 1 : 0) << c.code;
        }
    }
}

TEST_F(EffectChrMoveTest, ItEndsWhenTheCharacterLeavesItsSlotDiesOrTheTimeIsUp) {
    const struct {
        const char* name;
        int steps; // steps it lives
        void (*change)(smUNIT&);
    } cases[] = {
        {"another unit in the slot", 1, [](smUNIT& u) { u.serverId = 78; }},
        {"the slot freed", 1, [](smUNIT& u) { u.inUse = 0; }},
        {"time up", 72, [](smUNIT&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unit->serverId = 77;
        unit->inUse = 1;
        HoNewEffectChrMove e;
        ASSERT_EQ(e.Start(unit.get(), 60700, 1), 1);
        c.change(*unit);
        int steps = 0;
        while (e.live && steps < 200) {
            e.Main();
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(EffectChrMoveTest, TheScriptFollowsTheCharacterAtItsModelHeightUntilItDies) {
    unit->height = 3000;
    HoNewEffectChrMove e;
    ASSERT_EQ(e.Start(unit.get(), 60700, 10), 1);
    const HoNewParticleEmitter& script = MainParticleScripts.emitters[size_t(e.script)];
    unit->pX = 5120;
    unit->pY = 10240;
    e.Main();
    EXPECT_EQ(e.live, 1);
    EXPECT_NEAR(script.position[0] * 256.0f, 5120.0f, 1.0f);
    EXPECT_NEAR(script.position[1] * 256.0f, 10240.0f + 3000.0f, 1.0f);
    EXPECT_NEAR(script.position[2] * 256.0f, 7680.0f, 1.0f);
    smMOTIONDEF dead{};
    dead.stateCode = MOTION_STATE_DIE;
    testing_support::ScopedValue<smMOTIONDEF*> motion{unit->motion, &dead};
    e.Main();
    EXPECT_EQ(e.live, 0) << "dead: it stops";
    EXPECT_EQ(script.stopEmitting, 1);
}

} // namespace
} // namespace effect_test
