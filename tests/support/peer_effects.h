// Test equipment: the scripted peer's relays of the buffs other players put on the player, so
// that their effects can be looked at in the running client. "/peer fx NAME" (typed in the game's
// chat) relays the named one as a server would: the party skills (Power Enhancement, Holy Valor,
// Holy Benedic, Alas) in the area-players message that lists the player among the caster's
// group; the class skills (Force of Nature, the Valhalla pair, the weapon enchants, Virtual Life,
// Third Anima) and Healing in the skill-cast message. "/peer fx" alone relays the next one of the
// list, in turn, from the first after the last.
#pragma once

#include "support/scripted_peer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace net_test {

// The area-players message of a party skill of a class at a level (1..10) cast by casterId on
// its group, which holds the player (playerId) after the caster.
std::vector<BYTE> MakePartySkillOnPlayer(int32_t classCode, int32_t skill, int32_t level, int32_t casterId,
                                         int32_t playerId);
// The skill-cast message that relays a class's skill at a level with its two values (+16, +20).
std::vector<BYTE> MakeRelayedClassSkillWith(int32_t classCode, int32_t skill, int32_t level, int32_t valueA,
                                            int32_t valueB);

class PeerEffectRelays {
  public:
    // The relays by name, in turn order: "force", "power", "valor", "benedic", "healing", "fire",
    // "ice", "lightning", "triumph", "hell", "vlife", "anima", "alas".
    static std::vector<std::string> Names();
    // The relay of a name onto the player whose id is playerId; nothing for an unknown name.
    static PeerReplies Relay(const std::string& name, int32_t playerId);
    // The answer to a chat line: "/peer fx NAME" relays that one, "/peer fx" the next in turn;
    // any other line nothing.
    PeerReplies Answer(const std::string& line, int32_t playerId);

  private:
    size_t next_ = 0;
};

} // namespace net_test
