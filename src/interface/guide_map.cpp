// The guide map's opening and closing, its per-step update (following the player into another
// area, the rings, the exit button, the area clicks, the position markers) and the keys that still
// reach the game while it is open. The pictures are loaded and drawn in guide_map_draw.cpp.
#include "interface/guide_map.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "interface/party_window.h"
#include "interface/quest_services.h"
#include "messages/unit_finders.h"
#include "units/unit.h"
#include "world/world_services.h"

#include <cmath>
#include <cstring>

sGUIDE_MAP GuideMap = {};

const sGUIDE_MAP_AREA GuideMapAreas[GUIDE_MAP_AREAS] = {
    {1, 435, 24, {}, 1},   {2, 397, 80, {}, 1},   {3, 387, 124, {}, 1},  {4, 491, 181, {}, 1},
    {5, 359, 176, {}, 0},  {6, 536, 221, {}, 1},  {7, 429, 260, {}, 1},  {8, 535, 287, {}, 0},
    {9, 535, 321, {}, 1},  {10, 434, 328, {}, 1}, {11, 451, 388, {}, 1}, {12, 363, 386, {}, 0},
    {13, 372, 425, {}, 1}, {14, 418, 460, {}, 1}, {15, 502, 446, {}, 1}, {16, 493, 511, {}, 1},
    {17, 542, 359, {}, 1}, {18, 620, 405, {}, 1}, {19, 640, 460, {}, 1}, {20, 671, 368, {}, 1},
    {21, 690, 418, {}, 0}, {22, 645, 309, {}, 1}, {23, 721, 238, {}, 1}, {24, 360, 295, {}, 1},
    {25, 627, 246, {}, 1}, {26, 591, 201, {}, 1}, {27, 653, 159, {}, 1}, {28, 564, 264, {}, 1},
    {29, 712, 97, {}, 1},  {30, 586, 537, {}, 1}, {31, 587, 485, {}, 1},
};

namespace {

constexpr int FieldAreas[GUIDE_MAP_FIELDS] = {12, 13, 14, 15, 10, 9,  6,  8,  16, 17, 18, 19, 21, 7, 7,  7, 7,
                                              5,  3,  2,  1,  0,  20, 20, 11, 4,  23, 22, 24, 25, 4, 26, 4, 4,
                                              27, 28, 4,  29, 30, 4,  30, 30, 20, 30, 26, 4,  4,  4, 4};

struct RingKeys {
    int count;
    int duration[4];
    float alpha[4];
    float size[4];
};
constexpr RingKeys ClickRing = {3, {0, 16, 30, 0}, {100, 255, 20, 0}, {0, 12, 24, 0}};
constexpr RingKeys OpenRing = {4, {0, 20, 30, 30}, {255, 255, 255, 100}, {0, 6, 6, 6}};
// Entering this key of the on-open ring starts the next one, so it pulses while the map is open.
constexpr int OPEN_RING_LOOP_KEY = 3;

constexpr double GUIDE_MAP_PIXEL_LIMIT = 1e6;
constexpr int EXIT_LEFT = 682, EXIT_RIGHT = 746, EXIT_TOP = 547, EXIT_BOTTOM = 581;

const RingKeys& KeysOf(int kind) {
    return kind == RING_OPEN ? OpenRing : ClickRing;
}

int PlayerField() {
    return GetPlayerFieldNumber();
}

// The area of the player's field; area 0 when the player has none the table knows.
int PlayerArea() {
    const int area = GuideMapAreaOfField(PlayerField());
    return area < 0 ? 0 : area;
}

float ScaleX() {
    return static_cast<float>(WinSizeX) / 800.0f;
}
float ScaleY() {
    return static_cast<float>(WinSizeY) / 600.0f;
}

bool InScaledRect(int x, int y, int left, int top, int right, int bottom) {
    return x >= left * ScaleX() && x <= right * ScaleX() && y >= top * ScaleY() && y <= bottom * ScaleY();
}

// Moves the ring on to key k, with the steps that bring it to the key's values in time.
void EnterKey(sGUIDE_MAP_RING& r, int k) {
    const RingKeys& keys = KeysOf(r.kind);
    r.key = k;
    r.counter = 0;
    const float steps = static_cast<float>(keys.duration[k] > 0 ? keys.duration[k] : 1);
    r.sizeStep = (keys.size[k] - r.size) / steps;
    r.alphaStep = (keys.alpha[k] - r.alpha) / steps;
    if (r.kind == RING_OPEN && k == OPEN_RING_LOOP_KEY) {
        const float x = r.x, y = r.y;
        for (sGUIDE_MAP_RING& next : GuideMap.rings) {
            if (next.used) continue;
            next = sGUIDE_MAP_RING{RING_OPEN, 1, 0, 0, x, y, OpenRing.size[0], OpenRing.alpha[0], 0, 0};
            EnterKey(next, 1);
            break;
        }
    }
}

void StepRing(sGUIDE_MAP_RING& r) {
    const RingKeys& keys = KeysOf(r.kind);
    ++r.counter;
    r.size += r.sizeStep;
    r.alpha += r.alphaStep;
    if (r.counter < keys.duration[r.key]) return;
    r.size = keys.size[r.key];
    r.alpha = keys.alpha[r.key];
    if (r.key + 1 >= keys.count) {
        r = sGUIDE_MAP_RING{};
        return;
    }
    EnterKey(r, r.key + 1);
}

// A button counts only when it went down on it (not when the mouse was dragged onto it held) and
// came up on it.
void StepExit(int x, int y, int held, bool pressed) {
    sGUIDE_MAP& m = GuideMap;
    m.exitHover = InScaledRect(x, y, EXIT_LEFT, EXIT_TOP, EXIT_RIGHT, EXIT_BOTTOM) ? 1 : 0;
    if (!m.exitHover) {
        m.exitDown = 0;
        return;
    }
    if (pressed) {
        m.exitDown = 1;
    } else if (!held && m.exitDown) {
        m.exitDown = 0;
        OpenGuideMap(0);
    }
}

void StepAreas(int x, int y, int held, bool pressed) {
    sGUIDE_MAP& m = GuideMap;
    m.hoveredArea = -1;
    for (int a = 0; a < GUIDE_MAP_AREAS; ++a) {
        const sGUIDE_MAP_AREA& area = GuideMapAreas[a];
        if (InScaledRect(x, y, area.x, area.y, area.x + m.areaSize[a][0], area.y + m.areaSize[a][1])) {
            m.hoveredArea = a;
            break;
        }
    }
    if (m.hoveredArea < 0) {
        m.areaDown = -1;
        return;
    }
    if (pressed) {
        m.areaDown = m.hoveredArea;
        return;
    }
    if (held) return;
    const bool chosen = m.areaDown == m.hoveredArea;
    m.areaDown = -1;
    if (chosen) {
        LoadGuideMapDetail(m.hoveredArea);
        m.currentArea = m.hoveredArea;
        StartGuideMapRing(RING_CLICK, m.hoveredArea);
    }
}

bool HidesPositions(int field) {
    return field == 40 || field == 41 || field == 43 || field == 46 || field == 48 || field == 49;
}

// The first field, in number order, shown on the area.
int FirstFieldOfArea(int area) {
    for (int f = 0; f < GUIDE_MAP_FIELDS; ++f)
        if (FieldAreas[f] == area) return f;
    return -1;
}

void AddMarker(int kind, int x, int y) {
    if (GuideMap.markerCount >= GUIDE_MAP_MARKERS) return;
    GuideMap.markers[GuideMap.markerCount++] = {kind, x, y};
}

} // namespace

int GuideMapAreaOfField(int field) {
    // Field numbers come from the server's field messages: only those the table holds have an area.
    if (field < 0 || field >= GUIDE_MAP_FIELDS) return -1;
    return FieldAreas[field];
}

int GuideMapDetailArea(int field) {
    if (field == 40 || field == 41 || field == 43 || field == 44 || (field >= 46 && field <= 49))
        return GUIDE_MAP_DUNGEON_AREA;
    const int area = GuideMapAreaOfField(field);
    return area < 0 ? 0 : area;
}

bool GuideMapPicturePoint(const sSTAGE_INFO& stage, int worldX, int worldZ, int* x, int* y) {
    // A field missing from the table (or the whole file missing) has no scale to divide by.
    if (!(stage.scale > 0.0f)) return false;
    const double px = (static_cast<double>(worldX) - stage.west) / stage.scale;
    const double py = (static_cast<double>(stage.north) - worldZ) / stage.scale;
    // Edges and scale come from a file: a point that far off any picture is no pixel.
    if (!(std::fabs(px) < GUIDE_MAP_PIXEL_LIMIT && std::fabs(py) < GUIDE_MAP_PIXEL_LIMIT)) return false;
    *x = static_cast<int>(px);
    *y = static_cast<int>(py);
    return true;
}

int StartGuideMapRing(int kind, int area) {
    if (area < 0 || area >= GUIDE_MAP_AREAS) return 0;
    const RingKeys& keys = KeysOf(kind);
    const sGUIDE_MAP_AREA& a = GuideMapAreas[area];
    const float x = static_cast<float>(a.x + GuideMap.areaSize[area][0] / 2);
    const float y = static_cast<float>(a.y + GuideMap.areaSize[area][1] / 2);
    for (sGUIDE_MAP_RING& r : GuideMap.rings) {
        if (r.used) continue;
        r = sGUIDE_MAP_RING{kind, 1, 0, 0, x, y, keys.size[0], keys.alpha[0], 0, 0};
        EnterKey(r, 1);
        return 1;
    }
    return 0;
}

int UpdateGuideMapMarkers() {
    sGUIDE_MAP& m = GuideMap;
    m.markerCount = 0;
    const int area = m.currentArea;
    if (area < 0 || area >= GUIDE_MAP_AREAS || !GuideMapAreas[area].markers) return 0;
    const int field = PlayerField();
    if (HidesPositions(field) || !PlayerUnit) return 0;
    const bool own = GuideMapAreaOfField(field) == area;
    const int stageField = own ? field : FirstFieldOfArea(area);
    if (stageField < 0 || stageField >= STAGE_INFO_RECORDS) return 0;
    const sSTAGE_INFO& stage = m.stages[stageField];
    int x = 0, y = 0;
    if (own && GuideMapPicturePoint(stage, PlayerUnit->pX >> 8, PlayerUnit->pZ >> 8, &x, &y))
        AddMarker(1, x, y);
    const int members =
        PartyWindow::memberCount < PARTY_MEMBER_MAX ? PartyWindow::memberCount : PARTY_MEMBER_MAX;
    // Where a member stands is what the server's party messages last said, so a member beyond the
    // loaded units' range shows too.
    for (int i = 0; i < members; ++i) {
        const PartyMember& member = PartyMemberRows[i];
        if (member.id == 0 || member.id == static_cast<int>(PlayerUnit->serverId)) continue;
        const int wx = member.values[PARTY_VALUE_X] >> 8, wz = member.values[PARTY_VALUE_Z] >> 8;
        if (wx < stage.west || wx > stage.east || wz < stage.south || wz > stage.north) continue;
        if (GuideMapPicturePoint(stage, wx, wz, &x, &y)) AddMarker(2, x, y);
    }
    return m.markerCount;
}

int IsGuideMapKey(int key) {
    if (key == 17) return 1;                // Ctrl
    if (key >= 35 && key <= 40) return 1;   // End, Home, arrows
    if (key >= 49 && key <= 51) return 1;   // '1'..'3'
    if (key >= 112 && key <= 119) return 1; // F1..F8
    return 0;
}

int OpenGuideMap(int open) {
    sGUIDE_MAP& m = GuideMap;
    if (!open) {
        ReleaseGuideMapImages();
        GuideMapState = 0;
        std::memset(m.rings, 0, sizeof m.rings);
        m.markerCount = 0;
        m.currentArea = m.hoveredArea = m.areaDown = -1;
        m.exitHover = m.exitDown = m.leftHeld = 0;
        GuideMapLeftHeld = GuideMapRightHeld = GuideMapMiddleHeld = 0;
        return 1;
    }
    const bool wasClosed = GuideMapState <= 0;
    if (wasClosed) {
        LoadGuideMapImages();
        LoadStageInfo(STAGE_INFO_FILE, m.stages);
    }
    m.currentArea = PlayerArea();
    LoadGuideMapDetail(GuideMapDetailArea(PlayerField()));
    if (wasClosed) {
        GuideMapState = 1;
        m.hoveredArea = m.areaDown = -1;
        m.pulse = 0;
        if (PlayerUnit) {
            m.lastX = PlayerUnit->pX;
            m.lastZ = PlayerUnit->pZ;
        }
        StartGuideMapRing(RING_OPEN, m.currentArea);
    }
    return 1;
}

int MainGuideMap() {
    sGUIDE_MAP& m = GuideMap;
    if (GuideMapState <= 0) return 0;
    if (PlayerUnit && (PlayerUnit->pX != m.lastX || PlayerUnit->pZ != m.lastZ)) {
        if (PlayerArea() != m.currentArea) OpenGuideMap(1);
        m.lastX = PlayerUnit->pX;
        m.lastZ = PlayerUnit->pZ;
    }
    if (++m.pulse >= GUIDE_MAP_PULSE_STEPS) {
        m.pulse = 0;
        StartGuideMapRing(RING_CLICK, PlayerArea());
    }
    for (sGUIDE_MAP_RING& r : m.rings)
        if (r.used) StepRing(r);
    const int held = GuideMapLeftHeld;
    const bool pressed = held && !m.leftHeld;
    m.leftHeld = held;
    StepExit(RawMouseX, RawMouseY, held, pressed);
    if (GuideMapState <= 0) return 1;
    StepAreas(RawMouseX, RawMouseY, held, pressed);
    UpdateGuideMapMarkers();
    return 1;
}
