// The clan-data disk cache: "savedata\clanDATA", one folder per game server, and in it the files
// of each clan mark, named from the mark number. Every clan-data path is made here, and only
// from a server name and a mark number that can name nothing else.
#pragma once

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
// Splits a mark number of 9 or 10 decimal digits into its file prefix (the first digit of 9, the
// first two of 10) and rest (its last six digits); false for any other text.
bool SplitClanMarkNumber(const char* markNumber, char (&prefix)[3], char (&rest)[7]);
// The path of a clan-data file into out (outSize bytes): true when made; false, with out empty,
// when the server name or (for the files of a mark) the mark number is refused or the path does
// not fit. The folder ignores markNumber.
bool ClanDataPath(char* out, int outSize, const char* server, ClanDataFile kind, const char* markNumber);
