// Code pages (the ANSI code page is UTF-8) and the runtime's ASCII case-insensitive compares.
#include "win32_sys.h"

#include <cstring>

namespace {

// Converts text between UTF-8 and UTF-16, and compares or re-cases C strings by their ASCII
// letters alone. Each converter loops over a decoder that takes one code point and moves the index
// past it, then writes that code point in the other encoding. With a destination length of zero
// the same loop runs without storing, so a caller can measure first and convert second. The
// converters return the number of units produced, or zero with the last error set.
const char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at s[i..n). Invalid input yields U+FFFD for the longest prefix of a
// valid sequence (at least one byte), as Unicode recommends; *bad tells.
char32_t DecodeUtf8(const unsigned char* s, size_t n, size_t* i, bool* bad) {
    // The caller must ensure *i < n; both converters do so through their loop condition.
    unsigned char c = s[*i];
    *bad = false;
    if (c < 0x80) {
        ++*i;
        return c;
    }
    int length;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
    // C0 and C1 are left out because they could only spell values below 0x80, which take one byte.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        cp = c & 0x0F;
        // E0 A0 80 is U+0800, the first value that needs three bytes; a smaller second byte would
        // be an overlong form.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        // F4 8F BF BF is U+10FFFF, the last code point.
        if (c == 0xF4) hi = 0x8F;
    } else {
        ++*i;
        *bad = true;
        return kReplacement;
    }
    size_t j = *i + 1;
    for (int k = 1; k < length; ++k, ++j) {
        unsigned char b = j < n ? s[j] : 0;
        bool ok = j < n && (k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF));
        // j stays on the byte that broke the sequence, so that byte is decoded afresh: E2 82 41
        // yields one U+FFFD and then 'A'.
        if (!ok) {
            *i = j;
            *bad = true;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    *i = j;
    return cp;
}

// Decodes one UTF-16 unit or pair; a lone surrogate yields U+FFFD.
char32_t DecodeUtf16(const char16_t* s, size_t n, size_t* i, bool* bad) {
    char16_t c = s[(*i)++];
    *bad = false;
    if (c < 0xD800 || c > 0xDFFF) return c;
    // A unit that does not complete the pair is not consumed, so it is decoded by itself on the
    // next call.
    if (c <= 0xDBFF && *i < n && s[*i] >= 0xDC00 && s[*i] <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[*i] - 0xDC00);
        ++*i;
        return cp;
    }
    *bad = true;
    return kReplacement;
}

// Needs room for four bytes in out and adds no terminator. The value is not checked here:
// DecodeUtf16 yields neither surrogates nor values above U+10FFFF. U+20AC becomes E2 82 AC.
int EncodeUtf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Bytes from 0x80 up pass unchanged, so UTF-8 sequences survive and the locale plays no part.
unsigned char Lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

} // namespace

UINT GetACP() {
    return CP_UTF8;
}

// Every code page reads as UTF-8: the game's text is UTF-8 throughout.
int MultiByteToWideChar(UINT, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen) {
    // A null dst is accepted only with dstLen 0, the measuring call. A srcLen of 0 is an error,
    // not an empty result.
    if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // -1: the text and its terminator, which is converted and counted too.
    size_t n = srcLen == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    size_t count = 0;
    for (size_t i = 0; i < n;) {
        bool bad;
        char32_t cp = DecodeUtf8(s, n, &i, &bad);
        // Without the flag, a bad sequence is converted to U+FFFD and the loop goes on.
        if (bad && (flags & MB_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        size_t units = cp >= 0x10000 ? 2 : 1;
        if (dstLen) {
            // Tested before storing, so a surrogate pair is never split; what was already written
            // stays in dst.
            if (count + units > static_cast<size_t>(dstLen)) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            if (units == 2) {
                // For U+1F600 the offset is 0xF600: the top bits give D83D, the low ten bits DE00.
                dst[count] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                dst[count + 1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                dst[count] = static_cast<char16_t>(cp);
            }
        }
        count += units;
        // The count is returned as an int, so it must not pass the largest int.
        if (count > 0x7FFFFFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    return static_cast<int>(count);
}

int WideCharToMultiByte(UINT, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen, LPCSTR,
                        LPBOOL usedDefault) {
    if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = 0;
    if (srcLen == -1) {
        while (src[n])
            ++n;
        // Counts the terminator too, so it is converted like any other unit.
        ++n;
    } else {
        n = static_cast<size_t>(srcLen);
    }
    if (usedDefault) *usedDefault = FALSE;
    size_t count = 0;
    for (size_t i = 0; i < n;) {
        bool bad;
        char32_t cp = DecodeUtf16(src, n, &i, &bad);
        if (bad) {
            if (flags & WC_ERR_INVALID_CHARS) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            // Here the "default character" is U+FFFD, put in place of a lone surrogate; the
            // caller's own default character is ignored.
            if (usedDefault) *usedDefault = TRUE;
        }
        char bytes[4];
        int len = EncodeUtf8(cp, bytes);
        if (dstLen) {
            // A sequence that does not fit whole is not cut.
            if (count + static_cast<size_t>(len) > static_cast<size_t>(dstLen)) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            std::memcpy(dst + count, bytes, static_cast<size_t>(len));
        }
        count += static_cast<size_t>(len);
        if (count > 0x7FFFFFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    return static_cast<int>(count);
}

// TRUE means the character has two to four bytes, not exactly two; plat::Utf8SequenceLength tells
// which.
BOOL IsDBCSLeadByte(BYTE c) {
    return c >= 0xC2 && c <= 0xF4 ? TRUE : FALSE;
}
BOOL IsDBCSLeadByteEx(UINT, BYTE c) {
    return IsDBCSLeadByte(c);
}

namespace plat {
// Judges by the lead byte alone and does not look at what follows. Continuation and invalid bytes
// count as 1, so a caller stepping by the result always advances.
int Utf8SequenceLength(BYTE lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}
} // namespace plat

int _stricmp(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        int d = Lower(*x) - Lower(*y);
        // When d is zero and *x is zero, both strings ended together, so neither is read past its
        // terminator.
        if (d || !*x) return d;
    }
}

// n counts bytes, not characters; with n of 0 the strings are not read and compare equal.
int _strnicmp(const char* a, const char* b, size_t n) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (; n > 0; --n, ++x, ++y) {
        int d = Lower(*x) - Lower(*y);
        if (d || !*x) return d;
    }
    return 0;
}

// Changes the string in place; a null pointer is handed straight back.
char* _strlwr(char* s) {
    for (char* p = s; p && *p; ++p)
        *p = static_cast<char>(Lower(static_cast<unsigned char>(*p)));
    return s;
}

char* _strupr(char* s) {
    for (char* p = s; p && *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
    return s;
}
