// The server's computation of a character's values by the client's rules: the same values as the
// client's own restore of the record, whatever the record states of them; one character's items
// never reach the next; and nothing is said while it computes.
#include "record_fixture.h"

#include "interface/char_status.h"
#include "items/stat_bonus.h"
#include "net/chat_log.h"
#include "net/protocol.h"
#include "messages/request_senders.h"
#include "net/send_path.h"
#include "support/loopback.h"
#include "support/stat_recalc_guard.h"
#include "widgets/relic.h"
#include "world/char_compute.h"
#include "world/run_length.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace char_compute_test {

using namespace record_test;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

constexpr uint32_t AXE = 0x01010100;   // one-handed
constexpr uint32_t BOW = 0x01030100;   // two-handed
constexpr uint32_t STAFF = 0x01050100; // spirit weapons
constexpr uint32_t PLATE = 0x02010100; // body
constexpr uint32_t RING = 0x03040100;  // either ring position
constexpr uint32_t CLOAK = 0x02023200; // a timed item

constexpr int RIGHT_HAND = 1, BODY = 3, RING_POSITION = 5;

class CharComputeTest : public RecordFixture {
  protected:
    testing_support::StatRecalcGuard stats;
    ScopedBytes<decltype(RunningSkillList)> running{RunningSkillList};
    ScopedBytes<decltype(TimedBoosts)> boosts{TimedBoosts};
    ScopedBytes<decltype(LevelQuests)> levelQuests{LevelQuests};
    ScopedBytes<decltype(PlayerClassTitle)> title{PlayerClassTitle};
    ScopedValue<uint32_t> skillGroup{SkillWindow::dwSkillGroup};
    ScopedValue<int32_t> bonusPercent{InventoryWindow::attackBonusPercent};
    ScopedValue<int32_t> bonusFlat{InventoryWindow::attackBonusFlat};
    ScopedBytes<smCHAT_LOG_RING> chat{ChatLogRing};
    sCHAR_RECORD record;

    struct Worn {
        uint32_t code;
        int position;
        int seed;
    };

    // The client at its game start: the class's table values and skill list, nothing carried.
    void ClientAtStart(int classCode) {
        ResetCharacterState();
        smUNITINFO& info = PlayerUnit->smCharInfo;
        info.classCode = classCode;
        PlayerInfo = &info;
        InventoryWindow::ApplyClassTable();
        SkillWindow::BuildSkillList();
    }
    // A character of the class wearing the items, saved by the client with the values it computed.
    void MakeRecord(int classCode, const std::vector<Worn>& worn) {
        ClientAtStart(classCode);
        int slot = 0;
        for (const Worn& w : worn) {
            sITEM& item = InventoryWindow::page1[slot];
            item = MakeItem(w.code, "Worn", 500 + slot, w.seed);
            item.equipPos = w.position;
            item.x = 585;
            item.y = 456;
            ++slot;
        }
        // Two learned skills of the class's list.
        PlayerSkillList[1].nLevel = 3;
        PlayerSkillList[2].nLevel = 2;
        SettleRecordItems();
        InventoryWindow::RecalcCharacterStats(0);
        MakeCharRecord(&record, &PlayerUnit->smCharInfo, InventoryWindow::page1, InventoryWindow::page2,
                       &HeldItem);
    }
    // The client's own restore of the record into a client that starts again.
    smUNITINFO ClientRestore() {
        ClientAtStart(record.info.classCode);
        RestoreCharRecord(&record, &PlayerUnit->smCharInfo, InventoryWindow::page1, InventoryWindow::page2,
                          &HeldItem);
        return PlayerUnit->smCharInfo;
    }
    sCHARACTER_VALUES Server() {
        sCHARACTER_VALUES v = {};
        EXPECT_EQ(ComputeCharacterValues(&record.info, &record, &v), 1);
        return v;
    }
    void AddEntry(const sITEM& item, int slot) {
        sRECORD_ITEM entry = {};
        entry.slot = slot;
        entry.x = 23 + 22 * slot;
        entry.y = 436;
        entry.info = item.info;
        const int at = CHAR_RECORD_ITEMS_OFFSET + record.packedBytes;
        record.packedBytes += EncodeRLE(&entry, reinterpret_cast<uint8_t*>(&record) + at, sizeof(entry));
        record.itemCount++;
        record.page1Count = record.itemCount;
        record.size = CHAR_RECORD_ITEMS_OFFSET + record.packedBytes;
    }
};

TEST_F(CharComputeTest, TheServerGetsTheValuesOfTheClientsOwnRestore) {
    struct Kit {
        const char* name;
        std::vector<Worn> worn;
    };
    const Kit kits[] = {
        {"bare hands", {}},
        {"a weapon", {{AXE, RIGHT_HAND, 9}}},
        {"armour", {{PLATE, BODY, 6}}},
        {"a ring", {{RING, RING_POSITION, 4}}},
        {"all of them", {{AXE, RIGHT_HAND, 9}, {PLATE, BODY, 6}, {RING, RING_POSITION, 4}}},
    };
    struct Class {
        int code;
        uint32_t weapon;
    } const classes[] = {{1, AXE}, {3, BOW}, {7, STAFF}};
    for (const Class& c : classes) {
        int bareMax = 0, bareLimit = 0;
        for (const Kit& kit : kits) {
            SCOPED_TRACE(std::string(kit.name) + ", class " + std::to_string(c.code));
            std::vector<Worn> worn = kit.worn;
            for (Worn& w : worn)
                if (w.position == RIGHT_HAND) w.code = c.weapon;
            MakeRecord(c.code, worn);
            const smUNITINFO client = ClientRestore();
            const sCHARACTER_VALUES server = Server();
            EXPECT_EQ(server.attackMin, client.attackMin);
            EXPECT_EQ(server.attackMax, client.attackMax);
            EXPECT_EQ(server.critical, client.critical);
            EXPECT_EQ(server.weight, client.weight);
            EXPECT_EQ(server.weightLimit, client.weightLimit);
            EXPECT_EQ(server.lifeMax, client.lifeMax);
            EXPECT_GT(server.lifeMax, 0);
            EXPECT_GT(server.weightLimit, 0);
            if (worn.empty()) bareMax = server.attackMax, bareLimit = server.weightLimit;
            // The weapon counts: the rules of the class cover it.
            if (!worn.empty() && worn[0].position == RIGHT_HAND) {
                EXPECT_GT(server.attackMax, bareMax);
            }
            EXPECT_EQ(server.weightLimit, bareLimit) << "the limit comes from the character";
        }
    }
}

TEST_F(CharComputeTest, WhatTheRecordStatesOfItsValuesCountsForNothing) {
    MakeRecord(1, {{AXE, RIGHT_HAND, 9}, {PLATE, BODY, 6}});
    const sCHARACTER_VALUES honest = Server();
    EXPECT_GT(honest.attackMax, honest.attackMin);
    record.info.attackMin = 5000;
    record.info.attackMax = 6000;
    record.info.critical = 90;
    record.info.weightLimit = 30000;
    record.info.weight = 0;
    record.info.lifeMax = 30000;
    const sCHARACTER_VALUES claimed = Server();
    EXPECT_EQ(claimed.attackMin, honest.attackMin);
    EXPECT_EQ(claimed.attackMax, honest.attackMax);
    EXPECT_EQ(claimed.critical, honest.critical);
    EXPECT_EQ(claimed.weight, honest.weight) << "the weight of the items carried";
    EXPECT_EQ(claimed.weightLimit, honest.weightLimit);
    EXPECT_EQ(claimed.lifeMax, honest.lifeMax);
}

TEST_F(CharComputeTest, TwoCharactersComputedInTurnSeeNothingOfEachOther) {
    MakeRecord(1, {});
    const sCHARACTER_VALUES bareAlone = Server();
    const sCHAR_RECORD bare = record;
    MakeRecord(1, {{AXE, RIGHT_HAND, 9}, {PLATE, BODY, 6}, {RING, RING_POSITION, 4}});
    const sCHARACTER_VALUES armedAlone = Server();
    const sCHAR_RECORD armed = record;
    ASSERT_NE(armedAlone.attackMax, bareAlone.attackMax);

    smUNIT* const unit = PlayerUnit;
    smUNITINFO* const info = PlayerInfo;
    for (int turn = 0; turn < 2; ++turn) {
        sCHARACTER_VALUES a = {}, b = {};
        ComputeCharacterValues(&armed.info, &armed, &a);
        ComputeCharacterValues(&bare.info, &bare, &b);
        EXPECT_EQ(b.attackMin, bareAlone.attackMin) << "turn " << turn;
        EXPECT_EQ(b.attackMax, bareAlone.attackMax);
        EXPECT_EQ(b.weight, bareAlone.weight);
        EXPECT_EQ(b.lifeMax, bareAlone.lifeMax);
        ComputeCharacterValues(&armed.info, &armed, &a);
        EXPECT_EQ(a.attackMax, armedAlone.attackMax) << "turn " << turn;
        EXPECT_EQ(a.weight, armedAlone.weight);
    }
    // Nothing of the last character stays behind, and the client's pointers are its own again.
    for (const sITEM& item : InventoryWindow::page1)
        EXPECT_EQ(item.inUse, 0);
    for (const sEQUIP_SLOT& row : EquipSlotTable)
        EXPECT_EQ(row.itemIndex, 0);
    EXPECT_EQ(PlayerUnit, unit);
    EXPECT_EQ(PlayerInfo, info);
    EXPECT_FALSE(QuietStatPass);
}

// The relics lower the items' requirements: the client's own player's relics are no other
// character's, and an item one point of strength short counts for nothing whatever relic the
// process last held.
TEST_F(CharComputeTest, TheRelicsLeftInTheProcessLowerNoOtherCharactersRequirements) {
    ScopedValue<int32_t> relics{RelicMask, 0};
    ClientAtStart(1);
    smUNITINFO info = PlayerUnit->smCharInfo;
    info.level = 20;
    info.strength = 30;
    std::vector<sITEM> page1(INVENTORY_PAGE_SLOTS), page2(INVENTORY_PAGE_SLOTS);
    const auto withAxeNeeding = [&](int strength) {
        sITEM& axe = page1[0];
        axe = MakeItem(AXE, "Heavy Axe", 500, 9);
        axe.info.reqStrength = strength;
        axe.info.checksum = GetItemChecksum(&axe.info, axe.info.serial);
        axe.equipPos = RIGHT_HAND;
        axe.x = 585;
        axe.y = 456;
        MakeCharRecord(&record, &info, page1.data(), page2.data(), nullptr);
    };
    withAxeNeeding(info.strength + 1);
    const sCHARACTER_VALUES shortOfStrength = Server();

    RelicMask = 0x200; // a relic that raises every stat by one: the axe would count with it
    const sCHARACTER_VALUES withRelicLeft = Server();
    EXPECT_EQ(withRelicLeft.attackMin, shortOfStrength.attackMin);
    EXPECT_EQ(withRelicLeft.attackMax, shortOfStrength.attackMax);

    // The same axe within the character's strength counts.
    RelicMask = 0;
    withAxeNeeding(info.strength);
    EXPECT_GT(Server().attackMax, shortOfStrength.attackMax);
}

TEST_F(CharComputeTest, NoChatLineIsWrittenWhileTheServerComputes) {
    ServerClockTime = 100000;
    MakeRecord(1, {{AXE, RIGHT_HAND, 9}});
    // An expired timed item and a duplicate of the weapon: the client tells its player of both.
    sITEM expired = MakeItem(CLOAK, "Hour Cloak", 14, 7);
    expired.info.createdTime = ServerClockTime - 4000;
    expired.info.checksum = GetItemChecksum(&expired.info, 14);
    AddEntry(expired, 20);
    AddEntry(InventoryWindow::page1[0], 21);
    const int32_t lines = ChatLogRing.writeCount;
    Server();
    EXPECT_EQ(ChatLogRing.writeCount, lines);
    ClientRestore();
    EXPECT_EQ(ChatLogRing.writeCount, lines + 1) << "the client's restore writes the line";
    EXPECT_EQ(RestoredDuplicateCount, 1);
}

// The client's links lead to a peer: what the client's restore of a record tells the server, the
// server's computation of the same record does not send.
class CharComputeLinkTest : public net_test::LoopbackTest {
  protected:
    testing_support::ScopedGameDir game;
    RecordGlobals globals;
    testing_support::StatRecalcGuard stats;
    ScopedBytes<decltype(RunningSkillList)> running{RunningSkillList};
    ScopedBytes<decltype(TimedBoosts)> boosts{TimedBoosts};
    ScopedBytes<decltype(LevelQuests)> levelQuests{LevelQuests};
    ScopedBytes<decltype(PlayerClassTitle)> title{PlayerClassTitle};
    ScopedValue<uint32_t> skillGroup{SkillWindow::dwSkillGroup};
    ScopedBytes<smCHAT_LOG_RING> chat{ChatLogRing};
    static constexpr uint32_t MARKER = 0x4847FFF1;

    std::vector<BYTE> ReadInner(SOCKET peer) {
        std::vector<BYTE> wire = ReadFramedPumping(peer);
        if (wire.size() < 12) return {};
        std::vector<BYTE> inner(wire.size() - 8);
        if (!UnwrapMessage(wire.data(), inner.data())) return {};
        return inner;
    }
    static void SendMarker(smCONNECTION* c) {
        const int32_t marker[6] = {24, static_cast<int32_t>(MARKER), 0, 0, 0, 0};
        LinkSend(c, marker, sizeof marker, 1);
    }
    static uint32_t CodeOf(const std::vector<BYTE>& m) {
        uint32_t code = 0;
        if (m.size() >= 8) std::memcpy(&code, m.data() + 4, 4);
        return code;
    }
    // The codes the peer reads up to and with the marker.
    std::vector<uint32_t> CodesUpToTheMarker(SOCKET peer) {
        std::vector<uint32_t> codes;
        while (codes.size() < 16) {
            const std::vector<BYTE> m = ReadInner(peer);
            if (m.empty()) break;
            codes.push_back(CodeOf(m));
            if (codes.back() == MARKER) break;
        }
        return codes;
    }
};

TEST_F(CharComputeLinkTest, NoMessageLeavesWhileTheServerComputes) {
    SOCKET peer;
    smCONNECTION* c = Connect(&peer);
    ASSERT_NE(c, nullptr);
    lpConnData = lpConnMain = lpConnUser = c;
    // A record whose axe comes twice: the client's restore reports the duplicate.
    smUNITINFO& info = PlayerUnit->smCharInfo;
    PlayerInfo = &info;
    auto record = std::make_unique<sCHAR_RECORD>();
    std::vector<sITEM> page1(INVENTORY_PAGE_SLOTS), page2(INVENTORY_PAGE_SLOTS);
    page1[0] = MakeItem(AXE, "Storm Axe", 50, 1);
    page1[1] = page1[0];
    MakeCharRecord(record.get(), &info, page1.data(), page2.data(), nullptr);

    sCHARACTER_VALUES v = {};
    ComputeCharacterValues(&record->info, record.get(), &v);
    SendMarker(c);
    EXPECT_EQ(CodesUpToTheMarker(peer), std::vector<uint32_t>{MARKER});

    RestoreCharRecord(record.get(), &info, InventoryWindow::page1, InventoryWindow::page2, &HeldItem);
    SendMarker(c);
    const std::vector<uint32_t> codes = CodesUpToTheMarker(peer);
    EXPECT_NE(std::find(codes.begin(), codes.end(), MSG_ITEMS_REMOVED), codes.end())
        << "the client's restore of the same record reports the duplicate";
    lpConnData = lpConnMain = lpConnUser = nullptr;
}

} // namespace char_compute_test
