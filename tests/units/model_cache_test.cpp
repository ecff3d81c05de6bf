// The unit model cache: hits and misses, names, references, the animation entries, the load
// ring and the synchronous unit load.
#include "unit_fixture.h"

#include "base/string_utils.h"
#include "engine/stage.h"
#include "units/drop_item.h"

namespace {

using namespace unit_test;

// Helpers for counting taken cache slots and for writing small models whose size tells them apart.
class ModelCacheTest : public UnitFixture {
  protected:
    // A slot is in use while it has a model. The name and the hash cannot tell, as they may be
    // left over from an entry already released.
    static int CountInUse(const ModelCache& cache) {
        int n = 0;
        for (const ModelCacheEntry& e : cache.entries)
            n += e.model != nullptr;
        return n;
    }

    // A one-box rigid model whose box is `size` units wide.
    static void WriteBoxModel(const std::string& name, int size) {
        // The mesh is one triangle with corners (0,0,0), (size,0,0) and (0,size,0), so the size
        // can be read back from the loaded model: 4 gives a horizontal extent of 4 * 256 = 1024.
        const std::string s = std::to_string(size);
        std::string text =
            "*3DSMAX_ASCIIEXPORT 200\n*SCENE {\n\t*SCENE_LASTFRAME 0\n}\n*GEOMOBJECT {\n"
            "\t*NODE_NAME \"box\"\n\t*NODE_TM {\n\t\t*NODE_NAME \"box\"\n"
            "\t\t*TM_ROW0 1.0 0.0 0.0\n\t\t*TM_ROW1 0.0 1.0 0.0\n\t\t*TM_ROW2 0.0 0.0 1.0\n"
            "\t\t*TM_ROW3 0.0 0.0 0.0\n\t}\n\t*MESH {\n\t\t*MESH_NUMVERTEX 3\n"
            "\t\t*MESH_NUMFACES 1\n\t\t*MESH_VERTEX_LIST {\n"
            "\t\t\t*MESH_VERTEX 0\t0.0\t0.0\t0.0\n\t\t\t*MESH_VERTEX 1\t" +
            s + ".0\t0.0\t0.0\n\t\t\t*MESH_VERTEX 2\t0.0\t" + s +
            ".0\t0.0\n\t\t}\n\t\t*MESH_FACE_LIST {\n"
            "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 0\n"
            "\t\t}\n\t}\n}\n";
        WriteGameFile(name, text);
    }
};

TEST_F(ModelCacheTest, NameHashIsTheCaseBlindKeyOfTheCaches) {
    // In the one-letter case the low half is 65, the code of capital A, so letters are hashed in
    // upper case. An empty text and a null pointer both give 0.
    const struct {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {"abc", 0x4E03018E},
        {"ABC", 0x4E03018E},
        {"", 0},
        {"a", (1u << 16) | 65},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetNameHash(c.text), c.hash) << c.text;
    EXPECT_EQ(GetNameHash(nullptr), 0u);
}

TEST_F(ModelCacheTest, TheSameFileIsLoadedOnceAndCounted) {
    ModelCacheEntry* a = LoadCachedModel(&UnitModelCache, kHero);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->model, nullptr);
    ASSERT_NE(a->modelDef, nullptr);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_STREQ(a->fileName, kHero);
    EXPECT_EQ(a->nameHash, GetNameHash(kHero));
    // A name differing only in case is the same file.
    ModelCacheEntry* b = LoadCachedModel(&UnitModelCache, "CHAR\\Sample\\HERO.inf");
    EXPECT_EQ(b, a);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(CountInUse(UnitModelCache), 1);

    // The entries are slots of the cache itself, so the pointer may still be read after the last
    // release. The count goes 2, 1, 0, and the model and its definition go only at 0.
    ReleaseCachedModel(a);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_NE(a->model, nullptr);
    ReleaseCachedModel(a);
    EXPECT_EQ(a->refCount, 0);
    EXPECT_EQ(a->model, nullptr);
    EXPECT_EQ(a->modelDef, nullptr);
    // A released entry with no references left is not released again.
    ReleaseCachedModel(a);
    EXPECT_EQ(a->refCount, 0);
    ReleaseCachedModel(nullptr);
    // A freed slot keeps its stale name but is not found by it.
    ModelCacheEntry* again = LoadCachedModel(&UnitModelCache, kHero);
    ASSERT_NE(again, nullptr);
    // The count starts again at 1, so the reload filled a slot anew and did not add to what the
    // released one had left.
    EXPECT_EQ(again->refCount, 1);
}

TEST_F(ModelCacheTest, NamesWithOneHashStillGetTheirOwnModels) {
    // Four letters moved by +1, -3, +3 and -1 keep both sums of the hash.
    const std::string first = "object\\sample\\boxmmmm.ase";
    // The letters mmmm become njpl. The moves add up to 0, and so do the moves times their places:
    // 0 - 3 + 6 - 3. The length is the same as well.
    const std::string second = "object\\sample\\boxnjpl.ase";
    ASSERT_EQ(GetNameHash(first.c_str()), GetNameHash(second.c_str()));
    WriteBoxModel(first, 4);
    WriteBoxModel(second, 9);

    ModelCacheEntry* a = LoadCachedModel(&UnitModelCache, first.c_str());
    ModelCacheEntry* b = LoadCachedModel(&UnitModelCache, second.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A lookup by hash alone would return the first entry again with a count of 2. Two entries
    // with one reference each, and extents of 1024 and 2304, show that the names are compared too.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(b->refCount, 1);
    EXPECT_EQ(a->model->horizontalExtent, 4 * 256);
    EXPECT_EQ(b->model->horizontalExtent, 9 * 256);
}

TEST_F(ModelCacheTest, RefusesWhatItCannotLoad) {
    // With its folder and ending this name has 78 characters: 14 + 60 + 4.
    const std::string tooLong = "object\\sample\\" + std::string(60, 'x') + ".ase";
    const char* names[] = {"char\\sample\\nothing.inf", "object\\sample\\nothing.ase", tooLong.c_str(), "",
                           nullptr};
    for (const char* name : names) {
        EXPECT_EQ(LoadCachedModel(&UnitModelCache, name), nullptr) << (name ? name : "(null)");
        EXPECT_EQ(LoadCachedAnimation(&AnimationCache, name), nullptr) << (name ? name : "(null)");
    }
    EXPECT_EQ(LoadCachedModel(nullptr, kHero), nullptr);
    // A refused load must not leave a slot taken in either cache, or repeated failures would use
    // the cache up.
    EXPECT_EQ(CountInUse(UnitModelCache), 0);
    EXPECT_EQ(CountInUse(AnimationCache), 0);
}

TEST_F(ModelCacheTest, ModelsShareTheirSkeletonAndReleaseItLast) {
    // A second body over the hero's skeleton.
    MakeModelText("char\\sample\\twin.inf", "*모양파일\thero.ase\n*동작파일\t\"hero_motion.ase\"\n"
                                            "*동작모음\t\"hero_stand.ase\"\n*서있기동작\t0 40 반복\n");
    ModelCacheEntry* hero = LoadCachedModel(&UnitModelCache, kHero);
    ModelCacheEntry* twin = LoadCachedModel(&UnitModelCache, "char\\sample\\twin.inf");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(twin, nullptr);
    ModelCacheEntry* skeleton = hero->skeletonLink;
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(twin->skeletonLink, skeleton);
    // The skeleton is counted once for each body that links to it, not once for each unit that is
    // drawn, so two loaded bodies make 2.
    EXPECT_EQ(skeleton->refCount, 2);
    EXPECT_EQ(hero->model->skeleton, skeleton->model);
    EXPECT_EQ(skeleton->modelDef, nullptr);
    EXPECT_EQ(hero->faceLink, nullptr);

    // Releasing a body also gives back its reference to the skeleton. With the twin still loaded
    // the skeleton must stay, because the twin's model points at it; the second release brings the
    // count to 0 and frees it.
    ReleaseCachedModel(hero);
    EXPECT_EQ(skeleton->refCount, 1);
    EXPECT_NE(skeleton->model, nullptr);
    ReleaseCachedModel(twin);
    EXPECT_EQ(skeleton->refCount, 0);
    EXPECT_EQ(skeleton->model, nullptr);
    EXPECT_EQ(CountInUse(AnimationCache), 0);
}

TEST_F(ModelCacheTest, AMissingSkeletonLeavesTheModelWithoutAnimation) {
    // The mesh exists and only the motion file does not. That is no reason to refuse the model: it
    // loads with both skeleton pointers null.
    MakeModelText("char\\sample\\lost.inf", "*모양파일\thero.ase\n*동작파일\t\"nowhere_motion.ase\"\n");
    ModelCacheEntry* e = LoadCachedModel(&UnitModelCache, "char\\sample\\lost.inf");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->skeletonLink, nullptr);
    EXPECT_EQ(e->model->skeleton, nullptr);
    // No slot of the animation cache was taken or counted for the missing file.
    EXPECT_EQ(CountInUse(AnimationCache), 0);
    for (const ModelCacheEntry& slot : AnimationCache.entries)
        EXPECT_EQ(slot.refCount, 0);
}

TEST_F(ModelCacheTest, AMissingMeshKeepsNoSkeletonReference) {
    // The reverse of a missing skeleton: the motion file is there but the mesh is not, and the
    // load fails. An empty animation cache shows that no skeleton stays behind without a body to
    // release it.
    MakeModelText("char\\sample\\hollow.inf", "*모양파일\tnomesh.ase\n*동작파일\t\"hero_motion.ase\"\n");
    EXPECT_EQ(LoadCachedModel(&UnitModelCache, "char\\sample\\hollow.inf"), nullptr);
    EXPECT_EQ(CountInUse(UnitModelCache), 0);
    EXPECT_EQ(CountInUse(AnimationCache), 0);
}

TEST_F(ModelCacheTest, MotionFramesMoveToTheirAnimationFile) {
    ModelCacheEntry* e = LoadCachedModel(&UnitModelCache, kHero);
    ASSERT_NE(e, nullptr);
    // stand 40, walk 32, run 20 frames, then the attacks: each file starts where the last ended.
    const struct {
        int state, start, end;
    } cases[] = {
        {MOTION_STATE_STAND, 0, 40},    {MOTION_STATE_WALK, 40, 72}, {MOTION_STATE_RUN, 72, 92},
        {MOTION_STATE_ATTACK, 92, 122}, {MOTION_STATE_EAT, 92, 112},
    };
    for (const auto& c : cases) {
        const std::vector<int> motions = MotionsOf(e->modelDef, c.state);
        ASSERT_FALSE(motions.empty()) << c.state;
        EXPECT_EQ(e->modelDef->motions[motions[0]].startFrame, c.start) << c.state;
        EXPECT_EQ(e->modelDef->motions[motions[0]].endFrame, c.end) << c.state;
    }
    // A second load takes the shifted copy as it is.
    ModelCacheEntry* again = LoadCachedModel(&UnitModelCache, kHero);
    // Moving the frames again on a cache hit would put the start of run at 72 + 72 = 144.
    EXPECT_EQ(again->modelDef->motions[MotionsOf(again->modelDef, MOTION_STATE_RUN)[0]].startFrame, 72);
}

// Sends 90 requests through the ring to cover its wrap, and checks after each one that it was
// served before the queueing call returned.
TEST_F(ModelCacheTest, TheLoadRingServesEachRequestAtOnceInOrder) {
    EXPECT_EQ(ServeModelLoadRequest(), 0); // nothing waits
    DropItem items[3] = {};
    const char* files[3] = {kCrate, "image\\dovarada\\items\\dropitem\\itws201.ase", kCrate};
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 3; ++i) {
            const int before = ModelLoadQueue.writeCounter;
            ASSERT_EQ(QueueDropItemModelLoad(&items[i], files[i]), 1);
            EXPECT_EQ(ModelLoadQueue.writeCounter, before + 1);
            EXPECT_EQ(ModelLoadQueue.readCounter, ModelLoadQueue.writeCounter);
            // The counters keep rising and only the index wraps: with 64 slots, request 70 is
            // found in slot 6.
            const ModelLoadRequest& r = ModelLoadQueue.requests[before % MODEL_LOAD_RING];
            EXPECT_EQ(r.item, &items[i]);
            EXPECT_EQ(r.unit, nullptr);
            EXPECT_EQ(r.done, 1);
            EXPECT_EQ(items[i].ready, 1);
            EXPECT_EQ(items[i].loading, 0);
            EXPECT_STREQ(items[i].modelFile, files[i]);
        }
    }
    EXPECT_EQ(ModelLoadQueue.writeCounter, 90); // past the ring's 64 slots
    // Each item holds one reference; the old entry was let go when the new one came.
    ModelCacheEntry* crate = items[0].entry;
    EXPECT_EQ(crate, items[2].entry);
    // Items 0 and 2 show the crate, so it has two references after 30 rounds. If the old entry
    // were not let go at each reload, the count would have grown to 60.
    EXPECT_EQ(crate->refCount, 2);
    EXPECT_EQ(items[1].entry->refCount, 1);
    EXPECT_EQ(items[0].model, crate->model);
}

TEST_F(ModelCacheTest, AStageRequestLoadsTheStageAndMarksItReady) {
    smSTAGE field;
    const int counter = ModelLoadQueue.writeCounter;
    // For a stage the queueing call returns the write counter after its request, not a success
    // flag. The missing stage below therefore still returns counter + 2, and its failure shows
    // only in done and ready, which stay 0.
    EXPECT_EQ(QueueStageLoad(&field, "field\\zorodive\\village-2.ase"), counter + 1);
    EXPECT_EQ(ModelLoadQueue.readCounter, counter + 1);
    EXPECT_EQ(ModelLoadQueue.requests[counter].stage, &field);
    EXPECT_EQ(ModelLoadQueue.requests[counter].done, 1);
    EXPECT_EQ(field.ready, 1);
    EXPECT_GT(field.faceCount, 0);

    smSTAGE missing;
    EXPECT_EQ(QueueStageLoad(&missing, "field\\zorodive\\nothing.ase"), counter + 2);
    EXPECT_EQ(ModelLoadQueue.requests[counter + 1].done, 0);
    EXPECT_EQ(missing.ready, 0);
}

TEST_F(ModelCacheTest, AStageQueuedAfterAUnitIsServedWithinItsOwnCall) {
    // Every queueing call serves its request before it returns, so a stage never waits behind one.
    const int counter = ModelLoadQueue.writeCounter;
    smUNIT unit;
    // A unit's queueing call returns 1 and a stage's returns the counter, so the two results
    // cannot be compared with each other.
    ASSERT_EQ(QueueUnitModelLoad(&unit, kHero, nullptr), 1);
    EXPECT_EQ(ModelLoadQueue.readCounter, counter + 1);
    smSTAGE field;
    EXPECT_EQ(QueueStageLoad(&field, "field\\zorodive\\village-2.ase"), counter + 2);
    EXPECT_EQ(ModelLoadQueue.readCounter, counter + 2);
    EXPECT_EQ(field.ready, 1);
    unit.ReleaseModels();
    FlushModelReleaseQueue();
}

TEST_F(ModelCacheTest, AUnitRequestAttachesTheModelsAndReleasesTheOldOnes) {
    smUNIT unit;
    unit.smCharInfo.classCode = 1;
    ASSERT_EQ(QueueUnitModelLoad(&unit, kCrawler, nullptr), 1);
    EXPECT_EQ(unit.ready, 1);
    EXPECT_EQ(unit.inUse, 1);
    EXPECT_EQ(unit.loading, 0);
    // Held on to so that the slot can be looked at after the hero has replaced the crawler. The
    // slot belongs to the cache and stays readable when its model is gone.
    ModelCacheEntry* crawler = unit.bodyEntry;
    ASSERT_NE(crawler, nullptr);
    EXPECT_STREQ(unit.smCharInfo.modelFile, kCrawler);
    ASSERT_NE(unit.motion, nullptr);
    EXPECT_EQ(unit.motion->stateCode, MOTION_STATE_STAND);

    ASSERT_EQ(QueueUnitModelLoad(&unit, kHero, kCrate), 1);
    // The entry and the plain model pointer are set together; a unit drawing from one while
    // holding a reference to the other could lose its model.
    EXPECT_EQ(unit.bodyEntry->model, unit.bodyModel);
    EXPECT_STREQ(unit.smCharInfo.modelFile, kHero);
    EXPECT_STREQ(unit.smCharInfo.headModelFile, kCrate);
    ASSERT_NE(unit.headEntry, nullptr);
    EXPECT_EQ(unit.headModel, unit.headEntry->model);
    // The crawler had no other holder.
    EXPECT_EQ(crawler->model, nullptr);
    EXPECT_EQ(ModelLoadQueue.requests[1].done, 1);
}

// The old models may be let go only after the new body has loaded, so that a failed change leaves
// the unit as it was.
TEST_F(ModelCacheTest, AUnitWhoseNewBodyFailsKeepsItsModels) {
    smUNIT unit;
    ASSERT_EQ(QueueUnitModelLoad(&unit, kHero, kCrate), 1);
    ModelCacheEntry* body = unit.bodyEntry;
    ModelCacheEntry* head = unit.headEntry;
    smMOTIONDEF* motion = unit.motion;
    GameClock = 777000;
    // The result 1 says that the request was queued, not that the model loaded. The failure is
    // seen in LastFailedUnitLoadTime, which takes the game clock. The request is still marked
    // done, unlike that of a stage that fails.
    ASSERT_EQ(QueueUnitModelLoad(&unit, "char\\sample\\nothing.inf", nullptr), 1);
    EXPECT_EQ(LastFailedUnitLoadTime, 777000u);
    EXPECT_EQ(ModelLoadQueue.requests[1].done, 1);
    EXPECT_EQ(unit.loading, 0);
    // Still attached and still held: the entries the unit uses are not released under it.
    EXPECT_EQ(unit.bodyEntry, body);
    EXPECT_EQ(unit.headEntry, head);
    EXPECT_EQ(unit.motion, motion);
    // One reference each: the failed change neither gave back the unit's own nor added a second.
    EXPECT_EQ(body->refCount, 1);
    EXPECT_EQ(head->refCount, 1);
    EXPECT_NE(body->model, nullptr);
    EXPECT_NE(head->model, nullptr);
}

TEST_F(ModelCacheTest, AHeadThatFailsIsLeftOut) {
    smUNIT unit;
    // Only the body decides whether the load succeeds. A missing head leaves the unit ready
    // without one, and its file name is emptied so that the information does not name a model that
    // is not there.
    ASSERT_EQ(QueueUnitModelLoad(&unit, kHero, "object\\sample\\nohead.ase"), 1);
    EXPECT_EQ(unit.ready, 1);
    EXPECT_EQ(unit.headEntry, nullptr);
    EXPECT_EQ(unit.headModel, nullptr);
    EXPECT_STREQ(unit.smCharInfo.headModelFile, "");
}

TEST_F(ModelCacheTest, HeadModelsDecideTheDefinitionInUse) {
    // Names the same motion file as the hero, so both bodies link to one skeleton entry; this is
    // what makes the definition shared below.
    MakeModelText("char\\sample\\hood.inf", "*모양파일\thero.ase\n*동작파일\t\"hero_motion.ase\"\n");
    const struct {
        const char* head;
        int defInUse, hasSecondary;
    } cases[] = {
        {nullptr, UNIT_DEF_PRIMARY, 0},
        {kCrate, UNIT_DEF_PRIMARY, 1},                  // no skeleton: not the body's
        {"char\\sample\\hood.inf", UNIT_DEF_SHARED, 0}, // the body's skeleton
        {kCrawler, UNIT_DEF_PRIMARY, 1},                // a skeleton of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head ? c.head : "(none)");
        smUNIT unit;
        ASSERT_EQ(LoadUnitModel(&unit, kHero, c.head, nullptr, nullptr), 1);
        EXPECT_EQ(unit.defInUse, c.defInUse);
        EXPECT_EQ(unit.hasSecondary, c.hasSecondary);
        // The head's definition is kept even where hasSecondary is 0, as with the hood, so the
        // pointer alone does not tell whether the head has a motion of its own.
        EXPECT_EQ(unit.secondaryDef, unit.headEntry ? unit.headEntry->modelDef : nullptr);
        EXPECT_EQ(unit.faceModel, nullptr);
        unit.ReleaseModels();
    }
}

// Two rigid models have no skeleton between them: that is one shared (absent) skeleton, and
// both are drawn.
TEST_F(ModelCacheTest, ARigidBodyAndHeadShareTheirMissingSkeleton) {
    MakeModelText("object\\sample\\cratebody.inf", "*모양파일\tcrate.ase\n");
    // The crate on the hero gives UNIT_DEF_PRIMARY, since no skeleton differs from the hero's. On
    // a rigid body the same crate gives UNIT_DEF_SHARED, because both skeleton pointers are null
    // and so are equal.
    const struct {
        const char* head;
        int defInUse, hasSecondary;
    } cases[] = {
        {nullptr, UNIT_DEF_PRIMARY, 0},
        {kCrate, UNIT_DEF_SHARED, 0},
        {kCrawler, UNIT_DEF_PRIMARY, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head ? c.head : "(none)");
        smUNIT unit;
        ASSERT_EQ(LoadUnitModel(&unit, "object\\sample\\cratebody.inf", c.head, nullptr, nullptr), 1);
        EXPECT_EQ(unit.defInUse, c.defInUse);
        EXPECT_EQ(unit.hasSecondary, c.hasSecondary);
        EXPECT_EQ(unit.secondaryDef, unit.headEntry ? unit.headEntry->modelDef : nullptr);
        EXPECT_EQ(unit.faceModel, nullptr);
        unit.ReleaseModels();
    }
}

TEST_F(ModelCacheTest, LoadUnitModelPlacesTheUnitAtItsFirstMotionSlot) {
    smUNIT unit;
    const int position[3] = {256 * 10, 256 * 3, -256 * 7};
    const int angles[3] = {0, 1024, 0};
    // The failed load comes first, on the same unit, to show that it can still be loaded
    // afterwards.
    EXPECT_EQ(LoadUnitModel(&unit, "char\\sample\\nothing.inf", nullptr, position, angles), 0);
    ASSERT_EQ(LoadUnitModel(&unit, kHero, nullptr, position, angles), 1);
    EXPECT_EQ(unit.ready, 1);
    EXPECT_EQ(unit.pX, 2560);
    // The unit is placed 512 below the height passed in: 3 * 256 = 768 becomes 256. The x value is
    // taken unchanged.
    EXPECT_EQ(unit.pY, 768 - 512);
    EXPECT_EQ(unit.angleY, 1024);
    // Motion index 0 of the primary definition, whatever the body's stand motion was.
    EXPECT_EQ(unit.motionIndex, 0);
    EXPECT_EQ(unit.motion, &unit.primaryDef->motions[0]);
    EXPECT_STREQ(unit.smCharInfo.modelFile, kHero);
    EXPECT_EQ(unit.height, unit.bodyModel->verticalExtent);
    unit.ReleaseModels();
}

TEST_F(ModelCacheTest, LoadModelAsyncQueuesTheBodyAlone) {
    smUNIT unit;
    unit.LoadModelAsync(kCrawler);
    EXPECT_EQ(unit.inUse, 1);
    EXPECT_EQ(unit.ready, 1);
    EXPECT_EQ(unit.headEntry, nullptr);
    // An empty head name in the request stands for no head, so the ring need not hold a null
    // pointer.
    EXPECT_STREQ(ModelLoadQueue.requests[0].headFileName, "");
    EXPECT_STREQ(ModelLoadQueue.requests[0].fileName, kCrawler);
}

// A body whose definition names a head model wears that head, whatever head the caller asks
// for, and the unit's information keeps no head file name for it.
TEST_F(ModelCacheTest, ABodyThatNamesItsHeadWearsIt) {
    MakeModelText("char\\sample\\hood.inf", "*모양파일\thero.ase\n*동작파일\t\"hero_motion.ase\"\n");
    MakeModelText("char\\sample\\hooded.inf",
                  "*모양파일\thero.ase\n*동작파일\t\"hero_motion.ase\"\n*보조동작파일\t\"hood.inf\"\n");
    // Both ways of loading must follow the rule, so each runs with the crawler as the head asked
    // for.
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued" : "synchronous");
        smUNIT unit;
        if (queued)
            ASSERT_EQ(QueueUnitModelLoad(&unit, "char\\sample\\hooded.inf", kCrawler), 1);
        else
            ASSERT_EQ(LoadUnitModel(&unit, "char\\sample\\hooded.inf", kCrawler, nullptr, nullptr), 1);
        ASSERT_NE(unit.headEntry, nullptr);
        EXPECT_STREQ(unit.headEntry->fileName, "char\\sample\\hood.inf");
        // Proves which head is worn: the hood moves on the body's skeleton and gives
        // UNIT_DEF_SHARED, whereas the crawler has its own and would give UNIT_DEF_PRIMARY.
        EXPECT_EQ(unit.defInUse, UNIT_DEF_SHARED);
        EXPECT_STREQ(unit.smCharInfo.headModelFile, "");
        unit.ReleaseModels();
    }
}

// With the animation cache full a model that needs a skeleton is refused.
TEST_F(ModelCacheTest, AFullAnimationCacheRefusesTheModel) {
    auto saved = Save(AnimationCache);
    // A model pointer that is not null makes a slot taken, so none is left for the hero's
    // skeleton. The hash of 0 keeps the slots from matching the name looked for, which would count
    // as a hit.
    for (ModelCacheEntry& e : AnimationCache.entries) {
        e.model = reinterpret_cast<smMODEL*>(&e); // taken; never drawn nor freed here
        e.nameHash = 0;
    }
    EXPECT_EQ(LoadCachedModel(&UnitModelCache, kHero), nullptr);
    // The pointers in the slots are not models, so they are wiped before anything could release
    // them as if they were.
    std::memset(static_cast<void*>(&AnimationCache), 0, sizeof(AnimationCache));
}

} // namespace
