// The definition of every skill: the 220 class skills (20 per class group, by tier) and the 37 item,
// force and special rows, with the mana costs of the class skills by level.
#include "skills/skill_tables.h"

namespace {

// Mana cost by skill level 1..10.
constexpr int32_t ManaExtremeShield[10] = {12, 14, 17, 20, 23, 26, 30, 34, 39, 44};
// The lowest level 10 cost of the class skills, 33. Steps are 2 up to level 4, then 3, and 4 for
// the last level.
constexpr int32_t ManaMechanicBomb[10] = {8, 10, 12, 14, 17, 20, 23, 26, 29, 33};
// Grows by a flat 4, which makes the cost 16 + 4 x level: level 5 takes 36.
constexpr int32_t ManaPhysicalAbsorption[10] = {20, 24, 28, 32, 36, 40, 44, 48, 52, 56};
// Steps are 3 up to level 5 and 4 after it, so the cost goes from 34 at level 5 to 38 at level 6.
constexpr int32_t ManaGreatSmash[10] = {22, 25, 28, 31, 34, 38, 42, 46, 50, 54};
// The step widens from 2 to 3 after level 3, to 4 after level 6 and to 5 for level 10.
constexpr int32_t ManaMaximize[10] = {26, 28, 30, 33, 36, 39, 43, 47, 51, 56};
// A flat step of 3, or 21 + 3 x level: 24 at level 1 and 51 at level 10.
constexpr int32_t ManaAutomation[10] = {24, 27, 30, 33, 36, 39, 42, 45, 48, 51};
// The row lists no weapon kind, so class, mana and charge decide the use. With the companion,
// level 10 costs 55 - 11 = 44.
constexpr int32_t ManaSpark[10] = {26, 28, 31, 34, 37, 40, 44, 46, 50, 55};
// CanUseSkill compares this cost before it looks at the body armour, so a level 1 use with less
// than 32 mana (undiscounted) is refused whatever is worn.
constexpr int32_t ManaMetalArmor[10] = {32, 35, 38, 41, 44, 48, 52, 56, 60, 64};
// A flat step of 3, or 23 + 3 x level. It starts level with Maximize at 26 but ends 3 lower, at
// 53.
constexpr int32_t ManaGrandSmash[10] = {26, 29, 32, 35, 38, 41, 44, 47, 50, 53};
// Each entry is 8 above the one of Maximize, with the same steps. The row asks for a shield kind,
// which CanUseSkill looks for in the shield hand.
constexpr int32_t ManaSparkShield[10] = {34, 36, 38, 41, 44, 47, 51, 55, 59, 64};
// The first step is 3, the second 2, then three of 3 and four of 4: 35 at level 1, 65 at level 10.
constexpr int32_t ManaImpulsion[10] = {35, 38, 40, 43, 46, 49, 53, 57, 61, 65};
// A flat step of 4, or 46 + 4 x level: level 6 takes 70.
constexpr int32_t ManaCompletion[10] = {50, 54, 58, 62, 66, 70, 74, 78, 82, 86};
// A flat step of 5, or 55 + 5 x level. It starts at 60 like Metal Glolem but is 9 dearer at level
// 10.
constexpr int32_t ManaMagneticSphere[10] = {60, 65, 70, 75, 80, 85, 90, 95, 100, 105};
// A flat step of 4, or 56 + 4 x level: level 10 takes 96, and 96 - 19 = 77 with the companion,
// since 19.2 is cut to 19.
constexpr int32_t ManaMetalGlolem[10] = {60, 64, 68, 72, 76, 80, 84, 88, 92, 96};
// Starts below the three skills before it in spite of its higher tier: 52 + 3 x level, so 55 at
// level 1.
constexpr int32_t ManaLandMining[10] = {55, 58, 61, 64, 67, 70, 73, 76, 79, 82};
// A flat step of 5, or 75 + 5 x level; level 10 takes 125, second only to Power Enhancement.
constexpr int32_t ManaHyperSonic[10] = {80, 85, 90, 95, 100, 105, 110, 115, 120, 125};
// A flat step of 3, or 57 + 3 x level: each level costs 5 more than the same level of Land Mining.
constexpr int32_t ManaRollingSmash[10] = {60, 63, 66, 69, 72, 75, 78, 81, 84, 87};
// The dearest class skill at every level, 80 + 5 x level. At level 10 the player needs 130 mana,
// or 104 with the companion.
constexpr int32_t ManaPowerEnhancement[10] = {85, 90, 95, 100, 105, 110, 115, 120, 125, 130};
// From here to the end the groups share three growth patterns by tier. Tiers 1 and 2 use this one:
// two steps of 2, four of 3, three of 4, so level 10 costs 28 more than level 1.
constexpr int32_t ManaRaving[10] = {18, 20, 22, 25, 28, 31, 34, 38, 42, 46};
// One step of 4 above Raving at level 1, the usual distance between neighbours of a tier.
constexpr int32_t ManaImpact[10] = {22, 24, 26, 29, 32, 35, 38, 42, 46, 50};
// The second tier starts at the cost where the first one ended, so the values equal those of
// Impact. The arrays are separate, and a change to one leaves the other skill alone.
constexpr int32_t ManaTripleImpact[10] = {22, 24, 26, 29, 32, 35, 38, 42, 46, 50};
// At level 7 the cost is 26 + 16 = 42: two steps of 2 and four of 3.
constexpr int32_t ManaBrutalSwing[10] = {26, 28, 30, 33, 36, 39, 42, 46, 50, 54};
// The row lists no weapon kind, so it can be used with any weapon in hand. Level 7 costs 46, or 37
// with the companion.
constexpr int32_t ManaRoar[10] = {30, 32, 34, 37, 40, 43, 46, 50, 54, 58};
// Last of the second tier: 34 at level 1, from which the third tier starts again with larger
// steps.
constexpr int32_t ManaRageOfZechram[10] = {34, 36, 38, 41, 44, 47, 50, 54, 58, 62};
// Tiers 3 and 4 grow by two steps of 3, four of 4 and three of 5, 37 in all. So this starts at 34
// like Rage of Zechram but ends at 71 instead of 62.
constexpr int32_t ManaConcentration[10] = {34, 37, 40, 44, 48, 52, 56, 61, 66, 71};
// Level 4 takes 38 + 3 + 3 + 4 = 48, where the step first reaches 4.
constexpr int32_t ManaAvengingCrash[10] = {38, 41, 44, 48, 52, 56, 60, 65, 70, 75};
// The name speaks of an axe, but the row lists no weapon kind, so CanUseSkill asks for none.
constexpr int32_t ManaSwiftAxe[10] = {42, 45, 48, 52, 56, 60, 64, 69, 74, 79};
// Closes the third tier at 46; level 8 takes 73, where the step first reaches 5.
constexpr int32_t ManaBoneCrash[10] = {46, 49, 52, 56, 60, 64, 68, 73, 78, 83};
// Opens the fourth tier with the values of Bone Crash, held in an array of its own so either can
// be changed alone.
constexpr int32_t ManaDestroyer[10] = {46, 49, 52, 56, 60, 64, 68, 73, 78, 83};
// With the companion, level 1 costs 50 - 10 = 40 and level 10 costs 87 - 17 = 70.
constexpr int32_t ManaBerserker[10] = {50, 53, 56, 60, 64, 68, 72, 77, 82, 87};
// Last fighter column with the 37 point growth. Boost Health follows it in the table as a passive
// without a column.
constexpr int32_t ManaCycloneStrike[10] = {54, 57, 60, 64, 68, 72, 76, 81, 86, 91};
// Tier 5 grows by two steps of 4, four of 5 and three of 6, 46 in all: 58 becomes 104. The start
// lies 4 above Cyclone Strike, as the passive Boost Health between them has no column.
constexpr int32_t ManaDownHit[10] = {58, 62, 66, 71, 76, 81, 86, 92, 98, 104};
// Level 3 takes 62 + 4 + 4 = 70; from there on each level adds 5, and 6 after level 7.
constexpr int32_t ManaPowerDash[10] = {62, 66, 70, 75, 80, 85, 90, 96, 102, 108};
// With the companion, level 10 costs 112 - 22 = 90, the discount of 22.4 being cut.
constexpr int32_t ManaMortalBlow[10] = {66, 70, 74, 79, 84, 89, 94, 100, 106, 112};
// The dearest fighter skill at each level: 70 at the start, 116 at level 10.
constexpr int32_t ManaBloodyBerserker[10] = {70, 74, 78, 83, 88, 93, 98, 104, 110, 116};
// Shares the lowest level 1 cost, 8, with Mechanic Bomb and Shield Strike, but ends at 36 with the
// growth of tiers 1 and 2.
constexpr int32_t ManaPikeWind[10] = {8, 10, 12, 15, 18, 21, 24, 28, 32, 36};
// Starts 8 above Pike Wind, two steps of 4, because the passive Ice Attribute stands between them.
// Its row lists no weapon kind.
constexpr int32_t ManaCriticalHit[10] = {16, 18, 20, 23, 26, 29, 32, 36, 40, 44};
// Ends the first tier at 20; level 10 takes 48, or 39 with the companion.
constexpr int32_t ManaJumpingCrash[10] = {20, 22, 24, 27, 30, 33, 36, 40, 44, 48};
// Same values as Jumping Crash, since the second tier starts where the first ended; the two arrays
// are independent.
constexpr int32_t ManaGroundPike[10] = {20, 22, 24, 27, 30, 33, 36, 40, 44, 48};
// At level 3 the cost is 28, at level 4 it is 31: the step changes from 2 to 3 there.
constexpr int32_t ManaTornado[10] = {24, 26, 28, 31, 34, 37, 40, 44, 48, 52};
// Lies 8 above Tornado at each level, as the passive Weapon DEF Mastery fills the row between
// them.
constexpr int32_t ManaExpansion[10] = {32, 34, 36, 39, 42, 45, 48, 52, 56, 60};
// Starts at 32 like Expansion but follows the growth of tiers 3 and 4, so the two part at level 2
// (35 against 34) and end at 69 against 60.
constexpr int32_t ManaVenomSpear[10] = {32, 35, 38, 42, 46, 50, 54, 59, 64, 69};
// The row asks for no weapon, so the cost of 36 to 73 is held against mana alone before the
// exclusion tests.
constexpr int32_t ManaVanish[10] = {36, 39, 42, 46, 50, 54, 58, 63, 68, 73};
// Lies 8 above Vanish at each level, with the passive Critical Mastery between them.
constexpr int32_t ManaChainLancer[10] = {44, 47, 50, 54, 58, 62, 66, 71, 76, 81};
// The fourth tier opens with the values of Chain Lancer; a change here does not reach that skill.
constexpr int32_t ManaAssassinEye[10] = {44, 47, 50, 54, 58, 62, 66, 71, 76, 81};
// Level 7 takes 48 + 6 + 16 = 70, the last level before the step becomes 5.
constexpr int32_t ManaChargingStrike[10] = {48, 51, 54, 58, 62, 66, 70, 75, 80, 85};
// With the companion, level 1 costs 52 - 10 = 42; the 10.4 is cut, not rounded up.
constexpr int32_t ManaVague[10] = {52, 55, 58, 62, 66, 70, 74, 79, 84, 89};
// Ends the fourth tier at 56, and level 10 takes 93.
constexpr int32_t ManaShadowMaster[10] = {56, 59, 62, 66, 70, 74, 78, 83, 88, 93};
// Starts at 56 like Shadow Master but grows by 46 instead of 37, so level 10 takes 102 against 93.
constexpr int32_t ManaDancingReaper[10] = {56, 60, 64, 69, 74, 79, 84, 90, 96, 102};
// Level 10 takes 106, which is 21 less with the companion, so 85.
constexpr int32_t ManaFinalSpear[10] = {60, 64, 68, 73, 78, 83, 88, 94, 100, 106};
// The row lists no weapon kind, unlike the other three pikeman skills of this tier.
constexpr int32_t ManaAmplified[10] = {64, 68, 72, 77, 82, 87, 92, 98, 104, 110};
// Closes the pikeman group at 68 to 114, 2 below the dearest fighter skill at each level.
constexpr int32_t ManaSideSpinAttack[10] = {68, 72, 76, 81, 86, 91, 96, 102, 108, 114};
// The archer group starts at 9, one above Pike Wind, and keeps that distance at each level.
constexpr int32_t ManaScoutHawk[10] = {9, 11, 13, 16, 19, 22, 25, 29, 33, 37};
// Lies 8 above Scout Hawk, since the passive Shooting Mastery takes the row between them.
constexpr int32_t ManaWindArrow[10] = {17, 19, 21, 24, 27, 30, 33, 37, 41, 45};
// Level 5 takes 21 + 2 + 2 + 3 + 3 = 31.
constexpr int32_t ManaPerfectAim[10] = {21, 23, 25, 28, 31, 34, 37, 41, 45, 49};
// The passive Dion's Eye opens the second tier without a column, so this first paid skill of the
// tier starts at 25 and not at the 21 of Perfect Aim.
constexpr int32_t ManaFalcon[10] = {25, 27, 29, 32, 35, 38, 41, 45, 49, 53};
// With the companion, level 1 costs 29 - 5 = 24, the 5.8 being cut to 5.
constexpr int32_t ManaArrowOfRage[10] = {29, 31, 33, 36, 39, 42, 45, 49, 53, 57};
// Ends the second tier at 33, the start of the next tier as well; level 10 takes 61.
constexpr int32_t ManaAvalanche[10] = {33, 35, 37, 40, 43, 46, 49, 53, 57, 61};
// Equal to Avalanche at level 1 only: the steps of tiers 3 and 4 bring it to 70 at level 10, 9
// more.
constexpr int32_t ManaElementalShot[10] = {33, 36, 39, 43, 47, 51, 55, 60, 65, 70};
// The row lists no weapon kind, so no bow is needed; level 10 takes 74.
constexpr int32_t ManaGoldenFalcon[10] = {37, 40, 43, 47, 51, 55, 59, 64, 69, 74};
// Level 10 takes 78, or 63 with the companion.
constexpr int32_t ManaBombShot[10] = {41, 44, 47, 51, 55, 59, 63, 68, 73, 78};
// Ends the third tier at 45 to 82, one above Chain Lancer at each level.
constexpr int32_t ManaPerforation[10] = {45, 48, 51, 55, 59, 63, 67, 72, 77, 82};
// Same values as Perforation in an array of its own. The row is a summon without a weapon kind.
constexpr int32_t ManaRecallWolverine[10] = {45, 48, 51, 55, 59, 63, 67, 72, 77, 82};
// Lies 8 above Recall Wolverine at each level; the passive Evasion Mastery between them costs
// nothing.
constexpr int32_t ManaPhoenixShot[10] = {53, 56, 59, 63, 67, 71, 75, 80, 85, 90};
// The mana test comes before the party buff test, so a use the player cannot pay for is refused
// before their own running cast is looked up.
constexpr int32_t ManaForceOfNatural[10] = {57, 60, 63, 67, 71, 75, 79, 84, 89, 94};
// Starts at 57 like Force of Natural and grows by the 46 of tier 5, to 103.
constexpr int32_t ManaEvadeShot[10] = {57, 61, 65, 70, 75, 80, 85, 91, 97, 103};
// Level 8 takes 95, where the step first becomes 6.
constexpr int32_t ManaThunderRoop[10] = {61, 65, 69, 74, 79, 84, 89, 95, 101, 107};
// With the companion, level 1 costs 65 - 13 = 52 and level 10 costs 111 - 22 = 89.
constexpr int32_t ManaNatureSplash[10] = {65, 69, 73, 78, 83, 88, 93, 99, 105, 111};
// The dearest archer skill, one below Bloody Berserker at each level.
constexpr int32_t ManaCircleTrap[10] = {69, 73, 77, 82, 87, 92, 97, 103, 109, 115};
// The knight group starts at 10 and has the growth of tiers 1 and 2, so level 10 takes 38.
constexpr int32_t ManaSwordBlast[10] = {10, 12, 14, 17, 20, 23, 26, 30, 34, 38};
// One step of 4 above Sword Blast; the row lists no weapon kind.
constexpr int32_t ManaHolyBody[10] = {14, 16, 18, 21, 24, 27, 30, 34, 38, 42};
// Lies 8 above Holy Body, as the passive Physical Training stands between them.
constexpr int32_t ManaDoubleCrash[10] = {22, 24, 26, 29, 32, 35, 38, 42, 46, 50};
// The second tier starts with the values of Double Crash, in a separate array.
constexpr int32_t ManaHolyValor[10] = {22, 24, 26, 29, 32, 35, 38, 42, 46, 50};
// The same ten values as Brutal Swing, the second row of the same tier in the fighter group.
constexpr int32_t ManaBrandish[10] = {26, 28, 30, 33, 36, 39, 42, 46, 50, 54};
// Level 6 takes 43 and level 8 takes 50: the step of 3 gives way to 4 after level 7.
constexpr int32_t ManaPiercing[10] = {30, 32, 34, 37, 40, 43, 46, 50, 54, 58};
// Ends the second tier at 34; the row asks for no weapon.
constexpr int32_t ManaDrasticSpirit[10] = {34, 36, 38, 41, 44, 47, 50, 54, 58, 62};
// First paid skill of the third tier, at 38, because Sword Mastery takes the row before it without
// a column. The shield is looked for in the shield hand.
constexpr int32_t ManaDivineShield[10] = {38, 41, 44, 48, 52, 56, 60, 65, 70, 75};
// With the companion, level 10 costs 79 - 15 = 64.
constexpr int32_t ManaHolyIncantation[10] = {42, 45, 48, 52, 56, 60, 64, 69, 74, 79};
// Ends the third tier at 46, and Sword of Justice starts the next codes with the same values.
constexpr int32_t ManaGrandCross[10] = {46, 49, 52, 56, 60, 64, 68, 73, 78, 83};
// Arrays follow the table rows, not the codes: this one has the last code of the fourth tier but
// stands first in it, so 58 comes before the 50 of Godly Shield.
constexpr int32_t ManaDevinePiercing[10] = {58, 61, 64, 68, 72, 76, 80, 85, 90, 95};
// The second code of its tier, 4 above Sword of Justice at each level. It too needs its listed
// kind in the shield hand.
constexpr int32_t ManaGodlyShield[10] = {50, 53, 56, 60, 64, 68, 72, 77, 82, 87};
// Level 9 takes 86, or 69 with the companion, whose share of 17.2 is cut to 17.
constexpr int32_t ManaGodBless[10] = {54, 57, 60, 64, 68, 72, 76, 81, 86, 91};
// The first code of the fourth tier, though its row comes last in it, which is why the cost drops
// back to 46 here.
constexpr int32_t ManaSwordOfJustice[10] = {46, 49, 52, 56, 60, 64, 68, 73, 78, 83};
// Starts at 58 like Devine Piercing but grows faster, to 104 against 95.
constexpr int32_t ManaSoulBreaker[10] = {58, 62, 66, 71, 76, 81, 86, 92, 98, 104};
// Level 2 takes 66 and level 4 takes 75, past the change from steps of 4 to steps of 5.
constexpr int32_t ManaCrescentMoon[10] = {62, 66, 70, 75, 80, 85, 90, 96, 102, 108};
// The same ten values as Mortal Blow, the third skill of the fighter's tier 5.
constexpr int32_t ManaSaintBlade[10] = {66, 70, 74, 79, 84, 89, 94, 100, 106, 112};
// The dearest knight skill, 70 to 116; its row asks for no weapon.
constexpr int32_t ManaHolyBenedic[10] = {70, 74, 78, 83, 88, 93, 98, 104, 110, 116};
// Same values as Pike Wind. With the companion, level 1 costs 8 - 1 = 7, the 1.6 being cut to 1,
// so low costs gain little.
constexpr int32_t ManaShieldStrike[10] = {8, 10, 12, 15, 18, 21, 24, 28, 32, 36};
// Level 10 takes 40, exactly 32 with the companion.
constexpr int32_t ManaFarina[10] = {12, 14, 16, 19, 22, 25, 28, 32, 36, 40};
// Lies 8 above Farina at each level, the passive Throwing Mastery being between them.
constexpr int32_t ManaBiggerSpear[10] = {20, 22, 24, 27, 30, 33, 36, 40, 44, 48};
// Equal to Bigger Spear value for value, but the row lists no weapon kind, so no javelin is
// needed.
constexpr int32_t ManaWindy[10] = {20, 22, 24, 27, 30, 33, 36, 40, 44, 48};
// Level 7 takes 40 and level 8 takes 44, where the step becomes 4.
constexpr int32_t ManaTwistJavelin[10] = {24, 26, 28, 31, 34, 37, 40, 44, 48, 52};
// Paying this is not enough: CanUseSkill also wants an item of the listed kind with special kind 1
// or 2 in the shield hand.
constexpr int32_t ManaSoulSucker[10] = {28, 30, 32, 35, 38, 41, 44, 48, 52, 56};
// Ends the second tier at 32 and reaches 60 at level 10.
constexpr int32_t ManaFireJavelin[10] = {32, 34, 36, 39, 42, 45, 48, 52, 56, 60};
// Takes 32 at level 1 like Fire Javelin, then 35 against 34, and ends 9 dearer at 69.
constexpr int32_t ManaSplitJavelin[10] = {32, 35, 38, 42, 46, 50, 54, 59, 64, 69};
// The row lists eight weapon kinds, so almost the whole list is compared before a hand that fits
// none is refused; the mana test comes first.
constexpr int32_t ManaTriumphOfValhalla[10] = {36, 39, 42, 46, 50, 54, 58, 63, 68, 73};
// With the companion, level 1 costs 40 - 8 = 32 and level 10 costs 77 - 15 = 62.
constexpr int32_t ManaLightningJavelin[10] = {40, 43, 46, 50, 54, 58, 62, 67, 72, 77};
// Ends the third tier at 44; level 5 takes 58.
constexpr int32_t ManaStormJavelin[10] = {44, 47, 50, 54, 58, 62, 66, 71, 76, 81};
// Same values as Storm Javelin. The player's own running cast blocks a new one even when the mana
// suffices, while a received one does not.
constexpr int32_t ManaHellOfVahalla[10] = {44, 47, 50, 54, 58, 62, 66, 71, 76, 81};
// Level 10 takes 85, 17 less with the companion.
constexpr int32_t ManaXRage[10] = {48, 51, 54, 58, 62, 66, 70, 75, 80, 85};
// The one javelin skill of this group whose row has the timed use handler; 52 to 89.
constexpr int32_t ManaFrostJavelin[10] = {52, 55, 58, 62, 66, 70, 74, 79, 84, 89};
// Ends the fourth tier at 56, where Talaria starts as well.
constexpr int32_t ManaVenchence[10] = {56, 59, 62, 66, 70, 74, 78, 83, 88, 93};
// Same start as Venchence, but 60 against 59 at level 2 and 102 against 93 at level 10.
constexpr int32_t ManaTalaria[10] = {56, 60, 64, 69, 74, 79, 84, 90, 96, 102};
// Level 6 takes 60 + 8 + 15 = 83.
constexpr int32_t ManaGalaxyCoup[10] = {60, 64, 68, 73, 78, 83, 88, 94, 100, 106};
// A summon without a weapon kind; level 10 takes 110, or 88 with the companion.
constexpr int32_t ManaSummonArcuda[10] = {64, 68, 72, 77, 82, 87, 92, 98, 104, 110};
// The dearest skill of its group, equal to Side Spin Attack at each level.
constexpr int32_t ManaSnippyFear[10] = {68, 72, 76, 81, 86, 91, 96, 102, 108, 114};
// Starts at 9 like the archer group; level 10 takes 37, or 30 with the companion.
constexpr int32_t ManaHealing[10] = {9, 11, 13, 16, 19, 22, 25, 29, 33, 37};
// One step of 4 above Healing; unlike that skill it needs a listed weapon kind in hand.
constexpr int32_t ManaHolyBolt[10] = {13, 15, 17, 20, 23, 26, 29, 33, 37, 41};
// No passive interrupts this tier, so its four skills start at 9, 13, 17 and 21.
constexpr int32_t ManaMultiSpark[10] = {17, 19, 21, 24, 27, 30, 33, 37, 41, 45};
// Ends the first tier at 21; the row lists no weapon kind.
constexpr int32_t ManaHolyMind[10] = {21, 23, 25, 28, 31, 34, 37, 41, 45, 49};
// Starts 4 above Holy Mind, since Meditation opens the tier as a passive without a column.
constexpr int32_t ManaDivineLightning[10] = {25, 27, 29, 32, 35, 38, 41, 45, 49, 53};
// Level 4 takes 36, with the first step of 3.
constexpr int32_t ManaHolyReflection[10] = {29, 31, 33, 36, 39, 42, 45, 49, 53, 57};
// Costs the caster once for the use; 33 at level 1 and 61 at level 10.
constexpr int32_t ManaGrandHealing[10] = {33, 35, 37, 40, 43, 46, 49, 53, 57, 61};
// The third tier starts at the 33 of Grand Healing and climbs to 70 with its larger steps.
constexpr int32_t ManaVigorBall[10] = {33, 36, 39, 43, 47, 51, 55, 60, 65, 70};
// Level 10 takes 74, or 60 with the companion, because 14.8 is cut to 14.
constexpr int32_t ManaResurrection[10] = {37, 40, 43, 47, 51, 55, 59, 64, 69, 74};
// Lies 4 above Resurrection at each level; neither row lists a weapon kind.
constexpr int32_t ManaExtinction[10] = {41, 44, 47, 51, 55, 59, 63, 68, 73, 78};
// Ends the third tier at 45. The ten values are those of Perforation too.
constexpr int32_t ManaVirtualLife[10] = {45, 48, 51, 55, 59, 63, 67, 72, 77, 82};
// Same values as Virtual Life, but this row needs a listed weapon kind.
constexpr int32_t ManaGlacialSpike[10] = {45, 48, 51, 55, 59, 63, 67, 72, 77, 82};
// The only class skill that starts at 49: in the archer and assassin groups a passive takes this
// place.
constexpr int32_t ManaRegenerationField[10] = {49, 52, 55, 59, 63, 67, 71, 76, 81, 86};
// Level 8 takes 80, where the step grows from 4 to 5.
constexpr int32_t ManaChainLightening[10] = {53, 56, 59, 63, 67, 71, 75, 80, 85, 90};
// Ends the fourth tier at 57 and reaches 94.
constexpr int32_t ManaSummonMuspell[10] = {57, 60, 63, 67, 71, 75, 79, 84, 89, 94};
// Starts at the 57 of Summon Muspell and reaches 103 with the steps of tier 5.
constexpr int32_t ManaSpiritImpact[10] = {57, 61, 65, 70, 75, 80, 85, 91, 97, 103};
// With the companion, level 1 costs 61 - 12 = 49, the 12.2 being cut.
constexpr int32_t ManaPiercingIce[10] = {61, 65, 69, 74, 79, 84, 89, 95, 101, 107};
// Level 7 takes 65 + 8 + 20 = 93, the last level before the steps of 6.
constexpr int32_t ManaSummonRamiel[10] = {65, 69, 73, 78, 83, 88, 93, 99, 105, 111};
// The dearest priestess skill, 69 to 115; the row asks for no weapon.
constexpr int32_t ManaBlessingKrishna[10] = {69, 73, 77, 82, 87, 92, 97, 103, 109, 115};
// The only row with the Agony use handler. The mana cost still applies: 10 at level 1, 38 at level
// 10.
constexpr int32_t ManaAgony[10] = {10, 12, 14, 17, 20, 23, 26, 30, 34, 38};
// Level 10 takes 42, or 34 with the companion.
constexpr int32_t ManaFireBolt[10] = {14, 16, 18, 21, 24, 27, 30, 34, 38, 42};
// Asks for no weapon, unlike Fire Bolt and Fire Ball on either side of it in the table.
constexpr int32_t ManaZenith[10] = {18, 20, 22, 25, 28, 31, 34, 38, 42, 46};
// Ends the first tier at 22, as Impact and Double Crash do in their groups.
constexpr int32_t ManaFireBall[10] = {22, 24, 26, 29, 32, 35, 38, 42, 46, 50};
// Starts 4 above Fire Ball, because Mental Mastery opens the tier without a column.
constexpr int32_t ManaWatorado[10] = {26, 28, 30, 33, 36, 39, 42, 46, 50, 54};
// The cost is the same for each element, as only the level picks the entry.
constexpr int32_t ManaEnchantWeapon[10] = {30, 32, 34, 37, 40, 43, 46, 50, 54, 58};
// Ends the second tier at 34 and reaches 62.
constexpr int32_t ManaDeathRay[10] = {34, 36, 38, 41, 44, 47, 50, 54, 58, 62};
// Starts at the 34 of Death Ray but ends at 71, 9 higher.
constexpr int32_t ManaEnergyShield[10] = {34, 37, 40, 44, 48, 52, 56, 61, 66, 71};
// Level 3 takes 44 and level 4 takes 48, where the step goes from 3 to 4.
constexpr int32_t ManaDiastrophism[10] = {38, 41, 44, 48, 52, 56, 60, 65, 70, 75};
// Refused while the player's own Third Anima runs, even with enough mana.
constexpr int32_t ManaSpiritElemental[10] = {42, 45, 48, 52, 56, 60, 64, 69, 74, 79};
// Ends the third tier at 46; with the companion, level 10 costs 83 - 16 = 67.
constexpr int32_t ManaDancingSword[10] = {46, 49, 52, 56, 60, 64, 68, 73, 78, 83};
// Same values as Dancing Sword, kept apart so that the summon can be priced alone.
constexpr int32_t ManaFireElement[10] = {46, 49, 52, 56, 60, 64, 68, 73, 78, 83};
// Level 6 takes 64, or 52 with the companion, since 12.8 is cut to 12.
constexpr int32_t ManaFrameWave[10] = {50, 53, 56, 60, 64, 68, 72, 77, 82, 87};
// The row has no weapon kind; cost 54 to 91.
constexpr int32_t ManaDestruction[10] = {54, 57, 60, 64, 68, 72, 76, 81, 86, 91};
// Ends the fourth tier at 58; level 10 takes 95, exactly 76 with the companion.
constexpr int32_t ManaMeteor[10] = {58, 61, 64, 68, 72, 76, 80, 85, 90, 95};
// Starts at the 58 of Meteor, then 62 against 61, and ends 9 above it at 104.
constexpr int32_t ManaSilraphim[10] = {58, 62, 66, 71, 76, 81, 86, 92, 98, 104};
// The only row with a passive use handler that has a mana column, so UpdateSkillUsable does not
// return early for it but weighs these costs.
constexpr int32_t ManaVisTenus[10] = {62, 66, 70, 75, 80, 85, 90, 96, 102, 108};
// Level 9 takes 106, or 85 with the companion.
constexpr int32_t ManaPrimaIgnis[10] = {66, 70, 74, 79, 84, 89, 94, 100, 106, 112};
// Shut out by the player's own running Spirit Elemental, and the other way round, whatever mana is
// left.
constexpr int32_t ManaThirdAnima[10] = {70, 74, 78, 83, 88, 93, 98, 104, 110, 116};
// The assassin group starts at 9, with the values of Scout Hawk and Healing.
constexpr int32_t ManaStingger[10] = {9, 11, 13, 16, 19, 22, 25, 29, 33, 37};
// Level 10 takes 41, or 33 with the companion, the 8.2 being cut.
constexpr int32_t ManaRunningHit[10] = {13, 15, 17, 20, 23, 26, 29, 33, 37, 41};
// Lies 8 above Running Hit because the passive DualSword Mastery stands between them. The row
// lists no weapon kind.
constexpr int32_t ManaWisp[10] = {21, 23, 25, 28, 31, 34, 37, 41, 45, 49};
// The second tier starts with the values of Wisp; this row does need a listed weapon kind.
constexpr int32_t ManaVenomThrone[10] = {21, 23, 25, 28, 31, 34, 37, 41, 45, 49};
// Level 5 takes 35 and level 7 takes 41, all in steps of 3.
constexpr int32_t ManaAlas[10] = {25, 27, 29, 32, 35, 38, 41, 45, 49, 53};
// Last column of the second tier: the passive Attack Mastery closes that tier.
constexpr int32_t ManaSoulShock[10] = {29, 31, 33, 36, 39, 42, 45, 49, 53, 57};
// Starts 4 above Soul Shock and already has the larger steps of tier 3, so the gap widens to 13 at
// level 10.
constexpr int32_t ManaSoreSword[10] = {33, 36, 39, 43, 47, 51, 55, 60, 65, 70};
// Level 2 takes 40, or 32 with the companion.
constexpr int32_t ManaBeatUp[10] = {37, 40, 43, 47, 51, 55, 59, 64, 69, 74};
// The row asks for no weapon; 41 to 78, as for Bomb Shot.
constexpr int32_t ManaInpes[10] = {41, 44, 47, 51, 55, 59, 63, 68, 73, 78};
// Ends the third tier at 45, again without a weapon kind.
constexpr int32_t ManaBlind[10] = {45, 48, 51, 55, 59, 63, 67, 72, 77, 82};
// Same values as Blind, but a listed weapon kind must be in hand.
constexpr int32_t ManaFrostWind[10] = {45, 48, 51, 55, 59, 63, 67, 72, 77, 82};
// Lies 8 above Frost Wind at each level, with the passive Fatal Mastery between them.
constexpr int32_t ManaPolluted[10] = {53, 56, 59, 63, 67, 71, 75, 80, 85, 90};
// Ends the fourth tier at 57; level 8 takes 84.
constexpr int32_t ManaPastingShadow[10] = {57, 60, 63, 67, 71, 75, 79, 84, 89, 94};
// Starts at the 57 of Pasting Shadow; from level 2 on it is dearer, 61 against 60.
constexpr int32_t ManaShadowBomb[10] = {57, 61, 65, 70, 75, 80, 85, 91, 97, 103};
// Level 10 takes 107, or 86 with the companion.
constexpr int32_t ManaRisingSlash[10] = {61, 65, 69, 74, 79, 84, 89, 95, 101, 107};
// Level 4 takes 78, with the first step of 5.
constexpr int32_t ManaViolenceStab[10] = {65, 69, 73, 78, 83, 88, 93, 99, 105, 111};
// The dearest assassin skill, 69 to 115, the same values as Circle Trap.
constexpr int32_t ManaStorm[10] = {69, 73, 77, 82, 87, 92, 97, 103, 109, 115};
// The martial group starts at 10, as the knight, magician and shaman groups do.
constexpr int32_t ManaLowKick[10] = {10, 12, 14, 17, 20, 23, 26, 30, 34, 38};
// Lies 8 above Low Kick, because the passive Strength Mastery takes the row between them.
constexpr int32_t ManaDoubleBackspinBlow[10] = {18, 20, 22, 25, 28, 31, 34, 38, 42, 46};
// Ends the first tier at 22; level 10 takes 50, or 40 with the companion.
constexpr int32_t ManaHyperStraight[10] = {22, 24, 26, 29, 32, 35, 38, 42, 46, 50};
// Same values as Hyper Straight, but its row lists no weapon kind.
constexpr int32_t ManaRageUp[10] = {22, 24, 26, 29, 32, 35, 38, 42, 46, 50};
// Level 8 takes 46, the first level with a step of 4.
constexpr int32_t ManaPatriot[10] = {26, 28, 30, 33, 36, 39, 42, 46, 50, 54};
// Last column of the second tier, since Stamina Mastery after it is passive.
constexpr int32_t ManaRushElbow[10] = {30, 32, 34, 37, 40, 43, 46, 50, 54, 58};
// Starts 4 above Rush Elbow with the steps of tier 3, so level 10 takes 71 against 58.
constexpr int32_t ManaInstantBulkup[10] = {34, 37, 40, 44, 48, 52, 56, 61, 66, 71};
// Level 7 takes 60, or 48 with the companion.
constexpr int32_t ManaTigerCannon[10] = {38, 41, 44, 48, 52, 56, 60, 65, 70, 75};
// No weapon kind is listed; the cost runs from 42 to 79.
constexpr int32_t ManaWarcry[10] = {42, 45, 48, 52, 56, 60, 64, 69, 74, 79};
// Ends the third tier at 46; level 9 takes 78.
constexpr int32_t ManaJumpingHeelkick[10] = {46, 49, 52, 56, 60, 64, 68, 73, 78, 83};
// Same values as Jumping Heelkick in a separate array, as at the start of a tier in other groups.
constexpr int32_t ManaCombination[10] = {46, 49, 52, 56, 60, 64, 68, 73, 78, 83};
// The only martial skill of this tier without a weapon kind; 50 to 87.
constexpr int32_t ManaSteelers[10] = {50, 53, 56, 60, 64, 68, 72, 77, 82, 87};
// With the companion, level 10 costs 91 - 18 = 73.
constexpr int32_t ManaBodycheck[10] = {54, 57, 60, 64, 68, 72, 76, 81, 86, 91};
// Ends the fourth tier at 58 and reaches 95.
constexpr int32_t ManaTyphoon[10] = {58, 61, 64, 68, 72, 76, 80, 85, 90, 95};
// First paid skill of tier 5, 4 above Typhoon, because Defense Mastery opens the tier as a
// passive. Level 10 takes 108.
constexpr int32_t ManaHuntingHawk[10] = {62, 66, 70, 75, 80, 85, 90, 96, 102, 108};
// Level 3 takes 74 and level 4 takes 79, where the step becomes 5.
constexpr int32_t ManaLineBreaking[10] = {66, 70, 74, 79, 84, 89, 94, 100, 106, 112};
// The dearest martial skill, 70 to 116; at level 10 the companion saves 23 and leaves 93.
constexpr int32_t ManaHardTraining[10] = {70, 74, 78, 83, 88, 93, 98, 104, 110, 116};
// The shaman group starts at 10 and needs its own listed weapon kind for this skill.
constexpr int32_t ManaDarkBolt[10] = {10, 12, 14, 17, 20, 23, 26, 30, 34, 38};
// Level 6 takes 27, or 22 with the companion.
constexpr int32_t ManaDarkWave[10] = {14, 16, 18, 21, 24, 27, 30, 34, 38, 42};
// Last column of the first tier, which the passive Inner Peace closes.
constexpr int32_t ManaCurseLazy[10] = {18, 20, 22, 25, 28, 31, 34, 38, 42, 46};
// Starts 4 above Curse Lazy, since Inner Peace between them has no column.
constexpr int32_t ManaSpiritualFlare[10] = {22, 24, 26, 29, 32, 35, 38, 42, 46, 50};
// The row lists no weapon kind; level 10 takes 54.
constexpr int32_t ManaSoulManacle[10] = {26, 28, 30, 33, 36, 39, 42, 46, 50, 54};
// Level 1 costs exactly 24 with the companion, 30 - 6.
constexpr int32_t ManaChasingHunt[10] = {30, 32, 34, 37, 40, 43, 46, 50, 54, 58};
// Ends the second tier at 34. AddAdventMigal adds nothing while the skill is present, so only the
// level's cost belongs here and not one per second.
constexpr int32_t ManaAdventMigal[10] = {34, 36, 38, 41, 44, 47, 50, 54, 58, 62};
// Starts at the 34 of Advent Migal, then 37 against 36, and ends at 71 against 62.
constexpr int32_t ManaRainMaker[10] = {34, 37, 40, 44, 48, 52, 56, 61, 66, 71};
// Level 10 takes 75, exactly 60 with the companion.
constexpr int32_t ManaLandOfGhost[10] = {38, 41, 44, 48, 52, 56, 60, 65, 70, 75};
// Level 4 takes 52, two steps of 3 and one of 4 above the start.
constexpr int32_t ManaHaunt[10] = {42, 45, 48, 52, 56, 60, 64, 69, 74, 79};
// Ends the third tier at 46, like Grand Cross and Bone Crash.
constexpr int32_t ManaScratch[10] = {46, 49, 52, 56, 60, 64, 68, 73, 78, 83};
// Same values as Scratch, but a summon whose row asks for no weapon.
constexpr int32_t ManaRecallBloodyKnight[10] = {46, 49, 52, 56, 60, 64, 68, 73, 78, 83};
// Level 7 takes 72, or 58 with the companion, the 14.4 being cut.
constexpr int32_t ManaJudgement[10] = {50, 53, 56, 60, 64, 68, 72, 77, 82, 87};
// Lies 20 above Advent Migal at level 1 and, through its larger steps, 29 above it at level 10.
constexpr int32_t ManaAdventMidranda[10] = {54, 57, 60, 64, 68, 72, 76, 81, 86, 91};
// Ends the fourth tier at 58; level 8 takes 85.
constexpr int32_t ManaMourningOfPray[10] = {58, 61, 64, 68, 72, 76, 80, 85, 90, 95};
// Starts at the 58 of Mourning of Pray and reaches 104. It is the only paid shaman skill of tier 5
// without a weapon kind.
constexpr int32_t ManaCreed[10] = {58, 62, 66, 71, 76, 81, 86, 92, 98, 104};
// Level 10 takes 108, or 87 with the companion.
constexpr int32_t ManaPressOfDeity[10] = {62, 66, 70, 75, 80, 85, 90, 96, 102, 108};
// The last cost column: High Regeneration, the shaman row after it, is passive and has none, so
// this group ends at 66 to 112.
constexpr int32_t ManaGhostyNail[10] = {66, 70, 74, 79, 84, 89, 94, 100, 106, 112};

} // namespace

// Every class row names its use handler's shape; the item, force and special rows have none.
// clang-format off
const SkillDefinition SkillDefinitionTable[SKILL_TABLE_ROWS] = {
    // Mecha (group 0x01)
    {"Extreme Shield", "Tăng khả năng đỡ đòn của khiên trong một thời gian.", 10, 34, 2, 110, 4, 0, {0x02040000}, SKILL_USE_SELF_TESTING, 0x01010001, 0x01000000, ManaExtremeShield, 0},
    {"Mechanic Bomb", "Ném bom cơ khí gây sát thương trên diện rộng.", 12, 28, 2, 73, 3, 0, {}, SKILL_USE_SELF_TESTING, 0x01010002, 0x01000000, ManaMechanicBomb, 0},
    {"Poison Attribute", "Tăng khả năng kháng độc của nhân vật.", 14, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE_RECALC, 0x01010004, 0x04000000, nullptr, 0},
    {"Physical Absorption", "Tăng chỉ số chịu đựng trong một thời gian.", 17, 30, 2, 110, 5, 0, {}, SKILL_USE_SELF_TESTING, 0x01010003, 0x01000000, ManaPhysicalAbsorption, 0},
    {"Great Smash", "Đòn đánh mạnh cộng thêm sức mạnh vào sát thương.", 20, 38, 2, 73, 3, 0, {0x01010000, 0x01020000, 0x01030000, 0x01050000, 0x01070000}, SKILL_USE_SELF_TESTING, 0x01020001, 0x03000000, ManaGreatSmash, 0},
    {"Maximize", "Tăng sát thương tối đa của vũ khí trong một thời gian.", 23, 41, 2, 110, 4, 0, {0x01010000, 0x01020000, 0x01030000, 0x01050000, 0x01070000, 0x01060000, 0x01080000}, SKILL_USE_SELF_TESTING, 0x01020002, 0x01000000, ManaMaximize, 0},
    {"Automation", "Tăng tốc độ và sức đánh của vũ khí bắn.", 26, 42, 2, 110, 4, 0, {0x01060000, 0x01080000}, SKILL_USE_SELF_TESTING, 0x01020003, 0x01000000, ManaAutomation, 0},
    {"Spark", "Phóng tia lửa điện gây sát thương xung quanh.", 30, 40, 2, 82, 2, 0, {}, SKILL_USE_SELF_TESTING, 0x01020004, 0x01000000, ManaSpark, 0},
    {"Metal Armor", "Tăng sức phòng thủ của giáp chuyên dụng.", 40, 48, 2, 110, 5, 0, {}, SKILL_USE_TIMED, 0x01040001, 0x01000000, ManaMetalArmor, 0},
    {"Grand Smash", "Đòn đánh liên hoàn với tỷ lệ chính xác cao.", 43, 44, 2, 82, 2, 0, {0x01010000, 0x01020000, 0x01050000, 0x01070000}, SKILL_USE_PLAIN, 0x01040002, 0x01000000, ManaGrandSmash, 0},
    {"Mechanic Weapon Mastery", "Tăng sát thương của vũ khí chuyên dụng.", 46, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE, 0x01040003, 0x04000000, nullptr, 0},
    {"Spark Shield", "Khiên phóng điện vào kẻ tấn công.", 50, 52, 2, 110, 2, 0, {0x02040000}, SKILL_USE_TIMED, 0x01040004, 0x01000000, ManaSparkShield, 0},
    {"Impulsion", "Phóng sét vào các mục tiêu xung quanh.", 60, 55, 2, 130, 0, 1, {0x01020000, 0x01030000, 0x01050000, 0x01070000}, SKILL_USE_PLAIN, 0x01080001, 0x01000000, ManaImpulsion, 0},
    {"Completion", "Tăng khả năng hấp thụ sát thương của cả nhóm.", 63, 65, 2, 440, 0, 1, {}, SKILL_USE_TIMED, 0x01080002, 0x01000000, ManaCompletion, 0},
    {"Magnetic Sphere", "Tạo quả cầu từ trường tấn công kẻ địch.", 66, 71, 2, 600, 0, 1, {}, SKILL_USE_TIMED, 0x01080003, 0x01000000, ManaMagneticSphere, 0},
    {"Metal Glolem", "Triệu hồi người máy chiến đấu cùng nhân vật.", 70, 71, 2, 1000, 0, 1, {}, SKILL_USE_SUMMON, 0x01080004, 0x01000000, ManaMetalGlolem, 0},
    {"Land Mining", "Đặt mìn gây sát thương trên diện rộng.", 80, 65, 2, 93, 3, 2, {0x01010000, 0x01020000, 0x01030000, 0x01070000, 0x01050000}, SKILL_USE_PLAIN, 0x01100001, 0x01000000, ManaLandMining, 0},
    {"Hyper Sonic", "Tăng tốc độ đánh trong một thời gian.", 83, 90, 2, 110, 5, 2, {0x01010000, 0x01020000, 0x01030000, 0x01070000, 0x01050000, 0x01060000, 0x01080000}, SKILL_USE_TIMED, 0x01100002, 0x01000000, ManaHyperSonic, 0},
    {"Rolling Smash", "Xoay vũ khí đánh mạnh vào mục tiêu.", 86, 71, 2, 82, 3, 2, {0x01010000, 0x01020000, 0x01030000, 0x01070000, 0x01050000}, SKILL_USE_PLAIN, 0x01100003, 0x01000000, ManaRollingSmash, 0},
    {"Power Enhancement", "Tăng sức đánh cho cả nhóm trong một thời gian.", 90, 90, 2, 110, 5, 2, {0x01010000, 0x01020000, 0x01030000, 0x01070000, 0x01050000, 0x01060000, 0x01080000}, SKILL_USE_TIMED, 0x01100004, 0x01000000, ManaPowerEnhancement, 0},
    // Fighter (group 0x02)
    {"Melee Mastery", "Tăng sát thương của vũ khí cận chiến.", 10, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE_RECALC, 0x02010001, 0x04000000, nullptr, 0},
    {"Fire Attribute", "Tăng khả năng kháng lửa của nhân vật.", 12, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE_RECALC, 0x02010002, 0x04000000, nullptr, 0},
    {"Raving", "Đánh liên tiếp nhiều lần, mất một ít máu.", 14, 30, 2, 82, 2, 0, {0x01010000, 0x01030000, 0x01070000}, SKILL_USE_SELF_TESTING, 0x02010003, 0x03000000, ManaRaving, 0},
    {"Impact", "Đòn đánh chính xác với sát thương lớn.", 17, 34, 2, 110, 5, 0, {0x01010000, 0x01030000, 0x01070000}, SKILL_USE_SELF_TESTING, 0x02010004, 0x03000000, ManaImpact, 0},
    {"Triple Impact", "Đánh ba lần liên tiếp vào mục tiêu.", 20, 32, 2, 73, 3, 0, {0x01010000, 0x01030000, 0x01070000}, SKILL_USE_SELF_TESTING, 0x02020001, 0x03000000, ManaTripleImpact, 0},
    {"Brutal Swing", "Vung vũ khí mạnh, tăng tỷ lệ chí mạng.", 23, 38, 2, 110, 4, 0, {0x01010000, 0x01030000, 0x01070000}, SKILL_USE_SELF_TESTING, 0x02020002, 0x03000000, ManaBrutalSwing, 0},
    {"Roar", "Tiếng gầm làm choáng kẻ địch xung quanh.", 26, 42, 2, 110, 4, 0, {}, SKILL_USE_SELF_TESTING, 0x02020003, 0x01000000, ManaRoar, 0},
    {"Rage of Zechram", "Đòn đánh mang sức mạnh của lửa.", 30, 46, 2, 82, 2, 0, {0x01010000, 0x01030000, 0x01070000}, SKILL_USE_SELF_TESTING, 0x02020004, 0x01000000, ManaRageOfZechram, 0},
    {"Concentration", "Tăng tỷ lệ đánh trúng trong một thời gian.", 40, 44, 2, 110, 5, 0, {}, SKILL_USE_TIMED, 0x02040001, 0x01000000, ManaConcentration, 0},
    {"Avenging Crash", "Đòn phản công với tỷ lệ đánh cao.", 43, 50, 2, 82, 2, 0, {0x01010000, 0x01030000, 0x01070000}, SKILL_USE_PLAIN, 0x02040002, 0x01000000, ManaAvengingCrash, 0},
    {"Swift Axe", "Tăng tốc độ đánh bằng rìu.", 46, 54, 2, 110, 4, 0, {}, SKILL_USE_TIMED, 0x02040003, 0x01000000, ManaSwiftAxe, 0},
    {"Bone Crash", "Đòn đánh mạnh vào quái vật loại quỷ.", 50, 58, 2, 110, 2, 0, {0x01010000, 0x01030000, 0x01070000}, SKILL_USE_PLAIN, 0x02040004, 0x01000000, ManaBoneCrash, 0},
    {"Destroyer", "Đòn hủy diệt với tỷ lệ chí mạng cao.", 60, 56, 2, 130, 0, 1, {0x01010000, 0x01030000, 0x01070000}, SKILL_USE_PLAIN, 0x02080001, 0x03000000, ManaDestroyer, 0},
    {"Berserker", "Tăng sức đánh, giảm khả năng hấp thụ.", 63, 62, 2, 440, 0, 1, {}, SKILL_USE_TIMED, 0x02080002, 0x01000000, ManaBerserker, 0},
    {"Cyclone Strike", "Xoay người tấn công các kẻ địch xung quanh.", 66, 66, 2, 600, 0, 1, {0x01010000, 0x01030000, 0x01070000}, SKILL_USE_PLAIN, 0x02080003, 0x01000000, ManaCycloneStrike, 0},
    {"Boost Health", "Tăng sinh lực tối đa của nhân vật.", 70, 0, 0, 0, 0, 1, {}, SKILL_USE_PASSIVE, 0x02080004, 0x04000000, nullptr, 0},
    {"Down Hit", "Đòn đánh từ trên xuống với sức mạnh lớn.", 80, 68, 2, 93, 0, 2, {0x01010000, 0x01030000, 0x01070000}, SKILL_USE_PLAIN, 0x02100001, 0x01000000, ManaDownHit, 0},
    {"Power Dash", "Lao tới tấn công mục tiêu ở xa.", 83, 74, 2, 110, 2, 2, {0x01010000, 0x01030000, 0x01070000}, SKILL_USE_PLAIN, 0x02100002, 0x01000000, ManaPowerDash, 0},
    {"Mortal Blow", "Đòn chí mạng lên nhiều kẻ địch.", 86, 78, 2, 82, 0, 2, {0x01010000, 0x01030000, 0x01070000}, SKILL_USE_PLAIN, 0x02100003, 0x01000000, ManaMortalBlow, 0},
    {"Bloody Berserker", "Cuồng nộ đẫm máu, tăng sức đánh rất cao.", 90, 82, 2, 110, 0, 2, {}, SKILL_USE_TIMED, 0x02100004, 0x01000000, ManaBloodyBerserker, 0},
    // Pikeman (group 0x03)
    {"Pike Wind", "Cơn lốc thương đẩy lùi kẻ địch xung quanh.", 10, 21, 2, 110, 4, 0, {0x01050000}, SKILL_USE_SELF_TESTING, 0x03010001, 0x01000000, ManaPikeWind, 0},
    {"Ice Attribute", "Tăng khả năng kháng băng của nhân vật.", 12, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE_RECALC, 0x03010002, 0x04000000, nullptr, 0},
    {"Critical Hit", "Đòn đánh với tỷ lệ chí mạng cao.", 14, 31, 2, 82, 2, 0, {}, SKILL_USE_SELF_TESTING, 0x03010003, 0x03000000, ManaCriticalHit, 0},
    {"Jumping Crash", "Nhảy lên đánh mạnh vào mục tiêu.", 17, 35, 2, 110, 5, 0, {0x01050000}, SKILL_USE_SELF_TESTING, 0x03010004, 0x03000000, ManaJumpingCrash, 0},
    {"Ground Pike", "Đâm thương xuống đất làm đóng băng kẻ địch.", 20, 33, 2, 73, 3, 0, {0x01050000}, SKILL_USE_SELF_TESTING, 0x03020001, 0x01000000, ManaGroundPike, 0},
    {"Tornado", "Tạo lốc xoáy tấn công từ xa.", 23, 39, 2, 110, 4, 0, {0x01050000}, SKILL_USE_SELF_TESTING, 0x03020002, 0x01000000, ManaTornado, 0},
    {"Weapon DEF Mastery", "Tăng sức chống đỡ khi cầm thương.", 26, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE_RECALC, 0x03020003, 0x04000000, nullptr, 0},
    {"Expansion", "Phóng to vũ khí, tăng sát thương.", 30, 47, 2, 82, 2, 0, {0x01050000}, SKILL_USE_SELF_TESTING, 0x03020004, 0x03000000, ManaExpansion, 0},
    {"Venom Spear", "Phóng nhiều ngọn thương tẩm độc.", 40, 45, 2, 110, 5, 0, {0x01050000}, SKILL_USE_PLAIN, 0x03040001, 0x01000000, ManaVenomSpear, 0},
    {"Vanish", "Tàng hình, tránh khỏi tầm nhìn quái vật.", 43, 51, 2, 82, 2, 0, {}, SKILL_USE_TIMED, 0x03040002, 0x01000000, ManaVanish, 0},
    {"Critical Mastery", "Tăng tỷ lệ chí mạng của nhân vật.", 46, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE, 0x03040003, 0x04000000, nullptr, 0},
    {"Chain Lancer", "Đâm liên hoàn nhiều lần vào mục tiêu.", 50, 59, 2, 110, 2, 0, {0x01050000}, SKILL_USE_PLAIN, 0x03040004, 0x01000000, ManaChainLancer, 0},
    {"Assassin Eye", "Nhìn thấu điểm yếu, tăng chí mạng.", 60, 57, 2, 130, 0, 1, {0x01050000}, SKILL_USE_PLAIN, 0x03080001, 0x01000000, ManaAssassinEye, 0},
    {"Charging Strike", "Tích lực rồi đâm mạnh vào mục tiêu.", 63, 63, 2, 440, 0, 1, {0x01050000}, SKILL_USE_PLAIN, 0x03080002, 0x01000000, ManaChargingStrike, 0},
    {"Vague", "Tăng khả năng né tránh trong một thời gian.", 66, 67, 2, 600, 0, 1, {}, SKILL_USE_TIMED, 0x03080003, 0x01000000, ManaVague, 0},
    {"Shadow Master", "Đánh liên hoàn với bóng tối.", 70, 71, 2, 1000, 0, 1, {0x01050000}, SKILL_USE_PLAIN, 0x03080004, 0x01000000, ManaShadowMaster, 0},
    {"Dancing Reaper", "Vũ điệu tử thần tấn công mục tiêu.", 80, 69, 2, 93, 0, 2, {0x01050000}, SKILL_USE_PLAIN, 0x03100001, 0x01000000, ManaDancingReaper, 0},
    {"Final Spear", "Ngọn thương cuối cùng quét qua diện rộng.", 83, 75, 2, 110, 2, 2, {0x01050000}, SKILL_USE_PLAIN, 0x03100002, 0x01000000, ManaFinalSpear, 0},
    {"Amplified", "Tăng sức đánh và tỷ lệ đánh trong một thời gian.", 86, 79, 2, 82, 0, 2, {}, SKILL_USE_TIMED, 0x03100003, 0x01000000, ManaAmplified, 0},
    {"Side Spin Attack", "Xoay người đâm, hút máu của kẻ địch.", 90, 83, 2, 110, 0, 2, {0x01050000}, SKILL_USE_PLAIN, 0x03100004, 0x01000000, ManaSideSpinAttack, 0},
    // Archer (group 0x04)
    {"Scout Hawk", "Thả chim ưng trinh sát tăng tỷ lệ đánh.", 10, 22, 2, 110, 4, 0, {}, SKILL_USE_SELF_TESTING, 0x04010001, 0x01000000, ManaScoutHawk, 0},
    {"Shooting Mastery", "Tăng sát thương của cung.", 12, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE_RECALC, 0x04010002, 0x04000000, nullptr, 0},
    {"Wind Arrow", "Bắn mũi tên gió với tốc độ cao.", 14, 32, 2, 82, 2, 0, {0x01060000}, SKILL_USE_SELF_TESTING, 0x04010003, 0x03000000, ManaWindArrow, 0},
    {"Perfect Aim", "Ngắm bắn chính xác vào mục tiêu.", 17, 36, 2, 110, 5, 0, {0x01060000}, SKILL_USE_SELF_TESTING, 0x04010004, 0x03000000, ManaPerfectAim, 0},
    {"Dion's Eye", "Tăng tỷ lệ đánh trúng của cung.", 20, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE_RECALC, 0x04020001, 0x04000000, nullptr, 0},
    {"Falcon", "Gọi chim ưng tấn công kẻ địch.", 23, 40, 2, 110, 4, 0, {}, SKILL_USE_SELF_TESTING, 0x04020002, 0x01000000, ManaFalcon, 0},
    {"Arrow of Rage", "Mưa tên phẫn nộ trên diện rộng.", 26, 44, 2, 110, 4, 0, {0x01060000}, SKILL_USE_SELF_TESTING, 0x04020003, 0x01000000, ManaArrowOfRage, 0},
    {"Avalanche", "Bắn liên tiếp nhiều mũi tên.", 30, 48, 2, 82, 2, 0, {0x01060000}, SKILL_USE_SELF_TESTING, 0x04020004, 0x01000000, ManaAvalanche, 0},
    {"Elemental Shot", "Bắn mũi tên mang sức mạnh nguyên tố.", 40, 46, 2, 110, 5, 0, {0x01060000}, SKILL_USE_PLAIN, 0x04040001, 0x01000000, ManaElementalShot, 0},
    {"Golden Falcon", "Gọi chim ưng vàng hồi phục sinh lực.", 43, 52, 2, 82, 2, 0, {}, SKILL_USE_TIMED, 0x04040002, 0x01000000, ManaGoldenFalcon, 0},
    {"Bomb shot", "Bắn mũi tên nổ trên diện rộng.", 46, 56, 2, 110, 4, 0, {0x01060000}, SKILL_USE_PLAIN, 0x04040003, 0x01000000, ManaBombShot, 0},
    {"Perforation", "Mũi tên xuyên thủng nhiều kẻ địch.", 50, 60, 2, 110, 2, 0, {0x01060000}, SKILL_USE_PLAIN, 0x04040004, 0x01000000, ManaPerforation, 0},
    {"Recall Wolverine", "Triệu hồi sói chiến đấu cùng nhân vật.", 60, 58, 2, 130, 0, 1, {}, SKILL_USE_SUMMON, 0x04080001, 0x01000000, ManaRecallWolverine, 0},
    {"Evasion Mastery", "Tăng khả năng né tránh của nhân vật.", 63, 0, 0, 0, 0, 1, {}, SKILL_USE_PASSIVE, 0x04080002, 0x04000000, nullptr, 0},
    {"Phoenix Shot", "Bắn mũi tên phượng hoàng rực lửa.", 66, 68, 2, 600, 0, 1, {0x01060000}, SKILL_USE_PLAIN, 0x04080003, 0x01000000, ManaPhoenixShot, 0},
    {"Force of Natural", "Sức mạnh thiên nhiên tăng sức đánh cho nhóm.", 70, 72, 2, 1000, 0, 1, {}, SKILL_USE_PLAIN, 0x04080004, 0x01000000, ManaForceOfNatural, 0},
    {"Evade Shot", "Vừa né tránh vừa bắn tên.", 80, 70, 2, 93, 0, 2, {0x01060000}, SKILL_USE_PLAIN, 0x04100001, 0x01000000, ManaEvadeShot, 0},
    {"Thunder Roop", "Bắn mũi tên sấm sét.", 83, 76, 2, 110, 2, 2, {0x01060000}, SKILL_USE_PLAIN, 0x04100002, 0x01000000, ManaThunderRoop, 0},
    {"Nature Splash", "Mũi tên thiên nhiên nổ trên diện rộng.", 86, 80, 2, 82, 0, 2, {0x01060000}, SKILL_USE_PLAIN, 0x04100003, 0x01000000, ManaNatureSplash, 0},
    {"Circle Trap", "Đặt bẫy làm chậm kẻ địch.", 90, 84, 2, 110, 0, 2, {0x01060000}, SKILL_USE_PLAIN, 0x04100004, 0x01000000, ManaCircleTrap, 0},
    // Knight (group 0x05)
    {"Sword Blast", "Phóng luồng kiếm khí về phía trước.", 10, 18, 2, 110, 4, 0, {0x01070000, 0x01030000}, SKILL_USE_PLAIN, 0x05010001, 0x03000000, ManaSwordBlast, 0},
    {"Holy Body", "Tăng chỉ số chịu đựng bằng thánh lực.", 12, 24, 2, 73, 3, 0, {}, SKILL_USE_TIMED, 0x05010002, 0x01000000, ManaHolyBody, 0},
    {"Physical Training", "Tăng thể lực tối đa của nhân vật.", 14, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE, 0x05010003, 0x04000000, nullptr, 0},
    {"Double Crash", "Chém hai lần liên tiếp.", 17, 32, 2, 110, 5, 0, {0x01070000, 0x01030000}, SKILL_USE_PLAIN, 0x05010004, 0x01000000, ManaDoubleCrash, 0},
    {"Holy Valor", "Tăng sát thương cho cả nhóm.", 20, 30, 2, 73, 3, 0, {}, SKILL_USE_TIMED, 0x05020001, 0x01000000, ManaHolyValor, 0},
    {"Brandish", "Vung kiếm tấn công xung quanh.", 23, 36, 2, 110, 4, 0, {0x01070000, 0x01030000}, SKILL_USE_PLAIN, 0x05020002, 0x03000000, ManaBrandish, 0},
    {"Piercing", "Đâm xuyên qua nhiều kẻ địch.", 26, 40, 2, 110, 4, 0, {0x01070000, 0x01030000}, SKILL_USE_PLAIN, 0x05020003, 0x03000000, ManaPiercing, 0},
    {"Drastic Spirit", "Tăng phòng thủ và khả năng hấp thụ.", 30, 44, 2, 82, 2, 0, {}, SKILL_USE_TIMED, 0x05020004, 0x01000000, ManaDrasticSpirit, 0},
    {"Sword Mastery", "Tăng sát thương của kiếm.", 40, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE, 0x05040001, 0x04000000, nullptr, 0},
    {"Divine Shield", "Khiên thần thánh đỡ đòn và hồi máu.", 43, 48, 2, 82, 2, 0, {0x02040000}, SKILL_USE_TIMED, 0x05040002, 0x01000000, ManaDivineShield, 0},
    {"Holy Incantation", "Thuần phục quái vật bất tử.", 46, 52, 2, 110, 4, 0, {}, SKILL_USE_PLAIN, 0x05040003, 0x01000000, ManaHolyIncantation, 0},
    {"Grand Cross", "Thánh giá lớn tấn công mục tiêu.", 50, 56, 2, 110, 2, 0, {0x01070000, 0x01030000}, SKILL_USE_PLAIN, 0x05040004, 0x01000000, ManaGrandCross, 0},
    {"Devine piercing", "Đâm nhiều lần bằng thánh lực.", 70, 68, 2, 1000, 0, 1, {0x01070000, 0x01030000}, SKILL_USE_PLAIN, 0x05080004, 0x01000000, ManaDevinePiercing, 0},
    {"Godly Shield", "Khiên của thần tăng khả năng hấp thụ.", 63, 60, 2, 440, 0, 1, {0x02040000}, SKILL_USE_TIMED, 0x05080002, 0x01000000, ManaGodlyShield, 0},
    {"God Bless", "Phước lành tăng sức đánh và tỷ lệ đánh.", 66, 64, 2, 600, 0, 1, {}, SKILL_USE_TIMED, 0x05080003, 0x01000000, ManaGodBless, 0},
    {"Sword of Justice", "Thanh kiếm công lý quét diện rộng.", 60, 54, 2, 130, 0, 1, {0x01070000, 0x01030000}, SKILL_USE_PLAIN, 0x05080001, 0x01000000, ManaSwordOfJustice, 0},
    {"Soul Breaker", "Phá vỡ linh hồn kẻ địch.", 80, 66, 2, 93, 0, 2, {0x01070000, 0x01030000}, SKILL_USE_PLAIN, 0x05100001, 0x01000000, ManaSoulBreaker, 0},
    {"Crescent Moon", "Đường chém trăng lưỡi liềm.", 83, 72, 2, 110, 2, 2, {0x01070000, 0x01030000}, SKILL_USE_PLAIN, 0x05100002, 0x01000000, ManaCrescentMoon, 0},
    {"Saint Blade", "Lưỡi kiếm thánh diệt quái bất tử.", 86, 76, 2, 82, 0, 2, {0x01070000, 0x01030000}, SKILL_USE_PLAIN, 0x05100003, 0x01000000, ManaSaintBlade, 0},
    {"Holy Benedic", "Ban phước chống lại quái bất tử cho nhóm.", 90, 80, 2, 110, 0, 2, {}, SKILL_USE_DURATION, 0x05100004, 0x01000000, ManaHolyBenedic, 0},
    // Atalanta (group 0x06)
    {"Shield Strike", "Dùng khiên đánh xuyên vào mục tiêu.", 10, 19, 2, 110, 4, 0, {0x02040000}, SKILL_USE_PLAIN, 0x06010001, 0x01000000, ManaShieldStrike, 0},
    {"Farina", "Ném lao nhanh và chính xác.", 12, 25, 2, 73, 3, 0, {0x01080000}, SKILL_USE_PLAIN, 0x06010002, 0x03000000, ManaFarina, 0},
    {"Throwing Mastery", "Tăng sát thương của lao.", 14, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE, 0x06010003, 0x04000000, nullptr, 0},
    {"Bigger Spear", "Ném ngọn lao lớn.", 17, 33, 2, 110, 5, 0, {0x01080000}, SKILL_USE_PLAIN, 0x06010004, 0x03000000, ManaBiggerSpear, 0},
    {"Windy", "Sức gió tăng tỷ lệ và tầm ném.", 20, 31, 2, 73, 3, 0, {}, SKILL_USE_TIMED, 0x06020001, 0x01000000, ManaWindy, 0},
    {"Twist Javelin", "Ném lao xoáy vào mục tiêu.", 23, 37, 2, 110, 4, 0, {0x01080000}, SKILL_USE_PLAIN, 0x06020002, 0x01000000, ManaTwistJavelin, 0},
    {"Soul Sucker", "Hút sinh lực của kẻ địch bằng khiên.", 26, 41, 2, 110, 4, 0, {0x02040000}, SKILL_USE_PLAIN, 0x06020003, 0x01000000, ManaSoulSucker, 0},
    {"Fire Javelin", "Ném lao lửa.", 30, 45, 2, 82, 2, 0, {0x01080000}, SKILL_USE_PLAIN, 0x06020004, 0x03000000, ManaFireJavelin, 0},
    {"Split javelin", "Ném lao tách thành nhiều mũi.", 40, 43, 2, 110, 5, 0, {0x01080000}, SKILL_USE_PLAIN, 0x06040001, 0x01000000, ManaSplitJavelin, 0},
    {"Triumph of Valhalla", "Tăng sát thương tối đa cho nhóm.", 43, 49, 2, 82, 2, 0, {0x01080000, 0x01070000, 0x01060000, 0x01050000, 0x01030000, 0x01010000, 0x01020000, 0x01040000}, SKILL_USE_TRIUMPH_OF_VALHALLA, 0x06040002, 0x01000000, ManaTriumphOfValhalla, 0},
    {"Lightning javelin", "Ném lao sấm sét.", 46, 53, 2, 110, 4, 0, {0x01080000}, SKILL_USE_PLAIN, 0x06040003, 0x03000000, ManaLightningJavelin, 0},
    {"Storm javelin", "Ném lao bão tố.", 50, 57, 2, 110, 2, 0, {0x01080000}, SKILL_USE_PLAIN, 0x06040004, 0x01000000, ManaStormJavelin, 0},
    {"Hell of Vahalla", "Tăng khả năng né tránh cho nhóm.", 60, 55, 2, 130, 0, 1, {}, SKILL_USE_PLAIN, 0x06080001, 0x01000000, ManaHellOfVahalla, 0},
    {"X Rage", "Ném lao chéo trên diện rộng.", 63, 61, 2, 440, 0, 1, {0x01080000}, SKILL_USE_PLAIN, 0x06080002, 0x01000000, ManaXRage, 0},
    {"Frost Javelin", "Lao băng làm chậm kẻ địch.", 66, 65, 2, 600, 0, 1, {0x01080000}, SKILL_USE_TIMED, 0x06080003, 0x01000000, ManaFrostJavelin, 0},
    {"Venchence", "Ném lao báo thù với chí mạng cao.", 70, 69, 2, 1000, 0, 1, {0x01080000}, SKILL_USE_PLAIN, 0x06080004, 0x01000000, ManaVenchence, 0},
    {"Talaria", "Tăng tốc độ di chuyển.", 80, 67, 2, 93, 0, 2, {}, SKILL_USE_DURATION, 0x06100001, 0x01000000, ManaTalaria, 0},
    {"Galaxy Coup", "Ném lao ngân hà trên diện rộng.", 83, 73, 2, 110, 2, 2, {0x01080000}, SKILL_USE_PLAIN, 0x06100002, 0x01000000, ManaGalaxyCoup, 0},
    {"Summon Arcuda", "Triệu hồi gấu chiến đấu cùng nhân vật.", 86, 77, 2, 82, 0, 2, {}, SKILL_USE_SUMMON, 0x06100003, 0x01000000, ManaSummonArcuda, 0},
    {"Snippy Fear", "Ném lao gây hoảng sợ.", 90, 81, 2, 110, 0, 2, {0x01080000}, SKILL_USE_PLAIN, 0x06100004, 0x01000000, ManaSnippyFear, 0},
    // Priestess (group 0x07)
    {"Healing", "Hồi phục sinh lực cho mục tiêu.", 10, 16, 1, 110, 4, 0, {}, SKILL_USE_PLAIN, 0x07010001, 0x01000000, ManaHealing, 0},
    {"Holy Bolt", "Phóng tia sáng thánh.", 12, 22, 1, 73, 3, 0, {0x01040000}, SKILL_USE_PLAIN, 0x07010002, 0x03000000, ManaHolyBolt, 0},
    {"Multi Spark", "Phóng nhiều tia sáng.", 14, 26, 1, 82, 2, 0, {0x01040000}, SKILL_USE_PLAIN, 0x07010003, 0x01000000, ManaMultiSpark, 0},
    {"Holy Mind", "Giảm sát thương của quái vật.", 17, 30, 1, 110, 5, 0, {}, SKILL_USE_PLAIN, 0x07010004, 0x01000000, ManaHolyMind, 0},
    {"Meditation", "Tăng tốc độ hồi phục năng lượng.", 20, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE, 0x07020001, 0x04000000, nullptr, 0},
    {"Divine Lightning", "Gọi sét thánh xuống kẻ địch.", 23, 34, 1, 110, 4, 0, {0x01040000}, SKILL_USE_PLAIN, 0x07020002, 0x01000000, ManaDivineLightning, 0},
    {"Holy Reflection", "Phản lại sát thương của quái bất tử.", 26, 38, 1, 110, 4, 0, {}, SKILL_USE_TIMED, 0x07020003, 0x01000000, ManaHolyReflection, 0},
    {"Grand Healing", "Hồi phục sinh lực cho cả nhóm.", 30, 42, 1, 82, 2, 0, {}, SKILL_USE_PLAIN, 0x07020004, 0x01000000, ManaGrandHealing, 0},
    {"Vigor Ball", "Phóng cầu năng lượng.", 40, 40, 1, 110, 5, 0, {0x01040000}, SKILL_USE_PLAIN, 0x07040001, 0x03000000, ManaVigorBall, 0},
    {"Resurrection", "Hồi sinh đồng đội đã ngã.", 43, 46, 1, 82, 2, 0, {}, SKILL_USE_PLAIN, 0x07040002, 0x01000000, ManaResurrection, 0},
    {"Extinction", "Tiêu diệt sinh lực quái bất tử.", 46, 50, 1, 110, 4, 0, {}, SKILL_USE_PLAIN, 0x07040003, 0x01000000, ManaExtinction, 0},
    {"Virtual life", "Tăng sinh lực tối đa cho mục tiêu.", 50, 54, 1, 110, 2, 0, {}, SKILL_USE_PLAIN, 0x07040004, 0x01000000, ManaVirtualLife, 0},
    {"Glacial Spike", "Gai băng đâm từ mặt đất.", 60, 52, 1, 130, 0, 1, {0x01040000}, SKILL_USE_PLAIN, 0x07080001, 0x01000000, ManaGlacialSpike, 0},
    {"Regeneration Field", "Vùng hồi phục sinh lực và năng lượng.", 63, 58, 1, 440, 0, 1, {}, SKILL_USE_PLAIN, 0x07080002, 0x01000000, ManaRegenerationField, 0},
    {"Chain Lightening", "Tia sét lan qua nhiều kẻ địch.", 66, 62, 1, 600, 0, 1, {0x01040000}, SKILL_USE_PLAIN, 0x07080003, 0x01000000, ManaChainLightening, 0},
    {"Summon Muspell", "Triệu hồi thiên thần bảo hộ.", 70, 66, 1, 1000, 0, 1, {}, SKILL_USE_TIMED, 0x07080004, 0x01000000, ManaSummonMuspell, 0},
    {"Spirit Impact", "Sóng linh hồn trên diện rộng.", 80, 64, 2, 93, 0, 2, {0x01040000}, SKILL_USE_PLAIN, 0x07100001, 0x01000000, ManaSpiritImpact, 0},
    {"Piercing Ice", "Mũi băng xuyên thủng kẻ địch.", 83, 70, 2, 110, 2, 2, {0x01040000}, SKILL_USE_PLAIN, 0x07100002, 0x01000000, ManaPiercingIce, 0},
    {"Summon Ramiel", "Triệu hồi thiên thần tấn công.", 86, 74, 2, 82, 0, 2, {}, SKILL_USE_DURATION, 0x07100003, 0x01000000, ManaSummonRamiel, 0},
    {"Blessing Krishna", "Ban phước tăng phòng thủ cho nhóm.", 90, 78, 2, 110, 0, 2, {}, SKILL_USE_DURATION, 0x07100004, 0x01000000, ManaBlessingKrishna, 0},
    // Magician (group 0x08)
    {"Agony", "Chuyển sinh lực thành năng lượng.", 10, 17, 1, 110, 4, 0, {}, SKILL_USE_AGONY, 0x08010001, 0x01000000, ManaAgony, 0},
    {"Fire Bolt", "Phóng tia lửa.", 12, 23, 1, 73, 3, 0, {0x01040000}, SKILL_USE_PLAIN, 0x08010002, 0x03000000, ManaFireBolt, 0},
    {"Zenith", "Tăng khả năng kháng nguyên tố.", 14, 27, 1, 82, 2, 0, {}, SKILL_USE_TIMED, 0x08010003, 0x01000000, ManaZenith, 0},
    {"Fire Ball", "Phóng quả cầu lửa nổ trên diện rộng.", 17, 31, 1, 110, 5, 0, {0x01040000}, SKILL_USE_PLAIN, 0x08010004, 0x01000000, ManaFireBall, 0},
    {"Mental Mastery", "Tăng năng lượng tối đa.", 20, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE, 0x08020001, 0x04000000, nullptr, 0},
    {"Watorado", "Lốc nước tấn công trên diện rộng.", 23, 35, 1, 110, 4, 0, {0x01040000}, SKILL_USE_PLAIN, 0x08020002, 0x01000000, ManaWatorado, 0},
    {"Enchant Weapon", "Phù phép nguyên tố lên vũ khí.", 26, 39, 1, 110, 4, 0, {}, SKILL_USE_PLAIN, 0x08020003, 0x01000000, ManaEnchantWeapon, 0},
    {"Death Ray", "Tia tử thần xuyên qua kẻ địch.", 30, 43, 1, 82, 2, 0, {0x01040000}, SKILL_USE_PLAIN, 0x08020004, 0x03000000, ManaDeathRay, 0},
    {"Energy shield", "Khiên năng lượng giảm sát thương.", 40, 41, 1, 110, 5, 0, {}, SKILL_USE_TIMED, 0x08040001, 0x01000000, ManaEnergyShield, 0},
    {"Diastrophism", "Động đất tấn công xung quanh.", 43, 47, 1, 82, 2, 0, {0x01040000}, SKILL_USE_PLAIN, 0x08040002, 0x01000000, ManaDiastrophism, 0},
    {"Spirit elemental", "Tăng sát thương phép thuật.", 46, 51, 1, 110, 4, 0, {}, SKILL_USE_TIMED, 0x08040003, 0x01000000, ManaSpiritElemental, 0},
    {"Dancing sword", "Gọi kiếm phép bay quanh nhân vật.", 50, 55, 1, 110, 2, 0, {}, SKILL_USE_TIMED, 0x08040004, 0x01000000, ManaDancingSword, 0},
    {"Fire Element", "Triệu hồi tinh linh lửa.", 60, 53, 1, 130, 0, 1, {}, SKILL_USE_SUMMON, 0x08080001, 0x01000000, ManaFireElement, 0},
    {"Frame Wave", "Sóng lửa quét về phía trước.", 63, 59, 1, 440, 0, 1, {0x01040000}, SKILL_USE_PLAIN, 0x08080002, 0x01000000, ManaFrameWave, 0},
    {"Destruction", "Làm chậm và yếu kẻ địch xung quanh.", 66, 63, 1, 600, 0, 1, {}, SKILL_USE_DURATION, 0x08080003, 0x01000000, ManaDestruction, 0},
    {"Meteor", "Gọi thiên thạch rơi xuống.", 70, 67, 1, 1000, 0, 1, {0x01040000}, SKILL_USE_PLAIN, 0x08080004, 0x01000000, ManaMeteor, 0},
    {"Silraphim", "Sức mạnh thiên thần lửa.", 80, 65, 2, 93, 0, 2, {0x01040000}, SKILL_USE_PLAIN, 0x08100001, 0x01000000, ManaSilraphim, 0},
    {"Vis Tenus", "Giảm sát thương nhận vào.", 83, 71, 2, 110, 2, 2, {}, SKILL_USE_PASSIVE, 0x08100002, 0x01000000, ManaVisTenus, 0},
    {"Prima Ignis", "Ngọn lửa nguyên thủy.", 86, 75, 2, 82, 0, 2, {0x01040000}, SKILL_USE_PLAIN, 0x08100003, 0x01000000, ManaPrimaIgnis, 0},
    {"Third Anima", "Tăng sát thương phép cho nhóm.", 90, 79, 2, 110, 0, 2, {}, SKILL_USE_DURATION, 0x08100004, 0x01000000, ManaThirdAnima, 0},
    // Assassin (group 0x10)
    {"Stingger", "Đâm nhanh bằng song kiếm.", 10, 19, 2, 110, 4, 0, {0x010a0000}, SKILL_USE_PLAIN, 0x10010001, 0x01000000, ManaStingger, 0},
    {"Running Hit", "Lao tới chém mục tiêu.", 12, 25, 2, 73, 3, 0, {0x010a0000}, SKILL_USE_PLAIN, 0x10010002, 0x01000000, ManaRunningHit, 0},
    {"DualSword Mastery", "Tăng sát thương của song kiếm.", 14, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE, 0x10010003, 0x04000000, nullptr, 0},
    {"Wisp", "Giảm sát thương của quái vật.", 17, 33, 2, 110, 5, 0, {}, SKILL_USE_PLAIN, 0x10010004, 0x01000000, ManaWisp, 0},
    {"Venom Throne", "Ném gai độc.", 20, 31, 2, 73, 3, 0, {0x010a0000}, SKILL_USE_PLAIN, 0x10020001, 0x03000000, ManaVenomThrone, 0},
    {"Alas", "Tăng khả năng né tránh cho nhóm.", 23, 37, 2, 110, 4, 0, {}, SKILL_USE_TIMED, 0x10020002, 0x01000000, ManaAlas, 0},
    {"Soul Shock", "Làm choáng kẻ địch xung quanh.", 26, 41, 2, 110, 4, 0, {}, SKILL_USE_PLAIN, 0x10020003, 0x01000000, ManaSoulShock, 0},
    {"Attack Mastery", "Tăng tỷ lệ đánh và né tránh.", 30, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE, 0x10020004, 0x04000000, nullptr, 0},
    {"Sore Sword", "Chém mạnh bằng song kiếm.", 40, 43, 2, 110, 5, 0, {0x010a0000}, SKILL_USE_PLAIN, 0x10040001, 0x03000000, ManaSoreSword, 0},
    {"Beat Up", "Đánh liên hoàn vào mục tiêu.", 43, 49, 2, 82, 2, 0, {0x010a0000}, SKILL_USE_PLAIN, 0x10040002, 0x01000000, ManaBeatUp, 0},
    {"Inpes", "Tăng tốc độ đánh.", 46, 53, 2, 110, 4, 0, {}, SKILL_USE_TIMED, 0x10040003, 0x01000000, ManaInpes, 0},
    {"Blind", "Ẩn mình khỏi tầm nhìn quái vật.", 50, 57, 2, 110, 2, 0, {}, SKILL_USE_TIMED, 0x10040004, 0x01000000, ManaBlind, 0},
    {"Frost Wind", "Cơn gió băng giá.", 60, 55, 2, 130, 0, 1, {0x010a0000}, SKILL_USE_PLAIN, 0x10080001, 0x01000000, ManaFrostWind, 0},
    {"Fatal Mastery", "Tăng tỷ lệ chí mạng.", 63, 0, 0, 0, 0, 1, {}, SKILL_USE_PASSIVE, 0x10080002, 0x04000000, nullptr, 0},
    {"Polluted", "Phát tán chất độc xung quanh.", 66, 65, 2, 600, 0, 1, {0x010a0000}, SKILL_USE_PLAIN, 0x10080003, 0x01000000, ManaPolluted, 0},
    {"Pasting Shadow", "Bóng tối lướt qua kẻ địch.", 70, 69, 2, 1000, 0, 1, {0x010a0000}, SKILL_USE_PLAIN, 0x10080004, 0x01000000, ManaPastingShadow, 0},
    {"Shadow Bomb", "Ném bom bóng tối.", 80, 67, 2, 93, 0, 2, {0x010a0000}, SKILL_USE_PLAIN, 0x10100001, 0x01000000, ManaShadowBomb, 0},
    {"Rising Slash", "Chém hất lên mục tiêu.", 83, 73, 2, 110, 2, 2, {0x010a0000}, SKILL_USE_PLAIN, 0x10100002, 0x01000000, ManaRisingSlash, 0},
    {"Violence Stab", "Đâm dữ dội vào mục tiêu.", 86, 77, 2, 82, 0, 2, {0x010a0000}, SKILL_USE_PLAIN, 0x10100003, 0x01000000, ManaViolenceStab, 0},
    {"Storm", "Cơn bão kiếm.", 90, 81, 2, 110, 0, 2, {0x010a0000}, SKILL_USE_PLAIN, 0x10100004, 0x01000000, ManaStorm, 0},
    // Martial (group 0x20)
    {"Low kick", "Đá thấp vào chân mục tiêu.", 10, 20, 2, 110, 4, 0, {0x010b0000}, SKILL_USE_PLAIN, 0x20010001, 0x01000000, ManaLowKick, 0},
    {"Strength Mastery", "Tăng sát thương tay không.", 12, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE, 0x20010002, 0x04000000, nullptr, 0},
    {"Double Backspin Blow", "Xoay người đánh hai lần.", 14, 30, 2, 82, 2, 0, {0x010b0000}, SKILL_USE_PLAIN, 0x20010003, 0x01000000, ManaDoubleBackspinBlow, 0},
    {"Hyper Straight", "Cú đấm thẳng cực mạnh.", 17, 34, 2, 110, 5, 0, {0x010b0000}, SKILL_USE_PLAIN, 0x20010004, 0x01000000, ManaHyperStraight, 0},
    {"Rage Up", "Tăng tốc độ đánh.", 20, 32, 2, 73, 3, 0, {}, SKILL_USE_TIMED, 0x20020001, 0x01000000, ManaRageUp, 0},
    {"Patriot", "Đòn đánh với tỷ lệ chí mạng cao.", 23, 38, 2, 110, 4, 0, {0x010b0000}, SKILL_USE_PLAIN, 0x20020002, 0x01000000, ManaPatriot, 0},
    {"Rush Elbow", "Lao tới đánh cùi chỏ.", 26, 42, 2, 110, 4, 0, {0x010b0000}, SKILL_USE_PLAIN, 0x20020003, 0x03000000, ManaRushElbow, 0},
    {"Stamina Mastery", "Tăng thể lực và tỷ lệ đánh.", 30, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE, 0x20020004, 0x04000000, nullptr, 0},
    {"Instant Bulkup", "Tăng sinh lực trong một thời gian.", 40, 44, 2, 110, 5, 0, {}, SKILL_USE_TIMED, 0x20040001, 0x01000000, ManaInstantBulkup, 0},
    {"Tiger Cannon", "Cú đấm hổ phóng năng lượng.", 43, 50, 2, 82, 2, 0, {0x010b0000}, SKILL_USE_PLAIN, 0x20040002, 0x01000000, ManaTigerCannon, 0},
    {"Warcry", "Tiếng hét làm yếu kẻ địch xung quanh.", 46, 54, 2, 110, 4, 0, {}, SKILL_USE_PLAIN, 0x20040003, 0x01000000, ManaWarcry, 0},
    {"Jumping Heelkick", "Nhảy lên đá gót chân.", 50, 58, 2, 110, 2, 0, {0x010b0000}, SKILL_USE_PLAIN, 0x20040004, 0x01000000, ManaJumpingHeelkick, 0},
    {"Combination", "Chuỗi đòn liên hoàn.", 60, 56, 2, 130, 0, 1, {0x010b0000}, SKILL_USE_PLAIN, 0x20080001, 0x01000000, ManaCombination, 0},
    {"Steelers", "Tăng phòng thủ và khả năng hấp thụ.", 63, 62, 2, 440, 0, 1, {}, SKILL_USE_TIMED, 0x20080002, 0x01000000, ManaSteelers, 0},
    {"Bodycheck", "Húc thân vào mục tiêu.", 66, 66, 2, 600, 0, 1, {0x010b0000}, SKILL_USE_PLAIN, 0x20080003, 0x01000000, ManaBodycheck, 0},
    {"Typhoon", "Cơn bão đòn đánh.", 70, 70, 2, 1000, 0, 1, {0x010b0000}, SKILL_USE_PLAIN, 0x20080004, 0x01000000, ManaTyphoon, 0},
    {"Defense Mastery", "Tăng sức phòng thủ.", 80, 0, 0, 0, 0, 2, {}, SKILL_USE_PASSIVE, 0x20100001, 0x04000000, nullptr, 0},
    {"Hunting Hawk", "Đòn đánh như chim ưng săn mồi.", 83, 74, 2, 110, 2, 2, {0x010b0000}, SKILL_USE_PLAIN, 0x20100002, 0x01000000, ManaHuntingHawk, 0},
    {"Line breaking", "Phá vỡ hàng ngũ kẻ địch.", 86, 78, 2, 82, 0, 2, {0x010b0000}, SKILL_USE_PLAIN, 0x20100003, 0x01000000, ManaLineBreaking, 0},
    {"Hard Training", "Tăng sức mạnh, nhanh nhẹn và tinh thần cho nhóm.", 90, 82, 2, 110, 0, 2, {}, SKILL_USE_TIMED, 0x20100004, 0x01000000, ManaHardTraining, 0},
    // Shaman (group 0x50)
    {"Dark Bolt", "Phóng tia bóng tối.", 10, 14, 1, 110, 4, 0, {0x01090000}, SKILL_USE_PLAIN, 0x50010001, 0x03000000, ManaDarkBolt, 0},
    {"Dark Wave", "Sóng bóng tối trên diện rộng.", 12, 20, 1, 73, 3, 0, {0x01090000}, SKILL_USE_PLAIN, 0x50010002, 0x01000000, ManaDarkWave, 0},
    {"Curse Lazy", "Lời nguyền làm chậm kẻ địch.", 14, 24, 1, 82, 2, 0, {}, SKILL_USE_DURATION, 0x50010003, 0x01000000, ManaCurseLazy, 0},
    {"Inner Peace", "Tăng năng lượng tối đa.", 17, 0, 0, 0, 0, 0, {}, SKILL_USE_PASSIVE, 0x50010004, 0x04000000, nullptr, 0},
    {"Spiritual Flare", "Ngọn lửa linh hồn.", 20, 26, 1, 73, 3, 0, {0x01090000}, SKILL_USE_PLAIN, 0x50020001, 0x01000000, ManaSpiritualFlare, 0},
    {"Soul Manacle", "Trói buộc linh hồn kẻ địch.", 23, 32, 1, 110, 4, 0, {}, SKILL_USE_DURATION, 0x50020002, 0x01000000, ManaSoulManacle, 0},
    {"Chasing Hunt", "Thu hút quái vật xung quanh.", 26, 36, 1, 110, 4, 0, {}, SKILL_USE_PLAIN, 0x50020003, 0x01000000, ManaChasingHunt, 0},
    {"Advent Migal", "Giáng thần Migal tăng sức đánh cho nhóm.", 30, 40, 1, 82, 2, 0, {}, SKILL_USE_TIMED, 0x50020004, 0x01000000, ManaAdventMigal, 0},
    {"Rain Maker", "Gọi mưa tăng khả năng hấp thụ.", 40, 38, 1, 110, 5, 0, {}, SKILL_USE_PLAIN, 0x50040001, 0x01000000, ManaRainMaker, 0},
    {"Land of Ghost", "Vùng đất bóng ma.", 43, 44, 1, 82, 2, 0, {0x01090000}, SKILL_USE_PLAIN, 0x50040002, 0x01000000, ManaLandOfGhost, 0},
    {"Haunt", "Ám hồn, hút sinh lực kẻ địch.", 46, 48, 1, 110, 4, 0, {0x01090000}, SKILL_USE_PLAIN, 0x50040003, 0x01000000, ManaHaunt, 0},
    {"Scratch", "Vết cào của linh hồn.", 50, 52, 1, 110, 2, 0, {0x01090000}, SKILL_USE_PLAIN, 0x50040004, 0x01000000, ManaScratch, 0},
    {"Recall Bloody Knight", "Triệu hồi hiệp sĩ máu.", 60, 50, 1, 130, 0, 1, {}, SKILL_USE_SUMMON, 0x50080001, 0x01000000, ManaRecallBloodyKnight, 0},
    {"Judgement", "Phán xét của thần linh.", 63, 56, 1, 440, 0, 1, {0x01090000}, SKILL_USE_PLAIN, 0x50080002, 0x01000000, ManaJudgement, 0},
    {"Advent Midranda", "Giáng thần Midranda tăng tốc độ đánh.", 66, 60, 1, 600, 0, 1, {}, SKILL_USE_TIMED, 0x50080003, 0x01000000, ManaAdventMidranda, 0},
    {"Mourning Of Pray", "Lời cầu nguyện gây sát thương xung quanh.", 70, 64, 1, 1000, 0, 1, {0x01090000}, SKILL_USE_PLAIN, 0x50080004, 0x01000000, ManaMourningOfPray, 0},
    {"Creed", "Tăng năng lượng và thể lực tối đa.", 80, 62, 2, 93, 0, 2, {}, SKILL_USE_PLAIN, 0x50100001, 0x01000000, ManaCreed, 0},
    {"Press Of Deity", "Sức ép của thần linh.", 83, 68, 2, 110, 2, 2, {0x01090000}, SKILL_USE_PLAIN, 0x50100002, 0x01000000, ManaPressOfDeity, 0},
    {"Ghosty Nail", "Móng vuốt bóng ma.", 86, 72, 2, 82, 0, 2, {0x01090000}, SKILL_USE_PLAIN, 0x50100003, 0x01000000, ManaGhostyNail, 0},
    {"High Regeneration", "Tăng tốc độ hồi phục sinh lực.", 90, 0, 0, 0, 0, 2, {}, SKILL_USE_PASSIVE, 0x50100004, 0x04000000, nullptr, 0},
    // Item, force and special rows
    {"Orb", "Sức mạnh của Force Orb.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010001, 0, nullptr, 0},
    {"Quest", "Nhiệm vụ có giới hạn thời gian.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010002, 0, nullptr, 0},
    {"Quest", "Nhiệm vụ săn quái vật.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010003, 0, nullptr, 0},
    {"Daily Quest", "Nhiệm vụ hằng ngày.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010010, 0, nullptr, 0},
    {"Absorption of Glory", "Tăng khả năng hấp thụ.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010004, 0, nullptr, 0},
    {"Power Siege", "Tăng sức đánh trong công thành.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010005, 0, nullptr, 0},
    {"Evasion Adaption", "Tăng khả năng né tránh.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010006, 0, nullptr, 0},
    {"Atanasia", "Bất tử trong một thời gian.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09020001, 0, nullptr, 0},
    {"Deadly Edge", "Tăng tỷ lệ chí mạng.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09020002, 0, nullptr, 0},
    {"Avail of Evasion", "Tăng khả năng né tránh.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09020003, 0, nullptr, 0},
    {"Defiance Stone", "Kháng lửa.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09020004, 0, nullptr, 0},
    {"Defiance Stone", "Kháng băng.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09020005, 0, nullptr, 0},
    {"Defiance Stone", "Kháng sét.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09020006, 0, nullptr, 0},
    {"Might Stone", "Tăng sát thương lên Fighter.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09040001, 0, nullptr, 0},
    {"Might Stone", "Tăng sát thương lên Mechanician.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09040002, 0, nullptr, 0},
    {"Might Stone", "Tăng sát thương lên Pikeman.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09040003, 0, nullptr, 0},
    {"Might Stone", "Tăng sát thương lên Archer.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09040004, 0, nullptr, 0},
    {"Might Stone", "Tăng sát thương lên Knight.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09040005, 0, nullptr, 0},
    {"Might Stone", "Tăng sát thương lên Atalanta.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09040006, 0, nullptr, 0},
    {"Might Stone", "Tăng sát thương lên Magician.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09040007, 0, nullptr, 0},
    {"Might Stone", "Tăng sát thương lên Priestess.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09040008, 0, nullptr, 0},
    {"Might Stone", "Tăng sát thương lên Assassin.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09040009, 0, nullptr, 0},
    {"Rivera", "Giảm thời gian nạp kỹ năng.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09020001, 0, nullptr, 0},
    {"Might Stone", "Tăng sát thương lên Shaman.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09040010, 0, nullptr, 0},
    {"Eternal Life", "Bất tử trong một thời gian.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09080001, 0, nullptr, 0},
    {"Tử đao", "Tăng tỷ lệ chí mạng.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09080002, 0, nullptr, 0},
    {"Bùa Hộ thân", "Tăng khả năng né tránh.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09080003, 0, nullptr, 0},
    {"BOOSTER OF HEALTH", "Tăng sinh lực tối đa.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010007, 0, nullptr, 0},
    {"BOOSTER OF MANA", "Tăng năng lượng tối đa.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010008, 0, nullptr, 0},
    {"BOOSTER OF STAMINA", "Tăng thể lực tối đa.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010009, 0, nullptr, 0},
    {"BOOSTER OF MANA & STAMINA", "Tăng năng lượng và thể lực tối đa.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010030, 0, nullptr, 0},
    {"Snake", "Thú cưỡi rắn.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010040, 0, nullptr, 0},
    {"Guard Force", "Lực lượng bảo vệ.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x09010050, 0, nullptr, 0},
    {"Vương miện vàng Zezovuro", "Vương miện vàng.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x0f010001, 0, nullptr, 0},
    {"Vương miện bạc Zezovuro", "Vương miện bạc.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x0f010002, 0, nullptr, 0},
    {"Vương miện đồng Zezovuro", "Vương miện đồng.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x0f010003, 0, nullptr, 0},
    {"Chat Global", "Trò chuyện toàn máy chủ.", 0, 0, 0, 0, 0, 0, {}, SKILL_USE_NONE, 0x0f010020, 0, nullptr, 0},
};
// clang-format on
