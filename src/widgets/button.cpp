#include "widgets/button.h"

#include "widgets/dropdown_menu.h"
#include "widgets/group.h"
#include "widgets/input_objects.h"
#include "widgets/ui_events.h"

#include <algorithm>

namespace UI {

namespace {

constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFF;
constexpr DWORD SPRITE_FLAGS = 16;

bool IsButtonUp(int kind) {
    return kind == 2 || kind == 4;
}

} // namespace

Button::Button(int x, int y, int width, int height) : Element(x, y, width, height) {}

void Button::SetImages(const std::string& normalPath, const std::string& hoverPath) {
    normalImage = ImageLoader::Load(normalPath);
    hoverImage = ImageLoader::Load(hoverPath);
}

void Button::Release() {
    ImageLoader::Release(normalImage);
    ImageLoader::Release(hoverImage);
    ImageLoader::Release(disabledImage);
}

bool Button::Contains(const CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                      int cutY) const {
    return PointerInLeaf(mouse, parentX + x, parentY + y, std::min(width, clipWidth),
                         std::min(height, clipHeight), cutX, cutY);
}

void Button::OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                         int cutY) {
    if (!visible || disabled || !mouse) return;
    hovered = Contains(mouse, parentX, parentY, clipWidth, clipHeight, cutX, cutY) ? 1 : 0;
}

int Button::OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                          int cutY) {
    if (!visible || disabled || !mouse) return 0;
    // A release anywhere ends a repeat, so a button left while held stops firing.
    if (repeat && held && IsButtonUp(mouse->kind)) held = 0;
    if (!Contains(mouse, parentX, parentY, clipWidth, clipHeight, cutX, cutY)) return 0;
    if (dropdownMenu && dropdownMenu->toggleKind == mouse->kind) {
        if (dropdownMenu->visible)
            dropdownMenu->CloseMenu();
        else
            dropdownMenu->OpenMenu();
        return 1;
    }
    // Mend: only the clicking kind toggles: the window offers the release too, so the press and
    // the release of one click would otherwise flip the state twice and leave it as it was.
    if (toggle && mouse->kind == triggerKind) ToggleMember(group.get(), selected, GetID());
    if ((eventId == 0 || mouse->kind != triggerKind) && !held) return 0;
    if (repeat) held = 1;
    UIEventRegistry::Fire(eventId);
    return 1;
}

void Button::Render(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY) {
    if (!visible || clipWidth - x <= 0 || clipHeight - y <= 0) return;
    const int w = std::min(width, clipWidth - x);
    int h = std::min(height, clipHeight - y);
    if (h <= 1) h = height;
    const int left = parentX + x, top = parentY + y;
    if (disabled) {
        ImageRender::DrawImage(disabledImage, left, top, w, h, cutX, cutY, OPAQUE_WHITE, 1.0f, 0.0f,
                               SPRITE_FLAGS);
        hovered = 0;
        selected = 0;
        return;
    }
    if (repeat && held) UIEventRegistry::Fire(eventId);
    // Another member of the group was chosen since the last frame.
    if (selected && group && group->selectedId != GetID()) selected = 0;
    const ImagePtr& image = hovered || selected ? hoverImage : normalImage;
    ImageRender::DrawImage(image, left, top, w, h, cutX, cutY, OPAQUE_WHITE, 1.0f, 0.0f, SPRITE_FLAGS);
}

} // namespace UI
