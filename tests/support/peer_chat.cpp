#include "support/peer_chat.h"

#include "gamedata/clan_code.h"
#include "messages/chat_input.h"
#include "net/message_codes.h"
#include "protocol/skill_cast_word.h"
#include "messages/skill_requests.h"
#include "protocol/castle_messages.h"
#include "protocol/event_messages.h"
#include "protocol/unit_info_messages.h"
#include "protocol/window_signals.h"
#include "protocol/world_messages.h"
#include "support/message_bytes.h"
#include "support/peer_monsters.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace net_test {

namespace {

// The board's order is the event-end signal with 5.
constexpr int32_t kNoticeBoardOrder = 5;
// The castle: the sample clan's mark number (the clan code the client takes from its clan record),
// the sample character's id that the castle sub-record names, and the settings message's size.
constexpr int32_t kSampleClanCode = 1024000777;
constexpr int32_t kSampleCharacterId = 4242;
constexpr int16_t kSiegeSeconds = 30 * 60;
// The firework message: the effect-at message with sub-code 352, the number at +8 and the unit at
// +28; the first monster of the pack shows them. The default number picks rows 0, 6, 11 and 16.
constexpr int32_t kDefaultFireworks = 0 * 8000 + 6 * 400 + 11 * 20 + 16;
// The classes whose relayed skills the client takes by class number.
constexpr int kFirstClass = 3, kLastClass = 8;

} // namespace

std::vector<BYTE> MakeRelayedClassSkill(int32_t classCode, int32_t skill, int32_t level) {
    return BytesOf(MakeSkillUse(MSG_SKILL_CAST, classCode, SkillCastWord(skill, level), 0, 0));
}

std::vector<BYTE> MakeClanMenuOrder() {
    return BytesOf(MakeWindowSignal(MSG_CLAN_MENU, 0));
}

std::vector<BYTE> MakeClanNoticeUrl(const std::string& url) {
    // No entries before the address.
    const sCLAN_NOTICE_URL m = ::MakeClanNoticeUrl(url.c_str());
    const Bytes whole = BytesOf(m);
    return Bytes(whole.begin(), whole.begin() + m.head.size);
}

std::vector<BYTE> MakeNoticeBoardOrder() {
    return BytesOf(MakeWindowSignal(MSG_EVENT_END, kNoticeBoardOrder));
}

std::vector<BYTE> MakeCastleTaxReport(int32_t percent) {
    return BytesOf(MakeCastleTax(0, percent));
}

std::vector<BYTE> MakeCastleStateOrder() {
    sCASTLE_STATE_EVENT castle = MakeCastleStateEvent(kSampleCharacterId);
    castle.state = 1; // running, the gate standing
    castle.ownerClan = NormalizeClanCode(kSampleClanCode);
    castle.soldiers[0] = castle.soldiers[1] = castle.soldiers[2] = 20; // the soldiers standing
    castle.totalSeconds = kSiegeSeconds;                               // 0 elapsed of 30 minutes
    return MakeUnitBundle({}, {BytesOf(castle)}); // a bundle of no units, then the castle
}

std::vector<BYTE> MakeCastleSettingsOrder() {
    sCASTLE_SETTINGS_MESSAGE m = MakeMessage<sCASTLE_SETTINGS_MESSAGE>(MSG_CASTLE_SETTINGS);
    m.kind = CASTLE_SETTINGS_MENU;
    m.tax = 3;
    const int16_t towers[CASTLE_SETTINGS_TOWERS] = {1, 2, 3, 1, 0, 0}; // ice, lightning, fire, ice, none
    std::memcpy(m.towers, towers, sizeof towers);
    m.soldiers[0] = 10;
    m.soldiers[1] = 5;
    m.option = 1; // the castle option
    return BytesOf(m);
}

std::vector<BYTE> MakeFireworksOver(int32_t unitId, int32_t number) {
    return BytesOf(MakeEffectAt(EFFECT_AT_FIREWORKS, number, 0, 0, unitId));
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
    if (line == "/peer castle") return {MakeCastleStateOrder(), MakeCastleSettingsOrder()};
    if (line == "/peer board") return {MakeNoticeBoardOrder()};
    if (line == "/peer fireworks") return {MakeFireworksOver(MonsterPack::kFirstId, kDefaultFireworks)};
    int32_t number = 0;
    char extra = 0;
    if (std::sscanf(line.c_str(), "/peer fireworks %d %c", &number, &extra) == 1)
        return {MakeFireworksOver(MonsterPack::kFirstId, number)};
    int percent = 0;
    char after = 0;
    if (std::sscanf(line.c_str(), "/peer tax %d %c", &percent, &after) == 1)
        return {MakeCastleTaxReport(percent)};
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
