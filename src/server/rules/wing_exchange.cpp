#include "server/rules/wing_exchange.h"

#include "gamedata/item_definitions.h"
#include "items/item_process_record.h"
#include "items/wing_steps.h"
#include "net/connection_table.h"
#include "protocol/item_processing_messages.h"
#include "server/core/player_info.h"
#include "server/rules/item_grants.h"

#include <cstring>

namespace {

constexpr const char* WING_WHAT = "wing exchange";
constexpr int WING_LOG_REASON = 560;

void AnswerWing(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record, int32_t result) {
    record->size = ITEM_PROCESS_RECORD_SIZE;
    record->code = MSG_CRAFT_REQUEST;
    record->result = result;
    record->placement = 0;
    if (player->lpsmSock) player->lpsmSock->Send(record, ITEM_PROCESS_RECORD_SIZE, 1);
}

// The client reads a failure by letting go of the item and the items the answer names, and pays
// nothing: the refusal names none, so that he keeps them all, as the server does.
ePROCESS_RESULT RefuseWing(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record, ePROCESS_RESULT why) {
    record->item = sITEM{};
    std::memset(record->codes, 0, sizeof record->codes);
    std::memset(record->serials, 0, sizeof record->serials);
    std::memset(record->checksums, 0, sizeof record->checksums);
    record->price = 0;
    AnswerWing(player, record, 0);
    return RefuseProcess(player, WING_WHAT, why);
}

// The wing of a code as its definition makes it; false when no definition has it.
bool MakeWing(uint32_t code, sITEMINFO* out) {
    const sDEF_ITEMINFO* def = FindItemDefinitionAnyKey(code);
    if (!def) return false;
    std::memset(out, 0, sizeof *out);
    MakeItemFromDefinition(out, def, 0);
    return out->code == code;
}

} // namespace

ePROCESS_RESULT TakeWingExchangeRecord(rsPLAYINFO* player, sITEM_PROCESS_RECORD* record) {
    // Mend: the step is the client's word and indexes the table; one outside it is refused.
    if (record->step < 0 || record->step >= WING_STEPS)
        return RefuseWing(player, record, PROCESS_WRONG_ITEMS);
    const sWING_STEP& row = WingSteps[record->step];
    // Every item named must be his, once; then they must be the step's, in its order, and no more.
    ProcessedItems named;
    for (int i = 0; i < ITEM_PROCESS_KEYS; ++i)
        if (record->codes[i] &&
            !named.Add(player, {record->codes[i], record->serials[i], record->checksums[i]}))
            return RefuseWing(player, record, PROCESS_NOT_HELD);
    for (int i = 0; i < ITEM_PROCESS_KEYS; ++i) {
        const uint32_t needed = i < WING_STEP_ITEMS ? row.needed[i] : 0;
        if (record->codes[i] != needed) return RefuseWing(player, record, PROCESS_WRONG_ITEMS);
    }
    sITEMINFO wing;
    if (!MakeWing(row.result, &wing)) return RefuseWing(player, record, PROCESS_NOT_SERVED);
    // The price is the row's: the word the client wrote is not read.
    if (!CanPayFee(player, row.price)) return RefuseWing(player, record, PROCESS_NO_GOLD);
    PayFee(player, row.price, WING_EXCHANGE_MONEY_REASON);
    named.TakeAll(player, WING_LOG_REASON);
    GiveMadeItem(player, &wing, {});
    record->item = sITEM{};
    record->item.itemCode = wing.code;
    record->item.info = wing;
    // The client pays the price the answer names.
    record->price = row.price;
    AnswerWing(player, record, 1);
    return PROCESS_DONE;
}
