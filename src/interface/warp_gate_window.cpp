// The warp-gate map window: which destinations the gate offers, the hover with its description and
// rings, the click that asks the confirm box, and the confirm box's travel with its fee.
#include "interface/warp_gate_window.h"

#include "base/input_state.h"
#include "base/shell_state.h"
#include "clan/castle_tax.h"
#include "clan/clan_windows.h"
#include "d3d9.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "gamedata/clan_code.h"
#include "interface/help_box.h"
#include "interface/interface_services.h"
#include "engine/draw_2d.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "interface/quest_box_links.h"
#include "items/item_services.h"
#include "units/unit.h"
#include "gamedata/unit_info.h"
#include "world/field_record.h"
#include "world/warp_links.h"
#include "world/world_services.h"

// Open sets the offer from the bag and the clan, Main turns the mouse position into the hover
// fields, and LButtonDown acts on those fields, so Main has to run before a click can hit
// anything. An accepted click stores the choice in WarpGateState, closes the map and opens the
// confirm box; ChosenField and ChosenFee then report that choice.
int32_t WarpGateWindowOpen = 0;
// The hovered destination's index plus one, so that 0 can stand for none.
int32_t SelectedWarpGate = 0;
sWARP_GATE_STATE WarpGateState;

namespace {

// While the window is open the engine's mouse mapping leaves the mouse where it is.
[[maybe_unused]] const bool WarpGateWindowShownSet = [] {
    // Runs during static initialization. The constant exists only for this side effect, hence
    // maybe_unused.
    WarpGateWindowShown = [] { return WarpGateWindowOpen ? 1 : 0; };
    return true;
}();

struct sWARP_DESTINATION {
    int x, y; // marker position from the map's corner
    int field;
    const char* description;
    const char* name;
};
// The row index is the destination number used everywhere else, and a gate offers the first count
// rows. Reordering the rows therefore changes what each warp item unlocks and which two
// destinations are free.
constexpr sWARP_DESTINATION WarpDestinations[WARP_GATE_DESTINATIONS] = {
    {96, 199, 3, "image\\Dovarada\\WarpGateDoc\\Zorodive.sin", "Zorodive"},
    {64, 21, 21, "image\\Dovarada\\WarpGateDoc\\Pilai.sin", "Pillai"},
    {88, 84, 18, "image\\Dovarada\\WarpGateDoc\\Forest2.sin", "Rừng cổ"},
    {67, 177, 1, "image\\Dovarada\\WarpGateDoc\\Forest3.sin", "Rừng trúc"},
    {78, 116, 6, "image\\Dovarada\\WarpGateDoc\\Ruinen.sin", "Làng Ruinen"},
    {150, 165, 9, "image\\Dovarada\\WarpGateDoc\\Nevisco.sin", "Thị trấn Navisko"},
    {158, 137, 12, "image\\Dovarada\\WarpGateDoc\\Desert4.sin", "Vùng đất cấm"},
    {155, 65, 29, "image\\Dovarada\\WarpGateDoc\\yura.sin", "Làng Eura"},
    {140, 225, 37, "image\\Dovarada\\WarpGateDoc\\chaoticpost.sin", "Lost Island "},
};
// Kept out of the table, so it has no destination number; chosenCastle marks it as the choice
// instead.
constexpr sWARP_DESTINATION CastleGate = {69, 207, WARP_GATE_CASTLE_FIELD, "", "Rirar Oziduv"};
constexpr const char* DEFAULT_DESCRIPTION = "image\\Dovarada\\WarpGateDoc\\Default.sin";

// The warp items and the fee of travel with each: the item sets the destinations offered.
constexpr uint32_t WarpItemCodes[6] = {0x08030100, 0x08030200, 0x08030300,
                                       0x08030400, 0x08030500, 0x08030600};
// Parallel to WarpItemCodes: item k offers FIRST_ITEM_COUNT + k destinations for WarpFees[k]. The
// third item offers 6 destinations at 500 gold each trip.
constexpr int WarpFees[6] = {100, 300, 500, 1000, 2000, 4000};
// With six items the largest count is 4 + 5 = 9, which is the whole table. A seventh item would
// need another row, and the loops over 6 would have to grow.
constexpr int FIRST_ITEM_COUNT = 4;
constexpr int DEFAULT_COUNT = 2;

// The reach widens the clickable area beyond the icon on all four sides.
constexpr int MARKER_SIZE = 16, MARKER_REACH = 5;
constexpr int RING_RUN_STEPS = 40;
constexpr uint32_t DESCRIPTION_COLOUR = 0x7D000F80;
constexpr int MESSAGE_NOT_ENOUGH_GOLD = 3, MESSAGE_LEVEL_LIMIT = 20;
constexpr int CONFIRM_WARP_GATE = 10;

enum { IMG_MAP, IMG_ICON, IMG_RING, IMG_COUNT };
int32_t GateImages[IMG_COUNT];
enum { TEX_CLOSE_FRAME, TEX_CLOSE_HOT, TEX_CLOSE, TEX_COUNT };
// Held directly by this window and released in Init, unlike GateImages, which holds the numbers
// RegisterImage returned.
IDirect3DTexture9* GateTextures[TEX_COUNT];

// Both bounds are exclusive. A marker at x 96 with the corner at 472 starts at 568 and reacts from
// 564 to 588.
bool OnMarker(int mx, int my, int x, int y) {
    const sWARP_GATE_STATE& s = WarpGateState;
    const int left = s.cornerX + x, top = s.cornerY + y;
    return mx > left - MARKER_REACH && mx < left + MARKER_SIZE + MARKER_REACH && my > top - MARKER_REACH &&
           my < top + MARKER_SIZE + MARKER_REACH;
}

// Clamps the count so that the loops over the offer stay inside WarpDestinations whatever the
// state holds.
int OfferedCount() {
    const int n = WarpGateState.count;
    return n < 0 ? 0 : n > WARP_GATE_DESTINATIONS ? WARP_GATE_DESTINATIONS : n;
}

// Starts a burst of three rings in the first free slots, with staggered lifetimes and opacity.
// Main calls this on every pass while a marker is hovered, so the running flag is what stops
// bursts from piling up. x and y are screen positions.
void StartRings(int x, int y) {
    sWARP_GATE_STATE& s = WarpGateState;
    if (s.ringsRunning) return;
    static const int LIFETIMES[3] = {20, 22, 24}, ALPHAS[3] = {155, 175, 195};
    int started = 0;
    for (sWARP_GATE_RING& r : s.rings) {
        if (started == 3) break;
        if (r.used) continue;
        r = sWARP_GATE_RING{
            1, 0, LIFETIMES[started], GateImages[IMG_RING], x, y, ALPHAS[started], MARKER_SIZE, MARKER_SIZE};
        ++started;
    }
    s.ringsRunning = 1;
    s.ringSteps = 0;
}

// Moving back one pixel while growing by two keeps a ring centred on its marker. The ring with
// lifetime 20 reaches width 56 and alpha 55 after 20 steps and is cleared on the 21st.
void AnimateRings() {
    sWARP_GATE_STATE& s = WarpGateState;
    for (sWARP_GATE_RING& r : s.rings) {
        if (!r.used) continue;
        ++r.age;
        --r.x;
        --r.y;
        r.width += 2;
        r.height += 2;
        r.alpha -= 5;
        if (r.age > r.lifetime) r = sWARP_GATE_RING{};
    }
    // The run lasts longer than its rings: the last one is cleared on step 25, but a new burst has
    // to wait until step 40. A marker that stays hovered thus pulses with a pause between bursts.
    if (s.ringsRunning && ++s.ringSteps >= RING_RUN_STEPS) {
        s.ringsRunning = 0;
        s.ringSteps = 0;
    }
}

// Without a player the level counts as 0, so any field with a positive level limit is refused.
int PlayerLevelNow() {
    return PlayerInfo ? PlayerInfo->level : 0;
}

// The fee with the castle tax, as the confirm box's payment will take it.
bool CanPay(int fee) {
    return PlayerInfo && CastleTax::CanAfford(PlayerInfo->money, fee);
}

void AskConfirm(const char* name) {
    WarpGateWindowOpen = 0;
    MessageBoxWindow::OpenConfirmBox(CONFIRM_WARP_GATE, name);
}

// The level is checked before the gold. A refusal returns before chosen is set, so the map stays
// open with no choice stored.
void ClickDestination(int i) {
    sWARP_GATE_STATE& s = WarpGateState;
    const sWARP_DESTINATION& d = WarpDestinations[i];
    if (PlayerLevelNow() < FieldLevelTable[d.field]) {
        MessageBoxWindow::ShowMessage(MESSAGE_LEVEL_LIMIT);
        return;
    }
    // Travel is free without a warp item (count 2), to the first two rows, and to the field the
    // player already stands in. Otherwise the fee follows the item and not the distance: with
    // count 6, row 3 and row 5 both cost 500.
    if (s.count < FIRST_ITEM_COUNT || i < 2) {
        s.freeTravel = 1;
    } else if (GetPlayerFieldNumber() == d.field) {
        s.freeTravel = 1;
    } else {
        s.freeTravel = 0;
        // Only tests the gold; nothing is taken here.
        if (!CanPay(WarpGateFee(s.count))) {
            MessageBoxWindow::ShowMessage(MESSAGE_NOT_ENOUGH_GOLD);
            return;
        }
    }
    s.chosen = i;
    AskConfirm(d.name);
}

void ClickCastleGate() {
    sWARP_GATE_STATE& s = WarpGateState;
    // Only the gold check is skipped in the castle's field: the castle gate is never free, and the
    // confirm box's payment checks the gold again before it takes the fee.
    if (GetPlayerFieldNumber() != CastleGate.field && !CanPay(WarpGateFee(s.count))) {
        MessageBoxWindow::ShowMessage(MESSAGE_NOT_ENOUGH_GOLD);
        return;
    }
    // ChosenFee looks at freeTravel first, so a 1 left by an earlier destination click would make
    // the castle trip free.
    s.freeTravel = 0;
    s.chosenCastle = 1;
    AskConfirm(CastleGate.name);
}

} // namespace

int WarpGateDestinationField(int destination) {
    return destination >= 0 && destination < WARP_GATE_DESTINATIONS ? WarpDestinations[destination].field
                                                                    : -1;
}
const char* WarpGateName(int destination) {
    return destination >= 0 && destination < WARP_GATE_DESTINATIONS ? WarpDestinations[destination].name : "";
}
// Counts 4 to 9 map to the six fees, so 4 gives 100 and 9 gives 4000. The default count of 2 gives
// index -2 and so no fee.
int WarpGateFee(int count) {
    const int k = count - FIRST_ITEM_COUNT;
    return k >= 0 && k < 6 ? WarpFees[k] : 0;
}

int WarpGateWindow::Open() {
    sWARP_GATE_STATE& s = WarpGateState;
    WarpGateWindowOpen = 1;
    // Zero means that no warp item has been found yet; the default replaces it after the scan.
    s.count = 0;
    // The last warp item in bag order sets the offer.
    for (const sITEM* page : {InventoryWindow::page1, InventoryWindow::page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
            if (!page[i].inUse) continue;
            // Later slots overwrite earlier ones, so the last item wins and not the best:
            // 0x08030600 on the first page and 0x08030100 on the second give a count of 4.
            for (int k = 0; k < 6; ++k)
                if (page[i].itemCode == WarpItemCodes[k]) s.count = FIRST_ITEM_COUNT + k;
        }
    s.castleCount = 0;
    if (PlayerUnit) {
        const int32_t clan = NormalizeClanCode(PlayerUnit->smCharInfo.clanCode);
        // The test for a nonzero clan keeps a player without a clan from matching an owner code of
        // 0.
        if (clan && clan == SiegeWindow::castle.ownerClan) s.castleCount = 1;
    }
    if (!s.count) s.count = DEFAULT_COUNT;
    return 1;
}

// The castle flag is tested first because chosen stays -1 for a castle trip. With no choice at all
// the result is -1.
int WarpGateWindow::ChosenField() {
    const sWARP_GATE_STATE& s = WarpGateState;
    if (s.chosenCastle) return CastleGate.field;
    return WarpGateDestinationField(s.chosen);
}

int WarpGateWindow::ChosenFee() {
    const sWARP_GATE_STATE& s = WarpGateState;
    if (s.freeTravel) return 0;
    if (s.chosenCastle) return WarpGateFee(s.count);
    // Also covers chosen at -1, so no choice means no fee.
    if (s.chosen < 2) return 0;
    return WarpGateFee(s.count);
}

int WarpGateWindow::Init() {
    WarpGateState.cornerX = 472;
    WarpGateState.cornerY = 120;
    GateImages[IMG_MAP] = RegisterImage("Image\\DovArada\\Help\\WG_map.tga", nullptr, 0, 0, 0, 1);
    GateImages[IMG_ICON] = RegisterImage("Image\\DovArada\\Help\\WG_icon.tga", nullptr, 0, 0, 0, 1);
    GateImages[IMG_RING] = RegisterImage("Image\\DovArada\\Help\\WG_slt.tga", nullptr, 0, 0, 0, 1);
    // Releases the textures of an earlier Init before the pointers are overwritten, which would
    // otherwise leak them.
    for (IDirect3DTexture9*& t : GateTextures)
        ReleaseObject(&t);
    GateTextures[TEX_CLOSE_FRAME] = LoadImageTexture("image\\clanImage\\chipbutton\\msBOX.bmp");
    GateTextures[TEX_CLOSE_HOT] = LoadImageTexture("image\\clanImage\\MessageBox\\c1.bmp");
    GateTextures[TEX_CLOSE] = LoadImageTexture("image\\clanImage\\MessageBox\\c.bmp");
    return 1;
}

int WarpGateWindow::Main() {
    sWARP_GATE_STATE& s = WarpGateState;
    // The hover fields are rebuilt from nothing on each call, so a closed map leaves no hover
    // behind for a click to act on.
    s.hovered = s.castleHovered = -1;
    s.closeHovered = 0;
    s.closeX = s.cornerX + 184;
    s.closeY = s.cornerY + 218;
    if (WarpGateWindowOpen) {
        const int mx = MousePosX, my = MousePosY;
        for (int i = 0; i < OfferedCount(); ++i)
            if (OnMarker(mx, my, WarpDestinations[i].x, WarpDestinations[i].y)) s.hovered = i;
        if (s.hovered >= 0) {
            const sWARP_DESTINATION& d = WarpDestinations[s.hovered];
            StartRings(s.cornerX + d.x, s.cornerY + d.y);
            SelectedWarpGate = s.hovered + 1;
            HelpBoxWindow::OpenBox(HELP_BOX_WARP_GATE, 50, 45, 9, 10, DESCRIPTION_COLOUR, d.description);
        }
        if (s.castleCount && OnMarker(mx, my, CastleGate.x, CastleGate.y)) {
            s.castleHovered = 0;
            StartRings(s.cornerX + CastleGate.x, s.cornerY + CastleGate.y);
        }
        if (s.hovered < 0 && s.castleHovered < 0) {
            SelectedWarpGate = 0;
            HelpBoxWindow::OpenBox(HELP_BOX_WARP_GATE, 50, 45, 9, 10, DESCRIPTION_COLOUR,
                                   DEFAULT_DESCRIPTION);
        }
        if (mx > s.closeX && mx < s.closeX + 32 && my > s.closeY && my < s.closeY + 21) s.closeHovered = 1;
    }
    // Outside the open check, so that rings already started run out after the map closes. Draw
    // shows them outside its own check for the same reason.
    AnimateRings();
    return 1;
}

// The mouse arguments are ignored in favour of what Main last found. The former choice is dropped
// before the open check, so even a click with the map closed clears it.
int WarpGateWindow::LButtonDown(int, int) {
    sWARP_GATE_STATE& s = WarpGateState;
    s.chosen = -1;
    s.chosenCastle = 0;
    if (!WarpGateWindowOpen) return 1;
    if (s.closeHovered) {
        WarpGateWindowOpen = 0;
        UseWarpGate(-1);
        return 1;
    }
    // The upper bound is tested again because the offer may have changed since Main set the hover.
    if (s.hovered >= 0 && s.hovered < OfferedCount()) {
        ClickDestination(s.hovered);
        return 1;
    }
    if (s.castleHovered >= 0 && s.castleCount) ClickCastleGate();
    return 1;
}

int WarpGateWindow::Draw() {
    const sWARP_GATE_STATE& s = WarpGateState;
    if (WarpGateWindowOpen) {
        const float cx = static_cast<float>(s.cornerX), cy = static_cast<float>(s.cornerY);
        // The map goes first, since the markers and rings are drawn over it.
        DrawTextureBox(GateImages[IMG_MAP], cx, cy, 256, 256, 0, 0, 255);
        for (int i = 0; i < OfferedCount(); ++i)
            DrawTextureBox(GateImages[IMG_ICON], cx + WarpDestinations[i].x, cy + WarpDestinations[i].y,
                           MARKER_SIZE, MARKER_SIZE, 0, 0, 255);
        if (s.castleCount)
            DrawTextureBox(GateImages[IMG_ICON], cx + CastleGate.x, cy + CastleGate.y, MARKER_SIZE,
                           MARKER_SIZE, 0, 0, 255);
        DrawClippedImage(s.closeX, s.closeY, GateTextures[TEX_CLOSE_FRAME], 0, 0, 48, 23, 1);
        DrawClippedImage(s.closeX + 8, s.closeY + 4, GateTextures[s.closeHovered ? TEX_CLOSE_HOT : TEX_CLOSE],
                         0, 0, 32, 16, 1);
    }
    for (const sWARP_GATE_RING& r : s.rings)
        if (r.used)
            DrawTextureBox(r.image, static_cast<float>(r.x), static_cast<float>(r.y),
                           static_cast<float>(r.width), static_cast<float>(r.height), 0, 0, r.alpha);
    return 1;
}

// The window's other calls take nothing.
int WarpGateWindow::Close() {
    return 1;
}
int WarpGateWindow::KeyDown() {
    return 1;
}
int WarpGateWindow::LButtonUp(int, int) {
    return 1;
}
int WarpGateWindow::RButtonDown(int, int) {
    return 1;
}
int WarpGateWindow::RButtonUp(int, int) {
    return 1;
}
