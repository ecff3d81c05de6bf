// The text-input dialog of the widget layer, as far as the game-core hub reaches it.
#pragma once

class CMouse;
class CKeyboard;

// PLACEHOLDER: waits for the input box; shows nothing and takes no input.
class InputBox {
  public:
    InputBox() = default;
    virtual ~InputBox() = default;
    void Init();
    void Render();
    int OnChar(CKeyboard* keyboard);
    int OnKey(CKeyboard* keyboard);
    int OnMouseButton(CMouse* mouse);
    int OnMouseWheel(CMouse* mouse);
    void OnMouseMove(CMouse* mouse);
};
