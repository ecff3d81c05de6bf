#include "interface/interface_states.h"
#include "interface/quest_services.h"

// The windows of the interface's later parts: their flags are kept, their window methods do
// nothing and they draw nothing until they are built.

// PLACEHOLDER: waits for the warp-gate window; never open.
int32_t WarpGateWindowOpen = 0;
int WarpGateWindow::Init() {
    return 1;
}
int WarpGateWindow::Draw() {
    return 1;
}
int WarpGateWindow::Main() {
    return 1;
}
int WarpGateWindow::Close() {
    return 1;
}
int WarpGateWindow::KeyDown() {
    return 1;
}
int WarpGateWindow::LButtonDown(int, int) {
    return 1;
}
int WarpGateWindow::LButtonUp(int, int) {
    return 1;
}
int WarpGateWindow::RButtonDown(int, int) {
    return 1;
}
int WarpGateWindow::RButtonUp(int, int) {
    return 1;
}
int WarpGateWindow::Open() {
    return 1;
}

// PLACEHOLDER: waits for the quest window's start and finish marks; none is raised.
int32_t QuestMarkPending = 0;
