// The relic collection and its window, as far as the game-core hub and the window procedure reach
// them: the draw, the window's input and placement, and the Ctrl+F9 toggle.
#pragma once

#include <cstdint>
#include <memory>

class CMouse;
namespace UI {
class Window;
}

class CRelicWindow {
  public:
    CRelicWindow() = default;
    virtual ~CRelicWindow() = default;

    void Render();
    int OnMouseButton(CMouse* mouse);
    void OnMouseMove(CMouse* mouse);
    void OnResize();

    std::shared_ptr<UI::Window> window;
    // The relic whose information is shown; -1 for none.
    int32_t selected = -1;
};

class CRelic {
  public:
    CRelic() = default;
    virtual ~CRelic();
    CRelic(const CRelic&) = delete;
    CRelic& operator=(const CRelic&) = delete;

    // Makes the relic window.
    void Init();
    void Render();
    static int ToggleWindow();

    CRelicWindow* window = nullptr;
};
