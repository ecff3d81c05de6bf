// The container of the widget set: a rectangle with an optional fill and background image, a
// caption by which the player drags it, click and hover events, and children to which it passes
// drawing, updates and input.
#pragma once

#include "widgets/element.h"
#include "widgets/widget_device_objects.h"

#include <cstdint>
#include <memory>

namespace UI {

class Window : public Element {
  public:
    static constexpr int kKind = 3;

    // Empty, visible, not draggable, opaque.
    Window(int x, int y, int width, int height);

    // Appended: drawn last, offered input first.
    void AddElement(std::shared_ptr<Element> element);
    // Releases and removes the first child that is this object; 1 when there was one.
    int RemoveElement(const std::shared_ptr<Element>& element);
    int IsHovered();

    void Release() override;
    int GetKind() override { return kKind; }
    // Also the home rectangle, which dragging leaves alone.
    void SetRect(int newX, int newY, int newWidth, int newHeight) override;
    void Update(float step) override;
    // A window draws only as a container.
    void Render(int, int, int, int, int, int) override {}
    void RenderContainer(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY,
                         int outerWidth, int outerHeight) override;
    int OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                      int cutY) override;
    void OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                     int cutY) override;
    int OnMouseWheel(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                     int cutY) override;
    int OnChar(CKeyboard* keyboard) override;
    int OnKey(CKeyboard* keyboard) override;

    Base::Rect home;
    Base::Rect caption{0, 0, 0, 0}; // relative to the window's own position
    ImagePtr background;
    int32_t spareEvent = -1;
    int32_t clickEvent = -1;
    int32_t hoverEvent = -1;
    int32_t clickKind = 1;
    std::shared_ptr<Element> spareElement;
    // Drawn after the children and offered mouse input after them.
    std::shared_ptr<Element> overlay;
    int32_t dragging = 0;
    int32_t draggable = 0;
    int32_t hovered = 0;
    // A hovered opaque window reports buttons as taken even when no child took them.
    int32_t opaque = 1;
    uint32_t fillColour = 0;
    int32_t grabX = 0, grabY = 0;
};

} // namespace UI
