// The minimap: the field's map image drawn into the back buffer around the player and cut at the
// map's edge, the range easing toward its target, the entry kept for a second load of the same
// field, and the box's mouse bounds.
#include "../platform/d3d9_fixture.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "interface/quest_services.h"
#include "platform/d3d9_record.h"
#include "skills/skill_services.h"
#include "support/guards.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/minimap.h"
#include "world/world_fixture.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <memory>
#include <string>

namespace {

constexpr int MINIMAP_SCREEN_W = 640, MINIMAP_SCREEN_H = 480;
// The sample map is 128 pixels for 4096 map units, the stage's extent; its centre block is
// pixels 56..71 in a sand colour, the rest grass with a road every 16 pixels.
constexpr int MAP_UNITS = 4096;
constexpr uint32_t CENTRE_RGB = 0xA08C64;

class MiniMapTest : public world_test::WorldFixture {
  protected:
    testing_support::ScopedDeviceGlobals deviceGlobals;
    std::unique_ptr<d3d9test::TestDevice> device;
    smUNIT player{};
    sFIELD field{};
    smSTAGE stage;

    void SetUp() override {
        WorldFixture::SetUp();
        CopySample({"field/map", "field/title"});
        for (auto* v : {&WinSizeX, &WinSizeY, &MousePosX, &MousePosY, &MiniMapRange, &MiniMapRangeTarget})
            Keep(*v);
        Keep(MiniMapStage);
        Keep(PlayerUnit);
        Keep(PlayStagePair);
        Keep(SkillWindow::bOpen);
        Keep(PartyWindow::memberCount);
        device = std::make_unique<d3d9test::TestDevice>(MINIMAP_SCREEN_W, MINIMAP_SCREEN_H, false);
        lpD3DDevice = device->dev;
        WinSizeX = MINIMAP_SCREEN_W, WinSizeY = MINIMAP_SCREEN_H;
        MousePosX = MousePosY = 0;
        SkillWindow::bOpen = 0;
        PartyWindow::memberCount = 0;
        for (sMINIMAP_STAGE& e : MiniMapStage)
            e = {};
        PlayStagePair = {};
        MiniMapRange = MINIMAP_RANGE_OPEN;
        field.FieldNumber = 3;
        field.FieldType = FIELD_TYPE_TOWN;
        field.SetFiles("zorodive\\village-2.ase", "village-2");
        stage.minX = -MAP_UNITS / 2 * 256, stage.maxX = MAP_UNITS / 2 * 256;
        stage.minZ = -MAP_UNITS / 2 * 256, stage.maxZ = MAP_UNITS / 2 * 256;
        PlayStagePair.field[0] = &field;
        player.stageSlot = 0;
        PlayerUnit = &player;
    }
    void TearDown() override {
        for (sMINIMAP_STAGE& e : MiniMapStage) {
            if (e.map) TextureList.Release(e.map);
            if (e.title) TextureList.Release(e.title);
            e = {};
        }
        lpD3DDevice = nullptr;
        device.reset();
        WorldFixture::TearDown();
    }
    void Frame() {
        device->dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
        device->dev->BeginScene();
        DrawMiniMap();
        device->dev->EndScene();
    }
    uint32_t Pixel(int x, int y) {
        int w, h, pitch;
        const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
        return p[y * pitch + x] & 0xFFFFFF;
    }
};

TEST_F(MiniMapTest, MapAroundThePlayerIsDrawnIntoTheBox) {
    ASSERT_EQ(SetMiniMapStage(0, &field, &stage), 1);
    ASSERT_NE(MiniMapStage[0].map, nullptr);
    ASSERT_NE(MiniMapStage[0].title, nullptr);
    EXPECT_EQ(MiniMapStage[0].width, MAP_UNITS);
    Frame();
    EXPECT_EQ(Pixel(MINIMAP_SCREEN_W - 80, MINIMAP_SCREEN_H - 110),
              CENTRE_RGB); // the player stands at the map's centre
    EXPECT_EQ(Pixel(MINIMAP_SCREEN_W - 200, MINIMAP_SCREEN_H - 110),
              0x203040u); // outside the box nothing is drawn
    EXPECT_NE(Pixel(MINIMAP_SCREEN_W - 80, MINIMAP_SCREEN_H - 185),
              0x203040u); // the title strip above the box
    if (const char* folder = std::getenv("INTERFACE_SNAPSHOT_DIR")) {
        IDirect3DSurface9* back = nullptr;
        lpD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        D3DXSaveSurfaceToFileA((std::string(folder) + "/minimap.png").c_str(), D3DXIFF_PNG, back, nullptr,
                               nullptr);
        back->Release();
    }
}

// The draws of one frame in their order, each by where its first corner lands: the fill, the map,
// a mark for the non-player character and one for the party member in range (none for the
// monster nor for the player's own party row), the arrow, the frame and the title.
TEST_F(MiniMapTest, MarksArrowFrameAndTitleAreDrawnInTheirOrderAndPlaces) {
    smMTRL_SET images(16);
    testing_support::ScopedValue<smMTRL_SET*> keptSet{ImageMaterials};
    testing_support::ScopedValue<smMTRL*> keptArray{ImageMaterialArray};
    ImageMaterials = &images;
    ImageMaterialArray = images.materials;
    for (int i : {0, 1, 2})
        Keep(OtherUnits[i]);
    Keep(PartyWindow::memberId);
    Keep(SinTable);
    Keep(CosTable);
    InitSinCosTables();
    player.angleY = 512; // an eighth of a turn: the arrow's corners reach 8 * sqrt(2) out
    LoadMiniMapImages();
    ASSERT_EQ(SetMiniMapStage(0, &field, &stage), 1); // loads the pending images too
    const int R = MiniMapRange, scale = R / 64;
    player.serverId = 500;
    OtherUnits[0] = smUNIT{};
    OtherUnits[0].inUse = 1;
    OtherUnits[0].smCharInfo.kind = 0; // a non-player character
    OtherUnits[0].pX = R / 2, OtherUnits[0].pZ = R / 4;
    OtherUnits[1] = smUNIT{};
    OtherUnits[1].inUse = 1;
    OtherUnits[1].smCharInfo.kind = 1; // a monster: no mark
    OtherUnits[1].pX = R / 3;
    OtherUnits[2] = smUNIT{};
    OtherUnits[2].inUse = 1;
    OtherUnits[2].smCharInfo.kind = 2;
    OtherUnits[2].serverId = 77;
    OtherUnits[2].pX = -R / 2, OtherUnits[2].pZ = -R / 8;
    PartyWindow::memberCount = 2;
    PartyWindow::memberId[0] = 500; // the player's own row
    PartyWindow::memberId[1] = 77;

    plat::D3D9SetRecording(lpD3DDevice, true);
    Frame();
    plat::D3D9SetRecording(lpD3DDevice, false);
    std::vector<std::pair<float, float>> firsts;
    for (const plat::D3D9DrawRecord& r : plat::D3D9Records(lpD3DDevice)) {
        float xy[2];
        std::memcpy(xy, r.vertices.data(), sizeof xy);
        float minX = xy[0], minY = xy[1];
        for (size_t v = 0; v + sizeof xy <= r.vertices.size(); v += r.stride) {
            std::memcpy(xy, r.vertices.data() + v, sizeof xy);
            minX = std::min(minX, xy[0]), minY = std::min(minY, xy[1]);
        }
        firsts.emplace_back(minX, minY);
    }
    const float W = MINIMAP_SCREEN_W, H = MINIMAP_SCREEN_H;
    const std::vector<std::pair<float, float>> expected = {
        {W - 144, H - 174},                                              // the fill
        {W - 143, H - 173},                                              // the map, not cut
        {W - 80 + (R / 2) / scale - 3, H - 110 - (R / 4) / scale - 3},   // the character's mark
        {W - 80 + (-R / 2) / scale - 3, H - 110 - (-R / 8) / scale - 3}, // the party member's mark
        {W - 80 - 11, H - 110 - 11},                                     // the arrow
        {W - 144, H - 174},                                              // the frame
        {W - 144, H - 190},                                              // the title strip
    };
    ASSERT_EQ(firsts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(firsts[i].first, expected[i].first, 1.0f) << i;
        EXPECT_NEAR(firsts[i].second, expected[i].second, 1.0f) << i;
    }

    // The added brightness of the image draws (the fill aside): only the frame and the title
    // brighten, and only while the mouse is over the box.
    const auto brightness = [&] {
        std::vector<uint32_t> added;
        const auto& records = plat::D3D9Records(lpD3DDevice);
        for (size_t i = 1; i < records.size(); ++i) {
            uint32_t specular;
            std::memcpy(&specular, records[i].vertices.data() + 20, 4);
            added.push_back(specular & 0xFFFFFF);
        }
        return added;
    };
    EXPECT_EQ(brightness(), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0}));
    MousePosX = MINIMAP_SCREEN_W - 80, MousePosY = MINIMAP_SCREEN_H - 100;
    plat::D3D9SetRecording(lpD3DDevice, true);
    Frame();
    plat::D3D9SetRecording(lpD3DDevice, false);
    EXPECT_EQ(brightness(), (std::vector<uint32_t>{0, 0, 0, 0, 0x606060, 0x181818}));
}

TEST_F(MiniMapTest, MapIsCutAtItsEdgeAndTheRestStaysBackground) {
    ASSERT_EQ(SetMiniMapStage(0, &field, &stage), 1);
    player.pX = stage.minX; // at the very left edge: the left half of the box shows no map
    Frame();
    const uint32_t left = Pixel(MINIMAP_SCREEN_W - 120, MINIMAP_SCREEN_H - 110),
                   right = Pixel(MINIMAP_SCREEN_W - 40, MINIMAP_SCREEN_H - 110);
    EXPECT_NE(right, left);
    // The left half is the half-black fill over the clear colour.
    EXPECT_EQ(left, 0x101820u);
    // Wholly off the map: nothing but the fill.
    player.pX = stage.minX - 4 * MINIMAP_RANGE_OPEN;
    Frame();
    EXPECT_EQ(Pixel(MINIMAP_SCREEN_W - 80, MINIMAP_SCREEN_H - 110), 0x101820u);
}

// The box stays away in the fields that hide it, in an arena and over a personal shop; the field
// tests hold only while the player stands on a stage.
TEST_F(MiniMapTest, HiddenInTheFieldsThatHideItAndOverAPersonalShop) {
    struct Case {
        int fieldNumber, fieldType, stageSlot;
        int32_t shop;
        int drawn;
    } cases[] = {
        {3, FIELD_TYPE_TOWN, 0, 0, 1},      {30, FIELD_TYPE_TOWN, 0, 0, 0},
        {32, FIELD_TYPE_TOWN, 0, 0, 0},     {45, FIELD_TYPE_TOWN, 0, 0, 0},
        {36, FIELD_TYPE_TOWN, 0, 0, 0},     {31, FIELD_TYPE_TOWN, 0, 0, 1},
        {3, FIELD_TYPE_ARENA, 0, 0, 0},     {3, FIELD_TYPE_DUNGEON, 0, 0, 1},
        {3, FIELD_TYPE_TOWN, 0, 0x1234, 0}, {30, FIELD_TYPE_ARENA, -1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fieldNumber << " type " << c.fieldType << " slot " << c.stageSlot);
        field.FieldNumber = c.fieldNumber;
        field.FieldType = c.fieldType;
        player.stageSlot = c.stageSlot;
        player.shopTitleHash = c.shop;
        device->dev->BeginScene();
        EXPECT_EQ(DrawMiniMap(), c.drawn);
        device->dev->EndScene();
    }
}

TEST_F(MiniMapTest, RangeEasesTowardTheFieldsTarget) {
    field.FieldType = FIELD_TYPE_DUNGEON;
    MiniMapRange = MINIMAP_RANGE_OPEN;
    Frame(); // the draw picks the target of the player's field
    EXPECT_EQ(MiniMapRangeTarget, MINIMAP_RANGE_DUNGEON);
    int steps = 0;
    while (MiniMapRange != MiniMapRangeTarget && steps < 1000) {
        StepMiniMapRange();
        ++steps;
    }
    EXPECT_EQ(steps, (MINIMAP_RANGE_OPEN - MINIMAP_RANGE_DUNGEON) / MINIMAP_RANGE_STEP);
    StepMiniMapRange();
    EXPECT_EQ(MiniMapRange, MINIMAP_RANGE_DUNGEON);    // it rests at the target
    MiniMapRangeTarget = MINIMAP_RANGE_DUNGEON + 1000; // never past the target
    StepMiniMapRange();
    EXPECT_EQ(MiniMapRange, MINIMAP_RANGE_DUNGEON + 1000);
}

TEST_F(MiniMapTest, SecondLoadOfTheSameFieldKeepsItsTexturesAndAMaplessFieldShowsNone) {
    ASSERT_EQ(SetMiniMapStage(1, &field, &stage), 1);
    smTEXTURE_ENTRY* map = MiniMapStage[1].map;
    EXPECT_EQ(SetMiniMapStage(1, &field, &stage), 1);
    EXPECT_EQ(MiniMapStage[1].map, map);
    sFIELD bare{};
    bare.SetFiles("forest\\fore-9.ase", nullptr);
    EXPECT_EQ(SetMiniMapStage(1, &bare, &stage), 0);
    EXPECT_EQ(MiniMapStage[1].map, nullptr);
    EXPECT_EQ(SetMiniMapStage(2, &field, &stage), 0); // no such slot
    EXPECT_EQ(SetMiniMapStage(0, nullptr, &stage), 0);
}

TEST_F(MiniMapTest, MouseBoundsAreStrict) {
    struct Case {
        int x, y;
        bool over;
    } cases[] = {
        {MINIMAP_SCREEN_W - 144, MINIMAP_SCREEN_H - 100, false},
        {MINIMAP_SCREEN_W - 143, MINIMAP_SCREEN_H - 100, true},
        {MINIMAP_SCREEN_W - 16, MINIMAP_SCREEN_H - 100, false},
        {MINIMAP_SCREEN_W - 17, MINIMAP_SCREEN_H - 100, true},
        {MINIMAP_SCREEN_W - 80, MINIMAP_SCREEN_H - 174, false},
        {MINIMAP_SCREEN_W - 80, MINIMAP_SCREEN_H - 173, true},
        {MINIMAP_SCREEN_W - 80, MINIMAP_SCREEN_H - 46, false},
        {MINIMAP_SCREEN_W - 80, MINIMAP_SCREEN_H - 47, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        MousePosX = c.x, MousePosY = c.y;
        EXPECT_EQ(IsMouseOnMiniMap() != 0, c.over);
    }
    MousePosX = MINIMAP_SCREEN_W - 80, MousePosY = MINIMAP_SCREEN_H - 100;
    SkillWindow::bOpen = 1; // a narrow screen with the skill window open takes the clicks
    EXPECT_EQ(IsMouseOnMiniMap(), 0);
    SkillWindow::bOpen = 0;
    field.FieldNumber = 30;
    EXPECT_EQ(IsMouseOnMiniMap(), 0);
    PlayerUnit = nullptr; // on no stage it counts as over
    EXPECT_EQ(IsMouseOnMiniMap(), 1);
}

} // namespace
