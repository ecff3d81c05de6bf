// Play-loop services the window procedure calls: chat starts, warp phrases and the minimap box;
// and the party flags and the item under the cursor.
#pragma once

#include "world/field_record.h" // GetPlayerFieldType

struct smUNIT;
struct sITEM;

int CheckWarpChatPhrase(int field, const char* text, int chatMode);
int ToggleClanChat();
int BeginClanChat();
int BeginWhisper(const char* name);
int IsMouseOnMiniMap();
// The party flag of one unit from the party list (its result), or of every other unit in use.
int UpdatePartyFlags(smUNIT* unit);
// The item under the cursor: an inventory slot, another player's shop slot, or an NPC shop item.
sITEM* GetSelectedItemSlot();
