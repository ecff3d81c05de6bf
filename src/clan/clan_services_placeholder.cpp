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

// PLACEHOLDER: waits for the siege interface; no mark is drawn.
int DrawSiegeMark(smUNIT*, int, int) {
    return 0;
}

// PLACEHOLDER: waits for the siege interface's castle block; the door stands only as the place
// record says.
int IsCastleDoorStanding(int* doorZ) {
    if (SiegeWindow::castle.state != 1 || !SiegeWindow::place.doorStanding) return 0;
    if (doorZ) *doorZ = SiegeWindow::place.doorZ;
    return 1;
}

// PLACEHOLDER: waits for the castle settings; the percent is only kept.
int CastleTax::SetPercent(int value) {
    percent = value;
    return 1;
}
// PLACEHOLDER: waits for the siege buffs; no buff is shown.
int SetZezovuroCrown(int) {
    return 1;
}

// PLACEHOLDER: waits for the siege interface; the values are kept, nothing is shown.
sCASTLE_BLOCK SiegeWindow::castle = {};
sCASTLE_BLOCK SiegeWindow::previous = {};
sCASTLE_PLACE SiegeWindow::place = {};
DWORD SiegeWindow::deadline[2] = {};
int32_t SiegeWindow::value[2] = {};
int32_t SiegeWindow::counters[2] = {};
// PLACEHOLDER: waits for the siege interface, which counts the crystals used in a siege.
int32_t SiegeWindow::crystalsUsed[SIEGE_CRYSTAL_KINDS] = {};
int SiegeWindow::SetTimer(int) {
    return 1;
}
int SiegeWindow::ShowResult() {
    return 1;
}
