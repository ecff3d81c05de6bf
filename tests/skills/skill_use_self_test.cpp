// Skills used on the player and the party: the refusals in the order each skill tests them, the
// event word, motion and speed, the cast message the peer takes, the running entries, the heals and
// the area attacks around the player; the Scout Hawk's bonus.
#include "skills/skill_use_fixture.h"

#include "gamedata/job_table.h"

#include "base/random_range.h"
#include "net/area_links.h"
#include "skills/skill_codes.h"
#include "skills/skill_costs.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace skills_test {
namespace {

// Each test makes a skill ready, puts the player, the gear and the running skills in the state it
// needs, calls UsePlayerSkill and compares the result with what the player and the globals hold
// afterwards and what the scripted peer took. Mana shows whether a cost was paid, and the event
// word and motion show whether the skill started. The peer's messages pile up over a test, so
// loops count them before a use or look at the last one. Player, skill state and peer are shared
// by the rounds of a loop: each round puts the player back to standing before the next use.
class SelfUseTest : public SkillUseTest {
  public:
    // The mark goes on the whole list, not just on the skill asked for, so bUsable is not what
    // refuses a use here. A further Skill() call after this one puts a second skill beside the
    // first, which the tests of linked skills rely on.
    SkillRecord& Ready(int classCode, uint32_t code, int level) {
        SetClass(classCode);
        for (SkillRecord& r : PlayerSkillList)
            r.bUsable = 1;
        return Skill(code, level);
    }
    // An attack motion stands for a player who is in the middle of something: a skill that tests
    // the motion must refuse to start from it.
    void Busy() { player_->SetMotionIndex(ATTACK, 0); }
};

// One skill each from six classes, so the town rule is seen to be general and not part of one
// skill's own conditions.
TEST_F(SelfUseTest, NoSkillIsUsedOnATownField) {
    const struct {
        int classCode;
        uint32_t code;
    } cases[] = {{CLASS_FIGHTER, 0x02020003}, {CLASS_KNIGHT, 0x05020001}, {CLASS_PRIESTESS, 0x07010001},
                 {CLASS_ARCHER, 0x04010001},  {CLASS_SHAMAN, 0x50080001}, {CLASS_MARTIAL_ARTIST, 0x20020001}};
    SetField(FIELD_TYPE_TOWN, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        SkillRecord& record = Ready(c.classCode, c.code, 3);
        // A marker that is not 0: finding 0 afterwards proves that even a refused use clears the
        // old target id. In the same way lpCurrentSkill already points at the record, so both are
        // written before the field is tested.
        record.dwTargetId = 99;
        EXPECT_EQ(UsePlayerSkill(&record), 0);
        EXPECT_EQ(lpCurrentSkill, &record);
        EXPECT_EQ(record.dwTargetId, 0);
        EXPECT_EQ(GetPlayerMana(), 500);
        EXPECT_EQ(State(), MOTION_STAND);
        // Looking at the first entry is enough for a single use on an empty list: a skill put in
        // by mistake would show there.
        EXPECT_EQ(RunningSkillList[0].nInUse, 0);
    }
    EXPECT_TRUE(Casts().empty());
}

// Mana tells the two kinds of refusal apart. With 500 at the start, a use refused before its
// handler leaves 500, while Talaria, refused for its motion after the handler, has already paid
// and still starts nothing.
TEST_F(SelfUseTest, EachSkillTestsItsConditionsInItsOwnOrder) {
    // A condition that fails: refused either way; the handler (which takes the cost) has run only
    // when it comes before the failing condition.
    struct Case {
        const char* name;
        int classCode;
        uint32_t code;
        std::function<void(SelfUseTest&)> fail;
        bool handlerRan;
    };
    // The monster under the cursor is the condition that fails here: these skills refuse while
    // something is hovered.
    const auto hover = [](SelfUseTest& t) { lpHoverChar = &t.Monster(1, 501, 30); };
    const Case cases[] = {
        {"Holy Benedic: hover first", CLASS_KNIGHT, 0x05100004, hover, false},
        {"Holy Benedic: its effect", CLASS_KNIGHT, 0x05100004,
         [](SelfUseTest& t) { t.MarkEffect(t.player_.get(), 0x05100004); }, false},
        {"Holy Benedic: motion before the handler", CLASS_KNIGHT, 0x05100004,
         [](SelfUseTest& t) { t.Busy(); }, false},
        {"Talaria: motion after the handler", CLASS_ATALANTA, 0x06100001, [](SelfUseTest& t) { t.Busy(); },
         true},
        {"Healing: no hover", CLASS_PRIESTESS, 0x07010001, hover, false},
        {"Triumph: Hell of Vahalla runs", CLASS_ATALANTA, SKILL_TRIUMPH_OF_VALHALLA,
         [](SelfUseTest& t) { t.Running(SKILL_HELL_OF_VAHALLA, 100); }, false},
        {"Hell of Vahalla: Triumph's effect", CLASS_ATALANTA, SKILL_HELL_OF_VAHALLA,
         [](SelfUseTest& t) { t.MarkEffect(t.player_.get(), SKILL_TRIUMPH_OF_VALHALLA); }, false},
        {"Hyper Sonic: its effect", CLASS_MECHANICIAN, 0x01100002,
         [](SelfUseTest& t) { t.MarkEffect(t.player_.get(), 0x01100002); }, false},
        {"Maximize: the handler refuses a second copy", CLASS_MECHANICIAN, 0x01020002,
         [](SelfUseTest& t) { t.Running(0x01020002, 100); }, false},
        {"Scout Hawk: its bird flies", CLASS_ARCHER, 0x04010001,
         [](SelfUseTest& t) { t.player_->areaSkillCode = 0x04010001; }, false},
        {"Grand Healing: no party", CLASS_PRIESTESS, 0x07020004, [](SelfUseTest&) {}, false},
        {"Enchant Weapon: an enchantment holds", CLASS_MAGICIAN, 0x08020003,
         [](SelfUseTest&) {
             // The enchantment has to be in force: a kind that is set and an end 1000 ms ahead of
             // the game clock. The end is taken when the row runs, not when the table is built.
             PlayerSkillState.enchantKind = 3;
             PlayerSkillState.enchantEnd = GameClock + 1000;
         },
         false},
        {"Blessing Krishna: not while it runs", CLASS_PRIESTESS, 0x07100004,
         [](SelfUseTest& t) { t.Running(0x07100004, 100); }, false},
        {"Blessing Krishna: motion after the handler", CLASS_PRIESTESS, 0x07100004,
         [](SelfUseTest& t) { t.Busy(); }, true},
        {"Summon Muspell: motion after the handler", CLASS_PRIESTESS, 0x07080004,
         [](SelfUseTest& t) { t.Busy(); }, true},
        {"Healing: motion first", CLASS_PRIESTESS, 0x07010001, [](SelfUseTest& t) { t.Busy(); }, false},
        {"Third Anima: motion after the handler", CLASS_MAGICIAN, SKILL_THIRD_ANIMA,
         [](SelfUseTest& t) { t.Busy(); }, true},
        {"Third Anima: hover first", CLASS_MAGICIAN, SKILL_THIRD_ANIMA, hover, false},
        {"Alas: motion before its level and handler", CLASS_ASSASSIN, 0x10020002,
         [](SelfUseTest& t) { t.Busy(); }, false},
        {"Advent Midranda: its effect", CLASS_SHAMAN, 0x50080003,
         [](SelfUseTest& t) { t.MarkEffect(t.player_.get(), 0x50080003); }, false},
        {"Rage Up: not while it runs", CLASS_MARTIAL_ARTIST, 0x20020001,
         [](SelfUseTest& t) { t.Running(0x20020001, 100); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSkillState();
        // Mana must be full again in every round, since the check below reads anything under 500
        // as a handler that has run. A row whose handler took its cost would otherwise spoil the
        // rows after it.
        SetStats(500, 500, 500);
        player_->SetMotionIndex(STAND, 0);
        player_->areaSkillCode = 0;
        // The hover and the flying bird's code are set by single rows and would refuse later
        // skills for the wrong reason if they stayed.
        lpHoverChar = nullptr;
        ClearEffects();
        SkillRecord& record = Ready(c.classCode, c.code, 2);
        WearFor(record);
        // The failing condition goes in last, after the class, the skill and the gear, so it is
        // the one thing that separates this use from one that succeeds.
        c.fail(*this);
        // A running Maximize is reported by the stat recomputation when it is put in: only the
        // refused use must send nothing.
        const size_t castsBefore = Casts().size();
        EXPECT_EQ(UsePlayerSkill(&record), 0);
        // Compared as a truth value, not as an amount: the costs differ from skill to skill and
        // are not the matter here.
        EXPECT_EQ(GetPlayerMana() < 500, c.handlerRan);
        EXPECT_EQ(EventCodeOf(player_->motionEvent), 0) << "no motion started";
        EXPECT_EQ(Casts().size(), castsBefore) << "nothing cast";
    }
}

// Each row gives the complete list of casts its use may send, so an extra message fails as surely
// as one that does not come.
TEST_F(SelfUseTest, AUsedSkillTakesItsEventWordMotionSpeedAndMessage) {
    struct Case {
        int classCode;
        uint32_t code;
        int level;
        // The event sits in the low byte and the level above it: 28 | 3 << 8 is 28 + 768 = 796.
        // Extreme Shield alone in this table leaves the bare event, 26, though its cast still
        // carries level 4.
        int word;      // the player's event word afterwards
        int motionFor; // the event the skill motion was chosen for, 0: no skill motion
        int speed;     // 0: the speed was left alone
        // The answer tells the caller whether to stop there. The two falcons give 0 although they
        // start their motion and send their cast, so 0 alone does not mean refused.
        int result;
        std::vector<CastTaken> casts;
    };
    const Case cases[] = {
        {CLASS_MECHANICIAN, 0x01010001, 4, 26, 26, 100, 1, {{26, 4, 0, 0}}}, // Extreme Shield: its handler's
                                                                             // cast
        {CLASS_MECHANICIAN, 0x01010003, 3, 28 | 3 << 8, 28, 70, 1, {{28, 3, 0, 0}}},
        {CLASS_MECHANICIAN, 0x01010004, 2, 29 | 2 << 8, 0, 0, 1, {}}, // Poison Attribute: no skill motion
        {CLASS_MECHANICIAN, 0x01100004, 5, 93 | 5 << 8, 93, 60, 1, {}},
        {CLASS_ARCHER, SKILL_FORCE_OF_NATURAL, 2, 76 | 2 << 8, 76, 80, 1, {{76, 2, 0, 0}}},
        {CLASS_ARCHER, 0x04020002, 6, 42 | 6 << 8, 42, 80, 0, {{42, 6, 0, 0}}}, // Falcon: used, yet 0
        {CLASS_ARCHER, 0x04040002, 5, 59 | 5 << 8, 59, 80, 0, {{59, 5, 3, 0}}}, // Golden Falcon likewise
        {CLASS_ARCHER, 0x04010001, 3, 26 | 3 << 8, 26, 0, 1, {}},
        {CLASS_KNIGHT, 0x05020001, 1, 42 | 1 << 8, 42, 70, 1, {}},
        {CLASS_ATALANTA, SKILL_TRIUMPH_OF_VALHALLA, 3, 59 | 3 << 8, 59, 0, 1, {{59, 3, 0, 60}}},
        {CLASS_PRIESTESS, 0x07020002, 4, 42 | 4 << 8, 42, 85, 1, {}},
        {CLASS_MAGICIAN, 0x08040002, 2, 59 | 2 << 8, 59, 120, 1, {}},
        {CLASS_MAGICIAN, SKILL_THIRD_ANIMA, 7, 93 | 7 << 8, 93, 70, 1, {{93, 7, 0, 4}}},
        {CLASS_ASSASSIN, 0x10020003, 2, 44 | 2 << 8, 44, 70, 1, {}},
        {CLASS_MARTIAL_ARTIST, SKILL_HARD_TRAINING, 3, 93 | 3 << 8, 93, 70, 1, {{93, 3, 0, 0}}},
        {CLASS_SHAMAN, 0x50040002, 8, 59 | 8 << 8, 59, 70, 1, {}},
    };
    // The peer keeps the casts of the earlier rows, so each row compares only the tail that starts
    // at this count.
    size_t castsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        ClearSkillState();
        player_->SetMotionIndex(STAND, 0);
        SetStats(500, 500, 500);
        SkillRecord& record = Ready(c.classCode, c.code, c.level);
        // Third Anima's cast carries the level of another skill: the 4 given here is the last
        // number of its expected cast, {93, 7, 0, 4}. It is added after Ready, which has set the
        // class.
        if (c.code == SKILL_THIRD_ANIMA) Skill(SKILL_SPIRIT_ELEMENTAL, 4);
        if (c.code == 0x04040002) Skill(0x04020002, 3); // the Falcon level its message carries
        WearFor(record);
        EXPECT_EQ(UsePlayerSkill(&record), c.result);
        EXPECT_EQ(player_->motionEvent, c.word);
        EXPECT_EQ(MotionChosenFor(), c.motionFor);
        // No skill motion is chosen for Poison Attribute: its cast row starts the attack motion.
        if (!c.motionFor) {
            EXPECT_EQ(State(), MOTION_STATE_ATTACK);
        }
        EXPECT_EQ(player_->motionRepeatSpeed, c.speed);
        // The repeat count goes with the speed: a skill that sets a speed also sets a count of 1,
        // and one that leaves the speed alone leaves the count at 0.
        EXPECT_EQ(player_->motionRepeatCount, c.speed ? 1 : 0);
        const std::vector<CastTaken> casts = Casts();
        EXPECT_EQ(std::vector<CastTaken>(casts.begin() + static_cast<long>(castsBefore), casts.end()),
                  c.casts);
        castsBefore = casts.size();
        // Without this a row that expects the speed to be left alone would read the speed of the
        // row before it.
        player_->motionRepeatSpeed = 0;
    }
}

// Every skill used on the player himself, at level 3 with what it needs in place: its answer, the
// event word (the level beside the event but for Extreme Shield), the skill motion chosen for the
// event (none for Poison Attribute), the motion speed (0: left alone) and whether the skill sends
// its cast with its event and level.
TEST_F(SelfUseTest, EverySelfSkillTakesItsEventSpeedAndCast) {
    struct Case {
        // The class number is not the top byte of the skill code: class 2 goes with the 0x01 codes
        // and class 1 with the 0x02 codes. A new row needs both looked up.
        int classCode;
        uint32_t code;
        // The event cannot be worked out from the code's low digits: 0x04040002 has event 59 and
        // 0x05040002 has 58. That is why each row states it.
        int event;
        int speed;
        // False does not always mean that the peer sees nothing: Extreme Shield and three others
        // have their cast sent from elsewhere, which the count at the end of the loop allows for.
        bool cast;
    };
    const Case cases[] = {
        {2, 0x01010001, 26, 100, false}, // Extreme Shield
        {2, 0x01010003, 28, 70, true},   // Physical Absorption
        {2, 0x01010004, 29, 0, false},   // Poison Attribute
        {2, 0x01020002, 43, 70, false},  // Maximize
        {2, 0x01020003, 44, 70, false},  // Automation
        {2, 0x01040001, 58, 70, true},   // Metal Armor
        {2, 0x01040004, 61, 70, true},   // Spark Shield
        {2, 0x01080002, 75, 80, false},  // Completion
        {2, 0x01080003, 76, 80, true},   // Magnetic Sphere
        {2, 0x01080004, 77, 80, true},   // Metal Glolem
        {2, 0x01100001, 90, 70, false},  // Land Mining
        {2, 0x01100002, 91, 70, false},  // Hyper Sonic
        {2, 0x01100004, 93, 60, false},  // Power Enhancement
        {1, 0x02020003, 44, 80, false},  // Roar
        {1, 0x02040001, 58, 80, false},  // Concentration
        {1, 0x02040003, 60, 80, false},  // Swift Axe
        {1, 0x02080002, 75, 80, true},   // Berserker
        {1, 0x02100004, 93, 70, false},  // Bloody Berserker
        {4, 0x03010001, 26, 80, false},  // Pike Wind
        {4, 0x03020001, 42, 80, false},  // Ground Pike
        {4, 0x03040001, 58, 80, false},  // Venom Spear
        {4, 0x03040002, 59, 80, false},  // Vanish
        {4, 0x03080003, 76, 80, true},   // Vague
        {4, 0x03100003, 92, 70, true},   // Amplified
        {3, 0x04010001, 26, 0, false},   // Scout Hawk
        {3, 0x04020002, 42, 80, true},   // Falcon
        {3, 0x04040002, 59, 80, true},   // Golden Falcon
        {3, 0x04080001, 74, 80, true},   // Recall Wolverine
        {3, 0x04080004, 76, 80, true},   // Force of Natural
        {6, 0x05010002, 27, 70, true},   // Holy Body
        {6, 0x05020001, 42, 70, false},  // Holy Valor
        {6, 0x05020004, 45, 70, true},   // Drastic Spirit
        {6, 0x05040002, 58, 70, true},   // Divine Shield
        {6, 0x05080002, 75, 80, true},   // Godly Shield
        {6, 0x05080003, 76, 80, true},   // God Bless
        {6, 0x05100004, 93, 70, true},   // Holy Benedic
        {5, 0x06020001, 42, 0, false},   // Windy
        {5, 0x06040002, 59, 0, true},    // Triumph of Valhalla
        {5, 0x06080001, 74, 80, true},   // Hell of Vahalla
        {5, 0x06080003, 76, 80, true},   // Frost Javelin
        {5, 0x06100001, 90, 70, true},   // Talaria
        {5, 0x06100003, 92, 80, true},   // Summon Arcuda
        {8, 0x07010001, 26, 70, false},  // Healing
        {8, 0x07020002, 42, 85, false},  // Divine Lightning
        {8, 0x07020003, 43, 0, false},   // Holy Reflection
        {8, 0x07020004, 44, 70, false},  // Grand Healing
        {8, 0x07040002, 59, 0, false},   // Resurrection
        {8, 0x07040003, 60, 0, false},   // Extinction
        {8, 0x07040004, 61, 0, true},    // Virtual life
        {8, 0x07080002, 75, 80, false},  // Regeneration Field
        {8, 0x07080004, 77, 80, true},   // Summon Muspell
        {8, 0x07100003, 92, 70, true},   // Summon Ramiel
        {8, 0x07100004, 93, 70, true},   // Blessing Krishna
        {7, 0x08010001, 26, 70, false},  // Agony
        {7, 0x08010003, 28, 70, false},  // Zenith
        {7, 0x08020003, 43, 70, false},  // Enchant Weapon
        {7, 0x08040001, 58, 80, true},   // Energy shield
        {7, 0x08040002, 59, 120, false}, // Diastrophism
        {7, 0x08040003, 60, 80, true},   // Spirit elemental
        {7, 0x08040004, 61, 80, true},   // Dancing sword
        {7, 0x08080001, 74, 80, true},   // Fire Element
        {7, 0x08080003, 76, 80, false},  // Destruction
        {7, 0x08100004, 93, 70, true},   // Third Anima
        {9, 0x10020002, 43, 70, false},  // Alas
        {9, 0x10020003, 44, 70, false},  // Soul Shock
        {9, 0x10040003, 60, 70, false},  // Inpes
        {9, 0x10040004, 61, 70, false},  // Blind
        {9, 0x10080003, 76, 70, false},  // Polluted
        {9, 0x10100001, 90, 70, false},  // Shadow Bomb
        {11, 0x20020001, 42, 70, false}, // Rage Up
        {11, 0x20040001, 58, 70, false}, // Instant Bulkup
        {11, 0x20080002, 75, 70, false}, // Steelers
        {11, 0x20100004, 93, 70, true},  // Hard Training
        {10, 0x50010003, 28, 70, false}, // Curse Lazy
        {10, 0x50020003, 44, 70, false}, // Chasing Hunt
        {10, 0x50020004, 45, 70, false}, // Advent Migal
        {10, 0x50040001, 58, 70, false}, // Rain Maker
        {10, 0x50040002, 59, 70, false}, // Land of Ghost
        {10, 0x50080001, 74, 70, false}, // Recall Bloody Knight
        {10, 0x50080003, 76, 70, false}, // Advent Midranda
        {10, 0x50080004, 77, 70, false}, // Mourning Of Pray
        {10, 0x50100001, 90, 70, false}, // Creed
    };
    // One level serves every row, so the expected word is the event plus 3 << 8 = 768; Roar, event
    // 44, gives 812.
    constexpr int LEVEL = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        ClearSkillState();
        // Several of these skills refuse while their own or a linked effect is on the player, so
        // marks from earlier rows must go.
        ClearEffects();
        player_->SetMotionIndex(STAND, 0);
        player_->areaSkillCode = 0;
        // Both are emptied by hand, because some skills do not write a speed and would show the
        // one set by the row before.
        player_->motionRepeatSpeed = player_->motionRepeatCount = 0;
        lpHoverChar = nullptr;
        // Back to no party for each row; only Grand Healing gets members, after its gear is on.
        PartyWindow::memberCount = 0;
        SetStats(500, 500, 500);
        SkillRecord& record = Ready(c.classCode, c.code, LEVEL);
        WearFor(record);
        // Metal Armor also looks at the armour's class: the item is put on after WearFor and
        // marked as the Mechanician's, or the use would not go through.
        if (c.code == SKILL_METAL_ARMOR) Wear(3, 0x02010100).info.specClass = JOB_CODE_MECHANICIAN;
        if (c.code == 0x07020004) PartyWindow::memberCount = 2; // Grand Healing reaches a party
        if (c.code == 0x50080004) Running(0x50020004, 100);     // Mourning Of Pray needs an Advent
        const size_t castsBefore = Casts().size();
        const bool falcon = c.code == 0x04020002 || c.code == 0x04040002;
        EXPECT_EQ(UsePlayerSkill(&record), falcon ? 0 : 1);
        const bool bare = c.code == 0x01010001;
        // The mask keeps the event byte and four bits of level, enough for level 3. The bits above
        // hold the random variant of skills such as Enchant Weapon and would make the comparison a
        // matter of luck.
        EXPECT_EQ(player_->motionEvent & 0xFFF, bare ? c.event : c.event | LEVEL << 8);
        EXPECT_EQ(MotionChosenFor(), c.code == 0x01010004 ? 0 : c.event);
        EXPECT_EQ(player_->motionRepeatSpeed, c.speed);
        const std::vector<CastTaken> casts = Casts();
        // Only casts with this row's event and level are counted, so other messages sent along
        // with the use do not disturb the check.
        int own = 0;
        for (size_t i = castsBefore; i < casts.size(); ++i)
            own += casts[i].event == c.event && casts[i].level == LEVEL;
        // Extreme Shield's cast is its handler's, not the activation's; the running Maximize,
        // Automation and Hyper Sonic are reported by the stat recomputation when they are put in.
        const bool reported = c.code == 0x01020002 || c.code == 0x01020003 || c.code == 0x01100002;
        // Three ways to the number: Physical Absorption sends its own, 1 + 0; Extreme Shield's
        // comes from the handler, 0 + 1; Roar sends none, 0 + 0.
        EXPECT_EQ(own, (c.cast ? 1 : 0) + (bare || reported ? 1 : 0));
    }
}

// The message is six words of four bytes, read by byte offset: size, code, check, event word, and
// two parameters that Berserker leaves at 0.
TEST_F(SelfUseTest, TheCastMessageIsTwentyFourBytesWithTheSendersCheck) {
    SkillRecord& berserker = Ready(CLASS_FIGHTER, 0x02080002, 7);
    ASSERT_EQ(UsePlayerSkill(&berserker), 1);
    ASSERT_TRUE(PeerTook(MSG_SKILL_CAST));
    const net_test::PeerMessage m = LastTaken(MSG_SKILL_CAST);
    ASSERT_EQ(m.bytes.size(), 24u);
    EXPECT_EQ(m.Word(0), 24);
    EXPECT_EQ(static_cast<uint32_t>(m.Word(4)), MSG_SKILL_CAST);
    // The check is computed again from the bytes that arrived and the sender's id, so a message
    // changed after it was stamped, or stamped for another id, does not match.
    EXPECT_EQ(static_cast<uint32_t>(m.Word(8)), MakeSkillMsgCheck(m.bytes.data(), static_cast<int>(kOwnId)));
    // Berserker's event 75 at level 7: 75 + 1792 = 1867.
    EXPECT_EQ(m.Word(12), 75 | 7 << 8);
    EXPECT_EQ(m.Word(16), 0);
    EXPECT_EQ(m.Word(20), 0);
}

TEST_F(SelfUseTest, FalconAndScoutHawkKeepWhatTheirBirdsAndTheBonusRead) {
    SkillRecord& falcon = Ready(CLASS_ARCHER, 0x04020002, 6);
    EXPECT_EQ(UsePlayerSkill(&falcon), 0) << "the caller goes on with its own action";
    EXPECT_EQ(LastSkill42Level, 6);
    // Two globals keep the same level in different ways: FalconSkillLevel counts from 0, so level
    // 6 is kept as 5, while LastSkill42Level holds the 6 itself.
    EXPECT_EQ(FalconSkillLevel, 5);
    EXPECT_EQ(PlayerSkillState.skillObjectFlag, 1);
    // FindRunningSkill gives the place in the list counted from 1, with 0 for a skill that is not
    // running; that is why other tests subtract 1 before they index RunningSkillList.
    EXPECT_NE(SkillWindow::FindRunningSkill(0x04020002), 0) << "it was used";

    player_->SetMotionIndex(STAND, 0);
    SkillRecord& hawk = Skill(0x04010001, 4);
    ASSERT_EQ(UsePlayerSkill(&hawk), 1);
    EXPECT_EQ(ScoutHawkRecord.nLevel, 4);
    EXPECT_EQ(ScoutHawkRecord.dwCode, 0x04010001u);

    // The bird's effect writes its code and centre into the player.
    player_->areaSkillCode = 0x04010001;
    // The centre is kept in the finer world units, hence kMap, while the monsters below are placed
    // in map units.
    player_->areaSkillX = 1000 * kMap;
    player_->areaSkillZ = 0;
    const struct {
        // The bonus holds at less than 512 map units from the centre, measured as a circle. From
        // (1000, 0), 1511 is 511 away and counts, 1512 is 512 away and does not. (1300, 400) is
        // 500 away and counts; (1400, 400) is about 566 away and does not, although neither axis
        // alone goes over the limit.
        int x, z, bonus;
    } places[] = {{1000, 0, 40},    {1511, 0, 40},   {1512, 0, 0},
                  {1000, -511, 40}, {1300, 400, 40}, {1400, 400, 0}};
    for (const auto& p : places)
        EXPECT_EQ(GetAreaSkillBonus(player_.get(), &Monster(2, 602, p.x, p.z)), p.bonus)
            << p.x << ", " << p.z;
    // The centre stays as it was and the monster stands right on it: only the bird's code differs,
    // so the code decides.
    player_->areaSkillCode = 0x04020002;
    EXPECT_EQ(GetAreaSkillBonus(player_.get(), &Monster(2, 602, 1000, 0)), 0) << "the falcon gives none";
    EXPECT_EQ(GetAreaSkillBonus(nullptr, &Monster(2, 602, 1000, 0)), 0);
}

TEST_F(SelfUseTest, MourningOfPrayNeedsAnAdventAndTheSummonsOfThePriestessExcludeEachOther) {
    SkillRecord& mourning = Ready(CLASS_SHAMAN, 0x50080004, 2);
    Wear(1, 0x01090100); // a phantom
    EXPECT_EQ(UsePlayerSkill(&mourning), 0);
    // The refusal for want of an Advent comes before the cost is taken.
    EXPECT_EQ(GetPlayerMana(), 500);
    // Either Advent will do, so each is tried alone, on a state cleared of the other.
    for (uint32_t advent : {0x50020004u, 0x50080003u}) {
        ClearSkillState();
        SkillRecord& m = Ready(CLASS_SHAMAN, 0x50080004, 2);
        Wear(1, 0x01090100);
        player_->SetMotionIndex(STAND, 0);
        Running(advent, 100);
        EXPECT_EQ(UsePlayerSkill(&m), 1) << std::hex << advent;
    }

    const struct { uint32_t used, running; } pairs[] = {{0x07080004, 0x07100003}, {0x07100003, 0x07080004}};
    for (const auto& p : pairs) {
        ClearSkillState();
        player_->SetMotionIndex(STAND, 0);
        SkillRecord& summon = Ready(CLASS_PRIESTESS, p.used, 3);
        // For Ramiel this supplies the Muspell level that its cast carries; for Muspell it asks
        // for the same skill at the same level again.
        Skill(0x07080004, 3);
        Running(p.running, 100);
        EXPECT_EQ(UsePlayerSkill(&summon), 0) << std::hex << p.used;
        // The same record succeeds as soon as the other summon is gone, so that entry was all that
        // stood in the way.
        SkillWindow::RemoveRunningSkill(p.running);
        EXPECT_EQ(UsePlayerSkill(&summon), 1) << std::hex << p.used;
    }
    // Ramiel's running entry lasts its standard duration; its cast carries Muspell's level.
    EXPECT_EQ(RunningSkillList[SkillWindow::FindRunningSkill(0x07100003) - 1].nDurationSec, 160);
    const std::vector<CastTaken> casts = Casts();
    ASSERT_FALSE(casts.empty());
    EXPECT_EQ(casts.back(), (CastTaken{92, 3, 3, 0}));
}

// The castle field is number 33; field 7 stands for an ordinary one.
TEST_F(SelfUseTest, HealingHealsThePlayerAndASixthOfItOnTheCastleField) {
    const auto heal = [this](int fieldNumber, int level) {
        ClearSkillState();
        SetField(0, fieldNumber);
        player_->SetMotionIndex(STAND, 0);
        SkillRecord& healing = Ready(CLASS_PRIESTESS, 0x07010001, level);
        Info().spirit = 40;
        Info().lifeMax = 2000;
        // Life starts far below its maximum, so the heal is never cut off: the largest possible,
        // 194 + 20 + 12 = 226, ends at 326 of 2000.
        Info().life = 100;
        Wear(1, 0x01040100).info.attackMin = 12;
        // The random state is fixed just before the use and put back when the lambda ends, so the
        // expected roll can start from the same point. Any other roll taken before the heal would
        // break the match.
        testing_support::ScopedRandState same(99u);
        EXPECT_EQ(UsePlayerSkill(&healing), 1);
        return GetPlayerLife() - 100;
    };
    // The heal is the use's only roll: the same seed gives the same pick from the level's range
    // (raised by a quarter and a half of the spirit and by the weapon's minimum).
    const auto roll = [](int low, int high) {
        testing_support::ScopedRandState same(99u);
        return RandomRange(low, high);
    };
    const struct { int level, low, high; } levels[] = {{1, 64, 86}, {4, 88, 122}, {10, 136, 194}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        const int full = heal(7, l.level);
        // With 40 spirit the low end rises by 10 and the high end by 20, and the weapon adds 12 to
        // both. Level 1 therefore rolls from 86 to 118, level 10 from 158 to 226.
        EXPECT_EQ(full, roll(l.low + 40 / 4 + 12, l.high + 40 / 2 + 12));
        // The sixth is taken from the finished heal as a whole number: 100 would become 16.
        EXPECT_EQ(heal(33, l.level), full / 6);
        EXPECT_EQ(player_->motionEvent, 26 | l.level << 8);
    }
    EXPECT_TRUE(Casts().empty()) << "Healing sends no message of its own";
}

// The attack carries the weapon's own minimum and maximum, 14 and 21, instead of a rolled amount,
// and names the player's own id as its target.
TEST_F(SelfUseTest, GrandHealingReachesThePartyThroughAnAttackOnThePlayerHimself) {
    SkillRecord& grand = Ready(CLASS_PRIESTESS, 0x07020004, 5);
    sITEM& wand = Wear(1, 0x01040100);
    wand.info.attackMin = 14;
    wand.info.attackMax = 21;
    // With no party the skill refuses and sends no attack; the same record works once there are
    // members.
    EXPECT_EQ(UsePlayerSkill(&grand), 0);
    EXPECT_EQ(Taken(MSG_ATTACK), 0);
    PartyWindow::memberCount = 2;
    EXPECT_EQ(UsePlayerSkill(&grand), 1);
    const std::vector<AttackTaken> attacks = Attacks();
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0].target, static_cast<int32_t>(kOwnId));
    EXPECT_EQ(attacks[0].word, 44 | 5 << 8);
    EXPECT_EQ(attacks[0].value1, 14);
    EXPECT_EQ(attacks[0].value2, 21);
}

TEST_F(SelfUseTest, AreaSkillsStrikeTheMonstersWithinTheirLevelsRadiusOfThePlayer) {
    const struct {
        int classCode;
        uint32_t code;
        // The radius belongs to the level: Roar reaches 130 at level 10 and 108 at level 7.
        int level, radius, event;
    } cases[] = {
        {CLASS_FIGHTER, 0x02020003, 10, 130, 44}, // Roar
        {CLASS_FIGHTER, 0x02020003, 7, 108, 44},  //
        {CLASS_MECHANICIAN, SKILL_COMPLETION, 3, 170, 75},
        {4, 0x03010001, 10, 120, 26},              // Pike Wind
        {4, 0x03020001, 6, 90, 42},                // Ground Pike
        {CLASS_PRIESTESS, 0x07040003, 1, 160, 60}, // Extinction
        {CLASS_MAGICIAN, 0x08080003, 4, 135, 76},  // Destruction
    };
    // One use must send exactly one area message, so the total grows by one a round.
    size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " level " << c.level);
        ClearSkillState();
        player_->SetMotionIndex(STAND, 0);
        SkillRecord& record = Ready(c.classCode, c.code, c.level);
        WearFor(record);
        // The edge itself is outside. For a radius of 130 the monsters at 129 along x and at -129
        // along z are struck, and the one at 130 is not; using both axes shows that the reach goes
        // all around the player.
        Monster(1, 701, c.radius - 1);
        Monster(2, 702, 0, -(c.radius - 1));
        Monster(3, 703, c.radius);
        ASSERT_EQ(UsePlayerSkill(&record), 1);
        const std::vector<AreaTaken> areas = Areas();
        ASSERT_EQ(areas.size(), seen + 1);
        const AreaTaken& a = areas.back();
        EXPECT_EQ(a.ids, (std::set<int32_t>{701, 702}));
        EXPECT_EQ(a.x, 0);
        EXPECT_EQ(a.word, c.event | c.level << 8);
        // No monster is singled out: 0 stands where a skill aimed at a target would name it.
        EXPECT_EQ(a.primary, 0);
        seen = areas.size();
    }
}

TEST_F(SelfUseTest, PartySkillsPutTheirRunningEntryInAndClearTheTarget) {
    smUNIT& monster = Monster(1, 801, 40);
    // The target is put back by hand before each skill checked for clearing it, since the one
    // before has already cleared it.
    const auto target = [&] {
        lpTargetChar = &monster;
        bTargetAction = 1;
    };
    target();
    SkillRecord& benedic = Ready(CLASS_KNIGHT, 0x05100004, 10);
    ASSERT_EQ(UsePlayerSkill(&benedic), 1);
    EXPECT_EQ(lpTargetChar, nullptr);
    EXPECT_EQ(bTargetAction, 0);
    EXPECT_EQ(RunningSkillList[SkillWindow::FindRunningSkill(0x05100004) - 1].nDurationSec, 300);

    ClearSkillState();
    player_->SetMotionIndex(STAND, 0);
    SkillRecord& nature = Ready(CLASS_ARCHER, SKILL_FORCE_OF_NATURAL, 3);
    ASSERT_EQ(UsePlayerSkill(&nature), 1);
    EXPECT_EQ(RunningSkillList[SkillWindow::FindRunningSkill(SKILL_FORCE_OF_NATURAL) - 1].nDurationSec, 160);
    // The entry counts seconds and the end time is on the game clock in milliseconds: 160 s is
    // 160000.
    EXPECT_EQ(PlayerSkillState.forceOfNatureEnd, GameClock + 160000u);

    ClearSkillState();
    player_->SetMotionIndex(STAND, 0);
    SkillRecord& field = Ready(CLASS_PRIESTESS, SKILL_REGENERATION_FIELD, 4);
    ASSERT_EQ(UsePlayerSkill(&field), 1);
    EXPECT_EQ(RunningSkillList[SkillWindow::FindRunningSkill(SKILL_REGENERATION_FIELD) - 1].nDurationSec, 50);

    ClearSkillState();
    player_->SetMotionIndex(STAND, 0);
    target();
    SkillRecord& life = Ready(CLASS_PRIESTESS, SKILL_VIRTUAL_LIFE, 2);
    ASSERT_EQ(UsePlayerSkill(&life), 1);
    EXPECT_EQ(lpTargetChar, nullptr);
    EXPECT_EQ(RunningSkillList[SkillWindow::FindRunningSkill(SKILL_VIRTUAL_LIFE) - 1].nDurationSec, 140);

    ClearSkillState();
    player_->SetMotionIndex(STAND, 0);
    SkillRecord& hell = Ready(CLASS_ATALANTA, SKILL_HELL_OF_VAHALLA, 2);
    // Hell of Vahalla takes over values of Triumph of Valhalla: the level 5 given here comes back
    // as the entry's nParam and as the third number of the cast, and nParam2 as the fourth.
    Skill(SKILL_TRIUMPH_OF_VALHALLA, 5);
    ASSERT_EQ(UsePlayerSkill(&hell), 1);
    const SkillRecord& entry = RunningSkillList[SkillWindow::FindRunningSkill(SKILL_HELL_OF_VAHALLA) - 1];
    EXPECT_EQ(entry.nDurationSec, 140);
    EXPECT_EQ(entry.nParam, 5);
    EXPECT_EQ(entry.nParam2, 60);
    EXPECT_EQ(PlayerSkillState.hellOfValhallaEnd, GameClock + 140000u);
    const std::vector<CastTaken> casts = Casts();
    ASSERT_FALSE(casts.empty());
    EXPECT_EQ(casts.back(), (CastTaken{74, 2, 5, 60}));
}

// Thirty rounds make the check of the full sets dependable: with even picks, the chance that one
// of the three elements never comes up is about 1 in 60000, and for the two swords it is far
// smaller.
TEST_F(SelfUseTest, EnchantWeaponAndDancingSwordCarryARandomVariant) {
    std::set<int> elements, swords;
    for (int i = 0; i < 30; ++i) {
        ClearSkillState();
        // Two skills are paid for in each round, so the mana is filled up again or the later
        // rounds would run dry.
        SetStats(500, 500, 500);
        player_->SetMotionIndex(STAND, 0);
        SkillRecord& enchant = Ready(CLASS_MAGICIAN, 0x08020003, 2);
        ASSERT_EQ(UsePlayerSkill(&enchant), 1);
        EXPECT_EQ(player_->motionEvent & 0xFFF, 43 | 2 << 8);
        elements.insert(EventVariantOf(player_->motionEvent));

        // The enchantment has just started its motion, and the sword needs a standing player to
        // start from.
        player_->SetMotionIndex(STAND, 0);
        SkillRecord& sword = Skill(0x08040004, 3);
        ASSERT_EQ(UsePlayerSkill(&sword), 1);
        swords.insert(EventVariantOf(player_->motionEvent));
        ASSERT_FALSE(Casts().empty());
        // The pick is made once and used twice: the peer must be told the same sword that the
        // player's event word holds.
        EXPECT_EQ(Casts().back().a, EventVariantOf(player_->motionEvent)) << "the cast carries the same pick";
    }
    EXPECT_EQ(elements, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(swords, (std::set<int>{0, 1}));
}

TEST_F(SelfUseTest, ZenithReportsTheResistanceBlock) {
    SkillRecord& zenith = Ready(CLASS_MAGICIAN, 0x08010003, 2);
    // Messages of this kind may already have gone out while the skill was made ready, so only the
    // one more counts.
    const int before = Taken(MSG_CHAR_STAT_BLOCK);
    ASSERT_EQ(UsePlayerSkill(&zenith), 1);
    EXPECT_EQ(Taken(MSG_CHAR_STAT_BLOCK), before + 1);
}

TEST_F(SelfUseTest, TheResetEffectStartsAtTheUnitOrThePlayer) {
    // With no unit given the effect falls back on the player, and both calls answer 1.
    EXPECT_EQ(StartResetEffect(nullptr), 1);
    EXPECT_EQ(StartResetEffect(&Monster(1, 901, 10)), 1);
}

} // namespace
} // namespace skills_test
