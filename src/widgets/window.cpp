/*
 * Places a window inside its parent and hands drawing, updates and input down to its children.
 * Drawing runs from the first child to the last and input from the last to the first, so the child
 * drawn on top is asked first. Mouse moves set the hover state that button handling reads later,
 * while a press in the caption records the grab offset that later moves turn into a new position.
 * A hidden window draws nothing and passes on neither updates nor input.
 */
#include "widgets/window.h"

#include "engine/draw_2d.h"
#include "widgets/input_objects.h"
#include "widgets/ui_events.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace UI {

namespace {

// Children are walked by index, each held while it runs: an event handler fired from inside may
// add, remove or clear children of this very window.
template <class F> void EachChildFirstToLast(std::vector<std::shared_ptr<Element>>& children, F f) {
    // The size is read anew on each pass, so a child added during the walk is visited too, and a
    // shrunken list ends the walk sooner instead of being read past its end.
    for (size_t i = 0; i < children.size(); ++i) {
        std::shared_ptr<Element> child = children[i];
        if (child) f(*child);
    }
}

// Stops at the first child for which f answers true; true when one did.
template <class F> bool EachChildLastToFirst(std::vector<std::shared_ptr<Element>>& children, F f) {
    for (size_t i = children.size(); i-- > 0;) {
        // The list may have shrunk since the walk began: with five children cut to two by the
        // first call, indexes 3 and 2 are passed over and the walk goes on at 1.
        if (i >= children.size()) continue;
        std::shared_ptr<Element> child = children[i];
        if (child && f(*child)) return true;
    }
    return false;
}

bool PointerIn(const CMouse* mouse, int x, int y, int w, int h) {
    return Base::Rect{x, y, w, h}.Contains(Base::Point{mouse->x, mouse->y});
}

} // namespace

Window::Window(int x, int y, int width, int height)
    : Element(x, y, width, height), home{x, y, width, height} {}

void Window::AddElement(std::shared_ptr<Element> element) {
    children.push_back(std::move(element));
}

int Window::RemoveElement(const std::shared_ptr<Element>& element) {
    auto it = std::find(children.begin(), children.end(), element);
    if (it == children.end()) return 0;
    std::shared_ptr<Element> child = *it;
    if (child) child->Release();
    // Release may have changed the children; find it again.
    it = std::find(children.begin(), children.end(), element);
    if (it != children.end()) children.erase(it);
    return 1;
}

int Window::IsHovered() {
    // OnMouseMove does nothing on a hidden window, so a hover from before it was hidden would
    // otherwise stay set.
    if (!visible) hovered = 0;
    return hovered;
}

void Window::Release() {
    EachChildFirstToLast(children, [](Element& child) { child.Release(); });
    children.clear();
    ImageLoader::Release(background);
}

void Window::SetRect(int newX, int newY, int newWidth, int newHeight) {
    Element::SetRect(newX, newY, newWidth, newHeight);
    home = {newX, newY, newWidth, newHeight};
}

void Window::Update(float step) {
    if (!visible) return;
    EachChildFirstToLast(children, [step](Element& child) { child.Update(step); });
}

void Window::RenderContainer(int parentX, int parentY, int clipWidth, int clipHeight, int cutX, int cutY,
                             int outerWidth, int outerHeight) {
    if (!visible) return;
    if (outerWidth == -1) outerWidth = width;
    if (outerHeight == -1) outerHeight = height;
    if (clipWidth < 1 || clipHeight < 1) return;
    const int left = parentX + GetX(), top = parentY + GetY();
    const int w = std::min(width, clipWidth), h = std::min(height, clipHeight);
    if (fillColour != 0) DrawGradientBox(left, top, w, h, fillColour, fillColour);
    if (background)
        ImageRender::DrawImage(background, left, top, background->width, background->height, cutX, cutY,
                               0xFFFFFFFF, 1.0f, 0.0f, 16);
    EachChildFirstToLast(children, [&](Element& child) {
        const bool cut = child.UsesParentCut() == 1;
        const int childCutX = cut ? cutX : 0, childCutY = cut ? cutY : 0;
        // A window's plain Render is empty, so a nested window drawn through it would not show at
        // all.
        if (child.GetKind() == kKind)
            child.RenderContainer(left, top, w, h, childCutX, childCutY, outerWidth, outerHeight);
        else
            child.Render(left, top, w, h, childCutX, childCutY);
    });
    if (std::shared_ptr<Element> over = overlay) over->Render(left, top, w, h, cutX, cutY);
}

int Window::OnMouseButton(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int, int) {
    if (!visible || !mouse) return 0;
    int taken = hovered && opaque ? 1 : 0;
    const int left = parentX + GetX(), top = parentY + GetY();
    const int w = std::min(width, clipWidth), h = std::min(height, clipHeight);
    if (mouse->kind == clickKind && PointerIn(mouse, left, top, w, h)) UIEventRegistry::Fire(clickEvent);
    if (EachChildLastToFirst(
            children, [&](Element& child) { return child.OnMouseButton(mouse, left, top, w, h, 0, 0) != 0; }))
        taken = 1;
    // The overlay is offered the button even when a child took it, and its answer replaces the one
    // gathered so far.
    if (std::shared_ptr<Element> over = overlay)
        taken = over->OnMouseButton(mouse, left, top, clipWidth, clipHeight, 0, 0) != 0 ? 1 : 0;
    if (draggable) {
        if (dragging && mouse->kind == 2) {
            dragging = 0;
            return taken;
        }
        if (mouse->kind == 1 &&
            PointerIn(mouse, left + caption.x, top + caption.y, caption.width, caption.height)) {
            dragging = 1;
            // The parent's position is left out here and in the subtraction in OnMouseMove, so it
            // cancels out. With the window at x 100, a press at 130 stores 30; a move to 150 then
            // gives 120, and a move to 20 is held at 0.
            grabX = std::abs(mouse->x - GetX());
            grabY = std::abs(mouse->y - GetY());
            return 1;
        }
    }
    return taken;
}

void Window::OnMouseMove(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                         int cutY) {
    if (!visible || !mouse) return;
    const int left = parentX + GetX(), top = parentY + GetY();
    // What the parent's clip leaves to the right of and below this window's origin: at x 50 in a
    // clip of 200, a window 300 wide can be hovered over 150.
    const int restWidth = clipWidth - GetX(), restHeight = clipHeight - GetY();
    const int w = std::min(width, restWidth), h = std::min(height, restHeight);
    const int was = hovered;
    hovered = PointerIn(mouse, left, top, w, h) ? 1 : 0;
    EachChildLastToFirst(children, [&](Element& child) {
        if (child.UsesParentCut() == 1)
            child.OnMouseMove(mouse, left + cutX, top + cutY, w - cutX, h - cutY, cutX, cutY);
        else
            child.OnMouseMove(mouse, left, top, restWidth, restHeight, 0, 0);
        // The walk must not stop early: a child window the pointer has just left needs the move
        // too, or its hover would stay set.
        return false;
    });
    if (std::shared_ptr<Element> over = overlay)
        over->OnMouseMove(mouse, left, top, restWidth, restHeight, 0, 0);
    if (dragging) SetPosition(std::max(0, mouse->x - grabX), std::max(0, mouse->y - grabY));
    // Fires on entering and on leaving, after hovered has its new value, so a handler can tell the
    // two apart by reading it.
    if (hovered != was && hoverEvent != -1) UIEventRegistry::Fire(hoverEvent);
}

int Window::OnMouseWheel(CMouse* mouse, int parentX, int parentY, int clipWidth, int clipHeight, int cutX,
                         int cutY) {
    if (!visible || !mouse) return 0;
    const int left = parentX + GetX(), top = parentY + GetY();
    const int w = std::min(width, clipWidth - GetX()), h = std::min(height, clipHeight - GetY());
    return EachChildLastToFirst(children,
                                [&](Element& child) {
                                    return child.OnMouseWheel(mouse, left + cutX, top + cutY, w - cutX,
                                                              h - cutY, cutX, cutY) != 0;
                                })
               ? 1
               : 0;
}

int Window::OnChar(CKeyboard* keyboard) {
    if (!visible) return 0;
    // The first child that takes the character ends the walk, so it is never taken twice.
    return EachChildLastToFirst(children, [&](Element& child) { return child.OnChar(keyboard) != 0; }) ? 1
                                                                                                       : 0;
}

int Window::OnKey(CKeyboard* keyboard) {
    if (!visible) return 0;
    int taken = 0;
    // Unlike a character, a key goes on to the remaining children after one has taken it.
    EachChildLastToFirst(children, [&](Element& child) {
        if (child.OnKey(keyboard)) taken = 1;
        return false;
    });
    return taken;
}

} // namespace UI
