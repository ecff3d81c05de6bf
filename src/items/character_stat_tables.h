// The skill codes and per-level values the character stat recomputation reads: one column per
// term, levels 1..10 (the force orbs 1..12), always read through SkillColumnAt.
#pragma once

#include "skills/skill_value_builders.h"
#include "skills/skill_values.h"

#include <cstdint>

namespace character_stats {

using skill_values::Linear;

// Running skills, boosters and crowns.
constexpr uint32_t SK_EXTREME_SHIELD = 0x01010001;
// Nothing here ties a code to its column except the name, so code that tests a skill must pick the
// matching column itself.
constexpr uint32_t SK_PHYSICAL_ABSORPTION = 0x01010003;
constexpr uint32_t SK_MAXIMIZE = 0x01020002;
constexpr uint32_t SK_AUTOMATION = 0x01020003;
constexpr uint32_t SK_METAL_ARMOR = 0x01040001;
constexpr uint32_t SK_SPARK_SHIELD = 0x01040004;
constexpr uint32_t SK_COMPLETION = 0x01080002;
constexpr uint32_t SK_HYPER_SONIC = 0x01100002;
constexpr uint32_t SK_POWER_ENHANCEMENT = 0x01100004;
constexpr uint32_t SK_SWIFT_AXE = 0x02040003;
constexpr uint32_t SK_BERSERKER = 0x02080002;
constexpr uint32_t SK_BLOODY_BERSERKER = 0x02100004;
constexpr uint32_t SK_GOLDEN_FALCON = 0x04040002;
constexpr uint32_t SK_FORCE_OF_NATURAL = 0x04080004;
constexpr uint32_t SK_DIVINE_SHIELD = 0x05040002;
// This skill has two terms in separate groups below, GodBlessAttack in the first pass and
// GodBlessRating in the last.
constexpr uint32_t SK_GOD_BLESS = 0x05080003;
constexpr uint32_t SK_WINDY = 0x06020001;
constexpr uint32_t SK_TRIUMPH_OF_VALHALLA = 0x06040002;
constexpr uint32_t SK_HELL_OF_VALHALLA = 0x06080001;
constexpr uint32_t SK_FROST_JAVELIN = 0x06080003;
constexpr uint32_t SK_TALARIA = 0x06100001;
constexpr uint32_t SK_VIRTUAL_LIFE_CODE = 0x07040004;
constexpr uint32_t SK_BLESSING_KRISHNA = 0x07100004;
constexpr uint32_t SK_SPIRIT_ELEMENTAL_CODE = 0x08040003;
constexpr uint32_t SK_THIRD_ANIMA_CODE = 0x08100004;
constexpr uint32_t SK_RAIN_MAKER_CODE = 0x50040001;
constexpr uint32_t SK_ABSORPTION_OF_GLORY = 0x09010004;
constexpr uint32_t SK_BOOSTER_LIFE = 0x09010007;
constexpr uint32_t SK_BOOSTER_MANA = 0x09010008;
constexpr uint32_t SK_BOOSTER_STAMINA = 0x09010009;
constexpr uint32_t SK_ATANASIA = 0x09020001;
constexpr uint32_t SK_ETERNAL_LIFE = 0x09080001;
constexpr uint32_t SK_CROWN_GOLD = 0x0F010001; // then silver and bronze
// The three crown codes are consecutive and in the order of CrownWeight and CrownPercent: silver
// is one above gold and stands at index 1, weight 60 and 10 percent.
constexpr uint32_t SK_CROWN_SILVER = 0x0F010002;
constexpr uint32_t SK_CROWN_BRONZE = 0x0F010003;
constexpr uint32_t SK_INPES = 0x10040003;
constexpr uint32_t SK_ADVENT_MIGAL = 0x50020004;
constexpr uint32_t SK_ADVENT_MIDRANDA = 0x50080003;
constexpr uint32_t SK_ZENITH = 0x08010003;
// From here to Creed the codes follow the order of the columns of the last pass.
constexpr uint32_t SK_CONCENTRATION = 0x02040001;
constexpr uint32_t SK_HOLY_BODY = 0x05010002;
constexpr uint32_t SK_AMPLIFIED = 0x03100003;
constexpr uint32_t SK_SCOUT_HAWK = 0x04010001;
constexpr uint32_t SK_DRASTIC_SPIRIT = 0x05020004;
constexpr uint32_t SK_ORB = 0x09010001;
constexpr uint32_t SK_REGENERATION_FIELD_CODE = 0x07080002;
constexpr uint32_t SK_POWER_SIEGE = 0x09010005;
constexpr uint32_t SK_STEELERS = 0x20080002;
constexpr uint32_t SK_INSTANT_BULKUP = 0x20040001;
constexpr uint32_t SK_CREED = 0x50100001;
// Learned skills.
constexpr uint32_t SK_POISON_ATTRIBUTE = 0x01010004;
constexpr uint32_t SK_FIRE_ATTRIBUTE = 0x02010002;
constexpr uint32_t SK_ICE_ATTRIBUTE = 0x03010002;
constexpr uint32_t SK_SWORD_MASTERY = 0x05040001;
constexpr uint32_t SK_CRITICAL_MASTERY = 0x03040003;
constexpr uint32_t SK_MECHANIC_WEAPON_MASTERY = 0x01040003;
constexpr uint32_t SK_MELEE_MASTERY = 0x02010001;
constexpr uint32_t SK_WEAPON_DEF_MASTERY = 0x03020003;
constexpr uint32_t SK_SHOOTING_MASTERY = 0x04010002;
constexpr uint32_t SK_DIONS_EYE = 0x04020001;
constexpr uint32_t SK_FATAL_MASTERY = 0x10080002;
constexpr uint32_t SK_THROWING_MASTERY = 0x06010003;
constexpr uint32_t SK_DUALSWORD_MASTERY = 0x10010003;
constexpr uint32_t SK_ATTACK_MASTERY = 0x10020004;
constexpr uint32_t SK_STRENGTH_MASTERY = 0x20010002;
// Two columns belong to this skill, StaminaMasteryRating and StaminaMasteryStamina, and they stand
// in different groups.
constexpr uint32_t SK_STAMINA_MASTERY = 0x20020004;
constexpr uint32_t SK_MENTAL_MASTERY = 0x08020001;
constexpr uint32_t SK_FIRE_JAVELIN = 0x06020004;
constexpr uint32_t SK_BOOST_HEALTH = 0x02080004;
constexpr uint32_t SK_PHYSICAL_TRAINING = 0x05010003;
constexpr uint32_t SK_MEDITATION = 0x07020001;
constexpr uint32_t SK_INNER_PEACE = 0x50010004;
constexpr uint32_t SK_DEFENSE_MASTERY = 0x20100001;
constexpr uint32_t SK_HIGH_REGENERATION = 0x50100004;

// Running skills, first pass.
inline constexpr SkillColumn AutomationColumn = {{30, 35, 40, 44, 48, 52, 55, 58, 63, 66}};
// The gain shrinks with the level, from 5 a level at the start to 2 at the end, so the ten values
// are listed.
inline constexpr SkillColumn MetalArmorColumn = {{6, 11, 16, 20, 24, 28, 31, 34, 36, 38}};
// The first index picks the column and the level picks the entry: level 5 gives 5 from the first
// and 8 from the second.
inline constexpr SkillColumn PhysicalAbsorptionPair[2] = {{{3, 3, 4, 4, 5, 5, 6, 6, 7, 7}},
                                                          {{4, 5, 6, 7, 8, 9, 10, 11, 12, 13}}};
inline constexpr SkillColumn SparkShieldColumn = Linear(8, 8);
inline constexpr SkillColumn CompletionColumn = Linear(5, 2);
inline constexpr SkillColumn HyperSonicColumn = {{3, 6, 9, 11, 13, 15, 16, 17, 18, 19}};
inline constexpr SkillColumn PowerEnhancementColumn = Linear(4, 4);
inline constexpr SkillColumn SwiftAxeColumn = Linear(2, 2);
inline constexpr SkillColumn BerserkerAttack = Linear(20, 4);
// Both arguments are negative: the column carries the sign itself, making this term a loss beside
// the gain of BerserkerAttack.
inline constexpr SkillColumn BerserkerAbsorb = Linear(-2, -2);
inline constexpr SkillColumn BloodyBerserkerAttack = Linear(110, 30);
inline constexpr SkillColumn BloodyBerserkerAbsorb = Linear(-5, -2);
// Fractions need the float column; as whole numbers, levels 1 to 4 would all read 1.
inline constexpr SkillFloatColumn GoldenFalconColumn = {
    {1.0f, 1.2f, 1.6f, 1.8f, 2.2f, 2.5f, 2.8f, 3.1f, 3.4f, 3.7f}};
inline constexpr SkillColumn ForceOfNaturalColumn = Linear(20, 10);
// Rises on every second level: levels 7 and 8 both give 5.
inline constexpr SkillColumn DivineShieldColumn = {{2, 2, 3, 3, 4, 4, 5, 5, 6, 6}};
inline constexpr SkillColumn GodBlessAttack = Linear(6, 6);
inline constexpr SkillColumn WindyColumn = Linear(10, 10);
inline constexpr SkillColumn TriumphColumn = Linear(5, 5);
inline constexpr SkillColumn FrostJavelinPair[2] = {Linear(40, 2), Linear(50, 4)};
// Changes only at levels 4, 7 and 10; the levels between repeat the value before them.
inline constexpr SkillColumn TalariaColumn = {{1, 1, 1, 2, 2, 2, 3, 3, 3, 4}};
inline constexpr SkillColumn KrishnaDefence = Linear(10, 5);
// Steps at levels 4, 7 and 10, so raising the skill from 1 to 3 leaves this term at 2.
inline constexpr SkillColumn KrishnaAbsorb = {{2, 2, 2, 5, 5, 5, 8, 8, 8, 10}};
// A fifth of a point per level, 1.4 at level 7; whole numbers would lose levels 1 to 4 entirely.
inline constexpr SkillFloatColumn SpiritElementalColumn = {
    {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f}};
// Gains 1 a level up to level 4 and 2 a level from there on.
inline constexpr SkillColumn RainMakerColumn = {{5, 6, 7, 8, 10, 12, 14, 16, 18, 20}};
// Holds the same ten values as WeaponDefMasteryColumn, but separately, so changing one skill
// leaves the other alone.
inline constexpr SkillColumn InpesColumn = {{2, 4, 6, 8, 10, 11, 12, 13, 14, 15}};
inline constexpr SkillColumn AdventMigalColumn = Linear(30, 3);
inline constexpr SkillColumn AdventMidrandaColumn = Linear(2, 3);
// Gold, silver and bronze crowns: the weight capacity they set and their mana percent.
inline constexpr int CrownWeight[3] = {100, 60, 30};
inline constexpr int CrownPercent[3] = {15, 10, 5};

// Attributes and Zenith.
inline constexpr SkillColumn PoisonFireAttributeColumn = {{9, 17, 24, 30, 35, 39, 42, 44, 45, 46}};
// Lower than the poison and fire column at every level, by 5 at level 5 (30 against 35) and by 1
// at level 10 (45 against 46).
inline constexpr SkillColumn IceAttributeColumn = {{8, 15, 21, 26, 30, 33, 36, 39, 42, 45}};
inline constexpr SkillColumn ZenithColumn = Linear(2, 1);

// Weapon masteries.
inline constexpr SkillColumn SwordMasteryColumn = Linear(11, 3);
// The first step is 2 and the later ones 1, so from level 2 on the value is the level plus 9.
inline constexpr SkillColumn CriticalMasteryColumn = {{9, 11, 12, 13, 14, 15, 16, 17, 18, 19}};
inline constexpr SkillColumn MechanicMasteryColumn = Linear(5, 4);
inline constexpr SkillColumn MeleeMasteryColumn = {{6, 10, 14, 18, 21, 24, 26, 28, 30, 32}};
inline constexpr SkillColumn WeaponDefMasteryColumn = {{2, 4, 6, 8, 10, 11, 12, 13, 14, 15}};
inline constexpr SkillColumn ShootingMasteryColumn = Linear(16, 4);
inline constexpr SkillColumn DionsEyeColumn = Linear(10, 10);
inline constexpr SkillColumn FatalMasteryColumn = Linear(8, 3);
inline constexpr SkillColumn ThrowingMasteryColumn = {{18, 22, 26, 30, 34, 38, 41, 44, 47, 50}};
// Here the gain grows: 2 a level up to level 4, then 3, and 4 for the last two levels.
inline constexpr SkillColumn DualSwordMasteryColumn = {{5, 7, 9, 11, 14, 17, 20, 23, 27, 31}};
inline constexpr SkillColumn AttackMasteryColumn = Linear(8, 6);
inline constexpr SkillColumn StrengthMasteryColumn = Linear(10, 4);
inline constexpr SkillColumn StaminaMasteryRating = Linear(6, 4);

// Learned skills, second pass.
inline constexpr SkillColumn MentalMasteryColumn = Linear(5, 3);
inline constexpr SkillColumn FireJavelinPair[2] = {Linear(20, 5), Linear(30, 5)};
// The last level stands out: it adds 60, where levels 7 to 9 add 30 each.
inline constexpr SkillColumn BoostHealthColumn = {{10, 25, 40, 60, 80, 100, 130, 160, 190, 250}};
// Gains 3 a level up to level 8 (26), then 2, ending at 30.
inline constexpr SkillColumn PhysicalTrainingColumn = {{5, 8, 11, 14, 17, 20, 23, 26, 28, 30}};
// An even rise of 0.4 from 0.6, written out in full; level 4 gives 1.8.
inline constexpr SkillFloatColumn MeditationColumn = {
    {0.6f, 1.0f, 1.4f, 1.8f, 2.2f, 2.6f, 3.0f, 3.4f, 3.8f, 4.2f}};
inline constexpr SkillColumn InnerPeaceColumn = Linear(4, 3);
inline constexpr SkillColumn StaminaMasteryStamina = Linear(3, 3);
inline constexpr SkillColumn DefenseMasteryColumn = Linear(20, 5);
inline constexpr SkillColumn HighRegenerationColumn = Linear(5, 3);

// Running skills, last pass.
inline constexpr SkillColumn GodBlessRating = Linear(30, 20);
inline constexpr SkillColumn ConcentrationColumn = Linear(32, 32);
inline constexpr SkillColumn HolyBodyColumn = {{8, 12, 16, 19, 22, 25, 27, 29, 31, 33}};
// Amplified has three terms, attack, rating and absorb, and the absorb column is built from
// negative numbers, so the skill gives and takes at once.
inline constexpr SkillColumn AmplifiedAttack = Linear(30, 10);
inline constexpr SkillColumn AmplifiedRating = Linear(30, 5);
inline constexpr SkillColumn AmplifiedAbsorb = Linear(-5, -2);
inline constexpr SkillColumn ScoutHawkColumn = Linear(10, 10);
inline constexpr SkillColumn DrasticSpiritDefence = {{6, 9, 12, 15, 18, 20, 22, 23, 24, 25}};
// Grows faster from level 6 on, by 2 a level instead of 1, while the gain of the defence column
// slows down over the same levels.
inline constexpr SkillColumn DrasticSpiritAbsorb = {{2, 3, 4, 5, 6, 8, 10, 12, 14, 16}};
inline constexpr SkillFloatColumn RegenerationFieldMana = {
    {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f}};
// At each level 1.2 times RegenerationFieldMana, 6.0 against 5.0 at level 5; the two are listed
// separately, so keeping the ratio means changing both.
inline constexpr SkillFloatColumn RegenerationFieldLife = {
    {1.2f, 2.4f, 3.6f, 4.8f, 6.0f, 7.2f, 8.4f, 9.6f, 10.8f, 12.0f}};
inline constexpr SkillColumn SteelersDefence = Linear(5, 6);
inline constexpr SkillColumn SteelersAbsorb = Linear(5, 2);
// Gains 10 a level up to level 5 (50), then 15 a level up to 125.
inline constexpr SkillColumn InstantBulkupColumn = {{10, 20, 30, 40, 50, 65, 80, 95, 110, 125}};
inline constexpr SkillColumn CreedColumn = {{10, 12, 14, 16, 18, 20, 22, 14, 26, 28}};
// The force orb's fixed attack addition by orb level 1..12.
constexpr int FORCE_ORB_STAT_LEVELS = 12;
// A plain array of twelve, two entries longer than the skill columns. Orb level 1 is index 0, so
// level 7 reads index 6, which is 40; a level outside 1..12 has no entry.
inline constexpr int ForceOrbGlow[FORCE_ORB_STAT_LEVELS] = {2, 4, 7, 10, 15, 25, 40, 60, 80, 100, 120, 140};

// The weapon family that earns each class (1..11) its level bonus; class 2 goes by its
// specialisation instead.
inline constexpr uint32_t ClassWeaponFamily[12] = {0,          0x01010000, 0,          0x01060000,
                                                   0x01050000, 0x01080000, 0x01070000, 0x01040000,
                                                   0x01040000, 0x010A0000, 0x01090000, 0x010B0000};

} // namespace character_stats
