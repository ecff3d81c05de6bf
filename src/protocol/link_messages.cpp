/*
 * Fills the records that set up a game link, from the greeting and the client's reports to the
 * character request and the quit notice. Each function starts from a record made for its code and
 * sets just the fields it is given, so the unused words and the fields without an argument keep
 * what MakeMessage put there.
 */
#include "protocol/link_messages.h"

#include "protocol/message_text.h"

#include <cstring>

sDATA_STATE MakeDataState(int32_t busyCount, int32_t minimumVersion) {
    sDATA_STATE m = MakeMessage<sDATA_STATE>(MSG_DATA_STATE);
    m.busyCount = busyCount;
    m.minimumVersion = minimumVersion;
    return m;
}

sLINK_VALUE MakeClientReady(int32_t value) {
    sLINK_VALUE m = MakeMessage<sLINK_VALUE>(MSG_CLIENT_READY);
    m.value = value;
    return m;
}

sLINK_VALUE MakeNetMode(int32_t value) {
    sLINK_VALUE m = MakeMessage<sLINK_VALUE>(MSG_NET_MODE);
    m.value = value;
    return m;
}

sLINK_CHECK MakeLinkCheck(int32_t ownId, const uint8_t* sessionKey) {
    sLINK_CHECK m = MakeMessage<sLINK_CHECK>(MSG_LINK_CHECK);
    m.value = ownId;
    // The count comes from the field, so a key that is not null must have at least 16 readable
    // bytes.
    if (sessionKey) std::memcpy(m.sessionKey, sessionKey, sizeof m.sessionKey);
    return m;
}

sLINK_VALUE MakeQuitNotice(int32_t ownId) {
    // The ready report and the net mode use this same layout, so the code alone tells a receiver
    // what the value means.
    sLINK_VALUE m = MakeMessage<sLINK_VALUE>(MSG_QUIT_NOTICE);
    m.value = ownId;
    return m;
}

sLINK_INFO MakeLinkInfo(int32_t linkKind, const char* host) {
    sLINK_INFO m = MakeMessage<sLINK_INFO>(MSG_LINK_INFO);
    m.linkKind = linkKind;
    PutMessageText(m.host, host);
    return m;
}

sCLIENT_VERSION MakeClientVersion(int32_t version, const char* name) {
    sCLIENT_VERSION m = MakeMessage<sCLIENT_VERSION>(MSG_CLIENT_VERSION);
    m.version = version;
    PutMessageText(m.name, name);
    return m;
}

sCHAR_INFO MakeCharInfo(const smUNITINFO& info, int32_t serial, int32_t x, int32_t y, int32_t z) {
    sCHAR_INFO m = MakeMessage<sCHAR_INFO>(MSG_CHAR_INFO);
    m.info = info;
    m.serial = serial;
    // Positions are stored unscaled: the caller passes 1/256 units, so 2 whole units arrive here
    // as 512.
    m.x = x;
    m.y = y;
    m.z = z;
    return m;
}

sCLIENT_INFO MakeClientInfo(const char* accountName, const char* charName) {
    sCLIENT_INFO m = MakeMessage<sCLIENT_INFO>(MSG_CLIENT_INFO);
    PutMessageText(m.accountName, accountName);
    PutMessageText(m.charName, charName);
    return m;
}
