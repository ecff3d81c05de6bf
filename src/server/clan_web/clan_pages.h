// The pages of the clan web service, as the game's clan windows ask for them: each page's path and
// query keys, the key its reply carries ("Code=" or "account=") and the codes the windows act on.
// Every page decides on the server's own data: its clans, its logged-in players with their clan
// web tickets, the accounts' character lists and the invitations its players accepted.
#pragma once

#include "server/clan_web/clan_book.h"
#include "server/clan_web/clan_marks.h"
#include "server/clan_web/http_request.h"

#include <cstdint>
#include <string>

// From this level on a character may found a clan (the server's own copy of his level counts).
constexpr int CLAN_FOUND_LEVEL = 40;
// What the chief pays for handing his clan to a member, from his own gold; the money hooks' reason.
constexpr int CLAN_HAND_OVER_PRICE = 300000;
constexpr int CLAN_HAND_OVER_MONEY_REASON = 670;

struct sCLAN_WEB_REPLY {
    int status = 200;
    std::string body;
    const char* type = "text/plain";
};

class ClanWebPages {
  public:
    explicit ClanWebPages(ClanBook* book) : book_(book) {}
    // Answers one request from the peer at peerAddress (IPv4, network order) at calendar time now.
    // Runs under the server update lock: it reads the player table.
    sCLAN_WEB_REPLY Answer(const sCLAN_HTTP_REQUEST& request, uint32_t peerAddress, int64_t now);

  private:
    ClanBook* book_;
    ClanMarkUploads uploads_;
};
