// The live-effect table: the two kinds made from a file, the step (Frame, Main, motion, deletion),
// the fades and frame animations, the depth-ordered draw, the queries by kind and owner, the
// owner checks, a full table and the handle of an effect.
#include "live_effect_fixture.h"

#include "effects/scripted/scripted_effects.h"
#include "world/field_record.h"

#include <algorithm>
#include <string>
#include <vector>

namespace live_effect_test {
namespace {

// Adds the helpers these tests share. They make an effect through the creator, step the table with
// the fixture's Steps, then look at the effect's fields or at the text log that the recording
// effects write. A pointer from Make or Add is good only until a step deletes the effect, so tests
// that run an effect to its end check Count or the log afterwards.
class LiveEffectsTest : public LiveEffectFixture {
  protected:
    // Makes an effect and looks it up by the slot the creator returned. With an owner no point is
    // passed, so x, y and z are ignored and the owner places the effect. Null when the creator
    // refused.
    static cASSAEFFECT* Make(int life, const char* file, smUNIT* owner = nullptr, int x = 0, int y = 0,
                             int z = 0) {
        const smVEC3 at{x, y, z};
        const int slot = CreateFileEffect(life, file, owner, owner ? nullptr : &at, 0, 0);
        return slot >= 0 ? LiveEffectTable[slot] : nullptr;
    }
    // Keeps only the log entries that begin with "draw", in the order they were written; the same
    // log also receives "main" and "gone" entries.
    static std::vector<std::string> Draws() {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start of the string, so this is a prefix
        // test.
        for (const std::string& s : EffectLog())
            if (s.rfind("draw", 0) == 0) out.push_back(s);
        return out;
    }
    // Draws with a camera that is not turned, so effects placed at different z and nothing else
    // are ordered by z alone.
    static void DrawFrom(int x, int y, int z) {
        smVEC3 camera{x, y, z};
        smROT3 angle{0, 0, 0};
        DrawLiveEffects(&camera, &angle);
    }
};

TEST_F(LiveEffectsTest, BoneInAnyCaseIsAHiddenFaceWithoutMaterialThatStillMoves) {
    for (const char* name : {"Bone", "bone", "BONE"}) {
        SCOPED_TRACE(name);
        cASSAEFFECT* e = Make(10, name);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(dynamic_cast<cASSAFACE*>(e), nullptr);
        EXPECT_EQ(e->Hidden, 1);
        EXPECT_EQ(e->Face.material, 0);
        // This code adds Velocity to Pos at each step: three steps of 5 give the 15 checked below.
        e->MoveCode = 0xF0;
        e->Velocity.y = 5;
        Steps(3);
        EXPECT_EQ(e->Frame, 3);
        EXPECT_EQ(e->Pos.y, 15);
        // Three and seven steps make up the life of 10, so the table is empty again before the
        // next spelling of the name is tried.
        Steps(7);
        EXPECT_EQ(Count(), 0);
    }
}

TEST_F(LiveEffectsTest, TheCreatorPlacesNamesAndTurnsTheEffect) {
    auto owner = MakeUnit(7, 100, 200, 300);
    owner->angleY = 1000;
    const smVEC3 point{5, 6, 7};
    struct Case {
        smUNIT* owner;
        const smVEC3* point;
        smVEC3 pos;
        int angleY;
    } cases[] = {
        {owner.get(), nullptr, {100, 200 + 50, 300}, (-2048 - 1000) & 4095},
        {nullptr, &point, {5, 6 + 50, 7}, 0},
        {owner.get(), &point, {5, 6 + 50, 7}, (-2048 - 1000) & 4095}, // the point wins
    };
    for (const Case& c : cases) {
        const int slot = CreateFileEffect(40, "flare.tga", c.owner, c.point, 50, 0);
        ASSERT_GE(slot, 0);
        const cASSAEFFECT* e = LiveEffectTable[slot];
        EXPECT_EQ(e->Pos.x, c.pos.x);
        EXPECT_EQ(e->Pos.y, c.pos.y);
        EXPECT_EQ(e->Pos.z, c.pos.z);
        // The start includes the height offset, so motions that return to the start or circle it
        // work at the raised height.
        EXPECT_EQ(e->StartPos.y, c.pos.y);
        EXPECT_EQ(e->Angle.y, c.angleY);
        EXPECT_EQ(e->Life, 40);
        EXPECT_EQ(e->HeightOffset, 50);
        EXPECT_STREQ(e->FileName, "flare.tga");
        EXPECT_EQ(e->Owner, c.owner);
        EXPECT_EQ(e->Face.a, 255);
        EXPECT_EQ(e->Face.u1, 1.0f);
    }
    const int own = CreateFileEffect(40, "flare.tga", player.get(), nullptr, 0, 0);
    EXPECT_EQ(LiveEffectTable[own]->ForPlayer, 1);
    // The extension chooses the class, whatever its case: .ase makes a model, while the .bmp and
    // .tga names make faces.
    EXPECT_NE(dynamic_cast<cASSAMESH*>(Make(40, "Model.ASE")), nullptr);
}

TEST_F(LiveEffectsTest, NamesTheCreatorCannotUseMakeNothing) {
    // With its four characters of extension this name is exactly EFFECT_NAME_MAX long, the longest
    // accepted; one more letter is refused outright rather than cut short.
    const std::string longest(EFFECT_NAME_MAX - 4, 'a');
    EXPECT_NE(Make(10, (longest + ".bmp").c_str()), nullptr);
    EXPECT_EQ(CreateFileEffect(10, (longest + "a.bmp").c_str(), nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(CreateFileEffect(10, "sound.wav", nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(CreateFileEffect(10, nullptr, nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(Count(), 1);
}

TEST_F(LiveEffectsTest, ADelayedEffectIsSteppedButNeitherMovedNorDrawnUntilItsFrameTurnsPositive) {
    RecordingEffect* e = Add(1);
    // Twenty steps raise Frame from -20 to 0, and 0 still counts as waiting. The 21st step makes
    // it 1, which gives the first move of 10 and the first draw.
    e->Frame = -20;
    e->MoveCode = 0xF0;
    e->Velocity.x = 10;
    // Puts the effect in front of the camera, so that an empty draw list can only come from the
    // delay.
    e->Pos.z = 100 * kMap;
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        DrawFrom(0, 0, 0);
    }
    EXPECT_EQ(e->Pos.x, 0);
    EXPECT_EQ(std::count(EffectLog().begin(), EffectLog().end(), "main 1"), 20);
    EXPECT_TRUE(Draws().empty());
    Steps(1);
    DrawFrom(0, 0, 0);
    EXPECT_EQ(e->Pos.x, 10);
    EXPECT_EQ(Draws(), std::vector<std::string>{"draw 1"});
}

TEST_F(LiveEffectsTest, AnEffectEndingInItsMainIsMovedAndDeletedAtTheEndOfThatStep) {
    struct Ending : RecordingEffect {
        using RecordingEffect::RecordingEffect;
        // The effect no longer exists when the test looks, so its destructor logs the final
        // position. A derived destructor runs before its base's, which is why "at 50" comes before
        // "gone 1".
        ~Ending() override { EffectLog().push_back("at " + std::to_string(Pos.x)); }
    };
    auto* e = static_cast<Ending*>(StoreLiveEffect(FindFreeEffectSlot(), new Ending(1)));
    e->endAt = 5;
    e->MoveCode = 0xF0;
    e->Velocity.x = 10;
    // The fifth step still moves the effect although its Main has just ended it: five moves of 10
    // make 50. Deleting straight after Main would leave 40.
    Steps(5);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(EffectLog().back(), "gone 1");
    EXPECT_NE(std::find(EffectLog().begin(), EffectLog().end(), "at 50"), EffectLog().end());
}

TEST_F(LiveEffectsTest, AnEffectMadeDuringTheStepInAHigherSlotIsSteppedInTheSameStep) {
    struct Maker : RecordingEffect {
        using RecordingEffect::RecordingEffect;
        void Main() override {
            RecordingEffect::Main();
            // Making the second effect only at the first frame keeps the maker from adding another
            // at each later step.
            if (Frame == 1) made = Add(2);
        }
        RecordingEffect* made = nullptr;
    };
    // The maker takes slot 0, so the new effect lands in a higher slot that the running pass has
    // yet to reach. Its Frame is therefore already 1 when the step returns.
    auto* e = static_cast<Maker*>(StoreLiveEffect(0, new Maker(1)));
    Steps(1);
    ASSERT_NE(e->made, nullptr);
    EXPECT_EQ(e->made->Frame, 1);
}

TEST_F(LiveEffectsTest, AFaceFadesInOverAQuarterOfItsLifeAndOutOverTheNextQuarter) {
    cASSAEFFECT* e = Make(100, "glow.bmp");
    const struct {
        int step, alpha;
    } table[] = {{1, 10}, {2, 20}, {25, 250}, {26, 240}, {49, 10}, {50, 0}, {51, -10}, {99, -490}};
    int done = 0;
    for (const auto& row : table) {
        Steps(row.step - done);
        done = row.step;
        EXPECT_EQ(e->Face.a, row.alpha) << "step " << row.step;
    }
    EXPECT_EQ(e->FadeSteps, 25);
    EXPECT_FLOAT_EQ(e->FadeStep, 10.2f);
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(LiveEffectsTest, FadeSwitchesAndLimits) {
    struct Case {
        const char* name;
        int life, noFadeIn, noFadeOut, maxAlpha;
        int steps, alpha;
    } cases[] = {
        {"no fades", 100, 1, 1, 0, 60, 255},
        {"max alpha without fade-in", 100, 1, 1, 150, 1, 150},
        {"fade-in to max alpha", 100, 0, 1, 150, 30, 150},
        {"fade-in step of max alpha", 100, 0, 1, 150, 1, 6},
        {"fade-out only", 100, 1, 0, 0, 26, 255 - 10},
        {"a life under 4 steps has no fades", 3, 0, 0, 0, 2, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cASSAEFFECT* e = Make(c.life, "glow.bmp");
        e->NoFadeIn = c.noFadeIn;
        e->NoFadeOut = c.noFadeOut;
        e->MaxAlpha = c.maxAlpha;
        Steps(c.steps);
        EXPECT_EQ(e->Face.a, c.alpha);
        // Frees slot 0 so that the next case's effect lands there again and is stepped alone.
        delete LiveEffectTable[0];
        LiveEffectTable[0] = nullptr;
    }
}

TEST_F(LiveEffectsTest, FrameAnimationFollowsItsMode) {
    struct Case {
        int mode, startFrame;
        std::vector<int> shown; // material per step
    } cases[] = {
        {1, 0, {11, 12, 13, 13, 12, 11, 11, 12, 13}}, // each end frame twice
        {0, 0, {11, 12, 13, 11, 12, 13}},
        {2, 2, {12, 11, 11, 12, 13, 13}},
        {2, 0, {0, 0, 11, 12, 13, 13}}, // backward from the first frame: no frame before it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        cASSAEFFECT* e = Make(100, "glow.bmp");
        e->AniDelay = 1;
        e->AniCount = 3;
        e->AniMaterial[0] = 11;
        e->AniMaterial[1] = 12;
        e->AniMaterial[2] = 13;
        e->AniMode = c.mode;
        e->AniFrame = c.startFrame;
        std::vector<int> shown;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            Steps(1);
            shown.push_back(e->Face.material);
        }
        EXPECT_EQ(shown, c.shown);
        delete LiveEffectTable[0];
        LiveEffectTable[0] = nullptr;
    }
}

TEST_F(LiveEffectsTest, AModelWithoutALifeLivesItsFramesAndFadesAtItsEnd) {
    cASSAEFFECT* e = Make(0, "Spin.ase");
    e->AniCount = 12;
    e->AniDelay = 5;
    Steps(1);
    // The first step fills in the missing life from the animation: 12 frames of 5 steps each.
    EXPECT_EQ(e->Life, 60);
    EXPECT_EQ(e->MeshColor[3], -255 + 17); // a fade of 15 steps (a quarter of 60): 17 per step
    // One step and these 58 make 59, the last step at which a life of 60 is still in the table.
    Steps(58);
    EXPECT_EQ(Count(), 1);
    Steps(1);
    EXPECT_EQ(Count(), 0);

    cASSAEFFECT* m = Make(100, "Spin.ase");
    m->AniCount = 4;
    m->AniDelay = 2;
    Steps(25);
    EXPECT_EQ(m->MeshColor[0], -255 + 25 * 10); // 255 / 25 steps, cut to 10
    EXPECT_EQ(m->AniFrame, 1);                  // 1, 2, 3, 0 and round again every six steps
    // Unlike a face, a model holds its colour after the fade-in: it is still -5 at step 74, and
    // the fade-out begins only with the last quarter.
    Steps(49);
    EXPECT_EQ(m->MeshColor[0], -5);
    Steps(1); // step 75: the last quarter of the life
    EXPECT_EQ(m->MeshColor[0], -15);
}

TEST_F(LiveEffectsTest, AModelsFrameWrapsOnlyWhenItReachesItsCount) {
    const struct {
        int count, delay;
        std::vector<int> frames; // AniFrame after each step
    } cases[] = {
        {4, 1, {2, 3, 0, 2, 3, 0}}, // 0 becomes 1 again before the next raise
        {0, 1, {2, 3, 4, 5, 6, 7}}, // no count: the model runs through its key frames
        {0, 3, {1, 1, 2, 2, 2, 3}},
        {1, 1, {2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " delay " << c.delay);
        cASSAEFFECT* m = Make(100, "Spin.ase");
        ASSERT_NE(m, nullptr);
        m->AniCount = c.count;
        m->AniDelay = c.delay;
        std::vector<int> frames;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Steps(1);
            frames.push_back(m->AniFrame);
        }
        EXPECT_EQ(frames, c.frames);
        delete LiveEffectTable[0];
        LiveEffectTable[0] = nullptr;
    }
}

TEST_F(LiveEffectsTest, AModelsFadeInStepWithAMaxAlpha) {
    // Life 100: a fade of 25 steps. A fade longer than the highest alpha lifts it to 255.
    const struct {
        int maxAlpha, afterFirstStep, maxAfter;
    } cases[] = {{0, -255 + 10, 0}, {100, -255 + 4, 100}, {10, -255 + 10, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxAlpha);
        cASSAEFFECT* m = Make(100, "Spin.ase");
        ASSERT_NE(m, nullptr);
        m->MaxAlpha = c.maxAlpha;
        Steps(1);
        EXPECT_EQ(m->MeshColor[0], c.afterFirstStep);
        EXPECT_EQ(m->MaxAlpha, c.maxAfter);
        delete LiveEffectTable[0];
        LiveEffectTable[0] = nullptr;
    }
}

TEST_F(LiveEffectsTest, ShortenLeavesAtMostTheGivenStepsOr280) {
    auto owner = MakeUnit(7);
    struct Case {
        int frame, steps, expected;
    } cases[] = {{0, 0, 720}, {900, 0, 900}, {0, 3, 997}, {-50, 10, 990}, {999, 3, 999}};
    for (const Case& c : cases) {
        cASSAEFFECT* e = Make(1000, "glow.bmp");
        e->Owner = owner.get();
        e->Kind = 80;
        e->Frame = c.frame;
        // Has the same kind but another owner, so it shows that both must match before an effect
        // is shortened.
        cASSAEFFECT* other = Make(1000, "glow.bmp");
        other->Owner = player.get();
        other->Kind = 80;
        EXPECT_EQ(ShortenCharEffect(owner.get(), 80, c.steps), 1);
        EXPECT_EQ(e->Frame, c.expected) << c.frame << " " << c.steps;
        EXPECT_EQ(other->Frame, 0);
        for (cASSAEFFECT*& slot : LiveEffectTable) {
            delete slot;
            slot = nullptr;
        }
    }
}

TEST_F(LiveEffectsTest, RenewRestartsOnlyTheLowestSlotAndItsFadeIn) {
    auto owner = MakeUnit(7);
    cASSAEFFECT* first = Make(200, "glow.bmp", owner.get());
    cASSAEFFECT* second = Make(200, "glow.bmp", owner.get());
    first->Kind = second->Kind = 900;
    Steps(40);
    // A wrong kind or a wrong owner finds nothing and returns false, which tells the caller that
    // there was no effect to renew.
    EXPECT_FALSE(RenewCharEffect(owner.get(), 901, 300));
    EXPECT_FALSE(RenewCharEffect(player.get(), 900, 300));
    EXPECT_TRUE(RenewCharEffect(owner.get(), 900, 300));
    EXPECT_EQ(first->Frame, 0);
    EXPECT_EQ(first->Life, 300);
    EXPECT_EQ(second->Frame, 40);
    EXPECT_EQ(second->Life, 200);
    Steps(1);
    // After 40 steps of the first fade-in alpha stood far above 3, so this value shows that alpha
    // itself went back to its start along with Frame.
    EXPECT_EQ(first->Face.a, 3) << "its fade-in starts again (300 steps: 76 of fade)";
    EXPECT_EQ(Count(), 2);
}

TEST_F(LiveEffectsTest, DrawingGoesFarthestFirstWithEqualDepthsInSlotOrder) {
    ScopedBytes<decltype(EffectDrawOrder)> orderGuard{EffectDrawOrder};
    // A stale entry in the last place must neither be drawn nor disturb the sort, and the loop at
    // the end expects it cleared too.
    EffectDrawOrder[LIVE_EFFECT_MAX - 1] = {9, 9}; // left over past this frame's entries
    const int depths[] = {500, 100, 500, 900, 100};
    for (int i = 0; i < 5; ++i)
        Add(i + 1)->Pos.z = depths[i] * kMap;
    // A new effect is not drawn while its Frame is 0, so one step has to come before the draw.
    Steps(1);
    EffectLog().clear();
    DrawFrom(0, 0, 0);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"draw 4", "draw 1", "draw 3", "draw 2", "draw 5"}));
    for (const EffectDepthEntry& d : EffectDrawOrder)
        ASSERT_EQ(d.number, 0) << "the order is emptied after the draw";
}

TEST_F(LiveEffectsTest, TheDepthSortIsStableOverAFullTable) {
    std::vector<EffectDepthEntry> list(LIVE_EFFECT_MAX);
    // The number records the original place and the depths take just 13 values, from -6 to 6
    // (entry 1 gets 7919 % 13 - 6 = -4). That makes many ties, and any swap of equal depths shows
    // up in the numbers.
    for (int i = 0; i < LIVE_EFFECT_MAX; ++i)
        list[size_t(i)] = {i + 1, (i * 7919) % 13 - 6};
    std::vector<EffectDepthEntry> expected = list;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const EffectDepthEntry& a, const EffectDepthEntry& b) { return a.depth > b.depth; });
    // The second argument is the index of the last entry, not a count, so -1 stands for an empty
    // list and 0 for a single entry.
    SortByDepth(list.data(), LIVE_EFFECT_MAX - 1);
    for (int i = 0; i < LIVE_EFFECT_MAX; ++i) {
        ASSERT_EQ(list[size_t(i)].number, expected[size_t(i)].number) << i;
        ASSERT_EQ(list[size_t(i)].depth, expected[size_t(i)].depth) << i;
    }
    SortByDepth(list.data(), -1); // nothing to sort
    SortByDepth(list.data(), 0);
}

TEST_F(LiveEffectsTest, AnEffectOfAnUndrawnOwnerIsUpdatedButNotDrawn) {
    auto owner = MakeUnit(7);
    RecordingEffect* e = Add(1);
    e->Owner = owner.get();
    e->Pos.z = 100 * kMap;
    for (int drawn : {0, 3}) {
        owner->drawnCount = drawn;
        EffectLog().clear();
        Steps(1);
        DrawFrom(0, 0, 0);
        EXPECT_EQ(EffectLog().front(), "main 1");
        EXPECT_EQ(Draws().size(), drawn ? 1u : 0u);
    }
    // The owner still has a drawn count of 3 from the loop, so only the Hidden flag can keep the
    // effect from being drawn here.
    e->Hidden = 1;
    EffectLog().clear();
    DrawFrom(0, 0, 0);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(LiveEffectsTest, OwnerChecksEndEffectsWithTheirOwner) {
    sFIELD town{}, forest{};
    town.FieldType = FIELD_TYPE_TOWN;
    forest.FieldType = FIELD_TYPE_FOREST;
    // A unit's stageSlot selects one of these two fields: 0 is the town, 1 the forest, and -1
    // neither, which does not end an effect.
    PlayStagePair.field[0] = &town;
    PlayStagePair.field[1] = &forest;
    struct Case {
        const char* name;
        int inUse, stageSlot, playerLife, kind;
        bool runs;
    } cases[] = {
        {"on a field", 1, 1, 100, 0, true},
        {"off any stage", 1, -1, 100, 0, true},
        {"owner gone", 0, 1, 100, 0, false},
        {"player dead", 1, 1, 0, 0, false},
        {"in a town", 1, 0, 100, 0, false},
        {"Holy Reflection in a town", 1, 0, 100, 0x7020003, true},
        {"Holy Reflection, player dead", 1, 0, 0, 0x7020003, false},
    };
    // Faces and models end alike: both take the owner checks as their last step.
    for (const char* file : {"glow.bmp", "Spin.ase"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file) + ": " + c.name);
            auto owner = MakeUnit(7);
            owner->inUse = c.inUse;
            owner->stageSlot = c.stageSlot;
            // The life that counts is the player's, even though the effect sits on another unit.
            player->smCharInfo.life = int16_t(c.playerLife);
            cASSAEFFECT* e = Make(100, file, owner.get());
            ASSERT_NE(e, nullptr);
            // Kind 0x7020003 is excused from the town check only; the player's death still ends
            // it.
            e->Kind = c.kind;
            Steps(1);
            EXPECT_EQ(Count(), c.runs ? 1 : 0);
            // An effect that is still running points at this pass's owner, who is destroyed when
            // the pass ends, so the table is emptied first.
            for (cASSAEFFECT*& slot : LiveEffectTable) {
                delete slot;
                slot = nullptr;
            }
        }
}

TEST_F(LiveEffectsTest, ThePlayersOwnRecordHoldsItsEffectsBeforeItsCharacterRecordMarksItInUse) {
    // On any other unit a cleared inUse ends the effect at its next step; the player's own record
    // is exempt from that check.
    player->inUse = 0; // a fresh model load, no character record from the server yet
    cASSAEFFECT* e = Make(100, "glow.bmp", player.get());
    Steps(2);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(e->Frame, 2);
}

TEST_F(LiveEffectsTest, AnEffectOnThePlayerFollowsAReplacedPlayerRecord) {
    cASSAEFFECT* e = Make(100, "glow.bmp", player.get());
    auto replaced = MakeUnit(1);
    // The effect holds a pointer to the old record. The step has to move it to the new one, or the
    // effect would stay tied to a unit that is no longer the player.
    PlayerUnit = replaced.get();
    Steps(1);
    EXPECT_EQ(e->Owner, replaced.get());
    PlayerUnit = nullptr; // no record: nothing to sit on
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(LiveEffectsTest, AFullTableRefusesEveryNewEffectAndDisturbsNoOther) {
    FillTable();
    EXPECT_EQ(FindFreeEffectSlot(), -1);
    EXPECT_EQ(CreateFileEffect(10, "glow.bmp", nullptr, nullptr, 0, 0), -1);
    // StoreLiveEffect takes ownership even when it fails: it destroys the object and returns null,
    // so the caller must not use or delete it afterwards. The log holding nothing but "gone 9"
    // also shows that no stored effect was dropped.
    EXPECT_EQ(StoreLiveEffect(-1, new RecordingEffect(9)), nullptr);
    EXPECT_EQ(EffectLog(), std::vector<std::string>{"gone 9"})
        << "the object that found no slot is destroyed";
    const cASSAEFFECT* first = LiveEffectTable[0];
    EXPECT_EQ(StoreLiveEffect(0, new RecordingEffect(10)), nullptr) << "a taken slot is not overwritten";
    EXPECT_EQ(LiveEffectTable[0], first);
    // With a single gap in the table the creator has to find exactly that slot.
    delete LiveEffectTable[17];
    LiveEffectTable[17] = nullptr;
    EXPECT_EQ(CreateFileEffect(10, "glow.bmp", nullptr, nullptr, 0, 0), 17);
}

TEST_F(LiveEffectsTest, InitDeletesEveryEffectItDrops) {
    Add(1);
    Add(2);
    InitLiveEffects();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(EffectLog(), (std::vector<std::string>{"gone 1", "gone 2"}));
}

TEST_F(LiveEffectsTest, AHandleReadsAsGoneOnceItsEffectIsDeleted) {
    // Ends after 3 steps, which empties slot 0 for the next effect while the handle is still held.
    RecordingEffect* e = Add(1, 3);
    const LiveEffectHandle h = GetLiveEffectHandle(0);
    EXPECT_EQ(ResolveLiveEffect(h), e);
    Steps(3);
    EXPECT_EQ(ResolveLiveEffect(h), nullptr);
    RecordingEffect* next = Add(2);
    ASSERT_EQ(LiveEffectTable[0], next);
    EXPECT_EQ(ResolveLiveEffect(h), nullptr) << "another effect in the same slot is not the one held";
    EXPECT_EQ(ResolveLiveEffect(GetLiveEffectHandle(0)), next);
    // A default handle, and one taken from an empty slot, both resolve to null, so a caller can
    // resolve first and test the result.
    EXPECT_EQ(ResolveLiveEffect(LiveEffectHandle{}), nullptr);
    EXPECT_EQ(ResolveLiveEffect(GetLiveEffectHandle(5)), nullptr);
}

TEST_F(LiveEffectsTest, TheQueriesFindAnEffectByKindAndOwner) {
    auto owner = MakeUnit(7);
    cASSAEFFECT* e = Make(100, "glow.bmp", owner.get());
    e->Kind = 0x5100004;
    EXPECT_EQ(HasCharEffectCode(owner.get(), 0x5100004), 1);
    EXPECT_EQ(IsEffectActive(owner.get(), 0x5100004), 1);
    // The whole code is compared: a kind that differs only in its last digit does not match.
    EXPECT_EQ(HasCharEffectCode(owner.get(), 0x5100005), 0);
    EXPECT_EQ(HasCharEffectCode(player.get(), 0x5100004), 0);
    // A null character is allowed and simply has no effects.
    EXPECT_EQ(HasCharEffectCode(nullptr, 0x5100004), 0);
}

} // namespace
} // namespace live_effect_test
