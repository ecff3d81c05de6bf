#include "app/frame_rate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Frame times (ms between draws) fed to a meter of `frames` frames, and the reports they give; the
// process's processor time runs at one and a half times the clock (two threads, one always busy).
struct RateCase {
    const char* name;
    int frames;
    std::vector<double> lengths;
    std::vector<FrameRateMeter::Report> reports;
};

// `count` frames of `ms`, then the slow ones.
std::vector<double> Lengths(int count, double ms, std::vector<double> slow) {
    std::vector<double> out(count, ms);
    out.insert(out.end(), slow.begin(), slow.end());
    return out;
}

const RateCase kRateCases[] = {
    {"SteadyFrames", 4, {5, 5, 5, 5}, {{4, 200.0, 5.0, 5.0, 7.5, 5.0}}},
    {"OneSlowFrameMovesTheRateNotTheMedian", 4, {5, 5, 25, 5}, {{4, 100.0, 5.0, 25.0, 15.0, 25.0}}},
    {"EachRunStartsWhereTheLastEnded",
     2,
     {4, 6, 10, 10, 3},
     {{2, 200.0, 6.0, 6.0, 7.5, 6.0}, {2, 100.0, 10.0, 10.0, 15.0, 10.0}}},
    // Of a hundred frames the 99th percentile is the second slowest; of 101 too (a rank of 99.99
    // rounds up to the 100th, not down to the 99th).
    {"PercentileLeavesOutTheSlowestOfAHundred",
     100,
     Lengths(98, 5, {20, 40}),
     {{100, 100000.0 / 550, 5.0, 40.0, 8.25, 20.0}}},
    {"PercentileRoundsTheRankUp",
     101,
     Lengths(99, 5, {40, 20}),
     {{101, 101000.0 / 555, 5.0, 40.0, 1.5 * 555 / 101, 20.0}}},
    {"TooFewFramesReportNothing", 5, {5, 5, 5, 5}, {}},
    {"NoFramesAskedReportNothing", 0, {5, 5, 5}, {}},
};

class FrameRateMeterTest : public testing::TestWithParam<RateCase> {};

TEST_P(FrameRateMeterTest, ReportsEachRunOfFrames) {
    const RateCase& c = GetParam();
    FrameRateMeter meter(c.frames);
    double at = 1000.0, processor = 300.0;
    EXPECT_FALSE(meter.Note(at, processor)); // the first frame only starts the run
    std::vector<FrameRateMeter::Report> got;
    for (double ms : c.lengths) {
        at += ms;
        processor += 1.5 * ms;
        if (meter.Note(at, processor)) got.push_back(meter.Last());
    }
    ASSERT_EQ(got.size(), c.reports.size());
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].frames, c.reports[i].frames);
        EXPECT_DOUBLE_EQ(got[i].perSecond, c.reports[i].perSecond);
        EXPECT_DOUBLE_EQ(got[i].medianMs, c.reports[i].medianMs);
        EXPECT_DOUBLE_EQ(got[i].slowestMs, c.reports[i].slowestMs);
        EXPECT_DOUBLE_EQ(got[i].processorMs, c.reports[i].processorMs);
        EXPECT_DOUBLE_EQ(got[i].p99Ms, c.reports[i].p99Ms);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameRateMeterTest, testing::ValuesIn(kRateCases),
                         [](const testing::TestParamInfo<RateCase>& i) { return std::string(i.param.name); });

} // namespace
