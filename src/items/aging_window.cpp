// The aging window of the trade family: an item, the sheltoms its aging level asks for on the
// twelve cells of the plan, up to two charms, and the making materials of the making recipes.
#include "base/shell_state.h"
#include "effects/objects/effect_services.h"
#include "interface/interface_states.h"
#include "interface/item_flow.h"
#include "interface/message_box.h"
#include "interface/quest_list.h"
#include "interface/quest_progress.h"
#include "items/aging_rules.h"
#include "items/held_item_search.h"
#include "items/inventory.h"
#include "items/item_process_record.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/process_outcomes.h"
#include "messages/process_requests.h"
#include "items/process_windows.h"
#include "items/trade_family.h"
#include "messages/game_save.h"
#include "messages/net_services.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/warp_links.h"

#include <cstring>

int32_t AgingWindow::isOpen = 0;
int32_t AgingWindow::freeAging = 0;
// Slot 0 holds the item to age or the making item of a recipe; sheltoms and making stones follow
// from slot 1, and slots 14 and 15 are kept for the charms.
sITEM AgingWindow::items[16];
// The slots as they stood when SendRequest went out. OnResult deletes by these copies, so they are
// taken before the request is sent.
sITEM AgingWindow::backup[16];
// The sheltom kind asked at each cell, 0 where none is asked; copied from the row of the item's
// level when the item is placed.
int32_t AgingWindow::stonePlan[12] = {};
// Counts sheltoms only, not charms or making materials. It must keep step with the slots, because
// UpdatePlan compares it with the number of stones in the row.
int32_t AgingWindow::placedStones = 0;
// 1 when the sheltoms are complete or a making recipe matches; Start refuses without it.
int32_t AgingWindow::agingReady = 0;
sITEM_PROCESS_RECORD AgingRequest = {};

namespace {

constexpr int AGED_SLOT = 0, FIRST_STONE = 1, LAST_STONE = 13, KEYED_STONES = 12, CHARM_A_SLOT = 14,
              CHARM_B_SLOT = 15, AGING_SLOTS = 16, PLAN_CELLS = 12, PLAN_LEVELS = 25, MAX_AGING_LEVEL = 25;
constexpr int GRID_LEFT = 218, GRID_TOP = 193, GRID_COLUMNS = 3;
constexpr uint32_t MAKING_ITEM_FAMILY = 0x09010000, MAKING_STONE_FAMILY = 0x09020000;
constexpr uint32_t QUEST_ITEM_FAMILY = 0x07010000;
constexpr int QUEST_WEAPON_KIND = 7, QUEST_LEVEL_EFFECT = 5001;
// AGING_NO_ROOM and AGING_NO_GOLD are rows for ShowMessage like the MESSAGE_ constants, not
// outcomes of a request; 0 is a real row here.
constexpr int AGING_NO_ROOM = 0, AGING_NO_GOLD = 3, MESSAGE_CANNOT_AGE = 11, MESSAGE_QUEST_LEVEL = 26,
              MESSAGE_STONES_PLACED = 70, MESSAGE_MATERIALS_BESIDE = 71;
constexpr int SOUND_DOWN = 23, SOUND_UP = 25, AGING_SOUND_VOLUME = 400;

// The sheltom kind asked at each grid cell, by the item's aging level.
constexpr int8_t StonePlanTable[PLAN_LEVELS][PLAN_CELLS] = {
    {3, 3, 4, 4, 5, 0, 0, 0, 0, 0, 0, 0},
    {3, 3, 4, 4, 5, 5, 0, 0, 0, 0, 0, 0},
    {3, 3, 4, 4, 5, 5, 6, 0, 0, 0, 0, 0},
    {3, 3, 4, 4, 5, 5, 6, 6, 0, 0, 0, 0},
    {3, 3, 4, 4, 5, 5, 6, 6, 7, 0, 0, 0},
    {3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 0, 0},
    {3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 0},
    {3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8},
    {4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 0},
    {4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9},
    {5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 0},
    {5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10},
    {6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 0},
    {6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11},
    {7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 0},
    {7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12},
    {8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 0},
    {8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13},
    {9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 0},
    {9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14},
    {10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 0},
    {10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15},
    {11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 0},
    {11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16},
    {12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 0},
};

constexpr uint32_t CharmACodes[] = {0x080B0A00, 0x080B0B00, 0x080B4C00, 0x080B4D00, 0x080B6500};
constexpr uint32_t CharmBCodes[] = {0x08111000, 0x08111100, 0x08113E00, 0x08113F00};

struct sAGING_RESULT_ROW {
    int message, sound;
};
// Indexed by the result number, so the order of the rows carries the meaning: outcome 3 shows
// message 23 with SOUND_UP. OnResult takes its upper bound from the table's size.
constexpr sAGING_RESULT_ROW AgingResultTable[] = {{14, SOUND_DOWN}, {21, SOUND_DOWN}, {22, SOUND_DOWN},
                                                  {23, SOUND_UP},   {24, SOUND_UP},   {128, SOUND_UP}};

template <size_t N> bool OneOf(uint32_t code, const uint32_t (&codes)[N]) {
    for (uint32_t c : codes)
        if (c == code) return true;
    return false;
}

bool IsMakingMaterial(uint32_t code) {
    const uint32_t family = code & 0xFFFF0000u;
    return family == MAKING_ITEM_FAMILY || family == MAKING_STONE_FAMILY;
}

// The aging kind of a sheltom: low word 0x100 x k, k = 1..17; 0 otherwise.
int AgingStoneKind(uint32_t code) {
    const uint32_t low = code & 0xFFFF;
    // For a sheltom, low word 0x0500 gives kind 5; 0x0510 gives 0 because its low byte is set, and
    // 0x1200 gives 0 because it lies above 0x1100.
    if (!IsSheltom(code) || (low & 0xFF) || low < 0x100 || low > 0x1100) return 0;
    return static_cast<int>(low >> 8);
}

// Counts the cells of a row that ask for a sheltom: level 0 gives 5, level 7 gives 12, and level 8
// gives 11 because its last cell is 0. A level outside 0..24 gives 0.
int PlanRowStones(int level) {
    if (level < 0 || level >= PLAN_LEVELS) return 0;
    int n = 0;
    for (int8_t kind : StonePlanTable[level])
        n += kind ? 1 : 0;
    return n;
}

int64_t AgingFee(const sITEMINFO& info) {
    return AgingFeeOf(info.agingLevel, info.price);
}

// Forgets the plan but leaves the slots alone; callers empty those themselves, or the count would
// no longer agree with the sheltoms in them.
void ClearPlan() {
    std::memset(AgingWindow::stonePlan, 0, sizeof AgingWindow::stonePlan);
    AgingWindow::placedStones = 0;
    AgingWindow::agingReady = 0;
}

// The quest weapon's upgrade: the answer is the quest's, whatever the window's state.
void OnQuestWeaponResult(const sITEM_PROCESS_RECORD& result) {
    // A non-zero result carries the upgraded weapon. The weapon that was sent is deleted from the
    // bag first, so that the old and the new one are not both there.
    if (result.result != 0) {
        if (QuestItemWaiting)
            InventoryWindow::DeleteItem(QuestItemCopy.info.code, QuestItemCopy.info.serial,
                                        QuestItemCopy.info.checksum);
        sITEM made = {};
        MakeItemSlot(&result.item.info, &made);
        // The new weapon starts with its maturing count at the maximum, whatever count the answer
        // carried.
        made.info.maturingCount = made.info.maturingMax;
        if (InventoryWindow::AddItem(&made, 0)) {
            MessageBoxWindow::ShowMessage(MESSAGE_QUEST_LEVEL);
            PlayInterfaceSound(SOUND_UP, AGING_SOUND_VOLUME);
            if (PlayerUnit)
                StartEffectObject(PlayerUnit->pX, PlayerUnit->pY, PlayerUnit->pZ, QUEST_LEVEL_EFFECT, 0);
            RefreshQuestWindow();
        }
    } else if (QuestItemWaiting) {
        // Mend: the counting kill sends a copy of the weapon and leaves the weapon itself in the
        // bag, so adding the copy back made two of it. It comes back only when the bag lost it.
        const sITEMINFO& sent = QuestItemCopy.info;
        if (!FindItemBySerial(sent.code, sent.serial, sent.checksum)) {
            sITEM back = QuestItemCopy;
            InventoryWindow::AddItem(&back, 0);
        }
    }
    // Cleared whatever the result, so a later answer does not delete or give back the same weapon
    // again.
    QuestItemWaiting = 0;
    std::memset(static_cast<void*>(&AgingRequest), 0, sizeof AgingRequest);
}

} // namespace

// Works from wide to narrow: the families that can be aged, the item's own state, the codes
// refused within those families, and last the trade refusal list. A new family needs an entry in
// the first list unless it lies in the weapon range 0x01010000 to 0x010B0000.
bool IsAgableItem(const sITEMINFO& info) {
    static const uint32_t agable[] = {0x02010000, 0x02020000, 0x02030000, 0x02040000, 0x02050000,
                                      0x02120000, 0x02130000, 0x03020000, 0x03030000};
    static const uint32_t neverFamilies[] = {0x02060000, 0x02070000, 0x02100000, 0x030A0000};
    // Exceptions inside admitted families: 0x02013000 belongs to the agable family 0x02010000, but
    // lies between 0x02012F00 and 0x02013E00 and is refused.
    static const sCODE_RUN never[] = {
        {0x02012F00, 0x02013E00}, {0x02052F00, 0x02053E00}, {0x02014000, 0x02014000},
        {0x02054000, 0x02054000}, {0x02014600, 0x02014700}, {0x02054600, 0x02054700},
        {0x02022F00, 0x02023200}, {0x03022F00, 0x03023200}, {0x03053100, 0x03053100},
        {0x03013400, 0x03013500}, {0x08013300, 0x08013600}, {0x08013A00, 0x08013A00},
        {0x080B6400, 0x080B6400}, {0x02016200, 0x02016400}, {0x02056200, 0x02056400},
        {0x07013200, 0x07013200}, {0x08040100, 0x08040200}, {0x08040500, 0x08040800},
    };
    const uint32_t code = info.code, family = code & 0xFFFF0000u;
    const bool weapon = family >= 0x01010000 && family <= 0x010B0000;
    // 0x03050100 is let in as a single code; the rest of its family stays out.
    if (!weapon && code != 0x03050100 && !InFamilies(code, agable, sizeof agable / sizeof agable[0]))
        return false;
    // Level 24 is the last that can be aged, in step with the last row of the plan; level 25 has
    // no row.
    if (info.agingLevel >= MAX_AGING_LEVEL || info.unique) return false;
    if (info.specialKind == 1 || info.specialKind == 3 || info.maturingState == 1 || info.originMark == 2)
        return false;
    if (InFamilies(code, neverFamilies, sizeof neverFamilies / sizeof neverFamilies[0])) return false;
    if (InRuns(code, never, sizeof never / sizeof never[0]) || IsTradeRefusedWeapon(code)) return false;
    return !IsRefusedBy(TradeRefusalList, info);
}

// Gives the table's own row of twelve kinds, not a copy, and null for a level outside 0..24, so
// callers test it before reading.
const int8_t* AgingStonePlan(int level) {
    return level >= 0 && level < PLAN_LEVELS ? StonePlanTable[level] : nullptr;
}

// Judges the place under the held item and leaves the verdict in TradeFamily.cursorState, on which
// ClickHeldItem acts. ClearFit comes first so that the verdict of an earlier position does not
// linger. Special families are tried before ordinary items.
int AgingWindow::FitHeldItem(sITEM* item) {
    if (!item) return 0;
    ClearFit();
    const int left = TradeWindowLeft(), y0 = TRADE_FAMILY_Y0;
    const uint32_t code = item->info.code, family = code & 0xFFFF0000u;
    // A charm away from its cell is any other item: over the item box it cannot be aged.
    if (OneOf(code, CharmACodes) &&
        FitHeldCharm(item, left + CHARM_CELL_X, y0 + CHARM_A_CELL_Y, FAMILY_AGING))
        return 1;
    if (OneOf(code, CharmBCodes) &&
        FitHeldCharm(item, left + CHARM_CELL_X, y0 + CHARM_B_CELL_Y, FAMILY_AGING))
        return 1;
    // Making stones need a making item in slot 0. They fit the whole 66 by 88 area rather than one
    // plan cell, since a recipe asks for materials and not for positions.
    if (family == MAKING_STONE_FAMILY && (items[AGED_SLOT].info.code & 0xFFFF0000u) == MAKING_ITEM_FAMILY &&
        items[AGED_SLOT].inUse)
        return FitHeldItemInArea(item, left + GRID_LEFT, y0 + GRID_TOP, left + GRID_LEFT + 66,
                                 y0 + GRID_TOP + 88, FAMILY_AGING);
    if (family == MAKING_ITEM_FAMILY)
        return FitHeldItemInBox(item, left + 58, y0 + 193, left + 123, y0 + 280, FAMILY_AGING);
    if (IsSheltom(code)) {
        const int kind = AgingStoneKind(code);
        // Kind 0 skips the loop; it would otherwise match the plan's empty cells, which are 0 too.
        for (int cell = 0; kind && cell < PLAN_CELLS; ++cell) {
            if (stonePlan[cell] != kind) continue;
            // Cells run row by row in three columns: cell 7 is column 1 (7 % 3) of row 2 (7 / 3).
            const int cx = left + GRID_LEFT + BAG_CELL * (cell % GRID_COLUMNS);
            const int cy = y0 + GRID_TOP + BAG_CELL * (cell / GRID_COLUMNS);
            if (!FitHeldItemInCell(item, cx, cy, FAMILY_AGING)) continue;
            if (TradeFamily.cursorState == CURSOR_PLACE && (code & 0xFFFF) > 0x1400)
                TradeFamily.cursorState = CURSOR_REFUSED;
            return 1;
        }
        return 0;
    }
    if (!FitHeldItemInBox(item, left + 58, y0 + 193, left + 123, y0 + 280, FAMILY_AGING)) return 0;
    // An item that cannot be aged overrides the verdict of the box, while lack of gold replaces
    // only CURSOR_PLACE, so a refusal for another reason stays. With freeAging the gold is not
    // tested.
    if (!IsAgableItem(item->info))
        TradeFamily.cursorState = CURSOR_NEVER;
    else if (TradeFamily.cursorState == CURSOR_PLACE && !freeAging &&
             !ShopWindow::CanAfford(AgingFee(item->info)))
        TradeFamily.cursorState = CURSOR_NO_GOLD;
    return 1;
}

// Relies on FitHeldItem having judged the same position just before; only verdicts the switch does
// not catch go on to a slot. 1 means the item was placed.
int AgingWindow::ClickHeldItem(sITEM* item) {
    if (!item) return 0;
    switch (TradeFamily.cursorState) {
    case CURSOR_NEVER:
        MessageBoxWindow::ShowMessage(MESSAGE_CANNOT_AGE);
        return 0;
    case CURSOR_NO_GOLD:
        MessageBoxWindow::ShowMessage(AGING_NO_GOLD);
        return 0;
    case CURSOR_NONE:
    case CURSOR_REFUSED:
        return 0;
    default:
        break;
    }
    const uint32_t code = item->info.code;
    if (IsMakingMaterial(code)) {
        // The search starts at slot 0, so with empty slots the making item lands there, where
        // FitHeldItem looks for it before admitting making stones.
        const int slot = FirstFreeSlot(items, AGED_SLOT, LAST_STONE);
        if (slot < 0) return 0;
        TakeHeldIntoSlot(item, &items[slot]);
        CheckMakeRecipe();
        return 1;
    }
    const bool charmA = OneOf(code, CharmACodes), charmB = OneOf(code, CharmBCodes);
    if (charmA || charmB) {
        // Each charm group has one fixed slot, so a second charm of the same group is turned away,
        // as is any charm while animLock is set.
        const int slot = charmA ? CHARM_A_SLOT : CHARM_B_SLOT;
        if (items[slot].inUse || TradeFamily.animLock) return 0;
        TakeHeldIntoSlot(item, &items[slot]);
        return 1;
    }
    return PlaceHeldItem(item, 0);
}

int AgingWindow::PlaceHeldItem(sITEM* item, int) {
    if (!item || !item->inUse) return 0;
    // A sheltom takes the first free stone slot, whatever cell it was dropped on; any other item
    // needs slot 0 to be empty.
    const int slot = IsSheltom(item->info.code) ? FirstFreeSlot(items, FIRST_STONE, LAST_STONE)
                                                : (items[AGED_SLOT].inUse ? -1 : 0);
    if (slot < 0) return 0;
    TakeHeldIntoSlot(item, &items[slot]);
    UpdatePlan(&items[slot]);
    return 1;
}

// Call it once for each item just placed: a sheltom raises the count, another item loads the row
// of its level. Readiness goes by number alone, as FitHeldItem has matched the kinds to cells: a
// level 0 item is ready at 5 sheltoms.
int AgingWindow::UpdatePlan(const sITEM* item) {
    if (!item) return 0;
    if (IsSheltom(item->info.code)) {
        ++placedStones;
    } else if (const int8_t* row = AgingStonePlan(item->info.agingLevel)) {
        for (int i = 0; i < PLAN_CELLS; ++i)
            stonePlan[i] = row[i];
    }
    const sITEM& aged = items[AGED_SLOT];
    agingReady = aged.inUse && placedStones == PlanRowStones(aged.info.agingLevel) ? 1 : 0;
    return agingReady;
}

int AgingWindow::CheckMakeRecipe() {
    int count = 0;
    const sMAKING_RECIPE* recipes = MakingRecipes(&count);
    agingReady = 0;
    for (int r = 0; recipes && r < count; ++r) {
        // Marks slots already matched, so a material asked twice needs two slots: a recipe A, A, B
        // against slots A, B gives asked 3 but matched 2.
        bool used[AGING_SLOTS] = {};
        int asked = 0, matched = 0, present = 0;
        for (const sITEM& slot : items)
            present += slot.inUse ? 1 : 0;
        for (uint32_t material : recipes[r].materials) {
            if (!material) continue;
            ++asked;
            for (int s = 0; s < AGING_SLOTS; ++s) {
                if (used[s] || !items[s].inUse || items[s].info.code != material) continue;
                used[s] = true;
                ++matched;
                break;
            }
        }
        // The present count covers all sixteen slots, charms included, so one item beyond the
        // recipe spoils the match. Testing asked keeps a recipe without materials from matching
        // empty slots as 0 = 0.
        if (asked && matched == asked && present == asked) {
            agingReady = 1;
            return 1;
        }
    }
    return 0;
}

int AgingWindow::PickUp(int x, int y, int click) {
    if (!click) return PickUpFromSlots(items, AGING_SLOTS, x, y, 0, 0);
    // While an answer is awaited the slots must stay as they were sent, since OnResult empties
    // them all.
    if (ItemRequestPending) return 0;
    // A hit is the slot's index plus 1, which leaves 0 for no hit.
    const int hit = HitSlot(items, AGING_SLOTS, x, y, 0);
    if (!hit) return 0;
    const int slot = hit - 1;
    // The item comes out last, because the plan and the sheltoms placed for it depend on its
    // level.
    if (slot == AGED_SLOT) {
        for (int i = FIRST_STONE; i < AGING_SLOTS; ++i) {
            if (items[i].inUse) {
                MessageBoxWindow::ShowMessage(MESSAGE_MATERIALS_BESIDE);
                return 0;
            }
        }
    }
    // Read before the pickup takes the item out of its slot.
    const uint32_t code = items[slot].info.code;
    PickUpFromSlots(items, AGING_SLOTS, x, y, 1, 0);
    if (slot == CHARM_A_SLOT || slot == CHARM_B_SLOT) return hit;
    if (IsMakingMaterial(code)) {
        CheckMakeRecipe();
    } else if (slot == AGED_SLOT) {
        ClearPlan();
        // The slots beside it are empty by now; the call is for resetting the request, the fee and
        // the carried weight with the window left open.
        ReturnItems(1);
    } else {
        if (placedStones > 0) --placedStones;
        // With one sheltom gone the plan cannot be complete, so no recount is needed.
        agingReady = 0;
    }
    return hit;
}

// If the slots cannot be returned, the request, the fee, the plan and the open state all stay as
// they were.
int AgingWindow::ReturnItems(int keepOpen) {
    if (!ReturnSlotsToBag(items, AGING_SLOTS)) return 0;
    std::memset(static_cast<void*>(&AgingRequest), 0, sizeof AgingRequest);
    TradeFamily.currentFee = 0;
    ClearPlan();
    if (!keepOpen) isOpen = 0;
    InventoryWindow::RecalcWeight();
    return 1;
}

int AgingWindow::Start() {
    if (!agingReady || HeldItem.inUse) return 0;
    // Room in the bag is looked for before the process starts, on a copy, so the slot itself is
    // not touched by the search.
    sITEM probe = items[AGED_SLOT];
    if (!FindFreeBagPosition(&probe)) {
        MessageBoxWindow::ShowMessage(AGING_NO_ROOM);
        return 0;
    }
    return StartProcessing(false);
}

int AgingWindow::Cancel() {
    for (int i = FIRST_STONE; i <= CHARM_A_SLOT; ++i) {
        if (items[i].inUse) {
            MessageBoxWindow::ShowMessage(MESSAGE_STONES_PLACED);
            return 0;
        }
    }
    // Room for the item is tested before ReturnItems closes the window, so a full bag leaves it
    // open with the item still inside.
    if (items[AGED_SLOT].inUse) {
        sITEM probe = items[AGED_SLOT];
        if (!FindFreeBagPosition(&probe)) {
            ShowBagSpaceWarning();
            return 0;
        }
    }
    return ReturnItems(0);
}

int AgingWindow::SendRequest() {
    if (ItemRequestPending) return 0;
    std::memcpy(static_cast<void*>(backup), items, sizeof backup);
    ItemRequestPending = 1;
    std::memset(static_cast<void*>(&AgingRequest), 0, sizeof AgingRequest);
    const sITEM& aged = items[AGED_SLOT];
    if (aged.inUse) AgingRequest.item = aged;
    // Twelve slots from slot 1 on give the material keys; the charms have their own two key
    // places.
    FillMaterialKeys(&AgingRequest, items + FIRST_STONE, KEYED_STONES);
    if (items[CHARM_A_SLOT].inUse) SetCharmKeys(&AgingRequest, 0, items[CHARM_A_SLOT].info);
    if (items[CHARM_B_SLOT].inUse) SetCharmKeys(&AgingRequest, 1, items[CHARM_B_SLOT].info);
    // There is no fee with freeAging or with slot 0 empty. The price goes into the record before
    // sending, and the money is taken right after, so SendMoneyState follows the deduction.
    const int64_t fee = freeAging || !aged.inUse ? 0 : AgingFee(aged.info);
    AgingRequest.price = static_cast<int32_t>(fee);
    // Raised before use, so successive requests carry different numbers.
    AgingRequest.step = ++ProcessRequestNumber;
    SendItemProcessRequest(&AgingRequest);
    if (fee > 0) SpendMoney(AgingRequest.price, 1);
    SendMoneyState();
    return 1;
}

int AgingWindow::OnResult(const void* message, int size) {
    if (!message || size < ITEM_PROCESS_RECORD_SIZE) return 0;
    sITEM_PROCESS_RECORD result;
    std::memcpy(&result, message, sizeof result);
    if (result.item.info.specialKind == QUEST_WEAPON_KIND) {
        OnQuestWeaponResult(result);
        return 1;
    }
    // With the window closed the answer adds and deletes no item; it resets the request, the
    // pending mark and the counters, and 1 reports it as handled.
    if (!isOpen) {
        std::memset(static_cast<void*>(&AgingRequest), 0, sizeof AgingRequest);
        ItemRequestPending = 0;
        placedStones = agingReady = 0;
        return 1;
    }
    const int outcome = result.result;
    if (outcome != 0) {
        sITEM made = {};
        MakeItemSlot(&result.item.info, &made);
        if ((made.info.code & 0xFFFF0000u) == QUEST_ITEM_FAMILY) {
            PutReceivedItem(&made.info);
        } else {
            AddOrThrowItem(&made);
        }
        SendMoneyState();
    }
    // An outcome outside 0..5 has no row and shows nothing; a quest item also passes without
    // message or sound.
    if (outcome >= 0 && outcome < static_cast<int>(sizeof AgingResultTable / sizeof AgingResultTable[0]) &&
        (result.item.info.code & 0xFFFF0000u) != QUEST_ITEM_FAMILY) {
        MessageBoxWindow::ShowMessage(AgingResultTable[outcome].message);
        PlayInterfaceSound(AgingResultTable[outcome].sound, AGING_SOUND_VOLUME);
    }
    ClearPlan();
    // Code, serial and checksum together single out the items that were sent, not others of the
    // same code. This runs for outcome 0 as well: what was sent is used up whatever the result.
    for (const sITEM& sent : backup)
        if (sent.inUse) InventoryWindow::DeleteItem(sent.info.code, sent.info.serial, sent.info.checksum);
    ClearItemSlots(items, AGING_SLOTS);
    ClearItemSlots(backup, AGING_SLOTS);
    std::memset(static_cast<void*>(&AgingRequest), 0, sizeof AgingRequest);
    TradeFamily.currentFee = 0;
    isOpen = 0;
    EndProcessRequest();
    InventoryWindow::RecalcWeight();
    return 1;
}
