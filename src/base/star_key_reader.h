// The star-key line grammar shared by the engine configuration and the game-data readers: each
// line starts with a key word (by convention "*...") followed by blank-separated values, some of
// which may be written between double quotes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

constexpr int STAR_LINE_SIZE = 512;

// Copies the token at position (blanks and tabs skipped; ends at a blank, tab, CR, LF or the end
// of the text) into destination, zero-terminated, and returns the position of the character that
// ended it. At a CR or LF it gives the empty token and stays put. The destination must hold
// STAR_LINE_SIZE bytes (a token is never longer than the line it came from).
const char* ReadStarToken(char* destination, const char* position);

// Reads the next value into destination (STAR_LINE_SIZE bytes). With quotes allowed, a value
// that starts with a double quote runs to the next double quote and may hold blanks; without
// its closing quote it runs to the end of the line and nothing follows it.
const char* ReadStarValue(char* destination, const char* position, bool quotesAllowed);

// A whole number as the readers take it: empty or non-numeric text gives 0, out-of-range text
// is held at the int32 limits.
int StarToInt(const char* text);
// A decimal fraction; empty or non-numeric text gives 0.
double StarToFloat(const char* text);
// trunc(value x scale) as a whole number, held at the int32 limits (0 for NaN), so that no file
// value can make the conversion undefined.
int StarToFixed(double value, double scale);
// Copies a value into a field of fieldSize bytes, cut to fieldSize - 1 characters (never inside
// a UTF-8 sequence).
void StarCopyText(char* field, int fieldSize, const char* text);

// The spawn delay mask of "*DELAY n": 2^n - 1, or 2^n itself when that is 1 or 2^31. n is held
// to 0..31 so a bad file cannot shift past the word.
int StarDelayMask(int n);

// Reads a star-key file line by line and follows link lines into other files of the first file's
// folder. Every line read is at most maxLineChars characters; a longer one comes in pieces.
class StarFileReader {
  public:
    explicit StarFileReader(int maxLineChars = 254);
    ~StarFileReader();
    StarFileReader(const StarFileReader&) = delete;
    StarFileReader& operator=(const StarFileReader&) = delete;

    // 1 when the file was opened (binary: CR stays in the line and ends a token).
    int Open(const char* path);
    // The next line in line[] with its key in key[]; null at the end of the file, after a link
    // that could not be followed, or when nothing is open. pos points just past the key.
    const char* NextLine();
    // Reading continues in the named file, looked up in the folder of the first file; the rest of
    // the current file is dropped. A file already visited in this read (a link loop) is refused
    // with a log line; a refused link, or one that cannot be opened, ends the reading (returns 0).
    int Link(const char* fileName);
    void Close();

    char line[STAR_LINE_SIZE];
    char key[STAR_LINE_SIZE];
    char value[STAR_LINE_SIZE];
    const char* pos = nullptr;

  private:
    bool Visited(const char* path) const;
    void Remember(const char* path);

    FILE* file = nullptr;
    int maxLineChars;
    char folder[260] = {};
    std::vector<std::string> visited;
};
