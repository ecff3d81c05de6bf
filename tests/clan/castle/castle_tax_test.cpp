// The castle tax: the rate as reported, held to the menu's range, and the one rule of taxed prices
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

TEST_F(CastleTaxTest, AReportedRateIsHeldToTheMenusRange) {
    struct Case {
        int reported, kept;
    } const cases[] = {{0, 0}, {7, 7}, {10, 10}, {-5, 0}, {11, 10}, {INT_MAX, 10}, {INT_MIN, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CastleTax::SetPercent(c.reported), 1);
        EXPECT_EQ(CastleTax::GetPercent(), c.kept) << c.reported;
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
