// The clan web service's hosts, its start-up, and the one client and worker that serve it. The
// client is defined before the worker, so that the worker (which stops its thread) goes first at
// process end and its thread never outlives the client it uses.
#include "clan/web/clan_web_service.h"

#include "clan/char_clan_checks.h"
#include "clan/clan_module.h"
#include "clan/clan_services.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

std::atomic<int> ClanWebTicket{0};
char clanWebHost[WEB_HOST_SIZE];
int clanWebPort;
char clanImageHost[WEB_HOST_SIZE];
int clanImagePort;

WebDBClient ClanWebClient;
AuthWorker ClanAuthWorker;

namespace {

constexpr char SETTINGS_FILE[] = ".\\game.ini";
constexpr char SETTINGS_SECTION[] = "ClanWeb";
constexpr char DEFAULT_NPC_SOUND_HOST[] = "127.0.0.1";
constexpr int SERVICE_SLOTS = 10;
constexpr int ANSWER_TIMEOUT_SECONDS = 5;

void KeepHost(char (&field)[WEB_HOST_SIZE], const char* host) {
    std::memset(field, 0, sizeof field);
    if (host) std::strncpy(field, host, sizeof field - 1);
}

} // namespace

int SetClanWebHosts(const char* host, int port, const char* imageHost, int imagePort) {
    KeepHost(clanWebHost, host);
    clanWebPort = port;
    KeepHost(clanImageHost, imageHost);
    clanImagePort = imagePort;
    return 1;
}

int SetClanWebHosts(const char* host, int port, const char* imageHost, int imagePort, int ticket) {
    SetClanWebHosts(host, port, imageHost, imagePort);
    ClanWebTicket = ticket;
    return 1;
}

int InitClanWebService() {
    StartClanWebService(clanWebHost, clanWebPort, clanImageHost, clanImagePort);
    return 1;
}

void StartClanWebService(const char* host, int port, const char* imageHost, int imagePort) {
    if (!port || !imagePort || !host || !host[0] || !imageHost || !imageHost[0]) {
        clanHostMissing = 1;
        ClanAuthWorker.AUTH_init(SERVICE_SLOTS);
        ClanAuthWorker.Suspend();
        return;
    }
    if (ClanAuthWorker.started == 1 && std::strcmp(host, ClanWebClient.host) == 0) return;
    // The worker of another host stops (and is joined) before the client changes under it.
    ClanAuthWorker.AUTH_close();
    ClanAuthWorker.started = 1;
    // Mend: a start without hosts (a server whose list row named none) left the clan windows shut
    // for good, even once a server with hosts was chosen and the service ran; the hosts of the
    // server chosen now open them again.
    clanHostMissing = 0;
    ClanWebClient.SetTimeout(ANSWER_TIMEOUT_SECONDS);
    clanServiceEnabled = 1;
    ClanWebClient.SetHost(host, port);
    ClanWebClient.SetImageHost(imageHost, imagePort);
    ClanWebClient.subChiefTicket = ReadSubChiefTicket();
    ClanAuthWorker.AUTH_init(SERVICE_SLOTS);
    ClanAuthWorker.Suspend();
}

int ReadSubChiefTicket() {
    char text[16] = {};
    GetPrivateProfileStringA(SETTINGS_SECTION, "SubChiefTicket", "", text, sizeof text, SETTINGS_FILE);
    if (std::strlen(text) != 4) return DEFAULT_SUB_CHIEF_TICKET;
    for (int i = 0; i < 4; ++i)
        if (text[i] < '0' || text[i] > '9') return DEFAULT_SUB_CHIEF_TICKET;
    return (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
}

void ReadQvxLoginHost(char* out, int outSize) {
    if (!out || outSize <= 0) return;
    GetPrivateProfileStringA(SETTINGS_SECTION, "LoginHost", "", out, static_cast<DWORD>(outSize),
                             SETTINGS_FILE);
}

void ReadNpcSoundHost(char* out, int outSize) {
    if (!out || outSize <= 0) return;
    GetPrivateProfileStringA(SETTINGS_SECTION, "NpcSoundHost", DEFAULT_NPC_SOUND_HOST, out,
                             static_cast<DWORD>(outSize), SETTINGS_FILE);
    if (!out[0]) std::snprintf(out, static_cast<size_t>(outSize), "%s", DEFAULT_NPC_SOUND_HOST);
}
