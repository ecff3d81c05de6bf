// The shorthand the value tables are written in: columns by formula and one maker per line form.
// Included only by the table files.
#pragma once

#include "skills/skill_values.h"

namespace skill_values {

// Index 0 holds level 1, so the last level gets first + step x (SKILL_LEVEL_MAX - 1). Linear(120,
// 20) gives 120, 140 and so on, up to 300 at level 10.
constexpr SkillColumn Linear(int first, int step) {
    SkillColumn c{};
    for (int i = 0; i < SKILL_LEVEL_MAX; ++i)
        c.v[i] = first + step * i;
    return c;
}
// first at level 1, then `step` more every `every` levels.
constexpr SkillColumn Stepped(int first, int step, int every) {
    // The whole-number division makes the steps: Stepped(10, 5, 3) gives 10 for levels 1 to 3, 15
    // for 4 to 6, 20 for 7 to 9 and 25 at level 10. The third argument must not be 0, because it
    // is a divisor.
    SkillColumn c{};
    for (int i = 0; i < SKILL_LEVEL_MAX; ++i)
        c.v[i] = first + step * (i / every);
    return c;
}
constexpr SkillColumn Fixed(int value) {
    return Linear(value, 0);
}
// 120 seconds at level 1 and 20 more a level: the duration of most timed skills.
constexpr SkillColumn Standard = Linear(120, 20);

constexpr SkillValueLine Line(const char* label, SkillValueForm form, SkillColumn a, SkillValueRole role) {
    // Fields that a maker does not set keep the defaults of the type. The makers below that need
    // more than one column start from this line and fill in the rest.
    SkillValueLine l;
    l.label = label;
    l.form = form;
    l.a = a;
    l.role = role;
    return l;
}
constexpr SkillValueLine Number(const char* label, SkillColumn a, SkillValueRole role = ROLE_NONE) {
    return Line(label, FORM_NUMBER, a, role);
}
constexpr SkillValueLine Percent(const char* label, SkillColumn a, SkillValueRole role = ROLE_NONE) {
    return Line(label, FORM_PERCENT, a, role);
}
constexpr SkillValueLine Seconds(const char* label, SkillColumn a, SkillValueRole role = ROLE_NONE) {
    return Line(label, FORM_SECONDS, a, role);
}
// The "Thời gian:" line of a skill's duration.
constexpr SkillValueLine Duration(SkillColumn a = Standard) {
    return Line("Thời gian:", FORM_SECONDS, a, ROLE_DURATION);
}
constexpr SkillValueLine Pair(const char* label, SkillColumn a, SkillColumn b,
                              SkillValueRole role = ROLE_NONE) {
    SkillValueLine l = Line(label, FORM_PAIR, a, role);
    l.b = b;
    return l;
}
constexpr SkillValueLine Floats(const char* label, SkillValueForm form, SkillFloatColumn f,
                                SkillValueRole role = ROLE_NONE) {
    // The form is a parameter because several forms print the float column, as tenths with
    // different units or as plain decimals. Column a is left at its default.
    SkillValueLine l;
    l.label = label;
    l.form = form;
    l.f = f;
    l.role = role;
    return l;
}
constexpr SkillValueLine Format(const char* label, const char* format, SkillColumn a, SkillColumn b = {},
                                SkillValueRole role = ROLE_NONE) {
    // The format string receives a and then b, both as int, so it can hold at most two integer
    // conversions in that order. A percent sign meant as text has to be doubled.
    SkillValueLine l = Line(label, FORM_FORMAT, a, role);
    l.format = format;
    l.b = b;
    return l;
}
constexpr SkillValueLine Constant(const char* label, int value) {
    SkillValueLine l = Line(label, FORM_CONSTANT, {}, ROLE_NONE);
    l.constant = value;
    return l;
}
constexpr SkillValueLine ConstantSeconds(const char* label, int value) {
    // The value is held twice: the printed line takes it from the constant, while the fixed column
    // gives the same number for every level under the duration role. Both must change together.
    SkillValueLine l = Line(label, FORM_CONSTANT_SECONDS, Fixed(value), ROLE_DURATION);
    l.constant = value;
    return l;
}
constexpr SkillValueLine Empty() {
    return Line(nullptr, FORM_EMPTY, {}, ROLE_NONE);
}
constexpr SkillValueLine Label(const char* label) {
    return Line(label, FORM_LABEL, {}, ROLE_NONE);
}
constexpr SkillValueLine Mode() {
    // The text Manual or Auto is not stored here; it is picked from the summon's current mode when
    // the line is built.
    return Line("Attack Type:", FORM_MODE, {}, ROLE_NONE);
}
// A summon's fixed lifetime line.
constexpr SkillValueLine SummonTime() {
    return ConstantSeconds("Thời gian:", 360);
}
constexpr SkillValueLine Magic(const char* label, SkillColumn minimum, SkillColumn maximum,
                               bool tilde = false) {
    // The flag changes just the separator between the two values, a tilde instead of a hyphen. The
    // minimum sits in column a and the maximum in b, which is the order the line builder reads
    // them in.
    SkillValueLine l = Line(label, tilde ? FORM_MAGIC_TILDE : FORM_MAGIC, minimum, ROLE_DAMAGE);
    l.b = maximum;
    return l;
}
constexpr SkillValueLine Boost(const char* label, SkillColumn minimum, SkillColumn maximum,
                               SkillColumn percent) {
    // The percentage in column c is printed in brackets after both ends of the damage range.
    SkillValueLine l = Line(label, FORM_BOOST, minimum, ROLE_DAMAGE);
    l.b = maximum;
    l.c = percent;
    return l;
}

} // namespace skill_values
