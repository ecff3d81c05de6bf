// Test equipment, not the real service: a local clan web service on an HttpTestServer. It answers
// the clan web client's pages at their paths and keys over an in-memory table of accounts (with
// their tickets), characters and clans, which the pages read and change. A page that acts for a
// character checks the ticket, then that the user id owns the character, then the role the page
// needs (chief or sub-chief to register a member; chief to banish, break up, hand over or appoint),
// and answers 100 on a refusal. It makes the 32 x 32 marks it serves itself, records every request
// and can give any page a scripted (or hostile) reply instead of its own.
#pragma once

#include "support/expected_within.h"
#include "support/http_test_server.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ClanWebClan {
    std::string name;
    std::string note;
    std::string chief;
    std::string subChief;
    std::vector<std::string> members; // the others, chief and sub-chief not included
    std::string markNumber;           // 9 or 10 digits
    std::string stats = "1";
    std::string seconds = "0";
    std::string regiDate = "2024-03-01";
    std::string limitDate = "2024-03-11";
    std::string delActive = "0";
    std::string pFlag = "0";
    std::string kFlag = "0";
    std::string nFlag = "0";
    std::string warehouseRights;
};

// The Zezovuro pages (sod2info.asp): the clan that manages the castle with its figures, the code
// each character is answered with, and the ranking of the clans. Index 1 answers the managing
// clan's fields, index 3 the ranking as "key=value" words (a blank in a clan's name is written
// as "_", since the words are split at blanks).
struct ClanWebBoard {
    std::string managingClan;    // a clan of the service; none: the page answers "Code=0" alone
    std::string chiefCode = "4"; // the code the managing clan's chief gets
    std::string otherCode = "6"; // every other character's
    int income = 0, tax = 0, total = 0, reward = 0;
    std::vector<std::string> ranking; // clans of the service, first to last; none: "Code=2"
};

// One request as the service took it.
struct ClanWebCall {
    std::string page;                          // the path, without its leading "/" and query
    std::string target;                        // path and query as sent
    std::map<std::string, std::string> values; // the query's values, decoded
    std::string value(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
};

class ClanWebService {
  public:
    // The ticket the sub-chief pages must carry.
    explicit ClanWebService(int subChiefTicket);
    ~ClanWebService();

    // "127.0.0.1:<port>": the host text the client puts into its URLs.
    std::string host() const;
    int port() const { return server_.port(); }
    HttpTestServer& server() { return server_; }

    void AddAccount(const std::string& userId, int ticket);
    void AddCharacter(const std::string& userId, const std::string& name);
    void AddClan(const ClanWebClan& clan);
    // The clan of that name replaced (added when there is none).
    void ReplaceClan(const ClanWebClan& clan);
    void SetBoard(const ClanWebBoard& board);
    // The clan as the pages left it.
    std::optional<ClanWebClan> Clan(const std::string& name) const;
    // The page of the notice address the game server hands over (a path of this service).
    static constexpr const char* NOTICE_PAGE = "ServerMain/ClanNotice.asp";

    // Every request of the page (its path without the leading "/", any letter case) gets this
    // reply instead of the service's; `times` > 0: only the next that many requests.
    void Script(const std::string& page, const HttpTestReply& reply, int times = 0);
    void ClearScripts();

    std::vector<ClanWebCall> Calls() const;
    std::vector<ClanWebCall> CallsOf(const std::string& page) const;
    bool WaitForCalls(size_t count, int ms = kExpectedWithinMs) const;
    // Each request as a line, for the program.
    void SetLog(FILE* log) { log_ = log; }

    // The mark image the service serves for a number: a 32 x 32, 24-bit bitmap of one colour.
    static std::string MarkImage(const std::string& markNumber);

  private:
    struct ScriptedReply {
        HttpTestReply reply;
        int times;
    };
    HttpTestReply Answer(const HttpTestRequest& request);
    HttpTestReply Page(const std::string& page, const ClanWebCall& call);
    // Checks of the pages that act for a character: 0 when allowed, else the code to answer.
    int CheckTicket(const std::string& userId, const std::string& ticket) const;
    bool AnyTicket(const std::string& ticket) const;
    int CheckOwner(const ClanWebCall& call, const char* nameKey) const;
    ClanWebClan* ClanOf(const std::string& character);
    // Whether a character of the account stands in the clan.
    bool HasMemberIn(const std::string& userId, const ClanWebClan* clan);
    ClanWebClan* FindClan(const std::string& name);
    std::string Record(const ClanWebClan& clan) const;
    HttpTestReply BoardPage(const ClanWebCall& call);

    const int subChiefTicket_;
    mutable std::mutex lock_;
    mutable std::condition_variable called_;
    std::map<std::string, int> tickets_;            // user id -> ticket
    std::map<std::string, std::string> characters_; // character -> user id
    std::vector<ClanWebClan> clans_;
    ClanWebBoard board_;
    std::map<std::string, ScriptedReply> scripts_; // page in lower case
    std::vector<ClanWebCall> calls_;
    int nextMark_ = 0;
    std::atomic<FILE*> log_{nullptr};
    // Last, so that it is gone (its threads joined) before the table its handler reads.
    HttpTestServer server_;
};

} // namespace testing_support
