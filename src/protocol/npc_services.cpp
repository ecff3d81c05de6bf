/*
 * Builds three 24-byte messages, returned by value; MakeMessage zeroes each and fills its header,
 * so a maker sets just its own words and the unused ones go out as 0.
 */
#include "protocol/npc_services.h"

sCLASS_MASTER MakeClassMaster(int32_t offer) {
    sCLASS_MASTER m = MakeMessage<sCLASS_MASTER>(MSG_CLASS_MASTER);
    m.offer = offer;
    return m;
}

sSERVICE_PAYMENT MakeServicePayment(int32_t amount, int32_t kind) {
    sSERVICE_PAYMENT m = MakeMessage<sSERVICE_PAYMENT>(MSG_SERVICE_PAYMENT);
    m.amount = amount;
    m.kind = kind;
    return m;
}

sNPC_EVENT_TALK MakeNpcEventTalk(int32_t helpKind, int32_t talk) {
    sNPC_EVENT_TALK m = MakeMessage<sNPC_EVENT_TALK>(MSG_NPC_EVENT_TALK);
    m.helpKind = helpKind;
    m.talk = talk;
    return m;
}
