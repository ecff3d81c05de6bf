/*
 * Draws the minimap from back to front: backdrop, both stage maps, marks, the player's arrow,
 * frame and title. SetMiniMapStage fills the two slots that DrawMiniMap reads, and
 * LoadMiniMapImages registers the pictures for the marks and frame. DrawMiniMap picks the zoom
 * target from the field type, while StepMiniMapRange moves the current range toward it. World
 * offsets are scaled by that range around the box centre, 80 pixels from the right edge and 110
 * from the bottom.
 */
#include "world/minimap.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "engine/draw_2d.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "interface/quest_services.h"
#include "messages/unit_finders.h"
#include "skills/skill_services.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/image_quad.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <cstdlib>

sMINIMAP_STAGE MiniMapStage[2] = {};
int MiniMapRange = MINIMAP_RANGE_START;
int MiniMapRangeTarget = MINIMAP_RANGE_OPEN;

namespace {

constexpr int MINIMAP_BOX = 128;
// One pixel less than the box on each side, which leaves a thin rim of the backdrop around the
// map.
constexpr int MINIMAP_PICTURE = 126;
// Images registered at game start: arrow, frame, party mark, non-player-character mark.
int MiniMapArrowImage = -1, MiniMapFrameImage = -1, MiniMapPartyImage = -1, MiniMapNpcImage = -1;

// Null stands for an image not registered, a missing material list or an index past its end;
// callers then skip that part of the drawing.
smTEXTURE_ENTRY* MiniMapImage(int image) {
    if (image < 0 || !ImageMaterials || image >= ImageMaterials->count) return nullptr;
    return ImageMaterialArray[image].Texture(0);
}

// Shared by the drawing and the hover test, so that in these fields the map neither shows nor
// reacts to the mouse.
bool IsMiniMapHiddenField(int field) {
    return field == 30 || field == 32;
}

void DrawMiniMapStage(const sMINIMAP_STAGE& entry, int px, int pz, int range) {
    // A stage of no extent has no square to scale the map by: it is drawn as a missing map.
    if (!entry.field || !entry.map || entry.width <= 0 || entry.height <= 0) return;
    const float w = static_cast<float>(entry.width), h = static_cast<float>(entry.height);
    // u grows from minX, but v grows downward from maxZ, so larger z lies higher on the screen.
    // The shift by 8 matches the units of width and height.
    const float u = static_cast<float>((px - entry.minX) >> 8) / w;
    const float v = static_cast<float>((entry.maxZ - pz) >> 8) / h;
    const float r = static_cast<float>(range >> 8) / w, s = static_cast<float>(range >> 8) / h;
    // With a width of 4096, a player 262144 from minX and a range of 393216, u is 0.25 and r is
    // 0.375, so u0 is -0.125 and u1 is 0.625. The left cut is then 0.125 * 64 / 0.375, about 21
    // pixels: x moves right by that much and sw shrinks from 126 to about 105.
    float u0 = u - r, u1 = u + r, v0 = v - s, v1 = v + s;
    // A window wholly beyond one edge must leave here, as the cuts below would turn its size
    // negative.
    if ((u0 < 0 && u1 < 0) || (u0 > 1 && u1 > 1) || (v0 < 0 && v1 < 0) || (v0 > 1 && v1 > 1)) return;
    float x = static_cast<float>(WinSizeX - 143), y = static_cast<float>(WinSizeY - 173);
    float sw = MINIMAP_PICTURE, sh = MINIMAP_PICTURE;
    // Cut what lies off the map: 64 / r pixels per unit of u, 64 / s per unit of v.
    if (u0 < 0) x -= u0 * 64 / r, sw += u0 * 64 / r, u0 = 0;
    if (u1 > 1) sw -= (u1 - 1) * 64 / r, u1 = 1;
    if (v0 < 0) y -= v0 * 64 / s, sh += v0 * 64 / s, v0 = 0;
    if (v1 > 1) sh -= (v1 - 1) * 64 / s, v1 = 1;
    DrawImageRectSmooth(entry.map, x, y, sw, sh, u0, v0, u1, v1, 255, 0);
}

void DrawMiniMapMark(smTEXTURE_ENTRY* image, const smUNIT* unit, int px, int pz, int range) {
    const int dx = unit->pX - px, dz = unit->pZ - pz;
    if (std::abs(dx) >= range || std::abs(dz) >= range) return;
    // World units per pixel: a range of 393216 gives 6144, so a unit 61440 to the right is marked
    // 10 pixels from the centre. A range below 64 would give 0 and a division by zero, hence the
    // next test.
    const int scale = range / 64;
    if (scale <= 0) return;
    DrawImageRect(image, static_cast<float>(WinSizeX - 80 + dx / scale - 3),
                  static_cast<float>(WinSizeY - 110 - dz / scale - 3), 8, 8, 0, 0, 1, 1, 255, 0);
}

void DrawMiniMapArrow(const smUNIT* player) {
    const int heading = player->angleY & 4095;
    // The mask wraps the half-turn offset back into the table: heading 0 gives -2048, which
    // becomes index 2048.
    const int64_t sine = SinTable[heading], cosine = CosTable[(heading - 2048) & 4095];
    const int corners[4][2] = {{-8, -8}, {-8, 8}, {8, -8}, {8, 8}};
    float x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        const int64_t cx = corners[i][0], cy = corners[i][1];
        // The shift and the division together take a factor of 65536 off the table products before
        // the box centre is added.
        x[i] = static_cast<float>(((sine * cx + cosine * cy) >> 8) / 256 + (WinSizeX - 80));
        y[i] = static_cast<float>(((cosine * cx - sine * cy) >> 8) / 256 + (WinSizeY - 110));
    }
    if (smTEXTURE_ENTRY* arrow = MiniMapImage(MiniMapArrowImage))
        DrawImageQuadUV(arrow, x, y, 0, 0, 1, 1, 255, 0);
}

} // namespace

// Belongs before the first SetMiniMapStage, because the slots are cleared without releasing their
// textures.
int LoadMiniMapImages() {
    for (sMINIMAP_STAGE& entry : MiniMapStage)
        entry = {};
    MiniMapArrowImage = RegisterImage("Image\\ARROW.tga", nullptr, 0, 0, 0, 0);
    MiniMapFrameImage = RegisterImage("Image\\MapBox.tga", nullptr, 0, 0, 0, 0);
    MiniMapPartyImage = RegisterImage("Image\\party.tga", nullptr, 0, 0, 0, 0);
    MiniMapNpcImage = RegisterImage("Image\\npc.tga", nullptr, 0, 0, 0, 0);
    return 1;
}

int SetMiniMapStage(int slot, sFIELD* field, smSTAGE* stage) {
    if (slot < 0 || slot > 1) return 0;
    sMINIMAP_STAGE& entry = MiniMapStage[slot];
    // The same field again keeps its textures, and a null field or stage leaves the slot
    // untouched; the result then tells whether a map is held.
    if (!field || !stage || entry.field == field) return entry.map != nullptr;
    // Set before the map file is looked at, so a field without one also counts as loaded and still
    // replaces the previous field's pictures.
    entry.field = field;
    entry.minX = stage->minX, entry.minZ = stage->minZ, entry.maxX = stage->maxX, entry.maxZ = stage->maxZ;
    if (entry.map) TextureList.Release(entry.map);
    if (entry.title) TextureList.Release(entry.title);
    entry.map = entry.title = nullptr;
    entry.width = entry.height = 0;
    if (!field->szMapFile[0]) return 0;
    entry.map = TextureList.Add(field->szMapFile, nullptr);
    entry.width = (entry.maxX - entry.minX) >> 8;
    entry.height = (entry.maxZ - entry.minZ) >> 8;
    if (field->szTitleFile[0]) entry.title = TextureList.Add(field->szTitleFile, nullptr);
    LoadPendingTextures();
    return 1;
}

// Each call moves the range by one step and stops exactly on the target, so it cannot swing around
// it. From the start value to the open range takes 262144 / 2048 = 128 calls.
int StepMiniMapRange() {
    if (MiniMapRange < MiniMapRangeTarget) {
        MiniMapRange += MINIMAP_RANGE_STEP;
        if (MiniMapRange > MiniMapRangeTarget) MiniMapRange = MiniMapRangeTarget;
    } else if (MiniMapRange > MiniMapRangeTarget) {
        MiniMapRange -= MINIMAP_RANGE_STEP;
        if (MiniMapRange < MiniMapRangeTarget) MiniMapRange = MiniMapRangeTarget;
    }
    return 1;
}

int DrawMiniMap() {
    smUNIT* player = PlayerUnit;
    if (!player || player->shopTitleHash) return 0;
    const int field = GetPlayerFieldNumber();
    const int type = GetPlayerFieldType();
    if (IsMiniMapHiddenField(field) || field == 45 || field == 36 || type == FIELD_TYPE_ARENA) return 0;
    // Only the target changes here, so crossing between a dungeon and open ground zooms gradually.
    MiniMapRangeTarget = type == FIELD_TYPE_DUNGEON ? MINIMAP_RANGE_DUNGEON : MINIMAP_RANGE_OPEN;

    const int W = WinSizeX, H = WinSizeY;
    DrawColorBox(0x80000000, W - 144, H - 174, MINIMAP_BOX, MINIMAP_BOX);
    const int px = player->pX, pz = player->pZ, range = MiniMapRange;
    // Slot 0 is drawn second and covers slot 1 where the two maps overlap.
    DrawMiniMapStage(MiniMapStage[1], px, pz, range);
    DrawMiniMapStage(MiniMapStage[0], px, pz, range);

    if (smTEXTURE_ENTRY* npc = MiniMapImage(MiniMapNpcImage))
        for (const smUNIT& unit : OtherUnits)
            if (unit.inUse && unit.smCharInfo.kind == 0) DrawMiniMapMark(npc, &unit, px, pz, range);
    if (smTEXTURE_ENTRY* party = MiniMapImage(MiniMapPartyImage)) {
        // The count is capped so that the loop stays within PARTY_MEMBER_MAX entries.
        const int members =
            PartyWindow::memberCount < PARTY_MEMBER_MAX ? PartyWindow::memberCount : PARTY_MEMBER_MAX;
        for (int i = 0; i < members; ++i) {
            // The player is shown by the arrow instead of a mark.
            if (PartyWindow::memberId[i] == player->serverId) continue;
            if (const smUNIT* member = FindCharacterById(static_cast<int>(PartyWindow::memberId[i])))
                DrawMiniMapMark(party, member, px, pz, range);
        }
    }
    DrawMiniMapArrow(player);

    const bool hovered = IsMouseOnMiniMap() != 0;
    if (smTEXTURE_ENTRY* frame = MiniMapImage(MiniMapFrameImage))
        DrawImageRect(frame, static_cast<float>(W - 144), static_cast<float>(H - 174), MINIMAP_BOX,
                      MINIMAP_BOX, 0, 0, 1, 1, 255, hovered ? 96 : 0);
    // Slot 1 supplies the title only when the player stands in its field. The null test keeps an
    // empty slot from matching a player without a field.
    const sMINIMAP_STAGE& titled = MiniMapStage[1].field && GetUnitField(player) == MiniMapStage[1].field
                                       ? MiniMapStage[1]
                                       : MiniMapStage[0];
    // The 16-pixel strip starts at H - 190 and so ends right at the top of the box, H - 174.
    if (titled.title)
        DrawImageRect(titled.title, static_cast<float>(W - 144), static_cast<float>(H - 190), MINIMAP_BOX, 16,
                      0, 0, 1, 1, 255, hovered ? 24 : 0);
    return 1;
}

int IsMouseOnMiniMap() {
    const int W = WinSizeX, H = WinSizeY;
    if (W <= 800 && SkillWindow::bOpen) return 0;
    // The borders themselves do not count: at a width of 800 the mouse must be at x 657 to 783.
    if (!(W - 144 < MousePosX && MousePosX < W - 16 && H - 174 < MousePosY && MousePosY < H - 46)) return 0;
    if (PlayerUnit && PlayerUnit->shopTitleHash) return 0;
    if (IsMiniMapHiddenField(GetPlayerFieldNumber())) return 0;
    return 1;
}
