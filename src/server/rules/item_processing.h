// The server side of the compound and socket windows: every item a request names is checked in
// the player's item list before anything is taken, then consumed; and the item record files that
// keep a copy of special items.
#pragma once

#include "protocol/item_processing.h"
#include "protocol/socket_messages.h"

#include <cstdint>

struct rsPLAYINFO;
struct sITEMINFO;
class MessageReader;

constexpr uint32_t COMPOUND_CHARM_CODE = 0x08111900;
constexpr int COMPOUND_MONEY_REASON = 560;

constexpr int SOCKET_LEVEL_MIN = 80;

constexpr int CLIENT_ITEM_SIZE = 788; // the client's sITEM: code at +0, its sITEMINFO at +256
constexpr int ITEM_OPTION_AT = 520;   // hit points, mana, stamina: one byte each
constexpr char ITEM_RECORD_FOLDER[] = "LogItemData";

// What the server's configuration sets for these requests; 0 and empty when not configured.
struct sITEM_PROCESS_SETTINGS {
    char itemLogFolder[64]; // empty: ITEM_RECORD_FOLDER
    int32_t freeSocket14;
    int32_t freeSocket15;
};
extern sITEM_PROCESS_SETTINGS ItemProcessSettings;
// Money spent on processing during this run.
extern int64_t ProcessingMoneySpent;

// Each answers the player with the request turned into its result; a done socket request carries
// the finished item in place of the worked one. 0 when the request was refused without an answer.
int HandleCompoundRequest(rsPLAYINFO* player, const sCOMPOUND_MESSAGE* request);
int RollCompoundResult(rsPLAYINFO* player, const sCOMPOUND_MESSAGE* request);
int HandleSocketRequest(rsPLAYINFO* player, const sSOCKET_MESSAGE* request);

// The item record files (ReadItemRecordFile and WriteItemRecordFile, in item_makers.h):
// "<serial>@<checksum>.itm" written in the item folder; "<name>.itm" read from it, whole, for
// names of letters, digits, "_", "@", "." and "-" only, never "..".
// For a whole item delivery of a kept item (0x0235xxxx from index 1280): its file; else 0.
int WriteReceivedItemRecordFile(const void* message, int size);
int IsAllowedItemFileName(const char* name);

// The intake's handlers of the gift claim, the item offer and the two requests.
int TakeGiftClaim(rsPLAYINFO* player, const MessageReader& message);
int TakeItemOffer(rsPLAYINFO* player, const MessageReader& message);
int TakeCompoundRequest(rsPLAYINFO* player, const MessageReader& message);
int TakeSocketRequest(rsPLAYINFO* player, const MessageReader& message);
