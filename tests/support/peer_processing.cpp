#include "support/peer_processing.h"

#include "items/item_record.h"
#include "support/message_bytes.h"

#include <cstring>

namespace net_test {

namespace {

constexpr uint32_t kOpenWindowCode = 0x48470024, kCompoundOpenCode = 0x50325124;
constexpr uint32_t kSocketResultCode = 0x48470026, kCompoundResultCode = 0x50325126;
constexpr int kOpenWindowSize = 20, kCompoundOpenSize = 16;
constexpr int kSocketMessageSize = 5528, kSocketModeAt = 5524, kSocketStoneAt = 796;
constexpr int kCompoundMessageSize = 3164;
constexpr int kSocketWindow = 14, kRuneWindow = 15;
// The colour the peer gives an opened socket: red, which the red runes fit.
constexpr int32_t kRedSocket = 1001;

} // namespace

std::vector<BYTE> MakeSocketWindowOrder(int32_t windowId, int32_t freeOfFee) {
    std::vector<BYTE> m = Message(kOpenWindowCode, kOpenWindowSize);
    Put(m, 8, freeOfFee);
    Put(m, 12, windowId);
    Put(m, 16, freeOfFee);
    return m;
}

std::vector<BYTE> MakeCompoundWindowOrder() {
    return Message(kCompoundOpenCode, kCompoundOpenSize);
}

PeerReplies AnswerProcessingChat(const std::string& line) {
    if (line == "/peer socket") return {MakeSocketWindowOrder(kSocketWindow, 0)};
    if (line == "/peer runes") return {MakeSocketWindowOrder(kRuneWindow, 0)};
    if (line == "/peer compound") return {MakeCompoundWindowOrder()};
    return {};
}

PeerReplies AnswerSocketRequest(const PeerMessage& request) {
    if (request.bytes.size() != static_cast<size_t>(kSocketMessageSize)) return {};
    std::vector<BYTE> m = request.bytes;
    Put(m, 4, static_cast<int32_t>(kSocketResultCode));
    sITEM main;
    std::memcpy(&main, m.data() + 8, sizeof main);
    int32_t mode;
    std::memcpy(&mode, m.data() + kSocketModeAt, 4);
    sITEMINFO& info = main.info;
    if (mode == kRuneWindow) {
        sITEM rune;
        std::memcpy(&rune, m.data() + kSocketStoneAt, sizeof rune);
        const int socket = info.socketState[0] == 1 && info.socketStone[0] == 0 ? 0 : 1;
        info.socketStone[socket] = rune.info.code;
    } else {
        const int socket = info.socketState[0] == 0 ? 0 : 1;
        info.socketState[socket] = 1;
        info.socketStat[socket] = kRedSocket;
    }
    std::memcpy(m.data() + 8, &main, sizeof main);
    return {m};
}

PeerReplies AnswerCompoundRequest(const PeerMessage& request) {
    if (request.bytes.size() != static_cast<size_t>(kCompoundMessageSize)) return {};
    std::vector<BYTE> m = request.bytes;
    Put(m, 4, static_cast<int32_t>(kCompoundResultCode));
    Put(m, 8, 0);
    return {m};
}

} // namespace net_test
