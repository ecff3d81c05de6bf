// The carried-gold cap by level and class tier, and its check.
#include "items_fixture.h"

#include "items/box_item_links.h"

namespace items_test {
namespace {

class GoldLimitTest : public ItemsTest {};

TEST_F(GoldLimitTest, TheCapFollowsTheLevelAndTheTier) {
    struct Case {
        int level, tier;
        int64_t cap;
    } cases[] = {
        {1, 4, 200000},    {10, 3, 200000},    {11, 0, 400000},     {50, 0, 8200000}, {11, 1, 10000000},
        {11, 2, 50000000}, {11, 3, 100000000}, {120, 4, 150000000}, {11, 5, -1},      {11, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GoldCapFor(c.level, c.tier), c.cap) << c.level << " tier " << c.tier;
}

TEST_F(GoldLimitTest, TheCheckAllowsUpToTheCapAndSaysRowThirteenPastIt) {
    struct Case {
        int level, tier, money, amount;
        int allowed;
    } cases[] = {
        {11, 0, 300000, 100000, 1}, // exactly at the cap
        {11, 0, 300000, 100001, 0}, {5, 0, 0, 200000, 1},
        {60, 5, 0, 0, 0}, // a tier the rule does not know carries nothing
        {60, 4, 149999999, 1, 1},
    };
    for (const Case& c : cases) {
        std::memset(MessageRows, 0, sizeof MessageRows);
        player.level = c.level;
        player.classTier = c.tier;
        player.money = c.money;
        EXPECT_EQ(CheckGoldLimit(c.amount), c.allowed) << c.level << " " << c.tier << " " << c.amount;
        EXPECT_EQ(OpenMessage(), c.allowed ? -1 : 13);
    }
}

} // namespace
} // namespace items_test
