#include "widgets/ui_events.h"

#include <utility>

std::vector<UIEventRegistry::Entry> UIEventRegistry::entries;
int32_t UIEventRegistry::counter = 0;

int UIEventRegistry::Register(UIEventHandler handler) {
    ++counter;
    entries.push_back({std::move(handler), counter});
    return counter;
}

void UIEventRegistry::Fire(int id) {
    for (const Entry& entry : entries) {
        if (entry.id != id) continue;
        // A handler may register more handlers (a builder run from a click), which moves the
        // entries: call a copy.
        UIEventHandler handler = entry.handler;
        if (handler) handler(UIEventArgs{});
        return;
    }
}
