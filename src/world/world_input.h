// Play-loop services the window procedure calls: chat starts, warp phrases, the minimap box and
// the field under the player.
#pragma once

int CheckWarpChatPhrase(int field, const char* text, int chatMode);
int ToggleClanChat();
int BeginClanChat();
int BeginWhisper(const char* name);
int IsMouseOnMiniMap();
// The type of the field of the stage the player stands on, 0 when none.
int GetPlayerFieldType();
