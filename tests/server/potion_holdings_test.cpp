// Potions moved by each way the server lets them travel, then saved as the client saves them: a
// save holding what the server expects is kept whole; one holding a potion more is kept with only
// that potion cut off (and the cut logged), and after the player leaves his record and warehouse
// hold exactly what the moves left: no potion made or lost.
#include "holdings_fixture.h"

#include "messages/unit_finders.h"
#include "protocol/item_throw_messages.h"
#include "server/players/ground_items.h"
#include "server/players/player_reports.h"
#include "server/rules/item_throws.h"
#include "server/world/server_world.h"
#include "world/item_serial.h"
#include "world_fixture.h"

#include <functional>
#include <map>

namespace holdings_test {
namespace {

constexpr uint32_t TONIC = 0x04020100;  // one of the twelve counted codes
constexpr uint32_t NECTAR = 0x04020500; // a code of the item table outside them
constexpr uint32_t DRAUGHT = 0x04010200;

using Potions = std::map<uint32_t, int>;

// A potion stack as the server makes it: its checksum holds.
sITEMINFO Stack(uint32_t code, int32_t serial, int count) {
    sITEMINFO info = {};
    info.code = code;
    info.serial = serial;
    info.count = count;
    std::snprintf(info.name, sizeof info.name, "Potion %d", serial);
    info.checksum = GetItemChecksum(&info, serial);
    return info;
}

std::vector<sITEMINFO> Stacks(const Potions& potions, int32_t firstSerial) {
    std::vector<sITEMINFO> out;
    for (const auto& [code, count] : potions)
        if (count > 0) out.push_back(Stack(code, firstSerial++, count));
    return out;
}

Potions Plus(Potions p, uint32_t code, int n) {
    p[code] += n;
    return p;
}

// The potions a record's or warehouse's bytes hold by code (the record's dropped ones left out).
Potions PotionsOfRecord(const std::string& bytes) {
    Potions out;
    if (bytes.size() < static_cast<size_t>(CHAR_RECORD_ITEMS_OFFSET)) return out;
    std::vector<uint8_t> copy(CHAR_RECORD_SIZE, 0);
    std::memcpy(copy.data(), bytes.data(), std::min(bytes.size(), copy.size()));
    const auto* r = reinterpret_cast<const sCHAR_RECORD*>(copy.data());
    int offset = CHAR_RECORD_ITEMS_OFFSET, length = 0;
    for (int n = 0; n < r->itemCount && GetRecordItemEntry(r, offset, &length); ++n, offset += length) {
        sRECORD_ITEM item = {};
        DecodeRLELimit(copy.data() + offset, length, &item, sizeof item);
        if ((item.info.code >> 24) == 0x04 && !IsInRecordDropList(r, &item.info))
            out[item.info.code] += item.info.count;
    }
    return out;
}
Potions PotionsOfWareHouse(const std::string& file) {
    Potions out;
    std::vector<uint8_t> image(file.begin(), file.end()), block(WAREHOUSE_BLOCK_SIZE);
    if (image.empty() || !rsUnpackWareHouse(image.data(), static_cast<int>(image.size()), block.data()))
        return out;
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int slot = 0; slot < WAREHOUSE_PAGE_SLOTS; ++slot) {
            const sITEM* item = GetWareHouseSlot(block.data(), page, slot);
            if (item->inUse && (item->info.code >> 24) == 0x04) out[item->info.code] += item->info.count;
        }
    return out;
}

class PotionHoldingsTest : public HoldingsTest {
  protected:
    static constexpr int kField = 4;

    Potions CachedPotions(const Player& pl) {
        const auto* r = reinterpret_cast<const sCHAR_RECORD*>(pl.info->lpRecordDataBuff);
        return PotionsOfRecord(
            std::string(reinterpret_cast<const char*>(r), static_cast<size_t>(std::max(r->size, 0))));
    }
    // The pick-up request of the item lying at the slot, as the client names it.
    bool PickUp(Player& pl, const GroundItemSlot& slot) {
        return Send(pl, ScriptedClient::Build(
                            PICK_UP_REQUEST_SIZE, MSG_ITEM_RECEIVED,
                            {0, slot.x * 256, slot.y * 256, slot.z * 256, slot.holder.item.specClass}));
    }
    // The client's throw of a stack: its notice, then the throw with the answer's words.
    bool Throw(Player& pl, const sITEMINFO& stack) {
        const int32_t gold = pl.info->nMoney;
        const sITEM_THROW_NOTICE notice = MakeItemThrowNotice(
            stack, gold, MakeItemThrowCheck(stack.count, stack.checksum), MoneyCheckWord(gold));
        if (!Send(pl, Message(reinterpret_cast<const BYTE*>(&notice),
                              reinterpret_cast<const BYTE*>(&notice) + sizeof notice)))
            return false;
        Drain(pl.joined);
        sITEM_THROW_MESSAGE m = MakeMessage<sITEM_THROW_MESSAGE>(MSG_ITEM_THROW);
        m.info = stack;
        m.x = pl.info->x;
        m.y = pl.info->y;
        m.z = pl.info->z;
        m.answer[0] = notice.gold;
        m.answer[1] = notice.goldCheck;
        m.answer[2] = notice.zero;
        m.answer[3] = notice.amount;
        return Send(pl,
                    Message(reinterpret_cast<const BYTE*>(&m), reinterpret_cast<const BYTE*>(&m) + sizeof m));
    }
    int LeftOutReports(int32_t mark) {
        int n = 0;
        for (const std::string& text : ReportsSince(mark))
            if (text.rfind("*POTIONS NOT COUNTED", 0) == 0) ++n;
        return n;
    }

    world_test::ScopedWorldData data;
    // The waiting throws of a test are forgotten after it.
    struct ScopedThrows {
        ScopedThrows() { ClearItemThrows(); }
        ~ScopedThrows() { ClearItemThrows(); }
    } throws;
};

TEST_F(PotionHoldingsTest, EachWayPotionsTravelKeepsTheCountTheNextSaveIsHeldTo) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const ScopedValue<int32_t> counting{RecordSettings.potionSetting, 1};
    ASSERT_TRUE(FieldTable[kField].szStageFile[0]);
    AreaTable[kField].stage = world_test::TiledGround(0, 0, 10);
    using Move = std::function<void(Player&)>;
    struct Case {
        const char* what;
        Potions bag;            // the record's potions as loaded
        Potions wareHouse;      // the account's warehouse's
        Move move;              // what the player does before he saves
        Potions bagAfter;       // what his saves may hold afterwards
        Potions wareHouseAfter; // and his warehouse
        uint32_t more;          // the code of the potion one save holds too many
    };
    const Case cases[] = {
        {"as loaded", {{TONIC, 3}}, {}, nullptr, {{TONIC, 3}}, {}, TONIC},
        {"a code outside the twelve, as loaded", {{NECTAR, 2}}, {}, nullptr, {{NECTAR, 2}}, {}, NECTAR},
        {"a code never held", {{TONIC, 1}}, {}, nullptr, {{TONIC, 1}}, {}, DRAUGHT},
        {"picked up from the ground",
         {{TONIC, 1}},
         {},
         [this](Player& pl) {
             ItemHolder h = world_test::HolderOf(NECTAR);
             h.item = Stack(NECTAR, 701, 4);
             GroundItemSlot* slot = AddGroundItem(&AreaTable[kField], &h, 1, 10, 1, 0);
             ASSERT_NE(slot, nullptr);
             ASSERT_TRUE(PickUp(pl, *slot));
         },
         {{TONIC, 1}, {NECTAR, 4}},
         {},
         NECTAR},
        {"thrown to the ground",
         {{TONIC, 5}},
         {},
         [this](Player& pl) { ASSERT_TRUE(Throw(pl, Stack(TONIC, 702, 2))); },
         {{TONIC, 3}},
         {},
         TONIC},
        {"a stack taken out of the warehouse",
         {{TONIC, 1}},
         {{NECTAR, 5}},
         [this](Player& pl) {
             ASSERT_FALSE(OpenWareHouse(pl).empty());
             ReturnWareHouse(pl, {0, {}}, 0);
         },
         {{TONIC, 1}, {NECTAR, 5}},
         {},
         NECTAR},
        {"part of a stack taken out of the warehouse",
         {},
         {{TONIC, 5}},
         [this](Player& pl) {
             ASSERT_FALSE(OpenWareHouse(pl).empty());
             // The stack the warehouse keeps is the one it sent, its count lowered.
             ReturnWareHouse(pl, {0, Stacks({{TONIC, 2}}, 900)}, 0);
         },
         {{TONIC, 3}},
         {{TONIC, 2}},
         TONIC},
        {"stored in the warehouse",
         {{TONIC, 3}, {DRAUGHT, 2}},
         {},
         [this](Player& pl) {
             ASSERT_FALSE(OpenWareHouse(pl).empty());
             ReturnWareHouse(pl, {0, {Stack(TONIC, 703, 2), Stack(DRAUGHT, 704, 2)}}, 0);
         },
         {{TONIC, 1}},
         {{TONIC, 2}, {DRAUGHT, 2}},
         DRAUGHT},
        {"more stored than counted: the warehouse stays",
         {{TONIC, 1}},
         {},
         [this](Player& pl) {
             ASSERT_FALSE(OpenWareHouse(pl).empty());
             ReturnWareHouse(pl, {0, {Stack(TONIC, 705, 4)}}, 0);
         },
         {{TONIC, 1}},
         {},
         TONIC},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "acct" + std::to_string(++n), name = "Hero" + std::to_string(n);
        const WareHousePlan wareHouse{0, Stacks(c.wareHouse, 900)};
        ASSERT_NO_FATAL_FAILURE(MakeCharacter(id.c_str(), {name.c_str(), 100, Stacks(c.bag, 100), kField},
                                              c.wareHouse.empty() ? nullptr : &wareHouse));
        Player pl = Enter(id.c_str(), name.c_str());
        ASSERT_NE(pl.info, nullptr);
        pl.info->nField = kField;
        pl.info->x = pl.info->y = pl.info->z = 0;
        if (c.move) ASSERT_NO_FATAL_FAILURE(c.move(pl));
        const int32_t mark = RecordEvents.count;
        // Exactly what the moves left, split into other stacks than it came in: kept whole.
        EXPECT_EQ(Save(pl, {name.c_str(), 100, Stacks(c.bagAfter, 300), kField}), 1);
        EXPECT_EQ(CachedPotions(pl), c.bagAfter);
        EXPECT_EQ(LeftOutReports(mark), 0);
        // One more: the save is kept, that one cut off.
        EXPECT_EQ(Save(pl, {name.c_str(), 100, Stacks(Plus(c.bagAfter, c.more, 1), 400), kField}), 1);
        EXPECT_EQ(CachedPotions(pl), c.bagAfter);
        EXPECT_EQ(LeftOutReports(mark), 1);
        Leave(pl);
        EXPECT_EQ(PotionsOfRecord(RecordFile(name.c_str())), c.bagAfter);
        EXPECT_EQ(PotionsOfWareHouse(game.dir().read(WareHousePath(id.c_str()))), c.wareHouseAfter);
    }
}

// Potions never go on the record's dropped-item list: a link lost after a warehouse move and
// before the next save leaves the record the server writes holding what the move left in the bag,
// and the warehouse what it holds: none made, none lost.
TEST_F(PotionHoldingsTest, AWarehousePotionMoveSurvivesALinkLostBeforeTheNextSave) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const ScopedValue<int32_t> counting{RecordSettings.potionSetting, 1};
    struct Case {
        const char* what;
        Potions bag, wareHouse;
        std::vector<sITEMINFO> returned; // the warehouse as it comes back
        Potions bagAfter, wareHouseAfter;
    };
    const Case cases[] = {
        {"a whole stack out", {}, {{TONIC, 4}}, {}, {{TONIC, 4}}, {}},
        {"part of a stack out",
         {{TONIC, 1}},
         {{TONIC, 4}},
         {Stack(TONIC, 900, 1)},
         {{TONIC, 4}},
         {{TONIC, 1}}},
        {"part of the bag in",
         {{TONIC, 3}, {NECTAR, 2}},
         {},
         {Stack(TONIC, 901, 2)},
         {{TONIC, 1}, {NECTAR, 2}},
         {{TONIC, 2}}},
        {"all of a code in",
         {{TONIC, 3}, {NECTAR, 2}},
         {},
         {Stack(NECTAR, 902, 2)},
         {{TONIC, 3}},
         {{NECTAR, 2}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "lost" + std::to_string(++n), name = "Lost" + std::to_string(n);
        const WareHousePlan wareHouse{0, Stacks(c.wareHouse, 900)};
        ASSERT_NO_FATAL_FAILURE(
            MakeCharacter(id.c_str(), {name.c_str(), 100, Stacks(c.bag, 100)}, &wareHouse));
        Player pl = Enter(id.c_str(), name.c_str());
        ASSERT_NE(pl.info, nullptr);
        ASSERT_FALSE(OpenWareHouse(pl).empty());
        ReturnWareHouse(pl, {0, c.returned}, 0);
        Leave(pl);
        EXPECT_EQ(PotionsOfRecord(RecordFile(name.c_str())), c.bagAfter);
        EXPECT_EQ(PotionsOfWareHouse(game.dir().read(WareHousePath(id.c_str()))), c.wareHouseAfter);
    }
}

// A drunk potion does not come back: each kept save lowers the count to what it holds.
TEST_F(PotionHoldingsTest, ADrunkPotionDoesNotComeBackInALaterSave) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const ScopedValue<int32_t> counting{RecordSettings.potionSetting, 1};
    ASSERT_NO_FATAL_FAILURE(
        MakeCharacter("acct", {"Hero", 100, {Stack(TONIC, 21, 2), Stack(NECTAR, 22, 1)}}));
    Player pl = Enter("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    struct Case {
        const char* what;
        Potions held;
        Potions kept;
    } cases[] = {
        {"the two loaded", {{TONIC, 2}, {NECTAR, 1}}, {{TONIC, 2}, {NECTAR, 1}}},
        {"one drunk", {{TONIC, 1}, {NECTAR, 1}}, {{TONIC, 1}, {NECTAR, 1}}},
        {"the drunk one back", {{TONIC, 2}, {NECTAR, 1}}, {{TONIC, 1}, {NECTAR, 1}}},
        {"the nectar drunk", {{TONIC, 1}}, {{TONIC, 1}}},
        {"the nectar back", {{TONIC, 1}, {NECTAR, 1}}, {{TONIC, 1}}},
    };
    int32_t serial = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Save(pl, {"Hero", 100, Stacks(c.held, serial += 10)}), 1);
        EXPECT_EQ(CachedPotions(pl), c.kept);
    }
    Leave(pl);
    EXPECT_EQ(PotionsOfRecord(RecordFile("Hero")), (Potions{{TONIC, 1}}));
}

} // namespace
} // namespace holdings_test
