// The server hooks' fixed answers and the core's small helpers.
#include "gamedata/clan_code.h"
#include "gamedata/item_info.h"
#include "server/core/player_info.h"
#include "server/core/server_hooks.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Calls the hooks and small core helpers directly, with no server started, on player records and
// items the tests make themselves. The first test runs a table of calls over one shared player and
// then checks what they left behind. The rest feed chosen values to the address swap, the clan
// code check, the record job ring and the item mark. The ring is a global, so its test saves it
// first and works on the live one.
TEST(ServerHooksTest, EveryHookGivesItsFixedAnswerAndChangesNothing) {
    auto player = std::make_unique<rsPLAYINFO>();
    std::memset(static_cast<void*>(player.get()), 0, sizeof(rsPLAYINFO));
    player->nMoney = 500;
    rsPLAYINFO* p = player.get();
    // Starts non-empty on purpose: the check for "" at the end then proves that ReadPremiumCode
    // cleared the buffer.
    char out[16] = "x";
    const int32_t list[2] = {1, 0x0100007F};
    struct Case {
        const char* hook;
        // The lambdas hold `out` and `list` by reference and the player as a plain pointer, so
        // they may run only while this test's locals live.
        std::function<int()> call;
        int answer;
    } cases[] = {
        {"OnServerStart", [] { return OnServerStart(); }, 1},
        {"OnServerShutdown", [] { return OnServerShutdown(); }, 1},
        {"OnTimerTick4096", [] { return OnTimerTick4096(); }, 1},
        {"OnShutdownCountdown", [] { return OnShutdownCountdown(); }, 1},
        {"ReportCharacterOnLeave",
         [] { return ReportCharacterOnLeave(3, "1.2.3.4", "id", "name", "", 1, 2, 100, 5, 10); }, 1},
        {"ReportAccountOnLeave",
         [] { return ReportAccountOnLeave(257, "1.2.3.4", "id", "name", "", 2, "", 129600); }, 1},
        {"ReportPremiumOnLeave",
         [] { return ReportPremiumOnLeave("id", "name", "1.2.3.4", "code", 5, 6, "", 1); }, 1},
        {"ReportAccountFlagOnLeave", [p] { return ReportAccountFlagOnLeave(p, 1); }, 1},
        {"ReportPlayTimeSeconds", [p] { return ReportPlayTimeSeconds(p, 60); }, 1},
        {"RequestClanConfirm", [p] { return RequestClanConfirm(p); }, 1},
        {"CheckTreasuryRequest", [p] { return CheckTreasuryRequest(p, 1000, 1); }, 1},
        {"CheckFundRequest", [p] { return CheckFundRequest(p, 3, 0); }, 1},
        {"ReportPayment", [p] { return ReportPayment(p, 100); }, 1},
        {"ApplyBillingValue", [] { return ApplyBillingValue(7); }, 1},
        {"ReadPremiumCode", [&out] { return ReadPremiumCode("code", out); }, 1},
        {"ReportPlayerListKind0", [&list] { return ReportPlayerListKind0("server", list); }, 1},
        {"ReportPlayerListKind1", [&list] { return ReportPlayerListKind1("server", list); }, 1},
        {"WriteItemLogRecord", [] { return WriteItemLogRecord(1, 4, "abc"); }, 1},
        {"WritePricedItemLog", [] { return WritePricedItemLog(1, 124, "abc"); }, 1},
        {"CheckBattleField", [] { return CheckBattleField(1); }, 0},
        {"RequestRecordSave", [p] { return RequestRecordSave(p, "a", "b", "1.2.3.4", nullptr); }, 1},
        {"RecordWriterThread", [] { return static_cast<int>(RecordWriterThread(nullptr)); }, 0},
        {"OnMoneyReceived", [p] { return OnMoneyReceived(p, 100, 500); }, 1},
        {"OnMoneyPaid", [p] { return OnMoneyPaid(p, 100, 640); }, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.answer) << c.hook;
    EXPECT_STREQ(out, ""); // the premium code's out text stays empty
    // All the hooks got the same player, the money hooks with amounts such as 100, and his 500
    // must still stand.
    EXPECT_EQ(player->nMoney, 500);
    EXPECT_STREQ(UnknownText(), "Unknow");
}

TEST(ServerHooksTest, SwapAddressBytesTurnsNetworkOrderIntoHostOrderAndBack) {
    EXPECT_EQ(SwapAddressBytes(0x0100007Fu), 0x7F000001u);
    EXPECT_EQ(SwapAddressBytes(0x7F000001u), 0x0100007Fu);
    // The address above has two zero bytes in its middle, which would hide a swap of the outer
    // bytes alone. Four different bytes show each place: 12 34 56 78 becomes 78 56 34 12.
    EXPECT_EQ(SwapAddressBytes(0x12345678u), 0x78563412u);
}

// The code asked about is normalised and compared with the player's code as it stands.
TEST(ServerHooksTest, ConfirmClanCodeComparesTheNormalisedCodeWithThePlayers) {
    struct Case {
        // Normalising drops the 10^6 and 10^7 digits of the asked code: 95234567 becomes 234567
        // and matches, while 101234567 becomes 100234567 and does not.
        int32_t own, asked;
        int answer, check;
    } cases[] = {
        {234567, 234567, 1, CLAN_CHECK_CONFIRMED},
        {234567, 1234567, 1, CLAN_CHECK_CONFIRMED},  // differs in the 10^6 digit only
        {234567, 95234567, 1, CLAN_CHECK_CONFIRMED}, // and in the 10^7 digit
        {1234567, 1234567, 0, CLAN_CHECK_REFUSED},   // the player's code is not normalised
        {234567, 234568, 0, CLAN_CHECK_REFUSED},
        {234567, 101234567, 0, CLAN_CHECK_REFUSED}, // 10^8 counts
    };
    auto player = std::make_unique<rsPLAYINFO>();
    for (const Case& c : cases) {
        // Wiped for each row, so that a check result left by the row before cannot pass for this
        // one's.
        std::memset(static_cast<void*>(player.get()), 0, sizeof(rsPLAYINFO));
        player->nClanCode = c.own;
        EXPECT_EQ(ConfirmClanCode(player.get(), c.asked), c.answer) << c.asked;
        EXPECT_EQ(player->nClanCheck, c.check) << c.asked;
        if (c.answer) {
            // The player keeps the short form, 234567, and not the 1234567 that was asked.
            EXPECT_EQ(player->nClanCode, NormalizeClanCode(c.asked));
        }
    }
    std::memset(static_cast<void*>(player.get()), 0, sizeof(rsPLAYINFO));
    player->nClanCode = 42;
    // A code of -1 is answered with 1 without a comparison: 42 does not match it, yet nothing is
    // refused and the code stays.
    EXPECT_EQ(ConfirmClanCode(player.get(), -1), 1);
    EXPECT_EQ(player->nClanCheck, CLAN_CHECK_NOT_ASKED);
    EXPECT_EQ(player->nClanCode, 42);
}

TEST(ServerHooksTest, TheRecordJobQueueGivesEachWrittenEntryOnceInOrder) {
    auto saved = std::make_unique<testing_support::ScopedBytes<RecordJobQueue>>(RecordJobs);
    // Equal counts mean an empty queue. The counts run on without wrapping and only the index is
    // masked, so a start above 64 tests the wrap as well.
    RecordJobs.writeCount = RecordJobs.readCount = 70;
    EXPECT_EQ(TakeQueuedRecordJob(), nullptr);
    // A take from an empty queue must not advance the read count, or the next entry written would
    // be skipped.
    EXPECT_EQ(RecordJobs.readCount, 70u);
    RecordJobs.writeCount = 72;
    // 70 & 63 is 6 and 71 & 63 is 7: the entries come from the slots after the wrap, oldest first.
    EXPECT_EQ(TakeQueuedRecordJob(), RecordJobs.entries[70 & 63]);
    EXPECT_EQ(TakeQueuedRecordJob(), RecordJobs.entries[71 & 63]);
    EXPECT_EQ(TakeQueuedRecordJob(), nullptr);
    EXPECT_EQ(RecordJobs.readCount, 72u);
}

TEST(ServerHooksTest, MarkItemSpecialKindMarksTheItem) {
    sITEMINFO item{};
    EXPECT_EQ(MarkItemSpecialKind(&item, 3), 1);
    // The stored mark is 2 although the call passes 3, so the argument is not simply copied into
    // the item.
    EXPECT_EQ(item.specialKind, 2);
}

} // namespace
