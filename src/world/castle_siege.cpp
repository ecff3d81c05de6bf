#include "world/castle_siege.h"

CastleSiegeStatus KnownSiege = {};
sCASTLE_PLACE KnownCastlePlace = {};
