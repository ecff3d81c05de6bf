// Play-loop services the window procedure calls: chat starts, warp phrases, the minimap box and
// the field under the player; and the party flags and the item under the cursor.
#pragma once

struct smUNIT;
struct sITEM;

int CheckWarpChatPhrase(int field, const char* text, int chatMode);
int ToggleClanChat();
int BeginClanChat();
int BeginWhisper(const char* name);
int IsMouseOnMiniMap();
// The type of the field of the stage the player stands on, 0 when none.
int GetPlayerFieldType();
// The party flag of one unit from the party list (its result), or of every other unit in use.
int UpdatePartyFlags(smUNIT* unit);
// The item under the cursor: an inventory slot, another player's shop slot, or an NPC shop item.
sITEM* GetSelectedItemSlot();
