// A printf format the compiler can see: the text must be a constant expression, and every
// conversion must match its argument in kind and size. Texts that come from data (item names,
// server strings) cannot be passed as one, so they never reach printf as a format.
#pragma once

#include <cstddef>
#include <cstdio>
#include <type_traits>

namespace UI {

namespace format_detail {

enum class ArgKind { Integer, Floating, Text, Pointer, Other };

struct ArgInfo {
    ArgKind kind;
    std::size_t size;
};

template <class T> constexpr ArgInfo Describe() {
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return {ArgKind::Integer, sizeof(int)};
    else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>)
        return {ArgKind::Integer, sizeof(U)};
    else if constexpr (std::is_floating_point_v<U>)
        return {ArgKind::Floating, sizeof(double)};
    else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
        return {ArgKind::Text, 0};
    else if constexpr (std::is_pointer_v<U>)
        return {ArgKind::Pointer, 0};
    else
        return {ArgKind::Other, 0};
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// What is wrong with the format for these arguments; null when nothing is.
constexpr const char* FormatError(const char* text, const ArgInfo* args, std::size_t count) {
    std::size_t used = 0;
    for (std::size_t i = 0; text[i]; ++i) {
        if (text[i] != '%') continue;
        ++i;
        if (text[i] == '%') continue;
        while (text[i] == '-' || text[i] == '+' || text[i] == ' ' || text[i] == '#' || text[i] == '0')
            ++i;
        if (text[i] == '*') return "a '*' width takes an argument the check cannot see";
        while (IsDigit(text[i]))
            ++i;
        if (text[i] == '.') {
            ++i;
            if (text[i] == '*') return "a '*' precision takes an argument the check cannot see";
            while (IsDigit(text[i]))
                ++i;
        }
        // The size the conversion reads: 0 for int or smaller (the argument is promoted).
        std::size_t size = 0;
        if (text[i] == 'h') {
            ++i;
            if (text[i] == 'h') ++i;
        } else if (text[i] == 'l') {
            ++i;
            size = sizeof(long);
            if (text[i] == 'l') {
                ++i;
                size = sizeof(long long);
            }
        } else if (text[i] == 'z' || text[i] == 'j' || text[i] == 't') {
            ++i;
            size = sizeof(std::size_t);
        }
        if (used >= count) return "more conversions than arguments";
        const ArgInfo arg = args[used++];
        switch (text[i]) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'c':
            if (arg.kind != ArgKind::Integer) return "an integer conversion needs an integer";
            if (size == 0 ? arg.size > sizeof(int) : arg.size != size)
                return "integer size and length differ";
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (arg.kind != ArgKind::Floating || size != 0) return "a floating conversion needs a double";
            break;
        case 's':
            if (arg.kind != ArgKind::Text || size != 0) return "%s needs a character pointer";
            break;
        case 'p':
            if (arg.kind != ArgKind::Pointer && arg.kind != ArgKind::Text) return "%p needs a pointer";
            break;
        default:
            return "unknown or unsupported conversion";
        }
    }
    if (used != count) return "more arguments than conversions";
    return nullptr;
}

} // namespace format_detail

template <class... Args> struct FormatLiteral {
    consteval FormatLiteral(const char* format) : text(format) {
        constexpr format_detail::ArgInfo args[sizeof...(Args) + 1] = {format_detail::Describe<Args>()...,
                                                                      {format_detail::ArgKind::Other, 0}};
        // A throw during constant evaluation is what turns a bad format into a compile error.
        if (const char* error = format_detail::FormatError(format, args, sizeof...(Args))) throw error;
    }
    const char* text;
};

// snprintf of a checked format; the output is cut to size - 1 bytes. Returns what snprintf does.
template <class... Args>
int FormatInto(char* buffer, std::size_t size, FormatLiteral<std::type_identity_t<Args>...> format,
               Args... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    return std::snprintf(buffer, size, format.text, args...);
#pragma GCC diagnostic pop
}

} // namespace UI
