// The class skill rows: which (class, event) pairs have a row, the checked level, what a cast
// marks on the unit, and which hit frames the own character attacks from.
#include "base/process_globals.h"
#include "gamedata/motion_states.h"
#include "messages/attack_messages.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
#include "skills/skill_values.h"
#include "effects/master/live_effects.h"
#include "effects/objects/effect_object_manager.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "support/stat_recalc_guard.h"
#include "../effects/effect_sound_fixture.h"
#include "support/temp_dir.h"
#include "unit_fixture.h"
#include "units/combat.h"
#include "units/skill_rows.h"
#include "units/unit.h"
#include "base/input_state.h"
#include "world/play_rules.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace skill_rows_test {

using unit_test::SavedBytes;

// Runs the class skill rows on three units: the own character, another player and a monster. Casts
// go through StartSkillEffect and hit frames through Hit; the tests then read the unit's state,
// the live effects, the sounds or the attack serial. An event word holds the event in its low byte
// and the level from bit 8 up, so 42 | 3 << 8 is event 42 at level 3. The globals the code writes
// are saved before a test touches them.
class SkillRowsTest : public ::testing::Test {
  protected:
    // The saving comes before the first assignment, or the test's own values would be taken for
    // the ones to put back.
    void SetUp() override {
        Keep(PlayerUnit);
        Keep(GameClock);
        Keep(AttackAgingPending);
        Keep(AttackSerial);
        Keep(SkillChargeReleased);
        Keep(RightButtonHeld);
        Keep(OwnSkillRowState);
        Keep(TargetSkillHand);
        Keep(bTargetAction);
        Keep(bAutoAttack);
        Keep(lpTargetChar);
        Keep(lpTargetItem);
        // A known clock lets the tests compute end times exactly: a state that lasts 10 seconds
        // must end at 110000.
        GameClock = 100000;
        OwnSkillRowState = {};
        own_ = std::make_unique<smUNIT>();
        other_ = std::make_unique<smUNIT>();
        target_ = std::make_unique<smUNIT>();
        // Both units are players set up alike. What makes one the own character is that PlayerUnit
        // points to it, so a case that swaps them tests that difference alone.
        for (smUNIT* u : {own_.get(), other_.get()}) {
            u->smCharInfo.kind = UNIT_KIND_PLAYER;
            u->inUse = 1;
        }
        target_->smCharInfo.kind = UNIT_KIND_MONSTER;
        target_->inUse = 1;
        PlayerUnit = own_.get();
    }
    // Takes the raw bytes of a value of any type. An array such as OtherUnits is passed by
    // reference and keeps its full size, so the whole table is saved. Call it before the value is
    // changed.
    template <class T> void Keep(T& value) {
        saved_.push_back(std::make_unique<SavedBytes>(static_cast<void*>(&value), sizeof value));
    }
    // The hit frame of the unit's event word with the hit counter and attack state.
    static void Hit(smUNIT* u, int classCode, int word, int hits, int state, smUNIT* target) {
        u->smCharInfo.classCode = classCode;
        u->motionEvent = word;
        // Hits count from 1, so 1 is the motion's first hit frame. These five assignments are all
        // that Hit resets: a status or an effect left by an earlier hit on the same unit stays
        // until the test clears it.
        u->motionHitCount = hits;
        u->attackResult = state;
        u->actionTarget = target;
        RunClassSkillHit(u, classCode);
    }

    // The effects a cast or hit started are bound to the test's units: they go before the units.
    void TearDown() override { EffectObjects.DeleteAll(); }

    // Members are destroyed in reverse order, so the saved globals, being first here, go back
    // last, after the units are gone.
    std::vector<std::unique_ptr<SavedBytes>> saved_;
    std::unique_ptr<smUNIT> own_, other_, target_;
    // Declared after the units and so destroyed before them: effects keep plain pointers to their
    // owner and target.
    testing_support::ScopedLiveEffects liveEffects_;
    testing_support::ScopedScripts scripts_;
};

TEST_F(SkillRowsTest, EachClassEventFindsItsSkillOrNothing) {
    struct Case {
        int classCode, event;
        const char* skill; // null: no row
    };
    // The empty cases cover three kinds: an event outside the skill positions (30), an event that
    // other classes have but this one does not (77 for class 1), and class numbers on both sides
    // of the valid range (0, -1 and 12).
    const Case cases[] = {
        {1, 26, "Raving"},
        {1, 42, "Triple Impact"},
        {1, 61, "Bone Crash"},
        {1, 93, "Bloody Berserker"},
        {1, 30, nullptr},
        {1, 77, nullptr},
        {2, 29, "Poison Attribute"},
        {2, 60, nullptr},
        {2, 61, "Spark Shield"},
        {2, 77, "Metal Glolem"},
        {3, 42, "Falcon"},
        {3, 74, "Recall Wolverine"},
        {3, 29, nullptr},
        {4, 27, "Critical Hit"},
        {4, 77, "Shadow Master"},
        {4, 61, nullptr},
        {2, 93, "Power Enhancement"},
        {0, 26, nullptr},
        {12, 26, nullptr},
        {-1, 26, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.classCode) + "/" + std::to_string(c.event));
        const SkillEffectRow* row = FindSkillEffectRow(c.classCode, c.event);
        if (!c.skill) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->skill, c.skill);
    }
}

TEST_F(SkillRowsTest, EveryRowIsASkillEventOfItsOwnClassOnce) {
    for (int cls = 1; cls <= CLASS_SKILL_CLASSES; ++cls) {
        const SkillRowTable table = ClassSkillRows(cls);
        // The set is made anew for each class, since the same event code is free to stand in
        // several classes but not twice in one.
        std::set<int> seen;
        for (size_t i = 0; i < table.count; ++i) {
            const SkillEffectRow& row = table.rows[i];
            SCOPED_TRACE(row.skill);
            EXPECT_EQ(row.classCode, cls);
            EXPECT_TRUE(seen.insert(row.eventCode).second) << "event listed twice";
            // An event code is tier * 16 + 9 + position. Event 26 gives tier 1 and position 1,
            // event 77 gives tier 4 and position 4, and event 93 gives tier 5 and position 4.
            // Event 30 would give position 5 and be refused.
            const int tier = row.eventCode >> 4, position = row.eventCode - tier * 16 - 9;
            EXPECT_TRUE(tier >= 1 && tier <= 5 && position >= 1 && position <= 4) << int(row.eventCode);
            EXPECT_NE(FindSkillValues(row.skillCode), nullptr) << "the row reads a skill's values";
        }
    }
}

TEST_F(SkillRowsTest, ALevelOutsideOneToTenReadsAsZero) {
    // Each pair is a level and what it must read as. A level above ten drops to 0 and is not cut
    // back to 10, so 11 acts like a skill not learned and not like a full one.
    const int cases[][2] = {{0, 0}, {1, 1}, {5, 5}, {10, 10}, {11, 0}, {12, 0}, {15, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckedSkillLevel(c[0]), c[1]) << c[0];
    // Concentration's duration by the level bits of a network word.
    const SkillEffectRow* row = FindSkillEffectRow(1, 58);
    ASSERT_NE(row, nullptr);
    for (int bits : {0, 1, 10, 12, 15}) {
        // The use is built by hand, with the raw bits in the word and the checked level beside
        // them. For bits of 12 the word still says 12 while the level is 0, and the duration must
        // follow the level.
        SkillRowUse use{own_.get(), nullptr, row, 58 | bits << 8, 58, CheckedSkillLevel(bits), 0, true};
        EXPECT_EQ(use.Duration(), GetSkillValue(row->skillCode, ROLE_DURATION, bits <= 10 ? bits : 0))
            << bits;
        // The comparison above would also hold if level 0 had a duration of its own, so the zero
        // is asked for outright.
        if (bits > 10) {
            EXPECT_EQ(use.Duration(), 0);
        }
    }
}

TEST_F(SkillRowsTest, ACastMarksTheUnitAsItsRowSays) {
    struct Case {
        const char* what;
        int classCode, event;
        int skillStrike, hiddenWeapon, statusBits;
    };
    // Each row gives the three marks a cast must leave. The status bits are compared as a whole,
    // so a shield that set its own bit and another one besides would fail. Event 30 has no row in
    // class 1 and must leave all three marks at zero.
    const Case cases[] = {
        {"Raving strikes large", 1, 26, 1, 0, 0},
        {"Impact strikes large", 1, 27, 1, 0, 0},
        {"Triple Impact marks nothing", 1, 42, 0, 0, 0},
        {"Mechanic Bomb hides the weapon", 2, 27, 0, 1, 0},
        {"Spark hides the weapon", 2, 45, 0, 1, 0},
        {"Physical Absorption shows its shield", 2, 28, 0, 0, 0x02},
        {"Maximize shows its shield", 2, 43, 0, 0, 0x04},
        {"Automation shows its shield", 2, 44, 0, 0, 0x04},
        {"an event the class does not list", 1, 30, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh unit for each case: the marks stay on a unit after a cast, so a shared one would
        // carry the bits of Physical Absorption into the case for Maximize.
        smUNIT unit;
        unit.smCharInfo.kind = UNIT_KIND_PLAYER;
        unit.smCharInfo.classCode = c.classCode;
        unit.StartSkillEffect(c.event | 3 << 8, 0, nullptr, 0, 0, 0);
        EXPECT_EQ(unit.skillStrike, c.skillStrike);
        EXPECT_EQ(unit.hiddenWeapon, c.hiddenWeapon);
        EXPECT_EQ(unit.statusBits, c.statusBits);
    }
}

// Without a link every attack the own character tries fails: its attack state becomes -1. A row
// that sends nothing leaves the state as it was.
TEST_F(SkillRowsTest, OnlyTheOwnCharacterAttacksAndOnlyWhereItsRowDoes) {
    struct Case {
        const char* what;
        int classCode, word, hits, state;
        bool own, withTarget;
        int stateAfter;
    };
    // The hit numbers sit on both sides of each row's limit. Bone Crash tries its attack at hit 1
    // and not at hit 2, Destroyer at hit 2 and not at hit 3, and Stingger at hit 2 alone of the
    // three it is given. Violence Stab is tried at hit 4 too, to show that its attack has no such
    // limit there.
    const Case cases[] = {
        {"Triple Impact after a miss marks nothing and sends nothing", 1, 42 | 3 << 8, 1, -1, true, true, -1},
        {"Bone Crash attacks at its first hit", 1, 61 | 3 << 8, 1, 0, true, true, -1},
        {"Bone Crash sends nothing at its second hit", 1, 61 | 3 << 8, 2, 0, true, true, 0},
        {"Bone Crash without a target sends nothing", 1, 61 | 3 << 8, 1, 0, true, false, 0},
        {"another player's Bone Crash sends nothing", 1, 61 | 3 << 8, 1, 0, false, true, 0},
        {"Destroyer attacks while under three hits", 1, 74 | 3 << 8, 2, 0, true, true, -1},
        {"Destroyer's third hit sends nothing", 1, 74 | 3 << 8, 3, 0, true, true, 0},
        {"Power Dash attacks", 1, 91 | 3 << 8, 1, 0, true, true, -1},
        {"Grand Smash attacks at its first hit", 2, 59 | 3 << 8, 1, 0, true, true, -1},
        {"Rolling Smash attacks from its first hit on", 2, 92 | 3 << 8, 2, 0, true, true, -1},
        {"Stingger's first hit sends nothing", 9, 26 | 3 << 8, 1, 0, true, true, 0},
        {"Stingger attacks at its second hit", 9, 26 | 3 << 8, 2, 0, true, true, -1},
        {"Stingger's third hit sends nothing", 9, 26 | 3 << 8, 3, 0, true, true, 0},
        {"Violence Stab attacks at its first hit", 9, 92 | 3 << 8, 1, 0, true, true, -1},
        {"Violence Stab attacks past its scripts too", 9, 92 | 3 << 8, 4, 0, true, true, -1},
        {"another Assassin's Violence Stab sends nothing", 9, 92 | 3 << 8, 1, 0, false, true, 0},
        {"Soul Manacle attacks at its first hit", 10, 43 | 3 << 8, 1, 0, true, true, -1},
        {"Soul Manacle's second hit sends nothing", 10, 43 | 3 << 8, 2, 0, true, true, 0},
        {"Line breaking attacks at its second hit", 11, 92 | 3 << 8, 2, 0, true, true, -1},
        {"Line breaking's third hit sends nothing", 11, 92 | 3 << 8, 3, 0, true, true, 0},
        {"an event the class does not list", 1, 30 | 3 << 8, 1, 0, true, true, 0},
        {"a Martial artist's event 27 is no skill", 11, 27 | 3 << 8, 1, 0, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* u = c.own ? own_.get() : other_.get();
        // The units are shared by the cases, but Hit writes the starting state each time, so a -1
        // left by one case is not taken for an attempt in the next.
        Hit(u, c.classCode, c.word, c.hits, c.state, c.withTarget ? target_.get() : nullptr);
        EXPECT_EQ(u->attackResult, c.stateAfter);
    }
}

TEST_F(SkillRowsTest, ImpactMaturesTheWeaponOnlyOnDamageAndKeepsThePower) {
    own_->smCharInfo.attackMin = 40;
    // Starting from 1 and not 0 lets the test see a change in either direction, a count cleared as
    // well as a count raised.
    AttackAgingPending = 1;
    Hit(own_.get(), 1, 27 | 5 << 8, 1, 0, target_.get());
    EXPECT_EQ(AttackAgingPending, 1) << "no damage without a link";
    EXPECT_EQ(own_->smCharInfo.attackMin, 40) << "the raised power is put back";
}

// A motion with its second event frame at 20 frames and the unit that many ticks into it.
class ChargedSkillTest : public SkillRowsTest {
  protected:
    // Puts the unit rel ticks into a skill motion whose event frames lie at 10, 20 and 30 frames.
    // A rel of 15 frames falls between the first and second, and one of 25 between the second and
    // third. The motion hit count and attack result are left to the caller.
    void Into(smUNIT* u, int classCode, int word, int rel) {
        motion_.stateCode = MOTION_STATE_SKILL;
        motion_.eventFrame[0] = 10 * UNIT_TICKS_PER_FRAME;
        motion_.eventFrame[1] = 20 * UNIT_TICKS_PER_FRAME;
        motion_.eventFrame[2] = 30 * UNIT_TICKS_PER_FRAME;
        u->motion = &motion_;
        // The start is far from zero, so code that compared the unit's frame with an event frame
        // without first taking off the start would give a different answer.
        u->motionStartTick = 1000 * UNIT_TICKS_PER_FRAME;
        u->frame = u->motionStartTick + rel;
        u->smCharInfo.classCode = classCode;
        u->motionEvent = word;
        u->actionTarget = target_.get();
    }
    smMOTIONDEF motion_{};
};

TEST_F(ChargedSkillTest, PhoenixShotSendsASingleAttackOnlyWhenReleasedEarly) {
    struct Case {
        const char* what;
        int released, rel;
        int stateAfter, releasedAfter;
        bool chargeEnded;
    };
    // The second event frame, at 20 frames, divides the cases. At 25 frames the charge is over,
    // and the release flag picks the attack: 1 gives the single attack and 0 the box attack. At 15
    // frames the charge still runs, so a release flag of 1 is cleared and no attack is tried.
    const Case cases[] = {
        {"released early: the single attack (no link: -1)", 1, 25 * UNIT_TICKS_PER_FRAME, -1, 1, true},
        {"a full charge: the box attack keeps the state", 0, 25 * UNIT_TICKS_PER_FRAME, 0, 0, true},
        {"still charging: the flag is cleared, nothing sent", 1, 15 * UNIT_TICKS_PER_FRAME, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Into(own_.get(), 3, 75 | 4 << 8, c.rel);
        own_->attackResult = 0;
        // The repeat count, the flag and the button are written for each case because a hit
        // changes them: the end of a charge raises the count to 1 and clears the button, which
        // would leave the next case with no button to clear.
        own_->motionRepeatCount = 0;
        SkillChargeReleased = c.released;
        RightButtonHeld = 1;
        RunClassSkillHit(own_.get(), 3);
        EXPECT_EQ(own_->attackResult, c.stateAfter);
        EXPECT_EQ(SkillChargeReleased, c.releasedAfter);
        EXPECT_EQ(own_->motionRepeatCount, c.chargeEnded ? 1 : 0);
        EXPECT_EQ(RightButtonHeld, c.chargeEnded ? 0 : 1);
    }
}

TEST_F(ChargedSkillTest, ChargingStrikeSendsAtMostThreeAttacksPerCast) {
    Into(own_.get(), 4, 75 | 4 << 8, 0);
    own_->StartSkillEffect(75 | 4 << 8, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(OwnSkillRowState.chargeHitCount, 0);
    // Two hits more than the limit of three: the counter runs 1, 2, 3, 3, 3 and the attack state
    // reads -1, -1, -1, 0, 0. The counter must stop at 3 and not go on counting refused hits.
    for (int hit = 1; hit <= 5; ++hit) {
        SCOPED_TRACE(hit);
        // The unit is placed past the third event frame and one tick further on with each hit, so
        // the limit is what stops the later attacks and not the place in the motion.
        Into(own_.get(), 4, 75 | 4 << 8, 30 * UNIT_TICKS_PER_FRAME + hit);
        own_->motionHitCount = hit;
        // Without this reset the -1 of the third hit would still stand at the fourth, and a hit
        // that tries nothing would look like one that did.
        own_->attackResult = 0;
        RunClassSkillHit(own_.get(), 4);
        EXPECT_EQ(OwnSkillRowState.chargeHitCount, hit < 3 ? hit : 3);
        EXPECT_EQ(own_->attackResult, hit <= 3 ? -1 : 0) << "a fourth hit sends nothing";
        EXPECT_EQ(own_->motionWork[0], own_->motionStartTick + 22400);
    }
}

TEST_F(SkillRowsTest, VagueHidesTheOwnCharacterForVaguesOwnDuration) {
    const SkillEffectRow* vague = FindSkillEffectRow(4, 76);
    ASSERT_NE(vague, nullptr);
    // The duration is read from the same table at the same level, 4, as the event word below. The
    // test thus follows the table if its numbers change, and the check for a positive value keeps
    // it from passing on two zeros.
    const int seconds = GetSkillValue(vague->skillCode, ROLE_DURATION, 4);
    ASSERT_GT(seconds, 0);
    Hit(own_.get(), 4, 76 | 4 << 8, 1, 0, nullptr);
    // The same duration is kept in two units: 70 steps to a second on the character, and
    // milliseconds on the game clock. A duration of 10 seconds would give 700 steps and an end
    // time of 110000.
    EXPECT_EQ(own_->invisibleSteps[0], seconds * 70);
    EXPECT_EQ(own_->invisibleKind, 4);
    EXPECT_EQ(OwnSkillRowState.stealthEndTime, GameClock + static_cast<uint32_t>(seconds) * 1000);
    Hit(other_.get(), 4, 76 | 4 << 8, 1, 0, nullptr);
    EXPECT_EQ(other_->invisibleSteps[0], 0) << "another player's Vague hides nothing here";
}

TEST_F(SkillRowsTest, AFalconSendsTheHawkAway) {
    own_->smCharInfo.classCode = 3;
    for (int event : {26, 42, 59}) {
        SCOPED_TRACE(event);
        // 0x7777 is a mere marker. The test asks that the cast replace it and does not say by
        // what. Both fields are set again for each event, since the cast before has already
        // changed them.
        own_->areaSkillCode = 0x7777;
        own_->hiddenWeapon = 0;
        own_->StartSkillEffect(event | 2 << 8, 0, nullptr, 0, 0, 0);
        EXPECT_NE(own_->areaSkillCode, 0x7777);
        EXPECT_EQ(own_->hiddenWeapon, 1);
    }
}

TEST_F(SkillRowsTest, ShadowMasterStrikesOnlyAtItsPatternsHits) {
    struct Case {
        int value, hit, strikes;
    };
    // Each case is a pattern value, a hit number and the strikes expected. Pattern 3 strikes at
    // hits 1 and 7 but not at 2. The rest probe the edges: the values 0, -1, 8 and 99 and the hits
    // 0 and 8 must give no strike and must not be read outside the table.
    const Case cases[] = {{3, 1, 1},  {3, 2, 0}, {3, 7, 1},  {7, 5, 1}, {5, 3, 0}, {0, 1, 0},
                          {-1, 1, 0}, {8, 1, 0}, {99, 4, 0}, {4, 0, 0}, {4, 8, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ShadowMasterStrikes(c.value, c.hit), c.strikes) << c.value << "/" << c.hit;
    // Every value the skill's table gives has a row.
    const SkillEffectRow* row = FindSkillEffectRow(4, 77);
    ASSERT_NE(row, nullptr);
    // Runs over the valid levels, because the value a level gives is used as the pattern's row.
    // Row 0 does not count as a pattern, so the value must be at least 1 and below the number of
    // rows.
    for (int level = 1; level <= 10; ++level) {
        SkillRowUse use{own_.get(), nullptr, row, 77, 77, level, 0, true};
        const int value = use.Value(1);
        EXPECT_TRUE(value >= 1 && value < SHADOW_PATTERN_ROWS) << level;
    }
}

// Snippy Fear's shot leaves the casting front point (6144 ahead and up) and flies to the target
// raised by 10240, not from foot to foot.
TEST_F(SkillRowsTest, SnippyFearShootsFromTheCastingFrontToTheRaisedTarget) {
    testing_support::ScopedLiveEffects live;
    // The coordinates all differ, so a swapped axis or a shot that starts at the target would
    // show. The character stands 2000 high, which makes the expected height of the start 8144; the
    // target at 4000 makes that of the end 14240.
    own_->pX = 1000;
    own_->pY = 2000;
    own_->pZ = 3000;
    own_->angleY = 0;
    target_->pX = 50000;
    target_->pY = 4000;
    target_->pZ = 60000;
    Hit(own_.get(), 5, 93 | 3 << 8, 1, 0, target_.get());
    const cASSAEFFECT* shot = nullptr;
    // Keeps the last live effect in the table as the shot. The table is walked in full because its
    // slots may be empty.
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e) shot = e;
    ASSERT_NE(shot, nullptr);
    // The start's x and z are taken from the same helper as the row uses for its front point,
    // while the height is also checked against the plain sum, so the helper is not the sole
    // witness for it.
    const smVEC3 front = skill_rows::CastingFront(own_.get());
    EXPECT_EQ(front.y, 2000 + 6144);
    EXPECT_EQ(shot->Pos.x, front.x);
    EXPECT_EQ(shot->Pos.y, front.y);
    EXPECT_EQ(shot->Pos.z, front.z);
    EXPECT_EQ(shot->DestPos.x, 50000);
    EXPECT_EQ(shot->DestPos.y, 4000 + 10240);
    EXPECT_EQ(shot->DestPos.z, 60000);
}

// The live effects bound to the unit, as owner or target.
int EffectsOn(const smUNIT* unit) {
    // The test on e comes first, so empty slots are passed over. An effect that has the unit both
    // as owner and as target counts once, because the whole condition adds 0 or 1.
    int n = 0;
    for (const cASSAEFFECT* e : LiveEffectTable)
        n += e && (e->Owner == unit || e->Target == unit);
    return n;
}

TEST_F(SkillRowsTest, SelfAndPartySkillsLandWhereTheirRowSays) {
    struct Case {
        const char* what;
        int classCode, word;
        int targetKind; // 0 none, else the target's kind; -1 the caster itself
        bool onCaster, onTarget;
    };
    // The cases pair one row with several targets. Talaria moves from the caster to the target
    // when there is one. Holy Benedic does so for a player but falls back to the caster for a
    // monster, and Triumph of Valhalla on a monster shows on neither.
    const Case cases[] = {
        {"Triumph of Valhalla without a target stays on the caster", 5, 59 | 3 << 8, 0, true, false},
        {"Triumph of Valhalla on a monster shows nothing", 5, 59 | 3 << 8, UNIT_KIND_MONSTER, false, false},
        {"Talaria without a target lands on the caster", 5, 90 | 3 << 8, 0, true, false},
        {"Talaria lands on its target", 5, 90 | 3 << 8, UNIT_KIND_PLAYER, false, true},
        {"Holy Benedic on oneself lands on the caster", 6, 93 | 3 << 8, -1, true, false},
        {"Holy Benedic on a monster lands on the caster", 6, 93 | 3 << 8, UNIT_KIND_MONSTER, true, false},
        {"Holy Benedic on another player lands on that player", 6, 93 | 3 << 8, UNIT_KIND_PLAYER, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither unit is the one PlayerUnit points to, so what is seen is the skill as another
        // player casts it.
        auto caster = std::make_unique<smUNIT>();
        auto aimed = std::make_unique<smUNIT>();
        caster->smCharInfo.kind = UNIT_KIND_PLAYER;
        aimed->smCharInfo.kind = c.targetKind > 0 ? c.targetKind : UNIT_KIND_PLAYER;
        caster->inUse = aimed->inUse = 1;
        // For a skill cast on oneself the target is the caster, and the aimed unit takes no part;
        // it is still checked below and must have no effect on it.
        smUNIT* target = c.targetKind == 0 ? nullptr : c.targetKind < 0 ? caster.get() : aimed.get();
        Hit(caster.get(), c.classCode, c.word, 1, 0, target);
        EXPECT_EQ(EffectsOn(caster.get()) > 0, c.onCaster);
        EXPECT_EQ(EffectsOn(aimed.get()) > 0, c.onTarget);
        // The effects point to the caster and the aimed unit, which are freed at the end of this
        // pass, so they must go first. The loop variable is a reference to the slot: setting it to
        // null empties the table itself and leaves no freed pointer behind.
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
    }
}

TEST_F(SkillRowsTest, AVengeanceOfAnotherPlayerSendsNothingAndAMissShowsNoShot) {
    // The three calls change one condition at a time: first who casts, then which hit it is. Hit
    // puts the state back to 0 before the last call, so the 0 read there is not hidden by the -1
    // of the call before.
    Hit(other_.get(), 5, 77 | 3 << 8, 1, 0, target_.get());
    EXPECT_EQ(other_->attackResult, 0);
    Hit(own_.get(), 5, 77 | 3 << 8, 1, 0, target_.get());
    EXPECT_EQ(own_->attackResult, -1) << "the own character tried its attack";
    Hit(own_.get(), 5, 77 | 3 << 8, 2, 0, target_.get());
    EXPECT_EQ(own_->attackResult, 0) << "only the first hit attacks";
}

TEST_F(SkillRowsTest, OnlyTheOwnMagicianEnchantsItsWeaponAtTheCast) {
    const SkillEffectRow* row = FindSkillEffectRow(7, 43);
    ASSERT_NE(row, nullptr);
    // Level 3 here matches the 3 << 8 in the cast below; the two have to be changed together.
    const int seconds = GetSkillValue(row->skillCode, ROLE_DURATION, 3);
    struct Case {
        const char* what;
        bool own, withTarget;
        int variant, element;
    };
    // The variant sits above the level, from bit 12 up. Lightning is 43 | 3 << 8 | 1 << 12, which
    // is 0x132B. The elements do not follow the variants in order: 0, 1 and 2 give 4, 5 and 3, and
    // a variant of 3 gives no element at all.
    const Case cases[] = {
        {"ice", true, false, 0, 4},
        {"lightning", true, false, 1, 5},
        {"fire", true, false, 2, 3},
        {"an unknown variant", true, false, 3, 0},
        {"aimed at another player", true, true, 0, 0},
        {"another player's cast", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* u = c.own ? own_.get() : other_.get();
        u->smCharInfo.classCode = 7;
        // The own character is used for several cases in a row. Without clearing the status, the
        // fire of the third case would still be there when the unknown variant is expected to
        // leave nothing.
        u->statusKind = 0;
        u->statusEndTime = 0;
        u->StartSkillEffect(43 | 3 << 8 | c.variant << 12, 0, c.withTarget ? target_.get() : nullptr, 0, 0,
                            0);
        EXPECT_EQ(u->statusKind, c.element);
        // The end time must be set together with the element: a cast that enchants nothing must
        // not leave an end time either.
        EXPECT_EQ(u->statusEndTime, c.element ? GameClock + static_cast<uint32_t>(seconds) * 1000 : 0u);
    }
}

TEST_F(SkillRowsTest, ALevelOfTwelveInANetworkWordShowsWhatLevelZeroShows) {
    // The level 12 fits in the word's level bits but is not a valid level, so 12 << 8 must behave
    // as 0 does. Level 3 is there to show that the effect does appear when the level is good.
    for (int bits : {0, 12, 3}) {
        SCOPED_TRACE(bits);
        auto u = std::make_unique<smUNIT>();
        u->smCharInfo.kind = UNIT_KIND_PLAYER;
        u->inUse = 1;
        Hit(u.get(), 5, 76 | bits << 8, 1, 0, nullptr); // the Frost Javelin aura needs a level
        EXPECT_EQ(EffectsOn(u.get()) > 0, bits == 3);
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
    }
}

TEST_F(SkillRowsTest, HolyMindWeakensWithTheTargetsResistance) {
    struct Case {
        int resistance;
        bool shown;
    };
    // The cut lies between a resistance of 90 and one of 94 at level 3. A value far above 100 must
    // still hide the effect, and a negative one must still show it, so the sum must not wrap round
    // or be taken for an error at either end.
    const Case cases[] = {{0, true}, {90, true}, {94, false}, {100, false}, {250, false}, {-20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resistance);
        auto target = std::make_unique<smUNIT>();
        target->inUse = 1;
        target->smCharInfo.kind = UNIT_KIND_MONSTER;
        // This one resistance decides the outcome. The value is narrowed to the field's 16 bits,
        // which holds all the cases.
        target->smCharInfo.resist[0] = static_cast<int16_t>(c.resistance);
        own_->smCharInfo.classCode = 8;
        own_->StartSkillEffect(29 | 3 << 8, 0, target.get(), 0, 0, 0);
        EXPECT_EQ(EffectsOn(target.get()) > 0, c.shown);
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
    }
}

TEST_F(SkillRowsTest, GrandHealingReachesOnlyLivingPartyMembersNearby) {
    Keep(OtherUnits);
    // Clears the whole unit table so that the units set up below are the only ones in use and
    // nobody else can be healed.
    std::memset(static_cast<void*>(OtherUnits), 0, sizeof OtherUnits);
    smMOTIONDEF dead{};
    // A unit counts as dead here by the state of its motion, not by its life.
    dead.stateCode = MOTION_STATE_DIE;
    struct Case {
        const char* what;
        int party, kind, distance;
        bool isDead, healed;
    };
    // The first case meets every condition, and each of the others breaks one of them: party,
    // life, distance or kind. A missing check in the row therefore shows up in exactly one case.
    const Case cases[] = {
        {"a party member nearby", 1, UNIT_KIND_PLAYER, 50, false, true},
        {"a player outside the party", 0, UNIT_KIND_PLAYER, 50, false, false},
        {"a dead party member", 1, UNIT_KIND_PLAYER, 50, true, false},
        {"a party member far away", 1, UNIT_KIND_PLAYER, 5000, false, false},
        {"a monster", 1, UNIT_KIND_MONSTER, 50, false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        smUNIT& u = OtherUnits[i];
        u.inUse = 1;
        u.partyFlag = c.party;
        u.smCharInfo.kind = c.kind;
        u.pX = own_->pX + c.distance * 256;
        // The living units have no motion at all, so the row must take a null motion as alive and
        // not read through it.
        u.motion = c.isDead ? &dead : nullptr;
    }
    // One hit without a target has to find all its receivers by itself. All the units are
    // therefore in place before it, and the results are read after it in a second loop.
    Hit(own_.get(), 8, 44 | 5 << 8, 1, 0, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(EffectsOn(&OtherUnits[i]) > 0, cases[i].healed) << cases[i].what;
    for (cASSAEFFECT*& e : LiveEffectTable) {
        delete e;
        e = nullptr;
    }
}

TEST_F(SkillRowsTest, PressOfDeityCastsWithoutTheCircle) {
    own_->smCharInfo.classCode = 10;
    for (int event : {26, 91}) {
        SCOPED_TRACE(event);
        own_->StartSkillEffect(event | 3 << 8, 0, nullptr, 0, 0, 0);
        // Counts and empties the table in one pass, so that the circle drawn for event 26 cannot
        // be counted again for event 91.
        int live = 0;
        for (cASSAEFFECT*& e : LiveEffectTable) {
            live += e != nullptr;
            delete e;
            e = nullptr;
        }
        EXPECT_EQ(live > 0, event == 26) << "Dark Bolt draws the circle, Press Of Deity does not";
    }
}

// The attack-target list gets back all but its scratch buffer, which an area attack frees and the
// next pick makes anew: the buffer the list holds now stays, and an empty list without one.
class AttackTargetsGuard {
  public:
    AttackTargetsGuard() : saved_(AttackTargets) {}
    ~AttackTargetsGuard() {
        // The pointer has to be read before the assignment below, which overwrites the whole list
        // with the old copy, its old pointer included.
        sAREA_ATTACK* buffer = AttackTargets.message;
        AttackTargets = saved_;
        AttackTargets.message = buffer;
        if (!buffer) AttackTargets.unitCount = 0;
    }
    // A copy would put the list back a second time, later than the first, so a guard cannot be
    // copied.
    AttackTargetsGuard(const AttackTargetsGuard&) = delete;
    AttackTargetsGuard& operator=(const AttackTargetsGuard&) = delete;

  private:
    sATTACK_TARGETS saved_;
};

// Every attack the own character sends counts one on the attack serial, link or none; a monster
// stands beside it so that the area rows find someone to strike.
TEST_F(SkillRowsTest, TheAttacksAHitFrameSends) {
    Keep(OtherUnits);
    Keep(LastFightTime);
    Keep(AttackLockSteps);
    AttackTargetsGuard targets;
    AttackLockSteps = 0;
    std::memset(static_cast<void*>(OtherUnits), 0, sizeof OtherUnits);
    smUNIT& monster = OtherUnits[0];
    monster.inUse = 1;
    monster.serverId = 9001;
    monster.smCharInfo.kind = UNIT_KIND_MONSTER;
    monster.smCharInfo.life = 100;
    // Stands 20 steps from the own character, close enough for the area rows. The same unit also
    // serves as the direct target in the cases that have one.
    monster.pX = own_->pX + 20 * 256;
    struct Case {
        const char* what;
        int classCode, word, hits;
        bool own, withTarget;
        int sent;
    };
    // Curse Lazy and Chasing Hunt try two attacks from one hit frame, one on the area and one on
    // the target; without a target the second falls away and 1 remains. Mechanic Bomb shows the
    // level rule: 0 and 12 both read as no level, and nothing is tried.
    const Case cases[] = {
        {"Curse Lazy: the area attack and the tail attack", 10, 28 | 3 << 8, 1, true, true, 2},
        {"Curse Lazy's second hit", 10, 28 | 3 << 8, 2, true, true, 0},
        {"another Shaman's Curse Lazy", 10, 28 | 3 << 8, 1, false, true, 0},
        {"Chasing Hunt: the area attack and the tail attack", 10, 44 | 3 << 8, 1, true, true, 2},
        {"Chasing Hunt without a target strikes the area only", 10, 44 | 3 << 8, 1, true, false, 1},
        {"Mechanic Bomb", 2, 27 | 3 << 8, 1, true, true, 1},
        {"Mechanic Bomb at level 0", 2, 27, 1, true, true, 0},
        {"Mechanic Bomb at a network level of 12", 2, 27 | 12 << 8, 1, true, true, 0},
        {"another Mechanician's Mechanic Bomb", 2, 27 | 3 << 8, 1, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* u = c.own ? own_.get() : other_.get();
        // The serial is not reset between cases, so each one looks at how far it moved. The
        // unsigned difference stays right even if the counter passes its highest value.
        const uint32_t before = AttackSerial;
        Hit(u, c.classCode, c.word, c.hits, 0, c.withTarget ? &monster : nullptr);
        EXPECT_EQ(AttackSerial - before, static_cast<uint32_t>(c.sent));
        // A hit can leave objects in two places, the effect manager and the live effect table, and
        // both are emptied before the next case.
        EffectObjects.DeleteAll();
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
    }
}

// The running-skill entry and the summon's effect share the Advent Midranda duration.
TEST_F(SkillRowsTest, AdventMidrandaRunsForItsOwnDuration) {
    Keep(RunningSkillList);
    testing_support::StatRecalcGuard stats;
    std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
    // The skill's code is used twice, to read the duration and to find the entry in the list, so
    // both sides speak of the same skill.
    constexpr uint32_t MIDRANDA = 0x50080003;
    const int seconds = GetSkillValue(MIDRANDA, ROLE_DURATION, 4);
    ASSERT_GT(seconds, 0);
    // The other player's cast comes first, while the list is still empty. In the opposite order
    // the own entry would already be there and the check for an empty list could not be made.
    Hit(other_.get(), 10, 76 | 4 << 8, 1, 0, nullptr);
    for (const SkillRecord& r : RunningSkillList)
        EXPECT_EQ(r.nInUse, 0) << "another Shaman's summon runs nothing here";
    Hit(own_.get(), 10, 76 | 4 << 8, 1, 0, nullptr);
    const SkillRecord* entry = nullptr;
    for (const SkillRecord& r : RunningSkillList)
        if (r.nInUse && r.dwCode == MIDRANDA) entry = &r;
    // Stops the test here when no entry was found, because the lines below read through the
    // pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->nDurationSec, seconds);
    EXPECT_EQ(entry->nLevel, 4);
    for (cASSAEFFECT*& e : LiveEffectTable) {
        delete e;
        e = nullptr;
    }
}

// Another Priestess's Regeneration Field reaches the own character across the skill's area (not
// its duration) and within 4096 in height; the own caster holds its motion only while the button is
// held and the field runs, and ends the field when the button is let go.
TEST_F(SkillRowsTest, RegenerationFieldReachesAcrossItsAreaAndHoldsWhileTheButtonIs) {
    Keep(RunningSkillList);
    testing_support::StatRecalcGuard stats;
    constexpr uint32_t FIELD = 0x07080002;
    constexpr int LEVEL = 4;
    const int area = GetSkillValue(FIELD, ROLE_AREA, LEVEL);
    const int seconds = GetSkillValue(FIELD, ROLE_DURATION, LEVEL);
    // The case at the duration plus 5 must lie inside the area. If the area were no larger than
    // that, a row that took the duration for the reach would pass unseen.
    ASSERT_GT(area, seconds + 10) << "the cases below tell the area from the duration";
    // Walks the list anew at each call and returns the first entry of this skill that is in use,
    // or null. The pointer leads into the list itself, so it must not be used once the list has
    // been cleared.
    const auto running = [&]() -> const SkillRecord* {
        for (const SkillRecord& r : RunningSkillList)
            if (r.nInUse && r.dwCode == FIELD) return &r;
        return nullptr;
    };
    struct Reach {
        const char* what;
        int distance, height, levelBits;
        bool added;
    };
    // The distances are whole steps and the heights are raw position units. The area's edge
    // belongs to the field, so a distance equal to the area is added. The height limit does not:
    // 4095 is inside, and 4096 is outside whether above or below.
    const Reach reaches[] = {
        {"beside the caster", 0, 0, LEVEL, true},
        {"past the duration's number but inside the area", seconds + 5, 0, LEVEL, true},
        {"at the area's edge", area, 0, LEVEL, true},
        {"past the area", area + 5, 0, LEVEL, false},
        {"just under the height limit", 0, 4095, LEVEL, true},
        {"at the height limit", 0, 4096, LEVEL, false},
        {"at the height limit below", 0, -4096, LEVEL, false},
        {"at level 0", 0, 0, 0, false},
        {"at a network level of 12", 0, 0, 12, false},
    };
    for (const Reach& c : reaches) {
        SCOPED_TRACE(c.what);
        // An entry left by the case before would make a cast that does not reach look as if it
        // did.
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        // The other player casts and the own character receives, so it is the own character that
        // is moved about.
        own_->pX = other_->pX + c.distance * 256;
        own_->pY = other_->pY + c.height;
        Hit(other_.get(), 8, 75 | c.levelBits << 8, 1, 0, nullptr);
        const SkillRecord* entry = running();
        // A plain expectation would not do: the block below runs only with an entry, so a missing
        // one would otherwise skip its checks.
        ASSERT_EQ(entry != nullptr, c.added);
        if (entry) {
            EXPECT_EQ(entry->nInUse, 2) << "received from another player";
            EXPECT_EQ(entry->nLevel, LEVEL);
        }
        EffectObjects.DeleteAll();
    }

    smMOTIONDEF motion{};
    motion.stateCode = MOTION_STATE_SKILL;
    motion.eventFrame[0] = 10 * UNIT_TICKS_PER_FRAME;
    motion.eventFrame[1] = 20 * UNIT_TICKS_PER_FRAME;
    struct Hold {
        const char* what;
        int button;
        bool fieldRuns, held, runsAfter;
    };
    // The button and the field are each taken away in turn, and the motion is held only when both
    // are there. Letting the button go must also end the field, not merely free the motion.
    const Hold holds[] = {
        {"held with the field running", 1, true, true, true},
        {"let go with the field running", 0, true, false, false},
        {"held without the field", 1, false, false, false},
    };
    for (const Hold& c : holds) {
        SCOPED_TRACE(c.what);
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        if (c.fieldRuns) {
            // The field is started directly through the skill window, so the hold is tested apart
            // from the reach. The case is worthless unless the field really runs, hence the stop
            // on failure.
            ASSERT_EQ(SkillWindow::AddRegenerationField(seconds, LEVEL, 0), 1);
        }
        RightButtonHeld = c.button;
        own_->motion = &motion;
        own_->motionStartTick = 500 * UNIT_TICKS_PER_FRAME;
        // The unit stands 30 ticks past the first event frame. A held motion is set back to
        // exactly that frame; one that is not held keeps this value, so the two outcomes cannot be
        // confused.
        const int at = own_->motionStartTick + motion.eventFrame[0] + 30;
        own_->frame = at;
        Hit(own_.get(), 8, 75 | LEVEL << 8, 1, 0, nullptr);
        EXPECT_EQ(own_->frame, c.held ? own_->motionStartTick + motion.eventFrame[0] : at);
        EXPECT_EQ(running() != nullptr, c.runsAfter);
        EffectObjects.DeleteAll();
    }
    // The motion is local to this test while the unit lives on into the teardown, so the pointer
    // is dropped before the motion goes.
    own_->motion = nullptr;
    for (cASSAEFFECT*& e : LiveEffectTable) {
        delete e;
        e = nullptr;
    }
}

// The Martial artist's casts that show on the unit itself, and the ones that leave the cast to
// the hit frames.
TEST_F(SkillRowsTest, AMartialArtistsCastShowsOnTheCasterWhereItsRowHasOne) {
    struct Case {
        const char* what;
        int event;
        bool own, shown;
    };
    // Rush Elbow is tried for both the own character and another player, because showing the ring
    // must not depend on who casts. For the other two events the row exists but has nothing to
    // show at the cast.
    const Case cases[] = {
        {"Rush Elbow rings the caster", 44, true, true},
        {"another player's Rush Elbow rings that player", 44, false, true},
        {"Patriot has no cast", 43, true, false},
        {"Low kick has no cast", 26, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* u = c.own ? own_.get() : other_.get();
        u->smCharInfo.classCode = 11;
        u->StartSkillEffect(c.event | 3 << 8, 0, target_.get(), 0, 0, 0);
        EXPECT_EQ(EffectsOn(u) > 0, c.shown);
        // The cast is aimed at the monster on purpose: the ring must stay with the caster even
        // when there is a target it could land on.
        EXPECT_EQ(EffectsOn(target_.get()), 0);
        // The own character comes up again in later cases, and a ring left on it from Rush Elbow
        // would count as the cast of Patriot.
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
    }
}

// The Knight's Saint Blade cast: the three ribbons and their crosses that close in on the weapon.
TEST_F(SkillRowsTest, SaintBladesCastClosesCrossRibbonsOnTheWeapon) {
    own_->smCharInfo.classCode = 6;
    own_->StartSkillEffect(92 | 3 << 8, 0, nullptr, 0, 0, 0);
    struct Piece {
        const char* file;
        int width;
    };
    // The two pieces are told apart by their file names, and each must be there exactly three
    // times with its own width. Effects with other names are passed over, so the cast may draw
    // more than these.
    for (const Piece& p : {Piece{"Bubble1.bmp", 1500}, Piece{"devine_nature_cross.tga", 5000}}) {
        SCOPED_TRACE(p.file);
        int n = 0;
        for (const cASSAEFFECT* e : LiveEffectTable) {
            // The null test has to stand before the comparison, which reads the name through the
            // pointer.
            if (!e || std::strcmp(e->FileName, p.file) != 0) continue;
            ++n;
            EXPECT_EQ(e->Owner, own_.get());
            EXPECT_EQ(e->Kind, 0x6020001) << "the kind that homes on the weapon's tip";
            EXPECT_EQ(e->SizeW, p.width);
        }
        EXPECT_EQ(n, 3);
    }
}

// The higher tiers' casts draw a magic square; the lower ones keep the circle.
TEST_F(SkillRowsTest, TheHigherTiersCastAMagicSquare) {
    struct Case {
        int classCode, event;
        const char* model;
    };
    // The models numbered 3, 4 and 5 are the squares, and 1 and 2 the circles. Both classes that
    // appear with a circle also appear with a square, so the choice is shown to hang on the event
    // and not on the class alone.
    const Case cases[] = {
        {5, 91, "MAAM5.ASE"}, // Galaxy Coup
        {7, 90, "MAAM4.ASE"}, // Silraphim
        {7, 92, "MAAM4.ASE"}, // Prima Ignis
        {7, 93, "MAAM4.ASE"}, // Third Anima
        {8, 91, "MAAM3.ASE"}, // Piercing Ice
        {8, 93, "MAAM3.ASE"}, // Blessing Krishna
        {7, 74, "MAAM2.ASE"}, // Fire Element keeps the circle
        {8, 43, "MAAM1.ASE"}, // Holy Reflection keeps the circle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.classCode) + "/" + std::to_string(c.event));
        own_->smCharInfo.classCode = c.classCode;
        own_->StartSkillEffect(c.event | 3 << 8, 0, nullptr, 0, 0, 0);
        // A set, so a model drawn in several pieces counts once. Comparing it with a set of one
        // name also refuses a cast that draws both the circle and the square.
        std::set<std::string> models;
        for (cASSAEFFECT*& e : LiveEffectTable) {
            // Other effects of the cast are let through unread. The name is copied into a string
            // before the effect is deleted on the next line.
            if (e && std::strstr(e->FileName, "MAAM")) models.insert(e->FileName);
            delete e;
            e = nullptr;
        }
        EXPECT_EQ(models, std::set<std::string>{c.model});
    }
}

// Every row of every class, with the effect sounds its cast plays when another player casts it on
// a monster at level 3 (an even game clock: Roar roars its first sound; Enchant Weapon aimed at a
// monster plays the spell's casting sound only). Each row is found by its class and event, no
// class lists a row besides these, and no cast plays a sound its row does not name.
TEST_F(SkillRowsTest, EveryRowCastsWithTheSoundsItsRowNames) {
    // The sounds are the complete set for the cast: an empty one means that none of the sounds in
    // the table may be heard. Scout Hawk, with two, must play both.
    struct Row {
        int classCode, event;
        const char* skill;
        std::set<int> sounds;
    };
    const Row rows[] = {
        {1, 26, "Raving", {}},
        {1, 27, "Impact", {}},
        {1, 42, "Triple Impact", {}},
        {1, 43, "Brutal Swing", {}},
        {1, 44, "Roar", {8705}},
        {1, 45, "Rage of Zechram", {8723}},
        {1, 58, "Concentration", {12560}},
        {1, 59, "Avenging Crash", {}},
        {1, 60, "Swift Axe", {12592}},
        {1, 61, "Bone Crash", {}},
        {1, 74, "Destroyer", {}},
        {1, 75, "Berserker", {16672}},
        {1, 76, "Cyclone Strike", {16688}},
        {1, 90, "Down Hit", {}},
        {1, 91, "Power Dash", {10305}},
        {1, 92, "Mortal Blow", {}},
        {1, 93, "Bloody Berserker", {16448}},
        {2, 26, "Extreme Shield", {4112}},
        {2, 27, "Mechanic Bomb", {}},
        {2, 28, "Physical Absorption", {4144}},
        {2, 29, "Poison Attribute", {}},
        {2, 42, "Great Smash", {}},
        {2, 43, "Maximize", {8224}},
        {2, 44, "Automation", {8208}},
        {2, 45, "Spark", {8240}},
        {2, 58, "Metal Armor", {12304}},
        {2, 59, "Grand Smash", {}},
        {2, 61, "Spark Shield", {8240}},
        {2, 74, "Impulsion", {}},
        {2, 75, "Completion", {16417}},
        {2, 76, "Magnetic Sphere", {8240}},
        {2, 77, "Metal Glolem", {16448}},
        {2, 90, "Land Mining", {9010}},
        {2, 91, "Hyper Sonic", {6160}},
        {2, 92, "Rolling Smash", {}},
        {2, 93, "Power Enhancement", {18192}},
        {3, 26, "Scout Hawk", {4880, 4881}},
        {3, 27, "Wind Arrow", {}},
        {3, 28, "Perfect Aim", {}},
        {3, 42, "Falcon", {8976}},
        {3, 43, "Arrow of Rage", {}},
        {3, 44, "Avalanche", {}},
        {3, 58, "Elemental Shot", {}},
        {3, 59, "Golden Falcon", {13088}},
        {3, 60, "Bomb shot", {}},
        {3, 61, "Perforation", {}},
        {3, 74, "Recall Wolverine", {}},
        {3, 75, "Phoenix Shot", {}},
        {3, 76, "Force of Natural", {17216}},
        {3, 90, "Evade Shot", {4144}},
        {3, 91, "Thunder Roop", {18192}},
        {3, 92, "Nature Splash", {}},
        {3, 93, "Circle Trap", {9536}},
        {4, 26, "Pike Wind", {}},
        {4, 27, "Critical Hit", {}},
        {4, 28, "Jumping Crash", {4400}},
        {4, 42, "Ground Pike", {}},
        {4, 43, "Tornado", {}},
        {4, 44, "Expansion", {8496}},
        {4, 58, "Venom Spear", {4400}},
        {4, 59, "Vanish", {12832}},
        {4, 60, "Chain Lancer", {}},
        {4, 74, "Assassin Eye", {16912}},
        {4, 75, "Charging Strike", {}},
        {4, 76, "Vague", {16944}},
        {4, 77, "Shadow Master", {}},
        {4, 90, "Dancing Reaper", {}},
        {4, 91, "Final Spear", {}},
        {4, 92, "Amplified", {}},
        {4, 93, "Side Spin Attack", {}},
        {5, 26, "Shield Strike", {}},
        {5, 27, "Farina", {}},
        {5, 28, "Bigger Spear", {}},
        {5, 42, "Windy", {9744}},
        {5, 43, "Twist Javelin", {}},
        {5, 44, "Soul Sucker", {}},
        {5, 45, "Fire Javelin", {}},
        {5, 58, "Split javelin", {13584}},
        {5, 59, "Triumph of Valhalla", {13600}},
        {5, 60, "Lightning javelin", {}},
        {5, 61, "Storm javelin", {}},
        {5, 74, "Hell of Vahalla", {17680}},
        {5, 75, "X Rage", {}},
        {5, 76, "Frost Javelin", {17712}},
        {5, 77, "Venchence", {}},
        {5, 90, "Talaria", {10016}},
        {5, 91, "Galaxy Coup", {4400, 9010}},
        {5, 92, "Summon Arcuda", {}},
        {5, 93, "Snippy Fear", {}},
        {6, 26, "Sword Blast", {5392}},
        {6, 27, "Holy Body", {5408}},
        {6, 28, "Double Crash", {}},
        {6, 42, "Holy Valor", {9488}},
        {6, 43, "Brandish", {9504}},
        {6, 44, "Piercing", {9520}},
        {6, 45, "Drastic Spirit", {9536}},
        {6, 58, "Divine Shield", {13344}},
        {6, 59, "Holy Incantation", {}},
        {6, 60, "Grand Cross", {}},
        {6, 74, "Sword of Justice", {17472}},
        {6, 75, "Godly Shield", {17440}},
        {6, 76, "God Bless", {17456}},
        {6, 77, "Devine piercing", {}},
        {6, 90, "Soul Breaker", {4112}},
        {6, 91, "Crescent Moon", {}},
        {6, 92, "Saint Blade", {12833}},
        {6, 93, "Holy Benedic", {8723}},
        {7, 26, "Agony", {6144, 6160}},
        {7, 27, "Fire Bolt", {6144}},
        {7, 28, "Zenith", {6144, 6192}},
        {7, 29, "Fire Ball", {6144}},
        {7, 42, "Watorado", {6144}},
        {7, 43, "Enchant Weapon", {6144}},
        {7, 44, "Death Ray", {6144}},
        {7, 58, "Energy shield", {6144}},
        {7, 59, "Diastrophism", {6144}},
        {7, 60, "Spirit elemental", {6144}},
        {7, 61, "Dancing sword", {6144}},
        {7, 74, "Fire Element", {18192}},
        {7, 75, "Frame Wave", {18211}},
        {7, 76, "Destruction", {18224}},
        {7, 77, "Meteor", {6144}},
        {7, 90, "Silraphim", {16448}},
        {7, 91, "Vis Tenus", {16944}},
        {7, 92, "Prima Ignis", {18211}},
        {7, 93, "Third Anima", {6144}},
        {8, 26, "Healing", {5888, 5904}},
        {8, 27, "Holy Bolt", {5888}},
        {8, 28, "Multi Spark", {5888}},
        {8, 29, "Holy Mind", {5888, 5952}},
        {8, 42, "Divine Lightning", {5888}},
        {8, 43, "Holy Reflection", {5888, 10016}},
        {8, 44, "Grand Healing", {5888, 10032}},
        {8, 58, "Vigor Ball", {5888}},
        {8, 59, "Resurrection", {5888}},
        {8, 60, "Extinction", {5888}},
        {8, 61, "Virtual life", {5888}},
        {8, 74, "Glacial Spike", {5888}},
        {8, 75, "Regeneration Field", {17954}},
        {8, 76, "Chain Lightening", {5888}},
        {8, 77, "Summon Muspell", {17985}},
        {8, 90, "Spirit Impact", {}},
        {8, 91, "Piercing Ice", {13376}},
        {8, 92, "Summon Ramiel", {}},
        {8, 93, "Blessing Krishna", {10272}},
        {9, 26, "Stingger", {18432}},
        {9, 27, "Running Hit", {18433}},
        {9, 29, "Wisp", {18434}},
        {9, 42, "Venom Throne", {18435}},
        {9, 43, "Alas", {18436}},
        {9, 44, "Soul Shock", {18437}},
        {9, 58, "Sore Sword", {18438}},
        {9, 59, "Beat Up", {18439}},
        {9, 60, "Inpes", {18440}},
        {9, 61, "Blind", {18441}},
        {9, 74, "Frost Wind", {18448}},
        {9, 76, "Polluted", {18449}},
        {9, 77, "Pasting Shadow", {18450}},
        {9, 90, "Shadow Bomb", {18451}},
        {9, 91, "Rising Slash", {18452}},
        {9, 92, "Violence Stab", {18453}},
        {9, 93, "Storm", {18454}},
        {10, 26, "Dark Bolt", {18464}},
        {10, 27, "Dark Wave", {18466}},
        {10, 28, "Curse Lazy", {18469}},
        {10, 42, "Spiritual Flare", {18471}},
        {10, 43, "Soul Manacle", {18473}},
        {10, 44, "Chasing Hunt", {18475}},
        {10, 45, "Advent Migal", {18477}},
        {10, 58, "Rain Maker", {18479}},
        {10, 59, "Land of Ghost", {18481}},
        {10, 60, "Haunt", {18483}},
        {10, 61, "Scratch", {18485}},
        {10, 74, "Recall Bloody Knight", {18487}},
        {10, 75, "Judgement", {18489}},
        {10, 76, "Advent Midranda", {18497}},
        {10, 77, "Mourning Of Pray", {18499}},
        {10, 90, "Creed", {18501}},
        {10, 91, "Press Of Deity", {18502}},
        {10, 92, "Ghosty Nail", {18503}},
        {11, 26, "Low kick", {}},
        {11, 28, "Double Backspin Blow", {}},
        {11, 29, "Hyper Straight", {}},
        {11, 42, "Rage Up", {}},
        {11, 43, "Patriot", {}},
        {11, 44, "Rush Elbow", {}},
        {11, 58, "Instant Bulkup", {}},
        {11, 59, "Tiger Cannon", {}},
        {11, 60, "Warcry", {}},
        {11, 61, "Jumping Heelkick", {}},
        {11, 74, "Combination", {}},
        {11, 75, "Steelers", {18529}},
        {11, 76, "Bodycheck", {}},
        {11, 77, "Typhoon", {}},
        {11, 91, "Hunting Hawk", {}},
        {11, 92, "Line breaking", {}},
        {11, 93, "Hard Training", {}},
    };
    testing_support::TempDir dir;
    // Made after the directory and so destroyed before it, since the sounds are loaded by way of
    // files in that directory.
    live_effect_test::ScopedEffectSounds effectSounds(dir, {});
    // The union of all the rows' sounds. Many rows share one, such as 5888, so the set sees to it
    // that each is loaded once.
    std::set<int> heard;
    for (const Row& r : rows)
        heard.insert(r.sounds.begin(), r.sounds.end());
    for (int code : heard) {
        // A code without a slot could not be seen playing, and the row would then fail for a
        // reason that is hard to read. It is stopped here with the code named.
        ASSERT_GE(live_effect_test::ScopedEffectSounds::EffectSlot(code), 0) << code << " has no sound file";
        effectSounds.LoadEffect(dir, code);
    }
    // Indexed by the class number itself, which starts at 1; the extra place makes the last class
    // fit and leaves index 0 unused.
    size_t listed[CLASS_SKILL_CLASSES + 1] = {};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.classCode) + "/" + std::to_string(r.event) + " " + r.skill);
        ++listed[r.classCode];
        const SkillEffectRow* row = FindSkillEffectRow(r.classCode, r.event);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->skill, r.skill);
        // A sound may outlast the cast that started it, so all are silenced first. Otherwise the
        // sound of one row could be heard under the next.
        live_effect_test::ScopedEffectSounds::StopAll();
        // The row is looked up by the unit's class, so the one unit takes on each class in turn.
        // It is not the own character, so the cast is shown and not sent.
        other_->smCharInfo.classCode = r.classCode;
        other_->StartSkillEffect(r.event | 3 << 8, 0, target_.get(), 0, 0, 0);
        std::set<int> playing;
        // Asks for every sound of the table and not just for the row's own. That is how a sound
        // that belongs to another row is noticed.
        for (int code : heard)
            if (live_effect_test::ScopedEffectSounds::PlayingEffect(code)) playing.insert(code);
        EXPECT_EQ(playing, r.sounds);
        EffectObjects.DeleteAll();
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
    }
    // The loop above finds each listed row in the code. Equal counts close the other direction: a
    // row added to a class without a line in this table makes the count differ, so new skills must
    // be entered here as well.
    for (int cls = 1; cls <= CLASS_SKILL_CLASSES; ++cls)
        EXPECT_EQ(ClassSkillRows(cls).count, listed[cls]) << "class " << cls << " lists a row of no skill";
    // Silences the last row before the sounds and the directory behind them are taken down.
    live_effect_test::ScopedEffectSounds::StopAll();
}

// Every row's first and second hit frames as another player shows them on a monster at level 3
// with no weapon point known (no model is loaded), with the effect sounds each plays: rows that
// need the weapon point, a weapon in hand or a left hand stay silent, the own character's attack
// sounds are not heard, and a row that picks its sound at random plays one of its set.
TEST_F(SkillRowsTest, EveryRowsHitFramesPlayTheSoundsItsRowNames) {
    // A marker and not a sound: no code in the table is negative, so this set cannot be confused
    // with a real expectation. Rows that carry it list their possible sounds in the last column.
    const std::set<int> ONE_OF = {-1};
    struct Row {
        int classCode, event;
        const char* skill;
        std::set<int> first, second; // ONE_OF: one sound of the row's random set
        std::set<int> random;
    };
    // The two hits are listed apart because rows differ in them. Venchence plays 17729 and then
    // 17730, Evade Shot is heard at its first hit alone, and Bone Crash plays the same sound at
    // both. Glacial Spike picks from its set at the first hit and is silent at the second.
    const Row rows[] = {
        {1, 26, "Raving", {}, {}, {}},
        {1, 27, "Impact", {}, {}, {}},
        {1, 42, "Triple Impact", {}, {}, {}},
        {1, 43, "Brutal Swing", {}, {}, {}},
        {1, 44, "Roar", {}, {}, {}},
        {1, 45, "Rage of Zechram", {}, {}, {}},
        {1, 58, "Concentration", {}, {}, {}},
        {1, 59, "Avenging Crash", {}, {}, {}},
        {1, 60, "Swift Axe", {}, {}, {}},
        {1, 61, "Bone Crash", {12608}, {12608}, {}},
        {1, 74, "Destroyer", {}, {}, {}},
        {1, 75, "Berserker", {}, {}, {}},
        {1, 76, "Cyclone Strike", {}, {}, {}},
        {1, 90, "Down Hit", {}, {}, {}},
        {1, 91, "Power Dash", {13872}, {13872}, {}},
        {1, 92, "Mortal Blow", {}, {}, {}},
        {1, 93, "Bloody Berserker", {17680}, {17680}, {}},
        {2, 26, "Extreme Shield", {}, {}, {}},
        {2, 27, "Mechanic Bomb", {4128}, {4128}, {}},
        {2, 28, "Physical Absorption", {}, {}, {}},
        {2, 29, "Poison Attribute", {}, {}, {}},
        {2, 42, "Great Smash", {}, {}, {}},
        {2, 43, "Maximize", {}, {}, {}},
        {2, 44, "Automation", {}, {}, {}},
        {2, 45, "Spark", {8241}, {8241}, {}},
        {2, 58, "Metal Armor", {}, {}, {}},
        {2, 59, "Grand Smash", {}, {}, {}},
        {2, 61, "Spark Shield", {}, {}, {}},
        {2, 74, "Impulsion", {12865}, {12865}, {}},
        {2, 75, "Completion", {}, {}, {}},
        {2, 76, "Magnetic Sphere", {8242}, {8242}, {}},
        {2, 77, "Metal Glolem", {}, {}, {}},
        {2, 90, "Land Mining", {}, {}, {}},
        {2, 91, "Hyper Sonic", {9505}, {9505}, {}},
        {2, 92, "Rolling Smash", {}, {}, {}},
        {2, 93, "Power Enhancement", {14096}, {14096}, {}},
        {3, 26, "Scout Hawk", {}, {}, {}},
        {3, 27, "Wind Arrow", {}, {}, {}},
        {3, 28, "Perfect Aim", {}, {}, {}},
        {3, 42, "Falcon", {}, {}, {}},
        {3, 43, "Arrow of Rage", {}, {}, {}},
        {3, 44, "Avalanche", {}, {}, {}},
        {3, 58, "Elemental Shot", {}, {}, {}},
        {3, 59, "Golden Falcon", {}, {}, {}},
        {3, 60, "Bomb shot", {}, {}, {}},
        {3, 61, "Perforation", {}, {}, {}},
        {3, 74, "Recall Wolverine", {17168}, {17168}, {}},
        {3, 75, "Phoenix Shot", {17200}, {17200}, {}},
        {3, 76, "Force of Natural", {}, {}, {}},
        {3, 90, "Evade Shot", {17697}, {}, {}},
        {3, 91, "Thunder Roop", {}, {}, {}},
        {3, 92, "Nature Splash", {}, {}, {}},
        {3, 93, "Circle Trap", {}, {}, {}},
        {4, 26, "Pike Wind", {4608}, {4608}, {}},
        {4, 27, "Critical Hit", {}, {}, {}},
        {4, 28, "Jumping Crash", {4401}, {4401}, {}},
        {4, 42, "Ground Pike", {8464}, {8464}, {}},
        {4, 43, "Tornado", {8480}, {8480}, {}},
        {4, 44, "Expansion", {8497}, {8497}, {}},
        {4, 58, "Venom Spear", {12816}, {12816}, {}},
        {4, 59, "Vanish", {12833}, {12833}, {}},
        {4, 60, "Chain Lancer", {}, {}, {}},
        {4, 74, "Assassin Eye", {}, {}, {}},
        {4, 75, "Charging Strike", {}, {}, {}},
        {4, 76, "Vague", {}, {}, {}},
        {4, 77, "Shadow Master", {}, {}, {}},
        {4, 90, "Dancing Reaper", {}, {}, {}},
        {4, 91, "Final Spear", {}, {}, {}},
        {4, 92, "Amplified", {13872}, {13872}, {}},
        {4, 93, "Side Spin Attack", {}, {}, {}},
        {5, 26, "Shield Strike", {5648}, {5648}, {}},
        {5, 27, "Farina", {5664}, {5664}, {}},
        {5, 28, "Bigger Spear", {}, {}, {}},
        {5, 42, "Windy", {}, {}, {}},
        {5, 43, "Twist Javelin", {}, {}, {}},
        {5, 44, "Soul Sucker", {5648}, {5648}, {}},
        {5, 45, "Fire Javelin", {}, {}, {}},
        {5, 58, "Split javelin", {}, {}, {}},
        {5, 59, "Triumph of Valhalla", {}, {}, {}},
        {5, 60, "Lightning javelin", {}, {}, {}},
        {5, 61, "Storm javelin", {}, {}, {}},
        {5, 74, "Hell of Vahalla", {}, {}, {}},
        {5, 75, "X Rage", ONE_OF, ONE_OF, {17697, 17698, 17699}},
        {5, 76, "Frost Javelin", {}, {}, {}},
        {5, 77, "Venchence", {17729}, {17730}, {}},
        {5, 90, "Talaria", {9744}, {9744}, {}},
        {5, 91, "Galaxy Coup", {4880}, {4880}, {}},
        {5, 92, "Summon Arcuda", {}, {}, {}},
        {5, 93, "Snippy Fear", {9505}, {9505}, {}},
        {6, 26, "Sword Blast", {5393}, {5393}, {}},
        {6, 27, "Holy Body", {}, {}, {}},
        {6, 28, "Double Crash", {}, {}, {}},
        {6, 42, "Holy Valor", {}, {}, {}},
        {6, 43, "Brandish", {9505}, {9505}, {}},
        {6, 44, "Piercing", {}, {}, {}},
        {6, 45, "Drastic Spirit", {}, {}, {}},
        {6, 58, "Divine Shield", {}, {}, {}},
        {6, 59, "Holy Incantation", {13360}, {13360}, {}},
        {6, 60, "Grand Cross", {}, {}, {}},
        {6, 74, "Sword of Justice", {}, {}, {}},
        {6, 75, "Godly Shield", {}, {}, {}},
        {6, 76, "God Bless", {}, {}, {}},
        {6, 77, "Devine piercing", {}, {}, {}},
        {6, 90, "Soul Breaker", {}, {}, {}},
        {6, 91, "Crescent Moon", {}, {}, {}},
        {6, 92, "Saint Blade", {}, {}, {}},
        {6, 93, "Holy Benedic", {17216}, {17216}, {}},
        {7, 26, "Agony", {}, {}, {}},
        {7, 27, "Fire Bolt", {6176}, {6176}, {}},
        {7, 28, "Zenith", {}, {}, {}},
        {7, 29, "Fire Ball", {6208}, {6208}, {}},
        {7, 42, "Watorado", ONE_OF, ONE_OF, {10256, 10257}},
        {7, 43, "Enchant Weapon", {}, {}, {}},
        {7, 44, "Death Ray", {10288}, {10288}, {}},
        {7, 58, "Energy shield", {14096}, {14096}, {}},
        {7, 59, "Diastrophism", {14112}, {14112}, {}},
        {7, 60, "Spirit elemental", {14128}, {14128}, {}},
        {7, 61, "Dancing sword", {14144}, {14144}, {}},
        {7, 74, "Fire Element", {}, {}, {}},
        {7, 75, "Frame Wave", ONE_OF, ONE_OF, {18209, 18210}},
        {7, 76, "Destruction", {}, {}, {}},
        {7, 77, "Meteor", {18241}, {18241}, {}},
        {7, 90, "Silraphim", {8242}, {8242}, {}},
        {7, 91, "Vis Tenus", {8480}, {8480}, {}},
        {7, 92, "Prima Ignis", ONE_OF, ONE_OF, {18209, 18210}},
        {7, 93, "Third Anima", {6160}, {6160}, {}},
        {8, 26, "Healing", {}, {}, {}},
        {8, 27, "Holy Bolt", {5920}, {5920}, {}},
        {8, 28, "Multi Spark", {5936}, {5936}, {}},
        {8, 29, "Holy Mind", {}, {}, {}},
        {8, 42, "Divine Lightning", {}, {}, {}},
        {8, 43, "Holy Reflection", {}, {}, {}},
        {8, 44, "Grand Healing", {}, {}, {}},
        {8, 58, "Vigor Ball", ONE_OF, ONE_OF, {13840, 13841}},
        {8, 59, "Resurrection", {}, {}, {}},
        {8, 60, "Extinction", {}, {}, {}},
        {8, 61, "Virtual life", {13888}, {13888}, {}},
        {8, 74, "Glacial Spike", ONE_OF, {}, {17937, 17938}},
        {8, 75, "Regeneration Field", {}, {}, {}},
        {8, 76, "Chain Lightening", ONE_OF, ONE_OF, {17969, 17970}},
        {8, 77, "Summon Muspell", {17986}, {17986}, {}},
        {8, 90, "Spirit Impact", {16912}, {16912}, {}},
        {8, 91, "Piercing Ice", {8722, 12817}, {8722, 12817}, {}},
        {8, 92, "Summon Ramiel", {10032}, {10032}, {}},
        {8, 93, "Blessing Krishna", {}, {}, {}},
        {9, 26, "Stingger", {}, {}, {}},
        {9, 27, "Running Hit", {}, {}, {}},
        {9, 29, "Wisp", {}, {}, {}},
        {9, 42, "Venom Throne", {}, {}, {}},
        {9, 43, "Alas", {}, {}, {}},
        {9, 44, "Soul Shock", {}, {}, {}},
        {9, 58, "Sore Sword", {}, {}, {}},
        {9, 59, "Beat Up", {}, {}, {}},
        {9, 60, "Inpes", {}, {}, {}},
        {9, 61, "Blind", {}, {}, {}},
        {9, 74, "Frost Wind", {}, {}, {}},
        {9, 76, "Polluted", {}, {}, {}},
        {9, 77, "Pasting Shadow", {}, {}, {}},
        {9, 90, "Shadow Bomb", {}, {}, {}},
        {9, 91, "Rising Slash", {}, {}, {}},
        {9, 92, "Violence Stab", {}, {}, {}},
        {9, 93, "Storm", {}, {}, {}},
        {10, 26, "Dark Bolt", {}, {}, {}},
        {10, 27, "Dark Wave", {}, {}, {}},
        {10, 28, "Curse Lazy", {18470}, {}, {}},
        {10, 42, "Spiritual Flare", {18472}, {}, {}},
        {10, 43, "Soul Manacle", {18474}, {}, {}},
        {10, 44, "Chasing Hunt", {18476}, {}, {}},
        {10, 45, "Advent Migal", {18478}, {}, {}},
        {10, 58, "Rain Maker", {18480}, {}, {}},
        {10, 59, "Land of Ghost", {18482}, {}, {}},
        {10, 60, "Haunt", {18484}, {}, {}},
        {10, 61, "Scratch", {18486}, {18486}, {}},
        {10, 74, "Recall Bloody Knight", {}, {}, {}},
        {10, 75, "Judgement", {18496}, {18496}, {}},
        {10, 76, "Advent Midranda", {18498}, {}, {}},
        {10, 77, "Mourning Of Pray", {18500}, {}, {}},
        {10, 90, "Creed", {}, {}, {}},
        {10, 91, "Press Of Deity", {}, {}, {}},
        {10, 92, "Ghosty Nail", {18504}, {18504}, {}},
        {11, 26, "Low kick", {18512}, {18512}, {}},
        {11, 28, "Double Backspin Blow", {18513}, {18513}, {}},
        {11, 29, "Hyper Straight", {18514}, {18514}, {}},
        {11, 42, "Rage Up", {18515}, {18515}, {}},
        {11, 43, "Patriot", {18516}, {18516}, {}},
        {11, 44, "Rush Elbow", {18517}, {18517}, {}},
        {11, 58, "Instant Bulkup", {18518}, {18518}, {}},
        {11, 59, "Tiger Cannon", {18519}, {18519}, {}},
        {11, 60, "Warcry", {18520}, {}, {}},
        {11, 61, "Jumping Heelkick", {18521}, {18521}, {}},
        {11, 74, "Combination", {18528}, {}, {}},
        {11, 75, "Steelers", {}, {}, {}},
        {11, 76, "Bodycheck", {18530}, {}, {}},
        {11, 77, "Typhoon", {18531}, {}, {}},
        {11, 91, "Hunting Hawk", {18532}, {}, {}},
        {11, 92, "Line breaking", {18533}, {}, {}},
        {11, 93, "Hard Training", {18534}, {}, {}},
    };
    testing_support::TempDir dir;
    live_effect_test::ScopedEffectSounds effectSounds(dir, {});
    std::set<int> heard;
    for (const Row& r : rows) {
        // The three sets are visited through pointers, which saves copying them. The marker is
        // skipped, or -1 would be looked up as a sound code and stop the test.
        for (const std::set<int>* set : {&r.first, &r.second, &r.random})
            if (*set != ONE_OF) heard.insert(set->begin(), set->end());
    }
    for (int code : heard) {
        ASSERT_GE(live_effect_test::ScopedEffectSounds::EffectSlot(code), 0) << code << " has no sound file";
        effectSounds.LoadEffect(dir, code);
    }
    size_t listed[CLASS_SKILL_CLASSES + 1] = {};
    for (const Row& r : rows) {
        ++listed[r.classCode];
        // A missing row would make the hit do nothing, and for a silent row that would look like
        // success. The lookup is therefore checked before the hits.
        ASSERT_NE(FindSkillEffectRow(r.classCode, r.event), nullptr) << r.skill;
        // The two hits are separate calls, each with its own silence before and its own clearing
        // after. The second is not played as a sequel to the first, so what it sounds like must
        // follow from the hit number alone.
        for (int hit : {1, 2}) {
            SCOPED_TRACE(std::string(r.skill) + " hit " + std::to_string(hit));
            live_effect_test::ScopedEffectSounds::StopAll();
            // The target is the monster, the level is 3 and the starting state is 0, the same for
            // every row, so differences in sound come from the rows.
            Hit(other_.get(), r.classCode, r.event | 3 << 8, hit, 0, target_.get());
            std::set<int> playing;
            for (int code : heard)
                if (live_effect_test::ScopedEffectSounds::PlayingEffect(code)) playing.insert(code);
            const std::set<int>& expected = hit == 1 ? r.first : r.second;
            if (expected == ONE_OF) {
                // Refuses silence as well as two sounds at once. It must stop the test on failure,
                // since the next line reads the first element of the set.
                ASSERT_EQ(playing.size(), 1u);
                // Which sound was picked is left open; it has to be one of the row's own set. For
                // X Rage any of 17697, 17698 and 17699 will do.
                EXPECT_EQ(r.random.count(*playing.begin()), 1u) << *playing.begin();
            } else {
                EXPECT_EQ(playing, expected);
            }
            // Cleared after each hit and not after each row, so that effects of the first hit
            // cannot go on to sound during the second.
            EffectObjects.DeleteAll();
            for (cASSAEFFECT*& e : LiveEffectTable) {
                delete e;
                e = nullptr;
            }
        }
    }
    // As the rows above were all found, equal counts mean that this table leaves out no row of the
    // class.
    for (int cls = 1; cls <= CLASS_SKILL_CLASSES; ++cls)
        EXPECT_EQ(ClassSkillRows(cls).count, listed[cls]) << "class " << cls;
    live_effect_test::ScopedEffectSounds::StopAll();
}

} // namespace skill_rows_test
