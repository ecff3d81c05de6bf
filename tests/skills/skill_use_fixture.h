// The skill use tests' bench: the skills' fixture with the links up against the scripted peer, a
// player whose model has the stand and attack motions and one skill motion per event of its
// class, monsters and party members around it, and what the peer took of the skill, attack and
// area attack messages.
#pragma once

#include "effects/master/live_effects.h"
#include "support/effect_guards.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/effect_object_manager.h"
#include "engine/engine_math.h"
#include "gamedata/model_info.h"
#include "interface/quest_services.h"
#include "messages/attack_messages.h"
#include "messages/skill_requests.h"
#include "skills/skill_links_fixture.h"
#include "skills/skill_use.h"
#include "skills/skill_use_handlers.h"
#include "units/combat.h"
#include "world/play_rules.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace skills_test {

// The cast words of MSG_SKILL_CAST: the word, then values A and B.
struct CastTaken {
    int event, level, a, b;
    bool operator==(const CastTaken&) const = default;
};

constexpr int CLASS_FIGHTER = 1, CLASS_MECHANICIAN = 2, CLASS_ARCHER = 3, CLASS_PIKEMAN = 4,
              CLASS_ATALANTA = 5, CLASS_KNIGHT = 6, CLASS_MAGICIAN = 7, CLASS_PRIESTESS = 8,
              CLASS_ASSASSIN = 9, CLASS_SHAMAN = 10, CLASS_MARTIAL_ARTIST = 11;

class SkillUseTest : public SkillLinksTest {
  public:
    static constexpr uint32_t kOwnId = 4242;
    static constexpr int kMap = 256;
    // The model's motions: stand, attack, then one skill motion per skill-name row.
    static constexpr int STAND = 1, ATTACK = 2, FIRST_SKILL = 3;

    void SetUp() override {
        SkillLinksTest::SetUp();
        for (int i = 0; i < kSlots; ++i) {
            saved_.push_back(std::make_unique<smUNIT>(OtherUnits[i]));
            OtherUnits[i] = smUNIT{};
        }
        def_ = std::make_unique<smMODELDEF>();
        BuildMotions();
        player_->primaryDef = def_.get();
        player_->serverId = kOwnId;
        player_->inUse = 1;
        player_->smCharInfo.attackSpeed = 6;
        player_->smCharInfo.attackRating = 200;
        // A damage roll of 0 counts as an attack not sent.
        player_->smCharInfo.attackMin = player_->smCharInfo.attackMax = 10;
        InitSinCosTables(); // the box picker turns into the player's facing frame
        player_->SetMotionIndex(STAND, 0);
        ClearPlayerTarget();
        ReleaseAttackTargets();
        for (SkillRecord& r : PlayerSkillList)
            r.bUsable = 1;
    }
    void TearDown() override {
        // The cast rows start effect objects that follow the test's units: they end before them.
        EffectObjects.DeleteAll();
        ReleaseAttackTargets();
        for (int i = 0; i < kSlots; ++i)
            OtherUnits[i] = *saved_[static_cast<size_t>(i)];
        SkillLinksTest::TearDown();
    }

    // The player's list row of a code, learned at a level with its charge full.
    SkillRecord& Skill(uint32_t code, int level) {
        for (int row = 1; row < PLAYER_SKILL_ROWS; ++row)
            if (PlayerSkillList[row].dwCode == code) return Learn(row, level);
        ADD_FAILURE() << std::hex << code << " is not in the list";
        return PlayerSkillList[0];
    }
    // The first weapon kind the skill takes, worn in the hand it goes to.
    void WearFor(const SkillRecord& record) {
        const uint32_t kind = record.Def.dwWeaponKinds[0];
        if (kind) Wear(kind == 0x02040000 ? 2 : 1, kind | 0x100);
    }
    // A monster in a slot of the unit table at (x, z) map units from the player.
    smUNIT& Monster(int slot, uint32_t id, int x, int z = 0) {
        smUNIT& unit = OtherUnits[slot];
        unit = smUNIT{};
        unit.inUse = 1;
        unit.serverId = id;
        unit.smCharInfo.kind = UNIT_KIND_MONSTER;
        unit.smCharInfo.monsterCode = 1000 + slot;
        unit.smCharInfo.level = 1;
        unit.smCharInfo.life = unit.smCharInfo.lifeMax = 100;
        unit.pX = x * kMap;
        unit.pZ = z * kMap;
        unit.linkKind = 2; // the User link
        return unit;
    }
    // Another player at (x, 0) map units.
    smUNIT& Member(int slot, uint32_t id, int x) {
        smUNIT& unit = Monster(slot, id, x);
        unit.smCharInfo.kind = UNIT_KIND_PLAYER;
        unit.smCharInfo.monsterCode = 0;
        return unit;
    }
    // The reach the play logic asks a skill with before it uses it on a target.
    void Reach(SkillRecord& record, int range = 100 * kMap, int kind = UNIT_KIND_MONSTER) {
        GetSkillRange(&record, range, kind);
    }

    int State() const { return player_->motion ? player_->motion->stateCode : 0; }
    // The event code the current skill motion was chosen for, 0 outside a skill motion.
    int MotionChosenFor() const {
        if (State() != MOTION_SKILL) return 0;
        return SkillMotionTable[player_->motion->skills[0]].code;
    }

    // What the peer took, after a flush: every message sent before is in.
    std::vector<CastTaken> Casts() {
        std::vector<CastTaken> out;
        EXPECT_TRUE(Flushed());
        for (const net_test::PeerMessage& m : peer->Received())
            if (m.Code() == MSG_SKILL_CAST)
                out.push_back({m.Word(12) & 0xFF, (m.Word(12) >> 8) & 0xFFFFFF, m.Word(16), m.Word(20)});
        return out;
    }
    // The MSG_ATTACK messages the peer took: their target ids and skill words.
    struct AttackTaken {
        int32_t target, word, value1, value2;
    };
    std::vector<AttackTaken> Attacks() {
        std::vector<AttackTaken> out;
        EXPECT_TRUE(Flushed());
        for (const net_test::PeerMessage& m : peer->Received())
            if (m.Code() == MSG_ATTACK)
                out.push_back({m.Word(16), m.Word(52), m.Word(44) & 0xFFFF, (m.Word(44) >> 16) & 0xFFFF});
        return out;
    }
    // The MSG_AREA_ATTACK messages: centre, main target, word and the listed ids.
    struct AreaTaken {
        int32_t x, z, primary, word, valueA, valueB;
        std::set<int32_t> ids;
    };
    std::vector<AreaTaken> Areas() {
        std::vector<AreaTaken> out;
        EXPECT_TRUE(Flushed());
        for (const net_test::PeerMessage& m : peer->Received()) {
            if (m.Code() != MSG_AREA_ATTACK) continue;
            AreaTaken a{m.Word(16), m.Word(24),          m.Word(88),
                        m.Word(48), m.Word(40) & 0xFFFF, (m.Word(40) >> 16) & 0xFFFF,
                        {}};
            for (int i = 0; i < m.Word(static_cast<int>(offsetof(sAREA_ATTACK, count))); ++i)
                a.ids.insert(m.Word(AREA_ATTACK_HEADER + 4 * i));
            out.push_back(a);
        }
        return out;
    }
    int Taken(uint32_t code) {
        EXPECT_TRUE(Flushed());
        return PeerCount(code);
    }

    // A live effect of a kind running on a unit, until the test ends or ClearEffects.
    void MarkEffect(smUNIT* unit, uint32_t kind) {
        auto* effect = new cASSAEFFECT();
        effect->Owner = unit;
        effect->Kind = static_cast<int>(kind);
        if (!StoreLiveEffect(FindFreeEffectSlot(), effect)) ADD_FAILURE() << "the live-effect table is full";
    }
    static void ClearEffects() {
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
    }

  private:
    static constexpr int kSlots = 16;

    // One skill motion for every skill-name row with an event, so that SetMotion finds the row
    // of the player's class for each event.
    void BuildMotions() {
        int n = 0;
        auto add = [&](int state) -> smMOTIONDEF& {
            smMOTIONDEF& m = def_->motions[++n];
            m.stateCode = state;
            m.startFrame = 10 * n;
            m.endFrame = 10 * n + 8;
            return m;
        };
        add(MOTION_STAND).repeat = 1;
        add(MOTION_ATTACK);
        for (int row = 1;
             row < SKILL_MOTION_ROWS && SkillMotionTable[row].name[0] && n + 1 < MODEL_MOTION_MAX; ++row)
            if (SkillMotionTable[row].code) add(MOTION_SKILL).skills[0] = static_cast<uint8_t>(row);
        def_->motionCount = n + 1;
    }

    std::vector<std::unique_ptr<smUNIT>> saved_;
    std::unique_ptr<smMODELDEF> def_;
    testing_support::ScopedLiveEffects liveEffects_;
    testing_support::ScopedValue<int32_t> triumph_{TriumphSelfCast, 0};
    testing_support::ScopedBytes<SkillRecord> hawk_{ScoutHawkRecord};
    testing_support::ScopedValue<int32_t> falcon_{FalconSkillLevel, 0};
    testing_support::ScopedValue<int> skill42_{LastSkill42Level, 0};
    testing_support::ScopedBytes<sKEPT_SKILL_REACH> reach_{KeptSkillReach};
    testing_support::ScopedBytes<decltype(WeaponGlowTint)> tint_{WeaponGlowTint};
    testing_support::ScopedValue<int> outOfReach_{bOutOfReach, 0};
    testing_support::ScopedValue<int> charge_{SkillChargeHeld, 0};
    testing_support::ScopedValue<uint32_t> serial_{AttackSerial};
    testing_support::ScopedValue<int> lock_{AttackLockSteps, 0};
    testing_support::ScopedBytes<sFIRST_HIT_RECORD> firstHits_{FirstHitRecord};
    testing_support::ScopedValue<int> aging_{AttackAgingPending};
    testing_support::ScopedValue<smUNIT*> hover_{lpHoverChar, nullptr};
    testing_support::ScopedValue<smUNIT*> target_{lpTargetChar, nullptr};
    testing_support::ScopedValue<DropItem*> item_{lpTargetItem, nullptr};
    testing_support::ScopedValue<int> targetAction_{bTargetAction};
    testing_support::ScopedValue<int> hand_{TargetSkillHand};
    testing_support::ScopedValue<int> autoAttack_{bAutoAttack};
    testing_support::ScopedValue<int> forceAttack_{bForceAttack, 0};
    testing_support::ScopedValue<int> members_{PartyWindow::memberCount, 0};
    testing_support::ScopedValue<DWORD> fight_{LastFightTime};
    testing_support::ScopedRandState rand_{20240611u};
};

} // namespace skills_test
