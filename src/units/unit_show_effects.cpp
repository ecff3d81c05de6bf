// The effects a unit's messages show on the screen: the kept effects, glows, auras and stars the
// stream's status sub-records name, a level-up, a changed or reset appearance and the lasting
// auras of a monster that arrives.
#include "units/unit_show_hooks.h"

#include "base/sound_hooks.h"
#include "effects/master/aura_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/file_effects.h"
#include "effects/master/keep_effects.h"
#include "effects/master/live_effects.h"
#include "effects/master/skill_effects.h"
#include "effects/objects/effect_services.h"
#include "effects/scripted/effect_types.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/starters/monster_starters.h"
#include "engine/fog_lights.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "protocol/unit_streams.h"
#include "skills/skill_use.h"
#include "units/unit.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int CLASS_UP_GLOW_GRADE_MAX = 20;
constexpr int WEAPON_EFFECT_STEPS = 350;
constexpr int LEVEL_UP_EFFECT = 300;
constexpr int LEVEL_UP_HEIGHT = 32 * 256;
constexpr int KEEP_SECONDS = 5; // kept effects last this long unless the next stream renews them
constexpr int MERIT_STAR_SECONDS = 604800;
constexpr int CHANGE_EFFECT = 3500;
constexpr int CHANGE_HEIGHT = 48 * 256;
constexpr int THIRD_ANIMA_END_VALUE = 5;
// Keep-effect codes of the costume wings (0 with the value 0 removes them).
constexpr uint32_t WingCodes[] = {0, 0x09010004, 0x09010005, 0x09010006};
constexpr uint32_t POWER_ENHANCE = 0x01100004;
constexpr uint32_t THIRD_ANIMA = 0x08100004;
constexpr uint32_t HELL_OF_VALHALLA_KEEP = 74;
constexpr uint32_t FORCE_OF_NATURE_KEEP = 76;

// Kept effects started by script name; a removable one ends when its value is not above 0.
struct KeepEffectName {
    uint32_t code;
    const char* name;
    bool removable;
};
constexpr KeepEffectName KeepEffectNames[] = {
    {43, "Alas", false},
    {45, "MigalMember", true},
    {58, "RainMaker2", false},
    {60, "Inpes", false},
    {0x20020001, "Skill2_MartialArtist_RageUp_Keep", false},
    {0x20040001, "Skill3_MartialArtist_I_Bulk_Up_Keep", false},
    {0x20040003, "Skill3_MartialArtist_WarCry_Keep", false},
    {0x20080002, "Skill4_MartialArtist_Steelers", false},
    {0x20100004, "Skill5_MartialArtist_HardTrainingKeep", false},
    {0x50080003, "MidrandaMember", true},
};

// Starts, renews or removes the kept effect a stream names on the unit.
void ShowKeptEffect(smUNIT* unit, uint32_t code, int32_t value) {
    if (std::find(std::begin(WingCodes), std::end(WingCodes), code) != std::end(WingCodes)) {
        SetCostumeWingEffect(unit, value == 1 ? static_cast<int>(code) : 0);
        return;
    }
    for (const KeepEffectName& keep : KeepEffectNames) {
        if (keep.code != code) continue;
        if (keep.removable && value <= 0)
            GetEffectTypeManager()->RemoveEffect(static_cast<int>(code), unit);
        else
            StartKeepSkillEffect(keep.name, unit, KEEP_SECONDS, code);
        return;
    }
    switch (code) {
    case HELL_OF_VALHALLA_KEEP:
        StartHellOfValhallaEffect(unit, KEEP_SECONDS);
        break;
    case FORCE_OF_NATURE_KEEP:
        StartForceOfNatureEffect(unit, KEEP_SECONDS);
        break;
    case POWER_ENHANCE:
        StartPowerEnhanceEffect(unit, KEEP_SECONDS);
        break;
    case THIRD_ANIMA:
        if (value <= THIRD_ANIMA_END_VALUE)
            GetEffectTypeManager()->RemoveEffect(static_cast<int>(code), unit);
        else if (!HasCharEffectCode(unit, static_cast<int>(code)))
            StartThirdAnimaEffect(unit, value);
        break;
    default:
        break; // other codes name nothing
    }
}

void ShowWeaponGlow(smUNIT* unit, int grade, int extra) {
    if (grade <= CLASS_UP_GLOW_GRADE_MAX)
        StartClassUpWeaponGlow(unit);
    else
        StartWeaponAgingGlow(unit, grade, extra);
}

// A state that arrives shows the aura alone: the cast burst belongs to the cast.
void ShowElementAura(smUNIT* unit, int element, int seconds) {
    if (element == 3) StartEnchantWeaponFireQuiet(unit, seconds);
    if (element == 4) StartEnchantWeaponIceQuiet(unit, seconds);
    if (element == 5) StartEnchantWeaponLightQuiet(unit, seconds);
}

// The star's kept effect goes by its sub-record's code.
void ShowMeritStar(smUNIT* unit, int shown) {
    if (shown)
        StartKeepSkillEffect("HighLevelUserMerit_Star", unit, MERIT_STAR_SECONDS, SUB_MERIT_STAR);
    else
        ShortenCharEffect(unit, SUB_MERIT_STAR, 0);
}

// A monster whose information changed shows it with the vanish motion's sound.
void ShowChange(smUNIT* unit) {
    StartEffectObject(unit->pX, unit->pY + CHANGE_HEIGHT, unit->pZ, CHANGE_EFFECT, 1);
    StartFadingLight(unit->pX, unit->pY + CHANGE_HEIGHT, unit->pZ, 50, 100, 70, 0, 300, 1);
    smMOTIONDEF vanish{};
    vanish.stateCode = MOTION_STATE_WARP;
    smMOTIONDEF* playing = unit->motion;
    unit->motion = &vanish;
    SoundPlayUnitMotion(unit);
    unit->motion = playing;
}

// The auras a monster carries for as long as it is in view, by monster code; a starter that finds
// its aura already running starts nothing, so a repeated description does not stack it.
struct PermanentAura {
    int32_t code;
    void (*start)(smUNIT* monster);
    bool notSummoned; // not on a summoned unit (subtype 160)
};
constexpr PermanentAura PermanentAuras[] = {
    {0x1310, [](smUNIT* m) { StartFuryEyeAura(m); }, false},
    {0x1470, [](smUNIT* m) { StartClanMonsterAura(m); }, false},
    {0x1500, StartChainGolemAura, false},
    {0x1580, StartRunicGuardianHandAura, false},
    {0x1600, StartRunicGuardianBossAura, false},
    {0x1670, StartChaosKaraStaffAura, false},
    {0x1680, StartIceValentoBodyAura, false},
    {0x1830, StartIceKelvezuBossAura, false},
    {0x3030, StartPigonFireAura, false},
    {0x2260, StartChaosKaraBodyAura, true},
    {0x2307, StartDraxosBodyAura, true},
    {0x2347, StartGreedyBodyAura, true},
    {0x234F, StartMidrandaBodyAura, true},
    {0x2353, StartArhdyraBodyAura, true},
    {0x2355, StartFaugnBodyAura, true},
    {0x2357, StartYagdithaBodyAura, true},
};

void StartPermanentAura(smUNIT* unit) {
    for (const PermanentAura& a : PermanentAuras)
        if (a.code == unit->smCharInfo.monsterCode) {
            if (!a.notSummoned || unit->smCharInfo.unitSubtype != UNIT_SUBTYPE_SUMMONED) a.start(unit);
            return;
        }
}

} // namespace

// Marks this file for the link (src/CMakeLists.txt): nothing else names it, and the hooks it sets
// are what makes the client show a unit's messages.
extern "C" const bool UnitShowHooksSet = [] {
    UnitShowHooks.keptEffect = ShowKeptEffect;
    UnitShowHooks.weaponGlow = ShowWeaponGlow;
    UnitShowHooks.elementAura = ShowElementAura;
    UnitShowHooks.orbitStars = [](smUNIT* unit, int seconds, int style) {
        StartOrbitStars(unit, seconds, style);
    };
    UnitShowHooks.meritStar = ShowMeritStar;
    UnitShowHooks.weaponEffect = [](smUNIT* unit, int kind) {
        StartShelltomWeaponEffect(unit, WEAPON_EFFECT_STEPS, kind);
    };
    UnitShowHooks.changeShown = ShowChange;
    UnitShowHooks.levelUp = [](smUNIT* unit) {
        StartEffectObject(unit->pX, unit->pY + LEVEL_UP_HEIGHT, unit->pZ, LEVEL_UP_EFFECT, 1);
    };
    UnitShowHooks.appearanceReset = [](smUNIT* unit) { StartResetEffect(unit); };
    UnitShowHooks.monsterArrived = StartPermanentAura;
    return true;
}();
