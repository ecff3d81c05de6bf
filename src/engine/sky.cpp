// The sky manager: set changes and their cross-fades, the delayed area light, the fog easing, the
// weather of certain codes and the drawing of the dome layers.
#include "engine/sky.h"

#include "base/process_globals.h"
#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "engine/player_view.h"
#include "engine/render_pipeline.h"
#include "win32.h"

#include <cmath>
#include <cstring>

smSKY MainSky;
sSKY_PARTICLE_STARTERS SkyParticleStarters = {};

// The colour in force and the one it should reach. A sky change writes only the target, once its
// delay is over; an indoor field writes both, so its light is there at once.
int32_t AreaLightColor[3];
int32_t AreaLightTarget[3];
int32_t DarknessLevel;
int32_t DarknessTarget;

namespace {

// SetRenderState takes a DWORD, but the fog distances are floats, so their bit pattern is passed
// on rather than a converted number.
DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void SetDeviceState(D3DRENDERSTATETYPE state, DWORD value) {
    if (lpD3DDevice) lpD3DDevice->SetRenderState(state, value);
}

// One unit per call, so an integer value lands exactly on its target and never swings around it.
int MoveToward(int value, int target) {
    return value < target ? value + 1 : value > target ? value - 1 : value;
}

bool IsIndoorFieldType(int type) {
    return type == FIELD_TYPE_INDOOR_A || type == FIELD_TYPE_INDOOR_B;
}

} // namespace

// Sky code -> set index.
constexpr struct {
    int16_t code, set;
} kSkyCodeSets[] = {
    {1, 6},   {2, 4},   {3, 5},   {4, 8},   {5, 9},   {6, 10},  {7, 0},    {8, 1},    {9, 3},   {10, 3},
    {11, 2},  {12, 2},  {17, 13}, {18, 11}, {19, 12}, {20, 16}, {21, 16},  {22, 14},  {23, 15}, {24, 18},
    {25, 19}, {32, 9},  {33, 20}, {34, 21}, {35, 23}, {36, 24}, {37, 25},  {38, 26},  {39, 27}, {40, 28},
    {41, 29}, {42, 30}, {43, 31}, {44, 32}, {45, 33}, {46, 34}, {128, 22}, {512, 17},
};

// Returns -1 for a code without a row; SelectSkyForCode then keeps the present sky. Several codes
// may share a set, as 9 and 10 share set 3.
int GetSkySetForCode(int code) {
    for (const auto& row : kSkyCodeSets)
        if (row.code == code) return row.set;
    return -1;
}

// -1 means none for the code, both sets, the pending light and the snow emitter. With no current
// set, the first SetSky shows its set at full strength instead of cross-fading.
void smSKY::Init() {
    code = -1;
    current = -1;
    previous = -1;
    fadeACurrent = 100;
    step = 0;
    lightDelay = -1;
    lightRed = lightGreen = lightBlue = 0;
    fogRed = fogGreen = fogBlue = fogAlpha = 0;
    fogRedTarget = fogGreenTarget = fogBlueTarget = fogAlphaTarget = 0;
    fogStart = fogStartTarget = 1000;
    fogEnd = fogEndTarget = 3000;
    lightningCountdown = 200;
    flashBrightness = 65;
    flashOn = flashToggle = flashCount = strikeCount = 0;
    snowEmitter = -1;
    snowStarted = 0;
}

// Sets targets only; StepFog does the moving. Distances are kept in quarters and multiplied by 4
// on the way to the pipeline: a set's fogStart of 2000 becomes 500 here, if the limit allows, and
// reaches the device as 2000 again.
void smSKY::SetFogTargets(const smSKY_SET& set) {
    if (set.fogOn) {
        MainPipeline.hwFogReady = 1;
        fogRedTarget = set.fogRed;
        fogGreenTarget = set.fogGreen;
        fogBlueTarget = set.fogBlue;
        fogAlphaTarget = set.fogAlpha;
        fogStartTarget = set.fogStart / 4 < SKY_FOG_LIMIT ? set.fogStart / 4 : SKY_FOG_LIMIT;
        fogEndTarget = set.fogEnd / 4 < SKY_FOG_LIMIT ? set.fogEnd / 4 : SKY_FOG_LIMIT;
    } else if (MainPipeline.hwFogReady) {
        // The fog recedes past the view; its colour stays.
        fogStartTarget = fogStart + SKY_FOG_LIMIT;
        fogEndTarget = fogEnd + SKY_FOG_LIMIT;
    }
}

// The darkness target changes at once, while the colour waits until Step has counted lightDelay
// steps. A delay of -1 means the colour is never applied.
void smSKY::SetPendingLight(const smSKY_SET& set) {
    lightDelay = set.lightDelay;
    lightRed = set.lightRed;
    lightGreen = set.lightGreen;
    lightBlue = set.lightBlue;
    DarknessTarget = set.darkness;
}

// The new set's group A layers start half visible and its group B layers invisible, while the old
// set starts at full strength in both. StepFades moves all four values from here.
void smSKY::StartCrossFade() {
    fadeACurrent = 50;
    fadeAPrevious = 100;
    fadeBCurrent = 0;
    fadeBPrevious = 100;
    fadeBDone = 0;
}

// An index of -1 switches the sky off, with the old set fading out. The code is stored before the
// index is checked, so SelectSkyForCode sees a refused code as already chosen and does not try it
// again on each call.
int smSKY::SetSky(int index, int skyCode) {
    code = skyCode;
    // Mend: an index below -1 names no set either and would be read before the table; it is
    // refused as one beyond the file is.
    if (index < -1 || index >= setCount) return -1;
    previous = current;
    current = index;
    if (previous == -1)
        fadeACurrent = 100;
    else
        StartCrossFade();
    // No set to take the fog and light from when the sky is switched off.
    if (current != -1) {
        SetFogTargets(sets[current]);
        SetPendingLight(sets[current]);
    }
    // The light delay and the fade rhythm both count from the moment of the change.
    step = 0;
    return current;
}

// Goes through the sets in file order and wraps to 0. The sky code is left alone, so weather tied
// to a code does not follow the set shown.
int smSKY::Next() {
    if (setCount <= 0) return current;
    previous = current;
    current = current + 1 >= setCount ? 0 : current + 1;
    SetFogTargets(sets[current]);
    StartCrossFade();
    step = 0;
    SetPendingLight(sets[current]);
    return current;
}

// Builds a slanting path behind the player as the camera sees it: it starts high up and off to one
// side, and ends at the player's height with the side shift taken back. Returns 0 when there is no
// player pose or no usable direction.
int smSKY::GetStrikePath(smVEC3* start, smVEC3* end) const {
    smPLAYER_POSE player;
    if (!ReadPlayerPose(&player)) return 0;
    float dx = float(player.x - MainPipeline.viewX) / 256.0f;
    float dz = float(player.z - MainPipeline.viewZ) / 256.0f;
    float d = std::sqrt(dx * dx + dz * dz);
    if (d == 0.0f) {
        // The camera stands right above the player: the strike falls ahead of the view instead.
        smRotatePoint(0, 0, 256, 0, MainPipeline.viewAngleY, 0);
        dx = float(TransformResult.x);
        dz = float(TransformResult.z);
        d = std::sqrt(dx * dx + dz * dz);
        // No direction at all (the sine tables are not filled yet): no strike, rather than a
        // path of NaNs.
        if (!(d > 0.0f)) return 0;
    }

    smRotatePoint(51200, 0, 0, 0, MainPipeline.viewAngleY, 0);
    // Copied because the next smRotatePoint call overwrites TransformResult.
    const smVEC3 side1 = TransformResult;
    // The point lies 100 to 799 map units past the player, plus 200 units (51200 / 256) sideways.
    // Each axis draws its own random distance, so strikes scatter around the line from camera to
    // player.
    start->x = player.x + side1.x + int(float(win_rand() % 700 + 100) * 256.0f * dx / d);
    start->y = player.y + 130000;
    start->z = player.z + side1.z + int(float(win_rand() % 700 + 100) * 256.0f * dz / d);

    smRotatePoint(-51200, 0, 0, 0, MainPipeline.viewAngleY, 0);
    end->x = start->x + TransformResult.x;
    end->y = player.y;
    end->z = start->z + TransformResult.z;
    return 1;
}

void smSKY::StartStrike() {
    smVEC3 start, end;
    if (GetStrikePath(&start, &end) && SkyParticleStarters.strike)
        SkyParticleStarters.strike(start, end, 0, 0);
}

// Runs on a countdown that cycles from 400 to 1. Any other sky clears the flash and strike
// counters but keeps the countdown, so the storm later resumes at that point of the cycle.
void smSKY::StepLightning() {
    if (!(code == 128 || (code == 34 && current == 21))) {
        flashOn = flashToggle = flashCount = strikeCount = 0;
        return;
    }
    if (--lightningCountdown < 1) lightningCountdown = 400;

    // Within 1 to 400 only 300 passes this test, so there is one flash series per cycle.
    if (lightningCountdown % 300 == 0 && !flashOn) {
        flashOn = 1;
        flashCount = 0;
        flashBrightness = 90;
    }
    // The first tick falls on the same step as the start. Ticks at 300, 295 and so on to 270 flip
    // the toggle and lower the brightness by 5, so the sky lights up three times, by 85, 75 and
    // 65, before the seventh tick ends the series.
    if (flashOn && lightningCountdown % 5 == 0) {
        ++flashCount;
        flashBrightness -= 5;
        flashToggle ^= 1;
        if (flashCount > 6) flashOn = flashToggle = flashCount = 0;
    }

    // For the first 561 steps a strike comes at each multiple of 60, six per full cycle; after
    // that only at 350, once per cycle.
    if (strikeCount < 561) {
        if (lightningCountdown % 60 == 0) StartStrike();
    } else if (lightningCountdown % 350 == 0) {
        StartStrike();
    }
    ++strikeCount;
}

void smSKY::StepSnow() {
    if (code == 35 || code == 36 || code == 37) {
        smPLAYER_POSE player;
        if (!ReadPlayerPose(&player)) return;
        if (!snowStarted) {
            snowEmitter =
                SkyParticleStarters.startScript
                    ? SkyParticleStarters.startScript("Snow", player.x, player.y + 100000, player.z, 0.0f)
                    : -1;
            // Set even when no emitter could be started, so the start is not tried again until the
            // snow codes have ended.
            snowStarted = 1;
        }
        // The emitter leads the player by 40 map units so the snow falls where the view looks.
        smRotatePoint(0, 0, 10240, 0, player.angleY, 0);
        if (snowEmitter != -1 && SkyParticleStarters.moveScript)
            SkyParticleStarters.moveScript(snowEmitter, float(player.x + TransformResult.x),
                                           float(player.y + 30000), float(player.z + TransformResult.z));
        return;
    }
    snowStarted = 0;
    if (snowEmitter != -1 && SkyParticleStarters.stopScript) SkyParticleStarters.stopScript(snowEmitter);
}

// With the counter at 0 after a change, the new group A is full at step 294 and the new group B at
// step 99. The old group A is gone at step 396. The old group B waits until old A drops below 20,
// at step 320, and is gone at step 518.
void smSKY::StepFades() {
    if (fadeACurrent < 100 && step % 6 == 0) ++fadeACurrent;
    if (fadeAPrevious > 0 && step % 4 == 0) --fadeAPrevious;
    if (fadeBCurrent < 100) ++fadeBCurrent;
    if (fadeBCurrent == 100) fadeBDone = 1;
    if (fadeBDone && fadeAPrevious < 20 && fadeBPrevious > 0 && step % 2 == 0) --fadeBPrevious;

    // Only now is the old set dropped and no longer drawn. The values go to -1 so that this test
    // does not pass again on later steps.
    if (fadeAPrevious == 0 && fadeBPrevious == 0) {
        previous = -1;
        fadeAPrevious = fadeBPrevious = -1;
    }
}

void smSKY::StepFog() {
    // Once everything has arrived, no device state is touched until a new target is set.
    if (fogRed == fogRedTarget && fogGreen == fogGreenTarget && fogBlue == fogBlueTarget &&
        fogAlpha == fogAlphaTarget && fogStart == fogStartTarget && fogEnd == fogEndTarget)
        return;

    fogRed = MoveToward(fogRed, fogRedTarget);
    fogGreen = MoveToward(fogGreen, fogGreenTarget);
    fogBlue = MoveToward(fogBlue, fogBlueTarget);
    fogAlpha = MoveToward(fogAlpha, fogAlphaTarget);
    fogStart = MoveToward(fogStart, fogStartTarget);
    fogEnd = MoveToward(fogEnd, fogEndTarget);

    smPIPELINE& p = MainPipeline;
    const auto colour = [this] {
        return uint32_t(fogAlpha) << 24 | uint32_t(fogRed & 255) << 16 | uint32_t(fogGreen & 255) << 8 |
               uint32_t(fogBlue & 255);
    };
    // The device states follow only every tenth value, to spare state changes while easing.
    p.hwFogColour = colour();
    if (p.hwFogColour % 10 == 0) SetDeviceState(D3DRS_FOGCOLOR, p.hwFogColour);
    p.hwFogStart = float(fogStart) * 4.0f;
    if (fogStart % 10 == 0) SetDeviceState(D3DRS_FOGSTART, FloatBits(p.hwFogStart));
    if (fogEnd % 10 == 0) p.hwFogEnd = float(fogEnd) * 4.0f;
    SetDeviceState(D3DRS_FOGEND, FloatBits(p.hwFogEnd));

    if (fogRed == fogRedTarget && fogGreen == fogGreenTarget && fogBlue == fogBlueTarget &&
        fogAlpha == fogAlphaTarget && fogStart == fogStartTarget && fogEnd == fogEndTarget) {
        // The throttling above can leave the device behind, so the exact values are sent on
        // arrival. With a fogEnd target of 755 reached from below, the device still holds 750 * 4
        // = 3000 and gets 3020 here.
        p.hwFogColour = colour();
        p.hwFogStart = float(fogStart) * 4.0f;
        p.hwFogEnd = float(fogEnd) * 4.0f;
        SetDeviceState(D3DRS_FOGCOLOR, p.hwFogColour);
        SetDeviceState(D3DRS_FOGSTART, FloatBits(p.hwFogStart));
        SetDeviceState(D3DRS_FOGEND, FloatBits(p.hwFogEnd));
        // With no set (the sky switched off) there is no fog to keep either.
        if (current < 0 || current >= setCount || !sets[current].fogOn) p.hwFogReady = 0;
    }
}

int smSKY::Step() {
    StepLightning();
    StepSnow();
    StepFades();
    // Setting the delay back to -1 makes this happen once per sky change. A delay of 0 applies the
    // colour on the first step.
    if (lightDelay != -1 && step >= lightDelay) {
        AreaLightTarget[0] = lightRed;
        AreaLightTarget[1] = lightGreen;
        AreaLightTarget[2] = lightBlue;
        lightDelay = -1;
    }
    StepFog();
    ++step;
    return 1;
}

int smSKY::DrawSet(int x, int y, int z, int ax, int ay, int az, int index, int fadeA, int fadeB) {
    if (index < 0 || index >= setCount) return 0;
    const smSKY_SET& set = sets[index];
    if (set.layerCount <= 0) return 0;

    smPIPELINE& p = MainPipeline;
    // The offsets and the alpha reference are shared by everything the pipeline draws, so they are
    // put back after each layer.
    const int keptR = p.colourOffsetR, keptG = p.colourOffsetG, keptB = p.colourOffsetB,
              keptA = p.colourOffsetA;
    const int keptAlphaRef = p.alphaTestRef;
    // The camera stands at the world origin horizontally and at an eighth of its height, so the
    // dome always surrounds it.
    const int viewY = y < 150000 ? y : 150000;

    for (int l = 0; l < set.layerCount; ++l) {
        const smSKY_LAYER& layer = set.layers[l];
        const int fade = layer.alphaGroup ? fadeB : fadeA;
        int r = layer.red, g = layer.green, b = layer.blue, a = layer.alpha;
        // Only the first layer flashes, and only while the toggle is set.
        if (l == 0 && flashOn && flashToggle) {
            r += flashBrightness;
            g += flashBrightness;
            b += flashBrightness;
            a += flashBrightness;
        }
        // The pipeline adds these offsets to vertex colours, so a layer value of 255 changes
        // nothing and 128 darkens by 127.
        p.colourOffsetR = r - 255;
        p.colourOffsetG = g - 255;
        p.colourOffsetB = b - 255;
        // The fade scales the layer's alpha before it becomes an offset: alpha 200 at fade 50
        // gives 100 - 255 = -155.
        p.colourOffsetA = fade == 100 ? a - 255 : int(float(fade) / 100.0f * float(a)) - 255;
        p.alphaTestRef = 0;

        if (smMODEL* model = layer.model) {
            if (!set.clipping) {
                // 17 is the near and top planes; 61 adds left, right and bottom, since the guide
                // map squeezes the view into a box. Neither holds the far plane, so distance does
                // not cut the dome.
                const uint32_t mask = GuideMapState > 0 ? 61 : 17;
                for (int m = 0; m < model->meshCount && m < MODEL_MESH_MAX; ++m)
                    if (model->meshes[m]) model->meshes[m]->clipMask = mask;
            }
            // The dome never hides the world drawn after it.
            SetDeviceState(D3DRS_ZWRITEENABLE, FALSE);
            model->AnimateFrame(0, 0, 0, 0, nullptr);
            model->SetPosition(smVEC3{0, 0, 0}, smROT3{0, 0, 0});
            p.SetView(x, viewY, z, ax, ay, az);
            model->Render(smVEC3{0, viewY / 8, 0}, smROT3{ax, ay, az}, nullptr);
            // Depth writing is switched on here whatever it was before the call.
            SetDeviceState(D3DRS_ZWRITEENABLE, TRUE);
        }

        p.colourOffsetR = keptR;
        p.colourOffsetG = keptG;
        p.colourOffsetB = keptB;
        p.colourOffsetA = keptA;
        p.alphaTestRef = keptAlphaRef;
    }
    return 1;
}

// The old set is drawn second, over the new one, so its falling alpha uncovers the new sky.
int smSKY::Draw(int x, int y, int z, int ax, int ay, int az) {
    if (current != -1) DrawSet(x, y, z, ax, ay, az, current, fadeACurrent, fadeBCurrent);
    if (previous != -1) DrawSet(x, y, z, ax, ay, az, previous, fadeAPrevious, fadeBPrevious);
    return 1;
}

int InitSky() {
    if (!MainSky.loaded) {
        MainSky.Init();
        MainSky.ReleaseSets();
        MainSky.Load();
    }
    return 1;
}

int ReleaseSky() {
    MainSky.ReleaseSets();
    return 1;
}

int SelectSkyForCode(int code) {
    if (MainSky.testMode) return 1;
    // The two night hours have a sky of their own in these fields.
    if ((code == 20 || code == 21) && (GameHour == 1 || GameHour == 2)) code = 512;
    if (code == MainSky.code) return 1;
    // Code 0 has no row in the table, so it is handled apart.
    if (code == 0) {
        if (IsIndoorFieldType(ReadPlayerFieldType())) return 1;
        MainSky.SetSky(7, 0);
        return 1;
    }
    const int set = GetSkySetForCode(code);
    if (set != -1) MainSky.SetSky(set, code);
    return 1;
}

// Called on every update but acts once per field, because the code it stores marks the field as
// done. That code also differs from the outdoor ones, so SelectSkyForCode sets the sky anew after
// the player leaves.
int ApplyIndoorFieldLight(int fieldType, int fieldNumber) {
    if (!IsIndoorFieldType(fieldType)) return 0;
    if (MainSky.code == SKY_INDOOR_CODE + fieldNumber) return 0;

    MainPipeline.hwFogReady = 0;
    MainSky.code = SKY_INDOOR_CODE + fieldNumber;
    int darkness = 110, red = 0, green = 0, blue = 0;
    switch (fieldNumber) {
    case 22:
    case 23:
        darkness = 40;
        break;
    case 24:
        darkness = 60;
        green = 10;
        blue = 40;
        break;
    case 25:
        darkness = 60;
        red = 10;
        blue = -20;
        break;
    case 26:
    case 40:
    case 41:
        darkness = 40;
        green = 10;
        blue = 40;
        break;
    default:
        break;
    }
    AreaLightColor[0] = AreaLightTarget[0] = red;
    AreaLightColor[1] = AreaLightTarget[1] = green;
    AreaLightColor[2] = AreaLightTarget[2] = blue;
    // Level and target are written together, so there is nothing left to ease towards.
    DarknessLevel = DarknessTarget = darkness;
    return 1;
}

int UpdateSkyAndAreaLight() {
    // Step goes first, so on entering an indoor field the field's light overwrites a target that
    // Step has just set.
    MainSky.Step();
    ApplyIndoorFieldLight(ReadPlayerFieldType(), ReadPlayerFieldNumber());
    return 1;
}

int DrawSky(int x, int y, int z, int ax, int ay, int az) {
    // No field under the player (type 0) or an indoor field: no sky.
    const int type = ReadPlayerFieldType();
    if (type == 0 || IsIndoorFieldType(type)) return 1;
    return MainSky.Draw(x, y, z, ax, ay, az);
}

// Skips DrawSky's field check; with neither a current nor a previous set it still draws nothing.
int DrawSkyAlways(int x, int y, int z, int ax, int ay, int az) {
    return MainSky.Draw(x, y, z, ax, ay, az);
}
