// The rasterizer's pool runs a job's tasks in order: no item of a task starts before every item of
// the task ahead of it is done (tiles read the set-up's triangles, the show reads the tiles),
// whichever thread claims it and however early.
#include "platform/d3d9/device.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <atomic>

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

} // namespace
