// The character record from the wire: parts of arbitrary index, length and bytes go through the
// record message's handler (reassembly, then the restore of a completed record), or arbitrary
// bytes are restored as a complete record, the inventory rebuilt from it, its requirements checked
// and its weight taken. Nothing is read or written outside the messages, the record buffer, the
// inventory pages or the skill list, and no equipment mark points outside the first page.
#include "support/scratch_folder.h"

#include "base/shell_state.h"
#include "items/inventory.h"
#include "items/item_services.h"
#include "messages/record_messages.h"
#include "skills/skill_services.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/char_restore.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

smUNIT* Player() {
    static smUNIT* player = [] {
        fuzz_support::EnterScratchFolder("char_record");
        smUNIT* unit = new smUNIT();
        unit->smCharInfo.classCode = 2;
        unit->smCharInfo.level = 60;
        return unit;
    }();
    return player;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    PlayerUnit = Player();
    PlayerUnit->smCharInfo.level = 60;
    PlayerInfo = &PlayerUnit->smCharInfo;
    CharRecordRecvBuffer.active = 0;
    HeldItem = sITEM{};
    const uint8_t mode = data[0];
    ++data;
    --size;
    if (mode & 1) {
        // A complete record of arbitrary bytes.
        auto record = std::make_unique<sCHAR_RECORD>();
        std::memset(record.get(), 0, sizeof(sCHAR_RECORD));
        std::memcpy(record.get(), data, size < sizeof(sCHAR_RECORD) ? size : sizeof(sCHAR_RECORD));
        RestoreCharRecord(record.get(), &PlayerUnit->smCharInfo, InventoryWindow::page1,
                          InventoryWindow::page2, (mode & 2) ? &HeldItem : nullptr);
    } else {
        // Record-data messages: a 16-bit size, then that many bytes (the code is set).
        while (size >= 2) {
            const size_t length = data[0] | (data[1] << 8);
            data += 2;
            size -= 2;
            if (length < 8 || length > size || length > 8448) break;
            std::unique_ptr<uint8_t[]> message(new uint8_t[length]);
            std::memcpy(message.get(), data, length);
            const int32_t messageSize = static_cast<int32_t>(length);
            const uint32_t code = MSG_RECORD_DATA;
            std::memcpy(message.get(), &messageSize, 4);
            std::memcpy(message.get() + 4, &code, 4);
            if (RecvProgressMessage(nullptr, message.get(), messageSize) != 1) __builtin_trap();
            data += length;
            size -= length;
        }
    }
    CheckAllRequirements();
    InventoryWindow::RecalcWeight();
    for (const sEQUIP_SLOT& row : EquipSlotTable)
        if (row.itemIndex < 0 || row.itemIndex > INVENTORY_PAGE_SLOTS) __builtin_trap();
    if (SelectedLeftSkill &&
        (SelectedLeftSkill < PlayerSkillList || SelectedLeftSkill >= PlayerSkillList + PLAYER_SKILL_ROWS))
        __builtin_trap();
    if (SelectedRightSkill &&
        (SelectedRightSkill < PlayerSkillList || SelectedRightSkill >= PlayerSkillList + PLAYER_SKILL_ROWS))
        __builtin_trap();
    return 0;
}
