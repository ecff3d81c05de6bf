// Widget events: owners register a handler once and store the id it gets in a widget field; the
// widget fires the id when its condition is met.
#pragma once

#include "widgets/element.h"

#include <cstdint>
#include <functional>
#include <vector>

// Carries nothing: a handler learns what happened from the id it was bound to.
struct UIEventArgs {};

using UIEventHandler = std::function<void(const UIEventArgs&)>;

class UIEventRegistry {
  public:
    struct Entry {
        UIEventHandler handler;
        int32_t id;
    };

    // Appends the handler under the next id (1, 2, 3, ...; never reused) and returns that id.
    static int Register(UIEventHandler handler);
    // Calls the handler of the entry with this id; an id no entry has (-1 and 0 among them) does
    // nothing.
    static void Fire(int id);

    // Entries stay until the process ends, so the objects handlers are bound to must live as long.
    static std::vector<Entry> entries;
    static int32_t counter;
};

namespace UI {
// An element with one value for its owner; it replaces none of the element's operations.
class Event : public Element {
  public:
    using Element::Element;
    int32_t value = 0;
};
} // namespace UI
