// The starters that build a scripted model and place it at a character or a point, or carry it
// with a character.
#include <memory>
#include <string>

#include "effects/master/class_skill_starters.h"
#include "effects/objects/particle_scripts.h"
#include "effects/scripted/effect_script_builder.h"
#include "effects/scripted/effect_types.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "units/unit.h"

namespace {

constexpr int32_t CODE_ASSASSIN_EYE = 0x3080001;
// Both Force of Nature starters use this code, so either one extends the other's running effect.
constexpr int32_t CODE_FORCE_OF_NATURE = 0x4080004;
// Wings last as long as the item: a month.
constexpr float WING_SECONDS = 2592000.0f;
// World units, about 17.6 map units.
constexpr int WING_HEIGHT = 4500;
constexpr int GODS_BLESS_HEIGHT = 4500;

// The process's last berserker and bloody-berserker scripts, -1 when none runs.
int LastBerserkerScript = -1;
// One value for the whole process, not one per character: a start on one character can stop the
// script of another.
int LastBloodyBerserkerScript = -1;

// Adds the common script prefix to the bare file name; the result is null when the script cannot
// be built.
std::unique_ptr<EffectModel> Script(const char* name) {
    return BuildEffectModel((std::string(EffectScriptBuilder::PREFIX) + name).c_str());
}

// The character's position moved ahead along the heading (world units).
void Ahead(const smUNIT& c, int heading, int distance, int* x, int* z) {
    // Rotates a point lying straight ahead on z. The mask keeps the heading within one turn of
    // 4096 steps, so 4100 becomes 4.
    smRotatePoint(0, 0, distance, 0, heading & 4095, 0);
    *x = c.pX + TransformResult.x;
    *z = c.pZ + TransformResult.z;
}

// 1 when the model was built and placed, 0 when its script failed.
int PlaceAt(const char* script, int x, int y, int z, int angleX, int angleY, int angleZ) {
    // The model is built before the effect type is created, so a failed script leaves the manager
    // untouched. Callers use the 0 to leave out the light that goes with the model.
    std::unique_ptr<EffectModel> model = Script(script);
    if (!model) return 0;
    auto* t = new HoEffectType_Default();
    t->Init(std::move(model), x, y, z, angleX, angleY, angleZ);
    GetEffectTypeManager()->AddEffect(t);
    return 1;
}

// Returns 1 even without a character or a model, so the result does not tell whether anything was
// started.
int PlaceAtCharacter(smUNIT* c, const char* script, int rise = 0) {
    if (c) PlaceAt(script, c->pX, c->pY + rise, c->pZ, 0, c->angleY, 0);
    return 1;
}

int PlaceAhead(smUNIT* c, const char* script) {
    if (!c) return 1;
    int x, z;
    // 7680 world units are 30 map units.
    Ahead(*c, c->angleY, 7680, &x, &z);
    PlaceAt(script, x, c->pY + 10000, z, 0, c->angleY, 0);
    return 1;
}

// A new carried effect of the script, or null when there is no character or the script fails.
HoEffectType_Attach_Avater* Carried(smUNIT* c, const char* script, float seconds, int height) {
    if (!c) return nullptr;
    std::unique_ptr<EffectModel> model = Script(script);
    if (!model) return nullptr;
    // The caller owns the returned effect and must hand it to the manager; until then nothing
    // steps, draws or deletes it.
    auto* t = new HoEffectType_Attach_Avater();
    t->Init(c, std::move(model), seconds, height);
    return t;
}

// The timed family: a running effect of the code is extended instead.
int StartTimed(smUNIT* c, const char* script, float seconds, int height, int32_t code) {
    if (!c) return 1;
    // Looked up before the script is built, so extending costs no new model. The seconds are added
    // to the running effect: 30 on top of a 30 second effect makes 60 in all. The script and
    // height passed are then ignored.
    if (GetEffectTypeManager()->ExtendTimedEffect(code, c, seconds)) return 1;
    if (HoEffectType_Attach_Avater* t = Carried(c, script, seconds, height)) {
        // The next call finds the effect by this code and its owner, so it must be set for
        // extending to work.
        t->code = code;
        GetEffectTypeManager()->AddTimedEffect(t);
    }
    return 1;
}

// Sets no code and looks for no running effect, so a second call adds a second model beside the
// first.
int StartPlacedCarried(smUNIT* c, const char* script, float seconds, int height) {
    if (HoEffectType_Attach_Avater* t = Carried(c, script, seconds, height))
        GetEffectTypeManager()->AddEffect(t);
    return 1;
}

int StartBerserkerKind(smUNIT* c, float seconds, const char* script, const char* particles, int* stop,
                       int* keep) {
    // Done before the new model is built, so the other kind's script stops even when this start
    // then fails. If the other kind left script 7, it is stopped and its slot goes back to -1.
    if (*stop >= 0) {
        StopParticleScript(*stop);
        *stop = -1;
    }
    HoEffectType_Attach_Avater* t = Carried(c, script, seconds, 0);
    // A non-null effect also means the character is not null, so its position can be read below.
    if (!t) return 1;
    *keep = StartParticleScript(particles, c->pX, c->pY, c->pZ, 0.0f);
    // The effect carries the script with the character and stops it shortly before its own end.
    t->SetParticleScript(*keep);
    GetEffectTypeManager()->AddEffect(t);
    return 1;
}

} // namespace

int StartDevilBirdSkillEffect(smUNIT* c) {
    return PlaceAtCharacter(c, "DevilBirdSkill.Lua");
}
int StartIncuSummonSkillEffect(smUNIT* c) {
    return PlaceAhead(c, "Incu_summSkill.lua");
}
int StartCelestialGlacialSpikeEffect(smUNIT* c) {
    return PlaceAtCharacter(c, "SkillCelestialGlacialSpike.lua");
}
int StartHyperSonicEffect(smUNIT* c) {
    return PlaceAtCharacter(c, "Skill5_Mecanician_HyperSonic.lua");
}
int StartLancelotChargingStrikeEffect(smUNIT* c) {
    if (!c) return 1;
    // Ahead along the player's own heading, turned by the character's.
    const int heading = PlayerUnit ? PlayerUnit->angleY : c->angleY;
    int x, z;
    // Only the place depends on the player's heading; without a player the character's own is used
    // for both place and facing.
    Ahead(*c, heading, 7680, &x, &z);
    PlaceAt("SkillLancelotChargingStrike1.lua", x, c->pY + 5000, z, 0, c->angleY, 0);
    return 1;
}
int StartMetalionCompulsionEffect(smUNIT* c) {
    return PlaceAtCharacter(c, "SkillMetalionCompulsion1.lua");
}
int StartMetalionMetalGolemEffect(smUNIT* c) {
    return PlaceAhead(c, "SkillMetalionMetalGolem.lua");
}
int StartSwordOfJusticeEffect(smUNIT* c) {
    if (!c) return 1;
    // The light belongs to the model, so it is started only when the model was placed.
    if (PlaceAt("SkillSaintNightSwordOfustice.lua", c->pX, c->pY, c->pZ, 0, c->angleY, 0))
        StartFadingLight(c->pX, c->pY, c->pZ, 100, 100, 255, 255, 230, 2);
    return 1;
}
int StartHallOfValhallaEffect(smUNIT* c) {
    if (!c) return 1;
    // All angles are zero, so the model stands the same way whatever the character's heading.
    PlaceAt("SkillValhallaHallofVahalla.lua", c->pX, c->pY + 10000, c->pZ, 0, 0, 0);
    return 1;
}
int StartDestroyerHitEffect(int x, int y, int z) {
    // The model is raised by 1000 world units while the light stays at the given point.
    if (PlaceAt("SkillWarriorDestroyerHit.lua", x, y + 1000, z, 0, 0, 0))
        StartFadingLight(x, y, z, 255, 150, 50, 0, 100, 3);
    return 1;
}
int StartValentoJusticeModel(smUNIT* c) {
    return PlaceAtCharacter(c, "ValentoJustice.Lua");
}
int StartValentoPowerUpModel(smUNIT* c) {
    return PlaceAtCharacter(c, "ValentoPowerUp.Lua");
}

int StartFrostJavelinHitEffect(smUNIT* c, float seconds) {
    return StartPlacedCarried(c, "SkillValhallaFrostJavellin1.lua", seconds, 0);
}
int StartLancelotAssassinEyeEffect(smUNIT* c, float seconds) {
    // The check is needed here because the height is read before StartTimed can test for null. The
    // model sits 5120 world units (20 map units) above that height.
    return c ? StartTimed(c, "SkillLancelotAssassinEye.lua", seconds, c->height + 5120, CODE_ASSASSIN_EYE)
             : 1;
}
int StartForceOfNatureEffect(smUNIT* c, float seconds) {
    return StartTimed(c, "SkillSagittarionForceofNature.lua", seconds, 0, CODE_FORCE_OF_NATURE);
}
// While the first variant runs on the character, this only lengthens it and the second script is
// not shown.
int StartForceOfNature2Effect(smUNIT* c, float seconds) {
    return StartTimed(c, "SkillSagittarionForceofNature2.lua", seconds, 0, CODE_FORCE_OF_NATURE);
}
int StartGodsBlessEffect(smUNIT* c, float seconds) {
    if (!c) return 1;
    // The shield is started even when the blessing's model then fails to build.
    StartGodlyShieldEffect(c);
    return StartPlacedCarried(c, "SkillSaintNightGodsBless.lua", seconds, GODS_BLESS_HEIGHT);
}
// The two slots are passed crosswise: the bloody kind's script is stopped and the new one is kept
// in this kind's slot. StartBloodyBerserkerEffect passes them the other way round.
int StartBerserkerEffect(smUNIT* c, float seconds) {
    return StartBerserkerKind(c, seconds, "SkillWarriorBetserker.lua", "Skill4Betserker",
                              &LastBloodyBerserkerScript, &LastBerserkerScript);
}
int StartBloodyBerserkerEffect(smUNIT* c, float seconds) {
    return StartBerserkerKind(c, seconds, "Skill5_Fighter_BloodyBerserker.lua",
                              "Skill5_Fighter_BloodyBerserker", &LastBerserkerScript,
                              &LastBloodyBerserkerScript);
}

int SetCostumeWingEffect(smUNIT* c, int code) {
    if (!c) return 1;
    EffectTypeManager& m = *GetEffectTypeManager();
    // All three codes are removed first, so the character keeps at most one wing set through here.
    // Asking for the wing already worn replaces it with a new one, and if the new model fails to
    // build the old wing is still gone.
    for (int32_t wing : {EFFECT_WING_WHITE, EFFECT_WING_RED, EFFECT_WING_BLUE})
        m.RemoveEffect(wing, c);
    const char* script = code == EFFECT_WING_WHITE  ? "CostumeWingEffect.lua"
                         : code == EFFECT_WING_RED  ? "CostumeWingRedEffect.lua"
                         : code == EFFECT_WING_BLUE ? "CostumeWingBlueEffect.lua"
                                                    : nullptr;
    // Code 0 or any other unknown code ends here, with the wings removed and none added.
    if (!script) return 1;
    if (HoEffectType_Attach_Avater* t = Carried(c, script, WING_SECONDS, WING_HEIGHT)) {
        // The removal above finds the wing by this code. It must go through AddEffect, since
        // RemoveEffect searches that same list and not the timed one.
        t->code = code;
        m.AddEffect(t);
    }
    return 1;
}
