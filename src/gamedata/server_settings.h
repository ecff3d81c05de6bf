// Server-side settings readers of the star-key family: database settings lines, server list
// lines, the event settings file and a random class roll, with the records they fill.
#pragma once

#include <cstddef>
#include <cstdint>

struct sDATABASE_SETTINGS {
    char serviceName[32];
    char account[32];
    // The default password, from the settings key. Read it with GetDatabasePassword (which
    // prefers the environment or an owner-only file) and wipe it with ClearDatabasePassword once
    // the connection is made.
    char password[32];
    char tableName[32];
    char idColumn[32];
    int32_t passwordColumn;
    int32_t playColumn;
    int32_t testerFlag;
};
extern sDATABASE_SETTINGS DatabaseSettings;

constexpr int SERVER_LIST_ROWS = 8;
struct sSERVER_LIST_ROW {
    char name[32];
    char address[3][20];
    int32_t port[3];
};
// Game rows come first; clan rows follow them in the same eight rows.
struct sSERVER_LIST {
    int32_t clanRowCount;
    int32_t gameRowCount;
    sSERVER_LIST_ROW rows[SERVER_LIST_ROWS];
};
extern sSERVER_LIST ServerList;

constexpr int SERVER_ADDRESS_TEXT_SIZE = 16;
constexpr int SERVER_NETWORKS_TEXT_SIZE = 256;
// Switches and values read by the server; nothing in this program's readers fills them.
struct sSERVER_SETTINGS {
    int32_t specialField; // -1 none
    int32_t specialFieldSwitch;
    int32_t experienceEvent; // experience of monsters x 4 when set
    int32_t serverNumber;
    int32_t worldStep;         // the world step runs (areas and monsters)
    int32_t playerStream;      // players get each other's streams
    int32_t keepRecordBuffers; // cached records, written at logout
    int32_t itemAccounting;    // the record merge at logout
    int32_t playTimeMode;      // 0..3
    int32_t areaPlayTime;      // count the time spent in an area
    int32_t areaPlayTimeArea;
    int32_t areaPlayTimeAll; // every area counts
    int32_t addressLimit;    // players from one address beyond it are refused
    int32_t playerLimit;     // the configured player limit the welcome's busy count is told against
    int32_t playerCapacity;  // slots of the player table: 0 the default, else a multiple of 64
    int32_t saveDiagnostics; // the last leaving player and how far its leave went are kept
    int32_t localPlay;       // an unknown account logging in from a loopback address is made
    char linkedServerAddress[SERVER_ADDRESS_TEXT_SIZE]; // IPv4 text; empty: no link
    // Address ranges (see ParseAddressRanges): administration networks, let in during the shutdown
    // countdown and trusted; further internal networks, trusted. Empty: none.
    char adminNetworks[SERVER_NETWORKS_TEXT_SIZE];
    char internalNetworks[SERVER_NETWORKS_TEXT_SIZE];
    // The battle field's event record in the unit stream: the field, the height above which it
    // counts (map units), the switch that makes every field a battle field, and the arena (-1 none).
    int32_t battleField;
    int32_t battleHeight;
    int32_t allFieldsBattle;
    int32_t arenaField;
    int32_t itemTracking; // the server keeps its own list of each player's items
    int32_t luckEvent;    // players with the luck flag are told of the luck event
    int32_t gateHeal;     // a castle gate may be healed
    // Fights between players: allowed everywhere (switch), the whole server a fighting server
    // (mode), the one field where players may fight besides the castle (-1 none), the event's
    // fighting mode (2: administrators only outside the field), and the divisor of a player's
    // damage on another of a different kind of class (at least 1).
    int32_t pvpSwitch;
    int32_t pvpServer;
    int32_t pvpField;
    int32_t pvpEventMode;
    int32_t pvpClassDivisor;
};
extern sSERVER_SETTINGS ServerSettings;

// Clears the three records (the special field and the arena field become -1), as the engine configuration's
// start does.
void ClearServerSettingRecords();

// Applies one line of the database settings; key is the line's key, position just after it.
// 1 when the key is one of these settings, else 0.
int ReadDatabaseSetting(const char* key, const char* position);

// Where the database password comes from, first found wins:
//   the environment variable GAME_DB_PASSWORD;
//   the file named by GAME_DB_PASSWORD_FILE (its first line), which must be a regular file owned
//   by this user and readable by nobody else: any other file is refused;
//   the settings key (DatabaseSettings.password).
// Copies it into out (size bytes, terminated); 1 when found, 0 when the file was refused or
// unreadable (out empty). The caller wipes out with SecureClear once it has connected.
int GetDatabasePassword(char* out, int size);
// The first line of a secret file: a regular file owned by this user that nobody else can read or
// write. 1 when read; 0 (out empty, a log line naming `what` and the file, never its content) when
// it is missing, not ours or open to others.
int ReadSecretFile(const char* what, const char* path, char* out, int size);
// Wipes the password kept from the settings key.
void ClearDatabasePassword();
// Overwrites memory in a way the compiler does not drop.
void SecureClear(void* memory, size_t size);

// Applies one server list line. 1 when the line was taken, 0 when the key is not one of its own
// or the rows are full.
int ReadServerListLine(const char* key, const char* position);
// Fetches the main server's port file (into PortServerPort) for each game server line the list
// takes. The client's startup downloads set it (app/startup_downloads.cpp); unset, as in the
// server, which downloads nothing, the port stays as it was.
extern int (*FetchMainServerPort)();

constexpr int EVENT_ENTRY_COUNT = 9;
constexpr int EVENT_MONSTER_LINES = 8;
constexpr int EVENT_TEXT_SIZE = 256;
struct sEVENT_MONSTER_ENTRY {
    char names[5][32]; // four monsters with their numbers, then a fifth
    int32_t numbers[4];
    int32_t finalNumber;
    int32_t spare; // always 0
};
// Reads the event settings file. Only when it holds eight monster lines are the entries written
// back and the tax, the text (EVENT_TEXT_SIZE bytes) and the score divisor set; then 1, else 0.
int ReadEventSettingsFile(const char* fileName, sEVENT_MONSTER_ENTRY* entries, int* tax, char* text,
                          int* scoreDivisor);

// A class number drawn for a roll type.
int RollClassByType(int type);
