// Skill codes the skill code names on its own (the tables hold the rest).
#pragma once

#include <cstdint>

constexpr uint32_t SKILL_METAL_ARMOR = 0x01040001;
constexpr uint32_t SKILL_COMPLETION = 0x01080002;
constexpr uint32_t SKILL_FORCE_OF_NATURAL = 0x04080004;
constexpr uint32_t SKILL_TRIUMPH_OF_VALHALLA = 0x06040002;
constexpr uint32_t SKILL_HELL_OF_VAHALLA = 0x06080001;
constexpr uint32_t SKILL_SOUL_SUCKER = 0x06020003;
constexpr uint32_t SKILL_VIRTUAL_LIFE = 0x07040004;
constexpr uint32_t SKILL_REGENERATION_FIELD = 0x07080002;
constexpr uint32_t SKILL_ENERGY_SHIELD = 0x08040001;
constexpr uint32_t SKILL_SPIRIT_ELEMENTAL = 0x08040003;
constexpr uint32_t SKILL_METEOR = 0x08080004;
constexpr uint32_t SKILL_THIRD_ANIMA = 0x08100004;
constexpr uint32_t SKILL_HARD_TRAINING = 0x20100004;
constexpr uint32_t SKILL_RAIN_MAKER = 0x50040001;
// Codes the file effects name.
constexpr uint32_t SKILL_PIERCING = 0x05020003;
constexpr uint32_t SKILL_SOUL_BREAKER = 0x05100001;
constexpr uint32_t SKILL_SOUL_BREAKER_HIT = 0x05100005;
constexpr uint32_t SKILL_WINDY = 0x06020001;
constexpr uint32_t SKILL_HOLY_REFLECTION = 0x07020003;
constexpr uint32_t SKILL_GRAND_HEALING = 0x07020004;

// Item, force, quest and booster rows.
constexpr uint32_t SKILL_FORCE_ORB = 0x09010001;
constexpr uint32_t SKILL_TIMED_QUEST = 0x09010002;
constexpr uint32_t SKILL_HUNTING_QUEST = 0x09010003;
constexpr uint32_t SKILL_LIFE_BOOSTER = 0x09010007;
constexpr uint32_t SKILL_MANA_BOOSTER = 0x09010008;
constexpr uint32_t SKILL_STAMINA_BOOSTER = 0x09010009;
constexpr uint32_t SKILL_DAILY_QUEST = 0x09010010;
constexpr uint32_t SKILL_BOTH_BOOSTER = 0x09010030;
constexpr uint32_t SKILL_SNAKE = 0x09010040; // then Guard, Multi and Horse, 0x10 apart
constexpr uint32_t SKILL_GUARD = 0x09010050;
constexpr uint32_t SKILL_HORSE = 0x09010070;
constexpr uint32_t SKILL_DELAY_BOOSTER = 0x09020001;

// The status window's value lines StatusValueColour colours.
constexpr int STATUS_COLOUR_RATING = 0, STATUS_COLOUR_DAMAGE = 1, STATUS_COLOUR_DEFENCE = 2,
              STATUS_COLOUR_ABSORPTION = 3;
