// The client's answers to what the own character's rules ask of the game: the level-up effect,
// sound, report and save, and the report of an item a rule used up.
#include "world/player_hooks.h"

#include "effects/objects/effect_services.h"
#include "messages/game_save.h"
#include "messages/item_requests.h"
#include "messages/request_senders.h"
#include "sound/game_sound.h"
#include "units/unit.h"

namespace {

constexpr int LEVEL_UP_EFFECT = 300;
constexpr int LEVEL_UP_HEIGHT = 8192;
constexpr int LEVEL_UP_SOUND = 7;
constexpr int LEVEL_UP_VOLUME = 400;

void LevelledUp() {
    if (PlayerUnit)
        StartEffectObject(PlayerUnit->pX, PlayerUnit->pY + LEVEL_UP_HEIGHT, PlayerUnit->pZ, LEVEL_UP_EFFECT,
                          1);
    PlayCommonSound(LEVEL_UP_SOUND, LEVEL_UP_VOLUME);
    SendLevelStatus();
    SaveGame();
}

} // namespace

// Marks this file for the link (src/CMakeLists.txt): nothing else names it, and the hooks it sets
// are what makes the own character's level-up show and reach the server.
extern "C" const bool PlayerHooksSet = [] {
    PlayerHooks.levelledUp = LevelledUp;
    PlayerHooks.itemUsed = [](const sITEMINFO* item) { SendItemUsed(item); };
    return true;
}();
