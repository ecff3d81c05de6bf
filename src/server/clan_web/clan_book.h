// The clans the server keeps for its clan web service: each clan's name, note, chief, sub-chief,
// members, mark number and flags, held in memory and in one text file of the data folder
// ("DataServer\Clans.dat"), which is replaced whole (temporary file and rename) at each change, so
// that a crash or a full disk leaves the old clans or the new ones, never a mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char CLAN_BOOK_FILE[] = "DataServer\\Clans.dat";
// The game's clan windows: a name of 12 characters (letters and digits, or letters of more than
// one byte) in 19 bytes; a note the record cuts at 79 bytes; 100 other members in the list.
constexpr int CLAN_NAME_CHARS_MAX = 12;
constexpr int CLAN_NAME_BYTES_MAX = 19;
constexpr int CLAN_NOTE_BYTES_MAX = 79;
constexpr int CLAN_MEMBERS_MAX = 100;
constexpr int CLAN_FLAG_BYTES_MAX = 6;
constexpr int CLAN_RIGHTS_BYTES_MAX = 255;
// Mark numbers are ten digits, from this one on.
constexpr int64_t CLAN_FIRST_MARK = 1000000001;

struct sCLAN {
    std::string name;
    std::string note;
    std::string chief;
    std::string subChief;             // empty: none
    std::vector<std::string> members; // the others: neither the chief nor the sub-chief
    int64_t mark = 0;
    int64_t made = 0; // calendar seconds of the founding
    std::string pFlag = "0";
    std::string kFlag = "0";
    std::string rights; // the warehouse rights text the chief sets
};

// Whether a clan name is one the game's windows let a player type: 1..12 characters, each an ASCII
// letter or digit or a well-formed UTF-8 letter of more than one byte, 19 bytes at most. No
// blank, punctuation, path character or control byte passes.
bool IsAllowedClanName(const std::string& name);
// A note: at most CLAN_NOTE_BYTES_MAX bytes, no control byte (so one line of the file and of a
// reply).
bool IsAllowedClanNote(const std::string& note);
// A flag value: 1..CLAN_FLAG_BYTES_MAX ASCII digits.
bool IsAllowedClanFlag(const std::string& flag);

class ClanBook {
  public:
    // The clans as text, and back: false (out untouched) for a text that is not a whole book of
    // allowed values (every name allowed, a character in one clan only, no two clans of one name
    // or mark).
    static std::string Format(const std::vector<sCLAN>& clans, int64_t nextMark);
    static bool Parse(const char* text, size_t size, std::vector<sCLAN>* clans, int64_t* nextMark);

    // Reads the file: true when it was read whole, or is missing (no clans yet). A file that does
    // not parse is not taken (false): the book stays empty and no change will be written over it.
    bool Load(const char* path = CLAN_BOOK_FILE);
    // The whole book as the file would hold it after the change: true when the new file is in place;
    // else the book is left as it was.
    bool Commit(const std::vector<sCLAN>& clans, int64_t nextMark);

    const std::vector<sCLAN>& clans() const { return clans_; }
    int64_t nextMark() const { return nextMark_; }
    bool writable() const { return writable_; }
    const std::string& path() const { return path_; }

    // Lookups, in the current clans: the clan of that name (any letter case) or of that mark; the
    // clan a character stands in (chief, sub-chief or member), by the name's exact letters.
    const sCLAN* Find(const std::string& name) const;
    const sCLAN* FindByMark(int64_t mark) const;
    const sCLAN* ClanOf(const std::string& character) const;

  private:
    std::vector<sCLAN> clans_;
    int64_t nextMark_ = CLAN_FIRST_MARK;
    std::string path_ = CLAN_BOOK_FILE;
    bool writable_ = true;
};

// The clan's members in the list's order: the chief, the sub-chief (when there is one), the others.
std::vector<std::string> ClanMembersOf(const sCLAN& clan);
// Where a character stands in a clan: 2 chief, 5 sub-chief, 1 member, 0 not in it (the codes the
// membership page answers).
int ClanPosition(const sCLAN& clan, const std::string& character);
