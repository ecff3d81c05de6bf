// The rasterizer's pool runs a job's tasks in order: no item of a task starts before every item of
// the task ahead of it is done (tiles read the set-up's triangles, the show reads the tiles),
// whichever thread claims it and however early.
#include "platform/d3d9/device.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

struct Job {
    int counts[3] = {};
    std::atomic<int> done[3] = {};
    std::atomic<int> early{0}; // items that started before the task ahead was done
};

template <int T> void Item(void* ctx, int) {
    Job& job = *static_cast<Job*>(ctx);
    // Tasks with no items are dropped from the job: the one ahead is the last non-empty one.
    for (int ahead = T - 1; ahead >= 0; ahead--)
        if (job.counts[ahead] > 0) {
            if (job.done[ahead].load() != job.counts[ahead]) job.early++;
            break;
        }
    // Some work, so that the items overlap on the pool's threads.
    volatile unsigned spin = 0;
    for (int i = 0; i < 2000; i++)
        spin = spin + unsigned(i);
    job.done[T]++;
}

TEST(D3D9WorkerPoolTest, TasksRunInOrderOnEveryThreadCount) {
    struct Case {
        int threads;
        int counts[3];
    };
    const Case cases[] = {
        {1, {7, 40, 1}}, {2, {7, 40, 1}}, {4, {7, 40, 1}}, {8, {3, 100, 1}},
        {4, {1, 1, 1}},  {4, {5, 0, 1}},  {4, {0, 9, 1}},  {4, {12, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.counts[0] << "/" << c.counts[1]
                                        << "/" << c.counts[2] << " items");
        testing_support::ScopedRasterThreads threads(c.threads);
        for (int run = 0; run < 50; run++) {
            Job job;
            for (int t = 0; t < 3; t++)
                job.counts[t] = c.counts[t];
            const d3d9sw::PoolTask tasks[3] = {
                {c.counts[0], &Item<0>, &job}, {c.counts[1], &Item<1>, &job}, {c.counts[2], &Item<2>, &job}};
            d3d9sw::FinishTasks(d3d9sw::StartTasks(tasks, 3));
            ASSERT_EQ(job.early.load(), 0);
            for (int t = 0; t < 3; t++)
                ASSERT_EQ(job.done[t].load(), c.counts[t]) << "task " << t;
        }
    }
}

// A job that asks for fewer workers than the pool has is taken up by no more than that many, yet
// goes on without the thread that started it joining: a paced frame is drawn while the game
// records the next one.
TEST(D3D9WorkerPoolTest, AJobAskingForFewWorkersIsDrawnByThatManyWithoutItsStarter) {
    struct Case {
        int threads, helpers, mostWorkers;
    };
    const Case cases[] = {{8, 1, 1}, {8, 2, 2}, {4, 1, 1}, {4, 9, 3}, {3, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.helpers << " asked for");
        testing_support::ScopedRasterThreads threads(c.threads);
        for (int run = 0; run < 20; run++) {
            struct Seen {
                std::mutex m;
                std::condition_variable cv;
                int done = 0;
                uint64_t slots = 0; // a bit per thread slot that took an item
            } seen;
            constexpr int kItems = 64;
            auto item = [](void* ctx, int) {
                Seen& s = *static_cast<Seen*>(ctx);
                volatile unsigned spin = 0;
                for (int i = 0; i < 2000; i++)
                    spin = spin + unsigned(i);
                std::lock_guard<std::mutex> lock(s.m);
                s.slots |= uint64_t(1) << d3d9sw::PoolThreadSlot();
                if (++s.done == kItems) s.cv.notify_all();
            };
            const d3d9sw::PoolTask task{kItems, item, &seen};
            const uint64_t ticket = d3d9sw::StartTasks(&task, 1, c.helpers);
            {
                std::unique_lock<std::mutex> lock(seen.m);
                ASSERT_TRUE(seen.cv.wait_for(lock, std::chrono::seconds(30), [&] {
                    return seen.done == kItems;
                })) << "the workers left the job to its starter";
            }
            d3d9sw::FinishTasks(ticket);
            EXPECT_EQ(seen.slots & 1, 0u) << "the starter took items without joining";
            int workers = 0;
            for (uint64_t bits = seen.slots; bits; bits &= bits - 1)
                workers++;
            EXPECT_GE(workers, 1);
            EXPECT_LE(workers, c.mostWorkers);
        }
    }
}

// The time a job's items took, on whatever threads, is whole once the job is done: at least what
// the items measured of themselves.
TEST(D3D9WorkerPoolTest, AJobsSpentTimeHoldsEveryItem) {
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        testing_support::ScopedRasterThreads keep(threads);
        struct Items {
            std::atomic<int64_t> ownNs{0};
        } items;
        auto item = [](void* ctx, int) {
            const auto began = std::chrono::steady_clock::now();
            volatile unsigned spin = 0;
            for (int i = 0; i < 5000; i++)
                spin = spin + unsigned(i);
            static_cast<Items*>(ctx)->ownNs +=
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - began)
                    .count();
        };
        const d3d9sw::PoolTask tasks[2] = {{5, item, &items}, {30, item, &items}};
        std::atomic<int64_t> spent{-1};
        spent = 0;
        d3d9sw::FinishTasks(d3d9sw::StartTasks(tasks, 2, 0, &spent));
        EXPECT_GT(items.ownNs.load(), 0);
        EXPECT_GE(spent.load(), items.ownNs.load());

        // A job of no items spends nothing.
        const d3d9sw::PoolTask none{0, item, &items};
        spent = 0;
        d3d9sw::FinishTasks(d3d9sw::StartTasks(&none, 1, 0, &spent));
        EXPECT_EQ(spent.load(), 0);
    }
}

TEST(D3D9WorkerPoolTest, APacedFrameGoesToTheWorkersThatDrawItInHalfAPeriod) {
    struct Case {
        double lastMs, periodMs;
        int helpers;
    };
    const Case cases[] = {
        {0, 16.7, 0},
        {5, 0, 0},
        {5, -1, 0},
        {std::nan(""), 16.7, 0},
        {0.01, 16.7, 1},
        {3.3, 16.7, 1},
        {8.35, 16.7, 1},
        {8.4, 16.7, 2},
        {40, 16.7, 5},
        {40, 6.9, 12},
        {1e9, 16.7, 64},
        {1e300, 1e-300, 64},
        {16.7, std::nan(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d3d9sw::HelpersForPacedFrame(c.lastMs, c.periodMs), c.helpers)
            << c.lastMs << " ms in " << c.periodMs;
}

} // namespace
