// The server's step-time counters: the histogram's quantiles, the budget count and the report
// line with its interval.
#include "server/core/step_times.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include "base/logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StepTimesTest : public ::testing::Test {
  protected:
    StepTimesTest() { ResetServerStepTimes(); }
    ~StepTimesTest() override { ResetServerStepTimes(); }

    testing_support::ScopedBytes<sSTEP_TIMES> saved{ServerStepTimes};
};

constexpr int64_t MS = 1000000;

TEST_F(StepTimesTest, QuantilesAreTheUpperEdgeOfTheirBucketCappedByTheLongestStep) {
    // 98 steps of 1 ms, one of 9 ms, one of 20 ms: the 99th percentile is the 9 ms step.
    for (int i = 0; i < 98; ++i)
        NoteServerStep(1 * MS);
    NoteServerStep(9 * MS + 10000);
    NoteServerStep(20 * MS);
    struct Case {
        double share;
        int64_t ns;
    } cases[] = {
        {0.0, 1 * MS + STEP_TIME_BUCKET_NS},
        {0.5, 1 * MS + STEP_TIME_BUCKET_NS},
        {0.98, 1 * MS + STEP_TIME_BUCKET_NS},
        {0.99, 9 * MS + STEP_TIME_BUCKET_NS},
        {1.0, 20 * MS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        EXPECT_EQ(StepTimeQuantileNs(ServerStepTimes, c.share), c.ns);
    }
    EXPECT_EQ(ServerStepTimes.steps, 100u);
    EXPECT_EQ(ServerStepTimes.overBudget, 1u); // 9 ms is within 1/70 s, 20 ms is not
    EXPECT_EQ(ServerStepTimes.intervalLongestNs, 20 * MS);
}

TEST_F(StepTimesTest, StepsPastTheLastBucketAndNegativeTimesStayInRange) {
    EXPECT_EQ(StepTimeQuantileNs(ServerStepTimes, 0.99), 0); // no step yet
    NoteServerStep(-5);
    NoteServerStep(10000 * MS);
    EXPECT_EQ(ServerStepTimes.buckets[0], 1u);
    EXPECT_EQ(ServerStepTimes.buckets[STEP_TIME_BUCKETS - 1], 1u);
    EXPECT_EQ(StepTimeQuantileNs(ServerStepTimes, 0.5), STEP_TIME_BUCKET_NS);
    EXPECT_EQ(StepTimeQuantileNs(ServerStepTimes, 1.0), 10000 * MS);
}

TEST_F(StepTimesTest, TheReportIsLoggedOncePerIntervalAndStartsANewOne) {
    testing_support::ScopedGameDir game;
    Logger::Instance()->Close();                     // the log files open again in this folder
    EXPECT_EQ(ReportServerStepTimes(1000, 0), 0);    // switched off
    EXPECT_EQ(ReportServerStepTimes(1000, 5000), 0); // the interval starts
    NoteServerStep(2 * MS);
    NoteServerStep(16 * MS);
    NoteBacklogDropped(73);
    EXPECT_EQ(ReportServerStepTimes(5999, 5000), 0);
    EXPECT_EQ(ReportServerStepTimes(6000, 5000), 1);
    Logger::Instance()->Close();
    const std::string log = game.dir().read("game.log");
    EXPECT_NE(
        log.find("server steps: 2 run, 1 over 14.3 ms, backlog dropped 1 times (73 steps); last 5.0 s: 2 "
                 "steps, mean 9.000 ms, p50 2.05 ms, p99 16.00 ms, longest 16.00 ms"),
        std::string::npos)
        << log;
    // The interval's figures start again; the totals go on.
    EXPECT_EQ(ServerStepTimes.intervalSteps, 0u);
    EXPECT_EQ(ServerStepTimes.buckets[2 * MS / STEP_TIME_BUCKET_NS], 0u);
    EXPECT_EQ(ServerStepTimes.steps, 2u);
    EXPECT_EQ(ReportServerStepTimes(10999, 5000), 0);
    EXPECT_EQ(ReportServerStepTimes(11000, 5000), 1);
}

} // namespace
