/*
 * Checks which connected players are told about items lying on the ground, and what the messages
 * say. A test places players on the running server, fills slots of a ServerArea it owns, calls the
 * server function and drains each connection to see what arrived. Draining also empties the
 * connection, so each check sees just what came since the last one. Slots hold whole units, while
 * player positions and message rows hold 256ths of a unit. One test passes the server's bytes on
 * to the client's own item code, to show that both sides agree on them.
 */
#include "server/players/ground_items.h"
#include "server/players/server_messages.h"

#include "messages/unit_finders.h"
#include "messages/unit_world_messages.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/world_messages.h"
#include "support/guards.h"
#include "units/drop_item.h"
#include "server/world/server_world.h"
#include "support/scripted_client.h"

#include "server_fixture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace server_test {
namespace {

using testing_support::ScriptedClient;

struct Entry {
    int32_t inUse;
    uint32_t code;
    int32_t x, z;
    std::string text;
    int32_t value;
};

// The rows of a list, each read through its layout.
std::vector<Entry> Entries(const std::vector<BYTE>& m) {
    // Copies no more than the message or the structure holds, so a short message leaves zeroed
    // rows. The loop is bounded by the row limit as well as by the count the message claims.
    std::vector<Entry> out;
    sGROUND_ITEMS list{};
    std::memcpy(&list, m.data(), std::min(m.size(), sizeof list));
    for (int i = 0; i < list.count && i < GROUND_ITEMS_ROW_MAX; ++i) {
        const sGROUND_ITEM_ROW& e = list.rows[i];
        // The name is cut at the field's size, so one that fills the field without a terminating
        // zero is still read within bounds.
        out.push_back(
            {e.inUse, e.itemCode, e.x, e.z, std::string(e.name, strnlen(e.name, sizeof e.name)), e.value1});
    }
    return out;
}

class GroundItemsTest : public ServerTest {
  protected:
    void SetUp() override { Start(); }

    // Fills a slot that is listed unless the test changes it: it appeared a second ago and has a
    // minute left. The 7 in specClass is what comes back as the row's value.
    GroundItemSlot& Item(int slot, uint32_t code, int x, int z, int valuable, const char* name = "Axe",
                         int count = 1) {
        GroundItemSlot& s = area->groundItems[slot];
        s.inUse = 1;
        s.x = x;
        s.z = z;
        s.holder.item.code = code;
        std::snprintf(s.holder.item.name, sizeof s.holder.item.name, "%s", name);
        s.holder.item.count = count;
        s.holder.item.specClass = 7;
        const uint32_t now = GetTickCount();
        s.appearTime = now - 1000;
        s.expiryTime = now + 60000;
        s.valuable = valuable;
        return s;
    }

    std::unique_ptr<ServerArea> area{new ServerArea()};
};

TEST_F(GroundItemsTest, TheListCarriesSixteenValuableItemsFirstInSlotOrder) {
    Client a;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    // Has the lowest slot but is not valuable. The twenty valuable items fill all sixteen rows, so
    // it is left out.
    Item(0, 0x04010100, 5, 5, 0, "Potion");
    for (int i = 0; i < 20; ++i)
        Item(10 + i, 0x01010100 + i, i, 0, 1);
    Item(40, 0x01020100, 950, 0, 1); // beyond about 905 units
    ASSERT_EQ(SendGroundItemList(area.get(), p), 1);
    const auto got = Drain(a);
    ASSERT_EQ(got.size(), 1u);
    int32_t head[4];
    std::memcpy(head, got[0].data(), sizeof head);
    // A head of 16 bytes and sixteen rows of 96 make 1552.
    EXPECT_EQ(head[0], 16 + 96 * 16);
    EXPECT_EQ(static_cast<uint32_t>(head[1]), MSG_GROUND_ITEMS);
    EXPECT_EQ(head[2], 1);
    const auto e = Entries(got[0]);
    ASSERT_EQ(e.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(e[static_cast<size_t>(i)].code, 0x01010100u + static_cast<uint32_t>(i));
        EXPECT_EQ(e[static_cast<size_t>(i)].x, i * 256);
    }
    EXPECT_EQ(e[0].value, 7);
}

TEST_F(GroundItemsTest, EntriesShowTheirTextAndTimeWindow) {
    Client a;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    struct Case {
        const char* what;
        uint32_t code;
        int count;
        int appearedMsAgo, expiresInMs;
        bool listed;
        uint32_t shownCode;
        const char* text;
    };
    // A potion stack shows its count, as in Potionx5. Kind 0x0806 and a single 0x0807 hide their
    // code and name behind the sealed ones, while a 0x0807 stack shows its own name without a
    // count.
    const Case cases[] = {
        {"a potion stack", 0x04010100, 5, 1000, 60000, true, 0x04010100, "Potionx5"},
        {"a single potion", 0x04010100, 1, 1000, 60000, true, 0x04010100, "Potion"},
        {"a kind 0x0806 item", 0x08060300, 1, 1000, 60000, true, GROUND_ITEM_SEALED_CODE,
         ServerText(TEXT_SEALED_ITEM)},
        {"a single kind 0x0807 item", 0x08070300, 1, 1000, 60000, true, GROUND_ITEM_SEALED_CODE,
         ServerText(TEXT_SEALED_ITEM)},
        {"a kind 0x0807 stack", 0x08070300, 2, 1000, 60000, true, 0x08070300, "Potion"},
        {"not yet appeared", 0x04010100, 1, -1000, 60000, false, 0, nullptr},
        {"within its last 10 s", 0x04010100, 1, 1000, 9000, false, 0, nullptr},
        {"appeared 10 s before its expiry", 0x04010100, 1, 1000, 9000 - 1000 + 1000, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundItemSlot& s = Item(3, c.code, 1, 1, 1, "Potion", c.count);
        const uint32_t now = GetTickCount();
        // A negative age wraps round in unsigned arithmetic: -1000 puts the appearance one second
        // after now.
        s.appearTime = now - static_cast<uint32_t>(c.appearedMsAgo);
        s.expiryTime = now + static_cast<uint32_t>(c.expiresInMs);
        // Ties the expiry to the appearance: now - 1000 + 10000 is now + 9000, which is inside the
        // last ten seconds.
        if (std::string(c.what) == "appeared 10 s before its expiry") s.expiryTime = s.appearTime + 10000;
        EXPECT_EQ(SendGroundItemList(area.get(), p), c.listed ? 1 : 0);
        const auto got = Drain(a);
        ASSERT_EQ(got.size(), c.listed ? 1u : 0u);
        if (!c.listed) continue;
        const auto e = Entries(got[0]);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].code, c.shownCode);
        EXPECT_EQ(e[0].text, c.text);
    }
}

// At 500 units a player is told of the item and at 545 no longer.
TEST_F(GroundItemsTest, BroadcastsReachPlayersNearTheItemAndGroupsOnlyTheirParty) {
    Client a, b, c;
    rsPLAYINFO* near = EnterAt(&a, 0x1001, 500, 0);
    rsPLAYINFO* far = EnterAt(&b, 0x1002, 545, 0);
    rsPLAYINFO* other = EnterAt(&c, 0x1003, 0, 100);
    GroundItemSlot& s = Item(5, 0x01010100, 0, 0, 1);
    ASSERT_EQ(BroadcastGroundItem(area.get(), &s), 1);
    EXPECT_EQ(Drain(a).size(), 1u);
    EXPECT_EQ(Drain(b).size(), 0u);
    EXPECT_EQ(Drain(c).size(), 1u);
    // A party of near and far led by near: other is not in it.
    near->pPartyLeader = near;
    near->nPartyRole = 1;
    far->pPartyLeader = near;
    far->nPartyRole = 2;
    // Brings far within reach, so his getting the item depends on the party alone. The call names
    // him, a member, and still reaches the leader.
    far->x = 10 * 256;
    ASSERT_EQ(BroadcastGroundItemToGroup(far, &s), 1);
    EXPECT_EQ(Drain(a).size(), 1u);
    const auto got = Drain(b);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), static_cast<size_t>(GROUND_ITEM_SINGLE_SIZE));
    EXPECT_EQ(Drain(c).size(), 0u);
    EXPECT_EQ(BroadcastGroundItemToGroup(other, &s), 0);
    // Neither player keeps a pointer to the other once the test ends.
    near->pPartyLeader = far->pPartyLeader = nullptr;
}

// The client shows an item from its row and closes it when the removal names it: by the x and z
// the row gave.
TEST_F(GroundItemsTest, TheClientClosesTheItemTheRemovalNames) {
    Client a;
    EnterAt(&a, 0x1001, 100, 0);
    GroundItemSlot& s = Item(5, 0x01010100, 40, -30, 1);
    s.y = 7;
    ASSERT_EQ(BroadcastGroundItem(area.get(), &s), 1);
    const auto list = Drain(a);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(RemoveGroundItem(area.get(), &s), 1);
    const auto removal = Drain(a);
    ASSERT_EQ(removal.size(), 1u);

    // The client's table is global, so its bytes are saved here and put back when the test ends.
    testing_support::ScopedBytes<decltype(DropItems)> keep(DropItems);
    std::memset(static_cast<void*>(DropItems), 0, sizeof DropItems);
    sGROUND_ITEMS shown{};
    std::memcpy(&shown, list[0].data(), std::min(list[0].size(), sizeof shown));
    DropItem& item = DropItems[0];
    item.loading = 1; // no model is asked for here
    ASSERT_EQ(item.Set(shown.rows[0]), 1);
    // Looked up by the row's coordinates in 256ths, 10240 and -7680, the same pair the removal has
    // to name.
    ASSERT_EQ(FindGroundItem(40 * 256, -30 * 256), &item);
    ASSERT_EQ(OnGroundItemGone(MessageReader(removal[0].data(), static_cast<int>(removal[0].size()))), 1);
    EXPECT_EQ(item.inUse, 0) << "the removal names the item by its x and z";
}

// The removal goes to the players inside the circle of 819,200 square units round the item, the
// edge itself outside, and to no connection that has no character yet.
TEST_F(GroundItemsTest, TheRemovalReachesOnlyPlayersInsideItsCircle) {
    Client a;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    struct Case {
        int dx, dz; // the player from the item, whole units
        int serial;
        // 639² + 640² is 817,921 and lies inside; 640² + 640² is exactly 819,200 and is already
        // outside. The last row stands close by but has serial 0, so it is not told.
        bool told;
    } cases[] = {
        {900, 0, 0x1001, true},    {0, -900, 0x1001, true},    {639, 640, 0x1001, true},
        {640, 640, 0x1001, false}, {-640, 640, 0x1001, false}, {905, 905, 0x1001, false},
        {0, 950, 0x1001, false},   {10, 10, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dz << " serial " << c.serial);
        // Filled anew in each pass, because the removal has cleared the slot.
        GroundItemSlot& s = Item(5, 0x01010100, 1000, 2000, 1);
        p->x = (1000 + c.dx) * 256;
        p->z = (2000 + c.dz) * 256;
        p->dwSerial = c.serial;
        ASSERT_EQ(RemoveGroundItem(area.get(), &s), 1);
        // The slot is freed whether or not anyone was near enough to be told.
        EXPECT_EQ(s.inUse, 0);
        EXPECT_EQ(Drain(a).size(), c.told ? 1u : 0u);
    }
}

TEST_F(GroundItemsTest, TheAreaListGoesOnlyToPlayersHeardFromLately) {
    Client a, b;
    rsPLAYINFO* heard = EnterAt(&a, 0x1001, 0, 0);
    rsPLAYINFO* quiet = EnterAt(&b, 0x1002, 0, 0);
    heard->dwLastRecv = dwServerTick;
    // Silent for exactly the limit, which already counts as too long.
    quiet->dwLastRecv = dwServerTick - GROUND_ITEM_HEARD_MS;
    Item(1, 0x01010100, 0, 0, 1);
    ASSERT_EQ(SendGroundItemListsOfArea(area.get()), 1);
    EXPECT_EQ(Drain(a).size(), 1u);
    EXPECT_EQ(Drain(b).size(), 0u);
}

} // namespace
} // namespace server_test
