#include "interface/premium_state.h"

// PLACEHOLDER: the premium slots and values wait for the premium item window; the timer messages
// clear what is here.
sPREMIUM_STATE PremiumState = {};
// PLACEHOLDER: waits for the quest window's item-age test.
DWORD QuestServerTime = 0;

// PLACEHOLDER: waits for the guide pets; nothing is shown to hide.
int GuidePet::Hide() {
    return 1;
}
// PLACEHOLDER: waits for the second guide pet; nothing is shown to hide.
int PcBangGuidePet::Hide() {
    return 1;
}
