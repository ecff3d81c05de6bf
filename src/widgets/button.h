// The image button of the widget set: normal, hover and disabled pictures, a click event, toggle
// and radio modes through a group, and a repeat mode that fires every frame while held.
#pragma once

#include "widgets/element.h"
#include "widgets/widget_device_objects.h"

#include <cstdint>
#include <memory>
#include <string>

namespace UI {

class Group;
class DropdownMenu;

class Button : public Element {
  public:
    Button(int x, int y, int width, int height);

    // The normal and hover pictures from two image paths (either may fail and draw nothing).
    void SetImages(const std::string& normalPath, const std::string& hoverPath);
    // Gives back the three pictures.
    void Release() override;
    void Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) override;
    int OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                      int cutY) override;
    void OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                     int cutY) override;
    int UsesParentCut() override { return usesParentCut; }

    // The pointer inside the button's hit rectangle (both edges included, the cut excluded).
    bool Contains(const CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                  int cutY) const;

    ImagePtr normalImage;
    ImagePtr hoverImage;
    ImagePtr disabledImage;
    int32_t eventId = -1; // 0: the button fires nothing and lets clicks fall through
    int32_t hovered = 0;
    int32_t disabled = 0;
    int32_t selected = 0;
    int32_t toggle = 0;
    int32_t usesParentCut = 1;
    int32_t repeat = 0;
    int32_t held = 0;
    int32_t triggerKind = 1;
    std::shared_ptr<Group> group;
    std::shared_ptr<DropdownMenu> dropdownMenu;
};

} // namespace UI
