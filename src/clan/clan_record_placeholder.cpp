#include "clan/clan_record.h"

// PLACEHOLDER: waits for the clan record; the player's clan position stays as it is.
int ParseClanMembership(const char*, int) {
    return 0;
}
// PLACEHOLDER: waits for the clan record; the member list stays as it is.
int ParseClanMemberList(const char*) {
    return 0;
}
// PLACEHOLDER: waits for the clan record; the worker is left as the caller set it.
int OnClanDataRefreshed() {
    return 1;
}
