// The clan-data disk cache: "savedata\clanDATA", one folder per game server, and in it the files
// of each clan mark, named from the mark number. Every clan-data path is made here, and only
// from a server name and a mark number that can name nothing else.
#pragma once

#include <cstddef>

constexpr char CLAN_DATA_ROOT[] = "savedata\\clanDATA";
// Longest path this makes, terminator included.
constexpr int CLAN_DATA_PATH_SIZE = 128;

enum ClanDataFile {
    CLAN_DATA_FOLDER,  // the server's folder
    CLAN_DATA_RECORD,  // the mark's record, "<prefix>_<rest>.rep"
    CLAN_DATA_MARK,    // the 32-pixel mark, "<prefix>_<rest>.cl"
    CLAN_DATA_MARK_16, // the 16-pixel mark, "<prefix>_<rest>_16.cl"
};

// A server name that can be a folder name: not empty, not "." or "..", and without "/", "\",
// ":" or a control character.
bool IsClanServerFolder(const char* server);
// The longest mark number text that names a file: the request fields hold 63 characters.
constexpr size_t CLAN_MARK_NUMBER_LIMIT = 63;
// The file prefix and rest of a mark number, terminator included (the ".rep" record's fields).
constexpr size_t CLAN_MARK_PREFIX_SIZE = 4;
constexpr size_t CLAN_MARK_REST_SIZE = 66;
// Splits a mark number of decimal digits into its file prefix and rest: nine digits give the first
// digit and the digits from the fourth on, any other length the first two digits and the digits
// from the fifth on (none for a number of four digits or fewer). False for an empty text, one
// longer than CLAN_MARK_NUMBER_LIMIT or one with anything but digits.
bool SplitClanMarkNumber(const char* markNumber, char (&prefix)[CLAN_MARK_PREFIX_SIZE],
                         char (&rest)[CLAN_MARK_REST_SIZE]);
// The path of a clan-data file into out (outSize bytes): true when made; false, with out empty,
// when the server name or (for the files of a mark) the mark number is refused or the path does
// not fit. The folder ignores markNumber.
bool ClanDataPath(char* out, int outSize, const char* server, ClanDataFile kind, const char* markNumber);
