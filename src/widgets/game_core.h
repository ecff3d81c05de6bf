// The game-core hub: the one object that owns the newer interface (mouse and keyboard objects, the
// font list, the newer windows, the two event features, the combat numbers, the game timer and
// the system information), and the door through which the shell reaches them.
#pragma once

#include <cstdint>
#include <memory>

class CSystem;
class CMouse;
class CKeyboard;
class DXFont;
class InputBox;
class CMessageBox;
class TitleBox;
class CGrandFury;
class CRelic;
class CDamageInfoController;
class CGameTimer;
class CTimer;
namespace UI {
class ItemInfoBox;
}

class GameCore {
  public:
    // Makes the owned objects; loads no image and builds no window.
    GameCore();
    // The game never destroys its hub; a test or a shutdown that does frees what it owns.
    virtual ~GameCore();
    GameCore(const GameCore&) = delete;
    GameCore& operator=(const GameCore&) = delete;

    // Prepares the owned objects and marks the hub ready; the first frame measures from here.
    void Init();
    // Per-frame work, then one tick for every whole second gathered (the rest carries over).
    void Update(float elapsedMs);
    void Render();
    // Re-places the event windows after the shell has taken the new screen size.
    void OnResize();

    // Input routing: the windows are asked in a fixed order and the first taker ends the offer;
    // 1 when one took it. Mouse moves reach every window.
    int OnChar(CKeyboard* keyboard);
    int OnKey(CKeyboard* keyboard);
    int OnMouseButton(CMouse* mouse);
    int OnMouseWheel(CMouse* mouse);
    void OnMouseMove(CMouse* mouse);

    // A new reference to the item information box.
    std::shared_ptr<UI::ItemInfoBox> GetItemInfoBox();

    int32_t ready = 0;
    CSystem* system = nullptr;
    CMouse* mouse = nullptr;
    DXFont* font = nullptr;
    CKeyboard* keyboard = nullptr;
    InputBox* inputBox = nullptr;
    std::shared_ptr<UI::ItemInfoBox> itemInfoBox;
    CMessageBox* messageBox = nullptr;
    TitleBox* titleBox = nullptr;
    CGrandFury* grandFury = nullptr;
    CRelic* relic = nullptr;
    CDamageInfoController* damageInfo = nullptr;
    CGameTimer* gameTimer = nullptr;
    // The game timer seen as its frame clock; set by Init.
    CTimer* frameTimer = nullptr;
};

extern GameCore* lpGameCore;
// Milliseconds gathered by GameCore::Update towards the next one-second tick.
extern double GameCoreTickAccumulator;
