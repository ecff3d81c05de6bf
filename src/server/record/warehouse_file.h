// The account's warehouse: its unpacked block, the packed file image that rests on disk and
// travels to the client in parts, loading and checking it when the player opens it, and taking it
// back when the window closes. Each player holds an image and block of its own while its
// warehouse is open.
#pragma once

#include "items/inventory_pages.h"
#include "items/warehouse_block.h"
#include "protocol/event_messages.h" // the warehouse owner's message

#include <cstdint>

struct rsPLAYINFO;
struct sITEM;

// The block is the client's sWAREHOUSE (WAREHOUSE_BLOCK_SIZE bytes); the image its warehouse
// message.
constexpr int WAREHOUSE_SLOT_SIZE = sizeof(sITEM);
constexpr int WAREHOUSE_PAGE_SIZE = WAREHOUSE_PAGE_SLOTS * WAREHOUSE_SLOT_SIZE;
constexpr int WAREHOUSE_TAIL_OFFSET = offsetof(sWAREHOUSE, gold); // 394,000
constexpr int WAREHOUSE_TAIL_SIZE = WAREHOUSE_BLOCK_SIZE - WAREHOUSE_TAIL_OFFSET;
static_assert(WAREHOUSE_TAIL_OFFSET == WAREHOUSE_PAGES * WAREHOUSE_PAGE_SIZE);
constexpr int WAREHOUSE_IMAGE_SIZE = WAREHOUSE_MESSAGE_MAX;
// Older layouts: five pages of 820-byte slots, and a single page of 788-byte slots.
constexpr int WAREHOUSE_OLD_SLOT_SIZE = 820;
constexpr int WAREHOUSE_OLD_BLOCK_SIZE =
    WAREHOUSE_PAGES * WAREHOUSE_PAGE_SLOTS * WAREHOUSE_OLD_SLOT_SIZE + 16;
constexpr int WAREHOUSE_OLD_IMAGE_SIZE = 410304;
constexpr int WAREHOUSE_OLD_TIME_OFFSET = 748; // the item's time stamp in an old slot
constexpr int WAREHOUSE_ONE_PAGE_BLOCK_SIZE = WAREHOUSE_PAGE_SIZE + 16;

// The header of a warehouse file image is the warehouse message's (sWAREHOUSE_HEADER); the packed
// block follows at offset 48.

// The tail of the block, after the five pages.
struct sWAREHOUSE_TAIL {
    int32_t money; // money + WAREHOUSE_MONEY_OFFSET; 0 none ever set
    int16_t weight;
    int16_t weightLimit;
    int32_t kept[2];
};
static_assert(sizeof(sWAREHOUSE_TAIL) == WAREHOUSE_TAIL_SIZE);

// The block's dwChkSum: the client's sum (each byte, taken as signed, times its offset + 1).
int32_t GetWareHouseChecksum(const uint8_t* block);
// The slot of page and index in a block.
sITEM* GetWareHouseSlot(uint8_t* block, int page, int slot);
// The money a block holds (0 when none was ever set).
int GetWareHouseMoney(const uint8_t* block);

// The player's image and block, made when missing (zeroed); 0 when they cannot be made.
int rsAllocWareHouse(rsPLAYINFO* player);
// Releases the player's image, block and receive buffer (the warehouse written back, the player
// gone).
void rsFreeWareHouse(rsPLAYINFO* player);

// Unpacks a file image into block: 1 when the stored stream fits the image's bytes (imageSize) and
// the block; the block is zeroed first.
int rsUnpackWareHouse(const uint8_t* image, int imageSize, uint8_t* block);
// Zeroes the unused slots, checksums the block and packs it into the image (header filled, offset
// 16 kept). 0 without an image, while the server shuts down, or with verify set when the checksum
// differs from the image's.
int rsPackWareHouse(uint8_t* block, uint8_t* image, int verify);

// Loads, checks and sends the player's warehouse: the value the file held at offset 16, or 0 when
// it cannot be read, fails its checksum or holds copied items.
int rsLoadWareHouseData(rsPLAYINFO* player);
// One MSG_WAREHOUSE_DATA part from the client (messageSize bytes). A part that does not fit is
// refused whole; the image is written only when all parts are in and it checks out. 0.
int rsRecvWareHouse(rsPLAYINFO* player, const sWAREHOUSE_PART* part, int messageSize);
// Writes the image (its size bytes) to the account's warehouse file; 1 or 0.
int rsWriteWareHouseFile(const char* accountId, const uint8_t* image);
// The warehouse file copied to its backup path, overwriting. 1 when copied.
int rsBackupWareHouseFile(rsPLAYINFO* player);
// Sends the start of a stored warehouse file (this server's, or another server's when
// serverNumber is above 1000) as one message; 0 when there is no file.
int rsSendWareHouseFile(rsPLAYINFO* player, const char* accountId, int serverNumber);
// Reads the player's warehouse file into its image; the bytes read, 0 when missing or refused
// (larger than the image, its size field not packed length + 288). A file of an older layout is
// only read as far as the image holds: its converter reads it again whole.
int rsReadWareHouseFile(const char* accountId, uint8_t* image);

// The old five-page layout (its image of imageSize bytes) into the current image and block; 1, or
// 0 when it does not unpack.
int rsConvertOldWareHouse(const uint8_t* oldImage, int imageSize, uint8_t* image, uint8_t* block);
int rsConvertOnePageWareHouse(const uint8_t* oldImage, int imageSize, uint8_t* image, uint8_t* block);
// Images of version below 3: specialisations converted, items re-stamped, image repacked.
int rsConvertWareHouseSpecialization(uint8_t* image, uint8_t* block);
