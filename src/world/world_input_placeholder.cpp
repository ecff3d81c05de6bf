#include "world/world_input.h"

#include "units/unit_services.h"
#include "world/field_record.h"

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
// PLACEHOLDER: waits for the field table; the type of the field record under the player, 0 none.
int GetPlayerFieldType() {
    const sFIELD* field = GetUnitField(PlayerUnit);
    return field ? field->type : 0;
}
