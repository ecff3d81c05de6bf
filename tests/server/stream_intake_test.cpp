/*
 * Builds unit-stream, position and chat messages byte by byte, feeds them to the server's intake
 * and checks what reaches the player record. Packed lays out a well-formed stream and With
 * overwrites one 32-bit word of it, so a refused case differs from a good one in a known place.
 * Most tests call the intake functions directly on a hand-made player, with the area table and
 * server tick replaced for the test. The last one sends the same streams over a connection to a
 * started server and watches its message counters.
 */
#include "engine/stage.h"
#include "protocol/world_messages.h"
#include "messages/chat_input.h"
#include "net/message_codes.h"
#include "net/message_reader.h"
#include "messages/request_senders.h"
#include "server/core/player_info.h"
#include "server/players/unit_streams.h"
#include "server/world/server_world.h"
#include "support/guards.h"
#include "support/scripted_client.h"
#include "units/unit_messages.h"

#include "server_fixture.h"

#include <cstring>
#include <functional>
#include <memory>

namespace server_test {
namespace {

using testing_support::ScriptedClient;

// The unit id shared by the players and the streams built here; a stream carrying SERIAL + 1
// therefore names somebody else.
constexpr int32_t SERIAL = 0x1234;

// A packed stream of the sender with n records ending at (x, y, z) and the sub-record codes given.
std::vector<BYTE> Packed(int records, std::vector<uint32_t> subs = {}, int x = 0, int y = 0, int z = 0,
                         int16_t field = -1) {
    // The message length follows from both counts, so a later change to a count alone makes the
    // header claim more than the bytes hold.
    const int size = UNIT_STREAM_HEADER_SIZE + records * UNIT_STREAM_RECORD_SIZE +
                     static_cast<int>(subs.size()) * UNIT_STREAM_SUB_SIZE;
    // Build puts the size at offset 0 and the code at 4, so the three values land at 8 (unit id),
    // 12 and 16 (record count). The With calls below rely on these offsets.
    std::vector<BYTE> m = ScriptedClient::Build(size, MSG_UNIT_STATE_PACKED, {SERIAL, 0, records});
    const int16_t fields[2] = {field, -1};
    std::memcpy(m.data() + 32, fields, sizeof fields);
    // The sub-record count is a single byte, so subs must hold at most 255 entries.
    m[43] = static_cast<BYTE>(subs.size());
    for (int r = 0; r < records; ++r) {
        // Each record gets the same position, 4 bytes into the record, so the stream ends at (x,
        // y, z) whatever the record count.
        const int32_t at[3] = {x, y, z};
        std::memcpy(m.data() + UNIT_STREAM_HEADER_SIZE + r * UNIT_STREAM_RECORD_SIZE + 4, at, sizeof at);
    }
    for (size_t i = 0; i < subs.size(); ++i) {
        const int at = UNIT_STREAM_HEADER_SIZE + records * UNIT_STREAM_RECORD_SIZE +
                       static_cast<int>(i) * UNIT_STREAM_SUB_SIZE;
        // Sub-records follow the last record, and each opens with its own size and then its code.
        const int32_t head[2] = {UNIT_STREAM_SUB_SIZE, static_cast<int32_t>(subs[i])};
        std::memcpy(m.data() + at, head, sizeof head);
    }
    return m;
}

// The message is taken by value, so the caller's copy stays as it was. The offset must leave four
// bytes inside the message, as nothing here checks it.
std::vector<BYTE> With(std::vector<BYTE> m, int offset, int32_t value) {
    std::memcpy(m.data() + offset, &value, 4);
    return m;
}

class StreamIntakeTest : public ::testing::Test {
  protected:
    StreamIntakeTest() {
        player = std::make_unique<rsPLAYINFO>();
        // Clears whatever the constructor set, since the tests count on nStreamSeq, bStanding and
        // dwLastStream starting at zero.
        std::memset(static_cast<void*>(player.get()), 0, sizeof(rsPLAYINFO));
        player->dwSerial = SERIAL;
        player->bInGame = 1;
        std::snprintf(player->szName, sizeof player->szName, "Speaker");
        // Distinct non-zero coordinates, so a refused message that still wrote a position would
        // show.
        player->x = 11;
        player->y = 22;
        player->z = 33;
        player->nField = 5;
        // The box reaches 1000 map units each way at 256 steps to the unit. Only area 5 gets a
        // stage, and the player stands in it.
        stage.minX = -1000 * 256;
        stage.maxX = 1000 * 256;
        stage.minZ = -1000 * 256;
        stage.maxZ = 1000 * 256;
        areas[5].stage = &stage;
    }
    int Take(const std::vector<BYTE>& m) {
        return TakeUnitStream(player.get(), MessageReader(m.data(), static_cast<int>(m.size())));
    }

    std::unique_ptr<rsPLAYINFO> player;
    smSTAGE stage;
    // The fields used here are below 8: the rest of the table is never read.
    std::unique_ptr<ServerArea[]> areas{new ServerArea[8]()};
    // Must be declared after areas: its initialiser reads that pointer, and members are destroyed
    // in reverse order, so this guard goes before the array is freed.
    testing_support::ScopedValue<ServerArea*> table{AreaTable, areas.get()};
    testing_support::ScopedValue<DWORD> tick{dwServerTick, 5000};
};

TEST_F(StreamIntakeTest, MalformedStreamsAreNotStored) {
    struct Case {
        const char* what;
        std::vector<BYTE> message;
    };
    const Case cases[] = {
        {"another unit id", With(Packed(2), 8, SERIAL + 1)},
        {"a record count beyond the message", With(Packed(2), 16, 3)},
        {"a negative record count", With(Packed(2), 16, -1)},
        {"a sub-record count beyond the message",
         [] {
             // Built with one sub-record and then marked as having two, so the count runs one past
             // the end of the message.
             std::vector<BYTE> m = Packed(2, {SUB_SPEED});
             m[43] = 2;
             return m;
         }()},
        {"a sub-record code the client does not know", Packed(1, {SUB_SPEED, 0x48478001})},
        {"an unknown field number", Packed(2, {}, 0, 0, 0, 30000)},
        {"a size word other than the message's", With(Packed(2), 0, 200)},
        {"a short single position", ScriptedClient::Build(UNIT_STATE_SIZE - 4, MSG_UNIT_STATE, {SERIAL})},
        {"a short three-record stream",
         ScriptedClient::Build(UNIT_STATE_C_SIZE - 1, MSG_UNIT_STATE_C, {SERIAL})},
        {"another code", ScriptedClient::Build(64, MSG_UNIT_INFO, {SERIAL})},
    };
    // The cases share one player without a reset, because a refused stream must leave the ring,
    // the standing flag and the stream time untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Take(c.message), 0);
        EXPECT_EQ(player->nStreamSeq, 0);
        EXPECT_EQ(player->bStanding, 0);
        EXPECT_EQ(player->dwLastStream, 0u);
    }
}

TEST_F(StreamIntakeTest, StreamsFillTheRingAndTheStandingStream) {
    const std::vector<BYTE> moving = Packed(3, {SUB_SPEED, SUB_KEEP_EFFECT}, 100 * 256, 7, 200 * 256);
    ASSERT_EQ(Take(moving), 1);
    EXPECT_EQ(player->nStreamSeq, 1);
    EXPECT_EQ(std::memcmp(player->StreamRing[0], moving.data(), moving.size()), 0);
    EXPECT_EQ(StoredStreamLength(player->StreamRing[0]), static_cast<int>(moving.size()));
    EXPECT_EQ(player->bStanding, 0);
    EXPECT_EQ(player->dwLastStream, 5000u);
    EXPECT_EQ(player->x, 100 * 256);
    EXPECT_EQ(player->z, 200 * 256);
    // A single record without sub-records goes to StandStream and leaves nStreamSeq alone, whereas
    // the three-record stream before it took a ring slot.
    const std::vector<BYTE> standing = Packed(1);
    ASSERT_EQ(Take(standing), 1);
    EXPECT_EQ(player->nStreamSeq, 1);
    EXPECT_EQ(player->bStanding, 1);
    EXPECT_EQ(std::memcmp(player->StandStream, standing.data(), standing.size()), 0);
    // The ring wraps after four.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Take(With(Packed(2), 12, 10 + i)), 1);
    // One moving stream plus these four makes 5. Marks 10, 11 and 12 went to slots 1 to 3, and 13
    // wrapped round to slot 0, replacing the first stream.
    EXPECT_EQ(player->nStreamSeq, 5);
    int32_t mark;
    std::memcpy(&mark, player->StreamRing[0] + 12, 4);
    EXPECT_EQ(mark, 13);
}

TEST_F(StreamIntakeTest, PositionsOffTheStageOrOutsideALoadedAreaAreNotTaken) {
    struct Case {
        const char* what;
        int field, x, z;
        bool taken;
    };
    // The limit is 1000 * 256 = 256000, so 1001 * 256 = 256256 is just outside. Field 6 is in the
    // table with a null stage, while 99 and -7 must be refused before they index its eight
    // entries.
    const Case cases[] = {
        {"on the stage", 5, 500 * 256, -500 * 256, true},
        {"off the stage", 5, 1001 * 256, 0, false},
        {"a field without a stage", 6, 0, 0, false},
        {"a field outside the table", 99, 0, 0, false},
        {"a negative field", -7, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->x = 11;
        player->y = 22;
        player->z = 33;
        player->nField = 5;
        const sPLAYER_POSITION m = MakePlayerPosition(c.field, c.x, 44, c.z, 100, 100);
        // The result is 1 even when the position is refused; the refusal shows in x, y, z and
        // nField, which change together or not at all.
        EXPECT_EQ(TakePlayerPosition(player.get(), MessageReader(&m, static_cast<int>(sizeof m))), 1);
        EXPECT_EQ(player->x, c.taken ? c.x : 11);
        EXPECT_EQ(player->y, c.taken ? 44 : 22);
        EXPECT_EQ(player->z, c.taken ? c.z : 33);
        EXPECT_EQ(player->nField, c.taken ? c.field : 5);
    }
    // A stream that ends off the stage is neither kept nor shown to the others.
    player->x = 11;
    // The stream leaves its field at -1, so the end point is judged on the player's own field 5.
    // Unlike a refused position, a refused stream returns 0.
    EXPECT_EQ(Take(Packed(2, {}, 5000 * 256, 0, 0)), 0);
    EXPECT_EQ(player->x, 11);
    EXPECT_EQ(player->nStreamSeq, 0);
}

// The stage's box is not its ground: beyond the edge of a field whose ground does not fill its box
// (a town's ground ending in a slant) no player stands, whatever the position or stream says.
TEST_F(StreamIntakeTest, APointTheFieldsGroundDoesNotCoverIsNotTaken) {
    // Ground from (-100, -100) to (100, 100) map units, in a box reaching 1000 each way.
    ASSERT_EQ(stage.Init(4, 2), 1);
    for (const auto& v : {std::pair{-100, -100}, {100, -100}, {100, 100}, {-100, 100}})
        stage.AddVertex(v.first * 256, 0, v.second * 256);
    // Two triangles sharing the diagonal from vertex 0 to vertex 2 cover the whole square.
    stage.AddFace(0, 1, 2, 0);
    stage.AddFace(0, 2, 3, 0);
    ASSERT_EQ(stage.BuildGrid(), 1);
    stage.ready = 1;
    // The box is set again after the geometry is built, so these values hold whatever the building
    // steps left there. It is ten times as wide as the ground, which lets a point pass the box
    // test and still be off the ground.
    stage.minX = stage.minZ = -1000 * 256;
    stage.maxX = stage.maxZ = 1000 * 256;
    struct Case {
        const char* what;
        int x, z;
        bool taken;
    };
    const Case cases[] = {
        {"on the ground", 50 * 256, -50 * 256, true},
        {"on its edge", 100 * 256, 0, true},
        {"beyond its edge, inside the box", 101 * 256, 0, false},
        {"in the box's far corner", 900 * 256, 900 * 256, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->x = 11;
        player->nField = 5;
        player->nStreamSeq = 0;
        const sPLAYER_POSITION m = MakePlayerPosition(5, c.x, 44, c.z, 100, 100);
        EXPECT_EQ(TakePlayerPosition(player.get(), MessageReader(&m, static_cast<int>(sizeof m))), 1);
        EXPECT_EQ(player->x, c.taken ? c.x : 11);
        // The position message may just have moved the player, so x is put back to let the
        // stream's effect be judged by itself.
        player->x = 11;
        EXPECT_EQ(Take(Packed(2, {}, c.x, 0, c.z, 5)), c.taken ? 1 : 0);
        EXPECT_EQ(player->x, c.taken ? c.x : 11);
        EXPECT_EQ(player->nStreamSeq, c.taken ? 1 : 0);
    }
}

TEST_F(StreamIntakeTest, ChatLinesMustEndInsideTheMessageAndShoutsCarryTheSpeakersName) {
    auto line = [](uint32_t code, const std::string& text, bool ended, int size = 0) {
        // The length is 8 bytes of header, the text and, for an ended line, one more byte. That
        // byte is not written here, so the terminator depends on Build leaving it zero.
        std::vector<BYTE> m =
            ScriptedClient::Build(size ? size : 8 + static_cast<int>(text.size()) + (ended ? 1 : 0), code);
        std::memcpy(m.data() + 8, text.data(), std::min(text.size(), m.size() - 8));
        return m;
    };
    struct Case {
        const char* what;
        std::vector<BYTE> message;
        int result;
        const char* chat;
        int shout;
    };
    // A name already in front of a shout is replaced by the speaker's, and a missing one is added.
    // The longest line accepted is 255 bytes plus its terminator. A null chat means only the
    // stored length is checked.
    const Case cases[] = {
        {"speech", line(MSG_CHAT, "hello there", true), 1, "hello there", 0},
        {"a shout under another name", line(MSG_CHAT_WHISPER_ALL, "Impostor: hello", true), 1,
         "Speaker: hello", 1},
        {"a shout without a name", line(MSG_CHAT_WHISPER_ALL, "hello", true), 1, "Speaker: hello", 1},
        {"a line not ended", line(MSG_CHAT, "hello", false), 0, "", 0},
        {"255 bytes", line(MSG_CHAT, std::string(255, 'a'), true), 1, nullptr, 0},
        {"256 bytes", line(MSG_CHAT, std::string(256, 'a'), true), 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before each case, so the empty string expected after a refusal shows that
        // nothing was stored.
        player->szChat[0] = 0;
        player->bShout = 0;
        EXPECT_EQ(TakeChat(player.get(), MessageReader(c.message.data(), static_cast<int>(c.message.size()))),
                  c.result);
        if (c.chat) {
            EXPECT_STREQ(player->szChat, c.chat);
        } else {
            EXPECT_EQ(std::strlen(player->szChat), 255u);
        }
        EXPECT_EQ(player->bShout, c.shout);
    }
}

// Through the server's own intake: a wrapped stream of the connection's character is kept, one
// naming another unit is dropped whole.
class StreamIntakeServerTest : public ServerTest {};

TEST_F(StreamIntakeServerTest, TheIntakeKeepsOnlyTheSendersOwnStream) {
    Start();
    Client joined = Join();
    // The welcome is read off the socket first, before the test sends anything of its own.
    ASSERT_EQ(ReadWelcome(joined.s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
    rsPLAYINFO* p = PlayerOf(joined);
    ASSERT_NE(p, nullptr);
    std::snprintf(p->szID, sizeof p->szID, "account1");
    std::snprintf(p->szName, sizeof p->szName, "Hero");
    p->bInGame = 1;
    p->dwSerial = SERIAL;
    ScriptedClient client(joined.s);
    // The foreign stream goes first: nStreamSeq must still be 0 after it and become 1 with the
    // player's own stream. In the other order the expected 0 would not hold.
    for (const auto& [message, kept] :
         {std::pair{With(Packed(2), 8, SERIAL + 1), false}, std::pair{Packed(2), true}}) {
        // The counters run on across messages, so each pass compares them with their values just
        // before sending. Pump waits for either to move, and the check after it tells which one
        // did.
        const int dropped = nDroppedClientMessages, handled = nHandledClientMessages;
        ASSERT_TRUE(client.SendWrapped(message));
        ASSERT_TRUE(
            Pump([&] { return nDroppedClientMessages != dropped || nHandledClientMessages != handled; }));
        EXPECT_EQ(nHandledClientMessages, handled + (kept ? 1 : 0));
        EXPECT_EQ(p->nStreamSeq, kept ? 1 : 0);
    }
}

} // namespace
} // namespace server_test
