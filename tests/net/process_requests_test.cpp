// The item-processing windows' requests: each goes whole, with its size and code written into
// the caller's record, on the Data link only.
#include "items/item_process_record.h"
#include "net/links_fixture.h"
#include "net/quest_requests.h"
#include "messages/process_requests.h"
#include "net/server_links.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace net_test {
namespace {

struct SenderCase {
    const char* what;
    // The senders take different parameter types, so the table holds them through void*; the three
    // wrappers below restore the sITEM_PROCESS_RECORD type before calling.
    int (*send)(void* record);
    uint32_t code;
    // Bytes expected on the wire, which may be fewer than the buffer the test hands over.
    int size;
};

int ProcessRecord(void* record) {
    return SendItemProcessRequest(static_cast<sITEM_PROCESS_RECORD*>(record));
}
int CraftOpenRecord(void* record) {
    return SendCraftOpenRequest(static_cast<sITEM_PROCESS_RECORD*>(record));
}
int CraftRecord(void* record) {
    return SendCraftRequest(static_cast<sITEM_PROCESS_RECORD*>(record));
}

class ProcessRequestsTest : public LinksTest {};

TEST_F(ProcessRequestsTest, EachWindowRecordGoesWholeWithItsSizeAndCode) {
    const SenderCase cases[] = {
        {"aging", ProcessRecord, MSG_ITEM_PROCESS, ITEM_PROCESS_RECORD_SIZE},
        {"mixing", CraftOpenRecord, MSG_CRAFT_OPEN, ITEM_PROCESS_RECORD_SIZE},
        {"alchemy", CraftRecord, MSG_CRAFT_REQUEST, ITEM_PROCESS_RECORD_SIZE},
        {"manufacture", SendManufactureRequest, MSG_MANUFACTURE_REQUEST, MANUFACTURE_REQUEST_SIZE},
        {"item reset", SendItemResetRequest, MSG_ITEM_RESET_REQUEST, ITEM_RESET_REQUEST_SIZE},
        {"smelting", SendSmeltingRequest, MSG_SMELTING_REQUEST, SMELTING_REQUEST_SIZE},
    };
    for (const SenderCase& c : cases) {
        // The buffer has the same length for each case, so c.size must not exceed
        // ITEM_PROCESS_RECORD_SIZE, or the marker at c.size - 1 would land past its end.
        std::vector<uint8_t> record(ITEM_PROCESS_RECORD_SIZE, 0);
        // The markers sit on the first byte after the 8-byte header and on the last byte of the
        // request, so a shifted or shortened body loses one of them.
        record[8] = 0x2A;
        record[c.size - 1] = 0x5C;
        EXPECT_EQ(c.send(record.data()), 0) << c.what << ": no Data link";
        int32_t header[2];
        std::memcpy(header, record.data(), sizeof header);
        EXPECT_EQ(header[0], c.size) << c.what << ": the header is written before the link is tried";
        EXPECT_EQ(static_cast<uint32_t>(header[1]), c.code) << c.what;
        EXPECT_EQ(c.send(nullptr), 0) << c.what;
    }
    // The first loop has to run before this call: it expects 0 from each sender because there is
    // no Data link yet.
    ASSERT_NE(ConnectServerLinks(), nullptr);
    for (const SenderCase& c : cases) {
        std::vector<uint8_t> record(ITEM_PROCESS_RECORD_SIZE, 0);
        record[8] = 0x2A;
        record[c.size - 1] = 0x5C;
        EXPECT_EQ(c.send(record.data()), 1) << c.what;
        int32_t header[2];
        std::memcpy(header, record.data(), sizeof header);
        EXPECT_EQ(header[0], c.size) << c.what << ": the record keeps its header";
        EXPECT_EQ(static_cast<uint32_t>(header[1]), c.code) << c.what;
        ASSERT_TRUE(PeerTook(c.code)) << c.what;
        const PeerMessage sent = LastTaken(c.code);
        // An exact match shows that the rest of a longer buffer stays behind, and it keeps the two
        // marker reads below within the received bytes.
        ASSERT_EQ(sent.bytes.size(), static_cast<size_t>(c.size)) << c.what;
        EXPECT_EQ(sent.bytes[8], 0x2A) << c.what;
        EXPECT_EQ(sent.bytes[c.size - 1], 0x5C) << c.what;
    }
}

} // namespace
} // namespace net_test
