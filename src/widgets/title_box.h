// The timed title banners, as far as the game-core hub reaches them.
#pragma once

// PLACEHOLDER: waits for the title banners; shows none.
class TitleBox {
  public:
    TitleBox() = default;
    virtual ~TitleBox() = default;
    void Init();
    void Render();
    // Every frame, with the frame's milliseconds.
    void Animate(float elapsedMs);
    // Once per second of gathered time.
    void Tick();
};
