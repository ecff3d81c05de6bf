// The clan creation window: a player without a clan founds one. The clan name is typed into the
// game's chat edit control, which the window borrows while the name is entered.
#include "base/input_state.h"
#include "base/shell_state.h"
#include "base/string_utils.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_input.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_text_draw.h"
#include "clan/clan_text_helpers.h"
#include "clan/clan_texts.h"
#include "clan/clan_web_step.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "win32.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Values of C_menuN this window serves. The usual path is 10, 68, 1, 2, 3, 4, 5, 1014, 1015, 7;
// the others are refusals on the way.
constexpr int STATE_ASK = 1;
constexpr int STATE_COST = 2;
constexpr int STATE_NAME = 3;
constexpr int STATE_NAME_FREE = 4;
constexpr int STATE_CONFIRM = 5;
constexpr int STATE_NAME_TAKEN = 6;
constexpr int STATE_FINISHED = 7;
constexpr int STATE_NO_NAME = 9;
constexpr int STATE_START = 10;
constexpr int STATE_CHIEF_CHECK = 68;
constexpr int STATE_READ_CLAN = 1014;
constexpr int STATE_READ_MARK = 1015;
constexpr int STATE_CHIEF_ELSEWHERE = 1016;
constexpr int STATE_NO_MONEY = 1017;
constexpr int STATE_NO_ABILITY = 1028;

// A clan is founded from this ability value on.
constexpr int CLAN_MAKE_ABILITY = 10000;
// The explanation a new clan is created with.
constexpr char NO_EXPLANATION[] = "설명없음.";
// The edit control's text as the window reads it.
constexpr int NAME_READ_SIZE = 64;
// The name field holds the name's bytes and its terminator: the edit control takes no more. The
// control counts bytes and a letter may take several, so the twelve characters a name may have
// are counted by the name filter instead.
constexpr int NAME_BYTES = static_cast<int>(sizeof cldata.name) - 1;

// The two-button rows, the one-button rows, the texts.
constexpr int FIRST = 0, SECOND = 1, TEXT_2 = 2, PLATE_3 = 3, PLATE_4 = 4;
// OK is the same index as FIRST. The cancel button of the confirmation is 3, because 1 and 2 are
// taken by the text and the OK plate; Confirm therefore compares with CANCEL_3 and not with
// SECOND.
constexpr int OK = 0, TEXT_1 = 1, PLATE_2 = 2, CANCEL_3 = 3;

// Turns positions inside the dialog into screen positions. With the box at (100, 50), Box(78, 225,
// 110, 241) gives 178, 275, 210, 291. The result is fixed at layout time, so moving the box needs
// a new layout.
ClanRect Box(int x, int y, int right, int bottom) {
    return {boxX + x, boxY + y, boxX + right, boxY + bottom};
}
// A rectangle without area, for texts of which Draw needs only the left and top.
ClanRect Point(int x, int y) {
    return {boxX + x, boxY + y, boxX + x, boxY + y};
}
// The position comes from the text's record; the size is the caller's.
ClanRect TextBox(const ClanText& text, int width, int height) {
    return Box(text.x, text.y, text.x + width, text.y + height);
}

// Laying out STATE_NAME also takes hold of the chat edit control, so every way into the name entry
// must pass through here. C_menuN2 is not touched: callers set it where the next state needs a
// certain step.
void GoTo(CLANEntity_make& window, int state) {
    C_menuN = state;
    window.SetMenuLayout(state);
}

// Resets the step as well, so a finished request's step is not carried into the next state.
void ErrorBox(CLANEntity_make& window, int number) {
    ShowClanErrorBox(&window, number);
    C_menuN2 = 0;
}

void CancelBox() {
    const ClanText& cancel = ClanTexts[CLAN_TEXT_CANCEL_MAKE_CLAN];
    ShowClanReport(cancel.text, cancel.x, cancel.y);
}

// A step of -1 is neither of the values a web step queues on, so closing starts no request.
void CloseDialog() {
    C_menuN = CLAN_STATE_CLOSE;
    C_menuN2 = -1;
}

// Accepts ASCII letters and digits only, whatever the locale. Bytes from 0x80 up are handled by
// ClanNameLength before it asks here.
bool IsNameByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// States 68, 3 and 5 queue when C_menuN2 is 1 and wait with 2.
constexpr int QUEUE_ON_ONE = 1;

// Asks whether this account already leads a clan. STATE_START has set the step to 1, so the
// request goes out on the first pass through here.
void ChiefCheck(CLANEntity_make& window) {
    if (!ClanWebStep([] { ClanAuthWorker.QueueIsCheckClanJang(cldata.szID, cldata.gserver); }, QUEUE_ON_ONE))
        return;
    switch (webResult) {
    case 0:
        GoTo(window, STATE_ASK);
        // Nothing of a former clan may remain in the record, since the steps that follow fill in
        // and read these same fields.
        cldata.myPos = CLAN_POS_NONE;
        cldata.name[0] = 0;
        cldata.note[0] = 0;
        cldata.clanZang[0] = 0;
        cldata.markNumText[0] = 0;
        cldata.markNum = 0;
        cldata.PFlag[0] = cldata.PFlag[1] = 0;
        return;
    case 1:
        GoTo(window, STATE_CHIEF_ELSEWHERE);
        return;
    case 100:
        ErrorBox(window, 1);
        return;
    case 1004:
        ErrorBox(window, 0);
        return;
    default:
        ErrorBox(window, 2);
        return;
    }
}

void Ask(CLANEntity_make& window) {
    const int click = CLANEntity::TakeButtonClick();
    if (click == FIRST) {
        // The cost may use up the money exactly: with a cost of 1000, 1000 passes and 999 gives -1
        // and STATE_NO_MONEY. The ability is looked at only after the money; 10000 passes and 9999
        // does not.
        if (cldata.money - creationCost < 0)
            GoTo(window, STATE_NO_MONEY);
        else if (cldata.ability < CLAN_MAKE_ABILITY)
            GoTo(window, STATE_NO_ABILITY);
        else
            GoTo(window, STATE_COST);
    } else if (click == SECOND) {
        CancelBox();
    }
}

void Cost(CLANEntity_make& window) {
    const int click = CLANEntity::TakeButtonClick();
    if (click == OK) {
        GoTo(window, STATE_NAME);
        // An Enter pressed earlier would otherwise confirm the name at once. The step -1 keeps
        // NameCheck from asking until Name sets it to 1.
        clanNameConfirm = 0;
        C_menuN2 = -1;
    } else if (click == SECOND) {
        CancelBox();
    }
}

// Returns true while the state goes on to its button.
bool NameCheck(CLANEntity_make& window) {
    // True means there is no verdict, either because nothing was asked or because the answer is
    // still out; Name then goes on to look at its button. Each answer returns false, as the state
    // has changed by then.
    if (!ClanWebStep([] { ClanAuthWorker.QueueIsCheckClanName(cldata.name, cldata.gserver); }, QUEUE_ON_ONE))
        return true;
    switch (webResult) {
    case 0:
        // The step must leave 1 and 2 here: STATE_CONFIRM queues the creation on 1, and it has to
        // wait for its own OK.
        C_menuN2 = 0;
        GoTo(window, STATE_NAME_FREE);
        return false;
    case 1:
        C_menuN2 = 0;
        GoTo(window, STATE_NAME_TAKEN);
        return false;
    case 100:
        ErrorBox(window, 3);
        return false;
    case 1004:
        ErrorBox(window, 4);
        return false;
    default:
        ErrorBox(window, 5);
        return false;
    }
}

// An answered check ends the call at once, so a click is not applied to the state that was just
// entered.
void Name(CLANEntity_make& window) {
    if (!NameCheck(window)) return;
    // A confirmation while the check is out asks again; only the latest check's answer is awaited.
    const int click = CLANEntity::TakeButtonClick();
    // Enter and the OK button count alike. The flag is cleared on every pass that gets here, so
    // one press confirms once.
    const bool confirmed = clanNameConfirm || click == OK;
    clanNameConfirm = 0;
    if (!confirmed) return;
    // The control goes back before the check. Draw then stops reading it, and cldata.name keeps
    // the confirmed name while the service is asked.
    window.ReleaseChatEdit();
    // Step 1 makes NameCheck queue its request on the next pass. An empty name never reaches the
    // service.
    if (cldata.name[0])
        C_menuN2 = 1;
    else
        GoTo(window, STATE_NO_NAME);
}

// Creates the clan once OK is pressed, then leads on to reading it back from the service.
void Confirm(CLANEntity_make& window) {
    // Mend: the buttons count only while no creation is asked for; a second OK queued a second
    // creation of the same clan over the first.
    if (C_menuN2 != 1 && C_menuN2 != 2) {
        const int click = CLANEntity::TakeButtonClick();
        if (click == OK) {
            // ClanWebStep below sees the 1 in this same pass, so the request needs no further call
            // to start.
            C_menuN2 = 1;
        } else if (click == CANCEL_3) {
            CancelBox();
            return;
        }
    }
    // Before OK the step is neither 1 nor 2, so this returns false and the confirmation stays
    // open. Without PlayerInfo, class and level are sent as 0.
    const bool done = ClanWebStep(
        [] {
            ClanAuthWorker.make_Clan(cldata.szID, cldata.gserver, cldata.ChaName, cldata.name, NO_EXPLANATION,
                                     PlayerInfo ? PlayerInfo->classCode : 0,
                                     PlayerInfo ? PlayerInfo->level : 0);
        },
        QUEUE_ON_ONE);
    if (!done) return;
    switch (webResult) {
    case 1:
        // ReadClan uses ClanWebStep without QUEUE_ON_ONE, so it needs step 0 to send its request.
        C_menuN2 = 0;
        cldata.myPos = CLAN_POS_CHIEF;
        GoTo(window, STATE_READ_CLAN);
        // The server keeps the gold itself: this is the client's own count of it.
        SpendMoney(creationCost, 0);
        return;
    case 2:
    case 3:
        // For these two results the player may try another name. backToName is noticed by Main
        // when the message box closes, and Main then opens the name entry instead of letting the
        // dialog end.
        ErrorBox(window, webResult == 2 ? 7 : 8);
        window.backToName = 1;
        return;
    case 0:
        ErrorBox(window, 6);
        return;
    case 100:
        ErrorBox(window, 9);
        return;
    case 1004:
        ErrorBox(window, 10);
        return;
    default:
        ErrorBox(window, 11);
        return;
    }
}

// Reads the new clan back, so that the record holds the service's data and not only what was
// typed.
void ReadClan(CLANEntity_make& window) {
    if (!ClanWebStep([] { ClanAuthWorker.QueueIsClanMember(cldata.szID, cldata.gserver, cldata.ChaName); }))
        return;
    switch (webResult) {
    // The expected answer after a creation: the player is the chief. The record is filled and the
    // mark number saved before the voice chat is told, as the report takes name and number from
    // cldata; step 0 lets ReadMark begin its request.
    case 2:
        ParseClanData(&window, webReply);
        SaveClanMarkRecord();
        C_menuN2 = 0;
        cldata.myPos = CLAN_POS_CHIEF;
        GoTo(window, STATE_READ_MARK);
        ReportClanToVoiceChat(cldata.name, cldata.markNum);
        return;
    case 1:
        ParseClanData(&window, webReply);
        cldata.myPos = CLAN_POS_MEMBER;
        C_menuN2 = 0;
        ReportClanToVoiceChat(cldata.name, cldata.markNum);
        return;
    case 3:
        ParseClanNameFlags(&window, webReply);
        cldata.myPos = CLAN_POS_NONE;
        C_menuN = CLAN_STATE_CLOSE;
        // No name and number 0 report that the player has no clan.
        ReportClanToVoiceChat(nullptr, 0);
        return;
    case 0:
        cldata.myPos = CLAN_POS_NONE;
        CloseDialog();
        return;
    // The position is set to unknown and not to none, because these results do not tell whether
    // the player has a clan.
    case 100:
    case 1004:
        cldata.myPos = CLAN_POS_UNKNOWN;
        GoTo(window, CLAN_STATE_CLOSE);
        return;
    default:
        cldata.myPos = CLAN_POS_UNKNOWN;
        C_menuN = CLAN_STATE_CLOSE;
        C_menuN2 = 0;
        return;
    }
}

void ReadMark(CLANEntity_make& window) {
    if (!ClanWebStep([] { ClanAuthWorker.QueueReadClanImage(cldata.name, cldata.markNumText); })) return;
    switch (webResult) {
    case 1:
        // The textures are loaded from the files on disk, so this has to wait for the download's
        // answer.
        ReloadClanMarkImages(cldata.markImage, cldata.markImage16);
        GoTo(window, STATE_FINISHED);
        C_menuN2 = -1;
        return;
    case 2:
        ShowClanErrorBox(&window, 65);
        return;
    case 1004:
        ShowClanErrorBox(&window, 66);
        return;
    default:
        CloseDialog();
        return;
    }
}

} // namespace

// Returns how many bytes from the start of text make an acceptable name: at most CLAN_NAME_CHARS
// characters and at most limit bytes, ending at the first character that is not allowed. "ab-c"
// gives 2, since the hyphen stops the count. Null gives 0.
size_t ClanNameLength(const char* text, size_t limit) {
    if (!text) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + std::strlen(text);
    size_t used = 0;
    for (int chars = 0; chars < CLAN_NAME_CHARS && p + used < end; ++chars) {
        int length = 1;
        // Bytes from 0x80 up begin a multi-byte letter, which counts as one character however many
        // bytes it takes.
        if (p[used] >= 0x80)
            length = Utf8SequenceLength(p + used, end);
        else if (!IsNameByte(p[used]))
            length = 0;
        // The whole letter must fit. With a limit of 5, two letters of three bytes each give 3, so
        // a name is not cut inside a letter.
        if (length == 0 || used + static_cast<size_t>(length) > limit) break;
        used += static_cast<size_t>(length);
    }
    return used;
}

int IsChatSendBlocked() {
    return ClanMakeWindow.holdsChatEdit ? 1 : 0;
}

int CLANEntity_make::Clear() {
    return 1;
}

// Gives the control back first, so that switching the window on or off during a name entry does
// not leave the chat without it.
int CLANEntity_make::Activate(int flag) {
    ReleaseChatEdit();
    ready = flag;
    makeText[0] = 0;
    backToName = 0;
    return 1;
}

// Does nothing when the control is already held. A second run would store the name's limit as
// oldLimit, and the chat would keep that short limit afterwards.
void CLANEntity_make::HoldChatEdit() {
    if (holdsChatEdit || !ChatEdit) return;
    // Each name entry starts empty, also when the player returns after a refused name.
    cldata.name[0] = 0;
    ActiveChatEdit = ChatEdit;
    SetWindowTextA(ChatEdit, "");
    // The old limit must be read before the new one is set; ReleaseChatEdit puts it back.
    oldLimit = static_cast<int>(SendMessageA(ChatEdit, EM_GETLIMITTEXT, 0, 0));
    SendMessageA(ChatEdit, EM_LIMITTEXT, NAME_BYTES, 0);
    holdsChatEdit = 1;
}

// The counterpart of HoldChatEdit. It returns at once when nothing is held, so Activate, Name and
// Main can call it without asking first.
void CLANEntity_make::ReleaseChatEdit() {
    if (!holdsChatEdit) return;
    holdsChatEdit = 0;
    if (ChatEdit) SendMessageA(ChatEdit, EM_LIMITTEXT, static_cast<WPARAM>(oldLimit), 0);
    ActiveChatEdit = nullptr;
    SetImeOpen(0);
}

// Cuts the typed text back to what ClanNameLength accepts. Everything after the first refused
// character goes too, so "ab c" becomes "ab".
void CLANEntity_make::FilterName() {
    if (!holdsChatEdit || !ChatEdit) return;
    char text[NAME_READ_SIZE] = {};
    GetWindowTextA(ChatEdit, text, sizeof text);
    const size_t length = std::strlen(text);
    const size_t kept = ClanNameLength(text, NAME_BYTES);
    // Draw calls this on every frame of the name entry. Text that is already fine must not be
    // written back, as setting it would move the caret each time.
    if (kept == length) return;
    text[kept] = 0;
    SetWindowTextA(ChatEdit, text);
    // Setting a window's text puts the caret at the start, so it is moved behind the last kept
    // byte for typing to go on.
    SendMessageA(ChatEdit, EM_SETSEL, kept, static_cast<LPARAM>(kept));
}

// Two checks come before the state is served: the chat control is given back once the name entry
// is over, and a refused name is led back to it. While ready is 0 neither happens.
int CLANEntity_make::Main() {
    if (!ready) return 1;
    // The control goes back whatever ended the name entry.
    if (holdsChatEdit && C_menuN != STATE_NAME) ReleaseChatEdit();
    // The closing of the message box shows here as CLAN_STATE_CLOSE, which is replaced before the
    // dialog ends. The step is set to -1 so that the name is not checked until it is confirmed
    // again.
    if (backToName && C_menuN == CLAN_STATE_CLOSE) {
        // The message box of a refused name was closed: the name is asked again.
        backToName = 0;
        GoTo(*this, STATE_NAME);
        C_menuN2 = -1;
        return 1;
    }
    // The wish to return lasts only while the message box is up; any other state drops it, so a
    // later close is a real close.
    if (C_menuN != CLAN_STATE_REPORT) backToName = 0;
    switch (C_menuN) {
    case STATE_START:
        GoTo(*this, STATE_CHIEF_CHECK);
        // STATE_CHIEF_CHECK queues on 1, so this starts its request.
        C_menuN2 = 1;
        break;
    case STATE_CHIEF_CHECK:
        ChiefCheck(*this);
        break;
    case STATE_ASK:
        Ask(*this);
        break;
    case STATE_COST:
        Cost(*this);
        break;
    case STATE_NAME:
        Name(*this);
        break;
    case STATE_NAME_TAKEN:
    case STATE_NO_NAME:
        // Going back through GoTo takes the chat control again and empties the name.
        if (TakeButtonClick() == OK) GoTo(*this, STATE_NAME);
        break;
    case STATE_NAME_FREE:
        if (TakeButtonClick() == OK) GoTo(*this, STATE_CONFIRM);
        break;
    case STATE_CONFIRM:
        Confirm(*this);
        break;
    case STATE_READ_CLAN:
        ReadClan(*this);
        break;
    case STATE_READ_MARK:
        ReadMark(*this);
        break;
    case STATE_FINISHED:
    case STATE_CHIEF_ELSEWHERE:
    case STATE_NO_MONEY:
    case STATE_NO_ABILITY:
        if (TakeButtonClick() == OK) CloseDialog();
        break;
    default:
        break;
    }
    return 1;
}

// Besides drawing, STATE_NAME copies the typed text into cldata.name. Name works on that copy, so
// the name entry depends on Draw being called.
int CLANEntity_make::Draw() {
    const auto text = [](const char* shown, int rect) {
        DrawClanText(shown, hitRects[rect].left, hitRects[rect].top, CLAN_TEXT_PLAIN);
    };
    char formatted[CLAN_TEXT_SIZE];
    switch (C_menuN) {
    case STATE_ASK:
        DrawPlateButton(FIRST, PLATE_3, CLAN_IMG_YES, CLAN_IMG_YES_LIT);
        DrawPlateButton(SECOND, PLATE_4, CLAN_IMG_NO, CLAN_IMG_NO_LIT);
        text(ClanTexts[CLAN_TEXT_MSG1].text, TEXT_2);
        return 1;
    case STATE_COST:
        DrawPlateButton(FIRST, PLATE_3, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
        DrawPlateButton(SECOND, PLATE_4, CLAN_IMG_CANCEL, CLAN_IMG_CANCEL_LIT);
        std::snprintf(formatted, sizeof formatted, ClanTexts[CLAN_TEXT_MSG2].text, creationCost);
        text(formatted, TEXT_2);
        return 1;
    case STATE_NAME: {
        // Enter ends a chat line and so empties the control before the next step confirms the
        // name: until that step the name stays as it was typed.
        if (holdsChatEdit && !clanNameConfirm) {
            // Filtering comes before the read, so the name that is shown and later sent is the
            // cleaned one.
            FilterName();
            char typed[NAME_READ_SIZE] = {};
            GetWindowTextA(ChatEdit, typed, sizeof typed);
            // The length is measured again on the text just read, which keeps the copy within
            // NAME_BYTES even if the control holds more.
            CopyClanText(cldata.name, typed, ClanNameLength(typed, NAME_BYTES));
        }
        DrawImage(images[CLAN_IMG_BUTTON_PLATE], hitRects[PLATE_4].left, hitRects[PLATE_4].top,
                  CLAN_PLATE_WIDTH, CLAN_PLATE_HEIGHT);
        DrawPlateButton(OK, PLATE_3, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
        text(ClanTexts[CLAN_TEXT_MSG3].text, TEXT_2);
        // In this state PLATE_4 marks the name field, not the plate of a second button.
        const ClanRect& field = hitRects[PLATE_4];
        DrawImage(images[CLAN_IMG_CLAN_NAME], field.left, field.top, 100, 20);
        DrawClanText(cldata.name, field.left + 1, field.top + 4, CLAN_TEXT_CARET);
        return 1;
    }
    case STATE_NAME_FREE:
    case STATE_NAME_TAKEN:
    case STATE_FINISHED:
    case STATE_NO_NAME:
    case STATE_CHIEF_ELSEWHERE:
    case STATE_NO_ABILITY: {
        DrawPlateButton(OK, PLATE_2, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
        // STATE_NAME_FREE has no line of its own below; it keeps this first value.
        int key = CLAN_TEXT_MSG4;
        if (C_menuN == STATE_NAME_TAKEN) key = CLAN_TEXT_CLAN_NAME_ERROR;
        if (C_menuN == STATE_FINISHED) key = CLAN_TEXT_CLAN_MAKE_FINISH_MSG;
        if (C_menuN == STATE_NO_NAME) key = CLAN_TEXT_NO_NAME;
        if (C_menuN == STATE_CHIEF_ELSEWHERE) key = CLAN_TEXT_IS_CHECK_CLAN_JANG_ERROR_MSG;
        if (C_menuN == STATE_NO_ABILITY) key = CLAN_TEXT_ABILITY_ERROR_MSG;
        text(ClanTexts[key].text, TEXT_1);
        return 1;
    }
    // The confirmation shows cldata.name, the same string that Confirm sends.
    case STATE_CONFIRM:
        DrawPlateButton(OK, PLATE_2, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
        DrawPlateButton(CANCEL_3, PLATE_4, CLAN_IMG_CANCEL, CLAN_IMG_CANCEL_LIT);
        std::snprintf(formatted, sizeof formatted, ClanTexts[CLAN_TEXT_MSG5].text, cldata.name);
        text(formatted, TEXT_1);
        return 1;
    case STATE_NO_MONEY:
        DrawPlateButton(OK, PLATE_2, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
        std::snprintf(formatted, sizeof formatted, ClanTexts[CLAN_TEXT_MONEY_ERROR_MSG].text, creationCost);
        text(formatted, TEXT_1);
        return 1;
    case STATE_CHIEF_CHECK:
        text(ClanTexts[CLAN_TEXT_LOADING].text, 0);
        return 1;
    case STATE_READ_CLAN:
    case STATE_READ_MARK:
        text(ClanTexts[CLAN_TEXT_CLAN_MAKEDOWNINFO].text, 0);
        return 1;
    default:
        return 1;
    }
}

// Fills the rectangles that Draw and the button clicks use for a state. Indices have different
// meanings from state to state, so the layout must belong to the state in C_menuN; GoTo keeps the
// two together.
int CLANEntity_make::SetMenuLayout(int state) {
    switch (state) {
    case STATE_ASK:
    case STATE_COST:
        hitRects[FIRST] = Box(78, 225, 110, 241);
        hitRects[SECOND] = Box(148, 225, 180, 241);
        hitRects[TEXT_2] = TextBox(ClanTexts[state == STATE_ASK ? CLAN_TEXT_MSG1 : CLAN_TEXT_MSG2], 280, 250);
        hitRects[PLATE_3] = Box(69, 221, 137, 248);
        hitRects[PLATE_4] = Box(139, 221, 207, 248);
        // Counts the two buttons, indices 0 and 1; the text and plate rectangles after them serve
        // only for drawing.
        hitCount = 2;
        break;
    case STATE_NAME:
        // Does nothing if the control is still held, so laying out the same state again does not
        // wipe a half-typed name.
        HoldChatEdit();
        hitRects[OK] = Box(113, 226, 145, 242);
        hitRects[TEXT_2] = Box(60, 40, 250, 220);
        hitRects[PLATE_3] = Box(104, 222, 172, 249);
        hitRects[PLATE_4] = Box(78, 70, 146, 97);
        hitCount = 2;
        break;
    case STATE_NAME_FREE:
        hitRects[OK] = Box(113, 226, 145, 242);
        hitRects[TEXT_1] = TextBox(ClanTexts[CLAN_TEXT_MSG4], 190, 180);
        hitRects[PLATE_2] = Box(104, 222, 172, 249);
        hitCount = 1;
        break;
    case STATE_CONFIRM:
        hitRects[OK] = Box(78, 225, 110, 241);
        hitRects[TEXT_1] = TextBox(ClanTexts[CLAN_TEXT_MSG5], 260, 180);
        hitRects[PLATE_2] = Box(69, 221, 137, 248);
        hitRects[CANCEL_3] = Box(148, 225, 180, 241);
        hitRects[PLATE_4] = Box(139, 221, 207, 248);
        // The cancel button has index 3, so the count has to reach past it; the 2 of the states
        // above would end before it.
        hitCount = 5;
        break;
    case STATE_NAME_TAKEN:
    case STATE_FINISHED:
    case STATE_NO_NAME: {
        const int key = state == STATE_NAME_TAKEN ? CLAN_TEXT_CLAN_NAME_ERROR
                        : state == STATE_FINISHED ? CLAN_TEXT_CLAN_MAKE_FINISH_MSG
                                                  : CLAN_TEXT_NO_NAME;
        hitRects[OK] = Box(113, 226, 145, 242);
        hitRects[TEXT_1] = Point(ClanTexts[key].x, ClanTexts[key].y);
        hitRects[PLATE_2] = Box(104, 222, 168, 238);
        hitCount = state == STATE_NO_NAME ? 1 : 3;
        break;
    }
    case STATE_CHIEF_ELSEWHERE:
    case STATE_NO_MONEY:
    case STATE_NO_ABILITY: {
        const ClanText& shown =
            ClanTexts[state == STATE_NO_MONEY ? CLAN_TEXT_MONEY_ERROR_MSG : CLAN_TEXT_ABILITY_ERROR_MSG];
        hitRects[OK] = Box(113, 226, 177, 242);
        // This text has a fixed place, while the other two take theirs from their own records.
        hitRects[TEXT_1] = state == STATE_CHIEF_ELSEWHERE ? Point(18, 40) : Point(shown.x, shown.y);
        hitRects[PLATE_2] = Box(104, 222, 168, 238);
        hitCount = 3;
        break;
    }
    case STATE_CHIEF_CHECK:
        // The waiting states have no button. Draw reads rectangle 0 as the place of the text, so
        // only that one is set.
        hitRects[0] = Point(ClanTexts[CLAN_TEXT_LOADING].x, ClanTexts[CLAN_TEXT_LOADING].y);
        break;
    case STATE_READ_CLAN:
    case STATE_READ_MARK:
        hitRects[0] =
            Point(ClanTexts[CLAN_TEXT_CLAN_MAKEDOWNINFO].x, ClanTexts[CLAN_TEXT_CLAN_MAKEDOWNINFO].y);
        break;
    default:
        break;
    }
    return 1;
}
