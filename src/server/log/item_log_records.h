// The records the server rules write to the item log for every item made, moved or used up, and
// for trades between players. Each record starts with the player's account, character name and
// address; the sinks that store them are the server's hooks (WriteItemLogRecord,
// WritePricedItemLog).
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct rsITEM_KEY;

// Sink record types.
enum { ITEM_LOG_EVENT = 1, ITEM_LOG_EXCHANGE = 2, ITEM_LOG_PLAYER = 3 };

constexpr int ITEM_LOG_HEAD_SIZE = 72;
constexpr int ITEM_LOG_ENTRY_SIZE = 12;
constexpr int ITEM_LOG_EXCHANGE_HEAD_SIZE = 136;
constexpr int ITEM_LOG_PLAYER_SIZE = 100;
constexpr int ITEM_LOG_PRICED_SIZE = 124;
constexpr int ITEM_LOG_MAX_ENTRIES = 32;
constexpr int ITEM_LOG_PLAYER_TEXT = 16; // 15 characters and the end
constexpr int ITEM_LOG_EXCHANGE_KIND = 22;
constexpr int ITEM_LOG_TRADE_ITEMS = 20;
constexpr int ITEM_LOG_LIST_ITEMS = 12;
constexpr int ITEM_LOG_CRAFT_EXTRA = 5;
constexpr uint32_t ITEM_LOG_GOLD_CODE = 0x05010100;
constexpr int ITEM_LOG_GOLD_MIN = 10000;

// What a trade window holds when the trade closes: its items and its gold.
struct ItemLogTradeOffer {
    int32_t code[ITEM_LOG_TRADE_ITEMS];
    int32_t serial[ITEM_LOG_TRADE_ITEMS];
    int32_t checksum[ITEM_LOG_TRADE_ITEMS];
    int32_t gold;
};
// An item window of two items (a mixing or an upgrade).
struct ItemLogWindow {
    int32_t code[2], serial[2], checksum[2];
};
// A crafting: the main item, an optional second one and up to five further materials, each of
// those only while it is in use.
struct ItemLogCraft {
    int32_t mainCode, mainSerial, mainChecksum;
    int32_t secondCode, secondSerial, secondChecksum;
    int32_t extraInUse[ITEM_LOG_CRAFT_EXTRA];
    int32_t extraCode[ITEM_LOG_CRAFT_EXTRA];
    int32_t extraSerial[ITEM_LOG_CRAFT_EXTRA];
    int32_t extraChecksum[ITEM_LOG_CRAFT_EXTRA];
};

// While set every item passes the filters.
extern int bLogAllItems;

// Whether an item event is worth logging: a few item families always, gold from 10,000 on, and
// other items only from the grade on which they become rare. Filter B leaves out four of the
// always-logged families.
int PassesItemLogFilterA(uint32_t code, int32_t amount);
int PassesItemLogFilterB(uint32_t code, int32_t amount);

// The record builders: the record's size, written into out (at least the size the record has),
// or 0 for a player without a connection or with too many entries.
int BuildItemEventRecord(const rsPLAYINFO* player, const rsITEM_KEY* entries, int count, int reason,
                         void* out);
int BuildExchangeRecord(const rsPLAYINFO* first, const rsPLAYINFO* second, const rsITEM_KEY* entries,
                        int count, int amount, void* out);
int BuildPlayerEventRecord(const rsPLAYINFO* player, int kind, int value1, int value2, int value3,
                           const char* text, int reason, void* out);
int BuildPricedItemRecord(const rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t value, int reason,
                          void* out);

// Each gives 0 without doing anything when a player has no connection (or, for the lists, when no
// item has a code), else the sink's answer.
int LogItemEvent(rsPLAYINFO* player, int32_t code, int32_t serial, int32_t checksum, int reason);
int LogItemEventFiltered(rsPLAYINFO* player, int32_t code, int32_t serial, int32_t checksum, int reason);
int LogItemPair(rsPLAYINFO* player, const rsITEM_KEY* first, const rsITEM_KEY* second, int reason);
int LogPricedItem(rsPLAYINFO* player, int32_t code, int32_t serial, int32_t value, int reason);
// Two records: as the first player sees it, then as the second does.
int LogExchange(rsPLAYINFO* player, rsPLAYINFO* other, const rsITEM_KEY* entry, int amount);
int LogPlayerEvent(rsPLAYINFO* player, int kind, int value1, int value2, int value3, const char* text,
                   int reason);
int LogTradeItems(rsPLAYINFO* player, rsPLAYINFO* other, const ItemLogTradeOffer* offer);
int LogItemList(rsPLAYINFO* player, const int32_t* codes, const int32_t* serials, const int32_t* checksums,
                int reason);
int LogFourItems(rsPLAYINFO* player, const int32_t* codes, const int32_t* serials, const int32_t* checksums,
                 int reason);
int LogFiveItems(rsPLAYINFO* player, const int32_t* codes, const int32_t* serials, const int32_t* checksums,
                 int reason);
int LogWindowItems(rsPLAYINFO* player, const ItemLogWindow* window, int reason);
int LogCraftItems(rsPLAYINFO* player, const ItemLogCraft* craft, int reason);
