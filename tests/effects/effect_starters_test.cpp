// What the effect starters share: a class effect that finds no slot, a renewed effect, the
// exclusion test, the points ahead of a unit and on its model, and the script over a character.
#include "live_effect_fixture.h"

#include "effects/master/effect_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/model.h"

#include <cmath>

namespace live_effect_test {
namespace {

class EffectStartersTest : public LiveEffectFixture {
  protected:
    ScopedScripts scripts;

    static void Script(const char* name) {
        const std::string text =
            "ParticleSystem \"p\" 1\n{\n EventSequence \"s\"\n {\n NumParticles = 1\n }\n}\n";
        MainParticleScripts.store.AddScript(text.c_str(), name);
    }
    // The position of an emitter, world units.
    static smVEC3 EmitterAt(int index) {
        const ParticleVec3& p = MainParticleScripts.emitters[size_t(index)].position;
        return {int(std::lround(p[0] * 256.0f)), int(std::lround(p[1] * 256.0f)),
                int(std::lround(p[2] * 256.0f))};
    }
};

TEST_F(EffectStartersTest, AClassEffectWithoutASlotIsDestroyedAndTheOthersStayUntouched) {
    FillTable();
    const cASSAEFFECT* before = LiveEffectTable[100];
    EXPECT_EQ(StoreClassEffect(FindFreeEffectSlot(), new RecordingEffect(1)), nullptr);
    EXPECT_EQ(EffectLog(), std::vector<std::string>{"gone 1"});
    EXPECT_EQ(LiveEffectTable[100], before);
    EXPECT_EQ(MakeFileEffect(10, "glow.bmp", nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(LastEffectSlot, -1);
    delete LiveEffectTable[100];
    LiveEffectTable[100] = nullptr;
    RecordingEffect* e = StoreClassEffect(FindFreeEffectSlot(), new RecordingEffect(2));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(LiveEffectTable[100], e) << "a later starter works once a slot is free";
}

TEST_F(EffectStartersTest, AFileEffectPieceIsReachedThroughTheLastSlot) {
    Add(1);
    cASSAEFFECT* e = MakeFileEffect(10, "glow.bmp", player.get(), nullptr, 300);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(LastEffectSlot, 1);
    EXPECT_EQ(LiveEffectTable[1], e);
    EXPECT_EQ(e->Pos.y, 300);
}

TEST_F(EffectStartersTest, ARenewedEffectRestartsWithItsFieldsAndNoCopyIsMade) {
    cASSAEFFECT* e = MakeFileEffect(200, "glow.bmp", player.get(), nullptr, 0);
    e->Kind = 0x7100004;
    e->MoveCode = 0xF0;
    e->Velocity.y = 3;
    Steps(50);
    EXPECT_TRUE(RenewCharEffect(player.get(), 0x7100004, 20 * 70 + 140));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(e->Frame, 0);
    EXPECT_EQ(e->Life, 1540);
    EXPECT_EQ(e->Velocity.y, 3);
    EXPECT_EQ(e->Pos.y, 150);
}

TEST_F(EffectStartersTest, TheExclusionTestSeesALiveEffectOfTheKindOnTheUnit) {
    auto monster = MakeUnit(9001);
    EXPECT_EQ(IsEffectActive(monster.get(), 1401), 0);
    cASSAEFFECT* aura = MakeFileEffect(100, "Bone", monster.get(), nullptr, 0);
    aura->Kind = 1401;
    EXPECT_EQ(IsEffectActive(monster.get(), 1401), 1);
    EXPECT_EQ(IsEffectActive(monster.get(), 1402), 0);
    EXPECT_EQ(IsEffectActive(player.get(), 1401), 0);
    EXPECT_EQ(IsEffectActive(nullptr, 1401), 0);
}

TEST_F(EffectStartersTest, APointAheadFollowsTheHeading) {
    auto unit = MakeUnit(7, 10000, 500, 20000);
    const struct {
        int heading, distance, turn, x, z;
    } cases[] = {
        {0, 12800, 0, 10000, 20000 + 12800},
        {2048, 12800, 0, 10000, 20000 - 12800},
        {1024, 6144, 0, 10000 + 6144, 20000},
        {0, -12800, 0, 10000, 20000 - 12800}, // behind
    };
    for (const auto& c : cases) {
        unit->angleY = c.heading;
        const smVEC3 p = PointAheadOfUnit(unit.get(), c.distance, c.turn);
        EXPECT_NEAR(p.x, c.x, 2) << c.heading;
        EXPECT_NEAR(p.z, c.z, 2) << c.heading;
        EXPECT_EQ(p.y, 500);
    }
    unit->angleY = 0;
    const smVEC3 left = PointAheadOfUnit(unit.get(), 33280, -170);
    const smVEC3 right = PointAheadOfUnit(unit.get(), 33280, 170);
    EXPECT_NEAR(left.x - 10000, 10000 - right.x, 2) << "a pair either side of the facing line";
    EXPECT_NEAR(left.z, right.z, 2);
    unit->angleX = 1024;
    EXPECT_NEAR(PointAheadOfUnit(unit.get(), 12800).z, 20000, 2) << "tilted straight down";
    EXPECT_NEAR(PointAheadOfUnit(unit.get(), 12800, 0, false).z, 20000 + 12800, 2);
}

TEST_F(EffectStartersTest, ThePointOfAMeshOfTheUnitsModelTakesHeightFromItsThirdComponent) {
    auto unit = MakeUnit(7, 1000, 2000, 3000);
    smVEC3 out{1, 1, 1};
    EXPECT_FALSE(GetUnitMeshPoint(unit.get(), "Bip-hammer", &out));
    smMODEL body;
    auto* mesh = new smMESH();
    std::strcpy(mesh->name, "Bip-hammer");
    Mat256Identity(mesh->nodeMatrix);
    Mat256SetTranslation(mesh->nodeMatrix, 1, 2, 3);
    body.AddMesh(mesh);
    unit->bodyModel = &body;
    unit->angleY = 2048;
    EXPECT_FALSE(GetUnitMeshPoint(unit.get(), "Bip-axe", &out));
    EXPECT_EQ(out.x, 1);
    ASSERT_TRUE(GetUnitMeshPoint(unit.get(), "Bip-hammer", &out));
    EXPECT_EQ(out.x, 1000 + 256);
    EXPECT_EQ(out.y, 2000 + 768);
    EXPECT_EQ(out.z, 3000 + 512);
    unit->bodyModel = nullptr;
}

TEST_F(EffectStartersTest, AScriptOnACharacterSitsOverItOrAheadOfItForSoulShock) {
    Script("SoulShock");
    auto unit = MakeUnit(7, 10000, 500, 20000);
    const struct {
        uint32_t code;
        int heading, x, z;
    } cases[] = {
        {0x10020003, 0, 10000, 20000 + 6144},
        {0x10020003, 2048, 10000, 20000 - 6144},
        {0, 0, 10000, 20000},
        {0, 2048, 10000, 20000},
        {0x10020002, 1024, 10000, 20000},
    };
    for (const auto& c : cases) {
        unit->angleY = c.heading;
        const int before = MainParticleScripts.count;
        EXPECT_EQ(StartScriptOnChar("SoulShock", unit.get(), c.code), 1);
        ASSERT_EQ(MainParticleScripts.count, before + 1); // emitters are numbered in start order
        const smVEC3 at = EmitterAt(before);
        EXPECT_NEAR(at.x, c.x, 2) << std::hex << c.code << std::dec << " " << c.heading;
        EXPECT_NEAR(at.z, c.z, 2) << std::hex << c.code << std::dec << " " << c.heading;
        EXPECT_EQ(at.y, 500 + 2560);
    }
    EXPECT_EQ(StartScriptOnChar("SoulShock", nullptr, 0), 0);
    EXPECT_EQ(StartScriptOnChar("NoSuchScript", unit.get(), 0), 1) << "a script not loaded shows nothing";
}

} // namespace
} // namespace live_effect_test
