#include "clan/char_clan_checks.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_windows.h"

CLANEntity_IsClanMember ClanMembershipWindow;
CLANEntity_report ClanReportWindow;
CLANEntity_make ClanMakeWindow;
CLANEntity_chip ClanChipWindow;
CLANEntity_user ClanUserWindow;
CLANEntity_JOIN ClanJoinWindow;
CLANEntity_Notice ClanNoticeWindow;

namespace {

// The states the built windows serve: the main clan menu's, the membership check's, the message
// box's, the creation window's, the join window's and the notice pages'.
bool IsServedState(int state) {
    switch (state) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 41:
    case CLAN_STATE_JOIN_QUESTION:
    case 62:
    case CLAN_STATE_REGISTER_MEMBER:
    case 65:
    case CLAN_STATE_MAIN_MENU:
    case 68:
    case CLAN_STATE_INVITE:
    case 101:
    case 201:
    case CLAN_STATE_MEMBERSHIP:
    case CLAN_STATE_CLOSE:
    case 1000:
    case 1009:
    case CLAN_STATE_NO_SERVICE:
    case 1021:
    case 1022:
    case 1027:
    case 1028:
    case 1029:
        return true;
    default:
        return (state >= 1014 && state <= 1018) ||
               (state >= CLAN_STATE_NOTICE_FETCH && state <= CLAN_STATE_NOTICE_CLOSE);
    }
}

// PLACEHOLDER: waits for the chief's and member's menus: a dialog handed to one of them closes
// through the main clan menu.
void HandBackUnservedDialog() {
    if (menuOpen != 1 || IsServedState(C_menuN)) return;
    C_menuN = CLAN_STATE_CLOSE;
    C_menuN2 = -1;
}

} // namespace

// PLACEHOLDER: waits for the chief's menu.
int CLANEntity_chip::Clear() {
    return 1;
}
int CLANEntity_chip::Main() {
    HandBackUnservedDialog();
    return 1;
}
int CLANEntity_chip::Draw() {
    return 1;
}
int CLANEntity_chip::SetMenuLayout(int) {
    return 1;
}
int CLANEntity_chip::Activate(int flag) {
    ready = flag;
    return 1;
}

// PLACEHOLDER: waits for the member's menu.
int CLANEntity_user::Clear() {
    return 1;
}
int CLANEntity_user::Main() {
    HandBackUnservedDialog();
    return 1;
}
int CLANEntity_user::Draw() {
    return 1;
}
int CLANEntity_user::SetMenuLayout(int) {
    return 1;
}
int CLANEntity_user::Activate(int flag) {
    ready = flag;
    return 1;
}
