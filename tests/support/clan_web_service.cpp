/*
 * Answers the clan web pages from tables in memory, over a local HTTP server, so that client code
 * can be run against it. Each request goes to Answer, which records it, then returns a scripted
 * reply if one is set for that page, or else lets Page work on the accounts, characters and clans.
 * A test fills the tables first, lets the client call, waits with WaitForCalls and reads the calls
 * or clans back. One mutex guards all of that shared state: the public methods take it, while Page
 * and its helpers expect it to be held already.
 */
#include "support/clan_web_service.h"

#include "server/clan_web/clan_marks.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace testing_support {

namespace {

// The code for a failed ticket or ownership check. It is not zero, so the check functions can
// return it and callers can write "if (int refused = ...)", with 0 meaning passed.
constexpr int REFUSED = 100;

std::string Lower(std::string text) {
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char above 127 can be.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

HttpTestReply Text(const std::string& body) {
    HttpTestReply reply;
    reply.body = body;
    return reply;
}

// The code is the first line; whatever follows must bring its own line ends.
HttpTestReply Code(int code, const std::string& more = "") {
    return Text("Code=" + std::to_string(code) + "\r\n" + more);
}

// Takes out the first match and keeps the order of the rest. The result tells whether the name was
// there, which pages use as their answer.
bool Remove(std::vector<std::string>& names, const std::string& name) {
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return false;
    names.erase(it);
    return true;
}

} // namespace

ClanWebService::ClanWebService(int subChiefTicket) : subChiefTicket_(subChiefTicket) {
    // The handler holds this, so the object must stay at its address for as long as requests can
    // arrive.
    server_.Route("/", [this](const HttpTestRequest& request) { return Answer(request); });
}

ClanWebService::~ClanWebService() = default;

std::string ClanWebService::host() const {
    return "127.0.0.1:" + std::to_string(server_.port());
}

void ClanWebService::AddAccount(const std::string& userId, int ticket) {
    std::lock_guard<std::mutex> guard(lock_);
    tickets_[userId] = ticket;
}

// Keyed by character, so each name has one owner; adding it again hands it to the new account.
void ClanWebService::AddCharacter(const std::string& userId, const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    characters_[name] = userId;
}

// Does not look for a clan of the same name. Lookups return the first match, so use ReplaceClan to
// change a clan already held.
void ClanWebService::AddClan(const ClanWebClan& clan) {
    std::lock_guard<std::mutex> guard(lock_);
    clans_.push_back(clan);
}

void ClanWebService::ReplaceClan(const ClanWebClan& clan) {
    std::lock_guard<std::mutex> guard(lock_);
    for (ClanWebClan& held : clans_)
        if (held.name == clan.name) {
            held = clan;
            return;
        }
    clans_.push_back(clan);
}

// Returns a copy, which stays valid and unchanged while later requests edit the clans.
std::optional<ClanWebClan> ClanWebService::Clan(const std::string& name) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const ClanWebClan& clan : clans_)
        if (clan.name == name) return clan;
    return std::nullopt;
}

// A positive count is used up call by call; 0 or less keeps the reply until ClearScripts or
// another script for the page. The name is stored in lower case because Answer looks it up that
// way.
void ClanWebService::Script(const std::string& page, const HttpTestReply& reply, int times) {
    std::lock_guard<std::mutex> guard(lock_);
    scripts_[Lower(page)] = ScriptedReply{reply, times};
}

void ClanWebService::ClearScripts() {
    std::lock_guard<std::mutex> guard(lock_);
    scripts_.clear();
}

std::vector<ClanWebCall> ClanWebService::Calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
}

std::vector<ClanWebCall> ClanWebService::CallsOf(const std::string& page) const {
    std::vector<ClanWebCall> found;
    // Calls takes the lock and returns a copy. Taking the lock here as well would lock the same
    // mutex twice on one thread.
    for (const ClanWebCall& call : Calls())
        if (Lower(call.page) == Lower(page)) found.push_back(call);
    return found;
}

// The count covers all calls since the start, not just new ones: with 3 recorded, waiting for one
// more means asking for 4. It returns at once if the count is already reached, and false when the
// time runs out.
bool ClanWebService::WaitForCalls(size_t count, int ms) const {
    std::unique_lock<std::mutex> guard(lock_);
    return called_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return calls_.size() >= count; });
}

std::string ClanWebService::MarkImage(const std::string& markNumber) {
    // The server's own plain mark, so that a test sees the same picture from either.
    return MakePlainClanMark(std::strtoll(markNumber.c_str(), nullptr, 10));
}

void ClanWebService::SetBoard(const ClanWebBoard& board) {
    std::lock_guard<std::mutex> guard(lock_);
    board_ = board;
}

// Index 3 gives the ranking, one line per clan; any other index gives the managing clan as one
// line of fields split by bars. Clans are looked up by name at each request, so the board shows
// their present data.
HttpTestReply ClanWebService::BoardPage(const ClanWebCall& call) {
    const std::string index = call.value("index");
    if (index == "3") {
        std::string page;
        for (const std::string& name : board_.ranking) {
            const ClanWebClan* clan = FindClan(name);
            if (!clan) continue;
            // Spaces separate the fields of a ranking line, so those inside a name become
            // underscores: "Red Wolf" is sent as "Red_Wolf".
            std::string word = clan->name;
            for (char& c : word)
                if (c == ' ') c = '_';
            // The row is the number of lines already written, so a skipped name uses no row. With
            // three names the points are 3000000, 2000000 and 1000000; if the second is unknown,
            // the third gets 2000000.
            const size_t row = page.empty() ? 0 : std::count(page.begin(), page.end(), '\n');
            page += "CIMG=" + clan->markNumber + " CName=" + word +
                    " CPoint=" + std::to_string(1000000 * (board_.ranking.size() - row)) +
                    " CDate=" + clan->regiDate + "\r\n";
        }
        return Text(page.empty() ? "Code=2\r\n" : "Code=1\r\n" + page);
    }
    const ClanWebClan* clan = FindClan(board_.managingClan);
    if (!clan) return Text("Code=0|");
    const bool chief = clan->chief == call.value("chname");
    return Text("Code=" + (chief ? board_.chiefCode : board_.otherCode) + "|CName=" + clan->name +
                "|CNote=" + clan->note + "|CZang=" + clan->chief + "|CIMG=" + clan->markNumber +
                "|TotalEMoney=" + std::to_string(board_.income) + "|CTax=" + std::to_string(board_.tax) +
                "|TotalMoney=" + std::to_string(board_.total) +
                "|CClanMoney=" + std::to_string(board_.reward) + "|");
}

HttpTestReply ClanWebService::Answer(const HttpTestRequest& request) {
    ClanWebCall call;
    call.target = request.target;
    call.page = request.path.empty() ? "" : request.path.substr(1);
    for (const auto& pair : DecodeQuery(request.query))
        call.values[pair.first] = pair.second;
    std::optional<HttpTestReply> scripted;
    {
        // Recording the call and using up a script happen under one lock. The reply is copied
        // before the erase, which destroys the stored one. With times at 2, the second call brings
        // it to 0 and removes the script, so the third call reaches Page.
        std::lock_guard<std::mutex> guard(lock_);
        calls_.push_back(call);
        auto it = scripts_.find(Lower(call.page));
        if (it != scripts_.end()) {
            scripted = it->second.reply;
            if (it->second.times > 0 && --it->second.times == 0) scripts_.erase(it);
        }
    }
    // Waiters wake before Page has run, so a test that returns from WaitForCalls may still read a
    // clan as it was before this request.
    called_.notify_all();
    if (FILE* log = log_) {
        std::fprintf(log, "clan web service: %s\n", call.target.c_str());
        std::fflush(log);
    }
    // A scripted reply skips Page, so the clans stay unchanged.
    if (scripted) return *scripted;
    std::lock_guard<std::mutex> guard(lock_);
    // Page gets the name in lower case and compares it with lower-case text; a page added there
    // with capitals would not match.
    return Page(Lower(call.page), call);
}

// Tickets are compared as text, so "007" does not match ticket 7. An unknown account is refused
// like a wrong ticket.
int ClanWebService::CheckTicket(const std::string& userId, const std::string& ticket) const {
    auto it = tickets_.find(userId);
    return it != tickets_.end() && std::to_string(it->second) == ticket ? 0 : REFUSED;
}

bool ClanWebService::AnyTicket(const std::string& ticket) const {
    for (const auto& account : tickets_)
        if (std::to_string(account.second) == ticket) return true;
    return false;
}

// Two conditions: the ticket must be the account's own, and the named character must belong to
// that account. The key is a parameter because pages spell it chname or chName.
int ClanWebService::CheckOwner(const ClanWebCall& call, const char* nameKey) const {
    const std::string userId = call.value("userid");
    if (CheckTicket(userId, call.value("ticket"))) return REFUSED;
    auto it = characters_.find(call.value(nameKey));
    return it != characters_.end() && it->second == userId ? 0 : REFUSED;
}

bool ClanWebService::HasMemberIn(const std::string& userId, const ClanWebClan* clan) {
    if (!clan) return false;
    // Compares addresses, so the clan must point into clans_, as the results of ClanOf and
    // FindClan do.
    for (const auto& character : characters_)
        if (character.second == userId && ClanOf(character.first) == clan) return true;
    return false;
}

// The pointer leads into the clans_ vector and is good only until a clan is added or removed.
ClanWebClan* ClanWebService::ClanOf(const std::string& character) {
    for (ClanWebClan& clan : clans_)
        if (clan.chief == character || clan.subChief == character ||
            std::find(clan.members.begin(), clan.members.end(), character) != clan.members.end())
            return &clan;
    return nullptr;
}

ClanWebClan* ClanWebService::FindClan(const std::string& name) {
    for (ClanWebClan& clan : clans_)
        if (clan.name == name) return &clan;
    return nullptr;
}

std::string ClanWebService::Record(const ClanWebClan& clan) const {
    // The chief counts as 1, so a clan with a sub-chief and three members reports 5. The sub-chief
    // must not also be in members, or it would count twice.
    const size_t count = 1 + (clan.subChief.empty() ? 0 : 1) + clan.members.size();
    return "CName=" + clan.name + "\r\nCNote=" + clan.note + "\r\nCZang=" + clan.chief +
           "\r\nCSubChip=" + clan.subChief + "\r\nCMCnt=" + std::to_string(count) +
           "\r\nCStats=" + clan.stats + "\r\nCSec=" + clan.seconds + "\r\nCRegiD=" + clan.regiDate +
           "\r\nCLimitD=" + clan.limitDate + "\r\nCDelActive=" + clan.delActive +
           "\r\nCIMG=" + clan.markNumber + "\r\nCPFlag=" + clan.pFlag + "\r\nCKFlag=" + clan.kFlag +
           "\r\nCNFlag=" + clan.nFlag + "\r\n";
}

// The pages, under the service's lock.
HttpTestReply ClanWebService::Page(const std::string& page, const ClanWebCall& call) {
    const std::string chname = call.value("chname");
    if (page == "servermain/isclanmember.asp") {
        if (int refused = CheckOwner(call, "chname")) return Code(refused);
        const ClanWebClan* clan = ClanOf(chname);
        if (!clan) return Code(0);
        // The code carries the rank: 2 for the chief, 5 for the sub-chief, 1 for a plain member.
        const int code = clan->chief == chname ? 2 : clan->subChief == chname ? 5 : 1;
        return Code(code, Record(*clan));
    }
    if (page == "servermain/getallmyclanmember.asp") {
        // The menus ask for the list under the chief's name: any member's account may read it.
        if (CheckOwner(call, "chname") && (CheckTicket(call.value("userid"), call.value("ticket")) ||
                                           !HasMemberIn(call.value("userid"), ClanOf(chname))))
            return Code(REFUSED);
        const ClanWebClan* clan = ClanOf(chname);
        if (!clan) return Code(0);
        // The chief comes first, then the sub-chief if there is one, then the members in joining
        // order.
        std::string list = "CMem=" + clan->chief + "\r\n";
        if (!clan->subChief.empty()) list += "CMem=" + clan->subChief + "\r\n";
        for (const std::string& member : clan->members)
            list += "CMem=" + member + "\r\n";
        return Code(1, Record(*clan) + list);
    }
    if (page == "clan/claninsert.aspx") {
        if (int refused = CheckOwner(call, "chname")) return Code(refused);
        const std::string name = call.value("clName");
        // The order decides the code when several apply: an empty name gives 0, a taken name 2,
        // and only then does a founder who is already in a clan give 3.
        if (name.empty()) return Code(0);
        if (FindClan(name)) return Code(2);
        if (ClanOf(chname)) return Code(3);
        ClanWebClan clan;
        clan.name = name;
        clan.note = call.value("expl");
        clan.chief = chname;
        // The counter moves on with each new clan, so no two made here share a mark number: a
        // count of 4 gives 1000000005.
        clan.markNumber = std::to_string(1000000001 + nextMark_++);
        clans_.push_back(clan);
        return Code(1, "CIMG=" + clan.markNumber + "\r\n");
    }
    if (page == "servermain/claninsertclanwon.asp") {
        if (int refused = CheckOwner(call, "chname")) return Code(refused);
        ClanWebClan* clan = FindClan(call.value("clName"));
        if (!clan || (clan->chief != chname && clan->subChief != chname)) return Code(REFUSED);
        const std::string member = call.value("clwon");
        auto owner = characters_.find(member);
        // The invited character must exist and belong to the account the caller names, or the
        // answer is 0. One already in a clan, this one included, gives 2.
        if (owner == characters_.end() || owner->second != call.value("clwonUserid")) return Code(0);
        if (ClanOf(member)) return Code(2);
        clan->members.push_back(member);
        return Code(1);
    }
    if (page == "servermain/clanremove.asp") {
        if (int refused = CheckOwner(call, "chname")) return Code(refused);
        ClanWebClan* clan = FindClan(call.value("clName"));
        if (!clan) return Code(0);
        if (clan->chief != chname) return Code(REFUSED);
        // The pointer minus the start of the vector is the clan's index; after the erase the
        // pointer must not be used.
        clans_.erase(clans_.begin() + (clan - clans_.data()));
        return Code(1);
    }
    if (page == "servermain/clanwonrelease.asp") {
        if (int refused = CheckOwner(call, "chname")) return Code(refused);
        ClanWebClan* clan = FindClan(call.value("clName"));
        if (!clan) return Code(0);
        if (clan->chief != chname) return Code(REFUSED);
        int released = 0;
        for (const auto& value : call.values) {
            // One call can release several members, each under a key that starts with clwon. The
            // sub-chief can go this way too, but not the chief, who is in neither place. The
            // answer is 1 if at least one name was found.
            if (value.first.compare(0, 5, "clwon") != 0) continue;
            if (Remove(clan->members, value.second)) ++released;
            if (clan->subChief == value.second) {
                clan->subChief.clear();
                ++released;
            }
        }
        return Code(released ? 1 : 0);
    }
    if (page == "servermain/clanwonselfleave.asp") {
        if (int refused = CheckOwner(call, "chname")) return Code(refused);
        ClanWebClan* clan = FindClan(call.value("clName"));
        if (!clan) return Code(0);
        // The chief cannot leave: the clan must be removed or handed on first.
        if (clan->chief == chname) return Code(2);
        if (clan->subChief == chname) {
            clan->subChief.clear();
            return Code(1);
        }
        return Code(Remove(clan->members, chname) ? 1 : 0);
    }
    if (page == "servermain/ischeckclanjang.asp") {
        const std::string userId = call.value("userid");
        if (CheckTicket(userId, call.value("ticket"))) return Code(REFUSED);
        // Looks by account, not by character: it is enough that one of the user's characters is a
        // chief.
        for (const ClanWebClan& clan : clans_) {
            auto owner = characters_.find(clan.chief);
            if (owner != characters_.end() && owner->second == userId) return Code(1);
        }
        return Code(0);
    }
    if (page == "servermain/ischeckclanname.asp") {
        if (!AnyTicket(call.value("ticket"))) return Code(REFUSED);
        return Code(FindClan(call.value("ClName")) ? 1 : 0);
    }
    if (page == "servermain/ispflag.asp" || page == "servermain/iskflag.asp") {
        if (int refused = CheckOwner(call, "chName")) return Code(refused);
        ClanWebClan* clan = FindClan(call.value("clName"));
        // Both lookups must reach the same clan, so the character has to belong to the one named;
        // rank does not matter.
        if (!clan || ClanOf(call.value("chName")) != clan) return Code(0);
        if (page == "servermain/ispflag.asp")
            clan->pFlag = call.value("PFlag");
        else
            clan->kFlag = call.value("KFlag");
        return Code(1);
    }
    if (page == "servermain/ischeckclannum.asp") {
        if (!AnyTicket(call.value("ticket"))) return Code(REFUSED);
        for (const ClanWebClan& clan : clans_)
            if (clan.markNumber == call.value("num"))
                return Code(1, "CName=" + clan.name + "\r\nCNote=" + clan.note + "\r\n");
        return Code(0);
    }
    if (page == Lower(NOTICE_PAGE)) {
        if (int refused = CheckOwner(call, "chname")) return Code(refused);
        return Code(1, "Txt=The clan meets at dusk.\r\nBring a torch.\r\n");
    }
    if (page == "servermain/clanchipchange.asp") {
        // Hands the chief's place to chname: the ticket's account must own the chief.
        ClanWebClan* clan = FindClan(call.value("clName"));
        if (!clan) return Code(0);
        auto owner = characters_.find(clan->chief);
        if (owner == characters_.end() || CheckTicket(owner->second, call.value("ticket")))
            return Code(REFUSED);
        // Remove runs first and takes chname out of the members. If it was not there, only the
        // sub-chief may still take over; anyone else gets 2 with nothing changed.
        if (!Remove(clan->members, chname) && clan->subChief != chname) return Code(2);
        if (clan->subChief == chname) clan->subChief.clear();
        // The old chief joins the members before the name is overwritten. With chief A, sub-chief
        // B and member C, a call for B leaves chief B, no sub-chief, and members C and A.
        clan->members.push_back(clan->chief);
        clan->chief = chname;
        return Code(1);
    }
    if (page == "servermain/clansubchipupdate.asp" || page == "servermain/clansubchiprelease.asp") {
        // These pages carry no user id: only the sub-chief ticket opens them.
        if (call.value("ticket") != std::to_string(subChiefTicket_)) return Code(REFUSED);
        ClanWebClan* clan = ClanOf(chname);
        if (!clan) return Code(0);
        if (page == "servermain/clansubchiprelease.asp") {
            if (clan->subChief != chname) return Code(0);
            // Back among the members, the character still counts once in Record, so the clan's
            // size stays the same.
            clan->members.push_back(chname);
            clan->subChief.clear();
            return Code(1);
        }
        if (clan->chief == chname || clan->subChief == chname) return Code(2);
        // The former sub-chief returns to the members before the place is filled. With sub-chief B
        // and member C, naming C leaves sub-chief C and member B.
        if (!clan->subChief.empty()) clan->members.push_back(clan->subChief);
        Remove(clan->members, chname);
        clan->subChief = chname;
        return Code(1);
    }
    if (page == "servermain/ischeckclanwon.asp") return Code(ClanOf(call.value("clwon")) ? 1 : 0);
    if (page == "qalvem/clan_warehouseright.php" || page == "qalvem/updateflag.php") {
        // These two pages answer with account= in place of Code=, using the same 100 for a
        // refusal. Only the warehouse page changes the clan; the other just confirms that it
        // exists.
        if (!AnyTicket(call.value("ticket"))) return Text("account=100\r\n");
        ClanWebClan* clan = FindClan(call.value("clName"));
        if (!clan) return Text("account=0\r\n");
        if (page == "qalvem/clan_warehouseright.php") clan->warehouseRights = call.value("whRight");
        return Text("account=1\r\n");
    }
    if (page == "servermain/sod2info.asp") return BoardPage(call);
    // 12 is the length of the folder prefix and 16 adds ".bmp", so a size above 16 leaves at least
    // one character for the number: "clancontent/1000000001.bmp" yields 1000000001. A number no
    // clan holds falls through to the 404.
    if (page.compare(0, 12, "clancontent/") == 0 && page.size() > 16 &&
        page.compare(page.size() - 4, 4, ".bmp") == 0) {
        const std::string number = page.substr(12, page.size() - 16);
        for (const ClanWebClan& clan : clans_)
            if (clan.markNumber == number) return Text(MarkImage(number));
    }
    HttpTestReply missing;
    missing.status = 404;
    missing.body = "no such page";
    return missing;
}

} // namespace testing_support
