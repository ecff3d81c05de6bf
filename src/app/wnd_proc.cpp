// The window procedure: Windows messages become the client's input state and are routed to chat,
// the interfaces, the world actions, the camera and the network layer. Main thread only.
#include "app/wnd_proc.h"

#include "app/frame_loop.h"
#include "app/shell_services.h"
#include "app/winmain.h"
#include "app/world_mouse.h"
#include "base/input_state.h"
#include "base/logger.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "clan/clan_input.h"
#include "clan/clan_services.h"
#include "clan/voice/mic_mixer.h"
#include "clan/voice/voice_chat_bridge.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/engine_config.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "gamedata/motion_states.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/party_window.h"
#include "items/item_input.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/chat_input.h"
#include "net/connection_table.h"
#include "messages/net_services.h"
#include "messages/receive_dispatcher.h"
#include "net/server_links.h"
#include "net/socket_window_messages.h"
#include "screens/screen_input.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "skills/skill_services.h"
#include "units/player_input.h"
#include "units/unit_services.h"
#include "widgets/game_core.h"
#include "widgets/input_objects.h"
#include "widgets/relic.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>

int BorderlessWindow = 0;
int WindowSizing = 0;

namespace {

constexpr int kChatLineMax = 80;
constexpr float kFieldOfView = 0.7139983f;
constexpr DWORD kCheerStaminaPercent = 3;
constexpr LONG kNormalStyle = static_cast<LONG>(0x94CF0008u);

bool KeyHeld(int vk) {
    return (GetKeyState(vk) & 0x8000) != 0;
}

// A key is "repeated" when its byte was already set as the message arrived.
bool Repeated(WPARAM key) {
    return key < 256 && KeyDownTable[key] != 0;
}

// The keys whose byte went up since the last logic step, and those of them let go before it.
BYTE KeyPressedSinceStep[256];
BYTE KeyReleaseHeld[256];

void SetKeyByte(WPARAM key, BYTE value) {
    if (key >= 256) return;
    KeyDownTable[key] = value;
    if (value) KeyPressedSinceStep[key] = 1;
}

// Mend: the steps read the key table (the inventory's V, Ctrl+Enter's pinned chat, Enter on an
// input box), and the message loop handles every queued message before the next frame: a key
// pressed and let go quickly (both messages in the queue together) was down and up again before any
// step looked, and its action was lost. A key let go before a step has seen it stays down until the
// end of the next step, so it acts once.
void ReleaseKeyByte(WPARAM key) {
    if (key >= 256) return;
    if (KeyPressedSinceStep[key]) {
        KeyDownTable[key] = 1;
        KeyReleaseHeld[key] = 1;
        return;
    }
    KeyDownTable[key] = 0;
}

// A new press of a key whose release was held back: that release came first, so the press is not a
// repeat.
void TakeHeldRelease(WPARAM key) {
    if (key >= 256 || !KeyReleaseHeld[key]) return;
    KeyReleaseHeld[key] = 0;
    KeyDownTable[key] = 0;
}

LRESULT ForwardToChat(UINT message, WPARAM wParam, LPARAM lParam) {
    if (ActiveChatEdit) SendMessageA(ActiveChatEdit, message, wParam, lParam);
    return 0;
}

bool GuideMapOpen() {
    return GuideMapState > 0;
}

// Guide map's game-view box (exclusive edges), scaled to the window.
bool InGuideMapBox(int x, int y) {
    return x > 30 * UiScaleX && x < 350 * UiScaleX && y > 338 * UiScaleY && y < 578 * UiScaleY;
}

void CloseChatInputFully() {
    ActiveChatEdit = nullptr;
    ChatBoxOpen = 0;
    WhisperTarget[0] = 0;
    WhisperTargetLength = 0;
    ClearPartyWindow();
    SetClanChatInputOn(0);
}

void ClearWhisperAndParty() {
    WhisperTarget[0] = 0;
    WhisperTargetLength = 0;
    ClearPartyWindow();
    SetClanChatInputOn(0);
}

int ReadChatText(char* text) {
    text[0] = 0;
    if (!ActiveChatEdit) return 0;
    return GetWindowTextA(ActiveChatEdit, text, kChatLineMax + 1);
}

void ToggleBorderless(HWND hwnd) {
    if (!BorderlessWindow) {
        LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        style &= ~(WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZE | WS_MAXIMIZE);
        SetWindowLongA(hwnd, GWL_STYLE, style);
        LONG ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
        ex &= ~(WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
        SetWindowLongA(hwnd, GWL_EXSTYLE, ex);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(hwnd, SW_MAXIMIZE);
        BorderlessWindow = 1;
    } else {
        ShowWindow(hwnd, SW_SHOWDEFAULT);
        SetWindowLongA(hwnd, GWL_STYLE, kNormalStyle);
        SetWindowLongA(hwnd, GWL_EXSTYLE, WS_EX_WINDOWEDGE);
        BorderlessWindow = 0;
    }
    Sleep(200);
}

void OnResize(WPARAM type, LPARAM lParam) {
    bool accept =
        type == SIZE_RESTORED || (type == SIZE_MAXIMIZED && SettingsWindow::Applied(SET_AUTO_ADJUST));
    if (!accept || !SettingsWindow::Applied(SET_WINDOWED)) return;
    int w = LOWORD(lParam), h = HIWORD(lParam);
    // Mend: a window restored with no client area reset the device to a 0-pixel back buffer and
    // divided the projection's aspect by a height of 0.
    if (w <= 0 || h <= 0) return;
    // Mend: the edited window mode reset the device of a window that is still windowed to full
    // screen when its Windowed box was cleared but not saved (and Cancel left it so): the device
    // takes the applied mode, the one the window has.
    ApplyClientSize(SettingsWindow::Applied(SET_WINDOWED), w, h);
}

void OnClockTick() {
    if (GameClockTicks % 4 == 0) {
        GameMinutes++;
        GameHour = (GameMinutes / 60) % 24;
        GameMinute = GameMinutes % 60;
    }
    if (lpConnMain && lpConnData && lpConnUser) PollConnections();
    // Mend: a peer that stopped halfway through a message held its link waiting for the rest for
    // good; the clock tick closes a stream whose message takes longer than the message time limit.
    CheckReceiveDeadlines();
    GameClockTicks++;
}

// Builds the line to send from the typed text by the chat mode.
void BuildChatLine(const char* text, char* line, size_t size) {
    if (text[0] == '/' || text[0] == '`' || text[0] == '@') {
        std::snprintf(line, size, "%s", text);
        return;
    }
    switch (ChatMode) {
    case 1:
        std::snprintf(line, size, "/CLAN> %s", text);
        break;
    case 2:
        std::snprintf(line, size, "@%s", text);
        break;
    case 3:
        std::snprintf(line, size, "/TRADE> %s", text);
        break;
    default:
        std::snprintf(line, size, "%s: %s", PlayerUnit ? PlayerUnit->smCharInfo.szName : "", text);
        break;
    }
}

// Chat input is open: macros, sending, history keys, then the key goes to the edit.
LRESULT ChatKeyDown(HWND, UINT message, WPARAM key, LPARAM lParam) {
    bool ctrl = KeyHeld(VK_CONTROL), shift = KeyHeld(VK_SHIFT);
    bool sendNow = false;
    if (ctrl && !shift && !MessageBoxWindow::boxOpen && key >= VK_F1 && key <= VK_F10) {
        int n = key == VK_F10 ? 0 : static_cast<int>(key - VK_F1) + 1;
        const char* macro = ShortCutMacros[n];
        if (macro[0]) {
            char text[kChatLineMax + 1];
            int length = ReadChatText(text);
            int macroLength = static_cast<int>(strnlen(macro, SHORTCUT_MACRO_SIZE));
            if (length + macroLength < kChatLineMax) {
                std::memcpy(text + length, macro, macroLength);
                length += macroLength;
                text[length] = 0;
                if (length > 0 && text[length - 1] == '\r') {
                    text[--length] = 0;
                    sendNow = true;
                }
                SetWindowTextA(ActiveChatEdit, text);
                SendMessageA(ActiveChatEdit, EM_SETSEL, length, length);
            }
        }
    }

    // Mend: the personal shop's title box takes its keys through the chat field, and Enter sent
    // the title typed there as a chat line and emptied the field, so the title was lost. While the
    // box is open Enter sends nothing; the box's own OK button takes the title.
    if (!MessageBoxWindow::boxOpen && !PersonalShopTitleBoxOpen &&
        ((key == VK_RETURN && !Repeated(key) && !ctrl) || sendNow)) {
        char text[kChatLineMax + 1];
        ReadChatText(text);
        GuidePet::OnChatCommand(text);
        if (!text[0]) {
            ActiveChatEdit = nullptr;
            if (GameMode == 2) ClearWhisperAndParty();
        } else {
            char line[256];
            BuildChatLine(text, line, sizeof(line));
            CheckWarpChatPhrase(48, text, ChatMode);
            if (GameMode == 2) {
                if (!IsChatSendBlocked()) ProcessChatInput(line);
                int length = static_cast<int>(std::strlen(line));
                if (IsClanChatInputOn() && length > WhisperTargetLength) {
                    BeginClanChat();
                } else if (WhisperTarget[0] && length > WhisperTargetLength) {
                    BeginWhisper(WhisperTarget);
                } else {
                    if (ActiveChatEdit) SetWindowTextA(ActiveChatEdit, "");
                    ClearWhisperAndParty();
                }
            } else {
                ActiveChatEdit = nullptr;
            }
        }
    }

    if (GameMode == 2) {
        if (key == VK_TAB && !Repeated(key)) {
            ToggleClanChat();
            return 0;
        }
        if ((key == VK_UP || key == VK_DOWN) && !Repeated(key) && !WhisperTarget[0]) {
            RecallChatInput(ActiveChatEdit, key == VK_UP ? 1 : 0);
            return 0;
        }
        if (key == VK_ESCAPE && !Repeated(key) && ActiveChatEdit &&
            SendMessageA(ActiveChatEdit, EM_GETLIMITTEXT, 0, 0) >= 78)
            CloseChatInputFully();
        // A page is the lines the chat window's last draw looked at (at most 32). Page Down goes
        // back into older lines and Page Up forward to the newest.
        if (key == VK_NEXT && !Repeated(key))
            ChatHistoryScroll = std::min(ChatHistoryScroll + ChatHistoryLines, 32);
        if (key == VK_PRIOR && !Repeated(key))
            ChatHistoryScroll = std::max(ChatHistoryScroll - ChatHistoryLines, 0);
        if (!ActiveChatEdit) {
            SetImeOpen(0);
            ChatHistoryScroll = 0;
        }
    }
    return ForwardToChat(message, key, lParam);
}

LRESULT OnKeyDown(HWND hwnd, UINT message, WPARAM key, LPARAM lParam) {
    TakeHeldRelease(key);
    if (GuideMapOpen()) {
        if (IsGuideMapKey(static_cast<int>(key))) {
            SetKeyByte(key, 1);
            return 0;
        }
        OpenGuideMap(0);
        MousePosX = RawMouseX;
        MousePosY = RawMouseY;
        if (key == VK_ESCAPE) return 0;
    }
    // Mend: the companion keeps one request at a time, and a clan change in the same step replaced
    // the talk request of a press: that press was never stated, and the player held the key without
    // talking. Every press, auto-repeat included, states the talk key again while it is held.
    if (key == 'G' && voiceConnected) {
        if (!pushToTalk && !micMixerOpen) micMixerOpen = OpenMicMixer();
        pushToTalk = 1;
        RequestPushToTalk();
    }
    bool ctrl = KeyHeld(VK_CONTROL), shift = KeyHeld(VK_SHIFT);
    bool skipToChat = false;
    if (ctrl && key == VK_F9) CRelic::ToggleWindow();
    if (ctrl && key == VK_F12) {
        ToggleBorderless(hwnd);
        skipToChat = true;
    }
    if (!skipToChat) {
        if (key == VK_F10) {
            if (SettingsWindow::IsOpen)
                SettingsWindow::Close();
            else
                SettingsWindow::Open();
        }
        if (key == VK_RETURN) clanNameConfirm = 1;
        if (key == VK_CONTROL) SetKeyByte(key, 1);
    }

    if (!ActiveChatEdit) {
        bool repeated = Repeated(key);
        if (ctrl && !shift && !MessageBoxWindow::boxOpen && !repeated && key >= VK_F1 && key <= VK_F10) {
            BeginChatInput("");
            if (ActiveChatEdit) return ChatKeyDown(hwnd, message, key, lParam);
        }
        if (key == VK_ESCAPE && !repeated) {
            const bool windowOpen = InventoryWindow::isOpen || CharStatusWindow::isOpen ||
                                    SkillWindow::bOpen || MainBarState.systemMenuShown;
            if (shift) {
                TryQuitGame();
            } else if (ChatBoxOpen) {
                ChatBoxOpen = 0;
            } else if (!windowOpen) {
                // Mend: the game menu belongs to the field: an Esc that skipped the opening or
                // left a start screen opened it there, and the player found it open over the field
                // when the game began.
                if (!SlidePartyWindowIn() && GameMode == 2) OpenGameMenu();
            } else if (!IsItemWindowOpen()) {
                InterfaceMainBar::OpenWindow(100, 0, 0);
            }
        }
        if (GameMode == 2 && GameKeyDown(hwnd, message, key, lParam) == 0) return 0;
        if (GetPlayerFieldType() != 2048 && ctrl && !repeated) {
            if (key == VK_HOME) CaptureScreen(hwnd, CAPTURE_JPEG);
            if (key == VK_END) CaptureScreen(hwnd, CAPTURE_PNG);
        }
        SetKeyByte(key, 1);
        KeyPressedSinceFrame = 1;
        ClanInputMessage(WM_KEYDOWN, static_cast<int>(key));
        if (GetForegroundWindow() == hwnd && lpGameCore) lpGameCore->keyboard->OnKey(unsigned(key), 1);
        return 0;
    }
    return ChatKeyDown(hwnd, message, key, lParam);
}

LRESULT OnKeyUp(HWND hwnd, UINT message, WPARAM key, LPARAM lParam) {
    if (GuideMapOpen() && IsGuideMapKey(static_cast<int>(key))) {
        ReleaseKeyByte(key);
        return 0;
    }
    if (key == 'G' && voiceConnected) {
        pushToTalk = 0;
        RequestPushToTalk();
    }
    ForwardToChat(message, key, lParam);
    ReleaseKeyByte(key);
    ClanInputMessage(WM_KEYUP, static_cast<int>(key));
    if (GetForegroundWindow() == hwnd && lpGameCore) lpGameCore->keyboard->OnKey(unsigned(key), 0);
    // The hub's keyboard clears the key's byte with its own state: a held release keeps it.
    if (key < 256 && KeyReleaseHeld[key]) KeyDownTable[key] = 1;
    return 0;
}

LRESULT OnChar(UINT message, WPARAM c, LPARAM lParam) {
    if (c == '\r' || c == '\n') return 1;
    if (c == '\t' && GameMode == 2) return 1;
    if (c == 22 && HasPlayerSpeechText()) return 1;
    if (lpGameCore && lpGameCore->ready && lpGameCore->keyboard->OnChar(static_cast<int>(c))) return 1;
    if (GuideMapOpen()) return 0;
    return ForwardToChat(message, c, lParam);
}

void OnMouseMove(WPARAM wParam, LPARAM lParam) {
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (GuideMapOpen()) {
        RawMouseX = x;
        RawMouseY = y;
        if (!InGuideMapBox(x, y)) {
            GuideMapMouseOutside = 1;
            LastMouseMoveClock = GameClock;
            return;
        }
        x = static_cast<int>((x - GuideMapViewport.offsetX) * GuideMapViewport.divisorX);
        y = static_cast<int>((y - GuideMapViewport.offsetY) * GuideMapViewport.divisorY);
        if (GuideMapMouseOutside) {
            PrevMouseX = x;
            PrevMouseY = y;
            GuideMapMouseOutside = 0;
        }
    }
    MouseViewX = MousePosX = x;
    MouseViewY = MousePosY = y;
    MouseTravel += std::abs(PrevMouseX - x) + std::abs(PrevMouseY - y);
    MouseDeltaX = PrevMouseX - x;
    MouseDeltaY = PrevMouseY - y;
    PrevMouseX = x;
    PrevMouseY = y;
    if (wParam & MK_MBUTTON)
        WorldMouseAction(3);
    else if (wParam == MK_LBUTTON || IsPlayerForcedMove())
        WorldMouseAction(2);
    else if (wParam == MK_RBUTTON)
        WorldMouseAction(4);
    if (lpGameCore && lpGameCore->ready) lpGameCore->mouse->OnMove(x, y);
    LastMouseMoveClock = GameClock;
}

// The game view's part of a button message: ignored while the player's mouse is blocked, only
// recorded for the guide map while the mouse is outside its box.
void GameViewButton(UINT message) {
    if (IsPlayerMouseBlocked()) return;
    int value = (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) ? 1 : 0;
    if (GuideMapOpen() && GuideMapMouseOutside) {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) GuideMapLeftHeld = value;
        if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) GuideMapRightHeld = value;
        if (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP) GuideMapMiddleHeld = value;
        return;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
        WorldMouseAction(1);
        LeftButtonHeld = 1;
        leftClickPending = 1;
        // A notice is present while its time is set: its kind may be 0 (a link closed or the
        // server's own notice), so the kind alone does not tell.
        if (GameMode == 2 && DisconnectTime) QuitRequested = 1;
        break;
    case WM_LBUTTONUP:
        WorldMouseAction(0);
        QueueLeftButtonUp();
        LeftButtonHeld = 0;
        leftClickPending = 0;
        leftDoubleClick = 0;
        CharSelectDoubleClick = 0;
        break;
    case WM_RBUTTONDOWN:
        WorldMouseAction(11);
        RightButtonHeld = 1;
        break;
    case WM_RBUTTONUP:
        WorldMouseAction(10);
        QueueRightButtonUp();
        RightButtonHeld = 0;
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        MiddleButtonHeld = value;
        break;
    default:
        break;
    }
    ClanInputMessage(message, 0);
}

// The game view handles a button first; the hub's mouse hears the left button and the right
// button's press after it, blocked or not, and the right button's release only while the
// player's mouse is blocked.
void OnButton(UINT message) {
    GameViewButton(message);
    const bool gameCore = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_RBUTTONDOWN ||
                          (message == WM_RBUTTONUP && IsPlayerMouseBlocked());
    if (gameCore && lpGameCore && lpGameCore->ready) lpGameCore->mouse->OnButton(message);
}

void OnDoubleClick() {
    CharSelectDoubleClick = 1;
    leftDoubleClick = 1;
    if (GameMode != 2) return;
    if (IsMouseOnMiniMap() && InterfaceMainBar::minimapShown) TryOpenGuideMap();
    ToggleRunningSkill();
    MapMouseToInterface(&MousePosX, &MousePosY, 2);
    if (!CheckInterfaceClick(MousePosX, MousePosY)) DoubleClickRequest(MouseViewX, MouseViewY);
    MapMouseToInterface(&MousePosX, &MousePosY, 0);
}

LRESULT OnWheel(UINT message, WPARAM wParam, LPARAM lParam) {
    int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    if (IsPointInChatArea(MousePosX, MousePosY)) {
        if (ChatBoxOpen && ActiveChatEdit != ChatEdit && !ChatSubWindowOpen && ChatHistoryLines > 0) {
            int steps = delta / 120;
            // At most one line per message, whatever the delta.
            if (steps > 0 && ChatHistoryScroll < 32 && ChatHistoryLines - ChatHistoryScroll >= 14)
                ChatHistoryScroll++;
            else if (steps < 0 && ChatHistoryScroll > 0)
                ChatHistoryScroll--;
        }
        return 0;
    }
    if (!(GuideMapOpen() && GuideMapMouseOutside)) {
        if (HelpBoxWindow::Scroll(-delta / 16) || ClanTakeMouseWheel(delta)) return 0;
        AddCameraPitchGoal(delta);
    }
    if (lpGameCore && lpGameCore->ready && lpGameCore->mouse->OnWheel(static_cast<short>(delta))) return 0;
    if (!GuideMapOpen()) ForwardToChat(message, wParam, lParam);
    return 0;
}

} // namespace

void EndKeyStep() {
    for (int vk = 0; vk < 256; ++vk)
        if (KeyReleaseHeld[vk]) KeyDownTable[vk] = 0;
    std::memset(KeyReleaseHeld, 0, sizeof KeyReleaseHeld);
    std::memset(KeyPressedSinceStep, 0, sizeof KeyPressedSinceStep);
}

void ApplyClientSize(int windowed, int w, int h) {
    ScreenCentreX = w / 2;
    ScreenCentreY = h / 2;
    WinSizeX = w;
    WinSizeY = h;
    ScreenWidth = w;
    ScreenHeight = h;
    UiScaleX = static_cast<float>(w / 800.0);
    UiScaleY = static_cast<float>(h / 600.0);
    ScreenFocal = h / 3 * 4;
    SetProjection(kFieldOfView, w, h, 20.0f, 4000.0f);
    MainPipeline.clipShiftX = 0;
    MainPipeline.clipFactorY = 0;
    if (!lpD3DDevice) return;
    LayoutCharSelectOnResize();
    LayoutOpeningOnResize();
    RelayoutMainBar();
    UpdateChatLayout(w, h);
    if (lpGameCore) lpGameCore->OnResize();
    Reset(windowed, w, h);
    SetDefaultRenderStates();
}

int GameKeyDown(HWND, UINT, WPARAM key, LPARAM) {
    bool repeated = Repeated(key);
    if (key == VK_RETURN && !repeated && !MessageBoxWindow::boxOpen && !KeyHeld(VK_CONTROL))
        BeginChatInput("");
    if (key == VK_BACK && !repeated) SetBalloonBoxMode(GetBalloonBoxMode() ? 0 : 1);
    if (key == 'M' && !repeated) TryOpenGuideMap();
    if (key == VK_SPACE && !repeated && CheerMotionDeadline && GameClock < CheerMotionDeadline) {
        int state = GetPlayerMotionState();
        int stamina = GetPlayerStamina();
        int cost = GetPlayerMaxStamina() * static_cast<int>(kCheerStaminaPercent) / 100;
        if (state >= 0 && state < MOTION_STATE_ATTACK && stamina > cost &&
            SetPlayerMotion(MOTION_STATE_CHEER))
            SetPlayerStamina(stamina - cost);
        SetKeyByte(key, 1);
        return 0;
    }
    if (MainPipeline.farView && !repeated && (key == VK_ADD || key == VK_SUBTRACT)) {
        int level = MainPipeline.viewRangeLevel;
        if (key == VK_ADD && level < 22) level++;
        if (key == VK_SUBTRACT && level > 1) level--;
        if (level != MainPipeline.viewRangeLevel) {
            MainPipeline.viewRangeLevel = level;
            EaseFogDistance(1);
        }
    }
    return 1;
}

bool IsPointInChatArea(int x, int y) {
    bool small = InterfaceMainBar::chatLayoutSmall != 0;
    struct Box {
        int w, h, right, top, bottom;
    };
    static const Box kNormal[] = {
        {800, 600, 300, 412, 562}, {1024, 768, 300, 580, 730}, {1280, 1024, 300, 836, 986}};
    static const Box kSmall[] = {
        {800, 600, 294, 297, 413}, {1024, 768, 294, 465, 581}, {1280, 1024, 294, 721, 837}};
    for (const Box& b : small ? kSmall : kNormal)
        if (WinSizeX == b.w && WinSizeY == b.h) return x >= 0 && x <= b.right && y >= b.top && y <= b.bottom;
    if (small && WinSizeY == 600) return x >= 0 && x <= 294 && y >= 297 && y <= 413;
    RECT client{};
    GetClientRect(MainWindow, &client);
    int top = (small ? 300 : 414) + DrawOffsetY;
    return x >= client.left && x <= (small ? 294 : 300) && y >= top && y <= client.bottom;
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
    case WM_ACTIVATE:
    case WM_COMMAND:
    case WM_NCACTIVATE:
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        OnResize(wParam, lParam);
        return 0;
    case WM_KILLFOCUS:
        SetFocus(hwnd);
        return 1;
    case WM_CLOSE: {
        // Closed by the user, the desktop or a window destroyed from outside: said once here,
        // the rest is the normal quit.
        const bool quits = TryQuitGame() != 0;
        // Mend: a close box the rules of play turned down was logged as quitting, and the log of a
        // client that went on said it was ending. That close says it waits, and why.
        if (!quits && wParam != plat::CLOSE_FROM_SYSTEM) {
            Logger::Instance()->Log(LOG_GAME, "The window's close waits: an item window is open or a fight "
                                              "ended less than ten seconds ago (close it with its X, or "
                                              "wait, and close again)");
            return 0;
        }
        Logger::Instance()->Log(LOG_GAME, "The window was closed; quitting");
        // Mend: the quit rules of play (ten seconds after a fight, an item window open) turned
        // this close down and nothing asked again, so a termination signal or the window destroyed
        // from outside left a process that never ended. Such a close (the platform marks it) is
        // not refused: the item windows give their items back and the quit goes on as any other
        // (the trade cancelled, the warehouse put back, the save asked and waited for at most as
        // long as the quit waits for it). The player's own close box keeps the rules of play.
        if (!quits) {
            const int closed = CloseItemWindowsForQuit();
            QuitRequested = 1;
            Logger::Instance()->Log(LOG_GAME,
                                    "The quit was refused in play; the close ends the game all the same "
                                    "(%d item windows closed)",
                                    closed);
        }
        return 0;
    }
    case WM_KEYDOWN:
        return OnKeyDown(hwnd, message, wParam, lParam);
    case WM_KEYUP:
        return OnKeyUp(hwnd, message, wParam, lParam);
    case WM_CHAR:
        return OnChar(message, wParam, lParam);
    case WM_SYSKEYDOWN:
        if (wParam == VK_F10) {
            PostMessageA(hwnd, WM_KEYDOWN, wParam, lParam);
            return 0;
        }
        return ForwardToChat(message, wParam, lParam);
    case WM_SYSKEYUP:
        if (wParam == VK_F10) {
            PostMessageA(hwnd, WM_KEYUP, wParam, lParam);
            return 0;
        }
        return ForwardToChat(message, wParam, lParam);
    case WM_SYSCHAR:
    case WM_IME_COMPOSITION:
    case WM_IME_CHAR:
        if (!GuideMapOpen()) ForwardToChat(message, wParam, lParam);
        return 0;
    case WM_TIMER:
        if (wParam == SIZE_MOVE_TIMER_ID)
            RunFrame();
        else
            OnClockTick();
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        OnButton(message);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick();
        return 0;
    case WM_MOUSEWHEEL:
        return OnWheel(message, wParam, lParam);
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        SetTimer(hwnd, SIZE_MOVE_TIMER_ID, static_cast<UINT>(BackgroundSleepMs), nullptr);
        if (message == WM_ENTERSIZEMOVE) WindowSizing = 1;
        RunFrame();
        return 0;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
        KillTimer(hwnd, SIZE_MOVE_TIMER_ID);
        if (message == WM_EXITSIZEMOVE) WindowSizing = 0;
        return 0;
    case WM_USER:
        AcceptConnection(wParam, static_cast<int>(lParam));
        return 0;
    case WM_USER + 1:
        DispatchSocketEvent(wParam, static_cast<int>(lParam));
        return 0;
    case WM_USER + 3:
        OnVoiceChatMessage();
        return 0;
    case WM_USER + 11:
        ReceiveMessage(reinterpret_cast<smRECV_RECORD*>(wParam));
        return 0;
    // The connect, close and notice messages below take a peer address or a connection pointer
    // on trust: the queue takes messages only from this process, which never sends them, so no
    // other program can reach them.
    case WM_USER + 12:
        ConnectPeer(static_cast<DWORD>(wParam));
        return 0;
    case WM_USER + 13:
        if (wParam) reinterpret_cast<smCONNECTION*>(wParam)->Close();
        return 0;
    case 0x2B11:
        DisconnectReason = DISCONNECT_NOTICE_LOST;
        DisconnectTime = GetTickCount();
        return 0;
    case 0x2B1B:
    case 0x2B1C:
    case 0x2B7F:
        DisconnectReason = DISCONNECT_NOTICE_LOST;
        DisconnectTime = GetTickCount();
        QuitRequested = 1;
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}
