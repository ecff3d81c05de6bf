// The game server's start-up, its headless control window and the shutdown save. The window
// opens no display: its log pane is the server log (echoed to standard output), its menu commands
// come as console lines and it has no tray icon.
#include "server/core/server_core.h"
#include "server/core/link_drops.h"

#include "base/logger.h"
#include "base/process_globals.h"
#include "engine/engine_config.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/server_mode.h"
#include "net/socket_window_messages.h"
#include "server/accounts/account_book.h"
#include "server/accounts/login_messages.h"
#include "server/core/admin_listener.h"
#include "server/clan_web/clan_web_listener.h"
#include "server/core/admission.h"
#include "server/core/client_intake.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_hooks.h"
#include "server/core/server_settings_file.h"
#include "server/log/server_logs.h"
#include "server/players/player_messages.h"
#include "server/record/account_files.h"
#include "server/record/data_maintenance.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/record/warehouse_file.h"
#include "server/rules/castle_money.h"
#include "server/rules/grand_fury_fight.h"
#include "server/rules/npc_events.h"
#include "server/rules/npc_shop.h"
#include "server/rules/npc_talk.h"
#include "server/rules/server_rules.h"
#include "server/rules/skill_training.h"
#include "server/rules/trade_moves.h"
#include "server/world/server_world.h"
#include "units/model_cache.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/model_release.h"
#include "world/server_hooks.h"
#include "world/stage_pair.h"

#include "winsock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <sanitizer/asan_interface.h>

CRITICAL_SECTION csServerUpdate;
HWND ServerWindow = nullptr;
smUNIT* ServerUnits = nullptr;
ServerArea* AreaTable = nullptr;
uint8_t* RecordBufferBlock = nullptr;

namespace {

// The class name is also the window's first name, until the title replaces it.
constexpr char SERVER_CLASS_NAME[] = "드라보 온라인 게임서버";
constexpr char SERVER_TITLE[] = "Dravo GameServer[ VQ_VIETNAM ]";
constexpr int SERVER_ICON = 112;
constexpr int LOG_PANE_ID = 101;

HINSTANCE ServerInstance = nullptr;
HWND LogPane = nullptr;
// A second lock made with the update lock; the server takes it nowhere.
CRITICAL_SECTION ServerSpareLock;

// What the control window's menu shows; the headless server only keeps it.
struct ServerMenuState {
    int startEnabled = 1;
    int stopEnabled = 0;
    int shutdownEnabled = 1;
    int viewChecked = SERVER_CMD_VIEW_SERVER;
} ServerMenu;

void MakeServerLocks() {
    if (!csServerUpdate.initialized) InitializeCriticalSection(&csServerUpdate);
    if (!ServerSpareLock.initialized) InitializeCriticalSection(&ServerSpareLock);
}

void RegisterServerClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ServerWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(SERVER_ICON));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = "IDR_MENU1";
    wc.lpszClassName = SERVER_CLASS_NAME;
    RegisterClassA(&wc);
}

int PlayerCapacityFromSettings() {
    const int wanted = ServerSettings.playerCapacity;
    if (wanted <= 0) return DEFAULT_PLAYER_CAPACITY;
    if (wanted % PLAYER_BLOCK_SIZE != 0 || wanted > MAX_PLAYER_CAPACITY) {
        Logger::Instance()->Log(
            LOG_ERROR, "server: a player capacity of %d is not a multiple of %d up to %d; %d is used", wanted,
            PLAYER_BLOCK_SIZE, MAX_PLAYER_CAPACITY, DEFAULT_PLAYER_CAPACITY);
        return DEFAULT_PLAYER_CAPACITY;
    }
    return wanted;
}

// The linked server's address from the settings; a text that is no address means no link.
void ReadLinkedServerAddress() {
    LinkedServer.addressText[0] = '\0';
    LinkedServer.address = 0;
    char text[SERVER_ADDRESS_TEXT_SIZE + 1];
    std::memcpy(text, ServerSettings.linkedServerAddress, SERVER_ADDRESS_TEXT_SIZE);
    text[SERVER_ADDRESS_TEXT_SIZE] = '\0';
    uint32_t host = 0;
    if (!text[0]) return;
    if (!ParseHostAddress(text, &host)) {
        Logger::Instance()->Log(LOG_ERROR, "server: the linked-server address \"%.15s\" is no IPv4 address",
                                text);
        return;
    }
    snprintf(LinkedServer.addressText, sizeof LinkedServer.addressText, "%s", text);
    LinkedServer.address = htonl(host);
}

template <class T> T* AllocZeroed(size_t count) {
    return static_cast<T*>(calloc(count, sizeof(T)));
}

// The unit table's memory, kept for the process's life once allocated: a server started again in
// the same process (the tests start hundreds) clears the 44 MB it has, where a fresh allocation
// faulted in as many new pages each time, which cost several times the clearing.
smUNIT* UnitTableStore = nullptr;

smUNIT* ZeroedUnitTable() {
    if (!UnitTableStore) return UnitTableStore = AllocZeroed<smUNIT>(SERVER_UNIT_COUNT);
    ASAN_UNPOISON_MEMORY_REGION(UnitTableStore, sizeof(smUNIT) * SERVER_UNIT_COUNT);
    std::memset(static_cast<void*>(UnitTableStore), 0, sizeof(smUNIT) * SERVER_UNIT_COUNT);
    return UnitTableStore;
}

} // namespace

void AddServerTrayIcon() {}
void RemoveServerTrayIcon() {}

int StartGameServer(HINSTANCE instance, int classRegistered, LPSTR, int showCommand) {
    ServerInstance = instance;
    ResetServerExit();
    // Mend: the sine tables were filled only as a side effect of reading dravo.ini, so a server
    // started without that file turned every heading of the area skills and the monsters' moves
    // into a zero vector.
    InitSinCosTables();
    if (!classRegistered) RegisterServerClass(instance);
    ServerWindow =
        CreateWindowExA(0, SERVER_CLASS_NAME, SERVER_CLASS_NAME, WS_MINIMIZE | WS_SYSMENU | WS_MINIMIZEBOX,
                        CW_USEDEFAULT, CW_USEDEFAULT, 320, 240, nullptr, nullptr, instance, nullptr);
    MakeServerLocks(); // also when the window could not be made
    if (ServerWindow) {
        ShowWindow(ServerWindow, showCommand);
        UpdateWindow(ServerWindow);
        SetWindowTextA(ServerWindow, SERVER_TITLE);
    }
    AddServerTrayIcon();
    InstallServerSignalHandlers();
    bServerMode = 1;
    MainWindow = ServerWindow;
    // The socket layer's table has the player table's size.
    const int capacity = PlayerCapacityFromSettings();
    if (SetPlayerCapacity(capacity) != 1 || SetConnectionTableSize(capacity) != 1)
        Logger::Instance()->Log(LOG_ERROR, "server: the tables could not be given %d slots", capacity);
    SetWorkerCounts(ServerHost.receiveWorkers, ServerHost.sendWorkers);
    InitNetwork(1);
    InitGameServer();
    const int port = ServerListenPort();
    uint32_t listenHost = 0;
    ListenHostAddress =
        ParseHostAddress(ServerHost.listenAddress, &listenHost) ? listenHost : INADDR_LOOPBACK;
    // The login carries the password merely scrambled: off this machine it is readable on the way.
    if ((ListenHostAddress & 0xFF000000u) != 0x7F000000u)
        Logger::Instance()->Log(LOG_ERROR,
                                "server: listening on %s: passwords cross that network unencrypted",
                                ServerHost.listenAddress);
    if (!StartListenSocket(port))
        Logger::Instance()->Log(LOG_ERROR, "server: not listening on port %d", port);
    ServerMenu.stopEnabled = 1;
    ServerMenu.startEnabled = 0;
    return 1;
}

int AllocServerMemory() {
    PlayerTable = AllocZeroed<rsPLAYINFO>(static_cast<size_t>(PlayerCapacity));
    ForgetNpcTalks(); // a new table's slots talked to no one yet
    ForgetRemoteShops();
    ForgetSkillRaises();
    ForgetEventPayments();
    ForgetGrandFuryFight();
    NoticeRing = AllocZeroed<NoticeRingEntry>(NOTICE_RING_SIZE);
    // The unit table starts all zero (InitServerUnits then readies each unit).
    ServerUnits = ZeroedUnitTable();
    if (!PlayerTable || !NoticeRing || !ServerUnits) {
        Logger::Instance()->Log(LOG_ERROR, "server: the server tables could not be allocated");
        FreeServerMemory();
        return 0;
    }
    return 1;
}

int FreeServerMemory() {
    // Each player's open warehouse, record in transfer and gift list are his own: a player still in
    // the game at shutdown never reaches the release of his slot.
    if (PlayerTable)
        for (int i = 0; i < PlayerCapacity; ++i) {
            rsPLAYINFO& p = PlayerTable[i];
            rsFreeWareHouse(&p);
            free(p.TransRecordData);
            p.TransRecordData = nullptr;
            free(p.pGiftList);
            p.pGiftList = nullptr;
        }
    free(PlayerTable);
    PlayerTable = nullptr;
    free(NoticeRing);
    NoticeRing = nullptr;
    free(ConnectionAddressBuffer);
    ConnectionAddressBuffer = nullptr;
    FreeSeenSeq();
    return 1;
}

namespace {
// The unit table, which the shutdown lets go itself (its memory stays for the next start). Its
// records hold nothing that needs releasing: the server keeps every model it loaded in the caches.
void FreeServerUnits() {
    // Between runs the memory is out of bounds to the address sanitizer, as a freed table was: a
    // unit pointer kept past the shutdown is still caught.
    if (UnitTableStore) ASAN_POISON_MEMORY_REGION(UnitTableStore, sizeof(smUNIT) * SERVER_UNIT_COUNT);
    ServerUnits = nullptr;
}

// A stretch of a record's bytes.
struct ByteSpan {
    size_t offset;
    size_t size;
};

// A run of zeros shorter than this between two stretches is copied with them: one copy in place of
// many small ones, in memory that is written anyway.
constexpr size_t SHORT_ZERO_RUN = 64;

// The stretches of a record that hold bytes other than zero.
std::vector<ByteSpan> NonZeroSpans(const void* record, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    std::vector<ByteSpan> spans;
    for (size_t i = 0; i < size; ++i) {
        if (!bytes[i]) continue;
        if (!spans.empty() && i - (spans.back().offset + spans.back().size) < SHORT_ZERO_RUN)
            spans.back().size = i + 1 - spans.back().offset;
        else
            spans.push_back({i, 1});
    }
    return spans;
}
} // namespace

void InitServerUnits() {
    InitModelCaches();
    // Each unit starts as a new record does (cleared, then Init), without a stage. The table comes
    // zeroed from calloc, so only the bytes of such a record that are not zero are written to it:
    // the pages of the table that hold nothing else (a quarter of its 44 MB, as Init's other values
    // lie spread over each record) stay untouched until a unit is used, where readying every record
    // wrote all of the table at each start.
    const auto fresh = std::make_unique<smUNIT>();
    fresh->ownStage = nullptr;
    const auto* from = reinterpret_cast<const uint8_t*>(fresh.get());
    const std::vector<ByteSpan> spans = NonZeroSpans(from, sizeof(smUNIT));
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        auto* to = reinterpret_cast<uint8_t*>(&ServerUnits[i]);
        for (const ByteSpan& span : spans)
            std::memcpy(to + span.offset, from + span.offset, span.size);
    }
}

void InitServerAreas() {
    BuildFieldTable();
    ClearStagePair();
    for (int i = 0; i < FieldCount && i < SERVER_AREA_COUNT; ++i) {
        sFIELD* field = &FieldTable[i];
        if (!field->szStageFile[0]) continue;
        LoadArea(&AreaTable[i], field->szStageFile);
        AreaTable[i].field = field;
    }
    DefaultUnitStage = AreaTable[0].stage;
}

void FreeServerModels() {
    FreeModelCaches();
}

int InitGameServer() {
    nNoticeWriteIndex = 0;
    szServerNotice[0] = '\0';
    nNoticeChangeCount = 0;
    if (!AllocServerMemory()) return 1;
    if (!rsPrepareDataFolders())
        Logger::Instance()->Log(LOG_ERROR, "server: the data folders could not all be made");
    LoadAccountBook();
    if (!rsInitRecordSaveQueue())
        Logger::Instance()->Log(LOG_ERROR, "server: the record save queue could not start");
    // A trade a crash cut short reaches both records before anyone logs in.
    SettleTradeMoves();
    RecordBufferBlock = nullptr;
    if (ServerSettings.keepRecordBuffers) {
        RecordBufferBlock =
            AllocZeroed<uint8_t>(static_cast<size_t>(PlayerCapacity) * PLAYER_RECORD_BUFFER_SIZE);
        if (!RecordBufferBlock)
            MessageBoxA(ServerWindow, "Error Record Memory", "Alloc Failed - Dravo Server", MB_OK);
    }
    for (int i = 0; i < PlayerCapacity; ++i) {
        std::memset(static_cast<void*>(&PlayerTable[i]), 0, sizeof(rsPLAYINFO));
        PlayerTable[i].lpRecordDataBuff =
            RecordBufferBlock ? RecordBufferBlock + static_cast<size_t>(i) * PLAYER_RECORD_BUFFER_SIZE
                              : nullptr;
    }
    CreateImageMaterials();
    InitServerUnits();
    LoadMonsterTable();
    LoadItemDefinitionTable();
    PreloadCharModels();
    PreloadHeadModels();
    PreloadDropItemModels();
    LoadGiftDropTables();
    // Every area starts cleared: calloc's pages are zero, with no pass over the table's 39 MB.
    AreaTable = AllocZeroed<ServerArea>(SERVER_AREA_COUNT);
    if (!AreaTable) {
        Logger::Instance()->Log(LOG_ERROR, "server: the area table could not be allocated");
        return 1;
    }
    InitServerAreas();
    ApplyMonsterNameOverrides();
    bWorldRuns = ServerSettings.worldStep ? 1 : 0;
    ReadNetworkRangeSettings();
    ResetServerLoopClock();
    if (ServerWindow) SetTimer(ServerWindow, SERVER_TIMER_ID, SERVER_TIMER_MS, nullptr);
    dwServerTick = GetTickCount();
    OnServerStart();
    LoadSpecialItemFile();
    ReadLinkedServerAddress();
    StartLinkedServer();
    StartAdminListener();
    StartClanWebService();
    std::memset(RulesScoreArea, 0, sizeof RulesScoreArea);
    QuestRandomNumber = rand() % 45 + 1;
    ResetCastleSiegeState();
    LoadCastleFile();
    std::memset(RulesWorkArea, 0, sizeof RulesWorkArea);
    return 1;
}

LRESULT CALLBACK ServerWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        LogPane = CreateWindowExA(
            0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL,
            16, 16, 288, 208, hwnd, reinterpret_cast<HMENU>(LOG_PANE_ID), ServerInstance, nullptr);
        if (LogPane) {
            MoveWindow(LogPane, 16, 16, 288, 168, TRUE);
            ShowWindow(LogPane, SW_SHOW);
        }
        Logger::Instance()->Log(LOG_GAME, "System Initializing ( %d )", PlayerCapacity);
        MakeServerLocks();
        return 0;
    case WM_DESTROY:
        RemoveServerTrayIcon();
        WSACleanup();
        PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
    case WM_RBUTTONDOWN:
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    case WM_LBUTTONDBLCLK:
        ShowWindow(hwnd, SW_RESTORE);
        SetForegroundWindow(hwnd);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_SEND_COMPLETE:
        return 0;
    case WM_SOCKET_ACCEPT: {
        const int result = AcceptConnection(wParam, static_cast<int>(lParam));
        if (result != 1) {
            ++nAcceptFailures;
            nLastAcceptError = result;
        }
        return 0;
    }
    case WM_SOCKET_EVENT:
        DispatchSocketEvent(static_cast<SOCKET>(wParam), static_cast<int>(lParam));
        ++nSocketEvents;
        return 0;
    case WM_RECV_MESSAGE:
        return HandleClientMessage(reinterpret_cast<smRECV_RECORD*>(wParam));
    case WM_LOGIN_HASHED:
        return OnLoginHashed(lParam);
    case WM_COMMAND:
        OnServerCommand(static_cast<int>(LOWORD(wParam)));
        return 0;
    case WM_TIMER:
        OnServerTimer();
        return 0;
    case WM_SERVER_CONSOLE_LINE: {
        char* line = reinterpret_cast<char*>(lParam);
        OnServerConsoleLine(line);
        // It may carry a password typed for an account.
        if (line) SecureClear(line, std::strlen(line));
        delete[] line;
        return 0;
    }
    case WM_PLAYER_COUNT:
        WritePlayerCountLog();
        return nOnlinePlayers;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void OnServerCommand(int command) {
    switch (command) {
    case SERVER_CMD_SHUTDOWN:
        StartShutdownCountdown();
        ServerMenu.shutdownEnabled = 0;
        break;
    case SERVER_CMD_RELOAD_ITEM_LIST:
        EnterCriticalSection(&csServerUpdate);
        LoadSpecialItemFile();
        LeaveCriticalSection(&csServerUpdate);
        break;
    case SERVER_CMD_VIEW_SERVER:
    case SERVER_CMD_VIEW_GAME:
    case SERVER_CMD_VIEW_CONFIG:
    case SERVER_CMD_VIEW_AREA:
        ServerMenu.viewChecked = command;
        nServerView = command - SERVER_CMD_VIEW_SERVER;
        break;
    case SERVER_CMD_EXIT:
        // The headless server's departure: Exit stops the steps as on a windowed server, then saves
        // the players and ends the process. No window stays open here whose closing would end it
        // later, and a server whose steps have stopped serves its players nothing.
        ExitGameServer();
        break;
    default:
        break;
    }
}

void OnServerConsoleLine(const char* line) {
    if (!line) return;
    while (*line == ' ' || *line == '\t')
        ++line;
    char word[32];
    size_t n = 0;
    while (line[n] && line[n] != ' ' && line[n] != '\t' && line[n] != '\r' && line[n] != '\n' &&
           n + 1 < sizeof word) {
        word[n] = line[n];
        ++n;
    }
    word[n] = '\0';
    if (!word[0]) return;
    if (strcasecmp(word, "account") == 0) {
        AccountConsoleLine(line);
    } else if (strcasecmp(word, "count") == 0) {
        Logger::Instance()->Log(LOG_GAME, "players online: %d", nOnlinePlayers);
    } else if (strcasecmp(word, "shutdown") == 0) {
        OnServerCommand(SERVER_CMD_SHUTDOWN);
    } else if (strcasecmp(word, "exit") == 0) {
        OnServerCommand(SERVER_CMD_EXIT);
    } else if (strcasecmp(word, "reload") == 0) {
        OnServerCommand(SERVER_CMD_RELOAD_ITEM_LIST);
    } else if (MaintenanceConsoleLine(line)) {
        // scan, cancel, restore: the data server's maintenance
    } else if (CastleConsoleLine(line)) {
        // castle owner: the operator names the castle's owner clan
    } else {
        char* end = nullptr;
        const long command = strtol(word, &end, 10);
        if (end && *end == '\0' && command > 0 && command < 65536)
            OnServerCommand(static_cast<int>(command));
        else
            Logger::Instance()->Log(LOG_GAME, "unknown command: %s", word);
    }
}

void ShutdownGameServer() {
    // The link thread takes the update lock and the tables: it ends before they go.
    StopLinkedServerThread();
    StopAdminListener();
    StopClanWebService();
    nShutdownSaveFailures = 0;
    if (PlayerTable) {
        // The players held for their links leave first, their records and gifts saved.
        EnterServerUpdate();
        ReleaseWaitingPlayers();
        LeaveServerUpdate();
        for (int i = 0; i < PlayerCapacity; ++i) {
            rsPLAYINFO& p = PlayerTable[i];
            if (!p.lpsmSock || !p.lpRecordDataBuff || !p.szName[0]) continue;
            if (*reinterpret_cast<const int32_t*>(p.lpRecordDataBuff) <= 0) continue;
            if (rsWriteRecordFile(&p, p.szName, p.lpRecordDataBuff) == 1) {
                rsMergeDropList(&p);
                rsCheckRecordItems(&p, p.lpRecordDataBuff, 1);
            } else {
                ++nShutdownSaveFailures;
                Logger::Instance()->Log(LOG_ERROR, "server: the record of %s was not saved at shutdown",
                                        p.szName);
            }
        }
        for (int i = 0; i < PlayerCapacity; ++i)
            PlayerTable[i].lpRecordDataBuff = nullptr;
    }
    free(RecordBufferBlock);
    RecordBufferBlock = nullptr;
    rsFreeRecordSaveQueue();
    StopLoginHashing();
    ClearAccountBook();
    ForgetIdleAddresses();
    rsForgetNewCharacters();
    OnServerShutdown();
    EnterServerUpdate();
    // The connections outlive the table: they are told it is gone.
    for (smCONNECTION& c : ConnectionSlots())
        c.lpPlayInfo = nullptr;
    FreeServerModels();
    FreeImageMaterials();
    if (AreaTable) {
        for (int i = SERVER_AREA_COUNT - 1; i >= 0; --i)
            ReleaseArea(&AreaTable[i]);
        free(AreaTable);
        AreaTable = nullptr;
    }
    DefaultUnitStage = nullptr;
    FreeSpecialItemLists();
    FreeServerUnits();
    pCurrentUnit = nullptr;
    FreeServerMemory();
    LeaveServerUpdate();
}
