// What the effect starters share: a class effect that finds no slot, a renewed effect, the
// exclusion test, the points ahead of a unit and on its model, and the script over a character.
#include "live_effect_fixture.h"

#include "effects/master/aura_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/master/runic_guardian_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/model.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace live_effect_test {
namespace {

// Tests the helpers that effect starters are built on: storing an effect in the live table,
// renewing it, asking whether one is active, finding points around a unit and starting a script
// there. The live table and the script emitters are shared globals; a starter takes a free slot,
// LastEffectSlot tells which, and the tests read the effect back from it. Angles count 4096 to a
// full turn. Scripts are checked through the place of their emitter, converted to world units.
class EffectStartersTest : public LiveEffectFixture {
  protected:
    ScopedScripts scripts;

    // The store knows the script by the name passed in, while the particle system inside is "p"
    // for each script made here. A test that must tell emitters apart by system name has to write
    // its own text.
    static void Script(const char* name) {
        const std::string text =
            "ParticleSystem \"p\" 1\n{\n EventSequence \"s\"\n {\n NumParticles = 1\n }\n}\n";
        MainParticleScripts.store.AddScript(text.c_str(), name);
    }
    // The position of an emitter, world units.
    static smVEC3 EmitterAt(int index) {
        // Emitters hold positions in units of 256 world units, so 2.0 becomes 512. Rounding keeps
        // a float just below a whole number, such as 511.9999, from losing a unit.
        const ParticleVec3& p = MainParticleScripts.emitters[size_t(index)].position;
        return {int(std::lround(p[0] * 256.0f)), int(std::lround(p[1] * 256.0f)),
                int(std::lround(p[2] * 256.0f))};
    }
};

TEST_F(EffectStartersTest, AClassEffectWithoutASlotIsDestroyedAndTheOthersStayUntouched) {
    FillTable();
    const cASSAEFFECT* before = LiveEffectTable[100];
    // StoreClassEffect owns the effect from the call on, even when the table is full: it destroys
    // it and returns null, as the log shows. The caller must neither use nor delete it afterwards.
    EXPECT_EQ(StoreClassEffect(FindFreeEffectSlot(), new RecordingEffect(1)), nullptr);
    EXPECT_EQ(EffectLog(), std::vector<std::string>{"gone 1"});
    EXPECT_EQ(LiveEffectTable[100], before);
    EXPECT_EQ(MakeFileEffect(10, "glow.bmp", nullptr, nullptr, 0), nullptr);
    // After a failed start this is -1, no index into the table, so a starter has to check for null
    // before it goes through the last slot.
    EXPECT_EQ(LastEffectSlot, -1);
    delete LiveEffectTable[100];
    // Deleting alone would leave a dangling pointer in the table; the null is what makes the slot
    // free for the next search.
    LiveEffectTable[100] = nullptr;
    RecordingEffect* e = StoreClassEffect(FindFreeEffectSlot(), new RecordingEffect(2));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(LiveEffectTable[100], e) << "a later starter works once a slot is free";
}

TEST_F(EffectStartersTest, AFileEffectPieceIsReachedThroughTheLastSlot) {
    // Takes a slot first, so that the piece is expected in slot 1 and a LastEffectSlot left at 0
    // would show.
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
    // Renewal restarts the clock and leaves the rest. Frame returns to 0 and Life becomes 20 * 70
    // + 140 = 1540 in place of 200, but the height of 150, gained in 50 steps of 3, and the
    // velocity stay.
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
    // Kind and unit must both match: another kind on the same monster, the same kind on the player
    // and a null unit each give 0.
    EXPECT_EQ(IsEffectActive(monster.get(), 1402), 0);
    EXPECT_EQ(IsEffectActive(player.get(), 1401), 0);
    EXPECT_EQ(IsEffectActive(nullptr, 1401), 0);
}

TEST_F(EffectStartersTest, APointAheadFollowsTheHeading) {
    auto unit = MakeUnit(7, 10000, 500, 20000);
    // Heading 0 faces along +z, 1024 along +x and 2048 along -z. A negative distance gives the
    // point behind without turning the unit.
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
    // A turn of 170 is about 15 degrees. Equal turns to either side give opposite offsets in x and
    // the same z.
    const smVEC3 left = PointAheadOfUnit(unit.get(), 33280, -170);
    const smVEC3 right = PointAheadOfUnit(unit.get(), 33280, 170);
    EXPECT_NEAR(left.x - 10000, 10000 - right.x, 2) << "a pair either side of the facing line";
    EXPECT_NEAR(left.z, right.z, 2);
    unit->angleX = 1024;
    // An angleX of 1024 is a quarter turn, which leaves nothing of the distance along z. Passing
    // false as the last argument leaves the tilt out, and the full 12800 returns.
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
    // A failed lookup leaves the output as the caller set it.
    EXPECT_EQ(out.x, 1);
    ASSERT_TRUE(GetUnitMeshPoint(unit.get(), "Bip-hammer", &out));
    // The node's translation of 1, 2, 3 is scaled by 256. The third component, 768, goes to the
    // height and the second, 512, to z.
    EXPECT_EQ(out.x, 1000 + 256);
    EXPECT_EQ(out.y, 2000 + 768);
    EXPECT_EQ(out.z, 3000 + 512);
    // body is destroyed before unit, being declared later, so the unit must let go of it first.
    unit->bodyModel = nullptr;
}

TEST_F(EffectStartersTest, AScriptOnACharacterSitsOverItOrAheadOfItForSoulShock) {
    Script("SoulShock");
    auto unit = MakeUnit(7, 10000, 500, 20000);
    // The same script runs in each row, so it is the code that moves it: 0x10020003 puts it 6144
    // ahead along the heading, while 0 and 0x10020002 leave it over the unit whichever way that
    // faces.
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

// The effects that gather where the unit is drawn: a link pull lifts the drawn place off the feet,
// and a unit drawn before it moved keeps its old place; the flare streaks lie round that place
// raised by their set's height, and the scripts sit on it.
TEST_F(EffectStartersTest, EffectsThatGatherWhereTheUnitIsDrawnFollowItsDrawnPlace) {
    // Scripts that carry their own names, so that an emitter tells which it runs.
    for (const char* name : {"GodlyShield", "Skill5_PikeMan_FinalSpear3", "Skill5_PikeMan_FinalSpear4"}) {
        const std::string text = std::string("ParticleSystem \"") + name +
                                 "\" 1\n{\n EventSequence \"s\"\n {\n NumParticles = 1\n }\n}\n";
        MainParticleScripts.store.AddScript(text.c_str(), name);
    }
    player->pX = 1000;
    player->pY = 2000;
    player->pZ = 3000;
    player->drawnPlaced = 1;
    // The drawn place is far from the feet at 1000, 2000, 3000, so streaks gathered round the feet
    // would miss the 20000 radius by a wide margin.
    player->drawnX = 1000000;
    player->drawnY = 2000 + 9000;
    player->drawnZ = -500000;
    const smVEC3 drawn{1000000, 11000, -500000};
    const struct Case {
        const char* name;
        std::function<void()> start;
        const char* streaks; // the streaks' texture, or null
        int up, reach;       // the sets' centre over the drawn place and their largest radius
        const char* script;  // a script on the drawn place, or null
    } cases[] = {
        {"concentration", [&] { StartConcentrationEffect(player.get(), 10); }, "flare.tga", 8000, 20000,
         nullptr},
        {"drastic spirit", [&] { StartDrasticSpiritEffect(player.get(), 10); }, "flare.tga", 7000, 20000,
         nullptr},
        {"holy valor", [&] { StartHolyValorEffect(player.get(), 10); }, "flare.tga", 8000, 20000, nullptr},
        {"swift axe", [&] { StartSwiftAxeEffect(player.get(), 10); }, "flare.tga", 8000, 20000, nullptr},
        {"godly shield", [&] { StartGodlyShieldEffect(player.get()); }, "flare.tga", 8000, 20000,
         "GodlyShield"},
        {"runic guardian boss", [&] { StartRunicGuardianBossSkill(player.get()); }, "Shield1.bmp", 26000,
         20000, nullptr},
        {"final spear", [&] { StartFinalSpearHit(player.get()); }, nullptr, 0, 0,
         "Skill5_PikeMan_FinalSpear4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the table so that streaks left by the previous starter are not measured against
        // this case's centre.
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
        MainParticleScripts.ResetEmitters();
        c.start();
        int streaks = 0;
        for (const cASSAEFFECT* e : LiveEffectTable) {
            if (!e || !c.streaks || std::strcmp(e->FileName, c.streaks) != 0) continue;
            ++streaks;
            // The centre is the drawn place raised by the set's height: for concentration 11000 +
            // 8000 = 19000. The extra 2 in the limit allows for rounding to whole units.
            const double dx = e->Pos.x - drawn.x, dy = e->Pos.y - (drawn.y + c.up), dz = e->Pos.z - drawn.z;
            EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), c.reach + 2.0);
        }
        // Without this a starter that made no streaks would pass, since the loop above would have
        // measured nothing.
        EXPECT_EQ(streaks > 0, c.streaks != nullptr);
        if (!c.script) continue;
        int found = 0;
        for (size_t i = 0; i < MainParticleScripts.emitters.size(); ++i) {
            // Other emitters may run beside the expected one, so they are told apart by system
            // name; exactly one has to carry the name in the row.
            if (MainParticleScripts.emitters[i].systemName != c.script) continue;
            ++found;
            const smVEC3 at = EmitterAt(int(i));
            EXPECT_EQ(at.x, drawn.x);
            EXPECT_EQ(at.y, drawn.y);
            EXPECT_EQ(at.z, drawn.z);
        }
        EXPECT_EQ(found, 1);
    }
    player->drawnPlaced = 0;
}

} // namespace
} // namespace live_effect_test
