// The particle-script manager and its emitters: indices of starts, start delays, moving with and
// without the live particles, turning, hiding, reuse of ended emitters after 300 starts, clearing,
// and emitters of scripts that did not parse.
#include "particle_fixture.h"

#include <string>

namespace particle_test {
namespace {

// Starts, moves, stops and ends emitters through the free functions and looks at the state left in
// MainParticleScripts. A start returns an emitter index that the other functions take, and several
// requests, such as turns and stops, take effect in the next update, so tests step before checking
// them. Steps(n) runs n updates of 1/70 second. Indices grow with each start until 300 emitters
// exist, and after that ended ones are reused.
const std::string kAura = OneSequence("EmitRate = 70\nLifetime = 1\nNumParticles = 100");

class ParticleManagerTest : public ParticleFixture {};

TEST_F(ParticleManagerTest, TheSameScriptTwiceRunsTwoEmittersOfTheirOwn) {
    // The event time is drawn at random within 0 to 1, so two emitters sharing one parsed sequence
    // would show the same time.
    const std::string text = OneSequence("EmitRate = 70\nLifetime = 5\nAt Random(0, 1) Size = 2");
    const int a = Start(text), b = Start(text);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(MainParticleScripts.count, 2);
    EXPECT_NE(Sequence(a).events[0]->time, Sequence(b).events[0]->time) << "own random event times";
    Steps(10);
    // Ten updates emit nine particles at 70 per second, because the first update emits none.
    EXPECT_EQ(Sequence(a).emitted, 9);
    EXPECT_EQ(Sequence(b).emitted, 9);
    EXPECT_EQ(StartParticleScript("t", 0, 0, 0, 0.0f), 2) << "names compare without regard to case";
}

TEST_F(ParticleManagerTest, AnUnknownNameStartsNothingAndIsLoggedOnce) {
    EXPECT_EQ(StartParticleScript("Nowhere", 0, 0, 0, 0.0f), -1);
    EXPECT_EQ(StartParticleScript("Nowhere", 0, 0, 0, 0.0f), -1);
    EXPECT_EQ(StartParticleScript(nullptr, 0, 0, 0, 0.0f), -1);
    EXPECT_EQ(MainParticleScripts.count, 0);
    const std::vector<std::string> log = TakeLog();
    // Three refused starts leave two lines: the repeated name is not reported again, and the null
    // name has a line of its own.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "Particle script \"Nowhere\" is not loaded: nothing is shown");
}

TEST_F(ParticleManagerTest, ADelayedStartIsAliveButSilentUntilItsDelayHasPassed) {
    const int i = Start(kAura, "T", 0.5f);
    EXPECT_TRUE(IsParticleScriptAlive(i));
    // Half a second is 35 updates, so nothing may be out yet; five more are enough for emission to
    // begin.
    Steps(35);
    EXPECT_TRUE(IsParticleScriptAlive(i));
    EXPECT_EQ(Sequence(i).emitted, 0);
    Steps(5);
    EXPECT_GT(Sequence(i).emitted, 0);
}

TEST_F(ParticleManagerTest, MovingDragsTheLiveParticlesWhileSettingThePositionLeavesThem) {
    const int drag = Start(kAura), leave = Start(kAura);
    Steps(10);
    // Positions are passed in 1/256 of a map unit and stored in whole map units, so 256 * 40
    // becomes 40. Both calls store the same position and differ in the follow flag, which decides
    // whether particles already alive are taken along.
    MoveParticleScript(drag, 256.0f * 40, 0, 0);
    SetParticleScriptPos(leave, 256.0f * 40, 0, 0);
    EXPECT_EQ(Emitter(drag).follow, 1);
    EXPECT_EQ(Emitter(leave).follow, 0);
    EXPECT_EQ(Emitter(drag).position, (ParticleVec3{40, 0, 0}));
    Steps(1);
    for (HoNewParticle* p : Live(Sequence(drag)))
        EXPECT_EQ(p->origin[0], 40.0f);
    int behind = 0, ahead = 0;
    for (HoNewParticle* p : Live(Sequence(leave)))
        (p->origin[0] == 0.0f ? behind : ahead)++;
    // Nine came from the first ten updates and the eleventh adds one.
    EXPECT_EQ(behind, 9) << "the earlier particles stay where they were born";
    EXPECT_EQ(ahead, 1) << "the new one starts at the new place";
}

TEST_F(ParticleManagerTest, AttachTurnsEverySequenceAndAZeroTurnKeepsTheLast) {
    const int i = Start("ParticleSystem \"x\" 1 { EventSequence \"a\" { EmitRate = 1 } EventSequence \"b\" { "
                        "EmitRate = 1 } }");
    // 1024 is a quarter turn. It is handed down to the sequences by the update, hence the steps
    // before the checks.
    AttachParticleScript(i, 0, 1024, 0);
    Steps(2);
    EXPECT_EQ(Sequence(i, 0).rotation, (ParticleVec3{0, 1024, 0}));
    EXPECT_EQ(Sequence(i, 1).rotation, (ParticleVec3{0, 1024, 0}));
    // Three zeros count as "no new turn", so a turn cannot be undone by passing them.
    AttachParticleScript(i, 0, 0, 0);
    Steps(1);
    EXPECT_EQ(Sequence(i, 1).rotation, (ParticleVec3{0, 1024, 0}));
}

TEST_F(ParticleManagerTest, ShowingAndHidingSetsTheVisibleFlag) {
    const int i = Start(kAura);
    ShowParticleScript(i, 0);
    EXPECT_EQ(Emitter(i).IsVisible(), 0);
    ShowParticleScript(i, 1);
    EXPECT_EQ(Emitter(i).IsVisible(), 1);
}

TEST_F(ParticleManagerTest, IndicesThatNameNoRunningEmitterAreIgnored) {
    const int i = Start(OneSequence("EmitRate = 70\nLifetime = 0.1\nLoops = 1\nNumParticles = 1"));
    // These are below the range, just past the one started emitter, the last index that could
    // exist, the first that never can, and far beyond.
    for (int bad : {-1, 1, 299, 300, 100000}) {
        MoveParticleScript(bad, 1, 2, 3);
        SetParticleScriptPos(bad, 1, 2, 3);
        AttachParticleScript(bad, 1, 2, 3);
        StopParticleScript(bad);
        StopParticleEmit(bad);
        ShowParticleScript(bad, 0);
        EXPECT_FALSE(IsParticleScriptAlive(bad)) << bad;
    }
    // The one real emitter is checked for stray changes, since a bad index must not fall back on
    // it.
    EXPECT_EQ(Emitter(i).position, (ParticleVec3{0, 0, 0}));
    EXPECT_EQ(Emitter(i).visible, 1);
    EXPECT_EQ(Emitter(i).stopEmitting, 0);
    // A lifetime of 0.1 seconds is 7 updates, so 30 leave ample time for the particle to die and
    // the emitter to end.
    Steps(30);
    ASSERT_FALSE(IsParticleScriptAlive(i)) << "its one particle has died";
    MoveParticleScript(i, 256, 0, 0);
    ShowParticleScript(i, 0);
    EXPECT_EQ(Emitter(i).position, (ParticleVec3{0, 0, 0})) << "an ended emitter is left alone";
    EXPECT_EQ(Emitter(i).visible, 1);
}

TEST_F(ParticleManagerTest, After300StartsTheLowestEndedEmitterIsReused) {
    MainParticleScripts.store.AddScript(kAura.c_str(), "aura");
    for (int n = 0; n < PARTICLE_EMITTER_MAX; ++n)
        ASSERT_EQ(StartParticleScript("aura", 0, 0, 0, 0.0f), n);
    EXPECT_EQ(StartParticleScript("aura", 0, 0, 0, 0.0f), -1) << "all 300 run";
    EXPECT_EQ(MainParticleScripts.count, PARTICLE_EMITTER_MAX);
    // Number 7 was moved along, turned, hidden and stopped before it ended: its next script starts
    // as fresh as a new emitter.
    MoveParticleScript(7, 256.0f * 5, 0, 0);
    AttachParticleScript(7, 0, 1024, 0);
    ShowParticleScript(7, 0);
    // No update runs between this stop and the kill, so the request is still waiting when the
    // emitter ends. The next script must not inherit it.
    StopParticleScript(7);
    // Number 9 is ended before 7, which shows that the choice goes by index and not by the order
    // of ending.
    Emitter(9).Kill();
    Emitter(7).Kill();
    EXPECT_EQ(StartParticleScript("aura", 256, 512, 768, 0.25f), 7);
    EXPECT_TRUE(IsParticleScriptAlive(7));
    EXPECT_EQ(Emitter(7).position, (ParticleVec3{1, 2, 3}));
    EXPECT_EQ(Emitter(7).startDelay, 0.25f);
    EXPECT_EQ(Emitter(7).follow, 0);
    EXPECT_EQ(Emitter(7).rotation, (ParticleVec3{0, 0, 0}));
    EXPECT_EQ(Emitter(7).visible, 1);
    EXPECT_EQ(Emitter(7).stopEmitting, 0);
    EXPECT_EQ(Emitter(7).stopNowPending, 0);
    EXPECT_EQ(Emitter(7).stopNowDone, 0);
    EXPECT_EQ(Emitter(7).sequences.size(), 1u);
    EXPECT_EQ(Sequence(7).emitted, 0);
    EXPECT_EQ(StartParticleScript("aura", 0, 0, 0, 0.0f), 9);
    EXPECT_EQ(StartParticleScript("aura", 0, 0, 0, 0.0f), -1);
    // The vector's room for 300 is fixed, so growing it never reallocates and references to
    // running emitters stay valid.
    EXPECT_EQ(MainParticleScripts.emitters.capacity(), size_t(PARTICLE_EMITTER_MAX)) << "no emitter moved";
}

TEST_F(ParticleManagerTest, AStartRefusedBecauseAll300RunStillParsesTheScript) {
    MainParticleScripts.store.AddScript(kAura.c_str(), "aura");
    for (int n = 0; n < PARTICLE_EMITTER_MAX; ++n)
        ASSERT_EQ(StartParticleScript("aura", 0, 0, 0, 0.0f), n);
    MainParticleScripts.store.AddScript(OneSequence("EmitRate = \"fast\"").c_str(), "broken");
    // Empties the log, so that whatever is found after the next start came from that start.
    TakeLog();
    EXPECT_EQ(StartParticleScript("broken", 0, 0, 0, 0.0f), -1);
    EXPECT_EQ(MainParticleScripts.count, PARTICLE_EMITTER_MAX);
    // The script is parsed before a free emitter is looked for, so its errors are reported even
    // when nothing can run.
    EXPECT_FALSE(TakeLog().empty()) << "the parse reported the script's fault";
    EXPECT_EQ(StartParticleScript("nowhere", 0, 0, 0, 0.0f), -1);
}

TEST_F(ParticleManagerTest, AfterClearingTheNextStartIsIndexZero) {
    Start(kAura);
    Start(kAura);
    // Clearing drops the emitters themselves and the count with them, so indices handed out
    // earlier no longer name anything.
    ClearParticleScripts();
    EXPECT_EQ(MainParticleScripts.count, 0);
    EXPECT_FALSE(IsParticleScriptAlive(0));
    EXPECT_EQ(Start(kAura), 0);
}

TEST_F(ParticleManagerTest, ResettingTheEmittersEndsThemAll) {
    const int i = Start(kAura);
    Steps(5);
    // Resetting ends the emitters but keeps their places, unlike clearing. Index 0 stays used up,
    // and the next start gets 1.
    MainParticleScripts.ResetEmitters();
    EXPECT_FALSE(IsParticleScriptAlive(i));
    EXPECT_TRUE(Emitter(i).sequences.empty());
    EXPECT_EQ(Start(kAura), 1) << "fewer than 300 exist: a new one";
}

// One row of the table: a label shown when the check fails, and the script text to start.
struct BrokenCase {
    const char* what;
    std::string text;
};

class BrokenScriptTest : public ParticleFixture, public ::testing::WithParamInterface<BrokenCase> {};

// The caller gets a valid index even for a script that cannot run, and the emitter counts as alive
// until an update finds nothing usable in it. Its place is not taken again while fewer than 300
// exist, so the later starts get 1 and 2.
TEST_P(BrokenScriptTest, AnEmitterWithNoUsableSequenceEndsAtItsFirstUpdate) {
    const int i = Start(GetParam().text);
    ASSERT_EQ(i, 0) << "a start gets its emitter whatever the parse gave";
    EXPECT_TRUE(IsParticleScriptAlive(i));
    Steps(1);
    EXPECT_FALSE(IsParticleScriptAlive(i)) << GetParam().what;
    EXPECT_EQ(Start(kAura, "good"), 1);
    EXPECT_EQ(Start(GetParam().text), 2);
}

// In the second row, sequence "a" would run by itself, but the failure after it makes the whole
// script unusable. Tests are named by row number, since the labels contain spaces, which test
// names do not allow.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenScriptTest,
    ::testing::Values(
        BrokenCase{"a broken header", "ParticleSystem oops"},
        // A mend: left as it was, this emitter would stay alive until the next reload.
        BrokenCase{"a failure after a parsed sequence",
                   "ParticleSystem \"x\" 1 { EventSequence \"a\" { EmitRate = 70 Lifetime = 1 } Bogus }"},
        BrokenCase{"no sequences", "ParticleSystem \"x\" 1 { }"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::to_string(info.index); });

TEST_F(ParticleManagerTest, AStoppedContinuousAuraEndsThreeSecondsAfterTheNextUpdate) {
    // Particles living 100 seconds cannot die within the test, so the end seen below comes from
    // the stop alone.
    const int i = Start(OneSequence("EmitRate = 70\nLifetime = 100\nNumParticles = 200"));
    Steps(20);
    StopParticleScript(i);
    // The update turns the waiting stop into a done one, and the three seconds count from here.
    Steps(1);
    EXPECT_EQ(Emitter(i).stopNowDone, 1);
    EXPECT_EQ(Emitter(i).stopNowPending, 0);
    const int emitted = Sequence(i).emitted;
    // Three seconds are 210 updates. The emitter is checked at 205 and again at 215, on either
    // side of the limit, and emits nothing in the meantime.
    Steps(205);
    EXPECT_TRUE(IsParticleScriptAlive(i));
    EXPECT_EQ(Sequence(i).emitted, emitted);
    Steps(10);
    EXPECT_FALSE(IsParticleScriptAlive(i));
}

} // namespace
} // namespace particle_test
