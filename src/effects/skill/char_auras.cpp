/*
 * Keeps particle scripts attached to a character and decides when they end. The aura class picks
 * its script, lifetime and grouping Kind from the aura kind at the start, then on every step moves
 * the scripts to the owner or to points worked out along the held weapon. Frame and Life are the
 * shared clock: many early ends only push Frame close to Life, so that the ordinary end test does
 * the closing. A script handle of -1 means there is none. The second class is a simpler form with
 * one named script and a closing tail.
 */
#include "effects/skill/char_auras.h"

#include "base/process_globals.h"
#include "effects/master/file_effects.h"
#include "effects/objects/particle_scripts.h"
#include "engine/engine_math.h"
#include "messages/chat_input.h"
#include "units/player_skill_state.h"
#include "units/unit.h"

#include <cstdio>

namespace {

// Steps left to an aura whose weapon or enchant is gone, and the tail the buff auras cut at.
constexpr int AURA_END_STEPS = 2;
constexpr int AURA_BUFF_TAIL = 210;
// Taken when a starter passes a life of 0, except by the fire, ice and light enchants, which add
// the tail to the raw value and so get 210 steps from 0.
constexpr int AURA_DEFAULT_LIFE = 350;
constexpr int AURA_BUFF_HEIGHT = 1000;
constexpr int WINDY_BURST_EVERY = 140;
constexpr uint32_t KEEP_KIND_TOP_RANKER = 0x9080005;

// The high 16 bits of an item code are its category: 0x01080203 gives 0x01080000, the javelins.
uint32_t Group(int32_t code) {
    return uint32_t(code) & 0xFFFF0000u;
}

// The cast drops the fraction towards zero, for negative factors too: 1000 by -0.2 gives -200.
int Trunc(int length, float factor) {
    return int(float(length) * factor);
}

// Both hand bones are required even when one hand is empty, so a caller may use either bone after
// this single test.
bool HandsReady(const smUNIT* unit) {
    return unit && unit->bodyModel && unit->leftHand.bone && unit->rightHand.bone;
}

// While the weapon flies, its own position replaces the points on the hand, so callers ask this
// before they look at the held items.
bool ThrownPoint(const smUNIT* unit, WeaponPointSet* points) {
    if (!unit->projectileState) return false;
    points->point[0] = {unit->projectileX, unit->projectileY, unit->projectileZ};
    points->count = 1;
    return true;
}

// Local points (0, 0, d) turned for the alternate grip, then through the bone into the world.
void PlaceLocalPoints(smUNIT* unit, smMESH* bone, smVEC3* local, int count, WeaponPointSet* points) {
    if (unit->kind6Weapon) {
        const int s = SinTable[ALTERNATE_GRIP_ANGLE] >> 8, c = CosTable[ALTERNATE_GRIP_ANGLE] >> 8;
        for (int i = 0; i < count; ++i) {
            // x is taken from the old z, so it must be computed before the next line overwrites z.
            // Eight bits are shifted off before the product and eight after it, which keeps the
            // product smaller.
            local[i].x = (-s * local[i].z) >> 8;
            local[i].z = (c * local[i].z) >> 8;
        }
    }
    // The bone chain has to be posed for this unit's frame and angles before points are taken
    // through the bone; the results are offsets, to which the unit's position is added.
    AnimateBoneChain(bone, unit->frame, unit->angleX, unit->angleY, unit->angleZ);
    for (int i = 0; i < count; ++i) {
        int p[3];
        BoneSpacePoint(bone, local[i].x, local[i].y, local[i].z, p);
        points->point[i] = {unit->pX + p[0], unit->pY + p[1], unit->pZ + p[2]};
    }
    points->count = count;
}

bool IsShown(const smUNIT* unit) {
    return unit && unit->drawnCount != 0;
}

void StopEmitAndForget(int32_t& script) {
    if (script != -1) StopParticleEmit(script);
    script = -1;
}

} // namespace

// Chooses distances along the weapon by its category and length, then leaves grip and bone to
// PlaceLocalPoints. The right hand wins; the left is looked at only when the right is empty.
bool GetWeaponEnchantPoints(smUNIT* unit, WeaponPointSet* points) {
    if (!points || !HandsReady(unit)) return false;
    if (ThrownPoint(unit, points)) return true;
    smVEC3 local[3]{};
    int count = 0;
    smMESH* bone = unit->rightHand.bone;
    const int32_t right = unit->rightHand.itemCode;
    if (right) {
        const int L = unit->rightHand.extents[0];
        if (Group(right) == ITEM_GROUP_JAVELIN) {
            // A javelin's point lies on the negative side of the hand: a length of 1000 gives
            // -1000 + 200 = -800.
            local[count++].z = -L - Trunc(L, -0.2f);
        } else if (Group(right) == ITEM_GROUP_SWORD && L > 5000) {
            // A long sword gets three points: a length of 6000 gives 4500, 3120 and 1860.
            local[count++].z = L - Trunc(L, 0.25f);
            local[count++].z = L - Trunc(L, 0.48f);
            local[count++].z = L - Trunc(L, 0.69f);
        } else if (Group(right) == ITEM_GROUP_SWORD) {
            // A shorter sword gets two: a length of 4000 gives 3200 and 1600.
            local[count++].z = L - Trunc(L, 0.2f);
            local[count++].z = L - Trunc(L, 0.6f);
        } else {
            local[count++].z = L - Trunc(L, 0.2f);
        }
    } else if (unit->leftHand.itemCode) {
        bone = unit->leftHand.bone;
        // The rotation leaves its result in the shared TransformResult, which is copied straight
        // away before another transform can replace it.
        smRotatePoint(0, 0, unit->leftHand.extents[0] - 1024, 0, 1024, 0);
        local[count++] = TransformResult;
    } else {
        return false;
    }
    PlaceLocalPoints(unit, bone, local, count, points);
    return true;
}

bool GetJavelinPoint(smUNIT* unit, WeaponPointSet* points) {
    if (!points || !HandsReady(unit)) return false;
    // This comes before the item test, so a flying weapon gives a point whatever the right hand
    // holds by then.
    if (ThrownPoint(unit, points)) return true;
    const int32_t right = unit->rightHand.itemCode;
    if (!right || Group(right) != ITEM_GROUP_JAVELIN) return false;
    const int L = unit->rightHand.extents[0];
    smVEC3 local[1]{};
    local[0].z = -L - Trunc(L, -0.2f);
    PlaceLocalPoints(unit, unit->rightHand.bone, local, 1, points);
    return true;
}

uint32_t GetUnitEnchantEnd(const smUNIT* unit) {
    if (!unit) return 0;
    // For the player the kind decides: with a kind of 0 the answer is 0 even if an end time is
    // still stored.
    if (unit == PlayerUnit) return PlayerSkillState.enchantKind ? PlayerSkillState.enchantEnd : 0;
    // Another character's enchant is the weapon-enchant state its stream carries, kept until the
    // state's end passes; an end that happens to fall on clock 0 still counts as on.
    if (!IsWeaponEnchantState(unit->statusKind)) return 0;
    return unit->statusEndTime ? unit->statusEndTime : 1;
}

// --- cASSAChar ---

cASSAChar::cASSAChar() = default;

void cASSAChar::StartWeaponScripts(const WeaponPointSet& points, float delay) {
    // Picks the numbering of the fire scripts: two points use EnchantWeaponFire2 and 3, three
    // points use 1 to 3, and a single point uses 1. The ice and light scripts have one name for
    // all points.
    const int first = points.count == 2 ? 2 : 1;
    for (int i = 0; i < points.count && i < 3; ++i) {
        char name[32];
        switch (AuraKind) {
        case AURA_ENCHANT_FIRE:
            std::snprintf(name, sizeof name, "EnchantWeaponFire%d", first + i);
            break;
        case AURA_ENCHANT_ICE:
            std::snprintf(name, sizeof name, "EnchantWeaponIce");
            break;
        default:
            std::snprintf(name, sizeof name, "EnchantWeaponLight");
            break;
        }
        const smVEC3& p = points.point[i];
        WeaponScript[i] = StartParticleScript(name, p.x, p.y, p.z, delay);
    }
}

void cASSAChar::StopWeaponScripts() {
    for (int32_t& s : WeaponScript)
        StopEmitAndForget(s);
}

// Acts only on a change of the drawn flag, remembered in OwnerVisible, which begins as 1. The
// result lets MainEnchant pass the same change on to its weapon scripts.
bool cASSAChar::ApplyOwnerVisibility(int script, int script2) {
    const int shown = IsShown(Owner) ? 1 : 0;
    if (shown == OwnerVisible) return false;
    OwnerVisible = shown;
    if (script != -1) ShowParticleScript(script, shown);
    if (script2 != -1) ShowParticleScript(script2, shown);
    return true;
}

void cASSAChar::Start(smUNIT* owner, int auraKind, int life, float weaponScriptDelay) {
    if (!owner) return;
    AuraKind = auraKind;
    Owner = owner;
    // In town no script is started and neither lifetime nor position is set; only the kind and the
    // owner are stored by then.
    if (IsUnitInTown(owner)) return;
    Life = life ? life : AURA_DEFAULT_LIFE;
    Pos = {owner->pX, owner->pY, owner->pZ};
    Kind = auraKind;
    const char* script = nullptr;
    float delay = 0.0f;
    switch (auraKind) {
    case AURA_ENCHANT_FIRE:
    case AURA_ENCHANT_ICE:
    case AURA_ENCHANT_LIGHT:
        Kind = AURA_KIND_ENCHANT;
        // Replaces the value set above, so the default life plays no part here.
        Life = life + AURA_BUFF_TAIL;
        break;
    case AURA_ENCHANT_MEMBER:
        script = "EnchantWeaponMember";
        break;
    case AURA_HOLY_VALOR:
    case AURA_HOLY_VALOR_NOW:
        Kind = AURA_KIND_HOLY_VALOR;
        // Adds to the life already chosen: 0 becomes 350 + 210 = 560, and Main cuts the script
        // once Frame reaches 350.
        Life += AURA_BUFF_TAIL;
        script = "HolyValor";
        delay = auraKind == AURA_HOLY_VALOR ? 0.3f : 0.0f;
        break;
    case AURA_DRASTIC_SPIRIT:
    case AURA_DRASTIC_SPIRIT_NOW:
        Kind = AURA_KIND_DRASTIC_SPIRIT;
        Life += AURA_BUFF_TAIL;
        script = "DrasticSpirit";
        delay = auraKind == AURA_DRASTIC_SPIRIT ? 0.3f : 0.0f;
        break;
    case AURA_WINDY:
        WeaponCode = uint32_t(owner->rightHand.itemCode);
        script = "Windy1";
        break;
    case AURA_FROST_JAVELIN:
        WeaponCode = uint32_t(owner->rightHand.itemCode);
        script = "Skill4FrostJavelin";
        break;
    case AURA_SERQBUS_3:
    case 70011:
        script = "SerqbusState3";
        break;
    case 70009:
        script = "SerqbusState1";
        break;
    case 70010:
        script = "SerqbusState2";
        break;
    case 60700:
        script = "ZeltPosion";
        break;
    default:
        break;
    }
    switch (auraKind) {
    case AURA_ENCHANT_FIRE:
    case AURA_ENCHANT_ICE:
    case AURA_ENCHANT_LIGHT:
    case AURA_ENCHANT_LIGHT_KEPT: {
        // Remembers the item the scripts were started for, so that Main can notice a change of
        // weapon.
        WeaponCode =
            uint32_t(owner->rightHand.itemCode ? owner->rightHand.itemCode : owner->leftHand.itemCode);
        WeaponPointSet points{};
        if (GetWeaponEnchantPoints(owner, &points)) StartWeaponScripts(points, weaponScriptDelay);
        break;
    }
    default:
        break;
    }
    if (script) Script = StartParticleScript(script, Pos.x, Pos.y, Pos.z, delay);
    OwnerIsPlayer = owner == PlayerUnit ? 1 : 0;
}

void cASSAChar::MainEnchant() {
    // The kept light has no enchant state to watch and simply runs for its lifetime; the other
    // kinds end as soon as the state is gone.
    if (AuraKind != AURA_ENCHANT_LIGHT_KEPT && GetUnitEnchantEnd(Owner) == 0) {
        Ended = 1;
        Frame = Life - AURA_END_STEPS;
    }
    if (ApplyOwnerVisibility(-1))
        for (int32_t s : WeaponScript)
            if (s != -1) ShowParticleScript(s, OwnerVisible);
}

// On failure the step is abandoned before Main's end test. Frame therefore stops two short of
// Life, because Main does nothing at Life itself and the following step must still get through to
// Stop.
bool cASSAChar::MainJavelinWeaponTest() {
    if (Group(Owner->rightHand.itemCode) == ITEM_GROUP_JAVELIN && !IsUnitInTown(Owner)) return true;
    StopEmitAndForget(Script);
    Ended = 1;
    Frame = Life - AURA_END_STEPS;
    return false;
}

bool cASSAChar::MainFrostJavelin() {
    ApplyOwnerVisibility(Script);
    // Set on every step, after the owner's visibility, so this call has the last word: the script
    // is hidden for as long as the javelin is in flight.
    if (Script != -1) ShowParticleScript(Script, Owner->projectileState == 0 ? 1 : 0);
    if (!MainJavelinWeaponTest()) return false;
    WeaponPointSet points{};
    if (!GetJavelinPoint(Owner, &points)) {
        // Returning true lets Main go on to its end test, which stops the aura in this same step.
        Frame = Life - AURA_END_STEPS;
        return true;
    }
    const smVEC3& p = points.point[0];
    if (Script == -1)
        Script = StartParticleScript("Skill4FrostJavelin", p.x, p.y, p.z, 0.0f);
    else
        MoveParticleScript(Script, float(p.x), float(p.y), float(p.z));
    return true;
}

bool cASSAChar::MainWindy() {
    // Bursts come at frames 0, 140, 280 and so on, judged by the visibility of the previous step,
    // since it is refreshed only on the next line.
    if (Frame % WINDY_BURST_EVERY == 0 && OwnerVisible) StartWindyStarBurst(Owner);
    ApplyOwnerVisibility(Script, Script2);
    if (!MainJavelinWeaponTest()) return false;
    WeaponPointSet points{};
    if (GetJavelinPoint(Owner, &points)) {
        const smVEC3& p = points.point[0];
        if (Script == -1)
            Script = StartParticleScript("Windy1", p.x, p.y, p.z, 0.0f);
        else
            MoveParticleScript(Script, float(p.x), float(p.y), float(p.z));
        // Script2On marks the flight, so Windy2 is started once per throw and then only moved; the
        // block at the end clears the mark when the flight is over, ready for the next throw.
        if (Owner->projectileState && !Script2On) {
            Script2 = StartParticleScript("Windy2", p.x, p.y, p.z, 0.0f);
            Script2On = 1;
        }
        if (Script2On && Script2 != -1) SetParticleScriptPos(Script2, float(p.x), float(p.y), float(p.z));
    } else {
        Frame = Life - AURA_END_STEPS;
    }
    if (!Owner->projectileState && Script2On) {
        if (Script2 != -1) StopParticleEmit(Script2);
        Script2On = 0;
        Script2 = -1;
    }
    return true;
}

void cASSAChar::Main() {
    if (!Owner || Frame >= Life) return;
    if (!OwnerIsPlayer && !Owner->inUse) Stop();
    FollowPlayerRecord();
    switch (AuraKind) {
    case AURA_ENCHANT_FIRE:
    case AURA_ENCHANT_ICE:
    case AURA_ENCHANT_LIGHT:
    case AURA_ENCHANT_LIGHT_KEPT:
        if (Ended) break;
        MainEnchant();
        // With empty hands the aura lives on without scripts. Clearing WeaponCode makes a weapon
        // taken up later, with the other hand empty, count as a change and start them again. Town
        // is handled the same way below.
        if (!Owner->rightHand.itemCode && !Owner->leftHand.itemCode) {
            StopWeaponScripts();
            WeaponCode = 0;
            return;
        }
        if (IsUnitInTown(Owner)) {
            StopWeaponScripts();
            WeaponCode = 0;
            return;
        }
        {
            WeaponPointSet points{};
            GetWeaponEnchantPoints(Owner, &points);
            for (int i = 0; i < points.count && i < 3; ++i)
                if (WeaponScript[i] != -1) {
                    const smVEC3& p = points.point[i];
                    SetParticleScriptPos(WeaponScript[i], float(p.x), float(p.y), float(p.z));
                }
            const uint32_t r = uint32_t(Owner->rightHand.itemCode), l = uint32_t(Owner->leftHand.itemCode);
            // A change is seen while one hand is empty. The scripts are restarted, not just moved,
            // because another weapon may have a different number of points.
            if ((WeaponCode != r && l == 0) || (WeaponCode != l && r == 0)) {
                WeaponCode = r ? r : l;
                StopWeaponScripts();
                StartWeaponScripts(points, 0.0f);
            }
        }
        break;
    case AURA_HOLY_VALOR:
    case AURA_HOLY_VALOR_NOW:
    case AURA_DRASTIC_SPIRIT:
    case AURA_DRASTIC_SPIRIT_NOW:
        if (Script != -1)
            MoveParticleScript(Script, float(Owner->pX), float(Owner->pY + AURA_BUFF_HEIGHT),
                               float(Owner->pZ));
        ApplyOwnerVisibility(Script);
        break;
    case AURA_SERQBUS_3:
    case 60700:
    case 70009:
    case 70010:
    case 70011:
        ApplyOwnerVisibility(Script);
        if (Script != -1)
            MoveParticleScript(Script, float(Owner->pX), float(Owner->pY + Owner->height), float(Owner->pZ));
        break;
    case AURA_FROST_JAVELIN:
        if (!Ended && !MainFrostJavelin()) return;
        break;
    case AURA_WINDY:
        if (!Ended && !MainWindy()) return;
        break;
    case AURA_ENCHANT_MEMBER:
        if (Script != -1) {
            if (IsParticleScriptAlive(Script))
                MoveParticleScript(Script, float(Owner->pX), float(Owner->pY + AURA_BUFF_HEIGHT),
                                   float(Owner->pZ));
            else
                Frame = Life;
        }
        break;
    default:
        break;
    }
    switch (AuraKind) {
    case AURA_HOLY_VALOR:
    case AURA_HOLY_VALOR_NOW:
    case AURA_DRASTIC_SPIRIT:
    case AURA_DRASTIC_SPIRIT_NOW:
        // Cuts the script 210 steps before the end, leaving the particles already out time to fade
        // while they still follow the owner.
        if (Frame + AURA_BUFF_TAIL >= Life && Script != -1) StopParticleScript(Script);
        break;
    default:
        break;
    }
    if (Frame + AURA_END_STEPS >= Life) Stop();
    // An owner other than the player is tested for death only while its slot is in use.
    if ((OwnerIsPlayer || Owner->inUse) && IsUnitDead(Owner)) Stop();
}

// The buff kinds return early with their handle kept and Ended unset, so Main can go on moving the
// fading script. The other kinds forget all their handles and are marked ended.
void cASSAChar::Stop() {
    switch (AuraKind) {
    case AURA_HOLY_VALOR:
    case AURA_HOLY_VALOR_NOW:
    case AURA_DRASTIC_SPIRIT:
    case AURA_DRASTIC_SPIRIT_NOW:
        if (Script != -1) {
            StopParticleScript(Script);
            StopParticleEmit(Script);
        }
        return;
    default:
        break;
    }
    Ended = 1;
    StopEmitAndForget(Script);
    StopEmitAndForget(Script2);
    StopWeaponScripts();
}

// --- CKeepSkillEffect ---

void CKeepSkillEffect::Start(const char* scriptName, smUNIT* owner, int seconds, int kind) {
    Owner = owner;
    if (!owner) return;
    SetOwner(owner);
    Pos = {owner->pX, owner->pY, owner->pZ};
    Script = scriptName ? StartParticleScript(scriptName, Pos.x, Pos.y, Pos.z, 0.0f) : -1;
    Ending = 0;
    // Counts 70 steps to the second with two seconds added: 10 seconds give 840 steps.
    Life = (seconds + 2) * 70;
    Kind = kind;
}

void CKeepSkillEffect::Main() {
    if (Frame == Life) return;
    // Once ending, a script that has died is forgotten, so its handle is not used again.
    if (Ending && Script != -1 && !IsParticleScriptAlive(Script)) Script = -1;
    FollowPlayerRecord();
    if (Script != -1 && Owner) FollowOwnerWithScript(Script, 0);
    if (Ending || !Owner) return;
    const int tail = Life - SKILL_EFFECT_TAIL;
    bool ends;
    // This kind ignores death and town and is switched off by TopRankerEffectOn instead.
    if (uint32_t(Kind) == KEEP_KIND_TOP_RANKER)
        ends = Frame >= tail || TopRankerEffectOn == 0 || (!OwnerIsPlayer && !Owner->inUse);
    else
        ends = Frame > tail || (!OwnerIsPlayer && !Owner->inUse) || IsUnitDead(Owner) || IsUnitInTown(Owner);
    if (!ends) return;
    // However early the end comes, Frame jumps to the start of the tail, so the closing phase has
    // the same length each time. Ending keeps this from being repeated.
    Frame = tail;
    if (Script != -1) StopParticleScript(Script);
    Ending = 1;
}
