// The boss-event feature and its window, as far as the game-core hub reaches them: the one-second
// tick, the draw, and the window's input and placement.
#pragma once

#include <memory>

class CMouse;
class CKeyboard;
namespace UI {
class Window;
}

class CGrandFuryWindow {
  public:
    CGrandFuryWindow() = default;
    virtual ~CGrandFuryWindow() = default;

    // Both windows drawn as containers over the whole back buffer (each only when shown).
    void Render();
    // Characters and keys go to the main window; buttons and the wheel to the side panel first.
    int OnChar(CKeyboard* keyboard);
    int OnKey(CKeyboard* keyboard);
    int OnMouseButton(CMouse* mouse);
    int OnMouseWheel(CMouse* mouse);
    void OnMouseMove(CMouse* mouse);
    void OnResize();

    std::shared_ptr<UI::Window> mainWindow;
    std::shared_ptr<UI::Window> aboutWindow;
};

class CGrandFury {
  public:
    CGrandFury() = default;
    virtual ~CGrandFury();
    CGrandFury(const CGrandFury&) = delete;
    CGrandFury& operator=(const CGrandFury&) = delete;

    // Makes the event window.
    void Init();
    void Render();
    void Tick();

    CGrandFuryWindow* window = nullptr;
};
