// The scripted peer's item-processing windows: each chat command sends the order that opens its
// window, and each window's request gets its answer under its own code.
#include "support/peer_processing.h"

#include "items/aging_rules.h"
#include "items/item_process_record.h"
#include "items/item_record.h"
#include "items/process_outcomes.h"
#include "messages/process_requests.h"
#include "protocol/window_signals.h"
#include "support/guards.h"
#include "support/message_bytes.h"
#include "world/item_serial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace net_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

constexpr uint32_t kAxe = 0x01010100;
constexpr uint32_t kSheltom6 = 0x02350600;
constexpr uint32_t kOre = 0x08090100, kMade = 0x01020300;

// Replaces AgingRoll so that the answer and the expected record get the same roll for the same
// range: 1 to 100 gives 1 + 99 / 2 = 50.
int MiddleRoll(int lo, int hi) {
    return lo + (hi - lo) / 2;
}

// A message of any other length gives an all-zero record, so a wrong answer is never read past its
// end.
sITEM_PROCESS_RECORD RecordOf(const std::vector<BYTE>& m) {
    sITEM_PROCESS_RECORD record{};
    if (m.size() == sizeof record) std::memcpy(&record, m.data(), sizeof record);
    return record;
}
// Unlike RecordOf this accepts a longer message, as long as the whole item fits behind the offset.
// Otherwise the item stays zero, and its code 0 matches none of the codes the test looks for.
sITEM ItemAt(const std::vector<BYTE>& m, int at) {
    sITEM item{};
    if (m.size() >= static_cast<size_t>(at) + sizeof item) std::memcpy(&item, m.data() + at, sizeof item);
    return item;
}

// A 980-byte processing request: an axe of critical 5, one sixth-kind sheltom.
Bytes ProcessRequest(uint32_t code) {
    sITEM_PROCESS_RECORD record{};
    record.size = ITEM_PROCESS_RECORD_SIZE;
    record.code = code;
    record.item.info.code = kAxe;
    record.item.info.critical = 5;
    record.item.inUse = 1;
    record.codes[0] = kSheltom6;
    const auto* at = reinterpret_cast<const BYTE*>(&record);
    return Bytes(at, at + sizeof record);
}

TEST(PeerProcessingTest, EachCommandOpensItsWindowAndEachRequestGetsItsAnswer) {
    ScopedValue<int32_t> serials{ItemSerialCounter};
    ScopedValue<int32_t> steps{AgingStepCount};
    ScopedBytes<sAGING_RULE_SETTINGS> settings{AgingRuleSettings};
    ScopedValue<int (*)(int, int)> roll{AgingRoll, MiddleRoll};
    AgingRuleSettings = {};
    // Both sides of each comparison start from these two values, so serials and steps cannot make
    // them differ.
    const int32_t serialStart = ItemSerialCounter, stepStart = AgingStepCount;

    // What the server's own rules make of the request, from the same counters.
    const auto byTheRules = [&](const Bytes& request, const std::function<int(sITEM_PROCESS_RECORD*)>& rule) {
        // Works on a copy, so the request stays as it was sent. The counters are set back before
        // the rule runs, to give it the same start as the answer, and again afterwards, so that
        // working out the expectation leaves no trace.
        sITEM_PROCESS_RECORD record = RecordOf(request);
        ItemSerialCounter = serialStart;
        AgingStepCount = stepStart;
        rule(&record);
        ItemSerialCounter = serialStart;
        AgingStepCount = stepStart;
        return record;
    };
    const auto mix = [](sITEM_PROCESS_RECORD* r) { return EvaluateMix(r); };
    const auto age = [](sITEM_PROCESS_RECORD* r) { return EvaluateAging(r, 0); };

    Bytes smelting = Message(MSG_SMELTING_REQUEST, SMELTING_REQUEST_SIZE);
    // The wanted code sits at byte 804 here and at byte 872 of the manufacture request, and the
    // answer must carry it in its item. The reset request holds a whole item at byte 20 instead.
    Put(smelting, 804, static_cast<int32_t>(kOre));
    Bytes manufacture = Message(MSG_MANUFACTURE_REQUEST, MANUFACTURE_REQUEST_SIZE);
    Put(manufacture, 872, static_cast<int32_t>(kMade));
    Bytes reset = Message(MSG_ITEM_RESET_REQUEST, ITEM_RESET_REQUEST_SIZE);
    sITEM resetItem{};
    resetItem.info.code = kAxe;
    std::memcpy(reset.data() + 20, &resetItem, sizeof resetItem);

    struct Case {
        const char* line;
        uint32_t openCode;
        Bytes request;
        PeerReplies (*answer)(const PeerMessage&);
        std::function<int(sITEM_PROCESS_RECORD*)> rule; // empty: a fixed success
        int itemAt;
        // 0 skips the check of the item's code, as for aging, whose item is compared with the
        // rule's record instead.
        uint32_t madeCode;
    } cases[] = {
        {"/peer mix", MSG_OPEN_WINDOW_6, ProcessRequest(MSG_CRAFT_OPEN), AnswerMixRequest, mix, 16, kAxe},
        {"/peer aging", MSG_OPEN_WINDOW_7, ProcessRequest(MSG_ITEM_PROCESS), AnswerAgingRequest, age, 16, 0},
        {"/peer smelting", MSG_OPEN_WINDOW_10, smelting, AnswerSmeltingRequest, nullptr, 16, kOre},
        {"/peer manufacture", MSG_OPEN_WINDOW_11, manufacture, AnswerManufactureRequest, nullptr, 16, kMade},
        {"/peer reset", MSG_OPEN_WINDOW_12, reset, AnswerItemResetRequest, nullptr, 20, kAxe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const PeerReplies order = AnswerProcessingChat(c.line);
        ASSERT_EQ(order.size(), 1u);
        // The plain window, not its second state or making mode.
        EXPECT_EQ(order[0], BytesOf(MakeWindowSignal(c.openCode, 0)));

        const PeerMessage request{1, false, c.request};
        // Without this, serials or steps used up by an earlier case would carry over into this
        // answer but not into the expected record.
        ItemSerialCounter = serialStart;
        AgingStepCount = stepStart;
        const PeerReplies answer = c.answer(request);
        ASSERT_EQ(answer.size(), 1u);
        ASSERT_EQ(answer[0].size(), c.request.size()) << "the answer is the request's record";
        const PeerMessage got{1, false, answer[0]};
        EXPECT_EQ(got.Word(4), request.Word(4)) << "under the request's own code";
        if (c.rule) {
            const sITEM_PROCESS_RECORD expected = byTheRules(c.request, c.rule);
            const sITEM_PROCESS_RECORD record = RecordOf(answer[0]);
            EXPECT_EQ(record.result, expected.result);
            EXPECT_EQ(record.kind, expected.kind);
            EXPECT_EQ(std::memcmp(&record.item, &expected.item, sizeof record.item), 0);
        } else {
            EXPECT_EQ(got.Word(12), 1) << "a success";
        }
        if (c.madeCode) {
            EXPECT_EQ(ItemAt(answer[0], c.itemAt).info.code, c.madeCode);
        }

        // A request of another length is not answered.
        Bytes shorter = c.request;
        // One byte less is enough to be refused, so the length has to match exactly.
        shorter.pop_back();
        EXPECT_TRUE(c.answer(PeerMessage{1, false, shorter}).empty());
    }
    // The mix is one the rules accept: the axe gains its critical.
    const sITEM_PROCESS_RECORD mixed =
        RecordOf(AnswerMixRequest(PeerMessage{1, false, ProcessRequest(MSG_CRAFT_OPEN)})[0]);
    // Checked against fixed values because the loop above would also pass if the rules and the
    // answer both refused the mix. The request's critical of 5 has to become 6.
    EXPECT_EQ(mixed.result, 1);
    EXPECT_EQ(mixed.item.info.critical, 6);
    // An unknown word after the command gives no order at all, so no window opens by mistake.
    EXPECT_TRUE(AnswerProcessingChat("/peer nothing").empty());
}

} // namespace
} // namespace net_test
