// The floating combat numbers: the own character's reports on the Main link and their rate limit,
// entries in the 350-slot ring, the fade and the rise over the frames on the manual clock, and the
// numbers drawn in the combat-number fonts.
#include "hub_input_fixture.h"

#include "effects/particle_fixture.h"

#include "interface/interface_states.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/send_path.h"
#include "support/guards.h"
#include "units/unit.h"
#include "widgets/bitmap_font.h"
#include "widgets/damage_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using testing_support::ScopedValue;

// The message the last send handed to the encoder.
smCOMBAT_INFO SentMessage;
// Counts calls of CopyingEncoder, so a test can tell a report that was sent from one that was held
// back.
int SendCount = 0;

// Stands in for the encoder during a send: it keeps a readable copy in SentMessage and passes the
// bytes on unchanged. It copies sizeof SentMessage whatever length it is given, so it fits combat
// reports only.
int CopyingEncoder(DWORD, int, const void* message, void* output) {
    std::memcpy(&SentMessage, message, sizeof SentMessage);
    std::memcpy(output, message, sizeof SentMessage);
    ++SendCount;
    return 1;
}

// The random sequence put back (the send path draws from it).
class RandGuard {
  public:
    // The generator's state is taken before a test can draw from it, and seeding with that value
    // in the destructor continues the sequence from the same point.
    RandGuard() : state_(plat::RandState()) {}
    ~RandGuard() { win_srand(state_); }
    RandGuard(const RandGuard&) = delete;
    RandGuard& operator=(const RandGuard&) = delete;

  private:
    unsigned int state_;
};

// Gives the tests an own character, a connection that is ready to send and the hub's number
// controller. lpConnMain is left alone here, so a test that wants reports sent has to point it at
// link itself.
class DamageInfoTest : public widget_test::HubInputFixture {
  protected:
    RandGuard rand;
    ScopedValue<smUNIT*> player{PlayerUnit, nullptr};
    ScopedValue<uint32_t> lastSend{LastCombatInfoSendTick, 0u};
    ScopedValue<WRAP_ENCODER> encoder{ReplacementEncoder, CopyingEncoder};
    // Starts from the present value, so nothing changes at first; the guard is there because
    // defence, block and evade reports start pop-ups in this state.
    ScopedValue<sMAIN_BAR_STATE> bar{MainBarState, MainBarState};
    std::unique_ptr<smUNIT> own = std::make_unique<smUNIT>();
    std::unique_ptr<smCONNECTION> link = std::make_unique<smCONNECTION>();
    CDamageInfoController* numbers = nullptr;

    void SetUp() override {
        HubInputFixture::SetUp();
        // Borrowed from the hub, which SetUp of the base has made; it is not deleted here.
        numbers = world->hub->damageInfo;
        own->serverId = 77;
        own->screenRect[0] = 200;
        own->screenRect[1] = 250;
        own->screenRect[2] = 240;
        own->screenRect[3] = 330;
        PlayerUnit = own.get();
        link->self = link.get();
        link->send.idle = 1;
        // The lock is shared by the whole process and outlives each test, and a critical section
        // must not be initialized a second time while in use.
        if (!SendAreaLock.initialized) InitializeCriticalSection(&SendAreaLock);
        SendCount = 0;
    }
    smCOMBAT_INFO Report(int unitId, int kind, int value) { return MakeCombatInfo(unitId, kind, value); }
    // Unit id -1 stands for the own character: the entry made from it carries the character's
    // server id, 77.
    void AddOwn(int kind, int value) {
        const smCOMBAT_INFO message = Report(-1, kind, value);
        numbers->AddInfo(&message);
    }
    smDAMAGE_INFO& Entry(int slot) { return numbers->entries[slot]; }
    // The clock moves before the drawing, so fade and rise are those of the new time. The screen
    // is cleared so that pixel counts see this frame alone.
    void Frame(ULONGLONG ms) {
        plat::ClockAdvance(ms);
        world->ClearScreen();
        numbers->Render();
    }
};

// The limit is strict: 128 ms after a send is still too early and 129 is enough. Reports held back
// do not restart it, or the one at 100 ms would also have stopped the one at 129.
TEST_F(DamageInfoTest, ReportsGoOnTheMainLinkAtMostOncePer128Milliseconds) {
    lpConnMain = link.get();
    const struct {
        const char* what;
        ULONGLONG advance;
        int kind, value;
        bool sent;
        uint32_t entries;
    } steps[] = {
        {"a hit", 0, COMBAT_DAMAGE, 120, true, 1},
        {"100 ms later: shown but not sent", 100, COMBAT_DAMAGE, 80, false, 2},
        {"128 ms after the last send", 28, COMBAT_BLOCK, 0, false, 2},
        {"129 ms after it", 1, COMBAT_EVADE, 0, true, 2},
        {"a defence at once after", 0, COMBAT_DEFENSE, 0, false, 2},
    };
    for (const auto& s : steps) {
        plat::ClockAdvance(s.advance);
        SendCount = 0;
        // Made ready again for every step, so that only the rate limit can hold a report back.
        link->send.idle = 1;
        numbers->SendInfo(s.kind, s.value);
        EXPECT_EQ(SendCount, s.sent ? 1 : 0) << s.what;
        if (s.sent) {
            EXPECT_EQ(SentMessage.head.size, 20) << s.what;
            EXPECT_EQ(SentMessage.head.code, 0x43550004u) << s.what;
            EXPECT_EQ(SentMessage.unitId, 0) << s.what << ": a client's report names nobody";
            EXPECT_EQ(SentMessage.kind, s.kind) << s.what;
            EXPECT_EQ(SentMessage.value, s.value) << s.what;
            EXPECT_EQ(LastCombatInfoSendTick, GetTickCount()) << s.what;
        }
        EXPECT_EQ(numbers->counter, s.entries) << s.what << ": only damage is shown at once";
    }
    // Defence, block and evade each started the bar's pop-up of their kind; damage none.
    int popups = 0;
    // Two of the three pop-ups belong to reports that were not sent, the block at 128 ms and the
    // last defence. The bar reacts whether or not the message goes out.
    for (const sBAR_POPUP& p : MainBarState.popups)
        popups += p.used;
    EXPECT_EQ(popups, 3);
    EXPECT_EQ(Entry(1).value, 80);
    EXPECT_EQ(Entry(1).unit, own.get());

    lpConnMain = nullptr;
    plat::ClockAdvance(500);
    numbers->SendInfo(COMBAT_DAMAGE, 5);
    EXPECT_EQ(LastCombatInfoSendTick, GetTickCount()) << "without a link the limit still restarts";
    EXPECT_EQ(numbers->counter, 3u);
}

TEST_F(DamageInfoTest, EntriesFillTheRingAndAnUnknownCharacterLeavesAnEmptySlot) {
    AddOwn(COMBAT_DAMAGE, 10);
    EXPECT_EQ(Entry(0).active, 1);
    EXPECT_EQ(Entry(0).unitId, 77);
    // The anchor is the middle of the character's rectangle less 20, and 64 above its top: (200,
    // 186) for the rectangle from SetUp.
    EXPECT_EQ(Entry(0).x, 200 + 20 - 20);
    EXPECT_EQ(Entry(0).y, 250 - 64);
    EXPECT_EQ(Entry(0).alpha, 0);
    EXPECT_EQ(Entry(0).expiry, GetTickCount() + 1000);

    const smCOMBAT_INFO stranger = Report(1234, COMBAT_DAMAGE, 99);
    // The slot is filled with old values first, to show that a report for an id no character has
    // wipes it and still uses it up.
    Entry(1).active = 1;
    Entry(1).value = 5;
    numbers->AddInfo(&stranger);
    EXPECT_EQ(numbers->counter, 2u);
    EXPECT_EQ(Entry(1).active, 0) << "the slot is cleared";
    EXPECT_EQ(Entry(1).value, 0);

    // Slots 2 to 349 are filled here, which brings the counter to 350. The next report goes to
    // slot 350 % 350 = 0 and replaces an entry that is still active, as the clock has not moved.
    // The counter itself runs on to 351.
    for (int i = 2; i < CDamageInfoController::MAX_ENTRIES; ++i)
        AddOwn(COMBAT_DAMAGE, i);
    AddOwn(COMBAT_DAMAGE, 351);
    EXPECT_EQ(numbers->counter, 351u);
    EXPECT_EQ(Entry(0).value, 351) << "the 351st report takes the first slot, shown or not";
    EXPECT_EQ(Entry(349).value, 349);
}

TEST_F(DamageInfoTest, NothingIsAddedWhileTheGameIsInTheBackground) {
    // Instead of bringing another window to the front, the test names another window as the
    // game's. Unlike a report for an unknown character, one made now does not even use up a slot.
    ScopedValue<HWND> elsewhere(MainWindow, ChatEdit);
    AddOwn(COMBAT_DAMAGE, 10);
    EXPECT_EQ(numbers->counter, 0u);
    EXPECT_EQ(Entry(0).active, 0);
}

TEST_F(DamageInfoTest, ANumberFadesInAndOutOverOneSecond) {
    AddOwn(COMBAT_DAMAGE, 42);
    // The ages reached are 0, 250, 500, 750, 990, 1000 and 1001 ms. Alpha climbs to 255 at 500 and
    // falls again: 250 / 500 * 255 gives 127, and the 10 ms left at 990 give 5. At exactly 1000
    // the entry is still active with alpha 0; one millisecond later it is gone.
    const struct {
        ULONGLONG advance;
        int alpha, active;
    } frames[] = {{0, 0, 1}, {250, 127, 1}, {250, 255, 1}, {250, 127, 1}, {240, 5, 1}, {10, 0, 1}, {1, 0, 0}};
    for (const auto& f : frames) {
        Frame(f.advance);
        EXPECT_EQ(Entry(0).active, f.active) << "at " << f.advance;
        if (f.active) {
            EXPECT_EQ(Entry(0).alpha, f.alpha);
        }
    }
}

// The tick count wraps 300 ms after the number is made: it still fades in and out over its second.
TEST_F(DamageInfoTest, ANumberMadeJustBeforeTheTickCountWrapsLivesItsSecond) {
    // The expiry wraps as well: the start is 300 below the wrap, so 1000 later the tick count
    // reads 700. A plain comparison of the two ticks would end the number at once.
    testing_support::ScopedManualClock nearWrap{0xFFFFFFFFull - 299};
    AddOwn(COMBAT_DAMAGE, 42);
    const struct {
        ULONGLONG advance;
        int alpha, active;
    } frames[] = {{0, 0, 1}, {250, 127, 1}, {250, 255, 1}, {500, 0, 1}, {1, 0, 0}};
    for (const auto& f : frames) {
        Frame(f.advance);
        EXPECT_EQ(Entry(0).active, f.active) << "at " << GetTickCount();
        if (f.active) {
            EXPECT_EQ(Entry(0).alpha, f.alpha) << "at " << GetTickCount();
        }
    }
}

TEST_F(DamageInfoTest, NumbersRiseOnePixelPerWhole16Milliseconds) {
    Frame(0); // measured from Init: no step yet
    EXPECT_EQ(numbers->riseStep, 0);
    AddOwn(COMBAT_DAMAGE, 7);
    // Time too short for a step is kept until it reaches 16 ms, but a step drops the remainder: 20
    // ms give one step and the 4 left over are lost. The 40 ms frame follows 10 unused ones, so 50
    // / 16 gives 3 steps, which move the number from -2 to -5 one frame later.
    const struct {
        ULONGLONG advance;
        int step, rise;
    } frames[] = {{10, 0, 0}, {10, 1, 0}, {10, 0, -1}, {10, 1, -1}, {10, 0, -2}, {40, 3, -2}, {10, 0, -5}};
    for (const auto& f : frames) {
        Frame(f.advance);
        EXPECT_EQ(numbers->riseStep, f.step);
        EXPECT_EQ(Entry(0).rise, f.rise) << "the step of the pass before";
    }
}

TEST_F(DamageInfoTest, DrawsTheOwnDamageInItsFontWithAMinus) {
    AddOwn(COMBAT_DAMAGE, 120);
    // Halfway through its second the number is at full alpha, so the exact ink colour can be
    // counted. The steps of this long frame move it only in the next pass, so it is still drawn at
    // the anchor.
    Frame(500);
    EXPECT_EQ(numbers->ownFont->text, "-120");
    constexpr uint32_t OWN_INK = 0xF03C28;
    const int lit = world->Count(200, 186, 80, 26, [](uint32_t p) { return p == OWN_INK; });
    EXPECT_GT(lit, 60) << "the red page at the anchor";
    EXPECT_EQ(world->Count(0, 0, screenWidth, 180, [](uint32_t p) { return p != 0; }), 0);

    AddOwn(COMBAT_SECOND_NUMBER, 9);
    Frame(500);
    EXPECT_EQ(numbers->thirdFont->text, "-9");
    constexpr uint32_t THIRD_INK = 0x96D2FF;
    EXPECT_GT(world->Count(200, 160, 80, 60, [](uint32_t p) { return p == THIRD_INK; }), 10);

    AddOwn(COMBAT_SERVER_ONLY, 0);
    // 1600 ms have passed since the first number and 1100 since the second, so both are over. The
    // third entry is 600 ms old here and reaches 1001 with the next frame.
    Frame(600);
    EXPECT_EQ(Entry(2).active, 1) << "kind 4 only ages";
    EXPECT_EQ(world->Count(0, 0, screenWidth, screenHeight, [](uint32_t p) { return p != 0; }), 0)
        << "the first two are over and kind 4 draws nothing";
    Frame(401);
    EXPECT_EQ(Entry(2).active, 0) << "it held its slot for a second";
}

// Another character in the first unit slot, put back as it was.
class ScopedOtherCharacter {
  public:
    // The slot is blanked after it is copied, so the test sees only the fields it sets itself.
    ScopedOtherCharacter() : saved_(std::make_unique<smUNIT>(OtherUnits[0])) { OtherUnits[0] = smUNIT{}; }
    ~ScopedOtherCharacter() { OtherUnits[0] = *saved_; }
    ScopedOtherCharacter(const ScopedOtherCharacter&) = delete;
    ScopedOtherCharacter& operator=(const ScopedOtherCharacter&) = delete;
    smUNIT& unit() { return OtherUnits[0]; }

  private:
    std::unique_ptr<smUNIT> saved_;
};

TEST_F(DamageInfoTest, ARelayedNumberOnAnotherCharacterHasNoMinus) {
    ScopedOtherCharacter other;
    // The report names the character by its server id, 500, so the slot needs both that id and the
    // in-use mark.
    other.unit().inUse = 1;
    other.unit().serverId = 500;
    other.unit().screenRect[0] = 400;
    other.unit().screenRect[1] = 300;
    other.unit().screenRect[2] = 440;
    other.unit().screenRect[3] = 380;
    // The second row's frame comes when the first number is exactly 1000 ms old, so othersFont
    // still reads "120" while the second kind appears in thirdFont.
    const struct {
        int kind, value;
        const char* othersText;
        const char* thirdText;
    } rows[] = {
        {COMBAT_DAMAGE, 120, "120", ""},
        {COMBAT_SECOND_NUMBER, 9, "120", "9"},
    };
    for (const auto& r : rows) {
        const smCOMBAT_INFO relayed = Report(500, r.kind, r.value);
        numbers->AddInfo(&relayed);
        Frame(500);
        EXPECT_EQ(numbers->othersFont->text, r.othersText) << r.kind;
        EXPECT_EQ(numbers->thirdFont->text, r.thirdText) << r.kind;
        EXPECT_EQ(numbers->ownFont->text, "") << r.kind << ": the own font is for the own character";
    }
    EXPECT_EQ(Entry(0).unitId, 500);
    EXPECT_EQ(Entry(0).x, 400 + 20 - 20);
    EXPECT_EQ(Entry(0).y, 300 - 64);
}

TEST_F(DamageInfoTest, AnEntryEndsWhenItsUnitSlotChangesHands) {
    AddOwn(COMBAT_DAMAGE, 3);
    // The entry keeps the unit's pointer together with the id it had. Once the two disagree, the
    // next Render clears the entry, here after 100 ms of its 1000, so a number does not jump to a
    // newcomer.
    own->serverId = 78;
    Frame(100);
    EXPECT_EQ(Entry(0).active, 0);
    EXPECT_EQ(Entry(0).unit, nullptr);
}

TEST_F(DamageInfoTest, DefenceBlockAndEvadeStartTheirParticleScriptOnce) {
    particle_test::ScopedParticleScripts scripts;
    particle_test::ScopedImageMaterials images{1000};
    InitSinCosTables();
    namespace fs = std::filesystem;
    for (const char* folder : {"effect", "game/scripts"})
        fs::copy(fs::path(GAME_DATA_DIR) / folder, gameDir.dir().file(folder),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Dropped between the copy and the load, so that the scripts are looked up afresh among the
    // files just copied.
    plat::ForgetPathCache();
    LoadParticleScripts();

    own->pX = 256 * 10;
    own->pZ = 256 * 20;
    AddOwn(COMBAT_BLOCK, 0);
    Frame(0);
    // With the index stored plus one, 0 is free to mean that the entry has no emitter yet. Later
    // frames see 1 and start no other.
    EXPECT_EQ(Entry(0).particle, 1) << "the first emitter, kept as its index plus one";
    EXPECT_TRUE(IsParticleScriptAlive(0));
    for (int frame = 0; frame < 3; ++frame)
        Frame(16);
    EXPECT_EQ(Entry(0).particle, 1);
    EXPECT_FALSE(IsParticleScriptAlive(1)) << "no second emitter for the same entry";
    ClearParticleScripts();
}

} // namespace
