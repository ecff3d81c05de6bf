#include "clan/clan_scroll_bar.h"

#include "clan/clan_input.h"

#include <algorithm>

ClanScrollBar ClanListScroll;
ClanScrollBar ChatListScroll;
ClanScrollBar GuideScroll;

namespace {
// The thumb stops this far above the track's bottom.
constexpr int THUMB_BOTTOM_ROOM = 9;
} // namespace

void ClanScrollBar::Enable(int on) {
    active = on;
}

void ClanScrollBar::Setup(int newTop, int newBottom, int newLineCount, int newVisibleLines) {
    top = newTop;
    bottom = newBottom;
    lineCount = newLineCount;
    visibleLines = newVisibleLines;
    const int parts = lineCount + 1;
    // Mend: a line count of -1 divided by zero (and one below it gave a negative step); the
    // track is then one line, as for no lines at all.
    step = parts > 0 ? (bottom - top) / parts : bottom - top;
    active = 1;
}

int ClanScrollBar::Wheel(int delta, int thumbY) const {
    if (!active) return thumbY;
    if (delta < 0) return std::min(bottom - THUMB_BOTTOM_ROOM, thumbY + step);
    if (delta >= 1) return std::max(top, thumbY - step);
    return thumbY;
}

int ClanScrollBar::FirstLine(int thumbY) const {
    if (!active) return -1;
    // Mend: more lines than pixels leave a step of 0, which divided by zero; a pixel a line then.
    int line = (thumbY - top) / std::max(step, 1);
    line = std::min(line, lineCount);
    if (line + visibleLines > lineCount) line = lineCount - visibleLines;
    // Mend: fewer lines than a page (or a thumb above the track) would give a negative first
    // line, which the lists index with; they start at their first line instead.
    return std::max(line, 0);
}

int AnyClanScrollActive() {
    return ClanListScroll.active || ChatListScroll.active || GuideScroll.active ? 1 : 0;
}

void ClearClanWheel() {
    wheelDelta = 0;
    ClanListScroll.Enable(0);
}

void ClearGuideWheel() {
    wheelDelta = 0;
    GuideScroll.Enable(0);
}
