// A temporary game folder with a local clan web service: one account with its ticket, its
// character "Brindle" chief of the clan "Harbor Watch", and the clan web client's globals put back
// after the test.
#pragma once

#include "screens/start_screen_glue.h"
#include "clan/char_clan_checks.h"
#include "clan/clan_module.h"
#include "clan/clan_services.h"
#include "clan/web/clan_web_service.h"
#include "support/clan_web_service.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "win32_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace clan_test {

constexpr char USER[] = "warden01";
constexpr int TICKET = 7301;
constexpr char CHIEF[] = "Brindle";
constexpr char MEMBER[] = "Corvin";
constexpr char MEMBER_USER[] = "corvin02";
constexpr int MEMBER_TICKET = 5512;
constexpr char CLAN[] = "Harbor Watch";
constexpr char MARK[] = "1024000777";
constexpr char SERVER[] = "Harbor";

inline testing_support::HttpTestReply Body(const std::string& body, bool contentLength = true) {
    testing_support::HttpTestReply reply;
    reply.body = body;
    reply.sendContentLength = contentLength;
    return reply;
}

// A reply that announces more than it brings: a Content-Length over a chunked body of `body`.
inline testing_support::HttpTestReply Partial(const std::string& body) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    testing_support::HttpTestReply reply;
    reply.raw = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size() + 100) +
                "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + size + "\r\n" + body +
                "\r\n0\r\n\r\n";
    return reply;
}

// The clan web client's globals, put back after the test.
class ScopedClanWebState {
  public:
    ScopedClanWebState()
        : ticket_(ClanWebTicket.load()), client_(Copy(ClanWebClient)), started_(ClanAuthWorker.started) {}
    ~ScopedClanWebState() {
        ClanAuthWorker.AUTH_close();
        ClanAuthWorker.started = started_;
        ClanWebTicket = ticket_;
        std::memcpy(ClanWebClient.host, client_.host, sizeof client_.host);
        std::memcpy(ClanWebClient.imageHost, client_.imageHost, sizeof client_.imageHost);
        ClanWebClient.port = client_.port;
        ClanWebClient.imagePort = client_.imagePort;
        ClanWebClient.answerTimeout = client_.answerTimeout;
        ClanWebClient.subChiefTicket = client_.subChiefTicket;
        ClanWebClient.AllowTransfers();
    }
    ScopedClanWebState(const ScopedClanWebState&) = delete;
    ScopedClanWebState& operator=(const ScopedClanWebState&) = delete;

  private:
    struct Fields {
        char host[WEB_HOST_SIZE], imageHost[WEB_HOST_SIZE];
        int port, imagePort, answerTimeout, subChiefTicket;
    };
    static Fields Copy(const WebDBClient& client) {
        Fields f;
        std::memcpy(f.host, client.host, sizeof f.host);
        std::memcpy(f.imageHost, client.imageHost, sizeof f.imageHost);
        f.port = client.port;
        f.imagePort = client.imagePort;
        f.answerTimeout = client.answerTimeout;
        f.subChiefTicket = client.subChiefTicket;
        return f;
    }
    int ticket_;
    Fields client_;
    int started_;
};

// The folder, the service and the guards, for a fixture of any base.
class ClanWebSetup {
  protected:
    ClanWebSetup() {
        service.AddAccount(USER, TICKET);
        service.AddCharacter(USER, CHIEF);
        service.AddAccount(MEMBER_USER, MEMBER_TICKET);
        service.AddCharacter(MEMBER_USER, MEMBER);
        testing_support::ClanWebClan clan;
        clan.name = CLAN;
        clan.note = "We keep the harbour lights";
        clan.chief = CHIEF;
        clan.members = {MEMBER};
        clan.markNumber = MARK;
        clan.nFlag = "0";
        service.AddClan(clan);
        std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", SERVER);
        ClanWebTicket = TICKET;
        webTraceOn = 0;
        webResult = -1;
        plat::ForgetPathCache();
    }

    // The local client and the global one on the service.
    void PointAtService(WebDBClient& client) {
        client.SetHost(service.host().c_str(), service.port());
        client.SetImageHost(service.host().c_str(), service.port());
    }

    // Switches the page trace on with an empty "DDD2.txt".
    void TraceOn() {
        game.dir().write("DDD2.txt", "");
        plat::ForgetPathCache();
        webTraceOn = 1;
    }
    std::string Trace() { return game.dir().read("DDD2.txt"); }

    // Completes the worker's finished requests until webResult leaves -1, at most ms of real time.
    bool WaitForWebResult(int ms = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (webResult == -1) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            ClanAuthWorker.WaitForDone(static_cast<int>(left.count()));
            ClanAuthWorker.AUTH_complete();
        }
        return true;
    }

    // Guards first: they put the globals back after everything the test made is gone.
    testing_support::ScopedValue<int> resultGuard{webResult};
    testing_support::ScopedBytes<char[WEB_REPLY_TEXT_SIZE]> replyGuard{webReply};
    testing_support::ScopedValue<int> enabledGuard{clanServiceEnabled};
    testing_support::ScopedValue<int> missingGuard{clanHostMissing};
    testing_support::ScopedValue<int> traceGuard{webTraceOn};
    testing_support::ScopedBytes<char[NOTICE_URL_SIZE]> noticeGuard{noticeUrl};
    testing_support::ScopedBytes<char[START_LIST_NAME_SIZE]> serverGuard{ServerGroupName};
    testing_support::ScopedBytes<char[WEB_HOST_SIZE]> savedHostGuard{savedHost};
    testing_support::ScopedValue<int> savedPortGuard{savedPort};
    testing_support::ScopedBytes<char[WEB_HOST_SIZE]> webHostGuard{clanWebHost};
    testing_support::ScopedValue<int> webPortGuard{clanWebPort};
    testing_support::ScopedBytes<char[WEB_HOST_SIZE]> imageHostGuard{clanImageHost};
    testing_support::ScopedValue<int> imagePortGuard{clanImagePort};
    testing_support::ScopedBytes<sCLAN_DATA> clanDataGuard{cldata};
    ScopedClanWebState clientGuard;
    testing_support::ScopedGameDir game;
    testing_support::ClanWebService service{DEFAULT_SUB_CHIEF_TICKET};
    // The worker stops before the service it may be talking to.
    testing_support::OnExit stopWorker{[] { ClanAuthWorker.AUTH_close(); }};
};

class ClanWebFixture : public ::testing::Test, public ClanWebSetup {};

} // namespace clan_test
