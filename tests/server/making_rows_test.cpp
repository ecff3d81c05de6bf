// The smelting, manufacture and item-reset windows, as a player's client uses them on a running test
// server: the talk opens the window, the request is the record the window fills, and the answer is
// read back through the same record. Over each case the items are nowhere twice, the item made is
// his only on a success, and the gold taken is the fee.
#include "combat_fixture.h"

#include "gamedata/item_definitions.h"
#include "items/smelting_rules.h"
#include "server/rules/item_grants.h"
#include "messages/attack_messages.h"
#include "protocol/item_processing_messages.h"
#include "server/rules/item_lists.h"
#include "server/rules/making_rows.h"
#include "server/rules/npc_talk.h"
#include "support/message_bytes.h"
#include "support/guards.h"
#include "support/scripted_client.h"
#include "world/item_serial.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace making_rows_test {

using namespace combat_test;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;
using testing_support::ScriptedClient;
using Message = std::vector<BYTE>;
using net_test::CodeOf;

constexpr int kSerial = 7701;
constexpr int32_t kGold = 100000;
constexpr uint32_t MSG_OPEN_SMELTING = 0x50325000, MSG_OPEN_MANUFACTURE = 0x50326000,
                   MSG_OPEN_ITEM_RESET = 0x484700A6;
constexpr uint32_t ORE_3 = 0x03080300, CRYSTAL_3 = 0x03090300, SHELTOM_8 = 0x02350800, SHELTOM_9 = 0x02350900;
constexpr uint32_t WEAPON_RECIPE_3 = 0x0A010300, ARMOUR_RECIPE_1 = 0x0A020100, BONUS_RECIPE = 0x0A010F00;
constexpr uint32_t RUNE_A3 = 0x03100300, RUNE_A4 = 0x03100400, RUNE_A5 = 0x03100500, RUNE_A6 = 0x03100600;
constexpr uint32_t AXE_OF_ROW_3 = 0x01011000, ARMOUR_OF_ROW_1 = 0x02011000, ROBE_OF_ROW_1 = 0x02051000,
                   SHIELD_OF_ROW_1 = 0x02040E00;
constexpr uint32_t AXE = 0x01010100;
constexpr int32_t kAxeOfRow3Price = 30000;

// The rolls of the rules, in order, from a script.
std::vector<int> ScriptedRolls;
size_t NextRoll = 0;
int ScriptedRoll(int lo, int hi) {
    const int v = NextRoll < ScriptedRolls.size() ? ScriptedRolls[NextRoll++] : lo;
    return v < lo ? lo : v > hi ? hi : v;
}

// An item with its own identity, whose checksum verifies.
sITEMINFO Item(uint32_t code, int32_t serial, int16_t specialKind = 0) {
    sITEMINFO info{};
    info.code = code;
    info.serial = serial;
    info.specialKind = specialKind;
    std::snprintf(info.name, sizeof info.name, "Item %d", serial);
    info.checksum = GetItemChecksum(&info, serial);
    return info;
}

class MakingRowsTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        ServerSettings.itemTracking = 1;
        MakingRuleSettings = {60, 60};
        nItemDefs = 0;
        Define(CRYSTAL_3, 900, 2);
        Define(AXE_OF_ROW_3, kAxeOfRow3Price, 70);
        Define(ARMOUR_OF_ROW_1, 27000, 80);
        Define(ROBE_OF_ROW_1, 24000, 60);
        Define(SHIELD_OF_ROW_1, 24000, 40);
        Define(AXE, 400, 50);
        Define(0x080E5B00, 2000, 1);
        p = Player(cl, kSerial);
        p->nMoney = kGold;
        client = std::make_unique<ScriptedClient>(cl.s);
        keeper = Npc(40, 0);
    }
    void TearDown() override {
        for (smUNIT* u : npcs)
            u->inUse = 0;
        ForgetNpcTalks();
        ScriptedRolls.clear();
        NextRoll = 0;
        CombatTest::TearDown();
    }

    void Define(uint32_t code, int32_t price, int32_t weight) {
        sDEF_ITEMINFO& def = ItemDefs[nItemDefs++];
        std::memset(&def, 0, sizeof def);
        def.item.code = code;
        def.item.price = price;
        def.item.weight = weight;
        std::snprintf(def.item.name, sizeof def.item.name, "Made %08X", code);
    }

    smUNIT* Npc(int x, int z) {
        smUNIT* u = FindFreeServerUnit();
        u->Init();
        u->inUse = 1;
        u->serverId = NewObjectSerial();
        u->serverArea = &AreaTable[kCombatField];
        u->pX = x * 256;
        u->pY = kCombatGround * 256;
        u->pZ = z * 256;
        u->smCharInfo.kind = UNIT_KIND_NPC;
        std::memset(u->shopCounts, 0, sizeof u->shopCounts);
        std::memset(&u->monsterInfo.services, 0, sizeof u->monsterInfo.services);
        npcs.push_back(u);
        return u;
    }
    // A click on the NPC as the client sends it: the attack message naming it; the orders it
    // answers with.
    std::vector<Message> Talk(const smUNIT* npc) {
        Message m = ScriptedClient::Build(ATTACK_SIZE, MSG_ATTACK);
        const int32_t words[] = {kSerial, static_cast<int32_t>(npc->serverId), npc->pX, npc->pY, npc->pZ};
        std::memcpy(m.data() + 12, words, sizeof words);
        const int32_t serial = ++attackSerial;
        std::memcpy(m.data() + 60, &serial, 4);
        EXPECT_TRUE(SendHandled(*client, m));
        return Drain(cl);
    }
    // Sends the record; the answer read back as the record, or false when none came.
    template <class T> bool Request(const T& r, T* answer) {
        const auto* at = reinterpret_cast<const BYTE*>(&r);
        EXPECT_TRUE(SendHandled(*client, Message(at, at + sizeof r)));
        for (const Message& m : Drain(cl)) {
            if (CodeOf(m) != r.head.code || m.size() != sizeof *answer) continue;
            std::memcpy(static_cast<void*>(answer), m.data(), sizeof *answer);
            return true;
        }
        return false;
    }
    bool Holds(const sITEMINFO& item) const {
        return FindCarriedItem(p, item.code, item.serial, item.checksum) >= 0;
    }
    std::vector<sITEMINFO> Give(std::vector<sITEMINFO> items) {
        for (const sITEMINFO& item : items)
            TrackGivenItem(p, &item);
        return items;
    }
    void Fresh() {
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        p->nMoney = kGold;
        ScriptedRolls.clear();
        NextRoll = 0;
    }
    // What the case left: the items named gone or kept together, the gold taken the fee or nothing,
    // and a made item his exactly when the answer gives one.
    template <class T>
    void ExpectOutcome(const T& answer, const std::vector<sITEMINFO>& named, bool taken, int64_t fee,
                       int32_t result, int32_t goldBefore) {
        EXPECT_EQ(answer.result, result);
        EXPECT_EQ(p->nMoney, taken ? goldBefore - fee : goldBefore);
        for (const sITEMINFO& item : named)
            EXPECT_EQ(Holds(item), !taken) << std::hex << item.code;
        const sITEMINFO& made = answer.item.info;
        if (result) {
            EXPECT_TRUE(VerifyItemChecksum(&made));
            EXPECT_TRUE(Holds(made));
            EXPECT_EQ(answer.item.itemCode, made.code);
        } else {
            EXPECT_EQ(made.code, 0u);
        }
    }

    Client cl;
    rsPLAYINFO* p = nullptr;
    std::unique_ptr<ScriptedClient> client;
    smUNIT* keeper = nullptr;
    std::vector<smUNIT*> npcs;
    int32_t attackSerial = 0;
    world_test::ScopedWorldData data;
    ScopedValue<int> defs{nItemDefs};
    ScopedBytes<sMAKING_RULE_SETTINGS> settings{MakingRuleSettings};
    ScopedValue<int (*)(int, int)> roll{MakingRoll, ScriptedRoll};
    ScopedValue<int32_t> serials{ItemSerialCounter};
};

// Each keeper's talk opens his window; the request of a window another NPC offers is refused.
TEST_F(MakingRowsTest, EachKeepersTalkOpensHisWindow) {
    struct Case {
        int32_t sNPC_SERVICES::*service;
        uint32_t opens;
    } cases[] = {
        {&sNPC_SERVICES::itemSmelting, MSG_OPEN_SMELTING},
        {&sNPC_SERVICES::itemMaking, MSG_OPEN_MANUFACTURE},
        {&sNPC_SERVICES::mixReset, MSG_OPEN_ITEM_RESET},
    };
    for (const Case& c : cases) {
        std::memset(&keeper->monsterInfo.services, 0, sizeof keeper->monsterInfo.services);
        keeper->monsterInfo.services.*c.service = 1;
        std::vector<uint32_t> codes;
        for (const Message& m : Talk(keeper))
            codes.push_back(CodeOf(m));
        EXPECT_EQ(codes, std::vector<uint32_t>{c.opens});
    }
}

sSMELTING_REQUEST SmeltingRecord(const std::vector<sITEMINFO>& slots) {
    sSMELTING_REQUEST r = MakeMessage<sSMELTING_REQUEST>(MSG_SMELTING_REQUEST);
    for (size_t i = 0; i < slots.size() && i < SMELTING_SLOTS; ++i) {
        r.codes[i] = slots[i].code;
        r.serials[i] = slots[i].serial;
        r.checksums[i] = slots[i].checksum;
    }
    r.number = 5;
    r.fee = 1; // the client's word: the server works out its own
    return r;
}

// Three equal ores and the sheltom their kind asks for make a crystal for the ores' fee; a failed
// roll uses the items and the fee up; a request refused takes nothing.
TEST_F(MakingRowsTest, ASmeltingTakesTheOresSheltomAndFee) {
    keeper->monsterInfo.services.itemSmelting = 1;
    struct Case {
        const char* what;
        std::function<void(std::vector<sITEMINFO>&, sSMELTING_REQUEST&)> arrange;
        int roll;
        int32_t result;
        bool taken;
    };
    auto none = [](std::vector<sITEMINFO>&, sSMELTING_REQUEST&) {};
    const Case cases[] = {
        {"a success", none, 60, 1, true},
        {"a failed roll", none, 61, 0, true},
        {"gold short", [&](std::vector<sITEMINFO>&, sSMELTING_REQUEST&) { p->nMoney = SMELT_ORE_FEE - 1; }, 1,
         0, false},
        {"no window", [](std::vector<sITEMINFO>&, sSMELTING_REQUEST&) { ForgetNpcTalks(); }, 1, 0, false},
        {"a sheltom of another kind",
         [&](std::vector<sITEMINFO>& items, sSMELTING_REQUEST& r) {
             items[3] = Give({Item(SHELTOM_9, items[3].serial + 50)})[0];
             r.codes[4] = items[3].code;
             r.serials[4] = items[3].serial;
             r.checksums[4] = items[3].checksum;
         },
         1, 0, false},
        {"an ore of another number",
         [&](std::vector<sITEMINFO>& items, sSMELTING_REQUEST& r) {
             items[2] = Give({Item(0x03080400, items[2].serial + 50)})[0];
             r.codes[2] = items[2].code;
             r.serials[2] = items[2].serial;
             r.checksums[2] = items[2].checksum;
         },
         1, 0, false},
        {"an ore named twice",
         [](std::vector<sITEMINFO>&, sSMELTING_REQUEST& r) {
             r.serials[1] = r.serials[0];
             r.checksums[1] = r.checksums[0];
         },
         1, 0, false},
        {"an ore not his",
         [&](std::vector<sITEMINFO>& items, sSMELTING_REQUEST&) {
             TakeTrackedItem(p, items[1].code, items[1].serial, items[1].checksum);
             items.erase(items.begin() + 1);
         },
         1, 0, false},
    };
    int32_t serial = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        ASSERT_FALSE(Talk(keeper).empty());
        std::vector<sITEMINFO> items = Give(
            {Item(ORE_3, ++serial), Item(ORE_3, ++serial), Item(ORE_3, ++serial), Item(SHELTOM_8, ++serial)});
        sSMELTING_REQUEST request = SmeltingRecord({items[0], items[1], items[2], sITEMINFO{}, items[3]});
        c.arrange(items, request);
        const int32_t goldBefore = p->nMoney;
        ScriptedRolls = {c.roll};
        sSMELTING_REQUEST answer;
        ASSERT_TRUE(Request(request, &answer));
        ExpectOutcome(answer, items, c.taken, SMELT_ORE_FEE, c.result, goldBefore);
        if (c.result) {
            EXPECT_EQ(answer.item.info.code, CRYSTAL_3);
        }
    }
    // The last spinel asks a sheltom of kind 15, past the fourteen kinds of the second series.
    SCOPED_TRACE("spinel 7 and a sheltom of kind 15");
    Fresh();
    ASSERT_FALSE(Talk(keeper).empty());
    p->nMoney = SMELT_CRYSTAL_FEE;
    Define(0x03110700, 900, 2); // what spinel 7 smelts into
    const std::vector<sITEMINFO> spinels =
        Give({Item(0x08300700, 201), Item(0x08300700, 202), Item(0x08300700, 203), Item(0x02350F00, 204)});
    const int32_t goldBefore = p->nMoney;
    ScriptedRolls = {1};
    sSMELTING_REQUEST answer;
    ASSERT_TRUE(
        Request(SmeltingRecord({spinels[0], spinels[1], spinels[2], sITEMINFO{}, spinels[3]}), &answer));
    ExpectOutcome(answer, spinels, true, SMELT_CRYSTAL_FEE, 1, goldBefore);
}

sMANUFACTURE_REQUEST ManufactureRecord(const std::vector<sITEMINFO>& slots) {
    sMANUFACTURE_REQUEST r = MakeMessage<sMANUFACTURE_REQUEST>(MSG_MANUFACTURE_REQUEST);
    for (size_t i = 0; i < slots.size() && i < MANUFACTURE_SLOTS; ++i) {
        r.codes[i] = slots[i].code;
        r.serials[i] = slots[i].serial;
        r.checksums[i] = slots[i].checksum;
    }
    return r;
}

// A recipe and the three runes of its pattern make what the book gives for a third of its price; a
// failed roll uses the items and the fee up; runes that match no triple and the other refusals take
// nothing.
TEST_F(MakingRowsTest, AManufactureMakesWhatTheBookGives) {
    keeper->monsterInfo.services.itemMaking = 1;
    struct Case {
        const char* what;
        uint32_t recipe;
        std::vector<uint32_t> runes;
        std::function<void(std::vector<sITEMINFO>&, sMANUFACTURE_REQUEST&)> arrange;
        std::vector<int> rolls;
        int32_t result;
        bool taken;
        uint32_t made;
        int64_t fee;
    };
    auto none = [](std::vector<sITEMINFO>&, sMANUFACTURE_REQUEST&) {};
    const std::vector<uint32_t> row3 = {RUNE_A3, RUNE_A4, RUNE_A5};
    const int64_t axeFee = kAxeOfRow3Price / 3;
    const Case cases[] = {
        {"a weapon", WEAPON_RECIPE_3, row3, none, {1}, 1, true, AXE_OF_ROW_3, axeFee},
        {"a failed roll", WEAPON_RECIPE_3, row3, none, {61}, 0, true, 0, axeFee},
        {"the armour drawn from its row",
         ARMOUR_RECIPE_1,
         {0x03110100, 0x03110200, 0x03110300},
         none,
         {2, 1}, // the third entry of the row the server defines; a success
         1,
         true,
         SHIELD_OF_ROW_1,
         27000 / 3}, // the fee of the row's first entry, as the window showed it
        {"runes of no triple", WEAPON_RECIPE_3, {RUNE_A3, RUNE_A4, RUNE_A6}, none, {1}, 0, false, 0, 0},
        {"gold short",
         WEAPON_RECIPE_3,
         row3,
         [&](auto&, auto&) { p->nMoney = axeFee - 1; },
         {1},
         0,
         false,
         0,
         0},
        {"no window", WEAPON_RECIPE_3, row3, [](auto&, auto&) { ForgetNpcTalks(); }, {1}, 0, false, 0, 0},
        {"a rune not his",
         WEAPON_RECIPE_3,
         row3,
         [&](std::vector<sITEMINFO>& items, sMANUFACTURE_REQUEST&) {
             TakeTrackedItem(p, items[2].code, items[2].serial, items[2].checksum);
             items.erase(items.begin() + 2);
         },
         {1},
         0,
         false,
         0,
         0},
        {"no recipe",
         WEAPON_RECIPE_3,
         row3,
         [](auto&, sMANUFACTURE_REQUEST& r) { r.codes[0] = 0; },
         {1},
         0,
         false,
         0,
         0},
    };
    int32_t serial = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        ASSERT_FALSE(Talk(keeper).empty());
        std::vector<sITEMINFO> items = {Item(c.recipe, ++serial)};
        for (uint32_t rune : c.runes)
            items.push_back(Item(rune, ++serial));
        Give(items);
        sMANUFACTURE_REQUEST request = ManufactureRecord(items);
        request.expectedCode = 0x01010100; // the client's word: the server makes what its book gives
        c.arrange(items, request);
        const int32_t goldBefore = p->nMoney;
        ScriptedRolls = c.rolls;
        sMANUFACTURE_REQUEST answer;
        ASSERT_TRUE(Request(request, &answer));
        EXPECT_EQ(answer.result, c.result);
        EXPECT_EQ(p->nMoney, goldBefore - (c.taken ? c.fee : 0));
        for (const sITEMINFO& item : items)
            EXPECT_EQ(Holds(item), !c.taken) << std::hex << item.code;
        EXPECT_EQ(answer.item.info.code, c.made);
        if (c.made) {
            EXPECT_TRUE(VerifyItemChecksum(&answer.item.info));
            EXPECT_TRUE(Holds(answer.item.info));
        }
    }
}

// The last recipe with three equal ores makes a bonus, no item: the answer of its own layout names
// the bonus and its text; the recipe, the ores and half the bonus's price are used up either way.
TEST_F(MakingRowsTest, TheBonusRecipeAnswersWithTheBonus) {
    keeper->monsterInfo.services.itemMaking = 1;
    constexpr uint32_t BONUS_ORE = 0x03081400, FIRST_BONUS = 0x080E5B00;
    const int64_t fee = FindItemDefinitionAnyKey(FIRST_BONUS)->item.price / 2;
    int32_t serial = 700;
    for (int roll : {1, 61}) {
        SCOPED_TRACE(roll);
        Fresh();
        ASSERT_FALSE(Talk(keeper).empty());
        const std::vector<sITEMINFO> items = Give({Item(BONUS_RECIPE, ++serial), Item(BONUS_ORE, ++serial),
                                                   Item(BONUS_ORE, ++serial), Item(BONUS_ORE, ++serial)});
        const sMANUFACTURE_REQUEST request = ManufactureRecord(items);
        ScriptedRolls = {roll};
        const auto* at = reinterpret_cast<const BYTE*>(&request);
        ASSERT_TRUE(SendHandled(*client, Message(at, at + sizeof request)));
        sMANUFACTURE_BONUS answer{};
        bool answered = false;
        for (const Message& m : Drain(cl))
            answered = answered || (CodeOf(m) == MSG_MANUFACTURE_RESULT &&
                                    ReadMessage(m.data(), static_cast<int>(m.size()), &answer));
        ASSERT_TRUE(answered);
        EXPECT_EQ(answer.result, roll == 1 ? 1 : 0);
        EXPECT_EQ(answer.bonusCode, FIRST_BONUS);
        EXPECT_STREQ(answer.text, FindItemDefinitionAnyKey(FIRST_BONUS)->item.name);
        EXPECT_EQ(p->nMoney, kGold - fee);
        for (const sITEMINFO& item : items)
            EXPECT_FALSE(Holds(item));
    }
}

// The list the window asks for as it opens: in parts the client puts together, holding each code of
// the book the server defines with its weight, price and name; none for a player at no smith.
TEST_F(MakingRowsTest, TheManufactureListComesInPartsFromTheServersDefinitions) {
    keeper->monsterInfo.services.itemMaking = 1;
    const sMANUFACTURE_LIST_ASK ask = MakeMessage<sMANUFACTURE_LIST_ASK>(MSG_MANUFACTURE_LIST);
    const auto* at = reinterpret_cast<const BYTE*>(&ask);
    const Message askBytes(at, at + sizeof ask);

    EXPECT_TRUE(SendHandled(*client, askBytes));
    EXPECT_TRUE(Drain(cl).empty()) << "no smith talked to";

    ASSERT_FALSE(Talk(keeper).empty());
    EXPECT_TRUE(SendHandled(*client, askBytes));
    std::vector<uint8_t> buffer(MANUFACTURE_LIST_BYTES);
    int parts = 0, lastIndex = -1;
    for (const Message& m : Drain(cl)) {
        if (CodeOf(m) != MSG_MANUFACTURE_LIST) continue;
        sMANUFACTURE_LIST_PART part{};
        std::memcpy(&part, m.data(), std::min(m.size(), sizeof part));
        ASSERT_EQ(static_cast<int>(m.size()), MANUFACTURE_LIST_PART_HEAD + part.length);
        ASSERT_LE(part.index * MANUFACTURE_LIST_STRIDE + part.length, MANUFACTURE_LIST_BYTES);
        std::memcpy(buffer.data() + part.index * MANUFACTURE_LIST_STRIDE, part.data, part.length);
        lastIndex = part.count - 1;
        EXPECT_EQ(part.index, parts++);
    }
    EXPECT_EQ(parts, MANUFACTURE_LIST_PARTS);
    EXPECT_EQ(lastIndex, parts - 1);
    sMANUFACTURE_LIST list;
    std::memcpy(&list, buffer.data(), sizeof list);
    // The book's codes the server defines, in the book's order; the axe of the sample is none of them.
    const uint32_t listed[] = {AXE_OF_ROW_3, ARMOUR_OF_ROW_1, ROBE_OF_ROW_1, SHIELD_OF_ROW_1, 0x080E5B00};
    int rows = 0;
    while (rows < MANUFACTURE_LIST_ROWS && list.codes[rows])
        ++rows;
    EXPECT_EQ(rows, 5);
    for (int i = 0; i < rows; ++i) {
        EXPECT_NE(std::find(std::begin(listed), std::end(listed), static_cast<uint32_t>(list.codes[i])),
                  std::end(listed));
        const sDEF_ITEMINFO* def = FindItemDefinitionAnyKey(static_cast<uint32_t>(list.codes[i]));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(list.prices[i], def->item.price);
        EXPECT_EQ(list.weights[i], def->item.weight);
        EXPECT_STREQ(list.names[i], def->item.name);
    }
}

sITEM_RESET_REQUEST ResetRecord(const sITEMINFO& item, const sITEMINFO& stone) {
    sITEM_RESET_REQUEST r = MakeMessage<sITEM_RESET_REQUEST>(MSG_ITEM_RESET_REQUEST);
    r.number = 9;
    r.item.itemCode = item.code;
    r.item.inUse = 1;
    r.item.info = item;
    r.stoneCode = stone.code;
    r.stoneSerial = stone.serial;
    r.stoneChecksum = stone.checksum;
    return r;
}

// A mixed or aged item and the reset stone give the item back as its definition makes it, for no
// fee; an item neither mixed nor aged, a forged block and the other refusals take nothing.
TEST_F(MakingRowsTest, AnItemResetGivesThePlainItemForTheStone) {
    keeper->monsterInfo.services.mixReset = 1;
    struct Case {
        const char* what;
        int16_t specialKind;
        std::function<void(std::vector<sITEMINFO>&, sITEM_RESET_REQUEST&)> arrange;
        int32_t result;
    };
    auto none = [](std::vector<sITEMINFO>&, sITEM_RESET_REQUEST&) {};
    const Case cases[] = {
        {"an aged item", 2, none, 1},
        {"a mixed item", 1, none, 1},
        {"an item neither mixed nor aged", 0, none, 0},
        // The mixed and aged marks lie outside the checksum: the server reads its own block.
        {"an item the client calls aged", 0,
         [](auto&, sITEM_RESET_REQUEST& r) { r.item.info.specialKind = 2; }, 0},
        {"no window", 2, [](auto&, auto&) { ForgetNpcTalks(); }, 0},
        {"a block changed in the client", 2,
         [](auto&, sITEM_RESET_REQUEST& r) { r.item.info.attackMax += 40; }, 0},
        {"a stone not his", 2,
         [&](std::vector<sITEMINFO>& items, sITEM_RESET_REQUEST&) {
             TakeTrackedItem(p, items[1].code, items[1].serial, items[1].checksum);
             items.pop_back();
         },
         0},
        {"another stone", 2,
         [&](std::vector<sITEMINFO>& items, sITEM_RESET_REQUEST& r) {
             items[1] = Give({Item(0x080B6A00, items[1].serial + 50)})[0];
             r.stoneCode = items[1].code;
             r.stoneSerial = items[1].serial;
             r.stoneChecksum = items[1].checksum;
         },
         0},
    };
    int32_t serial = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        ASSERT_FALSE(Talk(keeper).empty());
        std::vector<sITEMINFO> items =
            Give({Item(AXE, ++serial, c.specialKind), Item(ITEM_RESET_STONE, ++serial)});
        sITEM_RESET_REQUEST request = ResetRecord(items[0], items[1]);
        c.arrange(items, request);
        const int32_t goldBefore = p->nMoney;
        sITEM_RESET_REQUEST answer;
        ASSERT_TRUE(Request(request, &answer));
        ExpectOutcome(answer, items, c.result != 0, 0, c.result, goldBefore);
        if (c.result) {
            EXPECT_EQ(answer.item.info.code, AXE);
            EXPECT_EQ(answer.item.info.specialKind, 0);
        }
    }
}

// What three equal materials smelt into, by family and number; the numbers past a family's last and
// codes with a low byte smelt into nothing.
TEST(SmeltingProductTest, EachMaterialSmeltsIntoTheNextOfItsNumber) {
    const struct {
        uint32_t material, product;
    } cases[] = {
        {0x03080100, 0x03090100}, {0x03080800, 0x03090800}, {0x03080900, 0},
        {0x03090100, 0x03100100}, {0x03090E00, 0x03100E00}, {0x03090F00, 0},
        {0x08300100, 0x03110100}, {0x08300700, 0x03110700}, {0x08300800, 0},
        {0x03080301, 0},          {0x03080000, 0},          {0x02350300, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmeltingProductOf(c.material), c.product) << std::hex << c.material;
}

} // namespace making_rows_test
