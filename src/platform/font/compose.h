// Canonical composition of a letter and a following combining mark.
#pragma once

namespace plat {

// The precomposed letter that base followed by mark composes to, 0 when there is none.
char32_t ComposePair(char32_t base, char32_t mark);

} // namespace plat
