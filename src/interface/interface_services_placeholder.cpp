#include "interface/interface_services.h"

#include "app/frame_loop.h"
#include "units/unit_info.h"

// PLACEHOLDER: waits for the guide map; never open.
int GuideMapState = 0;
// PLACEHOLDER: waits for the arena data; never loaded.
int ZezovuroDataLoaded = 0;

// PLACEHOLDER: waits for the interface windows.
int InitInterface() {
    return 1;
}
// PLACEHOLDER: waits for the interface windows.
int CloseInterface() {
    return 1;
}
// PLACEHOLDER: waits for the interface's per-step dispatch.
int MainInterface() {
    return 1;
}
// PLACEHOLDER: waits for the guide-map frame step.
int RunInterfaceFrame() {
    return 1;
}
// PLACEHOLDER: waits for the cursor images.
int LoadCursorImages() {
    return 1;
}
// PLACEHOLDER: waits for the cursor drawing.
int DrawMouseCursor() {
    return 1;
}
// PLACEHOLDER: waits for the 2D image blit.
int DrawClippedImage(int, int, IDirect3DTexture9*, int, int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the guide map.
int InitGuideMap() {
    return 1;
}
// PLACEHOLDER: waits for the guide map.
int MainGuideMap() {
    return 1;
}
// PLACEHOLDER: waits for the party window.
int ClearPartyWindow() {
    return 1;
}
// PLACEHOLDER: waits for the arena bitmap font.
int LoadFontImage() {
    return 1;
}
// PLACEHOLDER: waits for the arena animations.
int MainZezovuroAnims() {
    return 1;
}
// PLACEHOLDER: waits for the arena data.
int ReleaseZezovuroData() {
    return 1;
}
// PLACEHOLDER: waits for the new-quest notice; never shown.
int IsQuestNoticeShown() {
    return 0;
}
// PLACEHOLDER: waits for the new-quest notice.
int DismissQuestNotice() {
    return 1;
}

// PLACEHOLDER: waits for the interface shell's windows; nothing is drawn.
int DrawInterface() {
    return 0;
}
// PLACEHOLDER: waits for the arena animations; nothing is drawn.
int DrawZezovuroAnims() {
    return 0;
}
// PLACEHOLDER: waits for the party window; nothing is drawn.
int DrawPartyWindow() {
    return 0;
}
// PLACEHOLDER: waits for the party window; nothing is drawn.
int DrawPartyWindowTop() {
    return 0;
}

// PLACEHOLDER: waits for the guide map; nothing is drawn.
int DrawGuideMap() {
    return 0;
}
// PLACEHOLDER: waits for the player-state getters; the character record's values.
int GetPlayerLife() {
    return PlayerInfo ? PlayerInfo->life : 0;
}
// PLACEHOLDER: waits for the player-state getters; the character record's values.
int GetPlayerMana() {
    return PlayerInfo ? PlayerInfo->mana : 0;
}
// PLACEHOLDER: waits for the main bar; running.
int MainBarRunToggle = 1;
