#include "net/unit_finders.h"

#include "units/unit.h"

smUNIT* FindCharacterById(uint32_t id) {
    for (smUNIT& unit : OtherUnits)
        if (unit.inUse && unit.serverId == id) return &unit;
    return nullptr;
}
