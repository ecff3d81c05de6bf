#include "net/unit_finders.h"

#include "units/unit.h"

#include <cstdint>

smUNIT* FindCharacterById(int serverId) {
    const uint32_t id = static_cast<uint32_t>(serverId);
    for (smUNIT& unit : OtherUnits)
        if (unit.inUse && unit.serverId == id) return &unit;
    return nullptr;
}
