// The clan notice board's state and behaviour: the replies of the clan web service, the buttons,
// the mark lookups and the reward withdrawal.
#include "clan/castle/notice_board.h"

#include "base/input_state.h"
#include "base/string_utils.h"
#include "clan/clan_mark_cache.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_services.h"
#include "clan/web/auth_worker.h"
#include "clan/web/clan_web_service.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "messages/skill_requests.h"
#include "sound/game_sound.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// Takes the board from a web reply to a click, on static state that the drawing code also reads.
// OnReply parses a reply first and changes the page only if something usable came out; the
// information page also opens the frame, while the ranking only swaps the values shown. While the
// frame is open, Main finds the hovered button and retries missing mark pictures, and LButtonDown
// acts on that stored hover and not on its own coordinates, so Main has to run before a click can
// count. The reply's code sets the state, and OnMoneyAnswer moves it to 6 once there is reward
// money to offer.
const sNOTICE_BUTTON NoticeBoardButtons[NOTICE_BUTTONS] = {
    {111, 393, 179, 416},
    {189, 393, 257, 416},
    {267, 393, 335, 416},
};

int32_t ClanNoticeBoard::state = 0;
int32_t ClanNoticeBoard::page = 0;
IDirect3DTexture9* ClanNoticeBoard::listMarks[NOTICE_BOARD_ROWS] = {};
IDirect3DTexture9* ClanNoticeBoard::bigMark = nullptr;
int32_t ClanNoticeBoard::bigMarkRetry = 0;
int32_t ClanNoticeBoard::bigMarkSlot = -1;
// -1 stands for a row without a mark, and RetryMarks skips such rows. Zero would count as a mark
// number to ask for, so these arrays cannot rely on default zeroes.
int32_t ClanNoticeBoard::listMarkCodes[NOTICE_BOARD_ROWS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t ClanNoticeBoard::listMarkSlots[NOTICE_BOARD_ROWS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t ClanNoticeBoard::listMarkRetry[NOTICE_BOARD_ROWS] = {};
int32_t ClanNoticeBoard::totalIncome = 0;
int32_t ClanNoticeBoard::tax = 0;
int32_t ClanNoticeBoard::totalMoney = 0;
int32_t ClanNoticeBoard::markNumber = 0;
std::vector<std::string> ClanNoticeBoard::listValues;
char ClanNoticeBoard::clanName[32] = {};
std::vector<std::string> ClanNoticeBoard::noteLines;
char ClanNoticeBoard::chiefName[24] = {};
int32_t ClanNoticeBoard::withdrawOpen = 0;
int32_t ClanNoticeBoard::requestPending = 0;
int32_t ClanNoticeBoard::rewardMoney = 0;
sNOTICE_FRAME ClanNoticeBoard::frame = {};

namespace {

constexpr int FRAME_X = 62, FRAME_Y = 78, FRAME_W = 319, FRAME_H = 348;
constexpr int AMOUNT_BOX_REWARD = 12;
constexpr int MESSAGE_NO_REWARD = 40;
// Byte widths for SplitTextByWidths. The closing 0 ends the list, so a note gives at most three
// lines and the rest of it is dropped.
constexpr int NoteWidths[] = {28, 22, 26, 0};

// A text into a fixed field, cut on a character boundary.
template <size_t N> void CopyField(char (&out)[N], const std::string& text) {
    // N - 1 keeps one byte for the closing zero: clanName takes up to 31 bytes of text, chiefName
    // up to 23.
    const size_t n = Utf8CutLength(text.c_str(), text.size(), N - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// Cuts at the first '=' only, so "CNote=a=b" gives the key "CNote" and the value "a=b". Without a
// '=' it returns false and leaves key and value as they were.
bool SplitKeyValue(const std::string& field, std::string& key, std::string& value) {
    const size_t eq = field.find('=');
    if (eq == std::string::npos) return false;
    key = field.substr(0, eq);
    value = field.substr(eq + 1);
    return true;
}

// Null means either no valid slot or a slot whose picture is not there yet. Callers store the
// null, and RetryMarks takes it as the sign to ask again.
IDirect3DTexture9* SmallMark(int slot) {
    return slot >= 0 && slot < CLAN_INFO_COUNT ? ClanInfo[slot].image16 : nullptr;
}

// Works from markNumber, so that must be set first. A null bigMark afterwards is what keeps
// RetryMarks calling this while page 1 is shown.
void LookUpBigMark() {
    ClanNoticeBoard::bigMarkSlot = GetClanMarkSlotLarge(ClanNoticeBoard::markNumber);
    const int slot = ClanNoticeBoard::bigMarkSlot;
    ClanNoticeBoard::bigMark = slot >= 0 && slot < CLAN_INFO_COUNT ? ClanInfo[slot].image32 : nullptr;
}

int QueuePage(int pageIndex) {
    return ClanAuthWorker.QueueSod2Info(cldata.szID, cldata.ChaName, cldata.gserver, pageIndex);
}

// The length of a UTF-8 sequence by its first byte (a stray continuation byte stands alone).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    // Lead bytes of 0xF8 and above fall through the first test and land here, where they count as
    // single bytes.
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Button numbers start at 1 so that 0 can mean none. The hover is cleared first on each run, so a
// button stays hovered only as long as the mouse is on it, and an open amount box leaves it at 0,
// which makes LButtonDown ignore clicks on the board.
void Hover() {
    sNOTICE_FRAME& f = ClanNoticeBoard::frame;
    f.hovered = 0;
    for (int b = 1; b <= f.buttonCount && b <= NOTICE_BUTTONS; ++b) {
        const sNOTICE_BUTTON& r = f.buttons[b - 1];
        if (!InsideStrict(MousePosX, MousePosY, r.x1, r.y1, r.x2, r.y2)) continue;
        if (ClanNoticeBoard::withdrawOpen) break;
        const int s = ClanNoticeBoard::state;
        // The withdraw button reacts only in states 3, 4 and 6, the same states in which
        // DrawInformation draws it. The two conditions must change together.
        if (ClanNoticeBoard::page == 1 && (b != 2 || s == 3 || s == 4 || s == 6)) f.hovered = b;
        if (ClanNoticeBoard::page == 2 && b == 2) f.hovered = 2;
    }
}

void RetryMarks() {
    if (ClanNoticeBoard::page == 1) {
        // The counter moves only while the picture is missing, so a lookup comes on every 210th
        // step of waiting and not on each one.
        if (!ClanNoticeBoard::bigMark && ++ClanNoticeBoard::bigMarkRetry >= NOTICE_MARK_RETRY_STEPS) {
            ClanNoticeBoard::bigMarkRetry = 0;
            LookUpBigMark();
        }
        return;
    }
    if (ClanNoticeBoard::page != 2) return;
    for (int r = 0; r < NOTICE_BOARD_ROWS; ++r) {
        // Mend: a row without a mark is not asked for. Its -1 took a cache slot and started a
        // download for a mark no clan has, again every 210 steps for each empty row, pushing the
        // marks of real clans out of the cache.
        if (ClanNoticeBoard::listMarks[r] || ClanNoticeBoard::listMarkCodes[r] < 0) continue;
        if (++ClanNoticeBoard::listMarkRetry[r] < NOTICE_MARK_RETRY_STEPS) continue;
        ClanNoticeBoard::listMarkRetry[r] = 0;
        ClanNoticeBoard::listMarkSlots[r] = GetClanMarkSlot(ClanNoticeBoard::listMarkCodes[r]);
        if (IDirect3DTexture9* mark = SmallMark(ClanNoticeBoard::listMarkSlots[r]))
            ClanNoticeBoard::listMarks[r] = mark;
    }
}

} // namespace

// Measures a line in bytes but adds whole characters, so a line may pass its width by up to three
// bytes: at width 28, a line of 27 bytes that takes a three-byte character is given with 30.
std::vector<std::string> SplitTextByWidths(const char* text, const int* widths) {
    std::vector<std::string> lines;
    if (!text || !widths || widths[0] <= 0) return lines;
    std::string line;
    int w = 0;
    for (size_t i = 0; text[i];) {
        if (text[i] == '|') {
            lines.push_back(line);
            return lines;
        }
        // One character is one sequence, never cut short by the end of the text.
        size_t n = SequenceLength(static_cast<unsigned char>(text[i]));
        // Looks for the closing zero inside the sequence. Setting n to k shortens the character to
        // the bytes present and ends the loop, so nothing past the zero is read.
        for (size_t k = 1; k < n; ++k)
            if (!text[i + k]) n = k;
        line.append(text + i, n);
        i += n;
        if (static_cast<int>(line.size()) >= widths[w]) {
            lines.push_back(line);
            line.clear();
            if (widths[++w] <= 0) return lines;
        }
    }
    // A line still short of its width is not given here; only a "|" gives it. A caller that wants
    // the last piece has to end the text with one.
    return lines;
}

std::vector<std::string> ClanNoticeBoard::ParseInfo(const char* reply, int length) {
    std::vector<std::string> fields;
    if (!reply || length <= 0) return fields;
    const std::string text(reply, StrNLength(reply, static_cast<size_t>(length)));
    // Reading text[0] is allowed on an empty string too: it gives a zero character, and the loop
    // below then does not run.
    size_t at = text[0] == '|' ? 1 : 0;
    while (at < text.size()) {
        size_t end = text.find('|', at);
        if (end == std::string::npos) end = text.size();
        // An overlong field stops the reading, but the fields found before it are still applied
        // below.
        if (end - at > static_cast<size_t>(NOTICE_FIELD_MAX)) break;
        if (end > at) fields.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::string key, value;
    for (const std::string& field : fields) {
        if (!SplitKeyValue(field, key, value)) continue;
        if (key == "Code") {
            // Other codes keep the current state. A value that is no number reads as 0 and so
            // gives state 1.
            switch (ReadNumber(value)) {
            case 1:
                state = 3;
                break;
            case 2:
            case 3:
                state = 2;
                break;
            case 4:
                state = 4;
                break;
            case 0:
            case 5:
            case 6:
                state = 1;
                break;
            default:
                break;
            }
        } else if (key == "CName") {
            CopyField(clanName, value);
        } else if (key == "CZang") {
            CopyField(chiefName, value);
        } else if (key == "CNote") {
            // The fields were cut at "|", so the value holds none. The one added here makes the
            // splitter give the last, unfinished line: a note of 10 bytes would otherwise yield no
            // line at all.
            noteLines = SplitTextByWidths((value + "|").c_str(), NoteWidths);
        } else if (key == "CIMG") {
            markNumber = ReadNumber(value);
            LookUpBigMark();
        } else if (key == "TotalEMoney") {
            totalIncome = ReadNumber(value);
        } else if (key == "CTax") {
            tax = ReadNumber(value);
        } else if (key == "TotalMoney") {
            totalMoney = ReadNumber(value);
        } else if (key == "CClanMoney") {
            rewardMoney = ReadNumber(value);
        }
    }
    return fields;
}

// Reads tokens parted by white space, so a value cannot hold a blank. Only the values are kept, in
// order, and a leading Code is left out: "Code=1 CIMG=7 A=x" gives "7" and "x". A token without
// '=' is skipped and does not count as the first one.
std::vector<std::string> ClanNoticeBoard::ParseRanking(const char* reply, int length) {
    std::vector<std::string> values;
    if (!reply || length <= 0) return values;
    const size_t size = StrNLength(reply, static_cast<size_t>(length));
    int32_t codes[NOTICE_BOARD_ROWS], slots[NOTICE_BOARD_ROWS];
    for (int r = 0; r < NOTICE_BOARD_ROWS; ++r)
        codes[r] = slots[r] = -1;
    int marks = 0;
    bool first = true;
    std::string key, value;
    for (size_t at = 0; at < size;) {
        while (at < size && IsSpace(reply[at]))
            ++at;
        size_t end = at;
        while (end < size && !IsSpace(reply[end]))
            ++end;
        if (end == at) break;
        if (end - at > static_cast<size_t>(NOTICE_FIELD_MAX)) break;
        const std::string token(reply + at, end - at);
        at = end;
        if (!SplitKeyValue(token, key, value)) continue;
        if (first) {
            first = false;
            if (key == "Code") {
                // Only local arrays have been touched so far, so a refusal leaves the rows' marks
                // as they were.
                if (ReadNumber(value) == 2) return {};
                continue;
            }
        }
        // Rows past the tenth keep their values; only their marks go unasked.
        values.push_back(value);
        // Marks are numbered by the CIMG values met, while the ranking page groups the values by
        // four. Row and mark agree as long as each row starts with its CIMG.
        if (key == "CIMG" && marks < NOTICE_BOARD_ROWS) {
            codes[marks] = ReadNumber(value);
            slots[marks] = GetClanMarkSlot(codes[marks]);
            ++marks;
        }
    }
    // A refused or empty reply leaves the rows as they were.
    if (values.empty()) return values;
    for (int r = 0; r < NOTICE_BOARD_ROWS; ++r) {
        listMarkCodes[r] = codes[r];
        listMarkSlots[r] = slots[r];
        listMarkRetry[r] = 0;
        listMarks[r] = SmallMark(slots[r]);
    }
    return values;
}

int32_t ClanNoticeBoard::ReadNumber(const std::string& text) {
    // Reading stops at the first character that is no digit, so "12abc" gives 12. The 64-bit
    // result is then held to the 32-bit range: "5000000000" becomes 2147483647 and does not wrap.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
}

int ClanNoticeBoard::RequestInfo() {
    return QueuePage(NOTICE_PAGE_INFO);
}

int ClanNoticeBoard::OnReply(int pageIndex, const char* reply, int capacity) {
    if (clanHostMissing) return 0;
    if (pageIndex == NOTICE_PAGE_INFO) {
        // A reply without fields has changed nothing in the board, so it can be ignored here
        // without undoing anything.
        if (ParseInfo(reply, capacity).empty()) return 0;
        page = 1;
        // When the board is already open, Open changes nothing and its 0 is ignored. A fresh
        // information reply then just brings page 1 back with the new values.
        Open(FRAME_X, FRAME_Y, FRAME_W, FRAME_H, NoticeBoardButtons, NOTICE_BUTTONS);
        return 1;
    }
    if (pageIndex == NOTICE_PAGE_RANKING) {
        std::vector<std::string> values = ParseRanking(reply, capacity);
        if (values.empty()) return 0;
        // Replaced only after the check for an empty result, so a refused ranking keeps the
        // earlier list.
        listValues = std::move(values);
        page = 2;
        return 1;
    }
    return 1;
}

int ClanNoticeBoard::Open(int x, int y, int w, int h, const sNOTICE_BUTTON* buttons, int buttonCount) {
    if (frame.open) return 0;
    frame.x = x;
    frame.y = y;
    frame.w = w;
    frame.h = h;
    frame.hovered = 0;
    // Held to 0 to 3, the size of frame.buttons, since the copy below and Hover both go by this
    // count.
    frame.buttonCount = buttonCount < 0 ? 0 : buttonCount > NOTICE_BUTTONS ? NOTICE_BUTTONS : buttonCount;
    for (int i = 0; i < NOTICE_BUTTONS; ++i)
        frame.buttons[i] = buttons && i < frame.buttonCount ? buttons[i] : sNOTICE_BUTTON{};
    frame.open = 1;
    MessageBoxWindow::boxOpen = 1;
    return 1;
}

// The interface's close pass (leaving the game) calls it too, so that a board left open does not
// come back over the next character's game.
int ClanNoticeBoard::Close() {
    frame = {};
    state = 0;
    page = 0;
    // Mend: the gate is shared with the message boxes: one still up goes on holding the windows
    // back. Cleared whole, a box the server opened over the board let the windows under it react.
    MessageBoxWindow::boxOpen = AnyMessageBoxUp();
    requestPending = 0;
    return 1;
}

int ClanNoticeBoard::Main() {
    if (!frame.open) return 1;
    // Set again on every step, so that a change made elsewhere while the board is up does not let
    // the other windows react for long.
    MessageBoxWindow::boxOpen = 1;
    Hover();
    RetryMarks();
    // Only page 1 counts the rest down. It ends after 140 steps even if no ranking ever arrives,
    // so the button can be used again.
    if (page == 1 && requestPending && ++frame.pending >= NOTICE_PENDING_STEPS) {
        requestPending = 0;
        frame.pending = 0;
    }
    return 1;
}

int ClanNoticeBoard::LButtonDown(int, int) {
    if (!frame.open || !frame.hovered) return 1;
    if (page == 1 && frame.hovered == 1) {
        if (!requestPending) {
            QueuePage(NOTICE_PAGE_RANKING);
            requestPending = 1;
        }
    } else if (page == 1 && frame.hovered == 2) {
        if (state != 6) {
            // Hover lets button 2 through only in states 3, 4 and 6, so this is state 3 or 4. The
            // amount of 0 asks without taking; ConfirmWithdraw sends the same request with the
            // chosen amount.
            SendSiegeRequest(0, 0);
        } else if (rewardMoney) {
            MessageBoxWindow::OpenAmountBox(AMOUNT_BOX_REWARD);
            withdrawOpen = 1;
        } else {
            MessageBoxWindow::ShowMessage(MESSAGE_NO_REWARD);
        }
    } else if ((page == 1 && frame.hovered == 3) || (page == 2 && frame.hovered == 2)) {
        Close();
    }
    return 1;
}

int ClanNoticeBoard::OnMoneyAnswer(int left, int paid) {
    // In states 3 and 4 the answer decides what is offered: money left opens the amount box and
    // leads to state 6. With nothing left, state 4 falls back to 1, which takes the withdraw
    // button away, and state 3 shows a message.
    if (state == 3 || state == 4) {
        rewardMoney = left;
        if (left) {
            MessageBoxWindow::OpenAmountBox(AMOUNT_BOX_REWARD);
            withdrawOpen = 1;
            state = 6;
        } else if (state == 4) {
            state = 1;
        } else {
            MessageBoxWindow::ShowMessage(MESSAGE_NO_REWARD);
        }
    }
    // With a reward of 500 and 200 taken, the answer is 300 left and 200 paid: the player gains
    // 200 and the limit of the next withdrawal becomes 300.
    if (paid) {
        AddMoney(paid);
        PlayInterfaceSound(CASTLE_BOX_SOUND, CASTLE_BOX_SOUND_VOLUME);
        rewardMoney = left;
    }
    return 1;
}

int ClanNoticeBoard::ConfirmWithdraw(int amount) {
    // The box may be confirmed after the board has closed or changed its page or state; nothing is
    // sent then, but withdrawOpen is still cleared so that the buttons react again.
    if (frame.open && page == 1 && state == 6) SendSiegeRequest(amount, 0);
    withdrawOpen = 0;
    return 1;
}

int ClanNoticeBoard::EndWithdraw() {
    withdrawOpen = 0;
    return 1;
}

int ClanNoticeBoard::WithdrawLimit() {
    return rewardMoney;
}

int ClanNoticeBoard::KeyDown() {
    return 1;
}
int ClanNoticeBoard::LButtonUp(int, int) {
    return 1;
}
int ClanNoticeBoard::RButtonDown(int, int) {
    return 1;
}
int ClanNoticeBoard::RButtonUp(int, int) {
    return 1;
}
