// The small rules of play: motion speeds, the server clock, the quit request, the chat shortcuts,
// party flags, the monster-information cache, the eating motion, the character near a point and
// the armour bonus.
#include "world_fixture.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/string_utils.h"
#include "clan/clan_input.h"
#include "clan/clan_services.h"
#include "interface/quest_services.h"
#include "gamedata/item_info.h"
#include "interface/interface_states.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "net/message_codes.h"
#include "protocol/unit_info_messages.h"
#include "protocol/unit_streams.h"
#include "support/guards.h"
#include "units/unit_services.h"
#include "world/char_near.h"
#include "world/play_rules.h"
#include "world/world_input.h"
#include "world/world_services.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using unit_test::Save;
using unit_test::SavedBytes;

// Puts back every global the test changes.
class Guards {
  public:
    // Call this before the first change to the global, because the value put back is the one found
    // here. Keep each global once: the order in which a vector destroys its elements is not
    // specified, so two saved values of one global could go back in either order.
    template <class T> void Keep(T& value) { saved_.push_back(Save(value)); }

  private:
    // The saved values live exactly as long as the Guards object, so the globals go back even when
    // an ASSERT leaves the test early.
    std::vector<std::unique_ptr<SavedBytes>> saved_;
};

// Speeds are held to 6 through 12. Each step above 6 adds 32 to the motion speed and 10 to the
// skill speed: 9 is three steps, so 256 + 96 = 352 and 80 + 30 = 110. Anything below 6 counts as
// 6, and 40 counts as 12.
TEST(MotionSpeedTest, AttackSpeedGivesTheMotionAndSkillFrameSpeeds) {
    struct Case {
        int speed, motion, skill;
    } cases[] = {{-5, 256, 80}, {0, 256, 80},   {6, 256, 80},  {7, 288, 90},
                 {9, 352, 110}, {12, 448, 140}, {40, 448, 140}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetMotionSpeedByAttackSpeed(c.speed), c.motion) << c.speed;
        EXPECT_EQ(GetSkillMotionSpeed(c.speed), c.skill) << c.speed;
    }
    // One to five bonus steps add 10 each to the skill speed, so speed 12 with 5 steps gives 140 +
    // 50 = 190. A step count outside that range adds nothing rather than being cut to the nearest
    // limit: 6 steps at speed 6 stay at 80.
    struct Bonus {
        int speed, steps, result;
    } bonus[] = {{6, 1, 90}, {6, 5, 130}, {12, 5, 190}, {6, 0, 80}, {6, 6, 80}, {12, -1, 140}};
    for (const Bonus& b : bonus)
        EXPECT_EQ(GetSkillMotionSpeedBonus(b.speed, b.steps), b.result) << b.speed << "/" << b.steps;
}

TEST(ServerClockTest, CountsWholeSecondsOfGameClockSinceTheTimeArrived) {
    Guards g;
    g.Keep(ServerClockTime);
    g.Keep(ServerClockTick);
    g.Keep(GameClock);
    struct Case {
        DWORD time, tick, clock, result;
    } cases[] = {
        {0, 5000, 99000, 0},                       // nothing received yet
        {1000000, 5000, 5000, 1000000},            //
        {1000000, 5000, 5999, 1000000},            // part of a second does not count
        {1000000, 5000, 6000, 1000001},            //
        {1000000, 0xFFFFF000u, 0x1000, 1000008},   // the clock wrapped: 8192 ms later
        {1000000, 5000, 4999, 1000000 + 4294967u}, // a clock behind the stamp counts as far ahead
    };
    // The result is the received time plus the unsigned clock difference divided by 1000. 0x1000 -
    // 0xFFFFF000 wraps to 0x2000, which is 8192 ms or 8 whole seconds. 4999 - 5000 wraps to
    // 4294967295 ms, hence the 4294967 seconds in the last row.
    for (const Case& c : cases) {
        ServerClockTime = c.time;
        ServerClockTick = c.tick;
        GameClock = c.clock;
        EXPECT_EQ(GetServerTime(), c.result) << c.time << " " << c.tick << " " << c.clock;
    }
}

// The two kinds of refusal leave different traces: a recent fight stamps QuitRefusalTime, an open
// item window sets WindowNoticeEndTime. A quit already requested is confirmed before either is
// looked at, as the last row has everything against it and still returns 1.
TEST(QuitRuleTest, AFightOrAnOpenItemWindowHoldsTheQuitBack) {
    Guards g;
    g.Keep(QuitRequested);
    g.Keep(GameClock);
    g.Keep(LastFightTime);
    g.Keep(QuitRefusalTime);
    g.Keep(WindowNoticeEndTime);
    g.Keep(TradeWindow::isOpen);
    g.Keep(WarehouseWindow::isOpen);
    g.Keep(ExtraItemWindow::isOpen);
    g.Keep(SecondExtraItemWindow::isOpen);
    struct Case {
        const char* name;
        int quitting;
        DWORD sinceFight; // 0: no fight
        int trade, warehouse, extra, secondExtra;
        int result, quits;
        bool refusal, notice;
    } cases[] = {
        {"nothing holds it", 0, 0, 0, 0, 0, 0, 1, 1, false, false},
        {"9.9 s after a fight", 0, 9900, 0, 0, 0, 0, 0, 0, true, false},
        {"just short of 10 s", 0, 9999, 0, 0, 0, 0, 0, 0, true, false},
        {"10 s after a fight", 0, 10000, 0, 0, 0, 0, 1, 1, false, false},
        {"a trade open", 0, 0, 1, 0, 0, 0, 0, 0, false, true},
        {"the warehouse open", 0, 20000, 0, 1, 0, 0, 0, 0, false, true},
        {"the sixth item window open", 0, 0, 0, 0, 1, 0, 0, 0, false, true},
        {"the seventh item window open", 0, 0, 0, 0, 0, 1, 0, 0, false, true},
        {"already quitting", 1, 100, 1, 1, 1, 1, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is far above the longest wait in the table, so no fight time comes out as 0,
        // which stands for no fight. A wait of 9900 gives 490100.
        GameClock = 500000;
        QuitRequested = c.quitting;
        LastFightTime = c.sinceFight ? GameClock - c.sinceFight : 0;
        // Both stamps start at 0 in each case, so a value left by the case before cannot pass for
        // a new refusal.
        QuitRefusalTime = WindowNoticeEndTime = 0;
        TradeWindow::isOpen = c.trade;
        WarehouseWindow::isOpen = c.warehouse;
        ExtraItemWindow::isOpen = c.extra;
        SecondExtraItemWindow::isOpen = c.secondExtra;
        EXPECT_EQ(TryQuitGame(), c.result);
        EXPECT_EQ(QuitRequested, c.quits);
        EXPECT_EQ(QuitRefusalTime, c.refusal ? GameClock : 0u);
        // The notice runs for 2000 ms from the refusal, here until 502000.
        EXPECT_EQ(WindowNoticeEndTime, c.notice ? GameClock + 2000 : 0u);
    }
}

// The main window with its chat edit control, for the chat shortcuts.
class ChatShortcutTest : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so g, declared first, goes last and puts the globals
    // back after player and windows_ are gone.
    Guards g;
    testing_support::ScopedWindowLayer windows_;
    smUNIT player;

    void SetUp() override {
        g.Keep(MainWindow);
        g.Keep(ChatEdit);
        g.Keep(ActiveChatEdit);
        g.Keep(ChatBoxOpen);
        g.Keep(WhisperTarget);
        g.Keep(WhisperTargetLength);
        g.Keep(PlayerUnit);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "ChatShortcutTest";
        // The result is ignored because SetUp runs for each test and registers the same name
        // again. Whether the class is new or already there, the window below can be made from it.
        RegisterClassA(&wc);
        MainWindow = CreateWindowExA(0, "ChatShortcutTest", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                     nullptr, nullptr);
        ChatEdit = CreateWindowExA(0, "EDIT", "", 0x40801004, 10, 400, 500, 40, MainWindow, nullptr, nullptr,
                                   nullptr);
        ActiveChatEdit = nullptr;
        ChatBoxOpen = 0;
        WhisperTarget[0] = 0;
        WhisperTargetLength = 0;
        PlayerUnit = &player;
        // The clan input switch is reached only through its functions, so Guards cannot keep it.
        // It is turned off here and again in TearDown instead.
        SetClanChatInputOn(0);
    }
    void TearDown() override { SetClanChatInputOn(0); }
    // Text longer than 127 bytes would come back cut, which is ample for the prefixes and names
    // used here.
    std::string EditText() {
        char text[128] = {};
        GetWindowTextA(ChatEdit, text, sizeof text);
        return text;
    }
    // A caret is a selection whose start and end agree. If text is selected the result is
    // 0xFFFFFFFF, which no test expects, so a stray selection fails the check.
    DWORD Caret() {
        DWORD start = 0, end = 0;
        SendMessageA(ChatEdit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return start == end ? end : 0xFFFFFFFFu;
    }
};

TEST_F(ChatShortcutTest, AWhisperPutsThePrefixIntoTheOpenChatLine) {
    // Clan input is on beforehand so that the check further down shows the whisper turning it off.
    SetClanChatInputOn(1);
    EXPECT_EQ(BeginWhisper("Mirabel"), 1);
    EXPECT_STREQ(WhisperTarget, "Mirabel");
    EXPECT_EQ(EditText(), "/:Mirabel ");
    // The length covers the whole prefix: 2 for the slash and colon, 7 for the name and 1 for the
    // space. The caret stands right behind it, where typing goes on.
    EXPECT_EQ(WhisperTargetLength, 10);
    EXPECT_EQ(Caret(), 10u);
    EXPECT_EQ(ActiveChatEdit, ChatEdit);
    EXPECT_EQ(ChatBoxOpen, 1);
    EXPECT_EQ(IsClanChatInputOn(), 0);
    // The window procedure reopens the whisper with the stored name itself.
    EXPECT_EQ(BeginWhisper(WhisperTarget), 1);
    EXPECT_STREQ(WhisperTarget, "Mirabel");
    EXPECT_EQ(EditText(), "/:Mirabel ");
}

TEST_F(ChatShortcutTest, ALongNameIsCutToTheTargetWithoutSplittingACharacter) {
    // 30 ASCII letters and then a three-byte character: only the letters fit in 31 bytes.
    const std::string name = std::string(30, 'a') + "\xE6\x9D\xB1" + "b";
    // The name has 34 bytes. A plain cut at 31 would keep the 30 letters and the lone first byte
    // of the three-byte character, so the cut has to fall back to 30.
    EXPECT_EQ(BeginWhisper(name.c_str()), 1);
    EXPECT_EQ(std::string(WhisperTarget), std::string(30, 'a'));
    EXPECT_EQ(EditText(), "/:" + std::string(30, 'a') + " ");
}

TEST_F(ChatShortcutTest, ClanChatTogglesForClanMembersOnly) {
    // Clan code 0 means no clan. The toggle then returns 0 and touches nothing, so ActiveChatEdit
    // is still the null pointer from SetUp.
    player.smCharInfo.clanCode = 0;
    EXPECT_EQ(ToggleClanChat(), 0);
    EXPECT_EQ(IsClanChatInputOn(), 0);
    EXPECT_EQ(ActiveChatEdit, nullptr);

    // A partner is put in place first, as an empty target would hide whether the toggle clears it.
    std::strcpy(WhisperTarget, "Mirabel");
    player.smCharInfo.clanCode = 1234;
    EXPECT_EQ(ToggleClanChat(), 1);
    EXPECT_EQ(IsClanChatInputOn(), 1);
    EXPECT_EQ(EditText(), "/CLAN> ");
    EXPECT_EQ(WhisperTarget[0], 0) << "clan chat forgets the whisper partner";
    EXPECT_EQ(WhisperTargetLength, 7);
    EXPECT_EQ(Caret(), 7u);
    EXPECT_EQ(ChatBoxOpen, 1);

    // Switching off also empties the line, so the clan prefix is not left behind in ordinary chat.
    EXPECT_EQ(ToggleClanChat(), 1);
    EXPECT_EQ(IsClanChatInputOn(), 0);
    EXPECT_EQ(EditText(), "");
}

TEST(PartyFlagTest, UnitsOnThePartyListAreFlagged) {
    Guards g;
    g.Keep(PartyWindow::memberCount);
    g.Keep(PartyWindow::memberId);
    for (int i = 0; i < 3; ++i)
        g.Keep(OtherUnits[i]);
    // Only the first two ids count. Unit 1 carries the third, 503, to show that the search stops
    // at the count and not at the end of the array.
    PartyWindow::memberCount = 2;
    PartyWindow::memberId[0] = 501;
    PartyWindow::memberId[1] = 502;
    PartyWindow::memberId[2] = 503; // past the count
    const uint32_t ids[3] = {502, 503, 777};
    for (int i = 0; i < 3; ++i) {
        OtherUnits[i].serverId = ids[i];
        OtherUnits[i].inUse = 1;
        // Every flag starts at 1, so a unit that is not on the list passes only if its flag is
        // really cleared.
        OtherUnits[i].partyFlag = 1;
    }
    // With a unit given, only the list decides and the result is that unit's flag: 502 is listed,
    // 503 is past the count.
    EXPECT_EQ(UpdatePartyFlags(&OtherUnits[0]), 1);
    EXPECT_EQ(UpdatePartyFlags(&OtherUnits[1]), 0);
    EXPECT_EQ(OtherUnits[1].partyFlag, 0);
    // The single call above has cleared this flag. It is set again so that the pass over the whole
    // table has something to clear.
    OtherUnits[1].partyFlag = 1;
    // A null unit means all units: the listed one keeps its flag, the other two lose theirs.
    EXPECT_EQ(UpdatePartyFlags(nullptr), 1);
    EXPECT_EQ(OtherUnits[0].partyFlag, 1);
    EXPECT_EQ(OtherUnits[1].partyFlag, 0);
    EXPECT_EQ(OtherUnits[2].partyFlag, 0);
    // The old ids are still in the array, 502 among them, so this shows that the count alone
    // empties the list.
    PartyWindow::memberCount = 0;
    EXPECT_EQ(UpdatePartyFlags(&OtherUnits[0]), 0) << "an empty list flags nobody";
}

// The cache is one global, so it is saved and then emptied before each test. The helpers build
// monster records for it, and the raw position messages that are looked up in it.
class UnitInfoCacheTest : public ::testing::Test {
  protected:
    Guards g;
    void SetUp() override {
        g.Keep(UnitInfoCache);
        ClearUnitInfoCache();
    }
    static TransUnitInfo Monster(const char* name, int kind = UNIT_KIND_MONSTER, int subtype = 0) {
        smUNITINFO info{};
        // The structure starts zeroed and the copy leaves out the last byte, so a long name is cut
        // but still ends in a zero.
        std::strncpy(info.szName, name, sizeof(info.szName) - 1);
        info.kind = kind;
        info.unitSubtype = subtype;
        // The monster is made hurt, 3 of 250, so that a later check can tell a full life of 250
        // from the life it came with.
        info.life = 3;
        info.lifeMax = 250;
        return MakeUnitInfo(info, 0, 0, 0, 0);
    }
    // Copying the bytes writes the value at any offset, whatever its alignment.
    static void Put(std::vector<BYTE>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
    template <class T> static std::vector<BYTE> Bytes(const T& m) {
        const BYTE* p = reinterpret_cast<const BYTE*>(&m);
        return std::vector<BYTE>(p, p + sizeof m);
    }
    // A position stream with `records` records, the last at x, y, z with angles 1, 2, 3, that says
    // it holds `declared`.
    static std::vector<BYTE> Stream(uint32_t key, int records, int declared, int x, int y, int z) {
        // A negative count is built as an empty stream. The count the message claims is written
        // separately below.
        const int held = records > 0 ? records : 0;
        std::vector<BYTE> b(static_cast<size_t>(UnitStreamSize(held, 0)));
        TransUnitStream head = MakeUnitStreamHeader(4242, held, 0);
        // A position message does not carry the monster's name. It carries the name's hash in
        // unitValue, and the cache is searched by that.
        head.unitValue = static_cast<int32_t>(key);
        UnitStreamWriter out(b.data(), static_cast<int>(b.size()), head);
        for (int i = 0; i < held; ++i) {
            smUNIT_RING_RECORD r{};
            // The records lead up to x one step at a time: three records ending at 5000 have 4998,
            // 4999 and 5000. Taking any but the last would therefore show.
            r.x = x - (held - 1 - i);
            r.y = y;
            r.z = z;
            r.angleX = 1;
            r.heading = 2;
            r.angleZ = 3;
            EXPECT_TRUE(out.AddRecord(0, r));
        }
        out.Finish();
        // The claimed count goes in after the writer has finished, so it can disagree with the
        // records that are really there while the rest of the message stays well formed.
        Put(b, offsetof(TransUnitStream, recordCount), declared);
        return b;
    }
};

TEST_F(UnitInfoCacheTest, KeepsEachMonsterOnceByItsName) {
    const TransUnitInfo bog = Monster("Bog Lurker");
    EXPECT_EQ(AddCachedUnitInfo(&bog), 1);
    EXPECT_EQ(AddCachedUnitInfo(&bog), 0) << "known already";
    const TransUnitInfo player = Monster("Mirabel", UNIT_KIND_PLAYER);
    const TransUnitInfo summoned = Monster("Ghost Hound", UNIT_KIND_MONSTER, 160);
    // Neither a player nor a monster of subtype 160 is kept, so the count stays at 1.
    EXPECT_EQ(AddCachedUnitInfo(&player), 0);
    EXPECT_EQ(AddCachedUnitInfo(&summoned), 0);
    EXPECT_EQ(UnitInfoCache.count, 1);
    // The loop starts at 1 because Bog Lurker already has one of the places. Each name is
    // different, since a repeated one would be turned down and the cache would never fill.
    for (int i = 1; i < UNIT_INFO_CACHE_MAX; ++i) {
        const TransUnitInfo m = Monster(("Crawler " + std::to_string(i)).c_str());
        ASSERT_EQ(AddCachedUnitInfo(&m), 1) << i;
    }
    const TransUnitInfo late = Monster("Late Crawler");
    EXPECT_EQ(AddCachedUnitInfo(&late), 0) << "a full cache keeps what it has";
    EXPECT_EQ(UnitInfoCache.count, UNIT_INFO_CACHE_MAX);
}

TEST_F(UnitInfoCacheTest, APositionMessageOfACachedMonsterGivesItsInformationAtThatPlace) {
    const TransUnitInfo bog = Monster("Bog Lurker");
    ASSERT_EQ(AddCachedUnitInfo(&bog), 1);
    const uint32_t key = GetNameHash("Bog Lurker");

    // The single message and the stream further down carry the same key but different ids and
    // places, so the second result cannot be left over from the first.
    sUNIT_STATE single = MakeUnitState(777, 1000, 2000, -3000);
    single.unitValue = static_cast<int32_t>(key);
    TransUnitInfo* t = UpdateCachedUnitPos(&single);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->id, 777);
    EXPECT_EQ(t->smCharInfo.serial, 777);
    EXPECT_EQ(t->x, 1000);
    EXPECT_EQ(t->y, 2000);
    EXPECT_EQ(t->z, -3000);
    EXPECT_EQ(t->reserved[0], 1000) << "the target point";
    EXPECT_EQ(t->reserved[2], -3000);
    // The life reported is the full 250 and not the 3 the monster was made with.
    EXPECT_EQ(t->smCharInfo.life, 250);
    EXPECT_STREQ(t->smCharInfo.szName, "Bog Lurker");

    std::vector<BYTE> stream = Stream(key, 3, 3, 5000, 600, 7000);
    t = UpdateCachedUnitPos(stream.data());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->id, 4242);
    EXPECT_EQ(t->x, 5000) << "the last record";
    EXPECT_EQ(t->y, 600);
    EXPECT_EQ(t->z, 7000);
    // For a stream the reserved bytes hold the last record's angles as 16-bit numbers, where a
    // single message puts its target point. They are copied out because the field has another
    // type.
    int16_t angles[3];
    std::memcpy(angles, t->reserved, sizeof(angles));
    EXPECT_EQ(angles[0], 1);
    EXPECT_EQ(angles[2], 3);
}

TEST_F(UnitInfoCacheTest, MessagesThatNameNoCachedMonsterOrDoNotHoldTheirRecordsFindNothing) {
    const TransUnitInfo bog = Monster("Bog Lurker");
    ASSERT_EQ(AddCachedUnitInfo(&bog), 1);
    const uint32_t key = GetNameHash("Bog Lurker");
    struct Case {
        const char* name;
        std::vector<BYTE> message;
    } cases[] = {
        {"a stream without records", Stream(key, 0, 0, 0, 0, 0)},
        {"a stream claiming more records than it holds", Stream(key, 2, 3, 0, 0, 0)},
        {"a negative record count", Stream(key, 1, -1, 0, 0, 0)},
        {"an unknown monster", Stream(key + 1, 2, 2, 0, 0, 0)},
        {"another message",
         [&] {
             std::vector<BYTE> b = Stream(key, 1, 1, 0, 0, 0);
             // Only the code changes. The records and the key are still good, so the code alone
             // must cause the refusal.
             Put(b, offsetof(smPACKET_HEADER, code), int32_t(MSG_UNIT_INFO_FULL));
             return b;
         }()},
        {"a single record cut short",
         [&] {
             sUNIT_STATE m = MakeUnitState(0, 0, 0, 0);
             m.unitValue = static_cast<int32_t>(key);
             // The declared size ends right before unitValue. The key is still in the bytes behind
             // it and does match, so this shows that the size is checked before the key is read.
             m.head.size = offsetof(sUNIT_STATE, unitValue);
             return Bytes(m);
         }()},
    };
    // None of these may yield the cached monster, even though all but the unknown one carry its
    // key.
    for (const Case& c : cases)
        EXPECT_EQ(UpdateCachedUnitPos(c.message.data()), nullptr) << c.name;
    EXPECT_EQ(UpdateCachedUnitPos(nullptr), nullptr);
}

class EatMotionTest : public unit_test::UnitFixture {};

TEST_F(EatMotionTest, APotionStartsOrQueuesTheEatingMotion) {
    auto unit = MakeUnit(unit_test::kHero);
    ASSERT_TRUE(unit);
    // BeginEatMotion works on the global player, so the test's own unit takes that place until the
    // end.
    PlayerUnit = unit.get();
    struct Case {
        const char* name;
        int life, state;
        int result, stateAfter, queued;
    } cases[] = {
        {"standing", 100, MOTION_STATE_STAND, 1, MOTION_STATE_EAT, 0},
        {"attacking", 100, MOTION_STATE_ATTACK, 1, MOTION_STATE_ATTACK, MOTION_STATE_EAT},
        {"using a skill", 100, MOTION_STATE_SKILL, 1, MOTION_STATE_SKILL, MOTION_STATE_EAT},
        {"dying", 100, MOTION_STATE_DIE, 0, MOTION_STATE_DIE, 0},
        {"already eating", 100, MOTION_STATE_EAT, 0, MOTION_STATE_EAT, 0},
        {"dead", 0, MOTION_STATE_STAND, 0, MOTION_STATE_STAND, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit->smCharInfo.life = int16_t(c.life);
        // The queue is emptied for each case, as the attacking case leaves the eating motion in it
        // for the next one.
        unit->queuedMotionState = 0;
        smMOTIONDEF other{};
        if (c.state == MOTION_STATE_SKILL || c.state == MOTION_STATE_DIE) {
            other.stateCode = c.state; // the sample hero has no such motion without a skill
            unit->motion = &other;
        } else {
            unit->SetMotion(c.state);
            ASSERT_EQ(unit->motion->stateCode, c.state);
        }
        // A standing unit eats at once. During an attack or a skill the running motion stays and
        // eating is queued behind it. Dying, already eating or having no life returns 0 and
        // changes nothing.
        EXPECT_EQ(BeginEatMotion(), c.result);
        ASSERT_NE(unit->motion, nullptr);
        EXPECT_EQ(unit->motion->stateCode, c.stateAfter);
        EXPECT_EQ(unit->queuedMotionState, c.queued);
    }
    // This checks the call without a player, and it also keeps the global from pointing at the
    // unit once the unique pointer has freed it.
    PlayerUnit = nullptr;
    EXPECT_EQ(BeginEatMotion(), 0);
}

TEST(CharNearTest, FindsTheFirstLiveRecentUnitWithinSixteenUnits) {
    Guards g;
    g.Keep(GameClock);
    for (int i = 0; i < 4; ++i)
        g.Keep(OtherUnits[i]);
    GameClock = 1000000;
    // x and z are given in whole units and stored with 8 fraction bits, so 15 becomes 3840. The
    // height y is stored as given, which is why its limit in the table is 4096, the same 16 units
    // times 256.
    auto place = [](smUNIT& u, int x, int y, int z, int life, DWORD age) {
        u.inUse = 1;
        u.pX = x * 256;
        u.pY = y;
        u.pZ = z * 256;
        u.smCharInfo.life = int16_t(life);
        u.lastUpdateTime = GameClock - age;
    };
    // The ground distance is compared squared, below 16 * 16 = 256: 11 by 11 gives 242 and is
    // near, 12 by 12 gives 288 and is not, and exactly 16 is out. In the last row 65536 squared is
    // 2 to the 32nd, which a 32-bit product would turn into 0 and so into a unit right there.
    struct Case {
        const char* name;
        int x, y, z, life;
        DWORD age;
        bool found;
    } cases[] = {
        {"right there", 0, 0, 0, 10, 0, true},
        {"15 units away", 15, 0, 0, 10, 0, true},
        {"16 units away", 16, 0, 0, 10, 0, false},
        {"11 by 11 units away", 11, 0, 11, 10, 0, true},
        {"12 by 12 units away", 12, 0, 12, 10, 0, false},
        {"4095 above", 0, 4095, 0, 10, 0, true},
        {"4096 above", 0, 4096, 0, 10, 0, false},
        {"dead", 0, 0, 0, 0, 0, false},
        {"silent for 6999 ms", 0, 0, 0, 10, 6999, true},
        {"silent for 7000 ms", 0, 0, 0, 10, 7000, false},
        {"far across the world", 65536, 0, 65536, 10, 0, false},
    };
    // The first four places are emptied so that only the unit put into place 2 can be found. Its
    // index also shows that the search goes past unused entries.
    for (int i = 0; i < 4; ++i)
        OtherUnits[i].inUse = 0;
    for (const Case& c : cases) {
        place(OtherUnits[2], c.x, c.y, c.z, c.life, c.age);
        EXPECT_EQ(FindCharNear(0, 0, 0), c.found ? &OtherUnits[2] : nullptr) << c.name;
    }
    // Unit 1 is 3 by 3 units away and unit 2 stands on the very point. The nearer one still loses
    // to the lower index.
    place(OtherUnits[1], 3, 0, 3, 10, 0);
    place(OtherUnits[2], 0, 0, 0, 10, 0);
    EXPECT_EQ(FindCharNear(0, 0, 0), &OtherUnits[1]) << "the first in table order";
}

// The item under the cursor: the inventory's first, then the viewed personal shop's, then the
// NPC shop's, each only while its window is open.
TEST(SelectedItemTest, TheCursorPicksTheInventoryThenThePersonalShopThenTheNpcShop) {
    Guards g;
    g.Keep(FrameMouseX);
    g.Keep(FrameMouseY);
    g.Keep(InventoryWindow::isOpen);
    g.Keep(InventoryWindow::page1);
    g.Keep(InventoryWindow::costumeView);
    g.Keep(PersonalShopViewWindow::isOpen);
    g.Keep(PersonalShopViewWindow::items);
    g.Keep(ShopWindow::isOpen);
    g.Keep(ShopWindow::shown);
    g.Keep(WindowSlideOffsets);
    constexpr int kShopWindow = 2, kPersonalShopViewWindow = 9, kSlidIn = 384;
    // With both shop windows slid in, their items are found at the coordinates given below.
    WindowSlideOffsets[kShopWindow].offset = kSlidIn;
    WindowSlideOffsets[kPersonalShopViewWindow].offset = kSlidIn;
    // Zeroed items are not in use, so only those placed below can be found, whatever an earlier
    // test left in these tables.
    std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof(InventoryWindow::page1));
    std::memset(static_cast<void*>(PersonalShopViewWindow::items), 0, sizeof(PersonalShopViewWindow::items));
    std::memset(static_cast<void*>(ShopWindow::shown), 0, sizeof(ShopWindow::shown));
    InventoryWindow::costumeView = 0;
    auto place = [](sITEM& item, int x, int y, int w, int h) {
        item.inUse = 1;
        item.x = x;
        item.y = y;
        item.pixelWidth = w;
        item.pixelHeight = h;
    };
    // Each alone at its own place, and one of each stacked around (160, 200). The NPC shop's
    // items stand on its grid of 22-pixel cells from (21, 86).
    place(InventoryWindow::page1[5], 100, 100, 22, 22);
    place(PersonalShopViewWindow::items[3], 230, 100, 44, 22);
    // The item starts at (87, 130) and is two cells high. Only its first cell, down to 152, picks
    // it, so the cursor at y 135 finds it and at 157 does not.
    place(ShopWindow::shown[4], 21 + 3 * 22, 86 + 2 * 22, 22, 44);
    place(InventoryWindow::page1[6], 150, 190, 22, 22);
    place(PersonalShopViewWindow::items[1], 150, 190, 22, 22);
    // The grid puts this one at (153, 196) and not at 150, 190 like the other two. The point (160,
    // 200) lies inside all three.
    place(ShopWindow::shown[1], 21 + 6 * 22, 86 + 5 * 22, 22, 22);
    sITEM* const inventory = &InventoryWindow::page1[5];
    sITEM* const personal = &PersonalShopViewWindow::items[3];
    sITEM* const shop = &ShopWindow::shown[4];
    const struct Case {
        const char* what;
        int x, y;
        int inventoryOpen, personalOpen, shopOpen;
        sITEM* found;
    } cases[] = {
        {"an inventory item", 110, 110, 1, 1, 1, inventory},
        {"the inventory closed", 110, 110, 0, 1, 1, nullptr},
        {"a personal shop item", 260, 110, 1, 1, 1, personal},
        {"the personal shop closed", 260, 110, 1, 0, 1, nullptr},
        {"an NPC shop item's own cell", 95, 135, 1, 1, 1, shop},
        {"the NPC shop item's lower cell is not its place", 95, 157, 1, 1, 1, nullptr},
        {"the NPC shop closed", 95, 135, 1, 1, 0, nullptr},
        {"nothing under the cursor", 400, 400, 1, 1, 1, nullptr},
        {"all three stacked", 160, 200, 1, 1, 1, &InventoryWindow::page1[6]},
        {"stacked, no inventory", 160, 200, 0, 1, 1, &PersonalShopViewWindow::items[1]},
        {"stacked, only the NPC shop", 160, 200, 0, 0, 1, &ShopWindow::shown[1]},
    };
    // The windows are switched per case while the items stay put. The stacked rows close one
    // window after another, and each time the next in the order comes up.
    for (const Case& c : cases) {
        FrameMouseX = c.x;
        FrameMouseY = c.y;
        InventoryWindow::isOpen = c.inventoryOpen;
        PersonalShopViewWindow::isOpen = c.personalOpen;
        ShopWindow::isOpen = c.shopOpen;
        EXPECT_EQ(GetSelectedItemSlot(), c.found) << c.what;
    }
}

// The upper 16 bits of the code choose the family, the next byte is the index and the lowest byte
// must be 0. 0x02011400 is family 0x0201 with index 20, which adds 8.4 to 10. Family 0x0206, index
// 21, index 0 and a lowest byte of 1 all leave the absorb value as it was.
TEST(ArmorBonusTest, TheItemCodeAddsItsFixedBonusToTheAbsorbValue) {
    struct Case {
        uint32_t code;
        float absorb, result;
    } cases[] = {
        {0x02011400, 10.0f, 18.4f}, {0x02010100, 10.0f, 10.0f}, {0x02020A00, 1.0f, 2.1f},
        {0x02041400, 0.0f, 2.4f},   {0x02050100, 2.5f, 2.5f},   {0x02051300, 0.0f, 6.8f},
        {0x02061400, 10.0f, 10.0f}, {0x02011500, 10.0f, 10.0f}, {0x02011401, 10.0f, 10.0f},
        {0x02010000, 10.0f, 10.0f},
    };
    for (const Case& c : cases) {
        sITEMINFO item{};
        item.code = c.code;
        item.absorb = c.absorb;
        EXPECT_FLOAT_EQ(GetArmorStatBonus(&item), c.result) << std::hex << c.code;
    }
}

TEST(ArmorBonusTest, EveryRowOfTheBonusTableAddsItsValue) {
    // The bonus of each family for indices 1 to 20; index 0 and 21 of each family add nothing.
    const struct Row {
        uint32_t family;
        float bonus[20];
    } rows[] = {
        {0x0201, {0,    0.3f, 0.6f, 1,    1.3f, 1.6f, 1.9f, 2.3f, 2.6f, 3,
                  3.4f, 3.7f, 4,    4.2f, 4.5f, 4.8f, 5.3f, 6,    7,    8.4f}},
        {0x0202, {0,    0,    0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1.1f,
                  1.3f, 1.5f, 1.7f, 1.9f, 2.1f, 2.3f, 2.5f, 2.7f, 2.9f, 3.1f}},
        {0x0203, {0,    0,    0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.9f,
                  1.1f, 1.3f, 1.5f, 1.7f, 1.9f, 2.1f, 2.3f, 2.5f, 2.7f, 2.9f}},
        {0x0204, {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1, 1,    1.1f, 1.3f, 1.4f,
                  1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2, 2.1f, 2.2f, 2.3f, 2.4f}},
        {0x0205, {0, 0.3f, 0.6f, 0.9f, 1.2f, 1.5f, 1.8f, 2.1f, 2.4f, 2.7f,
                  3, 3.3f, 3.6f, 3.9f, 4.2f, 4.5f, 4.9f, 5.5f, 6.8f, 8}},
    };
    for (const Row& row : rows) {
        // The loop runs one index past each end of the table, to show that the neighbours add
        // nothing.
        for (uint32_t index = 0; index <= 21; ++index) {
            sITEMINFO item{};
            // Family 0x0201 with index 20 gives 0x02011400, the first code of the test above.
            item.code = (row.family << 16) | (index << 8);
            item.absorb = 10.0f;
            // The range test comes before the lookup, as index 0 or 21 would read outside the 20
            // values.
            const float bonus = index >= 1 && index <= 20 ? row.bonus[index - 1] : 0.0f;
            EXPECT_FLOAT_EQ(GetArmorStatBonus(&item), 10.0f + bonus) << std::hex << item.code;
        }
    }
}

} // namespace
