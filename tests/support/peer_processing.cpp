#include "support/peer_processing.h"

#include "items/item_process_record.h"
#include "items/item_record.h"
#include "items/process_outcomes.h"
#include "messages/process_requests.h"
#include "protocol/item_processing.h"
#include "protocol/socket_messages.h"
#include "protocol/window_signals.h"
#include "support/message_bytes.h"
#include "world/item_serial.h"

#include <cstring>
#include <memory>

namespace net_test {

namespace {

// The colour the peer gives an opened socket: red, which the red runes fit.
constexpr int32_t kRedSocket = 1001;
// Where a made item goes in the smelting and manufacture answers, and the reset one's item.
constexpr int kMadeItemAt = 16, kResetItemAt = 20, kFirstMaterialAt = 804, kExpectedCodeAt = 872;
constexpr int kResultAt = 12;

// The request sent back under its own code with the result set.
std::vector<BYTE> Succeeded(const PeerMessage& request) {
    std::vector<BYTE> m = request.bytes;
    Put(m, kResultAt, 1);
    return m;
}

// A made item of the code, written into the answer's item at `at`.
void PutMadeItem(std::vector<BYTE>& m, int at, uint32_t code) {
    sITEM made{};
    std::memcpy(&made, m.data() + at, sizeof made);
    made.info.code = code;
    std::memcpy(m.data() + at, &made, sizeof made);
}

// The record of a 980-byte processing request, or false for another size.
bool ProcessRecord(const PeerMessage& request, sITEM_PROCESS_RECORD* record) {
    if (request.bytes.size() != sizeof *record) return false;
    std::memcpy(record, request.bytes.data(), sizeof *record);
    return true;
}
std::vector<BYTE> RecordBytes(const sITEM_PROCESS_RECORD& record) {
    const auto* at = reinterpret_cast<const BYTE*>(&record);
    return std::vector<BYTE>(at, at + sizeof record);
}

} // namespace

std::vector<BYTE> MakeSocketWindowOrder(int32_t windowId, int32_t freeOfFee) {
    return BytesOf(MakeOpenWindow(windowId, freeOfFee, freeOfFee));
}

std::vector<BYTE> MakeCompoundWindowOrder() {
    return BytesOf(MakeWindowSignal(MSG_OPEN_WINDOW_17, 0));
}

std::vector<BYTE> MakeProcessWindowOrder(uint32_t code, int32_t value) {
    return BytesOf(MakeWindowSignal(code, value));
}

PeerReplies AnswerProcessingChat(const std::string& line) {
    if (line == "/peer socket") return {MakeSocketWindowOrder(SOCKET_WINDOW_KIND, 0)};
    if (line == "/peer runes") return {MakeSocketWindowOrder(RUNE_WINDOW_KIND, 0)};
    if (line == "/peer compound") return {MakeCompoundWindowOrder()};
    if (line == "/peer mix") return {MakeProcessWindowOrder(MSG_OPEN_WINDOW_6, 0)};
    if (line == "/peer aging") return {MakeProcessWindowOrder(MSG_OPEN_WINDOW_7, 0)};
    if (line == "/peer smelting") return {MakeProcessWindowOrder(MSG_OPEN_WINDOW_10, 0)};
    if (line == "/peer manufacture") return {MakeProcessWindowOrder(MSG_OPEN_WINDOW_11, 0)};
    if (line == "/peer reset") return {MakeProcessWindowOrder(MSG_OPEN_WINDOW_12, 0)};
    return {};
}

PeerReplies AnswerSocketRequest(const PeerMessage& request) {
    auto m = std::make_unique<sSOCKET_MESSAGE>();
    if (request.bytes.size() != sizeof *m ||
        !ReadMessage(request.bytes.data(), static_cast<int>(request.bytes.size()), m.get()))
        return {};
    sITEMINFO& info = m->main.info;
    if (m->mode == RUNE_WINDOW_KIND) {
        const int socket = info.socketState[0] == 1 && info.socketStone[0] == 0 ? 0 : 1;
        info.socketStone[socket] = m->stones[0].info.code;
    } else {
        const int socket = info.socketState[0] == 0 ? 0 : 1;
        info.socketState[socket] = 1;
        info.socketStat[socket] = kRedSocket;
    }
    // A worked item is signed again, as the server signs every item it changes.
    info.checksum = GetItemChecksum(&info, info.serial);
    // The peer's success is the window it came from, as a result above 0.
    return {BytesOf(MakeSocketResult(*m, m->mode))};
}

PeerReplies AnswerCompoundRequest(const PeerMessage& request) {
    sCOMPOUND_MESSAGE m;
    if (request.bytes.size() != sizeof m ||
        !ReadMessage(request.bytes.data(), static_cast<int>(request.bytes.size()), &m))
        return {};
    return {BytesOf(MakeCompoundResult(m, COMPOUND_DONE))};
}

PeerReplies AnswerMixRequest(const PeerMessage& request) {
    sITEM_PROCESS_RECORD record;
    if (!ProcessRecord(request, &record)) return {};
    EvaluateMix(&record);
    return {RecordBytes(record)};
}

PeerReplies AnswerAgingRequest(const PeerMessage& request) {
    sITEM_PROCESS_RECORD record;
    if (!ProcessRecord(request, &record)) return {};
    EvaluateAging(&record, 0);
    return {RecordBytes(record)};
}

PeerReplies AnswerSmeltingRequest(const PeerMessage& request) {
    if (request.bytes.size() != static_cast<size_t>(SMELTING_REQUEST_SIZE)) return {};
    std::vector<BYTE> m = Succeeded(request);
    PutMadeItem(m, kMadeItemAt, static_cast<uint32_t>(request.Word(kFirstMaterialAt)));
    return {m};
}

PeerReplies AnswerManufactureRequest(const PeerMessage& request) {
    if (request.bytes.size() != static_cast<size_t>(MANUFACTURE_REQUEST_SIZE)) return {};
    std::vector<BYTE> m = Succeeded(request);
    PutMadeItem(m, kMadeItemAt, static_cast<uint32_t>(request.Word(kExpectedCodeAt)));
    return {m};
}

PeerReplies AnswerItemResetRequest(const PeerMessage& request) {
    if (request.bytes.size() != static_cast<size_t>(ITEM_RESET_REQUEST_SIZE)) return {};
    static_assert(kResetItemAt + sizeof(sITEM) <= ITEM_RESET_REQUEST_SIZE);
    return {Succeeded(request)};
}

void AnswerProcessingRequests(ScriptedPeer& peer) {
    peer.Respond(MSG_CRAFT_OPEN, AnswerMixRequest);
    peer.Respond(MSG_ITEM_PROCESS, AnswerAgingRequest);
    peer.Respond(MSG_SMELTING_REQUEST, AnswerSmeltingRequest);
    peer.Respond(MSG_MANUFACTURE_REQUEST, AnswerManufactureRequest);
    peer.Respond(MSG_ITEM_RESET_REQUEST, AnswerItemResetRequest);
}

} // namespace net_test
