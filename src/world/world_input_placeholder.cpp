#include "world/world_input.h"

// PLACEHOLDER: waits for the field warps; no phrase warps.
int CheckWarpChatPhrase(int, const char*, int) {
    return 0;
}
// PLACEHOLDER: waits for clan chat.
int ToggleClanChat() {
    return 0;
}
// PLACEHOLDER: waits for clan chat.
int BeginClanChat() {
    return 0;
}
// PLACEHOLDER: waits for whispers.
int BeginWhisper(const char*) {
    return 0;
}
// PLACEHOLDER: waits for the minimap.
int IsMouseOnMiniMap() {
    return 0;
}
// PLACEHOLDER: waits for the field table; the player stands on no field.
int GetPlayerFieldType() {
    return 0;
}
