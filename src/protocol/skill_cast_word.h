// The skill word at +12 of a skill-use message (MSG_SKILL_CAST and its relays): the skill number in
// bits 0..7 and, above it, the low 24 bits of the caster's code, whose bits 8..11 are the skill's
// level 1..10 (0: the message names no level). The caster's client, the server that checks and
// relays the cast, the clients that receive the relay and the scripted peer all read and write the
// word through these, so that a level means the same on every side.
#pragma once

#include <cstdint>

constexpr int SKILL_CAST_LEVEL_MAX = 10;

constexpr uint32_t SkillCastWord(int number, int code) {
    return (static_cast<uint32_t>(number) & 0xFFu) | ((static_cast<uint32_t>(code) & 0xFFFFFFu) << 8);
}

constexpr int SkillCastNumberOf(uint32_t word) {
    return static_cast<int>(word & 0xFFu);
}

// 1..10 for a level, 0 when the word carries none; 11..15 name no level either.
constexpr int SkillCastLevelOf(uint32_t word) {
    return static_cast<int>((word >> 8) & 0xFu);
}

constexpr bool IsSkillCastLevel(int level) {
    return level >= 1 && level <= SKILL_CAST_LEVEL_MAX;
}
