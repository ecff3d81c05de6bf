// The quest and item work the game does per server message and per frame: a kill message while
// a repeat quest and a hunting quest run, a full 30-item shop list unpacked into the shop, and
// the status panel's texts composed as DrawText does every frame.
#include "base/shell_state.h"
#include "interface/char_status.h"
#include "interface/item_flow.h"
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "gamedata/unit_info.h"
#include "world/run_length.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void BM_KillMessageWithRepeatAndHuntingQuest(benchmark::State& state) {
    // PlayerInfo is shared state that points here for the whole run, so it goes back to null at
    // the end and the next benchmark does not inherit this player.
    static smUNITINFO info{};
    info.level = 35;
    info.classCode = 1;
    PlayerInfo = &info;
    ClearQuestRecords();
    RepeatQuestData.record.quest = 75;
    StartRepeatQuest();
    QuestWindow::level40[3] = {35, 0, 44, 2, 0, 30000, 0, 0};
    int monster = 0;
    for (auto _ : state) {
        // Starting from 0, the passes send 44, 70, 44, 70 and so on; 44 is also a value in the
        // level40 entry set above.
        monster = monster == 44 ? 70 : 44;
        // Both counters are wound back before the message, outside the handler, so a run of
        // millions of passes cannot push them ever higher.
        if (RepeatQuestData.record.targets[0].count >= 20) RepeatQuestData.record.targets[0].count = 0;
        if (QuestWindow::level40[3].kills > 30000) QuestWindow::level40[3].kills = 0;
        // Written anew for each message, so no state left by the previous one carries over.
        RepeatQuestData.record.state = 1;
        benchmark::DoNotOptimize(OnQuestMonsterKilled(monster));
    }
    ClearQuestRecords();
    PlayerInfo = nullptr;
}
BENCHMARK(BM_KillMessageWithRepeatAndHuntingQuest);

void BM_ShopListOf30Items(benchmark::State& state) {
    // The message is a 32-byte header, with the code at offset 4, kind at 8 and count at 12 and
    // the rest zero, followed by the packed items back to back.
    std::vector<uint8_t> m(32);
    const uint32_t code = MSG_SHOP_ITEM_LIST;
    const int32_t count = 30, kind = 1;
    std::memcpy(&m[4], &code, 4);
    std::memcpy(&m[8], &kind, 4);
    std::memcpy(&m[12], &count, 4);
    for (int i = 0; i < count; ++i) {
        sITEMINFO block = {};
        // Each item gets its own code, from 0x02010100 for the first to 0x02011E00 for the
        // thirtieth.
        block.code = 0x02010100 + i * 0x100;
        block.price = 100 + i;
        block.durability = block.maxDurability = 80;
        // The buffer has room for the worst case, but only the n bytes really written join the
        // message, so items may differ in packed length.
        std::vector<uint8_t> packed(GetRLEPackedBound(sizeof block));
        const int n = EncodeRLE(&block, packed.data(), sizeof block);
        m.insert(m.end(), packed.begin(), packed.begin() + n);
    }
    for (auto _ : state) {
        // Cleared so that each list starts from the same pending state.
        ShopPairPending = 0;
        benchmark::DoNotOptimize(OnShopItemList(code, m.data(), static_cast<int>(m.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(m.size()));
}
BENCHMARK(BM_ShopListOf30Items);

void BM_StatusPanelTexts(benchmark::State& state) {
    static smUNITINFO info{};
    info.level = 85;
    info.classCode = 2;
    info.strength = 120;
    info.lifeMax = info.life = 900;
    info.attackMin = 40;
    info.attackMax = 90;
    PlayerInfo = &info;
    CharStatusState.bonuses[0] = {3, 4, 10, 10, 5, 20, 30, 0x7FFFFFFF};
    for (auto _ : state)
        benchmark::DoNotOptimize(ComposeCharStatusTexts());
    CharStatusState = {};
    PlayerInfo = nullptr;
}
BENCHMARK(BM_StatusPanelTexts);

} // namespace
BENCHMARK_MAIN();
