// Items an administrator makes and defined items dropped, on a running test server; and the notice
// of a removed ground item to the players near it.
#include "server/server_fixture.h"
#include "protocol/world_messages.h"
#include "net/message_codes.h"
#include "protocol/item_delivery.h"
#include "server/rules/item_lists.h"
#include "server/world/server_world.h"
#include "support/scripted_client.h"
#include "world/item_serial.h"
#include "world_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using server_test::Client;
using server_test::ServerTest;
using namespace world_test;

// Index into AreaTable of the area that gets tiled ground. The entry after it, kField + 1, is left
// without a stage for the removal notice test.
constexpr int kField = 4;
// Ground height in whole units. Player positions count 256 to the unit, so a player standing on it
// has y = 2560.
constexpr int kGround = 10;

// Each test starts with a running server, one area with flat ground and exactly two item
// definitions, so a name or code outside those two must be refused.
class AdminItemTest : public ServerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        AreaTable[kField].stage = TiledGround(0, 0, kGround);
        area = &AreaTable[kField];
        // The definition table is global, so each entry is cleared before it is filled: fields not
        // set here are then zero, whatever stood there before.
        sDEF_ITEMINFO& def = ItemDefs[0];
        std::memset(&def, 0, sizeof def);
        def.item.code = 0x01010100;
        std::snprintf(def.item.name, sizeof def.item.name, "Oak Axe");
        sDEF_ITEMINFO& potion = ItemDefs[1];
        std::memset(&potion, 0, sizeof potion);
        potion.item.code = 0x04010100;
        std::snprintf(potion.item.name, sizeof potion.item.name, "Red Tonic");
        nItemDefs = 2;
    }

    // Joins a new client and puts its player on the tiled ground at 3, 3, so that an item made
    // without a target has an area to land in. Only the admin level differs between callers.
    rsPLAYINFO* Requester(int level) {
        Client cl = Join();
        rsPLAYINFO* p = PlayerOf(cl);
        p->nAdminLevel = level;
        p->x = 3 * 256;
        p->y = kGround * 256;
        p->z = 3 * 256;
        return p;
    }

    int ItemsOnGround() const {
        int n = 0;
        // Adding the flag itself gives a count as long as inUse is 0 or 1.
        for (const GroundItemSlot& s : area->groundItems)
            n += s.inUse;
        return n;
    }

    ScopedWorldData data;
    ServerArea* area = nullptr;
};

TEST_F(AdminItemTest, EveryFormNeedsLevelFourAndSafeNames) {
    rsPLAYINFO* admin = Requester(4);
    rsPLAYINFO* helper = Requester(3);
    const struct {
        rsPLAYINFO* who;
        const char* text;
        int made;
    } cases[] = {
        {helper, "\"Oak Axe\"", 0},
        {helper, "@backup", 0},
        {admin, "@../x", 0},
        {admin, "@a/b", 0},
        {admin, "@a\\b", 0},
        {admin, "@", 0},
        {admin, "\"Oak Axe", 0},                                 // never closed
        {admin, "\"Oak Axe Of A Name Far Too Long To Fit\"", 0}, // 32 characters or more
        {admin, "\"Nothing Like It\"", 0},
        {admin, "\"oak axe\"", 1},
        {admin, "\"Oak Axe\" and more", 1},
    };
    // Nothing is removed between cases, so the expected count is a running total: it stays 0
    // through the refused forms, then goes to 1 and 2. A refusal that still left an item behind
    // would show here.
    int placed = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(CreateItemForAdmin(c.who, nullptr, c.text), c.made) << c.text;
        placed += c.made;
        EXPECT_EQ(ItemsOnGround(), placed) << c.text;
    }
    // Keeps the last slot in use. Both items made are the same axe, so either one serves for the
    // checks below.
    const GroundItemSlot* slot = nullptr;
    for (const GroundItemSlot& s : area->groundItems)
        if (s.inUse) slot = &s;
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->holder.item.code, 0x01010100u);
    EXPECT_EQ(slot->holder.state, 1);
    EXPECT_EQ(slot->owner, 1);
}

TEST_F(AdminItemTest, AnItemForAPlayerIsSentOnlyOverItsConnection) {
    rsPLAYINFO* admin = Requester(4);
    rsPLAYINFO* target = Requester(0);
    EXPECT_EQ(CreateItemForAdmin(admin, target, "\"Oak Axe\""), 1);
    EXPECT_EQ(ItemsOnGround(), 0) << "given, not dropped";
    // A zeroed player has a null lpsmSock, so there is no connection to send the item over and
    // nothing may be reported as made.
    rsPLAYINFO gone{};
    EXPECT_EQ(CreateItemForAdmin(admin, &gone, "\"Oak Axe\""), 0);
    admin->x = 4000 * 256;
    EXPECT_EQ(CreateItemForAdmin(admin, nullptr, "\"Oak Axe\""), 0) << "no area under the requester";
}

TEST_F(AdminItemTest, ADefinedItemDropsAfterFiveSecondsWithARolledPotionCount) {
    testing_support::ScopedManualClock clock(50000);
    // This code is in neither definition, so nothing is dropped.
    EXPECT_EQ(DropDefinedItem(0x7F000000, area, 0, 0, 0, 5), 0);
    const struct {
        uint32_t code;
        int potionMax;
    } cases[] = {{0x01010100, 5}, {0x04010100, 5}, {0x04010100, 1}, {0x04010100, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(DropDefinedItem(c.code, area, 0, kGround * 256, 0, c.potionMax), 1);
        const GroundItemSlot* slot = nullptr;
        for (const GroundItemSlot& s : area->groundItems)
            if (s.inUse) slot = &s;
        ASSERT_NE(slot, nullptr);
        // The clock stands at 50000 ms and the item appears 5000 ms later.
        EXPECT_EQ(slot->appearTime, 55000u);
        // The upper 16 bits tell the kind: 0x04010100 gives 0x0401, the potion, while the axe
        // gives 0x0101 and has no count to check.
        if (c.code >> 16 == 0x0401) {
            EXPECT_GE(slot->holder.item.count, 1);
            // The count is rolled, so only its range can be checked: 1 to 5 for a maximum of 5,
            // and exactly 1 for a maximum of 1 or 0.
            EXPECT_LE(slot->holder.item.count, c.potionMax < 1 ? 1 : c.potionMax);
        }
        // Empties the area again, so that the search in the next round can find only the item just
        // dropped.
        RemoveGroundItem(area, const_cast<GroundItemSlot*>(slot));
    }
}

// A dropped defined item reaches whoever picks it up with an identity his client's checksum check
// accepts, and the server's list follows it.
TEST_F(AdminItemTest, ADroppedDefinedItemIsPickedUpWithAnIdentity) {
    ServerSettings.itemTracking = 1;
    Client cl;
    rsPLAYINFO* p = EnterAt(&cl, 31, 0, 0);
    ASSERT_NE(p, nullptr);
    p->nField = kField;
    p->y = kGround * 256;
    testing_support::ScriptedClient client(cl.s);
    const struct {
        uint32_t code;
        bool followed; // potions are counted, not followed
    } cases[] = {{0x01010100, true}, {0x04010100, false}};
    for (const auto& c : cases) {
        ASSERT_EQ(DropDefinedItem(c.code, area, 3 * 256, kGround * 256, 3 * 256, 5), 1);
        const GroundItemSlot* slot = nullptr;
        for (const GroundItemSlot& s : area->groundItems)
            if (s.inUse) slot = &s;
        ASSERT_NE(slot, nullptr);
        // The slot holds whole units and the player 256 to the unit. The place is read back from
        // the slot, so the player stands on the item wherever it came to lie.
        p->x = slot->x * 256;
        p->z = slot->z * 256;
        // Throws away what was sent before the request, so that the count below covers only its
        // answers.
        Drain(cl);
        ASSERT_TRUE(SendHandled(
            client, testing_support::ScriptedClient::Build(
                        PICK_UP_REQUEST_SIZE, MSG_ITEM_RECEIVED,
                        {0, slot->x * 256, slot->y * 256, slot->z * 256, slot->holder.item.specClass})));
        int given = 0;
        for (const std::vector<BYTE>& m : Drain(cl)) {
            uint32_t code = 0;
            // The message code follows the four-byte size, and the item record starts at byte 8.
            std::memcpy(&code, m.data() + 4, 4);
            if (code != MSG_ITEM_RECEIVED || m.size() < 8 + sizeof(sITEMINFO)) continue;
            sITEMINFO item;
            std::memcpy(&item, m.data() + 8, sizeof item);
            ++given;
            EXPECT_EQ(item.code, c.code);
            EXPECT_NE(item.serial, 0) << std::hex << c.code;
            EXPECT_NE(item.checksum, 0) << std::hex << c.code;
            EXPECT_TRUE(VerifyItemChecksum(&item)) << std::hex << c.code;
            // Code, serial and checksum are looked up together, so the server must have listed the
            // very identity the client was sent.
            const int slotOf = FindCarriedItem(p, item.code, item.serial, item.checksum);
            if (c.followed) {
                EXPECT_GE(slotOf, 0) << std::hex << c.code;
                EXPECT_NE(slotOf, TRACK_UNTRACKED) << std::hex << c.code;
            }
        }
        // Exactly one delivery: none would lose the item, two would duplicate it.
        EXPECT_EQ(given, 1) << std::hex << c.code;
    }
}

TEST_F(AdminItemTest, TheRemovalNoticeReachesOnlyThePlayersNear) {
    Client nearCl = Join(), farCl = Join(), outsideCl = Join();
    const struct {
        Client* cl;
        // Whole units, with the item at 3, 5. The near player is about 897 away. The far one is
        // 902 and 900 off along the axes, but about 1274 in a straight line.
        int x, z;
    } players[] = {{&nearCl, 900, 0}, {&farCl, 905, 905}, {&outsideCl, 0, 4096}};
    int serial = 10;
    for (const auto& p : players) {
        // The welcome has to be read off first, or it would be taken for the notice or the marker.
        ASSERT_FALSE(ReadWelcome(p.cl->s).empty());
        rsPLAYINFO* r = PlayerOf(*p.cl);
        r->dwSerial = ++serial;
        r->x = p.x * 256;
        r->z = p.z * 256;
    }
    const ItemHolder h = HolderOf(0x01010100);
    ServerArea* bare = &AreaTable[kField + 1]; // no stage: the item lies where it is put
    GroundItemSlot* slot = AddGroundItem(bare, &h, 3, 7, 5, 1);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(RemoveGroundItem(bare, slot), 1);
    const std::vector<BYTE> notice = ReadServing(nearCl.s, GROUND_ITEM_GONE_SIZE);
    ASSERT_EQ(notice.size(), size_t(GROUND_ITEM_GONE_SIZE));
    sGROUND_ITEM_GONE gone;
    ASSERT_TRUE(ReadMessage(notice.data(), static_cast<int>(notice.size()), &gone));
    EXPECT_EQ(gone.head.size, GROUND_ITEM_GONE_SIZE);
    EXPECT_EQ(gone.head.code, MSG_GROUND_ITEM_GONE);
    // The item was added in whole units, 3, 7, 5, and the notice carries them times 256: 768,
    // 1792, 1280.
    EXPECT_EQ(gone.x, 3 * 256);
    EXPECT_EQ(gone.y, 7 * 256);
    EXPECT_EQ(gone.z, 5 * 256);
    // The players further off get a marker next: it must be the first thing they read.
    const int32_t marker[6] = {24, 0x48470001, 1, 2, 3, 4};
    // A notice wrongly sent to these two would lie ahead of the marker in their streams. Reading
    // the marker first therefore proves that none was sent, without waiting for a timeout.
    for (Client* far : {&farCl, &outsideCl}) {
        ASSERT_EQ(PlayerOf(*far)->lpsmSock->Transmit(marker, sizeof marker, 1), 1);
        const std::vector<BYTE> first = ReadServing(far->s, sizeof marker);
        ASSERT_EQ(first.size(), sizeof marker);
        EXPECT_EQ(std::memcmp(first.data(), marker, sizeof marker), 0);
    }
}

} // namespace
