// The craftsman's mixing and aging windows, as a player's client uses them on a running test
// server: the talk opens the window, the request is the record the window fills, and the answer
// is read back through the same record. Over each case the items are nowhere twice and the gold
// taken is the fee.
#include "combat_fixture.h"

#include "base/file_replace.h"

#include "clan/castle_tax.h"
#include "gamedata/character_files.h"
#include "items/item_process_record.h"
#include "items/process_outcomes.h"
#include "protocol/item_processing_messages.h"
#include "protocol/item_throw_messages.h"
#include "messages/attack_messages.h"
#include "server/rules/castle_money.h"
#include "server/rules/castle_siege.h"
#include "server/rules/craftsman_rows.h"
#include "server/rules/item_lists.h"
#include "server/rules/npc_talk.h"
#include "support/message_bytes.h"
#include "support/guards.h"
#include "support/scripted_client.h"
#include "world/item_serial.h"

#include <functional>
#include <memory>
#include <vector>

namespace craftsman_rows_test {

using namespace combat_test;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;
using testing_support::ScriptedClient;
using Message = std::vector<BYTE>;
using net_test::CodeOf;

constexpr int kSerial = 7601;
constexpr uint32_t AXE = 0x01010100, SHELTOM = 0x02350000;
constexpr uint32_t MSG_OPEN_CRAFT = 0x48470049, MSG_OPEN_AGING = 0x4847004D;
constexpr int32_t kAxePrice = 400;

uint32_t Sheltom(int kind) {
    return SHELTOM + static_cast<uint32_t>(kind) * 0x100;
}

// The rolls of the aging rules, in order, from a script.
std::vector<int> ScriptedRolls;
size_t NextRoll = 0;
int ScriptedRoll(int lo, int hi) {
    const int v = NextRoll < ScriptedRolls.size() ? ScriptedRolls[NextRoll++] : lo;
    return v < lo ? lo : v > hi ? hi : v;
}

// An item with its own identity, whose checksum verifies.
sITEMINFO Item(uint32_t code, int32_t serial, int level = 0) {
    sITEMINFO info{};
    info.code = code;
    info.serial = serial;
    info.price = code == AXE ? kAxePrice : 0;
    info.agingLevel = static_cast<int16_t>(level);
    std::snprintf(info.name, sizeof info.name, "Item %d", serial);
    info.checksum = GetItemChecksum(&info, serial);
    return info;
}

class CraftsmanRowsTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        ServerSettings.itemTracking = 1;
        AgingRuleSettings = {};
        p = Player(cl, kSerial);
        p->nMoney = 10000;
        client = std::make_unique<ScriptedClient>(cl.s);
        craftsman = Npc(40, 0);
        craftsman->monsterInfo.services.itemCombination = 1;
        craftsman->monsterInfo.services.aging = 1;
    }
    void TearDown() override {
        for (smUNIT* u : npcs)
            u->inUse = 0;
        ForgetNpcTalks();
        ScriptedRolls.clear();
        NextRoll = 0;
        CombatTest::TearDown();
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

    // The record as the window fills it: the worked item, the materials' keys, the price word.
    static sITEM_PROCESS_RECORD Record(uint32_t code, const sITEMINFO& item,
                                       const std::vector<sITEMINFO>& materials, int32_t price) {
        sITEM_PROCESS_RECORD r{};
        r.size = ITEM_PROCESS_RECORD_SIZE;
        r.code = code;
        r.item.itemCode = item.code;
        r.item.inUse = 1;
        r.item.info = item;
        for (size_t i = 0; i < materials.size(); ++i) {
            r.codes[i] = materials[i].code;
            r.serials[i] = materials[i].serial;
            r.checksums[i] = materials[i].checksum;
        }
        r.price = price;
        return r;
    }
    // Sends the record; the answer read back as the record, or false when none came.
    bool Request(const sITEM_PROCESS_RECORD& r, sITEM_PROCESS_RECORD* answer) {
        const auto* at = reinterpret_cast<const BYTE*>(&r);
        EXPECT_TRUE(SendHandled(*client, Message(at, at + sizeof r)));
        for (const Message& m : Drain(cl)) {
            if (CodeOf(m) != r.code || m.size() != sizeof *answer) continue;
            std::memcpy(answer, m.data(), sizeof *answer);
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

    Client cl;
    rsPLAYINFO* p = nullptr;
    std::unique_ptr<ScriptedClient> client;
    smUNIT* craftsman = nullptr;
    std::vector<smUNIT*> npcs;
    int32_t attackSerial = 0;
    ScopedBytes<sAGING_RULE_SETTINGS> settings{AgingRuleSettings};
    ScopedValue<int (*)(int, int)> roll{AgingRoll, ScriptedRoll};
    ScopedValue<int32_t> serials{ItemSerialCounter};
};

// The craftsman's talk opens the craft and the aging windows; an NPC without either opens neither.
TEST_F(CraftsmanRowsTest, TheCraftsmansTalkOpensHisWindows) {
    std::vector<uint32_t> codes;
    for (const Message& m : Talk(craftsman))
        codes.push_back(CodeOf(m));
    EXPECT_EQ(codes, (std::vector<uint32_t>{MSG_OPEN_CRAFT, MSG_OPEN_AGING}));
    smUNIT* other = Npc(0, 40);
    EXPECT_TRUE(Talk(other).empty());
}

// An aging: the axe of level 8, its eleven sheltoms and the fee of half its price a level. A pass
// gives the axe back a level up under a new identity that names the old one; a loss keeps nothing;
// a request refused (no window, a stone not his, a stone named twice, a forged block, gold short)
// is answered as a failure and takes nothing.
TEST_F(CraftsmanRowsTest, AnAgingTakesTheItemStonesAndFeeAndGivesTheAgedItem) {
    constexpr int kLevel = 8;
    const int64_t fee = AgingFeeOf(kLevel, kAxePrice);
    struct Case {
        const char* what;
        std::function<void(sITEM_PROCESS_RECORD&, std::vector<sITEMINFO>&)> arrange;
        std::vector<int> rolls;
        int32_t result;
        bool taken; // the axe, stones and fee left him
        int level;  // of the axe he holds after, 0 none new
    };
    auto none = [](sITEM_PROCESS_RECORD&, std::vector<sITEMINFO>&) {};
    const Case cases[] = {
        {"a pass", none, {20, 0, 100}, 3, true, kLevel + 1},
        {"a loss", none, {19, 85, 0}, 0, true, 0},
        {"no window",
         [&](sITEM_PROCESS_RECORD&, std::vector<sITEMINFO>&) { ForgetNpcTalks(); },
         {20, 0, 100},
         0,
         false,
         0},
        {"a stone not his",
         [&](sITEM_PROCESS_RECORD&, std::vector<sITEMINFO>& stones) {
             TakeTrackedItem(p, stones[3].code, stones[3].serial, stones[3].checksum);
         },
         {20, 0, 100},
         0,
         false,
         0},
        {"a stone named twice",
         [](sITEM_PROCESS_RECORD& r, std::vector<sITEMINFO>&) {
             r.serials[1] = r.serials[0];
             r.checksums[1] = r.checksums[0];
             r.codes[1] = r.codes[0];
         },
         {20, 0, 100},
         0,
         false,
         0},
        {"a block changed in the client",
         [](sITEM_PROCESS_RECORD& r, std::vector<sITEMINFO>&) { r.item.info.attackMax += 40; },
         {20, 0, 100},
         0,
         false,
         0},
        {"gold short",
         [&](sITEM_PROCESS_RECORD&, std::vector<sITEMINFO>&) { p->nMoney = 10; },
         {20, 0, 100},
         0,
         false,
         0},
    };
    int32_t serial = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        p->nMoney = 10000;
        ASSERT_FALSE(Talk(craftsman).empty());
        const sITEMINFO axe = Give({Item(AXE, ++serial, kLevel)})[0];
        std::vector<sITEMINFO> stones;
        for (int i = 0; i < 11; ++i)
            stones.push_back(Item(Sheltom(4 + i / 2), ++serial));
        Give(stones);
        sITEM_PROCESS_RECORD request = Record(MSG_ITEM_PROCESS, axe, stones, 0);
        c.arrange(request, stones);
        const int32_t goldBefore = p->nMoney;
        ScriptedRolls = c.rolls;
        NextRoll = 0;
        sITEM_PROCESS_RECORD answer;
        ASSERT_TRUE(Request(request, &answer));
        EXPECT_EQ(answer.result, c.result);
        EXPECT_EQ(p->nMoney, c.taken ? goldBefore - fee : goldBefore);
        EXPECT_EQ(Holds(axe), !c.taken);
        for (const sITEMINFO& stone : stones)
            if (c.taken) EXPECT_FALSE(Holds(stone));
        if (!c.level) continue;
        const sITEMINFO& aged = answer.item.info;
        EXPECT_EQ(aged.agingLevel, c.level);
        EXPECT_TRUE(VerifyItemChecksum(&aged));
        EXPECT_TRUE(Holds(aged));
        EXPECT_EQ(aged.dropKey2, axe.serial);
        EXPECT_EQ(aged.dropKey3, axe.checksum);
    }
}

// The fields of the worked item that its checksum does not cover (its aging level, whether it was
// mixed) are read from the block the server keeps, never as the client wrote them: a level the
// client lowered, or a mixed axe it calls unmixed, is aged as what it is.
TEST_F(CraftsmanRowsTest, AnAgingReadsTheItemAsTheServerKeptIt) {
    struct Case {
        const char* what;
        int keptLevel, keptSpecialKind; // the axe as the server gave it
        int sentLevel, sentSpecialKind; // as the client's record states it
        int32_t result;
    };
    const Case cases[] = {
        {"as kept", 7, 0, 7, 0, 3},
        {"a level the client lowered", 8, 0, 7, 0, 0},
        {"a mixed axe called unmixed", 7, 1, 7, 0, 0},
    };
    // The plan of level 7: twelve stones, kinds 3..8 twice each.
    int32_t serial = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        p->nMoney = 10000;
        ASSERT_FALSE(Talk(craftsman).empty());
        sITEMINFO kept = Item(AXE, ++serial, c.keptLevel);
        kept.specialKind = c.keptSpecialKind;
        Give({kept});
        std::vector<sITEMINFO> stones;
        for (int i = 0; i < 12; ++i)
            stones.push_back(Item(Sheltom(3 + i / 2), ++serial));
        Give(stones);
        sITEMINFO sent = kept;
        sent.agingLevel = static_cast<int16_t>(c.sentLevel);
        sent.specialKind = c.sentSpecialKind;
        ASSERT_TRUE(VerifyItemChecksum(&sent)) << "the changed fields are outside the checksum";
        ScriptedRolls = {100, 0, 100};
        NextRoll = 0;
        sITEM_PROCESS_RECORD answer;
        ASSERT_TRUE(Request(Record(MSG_ITEM_PROCESS, sent, stones, 0), &answer));
        EXPECT_EQ(answer.result, c.result);
        if (c.result) EXPECT_EQ(answer.item.info.agingLevel, c.keptLevel + 1);
    }
}

// An item the aging window refuses is refused by the server too, read from the block the server
// keeps: a unique item, one still maturing from its last aging (whatever the client calls it), a
// gift and one of special kind 3. The refusal is a failure that takes neither the item, its
// stones nor the fee. An item whose maturing the server ended is aged.
TEST_F(CraftsmanRowsTest, AnItemTheAgingWindowRefusesIsRefusedWithNothingTaken) {
    struct Case {
        const char* what;
        std::function<void(sITEMINFO&)> kept; // the axe as the server gave it
        std::function<void(sITEMINFO&)> sent; // as the client's record states it
        bool submitted;                       // its maturing ended by a submit first
        bool aged;
    };
    auto same = [](sITEMINFO&) {};
    auto maturing = [](sITEMINFO& i) {
        i.specialKind = 2;
        i.maturingState = 1;
        i.maturingMax = 30;
        i.maturingCount = 30;
    };
    const Case cases[] = {
        {"an agable axe", same, same, false, true},
        {"a unique axe", [](sITEMINFO& i) { i.unique = 1; }, same, false, false},
        {"a maturing axe", maturing, same, false, false},
        {"a maturing axe called done", maturing, [](sITEMINFO& i) { i.maturingState = 0; }, false, false},
        {"a gift", [](sITEMINFO& i) { i.originMark = 2; }, same, false, false},
        {"an axe of special kind 3", [](sITEMINFO& i) { i.specialKind = 3; }, same, false, false},
        {"an axe whose maturing ended", maturing, same, true, true},
    };
    constexpr int kLevel = 8;
    int32_t serial = 1200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        p->nMoney = 10000;
        ASSERT_FALSE(Talk(craftsman).empty());
        sITEMINFO axe = Item(AXE, ++serial, kLevel);
        c.kept(axe);
        axe.checksum = GetItemChecksum(&axe, axe.serial);
        Give({axe});
        if (c.submitted) {
            const sITEM_MESSAGE submit = MakeItemMessage(MSG_ITEM_SUBMIT, axe, 0, 0, 0);
            const auto* at = reinterpret_cast<const BYTE*>(&submit);
            ASSERT_TRUE(SendHandled(*client, Message(at, at + sizeof submit)));
            Drain(cl);
            axe.maturingState = axe.maturingCount = axe.maturingMax = 0;
        }
        std::vector<sITEMINFO> stones;
        for (int i = 0; i < 11; ++i)
            stones.push_back(Item(Sheltom(4 + i / 2), ++serial));
        Give(stones);
        sITEMINFO sent = axe;
        c.sent(sent);
        ASSERT_TRUE(VerifyItemChecksum(&sent));
        ScriptedRolls = {20, 0, 100};
        NextRoll = 0;
        sITEM_PROCESS_RECORD answer;
        ASSERT_TRUE(Request(Record(MSG_ITEM_PROCESS, sent, stones, 0), &answer));
        EXPECT_EQ(answer.result, c.aged ? 3 : 0);
        EXPECT_EQ(p->nMoney, c.aged ? 10000 - AgingFeeOf(kLevel, kAxePrice) : 10000);
        EXPECT_EQ(Holds(axe), !c.aged);
        for (const sITEMINFO& stone : stones)
            EXPECT_EQ(Holds(stone), !c.aged);
        if (c.aged) EXPECT_EQ(answer.item.info.agingLevel, kLevel + 1);
    }
}

// An aging that passes gives the axe its level and nothing of its values; one that fails after its
// maturing takes the level back and leaves the values the axe had, as a loss of values it never gained
// would lower it below what it ever was.
TEST_F(CraftsmanRowsTest, AnAxeAgedUpThenFailedKeepsTheValuesItHad) {
    sITEMINFO axe = Item(AXE, 1400, 7);
    axe.attackMin = 20;
    axe.attackMax = 30;
    axe.attackRating = 100;
    axe.maxDurability = 80;
    axe.durability = 70;
    axe.checksum = GetItemChecksum(&axe, axe.serial);
    Give({axe});
    // The plans of levels 7 and 8: twelve stones of kinds 3..8, eleven of kinds 4..9.
    struct Step {
        const char* what;
        int firstKind, stones;
        std::vector<int> rolls;
        int32_t result;
        int level;
    } steps[] = {{"a pass", 3, 12, {100, 0, 100}, 3, 8},
                 {"a failure one level down", 4, 11, {19, 69, 0}, 1, 7}};
    int32_t serial = 1400;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        p->nMoney = 10000;
        ASSERT_FALSE(Talk(craftsman).empty());
        std::vector<sITEMINFO> stones;
        for (int i = 0; i < step.stones; ++i)
            stones.push_back(Item(Sheltom(step.firstKind + i / 2), ++serial));
        Give(stones);
        ScriptedRolls = step.rolls;
        NextRoll = 0;
        sITEM_PROCESS_RECORD answer;
        ASSERT_TRUE(Request(Record(MSG_ITEM_PROCESS, axe, stones, 0), &answer));
        ASSERT_EQ(answer.result, step.result);
        const sITEMINFO& aged = answer.item.info;
        EXPECT_EQ(aged.agingLevel, step.level);
        EXPECT_EQ(aged.attackMin, 20);
        EXPECT_EQ(aged.attackMax, 30);
        EXPECT_EQ(aged.attackRating, 100);
        EXPECT_EQ(aged.maxDurability, 80);
        EXPECT_EQ(aged.durability, 70);
        ASSERT_TRUE(Holds(aged));
        axe = aged;
        // The axe matures in use until its count is full, then the client hands it in.
        axe.maturingCount = axe.maturingMax;
        const sITEM_MESSAGE submit = MakeItemMessage(MSG_ITEM_SUBMIT, axe, 0, 0, 0);
        const auto* at = reinterpret_cast<const BYTE*>(&submit);
        ASSERT_TRUE(SendHandled(*client, Message(at, at + sizeof submit)));
        Drain(cl);
        axe.maturingState = axe.maturingCount = axe.maturingMax = 0;
    }
}

// The mix and the aging are paid with the castle's tax, as the client's windows pay them: the
// player's gold goes down by what his client takes, and the tax goes to the treasury.
TEST_F(CraftsmanRowsTest, TheCastlesTaxOnAMixOrAnAgingIsTheTreasurys) {
    constexpr int kTax = 10, kLevel = 8;
    ScopedValue<int32_t> serverTax(CastleSiege.currentTax, kTax);
    ScopedValue<int32_t> clientTax(CastleTax::percent, kTax);
    ScopedValue<int64_t> treasury(CastleTreasury, 0);
    ScopedValue<int32_t> lastMove(CastleLastMove);
    struct Case {
        const char* what;
        bool aging;
        int sheltom; // of a mix
        std::vector<int> rolls;
        int64_t fee;
        bool fullDisk = false; // the tax cannot reach the castle file and his record: refused
    };
    const Case cases[] = {
        {"a mix", false, 6, {}, kAxePrice},
        {"a mix of no row", false, 1, {}, kAxePrice},
        {"an aging passed", true, 0, {20, 0, 100}, AgingFeeOf(kLevel, kAxePrice)},
        {"an aging lost", true, 0, {19, 85, 0}, AgingFeeOf(kLevel, kAxePrice)},
        {"a mix on a full disk", false, 6, {}, kAxePrice, true},
        {"an aging on a full disk", true, 0, {20, 0, 100}, AgingFeeOf(kLevel, kAxePrice), true},
    };
    testing_support::OnExit noHook([] { file_replace::SetBeforeRenameHook(nullptr); });
    int32_t serial = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        p->nMoney = 10000;
        GiveRecord(p, 10000); // the record the tax's move is written into
        CastleTreasury = 0;
        ASSERT_FALSE(Talk(craftsman).empty());
        const sITEMINFO axe = Give({Item(AXE, ++serial, c.aging ? kLevel : 0)})[0];
        std::vector<sITEMINFO> stones;
        for (int i = 0; i < (c.aging ? 11 : 1); ++i)
            stones.push_back(Item(Sheltom(c.aging ? 4 + i / 2 : c.sheltom), ++serial));
        Give(stones);
        ScriptedRolls = c.rolls;
        NextRoll = 0;
        if (c.fullDisk) file_replace::SetBeforeRenameHook([](const char*) { return false; });
        sITEM_PROCESS_RECORD answer;
        ASSERT_TRUE(
            Request(Record(c.aging ? MSG_ITEM_PROCESS : MSG_CRAFT_OPEN, axe, stones, c.aging ? 0 : kAxePrice),
                    &answer));
        file_replace::SetBeforeRenameHook(nullptr);
        // What the client's window takes; nothing of a refusal, whose fee comes back to it.
        const int64_t paid = c.fullDisk ? 0 : CastleTax::TaxedPrice(c.fee);
        EXPECT_EQ(p->nMoney, 10000 - paid);
        EXPECT_EQ(CastleTreasury, c.fullDisk ? 0 : paid - c.fee);
        if (c.fullDisk) EXPECT_TRUE(Holds(axe)) << "refused, it stays his";
    }
}

// A mix: the axe and the sheltom of a row give the mixed axe for its price; sheltoms that match no
// row are used up and the axe stays his, the price paid all the same; a refused request takes
// nothing.
TEST_F(CraftsmanRowsTest, AMixReplacesTheItemOrUsesUpTheSheltoms) {
    struct Case {
        const char* what;
        int sheltom;
        std::function<void()> arrange;
        int32_t result;
        bool paid, axeKept, sheltomKept;
    };
    const Case cases[] = {
        {"a row's sheltom", 6, [] {}, 1, true, false, false},
        {"no row's", 1, [] {}, 0, true, true, false},
        {"no window", 6, [] { ForgetNpcTalks(); }, 0, false, true, true},
        {"gold short", 6, [&] { p->nMoney = kAxePrice - 1; }, 0, false, true, true},
    };
    int32_t serial = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        p->nMoney = 10000;
        ASSERT_FALSE(Talk(craftsman).empty());
        const sITEMINFO axe = Give({Item(AXE, ++serial)})[0];
        const sITEMINFO sheltom = Give({Item(Sheltom(c.sheltom), ++serial)})[0];
        c.arrange();
        const int32_t goldBefore = p->nMoney;
        sITEM_PROCESS_RECORD answer;
        ASSERT_TRUE(Request(Record(MSG_CRAFT_OPEN, axe, {sheltom}, kAxePrice), &answer));
        EXPECT_EQ(answer.result, c.result);
        EXPECT_EQ(p->nMoney, c.paid ? goldBefore - kAxePrice : goldBefore);
        EXPECT_EQ(Holds(axe), c.axeKept);
        EXPECT_EQ(Holds(sheltom), c.sheltomKept);
        if (c.result != 1) continue;
        EXPECT_EQ(answer.item.info.specialKind, 1);
        EXPECT_TRUE(VerifyItemChecksum(&answer.item.info));
        EXPECT_TRUE(Holds(answer.item.info));
    }
}

// A rune recipe: the axe and exactly the runes one rune code needs, fitting the axe's level, give
// the axe back under a new identity for its price (nothing at the free level); a wrong count, a
// rune outside the axe's levels, a rune not his and gold short take nothing.
TEST_F(CraftsmanRowsTest, ARuneRecipeGivesTheItemBackForTheRunes) {
    constexpr uint32_t RUNE_3 = 0x03070300, RUNE_2 = 0x03070200;
    struct Case {
        const char* what;
        int reqLevel;
        uint32_t rune;
        int runes;
        std::function<void(std::vector<sITEMINFO>&)> arrange;
        int32_t result;
        int64_t fee;
    };
    auto none = [](std::vector<sITEMINFO>&) {};
    const Case cases[] = {
        {"eight runes for a level-30 axe", 30, RUNE_3, 8, none, 1, kAxePrice},
        {"four runes at the free level", RUNE_FREE_LEVEL, RUNE_2, 4, none, 1, 0},
        {"seven runes", 30, RUNE_3, 7, none, 0, 0},
        {"runes below the axe's level", 50, RUNE_3, 8, none, 0, 0},
        {"a rune not his", 30, RUNE_3, 8,
         [&](std::vector<sITEMINFO>& runes) {
             TakeTrackedItem(p, runes[5].code, runes[5].serial, runes[5].checksum);
             runes.erase(runes.begin() + 5);
         },
         0, 0},
        {"gold short", 30, RUNE_3, 8, [&](std::vector<sITEMINFO>&) { p->nMoney = kAxePrice - 1; }, 0, 0},
    };
    int32_t serial = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        p->nMoney = 10000;
        ASSERT_FALSE(Talk(craftsman).empty());
        sITEMINFO axe = Item(AXE, ++serial);
        axe.reqLevel = static_cast<int16_t>(c.reqLevel);
        axe.checksum = GetItemChecksum(&axe, axe.serial);
        Give({axe});
        std::vector<sITEMINFO> runes;
        for (int i = 0; i < c.runes; ++i)
            runes.push_back(Item(c.rune, ++serial));
        Give(runes);
        sITEM_PROCESS_RECORD request = Record(MSG_CRAFT_OPEN, axe, runes, kAxePrice);
        request.kind = RUNE_RECIPE_KIND;
        c.arrange(runes);
        const int32_t goldBefore = p->nMoney;
        sITEM_PROCESS_RECORD answer;
        ASSERT_TRUE(Request(request, &answer));
        EXPECT_EQ(answer.result, c.result);
        EXPECT_EQ(p->nMoney, goldBefore - c.fee);
        EXPECT_EQ(Holds(axe), c.result == 0);
        for (const sITEMINFO& rune : runes)
            EXPECT_EQ(Holds(rune), c.result == 0);
        if (!c.result) continue;
        EXPECT_EQ(answer.kind, RUNE_RECIPE_KIND);
        EXPECT_EQ(answer.item.info.code, AXE);
        EXPECT_NE(answer.item.info.serial, axe.serial);
        EXPECT_TRUE(VerifyItemChecksum(&answer.item.info));
        EXPECT_TRUE(Holds(answer.item.info));
    }
}

// The alchemy's request is answered as a failure that names none of the sheltoms sent, which the
// client would otherwise let go of; the player keeps them and his gold.
TEST_F(CraftsmanRowsTest, AnAlchemyIsRefusedNamingNoItem) {
    ASSERT_FALSE(Talk(craftsman).empty());
    const std::vector<sITEMINFO> sheltoms = Give({Item(Sheltom(2), 901), Item(Sheltom(3), 902)});
    sITEM_PROCESS_RECORD request = Record(MSG_CRAFT_REQUEST, sITEMINFO{}, sheltoms, 1500);
    request.item.itemCode = 1000;
    sITEM_PROCESS_RECORD answer;
    ASSERT_TRUE(Request(request, &answer));
    EXPECT_EQ(answer.result, 0);
    for (int i = 0; i < ITEM_PROCESS_KEYS; ++i)
        EXPECT_EQ(answer.codes[i], 0u) << i;
    EXPECT_EQ(answer.price, 0);
    EXPECT_EQ(p->nMoney, 10000);
    for (const sITEMINFO& sheltom : sheltoms)
        EXPECT_TRUE(Holds(sheltom));
}

} // namespace craftsman_rows_test
