// The monsters' skill-hit table: what a monster's skill shows at each of its hit frames, among
// them the monsters that fight as a character class.
#include "units/monster_effects.h"

#include "base/process_globals.h"
#include "base/random_range.h"
#include "clan/castle/siege_window.h"
#include "effects/master/effect_master.h"
#include "effects/master/aura_starters.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/file_effects.h"
#include "effects/master/hit_starters.h"
#include "effects/master/older_effect_starters.h"
#include "effects/master/runic_guardian_starters.h"
#include "effects/master/shot_starters.h"
#include "effects/master/skill_effects.h"
#include "effects/master/sky_particles.h"
#include "effects/master/weapon_starters.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/starters/monster_shots.h"
#include "effects/starters/monster_starters.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "gamedata/clan_code.h"
#include "gamedata/model_info.h"
#include "gamedata/unit_info.h"
#include "interface/char_status.h"
#include "messages/attack_messages.h"
#include "messages/skill_requests.h"
#include "sound/game_sound.h"
#include "units/combat.h"
#include "units/monster_effect_rows.h"
#include "units/unit.h"
#include "world/play_state.h"

#include <cstdlib>

namespace {

using namespace monster_rows;

// Shows what a monster's skill does at each hit frame, then applies the attack that goes with it.
// The entry point finds a row by code, motion letter, hit count and subtype, lets the shared
// runner test its needs and start its effects, and afterwards applies the pending attack and plays
// the motion sound, even when no row fits. Most starters here only gather points from the monster,
// its weapon or its target and pass them to an effect. A few also change the player's own
// character, and they first check that it is the unit concerned. Starters that read the target
// without a test rely on their rows asking for one.
char KeyOf(const smUNIT* m) {
    return m->motion ? m->motion->keyChar : 0;
}

// Unpacks two points for starters that take six separate coordinates, and drops their result.
void Shot(int (*starter)(int, int, int, int, int, int), const smVEC3& from, const smVEC3& to) {
    starter(from.x, from.y, from.z, to.x, to.y, to.z);
}

// The line runs between points 6144 above both units, not from the weapon, so no weapon point is
// needed.
void SparkStrike(smUNIT* m, smUNIT* t) {
    const smVEC3 from = UnitUp(m, 6144), to = UnitUp(t, 6144);
    StartTargetEffectObject(from.x, from.y, from.z, to.x, to.y, to.z, 0x1020004, 8);
    MonsterSound(m, 8241);
}

// Without a weapon point there is neither effect nor sound, since the coordinates are set only
// when the call succeeds. The strength goes only to the light; the rows and starters here pass 300
// or 400.
void WeaponStrike(smUNIT* m, int strength, int sound) {
    int x, y, z;
    if (!m->GetWeaponPosition(&x, &y, &z)) return;
    StartSkillEffectObject(x, y, z, 0, 0, 0, 0x2020001, 0);
    StartFadingLight(x, y, z, 100, 0, 0, 0, strength, 10);
    MonsterSound(m, sound);
}

void DestroyerHit(smUNIT* m, smUNIT*) {
    int x, y, z;
    if (!m->GetWeaponPosition(&x, &y, &z)) return;
    StartDestroyerHitEffect(x, y, z);
    // Hits 1 and 2 sound 12576, the third and later ones 8497.
    MonsterSound(m, m->motionHitCount >= 3 ? 8497 : 12576);
}

// Turns the monster to face its target before anything else, because the point 16384 ahead, where
// the light goes, is worked out from that heading. The turn stays after the effect.
void GlacialStrike(smUNIT* m, smUNIT* t) {
    m->angleY = smHeadingTo(m->pX, m->pZ, t->pX, t->pZ) & ANGLE_MASK;
    StartCelestialGlacialSpikeEffect(m);
    const smVEC3 at = MonsterAhead(m, 16384, 0);
    StartFadingLight(at.x, at.y, at.z, 0, 0, 100, 0, 700, 10);
    MonsterSound(m, 17937, 17938);
    // From here on only the player's own character is changed; other targets get the effects
    // alone.
    if (t != PlayerUnit) return;
    t->speedStatusSteps = 90;
    // The steps above are set afresh by each hit, but this is subtracted each time, so two hits
    // lower the counter by 320.
    t->glowCounter -= 160;
}

void DeadLay(smUNIT* m, smUNIT* t) {
    const smVEC3 from = MonsterAhead(m, 6144, 6144), to = UnitUp(t, 8192);
    StartDeadLayShot(&from, &to);
    MonsterSound(m, 10288);
}

// The effect appears at the target while its sound is heard at the monster.
void LightningOnTarget(smUNIT* m, smUNIT* t) {
    StartLightningStrikeEffect(t->pX, t->pY, t->pZ, 0);
    MonsterSound(m, 18241);
}

void PhoenixShot(smUNIT* m, smUNIT* t) {
    const smVEC3 from = MonsterAhead(m, 6144, 6144), to = UnitUp(t, MONSTER_TARGET_CHEST);
    StartPhoenixShotEffect(0, from.x, from.y, from.z, to.x, to.y, to.z);
    MonsterSound(m, 17200);
}

// The shot waits for the motion's second event; the start frame counts 80 ticks a frame here.
void TimedPhoenixShot(smUNIT* m, smUNIT* t) {
    // The start frame is scaled to ticks first. With a start frame of 10 the motion begins at 800,
    // so at frame 960 it has run 160 ticks: an event at 160 fires and one at 161 does not yet. A
    // hit that comes too early is dropped, not put off.
    if (!m->motion || m->frame - m->motion->startFrame * 80 < m->motion->eventFrame[1]) return;
    PhoenixShot(m, t);
}

void DisguisedKnight(smUNIT* m, smUNIT*) {
    int x, y, z;
    if (!m->GetWeaponPosition(&x, &y, &z)) {
        // Without a weapon point the strike is still heard, though nothing is drawn.
        PlaySoundByKey(m->pX, m->pY, m->pZ, 13);
        return;
    }
    smVEC3 at{x, y, z};
    // The first hit shows one effect and every later hit the other, both turned to the monster's
    // heading.
    if (m->motionHitCount == 1) {
        StartSkill3Hit4(&at, m->angleY & ANGLE_MASK);
        MonsterSound(m, 8193);
    } else {
        StartGrandCrossHit(&at, m->angleY & ANGLE_MASK);
        MonsterSound(m, 13376);
    }
}

// Starts at the weapon and not at a fixed distance ahead, so it shows nothing when the weapon
// point is unknown.
void ArcherTargetObject(smUNIT* m, smUNIT* t) {
    int x, y, z;
    if (!m->GetWeaponPosition(&x, &y, &z)) return;
    StartTargetEffectObject(x, y, z, t->pX, t->pY + MONSTER_TARGET_CHEST, t->pZ, 0x4010003, 0);
    MonsterSound(m, 4896);
}

void XRageShot(smUNIT* m, smUNIT* t) {
    Shot(StartXRageShotEffect, MonsterAhead(m, 6144, 6144), UnitUp(t, 10240));
    MonsterSound(m, m->motionHitCount == 1 ? 17729 : 17730);
}

// One javelin flies from the weapon to the main target, and each unit in the shared AttackTargets
// list gets a twist effect as well. That list is only read here, so it must be filled before the
// hit; with a count of 0 only the javelin shows.
void StormJavelin(smUNIT* m, smUNIT* t) {
    int x, y, z;
    if (!m->GetWeaponPosition(&x, &y, &z)) return;
    const smVEC3 from{x, y, z}, to = UnitUp(t, 7168);
    StartStormJavelin(&from, &to);
    // The count is capped at the array's size so that the loop cannot read past its end.
    const int n = AttackTargets.unitCount < ATTACK_TARGET_MAX ? AttackTargets.unitCount : ATTACK_TARGET_MAX;
    for (int i = 0; i < n; ++i)
        if (AttackTargets.units[i]) StartTwistJavelin2(AttackTargets.units[i], m, 0.5f);
    MonsterSound(m, 13632, 13633);
}

void MechanicianObject(smUNIT* m, smUNIT*) {
    int x, y, z;
    if (!m->GetWeaponPosition(&x, &y, &z)) return;
    StartSkillEffectObject(x, y, z, 0, m->angleY & ANGLE_MASK, 0, 0x1020001, 0);
    MonsterSound(m, 8192);
}

void PikemanHit(smUNIT* m, smUNIT*) {
    int x, y, z;
    if (!m->GetWeaponPosition(&x, &y, &z)) return;
    smVEC3 at{x, y, z};
    StartSkill3Hit3(&at);
    const int n = m->motionHitCount;
    // Hits 1, 2 and 3 sound 12864, 12865 and 12866. Other counts show the effect in silence.
    if (n >= 1 && n <= 3) MonsterSound(m, 12863 + n);
}

// The same effect as PikemanHit, without its sounds.
void SkillMasterThrust(smUNIT* m, smUNIT*) {
    int x, y, z;
    if (!m->GetWeaponPosition(&x, &y, &z)) return;
    smVEC3 at{x, y, z};
    StartSkill3Hit3(&at);
}

// Each hit of the motion has its own sound, with the third and fourth sharing one. A count of 0 or
// above 4 shows nothing.
void SkillMasterStrike(smUNIT* m, smUNIT*) {
    switch (m->motionHitCount) {
    case 1:
        WeaponStrike(m, 400, 12865);
        break;
    case 2:
        WeaponStrike(m, 400, 12576);
        break;
    case 3:
    case 4:
        WeaponStrike(m, 400, 16929);
        break;
    default:
        break;
    }
}

void MageShot(smUNIT* m, smUNIT* t) {
    const smVEC3 from = MonsterAhead(m, 6144, 6144), to = UnitUp(t, 5120);
    StartShotEffectObject(from.x, from.y, from.z, to.x, to.y, to.z, 29002);
    // A clock bit picks the sound and changes every 16 counts, so no random number is used up.
    MonsterSound(m, (GameClock & 0x10) ? 6209 : 6208);
}

void SealStrike(smUNIT* m, smUNIT* t) {
    MonsterSealStrike(m, t, 70004, 10, 16);
}

// The level picks one of four skills: up to 75 the seal strike, 76 to 79 two hit effects, 80 to 89
// the damage curse, and 90 and up a summoning effect that ignores the target. The tests are not in
// rising order, so the band from 80 to 89 is what remains after the other three have returned.
void SuccubusSkill(smUNIT* m, smUNIT* t) {
    const int level = m->smCharInfo.level;
    if (level <= 75) {
        MonsterSealStrike(m, t, 70003, 2, 6);
        return;
    }
    if (level >= 90) {
        StartIncuSummonSkillEffect(m);
        return;
    }
    if (level < 80) {
        // In this band a player as target gets no effect at all, not even the one at the monster.
        if (t->smCharInfo.kind == UNIT_KIND_PLAYER) return;
        StartMonsterHitEffect(m->pX, m->pY, m->pZ, 70004);
        StartMonsterHitEffect(t->pX, t->pY + t->height, t->pZ, 70007);
        return;
    }
    StartMonsterHitEffect(m->pX, m->pY, m->pZ, 70005);
    StartSerqbusState3Aura(t, 10);
    StartMonsterHitEffect(t->pX, t->pY + t->height, t->pZ, 70008);
    // The aura and hits above show on any target, but only the own character's bonus is changed.
    if (t != PlayerUnit) return;
    // The second bonus is used because the seal strike keeps its penalty in the first, so both can
    // run at once, each with its own end time.
    sSTAT_BONUS& second = CharStatusState.bonuses[1];
    // A curse already in place keeps its amount. One draw fills both fields, so a draw of 12
    // lowers the least and the greatest damage by 12 alike.
    if (second.damageMin == 0) {
        const int16_t lowered = static_cast<int16_t>(-RandomRange(10, 15));
        second.damageMin = second.damageMax = lowered;
    }
    // Renewed at every hit, also when the amount was left as it was.
    second.endTime = static_cast<int32_t>(GameClock + MONSTER_CURSE_MS);
}

// The red crystal tints the castle clan's own character standing near it.
void RedCrystal(smUNIT* m, smUNIT*) {
    StartFuryHit(m);
    smUNIT* own = PlayerUnit;
    // The crystal's own effect has already started; the tests from here on decide only about the
    // tint. A character without a clan is left out before its code is normalized and compared with
    // the castle owner's.
    if (!own || !own->smCharInfo.clanCode) return;
    if (NormalizeClanCode(own->smCharInfo.clanCode) != SiegeWindow::castle.ownerClan) return;
    // Both positions are cut to whole units of 256 before they are subtracted. A difference of 150
    // is still inside and 151 is not. Each axis is tested alone, so the area is a square, and
    // height does not count.
    if (std::abs(own->pX / 256 - m->pX / 256) > CRYSTAL_TINT_REACH) return;
    if (std::abs(own->pZ / 256 - m->pZ / 256) > CRYSTAL_TINT_REACH) return;
    // Set and not added, so a further hit starts the tint again at 20 steps instead of making it
    // longer.
    own->tintSteps = CRYSTAL_TINT_STEPS;
}

// A summoned one shows a hit on its target for 'J' and 'K' and returns; others show an effect on
// themselves that depends on the letter. The return keeps a summoned one out of the second pair.
void Tulla(smUNIT* m, smUNIT* t) {
    const char key = KeyOf(m);
    if (m->smCharInfo.unitSubtype == UNIT_SUBTYPE_SUMMONED) {
        if (key == 'J' || key == 'K') StartMonsterHitEffect(t->pX, t->pY + 3072, t->pZ, 35422);
        return;
    }
    if (key == 'J')
        StartIceValentoBrandish(m);
    else if (key == 'K')
        StartValentoJusticeEffect(m);
}

void ThornShot(smUNIT* m, smUNIT* t) {
    smVEC3 to{t->pX, t->pY, t->pZ};
    StartThornCrawlerShot(m, &to);
}
void HyperSkillShot(smUNIT* m, smUNIT* t) {
    // Aims at the target's position itself, with no height added.
    StartMonsterShotObject35630B(m, smVEC3{t->pX, t->pY, t->pZ});
}
void EvilPlant(smUNIT* m, smUNIT*) {
    // Level 59 still takes the first effect; 60 is the first to take the second.
    if (m->smCharInfo.level < 60)
        StartEvilMapleAttack(m);
    else
        StartEvilPlantAttack(m);
}
// The guardian's skill is its lightning from itself down to the target.
void RunicSkill(smUNIT* m, smUNIT* t) {
    StartRunicGuardianLightning(m, t);
}
// The target is hit for any letter, and 'I' adds a spread from the monster.
void Kelvezu(smUNIT* m, smUNIT* t) {
    StartIceKelvezuNormal2(t);
    if (KeyOf(m) == 'I') StartSadnessShotSpread(m);
}
void ShogothSkill(smUNIT* m, smUNIT* t) {
    StartSkillEffectObject(t->pX, t->pY, t->pZ, 0, 0, 0, 0x2100003, 0);
    MonsterSound(m, 8192);
}
void WatermelonShot(smUNIT* m, smUNIT* t) {
    const smVEC3 from{m->pX, m->pY, m->pZ}, to = UnitUp(t, 8192);
    StartIceShot(&from, &to);
}
// Aims 25600 straight ahead by the heading. The target that its row asks for decides only whether
// it runs, not where it goes.
void NazSenior(smUNIT* m, smUNIT*) {
    const smVEC3 to = MonsterAhead(m, 25600, 0);
    StartTargetEffectObject(m->pX, m->pY, m->pZ, to.x, to.y, to.z, 6800, 1);
}
// Shared by the rows of codes 9038 and 9039, and the code picks the script. It sets the repeat
// count to 1, which the cast row of 9038 had cleared to 0.
void AreaScript(smUNIT* m, smUNIT* t) {
    StartScriptOnChar(m->smCharInfo.monsterCode == 9038 ? "WLordSkill2" : "MonsterMidrandaSkill", t, 0);
    m->motionRepeatCount = 1;
}

// Short names that keep the table's rows on one line.
constexpr uint8_t T = FX_TARGET;
constexpr uint8_t TW = FX_TARGET | FX_WEAPON;

// The offset has only a height, so the shot starts 10240 (40 whole units) straight above the
// monster, whatever its heading.
constexpr MonsterFxRow Lifted(int code) {
    return Row(code, 0, T, Fx::ShotLifted, 0, 10240, 0, 35631);
}
// Starts 35840 (140 whole units) up and still aims at chest height, so the shot comes down steeply
// on a near target.
constexpr MonsterFxRow Tall(int code, char key, int kind) {
    return Row(code, key, T, Fx::ShotEx, 8192, 35840, MONSTER_TARGET_CHEST, kind);
}
// The needs are a parameter here because code 5760 adds FX_SUMMONED to the target.
constexpr MonsterFxRow FrontHit(int code, char key, uint8_t needs, int d, int h) {
    return Row(code, key, needs, Fx::HitAhead, d, h, 35422);
}

} // namespace

// The first fit wins here too, and some rows of one code are told apart by more than the letter.
// Code 8967 with 'J' has a script for hit 1 and another for hit 2, and a third hit shows nothing.
// A summoned 5760 takes the front hit for any letter, while one that is not summoned gets an
// effect only for 'N'.
const MonsterFxRow MonsterSkillHitRows[] = {
    // Skill effects ahead.
    Row(4352, 0, 0, Fx::SkillAhead, 15360, 0, 35411),
    Row(4960, 0, T, Fx::SkillAhead, 5120, 5120, 35626),
    Row(8752, 'J', T, Fx::SkillAhead, 25600, 5120, 35511),
    // Lifted shots.
    Lifted(4976),
    Lifted(6144),
    Lifted(6336),
    Row(6560, 0, T, Fx::ShotLifted, 7000, 7680, 12800, 35630),
    // Tall shots.
    Tall(4832, 0, 35639),
    Tall(9034, 'J', 29014),
    // Front hits.
    FrontHit(5760, 0, T | FX_SUMMONED, 17920, 10752),
    FrontHit(6368, 0, T, 17408, 5632),
    FrontHit(8624, 'J', T, 0, 3072),
    // Sized hits.
    Row(12304, 0, T, Fx::SizedHit, 50, 12800, 4608, 29001, 4),
    Row(12320, 0, T, Fx::SizedHit, 54, 13824, 12288, 35422),
    Row(12368, 0, T, Fx::SizedHit, 54, 13824, 12288, 35422),
    // Scripts on the target.
    Script(8960, 'J', "ItechnicianSkill"),
    Script(9025, 'J', "ItechnicianSkill"),
    Script(8961, 'J', "LtechnicianSkill"),
    Script(8962, 'J', "LengineerSkill"),
    Script(8963, 'J', "IsoldierSkill"),
    Script(9024, 'J', "IsoldierSkill"),
    Script(8965, 'J', "LguardianSkill"),
    Row(8964, 'J', T, Fx::TargetObject, 15360, 0, 60752, 10),
    Row(9026, 'J', T, Fx::TargetObject, 15360, 0, 60752, 10),
    Script(8966, 'J', "IeliteSkill"),
    Script(9027, 'J', "IeliteSkill"),
    Script(8967, 'J', "DraxosSkill1", 1),
    Script(8967, 'J', "DraxosSkill2", 2),
    Script(8968, 0, "LizardBigmamaSkill"),
    Script(8969, 0, "LizardCommanderSkill"),
    Script(8970, 0, "LizardDoctorSkill"),
    Script(8971, 0, "LizardElderSkill"),
    Script(8972, 0, "LizardPapaSkill"),
    Script(8973, 0, "LizardSoldierSkill"),
    Script(9028, 'J', "NihilSkill"),
    Script(9029, 'J', "AceroSkill"),
    Script(9030, 'J', "ChalybsSkill"),
    Script(9031, 'K', "GreedySkill"),
    Script(9033, 'J', "RGuardSkill"),
    Script(9035, 'J', "MonsterIgnisSkill"),
    Script(9036, 'J', "MonsterNajanSkill2", 2),
    Script(9037, 'J', "CriosSkill"),
    Call(9038, 'J', T, AreaScript),
    Call(9039, 'K', T, AreaScript),
    Script(9040, 'J', "DeySkill"),
    Script(9043, 'J', "ArhdyraSkill"),
    Script(9044, 'J', "ShathlaSkill"),
    Script(9045, 'J', "FaugnSkill"),
    Script(9046, 'J', "KoonSkill"),
    Script(9047, 'J', "YagdithaSkill"),
    // Starter rows.
    Call(4928, 0, T, ON_MONSTER(StartRatooAttack)),
    Call(4944, 0, T, [](smUNIT* m, smUNIT*) { StartMonsterHitEffect(m->pX, m->pY, m->pZ, 35635); }),
    Call(6320, 0, T, [](smUNIT* m, smUNIT*) { StartMonsterHitEffect(m->pX, m->pY, m->pZ, 35635); }),
    Call(4304, 0, T,
         [](smUNIT* m, smUNIT* t) {
             // At any other level the row still matches and counts as run, but throws nothing.
             if (m->smCharInfo.level == 50) MonsterSnailShot(m, t);
         }),
    Call(5072, 0, T, MonsterSnailShot),
    Call(5120, 0, 0, ON_MONSTER(StartCaveMummyAttack)),
    Call(6640, 0, 0, ON_MONSTER(StartCaveMummyAttack)),
    Call(5136, 0, 0, ON_MONSTER(StartStoneGolemHit)),
    Call(5152, 0, T, ThornShot),
    Call(5184, 0, 0, EvilPlant),
    Call(5232, 0, 0, ON_MONSTER(StartBoneBeamRain)),
    Call(5424, 0, T, HyperSkillShot),
    Call(5440, 0, 0, ON_MONSTER(StartBoxHandTrails)),
    Call(5456, 0, 0, ON_MONSTER(StartMorgonAttack)),
    Call(6544, 0, 0, ON_MONSTER(StartMorgonAttack)),
    Call(5472, 0, 0, ON_MONSTER(StartMountainSideHits)),
    Call(5504, 0, T, RunicSkill),
    Call(5520, 0, 0, ON_MONSTER(StartSadnessShot)),
    Call(5536, 0, 0, ON_MONSTER(StartIronBombPair)),
    Call(5632, 0, T, ON_MONSTER(StartRunicGuardianBossSkill)),
    Call(5648, 0, T, SealStrike),
    Call(5696, 0, T, ON_BOTH(StartShotObject60602)),
    Call(5712, 0, 0, ON_MONSTER(StartIceGolemHit)),
    Call(5728, 0, 0, ON_MONSTER(StartIceAncientQuake)),
    Call(5760, 'N', FX_NOT_SUMMONED, ON_MONSTER(StartIceValentoBrandish)),
    Call(5920, 0, 0, [](smUNIT* m, smUNIT*) { StartSkyBeamAroundMonster(m, 200); }),
    Call(6624, 0, 0, [](smUNIT* m, smUNIT*) { StartSkyBeamAroundMonster(m, 200); }),
    Call(5936, 0, 0, ON_MONSTER(StartSpiderTrooperScript)),
    Call(5952, 0, 0, ON_MONSTER(StartStingRayScript)),
    Call(6160, 0, T, ON_TARGET(StartDevilBirdSkillHit)),
    Call(6176, 0, T, ON_TARGET(StartDevilBirdNormal)),
    Call(6192, 0, T, Kelvezu),
    Call(6208, 0, 0, ON_MONSTER(StartPiercingDrop)),
    Call(6224, 0, 0, ON_MONSTER(StartEffectObject60741)),
    Call(6240, 0, T, ON_TARGET(StartEffectObject60740)),
    Call(6256, 0, T, [](smUNIT*, smUNIT* t) { StartFireMeteorFall(t, 1); }),
    Call(6272, 0, 0, ON_MONSTER(StartIronBombPair)),
    Call(6288, 0, T, ON_BOTH(StartArrowModelShot)),
    Call(6304, 0, T, [](smUNIT*, smUNIT* t) { StartFireMeteorFall(t, 0); }),
    Call(6352, 0, 0, ON_MONSTER(StartSadnessShotFan)),
    Row(8448, 'J', T, Fx::HulkHit, 16384, 8192),
    Call(8464, 'k', T, NazSenior),
    Call(8512, 'J', T, ON_MONSTER(StartIronBombPair)),
    Call(8528, 'J', T, ON_MONSTER(StartEvilPlantAttack)),
    Call(8544, 'J', T, [](smUNIT*, smUNIT* t) { StartFireMeteorFall(t, 0); }),
    Call(8704, 'J', T, ON_MONSTER(StartEvilMapleAttack)),
    Call(8720, 'I', T, [](smUNIT*, smUNIT* t) { StartIceMeteorFall(t, 1); }),
    Call(8736, 'J', T, ON_MONSTER(StartDevilBirdSkillEffect)),
    Call(8784, 'J', T, ON_MONSTER(StartTarantulikaHit)),
    Call(8816, 'J', 0, [](smUNIT* m, smUNIT*) { StartHulkHit2(m, 2); }),
    Call(8832, 'J', 0, [](smUNIT* m, smUNIT*) { StartHulkHit2(m, 2); }),
    Call(9042, 'J', T, ShogothSkill),
    Call(9248, 0, 0, ON_MONSTER(StartBlueMountainSideHits)),
    Call(9264, 0, 0, ON_MONSTER(StartMorgoniaSkill)),
    Call(20513, 0, 0, ON_MONSTER(StartFuryHitG)),
    Call(20514, 0, 0, ON_MONSTER(StartFuryHitB)),
    Call(20784, 0, T, WatermelonShot),
    // Rows of their own.
    Call(4800, 0, T, SuccubusSkill),
    Call(20512, 0, 0, RedCrystal),
    Call(8768, 'P', T, SealStrike),
    Call(8800, 0, T, Tulla),
    // Disguised characters.
    Call(6384, 'H', T, ON_MONSTER(StartPiercingThrust)),
    Call(6384, 'Z', T, DisguisedKnight),
    Call(6400, 'O', T, DeadLay),
    Call(6400, 'Q', T, ON_MONSTER(StartSadnessShotFan), 18210, 18209),
    Call(6400, 'Z', T, LightningOnTarget),
    Call(6416, 'O', T, ArcherTargetObject),
    Call(6416, 'Z', T, TimedPhoenixShot),
    Call(6432, 'Z', T, XRageShot),
    Call(6432, 'O', T, StormJavelin),
    Call(6448, 'G', T, ON_MONSTER(StartSkill3Hit1), 12576),
    Call(6448, 'Z', T, DestroyerHit),
    Call(6464, 'O', T, SparkStrike),
    Call(6464, 'Z', T, MechanicianObject),
    WithSound(Row(6480, 'G', TW, Fx::WeaponFlash, 200, 100, 400), 4401),
    Call(6480, 'Z', T, PikemanHit),
    Call(6496, 'H', T, ON_BOTH(StartVigorBall), 13840, 13841),
    Call(
        6496, 'O', T, [](smUNIT* m, smUNIT* t) { StartMultiSparkEffect(m, t, 5); }, 5936),
    Call(6496, 'Z', T, GlacialStrike),
    Call(8224, 'A', T, SparkStrike),
    Call(8224, 'B', T, [](smUNIT* m, smUNIT*) { WeaponStrike(m, 300, 12576); }),
    Call(8224, 'L', T, SkillMasterStrike),
    Call(8224, 'M', T, PhoenixShot),
    Call(8224, 'N', T, SkillMasterThrust),
    Call(8224, 'Y', T, DestroyerHit),
    Call(
        8240, 'E', T, [](smUNIT* m, smUNIT* t) { StartMultiSparkEffect(m, t, 5); }, 5936),
    Call(8240, 'G', T, LightningOnTarget),
    Call(8240, 'H', T, GlacialStrike),
    Call(8240, 'I', T, MageShot),
    Call(
        8240, 'R', T, [](smUNIT* m, smUNIT*) { StartEnergyShieldEffect(m, 5); }, 14096),
    Call(8240, 'U', T, DeadLay),
    Call(20736, 0, T, [](smUNIT* m, smUNIT*) { WeaponStrike(m, 300, 12576); }),
    Call(20752, 0, T, [](smUNIT* m, smUNIT*) { WeaponStrike(m, 300, 12576); }),
    Call(20768, 0, T, [](smUNIT* m, smUNIT*) { WeaponStrike(m, 300, 12576); }),
};
// Worked out beside the table, because the header's declaration carries no size.
const int MonsterSkillHitRowCount = sizeof MonsterSkillHitRows / sizeof MonsterSkillHitRows[0];

// The row runs before the pending attack is applied, so starters that read shared state, such as
// StormJavelin with its target list, see it as it was before that call. Keep this order when
// adding steps.
int MonsterSkillHit(smUNIT* unit) {
    if (const MonsterFxRow* row = FindMonsterFxRow(MonsterSkillHitRows, MonsterSkillHitRowCount, unit))
        RunMonsterFxRow(*row, unit);
    // Not tied to the row: a monster without one, or whose row was stopped by a need, still lands
    // its attack and plays its motion sound.
    unit->ApplyPendingAttack(0);
    PlayUnitMotionSound(unit);
    return 1;
}
