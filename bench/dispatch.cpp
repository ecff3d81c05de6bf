// The receive dispatcher on the unit messages a busy field brings: a bundle carrying the 64-step
// stream that the own character builds (as the server relays it to every player near), a bundle
// of 20 single positions, and the unit step playing the received ring back.
#include "base/process_globals.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "engine/model.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "messages/receive_dispatcher.h"
#include "units/unit.h"
#include "units/unit_messages.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times received unit messages on 32 network units set up in the global OtherUnits. Scene fills
// the globals, Bundle wraps sub-messages under one header, and Dispatch copies the result into a
// receive record and hands it to the dispatcher. The last benchmark skips the dispatcher: it loads
// the units' rings directly and times only their step.
constexpr int WALK = 2;

struct Scene {
    std::unique_ptr<smMODELDEF> def = std::make_unique<smMODELDEF>();
    std::unique_ptr<smMODEL> model = std::make_unique<smMODEL>();
    std::unique_ptr<smUNIT> own = std::make_unique<smUNIT>();
    std::unique_ptr<smRECV_RECORD> record = std::make_unique<smRECV_RECORD>();

    Scene() {
        def->motionCount = 4;
        const int states[4] = {0, MOTION_STATE_STAND, MOTION_STATE_WALK, MOTION_STATE_RUN};
        // Index 0 is left as it is. Motion 2, the one WALK selects, gets frames 200 to 230.
        for (int i = 1; i < 4; ++i) {
            def->motions[i].stateCode = states[i];
            def->motions[i].startFrame = i * 100;
            def->motions[i].endFrame = i * 100 + 30;
            def->motions[i].repeat = 1;
        }
        own->serverId = 1000;
        own->primaryDef = def.get();
        PlayerUnit = own.get();
        for (int i = 0; i < 32; ++i) {
            smUNIT& u = OtherUnits[i];
            u.Init();
            u.inUse = 1;
            // Slot i answers to id i + 1, so a stream built for id 1 belongs to OtherUnits[0].
            u.serverId = static_cast<uint32_t>(i + 1);
            u.controller = UNIT_CONTROL_NETWORK;
            u.primaryDef = def.get();
            u.bodyModel = model.get();
            u.SetMotionIndex(1, 0);
        }
    }
    // The globals hold raw pointers into this Scene. They are cleared here, before the members
    // that own the model and definition are destroyed.
    ~Scene() {
        for (int i = 0; i < 32; ++i)
            OtherUnits[i] = smUNIT();
        PlayerUnit = nullptr;
    }
    int Dispatch(const std::vector<BYTE>& m) {
        // The message has to fit the record's data, since the copy is as long as the message.
        record->size = static_cast<int32_t>(m.size());
        std::memcpy(record->data, m.data(), m.size());
        return DispatchServerMessage(record.get());
    }
};

std::vector<BYTE> Bundle(const std::vector<std::vector<BYTE>>& subs) {
    // The 16-byte header holds the total size at 0, the code at 4 and the count at 8; the last
    // four bytes stay zero.
    std::vector<BYTE> m(16, 0);
    const uint32_t code = MSG_UNIT_INFO;
    std::memcpy(m.data() + 4, &code, 4);
    const int32_t count = static_cast<int32_t>(subs.size());
    std::memcpy(m.data() + 8, &count, 4);
    for (const auto& s : subs)
        m.insert(m.end(), s.begin(), s.end());
    // Written last because the size includes the header and every sub-message: no sub-messages
    // would give 16.
    const int32_t size = static_cast<int32_t>(m.size());
    std::memcpy(m.data(), &size, 4);
    return m;
}

// The stream of a character that walks 64 steps, built by the game's own writer.
std::vector<BYTE> WalkingStream(Scene& scene, int id) {
    smUNIT& walker = *scene.own;
    walker.SetMotionIndex(WALK, 0);
    // Records 65 entries, one more than the 64 passed to BuildStreamPacket.
    for (int i = 0; i < 65; ++i) {
        walker.pX += 256;
        // The offset grows by 80 and wraps at 4800: step 59 gives 4720 and step 60 starts again at
        // 0.
        walker.frame = walker.motionStartTick + (i * 80) % (30 * 160);
        walker.RecordRingEntry();
    }
    // The walker takes the receiver's id only while the packet is built, then gets its own 1000
    // back.
    walker.serverId = static_cast<uint32_t>(id);
    walker.BuildStreamPacket(walker.streamPacket, 64, 1);
    walker.serverId = 1000;
    return std::vector<BYTE>(walker.streamPacket, walker.streamPacket + walker.streamPacketSize);
}

void BM_DispatchStreamBundle(benchmark::State& state) {
    Scene scene;
    const std::vector<BYTE> m = Bundle({WalkingStream(scene, 1)});
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.Dispatch(m));
        // Marks the received entries as played, so they don't pile up unplayed from one iteration
        // to the next.
        OtherUnits[0].ringIndex = OtherUnits[0].ringWriteIndex;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(m.size()));
}
BENCHMARK(BM_DispatchStreamBundle);

void BM_DispatchPositionBundle(benchmark::State& state) {
    Scene scene;
    std::vector<std::vector<BYTE>> subs;
    for (int i = 0; i < 20; ++i) {
        // Ids 1 to 20 all belong to units that Scene has set up.
        const sUNIT_STATE s = MakeUnitState(i + 1, i * 512, 0, 0);
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&s);
        subs.emplace_back(bytes, bytes + sizeof s);
    }
    const std::vector<BYTE> m = Bundle(subs);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Dispatch(m));
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_DispatchPositionBundle);

void BM_StepNetworkUnits(benchmark::State& state) {
    Scene scene;
    const std::vector<BYTE> stream = WalkingStream(scene, 1);
    for (int i = 0; i < 32; ++i)
        OtherUnits[i].ApplyStreamPacket(stream.data(), static_cast<int>(stream.size()));
    for (auto _ : state) {
        for (int i = 0; i < 32; ++i) {
            smUNIT& u = OtherUnits[i];
            // Equal indices mean the ring is played out. Going back to 0 replays the same entries,
            // so the loop needs no new packets.
            if (u.ringIndex == u.ringWriteIndex) u.ringIndex = 0;
            benchmark::DoNotOptimize(u.Main());
        }
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_StepNetworkUnits);

} // namespace

BENCHMARK_MAIN();
