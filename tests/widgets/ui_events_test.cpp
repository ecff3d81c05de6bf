/*
 * Checks how UIEventRegistry hands out ids and calls the handlers behind them, also when a handler
 * registers others while it runs. A RegistryGuard comes first in each test: it empties the
 * registry and sets its counter to 0, so the ids don't depend on earlier tests. The handlers
 * record their calls in local variables, which the tests read after Fire.
 */
#include "widget_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(UIEventRegistryTest, IdsCountFromOneAndFireReachesExactlyItsHandler) {
    widget_test::RegistryGuard guard;
    std::vector<int> calls;
    // The tag is captured by value, since the parameter is gone once the handler is returned.
    auto handler = [&calls](int tag) { return [&calls, tag](const UIEventArgs&) { calls.push_back(tag); }; };
    const int first = UIEventRegistry::Register(handler(10));
    const int second = UIEventRegistry::Register(handler(20));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    const struct {
        int id;
        std::vector<int> calls;
    } cases[] = {{1, {10}}, {2, {20}}, {-1, {}}, {0, {}}, {3, {}}};
    for (const auto& c : cases) {
        calls.clear();
        UIEventRegistry::Fire(c.id);
        EXPECT_EQ(calls, c.calls) << "id " << c.id;
    }
}

TEST(UIEventRegistryTest, TheSameHandlerRegisteredTwiceAnswersToBothIds) {
    widget_test::RegistryGuard guard;
    int count = 0;
    UIEventHandler h = [&count](const UIEventArgs&) { ++count; };
    const int a = UIEventRegistry::Register(h);
    const int b = UIEventRegistry::Register(h);
    EXPECT_NE(a, b);
    UIEventRegistry::Fire(a);
    UIEventRegistry::Fire(b);
    EXPECT_EQ(count, 2);
}

TEST(UIEventRegistryTest, AHandlerMayRegisterMoreHandlersWhileItRuns) {
    widget_test::RegistryGuard guard;
    int inner = 0, outerRuns = 0;
    std::vector<int> made;
    const int id = UIEventRegistry::Register([&](const UIEventArgs&) {
        ++outerRuns;
        // Enough registrations to move the entries in memory under the running call.
        for (int i = 0; i < 64; ++i)
            made.push_back(UIEventRegistry::Register([&inner](const UIEventArgs&) { ++inner; }));
    });
    UIEventRegistry::Fire(id);
    EXPECT_EQ(outerRuns, 1);
    ASSERT_EQ(made.size(), 64u);
    EXPECT_EQ(made.front(), id + 1);
    // Registering ran none of the new handlers, so this call alone brings inner to 1.
    UIEventRegistry::Fire(made.back());
    EXPECT_EQ(inner, 1);
}

} // namespace
