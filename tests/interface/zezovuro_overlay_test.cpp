// The tower event overlay: the data file's checks, starting and stopping animations, and the
// keyframe steps of its tracks (moves, holds, loops, ends) from synthetic tables.
#include "../platform/d3d9_fixture.h"

#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/zezovuro_overlay.h"
#include "net/message_families.h"
#include "support/guards.h"
#include "support/recording_font.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

class ZezovuroOverlayTest : public ::testing::Test {
  protected:
    // These guards hold the overlay's global tables for the length of a test, so each test may
    // overwrite them with its own sprites, definitions and tracks.
    ScopedBytes<decltype(ZezovuroSprites)> sprites{ZezovuroSprites};
    ScopedBytes<decltype(ZezovuroAnimDefs)> defs{ZezovuroAnimDefs};
    ScopedBytes<decltype(ZezovuroTracks)> tracks{ZezovuroTracks};
    ScopedBytes<decltype(ZezovuroAnims)> anims{ZezovuroAnims};
    // With the mark set to 1, StartZezovuroAnim accepts the synthetic tables without a file having
    // been read.
    ScopedValue<int> loaded{ZezovuroDataLoaded, 1};

    void SetUp() override {
        // Empty tables mean that a test sees only the sprites and animations it defines itself.
        // The reading test also calls this method by hand before each of its cases.
        std::memset(ZezovuroSprites, 0, sizeof ZezovuroSprites);
        std::memset(ZezovuroAnimDefs, 0, sizeof ZezovuroAnimDefs);
        ClearZezovuroAnims();
    }
    // Sprite s with the given key durations; key k sits at (10 k, 20 k), size (k, 2 k), angle
    // z 90 k and alpha 100 + 10 k.
    static void ZezSprite(int s, std::vector<int32_t> durations, int kind = 1) {
        // A positive duration is a number of steps, 0 is a key left at once, -1 loops back to key
        // 0 and -2 holds. So {2, 3, 1} moves through three keys and ends, while {2, -2} moves
        // through one and stays on the second.
        sZEZOVURO_SPRITE& sprite = ZezovuroSprites[s];
        sprite.kind = kind;
        sprite.keyCount = static_cast<int32_t>(durations.size());
        for (int k = 0; k < static_cast<int>(durations.size()); ++k) {
            sprite.duration[k] = durations[static_cast<size_t>(k)];
            // Cycles through 0, 1 and 2, which keeps the images inside the range the file check
            // allows.
            sprite.image[k] = k % 3;
        }
        // Keys 0 to 38 are filled whatever keyCount is, so the key after the last one in use also
        // holds values and not zeros.
        for (int k = 0; k < 39; ++k) {
            sprite.position[k][0] = 10 * k;
            sprite.position[k][1] = 20 * k;
            sprite.size[k][0] = k;
            sprite.size[k][1] = 2 * k;
            sprite.rotation[k][2] = 90 * k;
            // The cast wraps for high keys: key 15 gives 250, but key 16 gives 260, stored as 4.
            // The tests read alpha only from the low keys.
            sprite.alpha[k] = static_cast<uint8_t>(100 + 10 * k);
        }
    }
    // Animation number with one track per (sprite, pool).
    static void ZezAnim(int number, std::vector<std::pair<int, int>> tracks) {
        // Each track gets its own base, (100 + t, 200 + t), so a test can tell from baseX which
        // one landed in a slot. Only the slots in use are written; those past trackCount keep what
        // they held.
        sZEZOVURO_ANIM_DEF& def = ZezovuroAnimDefs[number];
        def.trackCount = static_cast<int32_t>(tracks.size());
        for (int t = 0; t < def.trackCount; ++t) {
            def.sprite[t] = tracks[static_cast<size_t>(t)].first;
            def.pool[t] = tracks[static_cast<size_t>(t)].second;
            def.base[t][0] = 100 + t;
            def.base[t][1] = 200 + t;
            def.baseSize[t][0] = 64;
            def.baseSize[t][1] = 32;
        }
    }
    static std::vector<uint8_t> ZezFileBytes() {
        std::vector<uint8_t> bytes(ZEZOVURO_FILE_SIZE);
        // The file is the two tables as they lie in memory, the sprites first and the animation
        // definitions directly behind them.
        std::memcpy(bytes.data(), ZezovuroSprites, sizeof ZezovuroSprites);
        std::memcpy(bytes.data() + sizeof ZezovuroSprites, ZezovuroAnimDefs, sizeof ZezovuroAnimDefs);
        return bytes;
    }
    static void ZezSteps(int n) {
        // One call advances the tracks of all running animations by one step, so tests with
        // several animations count steps in common.
        for (int i = 0; i < n; ++i)
            MainZezovuroAnims();
    }
};

TEST_F(ZezovuroOverlayTest, ReadingTakesAGoodFileAndRefusesBadCountsAndIndexes) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing and change only
        // the global tables.
        void (*spoil)();
        // The size told to the reader. The buffer always has the full length, so the short case
        // differs only in this number.
        int size;
        int expected;
    };
    // Bad values are placed just past each limit, and sprite 3 is refused although no animation
    // uses it. Values outside the counts are ignored: with three keys, image[3] = 999 passes, as
    // does sprite[5] of an animation with two tracks.
    const Case cases[] = {
        {"a good file", [] {}, ZEZOVURO_FILE_SIZE, 1},
        {"a short file", [] {}, ZEZOVURO_FILE_SIZE - 1, 0},
        {"too many keys", [] { ZezovuroSprites[3].keyCount = ZEZOVURO_MAX_KEYS + 1; }, ZEZOVURO_FILE_SIZE, 0},
        {"negative keys", [] { ZezovuroSprites[3].keyCount = -1; }, ZEZOVURO_FILE_SIZE, 0},
        {"a material past the set", [] { ZezovuroSprites[0].image[1] = ZEZOVURO_MATERIALS; },
         ZEZOVURO_FILE_SIZE, 0},
        {"a texture past the list",
         [] {
             // Kind 0 takes its image from the texture list, so the index is checked against
             // ZEZOVURO_TEXTURES and not against the materials.
             ZezovuroSprites[0].kind = 0;
             ZezovuroSprites[0].image[2] = ZEZOVURO_TEXTURES;
         },
         ZEZOVURO_FILE_SIZE, 0},
        {"an image past the last key is not read", [] { ZezovuroSprites[0].image[3] = 999; },
         ZEZOVURO_FILE_SIZE, 1},
        {"a negative image draws nothing", [] { ZezovuroSprites[0].image[0] = -5; }, ZEZOVURO_FILE_SIZE, 1},
        {"too many tracks", [] { ZezovuroAnimDefs[2].trackCount = ZEZOVURO_MAX_TRACKS + 1; },
         ZEZOVURO_FILE_SIZE, 0},
        {"a sprite past the table", [] { ZezovuroAnimDefs[1].sprite[1] = ZEZOVURO_SPRITES; },
         ZEZOVURO_FILE_SIZE, 0},
        {"a negative sprite", [] { ZezovuroAnimDefs[1].sprite[0] = -1; }, ZEZOVURO_FILE_SIZE, 0},
        {"a fourth pool", [] { ZezovuroAnimDefs[1].pool[0] = ZEZOVURO_POOLS; }, ZEZOVURO_FILE_SIZE, 0},
        {"an unused track slot is not read", [] { ZezovuroAnimDefs[1].sprite[5] = -7; }, ZEZOVURO_FILE_SIZE,
         1},
    };
    for (const Case& c : cases) {
        // The read of the case before wrote into the same tables, so they are emptied and built
        // again before the next spoiling.
        SetUp();
        ZezSprite(0, {5, 5, 5});
        ZezAnim(1, {{0, 0}, {0, 2}});
        c.spoil();
        // The copy has to be taken before the read, because ReadZezovuroData writes its result
        // into the tables the bytes come from.
        const std::vector<uint8_t> bytes = ZezFileBytes();
        EXPECT_EQ(ReadZezovuroData(bytes.data(), c.size), c.expected) << c.what;
        if (c.expected) {
            EXPECT_EQ(ZezovuroAnimDefs[1].trackCount, 2) << c.what;
        } else {
            // Before the call the count was 2, so the 0 shows that a refusal clears the tables and
            // doesn't merely leave them alone.
            EXPECT_EQ(ZezovuroAnimDefs[1].trackCount, 0) << c.what << ": a refused file leaves no table";
        }
    }
}

TEST_F(ZezovuroOverlayTest, TheSampleFileLoadsAndItsTitlesEndWhileTheStartTitleHolds) {
    std::ifstream in(std::string(GAME_BUILD_DIR) + "/game/image/zezovuro/zezovuro.dat", std::ios::binary);
    ASSERT_TRUE(in) << "the build writes the sample's animations";
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(ReadZezovuroData(bytes.data(), static_cast<int>(bytes.size())), 1);
    ZezovuroAnim round, start;
    ASSERT_EQ(StartZezovuroAnim(2, &round, 0), 1);
    EXPECT_EQ(round.trackCount, 2);
    ASSERT_EQ(StartZezovuroAnim(3, &start, 0), 1);
    // The limit of 200 steps makes a title that never ends fail the check below instead of hanging
    // the test.
    for (int step = 0; step < 200 && CheckZezovuroAnim(&round, 0); ++step)
        MainZezovuroAnims();
    EXPECT_EQ(CheckZezovuroAnim(&round, 0), 0) << "the round title runs out";
    EXPECT_EQ(CheckZezovuroAnim(&start, 0), 1) << "the start title holds";
    EXPECT_FLOAT_EQ(start.track[0]->alpha, 255.0f);
}

TEST_F(ZezovuroOverlayTest, LoadingReadsTheFileOnceAndABadOrMissingOneLeavesItUnloaded) {
    testing_support::ScopedGameDir game;
    // The fixture marks the tables as loaded. The mark is taken off here so that what each load
    // does to it can be seen.
    ZezovuroDataLoaded = 0;
    EXPECT_EQ(LoadZezovuroData(), 0) << "no file";
    EXPECT_EQ(ZezovuroDataLoaded, 0);
    std::filesystem::create_directories(game.dir().file("image/zezovuro"));
    ZezSprite(0, {4, -2});
    ZezAnim(7, {{0, 1}});
    // One bad animation spoils the whole file: pool 9 in number 8 also keeps the sound number 7
    // from loading.
    ZezovuroAnimDefs[8].pool[0] = 9;
    ZezovuroAnimDefs[8].trackCount = 1;
    // Writes the tables as they are now. The path has capitals and backslashes while the directory
    // was made in lower case, so the two must be matched regardless of case.
    ASSERT_EQ(WriteZezovuroData("image\\Zezovuro\\Zezovuro.dat"), 1);
    EXPECT_EQ(LoadZezovuroData(), 0) << "a pool out of range";
    EXPECT_EQ(ZezovuroDataLoaded, 0);
    EXPECT_EQ(StartZezovuroAnim(7, nullptr, 0), 0) << "nothing starts while unloaded";
    // The refused load cleared the tables, so sprite and animation are built again. The bad
    // animation 8 is gone with them, and the file written next is accepted.
    ZezSprite(0, {4, -2});
    ZezAnim(7, {{0, 1}});
    ASSERT_EQ(WriteZezovuroData("image\\Zezovuro\\Zezovuro.dat"), 1);
    EXPECT_EQ(LoadZezovuroData(), 1);
    EXPECT_EQ(ZezovuroDataLoaded, 1);
    EXPECT_EQ(ZezovuroAnimDefs[7].trackCount, 1);
    EXPECT_EQ(StartZezovuroAnim(7, nullptr, 0), 1);
    EXPECT_EQ(ReleaseZezovuroData(), 1);
    EXPECT_EQ(ZezovuroDataLoaded, 0);
    EXPECT_EQ(ZezovuroTracks[1][0].active, 0) << "release stops every track";
}

TEST_F(ZezovuroOverlayTest, TheTowerEventMessageLoadsTheDataAndStartsTheAnimationItNames) {
    testing_support::ScopedGameDir game;
    std::filesystem::create_directories(game.dir().file("image/zezovuro"));
    ZezSprite(0, {4, -2});
    ZezAnim(7, {{0, 1}});
    ASSERT_EQ(WriteZezovuroData("image\\Zezovuro\\Zezovuro.dat"), 1);
    // Wiped after the file is written, so a definition found later can only have come from the
    // load the message sets off.
    std::memset(ZezovuroAnimDefs, 0, sizeof ZezovuroAnimDefs);
    ZezovuroDataLoaded = 0;
    auto arenaEvent = [](int32_t value, int32_t kind) {
        // The first word equals the byte length of the six words, 6 x 4 = 24. The value names the
        // animation, and the kind decides whether it is started.
        const int32_t words[6] = {24, static_cast<int32_t>(0x503220B0), value, kind, 0, 0};
        RecvClanEventMessage(nullptr, words, sizeof words);
    };
    // Kind 2 loads the data but starts nothing, so entry 7 keeps number 0. Kind 100 with the same
    // value then starts it.
    arenaEvent(7, 2);
    EXPECT_EQ(ZezovuroDataLoaded, 1) << "any tower event message loads the data";
    EXPECT_EQ(ZezovuroAnims[7].number, 0);
    arenaEvent(7, 100);
    EXPECT_EQ(ZezovuroAnims[7].number, 7);
    // Numbers outside the table, above and below. Nothing is expected of them except that the call
    // returns.
    arenaEvent(ZEZOVURO_ANIMS + 5, 100);
    arenaEvent(-1, 100);
    ReleaseZezovuroData();
}

TEST_F(ZezovuroOverlayTest, StartPlacesTracksInTheirPoolsAndRefusesWhatCannotStart) {
    ZezSprite(0, {4, 4, 4});
    // Slots are counted for each pool on its own: the first two tracks take slots 0 and 1 of pool
    // 2, and the third takes slot 0 of pool 0.
    ZezAnim(5, {{0, 2}, {0, 2}, {0, 0}});
    ZezovuroAnim record;
    // Filled with a byte that is not zero, so the zeros expected after a refused start must have
    // been written by the call.
    std::memset(&record, 0xAB, sizeof record);
    ZezovuroDataLoaded = 0;
    EXPECT_EQ(StartZezovuroAnim(5, &record, 1), 0);
    EXPECT_EQ(record.number, 0) << "unloaded clears the record";
    ZezovuroDataLoaded = 1;
    std::memset(&record, 0xAB, sizeof record);
    // Number 0 can't be started; a 0 in ZezovuroAnims marks an entry that is not running.
    EXPECT_EQ(StartZezovuroAnim(0, &record, 1), 0);
    EXPECT_EQ(record.trackCount, 0);
    EXPECT_EQ(StartZezovuroAnim(ZEZOVURO_ANIMS, &record, 1), 0) << "past the last number";
    EXPECT_EQ(StartZezovuroAnim(-3, nullptr, 1), 0);

    ASSERT_EQ(StartZezovuroAnim(5, &record, 1), 1);
    EXPECT_EQ(record.number, 5);
    EXPECT_EQ(record.trackCount, 3);
    EXPECT_EQ(record.track[0], &ZezovuroTracks[2][0]);
    EXPECT_EQ(record.track[1], &ZezovuroTracks[2][1]);
    EXPECT_EQ(record.track[2], &ZezovuroTracks[0][0]);
    EXPECT_EQ(record.pool[2], 0);
    EXPECT_EQ(ZezovuroTracks[2][0].parameter, 1) << "the parameter rides on the first track";
    EXPECT_EQ(ZezovuroTracks[2][1].parameter, 0);
    EXPECT_EQ(ZezovuroTracks[2][1].baseX, 101);
    EXPECT_EQ(ZezovuroTracks[2][1].baseHeight, 32);
    EXPECT_FLOAT_EQ(ZezovuroTracks[2][0].alpha, 100.0f);
    // A step is the distance to the next key divided by the key's duration: from x 0 to 10 in 4
    // steps gives 2.5, and from 0 to 90 degrees gives 22.5.
    EXPECT_FLOAT_EQ(ZezovuroTracks[2][0].stepX, 10.0f / 4);
    EXPECT_FLOAT_EQ(ZezovuroTracks[2][0].stepRotZ, 90.0f / 4);
    EXPECT_EQ(StartZezovuroAnim(5, &record, 1), 0) << "it runs already";
    // The refused second start took no slot: the next free one in pool 2 is still empty.
    EXPECT_EQ(ZezovuroTracks[2][2].active, 0);
}

TEST_F(ZezovuroOverlayTest, AFullPoolRefusesTheStartAndThePlacedTracksRunOn) {
    ZezSprite(0, {-2});
    // Nineteen held tracks leave one slot of pool 1 free. Animation 2 then places its first track
    // in pool 0 and its second in slot 19, and the third finds no room.
    std::vector<std::pair<int, int>> nineteen(19, {0, 1});
    ZezAnim(1, nineteen);
    ZezAnim(2, {{0, 0}, {0, 1}, {0, 1}});
    ASSERT_EQ(StartZezovuroAnim(1, nullptr, 0), 1);
    ZezovuroAnim record;
    EXPECT_EQ(StartZezovuroAnim(2, &record, 0), 0);
    EXPECT_EQ(record.number, 0);
    // The number stays free after the failure although two of its tracks were placed; those are
    // not taken back and go on by themselves.
    EXPECT_EQ(ZezovuroAnims[2].number, 0);
    EXPECT_EQ(ZezovuroTracks[0][0].active, 1) << "the track placed before the full pool";
    EXPECT_EQ(ZezovuroTracks[1][19].active, 1);
    ZezSteps(1);
    EXPECT_EQ(ZezovuroTracks[0][0].active, 1);
}

TEST_F(ZezovuroOverlayTest, TracksMoveKeyByKeyHoldLoopAndEnd) {
    ZezSprite(0, {2, 3, 1});  // runs out after three keys
    ZezSprite(1, {0, 2, -2}); // key 0 of no length, then holds on key 2
    ZezSprite(2, {1, 1, -1}); // loops
    ZezAnim(1, {{0, 0}});
    ZezAnim(2, {{1, 0}});
    ZezAnim(3, {{2, 0}});
    ZezovuroAnim a, b, c;
    ASSERT_EQ(StartZezovuroAnim(1, &a, 0), 1);
    ASSERT_EQ(StartZezovuroAnim(2, &b, 0), 1);
    ASSERT_EQ(StartZezovuroAnim(3, &c, 0), 1);
    // These refer to slots in the global pools, not to the records, so they can still be read
    // after an animation has ended and its slot is marked inactive.
    const ZezovuroTrack& ta = *a.track[0];
    const ZezovuroTrack& tb = *b.track[0];
    const ZezovuroTrack& tc = *c.track[0];
    EXPECT_FLOAT_EQ(tb.stepX, 0.0f) << "a key of no length gives no movement";

    ZezSteps(2); // a: two steps of key 0 toward key 1
    EXPECT_FLOAT_EQ(ta.x, 10.0f);
    EXPECT_FLOAT_EQ(ta.rotZ, 90.0f);
    EXPECT_FLOAT_EQ(ta.alpha, 100.0f) << "the first key keeps the first alpha";
    EXPECT_EQ(tb.key, 1) << "b's key 0 of no length is left at the first step";
    EXPECT_FLOAT_EQ(tb.x, 10.0f + 5.0f) << "key 1's values, then one step toward key 2";
    // The answer is 0 for an animation that has ended or is not running, 1 when it holds and 2
    // while it still moves or loops.
    EXPECT_EQ(CheckZezovuroAnim(&b, 0), 2);

    // The change of key uses up a step of its own, so a stands at exactly 10 here and moves again
    // only on the step after.
    ZezSteps(1); // a enters key 1 at its values, heading for key 2
    EXPECT_EQ(ta.key, 1);
    EXPECT_FLOAT_EQ(ta.x, 10.0f);
    EXPECT_FLOAT_EQ(ta.width, 1.0f);
    // Alpha runs one key behind the position: during key 1 it goes from key 0's 100 to key 1's
    // 110, which over 3 steps gives 10 / 3 a step.
    EXPECT_FLOAT_EQ(ta.alpha, 100.0f);
    EXPECT_FLOAT_EQ(ta.stepX, 10.0f / 3);
    EXPECT_FLOAT_EQ(ta.stepAlpha, 10.0f / 3);
    ZezSteps(3);
    // Three steps of 10 / 3 lead from 10 to 20. The sum of thirds is not exact in floats, hence
    // the tolerance.
    EXPECT_NEAR(ta.x, 20.0f, 1e-4);
    EXPECT_NEAR(ta.alpha, 110.0f, 1e-4);
    EXPECT_EQ(tb.key, 2);
    EXPECT_EQ(CheckZezovuroAnim(&b, 0), 1) << "held";
    // Of the six steps so far, c used one to move in key 0, one to enter key 1, one to move, one
    // to enter key 2 and one to return. The sixth is key 0's move again.
    EXPECT_EQ(tc.key, 0) << "c looped back";
    EXPECT_FLOAT_EQ(tc.alpha, 100.0f);

    ZezSteps(3); // a: enters key 2, its one step, then no key 3
    EXPECT_EQ(ta.active, 0);
    EXPECT_EQ(CheckZezovuroAnim(&a, 0), 0);
    EXPECT_EQ(ZezovuroAnims[1].number, 0) << "a finished animation frees its number";
    // The same number starts again because its entry went back to 0 when the last track ran out.
    EXPECT_EQ(StartZezovuroAnim(1, nullptr, 0), 1);
    ZezSteps(100);
    EXPECT_EQ(CheckZezovuroAnim(&b, 0), 1) << "a hold lasts until stopped";
    EXPECT_EQ(tb.active, 1);
    EXPECT_EQ(CheckZezovuroAnim(&c, 0), 2) << "a loop never ends";
}

TEST_F(ZezovuroOverlayTest, ALoopStartsAgainFromTheOriginWithTheFirstAlpha) {
    ZezSprite(0, {1, 2, -1});
    ZezAnim(4, {{0, 1}});
    ZezovuroAnim record;
    ASSERT_EQ(StartZezovuroAnim(4, &record, 0), 1);
    const ZezovuroTrack& track = *record.track[0];
    ZezSteps(4); // key 0's step, the change of key, key 1's two steps
    EXPECT_EQ(track.key, 1);
    // Key 1 starts at x 10 and heads for 20 in two steps of 5.
    EXPECT_NEAR(track.x, 20.0f, 1e-4);
    ZezSteps(1); // enters key 2, the loop
    EXPECT_EQ(track.key, 2);
    // The loop key takes two steps in all, one to enter it and this one to go back. The return
    // puts the track at key 0's values without moving it yet, so stepInKey is 0.
    ZezSteps(1);
    EXPECT_EQ(track.key, 0);
    EXPECT_EQ(track.stepInKey, 0);
    EXPECT_FLOAT_EQ(track.x, 0.0f);
    EXPECT_FLOAT_EQ(track.y, 0.0f);
    EXPECT_FLOAT_EQ(track.rotZ, 0.0f);
    EXPECT_FLOAT_EQ(track.alpha, 100.0f);
    // The steps are worked out anew on the return: y goes from 0 to 20 in a key of one step.
    EXPECT_FLOAT_EQ(track.stepY, 20.0f);
}

TEST_F(ZezovuroOverlayTest, StoppingEndsTheTracksFreesTheNumberAndSparesSlotsTakenSince) {
    ZezSprite(0, {-2});
    ZezAnim(3, {{0, 0}, {0, 1}});
    ZezAnim(6, {{0, 0}});
    ZezovuroAnim record, stale;
    ASSERT_EQ(StartZezovuroAnim(3, &record, 0), 1);
    // The copy still names animation 3 and points at the slots it had, although the original
    // record is cleared by the stop below.
    stale = record;
    // The second argument 1 stops the animation, while 0 only asks for its state.
    EXPECT_EQ(CheckZezovuroAnim(&record, 1), 0);
    EXPECT_EQ(record.number, 0);
    EXPECT_EQ(ZezovuroTracks[0][0].active, 0);
    EXPECT_EQ(ZezovuroTracks[1][0].active, 0);
    EXPECT_EQ(ZezovuroAnims[3].number, 0) << "it can start again at once";
    ASSERT_EQ(StartZezovuroAnim(6, nullptr, 0), 1);
    // The freed slot is the first one taken again, which gives the stale copy a slot that now
    // carries number 6 instead of its own 3.
    EXPECT_EQ(ZezovuroTracks[0][0].number, 6);
    EXPECT_EQ(CheckZezovuroAnim(&stale, 0), 0) << "the stale copy no longer owns the slot";
    CheckZezovuroAnim(&stale, 1);
    EXPECT_EQ(ZezovuroTracks[0][0].active, 1) << "animation 6 keeps its track";
    EXPECT_EQ(ZezovuroAnims[6].number, 6);
    // A null record is accepted even with a stop asked for, and counts as not running.
    EXPECT_EQ(CheckZezovuroAnim(nullptr, 1), 0);
}

// The draws of one frame against a recording device of 800 x 600 (screen scale 1).
class ZezovuroDrawTest : public ZezovuroOverlayTest {
  protected:
    testing_support::ScopedDeviceGlobals device;
    ScopedBytes<decltype(ZezovuroTextures)> textures{ZezovuroTextures};
    ScopedBytes<decltype(ZezovuroMaterials)> materials{ZezovuroMaterials};
    ScopedBytes<decltype(ZezovuroFonts)> fonts{ZezovuroFonts};
    // The window has the same size as the 800 x 600 screen, so positions are drawn unscaled until
    // a test changes it.
    ScopedValue<int> winX{WinSizeX, 800};
    ScopedValue<int> winY{WinSizeY, 600};
    d3d9test::TestDevice d{800, 600, false};

    void SetUp() override {
        ZezovuroOverlayTest::SetUp();
        lpD3DDevice = d.dev;
        ScreenWidth = 800;
        ScreenHeight = 600;
        std::memset(ZezovuroTextures, 0, sizeof ZezovuroTextures);
        std::memset(ZezovuroFonts, 0, sizeof ZezovuroFonts);
        // Unregistered materials are marked by -1, because 0 is a usable index that some tests
        // set.
        for (int32_t& m : ZezovuroMaterials)
            m = -1;
        plat::D3D9SetRecording(d.dev, true);
    }
    // Recording is switched off while the device still exists; the members are destroyed only
    // after this.
    void TearDown() override { plat::D3D9SetRecording(d.dev, false); }
    // Gives four vertices for each recorded draw and skips draws whose data is shorter than that.
    // The tests use vertex 0 as the upper left corner and vertex 3 as the lower right one of an
    // unturned quad.
    std::vector<d3d9test::Vertex> ZezDrawnQuads() {
        std::vector<d3d9test::Vertex> out;
        for (const auto& record : plat::D3D9Records(d.dev)) {
            d3d9test::Vertex v[4];
            if (record.vertices.size() < sizeof v) continue;
            std::memcpy(v, record.vertices.data(), sizeof v);
            out.insert(out.end(), v, v + 4);
        }
        return out;
    }
};

TEST_F(ZezovuroDrawTest, TheSamplePicturesOfTheOverlayLoad) {
    testing_support::ScopedGameDir game;
    std::filesystem::create_directories(game.dir().file("image/zezovuro"));
    std::filesystem::copy(std::string(GAME_DATA_DIR) + "/image/zezovuro", game.dir().file("image/zezovuro"),
                          std::filesystem::copy_options::recursive);
    // Drops remembered path lookups, since the pictures have only just been copied into the new
    // game directory.
    plat::ForgetPathCache();
    LoadZezovuroImages();
    for (int i = 0; i < ZEZOVURO_TEXTURES; ++i)
        EXPECT_NE(ZezovuroTextures[i], nullptr) << "texture " << i;
    // The materials are registered by name and read when the material set loads them.
    std::vector<std::string> materials = {"T_Round_316_65.tga",      "T_1_37_64.tga",
                                          "T_8_56_64.tga",           "T_Start_278_65.tga",
                                          "T_S-complete_440_65.tga", "T_Con_754_65.tga"};
    // Adds effect_item01.tga to effect_item12.tga, with a leading zero for numbers below 10.
    for (int i = 1; i <= 12; ++i)
        materials.push_back("effect_item" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tga");
    for (const std::string& name : materials) {
        IDirect3DTexture9* texture = LoadImageTexture(("image\\Zezovuro\\" + name).c_str());
        EXPECT_NE(texture, nullptr) << name;
        // The test holds the reference it got from the loader and has to give it back.
        if (texture) texture->Release();
    }
    ReleaseZezovuroImages();
}

TEST_F(ZezovuroDrawTest, ANewGameRegistersTheOverlaysMaterialsInItsOwnImageSet) {
    // Two separate sets stand for the image sets of two games, one after the other. Both outlive
    // the guards below that point the globals at them.
    std::unique_ptr<smMTRL_SET> first(new smMTRL_SET(64)), second(new smMTRL_SET(64));
    ScopedValue<smMTRL_SET*> set{ImageMaterials, first.get()};
    ScopedValue<smMTRL*> array{ImageMaterialArray, first->materials};
    LoadZezovuroImages();
    ASSERT_GE(ZezovuroMaterials[0], 0);
    // The material indexes belong to the first set and must be forgotten here. If they were kept,
    // the next load would use them in a set where they mean something else.
    ReleaseZezovuroData(); // the game closes; the next one makes a new image set
    ImageMaterials = second.get();
    ImageMaterialArray = second->materials;
    // Takes a place in the second set before the overlay does, so an index left over from the
    // first set would lead to this picture and the name check below would fail.
    RegisterImage("image\\Sinimage\\help\\box.tga", nullptr, 0, 0, 0, 1); // the next game's own image
    LoadZezovuroImages();
    ASSERT_GE(ZezovuroMaterials[0], 0);
    const smTEXTURE_ENTRY* entry = ImageMaterials->materials[ZezovuroMaterials[0]].Texture(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(std::string(entry->name).find("T_Round_316_65.tga"), std::string::npos) << entry->name;
    ReleaseZezovuroImages();
}

TEST_F(ZezovuroDrawTest, ATextureSpriteIsCutToTheScreen) {
    IDirect3DTexture9* texture = d.Texture(64, 64, std::vector<uint32_t>(64 * 64, 0xFFFFFFFF));
    ZezovuroTextures[2] = texture;
    ZezSprite(0, {-2}, 0);
    ZezovuroSprites[0].image[0] = 2;
    struct Case {
        int x, y;
        // The corners of the part left on the screen, and the texture coordinate at its left edge.
        float left, top, right, bottom, u0;
    };
    // The 40 x 20 sprite at x -10 loses ten columns: it spans 0 to 30 and its u starts ten texels
    // later, at 10.5 / 64 instead of 0.5 / 64. At (780, -8) it would reach 820, so the right edge
    // becomes 800 and the bottom is -8 + 20 = 12.
    const Case cases[] = {
        {100, 200, 100, 200, 140, 220, 0.5f / 64},
        {-10, 5, 0, 5, 30, 25, 10.5f / 64},
        {780, -8, 780, 0, 800, 12, 0.5f / 64},
    };
    for (const Case& c : cases) {
        // Animation 1 still holds from the case before, and a running number refuses to start.
        ClearZezovuroAnims();
        ZezovuroAnimDefs[1] = {};
        ZezovuroAnimDefs[1].trackCount = 1;
        ZezovuroAnimDefs[1].base[0][0] = c.x;
        ZezovuroAnimDefs[1].base[0][1] = c.y;
        ZezovuroAnimDefs[1].baseSize[0][0] = 40;
        ZezovuroAnimDefs[1].baseSize[0][1] = 20;
        ASSERT_EQ(StartZezovuroAnim(1, nullptr, 0), 1);
        // Switching the recording off and on empties it, so the four vertices expected below
        // belong to this frame alone.
        plat::D3D9SetRecording(d.dev, false);
        plat::D3D9SetRecording(d.dev, true);
        EXPECT_EQ(DrawZezovuroAnims(), 1);
        const std::vector<d3d9test::Vertex> v = ZezDrawnQuads();
        ASSERT_EQ(v.size(), 4u) << c.x;
        EXPECT_FLOAT_EQ(v[0].x, c.left) << c.x;
        EXPECT_FLOAT_EQ(v[0].y, c.top) << c.x;
        EXPECT_FLOAT_EQ(v[3].x, c.right) << c.x;
        EXPECT_FLOAT_EQ(v[3].y, c.bottom) << c.x;
        EXPECT_FLOAT_EQ(v[0].u, c.u0) << c.x;
    }
    texture->Release();
}

TEST_F(ZezovuroDrawTest, AMaterialSpriteIsACentredQuadTurnedByItsAnglesWithItsAlpha) {
    // Place 3 of the overlay's own list leads to material 0 of the image set, and the sprite's
    // image names the place, not the material.
    ZezovuroMaterials[3] = 0;
    ZezSprite(0, {-2});
    ZezovuroSprites[0].image[0] = 3;
    ZezovuroSprites[0].alpha[0] = 128;
    ZezAnim(1, {{0, 0}});
    ZezovuroAnimDefs[1].base[0][0] = 400;
    ZezovuroAnimDefs[1].base[0][1] = 300;
    ASSERT_EQ(StartZezovuroAnim(1, nullptr, 0), 1);
    DrawZezovuroAnims();
    std::vector<d3d9test::Vertex> v = ZezDrawnQuads();
    ASSERT_EQ(v.size(), 4u);
    // Base size 64 x 32 is the half-size: the quad spans twice that.
    EXPECT_FLOAT_EQ(v[0].x, 400 - 64);
    EXPECT_FLOAT_EQ(v[0].y, 300 - 32);
    EXPECT_FLOAT_EQ(v[3].x, 400 + 64);
    EXPECT_FLOAT_EQ(v[3].y, 300 + 32);
    // The top byte of the vertex colour carries the track's alpha.
    EXPECT_EQ(v[0].diffuse >> 24, 128u);

    ZezovuroTracks[0][0].rotZ = 90.0f; // a quarter turn swaps the half-width and half-height
    plat::D3D9SetRecording(d.dev, false);
    plat::D3D9SetRecording(d.dev, true);
    DrawZezovuroAnims();
    v = ZezDrawnQuads();
    ASSERT_EQ(v.size(), 4u);
    // The corner lies at (-64, -32) from the centre and a quarter turn takes it to (32, -64), so
    // it is drawn at (432, 236).
    EXPECT_NEAR(v[0].x, 400 + 32, 0.1);
    EXPECT_NEAR(v[0].y, 300 - 64, 0.1);

    // Only the width changes, from 800 to 1600, so x becomes (400 - 64) x 2 = 672 while y stays at
    // 268.
    WinSizeX = 1600; // the screen scale doubles the horizontal
    ZezovuroTracks[0][0].rotZ = 0.0f;
    plat::D3D9SetRecording(d.dev, false);
    plat::D3D9SetRecording(d.dev, true);
    DrawZezovuroAnims();
    v = ZezDrawnQuads();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, (400 - 64) * 2);
    EXPECT_FLOAT_EQ(v[0].y, 300 - 32);
}

TEST_F(ZezovuroDrawTest, NothingIsDrawnUnloadedOrForANegativeImage) {
    // The material is usable, so the negative image alone is what keeps the first frame empty.
    ZezovuroMaterials[0] = 0;
    ZezSprite(0, {-2});
    ZezovuroSprites[0].image[0] = -1;
    ZezAnim(1, {{0, 0}});
    ASSERT_EQ(StartZezovuroAnim(1, nullptr, 0), 1);
    // The result says that the data is loaded, not that something was drawn: it is 1 for an empty
    // frame and 0 once the mark is off.
    EXPECT_EQ(DrawZezovuroAnims(), 1);
    EXPECT_TRUE(ZezDrawnQuads().empty());
    ZezovuroSprites[0].image[0] = 0;
    ZezovuroDataLoaded = 0;
    EXPECT_EQ(DrawZezovuroAnims(), 0);
    EXPECT_TRUE(ZezDrawnQuads().empty());
}

// The seal captions: a kind-2 track without an image names its animation's seal in the large
// text, at the seal's own x and 350 down, scaled to the window, with the track's alpha.
TEST_F(ZezovuroDrawTest, ASealTrackWithoutImageShowsItsCaptionScaledWithItsAlpha) {
    testing_support::TextRecordingFont normal, large;
    ZezovuroFonts[0] = &normal;
    ZezovuroFonts[1] = &large;
    const struct {
        int number, x;
        const char* text;
    } seals[] = {{25, 265, "Quake seal"},   {26, 280, "Stun seal"},    {27, 260, "Freeze seal"},
                 {28, 260, "Rabbie seal"},  {29, 235, "Stygian seal"}, {30, 150, "Guardian Saint seal"},
                 {31, 210, "5000 Point UP"}};
    // The sprite holds at once on key 0, whose alpha is 100, and that is the first byte of the
    // caption's colour.
    ZezSprite(0, {-2}, 2);
    ZezovuroSprites[0].image[0] = -1;
    for (const auto& seal : seals) {
        ZezAnim(seal.number, {{0, 0}});
        ASSERT_EQ(StartZezovuroAnim(seal.number, nullptr, 0), 1) << seal.number;
        large.rows.clear();
        DrawZezovuroAnims();
        ASSERT_EQ(large.rows.size(), 1u) << seal.number;
        EXPECT_EQ(large.rows[0].text, seal.text);
        EXPECT_EQ(large.rows[0].x, seal.x);
        EXPECT_EQ(large.rows[0].y, 350);
        EXPECT_EQ(large.rows[0].colour, D3DCOLOR_ARGB(100, 255, 230, 0)) << "the first alpha byte";
        EXPECT_TRUE(normal.rows.empty());
        // Ends the held track, so the next seal's frame shows one caption and not two.
        ClearZezovuroAnims();
    }
    // Twice the screen's size: twice the place.
    WinSizeX = 1600;
    WinSizeY = 1200;
    ZezAnim(27, {{0, 0}});
    ASSERT_EQ(StartZezovuroAnim(27, nullptr, 0), 1);
    large.rows.clear();
    DrawZezovuroAnims();
    ASSERT_EQ(large.rows.size(), 1u);
    // The window is twice 800 x 600, so the place (260, 350) of this seal becomes (520, 700).
    EXPECT_EQ(large.rows[0].x, 520);
    EXPECT_EQ(large.rows[0].y, 700);
    // Another kind, or an animation of no seal, shows no caption.
    ClearZezovuroAnims();
    // The same seal number with another kind shows that the caption depends on both the sprite's
    // kind and the animation's number.
    ZezovuroSprites[0].kind = 1;
    ASSERT_EQ(StartZezovuroAnim(27, nullptr, 0), 1);
    large.rows.clear();
    DrawZezovuroAnims();
    EXPECT_TRUE(large.rows.empty()) << "kind 1";
    ClearZezovuroAnims();
    ZezovuroSprites[0].kind = 2;
    // Number 24 lies directly below the first seal, 25, and has kind 2, so only the number rules
    // the caption out.
    ZezAnim(24, {{0, 0}});
    ASSERT_EQ(StartZezovuroAnim(24, nullptr, 0), 1);
    DrawZezovuroAnims();
    EXPECT_TRUE(large.rows.empty()) << "animation 24";
}

// The event-team panel, drawn while a track whose parameter is 1 holds.
TEST_F(ZezovuroDrawTest, AHeldTrackWithParameterOneShowsTheTeamPanel) {
    testing_support::TextRecordingFont normal, large;
    ZezovuroFonts[0] = &normal;
    ZezovuroFonts[1] = &large;
    ScopedBytes<sZEZOVURO_TEAM_PANEL> panel{ZezovuroTeamPanel};
    ZezSprite(0, {2, -2}, 1);
    // No image on either key, so the frame has no quads and only the panel's text is left to
    // check.
    ZezovuroSprites[0].image[0] = ZezovuroSprites[0].image[1] = -1;
    ZezAnim(5, {{0, 0}});
    struct Row {
        std::string text;
        int x, y;
        D3DCOLOR colour;
    };
    // Clears the rows before drawing, so each call returns the text of a single frame in the order
    // it was drawn.
    const auto drawn = [&] {
        normal.rows.clear();
        DrawZezovuroAnims();
        std::vector<Row> out;
        for (const auto& r : normal.rows)
            out.push_back({r.text, r.x, r.y, r.colour});
        return out;
    };
    const D3DCOLOR name = D3DCOLOR_ARGB(255, 255, 246, 196), line = D3DCOLOR_ARGB(255, 255, 216, 0);
    ZezovuroTeamPanel = {};
    ZezovuroTeamPanel.teamCount = 2;
    // The entries are indexes into the overlay's name table, the same that ZezovuroTeamName reads:
    // 0 and 3 give the two names at the top, 4 and 5 the joining teams.
    ZezovuroTeamPanel.teamName[0] = 0;
    ZezovuroTeamPanel.teamName[1] = 3;
    ZezovuroTeamPanel.joinCount = 2;
    ZezovuroTeamPanel.joinName[0] = 4;
    ZezovuroTeamPanel.joinName[1] = 5;
    ASSERT_EQ(StartZezovuroAnim(5, nullptr, 1), 1);
    EXPECT_TRUE(drawn().empty()) << "the track moves: no panel yet";
    // Two steps move through key 0 and the third enters key 1, which holds; only then does the
    // panel appear.
    ZezSteps(3);
    std::vector<Row> rows = drawn();
    ASSERT_EQ(rows.size(), 5u) << "held";
    // Two names stand 30 apart in their own column at x 680. Below them at x 490 come three lines,
    // the first of which puts both joining teams into one text.
    const std::vector<Row> want = {{"Thử thách của Nước", 680, 200, name},
                                   {"Thử thách của Lửa", 680, 230, name},
                                   {"Tầng Nhật Quan and Tầng Nguyệt Quang of", 490, 320, line},
                                   {"Join team", 490, 350, line},
                                   {"Chuyển lên tầng cao hơn.", 490, 380, line}};
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(rows[i].text, want[i].text) << i;
        EXPECT_EQ(rows[i].x, want[i].x) << i;
        EXPECT_EQ(rows[i].y, want[i].y) << i;
        EXPECT_EQ(rows[i].colour, want[i].colour) << i;
    }
    // Three teams take the first row's places; one joining team its own format.
    ZezovuroTeamPanel.teamCount = 3;
    ZezovuroTeamPanel.teamName[2] = 1;
    // joinName[1] keeps its old value but is not used with a count of 1, so the line names just
    // one team. Three names and three lines give the six rows.
    ZezovuroTeamPanel.joinCount = 1;
    rows = drawn();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].x, 490);
    EXPECT_EQ(rows[0].y, 170);
    EXPECT_EQ(rows[2].text, "Thử thách của Đất");
    EXPECT_EQ(rows[2].y, 230);
    EXPECT_EQ(rows[3].text, "Tầng Nhật Quan of");
    // No team listed: nothing; the same hold without the parameter: nothing.
    ZezovuroTeamPanel.teamCount = 0;
    EXPECT_TRUE(drawn().empty());
    ZezovuroTeamPanel.teamCount = 2;
    // Animation 5 is still held and would refuse a second start. The teams are listed again, so
    // only the parameter 0 can keep the panel away.
    ClearZezovuroAnims();
    ASSERT_EQ(StartZezovuroAnim(5, nullptr, 0), 1);
    ZezSteps(3);
    EXPECT_TRUE(drawn().empty()) << "parameter 0";
}

TEST(ZezovuroTeamNameTest, AnIndexOutOfRangeNamesNoTeam) {
    EXPECT_STREQ(ZezovuroTeamName(0), "Thử thách của Nước");
    EXPECT_STREQ(ZezovuroTeamName(5), "Tầng Nguyệt Quang");
    // The first index after the six names; it is refused the same way as a negative or a very
    // large one, with an empty text and not a null pointer.
    EXPECT_STREQ(ZezovuroTeamName(6), "") << "the formats are not names";
    EXPECT_STREQ(ZezovuroTeamName(-1), "");
    EXPECT_STREQ(ZezovuroTeamName(1000), "");
}

} // namespace
