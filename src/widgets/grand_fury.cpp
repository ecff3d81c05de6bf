// The boss event's state from the server's three messages, its one-second tick, the bars at the top
// of the screen and the item an exchange brings.
#include "widgets/grand_fury.h"

#include "engine/d3d_device.h"
#include "interface/item_flow.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/game_save.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "widgets/game_core.h"
#include "widgets/text.h"
#include "world/event_arena_areas.h"

#include "d3dx9.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t TIMER_COLOUR = 0xFFDC8787;
constexpr int BGM_FIGHT = 10, BGM_AFTER_FIGHT = 5;
constexpr int EVENT_SOUND = 22, SOUND_VOLUME = 400;
// Where the exchange message carries the item record and, inside it, the sound number and the
// attribute block.

int32_t ReadInt(const void* message, int at) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(message) + at, 4);
    return v;
}

// The fill is the left part of its strip, not the strip squeezed.
void DrawBarPart(const UI::ImagePtr& image, int x, int y, int w, int h) {
    UI::ImageRender::DrawImage(image, x, y, w, h, 0, 0, 0xFFFFFFFF, 1.0f, 0.0f, D3DXSPRITE_ALPHABLEND);
}

} // namespace

int GrandFuryFillWidth(int32_t current, int32_t maximum) {
    if (maximum < 1) return 0;
    // Mend: current x 407 overflows 32 bits once the boss has more than about 5.27 million life,
    // which drew a garbage or negative fill; the product is taken in 64 bits, and a quotient that
    // no longer fits the bar (or the draw's int) is held to it.
    const int64_t fill = static_cast<int64_t>(current) * GRANDFURY_BAR_WIDTH / maximum;
    return static_cast<int>(std::clamp<int64_t>(fill, 0, GRANDFURY_BAR_WIDTH));
}

void BuildGrandFuryRequest(uint8_t* out, int request, int32_t value, int32_t word1, int32_t word2) {
    const sGRANDFURY_STATE m = MakeGrandFuryRequest(request, value, word1, word2);
    std::memcpy(out, &m, sizeof m);
}

CGrandFury* GetGrandFury() {
    return lpGameCore ? lpGameCore->grandFury : nullptr;
}

CGrandFury::~CGrandFury() {
    delete window;
}

void CGrandFury::Init() {
    barCurrent = 0;
    barMaximum = 0;
    if (!window) {
        window = new CGrandFuryWindow();
        window->Build();
    }
    barTimeImage = UI::ImageLoader::Load("image\\events\\grandfury\\bartime.png");
    barImage = UI::ImageLoader::Load("image\\misc\\gfbar.png");
    barFillImage = UI::ImageLoader::Load("image\\misc\\gfbar_.png");
    timerText = std::make_shared<UI::Text>(Base::Rect{0, 0, 0, 0}, 0, TIMER_COLOUR);
    timerText->SetFont("Tahoma", 14, 0, 0, 0, TIMER_COLOUR);
    timerText->horizontalAlign = 1;
    timerText->SetText(std::string("Thời gian đếm ngược: 00:00:00"));
    barText = std::make_shared<UI::Text>(Base::Rect{0, 0, 0, 0}, 0, 0xFFFFFFFF);
    barText->SetFont("Tahoma", 14, 0, 0, 0, 0xFFFFFFFF);
    barText->horizontalAlign = 1;
}

void CGrandFury::OnEventState(const void* message, int size) {
    if (!message || size < 12) return;
    switch (ReadInt(message, 8)) {
    case 0:
    case 4: {
        if (size < 20) return;
        const int state = ReadInt(message, 8);
        bossSelector = ReadInt(message, 12);
        countdown = static_cast<uint32_t>(ReadInt(message, 16));
        if (window) window->Open(state == 4 ? 1 : 0);
        break;
    }
    case 5: {
        if (size < 24) return;
        const int32_t alive = ReadInt(message, 20);
        if (bossAlive != alive) elapsed = 0;
        bossAlive = alive;
        if (bossAlive) {
            ChangeBgm(BGM_FIGHT);
        } else {
            ChangeBgm(BGM_AFTER_FIGHT);
            barCurrent = barMaximum = 0;
        }
        break;
    }
    case 7:
        PlayInterfaceSound(EVENT_SOUND, SOUND_VOLUME);
        break;
    default:
        break;
    }
}

void CGrandFury::OnExchangeItem(const void* message, int size) {
    sGRANDFURY_EXCHANGE exchange;
    if (!ReadMessage(message, size, &exchange)) return;
    const sITEM& received = exchange.item;
    if (!ItemInfoWindow::FindItemDef(received.itemCode)) return;
    sITEM slot = {};
    if (!MakeItemSlot(&received.info, &slot)) return;
    slot.inUse = 1;
    // Mend: the server has taken the event items already, so an item the bag refuses was lost; it
    // goes to the hand or the ground (and the game is saved there) instead.
    if (!InventoryWindow::AddItem(&slot, 0)) {
        PutItemOnCursor(&slot.info);
        return;
    }
    PlayInterfaceSound(received.soundKind, SOUND_VOLUME);
    InventoryWindow::RecalcWeight();
    SaveGame();
}

void CGrandFury::OnBarValues(const void* message, int size) {
    if (!message || size < GRANDFURY_BAR_SIZE) return;
    barCurrent = ReadInt(message, static_cast<int>(offsetof(sGRANDFURY_BAR, current)));
    barMaximum = ReadInt(message, static_cast<int>(offsetof(sGRANDFURY_BAR, maximum)));
}

void CGrandFury::Tick() {
    if (countdown > 0) --countdown;
    if (bossAlive) ++elapsed;
}

bool CGrandFury::IsInArena(int32_t x, int32_t z) {
    return IsInGrandFuryArena(x, z);
}

void CGrandFury::Render() {
    if (window) window->Render();
    if (!PlayerUnit || !IsInArena(PlayerUnit->pX, PlayerUnit->pZ)) return;
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    const uint32_t secs = bossAlive ? elapsed : countdown;
    const int hours = static_cast<int>(secs / 3600), minutes = static_cast<int>(secs / 60 % 60),
              seconds = static_cast<int>(secs % 60);
    const int middle = w >> 1;
    DrawBarPart(barTimeImage, middle - 104, 100, 208, 20);
    if (!timerText || !barText) return;
    timerText->SetRect(middle - 104, 103, 208, 20);
    timerText->SetText<int, int, int>("Thời gian đếm ngược: %02d:%02d:%02d", hours, minutes, seconds);
    if (bossAlive) {
        DrawBarPart(barImage, middle - 226, 111, 452, 47);
        const int fill = GrandFuryFillWidth(barCurrent, barMaximum);
        if (fill > 0) DrawBarPart(barFillImage, middle - 203, 123, fill, 23);
        barText->SetRect(middle - 104, 128, 208, 20);
        barText->SetText<int, int>("%d/%d", barCurrent, barMaximum);
        barText->Render(0, 0, w, h, 0, 0);
        timerText->SetText<int, int, int>("Thời gian: %02d:%02d:%02d", hours, minutes, seconds);
    }
    timerText->Render(0, 0, w, h, 0, 0);
}
