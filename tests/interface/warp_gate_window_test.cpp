// The warp-gate map: the destinations a warp item offers, the hover with its description and
// rings, the clicks that refuse or ask the confirm box, and the confirm box's fee and travel.
#include "box_fixture.h"

#include "../engine/image_files.h"
#include "../platform/d3d9_fixture.h"

#include "interface/warp_gate_window.h"
#include "gamedata/clan_code.h"
#include "world/field_record.h"
#include "world/world_services.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include <memory>

namespace interface_test {
namespace {

// Checks the warp-gate map from opening to travel. Open reads the bag and the castle's owner to
// set what is offered, Main follows the pointer and runs the rings, and a click on an offered
// marker either opens a refusal message or closes the map and asks confirm box 10. The Yes of that
// box checks the gold again, takes the fee with its tax and starts the travel. WarpGateState
// carries the choice between these steps, so Open comes before a hover or a click. A second
// fixture draws the same map on a test device and reads pixels back.
constexpr int CORNER_X = 472, CORNER_Y = 120;
// The markers' places on the map, as the window draws them.
constexpr int MarkerX[9] = {96, 64, 88, 67, 78, 150, 158, 155, 140};
constexpr int MarkerY[9] = {199, 21, 84, 177, 116, 165, 137, 65, 225};
// The castle gate is not one of the nine numbered markers and is offered apart from their count.
constexpr int CASTLE_X = 69, CASTLE_Y = 207;

// Gives the player a unit of its own and empties what the window reads: both bag pages, the castle
// and the gate state. Level 0, a million gold and no field are the starting values, which a test
// changes through the helpers.
class WarpGateTest : public BoxFixture {
  protected:
    std::unique_ptr<smUNIT> unit = std::make_unique<smUNIT>();
    sFIELD field{};

    void SetUp() override {
        BoxFixture::SetUp();
        saved.Keep(WarpGateState);
        saved.Keep(InventoryWindow::page1);
        saved.Keep(InventoryWindow::page2);
        saved.Keep(SiegeWindow::castle);
        saved.Keep(PlayStagePair);
        WarpGateState = sWARP_GATE_STATE{};
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(InventoryWindow::page2, 0, sizeof InventoryWindow::page2);
        SiegeWindow::castle = {};
        WarpGateWindowOpen = 0;
        PlayerUnit = unit.get();
        PlayerInfo = &unit->smCharInfo;
        Standing(0, 1000000);
        StandIn(-1);
        pointer.SetStep(
            testing_support::InterfaceStep{"MessageBoxWindow", "HelpBoxWindow", "WarpGateWindow"});
    }
    void Standing(int level, int gold) {
        unit->smCharInfo.level = level;
        unit->smCharInfo.money = gold;
    }
    // A negative number means no field at all: the stage slot's pointer is null. Other numbers are
    // written to the fixture's one field object.
    void StandIn(int fieldNumber) {
        field.FieldNumber = fieldNumber;
        PlayStagePair.field[0] = fieldNumber < 0 ? nullptr : &field;
        unit->stageSlot = 0;
    }
    // Fills itemCode and not info.code; Open finds a warp item by this field together with inUse.
    static void Carry(sITEM* page, int slot, uint32_t code) {
        page[slot].itemCode = code;
        page[slot].inUse = 1;
    }
    void ClickAt(int x, int y) { pointer.Click(x, y); }
    void ClickDestination(int i) { ClickAt(CORNER_X + MarkerX[i] + 8, CORNER_Y + MarkerY[i] + 8); }
};

// Page 1 is read before page 2 and a later warp item replaces an earlier one, so 0x08030600 in
// page 1 and 0x08030300 in page 2 give the 6 of the second. The castle gate needs a clan whose
// normalised code equals the owner, and code 0 does not match owner 0.
TEST_F(WarpGateTest, TheLastWarpItemInTheBagSetsTheOfferAndTheCastleGoesToItsClan) {
    struct {
        const char* what;
        uint32_t page1Code, page2Code;
        int clan, owner;
        int count, castle;
    } const cases[] = {
        {"no item: the two free gates", 0, 0, 0, 0, 2, 0},
        {"the first item: four", 0x08030100, 0, 0, 0, 4, 0},
        {"the last item in bag order wins", 0x08030600, 0x08030300, 0, 0, 6, 0},
        {"another item changes nothing", 0x08030700, 0, 0, 0, 2, 0},
        {"the owning clan sees the castle", 0, 0, 123456789, NormalizeClanCode(123456789), 2, 1},
        {"another clan does not", 0, 0, 555, 777, 2, 0},
        {"no clan never matches an unowned castle", 0, 0, 0, 0, 2, 0},
    };
    for (const auto& c : cases) {
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(InventoryWindow::page2, 0, sizeof InventoryWindow::page2);
        if (c.page1Code) Carry(InventoryWindow::page1, 3, c.page1Code);
        if (c.page2Code) Carry(InventoryWindow::page2, 9, c.page2Code);
        unit->smCharInfo.clanCode = c.clan;
        SiegeWindow::castle.ownerClan = c.owner;
        EXPECT_EQ(WarpGateWindow::Open(), 1);
        EXPECT_EQ(WarpGateWindowOpen, 1) << c.what;
        EXPECT_EQ(WarpGateState.count, c.count) << c.what;
        EXPECT_EQ(WarpGateState.castleCount, c.castle) << c.what;
    }
    // An item lying unused in a slot is not carried.
    std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
    InventoryWindow::page1[0].itemCode = 0x08030600;
    WarpGateWindow::Open();
    EXPECT_EQ(WarpGateState.count, 2);
}

// Marker 1 becomes SelectedWarpGate 2, since 0 is kept for the default description. Entering the
// marker also starts three rings.
TEST_F(WarpGateTest, HoveringAMarkerShowsItsDescriptionAndRingsAndOnlyOfferedMarkersReact) {
    WarpGateWindow::Open(); // two destinations
    MouseAt(CORNER_X + MarkerX[1] + 8, CORNER_Y + MarkerY[1] + 8);
    WarpGateWindow::Main();
    EXPECT_EQ(WarpGateState.hovered, 1);
    EXPECT_EQ(SelectedWarpGate, 2);
    EXPECT_EQ(HelpBoxWindow::FirstOpenType(), HELP_BOX_WARP_GATE);
    EXPECT_EQ(WarpGateState.ringsRunning, 1);
    int used = 0;
    for (const sWARP_GATE_RING& r : WarpGateState.rings)
        used += r.used;
    EXPECT_EQ(used, 3);

    // The hot area is five pixels around the marker, edges excluded.
    struct {
        // Offsets count from the marker's corner. With 16 pixels of marker and 5 around it, -4 and
        // 20 react while -5 and 21 do not.
        int dx, dy;
        int hovered;
    } const edges[] = {{-4, 0, 1}, {-5, 0, -1}, {20, 20, 1}, {21, 0, -1}, {0, -5, -1}};
    for (const auto& e : edges) {
        MouseAt(CORNER_X + MarkerX[1] + e.dx, CORNER_Y + MarkerY[1] + e.dy);
        WarpGateWindow::Main();
        EXPECT_EQ(WarpGateState.hovered, e.hovered) << e.dx << "," << e.dy;
    }
    MouseAt(CORNER_X + MarkerX[5] + 8, CORNER_Y + MarkerY[5] + 8);
    WarpGateWindow::Main();
    EXPECT_EQ(WarpGateState.hovered, -1) << "destination 5 is not offered without an item";
    EXPECT_EQ(SelectedWarpGate, 0) << "the default description";

    // The rings grow and fade, and end after their lifetime; the run ends after 40 steps.
    for (int i = 0; i < 40; ++i)
        WarpGateWindow::Main();
    for (const sWARP_GATE_RING& r : WarpGateState.rings)
        EXPECT_EQ(r.used, 0);
    EXPECT_EQ(WarpGateState.ringsRunning, 0);
}

// The click checks level and gold before it asks. Item 0x08030300 charges 500, so 499 gold opens
// message 3; gate 6 wants level 55, so 54 opens message 20. The fee goes by the item carried and
// not by the gate, except that gates 0 and 1 are free and that standing in the gate's own field, 6
// for gate 4, drops it to 0.
TEST_F(WarpGateTest, ClicksRefuseOrAskTheConfirmBoxWithTheRightFee) {
    struct {
        const char* what;
        uint32_t item; // 0 none
        int level, gold, standIn, destination;
        int message; // -1 none
        bool asked;  // the confirm box opened
        int fee;     // what the Yes will take
    } const cases[] = {
        {"without an item Zorodive is free", 0, 1, 0, -1, 0, -1, true, 0},
        {"without an item Pillai is free", 0, 1, 0, -1, 1, -1, true, 0},
        {"with an item the first two stay free", 0x08030300, 1, 0, -1, 1, -1, true, 0},
        {"a far gate costs the item's fee", 0x08030300, 60, 100000, -1, 4, -1, true, 500},
        {"the fee by the count, not the gate", 0x08030600, 60, 100000, -1, 5, -1, true, 4000},
        {"standing in its field it is free", 0x08030300, 60, 0, 6, 4, -1, true, 0},
        {"gold short of the fee", 0x08030300, 60, 499, -1, 4, 3, false, 0},
        {"below the gate's level", 0x08030400, 54, 100000, -1, 6, 20, false, 0},
        {"at the gate's level", 0x08030400, 55, 100000, -1, 6, -1, true, 1000},
    };
    for (const auto& c : cases) {
        ResetMessageBoxTables();
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        if (c.item) Carry(InventoryWindow::page1, 0, c.item);
        Standing(c.level, c.gold);
        StandIn(c.standIn);
        WarpGateWindow::Open();
        ClickDestination(c.destination);
        const bool asked = ConfirmBoxes[10].open != 0;
        EXPECT_EQ(asked, c.asked) << c.what;
        // Asking closes the map, while a refusal leaves it open for another choice.
        EXPECT_EQ(WarpGateWindowOpen, asked ? 0 : 1) << c.what;
        if (c.message >= 0) {
            EXPECT_EQ(MessageRows[c.message].open, 1) << c.what;
        }
        if (asked) {
            EXPECT_EQ(WarpGateState.chosen, c.destination) << c.what;
            EXPECT_EQ(WarpGateWindow::ChosenField(), WarpGateDestinationField(c.destination)) << c.what;
            EXPECT_EQ(WarpGateWindow::ChosenFee(), c.fee) << c.what;
        }
    }
}

// The button leaves the last gate at -1, the same value as a Yes without enough gold.
TEST_F(WarpGateTest, TheCloseButtonCancelsTheGateUse) {
    WarpGateWindow::Open();
    ClickAt(CORNER_X + 184 + 10, CORNER_Y + 218 + 10);
    EXPECT_EQ(WarpGateWindowOpen, 0);
    EXPECT_EQ(WarpLog.lastGate, -1);
    EXPECT_EQ(ConfirmBoxes[10].open, 0);
    // A closed window takes no click.
    ClickDestination(0);
    EXPECT_EQ(ConfirmBoxes[10].open, 0);
}

// With 0x08030100 carried the fee is 100. A numbered gate becomes free in its own field, but the
// castle gate keeps its fee there and skips just the gold check, so a player with 0 gold is still
// asked.
TEST_F(WarpGateTest, TheCastleGateHasItsFeeAndSkipsTheGoldCheckInTheCastleField) {
    unit->smCharInfo.clanCode = 42;
    SiegeWindow::castle.ownerClan = NormalizeClanCode(42);
    Carry(InventoryWindow::page1, 0, 0x08030100);
    struct {
        int standIn, gold;
        bool asked;
        int fee;
    } const cases[] = {
        {-1, 100000, true, 100},
        {-1, 50, false, 0},
        // In the castle's field the gold is not checked, but the gate still has its fee.
        {WARP_GATE_CASTLE_FIELD, 0, true, 100},
        {WARP_GATE_CASTLE_FIELD, 100000, true, 100},
    };
    for (const auto& c : cases) {
        ResetMessageBoxTables();
        Standing(10, c.gold);
        StandIn(c.standIn);
        WarpGateWindow::Open();
        ClickAt(CORNER_X + CASTLE_X + 8, CORNER_Y + CASTLE_Y + 8);
        EXPECT_EQ(ConfirmBoxes[10].open != 0, c.asked) << c.standIn << " " << c.gold;
        if (!c.asked) continue;
        EXPECT_EQ(WarpGateWindow::ChosenField(), WARP_GATE_CASTLE_FIELD);
        EXPECT_EQ(WarpGateWindow::ChosenFee(), c.fee);
    }
}

// Gold is checked at the click and again at the Yes. A fee of 500 with 10% tax costs 550, so 10000
// gold leaves 9450, and 549 is refused at the click although it covers the bare fee.
TEST_F(WarpGateTest, TheConfirmBoxPaysTheFeeWithTaxAndTravelsOrCancelsWhenTheGoldIsGone) {
    CastleTax::percent = 10;
    Carry(InventoryWindow::page1, 0, 0x08030300);
    Standing(60, 10000);
    WarpGateWindow::Open();
    ClickDestination(4);
    ASSERT_EQ(ConfirmBoxes[10].open, 1);
    MessageBoxWindow::OnConfirmYes(10);
    EXPECT_EQ(unit->smCharInfo.money, 10000 - 550) << "500 gold and its 10% tax";
    EXPECT_EQ(LastBoxAnswer.code, MSG_SERVICE_PAYMENT);
    EXPECT_EQ(LastBoxAnswer.values[0], ShopWindow::PriceWithTax(500));
    EXPECT_EQ(LastBoxAnswer.values[1], 2);
    EXPECT_EQ(WarpLog.lastGate, 6) << "the travel goes to the gate's field";

    // The tax counts when the click checks the gold.
    ResetMessageBoxTables();
    unit->smCharInfo.money = 549;
    WarpGateWindow::Open();
    ClickDestination(4);
    EXPECT_EQ(ConfirmBoxes[10].open, 0);
    EXPECT_EQ(MessageRows[3].open, 1);
    unit->smCharInfo.money = 10000 - 550;

    // The gold spent elsewhere while the box was up: no travel, nothing taken.
    ResetMessageBoxTables();
    WarpGateWindow::Open();
    ClickDestination(4);
    ASSERT_EQ(ConfirmBoxes[10].open, 1);
    // The click has already passed its check with 9450 gold, so it falls to the Yes to notice the
    // loss: it opens message 3 and sets the last gate to -1.
    unit->smCharInfo.money = 100;
    MessageBoxWindow::OnConfirmYes(10);
    EXPECT_EQ(unit->smCharInfo.money, 100);
    EXPECT_EQ(WarpLog.lastGate, -1);
    EXPECT_EQ(MessageRows[3].open, 1);

    // A free gate travels without a fee request.
    ResetMessageBoxTables();
    // Emptied because the payment code of the first trip would otherwise still be there.
    LastBoxAnswer = {};
    WarpGateWindow::Open();
    ClickDestination(0);
    MessageBoxWindow::OnConfirmYes(10);
    EXPECT_EQ(LastBoxAnswer.code, 0u);
    EXPECT_EQ(WarpLog.lastGate, 3);
}

// The map as the frame draws it, from pictures of one colour each: the map at its corner, a marker
// on every offered destination and on the castle gate, the close button's frame and its picture
// (lit under the pointer), and the rings, which stay drawn while they run after the map closes.
class WarpGateDrawTest : public WarpGateTest {
  protected:
    // Each picture has a colour of its own, so a pixel tells which one is on top. The ring is pure
    // green, which keeps it apart from the marker even when faded, as the marker has red and blue
    // in it.
    static constexpr uint32_t MAP = 0x204060, ICON = 0xE0C020, RING = 0x00E000, FRAME = 0x804000,
                              CLOSE = 0x4080C0, CLOSE_LIT = 0xC04080;
    testing_support::ScopedDeviceGlobals deviceGlobals;
    testing_support::ScopedGameDir game;
    std::unique_ptr<d3d9test::TestDevice> device;

    // The order matters: the pictures must be on disk and the device in place before the window's
    // Init and the texture load. The texture list is closed and set up again first, so that
    // entries from an earlier test are not carried over.
    void SetUp() override {
        WarpGateTest::SetUp();
        saved.Keep(WinSizeX);
        saved.Keep(WinSizeY);
        saved.Keep(DrawOffsetFlags);
        game.dir().write("Image/DovArada/Help/WG_map.tga", image_files::SolidTga(256, 256, 0xFF000000 | MAP));
        game.dir().write("Image/DovArada/Help/WG_icon.tga", image_files::SolidTga(16, 16, 0xFF000000 | ICON));
        game.dir().write("Image/DovArada/Help/WG_slt.tga", image_files::SolidTga(16, 16, 0xFF000000 | RING));
        game.dir().write("image/clanImage/chipbutton/msBOX.bmp", image_files::SolidBmp(48, 23, FRAME));
        game.dir().write("image/clanImage/MessageBox/c.bmp", image_files::SolidBmp(32, 16, CLOSE));
        game.dir().write("image/clanImage/MessageBox/c1.bmp", image_files::SolidBmp(32, 16, CLOSE_LIT));
        device = std::make_unique<d3d9test::TestDevice>(800, 600, false);
        lpD3DDevice = device->dev;
        WinSizeX = 800;
        WinSizeY = 600;
        DrawOffsetFlags = 0;
        CloseTextureList();
        InitTextureList();
        CreateImageMaterials();
        WarpGateWindow::Init();
        LoadPendingTextures();
    }
    // Materials and textures are released while their device still exists. The global pointer is
    // cleared before the device is destroyed, and the texture list is set up again for whatever
    // test follows.
    void TearDown() override {
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        lpD3DDevice = nullptr;
        device.reset();
        WarpGateTest::TearDown();
    }
    // Draws a whole frame on a black target for each probe and masks off the alpha, so 0 means
    // that nothing visible was drawn at that pixel.
    uint32_t Drawn(int x, int y) {
        device->dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        WarpGateWindow::Draw();
        return device->Pixel(x, y) & 0xFFFFFF;
    }
};

TEST_F(WarpGateDrawTest, TheMapItsMarkersTheCloseButtonAndTheRingsAreDrawn) {
    unit->smCharInfo.clanCode = 42;
    SiegeWindow::castle.ownerClan = NormalizeClanCode(42);
    WarpGateWindow::Open(); // two destinations and the castle gate
    // Away from the map, so no marker is hovered and the close button is unlit while the places
    // are probed.
    MouseAt(10, 10);
    WarpGateWindow::Main();
    const int closeX = CORNER_X + 184, closeY = CORNER_Y + 218;
    // The probes follow the picture sizes: marker 1 is read at +15, the last of its 16 pixels, and
    // the close picture in its middle, 32 by 16 pixels set 8 and 4 into the frame.
    struct {
        const char* what;
        int x, y;
        uint32_t colour;
    } const places[] = {
        {"the map's corner", CORNER_X + 2, CORNER_Y + 2, MAP},
        {"the map's far corner", CORNER_X + 253, CORNER_Y + 253, MAP},
        {"beside the map", CORNER_X - 2, CORNER_Y + 2, 0},
        {"Zorodive's marker", CORNER_X + MarkerX[0] + 8, CORNER_Y + MarkerY[0] + 8, ICON},
        {"Pillai's marker", CORNER_X + MarkerX[1] + 15, CORNER_Y + MarkerY[1] + 15, ICON},
        {"no marker where nothing is offered", CORNER_X + MarkerX[5] + 8, CORNER_Y + MarkerY[5] + 8, MAP},
        {"the castle gate's marker", CORNER_X + CASTLE_X + 8, CORNER_Y + CASTLE_Y + 8, ICON},
        {"the close frame", closeX + 2, closeY + 2, FRAME},
        {"the close frame's far side", closeX + 45, closeY + 20, FRAME},
        {"the close picture", closeX + 8 + 16, closeY + 4 + 8, CLOSE},
    };
    for (const auto& p : places)
        EXPECT_EQ(Drawn(p.x, p.y), p.colour) << p.what;

    MouseAt(closeX + 10, closeY + 10);
    WarpGateWindow::Main();
    EXPECT_EQ(Drawn(closeX + 8 + 16, closeY + 4 + 8), CLOSE_LIT) << "under the pointer";

    // The rings start on the hovered marker and are drawn over it, fading, after the map closed.
    MouseAt(CORNER_X + MarkerX[0] + 8, CORNER_Y + MarkerY[0] + 8);
    // One step with the map open starts the rings; once it is closed, Draw shows the rings alone.
    WarpGateWindow::Main();
    WarpGateWindowOpen = 0;
    EXPECT_EQ(Drawn(closeX + 2, closeY + 2), 0u) << "the closed map draws no frame";
    const uint32_t ring = Drawn(CORNER_X + MarkerX[0] + 8, CORNER_Y + MarkerY[0] + 8);
    EXPECT_NE(ring, 0u) << "a ring is drawn";
    EXPECT_EQ(ring & 0xFF00FF, 0u) << "in the ring's green only";
    // Main goes on stepping the rings with the map closed, and forty steps are enough to end them.
    for (int i = 0; i < 40; ++i)
        WarpGateWindow::Main();
    EXPECT_EQ(Drawn(CORNER_X + MarkerX[0] + 8, CORNER_Y + MarkerY[0] + 8), 0u) << "the rings ended";
}

} // namespace
} // namespace interface_test
