// Announcement lines across the top part of the screen: up to three stacked lines that slide in,
// dim as newer ones push them down and go after ten seconds; and one centred banner line framed by
// three pictures.
#pragma once

#include "widgets/widget_device_objects.h"

#include <cstdint>
#include <list>
#include <string>

struct TitleEntry {
    int32_t moving = 0;
    int32_t ending = 0;
    int32_t y = 0;
    int32_t startY = 0; // the y when the slide began; 0 while none runs
    std::string text;
    float red = 255.0f, green = 185.0f, blue = 50.0f, alpha = 255.0f;
    int16_t life = 10; // seconds
    float slideTimer = 600.0f;
    int32_t drawnAlpha = 0;
};

// The centred banner's text (the caller's own, not copied) and the tick count at which it ends
// (0: none).
extern const char* TitleBannerText;
extern uint32_t TitleBannerEnd;

class TitleBox {
  public:
    static constexpr int MAX_LINES = 3;
    static constexpr int MESSAGE_Y = 100;
    static constexpr int TEXT_Y = 180;
    static constexpr float SLIDE_MS = 600.0f;
    static constexpr float SHIFT_MS = 100.0f;
    static constexpr int LINE_STEP = 24;
    static constexpr int LINE_HEIGHT = 24;

    TitleBox() = default;
    virtual ~TitleBox();
    TitleBox(const TitleBox&) = delete;
    TitleBox& operator=(const TitleBox&) = delete;

    void Init();
    // The row of the older interface's message table, when it holds a text.
    void AddMessage(int index);
    void AddText(const char* text);
    void Push(TitleEntry line);
    // Every frame, with the frame's milliseconds.
    void Animate(float elapsedMs);
    // Once per second of gathered time.
    void Tick();
    void Render();
    // A non-zero duration starts a banner that lasts that long; a text replaces the banner's text
    // (not copied: the caller keeps it alive while the banner shows). Then draws the banner for
    // this frame while it lasts.
    void ShowBanner(const char* text, uint32_t durationMs);
    // The same banner, vertically centred, for this frame only.
    void DrawCentredBanner(const char* text);

    int32_t font = -1;
    UI::ImagePtr leftImage, centreImage, rightImage;
    std::list<TitleEntry> lines; // newest first

  private:
    void DrawBanner(const std::string& text, int y);
};
