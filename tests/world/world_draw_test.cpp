// The world drawing over the sample hero and crawler on a software device: hover picking and
// the cursor, far-unit culling with its hysteresis, tints that come back after each unit, the
// ground items' places, the unit drawing's own rules (silent network units, a fading death,
// the boss bar), and a small scene compared by its pixels.
#include "units/unit_fixture.h"

#include "../engine/image_files.h"
#include "../platform/d3d9_fixture.h"
#include "base/input_state.h"
#include "base/settings.h"
#include "clan/clan_services.h"
#include "effects/master/live_effects.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/stage.h"
#include "engine/projection.h"
#include "engine/render_effects.h"
#include "engine/render_pipeline.h"
#include "engine/sky.h"
#include "engine/texture_list.h"
#include "interface/interface_services.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "platform/d3d9_record.h"
#include "skills/running_skills.h"
#include "skills/skill_use.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "units/drop_item.h"
#include "units/pet_managers.h"
#include "units/unit_bars.h"
#include "widgets/game_core.h"
#include "widgets/input_objects.h"
#include "world/field_record.h"
#include "world/play_models.h"
#include "world/play_state.h"
#include "world/world_draw.h"
#include "world/world_services.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace unit_test;

constexpr int W = 320, H = 240;
constexpr int UNIT_Z = 120 * 256; // in front of the camera at the origin

class WorldDrawTest : public UnitFixture {
  protected:
    testing_support::ScopedDeviceGlobals deviceGlobals;
    testing_support::ScopedLiveEffects liveEffects;
    testing_support::ScopedScripts scripts;
    std::unique_ptr<d3d9test::TestDevice> device;

    void SetUp() override {
        UnitFixture::SetUp();
        Keep(OtherUnits);
        Keep(DropItems);
        Keep(lpHoverChar);
        Keep(lpHoverItem);
        Keep(MousePosX);
        Keep(MousePosY);
        Keep(FarUnitCulling);
        Keep(UnitsCountedLastFrame);
        Keep(MouseCursorKind);
        Keep(KeyDownTable);
        Keep(HoverLabelPoint);
        Keep(HeldItem);
        Keep(AttackLockSteps);
        Keep(DarknessLevel);
        Keep(LeftButtonHeld);
        Keep(ShopWindow::isOpen);
        Keep(PlayModels);
        Keep(PlayImages);
        Keep(cldata);
        smPIPELINE& p = MainPipeline;
        for (int32_t* v : {&p.colourOffsetR, &p.colourOffsetG, &p.colourOffsetB, &p.colourOffsetA,
                           &p.vertexScale, &p.outlineStrength, &p.fixedViewMatrix})
            Keep(*v);
        Keep(p.viewMatrix);
        device = std::make_unique<d3d9test::TestDevice>(W, H, true);
        device->dev->SetRenderState(D3DRS_ZENABLE, TRUE);
        lpD3DDevice = device->dev;
        p.AllocateBuffers(0);
        p.UseAngleView();
        p.colourOffsetR = p.colourOffsetG = p.colourOffsetB = p.colourOffsetA = 0;
        WinSizeX = W;
        WinSizeY = H;
        ScreenCentreX = W / 2;
        ScreenCentreY = H / 2;
        SetProjection(0.7139983f, W, H, 20.0f, 4000.0f);
        PlayerUnit = nullptr;
        DarknessLevel = 0;
        MouseCursorKind = 0;
        for (smUNIT& u : OtherUnits)
            u.Init();
        const std::string lordDead = "ParticleSystem \"WLordDead\" 1\n{\n EventSequence \"s\"\n {\n }\n}\n";
        MainParticleScripts.store.AddScript(lordDead.c_str(), "WLordDead");
    }
    void TearDown() override {
        for (smUNIT& u : OtherUnits)
            u.ReleaseModels();
        FlushModelReleaseQueue();
        FreePlayModels();
        MainPipeline.SetMaterials(nullptr);
        lpD3DDevice = nullptr;
        device.reset();
        UnitFixture::TearDown();
    }

    // A standing unit of the table at (x, z) in whole units from the camera's line of sight.
    smUNIT& Place(int slot, const char* body, int x, int z, int kind) {
        smUNIT& u = OtherUnits[slot];
        const int position[3] = {x * 256, 0, z};
        const int angles[3] = {0, 0, 0};
        EXPECT_EQ(LoadUnitModel(&u, body, nullptr, position, angles), 1);
        u.smCharInfo.kind = kind;
        u.smCharInfo.life = u.smCharInfo.lifeMax = 100;
        u.SetMotion(MOTION_STAND);
        u.controller = UNIT_CONTROL_LOCAL;
        u.inUse = 1;
        return u;
    }

    int Frame() {
        device->dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        device->dev->BeginScene();
        const int r = DrawWorld(0, 20 * 256, 0, 0, 0, 0);
        device->dev->EndScene();
        return r;
    }

    // Draw calls the device got for one call of draw.
    template <class F> size_t DrawsOf(F draw) {
        plat::D3D9SetRecording(device->dev, true);
        draw();
        const size_t n = plat::D3D9Records(device->dev).size();
        plat::D3D9SetRecording(device->dev, false);
        return n;
    }

    // The screen box and the lowest vertex alpha of each draw the device got for one call of draw.
    struct DrawnBox {
        float left, top, right, bottom;
        int alpha;
        DWORD depthWrites;
        float nearest; // the lowest screen depth
    };
    template <class F> std::vector<DrawnBox> BoxesOf(F draw) {
        plat::D3D9SetRecording(device->dev, true);
        draw();
        std::vector<DrawnBox> boxes;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device->dev)) {
            DrawnBox b{1e9f, 1e9f, -1e9f, -1e9f, 255, r.renderState[D3DRS_ZWRITEENABLE], 2.0f};
            for (size_t at = 0; r.stride && at + 20 <= r.vertices.size(); at += r.stride) {
                float xy[3];
                D3DCOLOR diffuse;
                std::memcpy(xy, r.vertices.data() + at, sizeof xy);
                b.nearest = std::min(b.nearest, xy[2]);
                std::memcpy(&diffuse, r.vertices.data() + at + 16, sizeof diffuse);
                b.left = std::min(b.left, xy[0]);
                b.right = std::max(b.right, xy[0]);
                b.top = std::min(b.top, xy[1]);
                b.bottom = std::max(b.bottom, xy[1]);
                b.alpha = std::min(b.alpha, int(diffuse >> 24));
            }
            boxes.push_back(b);
        }
        plat::D3D9SetRecording(device->dev, false);
        return boxes;
    }

    // Stand-in models for the preloaded ones: flat quads borrowed from the shadow slots.
    smMODEL* Quad(int slot) {
        smMODEL* quad = BuildShadowQuad(slot, 2048, 2048);
        PlayModels.shadow[slot] = nullptr;
        return quad;
    }

    // The particle scripts of that name running.
    static int EffectsNamed(const char* name) {
        int n = 0;
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters)
            if (e.IsAlive() && e.systemName == name) ++n;
        return n;
    }

    void MouseAt(int x, int y) {
        MousePosX = x;
        MousePosY = y;
    }
};

TEST_F(WorldDrawTest, TheNearestLiveUnitStrictlyUnderTheMouseIsHoveredAndSetsTheCursor) {
    smUNIT& near = Place(1, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    smUNIT& far = Place(2, kHero, 0, UNIT_Z * 2, UNIT_KIND_NPC);
    Frame();
    ASSERT_TRUE(near.onScreen);
    ASSERT_TRUE(far.onScreen);
    const int cx = near.screenX, cy = near.screenY;
    const struct {
        const char* name;
        int x, y;
        bool keyA;
        bool shopOpen;
        int nearLife;
        smUNIT* hovered;
        int cursor;
    } cases[] = {
        {"over both: the nearer", cx, cy, false, false, 100, &near, 6},
        {"on the nearer's left edge: none", near.screenRect[0], cy, false, false, 100, nullptr, 1},
        {"the A key held: none", cx, cy, true, false, 100, nullptr, 1},
        {"the nearer is dead: the farther", cx, far.screenY, false, false, 0, &far, 9},
        {"far from both", 2, 2, false, false, 100, nullptr, 1},
        {"a shop window open: none, and the attack cursor falls back", cx, cy, false, true, 100, nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MouseAt(c.x, c.y);
        KeyDownTable[0x41] = c.keyA ? 0x80 : 0;
        ShopWindow::isOpen = c.shopOpen;
        MouseCursorKind = 6;
        near.smCharInfo.life = static_cast<int16_t>(c.nearLife);
        Frame();
        EXPECT_EQ(lpHoverChar, c.hovered);
        EXPECT_EQ(lpHoverItem, nullptr);
        EXPECT_EQ(MouseCursorKind, c.cursor);
    }
}

// A window of the game core that holds the mouse hides the world under it like a shop window.
TEST_F(WorldDrawTest, AGameCoreWindowHoldingTheMouseLeavesNothingHovered) {
    testing_support::ScopedValue<int> mouseMade{bMouseCreated};
    testing_support::ScopedValue<GameCore*> core{lpGameCore, nullptr};
    GameCore hub;
    lpGameCore = &hub;
    smUNIT& near = Place(1, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    Frame();
    ASSERT_TRUE(near.onScreen);
    MouseAt(near.screenX, near.screenY);
    const struct {
        int captured;
        smUNIT* hovered;
        int cursor;
    } cases[] = {{0, &near, 6}, {1, nullptr, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captured);
        hub.mouse->capturedByUI = c.captured;
        MouseCursorKind = 6;
        Frame();
        EXPECT_EQ(lpHoverChar, c.hovered);
        EXPECT_EQ(MouseCursorKind, c.cursor);
    }
}

TEST_F(WorldDrawTest, AUnitInFrontOfAGroundItemWinsAndTheItemIsPickedAlone) {
    DropItem& item = DropItems[3];
    sGROUND_ITEM_ROW row{};
    row.itemCode = static_cast<uint32_t>(kSword);
    row.y = 256;
    row.z = UNIT_Z * 2;
    std::snprintf(row.name, sizeof row.name, "Sample Blade");
    ASSERT_EQ(item.Set(row), 1);
    while (ServeModelLoadRequest()) {
    }
    item.dropTime = GameClock;
    Frame();
    ASSERT_TRUE(item.visible);
    MouseAt(item.screenX, item.screenY);
    for (bool held : {false, true}) {
        LeftButtonHeld = held;
        Frame();
        EXPECT_EQ(lpHoverItem, &item);
        EXPECT_EQ(lpHoverChar, nullptr);
        EXPECT_EQ(MouseCursorKind, held ? 8 : 7);
        EXPECT_EQ(HoverItemCentre[0], item.screenX);
    }
    smUNIT& monster = Place(1, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    Frame();
    MouseAt(monster.screenX, (monster.screenRect[1] + monster.screenRect[3]) / 2);
    Frame();
    EXPECT_EQ(lpHoverChar, &monster);
    EXPECT_EQ(lpHoverItem, nullptr);

    // An item the server stopped announcing closes at its draw and is no longer shown.
    GameClock += DROP_ITEM_EXPIRY_MS + 1;
    Frame();
    EXPECT_FALSE(item.inUse);
    EXPECT_FALSE(item.visible);
}

// A ground item whose loot group is switched off is neither drawn nor hovered while the filter is
// on; switching the filter off shows it again whatever the groups say.
TEST_F(WorldDrawTest, AFilteredGroundItemIsNeitherDrawnNorHovered) {
    Keep(SettingsWindow::Options);
    for (SettingOption& o : SettingsWindow::Options)
        o.applied = 1;
    DropItem& item = DropItems[3];
    sGROUND_ITEM_ROW row{};
    row.itemCode = static_cast<uint32_t>(kSword);
    row.y = 256;
    row.z = UNIT_Z * 2;
    std::snprintf(row.name, sizeof row.name, "Sample Blade");
    ASSERT_EQ(item.Set(row), 1);
    while (ServeModelLoadRequest()) {
    }
    item.dropTime = GameClock;
    Frame();
    ASSERT_TRUE(item.visible);
    MouseAt(item.screenX, item.screenY);
    Frame();
    ASSERT_EQ(lpHoverItem, &item);

    for (int option : {SET_LOOT_HP, SET_LOOT_MP, SET_LOOT_SP, SET_LOOT_GOLD, SET_LOOT_AMULETS, SET_LOOT_RINGS,
                       SET_LOOT_SHELTOMS, SET_LOOT_FORCE, SET_LOOT_PREMIUMS, SET_LOOT_CRYSTAL,
                       SET_LOOT_DEF_ITEM, SET_LOOT_OFF_ITEM, SET_LOOT_ELSE})
        SettingsWindow::Options[option].applied = 0;
    Frame();
    EXPECT_FALSE(item.visible);
    EXPECT_EQ(lpHoverItem, nullptr);

    SettingsWindow::Options[SET_LOOT_FILTER].applied = 0;
    Frame();
    EXPECT_TRUE(item.visible);
    EXPECT_EQ(lpHoverItem, &item);
}

TEST_F(WorldDrawTest, TheSampleArmourBodyAndTheGroundFlagLoadAndShow) {
    smUNIT& knight = Place(1, "char\\tmABCD\\B002.ini", -10, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_TRUE(knight.bodyModel);
    // Gold has a definition row but the sample folder holds no ground model of it: it lies as a
    // flag, as an item without a row does.
    DropItem& gold = DropItems[0];
    sGROUND_ITEM_ROW row{};
    row.itemCode = 0x05010100;
    row.x = 15 * 256;
    row.y = 256;
    row.z = UNIT_Z;
    std::snprintf(row.name, sizeof row.name, "120 Gold");
    ASSERT_EQ(gold.Set(row), 1);
    while (ServeModelLoadRequest()) {
    }
    EXPECT_STREQ(gold.modelFile, DROP_ITEM_FLAG_MODEL);
    Frame();
    EXPECT_GT(knight.drawnCount, 0);
    EXPECT_TRUE(gold.visible);
}

// In the arena field potions pulse in size three times as far as the other pulsing family, by
// the game clock: up to 255 while bit 10 is clear, then back down from 256.
TEST_F(WorldDrawTest, PotionsOnTheArenasGroundPulseInSize) {
    smUNIT player;
    player.stageSlot = 0;
    PlayerUnit = &player;
    sFIELD field = {};
    PlayStagePair.field[0] = &field;
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    DropItem& item = DropItems[3];
    auto widthOf = [&](int code, int fieldNumber, uint32_t clock) {
        field.FieldNumber = fieldNumber;
        sGROUND_ITEM_ROW row{};
        row.itemCode = static_cast<uint32_t>(code);
        row.y = 256;
        row.z = UNIT_Z * 3;
        GameClock = clock;
        EXPECT_EQ(item.Set(row), 1);
        while (ServeModelLoadRequest()) {
        }
        float left = 1e9f, right = -1e9f;
        device->dev->BeginScene();
        for (const DrawnBox& b : BoxesOf([&] { EXPECT_EQ(item.Draw(), 1); })) {
            left = std::min(left, b.left);
            right = std::max(right, b.right);
        }
        device->dev->EndScene();
        EXPECT_EQ(MainPipeline.vertexScale, 0) << "the scale is put back after the draw";
        return right - left;
    };
    constexpr int kPotion = 0x04010100, kPulsing = 0x08090100, kGold = 0x05010100;
    const float unscaled = widthOf(kPotion, 9, 1024);
    ASSERT_GT(unscaled, 2.0f);
    const struct {
        const char* name;
        int code, field;
        uint32_t clock;
        int scale; // x / 256
    } cases[] = {
        {"a potion as the pulse starts", kPotion, 30, 0, 256},
        {"a potion half way up", kPotion, 30, 512, 256 + 3 * 128},
        {"a potion at the top", kPotion, 30, 1024, 256 + 3 * 256},
        {"a potion on the way down", kPotion, 30, 1024 + 512, 256 + 3 * 128},
        {"the other family at the top", kPulsing, 30, 1024, 256 + 256},
        {"gold does not pulse", kGold, 30, 1024, 256},
        {"outside the arena", kPulsing, 9, 1024, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(widthOf(c.code, c.field, c.clock) / unscaled, c.scale / 256.0f, 0.1f * c.scale / 256.0f);
    }
    item.Close();
    PlayStagePair.field[0] = nullptr;
    PlayerUnit = nullptr;
}

// An item with a code blinks: while bit 7 of the game clock is set its colours are raised by 100;
// an item without a code is not drawn at all.
TEST_F(WorldDrawTest, AGroundItemBlinksWithTheClock) {
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    DropItem& item = DropItems[3];
    sGROUND_ITEM_ROW row{};
    row.itemCode = 0x05010100;
    row.y = 256;
    row.z = UNIT_Z * 3;
    ASSERT_EQ(item.Set(row), 1);
    while (ServeModelLoadRequest()) {
    }
    auto colourOf = [&](uint32_t clock) {
        GameClock = clock;
        item.dropTime = clock;
        int total = 0;
        device->dev->BeginScene();
        plat::D3D9SetRecording(device->dev, true);
        EXPECT_EQ(item.Draw(), 1);
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device->dev))
            for (size_t at = 0; r.stride && at + 20 <= r.vertices.size(); at += r.stride) {
                D3DCOLOR diffuse;
                std::memcpy(&diffuse, r.vertices.data() + at + 16, sizeof diffuse);
                total += int((diffuse >> 16) & 255) + int((diffuse >> 8) & 255) + int(diffuse & 255);
            }
        plat::D3D9SetRecording(device->dev, false);
        device->dev->EndScene();
        return total;
    };
    const int steady = colourOf(0x100);
    const int blink = colourOf(0x180);
    EXPECT_GT(blink, steady);
    EXPECT_EQ(colourOf(0x200), steady);
    item.Close();
}

TEST_F(WorldDrawTest, FarUnitCullingSwitchesOnAbove30AndOffBelow20) {
    const struct {
        int units;
        int cullingBefore;
        int cullingAfter;
    } cases[] = {{31, 0, 1}, {30, 0, 0}, {25, 1, 1}, {19, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        for (smUNIT& u : OtherUnits)
            u.ReleaseModels();
        for (int i = 0; i < c.units; ++i)
            Place(i, kCrawler, (i % 8 - 4) * 4, UNIT_Z + (i / 8) * 20 * 256, UNIT_KIND_MONSTER);
        FarUnitCulling = c.cullingBefore;
        Frame();
        EXPECT_EQ(UnitsCountedLastFrame, c.units);
        EXPECT_EQ(FarUnitCulling, c.cullingAfter);
    }
    // While culling, a unit beyond 640 units is counted but not drawn.
    for (smUNIT& u : OtherUnits)
        u.ReleaseModels();
    smUNIT& distant = Place(0, kCrawler, 0, 700 * 256, UNIT_KIND_MONSTER);
    FarUnitCulling = 1;
    Frame();
    EXPECT_EQ(distant.drawnCount, 0);
    EXPECT_EQ(distant.onScreen, 0);
    FarUnitCulling = 0;
    Frame();
    EXPECT_GT(distant.drawnCount, 0);
}

// The mean red of the diffuse colours of the recorded draws.
double MeanRed(const std::vector<plat::D3D9DrawRecord>& records) {
    double sum = 0;
    int n = 0;
    for (const auto& r : records) {
        if (!(r.fvf & D3DFVF_DIFFUSE) || r.stride < 20) continue;
        for (size_t off = 16; off + 4 <= r.vertices.size(); off += r.stride) {
            uint32_t c;
            std::memcpy(&c, r.vertices.data() + off, 4);
            sum += (c >> 16) & 255;
            ++n;
        }
    }
    return n ? sum / n : 0;
}

TEST_F(WorldDrawTest, StatusTintsAndTheHoverHighlightBrightenTheUnitAndTheOffsetsComeBack) {
    smUNIT& unit = Place(1, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    DarknessLevel = 0;
    MainPipeline.colourOffsetR = -60; // a dark scene, so that a raise shows
    MainPipeline.colourOffsetG = MainPipeline.colourOffsetB = -60;
    auto redOf = [&](auto setUp) {
        unit.displayColour[2] = 0; // the status tint's red
        unit.tintSteps = 0;
        lpHoverChar = nullptr;
        setUp();
        plat::D3D9SetRecording(device->dev, true);
        Frame();
        const double red = MeanRed(plat::D3D9Records(device->dev));
        plat::D3D9SetRecording(device->dev, false);
        EXPECT_EQ(MainPipeline.colourOffsetR, -60);
        EXPECT_EQ(MainPipeline.colourOffsetA, 0);
        return red;
    };
    MouseAt(1, 1);
    const double plain = redOf([] {});
    EXPECT_GT(plain, 0.0);
    EXPECT_GT(redOf([&] { unit.displayColour[2] = 100; }), plain + 10);
    EXPECT_GT(redOf([&] { unit.tintSteps = 40; }), plain + 10);   // 40: bit 4 clear, on phase
    EXPECT_NEAR(redOf([&] { unit.tintSteps = 48; }), plain, 0.5); // bit 4 set: off phase
}

TEST_F(WorldDrawTest, UnitDrawSkipsSilentNetworkUnitsAndFadesDyingMonsters) {
    smUNIT& unit = Place(1, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    unit.controller = UNIT_CONTROL_NETWORK;
    unit.streamKind = 1;
    const struct {
        uint32_t silence;
        int streamKind;
        bool drawn;
    } cases[] = {{3999, 1, true}, {4001, 1, false}, {6999, 0, true}, {7001, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silence);
        unit.streamKind = c.streamKind;
        unit.abilityBits = 0x10;
        unit.lastUpdateTime = GameClock - c.silence;
        EXPECT_EQ(unit.Draw(), 1);
        EXPECT_EQ(unit.drawnCount > 0, c.drawn);
        EXPECT_EQ(unit.abilityBits, c.drawn ? 0x10 : 0);
    }
    unit.controller = UNIT_CONTROL_LOCAL;
    unit.smCharInfo.monsterCode = 4480;
    ASSERT_EQ(unit.SetMotion(MOTION_DYING), 1);
    for (int steps : {200, 201}) {
        SCOPED_TRACE(steps);
        unit.motionStepCounter = steps;
        unit.translucency = 0;
        EXPECT_EQ(unit.Draw(), 1);
        EXPECT_EQ(unit.drawnCount > 0, steps == 200);
        EXPECT_EQ(unit.translucency, steps == 200 ? 100 : 0);
        EXPECT_EQ(MainPipeline.colourOffsetA, 0);
    }
    device->dev->EndScene();

    // Without a body model the unit lets go of what it holds.
    unit.bodyModel = nullptr;
    EXPECT_EQ(unit.Draw(), 0);
    EXPECT_FALSE(unit.inUse);
}

// A falcon's cast hides the archer's left weapon (the bow) while its skill motion plays: the right
// weapon is drawn as usual, and once another motion plays the weapon is back.
TEST_F(WorldDrawTest, AHiddenWeaponIsTheLeftOneAndOnlyForItsSkillMotion) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_EQ(hero.SetWeaponModel(kSword, 1), 1);
    ASSERT_EQ(hero.SetWeaponModel(kSword, 2), 1);
    ASSERT_TRUE(hero.leftHand.model);
    ASSERT_TRUE(hero.rightHand.model);
    hero.stageSlot = 0; // on a stage that is no town: the weapons are in hand
    hero.smCharInfo.classCode = 3;
    const smMOTIONDEF* kept = hero.motion;
    smMOTIONDEF skill = *kept;
    skill.stateCode = MOTION_SKILL;
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    auto drawsOf = [&](const smMOTIONDEF* m) {
        hero.motion = const_cast<smMOTIONDEF*>(m);
        return DrawsOf([&] { EXPECT_EQ(hero.Draw(), 1); });
    };
    hero.equipmentChanged = 0;
    const size_t body = drawsOf(&skill);
    hero.equipmentChanged = 1;
    const size_t armed = drawsOf(&skill);
    ASSERT_GT(armed, body);

    hero.StartSkillEffect(26 | 1 << 8, 0, nullptr, 0, 0, 0);
    ASSERT_EQ(hero.hiddenWeapon, 1);
    hero.motionEvent = 0; // no skill event of its own for the weapons' poses
    const size_t hidden = drawsOf(&skill);
    EXPECT_LT(hidden, armed) << "the left weapon is hidden";
    EXPECT_GT(hidden, body) << "the right weapon is drawn";
    EXPECT_EQ(hero.DrawWeaponGlow(), 0);
    EXPECT_EQ(hero.hiddenWeapon, 1);

    EXPECT_EQ(drawsOf(kept), armed) << "standing again, the weapon is back";
    EXPECT_EQ(hero.hiddenWeapon, 0);
    device->dev->EndScene();
    hero.motion = const_cast<smMOTIONDEF*>(kept);
}

TEST_F(WorldDrawTest, AWeaponInFlightIsDrawnWhereItFliesAndGoesBackOnItsBone) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_EQ(hero.SetWeaponModel(kSword, 2), 1);
    ASSERT_TRUE(hero.leftHand.model);
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    auto drawsOf = [&](int flying) {
        hero.projectileState = flying;
        hero.projectileX = 15 * 256;
        hero.projectileY = 20 * 256;
        hero.projectileZ = UNIT_Z / 2;
        plat::D3D9SetRecording(device->dev, true);
        EXPECT_EQ(hero.Draw(), 1);
        const size_t n = plat::D3D9Records(device->dev).size();
        plat::D3D9SetRecording(device->dev, false);
        return n;
    };
    const size_t holding = drawsOf(0);
    EXPECT_GT(drawsOf(1), holding);
    device->dev->EndScene();
    EXPECT_EQ(hero.leftHand.model->skeleton, hero.skeletonModel);
    for (int i = 0; i < hero.leftHand.model->meshCount; ++i)
        EXPECT_EQ(hero.leftHand.model->meshes[i]->parent, hero.leftHand.bone);
}

TEST_F(WorldDrawTest, TheBossBarMarksOnlyBossesAndStaysOnScreen) {
    Keep(LifeBarFrameImage);
    Keep(LifeBarFillImage);
    LifeBarFrameImage = LifeBarFillImage = -1;
    const struct {
        int code;
        int hits;
        int x;
        int result;
    } cases[] = {
        {20496, 0, 10, 1}, {5632, 9, 10, 0}, {5632, 10, 10, 1}, {1234, 99, 10, 0}, {20528, 0, W - 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        smUNIT unit;
        unit.smCharInfo.kind = UNIT_KIND_MONSTER;
        unit.smCharInfo.monsterCode = c.code;
        unit.smCharInfo.life = 50;
        unit.smCharInfo.lifeMax = 100;
        unit.hitsSent = c.hits;
        EXPECT_EQ(unit.DrawLargeHpBar(c.x, 10), c.result);
        EXPECT_EQ(unit.bossMark, c.code == 1234 || (c.code == 5632 && c.hits < 10) ? 0 : 1);
    }
}

// The detail level by the squared whole-unit distance from the camera: level 1 above 36863, level
// 2 above 102400 where the definition has it, level 0 otherwise (level 1 without a level 0). Each
// level names a mesh: a mesh of the body for levels 0 and 2, one it lacks for level 1, so the
// level used shows as faces drawn or none.
TEST_F(WorldDrawTest, TheDetailLevelFollowsTheDistanceFromTheCamera) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_TRUE(hero.primaryDef);
    testing_support::ScopedBytes<smMODELDEF> keptDef{*hero.primaryDef};
    ASSERT_GT(hero.bodyModel->meshCount, 0);
    const std::string shown = hero.bodyModel->meshes[0]->name;
    auto level = [](smMODEL_DETAIL& d, const char* name) {
        d = {};
        if (!name) return;
        d.count = 1;
        std::snprintf(d.names[0], sizeof d.names[0], "%s", name);
    };
    const struct {
        int units; // distance straight ahead
        bool fine, coarse;
        bool drawn;
    } cases[] = {
        {100, true, true, true},   {191, true, true, true},    {193, true, true, false},
        {320, true, true, false},  {321, true, true, true},    {100, false, true, false},
        {400, true, false, false}, {400, false, false, false},
    };
    SetUnitDrawCamera(0, 0, 0, 0, 0, 0);
    device->dev->BeginScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " units, fine " << c.fine << ", coarse " << c.coarse);
        smMODELDEF& def = *hero.primaryDef;
        level(def.fineDetail, c.fine ? shown.c_str() : nullptr);
        level(def.normalDetail, "NoSuchMesh");
        level(def.coarseDetail, c.coarse ? shown.c_str() : nullptr);
        hero.pX = hero.pY = 0; // level with the camera: the distance is the depth alone
        hero.pZ = c.units * 256;
        EXPECT_EQ(hero.Draw(), 1);
        EXPECT_EQ(hero.drawnCount > 0, c.drawn) << hero.drawnCount;
    }
    device->dev->EndScene();
}

// The guide pets drawn over the sample pet models: the own first-manager pet is drawn larger by
// the pet scale (which is put back after the call) and leaves its screen point for the balloon;
// the second manager leaves no point; another character's pet is not drawn while its owner is
// not visible.
TEST_F(WorldDrawTest, PetsAreDrawnScaledBesideTheirOwnerAndTheOwnPetLeavesItsScreenPoint) {
    testing_support::ScopedBytes<decltype(LowLevelPets.slots)> lowSlots{LowLevelPets.slots};
    testing_support::ScopedBytes<decltype(PcBangPets.slots)> bangSlots{PcBangPets.slots};
    Keep(OwnPetScreenPoint);
    testing_support::OnExit release([] {
        LowLevelPets.Release();
        PcBangPets.Release();
    });
    LowLevelPets.Reset();
    PcBangPets.Reset();
    ASSERT_EQ(LoadLowLevelPets(), 1);
    ASSERT_EQ(LoadPcBangPets(), 1);
    ASSERT_NE(LowLevelPets.models[0], nullptr);
    ASSERT_NE(PcBangPets.models[0], nullptr);
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    smUNIT& other = Place(2, kHero, 30, UNIT_Z, UNIT_KIND_PLAYER);
    PlayerUnit = &hero;
    ASSERT_EQ(StartLowLevelPet(&hero, 0), 1);
    ASSERT_EQ(StartPcBangPet(&hero, 0), 1);
    ASSERT_EQ(SetLowLevelPetTarget(&other, 1, nullptr), 1);
    PetSlot& own = LowLevelPets.slots[0];
    PetSlot& second = PcBangPets.slots[0];
    PetSlot& remote = LowLevelPets.slots[1];
    ASSERT_EQ(own.ownFlag, 1);
    ASSERT_EQ(remote.ownFlag, 0);
    for (PetSlot* p : {&own, &second, &remote}) {
        p->x = 0;
        p->y = 20 * 256;
        p->z = UNIT_Z / 2;
    }
    device->dev->BeginScene();
    auto extent = [](const std::vector<DrawnBox>& boxes) {
        float left = 1e9f, right = -1e9f;
        for (const DrawnBox& b : boxes) {
            left = std::min(left, b.left);
            right = std::max(right, b.right);
        }
        return right - left;
    };

    MainPipeline.vertexScale = 0;
    OwnPetScreenPoint = {};
    const std::vector<DrawnBox> pet = BoxesOf([&] { EXPECT_EQ(own.Draw(0, 20 * 256, 0, 0, 0, 0), 1); });
    ASSERT_FALSE(pet.empty()) << "the pet's model is drawn";
    EXPECT_EQ(MainPipeline.vertexScale, 0) << "the pet scale is put back";
    EXPECT_GT(OwnPetScreenPoint.depth, 0);
    EXPECT_EQ(OwnPetScreenPoint.x, W / 2) << "straight ahead of the camera";
    EXPECT_LT(OwnPetScreenPoint.y, H / 2) << "the balloon point is above the pet's feet";

    // The same model at the same place without the pet scale: 336/256 narrower.
    const std::vector<DrawnBox> plain = BoxesOf([&] {
        own.model->SetPosition(smVEC3{own.x, own.y, own.z}, smROT3{0, (-hero.angleY - 2048) & 4095, 0});
        own.model->Render(smVEC3{0, 20 * 256, 0}, smROT3{0, 0, 0});
    });
    ASSERT_GT(extent(plain), 0.0f);
    EXPECT_NEAR(extent(pet) / extent(plain), 336.0f / 256.0f, 0.05f);

    OwnPetScreenPoint = {};
    EXPECT_FALSE(BoxesOf([&] { EXPECT_EQ(second.Draw(0, 20 * 256, 0, 0, 0, 0), 1); }).empty());
    EXPECT_EQ(OwnPetScreenPoint.depth, 0) << "the second manager keeps no screen point";

    other.onScreen = 0;
    EXPECT_TRUE(BoxesOf([&] { EXPECT_EQ(remote.Draw(0, 20 * 256, 0, 0, 0, 0), 0); }).empty());
    other.onScreen = 1;
    EXPECT_FALSE(BoxesOf([&] { EXPECT_EQ(remote.Draw(0, 20 * 256, 0, 0, 0, 0), 1); }).empty());
    hero.onScreen = 0;
    EXPECT_FALSE(BoxesOf([&] { EXPECT_EQ(own.Draw(0, 20 * 256, 0, 0, 0, 0), 1); }).empty())
        << "the own pet is drawn whatever its owner's visible flag";
    device->dev->EndScene();
}

// The picture of the two-unit scene; a change of the models or the rasterizer changes it, and
// then the new picture is looked at and its checksum taken (INTERFACE_SNAPSHOT_DIR saves it).
constexpr uint64_t kTwoUnitsChecksum = 0x42cc5691bdb308f3ull;

// FNV-1a over the picture's pixels.
uint64_t Checksum(const uint32_t* pixels, int width, int height, int pitch) {
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[y * pitch + x] & 0xFFFFFFu;
            for (int b = 0; b < 3; ++b) {
                h ^= (p >> (8 * b)) & 255;
                h *= 1099511628211ull;
            }
        }
    return h;
}

TEST_F(WorldDrawTest, TwoUnitsMakeTheSamePictureEachTime) {
    Place(1, kHero, -20, UNIT_Z, UNIT_KIND_PLAYER);
    Place(2, kCrawler, 25, UNIT_Z + 20 * 256, UNIT_KIND_MONSTER);
    LoadPendingTextures();
    MouseAt(1, 1);
    Frame(); // the first draw of freshly loaded models shades a little darker
    Frame();
    int width = 0, height = 0, pitch = 0;
    const uint32_t* pixels = plat::D3D9BackBuffer(device->dev, &width, &height, &pitch);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(width, W);
    int lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            lit += (pixels[y * pitch + x] & 0xFFFFFFu) != 0x203040u;
    EXPECT_GT(lit, 500) << "the two units cover part of the picture";
    if (const char* dir = std::getenv("INTERFACE_SNAPSHOT_DIR")) {
        const std::string path = std::string(dir) + "/world_two_units.ppm";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6 %d %d 255\n", width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint32_t p = pixels[y * pitch + x];
                    const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
                    std::fwrite(rgb, 1, 3, f);
                }
            std::fclose(f);
        }
    }
    const uint64_t first = Checksum(pixels, width, height, pitch);
    Frame();
    pixels = plat::D3D9BackBuffer(device->dev, &width, &height, &pitch);
    EXPECT_EQ(Checksum(pixels, width, height, pitch), first);
    EXPECT_EQ(first, kTwoUnitsChecksum) << std::hex << first;
}

} // namespace

TEST_F(WorldDrawTest, TheShadowBlobShowsOnlyForSeenUnitsOnAStageAndFadesWithADeath) {
    smUNIT& unit = Place(1, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    unit.smCharInfo.appearanceMode = 1;
    BuildShadowQuad(1, 4352, 3584);
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    const struct {
        const char* name;
        int stageSlot, invisible, sizeClass, dyingSteps;
        bool shadow;
    } cases[] = {
        {"on a stage", 0, 0, 1, -1, true},
        {"on no stage", -1, 0, 1, -1, false},
        {"invisible", 0, 30, 1, -1, false},
        {"a size class without a quad", 0, 0, -1, -1, false},
        {"dying, still above the limit", 0, 0, 1, 39, true},
        {"dying, faded past the limit", 0, 0, 1, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unit.stageSlot = c.stageSlot;
        unit.invisibleSteps[0] = c.invisible;
        unit.smCharInfo.appearanceMode = c.sizeClass;
        ASSERT_EQ(unit.SetMotion(c.dyingSteps < 0 ? MOTION_STAND : MOTION_DYING), 1);
        unit.motionStepCounter = c.dyingSteps < 0 ? 0 : c.dyingSteps;
        ASSERT_EQ(unit.Draw(), 1);
        ASSERT_GT(unit.drawnCount, 0);
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(unit.DrawShadow(), 1); }) > 0, c.shadow);
        EXPECT_EQ(MainPipeline.colourOffsetA, 0);
    }
    device->dev->EndScene();
}

// A glare behind a queued face whose screen box holds it goes to the far list; a face partly
// behind the glare, or beside it, hides nothing.
TEST_F(WorldDrawTest, AGlareBehindAQueuedFaceIsHidden) {
    smPIPELINE& p = MainPipeline;
    Keep(p.faceCount);
    Keep(p.faces[0]);
    smPIPE_VERTEX v[3] = {};
    const float corners[3][2] = {{100, 100}, {200, 100}, {100, 200}};
    const struct {
        const char* name;
        int x, y, depth;
        int32_t faceDepth[3];
        bool hidden;
    } cases[] = {
        {"wholly nearer, point inside", 120, 120, 5000, {1000, 2000, 4999}, true},
        {"one vertex as deep as the glare", 120, 120, 5000, {1000, 2000, 5000}, false},
        {"point outside the box", 250, 120, 5000, {1000, 1000, 1000}, false},
        {"point on the box's edge", 100, 150, 5000, {1000, 1000, 1000}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) {
            v[i].sx = corners[i][0];
            v[i].sy = corners[i][1];
            v[i].z = c.faceDepth[i];
        }
        p.faces[0] = smPIPE_FACE{};
        p.faces[0].v[0] = &v[0];
        p.faces[0].v[1] = &v[1];
        p.faces[0].v[2] = &v[2];
        p.faceCount = 1;
        EXPECT_EQ(IsGlareHidden(c.x, c.y, c.depth), c.hidden);
        p.faceCount = 0;
        EXPECT_FALSE(IsGlareHidden(c.x, c.y, c.depth)) << "no queued face";
    }
}

// The glares the stage pass collected are drawn with the glare images of the play screen.
TEST_F(WorldDrawTest, CollectedGlaresAreDrawnWithTheGlareImages) {
    Keep(FarGlares);
    Keep(NearGlares);
    CloseTextureList();
    InitTextureList();
    CreateImageMaterials();
    PlayImages.glare[0] = RegisterImage("image\\bshadow.bmp", nullptr, 0, 0, 0, 5); // additive, as the glares
    PlayImages.glare[1] = PlayImages.glare[0];
    ASSERT_GE(PlayImages.glare[0], 0);
    LoadPendingTextures();
    smSTAGE_LIGHT light{};
    light.x = 0;
    light.y = 20 * 256;
    light.z = UNIT_Z;
    light.r = light.g = light.b = 255;
    device->dev->BeginScene();
    const auto draws = [&](int far, int near) {
        FarGlares.count = far;
        NearGlares.count = near;
        FarGlares.glare[0] = NearGlares.glare[0] = {&light, W / 2, H / 2, UNIT_Z};
        return DrawsOf([&] { DrawCharGlows(0, 20 * 256, 0, 0, 0, 0); });
    };
    const size_t none = draws(0, 0);
    EXPECT_GT(draws(1, 0), none);
    EXPECT_GT(draws(0, 1), none);
    // The near glare lies 0.001 nearer in depth than its light (far enough for the wide near
    // glare to stay whole on screen).
    light.z = 400 * 256;
    const auto glareDepth = [&](int far, int near) {
        FarGlares.count = far;
        NearGlares.count = near;
        float depth = 2.0f;
        for (const DrawnBox& b : BoxesOf([&] { DrawCharGlows(0, 20 * 256, 0, 0, 0, 0); }))
            depth = std::min(depth, b.nearest);
        return depth;
    };
    // Every billboard is pulled 24 units towards the viewer.
    const float zu = 400.0f - 24.0f, lightDepth = (ProjDepthScale * zu + ProjDepthOffset) / zu;
    EXPECT_NEAR(glareDepth(1, 0), lightDepth, 1e-5f);
    EXPECT_NEAR(glareDepth(0, 1), lightDepth - 0.001f, 1e-5f);
    device->dev->EndScene();
    MainPipeline.SetMaterials(nullptr);
    FreeImageMaterials();
    CloseTextureList();
    InitTextureList();
}

// The weapon glows' sprites name interface images: they are drawn with the interface images even
// when the last thing drawn left a model's materials in the pipeline.
TEST_F(WorldDrawTest, GlowSpritesAreDrawnWithTheInterfaceImagesWhateverThePipelineHeld) {
    Keep(FarGlares);
    Keep(NearGlares);
    Keep(GlowSprites);
    CloseTextureList();
    InitTextureList();
    CreateImageMaterials();
    std::filesystem::create_directories("image");
    std::ofstream("image/sprite_glow.bmp", std::ios::binary) << image_files::SolidBmp(8, 8, 0xC0A060);
    const int image = RegisterImage("image\\sprite_glow.bmp", nullptr, 0, 0, 0, 5);
    ASSERT_GE(image, 0);
    LoadPendingTextures();
    IDirect3DTexture9* picture = GetImageTexture(image);
    ASSERT_NE(picture, nullptr);
    FarGlares.count = NearGlares.count = 0;
    std::memset(GlowSprites, 0, sizeof GlowSprites);
    smGLOWSPRITE& sprite = GlowSprites[0];
    sprite.active = 1;
    sprite.image = image;
    sprite.position = {0, 20 * 256, UNIT_Z};
    sprite.width = sprite.height = 20 * 256;
    sprite.r = sprite.g = sprite.b = sprite.a = 255;
    smMTRL_SET modelMaterials(8);
    MainPipeline.SetMaterials(&modelMaterials);
    device->dev->BeginScene();
    plat::D3D9SetRecording(device->dev, true);
    DrawCharGlows(0, 20 * 256, 0, 0, 0, 0);
    int withPicture = 0;
    for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device->dev))
        withPicture += r.texture[0] == picture;
    plat::D3D9SetRecording(device->dev, false);
    device->dev->EndScene();
    EXPECT_EQ(withPicture, 1);
    MainPipeline.SetMaterials(nullptr);
    FreeImageMaterials();
    CloseTextureList();
    InitTextureList();
}

// The player's first invisibility shimmers (render effect 8) when its kind is set, unless the
// inventory's marked item is one of the words 0x5700..0x5B00, which hide it plainly.
TEST_F(WorldDrawTest, TheMarkedItemDecidesWhetherTheInvisiblePlayerShimmers) {
    Keep(RenderEffectSlots);
    Keep(SelectedRenderEffect);
    Keep(RenderEffectTexForm);
    Keep(InventoryWindow::selectedItem);
    Keep(InventoryWindow::page1);
    IDirect3DTexture9* shine = device->Texture(4, 4, std::vector<uint32_t>(16, 0xFF404040));
    smTEXTURE_ENTRY shineEntry{};
    shineEntry.texture = shine;
    RenderEffectSlots[8] = &shineEntry;
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    hero.inUse = 0; // the player is drawn by its own pass, not as another unit
    PlayerUnit = &hero;
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    const struct {
        const char* name;
        int kind;
        uint32_t marked; // the marked item's code, 0 none marked
        bool shimmer;
    } cases[] = {
        {"no kind", 0, 0, false},
        {"a kind, nothing marked", 4, 0, true},
        {"a kind, an axe marked", 4, 0x01010100, true},
        {"a kind, the word 0x5700 marked", 4, 0x080C5700, false},
        {"a kind, the word 0x5B00 marked", 4, 0x080C5B00, false},
        {"a kind, the word 0x5C00 marked", 4, 0x080C5C00, true},
        {"a kind, the word 0x5600 marked", 4, 0x080C5600, true},
    };
    device->dev->BeginScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hero.invisibleSteps[0] = 30;
        hero.invisibleKind = c.kind;
        InventoryWindow::selectedItem = c.marked ? 5 : 0;
        InventoryWindow::page1[4] = sITEM{};
        InventoryWindow::page1[4].inUse = c.marked != 0;
        InventoryWindow::page1[4].info.code = c.marked;
        plat::D3D9SetRecording(device->dev, true);
        DrawCharTranslucentPasses();
        int shimmering = 0, drawn = 0;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device->dev)) {
            ++drawn;
            for (IDirect3DBaseTexture9* t : r.texture)
                if (t == shine) ++shimmering;
        }
        plat::D3D9SetRecording(device->dev, false);
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(shimmering > 0, c.shimmer);
        EXPECT_EQ(SelectedRenderEffect, nullptr) << "the effect ends with the draw";
        EXPECT_EQ(hero.translucency, 0) << "and the translucency comes back";
    }
    device->dev->EndScene();
    shine->Release();
}

// The shadows are drawn only while the settings' shadow option is on.
TEST_F(WorldDrawTest, ShadowsFollowTheShadowOption) {
    Keep(SettingsWindow::Options);
    smUNIT& unit = Place(1, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    unit.smCharInfo.appearanceMode = 1;
    unit.stageSlot = 0;
    BuildShadowQuad(1, 4352, 3584);
    device->dev->BeginScene();
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    ASSERT_EQ(unit.Draw(), 1);
    for (int option : {1, 0}) {
        SCOPED_TRACE(option);
        SettingsWindow::Options[SET_DYNAMIC_SHADOWS].applied = option;
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(DrawCharShadows(0, 20 * 256, 0, 0, 0, 0), 1); }) > 0, option == 1);
    }
    device->dev->EndScene();
}

// A hero with the sample sword in the right hand and the shield in the left, mid-swing.
TEST_F(WorldDrawTest, ASwingLeavesATrailOnlyWhileAPlayerStrikesWithAMeleeWeapon) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_EQ(hero.SetWeaponModel(kSword, 1), 1);
    ASSERT_EQ(hero.SetWeaponModel(kShield, 2), 1);
    hero.stageSlot = -1;
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    const struct {
        const char* name;
        int motion;
        int ticksIn; // frame position past the motion's start
        int kind;
        int twoHanded;
        bool far;
        bool trail;
    } cases[] = {
        {"a player's attack", MOTION_ATTACK, 15 * 160, UNIT_KIND_PLAYER, 0, false, true},
        {"at the attack's first frame", MOTION_ATTACK, 0, UNIT_KIND_PLAYER, 0, false, false},
        {"standing", MOTION_STAND, 15 * 160, UNIT_KIND_PLAYER, 0, false, false},
        {"a ranged weapon", MOTION_ATTACK, 15 * 160, UNIT_KIND_PLAYER, 1, false, false},
        {"not a player", MOTION_ATTACK, 15 * 160, UNIT_KIND_NPC, 0, false, false},
        {"too deep in the view", MOTION_ATTACK, 15 * 160, UNIT_KIND_PLAYER, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hero.smCharInfo.kind = c.kind;
        ASSERT_GT(hero.SetMotion(c.motion), 0);
        hero.frame = hero.motionStartTick + c.ticksIn;
        ASSERT_EQ(hero.Draw(), 1);
        ASSERT_GT(hero.drawnCount, 0);
        hero.twoHanded = c.twoHanded;
        if (c.far) hero.screenDepth = 0x28000;
        // The sampled past frames must not leave the hand's bone where the swing was.
        const smMAT256 before = hero.rightHand.bone->worldMatrix;
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(hero.DrawWeaponGlow(), 1); }) > 0, c.trail);
        EXPECT_EQ(std::memcmp(&before, &hero.rightHand.bone->worldMatrix, sizeof before), 0);
        hero.twoHanded = 0;
    }
    // The shield leaves no trail of its own.
    ASSERT_GT(hero.SetMotion(MOTION_ATTACK), 0);
    hero.frame = hero.motionStartTick + 15 * 160;
    ASSERT_EQ(hero.Draw(), 1);
    EXPECT_GT(hero.DrawWeaponTrail(0), 0);
    EXPECT_EQ(hero.DrawWeaponTrail(1), 0);
    EXPECT_EQ(MainPipeline.colourOffsetA, 0);
    device->dev->EndScene();
}

TEST_F(WorldDrawTest, AChargedSwingThrowsAGhostOfTheWeapon) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_EQ(hero.SetWeaponModel(kSword, 1), 1);
    hero.stageSlot = -1; // no shadow blob: only the ghost draws
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    const struct {
        const char* name;
        int motion, event, steps;
        bool ghost;
    } cases[] = {
        {"event 44 as the swing starts", MOTION_ATTACK, 44, 0, true},
        {"event 44, long faded to its floor", MOTION_ATTACK, 44, 400, true},
        {"another event", MOTION_ATTACK, 43, 10, false},
        {"event 44 outside the attack", MOTION_STAND, 44, 10, false},
        // The word carries the skill's level above the event code.
        {"event 44 at level 6", MOTION_ATTACK, 44 | 6 << 8, 10, true},
        {"another event at level 6", MOTION_ATTACK, 43 | 6 << 8, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(hero.SetMotion(c.motion), 0);
        hero.motionEvent = c.event;
        hero.motionStepCounter = c.steps;
        ASSERT_EQ(hero.Draw(), 1);
        const int32_t scale = MainPipeline.vertexScale;
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(hero.DrawShadow(), 1); }) > 0, c.ghost);
        EXPECT_EQ(MainPipeline.vertexScale, scale);
        EXPECT_EQ(MainPipeline.colourOffsetA, 0);
    }
    device->dev->EndScene();
}

// The ghost grows by 8/256 a step up to Expansion's weapon size at the level the event word
// carries (the skill's table: 30 % at level 1, 94 % at 9, 102 % at 10, of 256).
TEST_F(WorldDrawTest, TheGhostGrowsAsFarAsTheSkillsWeaponSizeAtItsLevel) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_EQ(hero.SetWeaponModel(kSword, 1), 1);
    hero.stageSlot = -1; // no shadow blob: only the ghost draws
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    auto ghost = [&](int level, int steps) {
        EXPECT_GT(hero.SetMotion(MOTION_ATTACK), 0);
        hero.motionEvent = 44 | level << 8;
        hero.motionStepCounter = steps;
        EXPECT_EQ(hero.Draw(), 1);
        const std::vector<DrawnBox> boxes = BoxesOf([&] { hero.DrawShadow(); });
        EXPECT_EQ(boxes.size(), 1u);
        return boxes.empty() ? DrawnBox{} : boxes[0];
    };
    auto sameBox = [](const DrawnBox& a, const DrawnBox& b) {
        return std::fabs(a.left - b.left) < 0.5f && std::fabs(a.top - b.top) < 0.5f &&
               std::fabs(a.right - b.right) < 0.5f && std::fabs(a.bottom - b.bottom) < 0.5f;
    };
    // Level 9 bounds 40 steps' 320 at 240; level 10 lets 30 steps' 240 through: the same size.
    EXPECT_TRUE(sameBox(ghost(9, 40), ghost(10, 30)));
    // Level 1 stops at 76, level 10 at 261.
    const DrawnBox small = ghost(1, 40), large = ghost(10, 40);
    EXPECT_LT(small.right - small.left, large.right - large.left - 1);
    // Below both bounds the level does not matter.
    EXPECT_TRUE(sameBox(ghost(1, 5), ghost(10, 5)));
    device->dev->EndScene();
}

// What DrawShadow puts over the unit lies in one order: the shadow, the weapon's glow copy, the
// shield's aura, the swing's ghost, the clan crown.
TEST_F(WorldDrawTest, TheShadowPassDrawsShadowGlowAuraGhostAndCrownInThatOrder) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_EQ(hero.SetWeaponModel(kShield, 1), 1); // the aura shows on a shield in the right hand
    ASSERT_TRUE(hero.rightHand.model);
    hero.rightHand.glow[4] = 1;
    hero.abilityBits = 0x1;
    hero.sameClan = 1;
    hero.stageSlot = 0;
    hero.smCharInfo.appearanceMode = 1;
    BuildShadowQuad(1, 4352, 3584);
    PlayModels.aura = Quad(2);
    PlayModels.crown[0] = Quad(3);
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    // The sample hero has no attack motion for a shield: its motion is played as one.
    const smMOTIONDEF* kept = hero.motion;
    smMOTIONDEF attack = *kept;
    attack.stateCode = MOTION_ATTACK;
    hero.motion = &attack;
    hero.motionEvent = 44 | 1 << 8;
    hero.motionStepCounter = 0;
    ASSERT_EQ(hero.Draw(), 1);
    // Each part alone: its draws tell the parts apart in the whole pass.
    auto alone = [&](int part) {
        const int keepGlow = hero.rightHand.glow[4], keepBits = hero.abilityBits, keepClan = hero.sameClan,
                  keepStage = hero.stageSlot, keepEvent = hero.motionEvent;
        if (part != 0) hero.stageSlot = -1;
        if (part != 1) hero.rightHand.glow[4] = 0;
        if (part != 2) hero.abilityBits = 0;
        if (part != 3) hero.motionEvent = 0;
        if (part != 4) hero.sameClan = 0;
        const std::vector<DrawnBox> boxes = BoxesOf([&] { hero.DrawShadow(); });
        hero.rightHand.glow[4] = keepGlow;
        hero.abilityBits = keepBits;
        hero.sameClan = keepClan;
        hero.stageSlot = keepStage;
        hero.motionEvent = keepEvent;
        return boxes;
    };
    std::vector<std::vector<DrawnBox>> parts;
    for (int part = 0; part < 5; ++part) {
        parts.push_back(alone(part));
        ASSERT_FALSE(parts.back().empty()) << "part " << part;
    }
    const std::vector<DrawnBox> whole = BoxesOf([&] { hero.DrawShadow(); });
    auto same = [](const DrawnBox& a, const DrawnBox& b) {
        return std::fabs(a.left - b.left) < 0.5f && std::fabs(a.top - b.top) < 0.5f &&
               std::fabs(a.right - b.right) < 0.5f && std::fabs(a.bottom - b.bottom) < 0.5f &&
               a.alpha == b.alpha;
    };
    std::vector<DrawnBox> expected;
    for (const std::vector<DrawnBox>& part : parts)
        expected.insert(expected.end(), part.begin(), part.end());
    ASSERT_EQ(whole.size(), expected.size());
    for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_TRUE(same(whole[i], expected[i])) << "draw " << i;
    device->dev->EndScene();
    hero.motion = const_cast<smMOTIONDEF*>(kept);
}

// The after-images of the ice fields fade over what lies behind them without hiding it.
TEST_F(WorldDrawTest, AfterImagesWriteNoDepth) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    GameClock = 100000;
    smUNIT_AFTER_IMAGE& image = hero.afterImages[0];
    image = {1, hero.frame, hero.pX, hero.pY, hero.pZ, 0, 0, 0, GameClock - 1000};
    device->dev->BeginScene();
    const std::vector<DrawnBox> boxes = BoxesOf([&] { hero.DrawAfterImages(); });
    device->dev->EndScene();
    ASSERT_FALSE(boxes.empty());
    for (const DrawnBox& b : boxes)
        EXPECT_EQ(b.depthWrites, DWORD(FALSE));
    EXPECT_EQ(image.used, 1) << "1000 ms old: still fading";
}

// The after-images are posed with the angle rotations in the other order (the pipeline's switch on
// while they are drawn), and the switch is back off after them.
TEST_F(WorldDrawTest, AfterImagesArePosedInTheOtherRotationOrder) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    GameClock = 100000;
    smUNIT_AFTER_IMAGE& image = hero.afterImages[0];
    const auto drawn = [&] {
        image = {1, hero.frame, hero.pX, hero.pY, hero.pZ, 512, 1024, 256, GameClock - 100};
        // The animation of the same frame and angles is cached: each draw here poses afresh.
        for (smMODEL* m : {hero.bodyModel, hero.bodyModel->skeleton})
            if (m) m->cachedFrame = -1;
        device->dev->BeginScene();
        const std::vector<DrawnBox> boxes = BoxesOf([&] { hero.DrawAfterImages(); });
        device->dev->EndScene();
        return boxes;
    };
    const auto sameBoxes = [](const std::vector<DrawnBox>& a, const std::vector<DrawnBox>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i].left - b[i].left) > 0.5f || std::fabs(a[i].top - b[i].top) > 0.5f ||
                std::fabs(a[i].right - b[i].right) > 0.5f || std::fabs(a[i].bottom - b[i].bottom) > 0.5f)
                return false;
        return true;
    };
    ASSERT_EQ(MainPipeline.rotationOrder, 0);
    const std::vector<DrawnBox> asDrawn = drawn();
    EXPECT_EQ(MainPipeline.rotationOrder, 0) << "restored after the after-images";
    ASSERT_FALSE(asDrawn.empty());
    // The same copy with the animation held to one order or the other, whatever the pipeline says.
    const int32_t first = 0, other = 1;
    std::vector<DrawnBox> inFirst, inOther;
    {
        testing_support::ScopedValue<const int32_t*> order{ModelRotationOrder, &first};
        inFirst = drawn();
    }
    {
        testing_support::ScopedValue<const int32_t*> order{ModelRotationOrder, &other};
        inOther = drawn();
    }
    ASSERT_FALSE(sameBoxes(inFirst, inOther)) << "the pose shows the order";
    EXPECT_TRUE(sameBoxes(asDrawn, inOther));
}

// A link's source that plays a skill of another event pulls nothing: the link ends at its time.
TEST_F(WorldDrawTest, ALinkEndsAtItsTimeWhileItsSourcePlaysAnotherSkill) {
    smUNIT& source = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    smUNIT& target = Place(2, kCrawler, 40, UNIT_Z, UNIT_KIND_MONSTER);
    source.smCharInfo.classCode = 2;
    source.targetBone = source.boneIn01 ? source.boneIn01 : source.rightHand.bone;
    ASSERT_TRUE(source.targetBone);
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    GameClock = 50000;
    const struct {
        const char* name;
        int motion, event;
        int endIn; // ms from now to the link's end
        bool kept;
    } cases[] = {
        {"another skill, time not up", MOTION_SKILL, 91, 100, true},
        {"another skill, time up", MOTION_SKILL, 91, 0, false},
        {"no skill, time not up", MOTION_STAND, 0, 100, true},
        {"no skill, time up", MOTION_STAND, 0, -5, false},
    };
    // The sample hero has no skill motion: its standing motion is played as one.
    const smMOTIONDEF* kept = source.motion;
    smMOTIONDEF skill = *kept;
    skill.stateCode = MOTION_SKILL;
    device->dev->BeginScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source.motion = c.motion == MOTION_SKILL ? &skill : const_cast<smMOTIONDEF*>(kept);
        source.motionEvent = c.event;
        target.linkSource = &source;
        target.linkEndTime = GameClock + c.endIn;
        target.Draw();
        EXPECT_EQ(target.linkSource == &source, c.kept);
    }
    device->dev->EndScene();
    source.motion = const_cast<smMOTIONDEF*>(kept);
}

TEST_F(WorldDrawTest, TheShieldSkillOfEvent26StartsASparkForTheWeaponHand) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_EQ(hero.SetWeaponModel(kSword, 1), 1);
    hero.stageSlot = 0; // on a stage that is no town: the weapon is in hand
    const smMOTIONDEF* kept = hero.motion;
    smMOTIONDEF skill = *kept;
    skill.stateCode = MOTION_SKILL;
    hero.motion = &skill;
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    auto sparks = [] {
        int n = 0;
        for (const cASSAEFFECT* e : LiveEffectTable)
            n += e && std::strcmp(e->FileName, "star01M_04.bmp") == 0;
        return n;
    };
    const struct {
        int event, sparks;
    } cases[] = {{44, 0}, {26, 1}, {26, 2}, {27, 2}, {26 | 4 << 8, 3}, {27 | 4 << 8, 3}};
    for (const auto& c : cases) {
        hero.motionEvent = c.event;
        hero.Draw();
        EXPECT_EQ(sparks(), c.sparks) << "event " << c.event;
    }
    device->dev->EndScene();
    hero.motion = const_cast<smMOTIONDEF*>(kept);
}

TEST_F(WorldDrawTest, ClanMatesWearTheCrownAndTheLeaderHisOwn) {
    smUNIT& mate = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    std::snprintf(mate.smCharInfo.szName, sizeof(mate.smCharInfo.szName), "Orlen");
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    const struct {
        const char* name;
        int sameClan;
        const char* leader;
        int crown; // the crown shown, -1 none
    } cases[] = {
        {"not of the clan", 0, "Orlen", -1},
        {"a member", 1, "Tavish", 0},
        {"the leader", 1, "Orlen", 1},
        {"leader unknown", 1, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mate.stageSlot = -1; // no shadow, so that only the crown draws
        mate.sameClan = c.sameClan;
        std::snprintf(cldata.clanZang, sizeof(cldata.clanZang), "%s", c.leader);
        ASSERT_EQ(mate.Draw(), 1);
        for (int shown = 0; shown < 2; ++shown) {
            FreePlayModels();
            PlayModels.crown[shown] = Quad(shown);
            EXPECT_EQ(DrawsOf([&] { mate.DrawShadow(); }) > 0, shown == c.crown) << "crown " << shown;
        }
    }
    device->dev->EndScene();
}

TEST_F(WorldDrawTest, RunningShieldSkillsShowTheirSkillModelInsteadOfTheShield) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_EQ(hero.SetWeaponModel(kShield, 2), 1);
    ASSERT_TRUE(hero.leftHand.model);
    for (int i = 0; i < 3; ++i)
        PlayModels.skillWeapon[i] = Quad(i);
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    const struct {
        int classCode, running;
        int shown; // skill model on the shield's bone, -1 the shield itself
    } cases[] = {{2, 0x10, 0}, {2, 0x20, -1}, {6, 0x10, 1}, {6, 0x20, 2}, {6, 0, -1}, {1, 0x10, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classCode * 1000 + c.running);
        hero.smCharInfo.classCode = c.classCode;
        hero.abilityBits = c.running;
        hero.weaponClass = 0;
        hero.leftHand.model->AttachToBone(nullptr, nullptr);
        for (smMODEL* m : PlayModels.skillWeapon)
            m->AttachToBone(nullptr, nullptr);
        ASSERT_EQ(hero.Draw(), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(PlayModels.skillWeapon[i]->skeleton == hero.skeletonModel, i == c.shown) << i;
        EXPECT_EQ(hero.leftHand.model->skeleton == hero.skeletonModel, c.shown < 0);
    }
    device->dev->EndScene();
}

// A skill motion's word carries the skill's level above the event code: the shield skill that casts
// a skill model shows the shield itself at any level.
TEST_F(WorldDrawTest, AShieldSkillCastingItsModelShowsTheShieldAtAnyLevel) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_EQ(hero.SetWeaponModel(kShield, 2), 1);
    for (int i = 0; i < 3; ++i)
        PlayModels.skillWeapon[i] = Quad(i);
    smMOTIONDEF skill = *hero.motion;
    skill.stateCode = MOTION_SKILL;
    const smMOTIONDEF* kept = hero.motion;
    hero.motion = &skill;
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    const struct {
        int classCode, running, event;
        int shown; // skill model on the shield's bone, -1 the shield itself
    } cases[] = {
        {2, 0x10, 61 | 3 << 8, -1},  {2, 0x10, 27 | 3 << 8, 0}, {6, 0x10, 58 | 2 << 8, -1},
        {6, 0x20, 75 | 10 << 8, -1}, {6, 0x10, 42 | 2 << 8, 1}, {6, 0x20, 58, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classCode << " event word " << std::hex << c.event);
        hero.smCharInfo.classCode = c.classCode;
        hero.abilityBits = c.running;
        hero.motionEvent = c.event;
        hero.weaponClass = 0;
        hero.leftHand.model->AttachToBone(nullptr, nullptr);
        for (smMODEL* m : PlayModels.skillWeapon)
            m->AttachToBone(nullptr, nullptr);
        ASSERT_EQ(hero.Draw(), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(PlayModels.skillWeapon[i]->skeleton == hero.skeletonModel, i == c.shown) << i;
        EXPECT_EQ(hero.leftHand.model->skeleton == hero.skeletonModel, c.shown < 0);
    }
    device->dev->EndScene();
    hero.motion = const_cast<smMOTIONDEF*>(kept);
}

// During the skill motions 26 and 44 the weapon sits on the shield bone, whatever the level.
TEST_F(WorldDrawTest, TheSkillsOf26And44HoldTheWeaponOnTheShieldBone) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_EQ(hero.SetWeaponModel(kSword, 1), 1);
    hero.stageSlot = 0; // on a stage that is no town: the weapon is in hand
    smMESH* shield = nullptr;
    for (int i = 0; i < hero.skeletonModel->meshCount && !shield; ++i)
        if (hero.skeletonModel->meshes[i] != hero.rightHand.bone) shield = hero.skeletonModel->meshes[i];
    ASSERT_NE(shield, nullptr);
    hero.shieldBone = shield;
    smMOTIONDEF skill = *hero.motion;
    skill.stateCode = MOTION_SKILL;
    const smMOTIONDEF* kept = hero.motion;
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    const struct {
        bool skillMotion;
        int event;
        bool onShield;
    } cases[] = {
        {true, 44 | 5 << 8, true}, {true, 26 | 1 << 8, true},   {true, 27 | 5 << 8, false},
        {true, 44, true},          {false, 44 | 5 << 8, false},
    };
    smMODEL* sword = hero.rightHand.model;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skillMotion << " event word " << std::hex << c.event);
        hero.motion = c.skillMotion ? &skill : const_cast<smMOTIONDEF*>(kept);
        hero.motionEvent = c.event;
        ASSERT_EQ(hero.Draw(), 1);
        EXPECT_EQ(sword->meshes[0]->parent, c.onShield ? shield : hero.rightHand.bone);
    }
    device->dev->EndScene();
    hero.motion = const_cast<smMOTIONDEF*>(kept);
}

// The aura of a running shield skill pulses on the shield, but not while skill 26 plays.
TEST_F(WorldDrawTest, TheShieldAuraRestsOnlyWhileSkill26Plays) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_EQ(hero.SetWeaponModel(kShield, 1), 1);
    hero.stageSlot = -1; // no shadow blob: only the aura draws
    hero.abilityBits = 0x1;
    PlayModels.aura = Quad(0);
    smMOTIONDEF skill = *hero.motion;
    skill.stateCode = MOTION_SKILL;
    const smMOTIONDEF* kept = hero.motion;
    hero.motion = &skill;
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    const struct {
        int event;
        bool aura;
    } cases[] = {{26 | 7 << 8, false}, {26, false}, {27 | 7 << 8, true}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "event word " << std::hex << c.event);
        hero.motionEvent = c.event;
        ASSERT_EQ(hero.Draw(), 1);
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(hero.DrawShadow(), 1); }) > 0, c.aura);
        EXPECT_EQ(MainPipeline.colourOffsetB, 0);
    }
    device->dev->EndScene();
    hero.motion = const_cast<smMOTIONDEF*>(kept);
}

// The skills 26 and 44 keep the weapon's glow out of its trail, whatever their level.
TEST_F(WorldDrawTest, TheTrailOfSkills26And44TakesNoGlowColour) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_EQ(hero.SetWeaponModel(kSword, 1), 1);
    hero.stageSlot = -1;
    ASSERT_GT(hero.SetMotion(MOTION_ATTACK), 0);
    smMOTIONDEF skill = *hero.motion;
    skill.stateCode = MOTION_SKILL;
    const smMOTIONDEF* kept = hero.motion;
    hero.motion = &skill;
    hero.frame = hero.motionStartTick + 15 * 160;
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    ASSERT_EQ(hero.Draw(), 1);
    // The vertex bytes of the trail drawn with the given glow colour.
    auto trail = [&](int glow) {
        for (int i = 0; i < 3; ++i)
            hero.rightHand.glow[i] = glow;
        plat::D3D9SetRecording(device->dev, true);
        EXPECT_GT(hero.DrawWeaponTrail(0), 0);
        std::vector<BYTE> bytes;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device->dev))
            bytes.insert(bytes.end(), r.vertices.begin(), r.vertices.end());
        plat::D3D9SetRecording(device->dev, false);
        return bytes;
    };
    const struct {
        int event;
        bool tinted;
    } cases[] = {{26 | 2 << 8, false}, {44 | 9 << 8, false}, {44, false}, {27 | 2 << 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "event word " << std::hex << c.event);
        hero.motionEvent = c.event;
        const std::vector<BYTE> plain = trail(0);
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(trail(200) != plain, c.tinted);
    }
    device->dev->EndScene();
    hero.motion = const_cast<smMOTIONDEF*>(kept);
}

// A link skill (90 of class 1, 92 of class 2) marks its target, which then hangs at the caster's
// target bone; the skill's level rides above the event code.
TEST_F(WorldDrawTest, ALinkSkillAtAnyLevelPullsItsTargetUpToTheCastersBone) {
    smUNIT& caster = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    smUNIT& target = Place(2, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    smMOTIONDEF skill = *caster.motion;
    skill.stateCode = MOTION_SKILL;
    const smMOTIONDEF* kept = caster.motion;
    caster.motion = &skill;
    caster.actionTarget = &target;
    // The caster's highest bone: the pull must lift the target well off the floor.
    int highest = 0;
    for (int i = 0; i < caster.skeletonModel->meshCount; ++i) {
        int x, y, z;
        if (caster.GetBonePosition(caster.skeletonModel->meshes[i], &x, &y, &z) && y > highest) {
            highest = y;
            caster.targetBone = caster.skeletonModel->meshes[i];
        }
    }
    ASSERT_GT(highest, 8 * 256);
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    target.linkSource = nullptr;
    ASSERT_EQ(target.Draw(), 1);
    const int standing = target.bodyModel->position.y;
    const struct {
        int classCode, event;
        bool marked, pulled;
    } cases[] = {
        {2, 92 | 3 << 8, true, true},   {1, 90 | 10 << 8, true, true}, {2, 90 | 3 << 8, true, false},
        {2, 91 | 3 << 8, false, false}, {2, 92, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classCode << " event word " << std::hex << c.event);
        caster.smCharInfo.classCode = c.classCode;
        caster.motionEvent = c.event;
        target.linkSource = nullptr;
        EXPECT_EQ(MarkSkillLinkTargets(), 1);
        EXPECT_EQ(target.linkSource == &caster, c.marked);
        ASSERT_EQ(target.Draw(), 1);
        // Pulled, the body is drawn at the bone's height; else on its own floor.
        EXPECT_EQ(target.bodyModel->position.y - standing, c.pulled ? highest : 0);
        // The unit keeps where it was drawn, for the effects that gather there.
        EXPECT_EQ(target.drawnPlaced, 1);
        EXPECT_EQ(target.drawnX, target.pX);
        EXPECT_EQ(target.drawnY, target.bodyModel->position.y);
        EXPECT_EQ(target.drawnZ, target.pZ);
    }
    device->dev->EndScene();
    target.linkSource = nullptr;
    caster.motion = const_cast<smMOTIONDEF*>(kept);
}

// Another unit's link never takes a player; the player's own link takes any target of class 0 to
// 10, a player's too, and a player on the linked stage outside a castle ends the marking.
TEST_F(WorldDrawTest, WhoseLinkTakesWhichTarget) {
    smUNIT& caster = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    smUNIT& target = Place(2, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    smMOTIONDEF skill = *caster.motion;
    skill.stateCode = MOTION_SKILL;
    const smMOTIONDEF* kept = caster.motion;
    caster.motion = &skill;
    caster.actionTarget = &target;
    caster.motionEvent = 92 | 3 << 8;
    const struct {
        const char* name;
        bool playerCasts;
        int targetKind, targetClass, casterSlot;
        int result;
        bool marked;
    } cases[] = {
        {"a unit links a monster", false, UNIT_KIND_MONSTER, 2, 0, 1, true},
        {"a unit never links a player", false, UNIT_KIND_PLAYER, 2, 0, 1, false},
        {"a unit aiming at a player on the linked stage", false, UNIT_KIND_PLAYER, 2, 1, 0, false},
        {"the player links a monster of class 2", true, UNIT_KIND_MONSTER, 2, 0, 1, true},
        {"the player links a player of class 4", true, UNIT_KIND_PLAYER, 4, 0, 1, true},
        {"the player never links class 11", true, UNIT_KIND_MONSTER, 11, 0, 1, false},
        {"the player aiming at a player on the linked stage", true, UNIT_KIND_PLAYER, 4, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerUnit = c.playerCasts ? &caster : nullptr;
        caster.inUse = c.playerCasts ? 0 : 1;
        caster.stageSlot = c.casterSlot;
        target.smCharInfo.kind = c.targetKind;
        target.smCharInfo.classCode = c.targetClass;
        target.linkSource = nullptr;
        EXPECT_EQ(MarkSkillLinkTargets(), c.result);
        EXPECT_EQ(target.linkSource == &caster, c.marked);
    }
    PlayerUnit = nullptr;
    target.linkSource = nullptr;
    caster.motion = const_cast<smMOTIONDEF*>(kept);
}

// The translucency of a fading or invisible unit's draw: the fade wins when it is lower, save for
// an attacking unit that is invisible or of monster 4528, which keeps its own value; without a
// fade an invisible unit is drawn at -160 whatever its motion.
TEST_F(WorldDrawTest, TheFadeOrTheInvisibilityDecidesTheTranslucentDraw) {
    smUNIT& u = Place(1, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    smMOTIONDEF attack = *u.motion;
    attack.stateCode = MOTION_ATTACK;
    smMOTIONDEF* stand = u.motion;
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    const auto lowestAlpha = [&] {
        int alpha = 255;
        for (const DrawnBox& b : BoxesOf([] { DrawCharTranslucentPasses(); }))
            alpha = std::min(alpha, b.alpha);
        return alpha;
    };
    const auto alphaOf = [&](int translucency) {
        u.motion = stand;
        u.invisibleSteps[0] = 0;
        u.appearanceFade = 0;
        u.smCharInfo.monsterCode = 0;
        u.translucency = translucency;
        return lowestAlpha();
    };
    const struct {
        const char* name;
        bool attacking;
        int invisible, monster, translucency, fade, drawnAs;
    } cases[] = {
        {"invisible and attacking, no fade", true, 30, 0, 0, 0, -160},
        {"invisible and standing, no fade", false, 30, 0, 0, 0, -160},
        {"invisible, standing, a lower fade", false, 30, 0, 0, -200, -200},
        {"invisible, attacking, a lower fade", true, 30, 0, -100, -200, -100},
        {"monster 4528 attacking, a lower fade", true, 0, 4528, -50, -120, -50},
        {"monster 4528 standing, a lower fade", false, 0, 4528, -50, -120, -120},
        {"another monster attacking, a lower fade", true, 0, 77, -50, -120, -120},
        {"a higher fade is ignored", false, 0, 0, -120, -50, -120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int expected = alphaOf(c.drawnAs);
        ASSERT_LT(expected, 255);
        u.motion = c.attacking ? &attack : stand;
        u.invisibleSteps[0] = c.invisible;
        u.invisibleKind = 0;
        u.smCharInfo.monsterCode = c.monster;
        u.translucency = c.translucency;
        u.appearanceFade = c.fade;
        EXPECT_EQ(lowestAlpha(), expected);
        EXPECT_EQ(u.translucency, c.translucency) << "restored after the draw";
    }
    device->dev->EndScene();
    u.motion = stand;
    u.invisibleSteps[0] = 0;
    u.appearanceFade = 0;
    u.translucency = 0;
}

// Skill 77 leaves copies of its caster behind, the player's and another unit's, at any level.
TEST_F(WorldDrawTest, Skill77LeavesCopiesOfItsCasterAtAnyLevel) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_GT(hero.SetMotion(MOTION_ATTACK), 0);
    smMOTIONDEF skill = *hero.motion;
    skill.stateCode = MOTION_SKILL;
    const smMOTIONDEF* kept = hero.motion;
    hero.motion = &skill;
    hero.frame = hero.motionStartTick + 15 * 160;
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    const struct {
        bool player;
        int event;
        bool copies;
    } cases[] = {
        {false, 77 | 4 << 8, true}, {false, 77, true},          {false, 76 | 4 << 8, false},
        {true, 77 | 10 << 8, true}, {true, 78 | 1 << 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << " event word " << std::hex << c.event);
        // The player is drawn by its own pass, not as one of the other units.
        PlayerUnit = c.player ? &hero : nullptr;
        hero.inUse = c.player ? 0 : 1;
        hero.motionEvent = c.event;
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(DrawCharTranslucentPasses(), 1); }) > 0, c.copies);
    }
    device->dev->EndScene();
    PlayerUnit = nullptr;
    hero.motion = const_cast<smMOTIONDEF*>(kept);
}

TEST_F(WorldDrawTest, StatusMarksStartTheirKeptEffectsAndTheClampComesBack) {
    smUNIT& unit = Place(1, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    const struct {
        const char* name;
        int curse, warCry, markTwo;
        bool dying;
        int curses, warCries;
    } cases[] = {
        {"cursed", 1, 0, 0, false, 1, 0},   {"cursed while dying", 1, 0, 0, true, 0, 0},
        {"war cry", 0, 1, 0, false, 0, 1},  {"war cry while dying", 0, 1, 0, true, 0, 1},
        {"mark two", 0, 0, 1, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
        unit.curseMark = c.curse;
        unit.warCryMark = c.warCry;
        unit.statusMarks[1] = c.markTwo;
        ASSERT_EQ(unit.SetMotion(c.dying ? MOTION_DYING : MOTION_STAND), 1);
        unit.motionStepCounter = 0;
        EXPECT_EQ(unit.Draw(), 1);
        // The marks' kept effects, by their kinds.
        EXPECT_EQ(IsLiveEffectOnUnit(&unit, 0x50010003), c.curses);
        EXPECT_EQ(IsLiveEffectOnUnit(&unit, 0x20040003), c.warCries);
        EXPECT_EQ(MainPipeline.colourClamp, 0);
        EXPECT_EQ(MainPipeline.colourOffsetR, 0);
    }
    device->dev->EndScene();
}

TEST_F(WorldDrawTest, TheLordsDeathEffectStartsOnceWhenHisLastMotionPlays) {
    smUNIT& lord = Place(1, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    lord.smCharInfo.monsterCode = 9038;
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    ASSERT_EQ(lord.SetMotion(MOTION_DYING), 1);
    smMOTIONDEF last = *lord.motion;
    last.keyChar = 76;
    const smMOTIONDEF* kept = lord.motion;
    const struct {
        const char* name;
        int life;
        bool lastMotion;
        int started; // effects started so far
    } cases[] = {
        {"alive", 5, true, 0},
        {"dead, another motion", 0, false, 0},
        {"dead in the last motion", 0, true, 1},
        {"drawn again", 0, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lord.smCharInfo.life = static_cast<int16_t>(c.life);
        lord.motion = c.lastMotion ? &last : const_cast<smMOTIONDEF*>(kept);
        lord.Draw();
        EXPECT_EQ(EffectsNamed("WLordDead"), c.started);
    }
    lord.motion = const_cast<smMOTIONDEF*>(kept);
    device->dev->EndScene();
}

// Holstered, daggers of an Assassin hang on two bones and braces of a Martial artist on the
// forearms; other classes hang them on the holster bone of the weapon class.
TEST_F(WorldDrawTest, HolsteredDaggersAndBracesHangByTheCharactersClass) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    ASSERT_TRUE(hero.skeletonModel && hero.skeletonModel->meshCount >= 5);
    smMESH** bones = hero.skeletonModel->meshes;
    hero.boneIn01 = bones[0];
    hero.boneIn07 = bones[1];
    hero.boneIn08 = bones[2];
    hero.rightForearmBone = bones[3];
    hero.leftForearmBone = bones[4];
    hero.stageSlot = -1; // on no stage: holstered
    hero.equipmentChanged = 1;
    smMODEL* held = Quad(0);
    const struct {
        int classCode, itemCode;
        smMESH* lastBone;
    } cases[] = {
        {9, 0x010A0100, bones[2]}, {1, 0x010A0100, bones[0]},  {11, 0x010B0100, bones[4]},
        {1, 0x010B0100, bones[0]}, {10, 0x01090100, bones[0]},
    };
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classCode << " " << std::hex << c.itemCode);
        hero.smCharInfo.classCode = c.classCode;
        hero.rightHand.model = held;
        hero.rightHand.itemCode = c.itemCode;
        hero.weaponCode = c.itemCode;
        hero.weaponClass = 1;
        for (int i = 0; i < held->meshCount; ++i)
            held->meshes[i]->parent = nullptr;
        ASSERT_EQ(hero.Draw(), 1);
        EXPECT_EQ(held->meshes[0]->parent, c.lastBone);
    }
    device->dev->EndScene();
    hero.rightHand.model = nullptr;
    delete held;
}

TEST_F(WorldDrawTest, APlayersHolsterBonesAreSavedAndAShotArrowFlies) {
    smUNIT& hero = Place(1, kHero, 0, UNIT_Z, UNIT_KIND_PLAYER);
    // The sample skeleton has no holster bone: its root stands in.
    ASSERT_TRUE(hero.skeletonModel && hero.skeletonModel->meshCount > 0);
    hero.boneIn01 = hero.skeletonModel->meshes[0];
    SetUnitDrawCamera(0, 20 * 256, 0, 0, 0, 0);
    device->dev->BeginScene();
    ASSERT_EQ(hero.Draw(), 1);
    EXPECT_EQ(
        std::memcmp(hero.savedBoneMatrix[0], hero.boneIn01->worldMatrix.m, sizeof(hero.savedBoneMatrix[0])),
        0);
    EXPECT_NE(hero.savedBoneMatrix[0][0][0] | hero.savedBoneMatrix[0][1][1] | hero.savedBoneMatrix[0][2][2],
              0);

    PlayModels.arrow = Quad(0);
    hero.weaponCode = kBow;
    hero.projectileX = 15 * 256;
    hero.projectileY = 20 * 256;
    hero.projectileZ = UNIT_Z / 2;
    hero.projectileState = 0;
    const size_t still = DrawsOf([&] { hero.Draw(); });
    hero.projectileState = 1;
    EXPECT_GT(DrawsOf([&] { hero.Draw(); }), still);
    device->dev->EndScene();
}

namespace {

// Each running skill sets its effect flag on the player's word for the unit drawing's auras; the
// word is built anew each frame, so a skill that ended takes its flag with it.
TEST_F(WorldDrawTest, TheRunningSkillsSetThePlayersEffectFlagsEachFrame) {
    Keep(RunningSkillList);
    smUNIT hero{};
    PlayerUnit = &hero;
    const struct {
        uint32_t skill;
        int32_t flags;
    } rows[] = {
        {0x01010001, 0x1},  {0x01010003, 0x2},  {0x03100003, 0x10002}, {0x05010002, 0x10002},
        {0x01020002, 0x4},  {0x01020003, 0x4},  {0x03010003, 0x8},     {0x08010003, 0x8},
        {0x08100004, 0x8},  {0x01040004, 0x10}, {0x05040002, 0x10},    {0x05080002, 0x20},
        {0x06080003, 0x20}, {0x07080004, 0x20}, {0x07100003, 0x20},    {0x01010002, 0x0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.skill);
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        RunningSkillList[RUNNING_SKILL_SLOTS - 1].nInUse = 1; // the last of the twenty slots counts too
        RunningSkillList[RUNNING_SKILL_SLOTS - 1].dwCode = row.skill;
        hero.abilityBits = 0x40; // a flag of last frame that no running skill keeps
        Frame();
        EXPECT_EQ(hero.abilityBits, row.flags);
    }
    std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
    RunningSkillList[0] = {};
    RunningSkillList[0].nInUse = 1;
    RunningSkillList[0].dwCode = 0x01010001;
    RunningSkillList[3].nInUse = 1;
    RunningSkillList[3].dwCode = 0x07100003;
    Frame();
    EXPECT_EQ(hero.abilityBits, 0x21) << "the flags of several running skills add up";
}

// A unit in the player's scouting area is tinted, and the hover highlight is raised over the
// scene's own values in its place: a hovered unit in the area looks as any hovered unit.
TEST_F(WorldDrawTest, TheHoverHighlightTakesThePlaceOfTheScoutingTint) {
    Keep(ScoutHawkRecord);
    smUNIT& unit = Place(1, kCrawler, 0, UNIT_Z, UNIT_KIND_MONSTER);
    smUNIT hero{};
    hero.areaSkillX = unit.pX;
    hero.areaSkillZ = unit.pZ;
    PlayerUnit = &hero;
    ScoutHawkRecord.nLevel = 1;
    DarknessLevel = 0;
    MainPipeline.colourOffsetR = -60; // a dark scene, so that a raise shows
    MainPipeline.colourOffsetG = MainPipeline.colourOffsetB = -60;
    MouseAt(1, 1);
    auto redOf = [&](bool scouting, bool hovered) {
        hero.areaSkillCode = scouting ? 0x04010001 : 0;
        lpHoverChar = hovered ? &unit : nullptr;
        plat::D3D9SetRecording(device->dev, true);
        Frame();
        const double red = MeanRed(plat::D3D9Records(device->dev));
        plat::D3D9SetRecording(device->dev, false);
        EXPECT_EQ(MainPipeline.colourOffsetR, -60);
        return red;
    };
    const double plain = redOf(false, false);
    EXPECT_GT(redOf(true, false), plain + 10) << "the scouting tint";
    const double hovered = redOf(false, true);
    EXPECT_GT(hovered, plain + 10);
    EXPECT_NEAR(redOf(true, true), hovered, 0.5) << "the two tints were added up";
}

// The player's own tint by its field: the tint countdown in the two soft fields and the strong
// one, the attack lock everywhere, the blink that hides the player outside the strong field, the
// hit mark in it, and the invisibility that hides it.
TEST_F(WorldDrawTest, ThePlayersTintFollowsItsFieldAndItsCountdowns) {
    Keep(PlayStagePair);
    smUNIT& hero = Place(1, kCrawler, 0, UNIT_Z, UNIT_KIND_PLAYER);
    hero.inUse = 0; // drawn as the player only
    hero.stageSlot = 0;
    sFIELD field{};
    PlayStagePair = {};
    PlayStagePair.field[0] = &field;
    PlayerUnit = &hero;
    MouseAt(1, 1);
    struct Mean {
        double r, g, b;
        size_t draws;
    };
    auto frame = [&]() {
        MainPipeline.colourOffsetR = MainPipeline.colourOffsetG = MainPipeline.colourOffsetB = -60;
        plat::D3D9SetRecording(device->dev, true);
        Frame();
        Mean m{0, 0, 0, 0};
        int n = 0;
        for (const auto& r : plat::D3D9Records(device->dev)) {
            ++m.draws;
            if (!(r.fvf & D3DFVF_DIFFUSE) || r.stride < 20) continue;
            for (size_t off = 16; off + 4 <= r.vertices.size(); off += r.stride) {
                uint32_t c;
                std::memcpy(&c, r.vertices.data() + off, 4);
                m.r += (c >> 16) & 255;
                m.g += (c >> 8) & 255;
                m.b += c & 255;
                ++n;
            }
        }
        plat::D3D9SetRecording(device->dev, false);
        if (n) m.r /= n, m.g /= n, m.b /= n;
        EXPECT_EQ(MainPipeline.colourOffsetR, -60) << "the offsets come back after the player";
        return m;
    };
    field.FieldNumber = 7;
    const Mean plain = frame();
    ASSERT_GT(plain.draws, 0u);
    struct Case {
        const char* what;
        int fieldNumber, tint, lock, blink, hit, invisible;
        bool drawn, red, green, blue; // drawn, and which colours are raised
    };
    const Case cases[] = {
        {"tint in field 30", 30, 40, 0, 0, 0, 0, true, true, true, true},
        {"tint in field 45", 45, 40, 0, 0, 0, 0, true, true, true, true},
        {"tint in field 33", 33, 40, 0, 0, 0, 0, true, true, false, true},
        {"tint elsewhere", 7, 40, 0, 0, 0, 0, true, false, false, false},
        {"tint off phase", 30, 48, 0, 0, 0, 0, true, false, false, false},
        {"attack lock anywhere", 7, 0, 40, 0, 0, 0, true, true, false, true},
        {"blink in field 33", 33, 0, 0, 40, 0, 0, true, false, false, true},
        {"blink elsewhere", 7, 0, 0, 40, 0, 0, false, false, false, false},
        {"hit mark in field 33", 33, 0, 0, 0, 20, 0, true, false, true, true},
        {"hit mark elsewhere", 7, 0, 0, 0, 20, 0, true, false, false, false},
        {"invisible", 7, 0, 0, 0, 0, 30, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field.FieldNumber = c.fieldNumber;
        hero.tintSteps = c.tint;
        AttackLockSteps = c.lock;
        hero.blinkSteps = c.blink;
        hero.hitMark = c.hit;
        hero.invisibleSteps[0] = c.invisible;
        const Mean m = frame();
        EXPECT_EQ(m.draws > 0, c.drawn);
        if (!c.drawn) continue;
        EXPECT_EQ(m.r > plain.r + 10, c.red) << m.r << " against " << plain.r;
        EXPECT_EQ(m.g > plain.g + 10, c.green) << m.g << " against " << plain.g;
        EXPECT_EQ(m.b > plain.b + 10, c.blue) << m.b << " against " << plain.b;
    }
    hero.tintSteps = hero.blinkSteps = hero.hitMark = hero.invisibleSteps[0] = 0;
    AttackLockSteps = 0;
}

// The stage lights near the camera join the frame's dynamic lights: a night light at full colour
// while the scene uses night lighting, every other light scaled by the scene brightness and left
// out while it is 0; far, disabled or off-axis lights never.
TEST_F(WorldDrawTest, StageLightsNearTheCameraJoinTheFrameByNightAndBrightness) {
    Keep(bNightLight);
    Keep(MainPipeline.dynamicLightCount);
    constexpr uint32_t ON = 1u << 19, NIGHT = 0x1;
    struct Case {
        const char* what;
        uint32_t flags;
        int x, z; // whole units from the camera
        int night, brightness;
        int added, red; // red of the added light
    };
    const Case cases[] = {
        {"night light at night", ON | NIGHT, 100, 0, 1, 0, 1, 200},
        {"night light by day, scene dark", ON | NIGHT, 100, 0, 0, 0, 0, 0},
        {"night light by day, half bright", ON | NIGHT, 100, 0, 0, 128, 1, 100},
        {"plain light at night, half bright", ON, 100, 0, 1, 128, 1, 100},
        {"plain light, scene dark", ON, 100, 0, 1, 0, 0, 0},
        {"plain light, full bright", ON, 100, 0, 0, 256, 1, 200},
        {"not enabled", 0, 100, 0, 1, 256, 0, 0},
        {"1773 units away", ON, 1773, 0, 0, 256, 1, 200},
        {"1774 units away", ON, 1774, 0, 0, 256, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smSTAGE stage;
        ASSERT_EQ(stage.AllocLights(1), 1);
        stage.AddLight(c.flags, c.x * 256, 0, c.z * 256, 200, 120, 40, 300 * 256);
        bNightLight = c.night;
        DarknessLevel = c.brightness;
        MainPipeline.DropDynamicLights();
        EXPECT_EQ(AddStageLights(&stage, 0, 0, 0), c.added);
        ASSERT_EQ(MainPipeline.dynamicLightCount, c.added);
        if (c.added) {
            EXPECT_EQ(MainPipeline.dynamicLights[0].r, c.red);
            EXPECT_EQ(MainPipeline.dynamicLights[0].range, 300 * 256);
        }
    }
}

} // namespace
