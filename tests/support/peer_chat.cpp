#include "support/peer_chat.h"

#include "net/chat_input.h"
#include "net/message_codes.h"
#include "net/skill_requests.h"
#include "support/message_bytes.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace net_test {

namespace {

constexpr int kSkillCastSize = 24;
// The server's order that opens the clan menu: the header alone.
constexpr uint32_t kClanMenuCode = 0x48478A00;
constexpr int kClanMenuSize = 8;
// The clan notice address: the text at +12, in a message longer than 16 bytes.
constexpr int kNoticeTextAt = 12;
constexpr int kNoticeMinSize = 17;
// The classes whose relayed skills the client takes by class number.
constexpr int kFirstClass = 3, kLastClass = 8;

} // namespace

std::vector<BYTE> MakeRelayedClassSkill(int32_t classCode, int32_t skill, int32_t level) {
    Bytes m = Message(MSG_SKILL_CAST, kSkillCastSize);
    Put(m, 8, classCode);
    Put(m, 12, skill | (level - 1) << 8); // the level index in the skill word
    return m;
}

std::vector<BYTE> MakeClanMenuOrder() {
    return Message(kClanMenuCode, kClanMenuSize);
}

std::vector<BYTE> MakeClanNoticeUrl(const std::string& url) {
    // No entries before the address: the count at +8 is 0 and the text starts at +12.
    const int size = kNoticeTextAt + static_cast<int>(url.size()) + 1;
    Bytes m = Message(MSG_CLAN_NOTICE_URL, size < kNoticeMinSize ? kNoticeMinSize : size);
    std::memcpy(m.data() + kNoticeTextAt, url.data(), url.size());
    return m;
}

PeerReplies AnswerPeerChatCommand(const PeerMessage& chat, const std::string& noticeUrl) {
    if (chat.bytes.size() <= static_cast<size_t>(CHAT_MESSAGE_HEADER)) return {};
    const char* text = reinterpret_cast<const char*>(chat.bytes.data()) + CHAT_MESSAGE_HEADER;
    const std::string line(text, strnlen(text, chat.bytes.size() - CHAT_MESSAGE_HEADER));
    if (line == "/peer clanmenu") return {MakeClanMenuOrder()};
    if (line == "/peer notice") {
        if (noticeUrl.empty()) return {};
        return {MakeClanNoticeUrl(noticeUrl)};
    }
    int classCode = 0, skill = 0, level = 1;
    char rest = 0;
    const int read = std::sscanf(line.c_str(), "/peer_skill %d %d %d %c", &classCode, &skill, &level, &rest);
    if (read < 2 || read > 3) return {};
    if (classCode < kFirstClass || classCode > kLastClass || skill < 0 || skill > 255 || level < 1 ||
        level > 10)
        return {};
    return {MakeRelayedClassSkill(classCode, skill, level)};
}

} // namespace net_test
