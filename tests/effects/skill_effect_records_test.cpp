// The older skill-effect records: delayed starts, life, image animation, fades, the owner's
// spirits ended by kind and owner, the stun stars' orbit, a full table, the record's own quad and
// the depth-sorted draw through the device.
#include "live_effect_fixture.h"
#include "skill_draw_fixture.h"

#include "effects/master/effect_particles.h"
#include "effects/master/older_effect_starters.h"
#include "effects/master/skill_effect_links.h"
#include "effects/master/skill_effect_records.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "world/field_record.h"
#include "world/stage_pair.h"

#include <cmath>
#include <vector>

namespace live_effect_test {
namespace {

// Drives the global table SkillEffectRecords the way the game does: a record is taken with
// FindFreeSkillEffectRecord and InitSkillEffectRecord, its fields are set, and
// UpdateSkillEffectRecords steps the whole table. Frame is the clock behind most checks: it starts
// at 1, or below zero for a delay, and life, fades and growth are measured against it. The tests
// read the records back between updates, so the number of updates in each call matters. A second
// fixture puts records in the same table and draws them through a recording device without
// stepping them.
class SkillEffectRecordsTest : public LiveEffectFixture {
  protected:
    ScopedImages images{100};

    // One call ages every record in use, not just the one a test is looking at, so records made
    // earlier in a test move on too.
    static void Updates(int n) {
        for (int i = 0; i < n; ++i)
            UpdateSkillEffectRecords();
    }
    // Delayed records count as well, since only InUse is looked at and not Frame.
    static int InUse() {
        int n = 0;
        for (const SkillEffectRecord& r : SkillEffectRecords)
            n += r.InUse ? 1 : 0;
        return n;
    }
    // A face record at the origin with a kind that has no step of its own.
    static SkillEffectRecord& Face(int life) {
        // The search gives -1 when the table is full, so the index is checked before the record is
        // taken.
        const int i = FindFreeSkillEffectRecord();
        EXPECT_GE(i, 0);
        const smVEC3 at{0, 0, 0};
        InitSkillEffectRecord(i, 1, nullptr, &at, 0);
        SkillEffectRecord& r = SkillEffectRecords[i];
        // A nonzero material makes the fades work on the face; the fade test sets it to 0 to get a
        // model. The value 7 also serves as a mark that no animation image has been written yet.
        r.Face.material = 7;
        r.Life = life;
        return r;
    }
    // Endless life keeps an update from freeing a slot. Kind stays 0, which the full-table test
    // uses to see that no record was taken over.
    static void FillTable() {
        for (SkillEffectRecord& r : SkillEffectRecords) {
            r.InUse = 1;
            r.Life = ENDLESS_LIFE;
        }
    }
};

TEST_F(SkillEffectRecordsTest, TakingARecordPlacesItAtTheOwnerOrThePoint) {
    auto unit = MakeUnit(7, 1000, 2000, 3000);
    const smVEC3 point{10, 20, 30};
    // The last argument of the init call, 500, is a height added to y: 2000 becomes 2500 at the
    // owner and 20 becomes 520 at the point. Mode 1 starts opaque and mode 2 with alpha 0.
    struct Case {
        const char* name;
        smUNIT* owner;
        const smVEC3* point;
        int mode;
        smVEC3 pos;
        int alpha;
    } cases[] = {
        {"owner wins over the point", unit.get(), &point, 1, {1000, 2500, 3000}, 255},
        {"at the point", nullptr, &point, 2, {10, 520, 30}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int i = FindFreeSkillEffectRecord();
        // Each round ends its record, so the first slot must be free again for the next.
        ASSERT_EQ(i, 0);
        InitSkillEffectRecord(i, c.mode, c.owner, c.point, 500);
        const SkillEffectRecord& r = SkillEffectRecords[i];
        EXPECT_EQ(r.InUse, 1);
        EXPECT_EQ(r.Frame, 1);
        EXPECT_EQ(r.Owner, c.owner);
        EXPECT_EQ(r.Pos.y, c.pos.y);
        EXPECT_EQ(r.Face.x, c.pos.x);
        EXPECT_EQ(r.Face.z, c.pos.z);
        EXPECT_EQ(r.Face.a, c.alpha);
        EndSkillEffectRecord(&SkillEffectRecords[i]);
    }
}

TEST_F(SkillEffectRecordsTest, ADelayedRecordStepsFromFrameZeroAndAYoungOneLivesItsFrames) {
    SkillEffectRecord& delayed = Face(100);
    delayed.Kind = RECORD_KIND_BOLT_PUFF; // its step moves the face up by Velocity.y
    // A delay of n frames is written as Frame = -n. Each update first advances Frame and then
    // skips the record while it is still negative, so -5 becomes -1 after four updates and the
    // first real step comes at 0.
    delayed.Frame = -5;
    delayed.Velocity.y = 10;
    Updates(4);
    EXPECT_EQ(delayed.Frame, -1);
    EXPECT_EQ(delayed.Face.y, 0) << "skipped by the first four updates";
    Updates(1);
    EXPECT_EQ(delayed.Frame, 0);
    EXPECT_EQ(delayed.Face.y, 10) << "the fifth runs the kind step";
    Updates(1);
    EXPECT_EQ(delayed.Frame, 1) << "drawn after the sixth";

    SkillEffectRecord& young = Face(50);
    Updates(49);
    EXPECT_EQ(young.InUse, 1);
    // Frame began at 1, so 49 updates bring it to 50, which is still within the life. The next
    // update passes 50 and frees the record.
    EXPECT_EQ(young.Frame, 50);
    Updates(1);
    EXPECT_EQ(young.InUse, 0) << "free after its 50th update";

    SkillEffectRecord& endless = Face(ENDLESS_LIFE);
    Updates(300);
    EXPECT_EQ(endless.InUse, 1);
}

TEST_F(SkillEffectRecordsTest, ImageAnimationRunsInItsThreeOrders) {
    // The record keeps only a pointer to its image table, so the table has to outlive every update
    // that reads it.
    static const int32_t images[4] = {11, 12, 13, 14};
    // Mode 1 runs to the last image and back again without repeating either end, while mode 0
    // starts over at the first. From frame 10 the next step would be 11, past the four images, so
    // it becomes 0.
    struct Case {
        int mode, startFrame;
        std::vector<int> frames;
    } cases[] = {
        {1, 0, {1, 2, 3, 2, 1, 0, 1, 2, 3}},
        {0, 0, {1, 2, 3, 0, 1}},
        {0, 10, {0, 1, 2}}, // a start beyond the count wraps to the first image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SkillEffectRecord& r = Face(ENDLESS_LIFE);
        r.AniImages = images;
        r.AniCount = 4;
        // With a delay of 1 the animation moves on at every update, so each update gives one entry
        // in the list.
        r.AniDelay = 1;
        r.AniMode = c.mode;
        r.AniFrame = c.startFrame;
        std::vector<int> seen;
        for (size_t k = 0; k < c.frames.size(); ++k) {
            Updates(1);
            seen.push_back(r.AniFrame);
            // The face's image has to follow AniFrame in the same update, not one step later.
            EXPECT_EQ(r.Face.material, images[r.AniFrame]);
        }
        EXPECT_EQ(seen, c.frames);
        // These records never run out by themselves, so each case gives its slot back.
        EndSkillEffectRecord(&r);
    }
    // The forward order of a single image steps one past its table: that frame shows no image
    // read from beyond it, and the next step comes back to the image.
    static const int32_t one[1] = {21};
    SkillEffectRecord& single = Face(ENDLESS_LIFE);
    single.AniImages = one;
    single.AniCount = 1;
    single.AniDelay = 1;
    single.AniMode = 1;
    Updates(1);
    EXPECT_EQ(single.AniFrame, 1);
    // Still the image that the helper set: index 1 lies outside the one-image table, so nothing
    // was copied from it.
    EXPECT_EQ(single.Face.material, 7);
    Updates(1);
    EXPECT_EQ(single.AniFrame, 0);
    EXPECT_EQ(single.Face.material, 21);
}

TEST_F(SkillEffectRecordsTest, FadesGrowthAndShrinkWorkOnFacesAndModels) {
    SkillEffectRecord& face = Face(100);
    face.Face.a = 100;
    face.FadeIn = 1;
    Updates(1);
    EXPECT_EQ(face.Face.a, 110) << "ten a step";
    // Fifteen more steps would reach 260. The alpha is held at 255 and the fade-in switches itself
    // off, which leaves it free for the fade-out.
    Updates(15);
    EXPECT_EQ(face.Face.a, 255);
    EXPECT_EQ(face.FadeIn, 0);
    face.FadeOutFrom = 20;
    face.FadeOutPeriod = 2;
    face.FadeOutStep = 5;
    Updates(6); // frames 18..23: fades at 20 and 22
    // Two fades of 5 take 255 to 245. The start frame itself counts, and the period of 2 skips
    // frames 21 and 23.
    EXPECT_EQ(face.Face.a, 245);

    SkillEffectRecord& model = Face(100);
    // With no face material the record counts as a model, and its fades work on Transparency,
    // where 0 is fully shown. Fading in therefore lowers the value, 25, 15, 5, and stops at 0.
    model.Face.material = 0;
    model.Transparency = 25;
    model.FadeIn = 1;
    Updates(3);
    EXPECT_EQ(model.Transparency, 0);
    EXPECT_EQ(model.FadeIn, 0);
    // Frame is already 4 here, past the start of the fade-out, so each of the two updates adds 40.
    model.FadeOutFrom = 1;
    model.FadeOutPeriod = 1;
    model.FadeOutStep = 40;
    Updates(2);
    EXPECT_EQ(model.Transparency, 80) << "a model fades out by growing its transparency";

    SkillEffectRecord& sized = Face(100);
    sized.Face.width = sized.Face.height = 1000;
    sized.GrowFrom = 3;
    sized.ShrinkFrom = 5;
    sized.SizeStep = 10;
    Updates(2); // frames 2, 3: grows at 3
    EXPECT_EQ(sized.Face.width, 1010);
    Updates(3); // frames 4, 5, 6: grows at each, shrinks at 6
    // Growth begins on its start frame, but shrinking only on the frame after its own: 1010 + 30 -
    // 10 = 1030. If frame 5 shrank as well, the width would be 1020.
    EXPECT_EQ(sized.Face.width, 1030);
}

TEST_F(SkillEffectRecordsTest, OnlyThePlayersThirdAnimaSpiritsEndByKind) {
    auto other = MakeUnit(9);
    // Both owners must count as drawn, because a spirit whose owner is not shown ends by itself
    // and would hide what is tested here.
    player->drawnCount = other->drawnCount = 1;
    std::vector<SkillEffectRecord*> own, theirs;
    for (int i = 0; i < 3; ++i) {
        SkillEffectRecord& r = Face(500);
        r.Kind = RECORD_KIND_THIRD_ANIMA;
        r.Owner = player.get();
        own.push_back(&r);
        SkillEffectRecord& s = Face(500);
        s.Kind = RECORD_KIND_THIRD_ANIMA;
        s.Owner = other.get();
        theirs.push_back(&s);
    }
    SkillEffectRecord& zenith = Face(500);
    zenith.Kind = RECORD_KIND_ZENITH;
    zenith.Owner = player.get();
    SkillEffectRecord& delayed = Face(500);
    delayed.Kind = RECORD_KIND_THIRD_ANIMA;
    delayed.Owner = player.get();
    delayed.Frame = -10;

    // Neither the zenith kind nor this other number ends anything through this call, not even the
    // player's own zenith record. The 8 counted are three spirits for each owner, the zenith and
    // the delayed spirit.
    EndOwnSkillEffect(RECORD_KIND_ZENITH);
    EndOwnSkillEffect(0x8100003);
    Updates(1);
    EXPECT_EQ(InUse(), 8) << "another kind changes nothing";

    // The records are read only after one more update, so the test does not fix whether the call
    // or the step frees them. The delayed spirit stands at frame -8 by then, so it is left alone.
    EndOwnSkillEffect(RECORD_KIND_THIRD_ANIMA);
    Updates(1);
    for (SkillEffectRecord* r : own)
        EXPECT_EQ(r->InUse, 0);
    for (SkillEffectRecord* r : theirs)
        EXPECT_EQ(r->InUse, 1) << "another character's spirits stay";
    EXPECT_EQ(zenith.InUse, 1);
    EXPECT_EQ(delayed.InUse, 1) << "a spirit not started yet is left to start";
}

TEST_F(SkillEffectRecordsTest, TheOrbitStepTakesItsOffsetFromTheAdvancedAngle) {
    SkillEffectRecord& r = Face(100);
    r.MoveMode = 1;
    r.OrbitRadius.z = 365;
    r.OrbitSpeed = 1024;
    // The angle goes from 0 to 1024 first, and a quarter turn then carries the radius from z to x.
    // Taking the old angle would leave the record at z 365. The facing is (-1024 - 1024) & 4095 =
    // 2048.
    Updates(1);
    EXPECT_EQ(r.OrbitAngle, 1024);
    EXPECT_NEAR(r.Pos.x, 365, 1);
    EXPECT_NEAR(r.Pos.z, 0, 1);
    EXPECT_EQ(r.Angle.y, 2048);
}

TEST_F(SkillEffectRecordsTest, ThirdAnimaSpiritsEndWhenTheirOwnerDiesOrLeaves) {
    smMOTIONDEF dying{};
    dying.stateCode = MOTION_STATE_DIE;
    sFIELD town{}, hunting{};
    town.FieldType = FIELD_TYPE_TOWN;
    hunting.FieldType = FIELD_TYPE_FOREST;
    // Each case makes one change to a healthy owner, so one that ends the spirit does so by that
    // change alone. Being on the second stage is not enough: the type of the field there decides.
    struct Case {
        const char* name;
        std::function<void(smUNIT&)> change;
        bool ends;
    } cases[] = {
        {"alive", [](smUNIT&) {}, false},
        {"dying", [&](smUNIT& u) { u.motion = &dying; }, true},
        {"gone", [](smUNIT& u) { u.inUse = 0; }, true},
        {"not shown", [](smUNIT& u) { u.drawnCount = 0; }, true},
        {"in a town",
         [&](smUNIT& u) {
             u.stageSlot = 1;
             PlayStagePair.field[1] = &town;
         },
         true},
        {"in a hunting field",
         [&](smUNIT& u) {
             u.stageSlot = 1;
             PlayStagePair.field[1] = &hunting;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = MakeUnit(5);
        owner->drawnCount = 1;
        // The mark is set by hand to see that it is cleared together with the spirit, and kept
        // when the spirit stays.
        owner->thirdAnimaMark = 1;
        SkillEffectRecord& r = Face(500);
        r.Kind = RECORD_KIND_THIRD_ANIMA;
        r.Owner = owner.get();
        c.change(*owner);
        Updates(1);
        EXPECT_EQ(r.InUse, c.ends ? 0 : 1);
        EXPECT_EQ(owner->thirdAnimaMark, c.ends ? 0 : 1);
        // The owner is destroyed at the end of the round, so a spirit that survived must be ended
        // first or the table would keep a pointer to a dead unit.
        EndSkillEffectRecord(&r);
    }
}

TEST_F(SkillEffectRecordsTest, StunStarsCircleOverTheHeadAndFollowTheCharacter) {
    auto unit = MakeUnit(3, 50000, 1000, 70000);
    ASSERT_EQ(StartStunStars(unit.get(), 90), 1);
    ASSERT_EQ(InUse(), 8);
    // Positions are taken relative to the unit, so the two snapshots can be compared although the
    // unit moves in between. The stars fill the first eight slots because the table was empty.
    auto relative = [&] {
        std::vector<smVEC3> out;
        for (int k = 0; k < 8; ++k) {
            const SkillEffectRecord& r = SkillEffectRecords[k];
            out.push_back({r.Pos.x - unit->pX, r.Pos.y - unit->pY, r.Pos.z - unit->pZ});
        }
        return out;
    };
    for (int k = 0; k < 8; ++k) {
        const SkillEffectRecord& r = SkillEffectRecords[k];
        EXPECT_EQ(r.Kind, RECORD_KIND_ORBIT);
        EXPECT_EQ(r.QuadHalfW, 128 + 64 * k);
        EXPECT_EQ(r.OrbitAngle, 128 * k);
        EXPECT_EQ(r.Angle.x, 3072);
        // At the start the facing falls by 256 a star, twice the step of the orbit angle: star 0
        // faces 3072, star 1 2816 and star 7 1280. Once the orbit step runs, the facing follows
        // the orbit angle instead, as checked after the updates.
        EXPECT_EQ(r.Angle.y, (-1024 - 256 * k) & 4095);
        EXPECT_NE(r.Model, nullptr);
        EXPECT_EQ(r.Pos.y, unit->pY + 13000);
        if (k > 0) {
            // Each star lies one side of the polygon (365) further than the one before.
            const SkillEffectRecord& p = SkillEffectRecords[k - 1];
            // Neighbouring stars are 128 apart in angle, so a full turn of 4096 has 32 such sides.
            const double side = std::hypot(r.Pos.x - p.Pos.x, r.Pos.z - p.Pos.z);
            EXPECT_NEAR(side, 365.0, 2.0) << k;
        }
    }
    const std::vector<smVEC3> start = relative();
    unit->pX += 4000;
    unit->pZ -= 2000;
    Updates(32);
    const std::vector<smVEC3> turned = relative();
    for (int k = 0; k < 8; ++k) {
        // One turn in 32 steps: each star is back where it was over the moved character, up to
        // the rounding of the offsets.
        EXPECT_NEAR(turned[k].x, start[k].x, 64) << k;
        EXPECT_NEAR(turned[k].z, start[k].z, 64) << k;
        EXPECT_EQ(turned[k].y, 13000);
        // The orbit turns the star, and the drawn angles are those from before this step's turn.
        const SkillEffectRecord& r = SkillEffectRecords[k];
        // The orbit angle is not wrapped at a full turn, but the facing made from it is. Star 0
        // stands at 4096 after the turn, its facing is 3072 and its drawn facing, one step behind,
        // is 3200.
        EXPECT_EQ(r.OrbitAngle, 128 * k + 32 * 128);
        EXPECT_EQ(r.Angle.y, (-1024 - r.OrbitAngle) & 4095);
        EXPECT_EQ(r.DrawAngle.y, (-1024 - (r.OrbitAngle - 128)) & 4095);
    }
    // With the 32 updates above this makes 91, one past the life the stars were given.
    Updates(59);
    EXPECT_EQ(InUse(), 0) << "90 steps of life";
}

TEST_F(SkillEffectRecordsTest, AFullTableMakesNoStars) {
    FillTable();
    auto unit = MakeUnit(3);
    EXPECT_EQ(FindFreeSkillEffectRecord(), -1);
    // Called with no slot to take, the starter must leave all records as they are. Its return
    // value is not checked.
    StartStunStars(unit.get(), 90);
    for (const SkillEffectRecord& r : SkillEffectRecords)
        EXPECT_EQ(r.Kind, 0);
    // The records filled by hand hold no quad, so the bytes can be wiped without ending each
    // record, and the endless ones do not stay in the shared table.
    std::memset(static_cast<void*>(SkillEffectRecords), 0, sizeof SkillEffectRecords);
}

TEST_F(SkillEffectRecordsTest, AnAnimatedQuadIsRebuiltInPlace) {
    static const int32_t images[3] = {21, 22, 23};
    // The local table hides the fixture member of the same name, so this-> is needed to reach the
    // image set. A count of 30 takes in images 21 to 23.
    this->images.set().count = 30;
    const int i = FindFreeSkillEffectRecord();
    const smVEC3 at{0, 0, 0};
    InitSkillEffectRecord(i, 2, nullptr, &at, 0);
    SkillEffectRecord& r = SkillEffectRecords[i];
    r.Life = ENDLESS_LIFE;
    r.QuadImage = images[0];
    r.QuadHalfW = 300;
    r.QuadHalfH = 200;
    r.AniImages = images;
    r.AniCount = 3;
    r.AniDelay = 1;
    // The image and the half sizes have to be set before this call, which makes the model and its
    // single mesh from them.
    BuildRecordQuad(&r);
    smMODEL* model = r.Model;
    smMESH* mesh = r.QuadMesh;
    ASSERT_NE(model, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(model->meshCount, 1);
    // Each update changes the image and rebuilds the quad. The same pointers and unchanged counts
    // show that the mesh is rewritten, not replaced by a new one or added to.
    for (int step = 0; step < 20; ++step) {
        Updates(1);
        SCOPED_TRACE(step);
        EXPECT_EQ(r.Model, model);
        EXPECT_EQ(r.QuadMesh, mesh);
        EXPECT_EQ(mesh->vertexCount, 4);
        EXPECT_EQ(mesh->faceCount, 2);
        EXPECT_EQ(mesh->uvCount, 2);
        EXPECT_EQ(mesh->faces[0].material, images[r.AniFrame]);
        EXPECT_EQ(mesh->faces[1].material, images[r.AniFrame]);
    }
    const int corners[4][3] = {{-300, -200, 0}, {300, -200, 0}, {-300, 200, 0}, {300, 200, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(mesh->vertices[k].x, corners[k][0]) << k;
        EXPECT_EQ(mesh->vertices[k].y, corners[k][1]) << k;
        EXPECT_EQ(mesh->vertices[k].z, corners[k][2]) << k;
    }
    // Two triangles, texture coordinates in whole images.
    const struct {
        int v[3];
        float u[3], v2[3];
    } faces[] = {{{0, 1, 2}, {0, 1, 0}, {0, 0, 1}}, {{2, 1, 3}, {0, 1, 1}, {1, 0, 1}}};
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const smMESH_FACE& face = mesh->faces[f];
        ASSERT_NE(face.uv, nullptr);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(face.v[k], faces[f].v[k]);
            EXPECT_FLOAT_EQ(face.uv->u[k], faces[f].u[k]);
            EXPECT_FLOAT_EQ(face.uv->v[k], faces[f].v2[k]);
        }
    }
    // The quad's image is drawn at full brightness from both sides.
    const smMTRL& m = ImageMaterials->materials[images[r.AniFrame]];
    EXPECT_EQ(m.selfIllum, 1.0f);
    EXPECT_NE(m.twoSided, 0);
    EndSkillEffectRecord(&r); // frees the quad (checked by the sanitizer)
    // The pointers are cleared as the quad is freed, so the slot does not keep addresses of freed
    // memory. The local model and mesh must not be used from here on.
    EXPECT_EQ(r.Model, nullptr);
    EXPECT_EQ(r.QuadMesh, nullptr);
}

TEST_F(SkillEffectRecordsTest, MovingByVelocityTurnsItByTheAngles) {
    // An angle of 1024 is a quarter turn. About y it takes z to x and x to -z, about x it takes y
    // to z and z to -y, and about z it takes x to y and y to -x, so each turn is pinned with its
    // sign.
    struct Case {
        smROT3 angle;
        smVEC3 velocity, moved;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1000}, {0, 0, 1000}},     {{0, 1024, 0}, {0, 0, 1000}, {1000, 0, 0}},
        {{1024, 0, 0}, {0, 1000, 0}, {0, 0, 1000}},  {{0, 0, 1024}, {1000, 0, 0}, {0, 1000, 0}},
        {{0, 0, 1024}, {0, 1000, 0}, {-1000, 0, 0}}, {{1024, 0, 0}, {0, 0, 1000}, {0, -1000, 0}},
        {{0, 1024, 0}, {1000, 0, 0}, {0, 0, -1000}},
    };
    for (const Case& c : cases) {
        // A zeroed local record is enough, since the move needs no table slot. Pos starts at the
        // origin and so ends up as the movement itself.
        SkillEffectRecord r{};
        r.Angle = c.angle;
        r.Velocity = c.velocity;
        MoveRecordByVelocity(&r);
        EXPECT_NEAR(r.Pos.x, c.moved.x, 2);
        EXPECT_NEAR(r.Pos.y, c.moved.y, 2);
        EXPECT_NEAR(r.Pos.z, c.moved.z, 2);
    }
}

// The draw through the recording device.
class SkillEffectRecordDrawTest : public SkillDrawFixture {
  protected:
    // This fixture does not build on LiveEffectFixture, so it holds its own guard for the effect
    // state.
    testing_support::ScopedLiveEffects effects;

    size_t DrawRecords() {
        DrawEffectParticles(&camera, &angle); // keeps the frame camera the faces use
        // Recording begins after the particle pass, so that pass adds nothing to the count. The
        // count is taken before recording is switched off.
        plat::D3D9SetRecording(device.dev, true);
        DrawSkillEffectRecords(&camera, &angle);
        const size_t n = plat::D3D9Records(device.dev).size();
        plat::D3D9SetRecording(device.dev, false);
        return n;
    }
    // No draw test runs an update, so a record stays at Frame 1, the first frame at which it is
    // drawn.
    static SkillEffectRecord& Record(int mode, int z) {
        const int i = FindFreeSkillEffectRecord();
        const smVEC3 at{0, 0, z};
        InitSkillEffectRecord(i, mode, nullptr, &at, 0);
        SkillEffectRecord& r = SkillEffectRecords[i];
        r.Life = 100;
        return r;
    }
};

TEST_F(SkillEffectRecordDrawTest, LiveRecordsAreDrawnAndCarriersAndDelayedOnesAreNot) {
    EXPECT_EQ(DrawRecords(), 0u);
    SkillEffectRecord& face = Record(1, 100 * kMap);
    face.Face.material = 3;
    face.Face.width = face.Face.height = 3840;
    const size_t faceDraws = DrawRecords();
    EXPECT_GT(faceDraws, 0u);
    face.Hidden = 1;
    EXPECT_EQ(DrawRecords(), 0u) << "a carrier";
    face.Hidden = 0;
    face.Frame = 0;
    EXPECT_EQ(DrawRecords(), 0u) << "not started yet";
    // The face is ended so that the draws counted below can come only from the quad.
    EndSkillEffectRecord(&face);

    SkillEffectRecord& quad = Record(2, 100 * kMap);
    quad.QuadImage = 4;
    quad.QuadHalfW = quad.QuadHalfH = 2000;
    BuildRecordQuad(&quad);
    quad.Transparency = 300;
    // A value other than zero is planted so that a draw which reset the offset to 0, rather than
    // restoring it, would be noticed.
    MainPipeline.colourOffsetA = 7;
    EXPECT_GT(DrawRecords(), 0u);
    EXPECT_EQ(quad.Transparency, 255) << "clamped and kept";
    EXPECT_EQ(MainPipeline.colourOffsetA, 7) << "the colour offsets are put back";
    EXPECT_EQ(MainPipeline.colourOffsetR, 0);
    quad.AniFrame = 2;
    DrawRecords();
    EXPECT_EQ(quad.Model->currentFrame, 320) << "a key frame of 160 ticks per animation frame";
}

TEST_F(SkillEffectRecordDrawTest, FacesAreDrawnFarthestFirstAndAtOneDepthInIndexOrder) {
    // Left near, right far, centre near: the far one first, then the near ones in index order.
    const struct { int x, z; } faces[] = {{-20 * kMap, 80 * kMap}, {20 * kMap, 150 * kMap}, {0, 80 * kMap}};
    for (const auto& f : faces) {
        SkillEffectRecord& r = Record(1, f.z);
        r.Face.x = f.x;
        // This gives the model points the opposite order of depth: 150 for the near faces and 80
        // for the far one. Sorting by Pos would draw the far face last.
        r.Pos.z = 230 * kMap - f.z; // the faces sort by where they are drawn, not by the model point
        r.Face.material = 3;
        r.Face.width = r.Face.height = 1024;
    }
    DrawEffectParticles(&camera, &angle);
    plat::D3D9SetRecording(device.dev, true);
    DrawSkillEffectRecords(&camera, &angle);
    // This is a reference to the device's own list, so the vertices are read before recording is
    // switched off.
    const auto& records = plat::D3D9Records(device.dev);
    ASSERT_EQ(records.size(), 3u);
    std::vector<float> meanX;
    for (const plat::D3D9DrawRecord& r : records)
        meanX.push_back(MeanScreenX(r));
    plat::D3D9SetRecording(device.dev, false);
    // On the screen the left face lies lowest in x, the centre one in the middle and the right one
    // highest, even at its greater depth. The mean x therefore tells which face each draw belongs
    // to.
    EXPECT_GT(meanX[0], meanX[2]) << "the far right face first";
    EXPECT_LT(meanX[1], meanX[2]) << "then the near left one (the lower index), then the centre one";
}

} // namespace
} // namespace live_effect_test
