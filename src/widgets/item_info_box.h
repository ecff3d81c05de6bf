// The item information box, as far as the game-core hub reaches it.
#pragma once

#include "widgets/element.h"

namespace UI {
// PLACEHOLDER: waits for the item information box; an empty element that draws nothing.
class ItemInfoBox : public Element {
  public:
    using Element::Element;
    void Init();
};
} // namespace UI
