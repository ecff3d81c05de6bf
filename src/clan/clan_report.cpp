// The clan message box: the one-button box in which the clan windows show an error or a notice.
#include "clan/clan_dialogs.h"
#include "clan/clan_module.h"
#include "clan/clan_text_draw.h"
#include "clan/clan_text_helpers.h"
#include "clan/clan_texts.h"
#include "base/input_state.h"

#include <cstdio>

namespace {

// Indexes into hitRects, which Open fills in this order.
constexpr int OK_BUTTON = 0, TEXT_RECT = 1, PLATE_RECT = 2;

} // namespace

int ShowClanErrorBox(CLANEntity* window, int number) {
    const ClanText& error = ClanTexts[CLAN_TEXT_ERROR_MSG];
    char* message = window ? window->message : nullptr;
    // Stands in when no window is given. A local buffer is enough because SetText copies the text
    // into boxText.
    char local[CLAN_WINDOW_TEXT_SIZE];
    if (!message) message = local;
    std::snprintf(message, CLAN_WINDOW_TEXT_SIZE, "%s (%d)", error.text, number);
    ShowClanReport(message, error.x, error.y);
    C_menuN2 = -1;
    return 1;
}

int ShowClanReport(const char* text, int x, int y) {
    C_menuN = CLAN_STATE_REPORT;
    ClanReportWindow.SetText(text);
    ClanReportWindow.Open(CLAN_STATE_REPORT, x, y);
    return 1;
}

int CLANEntity_report::Clear() {
    return 1;
}

// Gates Main alone; Draw looks only at the menu state.
int CLANEntity_report::Activate(int flag) {
    ready = flag;
    return 1;
}

int CLANEntity_report::SetText(const char* text) {
    CopyClanText(boxText, text);
    return 1;
}

int CLANEntity_report::Open(int state, int x, int y) {
    if (state != CLAN_STATE_REPORT) return 1;
    const int x0 = boxX, y0 = boxY;
    hitCount = 3;
    hitRects[OK_BUTTON] = {x0 + 113, y0 + 226, x0 + 145, y0 + 242};
    // An empty rectangle that just carries the text's position, relative to the box, to Draw.
    hitRects[TEXT_RECT] = {x0 + x, y0 + y, x0 + x, y0 + y};
    hitRects[PLATE_RECT] = {x0 + 104, y0 + 222, x0 + 168, y0 + 238};
    return 1;
}

int CLANEntity_report::Draw() {
    if (C_menuN != CLAN_STATE_REPORT) return 1;
    DrawPlateButton(OK_BUTTON, PLATE_RECT, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
    DrawClanText(boxText, hitRects[TEXT_RECT].left, hitRects[TEXT_RECT].top, CLAN_TEXT_PLAIN);
    return 1;
}

// Runs the hover mark and the click while the box is up. A click on OK moves the menu to its
// closing state, which also ends this box's drawing.
int CLANEntity_report::Main() {
    if (!ready || C_menuN != CLAN_STATE_REPORT) return 1;
    const int hit = HitTest();
    if (hit == OK_BUTTON) {
        hover[OK_BUTTON] = 1;
    } else {
        // Off the button the marks go back to -1, so OK does not stay marked after the mouse
        // leaves it.
        for (int& mark : hover)
            mark = -1;
    }
    if (!leftClickPending) return 1;
    // The click is used up even when it missed the button, so it does not stay pending for a later
    // step.
    leftClickPending = 0;
    if (hit == OK_BUTTON) {
        C_menuN = CLAN_STATE_CLOSE;
        C_menuN2 = -1;
    }
    return 1;
}
