// The clan-code rule client and server share.
#pragma once

#include <cstdint>

// The code with its two decimal digits for 10^6 and 10^7 removed; codes are compared after it.
int32_t NormalizeClanCode(int32_t code);
