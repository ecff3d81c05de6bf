#include "units/name_hash.h"

// PLACEHOLDER: waits for the unit model cache, which owns the key; computed here as that cache
// defines it so that the texture list's keys already match.
uint32_t GetNameHash(const char* name) {
    uint32_t a = 0, s = 0, n = 0;
    for (uint32_t i = 0; name[i]; ++i, ++n) {
        uint32_t c = static_cast<uint8_t>(name[i]);
        if (c >= 'a' && c <= 'z') c -= 32;
        a += i * i * c;
        s += (i + 1) * c;
    }
    return ((a << 8 | n) << 16) | s;
}
