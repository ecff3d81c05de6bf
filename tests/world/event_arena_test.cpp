// The event arena: the team order, the score board as the device draws it, the round's end with
// its warps and animations, the announcements and the per-step countdowns.
#include "world/event_arena.h"

#include "../platform/d3d9_fixture.h"

#include "base/process_globals.h"
#include "base/settings.h"
#include "clan/clan_windows.h"
#include "engine/camera_state.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "engine/font_image_text.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/warp_links.h"
#include "world/world_services.h"

#include "support/guards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// Factor from whole units to the fine units of pX and pZ; heights are not multiplied by it.
constexpr int U = 256;

// The order array holds team indices, best score first. For {-5, 7, -1, 7} teams 1 and 3 tie at 7
// and stay in index order, then come team 2 with -1 and team 0 with -5.
TEST(EventArenaTest, TeamsSortByScoreKeepingTiesInOrder) {
    ScopedBytes<sEVENT_ARENA_STATE> state{EventArenaState};
    ScopedBytes<decltype(EventTeamOrder)> order{EventTeamOrder};
    struct Case {
        int32_t scores[EVENT_TEAMS];
        int32_t order[EVENT_TEAMS];
    } cases[] = {
        {{5, 9, 9, 1}, {1, 2, 0, 3}},
        {{0, 0, 0, 0}, {0, 1, 2, 3}},
        {{1, 2, 3, 4}, {3, 2, 1, 0}},
        {{-5, 7, -1, 7}, {1, 3, 2, 0}},
    };
    // The order array is not reset between cases. The all-zero row comes after an order of 1, 2,
    // 0, 3 and still expects 0, 1, 2, 3, so ties must follow the team index and not the previous
    // order.
    for (const Case& c : cases) {
        for (int i = 0; i < EVENT_TEAMS; ++i)
            EventArenaState.teamScores[i] = c.scores[i];
        SortEventTeams();
        for (int i = 0; i < EVENT_TEAMS; ++i)
            EXPECT_EQ(EventTeamOrder[i], c.order[i]) << c.scores[0] << " " << i;
    }
}

// Rounds 1 and 4 give state 4 with substate 2, rounds 5 and 6 give 2 with 1. Outside 1 to 6 the
// function returns 0 and leaves the result untouched.
TEST(EventArenaTest, RoundsOneToSixHaveAResult) {
    ScopedBytes<sEVENT_ARENA_STATE> state{EventArenaState};
    ScopedBytes<sEVENT_RESULT> result{EventResult};
    struct Case {
        int round, has, state, subState;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 4, 2}, {4, 1, 4, 2}, {5, 1, 2, 1},
                 {6, 1, 2, 1}, {7, 0, 0, 0}, {-3, 0, 0, 0}};
    for (const Case& c : cases) {
        // Cleared for each case, so that the zeros expected for a round without a result cannot be
        // left over from the case before.
        EventResult = {};
        EventArenaState.round = c.round;
        EXPECT_EQ(MakeEventResult(), c.has) << c.round;
        EXPECT_EQ(EventResult.state, c.state) << c.round;
        EXPECT_EQ(EventResult.subState, c.subState) << c.round;
    }
}

// The state, the player in the arena, the overlay's animations (every number a two-key track) and
// the sound switch, all put back after the test.
class EventArenaRunTest : public ::testing::Test {
  protected:
    // The guards below are members, so they have saved the globals before this runs and it may
    // overwrite them freely.
    void SetUp() override {
        std::memset(&EventArenaState, 0, sizeof EventArenaState);
        std::memset(&EventAnnounceAnim, 0, sizeof EventAnnounceAnim);
        std::memset(&EventSecondAnim, 0, sizeof EventSecondAnim);
        std::memset(ZezovuroSprites, 0, sizeof ZezovuroSprites);
        std::memset(ZezovuroAnimDefs, 0, sizeof ZezovuroAnimDefs);
        ClearZezovuroAnims();
        // One moving sprite, used by every animation.
        ZezovuroSprites[0].kind = 1;
        ZezovuroSprites[0].keyCount = 2;
        ZezovuroSprites[0].duration[0] = 1000;
        ZezovuroSprites[0].duration[1] = 1000;
        for (int n = 1; n < ZEZOVURO_ANIMS; ++n)
            ZezovuroAnimDefs[n].trackCount = 1;
        EventResult = {};
        // With a zero castle state the cheer for the castle's owners cannot mix into the tests of
        // the round.
        SiegeWindow::castle = {};
        SettingsWindow::Options[SET_SOUND].applied = 1;

        def = std::make_unique<smMODELDEF>();
        // Entry 0 of the motions stays empty; the two real motions are 1 and 2, with frames 100 to
        // 130 and 200 to 230.
        def->motionCount = 3;
        def->motions[1].stateCode = MOTION_STATE_STAND;
        def->motions[2].stateCode = MOTION_STATE_DIE;
        for (int i = 1; i < 3; ++i) {
            def->motions[i].startFrame = i * 100;
            def->motions[i].endFrame = i * 100 + 30;
        }
        player = std::make_unique<smUNIT>();
        // The unit only borrows the definition and the model. Both are declared before it in the
        // fixture, so they are destroyed after it.
        player->primaryDef = def.get();
        player->bodyModel = &model;
        player->inUse = 1;
        PlaceIn(true);
        PlayerUnit = player.get();
    }

    // Both places share height and z; only x differs. 20000 lies inside the box numbered 80 and
    // 10000 lies left of its side at 18516.
    void PlaceIn(bool arena) {
        player->pX = (arena ? 20000 : 10000) * U;
        player->pY = 2000;
        player->pZ = 3000 * U;
    }
    // The animation numbers that run, with the parameter of their first track.
    static std::map<int, int> Running() {
        std::map<int, int> running;
        // Number 0 marks an entry that is not running, which is why the loop and the definitions
        // start at 1.
        for (int n = 1; n < ZEZOVURO_ANIMS; ++n)
            if (ZezovuroAnims[n].number) running[n] = ZezovuroAnims[n].track[0]->parameter;
        return running;
    }
    // Both counters are unsigned and only reduced to a slot when the ring is indexed, so their
    // difference is the number of lines not yet read.
    static int Waiting() { return static_cast<int>(AnnounceWrite - AnnounceRead); }
    // The slot before the write counter; it means something only once a line has been queued.
    static int LastWaiting() { return AnnounceRing[(AnnounceWrite - 1) % ANNOUNCE_RING_SIZE]; }

    ScopedBytes<sEVENT_ARENA_STATE> state{EventArenaState};
    ScopedBytes<sEVENT_RESULT> result{EventResult};
    ScopedBytes<decltype(EventTeamOrder)> order{EventTeamOrder};
    ScopedBytes<ZezovuroAnim> anim1{EventAnnounceAnim}, anim2{EventSecondAnim};
    ScopedBytes<decltype(ZezovuroSprites)> sprites{ZezovuroSprites};
    ScopedBytes<decltype(ZezovuroAnimDefs)> defs{ZezovuroAnimDefs};
    ScopedBytes<decltype(ZezovuroTracks)> tracks{ZezovuroTracks};
    ScopedBytes<decltype(ZezovuroAnims)> anims{ZezovuroAnims};
    ScopedValue<int> loaded{ZezovuroDataLoaded, 1};
    ScopedBytes<CastleSiegeStatus> castle{SiegeWindow::castle};
    ScopedBytes<decltype(SettingsWindow::Options)> options{SettingsWindow::Options};
    ScopedBytes<decltype(AnnounceRing)> ring{AnnounceRing};
    ScopedValue<uint32_t> ringWrite{AnnounceWrite}, ringRead{AnnounceRead};
    // A fixed clock that is not 0, because a time of 0 in the arena state stands for "not set".
    ScopedValue<DWORD> clock{GameClock, 100000};
    ScopedValue<smUNIT*> own{PlayerUnit};
    // Fields 9 and 30 are not loaded: a warp only places the player.
    ScopedValue<char> field9{FieldTable[9].szStageFile[0], '\0'},
        field30{FieldTable[30].szStageFile[0], '\0'};
    ScopedBytes<sWARP_LOG> warps{WarpLog};
    ScopedBytes<smVEC3> camera{EasedCameraPoint}, cameraTarget{EasedCameraTarget};
    ScopedBytes<sPORTRAIT_STATE> portrait{PortraitState};
    std::unique_ptr<smMODELDEF> def;
    smMODEL model;
    std::unique_ptr<smUNIT> player;
};

// One step is run at the moment the round ends. The target picks the saved point, a point of the
// arena table or no warp at all; being outside the arena, lying dead or naming an unknown point
// also prevents the warp, but the rest of the round's end still happens.
TEST_F(EventArenaRunTest, TheRoundEndsWithTheWarpItsReturnTargetNames) {
    struct Case {
        const char* what;
        int returnTarget;
        bool inArena, dead;
        int warpedField; // WarpToField, -1 none
        int arenaPoint;  // the point warped to, -1 none
    } cases[] = {
        {"saved point", EVENT_RETURN_SAVED_POINT, true, false, 9, -1},
        {"no warp", EVENT_RETURN_NONE, true, false, -1, -1},
        {"arena point 0", 0, true, false, -1, 0},
        {"arena point 2", 2, true, false, -1, 2},
        {"outside the arena", 0, false, false, -1, -1},
        {"lying dead", 1, true, true, -1, -1},
        {"a point the table does not have", 99, true, false, -1, -1},
        {"a negative target", -7, true, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WarpLog = {};
        PlaceIn(c.inArena);
        // Kept from before the step, to show that a case without a warp leaves the player where he
        // was.
        const int x = player->pX, z = player->pZ;
        player->SetMotion(c.dead ? MOTION_STATE_DIE : MOTION_STATE_STAND);
        // A cheer is left waiting as it would be during the round, so the check for 0 below proves
        // that the end removes it.
        player->queuedMotionState = MOTION_STATE_CHEER;
        StartZezovuroAnim(15, &EventSecondAnim, 0);
        // An end equal to the clock already counts as reached.
        EventArenaState.roundEnd = GameClock;
        EventArenaState.returnTarget = c.returnTarget;
        // This kind has to arrive in announceKind, but only when the player is moved to an arena
        // point.
        EventArenaState.resultKind = 6;
        EventArenaState.announceCountdown = 0;
        EXPECT_EQ(RunEventArena(), 1);

        EXPECT_EQ(EventArenaState.roundEnd, 0u);
        EXPECT_EQ(player->queuedMotionState, 0);
        ASSERT_NE(player->motion, nullptr);
        // The dead player is expected to stand as well: death stops the warp, not the change of
        // motion.
        EXPECT_EQ(player->motion->stateCode, MOTION_STATE_STAND);
        // Only the saved point goes through a field warp. An arena point moves the player inside
        // the field and leaves the log empty.
        EXPECT_EQ(WarpLog.warps, c.warpedField >= 0 ? 1 : 0);
        if (c.warpedField >= 0) {
            EXPECT_EQ(WarpLog.lastField, c.warpedField);
        }
        if (c.arenaPoint >= 0) {
            EXPECT_EQ(player->pX, ArenaPoints[c.arenaPoint].x * U);
            EXPECT_EQ(player->pZ, ArenaPoints[c.arenaPoint].z * U);
            EXPECT_EQ(EventArenaState.announceCountdown, EVENT_ANNOUNCE_STEPS - 1)
                << "counted down in the same step";
            EXPECT_EQ(EventArenaState.announceKind, 6);
        } else if (c.warpedField < 0) {
            EXPECT_EQ(player->pX, x);
            EXPECT_EQ(player->pZ, z);
            EXPECT_EQ(EventArenaState.announceCountdown, 0);
        }
        EXPECT_EQ(EventSecondAnim.number, c.returnTarget == EVENT_RETURN_NONE ? 0 : 15)
            << "only a round without a warp stops the second animation";
        CheckZezovuroAnim(&EventSecondAnim, 1);
    }
}

TEST_F(EventArenaRunTest, UntilTheRoundEndsAPlayerWhoStaysCheers) {
    EventArenaState.roundEnd = GameClock + 5000;
    for (int target : {EVENT_RETURN_SAVED_POINT, EVENT_RETURN_NONE, 0, 3}) {
        // Cleared for each target, otherwise the cheer queued for one target would still be there
        // for the next.
        player->queuedMotionState = 0;
        EventArenaState.returnTarget = target;
        RunEventArena();
        EXPECT_EQ(player->queuedMotionState, target >= 0 ? MOTION_STATE_CHEER : 0) << target;
    }
    EXPECT_EQ(EventArenaState.roundEnd, GameClock + 5000);
    // Across the clock's wrap the end is still ahead.
    GameClock = 0xFFFFFF00u;
    // The end is 0x200, or 512 ms, ahead of the clock although its value is smaller. A plain
    // comparison of the two would end the round at once.
    EventArenaState.roundEnd = 0x100;
    RunEventArena();
    EXPECT_EQ(EventArenaState.roundEnd, 0x100u);
}

// The parameter is 1 only if the result's windowState is 1 and the round has a result, so round 7
// and the window states 0 and 2 give 0. The animation is number 2 in every case.
TEST_F(EventArenaRunTest, TheAnnouncementTimeStartsTheResultAnimationOnce) {
    struct Case {
        int windowState, round;
        int parameter;
    } cases[] = {{1, 3, 1}, {1, 6, 1}, {1, 7, 0}, {0, 3, 0}, {2, 3, 0}};
    for (const Case& c : cases) {
        ClearZezovuroAnims();
        // The handle has to be cleared along with the running animations, because one that still
        // names animation 2 would keep it from being started again.
        std::memset(&EventAnnounceAnim, 0, sizeof EventAnnounceAnim);
        EventResult.windowState = c.windowState;
        EventArenaState.round = c.round;
        // The end is kept ahead, so that the closing animation does not replace the one under
        // test.
        EventArenaState.roundEnd = GameClock + 4000;
        EventArenaState.announceTime = GameClock;
        RunEventArena();
        EXPECT_EQ(EventArenaState.announceTime, 0u);
        EXPECT_EQ(EventAnnounceAnim.number, 2);
        EXPECT_EQ((Running()), (std::map<int, int>{{2, c.parameter}})) << c.windowState << " " << c.round;
    }
    // Still running: not started again.
    CheckZezovuroAnim(&EventAnnounceAnim, 1);
    // The 7 is a marker. A second start would put 0 or 1 in its place, so finding 7 afterwards
    // shows that the running animation was left alone.
    StartZezovuroAnim(2, &EventAnnounceAnim, 7);
    EventArenaState.announceTime = GameClock - 10;
    RunEventArena();
    EXPECT_EQ(Running()[2], 7);
    EXPECT_EQ(EventArenaState.announceTime, 0u);

    // At the round's end the running animation gives way to the closing one.
    EventArenaState.roundEnd = GameClock;
    // Without a warp no arena announcement follows, and the closing animation is the only one left
    // running.
    EventArenaState.returnTarget = EVENT_RETURN_NONE;
    RunEventArena();
    EXPECT_EQ((Running()), (std::map<int, int>{{3, 0}}));
    EXPECT_EQ(EventAnnounceAnim.number, 3);
}

// Kinds 1 to 8 are valid. Each plays animations 4 and 13 around its own, which is 4 plus the kind:
// kind 3 gives 7 and kind 8 gives 12. The announcer line queued has the number of the kind. With
// the sound off even the animations stay away.
TEST_F(EventArenaRunTest, TheAnnouncementPlaysWhenItsCountdownRunsOut) {
    struct Case {
        int kind;
        bool sound;
        std::map<int, int> anims;
        int queued; // the announcer line queued, -1 none
    } cases[] = {
        {3, true, {{4, 0}, {7, 0}, {13, 0}}, 3},
        {1, true, {{4, 0}, {5, 0}, {13, 0}}, 1},
        {8, true, {{4, 0}, {12, 0}, {13, 0}}, 8},
        {0, true, {}, -1},
        {9, true, {}, -1},
        {3, false, {}, -1},
    };
    for (const Case& c : cases) {
        ClearZezovuroAnims();
        SettingsWindow::Options[SET_SOUND].applied = c.sound ? 1 : 0;
        // Taken before the steps, so the checks count only the lines this case adds.
        const int waiting = Waiting();
        // The first step leaves 1 and must be silent; the second reaches 0 and plays.
        EventArenaState.announceCountdown = 2;
        EventArenaState.announceKind = c.kind;
        RunEventArena();
        EXPECT_TRUE(Running().empty()) << "not before it runs out";
        RunEventArena();
        EXPECT_EQ(EventArenaState.announceCountdown, 0);
        EXPECT_EQ(Running(), c.anims) << c.kind;
        EXPECT_EQ(Waiting(), waiting + (c.queued >= 0 ? 1 : 0)) << c.kind;
        if (c.queued >= 0) {
            EXPECT_EQ(LastWaiting(), c.queued);
        }
        // A countdown resting at 0 must not trigger again, so a third step adds no line.
        RunEventArena();
        EXPECT_EQ(Waiting(), waiting + (c.queued >= 0 ? 1 : 0)) << "once";
        // Drops the queued line by moving the read counter up, so lines do not pile up in the ring
        // over the cases.
        AnnounceRead = AnnounceWrite;
    }
    // The last case left the sound off. Kind 2 is valid, so the 0 can only come from that switch.
    EXPECT_EQ(PlayEventAnnouncement(2), 0) << "the sounds are off";
}

// The flash loses 8 a step and the banner 1, and both stop at 0: 20, 12, 4, then 0 rather than -4.
TEST_F(EventArenaRunTest, CountdownsAndTheFlashRunDownByTheStep) {
    EventArenaState.scoreFlash = 20;
    EventArenaState.bannerCountdown = 2;
    const int flash[] = {12, 4, 0, 0};
    const int banner[] = {1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        RunEventArena();
        EXPECT_EQ(EventArenaState.scoreFlash, flash[i]) << i;
        EXPECT_EQ(EventArenaState.bannerCountdown, banner[i]) << i;
    }
}

// The cheer needs castle state 3 and an owner other than 0, so a player without a clan does not
// match a castle without an owner. A motion already queued is kept. No round end is set here, so
// the cheer cannot come from the round.
TEST_F(EventArenaRunTest, TheCastleOwnersClanCheersAfterTheSiege) {
    struct Case {
        int castleState, owner, clan, queued, expected;
    } cases[] = {
        {3, 123, 123, 0, MOTION_STATE_CHEER},
        {3, 123, 123 + 5 * 1000000, 0, MOTION_STATE_CHEER}, // the millions digit is not compared
        {3, 123, 124, 0, 0},
        {3, 0, 0, 0, 0},
        {1, 123, 123, 0, 0},
        {3, 123, 123, MOTION_STATE_EAT, MOTION_STATE_EAT},
    };
    for (const Case& c : cases) {
        SiegeWindow::castle.state = c.castleState;
        SiegeWindow::castle.ownerClan = c.owner;
        player->smCharInfo.clanCode = c.clan;
        player->queuedMotionState = c.queued;
        RunEventArena();
        EXPECT_EQ(player->queuedMotionState, c.expected) << c.castleState << " " << c.owner << " " << c.clan;
    }
}

// The flash goes from 9 to 1, so the countdowns run before the player is needed. The round's end
// is left set and is handled once there is a character.
TEST_F(EventArenaRunTest, NoOwnCharacterOnlyCountsDown) {
    PlayerUnit = nullptr;
    EventArenaState.roundEnd = GameClock;
    EventArenaState.scoreFlash = 9;
    EXPECT_EQ(RunEventArena(), 1);
    EXPECT_EQ(EventArenaState.scoreFlash, 1);
    EXPECT_EQ(EventArenaState.roundEnd, GameClock) << "the round waits for the character";
    EXPECT_EQ(DrawEventScoreBoard(), 0);
}

// One glyph quad as the device saw it.
struct Glyph {
    // The place is rounded to whole pixels, and u tells which character or digit was drawn.
    int x, y;
    uint32_t colour;
    float u;
};

// The board drawn through the recording device, with a font whose glyphs carry their character in
// their texture coordinate.
class EventBoardTest : public EventArenaRunTest {
  protected:
    void SetUp() override {
        // Must come first: it clears the state and sets up the player that the board needs.
        EventArenaRunTest::SetUp();
        std::memset(FontImageGlyphs, 0, sizeof FontImageGlyphs);
        std::memset(FontImageDigits, 0, sizeof FontImageDigits);
        // A character's u is its code divided by 1000, so 'R' (82) gets 0.082. Digits start at
        // 0.5, digit 3 at 0.53, and that boundary is how Texts tells the two apart.
        for (int ch = 33; ch < FONT_IMAGE_GLYPHS; ++ch)
            FontImageGlyphs[ch] = {1, 10, ch / 1000.0f, 0, 0.5f, 1};
        for (int d = 0; d < FONT_IMAGE_DIGITS; ++d)
            FontImageDigits[d] = {1, 10, 0.5f + d / 100.0f, 0, 1, 1};
        lpD3DDevice = device.dev;
        // Half of this width, 400, is the middle from which the board's columns are measured in
        // the checks.
        WinSizeX = 800;
        plat::D3D9SetRecording(device.dev, true);
    }
    // Runs before the fixture's members are destroyed, so the device still exists.
    void TearDown() override { plat::D3D9SetRecording(device.dev, false); }

    std::vector<Glyph> Draw() {
        // A test may draw several times and expect a text to be gone, so the quads read back have
        // to belong to this call alone.
        plat::D3D9SetRecording(device.dev, true);
        DrawEventScoreBoard();
        std::vector<Glyph> glyphs;
        for (const auto& r : plat::D3D9Records(device.dev)) {
            d3d9test::Vertex v[4];
            EXPECT_EQ(r.vertices.size(), sizeof v);
            // A record of another size is skipped, since copying it would read past its end. The
            // check above only reports it, because a fatal assertion cannot be used in a function
            // that returns a value.
            if (r.vertices.size() != sizeof v) continue;
            std::memcpy(v, r.vertices.data(), sizeof v);
            // The quads sit half a pixel up and to the left, the usual Direct3D 9 offset, so 0.5
            // is added before rounding.
            glyphs.push_back({static_cast<int>(std::lround(v[0].x + 0.5f)),
                              static_cast<int>(std::lround(v[0].y + 0.5f)), v[0].diffuse, v[0].u});
        }
        return glyphs;
    }
    // The texts drawn, by line and colour, from left to right; digits as "#d".
    static std::map<std::pair<int, uint32_t>, std::string> Texts(const std::vector<Glyph>& glyphs) {
        // Holds pointers into the glyph list, which are used only inside this call. The returned
        // texts are copies, so passing a temporary list is fine.
        std::map<std::pair<int, uint32_t>, std::vector<const Glyph*>> lines;
        for (const Glyph& g : glyphs)
            lines[{g.y, g.colour}].push_back(&g);
        std::map<std::pair<int, uint32_t>, std::string> texts;
        for (auto& [key, line] : lines) {
            // The quads are put in order by x, so the text does not depend on the order in which
            // they were drawn.
            std::sort(line.begin(), line.end(), [](const Glyph* a, const Glyph* b) { return a->x < b->x; });
            std::string text;
            // Reverses the coding of SetUp: 0.53 becomes "#3" and 0.082 becomes "R". The texts of
            // the board thus show which of the two glyph tables was used.
            for (const Glyph* g : line)
                text += g->u >= 0.5f ? "#" + std::to_string(std::lround((g->u - 0.5f) * 100))
                                     : std::string(1, static_cast<char>(std::lround(g->u * 1000)));
            texts[key] = text;
        }
        return texts;
    }
    static int FirstX(const std::vector<Glyph>& glyphs, int y, uint32_t colour) {
        // Stays at this huge value if nothing matches, so a missing text fails the comparison of
        // its position.
        int x = 1 << 30;
        for (const Glyph& g : glyphs)
            if (g.y == y && g.colour == colour) x = std::min(x, g.x);
        return x;
    }

    // Declared before the guard of the global pointer, which is therefore put back before this
    // device is destroyed.
    d3d9test::TestDevice device{64, 64, false};
    ScopedValue<IDirect3DDevice9*> deviceKept{lpD3DDevice};
    ScopedValue<int> width{WinSizeX};
    ScopedBytes<decltype(FontImageGlyphs)> glyphsKept{FontImageGlyphs};
    ScopedBytes<decltype(FontImageDigits)> digitsKept{FontImageDigits};
};

TEST_F(EventBoardTest, TheBoardShowsRoundTimeScoreAndTheTeamsInRankOrder) {
    sEVENT_ARENA_STATE& a = EventArenaState;
    a.boardEnd = GameClock + 10000;
    a.round = 3;
    // The clock is only 100000, so this wraps below 0; unsigned subtraction still gives 7505000
    // ms. That is 125 minutes and 5 seconds, shown as 99:5 because the minutes stop at 99 and the
    // seconds get no leading zero.
    a.playStart = GameClock - (125 * 60 + 5) * 1000; // over 99 minutes
    a.ownScore = 40;
    a.ownTeam = 2;
    // Teams 1 and 2 tie at 9, so the board also shows that the tie keeps its order. The rows are
    // 18 pixels apart, from 32 to 86.
    const int32_t scores[EVENT_TEAMS] = {5, 9, 9, 1};
    std::memcpy(a.teamScores, scores, sizeof scores);
    const std::vector<Glyph> glyphs = Draw();
    const auto texts = Texts(glyphs);
    const std::map<std::pair<int, uint32_t>, std::string> expected = {
        {{8, 0xFF50FF28}, "ROUND3"},
        {{10, 0xFF50A0FF}, "PlayTime99:5"},
        {{40, 0xFFFFFF00}, "Score40"},
        // Teams 1, 2, 0, 3 by score; their digits 0, 2, 3, 1; team 2 is the own.
        {{32, 0xFFFFFFFF}, "#0"},
        {{32, 0xFFFF8000}, "Team9"},
        {{50, 0xFFFFFFFF}, "#2"},
        {{50, 0xFFFFFF00}, "Team9"},
        {{68, 0xFFFFFFFF}, "#3"},
        {{68, 0xFFFF8000}, "Team5"},
        {{86, 0xFFFFFFFF}, "#1"},
        {{86, 0xFFFF8000}, "Team1"},
    };
    EXPECT_EQ(texts, expected);
    // The columns are tied to the middle of the window: the round begins 120 to its left, time and
    // digits 80 to its right and the team names 110.
    EXPECT_EQ(FirstX(glyphs, 8, 0xFF50FF28), 400 - 120);
    EXPECT_EQ(FirstX(glyphs, 10, 0xFF50A0FF), 400 + 80);
    EXPECT_EQ(FirstX(glyphs, 32, 0xFFFFFFFF), 400 + 80);
    EXPECT_EQ(FirstX(glyphs, 32, 0xFFFF8000), 400 + 110);
}

TEST_F(EventBoardTest, TheScoreFlashesAndThePlayTimeWaitsForItsStart) {
    sEVENT_ARENA_STATE& a = EventArenaState;
    a.boardEnd = GameClock + 1;
    a.ownScore = 7;
    // The flash is taken off the opacity: 255 - 200 = 55, which is the 0x37 in the expected
    // colour.
    a.scoreFlash = 200;
    // A start of 0 means that play has not begun, so the time reads 0:0 and not the age of the
    // clock.
    a.playStart = 0;
    const auto texts = Texts(Draw());
    EXPECT_EQ(texts.at({40, 0x37FF8040}), "Score7");
    EXPECT_EQ(texts.at({10, 0xFF50A0FF}), "PlayTime0:0");
    // 61500 ms are 61 whole seconds, shown as 1:1; the half second is dropped.
    a.playStart = GameClock - 61500;
    a.scoreFlash = 0;
    const auto later = Texts(Draw());
    EXPECT_EQ(later.at({10, 0xFF50A0FF}), "PlayTime1:1");
    EXPECT_EQ(later.at({40, 0xFFFFFF00}), "Score7");
}

// Banner and board are independent. The banner needs a countdown above 0 and no hidden flag,
// wherever the player is; the board needs time left and a player in the arena.
TEST_F(EventBoardTest, TheBannerShowsWhileItsCountdownRunsAndTheBoardOnlyInTheArena) {
    sEVENT_ARENA_STATE& a = EventArenaState;
    std::strcpy(a.banner, "GO");
    a.bannerColour[0] = 0x12;
    a.bannerColour[1] = 0x34;
    a.bannerColour[2] = 0x56;
    struct Case {
        const char* what;
        int countdown;
        uint8_t flags;
        int boardLeft; // ms of the board's display left
        bool inArena;
        bool banner, board;
    } cases[] = {
        {"both", 5, 0, 100, true, true, true},
        {"hidden banner", 5, EVENT_BANNER_HIDDEN, 100, true, false, true},
        {"banner run out", 0, 0, 100, true, false, true},
        {"board time over", 5, 0, 0, true, true, false},
        {"outside the arena", 5, 0, 100, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.bannerCountdown = c.countdown;
        a.bannerFlags = c.flags;
        // With 0 ms left the end equals the clock, and the board is already gone.
        a.boardEnd = GameClock + static_cast<DWORD>(c.boardLeft);
        PlaceIn(c.inArena);
        const std::vector<Glyph> glyphs = Draw();
        const auto texts = Texts(glyphs);
        const auto banner = texts.find({330, 0xFF123456});
        EXPECT_EQ(banner != texts.end(), c.banner);
        if (banner != texts.end()) {
            EXPECT_EQ(banner->second, "GO");
            // The banner is centred on 320 whatever the window's width, at 16 pixels to the left
            // per character: "GO" begins at 288.
            EXPECT_EQ(FirstX(glyphs, 330, 0xFF123456), 320 - 16 * 2);
        }
        // The round's line stands for the whole board here.
        EXPECT_EQ(texts.count({8, 0xFF50FF28}), c.board ? 1u : 0u);
    }
}

TEST_F(EventBoardTest, ABannerWithoutItsEndIsCutToTheField) {
    sEVENT_ARENA_STATE& a = EventArenaState;
    // Fills the field to its last byte and leaves no terminator, so the drawing code has to limit
    // the length itself.
    std::memset(a.banner, 'A', sizeof a.banner);
    a.bannerCountdown = 1;
    // Hides the board, so the banner is the only text drawn.
    a.boardEnd = GameClock;
    const std::vector<Glyph> glyphs = Draw();
    const auto texts = Texts(glyphs);
    // Fatal on purpose, as the checks below read the first entry of the map.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.begin()->second, std::string(EVENT_BANNER_SIZE - 1, 'A'));
    EXPECT_EQ(FirstX(glyphs, 330, texts.begin()->first.second), 320 - 16 * (EVENT_BANNER_SIZE - 1));
}

} // namespace
