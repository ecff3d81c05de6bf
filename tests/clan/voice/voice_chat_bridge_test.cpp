#include "clan/voice/voice_chat_bridge.h"

#include "support/voice_companion.h"
#include "voice_fixture.h"

#include <cstring>

using namespace testing_support;

namespace {

// Copied rather than read through a cast pointer, because the bytes need not be aligned for an
// int32_t. The caller keeps offset + 4 within the record.
int32_t IntAt(const std::vector<unsigned char>& bytes, size_t offset) {
    int32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The length is bounded by the field's width, so a field without a terminator gives its full width
// instead of running into the next one.
std::string TextAt(const std::vector<unsigned char>& bytes, size_t offset, size_t width) {
    const char* text = reinterpret_cast<const char*>(bytes.data() + offset);
    return std::string(text, strnlen(text, width));
}

class VoiceChatBridgeTest : public VoiceBridgeTest {
  protected:
    // The launcher file that names the voice server, the companion found and the block made.
    void Link(VoiceCompanion& companion) {
        dir_.dir().write("luncher.ini", "[INITGAME]\ngameServerIP=10.1.2.3\ngameServerPORT=5000\n");
        ASSERT_EQ(CheckIPandPort(nullptr, 0), 1);
        ASSERT_EQ(companion.gameWindow(), MainWindow);
        // The link must come first: without a companion this call still returns 1 but maps
        // nothing, which is why mapped is asserted as well. A failed assertion here leaves only
        // Link, not the test that called it.
        ASSERT_EQ(CreateVoiceChatMemory(), 1);
        ASSERT_EQ(VoiceBridge.memory.mapped, 1);
    }
};

TEST_F(VoiceChatBridgeTest, EnteringTheGameSendsTheVoiceServer) {
    VoiceCompanion companion;
    Link(companion);
    EXPECT_EQ(voiceConnected, 1);
    EXPECT_EQ(VoiceBridge.pendingRequest, VOICE_REQUEST_SERVER);
    EXPECT_EQ(SendVoiceChatRequest(), 1);
    const auto records = companion.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].code, 20010);
    // The record is the code in bytes 0 to 3, the address in 4 to 19 and the port in 20 to 23.
    EXPECT_EQ(TextAt(records[0].bytes, 4, 16), "10.1.2.3");
    EXPECT_EQ(IntAt(records[0].bytes, 20), 5000);
    // The block is cleared before a record: nothing past its 24 bytes.
    for (size_t i = sizeof(sVOICE_SERVER_RECORD); i < records[0].bytes.size(); ++i)
        ASSERT_EQ(records[0].bytes[i], 0) << i;
    EXPECT_EQ(VoiceBridge.pendingRequest, VOICE_REQUEST_NONE);
    EXPECT_EQ(SendVoiceChatRequest(), 0) << "one request per step, and nothing pending now";
    EXPECT_EQ(companion.records().size(), 1u);
}

TEST_F(VoiceChatBridgeTest, TheAddressComesFromTheLauncherTheCallerOrTheSetting) {
    struct Case {
        const char* launcher; // nullptr: no launcher file
        const char* address;
        int port;
        const char* settings;
        int found;
        const char* ip;
        int serverPort;
    };
    const Case cases[] = {
        {"[INITGAME]\ngameServerIP=10.1.2.3\ngameServerPORT=5000\n", "9.9.9.9", 1, nullptr, 1, "10.1.2.3",
         5000},
        // A port missing from the launcher file keeps the bridge off, though the companion runs.
        {"[INITGAME]\ngameServerIP=10.1.2.3\n", nullptr, 0, nullptr, 0, "10.1.2.3", 0},
        {"[INITGAME]\ngameServerPORT=5000\n", nullptr, 0, nullptr, 0, "", 5000},
        // An address longer than 15 characters is cut to them.
        {"[INITGAME]\ngameServerIP=123.123.123.1234567\ngameServerPORT=5\n", nullptr, 0, nullptr, 1,
         "123.123.123.123", 5},
        {nullptr, "9.9.9.9", 4000, nullptr, 1, "9.9.9.9", 4000},
        {nullptr, nullptr, 0, nullptr, 1, "127.0.0.1", VOICE_DEFAULT_PORT},
        {nullptr, nullptr, 0, "[VoiceChat]\nServerAddress=voice.example\n", 1, "voice.example",
         VOICE_DEFAULT_PORT},
    };
    VoiceCompanion companion;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launcher ? c.launcher : (c.address ? c.address : "default"));
        // Both files are removed first, since a launcher file left by an earlier case would
        // override the source this case is about.
        std::remove(dir_.dir().file("luncher.ini").c_str());
        std::remove(dir_.dir().file("game.ini").c_str());
        if (c.launcher) dir_.dir().write("luncher.ini", c.launcher);
        if (c.settings) dir_.dir().write("game.ini", c.settings);
        VoiceBridge.enabled = 1; // a file without the port turns a linked bridge off
        // Cleared so that an address or port from the case before cannot satisfy the checks.
        voiceServerIp[0] = 0;
        voiceServerPort = 0;
        EXPECT_EQ(CheckIPandPort(c.address, c.port), c.found);
        EXPECT_EQ(VoiceBridge.enabled, c.found);
        EXPECT_STREQ(voiceServerIp, c.ip);
        EXPECT_EQ(voiceServerPort, c.serverPort);
    }
}

TEST_F(VoiceChatBridgeTest, AMissingClanHostKeepsTheBridgeOff) {
    VoiceCompanion companion;
    // The companion is already running, so the refusal can come only from this flag. The message
    // count of 0 shows that the companion was not even told of the game window.
    clanHostMissing = 1;
    VoiceBridge.enabled = 1;
    EXPECT_EQ(CheckIPandPort("9.9.9.9", 4000), 0);
    EXPECT_EQ(VoiceBridge.enabled, 0);
    EXPECT_EQ(companion.messageCount(), 0);
}

TEST_F(VoiceChatBridgeTest, TwoPushToTalkChangesInOneStepSendOnlyTheLast) {
    VoiceCompanion companion;
    Link(companion);
    // Sends the server request that Link left pending, so that the next record belongs to the
    // push-to-talk change.
    SendVoiceChatRequest();
    pushToTalk = 1;
    RequestPushToTalk();
    pushToTalk = 0;
    // There is one pending slot, not a queue, so this request takes the place of the one before.
    // The companion gets a single record, with the final state 0 at offset 4.
    RequestPushToTalk();
    EXPECT_EQ(SendVoiceChatRequest(), 1);
    EXPECT_EQ(SendVoiceChatRequest(), 0);
    const auto records = companion.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].code, 200050);
    EXPECT_EQ(IntAt(records[1].bytes, 4), 0);
}

TEST_F(VoiceChatBridgeTest, TheClanRecordsLayoutAndItsChanges) {
    VoiceCompanion companion;
    Link(companion);
    SendVoiceChatRequest();
    // Of these arguments the first is not sent; the clan number goes to offset 4 and the last
    // argument to offset 76.
    EXPECT_EQ(SetVoiceChatClanInfo("ignored", "Hero", "Wolves", 123456789, 101), 1);
    EXPECT_EQ(SendVoiceChatRequest(), 1);
    // The same clan number again sends nothing.
    EXPECT_EQ(SetVoiceChatClanInfo("ignored", "Hero", "Wolves", 123456789, 100), 0);
    EXPECT_EQ(SendVoiceChatRequest(), 0);
    // Another clan (none) goes out as a change; the character, account and server stay.
    EXPECT_EQ(SetVoiceChatClanInfo("ignored", "Other", nullptr, 0, 102), 1);
    EXPECT_EQ(SendVoiceChatRequest(), 1);
    const auto records = companion.records();
    ASSERT_EQ(records.size(), 3u);
    // Each field starts where the one before ends: the clan number at 4, the clan name at 8, the
    // next number at 8 + 68 = 76, the character at 80, the account at 80 + 68 = 148 and the server
    // name at 148 + 68 = 216. Account and server are not arguments of the call; they come from the
    // game's own state.
    const auto& first = records[1].bytes;
    EXPECT_EQ(records[1].code, 20001);
    EXPECT_EQ(IntAt(first, 4), 123456789);
    EXPECT_EQ(TextAt(first, 8, 68), "Wolves");
    EXPECT_EQ(IntAt(first, 76), 101);
    EXPECT_EQ(TextAt(first, 80, 68), "Hero");
    EXPECT_EQ(TextAt(first, 148, 68), "account1");
    EXPECT_EQ(TextAt(first, 216, 16), "Forest");
    for (size_t i = sizeof(sVOICE_CLAN_RECORD); i < first.size(); ++i)
        ASSERT_EQ(first[i], 0) << i;
    const auto& changed = records[2].bytes;
    // A change has its own code but the same layout. The null clan name travels as an empty text.
    EXPECT_EQ(records[2].code, 20030);
    EXPECT_EQ(IntAt(changed, 4), 0);
    EXPECT_EQ(TextAt(changed, 8, 68), "");
    EXPECT_EQ(IntAt(changed, 76), 102);
    EXPECT_EQ(TextAt(changed, 80, 68), "Hero");
    EXPECT_EQ(TextAt(changed, 148, 68), "account1");
    EXPECT_EQ(TextAt(changed, 216, 16), "Forest");
}

TEST_F(VoiceChatBridgeTest, ServerNamesAndLongTextsInTheClanRecord) {
    struct Case {
        const char* server;
        const char* sent;
    };
    // Fourteen characters is the longest server name sent. Fifteen would fit the 16 bytes with a
    // terminator, yet the field then goes out empty, not cut.
    const Case cases[] = {
        {"Fourteen_chars", "Fourteen_chars"},
        {"Fifteen_chars__", ""},
        {"", ""},
    };
    VoiceCompanion companion;
    Link(companion);
    SendVoiceChatRequest();
    const std::string longName(100, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", c.server);
        // Each case uses clan number 7, so without this reset the second would count as already
        // sent and produce no record.
        clanInfoSent = 0;
        SetVoiceChatClanInfo("", longName.c_str(), longName.c_str(), 7, 100);
        // The companion keeps the records of all cases, so the new one is found by comparing
        // counts.
        const size_t before = companion.records().size();
        ASSERT_EQ(SendVoiceChatRequest(), 1);
        const auto records = companion.records();
        ASSERT_EQ(records.size(), before + 1);
        const auto& bytes = records.back().bytes;
        EXPECT_EQ(TextAt(bytes, 216, 16), c.sent);
        // The 100 letters are cut to 67, which leaves the last of the 68 bytes for the terminator.
        EXPECT_EQ(TextAt(bytes, 80, 68), std::string(67, 'n'));
        EXPECT_EQ(TextAt(bytes, 8, 68), std::string(67, 'n'));
        // The shared server name is left as it was.
        EXPECT_STREQ(ServerGroupName, c.server);
    }
}

TEST_F(VoiceChatBridgeTest, ASpeakerIsAnnouncedOncePerFifteenSeconds) {
    ScopedManualClock clock(100000);
    VoiceCompanion companion;
    Link(companion);
    // The empty entry in the middle is skipped without ending the list: Bert is still announced.
    ASSERT_TRUE(companion.SendSpeakers({"Anna", "", "Bert"}));
    PumpGame();
    EXPECT_EQ(NewChatLines(),
              (std::vector<std::string>{"Anna 님이 말하였습니다.", "Bert 님이 말하였습니다."}));
    EXPECT_EQ(ChatLogRing.lines[(ChatLogRing.writeCount - 1) % CHAT_LOG_LINES].type, CHAT_LINE_CLAN);
    plat::ClockAdvance(15000 - 1); // a speaker is announced again only after 15 seconds
    ASSERT_TRUE(companion.SendSpeakers({"Anna", "Anna"}));
    PumpGame();
    // NewChatLines still includes the first two lines, so a size of 2 means that nothing was
    // added.
    EXPECT_EQ(NewChatLines().size(), 2u);
    // Now exactly 15000 ms have passed since the announcement. The repeat refused one millisecond
    // earlier did not restart the period, and a name given twice in one block still makes one
    // line.
    plat::ClockAdvance(1);
    ASSERT_TRUE(companion.SendSpeakers({"Anna", "Anna"}));
    PumpGame();
    const auto lines = NewChatLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "Anna 님이 말하였습니다.");
}

TEST_F(VoiceChatBridgeTest, SpeakerNamesAreReadWithinTheirWidth) {
    VoiceCompanion companion;
    Link(companion);
    // 32 bytes without a terminator; the second ends inside a three-byte character.
    const std::string full(32, 'x');
    // Thirty letters and a three-byte character make 33 bytes, so the 32 copied below hold only
    // two bytes of that character. The incomplete character must be dropped whole, leaving the 30
    // letters.
    const std::string cut = std::string(30, 'y') + "\xea\xb0\x80";
    // Laid out by hand: code 200030, a number not read, then eight names of 32 bytes.
    std::vector<unsigned char> block(264);
    const int32_t code = 200030, unread = 77;
    std::memcpy(block.data(), &code, 4);
    std::memcpy(block.data() + 4, &unread, 4);
    std::memcpy(block.data() + 8, full.data(), 32);
    std::memcpy(block.data() + 8 + 32, cut.data(), 32);
    ASSERT_TRUE(companion.SendBlock(block));
    PumpGame();
    EXPECT_EQ(NewChatLines(), (std::vector<std::string>{std::string(31, 'x') + " 님이 말하였습니다.",
                                                        std::string(30, 'y') + " 님이 말하였습니다."}));
}

TEST_F(VoiceChatBridgeTest, FifteenRecentSpeakersAreKept) {
    // The clock stands still for the whole test, so no remembered speaker grows old enough to be
    // announced again or to free its entry.
    ScopedManualClock clock(5000);
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i)
        names.push_back("p" + std::to_string(i));
    char batch[VOICE_SPEAKER_NAMES][VOICE_NAME_SIZE] = {};
    for (int round = 0; round < 2; ++round)
        for (int part = 0; part < 2; ++part) {
            std::memset(batch, 0, sizeof batch);
            for (int i = 0; i < VOICE_SPEAKER_NAMES; ++i)
                std::snprintf(batch[i], VOICE_NAME_SIZE, "%s", names[part * 8 + i].c_str());
            AnnounceSpeakers(batch);
        }
    // The sixteenth found no free entry: it is announced again, the others are not.
    const auto lines = NewChatLines();
    // The first round announces all 16 names; the second adds only p15, which makes 17.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines.back(), "p15 님이 말하였습니다.");
}

TEST_F(VoiceChatBridgeTest, StatusRecordsSetTheStatusText) {
    struct Case {
        int32_t code;
        int32_t status;
        const char* text;
    };
    // The order of the rows matters: a row that must change nothing expects the text set by the
    // row before it.
    const Case cases[] = {
        {200031, 0, "보이스서버가 없다."},
        {200031, 1, "보이스서버에 접속할수 없다."},
        {200031, 3, "보이스서버와 disconnect"},
        {200031, 4, "보이스서버와 disconnect"}, // out of range: unchanged
        {200031, -1, "보이스서버와 disconnect"},
        {200032, 2, "보이스서버와 disconnect"}, // another record: ignored
        {200031, 2, "보이스서버와 connect"},
    };
    VoiceCompanion companion;
    Link(companion);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        std::vector<unsigned char> block(8);
        std::memcpy(block.data(), &c.code, 4);
        std::memcpy(block.data() + 4, &c.status, 4);
        ASSERT_TRUE(companion.SendBlock(block));
        PumpGame();
        EXPECT_STREQ(voiceStatusText, c.text);
    }
}

TEST_F(VoiceChatBridgeTest, AMessageWithoutABlockChangesNothing) {
    VoiceCompanion companion;
    dir_.dir().write("luncher.ini", "[INITGAME]\ngameServerIP=10.1.2.3\ngameServerPORT=5000\n");
    ASSERT_EQ(CheckIPandPort(nullptr, 0), 1);
    ASSERT_TRUE(companion.SendStatus(2)); // the stand-in's own block; the client has none mapped
    PumpGame();
    // Status 2 would have set a text if the message had been read, so the empty text shows that it
    // was ignored.
    EXPECT_STREQ(voiceStatusText, "");
    // A request made without a block is dropped.
    RequestPushToTalk();
    EXPECT_EQ(SendVoiceChatRequest(), 0);
    EXPECT_EQ(VoiceBridge.pendingRequest, VOICE_REQUEST_NONE);
    EXPECT_TRUE(companion.records().empty());
}

TEST_F(VoiceChatBridgeTest, ACompanionThatStopsServingHoldsNoStepForLong) {
    ScopedManualClock clock; // the quit's own wait passes on the game clock
    VoiceCompanion companion;
    Link(companion);
    voiceSendTimeoutMs = VOICE_SEND_TIMEOUT_MS; // the fixture's guard restores it
    companion.StopServing();
    // Each send gives up after the timeout; the record is not handed over later either.
    EXPECT_EQ(SendVoiceChatRequest(), 1);
    EXPECT_EQ(CloseVoiceChat(), 1);
    EXPECT_EQ(VoiceBridge.memory.mapped, 0);
    // Serving resumes before the check, so that a record handed over late would show up.
    companion.ResumeServing();
    EXPECT_TRUE(companion.records().empty());
    EXPECT_EQ(companion.messageCount(), 1) << "only the first message, before it stopped";
}

TEST_F(VoiceChatBridgeTest, CloseSendsTheQuitWaitsAndLetsTheBlockGo) {
    ScopedManualClock clock(50000);
    VoiceCompanion companion;
    Link(companion);
    EXPECT_EQ(CloseVoiceChat(), 1);
    const auto records = companion.records();
    // Link left the server request pending, yet the quit is the only record: closing does not send
    // what was still waiting.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].code, 20003);
    EXPECT_EQ(records[0].bytes.size(), size_t(VOICE_BLOCK_SIZE));
    for (size_t i = sizeof(int32_t); i < records[0].bytes.size(); ++i)
        ASSERT_EQ(records[0].bytes[i], 0) << i;
    // The manual clock started at 50000, and the wait moves it on by 2000.
    EXPECT_EQ(GetTickCount(), 52000u) << "the quit is followed by two seconds' wait";
    EXPECT_EQ(VoiceBridge.memory.mapped, 0);
    EXPECT_EQ(VoiceBridge.memory.view, nullptr);
}

TEST_F(VoiceChatBridgeTest, CloseBeforeTheGameStillTellsTheCompanionAndWaits) {
    ScopedManualClock clock(50000);
    VoiceCompanion companion;
    dir_.dir().write("luncher.ini", "[INITGAME]\ngameServerIP=10.1.2.3\ngameServerPORT=5000\n");
    ASSERT_EQ(CheckIPandPort(nullptr, 0), 1);
    EXPECT_EQ(CloseVoiceChat(), 1);
    // No block of the client's: nothing is written, but the message and the wait follow.
    EXPECT_EQ(companion.messageCount(), 2) << "the game window at the link, then the quit's message";
    // Whatever the companion may have recorded for the quit's message, none of it may carry the
    // quit code, as the client had no block to write it to.
    for (const VoiceRecord& record : companion.records())
        EXPECT_NE(record.code, VOICE_RECORD_QUIT);
    EXPECT_EQ(GetTickCount(), 52000u);
}

TEST_F(VoiceChatBridgeTest, ASpeakerAnnouncedAtClockZeroIsStillRemembered) {
    // A time of 0 must not be mistaken for an unused entry. The second call comes 1000 ms later,
    // well within the 15 seconds, so it has to stay silent.
    ScopedManualClock clock(0);
    char batch[VOICE_SPEAKER_NAMES][VOICE_NAME_SIZE] = {{"Anna"}};
    AnnounceSpeakers(batch);
    plat::ClockAdvance(1000);
    AnnounceSpeakers(batch);
    EXPECT_EQ(NewChatLines(), (std::vector<std::string>{"Anna 님이 말하였습니다."}));
}

TEST_F(VoiceChatBridgeTest, WithoutACompanionEveryOperationDoesNothing) {
    dir_.dir().write("luncher.ini", "[INITGAME]\ngameServerIP=10.1.2.3\ngameServerPORT=5000\n");
    // The launcher file is complete, so this 0 comes from the companion not running: an address
    // alone does not link the bridge.
    EXPECT_EQ(CheckIPandPort(nullptr, 0), 0);
    EXPECT_EQ(voiceConnected, 0);
    // The 1 does not mean that a block exists; mapped is what tells.
    EXPECT_EQ(CreateVoiceChatMemory(), 1);
    EXPECT_EQ(VoiceBridge.memory.mapped, 0);
    EXPECT_EQ(SetVoiceChatClanInfo("", "Hero", "Wolves", 5, 100), 0);
    // The clan must not be marked as sent when nobody received it, or a later call with the same
    // number would be skipped as unchanged.
    EXPECT_EQ(clanInfoSent, 0);
    EXPECT_EQ(RequestPushToTalk(), 0);
    EXPECT_EQ(SendVoiceChatRequest(), 0);
    EXPECT_EQ(OnVoiceChatMessage(), 0);
    EXPECT_EQ(CloseVoiceChat(), 0);
    EXPECT_EQ(VoiceBridge.pendingRequest, VOICE_REQUEST_NONE);
}

} // namespace
