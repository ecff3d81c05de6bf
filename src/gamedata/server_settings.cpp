// Server-side settings readers of the star-key family.
#include "gamedata/server_settings.h"

#include "base/logger.h"
#include "base/random_range.h"
#include "base/server_addresses.h"
#include "base/star_key_reader.h"

#include "win32_file.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

sDATABASE_SETTINGS DatabaseSettings;
sSERVER_LIST ServerList;
// The arena field uses -1 for none, so plain zero-initialisation would leave it naming field 0.
sSERVER_SETTINGS ServerSettings = [] {
    sSERVER_SETTINGS s{};
    s.arenaField = -1;
    return s;
}();

// Writing through a volatile pointer makes each store observable, so the wipe survives even when
// the memory is not read again. A size of 0 writes nothing.
void SecureClear(void* memory, size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(memory);
    while (size--)
        *p++ = 0;
}

void ClearServerSettingRecords() {
    // This record holds the password, so it gets the wipe the compiler cannot drop; plain memset
    // is enough for the other two.
    SecureClear(&DatabaseSettings, sizeof(DatabaseSettings));
    std::memset(&ServerList, 0, sizeof(ServerList));
    std::memset(&ServerSettings, 0, sizeof(ServerSettings));
    // These must follow the memset: -1 means no field, while the zero it leaves would name field
    // 0, and the divisor must be at least 1.
    ServerSettings.specialField = -1;
    ServerSettings.arenaField = -1;
    ServerSettings.pvpField = -1;
    ServerSettings.pvpClassDivisor = 5;
}

namespace {

// The Korean spelling is compared byte for byte, so the key must arrive in the same encoding as
// these literals; only the English spelling can ignore case.
bool KeyIs(const char* key, const char* korean, const char* english, bool englishIgnoresCase = true) {
    if (std::strcmp(key, korean) == 0) return true;
    return englishIgnoresCase ? strcasecmp(key, english) == 0 : std::strcmp(key, english) == 0;
}

// One value of a settings line (quotes allowed); position moves past it.
const char* Value(char* out, const char*& position) {
    // Successive calls walk along the line, so their order in the callers is the order of the
    // values on it.
    position = ReadStarValue(out, position, true);
    return out;
}

// Copies a value into a field unless it is empty.
void SetText(char* field, int size, const char* value) {
    if (value[0]) StarCopyText(field, size, value);
}

} // namespace

// The key picks one field and the value goes through a local buffer. Text values are passed on
// even when empty, unlike in SetText. An unknown key returns before the buffer is written, so that
// path has nothing to wipe.
int ReadDatabaseSetting(const char* key, const char* position) {
    char v[STAR_LINE_SIZE];
    sDATABASE_SETTINGS& db = DatabaseSettings;
    if (KeyIs(key, "*인증접속서비스", "*ODBC_NAME")) {
        StarCopyText(db.serviceName, sizeof(db.serviceName), Value(v, position));
    } else if (KeyIs(key, "*인증접속이름", "*ODBC_ACCOUNT")) {
        StarCopyText(db.account, sizeof(db.account), Value(v, position));
    } else if (KeyIs(key, "*인증접속암호", "*ODBC_PASSWORD")) {
        StarCopyText(db.password, sizeof(db.password), Value(v, position));
    } else if (KeyIs(key, "*테이블이름", "*ODBC_TABLE")) {
        StarCopyText(db.tableName, sizeof(db.tableName), Value(v, position));
    } else if (KeyIs(key, "*테이블계정", "*ODBC_TABLE_IDNAME")) {
        StarCopyText(db.idColumn, sizeof(db.idColumn), Value(v, position));
    } else if (KeyIs(key, "*테이블암호열", "*ODBC_TABLE_PASSWORD")) {
        db.passwordColumn = StarToInt(Value(v, position));
    } else if (KeyIs(key, "*테이블허가열", "*ODBC_TABLE_PLAY")) {
        db.playColumn = StarToInt(Value(v, position));
    } else if (KeyIs(key, "*테스트전용인증", "*LOGIN_TESTER", false)) {
        // The key alone sets the flag; a value after it is not read. Its English spelling must
        // match in case.
        db.testerFlag = 1;
    } else {
        return 0;
    }
    SecureClear(v, sizeof(v)); // the line buffer may have held the password
    return 1;
}

namespace {

constexpr int PASSWORD_FILE_MAX = 256;

} // namespace

int ReadSecretFile(const char* what, const char* path, char* out, int size) {
    if (!out || size <= 0) return 0;
    // Emptied first, so each later failure return leaves the caller an empty string.
    out[0] = 0;
    if (!path || !path[0]) return 0;
    char buffer[PASSWORD_FILE_MAX];
    const int n = plat::ReadPrivateFile(path, buffer, sizeof(buffer));
    if (n < 0) {
        // A failed read may have left part of the secret here, so it is wiped before logging.
        SecureClear(buffer, sizeof(buffer));
        if (n == plat::PRIVATE_FILE_MISSING)
            Logger::Instance()->Log(LOG_ERROR, "%s file cannot be opened: %s", what, path);
        else if (n == plat::PRIVATE_FILE_REFUSED)
            Logger::Instance()->Log(LOG_ERROR,
                                    "%s file refused (it must be a file of this user "
                                    "that nobody else can read or write): %s",
                                    what, path);
        else
            Logger::Instance()->Log(LOG_ERROR, "%s file cannot be read: %s", what, path);
        return 0;
    }
    // Keeps the first line only: for "abc\r\n" the span is 3 and the terminator lands on the \r.
    // Without a line end it rewrites the existing terminator.
    buffer[std::strcspn(buffer, "\r\n")] = 0;
    StarCopyText(out, size, buffer);
    SecureClear(buffer, sizeof(buffer));
    return 1;
}

int GetDatabasePassword(char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    // A variable that is set but empty counts as absent, and the next source is tried.
    if (const char* env = std::getenv("GAME_DB_PASSWORD"); env && env[0]) {
        StarCopyText(out, size, env);
        return 1;
    }
    // Once a file is named its result is final: a refused file gives 0 and does not fall back to
    // the settings key.
    if (const char* path = std::getenv("GAME_DB_PASSWORD_FILE"); path && path[0])
        return ReadSecretFile("Database password", path, out, size);
    StarCopyText(out, size, DatabaseSettings.password);
    return 1;
}

// After this the last source of GetDatabasePassword yields an empty string, so call it only once
// the password is no longer needed.
void ClearDatabasePassword() {
    SecureClear(DatabaseSettings.password, sizeof(DatabaseSettings.password));
}

int (*FetchMainServerPort)() = nullptr;

int ReadServerListLine(const char* key, const char* position) {
    char v[STAR_LINE_SIZE];
    sSERVER_LIST& list = ServerList;
    if (KeyIs(key, "*접속서버정보", "*GAME_SERVER")) {
        if (list.gameRowCount > SERVER_LIST_ROWS - 1 || list.gameRowCount < 0) return 0;
        // Mend: the game row's place may already hold a clan row (a clan line written before this
        // one). The clan rows move down one row to keep theirs instead of being overwritten; with
        // no row left for them the line is refused.
        if (list.clanRowCount < 0 || list.clanRowCount > SERVER_LIST_ROWS - list.gameRowCount) return 0;
        // With 2 game rows and 1 clan row, the clan row moves from index 2 to 3 and the new game
        // row takes index 2. With 5 and 3 the table is full and the line is refused.
        if (list.clanRowCount > 0) {
            if (list.gameRowCount + list.clanRowCount >= SERVER_LIST_ROWS) {
                Logger::Instance()->Log(LOG_ERROR, "Server list is full; game server line skipped");
                return 0;
            }
            // Source and destination overlap when more than one row moves, which memmove allows
            // and memcpy does not.
            std::memmove(&list.rows[list.gameRowCount + 1], &list.rows[list.gameRowCount],
                         sizeof(list.rows[0]) * (size_t)list.clanRowCount);
            // SetText skips empty values, so without this the moved clan row's name or addresses
            // could show through in the game row.
            std::memset(&list.rows[list.gameRowCount], 0, sizeof(list.rows[0]));
        }
        // The port file is read afresh from the update web host for every game server line.
        if (FetchMainServerPort) FetchMainServerPort();
        // Must come after the fetch, which may have just changed PortServerPort.
        DataLinkPort = PortServerPort;
        sSERVER_LIST_ROW& row = list.rows[list.gameRowCount];
        SetText(row.name, sizeof(row.name), Value(v, position));
        for (char* address : row.address)
            SetText(address, sizeof(row.address[0]), Value(v, position));
        // Counted only after the row is filled; a refused line leaves both counts as they were.
        ++list.gameRowCount;
        return 1;
    }
    if (KeyIs(key, "*클랜서버정보", "*CLAN_SERVER")) {
        // Mend: the clan rows follow the game rows in the same table of 8, and a ninth row would
        // be written past its end; such a line is refused.
        const int index = list.gameRowCount + list.clanRowCount;
        if (list.gameRowCount < 0 || list.clanRowCount < 0 || index >= SERVER_LIST_ROWS) {
            Logger::Instance()->Log(LOG_ERROR, "Server list is full; clan server line skipped");
            return 0;
        }
        sSERVER_LIST_ROW& row = list.rows[index];
        StarCopyText(row.name, sizeof(row.name), "Clan");
        for (int i = 0; i < 3; ++i) {
            // Each address is followed by its port. The port is read even when it is empty, which
            // keeps the position in step, but then the stored port is left alone.
            SetText(row.address[i], sizeof(row.address[0]), Value(v, position));
            if (Value(v, position)[0]) row.port[i] = StarToInt(v);
        }
        ++list.clanRowCount;
        return 1;
    }
    return 0;
}

int ReadEventSettingsFile(const char* fileName, sEVENT_MONSTER_ENTRY* entries, int* tax, char* text,
                          int* scoreDivisor) {
    // Everything is gathered in locals and handed over only at the end, so a missing or short file
    // changes nothing of the caller's.
    sEVENT_MONSTER_ENTRY read[EVENT_ENTRY_COUNT];
    std::memset(read, 0, sizeof(read));
    // Starting from the caller's values means an absent or out-of-range setting keeps the old one:
    // a tax of 150 is ignored.
    int newTax = tax ? *tax : 0;
    int newDivisor = scoreDivisor ? *scoreDivisor : 0;
    char newText[EVENT_TEXT_SIZE] = {};
    // Tells an absent text line, which keeps the caller's text, from one that is present but
    // empty.
    bool textSet = false;
    int lines = 0;

    StarFileReader in(254);
    if (!in.Open(fileName)) return 0;
    while (in.NextLine()) {
        const char* p = in.pos;
        if (strcasecmp(in.key, "*BELATRA_TAX") == 0) {
            const int n = StarToInt(Value(in.value, p));
            if (n >= 0 && n <= 99) newTax = n;
        } else if (strcasecmp(in.key, "*BELATRA_TEXT") == 0) {
            StarCopyText(newText, sizeof(newText), Value(in.value, p));
            textSet = true;
        } else if (strcasecmp(in.key, "*BELATRA_DIVSCORE") == 0) {
            const int n = StarToInt(Value(in.value, p));
            if (n > 0) newDivisor = n;
        } else if (strcasecmp(in.key, "*BELATRA_MONSTER") == 0 && lines < EVENT_MONSTER_LINES) {
            // Only eight of the nine entries are filled; the last stays zero. Further monster
            // lines are ignored.
            sEVENT_MONSTER_ENTRY& e = read[lines++];
            for (int i = 0; i < 4; ++i) {
                StarCopyText(e.names[i], sizeof(e.names[i]), Value(in.value, p));
                e.numbers[i] = StarToInt(Value(in.value, p));
            }
            StarCopyText(e.names[4], sizeof(e.names[4]), Value(in.value, p));
            e.finalNumber = StarToInt(Value(in.value, p));
            e.spare = 0;
        }
    }
    in.Close();
    if (lines < EVENT_MONSTER_LINES) return 0;
    // Copies all nine entries, so the caller's array must hold EVENT_ENTRY_COUNT of them.
    if (entries) std::memcpy(entries, read, sizeof(read));
    if (tax) *tax = newTax;
    if (scoreDivisor) *scoreDivisor = newDivisor;
    if (text && textSet) StarCopyText(text, EVENT_TEXT_SIZE, newText);
    return 1;
}

// Types 1 to 4 and the default choose between two classes on an even split of the roll.
int RollClassByType(int type) {
    const int r = RandomRange(1, 100);
    const bool h = r <= 50;
    switch (type) {
    case 1:
        return h ? 3 : 2;
    case 2:
        return h ? 6 : 4;
    case 3:
        return h ? 8 : 5;
    case 4:
        return h ? 9 : 7;
    case 5:
    case 6:
    case 7:
        // Ten bands of ten give classes 0 to 9 equal chances: a roll of 73 fails 90 and 80 but
        // exceeds 70, giving 2, and 10 or less falls through to 9.
        for (int k = 0; k < 9; ++k)
            if (r > 90 - 10 * k) return k;
        return 9;
    default:
        return h ? 1 : 0;
    }
}
