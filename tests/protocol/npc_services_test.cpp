#include "protocol/npc_services.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

Bytes ServiceWords(std::initializer_list<int32_t> words) {
    Bytes b(words.size() * 4);
    std::memcpy(b.data(), words.begin(), b.size());
    return b;
}

// The class master's message carries its offer at +12 (the client reads the first 16 bytes); the
// payment its amount at +8 and its kind at +12.
TEST(NpcServicesLayoutTest, TheClassMasterAndThePaymentPlaceTheirWords) {
    EXPECT_EQ(BytesOf(MakeClassMaster(CLASS_MASTER_TRAINING)), ServiceWords({24, 0x48470045, 0, 0, 0, 0}));
    EXPECT_EQ(BytesOf(MakeClassMaster(3)), ServiceWords({24, 0x48470045, 0, 3, 0, 0}));
    EXPECT_EQ(BytesOf(MakeServicePayment(550, SERVICE_SKILL_FEE)),
              ServiceWords({24, 0x4847005E, 550, 1, 0, 0}));
    EXPECT_EQ(BytesOf(MakeServicePayment(1100, SERVICE_WARP_FEE)),
              ServiceWords({24, 0x4847005E, 1100, 2, 0, 0}));
}

// The event talk: the help kind at +8, the talk number at +12; the client reads the first 16 bytes.
TEST(NpcServicesLayoutTest, TheEventTalkPlacesItsHelpKindAndTalkNumber) {
    EXPECT_EQ(BytesOf(MakeNpcEventTalk(NPC_HELP_TOWER, NPC_TALK_NONE)),
              ServiceWords({24, 0x4847005D, 3, -1, 0, 0}));
    EXPECT_EQ(BytesOf(MakeNpcEventTalk(0, 12)), ServiceWords({24, 0x4847005D, 0, 12, 0, 0}));
    EXPECT_EQ(NPC_EVENT_TALK_READ_SIZE, 16);
}

} // namespace
