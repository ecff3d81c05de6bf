// Unit finders and small network services.
#include "messages/unit_finders.h"

#include "protocol/combat_relays.h"
#include "base/logger.h"
#include "base/string_utils.h"
#include "interface/quest_services.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "net/message_codes.h"
#include "net/received_items.h"
#include "messages/request_senders.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "protocol/party_requests.h"
#include "protocol/world_messages.h"
#include "skills/skill_services.h"
#include "units/drop_item.h"
#include "gamedata/motion_states.h"
#include "units/unit.h"
#include "world/world_services.h"
#include "gamedata/model_info.h"

#include <cstring>

// Looks up units, ground items and inventory items by scanning fixed tables, and sends a few small
// messages on the User link. The unit searches share one squared distance in whole map units, so
// limits are compared without a square root. Lookups hand out pointers into the live tables or
// null, and reserve nothing. The window report alone keeps state between calls: the bits already
// told, held here until a pass finds no listed window open.
int32_t ReportedWindowBits = 0;

namespace {

constexpr int64_t NEAR_LIMIT = 65536;   // 256 units, squared
constexpr int64_t HOMING_LIMIT = 90000; // 300 units, squared
constexpr int32_t UNIT_VALUE_NOT_HOSTILE = 160;

int64_t Squared(int64_t v) {
    return v * v;
}

// Squared distance in whole map units.
int64_t Distance2(const smUNIT* a, const smUNIT* b) {
    return Squared((a->pX >> 8) - (b->pX >> 8)) + Squared((a->pY >> 8) - (b->pY >> 8)) +
           Squared((a->pZ >> 8) - (b->pZ >> 8));
}

constexpr int WINDOW_REPORT_KIND = 100;

int MotionState(const smUNIT* unit) {
    return unit->motion ? unit->motion->stateCode : 0;
}

} // namespace

// Searches OtherUnits only; FindUnitById tries the own character first. A slot no longer in use is
// skipped even if its old id still matches.
smUNIT* FindCharacterById(int id) {
    for (smUNIT& unit : OtherUnits)
        if (unit.inUse && static_cast<int>(unit.serverId) == id) return &unit;
    return nullptr;
}

smUNIT* FindUnitById(int id) {
    if (PlayerUnit && static_cast<int>(PlayerUnit->serverId) == id) return PlayerUnit;
    return FindCharacterById(id);
}

// The slot is not marked, so a second call before the caller sets inUse gives the same index. A
// full table gives -1.
int FindFreeUnitIndex() {
    for (int i = 0; i < OTHER_UNIT_MAX; ++i)
        if (!OtherUnits[i].inUse) return i;
    return -1;
}

DropItem* FindFreeGroundItemSlot() {
    for (DropItem& item : DropItems)
        if (!item.inUse) return &item;
    return nullptr;
}

DropItem* FindGroundItem(int key1, int key2) {
    for (DropItem& item : DropItems)
        if (item.inUse && item.x == key1 && item.z == key2) return &item;
    return nullptr;
}

int IsNearOwnCharacter(const smUNIT* unit) {
    if (!unit || !PlayerUnit) return 0;
    return Distance2(unit, PlayerUnit) < NEAR_LIMIT ? 1 : 0;
}

bool IsPlayerNearby(int id) {
    const smUNIT* unit = FindCharacterById(id);
    return unit && unit->ready && unit->smCharInfo.szName[0] && IsNearOwnCharacter(unit);
}

// The radius shrinks to each better candidate's distance, so one pass finds the nearest. The
// comparison is strict: a unit exactly 300 away is out, and on a tie the earlier candidate stays,
// the own character before the table.
smUNIT* FindNearestHostileUnit(const smUNIT* unit) {
    if (!unit) return nullptr;
    int64_t radius = HOMING_LIMIT;
    smUNIT* best = nullptr;
    const int32_t clan = unit->smCharInfo.clanCode;
    if (PlayerUnit && unit != PlayerUnit) {
        const int64_t d = Distance2(unit, PlayerUnit);
        // Clan code 0 means no clan, so two units that both have 0 are not spared as clan mates.
        const bool sameClan = clan && PlayerUnit->smCharInfo.clanCode == clan;
        if (d < radius && !sameClan) {
            best = PlayerUnit;
            radius = d;
        }
    }
    for (smUNIT& other : OtherUnits) {
        if (!other.inUse || other.smCharInfo.kind != UNIT_KIND_MONSTER || &other == unit) continue;
        if (other.smCharInfo.unitSubtype == UNIT_VALUE_NOT_HOSTILE || other.smCharInfo.life <= 0) continue;
        if (other.smCharInfo.clanCode && other.smCharInfo.clanCode == clan) continue;
        const int64_t d = Distance2(unit, &other);
        if (d < radius) {
            best = &other;
            radius = d;
        }
    }
    return best;
}

smUNIT* FindNearestDeadPartyMember() {
    if (!PlayerUnit) return nullptr;
    int64_t radius = HOMING_LIMIT;
    smUNIT* best = nullptr;
    for (smUNIT& other : OtherUnits) {
        if (!other.inUse || !other.partyFlag || other.smCharInfo.kind != UNIT_KIND_PLAYER) continue;
        // Death is read from the motion being played, not from life; a unit without a motion gives
        // state 0.
        if (MotionState(&other) != MOTION_STATE_DIE) continue;
        const int64_t d = Distance2(PlayerUnit, &other);
        if (d < radius) {
            best = &other;
            radius = d;
        }
    }
    return best;
}

int SendPartyCommand(int memberIndex, int command) {
    if (PartyWindow::memberCount <= 0) return 0;
    int32_t id = 0;
    // Mend: the index is kept to the listed rows. Past the table it read outside it, and past the
    // count it named a member who had already left.
    if (memberIndex >= 0 && memberIndex < PartyWindow::memberCount && memberIndex < PARTY_MEMBER_MAX)
        id = static_cast<int32_t>(PartyWindow::memberId[memberIndex]);
    // Row 0 of the member list is the leader's. Commands below 3 go out only from him; from 3 up,
    // any member may send. An index outside the list still sends, with id 0.
    const bool leader = PlayerUnit && PartyWindow::memberId[0] == PlayerUnit->serverId;
    if (command < 3 && !leader) return 0;
    const sPARTY_COMMAND message = MakePartyCommand(command, id);
    return LinkTransmit(lpConnUser, &message, sizeof message, 1);
}

int SendKilledBy(int killerId) {
    if (!PlayerUnit) return 0;
    const sKILLED_BY_PLAYER message =
        MakeKilledByPlayer(static_cast<int32_t>(PlayerUnit->serverId), killerId, PlayerUnit->smCharInfo.kind);
    return LinkSend(lpConnUser, &message, sizeof message, 1);
}

int32_t MoneyCheckWord(int32_t amount) {
    // Multiplied as unsigned so that a large amount wraps modulo 2^32; signed overflow would be
    // undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(amount) * MONEY_CHECK_MULTIPLIER);
}

// Page 1 is searched before page 2, and the first match wins. The result points into the slot
// itself, so writing through it changes the inventory.
sITEMINFO* FindInventoryItemByCode(uint32_t code) {
    for (sITEM* page : {InventoryWindow::page1, InventoryWindow::page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            if (page[i].inUse && page[i].info.code == code) return &page[i].info;
    return nullptr;
}

// Scans a copy of the read position, so asking consumes nothing. One delivery with a nonzero
// pending word is enough for 0.
int IsPickupIdle() {
    const sRECEIVED_ITEM_RING& ring = ReceivedItemRing;
    // Only the ring's last lap still holds its deliveries.
    int64_t from = ring.readCount;
    const int64_t to = ring.writeCount;
    // The counts run on without wrapping and only the index is reduced. With the writer 5 past a
    // full lap, the 5 oldest entries are overwritten and skipped.
    if (to - from > RECEIVED_ITEM_RING_SIZE) from = to - RECEIVED_ITEM_RING_SIZE;
    for (int64_t i = from; i < to; ++i) {
        const uint8_t* entry = ring.entries[static_cast<uint64_t>(i) % RECEIVED_ITEM_RING_SIZE];
        int32_t pending;
        std::memcpy(&pending, entry + RECEIVED_ITEM_PENDING_OFFSET, 4);
        if (pending) return 0;
    }
    return 1;
}

// Each window's bits are sent once. With the warehouse open the first pass sends 8 and the next
// sends nothing; opening the skill window then sends 16.
int ReportOpenWindows() {
    struct Row {
        bool open;
        int32_t bits;
        bool craft = false; // a state of the craft window
    };
    const Row rows[] = {
        {ShopWindow::isOpen && !ShopWindow::secondState, 1},
        {WarehouseWindow::isOpen != 0, 8},
        {CraftWindow::isOpen != 0, 2, true},
        {CraftWindow::alchemyForm != 0, 32, true},
        {AgingWindow::isOpen != 0, 4},
        {SmeltingWindow::isOpen != 0, 48},
        {ManufactureWindow::isOpen != 0, 64},
        {ItemResetWindow::isOpen != 0, 128},
        {SkillWindow::bOpen != 0, 16},
    };
    bool anyOpen = false;
    for (const Row& row : rows) {
        if (!row.open) continue;
        anyOpen = true;
        // The craft window and its second state open together end the pass where the first of
        // them is met, after the rows above them were reported.
        if (row.craft && CraftWindow::isOpen && CraftWindow::alchemyForm) return 0;
        // Any shared bit counts as reported, so the row with 48 stays quiet once 16 or 32 has gone
        // out.
        if (ReportedWindowBits & row.bits) continue;
        ReportedWindowBits |= row.bits;
        SendWindowOpenReport(WINDOW_REPORT_KIND, row.bits);
    }
    // Bits are forgotten only when all listed windows are closed; closing one while another stays
    // open does not make it report again.
    if (!anyOpen) ReportedWindowBits = 0;
    return 1;
}
