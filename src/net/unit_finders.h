// The network layer's searches of the unit tables.
#pragma once

struct smUNIT;

// The other character with this server id (the first in use of the other-units table), or null;
// the own character is not searched.
smUNIT* FindCharacterById(int serverId);
