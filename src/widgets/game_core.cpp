/*
 * Builds the objects of the newer interface, prepares them, and passes each frame, resize and
 * input event on to them. The constructor allocates them and Init sets them up, so Init has to run
 * before the first Update or Render. Update hands the raw frame time to the animated parts and
 * gathers it in a global accumulator, from which the one-second ticks are taken. The constructor
 * does not fill lpGameCore; whoever makes the hub must, because the font lookup and the device
 * callbacks reach it through that pointer.
 */
#include "widgets/game_core.h"

#include "base/game_timer.h"
#include "base/system_info.h"
#include "engine/d3d_device.h"
#include "engine/dx/font_manager.h"
#include "widgets/damage_info.h"
#include "widgets/grand_fury.h"
#include "widgets/input_box.h"
#include "widgets/input_objects.h"
#include "widgets/item_info_box.h"
#include "widgets/message_box.h"
#include "widgets/relic.h"
#include "widgets/title_box.h"
#include "widgets/widget_device_objects.h"

GameCore* lpGameCore = nullptr;
double GameCoreTickAccumulator = 0.0;

namespace {

constexpr double kTickMs = 1000.0;

// The hub's font list lives on the device: a device reset releases and remakes it.
[[maybe_unused]] const int GameCoreFontHeld = SetDeviceHolder(
    "DXFont",
    [] {
        // The font is looked up when the device is lost, not when the callback is registered, so
        // registering during static initialisation works before a hub exists.
        if (DXFont* f = GetGameCoreFont()) f->OnLostDevice();
    },
    [] {
        if (DXFont* f = GetGameCoreFont()) f->OnResetDevice();
    });

} // namespace

DXFont* GetGameCoreFont() {
    return lpGameCore ? lpGameCore->font : nullptr;
}

GameCore::GameCore() {
    font = new DXFont();
    keyboard = new CKeyboard();
    mouse = new CMouse();
    messageBox = new CMessageBox();
    titleBox = new TitleBox();
    inputBox = new InputBox();
    itemInfoBox = std::make_shared<UI::ItemInfoBox>();
    gameTimer = new CGameTimer();
    system = new CSystem();
    grandFury = new CGrandFury();
    damageInfo = new CDamageInfoController();
    relic = new CRelic();
}

GameCore::~GameCore() {
    // Cleared before anything is deleted, so lookups through the global pointer give null during
    // the teardown. The check leaves another published hub alone.
    if (lpGameCore == this) lpGameCore = nullptr;
    // Deletion runs in exact reverse of the constructor's order, with the font last.
    delete relic;
    delete damageInfo;
    delete grandFury;
    delete system;
    if (gameTimer) gameTimer->DeleteAllTimers();
    delete gameTimer;
    // Drops only the hub's share; the box lives on while a caller still holds a reference from
    // GetItemInfoBox.
    itemInfoBox.reset();
    delete inputBox;
    delete titleBox;
    delete messageBox;
    delete mouse;
    delete keyboard;
    delete font;
}

void GameCore::Init() {
    if (inputBox) inputBox->Init();
    if (itemInfoBox) itemInfoBox->Init();
    if (messageBox) messageBox->Init();
    if (titleBox) titleBox->Init();
    if (gameTimer) gameTimer->Init();
    if (grandFury) grandFury->Init();
    if (damageInfo) damageInfo->Init();
    if (relic) relic->Init();
    // A second view of gameTimer, not a second object, so the destructor must not delete it.
    frameTimer = gameTimer;
    if (frameTimer) {
        frameTimer->oneProcessor = system ? system->IsMultiProcessor() : 0;
        frameTimer->GetElapsedTime();
    }
    ready = 1;
}

void GameCore::Update(float elapsedMs) {
    GameCoreTickAccumulator += elapsedMs;
    if (titleBox) titleBox->Animate(elapsedMs);
    if (itemInfoBox) itemInfoBox->Update(elapsedMs);
    // A loop, so a long frame loses no seconds: 300 ms gathered plus a 2200 ms frame gives two
    // ticks and leaves 500.
    while (GameCoreTickAccumulator >= kTickMs) {
        if (grandFury) grandFury->Tick();
        if (titleBox) titleBox->Tick();
        if (messageBox) messageBox->Tick();
        GameCoreTickAccumulator -= kTickMs;
    }
}

void GameCore::Render() {
    // Later calls draw over earlier ones, so the message box covers the event window and the relic
    // comes last.
    if (itemInfoBox) itemInfoBox->Render(0, 0, ScreenWidth, ScreenHeight, 0, 0);
    if (inputBox) inputBox->Render();
    if (titleBox) titleBox->Render();
    if (grandFury) grandFury->Render();
    if (messageBox) messageBox->Render();
    if (relic) relic->Render();
}

void GameCore::OnResize() {
    // The inner window is tested too, because CGrandFury has none until its Init has run.
    if (grandFury && grandFury->window) grandFury->window->OnResize();
    if (relic && relic->window) relic->window->OnResize();
}

int GameCore::OnChar(CKeyboard* event) {
    if (inputBox && inputBox->OnChar(event)) return 1;
    if (grandFury && grandFury->window && grandFury->window->OnChar(event)) return 1;
    return 0;
}

int GameCore::OnKey(CKeyboard* event) {
    if (inputBox && inputBox->OnKey(event)) return 1;
    if (messageBox && messageBox->OnKey(event)) return 1;
    if (grandFury && grandFury->window && grandFury->window->OnKey(event)) return 1;
    return 0;
}

int GameCore::OnMouseButton(CMouse* event) {
    if (inputBox && inputBox->OnMouseButton(event)) return 1;
    if (messageBox && messageBox->OnMouseButton(event)) return 1;
    if (grandFury && grandFury->window && grandFury->window->OnMouseButton(event)) return 1;
    if (relic && relic->window && relic->window->OnMouseButton(event)) return 1;
    return 0;
}

int GameCore::OnMouseWheel(CMouse* event) {
    if (inputBox && inputBox->OnMouseWheel(event)) return 1;
    if (grandFury && grandFury->window && grandFury->window->OnMouseWheel(event)) return 1;
    return 0;
}

void GameCore::OnMouseMove(CMouse* event) {
    if (inputBox) inputBox->OnMouseMove(event);
    if (messageBox) messageBox->OnMouseMove(event);
    if (grandFury && grandFury->window) grandFury->window->OnMouseMove(event);
    if (relic && relic->window) relic->window->OnMouseMove(event);
}

std::shared_ptr<UI::ItemInfoBox> GameCore::GetItemInfoBox() {
    return itemInfoBox;
}
