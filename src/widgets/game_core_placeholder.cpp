#include "widgets/game_core.h"

// PLACEHOLDER: waits for the widget layer; the hub is made by the graphics start.
GameCore* lpGameCore = nullptr;

// PLACEHOLDER: waits for the widget layer's per-frame update.
void GameCore::Update(float) {}
