// The shared selection of a set of toggle buttons or toggle texts: members that share a group act
// as radio buttons.
#pragma once

#include "widgets/element.h"

#include <cstdint>

namespace UI {

class Group : public Element {
  public:
    static constexpr int kKind = 2;

    Group() = default;

    // Draws nothing, takes no input, holds nothing to give back.
    void Release() override {}
    int GetKind() override { return kKind; }

    int32_t spare = 0;
    // The id of the selected member; -1 for none.
    int32_t selectedId = -1;
};

// A click on a toggle member: in a group it selects the member (a selected one stays selected),
// without one it flips.
inline void ToggleMember(Group* group, int32_t& selected, int id) {
    if (group) {
        if (!selected) {
            group->selectedId = id;
            selected = 1;
        }
    } else {
        selected = selected ? 0 : 1;
    }
}

} // namespace UI
