// The wait queue of a worker pool: a connection waits once, in arrival order, and a queue sized
// to a large table keeps every connection of it, also after many were taken out.
#include "net/connection_table.h"
#include "net/wait_queue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Connections with their slot numbers set (nothing else of them is used).
class Slots {
  public:
    explicit Slots(int n)
        : n_(n), slots_(static_cast<smCONNECTION*>(calloc(static_cast<size_t>(n), sizeof(smCONNECTION)))) {
        for (int i = 0; i < n; ++i)
            slots_.get()[i].slotIndex = i;
    }
    smCONNECTION* operator[](int i) { return &slots_.get()[i]; }
    int size() const { return n_; }

  private:
    struct Free {
        void operator()(smCONNECTION* p) const { free(p); }
    };
    int n_;
    std::unique_ptr<smCONNECTION, Free> slots_;
};

std::vector<int> Drain(WaitQueue& q) {
    std::vector<int> order;
    while (smCONNECTION* c = q.Pop())
        order.push_back(c->slotIndex);
    return order;
}

TEST(WaitQueueTest, AConnectionWaitsOnceAndLeavesInArrivalOrder) {
    Slots slots(64);
    WaitQueue q;
    q.Reset(slots.size(), 512);
    EXPECT_TRUE(q.Push(slots[7]));
    EXPECT_TRUE(q.Push(slots[3]));
    EXPECT_FALSE(q.Push(slots[7])); // waits already
    EXPECT_FALSE(q.Push(nullptr));
    EXPECT_EQ(q.Count(), 2);
    EXPECT_TRUE(q.Has(slots[7]));
    EXPECT_EQ(Drain(q), (std::vector<int>{7, 3}));
    EXPECT_FALSE(q.Has(slots[7]));
    EXPECT_TRUE(q.Push(slots[7])); // and may wait again once it has left
    EXPECT_EQ(Drain(q), (std::vector<int>{7}));
}

TEST(WaitQueueTest, EveryConnectionOfALargeTableFitsWithoutOverwritingTheOldest) {
    Slots slots(MAX_CONNECTION_TABLE_SIZE);
    WaitQueue q;
    q.Reset(slots.size(), 512);
    for (int i = 0; i < slots.size(); ++i)
        ASSERT_TRUE(q.Push(slots[i])) << i;
    EXPECT_EQ(q.Count(), slots.size());
    const std::vector<int> order = Drain(q);
    ASSERT_EQ(static_cast<int>(order.size()), slots.size());
    for (int i = 0; i < slots.size(); ++i)
        ASSERT_EQ(order[static_cast<size_t>(i)], i);
}

TEST(WaitQueueTest, ConnectionsTakenOutLeaveNoGapThatFillsTheQueue) {
    // As many places as slots: every round takes half of them out and queues them again behind
    // the others, so the gaps must be closed up for the queue to keep them all.
    constexpr int SLOTS = 600;
    Slots slots(SLOTS);
    WaitQueue q;
    q.Reset(SLOTS, SLOTS);
    for (int i = 0; i < SLOTS; ++i)
        ASSERT_TRUE(q.Push(slots[i]));
    std::vector<int> expected;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < SLOTS; i += 2)
            q.Remove(slots[i]);
        for (int i = 0; i < SLOTS; i += 2)
            ASSERT_TRUE(q.Push(slots[i])) << round << " " << i;
        EXPECT_EQ(q.Count(), SLOTS);
    }
    for (int i = 1; i < SLOTS; i += 2)
        expected.push_back(i);
    for (int i = 0; i < SLOTS; i += 2)
        expected.push_back(i);
    EXPECT_EQ(Drain(q), expected);
    q.Remove(slots[5]); // not waiting: nothing changes
    EXPECT_EQ(q.Count(), 0);
}

} // namespace
