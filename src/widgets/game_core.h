// The game-core hub of the newer interface, as far as the frame loop reaches it.
#pragma once

class CTimer;

// PLACEHOLDER: the hub waits for the widget layer; only what the frame loop touches.
class GameCore {
  public:
    virtual ~GameCore() = default;
    void Update(float elapsedMs);
    // Prepares the hub's windows and marks it ready.
    int Init();
    int ready = 0;
    CTimer* frameTimer = nullptr;
};

extern GameCore* lpGameCore;
