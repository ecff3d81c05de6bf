// The monsters' cast and plain-hit tables and what the three monster effect tables share: the
// lookup, the shapes most rows take, and the seal strike.
#include "units/monster_effects.h"

#include "base/process_globals.h"
#include "base/random_range.h"
#include "clan/castle/siege_window.h"
#include "effects/master/effect_master.h"
#include "effects/master/older_effect_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/runic_guardian_starters.h"
#include "effects/master/shot_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/master/weapon_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/master/sky_particles.h"
#include "effects/starters/monster_shots.h"
#include "effects/starters/monster_starters.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "gamedata/model_info.h"
#include "gamedata/unit_info.h"
#include "interface/char_status.h"
#include "messages/skill_requests.h"
#include "messages/unit_finders.h"
#include "sound/game_sound.h"
#include "units/combat.h"
#include "units/monster_effect_rows.h"
#include "units/unit.h"
#include "world/play_state.h"

#include <cstdlib>
#include <cstring>

// Picks and plays the visual effects and sounds of monsters from constant tables, one for the
// start of a skill motion and one for plain attack hits, and holds the lookup and runner that the
// skill-hit table shares. An entry point looks up the first row that fits the monster's code,
// motion letter, hit count and subtype, then hands it to the runner. The runner takes the target
// from the monster, tests the row's needs, switches on its shape and plays the row's sound last.
// Shapes that need more than a few numbers go through a starter function kept in the row. Row
// order matters, since the first fit wins, and rows whose code reads the target must ask for one.
smVEC3 MonsterAhead(const smUNIT* monster, int d, int h) {
    smRotatePoint(0, 0, d, 0, monster->angleY & ANGLE_MASK, 0);
    // The rotation leaves its answer in the shared TransformResult, so it is read here before
    // another rotation or angle call can overwrite it. Only x and z are taken from it; the height
    // is simply the monster's y plus h.
    return {monster->pX + TransformResult.x, monster->pY + h, monster->pZ + TransformResult.z};
}

// Unlike MonsterAhead this also takes y from the rotated point, so a full offset (x, y, z) can be
// given. The shared TransformResult is copied into the returned point at once, which lets callers
// make further rotations afterwards.
smVEC3 MonsterTurned(const smUNIT* monster, int x, int y, int z) {
    smRotatePoint(x, y, z, 0, monster->angleY & ANGLE_MASK, 0);
    return {monster->pX + TransformResult.x, monster->pY + TransformResult.y,
            monster->pZ + TransformResult.z};
}

smVEC3 UnitUp(const smUNIT* unit, int h) {
    return {unit->pX, unit->pY + h, unit->pZ};
}

// The shot gets a copy of the target's position with no height added. The target is read without a
// test, so a caller must have one; the rows that use this ask for FX_TARGET.
void MonsterSnailShot(smUNIT* monster, smUNIT* target) {
    smVEC3 to{target->pX, target->pY, target->pZ};
    StartSnailShot(monster, &to);
}

void MonsterSound(const smUNIT* monster, int a, int b) {
    // Sound 0 means silence, even when b is set.
    if (!a) return;
    // The random bit is drawn only when there is a second sound to choose. With a = 13840 and b =
    // 13841, an odd draw plays 13841 and an even one 13840.
    const int n = b && (std::rand() & 1) ? b : a;
    PlayEffectSound(n, monster->pX, monster->pY, monster->pZ, 0);
}

// The scan stops at the first fit, so a row for one letter must stand before a row of the same
// code with key 0. For code 5744 in the cast table, letter 'J' reaches PillarCast and other
// letters fall through to AreaCast; with the two swapped, PillarCast would not be reached.
const MonsterFxRow* FindMonsterFxRow(const MonsterFxRow* table, int count, const smUNIT* monster) {
    const int code = monster->smCharInfo.monsterCode, hitCount = monster->motionHitCount;
    // A monster without a motion gets key 0, which matches only the rows that take any letter.
    const char key = monster->motion ? monster->motion->keyChar : 0;
    // This is the flag that rules a row out, not the one that lets it in. A summoned monster is
    // refused rows with FX_NOT_SUMMONED, other monsters are refused rows with FX_SUMMONED, and a
    // row with neither flag fits both.
    const uint8_t otherSubtype =
        monster->smCharInfo.unitSubtype == UNIT_SUBTYPE_SUMMONED ? FX_NOT_SUMMONED : FX_SUMMONED;
    for (int i = 0; i < count; ++i) {
        const MonsterFxRow& r = table[i];
        if (r.code == code && (!r.key || r.key == key) && (!r.hit || r.hit == hitCount) &&
            !(r.needs & otherSubtype))
            return &table[i];
    }
    return nullptr;
}

namespace {

// Reach of the FX_NEAR test: 20480 is 80 whole units of 256.
constexpr int NEAR_REACH = 20480;
constexpr int BOW_WEAPON = 0x1060000;

// Tests the target and sight needs only. The subtype flags were settled by the lookup, and the
// weapon point is fetched by RunMonsterFxRow because its coordinates are wanted there too.
bool NeedsMet(const MonsterFxRow& row, smUNIT* monster, smUNIT* target) {
    if ((row.needs & FX_TARGET) && !target) return false;
    if (row.needs & FX_SIGHT) {
        // FX_SIGHT implies a target even in a row that does not set FX_TARGET, since both tests
        // below read its position.
        if (!target) return false;
        // FX_NEAR widens FX_SIGHT and does nothing by itself. A target within reach passes without
        // the line test, so a close one is hit even when the line to it is blocked.
        const bool near =
            (row.needs & FX_NEAR) && GetDistanceWithinCube(monster->pX, monster->pY, monster->pZ, target->pX,
                                                           target->pY, target->pZ, NEAR_REACH);
        if (!near && !monster->HasLineToTargetTimed(target)) return false;
    }
    return true;
}

// Loads the monster's own projectile fields instead of starting an effect object, so a monster has
// one such arrow at a time and a new launch overwrites the one before. The flight starts straight
// above the monster's position by up, for example 7168 (28 whole units) for code 4544.
void Launch(smUNIT* monster, smUNIT* target, int up) {
    const int x = monster->pX, y = monster->pY + up, z = monster->pZ;
    // The angles come back in TransformResult, so they must be copied before anything else writes
    // to it. The aim point is the target's chest height, whatever the row says.
    smAnglesTo(x, y, z, target->pX, target->pY + MONSTER_TARGET_CHEST, target->pZ);
    monster->projectileX = x;
    monster->projectileY = y;
    monster->projectileZ = z;
    monster->projectileAngles[0] = TransformResult.x & ANGLE_MASK;
    monster->projectileAngles[1] = TransformResult.y & ANGLE_MASK;
    monster->projectileAngles[2] = monster->angleZ;
    // Age and state are reset together, so a launch during an earlier flight starts again from the
    // beginning.
    monster->projectileAge = 0;
    monster->projectileState = 1;
    monster->weaponCode = BOW_WEAPON;
}

} // namespace

// All needs are tested and the weapon point is fetched before the first effect starts, so a
// refused row shows nothing and makes no sound. Shapes that aim at or play on the target read it
// without another test; their rows must carry FX_TARGET or FX_SIGHT.
int RunMonsterFxRow(const MonsterFxRow& row, smUNIT* monster) {
    smUNIT* target = monster->actionTarget;
    if (!NeedsMet(row, monster, target)) return 0;
    // These stay 0 unless the row asks for FX_WEAPON. A WeaponFlash row without that flag would
    // therefore flash at the world's origin.
    int wx = 0, wy = 0, wz = 0;
    if ((row.needs & FX_WEAPON) && !monster->GetWeaponPosition(&wx, &wy, &wz)) return 0;
    const int heading = monster->angleY & ANGLE_MASK;
    switch (row.shape) {
    case MonsterFxShape::Starter:
        // The starter gets the target as it is, possibly null when the row does not ask for one.
        if (row.starter) row.starter(monster, target);
        break;
    case MonsterFxShape::Shot:
    case MonsterFxShape::ShotEx: {
        // Both shapes share the same two points. They are returned by value, so the shared
        // rotation result is no longer needed once the shot starts.
        const smVEC3 from = MonsterAhead(monster, row.a, row.b), to = UnitUp(target, row.c);
        if (row.shape == MonsterFxShape::Shot)
            StartShotEffectObject(from.x, from.y, from.z, to.x, to.y, to.z, row.d);
        else
            StartShotEffectObjectEx(from.x, from.y, from.z, to.x, to.y, to.z, 0, heading, 0, row.d);
        break;
    }
    case MonsterFxShape::ShotLifted: {
        // Here a, b and c are a sideways, upward and forward offset, which leaves no field for the
        // aim height; the chest height is used instead.
        const smVEC3 from = MonsterTurned(monster, row.a, row.b, row.c),
                     to = UnitUp(target, MONSTER_TARGET_CHEST);
        StartShotEffectObject(from.x, from.y, from.z, to.x, to.y, to.z, row.d);
        break;
    }
    case MonsterFxShape::HitAhead: {
        const smVEC3 at = MonsterAhead(monster, row.a, row.b);
        // A count of 0, the default of the row makers, still gives one hit. Code 4576 has d = 4
        // and starts four hits at the same point.
        for (int i = 0; i < (row.d > 0 ? row.d : 1); ++i)
            StartMonsterHitEffect(at.x, at.y, at.z, row.c);
        break;
    }
    case MonsterFxShape::SizedHit: {
        const int scale = monster->smCharInfo.sizeScale;
        // The distance grows with the monster's size scale, and b stands in when the scale is 0.
        // With a = 50 a scale of 256 gives 12800, the same as the b of that row; with a = 54 it
        // gives 13824, again the same as b.
        const smVEC3 at = MonsterAhead(monster, scale ? scale * row.a : row.b, row.c);
        for (int i = 0; i < (row.e > 0 ? row.e : 1); ++i)
            StartMonsterHitEffect(at.x, at.y, at.z, row.d);
        break;
    }
    case MonsterFxShape::SkillAhead: {
        const smVEC3 at = MonsterAhead(monster, row.a, row.b);
        StartMonsterSkillEffect(at.x, at.y, at.z, 0, heading, 0, row.c);
        break;
    }
    case MonsterFxShape::HulkHit:
        StartHulkHit1(MonsterAhead(monster, row.a, row.b));
        break;
    case MonsterFxShape::TargetObject: {
        const smVEC3 from = UnitUp(monster, row.a), to = UnitUp(target, row.b);
        StartTargetEffectObject(from.x, from.y, from.z, to.x, to.y, to.z, row.c, row.d);
        break;
    }
    case MonsterFxShape::ScriptTarget:
        StartScriptOnChar(row.script, target, 0);
        break;
    case MonsterFxShape::ScriptSelf:
        StartScriptOnChar(row.script, monster, 0);
        break;
    case MonsterFxShape::Arrow:
        // Only b is used, so the a of the arrow rows has no effect.
        Launch(monster, target, row.b);
        break;
    case MonsterFxShape::WeaponFlash:
        // The object and its light share the weapon point fetched before the switch.
        StartEffectObject(wx, wy, wz, row.a, 1);
        StartFadingLight(wx, wy, wz, row.b, 0, 0, 0, row.c, 10);
        break;
    case MonsterFxShape::EffectObject: {
        const smVEC3 at = UnitUp(monster, row.a);
        StartEffectObject(at.x, at.y, at.z, row.b, 1);
        // With c = 0 no light is made. Code 4272 leaves c out and shows only its object, while
        // code 9042 gives 40 and gets a light too.
        if (row.c) StartFadingLight(at.x, at.y, at.z, row.c, 0, 0, 0, 400, 10);
        break;
    }
    case MonsterFxShape::Sound:
        // Nothing to draw: the row exists for the sound that is played after the switch.
        break;
    }
    // Played for every shape once its effects have started, at the monster and not at the target.
    // A starter that plays its own sound should leave the row's sound at 0, or both are heard.
    MonsterSound(monster, row.sound, row.otherSound);
    return 1;
}

// The effects show on whatever target was struck, but the penalty touches only the player's own
// status, which is why the function returns early for other targets. The target's hit effect is
// placed at its full height, above its position.
void MonsterSealStrike(smUNIT* monster, smUNIT* target, int firstKind, int low, int high) {
    if (!target) return;
    StartMonsterHitEffect(monster->pX, monster->pY, monster->pZ, firstKind);
    StartSerqbusStateAura(target, 10);
    StartMonsterHitEffect(target->pX, target->pY + target->height, target->pZ, 70006);
    if (target != PlayerUnit) return;
    sSTAT_BONUS& first = CharStatusState.bonuses[0];
    // The penalty is stored as a negative number, so a draw of 12 stores -12. It is drawn only
    // while the field holds 0, so further strikes do not add up.
    if (first.absorb == 0) first.absorb = -RandomRange(low, high);
    // The end time is renewed by each strike, even when the amount was kept. A second strike 4 s
    // after the first makes the penalty last 14 s in all.
    first.endTime = static_cast<int32_t>(GameClock + MONSTER_CURSE_MS);
}

namespace {

using namespace monster_rows;

// Sets motionRepeatCount to 1 where PillarCast sets it to 0; the motion letter decides which of
// the two runs. The target is not used, so the row asks for none.
void AreaCast(smUNIT* m, smUNIT*) {
    StartChaosKaraSkill(m);
    StartMonsterAreaEffectAround(m, 184, 220);
    m->motionRepeatCount = 1;
}
// The rows ask for no target so that the repeat count is cleared even without one. The null test
// is therefore needed here, as RunMonsterFxRow does not stop the call.
void PillarCast(smUNIT* m, smUNIT* t) {
    if (t) StartChaosKaraNormal(t);
    m->motionRepeatCount = 0;
}
// Aims at a point 25600 (100 whole units) straight ahead of the monster, not at its target, so it
// works without one and follows the heading alone.
void NazCast(smUNIT* m, smUNIT*) {
    const smVEC3 to = MonsterAhead(m, 25600, 0);
    StartTargetEffectObject(m->pX, m->pY, m->pZ, to.x, to.y, to.z, 6800, 1);
}
// Plays its sound itself; the rows using it leave their own sound at 0, so it is heard once.
void MageCircle(smUNIT* m, smUNIT*) {
    MonsterSound(m, 6144);
    StartMagicCircle(m->pX, m->pY, m->pZ, 2, 0);
}
// Binds the seal strike's numbers for the row's two-argument starter. The cast table and the
// plain-hit table both use it for code 8768 with letter 'P'.
void SealCrasher(smUNIT* m, smUNIT* t) {
    MonsterSealStrike(m, t, 70004, 10, 16);
}

} // namespace

// Read from the top, first fit wins. The letter rows of codes 5744, 6192 and 8656 are tried before
// any row without a letter. New rows for a letter must go above the keyless row of the same code.
const MonsterFxRow MonsterCastRows[] = {
    Call(4752, 0, 0, NazCast),
    Row(4880, 0, 0, Fx::SkillAhead, 0, 0, 35623),
    Call(5168, 0, 0, ON_MONSTER(StartHeavyGoblinAttack)),
    Call(5216, 0, 0,
         [](smUNIT* m, smUNIT*) {
             // Level 65 is the first to show this; at 64 the row still matches but starts nothing.
             if (m->smCharInfo.level > 64) StartDoomGuardSkill(m);
         }),
    Call(5664, 0, 0, ON_MONSTER(StartIceGoblinHit)),
    Call(5680, 0, 0, ON_MONSTER(StartHitEffect60680)),
    Call(5744, 'J', 0, PillarCast),
    Call(5744, 0, 0, AreaCast),
    Call(5760, 0, 0, [](smUNIT* m, smUNIT*) { StartGhoBoneTrail(m, 70); }),
    Call(6160, 0, 0, ON_MONSTER(StartDevilBirdSkillEffect)),
    Call(6192, 'I', 0, [](smUNIT* m, smUNIT*) { StartWingTrails(m, 200); }),
    Call(6192, 0, 0,
         [](smUNIT* m, smUNIT*) {
             // Reached for every letter of code 6192 except 'I', which the row above takes.
             StartTailTrails(m, 90);
             StartMeteorSpiral(m);
         }),
    WithSound(Row(6384, 'H', FX_TARGET, Fx::Sound), 9520),
    Call(6480, 'Z', FX_TARGET,
         [](smUNIT* m, smUNIT*) { StartBoneTrail(m, "Bip01 R Hand", "bip01 wea", 80); }),
    Call(6496, 0, 0, MageCircle),
    Call(8240, 0, 0, MageCircle),
    Call(8224, 'B', 0, [](smUNIT* m, smUNIT*) { StartBoneTrail(m, "Bip01 R Hand", "bip01 weapon", 80); }),
    Call(8224, 'N', 0, [](smUNIT* m, smUNIT*) { StartBoneTrail(m, "Bip01 R Hand", "bip01 weapon", 80); }),
    Call(8224, 'Y', 0, [](smUNIT* m, smUNIT*) { StartBoneTrail(m, "Bip01 R Hand", "bip01 weapon", 80); }),
    Call(8224, 'L', 0, ON_MONSTER(StartLancelotChargingStrikeEffect)),
    Call(8656, 'J', 0, PillarCast),
    Call(8656, 'K', 0, AreaCast),
    Call(8768, 'P', FX_TARGET, SealCrasher),
    Call(8967, 'J', 0, [](smUNIT* m, smUNIT*) { StartWeaponBoneTrail(m, 70); }),
    SelfScript(9029, 'J', 0, "AceroStart"),
    SelfScript(9030, 'J', 0, "ChalybsStart"),
    SelfScript(9031, 'K', 0, "GreedyStart"),
    SelfScript(9036, 'J', FX_TARGET, "MonsterNajanSkill1"),
    Call(9038, 'J', FX_TARGET,
         [](smUNIT* m, smUNIT*) {
             // A plain SelfScript row would start the same script, but it could not clear the
             // repeat count as well, so a starter is used.
             StartScriptOnChar("WLordSkill1", m, 0);
             m->motionRepeatCount = 0;
         }),
    SelfScript(9040, 'J', FX_TARGET, "DeyStart"),
    SelfScript(9041, 'J', FX_TARGET, "GurkobStart"),
    SelfScript(9044, 'J', FX_TARGET, "ShathlaStart"),
    SelfScript(9047, 'J', FX_TARGET, "YagdithaStart"),
    Call(9280, 0, 0, ON_MONSTER(StartHitEffect60681)),
    Call(20736, 0, 0, [](smUNIT* m, smUNIT*) { StartBoneTrail(m, "Bip01_w", "Bip01 Effect", 80); }),
    Call(20752, 0, 0, [](smUNIT* m, smUNIT*) { StartBoneTrail(m, "Bip01 waraxe", "Bip01 Effect", 80); }),
    Call(20768, 0, 0, [](smUNIT* m, smUNIT*) { StartBoneTrail(m, "Bip01 Sword", "Bip01 Effect", 80); }),
};
// The header declares the table without a size, so the count has to be worked out here, where the
// whole array is visible. It follows the table by itself when rows are added.
const int MonsterCastRowCount = sizeof MonsterCastRows / sizeof MonsterCastRows[0];

namespace {

// The target must exist and be either near or in line of sight.
constexpr uint8_t SHOT_NEEDS = FX_TARGET | FX_SIGHT | FX_NEAR;

// Uses the siege block kept from the last report to spread one hit over several units. Without a
// fresh report, or with fewer than two ids in it, only the target is struck.
void BabelHit(smUNIT* m, smUNIT* t) {
    int32_t word = 0, count = 0;
    // The block is raw bytes, so its numbers are copied out instead of being read through a cast
    // pointer, which would depend on alignment.
    std::memcpy(&word, SiegeDataBlock + 4, sizeof word);
    std::memcpy(&count, SiegeDataBlock + SIEGE_BLOCK_COUNT_AT, sizeof count);
    if (static_cast<uint32_t>(word) != MSG_SIEGE_DATA || count < 2) {
        StartRunicGuardianBossHit(m, t, nullptr, 0);
        return;
    }
    // The list holds only the known units the report named; the target goes as its own argument.
    smUNIT* list[SIEGE_BLOCK_IDS_MAX];
    int found = 0;
    // The count comes from the message, so it is capped at the size of the list before the loop.
    // Counts below 2, negative ones included, have already returned.
    const int n = count < SIEGE_BLOCK_IDS_MAX ? count : SIEGE_BLOCK_IDS_MAX;
    for (int i = 0; i < n; ++i) {
        int32_t id = 0;
        std::memcpy(&id, SiegeDataBlock + SIEGE_BLOCK_IDS_AT + i * 4, sizeof id);
        // Ids with no known unit are skipped and the list stays packed. Four ids with one unknown
        // give found = 3, and found may even be 0.
        if (smUNIT* u = FindUnitById(id)) list[found++] = u;
    }
    // The list serves one hit.
    std::memset(SiegeDataBlock + 4, 0, 4);
    StartRunicGuardianBossHit(m, t, list, found);
}

// The motion letter picks a pair of effects and the hit count picks one of the pair: the first hit
// gets one, later hits the other. Letters other than 'P' and 'L' show nothing, though the row
// still counts as run.
void DeathKnightHit(smUNIT* m, smUNIT*) {
    const char key = m->motion ? m->motion->keyChar : 0;
    const bool first = m->motionHitCount == 1;
    if (key == 'P') {
        if (first)
            StartIceValentoBrandish(m);
        else
            StartValentoJusticeEffect(m);
    } else if (key == 'L') {
        if (first)
            StartValentoPowerUpIfAny(m);
        else
            StartIceValentoPiercing(m);
    }
}

void ImpShot(smUNIT* m, smUNIT* t) {
    const smVEC3 from = MonsterAhead(m, 2560, 2048), to = UnitUp(t, MONSTER_TARGET_CHEST);
    // Level 14 still throws kind 35100; 15 and up throw 35300.
    StartShotEffectObject(from.x, from.y, from.z, to.x, to.y, to.z, m->smCharInfo.level > 14 ? 35300 : 35100);
}

void SuccubusShot(smUNIT* m, smUNIT* t) {
    const int level = m->smCharInfo.level;
    const smVEC3 from = MonsterAhead(m, 5120, 5120), to = UnitUp(t, MONSTER_TARGET_CHEST);
    StartShotEffectObject(from.x, from.y, from.z, to.x, to.y, to.z,
                          level <= 75  ? 70000
                          : level < 80 ? 70001
                                       : 70002);
}

void MonsetoShot(smUNIT* m, smUNIT* t) {
    const smVEC3 from = MonsterAhead(m, 6144, 6144), to = UnitUp(t, 5120);
    StartShotEffectObject(from.x, from.y, from.z, to.x, to.y, to.z, 29002);
    // The sound is chosen by a bit of the clock rather than a random draw, so it changes every 16
    // counts: at 16 to 31 it is 6209, at 32 to 47 it is 6208.
    MonsterSound(m, (GameClock & 0x10) ? 6209 : 6208);
}

// Letter 'P' shows one effect on the target and nothing on the monster. Other letters, or no
// motion, show one on each.
void KelvezuHit(smUNIT* m, smUNIT* t) {
    if (m->motion && m->motion->keyChar == 'P') {
        StartIceKelvezuNormal1(t);
        return;
    }
    StartIceKelvezuNormal3(m);
    StartIceKelvezuHit(t);
}

void TullaHit(smUNIT* m, smUNIT* t) {
    // The row asks for no target, so the test is made here, and without a target even the
    // monster's own effect below is left out.
    if (!t) return;
    // Only a summoned one adds the hit on the target; the 'H' effect that follows is for both
    // kinds.
    if (m->smCharInfo.unitSubtype == UNIT_SUBTYPE_SUMMONED) {
        const smVEC3 at = UnitUp(t, 3072);
        StartMonsterHitEffect(at.x, at.y, at.z, 35422);
    }
    if (m->motion && m->motion->keyChar == 'H') StartIceValentoPiercing(m);
}

// The castle crystals shoot their element from above, toward the target.
void CrystalShot(smUNIT* m, smUNIT* t) {
    // The direction is taken from the two positions and not from the crystal's own heading, so
    // MonsterAhead would not do here. The shot starts 4096 toward the target and 34816 (136 whole
    // units) up.
    const int heading = smHeadingTo(m->pX, m->pZ, t->pX, t->pZ) & ANGLE_MASK;
    smRotatePoint(0, 0, 4096, 0, heading, 0);
    const smVEC3 from{m->pX + TransformResult.x, m->pY + 34816, m->pZ + TransformResult.z};
    const smVEC3 to = UnitUp(t, 3072);
    int sound = 0;
    switch (m->smCharInfo.monsterCode) {
    case 20512:
        StartFireShot(&from, &to);
        sound = 6176;
        break;
    case 20513:
        StartLightningStrike(&from, &to);
        sound = 10279;
        break;
    // Code 20514 comes here, as would any further code given this starter.
    default:
        StartIceShot(&from, &to);
        sound = 10304;
        break;
    }
    // Each element has two neighbouring sounds and the random bit picks one, for example 6176 or
    // 6177 for fire. It is heard at the point of the shot, high above the crystal, which
    // MonsterSound could not do.
    PlayEffectSound(sound + (std::rand() & 1), from.x, from.y, from.z, 0);
}

// The target goes on as a unit, not as a point, so the starter itself decides where on it to aim.
void MutantTreeShot(smUNIT* m, smUNIT* t) {
    StartMutantTreeShot(MonsterAhead(m, 6144, 2048), t);
}
void ColdEyeShot(smUNIT* m, smUNIT* t) {
    StartIceColdEyeShot(MonsterAhead(m, 6144, 16384), UnitUp(t, 16384));
}
void RedEyeShot(smUNIT* m, smUNIT* t) {
    StartRedEyeShot(MonsterAhead(m, 6144, 16384), UnitUp(t, 16384));
}
// The remainder by 3 gives a look of 0, 1 or 2.
void MorifShot(smUNIT* m, smUNIT* t) {
    StartShelltomShot(MonsterAhead(m, 6400, 8192), UnitUp(t, 3072), std::rand() % 3);
}
// The two-point throw: its shell is always the second look (the Morif picks among three).
void ShelltomShot(smUNIT* m, smUNIT* t) {
    const smVEC3 from = MonsterAhead(m, 6400, 8192), to = UnitUp(t, 3072);
    StartShelltomShotType1(&from, &to);
}
void FireElementalShot(smUNIT* m, smUNIT* t) {
    const smVEC3 from = MonsterAhead(m, 6400, 8192), to = UnitUp(t, 3072);
    StartFireShotEffect(from.x, from.y, from.z, to.x, to.y, to.z);
}
// Two separate places: one effect on the target and one hit at a fixed distance ahead of the
// monster, however far the target is.
void HellHoundHit(smUNIT* m, smUNIT* t) {
    StartHellHoundAttack(t);
    const smVEC3 at = MonsterAhead(m, 17920, 10752);
    StartMonsterHitEffect(at.x, at.y, at.z, 35422);
}
void HyperMachineShot(smUNIT* m, smUNIT* t) {
    StartMonsterShotObject35630(m, UnitUp(t, 5120));
}
void PumpkinHit(smUNIT*, smUNIT* t) {
    StartShellTomWeaponHit(t->pX, t->pY + 3072, t->pZ);
}
// Depends only on the monster's position and heading, so its row asks for no target.
void MorgoniaHit(smUNIT* m, smUNIT*) {
    StartMorgoniaHit(MonsterAhead(m, 13824, 8192));
}
void NajanShot(smUNIT* m, smUNIT* t) {
    StartShamanDarkShot(m, t, 29015);
}

// The height is fixed at 8192, while the distance is usually 13824 and can be given as the last
// argument: code 5408 uses 19200. No target is asked for by default, as the hit is placed from the
// monster alone.
constexpr MonsterFxRow Heavy(int code, char key = 0, uint8_t needs = 0, int d = 13824) {
    return Row(code, key, needs, Fx::HulkHit, d, 8192);
}
// With a distance of 0 the shot starts straight above the monster, 8192 (32 whole units) up, so
// the heading does not matter.
constexpr MonsterFxRow Raised(int code, char key, int kind) {
    return Row(code, key, SHOT_NEEDS, Fx::Shot, 0, 8192, MONSTER_TARGET_CHEST, kind);
}
constexpr MonsterFxRow Front(int code) {
    return Row(code, 0, FX_TARGET, Fx::HitAhead, 17920, 10752, 35422);
}
// FX_WEAPON is required because the shape draws at the weapon point; without a known point the row
// shows nothing.
constexpr MonsterFxRow Flash(int code) {
    return Row(code, 0, FX_TARGET | FX_WEAPON, Fx::WeaponFlash, 200, 40, 400);
}

} // namespace

// Grouped by kind of effect and not by code, so rows of one code can lie far apart, and the first
// fit still wins. The heavy row of code 6336 for letter 'I' must stay above its keyless starter
// row, or 'I' would show StartMorgonAttack instead.
const MonsterFxRow MonsterPlainHitRows[] = {
    // Aimed shots.
    Row(4384, 0, SHOT_NEEDS, Fx::Shot, 8192, 3072, MONSTER_TARGET_CHEST, 35000),
    Row(8512, 'G', SHOT_NEEDS, Fx::Shot, 8192, 3072, MONSTER_TARGET_CHEST, 35000),
    Row(8512, 'H', SHOT_NEEDS, Fx::Shot, 8192, 3072, MONSTER_TARGET_CHEST, 35000),
    // Raised shots.
    Raised(4480, 0, 29002),
    Raised(4832, 0, 35102),
    Raised(9032, 'H', 29010),
    Raised(9032, 'J', 29010),
    Raised(9034, 'H', 29012),
    Raised(9038, 'H', 29016),
    // Arrows.
    Row(4544, 0, FX_TARGET | FX_SIGHT, Fx::Arrow, 0, 7168),
    Row(6288, 0, FX_TARGET | FX_SIGHT, Fx::Arrow, 0, 9728),
    Row(6416, 0, FX_TARGET | FX_SIGHT, Fx::Arrow, 0, 9728),
    // Heavy hits.
    Heavy(4864),
    Heavy(5376),
    Heavy(5392),
    Heavy(5440),
    Heavy(5456),
    Heavy(5488),
    Heavy(5552),
    Heavy(6544),
    Heavy(6560),
    Heavy(6336, 'I'),
    Heavy(8848, 0, FX_TARGET),
    Heavy(8864, 0, FX_TARGET),
    Heavy(8880, 0, FX_TARGET),
    Heavy(8896, 0, FX_TARGET),
    Heavy(8912, 'H', FX_TARGET),
    Heavy(20784, 0, FX_TARGET),
    Heavy(5408, 0, 0, 19200),
    Heavy(8656, 'H', FX_TARGET, 16384),
    // Hits ahead.
    Row(4960, 0, FX_TARGET, Fx::HitAhead, 17408, 5632, 35422),
    Row(5888, 0, FX_TARGET, Fx::HitAhead, 17408, 5632, 35422),
    Row(5904, 0, FX_TARGET, Fx::HitAhead, 17408, 5632, 35422),
    Row(5936, 0, FX_TARGET, Fx::HitAhead, 17408, 5632, 35422),
    Row(5968, 0, FX_TARGET, Fx::HitAhead, 17408, 5632, 35422),
    Row(6320, 0, FX_TARGET, Fx::HitAhead, 17408, 5632, 35422),
    Row(8480, 'H', FX_TARGET, Fx::HitAhead, 17408, 5632, 35422),
    Row(8784, 'H', FX_TARGET, Fx::HitAhead, 12288, 5632, 35500),
    // High hits.
    Row(4784, 0, FX_TARGET, Fx::HitAhead, 13824, 12288, 35422),
    Row(8752, 'H', FX_TARGET, Fx::HitAhead, 19200, 12288, 35500),
    // Front hits.
    Front(6208),
    Front(6224),
    Front(6240),
    Front(6368),
    // Sized hits.
    Row(12304, 0, FX_TARGET, Fx::SizedHit, 50, 12800, 4608, 29001, 4),
    Row(12320, 0, FX_TARGET, Fx::SizedHit, 54, 13824, 12288, 35422),
    Row(12368, 0, FX_TARGET, Fx::SizedHit, 54, 13824, 12288, 35422),
    // Scripts on the target.
    Script(8965, 'H', "Skill3Hit4"),
    Script(8966, 'H', "IeliteHit"),
    Script(8967, 'H', "DraxosHit"),
    Script(8969, 0, "LizardCommanderHit"),
    Script(8971, 0, "LizardElderHit"),
    Script(9028, 'H', "NihilHit"),
    Script(9029, 'H', "SoreSword"),
    Script(9030, 'H', "ChalybsHit"),
    Script(9031, 'H', "GreedyHit1"),
    Script(9031, 'J', "GreedyHit2"),
    Script(9033, 'H', "RGuardHit"),
    Script(9035, 'H', "MonsterIgnisHit"),
    Script(9037, 'H', "CriosHit"),
    Script(9039, 'H', "MonsterMidrandaHit2"),
    Script(9039, 'J', "MonsterMidrandaHit1"),
    Script(9040, 'H', "DeyHit"),
    Script(9041, 'H', "GurkobHit"),
    Script(9043, 'H', "ArhdyraHit"),
    Script(9044, 'H', "ShathlaHit"),
    Script(9045, 'H', "FaugnHit"),
    Script(9046, 'H', "KoonHit"),
    Script(9047, 'H', "YagdithaHit1"),
    Script(9047, 'K', "YagdithaHit2"),
    // Weapon flashes.
    Flash(8224),
    Flash(20736),
    Flash(20752),
    Flash(20768),
    // Starter rows.
    Call(4720, 0, FX_TARGET | FX_SIGHT, MutantTreeShot),
    Call(5232, 0, 0, ON_MONSTER(StartDoomGuardWeaponTrail)),
    Call(5424, 0, FX_TARGET, HyperMachineShot),
    Call(5472, 0, 0, ON_MONSTER(StartMountainHit)),
    Call(5504, 0, FX_TARGET, ON_BOTH(StartRunicGuardianShot)),
    Call(5520, 0, FX_TARGET, ON_MONSTER(StartIronBomb)),
    Call(5536, 0, 0, ON_MONSTER(StartStoneGolemAttack)),
    Call(5584, 0, 0, ON_MONSTER(StartOmuHit)),
    Call(5600, 0, FX_TARGET, ON_BOTH(StartMonsterShotObject70000)),
    Call(5616, 0, FX_TARGET, ON_BOTH(StartMonsterShotObject70001)),
    Call(5680, 0, FX_TARGET, ColdEyeShot),
    Call(5696, 0, FX_TARGET, ON_BOTH(StartShotObject60601)),
    Call(5728, 'U', FX_TARGET, ON_MONSTER(StartPiercingSpin)),
    Call(5744, 0, FX_TARGET, ON_TARGET(StartChaosKaraMeteorRainOn)),
    Call(5920, 0, FX_TARGET, ON_BOTH(StartShotObject60710)),
    Call(6624, 0, FX_TARGET, ON_BOTH(StartShotObject60710)),
    Call(6144, 0, FX_TARGET, ON_BOTH(StartShotObject60720)),
    Call(6256, 0, FX_TARGET, [](smUNIT*, smUNIT* t) { StartFireMeteorFall(t, 0); }),
    Call(6272, 0, FX_TARGET, HellHoundHit),
    Call(6304, 0, FX_TARGET, ON_BOTH(StartShotObject29002)),
    Call(6336, 0, 0, ON_MONSTER(StartMorgonAttack)),
    Call(6576, 0, FX_TARGET, MonsterSnailShot),
    Call(6656, 0, FX_TARGET, ON_BOTH(StartBallModelShot)),
    Call(8208, 0, FX_TARGET, MorifShot),
    Call(8210, 0, FX_TARGET, ShelltomShot),
    Call(12336, 0, FX_TARGET, FireElementalShot),
    Call(8624, 'H', FX_TARGET, PumpkinHit),
    Call(8704, 'H', 0, ON_MONSTER(StartEvilPlantAttack)),
    Call(8720, 'P', FX_TARGET, [](smUNIT*, smUNIT* t) { StartIceMeteorFall(t, 0); }),
    Call(8736, 'H', FX_TARGET, ON_TARGET(StartIceHitAhead)),
    Call(8816, 'H', 0, [](smUNIT* m, smUNIT*) { StartHulkHit2(m, 1); }),
    Call(8832, 'H', 0, [](smUNIT* m, smUNIT*) { StartHulkHit2(m, 1); }),
    Call(9036, 'H', FX_TARGET, NajanShot),
    Call(9248, 0, 0, ON_MONSTER(StartBlueMountainHit)),
    Call(9264, 0, 0, MorgoniaHit),
    Call(9280, 0, FX_TARGET, RedEyeShot),
    // Rows of their own.
    Call(4128, 0, SHOT_NEEDS, ImpShot),
    Row(4272, 0, 0, Fx::EffectObject, 6144, 1000),
    Row(4576, 0, FX_TARGET, Fx::HitAhead, 12800, 4608, 29001, 4),
    Row(4656, 0, FX_TARGET | FX_SIGHT, Fx::Shot, 2560, 2048, MONSTER_TARGET_CHEST, 35100),
    Call(4800, 0, FX_TARGET, SuccubusShot),
    Row(4944, 0, FX_TARGET, Fx::ShotEx, 0, 0, MONSTER_TARGET_CHEST, 35633),
    Row(4976, 0, FX_TARGET, Fx::Shot, 2560, 7680, MONSTER_TARGET_CHEST, 35630),
    Call(5632, 0, FX_TARGET, BabelHit),
    Call(5760, 0, 0, DeathKnightHit),
    Call(6192, 0, FX_TARGET, KelvezuHit),
    Call(6352, 0, FX_TARGET, MonsetoShot),
    Row(8240, 0, FX_TARGET, Fx::Shot, 6400, 8192, MONSTER_TARGET_CHEST, 35100),
    Row(8544, 'G', FX_TARGET, Fx::Shot, 5120, 10240, MONSTER_TARGET_CHEST, 70001),
    Call(8768, 'P', FX_TARGET, SealCrasher),
    Call(8800, 0, 0, TullaHit),
    Row(8964, 'H', FX_TARGET, Fx::TargetObject, 7680, 0, 60752, 1),
    Row(9042, 'H', FX_TARGET, Fx::EffectObject, 2560, 100, 40),
    Call(20512, 0, FX_TARGET, CrystalShot),
    Call(20513, 0, FX_TARGET, CrystalShot),
    Call(20514, 0, FX_TARGET, CrystalShot),
};
const int MonsterPlainHitRowCount = sizeof MonsterPlainHitRows / sizeof MonsterPlainHitRows[0];

// Returns 1 in every case: when no row fits, when a need stops the row and when it ran. Callers
// cannot learn from it whether anything was shown.
int smUNIT::StartMonsterSkillCast() {
    if (const MonsterFxRow* row = FindMonsterFxRow(MonsterCastRows, MonsterCastRowCount, this))
        RunMonsterFxRow(*row, this);
    return 1;
}

// The hit count is read from the unit during the lookup, so this must be called while
// motionHitCount still holds the number of the hit being shown. The result is 1 whether or not a
// row ran.
int ShowMonsterPlainHit(smUNIT* unit) {
    if (const MonsterFxRow* row = FindMonsterFxRow(MonsterPlainHitRows, MonsterPlainHitRowCount, unit))
        RunMonsterFxRow(*row, unit);
    return 1;
}
