#include "support/peer_processing.h"

#include "items/item_process_record.h"
#include "items/item_record.h"
#include "items/process_outcomes.h"
#include "messages/process_requests.h"
#include "protocol/item_processing.h"
#include "protocol/item_processing_messages.h"
#include "protocol/socket_messages.h"
#include "protocol/window_signals.h"
#include "support/message_bytes.h"

#include <cstring>
#include <memory>

namespace net_test {

namespace {

// The request of layout T as it came, or false for another size.
template <class T> bool RequestOf(const PeerMessage& request, T* out) {
    return request.bytes.size() == sizeof(T) &&
           ReadMessage(request.bytes.data(), static_cast<int>(request.bytes.size()), out);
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

// The peer works no socket: the request comes back as the shared answer of a done request, the
// item as it was sent (where no server runs, the window only needs its answer).
PeerReplies AnswerSocketRequest(const PeerMessage& request) {
    auto m = std::make_unique<sSOCKET_MESSAGE>();
    if (request.bytes.size() != sizeof *m ||
        !ReadMessage(request.bytes.data(), static_cast<int>(request.bytes.size()), m.get()))
        return {};
    return {BytesOf(MakeSocketResult(*m, SOCKET_DONE))};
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

// The request sent back under its own code with the result set; the smelting makes an item of
// the first material's code, the manufacture the code the client predicted, the reset gives the
// item back.
PeerReplies AnswerSmeltingRequest(const PeerMessage& request) {
    sSMELTING_REQUEST m;
    if (!RequestOf(request, &m)) return {};
    m.result = 1;
    m.item.info.code = m.codes[0];
    return {BytesOf(m)};
}

PeerReplies AnswerManufactureRequest(const PeerMessage& request) {
    sMANUFACTURE_REQUEST m;
    if (!RequestOf(request, &m)) return {};
    m.result = 1;
    m.item.info.code = static_cast<uint32_t>(m.expectedCode);
    return {BytesOf(m)};
}

PeerReplies AnswerItemResetRequest(const PeerMessage& request) {
    sITEM_RESET_REQUEST m;
    if (!RequestOf(request, &m)) return {};
    m.result = 1;
    return {BytesOf(m)};
}

void AnswerProcessingRequests(ScriptedPeer& peer) {
    peer.Respond(MSG_CRAFT_OPEN, AnswerMixRequest);
    peer.Respond(MSG_ITEM_PROCESS, AnswerAgingRequest);
    peer.Respond(MSG_SMELTING_REQUEST, AnswerSmeltingRequest);
    peer.Respond(MSG_MANUFACTURE_REQUEST, AnswerManufactureRequest);
    peer.Respond(MSG_ITEM_RESET_REQUEST, AnswerItemResetRequest);
}

} // namespace net_test
