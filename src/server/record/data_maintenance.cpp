#include "server/record/data_maintenance.h"

#include "base/logger.h"
#include "server/record/account_files.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/record/warehouse_file.h"
#include "server/world/server_world.h"
#include "world/char_record.h"

#include "win32.h"
#include "win32_file.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

sMAINTENANCE_STATE MaintenanceState;

namespace {

constexpr char RECORD_SCAN_FOLDER[] = "DataServer\\userdata";
constexpr char WAREHOUSE_SCAN_FOLDER[] = "DataServer\\warehouse";
constexpr int LAST_BUCKET = DATA_BUCKET_COUNT - 1;
// Progress goes to the log every this many buckets, and at the last.
constexpr int PROGRESS_BUCKETS = 32;
// The restore's source: a root of at most this many characters before the record path.
constexpr int SOURCE_PATH_SIZE = 512;

bool IsWordGap(char c) {
    return c == ' ' || c == '\t';
}

bool EndsBlankWord(char c) {
    return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool FileExists(const char* path) {
    FILE* f = win_fopen(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The name of a found file before its first ".", into out (SCAN_NAME_SIZE bytes); false when it
// is no shorter than that.
bool CutAtDot(const char* fileName, char* out) {
    const size_t n = std::strcspn(fileName, ".");
    if (n >= static_cast<size_t>(SCAN_NAME_SIZE)) return false;
    std::memcpy(out, fileName, n);
    out[n] = '\0';
    return true;
}

// Goes through every bucket of folder for files matching extension, calling list with each name
// cut at its first "." (or the bucket and full name, for the warehouses); progress to the log.
template <typename ListOne>
int ScanBuckets(const char* folder, const char* extension, const char* progress, int* scanned,
                ListOne listOne) {
    int count = 0;
    for (int bucket = 0; bucket < DATA_BUCKET_COUNT; ++bucket) {
        if (bucket % PROGRESS_BUCKETS == 0 || bucket == LAST_BUCKET)
            Logger::Instance()->Log(LOG_GAME, progress, bucket, LAST_BUCKET, count);
        char pattern[RECORD_PATH_SIZE];
        std::snprintf(pattern, sizeof pattern, "%s\\%d\\*%s", folder, bucket, extension);
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA(pattern, &found);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            char name[SCAN_NAME_SIZE];
            if (!CutAtDot(found.cFileName, name)) {
                Logger::Instance()->Log(LOG_ERROR,
                                        "data server scan: %s\\%d\\%.64s... passed over: name too long",
                                        folder, bucket, found.cFileName);
                continue;
            }
            listOne(bucket, name, found.cFileName);
            PumpMessages();
            ++count;
            ++*scanned;
        } while (!MaintenanceState.cancel && FindNextFileA(find, &found));
        FindClose(find);
        // Mend: a cancel ends the half here, not only the bucket: going on through the remaining
        // buckets would still read and list the first file of each after the operator asked to stop.
        if (MaintenanceState.cancel) break;
    }
    return 1;
}

// One entry of the restore: account id and character name, already cut to their words.
const char* RestoreOne(const char* accountId, const char* charName, const char* sourceRoot) {
    char record[RECORD_PATH_SIZE], source[SOURCE_PATH_SIZE];
    if (!GetUserDataPath(charName, record)) return "실패 ( 소스파일없음 )";
    // Mend: a character in play, or whose last record still waits to be written, would have the
    // restored record overwritten by that save while the log said it was restored; it is refused
    // with a result line of its own.
    if (FindPlayerByName(charName) || rsIsRecordSaveQueued(record)) return "실패 ( 접속중 )";
    const int n = std::snprintf(source, sizeof source, "%s%s", sourceRoot, record);
    if (n < 0 || n >= static_cast<int>(sizeof source) || !FileExists(source)) return "실패 ( 소스파일없음 )";

    // Mend: the source must read as a record. Any file of that name was copied over the
    // character's record, which the server could then no longer load.
    std::vector<uint8_t> copy(CHAR_RECORD_SIZE);
    FILE* f = win_fopen(source, "rb");
    if (!f) return "실패 ( 소스파일없음 )";
    const size_t sourceSize = std::fread(copy.data(), 1, copy.size(), f);
    const bool longer = std::fgetc(f) != EOF;
    std::fclose(f);
    std::vector<uint8_t> check(CHAR_RECORD_SIZE);
    if (longer || rsReadRecordFile(source, check.data()) <= 0) {
        Logger::Instance()->Log(LOG_ERROR, "data server restore: %s is no record; %s not restored", source,
                                charName);
        return "실패 ( 소스파일없음 )";
    }

    char accountPath[RECORD_PATH_SIZE];
    sACCOUNT_FILE account;
    if (!GetUserInfoPath(accountId, accountPath) || !rsReadAccountFile(accountPath, &account))
        return "실패 ( 계정이없음 )";

    bool listed = false;
    for (const char* slot : account.names)
        if (slot[0] && strncasecmp(slot, charName, sizeof account.names[0]) == 0) listed = true;
    if (!listed) {
        // A character made on another account this run has its name before its first record file.
        if (FileExists(record) || rsIsNewCharacter(charName)) return "실패 ( 신규캐릭이존재 )";
        char* freeSlot = nullptr;
        for (char* slot : account.names)
            if (!slot[0] && !freeSlot) freeSlot = slot;
        if (freeSlot) {
            std::snprintf(freeSlot, sizeof account.names[0], "%.31s", charName);
            if (!rsWriteDataFile(accountPath, &account, ACCOUNT_FILE_SIZE)) {
                Logger::Instance()->Log(LOG_ERROR, "data server restore: %s could not be written",
                                        accountPath);
                return "실패 ( 계정이없음 )";
            }
        } else {
            Logger::Instance()->Log(LOG_ERROR,
                                    "data server restore: %s has no free slot; %s is restored but not listed",
                                    accountId, charName);
        }
    }

    // The record in place now is kept once in "BackupUser"; an older copy there is not replaced.
    char kept[RECORD_PATH_SIZE];
    std::snprintf(kept, sizeof kept, "%s\\%s.dat", BACKUP_USER_FOLDER, charName);
    rsLockRecordFiles();
    if (!FileExists(kept)) rsCopyRecordBackup(record, kept);
    const int written = rsWriteDataFile(record, copy.data(), static_cast<int>(sourceSize));
    rsUnlockRecordFiles();
    if (!written) {
        Logger::Instance()->Log(LOG_ERROR, "data server restore: %s could not be written", record);
        return nullptr;
    }
    return "성공";
}

// Reads one list line into line (RESTORE_LINE_SIZE bytes); the rest of a longer line is dropped,
// counted in bytes so that a zero byte inside it does not start a line of its own.
bool ReadListLine(FILE* f, char* line) {
    int c = std::fgetc(f);
    if (c == EOF) return false;
    int n = 0;
    for (; c != EOF && c != '\n'; c = std::fgetc(f))
        if (n + 1 < RESTORE_LINE_SIZE) line[n++] = static_cast<char>(c);
    line[n] = '\0';
    return true;
}

} // namespace

int rsAddRecordLine(const char* charName, int level, int exp, int gold) {
    FILE* f = win_fopen(USER_RECORD_FILE, "ab");
    if (!f) return 0;
    std::fprintf(f, "%s\t\t레벨(%d)\t경험치(%d)\t돈(%d)\r\n", charName, level, exp, gold);
    std::fclose(f);
    return 1;
}

int rsAddWareHouseLine(const char* accountId, int money, int weight, int weightLimit) {
    FILE* f = win_fopen(USER_RECORD_FILE, "ab");
    if (!f) return 0;
    std::fprintf(f, "ID( %s )\t창고돈(%d)\t무게( %d/%d )\r\n", accountId, money, weight, weightLimit);
    std::fclose(f);
    return 1;
}

int rsListRecord(const char* charName) {
    char path[RECORD_PATH_SIZE];
    if (!GetUserDataPath(charName, path)) {
        Logger::Instance()->Log(LOG_ERROR, "data server scan: \"%.31s\" is no character name; passed over",
                                charName ? charName : "");
        return 0;
    }
    std::vector<uint8_t> buffer(CHAR_RECORD_SIZE);
    rsLockRecordFiles();
    const int size = rsReadRecordFile(path, buffer.data());
    rsUnlockRecordFiles();
    if (size <= 0) return 0;
    const sCHAR_RECORD* record = reinterpret_cast<const sCHAR_RECORD*>(buffer.data());
    const smUNITINFO& info = record->info;
    if (info.level >= LISTED_RECORD_LEVEL || info.money >= LISTED_RECORD_GOLD) {
        ++MaintenanceState.recordsListed;
        rsAddRecordLine(charName, info.level, info.expLow, info.money);
    }
    return 1;
}

int rsListWareHouse(const char* path) {
    if (!path) return 0;
    const char* fileName = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') fileName = p + 1;
    char accountId[SCAN_NAME_SIZE];
    // The file is read where the account's name puts it: the path gives only the name.
    if (!CutAtDot(fileName, accountId) || !IsAllowedAccountId(accountId)) {
        Logger::Instance()->Log(LOG_ERROR, "data server scan: %.128s is no account's warehouse; passed over",
                                path);
        return 0;
    }
    std::vector<uint8_t> image(WAREHOUSE_IMAGE_SIZE), block(WAREHOUSE_BLOCK_SIZE);
    const int n = rsReadWareHouseFile(accountId, image.data());
    if (n <= 0 || !rsUnpackWareHouse(image.data(), n, block.data())) return 0;
    sWAREHOUSE_TAIL tail;
    std::memcpy(&tail, block.data() + WAREHOUSE_TAIL_OFFSET, sizeof tail);
    if (tail.weight > tail.weightLimit || tail.money >= LISTED_WAREHOUSE_MONEY) {
        ++MaintenanceState.wareHousesListed;
        rsAddWareHouseLine(accountId, tail.money, tail.weight, tail.weightLimit);
    }
    return 1;
}

int PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            MaintenanceState.cancel = 1;
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 1;
}

int rsScanRecords() {
    return ScanBuckets(RECORD_SCAN_FOLDER, ".dat", "캐릭터 확인중 ( %d/%d ) - %d",
                       &MaintenanceState.recordsScanned,
                       [](int, const char* name, const char*) { rsListRecord(name); });
}

int rsScanWareHouses() {
    return ScanBuckets(
        WAREHOUSE_SCAN_FOLDER, ".war", "아이템보관소 확인중 ( %d/%d ) - %d",
        &MaintenanceState.wareHousesScanned, [](int bucket, const char*, const char* fileName) {
            char path[RECORD_PATH_SIZE + MAX_PATH];
            std::snprintf(path, sizeof path, "%s\\%d\\%s", WAREHOUSE_SCAN_FOLDER, bucket, fileName);
            rsListWareHouse(path);
        });
}

int rsScanDataServer() {
    if (MaintenanceState.running) {
        Logger::Instance()->Log(LOG_GAME, "data server: a scan or restore is running already");
        return 0;
    }
    // Mend: the cancel flag is cleared for each scan; a flag that stayed set after one cancel
    // stopped every later scan at its first file and reported it cancelled.
    MaintenanceState = sMAINTENANCE_STATE{};
    MaintenanceState.running = 1;
    DeleteFileA(USER_RECORD_FILE);
    Logger::Instance()->Log(LOG_GAME, "data server scan started (\"cancel\" stops it)");
    rsScanRecords();
    if (!MaintenanceState.cancel) rsScanWareHouses();
    const int done = MaintenanceState.cancel ? 0 : 1;
    Logger::Instance()->Log(
        LOG_GAME, "data server scan %s: %d records (%d listed), %d warehouses (%d listed) in %s",
        done ? "finished" : "cancelled", MaintenanceState.recordsScanned, MaintenanceState.recordsListed,
        MaintenanceState.wareHousesScanned, MaintenanceState.wareHousesListed, USER_RECORD_FILE);
    MaintenanceState.running = 0;
    return done;
}

const char* ReadBlankWord(char* dest, int destSize, const char* text) {
    while (IsWordGap(*text))
        ++text;
    int n = 0;
    for (; !EndsBlankWord(*text); ++text)
        if (n + 1 < destSize) dest[n++] = *text;
    if (destSize > 0) dest[n] = '\0';
    return text;
}

int EncodeNameLetters(const char* text, char* out, int outSize) {
    if (outSize <= 0) return 1;
    int n = 0;
    for (; *text && n + 2 < outSize; ++text) {
        const unsigned char c = static_cast<unsigned char>(*text);
        out[n++] = static_cast<char>('a' + (c >> 4));
        out[n++] = static_cast<char>('a' + (c & 0x0F));
    }
    out[n] = '\0';
    return 1;
}

int rsRestoreBackupUsers(const char* listPath, const char* sourceRoot) {
    if (!listPath || !sourceRoot) return 0;
    if (MaintenanceState.running) {
        Logger::Instance()->Log(LOG_GAME, "data server: a scan or restore is running already");
        return 0;
    }
    FILE* list = win_fopen(listPath, "rb");
    if (!list) return 0;
    FILE* log = win_fopen(BACKUP_DATA_LOG, "wb");
    if (!log) {
        std::fclose(list);
        return 0;
    }
    MaintenanceState.running = 1;
    CreateDirectoryA(BACKUP_USER_FOLDER, nullptr);
    char line[RESTORE_LINE_SIZE];
    int restored = 0, refused = 0;
    while (ReadListLine(list, line)) {
        char accountId[RESTORE_WORD_SIZE], charName[RESTORE_WORD_SIZE];
        const char* p = ReadBlankWord(accountId, sizeof accountId, line);
        ReadBlankWord(charName, sizeof charName, p);
        if (!accountId[0] || !charName[0]) continue;
        const char* result = RestoreOne(accountId, charName, sourceRoot);
        if (!result) {
            ++refused;
            continue;
        }
        std::fprintf(log, "%s (%s) -> %s\r\n", accountId, charName, result);
        ++(std::strcmp(result, "성공") == 0 ? restored : refused);
    }
    std::fclose(log);
    std::fclose(list);
    Logger::Instance()->Log(LOG_GAME, "data server restore from %s: %d restored, %d refused (see %s)",
                            listPath, restored, refused, BACKUP_DATA_LOG);
    MaintenanceState.running = 0;
    return 1;
}

int MaintenanceConsoleLine(const char* line) {
    if (!line) return 0;
    char word[RESTORE_WORD_SIZE];
    const char* p = ReadBlankWord(word, sizeof word, line);
    if (strcasecmp(word, "scan") == 0) {
        rsScanDataServer();
    } else if (strcasecmp(word, "cancel") == 0) {
        if (MaintenanceState.running) MaintenanceState.cancel = 1;
    } else if (strcasecmp(word, "restore") == 0) {
        char listPath[MAX_PATH], sourceRoot[MAX_PATH];
        p = ReadBlankWord(listPath, sizeof listPath, p);
        ReadBlankWord(sourceRoot, sizeof sourceRoot - 1, p);
        // The restore puts the record path right after the root: a folder typed without its
        // closing separator gets one here.
        const size_t rootLength = std::strlen(sourceRoot);
        if (rootLength > 0 && sourceRoot[rootLength - 1] != '\\' && sourceRoot[rootLength - 1] != '/')
            std::strcat(sourceRoot, "\\");
        if (!listPath[0] || !sourceRoot[0]) {
            Logger::Instance()->Log(LOG_GAME, "usage: restore <list file> <source folder>");
        } else if (MaintenanceState.running) {
            Logger::Instance()->Log(LOG_GAME, "data server: a scan or restore is running already");
        } else if (!rsRestoreBackupUsers(listPath, sourceRoot)) {
            Logger::Instance()->Log(LOG_ERROR, "data server restore: %s or %s could not be opened", listPath,
                                    BACKUP_DATA_LOG);
        }
    } else {
        return 0;
    }
    return 1;
}
