// Feeds arbitrary attack messages (area and single, any size and values) and arbitrary evaluated
// area records to the server's attack rules for a player among monsters and other players. The
// player's area, and one other area, hold monsters; one other player stands in the player's field
// and one in the other. Nothing may read or write outside the messages and records, and nothing
// outside the player's area may change: not the other area's monsters, not the other field's
// player.
#include "engine/engine_math.h"
#include "engine/stage.h"
#include "gamedata/server_settings.h"
#include "messages/attack_messages.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "world/server_hooks.h"
#include "server/combat/combat.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/rules/player_combat_values.h"
#include "server/world/server_world.h"
#include "support/scratch_folder.h"
#include "units/unit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int OWN_FIELD = 3, OTHER_FIELD = 4;
constexpr int OWN_MONSTERS = 8, OTHER_MONSTERS = 4;
constexpr int PLAYERS = 3; // the attacker, a player of its field, a player of the other
constexpr int CLASSES = 11;

smUNIT* Own[OWN_MONSTERS];
smUNIT* Other[OTHER_MONSTERS];

smUNIT* MakeMonster(int field, int index) {
    smUNIT* u = FindFreeServerUnit();
    if (!u) std::abort();
    u->Init();
    u->inUse = 1;
    u->serverId = static_cast<uint32_t>(0x3000 + field * 16 + index);
    u->ownStage = AreaTable[field].stage;
    AddAreaMonster(&AreaTable[field], u);
    return u;
}

// The monsters of the player's area as they start every input: near the player, of every race.
void ResetOwnMonsters() {
    for (int i = 0; i < OWN_MONSTERS; ++i) {
        smUNIT* u = Own[i];
        u->pX = (i * 20) * 256;
        u->pY = 0;
        u->pZ = 0;
        u->floorHeight = 0;
        u->smCharInfo.kind = UNIT_KIND_MONSTER;
        u->smCharInfo.life = u->smCharInfo.lifeMax = 1000;
        u->smCharInfo.unitSubtype = i < 5 ? 144 + i : 0;
        u->smCharInfo.monsterCode = i == 7 ? 0x1680 : 0x100;
        u->monsterInfo.stunRate = 50;
        u->killerPlayer = nullptr;
    }
}

void SetUpServer() {
    fuzz_support::EnterScratchFolder("server_attacks");
    InitializeCriticalSection(&csServerUpdate);
    InitSinCosTables();
    bServerMode = 1;
    if (SetPlayerCapacity(DEFAULT_PLAYER_CAPACITY) != 1 ||
        SetConnectionTableSize(DEFAULT_PLAYER_CAPACITY) != 1 || !AllocServerMemory())
        std::abort();
    // The areas, which the full start makes with its data files.
    AreaTable = static_cast<ServerArea*>(std::calloc(SERVER_AREA_COUNT, sizeof(ServerArea)));
    if (!AreaTable) std::abort();
    for (int i = 0; i < SERVER_AREA_COUNT; ++i)
        ClearArea(&AreaTable[i]);
    ServerSettings.pvpSwitch = 1;
    ServerSettings.pvpField = -1;
    ServerSettings.pvpClassDivisor = 5;
    for (int field : {OWN_FIELD, OTHER_FIELD})
        AreaTable[field].stage = new smSTAGE();
    for (int i = 0; i < OWN_MONSTERS; ++i)
        Own[i] = MakeMonster(OWN_FIELD, i);
    for (int i = 0; i < OTHER_MONSTERS; ++i) {
        Other[i] = MakeMonster(OTHER_FIELD, i);
        Other[i]->smCharInfo.kind = UNIT_KIND_MONSTER;
        Other[i]->smCharInfo.life = Other[i]->smCharInfo.lifeMax = 1000;
    }
    for (int i = 0; i < PLAYERS; ++i) {
        smCONNECTION& c = ConnectionTable[i];
        rsPLAYINFO& p = PlayerTable[i];
        c.lpPlayInfo = &p;
        p.lpsmSock = &c;
        std::snprintf(p.szID, sizeof p.szID, "account%d", i);
        std::snprintf(p.szName, sizeof p.szName, "Hero%d", i);
        p.bInGame = 1;
        p.dwSerial = 0x1000 + i;
        p.nField = i == 2 ? OTHER_FIELD : OWN_FIELD;
        p.CharInfo.kind = UNIT_KIND_PLAYER;
        p.CharInfo.level = 60;
        PlayerAttackValues* a = AttackValuesOf(&p);
        a->attackMin = 100;
        a->attackMax = 150;
        a->critical = 20;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetUpServer(), true);
    (void)ready;
    static std::unique_ptr<rsPLAYINFO> before(new rsPLAYINFO());
    static std::unique_ptr<smUNIT[]> others(new smUNIT[OTHER_MONSTERS]);
    if (size < 1) return 0;
    rsPLAYINFO* player = &PlayerTable[0];
    rsPLAYINFO* foreign = &PlayerTable[2];
    // First byte: the attacker's class (1..11) and whether it is an administrator.
    player->CharInfo.classCode = data[0] % CLASSES + 1;
    player->nAdminLevel = data[0] / CLASSES % 5;
    player->pFocus = nullptr;
    ResetOwnMonsters();
    std::memcpy(static_cast<void*>(before.get()), foreign, sizeof(rsPLAYINFO));
    for (int i = 0; i < OTHER_MONSTERS; ++i)
        std::memcpy(static_cast<void*>(&others[i]), Other[i], sizeof(smUNIT));

    // Then pieces, each a byte of kind (area message, single message, area record), two bytes of
    // length and the bytes.
    size_t at = 1;
    while (at + 3 <= size) {
        const int kind = data[at] % 3;
        size_t length = static_cast<size_t>(data[at + 1] | data[at + 2] << 8);
        at += 3;
        length = std::min(length, size - at);
        uint8_t bytes[AREA_ATTACK_MAX_SIZE + 8] = {};
        const size_t used = std::min(length, sizeof bytes);
        std::memcpy(bytes, data + at, used);
        at += length;
        if (kind == 0) {
            if (used < static_cast<size_t>(AREA_ATTACK_HEADER) ||
                used > static_cast<size_t>(AREA_ATTACK_MAX_SIZE))
                continue;
            TakeAreaAttack(player, MessageReader(bytes, static_cast<int>(used)));
        } else if (kind == 1) {
            if (used != static_cast<size_t>(ATTACK_SIZE)) continue;
            TakeSingleAttack(player, MessageReader(bytes, static_cast<int>(used)));
        } else {
            AreaAttackRecord record;
            std::memcpy(&record, bytes, std::min(used, sizeof record));
            if (used < sizeof record)
                std::memset(reinterpret_cast<uint8_t*>(&record) + used, 0, sizeof record - used);
            // The rules take only records the handler made: a count the list holds.
            record.count = std::clamp(record.count, 0, AREA_ATTACK_TARGETS);
            const int skill = static_cast<int>(bytes[sizeof record % sizeof bytes]);
            // As the handler passes it: the message's critical, never above the server's.
            const int critical =
                std::min<int>(bytes[(sizeof record + 1) % sizeof bytes], AttackValuesOf(player)->critical);
            ApplyAreaAttackToMonsters(player, &record, player->nField, skill, critical);
            ApplyAreaAttackToPlayers(player, &record, player->nField, skill, critical);
        }
    }
    if (std::memcmp(before.get(), foreign, sizeof(rsPLAYINFO)) != 0) std::abort();
    for (int i = 0; i < OTHER_MONSTERS; ++i)
        if (std::memcmp(static_cast<void*>(&others[i]), Other[i], sizeof(smUNIT)) != 0) std::abort();
    return 0;
}
