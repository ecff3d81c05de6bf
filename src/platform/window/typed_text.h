// Typed text in the form the game's texts keep: the Vietnamese code page writes a letter's tone
// (grave, acute, tilde, hook above, dot below) as a mark of its own after the letter, while an
// input method hands the letter with its tone precomposed. Without this a typed word would never
// equal the same word in the game's own texts (the chat filters, names the player looks for).
#pragma once

#include <string>

namespace plat {
// The UTF-8 text with every Latin letter that carries one of the five tones in itself written as
// its base (with its other marks: circumflex, breve, horn) followed by the combining tone. Other
// characters, and bytes that are not UTF-8, pass unchanged.
std::string TonesAsCodePage(const char* utf8);
} // namespace plat
