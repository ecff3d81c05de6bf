// The start screens drawn into the back buffer from the sample folder: the login panel with its
// fields and the server list, and the character-selection frame with its buttons and a confirm
// box. With START_SCREENS_SNAPSHOT_DIR set, each picture is also saved there as a PNG.
#include "base/input_state.h"
#include "base/logger.h"
#include "base/process_globals.h"
#include "base/server_addresses.h"
#include "base/shell_state.h"
#include "d3dx9.h"
#include "engine/camera_track.h"
#include "engine/device_fixture.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/projection.h"
#include "engine/sky.h"
#include "engine/stage.h"
#include "engine/stage_objects.h"
#include "engine/texture_list.h"
#include "gamedata/model_info.h"
#include "messages/chat_input.h"
#include "screens/start_screen_glue.h"
#include "engine/render_pipeline.h"
#include "engine/draw_2d.h"
#include "platform/d3d9_record.h"
#include "screens/start_screens.h"
#include "support/clan_module_guard.h"
#include "support/guards.h"
#include "support/hand_over_guard.h"
#include "units/unit.h"
#include "world/world_services.h"

#include "units/model_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

class StartScreensFrameTest : public device_test::DeviceFixture {
  protected:
    // The selection screen runs the clan module's character checks.
    testing_support::ClanModuleGuard clanModule;
    ScopedBytes<decltype(LoginAccount)> account{LoginAccount};
    ScopedBytes<decltype(ServerListRow)> rows{ServerListRow};
    ScopedValue<int> serverCount{ServerCount}, charCount{CharListCount}, mouseX{MousePosX}, mouseY{MousePosY},
        left{LeftButtonHeld};
    ScopedBytes<decltype(CharListRows)> charRows{CharListRows};
    testing_support::HandOverGuard handOver;
    ScopedValue<smUNIT*> player{PlayerUnit};
    ScopedValue<int32_t> chatWidth{ChatWidth};
    ScopedValue<HWND> chatEdit{ChatEdit}, activeEdit{ActiveChatEdit};
    // The screen the boxes project onto: 800x600 whatever an earlier resize left.
    ScopedValue<int> centreX{ScreenCentreX, 400}, centreY{ScreenCentreY, 300}, focal{ScreenFocal, 800};
    smUNIT unit{};

    void SetUp() override {
        DeviceFixture::SetUp();
        // The sine tables are what the game fills at start; the cameras turn by them.
        InitSinCosTables();
        for (const char* folder : {"startimage", "cselect", "effect/sky", "effect/particle", "char/tmabcd"}) {
            std::filesystem::create_directories(gameDir.dir().file(folder));
            std::filesystem::copy(std::string(GAME_DATA_DIR) + "/" + folder, gameDir.dir().file(folder),
                                  std::filesystem::copy_options::recursive);
        }
        plat::ForgetPathCache();
        PlayerUnit = &unit;
        ChatEdit = ActiveChatEdit = nullptr;
        LeftButtonHeld = 0;
        ASSERT_TRUE(StartDevice(800, 600));
        WinSizeX = 800;
        WinSizeY = 600;
        SetProjection(0.7139983f, 800, 600, 20.0f, 4000.0f);
        MainPipeline.AllocateBuffers(0);
        InitSky();
        CreateImageMaterials();
        MainPipeline.SetMaterials(ImageMaterials);
    }
    void TearDown() override {
        delete lpOpeningScreen;
        lpOpeningScreen = nullptr;
        delete lpCharSelectScreen;
        lpCharSelectScreen = nullptr;
        // The scenes' characters filled the model caches, which other tests' guards set back.
        FreeModelCaches();
        MainPipeline.SetMaterials(nullptr);
        FreeImageMaterials();
        MainSky.ReleaseSets();
        MainSky.Init();
        MainSky.loaded = 0;
        DeviceFixture::TearDown();
    }
    void Snapshot(const char* name) { SaveBackBufferWhenAsked("START_SCREENS_SNAPSHOT_DIR", name); }
    // The selection screen over the characters CharListRows holds, its fade-in already over.
    CharSelectScreen& OpenSelection() {
        lpCharSelectScreen = new CharSelectScreen(1);
        lpCharSelectScreen->Init();
        lpCharSelectScreen->blackAlpha = 0;
        lpCharSelectScreen->blackReached = lpCharSelectScreen->fadeDirection = 0;
        return *lpCharSelectScreen;
    }
    // One frame of a start screen, drawn and presented.
    template <class Screen> void DrawFrame(Screen& screen) {
        ClearAndBeginScene();
        screen.Draw();
        EndSceneAndPresent();
    }
    static uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y); }
    static int Brightness(uint32_t rgb) {
        return int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF);
    }
};

TEST_F(StartScreensFrameTest, TheLoginPanelAndTheServerListAreDrawn) {
    lpOpeningScreen = new OpeningScreen();
    OpeningScreen& s = *lpOpeningScreen;
    s.Init();
    EXPECT_EQ(ChatWidth, LOGIN_CHAT_WIDTH);
    s.logoAlpha = s.panelAlpha = 255;
    s.blackAlpha = 0;
    s.blackReached = s.fadeDirection = 0;
    s.state = s.shownState = 2;
    std::strcpy(LoginAccount, "wren");
    std::strcpy(s.password, "secret");
    for (int frame = 0; frame < 2; ++frame) { // the font is made at the first text
        DrawFrame(s);
    }
    Snapshot("login_panel.png");
    // The title band (gold frame) and the account box's frame are on the screen.
    EXPECT_GT(Brightness(Pixel(s.originX + 40, s.originY + 90)), 300);
    EXPECT_GT(Brightness(Pixel(s.originX + 238, s.originY + 310)), 150);

    std::strcpy(ServerListRow[0].name, "Harbor");
    std::strcpy(ServerListRow[1].name, "Lighthouse");
    ServerCount = 2;
    s.state = s.shownState = 5;
    DrawFrame(s);
    Snapshot("login_servers.png");
    EXPECT_GT(Brightness(Pixel(s.originX + 240, s.originY + 300)), 100); // the list header
}

TEST_F(StartScreensFrameTest, TheSelectionFrameButtonsAndConfirmBoxAreDrawn) {
    CharListCount = 1;
    std::memset(CharListRows, 0, sizeof CharListRows);
    std::strcpy(CharListRows[0].name, "Brindle");
    std::strcpy(CharListRows[0].modelFile, "char\\tmABCD\\b002.ini");
    CharListRows[0].level = 7;
    CharListRows[0].jobCode = 1;
    CharSelectScreen& cs = OpenSelection();
    EXPECT_EQ(ChatWidth, SELECT_CHAT_WIDTH);
    DrawFrame(cs);
    Snapshot("select_page0.png");
    EXPECT_GT(Brightness(Pixel(200, 70)), 200);             // the frame's top edge
    EXPECT_GT(Brightness(Pixel(400 - 120 + 60, 575)), 100); // the select button

    cs.selected = 0;
    cs.confirmMode = 2;
    cs.confirmBox.shown = 1;
    DrawFrame(cs);
    Snapshot("select_confirm.png");
    EXPECT_GT(Brightness(Pixel(400 - 128 + 8, 400)), 150); // the box's top edge
}

// The class page: every class of both tribes stands on the stage as a model of its own, so the
// player picks a class by its figure.
TEST_F(StartScreensFrameTest, EveryClassCandidateStandsAsItsOwnModel) {
    CharListCount = 0;
    std::memset(CharListRows, 0, sizeof CharListRows);
    CharSelectScreen& cs = OpenSelection();
    for (int tribe : {0, 1}) {
        SCOPED_TRACE(tribe);
        cs.candidateCount = 0;
        cs.ChooseTribe(tribe);
        ASSERT_EQ(cs.candidateCount, NewCharacterCount[tribe]);
        for (int i = 0; i < cs.candidateCount; ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(cs.candidates[i].bodyModel, nullptr);
            for (int j = 0; j < i; ++j)
                EXPECT_STRNE(cs.candidates[i].smCharInfo.modelFile, cs.candidates[j].smCharInfo.modelFile);
        }
    }
    cs.page = cs.targetPage = 2;
    cs.cameraDistance = 140800; // where the camera stops for the class page
    MousePosX = MousePosY = 0;
    DrawFrame(cs);
    Snapshot("select_classes.png");
}

// The face page: a click on each of the three faces puts that face's head on the chosen class's
// figure, for every class of both tribes. A head file missing from the sample left the figure
// bald and logged that its model information cannot be opened.
TEST_F(StartScreensFrameTest, EveryFaceOfEveryClassPutsItsHeadOnTheFigure) {
    CharListCount = 0;
    std::memset(CharListRows, 0, sizeof CharListRows);
    CharSelectScreen& cs = OpenSelection();
    // The model information caches, as the build makes them for the game folder: a text without
    // a current cache is an error of its own.
    auto def = std::make_unique<smMODELDEF>();
    for (const auto& entry : std::filesystem::directory_iterator(gameDir.dir().file("char/tmabcd"))) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".ini") && !name.ends_with(".inf")) continue;
        ASSERT_EQ(MakeModelInfoCache(("char\\tmabcd\\" + name).c_str(), def.get()), 1) << name;
    }
    const int errorsBefore = Logger::Instance()->ErrorsLogged();
    const int faceX[3] = {208, 336, 464};
    for (int tribe : {0, 1}) {
        cs.candidateCount = 0;
        cs.ChooseTribe(tribe);
        for (int job = 0; job < NewCharacterCount[tribe]; ++job) {
            const NewCharacterRow& row = NewCharacterTable[tribe][job];
            SCOPED_TRACE(row.body);
            cs.page = cs.targetPage = 3;
            cs.chosenClass = job;
            cs.chosenFace = -1;
            cs.faceLoaded = 1;
            for (int face = 0; face < 3; ++face) {
                SCOPED_TRACE(row.heads[face]);
                MousePosX = faceX[face] + 64;
                MousePosY = 600 - 134;
                LeftButtonHeld = 1;
                DrawFrame(cs);
                ASSERT_EQ(cs.chosenFace, face);
                const smUNIT& figure = cs.candidates[job];
                EXPECT_NE(figure.headModel, nullptr);
                const std::string wanted = std::string("char\\tmABCD\\") + row.heads[face];
                EXPECT_STRCASEEQ(figure.smCharInfo.headModelFile, wanted.c_str());
            }
        }
    }
    EXPECT_EQ(Logger::Instance()->ErrorsLogged(), errorsBefore);
}

// The chosen class walks from its place in the line towards the front and stops there, the
// camera meanwhile moving to the face page.
TEST_F(StartScreensFrameTest, TheChosenClassWalksToTheFrontAndStopsThere) {
    CharListCount = 0;
    std::memset(CharListRows, 0, sizeof CharListRows);
    CharSelectScreen& cs = OpenSelection();
    cs.ChooseTribe(0);
    cs.page = cs.targetPage = 2;
    cs.cameraDistance = 140800;
    cs.chosenClass = 1;
    const smUNIT& walker = cs.candidates[1];
    ASSERT_NE(walker.bodyModel, nullptr);
    const int lineZ = walker.pZ;
    cs.ChooseCandidate();
    ASSERT_EQ(cs.targetPage, 3);
    int steps = 0, lastZ = lineZ;
    bool walked = true;
    while (!cs.candidateArrived && steps < 2000) {
        cs.Main();
        ++steps;
        if (!cs.candidateArrived) {
            walked = walked && walker.pZ < lastZ && walker.pZ >= -106240;
            lastZ = walker.pZ;
        }
    }
    EXPECT_TRUE(walked);   // every step a little nearer the front, none past the line
    EXPECT_GT(steps, 100); // a walk of 24320 units, not a jump
    EXPECT_EQ(cs.candidateArrived, 1);
    EXPECT_EQ(walker.pZ, -109824);
    EXPECT_EQ(walker.angleY, 2048);
    EXPECT_EQ(walker.movingFlag, 0);
    EXPECT_EQ(cs.page, 3);
}

// The opening flight: the camera track and the still props load with the stage, and a frame of
// the flight shows the field under the sky instead of an empty screen.
TEST_F(StartScreensFrameTest, TheOpeningFlightShowsTheField) {
    lpOpeningScreen = new OpeningScreen();
    OpeningScreen& s = *lpOpeningScreen;
    ASSERT_NE(s.scene, nullptr);
    ASSERT_NE(s.scene->props, nullptr);
    EXPECT_EQ(s.scene->props->count, 2);
    s.Init();
    s.blackAlpha = 0;
    s.blackReached = s.fadeDirection = 0;
    ASSERT_EQ(CameraTrack.Advance(s.trackSpeed * 300), 1);
    DrawFrame(s);
    Snapshot("opening_flight.png");
    // The lower middle of the screen is the lit field, not the clear colour.
    EXPECT_GT(Brightness(Pixel(400, 500)), 60);
}

} // namespace

// The characters' upper bodies stand in the New-character area: a press on one there selects it
// and stays on the page; a press in the area off every model opens the tribe page.
TEST_F(StartScreensFrameTest, APressOnACharacterInTheNewCharacterAreaSelectsIt) {
    CharListCount = 2;
    std::memset(CharListRows, 0, sizeof CharListRows);
    for (int i = 0; i < 2; ++i) {
        std::snprintf(CharListRows[i].name, sizeof CharListRows[i].name, "C%d", i);
        std::strcpy(CharListRows[i].modelFile, "char\\tmABCD\\b002.ini");
    }
    CharSelectScreen& cs = OpenSelection();
    DrawFrame(cs);
    int rect[4];
    ASSERT_GT(MainPipeline.ProjectBox(cs.characters[0].pX, cs.characters[0].pY + 8192, cs.characters[0].pZ,
                                      8192, 8192 * 2, rect, nullptr),
              0);
    // A point of the model's box inside the area (x strictly within 400 +- 128, y within 70..280).
    const int x = (std::max(rect[0], 272) + std::min(rect[2], 528)) / 2, y = (rect[1] + 280) / 2;
    ASSERT_LT(rect[1], 279) << "the model no longer reaches into the area";
    MousePosX = x, MousePosY = y;
    DrawFrame(cs); // the pointer over the model first
    LeftButtonHeld = 1;
    DrawFrame(cs);
    LeftButtonHeld = 0;
    EXPECT_EQ(cs.selected, 0);
    EXPECT_EQ(cs.targetPage, 0) << "a press on a character opened the tribe page";
    // Off every model, in the area: the tribe page.
    MousePosX = 400, MousePosY = 90;
    DrawFrame(cs);
    LeftButtonHeld = 1;
    DrawFrame(cs);
    LeftButtonHeld = 0;
    EXPECT_EQ(cs.targetPage, 1);
}

namespace {

// One picture the selection screen put on the screen: its place and size in whole pixels, its
// alpha, the first vertex's source row and the texture it came from.
struct Placed {
    int x, y, w, h, alpha;
    float v;
    IDirect3DBaseTexture9* texture;
};

struct SceneVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};

template <class Draw> std::vector<Placed> PlacedPictures(Draw draw) {
    plat::D3D9SetRecording(lpD3DDevice, true);
    draw();
    std::vector<Placed> out;
    for (const plat::D3D9DrawRecord& r : plat::D3D9Records(lpD3DDevice)) {
        if (r.stride != sizeof(SceneVertex) || r.vertices.size() < 4 * sizeof(SceneVertex)) continue;
        SceneVertex v[4];
        std::memcpy(v, r.vertices.data(), sizeof v);
        out.push_back({int(v[0].x + 0.5f), int(v[0].y + 0.5f), int(v[3].x - v[0].x + 0.5f),
                       int(v[3].y - v[0].y + 0.5f), int(v[0].diffuse >> 24), v[0].v, r.texture[0]});
    }
    plat::D3D9SetRecording(lpD3DDevice, false);
    return out;
}

struct Expected {
    const char* what;
    int image; // an index of CharSelectScreen::images
    int x, y, w, h, alpha;
};

void ExpectPlaced(const std::vector<Placed>& drawn, const CharSelectScreen& cs, const Expected& e,
                  const char* scene) {
    IDirect3DBaseTexture9* texture = GetImageTexture(cs.images[e.image]);
    ASSERT_NE(texture, nullptr) << e.what;
    bool found = false;
    for (const Placed& p : drawn)
        found |= p.texture == texture && p.x == e.x && p.y == e.y && p.w == e.w && p.h == e.h &&
                 p.alpha == e.alpha;
    EXPECT_TRUE(found) << scene << ": " << e.what << " at (" << e.x << ", " << e.y << ") " << e.w << " x "
                       << e.h << " alpha " << e.alpha;
}

bool Drawn(const std::vector<Placed>& drawn, const CharSelectScreen& cs, int image) {
    IDirect3DBaseTexture9* texture = GetImageTexture(cs.images[image]);
    for (const Placed& p : drawn)
        if (p.texture == texture) return true;
    return false;
}

} // namespace

// A selection frame of 800 x 600 with no character yet: the dark strips, the border tiles with the
// last piece closing the 32 pixels left over, the corners, the title and the pulsing New picture.
TEST_F(StartScreensFrameTest, TheSelectionFrameIsLaidOutPieceByPiece) {
    CharListCount = 0;
    std::memset(CharListRows, 0, sizeof CharListRows);
    CharSelectScreen& cs = OpenSelection();
    MousePosX = 10, MousePosY = 300;
    cs.pulseAlpha = 130.0f;
    DrawFrame(cs);
    cs.pulseAlpha = 130.0f;
    ClearAndBeginScene();
    const std::vector<Placed> drawn = PlacedPictures([&] { cs.Draw(); });
    EndSceneAndPresent();
    std::vector<Expected> want = {
        {"top strip", CS_BLACK, 0, 0, 800, 70, 150},
        {"bottom strip", CS_BLACK, 0, 550, 800, 70, 150},
        {"top closing piece", CS_FRAME_T, 4 + 64 * 12, 68, 32, 8, 255},
        {"bottom closing piece", CS_FRAME_D, 4 + 64 * 12, 546, 32, 8, 255},
        {"left closing piece", CS_FRAME_L, 0, 70 + 64 * 7, 8, 12, 255},
        {"right closing piece", CS_FRAME_R, 792, 70 + 64 * 7, 8, 12, 255},
        {"corner 1", CS_CORNER1, 0, 68, 130, 64, 255},
        {"corner 2", CS_CORNER1 + 1, 670, 68, 130, 64, 255},
        {"corner 3", CS_CORNER1 + 2, 0, 488, 130, 64, 255},
        {"corner 4", CS_CORNER1 + 3, 670, 488, 130, 64, 255},
        {"title box", CS_TITLE_BOX, 272, 0, 256, 128, 255},
        {"title strip", CS_TITLE_TEXT, 336, 53, 128, 30, 255},
        {"New picture pulsing", CS_NEW_CHAR, 272, 150, 256, 64, 130},
    };
    for (int i = 0; i < 12; ++i) {
        want.push_back({"top tile", CS_FRAME_T, 4 + 64 * i, 68, 64, 8, 255});
        want.push_back({"bottom tile", CS_FRAME_D, 4 + 64 * i, 546, 64, 8, 255});
    }
    for (int i = 0; i < 7; ++i) {
        want.push_back({"left tile", CS_FRAME_L, 0, 70 + 64 * i, 8, 64, 255});
        want.push_back({"right tile", CS_FRAME_R, 792, 70 + 64 * i, 8, 64, 255});
    }
    for (const Expected& e : want)
        ExpectPlaced(drawn, cs, e, "page 0");
}

// The title strip shows the page's own row of its picture: rows 0, 30, 60 and 90 for pages 0..3.
TEST_F(StartScreensFrameTest, TheTitleStripTakesThePagesRow) {
    CharSelectScreen& cs = OpenSelection();
    IDirect3DTexture9* strip = GetImageTexture(cs.images[CS_TITLE_TEXT]);
    ASSERT_NE(strip, nullptr);
    D3DSURFACE_DESC desc = {};
    strip->GetLevelDesc(0, &desc);
    for (int page = 0; page <= 3; ++page) {
        cs.page = cs.targetPage = page;
        ClearAndBeginScene();
        const std::vector<Placed> drawn = PlacedPictures([&] { cs.Draw(); });
        EndSceneAndPresent();
        bool found = false;
        for (const Placed& p : drawn)
            if (p.texture == strip && p.x == 336 && p.y == 53) {
                found = true;
                EXPECT_NEAR(p.v * float(desc.Height), 30.0f * float(page), 0.6f) << "page " << page;
            }
        EXPECT_TRUE(found) << "page " << page;
    }
}

// The tribe page with the pointer on the first tribe: its mark and title at full alpha with the two
// boxes and its text; the other tribe's at the page's alpha without them.
TEST_F(StartScreensFrameTest, TheHoveredTribeShowsItsBoxesAndTheOtherStaysDimmed) {
    CharSelectScreen& cs = OpenSelection();
    cs.page = cs.targetPage = 1;
    cs.tribeAlpha = 210;
    MousePosX = 300, MousePosY = 170;
    ClearAndBeginScene();
    const std::vector<Placed> drawn = PlacedPictures([&] { cs.DrawPageImages(); });
    EndSceneAndPresent();
    const Expected want[] = {
        {"first mark", CS_MARK_T, 260, 120, 128, 128, 255},
        {"first title", CS_TITLE_T, 254, 238, 128, 32, 255},
        {"first box", CS_MARK_BOX1, 85, 270, 256, 256, 255},
        {"first box edge", CS_MARK_BOX2, 341, 270, 32, 256, 255},
        {"first text", CS_EX_T, 104, 282, 256, 128, 255},
        {"second mark", CS_MARK_M, 412, 120, 128, 128, 210},
        {"second title", CS_TITLE_M, 406, 238, 128, 32, 210},
    };
    for (const Expected& e : want)
        ExpectPlaced(drawn, cs, e, "tribe page");
    EXPECT_FALSE(Drawn(drawn, cs, CS_EX_M)) << "the second tribe's text without the pointer on it";
}

// While the camera leaves the tribe page the chosen mark shrinks in the middle, its alpha its size.
TEST_F(StartScreensFrameTest, TheChosenMarkShrinksInTheMiddle) {
    CharSelectScreen& cs = OpenSelection();
    cs.page = 1;
    cs.targetPage = 2;
    cs.tribe = 1;
    cs.markSize = 100;
    ClearAndBeginScene();
    const std::vector<Placed> drawn = PlacedPictures([&] { cs.Draw(); });
    EndSceneAndPresent();
    ExpectPlaced(drawn, cs, {"shrinking mark", CS_MARK_M, 350, 110, 100, 100, 100}, "leaving page 1");
}

// The face page: the big box at y 600 x 82 / 600 (170 on a 1280 x 1024 window), the chosen face
// lit, the others plain, and the two small pieces under them; the name page's dark box.
TEST_F(StartScreensFrameTest, TheFacePageBoxesFollowTheWindowSize) {
    CharSelectScreen& cs = OpenSelection();
    cs.page = cs.targetPage = 3;
    cs.tribe = 0;
    cs.chosenClass = 0;
    cs.chosenFace = 1;
    cs.faceLoaded = 1;
    MousePosX = 10, MousePosY = 10;
    ClearAndBeginScene();
    std::vector<Placed> drawn = PlacedPictures([&] { cs.Draw(); });
    EndSceneAndPresent();
    const int face = CS_FACE; // tribe 0, class 0
    const Expected want[] = {
        {"name page box", CS_BLACK, 150, 410, 500, 138, 20},
        {"big box", CS_FACE_BIG1, 272, 82, 256, 256, 255},
        {"big box foot", CS_FACE_BIG2, 272, 338, 256, 128, 255},
        {"chosen face box", CS_FACE_BOX, 336, 422, 128, 128, 255},
        {"chosen face", face + 3, 336, 422, 128, 128, 255},
        {"plain face box", CS_FACE_BOX_PLAIN, 208, 422, 128, 128, 150},
        {"plain face", face, 208, 422, 128, 128, 150},
        {"third face", face + 4, 464, 422, 128, 128, 150},
        {"left piece", CS_FACE_BOX2, 305, 534, 64, 16, 255},
        {"right piece", CS_FACE_BOX2, 433, 534, 64, 16, 255},
    };
    for (const Expected& e : want)
        ExpectPlaced(drawn, cs, e, "face page 800 x 600");

    ScopedValue<int> width{WinSizeX, 1280}, height{WinSizeY, 1024};
    ClearAndBeginScene();
    drawn = PlacedPictures([&] { cs.DrawFacePage(); });
    EndSceneAndPresent();
    ExpectPlaced(drawn, cs, {"big box", CS_FACE_BIG1, 435, 170, 409, 409, 255}, "face page 1280 x 1024");
    ExpectPlaced(drawn, cs, {"hovered-free face", CS_FACE_BOX_PLAIN, 240 + 208, 846, 128, 128, 150},
                 "face page 1280 x 1024");
}

// The information panel of a character: the clan's panel whole over the plain one, or only its
// lower part without a clan.
TEST_F(StartScreensFrameTest, TheInformationPanelShowsItsLowerPartWithoutAClan) {
    CharListCount = 1;
    std::memset(CharListRows, 0, sizeof CharListRows);
    std::strcpy(CharListRows[0].name, "Brindle");
    CharListRows[0].level = 7;
    CharListRows[0].jobCode = 1;
    CharSelectScreen& cs = OpenSelection();
    for (int clan = 0; clan < 2; ++clan) {
        CharListRows[0].hasClan = clan;
        ClearAndBeginScene();
        const std::vector<Placed> drawn = PlacedPictures([&] { cs.DrawInfoPanel(0); });
        EndSceneAndPresent();
        ExpectPlaced(drawn, cs, {"plain panel", CS_USER_INFO, 272, 420, 256, 128, 255}, "info");
        if (clan)
            ExpectPlaced(drawn, cs, {"clan panel", CS_CHAR_INFO, 272, 420, 256, 128, 255}, "with a clan");
        else
            ExpectPlaced(drawn, cs, {"clan panel's lower part", CS_CHAR_INFO, 272, 433, 256, 95, 255},
                         "without a clan");
    }
}

// The confirm box darkens the foot of the screen; the loading pages cover it black under the map.
TEST_F(StartScreensFrameTest, TheConfirmDarkensTheFootAndTheLoadingPagesCoverTheWindow) {
    CharListCount = 1;
    std::memset(CharListRows, 0, sizeof CharListRows);
    std::strcpy(CharListRows[0].name, "Brindle");
    CharSelectScreen& cs = OpenSelection();
    cs.selected = 0;
    cs.confirmMode = 2;
    cs.confirmBox.shown = 1;
    ClearAndBeginScene();
    std::vector<Placed> drawn = PlacedPictures([&] { cs.DrawNotice(); });
    EndSceneAndPresent();
    ExpectPlaced(drawn, cs, {"darkened foot", CS_BLACK, 0, 553, 800, 600, 120}, "confirm");
    cs.confirmBox.shown = 0;

    cs.ShowLoadingImage("Map");
    ASSERT_NE(cs.loadingImage, nullptr);
    cs.page = cs.targetPage = 6;
    ClearAndBeginScene();
    drawn = PlacedPictures([&] { cs.Draw(); });
    EndSceneAndPresent();
    ExpectPlaced(drawn, cs, {"black cover", CS_BLACK, 0, 0, 800, 600, 255}, "loading");
    bool map = false;
    for (const Placed& p : drawn)
        map |= p.texture == cs.loadingImage && p.x == 0 && p.y == 0 && p.w == 800 && p.h == 600;
    EXPECT_TRUE(map) << "the loading picture over the window";
    EXPECT_FALSE(Drawn(drawn, cs, CS_FRAME_T)) << "no frame on the last page";
}

// The scene is drawn from a camera pitched by 90 (of 4096) at the distance turned by that pitch and
// lifted 4096 (plus the bob): units and ground items are drawn from the same place.
TEST_F(StartScreensFrameTest, TheSceneCameraLooksDownByNinetyFromItsLiftedPlace) {
    ScopedValue<smUNIT_DRAW_CAMERA> camera{UnitDrawCamera};
    CharSelectScreen& cs = OpenSelection();
    DrawFrame(cs);
    smRotatePoint(0, 0, -cs.cameraDistance, 90, 0, 0);
    const smVEC3 turned = TransformResult;
    EXPECT_EQ(UnitDrawCamera.angleX, 90);
    EXPECT_EQ(UnitDrawCamera.angleY, 0);
    EXPECT_EQ(UnitDrawCamera.angleZ, 0);
    EXPECT_EQ(UnitDrawCamera.x, turned.x);
    EXPECT_EQ(UnitDrawCamera.y, turned.y + 4096);
    EXPECT_EQ(UnitDrawCamera.z, turned.z);
}
