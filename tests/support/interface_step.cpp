/*
 * Runs one interface step for a chosen set of windows by temporarily replacing the click handlers
 * of all others in the master's tables. The button dispatch runs while they are replaced, then the
 * chosen windows' update calls follow in table order. The mouse position is mapped before both and
 * mapped back at the end.
 */
#include "support/interface_step.h"

#include "base/input_state.h"
#include "engine/draw_2d.h"
#include "interface/interface_master.h"
#include "support/kept_globals.h"

namespace testing_support {

namespace {

int NoClick(int, int) {
    return 1;
}

} // namespace

InterfaceStep::InterfaceStep(std::initializer_list<const char*> windows) {
    for (const char* w : windows)
        windows_.emplace_back(w);
}

// A row without a name matches nothing, so its clicks are silenced and its update is skipped.
bool InterfaceStep::Named(const char* name) const {
    if (!name) return false;
    for (const std::string& w : windows_)
        if (w == name) return true;
    return false;
}

void InterfaceStep::operator()() const {
    MapMouseToInterface(&MousePosX, &MousePosY, 1);
    {
        // The rows of the windows not named answer nothing for the time of the dispatch.
        KeptGlobals kept;
        // The row must be kept before its call is replaced, or the stub itself would be saved.
        const auto silence = [&](sWINDOW_CLICK& row) {
            kept.Keep(row);
            if (!Named(row.name)) row.call = NoClick;
        };
        for (sWINDOW_CLICK& row : InterfaceLeftDownFirst)
            silence(row);
        for (sWINDOW_CLICK& row : InterfaceLeftDownOrder)
            silence(row);
        for (sWINDOW_CLICK& row : InterfaceLeftUpOrder)
            silence(row);
        for (sWINDOW_CLICK& row : InterfaceRightDownOrder)
            silence(row);
        for (sWINDOW_CLICK& row : InterfaceRightUpOrder)
            silence(row);
        silence(InterfaceLeftUpFirst);
        silence(InterfaceRightDownFirst);
        silence(InterfaceRightUpFirst);
        // Must stay inside this block, while kept is alive and the stubs are in place.
        DeliverInterfaceButtons();
    }
    for (const sWINDOW_CALL& row : InterfaceMainOrder)
        if (Named(row.name)) row.call();
    MapMouseToInterface(&MousePosX, &MousePosY, 0);
}

} // namespace testing_support
