// UUIDs of the Windows stand-in.
#pragma once

#include "win32_types.h"

// UUID is the GUID record of win32_types.h.
static_assert(sizeof(UUID) == 16);

typedef LONG RPC_STATUS;
#define RPC_S_OK 0
#define RPC_S_UUID_LOCAL_ONLY 1824
#define RPC_S_UUID_NO_ADDRESS 1739

// A time-based UUID whose node (its last six bytes) is this machine's network adapter address:
// the first adapter, by interface name, under /sys/class/net that sits on a device (so no
// loopback, bridge or tunnel) and has a non-zero, globally administered address. RPC_S_OK then.
// Without such an adapter the node is derived from /etc/machine-id (a hash salted for this use,
// with the locally-administered bit set) and the result is RPC_S_UUID_LOCAL_ONLY; without either
// the node is zero and the result RPC_S_UUID_NO_ADDRESS.
RPC_STATUS UuidCreateSequential(UUID* uuid);

namespace plat {
// Where the adapters and the machine id are read (tests point these at a fixture folder); the
// machine id also gives GetVolumeInformationA its serial. NULL restores "/sys/class/net" and
// "/etc/machine-id".
void SetIdentitySources(const char* netClassDir, const char* machineIdFile);
} // namespace plat
