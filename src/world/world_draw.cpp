// The play scene of a game frame: the player and the other units with their highlight and
// status tints, the ground items, the two loaded stages with their placed objects, light glares
// and stage lights, the translucent passes, the shadows and the weapon glows; and what lies under
// the mouse with the cursor it asks for.
#include "world/rain_overlay.h"
#include "world/world_draw.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/materials.h"
#include "engine/render_effects.h"
#include "engine/render_pipeline.h"
#include "engine/sky.h"
#include "engine/stage.h"
#include "engine/stage_objects.h"
#include "gamedata/model_info.h"
#include "interface/interface_services.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/progress_senders.h"
#include "interface/interface_services.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/drop_item.h"
#include "units/combat.h"
#include "units/unit.h"
#include "widgets/game_core.h"
#include "widgets/input_objects.h"
#include "world/field_record.h"
#include "world/play_models.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Draws the moving part of a frame and settles in the same pass what the mouse is over. DrawWorld
// draws and projects units and ground items, picks the nearest hit and stores it in lpHoverChar or
// lpHoverItem, so the highlight follows the pointer left by the pass before. Units with fade or
// invisibility values are left undrawn there and wait for DrawCharTranslucentPasses, which works
// from the camera kept in UnitDrawCamera. DrawStagePair refills NearGlares and FarGlares, and
// DrawCharGlows draws them, so the stages must come first. Tints are added to one shared render
// colour, which is saved and put back around the draws.
POINT HoverLabelPoint = {0, 0};
int FarUnitCulling = 0;
int UnitsCountedLastFrame = 0;
// Written only when a ground item wins the hover, and left as they were otherwise: read them only
// while lpHoverItem is set.
int HoverItemRect[4] = {};
int HoverItemCentre[2] = {};
sWORLD_GLARE_LIST NearGlares = {};
sWORLD_GLARE_LIST FarGlares = {};

namespace {

// Whole units squared: 640 units for the far-unit culling.
constexpr int FAR_UNIT_DISTANCE2 = 409600;
// The gap between the two counts stops the culling from flickering: at 25 units it stays as it
// was, on or off.
constexpr int CULL_ON_COUNT = 30;
constexpr int CULL_OFF_COUNT = 20;
// A unit at this screen depth or nearer cannot be picked by the mouse.
constexpr int HOVER_MIN_DEPTH = 24576;
// World coordinates carry 8 fraction bits, so this is a box of 32 whole units, raised by 16 to
// stand on the item's ground point.
constexpr int ITEM_BOX = 32 * 256;
constexpr int ITEM_BOX_RISE = 16 * 256;
constexpr int KEY_HOLD_NO_UNIT = 0x41; // the A key
constexpr int FIELD_TINT_SOFT_A = 30;
constexpr int FIELD_TINT_SOFT_B = 45;
constexpr int FIELD_TINT_STRONG = 33;
constexpr int AREA_SKILL_BONUS_CODE = 0x04010001;

constexpr uint32_t OUTLINE_NPC = 0xFF00FF64;
constexpr uint32_t OUTLINE_PLAYER = 0xFFFFFFFF;
constexpr uint32_t OUTLINE_OTHER = 0xFFFF1E00;

// Running skills and the effect flag each sets on the player's unit.
struct RunningFlag {
    uint32_t skill;
    // One row may set several bits: 0x10002 sets both 0x2 and 0x10000.
    int32_t flags;
};
// Rows that share a flag are joined by OR, so 0x4 stays set while either 0x01020002 or 0x01020003
// runs and drops when both have ended.
constexpr RunningFlag RunningFlagTable[] = {
    {0x01010001, 0x1},  {0x01010003, 0x2},  {0x03100003, 0x10002}, {0x05010002, 0x10002}, {0x01020002, 0x4},
    {0x01020003, 0x4},  {0x03010003, 0x8},  {0x08010003, 0x8},     {0x08100004, 0x8},     {0x01040004, 0x10},
    {0x05040002, 0x10}, {0x05080002, 0x20}, {0x06080003, 0x20},    {0x07080004, 0x20},    {0x07100003, 0x20},
};

// The looping sounds of running effects, stopped when the effect ends.
struct EffectSound {
    int32_t flag;
    int32_t sound;
};
// Flags without a row here, such as 0x8 or 0x20, end without stopping a sound.
constexpr EffectSound EffectSoundTable[] = {{0x2, 4146}, {0x4, 8210}, {0x10000, 4146}};

// Glare and light records.
constexpr uint32_t LIGHT_NIGHT = 0x1;
constexpr uint32_t LIGHT_GLARE = 0x2;
// Separate from LIGHT_GLARE: this bit admits a light to AddStageLights, the other admits it to
// CollectGlares, and a light may have one without the other.
constexpr uint32_t LIGHT_ENABLED = 1u << 19;
// Whole units squared, as WholeDistance2 returns them: a radius of about 1810 units.
constexpr int64_t GLARE_DISTANCE2 = 0x320000;
constexpr int GLARE_AXIS = 2432 * 256;
// Compared after the depth shift below, so the projected depth at which a glare turns far is
// 360448 + 16384 = 376832.
constexpr int GLARE_FAR_DEPTH = 0x58000;
// Takes the glare nearer before the hiding test, so that faces close around the lamp do not count
// as standing in front of it.
constexpr int GLARE_DEPTH_SHIFT = 16384;
constexpr int64_t LIGHT_DISTANCE2 = 0x2FFFFF;
constexpr int LIGHT_AXIS = 8192 * 256;

// Turns a step counter into a blink of 16 steps on and 16 off: 1 to 15 is on, 16 to 31 off, 32 to
// 47 on again. Zero means no effect is running and is off.
bool InOnPhase(int value) {
    return value != 0 && (value & 16) == 0;
}

// Drops the 8 fraction bits before squaring, so a gap of 163840 counts as 640 and gives 409600.
// The squares are 64-bit because large gaps would overflow an int.
int64_t WholeDistance2(int ax, int ay, int az, int bx, int by, int bz) {
    const int64_t dx = (ax - bx) >> 8, dy = (ay - by) >> 8, dz = (az - bz) >> 8;
    return dx * dx + dy * dy + dz * dz;
}

// A unit already in its dying motion counts as dead even with life left; without a motion, life
// alone decides.
bool IsAlive(const smUNIT& unit) {
    return unit.smCharInfo.life > 0 && (!unit.motion || unit.motion->stateCode != MOTION_DYING);
}

bool InSkillMotion(const smUNIT& unit) {
    return unit.motion && unit.motion->stateCode == MOTION_SKILL;
}

uint32_t OutlineColour(const smUNIT& unit) {
    switch (unit.smCharInfo.kind) {
    case UNIT_KIND_NPC:
        return OUTLINE_NPC;
    case UNIT_KIND_PLAYER:
        return OUTLINE_PLAYER;
    default:
        return OUTLINE_OTHER;
    }
}

// The distance handed to the outline is in whole units, measured from the given camera point to
// the unit.
void SetHoverOutline(const smUNIT& unit, int x, int y, int z) {
    const int64_t d2 = WholeDistance2(unit.pX, unit.pY, unit.pZ, x, y, z);
    const int distance = int(std::sqrt(double(d2)));
    MainPipeline.SetOutline(1, distance, 1.4f, 0.0f, OutlineColour(unit));
}

// The outline belongs to the pipeline and not to the unit, so it must be cleared after the
// highlighted draw or the next unit would carry it too.
void ClearOutline() {
    MainPipeline.SetOutline(0, 0, 0.0f, 0.0f, 0);
}

// The edges do not count, so an all-zero rectangle holds no point.
bool MouseStrictlyInside(const int* rect) {
    return MousePosX > rect[0] && MousePosX < rect[2] && MousePosY > rect[1] && MousePosY < rect[3];
}

// Gives -1 without a unit or a field, which matches none of the FIELD_TINT numbers.
int FieldNumberOf(const smUNIT* unit) {
    const sFIELD* field = unit ? GetUnitField(unit) : nullptr;
    return field ? field->FieldNumber : -1;
}

int FieldTypeOf(const smUNIT* unit) {
    const sFIELD* field = unit ? GetUnitField(unit) : nullptr;
    return field ? field->FieldType : 0;
}

// Rebuilds the flags from nothing on each call and compares them with the old ones to find the
// effects that ended. The whole of abilityBits is overwritten, so a bit set elsewhere lasts only
// until the next DrawWorld.
void UpdateRunningEffectFlags(smUNIT& player) {
    const int32_t old = player.abilityBits;
    int32_t flags = 0;
    for (const RunningFlag& row : RunningFlagTable)
        if (SkillWindow::IsSkillRunning(row.skill)) flags |= row.flags;
    player.abilityBits = flags;
    for (const EffectSound& row : EffectSoundTable)
        if ((old & row.flag) && !(flags & row.flag)) StopEffectSound(row.sound);
}

// The first matching state wins: tint, then blink, then hit mark, then invisibility. A counter in
// its off phase lets the next state through, so tintSteps 20 with blinkSteps 5 shows the blink.
void DrawPlayerWithTint(smUNIT& player) {
    const smRENDER_COLOUR saved = SaveRenderColour();
    const int field = FieldNumberOf(&player);
    // The attack lock tints the player only while no tint of the player's own is running.
    const int tint = player.tintSteps > 0 ? player.tintSteps : AttackLockSteps;
    bool draw = true;
    if (InOnPhase(tint)) {
        if (player.tintSteps > 0) {
            if (field == FIELD_TINT_SOFT_A || field == FIELD_TINT_SOFT_B)
                AddRenderColour(50, 155, 155);
            else if (field == FIELD_TINT_STRONG)
                AddRenderColour(80, 0, 80);
        } else {
            AddRenderColour(80, 0, 80);
        }
    } else if (InOnPhase(player.blinkSteps)) {
        if (field == FIELD_TINT_STRONG)
            AddRenderColour(0, 0, 80);
        else
            draw = false;
    } else if (player.hitMark != 0 && field == FIELD_TINT_STRONG) {
        if (player.hitMark > 0) AddRenderColour(0, 80, 80);
    } else {
        // An invisible player is left out here and drawn by DrawCharTranslucentPasses instead.
        draw = player.invisibleSteps[0] <= 0 && player.invisibleSteps[1] <= 0;
    }
    if (draw) player.Draw();
    PutRenderColour(saved);
}

// A link skill (events 90 and 92) hangs its target on the caster's target bone. Another unit's
// link never takes a player; the player's own link takes any target whose class is 0 to 10.
void MarkLinkTarget(smUNIT* caster, smUNIT* target, bool ownLink) {
    const int event = EventCodeOf(caster->motionEvent);
    if (event != 90 && event != 92) return;
    const bool takes = ownLink ? target->smCharInfo.classCode >= 0 && target->smCharInfo.classCode <= 10
                               : target->smCharInfo.kind != UNIT_KIND_PLAYER;
    if (takes) target->linkSource = caster;
}

// The items whose word (the low half of the code) lies in this range hide the player without
// the shimmer of the invisibility effect while they are the inventory's marked item.
constexpr uint32_t PLAIN_HIDING_WORD_FIRST = 0x5700, PLAIN_HIDING_WORD_LAST = 0x5B00;

// The slot number counts from 1, so slot 3 reads page1[2], and a number outside the page means no
// marked item. Only the low 16 bits of the code are compared: a code ending in 5800 is in the
// range, whatever its upper half.
bool MarkedItemHidesPlainly() {
    const int slot = InventoryWindow::selectedItem;
    if (slot < 1 || slot > INVENTORY_PAGE_SLOTS) return false;
    const sITEM& item = InventoryWindow::page1[slot - 1];
    const uint32_t word = item.info.code & 0xFFFFu;
    return item.inUse && word >= PLAIN_HIDING_WORD_FIRST && word <= PLAIN_HIDING_WORD_LAST;
}

// Translucent draw of one unit with the render effect of its invisibility.
void DrawTranslucent(smUNIT& unit, int translucency, bool effect) {
    // Draw takes the value from the unit itself, so it is lent for one call and put back. Left in
    // place, a nonzero value would make DrawWorld skip the unit.
    const int32_t saved = unit.translucency;
    unit.translucency = translucency;
    if (effect) SelectRenderEffect(8, 9);
    unit.Draw();
    // Done even when no effect was chosen, so the next draw does not inherit one.
    SelectRenderEffect(-1, 14);
    unit.translucency = saved;
}

// Copies of a unit at earlier frames of its motion, fading by the given steps.
void DrawTrail(smUNIT& unit, int copies, int firstGap, int gap, int firstAlpha, int alphaStep) {
    if (!unit.motion) return;
    // startFrame counts frames while unit.frame counts ticks, so it is scaled before the two are
    // compared.
    const int first = unit.motion->startFrame * UNIT_TICKS_PER_FRAME;
    const int frame = unit.frame;
    for (int i = 0; i < copies; ++i) {
        // With the player's values (6 copies, gaps of 320, alpha -140, step 20) the copies stand
        // 320, 640 and so on to 1920 ticks back, at -140, -160 and so on to -240.
        const int f = frame - firstGap - i * gap;
        // A copy from before the motion began would show frames of some other motion, so a trail
        // starts short and grows as the motion runs.
        if (f <= first) continue;
        unit.frame = f;
        DrawTranslucent(unit, firstAlpha - i * alphaStep, false);
    }
    unit.frame = frame;
}

// The exact opposite of the test by which DrawWorld draws a unit as solid. A fade field added to
// one must be added to the other, or a unit is drawn twice or not at all.
bool HasFadeValues(const smUNIT& unit) {
    return unit.translucency != 0 || unit.appearanceFade != 0 || unit.fadeInCounter != 0 ||
           unit.fadeFlag != 0 || unit.invisibleSteps[0] > 0 || unit.invisibleSteps[1] > 0;
}

void CollectGlares(smSTAGE& stage, int x, int y, int z) {
    for (int i = 0; i < stage.lightCount; ++i) {
        const smSTAGE_LIGHT& light = stage.lights[i];
        if (!(light.flags & LIGHT_GLARE)) continue;
        if ((light.flags & LIGHT_NIGHT) && !bNightLight) continue;
        if (WholeDistance2(light.x, light.y, light.z, x, y, z) >= GLARE_DISTANCE2) continue;
        if (std::abs(light.x - x) > GLARE_AXIS || std::abs(light.z - z) > GLARE_AXIS) continue;
        int rect[4], centre[2];
        // A box of no size: only the centre and the depth are wanted.
        const int depth = MainPipeline.ProjectBox(light.x, light.y, light.z, 0, 0, rect, centre);
        if (depth <= 0 || centre[0] < 0 || centre[0] >= WinSizeX || centre[1] < 0 || centre[1] >= WinSizeY)
            continue;
        const int d = depth - GLARE_DEPTH_SHIFT;
        // A hidden glare is not dropped but moved to the small far ones. The depth is tested
        // first, which spares distant glares the walk over all queued faces.
        const bool far = d > GLARE_FAR_DEPTH || IsGlareHidden(centre[0], centre[1], d);
        sWORLD_GLARE_LIST& list = far ? FarGlares : NearGlares;
        // Each list holds WORLD_GLARE_MAX entries; further glares are dropped for this frame.
        if (list.count >= WORLD_GLARE_MAX) continue;
        // The entry points into the stage's own light array, so the lists must not be drawn after
        // that stage is unloaded.
        list.glare[list.count++] = {&light, centre[0], centre[1], d};
    }
}

// One batch of camera-facing glare quads with one image; they light the scene but never hide
// what lies behind them.
void DrawGlareList(const sWORLD_GLARE_LIST& list, int material, int width, float depthBias, int x, int y,
                   int z, int ax, int ay, int az) {
    // A negative material means there is no image to draw with.
    if (material < 0 || !ImageMaterials || list.count == 0) return;
    smPIPELINE& p = MainPipeline;
    p.SetMaterials(ImageMaterials);
    p.BeginFrame();
    p.SetView(x, y, z, ax, ay, az);
    for (int i = 0; i < list.count; ++i) {
        const smSTAGE_LIGHT* light = list.glare[i].light;
        const smBILLBOARD bb{light->x, light->y, light->z, width * 256, width * 256, 0.0f,     1.0f,
                             0.0f,     1.0f,     material, 255,         light->r,    light->g, light->b};
        p.QueueBillboard(&bb);
    }
    p.SetClipMask(PIPE_CLIP_LEFT | PIPE_CLIP_RIGHT | PIPE_CLIP_TOP | PIPE_CLIP_BOTTOM);
    p.ClipAndSort();
    p.ShadeVertices(0);
    // The big near glares are pulled slightly towards the camera so the lamp that carries one does
    // not cut it.
    for (int i = 0; i < p.vertexCount; ++i)
        if (p.vertices[i].clipFlags & PIPE_VERTEX_USED) p.vertices[i].sz -= depthBias;
    // Must enclose Flush, which sends the quads to the device, and is switched back at once so
    // that later draws write depth again.
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    p.Flush();
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

} // namespace

// Walks the queued faces and stops at the first that hides the point. The test uses the bounding
// box of a face and not its outline, so a point just beside a slanted edge counts as hidden too.
bool IsGlareHidden(int x, int y, int depth) {
    const smPIPELINE& p = MainPipeline;
    if (!p.faces) return false;
    for (int i = 0; i < p.faceCount; ++i) {
        const smPIPE_FACE& face = p.faces[i];
        if (!face.v[0] || !face.v[1] || !face.v[2]) continue;
        bool nearer = true;
        float left = face.v[0]->sx, right = left, top = face.v[0]->sy, bottom = top;
        for (const smPIPE_VERTEX* v : face.v) {
            // One vertex at the depth or beyond clears the face: vertices at 100, 200 and 300 hide
            // depth 301 but not 300.
            if (v->z >= depth) nearer = false;
            left = std::min(left, v->sx);
            right = std::max(right, v->sx);
            top = std::min(top, v->sy);
            bottom = std::max(bottom, v->sy);
        }
        if (nearer && float(x) >= left && float(x) <= right && float(y) >= top && float(y) <= bottom)
            return true;
    }
    return false;
}

int AddStageLights(smSTAGE* stage, int x, int y, int z) {
    if (!stage || !stage->lights) return 0;
    int added = 0;
    for (int i = 0; i < stage->lightCount; ++i) {
        const smSTAGE_LIGHT& light = stage->lights[i];
        if (WholeDistance2(light.x, light.y, light.z, x, y, z) > LIGHT_DISTANCE2) continue;
        if (!(light.flags & LIGHT_ENABLED)) continue;
        if (std::abs(light.x - x) >= LIGHT_AXIS || std::abs(light.z - z) >= LIGHT_AXIS) continue;
        int r = light.r, g = light.g, b = light.b;
        // A night light shines at full strength while bNightLight is set. Any other light is
        // scaled by the darkness, so red 200 at level 128 becomes 100, and at level 0 it is left
        // out.
        if (!((light.flags & LIGHT_NIGHT) && bNightLight)) {
            if (DarknessLevel < 1) continue;
            r = r * DarknessLevel / 256;
            g = g * DarknessLevel / 256;
            b = b * DarknessLevel / 256;
        }
        // Counts only the lights the pipeline accepted.
        added += MainPipeline.PushLight(light.x, light.y, light.z, r, g, b, 0, light.range) ? 1 : 0;
    }
    return added;
}

int MarkSkillLinkTargets() {
    smUNIT* player = PlayerUnit;
    const bool castle = FieldTypeOf(player) == FIELD_TYPE_CASTLE;
    for (smUNIT& unit : OtherUnits) {
        if (!unit.inUse || !InSkillMotion(unit) || !unit.actionTarget) continue;
        smUNIT* target = unit.actionTarget;
        // Ends the whole marking, not just this unit's: later units and the player's own link are
        // not looked at, while links already set stay.
        if (target->smCharInfo.kind == UNIT_KIND_PLAYER && unit.stageSlot >= 1 &&
            FieldTypeOf(&unit) != FIELD_TYPE_CASTLE)
            return 0;
        MarkLinkTarget(&unit, target, false);
    }
    if (!player || !InSkillMotion(*player) || !player->actionTarget) return 1;
    smUNIT* target = player->actionTarget;
    if (target->smCharInfo.kind == UNIT_KIND_PLAYER && player->stageSlot >= 1 && !castle) return 0;
    MarkLinkTarget(player, target, true);
    return 1;
}

int DrawWorld(int x, int y, int z, int ax, int ay, int az) {
    smUNIT* player = PlayerUnit;
    if (player) UpdateRunningEffectFlags(*player);

    MainPipeline.SetView(x, y, z, ax, ay, az);
    for (smSTAGE* stage : PlayStagePair.stage)
        if (stage) AddStageLights(stage, x, y, z);
    SetUnitDrawCamera(x, y, z, ax, ay, az);

    if (player) {
        DrawPlayerWithTint(*player);
        if (ActiveClanCode && player->smCharInfo.clanCode) UpdatePlayerClanFlag(ActiveClanCode);
    }
    // Comes before the loop below so that the other units are drawn with this frame's links.
    MarkSkillLinkTargets();

    const smRENDER_COLOUR saved = SaveRenderColour();
    smUNIT* hoverUnit = nullptr;
    int bestDepth = INT32_MAX;
    int counted = 0;
    const bool areaBonus = player && player->areaSkillCode == AREA_SKILL_BONUS_CODE;
    for (smUNIT& unit : OtherUnits) {
        // A unit with its own translucency is passed over entirely: it is neither counted nor able
        // to be hovered in this pass.
        if (!unit.inUse || unit.translucency != 0) continue;
        if (FarUnitCulling && GetSquaredDistance(unit.pX, unit.pZ, x, z) > FAR_UNIT_DISTANCE2) {
            // Culled units still count. Otherwise the culling would lower the count by its own
            // work and switch itself off again.
            ++counted;
            unit.onScreen = 0;
            continue;
        }
        // The tint grows with the darkness so that it still shows at night: level 120 adds 70, 70,
        // 130.
        if (areaBonus && IsAlive(unit) && GetAreaSkillBonus(player, &unit))
            AddRenderColour(40 + DarknessLevel / 4, 40 + DarknessLevel / 4, 100 + DarknessLevel / 4);
        if (&unit == lpHoverChar) {
            // The highlight is raised over the saved values: it takes the place of the area tint.
            PutRenderColour(saved);
            AddRenderColour(40, 60, 60);
            SetHoverOutline(unit, x, y, z);
        }
        if (unit.appearanceFade || unit.fadeInCounter || unit.fadeFlag || unit.invisibleSteps[0] > 0 ||
            unit.invisibleSteps[1] > 0) {
            // Not drawn here, but its screen rectangle and depth are needed for the count and the
            // hover test below.
            unit.UpdateScreenPosition();
        } else {
            // Both phases may be on together and then add up to 80, 0, 160.
            if (InOnPhase(unit.tintSteps)) AddRenderColour(80, 0, 80);
            if (InOnPhase(unit.blinkSteps)) AddRenderColour(0, 0, 80);
            unit.Draw();
        }
        // Tints add to the current colour, so without this each unit would pass its own on to the
        // next.
        PutRenderColour(saved);
        ClearOutline();
        if (!unit.onScreen) continue;
        ++counted;
        if (IsAlive(unit) && unit.screenDepth > HOVER_MIN_DEPTH && unit.screenDepth < bestDepth &&
            MouseStrictlyInside(unit.screenRect)) {
            bestDepth = unit.screenDepth;
            hoverUnit = &unit;
        }
    }

    UnitsCountedLastFrame = counted;
    // Above 30 the culling starts, and once on it holds until the count falls below 20.
    if (counted > CULL_ON_COUNT)
        FarUnitCulling = 1;
    else if (FarUnitCulling && counted < CULL_OFF_COUNT)
        FarUnitCulling = 0;

    // Holding the key drops the unit found, so that a ground item beneath it can be picked.
    if (KeyDownTable[KEY_HOLD_NO_UNIT]) hoverUnit = nullptr;

    DropItem* hoverItem = nullptr;
    int itemRect[4] = {}, itemCentre[2] = {};
    bestDepth = INT32_MAX;
    for (DropItem& item : DropItems) {
        if (!item.inUse || !IsGroundItemShown(&item)) {
            item.visible = 0;
            continue;
        }
        item.visible = item.Draw();
        // The item's draw may leave another view in the pipeline, and the projection below needs
        // the camera's.
        MainPipeline.SetView(x, y, z, ax, ay, az);
        int rect[4], centre[2] = {0, 0};
        const int depth =
            MainPipeline.ProjectBox(item.x, item.y + ITEM_BOX_RISE, item.z, ITEM_BOX, ITEM_BOX, rect, centre);
        item.screenX = centre[0];
        item.screenY = centre[1];
        item.screenDepth = depth;
        // Mend: an item whose time ran out is closed by its draw; the slot it leaves is no longer a
        // ground item and is never hovered (a pickup would be asked for an item already gone).
        if (!item.inUse || !item.itemCode) continue;
        if (depth > 0 && depth < bestDepth && MouseStrictlyInside(rect)) {
            bestDepth = depth;
            hoverItem = &item;
            std::copy(rect, rect + 4, itemRect);
            itemCentre[0] = centre[0];
            itemCentre[1] = centre[1];
        }
    }

    // A unit wins over any ground item, even a nearer one; the two depths are not compared.
    if (hoverUnit) {
        lpHoverChar = hoverUnit;
        lpHoverItem = nullptr;
        // The middle of the rectangle's upper edge: left 100 and right 160 give x 130.
        HoverLabelPoint = {hoverUnit->screenRect[0] +
                               (hoverUnit->screenRect[2] - hoverUnit->screenRect[0]) / 2,
                           hoverUnit->screenRect[1]};
    } else {
        lpHoverChar = nullptr;
        lpHoverItem = hoverItem;
        if (hoverItem) {
            std::copy(itemRect, itemRect + 4, HoverItemRect);
            HoverItemCentre[0] = itemCentre[0];
            HoverItemCentre[1] = itemCentre[1];
            HoverLabelPoint = {itemCentre[0], itemRect[1]};
        }
    }

    // A shop window, or a window of the game core holding the mouse, takes the mouse: nothing in
    // the world is under it.
    const bool uiHoldsMouse = lpGameCore && lpGameCore->mouse && lpGameCore->mouse->capturedByUI;
    if (ShopWindow::isOpen || PersonalShopViewWindow::isOpen || uiHoldsMouse) {
        lpHoverChar = nullptr;
        lpHoverItem = nullptr;
        // Resets only the cursors that hovering asks for, so one set by a window stays.
        if (MouseCursorKind >= 6 && MouseCursorKind <= 9) MouseCursorKind = 1;
    } else if (HeldItem.itemCode != 0) {
        // The hover pointers are kept while an item is held; only the cursor changes.
        MouseCursorKind = 0;
    } else {
        MouseCursorKind = 1;
        if (lpHoverChar) {
            if (lpHoverChar->smCharInfo.kind == UNIT_KIND_NPC) MouseCursorKind = 9;
            if (lpHoverChar->smCharInfo.kind == UNIT_KIND_MONSTER) MouseCursorKind = 6;
        } else if (lpHoverItem) {
            MouseCursorKind = LeftButtonHeld ? 8 : 7;
        }
    }
    return 1;
}

int DrawStagePair(int x, int y, int z, int ax, int ay, int az) {
    // Emptied once for both slots, since the two stages add to the same lists.
    NearGlares.count = 0;
    FarGlares.count = 0;
    for (int slot = 0; slot < 2; ++slot) {
        smSTAGE* stage = PlayStagePair.stage[slot];
        if (!stage) continue;
        const smRENDER_COLOUR saved = SaveRenderColour();
        const sFIELD* field = PlayStagePair.field[slot];
        // Halves the colour offsets for a town in the dark, so an offset of -80 becomes -40; the
        // saved colour is put back before the next slot.
        if (DarknessLevel > 0 && field && field->FieldType == FIELD_TYPE_TOWN) {
            MainPipeline.colourOffsetR /= 2;
            MainPipeline.colourOffsetG /= 2;
            MainPipeline.colourOffsetB /= 2;
        }
        if (stage->Draw(x, y, z, ax, ay, az)) {
            // Stands between the stage and its props because the hiding test reads the faces the
            // pipeline holds at that moment.
            CollectGlares(*stage, x, y, z);
            if (stage->props) stage->props->Draw(x, y, z, ax, ay, az);
        }
        PutRenderColour(saved);
    }
    return 1;
}

int DrawCharTranslucentPasses() {
    smUNIT* player = PlayerUnit;
    if (player && player->ready) {
        for (int i = 0; i < 2; ++i) {
            // Each running invisibility slot draws the player once, so two running slots draw
            // twice.
            if (player->invisibleSteps[i] <= 0) continue;
            const bool kind = i == 0 && player->invisibleKind;
            // Only slot 0 with invisibleKind set gives the stronger -60 look, and its shimmer is
            // dropped when the marked item hides plainly.
            DrawTranslucent(*player, kind ? -60 : -160, kind && !MarkedItemHidesPlainly());
        }
        if (InSkillMotion(*player) && EventCodeOf(player->motionEvent) == 77)
            DrawTrail(*player, 6, 320, 320, -140, 20);
    }
    const smUNIT_DRAW_CAMERA& c = UnitDrawCamera;
    const int field = FieldNumberOf(player);
    for (smUNIT& unit : OtherUnits) {
        if (!unit.inUse) continue;
        bool drawn = false;
        if (HasFadeValues(unit)) {
            const int64_t d2 = GetSquaredDistance(unit.pX, unit.pZ, c.x, c.z);
            // A unit that is fading in is drawn even beyond the culling distance.
            const bool culled = FarUnitCulling && !unit.fadeInCounter && d2 > FAR_UNIT_DISTANCE2;
            // In field 33 an invisible unit more than about 271 units from the camera (0x12000 is
            // 73728 squared) is not drawn, unless it is the hovered one.
            const bool hidden = field == FIELD_TINT_STRONG && unit.invisibleSteps[0] > 0 && d2 > 0x12000 &&
                                &unit != lpHoverChar;
            if (!culled && !hidden) {
                if (&unit == lpHoverChar) SetHoverOutline(unit, c.x, c.y, c.z);
                const bool invisible = unit.invisibleSteps[0] > 0 || unit.invisibleSteps[1] > 0;
                int alpha = invisible ? -160 : unit.translucency;
                // The lower value wins: a fade of -100 against a translucency of -40 draws at
                // -100.
                if (unit.appearanceFade && unit.appearanceFade < unit.translucency) {
                    // The fade gives way to the unit's own value only here: an invisible unit
                    // that attacks without a fade keeps the -160 of its invisibility.
                    const bool ownAlpha = unit.motion && unit.motion->stateCode >= MOTION_ATTACK &&
                                          (unit.smCharInfo.monsterCode == 4528 || unit.invisibleSteps[0] > 0);
                    alpha = ownAlpha ? unit.translucency : unit.appearanceFade;
                }
                DrawTranslucent(unit, alpha, invisible && unit.invisibleKind);
                ClearOutline();
                drawn = true;
            }
        }
        // Covers the units this pass did not draw itself; their four copies stand 640 ticks apart,
        // all at -160.
        if (!drawn && InSkillMotion(unit) && EventCodeOf(unit.motionEvent) == 77)
            DrawTrail(unit, 4, 640, 640, -160, 0);
    }
    return 1;
}

int DrawCharShadows(int x, int y, int z, int ax, int ay, int az) {
    // Shadows switched off in the settings still count as success.
    if (!SettingsWindow::Applied(SET_DYNAMIC_SHADOWS)) return 1;
    SetUnitDrawCamera(x, y, z, ax, ay, az);
    smUNIT* player = PlayerUnit;
    if (player) {
        player->DrawShadow();
        if (FieldTypeOf(player) == FIELD_TYPE_ICE) player->DrawAfterImages();
    }
    // Units that are translucent or still appearing cast no shadow.
    for (smUNIT& unit : OtherUnits)
        if (unit.inUse && unit.translucency == 0 && unit.appearanceFade == 0) unit.DrawShadow();
    return 1;
}

int DrawCharGlows(int x, int y, int z, int ax, int ay, int az) {
    SetUnitDrawCamera(x, y, z, ax, ay, az);
    // The glow sprites name interface images: the pipeline may still hold a model's materials.
    MainPipeline.SetMaterials(ImageMaterials);
    for (smUNIT& unit : OtherUnits)
        if (unit.inUse) unit.DrawWeaponGlow();
    smUNIT* player = PlayerUnit;
    if (player) player->DrawWeaponGlow();
    DrawGlowSprites(x, y, z, ax, ay, az);
    // The glare images are interface images registered at game start.
    DrawGlareList(FarGlares, PlayImages.glare[1], 40, 0.0f, x, y, z, ax, ay, az);
    // Near glares are four times as wide as far ones, 160 units against 40, and only they get the
    // depth bias.
    DrawGlareList(NearGlares, PlayImages.glare[0], 160, 0.001f, x, y, z, ax, ay, az);
    DrawRainOverlay(ax);
    // Reports whether the player has a body model; the glows have been drawn either way.
    return player && player->bodyModel ? 1 : 0;
}
