// Finding units by their server id.
#pragma once

#include <cstdint>

struct smUNIT;

// The first unit of the other-units table in use with that server id, or null.
smUNIT* FindCharacterById(uint32_t id);
