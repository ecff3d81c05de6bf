// The ground-item filter by loot and class options, the use of a consumable by the player's
// state, and the game-log line format.
#include "base/settings.h"
#include "gamedata/job_table.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/item_info.h"
#include "units/drop_item.h"
#include "units/unit.h"
#include "world/consumables.h"
#include "world/field_record.h"
#include "world/play_state.h"
#include "world/world_fixture.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Every test starts from one baseline: all options on, a living player in the standing motion, and
// an empty stage pair. A test then changes only what it examines, so a different result can be put
// down to that change. PlayerUnit points into the fixture object itself, so the pointer is good
// only while that test's fixture exists.
class ConsumablesTest : public world_test::WorldFixture {
  protected:
    smUNIT player{};
    smMOTIONDEF stand{64}, attack{256}, skill{336}, dying{288};

    void SetUp() override {
        WorldFixture::SetUp();
        // Each global is handed to Keep before anything below overwrites it; a test that changes
        // another global needs the same step first.
        Keep(SettingsWindow::Options);
        Keep(PlayerUnit);
        Keep(PlayStagePair);
        Keep(UsedItemCode);
        for (SettingOption& o : SettingsWindow::Options)
            o.applied = 1;
        PlayStagePair = {};
        player.motion = &stand;
        // Life has to be above zero here, because at zero UseConsumableItem returns 0 and records
        // nothing.
        player.smCharInfo.life = 10;
        PlayerUnit = &player;
    }
    static void Set(int id, int value) { SettingsWindow::Options[id].applied = value; }
    // The class mask travels in value1. Its default of 0 means an item of no class, which
    // SET_CLASS_NAKED controls.
    static bool Shown(uint32_t code, int32_t classMask = 0) {
        DropItem item{};
        item.itemCode = code;
        item.value1 = classMask;
        return IsGroundItemShown(&item);
    }
};

TEST_F(ConsumablesTest, LootOptionsHideTheirGroups) {
    // The top byte alone does not pick the option: 0x0301 goes with amulets, 0x0302 with offensive
    // items, 0x0303 with defensive ones, and 0x0304 and 0x0305 share the rings option.
    struct Case {
        uint32_t code;
        int option;
    } cases[] = {
        {0x04020100, SET_LOOT_HP},       {0x04010100, SET_LOOT_MP},       {0x04030100, SET_LOOT_SP},
        {0x05010100, SET_LOOT_GOLD},     {0x03010200, SET_LOOT_AMULETS},  {0x03040100, SET_LOOT_RINGS},
        {0x03050100, SET_LOOT_RINGS},    {0x02350300, SET_LOOT_SHELTOMS}, {0x03060100, SET_LOOT_FORCE},
        {0x080B0100, SET_LOOT_PREMIUMS}, {0x080C0100, SET_LOOT_PREMIUMS}, {0x08020100, SET_LOOT_CRYSTAL},
        {0x02010100, SET_LOOT_DEF_ITEM}, {0x03030100, SET_LOOT_DEF_ITEM}, {0x01010100, SET_LOOT_OFF_ITEM},
        {0x03020100, SET_LOOT_OFF_ITEM}, {0x07010100, SET_LOOT_ELSE},
    };
    // With the class filter off, the result rests on the loot options alone.
    Set(SET_LOOT_CLASS_FILTER, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EXPECT_TRUE(Shown(c.code));
        Set(c.option, 0);
        EXPECT_FALSE(Shown(c.code));
        Set(SET_LOOT_FILTER, 0); // the filter off shows everything whatever the options say
        EXPECT_TRUE(Shown(c.code));
        Set(SET_LOOT_FILTER, 1);
        // Both switches are back on before the next case, so one hidden group cannot affect the
        // following code.
        Set(c.option, 1);
    }
    // A potion kind outside life, mana and stamina is never shown while the filter is on.
    EXPECT_FALSE(Shown(0x04040100));
}

TEST_F(ConsumablesTest, ClassFilterByTheItemsClassMask) {
    Set(SET_CLASS_FS, 0);
    EXPECT_FALSE(Shown(0x01010100, JOB_CODE_FIGHTER));
    EXPECT_TRUE(Shown(0x01010100, 0x1)); // another class
    Set(SET_CLASS_NAKED, 0);
    EXPECT_FALSE(Shown(0x01010100, 0)); // no class
    // A mask of two classes goes by the later job that shares a bit with it: the magician's here.
    Set(SET_CLASS_NAKED, 1);
    Set(SET_CLASS_MGS, 0);
    EXPECT_FALSE(Shown(0x01010100, JOB_CODE_ARCHER | 0x80000));
    Set(SET_CLASS_MGS, 1);
    Set(SET_CLASS_AS, 0);
    EXPECT_TRUE(Shown(0x01010100, JOB_CODE_ARCHER | 0x80000));
    Set(SET_CLASS_AS, 1);
    // With this option off, a classless weapon would be hidden, so the potion, crystal and gold
    // below show only because they are exempt.
    Set(SET_CLASS_NAKED, 0);
    // Potions, crystals and gold pass the class filter always.
    for (uint32_t code : {0x04020100u, 0x08020100u, 0x05010100u})
        EXPECT_TRUE(Shown(code, 0));
    // SET_CLASS_NAKED is still off, so the weapon reappears purely because the class filter as a
    // whole is disabled.
    Set(SET_LOOT_CLASS_FILTER, 0);
    EXPECT_TRUE(Shown(0x01010100, 0));
}

// A return of 1 does not prove that the item was used, since some refusals return it too.
// UsedItemCode tells them apart: it holds the item's code after a use and stays 0 after a refusal.
TEST_F(ConsumablesTest, UseDependsOnThePlayersState) {
    sITEMINFO potion{};
    potion.code = 0x04020100;
    EXPECT_EQ(UseConsumableItem(&potion), 1);
    EXPECT_EQ(UsedItemCode, potion.code);

    UsedItemCode = 0;
    player.motion = &attack; // the drinking motion waits for the attack to end
    EXPECT_EQ(UseConsumableItem(&potion), 1);
    EXPECT_EQ(player.queuedMotionState, 320);
    EXPECT_EQ(player.motion, &attack);
    UsedItemCode = 0;
    // Clearing the queue matters: a 320 left from the attack case would let the skill check pass
    // by itself.
    player.queuedMotionState = 0;
    player.motion = &skill; // a skill motion likewise
    EXPECT_EQ(UseConsumableItem(&potion), 1);
    EXPECT_EQ(player.queuedMotionState, 320);
    EXPECT_EQ(player.motion, &skill);

    // This reset serves both refusals below, as UsedItemCode is read only once after them.
    UsedItemCode = 0;
    player.motion = &dying;
    EXPECT_EQ(UseConsumableItem(&potion), 0);
    player.motion = &stand;
    player.smCharInfo.life = 0;
    EXPECT_EQ(UseConsumableItem(&potion), 0);
    EXPECT_EQ(UsedItemCode, 0u);

    // Life is still 0 here, so the countdown alone turns the result from 0 into 1.
    player.smCharInfo.reviveCountdown = 3; // refused without effect
    EXPECT_EQ(UseConsumableItem(&potion), 1);
    EXPECT_EQ(UsedItemCode, 0u);

    // Countdown and life return to usable values, leaving the room field as the only reason to
    // refuse.
    player.smCharInfo.reviveCountdown = 0;
    player.smCharInfo.life = 10;
    sFIELD room = {};
    room.FieldType = FIELD_TYPE_ROOM; // nothing is used in a room field either
    PlayStagePair.field[0] = &room;
    player.stageSlot = 0;
    EXPECT_EQ(UseConsumableItem(&potion), 1);
    EXPECT_EQ(UsedItemCode, 0u);
}

// The player gets a model and a motion table here, so the motion with state code 320 can be found
// and started directly, leaving nothing queued.
TEST_F(ConsumablesTest, AStandingPlayerStartsTheUseMotionAtOnce) {
    smMODELDEF def;
    def.motionCount = 2;
    def.motions[0].stateCode = 64;
    def.motions[1].stateCode = 320;
    def.motions[1].startFrame = 100;
    def.motions[1].endFrame = 200;
    smMODEL model;
    player.primaryDef = &def;
    player.bodyModel = &model;
    sITEMINFO potion{};
    potion.code = 0x04010100;
    EXPECT_EQ(UseConsumableItem(&potion), 1);
    ASSERT_NE(player.motion, nullptr);
    EXPECT_EQ(player.motion->stateCode, 320);
    EXPECT_EQ(player.queuedMotionState, 0);
    EXPECT_EQ(UsedItemCode, potion.code);
}

TEST_F(ConsumablesTest, GameLogLinesEndOnceAndAppend) {
    ASSERT_EQ(WriteGameLog("first"), 1);
    ASSERT_EQ(WriteGameLog("second\n"), 1);
    // Binary mode keeps the "\r\n" pairs as written; text mode on Windows would turn them into
    // "\n".
    std::ifstream in("game.log", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    EXPECT_NE(text.find(") - first\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(") - second\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("second\n\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    // Each line starts with the local month, day and time, unpadded.
    EXPECT_TRUE(std::regex_search(
        text, std::regex("^[0-9]{1,2}-[0-9]{1,2} \\([0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}\\) - first\r\n")))
        << text;
}

TEST_F(ConsumablesTest, AGameLogLineLongerThanAnyBufferIsWrittenWhole) {
    const std::string longText(9000, 'x');
    ASSERT_EQ(WriteGameLog(longText.c_str()), 1);
    std::ifstream in("game.log", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    // Searching for prefix, text and line ending as one string shows that the 9000 characters were
    // neither cut short nor split.
    EXPECT_NE(text.find(") - " + longText + "\r\n"), std::string::npos);
}

} // namespace
