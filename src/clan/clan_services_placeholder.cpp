#include "clan/clan_input.h"
#include "clan/clan_services.h"
#include "clan/castle_tax.h"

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

// PLACEHOLDER: waits for the castle settings; the percent is only kept.
int CastleTax::SetPercent(int value) {
    percent = value;
    return 1;
}
