// Small rules of play: motion speeds, the server clock, the monster-information cache, the eating
// motion, the character near a point and the armour stat bonus (the quit request, the chat
// shortcuts, the party flags and the item under the cursor are in world/play_commands.cpp).
#include "world/play_rules.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/string_utils.h"
#include "engine/stage.h"
#include "gamedata/model_info.h"
#include "gamedata/item_info.h"
#include "net/message_codes.h"
#include "protocol/unit_streams.h"
#include "units/unit.h"
#include "world/char_near.h"
#include "world/server_hooks.h"

#include <cstdio>
#include <cstring>

DWORD ServerClockTime = 0;
DWORD ServerClockTick = 0;
DWORD LastFightTime = 0;
DWORD QuitRefusalTime = 0;
DWORD WindowNoticeEndTime = 0;
char WhisperTarget[32] = {};
int WhisperTargetLength = 0;
// key[i] and info[i] describe the same monster, and only entries below count are valid.
sUNIT_INFO_CACHE UnitInfoCache;

namespace {

constexpr int kSkillFrameSpeed = 80;
constexpr int kNearUpdateMs = 7000;
constexpr int kNearHeight = 4096;
constexpr int kNearDistance2 = 256; // (16 map units) squared
constexpr int kSummonedSubtype = 160;

// The engine's slides ask here whether a character stands in the way.
[[maybe_unused]] const bool CharStandsNearSet = [] {
    // Installed during static initialisation, so no setup call is needed. The lambda reduces the
    // found unit to the 1 or 0 the hook returns.
    CharStandsNear = [](int x, int y, int z) { return FindCharNear(x, y, z) ? 1 : 0; };
    return true;
}();

int MotionState(const smUNIT* unit) {
    // A unit without a current motion counts as state 0.
    return unit->motion ? unit->motion->stateCode : 0;
}

TransUnitInfo* FindCachedUnitInfo(uint32_t key) {
    // A linear search over the filled entries. The result points into the cache itself, so callers
    // change the stored entry, and it is only meaningful until the cache is cleared and refilled.
    for (int i = 0; i < UnitInfoCache.count && i < UNIT_INFO_CACHE_MAX; ++i)
        if (UnitInfoCache.key[i] == key) return &UnitInfoCache.info[i];
    return nullptr;
}

// The fixed absorb bonus of an armour code 0x02FFII00 (family FF 01 to 05, index II 1 to 20).
const float kArmorStatBonusTable[5][20] = {
    {0, 0.3f, 0.6f, 1, 1.3f, 1.6f, 1.9f, 2.3f, 2.6f, 3, 3.4f, 3.7f, 4, 4.2f, 4.5f, 4.8f, 5.3f, 6, 7, 8.4f},
    {0,    0,    0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1.1f,
     1.3f, 1.5f, 1.7f, 1.9f, 2.1f, 2.3f, 2.5f, 2.7f, 2.9f, 3.1f},
    {0,    0,    0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.9f,
     1.1f, 1.3f, 1.5f, 1.7f, 1.9f, 2.1f, 2.3f, 2.5f, 2.7f, 2.9f},
    {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1, 1,    1.1f, 1.3f, 1.4f,
     1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2, 2.1f, 2.2f, 2.3f, 2.4f},
    {0, 0.3f, 0.6f, 0.9f, 1.2f, 1.5f, 1.8f, 2.1f, 2.4f, 2.7f,
     3, 3.3f, 3.6f, 3.9f, 4.2f, 4.5f, 4.9f, 5.5f, 6.8f, 8},
};

} // namespace

// Clamps the speed to the 6 to 12 range before scaling. Speed 9 gives s = 3 and (3 + 8) * 32 =
// 352.
int GetMotionSpeedByAttackSpeed(int speed) {
    int s = speed - 6;
    if (s < 0) s = 0;
    if (s > 6) s = 6;
    return (s + 8) * 32;
}

int GetSkillMotionSpeed(int speed) {
    // Speed 9 gives 352 * 80 >> 8 = 110; the results run from 80 to 140.
    return (GetMotionSpeedByAttackSpeed(speed) * kSkillFrameSpeed) >> 8;
}

int GetSkillMotionSpeedBonus(int speed, int steps) {
    // Steps outside 1 to 5 are ignored, not clamped: 6 steps give no bonus at all. The bonus is
    // added after the clamp on speed, so it can exceed the plain maximum: speed 12 with 5 steps
    // gives (448 + 160) * 80 >> 8 = 190.
    if (steps < 1 || steps > 5) return GetSkillMotionSpeed(speed);
    return ((GetMotionSpeedByAttackSpeed(speed) + 32 * steps) * kSkillFrameSpeed) >> 8;
}

DWORD GetServerTime() {
    if (!ServerClockTime) return 0;
    // The unsigned 32-bit difference stays right when the millisecond clock wraps round. Part
    // seconds are dropped: 2,500 ms after receipt adds 2.
    return ServerClockTime + DWORD(GameClock - ServerClockTick) / 1000;
}

int AddCachedUnitInfo(const TransUnitInfo* info) {
    if (!info || info->smCharInfo.kind != UNIT_KIND_MONSTER ||
        info->smCharInfo.unitSubtype == kSummonedSubtype)
        return 0;
    // A full cache keeps the monsters it has; the rest are asked of the server as before.
    if (UnitInfoCache.count < 0 || UnitInfoCache.count >= UNIT_INFO_CACHE_MAX) return 0;
    // The name may fill its whole field without a terminator, so it is copied into a buffer one
    // byte longer and ended there before hashing.
    char name[sizeof(info->smCharInfo.szName) + 1];
    std::memcpy(name, info->smCharInfo.szName, sizeof(info->smCharInfo.szName));
    name[sizeof(info->smCharInfo.szName)] = 0;
    const uint32_t key = GetNameHash(name);
    // The first entry under a hash stays; later information with the same hash does not refresh
    // it.
    if (FindCachedUnitInfo(key)) return 0;
    UnitInfoCache.key[UnitInfoCache.count] = key;
    UnitInfoCache.info[UnitInfoCache.count] = *info;
    ++UnitInfoCache.count;
    return 1;
}

// Finds the entry by the name hash the message carries in unitValue, updates it in place and
// returns a pointer into the cache. A message that fails a check returns null before the entry is
// touched.
TransUnitInfo* UpdateCachedUnitPos(const void* packet) {
    smPACKET_HEADER head;
    if (!packet) return nullptr;
    // Copied out rather than read through a cast, so the packet needs no particular alignment.
    std::memcpy(&head, packet, sizeof head);
    if (head.code == MSG_UNIT_STATE) {
        sUNIT_STATE state;
        if (!ReadMessage(packet, head.size, &state)) return nullptr;
        TransUnitInfo* t = FindCachedUnitInfo(uint32_t(state.unitValue));
        if (!t) return nullptr;
        t->id = state.id;
        t->smCharInfo.serial = t->id;
        // Here reserved takes a second copy of the position, while the packed branch below stores
        // angles there.
        t->x = t->reserved[0] = state.x;
        t->y = t->reserved[1] = state.y;
        t->z = t->reserved[2] = state.z;
        t->smCharInfo.life = t->smCharInfo.lifeMax;
        return t;
    }
    if (head.code == MSG_UNIT_STATE_PACKED) {
        // Only the records are read: the sub-records need not lie inside the size.
        TransUnitStream stream;
        if (!ReadMessage(packet, head.size, &stream)) return nullptr;
        const int32_t count = stream.recordCount;
        // Dividing the space left by the record size avoids multiplying an unchecked count, which
        // could overflow. Passing this test also keeps the copy of the last record inside the
        // stated size.
        if (count < 1 || count > (head.size - UNIT_STREAM_HEADER_SIZE) / UNIT_STREAM_RECORD_SIZE)
            return nullptr;
        TransUnitInfo* t = FindCachedUnitInfo(uint32_t(stream.unitValue));
        if (!t) return nullptr;
        // The last record's position and its three angles.
        sUNIT_STREAM_RECORD last;
        std::memcpy(&last,
                    static_cast<const BYTE*>(packet) + UNIT_STREAM_HEADER_SIZE +
                        (count - 1) * UNIT_STREAM_RECORD_SIZE,
                    sizeof last);
        t->id = stream.id;
        t->smCharInfo.serial = t->id;
        t->x = last.record.x;
        t->y = last.record.y;
        t->z = last.record.z;
        const int16_t angles[3] = {last.record.angleX, last.record.heading, last.record.angleZ};
        // The three 16-bit angles are packed into the first six bytes of reserved, in the order X,
        // heading, Z.
        std::memcpy(t->reserved, angles, sizeof(angles));
        t->smCharInfo.life = t->smCharInfo.lifeMax;
        return t;
    }
    return nullptr;
}

void ClearUnitInfoCache() {
    // Resetting the count is enough, since lookups stop there and new entries overwrite the old
    // ones.
    UnitInfoCache.count = 0;
}

int BeginEatMotion() {
    smUNIT* player = PlayerUnit;
    if (!player || player->smCharInfo.life <= 0) return 0;
    const int state = MotionState(player);
    // An attack or skill is not interrupted: eating is queued and still reported as 1, so that
    // result does not mean the motion has begun.
    if (state == MOTION_STATE_ATTACK || state == MOTION_STATE_SKILL) {
        player->queuedMotionState = MOTION_STATE_EAT;
        return 1;
    }
    if (state == MOTION_STATE_DIE || state == MOTION_STATE_EAT) return 0;
    player->SetMotion(MOTION_STATE_EAT);
    return 1;
}

int bServerMode = 0;
smUNIT* (*ServerUnitNearPoint)(int x, int y, int z) = nullptr;

smUNIT* FindCharNear(int x, int y, int z) {
    // In server mode the client's unit list is not searched; without a hook, nobody is near.
    if (bServerMode) return ServerUnitNearPoint ? ServerUnitNearPoint(x, y, z) : nullptr;
    for (smUNIT& u : OtherUnits) {
        if (!u.inUse || u.smCharInfo.life <= 0) continue;
        // Units not updated for 7 seconds or more are skipped, so a stale position does not block
        // the way.
        if (GameClock - u.lastUpdateTime >= DWORD(kNearUpdateMs)) continue;
        const int dy = u.pY - y;
        if (dy <= -kNearHeight || dy >= kNearHeight) continue;
        // Squares of units far across the world pass 2^31: 64-bit sums.
        const int64_t dx = (u.pX - x) >> 8, dz = (u.pZ - z) >> 8;
        // Returns the first unit in range, not the nearest. Offsets of 15 and 5 map units give 250
        // and match, while 16 and 0 give 256 and do not.
        if (dx * dx + dz * dz < kNearDistance2) return &u;
    }
    return nullptr;
}

float GetArmorStatBonus(const sITEMINFO* item) {
    if (!item) return 0.0f;
    const uint32_t code = item->code;
    const uint32_t family = code >> 16, index = (code >> 8) & 0xFF;
    float bonus = 0.0f;
    // Only codes with a zero low byte get a bonus. 0x02010300 splits into family 0x0201 and index
    // 3, which reads row 0, column 2: 0.6. The range tests also keep both subscripts inside the
    // table.
    if ((code & 0xFF) == 0 && family >= 0x0201 && family <= 0x0205 && index >= 1 && index <= 20)
        bonus = kArmorStatBonusTable[family - 0x0201][index - 1];
    return item->absorb + bonus;
}
