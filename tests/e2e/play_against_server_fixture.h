// The fixture of the scenarios played against the project's own server: the client of this process,
// on the headless platform layer and driven by the input the window system would deliver, fetches
// its start-up files from a local update host, logs in to the built `server` program with a new
// local account, makes a character and enters the home town; the steps a player takes there (walks,
// fights, chat, the save and quit) are its helpers.
//
// The frames at the login, selection and field screens are kept under the build folder, in
// e2e/frames/<scenario>/ (login.png, select.png, field.png, and relogin_*.png for the second login).
#pragma once
#include "../app/play_session_fixture.h"

#include "app/graphics_start.h"
#include "app/shell_services.h"
#include "app/startup_downloads.h"
#include "base/logger.h"
#include "base/missing_files.h"
#include "base/settings.h"
#include "clan/clan_module.h"
#include "clan/level_up_guide.h"
#include "d3dx9.h"
#include "effects/objects/effect_files.h"
#include "engine/camera_state.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/stage.h"
#include "engine/texture_list.h"
#include "platform/d3d9_record.h"
#include "items/inventory_pages.h"
#include "items/inventory_window.h"
#include "items/prize_box.h"
#include "messages/game_save.h"
#include "net/received_items.h"
#include "messages/unit_finders.h"
#include "screens/screen_input.h"
#include "units/drop_item.h"
#include "units/pet_managers.h"
#include "world/char_record.h"
#include "world/field_record.h"
#include "world/play_state.h"
#include "world/stage_pair.h"
#include "screens/settings_file.h"
#include "screens/start_screen_glue.h"
#include "interface/guide_pet.h"
#include "interface/help_box.h"
#include "interface/message_box.h"
#include "interface/quest_services.h"
#include "skills/skill_services.h"
#include "widgets/game_core.h"
#include "widgets/input_objects.h"
#include "widgets/message_box.h"
#include "widgets/window.h"
#include "interface/interface_states.h"
#include "interface/item_flow.h"
#include "messages/chat_filters.h"
#include "net/chat_channels.h"
#include "net/chat_history.h"
#include "net/chat_log.h"
#include "skills/player_skills.h"
#include "support/game_folder_copy.h"
#include "support/http_test_server.h"
#include "support/inventory_guard.h"
#include "support/recording_font.h"
#include "support/server_process.h"
#include "support/warehouse_guard.h"
#include "winsock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;
using testing_support::ServerProcess;

constexpr char kAccount[] = "wren";
constexpr char kPassword[] = "mossgate";
constexpr char kCharacter[] = "Tamsin";
constexpr char kWeakMonster[] = "Meadow Grub";
// Where the player stops past the border from the town into the forest (whole map units): a hundred
// units short of the spawn point there, within the reach of the monsters that come out of it (they
// turn back home from about 150 units south of it).
constexpr POINT kForestEdge{2300, -14300};
constexpr int kPointerReach = 120; // pixels from the view's centre
// How long a player's click holds the button down (the tester's clicks held it 0.3 s).
constexpr auto kClickHold = std::chrono::milliseconds(300);
// The real time from one frame to the next while nothing comes (NextFrame): twenty frames a second,
// within the 100 ms a frame may move the game's clock.
constexpr auto kFramePeriod = std::chrono::milliseconds(50);

// Pixels as 0xRRGGBB, row by row: a captured frame or a picture of the game folder.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    bool Holds(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};
// The share of the rectangle's pixels (within both) in which two frames differ.
inline double ShareDiffering(const Pixels& a, const Pixels& b, RECT r) {
    int n = 0, differ = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (!a.Holds(x, y) || !b.Holds(x, y)) continue;
            ++n;
            differ += a.At(x, y) != b.At(x, y);
        }
    return n ? static_cast<double>(differ) / n : 0.0;
}
// The share of a picture's shown pixels (black is see-through) found in the frame where the
// picture is drawn at (x, y).
inline double ShareOfPictureShown(const Pixels& frame, const Pixels& picture, int x, int y) {
    int n = 0, found = 0;
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            const uint32_t c = picture.At(px, py);
            if (!c || !frame.Holds(x + px, y + py)) continue;
            ++n;
            found += frame.At(x + px, y + py) == c;
        }
    return n ? static_cast<double>(found) / n : 0.0;
}

// A loopback port nobody listens on, held (bound, not listening: a connection to it is refused)
// until the server that is to listen on it starts. A port only looked up and let go could be
// taken meanwhile by a scenario running beside this one, and a client that should find nobody
// there met its update host instead.
class HeldPort {
  public:
    HeldPort() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        Bind(0);
        sockaddr_in a{};
        int n = sizeof a;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~HeldPort() { Release(); }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    int port() const { return port_; }
    // Let go, for the server to take it.
    void Release() {
        if (socket_ == INVALID_SOCKET) return;
        closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
    // Held again once the server that had it has ended: between a stop and the next start the
    // scenarios beside this one (and their outgoing links) could take it.
    void Hold() {
        if (socket_ == INVALID_SOCKET) Bind(port_);
    }

  private:
    void Bind(int port) {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        // The ended server's links may leave the named port waiting out its close; a free port
        // (0) is taken without sharing.
        if (port != 0) {
            const int on = 1;
            setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) Release();
    }

    SOCKET socket_ = INVALID_SOCKET;
    int port_ = 0;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The files the client noted as missing are named once per process: a scenario's client names them
// in its own folder's logs, whatever an earlier scenario of the process met.
struct MissingFilesForgotten {
    MissingFilesForgotten() { Forget(); }
    ~MissingFilesForgotten() { Forget(); }
    static void Forget() {
        ForgetMissingFiles();
        ForgetReportedEffectFiles();
    }
};

// Every global the start screens, the links and the game start change beyond the shell's own.
struct ScenarioGlobals {
    MissingFilesForgotten missingFiles;
    // The character's skill rows: the skill window dresses the next character's class folder with
    // the rows the last one left.
    ScopedBytes<decltype(PlayerSkillList)> skillRows{PlayerSkillList};
    play_session::SessionGlobals session;
    ScopedBytes<decltype(ServerListRow)> serverRows{ServerListRow};
    ScopedValue<int> serverCount{ServerCount};
    ScopedBytes<decltype(GameServerRows)> gameRows{GameServerRows};
    ScopedValue<int> gameCount{GameServerCount};
    ScopedValue<const void*> charReply{CharListReply}, serverReply{ServerListReply}, loginReply{LoginReply},
        selectReply{CharSelectReply};
    ScopedValue<int> status{LoginStatus}, doubleClick{CharSelectDoubleClick}, left{LeftButtonHeld},
        mouseX{MousePosX}, mouseY{MousePosY}, ready{StartScreenReady};
    ScopedBytes<UPDATE_HOST_SETTINGS> update{UpdateHostSettings};
    ScopedBytes<decltype(NewAccountPage)> newAccountPage{NewAccountPage};
    ScopedBytes<decltype(ServerListProblem)> listProblem{ServerListProblem};
    ScopedValue<int> madeAccount{LoginMadeAccount};
    ScopedBytes<decltype(SettingsWindow::Options)> settings{SettingsWindow::Options};
    ScopedValue<DWORD> disconnect{DisconnectTime};
    ScopedValue<int> disconnectReason{DisconnectReason};
    // The ground items the client was shown and the deliveries it holds.
    ScopedBytes<decltype(DropItems)> drops{DropItems};
    ScopedBytes<sRECEIVED_ITEM_RING> deliveries{ReceivedItemRing};
    // What the player carries and wears: a new character's entry places no record items, so a
    // scenario run after another in one process began with the last one's belt tonic.
    testing_support::InventoryGuard inventory;
    // The warehouse window and the bag copy it keeps while open: a scenario that ended with it
    // open left the copy (and its gold) for the close guard of the next one to put back.
    testing_support::WarehouseGuard warehouse;
    ScopedValue<int> saveOwed{SaveOwedAfterAnswer, 0};
    ScopedValue<sRECEIVED_ATTACK_COUNTS> attacksTaken{ReceivedAttackCounts, sRECEIVED_ATTACK_COUNTS{}};
    // The welcome gift the server offers at each entry fills the prize box (the offer box itself is
    // the shell's message boxes', which its fixture keeps).
    ScopedBytes<sPRIZE_BOX> prize{PrizeBox};
    // The chat the scenario says and the box it pins.
    std::unique_ptr<ScopedBytes<smCHAT_LOG_RING>> chatLog =
        std::make_unique<ScopedBytes<smCHAT_LOG_RING>>(ChatLogRing);
    std::unique_ptr<ScopedBytes<sCHAT_CHANNEL_RINGS>> chatChannels =
        std::make_unique<ScopedBytes<sCHAT_CHANNEL_RINGS>>(ChatChannelRings);
    ScopedBytes<sCHAT_INPUT_HISTORY> chatInputs{ChatInputHistory};
    ScopedBytes<sCHAT_FILTER_STATE> chatFilters{ChatFilterState};
    ScopedValue<int> chatShown{ChatShowCounter}, chatScroll{ChatHistoryScroll}, chatMode{ChatMode},
        chatPinned{InterfaceMainBar::chatPinned};
    ~ScenarioGlobals() { ForgetRegFile(); }
};

class PlayAgainstServerTest : public shell_test::ShellFixture {
  protected:
    ScenarioGlobals globals;
    smUNIT placeholder{}; // the player before the game start makes its own
    testing_support::TempDir serverDir;
    testing_support::HttpTestServer updateHost;
    std::unique_ptr<ServerProcess> server;
    HeldPort serverPort, clanWebHeld;
    int port = 0;
    int clanWebPort = 0;
    std::string frames;
    std::chrono::steady_clock::time_point lastFrame = std::chrono::steady_clock::now();
    POINT fellAt{};           // where the monster the player killed fell (whole map units)
    int lowestLife = INT_MAX; // the player's, seen by the frames since the fight began
    // The player's life at each change since the fight began (ms from its start), for the failure
    // messages.
    std::chrono::steady_clock::time_point fightBegan{};
    std::string lifeTrace;
    int tracedLife = INT_MIN;
    // Since when the player holds a target (zero: none), and how the first long hold looked.
    std::chrono::steady_clock::time_point heldSince{};
    std::string stall;
    // Who this client logs in as: a scenario of two players gives its second client another.
    const char* account = kAccount;
    const char* character = kCharacter;

    void SetUp() override {
        ShellFixture::SetUp();
        ForgetRegFile();
        // The client's folder: the built game folder as a player has it.
        const std::string game = std::string(GAME_BUILD_DIR) + "/game";
        testing_support::CopyGameFolder(game, gameDir.dir().path());
        plat::ForgetPathCache();
        // The server's folder: another copy, with its settings file naming a free port.
        testing_support::CopyGameFolder(game, serverDir.file("game"));
        port = serverPort.port();
        std::string ini = ReadFile(std::string(GAME_DATA_DIR) + "/server.ini");
        const size_t at = ini.find("\nport=");
        ASSERT_NE(at, std::string::npos);
        ini.replace(at, ini.find('\n', at + 1) - at, "\nport=" + std::to_string(port));
        // The server's clan web service on a free port of its own: the scenarios run side by side.
        clanWebPort = clanWebHeld.port();
        const size_t web = ini.find("\nclanWebPort=");
        ASSERT_NE(web, std::string::npos);
        ini.replace(web, ini.find('\n', web + 1) - web, "\nclanWebPort=" + std::to_string(clanWebPort));
        // The accounts this test makes need no hash that is slow to guess.
        ini += "\npasswordHashCost=least\n";
        serverDir.write("server.ini", ini);

        // The update host's files name that server.
        updateHost.Serve("/Update/update.hud", ReadFile(game + "/update/update.hud"));
        updateHost.Serve("/Update/ip.txt", "127.0.0.1\n");
        updateHost.Serve("/Update/list.txt",
                         "ServerName1=Harbor\nServerIP1=127.0.0.1\nPortIP1=" + std::to_string(port) + "\n");
        updateHost.Serve("/Update/marvik.prt",
                         std::to_string(port * DATA_PORT_MULTIPLIER + DATA_PORT_ADDEND) + "\n");
        updateHost.Serve("/Update/portserver.prt", std::to_string(port) + "\n");
        gameDir.dir().write("update.ini",
                            "[Update]\nHost=127.0.0.1\nPort=" + std::to_string(updateHost.port()) +
                                "\nTimeout=3000\n[Network]\nConnectTimeout=10000\n"
                                "MessageTimeout=30000\n");

        // One folder a scenario: the scenarios run side by side.
        frames = std::string(GAME_BUILD_DIR) + "/e2e/frames/" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(frames);
        FreshClientState();
    }
    // What a client process has at its start: no links, no player, no units, no answers waiting.
    void FreshClientState() {
        PlayerUnit = &placeholder;
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        std::memset(static_cast<void*>(OtherUnits), 0, sizeof OtherUnits);
        lpConnData = lpConnUser = lpConnExtend = nullptr;
        lpConnMain = nullptr;
        std::memset(&ServerLinks, 0, sizeof ServerLinks);
        NetworkUpkeep = {};
        ActiveChatEdit = nullptr;
        LoginReply = CharListReply = ServerListReply = CharSelectReply = nullptr;
        LoginStatus = -1;
        QuitRequested = QuitSaveSent = 0;
        dwSaveSentTime = 0;
        SaveOwedAfterAnswer = 0;
        ReleaseInventoryBackup();
        WarehouseWindow::isOpen = WarehouseWindow::openSeen = WarehouseWindow::closedByButton = 0;
        DisconnectTime = 0;
        StartScreenState = 1;
        ClearPlayerTarget();
    }
    void TearDown() override {
        // Every picture, sound and effect file a player meets is in the sample: what the
        // scenario's client asked for and its folder lacks, as the sample's tool lists it.
        EXPECT_EQ(MissingFilesListed(), "") << "the client asked for files the game folder lacks";
        // The new character's guide pet follows the player unit, which the shell's tear-down
        // frees: the pets go first (their models are the pet managers' own and stay loaded).
        LowLevelPets.Reset();
        PcBangPets.Reset();
        ShellFixture::TearDown();
        // The level-up hint the game start showed holds its page's picture; the clan module's
        // guard puts the hint's bytes back.
        for (GuidePage* page : {&ClanLevelHint.page, &ClanGuideWindow.page})
            if (page->picture) {
                page->picture->Release();
                page->picture = nullptr;
            }
        CloseAllServerLinks();
        FreeModelCaches();
        InitModelCaches();
        CloseD3d();
        server.reset();
    }

    // What tools/list_missing_files.py lists from the logs of this client's folder (its lines, and
    // a line of its own when it fails).
    std::string MissingFilesListed() {
        Logger::Instance()->Close(); // the lines written so far are in the files
        const std::string command = std::string("python3 ") + GAME_SOURCE_DIR +
                                    "/tools/list_missing_files.py " + gameDir.dir().path() + " 2>&1";
        FILE* tool = popen(command.c_str(), "r");
        if (!tool) return "the tool did not start";
        std::string out;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, tool))
            out.append(buffer, n);
        const int status = pclose(tool);
        // 0: nothing missing; 1: the files listed; 2: no client log at all (a scenario that
        // never started its client).
        if (status != 0 && out.empty()) out = "the tool ended with status " + std::to_string(status);
        return out.find("no client log") != std::string::npos ? std::string() : out;
    }

    // --- The server ---
    // What the server said: its console and the logs of its folder, for the failure messages.
    std::string ServerLogs() const {
        std::string out = server ? server->Log() : std::string();
        for (const char* log : {"game/LogFile/game.log", "game/LogFile/error.log"})
            out += std::string("--- ") + log + "\n" + serverDir.read(log);
        // What the record checks reported (a save refused, gold or potions cut), in the dated files.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(serverDir.file("game/LogFile"), ec))
            if (entry.path().filename().string().rfind("(RecordEvent)", 0) == 0)
                out += "--- " + entry.path().filename().string() + "\n" + ReadFile(entry.path());
        return out;
    }
    void StartServer() {
        serverPort.Release();
        clanWebHeld.Release();
        server = std::make_unique<ServerProcess>(serverDir.file("game"), serverDir.file("server.ini"),
                                                 serverDir.file("server.log"));
        ASSERT_TRUE(server->running());
        ASSERT_TRUE(server->WaitForLog("server: listening on 127.0.0.1:" + std::to_string(port), 60s))
            << ServerLogs();
    }
    void StopServer() {
        ASSERT_EQ(server->Stop(60s), 0) << ServerLogs();
        serverPort.Hold();
        clanWebHeld.Hold();
        EXPECT_TRUE(server->Logged("server: ended after the shutdown save")) << ServerLogs();
    }

    // --- The client's start, as the entry function makes it ---
    void StartClient() {
        ReadEngineConfig("dravo.ini");
        SettingsWindow::LoadGameIni();
        ReadUpdateHostSettings();
        ASSERT_EQ(DownloadServerHosts(), 1);
        ASSERT_GE(DownloadServerList(), 1);
        DownloadDataServerPort();
        DownloadMainServerPort();
        ASSERT_EQ(ServerCount, 1);
        ASSERT_EQ(ServerListRow[0].port, port);
        ASSERT_TRUE(InitD3D(MainWindow));
        ApplyClientSize(1, 800, 600);
        StartSocketLayer();
        ASSERT_EQ(SetGameMode(1), 1);
    }

    // --- Input as the window system delivers it ---
    void MoveTo(int x, int y) { plat::InjectInput(MainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    // A press and release at (x, y) as a player clicks: the pointer there a frame before, the
    // button held for a player's click while the frames run on, each seen by a frame.
    void Click(int x, int y) {
        MoveTo(x, y);
        Frames(1);
        plat::InjectInput(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        const auto up = std::chrono::steady_clock::now() + kClickHold;
        Frames(2);
        FramesUntil([&] { return std::chrono::steady_clock::now() >= up; }, 1s);
        plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Frames(2);
    }
    void Key(WPARAM key) {
        plat::InjectInput(MainWindow, WM_KEYDOWN, key, 1);
        Frames(1);
        plat::InjectInput(MainWindow, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        Frames(1);
    }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c) {
            plat::InjectInput(MainWindow, WM_CHAR, static_cast<unsigned char>(*c), 1);
            Frames(1);
        }
    }

    // --- Frames ---
    // One frame, the game's clock moved on by the real time since the last one (within 20 to 100
    // ms), as the game's own loop takes it: the client keeps pace with the server, which runs in
    // real time, however long a frame takes to draw here.
    // The next frame comes kFramePeriod after the last one, or as soon as a message other than
    // input reaches the window (a link's notice: the server's answer); the window's messages are
    // handled meanwhile, as the game's loop handles them before it draws. The game's steps go by
    // its clock, not by the frames (70 a second, as many in a frame as the time it moved holds):
    // frames drawn back to back while the client waits on the server only drew the same picture
    // again, on the processor the server and the other scenarios need.
    // Returns the milliseconds the game's clock moved.
    ULONGLONG NextFrame() {
        const auto due = lastFrame + kFramePeriod;
        for (;;) {
            // The scenario's own input (the pointer it steers with, its keys) is handled here and
            // drawn with the next frame, as a player's is; anything else draws it now.
            bool arrived = false;
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                const UINT m = msg.message;
                arrived |=
                    !(m >= WM_KEYFIRST && m <= WM_KEYLAST) && !(m >= WM_MOUSEFIRST && m <= WM_MOUSELAST);
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            if (arrived || std::chrono::steady_clock::now() >= due) break;
            WaitMessage(); // until a message is posted, a few milliseconds at most
        }
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastFrame).count();
        lastFrame = now;
        const auto step = static_cast<ULONGLONG>(std::clamp<long long>(elapsed, 20, 100));
        Frame(step);
        if (GameMode == 2 && PlayerUnit) {
            const int life = PlayerUnit->smCharInfo.life;
            lowestLife = std::min(lowestLife, life);
            if (fightBegan != std::chrono::steady_clock::time_point{} && life != tracedLife) {
                tracedLife = life;
                lifeTrace +=
                    " " +
                    std::to_string(
                        std::chrono::duration_cast<std::chrono::milliseconds>(now - fightBegan).count()) +
                    "ms:" + std::to_string(life);
            }
        }
        return step;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Pump();
            NextFrame();
        }
        Pump();
    }
    // Frames until pred holds, at most the bound on both clocks: the server answers in real time,
    // and the game moves on by its own clock, which a busy machine's long frames hold back (a frame
    // moves it 100 ms at most). A slow machine makes the wait longer, never too short.
    template <class Pred> bool FramesUntil(Pred pred, std::chrono::seconds bound = 30s) {
        const auto end = std::chrono::steady_clock::now() + bound;
        const auto gameBound = static_cast<ULONGLONG>(std::chrono::milliseconds(bound).count());
        ULONGLONG played = 0;
        while (std::chrono::steady_clock::now() < end || played < gameBound) {
            Pump();
            if (pred()) return true;
            played += NextFrame();
        }
        Pump();
        return pred();
    }
    // The last frame presented.
    Pixels CaptureFrame() const {
        Pixels p;
        int pitch = 0;
        const uint32_t* bits = plat::D3D9BackBuffer(lpD3DDevice, &p.width, &p.height, &pitch);
        if (!bits) return p;
        p.rgb.resize(static_cast<size_t>(p.width) * p.height);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.rgb[static_cast<size_t>(y) * p.width + x] =
                    bits[static_cast<size_t>(y) * pitch + x] & 0xFFFFFF;
        return p;
    }
    // A picture of the game folder as the game loads it (empty when it does not load).
    static Pixels LoadPicture(const char* path) {
        Pixels p;
        // The game's loader notes the size of what it loaded last.
        ScopedValue<int> width{LastImageWidth}, height{LastImageHeight};
        IDirect3DTexture9* texture = LoadImageTexture(path);
        if (!texture) return p;
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        if (texture->GetLevelDesc(0, &desc) == D3D_OK &&
            texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            p.width = static_cast<int>(desc.Width);
            p.height = static_cast<int>(desc.Height);
            p.rgb.resize(static_cast<size_t>(p.width) * p.height);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    p.rgb[static_cast<size_t>(y) * p.width + x] =
                        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                          static_cast<size_t>(y) * locked.Pitch)[x] &
                        0xFFFFFF;
            texture->UnlockRect(0);
        }
        texture->Release();
        return p;
    }
    void KeepFrame(const std::string& name) {
        IDirect3DSurface9* back = nullptr;
        lpD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(D3DXSaveSurfaceToFileA((frames + "/" + name).c_str(), D3DXIFF_PNG, back, nullptr, nullptr),
                  D3D_OK);
        back->Release();
    }

    // The colour of a pixel of the last frame drawn, 0xRRGGBB.
    static uint32_t FramePixel(int x, int y) {
        int w = 0, h = 0, pitch = 0;
        const uint32_t* p = plat::D3D9BackBuffer(lpD3DDevice, &w, &h, &pitch);
        if (!p || x < 0 || y < 0 || x >= w || y >= h) return 0;
        return p[y * pitch + x] & 0xFFFFFF;
    }
    // Whether two colours are the same but for a little in each channel (the picture's pixel as
    // the device samples it).
    static bool NearColour(uint32_t a, uint32_t b) {
        for (int shift = 0; shift <= 16; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
                return false;
        return true;
    }

    // The login screen's notice closed by a press, once it takes one.
    void CloseNotice() {
        OpeningScreen* opening = lpOpeningScreen;
        ASSERT_TRUE(FramesUntil([&] { return opening->noticeSteps >= OpeningScreen::NOTICE_MIN_STEPS; }));
        Click(WinSizeX / 2, 20);
        ASSERT_EQ(opening->notice[0], '\0') << "the notice stays: " << opening->notice;
    }
    std::string loginNotice; // what the last login's notice said, empty without one

    // --- The scenario's steps ---
    // Past the opening to the login panel, the account and password typed, the server chosen:
    // the selection screen shows.
    void LogIn(const std::string& framePrefix) {
        OpeningScreen* opening = lpOpeningScreen;
        ASSERT_NE(opening, nullptr);
        Click(400, 300); // past the opening
        ASSERT_TRUE(FramesUntil([&] { return opening->state == 2 && ActiveChatEdit == ChatEdit; }, 20s))
            << "state " << opening->state << " fade " << opening->fadeDirection << " black "
            << opening->blackReached << " panel " << opening->panelAlpha << " lock " << opening->clickLock
            << " left " << LeftButtonHeld;
        // A remembered account puts the caret in the password field.
        if (opening->focusField == 0) {
            Type(account);
            Type("\t");
        }
        ASSERT_EQ(opening->focusField, 1);
        EXPECT_STREQ(LoginAccount, account);
        Type(kPassword);
        KeepFrame(framePrefix + "login.png");
        Key(VK_RETURN);
        ASSERT_TRUE(FramesUntil([&] { return opening->state == 5; })) << "state " << opening->state;
        const POINT row{opening->originX + 300, opening->originY + 315 + (90 - 12) / 2 + 6};
        Click(row.x, row.y);
        ASSERT_TRUE(FramesUntil([&] { return opening->state == 3 || opening->errorMessage != 0; }))
            << "the login was not answered: status " << LoginStatus << "\n"
            << ServerLogs();
        ASSERT_EQ(opening->errorMessage, 0) << ServerLogs();
        // A login that made its account (a new account's first) says so in a notice; a press
        // closes it.
        loginNotice = opening->notice;
        if (opening->notice[0]) ASSERT_NO_FATAL_FAILURE(CloseNotice());
        ASSERT_EQ(GameServerCount, 1);
        Click(row.x, row.y); // the game server
        ASSERT_TRUE(FramesUntil([&] { return StartScreenState == 2 && lpCharSelectScreen; }, 20s));
        CharSelectScreen& cs = *lpCharSelectScreen;
        ASSERT_TRUE(FramesUntil([&] { return cs.blackReached == 0 && cs.fadeDirection == 0; }, 20s));
        KeepFrame(framePrefix + "select.png");
    }

    // The New-character pages: a tribe, a class, a face and the name, confirmed; the answer leads
    // into the game.
    void CreateCharacter() {
        CharSelectScreen& cs = *lpCharSelectScreen;
        ASSERT_EQ(cs.characterCount, 0) << "a new account has no character";
        Click(cs.centreX, WinSizeY / 4); // the New area
        ASSERT_TRUE(FramesUntil([&] { return cs.page == 1 && cs.tribeAlpha >= 200; }, 20s))
            << "page " << cs.page;
        Click(WinSizeX / 2 - 75, WinSizeY / 5 + 65); // the first tribe's mark
        ASSERT_TRUE(FramesUntil([&] { return cs.page == 2 && cs.page == cs.targetPage; }, 20s));
        ASSERT_GT(cs.candidateCount, 0);
        // The second candidate (the class whose heads the sample has: a character with a head can
        // run), where the screen draws him.
        Frames(2);
        ASSERT_GT(cs.candidateCount, 1);
        smUNIT& chosen = cs.candidates[1];
        int rect[4];
        ASSERT_GT(
            MainPipeline.ProjectBox(chosen.pX, chosen.pY + 8192, chosen.pZ, 8192, 8192 * 2, rect, nullptr),
            0);
        Click((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
        ASSERT_EQ(cs.chosenClass, 1);
        Click(cs.centreX - 120 + 40, WinSizeY - 40 + 16); // the select button
        ASSERT_TRUE(FramesUntil([&] { return cs.page == 3 && cs.page == cs.targetPage; }, 20s))
            << "page " << cs.page;
        Click(WinSizeX / 2 - 400 + 208 + 64, WinSizeY - 198 + 64); // the first face
        ASSERT_EQ(cs.chosenFace, 0);
        ASSERT_TRUE(FramesUntil([&] { return ActiveChatEdit == ChatEdit; }));
        Type(character);
        ASSERT_STREQ(cs.newName, character);
        Click(cs.centreX - 120 + 40, WinSizeY - 40 + 16); // the select button: the confirm box asks
        ASSERT_TRUE(FramesUntil([&] { return cs.confirmMode == 3 && cs.confirmBox.shown; }));
        Key(VK_RETURN);
        ASSERT_TRUE(FramesUntil([&] { return GameMode == 2; }))
            << "confirm " << cs.confirmMode << " notice " << cs.notice << "\n"
            << ServerLogs();
        EXPECT_STREQ(szCharName, character);
    }

    // The game start: the character's id and record come from the server, the player stands in the
    // field (a new character in the home town, a kept one where it was left) and the field is drawn.
    void EnterWorld(const std::string& framePrefix, int field) {
        ASSERT_EQ(GameMode, 2);
        ASSERT_TRUE(FramesUntil([&] {
            return PlayerUnit && PlayerUnit->serverId != 0 &&
                   std::strcmp(PlayerUnit->smCharInfo.szName, character) == 0;
        })) << "the character never came\n"
            << ServerLogs();
        // A second client's server is another process's: its log is read there.
        if (server)
            ASSERT_TRUE(server->WaitForLog(std::string("Name( ") + character + " ) enters", 10s))
                << ServerLogs();
        EXPECT_EQ(GetUnitField(PlayerUnit), &FieldTable[field]);
        Frames(100); // the view settles: the camera's goals reached, the field's textures in
        EXPECT_EQ(DisconnectTime, 0u) << "the server closed the game\n" << ServerLogs();
        KeepFrame(framePrefix + "field.png");
    }

    // The welcome gift the server offers at each entry while it waits in the account's gift file,
    // declined with the offer box's No (it waits on for a later entry). The box stands over the
    // left of the view and takes the presses that fall on it, a walk's or a fight's among them.
    static constexpr POINT kRewardNo{265, 347};
    void DeclineTheWelcomeGift() {
        const sREWARD_OFFER& offer = MessageBoxState.reward;
        ASSERT_TRUE(FramesUntil([&] { return offer.open != 0; }, 20s)) << "no gift was offered\n"
                                                                       << ServerLogs();
        Click(kRewardNo.x, kRewardNo.y);
        ASSERT_EQ(offer.open, 0) << "the offer box's No left it open";
        // The offer came with the bag open beside it; the player shuts the bag before he walks
        // out: while it is open the lower part of the view is the bag's, and a press there on a
        // monster close in front of him strikes nothing.
        ASSERT_TRUE(InventoryWindow::isOpen) << "the gift's offer opens the bag";
        Key('V');
        ASSERT_TRUE(FramesUntil([] { return InventoryWindow::isOpen == 0; })) << "V leaves the bag open";
    }

    // --- Walking and fighting, with the pointer and the left button ---
    // The pointer where a held left button heads the player toward (x, z) (whole map units): the
    // click direction is the pointer's heading from the view's centre, turned by the camera's yaw.
    static POINT PointerToward(int x, int z) {
        const int want =
            (smHeadingTo(PlayerUnit->pX >> 8, PlayerUnit->pZ >> 8, x, z) - CameraYaw) & ANGLE_MASK;
        POINT best{WinSizeX / 2, WinSizeY / 2 - kPointerReach};
        int bestError = ANGLE_MASK;
        for (int i = 0; i < 256; ++i) {
            const double a = i * 2 * 3.14159265358979 / 256;
            const int dx = static_cast<int>(std::lround(std::sin(a) * kPointerReach));
            const int dy = static_cast<int>(std::lround(std::cos(a) * kPointerReach));
            const int error = std::abs(((smHeadingTo(0, 0, dx, dy) - want + 2048) & ANGLE_MASK) - 2048);
            if (error < bestError) best = {WinSizeX / 2 + dx, WinSizeY / 2 - dy}, bestError = error;
        }
        return best;
    }
    // The left button held on the ground, the pointer steering, until the player stands within 40
    // units of (x, z); then let go.
    void WalkTo(int x, int z, std::chrono::seconds bound) {
        smUNIT* own = PlayerUnit;
        bool held = false;
        POINT at{};
        // Where the walk went, a point each 150 units, for the failure message.
        std::ostringstream trail;
        POINT last{own->pX >> 8, own->pZ >> 8};
        trail << last.x << "," << last.y;
        // As a player does when the walk goes nowhere or astray: after five seconds of the game's
        // clock without coming nearer, let go and press again toward the goal.
        double nearest = 1e30;
        DWORD nearestAt = GameClock;
        int pressedAgain = 0;
        const bool arrived = FramesUntil(
            [&] {
                const POINT now{own->pX >> 8, own->pZ >> 8};
                if (std::abs(now.x - last.x) + std::abs(now.y - last.y) >= 150) {
                    trail << " " << now.x << "," << now.y;
                    last = now;
                }
                const int dx = (own->pX >> 8) - x, dz = (own->pZ >> 8) - z;
                if (dx * dx + dz * dz < 40 * 40) return true;
                const double distance = std::sqrt(double(dx) * dx + double(dz) * dz);
                if (distance < nearest - 20) {
                    nearest = distance;
                    nearestAt = GameClock;
                } else if (held && GameClock - nearestAt > 5000) {
                    LetGoOverTheGround(at);
                    held = false;
                    nearestAt = GameClock;
                    ++pressedAgain;
                    trail << " (pressed again" << (lpTargetChar ? ", a unit targeted" : "")
                          << (lpTargetItem ? ", an item targeted" : "") << ")";
                    return false;
                }
                at = PointerToward(x, z);
                if (held) {
                    plat::InjectInput(MainWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                } else {
                    MoveTo(at.x, at.y);
                    // Pressed over the ground only: a press on a character targets it.
                    if (!lpHoverChar && !lpHoverItem) {
                        plat::InjectInput(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                        held = true;
                    }
                }
                return false;
            },
            bound);
        if (held) {
            ASSERT_NO_FATAL_FAILURE(LetGoOverTheGround(at));
        }
        // Arrived all the same: said in the log, as a walk that went astray is worth a look.
        if (arrived && pressedAgain)
            std::printf("walk to %d, %d: pressed again %d times; the way: %s\n", x, z, pressedAgain,
                        trail.str().c_str());
        ASSERT_TRUE(arrived) << "the player stands at " << (own->pX >> 8) << ", " << (own->pZ >> 8)
                             << " on the way to " << x << ", " << z << "; the way he went: " << trail.str()
                             << "; " << MonstersShown();
        ASSERT_TRUE(FramesUntil([&] { return own->movingFlag == 0; })) << MonstersShown();
    }
    // The pointer moved (the buttons as given) from `at` round the view's centre until a frame
    // found nothing under it; false when none did within the bound.
    bool PointAtTheGround(POINT& at, WPARAM buttons) {
        int turn = 0;
        return FramesUntil(
            [&] {
                if (turn > 0 && !lpHoverChar && !lpHoverItem) return true;
                if (turn > 0) {
                    const double a = turn * 2 * 3.14159265358979 / 12;
                    at = {WinSizeX / 2 + static_cast<int>(std::lround(std::sin(a) * kPointerReach)),
                          WinSizeY / 2 - static_cast<int>(std::lround(std::cos(a) * kPointerReach))};
                }
                ++turn;
                plat::InjectInput(MainWindow, WM_MOUSEMOVE, buttons, MAKELPARAM(at.x, at.y));
                return false;
            },
            10s);
    }
    // The held left button let go where the pointer shows the ground: let go over the character the
    // player goes for, it keeps him walking toward the pointer.
    void LetGoOverTheGround(POINT at) {
        const bool clear = PointAtTheGround(at, MK_LBUTTON);
        plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        ASSERT_TRUE(clear) << "the pointer found no ground to let go over; " << MonstersShown();
    }

    // From the town north over the border to the forest's edge, where the weak monster comes out.
    void WalkIntoTheForest() {
        ASSERT_NO_FATAL_FAILURE(WalkTo(kForestEdge.x, kForestEdge.y, 90s));
        EXPECT_EQ(GetUnitField(PlayerUnit), &FieldTable[2]) << "the forest";
    }

    static smUNIT* UnitById(uint32_t id) {
        for (smUNIT& unit : OtherUnits)
            if (unit.inUse && unit.serverId == id) return &unit;
        return nullptr;
    }
    static int MotionOfUnit(const smUNIT* unit) {
        return unit && unit->motion ? unit->motion->stateCode : -1;
    }
    // The monsters the player is shown, for the failure messages.
    std::string MonstersShown() const {
        std::ostringstream out;
        out << "the player " << PlayerUnit->serverId << " at " << (PlayerUnit->pX >> 8) << ", "
            << (PlayerUnit->pY >> 8) << ", " << (PlayerUnit->pZ >> 8) << " with "
            << PlayerUnit->smCharInfo.life << "/" << PlayerUnit->smCharInfo.lifeMax << " life, field "
            << (GetUnitField(PlayerUnit) ? GetUnitField(PlayerUnit)->FieldNumber : -1) << ", attacks taken "
            << ReceivedAttackCounts.attacks << " (evaded " << ReceivedAttackCounts.evades << ", blocked "
            << ReceivedAttackCounts.blocks << ", missed " << ReceivedAttackCounts.misses << ", hits "
            << ReceivedAttackCounts.hits << ", deaths " << ReceivedAttackCounts.deaths
            << "); life since the fight began:" << lifeTrace << "; motion " << MotionOfUnit(PlayerUnit)
            << " frame " << PlayerUnit->frame << "/" << PlayerUnit->motionEndTick << " speed "
            << PlayerUnit->frameSpeed << ", moving " << PlayerUnit->movingFlag << ", touching "
            << PlayerUnit->touchingUnit << ", target action " << bTargetAction << " on "
            << (lpTargetChar ? static_cast<int64_t>(lpTargetChar->serverId) : -1) << " (its motion "
            << MotionOfUnit(lpTargetChar) << ", "
            << (lpTargetChar ? static_cast<int64_t>(GameClock - lpTargetChar->lastUpdateTime) : -1)
            << " ms since its last stream); monsters:";
        for (const smUNIT& unit : OtherUnits)
            if (unit.inUse && unit.smCharInfo.kind == UNIT_KIND_MONSTER)
                out << " " << unit.smCharInfo.szName << " (" << unit.smCharInfo.life << " life, motion "
                    << (unit.motion ? unit.motion->stateCode : -1) << ", target "
                    << unit.ring[static_cast<uint32_t>(unit.ringIndex) & (UNIT_RING_SIZE - 1)].targetId
                    << ") at " << (unit.pX >> 8) << ", " << (unit.pY >> 8) << ", " << (unit.pZ >> 8) << ";";
        out << " others:";
        for (const smUNIT& unit : OtherUnits)
            if (unit.inUse && unit.smCharInfo.kind != UNIT_KIND_MONSTER)
                out << " " << unit.smCharInfo.szName << " (" << unit.serverId << ", kind "
                    << unit.smCharInfo.kind << ", life " << unit.smCharInfo.life << ") at " << (unit.pX >> 8)
                    << ", " << (unit.pY >> 8) << ", " << (unit.pZ >> 8) << ";";
        return out.str();
    }

    // The own character's pursuit of a target, for the failure messages.
    static std::string PursuitShown(const smUNIT* target) {
        const smUNIT* own = PlayerUnit;
        std::ostringstream out;
        out << "distance " << GroundDistance(own, target) << " height " << ((own->pY - target->pY) >> 8)
            << " reach " << (own->rightHand.itemCode ? own->weaponReach >> 8 : 0) << " projectile "
            << own->projectileState << " stage slot " << own->stageSlot << " free " << own->freeOfUnits
            << " face step " << (dwFaceStep & 31) << " heading " << own->angleY << " to "
            << GetAngleToTarget() << " target kind " << target->smCharInfo.kind << " life "
            << target->smCharInfo.life << " in use " << target->inUse << " disabled " << own->disableSteps[0]
            << "/" << own->disableSteps[1] << " left held " << LeftButtonHeld << " auto " << bAutoAttack
            << " hold " << bHoldAttack << " skill hand " << TargetSkillHand << " left skill "
            << (SelectedLeftSkill ? static_cast<int64_t>(SelectedLeftSkill->dwCode) : -1) << " field type "
            << (GetUnitField(own) ? GetUnitField(own)->FieldType : -1) << " motion event " << own->motionEvent
            << " loading " << own->loading << " body " << (own->bodyModel != nullptr) << " controller "
            << own->controller << " walk speed " << own->walkSpeed << " run " << own->runFlag;
        return out.str();
    }
    // What stands between a press on a monster and the player's target, read after the press's frame.
    static std::string PressShown(POINT at) {
        const smUNIT* own = PlayerUnit;
        std::ostringstream out;
        out << "at " << at.x << ", " << at.y << " hovered "
            << (lpHoverChar ? lpHoverChar->smCharInfo.szName : "none") << " (its last stream "
            << (lpHoverChar ? static_cast<int64_t>(GameClock - lpHoverChar->lastUpdateTime) : -1)
            << " ms ago), motion " << MotionOfUnit(own) << ", blocks " << own->actionBlock[0]
            << own->actionBlock[1] << own->actionBlock[2] << own->actionBlock[3] << ", disabled "
            << own->disableSteps[0] << "/" << own->disableSteps[1] << ", field changing " << IsFieldChanging()
            << ", trade " << TradeWindow::isOpen << ", guide " << GuideMapState << ", pet pages "
            << GuidePetState.showing << " close " << GuidePetState.closeButton << ", left held "
            << LeftButtonHeld << "; windows: help " << HelpBoxWindow::IsOpen() << " trainer "
            << MainBarState.trainerShown << " box " << MessageBoxWindow::boxOpen << " held item "
            << HeldItem.inUse << " bag " << InventoryWindow::isOpen << " status " << CharStatusWindow::isOpen
            << " skills " << SkillWindow::bOpen << " guide " << guideShown << " party "
            << PartyWindow::slideState << " core box "
            << (lpGameCore && lpGameCore->messageBox && lpGameCore->messageBox->current &&
                lpGameCore->messageBox->current->visible)
            << " core mouse " << (lpGameCore && lpGameCore->mouse && lpGameCore->mouse->capturedByUI)
            << " restart " << MainBarState.restartShown;
        return out.str();
    }
    // A monster this far (map units) has not seen the player; he walks up to kFarStop from it, at
    // most kFarWalks times in a fight (the lone grub has wandered off again after three walks, to
    // stand 848 away, out of the view).
    static constexpr int64_t kFarMonster = 200, kFarStop = 100;
    static constexpr int kFarWalks = 8;
    static int64_t GroundDistance(const smUNIT* a, const smUNIT* b) {
        const int64_t dx = (a->pX - b->pX) >> 8, dz = (a->pZ - b->pZ) >> 8;
        return static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dz * dz)));
    }
    static bool IsLivingWeakMonster(const smUNIT* unit) {
        return unit && unit->inUse && unit->smCharInfo.kind == UNIT_KIND_MONSTER &&
               unit->smCharInfo.life > 0 && !(unit->motion && unit->motion->stateCode == MOTION_STATE_DIE) &&
               std::strcmp(unit->smCharInfo.szName, kWeakMonster) == 0;
    }
    // The living weak monsters the server shows the player, nearest first.
    // The town's ground reaches into the forest's southern band, up to which the weak monsters walk
    // after a player who came from the town. A player standing on it counts as in the town, where
    // no one strikes: a monster there is not one to fight (a player walks back into the forest and
    // lets it come out).
    static bool OnTownGround(const smUNIT* unit) {
        for (int slot = 0; slot < 2; ++slot) {
            const sFIELD* field = PlayStagePair.field[slot];
            smSTAGE* stage = PlayStagePair.stage[slot];
            if (field && stage && field->FieldType == FIELD_TYPE_TOWN &&
                stage->FindFloor(unit->pX, unit->pY, unit->pZ, unit->height) != STAGE_NO_HEIGHT)
                return true;
        }
        return false;
    }
    static std::vector<smUNIT*> WeakMonstersNearestFirst() {
        std::vector<std::pair<int64_t, smUNIT*>> found;
        for (smUNIT& unit : OtherUnits) {
            if (!IsLivingWeakMonster(&unit) || OnTownGround(&unit)) continue;
            const int64_t dx = (unit.pX - PlayerUnit->pX) >> 8, dz = (unit.pZ - PlayerUnit->pZ) >> 8;
            found.emplace_back(dx * dx + dz * dz, &unit);
        }
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<smUNIT*> out;
        for (const auto& f : found)
            out.push_back(f.second);
        return out;
    }

    // The weak monsters come out by the forest's edge and make for the player, several at a time,
    // one often in front of another. The pointer
    // goes over the weakest (the one the player fought, once he struck), to one spot of it after
    // another, and the button is pressed whenever a frame found it under the pointer while the
    // player stands ready (each stroke ends the target); one that no spot shows (another stands in
    // front) gives way to the one shown. The player walks up and strikes until one it struck dies,
    // and the server's experience for the kill arrives.
    void FightTheWeakMonster() {
        smUNIT* own = PlayerUnit;
        ASSERT_TRUE(FramesUntil([&] { return !WeakMonstersNearestFirst().empty(); }, 60s))
            << "no " << kWeakMonster << " by the forest's edge; " << MonstersShown() << "\n"
            << ServerLogs();
        lowestLife = own->smCharInfo.life;
        fightBegan = std::chrono::steady_clock::now();
        const int32_t expBefore = own->smCharInfo.expLow;
        int strokes = 0;
        std::vector<uint32_t> struck; // the ids of the monsters pressed on
        // Spots of a monster's box tried in turn, in eighths of its width and height from the centre.
        constexpr int kSpots[][2] = {{0, 0}, {0, -2}, {0, 2}, {-2, 0}, {2, 0}, {-2, -2}, {2, -2}};
        constexpr int kSpotCount = sizeof kSpots / sizeof kSpots[0];
        int spot = 0;
        bool aimed = false, pressed = false;
        POINT at{};
        auto dead = [](const smUNIT* m) {
            return m->smCharInfo.life <= 0 || (m->motion && m->motion->stateCode == MOTION_STATE_DIE);
        };
        // A monster far off is walked up to: it came out at another spawn point and has not seen the
        // player, or it makes for him but may not leave the ground round its spawn point and walks
        // on the spot at that edge.
        const smUNIT* far = nullptr;
        int walks = 0;
        bool died = false;
        int untaken = 0;
        std::string untakenShown;
        while (true) {
            far = nullptr;
            // A player drawn onto the town's ground, where he does not strike and the monsters
            // there are not fought, walks back into the forest (bounded as the walks up to one).
            bool backToForest = false;
            const bool ended = FramesUntil(
                [&] {
                    if (pressed) {
                        plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
                        pressed = false;
                        // What the press left, for a failure: a press that held no target.
                        if (!lpTargetChar && !bTargetAction) {
                            ++untaken;
                            untakenShown = PressShown(at);
                        }
                    }
                    // A monster that left the view has not died: the wait goes on (bounded).
                    for (uint32_t id : struck)
                        if (smUNIT* monster = UnitById(id); monster && dead(monster)) {
                            fellAt = {monster->pX >> 8, monster->pZ >> 8};
                            return true;
                        }
                    // The player walks up to its target and strikes: the pointer waits. A target held
                    // long without a stroke is described once, for the failure messages.
                    if (lpTargetChar || bTargetAction) {
                        const auto now = std::chrono::steady_clock::now();
                        if (heldSince == std::chrono::steady_clock::time_point{}) heldSince = now;
                        if (stall.empty() && lpTargetChar && now - heldSince > 15s)
                            stall = "held 15 s: " + PursuitShown(lpTargetChar) + "; " + MonstersShown();
                        return false;
                    }
                    heldSince = {};
                    const std::vector<smUNIT*> shown = WeakMonstersNearestFirst();
                    if (shown.empty()) {
                        backToForest = IsPlayerInTown();
                        return backToForest;
                    }
                    smUNIT* chosen = *std::min_element(shown.begin(), shown.end(), [](smUNIT* a, smUNIT* b) {
                        return a->smCharInfo.life < b->smCharInfo.life;
                    });
                    if (walks < kFarWalks && GroundDistance(own, shown.front()) > kFarMonster) {
                        far = shown.front();
                        return true;
                    }
                    // What the last frame found under the pointer, which stands where it was then: the
                    // chosen one, or after every spot of it another.
                    smUNIT* under = IsLivingWeakMonster(lpHoverChar) ? lpHoverChar : nullptr;
                    if (aimed && under && (under == chosen || spot >= kSpotCount)) {
                        plat::InjectInput(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                        pressed = true;
                        ++strokes;
                        spot = 0;
                        if (std::find(struck.begin(), struck.end(), under->serverId) == struck.end())
                            struck.push_back(under->serverId);
                        return false;
                    }
                    int rect[4];
                    if (MainPipeline.ProjectBox(chosen->pX, chosen->pY + 4096, chosen->pZ, 4096, 8192, rect,
                                                nullptr) <= 0)
                        return false;
                    const int* d = kSpots[spot % kSpotCount];
                    ++spot;
                    at = {(rect[0] + rect[2]) / 2 + d[0] * (rect[2] - rect[0]) / 8,
                          (rect[1] + rect[3]) / 2 + d[1] * (rect[3] - rect[1]) / 8};
                    MoveTo(at.x, at.y);
                    aimed = true;
                    return false;
                },
                120s);
            if (pressed) plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
            pressed = false;
            if (backToForest && walks < kFarWalks) {
                ++walks;
                ASSERT_NO_FATAL_FAILURE(WalkTo(kForestEdge.x, kForestEdge.y, 60s));
                continue;
            }
            // The frames end on a death, or on a monster far off to walk up to.
            died = ended && !far && !backToForest;
            if (!far) break;
            // To a point short of it on the player's side.
            ++walks;
            const int64_t d = GroundDistance(own, far);
            const int fx = far->pX >> 8, fz = far->pZ >> 8;
            const int dx = (own->pX >> 8) - fx, dz = (own->pZ >> 8) - fz;
            ASSERT_NO_FATAL_FAILURE(WalkTo(fx + static_cast<int>(dx * kFarStop / d),
                                           fz + static_cast<int>(dz * kFarStop / d), 60s));
        }
        ASSERT_TRUE(died) << "no monster struck died after " << strokes << " clicks on " << struck.size()
                          << " (" << untaken << " held no target, the last: " << untakenShown << "), "
                          << walks << " walks up to one; " << MonstersShown() << "\n"
                          << "a stalled pursuit: " << stall << "\n"
                          << ServerLogs();
        ASSERT_TRUE(FramesUntil([&] { return own->smCharInfo.expLow > expBefore; }, 20s))
            << "the experience for the kill never came; " << MonstersShown() << "\n"
            << ServerLogs();
        EXPECT_GT(own->smCharInfo.life, 0) << "the player died";
    }

    // Another unit shown by its name, or none.
    static smUNIT* UnitNamed(const char* name) {
        for (smUNIT& unit : OtherUnits)
            if (unit.inUse && std::strcmp(unit.smCharInfo.szName, name) == 0) return &unit;
        return nullptr;
    }

    std::string pressReport; // how the last PressOn went, for the failure messages
    // The unit pressed where the view draws it, until done() holds. Once a press has talked to him
    // (the client talks by attacking), he is not pressed again while the answer is on its way: a
    // second talk's answer, late on a loaded machine, opened his window again after the player
    // had closed it. A talk whose answer opened nothing of what is awaited (a quest keeper asked
    // before the server has taken the step just made) is followed by another, as a player would,
    // once kTalkAnswerMs have passed on both clocks.
    template <class Done> bool PressOn(smUNIT* unit, Done done, std::chrono::seconds bound) {
        constexpr DWORD kTalkAnswerMs = 10000;
        POINT aim{};
        bool pressed = false;
        int presses = 0, aims = 0, busy = 0, awaited = 0;
        std::string lastShown; // what stood between the last press and a talk, read the frame after
        uint32_t talksBefore = AttackSerial;
        DWORD talkedAt = 0;
        std::chrono::steady_clock::time_point talkedAtReal{};
        const bool reached = FramesUntil(
            [&] {
                if (pressed) {
                    lastShown = PressShown(aim) + ", a window took it " + std::to_string(WindowClickTaken);
                    plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(aim.x, aim.y));
                    pressed = false;
                }
                if (done()) return true;
                if (lpTargetChar || bTargetAction) {
                    ++busy;
                    return false;
                }
                if (AttackSerial != talksBefore) {
                    if (!talkedAt) {
                        talkedAt = GameClock ? GameClock : 1;
                        talkedAtReal = std::chrono::steady_clock::now();
                    }
                    const bool waitedOut = GameClock - talkedAt >= kTalkAnswerMs &&
                                           std::chrono::steady_clock::now() - talkedAtReal >=
                                               std::chrono::milliseconds(kTalkAnswerMs);
                    if (!waitedOut) {
                        ++awaited;
                        return false;
                    }
                    talksBefore = AttackSerial;
                    talkedAt = 0;
                }
                if (lpHoverChar == unit) {
                    plat::InjectInput(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(aim.x, aim.y));
                    pressed = true;
                    ++presses;
                    return false;
                }
                int rect[4];
                if (MainPipeline.ProjectBox(unit->pX, unit->pY + 8192, unit->pZ, 8192, 8192 * 2, rect,
                                            nullptr) <= 0)
                    return false;
                aim = {(rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2};
                ++aims;
                MoveTo(aim.x, aim.y);
                return false;
            },
            bound);
        if (pressed) plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(aim.x, aim.y));
        pressReport = std::to_string(presses) + " presses, " + std::to_string(aims) + " aims at " +
                      std::to_string(aim.x) + ", " + std::to_string(aim.y) + ", " + std::to_string(busy) +
                      " frames with a target or an action, " + std::to_string(awaited) +
                      " awaiting the answer to a talk; over " +
                      (lpHoverChar ? lpHoverChar->smCharInfo.szName : "no unit") +
                      "; after the last press: " + lastShown;
        return reached;
    }

    // Walks to a step in front of the NPC and clicks him where the view draws him, until the
    // window his talk opens is open.
    template <class Open> void TalkTo(const char* name, POINT at, Open open) {
        ASSERT_NO_FATAL_FAILURE(WalkTo(at.x, at.y + 90, 60s));
        // An open bag covers the lower half of the view, where the NPC stands.
        if (InventoryWindow::isOpen) {
            const int32_t* x = InventoryButtons[4];
            Click((x[0] + x[2]) / 2, (x[1] + x[3]) / 2);
            ASSERT_FALSE(InventoryWindow::isOpen) << "the bag's close button left it open";
        }
        smUNIT* npc = nullptr;
        ASSERT_TRUE(FramesUntil([&] { return (npc = UnitNamed(name)) != nullptr; }, 20s))
            << name << " is not shown; " << MonstersShown();
        const bool talked = PressOn(npc, open, 30s);
        KeepFrame(std::string("talk_") + name + ".png");
        ASSERT_TRUE(talked) << "talking to " << name << " opened nothing: " << pressReport
                            << " (the portrait's mark " << PortraitState.npcMark << "); " << MonstersShown()
                            << "\n"
                            << ServerLogs();
    }

    // The guide pet's pages over the top of the view shut with their close button, as a player
    // does to see what lies under them.
    void ShutThePetsPages() {
        ASSERT_TRUE(FramesUntil(
            [&] {
                if (!GuidePetState.showing) return true;
                Click(547, 106);
                return false;
            },
            20s))
            << "the guide pet's pages stay";
    }

    // The first bag item of the family (the code's upper half), or none.
    static sITEM* Carried(uint32_t family) {
        for (sITEM& item : InventoryWindow::page1)
            if (item.inUse && (item.info.code & 0xFFFF0000u) == family) return &item;
        return nullptr;
    }

    // A click (or a right click) on an item lying in a window whose left edge is at left.
    void ClickItem(const sITEM& item, int left, bool right = false) {
        const int x = left + item.x + item.pixelWidth / 2, y = item.y + item.pixelHeight / 2;
        if (!right) {
            Click(x, y);
            return;
        }
        MoveTo(x, y);
        Frames(1);
        plat::InjectInput(MainWindow, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
        Frames(2);
        plat::InjectInput(MainWindow, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
        Frames(2);
    }

    // The amount typed in the open box of kind and its OK button clicked.
    void TypeAmountAndOk(int kind, int amount) {
        ASSERT_TRUE(FramesUntil([&] { return AmountBoxes[kind].open != 0; })) << "no amount box " << kind;
        for (const char digit : std::to_string(amount)) {
            plat::InjectInput(MainWindow, WM_KEYDOWN, static_cast<WPARAM>(digit), 1);
            Frames(1);
            plat::InjectInput(MainWindow, WM_KEYUP, static_cast<WPARAM>(digit),
                              static_cast<LPARAM>(0xC0000001u));
            Frames(1);
        }
        EXPECT_EQ(AmountBoxes[kind].amount, amount);
        const sAMOUNT_BOX& box = AmountBoxes[kind];
        Click(box.x + 56, box.y + 104);
        ASSERT_TRUE(FramesUntil([&] { return AmountBoxes[kind].open == 0; }));
    }

    // The left button pressed on a weak monster and held: the player walks up and strikes once.
    // The end of the strike lets the target go, and nothing takes it again while the button stays
    // down: a held button strikes no more (one click a strike, as the README says).
    void HoldTheButtonOnTheWeakMonster() {
        smUNIT* own = PlayerUnit;
        smUNIT* chosen = nullptr;
        POINT at{};
        const int32_t expBefore = own->smCharInfo.expLow;
        // The pointer goes over the nearest one that comes out, and the button is pressed once a
        // frame found it under the pointer. A monster that wandered from under the pointer before the
        // press (a slow frame) is not taken: the player lets go and aims again, as a player would.
        bool taken = false, struck = false;
        int strikes = 0;
        bool striking = false;
        auto countStrikes = [&] {
            const bool now = MotionOfUnit(own) == MOTION_STATE_ATTACK;
            if (now && !striking) ++strikes;
            striking = now;
        };
        std::string trace;
        for (int attempt = 0; attempt < 5 && !struck; ++attempt) {
            taken = false;
            chosen = nullptr;
            const bool aimed = FramesUntil(
                [&] {
                    const std::vector<smUNIT*> shown = WeakMonstersNearestFirst();
                    if (shown.empty()) return false;
                    // Whichever weak monster the pointer came to rest on is taken.
                    if (chosen && IsLivingWeakMonster(lpHoverChar)) {
                        chosen = lpHoverChar;
                        return true;
                    }
                    // The nearest whose middle shows in the open view: the panels over the view's
                    // edges take the pointer from the world.
                    for (smUNIT* monster : shown) {
                        int rect[4];
                        if (MainPipeline.ProjectBox(monster->pX, monster->pY + 4096, monster->pZ, 4096, 8192,
                                                    rect, nullptr) <= 0)
                            continue;
                        const POINT middle = {(rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2};
                        if (middle.x < 20 || middle.x > WinSizeX - 20 || middle.y < 60 ||
                            middle.y > WinSizeY - 140)
                            continue;
                        chosen = monster;
                        at = middle;
                        MoveTo(at.x, at.y);
                        break;
                    }
                    return false;
                },
                20s);
            if (!aimed) {
                // None showed its middle in the open view (one that wandered off past the view's
                // top edge): the player walks up to the nearest, as he would, and aims again.
                const std::vector<smUNIT*> shown = WeakMonstersNearestFirst();
                if (shown.empty()) {
                    // None off the town's ground: back into the forest, where one comes out.
                    ASSERT_NO_FATAL_FAILURE(WalkTo(kForestEdge.x, kForestEdge.y, 60s));
                    ASSERT_TRUE(FramesUntil([&] { return !WeakMonstersNearestFirst().empty(); }, 60s))
                        << "no " << kWeakMonster << " is shown; " << MonstersShown() << "\n"
                        << ServerLogs();
                    continue;
                }
                const smUNIT* far = shown.front();
                const int64_t d = std::max<int64_t>(GroundDistance(own, far), 1);
                const int fx = far->pX >> 8, fz = far->pZ >> 8;
                const int dx = (own->pX >> 8) - fx, dz = (own->pZ >> 8) - fz;
                ASSERT_NO_FATAL_FAILURE(WalkTo(fx + static_cast<int>(dx * kFarStop / d),
                                               fz + static_cast<int>(dz * kFarStop / d), 60s));
                continue;
            }
            plat::InjectInput(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
            taken = FramesUntil(
                [&] { return lpTargetChar == chosen || MotionOfUnit(own) == MOTION_STATE_ATTACK; }, 3s);
            if (!taken) {
                ASSERT_NO_FATAL_FAILURE(LetGoOverTheGround(at));
                continue;
            }
            // Up to the monster, the strike, and its end. What the player did on the way is traced
            // for the failure message: each change of his motion, walk, pending action or target. A
            // monster that walked onto the town's ground draws the player there, where he does not
            // strike: he lets go, walks back into the forest and aims again, as a player would.
            std::string lastState;
            const auto traceStart = GameClock;
            bool inTown = false;
            trace += " (attempt " + std::to_string(attempt + 1) + ")";
            struck = FramesUntil(
                         [&] {
                             countStrikes();
                             std::ostringstream now;
                             now << MotionOfUnit(own) << "/" << own->movingFlag << "/" << bTargetAction << "/"
                                 << (lpTargetChar ? static_cast<int64_t>(lpTargetChar->serverId) : -1) << "/"
                                 << (lpTargetChar ? GroundDistance(own, lpTargetChar) : -1);
                             if (now.str() != lastState && trace.size() < 4000) {
                                 lastState = now.str();
                                 trace += " " + std::to_string(GameClock - traceStart) + "ms:" + lastState;
                             }
                             inTown = strikes == 0 && IsPlayerInTown();
                             return (strikes > 0 && !striking) || inTown;
                         },
                         30s) &&
                     !inTown;
            if (inTown) {
                trace += " in the town";
                ASSERT_NO_FATAL_FAILURE(LetGoOverTheGround(at));
                ASSERT_NO_FATAL_FAILURE(WalkTo(kForestEdge.x, kForestEdge.y, 60s));
            }
            if (!struck && !inTown) break;
        }
        ASSERT_TRUE(taken) << "no " << kWeakMonster << " came under the pointer and was taken by the press; "
                           << MonstersShown() << "\n"
                           << ServerLogs();
        ASSERT_TRUE(struck) << "the held button never struck; " << MonstersShown() << "; "
                            << (chosen ? PursuitShown(chosen) : std::string())
                            << "; motion/walk/action/target/"
                            << "distance:" << trace << "\n"
                            << ServerLogs();
        EXPECT_EQ(LeftButtonHeld, 1) << "the button is still down";
        EXPECT_EQ(lpTargetChar, nullptr) << "the end of the strike lets the target go";
        // Held on, the button strikes no more.
        const auto until = std::chrono::steady_clock::now() + 3s;
        FramesUntil(
            [&] {
                countStrikes();
                return std::chrono::steady_clock::now() >= until;
            },
            5s);
        EXPECT_EQ(strikes, 1) << "a held button struck again; " << MonstersShown();
        ASSERT_NO_FATAL_FAILURE(LetGoOverTheGround(at));
        RecordProperty("weapon_held", std::to_string(own->weaponCode));
        RecordProperty("experience_from_the_hold", std::to_string(own->smCharInfo.expLow - expBefore));
    }

    // The kill's drop lies where the monster fell. With the A key held (the units are then not
    // taken under the pointer, as the monsters around would be) the pointer goes over it and the
    // button is pressed: the player walks up and asks for it; the server takes it off the ground,
    // which the client is told, and delivers it; the client keeps the delivery until the server
    // answers the receipt it sends, then puts it in the bag.
    void PickUpTheDrop() {
        DropItem* drop = nullptr;
        ASSERT_TRUE(FramesUntil(
            [&] {
                for (DropItem& d : DropItems)
                    if (d.inUse && std::abs((d.x >> 8) - fellAt.x) < 64 &&
                        std::abs((d.z >> 8) - fellAt.y) < 64) {
                        drop = &d;
                        return true;
                    }
                return false;
            },
            20s))
            << "nothing lies where the monster fell, at " << fellAt.x << ", " << fellAt.y << "\n"
            << ServerLogs();
        const std::string what = drop->name;
        const int32_t deliveries = ReceivedItemRing.writeCount;
        plat::InjectInput(MainWindow, WM_KEYDOWN, 'A', 0x001E0001);
        bool aimed = false, pressed = false;
        int presses = 0;
        POINT at{};
        const bool taken = FramesUntil(
            [&] {
                if (pressed) {
                    plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
                    pressed = false;
                }
                if (!drop->inUse && ReceivedItemRing.writeCount > deliveries) return true;
                // On the way to it, or asked for and not yet answered.
                if (lpTargetItem || bTargetAction || lpTargetChar || !drop->inUse || !IsPickupIdle())
                    return false;
                if (aimed && lpHoverItem == drop) {
                    plat::InjectInput(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                    pressed = true;
                    ++presses;
                    return false;
                }
                if (!drop->visible || drop->screenDepth <= 0) return false;
                at = {drop->screenX, drop->screenY};
                MoveTo(at.x, at.y);
                aimed = true;
                return false;
            },
            60s);
        if (pressed) plat::InjectInput(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        plat::InjectInput(MainWindow, WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u));
        ASSERT_TRUE(taken) << "the " << what << " was not picked up after " << presses
                           << " presses: " << (drop->inUse ? "it still lies" : "it left the ground") << ", "
                           << ReceivedItemRing.writeCount - deliveries << " deliveries; " << MonstersShown()
                           << "\n"
                           << ServerLogs();
        // The delivery is held until the server answers its receipt; then it goes into the bag.
        const uint8_t* held =
            ReceivedItemRing.entries[(ReceivedItemRing.writeCount - 1) % RECEIVED_ITEM_RING_SIZE];
        ASSERT_TRUE(FramesUntil(
            [&] {
                int32_t code;
                std::memcpy(&code, held + RECEIVED_ITEM_PENDING_OFFSET, sizeof code);
                return code == 0;
            },
            20s))
            << "the " << what << " was delivered but never put in the bag\n"
            << ServerLogs();
        Frames(1);
    }

    // A monster's hits land on the player. Not the fought one's, as a rule: each of the player's
    // blows makes it flinch and pushes it back, which cuts its swing short. The one killed lies a
    // while and leaves, the forest brings the next, and it strikes the player who stands by.
    // (When the hit-chance table has no span for the difference of a monster's rating and the
    // player's defence, as for a new character against these, the monster's chance is the last
    // one reckoned: none before the player's own first stroke, so the wait counts from the fight.)
    void TheMonstersHitsLanded() {
        smUNIT* own = PlayerUnit;
        ASSERT_TRUE(FramesUntil([&] { return lowestLife < own->smCharInfo.lifeMax; }, 60s))
            << "the monsters' hits never landed; " << MonstersShown() << "\n"
            << ServerLogs();
        EXPECT_GT(own->smCharInfo.life, 0) << "the player died";
    }

    // The left button held on the ground ahead: the player walks there, and stops when it is let go.
    void WalkAhead() {
        smUNIT* own = PlayerUnit;
        const int fromX = own->pX, fromZ = own->pZ;
        // Pressed over the ground: a press on a monster strikes it.
        POINT at{400, 200};
        ASSERT_TRUE(PointAtTheGround(at, 0)) << MonstersShown();
        plat::InjectInput(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        ASSERT_TRUE(FramesUntil(
            [&] { return std::abs(own->pX - fromX) + std::abs(own->pZ - fromZ) > 64 * 256; }, 20s))
            << "the player did not walk; " << MonstersShown();
        ASSERT_NO_FATAL_FAILURE(LetGoOverTheGround(at));
        ASSERT_TRUE(FramesUntil([&] { return own->movingFlag == 0; })) << MonstersShown();
        Frames(20);
    }

    // The lines the pinned chat box shows in the next frame: what its history draws at x 16 (each
    // row a shadow one pixel up and left, then the line).
    std::vector<std::string> HistoryLines() {
        testing_support::TextRecordingFont recorder;
        {
            ScopedValue<ID3DXFont*> font{TextFont, &recorder};
            Frames(1);
        }
        std::vector<std::string> lines;
        for (const auto& row : recorder.rows)
            if (row.x == 16) lines.push_back(row.text);
        return lines;
    }
    // A line typed in the chat input (opened with Enter unless a line said before left it open)
    // and said with Enter.
    void SayInTheChat(const char* text) {
        if (ActiveChatEdit != ChatEdit) Key(VK_RETURN);
        ASSERT_TRUE(FramesUntil([&] { return ActiveChatEdit == ChatEdit; }));
        Type(text);
        Key(VK_RETURN);
    }
    // Ctrl+Enter with the chat input closed: the chat box is pinned, or unpinned when it was.
    void ToggleTheChatPin() {
        plat::InjectInput(MainWindow, WM_KEYDOWN, VK_CONTROL, 0x001D0001);
        Key(VK_RETURN);
        plat::InjectInput(MainWindow, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC01D0001u));
    }
    // How often the history box shows the line, and all its lines for a failure message.
    static int HistoryShows(const std::vector<std::string>& lines, const std::string& text) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    static std::string Shown(const std::vector<std::string>& lines) {
        std::string shown;
        for (const std::string& line : lines)
            shown += "\n  " + line;
        return shown;
    }
    // Frames until the history box shows every one of the lines.
    bool HistoryComesToShow(std::initializer_list<std::string> wanted, std::vector<std::string>* lines,
                            std::chrono::seconds bound = 30s) {
        return FramesUntil(
            [&] {
                *lines = HistoryLines();
                for (const std::string& w : wanted)
                    if (HistoryShows(*lines, w) == 0) return false;
                return true;
            },
            bound);
    }
    // The chat box pinned with Ctrl+Enter; a line said and a line shouted (an "@" line, which the
    // server relays to everyone in reach and back to the one who shouted): the history shows the
    // line said, the shout as the client wrote it and the shout as the server relayed it.
    void ChatAndReadTheHistory() {
        ToggleTheChatPin();
        ASSERT_TRUE(FramesUntil([&] { return InterfaceMainBar::chatPinned == 1; }));
        const std::string said = std::string(kCharacter) + ": well met";
        const std::string shouted = std::string(kCharacter) + ": anyone near";
        ASSERT_NO_FATAL_FAILURE(SayInTheChat("well met"));
        ASSERT_NO_FATAL_FAILURE(SayInTheChat("@anyone near"));
        auto count = [](const std::vector<std::string>& lines, const std::string& line) {
            return std::count(lines.begin(), lines.end(), line);
        };
        std::vector<std::string> lines;
        const bool relayed = FramesUntil(
            [&] {
                lines = HistoryLines();
                return count(lines, shouted) >= 2;
            },
            20s);
        std::string shown;
        for (const std::string& line : lines)
            shown += "\n  " + line;
        EXPECT_TRUE(relayed) << "the server's relay of the shout never reached the history; it shows:"
                             << shown << "\n"
                             << ServerLogs();
        EXPECT_EQ(count(lines, said), 1) << "the history shows:" << shown;
        // The input closed with Escape, which takes the box away with it.
        if (ActiveChatEdit) Key(VK_ESCAPE);
        EXPECT_TRUE(FramesUntil([&] { return ActiveChatEdit == nullptr; }));
        EXPECT_EQ(InterfaceMainBar::chatPinned, 0);
        EXPECT_TRUE(HistoryLines().empty()) << "the box is gone";
    }

    // Shift+Esc: the quit saves, and ends once the server acknowledged the save.
    void SaveAndQuit() {
        // A quit is refused for ten seconds after a fight.
        ASSERT_TRUE(FramesUntil([&] { return !LastFightTime || GameClock - LastFightTime >= 10000; }, 30s));
        plat::InjectInput(MainWindow, WM_KEYDOWN, VK_SHIFT, 0x002A0001);
        plat::InjectInput(MainWindow, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        plat::InjectInput(MainWindow, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
        plat::InjectInput(MainWindow, WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC02A0001u));
        ASSERT_TRUE(FramesUntil([&] { return QuitRequested == 1; }));
        // The message loop's quit check, once a frame as the entry function runs it.
        ASSERT_TRUE(FramesUntil([&] { return CheckQuitRequest() == 1; }, 30s)) << ServerLogs();
        EXPECT_EQ(QuitSaveSent, 1);
        EXPECT_EQ(IsGameSaveAcknowledged(), 1) << "the quit waited out the acknowledgement\n" << ServerLogs();
        SetGameMode(0);
        CloseAllServerLinks();
    }

    // The listed character clicked where the screen draws it, the select button, the confirm box
    // answered with Enter: the game starts with it.
    void SelectCharacter() {
        CharSelectScreen& cs = *lpCharSelectScreen;
        smUNIT& listed = cs.characters[0];
        ASSERT_TRUE(listed.inUse);
        int rect[4];
        ASSERT_GT(
            MainPipeline.ProjectBox(listed.pX, listed.pY + 8192, listed.pZ, 8192, 8192 * 2, rect, nullptr),
            0);
        Click((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
        ASSERT_EQ(cs.selected, 0);
        Click(cs.centreX - 120 + 40, WinSizeY - 40 + 16); // the select button
        ASSERT_TRUE(FramesUntil([&] { return cs.confirmMode == 2 && cs.confirmBox.shown; }));
        Key(VK_RETURN);
        ASSERT_TRUE(FramesUntil([&] { return GameMode == 2; })) << ServerLogs();
        EXPECT_STREQ(szCharName, character);
    }

    void PlayAndReturn(bool fight);

    // The server's forest brings only its weak monster (the sample's draws among four, and a group
    // of another fills the spawn point by the border for a while), one at a time: the fight is the
    // same each run, and a new character outlives it: three at once outstrike his healing when his
    // client runs behind the server's clock, as on a loaded machine, and he fell.
    void OneWeakMonsterAtATime() {
        serverDir.write("game/gameserver/field/fore-1.ase.spm",
                        "*ACTOR\t\t\"Meadow Grub\"\t100\n*MAX_ACTOR_POS\t1\n*DELAY\t5 20\n*MAX_ACTOR\t1\n");
        // Nor does one come in a pair.
        const std::string grub = "game/gameserver/monster/meadow_grub.inf";
        std::string row = serverDir.read(grub);
        const std::string pair = "*조직\t\t1 2", single = "*조직\t\t1 1";
        const size_t group = row.find(pair);
        ASSERT_NE(group, std::string::npos) << "the weak monster comes in groups no longer";
        row.replace(group, pair.size(), single);
        serverDir.write(grub, row);
    }

    // The character's record file, written at logout or by the shutdown save.
    std::filesystem::path RecordFile(const std::string& name = kCharacter) const {
        const std::filesystem::path root = serverDir.file("game/DataServer/userdata");
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec))
            if (entry.path().filename() == name + ".dat") return entry.path();
        return {};
    }
};

} // namespace e2e
