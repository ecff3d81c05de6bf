/*
 * Builds a clan event from its ids and two optional strings; a null string is not copied.
 */
#include "protocol/clan_messages.h"

#include <algorithm>
#include <cstring>

sCLAN_EVENT MakeClanEvent(int32_t targetId, int32_t kind, int32_t senderId, const char* account,
                          const char* text, size_t textLimit) {
    sCLAN_EVENT m = MakeMessage<sCLAN_EVENT>(MSG_CLAN_EVENT);
    m.targetId = targetId;
    m.kind = kind;
    m.senderId = senderId;
    if (account) std::memcpy(m.account, account, strnlen(account, CLAN_EVENT_ACCOUNT_SIZE - 1));
    // The lower of the two limits wins, so a large textLimit cannot overrun the field and 0 copies
    // nothing.
    if (text) std::memcpy(m.text, text, strnlen(text, std::min<size_t>(textLimit, CLAN_EVENT_TEXT_SIZE - 1)));
    return m;
}
