// The input box's answer: a prize taken (gold, experience, an item) when the message holds its
// item block, else the prize box filled with its name and text kept inside their fields.
#include "base/shell_state.h"
#include "gamedata/item_info.h"
#include "gamedata/unit_info.h"
#include "interface/message_box.h"
#include "items/item_services.h"
#include "items/prize_box.h"
#include "net/message_families.h"
#include "messages/net_services.h"
#include "messages/trade_requests.h"
#include "support/guards.h"
#include "support/inventory_guard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The item block starts at byte 200, so this is the smallest answer that can hold the block whole;
// one byte less counts as no block.
constexpr int FULL_SIZE = 200 + static_cast<int>(sizeof(sITEMINFO));

// The guards are members, so they are built on the globals before SetUp overwrites those globals.
class InputBoxAnswerTest : public ::testing::Test {
  protected:
    testing_support::InventoryGuard inventory;
    ScopedBytes<sPRIZE_BOX> prize{PrizeBox};
    ScopedBytes<sMESSAGE_BOX_STATE> boxes{MessageBoxState};
    ScopedBytes<decltype(MessageRows)> rows{MessageRows};
    ScopedValue<smUNITINFO*> playerInfo{PlayerInfo};
    // The bag starts closed, so the 1 checked after a prize box opens must come from handling the
    // message.
    ScopedValue<int32_t> open{InventoryWindow::isOpen, 0};
    ScopedBytes<NetPlaceholderCalls> netLog{NetPlaceholderLog};
    smUNITINFO player{};

    // The money and weight limit of 1000 are the baselines the cases count from: 500 gold taken
    // gives 1500, and a prize weighing 1001 is one too heavy.
    void SetUp() override {
        std::memset(MessageRows, 0, sizeof MessageRows);
        PrizeBox = {};
        MessageBoxState = {};
        PlayerInfo = &player;
        player.level = 50;
        player.weightLimit = 1000;
        player.money = 1000;
    }
    // Builds a zeroed message with its size and code in the first two words. A field that a test
    // does not set reads as 0, and size must be at least 8 for the head to fit.
    static std::vector<uint8_t> Answer(int size) {
        std::vector<uint8_t> m(static_cast<size_t>(size), 0);
        const int32_t head[2] = {size, static_cast<int32_t>(MSG_INPUT_BOX_ANSWER)};
        std::memcpy(m.data(), head, sizeof head);
        return m;
    }
    // Copies the four bytes as they lie in memory, with no bounds check: offset + 4 must not pass
    // the message's size.
    static void Put(std::vector<uint8_t>& m, int offset, int32_t value) {
        std::memcpy(m.data() + offset, &value, sizeof value);
    }
    static int Receive(const std::vector<uint8_t>& m) {
        return RecvTradeMessage(nullptr, m.data(), static_cast<int>(m.size()));
    }
};

// Word 192 set to 1 marks the prize as granted. The sizes then step around the limit: with the
// whole block the gold goes from 1000 to 1500, and with one byte missing it stays at 1000.
TEST_F(InputBoxAnswerTest, AGrantedPrizeIsTakenOnlyWhenItsBlockIsThere) {
    struct Case {
        const char* what;
        int size;
        int32_t gold;
        int moneyAfter;
    } cases[] = {
        {"the whole block", FULL_SIZE, 500, 1500},
        {"a block cut short", FULL_SIZE - 1, 500, 1000},
        {"no block at all", 200, 500, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One player serves all the cases, so the 500 gold taken in the first would otherwise
        // carry over into the next.
        player.money = 1000;
        std::vector<uint8_t> m = Answer(c.size);
        Put(m, 192, 1);
        // The shorter messages have no room for the block, and copying it there would write past
        // the vector's end.
        if (c.size >= FULL_SIZE) {
            sITEMINFO info{};
            info.code = ITEM_CODE_GOLD;
            // For a gold item the amount is read from this field of the block.
            info.reserved204 = c.gold;
            std::memcpy(m.data() + 200, &info, sizeof info);
        }
        EXPECT_EQ(Receive(m), 1);
        EXPECT_EQ(player.money, c.moneyAfter);
        EXPECT_EQ(PrizeBox.item.inUse, 0) << "a granted prize shows no box";
    }
}

// Word 192 stays 0, so even a message of full size takes the box path. The name fills bytes 8 to
// 39 and the text bytes 40 to 167, with no terminator in either.
TEST_F(InputBoxAnswerTest, TheBoxKeepsItsNameAndTextInsideTheirFields) {
    std::vector<uint8_t> m = Answer(FULL_SIZE);
    Put(m, 168, 0x03040100);
    std::memset(m.data() + 8, 'N', 32);   // a name without its end
    std::memset(m.data() + 40, 'T', 128); // a text without its end
    EXPECT_EQ(Receive(m), 1);
    EXPECT_EQ(PrizeBox.item.inUse, 1);
    EXPECT_EQ(PrizeBox.item.info.code, 0x03040100u);
    // The string is read up to its first zero, so a length of 31 shows that the last of the 32
    // bytes became the terminator. The text keeps 127 of its 128 in the same way.
    EXPECT_EQ(std::string(PrizeBox.item.info.name), std::string(31, 'N'));
    EXPECT_EQ(std::string(PrizeBox.text), std::string(127, 'T'));
    EXPECT_EQ(InventoryWindow::isOpen, 1);
}

// The code in word 168 decides where the amount in word 172 goes: 700 gold to the box's gold, 5
// potions to the item's count, and for the other item to neither. Word 196 is the weight.
TEST_F(InputBoxAnswerTest, GoldAndPotionsKeepTheirAmountsAndWeightRefuses) {
    struct Case {
        uint32_t code;
        int32_t amount, weight;
        // A message of -1 means that row 1 must stay closed.
        int shown, gold, count, message;
    } cases[] = {
        {ITEM_CODE_GOLD, 700, 0, 1, 700, 0, -1},
        {0x04020100, 5, 0, 1, 0, 5, -1},
        {0x03040100, 5, 0, 1, 0, 0, -1},
        {0x03040100, 1, 1001, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        // The last case expects no box after three that opened one, so a box left over from the
        // case before would fail it.
        PrizeBox = {};
        std::memset(MessageRows, 0, sizeof MessageRows);
        std::vector<uint8_t> m = Answer(200);
        Put(m, 168, static_cast<int32_t>(c.code));
        Put(m, 172, c.amount);
        Put(m, 196, c.weight);
        Receive(m);
        EXPECT_EQ(PrizeBox.item.inUse, c.shown);
        EXPECT_EQ(PrizeBox.gold, c.gold);
        EXPECT_EQ(PrizeBox.item.info.count, c.count);
        EXPECT_EQ(MessageRows[1].open, c.message == 1 ? 1 : 0);
    }
}

// A gift the server offers opens the box with the Yes that claims it; a granted item opens none.
TEST_F(InputBoxAnswerTest, AnOfferOpensTheRewardBoxWhoseYesClaimsIt) {
    // The amount must land in the one field that fits the code: 300 of experience sets experience
    // and leaves gold and potions at 0. The key goes out in word 176 and comes back as
    // needsNumber.
    struct Case {
        const char* what;
        uint32_t code;
        int32_t amount, key;
        int gold, experience, potions;
    } cases[] = {
        {"an item", 0x01010100, 1, 0, 0, 0, 0},
        {"gold", ITEM_CODE_GOLD, 1000, 0, 1000, 0, 0},
        {"experience", ITEM_CODE_EXP, 300, 0, 0, 300, 0},
        {"potions", 0x04010100, 5, 0, 0, 0, 5},
        {"an item behind a number", 0x01010100, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxState = {};
        std::vector<uint8_t> m = Answer(200);
        Put(m, 168, static_cast<int32_t>(c.code));
        Put(m, 172, c.amount);
        Put(m, 176, c.key);
        // The lengths count the terminator: 7 letters and a zero here, 14 characters and a zero
        // for the title.
        std::memcpy(m.data() + 8, "Hatchet", 8);
        std::memcpy(m.data() + 40, "A welcome gift", 15);
        EXPECT_EQ(Receive(m), 1);
        const sREWARD_OFFER& r = MessageBoxState.reward;
        ASSERT_EQ(r.open, 1);
        EXPECT_EQ(r.item.code, c.code);
        EXPECT_EQ(r.gold, c.gold);
        EXPECT_EQ(r.experience, c.experience);
        EXPECT_EQ(r.potions, c.potions);
        EXPECT_STREQ(r.title, "A welcome gift");
        EXPECT_EQ(r.needsNumber, c.key);
        if (c.code != ITEM_CODE_GOLD && c.code != ITEM_CODE_EXP) EXPECT_STREQ(r.itemName, "Hatchet");
    }

    // A claimed item comes with its block: the offer box stays shut.
    MessageBoxState = {};
    // Word 168 names an item just as an offer does, but word 192 and the whole block make this a
    // grant, so no offer may open.
    std::vector<uint8_t> granted = Answer(FULL_SIZE);
    Put(granted, 192, 1);
    Put(granted, 168, 0x01010100);
    sITEMINFO info{};
    info.code = ITEM_CODE_GOLD;
    info.reserved204 = 5;
    std::memcpy(granted.data() + 200, &info, sizeof info);
    Receive(granted);
    EXPECT_EQ(MessageBoxState.reward.open, 0);
}

} // namespace
