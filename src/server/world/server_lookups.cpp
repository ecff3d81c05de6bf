// The lookups the server shares: players by connection or name, item definitions and monster rows
// by code, the object serials, the game hour and addresses.
#include "server/world/server_world.h"

#include "gamedata/item_definitions.h"
#include "gamedata/server_settings.h"
#include "server/core/admission.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "units/unit.h"
#include "win32.h"

#include <cstring>
#include <strings.h>

// Nearly everything here is a linear scan over a shared table that stops at the first match in
// table order, and the finders answer with a pointer into the table itself, or null. Text searches
// for players go through FirstConnectedPlayer and SameName. Monster and item lookups see only what
// LoadMonsterTable and LoadItemDefinitionTable have filled, so those must run first.
uint32_t GameClockBase = 0;
uint32_t ObjectSerialCounter = OBJECT_SERIAL_FIRST;

namespace {

// Slots without a connection are passed over before match is called, so a predicate never has to
// test lpsmSock itself.
template <class Match> rsPLAYINFO* FirstConnectedPlayer(Match match) {
    if (!PlayerTable) return nullptr;
    for (int i = 0; i < PlayerCapacity; ++i)
        if (PlayerTable[i].lpsmSock && match(PlayerTable[i])) return &PlayerTable[i];
    return nullptr;
}

// Ignores case. The length test refuses a b that could only match an unterminated field: with size
// 32, 31 characters may match and 32 never do. A null b matches nothing, but an empty b equals an
// empty field, hence the szID[0] test in FindPlayerByAccount.
bool SameName(const char* a, size_t size, const char* b) {
    return b && strncasecmp(a, b, size) == 0 && std::strlen(b) < size;
}

constexpr int32_t LoggedBossCodes[] = {0x18B0, 0x1600, 0x1680, 0x1830, 0x21D0,
                                       0x2260, 0x2307, 0x2347, 0x234F, 0x2357};

// The box of the event's non-player character, whole units.
constexpr int EVENT_BOX_FIELD = 32;
constexpr int EVENT_BOX_X0 = 21600, EVENT_BOX_X1 = 22700;
constexpr int EVENT_BOX_Z0 = 9100, EVENT_BOX_Z1 = 10300;
constexpr int EVENT_BOX_STATE = 200;

} // namespace

rsPLAYINFO* FindPlayerByConnection(smCONNECTION* connection) {
    // A null connection must stop here, or it would match the first slot whose lpsmSock is null.
    if (!connection || !PlayerTable) return nullptr;
    for (int i = 0; i < PlayerCapacity; ++i)
        if (PlayerTable[i].lpsmSock == connection) return &PlayerTable[i];
    return nullptr;
}

rsPLAYINFO* FindPlayerByAccount(const char* id) {
    return FirstConnectedPlayer(
        [&](const rsPLAYINFO& p) { return p.szID[0] && SameName(p.szID, sizeof p.szID, id); });
}

rsPLAYINFO* FindPlayerByName(const char* name) {
    return FirstConnectedPlayer(
        [&](const rsPLAYINFO& p) { return SameName(p.szName, sizeof p.szName, name); });
}

// The unit name counts only while szName is empty; a player with szName set is not found by a
// differing unit name.
rsPLAYINFO* FindPlayerByNameOrUnitName(const char* name) {
    return FirstConnectedPlayer([&](const rsPLAYINFO& p) {
        if (p.szName[0]) return SameName(p.szName, sizeof p.szName, name);
        return SameName(p.CharInfo.szName, sizeof p.CharInfo.szName, name);
    });
}

rsPLAYINFO* FindPlayerByUnitName(const char* name) {
    return FirstConnectedPlayer([&](const rsPLAYINFO& p) {
        return p.bInGame && SameName(p.CharInfo.szName, sizeof p.CharInfo.szName, name);
    });
}

rsPLAYINFO* FindPlayerByNameAndKey(const char* name, int32_t key) {
    return FirstConnectedPlayer([&](const rsPLAYINFO& p) {
        return p.rulesValue0 == key && SameName(p.szName, sizeof p.szName, name);
    });
}

// The top 4 bits hold the server number and the low 28 the counter: server 3 with counter
// 0x10000005 gives 0x30000005. Serials therefore repeat after 2^28 calls.
uint32_t NewObjectSerial() {
    const int number = ServerSettings.serverNumber;
    const uint32_t server = number >= 0 && number <= 15 ? static_cast<uint32_t>(number) : 0;
    const uint32_t serial = (ObjectSerialCounter & 0x0FFFFFFF) | (server << 28);
    ++ObjectSerialCounter;
    return serial;
}

int GetGameHour() {
    // The unsigned difference stays right when the tick count wraps past zero, as long as under
    // 2^32 ms have passed since GameClockBase.
    return static_cast<int>(((GetTickCount() - GameClockBase) / GAME_HOUR_MS) % 24);
}

uint32_t AddressTextToNumber(const char* text) {
    uint32_t host = 0;
    return ParseHostAddress(text, &host) ? host : 0;
}

int IsLoggedBossCode(int32_t code) {
    for (int32_t c : LoggedBossCodes)
        if (c == code) return 1;
    return 0;
}

sDEF_ITEMINFO* FindItemDefinitionByCode(uint32_t code) {
    for (int i = 0; i < nItemDefs; ++i)
        if (ItemDefs[i].item.code == code && ItemDefs[i].item.unique == 0) return &ItemDefs[i];
    return nullptr;
}

// The buffer must hold the whole name field, since all of it is copied whatever the name's length;
// on 0 it is left untouched.
int CopyItemDefinitionName(uint32_t code, char* buffer) {
    const sDEF_ITEMINFO* def = FindItemDefinitionByCode(code);
    if (!def || !buffer) return 0;
    std::memcpy(buffer, def->item.name, sizeof def->item.name);
    buffer[sizeof def->item.name - 1] = '\0';
    return 1;
}

smUNITINFO* FindMonsterByDistinctCode(int32_t code) {
    // Both tables share one index, so a match in MonsterInfos names the row in MonsterRows.
    for (int i = 0; i < nMonsterRows; ++i)
        if (MonsterInfos[i].distinctionCode == code) return &MonsterRows[i];
    return nullptr;
}

int ApplyMonsterNameOverrides() {
    for (int i = 0; i < nMonsterRows; ++i) {
        sMONSTER_INFO& info = MonsterInfos[i];
        smUNITINFO& row = MonsterRows[i];
        if (!info.name[0] || !row.szName[0]) continue;
        std::memcpy(row.szName, info.name, sizeof row.szName);
        row.szName[sizeof row.szName - 1] = '\0';
        // Clearing the name makes a second call do nothing. The nameHash and pNightMonster set at
        // load still come from the earlier name.
        info.name[0] = '\0';
    }
    return 1;
}

smUNIT* FindNpcOfEventBox() {
    if (!ServerUnits || !AreaTable) return nullptr;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        smUNIT& u = ServerUnits[i];
        if (!u.inUse || u.smCharInfo.kind != UNIT_KIND_NPC || u.controller != EVENT_BOX_STATE) continue;
        // Positions carry 8 fraction bits, so a raw 5529600 is 21600, which is still inside
        // because the bounds are inclusive.
        const int x = u.pX >> 8, z = u.pZ >> 8;
        if (x < EVENT_BOX_X0 || x > EVENT_BOX_X1 || z < EVENT_BOX_Z0 || z > EVENT_BOX_Z1) continue;
        if (u.serverArea == &AreaTable[EVENT_BOX_FIELD]) return &u;
    }
    return nullptr;
}

int AnyMarkedPlayer() {
    // The mark is the record's last word.
    return FirstConnectedPlayer([](const rsPLAYINFO& p) {
        int32_t mark = 0;
        std::memcpy(&mark, p.rulesArea + sizeof p.rulesArea - sizeof mark, sizeof mark);
        return p.dwSerial && p.CharInfo.kind == UNIT_KIND_PLAYER && mark;
    })
               ? 1
               : 0;
}
