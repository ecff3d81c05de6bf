// The monsters' own effects: the auras their bones carry while they are in view, the trails and
// scripts of their attacks, their shots and the models their blows leave on the ground. The caller
// picks the starter by monster code; each keeps no state of its own.
#pragma once

#include "engine/engine_math.h"

#include <cstdint>

struct smUNIT;
class cASSAEFFECT;

// Kinds the lasting auras mark their pieces with, by which a second start is refused.
enum : int32_t {
    AURA_FURY_EYE = 1401,
    AURA_CLAN_MONSTER = 1402,
    AURA_PIGON_FIRE = 1403,
    AURA_CHAIN_GOLEM = 1405,
    AURA_RUNIC_GUARDIAN = 1406,
    AURA_CHAOS_KARA = 1408,
    AURA_ICE_VALENTO = 1409,
    AURA_ICE_KELVEZU_BOSS = 1412,
    AURA_DRAXOS = 1413,
    AURA_GREEDY = 1414,
    AURA_MIDRANDA = 1415,
    AURA_FAUGN = 1418,
    AURA_ARHDYRA = 1419,
    AURA_YAGDITHA = 1421,
    // The kept glow of a monster's hand and the aura kept over a monster, renewed on every draw.
    MONSTER_HAND_GLOW = 1422,
    AURA_RATOO = 1423,
};
// The timed auras a hit or a received state puts on a character.
enum : int32_t {
    STATE_AURA_ZELT_POSION = 60700,
    STATE_AURA_SERQBUS1 = 70009,
    STATE_AURA_SERQBUS2 = 70010,
    STATE_AURA_SERQBUS3 = 70011,
};

// --- Bone auras and bone attacks ---
int StartFuryEyeAura(smUNIT* unit);
int StartClanMonsterAura(smUNIT* unit);
void StartPigonFireAura(smUNIT* unit);
void StartChainGolemAura(smUNIT* unit);
void StartRunicGuardianBossAura(smUNIT* unit);
void StartRunicGuardianHandAura(smUNIT* unit);
int StartDoomGuardWeaponTrail(smUNIT* unit);
int StartDoomGuardAttack(smUNIT* unit);
int StartDoomGuardSkill(smUNIT* unit);
int StartHeavyGoblinAttack(smUNIT* unit);

// The effect a monster shows at a hand (or over itself) on every frame it is drawn, at a world
// point: one kept effect per monster, moved there and renewed, that dies out a moment after the
// draws stop. Codes without such an effect start nothing; 1 when one was started or renewed.
int StartMonsterHandEffect(int monsterCode, smUNIT* monster, int x, int y, int z);

// --- Body auras (while in view) and state auras (for some seconds) ---
void StartArhdyraBodyAura(smUNIT* unit);
void StartDraxosBodyAura(smUNIT* unit);
void StartFaugnBodyAura(smUNIT* unit);
void StartGreedyBodyAura(smUNIT* unit);
void StartYagdithaBodyAura(smUNIT* unit);
void StartChaosKaraStaffAura(smUNIT* unit);
void StartChaosKaraBodyAura(smUNIT* unit);
void StartIceValentoBodyAura(smUNIT* unit);
void StartMidrandaBodyAura(smUNIT* unit);
void StartIceKelvezuBossAura(smUNIT* unit);
int StartZeltPosionAura(smUNIT* unit, int seconds);
int StartSerqbusStateAura(smUNIT* unit, int seconds);
int StartSerqbusState2Aura(smUNIT* unit, int seconds);
int StartSerqbusState3Aura(smUNIT* unit, int seconds);

// --- Bone trails: the length in steps where asked (the callers pass 70, 90 or 200) ---
void StartAswBoneTrail(smUNIT* unit);
void StartWeaponBoneTrail(smUNIT* unit, int steps);
void StartFingerTrails(smUNIT* unit, int steps);
void StartTailTrails(smUNIT* unit, int steps);
void StartWingTrails(smUNIT* unit, int steps);
void StartGhoBoneTrail(smUNIT* unit, int steps);
// Type 0 the hand bones, 1 and 2 the wing bones; any other type shows nothing.
void StartDevilBirdTrail(smUNIT* unit, int type);
void StartDevilBirdTrails(smUNIT* unit);

// --- Attack bursts: models and scripts ahead of the monster, bombs, death scripts ---
int StartMorgonAttack(smUNIT* unit);
int StartMorgoniaSkill(smUNIT* unit);
int StartMorgoniaHit(const smVEC3& point);
int StartHulkHit1(const smVEC3& point);
int StartFuryHit(smUNIT* unit);
int StartFuryHitB(smUNIT* unit);
int StartFuryHitG(smUNIT* unit);
// At a point; the angles' y is the heading the models take.
int StartFuryHeadHitAt(const smVEC3& point, const smROT3& angles);
int StartEvilMapleAttack(smUNIT* unit);
int StartEvilPlantAttack(smUNIT* unit);
int StartNatureSplashAttack(smUNIT* unit);
int StartCaveMummyAttack(smUNIT* unit);
int StartStoneGolemAttack(smUNIT* unit);
int StartBlueMountainHit(smUNIT* unit);
int StartBlueMountainSideHits(smUNIT* unit);
int StartMountainHit(smUNIT* unit);
int StartMountainSideHits(smUNIT* unit);
int StartOmuHit(smUNIT* unit);
int StartTarantulikaHit(smUNIT* unit);
int StartDeadZoneDeath(smUNIT* unit);
int StartHyperDeath(smUNIT* unit);
int StartMonsterShotObject70000(smUNIT* unit, smUNIT* target);
int StartMonsterShotObject70001(smUNIT* unit, smUNIT* target);
int StartMonsterShotObject35630(smUNIT* unit, const smVEC3& point);
int StartMonsterShotObject35630B(smUNIT* unit, const smVEC3& point);
int StartIronBombPair(smUNIT* unit);
int StartIronBomb(smUNIT* unit);
int StartSadnessShot(smUNIT* unit);
// The follow-ups of a blade a piercing starter has just made: the script rides it along its
// owner's facing. Nothing without the effect.
int AttachPiercingScript(cASSAEFFECT* effect);
int AttachIceValentoPiercingScript(cASSAEFFECT* effect);

// --- Strikes: scripts at, above or beside a unit, and effect objects at it ---
int StartBonehoundSkill(smUNIT* unit);
int StartDarkMageHit(smUNIT* unit);
int StartDarkMageDeath(smUNIT* unit);
int StartHellHoundAttack(smUNIT* unit);
int StartMisticSpinelSkill(smUNIT* unit);
int StartIceKelvezuHit(smUNIT* unit);
int StartIceKelvezuNormal1(smUNIT* unit);
int StartIceKelvezuNormal2(smUNIT* unit);
int StartChaosKaraSkill(smUNIT* unit);
int StartChaosKaraSkillIfAny(smUNIT* unit);
int StartChaosKaraSkillUser(smUNIT* unit);
int StartChaosKaraSkillUserOn(smUNIT* unit);
int StartDevilBirdNormal(smUNIT* unit);
int StartDevilBirdSkillHit(smUNIT* unit);
int StartSpiderTrooperScript(smUNIT* unit);
int StartStingRayScript(smUNIT* unit);
int StartIceGoblinHit(smUNIT* unit);
int StartHitEffect60680(smUNIT* unit);
int StartHitEffect60681(smUNIT* unit);
// The Fighter skill event's hit 60750 is with the class skill starters.
int StartEffectObject60741(smUNIT* unit);
int StartEffectObject60740(smUNIT* unit);
int StartStunStars90(smUNIT* unit);

// --- Model effects of monster blows ---
int StartRatooAttack(smUNIT* unit);
int StartStoneGolemHit(smUNIT* unit);
int StartIceGolemHit(smUNIT* unit);
int StartIceValentoBrandish(smUNIT* unit);
int StartValentoBrandishModel(smUNIT* unit);
int StartIceKelvezuNormal3(smUNIT* unit);
int StartIceAncientQuake(smUNIT* unit);
int StartIceValentoPiercingIfAny(smUNIT* unit);
int StartIceValentoPiercingB(smUNIT* unit);
int StartPiercingSpin(smUNIT* unit);
int StartPiercingDrop(smUNIT* unit);
int StartValentoJusticeEffect(smUNIT* unit);
int StartValentoPowerUpIfAny(smUNIT* unit);
int StartChaosKaraNormalIfAny(smUNIT* unit);
int StartChaosKaraNormal(smUNIT* unit);
