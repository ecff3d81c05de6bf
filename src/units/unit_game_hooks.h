// What a unit's messages ask of the client's game besides the screen: the clan mark cache, the
// questions a unit's stream sends back to its server, the pets and the armour model. The client
// sets them (units/unit_game_links.cpp); the server runs no network units and leaves them unset:
// a unit then has no clan mark, nothing is asked, no pet is out, no armour model is queued and
// an attack a unit holds lands on no one.
#pragma once

#include <cstdint>

struct smUNIT;

struct sUNIT_GAME_HOOKS {
    int (*clanMarkSlot)(int clanCode); // the cache slot of a clan's mark, -1 none
    // Asks the unit's server for the unit's information again.
    void (*askUnitInfo)(smUNIT* unit);
    // Asks the area server for the sign of the personal shop whose title hash the unit shows.
    void (*askShopSign)(smUNIT* unit, int32_t titleHash);
    // The pet (second 0: low-level, 1: the second kind) of kind 0..3 the owner sent at a unit.
    void (*petTarget)(smUNIT* owner, int second, int kind, int32_t targetId);
    // The kind (1..4) of the own pet of that manager that is out, 0 none; with the id of the unit
    // it last shot at, which is then forgotten (sent once).
    int (*ownPet)(int second, int32_t* lastTarget);
    void (*armourModel)(smUNIT* unit, int row); // the body model of another character's armour
    // Lands (or, when not immediate and it waits for a shot, defers) the attack the unit holds
    // pending on the own character.
    void (*pendingAttack)(smUNIT* unit, int immediate);
};
extern sUNIT_GAME_HOOKS UnitGameHooks;

int UnitClanMarkSlot(int clanCode);
void UnitAskInfo(smUNIT* unit);
void UnitAskShopSign(smUNIT* unit, int32_t titleHash);
void UnitPetTarget(smUNIT* owner, int second, int kind, int32_t targetId);
int UnitOwnPet(int second, int32_t* lastTarget);
void UnitArmourModel(smUNIT* unit, int row);
// Without a character of its own to land on, the pending attack is dropped.
void UnitApplyPendingAttack(smUNIT* unit, int immediate);
