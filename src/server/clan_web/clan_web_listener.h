// The server's own clan web service: a small HTTP listener inside the server program, on its own
// thread, that answers the game's clan pages (clan_pages.h) over the clans of the data folder. It
// is bounded: CLAN_WEB_PEERS_MAX connections at a time, a request of at most
// CLAN_HTTP_REQUEST_LIMIT bytes that must come whole within CLAN_WEB_REQUEST_MS of its connect,
// one request a connection.
#pragma once

#include "win32.h"

#include <string>
#include <vector>

constexpr int CLAN_WEB_PEERS_MAX = 16;
constexpr DWORD CLAN_WEB_REQUEST_MS = 5000;

// The server's start: with the setting clanWebService=1, loads the clans and listens on the
// server's listenAddress at clanWebPort. 1 when it listens, 0 when it is off or could not start
// (logged).
int StartClanWebService();
// The same on an address and port of the caller's (port 0: a free one), with the clan file at
// bookPath. 1 when it listens.
int StartClanWebServiceAt(const char* address, int port, const char* bookPath);
// Ends the listener and its connections, and waits for its thread.
void StopClanWebService();
// The port it listens on, 0 when off.
int ClanWebServicePort();
// The characters of the clan the character stands in, himself among them, by the service's own
// clans: empty when he stands in none or the service is off. Called under the server update lock,
// under which the pages change the clans.
std::vector<std::string> ClanMatesOf(const char* character);
