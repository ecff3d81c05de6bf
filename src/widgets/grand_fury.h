// The timed boss event in its fixed arena: the client side of the server's event state (the
// countdown, the seconds of the running boss fight and the boss bar's values), the bars drawn at
// the top of the screen while the own character stands in the arena, the item an exchange brings,
// and the event window with its three actions.
#pragma once

#include "protocol/event_messages.h"
#include "widgets/widget_device_objects.h"

#include <cstdint>
#include <memory>

class CMouse;
class CKeyboard;
namespace UI {
class Window;
class Text;
class TextWindow;
} // namespace UI

// The item the exchange takes and the item whose room the bag must have: protocol/event_messages.h.
// The widest boss-bar fill in pixels.
constexpr int GRANDFURY_BAR_WIDTH = 407;
// The level the move to the arena area asks for (the field table's gates use the same value).
constexpr int GRANDFURY_AREA_MIN_LEVEL = 75;
constexpr int GRANDFURY_AREA_PRICE_PER_LEVEL = 2000;

// The boss bar's fill for the two values: 0 without a maximum, never beyond the bar, never
// negative (the server's values are not trusted to stay in order).
int GrandFuryFillWidth(int32_t current, int32_t maximum);
// The 40-byte request; `value` goes to offset 20, the two words to 32 and 36.
void BuildGrandFuryRequest(uint8_t* out, int request, int32_t value, int32_t word1, int32_t word2);

class CGrandFuryWindow {
  public:
    // Element ids of the main window and the side panel.
    static constexpr int LIST_MAIN = 3, LIST_ABOUT = 4, BOSS_IMAGE = 6, COUNTDOWN_TEXT = 11, BOSS_NAME = 12,
                         BOSS_LEVEL = 13, ABOUT_TOGGLE = 14, ABOUT_TEXT = 15, MOVE_TEXT = 16,
                         EXCHANGE_TEXT = 17, ENTER_TEXT = 18, ABOUT_ROW = 2;

    CGrandFuryWindow() = default;
    virtual ~CGrandFuryWindow() = default;

    void Build();
    void BuildMainWindow();
    void BuildAboutWindow();
    // Mode 0 (the countdown before the fight) offers the move to the arena area; mode 1 (the
    // arena's entrance is open) offers the entry. Nothing changes while the window is shown.
    void Open(int mode);
    void Close();
    void ToggleAbout();

    void OnMoveToAreaClick();
    void OnEnterArenaClick();
    void OnExchangeClick();
    void OnCloseClick();
    void OnMoveToAreaConfirmed();
    void OnEnterArenaConfirmed();
    void OnExchangeConfirmed();

    // The countdown line, then both windows drawn as containers over the whole back buffer (each
    // only when shown).
    void Render();
    // Characters and keys go to the main window; buttons and the wheel to the side panel first.
    int OnChar(CKeyboard* keyboard);
    int OnKey(CKeyboard* keyboard);
    int OnMouseButton(CMouse* mouse);
    int OnMouseWheel(CMouse* mouse);
    void OnMouseMove(CMouse* mouse);
    void OnResize();

    // The side panel's text window (row 2 of list 4, its element 15); null before the build.
    std::shared_ptr<UI::TextWindow> AboutText() const;

    std::shared_ptr<UI::Window> mainWindow;
    std::shared_ptr<UI::Window> aboutWindow;
};

class CGrandFury {
  public:
    CGrandFury() = default;
    virtual ~CGrandFury();
    CGrandFury(const CGrandFury&) = delete;
    CGrandFury& operator=(const CGrandFury&) = delete;

    // Makes and builds the window, loads the bar pictures and makes the two bar texts.
    void Init();
    // The server's messages; a message too short for what its kind reads changes nothing.
    void OnEventState(const void* message, int size);
    void OnExchangeItem(const void* message, int size);
    void OnBarValues(const void* message, int size);
    // Once per second.
    void Tick();
    void Render();
    // x and z in 1/256 world units.
    static bool IsInArena(int32_t x, int32_t z);

    uint32_t countdown = 0;
    uint32_t elapsed = 0;
    int32_t bossAlive = 0;
    int32_t bossSelector = 0;
    CGrandFuryWindow* window = nullptr;
    UI::ImagePtr barTimeImage, barImage, barFillImage;
    std::shared_ptr<UI::Text> timerText;
    std::shared_ptr<UI::Text> barText;
    int32_t barCurrent = 0;
    int32_t barMaximum = 0;
};

// The hub's event object, or null.
CGrandFury* GetGrandFury();
