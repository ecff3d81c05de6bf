#include "widgets/element.h"

Element::Element() = default;

Element::Element(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}

// A child lives on while anyone else still holds it.
Element::~Element() = default;
