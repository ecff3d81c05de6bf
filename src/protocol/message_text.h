// The text fields of the message layouts.
#pragma once

#include "base/string_utils.h"

#include <cstddef>
#include <cstring>

// Copies text into a field of N bytes: at most N - 1 bytes, never half a character, terminated;
// null gives an empty text. The bytes behind the terminator are left as they were (zero in a
// layout made by MakeMessage).
template <size_t N> void PutMessageText(char (&field)[N], const char* text) {
    const size_t length = text ? Utf8CutLength(text, std::strlen(text), N - 1) : 0;
    if (length) std::memcpy(field, text, length);
    field[length] = '\0';
}
