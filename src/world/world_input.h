// Play-loop services the window procedure calls: chat starts, warp phrases and the minimap box.
#pragma once

#include "world/field_record.h" // GetPlayerFieldType

int CheckWarpChatPhrase(int field, const char* text, int chatMode);
int ToggleClanChat();
int BeginClanChat();
int BeginWhisper(const char* name);
int IsMouseOnMiniMap();
