// The starters that set their effect types up in code: fields, summons, shots and beams; and
// those that start particle scripts or sky strikes only, and those that start older live effects.
#include <cstring>
#include <memory>
#include <string>

#include "effects/master/effect_starters.h"
#include "effects/master/file_effects.h"
#include "effects/master/hit_starters.h"
#include "effects/master/live_effects.h"
#include "effects/master/sky_particles.h"
#include "effects/objects/particle_scripts.h"
#include "effects/scripted/effect_script_builder.h"
#include "effects/scripted/effect_types.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/skill/part_shots.h"
#include "effects/skill/tier5_effects.h"
#include "effects/skill/trails.h"
#include "effects/starters/monster_starters.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "units/unit.h"

namespace {

constexpr int32_t CODE_REGENERATION_FIELD = 0x7080002;
constexpr int32_t LIGHTNING_DEITY_KIND = 0x50100002;
constexpr int32_t SKILL_SHOT_KIND = 0x6100004;
constexpr int32_t POWER_ENHANCE_KIND = 0x1100004;
// World units, 256 to a map unit: 7680 is 30 map units.
constexpr int FRONT_HIT_AHEAD = 7680;
constexpr int FRONT_HIT_RISE = 5000;
// The power dash's two models each step 1024 to the character's left and face its way; the tornado
// rises and turns.
constexpr int POWER_DASH_STEP_ASIDE = 1024;
constexpr int TORNADO_MOTION = 0xFF0; // velocity and spin
constexpr int TORNADO_RISE = 200;
constexpr int TORNADO_TURN = -200;
constexpr const char* SHOT_TRAIL = "Effect\\NewEffect\\Res\\TextureHit\\Shield1.tga";

std::unique_ptr<EffectModel> ShotModel(const char* name) {
    return BuildEffectModel((std::string(EffectScriptBuilder::PREFIX) + name).c_str());
}

// A shot with a trail; a script that fails leaves its model missing, the shot still flies.
int StartShot(const int* from, const int* to, const char* flight, const char* hit, int32_t code) {
    // The description is filled completely before Init reads it. The code is set on the effect
    // itself, ahead of Init and of handing the effect to the manager.
    ShotEffectDesc d;
    for (int i = 0; i < 3; ++i) {
        d.from[i] = from[i];
        d.to[i] = to[i];
    }
    d.flight = ShotModel(flight);
    d.hit = ShotModel(hit);
    d.trailTexture = SHOT_TRAIL;
    auto* t = new HoEffectType_Avater_Shot_Default();
    t->code = code;
    t->Init(d);
    GetEffectTypeManager()->AddEffect(t);
    return 1;
}

// What tells one kind of beam from another; StartBeams sets the rest alike. Row k of the fades is
// the colour event at times[k], so both looks end on a row whose last value is 0.
struct BeamLook {
    const char* texture;
    int frames;
    const char* script;
    float fades[4][4];
};
constexpr BeamLook ChainLightning = {
    "Effect\\NewEffect\\Res\\TextureHit\\B_e20.bmp",
    3,
    "Skill4CelestialChainLightingLight",
    {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {150, 255, 150, 0}}};
constexpr BeamLook Impulsion = {
    "Effect\\NewEffect\\Res\\TextureHit\\spark01_0.bmp",
    4,
    "Skill4ImpulsionLight",
    {{150, 255, 150, 150}, {150, 255, 150, 255}, {150, 255, 150, 255}, {150, 255, 150, 0}}};

// The numbered files of an animated texture: the stem with 1..frames and the file's own kind.
void NumberedFiles(const char* file, int frames, std::vector<std::string>* out) {
    // The number goes between the stem and the ending: "spark01_0.bmp" with 4 frames gives
    // "spark01_01.bmp" to "spark01_04.bmp".
    const char* dot = std::strrchr(file, '.');
    const std::string stem(file, dot ? size_t(dot - file) : std::strlen(file));
    // Only these two spellings count as a bitmap. Another ending, or a name without a dot, gives
    // ".tga" files.
    const bool bmp = dot && (std::strcmp(dot, ".bmp") == 0 || std::strcmp(dot, ".BMP") == 0);
    for (int i = 1; i <= frames; ++i)
        out->push_back(stem + std::to_string(i) + (bmp ? ".bmp" : ".tga"));
}

int StartBeams(smUNIT* const* list, int count, const BeamLook& look) {
    // A chain needs two characters to have a beam. The result is 1 here too, so it does not tell
    // the caller whether a beam was started.
    if (!list || count < 2) return 1;
    static const float times[4] = {0.0f, 0.4f, 0.6f, 1.0f};
    // Neighbours in the list are joined, so n characters give up to n - 1 beams. A null entry
    // costs both beams that touch it: with four entries and the second null, only the third and
    // fourth are joined.
    for (int i = 0; i + 1 < count; ++i) {
        smUNIT* a = list[i];
        smUNIT* b = list[i + 1];
        if (!a || !b) continue;
        // Each beam starts its own script at both ends, so a character in the middle of the chain
        // gets two. Both results go to Init with the characters.
        const int sa = StartParticleScript(look.script, a->pX, a->pY, a->pZ, 0.0f);
        const int sb = StartParticleScript(look.script, b->pX, b->pY, b->pZ, 0.0f);
        auto* t = new HoEffectType_Attach_AvaterToAvater();
        t->Init(a, b, sa, sb);
        // A reference into the effect, not a copy: everything set through it below belongs to the
        // beam that the manager receives.
        HoEffectBillboardAxialController& e = t->beam;
        NumberedFiles(look.texture, look.frames, &e.model.animation.files);
        e.model.animation.frameCount = look.frames;
        e.model.animation.frameDelay = 0.005f;
        e.loopCount = 1;
        e.model.cycleLength = 1.0f;
        const float colour[4] = {150, 255, 200, 255};
        for (int k = 0; k < 4; ++k)
            e.model.colour[k] = colour[k];
        e.model.size[0] = 15.0f;
        e.model.size[1] = 25.0f;
        const int pa[3] = {a->pX, a->pY, a->pZ}, pb[3] = {b->pX, b->pY, b->pZ};
        for (int k = 0; k < 3; ++k) {
            // Characters stand in world units and the beam model takes map units: a pX of 2560
            // becomes 10.0.
            e.model.axisStart[k] = float(pa[k]) / 256.0f;
            e.model.axisEnd[k] = float(pb[k]) / 256.0f;
        }
        for (int k = 0; k < 4; ++k) {
            auto ev = std::make_unique<HoEffectEventColor>();
            ev->time = times[k];
            ev->fade = 1;
            for (int c = 0; c < 4; ++c)
                ev->low[c] = ev->high[c] = look.fades[k][c];
            // The controller takes ownership of the event; ev is empty after this.
            e.AddEvent(std::move(ev));
        }
        // The files, sizes, ends and events must all be in place before this first run with no
        // time passed, and the manager gets the effect last.
        e.Main(0.0f);
        PrepareEffectEvents(e.events);
        GetEffectTypeManager()->AddEffect(t);
    }
    return 1;
}

// Passes the position as plain numbers, so the script starts where the character stands now and is
// not told whom it belongs to. The rise is in world units, upward. A null character starts nothing
// and still gives 1.
int ScriptAt(smUNIT* c, const char* script, int rise = 0) {
    if (c) StartParticleScript(script, c->pX, c->pY + rise, c->pZ, 0.0f);
    return 1;
}

} // namespace

int StartRegenerationFieldEffect(smUNIT* c, float seconds) {
    if (!c) return 1;
    EffectTypeManager& m = *GetEffectTypeManager();
    // A field already on the character is extended, by one second more than asked, instead of a
    // second one being laid over it.
    if (m.ExtendTimedEffect(CODE_REGENERATION_FIELD, c, seconds + 1.0f)) return 1;
    auto* t = new HoEffectType_RegenerationField();
    t->Init(c);
    // The same code the extension above asks for; with another one a later start would not find
    // this field.
    t->code = CODE_REGENERATION_FIELD;
    m.AddTimedEffect(t);
    return 1;
}

int StartMusPelEffect(smUNIT* c, float seconds, float attackInterval, int kind) {
    if (!c) return 1;
    auto* t = new HoEffectType_MusPel();
    t->Init(c, seconds, attackInterval, kind);
    GetEffectTypeManager()->AddSummon(t);
    return 1;
}

int StartFireShotEffect(int fromX, int fromY, int fromZ, int toX, int toY, int toZ) {
    const int from[3] = {fromX, fromY, fromZ}, to[3] = {toX, toY, toZ};
    auto* t = new HoEffectType_FireShot();
    t->Init(from, to);
    GetEffectTypeManager()->AddEffect(t);
    return 1;
}

// The first argument is ignored.
int StartPhoenixShotEffect(int, int fromX, int fromY, int fromZ, int toX, int toY, int toZ) {
    const int from[3] = {fromX, fromY, fromZ}, to[3] = {toX, toY, toZ};
    auto* t = new HoEffectType_PhoneixShot();
    t->Init(from, to);
    GetEffectTypeManager()->AddEffect(t);
    return 1;
}

int StartFrostJavelinEffect(int x1, int y1, int z1, int x2, int y2, int z2) {
    const int from[3] = {x1, y1, z1}, to[3] = {x2, y2, z2};
    return StartShot(from, to, "SkillFrostJavelin.lua", "SkillValhallaFrostJavellin1.lua", -1);
}

int StartXRageEffect(int fromX, int fromY, int fromZ, int toX, int toY, int toZ) {
    // Starts 20000 world units (about 78 map units) above the given point, so the shot comes down
    // on its target. StartXRageShotEffect uses the same two scripts from the point itself.
    const int from[3] = {fromX, fromY + 20000, fromZ}, to[3] = {toX, toY, toZ};
    return StartShot(from, to, "SkillValhallaXRage.lua", "SkillValhallaHit1.lua", EFFECT_SHOT_BONE_SMASH);
}

int StartXRageShotEffect(int fromX, int fromY, int fromZ, int toX, int toY, int toZ) {
    const int from[3] = {fromX, fromY, fromZ}, to[3] = {toX, toY, toZ};
    return StartShot(from, to, "SkillValhallaXRage.lua", "SkillValhallaHit1.lua", -1);
}

int StartCelestialChainLightningEffect(smUNIT* const* list, int count) {
    return StartBeams(list, count, ChainLightning);
}

int StartImpulsionLightEffect(smUNIT* const* list, int count) {
    return StartBeams(list, count, Impulsion);
}

int StartTalariaStartEffect(smUNIT* c) {
    return ScriptAt(c, "Skill5_Atalanta_Talaria_StartEffect");
}
int StartSummonArcudaEffect(smUNIT* c) {
    return ScriptAt(c, "Skill5_Atalanta_SummonArcuda_Effect");
}
int StartGalaxyCoupEffect(smUNIT* c) {
    return ScriptAt(c, "Skill5_Atalanta_Galaxy_CoupEffect", 3000);
}
int StartBlessingKrishnaEffect(smUNIT* c) {
    return ScriptAt(c, "S5_Pr_BlessingKrishna_Effect");
}
int StartFighterDownHitEffect(smUNIT* c) {
    int x, y, z;
    // Without a weapon position there is no place for the hit, so neither the script nor the light
    // starts.
    if (!c || !c->GetWeaponPosition(&x, &y, &z)) return 1;
    StartParticleScript("Skill5_Fighter_DownHit", x, y, z, 0.0f);
    // The light takes x and z from the weapon but its height from the character.
    StartFadingLight(x, c->pY, z, 255, 100, 50, 0, 190, 3);
    return 1;
}

int StartRollingSmashDownEffect(int x, int y, int z) {
    StartParticleScript("Skill5_Meca_RollingSmash_Down", x, y, z, 0.0f);
    return 1;
}
int StartRollingSmashHitEffect(int x, int y, int z) {
    StartParticleScript("Skill5_Meca_RollingSmash_Hit", x, y, z, 0.0f);
    return 1;
}

int StartPowerDashEffect(smUNIT* c) {
    if (!c) return 1;
    cASSAEFFECT* last = nullptr;
    for (int i = 0; i < 2; ++i) {
        cASSAEFFECT* e = MakeFileEffect(0, "PowerDash.ASE", c, nullptr, 0);
        // One model failing to load does not stop the other.
        if (!e) continue;
        e->AniCount = 20;
        e->AniDelay = 2;
        e->ScatterVec.x = POWER_DASH_STEP_ASIDE;
        // A direction for ScatterEffect only: a quarter turn (1024 of 4096) from the character's
        // heading. The facing replaces it below, so the two assignments must stay on either side
        // of the scatter.
        e->Angle.y = (c->angleY - 1024) & ANGLE_MASK;
        ScatterEffect(e);
        e->Angle.y = -c->angleY & ANGLE_MASK;
        // Called after the scatter, so that the burst starts at the model's moved position.
        StartSplashBurst(&e->Pos, 0, 0);
        last = e;
    }
    // One light serves both models, at the last one that was made; with none made there is no
    // light.
    if (last) StartFadingLight(last->Pos.x, last->Pos.y, last->Pos.z, 255, 120, 0, 255, 200, 1);
    return 1;
}

int StartTornadoEffect(int x, int y, int z) {
    const smVEC3 at{x, y, z};
    cASSAEFFECT* e = MakeFileEffect(0, "Tornado.ASE", nullptr, &at, 0);
    if (!e) return 1;
    e->AniCount = 20;
    e->AniDelay = 3;
    e->MoveCode = TORNADO_MOTION;
    e->Velocity.y = TORNADO_RISE;
    e->SpinSpeed.y = TORNADO_TURN;
    return 1;
}

int StartLightningStrikeEffect(int x, int y, int z, int kind) {
    if (kind == 0) {
        // Each strike begins 130000 above its landing point and 50000 further along z, so the four
        // paths are parallel. They land 10000 to each side of the centre, at delays of 0, 30, 60
        // and 90.
        const struct {
            smVEC3 from, to;
            int delay;
        } strikes[4] = {
            {{x, y + 130000, z + 60000}, {x, y, z + 10000}, 0},
            {{x, y + 130000, z + 40000}, {x, y, z - 10000}, 30},
            {{x + 10000, y + 130000, z + 50000}, {x + 10000, y, z}, 60},
            {{x - 10000, y + 130000, z + 50000}, {x - 10000, y, z}, 90},
        };
        for (const auto& s : strikes)
            StartSkyParticle(s.from, s.to, s.delay, 0);
    } else if (kind == LIGHTNING_DEITY_KIND) {
        // This kind gets a single strike on the centre and passes its kind on. Kinds other than
        // this and 0 start nothing.
        StartSkyParticle({x, y + 130000, z + 50000}, {x, y, z}, 0, kind);
    }
    return 1;
}

int StartSkillShotEffect(smUNIT* from, smUNIT* to) {
    if (!from || !to) return 1;
    const smVEC3 a{from->pX, from->pY, from->pZ}, b{to->pX, to->pY, to->pZ};
    return StartSnippyFearShot(&a, &b);
}

int StartSnippyFearShot(const smVEC3* from, const smVEC3* to) {
    if (!from || !to) return 1;
    // The slot is looked for before the object is created, so a full table leaves nothing to
    // delete. The result is 1 all the same.
    const int slot = FindFreeEffectSlot();
    if (slot < 0) return 1;
    auto* e = new cASSAPARTSHOT();
    e->Start(from, to, SKILL_SHOT_KIND);
    StoreClassEffect(slot, e);
    return 1;
}

int StartWeaponBlurEffect(smUNIT* c, float seconds) {
    if (!c) return 1;
    const int slot = FindFreeEffectSlot();
    if (slot < 0) return 1;
    auto* e = new AssaSkillWeaponMotionBlur();
    // Seconds become steps at 70 a second, with the fraction cut: 1.5 seconds are 105 steps.
    e->Start(c, int(seconds * 70.0f));
    StoreClassEffect(slot, e);
    return 1;
}

int StartWeaponBlurEffect2(smUNIT* c, float seconds) {
    return StartWeaponBlurEffect(c, seconds);
}

int StartPowerEnhanceEffect(smUNIT* unit, int seconds) {
    if (!unit) return 1;
    // A running effect of this kind is renewed rather than doubled. The renewal takes steps, while
    // the new effect below takes the seconds.
    if (RenewCharEffect(unit, POWER_ENHANCE_KIND, seconds * 70)) return 1;
    StartClassEffect<AssaSkill5PowerEnhance>(unit, seconds);
    return 1;
}

int StartPowerEnhanceStartEffect(smUNIT* unit, int seconds) {
    if (!unit) return 1;
    // The start script below plays each time, even when this call only renews a running effect.
    StartPowerEnhanceEffect(unit, seconds);
    return ScriptAt(unit, "Skill5_Meca_PowerEnhance_Start");
}

int StartFrontHitEffect(smUNIT* c) {
    if (!c) return 1;
    // Ahead along the player's own heading: the hit lands where the player faces.
    const int heading = PlayerUnit ? PlayerUnit->angleY : c->angleY;
    // The result comes back in the global TransformResult, so it has to be read before anything
    // else rotates a point. The mask brings the heading into 0..4095.
    smRotatePoint(0, 0, FRONT_HIT_AHEAD, 0, heading & 4095, 0);
    // Only x and z come from the rotation; the height is the character's plus a fixed rise.
    smVEC3 at{c->pX + TransformResult.x, c->pY + FRONT_HIT_RISE, c->pZ + TransformResult.z};
    StartSkill3Hit3(&at);
    return 1;
}

int StartMonsterPigonFireEffect(smUNIT* monster) {
    if (monster) StartPigonFireAura(monster);
    return 1;
}
