// The skill effects of the Priestess, the Magician, the Shaman and the Martial Artist.
#include "base/random_range.h"
#include "effects/master/class_skill_starters.h"
#include "effects/master/effect_starters.h"
#include "effects/master/shot_hit_starters.h"
#include "effects/master/skill_effect_records.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/particle_scripts.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/tier3_auras.h"
#include "effects/skill/tier3_shots.h"
#include "units/unit.h"

namespace {

constexpr int KIND_VIRTUAL_LIFE = 0x7040004;
constexpr uint32_t KIND_SPIRIT_ELEMENTAL = 0x8040003;
constexpr int KIND_THIRD_ANIMA = 0x8100004;
constexpr int DARK_BOLT = 0x50010001;
constexpr int DARK_WAVE = 0x50010002;
constexpr int NAJAN_HIT = 29015;
constexpr int JUDGEMENT = 0x50080002;
constexpr int RESURRECTION_DELAY = 65;
constexpr int RESURRECTION_SECONDS = 10;
constexpr int THROW_UP = 5000;
constexpr int SPARK_FROM = 100000;
constexpr int SPARK_TO = 5000;
constexpr int PRIMA_IGNIS_AHEAD = 7680;
constexpr int PRIMA_IGNIS_UP = 10000;

// The side a two-handed throw goes: left on the motion's first hit frame, right on the later ones.
int SideAngle(const smUNIT* unit) {
    return unit->motionHitCount == 1 ? unit->angleY - 512 : unit->angleY + 512;
}

// A throw of a random length of 512 to 1023 turned to the angle, as a velocity per step.
void ThrowVelocity(int angle, float velocity[3]) {
    smRotatePoint(0, 0, 512 + RandomRange(0, 32767) % 512, 0, angle & ANGLE_MASK, 0);
    velocity[0] = float(TransformResult.x) / 128.0f;
    velocity[1] = 0.0f;
    velocity[2] = float(TransformResult.z) / 128.0f;
}

} // namespace

int StartResurrectionShot(smUNIT* unit) {
    StartClassEffect<AssaSkill3ResurrectionShot>(unit, RESURRECTION_DELAY);
    return 1;
}

int StartResurrectionPart(smUNIT* unit) {
    StartClassEffect<AssaSkill3ResurrectionPart>(unit, RESURRECTION_SECONDS);
    return 1;
}

int StartVigorBall(smUNIT* unit, smUNIT* target) {
    if (!unit) return 0;
    float velocity[3];
    ThrowVelocity(SideAngle(unit), velocity);
    const smVEC3 from{unit->pX, unit->pY + THROW_UP, unit->pZ};
    StartClassEffect<AssaSkill3VigorBall>(&from, target, velocity, 0);
    return 1;
}

int StartVirtualLifeEffect(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    if (RenewCharEffect(unit, KIND_VIRTUAL_LIFE, seconds * STEPS_PER_SECOND + RENEW_MARGIN)) return 1;
    StartRidingFace(unit, "Pt3_VirtualLife20.ASE", 0);
    StartClassEffect<AssaSkillVirtualLifeMember>(unit, seconds);
    return 1;
}

int StartFallingSparkShot(smUNIT* const* targets, int count) {
    if (!targets || count < 1 || !targets[0]) return 0;
    const smUNIT* first = targets[0];
    const smVEC3 from{first->pX, first->pY + SPARK_FROM, first->pZ};
    const smVEC3 to{first->pX, first->pY + SPARK_TO, first->pZ};
    if (cASSAPARTSHOT* shot = StartClassEffect<cASSAPARTSHOT>(&from, &to, int(SHOT_CHAIN_SPARK)))
        shot->SetHitTargets(targets, count);
    return 1;
}

int StartDivineLightningHit(const smVEC3* point) {
    return StartSparkHitBurst(point, "DivineLightning");
}

int StartDivineLightningHit(int x, int y, int z) {
    const smVEC3 at{x, y, z};
    return StartDivineLightningHit(&at);
}

int StartSpiritElementalEffect(smUNIT* unit, int seconds) {
    if (!unit) return 0;
    ShortenCharEffect(unit, KIND_SPIRIT_ELEMENTAL, 0);
    if (IsEffectActive(unit, KIND_THIRD_ANIMA)) ShortenCharEffect(unit, KIND_THIRD_ANIMA, 0);
    // Mend: ending the first five older records whenever the first holds a Third Anima spirit
    // cut short whatever else lay there (another character's spirits, stun stars) and missed the
    // caster's spirits stored elsewhere: with two characters' spirits in the table, one casting
    // Spirit Elemental ended the other's spirits (and cleared his mark) and kept his own. The
    // caster's own Third Anima spirits end, whoever cast (the player or a party member), by kind
    // and owner.
    EndUnitSkillEffect(unit, uint32_t(KIND_THIRD_ANIMA));
    StartClassEffect<AssaSkill3SpiritElemental>(unit, seconds);
    return 1;
}

int StartPrimaIgnisShot(smUNIT* unit) {
    if (!unit) return 0;
    smRotatePoint(0, 0, PRIMA_IGNIS_AHEAD, 0, unit->angleY & ANGLE_MASK, 0);
    const smVEC3 ahead = TransformResult;
    const smVEC3 start{unit->pX + ahead.x, unit->pY + PRIMA_IGNIS_UP, unit->pZ + ahead.z};
    const float velocity[3] = {float(ahead.x) / 6.0f, 0.0f, float(ahead.z) / 6.0f};
    const float drift[3] = {0.0f, 0.0f, 0.0f};
    StartClassEffect<AssaSkill3BombShotExplision>(&start, velocity, drift, "Skill5MagicianPrimaIgnisShot");
    return 1;
}

int StartShamanDarkShot(smUNIT* unit, smUNIT* target, int code) {
    int angle = 0;
    const char* script = nullptr;
    const char* script2 = nullptr;
    if (!unit) return code;
    switch (code) {
    case DARK_BOLT:
        angle = unit->angleY;
        script = "DarkBolt";
        break;
    case DARK_WAVE:
        angle = SideAngle(unit);
        script = "DarkWave1";
        script2 = "DarkWave2";
        break;
    case NAJAN_HIT:
        angle = unit->angleY;
        script = "MonsterNajanHit";
        break;
    default:
        return code;
    }
    float velocity[3];
    ThrowVelocity(angle, velocity);
    const smVEC3 from{unit->pX, unit->pY + THROW_UP, unit->pZ};
    const int slot = FindFreeEffectSlot();
    auto* dark = new AssaSkillShamanDark();
    dark->Start(&from, target, velocity, 0, script, script2, code);
    StoreClassEffect(slot, dark);
    return slot;
}

int StartJudgementShot(const smVEC3* from, const smVEC3* to, int kind) {
    if (!from || !to) return 0;
    StartClassEffect<cASSAPARTSHOT>(from, to, kind);
    if (kind == JUDGEMENT) {
        StartScriptAt("JudgementStart", *from);
        StartScriptAt("JudgementHit", *to);
    }
    return 1;
}

int StartTigerCannonShot(const smVEC3* from, const smVEC3* to) {
    if (!from || !to) return 0;
    StartClassEffect<cASSAPARTSHOT>(from, to, int(SHOT_RAY3));
    StartScriptAt("Skill3_MartialArtist_TigerCannon_Hit", *to);
    return 1;
}
