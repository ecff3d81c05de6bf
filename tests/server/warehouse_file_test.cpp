// The warehouse: its checksum, opening it (new, stored, converted, failing its checks) and sending
// it in parts, and taking it back from the client only when it checks out.
#include "holdings_fixture.h"
#include "record_fixture.h"

#include "net/message_codes.h"
#include "server/record/record_store.h"

#include <functional>

namespace {

using namespace record_test;

// The header is a view into the vector's own bytes, so writing a field changes the image itself. A
// resize can move those bytes, so a pointer taken before one must not be used after it.
sWAREHOUSE_HEADER* HeaderOf(std::vector<uint8_t>& image) {
    return reinterpret_cast<sWAREHOUSE_HEADER*>(image.data());
}

// The image cut into the parts a client sends back, each with the gold it states.
std::vector<sWAREHOUSE_PART> ReturnedParts(const std::vector<uint8_t>& image, int gold = 0) {
    std::vector<sWAREHOUSE_PART> parts;
    const int size = static_cast<int>(image.size());
    // The last part carries what is left over: 20000 bytes go as 7936, 7936 and 4128. An empty
    // image gives no parts at all.
    for (int offset = 0, index = 0; offset < size; offset += WAREHOUSE_PART_CHUNK, ++index) {
        sWAREHOUSE_PART part = {};
        part.length = std::min(WAREHOUSE_PART_CHUNK, size - offset);
        // The stated size is the data plus 256, the same sum the server uses when it sends: a
        // 288-byte image travels in a message of 544.
        part.head.size = part.length + 256;
        part.head.code = MSG_WAREHOUSE_DATA;
        part.index = index;
        // An image shorter than one full part states a count of 0 although the loop makes one part
        // for it; the server's own single part states 0 as well.
        part.count = GetWarehousePartCount(size);
        part.gold = gold;
        std::memcpy(part.data, image.data() + offset, static_cast<size_t>(part.length));
        parts.push_back(part);
    }
    return parts;
}

// Plays both ends of a transfer for one player: Track plants what the server believes he holds,
// Return sends an image back as the client would, and PartsSent and InfoSent sort what the server
// sent by the message code at offset 4.
class WareHouseTest : public RecordFixture {
  protected:
    // Low indexes stand for carried items. The warehouse's slots follow from PLAYER_TRACKED_ITEMS
    // on, 81 to a page, so page 3 slot 10 is at PLAYER_TRACKED_ITEMS + 253.
    void Track(rsPLAYINFO* p, int index, uint32_t code, int32_t serial, int32_t checksum) {
        p->ItemTrack[index] = {static_cast<int32_t>(code), serial, checksum};
    }
    // A result of 0 does not mean the return was accepted: a refused one gives 0 too. Tests
    // therefore judge by the file and the player's state afterwards.
    void Return(rsPLAYINFO* p, const std::vector<uint8_t>& image, int gold = 0) {
        for (const sWAREHOUSE_PART& part : ReturnedParts(image, gold))
            EXPECT_EQ(rsRecvWareHouse(p, &part, part.head.size), 0);
    }
    // The parts and the info message sent by an opening.
    std::vector<std::vector<uint8_t>> PartsSent() {
        std::vector<std::vector<uint8_t>> parts;
        for (const auto& m : SentMessages())
            if (static_cast<uint32_t>(WordAt(m, 4)) == MSG_WAREHOUSE_DATA) parts.push_back(m);
        return parts;
    }
    int InfoSent() {
        int n = 0;
        // The comparison adds 1 for a matching message and 0 for another.
        for (const auto& m : SentMessages())
            n += static_cast<uint32_t>(WordAt(m, 4)) == MSG_WAREHOUSE_NAME;
        return n;
    }
    std::string file() { return WareHouseFile(); }
};

TEST(WareHouseChecksumTest, EachByteCountsSignedTimesItsPlace) {
    // Places count from 1 and bytes are signed: 0xFF is -1, so at offset 1 it gives -1 * 2 = -2,
    // and 0x02 at offset 9 gives 2 * 10 = 20. The last case shows that the block's final byte is
    // still counted.
    struct Case {
        int offset;
        uint8_t value;
        int32_t sum;
    } cases[] = {{0, 0xFF, -1},
                 {1, 0xFF, -2},
                 {0, 0x01, 1},
                 {9, 0x02, 20},
                 {WAREHOUSE_BLOCK_SIZE - 1, 0x01, WAREHOUSE_BLOCK_SIZE}};
    for (const Case& c : cases) {
        std::vector<uint8_t> block(WAREHOUSE_BLOCK_SIZE, 0);
        block[static_cast<size_t>(c.offset)] = c.value;
        EXPECT_EQ(GetWareHouseChecksum(block.data()), c.sum) << c.offset;
    }
    std::vector<uint8_t> full(WAREHOUSE_BLOCK_SIZE, 0xFF);
    // The expected sum is built in 64 bits and then cut to its low 32, which states the
    // wrap-around without overflowing a signed int in the test itself.
    int64_t expected = 0;
    for (int64_t i = 1; i <= WAREHOUSE_BLOCK_SIZE; ++i)
        expected -= i;
    EXPECT_EQ(GetWareHouseChecksum(full.data()), static_cast<int32_t>(static_cast<uint32_t>(expected)));
}

TEST(WareHousePartsTest, AnImageGoesInPartsOf7936Bytes) {
    // The count rounds up, so one byte past a full part needs another: 7937 gives 2. Below one
    // full part it is 0 rather than 1, which is why 7935 and 288 both give 0.
    struct Case {
        int size, count;
    } cases[] = {
        {288, 0}, {7935, 0}, {7936, 1}, {7937, 2}, {15872, 2}, {15873, 3}, {WAREHOUSE_IMAGE_SIZE, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(GetWarehousePartCount(c.size), c.count) << c.size;
}

TEST_F(WareHouseTest, ANewAccountGetsAnEmptyImageInOnePart) {
    EXPECT_EQ(rsLoadWareHouseData(player.get()), 0);
    const auto parts = PartsSent();
    ASSERT_EQ(parts.size(), 1u);
    // The image starts at offset 56 of the message, after the part's own fields. Offset 12 holds
    // the part count, 0 for an image this short, and offset 16 the length of the data. An image of
    // 288 bytes is the fixed overhead with nothing packed.
    EXPECT_EQ(WordAt(parts[0], 0), 288 + 256);
    EXPECT_EQ(WordAt(parts[0], 12), 0);
    EXPECT_EQ(WordAt(parts[0], 16), 288);
    EXPECT_EQ(WordAt(parts[0], 56), 288) << "the image's size";
    // The version takes the low 16 bits of this word, so the rest is masked off before comparing.
    EXPECT_EQ(WordAt(parts[0], 56 + 12) & 0xFFFF, WAREHOUSE_BLOCK_VERSION);
    ASSERT_EQ(InfoSent(), 1);
    // Reading the last message also fixes the order: the info message follows the image's parts.
    // The account name starts at its offset 20.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SentMessages().back().data()) + 20), "acct1");
    EXPECT_EQ(player->StoreState.bWareHouseSent, 1);
    EXPECT_FALSE(file().size()) << "nothing is written by opening";
}

TEST_F(WareHouseTest, AnImageOf15872BytesGoesInTwoParts) {
    // A stored stream of literal runs of zero bytes, 15,584 packed bytes in all.
    std::vector<uint8_t> image(15872, 0);
    // The header's sum stays 0, which is right for a block of zero bytes, so the opening's
    // checksum test has nothing to object to.
    sWAREHOUSE_HEADER* h = HeaderOf(image);
    h->head.size = 15872;
    h->head.code = MSG_WAREHOUSE_DATA;
    h->version = WAREHOUSE_BLOCK_VERSION;
    h->packedLength = 15872 - 288;
    uint8_t* stream = image.data() + WAREHOUSE_HEADER_SIZE;
    // The packed stream opens with its own length in four bytes, repeating the header's
    // packedLength, so the runs start at 4.
    std::memcpy(stream, &h->packedLength, 4);
    int at = 4;
    while (at < h->packedLength) {
        // A run is one count byte followed by that many bytes, and the extra 1 leaves room for the
        // count. Of 15584 bytes, 15580 follow the length: 121 runs of 127 take 15488, and a last
        // run of 91 with its count fills the remaining 92 exactly.
        const int run = std::min(127, h->packedLength - at - 1);
        stream[at] = static_cast<uint8_t>(run);
        at += run + 1;
    }
    WriteWareHouseFile(image);
    EXPECT_EQ(rsLoadWareHouseData(player.get()), 0);
    const auto parts = PartsSent();
    ASSERT_EQ(parts.size(), 2u);
    // 15872 is exactly twice 7936, so both parts are full and no third, empty one follows.
    for (const auto& part : parts) {
        EXPECT_EQ(WordAt(part, 12), 2);
        EXPECT_EQ(WordAt(part, 16), 7936);
    }
}

TEST_F(WareHouseTest, OpeningGivesTheStoredValueAndTracksTheItems) {
    std::vector<uint8_t> image = ImageOf(MakeBlock({{1, 4, SWORD, 5, 6}}, 700));
    // The opening hands moneyCheck back as its result, 1234 here. Both check words are set to
    // something other than 0 so that the zeros read from the sent image below show they were
    // cleared on the way out.
    HeaderOf(image)->moneyCheck = 1234;
    HeaderOf(image)->goldCheck = 99;
    WriteWareHouseFile(image);
    EXPECT_EQ(rsLoadWareHouseData(player.get()), 1234);
    // The item lies on page 1, slot 4, so its entry is 81 + 4 = 85 places after the carried items.
    const rsITEM_KEY& entry = player->ItemTrack[PLAYER_TRACKED_ITEMS + 81 + 4];
    EXPECT_EQ(entry.key1, 5);
    // Two copies of the money are kept: what the warehouse holds now and what was sent to the
    // client. They start out equal.
    EXPECT_EQ(player->StoreState.nWareHouseMoney, 700);
    EXPECT_EQ(player->StoreState.nSentWareHouseMoney, 700);
    char backup[RECORD_PATH_SIZE];
    ASSERT_EQ(GetWareHouseBackupPath("acct1", backup), 1);
    EXPECT_EQ(ReadFile(backup), file()) << "the first opening backs the file up";
    const auto parts = PartsSent();
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(WordAt(parts[0], 56 + 16), 0) << "offsets 16 and 20 go out zeroed";
    EXPECT_EQ(WordAt(parts[0], 56 + 20), 0);
}

TEST_F(WareHouseTest, AWrongChecksumOrACopiedItemStopsTheOpening) {
    std::vector<uint8_t> bad = ImageOf(MakeBlock({{0, 0, SWORD, 5, 6}}));
    // One more than the true sum is enough to fail. The opening then sends nothing, sets bit 0 of
    // dwDataError and leaves bWareHouseChecked at 0, so the next opening runs the checks again.
    HeaderOf(bad)->dwChkSum += 1;
    WriteWareHouseFile(bad);
    EXPECT_EQ(rsLoadWareHouseData(player.get()), 0);
    EXPECT_TRUE(SentMessages().empty());
    EXPECT_EQ(player->dwDataError & 1, 1);
    EXPECT_EQ(player->StoreState.bWareHouseChecked, 0);

    // The error mark from the first half is cleared, and a file with a correct sum replaces the
    // bad one, so that the copied item is the one reason left to stop the opening.
    player->dwDataError = 0;
    WriteWareHouseFile(ImageOf(MakeBlock({{0, 0, SWORD, 5, 6}})));
    Track(player.get(), 9, SWORD, 5, 6); // also carried: a copy
    EXPECT_EQ(rsLoadWareHouseData(player.get()), 0);
    EXPECT_TRUE(SentMessages().empty());
    EXPECT_EQ(CountRecordEvents(EVENT_ITEM_HELD_TWICE), 1);
    // A stopped opening must not leave the warehouse's items tracked, or the copy would count as
    // held by the player in both places.
    EXPECT_EQ(player->ItemTrack[PLAYER_TRACKED_ITEMS].code, 0);
    // The checks ran for this connection: the second opening sends it.
    rsLoadWareHouseData(player.get());
    EXPECT_EQ(PartsSent().size(), 1u);
}

TEST_F(WareHouseTest, AFileLongerThanAnImageOrWithAWrongSizeIsRefused) {
    std::vector<uint8_t> image = ImageOf(MakeBlock({}, 10));
    std::vector<uint8_t> wrongSize = image;
    // The header now states four bytes more than its image was made with. The other file starts
    // with a good image and is one byte over the largest size, so its length alone must get it
    // refused.
    HeaderOf(wrongSize)->head.size += 4;
    std::vector<uint8_t> tooLong(WAREHOUSE_IMAGE_SIZE + 1, 0);
    std::memcpy(tooLong.data(), image.data(), image.size());
    for (const auto& bytes : {wrongSize, tooLong}) {
        WriteWareHouseFile(bytes);
        EXPECT_EQ(rsLoadWareHouseData(player.get()), 0);
        EXPECT_TRUE(SentMessages().empty());
    }
}

TEST_F(WareHouseTest, AnOlderLayoutIsConvertedAndDropsItemsStampedAhead) {
    std::vector<uint8_t> old(WAREHOUSE_OLD_BLOCK_SIZE, 0);
    // Old pages are 100 slots wide, against 81 in the current layout, so the position is worked
    // out by hand: page 4, slot 80 is old slot 480.
    auto slot = [&](int page, int index) {
        return old.data() + (page * 100 + index) * WAREHOUSE_OLD_SLOT_SIZE;
    };
    struct Case {
        int page, index;
        int32_t stamp;
        // Slot 80 is the last one carried over from a page and slot 81 the first one lost,
        // whatever its stamp. The stamp 1800000000 must lie after the server's present time for
        // its case to hold.
        bool kept;
    } cases[] = {{0, 1, 1000, true}, {0, 2, 1800000000, false}, {4, 80, 5, true}, {4, 81, 5, false}};
    for (const Case& c : cases) {
        sITEM* item = reinterpret_cast<sITEM*>(slot(c.page, c.index));
        item->inUse = 1;
        item->info.code = SHIELD;
        item->info.serial = c.index;
        std::memcpy(slot(c.page, c.index) + WAREHOUSE_OLD_TIME_OFFSET, &c.stamp, 4);
    }
    // Money is stored with WAREHOUSE_MONEY_OFFSET added, so a stored 300 is 300 plus that offset,
    // and GetWareHouseMoney takes it off again. In this layout the word sits 16 bytes before the
    // block's end.
    const int32_t money = 300 + WAREHOUSE_MONEY_OFFSET;
    std::memcpy(old.data() + WAREHOUSE_OLD_BLOCK_SIZE - 16, &money, 4);
    std::vector<uint8_t> image(WAREHOUSE_OLD_IMAGE_SIZE, 0);
    // The packed stream goes in at offset 48, yet the stated size is the packed length plus 288.
    // The buffer is cut to that size before it is written, since a file whose header states
    // another size is refused.
    const int packed = EncodeRLE(old.data(), image.data() + 48, WAREHOUSE_OLD_BLOCK_SIZE);
    HeaderOf(image)->packedLength = packed;
    HeaderOf(image)->head.size = packed + 288;
    HeaderOf(image)->head.code = MSG_WAREHOUSE_DATA;
    // The version selects the layout to read: 4 here, with old slot sizes and several pages, and 2
    // in the one-page test below.
    HeaderOf(image)->version = 4;
    image.resize(static_cast<size_t>(packed + 288));
    WriteWareHouseFile(image);
    rsLoadWareHouseData(player.get());
    ASSERT_FALSE(PartsSent().empty());
    // The conversion's result is read from the block the server keeps for the player, already in
    // the current layout, so the usual slot and money functions work on it.
    uint8_t* block = static_cast<uint8_t*>(player->pWareHouseBlock);
    for (const Case& c : cases)
        EXPECT_EQ(GetWareHouseSlot(block, c.page, c.index)->inUse != 0, c.kept) << c.page << "/" << c.index;
    EXPECT_EQ(GetWareHouseMoney(block), 300);
}

TEST_F(WareHouseTest, AnOlderLayoutLongerThanACurrentImageStillLoads) {
    // Nearly full old pages pack beyond the current image's limit, yet within the old one.
    std::vector<uint8_t> old(WAREHOUSE_OLD_BLOCK_SIZE, 0);
    const int32_t stamp = 1000;
    // Slots 0 to 96 of each page are filled, more than the 81 that are carried over, so the file
    // grows without adding items to the result. The fill also makes inUse nonzero, and the stamp
    // is then set to a time long past.
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int index = 0; index < 97; ++index) {
            uint8_t* slot = old.data() + (page * 100 + index) * WAREHOUSE_OLD_SLOT_SIZE;
            std::memset(slot, 0x11, WAREHOUSE_OLD_SLOT_SIZE);
            std::memcpy(slot + WAREHOUSE_OLD_TIME_OFFSET, &stamp, 4);
        }
    std::vector<uint8_t> image(WAREHOUSE_OLD_IMAGE_SIZE, 0);
    // The limit is passed in because this stream is meant to outgrow a current image; it may use
    // the old image's size less the 288 bytes of overhead.
    const int packed = EncodeRLELimit(old.data(), image.data() + 48, WAREHOUSE_OLD_BLOCK_SIZE,
                                      WAREHOUSE_OLD_IMAGE_SIZE - 288);
    HeaderOf(image)->packedLength = packed;
    HeaderOf(image)->head.size = packed + 288;
    HeaderOf(image)->head.code = MSG_WAREHOUSE_DATA;
    HeaderOf(image)->version = 4;
    image.resize(static_cast<size_t>(packed + 288));
    // Guards the test's own data: if the image fitted the current limit, loading it would prove
    // nothing about the larger old one.
    ASSERT_GT(image.size(), static_cast<size_t>(WAREHOUSE_IMAGE_SIZE));
    WriteWareHouseFile(image);
    rsLoadWareHouseData(player.get());
    ASSERT_FALSE(PartsSent().empty());
    uint8_t* block = static_cast<uint8_t*>(player->pWareHouseBlock);
    for (int page : {0, 4}) {
        EXPECT_NE(GetWareHouseSlot(block, page, 0)->inUse, 0) << page;
        EXPECT_NE(GetWareHouseSlot(block, page, 80)->inUse, 0) << page;
        EXPECT_EQ(GetWareHouseSlot(block, page, 81)->inUse, 0) << page;
    }
}

TEST_F(WareHouseTest, AOnePageLayoutOfAnOldVersionComesWithItsSpecialisationsConverted) {
    // A single page of 100 slots and the tail, from before specialisations were renumbered.
    std::vector<uint8_t> old(WAREHOUSE_ONE_PAGE_BLOCK_SIZE, 0);
    const uint32_t scroll = 0x06010500;
    // Specialisation 0x80 becomes 0x40 and 0x80000000 becomes 0x40000000. A value that is not in
    // the table, such as 0x84, passes unchanged. An item stamped ahead is kept here with its old
    // value, whereas the layout of version 4 drops it.
    struct Case {
        int index;
        uint32_t code, specialization, created, expected;
    } cases[] = {{0, SHIELD, 0x80, 1000, 0x40},
                 {1, SHIELD, 0x80000000u, 1000, 0x40000000},
                 {2, SHIELD, 0x80, 1800000000, 0x80}, // stamped after now: left alone
                 {3, SHIELD, 0x84, 1000, 0x84},       // two groups set: not a table value
                 {4, scroll, 0, 1000, 0},             // not converted: the scroll is re-stamped
                 {81, SHIELD, 0x80, 1000, 0}};        // beyond the window: not carried
    for (const Case& c : cases) {
        // This layout already uses the current slot size, unlike the version 4 one, so slots are
        // stepped by WAREHOUSE_SLOT_SIZE.
        sITEM* item = reinterpret_cast<sITEM*>(old.data() + c.index * WAREHOUSE_SLOT_SIZE);
        item->inUse = 1;
        item->info.code = c.code;
        item->info.serial = 7;
        item->info.createdTime = c.created;
        // The specialisation is reached by its offset, 244 bytes into the item's info, and copied
        // bytewise; it is read back the same way below.
        std::memcpy(reinterpret_cast<uint8_t*>(&item->info) + 244, &c.specialization, 4);
    }
    RecordSettings.scrollRestamp = 1;
    std::vector<uint8_t> image(WAREHOUSE_IMAGE_SIZE, 0);
    const int packed = EncodeRLE(old.data(), image.data() + 48, WAREHOUSE_ONE_PAGE_BLOCK_SIZE);
    HeaderOf(image)->packedLength = packed;
    HeaderOf(image)->head.size = packed + 288;
    HeaderOf(image)->head.code = MSG_WAREHOUSE_DATA;
    HeaderOf(image)->version = 2;
    image.resize(static_cast<size_t>(packed + 288));
    WriteWareHouseFile(image);
    rsLoadWareHouseData(player.get());
    ASSERT_FALSE(PartsSent().empty());
    // The header's sum was left at 0 although the block holds items, so this shows that a
    // converted file is not marked as damaged for it.
    EXPECT_EQ(player->dwDataError & 1, 0u);
    uint8_t* block = static_cast<uint8_t*>(player->pWareHouseBlock);
    for (const Case& c : cases) {
        // The single old page lands on page 1 of the new block, at the same slot numbers, and page
        // 0 stays empty.
        EXPECT_EQ(GetWareHouseSlot(block, 0, c.index)->inUse, 0) << c.index;
        const sITEM& item = *GetWareHouseSlot(block, 1, c.index);
        EXPECT_EQ(item.inUse != 0, c.index < 81) << c.index;
        if (c.index >= 81) continue;
        uint32_t specialization;
        std::memcpy(&specialization, reinterpret_cast<const uint8_t*>(&item.info) + 244, 4);
        EXPECT_EQ(specialization, c.expected) << c.index;
    }
    // Re-stamping leaves two copies inside the item, at offsets 212 and 216: the info's first word
    // and its checksum. They must agree with the item's present values.
    const sITEMINFO& restamped = GetWareHouseSlot(block, 1, 4)->info;
    int32_t copies[2];
    std::memcpy(copies, reinterpret_cast<const uint8_t*>(&restamped) + 212, sizeof copies);
    EXPECT_EQ(copies[0], *reinterpret_cast<const int32_t*>(&restamped));
    EXPECT_EQ(copies[1], restamped.checksum);
}

TEST_F(WareHouseTest, ReservedNamesKeepTheirFilesUnderAMarkedName) {
    // Windows takes com5 and con as device names even with an extension, so a plain con.dat would
    // not open an ordinary file. The marker bytes in front of the id make it a normal name.
    for (const char* id : {"com5", "con"}) {
        char path[RECORD_PATH_SIZE], backup[RECORD_PATH_SIZE];
        ASSERT_EQ(GetWareHousePath(id, path), 1);
        ASSERT_EQ(GetWareHouseBackupPath(id, backup), 1);
        const std::string marked = std::string("\xEF\xBC\x83") + id + ".dat";
        EXPECT_NE(std::string(path).find("DataServer\\warehouse\\"), std::string::npos);
        EXPECT_EQ(std::string(path).substr(std::string(path).size() - marked.size()), marked);
        EXPECT_NE(std::string(backup).find("warehouse_backup"), std::string::npos);
        // The backup takes the account from the player, not from an argument, so his id must be
        // the one whose file was just written.
        std::strcpy(player->szID, id);
        const std::vector<uint8_t> image = ImageOf(MakeBlock({}, 5));
        // No length is passed: it has to come from the image's own header, and the size of the
        // file read back confirms it.
        ASSERT_EQ(rsWriteWareHouseFile(id, image.data()), 1);
        EXPECT_EQ(ReadFile(path).size(), image.size());
        EXPECT_EQ(rsBackupWareHouseFile(player.get()), 1);
        EXPECT_EQ(ReadFile(backup), ReadFile(path));
    }
}

TEST_F(WareHouseTest, AReturnThatChecksOutIsWritten) {
    WriteWareHouseFile(ImageOf(MakeBlock({{0, 0, SWORD, 5, 6}}, 100)));
    player->nMoney = 1000;
    Track(player.get(), 3, SHIELD, 7, 8); // carried, put into the warehouse
    rsLoadWareHouseData(player.get());
    // The return leaves 600 in the warehouse and states 400 in the bag, 1000 together, within the
    // 1100 the player had. The shield is accepted because it was tracked as carried.
    const std::vector<uint8_t> back = ImageOf(MakeBlock({{0, 0, SWORD, 5, 6}, {3, 10, SHIELD, 7, 8}}, 600));
    Return(player.get(), back, 400);
    EXPECT_EQ(file(), std::string(back.begin(), back.end()));
    EXPECT_EQ(player->StoreState.nWareHouseMoney, 600);
    // The shield's entry has moved with it: page 3, slot 10 is 3 * 81 + 10 = 253 places into the
    // warehouse's part of the table.
    EXPECT_EQ(player->ItemTrack[PLAYER_TRACKED_ITEMS + 3 * 81 + 10].key1, 7);
    EXPECT_EQ(player->pTransWareHouseSend, nullptr) << "the closed warehouse is released";
}

// The client returns the warehouse with its check word over the sum and the block's gold word at
// +16: a warehouse that comes back as it went (same packed length, version, sum and money) is not
// written. One whose items moved (same packed length and money, another sum) is written (mend: the
// packed length alone took it as unchanged), and so is one whose check word names other money.
TEST_F(WareHouseTest, OnlyAnUnchangedReturnIsLeftUnwritten) {
    const std::vector<uint8_t> image = ImageOf(MakeBlock({{0, 0, SWORD, 5, 6}}, 100));
    const std::vector<uint8_t> moved = ImageOf(MakeBlock({{0, 2, SWORD, 5, 6}}, 100));
    ASSERT_EQ(WordAt(moved, 44), WordAt(image, 44)) << "the fixture needs two blocks of one packed length";
    // Takes its image by value, so the stored one stays as it is for the other cases. Each check
    // word joins the block's sum to an amount; the money goes in as stored, offset included, and
    // the gold is the 400 that Return states.
    auto checked = [](std::vector<uint8_t> back, int32_t goldWord) {
        sWAREHOUSE_HEADER* h = HeaderOf(back);
        h->moneyCheck =
            static_cast<int32_t>(MakeWarehouseCheck(static_cast<uint32_t>(h->dwChkSum), goldWord));
        h->goldCheck = static_cast<int32_t>(MakeWarehouseCheck(static_cast<uint32_t>(h->dwChkSum), 400));
        return back;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> back;
        bool written;
    } cases[] = {
        {"as it went", checked(image, 100 + WAREHOUSE_MONEY_OFFSET), false},
        {"an item moved to another slot", checked(moved, 100 + WAREHOUSE_MONEY_OFFSET), true},
        {"a check word over other money", checked(image, 90 + WAREHOUSE_MONEY_OFFSET), true},
        {"the stored money itself at +16",
         [&] {
             std::vector<uint8_t> b = image;
             HeaderOf(b)->moneyCheck = 100 + WAREHOUSE_MONEY_OFFSET;
             return b;
         }(),
         true},
    };
    char path[RECORD_PATH_SIZE];
    ASSERT_EQ(GetWareHousePath("acct1", path), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWareHouseFile(image);
        rsLoadWareHouseData(player.get());
        // The file is removed once the warehouse is open, so whether it exists after the return
        // tells whether it was written. Comparing contents could not show that for an identical
        // image.
        ASSERT_EQ(std::remove(game.dir().file(Slashes(path)).c_str()), 0);
        // Events add up over the cases, so each one compares with the count before its own return.
        const int before = CountRecordEvents(EVENT_WAREHOUSE_UNCHANGED);
        Return(player.get(), c.back, 400);
        EXPECT_EQ(Exists(path), c.written);
        EXPECT_EQ(CountRecordEvents(EVENT_WAREHOUSE_UNCHANGED) - before, c.written ? 0 : 1);
    }
}

TEST_F(WareHouseTest, HostileReturnsLeaveTheOldFileWhole) {
    const std::vector<uint8_t> stored = ImageOf(MakeBlock({{0, 0, SWORD, 5, 6}}, 100));
    const std::vector<uint8_t> untracked =
        ImageOf(MakeBlock({{0, 0, SWORD, 5, 6}, {0, 1, SHIELD, 70, 80}}, 100));
    // Both slots hold the same code and key, so each passes as a tracked item by itself; the pair
    // is what must be refused.
    const std::vector<uint8_t> twice = ImageOf(MakeBlock({{0, 0, SWORD, 5, 6}, {2, 0, SWORD, 5, 6}}, 100));
    // 5100 in the warehouse is more than the 1000 carried and the 100 stored together could
    // supply.
    const std::vector<uint8_t> rich = ImageOf(MakeBlock({{0, 0, SWORD, 5, 6}}, 100 + 5000));
    std::vector<uint8_t> negativeBlock = MakeBlock({{0, 0, SWORD, 5, 6}});
    // Taking the offset off this word gives -50, so the block states negative money although the
    // stored number itself need not be negative.
    const int32_t belowOffset = WAREHOUSE_MONEY_OFFSET - 50;
    std::memcpy(negativeBlock.data() + WAREHOUSE_TAIL_OFFSET, &belowOffset, 4);
    const std::vector<uint8_t> negativeMoney = ImageOf(negativeBlock);
    // The same item with the money word cleared, as for a warehouse never given money.
    const std::vector<uint8_t> moneyWordCleared = ImageOf(MakeBlock({{0, 1, SWORD, 5, 6}}));
    std::vector<uint8_t> wrongSum = ImageOf(MakeBlock({{1, 1, SWORD, 5, 6}}, 100));
    HeaderOf(wrongSum)->dwChkSum ^= 0x10;
    struct Case {
        const char* what;
        std::vector<sWAREHOUSE_PART> parts;
    };
    auto beyond = ReturnedParts(untracked);
    // The largest image goes in 50 parts, so index 60 would be copied past the end of the
    // receiving buffer.
    beyond[0].index = 60;
    auto bigger = ReturnedParts(untracked);
    // One byte more than a part may carry.
    bigger[0].length = 7937;
    Case cases[] = {
        {"an untracked item", ReturnedParts(untracked)},
        {"one item in two slots", ReturnedParts(twice)},
        {"money above what the player had", ReturnedParts(rich)},
        {"negative money", ReturnedParts(negativeMoney)},
        {"no money word while the warehouse holds money", ReturnedParts(moneyWordCleared)},
        {"a wrong checksum", ReturnedParts(wrongSum)},
        {"a part beyond the buffer", beyond},
        {"a part longer than a part", bigger},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // File, money and opening are set up afresh for each case, so a refusal cannot come from
        // what the case before left behind.
        WriteWareHouseFile(stored);
        player->nMoney = 1000;
        rsLoadWareHouseData(player.get());
        for (const sWAREHOUSE_PART& part : c.parts)
            rsRecvWareHouse(player.get(), &part, part.head.size);
        EXPECT_EQ(file(), std::string(stored.begin(), stored.end()));
        EXPECT_EQ(player->StoreState.nWareHouseMoney, 100);
    }
    // Parts out of order: the transfer starts again; nothing is copied.
    {
        WriteWareHouseFile(stored);
        rsLoadWareHouseData(player.get());
        // These bytes are no valid image, and need not be: the transfer is broken off before
        // anything would be unpacked.
        const std::vector<uint8_t> big(20000, 1);
        auto parts = ReturnedParts(big);
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(rsRecvWareHouse(player.get(), &parts[0], parts[0].head.size), 0);
        // Part 2 arrives where part 1 is due. The buffer begun by part 0 is released and the part
        // counter goes back to 0.
        EXPECT_EQ(rsRecvWareHouse(player.get(), &parts[2], parts[2].head.size), 0);
        EXPECT_EQ(player->StoreState.pWareHouseRecv, nullptr);
        EXPECT_EQ(player->StoreState.nWareHouseParts, 0);
        // A message shorter than the length it states.
        EXPECT_EQ(rsRecvWareHouse(player.get(), &parts[0], 56 + 100), 0);
        EXPECT_EQ(player->StoreState.pWareHouseRecv, nullptr);
        EXPECT_EQ(file(), std::string(stored.begin(), stored.end()));
    }
}

TEST_F(WareHouseTest, AReturnNeverSentIsNotWritten) {
    const std::vector<uint8_t> stored = ImageOf(MakeBlock({}, 100));
    WriteWareHouseFile(stored);
    // No opening came first. The image itself is sound and asks for less money than is stored, so
    // what stops it is that this player was not sent a warehouse.
    Return(player.get(), ImageOf(MakeBlock({}, 50)));
    EXPECT_EQ(file(), std::string(stored.begin(), stored.end()));
}

TEST_F(WareHouseTest, TwoPlayersWithOpenWareHousesKeepTheirOwn) {
    std::unique_ptr<rsPLAYINFO, RecordFreeDeleter> other(
        static_cast<rsPLAYINFO*>(std::calloc(1, sizeof(rsPLAYINFO))));
    std::strcpy(other->szID, "acct2");
    other->lpsmSock = FakeConnection();
    other->nMoney = player->nMoney = 1000;
    // A player in the game has his cached record: what he takes out of his warehouse joins it.
    std::vector<uint8_t> cached(RECORD_CACHE_LIMIT, 0);
    // The cached record ends where its items would begin, so it starts out holding none.
    reinterpret_cast<sCHAR_RECORD*>(cached.data())->size = CHAR_RECORD_ITEMS_OFFSET;
    other->lpRecordDataBuff = cached.data();
    const std::vector<uint8_t> mine = ImageOf(MakeBlock({{0, 0, SWORD, 5, 6}}, 100));
    const std::vector<uint8_t> theirs =
        ImageOf(MakeBlock({{0, 0, SHIELD, 8, 9}, {0, 1, SHIELD, 10, 11}}, 300));
    WriteWareHouseFile(mine, "acct1");
    WriteWareHouseFile(theirs, "acct2");
    rsLoadWareHouseData(player.get());
    rsLoadWareHouseData(other.get());
    EXPECT_NE(player->pTransWareHouseSend, other->pTransWareHouseSend);
    // Each gives back its own, changed: each file gets its own.
    const std::vector<uint8_t> myBack = ImageOf(MakeBlock({{0, 0, SWORD, 5, 6}}, 150));
    // Only the second player's return drops an item, the shield 8/9, while the first adds 50 to
    // his money. A buffer shared between the two would put one image into both files.
    const std::vector<uint8_t> theirBack = ImageOf(MakeBlock({{0, 1, SHIELD, 10, 11}}, 300));
    Return(player.get(), myBack);
    Return(other.get(), theirBack);
    EXPECT_EQ(WareHouseFile("acct1"), std::string(myBack.begin(), myBack.end()));
    EXPECT_EQ(WareHouseFile("acct2"), std::string(theirBack.begin(), theirBack.end()));
    rsFreeWareHouse(other.get());
    // The vector owns this memory and is destroyed before the player, being declared after him, so
    // the pointer is taken out while both still exist.
    other->lpRecordDataBuff = nullptr;
}

TEST_F(WareHouseTest, PackingZeroesFreeSlotsAndCanVerify) {
    std::vector<uint8_t> block = MakeBlock({{0, 0, SWORD, 5, 6}});
    GetWareHouseSlot(block.data(), 0, 1)->x = 77; // a free slot with leftovers
    std::vector<uint8_t> image(WAREHOUSE_IMAGE_SIZE, 0);
    HeaderOf(image)->moneyCheck = 55;
    // Passing 1 asks for the block to be checked against the sum already in the image. The header
    // here has none yet, so it fails; after packing with 0 has stored the sum, the same call
    // succeeds.
    EXPECT_EQ(rsPackWareHouse(block.data(), image.data(), 1), 0) << "the image's checksum differs";
    ASSERT_EQ(rsPackWareHouse(block.data(), image.data(), 0), 1);
    // Packing clears the leftovers in the caller's block as well as in the image, which is why the
    // unpacked copy can equal the block byte for byte.
    EXPECT_EQ(GetWareHouseSlot(block.data(), 0, 1)->x, 0);
    EXPECT_EQ(HeaderOf(image)->moneyCheck, 55) << "kept";
    EXPECT_EQ(HeaderOf(image)->head.size, HeaderOf(image)->packedLength + 288);
    EXPECT_EQ(rsPackWareHouse(block.data(), image.data(), 1), 1);
    std::vector<uint8_t> back(WAREHOUSE_BLOCK_SIZE);
    ASSERT_EQ(rsUnpackWareHouse(image.data(), HeaderOf(image)->head.size, back.data()), 1);
    EXPECT_EQ(back, block);
    ScopedValue<int> stopped{bServerStopped, 1};
    // With bServerStopped set, packing gives 0 even for the block that was packed a moment ago.
    EXPECT_EQ(rsPackWareHouse(block.data(), image.data(), 0), 0);
}

} // namespace

// The warehouse as a client opens and returns it, and the saves after it: the bag and the
// warehouse hold what they held between them, whatever moves, and nothing moves that is not there.
namespace holdings_test {
namespace {

class WareHouseIntakeTest : public HoldingsTest {};

// Every case starts with 4200 in the bag and 2500 in the warehouse and must end with the same 6700
// between them, however the client's returns and saves disagree. The axe and the ring must
// likewise each end up in one place.
TEST_F(WareHouseIntakeTest, MovesBetweenBagAndWareHouseKeepEveryCoinAndItem) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const sITEMINFO axe = Info(AXE, 11, 12), ring = Info(RING, 21, 22), foreign = Info(RING, 77, 78);
    struct Case {
        const char* what;
        // The play after the warehouse was opened: the client's returns and its save.
        std::function<void(Player&)> play;
        Holding record, wareHouse; // after the player left
    } cases[] = {
        {"closed unchanged",
         [&](Player& pl) {
             EXPECT_EQ(Save(pl, {nullptr, 4200, {axe}}), 1);
         },
         {4200, {KeyOf(axe)}},
         {2500, {KeyOf(ring)}}},
        {"100 put in",
         [&](Player& pl) {
             ReturnWareHouse(pl, {2600, {ring}}, 4100);
             EXPECT_EQ(Save(pl, {nullptr, 4100, {axe}}), 1);
         },
         {4100, {KeyOf(axe)}},
         {2600, {KeyOf(ring)}}},
        {"the same 4200 put in three times",
         [&](Player& pl) {
             // 6700 is 2500 plus the 4200 from the bag, and is accepted. The next two returns add
             // the same 4200 again, to 10900 and 15100, but the bag is empty by then and the file
             // stays at 6700. Each return needs an opening before it.
             ReturnWareHouse(pl, {6700, {ring}}, 0);
             OpenWareHouse(pl);
             ReturnWareHouse(pl, {10900, {ring}}, 0);
             OpenWareHouse(pl);
             ReturnWareHouse(pl, {15100, {ring}}, 0);
             EXPECT_EQ(WareHouseOn(pl.info->szID).gold, 6700);
             // The client still shows the gold it put in: its save cannot keep it.
             EXPECT_EQ(Save(pl, {nullptr, 4200, {axe}}), 1);
         },
         {0, {KeyOf(axe)}},
         {6700, {KeyOf(ring)}}},
        {"more taken out than it holds",
         [&](Player& pl) {
             // -500 and 7200 still add up to 6700, so the total alone would not catch this; the
             // negative amount must. The save that follows succeeds but does not bring the 7200
             // into the record.
             ReturnWareHouse(pl, {-500, {ring}}, 7200);
             EXPECT_EQ(Save(pl, {nullptr, 7200, {axe}}), 1);
         },
         {4200, {KeyOf(axe)}},
         {2500, {KeyOf(ring)}}},
        {"500 taken out",
         [&](Player& pl) {
             ReturnWareHouse(pl, {2000, {ring}}, 4700);
             EXPECT_EQ(Save(pl, {nullptr, 4700, {axe}}), 1);
         },
         {4700, {KeyOf(axe)}},
         {2000, {KeyOf(ring)}}},
        // A save the client made before it let go of the axe: the axe is dropped when it loads.
        {"the axe put in and still saved",
         [&](Player& pl) {
             ReturnWareHouse(pl, {2500, {ring, axe}}, 4200);
             EXPECT_EQ(Save(pl, {nullptr, 4200, {axe}}), 1);
         },
         {4200, {}},
         {2500, {KeyOf(ring), KeyOf(axe)}}},
        {"the ring taken out",
         [&](Player& pl) {
             // The return comes before the save: once the warehouse has let go of the ring, the
             // ring is the player's and the save may list it.
             ReturnWareHouse(pl, {2500, {}}, 4200);
             EXPECT_EQ(Save(pl, {nullptr, 4200, {axe, ring}}), 1);
         },
         {4200, {KeyOf(axe), KeyOf(ring)}},
         {2500, {}}},
        {"an item not the player's put in",
         [&](Player& pl) {
             // The whole return is refused, not just the foreign ring, and the warehouse keeps
             // what it held.
             ReturnWareHouse(pl, {2500, {ring, foreign}}, 4200);
             EXPECT_EQ(Save(pl, {nullptr, 4200, {axe}}), 1);
         },
         {4200, {KeyOf(axe)}},
         {2500, {KeyOf(ring)}}},
        // Its window closed and the client's save lost on the way: what the bag holds at logout
        // follows what the warehouse took.
        {"500 put in, the save not sent",
         [&](Player& pl) {
             // No save follows, so the 3700 expected in the record has to come from the server:
             // 4200 less the 500 the warehouse took.
             ReturnWareHouse(pl, {3000, {ring}}, 3700);
         },
         {3700, {KeyOf(axe)}},
         {3000, {KeyOf(ring)}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own account and character, so no file or record carries over to the
        // next.
        const std::string id = "acct" + std::to_string(++n), name = "Hero" + std::to_string(n);
        const WareHousePlan stored{2500, {ring}};
        ASSERT_NO_FATAL_FAILURE(MakeCharacter(id.c_str(), {name.c_str(), 4200, {axe}}, &stored));
        Player pl = Enter(id.c_str(), name.c_str());
        ASSERT_NE(pl.info, nullptr);
        // The server opens the warehouse of a player whose record it holds.
        EXPECT_EQ(Save(pl, {nullptr, 4200, {axe}}), 1);
        OpenWareHouse(pl);
        c.play(pl);
        // The holdings are read after the player has left, since logout still settles the record,
        // as the case without a save shows.
        Leave(pl);
        const Holding record = RecordOn(name.c_str()), wareHouse = WareHouseOn(id.c_str());
        EXPECT_EQ(record.gold, c.record.gold);
        EXPECT_EQ(record.items, c.record.items);
        EXPECT_EQ(wareHouse.gold, c.wareHouse.gold);
        EXPECT_EQ(wareHouse.items, c.wareHouse.items);
    }
}

} // namespace
} // namespace holdings_test
