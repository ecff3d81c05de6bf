#include "interface/party_window.h"

#include <cstring>

// PLACEHOLDER: waits for the party window; the members and lists are kept, never drawn or saved.
PartyMember PartyMemberRows[PARTY_MEMBER_MAX] = {};
char PartyListNames[3][PARTY_LIST_ROWS][PARTY_NAME_SIZE] = {};
// PLACEHOLDER: waits for the interface's notices.
int32_t FirstWhisperNoticed = 0;

namespace {
bool IsMemberIndex(int index) {
    return index >= 0 && index < PARTY_MEMBER_MAX;
}
} // namespace

// PLACEHOLDER: waits for the party window; the row is kept and its id counts for the party flags.
int SetPartyMember(const PartyMember* record, int index) {
    if (!record || !IsMemberIndex(index)) return 0;
    PartyMemberRows[index] = *record;
    PartyWindow::memberId[index] = static_cast<uint32_t>(record->id);
    return 1;
}
// PLACEHOLDER: waits for the party window; the kept row is updated.
int UpdatePartyMember(const PartyMember* record, int index) {
    if (!record || !IsMemberIndex(index) || PartyMemberRows[index].id != record->id) return 0;
    PartyMember& row = PartyMemberRows[index];
    row.lifePercent = record->lifePercent;
    std::memcpy(row.values, record->values, sizeof row.values);
    return 1;
}
// PLACEHOLDER: waits for the party window; only the count.
int SetPartyMemberCount(int count) {
    PartyWindow::memberCount = count < 0 ? 0 : count > PARTY_MEMBER_MAX ? PARTY_MEMBER_MAX : count;
    return 1;
}
// PLACEHOLDER: waits for the party window; the count, the rows and the slide state.
int LeaveParty() {
    PartyWindow::memberCount = 0;
    std::memset(PartyWindow::memberId, 0, sizeof PartyWindow::memberId);
    std::memset(PartyMemberRows, 0, sizeof PartyMemberRows);
    if (PartyWindow::slideState == PARTY_SLIDE_SHOWN) PartyWindow::slideState = PARTY_SLIDE_OUT;
    return 1;
}
// PLACEHOLDER: waits for the party window's name lists and their file; the kept lists are read.
int GetPartyListName(int list, int index, char* out) {
    if (!out || list < 0 || list > PARTY_LIST_DENY || index < 0 || index >= PARTY_LIST_ROWS) return 0;
    const char* name = PartyListNames[list][index];
    if (!name[0]) return 0;
    std::memcpy(out, name, PARTY_NAME_SIZE);
    out[PARTY_NAME_SIZE - 1] = '\0';
    return 1;
}
