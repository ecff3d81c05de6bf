/*
 * Plays a shared 3D model as an effect: Start places it, Main advances the frame and fades the
 * colour once per step, and Draw poses the model and renders it with that colour. Start does not
 * set endFrame, and a finished single play clears it, so the owner must set it for each play.
 */
#include "effects/objects/effect_model.h"

#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "sound/game_sound.h"

namespace {

constexpr int32_t FIRST_FRAME = EFFECT_MODEL_FRAME - 1;
constexpr int32_t START_COLOUR = -50;
constexpr int32_t FADE_STEPS = 15;
constexpr int32_t FADE_PER_STEP = 10;
constexpr int32_t PLAY_ONCE = 100;
constexpr int32_t SPEAR_RISE_CODE = 0x1010003;
constexpr int32_t SPEAR_RISE_SOUND = 4145;

void SetColourOffsets(int value) {
    MainPipeline.colourOffsetR = MainPipeline.colourOffsetG = MainPipeline.colourOffsetB =
        MainPipeline.colourOffsetA = value;
}

} // namespace

void HoEffectPat::Reset() {
    live = 0;
    frame = 0;
    colour = 0;
    frameStep = 80;
}

int HoEffectPat::Start(int x, int y, int z, int ax, int ay, int az, smMODEL* m, int v) {
    if (live) return 0;
    Reset();
    SetPosOffset(0, 0, 0);
    live = 1;
    SetPos(x, y, z);
    frame = FIRST_FRAME;
    if (m) m->currentFrame = frame;
    colour = START_COLOUR;
    angleX = ax;
    angleZ = az;
    // Half a turn is added to the negated angle: ay 0 gives 2048.
    heading = (-ay - 2048) & ANGLE_MASK;
    model = m;
    // The value is the play mode: 100 plays once.
    playMode = v;
    return 1;
}

int HoEffectPat::Main() {
    if (!live) return 1;
    // A loop moves past the first frame within the same step, so the sound plays once per Start.
    if (frame == FIRST_FRAME && GetCode() == SPEAR_RISE_CODE) {
        smVEC3 at{};
        GetCurrentPos(&at);
        PlayEffectSound(SPEAR_RISE_SOUND, at.x, at.y, at.z, 0);
    }
    if (frame > endFrame * EFFECT_MODEL_FRAME - 1) {
        if (playMode == PLAY_ONCE) {
            endFrame = 0;
            Reset();
            return 1;
        }
        frame = FIRST_FRAME;
        colour = 255;
    }
    // With endFrame 30 and frameStep 80 the fade covers frames 3679 to 4799: 15 steps of 10, so
    // 150 in all.
    if (frame > endFrame * EFFECT_MODEL_FRAME - frameStep * FADE_STEPS - 1) colour -= FADE_PER_STEP;
    frame += frameStep;
    return 1;
}

void DrawEffectModel(smMODEL* model, int frame, const smVEC3& at, const int angles[3], int colour, int x,
                     int y, int z, int ax, int ay, int az, bool alphaOnly) {
    MainPipeline.BeginFrame();
    if (alphaOnly)
        MainPipeline.colourOffsetA = colour;
    else
        SetColourOffsets(colour);
    // Frame and pose are written before each render, so effects sharing one model do not show each
    // other's state.
    model->currentFrame = frame;
    model->SetPosition(at, smROT3{angles[0], angles[1], angles[2]});
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    model->Render(smVEC3{x, y, z}, smROT3{ax, ay, az});
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // The offsets belong to the shared pipeline and would tint whatever is drawn next.
    SetColourOffsets(0);
}

int HoEffectPat::Draw(int x, int y, int z, int ax, int ay, int az) {
    if (!live || !model) return 1;
    smVEC3 at{};
    GetCurrentPos(&at);
    const int angles[3] = {angleX, heading, angleZ};
    DrawEffectModel(model, frame, at, angles, colour, x, y, z, ax, ay, az);
    return 1;
}
