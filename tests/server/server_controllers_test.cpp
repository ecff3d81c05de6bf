// The server's unit controllers stepped directly from tables of starting states: wanderers coming
// home, the stuck probe, potions, summoned monsters following their owner, targets given up, the
// life a multi-bar boss shows, and the portrait copy.
#include "base/process_globals.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "server/core/player_info.h"
#include "engine/stage.h"
#include "engine/stage_fixture.h"
#include "support/guards.h"
#include "server/world/server_controllers.h"
#include "units/unit.h"
#include "world/monster_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace server_controllers_test {

using testing_support::ScopedRandState;
using testing_support::ScopedValue;

// Indices into the motions of the test model, not state codes: SetMotionIndex takes these, while
// State() gives back the MOTION_STATE_ values. The two differ in name as well, since VANISH holds
// the warp state and IDLE the "sometimes" state. Slot 0 stays without a motion, which makes
// MOTION_COUNT 11 for ten motions.
enum : int { STAND = 1, WALK, RUN, ATTACK, DIE, EAT, HIT, SKILL, VANISH, IDLE, MOTION_COUNT };

// Positions hold 256 parts to a map unit, so this is 2560 in pY. The ground and the units both
// take it, which puts a new unit exactly on the floor.
constexpr int kHome = 10; // ground height, map units

// Builds the smallest model the controllers can run on: one motion for each state, with lengths
// chosen so that the tests can count steps to a motion's end.
std::unique_ptr<smMODELDEF> ControllerDef() {
    auto def = std::make_unique<smMODELDEF>();
    def->motionCount = MOTION_COUNT;
    // The order must match the enum of indices above, as the loop pairs them by position.
    const int states[MOTION_COUNT] = {0,
                                      MOTION_STATE_STAND,
                                      MOTION_STATE_WALK,
                                      MOTION_STATE_RUN,
                                      MOTION_STATE_ATTACK,
                                      MOTION_STATE_DIE,
                                      MOTION_STATE_EAT,
                                      MOTION_STATE_HIT,
                                      MOTION_STATE_SKILL,
                                      MOTION_STATE_WARP,
                                      MOTION_STATE_SOMETIMES};
    for (int i = 1; i < MOTION_COUNT; ++i) {
        def->motions[i].stateCode = states[i];
        // Starting each motion at its index times 100 keeps the frame ranges apart: the walk
        // covers 200 to 210 and the attack 400 to 440.
        def->motions[i].startFrame = i * 100;
        // 1600 ticks, five steps at 320; the attacks 6400, twenty steps.
        def->motions[i].endFrame = i * 100 + (i == ATTACK || i == SKILL ? 40 : 10);
        // The other motions run out, which lets a test see what the controller chooses at their
        // end.
        def->motions[i].repeat = i == WALK || i == RUN;
    }
    return def;
}

// Flat ground of 64-unit tiles at the home height over [-512, 512] map units.
std::unique_ptr<smSTAGE> Ground() {
    auto s = std::make_unique<smSTAGE>(8192, 8192);
    // Tiles of 64 units over 1024 units make 16 by 16 squares, room enough for the walks here that
    // need ground.
    constexpr int kTile = 64, kExtent = 512;
    for (int x0 = -kExtent; x0 < kExtent; x0 += kTile)
        for (int z0 = -kExtent; z0 < kExtent; z0 += kTile)
            stage_test::Flat(*s, x0 * 256, z0 * 256, (x0 + kTile) * 256, (z0 + kTile) * 256, kHome * 256);
    // Comes after the last tile, when the whole floor has been laid.
    stage_test::Finish(*s);
    return s;
}

// Each test gets its own model, stage and saved globals. Units hold plain pointers to the
// fixture's model and stage, which works because the units are locals of the test body and are
// gone before the fixture's members are destroyed.
class ServerControllerTest : public ::testing::Test {
  protected:
    // The sine and cosine tables are filled first, before any test asks for a heading or lets a
    // unit walk along one.
    void SetUp() override {
        InitSinCosTables();
        def_ = ControllerDef();
        model_ = std::make_unique<smMODEL>();
        stage_ = Ground();
    }

    // A monster of the kind standing at (x, z) map units, home at the origin.
    std::unique_ptr<smUNIT> Unit(int controller, int x = 0, int z = 0) {
        auto u = std::make_unique<smUNIT>();
        u->primaryDef = def_.get();
        u->bodyModel = model_.get();
        u->inUse = 1;
        // All units share this number unless a test gives one its own, as the ring record test
        // does to tell the target from the unit itself.
        u->serverId = 77;
        // Selects the behaviour that Main() runs; the rest of the setup is the same for all the
        // kinds.
        u->controller = controller;
        u->ownStage = stage_.get();
        u->height = 32 * 256;
        u->smCharInfo.kind = UNIT_KIND_MONSTER;
        u->smCharInfo.monsterCode = 0x1000;
        // With a maximum of 100, the life values in the case tables read directly as percentages.
        u->smCharInfo.life = u->smCharInfo.lifeMax = 100;
        // Equal minimum and maximum leave no spread in the damage, so a hit can be predicted
        // exactly.
        u->smCharInfo.attackMin = u->smCharInfo.attackMax = 10;
        u->pX = x * 256;
        u->pY = kHome * 256;
        u->pZ = z * 256;
        u->floorHeight = u->pY;
        // Kept as a square, to compare with a squared distance: a unit 200 units from home has
        // 40000 against 10000 and counts as outside.
        u->wanderRadius2 = 100 * 100;
        // Last, because the index refers to the motions of primaryDef, which must be set by then.
        u->SetMotionIndex(STAND, 0);
        return u;
    }

    // Distance over the ground in map units, by default from home; height is left out.
    static double Away(const smUNIT* u, int x = 0, int z = 0) {
        return std::hypot((u->pX - x * 256) / 256.0, (u->pZ - z * 256) / 256.0);
    }
    // Zero stands for "no motion", so a comparison fails cleanly where a null motion would
    // otherwise be read.
    static int State(const smUNIT* u) { return u->motion ? u->motion->stateCode : 0; }

    // A fixed seed gives the controllers the same random draws on every run.
    ScopedRandState rand_{12345};
    // The clock stands still at 100000 unless a test moves it, so times derived from it can be
    // compared exactly.
    ScopedValue<uint32_t> clock_{GameClock, 100000u};
    // Saved without a new value: the boss test makes the controller write this global, and the
    // change must not reach later tests.
    ScopedValue<uint32_t> bossAlive_{BossAliveTime};
    std::unique_ptr<smMODELDEF> def_;
    std::unique_ptr<smMODEL> model_;
    std::unique_ptr<smSTAGE> stage_;
};

TEST_F(ServerControllerTest, AWandererOutsideItsRadiusWalksBackInside) {
    for (int kind : {UNIT_CONTROL_WANDERER, UNIT_CONTROL_WANDERER_IDLE, UNIT_CONTROL_RETURNING,
                     UNIT_CONTROL_SERVER_MONSTER}) {
        SCOPED_TRACE(kind);
        auto u = Unit(kind, 200, 0);
        u->angleY = smHeadingTo(0, 0, 1, 0); // facing away from home
        u->SetMotionIndex(WALK, 0);
        // Minus one means not yet inside; the first step that ends within the radius replaces it
        // and ends the loop.
        int inside = -1;
        // The limit is generous. At the 4 units a step that the speed test measures for a server
        // monster, the way from 200 to under 100 takes about 26 steps besides the turn, so running
        // out of 400 means the unit is not coming home.
        for (int step = 0; step < 400 && inside < 0; ++step) {
            ASSERT_EQ(u->Main(), 1);
            if (Away(u.get()) < 100) inside = step;
        }
        EXPECT_GE(inside, 0) << "still " << Away(u.get()) << " away";
    }
}

// A seed whose first draw idles a wanderer at the end of its stand (bits 2 and 3 both clear), or
// one whose first draw sends it walking (both set); the draw's other low bits are the opposite,
// so a test of any other bits gives the other choice.
unsigned SeedForStandChoice(bool idle) {
    // Holds the generator's state during the search, which reseeds it over and over.
    ScopedRandState keep;
    const int wanted = idle ? 0x3 : 0xC;
    // Without an upper bound: one pattern of four bits is wanted, so about one seed in sixteen
    // fits and the search is short.
    for (unsigned seed = 1;; ++seed) {
        win_srand(seed);
        if ((win_rand() & 0xF) == wanted) return seed;
    }
}

TEST_F(ServerControllerTest, AtTheEndOfAStandAWandererIdlesOneTimeInFourElseWalksOff) {
    struct Case {
        int kind;
        bool idleDraw;
        int state; // after the stand
    } const cases[] = {
        {UNIT_CONTROL_WANDERER, true, MOTION_STATE_SOMETIMES},
        {UNIT_CONTROL_WANDERER, false, MOTION_STATE_WALK},
        {UNIT_CONTROL_WANDERER_IDLE, true, 1},
        {UNIT_CONTROL_WANDERER_IDLE, false, MOTION_STATE_WALK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.idleDraw);
        // The quiet wanderer's idle variant is the motion of state 1.
        def_->motions[IDLE].stateCode = c.kind == UNIT_CONTROL_WANDERER ? MOTION_STATE_SOMETIMES : 1;
        auto u = Unit(c.kind);
        // Four steps of 320 make 1280 of the stand's 1600 ticks, so the unit still stands. Seeding
        // only now makes the draw at the end of the stand, on the fifth step, the first of the new
        // seed, whatever the earlier steps drew.
        for (int i = 0; i < 4; ++i)
            u->Main();
        ASSERT_EQ(State(u.get()), MOTION_STATE_STAND);
        win_srand(SeedForStandChoice(c.idleDraw));
        u->Main();
        EXPECT_EQ(State(u.get()), c.state);
    }
}

// The walk motion repeats, yet a wanderer's walk ends in a stand, from which it chooses again.
TEST_F(ServerControllerTest, AWanderersRepeatingWalkEndsInAStand) {
    // If the motion did not repeat, it would end by itself and the test would prove nothing.
    ASSERT_TRUE(def_->motions[WALK].repeat);
    for (int kind : {UNIT_CONTROL_WANDERER, UNIT_CONTROL_WANDERER_IDLE}) {
        SCOPED_TRACE(kind);
        auto u = Unit(kind);
        u->SetMotionIndex(WALK, 0);
        for (int step = 0; step < 4; ++step) {
            u->Main();
            ASSERT_EQ(State(u.get()), MOTION_STATE_WALK) << step;
        }
        u->Main(); // the walk's fifth step reaches its end
        EXPECT_EQ(State(u.get()), MOTION_STATE_STAND);
    }
}

// The factor is in 256ths: 384 turns 320 ticks into 480 and 4 units into 6. A factor of 0 counts
// as 128, half speed, and not as a standstill. With no steps left the factor is ignored, while a
// negative step count still applies it.
TEST_F(ServerControllerTest, ASpeedStatusScalesTheMonstersWalkAndFrameAdvance) {
    struct Case {
        int steps, factor; // the speed status
        int advance;       // frame ticks of a step
        double walked;     // units of a step
    } const cases[] = {
        {0, 128, 320, 4}, {5, 128, 160, 2}, {5, 0, 160, 2}, {5, 384, 480, 6}, {-5, 64, 80, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps * 1000 + c.factor);
        auto u = Unit(UNIT_CONTROL_SERVER_MONSTER);
        u->speedStatusSteps = c.steps;
        u->speedStatusFactor = c.factor;
        const int before = u->frame;
        u->Main();
        EXPECT_EQ(u->frame - before, c.advance);
        // A second unit, because the first one stands: the frame advance is read from a stand and
        // the distance from a walk.
        auto w = Unit(UNIT_CONTROL_SERVER_MONSTER);
        w->angleY = smHeadingTo(0, 0, 1, 0);
        w->SetMotionIndex(WALK, 0);
        w->speedStatusSteps = c.steps;
        w->speedStatusFactor = c.factor;
        w->Main();
        // The small tolerance takes up the rounding of fixed-point positions.
        EXPECT_NEAR(Away(w.get()), c.walked, 0.01);
    }
}

// The cases sit on both sides of each limit. 0x1330 goes below 30 percent; 0x2170 does too, or
// with a rage above 80; 0x1970 goes below 20 and ignores rage; 0x1000 stays even at 5 percent with
// a rage of 100.
TEST_F(ServerControllerTest, SomeMonstersVanishWhenLowOrRaging) {
    struct Case {
        int code;
        int life; // of 100
        int rage;
        bool vanishes;
    } const cases[] = {
        {0x1330, 29, 0, true},  {0x1330, 30, 0, false},  {0x2170, 29, 0, true},
        {0x2170, 90, 81, true}, {0x2170, 90, 80, false}, {0x1970, 19, 0, true},
        {0x1970, 20, 0, false}, {0x1970, 90, 81, false}, {0x1000, 5, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 1000 + c.life);
        auto u = Unit(UNIT_CONTROL_SERVER_MONSTER);
        u->smCharInfo.monsterCode = c.code;
        u->smCharInfo.life = static_cast<int16_t>(c.life);
        u->rageCounter[0] = c.rage;
        u->Main();
        EXPECT_EQ(State(u.get()) == MOTION_STATE_WARP, c.vanishes);
    }
}

// A probe that finds less than 32 units of movement, with four probes before it, turns the
// monster: 31 turns it and 32 does not. The last case has not moved either, but is only at its
// fourth probe.
TEST_F(ServerControllerTest, AMonsterThatHardlyMovedInFiveProbesTurnsHome) {
    struct Case {
        int moved;  // units since the last probe
        int probes; // before this one
        bool turns;
    };
    const Case cases[] = {{0, 4, true}, {31, 4, true}, {32, 4, false}, {0, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        auto u = Unit(UNIT_CONTROL_SERVER_MONSTER, 50, 0);
        // Keeps the distance to the last probe position exactly at the case's value while the
        // steps run.
        u->notMoving = 1; // stays where it is
        u->SetMotionIndex(WALK, 0);
        // A start value that tells the outcomes apart: a turn sets it to 10, an ordinary probe
        // counts it down to 2.
        u->holdCounter = 3;
        u->probeCount = c.probes;
        u->probeX = u->pX - c.moved * 256;
        u->probeZ = u->pZ;
        // Five steps of 320 finish the 1600 ticks of the walk, and in them exactly one probe takes
        // place.
        for (int i = 0; i < 5; ++i)
            u->Main();
        if (c.turns) {
            EXPECT_EQ(u->holdCounter, 10);
            EXPECT_EQ(State(u.get()), MOTION_STATE_RUN);
            const int home = smHeadingTo(u->pX, u->pZ, 0, 0);
            // The shorter way round a circle of 4096. With a heading of 100 and home at 4000 the
            // masked difference is 196; the other way round it is 3900, and 4096 less 3900 gives
            // 196 again. Up to 512, an eighth of the circle, is accepted, so the run need not
            // point straight home.
            const int off = ((u->angleY - home) & ANGLE_MASK) < 2048
                                ? (u->angleY - home) & ANGLE_MASK
                                : 4096 - ((u->angleY - home) & ANGLE_MASK);
            EXPECT_LE(off, 512);
        } else {
            EXPECT_EQ(u->holdCounter, 2);
        }
        EXPECT_EQ(u->probeCount, c.probes + 1);
    }
}

// The potion is taken off the count when the drinking starts, but the life comes at the end of the
// motion. 0x2030 skips the motion: at 20 of 100 it gains 25 in the same step and goes on standing.
TEST_F(ServerControllerTest, BelowThirtyPercentAMonsterDrinksAPotion) {
    struct Case {
        int code;
        int life; // of 100
        int potions;
        int state;     // after the step
        int lifeAfter; // after the step
        int potionsLeft;
    };
    const Case cases[] = {
        {0x1000, 29, 2, MOTION_STATE_EAT, 29, 1},
        {0x1000, 30, 2, MOTION_STATE_STAND, 30, 2},
        {0x1000, 10, 0, MOTION_STATE_STAND, 10, 0},
        {0x2030, 20, 1, MOTION_STATE_STAND, 45, 0}, // heals a quarter at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 1000 + c.life);
        auto u = Unit(UNIT_CONTROL_SERVER_MONSTER);
        u->smCharInfo.monsterCode = c.code;
        u->smCharInfo.life = static_cast<int16_t>(c.life);
        u->monsterInfo.potionCount = c.potions;
        u->Main();
        EXPECT_EQ(State(u.get()), c.state);
        EXPECT_EQ(u->smCharInfo.life, c.lifeAfter);
        EXPECT_EQ(u->monsterInfo.potionCount, c.potionsLeft);
        if (c.state != MOTION_STATE_EAT) continue;
        // The eat motion's end heals half the maximum.
        for (int i = 0; i < 5; ++i)
            u->Main();
        // 29 and half of 100; the one case that eats is the one that gets this far.
        EXPECT_EQ(u->smCharInfo.life, 79);
    }
}

TEST_F(ServerControllerTest, ASummonedMonsterFollowsItsOwner) {
    auto owner = std::make_unique<rsPLAYINFO>();
    std::memset(static_cast<void*>(owner.get()), 0, sizeof *owner);
    // Only tells that the owner is connected. It points at the record itself to be something other
    // than null, and the case without an owner clears it.
    owner->lpsmSock = reinterpret_cast<smCONNECTION*>(owner.get()); // present, never written to
    owner->dwSerial = 5;
    owner->y = kHome * 256;
    struct Case {
        int ownerX; // map units from the monster at the origin
        bool present;
        bool withTarget;
        const char* what;
    };
    const Case cases[] = {
        {100, true, false, "near enough: it stays"},
        {200, true, false, "150 or more without a target monster: it walks"},
        {200, true, true, "below 300 with a target monster: it stays"},
        {400, true, true, "300 or more: it walks"},
        {501, true, false, "beyond 500: it jumps"},
        {100, false, false, "its owner gone: it dies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto u = Unit(UNIT_CONTROL_SERVER_MONSTER);
        u->wanderRadius2 = 0;
        u->summoner = owner.get();
        owner->x = c.ownerX * 256;
        owner->z = 0;
        owner->lpsmSock = c.present ? reinterpret_cast<smCONNECTION*>(owner.get()) : nullptr;
        // On the far side from the owner, so chasing the target and following the owner lead in
        // opposite directions. It lies within the distance at which a target is still kept, which
        // the next test shows to reach at least 1800.
        auto target = Unit(UNIT_CONTROL_SERVER_MONSTER, -1500, 0); // far off, but not beyond reach
        if (c.withTarget) u->targetUnit = target.get();
        u->Main();
        if (!c.present) {
            EXPECT_EQ(u->smCharInfo.life, 0);
            EXPECT_EQ(State(u.get()), MOTION_STATE_DIE);
            continue;
        }
        // The jump lands on the owner's exact position within a single step, so the raw
        // coordinates are compared.
        if (c.ownerX > 500) {
            EXPECT_EQ(u->pX, owner->x);
            continue;
        }
        // A target doubles the leash: with the owner 200 units away the monster follows when it
        // has no target, and leaves the owner alone when it has one.
        const bool walks = c.ownerX >= (c.withTarget ? 300 : 150);
        // A target monster, chased after, turns it its own way.
        if (walks) {
            EXPECT_EQ(State(u.get()), MOTION_STATE_WALK);
            if (!c.withTarget) {
                EXPECT_EQ(u->angleY, smHeadingTo(u->pX, u->pZ, owner->x, owner->z));
            }
        } else if (!c.withTarget) {
            EXPECT_EQ(State(u.get()), MOTION_STATE_STAND);
        }
    }
}

// The limit depends on the monster: 0x1000 still keeps a target at 1800 units and drops it at
// 1820, while 0x1680 keeps one at 100 and drops it at 121.
TEST_F(ServerControllerTest, ATargetTooFarAwayIsGivenUp) {
    struct Case {
        int code;
        int distance; // map units
        bool kept;
    };
    const Case cases[] = {{0x1000, 1000, true},
                          {0x1000, 1800, true},
                          {0x1000, 1820, false},
                          {0x1680, 100, true},
                          {0x1680, 121, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        auto u = Unit(UNIT_CONTROL_SERVER_MONSTER);
        u->wanderRadius2 = 0;
        u->smCharInfo.monsterCode = c.code;
        auto target = Unit(UNIT_CONTROL_SERVER_MONSTER, c.distance, 0);
        u->targetUnit = target.get();
        u->Main();
        EXPECT_EQ(u->targetUnit, c.kept ? target.get() : nullptr);
        if (c.kept) {
            EXPECT_EQ(State(u.get()), MOTION_STATE_WALK); // goes after it
        }
    }
}

// At 10 percent absorbed, 30 loses 3 and the target goes from 100 to 73. A hit that is absorbed
// entirely still puts the target into its hit motion and makes it turn on the attacker.
TEST_F(ServerControllerTest, AMonsterInReachOfItsTargetAttacksAndHitsAtStep40) {
    struct Case {
        int code;
        int absorb; // of the target, percent
        int life;   // the target's after the hit
    };
    const Case cases[] = {{0x1000, 10, 73},   // 30 less its 10 %
                          {0x1000, 100, 100}, // all of it absorbed
                          {0x1830, 50, 0},    // this one kills whatever is absorbed
                          {0x1830, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.absorb);
        auto u = Unit(UNIT_CONTROL_SERVER_MONSTER);
        u->smCharInfo.monsterCode = c.code;
        u->smCharInfo.attackMin = u->smCharInfo.attackMax = 30;
        auto target = Unit(UNIT_CONTROL_SERVER_MONSTER, 50, 0);
        target->smCharInfo.absorb = c.absorb;
        u->targetUnit = target.get();
        // At 100 the roll for a hit cannot miss, which leaves the damage as the only thing tested.
        ScopedValue<int> chance{MonsterHitChance, 100};
        u->Main();
        ASSERT_EQ(State(u.get()), MOTION_STATE_ATTACK);
        // The first call only starts the attack. Nine more steps must leave the life alone; the
        // tenth brings the motion to 3200 ticks, half of its 6400, where the blow falls.
        for (int steps = 1; steps < 10; ++steps) {
            u->Main();
            ASSERT_EQ(target->smCharInfo.life, 100) << steps;
        }
        u->Main(); // the hit at motion step 40: the tenth step of the attack
        EXPECT_EQ(target->smCharInfo.life, c.life);
        EXPECT_EQ(target->targetUnit, u.get()); // it fights back
        EXPECT_EQ(State(target.get()), c.life > 0 ? MOTION_STATE_HIT : MOTION_STATE_DIE);
    }
}

// One unit goes through all the cases, so the bars carry over and the order matters. 110 of 1000
// leaves the three bars alone; 109 costs one and fills the life to 1000; 50 costs the next. A life
// of 0 is not refilled, although a bar is left.
TEST_F(ServerControllerTest, AMultiBarBossUsesABarAndRefills) {
    auto u = Unit(UNIT_CONTROL_SERVER_MONSTER);
    u->smCharInfo.monsterCode = 0x1830;
    u->smCharInfo.lifeMax = 1000;
    u->lifeBars = 3;
    struct Case {
        int life;
        int barsAfter;
        int lifeAfter;
    };
    const Case cases[] = {{110, 3, 110}, {109, 2, 1000}, {50, 1, 1000}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        u->smCharInfo.life = static_cast<int16_t>(c.life);
        // Puts the boss back into a stand, so that no motion left from the previous case affects
        // this one.
        u->SetMotionIndex(STAND, 0);
        u->Main();
        EXPECT_EQ(u->lifeBars, c.barsAfter);
        EXPECT_EQ(u->smCharInfo.life, c.lifeAfter);
    }
}

// Each spare bar counts as 100 and the current one as its percentage: 2 bars with 500 of 1000 show
// 250 out of 300. A percentage that rounds down to 0 shows as 1 while any life is left, hence 201
// for a life of 1, but 200 for a life of 0.
TEST_F(ServerControllerTest, TheLifeAMultiBarBossShows) {
    struct Case {
        int bars, life, lifeMax;
        int shown, maximum;
    };
    const Case cases[] = {
        {2, 500, 1000, 250, 300}, {2, 1, 1000, 201, 300}, {0, 1000, 1000, 100, 100},
        {2, 0, 1000, 200, 300},   {3, 50, 0, 301, 400}, // no maximum: no percentage, never a division by it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        auto u = Unit(UNIT_CONTROL_SERVER_MONSTER);
        u->lifeBars = c.bars;
        u->smCharInfo.life = static_cast<int16_t>(c.life);
        u->smCharInfo.lifeMax = static_cast<int16_t>(c.lifeMax);
        int maximum = 0;
        EXPECT_EQ(GetMultiBarLife(u.get(), &maximum), c.shown);
        EXPECT_EQ(maximum, c.maximum);
    }
}

// One step of 0x1600 sets the time to 105000 with the clock held at 100000.
TEST_F(ServerControllerTest, TheBigBossKeepsItsAliveTimeAndAVanishRemovesTheUnit) {
    auto boss = Unit(UNIT_CONTROL_SERVER_MONSTER);
    boss->smCharInfo.monsterCode = 0x1600;
    boss->Main();
    EXPECT_EQ(BossAliveTime, GameClock + 5000);
    auto u = Unit(UNIT_CONTROL_SERVER_MONSTER);
    u->SetMotionIndex(VANISH, 0);
    // The vanish motion lasts five steps, so ten are ample. The loop stops as soon as the unit is
    // released and does not step it again.
    for (int i = 0; i < 10 && u->inUse; ++i)
        u->Main();
    EXPECT_EQ(u->inUse, 0);
}

// The portrait advances 80 ticks a step, a quarter of a monster's 320, so the same motion takes
// four times as many steps. The cap of 100 ends the loop if the motion does not.
TEST_F(ServerControllerTest, APortraitCopyPlaysItsMotionThenStands) {
    auto u = Unit(UNIT_CONTROL_PORTRAIT);
    u->SetMotionIndex(EAT, 0);
    int steps = 0;
    while (State(u.get()) == MOTION_STATE_EAT && steps < 100) {
        u->Main();
        ++steps;
    }
    EXPECT_EQ(steps, 20); // 1600 ticks at 80
    EXPECT_EQ(State(u.get()), MOTION_STATE_STAND);
}

TEST_F(ServerControllerTest, TheServerRingRecordNamesTheTarget) {
    auto u = Unit(UNIT_CONTROL_SERVER_MONSTER);
    auto target = Unit(UNIT_CONTROL_SERVER_MONSTER, 500, 0);
    target->serverId = 4242;
    u->targetUnit = target.get();
    u->RecordRingEntryServer();
    // The index is read after the call, so this is the entry just written. 4242 can only come from
    // the target, since the unit's own number is 77; without a target the next entry holds 0 and
    // not the old number.
    EXPECT_EQ(u->ring[u->ringIndex].targetId, 4242u);
    u->targetUnit = nullptr;
    u->RecordRingEntryServer();
    EXPECT_EQ(u->ring[u->ringIndex].targetId, 0u);
    // The three values land in savedTarget in order, the third at index 2, and a second call
    // overwrites the first, zeros included.
    u->SetActionValues(1, 2, 3);
    EXPECT_EQ(u->savedTarget[2], 3);
    u->SetActionValues(0, 0, 0);
    EXPECT_EQ(u->savedTarget[0], 0);
}

} // namespace server_controllers_test
