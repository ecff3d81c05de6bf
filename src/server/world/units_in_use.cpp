// The step's list of the server units in use.
#include "server/core/server_core.h"
#include "server/world/server_world.h"
#include "units/unit.h"

namespace {

int16_t InUse[SERVER_UNIT_COUNT];
int InUseCount = 0;
bool InUseValid = false;

} // namespace

// Leaves unit indices in ascending order; without ServerUnits the list stays invalid and the
// answer is 0.
int RefreshUnitsInUse() {
    InUseCount = 0;
    InUseValid = ServerUnits != nullptr;
    if (!ServerUnits) return 0;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i)
        if (ServerUnits[i].inUse) InUse[InUseCount++] = static_cast<int16_t>(i);
    return InUseCount;
}

void ForgetUnitsInUse() {
    InUseValid = false;
    InUseCount = 0;
}

// Null, with *count unwritten, until a refresh succeeds; a valid but empty list gives the array
// and 0.
const int16_t* UnitsInUse(int* count) {
    if (!InUseValid) return nullptr;
    if (count) *count = InUseCount;
    return InUse;
}
