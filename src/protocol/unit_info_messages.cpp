/*
 * Builds the messages that tell a client about units, each returned by value for the caller to
 * complete or send. The fixed forms take their fields straight from the arguments, while the short
 * information also works out its own size from the bytes it carries.
 */
#include "protocol/unit_info_messages.h"

#include <algorithm>

sUNIT_BUNDLE MakeUnitBundle(int32_t count, uint32_t tag) {
    sUNIT_BUNDLE m = MakeMessage<sUNIT_BUNDLE>(MSG_UNIT_INFO);
    // The count is stored as given; nothing here ties it to the sub-messages that are appended.
    m.count = count;
    m.tag = tag;
    return m;
}

sUNIT_EVENT MakeUnitEvent(int32_t kind, int32_t targetId, int32_t value) {
    sUNIT_EVENT m = MakeMessage<sUNIT_EVENT>(MSG_UNIT_EVENT);
    m.kind = kind;
    m.targetId = targetId;
    m.value = value;
    return m;
}

sCASTLE_STATE_EVENT MakeCastleStateEvent(int32_t targetId) {
    sCASTLE_STATE_EVENT m = MakeMessage<sCASTLE_STATE_EVENT>(MSG_UNIT_EVENT);
    m.kind = UNIT_EVENT_SIEGE;
    m.targetId = targetId;
    return m;
}

TransUnitInfo MakeUnitInfo(const smUNITINFO& info, int32_t id, int32_t x, int32_t y, int32_t z) {
    TransUnitInfo m = MakeMessage<TransUnitInfo>(MSG_UNIT_INFO_FULL);
    m.smCharInfo = info;
    m.id = id;
    m.x = x;
    m.y = y;
    m.z = z;
    return m;
}

sUNIT_SHORT_INFO MakeShortUnitInfo(int32_t id, int32_t x, int32_t y, int32_t z, const smUNITINFO& info,
                                   int infoBytes) {
    sUNIT_SHORT_INFO m = MakeMessage<sUNIT_SHORT_INFO>(MSG_UNIT_STATE_D);
    // The block is 464 bytes, so a request for 500 copies 464 and a negative one copies none,
    // leaving a 40-byte message.
    const int bytes = std::clamp(infoBytes, 0, static_cast<int>(sizeof info));
    // The struct has room for the whole block, so the size must be cut to the part filled: 192
    // bytes give 232.
    m.head.size = UNIT_SHORT_INFO_HEADER + bytes;
    m.id = id;
    m.x = x;
    m.y = y;
    m.z = z;
    std::memcpy(&m.info, &info, static_cast<size_t>(bytes));
    return m;
}

sCHAR_INFO_REQUEST MakeCharInfoRequest(int32_t unitId) {
    sCHAR_INFO_REQUEST m = MakeMessage<sCHAR_INFO_REQUEST>(MSG_REQUEST_CHAR_INFO);
    m.unitId = unitId;
    return m;
}

sCHAR_INFO_REQUEST MakeCharInfoAsk(int32_t revision) {
    sCHAR_INFO_REQUEST m = MakeMessage<sCHAR_INFO_REQUEST>(MSG_REQUEST_CHAR_INFO);
    m.revision = revision;
    return m;
}
