/*
 * Builds a unit hit and converts its two 32-bit words to and from the pairs of 16-bit halves that
 * carry them.
 */
#include "protocol/unit_hit_messages.h"

sUNIT_HIT MakeUnitHit(int32_t attackerId, int32_t targetId, int32_t x, int32_t y, int32_t z, uint32_t flags,
                      int32_t range, int32_t damage) {
    sUNIT_HIT m = MakeMessage<sUNIT_HIT>(MSG_UNIT_HIT);
    m.attackerId = attackerId;
    m.targetId = targetId;
    m.x = x;
    m.y = y;
    m.z = z;
    SetUnitHitFlags(&m, flags);
    m.range = range;
    m.damage = damage;
    return m;
}

void SetUnitHitFlags(sUNIT_HIT* hit, uint32_t flags) {
    // Flags 0x00050080 give kind 0x0080 and guard 5.
    hit->kind = static_cast<uint16_t>(flags & 0xFFFF);
    hit->guard = static_cast<int16_t>(flags >> 16);
}

void SetUnitHitStatus(sUNIT_HIT* hit, uint32_t status) {
    hit->skill = static_cast<int16_t>(status & 0xFFFF);
    hit->skillLevel = static_cast<int16_t>(status >> 16);
}

uint32_t UnitHitFlags(const sUNIT_HIT& hit) {
    // The guard is widened as unsigned, so -1 returns as 0xFFFF in the high half.
    return hit.kind | static_cast<uint32_t>(static_cast<uint16_t>(hit.guard)) << 16;
}
