// The server's settings file: one profile key per setting, every value range-checked at load (a
// refused value is logged and its default kept), and the secrets, which never come from the file
// itself but from the environment or an owner-only file the settings name.
#pragma once

#include "gamedata/server_settings.h"

#include <cstdint>

constexpr char SERVER_SETTINGS_FILE[] = "server.ini";
constexpr char SERVER_SETTINGS_SECTION[] = "Server";
constexpr char SERVER_DEFAULT_LISTEN_ADDRESS[] = "127.0.0.1";
constexpr int SERVER_NAME_SIZE = 32;
constexpr int SERVER_SETTINGS_PATH_SIZE = 260;
constexpr int SERVER_SECRET_SIZE = 256;
constexpr int SERVER_DEFAULT_STEP_REPORT_SECONDS = 60;

// The settings of the server program beside the shared record.
struct sSERVER_HOST_SETTINGS {
    char listenAddress[SERVER_ADDRESS_TEXT_SIZE]; // IPv4 text
    int32_t port; // 0: the engine configuration's Main port, else SERVER_DEFAULT_PORT
    char serverName[SERVER_NAME_SIZE];
    char announceHost[SERVER_ADDRESS_TEXT_SIZE]; // the host the server list names
    // Address ranges whose connections the per-address limit does not count.
    char limitExemptNetworks[SERVER_NETWORKS_TEXT_SIZE];
    // Address ranges of the servers that may link to this one: trusted, and admitted.
    char trustedLinkNetworks[SERVER_NETWORKS_TEXT_SIZE];
    char admittedLinkNetworks[SERVER_NETWORKS_TEXT_SIZE];
    char settingsPath[SERVER_SETTINGS_PATH_SIZE]; // the file read last; empty: none
    // The clan web service the server list names (with its port); empty: no clan row.
    char clanWebHost[SERVER_ADDRESS_TEXT_SIZE];
    int32_t clanWebPort;
    // 1: the server runs its own clan web service on listenAddress at clanWebPort.
    int32_t clanWebService;
    // Seconds between the "server steps:" log lines (step times, backlog dropped); 0: none.
    int32_t stepReportSeconds;
    // The socket layer's receive and send workers started (0: the receive workers for the
    // capacity and the whole send pool): fewer threads for a server on few cores.
    int32_t receiveWorkers;
    int32_t sendWorkers;
    // The administrator listener's port on 127.0.0.1; 0: no listener.
    int32_t adminPort;
    // The most client connections that have not logged in at once (0: a quarter of the player
    // capacity); one address holds at most an eighth of them (at least 2). The rest of the table
    // waits for logins.
    int32_t preLoginLimit;
};
extern sSERVER_HOST_SETTINGS ServerHost;

// Both records to their defaults (every setting 0 but the special field -1, the player capacity
// DEFAULT_PLAYER_CAPACITY, the listening address and the announced host 127.0.0.1, the step
// report every SERVER_DEFAULT_STEP_REPORT_SECONDS); the siege schedule and the calendar's settings to nothing
// scheduled; the password hashes' cost to the default one ("passwordHashCost": "standard",
// "interactive" or "least").
void ResetServerSettings();
// Resets, then reads the file. The number of values refused (each logged, its default kept), or -1
// when the file does not exist (the defaults stand).
int LoadServerSettings(const char* path);
// A secret setting: the environment variable GAME_SERVER_<NAME> (the name in capitals), else the
// owner-only file named by the key "<name>File" of the settings file. A value written under the
// key itself is never taken. 1 with out filled; 0 (out empty) when there is none or its file was
// refused. The caller wipes out with SecureClear after use.
int GetServerSecret(const char* name, char* out, int size);
// The port the server listens on.
int ServerListenPort();
