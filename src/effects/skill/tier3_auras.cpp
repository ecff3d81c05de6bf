/*
 * Keeps particle scripts and animated models on a character while a skill lasts, and plays one
 * flame that stays where it was cast. Start sets the owner, the scripts and Life in steps; each
 * Main then advances the effect by a step, and Draw uses the position, frame and fade Main left
 * behind. The aura classes share StartAura, and those that use Ending stop running their end test
 * once it is set. A script handle of -1 means no script, and the helpers skip it. Rotation and
 * aiming calls leave their result in the shared TransformResult, which must be read before the
 * next such call.
 */
#include "effects/skill/tier3_auras.h"

#include "effects/master/effect_master.h"
#include "effects/master/effect_resources.h"
#include "effects/objects/particle_scripts.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "engine/model.h"
#include "messages/skill_requests.h"
#include "messages/unit_finders.h"
#include "skills/running_skills.h"
#include "units/unit.h"

#include <initializer_list>

namespace {

constexpr int AURA_TAIL = SKILL_EFFECT_TAIL;
constexpr int AURA_EXCLUSIVE_FROM = 71;
constexpr int AURA_LIGHT_STEP = 40;
// Start height of the scripts that the first Main brings down to the feet or the hand.
constexpr int AURA_START_RAISE = 10000;
constexpr uint32_t ITEM_GROUP_AXE = 0x01010000;
constexpr int MODEL_BLEND = 4;
// The skill-state bit set while Spark Shield or Divine Inhalation runs.
constexpr int32_t SKILL_STATE_SHIELD = 0x10;

// Life in steps at 70 to the second, plus the tail in which the effect dies out: 10 seconds with a
// tail of 150 give 850.
int AuraLife(int seconds, int tail) {
    return seconds * 70 + tail;
}

// Reads the unit without a null test, so callers check the owner first.
smVEC3 Raised(const smUNIT* unit, int raise) {
    return {unit->pX, unit->pY + raise, unit->pZ};
}

bool Drawn(const smUNIT* unit) {
    return unit && unit->drawnCount != 0;
}

// The left hand's point; an owner that had no body model at the start keeps the script at his
// position.
smVEC3 HandPoint(smUNIT* owner, smMESH* handBone) {
    smVEC3 at = Raised(owner, 0);
    if (handBone) GetSkillBonePoint(owner, handBone, &at);
    return at;
}

// Looked up once in Start and kept; null without an owner or a body model, which HandPoint answers
// with the owner's position.
smMESH* FindHandBone(const smUNIT* owner) {
    return owner && owner->bodyModel ? owner->bodyModel->FindMesh("Bip01 L Hand") : nullptr;
}

// Holds while the player does not run the skill, from the 71st step on.
bool NotExcludedBy(int frame, uint32_t code) {
    return frame < AURA_EXCLUSIVE_FROM || !IsContinuousSkillOn(code);
}

// The player's own character is not asked for inUse, other characters are; a dead owner fails in
// both cases.
bool OwnerHolds(const cAssaSkillEffect& e) {
    return e.Owner && (e.OwnerIsPlayer || e.Owner->inUse) && !IsUnitDead(e.Owner);
}

void PlaceScript(int script, const smVEC3& at) {
    if (script != -1) SetParticleScriptPos(script, float(at.x), float(at.y), float(at.z));
}

void MoveScriptTo(int script, const smVEC3& at) {
    if (script != -1) MoveParticleScript(script, float(at.x), float(at.y), float(at.z));
}

void ShowScriptIf(int script, bool shown) {
    if (script != -1) ShowParticleScript(script, shown ? 1 : 0);
}

// Takes the handle by reference, so the -1 reaches the caller's field and later moves and shows
// skip the script.
void ForgetDeadScript(int32_t& script) {
    if (script != -1 && !IsParticleScriptAlive(script)) script = -1;
}

// Leaves the caller's handle as it is; a caller that is done with the script sets it to -1 itself.
void StopEmitting(int32_t script) {
    if (script != -1) StopParticleEmit(script);
}

} // namespace

bool HasShieldSkillState(const smUNIT* unit) {
    if (!unit) return false;
    if (unit == PlayerUnit)
        return IsContinuousSkillOn(uint32_t(SKILL3_SPARK_SHIELD)) ||
               IsContinuousSkillOn(uint32_t(SKILL3_DIVINE_INHALATION));
    // Another character's skill-state flags are the byte his position stream carries.
    return (unit->abilityBits & SKILL_STATE_SHIELD) != 0;
}

// Null when there is no model or when neither the model nor its skeleton has the bone, so callers
// must test the result.
smMESH* FindEffectBone(smMODEL* model, const char* name) {
    if (!model) return nullptr;
    if (smMESH* bone = model->FindMesh(name)) return bone;
    return model->skeleton ? model->skeleton->FindMesh(name) : nullptr;
}

// The bone must be animated before its point is read, because the point comes from the pose just
// set. With angleY 1000 the heading passed is -3048, and the chain turns that into 3048 - 2048 =
// 1000, the angle the model is drawn with.
smVEC3 EffectBonePoint(smMESH* bone, int frame, int angleY, const smVEC3& base) {
    if (!bone) return base;
    // The chain takes a heading and turns the model by -heading - 2048.
    AnimateBoneChain(bone, frame, 0, (-angleY - 2048) & ANGLE_MASK, 0);
    int p[3];
    BoneSpacePoint(bone, 0, 0, 0, p);
    return {base.x + p[0], base.y + p[1], base.z + p[2]};
}

// --- the shared aura steps ---

bool cAssaAura::StartAura(smUNIT* owner, const char* script, int raise, int kind, int life) {
    // Nothing is touched without an owner, so a caller that goes on to set its own fields has to
    // stop on false.
    if (!owner) return false;
    SetOwner(owner);
    Pos = Raised(owner, 0);
    Script = StartParticleScript(script, owner->pX, owner->pY + raise, owner->pZ, 0.0f);
    Ending = 0;
    Kind = kind;
    Life = life;
    return true;
}

// A dead script is looked for only while ending; clearing the handle then makes every later step
// return at the first test. After true, Owner can be used without a null test.
bool cAssaAura::AuraStepBegins() {
    if (Script == -1) return false;
    if (Ending && !IsParticleScriptAlive(Script)) {
        Script = -1;
        return false;
    }
    // Comes before the owner test because it may change Owner.
    FollowPlayerRecord();
    return Owner != nullptr;
}

void cAssaAura::EndAura() {
    // Moves the step count to the start of the tail, so that AURA_TAIL steps remain for the
    // particles to die out.
    Frame = Life - AURA_TAIL;
    if (Script != -1) StopParticleScript(Script);
    Ending = 1;
}

void cAssaAura::ShowScript(bool shown) const {
    ShowScriptIf(Script, shown);
}

void cAssaAura::MoveScript(const smVEC3& at) const {
    MoveScriptTo(Script, at);
}

// --- Concentration and Swift Axe: each excludes the other ---

void AssaSkill3Concentration::Start(smUNIT* owner, int seconds) {
    StartAura(owner, "Skill3FighterConcentration1", AURA_START_RAISE, SKILL3_CONCENTRATION,
              AuraLife(seconds, AURA_TAIL));
}

void AssaSkill3Concentration::Main() {
    if (!AuraStepBegins()) return;
    MoveScript(Raised(Owner, 0));
    // Tested for equality so that the light flashes once, 40 steps in, and not on every later
    // step.
    if (Frame == AURA_LIGHT_STEP) StartFadingLight(Owner->pX, Owner->pY, Owner->pZ, 255, 100, 50, 0, 150, 1);
    ShowScript(Drawn(Owner));
    if (Ending) return;
    // The first 70 steps ignore the other skill, so an aura just started is not ended by the one
    // it replaces.
    OwnerEndTest(NotExcludedBy(Frame, uint32_t(SKILL3_SWIFT_AXE)));
}

void AssaSkill3SwiftAxe::Start(smUNIT* owner, int seconds) {
    StartAura(owner, "Skill3FighterSwiftAxe1", AURA_START_RAISE, SKILL3_SWIFT_AXE,
              AuraLife(seconds, AURA_TAIL));
}

void AssaSkill3SwiftAxe::Main() {
    if (!AuraStepBegins()) return;
    MoveScript(Raised(Owner, 0));
    if (Frame == AURA_LIGHT_STEP) StartFadingLight(Owner->pX, Owner->pY, Owner->pZ, 50, 100, 255, 0, 140, 1);
    // The upper 16 bits of the code are the weapon group: 0x01010300 masks to 0x01010000 and shows
    // the aura, 0x01020300 does not. Another weapon hides the script without ending it, so it
    // reappears when an axe is taken up again.
    ShowScript(Drawn(Owner) && (uint32_t(Owner->weaponCode) & 0xFFFF0000u) == ITEM_GROUP_AXE);
    if (Ending) return;
    OwnerEndTest(NotExcludedBy(Frame, uint32_t(SKILL3_CONCENTRATION)));
}

// --- the left-hand shields ---

void AssaSkill3DivineInhalation::Start(smUNIT* owner, int seconds) {
    if (!StartAura(owner, "Skill3KnightDivineInhalation2", AURA_START_RAISE, SKILL3_DIVINE_INHALATION,
                   AuraLife(seconds, AURA_TAIL)))
        return;
    HandBone = FindHandBone(owner);
}

void AssaSkill3DivineInhalation::Main() {
    if (!AuraStepBegins()) return;
    MoveScript(HandPoint(Owner, HandBone));
    // An empty left hand hides the script but does not end the aura.
    ShowScript(Drawn(Owner) && Owner->leftHand.itemCode);
    if (Ending) return;
    // For other characters one bit stands for both shield skills, so this cannot tell which of the
    // two is running.
    OwnerEndTest(HasShieldSkillState(Owner));
}

void AssaSkill3SparkShield::Start(smUNIT* owner, int seconds) {
    if (!StartAura(owner, "Skill3MechanicianSparkShield1", AURA_START_RAISE, SKILL3_SPARK_SHIELD,
                   AuraLife(seconds, AURA_TAIL)))
        return;
    HandBone = FindHandBone(owner);
}

void AssaSkill3SparkShield::Main() {
    if (!AuraStepBegins()) return;
    MoveScript(HandPoint(Owner, HandBone));
    ShowScript(Drawn(Owner) && Owner->leftHand.itemCode);
    if (Ending) return;
    OwnerEndTest(HasShieldSkillState(Owner) && NotExcludedBy(Frame, 0x1010001));
}

// --- the marks above the head ---

void AssaSkill3HolyIncantationPart::Start(smUNIT* owner, int seconds) {
    // Tested here as well because owner->height is read for the argument before StartAura can
    // refuse a null owner.
    if (!owner) return;
    StartAura(owner, "Skill3KnightHolyIncantation2", owner->height, SKILL3_HOLY_INCANTATION,
              AuraLife(seconds, AURA_TAIL));
}

void AssaSkill3HolyIncantationPart::Main() {
    if (!AuraStepBegins()) return;
    MoveScript(Raised(Owner, Owner->height + 6656));
    if (Ending) return;
    OwnerEndTest();
}

void AssaSkill3ResurrectionPart::Start(smUNIT* owner, int seconds) {
    if (!owner) return;
    StartAura(owner, "Skill3PriestessResurrection3", owner->height, SKILL3_RESURRECTION,
              AuraLife(seconds, AURA_TAIL));
}

void AssaSkill3ResurrectionPart::Main() {
    if (!AuraStepBegins()) return;
    MoveScript(Raised(Owner, Owner->height + 7680));
    ShowScript(Drawn(Owner));
    if (Ending) return;
    // The mark stays its whole time, through the owner's death.
    if (Frame > Life - AURA_TAIL) EndAura();
}

void AssaSkill3HolyIncantationPartHand::Start(smUNIT* owner, int seconds) {
    if (!StartAura(owner, "Skill3KnightHolyIncantationHand1", AURA_START_RAISE, 0,
                   AuraLife(seconds, AURA_TAIL)))
        return;
    // The second script hangs on the first: AuraStepBegins watches Script alone, and Script2 is
    // moved, shown and stopped by hand in Main.
    Script2 = StartParticleScript("Skill3KnightHolyIncantationHand2", owner->pX, owner->pY + AURA_START_RAISE,
                                  owner->pZ, 0.0f);
    HandBone = FindHandBone(owner);
}

void AssaSkill3HolyIncantationPartHand::Main() {
    if (!AuraStepBegins()) return;
    const smVEC3 at = HandPoint(Owner, HandBone);
    MoveScript(at);
    PlaceScript(Script2, at);
    ShowScript(Drawn(Owner));
    ShowScriptIf(Script2, Drawn(Owner));
    if (Ending) return;
    // Goes on while the tail has not been reached and the owner is present and alive.
    if (Frame <= Life - AURA_TAIL && OwnerHolds(*this)) return;
    EndAura();
    // Script2 is released at once, while Script stays under control through the tail until it
    // dies.
    StopEmitting(Script2);
    Script2 = -1;
}

// --- the short shields ---

void AssaSkill3EnergyShieldDefence::Start(smUNIT* owner) {
    // A fixed 700 steps, 10 seconds at 70 a step rate, with no tail added; Main therefore lets go
    // AURA_TAIL steps before that.
    StartAura(owner, "Skill3MagicianEngrgyShield1", 0, 0, 700);
}

void AssaSkill3EnergyShieldDefence::Main() {
    if (Script == -1) return;
    // This class does not use Ending: a script that died by itself ends the effect at once by
    // using up its life.
    if (!IsParticleScriptAlive(Script)) {
        Frame = Life;
        return;
    }
    FollowPlayerRecord();
    if (!Owner) return;
    Pos = Raised(Owner, 0);
    MoveScript(Raised(Owner, 500));
    ShowScript(Drawn(Owner));
    if (Frame <= Life - AURA_TAIL && OwnerHolds(*this)) return;
    // Emission stops but the particles already out live on; with the handle at -1 the remaining
    // steps do nothing.
    StopParticleEmit(Script);
    Script = -1;
}

void AssaSkill3Extinction::Start(smUNIT* owner) {
    if (!owner) return;
    StartAura(owner, "Skill3PriestessExtinction2", owner->height, 0, 400);
}

// Has no owner test: the effect lasts until its script dies or its 400 steps are over, and without
// an owner the script stays where it was.
void AssaSkill3Extinction::Main() {
    if (Script == -1) return;
    if (!IsParticleScriptAlive(Script)) {
        Frame = Life;
        return;
    }
    FollowPlayerRecord();
    if (Owner) MoveScript(Raised(Owner, 1500));
}

// --- the shield and armour models ---

void AssaSkill3EnergyShield::Start(smUNIT* owner, int seconds) {
    if (!StartAura(owner, "Skill3MagicianEngrgyShield", 0, SKILL3_ENERGY_SHIELD, AuraLife(seconds, 150)))
        return;
    ModelFrame = 0;
    ShieldModel = GetEffectModel("Mg3_EnergyS20.ASE", MODEL_BLEND);
    // Starts faded out; Main brings it up to 0.
    Fade = -200;
}

void AssaSkill3EnergyShield::Main() {
    if (!AuraStepBegins()) return;
    // Pos stays at the feet because Draw adds its own 6500 for the model, while the script is
    // raised by 500.
    Pos = Raised(Owner, 0);
    MoveScript(Raised(Owner, 500));
    ModelFrame += 20;
    if (ModelFrame >= 3200) ModelFrame = 0;
    // The fade-in adds 2 a step and stops at 0, so -200 takes 100 steps. While ending it falls by
    // 3 a step instead.
    if (Ending)
        Fade -= 3;
    else if (Fade < 0)
        Fade = Fade + 2 > 0 ? 0 : Fade + 2;
    ShowScript(Drawn(Owner));
    if (Ending) return;
    OwnerEndTest();
}

void AssaSkill3EnergyShield::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    // Without an owner the model is still drawn at the last Pos; an owner who is not drawn hides
    // it.
    if (!ShieldModel || (Owner && !Drawn(Owner))) return;
    DrawSkillEffectModelFrame(ShieldModel, ModelFrame, {Pos.x, Pos.y + 6500, Pos.z}, Angle, cameraPos,
                              cameraAngle, Fade);
}

void AssaSkill3MetalArmor::Start(smUNIT* owner, int seconds) {
    if (!StartAura(owner, "Skill3MechanicianMetalArmor", 0, SKILL3_METAL_ARMOR, AuraLife(seconds, 150)))
        return;
    ArmorModel = GetEffectModel("Mc3_MetalA60.ASE", MODEL_BLEND);
    ModelFrame = 0;
    Fade = -255;
}

void AssaSkill3MetalArmor::Main() {
    if (!AuraStepBegins()) return;
    // Near the end both changes apply, -10 and then +5, a net fall of 5 a step. With a life of 850
    // this begins at frame 681, and 51 such steps lead from 0 to -255.
    if (Frame + 170 > Life) Fade -= 10;
    // The armour stays at -255 for the first 70 steps, then gains 5 a step and reaches 0 after 51
    // steps.
    if (Frame > 70) {
        Fade += 5;
        if (Fade >= 0) Fade = 0;
    }
    // Unlike the energy shield, the height is already in Pos, and Draw passes a zero angle, so the
    // armour does not turn with its owner.
    Pos = Raised(Owner, 7000);
    MoveScript(Raised(Owner, 0));
    ModelFrame += 120;
    if (ModelFrame > 9439) ModelFrame = 0;
    ShowScript(Drawn(Owner));
    if (Ending) return;
    OwnerEndTest(NotExcludedBy(Frame, 0x1010003) && NotExcludedBy(Frame, 0x1020002) &&
                 NotExcludedBy(Frame, 0x1020003));
}

void AssaSkill3MetalArmor::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (!ArmorModel || (Owner && !Drawn(Owner))) return;
    DrawSkillEffectModelFrame(ArmorModel, ModelFrame, Pos, {0, 0, 0}, cameraPos, cameraAngle, Fade);
}

// --- the spirit above the magician ---

void AssaSkill3SpiritElemental::Start(smUNIT* owner, int seconds) {
    if (!owner) return;
    SetOwner(owner);
    Pos = Raised(owner, 0);
    SpiritModel = GetEffectModel("Mg3_spiritE60.ASE", MODEL_BLEND);
    Script = StartParticleScript("Skill3MagicianSpiritElemental", Pos.x, Pos.y, Pos.z, 0.0f);
    Script2 = StartParticleScript("Skill3MagicianSpiritElementalExt1", Pos.x, Pos.y, Pos.z, 0.0f);
    // The bones come from a resource of their own, apart from the drawn model; both are run with
    // the same AnimFrame to keep the scripts on the model.
    auto* bones = static_cast<smMODEL*>(GetEffectResource("b_Mg3_spiritE60.ASE", MODEL_BLEND));
    SpiritBone = bones ? bones->FindMesh("Bip01") : nullptr;
    // With a life of zero there is nothing to play, and Main uses up the effect on the same
    // missing model or bone.
    if (!SpiritModel || !bones || !SpiritBone) {
        Frame = 0;
        Life = 0;
        return;
    }
    // Taken once: Main follows the owner's position but not his turning.
    Angle = {0, owner->angleY & ANGLE_MASK, 0};
    AnimFrame = 0;
    AnimEnd = 9600;
    Kind = SKILL3_SPIRIT_ELEMENTAL;
    Ending = 0;
    Life = AuraLife(seconds, 150);
}

void AssaSkill3SpiritElemental::Main() {
    if (!SpiritModel || !SpiritBone || Script == -1) {
        Frame = Life;
        return;
    }
    // Once the main script has died its handle becomes -1, and the next step ends the effect
    // through the test above.
    if (Ending) {
        ForgetDeadScript(Script);
        ForgetDeadScript(Script2);
    }
    FollowPlayerRecord();
    if (!Owner) return;
    Pos = Raised(Owner, 15000);
    AnimFrame += 40;
    const smVEC3 at = EffectBonePoint(SpiritBone, AnimFrame, Angle.y, Pos);
    PlaceScript(Script, at);
    MoveScriptTo(Script2, at);
    ShowScriptIf(Script, Drawn(Owner));
    ShowScriptIf(Script2, Drawn(Owner));
    if (AnimFrame > AnimEnd) AnimFrame = 0;
    if (Ending) return;
    if (OwnerEndTest(true, true)) return;
    // Reached when the end test says the effect is over. Script2 belongs to this class, so it has
    // to be stopped here.
    if (Script2 != -1) StopParticleScript(Script2);
}

void AssaSkill3SpiritElemental::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    // The model vanishes as soon as the end begins, while the scripts may still die out.
    if (!SpiritModel || Ending || (Owner && !Drawn(Owner))) return;
    DrawSkillEffectModelFrame(SpiritModel, AnimFrame, Pos, Angle, cameraPos, cameraAngle);
}

// --- the flame in front of the knight ---

void AssaSkill3FlameBrandish::Start(smUNIT* knight) {
    if (!knight) return;
    Angle = {0, (-knight->angleY) & ANGLE_MASK, 0};
    // Turns a vector 14080 units long by the knight's own heading, since Angle.y holds its
    // negative. The flame is set at that distance in front of him and, with no owner set, does not
    // follow him.
    smRotatePoint(0, 0, 14080, 0, (-Angle.y) & ANGLE_MASK, 0);
    Pos = {knight->pX + TransformResult.x, knight->pY + 50, knight->pZ + TransformResult.z};
    FlameModel = GetEffectModel("Nt3_FlameB36.ASE", MODEL_BLEND);
    static const char* const boneNames[FLAME_BRANDISH_BONES] = {"B01", "B02", "B03", "B04",
                                                                "B05", "B06", "B07"};
    bool complete = FlameModel != nullptr;
    for (int i = 0; i < FLAME_BRANDISH_BONES; ++i) {
        FlameBones[i] = FindEffectBone(FlameModel, boneNames[i]);
        if (!FlameBones[i]) complete = false;
    }
    // Tested before any script is started, so a model lacking one of the seven bones leaves no
    // scripts behind; Main returns at once on Frame == Life.
    if (!complete) {
        Frame = Life;
        return;
    }
    for (int32_t& s : FlameScripts)
        s = StartParticleScript("Skill3KnightFlameBrandish", Pos.x, Pos.y, Pos.z, 0.0f);
    // Only an upper bound: at 100 a step the animation passes 4960 on the 50th step, and the step
    // after that sets Frame to Life.
    Life = 5000;
    AnimEnd = 4960;
    FlameModel->currentFrame = 0;
    AnimFrame = 0;
}

void AssaSkill3FlameBrandish::Main() {
    if (Frame == Life) return;
    if (AnimFrame > AnimEnd) {
        AnimFrame = AnimEnd;
        Frame = Life;
        for (int32_t& s : FlameScripts) {
            StopEmitting(s);
            s = -1;
        }
        return;
    }
    AnimFrame += 100;
    for (int i = 0; i < FLAME_BRANDISH_BONES; ++i)
        PlaceScript(FlameScripts[i], EffectBonePoint(FlameBones[i], AnimFrame, Angle.y, Pos));
}

void AssaSkill3FlameBrandish::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (FlameModel) DrawSkillEffectModelFrame(FlameModel, AnimFrame, Pos, Angle, cameraPos, cameraAngle);
}

// --- the dancing sword ---

bool AssaSkill3DancingSword::HasAllBones() const {
    for (smMESH* b : SwordBones)
        if (!b) return false;
    return true;
}

void AssaSkill3DancingSword::PlaceScripts() {
    const int32_t scripts[3] = {Script, Script2, Script3};
    // FlightOffset is zero outside the flight, so the same sum serves the circling and the flying
    // sword.
    const smVEC3 base{Pos.x + FlightOffset.x, Pos.y + FlightOffset.y, Pos.z + FlightOffset.z};
    for (int k = 0; k < 3; ++k)
        PlaceScript(scripts[k], EffectBonePoint(SwordBones[k], AnimFrame, Angle.y, base));
}

void AssaSkill3DancingSword::Start(smUNIT* owner, int element, int seconds, int level) {
    if (!owner) return;
    SetOwner(owner);
    ElementKind = element;
    Pos = Raised(owner, 0);
    SwordModel = GetEffectModel("mg3_danceSd40_110_125.ASE", MODEL_BLEND);
    if (!SwordModel) {
        Life = 0;
        Frame = 0;
        return;
    }
    static const char* const boneNames[4] = {"bip 02", "bip 03", "bip 04", "bip 05"};
    for (int i = 0; i < 4; ++i)
        SwordBones[i] = FindEffectBone(SwordModel, boneNames[i]);
    Angle = {0, (-owner->angleY - 2048) & ANGLE_MASK, 0};
    AnimFrame = 0;
    const char* name = element == 0 ? "Skill3MagicianDancingSwordFire1" : "Skill3MagicianDancingSwordIce1";
    Script = StartParticleScript(name, Pos.x, Pos.y, Pos.z, 0.0f);
    Script2 = StartParticleScript(name, Pos.x, Pos.y, Pos.z, 0.0f);
    Script3 = StartParticleScript(name, Pos.x, Pos.y, Pos.z, 0.0f);
    if (HasAllBones()) PlaceScripts();
    SwordState = SWORD_CIRCLING;
    Kind = SKILL3_DANCING_SWORD;
    Ending = 0;
    Life = AuraLife(seconds, 150);
    TargetUnit = nullptr;
    // Steps between attacks: 3 seconds from level 9, 4 from level 5, otherwise 5, at 70 steps a
    // second.
    AttackInterval = level >= 9 ? 210 : level >= 5 ? 280 : 350;
}

void AssaSkill3DancingSword::Main() {
    if (!SwordModel) {
        Frame = Life;
        return;
    }
    if (Ending)
        for (int32_t* s : {&Script, &Script2, &Script3, &Script4})
            ForgetDeadScript(*s);
    FollowPlayerRecord();
    if (Owner)
        for (int32_t s : {Script, Script2, Script3, Script4})
            ShowScriptIf(s, Drawn(Owner));
    if (!Owner) return;
    switch (SwordState) {
    case SWORD_CIRCLING:
        if (Ending) break;
        if (AnimFrame > 6400) AnimFrame = 0;
        Angle.y = (-Owner->angleY - 2048) & ANGLE_MASK;
        AnimFrame += AnimSpeed;
        Pos = Raised(Owner, 5000);
        // Counted on the effect's own Frame, so with 210 the tries fall on multiples of 210. If no
        // hostile is found the sword keeps circling until the next multiple.
        if (AttackInterval > 0 && Frame % AttackInterval == 0) {
            TargetUnit = FindNearestHostileUnit(Owner);
            if (TargetUnit) {
                SwordState = SWORD_TURNING;
                AnimFrame = 6240;
                // The client strikes on its own timer; the server weighs the attack.
                if (OwnerIsPlayer) SendCompanionAttack317(TargetUnit);
            }
        }
        // The speed swings between 29 and 111: from 70 it drops by 1 a step until it is below 30,
        // then climbs until it is above 110.
        AnimSpeed += SpeedRising ? 1 : -1;
        if (AnimSpeed < 30) SpeedRising = 1;
        if (AnimSpeed > 110) SpeedRising = 0;
        break;
    case SWORD_TURNING: {
        Pos = Raised(Owner, 5000);
        // Stores the target's present place and turns the sword toward it; the angle has to be
        // taken from TransformResult right after smAnglesTo.
        const auto aim = [this] {
            TargetPoint = Raised(TargetUnit, 5000);
            smAnglesTo(Pos.x, Pos.y, Pos.z, TargetPoint.x, TargetPoint.y, TargetPoint.z);
            Angle.y = (-2048 - TransformResult.y) & ANGLE_MASK;
        };
        // True on the first turning step alone, as AnimFrame moves on just below. From 6240 at 70
        // a step the turn takes 49 steps, ending at 9670.
        if (AnimFrame == 6240 && TargetUnit) aim();
        AnimFrame += 70;
        if (AnimFrame > 9600) {
            if (TargetUnit) {
                // Aims again because the target may have moved during the turn; from here on
                // TargetPoint is fixed and the sword does not home in.
                aim();
                // Floats, because the square of a distance of 50000 units, 2.5 billion, does not
                // fit a signed 32-bit integer.
                const float dx = float(TargetPoint.x - Pos.x), dy = float(TargetPoint.y - Pos.y),
                            dz = float(TargetPoint.z - Pos.z);
                LaunchDistSq = dx * dx + dy * dy + dz * dz;
            }
            SwordState = SWORD_LAUNCH;
            AnimFrame = 9280;
        }
        break;
    }
    case SWORD_LAUNCH: {
        // The direction is measured from the sword's bone and not from the centre it circles; if
        // either bone is missing, Pos is used.
        smVEC3 from = Pos;
        if (SwordBones[1]) {
            AnimateBoneChain(SwordBones[1], AnimFrame, 0, (-Angle.y - 2048) & ANGLE_MASK, 0);
            if (SwordBones[0]) {
                int p[3];
                BoneSpacePoint(SwordBones[0], 0, 0, 0, p);
                from = {Pos.x + p[0], Pos.y + p[1], Pos.z + p[2]};
            }
        }
        smAnglesTo(from.x, from.y, from.z, TargetPoint.x, TargetPoint.y, TargetPoint.z);
        FlightAngle = {TransformResult.x & ANGLE_MASK, TransformResult.y & ANGLE_MASK, 0};
        FlightOffset = {0, 0, 0};
        SwordState = SWORD_FLYING;
        break;
    }
    case SWORD_FLYING: {
        smRotatePoint(0, 0, 1792, FlightAngle.x, FlightAngle.y, 0);
        FlightOffset.x += TransformResult.x;
        FlightOffset.y += TransformResult.y;
        FlightOffset.z += TransformResult.z;
        const float fx = float(FlightOffset.x), fy = float(FlightOffset.y), fz = float(FlightOffset.z);
        // Strikes on the first step that carries the sword past the launch distance. For a target
        // 17920 units away, ten steps of 1792 only equal it, so the hit comes on the eleventh. The
        // effect appears at TargetPoint, not at the overshot position.
        if (LaunchDistSq < fx * fx + fy * fy + fz * fz - 5120.0f) {
            SwordState = SWORD_BACK;
            if (ElementKind == 0)
                StartFireHit1(TargetPoint.x, TargetPoint.y, TargetPoint.z);
            else if (ElementKind == 1)
                StartIceHit1(TargetPoint.x, TargetPoint.y, TargetPoint.z);
        }
        break;
    }
    case SWORD_BACK:
        if (TargetUnit) {
            // Clearing the target and the offset puts the sword back on its circle one step after
            // the hit, at the normal speed of 70.
            TargetUnit = nullptr;
            SwordState = SWORD_CIRCLING;
            AnimFrame = 0;
            FlightOffset = {0, 0, 0};
        }
        AnimSpeed = 70;
        break;
    default:
        break;
    }
    // Done after the state switch so that the scripts take the position, angle and frame set in
    // this step.
    if (HasAllBones()) PlaceScripts();
    if (Ending) return;
    if (OwnerEndTest(true, true)) return;
    // The handles are kept, so the pass at the top of Main can drop each one when its script has
    // died.
    StopEmitting(Script2);
    StopEmitting(Script3);
    StopEmitting(Script4);
}

void AssaSkill3DancingSword::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (!SwordModel || Ending || (Owner && !Drawn(Owner))) return;
    const smVEC3 at{Pos.x + FlightOffset.x, Pos.y + FlightOffset.y, Pos.z + FlightOffset.z};
    DrawSkillEffectModelFrame(SwordModel, AnimFrame, at, Angle, cameraPos, cameraAngle);
}
