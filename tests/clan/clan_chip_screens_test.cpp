// The chief's and member's screens: the layout of each state (its rectangle count and buttons), the
// clan name's x, and every screen drawn into the back buffer with the sample pictures. With
// CLAN_SCREENSHOT_DIR set each screen is also written there as a PNG, to be looked at.
#include "clan_chief_fixture.h"

#include "clan/clan_interface.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_text_helpers.h"
#include "d3dx9.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_fonts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace clan_test;

// Helpers shared by the layout tests below and, through inheritance, by the drawing tests. They
// work on the module's globals (cldata, memberListCount, boxX and boxY), so a test has to fill the
// member list before it asks for a layout that depends on it.
class ClanChipScreensTest : public ClanChiefFixture {
  protected:
    // Members named "M1" ..: count of them in the list.
    static void FillMembers(int count) {
        // Clears every slot first, so a short list filled after a longer one (nine names, then
        // eight) leaves no old name behind the new end.
        std::memset(cldata.clanWon, 0, sizeof cldata.clanWon);
        for (int i = 0; i < count; ++i)
            std::snprintf(cldata.clanWon[i], sizeof cldata.clanWon[i], "M%d", i + 1);
        // The length of the list is held in two places and both must agree. The widths are
        // measured last because they come from the names just written.
        memberListCount = cldata.listCount = count;
        MeasureClanMemberNames();
    }
    // Takes the box origin off a rectangle, so the expected tables hold box coordinates: with boxX
    // at 101, a left edge of 205 on screen becomes 104.
    static ClanRect Rel(const ClanRect& r) {
        return {r.left - boxX, r.top - boxY, r.right - boxX, r.bottom - boxY};
    }
};

bool Same(const ClanRect& a, const ClanRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Every row checks the state's whole rectangle count and one of its rectangles, so a state with
// several interesting buttons appears in several rows.
TEST_F(ClanChipScreensTest, EachChiefStateLaysOutItsButtons) {
    FillMembers(6);
    // The row for rectangle 2 of state 20 expects -1 on all four sides in screen coordinates. Rel
    // subtracts the origin, so the row is written as -1 less the box's place, and it holds only
    // while the box stands at CLAN_BOX_X and CLAN_BOX_Y.
    const struct {
        int state, hitCount;
        int rect;
        ClanRect at; // from the box origin
    } cases[] = {
        {20, 20, 3, {104, 92, 224, 122}},
        {20, 20, 4, {104, 62, 224, 92}},
        {20, 20, 18, {104, 122, 224, 152}},
        {20, 20, 19, {104, 152, 224, 182}},
        {20, 20, 5, {104, 182, 224, 212}},
        {20, 20, 6, {113, 226, 145, 242}},
        {20, 20, 2, {-1 - CLAN_BOX_X, -1 - CLAN_BOX_Y, -1 - CLAN_BOX_X, -1 - CLAN_BOX_Y}},
        {27, 22, 0, {78, 225, 110, 241}},
        {27, 22, 1, {148, 225, 180, 241}},
        {27, 22, 4, {50, 60, 63, 77}},
        {27, 22, 12, {68, 12, 188, 42}},
        {1033, 23, 12, {68, 12, 188, 42}},
        {1033, 23, 13, {9, 39, 249, 49}},
        {1047, 23, 5, {50, 80, 63, 97}},
        {28, 2, 0, {78, 225, 110, 241}},
        {28, 2, 1, {148, 225, 180, 241}},
        {33, 2, 1, {148, 225, 180, 241}},
        {35, 2, 0, {78, 225, 110, 241}},
        {1036, 2, 0, {78, 225, 110, 241}},
        {30, 3, 0, {113, 226, 177, 242}},
        {32, 3, 0, {113, 226, 177, 290}},
        {39, 3, 0, {113, 226, 177, 290}},
        {70, 3, 0, {113, 226, 177, 242}},
        {1024, 3, 0, {113, 226, 177, 290}},
        {34, 3, 0, {113, 226, 145, 242}},
        {1034, 3, 0, {113, 226, 145, 242}},
        {1042, 3, 0, {113, 226, 145, 242}},
        {1064, 3, 0, {113, 226, 145, 242}},
        {31, 14, 0, {113, 226, 177, 242}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " rect " + std::to_string(c.rect));
        // Zeroed for each row, so the count compared below must come from this layout call and not
        // from the row before.
        hitCount = 0;
        ClanChipWindow.SetMenuLayout(c.state);
        EXPECT_EQ(hitCount, c.hitCount);
        const ClanRect got = Rel(hitRects[c.rect]);
        EXPECT_TRUE(Same(got, c.at)) << got.left << "," << got.top << " " << got.right << "," << got.bottom;
    }
    // A loading state puts rectangle 0 at the loading text and keeps the count.
    hitCount = 7;
    ClanChipWindow.SetMenuLayout(8);
    EXPECT_EQ(hitCount, 7);
    EXPECT_EQ(hitRects[0].left, boxX + ClanTexts[CLAN_TEXT_LOADING].x);
    // Left equal to right means the rectangle has no width, so it marks the text's place without
    // covering any area.
    EXPECT_EQ(hitRects[0].right, hitRects[0].left);
}

TEST_F(ClanChipScreensTest, EightNamesHaveNoBarAndNineMoveTheCaption) {
    // The bar column is the bar's rectangle index, or -1 for no bar. With nine names the bar takes
    // index 12 and pushes the caption to 13, while the caption's position on screen stays the
    // same.
    const struct {
        int names, state, caption, bar;
    } cases[] = {
        {8, 27, 12, -1},
        {9, 27, 13, 12},
        {8, 1033, 12, -1},
        {9, 1047, 13, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.names) + " names in " + std::to_string(c.state));
        FillMembers(c.names);
        ClanChipWindow.SetMenuLayout(c.state);
        EXPECT_TRUE(Same(Rel(hitRects[c.caption]), {68, 12, 188, 42}));
        EXPECT_EQ(ClanListScroll.active, c.bar >= 0 ? 1 : 0);
        if (c.bar >= 0) {
            EXPECT_TRUE(Same(Rel(hitRects[c.bar]), {236, 54, 244, 214}));
            // The thumb starts at 46, eight pixels above the top of the bar's own rectangle at 54.
            EXPECT_EQ(ClanChipWindow.thumbY, boxY + 46);
        }
        // The names' rectangles are set while drawing, from the measured widths.
        ClanChipWindow.Draw();
        // The names begin one rectangle later in the two chief lists than in state 27. The bar
        // does not shift them: the same first index holds for eight and for nine names.
        const int firstName = c.state == 27 ? 14 : 15;
        EXPECT_EQ(hitRects[firstName].left, boxX + 80);
        // The rectangle is 40 pixels wider than the measured name, since it starts at 80 and ends
        // at 120 plus the width.
        EXPECT_EQ(hitRects[firstName].right, boxX + 120 + cldata.clanWonWidth[0]);
        // The eighth name sits seven rows of 20 pixels below the first, at 60 + 140 = 200 from the
        // box top. With nine names this is still the last row looked at.
        EXPECT_EQ(hitRects[firstName + 7].top, boxY + 60 + 140);
    }
}

TEST_F(ClanChipScreensTest, TheClanNameIsCentredByItsByteLength) {
    // The expected x starts at 128 and goes left 11 for each whole four bytes, then 3 more if
    // nothing is left over or 11 more if two bytes are. "Harbor" has 6 bytes: 128 - 11 - 11 = 106.
    // "Harbor Watch" has 12: 128 - 33 - 3 = 92. The empty name gives 125.
    const struct {
        const char* name;
        int x;
    } cases[] = {
        {"Harbor", 128 - 11 * 1 - 11},      {"HarborWa", 128 - 11 * 2 - 3},    {"", 128 - 3},
        {"Harbor Watch", 128 - 11 * 3 - 3}, {"Harbor Wat", 128 - 11 * 2 - 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClanNameX(c.name) - boxX, c.x) << c.name;
}

TEST_F(ClanChipScreensTest, EachMemberStateLaysOutItsButtons) {
    // Same shape as the chief's table, run against the member's window. Both windows write the
    // same global hitCount and hitRects, so only the layout called last can be read back.
    const struct {
        int state, hitCount, rect;
        ClanRect at;
    } cases[] = {
        {40, 13, 2, {64, 127, 184, 157}},   {40, 13, 3, {64, 167, 184, 197}},
        {40, 13, 4, {113, 226, 145, 242}},  {42, 4, 2, {78, 225, 110, 241}},
        {47, 4, 3, {148, 225, 180, 241}},   {48, 6, 3, {113, 226, 145, 242}},
        {46, 13, 0, {113, 226, 177, 242}},  {45, 3, 0, {113, 226, 177, 242}},
        {74, 3, 0, {113, 226, 177, 242}},   {1019, 3, 0, {113, 226, 145, 242}},
        {1043, 3, 0, {113, 226, 145, 242}}, {1057, 3, 0, {113, 226, 145, 242}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " rect " + std::to_string(c.rect));
        hitCount = 0;
        ClanUserWindow.SetMenuLayout(c.state);
        EXPECT_EQ(hitCount, c.hitCount);
        EXPECT_TRUE(Same(Rel(hitRects[c.rect]), c.at));
    }
    // The waiting states keep the layout they find.
    hitCount = 5;
    // The count of 5 is set by hand beforehand, so a layout that wrote its own count here would
    // show.
    ClanUserWindow.SetMenuLayout(51);
    EXPECT_EQ(hitCount, 5);
}

// Every screen drawn with the sample pictures of data/.
class ClanScreensDrawTest : public ClanChipScreensTest {
  protected:
    // Builds a private copy of the pictures and a real-sized device, then loads in dependency
    // order: the device pointer first, then the texture list, materials and fonts, then the
    // windows' images.
    void SetUp() override {
        // The recursive copy creates the target folder itself but not its parents, so "image" has
        // to exist first. Working on a copy also lets a test write its own help files there.
        std::filesystem::create_directories(game.dir().file("image"));
        for (const char* folder : {"image/clanimage", "image/dovarada", "image/party"}) {
            std::filesystem::copy(std::string(GAME_DATA_DIR) + "/" + folder, game.dir().file(folder),
                                  std::filesystem::copy_options::recursive);
        }
        // Called after files appear on disk, here and after each later write, so that a lookup
        // does not rest on what was remembered before.
        plat::ForgetPathCache();
        screenDevice = std::make_unique<d3d9test::TestDevice>(800, 600, false);
        lpD3DDevice = screenDevice->dev;
        // The list is closed and opened again after the device pointer changes, so the textures
        // loaded below go into a fresh list.
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        CreateInterfaceFonts();
        ClanInterface::RegisterSkin(0);
        // Only the main menu loads the common pictures; the chief's and member's windows get
        // theirs from it, so the sharing must come after this load.
        ClanMainMenu.LoadCommonImages();
        ClanMainMenu.ShareImages(&ClanChipWindow);
        ClanMainMenu.ShareImages(&ClanUserWindow);
        LoadPendingTextures();
        ReloadClanMarkImages(cldata.markImage, cldata.markImage16);
    }
    // Everything made on the screen device is let go while that device still exists: windows,
    // marks, fonts, materials, then the texture list, which is opened again empty.
    void TearDown() override {
        ClanChipWindow.Release();
        ClanUserWindow.Release();
        ClanMainMenu.Release();
        ReleaseImages(cldata);
        ReleaseInterfaceFonts();
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        // The global pointer goes back to the base fixture's device before the screen device is
        // destroyed, so it never points at a freed one.
        lpD3DDevice = device_.dev;
        screenDevice.reset();
    }
    // As a member it is constructed before SetUp creates the fonts and destroyed after TearDown
    // has released them.
    testing_support::ScopedBytes<ID3DXFont* [3]> fontsGuard { InterfaceFonts };
    // Owns the device; lpD3DDevice only borrows its pointer between SetUp and TearDown.
    std::unique_ptr<d3d9test::TestDevice> screenDevice;
    // The chief window's screen of a state, laid out and drawn alone.
    std::vector<uint32_t> ChiefScreen(int state) {
        ClanChipWindow.SetMenuLayout(state);
        C_menuN = state;
        IDirect3DDevice9* dev = lpD3DDevice;
        // Starting from a cleared target means two calls can be compared pixel by pixel: a
        // difference comes from what the window drew, not from the screen before.
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        dev->BeginScene();
        ClanChipWindow.Draw();
        dev->EndScene();
        return screenDevice->Pixels();
    }
    // The frame box and the window's screen of a state; a PNG of it when asked for. The pixels of
    // the box's inside that the window changed.
    int Draw(CLANEntity& window, int state, const char* name) {
        // Draws twice, first the bare frame as a baseline and then the frame with the window on
        // it. It sets C_menuN but does not lay the state out, so the caller must call
        // SetMenuLayout first.
        IDirect3DDevice9* dev = lpD3DDevice;
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        dev->BeginScene();
        ClanInterface::DrawFrameBox(boxX, boxY, 4, 5);
        dev->EndScene();
        const std::vector<uint32_t> frame = screenDevice->Pixels();
        C_menuN = state;
        dev->BeginScene();
        ClanInterface::DrawFrameBox(boxX, boxY, 4, 5);
        window.Draw();
        dev->EndScene();
        const std::vector<uint32_t> screen = screenDevice->Pixels();
        if (const char* folder = std::getenv("CLAN_SCREENSHOT_DIR")) {
            IDirect3DSurface9* back = nullptr;
            // GetBackBuffer adds a reference to the surface, which is why it is released after
            // saving; a kept one would hold on to the device.
            dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
            const std::string path = std::string(folder) + "/" + name + ".png";
            EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, back, nullptr, nullptr), D3D_OK);
            back->Release();
            plat::ForgetPathCache();
        }
        // Each differing pixel adds one. The loop covers the whole 800 by 600 buffer, so pixels
        // changed outside the box count too.
        int changed = 0;
        for (size_t i = 0; i < screen.size(); ++i)
            changed += screen[i] != frame[i];
        return changed;
    }
};

// Where a state's text lands against the plain notice of the same words: the pixels that differ
// between the text drawn and the text empty, their top-left corner.
// The module's reset hands the main menu's images to every window, each with a reference of its
// own; the game's end gives every one back, so the textures go with the device.
TEST_F(ClanScreensDrawTest, ClosingTheModuleGivesBackEveryReferenceTheResetShared) {
    ClanInterface::Reset();
    IDirect3DTexture9* shared = ClanMainMenu.images[0];
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(ClanNoticeWindow.images[0], shared);
    // The test's own reference keeps the texture alive through the close, so its count can still
    // be read afterwards.
    shared->AddRef();
    CloseClanModule();
    EXPECT_EQ(ClanNoticeWindow.images[0], nullptr);
    // Release returns the references that remain. Zero means the test's was the last; anything
    // higher means some holder did not give its own back.
    EXPECT_EQ(shared->Release(), 0u) << "a window still holds the image after the game's end";
}

// The player's own mark images go with the interface too.
TEST_F(ClanScreensDrawTest, ClosingTheModuleGivesBackThePlayersMarkImages) {
    ClanInterface::Reset();
    // Drops the marks that SetUp loaded before their pointers are overwritten below; otherwise
    // those references would be lost.
    ReleaseImages(cldata);
    // Two of the main menu's textures serve as the marks, since the test only needs objects whose
    // references can be counted.
    IDirect3DTexture9* const marks[] = {ClanMainMenu.images[0], ClanMainMenu.images[1]};
    IDirect3DTexture9** const holders[] = {&cldata.markImage, &cldata.markImage16};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(marks[i], nullptr);
        marks[i]->AddRef(); // the record's reference
        marks[i]->AddRef(); // the test's own
        *holders[i] = marks[i];
    }
    CloseClanModule();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(*holders[i], nullptr) << i;
        EXPECT_EQ(marks[i]->Release(), 0u) << "the record still holds mark image " << i;
    }
}

// A reset ends whatever dialog ran, puts the clan box back at its place, forgets the character and
// the invitation, and hands every window to the main menu; the help window's reset moves the box
// back too.
TEST_F(ClanScreensDrawTest, TheResetClosesTheDialogAndPutsTheBoxBack) {
    // Every value is set away from what the reset should leave, so a field that the reset skips
    // fails its check.
    boxX = 3;
    boxY = 4;
    menuOpen = 1;
    C_menuN = 8;
    C_menuN2 = 1;
    std::strcpy(cldata.ChaName, "Maren");
    std::strcpy(cldata.inviteClanName, "Drift");
    std::strcpy(cldata.inviterName, "Corvin");
    std::strcpy(cldata.name, "Keep");
    cldata.nCurrentClanWon_Num = 7;
    ClanMembershipWindow.ready = ClanNoticeWindow.ready = 0;
    ClanInterface::Reset();
    EXPECT_EQ(boxX, 101);
    EXPECT_EQ(boxY, 114);
    EXPECT_EQ(menuOpen, 0);
    EXPECT_EQ(C_menuN, 0);
    EXPECT_EQ(C_menuN2, 0);
    EXPECT_STREQ(cldata.ChaName, "");
    EXPECT_STREQ(cldata.inviteClanName, "");
    EXPECT_STREQ(cldata.inviterName, "");
    EXPECT_EQ(cldata.nCurrentClanWon_Num, 0);
    EXPECT_STREQ(cldata.name, "Keep") << "the clan itself is the membership check's to change";
    // The casts give the list one element type; three different window pointer types could not
    // form one initializer list.
    for (CLANEntity* window :
         {static_cast<CLANEntity*>(&ClanMembershipWindow), static_cast<CLANEntity*>(&ClanNoticeWindow),
          static_cast<CLANEntity*>(&ClanJoinWindow)}) {
        EXPECT_EQ(window->ready, 1);
        EXPECT_EQ(window->parent, &ClanMainMenu);
    }
    // The box is moved away a second time, so the checks below can only pass through
    // ResetGuideWindows and not through the earlier reset.
    boxX = 3;
    boxY = 4;
    ResetGuideWindows();
    EXPECT_EQ(boxX, 101);
    EXPECT_EQ(boxY, 114);
    // Gives back the image references that the reset handed to the windows, including those
    // TearDown does not release, before the device goes.
    CloseClanModule();
}

TEST_F(ClanScreensDrawTest, EachStateDrawsItsTextWhereItsBoxPutsIt) {
    FillMembers(3);
    std::snprintf(cldata.clanWon[1], sizeof cldata.clanWon[1], "Dell");
    std::snprintf(cldata.subChip, sizeof cldata.subChip, "Dell");
    std::memset(ClanWebParams, 0, sizeof ClanWebParams);
    // The chosen member, the one at index 1, and the sub-chief are both "Dell", so FORMAT filled
    // in reads the same as WORDS. Equal words give equal glyphs, which makes the corners of all
    // states comparable.
    constexpr char WORDS[] = "Make Dell?", FORMAT[] = "Make %s?";
    // In the rows that say so a name to banish is drawn (and taken away) with the text.
    const auto corner = [&](int state, int key, const char* text, int enoughLeft = 1, bool name = false) {
        const auto draw = [&](const char* shown) {
            SetText(key, shown);
            std::snprintf(ClanWebParams[0], sizeof ClanWebParams[0], "%s", name ? shown : "");
            ClanChipWindow.chosenMember = 1;
            ClanChipWindow.enoughLeft = enoughLeft;
            return ChiefScreen(state);
        };
        // The two screens differ only in the text, so the frame, buttons and other drawings cancel
        // out in the comparison.
        const std::vector<uint32_t> with = draw(text), without = draw("");
        // Starts past the right and bottom edges so that any differing pixel lowers it. If nothing
        // differs the result stays (800, 600), which the check on the plain notice looks for.
        int left = 800, top = 600;
        for (size_t i = 0; i < with.size(); ++i) {
            if (with[i] == without[i]) continue;
            // The buffer runs row by row, 800 pixels each: index 36200 is x 200, y 45. Left and
            // top are lowered separately, so they give the corner of the bounding box, which need
            // not be a drawn pixel.
            left = std::min(left, static_cast<int>(i % 800));
            top = std::min(top, static_cast<int>(i / 800));
        }
        return std::make_pair(left, top);
    };
    const auto plain = corner(1034, CLAN_TEXT_LEAVE_CLAN_NO_MONEY, WORDS);
    ASSERT_LT(plain.second, 600) << "the plain notice drew nothing";
    // dx and dy are offsets from the plain notice's corner: 30 is that many pixels lower, -20 that
    // many higher. The two rows for state 35 differ in enoughLeft, which decides whether the
    // ordinary question or the one for a clan left short is shown.
    const struct {
        int state, key;
        const char* text;
        int dx, dy, enoughLeft = 1;
        bool name = false;
    } cases[] = {
        {28, CLAN_TEXT_MSG15, WORDS, 0, 0},
        {1036, CLAN_TEXT_LEAVE_CLAN_CONFIRM, WORDS, 0, 30},
        {1037, CLAN_TEXT_LEAVE_CLAN_RE_CONFIRM, FORMAT, 0, 0},
        {1048, CLAN_TEXT_SUB_CHIP_APPOINT, FORMAT, 0, 30},
        {1049, CLAN_TEXT_SUB_CHIP_APPOINT_END, FORMAT, 0, 0},
        {1050, CLAN_TEXT_SUB_CHIP_RELEASE, FORMAT, 0, 30},
        {1051, CLAN_TEXT_SUB_CHIP_RELESE_END, FORMAT, 0, 0},
        {32, CLAN_TEXT_RE_MOVE_HEADER_MSG, WORDS, 0, -20},
        {39, CLAN_TEXT_REMOVE_SECOND_RESULT, WORDS, 0, 0},
        {35, CLAN_TEXT_REMOVE_SECOND, WORDS, 0, -20, 1, true},
        {35, CLAN_TEXT_REMOVE_SHORT_CLAN_WON_MSG, WORDS, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const auto at = corner(c.state, c.key, c.text, c.enoughLeft, c.name);
        EXPECT_EQ(at.first - plain.first, c.dx);
        EXPECT_EQ(at.second - plain.second, c.dy);
    }
}

// Only the sub-chief list marks the current sub-chief's name (in red); the new-chief list does not.
TEST_F(ClanScreensDrawTest, OnlyTheSubChiefListMarksTheSubChief) {
    FillMembers(3);
    std::snprintf(cldata.clanWon[1], sizeof cldata.clanWon[1], "Dell");
    // "Dell" is in the list and "Zed" is not, so the two screens differ exactly when the state
    // marks the sub-chief's name.
    const auto pixels = [&](int state, const char* subChief) {
        std::snprintf(cldata.subChip, sizeof cldata.subChip, "%s", subChief);
        return ChiefScreen(state);
    };
    const struct {
        int state;
        bool marked;
    } cases[] = {{1047, true}, {1033, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(pixels(c.state, "Dell") != pixels(c.state, "Zed"), c.marked);
    }
}

TEST_F(ClanScreensDrawTest, EveryChiefAndMemberScreenDrawsIntoTheBackBuffer) {
    // Nine names are one more than fit without a scroll bar, so the list screens are drawn with
    // the bar.
    FillMembers(9);
    std::snprintf(cldata.clanWon[1], sizeof cldata.clanWon[1], "Dell");
    std::snprintf(cldata.subChip, sizeof cldata.subChip, "Dell");
    std::snprintf(cldata.oldChipName, sizeof cldata.oldChipName, "Oldman");
    std::snprintf(cldata.oldSubChipName, sizeof cldata.oldSubChipName, "Esk");
    // Texts with %s are filled in by the windows while they run, so each gets as many places as it
    // has names: two for the removal notice, one for the others.
    SetText(CLAN_TEXT_MSG15, "Break up the clan?");
    SetText(CLAN_TEXT_FINISH_RELEASE_MSG, "The clan is no more.");
    SetText(CLAN_TEXT_RE_MOVE_HEADER_MSG, "Banished:");
    SetText(CLAN_TEXT_REMOVE_SECOND, "Banish these members?");
    SetText(CLAN_TEXT_REMOVE_SHORT_CLAN_WON_MSG, "Fewer than five stay. Banish?");
    SetText(CLAN_TEXT_REMOVE_SECOND_RESULT, "They are banished.");
    SetText(CLAN_TEXT_REMOVE_SHOWRT_CLAN_WON_RESULT_MSG, "Banished; the clan is short.");
    SetText(CLAN_TEXT_CLAN_USER_RELEASE, "Your clan was released.");
    SetText(CLAN_TEXT_LEAVE_CLAN_NO_MONEY, "Not enough gold.");
    SetText(CLAN_TEXT_LEAVE_CLAN_SUCCESS, "%s leads the clan now.");
    SetText(CLAN_TEXT_LEAVE_CLAN_CONFIRM, "Hand the clan over?");
    SetText(CLAN_TEXT_LEAVE_CLAN_RE_CONFIRM, "Hand it to %s?");
    SetText(CLAN_TEXT_LEAVE_CLAN_NO_LEVEL, "The level is too low.");
    SetText(CLAN_TEXT_NO_LEAVE_CLAN, "Register the clan first.");
    SetText(CLAN_TEXT_SUB_CHIP_APPOINT, "Make %s sub-chief?");
    SetText(CLAN_TEXT_SUB_CHIP_RELEASE, "Release %s?");
    SetText(CLAN_TEXT_NO_SUB_CHIP, "No sub-chief yet.");
    SetText(CLAN_TEXT_SECESSION, "Leave %s?");
    SetText(CLAN_TEXT_SECESSION_MSG, "Really leave?");
    SetText(CLAN_TEXT_CLAN_USER_REMOVE, "%s removed %s.");
    SetText(CLAN_TEXT_CLAN_USER_NO_MAKE_MSG, "%s is not registered.");
    SetText(CLAN_TEXT_CLAN_WON_6_DOWN, "Fewer than six members.");
    std::snprintf(ClanChipWindow.breakUpText, sizeof ClanChipWindow.breakUpText, "Really break up?");
    std::snprintf(ClanChipWindow.noticeText, sizeof ClanChipWindow.noticeText, "3 days left");
    ClanChipWindow.PrepareNotice(CLAN_TEXT_MSG6);
    ClanChipWindow.chosenMember = 1;
    memberMarks[0] = memberMarks[2] = 1;
    // The web answer names M1 and M3, the members at indexes 0 and 2.
    SplitClanWebParams("clwon1=M1&clwon2=M3");
    ClanChipWindow.enoughLeft = 1;
    game.dir().write("image/clanimage/help/help.msg",
                     "One\r\nTwo\r\nThree\r\nFour\r\nFive\r\nSix\r\nSeven\r\n"
                     "Eight\r\nNine\r\n");
    plat::ForgetPathCache();
    for (int state :
         {20,   27,   28,   30,   31,   32,   33,   34,   35,   37,   39,   70,   1024, 1033, 1034,
          1035, 1036, 1037, 1038, 1040, 1042, 1047, 1048, 1049, 1050, 1051, 1054, 1055, 1064}) {
        SCOPED_TRACE(state);
        // The path differs from the written file in its slashes and letter case, so the help
        // screen also depends on the lookup bridging both.
        if (state == 31) ReadClanTextLines("image\\clanImage\\Help\\Help.msg");
        // The choice is kept across the layout call, so every state is drawn with member 1 chosen
        // whatever the layout does to it.
        const int saved = ClanChipWindow.chosenMember;
        ClanChipWindow.SetMenuLayout(state);
        ClanChipWindow.chosenMember = saved;
        // The first and third names are marked only in the list of state 27; all other states are
        // drawn with these marks cleared.
        memberMarks[0] = memberMarks[2] = state == 27 ? 1 : 0;
        // More than 200 pixels must differ from the bare frame, so a screen that draws nothing, or
        // only a speck, fails.
        EXPECT_GT(Draw(ClanChipWindow, state, ("chief_" + std::to_string(state)).c_str()), 200);
    }
    // The member's.
    std::snprintf(ClanUserWindow.promptText, sizeof ClanUserWindow.promptText,
                  "Harbor Watch is complete, member");
    std::snprintf(ClanUserWindow.noticeText, sizeof ClanUserWindow.noticeText, "Harbor Watch: Corvin left");
    game.dir().write("image/clanimage/help/clanuser_help.msg", "One\r\nTwo\r\nThree\r\n");
    plat::ForgetPathCache();
    for (int state : {40, 42, 45, 46, 47, 48, 53, 73, 74, 1019, 1020, 1043, 1056, 1057}) {
        SCOPED_TRACE(state);
        if (state == 46) ReadClanTextLines("image\\clanImage\\Help\\clanuser_help.msg");
        // Written again just before its screen, so state 48 does not depend on what the states
        // drawn earlier left in the buffer.
        if (state == 48)
            std::snprintf(ClanUserWindow.noticeText, sizeof ClanUserWindow.noticeText,
                          "Harbor Watch: Corvin left");
        ClanUserWindow.SetMenuLayout(state);
        EXPECT_GT(Draw(ClanUserWindow, state, ("member_" + std::to_string(state)).c_str()), 200);
    }
}

} // namespace
