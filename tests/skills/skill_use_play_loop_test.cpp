// The play logic's step with the skill of the button in use: its reach and its use on the target,
// on the manual clock against the scripted peer.
#include "skills/skill_use_fixture.h"

#include "app/mouse_actions.h"
#include "base/input_state.h"
#include "base/shell_state.h"
#include "clan/clan_services.h"
#include "interface/message_box.h"
#include "interface/party_window.h"
#include "interface/quest_window.h"
#include "items/item_services.h"
#include "messages/net_services.h"
#include "world/field_warps.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

namespace skills_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

class SkillPlayLoopTest : public SkillUseTest {
  public:
    void SetUp() override {
        SkillUseTest::SetUp();
        dwAutoSaveTime = GameClock + 600000;
        dwSaveSentTime = 0;
        dwPlayStep = dwFaceStep = 0;
        PortraitState = {};
        cldata = {};
        TradeWindow::isOpen = 0;
    }
    // A monster at (x, 0) map units the player has targeted with a button.
    smUNIT& Targeted(int x, int hand) {
        smUNIT& monster = Monster(3, 777, x);
        monster.lastUpdateTime = GameClock;
        lpTargetChar = &monster;
        bTargetAction = 1;
        TargetSkillHand = hand;
        return monster;
    }
    void Step() {
        GamePlayMain();
        Advance(14);
        GameClock += 14;
    }

  private:
    ScopedValue<DWORD> playStep_{dwPlayStep};
    ScopedValue<DWORD> faceStep_{dwFaceStep};
    ScopedValue<DWORD> npcEvent_{dwNpcEventTime};
    ScopedValue<DWORD> help_{dwHelpRefreshTime};
    ScopedValue<DWORD> autoSave_{dwAutoSaveTime};
    ScopedValue<DWORD> saveSent_{dwSaveSentTime};
    ScopedValue<DWORD> linkCheck_{dwLinkCheckCount};
    ScopedValue<DWORD> playTime_{dwPlayTime};
    ScopedValue<int> holdAttack_{bHoldAttack};
    ScopedValue<int> skillRunning_{bSkillRunning};
    ScopedValue<int> retries_{SaveRetryCount};
    ScopedValue<int> weather_{WeatherState};
    ScopedValue<int> night_{bNightLight};
    ScopedBytes<NetPlaceholderCalls> netLog_{NetPlaceholderLog};
    ScopedBytes<decltype(PortraitState)> portrait_{PortraitState};
    ScopedBytes<smUNIT> portraitChar_{PortraitChar};
    ScopedBytes<decltype(RepeatQuestData)> repeat_{RepeatQuestData};
    ScopedBytes<decltype(QuestWindowState)> questWindow_{QuestWindowState};
    ScopedBytes<decltype(cldata)> clan_{cldata};
    ScopedValue<int> tradeOpen_{TradeWindow::isOpen};
    ScopedBytes<sPARTY_TAB_PAGE> partyTab_{PartyTabPage};
    ScopedValue<int> left_{LeftButtonHeld, 0};
    ScopedValue<int> right_{RightButtonHeld, 0};
    ScopedValue<int> middle_{MiddleButtonHeld, 0};
    ScopedValue<int> mouseX_{MousePosX};
    ScopedValue<int> mouseY_{MousePosY};
    ScopedBytes<decltype(KeyDownTable)> keys_{KeyDownTable};

  protected:
    // The player, standing, presses the right button on a monster within reach (the hover the
    // world's pass would have made); a skill that starts moves the player a step into it.
    void PressRightOnAMonster() {
        ClearPlayerTarget();
        player_->SetMotionIndex(STAND, 0);
        player_->motionEvent = 0;
        player_->attackResult = 0;
        smUNIT& monster = Monster(3, 777, 30);
        monster.lastUpdateTime = GameClock;
        lpHoverChar = &monster;
        WorldMouseAction(MOUSE_ACTION_RIGHT_DOWN);
        lpHoverChar = nullptr;
        if (State() == MOTION_STAND) Step();
    }
};

TEST_F(SkillPlayLoopTest, TheRightButtonsSkillReachesFurtherThanAnAttackAndActsOnTheTarget) {
    SetClass(CLASS_MAGICIAN);
    SkillRecord& fireBall = Skill(0x08010004, 1); // reaches 163 map units
    WearFor(fireBall);
    smUNIT& monster = Targeted(120, 2);

    // Without a skill on the button the target is beyond the attack's 50 units: walk on.
    SelectedRightSkill = &PlayerSkillList[0];
    Step();
    EXPECT_EQ(lpTargetChar, &monster);
    EXPECT_EQ(player_->movingFlag, 1);
    EXPECT_EQ(Taken(MSG_AREA_ATTACK), 0);

    SelectedRightSkill = &fireBall;
    Step();
    EXPECT_EQ(MotionChosenFor(), 29);
    EXPECT_EQ(player_->motionEvent, 29 | 1 << 8);
    EXPECT_LT(GetPlayerMana(), 500);
    const std::vector<AreaTaken> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].primary, 777);
    EXPECT_EQ(areas[0].ids, (std::set<int32_t>{777}));
    EXPECT_EQ(areas[0].word, 29 | 1 << 8);
    EXPECT_EQ(player_->actionTarget, &monster);
    EXPECT_EQ(lpTargetChar, nullptr) << "done with the target: no auto attack";
    EXPECT_EQ(player_->movingFlag, 0);
}

TEST_F(SkillPlayLoopTest, AShamansAttackOnTheLeftButtonArrivesAsThePlainAttackWithItsWord) {
    SetClass(CLASS_SHAMAN);
    SkillRecord& bolt = Skill(0x50010001, 4); // Dark Bolt
    WearFor(bolt);
    SelectedLeftSkill = &bolt;
    // The plain attack rolls its hit (at most 95 in 100): the step is taken again until it hits.
    std::vector<AttackTaken> attacks;
    for (int attempt = 0; attempt < 20 && attacks.empty(); ++attempt) {
        player_->SetMotionIndex(STAND, 0);
        Targeted(30, 1);
        Step();
        EXPECT_EQ(MotionChosenFor(), 26);
        attacks = Attacks();
    }
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0].target, 777);
    EXPECT_EQ(attacks[0].word, 26 | 4 << 8);
    EXPECT_LT(GetPlayerMana(), 500);
}

TEST_F(SkillPlayLoopTest, NoSkillActsInTownAndTheNormalAttackIsNoSkill) {
    SetClass(CLASS_KNIGHT);
    SkillRecord& brandish = Skill(0x05020002, 2);
    WearFor(brandish);
    SelectedRightSkill = &brandish;
    SetField(FIELD_TYPE_TOWN, 3);
    Targeted(30, 2);
    Step();
    EXPECT_EQ(GetPlayerMana(), 500);
    EXPECT_EQ(Taken(MSG_AREA_ATTACK), 0);

    SetField(0, 7);
    player_->SetMotionIndex(STAND, 0);
    Targeted(30, 2);
    Step();
    EXPECT_EQ(MotionChosenFor(), 43);
    EXPECT_EQ(Taken(MSG_AREA_ATTACK), 1);
}

// Whether a reached target is attacked: another player only with Ctrl held outside a town (without
// Ctrl it is only approached), a monster of type 160 only with Ctrl held, any
// other monster always.
TEST_F(SkillPlayLoopTest, WhoIsAttackedDependsOnTheFieldTheCtrlKeyAndTheTarget) {
    constexpr int kRollAttempts = 20; // a monster's hit is rolled: a miss sends nothing
    struct Case {
        int kind, subtype, ctrl, fieldType;
        bool attacked;
        int result; // the player's attack result when nothing was sent
    };
    const Case cases[] = {
        {UNIT_KIND_PLAYER, 0, 1, FIELD_TYPE_TOWN, false, -1},
        {UNIT_KIND_PLAYER, 0, 0, FIELD_TYPE_TOWN, false, -1},
        {UNIT_KIND_PLAYER, 0, 0, FIELD_TYPE_FOREST, false, 0}, // approached, as if the blow went
        {UNIT_KIND_PLAYER, 0, 1, FIELD_TYPE_FOREST, true, 0},
        {UNIT_KIND_MONSTER, UNIT_SUBTYPE_SUMMONED, 0, FIELD_TYPE_FOREST, false, -1},
        {UNIT_KIND_MONSTER, UNIT_SUBTYPE_SUMMONED, 1, FIELD_TYPE_FOREST, true, 0},
        {UNIT_KIND_MONSTER, 0, 0, FIELD_TYPE_FOREST, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " type " << c.subtype << " ctrl " << c.ctrl
                                        << " field " << c.fieldType);
        SetField(c.fieldType, 7);
        const int before = Taken(MSG_ATTACK);
        for (int attempt = 0; attempt < kRollAttempts; ++attempt) {
            player_->SetMotionIndex(STAND, 0);
            player_->actionTarget = nullptr;
            player_->attackResult = 0;
            smUNIT& target = Targeted(30, 0);
            target.smCharInfo.kind = c.kind;
            target.smCharInfo.unitSubtype = c.subtype;
            KeyDownTable[0x11] = static_cast<BYTE>(c.ctrl); // Ctrl
            Step();
            EXPECT_EQ(player_->actionTarget, &target) << "the target is reached either way";
            if (Taken(MSG_ATTACK) != before || !c.attacked) break;
        }
        EXPECT_EQ(Taken(MSG_ATTACK) - before, c.attacked ? 1 : 0);
        if (!c.attacked) EXPECT_EQ(player_->attackResult, c.result);
    }
}

// A right press on a monster under the cursor, with no target chosen before, starts the right
// button's skill on it in every class: the play logic takes the monster as the skill's target and
// the skill's motion runs with its word, and the rows that strike as they start send their attack.
// (Ground Pike acts around the player as the button goes down; the other rows' hits come with
// their motion's hit frames.)
TEST_F(SkillPlayLoopTest, ARightPressOnAMonsterUnderTheCursorUsesTheRightButtonsSkill) {
    constexpr int kRollAttempts = 20;
    ScopedValue<int> mode(GameMode, 2);
    ScopedValue<int> clicks(ClickCounter);
    struct Case {
        int cls;
        uint32_t code;
        int event, state, attacks, areas;
    };
    const Case cases[] = {
        {CLASS_MECHANICIAN, 0x01010002, 27, MOTION_SKILL, 0, 0},    // Mechanic Bomb
        {CLASS_ARCHER, 0x04020003, 43, MOTION_SKILL, 0, 0},         // Arrow of Rage
        {CLASS_PIKEMAN, 0x03020001, 42, MOTION_SKILL, 0, 1},        // Ground Pike
        {CLASS_ATALANTA, 0x06010004, 28, MOTION_ATTACK, 1, 0},      // Bigger Spear
        {CLASS_KNIGHT, 0x05010004, 28, MOTION_SKILL, 1, 0},         // Double Crash
        {CLASS_MAGICIAN, 0x08010004, 29, MOTION_SKILL, 0, 1},       // Fire Ball
        {CLASS_PRIESTESS, 0x07010003, 28, MOTION_SKILL, 1, 0},      // Multi Spark
        {CLASS_ASSASSIN, 0x10010001, 26, MOTION_SKILL, 0, 0},       // Stingger
        {CLASS_SHAMAN, 0x50010002, 27, MOTION_SKILL, 0, 0},         // Dark Wave
        {CLASS_MARTIAL_ARTIST, 0x20010001, 26, MOTION_SKILL, 0, 0}, // Low kick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls << " skill " << std::hex << c.code);
        SetClass(c.cls);
        const int attacksBefore = Taken(MSG_ATTACK), areasBefore = Taken(MSG_AREA_ATTACK);
        // The Atalanta's and the Knight's attacks roll their hit (at most 96 in 100): a miss sends
        // nothing and stops the attack, and the press is made again until the roll hits.
        for (int attempt = 0; attempt < kRollAttempts; ++attempt) {
            SkillRecord& skill = Skill(c.code, 3);
            WearFor(skill);
            SelectedLeftSkill = &PlayerSkillList[0];
            SelectedRightSkill = &skill;
            PressRightOnAMonster();
            if (player_->attackResult != -1) break;
        }
        EXPECT_EQ(State(), c.state);
        EXPECT_EQ(player_->motionEvent & 0xFFF, c.event | 3 << 8); // Multi Spark counts its sparks above
        // The attacks go by their own link, not the one the flush marker takes: they are awaited.
        if (c.attacks) {
            EXPECT_TRUE(PeerTook(MSG_ATTACK, attacksBefore + c.attacks));
        }
        if (c.areas) {
            EXPECT_TRUE(PeerTook(MSG_AREA_ATTACK, areasBefore + c.areas));
        }
        EXPECT_EQ(Taken(MSG_ATTACK) - attacksBefore, c.attacks);
        EXPECT_EQ(Taken(MSG_AREA_ATTACK) - areasBefore, c.areas);
    }
}

// The sample's Mechanician (level 12, talent 12, 51 mana) with Mechanic Bomb at level 1 on the
// right button, pressed on a monster within the bomb's reach: the press takes the level's 8 mana
// once, starts the bomb's motion and empties the charge. Its period is 73 + 3 x 1 - 12 / 3 = 72,
// held to 70: a gauge point every 35 steps, full after 35 x 35 steps (17.5 s). The presses made
// while it fills (five, 2.5 s apart, and one a step before it is full) take no mana and start
// nothing, so no attack can follow; the press on the step it is full throws again.
TEST_F(SkillPlayLoopTest, AMechanicBombPaysItsManaOnceAndWaitsForItsChargeBeforeTheNextThrow) {
    constexpr int kFullSteps = 35 * 35, kPressEvery = 175;
    ScopedValue<int> mode(GameMode, 2);
    ScopedValue<int> clicks(ClickCounter);
    SetClass(CLASS_MECHANICIAN);
    Info().level = 12;
    Info().talent = 12;
    SetStats(180, 51, 100);
    SkillRecord& bomb = Skill(0x01010002, 1);
    // Charged as the window leaves a skill it has filled.
    bomb.nChargePeriod = 70;
    bomb.nChargeGauge = bomb.nChargeTarget = 35;
    SelectedLeftSkill = &PlayerSkillList[0];
    SelectedRightSkill = &bomb;
    // The interface's frame charges the skills once a step.
    auto charge = [](int steps) {
        for (int i = 0; i < steps; ++i)
            SkillWindow::UpdateSkillCharge();
    };
    const int attacksBefore = Taken(MSG_ATTACK), areasBefore = Taken(MSG_AREA_ATTACK);

    PressRightOnAMonster();
    EXPECT_EQ(State(), MOTION_SKILL);
    EXPECT_EQ(player_->motionEvent, 27 | 1 << 8);
    EXPECT_EQ(GetPlayerMana(), 51 - 8);
    EXPECT_EQ(bomb.nChargePeriod, 0) << "the use empties the charge";

    int charged = 0;
    for (int again = 1; again <= 5; ++again) {
        SCOPED_TRACE(testing::Message() << "press " << again << " after " << again * kPressEvery << " steps");
        charge(kPressEvery);
        charged += kPressEvery;
        PressRightOnAMonster();
        EXPECT_EQ(State(), MOTION_STAND);
        EXPECT_EQ(player_->motionEvent, 0);
        EXPECT_EQ(GetPlayerMana(), 51 - 8);
    }
    charge(kFullSteps - 1 - charged);
    PressRightOnAMonster();
    EXPECT_EQ(State(), MOTION_STAND) << "a step before the charge is full";
    EXPECT_EQ(GetPlayerMana(), 51 - 8);
    EXPECT_EQ(Taken(MSG_ATTACK), attacksBefore);
    EXPECT_EQ(Taken(MSG_AREA_ATTACK), areasBefore);

    charge(1);
    PressRightOnAMonster();
    EXPECT_EQ(State(), MOTION_SKILL);
    EXPECT_EQ(player_->motionEvent, 27 | 1 << 8);
    EXPECT_EQ(GetPlayerMana(), 51 - 2 * 8);
}

} // namespace
} // namespace skills_test
