// The guide map's pictures (frame, exit button, area images, the detail picture of the current
// area) and its drawing on the 800 x 600 frame, scaled to the screen.
#include "engine/draw_2d.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/guide_map.h"
#include "units/unit.h"
#include "world/image_quad.h"

#include "base/process_globals.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Holds the guide map's textures and paints the whole window from the state in GuideMap.
// InitGuideMap registers the marker images and clears the selections, LoadGuideMapImages fetches
// the frame, exit and area textures, and LoadGuideMapDetail swaps in one area's picture together
// with its marker offsets. DrawGuideMap reads all of that without changing it, in coordinates of
// the 800 x 600 frame that Sx and Sy turn into screen pixels. The rows of this table are indexed
// by area number, so their order must match GuideMapAreas.
const sGUIDE_MAP_PICTURES GuideMapPictures[GUIDE_MAP_AREAS] = {
    {"Pilait.bmp", "town_PLX-40Y-36.bmp", -40, -36},
    {"fallfore-1t.bmp", "fallfore-1X70.bmp", 70, 0},
    {"pinerunt.bmp", "pinerun.bmp", 0, 0},
    {"ambermoort.bmp", "ambermoor.bmp", 0, 0},
    {"_Mcavet.bmp", "dun.bmp", 0, 0},
    {"stonefordt.bmp", "stoneford.bmp", 0, 0},
    {"town_larkT.bmp", "town_larkX-20Y-10.bmp", -20, -10},
    {"_cave1t.bmp", "@4", 0, 0},
    {"reedbankt.bmp", "reedbank.bmp", 0, 0},
    {"greenholmt.bmp", "greenholm.bmp", 0, 0},
    {"mossgatet.bmp", "mossgate.bmp", 0, 0},
    {"_cave2t.bmp", "@4", 0, 0},
    {"town_fernT.bmp", "town_fern.bmp", 0, 0},
    {"willowmeret.bmp", "willowmere.bmp", 0, 0},
    {"dustplaint.bmp", "dustplain.bmp", 0, 0},
    {"town_RicaT.bmp", "town_Rica.bmp", 0, 0},
    {"saltflatt.bmp", "saltflat.bmp", 0, 0},
    {"ashwoodt.bmp", "ashwoodX30.bmp", 30, 0},
    {"emberfallt.bmp", "emberfall.bmp", 0, 0},
    {"town_cinderT.bmp", "town_cinder.bmp", 0, 0},
    {"_cave3t.bmp", "@4", 0, 0},
    {"glasswayt.bmp", "glassway.bmp", 0, 0},
    {"skyreacht.bmp", "skyreach.bmp", 0, 0},
    {"brightfent.bmp", "brightfen.bmp", 0, 0},
    {"quarryt.bmp", "quarry.bmp", 0, 0},
    {"highridget.bmp", "highridge.bmp", 0, 0},
    {"stormcrestt.bmp", "stormcrest.bmp", 0, 0},
    {"gloomwoodt.bmp", "gloomwood.bmp", 0, 0},
    {"icefallt.bmp", "icefall.bmp", 0, 0},
    {"sunkenroadt.bmp", "sunkenroad.bmp", 0, 0},
    {"lastwatcht.bmp", "lastwatch.bmp", 0, 0},
};

namespace {

IDirect3DTexture9* FrameTexture = nullptr;
IDirect3DTexture9* ExitTextures[2] = {};
IDirect3DTexture9* AreaTextures[GUIDE_MAP_AREAS] = {};
IDirect3DTexture9* DetailTexture = nullptr;
// Offsets of the row that supplied DetailTexture, added to each marker's position when it is
// drawn; they must change together with the texture.
int DetailOffset[2] = {};
// Indexes from RegisterImage, not textures; -1 marks one not registered yet, for which ImageEntry
// gives null.
int32_t PartyMarkerImage = -1, OwnMarkerImage = -1, RingImage = -1, ArrowImage = -1;

IDirect3DTexture9* LoadGuideMapTexture(const char* name) {
    const std::string path = std::string("image\\GuideMap\\") + name;
    return LoadImageTexture(path.c_str());
}

// Size of mip level 0 in pixels, or 0 by 0 for a null texture or a failed query, which DrawFramed
// takes as nothing to draw.
void TextureSize(IDirect3DTexture9* texture, int* size) {
    size[0] = size[1] = 0;
    D3DSURFACE_DESC desc{};
    if (texture && texture->GetLevelDesc(0, &desc) == D3D_OK) {
        size[0] = static_cast<int>(desc.Width);
        size[1] = static_cast<int>(desc.Height);
    }
}

// Scales a frame x to the screen and cuts the fraction: at a width of 1024, 30 becomes 38.4 and so
// 38.
int Sx(float x) {
    return static_cast<int>(x * static_cast<float>(WinSizeX) / 800.0f);
}
int Sy(float y) {
    return static_cast<int>(y * static_cast<float>(WinSizeY) / 600.0f);
}

void DrawFramed(IDirect3DTexture9* texture, float x, float y, float w, float h) {
    if (!texture) return;
    int size[2];
    TextureSize(texture, size);
    if (size[0] <= 0 || size[1] <= 0) return;
    // Both corners are scaled, not the width, so pieces that meet on the frame also meet on the
    // screen. At a width of 1024 the detail picture's 30 to 350 becomes 38 to 448.
    DrawTextureRect(texture, Sx(x), Sy(y), Sx(x + w), Sy(y + h), 0, 0, size[0], size[1], true);
}

smTEXTURE_ENTRY* ImageEntry(int image) {
    if (image < 0 || !ImageMaterials || image >= ImageMaterials->count) return nullptr;
    return ImageMaterialArray[image].Texture(0);
}

// A marker image centred on (x, y) on the frame, turned by the heading (0..4095).
void DrawMarker(int image, float x, float y, float half, int alpha, int heading) {
    smTEXTURE_ENTRY* entry = ImageEntry(image);
    if (!entry) return;
    const float sine = static_cast<float>(SinTable[heading & 4095]) / 65536.0f;
    // A turn has 4096 steps, so 2048 is half a turn, and the mask wraps the negative result:
    // heading 0 reads entry 2048.
    const float cosine = static_cast<float>(CosTable[(heading - 2048) & 4095]) / 65536.0f;
    const float corners[4][2] = {{-half, -half}, {-half, half}, {half, -half}, {half, half}};
    float qx[4], qy[4];
    for (int i = 0; i < 4; ++i) {
        const float cx = corners[i][0], cy = corners[i][1];
        // The turn is done in frame units and scaled afterwards, so a marker stretches with the
        // frame when the screen is not 4:3.
        qx[i] = static_cast<float>(Sx(x + sine * cx + cosine * cy));
        qy[i] = static_cast<float>(Sy(y + cosine * cx - sine * cy));
    }
    DrawImageQuadUV(entry, qx, qy, 0, 0, 1, 1, alpha, 0);
}

} // namespace

int InitGuideMap() {
    OwnMarkerImage = RegisterImage("image\\GuideMap\\User_PSR.tga", nullptr, 0, 0, 0, 1);
    PartyMarkerImage = RegisterImage("image\\GuideMap\\User_P.tga", nullptr, 0, 0, 0, 1);
    // The warp-gate window's ring and the minimap's arrow, registered here as well.
    RingImage = RegisterImage("Image\\DovArada\\Help\\WG_slt.tga", nullptr, 0, 0, 0, 1);
    ArrowImage = RegisterImage("Image\\ARROW.tga", nullptr, 0, 0, 0, 0);
    // Area 0 is a real area, so "no selection" has to be -1; a global's initial zeroes would
    // select the first one.
    GuideMap.currentArea = GuideMap.hoveredArea = GuideMap.areaDown = GuideMap.detailArea = -1;
    return 1;
}

int LoadGuideMapImages() {
    // The pointers below are overwritten, so an earlier load is released first. This drops the
    // detail picture too, so LoadGuideMapDetail has to come after this call.
    ReleaseGuideMapImages();
    FrameTexture = LoadGuideMapTexture("_AFull.bmp");
    ExitTextures[0] = LoadGuideMapTexture("exit_1.bmp");
    ExitTextures[1] = LoadGuideMapTexture("exit_2.bmp");
    for (int a = 0; a < GUIDE_MAP_AREAS; ++a) {
        AreaTextures[a] = LoadGuideMapTexture(GuideMapPictures[a].area);
        // The size in texture pixels later serves as the size in frame units.
        TextureSize(AreaTextures[a], GuideMap.areaSize[a]);
    }
    return 1;
}

int LoadGuideMapDetail(int area) {
    if (area < 0 || area >= GUIDE_MAP_AREAS) return 0;
    const char* name = GuideMapPictures[area].detail;
    int source = area;
    // "@n" borrows the detail picture of the area in row n.
    if (name[0] == '@') {
        const int row = std::atoi(name + 1);
        // One step of borrowing is allowed, so a row that borrows itself is refused. For area 7,
        // "@4" leads to row 4 and dun.bmp. A refusal returns before the release below, so the
        // picture already loaded stays.
        if (row < 0 || row >= GUIDE_MAP_AREAS || GuideMapPictures[row].detail[0] == '@') return 0;
        source = row;
        name = GuideMapPictures[row].detail;
    }
    ReleaseObject(&DetailTexture);
    DetailTexture = LoadGuideMapTexture(name);
    DetailOffset[0] = GuideMapPictures[source].offsetX;
    DetailOffset[1] = GuideMapPictures[source].offsetY;
    // Records the row that owns the picture, so areas 7, 11 and 20 all leave 4 here.
    GuideMap.detailArea = source;
    return DetailTexture ? 1 : 0;
}

int ReleaseGuideMapImages() {
    ReleaseObject(&FrameTexture);
    for (IDirect3DTexture9*& t : ExitTextures)
        ReleaseObject(&t);
    for (IDirect3DTexture9*& t : AreaTextures)
        ReleaseObject(&t);
    ReleaseObject(&DetailTexture);
    GuideMap.detailArea = -1;
    return 1;
}

int DrawGuideMap() {
    if (GuideMapState <= 0) return 0;
    const sGUIDE_MAP& m = GuideMap;
    // Painted back to front. The frame has to follow the markers so that it covers those that
    // reach onto it.
    DrawFramed(DetailTexture, 30, 15, 320, 320);
    for (int i = 0; i < m.markerCount; ++i) {
        const sGUIDE_MAP_MARKER& marker = m.markers[i];
        // With area 0's offsets (-40, -36), a marker at (100, 50) lands on frame point (90, 29).
        const float x = static_cast<float>(30 + marker.x + DetailOffset[0]);
        const float y = static_cast<float>(15 + marker.y + DetailOffset[1]);
        if (marker.kind == 2) {
            DrawMarker(PartyMarkerImage, x, y, 8, 255, 0);
            continue;
        }
        const int heading = PlayerUnit ? PlayerUnit->angleY : 0;
        // The own arrow takes its size and alpha from an open ring in use, so it pulses with the
        // ring and is not drawn while there is none. A ring size of 4 gives a half width of 12.
        for (const sGUIDE_MAP_RING& r : m.rings)
            if (r.used && r.kind == RING_OPEN)
                DrawMarker(ArrowImage, x, y, 8 + r.size, static_cast<int>(r.alpha), heading);
    }
    DrawFramed(FrameTexture, 0, 0, 800, 600);
    DrawFramed(ExitTextures[m.exitHover ? 1 : 0], 682, 547, 64, 34);
    if (m.hoveredArea >= 0 && m.hoveredArea < GUIDE_MAP_AREAS) {
        const sGUIDE_MAP_AREA& a = GuideMapAreas[m.hoveredArea];
        // One unit left of the table's place; the current area below uses the exact place and is
        // painted over this one when both are the same.
        DrawFramed(AreaTextures[m.hoveredArea], static_cast<float>(a.x - 1), static_cast<float>(a.y),
                   static_cast<float>(m.areaSize[m.hoveredArea][0]),
                   static_cast<float>(m.areaSize[m.hoveredArea][1]));
    }
    if (m.currentArea >= 0 && m.currentArea < GUIDE_MAP_AREAS) {
        const sGUIDE_MAP_AREA& a = GuideMapAreas[m.currentArea];
        DrawFramed(AreaTextures[m.currentArea], static_cast<float>(a.x), static_cast<float>(a.y),
                   static_cast<float>(m.areaSize[m.currentArea][0]),
                   static_cast<float>(m.areaSize[m.currentArea][1]));
    }
    // Open rings already shaped the own arrow above; the others stand at their own frame position,
    // unturned.
    for (const sGUIDE_MAP_RING& r : m.rings)
        if (r.used && r.kind != RING_OPEN)
            DrawMarker(RingImage, r.x, r.y, r.size, static_cast<int>(r.alpha), 0);
    return 1;
}
