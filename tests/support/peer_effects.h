// Test equipment: the scripted peer's relays of the buffs other players put on the player, so
// that their effects can be looked at in the running client. "/peer fx NAME" (typed in the game's
// chat) relays the named one as a server would: the party skills (Power Enhancement, Holy Valor,
// Holy Benedic, Alas) in the area-players message that lists the player among the caster's
// group; the class skills (Force of Nature, the Valhalla pair, the weapon enchants, Virtual Life,
// Third Anima) and Healing in the skill-cast message. "/peer fx" alone relays the next one of the
// list, in turn, from the first after the last.
//
// Beside them, an armed character: another player holding a sword, who stands by the player's
// first position and carries a weapon-enchant state (fire, ice and lightning in turn), as a server
// reports it in his stream, so that the enchant's aura shows at his weapon's points.
#pragma once

#include "support/peer_monsters.h"
#include "support/scripted_peer.h"

#include <cstdint>
#include <mutex>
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

// A character's stream of one standing record at his place, holding the item of that table row in
// his right hand, with a weapon-enchant state (element 3 fire, 4 ice, 5 lightning) that has ms left.
std::vector<BYTE> MakeArmedStream(const PeerUnitPlace& place, int16_t rightRow, int32_t element, int32_t ms,
                                  int16_t life);

class PeerArmedCharacter {
  public:
    static constexpr int32_t kId = 9300;
    // The sample sword he holds.
    static constexpr uint32_t kWeaponCode = 0x01070100;
    // Where he stands, in whole units from the player's first position.
    static constexpr int32_t kOffsetX = -120, kOffsetZ = 60;
    static constexpr int kAnnounceRange = 1600;
    // Each element over this many answers. An element is cast once for kEnchantMs, and every
    // answer tells what is left of it, as a real character's stream does: its end stays put. A
    // state that ran out before the next element is cast again.
    static constexpr int kElementAnswers = 20;
    static constexpr int32_t kEnchantMs = 60000;
    static constexpr int16_t kLife = 900;

    // A position of the player within range brings his place and his stream; the first lays him.
    PeerReplies OnPosition(const PeerMessage& message);
    // His whole information for his id, nothing for another.
    PeerReplies OnInfoRequest(const PeerMessage& message) const;

  private:
    mutable std::mutex lock_; // the serving thread answers; a test reads
    bool placed_ = false;
    PeerUnitPlace place_{};
    int answers_ = 0;
    int32_t element_ = 0;
    uint32_t castAt_ = 0; // the platform clock when the running element was cast
};

} // namespace net_test
