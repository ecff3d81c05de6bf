// A list of text items that slides or fades open under a button and fires one event when an item
// is clicked. Menus that share a group close when another of them opens.
#pragma once

#include "widgets/element.h"
#include "widgets/widget_device_objects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace UI {

class Group;
class Text;

class DropdownMenu : public Element {
  public:
    static constexpr int STYLE_SLIDE = 3;
    static constexpr int SLIDE_STEP = 5;
    static constexpr float ALPHA_STEP = 0.05f;

    // Made hidden.
    DropdownMenu(int x, int y, int width, int height);

    // The frame pictures: top, middle (stretched), bottom, and the single-item frame.
    void SetImages(const std::string& top, const std::string& middle, const std::string& bottom,
                   const std::string& single);
    // Placed below the items already there, centred, with the next id (count + 1) or the one given.
    void AddItem(std::shared_ptr<Text> item);
    void AddItem(std::shared_ptr<Text> item, int itemId);
    void RemoveItem(int itemId);
    void OpenMenu();
    void CloseMenu();
    // 1 while fully open: neither animating nor closing.
    int IsOpen() const;

    // Releases and drops every item and gives back the frame pictures.
    void Release() override;
    void Update(float step) override;
    void Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) override;
    int OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                      int cutY) override;
    void OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                     int cutY) override;

    int32_t spare = 1;
    int32_t style = 1;
    std::vector<std::shared_ptr<Text>> items;
    int32_t totalHeight = 0;
    int32_t clickedItemId = -1; // the item's id while the item event runs
    int32_t itemEventId = -1;
    ImagePtr topImage, middleImage, bottomImage, singleImage;
    int32_t animating = 0, opening = 0, closing = 0;
    std::shared_ptr<Group> group;
    int32_t slideX = 0, slideY = 0;
    float alpha = 0.0f;
    int32_t toggleKind = 1; // the mouse kind with which its button opens and closes it

  private:
    void Animate();
};

} // namespace UI
