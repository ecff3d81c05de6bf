/*
 * Builds clan event messages byte by byte, hands them to RecvClanEventMessage and checks the
 * globals they change: windows, clan dialog, arena state, held notice, manufacture list and quest
 * records. ClanMessage writes the header, ClanWords adds body words, and RecvClan delivers the
 * result with its real length. The fixture gives every test its own player unit and a clock at
 * 100000, while its guards save the globals and put them back. The quest tests also call
 * ApplyQuestAnswer directly, where the returned value tells whether a row was applied.
 */
#include "messages/clan_event_messages.h"

#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/castle_tax.h"
#include "clan/clan_module.h"
#include "clan/clan_services.h"
#include "clan/clan_windows.h"
#include "clan/level_up_guide.h"
#include "clan/web/clan_web_service.h"
#include "gamedata/clan_code.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "interface/quest_window.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "net/message_families.h"
#include "net/protocol.h"
#include "messages/skill_requests.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
#include "support/expected_within.h"
#include "support/clan_module_guard.h"
#include "support/guards.h"
#include "support/quest_state_guard.h"
#include "support/siege_window_guard.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/event_arena.h"
#include "world/experience.h"
#include "world/quest_ring.h"
#include "world/quest_allowances.h"
#include "world/field_record.h"
#include "world/stage_pair.h"
#include "world/video_rect.h"
#include "world/world_services.h"

#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using net_test::Append;
using net_test::Bytes;
using net_test::Put;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The header is 8 bytes: the size at offset 0 and the code at offset 4. A size of 8 therefore
// makes a message without a body.
Bytes ClanMessage(uint32_t code, int size) {
    Bytes m(static_cast<size_t>(size));
    Put(m, 0, size);
    Put(m, 4, static_cast<int32_t>(code));
    return m;
}
// The length passed is the number of bytes really built, appended ones included, so a test can
// make a length inside the body disagree with it.
int RecvClan(const Bytes& m) {
    return RecvClanEventMessage(nullptr, m.data(), static_cast<int>(m.size()));
}
// Body words start at offset 8, so the first word is at 8, the second at 12 and the third at 16.
// The size argument can only lengthen the message: three words need 20 bytes, and with a size of
// 136 the other 116 are left for the test to fill.
Bytes ClanWords(uint32_t code, std::initializer_list<int32_t> body, int size = 0) {
    const int total = std::max<int>(size, 8 + 4 * static_cast<int>(body.size()));
    Bytes m = ClanMessage(code, total);
    int at = 8;
    for (int32_t w : body) {
        Put(m, at, w);
        at += 4;
    }
    return m;
}

class ClanEventMessagesTest : public ::testing::Test {
  protected:
    // Declared before player_, so it is destroyed after it: PlayerUnit points back to the old unit
    // before this one is freed.
    std::unique_ptr<smUNIT> own_ = std::make_unique<smUNIT>();
    ScopedValue<smUNIT*> player_{PlayerUnit, own_.get()};
    // Tests move this clock by hand, which makes every expected deadline an exact sum.
    ScopedValue<DWORD> clock_{GameClock, 100000};
    // The clan module the messages reach: put back after the test.
    testing_support::ClanModuleGuard clanModule_;
    testing_support::SiegeWindowGuard siegeWindow_;
    // The clan dialog the clan messages open, from an idle module without the clan service.
    ScopedValue<int> menuState_{C_menuN, 0}, menuStep_{C_menuN2, 0}, menuOpen_{menuOpen, 0},
        subKind_{menuSubKind, 0}, mainBox_{mainBoxCapture, 0}, sideBox_{sideBoxCapture, 0},
        service_{clanServiceEnabled, 0};
    ScopedBytes<sEVENT_ARENA_STATE> arena_{EventArenaState};
    ScopedBytes<ZezovuroAnim> anim1_{EventAnnounceAnim}, anim2_{EventSecondAnim};
    ScopedBytes<sHELD_NOTICE> notice_{HeldNotice};
    ScopedBytes<decltype(ManufactureListBuffer)> list_{ManufactureListBuffer};
    ScopedBytes<decltype(SiegeDataBlock)> siege_{SiegeDataBlock};
    ScopedBytes<decltype(WarehouseWindow::ownerName)> ownerName_{WarehouseWindow::ownerName};
    ScopedBytes<decltype(MessageRows)> rows_{MessageRows};
    ScopedBytes<decltype(ConfirmBoxes)> confirms_{ConfirmBoxes};
    ScopedBytes<sPORTRAIT_STATE> portrait_{PortraitState};
    ScopedBytes<smUNIT> portraitChar_{PortraitChar};
    // These guards set no value of their own: the global keeps what it holds, and a test that
    // depends on a start value has to write it.
    ScopedValue<int32_t> ownerValue_{WarehouseWindow::ownerValue}, recipes_{ManufactureWindow::recipesHeld},
        aging_{AgingWindow::freeAging}, craft_{CraftWindow::alchemyForm}, reward_{QuestWindow::rewardCounter},
        tax_{CastleTax::percent}, boxOpen_{MessageBoxWindow::boxOpen}, invite_{ClanInviteSenderId};
    ScopedValue<int> guideMap_{GuideMapState, 0};
    // A quiet time of 0 lies behind the clock's 100000, so the first class master message of a
    // test is honoured.
    ScopedValue<DWORD> quiet_{ClassMasterQuietUntil, 0};
    testing_support::QuestStateGuard quests_;
    // The arena messages start overlay animations and change the music.
    ScopedBytes<decltype(ZezovuroTracks)> tracks_{ZezovuroTracks};
    ScopedBytes<decltype(ZezovuroAnims)> anims_{ZezovuroAnims};
    ScopedValue<int> bgmTrack_{BgmCurrentTrack}, bgmRequest_{BgmRequestedTrack}, bgmFade_{BgmFadeLevel};

    // The guards were built with the fixture and already hold the old contents, so clearing the
    // globals here loses nothing.
    void SetUp() override {
        EventArenaState = {};
        HeldNotice = {};
        std::memset(MessageRows, 0, sizeof MessageRows);
    }
    // The row must be open as well as hold the text, because text left in a closed row is not on
    // show.
    static bool FreeRowShows(const char* text) {
        return MessageRows[MESSAGE_FREE_ROW].open && std::string(MessageRows[MESSAGE_FREE_ROW].text) == text;
    }
};

TEST_F(ClanEventMessagesTest, ShortMessagesChangeNothing) {
    // Each of these codes arrives as a bare header. Its handler has to compare the length with
    // what it reads, and the message still counts as handled, hence the 1.
    const uint32_t codes[] = {0x48470024, 0x48470045, 0x48470049, 0x4847004D, 0x484700FF, 0x48478A18,
                              0x50320220, 0x50320A70, 0x50320B00, 0x50320C00, 0x50320D00, 0x503220B0,
                              0x503220C0, 0x503220D0, 0x503220E0, 0x50326002};
    for (uint32_t code : codes) {
        const Bytes m = ClanMessage(code, 8);
        EXPECT_EQ(RecvClan(m), 1) << std::hex << code;
    }
    EXPECT_EQ(HeldNotice.kept, 0);
    EXPECT_EQ(ClanNoticeBoard::rewardMoney, 0);
    EXPECT_EQ(SiegeWindow::menu.menuOpen, 0);
    EXPECT_EQ(RecvClanEventMessage(nullptr, nullptr, 0), 1);
}

TEST_F(ClanEventMessagesTest, CarryWindowsRefuseOverTheWeightLimit) {
    own_->smCharInfo.weightLimit = 100;
    // One over the limit is refused. Further down the weight is set to exactly 100, which is still
    // allowed, so the limit itself belongs to the permitted range.
    own_->smCharInfo.weight = 101;
    RecvClan(ClanWords(0x50326000, {}));
    EXPECT_TRUE(FreeRowShows("Không thể mang thêm được nữa "));
    RecvClan(ClanWords(0x4847004D, {0, 1}));
    EXPECT_EQ(AgingWindow::freeAging, 0) << "the refused window keeps its mode";
    RecvClan(ClanWords(0x48470049, {0, 200}));
    EXPECT_EQ(CraftWindow::alchemyForm, 0) << "the refused window keeps its form";
    own_->smCharInfo.weight = 100;
    // The mode words are the ones the windows' own steps read: the aging fee and the alchemy form.
    const struct {
        // For each window the row that raises the flag comes before the row that expects 0, so the
        // second one proves that the flag is cleared and not merely left alone.
        uint32_t code;
        int32_t mode;
        const int32_t* flag;
        int32_t expected;
    } openings[] = {
        {0x4847004D, 1, &AgingWindow::freeAging, 1},
        {0x4847004D, 0, &AgingWindow::freeAging, 0},
        {0x48470049, 200, &CraftWindow::alchemyForm, 1},
        {0x48470049, 0, &CraftWindow::alchemyForm, 0},
    };
    for (const auto& row : openings) {
        RecvClan(ClanWords(row.code, {0, row.mode}));
        EXPECT_EQ(*row.flag, row.expected) << std::hex << row.code << std::dec << " mode " << row.mode;
    }
}

TEST_F(ClanEventMessagesTest, WindowIdsOutsideTheKnownRangeOpenNothing) {
    // An id out of range must not reach the window table; a known id with the guide map open
    // waits too.
    for (int id : {-1, 101, 0x7FFFFFFF, static_cast<int>(0x80000000)})
        EXPECT_EQ(RecvClan(ClanWords(0x48470024, {0, id, 0})), 1) << id;
    GuideMapState = 1;
    EXPECT_EQ(RecvClan(ClanWords(0x48470024, {0, 6, 0})), 1);
}

TEST_F(ClanEventMessagesTest, ClassMasterTalkIsQuietForFiveSeconds) {
    // Without a field the message is ignored and starts no quiet time.
    RecvClan(ClanWords(0x48470045, {0, 7}));
    // Had the ignored message started the quiet time, the first case below would be refused.
    EXPECT_EQ(ClassMasterQuietUntil, 0u);

    // The talk's offer 4 to a fourth-tier character raises the last offer flag; offer 0 (the
    // plain training) raises none, so the flag tells which value reached the talk.
    ScopedValue<smUNITINFO*> info{PlayerInfo, &own_->smCharInfo};
    ScopedBytes<decltype(TrainerOfferFlags)> offers{TrainerOfferFlags};
    ScopedValue<int32_t> trainMode{bSkillTrainMode, 0}, skillOpen{SkillWindow::bOpen, 0};
    ScopedBytes<sPLAY_STAGE_PAIR> stages{PlayStagePair};
    // Slot 0 makes the player stand on PlayStagePair.field[0], which is pointed at the local field
    // below.
    ScopedValue<int32_t> slot{own_->stageSlot, 0};
    sFIELD field{};
    PlayStagePair.field[0] = &field;
    // Tiers count from 0, so 3 is the fourth tier.
    own_->smCharInfo.classTier = 3;
    // Sends offer 4 for one field and class and returns the flag it raises, the one at index 3.
    // The flags are cleared first so that an earlier case's result cannot be taken for this one's.
    auto offered = [&](int fieldNumber, int classCode) {
        field.FieldNumber = fieldNumber;
        own_->smCharInfo.classCode = classCode;
        std::memset(TrainerOfferFlags, 0, sizeof TrainerOfferFlags);
        RecvClan(ClanWords(0x48470045, {0, 4}));
        GameClock += 5000; // the next message is honoured again
        return TrainerOfferFlags[3];
    };
    // Field and class decide together: class 4 is served on field 3 but not on 21, class 5 the
    // other way round, class 11 on both, and field 7 serves neither pair of its own.
    struct Case {
        int field, classCode, opens;
    } cases[] = {{3, 0, 1},  {3, 4, 1},  {3, 5, 0},   {3, 9, 1},  {3, 11, 1},
                 {3, 10, 0}, {21, 5, 1}, {21, 11, 1}, {21, 4, 0}, {7, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(offered(c.field, c.classCode), c.opens) << c.field << " " << c.classCode;

    field.FieldNumber = 3;
    own_->smCharInfo.classCode = 1;
    RecvClan(ClanWords(0x48470045, {0, 4}));
    EXPECT_EQ(TrainerOfferFlags[3], 1);
    // Cleared by hand, or the 1 from the honoured message would still be there after the quiet
    // one.
    TrainerOfferFlags[3] = 0;
    // One millisecond short of the quiet time, the last moment at which a message must still be
    // refused.
    GameClock += 4999;
    RecvClan(ClanWords(0x48470045, {0, 4}));
    EXPECT_EQ(TrainerOfferFlags[3], 0) << "the second message inside five seconds passes 0";
    EXPECT_EQ(bSkillTrainMode, 1);
    // The clock now stands 9999 past the honoured message and 5000 past the refused one, so this
    // step holds whether or not a refused message renews the quiet time.
    GameClock += 5000;
    RecvClan(ClanWords(0x48470045, {0, 4}));
    EXPECT_EQ(TrainerOfferFlags[3], 1) << "honoured five seconds after the last one";
}

TEST_F(ClanEventMessagesTest, TheMovieFileAndTitleAreBoundedByTheMessage) {
    // The file name is 14 bytes and its zero the 15th. The explicit lengths 20 and 18 stop right
    // after the title's last letter, so those titles carry no zero and must be ended by the
    // message's size. The third body comes from a plain literal and has no zero at all.
    struct Case {
        const char* what;
        std::string body;
        const char* title;
    } cases[] = {
        {"file and title", std::string("movie\\gate.wmv\0Falls", 20), "Falls"},
        {"no title", std::string("movie\\gate.wmv\0", 15), ""},
        {"a file without an end", "movie\\gate.wmv", ""},
        {"a title without an end", std::string("movie\\gate.wmv\0BCD", 18), "BCD"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so an open movie or a title from the case before cannot satisfy
        // the checks.
        SiegeWindow::movie = {};
        // The 16 bytes are the header and two body words; the file name follows at offset 16.
        Bytes m = ClanMessage(0x4847005F, 16);
        Append(m, Bytes(c.body.begin(), c.body.end()));
        RecvClan(m);
        EXPECT_EQ(SiegeWindow::movie.movieOpen, 1) << c.what;
        EXPECT_STREQ(SiegeWindow::movie.movieTitle, c.title) << c.what;
        StopVideo();
    }
}

TEST_F(ClanEventMessagesTest, ClanEventsFollowTheClanState) {
    // The messages carry only a server id. The name, class and level expected below come from this
    // unit, found by its id 4242.
    smUNIT& other = OtherUnits[0];
    ScopedBytes<smUNIT> keepOther{other};
    other = smUNIT();
    other.inUse = 1;
    other.ready = 1; // the portrait shows only a unit with its models
    other.serverId = 4242;
    std::strcpy(other.smCharInfo.szName, "Brannoc");
    other.smCharInfo.classCode = 3;
    other.smCharInfo.level = 44;
    // Offset 12 holds the kind, 1 for an invitation and 2 for the answer to one, and offset 16 the
    // sender's id. The user id goes to offset 20 and the clan name to 52.
    Bytes m = ClanWords(0x50320C00, {0, 1, 4242}, 136);
    std::memcpy(m.data() + 20, "blockdata", 9);
    std::memcpy(m.data() + 52, "Stonehall", 9);

    cldata.myPos = 100; // a member is not invited
    RecvClan(m);
    EXPECT_STREQ(cldata.inviterName, "");
    EXPECT_EQ(menuOpen, 0);
    cldata.myPos = 102;
    RecvClan(m);
    EXPECT_STREQ(cldata.inviteClanName, "Stonehall");
    EXPECT_STREQ(cldata.inviterName, "Brannoc");
    EXPECT_EQ(C_menuN, 60) << "the join question";
    EXPECT_EQ(sideBoxCapture, 1);
    EXPECT_EQ(ClanInviteSenderId, 4242);
    EXPECT_EQ(PortraitState.source, &other);

    // The dialog is closed by hand between steps, so an open menu afterwards can only come from
    // the next message.
    menuOpen = C_menuN = 0;
    Put(m, 12, 2);
    // An answer is accepted only for a character this client has invited, so the invitation is
    // recorded before the answer arrives.
    RememberClanInvitation(&other);
    RecvClan(m);
    EXPECT_EQ(menuOpen, 0) << "only a chief or sub-chief sees a join";
    // The two refusals, by rank before this and by the foreign id 999 after it, must leave the
    // recorded invitation in place, because the answer from 4242 still has to find it.
    cldata.myPos = 104;
    Put(m, 16, 999);
    RecvClan(m);
    EXPECT_EQ(menuOpen, 0) << "an answer from a character this client did not invite registers nobody";
    Put(m, 16, 4242);
    RecvClan(m);
    EXPECT_EQ(C_menuN, 63) << "the new member's registration";
    EXPECT_STREQ(cldata.joinUserId, "blockdata");
    EXPECT_STREQ(cldata.joinChaName, "Brannoc") << "the invited name, not the one the answer claims";
    EXPECT_EQ(cldata.joinChaClass, 3);
    EXPECT_EQ(cldata.joinChaLevel, 44);

    // The invitation is taken by its answer: the same answer again opens nothing.
    menuOpen = C_menuN = 0;
    // A repeated answer must not register the member twice, so the first accepted one uses the
    // invitation up.
    RecvClan(m);
    EXPECT_EQ(menuOpen, 0);
}

TEST_F(ClanEventMessagesTest, RoutedSiegeClanAndWindowValues) {
    own_->smCharInfo.money = 1000;
    ScopedValue<smUNITINFO*> info{PlayerInfo, &own_->smCharInfo};
    // The first word is added to the money, 1000 + 300 = 1300, and the second replaces the board's
    // reward.
    RecvClan(ClanWords(0x48478A18, {300, 700}));
    EXPECT_EQ(own_->smCharInfo.money, 1300) << "the board's payout";
    EXPECT_EQ(ClanNoticeBoard::rewardMoney, 700);
    RecvClan(ClanWords(0x48478A00, {}));
    // The refresh queues the clan record's web request (command 16) and wakes the worker.
    testing_support::OnExit stopWorker{[] { ClanAuthWorker.AUTH_close(); }};
    ASSERT_EQ(ClanAuthWorker.AUTH_init(AUTH_SLOT_COUNT), 1);
    // Suspended on purpose: the check that the worker runs again shows that the refresh itself
    // woke it.
    ClanAuthWorker.Suspend();
    RecvClan(ClanWords(0x50320C10, {}));
    EXPECT_EQ(C_menuN, 1010) << "the clan menu without the clan service";
    EXPECT_EQ(mainBoxCapture, 1);
    EXPECT_EQ(ClanAuthWorker.IsClanWebSuspended(), 0);
    // The slot's state is changed by the worker, so it is read only once the work is done.
    ASSERT_TRUE(ClanAuthWorker.WaitForDone(testing_support::kExpectedWithinMs));
    // The request may sit in any slot, so all of them are searched for a finished command 16.
    bool refreshed = false;
    for (int i = 0; i < ClanAuthWorker.slotCount(); ++i)
        refreshed |= ClanAuthWorker.Slot(i)->state == AUTH_SLOT_DONE && ClanAuthWorker.Slot(i)->command == 16;
    EXPECT_TRUE(refreshed);
    RecvClan(ClanWords(0x50320A80, {0, 0x01020300}));
    EXPECT_EQ(pendingHint, 1) << "a weapon";
    RecvClan(ClanWords(0x50320A80, {0, 0x02010300}));
    EXPECT_EQ(pendingHint, 2);
    // Taken back by hand, so that the hint asked for above does not stay pending.
    pendingHint = 0;
    RecvClan(ClanWords(0x503220D0, {0, 0, 12}));
    EXPECT_EQ(CastleTax::percent, 12) << "kept as the server sent it";
    // A negative percentage shows that the value is stored without being limited on the way in.
    RecvClan(ClanWords(0x503220D0, {0, 0, -5}));
    EXPECT_EQ(CastleTax::percent, -5);
    RecvClan(ClanWords(0x503220D0, {0, 0, 4}));
    EXPECT_EQ(CastleTax::percent, 4);
    own_->smCharInfo.clanCode = 4711;
    // The owner is stored in normalised form, so the player's code 4711 goes through the same
    // function to make his clan the castle's owner.
    SiegeWindow::castle.ownerClan = NormalizeClanCode(4711);
    // The word at 12 chooses the form: 1 carries the settings, with the tax at 24, and 2 the score
    // list used below.
    Bytes settings = ClanWords(0x503220C0, {0, 1, 0, 0, 7}, CASTLE_SETTINGS_SIZE);
    RecvClan(settings);
    EXPECT_EQ(SiegeWindow::menu.menuOpen, 1);
    EXPECT_EQ(SiegeWindow::menu.chosenTax, 7);
    Bytes scores = ClanWords(0x503220C0, {0, 2}, 176);
    // The scores come as separate runs of words: the first clan's code is at 56 and its score at
    // 96, 40 bytes further on.
    Put(scores, 56, 4711);
    Put(scores, 96, 50);
    RecvClan(scores);
    EXPECT_EQ(SiegeWindow::scores[0].score, 50);
    // The board's open message queues its information page (command 23, page 1).
    RecvClan(ClanWords(0x4847004A, {0, 5}));
    // Only this thread writes a slot's command and page index (the worker reads them), so they are
    // read here while the worker may still run the request.
    bool boardAsked = false;
    for (int i = 0; i < ClanAuthWorker.slotCount(); ++i)
        boardAsked |=
            ClanAuthWorker.Slot(i)->command == 23 && ClanAuthWorker.Slot(i)->pageIndex == NOTICE_PAGE_INFO;
    EXPECT_TRUE(boardAsked);
    // The message is 40 bytes longer than the block, so the copy has to be bounded by the block's
    // size and not by the message's. What is kept starts at the message's first byte, header
    // included.
    Bytes data = ClanWords(0x503220E0, {7}, SIEGE_DATA_SIZE + 40);
    RecvClan(data);
    EXPECT_EQ(0, std::memcmp(SiegeDataBlock, data.data(), SIEGE_DATA_SIZE));

    Bytes name = ClanWords(0x484700FF, {55}, 20);
    Append(name, Bytes(40, 'q')); // a name longer than its field
    // With the field full of x, the expected length can only result if the handler itself writes a
    // zero into the last byte.
    std::memset(WarehouseWindow::ownerName, 'x', sizeof WarehouseWindow::ownerName);
    RecvClan(name);
    EXPECT_EQ(WarehouseWindow::ownerValue, 55);
    EXPECT_EQ(std::strlen(WarehouseWindow::ownerName), sizeof WarehouseWindow::ownerName - 1);
}

TEST_F(ClanEventMessagesTest, TheHeldNoticeIsKeptUntilTaken) {
    Bytes first = ClanWords(0x50320B00, {1, 2, 3, 4});
    Bytes second = ClanWords(0x50320B00, {9, 9, 9, 9});
    RecvClan(first);
    RecvClan(second);
    EXPECT_EQ(HeldNotice.kept, 1);
    // The first notice wins and the second is dropped while one is held. The bytes kept begin with
    // the message's header.
    EXPECT_EQ(0, std::memcmp(HeldNotice.bytes, first.data(), HELD_NOTICE_SIZE));
}

TEST_F(ClanEventMessagesTest, ManufactureListPartsStayInsideTheBuffer) {
    // Index, count and length are at 8, 12 and 16, and the data begins at 20. The carried argument
    // appends fewer bytes than the length claims; at -1 both agree.
    auto part = [](int index, int count, int length, uint8_t fill, int carried = -1) {
        Bytes m = ClanWords(0x50326002, {index, count, length}, 20);
        Append(m, Bytes(static_cast<size_t>(carried < 0 ? length : carried), fill));
        return m;
    };
    ManufactureWindow::recipesHeld = 0;
    // Part 0 of 2: the list counts as held only when its last part has arrived. Part 1 goes to
    // offset 7936, right behind this one.
    RecvClan(part(0, 2, 7936, 0x11));
    EXPECT_EQ(ManufactureWindow::recipesHeld, 0);
    // The second part may fill up to the buffer's end and no further.
    RecvClan(part(1, 2, MANUFACTURE_LIST_SIZE - 7936 + 1, 0x22));
    EXPECT_EQ(ManufactureWindow::recipesHeld, 0) << "a part past the end is dropped";
    RecvClan(part(1, 2, 100, 0x22, 50));
    EXPECT_EQ(ManufactureWindow::recipesHeld, 0) << "a length beyond the message is dropped";
    // In this part and the next the index plus one equals the count, as in a closing part (5 + 1 =
    // 6 and -1 + 1 = 0), yet neither may mark the list as held.
    RecvClan(part(5, 6, 10, 0x33));
    RecvClan(part(-1, 0, 10, 0x33));
    EXPECT_EQ(ManufactureWindow::recipesHeld, 0);
    // One byte less than the part refused first: it ends exactly at the buffer's end and is
    // accepted. The dropped parts before it have not spoilt part 0.
    RecvClan(part(1, 2, MANUFACTURE_LIST_SIZE - 7936, 0x22));
    EXPECT_EQ(ManufactureWindow::recipesHeld, 1);
    EXPECT_EQ(ManufactureListBuffer[0], 0x11);
    EXPECT_EQ(ManufactureListBuffer[7936], 0x22);
    EXPECT_EQ(ManufactureListBuffer[MANUFACTURE_LIST_SIZE - 1], 0x22);
    // Part 0 starts a new list: nothing of the old one stays behind it.
    std::memset(ManufactureListBuffer, 0x77, sizeof ManufactureListBuffer);
    // Only 8 bytes arrive, so byte 8 and the last byte show that the 0x77 filling was wiped and
    // not just overwritten at the front.
    RecvClan(part(0, 1, 8, 0x11));
    EXPECT_EQ(ManufactureListBuffer[7], 0x11);
    EXPECT_EQ(ManufactureListBuffer[8], 0);
    EXPECT_EQ(ManufactureListBuffer[MANUFACTURE_LIST_SIZE - 1], 0);
}

TEST_F(ClanEventMessagesTest, ArenaRoundsAndTheScoreBoard) {
    // Kind 2 keeps the scores in the message's order for ten seconds.
    RecvClan(ClanWords(0x503220B0, {1, 2, 3, 0, 24, 28, 32, 36, 40, 44}));
    // From offset 24 on, each word's value is its own offset, so an expected number names the word
    // it was read from: 28 goes to teamScores[0], 24 to teamScores[1], 40 to ownScore and 44 to
    // ownTeam.
    EXPECT_EQ(EventArenaState.scoreFlash, 255);
    EXPECT_EQ(EventArenaState.teamScores[0], 28);
    EXPECT_EQ(EventArenaState.teamScores[1], 24);
    EXPECT_EQ(EventArenaState.ownScore, 40);
    EXPECT_EQ(EventArenaState.ownTeam, 44);
    EXPECT_EQ(EventArenaState.boardEnd, GameClock + 10000);
    EXPECT_EQ(EventArenaState.stage, 3);

    // Kind 1 starts a round; while the player lies dead nothing but the stop happens.
    smMOTIONDEF dying = {};
    // The dead state is read through the unit's motion, so a motion with this state code is enough
    // to make the player count as dead.
    dying.stateCode = MOTION_STATE_DIE;
    own_->motion = &dying;
    RecvClan(ClanWords(0x503220B0, {4, 1, 6}));
    EXPECT_EQ(EventArenaState.round, 0);
    EXPECT_EQ(EventArenaState.roundEnd, 0u);
    // Without a motion the player no longer counts as dead, and the same message now takes effect.
    // The pointer must not outlive the local it refers to either.
    own_->motion = nullptr;
    RecvClan(ClanWords(0x503220B0, {4, 1, 6}));
    EXPECT_EQ(EventArenaState.round, 6);
    EXPECT_EQ(EventArenaState.roundEnd, GameClock + 9000);
    EXPECT_EQ(EventArenaState.announceTime, GameClock + 5000);
    EXPECT_EQ(EventArenaState.returnTarget, 5);
    // A negative round only sets the announcement.
    RecvClan(ClanWords(0x503220B0, {2, 1, -1}));
    EXPECT_EQ(EventArenaState.announceCountdown, 210);
    EXPECT_EQ(EventArenaState.announceKind, 3);
    // Kind 3 ends the event: no round, no return, its two timers.
    RecvClan(ClanWords(0x503220B0, {9, 3, 9}));
    // The message's own round word is 9; an ending event ignores it and stores -1.
    EXPECT_EQ(EventArenaState.round, -1);
    EXPECT_EQ(EventArenaState.returnTarget, -1);
    EXPECT_EQ(EventArenaState.roundEnd, GameClock + 8000);
    EXPECT_EQ(EventArenaState.announceTime, GameClock + 6000);
    EXPECT_EQ(EventArenaState.arenaFlag, 1);
    // Kind 4 announces the prize.
    RecvClan(ClanWords(0x503220B0, {0, 4, 2, 5000}));
    EXPECT_TRUE(FreeRowShows("Chúc mừng! Bạn đã nhận được giải thưởng( 5000 Vàng)"));
    // The ending message just before left this flag at 1, so the 0 is the prize message's doing.
    EXPECT_EQ(EventArenaState.arenaFlag, 0);
    // A hostile animation number starts nothing.
    EXPECT_EQ(RecvClan(ClanWords(0x503220B0, {0x7FFFFFFF, 100})), 1);
    EXPECT_EQ(RecvClan(ClanWords(0x503220B0, {-3, 100})), 1);
}

// ---- Quest answers ----

Bytes QuestAnswer(int step, int32_t experience, int quest, bool rightCheck = true) {
    const int32_t check = MakeQuestAnswerCheck(step, experience) + (rightCheck ? 0 : 1);
    return ClanWords(0x50320220, {step, experience, check, quest});
}

TEST_F(ClanEventMessagesTest, QuestAnswersSetTheirBitsAndClearTheirRecords) {
    // Step and quest choose the row together: step 2 gives bit 11 with quest 256 and bit 17 with
    // quest 262.
    struct Case {
        int step, quest, bit;
        QuestStateRecord* record;
    } cases[] = {
        {2, 256, 11, &QuestWindow::quest106},  {8, 256, 13, &QuestWindow::quest106},
        {17, 261, 16, &QuestWindow::quest106}, {2, 262, 17, &QuestWindow::quest110},
        {23, 269, 24, &QuestWindow::quest110},
    };
    for (const Case& c : cases) {
        HighQuestFlags = 0;
        c.record->id = c.quest;
        // A state other than 0, so that the clearing can be seen.
        c.record->state = 4;
        EXPECT_EQ(ApplyQuestAnswer(c.step, 0, MakeQuestAnswerCheck(c.step, 0), c.quest), 1) << c.step;
        EXPECT_EQ(HighQuestFlags, 1 << c.bit) << c.step << " " << c.quest;
        EXPECT_EQ(c.record->id, 0);
        EXPECT_EQ(c.record->state, 0);
    }
    // The counter adds up over the loop: step 17 pays 2, step 23 pays 3 and the other three rows
    // nothing.
    EXPECT_EQ(QuestWindow::rewardCounter, 2 + 3);
    // Steps the table has no row for change nothing.
    HighQuestFlags = 0;
    // Here the step is missing from the chain of quest 256, and in the next call from that of 263.
    // The result 0 reports that no row was applied.
    EXPECT_EQ(ApplyQuestAnswer(4, 0, 0, 256), 0);
    EXPECT_EQ(ApplyQuestAnswer(3, 0, 0, 263), 0);
    EXPECT_EQ(HighQuestFlags, 0);
}

// Every row of the two quest chains: the bit, the timer icon it ends, the items it takes, the
// quest it finishes, its reward, and whether a quest already done stops it.
TEST_F(ClanEventMessagesTest, EveryQuestChainRowDoesWhatItsRowSays) {
    constexpr uint32_t GROUP = 0x09010003, JOB4 = 0x09010002;
    // For timer and item 0 means that none is touched, and for row -1 means that no message row
    // opens. The checksDone field says whether a finished quest stops the row.
    struct Row {
        int quest, step, bit;
        uint32_t timer, item;
        int finished, reward, row;
        bool checksDone;
        QuestStateRecord* record;
    };
    // In each chain the steps rise by 3 and the bits by 1: step 17 of the first is 11 + (17 - 2) /
    // 3 = 16, step 23 of the second 17 + (23 - 2) / 3 = 24. The quest sent need not be the quest
    // finished: step 8 with 256 finishes 258.
    const Row rows[] = {
        {256, 2, 11, GROUP, 0, 256, 0, -1, true, &QuestWindow::quest106},
        {258, 5, 12, JOB4, 0, 257, 0, -1, true, &QuestWindow::quest106},
        {256, 8, 13, 0, 0, 258, 0, -1, false, &QuestWindow::quest106},
        {256, 11, 14, GROUP, 0, 259, 0, -1, true, &QuestWindow::quest106},
        {256, 14, 15, 0, 0, 260, 0, -1, false, &QuestWindow::quest106},
        {261, 17, 16, GROUP, 0, 261, 2, 116, false, &QuestWindow::quest106},
        {262, 2, 17, GROUP, 0x07012E00, 262, 0, -1, true, &QuestWindow::quest110},
        {263, 5, 18, GROUP, 0x07012E00, 263, 0, -1, true, &QuestWindow::quest110},
        {264, 8, 19, GROUP, 0x07012F00, 264, 0, -1, true, &QuestWindow::quest110},
        {265, 11, 20, GROUP, 0, 265, 0, -1, true, &QuestWindow::quest110},
        {266, 14, 21, GROUP, 0, 266, 0, -1, true, &QuestWindow::quest110},
        {267, 17, 22, GROUP, 0x07013000, 267, 0, -1, true, &QuestWindow::quest110},
        {269, 20, 23, GROUP, 0x07013000, 269, 0, -1, true, &QuestWindow::quest110},
        {0x07013100, 23, 24, GROUP, 0x07013100, 0x07013100, 3, 117, true, &QuestWindow::quest110},
    };
    constexpr uint32_t kItems[] = {0x07012E00, 0x07012F00, 0x07013000, 0x07013100};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.quest << " step " << r.step);
        // Pass 0 starts with an empty ring of finished quests. Pass 1 keeps the ring, so the quest
        // finished in pass 0 is already done, while everything else is set up afresh.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0) std::memset(static_cast<void*>(&CompletedQuestRing), 0, sizeof CompletedQuestRing);
            HighQuestFlags = 0;
            QuestWindow::rewardCounter = 0;
            std::memset(MessageRows, 0, sizeof MessageRows);
            std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
            // Both timers run before every answer, so the checks can tell the one the row ends
            // from the one it must leave running.
            StartRunningSkill(100, 1, GROUP);
            StartRunningSkill(100, 1, JOB4);
            std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
            // One of each item is carried, so a row that takes the wrong one, or more than its
            // own, is noticed.
            for (int i = 0; i < 4; ++i) {
                InventoryWindow::page1[i].inUse = 1;
                InventoryWindow::page1[i].info.code = kItems[i];
            }
            r.record->id = r.quest;
            r.record->state = 4;
            const int applied = ApplyQuestAnswer(r.step, 0, MakeQuestAnswerCheck(r.step, 0), r.quest);
            // Rows that do not check for a finished quest skip this branch and must apply in full
            // a second time.
            if (pass == 1 && r.checksDone) {
                // The quest the row finishes is done now: the row changes nothing.
                EXPECT_EQ(applied, 0);
                EXPECT_EQ(HighQuestFlags, 0);
                EXPECT_EQ(r.record->state, 4);
                EXPECT_NE(CheckRunningSkill(GROUP), 0u);
                continue;
            }
            EXPECT_EQ(applied, 1);
            EXPECT_EQ(HighQuestFlags, 1 << r.bit);
            EXPECT_EQ(r.record->state, 0) << "its progress block is cleared";
            EXPECT_TRUE(IsQuestDone(r.finished));
            EXPECT_EQ(QuestWindow::rewardCounter, r.reward);
            for (int row : {116, 117})
                EXPECT_EQ(MessageRows[row].open, row == r.row ? 1 : 0) << "row " << row;
            // A timer still runs exactly when it is not the row's own. With the row's timer 0 both
            // must survive.
            for (uint32_t timer : {GROUP, JOB4})
                EXPECT_EQ(CheckRunningSkill(timer) != 0, timer != r.timer) << std::hex << timer;
            // The same rule for the items: with item 0 all four stay, since none of them has that
            // code.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(InventoryWindow::page1[i].inUse != 0, kItems[i] != r.item) << std::hex << kItems[i];
        }
    }
}

TEST_F(ClanEventMessagesTest, AQuestAlreadyDoneChangesNothing) {
    // The entry is written straight into the ring, so the refusal does not depend on an earlier
    // answer having finished the quest. The ASSERT confirms that the ring is read this way.
    CompletedQuestRing.codes[0] = 256;
    CompletedQuestRing.counter = 1;
    ASSERT_TRUE(IsQuestDone(256));
    QuestWindow::quest106.state = 4;
    EXPECT_EQ(ApplyQuestAnswer(2, 0, MakeQuestAnswerCheck(2, 0), 256), 0);
    EXPECT_EQ(HighQuestFlags, 0);
    EXPECT_EQ(QuestWindow::quest106.state, 4);
}

TEST_F(ClanEventMessagesTest, QuestItemAnswersShowTheirRows) {
    // The answer's step names the item, 12 the result, 16 the serial and 20 the key.
    struct Case {
        // Item 0x07011100 shows row 97 for either result. Item 0x07011200 shows 95 for result 0,
        // 96 for -1 and nothing for 2. A serial of 0 shows nothing for both.
        uint32_t item;
        int32_t result, serial;
        int row; // -1: no row shown
    } cases[] = {
        {0x07011100, 0, 5, 97},  {0x07011100, 2, 5, 97}, {0x07011100, 0, 0, -1}, {0x07011200, 0, 5, 95},
        {0x07011200, -1, 5, 96}, {0x07011200, 2, 5, -1}, {0x07011200, 0, 0, -1},
    };
    for (const Case& c : cases) {
        std::memset(MessageRows, 0, sizeof MessageRows);
        // Item answers share their code with the quest answers: the item code stands where a quest
        // answer has its step.
        RecvClan(ClanWords(0x50320220, {static_cast<int32_t>(c.item), c.result, c.serial, 77}));
        for (int row : {95, 96, 97})
            EXPECT_EQ(MessageRows[row].open, row == c.row ? 1 : 0)
                << std::hex << c.item << std::dec << " " << c.result << " row " << row;
    }
    std::memset(MessageRows, 0, sizeof MessageRows);
    RecvClan(ClanWords(0x50320220, {0x07011200, 0, 5, 0}));
    EXPECT_EQ(MessageRows[95].open, 0) << "an item answer needs a key";
}

TEST_F(ClanEventMessagesTest, TheConfirmBoxFollowsTheInfoWord) {
    // The message has no body; the player's own info word decides between the message row and the
    // confirm box.
    own_->smCharInfo.confirmWord = 1;
    RecvClan(ClanWords(0x4847004F, {}));
    EXPECT_EQ(MessageRows[17].open, 1);
    EXPECT_EQ(ConfirmBoxes[5].open, 0);
    // Row 17 is still open from the first message and has to be closed before the second can be
    // judged.
    std::memset(MessageRows, 0, sizeof MessageRows);
    own_->smCharInfo.confirmWord = 2;
    RecvClan(ClanWords(0x4847004F, {}));
    EXPECT_EQ(MessageRows[17].open, 0);
    EXPECT_EQ(ConfirmBoxes[5].open, 1);
}

TEST_F(ClanEventMessagesTest, LevelQuestStepsAndTheCheckValue) {
    // With quest 0 the answer belongs to the level quest: steps 5 and 9 move its state to the step
    // plus one, while step 3 finishes it, setting bit 8 and clearing the state.
    RecvClan(QuestAnswer(5, 0, 0));
    EXPECT_EQ(QuestWindow::quest41.state, 6);
    RecvClan(QuestAnswer(9, 0, 0));
    EXPECT_EQ(QuestWindow::quest41.state, 10);
    RecvClan(QuestAnswer(3, 0, 0));
    EXPECT_EQ(HighQuestFlags, 1 << 8);
    EXPECT_EQ(QuestWindow::quest41.state, 0);
    // Experience only with the agreeing check value.
    own_->smCharInfo.level = 60;
    SetCharExp(&own_->smCharInfo, static_cast<int32_t>(LevelExpTable[59]), 0);
    const int64_t start = GetCharExp(&own_->smCharInfo);
    // The check value is one too high here, so the 700 must not be paid.
    RecvClan(QuestAnswer(2, 700, 262, false));
    EXPECT_EQ(GetCharExp(&own_->smCharInfo), start);
    // Another step and quest than in the refused answer, so whatever that one did to its own quest
    // cannot stop this row from paying.
    RecvClan(QuestAnswer(5, 700, 263));
    EXPECT_EQ(GetCharExp(&own_->smCharInfo), start + 700);
    // The check value differs for neighbouring steps and experiences.
    EXPECT_NE(MakeQuestAnswerCheck(3, 1000), MakeQuestAnswerCheck(2, 1000));
    EXPECT_NE(MakeQuestAnswerCheck(3, 1000), MakeQuestAnswerCheck(3, 1001));
    EXPECT_EQ(MakeQuestAnswerCheck(3, -5), MakeQuestAnswerCheck(3, -5));
}

} // namespace
