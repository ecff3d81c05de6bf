// The text-entry box of the widget layer: a window centred on the screen with a title, a prompt,
// one input field (text, or a number within a range) and OK and Cancel buttons; the answer goes
// to one handler.
#pragma once

#include "widgets/ui_events.h"
#include "widgets/widget_device_objects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMouse;
class CKeyboard;
namespace UI {
class Window;
class InputField;
} // namespace UI

// The answer handler of the input box: at most one, called with empty arguments; it reads the
// box's result and text.
extern std::vector<UIEventHandler> InputBoxCallbacks;

class InputBox {
  public:
    static constexpr int BUTTON_OK = 1, BUTTON_CANCEL = 2, TITLE = 4, PROMPT = 5, FIELD = 6;
    static constexpr int WIDTH = 241, HEIGHT = 178;

    // A picture drawn over the box, placed from the window's top-left corner.
    struct ExtraImage {
        UI::ImagePtr image;
        int32_t x, y, width, height;
    };

    InputBox() = default;
    virtual ~InputBox();
    InputBox(const InputBox&) = delete;
    InputBox& operator=(const InputBox&) = delete;

    void Init();
    // The title as it stands (no change of case).
    void SetTitle(const char* text);
    void SetText(const char* text);
    void SetInputText(const char* text);
    // Numeric entry within the range; clickFocus: a click gives the field the focus.
    void SetNumeric(int minimumValue, int maximumValue, int clickFocus);
    std::string GetText() const;
    int GetNumber() const;
    void SetCallback(UIEventHandler handler);
    void AddImage(UI::ImagePtr image, int x, int y, int width, int height);
    void Show();
    // Resets the field, forgets the handler and the extra pictures, and hides the box.
    void Close();

    int OnChar(CKeyboard* keyboard);
    int OnKey(CKeyboard* keyboard);
    int OnMouseButton(CMouse* mouse);
    int OnMouseWheel(CMouse* mouse);
    void OnMouseMove(CMouse* mouse);
    void Render();

    // OK (1) or Cancel (0).
    void OnButton(int value, const UIEventArgs&);

    std::shared_ptr<UI::InputField> GetField() const;

    std::shared_ptr<UI::Window> window;
    std::vector<ExtraImage> extraImages;
    int32_t result = 0;
};
