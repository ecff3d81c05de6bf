// Line tokenisers of the game's text files and the file-name helpers of the loaders that prefer a
// binary copy of a text source. The name helpers return process-wide buffers that the next call
// of the same helper overwrites: use or copy the result at once.
#pragma once

#include <cstddef>
#include <cstdint>

// The folder of the text file being read (with its final backslash), filled by GetFileDirectory.
constexpr size_t ASE_TEXTURE_DIR_SIZE = 128;
extern char AseTextureDir[ASE_TEXTURE_DIR_SIZE];

// Skips blanks, tabs and colons, copies the word up to the next blank, tab, colon, line end or
// end of text into destination (cut to destinationSize - 1 bytes) and returns the position of
// the character that ended it.
const char* ReadToken(char* destination, size_t destinationSize, const char* source);
// Copies the text after the next double quote up to the closing quote, a line end or the end of
// the text (cut to destinationSize - 1 bytes; empty without a quote) and returns the position
// just after the character that ended it.
const char* ReadQuotedText(char* destination, size_t destinationSize, const char* source);

// The array forms take the destination's size from its type.
template <size_t N> const char* ReadToken(char (&destination)[N], const char* source) {
    return ReadToken(destination, N, source);
}
template <size_t N> char* ReadToken(char (&destination)[N], char* source) {
    return const_cast<char*>(ReadToken(destination, N, static_cast<const char*>(source)));
}
template <size_t N> const char* ReadQuotedText(char (&destination)[N], const char* source) {
    return ReadQuotedText(destination, N, source);
}
template <size_t N> char* ReadQuotedText(char (&destination)[N], char* source) {
    return const_cast<char*>(ReadQuotedText(destination, N, static_cast<const char*>(source)));
}

// The name with everything after its last dot replaced by the extension (given without a dot),
// or a dot and the extension appended; cut to 63 characters.
char* ReplaceFileExt(const char* name, const char* extension);
// The name up to and including its last backslash, in AseTextureDir; empty without one.
char* GetFileDirectory(const char* name);
// The binary stand-in of a text source: the source name with the extension (or the source itself
// without one) when that file exists and, when the source exists too, is not older than it.
// Null otherwise. sizeOut, when given, receives the found file's size.
const char* FindCurrentCacheFile(const char* source, const char* extension, uint32_t* sizeOut);
