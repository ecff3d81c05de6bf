/*
 * Builds the world messages, where the order of the parameters can differ from that of the fields
 * on the wire. Two of them have a size that follows their content: the ground item list starts
 * with MakeGroundItems and grows through AddGroundItemRow, and the clan notice is sized by its
 * text.
 */
#include "protocol/world_messages.h"

#include <algorithm>

sWARP_FIELD MakeWarpField(int32_t x, int32_t z, int32_t field) {
    sWARP_FIELD m = MakeMessage<sWARP_FIELD>(MSG_WARP_FIELD);
    m.x = x;
    m.z = z;
    m.field = field;
    return m;
}

sGROUND_ITEMS MakeGroundItems(int32_t kind) {
    sGROUND_ITEMS m = MakeMessage<sGROUND_ITEMS>(MSG_GROUND_ITEMS);
    // The size must cover the header alone here, so that a list sent without rows is 16 bytes
    // long.
    m.head.size = GROUND_ITEMS_HEADER;
    m.kind = kind;
    return m;
}

bool AddGroundItemRow(sGROUND_ITEMS* list, const sGROUND_ITEM_ROW& row) {
    // The count is the index of the next row, so it is checked at both ends before the write; a
    // refused row leaves the list unchanged.
    if (list->count < 0 || list->count >= GROUND_ITEMS_ROW_MAX) return false;
    list->rows[list->count++] = row;
    // Two rows give 16 + 2 x 96 = 208 bytes.
    list->head.size = GROUND_ITEMS_HEADER + list->count * GROUND_ITEM_ROW_SIZE;
    return true;
}

sGROUND_ITEM_GONE MakeGroundItemGone(int32_t x, int32_t y, int32_t z) {
    sGROUND_ITEM_GONE m = MakeMessage<sGROUND_ITEM_GONE>(MSG_GROUND_ITEM_GONE);
    m.x = x;
    m.y = y;
    m.z = z;
    return m;
}

sKILLED_BY_PLAYER MakeKilledByPlayer(int32_t ownId, int32_t killerId, int32_t ownKind) {
    sKILLED_BY_PLAYER m = MakeMessage<sKILLED_BY_PLAYER>(MSG_KILLED_BY_PLAYER);
    m.ownId = ownId;
    m.killerId = killerId;
    m.ownKind = ownKind;
    return m;
}

// What first, second and third mean depends on kind: a place takes them as x, y and z, a sparkle
// takes two unit ids.
sEFFECT_AT MakeEffectAt(int32_t kind, int32_t first, int32_t second, int32_t third, int32_t unitId) {
    sEFFECT_AT m = MakeMessage<sEFFECT_AT>(MSG_EFFECT_AT);
    m.kind = kind;
    m.first = first;
    m.second = second;
    m.third = third;
    m.unitId = unitId;
    return m;
}

sPLAYER_POSITION MakePlayerPosition(int32_t field, int32_t x, int32_t y, int32_t z, int16_t life,
                                    int16_t lifeMax) {
    sPLAYER_POSITION m = MakeMessage<sPLAYER_POSITION>(MSG_PLAYER_POSITION);
    m.field = field;
    m.x = x;
    m.y = y;
    m.z = z;
    m.life = life;
    m.lifeMax = lifeMax;
    return m;
}

sCLIENT_FLAG MakeClientFlag(int32_t value) {
    sCLIENT_FLAG m = MakeMessage<sCLIENT_FLAG>(MSG_CLIENT_FLAG);
    m.value = value;
    return m;
}

sAPPEARANCE MakeAppearance(int32_t seconds, int32_t mode, int32_t keepBonus) {
    sAPPEARANCE m = MakeMessage<sAPPEARANCE>(MSG_APPEARANCE);
    m.seconds = seconds;
    m.mode = mode;
    m.keepBonus = keepBonus;
    return m;
}

sCLAN_NOTICE_URL MakeClanNoticeUrl(const char* url) {
    sCLAN_NOTICE_URL m = MakeMessage<sCLAN_NOTICE_URL>(MSG_CLAN_NOTICE_URL);
    const size_t length = url ? strnlen(url, sizeof m.url - 1) : 0;
    // A null url becomes an empty text, since memcpy needs a valid pointer even for a length of 0.
    std::memcpy(m.url, url ? url : "", length);
    // A text of 10 characters gives 12 + 10 + 1 = 23 bytes; an empty one gives 13 and is raised to
    // 17.
    m.head.size = std::max(static_cast<int>(ClanNoticeUrlOffset(0) + length + 1), CLAN_NOTICE_MIN_SIZE);
    return m;
}
