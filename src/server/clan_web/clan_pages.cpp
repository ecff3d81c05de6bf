// The clan web service's pages. A page acts for the account its ticket was issued to and, where it
// changes a clan, for the character that account plays in the game now; the sub-chief pages, the
// member-name check and the notice board carry no ticket of the account, so they act only for a
// player in the game who connects from the request's own address.
#include "server/clan_web/clan_pages.h"

#include "gamedata/clan_code.h"
#include "net/connection_table.h"
#include "server/clan_web/clan_web_tickets.h"
#include "server/core/player_info.h"
#include "server/core/server_hooks.h"
#include "server/players/clan_invitations.h"
#include "server/record/account_files.h"
#include "server/record/record_holdings.h"
#include "server/record/record_paths.h"
#include "server/rules/castle_siege.h"
#include "server/rules/server_rules.h"

#include "winsock.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr int REFUSED = 100;       // the ticket, account or character is not the caller's
constexpr int LEVEL_TOO_LOW = 101; // a founder below CLAN_FOUND_LEVEL
constexpr int NOT_STORED = 500;    // the clan file could not be written: nothing changed
constexpr int GOLD_TOO_LOW = 102;  // the chief's own gold does not cover the hand-over
constexpr int TRIAL_DAYS = 10;     // the windows count ten days from a clan's founding
constexpr int64_t DAY_SECONDS = 86400;

std::string Value(const sCLAN_HTTP_REQUEST& r, const char* key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? std::string() : it->second;
}

// A whole decimal number in 1..2^31-1; 0 for anything else.
int32_t PositiveNumber(const std::string& text) {
    if (text.empty() || text.size() > 10) return 0;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v > 0 && v <= 0x7FFFFFFF ? static_cast<int32_t>(v) : 0;
}

sCLAN_WEB_REPLY Text(const std::string& body) {
    sCLAN_WEB_REPLY reply;
    reply.body = body;
    return reply;
}
sCLAN_WEB_REPLY Code(int code, const std::string& more = "") {
    return Text("Code=" + std::to_string(code) + "\r\n" + more);
}
sCLAN_WEB_REPLY Account(int code) {
    return Text("account=" + std::to_string(code) + "\r\n");
}
sCLAN_WEB_REPLY Missing() {
    sCLAN_WEB_REPLY reply;
    reply.status = 404;
    reply.body = "no such page";
    return reply;
}

// The date of calendar seconds as "YYYY-MM-DD" (UTC).
std::string Date(int64_t seconds) {
    int64_t days = seconds / DAY_SECONDS - (seconds % DAY_SECONDS < 0 ? 1 : 0);
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day));
    return text;
}

// The clan's record as the clan windows read it.
std::string Record(const sCLAN& clan, int64_t now) {
    const int64_t age = now > clan.made ? now - clan.made : 0;
    return "CName=" + clan.name + "\r\nCNote=" + clan.note + "\r\nCZang=" + clan.chief +
           "\r\nCSubChip=" + clan.subChief + "\r\nCMCnt=" + std::to_string(ClanMembersOf(clan).size()) +
           "\r\nCStats=1\r\nCSec=" + std::to_string(age) + "\r\nCRegiD=" + Date(clan.made) +
           "\r\nCLimitD=" + Date(clan.made + TRIAL_DAYS * DAY_SECONDS) +
           "\r\nCDelActive=0\r\nCIMG=" + std::to_string(clan.mark) + "\r\nCPFlag=" + clan.pFlag +
           "\r\nCKFlag=" + clan.kFlag + "\r\nCNFlag=0\r\n";
}

// The clan code the game knows a clan by: its mark number, normalised (0 for a mark past it).
int32_t ClanCodeOfMark(int64_t mark) {
    return mark > 0 && mark <= INT32_MAX ? NormalizeClanCode(static_cast<int32_t>(mark)) : 0;
}

// The notice board's page of the clan that holds the castle, as the player is shown it.
std::string CastleBoardPage(const ClanBook& book, const rsPLAYINFO* player) {
    // The clan that holds the castle is the book's clan whose mark is the owner's code.
    const int32_t owner = GetCastleOwnerClan();
    const sCLAN* clan = nullptr;
    for (const sCLAN& c : book.clans())
        if (owner && ClanCodeOfMark(c.mark) == owner) {
            clan = &c;
            break;
        }
    if (!clan) return "Code=0|";
    // The board splits its page at "|": a note keeps its text without one.
    std::string note = clan->note;
    note.erase(std::remove(note.begin(), note.end(), '|'), note.end());
    // Code 4 offers the withdrawal to the one who may take the treasury (the server answers the
    // board's requests as the castle menu's); 0 shows the clan to anyone else.
    return "Code=" + std::string(MayTakeCastleTreasury(player) ? "4" : "0") + "|CName=" + clan->name +
           "|CZang=" + clan->chief + "|CNote=" + note + "|CIMG=" + std::to_string(clan->mark) +
           "|CTax=" + std::to_string(GetCastleTaxPercent()) + "|";
}

bool Same(const char* a, const std::string& b) {
    return strcasecmp(a, b.c_str()) == 0;
}

// The logged-in player the query's ticket was issued to, when the query's user id is his account.
rsPLAYINFO* TicketHolder(const sCLAN_HTTP_REQUEST& r, const char* userKey = "userid") {
    const std::string userId = Value(r, userKey);
    if (!IsAllowedAccountId(userId.c_str())) return nullptr;
    return FindClanWebTicketHolder(PositiveNumber(Value(r, "ticket")), userId.c_str());
}

// Any logged-in player whose ticket the query carries (the pages that name no user id).
rsPLAYINFO* AnyTicketHolder(const sCLAN_HTTP_REQUEST& r) {
    return FindClanWebTicketHolder(PositiveNumber(Value(r, "ticket")), nullptr);
}

// The account's characters, as its account file lists them.
std::vector<std::string> CharactersOf(const char* accountId) {
    std::vector<std::string> names;
    char path[RECORD_PATH_SIZE];
    sACCOUNT_FILE file;
    if (!GetUserInfoPath(accountId, path) || !rsReadAccountFile(path, &file)) return names;
    for (const auto& name : file.names)
        if (name[0]) names.emplace_back(name, strnlen(name, sizeof name));
    return names;
}

bool Owns(const rsPLAYINFO* p, const std::string& character) {
    if (!p || !IsAllowedCharName(character.c_str())) return false;
    for (const std::string& name : CharactersOf(p->szID))
        if (Same(name.c_str(), character)) return true;
    return false;
}

// The player plays that character in the game now.
bool Plays(const rsPLAYINFO* p, const std::string& character) {
    return p && p->bInGame && p->dwSerial && !character.empty() && Same(p->szName, character);
}

// A player in the game whose link comes from the address (and who plays that character, when one
// is named).
rsPLAYINFO* InGameAt(uint32_t address, const std::string& character = "") {
    for (int i = 0; PlayerTable && i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (!p.lpsmSock || !p.bInGame || !p.dwSerial || p.lpsmSock->peerAddr.sin_addr.s_addr != address)
            continue;
        if (character.empty() || Same(p.szName, character)) return &p;
    }
    return nullptr;
}

bool LoggedInAt(uint32_t address) {
    for (int i = 0; PlayerTable && i < PlayerCapacity; ++i) {
        const rsPLAYINFO& p = PlayerTable[i];
        if (p.lpsmSock && p.szID[0] && p.lpsmSock->peerAddr.sin_addr.s_addr == address) return true;
    }
    return false;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool RemoveName(std::vector<std::string>* names, const std::string& name) {
    for (auto it = names->begin(); it != names->end(); ++it)
        if (Same(it->c_str(), name)) {
            names->erase(it);
            return true;
        }
    return false;
}

sCLAN* FindIn(std::vector<sCLAN>& clans, const std::string& name) {
    for (sCLAN& c : clans)
        if (Same(c.name.c_str(), name)) return &c;
    return nullptr;
}

} // namespace

sCLAN_WEB_REPLY ClanWebPages::Answer(const sCLAN_HTTP_REQUEST& r, uint32_t peer, int64_t now) {
    const std::string page = Lower(r.path);
    const std::string chname = Value(r, "chname");
    std::vector<sCLAN> clans = book_->clans();
    int64_t nextMark = book_->nextMark();
    const auto store = [&] { return book_->Commit(clans, nextMark); };

    if (page == "/servermain/isclanmember.asp") {
        rsPLAYINFO* p = TicketHolder(r);
        if (!Owns(p, chname)) return Code(REFUSED);
        const sCLAN* clan = book_->ClanOf(chname);
        if (!clan) return Code(0);
        return Code(ClanPosition(*clan, chname), Record(*clan, now));
    }
    if (page == "/servermain/getallmyclanmember.asp") {
        // The menus read the list under the chief's name: any account with a character in that
        // clan may read it.
        rsPLAYINFO* p = TicketHolder(r);
        if (!p) return Code(REFUSED);
        const sCLAN* clan = book_->ClanOf(chname);
        if (!clan) return Owns(p, chname) ? Code(0) : Code(REFUSED);
        bool member = false;
        for (const std::string& name : CharactersOf(p->szID))
            member = member || ClanPosition(*clan, name) != 0;
        if (!member) return Code(REFUSED);
        std::string list;
        for (const std::string& name : ClanMembersOf(*clan))
            list += "CMem=" + name + "\r\n";
        return Code(1, Record(*clan, now) + list);
    }
    if (page == "/clan/claninsert.aspx") {
        rsPLAYINFO* p = TicketHolder(r);
        if (!Plays(p, chname)) return Code(REFUSED);
        if (p->CharInfo.level < CLAN_FOUND_LEVEL) return Code(LEVEL_TOO_LOW);
        const std::string name = Value(r, "clName");
        if (!IsAllowedClanName(name)) return Code(0);
        if (book_->Find(name)) return Code(2);
        if (book_->ClanOf(chname)) return Code(3);
        sCLAN clan;
        clan.name = name;
        clan.note = Value(r, "expl");
        if (!IsAllowedClanNote(clan.note)) clan.note.clear();
        clan.chief = p->szName;
        clan.mark = nextMark++;
        clan.made = now;
        if (!WriteClanMark(clan.mark, MakePlainClanMark(clan.mark))) return Code(NOT_STORED);
        clans.push_back(clan);
        if (!store()) return Code(NOT_STORED);
        return Code(1, "CIMG=" + std::to_string(clan.mark) + "\r\n");
    }
    if (page == "/servermain/claninsertclanwon.asp") {
        // The chief or sub-chief registers a player who accepted his invitation in the game.
        rsPLAYINFO* p = TicketHolder(r);
        if (!Plays(p, chname)) return Code(REFUSED);
        sCLAN* clan = FindIn(clans, Value(r, "clName"));
        const int position = clan ? ClanPosition(*clan, chname) : 0;
        if (position != 2 && position != 5) return Code(REFUSED);
        const std::string member = Value(r, "clwon");
        if (!IsAllowedCharName(member.c_str())) return Code(0);
        if (book_->ClanOf(member)) return Code(2);
        if (clan->members.size() >= static_cast<size_t>(CLAN_MEMBERS_MAX)) return Code(4);
        if (!TakeClanJoinAcceptance(p, Value(r, "clwonUserid").c_str(), member.c_str())) return Code(0);
        clan->members.push_back(member);
        if (!store()) return Code(NOT_STORED);
        return Code(1);
    }
    if (page == "/servermain/clanremove.asp" || page == "/servermain/clanwonrelease.asp") {
        rsPLAYINFO* p = TicketHolder(r);
        if (!Plays(p, chname)) return Code(REFUSED);
        sCLAN* clan = FindIn(clans, Value(r, "clName"));
        if (!clan) return Code(0);
        if (ClanPosition(*clan, chname) != 2) return Code(REFUSED);
        if (page == "/servermain/clanremove.asp") {
            clans.erase(clans.begin() + (clan - clans.data()));
            uploads_.Forget(Lower(Value(r, "clName")));
            return store() ? Code(1) : Code(NOT_STORED);
        }
        int released = 0;
        for (const auto& pair : r.query) {
            if (pair.first.compare(0, 5, "clwon") != 0 || pair.first.size() == 5 ||
                !std::all_of(pair.first.begin() + 5, pair.first.end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            if (RemoveName(&clan->members, pair.second)) {
                ++released;
            } else if (!clan->subChief.empty() && Same(clan->subChief.c_str(), pair.second)) {
                clan->subChief.clear();
                ++released;
            }
        }
        if (!released) return Code(0);
        return store() ? Code(1) : Code(NOT_STORED);
    }
    if (page == "/servermain/clanwonselfleave.asp") {
        rsPLAYINFO* p = TicketHolder(r);
        if (!Plays(p, chname)) return Code(REFUSED);
        sCLAN* clan = FindIn(clans, Value(r, "clName"));
        const int position = clan ? ClanPosition(*clan, chname) : 0;
        if (position == 0) return Code(0);
        if (position == 2) return Code(2); // the chief hands the clan over or breaks it up
        if (position == 5)
            clan->subChief.clear();
        else
            RemoveName(&clan->members, chname);
        return store() ? Code(1) : Code(NOT_STORED);
    }
    if (page == "/servermain/ischeckclanjang.asp") {
        rsPLAYINFO* p = TicketHolder(r);
        if (!p) return Code(REFUSED);
        for (const std::string& name : CharactersOf(p->szID)) {
            const sCLAN* clan = book_->ClanOf(name);
            if (clan && ClanPosition(*clan, name) == 2) return Code(1);
        }
        return Code(0);
    }
    if (page == "/servermain/ischeckclanname.asp") {
        if (!AnyTicketHolder(r)) return Code(REFUSED);
        const std::string name = Value(r, "ClName");
        // A name no window may type is as good as taken.
        return Code(!IsAllowedClanName(name) || book_->Find(name) ? 1 : 0);
    }
    if (page == "/servermain/ispflag.asp" || page == "/servermain/iskflag.asp") {
        rsPLAYINFO* p = TicketHolder(r);
        const std::string character = Value(r, "chName");
        if (!Plays(p, character)) return Code(REFUSED);
        sCLAN* clan = FindIn(clans, Value(r, "clName"));
        if (!clan || !ClanPosition(*clan, character)) return Code(0);
        const bool pFlag = page == "/servermain/ispflag.asp";
        const std::string flag = Value(r, pFlag ? "PFlag" : "KFlag");
        if (!IsAllowedClanFlag(flag)) return Code(0);
        (pFlag ? clan->pFlag : clan->kFlag) = flag;
        return store() ? Code(1) : Code(NOT_STORED);
    }
    if (page == "/servermain/ischeckclannum.asp") {
        if (!AnyTicketHolder(r)) return Code(REFUSED);
        const sCLAN* clan = book_->FindByMark(PositiveNumber(Value(r, "num")));
        if (!clan) return Code(0);
        return Code(1, "CName=" + clan->name + "\r\nCNote=" + clan->note + "\r\n");
    }
    if (page == "/servermain/clanchipchange.asp") {
        // The chief hands his place to a member: the ticket's player plays the chief.
        rsPLAYINFO* p = AnyTicketHolder(r);
        sCLAN* clan = FindIn(clans, Value(r, "clName"));
        if (!clan) return p ? Code(0) : Code(REFUSED);
        if (!Plays(p, clan->chief)) return Code(REFUSED);
        const int position = ClanPosition(*clan, chname);
        if (position != 1 && position != 5) return Code(2);
        // The chief's client pays the hand-over when this page accepts it: the server's copy of his
        // gold pays the same, or the two counts part and the next save carries gold he spent. Paid
        // only once the clan file holds the new chief, into his record behind the world step.
        if (GetCarriedGoldCeiling(p) < CLAN_HAND_OVER_PRICE) return Code(GOLD_TOO_LOW);
        if (position == 5)
            clan->subChief.clear();
        else
            RemoveName(&clan->members, chname);
        clan->members.push_back(clan->chief);
        clan->chief = chname;
        if (!store()) return Code(NOT_STORED);
        p->nMoney -= CLAN_HAND_OVER_PRICE;
        OnMoneyPaid(p, CLAN_HAND_OVER_PRICE, CLAN_HAND_OVER_MONEY_REASON);
        rsFollowShopMove(p, -CLAN_HAND_OVER_PRICE, nullptr);
        return Code(1);
    }
    if (page == "/servermain/clansubchipupdate.asp" || page == "/servermain/clansubchiprelease.asp") {
        // The fixed ticket these pages carry is the same for every client and proves nothing: the
        // chief of the character's clan must be in the game, from the request's address.
        sCLAN* clan = nullptr;
        for (sCLAN& c : clans)
            if (ClanPosition(c, chname)) clan = &c;
        if (!clan) return InGameAt(peer) ? Code(0) : Code(REFUSED);
        if (!InGameAt(peer, clan->chief)) return Code(REFUSED);
        const int position = ClanPosition(*clan, chname);
        if (page == "/servermain/clansubchiprelease.asp") {
            if (position != 5) return Code(2);
            clan->members.push_back(clan->subChief);
            clan->subChief.clear();
        } else {
            if (position != 1) return Code(2);
            RemoveName(&clan->members, chname);
            if (!clan->subChief.empty()) clan->members.push_back(clan->subChief);
            clan->subChief = chname;
        }
        return store() ? Code(1) : Code(NOT_STORED);
    }
    if (page == "/servermain/ischeckclanwon.asp") {
        // No ticket: a player in the game asks whether the character he would invite may join: a
        // character in the game that stands in no clan.
        if (!InGameAt(peer)) return Code(REFUSED);
        const std::string member = Value(r, "clwon");
        bool inGame = false;
        for (int i = 0; PlayerTable && i < PlayerCapacity && !inGame; ++i)
            inGame = PlayerTable[i].lpsmSock && Plays(&PlayerTable[i], member);
        return Code(inGame && !book_->ClanOf(member) ? 1 : 0);
    }
    if (page == "/servermain/sod2info.asp") {
        // No ticket: the character must be in the game from this address. The server keeps no
        // clan ranking: the ranking is empty.
        const std::string userId = Value(r, "userid");
        rsPLAYINFO* p = InGameAt(peer, chname);
        if (!p || !Same(p->szID, userId)) return Text("Code=100|");
        if (Value(r, "index") == "3") return Text("Code=2\r\n");
        return Text(CastleBoardPage(*book_, p));
    }
    if (page.compare(0, 13, "/clancontent/") == 0 && page.size() > 17 &&
        page.compare(page.size() - 4, 4, ".bmp") == 0) {
        const std::string number = page.substr(13, page.size() - 17);
        const int64_t mark = PositiveNumber(number);
        std::string image;
        if (!LoggedInAt(peer) || !book_->FindByMark(mark) || !ReadClanMark(mark, &image)) return Missing();
        sCLAN_WEB_REPLY reply;
        reply.body = std::move(image);
        reply.type = "image/bmp";
        return reply;
    }
    if (page == "/qalvem/clan_warehouseright.php" || page == "/qalvem/updateflag.php") {
        rsPLAYINFO* p = AnyTicketHolder(r);
        if (!p) return Account(REFUSED);
        sCLAN* clan = FindIn(clans, Value(r, "clName"));
        if (!clan) return Account(0);
        if (!Plays(p, clan->chief)) return Account(REFUSED);
        // The service keeps no flag that updateFlag would change: the chief's call is answered.
        if (page == "/qalvem/updateflag.php") return Account(1);
        const std::string rights = Value(r, "whRight");
        if (rights.size() > static_cast<size_t>(CLAN_RIGHTS_BYTES_MAX)) return Account(102);
        clan->rights = rights;
        return store() ? Account(1) : Account(NOT_STORED);
    }
    if (page == "/qalvem/clan_insertclanimage.php") {
        // The upload names no account: it is taken for the one clan chief in the game at the
        // request's address, and stored only whole and well formed, under a new mark number so that
        // every client fetches it again.
        sCLAN* clan = nullptr;
        int chiefs = 0;
        for (sCLAN& c : clans)
            if (InGameAt(peer, c.chief)) {
                clan = &c;
                ++chiefs;
            }
        if (chiefs != 1) return Account(REFUSED);
        const int count = PositiveNumber(Value(r, "file_HSsu"));
        const int index = PositiveNumber(Value(r, "file_cnt"));
        std::string file;
        const std::string key = Lower(clan->name);
        switch (uploads_.Take(key, count, index, Value(r, "file_DATA"), &file)) {
        case ClanMarkUploads::REFUSED:
            uploads_.Forget(key);
            return Account(0);
        case ClanMarkUploads::TAKEN:
            return Account(1);
        case ClanMarkUploads::COMPLETE:
            break;
        }
        if (!IsServableClanMark(file)) return Account(0);
        const int64_t mark = nextMark++;
        if (!WriteClanMark(mark, file)) return Account(NOT_STORED);
        // The castle's owner is kept as its clan's code, which is the clan's mark: a clan that
        // holds the castle keeps it under its new mark (else its members lost the castle and its
        // treasury with the old picture).
        const int32_t owner = GetCastleOwnerClan();
        const int32_t oldCode = ClanCodeOfMark(clan->mark), newCode = ClanCodeOfMark(mark);
        const bool holdsCastle = owner && oldCode == owner;
        if (holdsCastle && !SetCastleOwnerClan(newCode)) return Account(NOT_STORED);
        clan->mark = mark;
        if (store()) return Account(1);
        if (holdsCastle) SetCastleOwnerClan(owner);
        return Account(NOT_STORED);
    }
    return Missing();
}
