/*
 * Shows short title lines that slide in at the top of a small stack, and a framed banner that
 * stays up for a set time. New lines enter through Push, which puts them at the front and sets the
 * stack moving; Animate moves them by elapsed milliseconds, Tick counts down their lives and
 * removes them, and Render draws what is left. The banner's text and end time are globals, apart
 * from the lines. Init must run first, as the banner needs its three frame images.
 */
#include "widgets/title_box.h"

#include "base/string_utils.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/dx/font_manager.h"
#include "interface/message_box.h"
#include "win32.h"

#include <algorithm>
#include <cstring>
#include <iterator>

const char* TitleBannerText = "";
// A GetTickCount time in milliseconds; 0 means no banner has been started.
uint32_t TitleBannerEnd = 0;

namespace {

constexpr uint32_t LINE_FORMAT = 0x141; // centred, tabs expanded, not clipped
constexpr int BANNER_MARGIN = 32;       // the width of the left and right frame pieces
constexpr int BANNER_TEXT_DOWN = 13;

TitleEntry MakeLine(std::string text, int y) {
    TitleEntry line;
    line.text = std::move(text);
    line.y = y;
    return line;
}

} // namespace

TitleBox::~TitleBox() {
    lines.clear();
}

void TitleBox::Init() {
    DXFont* fonts = GetGameCoreFont();
    font = fonts ? fonts->GetFontIndex("Frutiger LT 55 Roman", 24, 0, 0, 0) : -1;
    leftImage = UI::ImageLoader::Load("game\\images\\UI\\title\\left.png");
    centreImage = UI::ImageLoader::Load("game\\images\\UI\\title\\center.png");
    rightImage = UI::ImageLoader::Load("game\\images\\UI\\title\\right.png");
}

void TitleBox::AddMessage(int index) {
    // Mend: an index outside the table adds nothing instead of reading past it.
    if (index < 0 || index >= MESSAGE_ROWS) return;
    const sMESSAGE_ROW& row = MessageRows[index];
    // The row's text is a fixed array, so the length is bounded by its size in case it is filled
    // without a terminator.
    std::string text(row.text, strnlen(row.text, sizeof row.text));
    if (text.empty()) return;
    Push(MakeLine(TrimString(text), MESSAGE_Y));
}

void TitleBox::AddText(const char* text) {
    if (!text || !*text) return;
    std::string trimmed = text;
    Push(MakeLine(TrimString(trimmed), TEXT_Y));
}

// Both callers trim first, so the comparison treats texts that differ only in trimmed characters
// as duplicates, and a text still on show is not added twice.
void TitleBox::Push(TitleEntry line) {
    for (const TitleEntry& shown : lines)
        if (shown.text == line.text) return;
    lines.push_front(std::move(line));
    for (TitleEntry& shown : lines)
        if (!shown.text.empty()) shown.moving = 1;
    // One removal is enough, because a call adds one line at most. The oldest line is at the back.
    if (static_cast<int>(lines.size()) > MAX_LINES) lines.pop_back();
}

void TitleBox::Animate(float elapsedMs) {
    int i = 0;
    for (TitleEntry& line : lines) {
        if (line.moving) {
            // Mend: a frame longer than the rest of the slide takes the timer below zero. The curve run
            // backwards past its start would leave the line short of its place (a few pixels, and
            // no number at all once the frame overshoots by more than half the slide), so the
            // slide's end holds: the line rests at its own y.
            const float k =
                EaseInOutCirc(std::clamp(line.slideTimer / SLIDE_MS, 0.0f, 1.0f), 0.0f, 1.0f, 1.0f);
            // Captures where the slide begins, once per slide; 0 marks it as not captured, and the
            // slide's end resets it.
            if (line.startY == 0) line.startY = line.y;
            // As k falls from 1 to 0, the front line goes from 0 to its own y, while the others go
            // from where they stood to LINE_STEP below.
            line.y = i == 0 ? static_cast<int>((1.0f - k) * float(line.startY))
                            : static_cast<int>((1.0f - k) * float(LINE_STEP) + float(line.startY));
        }
        if (line.slideTimer > 0.0f) {
            line.slideTimer -= elapsedMs;
        } else {
            line.moving = 0;
            line.slideTimer = SHIFT_MS;
            line.startY = 0;
        }
        ++i;
    }
}

void TitleBox::Tick() {
    for (auto it = lines.begin(); it != lines.end();) {
        --it->life;
        // The ending flag lets the timer be set once: a life going from 4 to 3 sets it, and the
        // line is erased three ticks later.
        if (it->life <= 3 && !it->ending) {
            it->ending = 1;
            it->slideTimer = SHIFT_MS;
        }
        it = it->life <= 0 ? lines.erase(it) : std::next(it);
    }
}

void TitleBox::Render() {
    // Null and 0 change neither text nor end time, so this only draws a banner that is still
    // running.
    ShowBanner(nullptr, 0);
    DXFont* fonts = GetGameCoreFont();
    int i = 0;
    for (TitleEntry& line : lines) {
        if (i == 1) line.alpha = 127.0f;
        if (i == 2) line.alpha = 70.0f;
        ++i;
        line.drawnAlpha = static_cast<int>(line.alpha);
        if (!fonts) continue;
        // Alpha with no colour bits is black: a shadow two pixels lower that fades together with
        // its line.
        const uint32_t a = static_cast<uint32_t>(line.drawnAlpha) << 24;
        fonts->DrawString(font, RECT{0, line.y + 2, ScreenWidth, line.y + 2 + LINE_HEIGHT}, line.text,
                          LINE_FORMAT, a);
        const uint32_t colour = a | static_cast<uint32_t>(static_cast<int>(line.red)) << 16 |
                                static_cast<uint32_t>(static_cast<int>(line.green)) << 8 |
                                static_cast<uint32_t>(static_cast<int>(line.blue));
        fonts->DrawString(font, RECT{0, line.y, ScreenWidth, line.y + LINE_HEIGHT}, line.text, LINE_FORMAT,
                          colour);
    }
}

// Starts a banner and draws it at once. Only the pointer is kept, so the string must outlive the
// banner. Texts of three bytes or fewer are not shown.
void TitleBox::ShowBanner(const char* text, uint32_t durationMs) {
    const uint32_t now = GetTickCount();
    if (durationMs != 0) TitleBannerEnd = now + durationMs;
    if (text) TitleBannerText = text;
    if (TitleBannerEnd == 0 || now >= TitleBannerEnd || std::strlen(TitleBannerText) <= 3) return;
    DrawBanner(TitleBannerText, ScreenHeight / 6 + (ScreenHeight >> 1));
}

// Has no timer, so it must be called for each frame in which the banner should appear.
void TitleBox::DrawCentredBanner(const char* text) {
    if (!text || !*text || !leftImage) return;
    DrawBanner(text, (ScreenHeight >> 1) - (leftImage->height >> 1));
}

void TitleBox::DrawBanner(const std::string& text, int y) {
    if (!leftImage || !centreImage || !rightImage) return;
    std::string shown = text;
    TrimString(shown);
    DXFont* fonts = GetGameCoreFont();
    const int w = fonts ? fonts->GetTextWidth(0, shown.data(), static_cast<int>(shown.size())) : 0;
    // The text is centred together with its margins: 200 wide on a screen of 800, the frame starts
    // at 400 - 132 = 268 and the text at 300. The centre piece is stretched to the text's width.
    const int x = (ScreenWidth >> 1) - ((w + 2 * BANNER_MARGIN) >> 1);
    const int h = leftImage->height;
    UI::ImageRender::Draw(leftImage, x, y, leftImage->width, h, 0xFFFFFFFF);
    UI::ImageRender::Draw(centreImage, x + BANNER_MARGIN, y, w, h, 0xFFFFFFFF);
    UI::ImageRender::Draw(rightImage, x + BANNER_MARGIN + w, y, leftImage->width, h, 0xFFFFFFFF);
    if (fonts) fonts->DrawStringAt(0, x + BANNER_MARGIN, y + BANNER_TEXT_DOWN, shown, 0, 0xFFFFFFFF);
}
