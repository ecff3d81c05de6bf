// The question box of the widget layer: a window centred on the screen with a title, a message, a
// countdown line and two buttons, asking one question (yes/no, OK/cancel, or a dice roll with Roll
// and Pass and a shrinking auto-close bar) and handing the answer to one handler.
#pragma once

#include "base/base_types.h"
#include "widgets/ui_events.h"
#include "widgets/widget_device_objects.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CMouse;
class CKeyboard;
namespace UI {
class Window;
class Text;
} // namespace UI

// The answer handler of the message box: at most one, called with empty arguments; it reads the
// box's answer field.
extern std::vector<UIEventHandler> MessageBoxCallbacks;

class CMessageBox {
  public:
    static constexpr int KIND_NONE = 1;
    static constexpr int KIND_YES_NO = 2;
    static constexpr int KIND_OK_CANCEL = 3;
    static constexpr int KIND_DICE = 4;
    // The auto-close bar stands full for this many milliseconds left.
    static constexpr int FULL_BAR_MS = 15000;
    static constexpr int BUTTON_FIRST = 5, BUTTON_SECOND = 6, TITLE = 7, MESSAGE = 8, COUNTDOWN = 9;

    CMessageBox();
    virtual ~CMessageBox();
    CMessageBox(const CMessageBox&) = delete;
    CMessageBox& operator=(const CMessageBox&) = delete;

    // Builds the two windows and loads the auto-close pictures.
    void Init();
    // 2 yes/no, 3 OK/cancel, 4 dice roll; the title and text calls then act on that kind's window.
    void SetKind(int value);
    void SetText(const std::string& text);
    // Shown in capitals.
    void SetTitle(const std::string& title);
    // Replaces the handler.
    void SetCallback(UIEventHandler handler);
    // Shows the chosen window and takes the pointer; nothing when it is already shown.
    void Show();
    void StartAutoClose(int seconds);
    // A text of its own in the box (Tahoma 14, centred, wrapped), taken out again when it closes.
    void AddText(const std::string& text, const Base::Rect& rect, int bold, uint32_t colour);

    int OnKey(CKeyboard* keyboard);
    int OnMouseButton(CMouse* mouse);
    void OnMouseMove(CMouse* mouse);
    void Render();
    // Once per second of gathered time: the countdown.
    void Tick();

    void OnYes(const UIEventArgs&);
    void OnNo(const UIEventArgs&);
    void OnRoll(const UIEventArgs&);
    void OnPass(const UIEventArgs&);

    // Milliseconds the auto-close bar shows as left: 0 once the deadline has passed, at most a full
    // bar.
    int GetBarRemainingMs() const;

    std::shared_ptr<UI::Window> current;
    std::shared_ptr<UI::Window> normalWindow;
    std::shared_ptr<UI::Window> diceWindow;
    int32_t kind = KIND_NONE;
    int32_t answer = 0;
    UI::ImagePtr barImage, fillImage, dividerImage;
    int32_t countdownRunning = 0;
    int32_t secondsLeft = 0;
    uint32_t deadline = 0;
    std::list<std::shared_ptr<UI::Text>> addedTexts;

  private:
    // Every answer that closes the box: the handler, the countdown stopped, the added texts taken
    // out, the window hidden and the pointer let go at the next button.
    void Close(int value);
    // Calls the first handler, if any, with empty arguments and empties the list.
    void Answer(int value);
    void SetCountdownLine(int seconds, int show);
};
