// What a client learns of the units around it: the server's unit bundles (the units near the player,
// each by its stream or a short position record, with event records after them), a unit's whole
// information and its short form, and the request for a unit's information, which both ends send.
#pragma once

#include "gamedata/unit_info.h"
#include "protocol/message_layout.h"

#include <cstddef>

constexpr uint32_t MSG_UNIT_INFO = 0x48470014;         // a bundle of unit sub-messages
constexpr uint32_t MSG_UNIT_EVENT = 0x48470018;        // an event record after a bundle's units
constexpr uint32_t MSG_UNIT_INFO_FULL = 0x48470020;    // TransUnitInfo
constexpr uint32_t MSG_REQUEST_CHAR_INFO = 0x48470021; // both ways, below
constexpr uint32_t MSG_UNIT_STATE_D = 0x4847004C;      // a player's short information

// MSG_UNIT_INFO: the header of a bundle; count sub-messages follow it, each starting with its own
// size, code and unit id (a stream of unit_streams.h), then the event records.
struct sUNIT_BUNDLE {
    smPACKET_HEADER head;
    int32_t count; // +8 the sub-messages before the event records
    // +12 the receiver's count of bundles sent (24 bits), with UNIT_BUNDLE_UNIT_FLAG in a bundle of
    // the server's units and without it in a bundle of players' streams
    uint32_t tag;
};
constexpr int UNIT_BUNDLE_HEADER = 16;
static_assert(sizeof(sUNIT_BUNDLE) == UNIT_BUNDLE_HEADER);
static_assert(offsetof(sUNIT_BUNDLE, count) == 8 && offsetof(sUNIT_BUNDLE, tag) == 12);
constexpr uint32_t UNIT_BUNDLE_UNIT_FLAG = 0x80000000u;
// A sub-message takes at least its size, code and unit id.
constexpr int UNIT_BUNDLE_SUB_MIN = 12;

// The header of a bundle of count sub-messages, its size that of the header alone.
sUNIT_BUNDLE MakeUnitBundle(int32_t count, uint32_t tag);

// MSG_UNIT_EVENT: an event record after a bundle's sub-messages, for the player it names.
enum { UNIT_EVENT_FIELD = 512, UNIT_EVENT_SIEGE = 528, UNIT_EVENT_BATTLE = 544 };
struct sUNIT_EVENT {
    smPACKET_HEADER head;
    int32_t kind;     // +8 UNIT_EVENT_...
    int32_t targetId; // +12 the receiving player; a record naming another is ignored
    int32_t value;    // +16 the field number of the running field event (512) or of the battle field (544)
    int32_t unused;
};
constexpr int UNIT_EVENT_SIZE = 24;
static_assert(sizeof(sUNIT_EVENT) == UNIT_EVENT_SIZE);
static_assert(offsetof(sUNIT_EVENT, kind) == 8 && offsetof(sUNIT_EVENT, targetId) == 12 &&
              offsetof(sUNIT_EVENT, value) == 16);

sUNIT_EVENT MakeUnitEvent(int32_t kind, int32_t targetId, int32_t value);

// MSG_UNIT_EVENT of kind UNIT_EVENT_SIEGE: the castle's state.
struct sCASTLE_STATE_EVENT {
    smPACKET_HEADER head;
    int32_t kind;           // +8 UNIT_EVENT_SIEGE
    int32_t targetId;       // +12
    uint16_t gateDown;      // +16 the gate-down flag
    int16_t state;          // +18 the siege state: 0 none, 1 running, 3 decided
    int32_t ownerClan;      // +20 normalised clan code of the castle's owner, 0 none
    uint8_t soldiers[4];    // +24 the soldier counts
    int16_t elapsedSeconds; // +28 of the siege
    int16_t totalSeconds;   // +30
    // +32 what the receiver's two siege counters grow by. The server keeps them as the player's one
    // league value, low half first, and clears it once sent; the client's reader adds each half to
    // a counter of its own, so the layout keeps two halves.
    uint16_t counterGains[2];
    int32_t unused; // +36
};
constexpr int CASTLE_STATE_EVENT_SIZE = 40;
// The client reads up to the counters.
constexpr int CASTLE_STATE_EVENT_READ = offsetof(sCASTLE_STATE_EVENT, unused);
static_assert(sizeof(sCASTLE_STATE_EVENT) == CASTLE_STATE_EVENT_SIZE);
static_assert(offsetof(sCASTLE_STATE_EVENT, gateDown) == 16 && offsetof(sCASTLE_STATE_EVENT, state) == 18 &&
              offsetof(sCASTLE_STATE_EVENT, ownerClan) == 20 &&
              offsetof(sCASTLE_STATE_EVENT, soldiers) == 24 &&
              offsetof(sCASTLE_STATE_EVENT, elapsedSeconds) == 28 &&
              offsetof(sCASTLE_STATE_EVENT, totalSeconds) == 30 &&
              offsetof(sCASTLE_STATE_EVENT, counterGains) == 32);

// The castle's state for a player, every other word zero.
sCASTLE_STATE_EVENT MakeCastleStateEvent(int32_t targetId);

// MSG_UNIT_INFO_FULL: a unit's whole information block with its id and position.
struct TransUnitInfo {
    smPACKET_HEADER head; // size 504
    smUNITINFO smCharInfo;
    int32_t id;
    int32_t x, y, z;
    // Sent as zero and ignored by receivers. The monster-information cache keeps the target
    // point (x, y, z) of a single position record here, or the three angles of a stream's last
    // record in the first three 16-bit halves.
    int32_t reserved[4];
};
constexpr int UNIT_INFO_SIZE = 504;
static_assert(sizeof(TransUnitInfo) == UNIT_INFO_SIZE);
static_assert(offsetof(TransUnitInfo, smCharInfo) == 8 && offsetof(TransUnitInfo, id) == 472);
static_assert(offsetof(TransUnitInfo, x) == 476 && offsetof(TransUnitInfo, y) == 480 &&
              offsetof(TransUnitInfo, z) == 484 && offsetof(TransUnitInfo, reserved) == 488);
// The information's kind and subtype, where the dispatcher looks before it caches a monster.
static_assert(offsetof(TransUnitInfo, smCharInfo) + offsetof(smUNITINFO, kind) == 176);
static_assert(offsetof(TransUnitInfo, smCharInfo) + offsetof(smUNITINFO, unitSubtype) == 340);

TransUnitInfo MakeUnitInfo(const smUNITINFO& info, int32_t id, int32_t x, int32_t y, int32_t z);

// MSG_UNIT_STATE_D: a player's short information, the first (size - 40) bytes of its information
// block after the position.
struct sUNIT_SHORT_INFO {
    smPACKET_HEADER head;
    int32_t id;        // +8
    int32_t x, y, z;   // +12
    int32_t unused[4]; // +24
    smUNITINFO info;   // +40, of which the message carries the first size - 40 bytes
};
constexpr int UNIT_SHORT_INFO_HEADER = 40;
static_assert(offsetof(sUNIT_SHORT_INFO, id) == 8 && offsetof(sUNIT_SHORT_INFO, x) == 12 &&
              offsetof(sUNIT_SHORT_INFO, y) == 16 && offsetof(sUNIT_SHORT_INFO, z) == 20 &&
              offsetof(sUNIT_SHORT_INFO, info) == UNIT_SHORT_INFO_HEADER);
// The two sizes the server sends: 192 bytes of the block, or 352 to a player with the full-info flag.
constexpr int UNIT_SHORT_INFO_SIZE = UNIT_SHORT_INFO_HEADER + 192;
constexpr int UNIT_SHORT_INFO_LONG_SIZE = UNIT_SHORT_INFO_HEADER + 352;

// The short information of a player, its size that of infoBytes of the block (clamped to it).
sUNIT_SHORT_INFO MakeShortUnitInfo(int32_t id, int32_t x, int32_t y, int32_t z, const smUNITINFO& info,
                                   int infoBytes);

// MSG_REQUEST_CHAR_INFO, 24 bytes. From a client: the unit whose information it wants, at +12, as
// the server reads it. From the server: the revision of the client's own information it knows at
// +8 (-1 asks whatever the revision); a client whose revision differs sends its information.
struct sCHAR_INFO_REQUEST {
    smPACKET_HEADER head;
    int32_t revision; // +8 from the server
    int32_t unitId;   // +12 from a client
    int32_t unused[2];
};
constexpr int CHAR_INFO_REQUEST_SIZE = 24;
static_assert(sizeof(sCHAR_INFO_REQUEST) == CHAR_INFO_REQUEST_SIZE);
static_assert(offsetof(sCHAR_INFO_REQUEST, revision) == 8 && offsetof(sCHAR_INFO_REQUEST, unitId) == 12);

sCHAR_INFO_REQUEST MakeCharInfoRequest(int32_t unitId);
sCHAR_INFO_REQUEST MakeCharInfoAsk(int32_t revision);
