// The join window: a chief's invitation checked with the clan web service and sent, the invited
// player's question and answer, and the inviter's registration of the new member.
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_text_draw.h"
#include "clan/clan_text_helpers.h"
#include "clan/clan_texts.h"
#include "clan/clan_web_step.h"
#include "gamedata/unit_info.h"
#include "messages/skill_requests.h"
#include "units/unit.h"

#include <cstdio>
#include <cstring>

// There is room for one invitation only; remembering another replaces it.
sCLAN_PENDING_INVITE ClanPendingInvite = {};

namespace {

// Values of C_menuN, on which Main, Draw and SetMenuLayout switch. C_menuN is shared with the
// other clan windows, so a number taken by one of them cannot be given another meaning here.
constexpr int STATE_QUESTION = 41;
constexpr int STATE_ALREADY_IN_CLAN = 62;
constexpr int STATE_REGISTERED = 65;
constexpr int STATE_INVITE_SENT = 101;
constexpr int STATE_JOIN_MESSAGE = 1018;
constexpr int STATE_CLAN_FULL = 1027;
// The service's answer when the invited character's last clan was left too recently.
constexpr char RECENT_LEAVE_ERROR[] = "클랜탈퇴\n4일경과체크중Error";

// Indices into hitRects for the question; YES and CANCEL are also the numbers TakeButtonClick is
// compared with. The row below serves the one-button boxes, where OK is again 0.
constexpr int YES = 0, CANCEL = 1, TEXT = 3, YES_PLATE = 4, CANCEL_PLATE = 5;
constexpr int OK = 0, OK_TEXT = 1, OK_PLATE = 2;

// Without a target the name is empty, so CheckTarget can build its request without reading through
// a null pointer.
const char* TargetName() {
    return cldata.inviteTarget ? cldata.inviteTarget->smCharInfo.szName : "";
}

// Moves state and rectangles together, so that Draw does not use the last state's layout.
// C_menuN2, the step of the web request, is left to the caller.
void GoTo(CLANEntity_JOIN& window, int state) {
    C_menuN = state;
    window.SetMenuLayout(state);
}

// State 100: may the target join a clan now?
void CheckTarget() {
    // sizeof does not evaluate its operand, so a null inviteTarget does no harm here.
    char target[sizeof cldata.inviteTarget->smCharInfo.szName] = {};
    CopyClanText(target, TargetName());
    // ClanWebStep returns false until the answer is there. Main calls this again on the next pass,
    // and webResult is read only after a true.
    if (!ClanWebStep([&] { ClanAuthWorker.QueueCheckClanMemberName(cldata.gserver, target); })) return;
    switch (webResult) {
    case 1:
        // The invitation is remembered only when SendClanInvite returns non-zero; without that
        // record TakeClanInvitationAnswer refuses the target's answer.
        if (SendClanInvite(1, cldata.inviteTarget)) RememberClanInvitation(cldata.inviteTarget);
        C_menuN = STATE_INVITE_SENT;
        C_menuN2 = 0;
        menuOpen = 1;
        menuSubKind = 0;
        mainBoxCapture = 1;
        return;
    case 0: {
        const ClanText& record = ClanTexts[CLAN_TEXT_CLAN_IS_4_DAY_CHECK_MSG];
        char text[CLAN_TEXT_SIZE];
        // The record's text is the format and takes the target's name.
        std::snprintf(text, sizeof text, record.text, target);
        ShowClanReport(text, record.x, record.y);
        return;
    }
    default: {
        const ClanText& error = ClanTexts[CLAN_TEXT_ERROR_MSG];
        ShowClanReport(RECENT_LEAVE_ERROR, error.x, error.y);
        return;
    }
    }
}

// State 60: an invitation arrived; does the player have a clan?
void CheckInvited(CLANEntity_JOIN& window) {
    if (!ClanWebStep([] { ClanAuthWorker.QueueIsClanMember(cldata.szID, cldata.gserver, cldata.ChaName); }))
        return;
    switch (webResult) {
    case 0:
    case 3:
    case 4:
    case 105:
        // Results 0, 3 and 4 are those for which the main menu's Membership sets CLAN_POS_NONE, so
        // the question can be asked. Results 1, 2 and 5 give a clan position there and lead to
        // STATE_ALREADY_IN_CLAN here.
        GoTo(window, STATE_QUESTION);
        C_menuN2 = 0;
        return;
    case 1:
    case 2:
    case 5:
    case 100:
    case 101:
    case 103:
    case 104:
        GoTo(window, STATE_ALREADY_IN_CLAN);
        menuSubKind = webResult == 100 ? 100 : 101;
        C_menuN2 = 0;
        return;
    case 1004:
        ShowClanErrorBox(&window, 55);
        return;
    default:
        ShowClanErrorBox(&window, 56);
        C_menuN2 = 0;
        return;
    }
}

// Any click value other than YES or CANCEL leaves the question on screen.
void Question(CLANEntity_JOIN& window) {
    const int click = CLANEntity::TakeButtonClick();
    if (click == YES) {
        // The text is kept in the window because Draw shows it on later passes, in
        // STATE_JOIN_MESSAGE.
        std::snprintf(window.joinText, sizeof window.joinText, ClanTexts[CLAN_TEXT_CLAN_JOIN_MSG].text,
                      cldata.inviteClanName, cldata.inviterName, cldata.ChaName);
        // Runs before GoTo, since SetMenuLayout takes the text position from this same record.
        LayoutClanText(ClanTexts[CLAN_TEXT_CLAN_JOIN_MSG]);
        GoTo(window, STATE_JOIN_MESSAGE);
        window.accepted = 1;
        SendClanInviteAccept();
    } else if (click == CANCEL) {
        window.accepted = 0;
        C_menuN = CLAN_STATE_CLOSE;
    }
}

// State 63: the inviter registers the character that accepted.
void Register(CLANEntity_JOIN& window) {
    const bool done = ClanWebStep([] {
        ClanAuthWorker.QueueJoinClanMember(
            cldata.szID, cldata.gserver, cldata.ChaName, cldata.name, cldata.joinChaName, cldata.joinUserId,
            PlayerInfo ? PlayerInfo->level : 0, cldata.joinChaClass, cldata.joinChaLevel, cldata.chipFlag);
    });
    if (!done) return;
    // 54 stands for every result without a case of its own. Results 1, 4 and 1004 return inside
    // the switch, so only the others reach the shared error box at the end.
    int error = 54;
    switch (webResult) {
    case 1:
        GoTo(window, STATE_REGISTERED);
        // The member is added only after the service has answered 1.
        AddClanMember();
        C_menuN2 = 0;
        return;
    case 4:
        GoTo(window, STATE_CLAN_FULL);
        C_menuN2 = 0;
        return;
    case 1004:
        ShowClanErrorBox(&window, 53);
        return;
    case 0:
        error = 64;
        break;
    case 2:
        error = 49;
        break;
    case 3:
        error = 50;
        break;
    case 100:
        error = 52;
        break;
    default:
        break;
    }
    ShowClanErrorBox(&window, error);
    C_menuN2 = 0;
}

// State 65: the success message, placed as the error text would be, and the members told.
void Registered(CLANEntity_JOIN& window) {
    // The shared error record is borrowed to place another text: its own text is saved, the
    // success text is laid out in it and the saved text is put back. Without the last step later
    // error boxes would show the success message.
    ClanText& error = ClanTexts[CLAN_TEXT_ERROR_MSG];
    std::snprintf(window.resultText, sizeof window.resultText, ClanTexts[CLAN_TEXT_CLAN_JOINSUCESSS_MSG].text,
                  cldata.joinChaName);
    CopyClanText(window.savedErrorText, error.text);
    CopyClanText(error.text, window.resultText);
    LayoutClanText(error);
    // Shows resultText, a member of the window, so the string outlives this call and the restoring
    // of the record.
    ShowClanReport(window.resultText, error.x, error.y);
    CopyClanText(error.text, window.savedErrorText);
    SendClanMemberNotice();
}

} // namespace

// A null target returns 0 and leaves an earlier invitation pending.
int RememberClanInvitation(const smUNIT* target) {
    if (!target) return 0;
    ClanPendingInvite.pending = 1;
    ClanPendingInvite.targetId = static_cast<int>(target->serverId);
    CopyClanText(ClanPendingInvite.name, target->smCharInfo.szName, sizeof target->smCharInfo.szName);
    ClanPendingInvite.sentAt = GameClock;
    return 1;
}

// Matches an answer to the pending invitation and uses it up, so a second answer from the same
// character returns 0. An answer from another sender leaves the invitation waiting.
int TakeClanInvitationAnswer(int senderId, char* name, size_t size) {
    sCLAN_PENDING_INVITE& invite = ClanPendingInvite;
    if (!invite.pending) return 0;
    // An age of exactly CLAN_INVITE_ANSWER_MS still counts; one millisecond more drops the
    // invitation, whoever answered.
    if (GameClock - invite.sentAt > CLAN_INVITE_ANSWER_MS) {
        invite = sCLAN_PENDING_INVITE{};
        return 0;
    }
    // Sender 0 is refused by itself, as it would otherwise match an invitation stored with
    // targetId 0.
    if (senderId == 0 || senderId != invite.targetId) return 0;
    // The name must be copied out before the record is cleared on the next line.
    CopyClanText(name, size, invite.name);
    invite = sCLAN_PENDING_INVITE{};
    return 1;
}

int CLANEntity_JOIN::Clear() {
    return 1;
}

int CLANEntity_JOIN::Activate(int flag) {
    ready = flag;
    joinText[0] = 0;
    return 1;
}

// Serves one state per call. The sent invitation and the "already in a clan" state have nothing to
// show, so they close the dialog on the pass after they are set.
int CLANEntity_JOIN::Main() {
    switch (C_menuN) {
    case CLAN_STATE_INVITE:
        CheckTarget();
        break;
    case STATE_INVITE_SENT:
    case STATE_ALREADY_IN_CLAN:
        C_menuN = CLAN_STATE_CLOSE;
        break;
    case CLAN_STATE_JOIN_QUESTION:
        CheckInvited(*this);
        break;
    case STATE_QUESTION:
        Question(*this);
        break;
    case STATE_JOIN_MESSAGE:
    case STATE_CLAN_FULL:
        if (TakeButtonClick() == OK) {
            C_menuN = CLAN_STATE_CLOSE;
            C_menuN2 = -1;
        }
        break;
    case CLAN_STATE_REGISTER_MEMBER:
        Register(*this);
        break;
    case STATE_REGISTERED:
        Registered(*this);
        break;
    default:
        break;
    }
    return 1;
}

// Draws only the three states that have buttons; their rectangles must have been set by
// SetMenuLayout for the same state.
int CLANEntity_JOIN::Draw() {
    switch (C_menuN) {
    case STATE_QUESTION: {
        DrawPlateButton(YES, YES_PLATE, CLAN_IMG_YES, CLAN_IMG_YES_LIT);
        DrawPlateButton(CANCEL, CANCEL_PLATE, CLAN_IMG_CANCEL, CLAN_IMG_CANCEL_LIT);
        char text[CLAN_TEXT_SIZE];
        std::snprintf(text, sizeof text, ClanTexts[CLAN_TEXT_JOIN].text, cldata.inviteClanName,
                      cldata.inviterName);
        DrawClanText(text, hitRects[TEXT].left, hitRects[TEXT].top, CLAN_TEXT_PLAIN);
        return 1;
    }
    case STATE_JOIN_MESSAGE:
    case STATE_CLAN_FULL:
        DrawPlateButton(OK, OK_PLATE, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
        // The two states share one layout: joinText was filled by Question, the other text comes
        // straight from its record.
        DrawClanText(C_menuN == STATE_JOIN_MESSAGE ? joinText : ClanTexts[CLAN_TEXT_CLAN_WON_OVER].text,
                     hitRects[OK_TEXT].left, hitRects[OK_TEXT].top, CLAN_TEXT_PLAIN);
        return 1;
    default:
        return 1;
    }
}

// Rectangles are screen positions, fixed when the state is entered. With the box at (100, 50), YES
// covers x 178 to 210 and y 275 to 291.
int CLANEntity_JOIN::SetMenuLayout(int state) {
    const int x0 = boxX, y0 = boxY;
    switch (state) {
    case STATE_QUESTION: {
        const ClanText& join = ClanTexts[CLAN_TEXT_JOIN];
        hitRects[YES] = {x0 + 78, y0 + 225, x0 + 110, y0 + 241};
        hitRects[CANCEL] = {x0 + 148, y0 + 225, x0 + 180, y0 + 241};
        hitRects[2] = {x0 + 150, y0 + 150, x0 + 182, y0 + 166};
        hitRects[TEXT] = {x0 + join.x, y0 + join.y, x0 + join.x + 280, y0 + join.y + 250};
        hitRects[YES_PLATE] = {x0 + 69, y0 + 221, x0 + 133, y0 + 237};
        hitRects[CANCEL_PLATE] = {x0 + 139, y0 + 221, x0 + 203, y0 + 237};
        hitCount = 5;
        return 1;
    }
    case STATE_JOIN_MESSAGE:
    case STATE_CLAN_FULL: {
        const ClanText& text =
            ClanTexts[state == STATE_JOIN_MESSAGE ? CLAN_TEXT_CLAN_JOIN_MSG : CLAN_TEXT_CLAN_WON_OVER];
        hitRects[OK] = {x0 + 113, y0 + 226, x0 + 145, y0 + 242};
        // An empty rectangle is enough here, because Draw reads only its left and top.
        hitRects[OK_TEXT] = {x0 + text.x, y0 + text.y, x0 + text.x, y0 + text.y};
        hitRects[OK_PLATE] = {x0 + 104, y0 + 222, x0 + 168, y0 + 238};
        hitCount = 3;
        return 1;
    }
    default:
        return 1;
    }
}
