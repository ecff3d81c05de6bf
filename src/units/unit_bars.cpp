/*
 * Draws life bars in screen space as two layers: a frame image, then a fill image cut to a width
 * worked out from the life and its maximum. LoadLifeBarImages has to run first, since both image
 * indices start at -1. The small bars share one helper and differ only in fill colour. The boss
 * bar picks a style row, scales it with the window and depends on a mark kept in the unit, which
 * this code sets but does not clear.
 */
#include "units/unit_bars.h"

#include "base/process_globals.h"
#include "engine/draw_2d.h"
#include "engine/engine_config.h"
#include "engine/materials.h"
#include "units/unit.h"
#include "world/field_record.h"

int LifeBarFrameImage = -1;
int LifeBarFillImage = -1;

namespace {

// The bar images are 128 x 16; the frame's source is 100 x 15 from the top-left texel.
constexpr float LIFE_BAR_TEX_WIDTH = 128.0f;
constexpr float LIFE_BAR_TEX_HEIGHT = 16.0f;
constexpr float LIFE_BAR_SOURCE_WIDTH = 100.0f;
constexpr float LIFE_BAR_SOURCE_HEIGHT = 15.0f;
constexpr float LIFE_BAR_DRAWN_WIDTH = 60.0f;
constexpr float LIFE_BAR_DRAWN_HEIGHT = 11.2f;
// Equal to 60 / 100, the frame's drawn width over its source width, so fill and frame stay
// aligned: a full fill of 95 texels is drawn 57 wide.
constexpr float LIFE_BAR_FILL_SCALE = 0.6f;
// The fill is cut to 3 + 92 * life / max texels: 3 at zero life, 49 at half and 95 at full.
constexpr int LIFE_BAR_FILL_SPAN = 92;
constexpr int LIFE_BAR_FILL_START = 3;
constexpr int LIFE_BAR_TEST_WIDTH = 50;
constexpr int LIFE_BAR_TEST_HEIGHT = 8;
constexpr uint32_t LIFE_BAR_PLAIN_FILL = 0xFFA0A0FF;

bool LifeBarOnScreen(int x, int y) {
    return x >= 0 && y >= 0 && x + LIFE_BAR_TEST_WIDTH < WinSizeX && y + LIFE_BAR_TEST_HEIGHT < WinSizeY;
}

int DrawSmallLifeBar(int x, int y, int life, int maxLife, uint32_t fillColour) {
    // A zero maximum is refused before it becomes a divisor. A bar that fails the screen test is
    // left out whole, not clipped.
    if (maxLife == 0 || !LifeBarOnScreen(x, y)) return 0;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    DrawIndexedImagePart(LifeBarFrameImage, fx, fy, LIFE_BAR_DRAWN_WIDTH, LIFE_BAR_DRAWN_HEIGHT,
                         LIFE_BAR_TEX_WIDTH, LIFE_BAR_TEX_HEIGHT, 0, 0, LIFE_BAR_SOURCE_WIDTH,
                         LIFE_BAR_SOURCE_HEIGHT, 255);
    const int w = life * LIFE_BAR_FILL_SPAN / maxLife + LIFE_BAR_FILL_START;
    DrawIndexedImagePartColor(LifeBarFillImage, fx, fy, LIFE_BAR_FILL_SCALE * static_cast<float>(w),
                              LIFE_BAR_DRAWN_HEIGHT, LIFE_BAR_TEX_WIDTH, LIFE_BAR_TEX_HEIGHT, 0, 0,
                              static_cast<float>(w), LIFE_BAR_SOURCE_HEIGHT, fillColour);
    return 1;
}

} // namespace

int LoadLifeBarImages() {
    LifeBarFrameImage = RegisterImage("image\\Energy_Red.tga", nullptr, 0, 0, 0, 1);
    LifeBarFillImage = RegisterImage("image\\Energy_Blue.tga", nullptr, 0, 0, 0, 1);
    return LifeBarFrameImage >= 0 && LifeBarFillImage >= 0;
}

uint32_t GetLifeBarColour(int life, int maxLife) {
    if (maxLife <= 0) return 0xFFFF0000u;
    // Mend: a life outside 0..max, which a unit's record can hold, made q leave 0..510 and carried
    // red or green into the neighbouring channels; q is held to its range.
    const int64_t share = static_cast<int64_t>(life) * 511 / maxLife;
    // Squaring holds the bar near red for longer: 50 of 100 gives share 255 and q 127, so
    // 0xFFFF7F00, and yellow comes only at about 71 of 100.
    int64_t q = share * share / 512;
    // The square of a negative share is positive, so the sign must be tested on share.
    if (share < 0) q = 0;
    if (q > 510) q = 510;
    // Below 256 green climbs beside full red; from 256 on red falls beside full green. Full life
    // gives q 510 and so 0xFF01FF00.
    const uint32_t red = q < 256 ? 255u : static_cast<uint32_t>(255 - (q - 256));
    const uint32_t green = q < 256 ? static_cast<uint32_t>(q) : 255u;
    return 0xFF000000u | (red << 16) | (green << 8);
}

int smUNIT::DrawHpBar(int x, int y, int current, int maximum) {
    return DrawSmallLifeBar(x, y, current, maximum, LIFE_BAR_PLAIN_FILL);
}

int smUNIT::DrawHpBarColored(int x, int y) {
    const int life = smCharInfo.life, maxLife = smCharInfo.lifeMax;
    return DrawSmallLifeBar(x, y, life, maxLife, GetLifeBarColour(life, maxLife));
}

namespace {

constexpr int BOSS_MONSTER_BY_HITS = 5632;
constexpr int BOSS_HITS_NEEDED = 10;
constexpr int BossMonsters[] = {20496, 20512, 20513, 20514, 20515, 20528};

struct LargeBarStyle {
    int testWidth, testHeight;
    float sourceWidth, texWidth;
    float drawnWidth, drawnHeight;
    int fillSpan, fillStart;
};
constexpr LargeBarStyle LargeStyle = {250, 20, 250.0f, 320.0f, 250.0f, 20.0f, 228, 7};
constexpr LargeBarStyle SmallStyle = {100, 16, 100.0f, 128.0f, 100.0f, 16.0f, 92, 3};

} // namespace

int UsesLargeLifeBar() {
    if (!smConfig.largeHpBar) return 0;
    const sFIELD* field = PlayerUnit ? GetUnitField(PlayerUnit) : nullptr;
    // With no player or no field known, the option alone decides.
    return !field || (field->FieldNumber != 30 && field->FieldNumber != 33);
}

int smUNIT::DrawLargeHpBar(int x, int y) {
    if (smCharInfo.kind == UNIT_KIND_MONSTER) {
        const int code = smCharInfo.monsterCode;
        bool boss = code == BOSS_MONSTER_BY_HITS && hitsSent >= BOSS_HITS_NEEDED;
        for (int c : BossMonsters)
            boss = boss || code == c;
        // The mark is set before the screen test below, so a boss is marked even while its bar
        // lies outside the window.
        if (boss) bossMark = 1;
    }
    if (!bossMark) return 0;
    const int life = smCharInfo.life, maxLife = smCharInfo.lifeMax;
    const LargeBarStyle& style = UsesLargeLifeBar() ? LargeStyle : SmallStyle;
    if (maxLife == 0 || x < 0 || y < 0 || x + style.testWidth >= WinSizeX || y + style.testHeight >= WinSizeY)
        return 0;
    // 4:3 screens scale from 800 wide, others from 1000.
    const float s = WinSizeY == (WinSizeX / 4) * 3 ? float(WinSizeX) / 800.0f : float(WinSizeX) / 1000.0f;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Only the drawn sizes take the scale; the texel sizes stay. A 1024 x 768 window gives s =
    // 1.28, a 1920 x 1080 one 1.92.
    DrawIndexedImagePart(LifeBarFrameImage, fx, fy, style.drawnWidth * s, style.drawnHeight * s,
                         style.texWidth, LIFE_BAR_TEX_HEIGHT, 0, 0, style.sourceWidth, LIFE_BAR_SOURCE_HEIGHT,
                         255);
    // At zero life the frame stands alone; without this test the fillStart texels would still
    // show.
    if (life > 0) {
        const int w = life * style.fillSpan / maxLife + style.fillStart;
        DrawIndexedImagePartColor(LifeBarFillImage, fx, fy, static_cast<float>(w) * s, style.drawnHeight * s,
                                  style.texWidth, LIFE_BAR_TEX_HEIGHT, 0, 0, static_cast<float>(w),
                                  LIFE_BAR_SOURCE_HEIGHT, GetLifeBarColour(life, maxLife));
    }
    return 1;
}
