// The world around the player: the warp to a field, the ground items near him and their removal,
// effects shown at a place or a unit, the player's own position, the client-wide flag word, the
// appearance the server gives, the report of a death by another player, and the clan notice page.
#pragma once

#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_CLAN_NOTICE_URL = 0x48470036;
constexpr uint32_t MSG_WARP_FIELD = 0x48470040;
constexpr uint32_t MSG_GROUND_ITEMS = 0x48470050;
constexpr uint32_t MSG_GROUND_ITEM_GONE = 0x48470051;
constexpr uint32_t MSG_KILLED_BY_PLAYER = 0x48470059;
constexpr uint32_t MSG_EFFECT_AT = 0x4847005C;
constexpr uint32_t MSG_PLAYER_POSITION = 0x48471002;
constexpr uint32_t MSG_CLIENT_FLAG = 0x50322030;
constexpr uint32_t MSG_APPEARANCE = 0x50322070;

// MSG_WARP_FIELD: the server moves the player to a place of a field. The server's own description
// puts x at +8, z at +12 and the field at +16; the client's reader takes z at +8, the field at +12
// and x at +16, and the layout keeps the reader's.
struct sWARP_FIELD {
    smPACKET_HEADER head;
    int32_t z;     // +8 1/256 units
    int32_t field; // +12 the field number
    int32_t x;     // +16
    int32_t unused;
};
constexpr int WARP_FIELD_SIZE = 24;
static_assert(sizeof(sWARP_FIELD) == WARP_FIELD_SIZE);
static_assert(offsetof(sWARP_FIELD, z) == 8 && offsetof(sWARP_FIELD, field) == 12 &&
              offsetof(sWARP_FIELD, x) == 16);

sWARP_FIELD MakeWarpField(int32_t x, int32_t z, int32_t field);

// A ground item as the server announces it: a row of MSG_GROUND_ITEMS. The client knows an item
// by its x and z.
struct sGROUND_ITEM_ROW {
    int32_t inUse;     // +0 the server slot's in-use word
    int32_t unused;    // +4
    uint32_t itemCode; // +8 0 money or a code-less item
    int32_t x, y, z;   // +12 1/256 units; y 0 lays it on the ground
    char name[64];     // +24 the text shown, not always ended
    int32_t value2;    // +88 a word the client keeps
    int32_t value1;    // +92 the item record's value at +244
};
constexpr int GROUND_ITEM_ROW_SIZE = 96;
static_assert(sizeof(sGROUND_ITEM_ROW) == GROUND_ITEM_ROW_SIZE);
static_assert(offsetof(sGROUND_ITEM_ROW, itemCode) == 8 && offsetof(sGROUND_ITEM_ROW, x) == 12 &&
              offsetof(sGROUND_ITEM_ROW, y) == 16 && offsetof(sGROUND_ITEM_ROW, z) == 20 &&
              offsetof(sGROUND_ITEM_ROW, name) == 24 && offsetof(sGROUND_ITEM_ROW, value2) == 88 &&
              offsetof(sGROUND_ITEM_ROW, value1) == 92);

// MSG_GROUND_ITEMS: count rows; the message is sent as long as its rows.
constexpr int GROUND_ITEMS_ROW_MAX = 16;
struct sGROUND_ITEMS {
    smPACKET_HEADER head; // size 16 + 96 x count
    int32_t kind;         // +8 1
    int32_t count;        // +12
    sGROUND_ITEM_ROW rows[GROUND_ITEMS_ROW_MAX];
};
constexpr int GROUND_ITEMS_HEADER = 16;
static_assert(offsetof(sGROUND_ITEMS, kind) == 8 && offsetof(sGROUND_ITEMS, count) == 12 &&
              offsetof(sGROUND_ITEMS, rows) == GROUND_ITEMS_HEADER);

// A list of no rows yet.
sGROUND_ITEMS MakeGroundItems(int32_t kind);
// Appends a row and brings the count and size up to date; false when the list is full.
bool AddGroundItemRow(sGROUND_ITEMS* list, const sGROUND_ITEM_ROW& row);

// MSG_GROUND_ITEM_GONE: the item at that place is picked up or removed. The server's description
// puts x, y and z from +8; the client's reader finds the item by x at +12 and z at +20, as its row
// has them, and the layout keeps the reader's.
struct sGROUND_ITEM_GONE {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t x, y, z; // +12 1/256 units
    int32_t unused24;
};
constexpr int GROUND_ITEM_GONE_SIZE = 28;
static_assert(sizeof(sGROUND_ITEM_GONE) == GROUND_ITEM_GONE_SIZE);
static_assert(offsetof(sGROUND_ITEM_GONE, x) == 12 && offsetof(sGROUND_ITEM_GONE, y) == 16 &&
              offsetof(sGROUND_ITEM_GONE, z) == 20);

sGROUND_ITEM_GONE MakeGroundItemGone(int32_t x, int32_t y, int32_t z);

// MSG_KILLED_BY_PLAYER: the client's report that another player's attack killed its character.
// The server's empty MSG_KILLED_BY_PLAYER is the same 24 bytes with nothing in them.
struct sKILLED_BY_PLAYER {
    smPACKET_HEADER head;
    int32_t ownId;    // +8
    int32_t killerId; // +12
    int32_t ownKind;  // +16 the own character's kind
    int32_t unused;
};
constexpr int KILLED_BY_PLAYER_SIZE = 24;
static_assert(sizeof(sKILLED_BY_PLAYER) == KILLED_BY_PLAYER_SIZE);
static_assert(offsetof(sKILLED_BY_PLAYER, ownId) == 8 && offsetof(sKILLED_BY_PLAYER, killerId) == 12 &&
              offsetof(sKILLED_BY_PLAYER, ownKind) == 16);

sKILLED_BY_PLAYER MakeKilledByPlayer(int32_t ownId, int32_t killerId, int32_t ownKind);

// MSG_EFFECT_AT: an effect at a place or a unit, by its kind.
enum {
    EFFECT_AT_PLACE = 256,      // first, second, third: x, y, z
    EFFECT_AT_SUBMIT = 272,     // at the unit at +28
    EFFECT_AT_UNIT_A = 288,     // the unit first, the value second
    EFFECT_AT_UNIT_B = 304,     // the unit first
    EFFECT_AT_APPEARANCE = 320, // at the unit at +28
    EFFECT_AT_SPARKLE = 336,    // from the unit first to the unit second
    EFFECT_AT_FIREWORKS = 352,  // over the unit at +28, the number first
};
struct sEFFECT_AT {
    smPACKET_HEADER head;
    int32_t first;  // +8 x, a unit id or a number
    int32_t kind;   // +12 EFFECT_AT_...
    int32_t second; // +16 y, a value or a unit id
    int32_t third;  // +20 z
    int32_t unused24;
    int32_t unitId; // +28 the sender's own id
    int32_t unused32[2];
};
constexpr int EFFECT_AT_SIZE = 40;
static_assert(sizeof(sEFFECT_AT) == EFFECT_AT_SIZE);
static_assert(offsetof(sEFFECT_AT, first) == 8 && offsetof(sEFFECT_AT, kind) == 12 &&
              offsetof(sEFFECT_AT, second) == 16 && offsetof(sEFFECT_AT, third) == 20 &&
              offsetof(sEFFECT_AT, unitId) == 28);

sEFFECT_AT MakeEffectAt(int32_t kind, int32_t first, int32_t second, int32_t third, int32_t unitId);

// MSG_PLAYER_POSITION: the client's own place, which the server takes for its copy.
struct sPLAYER_POSITION {
    smPACKET_HEADER head;
    int32_t field;   // +8 the field its stage shows, -1 none
    int32_t x, y, z; // +12
    int16_t life;    // +24 0 while dead
    int16_t lifeMax; // +26
};
constexpr int PLAYER_POSITION_SIZE = 28;
static_assert(sizeof(sPLAYER_POSITION) == PLAYER_POSITION_SIZE);
static_assert(offsetof(sPLAYER_POSITION, field) == 8 && offsetof(sPLAYER_POSITION, x) == 12 &&
              offsetof(sPLAYER_POSITION, life) == 24 && offsetof(sPLAYER_POSITION, lifeMax) == 26);

sPLAYER_POSITION MakePlayerPosition(int32_t field, int32_t x, int32_t y, int32_t z, int16_t life,
                                    int16_t lifeMax);

// MSG_CLIENT_FLAG: a word the client keeps; the server sends an administrator the total damage of
// his area attack in it.
struct sCLIENT_FLAG {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t value; // +12
    int32_t unused16[2];
};
constexpr int CLIENT_FLAG_SIZE = 24;
static_assert(sizeof(sCLIENT_FLAG) == CLIENT_FLAG_SIZE);
static_assert(offsetof(sCLIENT_FLAG, value) == 12);

sCLIENT_FLAG MakeClientFlag(int32_t value);

// MSG_APPEARANCE: the look the server gives the player for a time.
struct sAPPEARANCE {
    smPACKET_HEADER head;
    int32_t seconds;   // +8 how long it lasts
    int32_t mode;      // +12 the look
    int32_t keepBonus; // +16 0: the attack power bonus of the look is set
    int32_t unused;
};
constexpr int APPEARANCE_SIZE = 24;
static_assert(sizeof(sAPPEARANCE) == APPEARANCE_SIZE);
static_assert(offsetof(sAPPEARANCE, seconds) == 8 && offsetof(sAPPEARANCE, mode) == 12 &&
              offsetof(sAPPEARANCE, keepBonus) == 16);

sAPPEARANCE MakeAppearance(int32_t seconds, int32_t mode, int32_t keepBonus);

// MSG_CLAN_NOTICE_URL: entryCount entries of 36 bytes, then the address of the clan's notice page.
struct sCLAN_NOTICE_URL {
    smPACKET_HEADER head; // size: at least 17, so that a message of no entries has room for a text
    int32_t entryCount;   // +8
    char url[256];        // +12 with no entries
};
constexpr int CLAN_NOTICE_ENTRY_SIZE = 36;
constexpr int CLAN_NOTICE_MIN_SIZE = 17;
static_assert(offsetof(sCLAN_NOTICE_URL, entryCount) == 8 && offsetof(sCLAN_NOTICE_URL, url) == 12);

// Where the address starts after count entries.
constexpr int64_t ClanNoticeUrlOffset(int64_t count) {
    return offsetof(sCLAN_NOTICE_URL, url) + CLAN_NOTICE_ENTRY_SIZE * count;
}
// The address alone (cut to the field), its size that of the text and its end, at least the least.
sCLAN_NOTICE_URL MakeClanNoticeUrl(const char* url);
