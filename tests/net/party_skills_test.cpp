// Party skills another player cast and skills the server relays: who gets which effect, what the
// player gets, what a blocking skill turns into, and hostile levels and counts.
#include "effects/master/file_effects.h"
#include "effects/skill/char_auras.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/tier3_auras.h"
#include "effects/skill/tier5_effects.h"
#include "engine/fog_lights.h"
#include "engine/model.h"
#include "support/effect_guards.h"
#include "messages/attack_messages.h"
#include "messages/chat_input.h"
#include "support/peer_chat.h"
#include "support/peer_effects.h"
#include "net/chat_test_globals.h"
#include "net/links_fixture.h"
#include "support/message_bytes.h"
#include "messages/party_messages.h"
#include "messages/receive_dispatcher.h"
#include "net/send_path.h"
#include "protocol/skill_cast_word.h"
#include "messages/skill_requests.h"
#include "gamedata/model_info.h"
#include "interface/zezovuro_overlay.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
#include "units/player_skill_state.h"
#include "units/unit.h"
#include "world/play_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

constexpr uint32_t OWN = 4242;
constexpr uint32_t CASTER = 501;
constexpr uint32_t OTHER = 502;

Bytes PartySkill(int classCode, int skill, int level, int32_t counted, const std::vector<uint32_t>& ids) {
    Bytes m = Message(MSG_AREA_PLAYERS, 36 + 4 * static_cast<int>(ids.size()));
    Put(m, 8, skill);
    Put(m, 12, level);
    Put(m, 16, 7);
    Put(m, 20, 9);
    Put(m, 28, classCode);
    Put(m, 32, counted);
    for (size_t i = 0; i < ids.size(); ++i)
        Put(m, 36 + 4 * static_cast<int>(i), static_cast<int32_t>(ids[i]));
    return m;
}

Bytes RelayedSkill(int selector, uint32_t word, int valueA = 0, int valueB = 0) {
    Bytes m = Message(MSG_SKILL_CAST, 24);
    Put(m, 8, selector);
    Put(m, 12, static_cast<int32_t>(word));
    Put(m, 16, valueA);
    Put(m, 20, valueB);
    return m;
}

// The scene over either base: a plain test, or one whose links reach the scripted peer (what the
// player's own requests send is seen there).
template <class Base> class PartySkillsFixture : public Base {
  protected:
    void SetUp() override {
        Base::SetUp();
        PlayerUnit = self_.get();
        self_->serverId = OWN;
        self_->smCharInfo.classCode = 1;
        for (int i = 0; i < 2; ++i) {
            std::memcpy(saved_[i].get(), static_cast<void*>(&OtherUnits[i]), sizeof(smUNIT));
            OtherUnits[i].inUse = 1;
            OtherUnits[i].serverId = i == 0 ? CASTER : OTHER;
        }
        // Apart, so that a script started over one of them tells whose it is.
        self_->pX = 100 * 256;
        OtherUnits[0].pX = 200 * 256;
        OtherUnits[1].pX = 300 * 256;
        const std::string script =
            "ParticleSystem \"MourningOfPreyHit\" 1\n{\n EventSequence \"s\"\n {\n }\n}\n";
        MainParticleScripts.store.AddScript(script.c_str(), "MourningOfPreyHit");
        std::memset(&PlayerSkillState, 0, sizeof PlayerSkillState);
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
        GameClock = 500000;
    }
    void TearDown() override {
        for (int i = 0; i < 2; ++i)
            std::memcpy(static_cast<void*>(&OtherUnits[i]), saved_[i].get(), sizeof(smUNIT));
        Base::TearDown();
    }
    static void Dispatch(const Bytes& m) {
        HandleServerMessage(nullptr, m.data(), static_cast<int>(m.size()));
    }
    const char* Who(const smUNIT* unit) const {
        return unit == self_.get()      ? "own"
               : unit == &OtherUnits[0] ? "caster"
               : unit == &OtherUnits[1] ? "other"
                                        : "-";
    }
    // The kept effects by the script they keep.
    static const char* KeptName(int kind) {
        switch (uint32_t(kind)) {
        case 0x10020002:
            return "Alas";
        case 0x50020004:
            return "MigalMember";
        case 0x50080003:
            return "MidrandaMember";
        case 0x20100004:
            return "Skill5_MartialArtist_HardTrainingKeep";
        default:
            return "kept";
        }
    }
    // The party buffs' effect classes by the name of their starter; null for any other effect.
    static const char* BuffName(const cASSAEFFECT* e) {
        if (const auto* aura = dynamic_cast<const cASSAChar*>(e))
            return aura->AuraKind == AURA_HOLY_VALOR_NOW ? "HolyValorMember" : nullptr;
        if (dynamic_cast<const CKeepSkillEffect*>(e)) return KeptName(e->Kind);
        if (dynamic_cast<const AssaSkill5HolyBenedicShot*>(e)) return "HolyBenedicShot";
        if (dynamic_cast<const AssaSkill5PowerEnhance*>(e)) return "PowerEnhance";
        if (dynamic_cast<const AssaSkill5HolyBenedicPart*>(e)) return "HolyBenedic";
        if (dynamic_cast<const AssaSkill3Extinction*>(e)) return "Extinction";
        if (dynamic_cast<const AssaSkillVirtualLifeMember*>(e)) return "VirtualLife";
        if (dynamic_cast<const AssaSkillTriumphOfValhallaPart*>(e))
            return e->Kind == 0x6080001 ? "HellOfValhalla" : "TriumphOfValhalla";
        return nullptr;
    }
    // The effects started, as "name@unit" with unit "own", "caster", "other" or "-": the party
    // buffs' classes and the live effects by kind, then the particle scripts over a unit.
    std::vector<std::string> Effects() const {
        std::vector<std::string> out;
        const smUNIT* units[3] = {self_.get(), &OtherUnits[0], &OtherUnits[1]};
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const char* name = BuffName(e)) out.push_back(std::string(name) + "@" + Who(e->Owner));
        const struct {
            int32_t kind;
            const char* name;
        } recordKinds[] = {{RECORD_KIND_HEALING, "Healing"}, {RECORD_KIND_THIRD_ANIMA, "ThirdAnima"}};
        for (const auto& k : recordKinds)
            for (const smUNIT* unit : units)
                for (const SkillEffectRecord& r : SkillEffectRecords)
                    if (r.InUse && r.Kind == k.kind && r.Owner == unit) {
                        out.push_back(std::string(k.name) + "@" + Who(unit));
                        break;
                    }
        for (const smUNIT* unit : units)
            if (IsLiveEffectOnUnit(unit, SKILL_HOLY_REFLECTION))
                out.push_back(std::string("HolyReflection@") + Who(unit));
        for (const HoNewParticleEmitter& e : MainParticleScripts.emitters) {
            if (!e.IsAlive()) continue;
            const smUNIT* over = nullptr;
            for (const smUNIT* unit : units)
                if (int(e.position[0] * 256.0f) == unit->pX) over = unit;
            out.push_back(e.systemName + "@" + Who(over));
        }
        return out;
    }
    void Clear() {
        ClearSkillEffectRecords();
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
        MainParticleScripts.ResetEmitters();
    }
    static void ClearRunning() {
        std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
    }

    ChatGlobalsGuard chat_;
    std::unique_ptr<smUNIT> self_ = std::make_unique<smUNIT>();
    ScopedValue<smUNIT*> player_{PlayerUnit, self_.get()};
    std::unique_ptr<unsigned char[]> saved_[2] = {std::make_unique<unsigned char[]>(sizeof(smUNIT)),
                                                  std::make_unique<unsigned char[]>(sizeof(smUNIT))};
    testing_support::ScopedLiveEffects liveEffects_;
    testing_support::ScopedScripts scripts_;
    ScopedBytes<sPLAYER_SKILL_STATE> state_{PlayerSkillState};
    ScopedBytes<decltype(RunningSkillList)> running_{RunningSkillList};
    ScopedValue<int> attackLock_{AttackLockSteps, 0};
};

using PartySkillsTest = PartySkillsFixture<::testing::Test>;

class PartySkillsLinksTest : public PartySkillsFixture<LinksTest> {
  protected:
    void SetUp() override {
        PartySkillsFixture::SetUp();
        ASSERT_NE(ConnectServerLinks(), nullptr);
        // The player stands on a field of the User server: its area link.
        self_->stageSlot = 0;
        field_.ServerKind = FIELD_SERVER_USER;
        PlayStagePair.field[0] = &field_;
        ASSERT_NE(GetAreaConnection(), nullptr);
    }
    sFIELD field_{};
    // A marker behind everything sent so far on the area link: once the peer has it, nothing
    // more from before is on its way.
    bool Flushed() {
        constexpr uint32_t MARKER = 0x48470F03; // sent only by this test
        Bytes marker = Message(MARKER, 16);
        const int before = PeerCount(MARKER);
        LinkSend(GetAreaConnection(), marker.data(), 16, 1);
        return PeerTook(MARKER, before + 1);
    }
};

TEST_F(PartySkillsLinksTest, EachPartySkillReachesTheListedCharactersButTheCaster) {
    struct Case {
        int classCode, skill;
        std::vector<std::string> effects;
    };
    const Case cases[] = {
        {2, 93, {"PowerEnhance@own", "PowerEnhance@other"}},
        {6, 42, {"HolyValorMember@own", "HolyValorMember@other"}},
        {6, 93, {"HolyBenedicShot@own", "HolyBenedic@own", "HolyBenedicShot@other", "HolyBenedic@other"}},
        {8, 60, {"Extinction@caster", "Extinction@other"}}, // the caster too, never the player
        {9, 43, {"Alas@own", "Alas@other"}},
        {10, 45, {"MigalMember@own"}},
        {10, 76, {"MidrandaMember@own"}},
        {10, 77, {"MourningOfPreyHit@other"}}, // the player only while Migal or Midranda runs
        {11, 93, {"Skill5_MartialArtist_HardTrainingKeep@own"}},
        {3, 93, {}}, // no such party skill
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classCode << " skill " << c.skill);
        Clear();
        ClearRunning(); // a buff the last case left running would block this one
        Dispatch(PartySkill(c.classCode, c.skill, 3, 3, {CASTER, OWN, OTHER}));
        EXPECT_EQ(Effects(), c.effects);
    }
    ASSERT_TRUE(Flushed());
    EXPECT_EQ(PeerCount(MSG_ITEM_EFFECT), 0) << "nothing blocked, nothing to tell the server";
}

TEST_F(PartySkillsLinksTest, ABlockingSkillTellsTheServerInsteadOfApplying) {
    struct Case {
        int classCode, skill;
        uint32_t blocking;
    };
    const Case cases[] = {{2, 93, 0x01100004},
                          {6, 42, 0x05020004},
                          {6, 42, 0x05010002},
                          {6, 93, 0x05100004},
                          {9, 43, 0x10020002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classCode << " skill " << c.skill);
        Clear();
        const int told = PeerCount(MSG_ITEM_EFFECT);
        SkillWindow::AddRunningSkill(60, 1, c.blocking);
        Dispatch(PartySkill(c.classCode, c.skill, 3, 2, {CASTER, OWN}));
        EXPECT_TRUE(Effects().empty());
        ASSERT_TRUE(PeerTook(MSG_ITEM_EFFECT, told + 1));
        EXPECT_EQ(LastTaken(MSG_ITEM_EFFECT).Word(12), c.skill);
        SkillWindow::RemoveRunningSkill(c.blocking);
    }
}

TEST_F(PartySkillsTest, MigalEndsAtItsDurationAndMourningNeedsOneOfTheAdvents) {
    Dispatch(PartySkill(10, 45, 2, 2, {CASTER, OWN}));
    EXPECT_EQ(PlayerSkillState.migalEnd, GameClock + 140u * 1000u); // level 2 of the standard column
    Clear();
    SkillWindow::AddRunningSkill(60, 1, 0x50080003); // Midranda keeps Migal off
    Dispatch(PartySkill(10, 45, 2, 2, {CASTER, OWN}));
    EXPECT_TRUE(Effects().empty());
    Dispatch(PartySkill(10, 77, 2, 2, {CASTER, OWN}));
    EXPECT_EQ(Effects(), std::vector<std::string>{"MourningOfPreyHit@own"});
}

TEST_F(PartySkillsTest, HostileLevelsAndCountsAreHeldToTheMessage) {
    struct Case {
        int level;
        int32_t counted;
        size_t idsSent;
        size_t effects;
    };
    const Case cases[] = {
        {0, 3, 3, 0},  {11, 3, 3, 0},         {3, 1000, 3, 2}, // only the ids the message holds
        {3, -7, 3, 0}, {3, 0x7FFFFFFF, 2, 1}, {3, 1, 3, 0},    // the caster alone
    };
    const std::vector<uint32_t> ids = {CASTER, OWN, OTHER};
    for (const Case& c : cases) {
        Clear();
        ClearRunning();
        Dispatch(PartySkill(2, 93, c.level, c.counted,
                            std::vector<uint32_t>(ids.begin(), ids.begin() + static_cast<long>(c.idsSent))));
        EXPECT_EQ(Effects().size(), c.effects) << "level " << c.level << " count " << c.counted;
    }
}

TEST_F(PartySkillsTest, RelayedSkillsForTheClassNumberReachThePlayer) {
    struct Case {
        int selector;
        uint32_t word;
        int valueB;
        std::vector<std::string> effects;
    };
    // The skill number in the low byte, the level 1..10 in bits 8..11.
    const Case cases[] = {
        {3, 0x34C, 0, {}}, // Force of Nature is a scripted effect: nothing is noted
        {5, 0x33B, 0, {"TriumphOfValhalla@own"}},
        {5, 0x34A, 0, {"HellOfValhalla@own"}},
        {7, 0x35D, 0, {"ThirdAnima@own"}},
        {8, 0x32B, 0, {"HolyReflection@own"}},
        {8, 0x33D, 0, {"VirtualLife@own"}},
        {8, 0xA3D, 0, {"VirtualLife@own"}}, // the last level
        {8, 0xB3D, 0, {}},                  // past the ten levels
        {8, 0x03D, 0, {}},                  // no level
        {9, 0x33D, 0, {}},                  // not a class of the second pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selector " << c.selector << " word " << std::hex << c.word);
        Clear();
        Dispatch(RelayedSkill(c.selector, c.word, 0, c.valueB));
        EXPECT_EQ(Effects(), c.effects);
    }
    EXPECT_EQ(PlayerSkillState.forceOfNatureEnd, GameClock + 160u * 1000u);
    EXPECT_EQ(PlayerSkillState.hellOfValhallaEnd, GameClock + 160u * 1000u);
}

// A Mechanician's Spark Shield striking: the discharge's two green spark lines run from the
// shielded character's hand bone to the other character 6144 above its feet, lit at that end.
TEST_F(PartySkillsTest, ASparkShieldDischargeRunsFromTheHandBoneToTheOtherCharacter) {
    self_->smCharInfo.classCode = 2;
    smUNIT& shielded = OtherUnits[0];
    smUNIT& struck = OtherUnits[1];
    smMODEL body;
    smMESH hand;
    Mat256Identity(hand.nodeMatrix);
    shielded.ready = 1;
    shielded.bodyModel = &body;
    shielded.rightHand.bone = &hand;
    shielded.pZ = 7000;
    struck.pY = 900;
    int x, y, z;
    ASSERT_EQ(shielded.GetBonePosition(&hand, &x, &y, &z), 1);
    ScopedBytes<decltype(FadingLights)> lights{FadingLights};
    std::memset(static_cast<void*>(FadingLights), 0, sizeof FadingLights);
    Dispatch(RelayedSkill(static_cast<int>(CASTER), 61, static_cast<int>(OTHER)));
    int lines = 0;
    for (const cASSAEFFECT* e : LiveEffectTable) {
        if (!e || std::strcmp(e->FileName, "spark01_01.bmp") != 0) continue;
        ++lines;
        EXPECT_EQ(e->Pos.x, x);
        EXPECT_EQ(e->Pos.y, y);
        EXPECT_EQ(e->Pos.z, z);
        EXPECT_EQ(e->LineDir.x, struck.pX - x);
        EXPECT_EQ(e->LineDir.y, struck.pY + 6144 - y);
        EXPECT_EQ(e->LineDir.z, struck.pZ - z);
        EXPECT_EQ(e->Face.r, 150);
        EXPECT_EQ(e->Face.g, 255);
        EXPECT_EQ(e->Face.b, 150);
    }
    EXPECT_EQ(lines, 2);
    int lit = 0;
    for (const smFADELIGHT& l : FadingLights)
        if (l.active) {
            ++lit;
            EXPECT_EQ(l.x, struck.pX);
            EXPECT_EQ(l.y, struck.pY + 6144);
            EXPECT_EQ(l.strength, 150);
        }
    EXPECT_EQ(lit, 1);
    shielded.bodyModel = nullptr;
    shielded.rightHand.bone = nullptr;
}

TEST_F(PartySkillsTest, PartyBuffsTakeTheirColumnsByLevelAndKeepTheValuesAsReceived) {
    auto running = [](uint32_t code) -> const SkillRecord* {
        const int slot = SkillWindow::FindRunningSkill(code);
        return slot ? &RunningSkillList[slot - 1] : nullptr;
    };
    Dispatch(PartySkill(6, 42, 3, 2, {CASTER, OWN}));
    const SkillRecord* valor = running(0x05020001);
    ASSERT_NE(valor, nullptr);
    EXPECT_EQ(valor->nDurationSec, 100) << "Holy Valor's own column: 60 + 20 a level";
    EXPECT_EQ(valor->nLevel, 3);
    Dispatch(RelayedSkill(5, 0x33B, -7, 0x7FFFFFFF)); // Triumph of Valhalla at level 3
    const SkillRecord* triumph = running(0x06040002);
    ASSERT_NE(triumph, nullptr);
    EXPECT_EQ(triumph->nDurationSec, 160);
    EXPECT_EQ(triumph->nParam2, 0x7FFFFFFF);
    Dispatch(RelayedSkill(5, 0xA4A, -7, 0x7FFFFFFF)); // Hell of Vahalla at level 10
    const SkillRecord* hell = running(0x06080001);
    ASSERT_NE(hell, nullptr);
    EXPECT_EQ(hell->nDurationSec, 300);
    EXPECT_EQ(hell->nLevel, 10);
    EXPECT_EQ(hell->nInUse, 2) << "received";
    EXPECT_EQ(hell->nParam, -7);
    EXPECT_EQ(hell->nParam2, 0x7FFFFFFF);
    Dispatch(RelayedSkill(3, 0xF4C)); // no level of the column
    EXPECT_EQ(running(0x04080004), nullptr);
}

TEST_F(PartySkillsTest, ThePeersSkillCommandShowsHolyReflectionOnThePlayer) {
    const std::string line = "/peer_skill 8 43 3";
    Bytes chat(CHAT_MESSAGE_HEADER + line.size() + 1);
    std::memcpy(chat.data() + CHAT_MESSAGE_HEADER, line.c_str(), line.size() + 1);
    const PeerReplies relay = AnswerPeerChatCommand({1, true, chat});
    ASSERT_EQ(relay.size(), 1u);
    Dispatch(relay[0]);
    EXPECT_EQ(Effects(), std::vector<std::string>{"HolyReflection@own"});
    int pieces = 0;
    for (const cASSAEFFECT* e : LiveEffectTable)
        pieces += e && e->Owner == self_.get() && e->Kind == SKILL_HOLY_REFLECTION;
    EXPECT_EQ(pieces, 78);
}

// The scripted peer's relays of other players' buffs, as the running client receives them: each
// shows on the player and on no one else, and the chat command takes them in turn.
TEST_F(PartySkillsTest, ThePeersEffectRelaysShowOnThePlayer) {
    struct Case {
        const char* name;
        std::vector<std::string> effects; // among what is started
        int enchantKind;
    };
    const Case cases[] = {
        {"force", {}, 0},
        {"power", {"PowerEnhance@own"}, 0},
        {"valor", {"HolyValorMember@own"}, 0},
        {"benedic", {"HolyBenedicShot@own", "HolyBenedic@own"}, 0},
        {"healing", {"Healing@own"}, 0},
        {"fire", {}, 3},
        {"ice", {}, 4},
        {"lightning", {}, 5},
        {"triumph", {"TriumphOfValhalla@own"}, 0},
        {"hell", {"HellOfValhalla@own"}, 0},
        {"vlife", {"VirtualLife@own"}, 0},
        {"anima", {"ThirdAnima@own"}, 0},
        {"alas", {"Alas@own"}, 0},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        names.emplace_back(c.name);
        Clear();
        ClearRunning();
        std::memset(&PlayerSkillState, 0, sizeof PlayerSkillState);
        const PeerReplies relay = PeerEffectRelays::Relay(c.name, OWN);
        ASSERT_EQ(relay.size(), 1u);
        Dispatch(relay[0]);
        const std::vector<std::string> started = Effects();
        for (const std::string& e : c.effects)
            EXPECT_THAT(started, testing::Contains(e));
        for (const std::string& e : started)
            EXPECT_EQ(e.find("@caster"), std::string::npos) << e << ": the caster is not in the scene";
        EXPECT_EQ(PlayerSkillState.enchantKind, c.enchantKind);
        if (std::string(c.name) == "force") {
            EXPECT_GT(PlayerSkillState.forceOfNatureEnd, GameClock);
        }
    }
    EXPECT_EQ(PeerEffectRelays::Names(), names);
    EXPECT_TRUE(PeerEffectRelays::Relay("storm", OWN).empty());
}

TEST_F(PartySkillsTest, ThePeersEffectCommandTakesTheRelaysInTurn) {
    PeerEffectRelays relays;
    const std::vector<std::string> names = PeerEffectRelays::Names();
    ASSERT_GE(names.size(), 3u);
    struct Case {
        std::string line;
        std::string relayed; // empty: no answer
    } cases[] = {
        {"/peer fx", names[0]},                     // the first
        {"/peer fx", names[1]},                     // then the next
        {"/peer fx " + names.back(), names.back()}, // one by name
        {"/peer fx", names[0]},                     // after the last, the first again
        {"/peer fx storm", ""},                     // no such relay
        {"/peer fx", names[1]},                     // an unknown name leaves the turn where it was
        {"/peer fxx", ""},                          // another command
        {"/peer fx ", ""},                          // no name after the space
        {"/peer", ""},                              // too short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const PeerReplies answer = relays.Answer(c.line, OWN);
        if (c.relayed.empty()) {
            EXPECT_TRUE(answer.empty());
            continue;
        }
        EXPECT_EQ(answer, PeerEffectRelays::Relay(c.relayed, OWN));
    }
}

TEST_F(PartySkillsTest, TheEnchantKindFollowsValueB) {
    struct Case {
        int valueB, kind;
    };
    const Case cases[] = {{0, 4}, {1, 5}, {2, 3}, {3, 0}};
    for (const Case& c : cases) {
        std::memset(&PlayerSkillState, 0, sizeof PlayerSkillState);
        Dispatch(RelayedSkill(7, 0x32B, 0, c.valueB));
        EXPECT_EQ(PlayerSkillState.enchantLevel, 3);
        EXPECT_EQ(PlayerSkillState.enchantKind, c.kind) << c.valueB;
        // The standard duration column at level 3: 120 s and 20 more a level.
        EXPECT_EQ(PlayerSkillState.enchantEnd, c.kind ? GameClock + 160u * 1000u : 0u) << c.valueB;
    }
}

TEST_F(PartySkillsLinksTest, ResurrectionOnlyRaisesAPlayerWhoLiesDead) {
    smMOTIONDEF dead;
    dead.stateCode = 288;
    smMOTIONDEF standing;
    standing.stateCode = 64;
    for (smMOTIONDEF* motion : {&standing, &dead}) {
        self_->motion = motion;
        AttackLockSteps = 0;
        Dispatch(RelayedSkill(8, 0x43B));
        const bool raised = motion == &dead;
        EXPECT_EQ(AttackLockSteps, raised ? 350 : 0) << "the countdown the attack senders keep";
    }
    ASSERT_TRUE(Flushed());
    ASSERT_EQ(PeerCount(MSG_SKILL_CAST), 1) << "only the dead player is raised";
    EXPECT_EQ(LastTaken(MSG_SKILL_CAST).Word(12), 59 | 4 << 8) << "skill 59 at the level it was cast";
    // The server reads the level from the word and, without one, from the check word: the first
    // and the last level go back as they came.
    for (int level : {1, 10}) {
        const int before = PeerCount(MSG_SKILL_CAST);
        self_->motion = &dead;
        Dispatch(RelayedSkill(8, 59 | static_cast<uint32_t>(level) << 8));
        ASSERT_TRUE(Flushed());
        ASSERT_EQ(PeerCount(MSG_SKILL_CAST), before + 1) << level;
        EXPECT_EQ(SkillCastLevelOf(static_cast<uint32_t>(LastTaken(MSG_SKILL_CAST).Word(12))), level);
    }
    self_->motion = nullptr;
}

TEST_F(PartySkillsTest, SkillsWithoutALevelActOnTheNamedUnit) {
    Dispatch(RelayedSkill(static_cast<int>(OTHER), 26));
    EXPECT_EQ(Effects(), std::vector<std::string>{"Healing@other"});
    Clear();
    Dispatch(RelayedSkill(static_cast<int>(OTHER), 0x11A)); // a level: not the first pass
    EXPECT_TRUE(Effects().empty());
    Dispatch(RelayedSkill(static_cast<int>(OWN), 241));
    Dispatch(RelayedSkill(static_cast<int>(CASTER), 241));
    EXPECT_EQ(Effects(), (std::vector<std::string>{"VirtualLife@own", "VirtualLife@caster"}));
    struct Bonus {
        int valueA;
        int first, second;
    };
    const Bonus bonuses[] = {{0x080A0100, 2100, 0}, {0x080B0500, 2100, 0}, {0x080A1100, 0, 2100}, {5, 0, 0}};
    for (const Bonus& b : bonuses) {
        self_->bonusTimers[0] = self_->bonusTimers[1] = 0;
        Dispatch(RelayedSkill(0, 168, b.valueA));
        EXPECT_EQ(self_->bonusTimers[0], b.first) << std::hex << b.valueA;
        EXPECT_EQ(self_->bonusTimers[1], b.second) << std::hex << b.valueA;
    }
}

// The arena's relayed skill starts two of the overlay's animations by its value, 1..7 only.
TEST_F(PartySkillsTest, TheArenaSkillStartsItsTwoAnimationsByValue) {
    ScopedBytes<decltype(ZezovuroAnimDefs)> defs{ZezovuroAnimDefs};
    ScopedBytes<decltype(ZezovuroTracks)> tracks{ZezovuroTracks};
    ScopedBytes<decltype(ZezovuroAnims)> anims{ZezovuroAnims};
    ScopedValue<int> loaded{ZezovuroDataLoaded, 1};
    std::memset(ZezovuroAnimDefs, 0, sizeof ZezovuroAnimDefs);
    struct Case {
        int valueA;
        std::vector<int> started;
    };
    const Case cases[] = {
        {1, {18, 25}}, {4, {21, 28}}, {5, {22, 29}}, {7, {24, 31}}, {0, {}}, {8, {}}, {-1, {}},
    };
    for (const Case& c : cases) {
        ClearZezovuroAnims();
        Dispatch(RelayedSkill(0, 208, c.valueA));
        std::vector<int> started;
        for (int n = 1; n < ZEZOVURO_ANIMS; ++n)
            if (ZezovuroAnims[n].number == n) started.push_back(n);
        EXPECT_EQ(started, c.started) << c.valueA;
    }
}

TEST_F(PartySkillsTest, TheOwnClassEndsItsSkillsTheServerNames) {
    struct Case {
        int classCode, skill;
        uint32_t running;
        uint32_t stampBefore, stampAfter; // the running-skill timer restarts only when it is kept
    };
    const Case cases[] = {
        {4, 59, 0x03040002, 7, 500000},
        {9, 61, 0x10040004, 7, 500000},
        {4, 59, 0x03040002, 0, 0},
    };
    for (const Case& c : cases) {
        self_->smCharInfo.classCode = c.classCode;
        PlayerSkillState.valhallaFloat = PlayerSkillState.shadowValue = 5;
        PlayerSkillState.runningTimerStamp = c.stampBefore;
        SkillWindow::AddRunningSkill(60, 1, c.running);
        Dispatch(RelayedSkill(0, static_cast<uint32_t>(c.skill) | 0x100));
        EXPECT_EQ(SkillWindow::IsSkillRunning(c.running), 0u) << c.classCode;
        EXPECT_EQ(c.classCode == 4 ? PlayerSkillState.valhallaFloat : PlayerSkillState.shadowValue, 0);
        EXPECT_EQ(PlayerSkillState.runningTimerStamp, c.stampAfter) << c.classCode;
    }
}

TEST_F(PartySkillsTest, SkillsOfTheLastPassActWhateverTheLevel) {
    struct Case {
        int selector;
        uint32_t word;
        int valueA;
        std::vector<std::string> effects;
        int bonusTimer;
    };
    const Case cases[] = {
        {static_cast<int>(OWN), 241 | 2 << 8, 0, {"VirtualLife@own"}, 0},
        {static_cast<int>(OTHER), 241 | 9 << 8, 0, {"VirtualLife@other"}, 0},
        {static_cast<int>(OTHER), 241 | 10 << 8, 0, {"VirtualLife@other"}, 0},
        {static_cast<int>(OWN), 241, 0, {"VirtualLife@own"}, 0}, // no level: still once
        {0, 168 | 3 << 8, 0x080A0100, {}, 2100},
        {0, 168 | 10 << 8, 0x080A0100, {}, 2100},
        {static_cast<int>(OTHER), 26 | 1 << 8, 0, {}, 0}, // healing only without a level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selector << " " << std::hex << c.word);
        Clear();
        std::memset(&PlayerSkillState, 0, sizeof PlayerSkillState);
        self_->bonusTimers[0] = self_->bonusTimers[1] = 0;
        ClearRunning();
        Dispatch(RelayedSkill(c.selector, c.word, c.valueA));
        EXPECT_EQ(Effects(), c.effects);
        EXPECT_EQ(self_->bonusTimers[0], c.bonusTimer);
    }
}

// The second bonus timer the server relays is the one the attack sender reads: with it the player
// attacks through the no-attack countdown, without it not.
TEST_F(PartySkillsLinksTest, TheRelayedSecondBonusTimerLetsAnAttackThroughTheLock) {
    smUNIT& target = OtherUnits[1];
    target.smCharInfo.kind = UNIT_KIND_MONSTER;
    target.smCharInfo.life = target.smCharInfo.lifeMax = 10;
    self_->smCharInfo.attackMin = self_->smCharInfo.attackMax = 12;
    self_->bonusTimers[0] = self_->bonusTimers[1] = 0;
    AttackLockSteps = 100;
    EXPECT_EQ(SendSingleAttackOn(&target, 0, 0, 1, 1, 0, 0, lpConnMain), 0);
    Dispatch(RelayedSkill(0, 168, 0x080A0100));
    EXPECT_EQ(SendSingleAttackOn(&target, 0, 0, 1, 1, 0, 0, lpConnMain), 0)
        << "the first timer opens nothing";
    Dispatch(RelayedSkill(0, 168, 0x080A1100));
    EXPECT_EQ(SendSingleAttackOn(&target, 0, 0, 1, 1, 0, 0, lpConnMain), 12);
    ASSERT_TRUE(Flushed());
    EXPECT_EQ(PeerCount(MSG_ATTACK), 1);
}

// A raised player keeps from attacking for the revive's countdown: the attack sender refuses.
TEST_F(PartySkillsLinksTest, ARaisedPlayerCannotAttackDuringTheReviveCountdown) {
    smMOTIONDEF dead;
    dead.stateCode = 288;
    self_->motion = &dead;
    smUNIT& target = OtherUnits[1];
    target.smCharInfo.kind = UNIT_KIND_MONSTER;
    target.smCharInfo.life = target.smCharInfo.lifeMax = 10;
    self_->smCharInfo.attackMin = self_->smCharInfo.attackMax = 12;
    self_->bonusTimers[1] = 0;
    Dispatch(RelayedSkill(8, 0x43B));
    EXPECT_EQ(SendSingleAttackOn(&target, 0, 0, 1, 1, 0, 0, lpConnMain), 0);
    ASSERT_TRUE(Flushed());
    EXPECT_EQ(PeerCount(MSG_ATTACK), 0);
    self_->motion = nullptr;
}

// What the caster's client sends is what a party member's client reads once the server has put
// the caster's class at +8 in place of the check word: the member gets the level that was cast.
TEST_F(PartySkillsLinksTest, ARelayedSkillCarriesTheLevelItWasCastAt) {
    constexpr int KNIGHT = 6;
    for (int level : {1, 4, 10}) {
        SCOPED_TRACE(level);
        ClearRunning();
        const int before = PeerCount(MSG_SKILL_CAST);
        EXPECT_EQ(SendSkillCast(93, level, static_cast<int>(OWN), 0), 1);
        ASSERT_TRUE(Flushed());
        ASSERT_EQ(PeerCount(MSG_SKILL_CAST), before + 1);
        Bytes relay = LastTaken(MSG_SKILL_CAST).bytes;
        Put(relay, 8, KNIGHT);
        Dispatch(relay);
        const int slot = SkillWindow::FindRunningSkill(0x05100004);
        ASSERT_NE(slot, 0);
        EXPECT_EQ(RunningSkillList[slot - 1].nLevel, level);
        // The standard duration column: 120 s at level 1 and 20 more a level.
        EXPECT_EQ(RunningSkillList[slot - 1].nDurationSec, 120 + 20 * (level - 1));
    }
}

} // namespace
} // namespace net_test
