// The motion-event word of an attack or skill motion. Bits 0-7 the event code (0 a plain attack;
// its high four bits the tier), 8-11 the skill level, 12-15 a variant.
#pragma once

constexpr int EventCodeOf(int word) {
    return word & 0xFF;
}
constexpr int EventTierOf(int word) {
    return (word >> 4) & 0xF;
}
constexpr int EventLevelOf(int word) {
    return (word >> 8) & 0xF;
}
constexpr int EventVariantOf(int word) {
    return (word >> 12) & 0xF;
}
