// The deferred release ring, pinned preloads and the pool of unit records.
#include "support/guards.h"
#include "base/shell_state.h"

#include "world/server_hooks.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "world/model_release.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using testing_support::OnExit;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// Entries that only count references: each starts above one so a release never frees a model.
class ModelReleaseRingTest : public ::testing::Test {
  protected:
    // The two guards keep the shared ring and server flag from leaking into other tests. With the
    // flag at 0, QueueModelRelease puts its entry in the ring instead of dropping the reference on
    // the spot.
    ScopedBytes<ModelReleaseRing> ring{ModelReleaseQueue};
    ScopedValue<int> server{bServerMode, 0};
    // The tests index up to MODEL_RELEASE_BATCH + 1, so the array must stay longer than that. The
    // counter test below fixes the batch at 32, which makes 33 the highest index used.
    std::vector<ModelCacheEntry> entries = std::vector<ModelCacheEntry>(40);

    void SetUp() override {
        // Zeroing sets both counters to 0, and equal counters mean an empty ring.
        std::memset(&ModelReleaseQueue, 0, sizeof(ModelReleaseQueue));
        for (ModelCacheEntry& e : entries) {
            std::memset(&e, 0, sizeof(e));
            e.refCount = 5;
        }
    }
    // Counts the entries released exactly once, 5 down to 4. An entry released twice would stand
    // at 3 and be missed, so a double release fails the expectations too.
    int Released(int count) const {
        int n = 0;
        for (int i = 0; i < count; ++i)
            n += entries[static_cast<size_t>(i)].refCount == 4;
        return n;
    }
};

TEST_F(ModelReleaseRingTest, ReleasesWaitUntilMoreThanABatchPileUp) {
    for (int i = 0; i < MODEL_RELEASE_BATCH; ++i)
        QueueModelRelease(&entries[static_cast<size_t>(i)]);
    EXPECT_EQ(Released(MODEL_RELEASE_BATCH), 0);

    // One entry more than a batch empties the whole ring, this newest entry included: 32 wait, the
    // 33rd releases all 33.
    QueueModelRelease(&entries[MODEL_RELEASE_BATCH]);
    EXPECT_EQ(Released(MODEL_RELEASE_BATCH + 1), MODEL_RELEASE_BATCH + 1);
    EXPECT_EQ(ModelReleaseQueue.readCounter, ModelReleaseQueue.writeCounter);

    // The next batch starts from an empty ring.
    QueueModelRelease(&entries[MODEL_RELEASE_BATCH + 1]);
    EXPECT_EQ(entries[MODEL_RELEASE_BATCH + 1].refCount, 5);
}

TEST_F(ModelReleaseRingTest, CountersWrapAroundTheRing) {
    // Both counters start 16 below the 32-bit wrap. The 33 queued entries take the write counter
    // through 0 after 16 of them, and the other 17 leave it at 0x11. The count of waiting entries
    // must therefore come from unsigned subtraction, as comparing the raw counters would break at
    // the wrap.
    ModelReleaseQueue.writeCounter = ModelReleaseQueue.readCounter = 0xFFFFFFF0u;
    for (int i = 0; i <= MODEL_RELEASE_BATCH; ++i)
        QueueModelRelease(&entries[static_cast<size_t>(i)]);
    EXPECT_EQ(Released(MODEL_RELEASE_BATCH + 1), MODEL_RELEASE_BATCH + 1);
    EXPECT_EQ(ModelReleaseQueue.writeCounter, 0x11u);
}

// In server mode a reference is dropped inside the call, but the last one is kept: 2 becomes 1,
// while 1 stays 1. The ring is bypassed, so its write counter remains 0.
TEST_F(ModelReleaseRingTest, TheServerDropsOnlyExtraReferencesAtOnce) {
    bServerMode = 1;
    const struct { int before, after; } cases[] = {{2, 1}, {1, 1}, {99, 98}};
    for (const auto& c : cases) {
        entries[0].refCount = c.before;
        QueueModelRelease(&entries[0]);
        EXPECT_EQ(entries[0].refCount, c.after) << c.before;
    }
    EXPECT_EQ(ModelReleaseQueue.writeCounter, 0u);
}

TEST_F(ModelReleaseRingTest, APinnedModelOutlivesTheUnitsThatLetItGo) {
    // One entry is queued 66 times, filling and emptying the ring twice. Repeats are not merged:
    // each takes one reference, so the preload count has to exceed the releases a model can meet.
    entries[0].refCount = PRELOAD_REF_COUNT;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i <= MODEL_RELEASE_BATCH; ++i)
            QueueModelRelease(&entries[0]);
    EXPECT_EQ(entries[0].refCount, PRELOAD_REF_COUNT - 2 * (MODEL_RELEASE_BATCH + 1));
    EXPECT_GT(entries[0].refCount, 0);
}

TEST_F(ModelReleaseRingTest, EmptiedCachesLeaveNothingWaiting) {
    // A slot of a freed cache may soon hold another model: a late release must not reach it.
    QueueModelRelease(&entries[0]);
    FreeModelCaches();
    EXPECT_EQ(ModelReleaseQueue.writeCounter, ModelReleaseQueue.readCounter);
    // These 32 entries are exactly one batch and should all wait. Had entry 0 still been in the
    // ring, the last of them would have been the 33rd, and the flush would have taken entry 0 down
    // to 4.
    for (int i = 1; i <= MODEL_RELEASE_BATCH; ++i)
        QueueModelRelease(&entries[static_cast<size_t>(i)]);
    EXPECT_EQ(entries[0].refCount, 5);
    InitModelCaches();
}

TEST(ModelPreloadTest, AMissingFileIsSkipped) {
    EXPECT_EQ(AddPreloadModel("char\\nowhere\\none.ini"), 0);
}

class CharObjectPoolTest : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so freePool runs before the two pointer guards end.
    // Freeing the pool clears player pointers into it, and the guards must have the last word on
    // both.
    ScopedValue<smUNIT*> player{PlayerUnit};
    ScopedValue<smUNITINFO*> playerInfo{PlayerInfo};
    OnExit freePool{[] { FreeCharObjectPool(); }};

    // Compares raw bytes, padding included, so a record passes only if its whole memory was
    // cleared.
    static bool IsZero(const smUNIT* unit) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(unit);
        for (size_t i = 0; i < sizeof(smUNIT); ++i)
            if (bytes[i]) return false;
        return true;
    }
    static bool InPool(const smUNIT* unit) {
        for (smUNIT* slot : CharObjectPool)
            if (slot == unit) return true;
        return false;
    }
};

TEST_F(CharObjectPoolTest, ResetGivesAZeroedRecordEveryTime) {
    smUNIT* first = ResetCharObjectPool();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(IsZero(first));
    // Dirties the record so that the second reset has something to clear.
    first->pX = 77;
    first->inUse = 1;
    smUNIT* second = ResetCharObjectPool();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(IsZero(second));
}

TEST_F(CharObjectPoolTest, TakeCopiesTheUnitIntoThePool) {
    EXPECT_EQ(TakePooledCharObject(nullptr), nullptr);
    smUNIT* start = ResetCharObjectPool();
    start->pX = 1234;
    start->pZ = -55;
    // Each round copies from the record the previous one returned, so the source itself lies in
    // the pool. The position has to survive even when the chosen slot is the source's own.
    for (int i = 0; i < 8; ++i) {
        smUNIT* taken = TakePooledCharObject(start);
        ASSERT_NE(taken, nullptr);
        EXPECT_TRUE(InPool(taken));
        EXPECT_EQ(taken->pX, 1234);
        EXPECT_EQ(taken->pZ, -55);
        start = taken;
    }
}

TEST_F(CharObjectPoolTest, FreeingThePoolLeavesNoPlayerBehind) {
    PlayerUnit = TakePooledCharObject(ResetCharObjectPool());
    ASSERT_NE(PlayerUnit, nullptr);
    // PlayerInfo points inside the pooled record, so it would dangle if only PlayerUnit were
    // cleared.
    PlayerInfo = &PlayerUnit->smCharInfo;
    FreeCharObjectPool();
    EXPECT_EQ(PlayerUnit, nullptr);
    EXPECT_EQ(PlayerInfo, nullptr) << "the information block went with its record";
    for (smUNIT* slot : CharObjectPool)
        EXPECT_EQ(slot, nullptr);
}

TEST_F(CharObjectPoolTest, AResetKeepsThePlayerOnlyWhereHisRecordStays) {
    // Moved into a slot the reset frees: both pointers go; in the first slot, which a reset keeps
    // (zeroed), they stay.
    smUNIT* first = ResetCharObjectPool();
    smUNIT* moved = first;
    // A take may hand back the source's own slot, so it is repeated until the copy lands in
    // another one, which the reset will free.
    while (moved == first)
        moved = TakePooledCharObject(first);
    PlayerUnit = moved;
    PlayerInfo = &moved->smCharInfo;
    EXPECT_EQ(ResetCharObjectPool(), first);
    EXPECT_EQ(PlayerUnit, nullptr);
    EXPECT_EQ(PlayerInfo, nullptr);
    PlayerUnit = first;
    PlayerInfo = &first->smCharInfo;
    ResetCharObjectPool();
    EXPECT_EQ(PlayerUnit, first);
    EXPECT_EQ(PlayerInfo, &first->smCharInfo);
}

} // namespace
