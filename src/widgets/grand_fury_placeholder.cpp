#include "widgets/grand_fury.h"

#include "engine/d3d_device.h"
#include "widgets/window.h"

CGrandFury::~CGrandFury() {
    delete window;
}

// PLACEHOLDER: waits for the boss event; the window is made but not built (no widgets, no
// images), and the bar's images and texts are not loaded.
void CGrandFury::Init() {
    if (!window) window = new CGrandFuryWindow();
}

// PLACEHOLDER: waits for the boss event's countdown and boss bars; only the window is drawn.
void CGrandFury::Render() {
    if (window) window->Render();
}

// PLACEHOLDER: waits for the boss event's countdown.
void CGrandFury::Tick() {}

// PLACEHOLDER: waits for the boss event window's countdown text; the windows are drawn.
void CGrandFuryWindow::Render() {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    if (mainWindow) mainWindow->RenderContainer(0, 0, w, h, 0, 0, -1, -1);
    if (aboutWindow) aboutWindow->RenderContainer(0, 0, w, h, 0, 0, -1, -1);
}

int CGrandFuryWindow::OnChar(CKeyboard* keyboard) {
    return mainWindow && mainWindow->OnChar(keyboard) ? 1 : 0;
}

int CGrandFuryWindow::OnKey(CKeyboard* keyboard) {
    return mainWindow && mainWindow->OnKey(keyboard) ? 1 : 0;
}

int CGrandFuryWindow::OnMouseButton(CMouse* mouse) {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    if (aboutWindow && aboutWindow->OnMouseButton(mouse, 0, 0, w, h, 0, 0)) return 1;
    return mainWindow && mainWindow->OnMouseButton(mouse, 0, 0, w, h, 0, 0) ? 1 : 0;
}

int CGrandFuryWindow::OnMouseWheel(CMouse* mouse) {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    if (aboutWindow && aboutWindow->OnMouseWheel(mouse, 0, 0, w, h, 0, 0)) return 1;
    return mainWindow && mainWindow->OnMouseWheel(mouse, 0, 0, w, h, 0, 0) ? 1 : 0;
}

void CGrandFuryWindow::OnMouseMove(CMouse* mouse) {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    if (mainWindow) mainWindow->OnMouseMove(mouse, 0, 0, w, h, 0, 0);
    if (aboutWindow) aboutWindow->OnMouseMove(mouse, 0, 0, w, h, 0, 0);
}

void CGrandFuryWindow::OnResize() {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    if (mainWindow) {
        mainWindow->SetPosition((w >> 2) - (mainWindow->GetWidth() >> 1) + 30,
                                (h >> 2) - (mainWindow->GetHeight() >> 1) + 78);
    }
    if (aboutWindow) {
        aboutWindow->SetPosition((w >> 2) + (w >> 1) - (aboutWindow->GetWidth() >> 1) - 30,
                                 (h >> 2) - (aboutWindow->GetHeight() >> 1) + 78);
    }
}
