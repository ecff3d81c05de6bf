// Small helpers of the clan web client: hex and percent forms, UTF-8, whole-file reads, the
// clan-data file writer, the debug line file and the error boxes.
#pragma once

#include "win32_types.h"

#include <cstdint>

// The upload's hex form: each byte as two of "0123456789ABCDEF", low nibble first; out holds
// 2 x size characters and a NUL.
void HexEncode(const uint8_t* data, int size, char* out);
// n bytes read back from that form (a new array the caller frees with delete[]); none when the
// text is shorter than 2 x n characters or holds a character that is not one of those digits.
uint8_t* HexDecode(const char* text, int n);

// The text (in the code page) in UTF-8 into buffer (bufferSize bytes, terminated); false, with
// buffer empty, when it does not fit or holds more than 1,024 characters.
bool ToUtf8(const char* text, char* buffer, int bufferSize, UINT codePage);
// Each byte as "%" and two lower-case hex digits, high nibble first, then a NUL; false when out
// (outSize bytes) cannot hold it all, with out holding the triplets that fit.
bool PercentEncode(const char* text, char* out, int outSize);
// The text in UTF-8, percent-encoded.
bool UrlEncodeUtf8(const char* text, char* out, int outSize, UINT codePage);

// A whole file, opened for reading only: into buffer when one is given (capacity bytes; a longer
// file gives none), else into a new array the caller frees with delete[]; none for a missing,
// unreadable or empty file. *size gets the length (0 with none).
char* ReadWholeFile(const char* fileName, char* buffer, DWORD capacity, DWORD* size);
// Writes "savedata\clanDATA\<name>" whole; false when the name is not a plain file name or the
// file cannot be written.
bool WriteClanDataFile(const char* name, const void* data, DWORD size);

// Appends the formatted line (at most 4,095 characters) and CR LF to "game_debug.txt".
void WriteGameDebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The formatted text in a box titled "Error Message" with the exclamation icon.
int ShowErrorMessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The description of a Winsock error code, as the box's title shows it, into out.
const char* WinsockErrorTitle(int code, char* out, int outSize);
// A stop box with the text "WinSock Error" titled with the code's description.
int ShowWinsockErrorBox(HWND owner, int code);
