// Talking to a non-player character: the client talks by sending an attack on it. A talk reaches an
// NPC of the player's own field within talking reach of a living player; the NPC says one of the
// talk lines of his file to that player, and each role the NPC's data gives it (its shop lists, its
// warehouse, its craft, ...) then sends what opens its window.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct smUNIT;

// The client talks from its attack reach (50 map units and its weapon's); the server's copy of the
// player's position trails the client's by what he walks between two position streams.
constexpr int NPC_TALK_REACH = 160;  // map units, on the ground
constexpr int NPC_TALK_HEIGHT = 100; // map units, up or down

// One thing a non-player character does when it is talked to. Each role lives in the file of its
// rules, which defines its entry; NpcRoles (npc_talk.cpp) lists every entry once, in the order the
// answers go out.
struct sNPC_ROLE {
    const char* name;
    // 1 when the NPC's data gives it this role.
    int (*offers)(const smUNIT* npc);
    // Sends the player what opens the role's window: the send's result.
    int (*talk)(rsPLAYINFO* player, smUNIT* npc);
};

// The roles, each defined by its own file.
extern const sNPC_ROLE NpcShopRole;        // npc_shop.cpp: the shop lists
extern const sNPC_ROLE NpcWareHouseRole;   // npc_crafts.cpp: the warehouse keeper
extern const sNPC_ROLE NpcSocketRole;      // npc_crafts.cpp: sockets and rune stones
extern const sNPC_ROLE NpcCompoundRole;    // npc_crafts.cpp: the compound of rune stones
extern const sNPC_ROLE NpcClanRole;        // npc_crafts.cpp: the clan menu
extern const sNPC_ROLE NpcTrainerRole;     // skill_training.cpp: the skill window's raise mode
extern const sNPC_ROLE NpcMixRole;         // craftsman_rows.cpp: the craft window's mixing
extern const sNPC_ROLE NpcAgingRole;       // craftsman_rows.cpp: the aging window
extern const sNPC_ROLE NpcSmeltingRole;    // making_rows.cpp: the smelting window
extern const sNPC_ROLE NpcManufactureRole; // making_rows.cpp: the manufacture window
extern const sNPC_ROLE NpcItemResetRole;   // making_rows.cpp: the item-reset window
extern const sNPC_ROLE NpcEventRole;       // npc_events.cpp: the boss event's window
extern const sNPC_ROLE NpcCastleRole;      // castle_npcs.cpp: the castle menu, the notice board
extern const sNPC_ROLE NpcDonationRole;    // castle_npcs.cpp: the server fund's amount box
extern const sNPC_ROLE NpcTravelRole;      // travel_npcs.cpp: the travel boxes

// The table of roles and its length.
const sNPC_ROLE* const* GetNpcRoles(int* count);

// The NPC in use with that serial, in any field; none for 0 or another kind of unit.
smUNIT* FindNpcBySerial(int32_t serial);
// 1 when the player may talk to the NPC now: in the game, not lying dead, in the NPC's field and
// within talking reach.
int CanTalkToNpc(const rsPLAYINFO* player, const smUNIT* npc);
// A talk: the NPC says his next talk line to the player (none when his data gives him no line),
// every role the NPC has answers, and the NPC is remembered as the one the player talks to. The
// roles that answered; 0 (nothing sent, nothing logged) when the player may not talk to it.
int TalkToNpc(rsPLAYINFO* player, smUNIT* npc);
// The NPC the player talked to last, while it is still in use and he may still talk to it; none
// otherwise (another connection of the slot, a talk never made, the NPC gone or out of reach).
smUNIT* GetTalkingNpc(const rsPLAYINFO* player);
// The NPC the player talked to last on this connection, while it is still in use, wherever he
// stands now; none for another connection of the slot or a talk never made.
smUNIT* GetLastTalkedNpc(const rsPLAYINFO* player);
// Forgets every player's talk and where each NPC is in his talk lines (new tables of players and
// units).
void ForgetNpcTalks();
