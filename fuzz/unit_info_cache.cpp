// UpdateCachedUnitPos on arbitrary unit position messages whose size field gives their length: it
// finds the cached monster or nothing and never reads past the message.
#include "net/message_codes.h"
#include "units/unit_services.h"
#include "world/play_rules.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool cached = false;
    if (!cached) {
        // The monster every seed names: its name hash stands at offset 36 or 28 of the seeds.
        TransUnitInfo bog{};
        std::strcpy(bog.smCharInfo.szName, "Bog Lurker");
        bog.smCharInfo.kind = UNIT_KIND_MONSTER;
        bog.smCharInfo.lifeMax = 250;
        AddCachedUnitInfo(&bog);
        cached = true;
    }
    if (size < 8 || size > 8448) return 0;
    // Exactly the message's bytes, so that a read past its end is caught.
    std::unique_ptr<uint8_t[]> message(new uint8_t[size]);
    std::memcpy(message.get(), data, size);
    const int32_t length = int32_t(size);
    std::memcpy(message.get(), &length, 4);
    TransUnitInfo* found = UpdateCachedUnitPos(message.get());
    if (found && found->smCharInfo.life != found->smCharInfo.lifeMax) __builtin_trap();
    return 0;
}
