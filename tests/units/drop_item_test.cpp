// The ground items: the announcement, the model each shows, the ground height, the expiry and the
// hand-over of the model when the item goes.
#include "unit_fixture.h"

#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "engine/stage_fixture.h"
#include "units/drop_item.h"
#include "units/model_cache.h"
#include "support/temp_dir.h"
#include "world/model_release.h"

#include <cstring>
#include <memory>

namespace {

using namespace unit_test;

// Gives each test one item and the model queues to itself. The queues and the colour offset are
// kept before a test changes them.
class DropItemTest : public UnitFixture {
  protected:
    DropItem item{};

    void SetUp() override {
        UnitFixture::SetUp();
        Keep(ModelReleaseQueue);
        Keep(ModelLoadQueue);
        Keep(MainPipeline.colourOffsetR);
        // Starts the release counters at zero, which lets a test compare writeCounter with an
        // exact number.
        std::memset(&ModelReleaseQueue, 0, sizeof(ModelReleaseQueue));
    }
    void TearDown() override {
        // Close hands the model to the release ring, so the flush has to come after it for the
        // reference to be let go.
        item.Close();
        FlushModelReleaseQueue();
        UnitFixture::TearDown();
    }

    struct Row {
        sGROUND_ITEM_ROW bytes{};
    };
    // Builds a row from zeroed bytes; at most 63 characters of the name are copied, so the zero
    // after them ends it. The two values differ, 11 and 22, so that an exchange of the fields
    // would show.
    static Row Announcement(int code, int x, int y, int z, const char* name) {
        Row r;
        r.bytes.itemCode = static_cast<uint32_t>(code);
        r.bytes.x = x;
        r.bytes.y = y;
        r.bytes.z = z;
        std::strncpy(r.bytes.name, name, 63);
        r.bytes.value2 = 22;
        r.bytes.value1 = 11;
        return r;
    }
};

TEST_F(DropItemTest, AnAnnouncementNamesTheItemsModelOrAFlag) {
    const struct {
        const char* what;
        int code;
        const char* modelFile;
        bool loads;
    } cases[] = {
        {"a sword", kSword, "Image\\dovArada\\Items\\DropItem\\itws201.ASE", true},
        {"money", 0, DROP_ITEM_FLAG_MODEL, true},
        {"a code without a row", 0x0A0B0C00, DROP_ITEM_FLAG_MODEL, true},
    };
    for (const auto& c : cases) {
        DropItem one{};
        GameClock = 5000;
        const Row row = Announcement(c.code, 100 * 256, 7 * 256, 300 * 256, "Thing");
        ASSERT_EQ(one.Set(row.bytes), 1) << c.what;
        EXPECT_STREQ(one.modelFile, c.modelFile) << c.what;
        EXPECT_EQ(one.ready, c.loads ? 1 : 0) << c.what;
        EXPECT_EQ(one.inUse, 1);
        EXPECT_EQ(one.dropTime, 5000u);
        EXPECT_EQ(one.itemCode, static_cast<uint32_t>(c.code));
        EXPECT_EQ(one.value1, 11);
        EXPECT_EQ(one.value2, 22);
        EXPECT_EQ(one.y, 7 * 256);
        // The angle comes from the place, so the same place gives the same angle: (25600 + 76800)
        // >> 2 is 25600, and its low twelve bits are 1024.
        EXPECT_EQ(one.angleY, ((100 * 256 + 300 * 256) >> 2) & 4095);
        EXPECT_STREQ(one.name, "Thing");
        one.Close();
    }
}

// The ground model's file of an item: "it" and the row's model name, "Lit" for the large one; no
// name without a row, without a place to write it, or (a mend) without the file in the folder.
TEST_F(DropItemTest, TheGroundModelIsNamedByTheItemsRow) {
    testing_support::ScopedGameDir game;
    game.dir().write("Image/dovArada/Items/DropItem/itws201.ASE", "*3DSMAX_ASCIIEXPORT");
    // The failures differ in what they leave in the buffer: with a row but no file the name is
    // emptied, while without a row the text already there stays.
    const struct {
        const char* what;
        int code, large;
        bool withBuffer;
        int result;
        const char* name;
    } cases[] = {
        {"the small model", kSword, 0, true, 1, "Image\\dovArada\\Items\\DropItem\\itws201.ASE"},
        {"the large model, missing from the folder", kSword, 1, true, 0, ""},
        {"a code without a row", 0x0A0B0C00, 0, true, 0, "unchanged"},
        {"no place to write", kSword, 0, false, 0, ""},
    };
    for (const auto& c : cases) {
        char name[64] = "unchanged";
        EXPECT_EQ(GetDropItemModelName(c.code, c.withBuffer ? name : nullptr, c.large), c.result) << c.what;
        if (c.withBuffer) EXPECT_STREQ(name, c.name) << c.what;
    }
    // The same call that failed in the table now succeeds, so it was the file's absence that
    // refused the large model.
    game.dir().write("Image/dovArada/Items/DropItem/Litws201.ASE", "*3DSMAX_ASCIIEXPORT");
    char large[64] = {};
    EXPECT_EQ(GetDropItemModelName(kSword, large, 1), 1);
    EXPECT_STREQ(large, "Image\\dovArada\\Items\\DropItem\\Litws201.ASE");
}

TEST_F(DropItemTest, ANameFillingItsFieldIsCutAndTerminated) {
    Row row = Announcement(0, 0, 1, 0, "");
    // No terminator up to the row's end.
    std::memset(reinterpret_cast<BYTE*>(&row.bytes) + offsetof(sGROUND_ITEM_ROW, name), 'N',
                GROUND_ITEM_ROW_SIZE - offsetof(sGROUND_ITEM_ROW, name));
    item.Set(row.bytes);
    // The text in the row has no end of its own, so the length shows that the copy stops one short
    // of the field and puts the terminator in its last byte.
    EXPECT_EQ(std::strlen(item.name), sizeof(item.name) - 1);
    EXPECT_EQ(item.name[0], 'N');
}

TEST_F(DropItemTest, AnItemOnTheGroundLiesOnTheHigherStage) {
    std::unique_ptr<smSTAGE> low = stage_test::NewStage(64, 64), high = stage_test::NewStage(64, 64);
    // Both floors cover two cells to each side of the origin, where the item is put, at heights
    // 2560 and 10240. The higher one is in the second slot, so taking the first stage found would
    // give the wrong height.
    const int half = 2 * stage_test::kCell;
    stage_test::Flat(*low, -half, -half, half, half, 10 * 256);
    stage_test::Flat(*high, -half, -half, half, half, 40 * 256);
    for (smSTAGE* s : {low.get(), high.get()}) {
        stage_test::GiveMaterials(*s, {STAGE_MTRL_SOLID});
        stage_test::Finish(*s);
    }
    PlayStagePair = {};
    PlayStagePair.stage[0] = low.get();
    PlayStagePair.stage[1] = high.get();
    // A height of 0 asks for the ground's height; another height is taken as given, as the 5 below
    // shows.
    item.SetPosition(0, 0, 0);
    EXPECT_EQ(item.y, 40 * 256);
    PlayStagePair.stage[1] = nullptr;
    item.SetPosition(0, 0, 0);
    EXPECT_EQ(item.y, 10 * 256);
    item.SetPosition(0, 5, 0); // a height of its own stays
    EXPECT_EQ(item.y, 5);
    // The stages belong to this test's pointers, so the global pair must let go of them before
    // they are freed.
    PlayStagePair = {};
}

TEST_F(DropItemTest, AnItemNotAnnouncedForTenSecondsClosesAtItsNextDraw) {
    GameClock = 1000;
    const Row row = Announcement(kSword, 0, 256, 0, "Blade");
    item.Set(row.bytes);
    ASSERT_EQ(item.ready, 1);
    const struct {
        // The limit itself still counts as fresh: at exactly DROP_ITEM_EXPIRY_MS after the
        // announcement the item is drawn, and one millisecond later Draw returns 0 and closes it.
        uint32_t clock;
        int drawn, inUse;
    } steps[] = {{1000 + DROP_ITEM_EXPIRY_MS, 1, 1}, {1001 + DROP_ITEM_EXPIRY_MS, 0, 0}};
    for (const auto& s : steps) {
        GameClock = s.clock;
        EXPECT_EQ(item.Draw(), s.drawn) << s.clock;
        EXPECT_EQ(item.inUse, s.inUse) << s.clock;
    }
    EXPECT_EQ(item.model, nullptr);
    // The model went to the release ring rather than straight out of the cache.
    EXPECT_EQ(ModelReleaseQueue.writeCounter, 1u);
}

TEST_F(DropItemTest, ItemsWithoutACodeOrAModelAreNotDrawn) {
    const Row row = Announcement(0, 0, 256, 0, "Gold");
    item.Set(row.bytes);
    // Draw returning 0 does not mean the item has gone: with code 0 it is skipped but stays in
    // use.
    EXPECT_EQ(item.Draw(), 0);
    EXPECT_EQ(item.inUse, 1);
}

TEST_F(DropItemTest, ABlinkLeavesTheRenderColourAsItWas) {
    GameClock = 0x80;
    const Row row = Announcement(kSword, 0, 256, 0, "Blade");
    item.Set(row.bytes);
    // A value other than zero, so that a Draw which reset the offset to 0 instead of putting it
    // back would be noticed.
    MainPipeline.colourOffsetR = 7;
    EXPECT_EQ(item.Draw(), 1);
    EXPECT_EQ(MainPipeline.colourOffsetR, 7);
    EXPECT_EQ(item.angleX, 1024); // weapons lie flat
}

TEST_F(DropItemTest, ASecondAnnouncementWhileTheModelLoadsQueuesNothing) {
    const Row row = Announcement(kSword, 0, 256, 0, "Blade");
    // Set by hand, because a queued request is served before the queueing call returns and the
    // flag would not be seen set from here.
    item.loading = 1;
    const int32_t before = ModelLoadQueue.writeCounter;
    item.Set(row.bytes);
    EXPECT_EQ(ModelLoadQueue.writeCounter, before);
    item.loading = 0;
    item.Set(row.bytes);
    EXPECT_EQ(ModelLoadQueue.writeCounter, before + 1);
}

TEST_F(DropItemTest, GameStartPinsTheGroundModelsUpToTheLastPreloadedRow) {
    std::memset(static_cast<void*>(ItemDefTable), 0, sizeof(ItemDefTable));
    FillItemRow(0, kSword, "ws201", 6);
    FillItemRow(1, 0x05010100, "nothing-here", 0); // the last row preloaded; its file is missing
    FillItemRow(2, kShield, "ds101", 2);
    EXPECT_EQ(PreloadDropItemModels(), 1);
    // Looks for a loaded slot by part of its file name. The model is tested too, since a freed
    // slot keeps its old name.
    const auto loaded = [](const char* part) -> const ModelCacheEntry* {
        for (const ModelCacheEntry& e : UnitModelCache.entries)
            if (e.model && std::strstr(e.fileName, part)) return &e;
        return nullptr;
    };
    const ModelCacheEntry* sword = loaded("itws201");
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->refCount, PRELOAD_REF_COUNT);
    EXPECT_EQ(loaded("itds101"), nullptr);

    // A ground item showing the pinned model and then closed leaves it loaded.
    const Row row = Announcement(kSword, 0, 256, 0, "Blade");
    // Showing the item adds a reference to the pinned one. Close only puts the release in the
    // ring, so the count is back at PRELOAD_REF_COUNT after the flush and not before it.
    item.Set(row.bytes);
    item.Close();
    FlushModelReleaseQueue();
    EXPECT_EQ(sword->refCount, PRELOAD_REF_COUNT);
    EXPECT_NE(sword->model, nullptr);
}

} // namespace
