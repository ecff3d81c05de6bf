/*
 * Builds the messages between game servers, the common command and the player check, which share
 * one code and differ by kind.
 */
#include "protocol/link_commands.h"

#include "protocol/message_text.h"

sLINK_COMMAND MakeLinkCommand(int32_t kind, int32_t first) {
    sLINK_COMMAND m = MakeMessage<sLINK_COMMAND>(MSG_LINK_COMMAND);
    // The struct is 176 bytes, so the size is lowered to 160; a sender of another length must set
    // it again.
    m.head.size = LINK_COMMAND_SIZE;
    m.kind = kind;
    m.first = first;
    return m;
}

sLINK_PLAYER_CHECK MakeLinkPlayerCheck(int32_t kind, int32_t serial, uint32_t idHash, const char* name) {
    sLINK_PLAYER_CHECK m = MakeMessage<sLINK_PLAYER_CHECK>(MSG_LINK_COMMAND);
    m.kind = kind;
    m.serial = serial;
    m.idHash = idHash;
    PutMessageText(m.name, name);
    return m;
}
