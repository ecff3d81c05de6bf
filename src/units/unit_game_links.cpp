// The client's answers to what a unit's messages ask of the game: the clan mark cache, the unit's
// information and a shop's sign asked of the servers, the pets and another character's armour.
#include "units/unit_game_hooks.h"

#include "clan/clan_services.h"
#include "messages/request_senders.h"
#include "messages/unit_finders.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "protocol/personal_shop_messages.h"
#include "units/pet_managers.h"
#include "units/unit.h"
#include "world/equip_models.h"

namespace {

void AskShopSign(smUNIT* unit, int32_t titleHash) {
    const sPSHOP_ASK ask = MakePersonalShopSignAsk(static_cast<int32_t>(unit->serverId), titleHash);
    if (smCONNECTION* area = GetAreaConnection()) LinkSend(area, &ask, sizeof ask, 1);
}

void PetTarget(smUNIT* owner, int second, int kind, int32_t targetId) {
    smUNIT* target = targetId ? FindUnitById(targetId) : nullptr;
    if (second)
        SetPcBangPetTarget(owner, kind, target);
    else
        SetLowLevelPetTarget(owner, kind, target);
}

int OwnPet(int second, int32_t* lastTarget) {
    const int kind = second ? PcBangPets.OwnPetKind() : LowLevelPets.OwnPetKind();
    if (!kind) return 0;
    int32_t& last = second ? LastPcBangPetTargetId : LastPetTargetId;
    *lastTarget = last;
    last = 0;
    return kind;
}

} // namespace

// Marks this file for the link (src/CMakeLists.txt): nothing else names it, and the hooks it sets
// are what makes a unit's messages reach the client's game.
extern "C" const bool UnitGameHooksSet = [] {
    UnitGameHooks.clanMarkSlot = GetClanMarkSlot;
    UnitGameHooks.askUnitInfo = [](smUNIT* unit) {
        SendCharInfoRequest(GetConnectionByType(unit->linkKind), static_cast<int>(unit->serverId));
    };
    UnitGameHooks.askShopSign = AskShopSign;
    UnitGameHooks.petTarget = PetTarget;
    UnitGameHooks.ownPet = OwnPet;
    UnitGameHooks.armourModel = [](smUNIT* unit, int row) { SetCharArmorModel(unit, row); };
    UnitGameHooks.pendingAttack = [](smUNIT* unit, int immediate) { unit->ApplyPendingAttack(immediate); };
    return true;
}();
