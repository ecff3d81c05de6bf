// A game server started inside the test process: its headless window, its tables, the socket
// layer in server mode listening on a free loopback port, and plain blocking clients that the
// test drives (each may come from its own loopback address). Every global the server touches is
// put back when the test ends.
#pragma once

#include "base/process_globals.h"
#include "engine/engine_config.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "net/protocol.h"
#include "net/server_mode.h"
#include "protocol/link_messages.h"
#include "server/core/admission.h"
#include "server/core/client_intake.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/core/server_settings_file.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/record/record_validation.h"
#include "server/rules/server_rules.h"
#include "support/guards.h"
#include "support/loopback.h"
#include "support/loopback_socket.h"
#include "support/scripted_client.h"
#include "support/temp_dir.h"
#include "units/model_cache.h"
#include "world/server_hooks.h"
#include "world/char_record.h"
#include "world/field_record.h"
#include "world/world_services.h"
#include "win32_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace server_test {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

struct Client {
    SOCKET s = INVALID_SOCKET;
    smCONNECTION* c = nullptr; // the connection that accepted it, once accepted
    int localPort = 0;
};

class ServerTest : public ::testing::Test {
  protected:
    ServerTest() {
        ServerSettings.addressLimit = MAX_PLAYER_CAPACITY;
        // Tests hold many connections that have not logged in, from one address; the share is
        // tested on its own with the default.
        ServerHost.preLoginLimit = MAX_PLAYER_CAPACITY;
        // The field table's start checks that the model folders hold files.
        for (const char* f : {"field/zorodive/", "image/dovarada/items/dropitem/", "effect/sky/skyrain/"})
            game.dir().write(std::string(f) + "sample.smd", "x");
        // A data tree that exists already: the start makes only its top folders, the record
        // writers the buckets they use.
        game.dir().write("DataServer/keep", "");
        // The server program makes LogFile for its own lines before the start (main), which the
        // dated logs share.
        std::filesystem::create_directory(game.dir().file("LogFile"));
        plat::ForgetPathCache();
    }

    void TearDown() override {
        for (Client& cl : clients)
            if (cl.s != INVALID_SOCKET) closesocket(cl.s);
        clients.clear();
        if (started) Stop();
    }

    // Starts the server with the settings the test has made (the world step and the player stream
    // off unless set; every address may hold many slots).
    void Start(int capacity = DEFAULT_PLAYER_CAPACITY) {
        // A port found free can be taken by another process before the server binds it (a busy
        // machine hands its ports out to outgoing connections): the start then tries another.
        for (int attempt = 0; attempt < 5; ++attempt) {
            int freePort = 0;
            WSADATA data;
            ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
            SOCKET probe = net_test::OpenLoopbackListener(0, &freePort);
            if (probe != INVALID_SOCKET) closesocket(probe);
            WSACleanup();
            ASSERT_NE(probe, INVALID_SOCKET);
            smConfig.mainServerPort = freePort;
            ServerSettings.playerCapacity = capacity;
            started = true;
            ASSERT_EQ(StartGameServer(nullptr, 0, nullptr, SW_SHOW), 1);
            ASSERT_NE(ServerWindow, nullptr);
            ASSERT_NE(PlayerTable, nullptr);
            ASSERT_EQ(PlayerCapacity, capacity);
            ASSERT_EQ(ConnectionTableSize, capacity);
            if (ListenSocket != 0) {
                port = freePort;
                // The test gives the timer messages itself.
                KillTimer(ServerWindow, SERVER_TIMER_ID);
                return;
            }
            // No countdown sleeps yet: a driven clock stays where the test set it.
            Stop(false);
        }
        FAIL() << "no port could be listened on: " << game.dir().read("error.log");
    }

    void Stop(bool wakeCountdown = true) {
        started = false;
        AtomicSet(bServerStopped, 1);
        // A countdown thread asleep on a driven clock ends once the clock passes its sleep.
        if (wakeCountdown && plat::ClockIsManual())
            plat::ClockAdvance(SHUTDOWN_FINAL_WAIT_MS + SHUTDOWN_MINUTE_NOTICE_GAP_MS);
        JoinShutdownCountdown();
        for (smCONNECTION& c : ConnectionSlots())
            if (AtomicGet(c.sock)) c.Close();
        // The workers let go of the closed connections (their hand-overs are served meanwhile).
        EXPECT_TRUE(Pump([] {
            for (smCONNECTION& c : ConnectionSlots())
                if (!c.IsFree()) return false;
            return true;
        }));
        StopWorkerPools();
        CloseListenSocket();
        if (PlayerTable) ShutdownGameServer();
        EXPECT_EQ(SetConnectionTableSize(DEFAULT_CONNECTION_TABLE_SIZE), 1);
        EXPECT_EQ(SetPlayerCapacity(DEFAULT_PLAYER_CAPACITY), 1);
        RestoreServerSignalHandlers();
        ResetServerExit();
        if (ServerWindow) DestroyWindow(ServerWindow); // releases the socket library
        ServerWindow = nullptr;
        NotifyWindow = nullptr;
    }

    // Whether clients can come from these loopback addresses here (some hosts give only
    // 127.0.0.1).
    static bool LoopbackAddressesUsable(std::initializer_list<const char*> addresses) {
        for (const char* a : addresses) {
            SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
            // No socket at all is not an unusable address: asked before the server started its
            // socket layer, the cases of other addresses would be skipped without a word.
            if (s == INVALID_SOCKET) {
                ADD_FAILURE() << "asked for loopback addresses before the socket layer started";
                return false;
            }
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = inet_addr(a);
            const bool ok = bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
            closesocket(s);
            if (!ok) return false;
        }
        return true;
    }

    // A client connects from the loopback address `from`; nothing is served yet.
    Client Connect(const char* from = "127.0.0.1") {
        Client cl;
        cl.s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = inet_addr(from);
        EXPECT_EQ(bind(cl.s, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = inet_addr("127.0.0.1");
        to.sin_port = htons(static_cast<USHORT>(port));
        EXPECT_EQ(connect(cl.s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        int length = sizeof local;
        getsockname(cl.s, reinterpret_cast<sockaddr*>(&local), &length);
        cl.localPort = ntohs(local.sin_port);
        clients.push_back(cl);
        return cl;
    }

    // A client connects and the server accepts it and keeps it.
    Client Join(const char* from = "127.0.0.1") {
        Client cl = Connect(from);
        EXPECT_TRUE(Pump([&] {
            for (smCONNECTION& c : ConnectionSlots())
                // Clients from different loopback addresses may be given the same port.
                if (AtomicGet(c.sock) && c.peerPort == cl.localPort && std::strcmp(c.peerText, from) == 0) {
                    cl.c = &c;
                    return true;
                }
            return false;
        }));
        clients.back() = cl;
        return cl;
    }

    bool Pump(const std::function<bool()>& pred, int ms = 10000) {
        return net_test::PumpMessagesUntil(pred, ms);
    }

    // Sends the message as the client and serves the window until the intake took or dropped it:
    // true when it was handled.
    bool SendHandled(testing_support::ScriptedClient& client, const std::vector<BYTE>& m) {
        const int dropped = nDroppedClientMessages, handled = nHandledClientMessages;
        EXPECT_TRUE(client.SendWrapped(m));
        EXPECT_TRUE(
            Pump([&] { return nDroppedClientMessages != dropped || nHandledClientMessages != handled; }));
        return nHandledClientMessages == handled + 1;
    }

    // Reads n bytes from the client while the window is served (the send workers hand their
    // completions to this thread).
    std::vector<BYTE> ReadServing(SOCKET s, size_t n) {
        std::vector<BYTE> bytes;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            bytes = net_test::ReadBytes(s, n);
            done = true;
        });
        Pump([&] { return done.load(); });
        reader.join();
        return bytes;
    }

    // The welcome a client got: its six words, or none when it did not come whole.
    std::vector<int32_t> ReadWelcome(SOCKET s) {
        std::vector<BYTE> wrapped = ReadServing(s, DATA_STATE_SIZE + kWrapGrowth);
        if (wrapped.size() != static_cast<size_t>(DATA_STATE_SIZE + kWrapGrowth)) return {};
        BYTE inner[DATA_STATE_SIZE];
        if (UnwrapMessage(wrapped.data(), inner) == 0) return {};
        std::vector<int32_t> words(DATA_STATE_SIZE / 4);
        std::memcpy(words.data(), inner, DATA_STATE_SIZE);
        return words;
    }

    // The next message the client reads, unwrapped.
    std::vector<BYTE> Next(const Client& cl) {
        std::vector<BYTE> m;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            m = net_test::ReadFramed(cl.s);
            done = true;
        });
        Pump([&] { return done.load(); });
        reader.join();
        if (m.size() <= static_cast<size_t>(kWrapGrowth)) return m;
        std::vector<BYTE> inner(m.size());
        if (UnwrapMessage(m.data(), inner.data()) == 0) return m;
        inner.resize(m.size() - kWrapGrowth);
        return inner;
    }

    bool SeesEnd(SOCKET s) {
        std::atomic<bool> done{false}, ended{false};
        std::thread reader([&] {
            ended = net_test::SeesEndOfStream(s);
            done = true;
        });
        Pump([&] { return done.load(); });
        reader.join();
        return ended;
    }

    // The player's cached record as an accepted save leaves it, under his name and holding gold:
    // what a move of gold with the castle writes into his record file. In a buffer of the test's
    // own when the server keeps none (it lets go of the players' buffers as it stops).
    void GiveRecord(rsPLAYINFO* p, int32_t gold) {
        if (!p->lpRecordDataBuff) {
            ownRecords.emplace_back(RECORD_CACHE_LIMIT, 0);
            p->lpRecordDataBuff = ownRecords.back().data();
        }
        sCHAR_RECORD* r = reinterpret_cast<sCHAR_RECORD*>(p->lpRecordDataBuff);
        std::memset(r, 0, CHAR_RECORD_ITEMS_OFFSET);
        r->size = CHAR_RECORD_ITEMS_OFFSET;
        r->code = MSG_RECORD_DATA;
        std::memcpy(r->header, CHAR_RECORD_HEADER, sizeof r->header);
        std::snprintf(r->info.szName, sizeof r->info.szName, "%s", p->szName);
        r->info.money = gold;
        r->game.version = RECORD_GAME_VERSION;
    }

    // A client that joined and read its welcome, in the game as `serial` at (x, z) map units in
    // field 0, heard from and with a stream of its own just now.
    rsPLAYINFO* EnterAt(Client* c, int serial, int x, int z) {
        *c = Join();
        EXPECT_EQ(ReadWelcome(c->s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
        rsPLAYINFO* p = PlayerOf(*c);
        if (!p) return nullptr;
        std::snprintf(p->szID, sizeof p->szID, "account%d", serial);
        std::snprintf(p->szName, sizeof p->szName, "Hero%d", serial);
        p->bInGame = 1;
        p->dwSerial = serial;
        p->nField = 0;
        p->x = x * 256;
        p->z = z * 256;
        p->dwLastRecv = p->dwLastStream = dwServerTick;
        return p;
    }

    // Everything the server sent the client before a mark it is sent now, unwrapped, in order.
    std::vector<std::vector<BYTE>> Drain(const Client& cl) {
        constexpr uint32_t MARK = 0x7E7E0001;
        const std::vector<BYTE> mark = testing_support::ScriptedClient::Build(24, MARK);
        if (!PlayerOf(cl) || !PlayerOf(cl)->lpsmSock->Send(mark.data(), 24, 1)) return {};
        std::vector<std::vector<BYTE>> got;
        const testing_support::ScriptedClient reader(cl.s);
        for (;;) {
            std::vector<BYTE> m;
            std::atomic<bool> done{false};
            std::thread t([&] {
                m = reader.ReadAnswer();
                done = true;
            });
            Pump([&] { return done.load(); });
            t.join();
            uint32_t code = 0;
            if (m.size() >= 8) std::memcpy(&code, m.data() + 4, 4);
            if (m.empty() || code == MARK) break;
            got.push_back(m);
        }
        return got;
    }

    static rsPLAYINFO* PlayerOf(const Client& cl) { return cl.c ? cl.c->lpPlayInfo : nullptr; }

    // Moves a joined client's player to a free slot of the table, as if the admission had seated him
    // there once the slots before it were taken: a table fuller than a test's few clients make.
    static rsPLAYINFO* MoveToSlot(Client& cl, int slot) {
        rsPLAYINFO* from = PlayerOf(cl);
        if (!from || slot < 0 || slot >= PlayerCapacity || PlayerTable[slot].lpsmSock) return nullptr;
        rsPLAYINFO* to = &PlayerTable[slot];
        uint8_t* const toBuffer = to->lpRecordDataBuff;
        uint8_t* const fromBuffer = from->lpRecordDataBuff;
        std::memcpy(static_cast<void*>(to), from, sizeof *to);
        to->lpRecordDataBuff = toBuffer;
        std::memset(static_cast<void*>(from), 0, sizeof *from);
        from->lpRecordDataBuff = fromBuffer;
        cl.c->lpPlayInfo = to;
        return to;
    }

    // The character's record file in the game folder (empty when there is none), once the save
    // queue has written what waits for it.
    std::string RecordFile(const char* name) {
        char path[RECORD_PATH_SIZE];
        if (GetUserDataPath(name, path)) {
            EXPECT_TRUE(Pump([&] { return !rsIsRecordSaveQueued(path); })) << name;
        }
        return game.dir().read("DataServer/userdata/" + std::to_string(GetUserNameBucket(name)) + "/" + name +
                               ".dat");
    }

    // The lines of today's player-count log.
    int PlayerCountLines() {
        SYSTEMTIME t;
        GetLocalTime(&t);
        const std::string text =
            game.dir().read("LogFile/(PlayerCount)" + std::to_string(t.wMonth) + "-" +
                            std::to_string(t.wDay) + "-" + std::to_string(t.wYear) + ".log");
        int lines = 0;
        for (char ch : text)
            lines += ch == '\n';
        return lines;
    }

    // Declared first: put back last.
    testing_support::ScopedGameDir game;
    testing_support::ScopedWindowLayer windowLayer;
    testing_support::ScopedConfig config;
    testing_support::ScopedRandState rand_;
    ScopedBytes<sSERVER_SETTINGS> settings{ServerSettings};
    ScopedBytes<sSERVER_HOST_SETTINGS> host{ServerHost};
    ScopedBytes<sRECORD_SETTINGS> recordSettings{RecordSettings};
    ScopedBytes<AddressRangeList> exempt{LimitExemptRanges}, trusted{TrustedRanges}, admin{AdminNetworks},
        internal{InternalNetworks};
    ScopedBytes<LinkedServerState> linked{LinkedServer};
    ScopedBytes<sPLAY_STAGE_PAIR> stagePair{PlayStagePair};
    ScopedBytes<decltype(FieldTable)> fieldTable{FieldTable};
    ScopedValue<int> fieldCount{FieldCount};
    ScopedValue<int> serverMode{bServerMode}, netServerMode{NetworkServerMode}, quit{QuitRequested};
    ScopedValue<HWND> mainWindow{MainWindow}, serverWindow{ServerWindow};
    ScopedValue<DWORD> gameClock{GameClock}, serverTick{dwServerTick};
    ScopedValue<smSTAGE*> defaultStage{DefaultUnitStage};
    ScopedValue<int32_t> serverClock{dwServerClock}, questNumber{QuestRandomNumber};
    ScopedValue<int> timerTicks{nTimerTicks}, stopped{bServerStopped}, shutdown{bShutdownStarted},
        minutes{nShutdownMinutes}, online{nOnlinePlayers}, view{nServerView}, acceptFailures{nAcceptFailures},
        acceptError{nLastAcceptError}, socketEvents{nSocketEvents}, staleClosed{nStaleClosed},
        worldRuns{bWorldRuns}, worldSteps{nWorldSteps}, activeUnits{nActiveUnits}, slowTicks{nSlowTicks},
        worldHour{nWorldHour}, night{bNight}, dropped{nDroppedClientMessages},
        handled{nHandledClientMessages}, saveFailures{nShutdownSaveFailures};
    ScopedValue<uint32_t> listenHost{ListenHostAddress};
    ScopedValue<uint32_t> playersSteps{PlayersStepCount}, sequence{ConnectionSequence};
    ScopedValue<smUNIT*> currentUnit{pCurrentUnit};

    bool started = false;
    int port = 0;
    std::vector<Client> clients;
    std::vector<std::vector<uint8_t>> ownRecords;
};

} // namespace server_test
