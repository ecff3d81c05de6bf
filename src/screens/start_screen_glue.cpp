// The login replies, the start screens' layout after a resize, screenshots, the party invite popup,
// the side-window mouse test and two text helpers.
#include "screens/start_screen_glue.h"

#include "base/input_state.h"
#include "base/logger.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "base/string_utils.h"
#include "clan/clan_services.h"
#include "d3d9.h"
#include "d3dx9.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "interface/interface_services.h"
#include "interface/quest_services.h"
#include "messages/chat_input.h"
#include "net/link_hooks.h"
#include "net/login_request.h"
#include "screens/start_screens.h"
#include "win32.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

CharListRow CharListRows[CHAR_LIST_MAX];
int CharListCount;
GameServerRow GameServerRows[GAME_SERVER_MAX];
int GameServerCount;
char ServerGroupName[START_LIST_NAME_SIZE];
int LoginMadeAccount;
const void* CharListReply;
const void* ServerListReply;
const void* LoginReply;
const void* CharSelectReply;
int LoginStatus = -1;

namespace {

int32_t ReadInt32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Copies a text field of fieldSize bytes (terminated or not) into out, cut to fit outSize - 1
// bytes without splitting a UTF-8 character, and always terminated.
void CopyField(char* out, size_t outSize, const uint8_t* field, size_t fieldSize) {
    const char* text = reinterpret_cast<const char*>(field);
    size_t n = StrNLength(text, fieldSize);
    n = Utf8CutLength(text, n, outSize - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

template <size_t N, size_t M> void CopyTextField(char (&out)[N], const char (&field)[M]) {
    CopyField(out, N, reinterpret_cast<const uint8_t*>(field), M);
}

// The entry count of a list reply, cut to the table's capacity; -1 when the count is negative or
// the entries it names lie outside the message.
int ReadEntryCount(const uint8_t* m, int entrySize, int capacity, const char* what) {
    const int32_t size = ReadInt32(m);
    // Both lists keep their count where the character list does.
    static_assert(offsetof(sCHAR_LIST, count) == offsetof(sGAME_SERVER_LIST, count));
    int32_t n = ReadInt32(m + offsetof(sCHAR_LIST, count));
    if (n < 0) {
        Logger::Instance()->Log(LOG_ERROR, "%s: entry count %d; dropped", what, n);
        return -1;
    }
    if (n > capacity) n = capacity;
    if ((size - START_LIST_HEADER_SIZE) / entrySize < n) {
        Logger::Instance()->Log(LOG_ERROR, "%s: %d entries do not fit in %d bytes; dropped", what, n, size);
        return -1;
    }
    return n;
}

// A list reply holds at least its name and count.
bool HasListHeader(const uint8_t* m, const char* what) {
    const int32_t size = ReadInt32(m);
    if (size >= START_LIST_HEADER_SIZE) return true;
    Logger::Instance()->Log(LOG_ERROR, "%s: message of %d bytes is too short; dropped", what, size);
    return false;
}

int TakeCharList(const uint8_t* m) {
    if (!HasListHeader(m, "character list")) return 0;
    char account[START_LIST_NAME_SIZE + 1];
    CopyField(account, sizeof(account), m + offsetof(sCHAR_LIST, account), sizeof(sCHAR_LIST::account));
    if (std::strcmp(account, LoginAccount) != 0) {
        // Another account's list still counts as arrived; the rows stay as they are.
        CharListReply = m;
        return 0;
    }
    const int n =
        ReadEntryCount(m, static_cast<int>(sizeof(sCHAR_LIST_ENTRY)), CHAR_LIST_MAX, "character list");
    if (n < 0) return 0;
    CharListReply = m;

    std::memset(CharListRows, 0, sizeof(CharListRows));
    for (int i = 0; i < n; ++i) {
        sCHAR_LIST_ENTRY e;
        std::memcpy(&e, m + START_LIST_HEADER_SIZE + static_cast<size_t>(i) * sizeof e, sizeof e);
        CharListRow& r = CharListRows[i];
        CopyTextField(r.name, e.name);
        CopyTextField(r.modelFile, e.modelFile);
        CopyTextField(r.headModelFile, e.headModelFile);
        r.jobCode = e.classCode;
        r.level = e.level;
        r.startField = e.field;
        r.startX = e.x;
        r.startZ = e.z;
        r.kept1 = e.extraWarehouseEnd;
        r.kept2 = e.extraWarehousePage;
    }
    CharListCount = n;
    return 1;
}

int TakeServerList(const uint8_t* m) {
    if (!HasListHeader(m, "game-server list")) return 0;
    const int n =
        ReadEntryCount(m, static_cast<int>(sizeof(sGAME_SERVER_ENTRY)), GAME_SERVER_MAX, "game-server list");
    if (n < 0) return 0;
    ServerListReply = m;
    LoginMadeAccount = ReadInt32(m + offsetof(sGAME_SERVER_LIST, newAccount)) == 1 ? 1 : 0;
    std::memset(GameServerRows, 0, sizeof(GameServerRows));
    GameServerCount = 0;
    // The name's field ends where the server time starts.
    CopyField(ServerGroupName, sizeof(ServerGroupName), m + offsetof(sGAME_SERVER_LIST, groupName),
              sizeof(sGAME_SERVER_LIST::groupName));
    for (int i = 0; i < n; ++i) {
        sGAME_SERVER_ENTRY e;
        std::memcpy(&e, m + START_LIST_HEADER_SIZE + static_cast<size_t>(i) * sizeof e, sizeof e);
        GameServerRow& r = GameServerRows[i];
        CopyTextField(r.name, e.name);
        for (int k = 0; k < 3; ++k) {
            CopyTextField(r.address[k], e.host[k]);
            r.port[k] = e.port[k];
        }
        ++GameServerCount;
    }
    return 1;
}

} // namespace

// Mend: the count of a list reply comes from the server and was used unchecked, so a negative
// count or one naming more entries than the message holds would read past its end. The receive
// dispatcher hands over whole messages whose size field it has checked against what arrived, so the
// entries are checked against that size. A list whose count or entries do not fit is dropped as if
// it had not come: the login then waits for a good one or times out.
int RecvStartScreenMessage(uint32_t code, const void* message) {
    if (!message) return 0;
    const uint8_t* m = static_cast<const uint8_t*>(message);
    switch (code) {
    case MSG_CHAR_LIST:
        return TakeCharList(m);
    case MSG_SERVER_LIST:
        return TakeServerList(m);
    case MSG_LOGIN_RESULT:
        LoginReply = message;
        return 1;
    default:
        CharSelectReply = message;
        return 1;
    }
}

int SetLoginStatus(int value) {
    LoginStatus = value;
    return 1;
}

namespace {

// The Data server's state block reports an outdated client or a full server here.
[[maybe_unused]] const bool LinkLoginHookSet = [] {
    LinkGameHooks.loginStatus = [](int status) { SetLoginStatus(status); };
    return true;
}();

} // namespace

void LayoutOpeningOnResize() {
    if (!lpOpeningScreen) return;
    ScreenCentreX = WinSizeX / 2;
    ScreenCentreY = WinSizeY / 2;
    OpeningScreen& s = *lpOpeningScreen;
    s.baseX = (WinSizeX - 800) / 2;
    s.baseY = (WinSizeY - 600) / 2;
    s.originX = s.baseX + 100;
    s.originY = s.baseY + 63;
}

void LayoutCharSelectOnResize() {
    if (!lpCharSelectScreen) return;
    ScreenCentreX = WinSizeX / 2;
    ScreenCentreY = WinSizeY / 2;
    lpCharSelectScreen->centreX = WinSizeX / 2;
    lpCharSelectScreen->ResetSceneCamera();
}

int MakeCaptureName(const SYSTEMTIME& t, const char* extension, char* out, int size) {
    const int n = std::snprintf(out, size_t(size), "Capture\\%d-%d-%d-%d-%d-%d.%s", t.wYear, t.wMonth, t.wDay,
                                t.wHour, t.wMinute, t.wSecond, extension);
    return n > 0 && n < size ? 1 : 0;
}

int CaptureScreen(HWND window, int quality) {
    if (!window) return 0;
    CreateDirectoryA("Capture", nullptr); // an existing folder is fine
    if (quality != CAPTURE_PNG && quality != CAPTURE_JPEG) return 0;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char path[64];
    if (!MakeCaptureName(now, quality == CAPTURE_PNG ? "png" : "jpg", path, sizeof(path))) return 0;
    return SaveBackBuffer(path, lpD3DDevice, quality == CAPTURE_PNG);
}

int SaveBackBuffer(const char* path, IDirect3DDevice9* device, int png) {
    if (!device) return 0;
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    device->EndScene();
    IDirect3DSurface9* target = nullptr;
    if (SUCCEEDED(device->GetRenderTarget(0, &target)) && target) {
        const HRESULT hr =
            D3DXSaveSurfaceToFile(path, png ? D3DXIFF_PNG : D3DXIFF_JPG, target, nullptr, nullptr);
        if (FAILED(hr)) Logger::Instance()->Log(LOG_ERROR, "Screenshot \"%s\" was not written", path);
        target->Release();
    }
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return 1;
}

void ShowPartyNotice(const char* text, int value) {
    char* out = PartyWindow::inviteName;
    std::memset(out, 0, PARTY_INVITE_NAME_SIZE);
    // Mend: the text comes from a server message and was printed into the 128-byte notice without a
    // bound; it is cut to the field, never written past it.
    if (text) {
        const size_t n = Utf8CutLength(text, std::strlen(text), PARTY_INVITE_NAME_SIZE - 1);
        std::memcpy(out, text, n);
    }
    PartyWindow::inviteId = value;
    PartyWindow::inviteShown = 1;
}

int RunPartyWindowSteps() {
    return StepPartyWindow();
}

bool IsMouseOnSideWindows() {
    const int x = MousePosX, y = MousePosY;
    if (PartyWindow::inviteShown && x >= 653 && x <= 676 && ((y >= 14 && y <= 37) || (y >= 41 && y <= 64)))
        return true;
    if (PartyWindow::slideState == PARTY_SLIDE_SHOWN && x >= 600 && x <= 800 && y >= 158 && y <= 404)
        return true;
    if (mainBoxCapture && x >= boxX && x < boxX + 320 && y >= boxY && y < boxY + 320) return true;
    if (sideBoxCapture && x >= 600 && x < 600 + 256 && y >= 147 && y < 147 + 256) return true;
    return ChatSubWindowOpen != 0;
}

void DrawImageQuad(int image, int x, int y, int width, int height, int texX, int texY, int srcWidth,
                   int srcHeight, int texWidth, int texHeight, int alpha) {
    if (texWidth <= 0 || texHeight <= 0) return;
    const float u0 = float(texX) / float(texWidth), u1 = float(texX + srcWidth) / float(texWidth);
    const float v0 = float(texY) / float(texHeight), v1 = float(texY + srcHeight) / float(texHeight);
    const D3DCOLOR c = D3DCOLOR(uint32_t(alpha) << 24 | 0xFFFFFFu);
    const float x0 = float(x), y0 = float(y), x1 = float(x + width), y1 = float(y + height);
    const D2D_VERTEX v[4] = {
        {x0, y0, 0, 1, c, 0, u0, v0},
        {x1, y0, 0, 1, c, 0, u1, v0},
        {x0, y1, 0, 1, c, 0, u0, v1},
        {x1, y1, 0, 1, c, 0, u1, v1},
    };
    DrawTexturedQuad(GetImageTexture(image), v, true);
}

int CommonPrefixLength(const char* a, const char* b) {
    const size_t la = std::strlen(a), lb = std::strlen(b);
    const size_t n = la < lb ? la : lb;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return 0;
    return int(n);
}

int TrimTrailingBlanks(char* text) {
    int last = int(std::strlen(text)) - 1;
    while (last >= 0 && text[last] == ' ')
        text[last--] = 0;
    return last;
}
