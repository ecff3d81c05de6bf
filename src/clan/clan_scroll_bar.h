// The clan scroll bar: a thumb between a top and a bottom that moves a line at a time with the
// wheel and tells which line a thumb position shows first.
#pragma once

class ClanScrollBar {
  public:
    void Enable(int on);
    // Stores the track and the lines and switches the bar on; a line is (bottom - top) / (lines + 1)
    // pixels.
    void Setup(int newTop, int newBottom, int newLineCount, int newVisibleLines);
    // The thumb after a wheel turn: a negative delta moves it a line down (not past bottom - 9), a
    // positive one a line up (not past top). Unchanged while the bar is off.
    int Wheel(int delta, int thumbY) const;
    // The first line shown for the thumb, never past the last full page and never below 0; -1 while
    // the bar is off.
    int FirstLine(int thumbY) const;

    int active = 0;
    int step = 0; // pixels per line
    int top = 0;
    int bottom = 0;
    int lineCount = 0;
    int visibleLines = 0;
};

// The three bars: of the leader, member and notice windows; of the member list; of the guide.
extern ClanScrollBar ClanListScroll;
extern ClanScrollBar ChatListScroll;
extern ClanScrollBar GuideScroll;
// 1 while one of the three is on: the module then takes the mouse wheel.
int AnyClanScrollActive();
// wheelDelta = 0 and the leader, member and notice windows' bar off, or the guide's.
void ClearClanWheel();
void ClearGuideWheel();
