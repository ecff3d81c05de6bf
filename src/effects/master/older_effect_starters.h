// The starters of the older skill and monster effects, which fill skill-effect records
// (skill_effect_records.h), the per-kind steps that move those records and make them spawn more,
// and the image sets they show. The magic circle and square, and part of Soul Breaker, are live
// effects made from files instead.
//
// Starters of a whole skill effect on a character return 0 and make nothing without one; the
// others return 1. Every starter stops making records at the first it cannot get.
#pragma once

#include "engine/engine_math.h"

#include <cstdint>

struct smUNIT;
struct SkillEffectRecord;

// Kind codes with a step of their own.
enum : int32_t {
    RECORD_KIND_HIT_BEAM = 1001,
    RECORD_KIND_HIT_SPARK = 1003,
    RECORD_KIND_LIGHT_FLASH = 1004,
    RECORD_KIND_HOLY_BODY_SWIRL = 1010,
    RECORD_KIND_MONSTER_GLOW = 2000,
    RECORD_KIND_MONSTER_SPARK_TRAIL = 2002,
    RECORD_KIND_SPARK_TRAIL_DOT = 2003,
    RECORD_KIND_MONSTER_BOLT = 2004,
    RECORD_KIND_BOLT_PUFF = 2005,
    RECORD_KIND_BOLT_BURST = 2008,
    RECORD_KIND_BURST_TRAIL = 2009,
    RECORD_KIND_FARINA_SPARK = 10000,
    RECORD_KIND_AGONY_EMBER = 10005,
    RECORD_KIND_BIGGER_SPEAR_SPARK = 10007,
    RECORD_KIND_MULTI_SPARK_TRAIL = 10009,
    RECORD_KIND_SWORD_BLAST_SPARK = 10010,
    RECORD_KIND_HEALING_SPARK = 10014,
    RECORD_KIND_SHIELD_STRIKE_SPARK = 10015,
    RECORD_KIND_SILRAPHIM_SPARK = 10017,
    RECORD_KIND_VIS_TENUS_EMBER = 10019,
    RECORD_KIND_SWORD_BLAST = 0x5010001,
    RECORD_KIND_HOLY_BODY = 0x5010002,
    RECORD_KIND_SHIELD_STRIKE = 0x6010001,
    RECORD_KIND_BIGGER_SPEAR = 0x6010004,
    RECORD_KIND_HEALING = 0x7010001,
    RECORD_KIND_MULTI_SPARK = 0x7010003,
    RECORD_KIND_AGONY = 0x8010001,
    RECORD_KIND_ZENITH = 0x8010003,
    RECORD_KIND_SILRAPHIM = 0x8100001,
    RECORD_KIND_VIS_TENUS = 0x8100002,
};

// The image sets (ImageMaterials indexes), registered by LoadSkillEffectImages and
// LoadPublicEffectImages. The Shield Strike and Silraphim images share one array: two Shield
// Strike images, then the nine Silraphim images.
extern int32_t FarinaImages[9];
extern int32_t HolyBodyBurstImages[4];
extern int32_t MultiSparkImages[9];
extern int32_t AgonyImages[11];
extern int32_t HolyMindImages[5];
extern int32_t VigorSpearImages[7];
extern int32_t ZenithImages[5];
extern int32_t FireBoltImages[3];
extern int32_t BombImages[6];
extern int32_t HolyBodyImages[2];
extern int32_t SwordBlastImages[2];
extern int32_t ShieldStrikeImages[11];
extern int32_t* const SilraphimImages;
extern int32_t ThirdAnimaImages[5];
extern int32_t PublicLineImage;
extern int32_t PublicLightImages[5];
extern int32_t HitYellowImages[3];
extern int32_t MonParticleImages[12];

// The call counters of the starters that act on every nth call (process-long), and the Shield
// Strike glow's calls with the steps since they began.
extern int32_t MonsterSparkTrailCalls;
extern int32_t MonsterLightGlowCalls;
extern int32_t BurstTrailCalls;
extern int32_t ShieldGlowCalls;
extern int32_t ShieldGlowSteps;

// Whole skill effects on a character (see the file comment for the results).
int StartAgonyEffect(smUNIT* unit);
int StartSilraphimEffect(smUNIT* unit);
int StartVisTenusEffect(smUNIT* unit);
int StartHolyBodyEffect(smUNIT* unit);
int StartZenithEffect(smUNIT* unit, int seconds);
int StartMultiSparkEffect(smUNIT* caster, smUNIT* target, int count);
int StartSwordBlastEffect(smUNIT* caster, smUNIT* target);
int StartBiggerSpearEffect(smUNIT* caster, smUNIT* target);
int StartSoulBreakerEffect(smUNIT* unit);
// (StartHealingEffect and StartThirdAnimaEffect: skill_effects.h; StartSkillHitBurst:
// shot_hit_starters.h; StartMagicCircle: effect_master.h.)
int StartMagicSquare(int x, int y, int z, int type);
int StartMonsterBolt(smUNIT* monster, smUNIT* target);
int StartMonsterSparkTrail(const smVEC3* point);
int StartMonsterLightGlow(const smVEC3* point);
int StartFarinaSparks(const smVEC3* point);
int StartShieldStrikeGlow(const smVEC3* point);

// The pieces the starters and kind steps make.
int StartHitBeams(const smVEC3* point, int image, int lengthFactor, int count);
int StartHitSparks(const smVEC3* point, int image, int size, int count);
int StartLightFlash(const smVEC3* point, int sizeFactor);
int StartHolyBodySwirl(const smVEC3* point, int image);
int StartHealingSparks(const smVEC3* point, int image, int count, int sizeRange, int baseLife, int fall);
int StartBoltPuffs(const smVEC3* point);
int StartBoltBurst(const smVEC3* point);
int StartBurstTrail(const smVEC3* point);
int StartSparkTrailDot(const smVEC3* point);
int StartAgonyEmber(const smVEC3* point);
int StartVisTenusEmber(const smVEC3* point);
int StartMultiSparkTrail(const smVEC3* point);
int StartShieldStrikeSpark(const smVEC3* point);
int StartSilraphimSparks(const smVEC3* point);
int StartSwordBlastSparks(const smVEC3* point);
int StartBiggerSpearSparks(const smVEC3* point);

// 1 once a record flying at its target has gone past it in both x and z.
int HasPassedTarget(SkillEffectRecord* record);
// The per-kind steps, skill kinds first, run for every live record each step.
int StepSkillEffectKinds(SkillEffectRecord* record);
int StepPublicEffectKinds(SkillEffectRecord* record);
// The Shield Strike glow's timer, once a step.
int StepShieldGlowTimer();
