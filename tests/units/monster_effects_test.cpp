// The monsters' effect tables: which row a monster code, key letter, hit count and subtype pick,
// the scripts the script rows start, and the timed values a few rows set on the own character.
#include "units/monster_effects.h"

#include "base/process_globals.h"
#include "effects/master/effect_resources.h"
#include "effects/master/live_effects.h"
#include "effects/scripted/effect_types.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/runic_guardian.h"
#include "effects/skill/shelltom.h"
#include "effects/skill/sky_falls.h"
#include "engine/model.h"
#include "clan/castle/siege_window.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_scripts.h"
#include "engine/engine_math.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "gamedata/unit_info.h"
#include "interface/char_status.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "support/kept_globals.h"
#include "support/siege_window_guard.h"
#include "units/combat.h"
#include "units/unit.h"
#include "world/play_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace monster_effects_test {
namespace {

using Fx = MonsterFxShape;

// All cases share one monster, one target and one own character, held by the fixture and rebuilt
// in SetUp. A test turns the one monster into whatever it needs through Monster(), runs a lookup
// or a hit, and then reads global state: the emitter list, the live effect table, the status
// bonuses or the siege block.
class MonsterEffectsTest : public ::testing::Test, protected testing_support::KeptGlobals {
  protected:
    testing_support::SiegeWindowGuard siege_;
    testing_support::ScopedScripts scripts_;

    void SetUp() override {
        // The three globals are handed to Keep before the writes below, so what it sees is still
        // the state from before the test.
        Keep(PlayerUnit);
        Keep(GameClock);
        Keep(CharStatusState);
        InitSinCosTables();
        // A fixed, non-zero clock makes end times computable as GameClock plus a duration, and
        // leaves an end time of 1 lying clearly in the past.
        GameClock = 500000;
        // Zeroing the whole block makes both bonus slots start at 0, which the curse tests read as
        // "holds nothing". The cast to void* keeps compilers from warning about a memset over a
        // class type.
        std::memset(static_cast<void*>(&CharStatusState), 0, sizeof CharStatusState);
        monster_ = std::make_unique<smUNIT>();
        target_ = std::make_unique<smUNIT>();
        own_ = std::make_unique<smUNIT>();
        monster_->smCharInfo.kind = UNIT_KIND_MONSTER;
        // The monster holds a plain pointer into the fixture. motion_ is declared before the
        // units, so it is destroyed after them and the pointer stays valid for the monster's whole
        // life.
        monster_->motion = &motion_;
        motion_.stateCode = MOTION_STATE_SKILL;
        target_->smCharInfo.kind = UNIT_KIND_MONSTER;
        // Positions count 256 to a whole unit, as the crystal test spells out, so 20000 puts
        // target and own character about 78 units along z from a monster that has not been moved.
        target_->pZ = 20000;
        own_->smCharInfo.kind = UNIT_KIND_PLAYER;
        own_->pZ = 20000;
        PlayerUnit = own_.get();
    }
    // Reconfigures and returns the same monster on each call, so two results cannot be held side
    // by side. Only code, key, hit count and target are written; level, subtype, position, frame
    // and pending attack stay as the last case left them, and a test that depends on one of those
    // must set it itself. The fixture keeps ownership.
    smUNIT* Monster(int code, char key = 0, int hit = 1, smUNIT* target = nullptr) {
        monster_->smCharInfo.monsterCode = code;
        motion_.keyChar = key;
        monster_->motionHitCount = hit;
        monster_->actionTarget = target;
        return monster_.get();
    }
    // Stores a minimal one-particle script under the given name, so that a row starting that name
    // has something to turn into an emitter. Names that were not stored this way give the tests no
    // emitter to count.
    static void Script(const char* name) {
        const std::string text =
            "ParticleSystem \"p\" 1\n{\n EventSequence \"s\"\n {\n NumParticles = 1\n }\n}\n";
        MainParticleScripts.store.AddScript(text.c_str(), name);
    }

    smMOTIONDEF motion_{};
    std::unique_ptr<smUNIT> monster_, target_, own_;
};

// One lookup and its expected row. A table name other than "skill" or "cast" falls back to the
// plain table. When found is false, shape, a and script are fillers that are not compared; a null
// script in a found row means the script is left unchecked.
struct Pick {
    const char* table;
    int code;
    char key;
    int hit;
    bool summoned;
    bool found;
    Fx shape;
    int a;
    const char* script;
};

// Many cases are neighbours differing in a single input, so a row that ignores that input fails.
// For code 5760 with key N, the summoned subtype gives HitAhead with 17920 and the ordinary one
// gives Starter, while key P finds nothing. The pair 'k' and 'K' for 8464 shows that key letters
// are case sensitive.
TEST_F(MonsterEffectsTest, TheCodeKeyHitCountAndSubtypePickOneRow) {
    const Pick picks[] = {
        {"plain", 4272, 0, 1, false, true, Fx::EffectObject, 6144, nullptr},
        {"plain", 4864, 'H', 1, false, true, Fx::HulkHit, 13824, nullptr},
        {"plain", 5408, 0, 1, false, true, Fx::HulkHit, 19200, nullptr},
        {"plain", 4128, 0, 1, false, true, Fx::Starter, 0, nullptr},
        {"plain", 8969, 'Q', 1, false, true, Fx::ScriptTarget, 0, "LizardCommanderHit"},
        {"plain", 8965, 'J', 1, false, false, Fx::Starter, 0, nullptr},
        {"plain", 9031, 'J', 1, false, true, Fx::ScriptTarget, 0, "GreedyHit2"},
        {"plain", 6336, 'I', 1, false, true, Fx::HulkHit, 13824, nullptr},
        {"plain", 6336, 'H', 1, false, true, Fx::Starter, 0, nullptr},
        {"plain", 6416, 'H', 1, false, true, Fx::Arrow, 0, nullptr},
        {"plain", 12304, 0, 1, false, true, Fx::SizedHit, 50, nullptr},
        {"plain", 1234, 0, 1, false, false, Fx::Starter, 0, nullptr},
        {"skill", 4352, 0, 1, false, true, Fx::SkillAhead, 15360, nullptr},
        {"skill", 5760, 'N', 1, true, true, Fx::HitAhead, 17920, nullptr},
        {"skill", 5760, 'N', 1, false, true, Fx::Starter, 0, nullptr},
        {"skill", 5760, 'P', 1, false, false, Fx::Starter, 0, nullptr},
        {"skill", 8967, 'J', 1, false, true, Fx::ScriptTarget, 0, "DraxosSkill1"},
        {"skill", 8967, 'J', 2, false, true, Fx::ScriptTarget, 0, "DraxosSkill2"},
        {"skill", 8967, 'J', 3, false, false, Fx::Starter, 0, nullptr},
        {"skill", 9036, 'J', 1, false, false, Fx::Starter, 0, nullptr},
        {"skill", 9036, 'J', 2, false, true, Fx::ScriptTarget, 0, "MonsterNajanSkill2"},
        {"skill", 8464, 'k', 1, false, true, Fx::Starter, 0, nullptr},
        {"skill", 8464, 'K', 1, false, false, Fx::Starter, 0, nullptr},
        {"skill", 8964, 'J', 1, false, true, Fx::TargetObject, 15360, nullptr},
        {"cast", 4880, 'S', 1, false, true, Fx::SkillAhead, 0, nullptr},
        {"cast", 9029, 'J', 1, false, true, Fx::ScriptSelf, 0, "AceroStart"},
        {"cast", 9029, 'H', 1, false, false, Fx::Starter, 0, nullptr},
        {"cast", 6384, 'H', 1, false, true, Fx::Sound, 0, nullptr},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(std::string(p.table) + " " + std::to_string(p.code) + " " + (p.key ? p.key : '-') +
                     " hit " + std::to_string(p.hit));
        smUNIT* m = Monster(p.code, p.key, p.hit);
        // Monster() does not touch the subtype, so it is written for both outcomes. Without the 0,
        // a summoned case would leak into the case after it: 5760 N would then find the HitAhead
        // row twice.
        m->smCharInfo.unitSubtype = p.summoned ? UNIT_SUBTYPE_SUMMONED : 0;
        const MonsterFxRow* table = MonsterPlainHitRows;
        int count = MonsterPlainHitRowCount;
        // The comma puts both assignments under the one if, so the table and its row count change
        // together. A count from another table would let the search run past the end or stop
        // short.
        if (std::string(p.table) == "skill") table = MonsterSkillHitRows, count = MonsterSkillHitRowCount;
        if (std::string(p.table) == "cast") table = MonsterCastRows, count = MonsterCastRowCount;
        const MonsterFxRow* row = FindMonsterFxRow(table, count, m);
        // A mismatch here ends the whole test, which keeps the row reads below from dereferencing
        // null. A null row that gets past this line was expected, so the loop moves on.
        ASSERT_EQ(row != nullptr, p.found);
        if (!row) continue;
        EXPECT_EQ(row->shape, p.shape);
        EXPECT_EQ(row->a, p.a);
        if (p.script) {
            EXPECT_STREQ(row->script, p.script);
        }
        if (p.shape == Fx::Starter) {
            EXPECT_NE(row->starter, nullptr);
        }
    }
}

// Finds the first row with the code and ignores key, hit count and subtype, unlike
// FindMonsterFxRow. That suits the question of whether a monster is listed at all. Returns null
// when no row has the code.
const MonsterFxRow* RowOf(const MonsterFxRow* table, int count, int code) {
    for (int i = 0; i < count; ++i)
        if (table[i].code == code) return &table[i];
    return nullptr;
}

// Each table answers exactly the monster codes it lists: a code left out shows nothing, a stray
// code shows another monster's effects.
TEST_F(MonsterEffectsTest, EachTableHasRowsForItsMonsterCodesAndNoOthers) {
    const std::set<int> cast = {4752, 4880, 5168, 5216, 5664, 5680, 5744,  5760,  6160, 6192, 6384,
                                6480, 6496, 8224, 8240, 8656, 8768, 8967,  9029,  9030, 9031, 9036,
                                9038, 9040, 9041, 9044, 9047, 9280, 20736, 20752, 20768};
    std::set<int> plain = {
        4128, 4272, 4384, 4480,  4544,  4576,  4656,  4720,  4784,  4800,  4832,  4864,  4944,  4960, 4976,
        5232, 5376, 5392, 5408,  5424,  5440,  5456,  5472,  5488,  5504,  5520,  5536,  5552,  5584, 5600,
        5616, 5632, 5680, 5696,  5728,  5744,  5760,  5888,  5904,  5920,  5936,  5968,  6144,  6192, 6208,
        6224, 6240, 6256, 6272,  6288,  6304,  6320,  6336,  6352,  6368,  6416,  6544,  6560,  6576, 6624,
        6656, 8208, 8210, 8224,  8240,  8480,  8512,  8544,  8624,  8656,  8704,  8720,  8736,  8752, 8768,
        8784, 8800, 8816, 8832,  8848,  8864,  8880,  8896,  8912,  8964,  8965,  8966,  8967,  8969, 8971,
        9248, 9264, 9280, 12304, 12320, 12336, 12368, 20512, 20513, 20514, 20736, 20752, 20768, 20784};
    // Both ends are included, so this adds the twenty codes 9028 to 9047.
    for (int code = 9028; code <= 9047; ++code)
        plain.insert(code);
    std::set<int> skill = {
        4304, 4352,  4800,  4832,  4928,  4944,  4960,  4976,  5072,  5120,  5136, 5152, 5184, 5232, 5424,
        5440, 5456,  5472,  5504,  5520,  5536,  5632,  5648,  5696,  5712,  5728, 5760, 5920, 5936, 5952,
        6144, 6160,  6176,  6192,  6208,  6224,  6240,  6256,  6272,  6288,  6304, 6320, 6336, 6352, 6368,
        6384, 6400,  6416,  6432,  6448,  6464,  6480,  6496,  6544,  6560,  6624, 6640, 8224, 8240, 8448,
        8464, 8512,  8528,  8544,  8624,  8704,  8720,  8736,  8752,  8768,  8784, 8800, 8816, 8832, 9248,
        9264, 12304, 12320, 12368, 20512, 20513, 20514, 20736, 20752, 20768, 20784};
    for (int code = 8960; code <= 8973; ++code)
        skill.insert(code);
    // The skill range starts lower than the plain one, at 9024, and has two gaps: 9032 and 9041
    // have plain rows but must have no skill row.
    for (int code = 9024; code <= 9047; ++code)
        if (code != 9032 && code != 9041) skill.insert(code);
    const struct {
        const char* name;
        const MonsterFxRow* rows;
        int count;
        // The sets are held by reference and must outlive this array, which they do as locals
        // declared before it.
        const std::set<int>& codes;
    } tables[] = {{"cast", MonsterCastRows, MonsterCastRowCount, cast},
                  {"plain", MonsterPlainHitRows, MonsterPlainHitRowCount, plain},
                  {"skill", MonsterSkillHitRows, MonsterSkillHitRowCount, skill}};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.name);
        // The two loops check opposite directions: this one finds listed codes without a row, the
        // next finds rows whose code is not listed. Several rows may share a code, as 9031 does
        // with its H and J hits, so row counts are deliberately not compared with set sizes.
        for (int code : t.codes)
            EXPECT_NE(RowOf(t.rows, t.count, code), nullptr) << "no row for " << code;
        for (int i = 0; i < t.count; ++i)
            EXPECT_EQ(t.codes.count(t.rows[i].code), 1u) << "stray row for " << t.rows[i].code;
    }
}

// Every cast row answers only the key letters it names; a row naming none answers any letter.
TEST_F(MonsterEffectsTest, EachCastRowAnswersOnlyItsKeyLetters) {
    const struct {
        int code;
        const char* keys; // "": any letter
    } rows[] = {{4752, ""},     {4880, ""},   {5168, ""},  {5216, ""},  {5664, ""},  {5680, ""},  {5744, ""},
                {5760, ""},     {6160, ""},   {6192, ""},  {6384, "H"}, {6480, "Z"}, {6496, ""},  {8240, ""},
                {8224, "BLNY"}, {8656, "JK"}, {8768, "P"}, {8967, "J"}, {9029, "J"}, {9030, "J"}, {9031, "K"},
                {9036, "J"},    {9038, "J"},  {9040, "J"}, {9041, "J"}, {9044, "J"}, {9047, "J"}, {9280, ""},
                {20736, ""},    {20752, ""},  {20768, ""}};
    // Holds all the letters the rows above name, plus A, G, I, Q and X, which none of them names.
    // A row with a new key letter needs that letter added here, or its positive case is not
    // exercised.
    const std::string letters = "ABGHIJKLNPQXYZ";
    for (const auto& r : rows) {
        for (char key : letters) {
            SCOPED_TRACE(std::to_string(r.code) + " " + key);
            // An empty key list accepts any letter. For 8224 with "BLNY", L must find a row and K
            // must not; for 4752 with "" both must.
            const bool named = !*r.keys || std::string(r.keys).find(key) != std::string::npos;
            EXPECT_EQ(FindMonsterFxRow(MonsterCastRows, MonsterCastRowCount, Monster(r.code, key)) != nullptr,
                      named);
        }
    }
}

// Every script row of the two hit tables, with its key letter (0: any) and hit count (0: any).
TEST_F(MonsterEffectsTest, EveryScriptRowNamesItsScriptForItsKeyAndHitCount) {
    const struct {
        bool skill;
        int code;
        char key;
        int hit;
        const char* script;
    } rows[] = {
        {false, 8965, 'H', 0, "Skill3Hit4"},
        {false, 8966, 'H', 0, "IeliteHit"},
        {false, 8967, 'H', 0, "DraxosHit"},
        {false, 8969, 0, 0, "LizardCommanderHit"},
        {false, 8971, 0, 0, "LizardElderHit"},
        {false, 9028, 'H', 0, "NihilHit"},
        {false, 9029, 'H', 0, "SoreSword"},
        {false, 9030, 'H', 0, "ChalybsHit"},
        {false, 9031, 'H', 0, "GreedyHit1"},
        {false, 9031, 'J', 0, "GreedyHit2"},
        {false, 9033, 'H', 0, "RGuardHit"},
        {false, 9035, 'H', 0, "MonsterIgnisHit"},
        {false, 9037, 'H', 0, "CriosHit"},
        {false, 9039, 'H', 0, "MonsterMidrandaHit2"},
        {false, 9039, 'J', 0, "MonsterMidrandaHit1"},
        {false, 9040, 'H', 0, "DeyHit"},
        {false, 9041, 'H', 0, "GurkobHit"},
        {false, 9043, 'H', 0, "ArhdyraHit"},
        {false, 9044, 'H', 0, "ShathlaHit"},
        {false, 9045, 'H', 0, "FaugnHit"},
        {false, 9046, 'H', 0, "KoonHit"},
        {false, 9047, 'H', 0, "YagdithaHit1"},
        {false, 9047, 'K', 0, "YagdithaHit2"},
        {true, 8960, 'J', 0, "ItechnicianSkill"},
        {true, 9025, 'J', 0, "ItechnicianSkill"},
        {true, 8961, 'J', 0, "LtechnicianSkill"},
        {true, 8962, 'J', 0, "LengineerSkill"},
        {true, 8963, 'J', 0, "IsoldierSkill"},
        {true, 9024, 'J', 0, "IsoldierSkill"},
        {true, 8965, 'J', 0, "LguardianSkill"},
        {true, 8966, 'J', 0, "IeliteSkill"},
        {true, 9027, 'J', 0, "IeliteSkill"},
        {true, 8967, 'J', 1, "DraxosSkill1"},
        {true, 8967, 'J', 2, "DraxosSkill2"},
        {true, 8968, 0, 0, "LizardBigmamaSkill"},
        {true, 8969, 0, 0, "LizardCommanderSkill"},
        {true, 8970, 0, 0, "LizardDoctorSkill"},
        {true, 8971, 0, 0, "LizardElderSkill"},
        {true, 8972, 0, 0, "LizardPapaSkill"},
        {true, 8973, 0, 0, "LizardSoldierSkill"},
        {true, 9028, 'J', 0, "NihilSkill"},
        {true, 9029, 'J', 0, "AceroSkill"},
        {true, 9030, 'J', 0, "ChalybsSkill"},
        {true, 9031, 'K', 0, "GreedySkill"},
        {true, 9033, 'J', 0, "RGuardSkill"},
        {true, 9035, 'J', 0, "MonsterIgnisSkill"},
        {true, 9036, 'J', 2, "MonsterNajanSkill2"},
        {true, 9037, 'J', 0, "CriosSkill"},
        {true, 9040, 'J', 0, "DeySkill"},
        {true, 9043, 'J', 0, "ArhdyraSkill"},
        {true, 9044, 'J', 0, "ShathlaSkill"},
        {true, 9045, 'J', 0, "FaugnSkill"},
        {true, 9046, 'J', 0, "KoonSkill"},
        {true, 9047, 'J', 0, "YagdithaSkill"},
    };
    for (const auto& r : rows) {
        const MonsterFxRow* table = r.skill ? MonsterSkillHitRows : MonsterPlainHitRows;
        const int count = r.skill ? MonsterSkillHitRowCount : MonsterPlainHitRowCount;
        // Q is named by no row in this list, so it can match just the rows listed with key 0.
        // Likewise hit count 3 lies above the highest count listed, 2, and so separates "any
        // count" from a fixed one.
        for (char key : std::string("HJKQ")) {
            for (int hit = 1; hit <= 3; ++hit) {
                SCOPED_TRACE(std::string(r.skill ? "skill " : "plain ") + std::to_string(r.code) + " " + key +
                             " hit " + std::to_string(hit));
                const MonsterFxRow* row = FindMonsterFxRow(table, count, Monster(r.code, key, hit));
                // A 0 in the expected row matches anything. For DraxosSkill1 (key J, hit 1), the
                // pair J and 1 is named, while J and 2 or H and 1 are not.
                const bool named = (!r.key || r.key == key) && (!r.hit || r.hit == hit);
                if (named) {
                    ASSERT_NE(row, nullptr);
                    EXPECT_EQ(row->shape, Fx::ScriptTarget);
                    EXPECT_STREQ(row->script, r.script);
                    // Masking with FX_TARGET lets the row carry further need flags without
                    // failing.
                    EXPECT_EQ(row->needs & FX_TARGET, FX_TARGET);
                } else if (row) {
                    // Finding a row is still allowed here, because the same code can have others:
                    // J with hit 2 finds DraxosSkill2 while DraxosSkill1 is being checked. It just
                    // must not be this script. A row without a script compares as an empty string.
                    EXPECT_STRNE(row->script ? row->script : "", r.script);
                }
            }
        }
    }
}

TEST_F(MonsterEffectsTest, ScriptRowsStartTheirScriptOnlyWithATargetAndTheirKey) {
    // DraxosSkill2 is left out on purpose of the count: the case with 8967, J and hit 2 picks that
    // row, and its 0 emitters show that DraxosSkill1 was not started in its place.
    for (const char* name : {"LizardCommanderHit", "GreedyHit1", "GreedyHit2", "DraxosSkill1", "AceroStart"})
        Script(name);
    const struct {
        bool skill;
        int code;
        char key;
        int hit;
        bool target;
        size_t scripts;
    } cases[] = {
        {false, 8969, 'H', 1, true, 1}, {false, 8969, 'H', 1, false, 0}, {false, 9031, 'H', 1, true, 1},
        {false, 9031, 'K', 1, true, 0}, {true, 8967, 'J', 1, true, 1},   {true, 8967, 'J', 2, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.key + " hit " + std::to_string(c.hit));
        // The expected counts are absolute, so emitters from the case before must be gone first.
        MainParticleScripts.emitters.clear();
        smUNIT* m = Monster(c.code, c.key, c.hit, c.target ? target_.get() : nullptr);
        if (c.skill)
            MonsterSkillHit(m);
        else
            ShowMonsterPlainHit(m);
        EXPECT_EQ(MainParticleScripts.emitters.size(), c.scripts);
    }
    // The Acero's cast shows its script on itself, target or not.
    MainParticleScripts.emitters.clear();
    // The default target is null, so the one emitter counted below cannot depend on having a
    // target.
    Monster(9029, 'J')->StartMonsterSkillCast();
    EXPECT_EQ(MainParticleScripts.emitters.size(), 1u);
}

// Four scripts are made available, yet one hit with a target leaves three emitters, so the
// expected number is what the hit starts and not what is stored. Without a target nothing may
// start.
TEST_F(MonsterEffectsTest, TheRunicGuardiansSkillHitIsItsLightningToTheTarget) {
    testing_support::ScopedLiveEffects live;
    for (const char* name : {"IronMonsterRunicGuardian", "IronMonsterRunicGuardianLight1",
                             "IronMonsterRunicGuardianLight2", "IronMonsterRunicGuardianSkillHit1"})
        Script(name);
    const struct {
        bool target;
        size_t scripts;
    } cases[] = {{true, 3}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        MainParticleScripts.emitters.clear();
        MonsterSkillHit(Monster(5504, 'J', 1, c.target ? target_.get() : nullptr));
        EXPECT_EQ(MainParticleScripts.emitters.size(), c.scripts);
    }
}

// The damage side of a skill hit must not hang on the visual side. 1234 is in no table; 4304 and
// 8967 are in the skill table by code, but 8967 is listed there with key J, so Z misses it.
TEST_F(MonsterEffectsTest, ASkillHitWithoutARowStillAppliesThePendingAttack) {
    for (int code : {1234, 4304, 8967}) {
        SCOPED_TRACE(code);
        smUNIT* m = Monster(code, 'Z', 5, target_.get());
        // Set again for each code, because the hit clears it to 0. A value left at 0 would let the
        // last check pass without any attack having been applied.
        m->pendingAttack.head.code = MSG_UNIT_HIT;
        EXPECT_EQ(MonsterSkillHit(m), 1);
        EXPECT_EQ(m->pendingAttack.head.code, 0u);
    }
}

// The strike writes to the first bonus slot when the own character is hit. It draws a new loss
// only if absorb is 0, but moves the end time forward either way, so repeated strikes prolong the
// curse without deepening it.
TEST_F(MonsterEffectsTest, TheSealStrikeLowersTheFirstBonusOnlyWhenItHoldsNothingAndRenewsItsEnd) {
    sSTAT_BONUS& first = CharStatusState.bonuses[0];
    const struct {
        int code;
        char key;
        bool skill;
        // Chooses which check runs: with 0, the result must fall within low and high; with any
        // other value it must come back unchanged, and low and high are not read.
        int before;
        int low, high;
    } cases[] = {
        {8768, 'P', false, 0, 10, 16},  // the Seal Crasher's plain hit
        {8768, 'P', true, 0, 10, 16},   // and its skill hit
        {5648, 'J', true, 0, 10, 16},   // the Mystic
        {8768, 'P', false, -4, -4, -4}, // a running value is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        first = {};
        first.absorb = c.before;
        // An end time that differs from the expected one, so that a strike which forgets to renew
        // it is caught even when absorb is kept.
        first.endTime = 1;
        smUNIT* m = Monster(c.code, c.key, 1, own_.get());
        if (c.skill)
            MonsterSkillHit(m);
        else
            ShowMonsterPlainHit(m);
        // The loss is stored as a negative number while low and high are given as positive sizes.
        // With 10 and 16, absorb must lie from -16 to -10.
        if (c.before == 0) {
            EXPECT_LE(first.absorb, -c.low);
            EXPECT_GE(first.absorb, -c.high);
        } else {
            EXPECT_EQ(first.absorb, c.before);
        }
        EXPECT_EQ(first.endTime, static_cast<int32_t>(GameClock + MONSTER_CURSE_MS));
    }
    // Another unit struck, or the wrong key, leaves the own character's values alone.
    first = {};
    // These two calls isolate one condition each: the right key on a target that is not the own
    // character, then the own character with the wrong key.
    ShowMonsterPlainHit(Monster(8768, 'P', 1, target_.get()));
    ShowMonsterPlainHit(Monster(8768, 'H', 1, own_.get()));
    EXPECT_EQ(first.absorb, 0);
    EXPECT_EQ(first.endTime, 0);
}

// The level decides which slot is hit. At 75 the own character loses absorb in the first bonus; at
// 85 it loses damage in the second; at 77 and 90 neither changes. With another monster as target,
// 77 and 85 must leave both slots alone.
TEST_F(MonsterEffectsTest, TheSuccubusCurseByLevelAndTarget) {
    const struct {
        int level;
        bool onOwn;
        int absorbFloor, damageFloor; // the lowest values the curse may set (0: untouched)
    } cases[] = {
        {75, true, -6, 0},  {77, true, 0, 0},  {77, false, 0, 0},
        {85, true, 0, -15}, {85, false, 0, 0}, {90, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.onOwn ? " own" : " monster"));
        // Both slots are cleared for each case, since "untouched" is checked as 0 and the curse of
        // the previous level would otherwise still be there.
        CharStatusState.bonuses[0] = {};
        CharStatusState.bonuses[1] = {};
        smUNIT* m = Monster(4800, 0, 1, c.onOwn ? own_.get() : target_.get());
        m->smCharInfo.level = c.level;
        MonsterSkillHit(m);
        const sSTAT_BONUS &first = CharStatusState.bonuses[0], &second = CharStatusState.bonuses[1];
        // The floor doubles as a switch: 0 means the slot must stay 0. At level 75 absorb must lie
        // from -6 to -2.
        if (c.absorbFloor) {
            EXPECT_GE(first.absorb, c.absorbFloor);
            EXPECT_LE(first.absorb, -2);
        } else {
            EXPECT_EQ(first.absorb, 0);
        }
        if (c.damageFloor) {
            // At level 85 the loss lies from -15 to -10, and minimum and maximum damage must drop
            // by the same amount, so the curse shifts the damage range without changing its width.
            EXPECT_GE(second.damageMin, c.damageFloor);
            EXPECT_LE(second.damageMin, -10);
            EXPECT_EQ(second.damageMax, second.damageMin);
            EXPECT_EQ(second.endTime, static_cast<int32_t>(GameClock + MONSTER_CURSE_MS));
        } else {
            EXPECT_EQ(second.damageMin, 0);
            EXPECT_EQ(second.endTime, 0);
        }
    }
}

// Builds the siege message in place: size at byte 0, code at byte 4, then the count and the 4-byte
// ids at their named offsets. The count is written unchecked, so callers can pass 40 or -5 to try
// the reader's limits. memcpy avoids relying on the block's alignment.
void PutSiegeList(uint32_t code, int32_t count) {
    std::memset(SiegeDataBlock, 0, sizeof SiegeDataBlock);
    const int32_t size = SIEGE_DATA_SIZE;
    std::memcpy(SiegeDataBlock, &size, 4);
    std::memcpy(SiegeDataBlock + 4, &code, 4);
    std::memcpy(SiegeDataBlock + SIEGE_BLOCK_COUNT_AT, &count, 4);
    // All id slots are filled, whatever the count says. With a count of 1, id 7001 still sits
    // right behind the list, so a reader that overruns the count would pick up a unit that should
    // not be there.
    for (int32_t i = 0; i < SIEGE_BLOCK_IDS_MAX; ++i) {
        const int32_t id = 7000 + i;
        std::memcpy(SiegeDataBlock + SIEGE_BLOCK_IDS_AT + 4 * i, &id, 4);
    }
}

// Reads back the message code at byte 4; the tests take 0 there to mean that the list was
// consumed.
uint32_t SiegeBlockCode() {
    uint32_t code;
    std::memcpy(&code, SiegeDataBlock + 4, 4);
    return code;
}

// The list is used up only when there is a target, the code is MSG_SIEGE_DATA and the count is at
// least 2. In the other cases the block must keep its code, so a foreign message or a short list
// is not wiped.
TEST_F(MonsterEffectsTest, TheBabelHitConsumesTheKeptSiegeList) {
    const struct {
        uint32_t code;
        int32_t count;
        bool target;
        bool consumed;
    } cases[] = {
        {MSG_SIEGE_DATA, 2, true, true},   {MSG_SIEGE_DATA, 40, true, true}, // more than 32 ids: 32 read
        {MSG_SIEGE_DATA, 1, true, false},  {MSG_SIEGE_DATA, -5, true, false},
        {MSG_SIEGE_DATA, 2, false, false}, {0x12345678, 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count));
        PutSiegeList(c.code, c.count);
        ShowMonsterPlainHit(Monster(5632, 0, 1, c.target ? target_.get() : nullptr));
        EXPECT_EQ(SiegeBlockCode(), c.consumed ? 0u : c.code);
    }
}

// With a count of 2 the ids are 7000 and 7001, and only 7001 belongs to a unit here, so one unit
// is passed. With a count of 1 just 7000 is read: the effect is still made, with an empty hit
// list.
TEST_F(MonsterEffectsTest, TheBabelHitPassesOnlyTheKnownUnitsOfTheList) {
    testing_support::ScopedLiveEffects live;
    own_->serverId = 7001; // the second id of the list
    const struct {
        int32_t count;
        int passed;
    } cases[] = {{2, 1}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Empties the table between cases so the effect found below belongs to this hit. The loop
        // variable is a reference to the pointer, since the slot itself must be nulled after the
        // delete.
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
        PutSiegeList(MSG_SIEGE_DATA, c.count);
        ShowMonsterPlainHit(Monster(5632, 0, 1, target_.get()));
        const AssaRunicGuardianBossHit* hit = nullptr;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* h = dynamic_cast<const AssaRunicGuardianBossHit*>(e)) hit = h;
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->HitCount, c.passed);
        if (c.passed) {
            // The own character is second in the siege list but first here: unknown ids are
            // dropped without leaving a gap.
            EXPECT_EQ(hit->HitList[0], own_.get());
        }
    }
}

// The limit applies to each axis separately. An offset of 150 and -150 is tinted although the
// straight distance is about 212, while 151 on one axis alone is already too far.
TEST_F(MonsterEffectsTest, TheRedCrystalTintsOnlyTheCastleClanStandingNear) {
    SiegeWindow::castle.ownerClan = 3012;
    const struct {
        int clan;
        int dx, dz; // whole units from the crystal
        int tint;
    } cases[] = {
        {3012, 150, -150, CRYSTAL_TINT_STEPS},
        {3012, 151, 0, 0},
        {3012, 0, -151, 0},
        {4012, 0, 0, 0},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.clan) + " " + std::to_string(c.dx) + "," + std::to_string(c.dz));
        // Cleared each time, or the tint from the first case would show up in the ones that expect
        // 0.
        own_->tintSteps = 0;
        own_->smCharInfo.clanCode = c.clan;
        // 256 steps make one whole unit, so the 151 case lies 38656 steps from the crystal,
        // against 38400 for the last offset that counts.
        own_->pX = 40000 * 256 + c.dx * 256;
        own_->pZ = -2000 * 256 + c.dz * 256;
        // No target is passed, so the crystal has to reach the own character by some way other
        // than the monster's target.
        smUNIT* m = Monster(20512, 0, 1);
        m->pX = 40000 * 256;
        m->pZ = -2000 * 256;
        MonsterSkillHit(m);
        EXPECT_EQ(own_->tintSteps, c.tint);
    }
}

// Counts the occupied slots of the live effect table; each comparison adds 0 or 1. Tests that keep
// earlier effects alive compare this number before and after a hit.
int LiveEffects() {
    int n = 0;
    for (const cASSAEFFECT* e : LiveEffectTable)
        n += e != nullptr;
    return n;
}

TEST_F(MonsterEffectsTest, TheScorpionFiresItsSnailShotOnlyAtLevelFifty) {
    testing_support::ScopedLiveEffects live;
    Script("Snail");
    // The shot model as the effect files would have it; the registry lets go of it first.
    auto model = std::make_unique<smMODEL>();
    const int slot = EffectResourceCount++;
    EffectResources[slot] = {};
    std::snprintf(EffectResources[slot].name, sizeof EffectResources[slot].name, "%s", "m_snail.ase");
    EffectResources[slot].kind = EFFECT_RESOURCE_MODEL;
    EffectResources[slot].handle = model.get();
    EffectResources[slot].loaded = 1;
    // Locals are destroyed in reverse order, so this guard clears the registry's handle before the
    // unique_ptr frees the model, even if the test returns early.
    struct Release {
        int slot;
        ~Release() { EffectResources[slot].handle = nullptr; }
    } release{slot};
    // Code 4304 needs level 50 exactly: 49 and 51 both give nothing. Code 5072 fires at 51, so the
    // limit belongs to the one monster and not to the shot.
    const struct {
        int code, level, shots;
    } cases[] = {{4304, 49, 0}, {4304, 50, 1}, {4304, 51, 0}, {5072, 51, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " level " + std::to_string(c.level));
        const int before = LiveEffects();
        smUNIT* m = Monster(c.code, 0, 1, target_.get());
        m->smCharInfo.level = c.level;
        MonsterSkillHit(m);
        EXPECT_EQ(LiveEffects() - before, c.shots);
    }
}

// With start frame 10 and a second event at 1600, the shot is due from frame 10 * 80 + 1600 =
// 2400: 2399 gives none, 2400 gives one. Had the start counted 160 ticks, the limit would be 3200
// and the second case would fail. Target and key Z are needed as well.
TEST_F(MonsterEffectsTest, TheDisguisedArchersShotWaitsForTheSecondEventFrame) {
    testing_support::ScopedEffectTypes types;
    motion_.startFrame = 10;
    motion_.eventFrame[1] = 1600;
    const struct {
        int code;
        char key;
        int frame;
        bool target;
        int shots;
    } cases[] = {
        {6416, 'Z', 10 * 80 + 1599, true, 0}, // the start frame counts 80 ticks, not 160
        {6416, 'Z', 10 * 80 + 1600, true, 1},
        {6416, 'Z', 10 * 160 + 1600, true, 1},
        {6416, 'Z', 10 * 80 + 1600, false, 0},
        {6416, 'Y', 10 * 80 + 1600, true, 0},
        {8224, 'M', 0, true, 1}, // the skill master's shot has no frame condition
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.key + " frame " + std::to_string(c.frame));
        // Shots from earlier cases may still be held by the manager, so the difference is what
        // counts.
        const int before = GetEffectTypeManager()->Count();
        smUNIT* m = Monster(c.code, c.key, 1, c.target ? target_.get() : nullptr);
        // The frame survives Monster(), so it is set for each case, including the 0 for the shot
        // that has no frame condition.
        m->frame = c.frame;
        MonsterSkillHit(m);
        EXPECT_EQ(GetEffectTypeManager()->Count() - before, c.shots);
    }
}

TEST_F(MonsterEffectsTest, AnAttackMotionStartsItsTrailByCodeLevelAndKey) {
    testing_support::ScopedLiveEffects live;
    // The codes are in hex here while the trace prints decimals: 0x1680 shows as 5760, 0x1460 as
    // 5216. For 0x1460 the trail begins at level 65. For 0x1680 and 0x1810 a particular letter, L
    // and B, suppresses it while H allows it.
    const struct {
        int code, level;
        char key;
        bool trail;
    } cases[] = {
        {0x1680, 1, 'H', true}, {0x1680, 1, 'L', false}, {0x1680, 1, 0, true},
        {0x1460, 64, 0, false}, {0x1460, 65, 0, true},   {0x1810, 1, 'B', false},
        {0x1810, 1, 'H', true}, {0x2307, 1, 0, true},    {0x1234, 99, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " level " + std::to_string(c.level) + " " +
                     (c.key ? c.key : '-'));
        const int before = LiveEffects();
        smUNIT* m = Monster(c.code, c.key);
        m->smCharInfo.level = c.level;
        EXPECT_EQ(m->StartMonsterAttackEffect(), 1);
        // A trail may consist of more than one effect, so any increase passes; without a trail the
        // count must stay the same. The call returns 1 in both situations, so its result does not
        // tell them apart.
        if (c.trail)
            EXPECT_GT(LiveEffects(), before);
        else
            EXPECT_EQ(LiveEffects(), before);
    }
}

// Collects the live effects of type T, or derived from it, in table order. Empty slots drop out
// because dynamic_cast gives null for them. The pointers are borrowed and go stale once the
// table's effects are deleted.
template <class T> std::vector<const T*> LiveOf() {
    std::vector<const T*> out;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (const auto* t = dynamic_cast<const T*>(e)) out.push_back(t);
    return out;
}

// The Morif throws one of the three shells at random, the Mollywolf the two-point shell (its
// second look); both from 6400 ahead and 8192 up to 3072 above the target.
TEST_F(MonsterEffectsTest, ShellThrowersThrowTheirShellsAtTheTarget) {
    testing_support::ScopedLiveEffects live;
    testing_support::ScopedRandState seed{77};
    target_->pX = 5000;
    target_->pY = 700;
    const struct {
        int code;
        std::set<int> types;
    } cases[] = {{8208, {0, 1, 2}}, {8210, {1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::set<int> types;
        // The Morif's pick is the C library's draw: sixty throws miss a look only by a one in
        // ten billion chance.
        for (int i = 0; i < 60; ++i) {
            // Each throw starts from an empty table, so the single shell expected below is the one
            // just thrown.
            for (cASSAEFFECT*& e : LiveEffectTable) {
                delete e;
                e = nullptr;
            }
            ShowMonsterPlainHit(Monster(c.code, 0, 1, target_.get()));
            const auto shells = LiveOf<AssaShelltomShot>();
            ASSERT_EQ(shells.size(), 1u);
            types.insert(shells[0]->ShotType);
            EXPECT_EQ(shells[0]->Pos.y, 8192);
            EXPECT_EQ(shells[0]->Pos.z, 6400);
            EXPECT_EQ(shells[0]->DestPos.x, 5000);
            EXPECT_EQ(shells[0]->DestPos.y, 700 + 3072);
            EXPECT_EQ(shells[0]->DestPos.z, 20000);
        }
        // Comparing whole sets checks both directions: the Morif must have shown all three looks,
        // and the Mollywolf none besides look 1.
        EXPECT_EQ(types, c.types);
    }
}

// The Chaos Kara's blow brings its four-meteor rain down round the target.
TEST_F(MonsterEffectsTest, TheChaosKarasBlowRainsMeteorsRoundTheTarget) {
    testing_support::ScopedLiveEffects live;
    target_->pX = 5000;
    target_->pY = 700;
    // Run first, while the table is empty, so the four meteors counted later all come from the
    // blow with a target.
    ShowMonsterPlainHit(Monster(5744, 0, 1, nullptr));
    EXPECT_TRUE(LiveOf<ZeltAssaChaosKaraMeteo>().empty()) << "no target, no rain";
    ShowMonsterPlainHit(Monster(5744, 0, 1, target_.get()));
    const auto falls = LiveOf<ZeltAssaChaosKaraMeteo>();
    ASSERT_EQ(falls.size(), 4u);
    // The first meteor starts straight above the target in x, at height 700 + 130000 = 130700, and
    // 60000 further along z, at 80000, so it comes down at a slant.
    EXPECT_FLOAT_EQ(falls[0]->FallPos[0], 5000.0f);
    EXPECT_FLOAT_EQ(falls[0]->FallPos[1], 700.0f + 130000.0f);
    EXPECT_FLOAT_EQ(falls[0]->FallPos[2], 20000.0f + 60000.0f);
    EXPECT_EQ(falls[3]->StartDelay, 90);
}

// The guardian saint's skill rains four beams round its blade bone; without the bone, none.
TEST_F(MonsterEffectsTest, TheGuardianSaintsSkillRainsBeamsRoundItsBladeBone) {
    testing_support::ScopedLiveEffects live;
    smMODEL body;
    monster_->bodyModel = &body;
    monster_->pX = 2000;
    monster_->angleY = 2048; // the model's own facing: the bone's offset is not turned
    MonsterSkillHit(Monster(5232));
    EXPECT_TRUE(LiveOf<cASSAPARTSHOT>().empty());
    auto* bone = new smMESH();
    std::strcpy(bone->name, "bip01 s01");
    // An identity matrix gives the bone no offset of its own, so the beams centre on the monster's
    // position, x 2000 and z 0.
    Mat256Identity(bone->nodeMatrix);
    body.AddMesh(bone); // the model owns it
    MonsterSkillHit(Monster(5232));
    const auto beams = LiveOf<cASSAPARTSHOT>();
    ASSERT_EQ(beams.size(), 4u);
    // Read in pairs, these give the landing order: two beams along z at -20000 and 20000, then two
    // along x at 22000 and -18000. All start at height 50000 and end at 5000.
    const int dz[4] = {-20000, 20000, 0, 0}, dx[4] = {0, 0, 20000, -20000};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(beams[i]->ShotKind, 170);
        EXPECT_EQ(beams[i]->Pos.y, 50000);
        EXPECT_EQ(beams[i]->DestPos.x, 2000 + dx[i]);
        EXPECT_EQ(beams[i]->DestPos.y, 5000);
        EXPECT_EQ(beams[i]->DestPos.z, dz[i]);
    }
    // The body is a local and goes away before the fixture's monster does, so the monster's
    // pointer to it is cleared here.
    monster_->bodyModel = nullptr;
}

} // namespace
} // namespace monster_effects_test
