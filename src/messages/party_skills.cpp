// The party skills another player cast on the group (MSG_AREA_PLAYERS, relayed by the server) and
// the skills the server relays to the player (MSG_SKILL_CAST, MSG_SKILL_CAST_B).
#include "messages/party_messages.h"

#include "engine/camera_state.h"
#include "base/process_globals.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/file_effects.h"
#include "effects/master/keep_effects.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/fog_lights.h"
#include "gamedata/model_info.h"
#include "interface/interface_states.h"
#include "interface/zezovuro_overlay.h"
#include "items/item_services.h"
#include "messages/attack_messages.h"
#include "net/message_reader.h"
#include "protocol/skill_cast_word.h"
#include "messages/skill_requests.h"
#include "messages/unit_finders.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
#include "skills/skill_values.h"
#include "sound/game_sound.h"
#include "units/player_skill_state.h"
#include "units/unit.h"
#include "world/play_state.h"

#include <algorithm>

namespace {

constexpr int PARTY_MOTION_DEAD = 288;
constexpr int PARTY_MOTION_REVIVE = 512;
constexpr int REVIVE_EFFECT = 500;
constexpr int REVIVE_NO_ATTACK_STEPS = 350;
constexpr int BONUS_TIMER_STEPS = 2100;
constexpr int BEAM_RAISE = 6144;

constexpr int Key(int classCode, int skill) {
    return classCode << 8 | skill;
}

void SoundAt(int code, const smUNIT* unit) {
    if (unit) PlayEffectSound(code, unit->pX, unit->pY, unit->pZ, 0);
}

bool Runs(uint32_t code) {
    return CheckRunningSkill(code) != 0;
}

// The skill and value column each party or relayed skill number stands for, by the class the message
// names (0 for the numbers that carry no class).
struct PartySkillColumn {
    int classCode, skill;
    uint32_t code;
    SkillValueRole role;
};
constexpr PartySkillColumn PartySkillColumns[] = {
    {2, 93, 0x01100004, ROLE_DURATION},  {6, 42, 0x05020001, ROLE_DURATION},
    {6, 93, 0x05100004, ROLE_DURATION},  {9, 43, 0x10020002, ROLE_DURATION},
    {10, 45, 0x50020004, ROLE_DURATION}, {10, 76, 0x50080003, ROLE_DURATION},
    {10, 77, 0x50080004, ROLE_AREA},     {11, 93, 0x20100004, ROLE_DURATION},
    {3, 76, 0x04080004, ROLE_DURATION},  {5, 59, 0x06040002, ROLE_DURATION},
    {5, 74, 0x06080001, ROLE_DURATION},  {7, 43, 0x08020003, ROLE_DURATION},
    {7, 93, 0x08100004, ROLE_DURATION},  {8, 43, 0x07020003, ROLE_DURATION},
    {8, 61, 0x07040004, ROLE_DURATION},  {0, 241, 0x07040004, ROLE_DURATION},
};

// The value of the skill's column at the message's level; the level picks the entry through the
// checked accessor, so a level outside 1..10 gives 0.
int PartySkillValue(int classCode, int skill, int level) {
    for (const PartySkillColumn& c : PartySkillColumns)
        if (c.classCode == classCode && c.skill == skill) return GetSkillValue(c.code, c.role, level);
    return 0;
}

uint32_t EndAfter(int seconds) {
    return GameClock + static_cast<uint32_t>(seconds) * 1000u;
}

// What a party skill does to another character that the caster's list names.
void PartySkillOnOther(int key, smUNIT* unit, int value) {
    switch (key) {
    case Key(2, 93):
        StartPowerEnhanceEffect(unit, value);
        break;
    case Key(6, 42):
        StartHolyValorMember(unit, value);
        break;
    case Key(6, 93):
        StartHolyBenedicShot(unit);
        StartHolyBenedicEffect(unit, value);
        SoundAt(17216, unit);
        break;
    case Key(8, 60):
        StartExtinctionEffect(unit);
        SoundAt(13872, unit);
        break;
    case Key(9, 43):
        StartKeepSkillEffect("Alas", unit, value, 0x10020002);
        break;
    case Key(10, 77):
        StartScriptOnChar("MourningOfPreyHit", unit, 0);
        break;
    default:
        break;
    }
}

// The running skills that keep a party skill off the player; the server is told instead.
bool PartySkillBlocked(int key) {
    switch (key) {
    case Key(2, 93):
        return Runs(0x01100004);
    case Key(6, 42):
        return Runs(0x05020004) || Runs(0x05010002);
    case Key(6, 93):
        return Runs(0x05100004);
    case Key(9, 43):
        return Runs(0x10020002);
    default:
        return false;
    }
}

void PartySkillOnPlayer(const MessageReader& m, int key, int skill, int level, int value) {
    smUNIT* player = PlayerUnit;
    if (PartySkillBlocked(key)) {
        SendItemEffectUse(skill, 0, 0, 0);
        return;
    }
    switch (key) {
    case Key(2, 93):
        StartPowerEnhanceEffect(player, value);
        SkillWindow::AddRunningSkill(value, level, 0x01100004);
        InventoryWindow::RecalcCharacterStats(0);
        break;
    case Key(6, 42):
        StartHolyValorMember(player, value);
        SkillWindow::AddRunningSkill(value, level, 0x05020001);
        break;
    case Key(6, 93):
        StartHolyBenedicShot(player);
        StartHolyBenedicEffect(player, value);
        SoundAt(17216, player);
        SkillWindow::AddRunningSkill(value, level, 0x05100004);
        break;
    case Key(9, 43):
        StartKeepSkillEffect("Alas", player, value, 0x10020002);
        SkillWindow::AddRunningSkill(value, level, 0x10020002);
        InventoryWindow::RecalcCharacterStats(0);
        break;
    case Key(10, 45):
        if (Runs(0x50080003) || Runs(0x50020004)) break;
        StartKeepSkillEffect("MigalMember", player, value, 0x50020004);
        if (AddAdventMigal(value, level)) PlayerSkillState.migalEnd = EndAfter(value);
        break;
    case Key(10, 76):
        if (Runs(0x50020004) || Runs(0x50080003)) break;
        StartKeepSkillEffect("MidrandaMember", player, value, 0x50080003);
        if (AddAdventMidranda(value, level)) PlayerSkillState.midrandaEnd = EndAfter(value);
        break;
    case Key(10, 77):
        if (!Runs(0x50020004) && !Runs(0x50080003)) break;
        SelectAreaTargets(player->pX, player->pY, player->pZ, value, 0);
        SendAreaAttack(player->pX, player->pY, player->pZ, nullptr, m.Int32(offsetof(sAREA_PLAYERS, a)),
                       m.Int32(offsetof(sAREA_PLAYERS, b)), 0, 0, level * 256 + 77);
        StartScriptOnChar("MourningOfPreyHit", player, 0);
        break;
    case Key(11, 93):
        if (Runs(0x20100004)) break;
        StartKeepSkillEffect("Skill5_MartialArtist_HardTrainingKeep", player, value, 0x20100004);
        SkillWindow::AddHardTraining(value, level);
        break;
    default:
        break;
    }
}

bool IsPartySkill(int key) {
    switch (key) {
    case Key(2, 93):
    case Key(6, 42):
    case Key(6, 93):
    case Key(8, 60):
    case Key(9, 43):
    case Key(10, 45):
    case Key(10, 76):
    case Key(10, 77):
    case Key(11, 93):
        return true;
    default:
        return false;
    }
}

// The relayed skill whose skill word carries no level: healing on the named unit.
void RelayedHealing(int skill, smUNIT* named) {
    if (skill == 26 && named) {
        StartHealingEffect(named);
        SoundAt(5904, named);
    }
}

// The relayed skills that act by their number alone, whatever the level.
void RelayedSkillByNumber(const MessageReader& m, int skill, smUNIT* named, int level, int value) {
    smUNIT* player = PlayerUnit;
    const int valueA = m.Int32(offsetof(sSKILL_USE, a));
    switch (skill) {
    case 168:
        // The unit's own timers: its step counts them down and the attack senders read the second.
        if (valueA == 0x080A0100 || valueA == 0x080B0500) player->bonusTimers[0] = BONUS_TIMER_STEPS;
        if (valueA == 0x080A1100) player->bonusTimers[1] = BONUS_TIMER_STEPS;
        break;
    case 208:
        if (valueA < 1 || valueA > 7) break;
        StartZezovuroAnim(17 + valueA, nullptr, 0);
        StartZezovuroAnim(24 + valueA, nullptr, 0);
        if (valueA <= 4) {
            StartCameraShake(50, 3);
            SoundAt(14112, player);
        }
        PlayCommonSound(19, 360);
        break;
    case 241:
        if (named && named == player) {
            SkillWindow::AddVirtualLife(value, level);
            StartVirtualLifeEffect(player, value);
            SoundAt(13888, player);
        } else if (named) {
            StartVirtualLifeEffect(named, value);
            SoundAt(13888, named);
        }
        break;
    default:
        break;
    }
}

// The relayed skills whose selector word is a class number.
void RelayedSkillByClass(const MessageReader& m, int selector, int skill, int level, int value) {
    smUNIT* player = PlayerUnit;
    const int valueA = m.Int32(offsetof(sSKILL_USE, a));
    const int valueB = m.Int32(offsetof(sSKILL_USE, b));
    switch (Key(selector, skill)) {
    case Key(3, 76):
        SkillWindow::AddForceOfNature(value, level, 1);
        StartForceOfNatureEffect(player, value);
        PlayerSkillState.forceOfNatureEnd = EndAfter(value);
        break;
    case Key(5, 59):
        SkillWindow::AddTriumphOfValhalla(level, valueB);
        StartTriumphOfValhallaEffect(player, value);
        break;
    case Key(5, 74):
        SkillWindow::AddHellOfValhalla(value, level, valueA, valueB, 1);
        StartHellOfValhallaEffect(player, valueB);
        PlayerSkillState.hellOfValhallaEnd = EndAfter(value);
        break;
    case Key(6, 93):
        SkillWindow::AddRunningSkill(value, level, 0x05100004);
        break;
    case Key(7, 43): {
        PlayerSkillState.enchantLevel = level;
        SkillWindow::AddEnchantWeapon(value, level);
        int kind;
        if (valueB == 0) {
            StartEnchantWeaponIce(player, value);
            kind = 4;
        } else if (valueB == 1) {
            StartEnchantWeaponLight(player, value);
            kind = 5;
        } else if (valueB == 2) {
            StartEnchantWeaponFire(player, value);
            kind = 3;
        } else {
            break;
        }
        PlayerSkillState.enchantKind = kind;
        PlayerSkillState.enchantEnd = EndAfter(value);
        break;
    }
    case Key(7, 93):
        StartThirdAnimaEffect(player, value);
        SkillWindow::AddRunningSkill(value, level, 0x08100004);
        PlayerSkillState.animaValue = valueB;
        break;
    case Key(8, 26): {
        // The selector is a class number here, so the unit this names is the one whose id is 8.
        smUNIT* unit = FindUnitById(selector);
        if (unit) {
            StartHealingEffect(unit);
            SoundAt(5904, unit);
        }
        break;
    }
    case Key(8, 43):
        StartHolyReflectionEffect(player, value);
        break;
    case Key(8, 59):
        if (!player->motion || player->motion->stateCode != PARTY_MOTION_DEAD) break;
        // The server reads the level the relay carried; with none it would read the check word.
        SendSkillCast(59, level, 0, 0);
        player->SetMotion(PARTY_MOTION_REVIVE);
        StartEffectObject(player->pX, player->pY, player->pZ, REVIVE_EFFECT, 0);
        StartFadingLight(player->pX, player->pY, player->pZ, 100, 100, 100, 0, 200, 10);
        PlayUnitMotionSound(player);
        SetPlayerLife(player->smCharInfo.lifeMax / 2);
        player->targetX = player->pX;
        player->targetY = player->pY;
        player->targetZ = player->pZ;
        // The same countdown the attack senders and the play loop keep after a warp.
        AttackLockSteps = REVIVE_NO_ATTACK_STEPS;
        break;
    case Key(8, 61):
        SkillWindow::AddVirtualLife(value, level);
        StartVirtualLifeEffect(player, value);
        break;
    default:
        break;
    }
}

// The relayed skills the player's own class answers.
void RelayedSkillByOwnClass(const MessageReader& m, int selector, int skill) {
    switch (Key(PlayerUnit->smCharInfo.classCode, skill)) {
    case Key(2, 61): {
        smUNIT* from = FindUnitById(selector);
        smUNIT* to = FindUnitById(m.Int32(offsetof(sSKILL_USE, a)));
        int x, y, z;
        if (from && to && from->bodyModel && from->rightHand.bone &&
            from->GetBonePosition(from->rightHand.bone, &x, &y, &z)) {
            const smVEC3 bone{x, y, z}, raised{to->pX, to->pY + BEAM_RAISE, to->pZ};
            StartSparkShieldDischarge(&bone, &raised);
            SoundAt(8241, from);
        }
        break;
    }
    case Key(4, 59):
        PlayerSkillState.valhallaFloat = 0;
        SkillWindow::RemoveRunningSkill(0x03040002);
        if (PlayerSkillState.runningTimerStamp) PlayerSkillState.runningTimerStamp = GameClock;
        break;
    case Key(9, 61):
        PlayerSkillState.shadowValue = 0;
        SkillWindow::RemoveRunningSkill(0x10040004);
        if (PlayerSkillState.runningTimerStamp) PlayerSkillState.runningTimerStamp = GameClock;
        break;
    default:
        break;
    }
}

} // namespace

void OnPartySkill(const MessageReader& m) {
    if (!PlayerUnit || !m.Fits(0, AREA_PLAYERS_HEADER)) return;
    const int skill = m.Int32(offsetof(sAREA_PLAYERS, number));
    const int level = m.Int32(offsetof(sAREA_PLAYERS, level));
    const int classCode = m.Int32(offsetof(sAREA_PLAYERS, classCode));
    const int key = Key(classCode, skill);
    if (level < 1 || level > SKILL_LEVEL_MAX || classCode < 0 || classCode > 0xFFFF || !IsPartySkill(key))
        return;
    const int value = PartySkillValue(classCode, skill, level);
    // Only the ids the message holds; the count is the caster's word.
    const int ids =
        std::clamp(m.Int32(offsetof(sAREA_PLAYERS, count)), 0, (m.size() - AREA_PLAYERS_HEADER) / 4);
    const uint32_t ownId = PlayerUnit->serverId;
    for (int i = classCode == 8 ? 0 : 1; i < ids; ++i) {
        const uint32_t id = m.UInt32(AREA_PLAYERS_HEADER + 4 * i);
        if (id == ownId) {
            if (key != Key(8, 60)) PartySkillOnPlayer(m, key, skill, level, value);
            continue;
        }
        for (smUNIT& unit : OtherUnits)
            if (unit.inUse && unit.serverId == id) PartySkillOnOther(key, &unit, value);
    }
}

void OnRelayedSkill(const MessageReader& m) {
    if (!PlayerUnit || !m.Fits(0, SKILL_USE_SIZE)) return;
    const int selector = m.Int32(offsetof(sSKILL_USE, selector));
    const uint32_t word = m.UInt32(offsetof(sSKILL_USE, word));
    const int skill = SkillCastNumberOf(word);
    // The caster's client wrote the level itself (1..10), and the server checked and relayed it.
    const int level = SkillCastLevelOf(word);
    // Mend: skills 168, 208 and 241 belong to the first pass as well as to the last; they act once,
    // in the last, or one cast without a level would start its effects, sounds and timers twice.
    if (word == static_cast<uint32_t>(skill)) RelayedHealing(skill, FindUnitById(selector));
    // Mend: the class skills hand the level on to the skill window and the server and take their
    // value from its row; a word without a level (0, or 11..15) has no row of the 1..10 tables and
    // starts none of them.
    // The passes that need no level still act.
    if (selector >= 3 && selector <= 8 && IsSkillCastLevel(level))
        RelayedSkillByClass(m, selector, skill, level, PartySkillValue(selector, skill, level));
    RelayedSkillByOwnClass(m, selector, skill);
    RelayedSkillByNumber(m, skill, FindUnitById(selector), level, PartySkillValue(0, skill, level));
}
