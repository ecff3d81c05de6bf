/*
 * Drives DrawHud, and for lost connections also DrawGuideMapHud, and checks which units get
 * labels, in what order and colour, and when speech, notices, shop signs, the party window and the
 * charge bar appear. The fixture saves the globals it touches, empties the unit table and makes
 * its own unit the player; tests then fill table slots through Unit. Results are read in three
 * ways: from LabelList and LabelCount, from a font that records its texts, or from the draw calls
 * recorded on a test device. Tests that need a device make their own and clear lpD3DDevice before
 * it is destroyed.
 */
#include "app/hud_overlay.h"
#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "clan/clan_services.h"
#include "net/server_links.h"
#include "screens/screen_input.h"
#include "screens/start_screens.h"
#include "effects/objects/effect_primitives.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_services.h"
#include "interface/party_window.h"
#include "platform/d3d9_fixture.h"
#include "platform/d3d9_record.h"
#include "../engine/image_files.h"
#include "support/recording_font.h"
#include "support/temp_dir.h"
#include "units/unit_bars.h"
#include "units/unit_services.h"
#include "world/world_services.h"
#include "win32.h"
#include "support/guards.h"
#include "units/unit_services.h"
#include "win32.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The unit table as a test found it, put back when the test ends.
class ScopedOtherUnits {
  public:
    // Whole units are copied out and later copied back into the same array, so the table never
    // moves and pointers to its slots keep their meaning.
    ScopedOtherUnits() : saved_(new smUNIT[OTHER_UNIT_MAX]) {
        std::copy(OtherUnits, OtherUnits + OTHER_UNIT_MAX, saved_.get());
    }
    ~ScopedOtherUnits() { std::copy(saved_.get(), saved_.get() + OTHER_UNIT_MAX, OtherUnits); }
    ScopedOtherUnits(const ScopedOtherUnits&) = delete;
    ScopedOtherUnits& operator=(const ScopedOtherUnits&) = delete;

  private:
    std::unique_ptr<smUNIT[]> saved_;
};

// The guards are members, so they take the old values before SetUp overwrites them and put them
// back after the test body. A test that changes a global not listed here needs a guard of its own.
class HudOverlayTest : public ::testing::Test {
  protected:
    // This clock drives GetTickCount, which times the disconnect. Speech and the refusal notice
    // run on GameClock, which the tests move by hand, so each test has to advance the right one of
    // the two.
    testing_support::ScopedManualClock clock_{100000};
    ScopedOtherUnits keepUnits_;
    testing_support::ScopedValue<int> keepWidth_{WinSizeX}, keepHeight_{WinSizeY};
    testing_support::ScopedValue<smUNIT*> keepHover_{lpHoverChar}, keepTarget_{lpTargetChar};
    testing_support::ScopedValue<DropItem*> keepHoverItem_{lpHoverItem};
    testing_support::ScopedBytes<decltype(cldata)> keepClan_{cldata};
    testing_support::ScopedValue<DWORD> keepClock_{GameClock};
    testing_support::ScopedValue<int> keepQuit_{QuitRequested}, keepReason_{DisconnectReason};
    testing_support::ScopedValue<DWORD> keepDisconnect_{DisconnectTime}, keepRefusal_{QuitRefusalTime};
    testing_support::ScopedValue<DWORD> keepWindowNotice_{WindowNoticeEndTime};
    testing_support::ScopedValue<int32_t> keepView_{SettingsWindow::Options[SET_VIEW_RANGE].applied};
    testing_support::ScopedBytes<decltype(LabelList)> keepLabels_{LabelList};
    testing_support::ScopedValue<int> keepLabelCount_{LabelCount};
    testing_support::ScopedBytes<POINT> keepAnchor_{HudAnchor};
    // The game start and the tests point these at the test's unit: after, they are what they were.
    testing_support::ScopedValue<smUNIT*> keepPlayerUnit{PlayerUnit};
    testing_support::ScopedValue<smUNITINFO*> keepPlayerInfo{PlayerInfo};
    smUNIT player{};

    void SetUp() override {
        WinSizeX = 800;
        WinSizeY = 600;
        // Real slots are used, so anything an earlier test left in the table would otherwise show
        // up in the label list.
        for (smUNIT& u : OtherUnits)
            u = smUNIT{};
        player = smUNIT{};
        strcpy(player.smCharInfo.szName, "Player");
        player.smCharInfo.kind = UNIT_KIND_PLAYER;
        PlayerUnit = &player;
        PlayerInfo = &player.smCharInfo;
        lpHoverChar = lpTargetChar = nullptr;
        lpHoverItem = nullptr;
        cldata = {};
        GameClock = 50000;
        QuitRequested = 0;
        // With no disconnect pending, drawing the HUD in an unrelated test cannot ask the client
        // to quit.
        DisconnectReason = 0;
        DisconnectTime = 0;
        QuitRefusalTime = 0;
        WindowNoticeEndTime = 0;
        // Option 0 gives the label range 0x30000, which the far depths in these tests are measured
        // from.
        SettingsWindow::Options[SET_VIEW_RANGE].applied = 0;
    }

    // Marks a table slot as a visible unit and returns it for further changes. It sets just these
    // fields and does not clear the slot, so a test that uses a slot twice must reset the others
    // itself. The name has to fit szName.
    smUNIT* Unit(int slot, const char* name, int kind, int depth) {
        smUNIT* u = &OtherUnits[slot];
        u->inUse = 1;
        u->onScreen = 1;
        strcpy(u->smCharInfo.szName, name);
        u->smCharInfo.kind = kind;
        u->screenDepth = depth;
        return u;
    }
    // Looks at the first LabelCount entries and no further, because entries past the count may be
    // left over from an earlier frame.
    bool Listed(const smUNIT* u) const {
        for (int i = 0; i < LabelCount; ++i)
            if (LabelList[i] == u) return true;
        return false;
    }
};

TEST_F(HudOverlayTest, LabelRangeFollowsTheViewOption) {
    // Options 1 and 2 double and quadruple the base range. Values outside 0 to 2, here 3 and -1,
    // fall back to the base and not to the nearest valid option.
    const struct {
        int option, range;
    } cases[] = {{0, 0x30000}, {1, 0x60000}, {2, 0xC0000}, {3, 0x30000}, {-1, 0x30000}};
    for (const auto& c : cases) {
        SettingsWindow::Options[SET_VIEW_RANGE].applied = c.option;
        EXPECT_EQ(GetLabelRange(), c.range) << c.option;
    }
}

TEST_F(HudOverlayTest, FarUnitsShowNoLabelUnlessHoveredSelectedInClanOrFlagged) {
    // Ten past the range of view option 0, so a unit at this depth needs some other reason to be
    // labelled.
    const int far = 0x30000 + 10;
    smUNIT* plain = Unit(0, "Far", UNIT_KIND_PLAYER, far);
    plain->labelFlags = UNIT_LABEL_F2; // a plain label flag counts only within range
    smUNIT* hovered = Unit(1, "Hovered", UNIT_KIND_MONSTER, far);
    smUNIT* selected = Unit(2, "Selected", UNIT_KIND_MONSTER, far);
    smUNIT* clanMate = Unit(3, "Mate", UNIT_KIND_PLAYER, far);
    smUNIT* flagged = Unit(4, "Flagged", UNIT_KIND_MONSTER, far);
    smUNIT* nearNpc = Unit(5, "Keeper", UNIT_KIND_NPC, 100);
    smUNIT* farNpc = Unit(6, "FarKeeper", UNIT_KIND_NPC, far);
    smUNIT* offScreen = Unit(7, "Hidden", UNIT_KIND_PLAYER, 10);
    offScreen->onScreen = 0;
    offScreen->labelFlags = UNIT_LABEL_F1;
    smUNIT* summon = Unit(8, "Wolf", UNIT_KIND_MONSTER, far); // a living summon at any distance
    summon->smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED;
    summon->smCharInfo.life = 1;
    smUNIT* deadSummon = Unit(9, "Gone", UNIT_KIND_MONSTER, far);
    deadSummon->smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED;
    deadSummon->smCharInfo.life = 0;
    smUNIT* framed = Unit(10, "Framed", UNIT_KIND_PLAYER, far); // F4 counts only in balloon mode
    framed->labelFlags = UNIT_LABEL_F4;
    lpHoverChar = hovered;
    lpTargetChar = selected;
    // The clan mate is recognised by having the same number in clanCode as the player's own clan
    // has in markNum.
    cldata.markNum = 77;
    clanMate->smCharInfo.clanCode = 77;
    flagged->labelFlags = UNIT_LABEL_F1;
    // The current mode is captured by value here, before the next line changes it, and is put back
    // even if an assertion ends the test early.
    testing_support::OnExit keepBoxMode{[mode = GetBalloonBoxMode()] { SetBalloonBoxMode(mode); }};
    SetBalloonBoxMode(0);
    DrawHud();
    EXPECT_FALSE(Listed(plain));
    EXPECT_TRUE(Listed(hovered));
    EXPECT_TRUE(Listed(selected));
    EXPECT_TRUE(Listed(clanMate));
    EXPECT_TRUE(Listed(flagged));
    EXPECT_TRUE(Listed(nearNpc));
    EXPECT_FALSE(Listed(farNpc));
    EXPECT_FALSE(Listed(offScreen));
    EXPECT_TRUE(Listed(summon));
    EXPECT_FALSE(Listed(deadSummon));
    EXPECT_FALSE(Listed(framed));
    // The units are unchanged and just the mode differs, so the F4 flag alone now brings the
    // framed unit into the list.
    SetBalloonBoxMode(1);
    DrawHud();
    EXPECT_TRUE(Listed(framed));
}

// The colour of a unit's label by what it is and how the player points at it, and a summon of
// another player named with its summoner.
TEST_F(HudOverlayTest, LabelColoursFollowTheUnitsKindAndFocus) {
    testing_support::TextRecordingFont font;
    testing_support::ScopedValue<ID3DXFont*> keepFont{TextFont, &font};
    // The texts are given as COLORREF values; the font receives them as opaque ARGB.
    auto drawn = [](DWORD c) -> D3DCOLOR {
        // A COLORREF has red in its low byte and Direct3D has it above green and blue: 0xD2D2FF is
        // red FF, green D2, blue D2 and becomes 0xFFFFD2D2.
        return D3DCOLOR_ARGB(255, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    };
    enum Focus { SELECTED, HOVERED };
    // Server id 7 is the player's own and 55 belongs to the unit named Owner, so the two selected
    // summon rows differ just in whose summon it is. Only the foreign one gets a second line. A
    // hovered summon or character turns white, but a hovered monster has a colour of its own.
    struct Case {
        const char* what;
        int kind, subtype, summoner;
        Focus focus;
        DWORD colour;
        const char* second; // the second line of a name plate, or null
    } cases[] = {
        {"monster", UNIT_KIND_MONSTER, 0, 0, SELECTED, 0xD2D2FF, nullptr},
        {"npc", UNIT_KIND_NPC, 0, 0, SELECTED, 0xFFB4B4, nullptr},
        {"character", UNIT_KIND_PLAYER, 0, 0, SELECTED, 0xC8FFFF, nullptr},
        {"own summon", UNIT_KIND_MONSTER, UNIT_SUBTYPE_SUMMONED, 7, SELECTED, 0xA0FFDC, nullptr},
        {"another's summon", UNIT_KIND_MONSTER, UNIT_SUBTYPE_SUMMONED, 55, SELECTED, 0xA0FFDC, "(Owner)"},
        {"hovered monster", UNIT_KIND_MONSTER, 0, 0, HOVERED, 0xC8E6FF, nullptr},
        {"hovered character", UNIT_KIND_PLAYER, 0, 0, HOVERED, 0xFFFFFF, nullptr},
        {"hovered summon", UNIT_KIND_MONSTER, UNIT_SUBTYPE_SUMMONED, 7, HOVERED, 0xFFFFFF, nullptr},
    };
    player.serverId = 7;
    // Standing beyond the label range, the summoner gets no label himself, so his name in the
    // second line has to come from looking up server id 55 in the unit table.
    smUNIT* owner = Unit(1, "Owner", UNIT_KIND_PLAYER, 0x30000 + 10);
    owner->serverId = 55;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* unit = Unit(0, "Labelled", c.kind, 100);
        // Slot 0 is used again in each pass, so the subtype and the summoner are written every
        // time, even when they are 0.
        unit->smCharInfo.unitSubtype = c.subtype;
        unit->smCharInfo.life = 10;
        unit->summonerId = c.summoner;
        // Screen coordinates well inside the 800 x 600 window, so the label is not placed at an
        // edge.
        unit->screenX = 400;
        unit->screenRect[1] = 300;
        // One pointer is set and the other cleared, so the colour can be traced to hovering or to
        // selection and not to both.
        lpHoverChar = c.focus == HOVERED ? unit : nullptr;
        lpTargetChar = c.focus == SELECTED ? unit : nullptr;
        // Rows from the case before would otherwise still be found by the search below.
        font.rows.clear();
        DrawHud();
        const testing_support::TextRecordingFont::Row* name = nullptr;
        const testing_support::TextRecordingFont::Row* second = nullptr;
        for (const testing_support::TextRecordingFont::Row& r : font.rows) {
            // If a text is drawn more than once, the last row is kept, which is the one lying on
            // top.
            if (r.text.find("Labelled") != std::string::npos) name = &r;
            if (c.second && r.text.find(c.second) != std::string::npos) second = &r;
        }
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->colour, drawn(c.colour)) << std::hex << name->colour;
        if (c.second) {
            ASSERT_NE(second, nullptr);
            // The summoner's line has the colour of a character's name and not that of the summon
            // above it.
            EXPECT_EQ(second->colour, drawn(0xC8FFFF)) << std::hex << second->colour;
        }
    }
}

// An open personal shop's sign stands over its owner for everyone near, unpointed at, and over
// the own player; it goes when the shop closes.
TEST_F(HudOverlayTest, AnOpenShopsSignIsDrawnOverItsOwnerWithinRange) {
    testing_support::TextRecordingFont font;
    testing_support::ScopedValue<ID3DXFont*> keepFont{TextFont, &font};
    struct Case {
        const char* what;
        bool own;     // the own player's shop rather than another's
        int depth;    // the owner's screen depth
        // Zero means that the shop is closed.
        int32_t hash; // the shop title hash the owner's stream (or the own opening) set
        bool hovered;
        bool shown;
    } cases[] = {
        {"another player's open shop", false, 100, 4242, false, true},
        {"the own open shop", true, 100, 4242, false, true},
        {"another player's shop beyond the label range", false, 0x30000 + 10, 4242, false, false},
        {"another player's closed shop", false, 100, 0, false, false},
        {"a closed shop's owner pointed at", false, 100, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the shop hash and sign of the previous case, and leaves the table empty when the
        // own player is the owner.
        OtherUnits[0] = smUNIT{};
        smUNIT* owner = c.own ? &player : Unit(0, "Tamsin", UNIT_KIND_PLAYER, c.depth);
        if (c.own) {
            // The own player is not in the unit table, so Unit cannot set him up and the same
            // fields are filled by hand.
            player.inUse = player.onScreen = 1;
            player.screenDepth = c.depth;
        } else {
            // Closes the shop that the own-player case opened; its sign would otherwise still be
            // drawn and be taken for the other owner's.
            player.shopTitleHash = 0;
            player.shopSignText[0] = 0;
        }
        owner->screenX = 400;
        owner->screenRect[1] = 300;
        owner->shopTitleHash = c.hash;
        // The text is filled in for closed shops as well, so that the hash alone decides whether
        // the sign is drawn.
        std::snprintf(owner->shopSignText, sizeof owner->shopSignText, "%s: Runes cheap",
                      owner->smCharInfo.szName);
        lpHoverChar = c.hovered ? owner : nullptr;
        font.rows.clear();
        DrawHud();
        bool drawn = false;
        for (const testing_support::TextRecordingFont::Row& r : font.rows)
            drawn = drawn || r.text.find("Runes cheap") != std::string::npos;
        // Pointing at the owner of a closed shop still lists him for his name, but the sign stays
        // away.
        EXPECT_EQ(Listed(owner), c.shown || c.hovered);
        EXPECT_EQ(drawn, c.shown);
    }
}

TEST_F(HudOverlayTest, SpeechIsClearedOnTheFirstFrameAfterItsExpiry) {
    smUNIT* talker = Unit(0, "Talker", UNIT_KIND_PLAYER, 100);
    strcpy(talker->speechText, "hello");
    // The end time itself still counts as speaking: at 50000 the text stays, and at 50001 DrawHud
    // empties it. A plain player gets no label without speech, so leaving the list follows from
    // the same step.
    talker->speechEndTime = GameClock;
    DrawHud();
    EXPECT_STREQ(talker->speechText, "hello");
    EXPECT_TRUE(Listed(talker));
    GameClock += 1;
    DrawHud();
    EXPECT_STREQ(talker->speechText, "");
    EXPECT_FALSE(Listed(talker));
}

// Labels are drawn in list order, so nearer ones cover farther ones: depths 9000, 5000, 100. The
// hovered unit goes last although, at 20000, it is the farthest of the four. All are NPCs within
// range and so need no flag to be listed.
TEST_F(HudOverlayTest, FartherLabelsComeFirstAndTheHoveredUnitLast) {
    smUNIT* nearUnit = Unit(0, "Near", UNIT_KIND_NPC, 100);
    smUNIT* farUnit = Unit(1, "Far", UNIT_KIND_NPC, 9000);
    smUNIT* hovered = Unit(2, "Hover", UNIT_KIND_NPC, 20000);
    smUNIT* middle = Unit(3, "Middle", UNIT_KIND_NPC, 5000);
    lpHoverChar = hovered;
    DrawHud();
    ASSERT_EQ(LabelCount, 4);
    EXPECT_EQ(LabelList[0], farUnit);
    EXPECT_EQ(LabelList[1], middle);
    EXPECT_EQ(LabelList[2], nearUnit);
    EXPECT_EQ(LabelList[3], hovered);
}

TEST_F(HudOverlayTest, AtMost1024UnitsAreLabelled) {
    for (int i = 0; i < OTHER_UNIT_MAX; ++i)
        Unit(i, "N", UNIT_KIND_NPC, 100 + i);
    // Speech would normally put the player in the list. It is full of table units by the time his
    // turn comes, so he is left out and nothing is written past its end.
    strcpy(player.speechText, "me too");
    player.speechEndTime = GameClock + 1000;
    DrawHud();
    EXPECT_EQ(LabelCount, LABEL_LIST_MAX);
    EXPECT_FALSE(Listed(&player));
}

// The limit is exclusive: 5000 ms after the notice the client still runs, and at 5001 it asks to
// quit. The guide map has its own draw function, so it is put through the same steps.
TEST_F(HudOverlayTest, ALostConnectionEndsTheClientFiveSecondsAfterItsNotice) {
    for (int guideMap = 0; guideMap < 2; ++guideMap) {
        // The first pass ends with the quit flag set and the clock moved on, so the flag and the
        // disconnect time are both set afresh.
        QuitRequested = 0;
        DisconnectReason = 4;
        DisconnectTime = GetTickCount();
        plat::ClockAdvance(5000);
        guideMap ? DrawGuideMapHud() : DrawHud();
        EXPECT_EQ(QuitRequested, 0) << guideMap;
        plat::ClockAdvance(1);
        guideMap ? DrawGuideMapHud() : DrawHud();
        EXPECT_EQ(QuitRequested, 1) << guideMap;
    }
}

// Here the limit is inclusive, unlike that of a lost connection: set at 50000, the notice is still
// held at 54999 and dropped at 55000. The refusal time goes back to 0 and the client does not
// quit.
TEST_F(HudOverlayTest, TheFightRefusalNoticeIsDroppedAfterFiveSeconds) {
    QuitRefusalTime = GameClock;
    GameClock += 4999;
    DrawHud();
    EXPECT_NE(QuitRefusalTime, 0u);
    GameClock += 1;
    DrawHud();
    EXPECT_EQ(QuitRefusalTime, 0u);
    EXPECT_EQ(QuitRequested, 0);
}

} // namespace

// The screen effect that the interface's windows start falls over the interface: it is drawn
// after the interface, in the interface's 800 x 600 place at the bottom right of the screen.
TEST_F(HudOverlayTest, TheScreenEffectFallsOverTheInterface) {
    testing_support::ScopedDeviceGlobals deviceGlobals;
    testing_support::ScopedGameDir game;
    testing_support::ScopedValue<int32_t> quality{SettingsWindow::Options[SET_TEXTURE_QUALITY].applied, 1};
    // The test gives ImageMaterials a set of its own, and the next guard takes its array from that
    // set, so the two must stay in this order.
    testing_support::ScopedValue<smMTRL_SET*> images{ImageMaterials, new smMTRL_SET(16)};
    testing_support::ScopedValue<smMTRL*> imageArray{ImageMaterialArray, ImageMaterials->materials};
    // Declared after the two material guards, so it runs before them and deletes the test's set
    // while ImageMaterials still points at it, not the one they restore.
    testing_support::OnExit release{[] {
        ScreenEffect.ResetPrimitive();
        delete ImageMaterials;
    }};
    testing_support::ScopedValue<int> width{WinSizeX, 1024};
    testing_support::ScopedValue<int> height{WinSizeY, 768};
    d3d9test::TestDevice device(1024, 768);
    lpD3DDevice = device.dev;
    // The description below names flame.bmp with a count of 1, and the numbered frame file behind
    // that name is flame1.bmp.
    game.dir().write("effect/etc/flame/flame1.bmp",
                     image_files::Bmp(4, 4, [](int, int) { return 0xFF8000u; }));
    game.dir().write("effect/etc/flame.ini",
                     "[IMAGE]\nName=Effect\\Etc\\Flame\\flame.bmp\nCount=1\n"
                     "[ANIMATION]\nDataFile=Flame.ini\nImageNum=0\nDelay=1\nBlendValue=255\n");
    ScreenEffect.ResetPrimitive();
    ScreenEffect.store.AddImageSet("Effect\\Etc\\Flame.ini");
    ScreenEffect.store.AddAnimation("Effect\\Etc\\Flame.ini");
    LoadPendingTextures();
    ScreenEffect.Start(0, 350);

    plat::D3D9SetRecording(device.dev, true);
    DrawHud();
    const auto& records = plat::D3D9Records(device.dev);
    int found = -1;
    for (size_t i = 0; i < records.size(); ++i) {
        float x, y;
        // The vertex data is a plain byte buffer whose first two floats are the x and y of the
        // first corner, hence the copies.
        std::memcpy(&x, records[i].vertices.data(), 4);
        std::memcpy(&y, records[i].vertices.data() + 4, 4);
        // On 1024 x 768 the 800 x 600 interface is moved by 1024 - 800 = 224 and 768 - 600 = 168,
        // so an effect started at (0, 350) must be drawn at (224, 518). Two triangles make up its
        // quad.
        if (records[i].primitiveCount == 2 && x == 224.0f && y == 350.0f + 168.0f) found = int(i);
    }
    ASSERT_GE(found, 0) << "the strip at the interface's place";
    plat::D3D9SetRecording(device.dev, false);
    // The local device is destroyed before the guards declared above it have run, so the global is
    // cleared first and cannot lead them to a device that is gone.
    lpD3DDevice = nullptr;
}

// The party window is drawn at the interface's place (moved by the window's growth past 800 x 600)
// beside the small portrait, and not at all beside the large one.
TEST_F(HudOverlayTest, ThePartyWindowIsDrawnBesideTheSmallPortraitOnly) {
    testing_support::ScopedDeviceGlobals deviceGlobals;
    testing_support::ScopedValue<int> width{WinSizeX, 1024}, height{WinSizeY, 768};
    testing_support::ScopedValue<int> slide{PartyWindow::slideState}, tab{PartyWindow::tab};
    testing_support::ScopedBytes<sPARTY_PANEL> panel{PartyPanel};
    testing_support::ScopedBytes<sPARTY_IMAGES> partyImages{PartyImages};
    testing_support::ScopedBytes<sPARTY_TAB_PAGE> page{PartyTabPage};
    testing_support::ScopedBytes<sPORTRAIT_STATE> portrait{PortraitState};
    testing_support::ScopedValue<int> mouseX{MousePosX}, mouseY{MousePosY};
    testing_support::ScopedValue<int32_t> offsetFlags{DrawOffsetFlags};
    d3d9test::TestDevice device(1024, 768);
    lpD3DDevice = device.dev;
    // Closing and reopening the list starts the test with no textures registered by others, and
    // the exit handler does the same for the tests that follow.
    CloseTextureList();
    InitTextureList();
    CreateImageMaterials();
    // Declared after the device, so it runs first and frees the images while the device they
    // belong to still exists.
    testing_support::OnExit release{[] {
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        lpD3DDevice = nullptr;
    }};
    PartyWindow::Init();
    // Slide state and tab are set after Init, so that whatever it puts there does not decide
    // whether the window is shown.
    PartyWindow::slideState = PARTY_SLIDE_SHOWN;
    PartyWindow::tab = 2;
    PartyPanel.tabX = 539;
    MousePosX = MousePosY = 0;

    // Whether the panel's back (a 256-pixel square) is drawn where the interface layout puts it.
    auto panelDrawn = [&] {
        plat::D3D9SetRecording(device.dev, true);
        DrawHud();
        bool found = false;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev)) {
            // The check reads four corners, so a draw with fewer vertices is passed over and never
            // read past its end.
            if (r.vertices.size() < 4 * sizeof(d3d9test::Vertex)) continue;
            d3d9test::Vertex v[4];
            std::memcpy(v, r.vertices.data(), sizeof v);
            // Corner 0 is the top left and corner 3 the bottom right. Adding a half before the cut
            // to an integer rounds, so a corner at 762.5 counts as 763, which is the panel's 539
            // plus the 224 the screen is wider.
            found |= int(v[0].x + 0.5f) == 539 + 224 && int(v[0].y + 0.5f) == PARTY_TAB_Y + 168 &&
                     int(v[3].x - v[0].x + 0.5f) == 256 && int(v[3].y - v[0].y + 0.5f) == 256;
        }
        plat::D3D9SetRecording(device.dev, false);
        return found;
    };
    PortraitState.mode = 0;
    EXPECT_TRUE(panelDrawn());
    EXPECT_EQ(MousePosX, 0); // the pointer is back in screen terms after the window's draw
    EXPECT_EQ(DrawOffsetFlags, 0);
    // Only the portrait mode changes between the two draws, so the missing panel can have no other
    // cause.
    PortraitState.mode = 1;
    EXPECT_FALSE(panelDrawn());
}

// The charge bar of an Archer's or a Pikeman's charging skill (event 75) shows over the player while
// the frame is inside the charge interval, at whatever level the skill was cast.
TEST_F(HudOverlayTest, TheChargeBarShowsWhileAChargingSkillOfAnyLevelCharges) {
    testing_support::ScopedDeviceGlobals deviceGlobals;
    testing_support::ScopedValue<smMTRL_SET*> images{ImageMaterials, new smMTRL_SET(16)};
    testing_support::ScopedValue<smMTRL*> imageArray{ImageMaterialArray, ImageMaterials->materials};
    // Runs before the guards above restore the old pointer, so the set deleted is the one made for
    // this test.
    testing_support::OnExit release{[] { delete ImageMaterials; }};
    testing_support::ScopedValue<int> frameImage{LifeBarFrameImage};
    testing_support::ScopedValue<int> fillImage{LifeBarFillImage};
    ASSERT_TRUE(LoadLifeBarImages());
    d3d9test::TestDevice device(800, 600);
    lpD3DDevice = device.dev;
    player.screenX = 400;
    player.screenRect[1] = 300;
    player.chargeStart = 400;
    player.chargeEnd = 800;
    // The event sits in the low byte and the level above it: 75 | 4 << 8 is 0x44B, or 1099, so
    // comparing the whole word with 75 would find level 0 alone. The interval is open at its end:
    // with chargeEnd at 800, frame 799 shows the bar and 800 does not. Event 74 and class 1 show
    // none.
    const struct {
        int classCode, event, frame;
        bool bar;
    } cases[] = {
        {3, 75 | 4 << 8, 500, true},  {4, 75, 500, true},           {4, 75 | 10 << 8, 799, true},
        {3, 74 | 4 << 8, 500, false}, {1, 75 | 4 << 8, 500, false}, {3, 75 | 4 << 8, 800, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classCode << " event word " << std::hex << c.event);
        player.smCharInfo.classCode = c.classCode;
        player.motionEvent = c.event;
        player.frame = c.frame;
        plat::D3D9SetRecording(device.dev, true);
        DrawHud();
        bool filled = false; // the bar's plain fill colour
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev)) {
            uint32_t diffuse = 0;
            // The position takes four floats, 16 bytes, and the diffuse colour follows it. A
            // record must therefore have at least 20 bytes before the colour can be read.
            if (r.vertices.size() >= 20) std::memcpy(&diffuse, r.vertices.data() + 16, 4);
            filled = filled || diffuse == 0xFFA0A0FFu;
        }
        plat::D3D9SetRecording(device.dev, false);
        EXPECT_EQ(filled, c.bar);
    }
    lpD3DDevice = nullptr;
}
