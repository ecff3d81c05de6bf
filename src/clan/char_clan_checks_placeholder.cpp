#include "clan/char_clan_checks.h"

CharClanRecord CharClanRecords[CHAR_CLAN_RECORDS];

// PLACEHOLDER: waits for the clan module's character checks; nothing is queued.
int ClearCharacterClanChecks() {
    return 1;
}
// PLACEHOLDER: waits for the clan module's images; none are held.
int ReleaseClanModuleImages() {
    return 1;
}
// PLACEHOLDER: waits for the clan module's character checks: without the service, nothing queues.
int QueueCharacterClanCheck(const char*, const char*) {
    return 0;
}
// PLACEHOLDER: waits for the clan module's character checks: nothing to look up, all done.
int CharSelectClanMain() {
    return 1;
}
// PLACEHOLDER: waits for the clan membership check: without the service every character may go.
int IsCharacterInClan(const CharListRow*) {
    return 1;
}
