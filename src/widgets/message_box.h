// The question box of the widget layer, as far as the game-core hub reaches it.
#pragma once

class CMouse;
class CKeyboard;

// PLACEHOLDER: waits for the message box; shows nothing and takes no input.
class CMessageBox {
  public:
    CMessageBox() = default;
    virtual ~CMessageBox() = default;
    void Init();
    void Render();
    // Once per second of gathered time.
    void Tick();
    int OnKey(CKeyboard* keyboard);
    int OnMouseButton(CMouse* mouse);
    void OnMouseMove(CMouse* mouse);
};
