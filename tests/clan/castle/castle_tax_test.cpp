// The castle tax: the rate as reported, and the one rule of taxed prices
// and of what the gold affords.
#include "clan/castle_tax.h"

#include "support/guards.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

using testing_support::ScopedValue;

class CastleTaxTest : public ::testing::Test {
  protected:
    ScopedValue<int32_t> tax_{CastleTax::percent, 0};
};

TEST_F(CastleTaxTest, BeforeAnyReportPricesAreUnchanged) {
    EXPECT_EQ(CastleTax::GetPercent(), 0);
    EXPECT_EQ(CastleTax::TaxedPrice(99), 99);
    EXPECT_EQ(CastleTax::CanAfford(99, 99), 1);
}

TEST_F(CastleTaxTest, AReportedRateIsKeptAsTheServerSentIt) {
    for (const int reported : {0, 7, 10, -5, 11, INT_MAX, INT_MIN}) {
        EXPECT_EQ(CastleTax::SetPercent(reported), 1);
        EXPECT_EQ(CastleTax::GetPercent(), reported);
    }
}

TEST_F(CastleTaxTest, TaxedPricesAndAffordabilityFollowOneRule) {
    struct Case {
        int percent;
        int64_t price, taxed;
    } const cases[] = {
        {10, 99, 108}, // 99 + 990 / 100
        {10, 0, 0},
        {3, 50, 51},
        {10, INT_MAX, int64_t{INT_MAX} + INT_MAX / 10}, // past 32 bits, not wrapped
    };
    for (const Case& c : cases) {
        CastleTax::SetPercent(c.percent);
        EXPECT_EQ(CastleTax::TaxedPrice(c.price), c.taxed) << c.price;
        // The edge: gold - tax - price = 0 pays, one short does not.
        EXPECT_EQ(CastleTax::CanAfford(c.taxed, c.price), 1) << c.price;
        if (c.taxed > 0) {
            EXPECT_EQ(CastleTax::CanAfford(c.taxed - 1, c.price), 0) << c.price;
        }
    }
}

} // namespace
