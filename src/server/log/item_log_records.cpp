// The item log's records, built on the stack and handed whole to the server's sinks.
#include "server/log/item_log_records.h"

#include "net/connection_table.h"
#include "server/core/player_info.h"
#include "server/core/server_hooks.h"
#include "server/world/server_world.h"

#include <cstring>

// Tested first in PassesFilter, so any value other than 0 overrides the family, gold and grade
// rules of both filters. It does not bypass the connection checks of the Log functions.
int bLogAllItems = 0;

namespace {

// PutPlayer lays out 32 bytes of account id, 24 of name and 4 of address, 60 in all. The fixed
// offsets in the builders rest on that sum, so changing a size here moves every field behind it.
constexpr int ID_SIZE = 32;
constexpr int NAME_SIZE = 24;
constexpr int ADDRESS_TEXT_SIZE = 16;
constexpr int ITEM_NAME_SIZE = 32;
constexpr uint32_t CATEGORY_MASK = 0xFFFF0000u;
// The bound is inclusive: 0x0400FFFF still goes on to the grade test, while 0x04010000 is refused
// whatever its grade.
constexpr uint32_t LAST_LOGGED_CODE = 0x0400FFFF;
// Families whose codes count from grade 1280 instead of 1792. For example 0x02350500 has grade
// 0x500 = 1280 and passes, while the same grade in a family outside this table is refused.
constexpr uint32_t LOW_GRADE_FAMILIES[] = {0x02350000, 0x03060000};
constexpr uint32_t LOW_GRADE_FIRST = 1280;
constexpr uint32_t OTHER_GRADE_FIRST = 1792;

constexpr uint32_t AlwaysLogged[] = {0x03050000, 0x03070000, 0x03080000, 0x03090000, 0x03100000, 0x03110000,
                                     0x08010000, 0x08020000, 0x08030000, 0x08040000, 0x08060000, 0x08070000,
                                     0x080A0000, 0x080B0000, 0x080C0000, 0x080F0000, 0x0A010000, 0x0A020000};
// The families filter B does not always log.
constexpr uint32_t NotAlwaysUnderB[] = {0x08010000, 0x080A0000, 0x080C0000, 0x080F0000};

// The table's length is deduced from the array, so a family can be added to a table without
// touching a count.
template <class T, size_t N> bool Contains(const T (&table)[N], T value) {
    for (const T& v : table)
        if (v == value) return true;
    return false;
}

// The order of the tests matters. The always-logged families and the gold code lie partly or
// wholly above LAST_LOGGED_CODE, so they have to be decided before that bound turns everything
// higher away. The amount is read for the gold code alone.
int PassesFilter(uint32_t code, int32_t amount, bool filterB) {
    if (bLogAllItems) return 1;
    const uint32_t family = code & CATEGORY_MASK;
    // The four families that filter B excepts fall through to the tests below. All four are above
    // LAST_LOGGED_CODE, so under filter B they end as 0 whatever their grade.
    if (Contains(AlwaysLogged, family) && !(filterB && Contains(NotAlwaysUnderB, family))) return 1;
    if (code == ITEM_LOG_GOLD_CODE) return amount >= ITEM_LOG_GOLD_MIN ? 1 : 0;
    if (code > LAST_LOGGED_CODE) return 0;
    // The low half of the code is the grade: 0x01010700 gives 0x700 = 1792 and passes, 0x010106FF
    // gives 1791 and does not.
    const uint32_t grade = code & 0xFFFF;
    return grade >= (Contains(LOW_GRADE_FAMILIES, family) ? LOW_GRADE_FIRST : OTHER_GRADE_FIRST) ? 1 : 0;
}

// Copies the bytes instead of storing through a cast pointer, so out + offset needs no alignment.
// The value keeps the machine's own byte order.
void Put32(uint8_t* out, int offset, int32_t value) {
    std::memcpy(out + offset, &value, 4);
}

// A text field of size bytes, cut to fit and always ended.
void PutText(uint8_t* out, int offset, int size, const char* text) {
    // A null text leaves the field as it was, which is all zeros because each builder clears its
    // record first. That clearing also supplies the ending zero: at most size - 1 characters are
    // copied and none is added here.
    if (!text) return;
    const size_t n = strnlen(text, static_cast<size_t>(size - 1));
    std::memcpy(out + offset, text, n);
}

// The guard for everything that goes through lpsmSock. AddressOf and the copy of peerText follow
// that pointer unchecked, so a builder must ask this first.
bool HasSocket(const rsPLAYINFO* player) {
    return player && player->lpsmSock;
}

// The IPv4 address as the socket holds it, in network byte order; only its type changes.
int32_t AddressOf(const rsPLAYINFO* player) {
    return static_cast<int32_t>(player->lpsmSock->peerAddr.sin_addr.s_addr);
}

// account id, name and address at offset.
void PutPlayer(uint8_t* out, int offset, const rsPLAYINFO* player) {
    PutText(out, offset, ID_SIZE, player->szID);
    PutText(out, offset + ID_SIZE, NAME_SIZE, player->szName);
    Put32(out, offset + ID_SIZE + NAME_SIZE, AddressOf(player));
}

// Each entry takes 12 bytes: the code, then key1 and key2. The Log functions fill those two with
// the serial and the checksum.
void PutEntries(uint8_t* out, int offset, const rsITEM_KEY* entries, int count) {
    for (int i = 0; i < count; ++i) {
        Put32(out, offset + i * ITEM_LOG_ENTRY_SIZE, entries[i].code);
        Put32(out, offset + i * ITEM_LOG_ENTRY_SIZE + 4, entries[i].key1);
        Put32(out, offset + i * ITEM_LOG_ENTRY_SIZE + 8, entries[i].key2);
    }
}

// 136 + 32 * 12 = 520 bytes. An event record has the shorter head and needs at most 72 + 32 * 12 =
// 456, so this buffer holds either kind with the most entries.
constexpr int MAX_RECORD = ITEM_LOG_EXCHANGE_HEAD_SIZE + ITEM_LOG_MAX_ENTRIES * ITEM_LOG_ENTRY_SIZE;

// The shared way out for event records. The builder does the checking, so callers may pass a
// player without a connection or too many entries: the size is then 0 and the sink is not called.
int WriteEvent(rsPLAYINFO* player, const rsITEM_KEY* entries, int count, int reason) {
    uint8_t record[MAX_RECORD];
    const int size = BuildItemEventRecord(player, entries, count, reason, record);
    return size ? WriteItemLogRecord(ITEM_LOG_EVENT, size, record) : 0;
}

// The entries whose code is set, out of parallel lists.
int CollectSet(const int32_t* codes, const int32_t* serials, const int32_t* checksums, int n,
               rsITEM_KEY* out) {
    // Set entries are packed to the front in their old order, so the position in the record no
    // longer tells the slot. Codes {0, 7, 0, 9} give two entries, 7 and 9. The output must have
    // room for n entries.
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (codes[i]) out[count++] = {codes[i], serials[i], checksums[i]};
    return count;
}

int LogSetItems(rsPLAYINFO* player, const int32_t* codes, const int32_t* serials, const int32_t* checksums,
                int n, int reason) {
    if (!HasSocket(player) || !codes || !serials || !checksums) return 0;
    // Room for 12 entries, so n must not exceed ITEM_LOG_LIST_ITEMS; the callers here pass 12, 4
    // and 5.
    rsITEM_KEY entries[ITEM_LOG_LIST_ITEMS];
    const int count = CollectSet(codes, serials, checksums, n, entries);
    return count ? WriteEvent(player, entries, count, reason) : 0;
}

} // namespace

int PassesItemLogFilterA(uint32_t code, int32_t amount) {
    return PassesFilter(code, amount, false);
}

int PassesItemLogFilterB(uint32_t code, int32_t amount) {
    return PassesFilter(code, amount, true);
}

int BuildItemEventRecord(const rsPLAYINFO* player, const rsITEM_KEY* entries, int count, int reason,
                         void* out) {
    // A count of 0 is allowed, and entries may then be null. The limit on count also keeps the
    // size within MAX_RECORD, the buffer WriteEvent passes.
    if (!HasSocket(player) || !out || count < 0 || count > ITEM_LOG_MAX_ENTRIES || (count && !entries))
        return 0;
    const int size = ITEM_LOG_HEAD_SIZE + count * ITEM_LOG_ENTRY_SIZE;
    uint8_t* r = static_cast<uint8_t*>(out);
    // Clears the part of the record in use, so that short texts end in zeros and no stack bytes
    // reach the sink. It must come before the first field is put.
    std::memset(r, 0, static_cast<size_t>(size));
    Put32(r, 0, size);
    PutPlayer(r, 4, player);
    // The player's block fills bytes 4 to 63, so the reason follows at 64 and the count at 68,
    // which completes the 72-byte head.
    Put32(r, 64, reason);
    Put32(r, 68, count);
    PutEntries(r, ITEM_LOG_HEAD_SIZE, entries, count);
    return size;
}

int BuildExchangeRecord(const rsPLAYINFO* first, const rsPLAYINFO* second, const rsITEM_KEY* entries,
                        int count, int amount, void* out) {
    if (!HasSocket(first) || !HasSocket(second) || !out || count < 0 || count > ITEM_LOG_MAX_ENTRIES ||
        (count && !entries))
        return 0;
    const int size = ITEM_LOG_EXCHANGE_HEAD_SIZE + count * ITEM_LOG_ENTRY_SIZE;
    uint8_t* r = static_cast<uint8_t*>(out);
    std::memset(r, 0, static_cast<size_t>(size));
    Put32(r, 0, size);
    PutPlayer(r, 4, first);
    // The fixed kind stands where an event record has its reason. The second player's block then
    // fills bytes 68 to 127, with the amount and the count behind it up to 136.
    Put32(r, 64, ITEM_LOG_EXCHANGE_KIND);
    PutPlayer(r, 68, second);
    Put32(r, 128, amount);
    Put32(r, 132, count);
    PutEntries(r, ITEM_LOG_EXCHANGE_HEAD_SIZE, entries, count);
    return size;
}

int BuildPlayerEventRecord(const rsPLAYINFO* player, int kind, int value1, int value2, int value3,
                           const char* text, int reason, void* out) {
    if (!HasSocket(player) || !out) return 0;
    uint8_t* r = static_cast<uint8_t*>(out);
    std::memset(r, 0, ITEM_LOG_PLAYER_SIZE);
    Put32(r, 0, ITEM_LOG_PLAYER_SIZE);
    PutPlayer(r, 4, player);
    Put32(r, 64, reason);
    Put32(r, 68, value1);
    // The text has bytes 72 to 87, so at most 15 characters are kept, and the kind follows at 88.
    // A null text leaves the field zero.
    PutText(r, 72, ITEM_LOG_PLAYER_TEXT, text);
    Put32(r, 88, kind);
    Put32(r, 92, value2);
    Put32(r, 96, value3);
    return ITEM_LOG_PLAYER_SIZE;
}

int BuildPricedItemRecord(const rsPLAYINFO* player, uint32_t code, int32_t serial, int32_t value, int reason,
                          void* out) {
    if (!HasSocket(player) || !out) return 0;
    uint8_t* r = static_cast<uint8_t*>(out);
    std::memset(r, 0, ITEM_LOG_PRICED_SIZE);
    Put32(r, 0, ITEM_LOG_PRICED_SIZE);
    PutText(r, 4, ID_SIZE, player->szID);
    PutText(r, 36, NAME_SIZE, player->szName);
    // Unlike the other records this one carries the address as text, in 16 bytes, so its reason
    // sits at 76 instead of 64.
    PutText(r, 60, ADDRESS_TEXT_SIZE, player->lpsmSock->peerText);
    Put32(r, 76, reason);
    // The name goes through a zeroed scratch buffer twice the field's size, and PutText then cuts
    // it to 31 characters. When the lookup gives 0 the field stays empty and the record is still
    // written.
    char name[ITEM_NAME_SIZE * 2] = {};
    if (CopyItemDefinitionName(code, name)) PutText(r, 80, ITEM_NAME_SIZE, name);
    Put32(r, 112, static_cast<int32_t>(code));
    Put32(r, 116, serial);
    Put32(r, 120, value);
    return ITEM_LOG_PRICED_SIZE;
}

int LogItemEvent(rsPLAYINFO* player, int32_t code, int32_t serial, int32_t checksum, int reason) {
    const rsITEM_KEY entry{code, serial, checksum};
    return WriteEvent(player, &entry, 1, reason);
}

int LogItemEventFiltered(rsPLAYINFO* player, int32_t code, int32_t serial, int32_t checksum, int reason) {
    // The serial is handed over as the amount. The filter reads it only for the gold code, where
    // 9999 is refused and 10000 passes.
    if (!HasSocket(player) || !PassesItemLogFilterA(static_cast<uint32_t>(code), serial)) return 0;
    return LogItemEvent(player, code, serial, checksum, reason);
}

int LogItemPair(rsPLAYINFO* player, const rsITEM_KEY* first, const rsITEM_KEY* second, int reason) {
    if (!first || !second) return 0;
    // Both entries are written even when a code is 0, so the record has a count of 2 and the first
    // item stays first.
    const rsITEM_KEY entries[2] = {*first, *second};
    return WriteEvent(player, entries, 2, reason);
}

int LogPricedItem(rsPLAYINFO* player, int32_t code, int32_t serial, int32_t value, int reason) {
    if (!HasSocket(player) || !PassesItemLogFilterB(static_cast<uint32_t>(code), serial)) return 0;
    uint8_t record[ITEM_LOG_PRICED_SIZE];
    // The connection was checked above and the buffer is never null, so the builder cannot refuse
    // and the size needs no test.
    const int size =
        BuildPricedItemRecord(player, static_cast<uint32_t>(code), serial, value, reason, record);
    return WritePricedItemLog(ITEM_LOG_EVENT, size, record);
}

int LogExchange(rsPLAYINFO* player, rsPLAYINFO* other, const rsITEM_KEY* entry, int amount) {
    if (!HasSocket(player) || !HasSocket(other) || !entry) return 0;
    uint8_t record[ITEM_LOG_EXCHANGE_HEAD_SIZE + ITEM_LOG_ENTRY_SIZE];
    // One buffer serves both views, because the builder clears and refills it. The second record
    // is written even if the first failed, and the answer is nonzero only when both sinks gave
    // nonzero.
    int size = BuildExchangeRecord(player, other, entry, 1, amount, record);
    const int first = WriteItemLogRecord(ITEM_LOG_EXCHANGE, size, record);
    size = BuildExchangeRecord(other, player, entry, 1, amount, record);
    const int second = WriteItemLogRecord(ITEM_LOG_EXCHANGE, size, record);
    return first && second ? second : 0;
}

int LogPlayerEvent(rsPLAYINFO* player, int kind, int value1, int value2, int value3, const char* text,
                   int reason) {
    uint8_t record[ITEM_LOG_PLAYER_SIZE];
    const int size = BuildPlayerEventRecord(player, kind, value1, value2, value3, text, reason, record);
    return size ? WriteItemLogRecord(ITEM_LOG_PLAYER, size, record) : 0;
}

int LogTradeItems(rsPLAYINFO* player, rsPLAYINFO* other, const ItemLogTradeOffer* offer) {
    if (!HasSocket(player) || !HasSocket(other) || !offer) return 0;
    rsITEM_KEY entries[ITEM_LOG_TRADE_ITEMS];
    // An empty offer is still logged, unlike the item lists: with a count of 0 the record is the
    // bare 136-byte head, which is how a trade of gold alone is recorded.
    const int count = CollectSet(offer->code, offer->serial, offer->checksum, ITEM_LOG_TRADE_ITEMS, entries);
    uint8_t record[ITEM_LOG_EXCHANGE_HEAD_SIZE + ITEM_LOG_TRADE_ITEMS * ITEM_LOG_ENTRY_SIZE];
    const int size = BuildExchangeRecord(player, other, entries, count, offer->gold, record);
    return WriteItemLogRecord(ITEM_LOG_EXCHANGE, size, record);
}

int LogItemList(rsPLAYINFO* player, const int32_t* codes, const int32_t* serials, const int32_t* checksums,
                int reason) {
    return LogSetItems(player, codes, serials, checksums, ITEM_LOG_LIST_ITEMS, reason);
}

int LogFourItems(rsPLAYINFO* player, const int32_t* codes, const int32_t* serials, const int32_t* checksums,
                 int reason) {
    return LogSetItems(player, codes, serials, checksums, 4, reason);
}

int LogFiveItems(rsPLAYINFO* player, const int32_t* codes, const int32_t* serials, const int32_t* checksums,
                 int reason) {
    return LogSetItems(player, codes, serials, checksums, 5, reason);
}

// Both slots go into the record, set or not, so a reader can tell first from second. The
// connection is checked further down, in BuildItemEventRecord.
int LogWindowItems(rsPLAYINFO* player, const ItemLogWindow* window, int reason) {
    if (!window) return 0;
    const rsITEM_KEY entries[2] = {{window->code[0], window->serial[0], window->checksum[0]},
                                   {window->code[1], window->serial[1], window->checksum[1]}};
    return WriteEvent(player, entries, 2, reason);
}

int LogCraftItems(rsPLAYINFO* player, const ItemLogCraft* craft, int reason) {
    if (!HasSocket(player) || !craft) return 0;
    // At most seven entries: the main item, the second and five extras. Entries are packed in that
    // order, and an extra needs both its in-use mark and a code to count.
    rsITEM_KEY entries[2 + ITEM_LOG_CRAFT_EXTRA];
    int count = 0;
    if (craft->mainCode) entries[count++] = {craft->mainCode, craft->mainSerial, craft->mainChecksum};
    if (craft->secondCode) entries[count++] = {craft->secondCode, craft->secondSerial, craft->secondChecksum};
    for (int i = 0; i < ITEM_LOG_CRAFT_EXTRA; ++i)
        if (craft->extraInUse[i] && craft->extraCode[i])
            entries[count++] = {craft->extraCode[i], craft->extraSerial[i], craft->extraChecksum[i]};
    return count ? WriteEvent(player, entries, count, reason) : 0;
}
