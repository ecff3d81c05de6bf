// The small effects of monster blows: a script at, above or beside a unit, a bone script with a
// late hit, the hit and skill effect objects of a blow, and the stars over a stunned unit.
#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/master/hit_starters.h"
#include "effects/master/skill_effect_records.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_scripts.h"
#include "effects/starters/monster_pieces.h"
#include "effects/starters/monster_starters.h"
#include "units/unit.h"

namespace {

struct ScriptAtUnit {
    const char* script;
    int height;
    float delay;
};
constexpr ScriptAtUnit BonehoundSkill{"Bonehoundskill1", 3000, 0.0f};
constexpr ScriptAtUnit DarkMageHit{"LostMonsterDarkMageHit1", 3000, 0.0f};
constexpr ScriptAtUnit DarkMageDeath{"LostMonsterDarkMageDead", 3000, 0.0f};
constexpr ScriptAtUnit HellHoundAttack{"LostMonsterHellHoundAttack", 1000, 0.0f};
constexpr ScriptAtUnit MisticSpinelSkill{"IceMisticSpinelSkill1", 7500, 0.0f};
constexpr ScriptAtUnit IceKelvezuHit{"IceKelvezuHit", 7000, 0.0f};
constexpr ScriptAtUnit IceKelvezuNormal1{"IceKelvezuNormal1", 1000, 0.0f};
constexpr ScriptAtUnit IceKelvezuNormal2{"IceKelvezuNormal2", 1000, 0.0f};
constexpr ScriptAtUnit ChaosKaraSkill{"ChaosKaraSkill", 40000, 0.0f};
constexpr ScriptAtUnit ChaosKaraSkillUser{"ChaosKaraSkillUser", 40000, 0.1f};

int StartAtUnit(smUNIT* unit, const ScriptAtUnit& s) {
    if (!unit) return 0;
    const int emitter = StartScriptAt(s.script, Raised(UnitPosition(unit), s.height), s.delay);
    return emitter == -1 ? 1 : emitter;
}

// A point beside the unit: the offset turned a quarter turn off its heading (at heading 1024 the
// offset's x runs straight along the world's x).
smVEC3 BesideUnit(const smUNIT* unit, int x, int y, int z) {
    return UnitPointTurned(unit, x, y, z, 0, unit->angleY - 1024, 0);
}

int StartBeside(smUNIT* unit, const char* script, int x, int y) {
    if (!unit) return 0;
    const int emitter = StartScriptAt(script, BesideUnit(unit, x, y, 0));
    return emitter == -1 ? 1 : emitter;
}

// The Zelt scripts also face the unit's way once started.
// Mend: a blow whose monster is already gone arrives with no unit; reading its position through
// the null crashed. It shows nothing.
int StartZeltScript(smUNIT* unit, const char* script, int up) {
    if (!unit) return 0;
    const int emitter = StartScriptAt(script, Raised(BesideUnit(unit, 11520, 0, 0), up));
    if (emitter != -1) AttachParticleScript(emitter, 0, unit->angleY & ANGLE_MASK, 0);
    return emitter == -1 ? 1 : emitter;
}

int StartHitObject(smUNIT* unit, int code) {
    if (!unit) return 0;
    StartMonsterHitEffect(unit->pX, unit->pY, unit->pZ, code);
    return 1;
}

// The point ahead of a monster its blow lands on, in all three coordinates.
smVEC3 BlowPoint(const smUNIT* unit, int ahead, int up) {
    return Raised(UnitPointTurned(unit, 0, 0, ahead, unit->angleX, unit->angleY, 0), up);
}

} // namespace

int StartBonehoundSkill(smUNIT* unit) {
    return StartAtUnit(unit, BonehoundSkill);
}
int StartDarkMageHit(smUNIT* unit) {
    return StartAtUnit(unit, DarkMageHit);
}
int StartDarkMageDeath(smUNIT* unit) {
    return StartAtUnit(unit, DarkMageDeath);
}
int StartHellHoundAttack(smUNIT* unit) {
    return StartAtUnit(unit, HellHoundAttack);
}
int StartMisticSpinelSkill(smUNIT* unit) {
    return StartAtUnit(unit, MisticSpinelSkill);
}
int StartIceKelvezuHit(smUNIT* unit) {
    return StartAtUnit(unit, IceKelvezuHit);
}
int StartIceKelvezuNormal1(smUNIT* unit) {
    return StartAtUnit(unit, IceKelvezuNormal1);
}
int StartIceKelvezuNormal2(smUNIT* unit) {
    return StartAtUnit(unit, IceKelvezuNormal2);
}
int StartChaosKaraSkill(smUNIT* unit) {
    return StartAtUnit(unit, ChaosKaraSkill);
}
int StartChaosKaraSkillIfAny(smUNIT* unit) {
    if (unit) StartChaosKaraSkill(unit);
    return 1;
}
int StartChaosKaraSkillUser(smUNIT* unit) {
    return StartAtUnit(unit, ChaosKaraSkillUser);
}
int StartChaosKaraSkillUserOn(smUNIT* unit) {
    if (unit) StartChaosKaraSkillUser(unit);
    return 1;
}

// A monster's area skill reaches each player in its range with the Chaos Kara's mark.
int StartMonsterAreaEffect(smUNIT* unit) {
    return StartChaosKaraSkillUserOn(unit);
}

int StartDevilBirdNormal(smUNIT* unit) {
    return StartBeside(unit, "DevilBirdNormal", 1280, 7680);
}
int StartIceHitAhead(smUNIT* unit) {
    return StartBeside(unit, "IceHIt1", 1280, 7680);
}

int StartDevilBirdSkillHit(smUNIT* unit) {
    if (!unit) return 0;
    const smVEC3 at = BesideUnit(unit, 1280, 10240, 0);
    StartScriptAt("DevilBirdSkillHit", at);
    StartScriptAt("DevilBirdSkillHit", Raised(at, -6000), 0.15f);
    const int emitter = StartScriptAt("DevilBirdSkillHit", Raised(at, -1500), 0.3f);
    return emitter == -1 ? 1 : emitter;
}

int StartSpiderTrooperScript(smUNIT* unit) {
    return StartZeltScript(unit, "ZeltSpiderTrooper", 14000);
}
int StartStingRayScript(smUNIT* unit) {
    return StartZeltScript(unit, "ZeltStingRay", 8000);
}

int StartHulkHit2(smUNIT* unit, int type) {
    if (!unit) return 0;
    const smVEC3 at = BlowPoint(unit, 15360, 7680);
    if (type == 1) StartScriptAt("HulkHit2", at);
    if (type == 2) StartScriptAt("UndeadMinerHit", at, 0.6f);
    return 1;
}

int StartIceGoblinHit(smUNIT* unit) {
    if (!unit) return 0;
    StartBoneScript(unit, "Bip-hammer", "IceGoblin", 0, 130);
    StartScriptAt("IceGoblinHit1", BlowPoint(unit, 25600, 2560), 1.2f);
    return 1;
}

int StartHitEffect60680(smUNIT* unit) {
    return StartHitObject(unit, 60680);
}
int StartHitEffect60681(smUNIT* unit) {
    return StartHitObject(unit, 60681);
}
int StartEffectObject60741(smUNIT* unit) {
    if (!unit) return 0;
    StartSkillEffectObject(unit->pX, unit->pY, unit->pZ, 0, 0, 0, 60741, 10);
    return 1;
}
int StartEffectObject60740(smUNIT* unit) {
    if (!unit) return 0;
    StartSkillEffectObject(unit->pX, unit->pY + 7000, unit->pZ, 0, 0, 0, 60740, 0);
    return 1;
}

int StartStunStars90(smUNIT* unit) {
    if (!unit) return 0;
    StartStunStars(unit, 90);
    return 1;
}

int StartShellTomWeaponHit(int x, int y, int z) {
    const smVEC3 at{x, y, z};
    StartScriptAt("ShellTomWeaponHit", at);
    StartLightAt(Raised(at, 5632), 100, 0, 0, 0, 250, 3);
    return 1;
}
