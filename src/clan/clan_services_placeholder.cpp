#include "clan/clan_input.h"
#include "clan/clan_services.h"

namespace {
int ClanChatInputOn = 0;
}

// PLACEHOLDER: waits for the clan chat input; only its switch.
int SetClanChatInputOn(int on) {
    ClanChatInputOn = on ? 1 : 0;
    return 1;
}
// PLACEHOLDER: waits for the clan chat input; the switch as last set.
int IsClanChatInputOn() {
    return ClanChatInputOn;
}
