// sITEM, the item as the client holds it, lives with the other fixed records in gamedata/: the
// messages that carry it are read by the server too.
#pragma once

#include "gamedata/item_record.h"
