// The game server's unit and player streams: 64 players in one area among the 2,048 server units
// all in use, spread over 6,000 x 6,000 map units (some 200 units in reach of each player, 50 of
// them near enough to go in full). Each unit keeps a state record of 4 to 20 position records;
// each player sends a movement stream of 6 records with two status sub-records once a second.
// A call builds the message and wraps it as the connection's send does; the connections have no
// socket, so the bytes are counted at the wrap (their messages wait in the pending send ring until
// it is full, and are refused with a log line after that). Reported: microseconds per call and bytes sent per
// player per second (a unit stream every 64 steps, a player stream every 32, at 70 steps a
// second). Run it on one core:
//   taskset -c 0 build/release/bench/bench_server_streams
// A step at 2,048 players makes 96 such calls; each should stay under 60 microseconds.
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/message_reader.h"
#include "net/protocol.h"
#include "net/send_path.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/players/player_messages.h"
#include "server/players/unit_streams.h"
#include "units/unit.h"
#include "units/unit_messages.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kPlayers = 64;
constexpr int kSpread = 6000; // units, map units
constexpr int kCrowd = 600;   // players, map units
constexpr int kStepsPerSecond = 70;

int64_t BytesSent = 0;

int CountingEncoder(DWORD w, int counter, const void* message, void* output) {
    int32_t size;
    std::memcpy(&size, message, 4);
    BytesSent += size + kWrapGrowth;
    return WrapMessage(kWrapTag | w, counter, message, output, 0);
}

struct World {
    std::vector<smCONNECTION> connections = std::vector<smCONNECTION>(kPlayers);

    World() {
        std::srand(7);
        if (SetPlayerCapacity(kPlayers) != 1 || !AllocServerMemory()) std::abort();
        ReplacementEncoder = CountingEncoder;
        for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
            smUNIT& u = ServerUnits[i];
            u.inUse = 1;
            u.serverId = static_cast<uint32_t>(0x10000 + i);
            u.pX = (std::rand() % kSpread - kSpread / 2) * 256;
            u.pZ = (std::rand() % kSpread - kSpread / 2) * 256;
            const int records = 4 + std::rand() % 17;
            UnitStreamWriter out(u.streamPacket, sizeof u.streamPacket,
                                 MakeUnitStreamHeader(static_cast<int32_t>(u.serverId), 0, 0));
            for (int r = 0; r < records; ++r)
                out.AddRecord(r, smUNIT_RING_RECORD{});
            u.streamPacketSize = out.Finish();
        }
        for (int i = 0; i < kPlayers; ++i) {
            rsPLAYINFO& p = PlayerTable[i];
            smCONNECTION& c = connections[static_cast<size_t>(i)];
            c.slotIndex = i;
            c.lpPlayInfo = &p;
            p.lpsmSock = &c;
            p.bInGame = 1;
            p.dwSerial = 0x1000 + i;
            p.nField = 0;
            p.x = (std::rand() % kCrowd - kCrowd / 2) * 256;
            p.z = (std::rand() % kCrowd - kCrowd / 2) * 256;
        }
        for (int round = 0; round < 2; ++round)
            Move();
    }

    // Every player sends a stream, as each does about once a second.
    void Move() {
        for (int i = 0; i < kPlayers; ++i) {
            rsPLAYINFO& p = PlayerTable[i];
            constexpr int records = 6;
            BYTE m[UNIT_STREAM_BUFFER] = {};
            TransUnitStream head = MakeUnitStreamHeader(p.dwSerial, 0, 0);
            head.fields[0] = head.fields[1] = -1;
            UnitStreamWriter out(m, sizeof m, head);
            smUNIT_RING_RECORD at{};
            at.x = p.x;
            at.y = p.y;
            at.z = p.z;
            for (int r = 0; r < records; ++r)
                out.AddRecord(0, at);
            out.AddSubRecord(MakeStatusRecord(SUB_SPEED, 0, 0));
            out.AddSubRecord(MakeStatusRecord(SUB_KEEP_EFFECT, 0, 0));
            const int size = out.Finish();
            TakeUnitStream(&p, MessageReader(m, size));
        }
    }
};

// Made once for every run of both benchmarks.
World& TheWorld() {
    static World world;
    return world;
}

void Report(benchmark::State& state, int64_t calls, int stepsBetweenCalls) {
    state.SetItemsProcessed(calls);
    const double perCall = calls ? static_cast<double>(BytesSent) / static_cast<double>(calls) : 0;
    state.counters["bytes_per_call"] = perCall;
    state.counters["bytes_per_player_s"] = perCall * kStepsPerSecond / stepsBetweenCalls;
}

void BM_UnitStream(benchmark::State& state) {
    TheWorld();
    BytesSent = 0;
    int64_t calls = 0;
    for (auto _ : state) {
        SendUnitStream(&PlayerTable[calls % kPlayers]);
        ++calls;
    }
    Report(state, calls, 64);
}
BENCHMARK(BM_UnitStream)->Unit(benchmark::kMicrosecond);

void BM_PlayerStream(benchmark::State& state) {
    World& world = TheWorld();
    BytesSent = 0;
    int64_t calls = 0;
    for (auto _ : state) {
        // Each player sends a stream about every 64 calls of the others' (once a second).
        if (calls % kPlayers == 0) {
            state.PauseTiming();
            dwServerTick += 1000;
            world.Move();
            state.ResumeTiming();
        }
        SendPlayerStream(&PlayerTable[calls % kPlayers]);
        ++calls;
    }
    Report(state, calls, 32);
}
BENCHMARK(BM_PlayerStream)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
