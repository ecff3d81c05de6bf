// Test equipment: the chat commands of the scripted peer, which a server would not know:
// "/peer_skill <class> <skill> [level]" relays a party skill of that class onto the player as the
// server's skill-cast message does (level 1 when not given), so that the effects of a skill can be
// shown in the running client; "/peer clanmenu" sends the server's order that opens the clan menu;
// "/peer notice" sends the address of a clan notice page.
// "/peer castle" makes the sample clan the castle's owner in a running siege of 30 minutes and then
// opens the castle menu, as the castle's status and settings messages do. "/peer board" opens the
// clan notice board; "/peer tax N" reports a castle tax of N percent. "/peer fireworks [number]" has
// the first monster of the pack show the fireworks of the number (four base-20 digits, one row each).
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
// The castle's status for the sample character (a unit bundle with the castle sub-record): the
// sample clan owns the castle, a siege of 30 minutes has just begun, its gate stands.
std::vector<BYTE> MakeCastleStateOrder();
// The castle-settings message that opens the castle menu: tax 3 %, four towers, 15 soldiers,
// castle option 1.
std::vector<BYTE> MakeCastleSettingsOrder();
// The server's message that opens the clan notice board.
std::vector<BYTE> MakeNoticeBoardOrder();
// The effect-at message that shows the fireworks of a number over a unit.
std::vector<BYTE> MakeFireworksOver(int32_t unitId, int32_t number);
// The server's report of the castle tax in percent.
std::vector<BYTE> MakeCastleTaxReport(int32_t percent);
// The answer to a chat line: the clan menu order for "/peer clanmenu"; the notice address for "/peer
// notice" (when one is given); the castle's status and settings for "/peer castle"; the board's order for
// "/peer board"; the tax report for "/peer tax N"; the fireworks over the first monster for
// "/peer fireworks [number]"; the relay of a
// "/peer_skill" command with a class 3..8, a skill 0..255 and a level 1..10; any other line, or a
// message too short for its text, nothing.
PeerReplies AnswerPeerChatCommand(const PeerMessage& chat, const std::string& noticeUrl = "");

} // namespace net_test
