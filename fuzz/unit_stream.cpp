// A unit's position streams with arbitrary records and status sub-records, in both the bundled
// and the direct form: whatever the counts, times, motion indexes and field numbers say, nothing is
// read past the message and the ring stays the unit's own.
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "net/message_codes.h"
#include "units/unit.h"
#include "units/unit_messages.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<smMODELDEF> def;
    static std::unique_ptr<smUNIT> unit;
    if (!def) {
        def = std::make_unique<smMODELDEF>();
        def->motionCount = 4;
        const int states[4] = {0, MOTION_STATE_STAND, MOTION_STATE_WALK, MOTION_STATE_ATTACK};
        for (int i = 1; i < 4; ++i) {
            def->motions[i].stateCode = states[i];
            def->motions[i].startFrame = i * 100;
            def->motions[i].endFrame = i * 100 + 30;
            def->motions[i].eventFrame[0] = 10 * 160;
        }
        unit = std::make_unique<smUNIT>();
    }
    if (size < 8 || size > 8448) return 0;
    // Exactly the message's bytes, so that a read past its end is caught.
    std::unique_ptr<uint8_t[]> message(new uint8_t[size]);
    std::memcpy(message.get(), data, size);
    uint32_t code;
    std::memcpy(&code, message.get() + 4, 4);
    // The information messages load the models they name; other targets read them.
    if (code == MSG_UNIT_INFO_FULL || code == MSG_UNIT_STATE_D) return 0;
    unit->Init();
    unit->primaryDef = def.get();
    unit->inUse = 1;
    unit->SetMotionIndex(1, 0);
    unit->ApplyStreamPacket(message.get(), static_cast<int>(size));
    unit->ApplyStreamRecords(message.get(), static_cast<int>(size));
    if (unit->motion && (unit->motionIndex < 0 || unit->motionIndex >= def->motionCount)) __builtin_trap();
    return 0;
}
