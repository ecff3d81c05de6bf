// Effect types and their manager: the lists and their searches, carried effects and their
// scripts, beams, shots and summons, with characters made for the test.
#include "scripted_fixture.h"

#include "effects/master/live_effects.h"
#include "effects/scripted/effect_types.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/d3d_device.h"
#include "engine/fog_lights.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "support/effect_guards.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/world_services.h"

#include <cmath>
#include <memory>
#include <vector>

namespace scripted_test {
namespace {

// Steps effect types by hand in slices of a seventieth of a second and checks their state after
// each run, so a time of s seconds is expected near step 70 * s. Markers go through the shared
// manager to show its lists, its searches and its draw order; the real types mostly live on the
// stack and are stepped directly, without the manager. Two made units serve as owner and target,
// and the table-driven tests change one thing per case between setup and the step. Positions of
// units are raw, with 256 to a map unit, while models, beams and shots hold map units.
constexpr float kTypeStep = 1.0f / 70.0f;

// A type whose owner and code the test sets.
class Marker : public HoEffectTypeInterface {
  public:
    // The markers are made with new and handed to the manager, whose slots own and delete them. A
    // marker on the stack must not be added.
    Marker(smUNIT* unit, int c) {
        owner = unit;
        code = c;
    }
    // Reads the device state during the call, because the manager changes it between its lists and
    // a read after Draw would show just the final value.
    void Draw(int, int, int, int, int, int) override {
        ++draws;
        lpD3DDevice->GetRenderState(D3DRS_ZWRITEENABLE, &depthWrites);
    }
    void Main(float) override { ++steps; }
    int steps = 0, draws = 0;
    // Starts at 2, which is neither TRUE nor FALSE, so a marker that was not drawn cannot pass a
    // comparison with either.
    DWORD depthWrites = 2; // what the device held while it drew
};

class EffectTypesTest : public ScriptedFixture {
  protected:
    testing_support::ScopedEffectTypes manager;
    particle_test::ScopedParticleScripts scripts;
    // Starts each test with no player and puts the old pointer back afterwards, so a test may
    // point PlayerUnit at one of its own units without cleaning up.
    testing_support::ScopedValue<smUNIT*> player{PlayerUnit, nullptr};
    smMOTIONDEF stand, dying;
    std::unique_ptr<smUNIT> a = std::make_unique<smUNIT>(), b = std::make_unique<smUNIT>();

    void SetUp() override {
        ScriptedFixture::SetUp();
        stand.stateCode = MOTION_STATE_STAND;
        dying.stateCode = MOTION_STATE_DIE;
        // Both units begin in a state in which carried effects and summons go on living: in use,
        // standing and in no stage. The cases below break one of these at a time.
        for (smUNIT* u : {a.get(), b.get()}) {
            u->inUse = 1;
            u->motion = &stand;
            // With -1 the unit belongs to neither stage of PlayStagePair. A test that needs a town
            // puts one in field[0] and sets this to 0.
            u->stageSlot = -1;
            u->height = 4000;
        }
        // The ids differ so that a type can tell its owner from another unit that later sits in
        // the same smUNIT. Tests imitate such a change by writing 99 over 11.
        a->serverId = 11;
        b->serverId = 12;
        // Places b 100 map units from a along x, a distance the beam and strike tests rely on.
        b->pX = 100 * 256;
        MainParticleScripts.store.AddScript(R"(ParticleSystem "x" 1 { EventSequence "s" {
            Texture = "white.bmp" NumParticles = 1 EmitRate = 70 Lifetime = 9 Initial Size = 2 } })",
                                            "Glow");
    }
    // Builds a new model for each call, since the unique pointer is handed over to the type or
    // description that uses it.
    std::unique_ptr<EffectModel> Endless() {
        return Build("Begin('Parent') Begin('Billboard') InitEndTime(1) End() End()", "endless.lua");
    }
    // Goes through the manager and not through the types, because deleting ended types is the
    // manager's work.
    static void ManagerSteps(int n) {
        for (int i = 0; i < n; ++i)
            GetEffectTypeManager()->Main(kTypeStep);
    }
};

TEST_F(EffectTypesTest, ListsReuseEmptySlotsAndSearchByCodeAndOwner) {
    EffectTypeManager& m = *GetEffectTypeManager();
    auto* first = new Marker(a.get(), 5);
    // Fills the first slot of the placed list; the later checks of placed[0] depend on this being
    // added before the others.
    m.AddEffect(first);
    m.AddEffect(new Marker(b.get(), 5));
    m.AddSummon(new Marker(a.get(), 6));
    m.AddTimedEffect(new Marker(a.get(), 7));
    // Codes 5, 6 and 7 sit in three different lists, so the hits show that IsActive looks through
    // all of them. The pair b and 7 fails on the owner alone, and a and 8 on the code alone.
    const struct {
        smUNIT* owner;
        int code;
        int active;
    } cases[] = {{a.get(), 5, 1}, {b.get(), 5, 1}, {a.get(), 6, 1},
                 {a.get(), 7, 1}, {b.get(), 7, 0}, {a.get(), 8, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(m.IsActive(c.owner, c.code), c.active) << c.code;
    m.RemoveEffect(99, a.get());
    EXPECT_EQ(m.Count(), 4) << "an unknown code removes nothing";
    EXPECT_TRUE(m.ExtendTimedEffect(7, a.get(), 2.5f));
    // Code 5 does exist for this owner, but in the placed list, so the refusal comes from the list
    // and not from a failed match.
    EXPECT_FALSE(m.ExtendTimedEffect(5, a.get(), 1.0f)) << "only the timed list is extended";
    EXPECT_EQ(m.timed[0]->duration, 2.5f);
    // Clearing the flag deletes nothing by itself. The step that follows frees the marker, so
    // first must not be used after it.
    first->alive = 0;
    ManagerSteps(1);
    EXPECT_EQ(m.placed[0], nullptr) << "an ended type is deleted at the next step";
    auto* again = new Marker(a.get(), 9);
    m.AddEffect(again);
    EXPECT_EQ(m.placed[0].get(), again) << "its slot is reused";
    // Empties the slot at once, without a step in between, unlike a type that ends by its own
    // flag.
    m.RemoveSummon(6, a.get());
    EXPECT_EQ(m.summons[0], nullptr);
    m.Draw(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(again->draws, 1);
}

TEST_F(EffectTypesTest, SummonsDrawWritingDepthAndTheOtherListsWithout) {
    EffectTypeManager& m = *GetEffectTypeManager();
    auto* summon = new Marker(a.get(), 1);
    auto* placed = new Marker(a.get(), 2);
    auto* timed = new Marker(a.get(), 3);
    auto* ended = new Marker(a.get(), 4);
    // Marked as ended before it is added. As no step runs in this test, the manager still holds it
    // and the pointer stays valid for the check of its draws.
    ended->alive = 0;
    m.AddEffect(placed);
    m.AddEffect(ended);
    m.AddTimedEffect(timed);
    m.AddSummon(summon);
    // Sets a known value first, so that FALSE seen by the placed and timed markers must come from
    // the manager's own Draw.
    lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    m.Draw(0, 0, 0, 0, 0, 0);
    const struct {
        const char* list;
        const Marker* type;
        DWORD depthWrites;
    } cases[] = {{"summons", summon, TRUE}, {"placed", placed, FALSE}, {"timed", timed, FALSE}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.type->draws, 1) << c.list;
        EXPECT_EQ(c.type->depthWrites, c.depthWrites) << c.list;
    }
    EXPECT_EQ(ended->draws, 0) << "an ended type waits for its deletion undrawn";
    // Starts at 0 so that a read that fails to fill it in cannot pass as TRUE.
    DWORD after = 0;
    lpD3DDevice->GetRenderState(D3DRS_ZWRITEENABLE, &after);
    EXPECT_EQ(after, DWORD(TRUE)) << "depth writes are on again for what draws next";
}

TEST_F(EffectTypesTest, IsEffectActiveAsksTheLiveTableAndThenTheTypes) {
    testing_support::ScopedLiveEffects live;
    // This code is put just among the types and 0x1100004 later just in the live table, so each
    // positive answer can come from one source alone.
    GetEffectTypeManager()->AddEffect(new Marker(a.get(), 0x3080001));
    EXPECT_EQ(IsEffectActive(a.get(), 0x3080001), 1);
    EXPECT_EQ(IsEffectActive(a.get(), 0x1100004), 0);
    auto* e = new cASSAEFFECT();
    e->Kind = 0x1100004;
    e->Owner = a.get();
    // The same question gave 0 before this store and gives 1 after it, while b still gets 0: the
    // live table is matched by owner as well as by kind.
    ASSERT_TRUE(StoreLiveEffect(FindFreeEffectSlot(), e));
    EXPECT_EQ(IsEffectActive(a.get(), 0x1100004), 1);
    EXPECT_EQ(IsEffectActive(b.get(), 0x1100004), 0);
}

TEST_F(EffectTypesTest, ACarriedEffectStopsItsScriptBeforeItsEndAndEndsWithItsDuration) {
    HoEffectType_Attach_Avater t;
    t.Init(a.get(), Endless(), 2.0f, 0);
    t.SetParticleScript(StartParticleScript("Glow", 0, 0, 0, 0.0f));
    // A negative index means that no script was started; the stop checked below would then have
    // nothing to act on.
    ASSERT_GE(t.particleScript, 0);
    int stoppedAt = 0, endedAt = 0;
    // The limit of 200 steps lies well past the expected end at 2.0 * 70 = 140, so a type that
    // fails to end makes the test fail instead of hang.
    for (int step = 1; step <= 200 && t.alive; ++step) {
        t.Main(kTypeStep);
        // Notes the first step at which the flag is seen. The script stops 0.3 s before the end,
        // at 1.7 * 70 = 119 steps; the tolerance of one covers the rounding of the summed step
        // times.
        if (t.scriptStopping && !stoppedAt) stoppedAt = step;
        if (!t.alive) endedAt = step;
    }
    EXPECT_NEAR(stoppedAt, 119, 1) << "at 1.7 s";
    EXPECT_NEAR(endedAt, 140, 1) << "at 2 s";
}

TEST_F(EffectTypesTest, ACarriedEffectEndsWithItsCharacter) {
    sFIELD town{};
    town.FieldType = FIELD_TYPE_TOWN;
    // The town is a local, so the global must be put back before it goes out of scope. The guard
    // is declared after the town and is therefore destroyed first.
    testing_support::ScopedValue<sFIELD*> field{PlayStagePair.field[0], &town};
    const struct {
        const char* what;
        // The lambdas capture nothing, which lets them convert to plain function pointers; the
        // dying motion is passed in because they cannot reach the fixture.
        void (*change)(smUNIT&, smMOTIONDEF*);
        bool alive;
    } cases[] = {
        {"nothing", [](smUNIT&, smMOTIONDEF*) {}, true},
        {"dying", [](smUNIT& u, smMOTIONDEF* d) { u.motion = d; }, false},
        {"no longer in use", [](smUNIT& u, smMOTIONDEF*) { u.inUse = 0; }, false},
        {"in a town", [](smUNIT& u, smMOTIONDEF*) { u.stageSlot = 0; }, false},
        {"its slot taken by another", [](smUNIT& u, smMOTIONDEF*) { u.serverId = 99; }, false},
    };
    for (const auto& c : cases) {
        // The cases share one unit, so what the previous case changed is undone before the next
        // type takes it as owner.
        a->inUse = 1;
        a->motion = &stand;
        a->stageSlot = -1;
        a->serverId = 11;
        HoEffectType_Attach_Avater t;
        // Ten seconds cannot run out in the single step taken, so an end can come just from the
        // change to the character.
        t.Init(a.get(), Endless(), 10.0f, 0);
        // Must follow Init: the id is compared with the one the owner had then, so writing 99
        // beforehand would simply make 99 the expected id.
        c.change(*a, &dying);
        t.Main(kTypeStep);
        EXPECT_EQ(bool(t.alive), c.alive) << c.what;
    }
    a->stageSlot = -1;
}

TEST_F(EffectTypesTest, WingsFollowTheBackAndStayUntilRemoved) {
    HoEffectType_Attach_Avater t;
    t.Init(a.get(), Endless(), 0.01f, 4500);
    // The wing code is what exempts the effect. Without it, both the 0.01 s duration, far exceeded
    // by a step of 1 s, and the unused owner would end it.
    t.code = EFFECT_WING_RED;
    a->inUse = 0;
    t.Main(1.0f);
    EXPECT_TRUE(t.alive) << "past its duration and without its character: kept";
}

TEST_F(EffectTypesTest, AWingMovesOnlyWithADrawnCharacterWhoseModelsAreLoaded) {
    smMODEL model;
    const struct Case {
        const char* what;
        int drawn, ready;
        smMODEL* body;
        bool moves;
    } cases[] = {
        {"drawn and loaded", 1, 1, &model, true},
        {"not drawn", 0, 1, &model, false},
        {"not ready", 1, 0, &model, false},
        {"no body model", 1, 1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Init runs with the character at the origin and unturned, and the character is moved
        // afterwards. A wing that does not follow therefore still reads 0 in all three checks.
        a->pX = a->pZ = 0;
        a->angleY = 0;
        HoEffectType_Attach_Avater t;
        t.Init(a.get(), Endless(), 10.0f, 4500);
        t.code = EFFECT_WING_BLUE;
        a->drawnCount = c.drawn;
        a->ready = c.ready;
        a->bodyModel = c.body;
        a->pX = 5120;
        a->pZ = -2560;
        a->angleY = 1000;
        t.Main(kTypeStep);
        // The expected place is one raw unit beyond the character on both axes: 5120 becomes 5121
        // and -2560 becomes -2559, each divided by 256 for map units.
        EXPECT_FLOAT_EQ(t.model->position[0], c.moves ? 5121.0f / 256.0f : 0.0f);
        EXPECT_FLOAT_EQ(t.model->position[2], c.moves ? -2559.0f / 256.0f : 0.0f);
        EXPECT_FLOAT_EQ(t.model->angles[1], c.moves ? 1000.0f : 0.0f);
    }
    // The unit outlives this test's local model, so the pointer is cleared before the model goes.
    a->bodyModel = nullptr;
}

TEST_F(EffectTypesTest, ABeamEndsAfterOneCycleAndHoldsWhereALeftCharacterWas) {
    HoEffectType_Attach_AvaterToAvater t;
    // One loop of a cycle of one second gives the beam its life of about 70 steps; the beam has no
    // duration of its own here.
    t.beam.loopCount = 1;
    t.beam.model.cycleLength = 1.0f;
    t.Init(a.get(), b.get(), -1, -1);
    t.Main(kTypeStep);
    // The height of 4000 halves to 2000 raw units, which is 7.8125 map units.
    EXPECT_FLOAT_EQ(t.fromPoint[1], 2000.0f / 256.0f) << "half the from character's height";
    EXPECT_FLOAT_EQ(t.toPoint[0], 100.0f);
    // Releases the target and also moves it to 0. If the beam still read the unit, its end point
    // would jump from 100 to 0.
    b->inUse = 0;
    b->pX = 0;
    // Starts at 1 to count the step already taken before the target left.
    int steps = 1;
    while (t.alive && steps < 200) {
        t.Main(kTypeStep);
        ++steps;
    }
    EXPECT_FLOAT_EQ(t.toPoint[0], 100.0f);
    EXPECT_NEAR(steps, 70, 1) << "one cycle of a second";
    HoEffectType_Attach_AvaterToAvater lone;
    // Without a second character there is nothing to join, so the beam is already ended when Init
    // returns and needs no step.
    lone.Init(a.get(), nullptr, -1, -1);
    EXPECT_FALSE(lone.alive);
}

TEST_F(EffectTypesTest, ShotsFlyToTheirTargetAndPlayTheirHit) {
    // A flight model decides whether the shot travels, and the code decides whether it lives on
    // after arriving. With the bone smash code it has ended by the last step; with -1 it is still
    // alive.
    const struct {
        bool flight;
        int32_t code;
        int state;
        bool alive;
    } cases[] = {
        {true, -1, 2, true},
        {true, EFFECT_SHOT_BONE_SMASH, 2, false},
        {false, -1, 1, true},
    };
    for (const auto& c : cases) {
        ShotEffectDesc d;
        d.to[2] = 80 * 256;
        if (c.flight) d.flight = Endless();
        d.hit = Endless();
        d.trailTexture = "Effect\\NewEffect\\w.bmp";
        HoEffectType_Avater_Shot_Default shot;
        shot.code = c.code;
        shot.Init(d);
        // The step is in map units: the target lies 80 * 256 raw units away, and the shot covers 8
        // of the 80 map units at a time. It is set even when there is no flight model to move.
        EXPECT_FLOAT_EQ(shot.step[2], 8.0f);
        // Twelve steps are more than the nine a shot needs to arrive, so the states below are
        // those after arrival.
        for (int i = 0; i < 12; ++i)
            shot.Main(kTypeStep);
        EXPECT_EQ(shot.state, c.state) << c.flight << " " << c.code;
        EXPECT_EQ(bool(shot.alive), c.alive) << c.flight << " " << c.code;
        if (!c.flight) {
            EXPECT_EQ(shot.current[2], 0.0f) << "nothing moves without a flight model";
        }
        if (c.flight && c.code < 0) {
            // Nine steps of 8 reach 72, leaving 8 to go, which is inside 10; after eight steps 16
            // were left. One trail point is kept per step flown.
            EXPECT_EQ(shot.trailModel.points.size(), 9u) << "arrived within 10 map units";
        }
    }
}

TEST_F(EffectTypesTest, AFireShotBurstsAtItsTargetAndNeverOutlivesItsScript) {
    // Each system is named after its script, so an emitter tells which script it runs.
    auto load = [](const char* name) {
        const std::string text = std::string("ParticleSystem \"") + name + R"(" 1 { EventSequence "s" {
            Texture = "white.bmp" NumParticles = 1 EmitRate = 70 Lifetime = 9 Initial Size = 2 } })";
        MainParticleScripts.store.AddScript(text.c_str(), name);
    };
    auto bursts = [] {
        int n = 0;
        // Counts emitters still alive by system name, so the burst is told apart from the flight
        // script's emitter.
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
            n += e.IsAlive() && e.systemName == "FireElementalHit" ? 1 : 0;
        return n;
    };
    const int from[3] = {0, 0, 0}, to[3] = {0, 0, 90 * 256};
    const struct Case {
        const char* what;
        bool loaded;   // its flight script is in the store
        bool diesAway; // the flight script's emitter is gone before the shot arrives
        bool flies;
        int burst;
    } cases[] = {
        {"its script runs", true, false, true, 1},
        {"its script died on the way", true, true, true, 0},
        {"its script missing", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case its own store. Otherwise the flight script loaded by the first case
        // would still be found in the case where it should be missing.
        particle_test::ScopedParticleScripts own;
        if (c.loaded) load("Skill4PhoenixShot");
        load("FireElementalHit");
        HoEffectType_FireShot t;
        t.Init(from, to);
        EXPECT_EQ(bool(t.alive), c.flies);
        // A shot whose script cannot start is ended by Init, so there is no flight to measure.
        if (!c.flies) continue;
        // Drops the running emitters after Init but before the first step. The shot still takes
        // its nine steps, but finds its script gone and makes no burst.
        if (c.diesAway) MainParticleScripts.ResetEmitters();
        int steps = 0;
        while (t.alive && steps < 50) {
            t.Main(kTypeStep);
            ++steps;
        }
        // Nine steps of 9 reach 81 of 90, leaving 9; after eight steps 18 were still left.
        EXPECT_EQ(steps, 9) << "9 map units a step: within 10 of the target after 9";
        EXPECT_EQ(bursts(), c.burst);
    }
}

TEST_F(EffectTypesTest, APhoenixShotFacesItsFlightAndFadesOutAtItsTarget) {
    MainParticleScripts.store.AddScript(R"(ParticleSystem "p" 1 { EventSequence "s" {
        Texture = "white.bmp" NumParticles = 1 EmitRate = 70 Lifetime = 9 Initial Size = 2 } })",
                                        "Skill4PhoenixShot");
    const struct {
        const char* where;
        int to[3];
        // A full turn is 4096 units, so 2048 is half a turn and 1024 a quarter.
        float heading; // the mesh's turn: the reverse of the flight's heading
    } cases[] = {
        {"ahead along z", {0, 0, 90 * 256}, 2048.0f},
        {"behind along z", {0, 0, -90 * 256}, 0.0f},
        {"to the side along x", {90 * 256, 0, 0}, 1024.0f},
    };
    const int from[3] = {0, 0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        HoEffectType_PhoneixShot t;
        t.Init(from, c.to);
        ASSERT_GE(t.particleScript, 0);
        EXPECT_EQ(t.angles[0], 0.0f) << "a level flight has no pitch";
        EXPECT_EQ(t.angles[1], c.heading);
        int steps = 0, fadingAt = 0;
        float fadeAfterTen = 0.0f;
        while (t.alive && steps < 100) {
            t.Main(kTypeStep);
            ++steps;
            if (t.fading && !fadingAt) fadingAt = steps;
            // The second condition keeps step 10 from matching while fadingAt is still 0. With
            // fading seen at step 9, the sample is taken at step 19.
            if (steps == fadingAt + 10 && fadingAt) fadeAfterTen = t.fade;
        }
        EXPECT_EQ(fadingAt, 9) << "9 map units a step: within 10 of the target after 9";
        // Ten steps take 100 from a full fade of 255.
        EXPECT_EQ(fadeAfterTen, 155.0f) << "10 less a step";
        // At 10 a step, 25 steps leave 5 of the 255 and the 26th uses it up, so the shot is gone
        // 26 steps after arriving.
        EXPECT_EQ(steps, 9 + 26) << "gone once its fade reaches 0";
        EXPECT_EQ(t.particleScript, -1);
    }
}

// A summoned creature with a body of the test's and the owner set directly.
class TestSummon : public HoEffectType_MusPel {
  public:
    // Sets by hand what the type needs to run, so no model files are loaded. The body is borrowed
    // and must outlive the summon. The long duration and attack interval keep expiry and attacks
    // out of tests that do not ask for them.
    TestSummon(smUNIT* unit, smMODEL* model, int32_t summonKind) {
        SetOwner(unit);
        body = model;
        kind = summonKind;
        duration = 100.0f;
        attackInterval = 1000.0f;
        letter = 'M';
    }
};

TEST_F(EffectTypesTest, ASummonAppearsIdlesFollowsAndFadesOutInATown) {
    smMODEL body;
    TestSummon t(a.get(), &body, SUMMON_MUSPEL);
    t.Main(kTypeStep);
    EXPECT_EQ(t.state, HoEffectType_MusPel::APPEAR);
    EXPECT_EQ(t.position[1], a->pY + 10000);
    // Waits on the state and not on a fixed step count; the limit just stops a summon that never
    // finishes appearing.
    for (int i = 0; i < 300 && t.state == HoEffectType_MusPel::APPEAR; ++i)
        t.Main(kTypeStep);
    EXPECT_EQ(t.state, HoEffectType_MusPel::IDLE);
    EXPECT_EQ(t.opacity, 80.0f);
    smMOTIONDEF walk;
    walk.stateCode = MOTION_STATE_WALK;
    a->motion = &walk;
    // Moves the owner far off as well as making it walk, so that the summon has a gap to close.
    a->pX = 100000;
    t.Main(kTypeStep);
    EXPECT_EQ(t.state, HoEffectType_MusPel::FOLLOW);
    // Taken once the summon is already following, so the next step is a plain step of movement.
    const int before = t.position[0];
    t.Main(kTypeStep);
    EXPECT_GT(t.position[0], before) << "moving toward the owner";
    sFIELD town{};
    town.FieldType = FIELD_TYPE_TOWN;
    testing_support::ScopedValue<sFIELD*> field{PlayStagePair.field[0], &town};
    // Moves the owner into the town placed in field[0]. The summon is given two steps to reach its
    // leaving state.
    a->stageSlot = 0;
    t.Main(kTypeStep);
    t.Main(kTypeStep);
    EXPECT_EQ(t.state, HoEffectType_MusPel::LEAVE);
    int steps = 0;
    while (t.alive && steps < 100) {
        t.Main(kTypeStep);
        ++steps;
    }
    EXPECT_FALSE(t.alive);
    EXPECT_EQ(t.opacity, 60.0f);
    // The fade covers 20 points, one a step. The bound is 19 because counting starts after the
    // summon has been seen leaving.
    EXPECT_GE(steps, 19) << "fading from 80 to 60 a step at a time";
    a->stageSlot = -1;
}

TEST_F(EffectTypesTest, AFollowingSummonClosesAFifteenthOfItsGapUntilWithin300) {
    smMODEL body;
    TestSummon t(a.get(), &body, SUMMON_MUSPEL);
    for (int i = 0; i < 300 && t.state != HoEffectType_MusPel::IDLE; ++i)
        t.Main(kTypeStep);
    ASSERT_EQ(t.state, HoEffectType_MusPel::IDLE);
    smMOTIONDEF walk;
    walk.stateCode = MOTION_STATE_WALK;
    a->motion = &walk;
    // Sets the gap from where the summon stands, not from the origin, with different lengths and
    // signs on the two axes so that a mix-up between them would show.
    a->pX = t.position[0] + 6000;
    a->pZ = t.position[2] - 3000;
    t.Main(kTypeStep);
    ASSERT_EQ(t.state, HoEffectType_MusPel::FOLLOW);
    // The owner stands still from here on, so the gap shrinks by the summon's movement alone and
    // the summon can settle into idling.
    a->motion = &stand;
    int steps = 0;
    for (; steps < 200 && t.state == HoEffectType_MusPel::FOLLOW; ++steps) {
        const double gx = double(a->pX) - t.position[0], gz = double(a->pZ) - t.position[2];
        const double gap = std::sqrt(gx * gx + gz * gz);
        // Measured before the step, as the choice between moving and stopping rests on the gap at
        // its start. The step that brings it within 300 still ends in FOLLOW, and the next one
        // stops without moving.
        const bool far = gap > 300.0;
        const int x = t.position[0], z = t.position[2];
        t.Main(kTypeStep);
        if (far) {
            // A gap of 6000 gives a move of 400. Dividing and multiplying by the gap can round
            // differently from using gx alone, and the cast to int could turn that into a
            // difference of one, so the expression should not be shortened.
            EXPECT_EQ(t.position[0] - x, int(gx / gap * gap / 15.0)) << "step " << steps;
            EXPECT_EQ(t.position[2] - z, int(gz / gap * gap / 15.0)) << "step " << steps;
            EXPECT_EQ(t.state, HoEffectType_MusPel::FOLLOW);
        } else {
            EXPECT_EQ(t.position[0], x) << "within 300 it stops";
            EXPECT_EQ(t.state, HoEffectType_MusPel::IDLE);
        }
    }
    EXPECT_EQ(t.state, HoEffectType_MusPel::IDLE);
    // The gap keeps 14/15 of its length each step, so about 6708 raw units need some 45 steps to
    // fall to 300.
    EXPECT_GT(steps, 30) << "a fifteenth of the gap at a time";
}

TEST_F(EffectTypesTest, MusPelAndRamielStrikeTheNearestHostileAndMigalDoesNot) {
    // Strikes write into the global lights, so their contents are saved here and put back at the
    // end.
    testing_support::ScopedBytes<decltype(FadingLights)> lights{FadingLights};
    for (const char* name :
         {"MuspellHand", "MuspellHit1", "Skill5PriestessRamielHand", "Skill5PriestessRamielHit1"}) {
        // Each system is named after its script, so an emitter tells which script it runs.
        const std::string text = std::string("ParticleSystem \"") + name + R"(" 1 { EventSequence "s" {
            Texture = "white.bmp" NumParticles = 1 EmitRate = 70 Lifetime = 9 Initial Size = 2 } })";
        MainParticleScripts.store.AddScript(text.c_str(), name);
    }
    const struct Case {
        const char* what;
        int32_t kind;
        char letter;
        const char* hand; // null: it never attacks
        const char* hit;
    } cases[] = {
        {"MusPel", SUMMON_MUSPEL, 'M', "MuspellHand", "MuspellHit1"},
        {"Ramiel", 0x5003000C, 'R', "Skill5PriestessRamielHand", "Skill5PriestessRamielHit1"},
        {"Migal", SUMMON_MIGAL, 'M', nullptr, nullptr},
    };
    // The player stands 100 map units from the owner: the nearest hostile.
    PlayerUnit = b.get();
    // A null name gives an empty list. The pointers lead into the global emitters and hold just
    // until these are reset for the next case.
    auto alive = [](const char* name) {
        std::vector<const HoNewParticleEmitter*> out;
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
            if (name && e.IsAlive() && e.systemName == name) out.push_back(&e);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainParticleScripts.ResetEmitters();
        // Both strikes use the same light, so one left over from MusPel would be counted again for
        // Ramiel.
        ClearFadingLights();
        smMODEL body;
        TestSummon t(a.get(), &body, c.kind);
        t.letter = c.letter;
        // Shortens the interval of 1000 s set by the constructor, so that an attack falls within
        // the 600 steps, about 8.6 s.
        t.attackInterval = 0.5f;
        bool attacked = false;
        int handAt = -1, hitAt = -1, after = 0;
        for (int step = 0; step < 600; ++step) {
            t.Main(kTypeStep);
            if (t.state == HoEffectType_MusPel::ATTACK) attacked = true;
            // The step is recorded during the attack because both flags are cleared when it ends.
            // The -1 marks an event not yet seen.
            if (t.handStarted && handAt < 0) handAt = step;
            if (t.hitDone && hitAt < 0) hitAt = step;
            // Stops at the first step after the attack, before later steps can change the state,
            // the target or the position checked below.
            if (attacked && t.state != HoEffectType_MusPel::ATTACK) {
                after = t.state;
                break;
            }
        }
        if (!c.hand) {
            // Migal has gone through all 600 steps by now, many times its attack interval, with a
            // hostile in reach.
            EXPECT_FALSE(attacked);
            EXPECT_EQ(t.state, HoEffectType_MusPel::IDLE);
            continue;
        }
        ASSERT_TRUE(attacked);
        EXPECT_EQ(t.target, b.get());
        // The hand shows at 52800 ticks, the hit lands at 54400 and the attack ends at 60800.
        EXPECT_NEAR(hitAt - handAt, 23, 1);
        EXPECT_EQ(after, HoEffectType_MusPel::FOLLOW);
        EXPECT_FALSE(t.handStarted) << "the attack's flags are cleared as it ends";
        EXPECT_FALSE(t.hitDone);
        // The summon lets go of its script's index, yet the emitter itself is still alive in the
        // checks that follow.
        EXPECT_EQ(t.handScript, -1);
        const auto hand = alive(c.hand);
        ASSERT_EQ(hand.size(), 1u);
        EXPECT_FLOAT_EQ(hand[0]->position[1], float(t.position[1] + 8000) / 256.0f) << "carried above it";
        const auto hit = alive(c.hit);
        ASSERT_EQ(hit.size(), 1u);
        EXPECT_FLOAT_EQ(hit[0]->position[0], float(b->pX) / 256.0f);
        // The hit shows at half the target's height: 4000 / 2 = 2000 raw units above its feet, or
        // 7.8125 map units.
        EXPECT_FLOAT_EQ(hit[0]->position[1], float(b->pY + b->height / 2) / 256.0f);
        int strikes = 0;
        // Matches place, strength and colour together, so other lights are passed over, and the
        // strike must have lit exactly one.
        for (const smFADELIGHT& l : FadingLights)
            if (l.active && l.x == b->pX && l.strength == 180 && l.r == 255 && l.g == 150 && l.b == 50)
                ++strikes;
        EXPECT_EQ(strikes, 1);
    }
}

TEST_F(EffectTypesTest, ASummonWhoseOwnersSlotIsTakenLeavesWithoutFollowingTheNewcomer) {
    smMODEL body;
    TestSummon t(a.get(), &body, SUMMON_MUSPEL);
    for (int i = 0; i < 300 && t.state != HoEffectType_MusPel::IDLE; ++i)
        t.Main(kTypeStep);
    ASSERT_EQ(t.state, HoEffectType_MusPel::IDLE);
    const int where[3] = {t.position[0], t.position[1], t.position[2]};
    // Another unit takes the owner's slot and walks off.
    smMOTIONDEF walk;
    walk.stateCode = MOTION_STATE_WALK;
    // The owner pointer stays the same and the id alone tells the newcomer apart. The walk and the
    // long distance are what would make the summon follow if it looked just at the pointer.
    a->serverId = 99;
    a->motion = &walk;
    a->pX += 100000;
    std::vector<int> states;
    for (int i = 0; i < 5; ++i) {
        t.Main(kTypeStep);
        // Keeps the state of each step, since a brief turn to FOLLOW would be lost if just the
        // last state were checked.
        states.push_back(t.state);
    }
    for (int s : states)
        EXPECT_NE(s, HoEffectType_MusPel::FOLLOW);
    EXPECT_EQ(t.state, HoEffectType_MusPel::LEAVE);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.position[i], where[i]) << "it stays where it was";
}

// A spark shield and a regeneration field on the test's character, without their meshes.
class TestSphere : public HoEffectType_Magnetic_Sphere {
  public:
    // Takes the owner's id through SetOwner, so the unit must have its proper id before the shield
    // is made.
    TestSphere(smUNIT* unit, float seconds) {
        SetOwner(unit);
        duration = seconds;
    }
};
class TestField : public HoEffectType_RegenerationField {
  public:
    explicit TestField(smUNIT* unit) { SetOwner(unit); }
};

TEST_F(EffectTypesTest, ASparkShieldEndsWithItsTimeOrItsCharacter) {
    sFIELD town{};
    town.FieldType = FIELD_TYPE_TOWN;
    testing_support::ScopedValue<sFIELD*> field{PlayStagePair.field[0], &town};
    const struct {
        const char* what;
        // The case of 0.01 s is shorter than one step of about 0.0143 s, so a single step ends it;
        // 10 s cannot run out.
        float seconds;
        void (*change)(smUNIT&, smMOTIONDEF*);
        bool alive;
    } cases[] = {
        {"nothing", 10.0f, [](smUNIT&, smMOTIONDEF*) {}, true},
        {"its time over", 0.01f, [](smUNIT&, smMOTIONDEF*) {}, false},
        {"dying", 10.0f, [](smUNIT& u, smMOTIONDEF* d) { u.motion = d; }, false},
        {"no motion", 10.0f, [](smUNIT& u, smMOTIONDEF*) { u.motion = nullptr; }, false},
        {"no longer in use", 10.0f, [](smUNIT& u, smMOTIONDEF*) { u.inUse = 0; }, false},
        {"in a town", 10.0f, [](smUNIT& u, smMOTIONDEF*) { u.stageSlot = 0; }, false},
        {"its slot taken by another", 10.0f, [](smUNIT& u, smMOTIONDEF*) { u.serverId = 99; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a->inUse = 1;
        a->motion = &stand;
        a->stageSlot = -1;
        a->serverId = 11;
        TestSphere t(a.get(), c.seconds);
        // Comes after the shield is made, so that the new id differs from the one it remembers.
        c.change(*a, &dying);
        t.Main(kTypeStep);
        EXPECT_EQ(bool(t.alive), c.alive);
    }
    a->stageSlot = -1;
}

TEST_F(EffectTypesTest, ARegenerationFieldLivesWithinItsCharactersMotionWindow) {
    smMOTIONDEF cast;
    cast.stateCode = MOTION_STATE_SKILL;
    // The motion starts at frame 2, and a frame is 160 ticks. The event frames count from that
    // start, so the window of 160 to 480 means unit frames 480 to 800, both ends included.
    cast.startFrame = 2;
    cast.eventFrame[0] = 160;
    cast.eventFrame[1] = 480;
    const struct {
        const char* what;
        int at; // ticks into the motion
        void (*change)(smUNIT&);
        bool alive;
    } cases[] = {
        {"before the window", 159, [](smUNIT&) {}, false},
        {"at its start", 160, [](smUNIT&) {}, true},
        {"at its end", 480, [](smUNIT&) {}, true},
        {"past it", 481, [](smUNIT&) {}, false},
        {"no motion", 300, [](smUNIT& u) { u.motion = nullptr; }, false},
        {"no longer in use", 300, [](smUNIT& u) { u.inUse = 0; }, false},
        {"its slot taken by another", 300, [](smUNIT& u) { u.serverId = 99; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a->inUse = 1;
        a->motion = &cast;
        a->serverId = 11;
        // Adds the motion's start to the ticks under test: 159 gives 479, just too early, and 160
        // gives 480, the first tick inside.
        a->frame = 2 * 160 + c.at;
        TestField t(a.get());
        c.change(*a);
        t.Main(kTypeStep);
        EXPECT_EQ(bool(t.alive), c.alive);
    }
}

TEST_F(EffectTypesTest, ARegenerationFieldWithoutItsMeshEndsAndStopsItsScript) {
    MainParticleScripts.store.AddScript(R"(ParticleSystem "Skill4RegenerationField" 1 { EventSequence "s" {
        Texture = "white.bmp" NumParticles = 1 EmitRate = 70 Lifetime = 9 Initial Size = 2 } })",
                                        "Skill4RegenerationField");
    HoEffectType_RegenerationField t;
    // Uses the real Init, which the test's own subclass leaves out, because the search for the
    // mesh happens there.
    t.Init(a.get());
    EXPECT_FALSE(t.alive) << "the game folder has no field mesh";
    EXPECT_EQ(t.particleScript, -1);
    int running = 0, emitting = 0;
    for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
        if (e.IsAlive() && e.systemName == "Skill4RegenerationField") {
            ++running;
            // An emitter told to stop stays alive for the particles it has already made, so it is
            // counted as running but not as emitting.
            emitting += e.stopEmitting ? 0 : 1;
        }
    EXPECT_EQ(running, 1) << "its particles run their course";
    EXPECT_EQ(emitting, 0) << "but no new ones come";
}

TEST_F(EffectTypesTest, MeshTypesDrawTheirMeshAtTheirPlaceTurnAndFrame) {
    a->pX = 10 * 256;
    a->pY = 2 * 256;
    a->pZ = 20 * 256;
    a->angleY = 1000;
    // Works out to -3048 & 4095 = 1048; the mask brings the negative angle back into the range 0
    // to 4095.
    constexpr int kBack = (-1000 - 2048) & 4095; // the owner's heading turned round
    const struct Case {
        const char* what;
        // Each lambda makes its type, draws once and lets it go. The place and frame can be read
        // afterwards because Draw writes them into the model, which the type borrows and does not
        // delete.
        void (*draw)(smUNIT*, smMODEL*);
        smVEC3 at;
        int heading, frame;
    } cases[] = {
        {"spark shield",
         [](smUNIT* u, smMODEL* m) {
             TestSphere t(u, 10.0f);
             t.mesh = m;
             t.frameTicks = 480;
             t.Draw(0, 0, 0, 0, 0, 0);
         },
         {10 * 256, 2 * 256 + 10000, 20 * 256},
         0,
         480},
        {"regeneration field",
         [](smUNIT* u, smMODEL* m) {
             TestField t(u);
             t.mesh = m;
             t.frameTicks = 320;
             t.Draw(0, 0, 0, 0, 0, 0);
         },
         {10 * 256, 2 * 256 + 4000, 20 * 256},
         kBack,
         320},
        {"summon",
         [](smUNIT* u, smMODEL* m) {
             TestSummon t(u, m, SUMMON_MUSPEL);
             // Far from the owner's own place, so the check shows that a summon is drawn at its
             // own position while its heading still comes from the owner.
             t.position[0] = 100;
             t.position[1] = 200;
             t.position[2] = 300;
             t.frameTicks = 12800;
             t.Draw(0, 0, 0, 0, 0, 0);
         },
         {100, 200, 300},
         kBack,
         12800},
        {"phoenix shot",
         [](smUNIT*, smMODEL* m) {
             HoEffectType_PhoneixShot t;
             t.mesh = m;
             // A shot keeps its place in map units, so 10, 2 and 20 must reach the model
             // multiplied by 256.
             t.current[0] = 10;
             t.current[1] = 2;
             t.current[2] = 20;
             t.angles[1] = 2048;
             t.Draw(0, 0, 0, 0, 0, 0);
         },
         {10 * 256, 2 * 256, 20 * 256},
         2048,
         160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new model for each case, so no place, angle or frame written by the case before can
        // satisfy the checks.
        smMODEL model;
        model.Init();
        c.draw(a.get(), &model);
        EXPECT_EQ(model.position.x, c.at.x);
        EXPECT_EQ(model.position.y, c.at.y);
        EXPECT_EQ(model.position.z, c.at.z);
        EXPECT_EQ(model.angles.x, 0);
        EXPECT_EQ(model.angles.y, c.heading);
        EXPECT_EQ(model.angles.z, 0);
        EXPECT_EQ(model.currentFrame, c.frame);
    }
}

} // namespace
} // namespace scripted_test
