#include "server/record/warehouse_file.h"

#include "base/logger.h"
#include "items/item_record.h"
#include "net/message_codes.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/log/server_logs.h"
#include "server/record/record_holdings.h"
#include "server/record/record_output.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/record/record_validation.h"
#include "server/rules/item_lists.h"
#include "world/char_record.h"
#include "world/item_serial.h"
#include "world/run_length.h"

#include "win32.h"
#include "win32_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

static_assert(sizeof(sITEM) == WAREHOUSE_SLOT_SIZE);
static_assert(sizeof(sWAREHOUSE) == WAREHOUSE_BLOCK_SIZE);
static_assert(WAREHOUSE_HEADER_SIZE + WAREHOUSE_PACK_LIMIT + WAREHOUSE_PADDING <= WAREHOUSE_IMAGE_SIZE);

namespace {

constexpr int OLD_LAYOUT_VERSION = 5;     // images below it hold an older layout
constexpr int SPECIALIZATION_VERSION = 3; // images below it hold the old specialisation values
constexpr int MAX_PARTS = (WAREHOUSE_IMAGE_SIZE + WAREHOUSE_PART_CHUNK - 1) / WAREHOUSE_PART_CHUNK;
constexpr int SEND_FILE_LIMIT = 8192;
constexpr int WAREHOUSE_MONEY_REASON = 500; // the money hooks' reason for a warehouse movement

sWAREHOUSE_HEADER* HeaderOf(uint8_t* image) {
    return reinterpret_cast<sWAREHOUSE_HEADER*>(image);
}
const sWAREHOUSE_HEADER* HeaderOf(const uint8_t* image) {
    return reinterpret_cast<const sWAREHOUSE_HEADER*>(image);
}

uint8_t* ImageOf(rsPLAYINFO* player) {
    return static_cast<uint8_t*>(player->pTransWareHouseSend);
}
uint8_t* BlockOf(rsPLAYINFO* player) {
    return static_cast<uint8_t*>(player->pWareHouseBlock);
}
rsITEM_KEY* WareHouseList(rsPLAYINFO* player) {
    return player->ItemTrack + PLAYER_TRACKED_ITEMS;
}

rsITEM_KEY KeyOf(const sITEM& item) {
    return {static_cast<int32_t>(item.info.code), item.info.serial, item.info.checksum};
}
bool SameItemKey(const rsITEM_KEY& a, const rsITEM_KEY& b) {
    return a.code == b.code && a.key1 == b.key1 && a.key2 == b.key2;
}

void FillNewImage(uint8_t* image) {
    std::memset(image, 0, WAREHOUSE_EMPTY_SIZE);
    sWAREHOUSE_HEADER* header = HeaderOf(image);
    header->head.size = WAREHOUSE_EMPTY_SIZE;
    header->head.code = MSG_WAREHOUSE_DATA;
    header->version = WAREHOUSE_BLOCK_VERSION;
}

// The first capacity bytes of a warehouse file; their count, 0 when missing. *more tells whether
// the file goes on.
int ReadFileStart(const char* path, uint8_t* buffer, int capacity, bool* more) {
    FILE* f = win_fopen(path, "rb");
    if (!f) return 0;
    const size_t n = std::fread(buffer, 1, static_cast<size_t>(capacity), f);
    *more = std::fgetc(f) != EOF;
    std::fclose(f);
    return static_cast<int>(n);
}

// A warehouse file whole (at most capacity bytes); its length, or 0 when missing or longer.
int ReadWholeFile(const char* path, uint8_t* buffer, int capacity) {
    bool more = false;
    const int n = ReadFileStart(path, buffer, capacity, &more);
    if (more) {
        Logger::Instance()->Log(LOG_ERROR, "data server: %s refused: longer than %d bytes", path, capacity);
        return 0;
    }
    return n;
}

// The header agrees with the bytes the image holds: size = packed length + 288, within them.
bool ImageFits(const uint8_t* image, int bytes) {
    if (bytes < WAREHOUSE_HEADER_SIZE) return false;
    const sWAREHOUSE_HEADER* header = HeaderOf(image);
    if (header->packedLength < 0 || header->packedLength > bytes - WAREHOUSE_EMPTY_SIZE) return false;
    return header->head.size == header->packedLength + WAREHOUSE_EMPTY_SIZE && header->head.size <= bytes;
}

bool Occupied(const sITEM& item) {
    return item.inUse != 0;
}

// Unpacks the image's stream into a block of blockSize bytes (zeroed first); the bytes written, or
// -1 when the stream does not fit.
int UnpackInto(const uint8_t* image, int imageSize, uint8_t* block, int blockSize) {
    std::memset(block, 0, static_cast<size_t>(blockSize));
    const int packed = HeaderOf(image)->packedLength;
    if (packed == 0) return 0;
    int available = imageSize - WAREHOUSE_HEADER_SIZE;
    if (packed < available) available = packed;
    int produced = 0;
    if (DecodeRLELimit(image + WAREHOUSE_HEADER_SIZE, available, block, blockSize, &produced) < 0) return -1;
    return produced;
}

// Packs a converted block behind the source's header fields.
void PackConverted(const uint8_t* source, uint8_t* image, uint8_t* block) {
    std::memcpy(image, source, WAREHOUSE_HEADER_SIZE);
    sWAREHOUSE_HEADER* header = HeaderOf(image);
    const int packed =
        EncodeRLELimit(block, image + WAREHOUSE_HEADER_SIZE, WAREHOUSE_BLOCK_SIZE, WAREHOUSE_PACK_LIMIT);
    std::memset(image + WAREHOUSE_HEADER_SIZE + packed, 0, WAREHOUSE_PADDING);
    header->packedLength = packed;
    header->head.size = packed + WAREHOUSE_EMPTY_SIZE;
    header->dwChkSum = GetWareHouseChecksum(block);
}

// Built as the client builds its own (the server states no gold).
void SendParts(rsPLAYINFO* player, const uint8_t* image) {
    const int size = HeaderOf(image)->head.size;
    sWAREHOUSE_PART part;
    for (int index = 0, n; (n = BuildWarehousePart(image, size, index, 0, &part)) > 0; ++index)
        rsSendToConnection(player->lpsmSock, &part, n);
}

void SendInfo(rsPLAYINFO* player, int version) {
    const std::string account(player->szID, strnlen(player->szID, sizeof player->szID));
    const sWAREHOUSE_NAME info = MakeWarehouseName(version, account.c_str());
    rsSendToConnection(player->lpsmSock, &info, sizeof info);
}

bool WareHouseFileExists(const char* path) {
    FILE* f = win_fopen(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The first opening of a connection: the checksum, the backup and the copied-item check. The
// number of copies found, or -1 for a checksum that does not match.
int CheckFirstOpening(rsPLAYINFO* player, int imageSize) {
    rsSTORE_STATE& state = player->StoreState;
    uint8_t* image = ImageOf(player);
    uint8_t* block = BlockOf(player);
    state.bWareHouseChecked = 1;
    std::memset(WareHouseList(player), 0, sizeof(rsITEM_KEY) * PLAYER_TRACKED_WAREHOUSE_ITEMS);
    if (HeaderOf(image)->packedLength == 0) {
        rsCountWareHouseMoney(player, 0);
        return 0;
    }
    const int32_t computed = UnpackInto(image, imageSize, block, WAREHOUSE_BLOCK_SIZE) < 0
                                 ? ~HeaderOf(image)->dwChkSum
                                 : GetWareHouseChecksum(block);
    if (computed != HeaderOf(image)->dwChkSum) {
        player->dwDataError |= 1;
        state.bWareHouseChecked = 0;
        char text[256];
        std::snprintf(
            text, sizeof text,
            "(Error Check Sum ID: %s ) - dwChkSum:(%d), lpPlayInfo->pTransWareHouseSend->dwChkSum:(%d)",
            player->szID, computed, HeaderOf(image)->dwChkSum);
        rsWriteErrorLog(text);
        return -1;
    }
    rsBackupWareHouseFile(player);
    int copies = 0;
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int slot = 0; slot < WAREHOUSE_SHOWN_SLOTS; ++slot) {
            const sITEM& item = *GetWareHouseSlot(block, page, slot);
            if (!Occupied(item)) continue;
            const rsITEM_KEY key = KeyOf(item);
            bool copied = false;
            for (int i = 0; i < PLAYER_TRACKED_ITEMS && !copied; ++i)
                copied = player->ItemTrack[i].code != 0 && SameItemKey(player->ItemTrack[i], key);
            if (copied) {
                rsReportEvent(player, EVENT_ITEM_HELD_TWICE, key.code, key.key1, key.key2, "*WAREHOUSE", 2);
                ++copies;
            } else {
                WareHouseList(player)[page * WAREHOUSE_SHOWN_SLOTS + slot] = key;
            }
        }
    // From here the warehouse money is part of what the player may hold: moving it to his bag and
    // back keeps the sum, and his saves and logout are measured against it.
    rsCountWareHouseMoney(player, GetWareHouseMoney(block));
    return copies;
}

// The returned image's items: each occupied slot must be one the server tracks for the player,
// each tracked entry standing for one slot only. Mend: the list was rebuilt from whatever the
// client returned, so an item it made up (or one item in two slots) entered the warehouse file.
bool ItemsTracked(rsPLAYINFO* player, uint8_t* block) {
    std::vector<rsITEM_KEY> tracked(player->ItemTrack, player->ItemTrack + PLAYER_TRACKED_ITEMS +
                                                           PLAYER_TRACKED_WAREHOUSE_ITEMS);
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int slot = 0; slot < WAREHOUSE_PAGE_SLOTS; ++slot) {
            const sITEM& item = *GetWareHouseSlot(block, page, slot);
            // Potions are counted by code, never followed one by one (PotionMoves).
            if (!Occupied(item) || IsCountedPotion(item.info.code)) continue;
            const rsITEM_KEY key = KeyOf(item);
            // The window shows 81 cells a page: an item beyond them is one the warehouse list cannot
            // hold, and every later return would be refused for it.
            if (slot >= WAREHOUSE_SHOWN_SLOTS) {
                Logger::Instance()->Log(LOG_ERROR,
                                        "data server: the warehouse of %s came back with an item outside the "
                                        "window (page %d slot %d); not written",
                                        player->szID, page, slot);
                return false;
            }
            bool found = false;
            for (rsITEM_KEY& entry : tracked)
                if (entry.code != 0 && SameItemKey(entry, key)) {
                    entry.code = 0;
                    found = true;
                    break;
                }
            if (!found) {
                Logger::Instance()->Log(LOG_ERROR,
                                        "data server: the warehouse of %s came back with an item the server "
                                        "does not track (%08X %d %d); not written",
                                        player->szID, static_cast<uint32_t>(key.code), key.key1, key.key2);
                return false;
            }
        }
    return true;
}

// The potions of a block by code, each stack counting at least one.
std::map<uint32_t, int64_t> PotionsIn(uint8_t* block) {
    std::map<uint32_t, int64_t> totals;
    if (!block) return totals;
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int slot = 0; slot < WAREHOUSE_SHOWN_SLOTS; ++slot) {
            const sITEM& item = *GetWareHouseSlot(block, page, slot);
            if (Occupied(item) && IsCountedPotion(item.info.code))
                totals[item.info.code] += item.info.count > 0 ? item.info.count : 1;
        }
    return totals;
}

// The potions the returned warehouse holds more (stored: above 0) or less (taken) than the one
// sent, by code. Mend: a return was written only when each of its items was one the server
// follows, and potions are not followed one by one, so a potion put in refused the whole return
// (and, with potions counted, one taken out made the next save hold more than its count). What
// goes in must come from the potions the server counts for the player; false (logged) when it
// does not.
bool PotionMoves(rsPLAYINFO* player, uint8_t* returned, std::map<uint32_t, int64_t>* moves) {
    const std::map<uint32_t, int64_t> before = PotionsIn(BlockOf(player));
    std::map<uint32_t, int64_t> after = PotionsIn(returned);
    for (const auto& [code, count] : before)
        after[code] -= count;
    for (const auto& [code, stored] : after) {
        if (stored == 0) continue;
        if (stored > 0 && (stored > INT32_MAX || !HoldsPotions(player, code, static_cast<int>(stored)))) {
            Logger::Instance()->Log(LOG_ERROR,
                                    "data server: the warehouse of %s came back with %lld more potions of "
                                    "%08X than the server counts for %s; not written",
                                    player->szID, static_cast<long long>(stored), code, player->szName);
            return false;
        }
        (*moves)[code] = stored;
    }
    return true;
}

// A written return moves items between the bag and the warehouse: what went in leaves the items
// the player carries (and his saves), what came out joins them.
void FollowItemMoves(rsPLAYINFO* player, uint8_t* block) {
    std::vector<rsITEM_KEY> before(WareHouseList(player),
                                   WareHouseList(player) + PLAYER_TRACKED_WAREHOUSE_ITEMS);
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int slot = 0; slot < WAREHOUSE_SHOWN_SLOTS; ++slot) {
            const sITEM& item = *GetWareHouseSlot(block, page, slot);
            if (!Occupied(item)) continue;
            const rsITEM_KEY key = KeyOf(item);
            auto stayed = std::find_if(before.begin(), before.end(), [&](const rsITEM_KEY& k) {
                return k.code != 0 && SameItemKey(k, key);
            });
            if (stayed != before.end())
                *stayed = {};
            else
                TakeTrackedItem(player, static_cast<uint32_t>(key.code), key.key1, key.key2);
        }
    for (const rsITEM_KEY& k : before)
        if (k.code != 0) TrackItem(player, static_cast<uint32_t>(k.code), k.key1, k.key2);
}

// The items of the warehouse as it was sent that the returned block no longer holds, as the server
// holds them (never as the client states them); potions by the counts that came out, each code
// as one stack made from a stack the warehouse sent, so that part of a stack comes out too.
std::vector<sITEMINFO> WithdrawnItems(rsPLAYINFO* player, uint8_t* returned,
                                      const std::map<uint32_t, int64_t>& potionMoves) {
    std::vector<sITEMINFO> out;
    uint8_t* sent = BlockOf(player);
    if (!sent) return out;
    for (const auto& [code, stored] : potionMoves) {
        if (stored >= 0) continue;
        for (int page = 0; page < WAREHOUSE_PAGES; ++page)
            for (int slot = 0; slot < WAREHOUSE_SHOWN_SLOTS; ++slot) {
                const sITEM& item = *GetWareHouseSlot(sent, page, slot);
                if (Occupied(item) && item.info.code == code) {
                    out.push_back(item.info);
                    out.back().count = static_cast<int32_t>(std::min<int64_t>(-stored, INT32_MAX));
                    page = WAREHOUSE_PAGES;
                    break;
                }
            }
    }
    const rsITEM_KEY* list = WareHouseList(player);
    for (int i = 0; i < PLAYER_TRACKED_WAREHOUSE_ITEMS; ++i) {
        if (list[i].code == 0 || IsCountedPotion(static_cast<uint32_t>(list[i].code))) continue;
        bool kept = false;
        for (int page = 0; page < WAREHOUSE_PAGES && !kept; ++page)
            for (int slot = 0; slot < WAREHOUSE_SHOWN_SLOTS && !kept; ++slot) {
                const sITEM& item = *GetWareHouseSlot(returned, page, slot);
                kept = Occupied(item) && SameItemKey(KeyOf(item), list[i]);
            }
        if (kept) continue;
        for (int page = 0; page < WAREHOUSE_PAGES; ++page)
            for (int slot = 0; slot < WAREHOUSE_SHOWN_SLOTS; ++slot) {
                const sITEM& item = *GetWareHouseSlot(sent, page, slot);
                if (Occupied(item) && SameItemKey(KeyOf(item), list[i])) {
                    out.push_back(item.info);
                    page = WAREHOUSE_PAGES;
                    break;
                }
            }
    }
    return out;
}

void RebuildWareHouseList(rsPLAYINFO* player, uint8_t* block) {
    rsITEM_KEY* list = WareHouseList(player);
    std::memset(list, 0, sizeof(rsITEM_KEY) * PLAYER_TRACKED_WAREHOUSE_ITEMS);
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int slot = 0; slot < WAREHOUSE_SHOWN_SLOTS; ++slot) {
            const sITEM& item = *GetWareHouseSlot(block, page, slot);
            if (Occupied(item)) list[page * WAREHOUSE_SHOWN_SLOTS + slot] = KeyOf(item);
        }
}

// The money of the returned block against what the server holds: true for a good movement (the
// server's money then follows it). Mend: a bad movement once only zeroed the server's count and
// still wrote the received image, so the file kept the money the client claimed (gold made from
// nothing); the return is now refused and the old file stays.
bool MoneyMoves(rsPLAYINFO* player, const uint8_t* block) {
    rsSTORE_STATE& state = player->StoreState;
    const int32_t stored = reinterpret_cast<const sWAREHOUSE_TAIL*>(block + WAREHOUSE_TAIL_OFFSET)->money;
    // Mend: a money word of 0 stands for a warehouse never given money. Taken as such from a
    // warehouse that holds money, the file was written without it (the gold lost) while the server
    // went on counting it; that return is refused like any other bad movement.
    if (stored == 0 && state.nWareHouseMoney == 0) return true;
    bool bad = false;
    const int64_t money = stored == 0 ? 0 : static_cast<int64_t>(stored) - WAREHOUSE_MONEY_OFFSET;
    if (stored == 0) {
        bad = true;
    } else if (stored < WAREHOUSE_MONEY_OFFSET) {
        rsReportEvent(player, EVENT_WAREHOUSE_NEGATIVE_MONEY, stored, state.nWareHouseMoney, 0);
        bad = true;
    } else {
        // Taken out: never more than the warehouse holds. Put in: never more than the player may
        // carry, which the server's warehouse money, counted into his ceiling, then lowers by as
        // much (a deposit cannot be made twice from the same gold).
        const int64_t change = static_cast<int64_t>(state.nWareHouseMoney) - money;
        if (change > 0 && change > state.nWareHouseMoney) bad = true;
        if (change < 0 && -change > GetCarriedGoldCeiling(player)) bad = true;
    }
    if (bad) {
        rsReportEvent(player, EVENT_RECORD_MONEY, 2, state.nSentWareHouseMoney, static_cast<int32_t>(money));
        Logger::Instance()->Log(LOG_ERROR,
                                "data server: the warehouse of %s came back with money %lld it cannot hold "
                                "(held %d); not written",
                                player->szID, static_cast<long long>(money), state.nWareHouseMoney);
        return false;
    }
    const int32_t change = state.nWareHouseMoney - static_cast<int32_t>(money);
    if (change > 0) OnMoneyReceived(player, change, WAREHOUSE_MONEY_REASON);
    if (change < 0) OnMoneyPaid(player, -change, WAREHOUSE_MONEY_REASON);
    state.nWareHouseMoney = static_cast<int32_t>(money);
    return true;
}

// The returned message's check word at +16 (the sum with the block's gold word) against the
// server's warehouse money: the gold word is that money with its offset, or 0 for a warehouse that
// was never given money.
bool NamesMoney(const sWAREHOUSE_HEADER& in, int32_t money) {
    const uint32_t sum = static_cast<uint32_t>(in.dwChkSum);
    const uint32_t word = static_cast<uint32_t>(in.moneyCheck);
    const int32_t stored = static_cast<int32_t>(static_cast<uint32_t>(money) + WAREHOUSE_MONEY_OFFSET);
    return word == MakeWarehouseCheck(sum, stored) || (money == 0 && word == MakeWarehouseCheck(sum, 0));
}

void EndReceive(rsPLAYINFO* player) {
    std::free(player->StoreState.pWareHouseRecv);
    player->StoreState.pWareHouseRecv = nullptr;
    player->StoreState.nWareHouseParts = 0;
}

// A part refused: nothing of it is copied, and the transfer starts again.
int RefusePart(rsPLAYINFO* player, const char* why) {
    Logger::Instance()->Log(LOG_ERROR, "data server: a warehouse part of %s refused: %s", player->szID, why);
    EndReceive(player);
    return 0;
}

// The whole returned image: checked, then written. 1 when written.
int TakeReturnedImage(rsPLAYINFO* player, uint8_t* received, int bytes, int lastGold) {
    rsSTORE_STATE& state = player->StoreState;
    uint8_t* current = ImageOf(player);
    if (!current || !state.bWareHouseSent) {
        Logger::Instance()->Log(LOG_ERROR, "data server: %s returned a warehouse it was not sent",
                                player->szID);
        return 0;
    }
    if (!ImageFits(received, bytes)) {
        Logger::Instance()->Log(
            LOG_ERROR, "data server: the warehouse of %s came back malformed; not written", player->szID);
        return 0;
    }
    const sWAREHOUSE_HEADER* in = HeaderOf(received);
    const sWAREHOUSE_HEADER* held = HeaderOf(current);
    // Mend: the unchanged test also asks for the sum the warehouse went out with. Packed length,
    // version and money alone take a warehouse whose items were swapped for others of the same
    // packed length as unchanged, and the file would keep items the player took out.
    if (in->packedLength == held->packedLength && in->version == held->version &&
        in->dwChkSum == held->dwChkSum && NamesMoney(*in, state.nWareHouseMoney)) {
        rsReportEvent(player, EVENT_WAREHOUSE_UNCHANGED, 2, state.nSentWareHouseMoney, state.nSentGold,
                      nullptr, state.nWareHouseMoney);
        return 0;
    }
    // Mend: a return whose block does not unpack or match its sum was written as it came, and the
    // next opening failed its checksum and shut the warehouse for the connection.
    std::vector<uint8_t> block(WAREHOUSE_BLOCK_SIZE);
    if (UnpackInto(received, in->head.size, block.data(), WAREHOUSE_BLOCK_SIZE) < 0 ||
        GetWareHouseChecksum(block.data()) != in->dwChkSum) {
        Logger::Instance()->Log(LOG_ERROR,
                                "data server: the warehouse of %s came back with a wrong checksum; "
                                "not written",
                                player->szID);
        return 0;
    }
    const sWAREHOUSE_TAIL* tail =
        reinterpret_cast<const sWAREHOUSE_TAIL*>(block.data() + WAREHOUSE_TAIL_OFFSET);
    if (player->nAdminLevel == 0 && tail->money != 0 &&
        static_cast<int64_t>(state.nSentGold) + state.nSentWareHouseMoney !=
            static_cast<int64_t>(tail->money) - WAREHOUSE_MONEY_OFFSET + lastGold)
        rsReportEvent(player, EVENT_MONEY_NOT_KEPT, state.nSentGold, state.nSentWareHouseMoney,
                      tail->money - WAREHOUSE_MONEY_OFFSET, nullptr, lastGold);
    if (!ItemsTracked(player, block.data())) return 0;
    std::map<uint32_t, int64_t> potionMoves;
    if (!PotionMoves(player, block.data(), &potionMoves)) return 0;
    // Mend: what comes out of the warehouse joins the cached record in the step that writes the
    // file, so a link lost before the client's next save neither loses it (the file no longer
    // holds it) nor copies it. A record with no room for it keeps the warehouse as it was.
    sCHAR_RECORD* cached = reinterpret_cast<sCHAR_RECORD*>(player->lpRecordDataBuff);
    const std::vector<sITEMINFO> out = WithdrawnItems(player, block.data(), potionMoves);
    std::vector<uint8_t> cachedBefore;
    if (!out.empty()) {
        const int size = cached ? cached->size : 0;
        if (size < CHAR_RECORD_ITEMS_OFFSET || size > RECORD_CACHE_LIMIT) {
            Logger::Instance()->Log(
                LOG_ERROR,
                "data server: the warehouse of %s came back without items while no record "
                "is held to take them; not written",
                player->szID);
            return 0;
        }
        cachedBefore.assign(player->lpRecordDataBuff, player->lpRecordDataBuff + size);
        if (!rsAddWindowItems(cached, out.data(), static_cast<int>(out.size()))) {
            Logger::Instance()->Log(LOG_ERROR,
                                    "data server: the record of %s has no room for the %d items taken out of "
                                    "the warehouse; not written",
                                    player->szID, static_cast<int>(out.size()));
            return 0;
        }
    }
    // The record gives back what it took for a warehouse that is not written.
    auto giveBack = [&] {
        if (cachedBefore.empty()) return;
        const size_t grown = static_cast<size_t>(cached->size);
        std::memset(player->lpRecordDataBuff, 0, std::max(grown, cachedBefore.size()));
        std::memcpy(player->lpRecordDataBuff, cachedBefore.data(), cachedBefore.size());
    };
    const int32_t moneyBefore = state.nWareHouseMoney;
    if (!MoneyMoves(player, block.data())) {
        giveBack();
        return 0;
    }
    if (!rsWriteWareHouseFile(player->szID, received)) {
        state.nWareHouseMoney = moneyBefore;
        giveBack();
        Logger::Instance()->Log(LOG_ERROR, "data server: the warehouse of %s could not be written",
                                player->szID);
        return 0;
    }
    FollowItemMoves(player, block.data());
    bool potionsStored = false;
    for (const auto& [code, stored] : potionMoves) {
        AddHeldPotions(player, code, static_cast<int>(-std::clamp<int64_t>(stored, -INT32_MAX, INT32_MAX)));
        potionsStored = potionsStored || stored > 0;
    }
    // Potions are never on the record's dropped-item list: what went in leaves the cached record
    // by the counts, or a link lost before the next save would write them back to the bag too.
    if (potionsStored && cached && cached->size >= CHAR_RECORD_ITEMS_OFFSET &&
        cached->size <= RECORD_CACHE_LIMIT)
        rsCutPotionsToCounts(player, cached);
    RebuildWareHouseList(player, block.data());
    rsFollowWareHouseReturn(player, moneyBefore - state.nWareHouseMoney);
    return 1;
}

} // namespace

int32_t GetWareHouseChecksum(const uint8_t* block) {
    return static_cast<int32_t>(GetWarehouseSum(reinterpret_cast<const sWAREHOUSE*>(block)));
}

sITEM* GetWareHouseSlot(uint8_t* block, int page, int slot) {
    return reinterpret_cast<sITEM*>(block + page * WAREHOUSE_PAGE_SIZE + slot * WAREHOUSE_SLOT_SIZE);
}

int GetWareHouseMoney(const uint8_t* block) {
    const int32_t stored = reinterpret_cast<const sWAREHOUSE_TAIL*>(block + WAREHOUSE_TAIL_OFFSET)->money;
    return stored == 0 ? 0 : stored - WAREHOUSE_MONEY_OFFSET;
}

// Mend: each player holds his own image and block. With one pair shared by every player, a
// second player's opening overwrote the first one's, whose return then took out the second
// warehouse's items.
int rsAllocWareHouse(rsPLAYINFO* player) {
    if (!player) return 0;
    if (!player->pTransWareHouseSend) player->pTransWareHouseSend = std::calloc(1, WAREHOUSE_IMAGE_SIZE);
    if (!player->pWareHouseBlock) player->pWareHouseBlock = std::calloc(1, WAREHOUSE_BLOCK_SIZE);
    if (player->pTransWareHouseSend && player->pWareHouseBlock) return 1;
    rsFreeWareHouse(player);
    return 0;
}

void rsFreeWareHouse(rsPLAYINFO* player) {
    if (!player) return;
    std::free(player->pTransWareHouseSend);
    std::free(player->pWareHouseBlock);
    player->pTransWareHouseSend = player->pWareHouseBlock = nullptr;
    player->StoreState.bWareHouseSent = 0;
    player->StoreState.bWareHouseOpen = 0;
    EndReceive(player);
}

int rsUnpackWareHouse(const uint8_t* image, int imageSize, uint8_t* block) {
    if (!image || !block || !ImageFits(image, imageSize)) return 0;
    return UnpackInto(image, imageSize, block, WAREHOUSE_BLOCK_SIZE) < 0 ? 0 : 1;
}

int rsPackWareHouse(uint8_t* block, uint8_t* image, int verify) {
    if (!image || !block || bServerStopped) return 0;
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int slot = 0; slot < WAREHOUSE_SHOWN_SLOTS; ++slot) {
            sITEM* item = GetWareHouseSlot(block, page, slot);
            if (!Occupied(*item)) std::memset(static_cast<void*>(item), 0, WAREHOUSE_SLOT_SIZE);
        }
    const int32_t sum = GetWareHouseChecksum(block);
    sWAREHOUSE_HEADER* header = HeaderOf(image);
    if (verify && sum != header->dwChkSum) return 0;
    const int packed =
        EncodeRLELimit(block, image + WAREHOUSE_HEADER_SIZE, WAREHOUSE_BLOCK_SIZE, WAREHOUSE_PACK_LIMIT);
    std::memset(image + WAREHOUSE_HEADER_SIZE + packed, 0, WAREHOUSE_PADDING);
    header->packedLength = packed;
    header->head.code = MSG_WAREHOUSE_DATA;
    header->dwChkSum = sum;
    header->head.size = packed + WAREHOUSE_EMPTY_SIZE;
    header->version = WAREHOUSE_BLOCK_VERSION;
    header->zero14 = 0;
    header->goldCheck = 0;
    std::memset(header->zero24, 0, sizeof header->zero24);
    return 1;
}

int rsReadWareHouseFile(const char* accountId, uint8_t* image) {
    char path[RECORD_PATH_SIZE];
    if (!image || !GetWareHousePath(accountId, path)) return 0;
    bool more = false;
    const int n = ReadFileStart(path, image, WAREHOUSE_IMAGE_SIZE, &more);
    if (n == 0) return 0;
    // An older layout, whose five larger pages may pack beyond the current image, is read again
    // whole (to its own limit) by its converter.
    if (n >= WAREHOUSE_HEADER_SIZE && HeaderOf(image)->version < OLD_LAYOUT_VERSION) return n;
    if (more) {
        Logger::Instance()->Log(LOG_ERROR, "data server: %s refused: longer than %d bytes", path,
                                WAREHOUSE_IMAGE_SIZE);
        return 0;
    }
    if (!ImageFits(image, n)) {
        Logger::Instance()->Log(LOG_ERROR, "data server: %s refused: its size does not fit its packed length",
                                path);
        return 0;
    }
    return n;
}

int rsWriteWareHouseFile(const char* accountId, const uint8_t* image) {
    char path[RECORD_PATH_SIZE];
    if (!image || !GetWareHousePath(accountId, path)) return 0;
    const int size = HeaderOf(image)->head.size;
    if (size < WAREHOUSE_EMPTY_SIZE || size > WAREHOUSE_IMAGE_SIZE) return 0;
    return rsWriteDataFile(path, image, size);
}

int rsBackupWareHouseFile(rsPLAYINFO* player) {
    char path[RECORD_PATH_SIZE], backup[RECORD_PATH_SIZE];
    if (!player || !GetWareHousePath(player->szID, path) || !GetWareHouseBackupPath(player->szID, backup))
        return 0;
    std::vector<uint8_t> bytes(WAREHOUSE_OLD_IMAGE_SIZE);
    const int n = ReadWholeFile(path, bytes.data(), WAREHOUSE_OLD_IMAGE_SIZE);
    if (n == 0) return 0;
    return rsWriteDataFile(backup, bytes.data(), n);
}

int rsSendWareHouseFile(rsPLAYINFO* player, const char* accountId, int serverNumber) {
    if (!player) return 0;
    char path[SERVER_RECORD_PATH_SIZE];
    if (serverNumber > 1000) {
        char local[RECORD_PATH_SIZE];
        if (!GetWareHousePath(accountId, local)) return 0;
        // The same tree below another server's folder: "<root>\<number>\" before the "DataServer\" part's
        // remainder.
        const char* below = std::strchr(local, '\\');
        if (!below || !RecordSettings.serversRoot[0]) return 0;
        const int n =
            std::snprintf(path, sizeof path, "%s\\%d%s", RecordSettings.serversRoot, serverNumber, below);
        if (n < 0 || n >= static_cast<int>(sizeof path)) return 0;
    } else if (!GetWareHousePath(accountId, path)) {
        return 0;
    }
    std::vector<uint8_t> image(WAREHOUSE_IMAGE_SIZE);
    const int n = ReadWholeFile(path, image.data(), WAREHOUSE_IMAGE_SIZE);
    if (n < WAREHOUSE_HEADER_SIZE) return 0;
    player->StoreState.bWareHouseChecked = 0;
    int size = HeaderOf(image.data())->head.size;
    if (size > SEND_FILE_LIMIT) size = SEND_FILE_LIMIT;
    if (size > n) size = n;
    if (size < WAREHOUSE_HEADER_SIZE) size = WAREHOUSE_HEADER_SIZE;
    HeaderOf(image.data())->head.size = size;
    rsSendToConnection(player->lpsmSock, image.data(), size);
    return 1;
}

int rsConvertOldWareHouse(const uint8_t* oldImage, int imageSize, uint8_t* image, uint8_t* block) {
    if (imageSize < WAREHOUSE_HEADER_SIZE) return 0;
    std::vector<uint8_t> old(WAREHOUSE_OLD_BLOCK_SIZE);
    if (UnpackInto(oldImage, imageSize, old.data(), WAREHOUSE_OLD_BLOCK_SIZE) < 0) return 0;
    std::memset(block, 0, WAREHOUSE_BLOCK_SIZE);
    std::memcpy(block + WAREHOUSE_TAIL_OFFSET, old.data() + WAREHOUSE_OLD_BLOCK_SIZE - WAREHOUSE_TAIL_SIZE,
                WAREHOUSE_TAIL_SIZE);
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int slot = 0; slot < WAREHOUSE_SHOWN_SLOTS; ++slot) {
            const uint8_t* from = old.data() + (page * WAREHOUSE_PAGE_SLOTS + slot) * WAREHOUSE_OLD_SLOT_SIZE;
            const sITEM* item = reinterpret_cast<const sITEM*>(from);
            int32_t stamp;
            std::memcpy(&stamp, from + WAREHOUSE_OLD_TIME_OFFSET, sizeof stamp);
            // An item stamped after now cannot be genuine.
            if (!Occupied(*item) || stamp >= dwServerClock) continue;
            std::memcpy(GetWareHouseSlot(block, page, slot), from, WAREHOUSE_SLOT_SIZE);
        }
    PackConverted(oldImage, image, block);
    return 1;
}

int rsConvertOnePageWareHouse(const uint8_t* oldImage, int imageSize, uint8_t* image, uint8_t* block) {
    if (imageSize < WAREHOUSE_HEADER_SIZE) return 0;
    std::vector<uint8_t> old(WAREHOUSE_ONE_PAGE_BLOCK_SIZE);
    if (UnpackInto(oldImage, imageSize, old.data(), WAREHOUSE_ONE_PAGE_BLOCK_SIZE) < 0) return 0;
    std::memset(block, 0, WAREHOUSE_BLOCK_SIZE);
    std::memcpy(block + WAREHOUSE_TAIL_OFFSET, old.data() + WAREHOUSE_PAGE_SIZE, WAREHOUSE_TAIL_SIZE);
    std::memcpy(GetWareHouseSlot(block, 1, 0), old.data(), WAREHOUSE_SHOWN_SLOTS * WAREHOUSE_SLOT_SIZE);
    PackConverted(oldImage, image, block);
    return 1;
}

int rsConvertWareHouseSpecialization(uint8_t* image, uint8_t* block) {
    if (!image || !block || HeaderOf(image)->version >= SPECIALIZATION_VERSION) return 0;
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int slot = 0; slot < WAREHOUSE_SHOWN_SLOTS; ++slot) {
            sITEM* item = GetWareHouseSlot(block, page, slot);
            if (!Occupied(*item)) continue;
            if (!ConvertItemInfoSpecialization(&item->info)) RestampScroll(&item->info);
        }
    PackConverted(image, image, block);
    return 1;
}

int rsLoadWareHouseData(rsPLAYINFO* player) {
    if (!player || !rsAllocWareHouse(player)) return 0;
    rsSTORE_STATE& state = player->StoreState;
    uint8_t* image = ImageOf(player);
    uint8_t* block = BlockOf(player);
    std::memset(image, 0, WAREHOUSE_IMAGE_SIZE);
    std::memset(block, 0, WAREHOUSE_BLOCK_SIZE);
    char path[RECORD_PATH_SIZE];
    if (!GetWareHousePath(player->szID, path)) return 0;
    const bool exists = WareHouseFileExists(path);
    int imageSize = WAREHOUSE_EMPTY_SIZE;
    if (!exists) {
        FillNewImage(image);
    } else {
        imageSize = rsReadWareHouseFile(player->szID, image);
        if (imageSize == 0) return 0;
        if (HeaderOf(image)->version < OLD_LAYOUT_VERSION) {
            std::vector<uint8_t> old(WAREHOUSE_OLD_IMAGE_SIZE);
            const int n = ReadWholeFile(path, old.data(), WAREHOUSE_OLD_IMAGE_SIZE);
            if (n < WAREHOUSE_HEADER_SIZE) return 0;
            std::vector<uint8_t> probe(WAREHOUSE_OLD_BLOCK_SIZE);
            const int produced = UnpackInto(old.data(), n, probe.data(), WAREHOUSE_OLD_BLOCK_SIZE);
            const int converted = produced >= 0 && produced <= WAREHOUSE_ONE_PAGE_BLOCK_SIZE
                                      ? rsConvertOnePageWareHouse(old.data(), n, image, block)
                                      : rsConvertOldWareHouse(old.data(), n, image, block);
            if (!converted) return 0;
            if (HeaderOf(image)->version < SPECIALIZATION_VERSION)
                rsConvertWareHouseSpecialization(image, block);
            imageSize = HeaderOf(image)->head.size;
        }
    }
    sWAREHOUSE_HEADER* header = HeaderOf(image);
    const int result = header->moneyCheck;
    header->moneyCheck = header->goldCheck = 0;
    int copies = 0;
    if (!state.bWareHouseChecked) {
        copies = CheckFirstOpening(player, imageSize);
        if (copies < 0) return 0;
    }
    state.nSentWareHouseMoney = 0;
    if (header->packedLength != 0) {
        if (UnpackInto(image, imageSize, block, WAREHOUSE_BLOCK_SIZE) < 0) return 0;
        state.nSentWareHouseMoney = GetWareHouseMoney(block);
    }
    state.nSentGold = player->CharInfo.money;
    if (copies > 0) {
        rsPackWareHouse(block, image, 0);
        if (exists) rsWriteWareHouseFile(player->szID, image);
        char text[128];
        std::snprintf(text, sizeof text, "rsLoadWareHouseData( ID: %s ) - CopiedItemFlag:(%d)", player->szID,
                      copies);
        rsWriteErrorLog(text);
        return 0;
    }
    SendParts(player, image);
    state.bWareHouseSent = 1;
    state.bWareHouseOpen = 1;
    if (state.bWareHouseChecked) SendInfo(player, header->version);
    return result;
}

int rsRecvWareHouse(rsPLAYINFO* player, const sWAREHOUSE_PART* part, int messageSize) {
    if (!player || !part || messageSize < WAREHOUSE_PART_HEADER) return 0;
    rsSTORE_STATE& state = player->StoreState;
    const int length = part->length;
    if (length < 1 || length > WAREHOUSE_PART_CHUNK || messageSize < WAREHOUSE_PART_HEADER + length)
        return RefusePart(player, "its length does not fit");
    if (part->index < 0 || part->count < 0 || part->count > MAX_PARTS ||
        part->index >= (part->count == 0 ? 1 : part->count) ||
        part->index * WAREHOUSE_PART_CHUNK + length > WAREHOUSE_IMAGE_SIZE)
        return RefusePart(player, "its index lies outside the image");
    if (part->index != state.nWareHouseParts) return RefusePart(player, "out of order");
    if (part->index == 0) {
        EndReceive(player);
        state.pWareHouseRecv = static_cast<uint8_t*>(std::calloc(1, WAREHOUSE_IMAGE_SIZE));
        if (!state.pWareHouseRecv) return 0;
    }
    std::memcpy(state.pWareHouseRecv + part->index * WAREHOUSE_PART_CHUNK, part->data,
                static_cast<size_t>(length));
    ++state.nWareHouseParts;
    if (state.nWareHouseParts < part->count) return 0;
    TakeReturnedImage(player, state.pWareHouseRecv, part->index * WAREHOUSE_PART_CHUNK + length, part->gold);
    // The window has closed: the player's warehouse goes until it is opened again.
    rsFreeWareHouse(player);
    return 0;
}
