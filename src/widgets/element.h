// The root of the retained-mode widget set: the element record, the operations every widget class
// shares, and the typed lookup of a child by id.
//
// Geometry of every draw and mouse call: the parent's absolute origin, the extent of the parent's
// visible area measured from that origin (the clip), and the cut, the strip at the element's left
// and top that is hidden (drawn from that source offset, and deaf to the mouse).
#pragma once

#include "base/base_types.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMouse;
class CKeyboard;

// The leaf widgets' hit test: the pointer in [left + cut x, left + w] by [top + cut y, top + h],
// both ends included.
bool PointerInLeaf(const CMouse* mouse, int left, int top, int w, int h, int cutX, int cutY);

class Element {
  public:
    Element();
    Element(int x, int y, int width, int height);
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    virtual ~Element();

    // Gives back cached images and empties children or rows; owners call it before they drop a
    // subtree. The element itself has nothing to give back.
    virtual void Release() {}
    virtual int GetID() { return id; }
    virtual void SetID(int value) { id = value; }
    virtual int GetX() { return x; }
    virtual int GetY() { return y; }
    virtual void SetWidth(int value) { width = value; }
    virtual int GetWidth() { return width; }
    virtual void SetHeight(int value) { height = value; }
    virtual int GetHeight() { return height; }
    // Kept for the builders; no class acts on it.
    virtual void SetOption(int) {}
    virtual void SetPosition(int newX, int newY) {
        x = newX;
        y = newY;
    }
    virtual void SetKind(int value) { kind = value; }
    virtual int GetKind() { return kind; }
    virtual void SetRect(int newX, int newY, int newWidth, int newHeight) {
        x = newX;
        y = newY;
        width = newWidth;
        height = newHeight;
    }
    virtual Base::Rect GetRect() { return {x, y, width, height}; }
    virtual void Update(float) {}
    virtual void Render(int, int, int, int, int, int) {}
    // As Render, with the outer width and height (-1: the element's own) that containers pass on.
    virtual void RenderContainer(int, int, int, int, int, int, int, int) {}
    // Input results: not 0 when the element took the event.
    virtual int OnMouseButton(CMouse*, int, int, int, int, int, int) { return 0; }
    virtual void OnMouseMove(CMouse*, int, int, int, int, int, int) {}
    virtual int OnMouseWheel(CMouse*, int, int, int, int, int, int) { return 0; }
    virtual int OnChar(CKeyboard*) { return 0; }
    virtual int OnKey(CKeyboard*) { return 0; }
    // 1: the element takes its container's cut; 0: it is placed from the container's origin
    // without a cut.
    virtual int UsesParentCut() { return 1; }

    // The first direct child with this id, as a T; empty when that child is not a T or when no
    // child has the id. Grandchildren are not searched, nor children after the first match.
    template <class T> std::shared_ptr<T> GetElement(int wanted) const {
        for (const std::shared_ptr<Element>& child : children) {
            if (child && child->GetID() == wanted) return std::dynamic_pointer_cast<T>(child);
        }
        return {};
    }

    std::vector<std::shared_ptr<Element>> children;
    int32_t id = -1;
    int32_t visible = 1;
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
    int32_t kind = 0;
};
