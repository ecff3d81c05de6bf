// Arbitrary relayed combat reports (20 bytes each, any unit id, kind and value) added and drawn
// frame after frame: the ring stays within its 350 slots and every kind is drawn or skipped
// without reading outside a table.
#include "support/scratch_folder.h"
#include "units/unit.h"
#include "widgets/damage_info.h"
#include "win32.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CDamageInfoController* numbers = [] {
        fuzz_support::EnterScratchFolder("combat_info");
        plat::ClockSetManual(true);
        auto* controller = new CDamageInfoController();
        controller->Init(); // no font files: the fonts have no glyphs
        static smUNIT own;
        own.serverId = 9;
        PlayerUnit = &own;
        return controller;
    }();
    for (size_t at = 0; at + sizeof(smCOMBAT_INFO) <= size; at += sizeof(smCOMBAT_INFO)) {
        smCOMBAT_INFO message;
        std::memcpy(&message, data + at, sizeof message);
        // Half the reports name the own character, so that entries are made and drawn.
        if (message.head.size & 1) message.unitId = -1;
        const uint32_t before = numbers->counter;
        numbers->AddInfo(&message);
        if (numbers->counter != before + 1) std::abort();
        plat::ClockAdvance(message.head.code & 0x3FF);
        numbers->Render();
    }
    return 0;
}
