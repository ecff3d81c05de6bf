// The server's clans and their file.
#include "server/clan_web/clan_book.h"

#include "base/file_replace.h"
#include "base/logger.h"
#include "base/string_utils.h"
#include "server/record/record_paths.h"

#include "win32_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Load stops reading once the text is longer than this (16,777,216 bytes) and treats the file as
// one that does not parse.
constexpr size_t BOOK_FILE_LIMIT = 16 * 1024 * 1024;

bool IsNameByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Letter case does not tell names apart: "Wolf" and "WOLF" are one clan or one character in the
// book's checks and lookups alike.
bool SameName(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Takes digits only, with no sign or blank, and leaves *out alone on failure. The limit of 18
// digits keeps the sum from overflowing: the largest value, 999,999,999,999,999,999, is below the
// int64_t maximum of about 9.22 * 10^18.
bool ParseNumber(const std::string& text, int64_t low, int64_t* out) {
    if (text.empty() || text.size() > 18) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low) return false;
    *out = v;
    return true;
}

// Checks one clan by itself. A name that is listed twice among the members, or in another clan, is
// found by IsWholeBook.
bool IsWholeClan(const sCLAN& c) {
    if (!IsAllowedClanName(c.name) || !IsAllowedClanNote(c.note) || !IsAllowedCharName(c.chief.c_str()))
        return false;
    if (!c.subChief.empty() && (!IsAllowedCharName(c.subChief.c_str()) || SameName(c.subChief, c.chief)))
        return false;
    if (c.members.size() > static_cast<size_t>(CLAN_MEMBERS_MAX)) return false;
    for (const std::string& m : c.members)
        if (!IsAllowedCharName(m.c_str())) return false;
    if (c.mark < CLAN_FIRST_MARK || c.made < 0) return false;
    if (!IsAllowedClanFlag(c.pFlag) || !IsAllowedClanFlag(c.kFlag)) return false;
    if (c.rights.size() > static_cast<size_t>(CLAN_RIGHTS_BYTES_MAX)) return false;
    // Format writes the rights raw on one line, so a line break in them would make Parse read the
    // rest as another key.
    for (unsigned char ch : c.rights)
        if (ch < 0x20 || ch == 0x7F) return false;
    return true;
}

// Every clan whole, no name or mark twice, no character in two places.
bool IsWholeBook(const std::vector<sCLAN>& clans, int64_t nextMark) {
    // Holds the names of the clans already passed and of the current clan so far, so a name
    // repeated inside one clan fails just as one shared by two clans does.
    std::vector<std::string> seen;
    for (size_t i = 0; i < clans.size(); ++i) {
        const sCLAN& c = clans[i];
        // nextMark must lie above the marks in use, since the next clan or picture takes it as its
        // own number.
        if (!IsWholeClan(c) || c.mark >= nextMark) return false;
        for (size_t j = 0; j < i; ++j)
            if (SameName(clans[j].name, c.name) || clans[j].mark == c.mark) return false;
        for (const std::string& name : ClanMembersOf(c)) {
            for (const std::string& other : seen)
                if (SameName(other, name)) return false;
            seen.push_back(name);
        }
    }
    return true;
}

} // namespace

bool IsAllowedClanName(const std::string& name) {
    if (name.empty() || name.size() > static_cast<size_t>(CLAN_NAME_BYTES_MAX)) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const unsigned char* const end = p + name.size();
    // Counts characters while the size test above counts bytes, and both limits hold: six letters
    // of three bytes (18 bytes) pass, seven (21 bytes) are refused although they are far below 12
    // characters.
    int letters = 0;
    while (p < end) {
        size_t length = 1;
        if (*p >= 0x80)
            length = static_cast<size_t>(Utf8SequenceLength(p, end));
        else if (!IsNameByte(*p))
            length = 0;
        // A length of 0 stands for a byte that may not start a character here. The count goes up
        // only for a good one, so the twelfth passes and the thirteenth is refused.
        if (length == 0 || ++letters > CLAN_NAME_CHARS_MAX) return false;
        p += length;
    }
    return true;
}

bool IsAllowedClanNote(const std::string& note) {
    if (note.size() > static_cast<size_t>(CLAN_NOTE_BYTES_MAX)) return false;
    // Bytes of 0x80 and above pass, so a note may hold UTF-8 text; its encoding is not checked
    // here.
    for (unsigned char c : note)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool IsAllowedClanFlag(const std::string& flag) {
    if (flag.empty() || flag.size() > static_cast<size_t>(CLAN_FLAG_BYTES_MAX)) return false;
    for (char c : flag)
        if (c < '0' || c > '9') return false;
    return true;
}

std::vector<std::string> ClanMembersOf(const sCLAN& clan) {
    std::vector<std::string> out{clan.chief};
    if (!clan.subChief.empty()) out.push_back(clan.subChief);
    out.insert(out.end(), clan.members.begin(), clan.members.end());
    return out;
}

int ClanPosition(const sCLAN& clan, const std::string& character) {
    if (SameName(clan.chief, character)) return 2;
    // Without the test for an empty sub-chief, an empty character name would match a clan that has
    // none and be answered 5.
    if (!clan.subChief.empty() && SameName(clan.subChief, character)) return 5;
    for (const std::string& m : clan.members)
        if (SameName(m, character)) return 1;
    return 0;
}

// Writes one "key value" line a field, with values unescaped, so the clans must have passed
// IsWholeBook first. The "sub" line is left out when there is no sub-chief, while an empty note or
// rights still gets its line.
std::string ClanBook::Format(const std::vector<sCLAN>& clans, int64_t nextMark) {
    std::string text = "next_mark " + std::to_string(nextMark) + "\n";
    for (const sCLAN& c : clans) {
        text += "clan\nname " + c.name + "\nnote " + c.note + "\nchief " + c.chief + "\n";
        if (!c.subChief.empty()) text += "sub " + c.subChief + "\n";
        for (const std::string& m : c.members)
            text += "member " + m + "\n";
        text += "mark " + std::to_string(c.mark) + "\nmade " + std::to_string(c.made) + "\npflag " + c.pFlag +
                "\nkflag " + c.kFlag + "\nrights " + c.rights + "\nend\n";
    }
    return text;
}

// Reads line by line in two states: between clans (open is null) only "next_mark" and "clan" are
// known, inside a clan only its fields and "end". Fields may come in any order. A second name,
// chief, sub or mark is refused once the first is set; a second note, made, flag or rights line
// replaces the earlier one. The values as a whole are judged at the end by IsWholeBook.
bool ClanBook::Parse(const char* text, size_t size, std::vector<sCLAN>* clans, int64_t* nextMark) {
    if (!text && size) return false;
    std::vector<sCLAN> read;
    int64_t next = 0;
    sCLAN* open = nullptr;
    bool haveNext = false;
    size_t at = 0;
    while (at < size) {
        const char* lineStart = text + at;
        const void* newline = std::memchr(lineStart, '\n', size - at);
        if (!newline) return false; // the last line ends too: a cut file is no book
        size_t length = static_cast<const char*>(newline) - lineStart;
        at += length + 1;
        // Lines ending in "\r\n" are read too; the "\r" must not become part of the value.
        if (length && lineStart[length - 1] == '\r') --length;
        const std::string line(lineStart, length);
        // Only the first blank splits the line, so "note we meet at dawn" gives the key "note" and
        // the value "we meet at dawn". A line without a blank is all key, with an empty value.
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (!open) {
            if (key == "next_mark" && !haveNext && read.empty()) {
                if (!ParseNumber(value, CLAN_FIRST_MARK, &next)) return false;
                haveNext = true;
            } else if (key == "clan" && space == std::string::npos && haveNext) {
                read.emplace_back();
                // The pointer into the vector stays good while the clan is open, because the
                // vector grows only between clans.
                open = &read.back();
                // A new sCLAN starts with both flags "0". Cleared here, a clan whose flag lines
                // are absent fails IsAllowedClanFlag instead of passing with the default.
                open->pFlag.clear();
                open->kFlag.clear();
            } else {
                return false;
            }
            continue;
        }
        if (key == "end" && space == std::string::npos) {
            open = nullptr;
        } else if (key == "name" && open->name.empty()) {
            open->name = value;
        } else if (key == "note") {
            open->note = value;
        } else if (key == "chief" && open->chief.empty()) {
            open->chief = value;
        } else if (key == "sub" && open->subChief.empty()) {
            open->subChief = value;
        } else if (key == "member") {
            // Not counted here: the limit of CLAN_MEMBERS_MAX is applied by IsWholeClan after the
            // last line.
            open->members.push_back(value);
        } else if (key == "mark" && !open->mark) {
            if (!ParseNumber(value, CLAN_FIRST_MARK, &open->mark)) return false;
        } else if (key == "made") {
            if (!ParseNumber(value, 0, &open->made)) return false;
        } else if (key == "pflag") {
            open->pFlag = value;
        } else if (key == "kflag") {
            open->kFlag = value;
        } else if (key == "rights") {
            open->rights = value;
        } else {
            return false;
        }
    }
    // The outputs are set only past this point. An empty text fails here for want of "next_mark",
    // so an empty file is refused although a missing one counts as a new book.
    if (open || !haveNext || !IsWholeBook(read, next)) return false;
    *clans = std::move(read);
    *nextMark = next;
    return true;
}

bool ClanBook::Load(const char* path) {
    path_ = path ? path : CLAN_BOOK_FILE;
    // The book is emptied before reading, so a failed Load leaves no clans of an earlier file
    // behind.
    clans_.clear();
    nextMark_ = CLAN_FIRST_MARK;
    writable_ = true;
    FILE* f = win_fopen(path_.c_str(), "rb");
    if (!f) return true;
    std::string text;
    char piece[4096];
    size_t n = 0;
    bool tooLong = false;
    while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) {
        text.append(piece, n);
        if (text.size() > BOOK_FILE_LIMIT) {
            tooLong = true;
            break;
        }
    }
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and
    // must be asked before the file is closed.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    std::vector<sCLAN> clans;
    int64_t next = 0;
    if (tooLong || readError || !Parse(text.data(), text.size(), &clans, &next)) {
        // Written over, the clans it holds would be lost: the book stays shut until it is mended.
        writable_ = false;
        Logger::Instance()->Log(LOG_ERROR, "clan web: %s is not a whole clan file: no clan change is taken",
                                path_.c_str());
        return false;
    }
    clans_ = std::move(clans);
    nextMark_ = next;
    return true;
}

// Callers change a copy of clans() and pass it in here. The file is replaced first and the memory
// follows, so a failed write leaves both as they were.
bool ClanBook::Commit(const std::vector<sCLAN>& clans, int64_t nextMark) {
    // The same check that Parse ends with, so that what is written can be read back at the next
    // Load.
    if (!writable_ || !IsWholeBook(clans, nextMark)) return false;
    const std::string text = Format(clans, nextMark);
    if (!MakeFoldersOf(path_.c_str()) || !WriteFileReplacing(path_.c_str(), text.data(), text.size())) {
        Logger::Instance()->Log(LOG_ERROR, "clan web: %s could not be written: the change is not taken",
                                path_.c_str());
        return false;
    }
    clans_ = clans;
    nextMark_ = nextMark;
    return true;
}

// The pointer leads into clans_ and is good only until the next Commit or Load replaces the clans;
// the same holds for the two lookups below.
const sCLAN* ClanBook::Find(const std::string& name) const {
    for (const sCLAN& c : clans_)
        if (SameName(c.name, name)) return &c;
    return nullptr;
}

const sCLAN* ClanBook::FindByMark(int64_t mark) const {
    for (const sCLAN& c : clans_)
        if (c.mark == mark) return &c;
    return nullptr;
}

// Compares through ClanPosition, so letter case is ignored. IsWholeBook keeps a character in one
// clan only, which makes the first match the sole one.
const sCLAN* ClanBook::ClanOf(const std::string& character) const {
    for (const sCLAN& c : clans_)
        if (ClanPosition(c, character)) return &c;
    return nullptr;
}
