// The floating combat numbers, as far as the game-core hub reaches them.
#pragma once

// PLACEHOLDER: waits for the floating combat numbers; it holds none.
class CDamageInfoController {
  public:
    CDamageInfoController() = default;
    virtual ~CDamageInfoController() = default;
    void Init();
    // Draws the floating numbers; the older interface calls it in the middle of its draw.
    void Render();
};
