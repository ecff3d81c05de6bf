#include "widgets/game_core.h"

// PLACEHOLDER: waits for the widget layer; the hub is made by the graphics start.
GameCore* lpGameCore = nullptr;

// PLACEHOLDER: waits for the widget layer's per-frame update.
void GameCore::Update(float) {}

// PLACEHOLDER: waits for the widget layer's windows; the hub is only marked ready.
int GameCore::Init() {
    ready = 1;
    return 1;
}
