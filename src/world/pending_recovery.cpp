// Recovery messages wait one second so that the caster's motion and effect play before the values
// change; one message is kept at a time.
#include "base/process_globals.h"
#include "effects/master/file_effects.h"
#include "gamedata/model_info.h"
#include "effects/objects/effect_services.h"
#include "interface/interface_states.h"
#include "messages/unit_finders.h"
#include "protocol/progress_messages.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <cstdint>
#include <cstring>

// Holds one recovery message back and later applies it to the player's life, mana or stamina, with
// effects on the player and party members. SetPendingRecovery stores the message and its due time,
// the play loop calls ApplyPendingRecovery once that time is reached, and ClearPendingRecovery
// drops it unapplied. Both share this due time, where 0 means nothing is waiting.
DWORD PendingRecoveryDueTime = 0;

namespace {

constexpr DWORD RECOVERY_DELAY = 1000;
constexpr int RECOVERY_EFFECT_HEIGHT = 48 * 256;

sRECOVERY PendingRecovery = {};

// A unit without a motion counts as not dying.
bool IsDying(const smUNIT* unit) {
    return unit->motion && unit->motion->stateCode == MOTION_DYING;
}

// The sum is kept as a 16-bit value, as the character information holds it; the setter bounds it.
int Add16(int current, int amount) {
    return static_cast<int16_t>(current + amount);
}

// The amounts act only as switches here: a zero amount starts no effect.
void ShowRecoveryEffects(const smUNIT* unit, const sRECOVERY& r) {
    const int y = unit->pY + RECOVERY_EFFECT_HEIGHT;
    if (r.b) StartEffectObject(unit->pX, y, unit->pZ, 600, 1);
    if (r.a) StartEffectObject(unit->pX, y, unit->pZ, 700, 1);
    if (r.c) StartEffectObject(unit->pX, y, unit->pZ, 800, 1);
}

// The source is left out by its id, and a unit whose server id is 0 never counts.
bool IsRecoveringMember(const smUNIT& unit, int source) {
    return unit.inUse && unit.serverId && unit.partyFlag && static_cast<int>(unit.serverId) != source &&
           !IsDying(&unit);
}

// In this message b is life, a is mana and c is stamina. Only the player's own values change; the
// other members just get the effects.
void ApplyPartyRecovery(smUNIT* player, const sRECOVERY& r) {
    if (!IsDying(player)) {
        if (r.b) SetPlayerLife(Add16(GetPlayerLife(), r.b));
        if (r.a) SetPlayerMana(Add16(GetPlayerMana(), r.a));
        if (r.c) SetPlayerStamina(Add16(GetPlayerStamina(), r.c));
        ShowRecoveryEffects(player, r);
        PlayInterfaceSound(20, GetDistanceVolume(player->pX, player->pY, player->pZ));
    }
    for (smUNIT& unit : OtherUnits)
        if (IsRecoveringMember(unit, r.sourceId) && unit.drawnCount) ShowRecoveryEffects(&unit, r);
}

// Compares squared distances in world units, ignoring height. The edge is outside: with radius
// 100, offsets 60 and 80 give 10000 < 10000, which fails.
bool WithinRadius(const smUNIT* a, const smUNIT* b, int radius) {
    const int64_t dx = (a->pX - b->pX) >> 8, dz = (a->pZ - b->pZ) >> 8;
    return dx * dx + dz * dz < static_cast<int64_t>(radius) * radius;
}

// Here a is the life amount and c the radius around the source.
void ApplyAreaRecovery(smUNIT* player, const sRECOVERY& r) {
    smUNIT* source =
        static_cast<int>(player->serverId) == r.sourceId ? player : FindCharacterById(r.sourceId);
    // Without the source there is no centre to measure from, so even the player gets nothing.
    if (!source) return;
    if (WithinRadius(player, source, r.c) && !IsDying(player)) {
        if (r.a) SetPlayerLife(Add16(GetPlayerLife(), r.a));
        if (source != player) StartGrandHealingEffect(player);
    }
    for (smUNIT& unit : OtherUnits)
        if (&unit != source && IsRecoveringMember(unit, r.sourceId) && WithinRadius(&unit, source, r.c))
            StartGrandHealingEffect(&unit);
}

} // namespace

int SetPendingRecovery(const void* message) {
    // A message still waiting is applied early, since the copy below would overwrite it.
    if (PendingRecovery.head.code) ApplyPendingRecovery();
    PendingRecoveryDueTime = GameClock + RECOVERY_DELAY;
    std::memcpy(&PendingRecovery, message, RECOVERY_SIZE);
    // A clock value of 0 would read as "nothing pending".
    if (!PendingRecoveryDueTime) PendingRecoveryDueTime = 1;
    return 1;
}

int ClearPendingRecovery() {
    PendingRecovery = {};
    PendingRecoveryDueTime = 0;
    return 1;
}

int ApplyPendingRecovery() {
    // The slot is emptied before anything is applied, so the message is used up even when there is
    // no player.
    const sRECOVERY r = PendingRecovery;
    PendingRecovery = {};
    PendingRecoveryDueTime = 0;
    smUNIT* player = PlayerUnit;
    if (!player) return 1;
    switch (r.head.code) {
    case MSG_RECOVERY_1:
        ApplyPartyRecovery(player, r);
        break;
    case MSG_RECOVERY_2:
    case MSG_RECOVERY_4:
    case MSG_RECOVERY_5:
        if (!IsDying(player)) SetPlayerLife(Add16(GetPlayerLife(), r.b));
        break;
    case MSG_RECOVERY_3:
        ApplyAreaRecovery(player, r);
        break;
    case MSG_RECOVERY_6:
        // This code carries mana in b, where the codes above carry life.
        if (!IsDying(player)) SetPlayerMana(Add16(GetPlayerMana(), r.b));
        break;
    default:
        break;
    }
    return 1;
}
