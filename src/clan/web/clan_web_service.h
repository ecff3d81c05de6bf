// The clan web service's start-up: the hosts the login server's server list names, the ticket the
// pages send, the one worker and the one client that serve the clan windows.
#pragma once

#include "clan/web/auth_worker.h"
#include "clan/web/clan_web_client.h"

#include <atomic>

// The ticket most pages send; written with the hosts, read by the worker's pages.
extern std::atomic<int> ClanWebTicket;
// The hosts as the server list handed them over.
extern char clanWebHost[WEB_HOST_SIZE];
extern int clanWebPort;
extern char clanImageHost[WEB_HOST_SIZE];
extern int clanImagePort;

// The client the worker's pages run on (worker thread only, once started), and the worker.
extern WebDBClient ClanWebClient;
extern AuthWorker ClanAuthWorker;

// Starts the service on these hosts (a missing one leaves only the notice window running); a
// second start with the host it has changes nothing, one with another host replaces the worker.
void StartClanWebService(const char* host, int port, const char* imageHost, int imagePort);
// The NPC sound host of "game.ini" ([ClanWeb] NpcSoundHost), "127.0.0.1" when none is set.
void ReadNpcSoundHost(char* out, int outSize);
