#include "server/rules/making_rows.h"

#include "base/random_range.h"
#include "gamedata/item_definitions.h"
#include "gamedata/item_info.h"
#include "items/manufacture_book.h"
#include "items/smelting_rules.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/item_processing_messages.h"
#include "server/core/player_info.h"
#include "server/players/server_messages.h"
#include "server/rules/given_items.h"
#include "server/rules/item_grants.h"
#include "server/rules/npc_talk.h"
#include "units/unit.h"
#include "world/item_serial.h"

#include <cstdio>
#include <cstring>

sMAKING_RULE_SETTINGS MakingRuleSettings = {100, 100};
int (*MakingRoll)(int lo, int hi) = RandomRange;

namespace {

constexpr int MAKING_LOG_REASON = 560;
constexpr int ORE_NUMBERS = 8, CRYSTAL_NUMBERS = 14, SPINEL_NUMBERS = 7;

// The item of a code as its definition makes it, for no class; false when no definition has it.
bool MakeItemOfCode(uint32_t code, sITEMINFO* out) {
    const sDEF_ITEMINFO* def = code ? FindItemDefinitionAnyKey(code) : nullptr;
    if (!def) return false;
    std::memset(out, 0, sizeof *out);
    MakeItemFromDefinition(out, def, 0);
    return out->code == code;
}

bool Rolled(int32_t chance) {
    return MakingRoll(1, 100) <= chance;
}

// The answer's item: the made block in the record's item, which the client makes its slot from.
void PutMade(sITEM* slot, const sITEMINFO* made) {
    *slot = sITEM{};
    if (!made) return;
    slot->itemCode = made->code;
    slot->info = *made;
}

template <class T> void Answer(rsPLAYINFO* player, T* record, uint32_t code, int32_t result) {
    record->head.size = static_cast<int32_t>(sizeof(T));
    record->head.code = code;
    record->result = result;
    if (player->lpsmSock) player->lpsmSock->Send(record, static_cast<int>(sizeof(T)), 1);
}

// The items a request names, as its window sent them: the keyed slots, then the reset's item and
// stone.
struct NamedInRequest {
    ProcessedItem items[PROCESSED_ITEMS_MAX] = {};
    int n = 0;
    void Add(uint32_t code, int32_t serial, int32_t checksum) {
        if (n < PROCESSED_ITEMS_MAX) items[n++] = {code, serial, checksum};
    }
};
template <class T> NamedInRequest KeyedSlotsOf(const T& record, int slots) {
    NamedInRequest named;
    for (int i = 0; i < slots; ++i)
        named.Add(record.codes[i], record.serials[i], record.checksums[i]);
    return named;
}

// The refusal the client reads as a failure, so that its waiting request ends; nothing was taken.
// Reading the failure, the window pays its fee (given back first) and lets go of every item it
// held: those still his come back.
template <class T>
ePROCESS_RESULT Refuse(rsPLAYINFO* player, T* record, uint32_t code, const char* what, ePROCESS_RESULT why,
                       const NamedInRequest& named, int64_t feeTaken = 0) {
    GiveBackFee(player, feeTaken);
    PutMade(&record->item, nullptr);
    Answer(player, record, code, 0);
    HandBackItems(player, named.items, named.n);
    return RefuseProcess(player, what, why);
}

int OffersSmelting(const smUNIT* npc) {
    return npc->monsterInfo.services.itemSmelting != 0;
}
int OpenSmeltingWindow(rsPLAYINFO* player, smUNIT*) {
    return SendOpenWindow10(player->lpsmSock);
}
int OffersManufacture(const smUNIT* npc) {
    return npc->monsterInfo.services.itemMaking != 0;
}
int OpenManufactureWindow(rsPLAYINFO* player, smUNIT*) {
    return SendEventSignal(player->lpsmSock); // the manufacture window's signal
}
int OffersItemReset(const smUNIT* npc) {
    return npc->monsterInfo.services.mixReset != 0;
}
int OpenItemResetWindow(rsPLAYINFO* player, smUNIT*) {
    return SendOpenWindow12(player->lpsmSock);
}

// The manufacture's result by the book: the last match whose code the server's list holds, and its
// fee; a drawn armour is rolled among the row's entries the list holds.
struct MadeByBook {
    uint32_t code = 0;
    int64_t fee = 0;
    bool bonus = false;
};
// Without draw, the armour stays the row's first entry: the fee alone is wanted.
MadeByBook ManufactureResultOf(const sMANUFACTURE_REQUEST& record, int classCode, bool draw = true) {
    const uint32_t materials[3] = {record.codes[1], record.codes[2], record.codes[3]};
    sMANUFACTURE_MATCH matches[MANUFACTURE_MATCHES_MAX];
    const int n = ManufactureMatches(record.codes[0], materials, classCode, matches);
    MadeByBook made;
    const sMANUFACTURE_MATCH* last = nullptr;
    for (int i = 0; i < n; ++i) {
        const sDEF_ITEMINFO* def = FindItemDefinitionAnyKey(matches[i].code);
        if (!def) continue;
        last = &matches[i];
        made.code = matches[i].code;
        made.fee = def->item.price / matches[i].feeDivisor;
    }
    if (!last) return made;
    made.bonus = made.code >= MANUFACTURE_BONUS_BASE &&
                 made.code < MANUFACTURE_BONUS_BASE + MANUFACTURE_BONUS_ITEMS * 0x100u;
    if (last->randomArmour && draw) {
        uint32_t entries[ARMOUR_ROW_ENTRIES];
        int count = 0;
        for (int p = 0; p < ARMOUR_ROW_ENTRIES; ++p) {
            const uint32_t code = ManufactureArmourEntry(last->row, p, classCode);
            if (code && FindItemDefinitionAnyKey(code)) entries[count++] = code;
        }
        // The fee stays the one the window showed: that of the row's first entry.
        if (count) made.code = entries[MakingRoll(0, count - 1)];
    }
    return made;
}

} // namespace

const sNPC_ROLE NpcSmeltingRole = {"smelter", OffersSmelting, OpenSmeltingWindow};
const sNPC_ROLE NpcManufactureRole = {"smith", OffersManufacture, OpenManufactureWindow};
const sNPC_ROLE NpcItemResetRole = {"item resetter", OffersItemReset, OpenItemResetWindow};

uint32_t SmeltingProductOf(uint32_t material) {
    if (material & 0xFF) return 0;
    const uint32_t number = (material >> 8) & 0xFF;
    switch (material & 0xFFFF0000u) {
    case SMELT_ORE_FAMILY:
        return number >= 1 && number <= ORE_NUMBERS ? SMELT_CRYSTAL_FAMILY | number << 8 : 0;
    case SMELT_CRYSTAL_FAMILY:
        return number >= 1 && number <= CRYSTAL_NUMBERS ? RUNE_SERIES_A | number << 8 : 0;
    case SMELT_SPINEL_FAMILY:
        return number >= 1 && number <= SPINEL_NUMBERS ? RUNE_SERIES_B | number << 8 : 0;
    default:
        return 0;
    }
}

void BuildManufactureList(sMANUFACTURE_LIST* list) {
    std::memset(list, 0, sizeof *list);
    uint32_t codes[MANUFACTURE_LIST_ROWS];
    const int n = ManufactureBookCodes(codes, MANUFACTURE_LIST_ROWS);
    int row = 0;
    for (int i = 0; i < n; ++i) {
        const sDEF_ITEMINFO* def = FindItemDefinitionAnyKey(codes[i]);
        if (!def) continue;
        list->codes[row] = static_cast<int32_t>(codes[i]);
        list->weights[row] = def->item.weight;
        list->prices[row] = def->item.price;
        std::snprintf(list->names[row], sizeof list->names[row], "%s", def->item.name);
        ++row;
    }
}

ePROCESS_RESULT TakeSmeltingRecord(rsPLAYINFO* player, sSMELTING_REQUEST* record) {
    constexpr const char* WHAT = "smelting";
    constexpr uint32_t CODE = MSG_SMELTING_REQUEST;
    const NamedInRequest sent = KeyedSlotsOf(*record, SMELTING_SLOTS);
    // The window pays the fee of its first slot's material as it reads the answer, whatever it is.
    const int64_t feeTaken = SmeltingFeeFor(record->codes[0]);
    if (!TalksToNpcThat(player, &sNPC_SERVICES::itemSmelting))
        return Refuse(player, record, CODE, WHAT, PROCESS_NO_WINDOW, sent, feeTaken);
    const uint32_t material = record->codes[0];
    const uint32_t product = SmeltingProductOf(material);
    const int kind = SmeltingSheltomKindFor(material);
    sITEMINFO made;
    const bool rightItems = IsSmeltMaterial(material) && record->codes[1] == material &&
                            record->codes[2] == material && record->codes[3] == 0 && kind != 0 &&
                            SheltomKind(record->codes[4]) == kind && MakeItemOfCode(product, &made);
    ProcessedItems named;
    for (int i = 0; i < SMELTING_SLOTS; ++i)
        if (record->codes[i] &&
            !named.Add(player, {record->codes[i], record->serials[i], record->checksums[i]}))
            return Refuse(player, record, CODE, WHAT, PROCESS_NOT_HELD, sent, feeTaken);
    if (!rightItems) return Refuse(player, record, CODE, WHAT, PROCESS_WRONG_ITEMS, sent, feeTaken);
    // The fee is the server's, by the material: the fee word the client wrote is not read.
    const int64_t fee = SmeltingFeeFor(material);
    if (!CanPayFee(player, fee)) return Refuse(player, record, CODE, WHAT, PROCESS_NO_GOLD, sent, feeTaken);
    const bool smelted = Rolled(MakingRuleSettings.smeltingChance);
    // Success or failure, the materials and the sheltom are used and the fee is paid.
    PayFee(player, fee, SMELTING_MONEY_REASON);
    named.TakeAll(player, MAKING_LOG_REASON);
    if (smelted) GiveMadeItem(player, &made, {});
    PutMade(&record->item, smelted ? &made : nullptr);
    Answer(player, record, CODE, smelted ? 1 : 0);
    return smelted ? PROCESS_DONE : PROCESS_FAILED;
}

ePROCESS_RESULT TakeManufactureRecord(rsPLAYINFO* player, sMANUFACTURE_REQUEST* record) {
    constexpr const char* WHAT = "manufacture";
    constexpr uint32_t CODE = MSG_MANUFACTURE_REQUEST;
    const NamedInRequest sent = KeyedSlotsOf(*record, MANUFACTURE_SLOTS);
    // The window pays what it predicted by the book and the server's list as it reads the answer.
    const int64_t feeTaken = ManufactureResultOf(*record, player->CharInfo.classCode, false).fee;
    if (!TalksToNpcThat(player, &sNPC_SERVICES::itemMaking))
        return Refuse(player, record, CODE, WHAT, PROCESS_NO_WINDOW, sent, feeTaken);
    ProcessedItems named;
    for (int i = 0; i < MANUFACTURE_SLOTS; ++i)
        if (!record->codes[i] ||
            !named.Add(player, {record->codes[i], record->serials[i], record->checksums[i]}))
            return Refuse(player, record, CODE, WHAT, PROCESS_NOT_HELD, sent, feeTaken);
    // The server makes what its own book and list give; the client's predicted code is not read.
    const MadeByBook book = ManufactureResultOf(*record, player->CharInfo.classCode);
    sITEMINFO made{};
    if (!book.code || (!book.bonus && !MakeItemOfCode(book.code, &made)))
        return Refuse(player, record, CODE, WHAT, PROCESS_WRONG_ITEMS, sent, feeTaken);
    if (!CanPayFee(player, book.fee))
        return Refuse(player, record, CODE, WHAT, PROCESS_NO_GOLD, sent, feeTaken);
    const bool manufactured = Rolled(MakingRuleSettings.manufactureChance);
    PayFee(player, book.fee, MANUFACTURE_MONEY_REASON);
    named.TakeAll(player, MAKING_LOG_REASON);
    if (book.bonus) {
        // A bonus item is no item: the client sets the character's bonus for it, which its saved
        // record then carries.
        const sDEF_ITEMINFO* def = FindItemDefinitionAnyKey(book.code);
        const sMANUFACTURE_BONUS answer =
            MakeManufactureBonus(manufactured ? 1 : 0, book.code, def ? def->item.name : "");
        if (player->lpsmSock) player->lpsmSock->Send(&answer, MANUFACTURE_BONUS_SIZE, 1);
        return manufactured ? PROCESS_DONE : PROCESS_FAILED;
    }
    if (manufactured) GiveMadeItem(player, &made, {});
    PutMade(&record->item, manufactured ? &made : nullptr);
    Answer(player, record, CODE, manufactured ? 1 : 0);
    return manufactured ? PROCESS_DONE : PROCESS_FAILED;
}

ePROCESS_RESULT TakeItemResetRecord(rsPLAYINFO* player, sITEM_RESET_REQUEST* record) {
    constexpr const char* WHAT = "item reset";
    constexpr uint32_t CODE = MSG_ITEM_RESET_REQUEST;
    NamedInRequest sent;
    sent.Add(record->item.info.code, record->item.info.serial, record->item.info.checksum);
    sent.Add(record->stoneCode, record->stoneSerial, record->stoneChecksum);
    if (!TalksToNpcThat(player, &sNPC_SERVICES::mixReset))
        return Refuse(player, record, CODE, WHAT, PROCESS_NO_WINDOW, sent);
    // The item as the server signed it: its block must verify, whatever else the client's slot held.
    sITEMINFO item = record->item.info;
    ProcessedItems named;
    if (item.code == 0 || !VerifyItemChecksum(&item) ||
        !named.Add(player, {item.code, item.serial, item.checksum}) ||
        !named.Add(player, {record->stoneCode, record->stoneSerial, record->stoneChecksum}))
        return Refuse(player, record, CODE, WHAT, PROCESS_NOT_HELD, sent);
    // Mend: the mixed and aged marks lie outside the checksum, and the mark the client wrote let any
    // item be reset, its values drawn anew from its definition for one stone. Where the server keeps
    // the item's block, its mark is the one read.
    sITEMINFO known;
    if (FindKnownItemBlock(player, item.code, item.serial, item.checksum, &known)) item = known;
    // A mixed or aged item, and the reset stone: the item comes back as its definition makes it.
    sITEMINFO made;
    if ((item.specialKind != 1 && item.specialKind != 2) || record->stoneCode != ITEM_RESET_STONE ||
        !MakeItemOfCode(item.code, &made))
        return Refuse(player, record, CODE, WHAT, PROCESS_WRONG_ITEMS, sent);
    named.TakeAll(player, MAKING_LOG_REASON);
    GiveMadeItem(player, &made, {});
    PutMade(&record->item, &made);
    Answer(player, record, CODE, 1);
    return PROCESS_DONE;
}

int TakeSmeltingRequest(rsPLAYINFO* player, const MessageReader& m) {
    sSMELTING_REQUEST record;
    if (!m.Copy(0, SMELTING_REQUEST_SIZE, &record)) return 0;
    TakeSmeltingRecord(player, &record);
    return 1;
}

int TakeManufactureRequest(rsPLAYINFO* player, const MessageReader& m) {
    sMANUFACTURE_REQUEST record;
    if (!m.Copy(0, MANUFACTURE_REQUEST_SIZE, &record)) return 0;
    TakeManufactureRecord(player, &record);
    return 1;
}

int TakeManufactureListAsk(rsPLAYINFO* player, const MessageReader&) {
    // Asked as the window opens: only from a player at an NPC that offers it.
    if (!TalksToNpcThat(player, &sNPC_SERVICES::itemMaking)) {
        RefuseProcess(player, "manufacture list", PROCESS_NO_WINDOW);
        return 1;
    }
    static sMANUFACTURE_LIST list; // the window thread's, under csServerUpdate
    static sMANUFACTURE_LIST_PART part;
    BuildManufactureList(&list);
    for (int i = 0; i < MANUFACTURE_LIST_PARTS; ++i) {
        const int size = MakeManufactureListPart(list, i, &part);
        if (size && player->lpsmSock) player->lpsmSock->Send(&part, size, 1);
    }
    return 1;
}

int TakeItemResetRequest(rsPLAYINFO* player, const MessageReader& m) {
    sITEM_RESET_REQUEST record;
    if (!m.Copy(0, ITEM_RESET_REQUEST_SIZE, &record)) return 0;
    TakeItemResetRecord(player, &record);
    return 1;
}
