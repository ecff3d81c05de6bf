/*
 * Ties a particle script to a character for a limited number of steps. The manager looks the
 * effect code up in a small table, then places a started effect in a free group; from then on each
 * Main call moves the script with the character and ends it on death, on time-out or when the unit
 * slot holds another server id.
 */
#include "effects/objects/effect_chr_move.h"

#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/particle_scripts.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "units/unit.h"

namespace {

// Start multiplies its seconds by this, so 3 seconds become 210 Main calls.
constexpr int STEPS_PER_SECOND = 70;

struct ChrScript {
    int code;
    const char* script;
    // Used for the starting height only; Main then places the script at the character's own
    // height.
    int lift;
};
const ChrScript ChrScripts[] = {
    {60700, "ZeltPosion", 8000},
    {70009, "SerqbusState1", 8000},
    {70010, "SerqbusState2", 0},
    {70011, "SerqbusState3", 8000},
};
const ChrScript* FindChrScript(int code) {
    for (const ChrScript& s : ChrScripts)
        if (s.code == code) return &s;
    return nullptr;
}

} // namespace

int HoNewEffectChrMove::Start(smUNIT* unit, int effectCode, int seconds) {
    if (!unit || live) return 0;
    SetCode(effectCode);
    script = -1;
    character = unit;
    characterId = unit->serverId;
    live = 1;
    player = unit == PlayerUnit ? 1 : 0;
    const ChrScript* s = FindChrScript(effectCode);
    if (!s) return 1;
    script = StartParticleScript(s->script, unit->pX, unit->pY + s->lift, unit->pZ, 0.0f);
    duration = seconds * STEPS_PER_SECOND;
    return 1;
}

void HoNewEffectChrMove::Stop() {
    if (script != -1) StopParticleEmit(script);
    live = 0;
}

int HoNewEffectChrMove::Main() {
    if (!live || !character || script == -1) return 1;
    if (FindChrScript(GetCode())) {
        if (!character->inUse || character->serverId != characterId) {
            StopParticleEmit(script);
            live = 0;
            return 1;
        }
        MoveParticleScript(script, float(character->pX), float(character->pY + character->height),
                           float(character->pZ));
    }
    const int state = character->motion ? character->motion->stateCode : 0;
    // The test precedes the increment: with a duration of 70 the counter passes at 0 to 70, and
    // the 72nd call stops the effect.
    if (state == MOTION_STATE_DIE || stepCounter > duration) Stop();
    ++stepCounter;
    return 1;
}

int EffectObjectManager::CreateChrMoveEffect(smUNIT* unit, int code, int seconds) {
    using namespace effect_recipes;
    // An unlisted code counts as done; 0 is kept for having no room.
    if (!FindChrScript(code)) return 1;
    EffectObjectGroup* g = FreeGroup();
    if (!g) return 0;
    auto* effect = new HoNewEffectChrMove();
    effect->Start(unit, code, seconds);
    return AddToGroup(*g, effect, 0) ? 1 : 0;
}
