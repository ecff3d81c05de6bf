// The relic collection: eleven relics a character owns as bits of the relic mask, and the window
// that shows them (Ctrl+F9 or the inventory's button) with the information of the one pointed at.
#pragma once

#include "items/relic_mask.h"

#include <cstdint>
#include <memory>

class CMouse;
namespace UI {
class Window;
class Text;
class Image;
} // namespace UI

struct sRELIC_INFO {
    const char* name;
    const char* bonus;
    const char* imageName; // both image files: locked "<name>_.bmp", owned "<name>.bmp"
    const char* description;
};
extern const sRELIC_INFO RelicTable[RELIC_COUNT];

class CRelicWindow {
  public:
    CRelicWindow() = default;
    virtual ~CRelicWindow() = default;
    // The window's position on the screen; 0 before the build.
    virtual int GetX() const;
    virtual int GetY() const;

    // Images, texts, the window with its title, eleven slots and close button; starts hidden.
    void Build();
    void Render();
    int OnMouseButton(CMouse* mouse);
    void OnMouseMove(CMouse* mouse);
    void OnResize();

    std::shared_ptr<UI::Window> window;
    // The relic whose information is shown; -1 for none.
    int32_t selected = -1;
    std::shared_ptr<UI::Text> nameText, bonusText, descriptionText;
    std::shared_ptr<UI::Image> lockedImages[RELIC_COUNT];
    std::shared_ptr<UI::Image> ownedImages[RELIC_COUNT];
    std::shared_ptr<UI::Image> infoImage;
};

class CRelic {
  public:
    CRelic() = default;
    virtual ~CRelic();
    CRelic(const CRelic&) = delete;
    CRelic& operator=(const CRelic&) = delete;

    // Makes the relic window and builds it.
    void Init();
    void Render();
    // Shows the window (the pointer held for it) or hides it (released at the next button).
    static int ToggleWindow();
    // Hides a shown window; nothing otherwise.
    static int CloseWindow();

    CRelicWindow* window = nullptr;
};
