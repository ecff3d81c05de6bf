// Where the layer reads the machine's identity (set by plat::SetIdentitySources in rpc.h).
#pragma once

#include <string>

namespace plat {
// The machine-id file the volume serial and the adapter fallback are derived from.
std::string IdentityMachineIdFile();
} // namespace plat
