#include "widgets/element.h"

#include "widgets/input_objects.h"

Element::Element() = default;

Element::Element(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}

// A child lives on while anyone else still holds it.
Element::~Element() = default;

bool PointerInLeaf(const CMouse* mouse, int left, int top, int w, int h, int cutX, int cutY) {
    return mouse && left + cutX <= mouse->x && mouse->x <= left + w && top + cutY <= mouse->y &&
           mouse->y <= top + h;
}
