// Test equipment: the chat commands of the scripted peer, which a server would not know:
// "/peer_skill <class> <skill> [level]" relays a party skill of that class onto the player as the
// server's skill-cast message does (level 1 when not given), so that the effects of a skill can be
// shown in the running client; "/peer clanmenu" sends the server's order that opens the clan menu;
// "/peer notice" sends the address of a clan notice page.
#pragma once

#include "support/scripted_peer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace net_test {

// The skill-cast message that relays a class's skill at a level (1..10) onto the player.
std::vector<BYTE> MakeRelayedClassSkill(int32_t classCode, int32_t skill, int32_t level);
// The server's order that opens the clan menu.
std::vector<BYTE> MakeClanMenuOrder();
// The server's message that names a clan notice page.
std::vector<BYTE> MakeClanNoticeUrl(const std::string& url);
// The answer to a chat line: the clan menu order for "/peer clanmenu"; the notice address for "/peer
// notice" (when one is given); the relay of a "/peer_skill" command with a class 3..8, a skill 0..255
// and a level 1..10; any other line, or a message too short for its text, nothing.
PeerReplies AnswerPeerChatCommand(const PeerMessage& chat, const std::string& noticeUrl = "");

} // namespace net_test
