// The auras kept on a character for the length of a skill or state: the enchanted weapon's
// scripts at points along the held weapon, the javelin auras at the javelin's tip, party buffs and
// monster states above the character; and one named script kept on a character for a timed skill.
// Neither draws anything itself: the particle scripts draw themselves.
#pragma once

#include "effects/skill/skill_effect.h"

#include <cstdint>

struct smUNIT;

// Points of the held weapon in world units, at most three used. The caller zeroes it.
struct WeaponPointSet {
    smVEC3 point[4];
    int32_t count;
};

// Aura kinds a starter passes to cASSAChar::Start.
constexpr int AURA_ENCHANT_FIRE = 100;
constexpr int AURA_ENCHANT_ICE = 200;
constexpr int AURA_ENCHANT_LIGHT = 300;
constexpr int AURA_ENCHANT_MEMBER = 400;
constexpr int AURA_ENCHANT_LIGHT_KEPT = 500;
constexpr int AURA_HOLY_VALOR = 800;
constexpr int AURA_HOLY_VALOR_NOW = 900;
constexpr int AURA_DRASTIC_SPIRIT = 1000;
constexpr int AURA_DRASTIC_SPIRIT_NOW = 1100;
constexpr int AURA_WINDY = 1200;
constexpr int AURA_SERQBUS_3 = 1300;
constexpr int AURA_FROST_JAVELIN = 0x6080003;
// The Kind the three enchant kinds share, and those of the two buff pairs.
constexpr int AURA_KIND_ENCHANT = 80;
constexpr int AURA_KIND_HOLY_VALOR = 700;
constexpr int AURA_KIND_DRASTIC_SPIRIT = 750;
// The item category of javelins and of two-handed swords (code AND 0xFFFF0000).
constexpr uint32_t ITEM_GROUP_JAVELIN = 0x01080000;
constexpr uint32_t ITEM_GROUP_SWORD = 0x01070000;
// The turn a weapon held with the alternate grip (kind 6) takes.
constexpr int ALTERNATE_GRIP_ANGLE = 3994;

// The enchant points of the held weapon (one to three along a right-hand weapon, one on a
// left-hand item, the flying weapon's position while it is thrown); false without a unit, body
// model or either hand bone, or with nothing in either hand.
bool GetWeaponEnchantPoints(smUNIT* unit, WeaponPointSet* points);
// The tip of a held javelin (or the flying one); false for any other weapon.
bool GetJavelinPoint(smUNIT* unit, WeaponPointSet* points);
// The game clock at which the unit's weapon enchant ends, 0 when none is on.
uint32_t GetUnitEnchantEnd(const smUNIT* unit);

class cASSAChar : public cAssaSkillEffect {
  public:
    cASSAChar();
    void Start(smUNIT* owner, int auraKind, int life, float weaponScriptDelay);
    void Main() override;
    void Stop();

    int32_t Script2 = -1;
    int32_t WeaponScript[3] = {-1, -1, -1};
    uint32_t WeaponCode = 0;
    int32_t Script2On = 0;
    int32_t AuraKind = 0;
    int32_t Ended = 0;
    int32_t OwnerVisible = 1;

  private:
    // The enchant kinds' scripts at the weapon's current points.
    void StartWeaponScripts(const WeaponPointSet& points, float delay);
    void StopWeaponScripts();
    // Applies a change of the owner's drawn flag to the scripts given; true when it changed.
    bool ApplyOwnerVisibility(int script, int script2 = -1);
    void MainEnchant();
    // False when the javelin is gone: the step ends there.
    bool MainJavelinWeaponTest();
    bool MainFrostJavelin();
    bool MainWindy();
};

class CKeepSkillEffect : public cAssaSkillEffect {
  public:
    void Start(const char* scriptName, smUNIT* owner, int seconds, int kind);
    void Main() override;
};
