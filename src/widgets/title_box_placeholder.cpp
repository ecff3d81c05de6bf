#include "widgets/title_box.h"

// PLACEHOLDER: waits for the title banners' windows.
void TitleBox::Init() {}
// PLACEHOLDER: waits for the title banners; none is shown.
void TitleBox::Render() {}
// PLACEHOLDER: waits for the title banners' fading.
void TitleBox::Animate(float) {}
// PLACEHOLDER: waits for the title banners' timers.
void TitleBox::Tick() {}
