// The notice window: the pages the game server announces, fetched from the clan web service, laid
// out in lines and shown one at a time in a large box; closing one shows the page before it.
#include "base/input_state.h"
#include "clan/clan_dialogs.h"
#include "clan/clan_input.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_text_draw.h"
#include "clan/clan_text_helpers.h"
#include "clan/clan_web_step.h"
#include "engine/draw_2d.h"
#include "interface/interface_states.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int NOTICE_OK = 0, TEXT_ORIGIN = 1, PLATE = 2, TITLE = 3, CAPTION = 4, SCROLL_TRACK = 5;
constexpr int NOTICE_HIT_COUNT = 6;
// From this many lines a page scrolls.
constexpr int SCROLLED_LINES = NOTICE_VISIBLE_LINES + 1;
constexpr int TRACK_HEIGHT = 290;
constexpr int LINE_SPACING = 20;
constexpr int THUMB_HALF = 8;
constexpr int TITLE_WIDTH = 152, TITLE_HEIGHT = 28;
constexpr int BOX_LINE_WIDTH = 403, BOX_LINE_HEIGHT = 10;
constexpr int SCROLL_BAR_WIDTH = 8;
constexpr int SCROLL_ICON_SIZE = 16;
constexpr char CAPTION_TEXT[] = "Thông báo";
constexpr char TEXT_KEY[] = "Txt=";
// A tab is shown as this many spaces.
constexpr int TAB_SPACES = 4;
// A line keeps its bytes and a terminator.
constexpr int LINE_BYTES = NOTICE_LINE_SIZE - 1;

// East Asian wide characters take two columns of a line.
bool IsWide(uint32_t code) {
    return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF && code != 0x303F) ||
           (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
           (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
           (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
}

// The columns of the character of `length` bytes at text.
int Columns(const char* text, int length) {
    if (length < 2) return 1;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    uint32_t code = p[0] & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i)
        code = code << 6 | (p[i] & 0x3F);
    return IsWide(code) ? 2 : 1;
}

bool PageScrolls() {
    return noticeIndex >= 0 && noticeIndex < CLAN_NOTICE_PAGES && pageLines[noticeIndex] >= SCROLLED_LINES;
}

// The page lines as they are filled: a character goes into the current line, and a line ends when
// its width reaches the line width. A line's bytes always hold its characters; the byte test only
// keeps the buffer whole.
class PageWriter {
  public:
    PageWriter(char (&lines)[NOTICE_PAGE_LINES][NOTICE_LINE_SIZE]) : lines_(lines) {}
    bool full() const { return count_ >= NOTICE_PAGE_LINES; }
    int count() const { return count_; }
    // A line break of the text: it ends the line (counted unless it starts the text).
    void Break(bool counted) {
        if (counted) ++count_;
        used_ = 0;
        width_ = 1;
    }
    // The bytes of one character that take `columns` columns.
    void Put(const char* bytes, int length, int columns) {
        if (used_ + length > LINE_BYTES) {
            EndLine();
            if (full()) return;
        }
        std::memcpy(lines_[count_] + used_, bytes, static_cast<size_t>(length));
        used_ += length;
        width_ += columns;
        if (width_ >= NOTICE_LINE_WIDTH) EndLine();
    }

  private:
    void EndLine() {
        ++count_;
        used_ = 0;
        width_ = 0;
    }
    char (&lines_)[NOTICE_PAGE_LINES][NOTICE_LINE_SIZE];
    int count_ = 0;
    int used_ = 0;
    int width_ = 0;
};

} // namespace

int CLANEntity_Notice::ParseNoticeText(const char* reply, int page) {
    if (page < 0 || page >= CLAN_NOTICE_PAGES) return -1;
    std::memset(pages[page], 0, sizeof pages[page]);
    pageLines[page] = 0;
    const char* start = reply ? std::strstr(reply, TEXT_KEY) : nullptr;
    if (!start) return 0;
    start += sizeof TEXT_KEY - 1;
    const char* const end = start + std::strlen(start);
    PageWriter writer(pages[page]);
    for (const char* p = start; p < end && !writer.full();) {
        if (*p == '\r') {
            writer.Break(p != start);
            p += p + 1 < end && p[1] == '\n' ? 2 : 1;
            continue;
        }
        if (*p == '\t') {
            writer.Put("    ", TAB_SPACES, 1);
            ++p;
            continue;
        }
        const int length = ClanCharLength(p, end);
        writer.Put(p, length, Columns(p, length));
        p += length;
    }
    pageLines[page] = writer.count();
    return pageLines[page];
}

int CLANEntity_Notice::Clear() {
    return 1;
}

int CLANEntity_Notice::Activate(int flag) {
    ready = flag;
    return 1;
}

int CLANEntity_Notice::Main() {
    switch (C_menuN) {
    case CLAN_STATE_NOTICE_FETCH:
        if (!ClanWebStep([] { ClanAuthWorker.QueueReadNotice(cldata.szID, cldata.ChaName, cldata.gserver); }))
            return 1;
        menuOpen = 0;
        if (webResult == 1) {
            ParseNoticeText(webReply, noticeIndex);
            C_menuN = CLAN_STATE_NOTICE_SHOWN;
            SetMenuLayout(CLAN_STATE_NOTICE_SHOWN);
        } else {
            C_menuN = CLAN_STATE_NOTICE_CLOSE;
            C_menuN2 = -1;
        }
        return 1;
    case CLAN_STATE_NOTICE_SHOWN: {
        const int click = TakeButtonClick();
        if (wheelDelta != 0) {
            // Mend: the bar keeps the set-up of a longer page shown before this one, and scrolling by
            // it moved a short page's lines out of sight; a page too short to scroll stays whole.
            if (PageScrolls()) {
                thumbY = ClanListScroll.Wheel(wheelDelta, thumbY);
                firstLine = ClanListScroll.FirstLine(thumbY);
            }
            wheelDelta = 0;
        }
        // The track is laid out only for a page that scrolls; elsewhere it is a stale rectangle.
        if (click == SCROLL_TRACK && PageScrolls()) {
            firstLine = ClanListScroll.FirstLine(MousePosY);
            thumbY = MousePosY - THUMB_HALF;
        } else if (click == NOTICE_OK) {
            C_menuN = CLAN_STATE_NOTICE_CLOSE;
            C_menuN2 = -1;
        }
        return 1;
    }
    case CLAN_STATE_NOTICE_CLOSE:
        menuOpen = 0;
        --noticeIndex;
        if (noticeIndex < 0) {
            C_menuN = 0;
            C_menuN2 = 0;
            mainBoxCapture = sideBoxCapture = 0;
            ClearClanWheel();
            boxShown = 0;
        } else {
            C_menuN = CLAN_STATE_NOTICE_SHOWN;
            SetMenuLayout(CLAN_STATE_NOTICE_SHOWN);
            C_menuN2 = 0;
        }
        return 1;
    default:
        return 1;
    }
}

int CLANEntity_Notice::Draw() {
    if (C_menuN != CLAN_STATE_NOTICE_SHOWN || noticeIndex < 0 || noticeIndex >= CLAN_NOTICE_PAGES) return 1;
    DrawPlateButton(NOTICE_OK, PLATE, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
    const ClanRect& title = hitRects[TITLE];
    DrawImage(images[CLAN_IMG_TITLE_PLATE], title.left, title.top, TITLE_WIDTH, TITLE_HEIGHT);
    DrawIndexedImage(scrollImages[CLAN_BOX_LINE], hitRects[CAPTION].left, hitRects[CAPTION].top,
                     BOX_LINE_WIDTH, BOX_LINE_HEIGHT, 255, 0);
    for (int dy = 10; dy <= 11; ++dy)
        for (int dx = 50; dx <= 51; ++dx)
            DrawClanText(CAPTION_TEXT, title.left + dx, title.top + dy, CLAN_TEXT_PLAIN);
    const int lines = pageLines[noticeIndex];
    if (lines > NOTICE_VISIBLE_LINES) {
        const ClanRect& track = hitRects[SCROLL_TRACK];
        DrawTextureBox(scrollImages[CLAN_SCROLL_BAR], static_cast<float>(track.left),
                       static_cast<float>(track.top), SCROLL_BAR_WIDTH, TRACK_HEIGHT, 0, 0, 255);
        DrawIndexedImage(scrollImages[CLAN_SCROLL_ICON], thumbX, thumbY, SCROLL_ICON_SIZE, SCROLL_ICON_SIZE,
                         255, 0);
    }
    if (firstLine < 0) return 1;
    const ClanRect& origin = hitRects[TEXT_ORIGIN];
    for (int i = 0; i < NOTICE_VISIBLE_LINES && firstLine + i < lines; ++i)
        DrawClanText(pages[noticeIndex][firstLine + i], origin.left, origin.top + LINE_SPACING * i,
                     CLAN_TEXT_PLAIN);
    return 1;
}

int CLANEntity_Notice::SetMenuLayout(int state) {
    firstLine = 0;
    if (state != CLAN_STATE_NOTICE_SHOWN) return 1;
    hitCount = NOTICE_HIT_COUNT;
    hitRects[NOTICE_OK] = {402, 396, 434, 412};
    hitRects[TEXT_ORIGIN] = {238, 81, 238, 81};
    hitRects[PLATE] = {393, 392, 457, 408};
    hitRects[TITLE] = {341, 27, 457, 408};
    hitRects[CAPTION] = {215, 55, 279, 71};
    if (!PageScrolls()) return 1;
    hitRects[SCROLL_TRACK] = {boxX + 500, boxY - 30, boxX + 508, boxY + 260};
    const int top = hitRects[SCROLL_TRACK].top;
    ClanListScroll.Setup(top, top + TRACK_HEIGHT, pageLines[noticeIndex], NOTICE_VISIBLE_LINES);
    thumbX = boxX + 495;
    thumbY = top;
    return 1;
}
