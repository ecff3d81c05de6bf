/*
 * Stacks text items below one another inside a picture frame and runs the menu's opening and
 * closing. OpenMenu and CloseMenu only set the starting state; Render moves it on one step per
 * drawn frame, so the speed follows the frame rate and a menu that is not drawn stays where it is.
 * Through the selectedId of a shared group, the opening of one menu makes another that is open
 * close in its Update.
 */
#include "widgets/dropdown_menu.h"

#include "widgets/group.h"
#include "widgets/input_objects.h"
#include "widgets/text.h"
#include "widgets/ui_events.h"

#include <algorithm>
#include <utility>

namespace UI {

DropdownMenu::DropdownMenu(int x, int y, int width, int height) : Element(x, y, width, height) {
    visible = 0;
}

void DropdownMenu::SetImages(const std::string& top, const std::string& middle, const std::string& bottom,
                             const std::string& single) {
    topImage = ImageLoader::Load(top);
    middleImage = ImageLoader::Load(middle);
    bottomImage = ImageLoader::Load(bottom);
    singleImage = ImageLoader::Load(single);
}

void DropdownMenu::AddItem(std::shared_ptr<Text> item) {
    AddItem(std::move(item), static_cast<int>(items.size()) + 1);
}

void DropdownMenu::AddItem(std::shared_ptr<Text> item, int itemId) {
    if (!item) return;
    // totalHeight is the offset of the next item, added to the item's own y: two items of height
    // 20 with y 5 land at 5 and 25, and totalHeight ends at 40.
    item->SetPosition(item->GetX(), item->GetY() + totalHeight);
    item->horizontalAlign = 1;
    item->verticalAlign = 1;
    item->SetID(itemId);
    totalHeight += item->GetHeight();
    items.push_back(std::move(item));
}

void DropdownMenu::RemoveItem(int itemId) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (!*it || (*it)->GetID() != itemId) continue;
        // This copy keeps the item alive past the erase for the calls below. The height taken off
        // must be the one AddItem added, so it must not change in between.
        std::shared_ptr<Text> item = *it;
        items.erase(it);
        item->Release();
        totalHeight -= item->GetHeight();
        return;
    }
}

void DropdownMenu::OpenMenu() {
    visible = 1;
    animating = 1;
    opening = 1;
    // Mend: a closing flag left from an earlier close would keep the reopened menu from ever
    // counting as open.
    closing = 0;
    alpha = 0.0f;
    if (group) group->selectedId = GetID();
    if (style == STYLE_SLIDE) {
        // Starts a full width to the left. With width 100 the slide takes 21 steps of 5, from -100
        // to 5, as it ends only above 0.
        slideX = -width;
        slideY = 0;
    }
}

void DropdownMenu::CloseMenu() {
    animating = 1;
    closing = 1;
    // Mend: an opening flag left set would run the opening steps for good: the menu would never close.
    opening = 0;
    alpha = 1.0f;
}

int DropdownMenu::IsOpen() const {
    // opening stays set after its animation ends; with animating back at 0 it marks the menu as
    // open.
    return visible && opening && !closing && !animating ? 1 : 0;
}

void DropdownMenu::Release() {
    for (const std::shared_ptr<Text>& item : items)
        if (item) item->Release();
    items.clear();
    // The next item added has to start at the top again.
    totalHeight = 0;
    ImageLoader::Release(topImage);
    ImageLoader::Release(middleImage);
    ImageLoader::Release(bottomImage);
    ImageLoader::Release(singleImage);
}

void DropdownMenu::Update(float) {
    if (IsOpen() && group && group->selectedId != GetID()) CloseMenu();
}

void DropdownMenu::Animate() {
    if (!animating) return;
    if (opening) {
        alpha = std::min(1.0f, alpha + ALPHA_STEP);
        if (style == STYLE_SLIDE) {
            slideX += SLIDE_STEP;
            if (slideX > 0 || slideY > 0) animating = 0;
        } else if (alpha >= 1.0f) {
            // Mend: a fading menu's offsets never move, so waiting for one to pass 0 would leave it
            // animating for good, and a click beside it would never close it; it is done once opaque.
            animating = 0;
        }
    } else if (closing) {
        alpha = std::max(0.0f, alpha - ALPHA_STEP);
        bool done = false;
        if (style == STYLE_SLIDE) {
            slideX -= SLIDE_STEP;
            done = slideX < -width;
        } else {
            // Mend: likewise a fading menu would never hide and would go on taking clicks unseen;
            // it hides once transparent.
            done = alpha <= 0.0f;
        }
        if (done) {
            animating = 0;
            visible = 0;
        }
    } else {
        animating = 0;
    }
}

void DropdownMenu::Render(int parentX, int parentY, int clipWidth, int clipHeight, int, int) {
    if (!visible) return;
    Animate();
    // Animate may just have hidden the menu, hence the second look at visible. It runs before the
    // picture tests, so the state moves on even when nothing can be drawn.
    if (!visible || items.empty() || !topImage || !middleImage || !bottomImage || !singleImage) return;
    const int left = parentX + x + slideX, top = parentY + y + slideY;
    const uint32_t colour = static_cast<uint32_t>(alpha * 255.0f) << 24 | 0xFFFFFF;
    const int w = std::min(width, clipWidth), h = std::min(height, clipHeight);
    if (items.size() > 1) {
        // The bottom piece ends 7 pixels below the items. With top 100, the first item at 5,
        // totalHeight 60 and h 20 it starts at 152, and the middle fills 120 to 152.
        const int bottomY = top + items.front()->GetY() + totalHeight - h + 7;
        ImageRender::DrawImage(topImage, left, top, w, h, 0, 0, colour, 1.0f, 0.0f, 16);
        const int middleTop = top + h;
        if (bottomY > middleTop)
            ImageRender::Draw(middleImage, left, middleTop, w, bottomY - middleTop, colour);
        ImageRender::DrawImage(bottomImage, left, bottomY, w, h, 0, 0, colour, 1.0f, 0.0f, 16);
    } else {
        ImageRender::DrawImage(singleImage, left, top, singleImage->width, singleImage->height, 0, 0, colour,
                               1.0f, 0.0f, 16);
    }
    for (const std::shared_ptr<Text>& item : items) {
        if (!item) continue;
        // The item fades with the frame but keeps its own red, green and blue.
        item->colour = (item->colour & 0xFFFFFF) | (colour & 0xFF000000);
        item->Render(left, top, std::min(width, clipWidth), std::min(height, clipHeight), 0, 0);
    }
}

int DropdownMenu::OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int,
                                int) {
    if (!visible || !mouse || (mouse->kind != 1 && mouse->kind != 3)) return 0;
    const int left = parentX + x, top = parentY + y;
    // Walked by index and held: the item event may change the menu.
    for (size_t i = 0; i < items.size(); ++i) {
        std::shared_ptr<Text> item = items[i];
        if (!item || !item->OnMouseButton(mouse, left, top, clipWidth, clipHeight, 0, 0)) continue;
        // Holds the id only while the event runs, so a handler can read which item was clicked.
        clickedItemId = item->GetID();
        UIEventRegistry::Fire(itemEventId);
        clickedItemId = -1;
        // With itemEventId 0 the menu stays open after a click on an item.
        if (itemEventId != 0) CloseMenu();
        return 1;
    }
    // A click that no item took closes a fully open menu; during the animation it falls through.
    if (IsOpen()) {
        CloseMenu();
        return 1;
    }
    return 0;
}

void DropdownMenu::OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int,
                               int) {
    const int left = parentX + x, top = parentY + y;
    // No stop at the first item hit, so an item the pointer has just left gets the move too.
    for (size_t i = 0; i < items.size(); ++i) {
        std::shared_ptr<Text> item = items[i];
        if (item) item->OnMouseMove(mouse, left, top, clipWidth, clipHeight, 0, 0);
    }
}

} // namespace UI
