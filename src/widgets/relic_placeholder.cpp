#include "widgets/relic.h"

#include "engine/d3d_device.h"
#include "widgets/window.h"

CRelic::~CRelic() {
    delete window;
}

// PLACEHOLDER: waits for the relic collection; the window is made but not built (no slots, no
// images, no texts).
void CRelic::Init() {
    if (!window) window = new CRelicWindow();
}

void CRelic::Render() {
    if (window) window->Render();
}

// PLACEHOLDER: waits for the relic window; nothing is shown.
int CRelic::ToggleWindow() {
    return 0;
}

// PLACEHOLDER: waits for the relic window's information panel and owned-relic images; only the
// window is drawn.
void CRelicWindow::Render() {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    if (window) window->RenderContainer(0, 0, w, h, 0, 0, -1, -1);
}

int CRelicWindow::OnMouseButton(CMouse* mouse) {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    return window && window->OnMouseButton(mouse, 0, 0, w, h, 0, 0) ? 1 : 0;
}

// PLACEHOLDER: waits for the relic slots; no relic is ever selected.
void CRelicWindow::OnMouseMove(CMouse* mouse) {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    if (window) window->OnMouseMove(mouse, 0, 0, w, h, 0, 0);
    selected = -1;
}

void CRelicWindow::OnResize() {
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    if (window)
        window->SetPosition((w >> 2) - (window->GetWidth() >> 1) + 30,
                            (h >> 2) - (window->GetHeight() >> 1) + 70);
}
