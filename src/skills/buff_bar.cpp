// The buff bar: display copies of the running records with an icon, sliding into place, fading
// in and out, blinking before they end, the oldest leftmost.
#include "skills/timed_boosts.h"

#include "base/input_state.h"
#include "base/shell_state.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"

#include <algorithm>
#include <cstring>
#include <utility>

SkillRecord BuffBar[RUNNING_SKILL_SLOTS] = {};
int32_t BuffBarCount = 0;
int32_t BuffBarHover = -1;

namespace {

constexpr int ICON_SPACING = 32;
constexpr int SLIDE_STEP = 2;
constexpr int ALPHA_FULL = 255;
constexpr int FADE_STEPS = 180;
constexpr int BLINK_STEPS = 280;
constexpr int BLINK_PERIOD = 31;
constexpr int HOVER_LEFT = 10, HOVER_TOP = 11, HOVER_BOTTOM = 41;
constexpr int DESCRIPTION_Y = 42;

void StepIcon(SkillRecord& r, int place) {
    const int target = ICON_SPACING * place;
    if (r.nBuffX < target) r.nBuffX = std::min(r.nBuffX + SLIDE_STEP, target);
    if (r.nBuffX > target) r.nBuffX = std::max(r.nBuffX - SLIDE_STEP, target);
    const int left = r.nDurationSec * LOGIC_STEPS_PER_SECOND - r.nElapsedSteps;
    r.nBuffAlpha = std::min(r.nBuffAlpha + 1, ALPHA_FULL);
    if (left < FADE_STEPS && r.nBuffAlpha > 0) --r.nBuffAlpha;
    if (left < BLINK_STEPS && ++r.nBuffBlinkCount >= BLINK_PERIOD) {
        r.bBuffBlink = !r.bBuffBlink;
        r.nBuffBlinkCount = 0;
    }
}

// Neighbour swaps, as many passes as icons: the larger elapsed count moves left; each place keeps
// its own x.
void SortOldestFirst(int count) {
    for (int pass = 0; pass < count; ++pass)
        for (int i = 0; i + 1 < count; ++i) {
            SkillRecord& a = BuffBar[i];
            SkillRecord& b = BuffBar[i + 1];
            if (a.nElapsedSteps == 0 || a.nElapsedSteps >= b.nElapsedSteps) continue;
            std::swap(a.nBuffX, b.nBuffX);
            std::swap(a, b);
        }
}

} // namespace

int UpdateBuffBar() {
    SkillWindow::AttachBuffIcons();
    std::memset(static_cast<void*>(BuffBar), 0, sizeof BuffBar);
    int count = 0;
    for (SkillRecord& r : RunningSkillList) {
        if (!r.nInUse || !r.hBuffIcon) continue;
        StepIcon(r, count);
        BuffBar[count++] = r;
    }
    SortOldestFirst(count);
    BuffBarCount = count;

    BuffBarHover = -1;
    for (int k = 0; k < count; ++k) {
        const int x = HOVER_LEFT + ICON_SPACING * k;
        if (FrameMouseX < x || FrameMouseX > x + ICON_SPACING || FrameMouseY < HOVER_TOP ||
            FrameMouseY > HOVER_BOTTOM)
            continue;
        BuffBarHover = k;
        // The box is anchored at the icon's place, left of the hover box's edge.
        const int32_t anchor[2] = {ICON_SPACING * k, DESCRIPTION_Y};
        SkillWindow::BuildSkillInfo(&BuffBar[k], anchor, 1);
        break;
    }
    return count;
}
