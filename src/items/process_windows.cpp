/*
 * Gives the item processing windows their common steps: checking item codes, packing the keys of
 * slotted items into requests, handing items back and closing the windows. An item is identified
 * throughout by its code, serial and checksum, and a slot counts only while its inUse is set. The
 * key writers keep slot positions and skip empty slots, so a record or array must be cleared
 * before it is filled. A pending request is shared state that EndProcessRequest releases together
 * with the TradeFamily locks.
 */
#include "items/process_windows.h"

#include "items/item_process_record.h"
#include "items/item_input.h"
#include "items/item_record.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/trade_family.h"
#include "world/warp_links.h"
#include "net/send_path.h"
#include "net/server_links.h"

#include <cstring>

namespace {

// Byte offset of two charm key triples in the record: the first starts at 956, the second at 956 +
// 12 = 968.
constexpr size_t CHARM_WORDS_OFFSET = 956;

} // namespace

// The processing windows' shared busy state.
int32_t CraftWindow::ownPendingMark = 0;
int32_t ItemRequestPending = 0;

// The sixth item window is only ever checked and listed, never built, so it is never open.
int32_t ExtraItemWindow::isOpen = 0;
sITEM ExtraItemWindow::items[15];
// Never built either, so never open.
int32_t SecondExtraItemWindow::isOpen = 0;

// The sixth window's process has no request of its own: its slots burst and nothing is sent.
int ExtraItemWindow::SendRequest() {
    return 0;
}

// Both ends of a run are included, but a code with a nonzero low byte fails before any run is
// tried.
bool InRuns(uint32_t code, const sCODE_RUN* runs, size_t count) {
    if (code & 0xFF) return false;
    for (size_t i = 0; i < count; ++i)
        if (code >= runs[i].first && code <= runs[i].last) return true;
    return false;
}

// Only the upper 16 bits of the code are compared, so a family entry must have its lower half zero
// to match.
bool InFamilies(uint32_t code, const uint32_t* families, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if ((code & 0xFFFF0000u) == families[i]) return true;
    return false;
}

// For example, 0x01014300 splits into kind 0x0101 and number 0x43 and is refused, while 0x01074300
// is not, because kind 0x0107 starts at 0x44.
bool IsTradeRefusedWeapon(uint32_t code) {
    const uint32_t kind = code >> 16, number = (code >> 8) & 0xFF;
    if (code & 0xFF) return false;
    if ((kind >= 0x0101 && kind <= 0x0106) || kind == 0x0108) return number >= 0x43 && number <= 0x45;
    if (kind == 0x0107) return number >= 0x44 && number <= 0x46;
    return false;
}

void FillMaterialKeys(sITEM_PROCESS_RECORD* record, const sITEM* slots, int count) {
    if (!record || !slots) return;
    for (int i = 0; i < count && i < ITEM_PROCESS_KEYS; ++i) {
        if (!slots[i].inUse) continue;
        record->codes[i] = slots[i].info.code;
        record->serials[i] = slots[i].info.serial;
        record->checksums[i] = slots[i].info.checksum;
    }
}

void SetCharmKeys(sITEM_PROCESS_RECORD* record, int which, const sITEMINFO& info) {
    if (!record || which < 0 || which > 1) return;
    const int32_t keys[3] = {static_cast<int32_t>(info.code), info.serial, info.checksum};
    std::memcpy(reinterpret_cast<uint8_t*>(record) + CHARM_WORDS_OFFSET + sizeof keys * which, keys,
                sizeof keys);
}

// The keys are zeroed first, so a null record or a bad index yields three zeros rather than stale
// values.
void GetCharmKeys(const sITEM_PROCESS_RECORD* record, int which, int32_t keys[3]) {
    std::memset(keys, 0, sizeof(int32_t) * 3);
    if (!record || which < 0 || which > 1) return;
    std::memcpy(keys,
                reinterpret_cast<const uint8_t*>(record) + CHARM_WORDS_OFFSET + sizeof(int32_t) * 3 * which,
                sizeof(int32_t) * 3);
}

int32_t SlotKeySum(const sITEM* slots, int count) {
    // Summed unsigned so that overflow wraps; the order of the slots does not affect the result.
    uint32_t sum = 0;
    for (int i = 0; slots && i < count; ++i)
        if (slots[i].inUse)
            sum += slots[i].info.code + static_cast<uint32_t>(slots[i].info.serial) +
                   static_cast<uint32_t>(slots[i].info.checksum);
    return static_cast<int32_t>(sum);
}

void ClearItemSlots(sITEM* slots, int count) {
    if (slots && count > 0)
        std::memset(static_cast<void*>(slots), 0, sizeof(sITEM) * static_cast<size_t>(count));
}

void AddOrThrowItem(sITEM* item) {
    if (item && !InventoryWindow::AddItem(item, 1)) ThrowMouseItem(item);
}

void EndProcessRequest() {
    ItemRequestPending = 0;
    TradeFamily.animLock = TradeFamily.animLockAge = 0;
    TradeFamily.requestLock = TradeFamily.requestLockAge = 0;
}

int IsItemWindowOpen() {
    return AnyProcessWindowOpen() || SocketWindow::isOpen || CompoundWindow::isOpen ? 1 : 0;
}

// Counts only the windows whose call reports success. A compound window that has already sent its
// request is left open and uncounted.
int CloseItemWindowsForQuit() {
    int closed = 0;
    if (CraftWindow::isOpen && CraftWindow::ReturnItems()) ++closed;
    if (AgingWindow::isOpen && AgingWindow::ReturnItems(0)) ++closed;
    if (SmeltingWindow::isOpen && SmeltingWindow::ReturnItems()) ++closed;
    if (ManufactureWindow::isOpen && ManufactureWindow::ReturnItems()) ++closed;
    if (ItemResetWindow::isOpen && ItemResetWindow::ReturnItems()) ++closed;
    if (SocketWindow::isOpen && SocketWindow::GiveBackAndClose()) ++closed;
    if (CompoundWindow::isOpen && !CompoundWindow::CompoundRequestSent && CompoundWindow::Close(0)) ++closed;
    return closed;
}

const sITEMINFO* ReplyItemInfo(const uint8_t* message, int itemAt) {
    // One static buffer serves every call, so the returned pointer shows the newest item only; the
    // message must hold a whole sITEM from itemAt.
    static sITEM item;
    std::memcpy(static_cast<void*>(&item), message + itemAt, sizeof item);
    return &item.info;
}

void SetItemNameResult(const sITEMINFO& info, int flag) {
    // The two extra bytes leave room for '\r' and a closing zero even when the name fills its
    // array without a terminator.
    char text[sizeof info.name + 2] = {};
    size_t n = 0;
    while (n < sizeof info.name && info.name[n])
        ++n;
    std::memcpy(text, info.name, n);
    text[n] = '\r';
    SetResultText(text, static_cast<int>(sizeof text));
    if (flag >= 0 && flag < 4) TradeFamily.resultFlags[flag] = 1;
    TradeFamily.resultAge = 0;
}

void DeleteBackedUpItems(const sITEM* slots, int count) {
    for (int i = 0; slots && i < count; ++i)
        if (slots[i].inUse)
            InventoryWindow::DeleteItem(slots[i].info.code, slots[i].info.serial, slots[i].info.checksum);
}

int SlotsFitBag(const sITEM* slots, int count) {
    int used = 0;
    for (int i = 0; slots && i < count; ++i) {
        if (!slots[i].inUse) continue;
        ++used;
        // The search gets a copy, so the caller's slots stay unchanged.
        sITEM probe = slots[i];
        if (!FindFreeBagPosition(&probe)) {
            ShowBagSpaceWarning();
            return 0;
        }
    }
    // Items are also counted together: three used slots with two free cells give 0.
    if (CountFreeBagCells() < used) {
        ShowBagSpaceWarning();
        return 0;
    }
    return 1;
}

void FillSlotKeys(const sITEM* slots, int count, uint32_t* codes, int32_t* serials, int32_t* checksums) {
    for (int i = 0; slots && i < count; ++i) {
        if (!slots[i].inUse) continue;
        codes[i] = slots[i].info.code;
        serials[i] = slots[i].info.serial;
        checksums[i] = slots[i].info.checksum;
    }
}
